// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "editor/pythonhighlighter.h"

#include "editor/pythoncolouring.h"

#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <limits>

using python_colouring::Role;

static_assert(int(PythonHighlighter::STATE_NONE) == int(python_colouring::STATE_NONE));
static_assert(int(PythonHighlighter::STATE_TRIPLE_S) == int(python_colouring::STATE_TRIPLE_S));
static_assert(int(PythonHighlighter::STATE_TRIPLE_D) == int(python_colouring::STATE_TRIPLE_D));

// A slice leaves the event loop a turn every few milliseconds: keys and paints wait no longer.
static constexpr qint64 SLICE_NS = 5'000'000;
// An edit that changes end states far down colours this long at once; the slices do the rest.
static constexpr qint64 EDIT_NS = 4'000'000;
// Lines coloured between two looks at the clock.
static constexpr int CLOCK_EVERY = 32;
// The lines in view coloured ahead of the slices, at most; more than any screen shows.
static constexpr int VIEW_LINES = 400;

namespace {

// The lines, consecutive, whose formats changed: the layout hears of them in one notice.
struct DirtyRange
{
    int from = -1;
    int to = -1;

    void add(const QTextBlock &block)
    {
        if (from < 0)
            from = block.position();
        to = block.position() + block.length();
    }

    void mark(QTextDocument *document) const
    {
        if (from >= 0)
            document->markContentsDirty(from, to - from);
    }
};

} // namespace

PythonHighlighter::PythonHighlighter(QTextDocument *document, bool dark)
    : BaseHighlighter(document, dark, OwnColouring{})
{
    _formats[int(Role::String)] = fmt(c_string);
    _formats[int(Role::Number)] = fmt(c_number);
    _formats[int(Role::Comment)] = fmt(c_comment, false, true);
    _formats[int(Role::Type)] = fmt(c_type);
    _formats[int(Role::Kw)] = fmt(c_kw, true);
    _formats[int(Role::Func)] = fmt(c_func);
    _formats[int(Role::Deco)] = fmt(c_deco, true);
    _formats[int(Role::Regex)] = fmt(c_regex);

    _slices.setSingleShot(true);
    _slices.setInterval(0);
    connect(&_slices, &QTimer::timeout, this, [this] { _colour_slice(SLICE_NS); });
    if (!document)
        return;
    // The slices and the edit budget below take the place of QSyntaxHighlighter's colouring of
    // the whole document in one go and its following of edits to the end of any state change.
    _edits = connect(
        document, &QTextDocument::contentsChange, this, &PythonHighlighter::_contents_changed);
    _set_frontier(0);
    // The first screen has its colours before the editor paints it.
    _colour_slice(SLICE_NS, VIEW_LINES);
}

// Leaves the document without colours, as QSyntaxHighlighter does when it lets go of one; in
// one edit block, which the undo stack and the modified flag do not see.
PythonHighlighter::~PythonHighlighter()
{
    disconnect(_edits);
    QTextDocument *doc = document();
    if (!doc)
        return;
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        block.layout()->clearFormats();
    cursor.endEditBlock();
}

const QSet<QString> &PythonHighlighter::kw()
{
    return python_colouring::keywords();
}

const QSet<QString> &PythonHighlighter::builtins()
{
    return python_colouring::builtin_names();
}

void PythonHighlighter::rehighlight()
{
    if (!document())
        return;
    _set_frontier(0);
    _colour_slice(std::numeric_limits<qint64>::max());
}

int PythonHighlighter::coloured_lines() const
{
    if (!document())
        return 0;
    if (complete())
        return document()->blockCount();
    return document()->findBlock(_frontier.position()).blockNumber();
}

void PythonHighlighter::lines_in_view(int first, int last)
{
    if (complete() || last < coloured_lines())
        return;
    _view_first = first;
    _view_last = std::min(last, first + VIEW_LINES);
    _slices.start();
}

// Gives the line its colours and end state. The ranges are the ones QSyntaxHighlighter makes of
// the same colouring (runs of one role, an input method's preedit text kept with its own
// formats). Returns whether the formats changed: only then must the line be laid out again.
bool PythonHighlighter::_colour_block(QTextBlock block, int previous_state)
{
    const QString text = block.text();
    const python_colouring::LineColouring colouring
        = python_colouring::colour_line(text, previous_state);
    block.setUserState(colouring.state);

    QTextLayout *layout = block.layout();
    const QList<QTextLayout::FormatRange> old_ranges = layout->formats();
    QList<QTextLayout::FormatRange> ranges;
    const int preedit_start = layout->preeditAreaPosition();
    const int preedit_length = int(layout->preeditAreaText().size());
    if (preedit_length != 0) {
        for (const QTextLayout::FormatRange &range : old_ranges) {
            if (range.start >= preedit_start
                && range.start + range.length <= preedit_start + preedit_length)
                ranges.append(range);
        }
    }
    const QList<Role> roles = python_colouring::resolve(colouring.applications, int(text.size()));
    for (qsizetype i = 0; i < roles.size();) {
        const Role role = roles.at(i);
        qsizetype end = i + 1;
        while (end < roles.size() && roles.at(end) == role)
            ++end;
        if (role != Role::None) {
            QTextLayout::FormatRange range;
            range.start = int(i);
            range.length = int(end - i);
            range.format = _formats[int(role)];
            if (preedit_length != 0) {
                if (range.start >= preedit_start)
                    range.start += preedit_length;
                else if (range.start + range.length >= preedit_start)
                    range.length += preedit_length;
            }
            ranges.append(range);
        }
        i = end;
    }
    if (ranges == old_ranges)
        return false;
    layout->setFormats(ranges);
    return true;
}

// Colours the lines in view if the slices have not reached them, then lines from the frontier on
// until the budget is spent (and at least `min_lines`); comes back from the event loop until
// every line is coloured.
void PythonHighlighter::_colour_slice(qint64 budget_ns, int min_lines)
{
    QTextDocument *doc = document();
    if (!doc || complete())
        return;
    QElapsedTimer clock;
    clock.start();

    // Lines in view below the frontier get the colours they have if no string runs into them
    // from above; the frontier corrects them when it gets there.
    const int frontier_line = coloured_lines();
    if (_view_last >= frontier_line && _view_first > frontier_line) {
        DirtyRange dirty;
        QTextBlock block = doc->findBlockByNumber(_view_first);
        for (int n = _view_first; n <= _view_last && block.isValid(); ++n) {
            if (_colour_block(block, block.previous().userState()))
                dirty.add(block);
            block = block.next();
        }
        dirty.mark(doc);
    }
    _view_first = _view_last = -1;

    DirtyRange dirty;
    QTextBlock block = doc->findBlock(_frontier.position());
    int state = block.previous().isValid() ? block.previous().userState() : int(STATE_NONE);
    int count = 0;
    while (block.isValid()) {
        if (_colour_block(block, state))
            dirty.add(block);
        state = block.userState();
        block = block.next();
        if (++count % CLOCK_EVERY == 0 && count >= min_lines && clock.nsecsElapsed() > budget_ns)
            break;
    }
    if (block.isValid())
        _frontier.setPosition(block.position());
    else
        _frontier = QTextCursor();
    // One notice for the whole slice: the layout lays out again only the lines it shows.
    dirty.mark(doc);
    if (complete())
        emit colouring_complete();
    else
        _slices.start();
}

// Colours the edited lines, and the lines below while their end states change, as
// QSyntaxHighlighter does, but never past the frontier and not longer than the budget: the
// slices take over from there.
void PythonHighlighter::_contents_changed(int from, int removed, int added)
{
    QTextDocument *doc = document();
    QTextBlock block = doc->findBlock(from);
    if (!block.isValid())
        return;
    const QTextBlock last = doc->findBlock(from + added + (removed > 0 ? 1 : 0));
    const int end = last.isValid() ? last.position() + last.length() : doc->characterCount();
    const int frontier = complete() ? std::numeric_limits<int>::max() : _frontier.position();
    const bool was_complete = complete();

    QElapsedTimer clock;
    clock.start();
    DirtyRange dirty;
    int count = 0;
    bool force = false;
    while (block.isValid() && (block.position() < end || force)) {
        if (++count % CLOCK_EVERY == 0 && clock.nsecsElapsed() > EDIT_NS) {
            if (block.position() < frontier)
                _set_frontier(block.position());
            break;
        }
        const int before = block.userState();
        if (block.position() >= frontier) {
            // Beyond the frontier an edited line is coloured as it stands, for the moment.
            if (block.position() >= end)
                break;
            if (_colour_block(block, block.previous().userState()))
                dirty.add(block);
            block = block.next();
            continue;
        }
        const int previous
            = block.previous().isValid() ? block.previous().userState() : int(STATE_NONE);
        if (_colour_block(block, previous))
            dirty.add(block);
        force = block.userState() != before;
        block = block.next();
    }
    dirty.mark(doc);
    _settle_frontier();
    if (!complete())
        _slices.start();
    else if (!was_complete)
        emit colouring_complete();
}

void PythonHighlighter::_set_frontier(int position)
{
    QTextDocument *doc = document();
    if (_frontier.isNull()) {
        _frontier = QTextCursor(doc);
        _frontier.setKeepPositionOnInsert(true);
    }
    _frontier.setPosition(position);
    _settle_frontier();
}

// A deletion across the frontier leaves it inside the line the edit coloured: the frontier moves
// on to the next line, or the colouring is complete when there is none.
void PythonHighlighter::_settle_frontier()
{
    if (complete())
        return;
    const QTextBlock block = document()->findBlock(_frontier.position());
    if (block.isValid() && block.position() == _frontier.position())
        return;
    if (block.isValid() && block.next().isValid())
        _frontier.setPosition(block.next().position());
    else
        _frontier = QTextCursor();
}
