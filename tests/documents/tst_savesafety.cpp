// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "app/editormain.h"
#include "dialoganswerer.h"
#include "documents/documentcommands.h"
#include "editor/codeeditor.h"
#include "loading.h"
#include "testenv.h"
#include "workspace/workspace.h"

#include <QAction>
#include <QLabel>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

// A save never destroys text without asking: characters the encoding cannot hold, and what the
// reading of the file already lost, are questions; only "Save Anyway" writes without them.
namespace {

// Runs through init() before each test function and each data row, so no setting stored by one run
// reaches the next. sync() writes the cleared state out at once instead of leaving it for later.
void reset_settings()
{
    QSettings settings(QStringLiteral("QuorvelSoftware"), QStringLiteral("Vexlin"));
    settings.clear();
    settings.sync();
}

// Moves the editor's own cursor to the end first, because insertPlainText() inserts at that
// cursor. The insertion is an ordinary edit, so it marks the document as modified.
void type_at_end(CodeEditor *ed, const QString &text)
{
    QTextCursor cursor = ed->textCursor();
    cursor.movePosition(QTextCursor::End);
    ed->setTextCursor(cursor);
    ed->insertPlainText(text);
}

} // namespace

// Each test opens a real file in a complete EditorMain and saves it or closes its tab, or just
// reads the status bar. Where questions are expected, the answers are queued in a DialogAnswerer
// beforehand, and seen() then tells which dialogs appeared and what they said.
class TestSaveSafety : public QObject
{
    Q_OBJECT

private slots:
    void init() { reset_settings(); }
    void characters_lost_answers_data();
    void characters_lost_answers();
    void characters_lost_cancel_keeps_a_closing_tab();
    void representable_text_asks_nothing();
    void not_read_exactly_answers_data();
    void not_read_exactly_answers();
    void binary_file_is_named_on_opening();
};

void TestSaveSafety::characters_lost_answers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QString>("encoding");
    const QByteArray original("ab\n");
    QTest::newRow("Cancel writes nothing") << "Cancel" << false << original << "latin-1";
    // Each of the six letters becomes one question mark, so the count of "?" matches the "6
    // character(s)" in the question.
    QTest::newRow("Save Anyway writes ? as before")
        << "Save Anyway" << true << QByteArray("ab\n??????") << "latin-1";
    QTest::newRow("Save as UTF-8 changes the encoding and saves")
        << "Save as UTF-8" << true << QString::fromUtf8("ab\nПривет").toUtf8() << "utf-8";
}

// «Привет» typed into a Latin-1 document never silently becomes "??????".
void TestSaveSafety::characters_lost_answers()
{
    QFETCH(QString, answer);
    QFETCH(bool, saved);
    QFETCH(QByteArray, written);
    QFETCH(QString, encoding);
    QTemporaryDir dir;
    const QString path = vexlin_write_file(dir, QStringLiteral("ru.txt"), QByteArray("ab\n"));
    EditorMain w;
    CodeEditor *ed = w.documents().open_in(w.workspace().left(), path);
    // The load has to be finished before the encoding is changed and text is typed, since both act
    // on the loaded document.
    QVERIFY(vexlin_loaded(ed));
    // Changes the encoding only after reading. The file is plain ASCII, so its text is the same in
    // either encoding and only the typed letters can be lost.
    ed->state().set_encoding(QStringLiteral("latin-1"));
    type_at_end(ed, QString::fromUtf8("Привет"));
    DialogAnswerer answerer;
    // Queued before the save is triggered, because the question comes up while trigger() is still
    // running.
    answerer.answer(answer);
    w.action(QStringLiteral("save_act"))->trigger();

    QCOMPARE(answerer.seen().size(), 1);
    const SeenDialog question = answerer.seen().constFirst();
    QCOMPARE(question.title, QStringLiteral("Characters Lost on Save"));
    QCOMPARE(question.icon, QStringLiteral("warning"));
    QStringList buttons = question.buttons;
    // Sorted because the order of dialog buttons can differ between platforms.
    buttons.sort();
    QCOMPARE(buttons,
             (QStringList{QStringLiteral("Cancel"),
                          QStringLiteral("Save Anyway"),
                          QStringLiteral("Save as UTF-8")}));
    QVERIFY2(question.text.contains(QStringLiteral("6 character(s)"))
                 && question.text.contains(QStringLiteral("LATIN-1"))
                 && question.text.contains(QStringLiteral("line 2")),
             qPrintable(question.text));
    QCOMPARE(vexlin_read_file(path), written);
    // Only Cancel leaves the document modified. Save Anyway counts as a full save even though the
    // file now differs from the editor's text.
    QCOMPARE(ed->document()->isModified(), !saved);
    QCOMPARE(ed->state().encoding(), encoding);
    QCOMPARE(ed->toPlainText(), QString::fromUtf8("ab\nПривет"));
    if (encoding == QLatin1String("utf-8"))
        QCOMPARE(w.encoding_label()->text(), QStringLiteral("UTF-8"));
}

// Cancel in the question that a close's Save led to keeps the tab and its text.
void TestSaveSafety::characters_lost_cancel_keeps_a_closing_tab()
{
    QTemporaryDir dir;
    const QString path = vexlin_write_file(dir, QStringLiteral("ru.txt"), QByteArray("ab\n"));
    EditorMain w;
    CodeEditor *ed = w.documents().open_in(w.workspace().left(), path);
    QVERIFY(vexlin_loaded(ed));
    ed->state().set_encoding(QStringLiteral("ascii"));
    type_at_end(ed, QString::fromUtf8("é"));
    DialogAnswerer answerer;
    // The answers are used in order: the first goes to the question about closing a modified tab,
    // the second to the one its save leads to.
    answerer.answer(QStringLiteral("Save"));
    answerer.answer(QStringLiteral("Cancel"));
    w.file_close_tab();
    QCOMPARE(answerer.seen().size(), 2);
    QCOMPARE(answerer.seen().at(0).title, QStringLiteral("Save Changes?"));
    QCOMPARE(answerer.seen().at(1).title, QStringLiteral("Characters Lost on Save"));
    // The refused save must stop the close as well; otherwise the typed character would be gone
    // from both the editor and the disk.
    QCOMPARE(w.workspace().left()->count(), 1);
    QVERIFY(ed->document()->isModified());
    QCOMPARE(vexlin_read_file(path), QByteArray("ab\n"));
}

void TestSaveSafety::representable_text_asks_nothing()
{
    QTemporaryDir dir;
    const QString path = vexlin_write_file(dir, QStringLiteral("ru.txt"), QByteArray("ab\n"));
    EditorMain w;
    CodeEditor *ed = w.documents().open_in(w.workspace().left(), path);
    QVERIFY(vexlin_loaded(ed));
    // Windows-1251 has a byte for each of the six letters, so nothing is lost and the written text
    // is six bytes long.
    ed->state().set_encoding(QStringLiteral("cp1251"));
    type_at_end(ed, QString::fromUtf8("Привет"));
    // No answer is queued: the object is here to show through seen() that no dialog came up.
    DialogAnswerer answerer;
    QVERIFY(w.documents().save(ed));
    QCOMPARE(vexlin_read_file(path), QByteArray("ab\n\xcf\xf0\xe8\xe2\xe5\xf2"));
    QVERIFY(answerer.seen().isEmpty());
}

void TestSaveSafety::not_read_exactly_answers_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("told"); // what the question says
    QTest::addColumn<QByteArray>("written");

    QByteArray damaged;
    // Ten valid two-byte sequences surround the one fault with good UTF-8, so the expected count
    // of 1 also shows that none of them is reported.
    for (int i = 0; i < 10; ++i)
        damaged += "caf\xc3\xa9 ";
    // The byte 0xFF never occurs in valid UTF-8, so it is exactly one unreadable sequence.
    damaged += "\xff\n";
    QByteArray replaced = damaged;
    // The unreadable byte is saved as U+FFFD, which is three bytes in UTF-8, so the 62 bytes read
    // become 64 written.
    replaced.replace("\xff", "\xef\xbf\xbd");
    const QStringList damaged_told
        = {QStringLiteral("not read exactly as UTF-8"),
           QStringLiteral("1 byte sequence(s) could not be read as UTF-8"),
           QStringLiteral("0 NUL or control character(s)")};
    QTest::newRow("damaged UTF-8, Cancel") << damaged << "Cancel" << damaged_told << damaged;
    QTest::newRow("damaged UTF-8, Save Anyway")
        << damaged << "Save Anyway" << damaged_told << replaced;

    // The literal is split because a hex escape takes every hex digit that follows: "\x01b" would
    // be a single escape, not 0x01 and then "b".
    const QByteArray controls("a\x01"
                              "b\x1b"
                              "c\n");
    // Control characters are dropped without a substitute, unlike unreadable bytes: 0x01 and 0x1B
    // vanish and "abc" remains.
    QTest::newRow("control characters, Save Anyway")
        << controls << "Save Anyway"
        << QStringList{QStringLiteral("0 byte sequence(s)"),
                       QStringLiteral("2 NUL or control character(s) were removed")}
        << QByteArray("abc\n");

    // Built with fromHex() because the data contains NUL bytes, at which a plain C string would
    // end. The result is 16 + 32 * 12 = 400 bytes.
    QByteArray binary = QByteArray::fromHex("7f454c46020101000000000000000000");
    for (int i = 0; i < 32; ++i)
        binary += QByteArray::fromHex("0300010000000000") + "name";
    QTest::newRow("binary file, Cancel")
        << binary << "Cancel" << QStringList{QStringLiteral("is a binary file")} << binary;
}

// The first save over a file whose reading lost something asks; once saved, it asks no more.
void TestSaveSafety::not_read_exactly_answers()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, answer);
    QFETCH(QStringList, told);
    QFETCH(QByteArray, written);
    QTemporaryDir dir;
    const QString path = vexlin_write_file(dir, QStringLiteral("file.dat"), bytes);
    EditorMain w;
    CodeEditor *ed = w.documents().open_in(w.workspace().left(), path);
    QVERIFY(vexlin_loaded(ed));
    // Losing something on reading does not mark the document as modified, so the question below
    // has to come from the reading and not from an edit.
    QVERIFY(!ed->document()->isModified());
    DialogAnswerer answerer;
    answerer.answer(answer);
    w.action(QStringLiteral("save_act"))->trigger();
    QCOMPARE(answerer.seen().size(), 1);
    const SeenDialog question = answerer.seen().constFirst();
    QCOMPARE(question.title, QStringLiteral("File Not Read Exactly"));
    QStringList buttons = question.buttons;
    buttons.sort();
    QCOMPARE(buttons, (QStringList{QStringLiteral("Cancel"), QStringLiteral("Save Anyway")}));
    for (const QString &part : told)
        QVERIFY2(question.text.contains(part), qPrintable(question.text));
    QVERIFY2(question.text.contains(QStringLiteral("Saving writes the file without them.")),
             qPrintable(question.text));
    // Compared as spaced hex so that a failure prints the differing bytes, including those that
    // are not printable.
    QCOMPARE(vexlin_read_file(path).toHex(' '), written.toHex(' '));
    // Holds for both answers: nothing was typed before a Cancel, and Save Anyway completes a save.
    QVERIFY(!ed->document()->isModified());

    // Empties the record of seen dialogs, so the count below covers the second save alone.
    answerer.clear();
    // A cancelled save settles nothing, so the second one asks again and needs its own answer.
    // After Save Anyway no answer is queued, as no question may come.
    if (answer == QLatin1String("Cancel"))
        answerer.answer(QStringLiteral("Cancel"));
    w.action(QStringLiteral("save_act"))->trigger();
    QCOMPARE(answerer.seen().size(), answer == QLatin1String("Cancel") ? 1 : 0);
    // The second save must leave the same bytes: the untouched original after Cancel, the already
    // converted text after Save Anyway.
    QCOMPARE(vexlin_read_file(path).toHex(' '), written.toHex(' '));
}

void TestSaveSafety::binary_file_is_named_on_opening()
{
    QTemporaryDir dir;
    QByteArray binary = QByteArray::fromHex("7f454c46020101000000000000000000");
    for (int i = 0; i < 32; ++i)
        binary += QByteArray::fromHex("0300010000000000") + "name";
    const QString path = vexlin_write_file(dir, QStringLiteral("tool"), binary);
    EditorMain w;
    CodeEditor *ed = w.documents().open_in(w.workspace().left(), path);
    QVERIFY(vexlin_loaded(ed));
    // Only the beginning is compared, which leaves the rest of the message free to vary. The whole
    // message is printed on failure.
    QVERIFY2(w.statusBar()->currentMessage().startsWith(QStringLiteral("Opened a binary file")),
             qPrintable(w.statusBar()->currentMessage()));
}

VEXLIN_TEST_MAIN(TestSaveSafety)
#include "tst_savesafety.moc"
