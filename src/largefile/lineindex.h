// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <vector>

// How line breaks look in a file's bytes: the width of a code unit, its byte order and the
// bytes of a byte-order mark that come before the first line.
struct LineFormat
{
    int unit = 1; // 1 (UTF-8, single-byte and legacy multi-byte), 2 (UTF-16) or 4 (UTF-32)
    bool big_endian = false;
    qint64 start = 0; // bytes before the first line

    // The format of a file in `encoding`, whose first bytes are `head`.
    static LineFormat of(const QString &encoding, QByteArrayView head);
    bool operator==(const LineFormat &) const = default;
};

// Where the lines of a file start, kept sparse: a point after every `lines_per_point` lines, or
// sooner at the first line start `bytes_per_point` bytes past the last point, so that reaching any
// line reads at most that many lines or bytes past a point, whatever the lines' lengths. Every
// point is a line start, so it is also a place where a decoder of any stateless encoding
// can start. Fed the file's bytes in order, as they are read; a line is known once its break
// has been seen, and the last one when finish() says the data ended.
class LineIndex
{
public:
    struct Point
    {
        qint64 line = 0;
        qint64 offset = 0;
    };

    explicit LineIndex(LineFormat format = {},
                       qint64 lines_per_point = 256,
                       qint64 bytes_per_point = qint64(64) * 1024);

    // The next bytes of the file, from `format.start` on; pieces may end anywhere, even inside
    // a code unit. Bytes added after finish() continue the last line (a file that grew).
    void add(QByteArrayView bytes);
    // The data ended for now: the text after the last break is the last line.
    void finish();
    bool finished() const { return _finished; }

    const LineFormat &format() const { return _format; }
    // The offset up to which bytes were seen, counted from the file's start.
    qint64 indexed_bytes() const { return _offset; }
    // Line breaks seen so far.
    qint64 breaks() const { return _breaks; }
    // Lines known so far: every line that ended in a break, and after finish() the last one
    // too (an empty file, or one ending in a break, ends in an empty line, as an editor shows).
    qint64 line_count() const { return _finished ? _breaks + 1 : _breaks; }
    // The longest line seen in bytes, its break not counted.
    qint64 longest_line() const { return _longest; }
    // The offset where the line after the last break starts.
    qint64 last_line_start() const { return _line_start; }

    // The last point at or before `line` (0-based).
    Point point_for_line(qint64 line) const;
    // The last point at or before byte `offset`.
    Point point_for_offset(qint64 offset) const;
    // What the index itself takes in memory.
    qint64 memory_bytes() const;
    qint64 point_count() const { return qint64(_points.size()); }
    Point point(qint64 i) const { return _points[size_t(i)]; }

private:
    void _break_at(qint64 next_line_start);

    LineFormat _format;
    qint64 _lines_per_point;
    qint64 _bytes_per_point;
    std::vector<Point> _points;
    qint64 _offset = 0;
    qint64 _breaks = 0;
    qint64 _line_start = 0;
    qint64 _longest = 0;
    qint64 _until_point = 0; // lines until the next point by count
    qint64 _last_point = 0;
    bool _finished = false;
    // The bytes of a code unit cut by the end of a piece.
    unsigned char _partial[4] = {};
    int _partial_size = 0;
};
