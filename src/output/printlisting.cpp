// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "output/printlisting.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextCursor>
#include <QTextDocument>

namespace print_listing {

// Turns editor text into a numbered plain listing and a document to print, and supplies the PDF
// file name and the dialog texts that go with it. The listing is built in layers: numbered_lines
// splits and numbers the text, numbered_listing joins the result, and listing_document inserts
// that into a new QTextDocument. No state is kept between calls, and each translated text is
// looked up when it is asked for.
QStringList numbered_lines(const QString &text)
{
    // Only LF separates lines: a CR, or U+2029 the editor never produces, stays in its line.
    const QStringList lines = text.split(QLatin1Char('\n'));
    const qsizetype width = QString::number(lines.size()).size();
    QStringList numbered;
    numbered.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        numbered.append(QString::number(i + 1).rightJustified(width, QLatin1Char(' '))
                        + QLatin1String(" | ") + lines.at(i));
    }
    return numbered;
}

QString numbered_listing(const QString &text)
{
    const QStringList lines = numbered_lines(text);
    // A first pass adds up the final size, with 1 more per line for its LF, so that the listing is
    // allocated once.
    qsizetype total = 0;
    for (const QString &line : lines)
        total += line.size() + 1;
    QString listing;
    listing.reserve(total);
    for (const QString &line : lines) {
        listing += line;
        listing += QLatin1Char('\n');
    }
    return listing;
}

std::unique_ptr<QTextDocument> listing_document(const QString &text)
{
    auto document = std::make_unique<QTextDocument>();
    // Inserting rather than setPlainText: the final LF opens one more, empty block, as each
    // line is inserted followed by its own line break.
    QTextCursor cursor(document.get());
    cursor.insertText(numbered_listing(text));
    return document;
}

QString pdf_file_name(const QString &path)
{
    if (path.isEmpty())
        return QCoreApplication::translate("output", "Untitled.pdf");
    // Only Windows has its backslashes converted here; elsewhere a backslash is an ordinary
    // character of the name. Without any "/" the search gives -1, and mid(0) keeps the whole path.
    const QString normal = QDir::fromNativeSeparators(path);
    QString name = normal.mid(normal.lastIndexOf(QLatin1Char('/')) + 1);
    qsizetype first = 0;
    while (first < name.size() && name.at(first) == QLatin1Char('.'))
        ++first;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // ".bashrc" has first 1 and dot 0, so it is not cut and becomes ".bashrc.pdf";
    // "archive.tar.gz" is cut at 11 and becomes "archive.tar.pdf". A name without a dot gives -1
    // and is kept whole.
    if (dot >= first)
        name.truncate(dot);
    return name + QLatin1String(".pdf");
}

QString print_question_title()
{
    return QCoreApplication::translate("output", "Print Options");
}

QString pdf_question_title()
{
    return QCoreApplication::translate("output", "PDF Options");
}

QString line_numbers_question()
{
    return QCoreApplication::translate("output",
                                       "Include line numbers?\n\n"
                                       "Yes = code with line numbers\n"
                                       "No = document without line numbers");
}

QString pdf_title()
{
    return QCoreApplication::translate("output", "Save as PDF");
}

QString pdf_filter()
{
    return QCoreApplication::translate("output", "PDF Files (*.pdf)");
}

QString no_document_message()
{
    return QCoreApplication::translate("output", "No document open.");
}

QString pdf_saved_status(const QString &path)
{
    return QCoreApplication::translate("output", "Saved as PDF: %1").arg(path);
}

QString pdf_saved_message(const QString &path)
{
    return QCoreApplication::translate("output", "Document saved to:\n%1").arg(path);
}

} // namespace print_listing
