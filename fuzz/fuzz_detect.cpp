// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "codecs/encodingdetect.h"
#include "codecs/encodingnames.h"
#include "codecs/legacydetect.h"
#include "codecs/normalize.h"
#include "codecs/textcodec.h"
#include "fuzzsupport.h"
#include "normalizereference.h"

#include <cmath>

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

// Zero bytes at odd and at even offsets: the NUL pattern of UTF-16 without a mark.
std::pair<qsizetype, qsizetype> _zeros(const QByteArray &bytes)
{
    qsizetype odd = 0;
    qsizetype even = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == 0)
            ++(i % 2 ? odd : even);
    }
    return {odd, even};
}

// The ranking on any bytes: at most the readings asked for, each a different identifier of the
// catalogue (or the Western pair), best first, with sane scores; the best guess, when there is
// one, is the first reading and reads without errors.
void _check_ranking(const QByteArray &bytes, const QList<legacy_detect::Guess> &guesses)
{
    const auto account = [&](const QString &what) {
        return QStringLiteral("[%1] ranking: %2").arg(hex(bytes), what);
    };
    FUZZ_REQUIRE(guesses.size() <= 4, account(QStringLiteral("too many readings")));
    QStringList ids;
    for (qsizetype i = 0; i < guesses.size(); ++i) {
        const legacy_detect::Guess &guess = guesses[i];
        const bool known = guess.id == QLatin1String("latin-1")
                           || guess.id == QLatin1String("cp1252")
                           || find_legacy_encoding(guess.id) != nullptr;
        FUZZ_REQUIRE(known && !ids.contains(guess.id), account(guess.id));
        FUZZ_REQUIRE(std::isfinite(guess.score) && guess.score <= 0 && guess.errors >= 0,
                     account(guess.id + QStringLiteral(" scored %1").arg(guess.score)));
        FUZZ_REQUIRE(i == 0 || guesses[i - 1].score >= guess.score,
                     account(QStringLiteral("not best first")));
        ids << guess.id;
    }
    // Detection itself asked for the best guess; this asks again, only on short inputs, to keep
    // the run fast.
    const std::optional<QString> best
        = bytes.size() <= 64 ? legacy_detect::best(bytes) : std::nullopt;
    if (best) {
        FUZZ_REQUIRE(!guesses.isEmpty() && guesses.first().id == *best
                         && guesses.first().errors == 0,
                     account(QStringLiteral("best %1 is not the first reading").arg(*best)));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz_support::input(data, size).toByteArray();
    const QString id = detect_encoding(bytes);
    const QList<legacy_detect::Guess> guesses = legacy_detect::rank(bytes, 4);
    const auto account = [&] {
        return QStringLiteral("[%1] detected as %2").arg(hex(bytes), id);
    };
    const bool valid = text_codec::is_valid(bytes, id);
    const auto [odd_zeros, even_zeros] = _zeros(bytes);
    const qsizetype units = bytes.size() / 2;

    const QString marked = _by_mark(bytes);
    if (!marked.isEmpty()) {
        FUZZ_REQUIRE(id == marked, account());
    } else if (id == QLatin1String("utf-32-le") || id == QLatin1String("utf-32-be")) {
        FUZZ_REQUIRE(valid && bytes.size() % 4 == 0 && bytes.size() > 0, account());
    } else if (id == QLatin1String("utf-16-le") || id == QLatin1String("utf-16-be")) {
        // By its NUL pattern, or (little-endian, not UTF-8) by some unit below U+0100.
        const bool le = id == QLatin1String("utf-16-le");
        const qsizetype high = le ? odd_zeros : even_zeros;
        const qsizetype low = le ? even_zeros : odd_zeros;
        const bool pattern = high * 16 >= units && low * 4 <= high;
        const bool weak
            = le && _has_low_unit(bytes) && !text_codec::is_valid(bytes, QStringLiteral("utf-8"));
        FUZZ_REQUIRE(valid && bytes.size() % 2 == 0 && (pattern || weak), account());
    } else if (id == QLatin1String("iso-2022-jp")) {
        FUZZ_REQUIRE(valid && bytes.contains('\x1b'), account());
    } else if (id == QLatin1String("utf-8")) {
        // Never UTF-8 with the NULs of UTF-16 text removed: a plain pattern would have won.
        const bool utf16_pattern = odd_zeros > 0 && bytes.size() % 2 == 0 && odd_zeros * 16 >= units
                                   && even_zeros * 4 <= odd_zeros
                                   && text_codec::is_valid(bytes, QStringLiteral("utf-16-le"));
        FUZZ_REQUIRE(!utf16_pattern, account());
        // Valid, or damaged: many valid multi-byte sequences for each invalid one.
        const text_codec::Utf8Counts counts = text_codec::count_utf8_sequences(bytes);
        FUZZ_REQUIRE(
            valid || (counts.valid_multi_byte > 0 && counts.invalid * 8 <= counts.valid_multi_byte),
            account());
    } else {
        // 8-bit text of even length would pass the UTF-16 trial; it has no unit below U+0100.
        // Windows-1252 only where Latin-1 would turn its quotation marks and dashes into
        // controls that normalisation deletes, and only when no byte is unassigned in it.
        // Beyond the rule, only a convincing legacy reading.
        const bool cp1252
            = _has_c1_byte(bytes) && text_codec::is_valid(bytes, QStringLiteral("cp1252"));
        const QString western = cp1252 ? QStringLiteral("cp1252") : QStringLiteral("latin-1");
        FUZZ_REQUIRE(legacy_detect::western_fallback(bytes) == western, account());
        FUZZ_REQUIRE(
            id == western
                || (!guesses.isEmpty() && id == guesses.first().id && guesses.first().errors == 0),
            account());
    }
    FUZZ_REQUIRE(likely_encodings(bytes).constFirst() == id, account());
    (void)looks_binary(bytes);
    _check_ranking(bytes, guesses);

    // Opening: an answer that names no codec would fail every file.
    const auto decoded = text_codec::decode(bytes, id);
    FUZZ_REQUIRE(decoded.has_value(), account());
    if (marked.isEmpty() && id != QLatin1String("utf-8"))
        FUZZ_REQUIRE(decoded->strict_valid, account());
    FUZZ_REQUIRE(decoded->strict_valid == (decoded->replaced == 0), account());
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
