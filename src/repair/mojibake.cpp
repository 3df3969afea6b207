// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "repair/mojibake.h"

#include "codecs/textcodec.h"

#include <QCoreApplication>
#include <QHash>

#include <array>
#include <vector>

namespace mojibake {

namespace {

constexpr int max_rounds = 3;

// The legacy encodings by identifier, most common accidents first: ties go to the earlier one.
// Multi-byte encodings are left out: a UTF-8 sequence read through them does not come apart
// into one character a byte.
const char *const encoding_ids[] = {
    "cp1252",      "latin-1",     "cp1251", "cp1250",      "cp1253",      "cp1254",
    "iso-8859-2",  "mac-roman",   "cp437",  "iso-8859-15", "cp850",       "cp852",
    "mac-latin2",  "koi8-r",      "koi8-u", "iso-8859-5",  "cp866",       "mac-cyrillic",
    "iso-8859-7",  "iso-8859-9",  "cp1257", "iso-8859-4",  "iso-8859-13", "iso-8859-3",
    "iso-8859-10", "iso-8859-14", "cp1255", "iso-8859-8",  "cp1256",      "iso-8859-6",
    "cp874",       "cp1258",
};

// The characters of the bytes 0x80 to 0xFF of one single-byte encoding. The only place that
// knows how an encoding spells a byte.
std::optional<std::array<char16_t, 128>> _high_half(const QString &id)
{
    auto chars = text_codec::single_byte_high_half(id);
    if (!chars)
        return std::nullopt;
    // Bytes an encoding leaves undefined read here as the C1 control of the same number, as
    // many decoders pass them through; so such text can be reversed too.
    for (std::size_t b = 0; b < chars->size(); ++b) {
        if ((*chars)[b] == QChar::ReplacementCharacter)
            (*chars)[b] = char16_t(0x80 + b);
    }
    return chars;
}

struct Tables
{
    QStringList ids;
    QHash<char16_t, int> index;         // every character some high half holds
    std::vector<std::vector<int>> byte; // [encoding][index]: its byte, or -1
};

const Tables &_tables()
{
    static const Tables tables = [] {
        Tables t;
        std::vector<std::array<char16_t, 128>> halves;
        for (const char *id : encoding_ids) {
            const QString name = QString::fromLatin1(id);
            if (const auto half = _high_half(name)) {
                t.ids << name;
                halves.push_back(*half);
                for (char16_t c : *half) {
                    if (!t.index.contains(c))
                        t.index.insert(c, int(t.index.size()));
                }
            }
        }
        for (const auto &half : halves) {
            std::vector<int> bytes(size_t(t.index.size()), -1);
            for (int b = 0; b < 128; ++b) {
                int &slot = bytes[size_t(t.index.value(half[size_t(b)]))];
                if (slot < 0)
                    slot = 0x80 + b;
            }
            t.byte.push_back(std::move(bytes));
        }
        return t;
    }();
    return tables;
}

// The byte of `c` in encoding `e`, or -1.
int _byte(const Tables &t, int e, char16_t c)
{
    if (c < 0x80)
        return c;
    const auto found = t.index.constFind(c);
    return found == t.index.cend() ? -1 : t.byte[size_t(e)][size_t(*found)];
}

// The sequence of UTF-8 starting at unit `at` of `word` read through encoding `e`: how many
// units it spans and the code point, or nothing.
struct Sequence
{
    int units = 0;
    char32_t code_point = 0;
};

std::optional<Sequence> _sequence_at(const Tables &t, int e, QStringView word, qsizetype at)
{
    const int lead = _byte(t, e, word[at].unicode());
    int more = 0;
    char32_t cp = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
        cp = char32_t(lead & 0x1F);
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        cp = char32_t(lead & 0x0F);
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        cp = char32_t(lead & 0x07);
    } else {
        return std::nullopt;
    }
    if (at + more >= word.size())
        return std::nullopt;
    for (int k = 1; k <= more; ++k) {
        const int b = _byte(t, e, word[at + k].unicode());
        if (b < 0x80 || b > 0xBF)
            return std::nullopt;
        if (k == 1) {
            if ((lead == 0xE0 && b < 0xA0) || (lead == 0xED && b > 0x9F)
                || (lead == 0xF0 && b < 0x90) || (lead == 0xF4 && b > 0x8F))
                return std::nullopt;
        }
        cp = (cp << 6) | char32_t(b & 0x3F);
    }
    return Sequence{more + 1, cp};
}

bool _is_letter(char32_t c)
{
    return QChar::isLetter(c);
}

bool _is_symbol(char32_t c)
{
    // Ordinal indicators and the micro sign are letters to Unicode, but stand after digits.
    if (c == 0x00AA || c == 0x00BA || c == 0x00B5)
        return true;
    switch (QChar::category(c)) {
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
    case QChar::Symbol_Math:
    case QChar::Symbol_Currency:
    case QChar::Symbol_Modifier:
    case QChar::Symbol_Other:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

// Marks that close a word or join two: real text puts them after letters.
bool _is_closing(char32_t c)
{
    if (QChar::category(c) == QChar::Punctuation_Dash) // hyphens and dashes, the maqaf too
        return true;
    switch (c) {
    case 0x00BB: // »
    case 0x201D: // ”
    case 0x201C: // “, closing in German and Bulgarian
    case 0x2019: // ’
    case 0x2018: // ‘, closing in German
    case 0x060C: // Arabic comma, semicolon and question mark
    case 0x061B:
    case 0x061F:
    case 0x05C3: // Hebrew sof pasuq
    case 0x0964: // Devanagari danda
    case 0x0965:
    case 0x2026: // …
    case 0x2014: // —
    case 0x2013: // –
        return true;
    default:
        return false;
    }
}

int _rarity(char32_t c)
{
    if (c < 0x80)
        return 0;
    if (c <= 0x9F)
        return 2;
    switch (QChar::category(c)) {
    case QChar::Other_NotAssigned:
    case QChar::Other_PrivateUse:
    case QChar::Other_Control:
    case QChar::Other_Surrogate:
        return 2;
    default:
        break;
    }
    const bool romanian = c >= 0x0218 && c <= 0x021B;
    const bool vietnamese = c == 0x01A0 || c == 0x01A1 || c == 0x01AF || c == 0x01B0;
    if (c >= 0x0180 && c <= 0x02FF && !romanian && !vietnamese)
        return 1;
    if ((c >= 0x0530 && c <= 0x058F) || (c >= 0x0700 && c <= 0x08FF))
        return 1;
    if (c >= 0x06D6 && c <= 0x06ED) // Quranic annotation signs
        return 1;
    // Combining marks beyond the accents that languages write with them.
    const bool common_mark
        = (c >= 0x0300 && c <= 0x030C) || c == 0x0323 || c == 0x0327 || c == 0x0328 || c == 0x0331;
    if (c >= 0x0300 && c <= 0x036F && !common_mark)
        return 1;
    return 0;
}

} // namespace

int oddity(QStringView word)
{
    std::vector<char32_t> cps;
    cps.reserve(size_t(word.size()));
    for (qsizetype i = 0; i < word.size(); ++i) {
        const QChar c = word[i];
        if (c.isHighSurrogate() && i + 1 < word.size() && word[i + 1].isLowSurrogate()) {
            cps.push_back(QChar::surrogateToUcs4(c, word[i + 1]));
            ++i;
        } else {
            cps.push_back(c.unicode());
        }
    }
    int oddity = 0;
    char32_t base = U' '; // the last character that is not a combining mark
    for (size_t i = 0; i < cps.size(); ++i) {
        const char32_t c = cps[i];
        const char32_t p = i > 0 ? cps[i - 1] : U' ';
        const char32_t n = i + 1 < cps.size() ? cps[i + 1] : U' ';
        oddity += _rarity(c);
        if (QChar::category(c) == QChar::Mark_NonSpacing && c >= 0x80) {
            // Marks stack on a letter of their own script.
            const QChar::Script sc = QChar::script(c);
            if (!_is_letter(base)
                || (sc > QChar::Script_Common && QChar::script(base) > QChar::Script_Common
                    && QChar::script(base) != sc))
                ++oddity;
            continue;
        }
        const char32_t before = base;
        base = c;
        if (_is_letter(c) && !_is_symbol(c) && _is_letter(before) && !_is_symbol(before)) {
            const QChar::Script sp = QChar::script(before);
            const QChar::Script sc = QChar::script(c);
            if (sp != sc && sp > QChar::Script_Common && sc > QChar::Script_Common)
                ++oddity;
        }
        if (c >= 0x80 && QChar::isUpper(c) && QChar::isLower(p))
            ++oddity;
        if (c == 0x00A0 && p >= 0x80 && _is_letter(p)
            && (QChar::isUpper(p) || (n >= 0x80 && _is_letter(n))))
            ++oddity;
        if (c >= 0x80 && _is_symbol(c)) {
            // The letters on either side of the run of such marks that holds this one.
            const auto odd_mark = [&cps](size_t at) {
                return cps[at] >= 0x80 && _is_symbol(cps[at]);
            };
            size_t left = i;
            while (left > 0 && odd_mark(left - 1))
                --left;
            size_t right = i + 1;
            while (right < cps.size() && odd_mark(right))
                ++right;
            const bool inside = left > 0 && right < cps.size() && _is_letter(cps[left - 1])
                                && _is_letter(cps[right]);
            // After a word, not after a lone capital ("Â»" is "»" read as Windows-1252).
            const char32_t pp = i > 1 ? cps[i - 2] : U' ';
            const bool closes = _is_closing(c) && (!QChar::isUpper(p) || _is_letter(pp));
            if ((p >= 0x80 && _is_letter(p) && !_is_symbol(p) && !closes)
                || (inside && !_is_closing(c)))
                ++oddity;
            if (right - left >= 2 && i == left) {
                bool open_run = true;
                for (size_t k = left; k < right; ++k)
                    open_run &= !_is_closing(cps[k]);
                oddity += open_run;
            }
            if (c >= 0x2500 && c <= 0x259F && (_is_letter(p) || _is_letter(n)))
                ++oddity;
        }
    }
    return oddity;
}

namespace {

int _oddity(QStringView word)
{
    return oddity(word);
}

// Whether `word`, whose characters have the table indices `indices` (-1 for none), holds a lead
// byte followed by a continuation byte in encoding `e`: a check without allocation that rules out
// most encodings for most words.
bool _may_hold(const Tables &t, int e, const std::vector<int> &indices)
{
    const std::vector<int> &bytes = t.byte[size_t(e)];
    for (size_t k = 0; k + 1 < indices.size(); ++k) {
        if (indices[k] < 0 || indices[k + 1] < 0)
            continue;
        const int lead = bytes[size_t(indices[k])];
        const int next = bytes[size_t(indices[k + 1])];
        if (lead >= 0xC2 && lead <= 0xF4 && next >= 0x80 && next <= 0xBF)
            return true;
    }
    return false;
}

// `word` with every sequence of encoding `e` decoded; `places` counts them, and `whole` says
// whether every non-ASCII character of the word went into one.
QString _decoded(const Tables &t, int e, QStringView word, int *places, bool *whole)
{
    QString out;
    out.reserve(word.size());
    *places = 0;
    *whole = true;
    for (qsizetype i = 0; i < word.size();) {
        if (word[i].unicode() >= 0x80) {
            if (const auto s = _sequence_at(t, e, word, i)) {
                const char32_t cp[] = {s->code_point};
                out += QString::fromUcs4(cp, 1);
                ++*places;
                i += s->units;
                continue;
            }
        }
        *whole &= word[i].unicode() < 0x80;
        out += word[i++];
    }
    return out;
}

// What the round of reversals so far made of each unit: an index into the chains (the
// encodings undone to make it, last reading first), or -1 for a unit of the original text.
struct Chains
{
    QList<QStringList> chains;
    QList<qsizetype> places;

    int chain_of(const QStringList &chain)
    {
        const qsizetype found = chains.indexOf(chain);
        if (found >= 0)
            return int(found);
        chains.append(chain);
        places.append(0);
        return int(chains.size() - 1);
    }
};

struct Candidate
{
    int encoding = -1;
    int gain = 0;
    bool whole = false; // every non-ASCII character of the word went into a sequence
};

bool _is_break(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// One round over the whole text. Returns whether anything was reversed.
bool _round(QString &text, std::vector<int> &origin, Chains &chains)
{
    const Tables &t = _tables();
    const int encodings = int(t.ids.size());
    QString out;
    std::vector<int> out_origin;
    bool any = false;

    struct Word
    {
        qsizetype start = 0;
        qsizetype end = 0;
        std::vector<Candidate> readings; // those that do not raise its oddity
    };

    std::vector<int> indices; // of the word looked at, reused
    qsizetype line_start = 0;
    while (line_start < text.size()) {
        qsizetype line_end = text.indexOf(QLatin1Char('\n'), line_start);
        if (line_end < 0)
            line_end = text.size();
        std::vector<Word> words;
        for (qsizetype i = line_start; i < line_end;) {
            while (i < line_end && _is_break(text[i]))
                ++i;
            const qsizetype start = i;
            bool high = false;
            while (i < line_end && !_is_break(text[i]))
                high |= text[i++].unicode() >= 0x80;
            if (!high)
                continue;
            Word word{start, i, {}};
            const QStringView view = QStringView(text).sliced(start, i - start);
            indices.clear();
            bool any_index = false;
            for (const QChar c : view) {
                const auto found
                    = c.unicode() < 0x80 ? t.index.cend() : t.index.constFind(c.unicode());
                indices.push_back(found == t.index.cend() ? -1 : *found);
                any_index |= found != t.index.cend();
            }
            if (!any_index)
                continue;
            int before = -1;
            for (int e = 0; e < encodings; ++e) {
                if (!_may_hold(t, e, indices))
                    continue;
                int places = 0;
                bool whole = false;
                const QString decoded = _decoded(t, e, view, &places, &whole);
                if (places == 0)
                    continue;
                if (before < 0)
                    before = _oddity(view);
                const Candidate candidate{e, before - _oddity(decoded), whole};
                if (candidate.gain >= 0)
                    word.readings.push_back(candidate);
            }
            if (before >= 0)
                words.push_back(std::move(word));
        }
        // How many words of the line each encoding reads whole and better.
        std::vector<int> support(size_t(encodings), 0);
        for (const Word &word : words) {
            for (const Candidate &reading : word.readings)
                support[size_t(reading.encoding)] += reading.whole && reading.gain > 0;
        }
        // One accident usually struck the whole line, so the encoding that reads most of its
        // words comes first. A whole reading beats a partial one that lowers the oddity more:
        // the leftovers of a wrong reading are often no odder than mojibake. A whole reading
        // that keeps the oddity is taken when its encoding reads other words of the line.
        const auto chosen = [&support](const Word &word) {
            const auto better = [&support](const Candidate &a, const Candidate &b) {
                if (b.encoding < 0)
                    return true;
                const int sa = support[size_t(a.encoding)];
                const int sb = support[size_t(b.encoding)];
                if (sa != sb)
                    return sa > sb;
                return a.gain > b.gain;
            };
            Candidate best;
            for (const Candidate &r : word.readings) {
                if (r.whole && r.gain > 0 && better(r, best))
                    best = r;
            }
            for (const Candidate &r : word.readings) {
                if (best.encoding < 0 && r.whole && support[size_t(r.encoding)] > 0)
                    best = r;
            }
            for (const Candidate &r : word.readings) {
                if (best.encoding < 0 && !r.whole && r.gain > 0)
                    best = r;
            }
            return best.encoding;
        };

        qsizetype copied = line_start;
        for (const Word &word : words) {
            const int e = chosen(word);
            if (e < 0)
                continue;
            for (; copied < word.start; ++copied) {
                out += text[copied];
                out_origin.push_back(origin[size_t(copied)]);
            }
            const QStringView view = QStringView(text).sliced(word.start, word.end - word.start);
            for (qsizetype i = 0; i < view.size();) {
                const qsizetype at = word.start + i;
                const auto s
                    = view[i].unicode() >= 0x80 ? _sequence_at(t, e, view, i) : std::nullopt;
                if (!s) {
                    out += view[i];
                    out_origin.push_back(origin[size_t(at)]);
                    ++i;
                    continue;
                }
                const int from = origin[size_t(at)];
                QStringList chain = from >= 0 ? chains.chains[from] : QStringList();
                chain.prepend(t.ids[e]);
                for (int k = 0; k < s->units; ++k) {
                    const int consumed = origin[size_t(at + k)];
                    if (consumed >= 0)
                        --chains.places[consumed];
                }
                const int made = chains.chain_of(chain);
                ++chains.places[made];
                const char32_t cp[] = {s->code_point};
                const QString decoded = QString::fromUcs4(cp, 1);
                out += decoded;
                for (qsizetype k = 0; k < decoded.size(); ++k)
                    out_origin.push_back(made);
                i += s->units;
            }
            copied = word.end;
            any = true;
        }
        for (; copied < line_end; ++copied) {
            out += text[copied];
            out_origin.push_back(origin[size_t(copied)]);
        }
        if (line_end < text.size()) {
            out += text[line_end];
            out_origin.push_back(origin[size_t(line_end)]);
        }
        line_start = line_end + 1;
    }
    if (any) {
        text = std::move(out);
        origin = std::move(out_origin);
    }
    return any;
}

bool _has_lead(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return true;
    }
    return false;
}

QString _encoding_name(const QString &id)
{
    if (id.startsWith(QLatin1String("cp125")))
        return QStringLiteral("Windows-") + id.mid(2);
    if (id == QLatin1String("latin-1"))
        return QStringLiteral("Latin-1");
    if (id == QLatin1String("mac-roman"))
        return QStringLiteral("MacRoman");
    if (id == QLatin1String("mac-latin2"))
        return QStringLiteral("Mac Central European");
    if (id == QLatin1String("mac-cyrillic"))
        return QStringLiteral("Mac Cyrillic");
    if (id == QLatin1String("cp874"))
        return QStringLiteral("Windows-874");
    return id.toUpper();
}

} // namespace

Reversed reverse(const QString &text)
{
    Reversed reversed;
    reversed.text = text;
    if (!_has_lead(text))
        return reversed;
    std::vector<int> origin(size_t(text.size()), -1);
    Chains chains;
    for (int round = 0; round < max_rounds; ++round) {
        if (!_round(reversed.text, origin, chains))
            break;
    }
    for (qsizetype i = 0; i < chains.chains.size(); ++i) {
        if (chains.places[i] <= 0)
            continue;
        const QStringList &chain = chains.chains[i];
        reversed.accidents.append(
            {chain.last(), chain.size() > 1 ? chain.first() : QString(), chains.places[i]});
    }
    return reversed;
}

QString accident_name(const Accident &accident)
{
    const QString last = _encoding_name(accident.encoding);
    if (accident.first.isEmpty())
        return QCoreApplication::translate("repair", "UTF-8 read as %1").arg(last);
    if (accident.first == accident.encoding)
        return QCoreApplication::translate("repair", "UTF-8 read as %1 twice").arg(last);
    return QCoreApplication::translate("repair", "UTF-8 read as %1, then as %2")
        .arg(_encoding_name(accident.first), last);
}

QStringList encodings()
{
    return _tables().ids;
}

bool continues_sequence(QChar c)
{
    const Tables &t = _tables();
    for (int e = 0; e < int(t.ids.size()); ++e) {
        if (_byte(t, e, 0x00E2) != 0xE2 || _byte(t, e, 0x20AC) != 0x80)
            continue;
        const int b = _byte(t, e, c.unicode());
        if (b >= 0x80 && b <= 0xBF)
            return true;
    }
    return false;
}

std::optional<char16_t> windows_1252_punctuation(QChar third)
{
    const Tables &t = _tables();
    const int b = _byte(t, 0, third.unicode());
    if (b < 0x80 || b > 0xBF)
        return std::nullopt;
    return char16_t(0x2000 + (b - 0x80));
}

} // namespace mojibake
