// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "codecs/encodingnames.h"
#include "codecs/textcodec.h"
#include "dialoganswerer.h"
#include "repair/codepoints.h"
#include "repair/fixgarbleddialog.h"
#include "repair/garbledpreviews.h"
#include "testenv.h"
#include "widgetreads.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using garbled_previews::Preview;

using test_widgets::list_texts;
using test_widgets::Statuses;

namespace {

// Rows with texts of the test's choosing: the dialog must not care where they came from.
QList<Preview> rows_with(const QStringList &texts)
{
    // Starts from the fixed list of encodings and replaces just the texts. Where the given list is
    // too short, a row gets its display name plus " text", so rows_with({}) gives each row a text
    // of its own and a preview taken from the wrong row shows up. With {"first", "second"}, row 2
    // reads "UTF-16 text".
    QList<Preview> rows = garbled_previews::row_names();
    for (qsizetype i = 0; i < rows.size(); ++i)
        rows[i].text = texts.value(i, rows[i].display_name + QStringLiteral(" text"));
    return rows;
}

} // namespace

// Each test builds its own dialog and drives it through the widgets it exposes, so no state passes
// from one test to the next. Most tests feed ready-made texts from rows_with(). The two that need
// real decoding write a temporary file, pass it through garbled_previews::read() and hand the
// dialog both the rows and the raw bytes, from which it builds a row when that row is shown.
class TestFixGarbledDialog : public QObject
{
    Q_OBJECT

private slots:
    void layout_and_texts();
    // Qt Test pairs this slot with initial_row() by the _data suffix, so the two must be renamed
    // together.
    void initial_row_data();
    void initial_row();
    void row_change_shows_preview_and_clears_cleaned_flag();
    void clean_artifacts_keeps_cleaned_text_for_the_row();
    void preview_box_never_receives_more_than_2003_characters();
    void use_without_selection_warns_and_stays_open();
    void use_with_selection_accepts();
    void cancel_rejects();
    void take_current_text_moves_it_out();
    void builds_only_the_rows_it_shows();
};

void TestFixGarbledDialog::layout_and_texts()
{
    Statuses statuses;
    FixGarbledDialog dialog(rows_with({}), QStringLiteral("utf-8-sig"), statuses.callback());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Fix Garbled Text - Preview Encodings"));
    QCOMPARE(dialog.size(), QSize(800, 600));
    // The label shows the identifier in upper case, not the display name: "utf-8-sig" becomes
    // "UTF-8-SIG", while its list row reads "UTF-8 with BOM".
    QCOMPARE(dialog.header()->text(),
             QStringLiteral("Select the encoding that displays the text correctly.\n"
                            "Current encoding: UTF-8-SIG"));
    QCOMPARE(list_texts(dialog.encoding_list()).join(QLatin1Char('|')),
             QStringLiteral("UTF-8|UTF-8 with BOM|UTF-16|UTF-16 LE|UTF-16 BE|UTF-32|UTF-32 LE|"
                            "UTF-32 BE|Windows-1252 (CP1252)|Latin-1 (ISO-8859-1)|ASCII"));
    QCOMPARE(dialog.encoding_list()->maximumWidth(), 200);
    QVERIFY(dialog.preview_box()->isReadOnly());
    QCOMPARE(dialog.preview_box()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(dialog.clean_button()->text(), QStringLiteral("Clean Artifacts"));
    QCOMPARE(dialog.clean_button()->toolTip(),
             QStringLiteral("Remove control characters and artifacts from current preview"));
    QCOMPARE(dialog.use_button()->text(), QStringLiteral("Use This Encoding"));
    QCOMPARE(dialog.cancel_button()->text(), QStringLiteral("Cancel"));

    // Top to bottom: label, list beside preview, buttons with the stretch after Clean Artifacts.
    dialog.show();
    // The layout places the widgets when the window is shown, so positions read earlier would mean
    // nothing. x() and y() are relative to the parent widget, which makes the comparisons below
    // valid only while these widgets share a parent.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.header()->y() < dialog.encoding_list()->y());
    QCOMPARE(dialog.encoding_list()->y(), dialog.preview_box()->y());
    QVERIFY(dialog.encoding_list()->x() < dialog.preview_box()->x());
    QVERIFY(dialog.preview_box()->geometry().bottom() < dialog.clean_button()->y());
    // Ordinary spacing between buttons is far below 100 pixels, so a gap this wide shows that the
    // stretch is there.
    QVERIFY(dialog.use_button()->x() - dialog.clean_button()->geometry().right() > 100);
    QVERIFY(dialog.use_button()->x() < dialog.cancel_button()->x());
    // Building and showing the dialog must not report a status.
    QVERIFY(statuses.seen.isEmpty());
}

void TestFixGarbledDialog::initial_row_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("row");
    QTest::newRow("utf-16-le starts on UTF-16 LE") << "utf-16-le"
                                                   << "UTF-16 LE";
    QTest::newRow("cp1252 starts on Windows-1252") << "cp1252"
                                                   << "Windows-1252 (CP1252)";
    QTest::newRow("an unknown identifier starts on UTF-8") << "ebcdic"
                                                           << "UTF-8";
}

void TestFixGarbledDialog::initial_row()
{
    QFETCH(QString, encoding);
    QFETCH(QString, row);
    FixGarbledDialog dialog(rows_with({}), encoding, {});
    QCOMPARE(dialog.encoding_list()->currentItem()->text(), row);
    // The text names its own row, so this fails if the list selects one row while the box shows
    // another.
    QCOMPARE(dialog.preview_box()->toPlainText(), row + QStringLiteral(" text"));
    const int index = dialog.encoding_list()->currentRow();
    // The selected encoding must be the identifier at the same index as the visible name. This
    // also covers the fallback, where the dialog has to answer "utf-8" and not the unknown
    // "ebcdic" it was given.
    QCOMPARE(dialog.selected_encoding(), garbled_previews::row_names()[index].encoding);
    QVERIFY(!dialog.cleaned());
}

void TestFixGarbledDialog::row_change_shows_preview_and_clears_cleaned_flag()
{
    Statuses statuses;
    FixGarbledDialog dialog(rows_with({QStringLiteral("first"), QStringLiteral("second")}),
                            QStringLiteral("utf-8"),
                            statuses.callback());
    dialog.show();
    QCOMPARE(dialog.preview_box()->toPlainText(), QStringLiteral("first"));
    // "first" holds nothing to remove, yet the flag is set: it records that cleaning was
    // requested, not that the text changed.
    QTest::mouseClick(dialog.clean_button(), Qt::LeftButton);
    QVERIFY(dialog.cleaned());
    QTest::keyClick(dialog.encoding_list(), Qt::Key_Down);
    QCOMPARE(dialog.encoding_list()->currentRow(), 1);
    QCOMPARE(dialog.preview_box()->toPlainText(), QStringLiteral("second"));
    QCOMPARE(dialog.selected_encoding(), QStringLiteral("utf-8-sig"));
    QVERIFY(!dialog.cleaned());
}

void TestFixGarbledDialog::clean_artifacts_keeps_cleaned_text_for_the_row()
{
    Statuses statuses;
    // The bell character is dropped and CR LF becomes LF, while the letters "CR" are plain text
    // and stay.
    const QString dirty = QStringLiteral("bell\u0007 and CR\r\nend");
    FixGarbledDialog dialog(
        rows_with({dirty, QStringLiteral("other")}), QStringLiteral("utf-8"), statuses.callback());
    dialog.show();
    QTest::mouseClick(dialog.clean_button(), Qt::LeftButton);
    const QString cleaned = QStringLiteral("bell and CR\nend");
    QCOMPARE(dialog.preview_box()->toPlainText(), cleaned);
    // The edit widget splits text into lines by itself, so the box alone would not prove that the
    // CR is gone. The stored text does.
    QCOMPARE(dialog.stored_text(0), cleaned);
    QVERIFY(dialog.cleaned());
    // Comparing the whole list also proves that one click reports exactly one status.
    QCOMPARE(statuses.seen, QStringList{QStringLiteral("Artifacts removed from preview | 2000")});

    // Leaving the row and coming back must show the cleaned text, since cleaning replaces what is
    // stored for that row. The flag is a different matter: a row change clears it, and returning
    // to a cleaned row does not set it again.
    dialog.encoding_list()->setCurrentRow(1);
    dialog.encoding_list()->setCurrentRow(0);
    QCOMPARE(dialog.preview_box()->toPlainText(), cleaned);
    QCOMPARE(dialog.stored_text(0), cleaned);
    QCOMPARE(dialog.stored_text(1), QStringLiteral("other"));
    QVERIFY(!dialog.cleaned());
}

void TestFixGarbledDialog::preview_box_never_receives_more_than_2003_characters()
{
    // Every row of a real file of 300,000 characters, among them characters outside the BMP.
    QTemporaryDir dir(vexlin_test_root() + QStringLiteral("/tmp/fixgarbled-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("big.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A line has 12 characters once CR LF counts as one, so 25,000 lines give 300,000. In UTF-8 a
    // line takes 17 bytes, 425,000 in all, so even at four bytes per character the UTF-32 rows
    // have far more than 2000 characters to cut.
    file.write(*text_codec::encode(QStringLiteral("line \U0001F600 caf\u00E9\r\n").repeated(25000),
                                   QStringLiteral("utf-8")));
    // Closing flushes the buffered bytes, so that read() finds the complete file.
    file.close();

    // The rows of the legacy encodings are built from the file's bytes as each is shown.
    const garbled_previews::Previews previews = garbled_previews::read(path);
    FixGarbledDialog dialog(previews.rows, QStringLiteral("utf-8"), {}, nullptr, previews.bytes);
    QCOMPARE(dialog.encoding_list()->count(), 11 + legacy_encodings().size());
    for (int row = 0; row < dialog.encoding_list()->count(); ++row) {
        dialog.encoding_list()->setCurrentRow(row);
        const QString shown = dialog.preview_box()->toPlainText();
        // The limit is 2000 characters plus three dots. It is counted in code points, because
        // QString::size() would count each emoji as two.
        QVERIFY2(code_points::count(shown) <= 2003, qPrintable(QString::number(row)));
        // The stored text stays whole and only the box gets the cut copy. Being longer than 2000
        // is also what entitles the next check to expect the dots.
        QVERIFY(code_points::count(dialog.stored_text(row)) > 2000);
        QVERIFY(shown.endsWith(QStringLiteral("...")));
        QCOMPARE(shown, garbled_previews::preview_box_text(dialog.stored_text(row)));
        // Cleaning refills the box and must keep to the same limit. The dialog has no status
        // callback here, so the click must work without one.
        QTest::mouseClick(dialog.clean_button(), Qt::LeftButton);
        QVERIFY(code_points::count(dialog.preview_box()->toPlainText()) <= 2003);
    }
}

void TestFixGarbledDialog::use_without_selection_warns_and_stays_open()
{
    // With no rows there is no current item, which is the one state in which Use has nothing to
    // accept.
    FixGarbledDialog dialog({}, QStringLiteral("utf-8"), {});
    dialog.show();
    QCOMPARE(dialog.encoding_list()->count(), 0);
    QVERIFY(dialog.preview_box()->toPlainText().isEmpty());
    QVERIFY(dialog.selected_encoding().isEmpty());

    DialogAnswerer answerer;
    // The answer is set before the click so that it is ready when the warning opens.
    answerer.answer(QStringLiteral("OK"));
    QTest::mouseClick(dialog.use_button(), Qt::LeftButton);
    QTRY_COMPARE(answerer.seen().size(), qsizetype(1));
    const SeenDialog box = answerer.last();
    QCOMPARE(box.title, QStringLiteral("No Selection"));
    QCOMPARE(box.text, QStringLiteral("Please select an encoding first."));
    QCOMPARE(box.icon, QStringLiteral("warning"));
    // A dialog's result is Rejected from the start, so the result alone would not tell whether it
    // was closed. Visibility does.
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(answerer.unexpected().isEmpty());
}

void TestFixGarbledDialog::use_with_selection_accepts()
{
    FixGarbledDialog dialog(rows_with({}), QStringLiteral("latin-1"), {});
    dialog.show();
    QTest::mouseClick(dialog.use_button(), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The choice must still be readable after the dialog has closed.
    QCOMPARE(dialog.selected_encoding(), QStringLiteral("latin-1"));
}

void TestFixGarbledDialog::cancel_rejects()
{
    FixGarbledDialog dialog(rows_with({}), QStringLiteral("latin-1"), {});
    dialog.show();
    QTest::mouseClick(dialog.cancel_button(), Qt::LeftButton);
    // Rejected is also the initial result, so it is the hidden window that proves Cancel did
    // something.
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void TestFixGarbledDialog::take_current_text_moves_it_out()
{
    FixGarbledDialog dialog(
        rows_with({QStringLiteral("a"), QStringLiteral("b")}), QStringLiteral("utf-8-sig"), {});
    // The dialog starts on row 1, whose text is handed over and leaves the row empty. A second
    // call for the same row would find nothing, and the other rows keep their texts.
    QCOMPARE(dialog.take_current_text(), QStringLiteral("b"));
    QVERIFY(dialog.stored_text(1).isEmpty());
    QCOMPARE(dialog.stored_text(0), QStringLiteral("a"));
}

void TestFixGarbledDialog::builds_only_the_rows_it_shows()
{
    QTemporaryDir dir(vexlin_test_root() + QStringLiteral("/tmp/fixgarbled-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("ascii.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Pure ASCII reads alike in all three encodings used below, which makes their rows candidates
    // for sharing one text. The form feed gives Clean Artifacts something to remove.
    file.write(QByteArray("page\f and text\n").repeated(1000));
    file.close();

    const garbled_previews::Previews previews = garbled_previews::read(path);
    const int rows = int(previews.rows.size());
    const int cp1252 = int(garbled_previews::initial_row(previews.rows, QStringLiteral("cp1252")));
    const int latin1 = int(garbled_previews::initial_row(previews.rows, QStringLiteral("latin-1")));
    const int cp1251 = int(garbled_previews::initial_row(previews.rows, QStringLiteral("cp1251")));
    // initial_row() answers 0 for an identifier it does not find and -1 for an empty list, so a
    // value above 0 means the row really exists.
    QVERIFY(cp1252 > 0 && latin1 > 0 && cp1251 > 0);
    FixGarbledDialog dialog(previews.rows, QStringLiteral("cp1252"), {}, nullptr, previews.bytes);
    dialog.show();
    QCOMPARE(dialog.encoding_list()->count(), rows);
    QCOMPARE(dialog.built_rows(), qsizetype(1));
    QCOMPARE(dialog.encoding_list()->currentRow(), cp1252);
    const QString text = QStringLiteral("page\f and text\n").repeated(1000);
    // The text has 15,000 characters and the box shows a cut copy, so just its start is compared
    // here and the whole text through stored_text().
    QVERIFY(dialog.preview_box()->toPlainText().startsWith(QStringLiteral("page")));
    QCOMPARE(dialog.stored_text(cp1252), text);

    dialog.encoding_list()->setCurrentRow(cp1251);
    QCOMPARE(dialog.built_rows(), qsizetype(2));
    QCOMPARE(dialog.stored_text(cp1251), text);

    // A cleaned row's text is not handed to a row that reads alike.
    dialog.encoding_list()->setCurrentRow(cp1252);
    QTest::mouseClick(dialog.clean_button(), Qt::LeftButton);
    QCOMPARE(dialog.stored_text(cp1252), QStringLiteral("page and text\n").repeated(1000));
    dialog.encoding_list()->setCurrentRow(latin1);
    QCOMPARE(dialog.built_rows(), qsizetype(3));
    QCOMPARE(dialog.stored_text(latin1), text);
    // Reading a stored text must not build a row, so the count stays at three: cp1252, cp1251 and
    // latin-1. Going back to cp1252 earlier did not count again either.
    QCOMPARE(dialog.built_rows(), qsizetype(3));
}

// The class with Q_OBJECT is declared in this source file, so its moc output has to be included
// below, under a name that follows the file's.
VEXLIN_TEST_MAIN(TestFixGarbledDialog)
#include "tst_fixgarbleddialog.moc"
