// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
//
// Opening a file (read, detect, decode, normalise) against the same steps in Python and against
// a bare QFile::readAll, all measured in this run. Peak memory is taken in a child process per
// file, so one case's allocations do not hide another's.
//
// Usage: bench_codecs REFERENCE_SCRIPT FILE...
//        bench_codecs --peak FILE      (child mode: prints "<baseline kB> <peak kB>")

#include "documents/textloader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>

#include <algorithm>

namespace {

// Also handed to the reference script as its last argument, so a change here reaches both sides of
// the comparison.
constexpr int repeats = 5;

// VmHWM of this process in kB.
qint64 peak_resident_kb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The prefix is six characters long, so a line "VmHWM:   51200 kB" becomes "51200 kB"
        // after the cut and the trim, and its first word gives 51200.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    // Reached when the status holds no such line; like a file that does not open, it yields -1,
    // which no real size can be.
    return -1;
}

template<typename Work>
double best_seconds(Work work)
{
    double best = 1e9;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        // The minimum is kept because other load on the machine can only lengthen a run.
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

// Counts as Python's len() does. A QString holds UTF-16, where a character beyond U+FFFF takes two
// units, so one is taken off for each low surrogate: "a" and an emoji have size 3, one low
// surrogate and 2 code points.
qsizetype code_points(const QString &text)
{
    return text.size()
           - std::count_if(text.cbegin(), text.cend(), [](QChar c) { return c.isLowSurrogate(); });
}

int peak_mode(const QString &path)
{
    // Must be read before the load. The mark does not fall when memory is freed, so the second
    // reading also covers buffers the load has already released, and the difference leaves out
    // what start-up needed.
    const qint64 baseline = peak_resident_kb();
    const LoadedText loaded = load_text_file(path, QStringLiteral("utf-8"));
    QTextStream(stdout) << baseline << ' ' << peak_resident_kb() << ' ' << loaded.text.size()
                        << Qt::endl;
    return loaded.ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // Tested before the normal form, since a script with one file also makes two arguments.
    if (args.size() == 2 && args[0] == QLatin1String("--peak"))
        return peak_mode(args[1]);
    if (args.size() < 2) {
        QTextStream(stderr) << "usage: bench_codecs REFERENCE_SCRIPT FILE...\n";
        return 2;
    }

    QTextStream out(stdout);
    out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9\n")
               .arg(QStringLiteral("file"), -24)
               .arg(QStringLiteral("MB"), 5)
               .arg(QStringLiteral("encoding"), -9)
               .arg(QStringLiteral("read s"), 8)
               .arg(QStringLiteral("ours s"), 8)
               .arg(QStringLiteral("python s"), 9)
               .arg(QStringLiteral("py/ours"), 8)
               .arg(QStringLiteral("ours/read"), 10)
               .arg(QStringLiteral("peak MB ours/py (x file)"));
    bool all_agree = true;
    for (const QString &path : args.mid(1)) {
        const double megabytes = QFileInfo(path).size() / 1e6;
        const double read = best_seconds([&path] {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                file.readAll();
        });
        LoadedText loaded;
        const double ours = best_seconds([&] {
            // Drops the previous result first, so that two copies of the text are not held at
            // once; the release falls inside the timed run.
            loaded = LoadedText();
            loaded = load_text_file(path, QStringLiteral("utf-8"));
        });

        QProcess python;
        python.start(QStringLiteral("python3"), {args[0], path, QString::number(repeats)});
        python.waitForFinished(-1);
        // Four words are expected: encoding, length in code points, seconds, peak in kB. If
        // python3 does not start, the empty output splits into one empty item, and the size check
        // ends the whole benchmark.
        const QList<QByteArray> reference = python.readAllStandardOutput().trimmed().split(' ');
        if (reference.size() != 4) {
            out << path << ": the Python reference failed\n";
            return 1;
        }
        const double theirs = reference[2].toDouble();
        const bool agree = QString::fromLatin1(reference[0]) == loaded.encoding
                           && reference[1].toLongLong() == code_points(loaded.text);
        all_agree = all_agree && agree;

        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peak"), path});
        child.waitForFinished(-1);
        const QList<QByteArray> peaks = child.readAllStandardOutput().trimmed().split(' ');
        // value() gives an empty item for a missing word, which counts as 0. With "20000 120000"
        // the growth is 100 MB, and for a 50 MB file the last column shows 2.0.
        const double our_peak = (peaks.value(1).toLongLong() - peaks.value(0).toLongLong()) / 1e3;
        const double their_peak = reference[3].toLongLong() / 1e3;

        out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9\n")
                   .arg(QFileInfo(path).fileName(), -24)
                   .arg(megabytes, 5, 'f', 1)
                   .arg(loaded.encoding + (agree ? QString() : QStringLiteral("!")), -9)
                   .arg(read, 8, 'f', 4)
                   .arg(ours, 8, 'f', 4)
                   .arg(theirs, 9, 'f', 4)
                   .arg(theirs / ours, 7, 'f', 1)
                   .arg(ours / read, 9, 'f', 1)
                   .arg(QStringLiteral("%1 / %2 (%3 / %4)")
                            .arg(our_peak, 0, 'f', 0)
                            .arg(their_peak, 0, 'f', 0)
                            .arg(our_peak / megabytes, 0, 'f', 1)
                            .arg(their_peak / megabytes, 0, 'f', 1));
        // Brings each row out as soon as its file is done.
        out.flush();
    }
    out << (all_agree ? "Python's encoding and length agree on every file.\n"
                      : "'!': Python detected another encoding or length.\n");
    out << "read s: QFile::readAll alone; best of " << repeats
        << " runs. Peaks: resident high-water mark above each process's start.\n";
    return all_agree ? 0 : 1;
}
