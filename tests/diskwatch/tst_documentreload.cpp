// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "diskwatch/documentreload.h"
#include "editor/codeeditor.h"
#include "editor/pythonhighlighter.h"
#include "testenv.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

namespace {

// `lines` lines of about 40 characters; upper case where `upper`.
QString many_lines(int lines, bool upper)
{
    QString text;
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("%1 the quick brown fox jumps over\n")
                    .arg(i, 7, 10, QLatin1Char('0'));
    return upper ? text.toUpper() : text;
}

} // namespace

class TestDocumentReload : public QObject
{
    Q_OBJECT

private slots:
    void one_undo_step_brings_back_the_old_text_data();
    void one_undo_step_brings_back_the_old_text();
    void an_edit_while_reading_drops_the_reload();
    void colouring_while_reading_is_no_edit();
};

void TestDocumentReload::one_undo_step_brings_back_the_old_text_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    // The edit the document hears of: where, how many characters go and come. -1: not checked.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("added");
    const QString three = QStringLiteral("alpha\nbeta\ngamma\n");
    QTest::newRow("change at the start")
        << three << QStringLiteral("ALPHA\nbeta\ngamma\n") << 0 << 5 << 5;
    QTest::newRow("change in the middle")
        << three << QStringLiteral("alpha\nbetter\ngamma\n") << 9 << 1 << 3;
    QTest::newRow("change at the end")
        << three << QStringLiteral("alpha\nbeta\ngamma ray\n") << 16 << 0 << 4;
    QTest::newRow("everything changed") << three << QStringLiteral("one\ntwo\n") << 0 << 16 << 7;
    QTest::newRow("a line added") << three << QStringLiteral("alpha\nbeta\nnew\ngamma\n") << 11 << 0
                                  << 4;
    QTest::newRow("the file emptied") << three << QString() << 0 << 17 << 0;
    QTest::newRow("into an empty document") << QString() << three << 0 << 0 << 17;
    // U+1F600 and U+1F601 share their high surrogate: the edit takes the whole pair.
    QTest::newRow("surrogate pair at the edge of the change")
        << QStringLiteral("a\U0001F600b\n") << QStringLiteral("a\U0001F601b\n") << 1 << 2 << 2;
    // About 1.3 MB: put in a piece at a time, joined into the one step.
    QTest::newRow("large text changed throughout")
        << many_lines(30000, false) << many_lines(30000, true) << -1 << -1 << -1;
}

void TestDocumentReload::one_undo_step_brings_back_the_old_text()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(int, from);
    QFETCH(int, removed);
    QFETCH(int, added);
    QTemporaryDir dir;
    const QString path = vexlin_write_file(dir, QStringLiteral("f.txt"), after.toUtf8());
    QPlainTextEdit editor;
    editor.setPlainText(before);
    QTextDocument *document = editor.document();
    const QString raw_before = document->toRawText();

    DocumentReload reload(document, path, {QStringLiteral("utf-8"), std::nullopt});
    QSignalSpy finished(&reload, &DocumentReload::finished);
    QSignalSpy applied(&reload, &DocumentReload::applied);
    QSignalSpy edits(document, &QTextDocument::contentsChange);
    reload.start();
    QVERIFY(finished.wait(30000));
    QVERIFY(!reload.edited());
    QVERIFY(reload.result().ok);
    QVERIFY(!reload.change().same_plain);
    QCOMPARE(edits.size(), 0);
    reload.apply();
    QTRY_COMPARE_WITH_TIMEOUT(applied.size(), 1, 60000);
    QCOMPARE(editor.toPlainText(), after);
    QVERIFY(!document->isModified());
    if (from >= 0) {
        QCOMPARE(edits.size(), 1);
        QCOMPARE(edits.first(), QVariantList({from, removed, added}));
    }

    // One undo: Qt undoes a whole edit block at a time.
    document->undo();
    QCOMPARE(document->toRawText(), raw_before);
    QVERIFY(!document->isUndoAvailable());
    document->redo();
    QCOMPARE(editor.toPlainText(), after);
}

// The reload copies the text and reads the file from the event loop on: an edit made right after
// it starts lands in the middle of its work.
void TestDocumentReload::an_edit_while_reading_drops_the_reload()
{
    QTemporaryDir dir;
    const QString path = vexlin_write_file(dir, QStringLiteral("f.txt"), "theirs\n");
    QPlainTextEdit editor;
    editor.setPlainText(QStringLiteral("mine\n"));
    DocumentReload reload(editor.document(), path, {QStringLiteral("utf-8"), std::nullopt});
    QSignalSpy finished(&reload, &DocumentReload::finished);
    reload.start();
    editor.moveCursor(QTextCursor::End);
    editor.insertPlainText(QStringLiteral("typed\n"));
    QVERIFY(finished.wait(30000));
    QVERIFY(reload.edited());
    QCOMPARE(editor.toPlainText(), QStringLiteral("mine\ntyped\n"));
}

// A large Python file colours in slices from the event loop, while the reload reads: the
// colours are no edit of the text.
void TestDocumentReload::colouring_while_reading_is_no_edit()
{
    QString before;
    for (int i = 0; i < 40000; ++i)
        before += QStringLiteral("def f%1(x):\n    return x + %1  # \"%1\"\n").arg(i);
    QString after = before;
    after.replace(QStringLiteral("def f20000("), QStringLiteral("def g20000("));
    QTemporaryDir dir;
    const QString path = vexlin_write_file(dir, QStringLiteral("big.py"), after.toUtf8());
    CodeEditor editor;
    editor.setPlainText(before);
    editor.set_mode(QStringLiteral("Python"));
    editor.show();
    auto *colours = qobject_cast<PythonHighlighter *>(editor.highlighter());
    QVERIFY(colours);
    QVERIFY2(!colours->complete(), "the file coloured at once: too small to show anything");
    const int coloured = colours->coloured_lines();

    DocumentReload reload(editor.document(), path, {QStringLiteral("utf-8"), std::nullopt});
    QSignalSpy finished(&reload, &DocumentReload::finished);
    reload.start();
    QVERIFY(finished.wait(30000));
    QVERIFY(colours->coloured_lines() > coloured);
    QVERIFY(!reload.edited());
    QCOMPARE(reload.change().removed, 1);
}

VEXLIN_TEST_MAIN(TestDocumentReload)
#include "tst_documentreload.moc"
