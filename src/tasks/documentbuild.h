// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QFont>
#include <QString>
#include <QTextOption>

#include <functional>
#include <memory>

class QTextDocument;

// What a new document takes over from the one it replaces, so that the editor need not lay it
// out again for them.
struct DocumentLook
{
    QFont font;
    QTextOption text_option;
    qreal document_margin = 4;

    static DocumentLook of(const QTextDocument &like);
};

// A plain-text document of `text`, built on the calling thread (a worker: a million lines take
// seconds) in pieces of a few milliseconds, with every line's layout object made, undo enabled
// and empty, and not modified. `go_on(done, total)` is asked after each piece; false stops the
// build and gives null. The thread that will use the document moves it there and calls
// finish_plain_document().
std::unique_ptr<QTextDocument>
build_plain_document(QString text,
                     const DocumentLook &look,
                     const std::function<bool(qsizetype done, qsizetype total)> &go_on);

// Gives a built document its layout where the build could not, on the thread that will use it.
void finish_plain_document(QTextDocument &document);
