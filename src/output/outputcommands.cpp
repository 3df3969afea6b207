// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "output/outputcommands.h"

#include "documents/documenttext.h"
#include "editor/codeeditor.h"
#include "output/hashing.h"
#include "output/printlisting.h"
#include "tasks/documenttasks.h"
#include "tasks/longtask.h"
#include "workspace/commandhost.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

#include <cstdio>
#include <memory>
#include <optional>
#include <utility>

#include <sys/stat.h>

namespace output_commands {

namespace {

enum class Numbers { Cancel, With, Without };

Numbers ask_line_numbers(QWidget *window, const QString &title)
{
    const auto answer
        = QMessageBox::question(window,
                                title,
                                print_listing::line_numbers_question(),
                                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                QMessageBox::No);
    if (answer == QMessageBox::Yes)
        return Numbers::With;
    if (answer == QMessageBox::No)
        return Numbers::Without;
    return Numbers::Cancel;
}

// A printer that reports each finished page to the task and stops the print run (aborting the
// job, so no printer gets a part of it) once the task is cancelled.
class PagedPrinter : public QPrinter
{
public:
    PagedPrinter()
        : QPrinter(QPrinter::HighResolution)
    {}

    bool newPage() override
    {
        ++_pages;
        if (task && !task->report(_pages, 0)) {
            abort();
            return false;
        }
        return QPrinter::newPage();
    }

    LongTask *task = nullptr;

private:
    qint64 _pages = 0;
};

// Whether any character or block of `document` is formatted: pasted rich text, issue tints.
bool has_formatting(const QTextDocument &document)
{
    const QList<QTextFormat> formats = document.allFormats();
    for (const QTextFormat &format : formats) {
        if ((format.isCharFormat() || format.isBlockFormat()) && format.propertyCount() > 0)
            return true;
    }
    return false;
}

// Prints on a worker thread what QTextDocument::print() of the editor's document (or of the
// numbered listing) prints: the document is read on the GUI
// thread (the editor's own document belongs to it), a few milliseconds at a time, and laid out
// and painted in the worker.
// False when the user cancelled.
bool print_in_worker(const CodeEditor &ed, PagedPrinter &printer, Numbers numbers, LongTask &task)
{
    printer.task = &task;
    if (numbers == Numbers::With) {
        std::optional<QString> raw = read_raw_text(*ed.document(), task);
        return raw && task.run_in_worker([&](LongTask &) {
            print_listing::listing_document(
                document_text::for_output(*std::exchange(raw, std::nullopt)))
                ->print(&printer);
        });
    }
    // QTextDocument::print() copies the blocks' colours into its own copy; ours carries them so
    // that its copy gets them too. Only a highlighter gives blocks colours (and takes them all
    // away when it goes): without one there is nothing to carry, and asking each block would
    // give each a layout of its own.
    const QTextDocument &source = *ed.document();
    QList<std::pair<int, QList<QTextLayout::FormatRange>>> colours;
    for (QTextBlock block = source.firstBlock(); ed.highlighter() && block.isValid();
         block = block.next()) {
        QList<QTextLayout::FormatRange> formats = block.layout()->formats();
        if (!formats.isEmpty())
            colours.append({block.blockNumber(), std::move(formats)});
    }
    if (has_formatting(source)) {
        // Rich formatting only QTextDocument::clone() copies faithfully; it costs the GUI thread
        // about 20 ms per thousand lines.
        std::unique_ptr<QTextDocument> copy(source.clone());
        for (const auto &[number, formats] : colours)
            copy->findBlockByNumber(number).layout()->setFormats(formats);
        QTextDocument *document = copy.get();
        return task.run_in_worker(
            [&](LongTask &) {
                // Destroyed on the worker's thread, where its layout's timers run.
                std::unique_ptr<QTextDocument> owned(document);
                owned->print(&printer);
            },
            copy.release());
    }
    // What clone() copies of a plain document, read here and rebuilt in the worker.
    const std::optional<QString> raw = read_raw_text(*ed.document(), task);
    if (!raw)
        return false;
    const QFont font = source.defaultFont();
    const QTextOption option = source.defaultTextOption();
    const qreal indent = source.indentWidth();
    const QSizeF page = source.pageSize();
    const QTextFrameFormat frame = source.rootFrame()->frameFormat();
    return task.run_in_worker([&](LongTask &) {
        QTextDocument copy;
        if (!raw->isEmpty())
            QTextCursor(&copy).insertText(*raw);
        copy.rootFrame()->setFrameFormat(frame);
        copy.setPageSize(page);
        copy.setIndentWidth(indent);
        copy.setDefaultTextOption(option);
        copy.setDefaultFont(font);
        for (const auto &[number, formats] : colours)
            copy.findBlockByNumber(number).layout()->setFormats(formats);
        copy.print(&printer);
    });
}

// The permissions a file created by the printer itself would have had.
QFile::Permissions new_file_permissions(const QString &path)
{
    if (QFileInfo::exists(path))
        return QFileInfo(path).permissions();
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t mode = 0666 & ~mask;
    QFile::Permissions permissions;
    const std::pair<mode_t, QFile::Permissions> bits[] = {
        {S_IRUSR, QFile::ReadOwner | QFile::ReadUser},
        {S_IWUSR, QFile::WriteOwner | QFile::WriteUser},
        {S_IRGRP, QFile::ReadGroup},
        {S_IWGRP, QFile::WriteGroup},
        {S_IROTH, QFile::ReadOther},
        {S_IWOTH, QFile::WriteOther},
    };
    for (const auto &[bit, permission] : bits) {
        if (mode & bit)
            permissions |= permission;
    }
    return permissions;
}

enum class Written { Cancelled, Failed, Complete };

// Prints into a file beside `path` and moves it there only when complete: a cancelled or failed
// run leaves no file, and an existing one stays as it was.
Written print_into_file(const CodeEditor &ed,
                        PagedPrinter &printer,
                        Numbers numbers,
                        const QString &path,
                        QWidget *window,
                        const QString &label)
{
    const QFileInfo destination(path);
    QTemporaryFile reserved(destination.absolutePath() + QStringLiteral("/.")
                            + destination.fileName() + QStringLiteral(".XXXXXX"));
    if (!reserved.open())
        return Written::Failed;
    const QString partial = reserved.fileName();
    reserved.close();
    printer.setOutputFileName(partial);
    {
        LongTask task(window, label);
        if (!print_in_worker(ed, printer, numbers, task))
            return Written::Cancelled;
    }
    // Qt reports nothing when the file cannot be written; a success message for a file that
    // is not there would mislead, so look for it.
    const QFileInfo written(partial);
    if (printer.printerState() == QPrinter::Error || !written.isFile() || written.size() == 0
        || !QFile::setPermissions(partial, new_file_permissions(path))
        || std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData())
               != 0)
        return Written::Failed;
    reserved.setAutoRemove(false);
    return Written::Complete;
}

} // namespace

void _print_with_line_numbers(const CodeEditor &ed, QPrinter &printer)
{
    print_listing::listing_document(document_text::for_output(*ed.document()))->print(&printer);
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
    const Numbers numbers = ask_line_numbers(window, print_listing::print_question_title());
    if (numbers == Numbers::Cancel)
        return;
    PagedPrinter printer;
    QPrintDialog dialog(&printer, window);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString label = QCoreApplication::translate("output", "Printing\u2026");
    // Printing to a file the dialog named: no half-written file either.
    if (!printer.outputFileName().isEmpty())
        print_into_file(*ed, printer, numbers, printer.outputFileName(), window, label);
    else {
        LongTask task(window, label);
        print_in_worker(*ed, printer, numbers, task);
    }
}

void OutputCommands::save_as_pdf()
{
    CodeEditor *ed = _host.target();
    QWidget *window = _host.dialog_parent();
    if (!ed) {
        QMessageBox::information(
            window, print_listing::pdf_title(), print_listing::no_document_message());
        return;
    }
    const Numbers numbers = ask_line_numbers(window, print_listing::pdf_question_title());
    if (numbers == Numbers::Cancel)
        return;
    const QString path
        = QFileDialog::getSaveFileName(window,
                                       print_listing::pdf_title(),
                                       print_listing::pdf_file_name(ed->state().path()),
                                       print_listing::pdf_filter());
    if (path.isEmpty())
        return;
    PagedPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    const Written written
        = print_into_file(*ed,
                          printer,
                          numbers,
                          path,
                          window,
                          QCoreApplication::translate("output", "Writing the PDF\u2026"));
    if (written == Written::Cancelled)
        return;
    if (written == Written::Failed) {
        QMessageBox::critical(
            window,
            print_listing::pdf_title(),
            QCoreApplication::translate("output", "Could not write the PDF file:\n%1").arg(path));
        return;
    }
    _host.show_status(print_listing::pdf_saved_status(path), print_listing::status_timeout_ms);
    QMessageBox::information(
        window, print_listing::pdf_title(), print_listing::pdf_saved_message(path));
}

void OutputCommands::hash_text_stream(const QString &algorithm, const hashing::TextStream &stream)
{
    QWidget *window = _host.dialog_parent();
    hashing::HashResult result;
    {
        LongTask task(window,
                      QCoreApplication::translate("output", "Computing the %1 digest\u2026")
                          .arg(hashing::title(algorithm)));
        if (!task.run_in_worker([&](LongTask &task) {
                result
                    = hashing::hash_stream(algorithm, stream, [&task](qint64 done, qint64 total) {
                          return task.report(done, total);
                      });
            }))
            return;
    }
    if (!result.ok()) {
        QMessageBox::critical(window, hashing::error_title(), result.error);
        return;
    }
    QApplication::clipboard()->setText(result.digest);
    QMessageBox::information(
        window, hashing::title(algorithm), hashing::document_message(algorithm, result.digest));
    _host.show_status(hashing::copied_status(algorithm), hashing::status_timeout_ms);
}

void OutputCommands::compute_hash(const QString &algorithm, bool from_file)
{
    CodeEditor *ed = from_file ? nullptr : _host.target();
    QWidget *window = _host.dialog_parent();
    hashing::HashResult result;
    QString message;
    const auto progress = [](LongTask &task) {
        return [&task](qint64 done, qint64 total) {
            return task.report(done, total);
        };
    };
    const QString label = QCoreApplication::translate("output", "Computing the %1 digest\u2026")
                              .arg(hashing::title(algorithm));
    if (!from_file) {
        if (!ed)
            return;
        {
            LongTask task(window, label);
            // Only the reading belongs to the GUI thread, which owns the document.
            std::optional<QString> raw = read_raw_text(*ed->document(), task);
            if (!raw || !task.run_in_worker([&](LongTask &task) {
                    const QString text
                        = document_text::for_output(*std::exchange(raw, std::nullopt));
                    result = hashing::hash_text(algorithm, text, progress(task));
                }))
                return;
        }
        message = hashing::document_message(algorithm, result.digest);
    } else {
        const QString path = QFileDialog::getOpenFileName(
            window, hashing::select_file_title(), QString(), hashing::select_file_filter());
        if (path.isEmpty())
            return;
        {
            LongTask task(window, label);
            if (!task.run_in_worker([&](LongTask &task) {
                    result = hashing::hash_file(algorithm, path, progress(task));
                }))
                return;
        }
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
