// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
//
// Opening large files in legacy encodings, and what detection adds to opening UTF-8, all
// measured in this run, best of N:
//  - a file in Windows-1251 and one in Shift_JIS: read, detect, decode in that encoding and
//    normalise, against python3 reading and decoding the same bytes (and nothing else);
//  - a UTF-8 file: the whole open (load_text_file) against the detection stages it runs beyond
//    the strict UTF-8 trial.
//
// Usage: bench_legacy_open CP1251_FILE SHIFT_JIS_FILE UTF8_FILE

#include "codecs/encodingdetect.h"
#include "codecs/normalize.h"
#include "codecs/textcodec.h"
#include "documents/textloader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>

#include <algorithm>

namespace {

// Also passed to the Python script, so both sides take the best of the same number of runs.
constexpr int repeats = 5;

// Returns the shortest run in seconds. The work returns nothing: it leaves results in variables it
// captures, which hold those of the last run afterwards.
template<typename Work>
double best_seconds(Work work)
{
    double best = 1e9;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

// A file that can't be opened gives an empty array, the same as an empty file.
QByteArray read_all(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The script times itself, so starting the interpreter is not in the figure. If it prints no
// number, the result is 0.
double python_decode_seconds(const QString &path, const QString &id)
{
    QProcess python;
    // With -c, sys.argv[0] is "-c", so the path, codec and run count are 1 to 3. 'replace' turns
    // undecodable bytes into U+FFFD instead of raising an error, and del frees the text outside
    // the clock before the next read.
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, time\n"
                                 "best = 1e9\n"
                                 "for _ in range(int(sys.argv[3])):\n"
                                 "    t = time.perf_counter()\n"
                                 "    with open(sys.argv[1], 'rb') as f:\n"
                                 "        text = f.read().decode(sys.argv[2], 'replace')\n"
                                 "    best = min(best, time.perf_counter() - t)\n"
                                 "    del text\n"
                                 "print(best)\n"),
                  path,
                  id,
                  QString::number(repeats)});
    python.waitForFinished(-1);
    return python.readAllStandardOutput().trimmed().toDouble();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 3) {
        QTextStream(stderr) << "usage: bench_legacy_open CP1251_FILE SHIFT_JIS_FILE UTF8_FILE\n";
        return 2;
    }
    QTextStream out(stdout);
    out << "Opening in a legacy encoding: read, detect, decode, normalise (best of " << repeats
        << ")\n";
    out << QStringLiteral("%1 %2 %3 %4 %5\n")
               .arg(QStringLiteral("encoding"), -10)
               .arg(QStringLiteral("MB"), 6)
               .arg(QStringLiteral("ours s"), 8)
               .arg(QStringLiteral("python s"), 9)
               .arg(QStringLiteral("python/ours"), 12);
    const QList<QPair<QString, QString>> legacy
        = {{args[0], QStringLiteral("cp1251")}, {args[1], QStringLiteral("shift_jis")}};
    for (const auto &[path, id] : legacy) {
        qsizetype length = 0;
        const double ours = best_seconds([&] {
            const QByteArray bytes = read_all(path);
            // Run for its cost only: the decoding below uses the known encoding, so a wrong guess
            // can't change what is decoded.
            const QString detected = detect_encoding(bytes);
            Q_UNUSED(detected)
            auto decoded = text_codec::decode(bytes, id);
            length = normalize_line_endings(std::move(decoded->text)).size();
        });
        const double theirs = python_decode_seconds(path, id);
        // The last column is above 1 when this side is faster: 0.5 s for Python against 0.2 s here
        // prints 2.50.
        out << QStringLiteral("%1 %2 %3 %4 %5\n")
                   .arg(id, -10)
                   .arg(QFileInfo(path).size() / 1e6, 6, 'f', 1)
                   .arg(ours, 8, 'f', 4)
                   .arg(theirs, 9, 'f', 4)
                   .arg(theirs / ours, 12, 'f', 2);
        // No characters means the row measured nothing, as with an empty file; the run ends with
        // status 1 before the UTF-8 part.
        if (length == 0)
            return 1;
    }

    const QString utf8 = args[2];
    // Read once, outside the clock: the detection and trial times below cover work in memory,
    // while the open is given the path.
    const QByteArray bytes = read_all(utf8);
    LoadedText loaded;
    const double open = best_seconds([&] {
        // Drops the previous run's text before loading again, so that two copies needn't be held
        // at once.
        loaded = LoadedText();
        loaded = load_text_file(utf8, QStringLiteral("utf-8"));
    });
    QString detected;
    const double detection = best_seconds([&] { detected = detect_encoding(bytes); });
    // The validity answer is unused; only the time matters, to be subtracted from that of
    // detection.
    const double strict_trial
        = best_seconds([&] { text_codec::is_valid(bytes, QStringLiteral("utf-8")); });
    out << "\nDetection on opening a " << QString::number(bytes.size() / 1e6, 'f', 1)
        << " MB UTF-8 file (detected " << detected << ", opened " << loaded.encoding << ")\n";
    out << QStringLiteral("open s %1, detection s %2, strict UTF-8 trial s %3\n")
               .arg(open, 0, 'f', 4)
               .arg(detection, 0, 'f', 4)
               .arg(strict_trial, 0, 'f', 4);
    // With an open of 0.5 s, detection of 0.03 s and a trial of 0.01 s, this prints 4.00% and
    // 6.00%. The two are timed separately, so noise could make the difference negative; max holds
    // it at 0.
    out << QStringLiteral("added by detection beyond the strict trial: %1% of the open "
                          "(target at most 5%); all of detection: %2%\n")
               .arg(100 * std::max(0.0, detection - strict_trial) / open, 0, 'f', 2)
               .arg(100 * detection / open, 0, 'f', 2);
    // Success depends on the load and the detected encoding, not on speed: missing the 5% target
    // doesn't change the exit status.
    return loaded.ok && detected == QLatin1String("utf-8") ? 0 : 1;
}
