// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QTextDocument;

// The numbered listing printed with line numbers, the proposed PDF file name, and the texts
// of the Print and Save text as PDF commands.
namespace print_listing {

inline constexpr int status_timeout_ms = 3000;

// "{number} | {line}" for each line of `text` split at every LF, numbers right-aligned in the
// width of the line count. A final LF yields a last, empty line; an empty text one empty line.
QStringList numbered_lines(const QString &text);
// The numbered lines, each one (the last included) ending in LF.
QString numbered_listing(const QString &text);
// A fresh plain text document holding the listing, in default formatting: no colours, the
// default font. The caller prints and discards it.
std::unique_ptr<QTextDocument> listing_document(const QString &text);

// The last component of `path` ("Untitled" when there is no path) without its extension,
// followed by ".pdf". Dots leading the name do not start an extension. A bare name: the save
// dialog starts in its own folder.
QString pdf_file_name(const QString &path);

QString print_question_title();
QString pdf_question_title();
QString line_numbers_question();
QString pdf_title();
QString pdf_filter();
QString no_document_message();
QString pdf_saved_status(const QString &path);
QString pdf_saved_message(const QString &path);

} // namespace print_listing
