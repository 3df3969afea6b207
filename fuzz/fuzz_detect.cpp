// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "codecs/encodingdetect.h"
#include "codecs/normalize.h"
#include "codecs/textcodec.h"
#include "fuzzsupport.h"
#include "normalizereference.h"

// Detection on arbitrary file contents, followed by what opening a file does with its answer:
// decoding with replacement and normalising.

namespace {

using fuzz_support::hex;

bool _starts(const QByteArray &bytes, QByteArrayView mark)
{
    return bytes.startsWith(mark);
}

// The identifier that the byte-order marks alone decide, longest mark first; empty without one.
QString _by_mark(const QByteArray &bytes)
{
    if (_starts(bytes, QByteArrayView("\xFF\xFE\x00\x00", 4)))
        return QStringLiteral("utf-32-le");
    if (_starts(bytes, QByteArrayView("\x00\x00\xFE\xFF", 4)))
        return QStringLiteral("utf-32-be");
    if (_starts(bytes, "\xFF\xFE"))
        return QStringLiteral("utf-16-le");
    if (_starts(bytes, "\xFE\xFF"))
        return QStringLiteral("utf-16-be");
    if (_starts(bytes, "\xEF\xBB\xBF"))
        return QStringLiteral("utf-8-sig");
    return QString();
}

// Some unit of the bytes read as UTF-16 little-endian lies below U+0100.
bool _has_low_unit(const QByteArray &bytes)
{
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        if (char16_t(uchar(bytes[i + 1]) << 8 | uchar(bytes[i])) < 0x100)
            return true;
    }
    return false;
}

bool _has_c1_byte(const QByteArray &bytes)
{
    return std::any_of(
        bytes.cbegin(), bytes.cend(), [](char b) { return uchar(b) >= 0x80 && uchar(b) <= 0x9F; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz_support::input(data, size).toByteArray();
    const QString id = detect_encoding(bytes);
    const auto account = [&] {
        return QStringLiteral("[%1] detected as %2").arg(hex(bytes), id);
    };

    const QString marked = _by_mark(bytes);
    if (!marked.isEmpty()) {
        FUZZ_REQUIRE(id == marked, account());
    } else if (text_codec::is_valid(bytes, QStringLiteral("utf-8"))) {
        FUZZ_REQUIRE(id == QLatin1String("utf-8"), account());
    } else if (text_codec::is_valid(bytes, QStringLiteral("utf-16")) && _has_low_unit(bytes)) {
        FUZZ_REQUIRE(id == QLatin1String("utf-16") && bytes.size() % 2 == 0, account());
    } else {
        // 8-bit text of even length would pass the UTF-16 trial; it has no unit below U+0100.
        // Windows-1252 only where Latin-1 would turn its quotation marks and dashes into
        // controls that normalisation deletes, and only when no byte is unassigned in it.
        const bool cp1252
            = _has_c1_byte(bytes) && text_codec::is_valid(bytes, QStringLiteral("cp1252"));
        FUZZ_REQUIRE(id == (cp1252 ? QLatin1String("cp1252") : QLatin1String("latin-1")),
                     account());
    }

    // Opening: an answer that names no codec would fail every file.
    const auto decoded = text_codec::decode(bytes, id);
    FUZZ_REQUIRE(decoded.has_value(), account());
    if (marked.isEmpty())
        FUZZ_REQUIRE(decoded->strict_valid, account());
    const QString text = normalize_line_endings(decoded->text);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        // A joiner that stays joins the characters on either side of it in the result too.
        const bool joiner = u == 0x200C || u == 0x200D;
        const bool joins
            = joiner
              && normalize_reference::joinable(normalize_reference::code_point_before(text, i))
              && normalize_reference::joinable(normalize_reference::code_point_at(text, i + 1));
        FUZZ_REQUIRE((u >= 0x20 || u == u'\t' || u == u'\n' || u == u'\f') && (u < 0x7F || u > 0x9F)
                         && u != 0xFEFF && u != 0xA0 && u != 0x200B && (!joiner || joins),
                     account() + QStringLiteral(" kept U+%1").arg(u, 4, 16, QLatin1Char('0')));
    }
    FUZZ_REQUIRE(!fuzz_support::has_unpaired_surrogate(text), account());
    return 0;
}
