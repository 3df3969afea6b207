// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QTextCursor>

class QTextDocument;

// Tells whether a document's text was edited since the watch began: a command that read the
// text and later places ranges in it must not place them in another text. A long command's
// dialog keeps the user's input away, but a file reloaded from disk may still replace the text
// meanwhile. Changes of formats alone (colouring) leave the text's positions as they were and
// do not count.
class EditWatch
{
public:
    explicit EditWatch(QTextDocument *document);
    ~EditWatch();
    Q_DISABLE_COPY_MOVE(EditWatch)

    // Also true once the document is gone.
    bool edited() const;

private:
    QPointer<QTextDocument> _document;
    // Every edit of the text moves a cursor at the end, and the document reports each cursor an
    // edit moved; a change of formats moves none.
    QTextCursor _probe;
    QMetaObject::Connection _connection;
    int _count;
    bool _edited = false;
};
