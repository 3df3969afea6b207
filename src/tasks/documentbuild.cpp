// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "tasks/documentbuild.h"

#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace {

// Characters inserted into the document between two looks at cancel: a few milliseconds of work.
constexpr qsizetype build_piece = qsizetype(256) * 1024;

qsizetype piece_end(const QString &text, qsizetype from)
{
    qsizetype end = std::min(text.size(), from + build_piece);
    if (end == text.size())
        return end;
    const qsizetype line_end = text.lastIndexOf(QLatin1Char('\n'), end - 1);
    if (line_end >= from)
        return line_end + 1;
    // One line longer than a piece: cut anywhere but inside a surrogate pair.
    if (text.at(end - 1).isHighSurrogate())
        --end;
    return end;
}

} // namespace

DocumentLook DocumentLook::of(const QTextDocument &like)
{
    return {like.defaultFont(), like.defaultTextOption(), like.documentMargin()};
}

std::unique_ptr<QTextDocument>
build_plain_document(QString text,
                     const DocumentLook &look,
                     const std::function<bool(qsizetype done, qsizetype total)> &go_on)
{
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    document->setDefaultFont(look.font);
    document->setDefaultTextOption(look.text_option);
    document->setDocumentMargin(look.document_margin);
    QTextCursor cursor(document.get());
    const qsizetype total = text.size();
    for (qsizetype from = 0; from < total;) {
        const qsizetype to = piece_end(text, from);
        cursor.insertText(text.sliced(from, to - from));
        from = to;
        if (!go_on(from, total))
            return nullptr;
    }
    text = QString();
    // The editor that takes the document lays out every line anew and makes each line's layout
    // object where it is missing: about a second of the GUI thread for a million lines, measured.
    // Made here, they leave it a walk over the lines.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        block.layout();
    // Given only now, and only here to a document of several lines: a layout lays out a line
    // that alone changed (while text goes in, or a document of one line when it arrives) with
    // fonts of this thread, which end with it. finish_plain_document() gives the others theirs.
    if (document->blockCount() > 1)
        document->setDocumentLayout(new QPlainTextDocumentLayout(document.get()));
    document->setUndoRedoEnabled(true);
    document->setModified(false);
    return document;
}

void finish_plain_document(QTextDocument &document)
{
    if (!document.findChild<QPlainTextDocumentLayout *>())
        document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
}
