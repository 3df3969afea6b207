// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "largefile/lineindex.h"

#include <QString>

#include <algorithm>
#include <cstring>

LineFormat LineFormat::of(const QString &encoding, QByteArrayView head)
{
    const auto starts = [head](const char *bom, qsizetype size) {
        return head.size() >= size && std::memcmp(head.data(), bom, size) == 0;
    };
    // A byte-order mark is no part of the first line: loading a file into an editor drops
    // U+FEFF too, whichever identifier read it.
    LineFormat f;
    if (encoding == QLatin1String("utf-8-sig") || encoding == QLatin1String("utf-8")) {
        f.start = starts("\xEF\xBB\xBF", 3) ? 3 : 0;
    } else if (encoding == QLatin1String("utf-16")) {
        f.unit = 2;
        f.big_endian = starts("\xFE\xFF", 2);
        f.start = f.big_endian || starts("\xFF\xFE", 2) ? 2 : 0;
    } else if (encoding == QLatin1String("utf-16-le") || encoding == QLatin1String("utf-16-be")) {
        f.unit = 2;
        f.big_endian = encoding.endsWith(QLatin1String("be"));
        f.start = starts(f.big_endian ? "\xFE\xFF" : "\xFF\xFE", 2) ? 2 : 0;
    } else if (encoding == QLatin1String("utf-32")) {
        f.unit = 4;
        // NOLINTBEGIN(bugprone-string-literal-with-embedded-nul): the marks hold NUL bytes, and
        // their length is given, so nothing is cut at the NUL.
        f.big_endian = starts("\x00\x00\xFE\xFF", 4);
        f.start = f.big_endian || starts("\xFF\xFE\x00\x00", 4) ? 4 : 0;
        // NOLINTEND(bugprone-string-literal-with-embedded-nul)
    } else if (encoding == QLatin1String("utf-32-le") || encoding == QLatin1String("utf-32-be")) {
        f.unit = 4;
        f.big_endian = encoding.endsWith(QLatin1String("be"));
        f.start = starts(f.big_endian ? "\x00\x00\xFE\xFF" : "\xFF\xFE\x00\x00", 4) ? 4 : 0;
    }
    return f;
}

LineIndex::LineIndex(LineFormat format, qint64 lines_per_point, qint64 bytes_per_point)
    : _format(format)
    , _lines_per_point(std::max<qint64>(1, lines_per_point))
    , _bytes_per_point(std::max<qint64>(1, bytes_per_point))
{
    _points.push_back({0, format.start});
    _until_point = _lines_per_point;
    _last_point = format.start;
    _line_start = format.start;
    _offset = format.start;
}

void LineIndex::_break_at(qint64 next_line_start)
{
    // Runs once a line: a countdown rather than a division keeps the index near the speed of
    // counting the breaks alone.
    _longest = std::max(_longest, next_line_start - _format.unit - _line_start);
    _line_start = next_line_start;
    ++_breaks;
    if (--_until_point == 0 || next_line_start - _last_point >= _bytes_per_point) {
        _points.push_back({_breaks, next_line_start});
        _until_point = _lines_per_point;
        _last_point = next_line_start;
    }
}

void LineIndex::add(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    _finished = false;
    const char *data = bytes.data();
    const qint64 size = bytes.size();
    const qint64 base = _offset;
    _offset += size;
    const int unit = _format.unit;
    if (unit == 1) {
        // The hot loop of indexing: locals instead of members, a point only now and then.
        const char *end = data + size;
        qint64 line_start = _line_start;
        qint64 longest = _longest;
        qint64 breaks = _breaks;
        qint64 until_point = _until_point;
        for (const char *p = data; (p = static_cast<const char *>(std::memchr(p, '\n', end - p)));
             ++p) {
            const qint64 next = base + (p - data) + 1;
            longest = std::max(longest, next - 1 - line_start);
            line_start = next;
            ++breaks;
            if (--until_point == 0 || next - _last_point >= _bytes_per_point) {
                _points.push_back({breaks, next});
                until_point = _lines_per_point;
                _last_point = next;
            }
        }
        _line_start = line_start;
        _longest = longest;
        _breaks = breaks;
        _until_point = until_point;
        return;
    }
    // In a wide unit the break's 0A byte sits first (little-endian) or last (big-endian),
    // every other byte of that unit is zero.
    const int lf_at = _format.big_endian ? unit - 1 : 0;
    const auto is_break = [unit, lf_at](const unsigned char *u) {
        for (int i = 0; i < unit; ++i) {
            if (u[i] != (i == lf_at ? 0x0A : 0))
                return false;
        }
        return true;
    };
    qint64 i = 0;
    if (_partial_size > 0) {
        while (_partial_size < unit && i < size)
            _partial[_partial_size++] = static_cast<unsigned char>(data[i++]);
        if (_partial_size < unit)
            return;
        if (is_break(_partial))
            _break_at(base + i);
        _partial_size = 0;
    }
    const qint64 whole = (size - i) / unit * unit;
    const auto *first = reinterpret_cast<const unsigned char *>(data + i);
    const unsigned char *end = first + whole;
    for (const unsigned char *p = first;
         p < end && (p = static_cast<const unsigned char *>(std::memchr(p, 0x0A, end - p)));
         ++p) {
        const qint64 rel = p - first;
        if (rel % unit != lf_at)
            continue;
        const unsigned char *u = p - lf_at;
        if (is_break(u))
            _break_at(base + i + (u - first) + unit);
    }
    for (qint64 k = i + whole; k < size; ++k)
        _partial[_partial_size++] = static_cast<unsigned char>(data[k]);
}

void LineIndex::finish()
{
    if (_finished)
        return;
    _longest = std::max(_longest, _offset - _line_start);
    _finished = true;
    // Growth leaves up to half the points' room unused.
    _points.shrink_to_fit();
}

LineIndex::Point LineIndex::point_for_line(qint64 line) const
{
    auto it
        = std::upper_bound(_points.cbegin(), _points.cend(), line, [](qint64 l, const Point &p) {
              return l < p.line;
          });
    return it == _points.cbegin() ? _points.front() : *(it - 1);
}

LineIndex::Point LineIndex::point_for_offset(qint64 offset) const
{
    auto it
        = std::upper_bound(_points.cbegin(), _points.cend(), offset, [](qint64 o, const Point &p) {
              return o < p.offset;
          });
    return it == _points.cbegin() ? _points.front() : *(it - 1);
}

qint64 LineIndex::memory_bytes() const
{
    return qint64(sizeof(*this)) + qint64(_points.capacity() * sizeof(Point));
}
