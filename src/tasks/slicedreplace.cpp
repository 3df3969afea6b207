// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "tasks/slicedreplace.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include <utility>

// Replaces a list of spans in a text editor, one bounded slice per call, and can take the
// replacement back. Construction notes the cursor's anchor and position before any edit. step()
// then counts _remaining down through the list, and done() tells it whether to open the edit block
// or join the earlier one. Because the slices form one undo step, take_back() needs a single undo
// before it restores the noted cursor.
SlicedReplace::SlicedReplace(QPlainTextEdit &ed,
                             QList<QPair<int, int>> occurrences,
                             QString replacement)
    : SlicedReplace(ed, std::move(occurrences), QStringList{std::move(replacement)})
{}

SlicedReplace::SlicedReplace(QPlainTextEdit &ed,
                             QList<QPair<int, int>> occurrences,
                             QStringList replacements)
    : _ed(ed)
    , _occurrences(std::move(occurrences))
    , _replacements(std::move(replacements))
    , _remaining(_occurrences.size())
    , _anchor(ed.textCursor().anchor())
    , _position(ed.textCursor().position())
{}

bool SlicedReplace::step(bool unbounded)
{
    if (_remaining == 0)
        return true;
    QTextCursor cursor = _ed.textCursor();
    if (done() == 0)
        cursor.beginEditBlock();
    else
        cursor.joinPreviousEditBlock();
    QElapsedTimer clock;
    clock.start();
    for (qsizetype count = 0; _remaining > 0; ++count) {
        // With time to spare, 2500 occurrences take slices of 1000, 1000 and 500.
        if (!unbounded && (count == slice_count || clock.nsecsElapsed() >= slice_ns))
            break;
        // The decrement comes first, so _remaining is now this occurrence's own index, also used
        // to pick its replacement below.
        const auto [offset, length] = _occurrences.at(--_remaining);
        cursor.setPosition(offset);
        cursor.setPosition(offset + length, QTextCursor::KeepAnchor);
        cursor.insertText(_replacements.size() == 1 ? _replacements.first()
                                                    : _replacements.at(_remaining));
    }
    cursor.endEditBlock();
    return _remaining == 0;
}

void SlicedReplace::take_back()
{
    if (done() == 0)
        return;
    QTextDocument *document = _ed.document();
    document->undo();
    // The redo history went with the first edit; the taken-back replacement must not be
    // redoable either.
    document->clearUndoRedoStacks(QTextDocument::RedoStack);
    // done() is 0 again, so a later step() opens a new edit block.
    _remaining = _occurrences.size();
    QTextCursor cursor = _ed.textCursor();
    cursor.setPosition(_anchor);
    cursor.setPosition(_position, QTextCursor::KeepAnchor);
    _ed.setTextCursor(cursor);
}
