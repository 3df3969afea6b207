// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
// Encoding detection on a corpus of real text: for each sample, the answer of Vexlin's
// detection, of its ranking's best three, of the rule it had before the ranking, of uchardet
// and of ICU's detector, one line per sample (detect_data.py score turns them into the table).
// With --time FILE...: how long detection takes on each (large) file against reading it whole.
#include "codecs/encodingdetect.h"
#include "codecs/legacydetect.h"
#include "codecs/textcodec.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringDecoder>
#include <QTextStream>

#include <uchardet/uchardet.h>
#include <unicode/ucsdet.h>

#include <algorithm>
#include <cstdio>

namespace {

// The command line picks the mode: --time clocks detection, ranking and decoding for each file,
// --rank prints up to five guesses for one file, and a lone folder argument compares the detectors
// over a corpus. In the corpus run, sample names come from index.tsv, and the same raw bytes are
// handed to every detector, so the answers on one row can be compared. Rows go to stdout and the
// timing summary to stderr, which keeps a redirected table free of other text. A file that cannot
// be opened ends the whole run with status 1.
QByteArray _read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        std::exit(1);
    }
    return file.readAll();
}

QString _uchardet(const QByteArray &bytes)
{
    uchardet_t detector = uchardet_new();
    uchardet_handle_data(detector, bytes.constData(), size_t(bytes.size()));
    // Ends the input, so that the detector settles on an answer before it is asked for one.
    uchardet_data_end(detector);
    // The returned string belongs to the detector, so it is copied into a QString before the
    // delete below.
    const QString name = QString::fromLatin1(uchardet_get_charset(detector));
    uchardet_delete(detector);
    return name;
}

QString _icu(const QByteArray &bytes)
{
    // ICU calls do nothing once status holds a failure, so the calls can be chained and status
    // checked after them.
    UErrorCode status = U_ZERO_ERROR;
    UCharsetDetector *detector = ucsdet_open(&status);
    // ICU keeps a pointer to the text instead of copying it; bytes must outlive the detector.
    ucsdet_setText(detector, bytes.constData(), int32_t(bytes.size()), &status);
    const UCharsetMatch *match = ucsdet_detect(detector, &status);
    QString name;
    // A null match means that no charset fitted, and the name stays empty. The match belongs to
    // the detector, so its name is copied before the close.
    if (U_SUCCESS(status) && match)
        name = QString::fromLatin1(ucsdet_getName(match, &status));
    ucsdet_close(detector);
    return U_SUCCESS(status) ? name : QString();
}

// The rule before the ranking: strict UTF-8, else the Western fallback (the corpus has no NUL).
QString _before(const QByteArray &bytes)
{
    if (text_codec::is_valid(bytes, QStringLiteral("utf-8")))
        return QStringLiteral("utf-8");
    return legacy_detect::western_fallback(bytes);
}

// Fastest of five runs, in milliseconds. The work is repeated, so it must give the same result
// each time; the callers' lambdas simply overwrite their captured variable.
template<typename F>
double _best_ms(F work)
{
    double best = 1e30;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

int _time(const QStringList &paths)
{
    std::printf("%-20s %6s %10s %10s %10s %8s  %s\n",
                "file",
                "MB",
                "detect ms",
                "ranking ms",
                "decode ms",
                "ratio",
                "detected (ranked first)");
    for (const QString &path : paths) {
        // Read before any clock starts, so disk time is in none of the three figures.
        const QByteArray bytes = _read(path);
        QString id;
        const double detect = _best_ms([&] { id = detect_encoding(bytes); });
        QString first;
        const double ranking = _best_ms([&] { first = legacy_detect::rank(bytes, 1).value(0).id; });
        // The reference decoder follows the path, not the detected encoding: "sjis" anywhere in
        // it, folders included, selects Shift_JIS.
        const QString decoder_name = path.contains(QLatin1String("sjis"))
                                         ? QStringLiteral("Shift_JIS")
                                         : QStringLiteral("windows-1251");
        qsizetype length = 0;
        const double decode = _best_ms([&] {
            // A decoder carries state between calls, so each run starts with a new one. Its call
            // operator is lazy, and the conversion to QString does the decoding.
            QStringDecoder decoder(decoder_name.toLatin1().constData());
            length = QString(decoder(bytes)).size();
        });
        // The ratio is detection over decoding: 5 ms against 50 ms prints 0.100.
        std::printf("%-20s %6.1f %10.2f %10.2f %10.2f %8.3f  %s (%s), %lld characters\n",
                    qPrintable(path.section(QLatin1Char('/'), -1)),
                    bytes.size() / 1e6,
                    detect,
                    ranking,
                    decode,
                    detect / decode,
                    qPrintable(id),
                    qPrintable(first),
                    qlonglong(length));
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() >= 2 && args.first() == QLatin1String("--time"))
        return _time(args.mid(1));
    if (args.size() == 2 && args.first() == QLatin1String("--rank")) {
        for (const legacy_detect::Guess &guess : legacy_detect::rank(_read(args[1]), 5)) {
            std::printf("%-12s %-6s %8.2f %d\n",
                        qPrintable(guess.id),
                        qPrintable(guess.language),
                        guess.score,
                        guess.errors);
        }
        return 0;
    }
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: bench_detect CORPUS_DIR | --time FILE...\n");
        return 2;
    }
    const QString folder = args.first();
    QFile index(folder + QStringLiteral("/index.tsv"));
    if (!index.open(QIODevice::ReadOnly | QIODevice::Text))
        return 1;
    QTextStream out(stdout);
    out << "sample\tvexlin\tvexlin_top3\tbefore\tuchardet\ticu\n";
    QElapsedTimer timer;
    qint64 ranking_ns = 0;
    int samples = 0;
    while (!index.atEnd()) {
        // readLine keeps the newline, which falls in the last column and goes away with the cut at
        // the first tab.
        const QString name = QString::fromUtf8(index.readLine()).section(QLatin1Char('\t'), 0, 0);
        const QByteArray bytes = _read(folder + QStringLiteral("/s/") + name);
        // Started after the read and stopped before the other detectors run, so only detection and
        // ranking are counted.
        timer.start();
        // What detection answers once every legacy encoding has its codec: no sample has a mark,
        // a NUL or an escape, so after strict UTF-8 the ranking decides.
        QString vexlin = detect_encoding(bytes);
        // If the ranking has no answer, the one from detect_encoding stands.
        if (vexlin != QLatin1String("utf-8"))
            vexlin = legacy_detect::best(bytes).value_or(vexlin);
        QStringList top3;
        if (vexlin == QLatin1String("utf-8")) {
            top3 << vexlin;
        } else {
            for (const legacy_detect::Guess &guess : legacy_detect::rank(bytes, 3))
                top3 << guess.id;
        }
        ranking_ns += timer.nsecsElapsed();
        ++samples;
        out << name << '\t' << vexlin << '\t' << top3.join(QLatin1Char(',')) << '\t'
            << _before(bytes) << '\t' << _uchardet(bytes) << '\t' << _icu(bytes) << '\n';
    }
    out.flush();
    // With 2 samples and 3,000,000 ns this prints 1.50 ms; the max avoids dividing by zero when
    // the index is empty.
    std::fprintf(stderr,
                 "%d samples, %.2f ms per sample for Vexlin's detection and ranking\n",
                 samples,
                 ranking_ns / 1e6 / std::max(1, samples));
    return 0;
}
