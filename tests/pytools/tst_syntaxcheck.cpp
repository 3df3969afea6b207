// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "pytools/syntaxcheck.h"
#include "testenv.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

// Checks the helpers that present syntax check results as texts, table rows and line tints. Issues
// become string rows, rows become clipboard text, and a row is read back into a line and column to
// jump to. The tinting tests work on a QTextDocument, read colours back through _background() and
// use the undo stack to count edits. goto_target() and tint() run once per row of their _data()
// partners.
class TestSyntaxCheck : public QObject
{
    Q_OBJECT

private slots:
    void rows_and_copy_text();
    void goto_target_data();
    void goto_target();
    void tint_data();
    void tint();
    void tint_replaces_the_format();
    void tools_and_texts();
    void locator_probe();
};

namespace {
// QTextCursor::charFormat() describes the character before the cursor, so one past the block start
// gives the format of the block's first character. In an empty block that position already belongs
// to the next block, and the colour would be that of the following line.
QColor _background(const QTextDocument &document, int block_number)
{
    const QTextBlock block = document.findBlockByNumber(block_number);
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + 1);
    return cursor.charFormat().background().color();
}
} // namespace

void TestSyntaxCheck::rows_and_copy_text()
{
    // One message holds a line break and another a tab; the clipboard text has to carry both
    // unchanged, without quoting or escaping.
    const IssueList issues{{3, 1, QStringLiteral("[ruff:F401] unused")},
                           {4, 12, QStringLiteral("[pyright:error] two\n  lines")},
                           {10, 2, QStringLiteral("[ruff:E1] tab\there")}};
    const QList<QStringList> rows = syntax_check::table_rows(issues);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(1),
             (QStringList{QStringLiteral("4"),
                          QStringLiteral("12"),
                          QStringLiteral("[pyright:error] two\n  lines")}));
    QCOMPARE(
        syntax_check::copy_text(rows),
        QStringLiteral("Line\tColumn\tMessage\n3\t1\t[ruff:F401] unused\n4\t12\t[pyright:error] "
                       "two\n  lines\n10\t2\t[ruff:E1] tab\there"));
    // A row with fewer than three cells is filled up with empty ones: the single cell 7 is
    // followed by two tabs, so the columns still match the header.
    QCOMPARE(syntax_check::copy_text({{QStringLiteral("7")}}),
             QStringLiteral("Line\tColumn\tMessage\n7\t\t"));
    QCOMPARE(syntax_check::copied_status(3), QStringLiteral("Copied 3 row(s) to clipboard"));
}

void TestSyntaxCheck::goto_target_data()
{
    QTest::addColumn<QStringList>("row");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");

    QTest::newRow("numbers read") << QStringList{QStringLiteral("12"),
                                                 QStringLiteral("4"),
                                                 QStringLiteral("m")}
                                  << 12 << 4;
    // Two cells are enough, the message is not needed. Numbers are not clamped here, so the user
    // of the target has to deal with 0 or -3.
    QTest::newRow("zero and negatives kept as read")
        << QStringList{QStringLiteral("0"), QStringLiteral("-3")} << 0 << -3;
    QTest::newRow("text that is no number: 1, 1")
        << QStringList{QStringLiteral("x"), QStringLiteral("4")} << 1 << 1;
    QTest::newRow("column unreadable: 1, 1 for both")
        << QStringList{QStringLiteral("7"), QStringLiteral("4.5")} << 1 << 1;
    QTest::newRow("missing cell: 1, 1") << QStringList{QStringLiteral("7")} << 1 << 1;
    QTest::newRow("no row: 1, 1") << QStringList() << 1 << 1;
}

void TestSyntaxCheck::goto_target()
{
    QFETCH(QStringList, row);
    QFETCH(int, line);
    QFETCH(int, column);
    const syntax_check::GotoTarget target = syntax_check::goto_target(row);
    QCOMPARE(target.line, line);
    QCOMPARE(target.column, column);
}

void TestSyntaxCheck::tint_data()
{
    QTest::addColumn<QList<int>>("lines");
    QTest::addColumn<QList<int>>("tinted_blocks");
    QTest::addColumn<int>("undo_steps");

    // The document: "alpha", "", "gamma", "delta".
    QTest::newRow("one line, one step") << QList<int>{3} << QList<int>{2} << 1;
    QTest::newRow("a line with two issues: tinted twice, two steps")
        << QList<int>{1, 1} << QList<int>{0} << 2;
    QTest::newRow("empty line: nothing, no step") << QList<int>{2} << QList<int>{} << 0;
    QTest::newRow("beyond the end: skipped") << QList<int>{9} << QList<int>{} << 0;
    QTest::newRow("line 0 and negative lines tint the first")
        << QList<int>{0, -4} << QList<int>{0} << 2;
    QTest::newRow("several lines in issue order")
        << QList<int>{4, 1, 3} << QList<int>{0, 2, 3} << 3;
}

void TestSyntaxCheck::tint()
{
    QFETCH(QList<int>, lines);
    QFETCH(QList<int>, tinted_blocks);
    QFETCH(int, undo_steps);

    QTextDocument document;
    document.setPlainText(QStringLiteral("alpha\n\ngamma\ndelta"));
    // setPlainText() also clears the undo history, so from here on the modified flag and the undo
    // stack show only what the tinting did.
    document.setModified(false);
    const QString before = document.toPlainText();
    IssueList issues;
    for (int line : lines)
        issues.append({line, 5, QStringLiteral("m")});

    syntax_check::tint_issue_lines(&document, issues, syntax_check::check_tint);
    QCOMPARE(document.toPlainText(), before);
    for (int block = 0; block < document.blockCount(); ++block) {
        if (document.findBlockByNumber(block).length() <= 1)
            continue;
        const bool tinted = tinted_blocks.contains(block);
        QCOMPARE(_background(document, block) == syntax_check::check_tint, tinted);
    }
    QCOMPARE(document.isModified(), undo_steps > 0);
    // One undo takes back one tinting, the last first: the line tinted first stays tinted until
    // the final step.
    const int first_block = lines.isEmpty() ? 0 : std::max(0, lines.first() - 1);
    int steps = 0;
    while (document.isUndoAvailable()) {
        if (tinted_blocks.contains(first_block))
            QVERIFY(_background(document, first_block) == syntax_check::check_tint);
        document.undo();
        ++steps;
    }
    QCOMPARE(steps, undo_steps);
    for (int block = 0; block < document.blockCount(); ++block)
        QVERIFY(_background(document, block) != syntax_check::check_tint);
}

// Tinting sets the whole character format and does not merge into it, so earlier formatting such
// as bold is lost on a tinted line.
void TestSyntaxCheck::tint_replaces_the_format()
{
    QTextDocument document;
    document.setPlainText(QStringLiteral("bold words"));
    QTextCursor cursor(&document);
    cursor.select(QTextCursor::BlockUnderCursor);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.mergeCharFormat(bold);

    syntax_check::tint_issue_lines(
        &document, {{1, 1, QStringLiteral("m")}}, syntax_check::run_error_tint);
    QTextCursor probe(&document);
    probe.setPosition(3);
    QCOMPARE(probe.charFormat().background().color(), QColor(255, 100, 100, 100));
    QVERIFY(probe.charFormat().fontWeight() != QFont::Bold);
    // The line break is not part of the tinted text.
    QCOMPARE(syntax_check::check_tint, QColor(255, 120, 120, 70));
}

void TestSyntaxCheck::tools_and_texts()
{
    QCOMPARE(syntax_check::tools_text(true, true), QStringLiteral("pyright and ruff"));
    QCOMPARE(syntax_check::tools_text(true, false), QStringLiteral("pyright"));
    QCOMPARE(syntax_check::tools_text(false, true), QStringLiteral("ruff"));
    QCOMPARE(syntax_check::tools_text(false, false), QStringLiteral("linters"));
    QCOMPARE(syntax_check::no_issues_text(QStringLiteral("a.py"), QStringLiteral("ruff")),
             QStringLiteral("\u2713 No issues detected in a.py\n\nChecked with ruff."));
    // Each reason is a clause without a full stop, because the messages put it after the tool name
    // and a colon and add the stop themselves.
    const QList<ToolFailure> failures{
        {QStringLiteral("pyright"), QStringLiteral("it did not finish within 15 seconds")},
        {QStringLiteral("ruff"), QStringLiteral("it crashed without output")}};
    QCOMPARE(syntax_check::partly_checked_text(
                 QStringLiteral("a.py"), QStringLiteral("ruff"), failures.mid(0, 1)),
             QStringLiteral("\u2713 No issues detected in a.py\n\nChecked with ruff.\n\nNot "
                            "checked with pyright: it did not finish within 15 seconds."));
    QCOMPARE(syntax_check::not_checked_text(QStringLiteral("a.py"), failures),
             QStringLiteral("The syntax check of a.py could not run.\n\nNot checked with "
                            "pyright: it did not finish within 15 seconds.\nNot checked with "
                            "ruff: it crashed without output."));
    QCOMPARE(syntax_check::not_python_text(QStringLiteral("plain text")),
             QStringLiteral("Syntax checking is only available for Python.\n\nCurrent mode: "
                            "plain text"));
    QCOMPARE(syntax_check::table_title(QStringLiteral("Untitled")),
             QStringLiteral("Syntax Issues \u2014 Untitled"));
    QCOMPARE(
        syntax_check::table_header(),
        (QStringList{QStringLiteral("Line"), QStringLiteral("Column"), QStringLiteral("Message")}));
}

void TestSyntaxCheck::locator_probe()
{
    // Needs a host with sh on its search path. The second check covers a locator that runs but
    // finds nothing.
    QVERIFY(syntax_check::locator_finds(Platform::Other, QStringLiteral("sh")));
    QVERIFY(!syntax_check::locator_finds(Platform::Other, QStringLiteral("no-such-tool-here")));
    // `where` does not exist here: a probe that cannot start counts as absent.
    QVERIFY(!syntax_check::locator_finds(Platform::Windows, QStringLiteral("sh")));
}

VEXLIN_TEST_MAIN_CORE(TestSyntaxCheck)
#include "tst_syntaxcheck.moc"
