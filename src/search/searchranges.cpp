// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "search/searchranges.h"

#include <QCoreApplication>
#include <QStringMatcher>

namespace search_ranges {

namespace {

// Finds the occurrences of a text and derives from them all that a replacement needs, in free
// functions that share no state. Both scans work on UTF-16 units and refuse a match that would cut
// a surrogate pair. replaced_text() and replaced_ranges() rely on ascending ranges that do not
// overlap, which replace_occurrences() guarantees and find_all() does not. replace_all() chains
// the steps: occurrences first, then the new text, then the ranges in it.
constexpr int preview_lines = 10;
constexpr int preview_width = 80;

// A needle that begins with a lone low surrogate or ends with a lone high one could match half
// of a pair; only then are the ends of a match checked.
bool _splits_pair(QStringView text, qsizetype start, qsizetype end)
{
    // A boundary splits a pair when a high surrogate stands before it and a low one after it. At
    // either end of the text one neighbour is missing, so the range checks also keep the indexing
    // valid.
    const bool at_start = start > 0 && start < text.size() && text[start].isLowSurrogate()
                          && text[start - 1].isHighSurrogate();
    const bool at_end = end > 0 && end < text.size() && text[end].isLowSurrogate()
                        && text[end - 1].isHighSurrogate();
    return at_start || at_end;
}

// Needs a non-empty `find`, because front() and back() read its units; both callers return earlier
// for an empty one.
bool _may_split_pair(QStringView find)
{
    return find.front().isLowSurrogate() || find.back().isHighSurrogate();
}

// `position` must be at least 1. A lone surrogate is returned as it is, and _is_word() counts it
// as a non-word character.
char32_t _code_point_before(QStringView text, qsizetype position)
{
    const QChar low = text[position - 1];
    if (low.isLowSurrogate() && position >= 2 && text[position - 2].isHighSurrogate())
        return QChar::surrogateToUcs4(text[position - 2], low);
    return low.unicode();
}

// `position` must be below the text's length; a high surrogate in the last place is returned
// alone.
char32_t _code_point_at(QStringView text, qsizetype position)
{
    const QChar high = text[position];
    if (high.isHighSurrogate() && position + 1 < text.size() && text[position + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(high, text[position + 1]);
    return high.unicode();
}

// The regular-expression engine's Unicode word class: letters, numbers and the underscore.
bool _is_word(char32_t c)
{
    return c == U'_' || QChar::isLetterOrNumber(c);
}

// The line that holds `offset`, cut to its first `width` code points.
QStringView _line_head(QStringView text, qsizetype offset, int width)
{
    // The search starts before `offset` so that a newline at `offset` ends its own line: in
    // "ab\ncd", offset 2 gives "ab". Offset 0 is handled apart because lastIndexOf() takes -1 as
    // the last character of the text. On the first line nothing is found, and -1 + 1 gives 0.
    const qsizetype start = offset > 0 ? text.lastIndexOf(QLatin1Char('\n'), offset - 1) + 1 : 0;
    qsizetype end = text.indexOf(QLatin1Char('\n'), offset);
    if (end < 0)
        end = text.size();
    qsizetype cut = start;
    // A surrogate pair uses up one of `width` but two units, so a line of 100 pairs is cut after
    // 80 of them, at unit 160.
    for (int taken = 0; cut < end && taken < width; ++taken)
        cut += (text[cut].isHighSurrogate() && cut + 1 < end && text[cut + 1].isLowSurrogate()) ? 2
                                                                                                : 1;
    return text.sliced(start, cut - start);
}

} // namespace

QColor find_colour()
{
    return QColor(255, 255, 0, 180);
}

QColor replace_colour()
{
    return QColor(255, 200, 0, 180);
}

Ranges find_all(QStringView text, QStringView find)
{
    Ranges found;
    if (find.isEmpty())
        return found;
    const QStringMatcher matcher(find);
    const bool check_pairs = _may_split_pair(find);
    const int length = int(find.size());
    for (qsizetype at = matcher.indexIn(text, 0); at >= 0;) {
        if (!check_pairs || !_splits_pair(text, at, at + length))
            found.append({int(at), length});
        // Moves by one whole character, so that the next try does not begin inside a pair. "aa" in
        // "aaaa" is found at 0, 1 and 2.
        const qsizetype step
            = (text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
                  ? 2
                  : 1;
        at = matcher.indexIn(text, at + step);
    }
    return found;
}

bool is_word_boundary(QStringView text, qsizetype position)
{
    const bool before = position > 0 && _is_word(_code_point_before(text, position));
    const bool after = position < text.size() && _is_word(_code_point_at(text, position));
    // In "a-b" position 1 is a boundary, with a word character only before it; in "a_b" it is not,
    // since the underscore is a word character too. An empty text has no boundary.
    return before != after;
}

Ranges replace_occurrences(QStringView text, QStringView find, MatchMode mode)
{
    Ranges found;
    if (find.isEmpty())
        return found;
    const QStringMatcher matcher(find);
    const bool check_pairs = _may_split_pair(find);
    const int length = int(find.size());
    for (qsizetype at = matcher.indexIn(text, 0); at >= 0;) {
        // A rejected candidate lets the scan try the very next position, as a regular
        // expression would; an accepted one consumes its characters.
        bool accepted = !check_pairs || !_splits_pair(text, at, at + length);
        // For "def" in "ifdef def", the candidate at 2 has word characters on both sides of its
        // start and is refused, while the one at 6 passes. A needle that begins with a non-word
        // character, such as "-x", passes only directly after a word character.
        if (accepted && mode == MatchMode::WholeWord)
            accepted = is_word_boundary(text, at) && is_word_boundary(text, at + length);
        if (accepted)
            found.append({int(at), length});
        // Plain "aa" in "aaaaa" gives 0 and 2, where find_all() gives 0, 1, 2 and 3.
        at = matcher.indexIn(text, accepted ? at + length : at + 1);
    }
    return found;
}

QString replaced_text(QStringView text, const Ranges &occurrences, QStringView replacement)
{
    QString result;
    // Negative when the replacement is shorter than what it replaces; added to the text's size it
    // gives the exact final length, so the result is allocated once.
    qsizetype growth = 0;
    for (const auto &[offset, length] : occurrences)
        growth += replacement.size() - length;
    result.reserve(text.size() + growth);
    qsizetype done = 0;
    for (const auto &[offset, length] : occurrences) {
        // `done` is the end of the previous occurrence. Overlapping or unsorted ranges would make
        // the length negative, which sliced() does not allow.
        result.append(text.sliced(done, offset - done));
        result.append(replacement);
        done = offset + length;
    }
    result.append(text.sliced(done));
    return result;
}

Ranges replaced_ranges(const Ranges &occurrences, int replacement_length)
{
    Ranges ranges;
    ranges.reserve(occurrences.size());
    qsizetype shift = 0;
    for (const auto &[offset, length] : occurrences) {
        ranges.append({int(offset + shift), replacement_length});
        // Added after the range is stored, since a replacement moves only those behind it: (0, 2)
        // and (5, 2) with length 3 become (0, 3) and (6, 3).
        shift += replacement_length - length;
    }
    return ranges;
}

ReplaceResult
replace_all(QStringView text, QStringView find, QStringView replacement, MatchMode mode)
{
    ReplaceResult result;
    result.occurrences = replace_occurrences(text, find, mode);
    result.text = replaced_text(text, result.occurrences, replacement);
    result.ranges = replaced_ranges(result.occurrences, int(replacement.size()));
    return result;
}

QString replace_preview(QStringView text, const Ranges &occurrences)
{
    QStringList lines;
    qsizetype line = 1;
    qsizetype counted_to = 0;
    for (qsizetype i = 0; i < occurrences.size() && i < preview_lines; ++i) {
        const qsizetype offset = occurrences[i].first;
        // Counts only the newlines since the previous occurrence, so the text is gone through
        // once; this needs ascending offsets. Two occurrences on one line give that line twice.
        line += text.sliced(counted_to, offset - counted_to).count(QLatin1Char('\n'));
        counted_to = offset;
        lines.append(QCoreApplication::translate("search", "Line %1: %2")
                         .arg(line)
                         .arg(_line_head(text, offset, preview_width)));
    }
    // With 25 occurrences, ten lines are followed by "... and 15 more".
    if (occurrences.size() > preview_lines)
        lines.append(QCoreApplication::translate("search", "... and %1 more")
                         .arg(occurrences.size() - preview_lines));
    return lines.join(QLatin1Char('\n'));
}

QString replace_confirmation_text(qsizetype count, const QString &preview)
{
    return QCoreApplication::translate("search",
                                       "Found %1 occurrence(s).\n\nPreview:\n%2\n\nReplace all?")
        .arg(count)
        .arg(preview);
}

QString replace_done_text(qsizetype count)
{
    return QCoreApplication::translate(
               "search",
               "Replaced %1 occurrence(s).\n\nUse Find Next/Previous to navigate through "
               "replaced items.")
        .arg(count);
}

QString found_status_text(qsizetype count)
{
    return QCoreApplication::translate(
               "search", "Found %1 occurrence(s). Use Find Next/Previous to navigate.")
        .arg(count);
}

QString result_status_text(int index, int count)
{
    return QCoreApplication::translate("search", "Result %1 of %2").arg(index + 1).arg(count);
}

int ring_index(int index, int count, bool forward)
{
    if (count <= 0)
        return -1;
    const int step = forward ? 1 : -1;
    // The remainder keeps the sign of a negative number in C++, so `count` is added before the
    // second one: back from 0 in a ring of 5 gives -1, then 4.
    return ((index + step) % count + count) % count;
}

} // namespace search_ranges
