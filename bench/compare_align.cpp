// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
// Aligning two 1,000,000-line files that differ by about 2,400 scattered edits and 20 moved
// blocks, against `git diff --no-index --histogram` and GNU diff on the same two files, in the
// same run: time (best of N) and the changed, added and removed lines each one reports. Then the
// same alignment through the window (Run Compare with Align Matching Lines), with the stall
// probe on the GUI thread.
//
// The fair figure against the two programs is "read + align": they read and decode the files
// too, and they also print their hunks (to /dev/null), which we do not. "align" alone is the
// work added on top of what the window already does to compare.
#include "app/editormain.h"
#include "compare/linediff.h"
#include "editor/codeeditor.h"
#include "workspace/workspace.h"

#include "stallprobe.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStatusBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Code-like lines: most unique, some repeated everywhere (blank lines, braces, returns), as in
// a real source file.
QStringList make_base(int count, QRandomGenerator &random)
{
    static const char *const common[] = {"", "    }", "    return result;", "}", "        break;"};
    QStringList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i) {
        if (random.bounded(8) == 0)
            lines.append(QString::fromLatin1(common[random.bounded(5)]));
        else
            lines.append(QStringLiteral("    value_%1 = compute(%2, \"item %3\");")
                             .arg(i)
                             .arg(random.bounded(1000))
                             .arg(random.bounded(100000)));
    }
    return lines;
}

QStringList make_edited(QStringList lines, int edits, int moves, QRandomGenerator &random)
{
    for (int e = 0; e < edits; ++e) {
        const int at = int(random.bounded(int(lines.size()) - 10));
        switch (random.bounded(4)) {
        case 0:
            lines.insert(at, QStringLiteral("    inserted_%1 = True").arg(e));
            break;
        case 1:
            lines.removeAt(at);
            break;
        case 2:
            lines[at] += QStringLiteral("  # edited %1").arg(e);
            break;
        default: // a few lines rewritten
            for (int k = 0; k < 3; ++k)
                lines[at + k] = QStringLiteral("    rewritten_%1_%2()").arg(e).arg(k);
        }
    }
    for (int m = 0; m < moves; ++m) {
        const int size = 20 + int(random.bounded(40));
        const int from = int(random.bounded(int(lines.size()) - size));
        const QStringList block = lines.mid(from, size);
        lines.remove(from, size);
        const int to = int(random.bounded(int(lines.size())));
        for (int k = 0; k < size; ++k)
            lines.insert(to + k, block[k]);
    }
    return lines;
}

double best_ms(int runs, const std::function<void()> &work)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        work();
        best = std::min(best, double(clock.nsecsElapsed()) / 1e6);
    }
    return best;
}

QByteArray run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(-1);
    return process.readAllStandardOutput();
}

void discard(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    process.waitForFinished(-1);
}

QStringList read_lines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

void counts_row(
    const char *who, double ms, double reference_ms, int changed, int added, int removed)
{
    std::printf("%-38s %9.1f ms  %5.2fx git   changed %5d  added %5d  removed %5d   (+%d -%d)\n",
                who,
                ms,
                ms / reference_ms,
                changed,
                added,
                removed,
                changed + added,
                changed + removed);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? atoi(argv[1]) : 1000000;
    const int runs = argc > 2 ? atoi(argv[2]) : 5;
    QRandomGenerator random(2026);
    const QStringList left = make_base(count, random);
    const QStringList right = make_edited(left, 2400, 20, random);
    QTemporaryDir dir;
    const QString left_path = dir.filePath(QStringLiteral("left.py"));
    const QString right_path = dir.filePath(QStringLiteral("right.py"));
    for (const auto &[path, lines] : {std::pair{left_path, &left}, std::pair{right_path, &right}}) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(lines->join(QLatin1Char('\n')).toUtf8() + '\n');
    }
    std::printf("input: %d and %d lines, %.1f MB each; 2,400 edits, 20 moved blocks; best of %d\n",
                int(left.size()),
                int(right.size()),
                double(QFileInfo(left_path).size()) / 1e6,
                runs);

    // git: time of the whole diff, counts from its numstat (insertions, deletions).
    const QStringList git_args = {QStringLiteral("diff"),
                                  QStringLiteral("--no-index"),
                                  QStringLiteral("--histogram"),
                                  left_path,
                                  right_path};
    const double git_ms = best_ms(runs, [&] { discard(QStringLiteral("git"), git_args); });
    const QList<QByteArray> numstat
        = run(QStringLiteral("git"), git_args + QStringList{QStringLiteral("--numstat")})
              .simplified()
              .split(' ');
    const int git_plus = numstat.value(0).toInt();
    const int git_minus = numstat.value(1).toInt();

    const QStringList diff_args = {left_path, right_path};
    const double diff_ms = best_ms(runs, [&] { discard(QStringLiteral("diff"), diff_args); });
    const QByteArray normal = run(QStringLiteral("diff"), diff_args);
    int diff_plus = 0;
    int diff_minus = 0;
    for (const QByteArray &line : normal.split('\n')) {
        diff_plus += line.startsWith('>');
        diff_minus += line.startsWith('<');
    }

    line_diff::Alignment result;
    const double align_ms
        = best_ms(runs, [&] { result = line_diff::align(left, right, line_diff::Options()); });
    // Two identical inputs: the alignment ends at once after giving each line its id, so this is
    // the cost of hashing and looking up two million lines.
    const double identical_ms
        = best_ms(runs, [&] { line_diff::align(left, left, line_diff::Options()); });
    const double read_align_ms = best_ms(runs, [&] {
        const QStringList a = read_lines(left_path);
        const QStringList b = read_lines(right_path);
        result = line_diff::align(a, b, line_diff::Options());
    });

    std::printf("\n%-38s %9.1f ms  (reads, diffs, prints to /dev/null)   +%d -%d\n",
                "git diff --no-index --histogram",
                git_ms,
                git_plus,
                git_minus);
    std::printf("%-38s %9.1f ms  %5.2fx git   +%d -%d\n",
                "GNU diff",
                diff_ms,
                diff_ms / git_ms,
                diff_plus,
                diff_minus);
    counts_row(
        "ours: read + align", read_align_ms, git_ms, result.changed, result.added, result.removed);
    counts_row("ours: align alone", align_ms, git_ms, result.changed, result.added, result.removed);
    std::printf("%-38s %9.1f ms\n", "ours: align two identical files", identical_ms);
    const auto off = [](int ours, int theirs) {
        return theirs ? 100.0 * (ours - theirs) / theirs : 0.0;
    };
    std::printf("counts against git's histogram: insertions %+.2f%%, deletions %+.2f%%%s\n",
                off(result.changed + result.added, git_plus),
                off(result.changed + result.removed, git_minus),
                result.over_budget ? "  (OVER BUDGET: paired by number)" : "");

    // Through the window: both documents open, Run Compare aligned, the probe on.
    EditorMain w;
    w.resize(1200, 800);
    w.show();
    w.workspace().new_tab(w.workspace().left(), left.join(QLatin1Char('\n')));
    w.workspace().new_tab(w.workspace().right(), right.join(QLatin1Char('\n')));
    w.action(QStringLiteral("compare_toggle_act"))->trigger();
    if (!w.action(QStringLiteral("compare_align_act"))->isChecked())
        w.action(QStringLiteral("compare_align_act"))->trigger();
    QApplication::processEvents();
    double stall = 1e300;
    double total = 1e300;
    for (int i = 0; i < std::min(runs, 3); ++i) {
        StallProbe probe;
        probe.start();
        w.run_compare();
        probe.stop();
        stall = std::min(stall, probe.longest_ms());
        total = std::min(total, probe.elapsed_ms());
    }
    std::printf("\nRun Compare, aligned, in the window: longest GUI stall %.1f ms, total %.1f ms "
                "(best of %d)\n  status: %s\n",
                stall,
                total,
                std::min(runs, 3),
                qPrintable(w.statusBar()->currentMessage()));
    // Without alignment, the same command as a reference for the stall.
    w.action(QStringLiteral("compare_align_act"))->trigger();
    StallProbe probe;
    probe.start();
    w.run_compare();
    probe.stop();
    std::printf("Run Compare, paired by number:     longest GUI stall %.1f ms, total %.1f ms\n",
                probe.longest_ms(),
                probe.elapsed_ms());
    return 0;
}
