// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QTextDocument;

// A copy of a document's raw text (block breaks as U+2029) taken a few milliseconds at a time,
// so that copying a large document never stalls the GUI thread: reading a 50 MB document's
// whole text at once takes about a quarter of a second. Edits between the steps are followed:
// a change inside one copied piece is patched in place, any other change in the copied part
// takes the copy back to where the change starts. Qt announces changes only for a document
// with a layout, as every editor's document has.
class DocumentSnapshot : public QObject
{
    Q_OBJECT
public:
    explicit DocumentSnapshot(QTextDocument *document, int piece_size = 32 * 1024);

    // Copies pieces until `budget_ns` has been spent (at least one piece); true when the whole
    // text is copied, or the document has gone.
    bool copy_for(qint64 budget_ns);
    bool done() const;
    // Characters copied so far, of the document's characterCount() - 1.
    int copied() const { return _copied; }
    // The copied text in its pieces, joined in order; valid once done().
    QList<QString> take_pieces();

private:
    void _patch(int position, int removed, int added);
    int _end() const;

    QPointer<QTextDocument> _document;
    QList<QString> _pieces;
    int _copied = 0;
    int _piece_size;
};
