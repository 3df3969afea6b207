// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "codecs/legacydetect.h"

#include "codecs/encodingnames.h"
#include "codecs/textcodec.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <limits>

namespace {

// One language's model, as bench/detect_data.py writes it: costs are -ln P in units of
// cost_unit nats. A bigram cost is that of the second character after the first; a pair the
// table lacks costs the second character's unigram cost plus `backoff`, adjusted by how often
// the language steps from the first character's class to the second's (a Latin letter next to
// a Cyrillic one is rare in Russian, a capital after a small letter in any language).
struct RawModel
{
    const char *language;
    const char *encodings;
    int floor;
    int backoff;
    int adjust[25];
    const char *unigrams;
    const char *bigrams;
};

const RawModel raw_models[] = {
// The models' tables are long string literals, longer than the 64 KiB the standard promises
// every compiler takes; GCC and clang take them, and clang would only say so.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Woverlength-strings"
#endif
#include "codecs/legacymodel.inc"
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
};

constexpr double cost_unit = 0.3;
// A byte the encoding cannot read, or a C1 control: real text has neither.
constexpr int error_cost = 90;

// The classes of the model's steps: 0 space or other ASCII, 1 ASCII letter, 2 small letter,
// 3 capital, 4 anything else.
int _class(char16_t token)
{
    if (token < 0x80)
        return token == u' ' ? 0 : 1;
    const QChar c(token);
    return c.isLower() ? 2 : c.isUpper() ? 3 : 4;
}

struct Model
{
    QString language;
    int floor = 0;
    int backoff = 0;
    std::array<int, 25> adjust{};
    QHash<char16_t, quint8> unigrams;
    QHash<quint32, quint8> bigrams;

    int cost(char16_t previous, char16_t current) const
    {
        const auto pair = bigrams.constFind(quint32(previous) << 16 | current);
        if (pair != bigrams.cend())
            return *pair;
        return std::max(0,
                        unigrams.value(current, quint8(floor)) + backoff
                            + adjust[_class(previous) * 5 + _class(current)]);
    }
};

struct Candidate
{
    QString id;
    QList<const Model *> models;
};

struct Catalogue
{
    QList<Model> models;
    QList<Candidate> candidates;
};

Model _load(const RawModel &raw)
{
    Model model;
    model.language = QString::fromLatin1(raw.language);
    model.floor = raw.floor;
    model.backoff = raw.backoff;
    std::copy(std::begin(raw.adjust), std::end(raw.adjust), model.adjust.begin());
    const QString unigrams = QString::fromUtf8(raw.unigrams);
    for (qsizetype i = 0; i + 1 < unigrams.size(); i += 2)
        model.unigrams.insert(unigrams[i].unicode(), quint8(unigrams[i + 1].unicode() - '!'));
    const QString bigrams = QString::fromUtf8(raw.bigrams);
    for (qsizetype i = 0; i + 2 < bigrams.size(); i += 3) {
        model.bigrams.insert(quint32(bigrams[i].unicode()) << 16 | bigrams[i + 1].unicode(),
                             quint8(bigrams[i + 2].unicode() - '!'));
    }
    return model;
}

// Candidates in the order of preference between identical readings: the Western pair first,
// then the catalogue's order. ISO-2022-JP is left to its escape sequences.
const Catalogue &_catalogue()
{
    static const Catalogue catalogue = [] {
        Catalogue c;
        for (const RawModel &raw : raw_models)
            c.models.append(_load(raw));
        QStringList ids{QStringLiteral("latin-1"), QStringLiteral("cp1252")};
        for (const LegacyEncoding &encoding : legacy_encodings()) {
            if (encoding.id != QLatin1String("iso-2022-jp"))
                ids << encoding.id;
        }
        for (const QString &id : ids) {
            Candidate candidate{id, {}};
            for (qsizetype m = 0; m < c.models.size(); ++m) {
                const QStringList encodings
                    = QString::fromLatin1(raw_models[m].encodings).split(QLatin1Char(' '));
                if (encodings.contains(id))
                    candidate.models << &c.models[m];
            }
            if (!candidate.models.isEmpty())
                c.candidates << candidate;
        }
        return c;
    }();
    return catalogue;
}

QString _decode(QByteArrayView bytes, const QString &id)
{
    // The samples are read in place: they live as long as the bytes being detected.
    const QByteArray raw = QByteArray::fromRawData(bytes.data(), bytes.size());
    auto decoded = text_codec::decode(raw, id);
    return decoded ? std::move(decoded->text) : QString();
}

// Private-use characters count too: ICU reads some user-defined areas into them.
bool _is_error(char16_t c)
{
    return c == 0xFFFD || c == 0x1A || (c >= 0x80 && c <= 0x9F) || (c >= 0xE000 && c <= 0xF8FF);
}

// Case stays: a capital inside a word is what gives many wrong readings away. Romanian files
// hold either form of s and t with a comma or a cedilla, whichever their encoding has.
char16_t _token(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ? u : u' ';
    if (c.isSurrogate())
        return 0xFFFD;
    if (c.isSpace())
        return u' ';
    switch (u) {
    case 0x0218:
        return 0x015E;
    case 0x0219:
        return 0x015F;
    case 0x021A:
        return 0x0162;
    case 0x021B:
        return 0x0163;
    default:
        return u;
    }
}

struct Reading
{
    QString text;
    int errors = 0;
};

// The pieces of a large input that are read: its start and a few stretches further on, each cut
// after a line feed so that no multibyte character is split (LF is never a trail byte).
QList<QByteArrayView> _sample(QByteArrayView bytes)
{
    constexpr qsizetype head = qsizetype(24) * 1024;
    constexpr qsizetype piece = qsizetype(2) * 1024;
    constexpr int pieces = 4;
    if (bytes.size() <= head + pieces * piece)
        return {bytes};
    const auto cut_end = [](QByteArrayView view) {
        const qsizetype lf = view.lastIndexOf('\n');
        return lf > view.size() / 2 ? view.first(lf + 1) : view;
    };
    QList<QByteArrayView> out{cut_end(bytes.first(head))};
    for (int p = 1; p <= pieces; ++p) {
        const qsizetype start = std::min(bytes.size() - piece, bytes.size() / pieces * p - piece);
        QByteArrayView view = bytes.sliced(start, piece);
        const qsizetype lf = view.indexOf('\n');
        if (lf >= 0 && lf < view.size() / 2)
            view = view.sliced(lf + 1);
        out << (p == pieces ? view : cut_end(view));
    }
    return out;
}

struct Scored
{
    int cost = 0;
    const Model *model = nullptr;
};

// The cost of a reading under the best of the candidate's languages; only the steps into or out
// of a character above 7F count, so ASCII stretches weigh the same in every reading.
// Scoring stops once the cost reaches `limit`: the result is then a cost of at least `limit`.
Scored _score(QStringView text,
              int errors,
              const QList<const Model *> &models,
              int limit = std::numeric_limits<int>::max())
{
    Scored best{limit, models.first()};
    for (const Model *model : models) {
        int cost = errors * error_cost;
        char16_t previous = u' ';
        for (const QChar c : text) {
            if (_is_error(c.unicode())) {
                previous = u' ';
                continue;
            }
            const char16_t current = _token(c);
            if (current >= 0x80 || previous >= 0x80)
                cost += model->cost(previous, current);
            previous = current;
            if (cost >= best.cost)
                break;
        }
        if (previous >= 0x80)
            cost += model->cost(previous, u' ');
        if (cost < best.cost)
            best = {cost, model};
    }
    return best;
}

// How far behind the best reading so far the first round stops scoring another: far enough
// that the order of the readings that matter does not change.
int _hopeless(int best_cost)
{
    constexpr int floor = 200;
    return best_cost > std::numeric_limits<int>::max() / 2
               ? std::numeric_limits<int>::max()
               : best_cost + std::max(floor, best_cost / 4);
}

struct Ranked
{
    legacy_detect::Guess guess;
    int cost = 0;
    qsizetype reading = 0; // index among the distinct readings
};

qsizetype _high_bytes(const QList<QByteArrayView> &pieces)
{
    qsizetype high = 0;
    for (const QByteArrayView piece : pieces)
        high += std::count_if(piece.begin(), piece.end(), [](char b) { return uchar(b) >= 0x80; });
    return high;
}

struct Ranking
{
    QList<Ranked> readings; // every distinct reading, best first
    int fallback_cost = 0;  // the cost of the Western rule's reading
    qsizetype high_bytes = 0;
    int fallback_errors = 0;
    QString fallback;
};

// A long reading is first scored on its start only; the readings that do best there (and the
// Western rule's) are then scored whole. Six of them leave the benchmark's answers as they are
// and cut the time on a large file to a fraction.
constexpr qsizetype first_round = 4096;
constexpr qsizetype finalists = 6;

struct Distinct
{
    QString id;
    QString text;
    int errors = 0;
    QList<const Model *> models; // of every candidate that reads the bytes into this text
};

Ranking _rank_all(QByteArrayView bytes)
{
    const QList<QByteArrayView> pieces = _sample(bytes);
    const qsizetype high_bytes = _high_bytes(pieces);
    const double high = std::max<qsizetype>(1, high_bytes);
    const QString fallback = legacy_detect::western_fallback(bytes);
    QList<Candidate> order = _catalogue().candidates;
    std::stable_partition(
        order.begin(), order.end(), [&](const Candidate &c) { return c.id == fallback; });

    // Candidates that read the bytes into the same text count once, under the preferred
    // identifier, scored by the languages of all of them.
    QHash<QString, qsizetype> seen;
    QList<Distinct> readings;
    for (const Candidate &candidate : order) {
        Distinct reading{candidate.id, QString(), 0, candidate.models};
        for (const QByteArrayView piece : pieces) {
            const QString text = _decode(piece, candidate.id);
            reading.text += text;
            reading.text += QLatin1Char('\n');
            reading.errors += int(std::count_if(
                text.begin(), text.end(), [](QChar c) { return _is_error(c.unicode()); }));
        }
        const auto same = seen.constFind(reading.text);
        if (same != seen.cend()) {
            readings[*same].models << candidate.models;
            continue;
        }
        seen.insert(reading.text, readings.size());
        readings << reading;
    }

    QList<Ranked> out;
    int best_cost = std::numeric_limits<int>::max();
    for (qsizetype r = 0; r < readings.size(); ++r) {
        const Distinct &reading = readings[r];
        // The Western rule's reading comes first and is always scored in full.
        const Scored scored
            = _score(QStringView(reading.text).first(std::min(first_round, reading.text.size())),
                     reading.errors,
                     reading.models,
                     r == 0 ? std::numeric_limits<int>::max() : _hopeless(best_cost));
        best_cost = std::min(best_cost, scored.cost);
        out.append({{reading.id, scored.model->language, 0, reading.errors}, scored.cost, r});
    }
    const auto by_cost = [](const Ranked &a, const Ranked &b) {
        return a.cost < b.cost;
    };
    std::stable_sort(out.begin(), out.end(), by_cost);
    const bool long_reading
        = std::any_of(readings.cbegin(), readings.cend(), [](const Distinct &r) {
              return r.text.size() > first_round;
          });
    if (long_reading) {
        qsizetype kept = 0;
        for (qsizetype i = 0; i < out.size(); ++i) {
            if (i >= finalists && out[i].guess.id != fallback)
                continue;
            const Distinct &reading = readings[out[i].reading];
            const Scored scored = _score(reading.text, reading.errors, reading.models);
            out[i].cost = scored.cost;
            out[i].guess.language = scored.model->language;
            out.move(i, kept++);
        }
        std::stable_sort(out.begin(), out.begin() + kept, by_cost);
        // The others were scored on less text: they stay behind the finalists.
        const int last = kept > 0 ? out[kept - 1].cost : 0;
        for (qsizetype i = kept; i < out.size(); ++i)
            out[i].cost = std::max(out[i].cost, last);
    }
    for (Ranked &ranked : out)
        ranked.guess.score = -ranked.cost * cost_unit / high;
    Ranking ranking{out, std::numeric_limits<int>::max(), high_bytes, 0, fallback};
    for (const Ranked &ranked : out) {
        if (ranked.guess.id == fallback) {
            ranking.fallback_cost = ranked.cost;
            ranking.fallback_errors = ranked.guess.errors;
        }
    }
    return ranking;
}

// How much likelier than the Western reading (in nats) another reading must be to replace it,
// and how good a reading must score (per byte above 7F) to convince at all. Measured on the
// benchmark corpus: a margin of 3 lost Latin-1 files to the languages of other code pages, one
// of 8 lost a tenth of the short DOS and Mac files.
constexpr double margin_total = 5.0;
// Two bytes above 7F are too little evidence to overrule the Western rule in a tiny file, or
// where the rule's reading holds a control (so that its cost says little): a stray byte in an
// ASCII file keeps the reading it always had.
constexpr qsizetype thin_evidence = 2;
constexpr qsizetype tiny_file = 16;
constexpr double convincing_score = -14.0;

} // namespace

namespace legacy_detect {

QString western_fallback(QByteArrayView bytes)
{
    const bool c1
        = std::any_of(bytes.begin(), bytes.end(), [](char b) { return uchar(b - 0x80) < 0x20; });
    // A view of the bytes, not a copy: the file may be large.
    return c1
                   && text_codec::is_valid(QByteArray::fromRawData(bytes.data(), bytes.size()),
                                           QStringLiteral("cp1252"))
               ? QStringLiteral("cp1252")
               : QStringLiteral("latin-1");
}

QList<Guess> rank(QByteArrayView bytes, int count)
{
    QList<Guess> guesses;
    for (const Ranked &ranked : _rank_all(bytes).readings) {
        if (guesses.size() >= count)
            break;
        guesses << ranked.guess;
    }
    return guesses;
}

std::optional<QString> best(QByteArrayView bytes)
{
    const Ranking ranking = _rank_all(bytes);
    if (ranking.readings.isEmpty())
        return std::nullopt;
    const Ranked &top = ranking.readings.first();
    if (top.guess.errors > 0 || top.guess.score < convincing_score)
        return std::nullopt;
    if (ranking.high_bytes <= thin_evidence
        && (bytes.size() < tiny_file || ranking.fallback_errors > 0))
        return std::nullopt;
    if (top.guess.id == ranking.fallback)
        return ranking.fallback;
    const double gain = (double(ranking.fallback_cost) - top.cost) * cost_unit;
    if (gain < margin_total)
        return std::nullopt;
    return top.guess.id;
}

} // namespace legacy_detect
