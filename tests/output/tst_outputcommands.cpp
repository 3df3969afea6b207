// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "app/editormain.h"
#include "dialoganswerer.h"
#include "editor/codeeditor.h"
#include "tasks/longtask.h"
#include "testenv.h"
#include "workspace/workspace.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

namespace {

// The text of a PDF as poppler's pdftotext reads it, page breaks removed.
QString pdf_text(const QString &path)
{
    QProcess process;
    // The final "-" sends the text to standard output, and -layout keeps the spacing of the page,
    // so numbers and code stay on one line.
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // A failure gives a text no document holds, so the comparison fails with a visible cause
    // instead of an empty string.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("<pdftotext failed>");
    return QString::fromUtf8(process.readAllStandardOutput()).remove(QLatin1Char('\f'));
}

} // namespace

// Drives the PDF, print and digest commands of a whole EditorMain window. The answers for the
// dialogs are queued in a DialogAnswerer before the command is called; afterwards the tests look
// at the dialogs seen, the status bar, the clipboard and the files left behind. The cancelling
// tests use the report hook of LongTask to stop the work at its first report.
class TestOutputCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pdf_with_and_without_numbers_data();
    void pdf_with_and_without_numbers();
    void pdf_name_proposal_and_cancel();
    void pdf_without_document();
    void pdf_that_cannot_be_written_is_reported();
    void print_is_cancelled_at_each_step();
    void document_digest_data();
    void document_digest();
    void file_digest_and_errors();
    void pdf_pages_equal_qt_printing_the_document_data();
    void pdf_pages_equal_qt_printing_the_document();
    void cancelled_pdf_export_leaves_no_file_data();
    void cancelled_pdf_export_leaves_no_file();
    void cancelled_digest_changes_nothing_data();
    void cancelled_digest_changes_nothing();
    // Runs after every row, also after one that failed and returned early. The hooks hold
    // references to local variables of the test, so one left in place would write to a variable
    // that is gone.
    void cleanup() { LongTask::set_report_hook({}); }
};

void TestOutputCommands::initTestCase()
{
    vexlin_clear_settings();
}

void TestOutputCommands::pdf_with_and_without_numbers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("expected_lines");
    // The text ends in a break, so the document has a third, empty line. The numbered listing
    // shows it as "3 |"; without numbers it prints nothing.
    const QString text = QStringLiteral("def f():\n    return 1\n");
    QStringList numbered;
    numbered << QStringLiteral("1 | def f():") << QStringLiteral("2 |     return 1")
             << QStringLiteral("3 |");
    QTest::newRow("numbered listing") << "Yes"
                                      << "plain text" << numbered;
    QTest::newRow("numbered listing of a highlighted python document") << "Yes"
                                                                       << "python" << numbered;
    QTest::newRow("the document itself")
        << "No"
        << "python" << QStringList({QStringLiteral("def f():"), QStringLiteral("    return 1")});
}

void TestOutputCommands::pdf_with_and_without_numbers()
{
    QFETCH(QString, answer);
    QFETCH(QString, mode);
    QFETCH(QStringList, expected_lines);
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        VEXLIN_NEEDS("pdftotext is not installed (Debian package poppler-utils)");
    QTemporaryDir dir;
    EditorMain w;
    CodeEditor *ed
        = w.workspace().new_tab(w.workspace().left(), QStringLiteral("def f():\n    return 1\n"));
    ed->set_mode(mode);
    if (mode == QLatin1String("python")) // printed as the editor shows it: wait for the colours
        QTRY_VERIFY(!ed->document()->firstBlock().layout()->formats().isEmpty());
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    DialogAnswerer answerer;
    // One answer for each dialog, in the order they open: the question about numbers, the file
    // dialog, and the closing message.
    answerer.answer(answer);
    answerer.answer_file(pdf);
    answerer.answer(QStringLiteral("OK"));
    w.file_save_as_pdf();
    QCOMPARE(answerer.seen().at(0).title, QStringLiteral("PDF Options"));
    QCOMPARE(answerer.seen().at(0).text,
             QStringLiteral("Include line numbers?\n\nYes = code with line numbers\nNo = document "
                            "without line numbers"));
    QCOMPARE(answerer.seen().at(1).title, QStringLiteral("Save as PDF"));
    QCOMPARE(answerer.last().title, QStringLiteral("Save as PDF"));
    QCOMPARE(answerer.last().text, QStringLiteral("Document saved to:\n") + pdf);
    QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("Saved as PDF: ") + pdf);
    // Written beside and moved into place, yet with the permissions of any new file.
    QFile plain(dir.filePath(QStringLiteral("plain")));
    // A file made in the ordinary way in the same folder shows which permissions a new file gets
    // under the current umask.
    QVERIFY(plain.open(QIODevice::WriteOnly));
    QCOMPARE(QFileInfo(pdf).permissions(), QFileInfo(plain.fileName()).permissions());
    // Hidden files are listed too, so a part left beside the PDF would be noticed even with a
    // leading dot.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList({QStringLiteral("out.pdf"), QStringLiteral("plain")}));
    // pdftotext approximates the spacing, and Qt numbers the pages at the bottom: compare the
    // lines without white space and leave out the page number.
    QStringList lines;
    // Without white space, "2 |     return 1" is compared as "2|return1". Blank lines are dropped.
    for (QString line : pdf_text(pdf).split(QLatin1Char('\n'))) {
        line.remove(QRegularExpression(QStringLiteral("\\s")));
        if (!line.isEmpty())
            lines.append(line);
    }
    // takeLast() checks the page number and removes it at once, so that only document lines
    // remain.
    QCOMPARE(lines.takeLast(), QStringLiteral("1"));
    // QFETCH made a copy of the column's value, so the lines can be changed here without touching
    // the test data.
    for (QString &line : expected_lines)
        line.remove(QLatin1Char(' '));
    QCOMPARE(lines, expected_lines);
}

void TestOutputCommands::pdf_name_proposal_and_cancel()
{
    EditorMain w;
    CodeEditor *ed = w.workspace().new_tab(w.workspace().left(), QStringLiteral("x"));
    // Only the name matters here: the document gets a path, but no such file is read or written.
    ed->state().set_path(QStringLiteral("/somewhere/archive.tar.gz"));
    DialogAnswerer answerer;
    QString proposed;
    answerer.answer(QStringLiteral("No"));
    // The function is given the open dialog, so the proposal can be read there; after the
    // rejection the dialog is no longer at hand.
    answerer.answer(QStringLiteral("reject"), [&proposed](QWidget *d) {
        auto *dialog = qobject_cast<QFileDialog *>(d);
        // value(0) gives an empty string when nothing is selected, and the check on the ending
        // then fails cleanly.
        proposed = dialog->selectedFiles().value(0);
        QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("PDF Files (*.pdf)")});
    });
    w.file_save_as_pdf();
    // Only the last suffix is replaced: "archive.tar.gz" is proposed as "archive.tar.pdf".
    QVERIFY2(proposed.endsWith(QStringLiteral("/archive.tar.pdf")), qPrintable(proposed));
    // The folder of the document is not proposed.
    QVERIFY(!proposed.startsWith(QStringLiteral("/somewhere")));
    QCOMPARE(answerer.seen().size(), 2);
    QVERIFY(w.statusBar()->currentMessage().isEmpty());

    // Cancelling the first question must end the command: one more dialog is seen, 2 + 1 = 3, and
    // no file dialog follows.
    answerer.answer(QStringLiteral("Cancel"));
    w.file_save_as_pdf();
    QCOMPARE(answerer.seen().size(), 3);
}

void TestOutputCommands::pdf_without_document()
{
    EditorMain w;
    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("OK"));
    w.file_save_as_pdf();
    QCOMPARE(answerer.last().title, QStringLiteral("Save as PDF"));
    QCOMPARE(answerer.last().text, QStringLiteral("No document open."));
    w.file_print(); // no document: nothing at all
    // Still the one message box from the PDF command, so printing has opened none.
    QCOMPARE(answerer.seen().size(), 1);
}

void TestOutputCommands::pdf_that_cannot_be_written_is_reported()
{
    QTemporaryDir dir;
    EditorMain w;
    w.workspace().new_tab(w.workspace().left(), QStringLiteral("text"));
    // The folders on the way do not exist, so the file cannot be made there, whatever rights the
    // user has.
    const QString pdf = dir.filePath(QStringLiteral("missing/folder/out.pdf"));
    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("No"));
    answerer.answer_file(pdf);
    answerer.answer(QStringLiteral("OK"));
    w.file_save_as_pdf();
    // The question, the file dialog and the error box; no message of success comes on top.
    QCOMPARE(answerer.seen().size(), 3);
    QCOMPARE(answerer.last().title, QStringLiteral("Save as PDF"));
    QCOMPARE(answerer.last().icon, QStringLiteral("critical"));
    QVERIFY(answerer.last().text.contains(pdf));
    QVERIFY(!w.statusBar()->currentMessage().startsWith(QStringLiteral("Saved as PDF")));
    QVERIFY(!QFile::exists(pdf));
}

void TestOutputCommands::print_is_cancelled_at_each_step()
{
    EditorMain w;
    w.workspace().new_tab(w.workspace().left(), QStringLiteral("text"));
    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("Cancel"));
    w.file_print();
    QCOMPARE(answerer.last().title, QStringLiteral("Print Options"));
    QCOMPARE(answerer.seen().size(), 1);
    // The list of seen dialogs goes on from the first call: 1 + 2 = 3, so the print dialog stands
    // at index 2.
    answerer.answer(QStringLiteral("Yes"));
    answerer.answer(QStringLiteral("reject"));
    w.file_print();
    QCOMPARE(answerer.seen().size(), 3);
    QVERIFY(answerer.seen().at(2).class_name.contains(QStringLiteral("PrintDialog")));
    // No dialog came up for which no answer was queued, so nothing follows the rejected print
    // dialog.
    QVERIFY(answerer.unexpected().isEmpty());
    QVERIFY(w.statusBar()->currentMessage().isEmpty());
}

void TestOutputCommands::document_digest_data()
{
    QTest::addColumn<QString>("algorithm");
    QTest::addColumn<QString>("title");
    // The enumeration is kept as an int in the table and cast back in document_digest().
    QTest::addColumn<int>("qt_algorithm");
    QTest::newRow("md5") << "md5"
                         << "MD5" << int(QCryptographicHash::Md5);
    QTest::newRow("sha1") << "sha1"
                          << "SHA1" << int(QCryptographicHash::Sha1);
    QTest::newRow("sha256") << "sha256"
                            << "SHA256" << int(QCryptographicHash::Sha256);
    QTest::newRow("sha512") << "sha512"
                            << "SHA512" << int(QCryptographicHash::Sha512);
}

void TestOutputCommands::document_digest()
{
    QFETCH(QString, algorithm);
    QFETCH(QString, title);
    QFETCH(int, qt_algorithm);
    EditorMain w;
    // The accented letter and the no-break space take two bytes each in UTF-8.
    // QTextDocument::toPlainText() turns a no-break space into a plain one, so a digest of that
    // text would differ from the expected one.
    const QString text = QStringLiteral("caf\u00e9\nno\u00a0break\n");
    w.workspace().new_tab(w.workspace().left(), text);
    const QString expected = QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Algorithm(qt_algorithm))
            .toHex());
    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("OK"));
    // The second argument chooses the source: false digests the open document, true asks for a
    // file.
    w.compute_hash(algorithm, false);
    QCOMPARE(QApplication::clipboard()->text(), expected);
    QCOMPARE(answerer.last().title, title);
    QCOMPARE(
        answerer.last().text,
        QStringLiteral("%1(document) =\n%2\n\n\u2705 Copied to clipboard.").arg(title, expected));
    QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("%1 copied to clipboard").arg(title));
}

void TestOutputCommands::file_digest_and_errors()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.bin"));
    // One byte more than 65536, with a zero byte inside: reading that stopped at the zero or after
    // the first 65536 bytes would give another digest.
    QByteArray bytes(65537, 'x');
    bytes[70] = '\0';
    {
        // The block closes the file, and so writes out its buffer, before the command reads it.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    EditorMain w; // no document open
    DialogAnswerer answerer;
    answerer.answer_file(path);
    answerer.answer(QStringLiteral("OK"));
    w.compute_hash(QStringLiteral("sha256"), true);
    const QString expected
        = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    QCOMPARE(answerer.seen().at(0).title, QStringLiteral("Select File"));
    QCOMPARE(QApplication::clipboard()->text(), expected);
    QCOMPARE(answerer.last().text,
             QStringLiteral("SHA256(data.bin) =\n%1\n\n\u2705 Copied to clipboard.").arg(expected));
    QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("SHA256 copied to clipboard"));
    // Choosing a file to digest must not change the folder remembered for opening documents.
    QVERIFY(w.settings().last_open_folder.isEmpty());

    // A file that opens but cannot be read (even by root): the error box, clipboard unchanged.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    // Reading begins at address 0 of the process, which is not mapped, so opening works and the
    // first read fails.
    answerer.answer_file(QStringLiteral("/proc/self/mem"));
    answerer.answer(QStringLiteral("OK"));
    w.compute_hash(QStringLiteral("md5"), true);
    QCOMPARE(answerer.last().title, QStringLiteral("Hash Error"));
    QCOMPARE(answerer.last().icon, QStringLiteral("critical"));
    QVERIFY(!answerer.last().text.isEmpty());
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
    // A single answer is queued, for the file dialog: after the rejection no message may open.
    answerer.answer(QStringLiteral("reject"));
    w.compute_hash(QStringLiteral("md5"), true); // cancelled: nothing
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
}

void TestOutputCommands::pdf_pages_equal_qt_printing_the_document_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("tinted");
    QTest::newRow("plain text: rebuilt in the worker") << "Plain Text" << false;
    QTest::newRow("python: the colours go along") << "Python" << false;
    QTest::newRow("formatted characters: copied on the GUI thread") << "Plain Text" << true;
}

// The export prints a copy made elsewhere than QTextDocument::print() would make it: every page
// must still look exactly as that function prints the editor's own document.
void TestOutputCommands::pdf_pages_equal_qt_printing_the_document()
{
    QFETCH(QString, mode);
    QFETCH(bool, tinted);
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        VEXLIN_NEEDS("pdftoppm is not installed (Debian package poppler-utils)");
    QTemporaryDir dir;
    QStringList lines;
    // A tab, an accented letter and a no-break space in every line, so that a copy which loses or
    // replaces one of them looks different. Both %1 are filled with the same number.
    for (int i = 0; i < 150; ++i)
        lines.append(QStringLiteral("def f%1(x):\treturn \"caf\u00E9\u00A0%1\"  # note").arg(i));
    // The long word has no place to break and must be wrapped within itself. U+2028 begins a new
    // line inside the same paragraph, unlike a line feed, which begins a new one.
    lines.append(QString(400, QLatin1Char('w')) + QStringLiteral("\u2028after a line separator"));
    EditorMain w;
    CodeEditor *ed = w.workspace().new_tab(w.workspace().left(), lines.join(QLatin1Char('\n')));
    // Settings the copy must take along: a font and tab stops of the user's choice.
    ed->document()->setDefaultFont(QFont(QStringLiteral("Monospace"), 13));
    QTextOption option = ed->document()->defaultTextOption();
    // Differs from Qt's default of 80, so a copy that left the option behind would move everything
    // after the tabs.
    option.setTabStopDistance(100);
    ed->document()->setDefaultTextOption(option);
    ed->set_mode(mode);
    // The last paragraph is the long word; the one before it is the last line of code. Once that
    // line has colours, the highlighting has reached the end of the code.
    if (mode == QLatin1String("Python"))
        QTRY_VERIFY(!ed->document()->lastBlock().previous().layout()->formats().isEmpty());
    // This background belongs to the document's own character formats, while the colours of a
    // highlighter are kept in the layouts. The selection runs from the start over the first three
    // lines.
    if (tinted) {
        QTextCursor cursor(ed->document());
        cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, 3);
        QTextCharFormat tint;
        tint.setBackground(Qt::cyan);
        cursor.mergeCharFormat(tint);
    }
    const QString ours = dir.filePath(QStringLiteral("ours.pdf"));
    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("No"));
    answerer.answer_file(ours);
    answerer.answer(QStringLiteral("OK"));
    w.file_save_as_pdf();
    QCOMPARE(answerer.last().text, QStringLiteral("Document saved to:\n") + ours);
    const QString qts = dir.filePath(QStringLiteral("qt.pdf"));
    {
        // The block destroys the printer before the PDF is turned into images, so the file is
        // complete by then.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(qts);
        ed->document()->print(&printer);
    }
    // Draws every page as a PNG image at 40 dots per inch and returns the files' bytes in the
    // order of their names. A separate prefix keeps the images of the two PDFs apart in the shared
    // folder.
    const auto pages = [&dir](const QString &pdf, const QString &prefix) {
        QProcess process;
        process.start(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-r"),
                       QStringLiteral("40"),
                       QStringLiteral("-png"),
                       pdf,
                       dir.filePath(prefix)});
        process.waitForFinished(30000);
        QList<QByteArray> images;
        for (const QString &name :
             QDir(dir.path())
                 .entryList({prefix + QStringLiteral("*.png")}, QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                images.append(file.readAll());
        }
        return images;
    };
    const QList<QByteArray> expected = pages(qts, QStringLiteral("qt"));
    // Two empty lists would compare as equal if pdftoppm had failed. At least three pages also
    // make sure that the breaks between pages are compared.
    QVERIFY2(expected.size() >= 3, qPrintable(QString::number(expected.size())));
    QVERIFY(pages(ours, QStringLiteral("ours")) == expected);
}

void TestOutputCommands::cancelled_pdf_export_leaves_no_file_data()
{
    QTest::addColumn<QString>("numbers");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<bool>("print");
    QTest::newRow("with numbers, new file") << "Yes" << false << false;
    QTest::newRow("without numbers, new file") << "No" << false << false;
    QTest::newRow("without numbers, an existing file stays as it was") << "No" << true << false;
    QTest::newRow("Print into a file the print dialog names") << "Yes" << false << true;
}

// Cancelled once the first of several pages is painted: nothing at the destination, no part
// beside it.
void TestOutputCommands::cancelled_pdf_export_leaves_no_file()
{
    QFETCH(QString, numbers);
    QFETCH(bool, existing);
    QFETCH(bool, print);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    if (existing) {
        QFile old(pdf);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older PDF");
    }
    EditorMain w;
    QStringList lines;
    // Enough lines for several pages, so that work is still left when the first report cancels the
    // task.
    for (int i = 0; i < 400; ++i)
        lines.append(QStringLiteral("line %1").arg(i));
    w.workspace().new_tab(w.workspace().left(), lines.join(QLatin1Char('\n')));
    int pages = 0;
    // Called when the task reports progress. It cancels at the first call, and the count shows
    // below that no second report followed.
    LongTask::set_report_hook([&pages](LongTask &task) {
        ++pages;
        task.cancel();
    });
    DialogAnswerer answerer;
    answerer.answer(numbers);
    if (print) {
        // As a user does it: the file entry of the printer list, and a name in the field.
        answerer.answer(QStringLiteral("accept"), [&pdf](QWidget *dialog) {
            auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
            QVERIFY(printers && name);
            // Looked up by a part of its text, as the position of the entry depends on the
            // printers installed.
            const int file_entry = printers->findText(QStringLiteral("PDF"), Qt::MatchContains);
            QVERIFY(file_entry >= 0);
            printers->setCurrentIndex(file_entry);
            name->setText(pdf);
        });
        w.file_print();
    } else {
        // The user has agreed to replace an existing file; the dialog need not ask again.
        answerer.answer_file(pdf, [](QWidget *dialog) {
            // Without this option the dialog would open a question of its own about the existing
            // file, for which no answer is queued.
            qobject_cast<QFileDialog *>(dialog)->setOption(QFileDialog::DontConfirmOverwrite);
        });
        w.file_save_as_pdf();
    }
    QCOMPARE(pages, 1);
    // The question about numbers and the file or print dialog; a cancelled export opens neither a
    // message of success nor an error box.
    QCOMPARE(answerer.seen().size(), 2);
    QVERIFY(w.statusBar()->currentMessage().isEmpty());
    // The folder holds just the older PDF, or nothing at all; hidden files count too.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             existing ? QStringList{QStringLiteral("out.pdf")} : QStringList());
    if (existing) {
        QFile old(pdf);
        QVERIFY(old.open(QIODevice::ReadOnly));
        // The name alone would not show whether the old file had been replaced or cut short, so
        // its contents are compared.
        QCOMPARE(old.readAll(), QByteArray("an older PDF"));
    }
}

void TestOutputCommands::cancelled_digest_changes_nothing_data()
{
    QTest::addColumn<bool>("from_file");
    QTest::newRow("a file") << true;
    QTest::newRow("the document") << false;
}

void TestOutputCommands::cancelled_digest_changes_nothing()
{
    QFETCH(bool, from_file);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.bin"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Three times 65536 bytes and 5 more, so that the first report does not already come at
        // the end of the file.
        f.write(QByteArray(3 * 65536 + 5, 'x'));
    }
    EditorMain w;
    // The document gets the same length as the file, so both rows have work left to cancel.
    w.workspace().new_tab(w.workspace().left(), QString(3 * 65536 + 5, QLatin1Char('x')));
    QApplication::clipboard()->setText(QStringLiteral("before"));
    int reports = 0;
    // Cancels at the first report, as in the PDF test; a second report would raise the count above
    // 1.
    LongTask::set_report_hook([&reports](LongTask &task) {
        ++reports;
        task.cancel();
    });
    DialogAnswerer answerer;
    if (from_file)
        answerer.answer_file(path);
    w.compute_hash(QStringLiteral("sha256"), from_file);
    QCOMPARE(reports, 1);
    // The file row sees only the file dialog and the document row none, so no result or error box
    // opens after the cancelling.
    QCOMPARE(answerer.seen().size(), from_file ? 1 : 0);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
    QVERIFY(w.statusBar()->currentMessage().isEmpty());
}

VEXLIN_TEST_MAIN(TestOutputCommands)
#include "tst_outputcommands.moc"
