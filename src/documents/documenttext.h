// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QString>
#include <QStringList>

class QTextDocument;

// The whole text of a document, read for one purpose each. A document stores its line breaks as
// U+2029 between blocks; a line separator U+2028 inside a block and a no-break space U+00A0 are
// kept as typed. The readings differ only in what becomes of those, and each difference is
// there for its command:
//
//  reading             U+2029, U+2028   U+00A0         frame markers
//  for_saving          LF               space          LF   (what the editor itself calls its
//                                                            plain text)
//  for_repair          LF               kept           LF   (repairs must not turn no-break
//                                                            spaces into spaces unasked)
//  for_output          LF               kept           kept (the printed and hashed text is
//                                                            the document's own characters)
//  for_search          LF               space          kept (one character for one, so that
//                                                            offsets are editor positions)
//  lines_for_compare   split at U+2029; U+2028 and U+00A0 stay inside their line
namespace document_text {

// Save, the syntax check and Run: QTextDocument::toPlainText, normalised later where saved (and
// there given the document's line-ending style, which no other reading sees).
QString for_saving(const QTextDocument &document);
// The same from the document's raw text (QTextDocument::toRawText), which any thread may map.
QString for_saving(QString raw);
// Fix Garbled Text, Remove Artifacts and the diagnostics.
QString for_repair(const QTextDocument &document);
// The same from the document's raw text (QTextDocument::toRawText), which any thread may map.
QString for_repair(QString raw);
// Print, Save as PDF and the document digests.
QString for_output(const QTextDocument &document);
// The same from the document's raw text (QTextDocument::toRawText), which any thread may map.
QString for_output(QString raw);
// Find and Replace, from the document's raw text; the length never changes.
QString for_search(QString raw);
QString for_search(const QTextDocument &document);
// Run Compare: the texts of the blocks, in one copy of the whole text (asking each block for its
// text walks the fragment tree once per line, about 40 times slower on a million lines).
QStringList lines_for_compare(const QTextDocument &document);
// The same from the document's raw text (QTextDocument::toRawText), which any thread may split.
QStringList lines_for_compare(const QString &raw);

// Replaces the whole text in one edit block, so that one undo brings the old text back. The new
// text takes no character format from the old one.
void replace_undoable(QTextDocument &document, const QString &text);

// What turns a document whose raw text is `raw` into one reading `text` (a file's text as it is
// read, lines ending in LF): the span of the raw text to replace and what to insert there, the
// text that differs between their common start and common end. A file that changed in one line
// becomes an edit of about one line. Neither end cuts a surrogate pair.
struct TextChange
{
    // The document's plain text (for_saving) already equals `text`.
    bool same_plain = false;
    qsizetype from = 0;
    qsizetype removed = 0;
    QString inserted; // as `text` has it, LF for each line break
};
// Costs one pass over both texts: for a large document, run it on a worker.
TextChange change_between(QStringView raw, QStringView text);

} // namespace document_text
