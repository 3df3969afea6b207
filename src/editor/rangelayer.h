// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QList>
#include <QMetaObject>
#include <QPair>
#include <QPointer>
#include <QTextCharFormat>
#include <QTextCursor>

class QTextDocument;

// One highlighted stretch [start, end) of a layer, in the document's position units, with the
// id of its format in the layer's format table.
struct LayerRange
{
    int start = 0;
    int end = 0;
    int format = 0;

    int length() const { return end - start; }
    friend bool operator==(const LayerRange &, const LayerRange &) = default;
};

// A highlight layer kept as plain ranges instead of one live text cursor per range: edits move
// the ranges exactly as they would move selections (anchor at the start, position at the end),
// and a paint installs only the few that meet the visible text. With 100,000 occurrences, live
// cursors made every keystroke and every cursor move pay for all of them.
//
// A range that an edit empties stays in the layer, collapsed, as a cursor would: it shows
// nothing and never widens again, but indexes into the layer stay those of the ranges it was
// filled with.
class RangeLayer
{
public:
    RangeLayer() = default;
    ~RangeLayer();
    Q_DISABLE_COPY_MOVE(RangeLayer)

    // Formats are kept in a small table; ranges refer to them by id.
    int add_format(const QTextCharFormat &format);
    QTextCharFormat format(int id) const;

    // Replaces the layer's ranges with (offset, length) pairs in one format.
    void fill(const QList<QPair<int, int>> &ranges, const QTextCharFormat &format);
    // Replaces the layer's ranges; they need not be sorted.
    void set_ranges(QList<LayerRange> ranges);
    // Empties the ranges and the format table.
    void clear();

    bool is_empty() const { return _ranges.isEmpty(); }
    qsizetype size() const { return _ranges.size(); }
    // Sorted by start (then end, until an edit empties nested ranges).
    const QList<LayerRange> &ranges() const { return _ranges; }

    // The ranges that share a character with [from, to), a collapsed one counting as the
    // character it sits before, in layer order. O(log n + k) while no range reaches past a later
    // one (occurrences of one text, lines); otherwise the first call after an edit pays O(n).
    QList<LayerRange> ranges_meeting(int from, int to) const;

    // One edit of the text as the document reports it: `removed` characters at `position`
    // replaced by `added` ones. Text inserted at a range's start goes before it, text inserted at
    // its end joins it, and a collapsed range moves past inserted text.
    void apply_change(int position, int removed, int added);

    // Follows the edits of `document` until it is gone or another (or no) document is
    // followed. Changes of formats only are told apart from edits of text and leave the
    // ranges alone; the several edits of one edit block reach the layer as one change, so
    // ranges inside the block's span end up where that single change puts them. A document
    // without a layout reports no changes, so one is made for it (which needs a GUI application).
    void follow(QTextDocument *document);
    QTextDocument *followed() const { return _document; }

private:
    struct Change
    {
        int position;
        int removed;
        int added;
    };

    void _check_order();
    void _sync_with_document();
    void _clamp_to(int last_position);

    QList<LayerRange> _ranges;
    QList<QTextCharFormat> _formats;
    bool _reach_sorted = true; // no range reaches past a later one
    mutable QList<int> _reach; // prefix maxima of the ends, built on demand
    mutable bool _reach_valid = false;

    QPointer<QTextDocument> _document;
    QTextCursor _probe;
    QList<QMetaObject::Connection> _connections;
    QList<Change> _pending;
    bool _text_moved = false;
    int _known_count = 0;
};
