// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "documents/documenttext.h"
#include "testenv.h"

#include <QGuiApplication>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

// Checks how document_text reads a QTextDocument for saving, repair, output, search and
// comparison, and how it replaces a document's text. The readings test is table driven:
// readings_data fills one row per kind of character, and readings runs once per row, loading that
// row's text and holding each result against its column. The two replacement tests then look at
// what a replacement leaves behind, one on the undo stack and one in the character formats.
class TestDocumentText : public QObject
{
    Q_OBJECT

private slots:
    void readings_data();
    void readings();
    void replace_is_one_undo_step();
    void replace_takes_no_format_from_the_old_text();
};

// Where the readings differ, and why, is written in the header; this table holds them to it.
void TestDocumentText::readings_data()
{
    QTest::addColumn<QString>("set");
    QTest::addColumn<QString>("saving");
    QTest::addColumn<QString>("repair");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("no-break space: a space for saving and searching, kept for repair and output")
        << QStringLiteral("a\u00A0b") << QStringLiteral("a b") << QStringLiteral("a\u00A0b")
        << QStringLiteral("a\u00A0b") << QStringLiteral("a b")
        << QStringList{QStringLiteral("a\u00A0b")};
    QTest::newRow("line separator: LF everywhere, inside its line for the comparison")
        << QStringLiteral("a\u2028b") << QStringLiteral("a\nb") << QStringLiteral("a\nb")
        << QStringLiteral("a\nb") << QStringLiteral("a\nb")
        << QStringList{QStringLiteral("a\u2028b")};
    QTest::newRow("paragraph break: LF everywhere, a new line for the comparison")
        << QStringLiteral("a\u2029b") << QStringLiteral("a\nb") << QStringLiteral("a\nb")
        << QStringLiteral("a\nb") << QStringLiteral("a\nb")
        << QStringList{QStringLiteral("a"), QStringLiteral("b")};
    // The document turns CR LF and a lone CR into block breaks: an editor never holds a CR.
    QTest::newRow("CR LF and lone CR become line breaks")
        << QStringLiteral("a\r\nb\rc\n") << QStringLiteral("a\nb\nc\n")
        << QStringLiteral("a\nb\nc\n") << QStringLiteral("a\nb\nc\n") << QStringLiteral("a\nb\nc\n")
        << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QString()};
    // U+0A0D and U+0D00 contain the byte values of LF and CR but are single characters, so no
    // reading may break a line there. The NUL goes in at index 2, after U+FEFF and "a".
    const QString marks = QStringLiteral("\uFEFFa\u0A0D\u0D00b").insert(2, QChar(0));
    QTest::newRow("NUL, marks and marker halves survive every reading")
        << marks << marks << marks << marks << marks << QStringList{marks};
    QTest::newRow("empty") << QString() << QString() << QString() << QString() << QString()
                           << QStringList{QString()};
}

void TestDocumentText::readings()
{
    QFETCH(QString, set);
    QTextDocument document;
    document.setPlainText(set);
    QTEST(document_text::for_saving(document), "saving");
    // The raw text still holds U+2029 between blocks, so the string overload has to make the same
    // conversions as the document overload.
    QTEST(document_text::for_saving(document.toRawText()), "saving");
    QTEST(document_text::for_repair(document), "repair");
    QTEST(document_text::for_repair(document.toRawText()), "repair");
    QTEST(document_text::for_output(document), "output");
    QTEST(document_text::for_search(document), "search");
    QTEST(document_text::lines_for_compare(document), "lines");
    // Search offsets are editor positions: the reading never changes the length.
    QCOMPARE(document_text::for_search(document).size(), document.characterCount() - 1);
}

void TestDocumentText::replace_is_one_undo_step()
{
    const QString before = QStringLiteral("first\nsecond\u00A0line\n\nlast");
    QTextDocument document;
    document.setPlainText(before);
    // setPlainText() clears the undo history, so whatever can be undone later comes from the
    // replacement alone.
    QVERIFY(!document.isUndoAvailable());
    document_text::replace_undoable(document, QStringLiteral("new\ntext"));
    QCOMPARE(document_text::for_repair(document), QStringLiteral("new\ntext"));
    QVERIFY(document.isModified());
    document.undo();
    QCOMPARE(document_text::for_repair(document), before);
    // Had the removal and the insertion been separate steps, one undo would leave another
    // available here.
    QVERIFY(!document.isUndoAvailable());
    document.redo();
    QCOMPARE(document_text::for_repair(document), QStringLiteral("new\ntext"));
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
    // charFormat() describes the character before the cursor, so the probe steps past the "p" of
    // "plain" first.
    probe.movePosition(QTextCursor::NextCharacter);
    QVERIFY(!probe.charFormat().hasProperty(QTextFormat::BackgroundBrush));
}

VEXLIN_TEST_MAIN_GUI(TestDocumentText)
#include "tst_documenttext.moc"
