// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "compare/linecompare.h"

#include <algorithm>

namespace line_compare {

namespace {

// Walks one side's lines, keeping the position where each starts.
struct Walker
{
    const QStringList &lines;
    qsizetype position = 0;

    void add_if_text(Side &side, int line, QStringView trimmed) const
    {
        if (line >= lines.size() || trimmed.isEmpty())
            return;
        const int length = int(lines[line].size());
        side.lines.append(line);
        if (line == 0)
            side.ranges.append({0, length});
        else
            side.ranges.append({int(position - 1), length + 1});
    }

    // Counts one more than the text, for the line break. Called for equal pairs too, or later
    // ranges would be off.
    void step(int line)
    {
        if (line < lines.size())
            position += lines[line].size() + 1;
    }
};

// A line past the end reads as empty, so extra blank lines on the longer side do not count as
// differences.
QStringView _line_or_empty(const QStringList &lines, int line)
{
    return line < lines.size() ? QStringView(lines[line]) : QStringView();
}

} // namespace

QColor highlight_colour()
{
    return QColor(255, 255, 0, 220);
}

bool is_trailing_space(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x09 && u <= 0x0D) || (u >= 0x1C && u <= 0x20) || u == 0x85 || u == 0xA0
           || u == 0x1680 || (u >= 0x2000 && u <= 0x200A) || u == 0x2028 || u == 0x2029
           || u == 0x202F || u == 0x205F || u == 0x3000;
}

QStringView trimmed_end(QStringView line)
{
    qsizetype end = line.size();
    while (end > 0 && is_trailing_space(line[end - 1]))
        --end;
    return line.first(end);
}

Comparison compare(const QStringList &left, const QStringList &right, const Progress &progress)
{
    // Often enough for a smooth dialog, rarely enough to cost nothing.
    constexpr int report_every = 65536;
    Comparison result;
    Walker on_left{left};
    Walker on_right{right};
    const int count = int(std::max(left.size(), right.size()));
    for (int line = 0; line < count; ++line) {
        const QStringView a = trimmed_end(_line_or_empty(left, line));
        const QStringView b = trimmed_end(_line_or_empty(right, line));
        // Leading white space and letter case count.
        if (a != b) {
            result.differs = true;
            on_left.add_if_text(result.left, line, a);
            on_right.add_if_text(result.right, line, b);
        }
        on_left.step(line);
        on_right.step(line);
        // With 70000 pairs the callback runs once, after 65536; with fewer than 65536 it is not
        // called at all.
        if (progress && (line + 1) % report_every == 0 && !progress(line + 1, count))
            return {};
    }
    return result;
}

} // namespace line_compare
