// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "app/handoff.h"
#include "codecs/textcodec.h"
#include "fuzzsupport.h"

#include <QRegularExpression>

// The message a running instance receives from any local process: arbitrary bytes.

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using fuzz_support::escaped;
    const QByteArray message = fuzz_support::input(data, size).toByteArray();
    const auto paths = handoff::decode(message);
    const auto account = [&] {
        return QStringLiteral("[%1] gave \"%2\"")
            .arg(fuzz_support::hex(message),
                 paths ? escaped(paths->join(QLatin1Char('|'))) : QString());
    };

    // Invalid UTF-8 fails the whole message, before any path.
    FUZZ_REQUIRE(paths.has_value() == text_codec::is_valid(message, QStringLiteral("utf-8")),
                 account());
    if (!paths)
        return 0;

    // Only line breaks go from the ends of a path: its spaces belong to the file name.
    static const QRegularExpression breaks_around(
        QStringLiteral("^[\\n\\x0B\\x0C\\r\\x{85}\\x{2028}\\x{2029}]+|"
                       "[\\n\\x0B\\x0C\\r\\x{85}\\x{2028}\\x{2029}]+$"));
    QStringList expected;
    for (QString piece : QString::fromUtf8(message).split(QLatin1Char('\n'))) {
        piece.remove(breaks_around);
        if (!piece.trimmed().isEmpty())
            expected.append(piece);
    }
    // Qt's reader drops a leading byte-order mark; the message keeps it as a character.
    if (!message.startsWith("\xEF\xBB\xBF"))
        FUZZ_REQUIRE(*paths == expected, account());

    for (const QString &path : *paths) {
        FUZZ_REQUIRE(!path.trimmed().isEmpty() && QString(path).remove(breaks_around) == path,
                     account());
        FUZZ_REQUIRE(!path.contains(QLatin1Char('\n')), account());
    }
    FUZZ_REQUIRE(paths->size() <= message.count('\n') + 1, account());

    // What a second launch would send for these paths reads back as the same paths.
    const QByteArray again = handoff::encode(*paths);
    FUZZ_REQUIRE(handoff::decode(again) == paths, account());
    FUZZ_REQUIRE(paths->isEmpty() == again.isEmpty(), account());
    return 0;
}
