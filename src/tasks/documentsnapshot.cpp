// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "tasks/documentsnapshot.h"

#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

// The document's raw text in [from, to), read line by line and fragment by fragment in order,
// counting positions on the way: a cursor's selected text, or asking each fragment where it is,
// looks every fragment up from the root again, ten times slower over a whole document.
QString raw_text(QTextDocument *document, int from, int to)
{
    QString text;
    text.reserve(to - from);
    QTextBlock block = document->findBlock(from);
    int position = block.isValid() ? block.position() : to;
    for (; block.isValid() && position < to; block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd() && position < to; ++it) {
            const QTextFragment fragment = it.fragment();
            const int length = fragment.length();
            const int start = std::max(from, position);
            const int end = std::min(to, position + length);
            if (start < end) {
                const QString part = fragment.text();
                text += QStringView(part).sliced(start - position, end - start);
            }
            position += length;
        }
        // The line break after the line, as the raw text holds it.
        if (position >= from && position < to)
            text += QChar::ParagraphSeparator;
        ++position;
    }
    return text;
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
        if (position + removed <= piece_end && position + added <= end) {
            piece.replace(offset, removed, raw_text(_document, position, position + added));
            _copied += added - removed;
        } else {
            piece.truncate(offset);
            _pieces.erase(_pieces.begin() + i + 1, _pieces.end());
            _copied = position;
        }
        return;
    }
}
