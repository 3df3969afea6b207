// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "documents/editwatch.h"

#include <QTextDocument>

EditWatch::EditWatch(QTextDocument *document)
    : _document(document)
    , _probe(document)
    , _count(document->characterCount())
{
    _probe.movePosition(QTextCursor::End);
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
