// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
//
// Python colouring throughput over the installed standard library, in lines per second: the
// engine alone, the engine through QSyntaxHighlighter on QTextDocuments, the plain
// regular-expression passes, KDE's syntax-highlighting engine and Pygments' Python lexer, all
// measured in this run on the same lines, in memory (files read, CRs removed and lines split
// before any clock starts), best of the same number of runs for every contender.
// KDE's engine runs in a helper process of its own (kde_highlight, built for Qt 5 beside this
// program, or named by VEXLIN_KDE_HIGHLIGHT), Pygments in python3, each timing itself.
// Usage: bench_highlight_throughput [stdlib folder|-] [lines, default 200000] [runs, default 3]
//        Pygments, being slow, takes the first PYGMENTS_LINES lines (default 50000), and the
//        engine is timed again on those same lines for its ratio.
#include "../tests/editor/colouringoracle.h"
#include "editor/pythoncolouring.h"
#include "editor/pythonhighlighter.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

struct Source
{
    QString path;
    QString text;
    QStringList lines;
};

struct Corpus
{
    QList<Source> files;
    qint64 lines = 0;
    qint64 units = 0;
};

QString python_stdlib()
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sysconfig;print(sysconfig.get_paths()['stdlib'])")});
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(python.readAllStandardOutput()).trimmed();
}

// Whole files in sorted order until `max_lines` lines.
Corpus load(const QString &stdlib, qint64 max_lines)
{
    Corpus corpus;
    const QString third_party = stdlib + QStringLiteral("/site-packages/");
    QDirIterator it(stdlib, {QStringLiteral("*.py")}, QDir::Files, QDirIterator::Subdirectories);
    QStringList paths;
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.startsWith(third_party))
            paths << path;
    }
    paths.sort();
    for (const QString &path : std::as_const(paths)) {
        if (corpus.lines >= max_lines)
            break;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        Source source{path, QString::fromUtf8(file.readAll()), {}};
        source.text.remove(QLatin1Char('\r'));
        source.lines = source.text.split(QLatin1Char('\n'));
        corpus.lines += source.lines.size();
        corpus.units += source.text.size();
        corpus.files << std::move(source);
    }
    return corpus;
}

double seconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// Best of `runs`: the machine is shared, and the fastest run is the one least disturbed.
template<typename F>
double best_of(int runs, F &&work)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, seconds(timer));
    }
    return best;
}

qint64 checksum = 0;
int runs = 3;

double engine_seconds(const Corpus &corpus)
{
    return best_of(runs, [&] {
        for (const Source &source : corpus.files) {
            int state = 0;
            for (const QString &line : source.lines) {
                const python_colouring::LineColouring c
                    = python_colouring::colour_line(line, state);
                checksum += c.applications.size();
                state = c.state;
            }
        }
    });
}

double oracle_seconds(const Corpus &corpus)
{
    const ColouringOracle oracle;
    return best_of(runs, [&] {
        for (const Source &source : corpus.files) {
            int state = 0;
            for (const QString &line : source.lines) {
                const python_colouring::LineColouring c = oracle.colour_line(line, state);
                checksum += c.applications.size();
                state = c.state;
            }
        }
    });
}

struct DocumentTimes
{
    double load = 0;      // setPlainText
    double highlight = 0; // rehighlight through QSyntaxHighlighter
};

DocumentTimes document_seconds(const Corpus &corpus)
{
    DocumentTimes best{1e300, 1e300};
    for (int run = 0; run < runs; ++run) {
        DocumentTimes times;
        for (const Source &source : corpus.files) {
            QElapsedTimer timer;
            timer.start();
            QTextDocument document;
            document.setPlainText(source.text);
            times.load += seconds(timer);
            PythonHighlighter highlighter(&document);
            timer.restart();
            highlighter.rehighlight();
            times.highlight += seconds(timer);
            checksum += document.lastBlock().userState();
        }
        best.load = std::min(best.load, times.load);
        best.highlight = std::min(best.highlight, times.highlight);
    }
    return best;
}

// Wall time of a finished run of `program`, nothing when it cannot be run or fails.
std::optional<double> run_seconds(const QString &program,
                                  const QStringList &arguments,
                                  const QByteArray &input = QByteArray(),
                                  QByteArray *output = nullptr)
{
    QProcess process;
    if (!output)
        process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return std::nullopt;
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        return std::nullopt;
    }
    const double elapsed = seconds(timer);
    if (output)
        *output = process.readAllStandardOutput();
    return elapsed;
}

QString kde_helper()
{
    const QString named = qEnvironmentVariable("VEXLIN_KDE_HIGHLIGHT");
    if (!named.isEmpty())
        return named;
    return QCoreApplication::applicationDirPath()
           + QStringLiteral("/../kde-highlight/kde_highlight");
}

QByteArray path_list(const QList<Source> &files)
{
    QStringList paths;
    for (const Source &source : files)
        paths << source.path;
    return paths.join(QLatin1Char('\n')).toUtf8() + '\n';
}

// KDE's engine in memory on the same files, best of `runs` as timed by the helper itself.
std::optional<double> kde_seconds(const Corpus &corpus)
{
    const QString helper = kde_helper();
    if (!QFileInfo(helper).isExecutable()) {
        std::printf("KDE syntax-highlighting: %s not built, skipped\n", qPrintable(helper));
        return std::nullopt;
    }
    QByteArray output;
    if (!run_seconds(helper, {QString::number(runs)}, path_list(corpus.files), &output)) {
        std::printf("KDE syntax-highlighting: %s failed, skipped\n", qPrintable(helper));
        return std::nullopt;
    }
    const QList<QByteArray> fields = output.trimmed().split(' ');
    if (fields.size() != 3 || fields[1].toLongLong() != corpus.lines) {
        std::printf("KDE syntax-highlighting: unexpected answer \"%s\", skipped\n",
                    output.trimmed().constData());
        return std::nullopt;
    }
    std::printf("KDE syntax-highlighting: %lld lines, %lld formatted ranges\n",
                fields[1].toLongLong(),
                fields[2].toLongLong());
    return fields[0].toDouble();
}

struct PygmentsRun
{
    double seconds = 0;
    Corpus corpus; // the lines it coloured
};

// The first files of the corpus up to `lines` lines.
Corpus head(const Corpus &corpus, qint64 lines)
{
    Corpus part;
    for (const Source &source : corpus.files) {
        if (part.lines >= lines)
            break;
        part.files << source;
        part.lines += source.lines.size();
        part.units += source.text.size();
    }
    return part;
}

// Pygments' lexer without its pre- and post-processing (get_tokens_unprocessed: the lexing
// alone), on texts read and prepared as ours before its clock starts, best of `runs`.
std::optional<PygmentsRun> pygments_seconds(const Corpus &corpus)
{
    const QString script = QStringLiteral(R"py(
import sys, time
from pygments.lexers import PythonLexer
runs = int(sys.argv[1])
paths = [p for p in sys.stdin.read().split('\n') if p]
texts = []
for p in paths:
    with open(p, encoding='utf-8', errors='replace', newline='') as f:
        texts.append(f.read().replace('\r', ''))
lexer = PythonLexer()
lines = sum(t.count('\n') + 1 for t in texts)
best = None
for _ in range(runs):
    tokens = 0
    start = time.perf_counter()
    for t in texts:
        for _ in lexer.get_tokens_unprocessed(t):
            tokens += 1
    elapsed = time.perf_counter() - start
    best = elapsed if best is None else min(best, elapsed)
print(best, lines, tokens)
)py");
    bool ok = false;
    const qint64 wanted = qEnvironmentVariableIntValue("PYGMENTS_LINES", &ok);
    PygmentsRun run{0, head(corpus, ok ? wanted : 50000)};
    const QByteArray input = path_list(run.corpus.files);
    for (const QString &python : {QStringLiteral("python3"), QStringLiteral("/usr/bin/python3")}) {
        QByteArray output;
        if (!run_seconds(
                python, {QStringLiteral("-c"), script, QString::number(runs)}, input, &output)) {
            continue;
        }
        const QList<QByteArray> fields = output.trimmed().split(' ');
        if (fields.size() != 3 || fields[1].toLongLong() != run.corpus.lines)
            continue;
        std::printf("Pygments: %s, the first %lld files (%lld lines), %lld tokens\n",
                    qPrintable(python),
                    qint64(run.corpus.files.size()),
                    fields[1].toLongLong(),
                    fields[2].toLongLong());
        run.seconds = fields[0].toDouble();
        return run;
    }
    std::printf("Pygments: no python3 with pygments found, skipped\n");
    return std::nullopt;
}

void row(const char *what, qint64 lines, double seconds, double reference)
{
    const double rate = double(lines) / seconds;
    std::printf("  %-52s %10.0f lines/s  %8.3f s  %7.2fx\n", what, rate, seconds, rate / reference);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const QString given = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString stdlib = given.isEmpty() || given == QLatin1String("-") ? python_stdlib() : given;
    if (stdlib.isEmpty()) {
        std::fprintf(stderr, "no standard library folder: pass one or install python3\n");
        return 1;
    }
    const qint64 max_lines = argc > 2 ? std::max(1LL, std::atoll(argv[2])) : 200000;
    runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    const Corpus corpus = load(stdlib, max_lines);
    std::printf("Corpus: %s (site-packages left out), the first %lld files in sorted order: %lld "
                "lines, %lld UTF-16 units; best of %d runs for every contender\n",
                qPrintable(stdlib),
                qint64(corpus.files.size()),
                corpus.lines,
                corpus.units,
                runs);
    if (corpus.lines == 0)
        return 1;

    const double engine = engine_seconds(corpus);
    const DocumentTimes documents = document_seconds(corpus);
    const double oracle = oracle_seconds(corpus);
    const auto kde = kde_seconds(corpus);
    const auto pygments = pygments_seconds(corpus);

    const double reference = kde ? double(corpus.lines) / *kde : double(corpus.lines) / engine;
    std::printf("\nThroughput in memory (ratio against %s):\n",
                kde ? "KDE's engine" : "the engine alone, KDE's engine being unavailable");
    row("engine alone (colour_line)", corpus.lines, engine, reference);
    row("QSyntaxHighlighter on QTextDocuments (rehighlight)",
        corpus.lines,
        documents.highlight,
        reference);
    row("regular-expression passes (the tests' oracle)", corpus.lines, oracle, reference);
    if (kde)
        row("KDE syntax-highlighting (highlightLine)", corpus.lines, *kde, reference);
    std::printf("  (QTextDocument::setPlainText alone, not counted above: %.3f s)\n",
                documents.load);
    if (pygments) {
        // Pygments' lines are the head of the corpus: the engine is timed again on them.
        const Corpus &part = pygments->corpus;
        const double ours = engine_seconds(part);
        const double pygments_rate = double(part.lines) / pygments->seconds;
        std::printf("\nOn Pygments' %lld lines (ratio against Pygments):\n", part.lines);
        row("engine alone (colour_line)", part.lines, ours, pygments_rate);
        row("Pygments PythonLexer.get_tokens_unprocessed",
            part.lines,
            pygments->seconds,
            pygments_rate);
    }
    std::printf("\nEngine alone against the regular-expression passes: %.1fx\n", oracle / engine);
    std::printf("Engine alone against QSyntaxHighlighter with the engine: %.1fx\n",
                documents.highlight / engine);
    std::printf("(checksum %lld)\n", checksum);
    return 0;
}
