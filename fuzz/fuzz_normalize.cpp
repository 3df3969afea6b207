// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "codecs/normalize.h"
#include "fuzzsupport.h"
#include "normalizereference.h"

#include <algorithm>

// Normalisation and aggressive cleaning against their definitions written as separate passes,
// on shared and on unshared input (the cleaning works in place on the latter).

namespace {

using fuzz_support::escaped;

// A copy that shares no data with `text`, as a freshly decoded file would be.
QString _unshared(const QString &text)
{
    return QString(text.constData(), text.size());
}

template<typename Clean>
void _check(const QString &text, const QString &expected, const char *name, Clean clean)
{
    const auto account = [&](const QString &got) {
        return QStringLiteral("%1 of \"%2\" gave \"%3\", expected \"%4\"")
            .arg(QLatin1String(name), escaped(text), escaped(got), escaped(expected));
    };
    const QString shared = text;
    const QString from_shared = clean(shared);
    FUZZ_REQUIRE(from_shared == expected, account(from_shared));
    FUZZ_REQUIRE(shared == text, account(from_shared)); // the caller's copy stays as it was
    const QString from_unshared = clean(_unshared(text));
    FUZZ_REQUIRE(from_unshared == expected, account(from_unshared));
    // A text that needs nothing comes back without a copy.
    if (expected == text)
        FUZZ_REQUIRE(from_shared.constData() == text.constData(), account(from_shared));
    const QString twice = clean(from_shared);
    FUZZ_REQUIRE(twice == from_shared, account(twice));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes = fuzz_support::input(data, size);
    // Both readings of the input: characters chosen to matter, and raw UTF-16 units.
    QString raw(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < raw.size(); ++i)
        raw[i] = QChar(char16_t(uchar(bytes[2 * i]) | uchar(bytes[2 * i + 1]) << 8));
    for (const QString &text : {fuzz_support::text_from_bytes(bytes), raw}) {
        const QString normal = normalize_reference::nine_steps(text);
        _check(text, normal, "normalisation", [](QString t) {
            return normalize_line_endings(std::move(t));
        });
        _check(text,
               normalize_reference::aggressive_by_definition(text),
               "aggressive cleaning",
               [](const QString &t) { return clean_text_aggressive(t); });
        // Normalised text holds nothing that the aggressive cleaning would remove but form feeds.
        const QString cleaned = clean_text_aggressive(normal);
        FUZZ_REQUIRE(cleaned == QString(normal).remove(QChar(0x0C)), escaped(text));
    }
    // The loader's short cut for ASCII files: its census, and its clean-up on the bytes, against
    // the reference run on the widened text.
    const AsciiCheck check = check_ascii(bytes);
    const QString widened = QString::fromLatin1(bytes);
    const bool ascii
        = std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
    FUZZ_REQUIRE(check.ascii == ascii, escaped(widened));
    if (ascii) {
        const QString expected = normalize_reference::nine_steps(widened);
        FUZZ_REQUIRE(check.normalised == (expected == widened), escaped(widened));
        QByteArray in_place = bytes.toByteArray();
        normalize_ascii_in_place(in_place);
        FUZZ_REQUIRE(QString::fromLatin1(in_place) == expected, escaped(widened));
    }
    return 0;
}
