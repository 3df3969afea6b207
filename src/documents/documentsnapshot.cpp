// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "documents/documentsnapshot.h"

#include <QElapsedTimer>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// The document's raw text in [from, to). A cursor's selection costs in proportion to its length;
// the document's whole-text readings walk every fragment at once.
QString raw_text(QTextDocument *document, int from, int to)
{
    QTextCursor cursor(document);
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

} // namespace

DocumentSnapshot::DocumentSnapshot(QTextDocument *document, int piece_size)
    : _document(document)
    , _piece_size(qMax(1, piece_size))
{
    connect(document, &QTextDocument::contentsChange, this, &DocumentSnapshot::_patch);
}

int DocumentSnapshot::_end() const
{
    // characterCount() includes the closing block separator, so an empty document counts 1 and
    // ends at 0.
    return _document ? _document->characterCount() - 1 : 0;
}

bool DocumentSnapshot::done() const
{
    return !_document || _copied >= _end();
}

bool DocumentSnapshot::copy_for(qint64 budget_ns)
{
    QElapsedTimer spent;
    spent.start();
    while (!done()) {
        const int to = qMin(_end(), _copied + _piece_size);
        _pieces.append(raw_text(_document, _copied, to));
        _copied = to;
        // Checked after a piece, so even a budget of 0 copies one.
        if (spent.nsecsElapsed() >= budget_ns)
            break;
    }
    return done();
}

QList<QString> DocumentSnapshot::take_pieces()
{
    _copied = 0;
    return std::exchange(_pieces, {});
}

void DocumentSnapshot::_patch(int position, int removed, int added)
{
    // Text from _copied on is read later, in its new state.
    if (position >= _copied)
        return;
    const int end = _end();
    int start = 0;
    for (qsizetype i = 0; i < _pieces.size(); ++i) {
        QString &piece = _pieces[i];
        const int piece_end = start + int(piece.size());
        if (position >= piece_end) {
            start = piece_end;
            continue;
        }
        const int offset = position - start;
        // An edit inside one piece is patched there: with pieces of 10 and 10, replacing 2
        // characters at 12 by 5 makes the second 13 long and _copied 23. The reported `added` may
        // count the closing separator, hence the test against `end`.
        if (position + removed <= piece_end && position + added <= end) {
            piece.replace(offset, removed, raw_text(_document, position, position + added));
            _copied += added - removed;
        } else {
            // Otherwise the copy is cut back to the edit: removing 5 at 8 leaves 8 characters, and
            // copy_for() goes on from there.
            piece.truncate(offset);
            _pieces.erase(_pieces.begin() + i + 1, _pieces.end());
            _copied = position;
        }
        return;
    }
}
