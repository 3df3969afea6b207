// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "compare/diffhighlighter.h"

#include "documents/documenttext.h"
#include "tasks/documenttasks.h"
#include "tasks/editwatch.h"
#include "tasks/longtask.h"

#include <QTextDocument>

#include <chrono>
#include <utility>

namespace {

using line_diff::Kind;

// Translucent, so that the text reads in both themes; the marks are solid.
QColor line_colour(Kind kind)
{
    switch (kind) {
    case Kind::Changed:
        return QColor(255, 200, 0, 96);
    case Kind::Added:
        return QColor(40, 200, 90, 96);
    case Kind::Removed:
        return QColor(235, 70, 70, 96);
    }
    return QColor();
}

QColor mark_colour(Kind kind)
{
    return kind == Kind::Added ? QColor(30, 170, 70) : QColor(215, 45, 45);
}

// In-line changes stop being looked for after this much work or this many pairs: a million
// differing pairs (lines paired by number after an insertion at the top) would otherwise take
// seconds, and their ranges would hold the GUI thread while they are installed.
constexpr std::chrono::milliseconds inline_budget{700};
constexpr qsizetype inline_pairs = 100000;

// Where each line starts in the document's position units.
QList<int> line_starts(const QStringList &lines)
{
    QList<int> starts;
    starts.reserve(lines.size() + 1);
    int at = 0;
    for (const QString &line : lines) {
        starts.append(at);
        at += int(line.size()) + 1;
    }
    starts.append(at); // one past the end, as if a line break followed the last line
    return starts;
}

// The layers of one side. Aligned lines are shown across the whole width, so that an empty
// added line shows too; lines paired by number keep the whole-line selection they always had.
DifferenceLayers layers_for(const line_diff::Side &side,
                            const QStringList &lines,
                            const QList<int> &starts,
                            bool aligned)
{
    DifferenceLayers layers;
    if (aligned) {
        for (const Kind kind : {Kind::Changed, Kind::Added, Kind::Removed}) {
            QTextCharFormat format;
            format.setBackground(line_colour(kind));
            format.setProperty(QTextFormat::FullWidthSelection, true);
            layers.line_formats.append(format);
        }
    } else {
        QTextCharFormat format;
        format.setBackground(line_compare::highlight_colour());
        layers.line_formats.append(format);
    }
    layers.lines.reserve(side.lines.size());
    for (const line_diff::LineMark &mark : side.lines) {
        const int start = starts[mark.line];
        const int length = int(lines[mark.line].size());
        if (aligned)
            layers.lines.append({start, start + length, int(mark.kind)});
        else if (mark.line == 0)
            layers.lines.append({0, length, 0});
        else
            layers.lines.append({start - 1, start + length, 0});
    }
    layers.mark_colours = {mark_colour(Kind::Added), mark_colour(Kind::Removed)};
    const int end = starts.last() - 1;
    for (const line_diff::Place &place : side.places) {
        const int at = place.line < lines.size() ? starts[place.line] : end;
        layers.marks.append({at, at, place.kind == Kind::Added ? 0 : 1});
    }
    return layers;
}

// The changes inside each pair of lines that differ, until the budget is spent.
void add_inline(CompareOutcome &outcome,
                const QStringList &left,
                const QStringList &right,
                const QList<int> &left_starts,
                const QList<int> &right_starts,
                const QList<QPair<int, int>> &pairs)
{
    QTextCharFormat format;
    format.setBackground(DiffHighlighter::inline_colour());
    outcome.left.inline_format = format;
    outcome.right.inline_format = format;
    const auto deadline = std::chrono::steady_clock::now() + inline_budget;
    for (qsizetype i = 0; i < std::min(pairs.size(), inline_pairs); ++i) {
        if (i % 256 == 255 && std::chrono::steady_clock::now() > deadline)
            break;
        const auto [a, b] = pairs[i];
        // Against a blank line the whole line is the change; its line colour says so.
        if (line_compare::trimmed_end(left[a]).isEmpty()
            || line_compare::trimmed_end(right[b]).isEmpty())
            continue;
        const line_diff::InlineChanges changes
            = line_diff::inline_changes(left[a], right[b], outcome.choice.options);
        for (const auto &[offset, length] : changes.left)
            outcome.left.inline_ranges.append({left_starts[a] + offset, length});
        for (const auto &[offset, length] : changes.right)
            outcome.right.inline_ranges.append({right_starts[b] + offset, length});
    }
}

CompareOutcome compare_lines(const QStringList &left,
                             const QStringList &right,
                             const CompareChoice &choice,
                             const line_compare::Progress &progress,
                             bool *cancelled)
{
    CompareOutcome outcome;
    outcome.choice = choice;
    *cancelled = false;
    if (choice.plain()) {
        outcome.plain = line_compare::compare(left, right, progress);
        // The same pairs again, as blocks to walk through and pairs to look inside.
        if (outcome.plain.differs)
            outcome.alignment = line_diff::pair_by_number(left, right, {}, progress, cancelled);
    } else if (choice.align) {
        outcome.alignment
            = line_diff::align(left, right, choice.options, choice.budget, progress, cancelled);
    } else {
        outcome.alignment
            = line_diff::pair_by_number(left, right, choice.options, progress, cancelled);
    }
    if (*cancelled)
        return outcome;
    const QList<int> left_starts = line_starts(left);
    const QList<int> right_starts = line_starts(right);
    if (!choice.plain()) {
        const bool aligned = outcome.alignment.aligned;
        outcome.left = layers_for(outcome.alignment.left, left, left_starts, aligned);
        outcome.right = layers_for(outcome.alignment.right, right, right_starts, aligned);
    }
    add_inline(outcome, left, right, left_starts, right_starts, outcome.alignment.pairs);
    return outcome;
}

} // namespace

DiffHighlighter::DiffHighlighter(CodeEditor *left, CodeEditor *right)
    : left(left)
    , right(right)
{}

QColor DiffHighlighter::inline_colour()
{
    return QColor(255, 120, 0, 150);
}

void DiffHighlighter::clear_both(CodeEditor *left, CodeEditor *right)
{
    for (CodeEditor *ed : {left, right}) {
        if (ed)
            ed->clear_differences();
    }
}

std::optional<CompareOutcome> DiffHighlighter::compare(LongTask &task,
                                                       const CompareChoice &choice) const
{
    CompareOutcome result;
    const auto progress = [&task](qsizetype done, qsizetype total) {
        return task.report(done, total);
    };
    // Again when a text changed before the comparison was done: its ranges must be placed in
    // the texts they were found in.
    for (bool compared = false; !compared;) {
        const EditWatch left_watch(left->document());
        const EditWatch right_watch(right->document());
        // Only the reading belongs to the GUI thread, a few milliseconds at a time so that the
        // window paints in between; splitting a million lines is the worker's.
        std::optional<QString> left_raw = read_raw_text(*left->document(), task);
        if (!left_raw)
            return std::nullopt;
        std::optional<QString> right_raw = read_raw_text(*right->document(), task);
        bool cancelled = false;
        if (!right_raw || !task.run_in_worker([&](LongTask &) {
                const QStringList left_lines
                    = document_text::lines_for_compare(*std::exchange(left_raw, std::nullopt));
                const QStringList right_lines
                    = document_text::lines_for_compare(*std::exchange(right_raw, std::nullopt));
                result = compare_lines(left_lines, right_lines, choice, progress, &cancelled);
            })
            || cancelled)
            return std::nullopt;
        compared = !left_watch.edited() && !right_watch.edited();
    }
    return result;
}

bool DiffHighlighter::highlight(const CompareOutcome &outcome)
{
    clear_both(left, right);
    if (!outcome.differs())
        return false;
    if (outcome.choice.plain()) {
        left->set_differences(outcome.plain.left.ranges, line_compare::highlight_colour());
        right->set_differences(outcome.plain.right.ranges, line_compare::highlight_colour());
        left->set_inline_differences(outcome.left.inline_ranges, inline_colour());
        right->set_inline_differences(outcome.right.inline_ranges, inline_colour());
    } else {
        left->set_difference_layers(outcome.left);
        right->set_difference_layers(outcome.right);
    }
    return true;
}
