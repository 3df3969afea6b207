// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "repair/documenttext.h"
#include "testenv.h"

#include <QApplication>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

// Checks reading a QTextDocument back as a plain string and replacing its whole text through the
// undo stack. Qt Test runs plain() once for each row of plain_data(), pairing the two by the _data
// suffix, while the two replace tests build their own document. Text goes in through setPlainText,
// which leaves no undo step, so a step found after a replacement comes from that replacement.
class TestDocumentText : public QObject
{
    Q_OBJECT

private slots:
    void plain_data();
    void plain();
    void replace_is_one_undo_step();
    void replace_takes_no_format_from_the_old_text();
};

void TestDocumentText::plain_data()
{
    QTest::addColumn<QString>("set");
    QTest::addColumn<QString>("read");
    // QTextDocument::toPlainText() turns U+00A0 into an ordinary space, so this row fails if the
    // text is read back that way.
    QTest::newRow("no-break space stays")
        << QStringLiteral("a\u00A0b") << QStringLiteral("a\u00A0b");
    QTest::newRow("line and paragraph separators read as LF")
        << QStringLiteral("a\u2028b\u2029c") << QStringLiteral("a\nb\nc");
    QTest::newRow("NUL, marks and marker halves survive the document")
        << QStringLiteral("\uFEFFa\u0A0D\u0D00b").insert(2, QChar(0))
        << QStringLiteral("\uFEFFa\u0A0D\u0D00b").insert(2, QChar(0));
    // The document turns CR LF and a lone CR into block breaks: an editor never holds a CR.
    QTest::newRow("CR LF and lone CR become LF")
        << QStringLiteral("a\r\nb\rc\n") << QStringLiteral("a\nb\nc\n");
    QTest::newRow("empty") << QString() << QString();
}

void TestDocumentText::plain()
{
    QFETCH(QString, set);
    QFETCH(QString, read);
    QTextDocument document;
    document.setPlainText(set);
    QCOMPARE(document_text::plain(document), read);
}

void TestDocumentText::replace_is_one_undo_step()
{
    const QString before = QStringLiteral("first\nsecond\u00A0line\n\nlast");
    QTextDocument document;
    document.setPlainText(before);
    // The stack has to start empty, or the check after undo() could not show that the replacement
    // was a single step.
    QVERIFY(!document.isUndoAvailable());
    document_text::replace_undoable(document, QStringLiteral("new\ntext"));
    QCOMPARE(document_text::plain(document), QStringLiteral("new\ntext"));
    QVERIFY(document.isModified());
    document.undo();
    QCOMPARE(document_text::plain(document), before);
    QVERIFY(!document.isUndoAvailable());
    document.redo();
    QCOMPARE(document_text::plain(document), QStringLiteral("new\ntext"));
}

void TestDocumentText::replace_takes_no_format_from_the_old_text()
{
    QTextDocument document;
    document.setPlainText(QStringLiteral("tinted"));
    QTextCursor cursor(&document);
    cursor.select(QTextCursor::Document);
    QTextCharFormat tint;
    tint.setBackground(Qt::red);
    cursor.mergeCharFormat(tint);
    document_text::replace_undoable(document, QStringLiteral("plain"));
    QTextCursor probe(&document);
    // QTextCursor::charFormat() describes the character before the cursor, so the probe steps past
    // the first new letter to read that letter's format.
    probe.movePosition(QTextCursor::NextCharacter);
    QVERIFY(!probe.charFormat().hasProperty(QTextFormat::BackgroundBrush));
}

VEXLIN_TEST_MAIN(TestDocumentText)
#include "tst_documenttext.moc"
