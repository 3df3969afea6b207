// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QColor>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringView>

// Find and replace as computations on the searched text: occurrences, the replaced text, the
// ranges left by a replacement, the preview and the texts shown around them. Offsets and
// lengths are UTF-16 code units, the editor's position units; a surrogate pair is one
// character, so no occurrence starts or ends inside one.
namespace search_ranges {

// (offset, length) pairs in ascending order of offset, as the editor keeps its results.
using Ranges = QList<QPair<int, int>>;

enum class MatchMode { Plain, WholeWord };

struct ReplaceResult
{
    Ranges occurrences; // in the text before the replacement
    QString text;       // the text after it
    Ranges ranges;      // the replacements in that text
};

// Background of the search layer after Find and after Replace.
QColor find_colour();
QColor replace_colour();

// Every occurrence, overlapping ones included: the scan resumes one character after the start
// of each. An empty find text has no occurrences.
Ranges find_all(QStringView text, QStringView find);

// The occurrences a replacement acts on: the scan resumes after each, so they never overlap.
// Whole words need a word boundary (a Unicode letter, number or underscore on exactly one side)
// before and after the occurrence; the ends of the text count as non-word characters.
Ranges replace_occurrences(QStringView text, QStringView find, MatchMode mode);

// The text with every occurrence replaced by `replacement`, taken literally.
QString replaced_text(QStringView text, const Ranges &occurrences, QStringView replacement);

// Where the replacements sit afterwards: each offset moves by the growth of those before it.
Ranges replaced_ranges(const Ranges &occurrences, int replacement_length);

ReplaceResult
replace_all(QStringView text, QStringView find, QStringView replacement, MatchMode mode);

// Whether a word boundary lies before the character at `position` (0 to the text's length).
bool is_word_boundary(QStringView text, qsizetype position);

// One line per occurrence for the first ten, "Line {number}: {first 80 characters of the
// line}", then "... and {n} more" when there are more. Counts are in code points.
QString replace_preview(QStringView text, const Ranges &occurrences);

QString replace_confirmation_text(qsizetype count, const QString &preview);
QString replace_done_text(qsizetype count);
QString found_status_text(qsizetype count);
QString result_status_text(int index, int count);

// The next index of a ring of `count` results, one step forward or back; -1 when empty.
int ring_index(int index, int count, bool forward);

} // namespace search_ranges
