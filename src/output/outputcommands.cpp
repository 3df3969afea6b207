// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "output/outputcommands.h"

#include "documents/documenttext.h"
#include "editor/codeeditor.h"
#include "editor/commandhost.h"
#include "output/hashing.h"
#include "output/printlisting.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace output_commands {

namespace {

enum class Numbers { Cancel, With, Without };

Numbers ask_line_numbers(QWidget *window, const QString &title)
{
    const auto answer
        = QMessageBox::question(window,
                                title,
                                printlisting::line_numbers_question(),
                                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                QMessageBox::No);
    if (answer == QMessageBox::Yes)
        return Numbers::With;
    if (answer == QMessageBox::No)
        return Numbers::Without;
    return Numbers::Cancel;
}

void print_on(const CodeEditor &ed, QPrinter &printer, Numbers numbers)
{
    if (numbers == Numbers::With)
        _print_with_line_numbers(ed, printer);
    else
        ed.document()->print(&printer);
}

} // namespace

void _print_with_line_numbers(const CodeEditor &ed, QPrinter &printer)
{
    printlisting::listing_document(document_text::for_output(*ed.document()))->print(&printer);
}

} // namespace output_commands

using namespace output_commands;

OutputCommands::OutputCommands(CommandHost &host)
    : _host(host)
{}

void OutputCommands::print_document()
{
    CodeEditor *ed = _host.target();
    QWidget *window = _host.dialog_parent();
    if (!ed)
        return;
    const Numbers numbers = ask_line_numbers(window, printlisting::print_question_title());
    if (numbers == Numbers::Cancel)
        return;
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, window);
    if (dialog.exec() != QDialog::Accepted)
        return;
    print_on(*ed, printer, numbers);
}

void OutputCommands::save_as_pdf()
{
    CodeEditor *ed = _host.target();
    QWidget *window = _host.dialog_parent();
    if (!ed) {
        QMessageBox::information(
            window, printlisting::pdf_title(), printlisting::no_document_message());
        return;
    }
    const Numbers numbers = ask_line_numbers(window, printlisting::pdf_question_title());
    if (numbers == Numbers::Cancel)
        return;
    const QString path
        = QFileDialog::getSaveFileName(window,
                                       printlisting::pdf_title(),
                                       printlisting::pdf_file_name(ed->state().path()),
                                       printlisting::pdf_filter());
    if (path.isEmpty())
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    const QDateTime before = QFileInfo(path).lastModified();
    print_on(*ed, printer, numbers);
    // Qt reports nothing when the file cannot be written; a success message for a file that
    // is not there would mislead, so look for it.
    const QFileInfo written(path);
    if (printer.printerState() == QPrinter::Error || !written.isFile() || written.size() == 0
        || (before.isValid() && written.lastModified() < before)) {
        QMessageBox::critical(
            window,
            printlisting::pdf_title(),
            QCoreApplication::translate("output", "Could not write the PDF file:\n%1").arg(path));
        return;
    }
    _host.show_status(printlisting::pdf_saved_status(path), printlisting::status_timeout_ms);
    QMessageBox::information(
        window, printlisting::pdf_title(), printlisting::pdf_saved_message(path));
}

void OutputCommands::compute_hash(const QString &algorithm, bool from_file)
{
    CodeEditor *ed = from_file ? nullptr : _host.target();
    QWidget *window = _host.dialog_parent();
    hashing::HashResult result;
    QString message;
    if (!from_file) {
        if (!ed)
            return;
        result = hashing::hash_text(algorithm, document_text::for_output(*ed->document()));
        message = hashing::document_message(algorithm, result.digest);
    } else {
        const QString path = QFileDialog::getOpenFileName(
            window, hashing::select_file_title(), QString(), hashing::select_file_filter());
        if (path.isEmpty())
            return;
        result = hashing::hash_file(algorithm, path);
        message = hashing::file_message(algorithm, path, result.digest);
    }
    if (!result.ok()) {
        QMessageBox::critical(window, hashing::error_title(), result.error);
        return;
    }
    QApplication::clipboard()->setText(result.digest);
    QMessageBox::information(window, hashing::title(algorithm), message);
    _host.show_status(hashing::copied_status(algorithm), hashing::status_timeout_ms);
}
