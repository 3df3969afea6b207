// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "dialoganswerer.h"
#include "repair/diagnosticsdialog.h"
#include "repair/encodingissues.h"
#include "repair/encodingrepair.h"
#include "testenv.h"
#include "texts.h"
#include "widgetreads.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using test_texts::with_nuls;
using test_widgets::list_texts;
using test_widgets::Statuses;

// Drives DiagnosticsDialog as a user would, checking its texts, layout, row marks, details box,
// clipboard report, repair and closing. Each test puts damaged text in its own QPlainTextEdit,
// runs encoding_issues::detect on it and hands the issues and the editor to a dialog. Where a
// message box will open, a DialogAnswerer is given its answer before the triggering action and
// then reports what the box showed. A Statuses object records status messages where these matter;
// other tests pass an empty callback.
class TestDiagnosticsDialog : public QObject
{
    Q_OBJECT

private slots:
    void layout_and_texts();
    // Qt Test runs a slot ending in _data first, then calls the slot of the same name once for
    // every row it added.
    void rows_carry_their_severity_data();
    void rows_carry_their_severity();
    void double_click_shows_details();
    void copy_report_keeps_the_dialog_open();
    void repair_is_one_undo_step_data();
    void repair_is_one_undo_step();
    void repair_reads_the_editor_afresh();
    void nothing_to_repair_leaves_dialog_and_text();
    void close_rejects();
};

void TestDiagnosticsDialog::layout_and_texts()
{
    // The tilde becomes one NUL, so this text holds two problems: a leading byte order mark and a
    // single NUL. The rows expected below list the NUL first, although the mark comes first in the
    // text.
    QPlainTextEdit editor(with_nuls(QStringLiteral("\uFEFFa~")));
    const auto issues = encoding_issues::detect(editor.toPlainText());
    DiagnosticsDialog dialog(issues, QStringLiteral("notes.txt"), &editor, {});
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Encoding Issues \u2014 notes.txt"));
    QCOMPARE(dialog.size(), QSize(700, 450));
    QCOMPARE(dialog.layout()->spacing(), 10);
    QCOMPARE(
        dialog.styleSheet(),
        QStringLiteral("QListWidget { border: 1px solid #ccc; font-size: 10pt; }\n"
                       "QListWidget::item { padding: 10px; }\n"
                       "QPushButton { padding: 8px 16px; border-radius: 4px; font-size: 10pt; }\n"
                       "QLabel { padding: 8px; font-size: 11pt; }"));
    QCOMPARE(dialog.header()->text(),
             QStringLiteral("<b>Found 2 encoding issue(s) in notes.txt</b>"));
    QCOMPARE(dialog.header()->textFormat(), Qt::RichText);
    QCOMPARE(
        list_texts(dialog.issue_list()),
        (QStringList{
            QStringLiteral("\u26A0\uFE0F Null Bytes: Found 1 null bytes (possible binary data)"),
            QStringLiteral("\u26A0\uFE0F UTF-8 BOM: File starts with byte order mark")}));

    // The hint label is found by elimination: the dialog's one label besides the header. With a
    // further label in the dialog, the loop would keep whichever came last.
    QLabel *hint = nullptr;
    for (QLabel *label : dialog.findChildren<QLabel *>()) {
        if (label != dialog.header())
            hint = label;
    }
    QVERIFY(hint);
    QCOMPARE(hint->text(),
             QStringLiteral("Click 'Attempt Auto-Repair' to automatically fix detected issues."));
    QCOMPARE(hint->styleSheet(), QStringLiteral("font-style: italic; color: #888;"));

    QCOMPARE(dialog.repair_button()->text(), QStringLiteral("\U0001F527 Attempt Auto-Repair"));
    QCOMPARE(dialog.repair_button()->styleSheet(), QStringLiteral("font-weight: bold;"));
    QCOMPARE(dialog.copy_button()->text(), QStringLiteral("\U0001F4CB Copy Report"));
    QCOMPARE(dialog.close_button()->text(), QStringLiteral("Close"));

    // The positions compared below are only settled once the layout has run, so the dialog has to
    // be on screen first.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.header()->y() < dialog.issue_list()->y());
    QVERIFY(dialog.issue_list()->geometry().bottom() < hint->y());
    QVERIFY(hint->geometry().bottom() < dialog.repair_button()->y());
    QVERIFY(dialog.repair_button()->x() < dialog.copy_button()->x());
    // A gap of more than 100 pixels shows that Close is set apart from the two action buttons
    // rather than following at the layout's spacing of 10.
    QVERIFY(dialog.close_button()->x() - dialog.copy_button()->geometry().right() > 100);
}

void TestDiagnosticsDialog::rows_carry_their_severity_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("mark");
    // The counts sit on both sides of each change of mark: 10 is the last with the warning sign,
    // 11 to 50 get the yellow circle, and 51 is the first with the red one.
    QTest::newRow("10 NULs") << 10 << QStringLiteral("\u26A0\uFE0F");
    QTest::newRow("11 NULs") << 11 << QStringLiteral("\U0001F7E1");
    QTest::newRow("50 NULs") << 50 << QStringLiteral("\U0001F7E1");
    QTest::newRow("51 NULs") << 51 << QStringLiteral("\U0001F534");
}

void TestDiagnosticsDialog::rows_carry_their_severity()
{
    QFETCH(int, count);
    QFETCH(QString, mark);
    // Builds the string from real NUL characters, so its length equals the count the row must
    // report.
    QPlainTextEdit editor(QString(count, QChar(0)));
    DiagnosticsDialog dialog(
        encoding_issues::detect(editor.toPlainText()), QStringLiteral("x"), &editor, {});
    QCOMPARE(dialog.issue_list()->count(), 1);
    QCOMPARE(dialog.issue_list()->item(0)->text(),
             QStringLiteral("%1 Null Bytes: Found %2 null bytes (possible binary data)")
                 .arg(mark)
                 .arg(count));
}

void TestDiagnosticsDialog::double_click_shows_details()
{
    QPlainTextEdit editor(QStringLiteral("\u00C3\u00A9\u00C3\u00A9 \u00C3 "));
    DiagnosticsDialog dialog(
        encoding_issues::detect(editor.toPlainText()), QStringLiteral("x"), &editor, {});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QListWidget *list = dialog.issue_list();
    QCOMPARE(list->count(), 2);

    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("OK"));
    // visualItemRect gives viewport coordinates, so the clicks below go to the viewport and not to
    // the list widget itself.
    const QPoint centre = list->visualItemRect(list->item(1)).center();
    // A user's double-click: the first click selects, the second one's press opens.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
    // Keeps processing events until the box has been recorded, so the test does not depend on it
    // opening within the click.
    QTRY_COMPARE(answerer.seen().size(), qsizetype(1));
    QCOMPARE(answerer.last().title, QStringLiteral("Issue Details"));
    QCOMPARE(answerer.last().text,
             QStringLiteral("Mojibake\n\nAccented \u00E0 misencoded: 1 instances of \"\u00C3 \"\n\n"
                            "Occurrences: 1"));
    QCOMPARE(answerer.last().icon, QStringLiteral("information"));
    QVERIFY(dialog.isVisible());
}

void TestDiagnosticsDialog::copy_report_keeps_the_dialog_open()
{
    QPlainTextEdit editor(with_nuls(QStringLiteral("a~~~")));
    const auto issues = encoding_issues::detect(editor.toPlainText());
    Statuses statuses;
    DiagnosticsDialog dialog(issues, QStringLiteral("notes.txt"), &editor, statuses.callback());
    dialog.show();
    // Known text goes in first, so a copy that did nothing could not pass on what an earlier
    // program or test left on the clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::mouseClick(dialog.copy_button(), Qt::LeftButton);
    const QString copied = QGuiApplication::clipboard()->text();
    QCOMPARE(copied, encoding_issues::report(QStringLiteral("notes.txt"), issues));
    QCOMPARE(copied.split(QLatin1Char('\n')).size(), qsizetype(9));
    // Three NULs lie in the lowest band, which the report spells as INFO where the list shows a
    // warning sign.
    QCOMPARE(copied.split(QLatin1Char('\n'))[4], QStringLiteral("[INFO] Null Bytes"));
    QCOMPARE(statuses.seen, QStringList{QStringLiteral("Report copied to clipboard | 2000")});
    QVERIFY(dialog.isVisible());
}

void TestDiagnosticsDialog::repair_is_one_undo_step_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("repaired");
    // Counts kinds of repair, not characters changed: three broken apostrophes make 1, while the
    // last row makes 4 from its mark, NUL, marker pairs and accent.
    QTest::addColumn<int>("repairs");
    // The damaged sequence comes back as a plain ASCII apostrophe, not as the curly U+2019.
    QTest::newRow("three apostrophes")
        << QStringLiteral("it\u00E2\u20AC\u2122s\nthey\u00E2\u20AC\u2122re\nwe\u00E2\u20AC\u2122d")
        << QStringLiteral("it's\nthey're\nwe'd") << 1;
    // Thirty pairs plus a closing letter leave 31 letters once the 30 syllables are removed.
    QTest::newRow("30 Hangul syllables scattered among Latin letters")
        << QStringLiteral("a\uAC00").repeated(30) + QLatin1Char('a')
        << QString(31, QLatin1Char('a')) << 1;
    // The first letter, U+041F, is D0 9F in UTF-8; read as Windows-1251, those bytes become U+0420
    // U+045F. The dash was damaged through another code page, so the text needs two repairs.
    QTest::newRow("Cyrillic read as Windows-1251, and an em dash read as Windows-1252")
        << QStringLiteral("\u0420\u045F\u0421\u0402\u0420\u0451\u0420\u0406\u0420\u00B5"
                          "\u0421\u201A \u00E2\u20AC\u201D ok")
        << QStringLiteral("\u041F\u0440\u0438\u0432\u0435\u0442 \u2014 ok") << 2;
    // Only the leading mark goes; the one at the end and the no-break space must survive.
    QTest::newRow("mark, NULs, marker pairs and an accent")
        << with_nuls(QStringLiteral("\uFEFFcaf\u00C3\u00A9~\n\u0A0D\u0D00\u00A0end\uFEFF"))
        << QStringLiteral("caf\u00E9\n\u00A0end\uFEFF") << 4;
}

void TestDiagnosticsDialog::repair_is_one_undo_step()
{
    QFETCH(QString, text);
    QFETCH(QString, repaired);
    QFETCH(int, repairs);
    QPlainTextEdit editor;
    editor.setPlainText(text);
    // setPlainText leaves the document unmodified and without undo history, so whatever can be
    // undone later comes from the repair alone.
    QVERIFY(!editor.document()->isModified());
    Statuses statuses;
    DiagnosticsDialog dialog(
        encoding_issues::detect(text), QStringLiteral("x"), &editor, statuses.callback());
    dialog.show();

    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("OK"));
    QTest::mouseClick(dialog.repair_button(), Qt::LeftButton);
    // No waiting is needed here: the click returns only after the box has been shown and answered.
    QCOMPARE(answerer.seen().size(), qsizetype(1));
    QCOMPARE(answerer.last().title, QStringLiteral("Repair Complete"));
    // The expected text is computed with the same repair functions, which pins that the dialog
    // shows their summary unaltered.
    QCOMPARE(answerer.last().text, encoding_repair::summary(encoding_repair::repair(text)));
    QVERIFY(answerer.last().text.startsWith(
        QStringLiteral("\u2713 Repairs Applied Successfully\n\n  \u2022 ")));
    QCOMPARE(statuses.seen,
             QStringList{QStringLiteral("Repaired %1 encoding issue(s) | 4000").arg(repairs)});
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    // The no-break space shows that the text went back exactly, not through toPlainText().
    QCOMPARE(editor.document()->toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')),
             repaired);
    QVERIFY(editor.document()->isModified());
    // One undo must bring back the whole damaged text, and nothing may remain to undo after it; a
    // repair made of several steps would fail one of these checks.
    editor.undo();
    QCOMPARE(editor.document()->toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')),
             text);
    QVERIFY(!editor.document()->isUndoAvailable());
}

void TestDiagnosticsDialog::repair_reads_the_editor_afresh()
{
    QPlainTextEdit editor(QStringLiteral("\uFEFFold"));
    DiagnosticsDialog dialog(
        encoding_issues::detect(editor.toPlainText()), QStringLiteral("x"), &editor, {});
    // Replaces the text after detection, so the dialog's issues still name a byte order mark that
    // is gone and miss the new NUL. The repair must follow the editor's current text, giving "new"
    // and a summary without the mark.
    editor.setPlainText(with_nuls(QStringLiteral("n~ew")));
    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("OK"));
    dialog._attempt_repair();
    QCOMPARE(editor.toPlainText(), QStringLiteral("new"));
    QVERIFY(answerer.last().text.contains(QStringLiteral("Removed 1 null bytes")));
    QVERIFY(!answerer.last().text.contains(QStringLiteral("BOM")));
}

void TestDiagnosticsDialog::nothing_to_repair_leaves_dialog_and_text()
{
    // 60 scattered Hangul syllables are too many to remove, and Gurmukhi is never removed.
    const QString text = QStringLiteral("a\uAC00").repeated(60) + QStringLiteral("a\u0A05b");
    QPlainTextEdit editor(text);
    Statuses statuses;
    DiagnosticsDialog dialog(
        encoding_issues::detect(text), QStringLiteral("x"), &editor, statuses.callback());
    // The red circle lies outside the 16-bit range and takes two QChars, hence left(2) for a
    // single symbol.
    QCOMPARE(dialog.issue_list()->item(0)->text().left(2), QStringLiteral("\U0001F534"));
    dialog.show();

    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("OK"));
    QTest::mouseClick(dialog.repair_button(), Qt::LeftButton);
    QCOMPARE(answerer.last().title, QStringLiteral("No Repairs Applied"));
    QCOMPARE(answerer.last().text,
             QStringLiteral("Could not automatically repair the detected issues.\n\nManual "
                            "intervention may be required, or the issues detected may not be "
                            "automatically fixable."));
    QVERIFY(dialog.isVisible());
    QCOMPARE(editor.toPlainText(), text);
    QVERIFY(!editor.document()->isModified());
    // Writing identical text back would still have left an undo step, so this shows that the
    // document was not touched at all.
    QVERIFY(!editor.document()->isUndoAvailable());
    QVERIFY(statuses.seen.isEmpty());
}

void TestDiagnosticsDialog::close_rejects()
{
    // The text has a repairable problem, so finding it unchanged at the end shows that closing
    // repairs nothing.
    QPlainTextEdit editor(QStringLiteral("\uFEFF"));
    DiagnosticsDialog dialog(
        encoding_issues::detect(editor.toPlainText()), QStringLiteral("x"), &editor, {});
    dialog.show();
    QTest::mouseClick(dialog.close_button(), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(editor.toPlainText(), QStringLiteral("\uFEFF"));
}

// Because the Q_OBJECT class is defined in this source file, the moc output has to be included
// here, after the class, for its meta-object code to be compiled.
VEXLIN_TEST_MAIN(TestDiagnosticsDialog)
#include "tst_diagnosticsdialog.moc"
