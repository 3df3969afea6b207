// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "tasks/editwatch.h"

#include <QTextBlock>
#include <QTextDocument>

EditWatch::EditWatch(QTextDocument *document)
    : _document(document)
    // Made from the last line: a cursor moved from the first line lays that line out, and after
    // a new document the first layout of that line walks all lines once.
    , _probe(document->lastBlock())
    , _count(document->characterCount())
{
    _probe.movePosition(QTextCursor::EndOfBlock);
    _connection = QObject::connect(
        document, &QTextDocument::cursorPositionChanged, document, [this] { _edited = true; });
}

EditWatch::~EditWatch()
{
    QObject::disconnect(_connection);
}

bool EditWatch::edited() const
{
    // Clearing the whole text puts every cursor at the start without reporting it.
    return _edited || !_document || _document->characterCount() != _count;
}
