// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QString>

class QTextDocument;

// Reading and replacing a document's whole text for the repair commands.
namespace document_text {

// The text with every block break as LF. Unlike QTextDocument::toPlainText, U+00A0 stays as it
// is: the repairs must not turn no-break spaces into spaces behind the user's back.
QString plain(const QTextDocument &document);

// Replaces the whole text in one edit block, so that one undo brings the old text back. The new
// text takes no character format from the old one.
void replace_undoable(QTextDocument &document, const QString &text);

} // namespace document_text
