// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
//
// Python colouring throughput over the installed standard library, in lines per second: the
// engine alone, the engine through QSyntaxHighlighter on QTextDocuments, the plain
// regular-expression passes, KDE's syntax-highlighting engine and Pygments' Python lexer, all
// measured in this run. Usage: bench_highlight_throughput [stdlib folder]
#include "../tests/editor/colouringoracle.h"
#include "editor/pythoncolouring.h"
#include "editor/pythonhighlighter.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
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

Corpus load(const QString &stdlib)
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

double engine_seconds(const Corpus &corpus)
{
    return best_of(5, [&] {
        for (const Source &source : corpus.files) {
            int state = 0;
            for (const QString &line : source.lines) {
                const pythoncolouring::LineColouring c = pythoncolouring::colour_line(line, state);
                checksum += c.applications.size();
                state = c.state;
            }
        }
    });
}

double oracle_seconds(const Corpus &corpus)
{
    const ColouringOracle oracle;
    return best_of(1, [&] {
        for (const Source &source : corpus.files) {
            int state = 0;
            for (const QString &line : source.lines) {
                const pythoncolouring::LineColouring c = oracle.colour_line(line, state);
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
    for (int run = 0; run < 2; ++run) {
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

// KDE's engine on the whole corpus as one file, less its start-up (loading the syntax
// definitions) measured on a one-line file.
std::optional<double> kde_seconds(const Corpus &corpus)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("kate-syntax-highlighter"));
    if (tool.isEmpty()) {
        std::printf("KDE syntax-highlighting: kate-syntax-highlighter not found, skipped\n");
        return std::nullopt;
    }
    QTemporaryDir dir;
    QFile all(dir.filePath(QStringLiteral("all.py")));
    QFile tiny(dir.filePath(QStringLiteral("tiny.py")));
    if (!all.open(QIODevice::WriteOnly) || !tiny.open(QIODevice::WriteOnly))
        return std::nullopt;
    for (const Source &source : corpus.files) {
        all.write(source.text.toUtf8());
        if (!source.text.endsWith(QLatin1Char('\n')))
            all.write("\n");
    }
    all.close();
    tiny.write("x = 1\n");
    tiny.close();
    const QStringList options = {QStringLiteral("-s"),
                                 QStringLiteral("Python"),
                                 QStringLiteral("-f"),
                                 QStringLiteral("ansi")};
    double startup = 1e300;
    for (int i = 0; i < 3; ++i) {
        const auto t = run_seconds(tool, options + QStringList{tiny.fileName()});
        if (!t) {
            std::printf("KDE syntax-highlighting: kate-syntax-highlighter failed, skipped\n");
            return std::nullopt;
        }
        startup = std::min(startup, *t);
    }
    const auto total = run_seconds(tool, options + QStringList{all.fileName()});
    if (!total)
        return std::nullopt;
    std::printf(
        "KDE syntax-highlighting: start-up %.3f s taken off its run of %.3f s\n", startup, *total);
    return *total - startup;
}

// Pygments times its own lexing, so the interpreter's start-up and the file reads stay out. It
// takes minutes over the whole corpus, so it gets the first files up to `pygments_lines` lines.
constexpr qint64 pygments_lines = 150000;

struct PygmentsRun
{
    double seconds = 0;
    qint64 lines = 0;
};

std::optional<PygmentsRun> pygments_seconds(const Corpus &corpus)
{
    const QString script = QStringLiteral(R"py(
import sys, time
from pygments.lexers import PythonLexer
paths = [p for p in sys.stdin.read().split('\n') if p]
texts = []
for p in paths:
    with open(p, encoding='utf-8', errors='replace', newline='') as f:
        texts.append(f.read().replace('\r', ''))
lexer = PythonLexer()
lines = sum(t.count('\n') + 1 for t in texts)
tokens = 0
start = time.perf_counter()
for t in texts:
    for _ in lexer.get_tokens(t):
        tokens += 1
print(time.perf_counter() - start, lines, tokens)
)py");
    QStringList paths;
    qint64 lines = 0;
    for (const Source &source : corpus.files) {
        if (lines >= pygments_lines)
            break;
        paths << source.path;
        lines += source.lines.size();
    }
    const QByteArray input = paths.join(QLatin1Char('\n')).toUtf8();
    for (const QString &python : {QStringLiteral("python3"), QStringLiteral("/usr/bin/python3")}) {
        QByteArray output;
        if (!run_seconds(python, {QStringLiteral("-c"), script}, input, &output))
            continue;
        const QList<QByteArray> fields = output.trimmed().split(' ');
        if (fields.size() != 3)
            continue;
        std::printf("Pygments: %s, the first %lld files (%lld lines), %lld tokens\n",
                    qPrintable(python),
                    qint64(paths.size()),
                    fields[1].toLongLong(),
                    fields[2].toLongLong());
        return PygmentsRun{fields[0].toDouble(), fields[1].toLongLong()};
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

    const QString stdlib = argc > 1 ? QString::fromLocal8Bit(argv[1]) : python_stdlib();
    if (stdlib.isEmpty()) {
        std::fprintf(stderr, "no standard library folder: pass one or install python3\n");
        return 1;
    }
    const Corpus corpus = load(stdlib);
    std::printf("Corpus: %s (site-packages left out): %lld files, %lld lines, %lld UTF-16 units\n",
                qPrintable(stdlib),
                qint64(corpus.files.size()),
                corpus.lines,
                corpus.units);
    if (corpus.lines == 0)
        return 1;

    const double engine = engine_seconds(corpus);
    const DocumentTimes documents = document_seconds(corpus);
    const double oracle = oracle_seconds(corpus);
    const auto kde = kde_seconds(corpus);
    const auto pygments = pygments_seconds(corpus);

    const double reference = kde ? double(corpus.lines) / *kde : double(corpus.lines) / engine;
    std::printf("\nThroughput (ratio against %s):\n",
                kde ? "KDE's engine" : "the engine alone, KDE's engine being unavailable");
    row("engine alone (colour_line)", corpus.lines, engine, reference);
    row("QSyntaxHighlighter on QTextDocuments (rehighlight)",
        corpus.lines,
        documents.highlight,
        reference);
    row("regular-expression passes (the tests' oracle)", corpus.lines, oracle, reference);
    if (kde)
        row("KDE syntax-highlighting, -f ansi", corpus.lines, *kde, reference);
    if (pygments)
        row("Pygments PythonLexer.get_tokens", pygments->lines, pygments->seconds, reference);
    std::printf("  (QTextDocument::setPlainText alone, not counted above: %.3f s)\n",
                documents.load);
    std::printf("\nEngine alone against the regular-expression passes: %.1fx\n", oracle / engine);
    std::printf("Engine alone against QSyntaxHighlighter with the engine: %.1fx\n",
                documents.highlight / engine);
    std::printf("(checksum %lld)\n", checksum);
    return 0;
}
