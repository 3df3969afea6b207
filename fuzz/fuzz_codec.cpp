// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "codecs/encodingnames.h"
#include "codecs/textcodec.h"
#include "fuzzsupport.h"

#include <array>

// Decodes every input under all eleven identifiers and checks the result against a plain
// one-unit-at-a-time decoder, which never takes the vectorised paths, and against the properties
// that saving and strict trials rely on.

namespace {

using fuzz_support::escaped;
using fuzz_support::hex;

// Each reference decoder emits one of these per malformed piece, so the comparison in _check also
// pins how many replacements the codec makes.
constexpr char16_t replacement = 0xFFFD;

// Appends one code point as UTF-16: U+1F600 goes in as D83D DE00. Nothing is validated here, so
// callers rule out surrogates and values above 10FFFF first.
void _put(QString &text, char32_t cp)
{
    if (cp < 0x10000) {
        text.append(QChar(char16_t(cp)));
    } else {
        text.append(QChar(QChar::highSurrogate(cp)));
        text.append(QChar(QChar::lowSurrogate(cp)));
    }
}

// A prefix of a multi-byte sequence can still be completed when the code points its
// completions reach (padding with 80 gives the least, with BF the greatest) meet the scalar
// values of that length. Every invalid sequence is replaced at its longest such prefix.
bool _completable(const uchar *lead, int taken, int length)
{
    // The shift leaves the payload bits of the lead byte: 1F for length 2, 0F for length 3, 07 for
    // length 4.
    char32_t least = *lead & (0x7F >> length);
    char32_t greatest = least;
    for (int i = 1; i < length; ++i) {
        const uchar b = i < taken ? lead[i] : 0;
        // Bytes not yet taken count as all zeros in the least value and all ones in the greatest.
        // E0 alone spans 0 to FFF, which meets the three-byte range from 800; E0 80 spans only 0
        // to 3F and fails as overlong.
        least = least << 6 | (i < taken ? (b & 0x3F) : 0x00);
        greatest = greatest << 6 | (i < taken ? (b & 0x3F) : 0x3F);
    }
    // Indexed by sequence length. Slots 0 and 1 are padding, because the caller passes only
    // lengths 2 to 4.
    static constexpr std::array<char32_t, 5> lowest = {0, 0, 0x80, 0x800, 0x10000};
    static constexpr std::array<char32_t, 5> highest = {0, 0, 0x7FF, 0xFFFF, 0x10FFFF};
    const char32_t from = std::max(least, lowest[length]);
    const char32_t to = std::min(greatest, highest[length]);
    if (from > to)
        return false;
    // Only surrogates in between: nothing valid is left.
    return !(from >= 0xD800 && to <= 0xDFFF);
}

// Strict reference for UTF-8: each round consumes either one whole valid sequence or the longest
// completable prefix, which becomes a single U+FFFD. Both bounds are checked before a byte is
// read, so a sequence cut off by the end is handled like a broken one.
QString _reference_utf8(const uchar *p, const uchar *end)
{
    QString text;
    while (p < end) {
        const uchar b = *p;
        // Length 0 marks bytes that cannot lead a sequence: stray continuation bytes 80 to BF, and
        // F8 upwards.
        const int length = b < 0x80   ? 1
                           : b < 0xC0 ? 0
                           : b < 0xE0 ? 2
                           : b < 0xF0 ? 3
                           : b < 0xF8 ? 4
                                      : 0;
        if (length == 1) {
            text.append(QChar(char16_t(b)));
            ++p;
            continue;
        }
        // Some leads are hopeless on their own: C0 reaches at most 3F, below 80, and F5 starts at
        // 140000, above 10FFFF. Each is replaced alone.
        if (length == 0 || !_completable(p, 1, length)) {
            text.append(QChar(replacement));
            ++p;
            continue;
        }
        int taken = 1;
        // The continuation test must come before _completable, which masks bytes with 3F without
        // looking at their top bits. ED A0 80 stops after ED, since ED A0 reaches only D800 to
        // D83F; A0 and 80 are then stray, giving three replacements in all.
        while (taken < length && p + taken < end && (p[taken] & 0xC0) == 0x80
               && _completable(p, taken + 1, length))
            ++taken;
        if (taken < length) {
            text.append(QChar(replacement));
        } else {
            // No range check is needed: with every byte taken, the last _completable call had
            // least equal to greatest, so it already vetted this exact value.
            char32_t cp = b & (0x7F >> length);
            for (int i = 1; i < length; ++i)
                cp = cp << 6 | (p[i] & 0x3F);
            _put(text, cp);
        }
        // The byte that ended the prefix is not consumed and may lead the next sequence: E2 82 41
        // gives U+FFFD and then "A".
        p += taken;
    }
    return text;
}

QString _reference_utf16(const uchar *p, const uchar *end, bool big_endian)
{
    const auto unit = [big_endian](const uchar *at) {
        return big_endian ? char16_t(at[0] << 8 | at[1]) : char16_t(at[1] << 8 | at[0]);
    };
    QString text;
    while (p < end) {
        // A lone last byte cannot form a unit, and unit() would read past the end.
        if (end - p == 1) {
            text.append(QChar(replacement));
            break;
        }
        const char16_t u = unit(p);
        p += 2;
        if (!QChar::isSurrogate(u)) {
            text.append(QChar(u));
        } else if (QChar::isHighSurrogate(u) && end - p >= 2 && QChar::isLowSurrogate(unit(p))) {
            text.append(QChar(u));
            text.append(QChar(unit(p)));
            p += 2;
        } else {
            // Only the surrogate itself is consumed. Big-endian D8 00 00 41 gives U+FFFD and then
            // "A", because the unit after it is read afresh.
            text.append(QChar(replacement)); // an odd byte after it is a piece of its own
        }
    }
    return text;
}

QString _reference_utf32(const uchar *p, const uchar *end, bool big_endian)
{
    QString text;
    for (; end - p >= 4; p += 4) {
        // The top byte is widened before its shift, as a plain int would take a byte of 80 or more
        // into its sign bit.
        const char32_t u = big_endian ? char32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]
                                      : char32_t(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0];
        if (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF))
            text.append(QChar(replacement));
        else
            _put(text, u);
    }
    // One to three leftover bytes together count as one malformed piece.
    if (p != end)
        text.append(QChar(replacement));
    return text;
}

// One byte always gives one UTF-16 unit, which the size check in _check relies on. Any identifier
// other than latin-1 and ascii is read as cp1252.
QString _reference_single_byte(const uchar *p, const uchar *end, const QString &id)
{
    static constexpr std::array<char16_t, 32> cp1252
        = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
           0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
           0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    QString text;
    for (; p < end; ++p) {
        if (*p < 0x80 || id == QLatin1String("latin-1"))
            text.append(QChar(char16_t(*p)));
        else if (id == QLatin1String("ascii"))
            text.append(QChar(replacement));
        else
            text.append(QChar(*p < 0xA0 ? cp1252[*p - 0x80] : char16_t(*p)));
    }
    return text;
}

bool _starts(const uchar *p, const uchar *end, QByteArrayView mark)
{
    // Both sides are compared as uchar: where char is signed, the mark's EF would be negative and
    // never equal the input's EF.
    return end - p >= mark.size() && std::equal(mark.begin(), mark.end(), p, [](char m, uchar b) {
               return uchar(m) == b;
           });
}

QString _reference_decode(const QByteArray &bytes, const QString &id)
{
    const uchar *p = reinterpret_cast<const uchar *>(bytes.constData());
    const uchar *const end = p + bytes.size();
    if (id == QLatin1String("utf-8"))
        return _reference_utf8(p, end);
    // Only this identifier drops a leading mark. Plain utf-8 keeps it as U+FEFF, just as the -le
    // and -be forms below keep theirs.
    if (id == QLatin1String("utf-8-sig"))
        return _reference_utf8(p + (_starts(p, end, "\xEF\xBB\xBF") ? 3 : 0), end);
    if (id == QLatin1String("utf-16")) {
        if (_starts(p, end, "\xFE\xFF"))
            return _reference_utf16(p + 2, end, true);
        // Without a mark the byte order is taken as little-endian; utf-32 below does the same.
        return _reference_utf16(p + (_starts(p, end, "\xFF\xFE") ? 2 : 0), end, false);
    }
    if (id == QLatin1String("utf-16-le") || id == QLatin1String("utf-16-be"))
        return _reference_utf16(p, end, id.endsWith(QLatin1String("be")));
    if (id == QLatin1String("utf-32")) {
        // The explicit length matters: a view made from the bare literal ends at its first NUL, so
        // this mark would be empty and match any input.
        if (_starts(p, end, QByteArrayView("\x00\x00\xFE\xFF", 4)))
            return _reference_utf32(p + 4, end, true);
        const bool mark = _starts(p, end, QByteArrayView("\xFF\xFE\x00\x00", 4));
        return _reference_utf32(p + (mark ? 4 : 0), end, false);
    }
    if (id == QLatin1String("utf-32-le") || id == QLatin1String("utf-32-be"))
        return _reference_utf32(p, end, id.endsWith(QLatin1String("be")));
    // A new identifier needs its own branch above, or it would be checked against the cp1252
    // table.
    return _reference_single_byte(p, end, id);
}

bool _is_single_byte(const QString &id)
{
    return id == QLatin1String("ascii") || id == QLatin1String("latin-1")
           || id == QLatin1String("cp1252");
}

void _check(const QByteArray &bytes, const QString &id)
{
    const auto decoded = text_codec::decode(bytes, id);
    FUZZ_REQUIRE(decoded.has_value(), id);
    const QString &text = decoded->text;
    const auto account = [&] {
        return QStringLiteral("%1 of [%2] gave \"%3\"").arg(id, hex(bytes), escaped(text));
    };

    FUZZ_REQUIRE(!fuzz_support::has_unpaired_surrogate(text), account());
    const QString expected = _reference_decode(bytes, id);
    FUZZ_REQUIRE(text == expected,
                 account() + QStringLiteral(", expected \"%1\"").arg(escaped(expected)));

    // The validity query, the strict decoder and the flag of the lenient decoder must all give the
    // same verdict.
    const bool valid = text_codec::is_valid(bytes, id);
    const auto strict = text_codec::decode_strict(bytes, id);
    FUZZ_REQUIRE(decoded->strict_valid == valid, account());
    FUZZ_REQUIRE(strict.has_value() == valid, account());
    FUZZ_REQUIRE(!strict || *strict == text, account());
    // The converse does not hold: EF BF BD is valid UTF-8 and decodes to U+FFFD itself.
    FUZZ_REQUIRE(valid || text.contains(QChar(replacement)), account());

    // Saving what was read and reading it back loses nothing: the text has no unpaired
    // surrogates, and U+FFFD is a character like any other.
    const auto encoded = text_codec::encode(text, id);
    FUZZ_REQUIRE(encoded.has_value(), account());
    if (_is_single_byte(id)) {
        if (valid)
            FUZZ_REQUIRE(*encoded == bytes,
                         account() + QStringLiteral(", saved as [%1]").arg(hex(*encoded)));
        // After invalid input the bytes cannot come back, since U+FFFD has no byte in these
        // encodings, but each character must still take exactly one.
        FUZZ_REQUIRE(encoded->size() == text.size(), account());
    } else {
        // The second decode must be strictly valid even when the first was not, because U+FFFD is
        // now properly encoded.
        const auto again = text_codec::decode(*encoded, id);
        FUZZ_REQUIRE(again && again->strict_valid && again->text == text,
                     account() + QStringLiteral(", saved as [%1]").arg(hex(*encoded)));
    }
    // utf-8-sig, utf-16 and utf-32 are left out: input with and without a mark decodes to the same
    // text, so the original bytes cannot be told from it.
    if (valid
        && (id == QLatin1String("utf-8") || id.endsWith(QLatin1String("-le"))
            || id.endsWith(QLatin1String("-be"))))
        FUZZ_REQUIRE(*encoded == bytes,
                     account() + QStringLiteral(", saved as [%1]").arg(hex(*encoded)));
    // Qt's own decoder agrees on valid input, except that it drops a leading byte-order mark.
    if (valid && id == QLatin1String("utf-8")) {
        const bool mark = bytes.startsWith("\xEF\xBB\xBF");
        const QString qt = (mark ? QString(QChar(0xFEFF)) : QString()) + QString::fromUtf8(bytes);
        FUZZ_REQUIRE(qt == text, account());
    }
}

bool _representable(const QString &id, char32_t cp)
{
    if (id == QLatin1String("ascii"))
        return cp < 0x80;
    if (id == QLatin1String("latin-1"))
        return cp < 0x100;
    if (id == QLatin1String("cp1252")) {
        // The characters that bytes 80-9F stand for, less the unassigned ones.
        static const QString high = [] {
            // Derived from the reference table, so the two cannot disagree about the upper half.
            const uchar bytes[] = {0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A,
                                   0x8B, 0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0x91, 0x92, 0x93, 0x94, 0x95,
                                   0x96, 0x97, 0x98, 0x99, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0x9F};
            QString text
                = _reference_single_byte(bytes, bytes + sizeof bytes, QStringLiteral("cp1252"));
            return text.remove(QChar(replacement));
        }();
        // The bound guards the cast: U+120AC would otherwise be cut to 20AC and pass as the euro
        // sign.
        return cp < 0x80 || (cp >= 0xA0 && cp < 0x100)
               || (cp < 0x10000 && high.contains(QChar(char16_t(cp))));
    }
    return true;
}

// Any text, unpaired surrogates included (no decoder yields them, but an editor may hold them):
// encoding never fails, and what it writes reads back with "?" for each character the encoding
// cannot represent.
void _check_encoding(const QString &text, const QString &id)
{
    const auto encoded = text_codec::encode(text, id);
    FUZZ_REQUIRE(encoded.has_value(), id);
    const auto decoded = text_codec::decode(*encoded, id);
    FUZZ_REQUIRE(decoded && !fuzz_support::has_unpaired_surrogate(decoded->text), id);
    QString expected;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair
            = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const char32_t cp = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
        // Unpaired surrogates are settled first, because _representable answers true for every
        // value under the Unicode identifiers.
        if (text[i].isSurrogate() && !pair)
            expected.append(QLatin1Char('?'));
        else if (!_representable(id, cp))
            expected.append(QLatin1Char('?'));
        else
            expected.append(text.mid(i, pair ? 2 : 1));
        // Steps over the low half, so that a pair under ascii yields one "?" and not two.
        i += pair ? 1 : 0;
    }
    FUZZ_REQUIRE(decoded->strict_valid && decoded->text == expected,
                 QStringLiteral("%1 of \"%2\" read back as \"%3\", expected \"%4\"")
                     .arg(id, escaped(text), escaped(decoded->text), escaped(expected)));
}

// Hostile bytes through a legacy codec: decoding always gives a text, counts what it replaced,
// agrees with the strict trial, and its text encodes back, telling where it lost anything.
void _check_legacy(const QByteArray &bytes, const QString &id)
{
    // There is no reference decoder for these encodings, so only the codec's own answers are held
    // against each other.
    const auto decoded = text_codec::decode(bytes, id);
    FUZZ_REQUIRE(decoded.has_value(), id);
    FUZZ_REQUIRE(decoded->strict_valid == (decoded->replaced == 0), id);
    FUZZ_REQUIRE(text_codec::is_valid(bytes, id) == decoded->strict_valid, id);
    FUZZ_REQUIRE(!fuzz_support::has_unpaired_surrogate(decoded->text), id);
    const auto encoded = text_codec::encode_counted(decoded->text, id);
    FUZZ_REQUIRE(encoded.has_value(), id);
    // A negative first position means nothing was lost. With the bound below, an empty text can
    // report no loss at all.
    FUZZ_REQUIRE((encoded->lost.count == 0) == (encoded->lost.first < 0), id);
    FUZZ_REQUIRE(encoded->lost.first < decoded->text.size(), id);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QStringList ids = all_encoding_ids();
    const QByteArray bytes = fuzz_support::input(data, size).toByteArray();
    // The same input also serves as text, so encoding is tried on strings that no decoder would
    // yield.
    const QString text = fuzz_support::text_from_bytes(bytes);
    for (const QString &id : ids) {
        _check(bytes, id);
        _check_encoding(text, id);
    }
    for (const LegacyEncoding &legacy : legacy_encodings())
        _check_legacy(bytes, legacy.id);
    // Identifiers must match exactly: a near miss gives no result instead of falling back to some
    // encoding.
    FUZZ_REQUIRE(!text_codec::decode(bytes, QStringLiteral("utf8")), QStringLiteral("unknown id"));
    return 0;
}
