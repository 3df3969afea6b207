// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QList>
#include <QPair>
#include <QStringList>
#include <QStringView>

#include <chrono>
#include <functional>

// Two documents aligned by a real line diff, and the changes inside the lines that differ. The
// left side is the base: a line only on the right was added, a line only on the left removed.
//
// The alignment anchors on lines that occur once on each side (patience diff: a longest
// increasing run of them, found in O(n log n) however many edits there are), then closes the
// gaps between anchors by their common ends, then by the rarest line they share (histogram
// diff), and only where no line is rare by Myers' O(ND) search with a cost cap. Unique anchors
// come first because scattered edits in a large file leave almost every line unique, and one
// pass then cuts the file into small gaps; the histogram step alone would split the file one
// common run at a time.
namespace line_diff {

struct Options
{
    bool ignore_all_space = false; // every white-space character, not only trailing ones
    bool ignore_case = false;
    bool ignore_blank_lines = false; // blank lines take no part: never paired, never marked
};

enum class Kind {
    Changed, // a line of a pair that differs
    Added,   // a line only on the right
    Removed, // a line only on the left
};

// A run of lines that differ: the document lines [left_start, left_start + left_count) against
// the right's. With blank lines ignored a span may hold blank lines that take no part. A side
// with no lines in the block has its start at the line before which the other side's lines
// belong (its line count: after the last).
struct Block
{
    int left_start = 0;
    int left_count = 0;
    int right_start = 0;
    int right_count = 0;
    friend bool operator==(const Block &, const Block &) = default;
};

struct LineMark
{
    int line = 0;
    Kind kind = Kind::Changed;
    friend bool operator==(const LineMark &, const LineMark &) = default;
};

// Where one side lacks the other's lines: before line `line` (its line count: after the last).
// `kind` is what the other side's lines are: Added on the left, Removed on the right.
struct Place
{
    int line = 0;
    Kind kind = Kind::Added;
    friend bool operator==(const Place &, const Place &) = default;
};

struct Side
{
    QList<LineMark> lines; // in line order
    QList<Place> places;
};

struct Alignment
{
    bool aligned = false;     // false: lines are paired by number
    bool over_budget = false; // the alignment gave up and lines were paired by number instead
    QList<Block> blocks;
    Side left;
    Side right;
    int changed = 0; // pairs of lines that differ
    int added = 0;
    int removed = 0;
    // The pairs of lines that differ, (left line, right line): where to look inside lines.
    QList<QPair<int, int>> pairs;

    bool differs() const { return !blocks.isEmpty(); }
};

// How much an alignment may cost before it gives up: wall time of the worker.
struct Budget
{
    std::chrono::milliseconds time{std::chrono::seconds(5)};
};

// Told how much of the work is done; returning false cancels (the result is then empty).
using Progress = std::function<bool(qsizetype done, qsizetype total)>;

// The two texts compared as they would be for `options`: trailing white space never counts.
bool same_line(QStringView a, QStringView b, const Options &options);

// `left` and `right` are the documents' lines without their line breaks. `cancelled` is set
// when `progress` stopped the work.
Alignment align(const QStringList &left,
                const QStringList &right,
                const Options &options,
                const Budget &budget = {},
                const Progress &progress = {},
                bool *cancelled = nullptr);

// Lines paired by number as when nothing is aligned, with the options applied: blank lines
// ignored means the lines that are not blank are paired by their rank.
Alignment pair_by_number(const QStringList &left,
                         const QStringList &right,
                         const Options &options,
                         const Progress &progress = {},
                         bool *cancelled = nullptr);

// The line of the other side level with `line` of this side: inside a block, the same offset
// into the other side's span (clamped to it).
int matching_line(const Alignment &alignment, int line, bool from_left);

// Changes inside one pair of lines, as (offset, length) pairs in each line's position units:
// characters that differ, widened to the whole word where most of a word changed. Trailing
// white space never counts. Lines longer than `inline_limit` get none (both lists empty).
constexpr int inline_limit = 4096;
struct InlineChanges
{
    QList<QPair<int, int>> left;
    QList<QPair<int, int>> right;
};
InlineChanges inline_changes(QStringView left, QStringView right, const Options &options);

} // namespace line_diff
