// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "repair/documenttext.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace document_text {

QString plain(const QTextDocument &document)
{
    QString text = document.toRawText();
    // What toPlainText maps to LF: the two frame markers and the two separators.
    std::replace_if(
        text.begin(),
        text.end(),
        [](QChar c) {
            const char16_t u = c.unicode();
            return u == 0xFDD0 || u == 0xFDD1 || u == QChar::ParagraphSeparator
                   || u == QChar::LineSeparator;
        },
        QChar(u'\n'));
    return text;
}

void replace_undoable(QTextDocument &document, const QString &text)
{
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    cursor.insertText(text, QTextCharFormat());
    cursor.endEditBlock();
}

} // namespace document_text
