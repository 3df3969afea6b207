// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "tasks/editwatch.h"
#include "testenv.h"

#include <QApplication>
#include <QPlainTextDocumentLayout>
#include <QSyntaxHighlighter>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <functional>
#include <memory>

namespace {

// Colours every "x", as the editor's highlighters colour: formats of the layout, not the text.
class Marker : public QSyntaxHighlighter
{
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

protected:
    // The search resumes one past each hit, so neighbours are found too: "xx" is coloured at 0 and
    // 1. setFormat() changes only the block's layout, never its characters.
    void highlightBlock(const QString &text) override
    {
        for (qsizetype i = text.indexOf(QLatin1Char('x')); i >= 0;
             i = text.indexOf(QLatin1Char('x'), i + 1))
            setFormat(int(i), 1, QColor(Qt::red));
    }
};

using Change = std::function<void(QTextDocument &)>;

// The anchor stays at `from` and the position moves to `to`, which is itself left out: 1 to 2 in
// "ab" selects just "b".
QTextCursor selecting(QTextDocument &document, int from, int to)
{
    QTextCursor cursor(&document);
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    return cursor;
}

} // namespace

// The table runs each change on a fresh document under a fresh watch, and a separate test destroys
// the document while the watch lives on.
class TestEditWatch : public QObject
{
    Q_OBJECT

private slots:
    void edits_of_the_text_count_and_formats_do_not_data();
    void edits_of_the_text_count_and_formats_do_not();
    void a_document_that_goes_counts_as_edited();
};

void TestEditWatch::edits_of_the_text_count_and_formats_do_not_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("edited");
    QTest::newRow("typed at the end") << Change([](QTextDocument &d) {
        QTextCursor cursor(&d);
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringLiteral("!"));
    }) << true;
    // "ab" becomes "aQ" and the text keeps its 8 characters, so a watch that compared lengths
    // would miss it.
    QTest::newRow("one letter replaced by another, the length kept")
        << Change([](QTextDocument &d) { selecting(d, 1, 2).insertText(QStringLiteral("Q")); })
        << true;
    QTest::newRow("the whole text replaced by one as long")
        << Change([](QTextDocument &d) { d.setPlainText(QStringLiteral("ab\nxz\nmn")); }) << true;
    QTest::newRow("the text cleared") << Change([](QTextDocument &d) { d.clear(); }) << true;
    // After the undo the text reads as it did at the start, yet the row expects an edit: what
    // counts is that the text was touched, not whether it differs now.
    QTest::newRow("an edit undone") << Change([](QTextDocument &d) {
        QTextCursor(&d).insertText(QStringLiteral("y"));
        d.undo();
    }) << true;
    // Positions 0 to 4 cover "ab", the block break and "x", so the format crosses into a second
    // block while every character stays.
    QTest::newRow("a character format written into the text") << Change([](QTextDocument &d) {
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        selecting(d, 0, 4).mergeCharFormat(bold);
    }) << false;
    // The document owns the marker and deletes it. rehighlight() colours at once, since the
    // highlighter's own first pass would wait for the event loop, which this test does not run
    // before checking.
    QTest::newRow("colours of a highlighter") << Change([](QTextDocument &d) {
        auto *marker = new Marker(&d);
        marker->rehighlight();
    }) << false;
    QTest::newRow("nothing") << Change([](QTextDocument &) {}) << false;
}

void TestEditWatch::edits_of_the_text_count_and_formats_do_not()
{
    QFETCH(Change, change);
    QFETCH(bool, edited);
    QTextDocument document;
    // The layout comes before the text and the watch, so the document already announces its
    // changes when the edit is made.
    document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
    document.setPlainText(QStringLiteral("ab\nxy\nmn"));
    // Made after setPlainText(), so that filling the document is not counted; the check below
    // confirms this starting state.
    const EditWatch watch(&document);
    QVERIFY(!watch.edited());
    change(document);
    QCOMPARE(watch.edited(), edited);
}

void TestEditWatch::a_document_that_goes_counts_as_edited()
{
    auto document = std::make_unique<QTextDocument>(QStringLiteral("text"));
    const EditWatch watch(document.get());
    // The watch outlives its document here, so edited() has to answer without reaching into it.
    document.reset();
    QVERIFY(watch.edited());
}

// The class name also goes into the temporary folder's name, as in "vexlin-TestEditWatch-" and six
// characters.
VEXLIN_TEST_MAIN(TestEditWatch)
#include "tst_editwatch.moc"
