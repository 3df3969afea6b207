// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
//
// KDE's syntax-highlighting engine on the same lines as bench_highlight_throughput, in memory:
// the files named on standard input are read, decoded as UTF-8, stripped of CRs and split into
// lines before the clock starts, as the other side does; each run colours every line of every
// file, each file from the initial state, and counts the formatted ranges.
// Usage: kde_highlight RUNS < paths   Prints "<best seconds> <lines> <ranges>".
#include <KSyntaxHighlighting/AbstractHighlighter>
#include <KSyntaxHighlighting/Definition>
#include <KSyntaxHighlighting/Format>
#include <KSyntaxHighlighting/Repository>
#include <KSyntaxHighlighting/State>
#include <KSyntaxHighlighting/Theme>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

// The least an application does with the engine's answer: it notes each range.
class Counter : public KSyntaxHighlighting::AbstractHighlighter
{
public:
    long long ranges = 0;

    void colour(const QStringList &lines)
    {
        KSyntaxHighlighting::State state;
        for (const QString &line : lines)
            state = highlightLine(QStringView(line), state);
    }

protected:
    void applyFormat(int, int, const KSyntaxHighlighting::Format &) override { ++ranges; }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    QList<QStringList> files;
    long long lines = 0;
    for (std::string path; std::getline(std::cin, path);) {
        if (path.empty())
            continue;
        QFile file(QString::fromStdString(path));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QString text = QString::fromUtf8(file.readAll());
        text.remove(QLatin1Char('\r'));
        files.append(text.split(QLatin1Char('\n')));
        lines += files.last().size();
    }
    KSyntaxHighlighting::Repository repository;
    const KSyntaxHighlighting::Definition python
        = repository.definitionForName(QStringLiteral("Python"));
    if (!python.isValid()) {
        std::fprintf(stderr, "no Python definition\n");
        return 1;
    }
    Counter counter;
    counter.setDefinition(python);
    counter.setTheme(repository.defaultTheme());
    // The definition loads its rules on first use: that belongs to start-up, not to colouring.
    counter.colour({QStringLiteral("x = 1")});

    double best = 1e300;
    long long ranges = 0;
    for (int run = 0; run < runs; ++run) {
        counter.ranges = 0;
        QElapsedTimer timer;
        timer.start();
        for (const QStringList &file : qAsConst(files))
            counter.colour(file);
        best = std::min(best, double(timer.nsecsElapsed()) / 1e9);
        ranges = counter.ranges;
    }
    std::printf("%.6f %lld %lld\n", best, lines, ranges);
    return 0;
}
