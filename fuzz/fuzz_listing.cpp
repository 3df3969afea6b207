// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "fuzzsupport.h"
#include "output/printlisting.h"

// The numbered listing of an arbitrary document, and the PDF name proposed for an arbitrary path.

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using fuzz_support::escaped;
    // The first field becomes the path and the second the document, so one input drives both
    // halves of the test.
    const QList<QByteArray> parts = fuzz_support::fields(fuzz_support::input(data, size), 2);

    const QString text = fuzz_support::text_from_bytes(parts[1]);
    const QStringList numbered = print_listing::numbered_lines(text);
    // Splitting an empty text gives one empty string, so an empty document is still expected to
    // have one line, "1 | ".
    const QStringList lines = text.split(QLatin1Char('\n'));
    const QString account = escaped(text);
    // The sizes must agree before the loop, which uses one index for both lists.
    FUZZ_REQUIRE(numbered.size() == lines.size(), account);
    const qsizetype width = QString::number(lines.size()).size();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString number = QString::number(i + 1);
        const QString expected = QString(width - number.size(), QLatin1Char(' ')) + number
                                 + QStringLiteral(" | ") + lines[i];
        FUZZ_REQUIRE(numbered[i] == expected,
                     account + QStringLiteral(": ") + escaped(numbered[i]));
    }
    FUZZ_REQUIRE(print_listing::numbered_listing(text)
                     == numbered.join(QLatin1Char('\n')) + QLatin1Char('\n'),
                 account);

    const QString path = fuzz_support::text_from_bytes(parts[0]);
    const QString name = print_listing::pdf_file_name(path);
    // Without a slash lastIndexOf gives -1, and adding 1 keeps the whole path.
    const QString last = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const auto about = [&] {
        return escaped(path) + QStringLiteral(" -> ") + escaped(name);
    };
    // The suffix has to be proved here, because chopped(4) below relies on it.
    FUZZ_REQUIRE(name.endsWith(QLatin1String(".pdf")) && !name.contains(QLatin1Char('/')), about());
    if (path.isEmpty()) {
        FUZZ_REQUIRE(name == QLatin1String("Untitled.pdf"), about());
    } else {
        // The name's last extension goes; dots that lead the name start none.
        const QString stem = name.chopped(4);
        qsizetype leading = 0;
        while (leading < last.size() && last[leading] == QLatin1Char('.'))
            ++leading;
        const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
        // "a.tar.gz" has its last dot at 5 and no leading dots, so the stem is "a.tar". ".bashrc"
        // has its last dot at 0 but one leading dot, so it stays whole, as does a name with no
        // dot, where the search gives -1.
        FUZZ_REQUIRE(stem == (dot >= leading ? last.left(dot) : last), about());
    }
    return 0;
}
