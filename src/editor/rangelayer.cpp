// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "editor/rangelayer.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace {

// How far a range reaches for the queries: a collapsed one covers the character after it.
int _reach_of(const LayerRange &range)
{
    return std::max(range.end, range.start + 1);
}

bool _before(const LayerRange &a, const LayerRange &b)
{
    return a.start != b.start ? a.start < b.start : a.end < b.end;
}

bool _reaches_less(const LayerRange &a, const LayerRange &b)
{
    return _reach_of(a) < _reach_of(b);
}

} // namespace

RangeLayer::~RangeLayer()
{
    follow(nullptr);
}

int RangeLayer::add_format(const QTextCharFormat &format)
{
    const qsizetype known = _formats.indexOf(format);
    if (known >= 0)
        return int(known);
    _formats.append(format);
    return int(_formats.size() - 1);
}

QTextCharFormat RangeLayer::format(int id) const
{
    return _formats.value(id);
}

void RangeLayer::fill(const QList<QPair<int, int>> &ranges, const QTextCharFormat &format)
{
    const int id = add_format(format);
    QList<LayerRange> filled;
    filled.reserve(ranges.size());
    for (const auto &[offset, length] : ranges)
        filled.append({offset, offset + length, id});
    set_ranges(std::move(filled));
}

void RangeLayer::set_ranges(QList<LayerRange> ranges)
{
    _ranges = std::move(ranges);
    if (!std::is_sorted(_ranges.cbegin(), _ranges.cend(), _before))
        std::sort(_ranges.begin(), _ranges.end(), _before);
    _check_order();
}

void RangeLayer::clear()
{
    _ranges.clear();
    _formats.clear();
    _check_order();
}

void RangeLayer::_check_order()
{
    _reach_sorted = std::is_sorted(_ranges.cbegin(), _ranges.cend(), _reaches_less);
    _reach_valid = false;
}

QList<LayerRange> RangeLayer::ranges_meeting(int from, int to) const
{
    QList<LayerRange> met;
    if (from >= to)
        return met;
    const auto begin = _ranges.cbegin();
    const auto last = std::lower_bound(
        begin, _ranges.cend(), to, [](const LayerRange &r, int at) { return r.start < at; });
    if (_reach_sorted) {
        const auto first = std::upper_bound(
            begin, last, from, [](int at, const LayerRange &r) { return at < _reach_of(r); });
        met = QList<LayerRange>(first, last);
        return met;
    }
    if (!_reach_valid) {
        _reach.resize(_ranges.size());
        int reach = 0;
        for (qsizetype i = 0; i < _ranges.size(); ++i)
            _reach[i] = reach = std::max(reach, _reach_of(_ranges[i]));
        _reach_valid = true;
    }
    const qsizetype count = last - begin;
    const qsizetype first
        = std::upper_bound(_reach.cbegin(), _reach.cbegin() + count, from) - _reach.cbegin();
    for (qsizetype i = first; i < count; ++i) {
        if (_reach_of(_ranges[i]) > from)
            met.append(_ranges[i]);
    }
    return met;
}

void RangeLayer::apply_change(int position, int removed, int added)
{
    if (_ranges.isEmpty() || (removed == 0 && added == 0))
        return;
    const int p = position;
    const int removed_end = position + removed;
    const int shift = added - removed;
    const auto begin = _ranges.begin();
    const auto end = _ranges.end();
    auto it = begin;
    if (_reach_sorted) {
        // Ranges that end before the change are untouched; here they form a prefix.
        it = std::lower_bound(
            begin, end, p, [](const LayerRange &r, int at) { return _reach_of(r) < at; });
    }
    const auto touched = it;
    // The document moves every cursor at or after the change: a removal pulls it to the
    // removal's start, an insertion then pushes it past the new text. A range thus grows by
    // text typed at its end and moves away from text typed at its start.
    for (; it != end && it->start < removed_end; ++it) {
        if (it->start >= p)
            it->start = std::max(it->start - removed, p) + added;
        if (it->end >= p)
            it->end = std::max(it->end - removed, p) + added;
    }
    const auto shifted = it;
    // Everything from here starts at or after the removed text and moves as a block.
    if (shift != 0) {
        for (; it != end; ++it) {
            it->start += shift;
            it->end += shift;
        }
    }
    // Starts keep their order; the reaches may not where a removal empties nested ranges.
    if (_reach_sorted) {
        const auto from = touched == begin ? begin : touched - 1;
        const auto to = shifted == end ? end : shifted + 1;
        _reach_sorted = std::is_sorted(from, to, _reaches_less);
    }
    _reach_valid = false;
}

void RangeLayer::_clamp_to(int last_position)
{
    for (LayerRange &range : _ranges) {
        range.start = std::min(range.start, last_position);
        range.end = std::min(range.end, last_position);
    }
    _check_order();
}

void RangeLayer::follow(QTextDocument *document)
{
    for (const QMetaObject::Connection &connection : std::as_const(_connections))
        QObject::disconnect(connection);
    _connections.clear();
    _pending.clear();
    _text_moved = false;
    _probe = QTextCursor();
    _document = document;
    if (!document)
        return;
    // The document reports changes only once it has a layout.
    document->documentLayout();
    // Format changes and text edits are reported alike; only a text edit moves cursors. A
    // collapsed cursor at the end moves with every edit of the text, so the document reports it.
    // Made from the last line: a cursor moved from the first line lays that line out, and after
    // a new document the first layout of that line walks all lines once (see CodeEditor).
    _probe = QTextCursor(document->lastBlock());
    _probe.movePosition(QTextCursor::EndOfBlock);
    _known_count = document->characterCount();
    _connections.append(QObject::connect(document,
                                         &QTextDocument::contentsChange,
                                         document,
                                         [this](int position, int removed, int added) {
                                             _pending.append({position, removed, added});
                                         }));
    _connections.append(QObject::connect(
        document, &QTextDocument::cursorPositionChanged, document, [this] { _text_moved = true; }));
    _connections.append(QObject::connect(
        document, &QTextDocument::contentsChanged, document, [this] { _sync_with_document(); }));
}

void RangeLayer::_sync_with_document()
{
    const int count = _document->characterCount();
    int expected = _known_count;
    bool beyond_end = false;
    for (const Change &change : std::as_const(_pending)) {
        expected += change.added - change.removed;
        beyond_end = beyond_end || change.position + change.added > count - 1;
    }
    if (_text_moved || count != _known_count) {
        for (const Change &change : std::as_const(_pending))
            apply_change(change.position, change.removed, change.added);
        // Clearing or replacing the whole text reports changes that count the final paragraph
        // separator or do not add up; the cursors end within the text all the same.
        if (beyond_end || expected != count)
            _clamp_to(count - 1);
    }
    _pending.clear();
    _text_moved = false;
    _known_count = count;
}
