// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "compare/linecompare.h"
#include "documents/documenttext.h"
#include "testenv.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace line_compare;

namespace {

// The 29 characters a line may end in without differing, as ranges of code points.
const QList<QPair<char16_t, char16_t>> trailing_space_set{
    {0x0009, 0x000D},
    {0x001C, 0x001F},
    {0x0020, 0x0020},
    {0x0085, 0x0085},
    {0x00A0, 0x00A0},
    {0x1680, 0x1680},
    {0x2000, 0x200A},
    {0x2028, 0x2029},
    {0x202F, 0x202F},
    {0x205F, 0x205F},
    {0x3000, 0x3000},
};

// Splitting keeps empty parts, so a text with n line breaks gives n + 1 lines, and an empty text
// gives one empty line. A block of a QTextDocument is counted the same way, which is what makes
// this a fair reference for the document's own line list.
QStringList lines_of(const QString &text)
{
    return text.split(QLatin1Char('\n'));
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name without that ending. Because the class is defined in a source file, its
// moc output has to be included after it, at the end.
class TestLineCompare : public QObject
{
    Q_OBJECT
private slots:
    void trailing_space_is_exactly_the_set();
    void trimmed_end_data();
    void trimmed_end();
    void pairs_by_line_number_data();
    void pairs_by_line_number();
    void ranges_are_whole_line_selections_data();
    void ranges_are_whole_line_selections();
};

// Checks the predicate in both directions over the whole 16-bit range: each listed character must
// be accepted and every other one refused.
void TestLineCompare::trailing_space_is_exactly_the_set()
{
    int members = 0;
    // The counter is wider than 16 bits because a char16_t would wrap from 0xFFFF to 0 and the
    // loop would never end.
    for (char32_t u = 0; u <= 0xFFFF; ++u) {
        const char16_t c = char16_t(u);
        bool listed = false;
        for (const auto &[first, last] : trailing_space_set)
            listed = listed || (c >= first && c <= last);
        QVERIFY2(is_trailing_space(QChar(c)) == listed,
                 qPrintable(QStringLiteral("U+%1").arg(int(u), 4, 16, QLatin1Char('0'))));
        members += listed;
    }
    // The loop only proves that predicate and table agree. The fixed total also catches the same
    // change made to both. A character is counted once even if ranges overlap, since listed is a
    // bool.
    QCOMPARE(members, 29);
    // The fourth argument is alpha, so a change in opacity alone fails here too.
    QCOMPARE(highlight_colour(), QColor(255, 255, 0, 220));
}

void TestLineCompare::trimmed_end_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("expected");

    QTest::newRow("spaces and tabs") << QStringLiteral("a b \t ") << QStringLiteral("a b");
    QTest::newRow("no-break space") << QStringLiteral("a\u00A0") << QStringLiteral("a");
    QTest::newRow("ideographic space") << QStringLiteral("a\u3000\u3000") << QStringLiteral("a");
    // Trimming stops at the first character outside the set, so a single unrecognised one in this
    // run would leave part of it behind.
    QTest::newRow("next line, separators, narrow and math spaces")
        << QStringLiteral("a\u0085\u2028\u2029\u202F\u205F\u1680") << QStringLiteral("a");
    QTest::newRow("file, group, record and unit separators")
        << QStringLiteral("a\u001C\u001D\u001E\u001F") << QStringLiteral("a");
    QTest::newRow("vertical tab, form feed, carriage return")
        << QStringLiteral("a\u000B\u000C\r") << QStringLiteral("a");
    // U+200B comes directly after the range ending at U+200A, so this row guards that upper bound.
    QTest::newRow("zero-width space stays")
        << QStringLiteral("a\u200B") << QStringLiteral("a\u200B");
    // The space goes, but the mark before it ends the trimming.
    QTest::newRow("byte-order mark stays")
        << QStringLiteral("a\uFEFF ") << QStringLiteral("a\uFEFF");
    QTest::newRow("Mongolian vowel separator stays")
        << QStringLiteral("a\u180E") << QStringLiteral("a\u180E");
    QTest::newRow("leading white space stays") << QStringLiteral("  a") << QStringLiteral("  a");
    // A null QString equals an empty one, so the row does not depend on which of the two comes
    // back.
    QTest::newRow("only white space") << QStringLiteral(" \t\u3000") << QString();
}

void TestLineCompare::trimmed_end()
{
    QFETCH(QString, line);
    QFETCH(QString, expected);
    // The namespace is spelled out because inside this class the plain name finds the test slot of
    // the same name.
    QCOMPARE(line_compare::trimmed_end(line).toString(), expected);
}

// Line numbers count from 0. The two lists are separate because a differing pair is listed only on
// the side that has something other than trailing space to show.
void TestLineCompare::pairs_by_line_number_data()
{
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QStringList>("right");
    QTest::addColumn<bool>("differs");
    QTest::addColumn<QList<int>>("left_lines");
    QTest::addColumn<QList<int>>("right_lines");

    const QStringList abc{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    QTest::newRow("identical") << abc << abc << false << QList<int>{} << QList<int>{};
    QTest::newRow("only trailing spaces, tabs and no-break spaces differ")
        << QStringList{QStringLiteral("a "), QStringLiteral("b\t"), QStringLiteral("c\u00A0")}
        << abc << false << QList<int>{} << QList<int>{};
    QTest::newRow("trailing ideographic space and em space ignored")
        << QStringList{QStringLiteral("a\u3000"), QStringLiteral("b\u2003"), QStringLiteral("c")}
        << abc << false << QList<int>{} << QList<int>{};
    QTest::newRow("leading space counts")
        << QStringList{QStringLiteral(" a"), QStringLiteral("b"), QStringLiteral("c")} << abc
        << true << QList<int>{0} << QList<int>{0};
    QTest::newRow("letter case counts")
        << QStringList{QStringLiteral("a"), QStringLiteral("B"), QStringLiteral("c")} << abc << true
        << QList<int>{1} << QList<int>{1};
    QTest::newRow("inner white space counts")
        << QStringList{QStringLiteral("a  b")} << QStringList{QStringLiteral("a b")} << true
        << QList<int>{0} << QList<int>{0};
    QTest::newRow("zero-width space is not white space")
        << QStringList{QStringLiteral("a\u200B")} << QStringList{QStringLiteral("a")} << true
        << QList<int>{0} << QList<int>{0};
    QTest::newRow("two more lines on the right: highlighted on the right only")
        << abc << abc + QStringList{QStringLiteral("d"), QStringLiteral("e")} << true
        << QList<int>{} << QList<int>{3, 4};
    QTest::newRow("empty line against text: only the side with text")
        << QStringList{QStringLiteral("a"), QString()}
        << QStringList{QStringLiteral("a"), QStringLiteral("x")} << true << QList<int>{}
        << QList<int>{1};
    QTest::newRow("white-space line against text: only the side with text")
        << QStringList{QStringLiteral("a"), QStringLiteral("x")}
        << QStringList{QStringLiteral("a"), QStringLiteral(" \t")} << true << QList<int>{1}
        << QList<int>{};
    // A missing line counts as an empty one, so extra lines that trim to nothing do not make the
    // texts differ.
    QTest::newRow("white-space lines against missing lines: no difference")
        << abc << abc + QStringList{QStringLiteral("  "), QString()} << false << QList<int>{}
        << QList<int>{};
    // Nothing is realigned: the pairs are a/x, b/a, c/b and nothing/c, so all lines on both sides
    // are listed.
    QTest::newRow("line inserted at the top shifts every pairing")
        << abc << QStringList{QStringLiteral("x")} + abc << true << QList<int>{0, 1, 2}
        << QList<int>{0, 1, 2, 3};
    QTest::newRow("inserted line realigns with a repeated line")
        << QStringList{QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("b")}
        << QStringList{QStringLiteral("x"),
                       QStringLiteral("a"),
                       QStringLiteral("a"),
                       QStringLiteral("b")}
        << true << QList<int>{0, 2} << QList<int>{0, 2, 3};
    // One empty line is what splitting an empty text gives, unlike the next row, where the list
    // itself is empty.
    QTest::newRow("both empty") << QStringList{QString()} << QStringList{QString()} << false
                                << QList<int>{} << QList<int>{};
    QTest::newRow("left has no lines at all") << QStringList{} << QStringList{QStringLiteral("a")}
                                              << true << QList<int>{} << QList<int>{0};
}

void TestLineCompare::pairs_by_line_number()
{
    QFETCH(QStringList, left);
    QFETCH(QStringList, right);
    QFETCH(bool, differs);
    QFETCH(QList<int>, left_lines);
    QFETCH(QList<int>, right_lines);
    const Comparison result = compare(left, right);
    QCOMPARE(result.differs, differs);
    QCOMPARE(result.left.lines, left_lines);
    QCOMPARE(result.right.lines, right_lines);
    // Only the number of ranges is checked here, one for each listed line. Their positions need a
    // real document and are checked in ranges_are_whole_line_selections.
    QCOMPARE(result.left.ranges.size(), left_lines.size());
    QCOMPARE(result.right.ranges.size(), right_lines.size());
    // Swapping the sides swaps the result.
    const Comparison swapped = compare(right, left);
    QCOMPARE(swapped.left.lines, right_lines);
    QCOMPARE(swapped.right.lines, left_lines);
}

// The rows hold no expected ranges, since the test takes those from a text cursor. Each row must
// contain a difference, or the test fails.
void TestLineCompare::ranges_are_whole_line_selections_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");

    QTest::newRow("first line: its text alone")
        << QStringLiteral("abc\nsame") << QStringLiteral("abd\nsame");
    QTest::newRow("later lines: the line break before them too")
        << QStringLiteral("same\nx\n\nlonger line") << QStringLiteral("same\ny\n\nlonger lime");
    QTest::newRow("after empty and white-space lines")
        << QStringLiteral("\n  \nabc \u3000\nend") << QStringLiteral("\n\nabd\nend");
    // The emoji takes two UTF-16 units, so the left ranges are (0, 3) and (3, 4). Counting code
    // points would give shorter ones.
    QTest::newRow("surrogate pairs count two units")
        << QStringLiteral("\U0001F600a\n\U0001F600b") << QStringLiteral("\U0001F600c\nz");
    QTest::newRow("unequal line counts") << QStringLiteral("a") << QStringLiteral("a\nb\nc");
}

void TestLineCompare::ranges_are_whole_line_selections()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QTextDocument left_document(left);
    QTextDocument right_document(right);
    // A line's index must equal its block number, because the loop below passes it to
    // findBlockByNumber.
    QCOMPARE(document_text::lines_for_compare(left_document), lines_of(left));
    QCOMPARE(document_text::lines_for_compare(right_document), lines_of(right));

    const Comparison result = compare(document_text::lines_for_compare(left_document),
                                      document_text::lines_for_compare(right_document));
    // Without a difference there would be no lines to loop over, and the test would pass having
    // checked nothing.
    QVERIFY(result.differs);
    // The pairs hold pointers because a QTextDocument cannot be copied.
    for (const auto &[side, document] :
         {std::pair{&result.left, &left_document}, std::pair{&result.right, &right_document}}) {
        for (qsizetype i = 0; i < side->lines.size(); ++i) {
            QTextCursor cursor(document->findBlockByNumber(side->lines[i]));
            // For any block but the first, this selection starts at the end of the previous block
            // and so takes in the break between them.
            cursor.select(QTextCursor::BlockUnderCursor);
            // A range is a start and a length, not a start and an end.
            const QPair<int, int> expected{cursor.selectionStart(),
                                           cursor.selectionEnd() - cursor.selectionStart()};
            QCOMPARE(side->ranges[i], expected);
        }
    }
}

VEXLIN_TEST_MAIN_CORE(TestLineCompare)
#include "tst_linecompare.moc"
