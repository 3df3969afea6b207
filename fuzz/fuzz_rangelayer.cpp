// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "editor/rangelayer.h"
#include "fuzzsupport.h"

#include <QByteArrayView>

#include <algorithm>

// Arbitrary sequences of fills and edits on a highlight layer, against a model that moves every
// range edge as a text cursor moves and answers queries by looking at every range.

namespace {

// Orders by format as well as by both edges, so that ranges sharing a start still sort the same
// way on both sides of a comparison.
bool _canonical(const LayerRange &a, const LayerRange &b)
{
    return std::tie(a.start, a.end, a.format) < std::tie(b.start, b.end, b.format);
}

// Takes its list by value and sorts that copy, leaving the caller's order alone. Comparing two
// sorted lists ignores order but still counts duplicates.
QList<LayerRange> _sorted(QList<LayerRange> ranges)
{
    std::sort(ranges.begin(), ranges.end(), _canonical);
    return ranges;
}

QString _describe(const QList<LayerRange> &ranges)
{
    QStringList parts;
    for (const LayerRange &r : ranges)
        parts.append(QStringLiteral("[%1,%2)#%3").arg(r.start).arg(r.end).arg(r.format));
    return parts.join(QLatin1Char(' '));
}

// Where an edit puts a cursor at `x`: removed text pulls it to the edit's start, text inserted
// there pushes it past the new text.
int _moved(int x, int position, int removed, int added)
{
    // With position 4, 3 removed and 5 added, an edge at 10 goes to 7 and then 12; an edge at 5
    // lay in the removed text, so it is held at 4 and ends at 9; an edge at 3 stays. An edge
    // exactly at the position moves too.
    return x < position ? x : std::max(x - removed, position) + added;
}

// Turns the input into a stream of small numbers. Past the end it yields 0, so an operation cut
// short still completes with zeros. It holds only a view, so the input bytes must outlive it.
class Reader
{
public:
    explicit Reader(QByteArrayView bytes)
        : _bytes(bytes)
    {}
    bool at_end() const { return _at >= _bytes.size(); }
    // The cast to uchar keeps values within 0 to 255 where plain char is signed.
    int next() { return at_end() ? 0 : uchar(_bytes[_at++]); }

private:
    QByteArrayView _bytes;
    qsizetype _at = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Reader in(fuzz_support::input(data, size));
    RangeLayer layer;
    QList<LayerRange> model;
    QString log;
    // Each pass takes at least the operation byte, so the loop ends with the input.
    while (!in.at_end()) {
        const int op = in.next() % 4;
        if (op == 0) {
            // New ranges, unsorted, possibly nested or overlapping.
            QList<LayerRange> ranges;
            const int count = in.next() % 16;
            for (int i = 0; i < count; ++i) {
                const int start = in.next();
                // Lengths run from 0 to 39, so empty ranges occur as well.
                ranges.append({start, start + in.next() % 40, i % 3});
            }
            layer.set_ranges(ranges);
            model = ranges;
            log += QStringLiteral("set %1; ").arg(_describe(ranges));
        } else if (op == 1) {
            QList<QPair<int, int>> pairs;
            const int count = in.next() % 16;
            for (int i = 0, offset = 0; i < count; ++i) {
                // Offsets only grow or repeat, so the pairs arrive in order of start. A step of 0
                // repeats an offset, and a length of up to 9 can reach into the next pair.
                offset += in.next() % 20;
                pairs.append({offset, in.next() % 10});
            }
            QTextCharFormat format;
            format.setBackground(QColor(255, in.next(), 0));
            layer.fill(pairs, format);
            // Adding the same format again must return the id that fill gave its ranges: the model
            // is built with this id and compared with the layer below.
            const int id = layer.add_format(format);
            FUZZ_REQUIRE(layer.format(id) == format, log);
            model.clear();
            for (const auto &[offset, length] : pairs)
                model.append({offset, offset + length, id});
            log += QStringLiteral("fill %1; ").arg(_describe(model));
        } else if (op == 2) {
            const int position = in.next();
            const int removed = in.next() % 48;
            const int added = in.next() % 48;
            layer.apply_change(position, removed, added);
            // Both edges follow the same rule, which never reverses their order, so a range can
            // shrink to nothing but not turn inside out. Text inserted at a range's start shifts
            // it whole; text inserted at its end lengthens it.
            for (LayerRange &r : model) {
                r.start = _moved(r.start, position, removed, added);
                r.end = _moved(r.end, position, removed, added);
            }
            log += QStringLiteral("edit %1 -%2 +%3; ").arg(position).arg(removed).arg(added);
        } else {
            const int from = in.next();
            // The end lies between 8 before the start and 55 after it, so empty and backward
            // queries are tried too; they must find nothing.
            const int to = from + in.next() % 64 - 8;
            const QList<LayerRange> met = layer.ranges_meeting(from, to);
            QList<LayerRange> expected;
            for (const LayerRange &r : std::as_const(model)) {
                // An empty range is treated as one position wide: [5,5) meets the query [5,6) but
                // not [6,9). Other ranges are half-open, so [3,7) does not meet [7,9).
                if (from < to && r.start < to && std::max(r.end, r.start + 1) > from)
                    expected.append(r);
            }
            FUZZ_REQUIRE(_sorted(met) == _sorted(expected),
                         log
                             + QStringLiteral("\n   meeting [%1,%2): %3, expected %4")
                                   .arg(QString::number(from),
                                        QString::number(to),
                                        _describe(met),
                                        _describe(expected)));
            // In layer order: a subsequence of the ranges.
            const QList<LayerRange> &all = layer.ranges();
            // The search resumes just past the previous match, so a result out of layer order
            // fails, and equal ranges must each match an entry of their own.
            auto it = all.cbegin();
            for (const LayerRange &r : met) {
                it = std::find(it, all.cend(), r);
                FUZZ_REQUIRE(it != all.cend(), log + QStringLiteral("\n   meeting out of order"));
                ++it;
            }
        }
        // Runs after queries as well as changes, so a query that disturbed the stored ranges would
        // be noticed.
        const QList<LayerRange> &ranges = layer.ranges();
        FUZZ_REQUIRE(_sorted(ranges) == _sorted(model),
                     log
                         + QStringLiteral("\n   layer %1\n   model %2")
                               .arg(_describe(ranges), _describe(_sorted(model))));
        // Only the starts need be in order; ranges with equal starts may stand either way round.
        FUZZ_REQUIRE(std::is_sorted(ranges.cbegin(),
                                    ranges.cend(),
                                    [](const LayerRange &a, const LayerRange &b) {
                                        return a.start < b.start;
                                    }),
                     log);
        for (const LayerRange &r : ranges)
            FUZZ_REQUIRE(r.length() >= 0, log);
    }
    return 0;
}
