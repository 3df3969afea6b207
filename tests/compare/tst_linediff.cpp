// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "compare/linecompare.h"
#include "compare/linediff.h"
#include "testenv.h"

#include <QRandomGenerator>

using namespace line_diff;

namespace {

// Checks the line alignment and in-line comparison of two texts against results worked out by
// hand, a second implementation and random edits. Short strings become line lists, go through
// line_diff, and the marks that come back are turned into compact text such as "c1 ^3", so a
// failing comparison can be read directly. Alignments made without ignored blank lines are also
// walked block by block, which finds errors that marks alone would not show. Large inputs cover
// the two early ends, a spent time budget and a cancelled run. Line numbers count from 0
// throughout.
QStringList lines_of(const char *text)
{
    return QString::fromUtf8(text).split(QLatin1Char('\n'));
}

// "c3" changed line 3, "a3" added line 3, "r3" removed line 3, "^3" a place before line 3.
QStringList marks_of(const Side &side)
{
    // Line marks come first and places after them, whatever their line numbers, so an expected
    // string has to be written in that order: "c1 c2 ^3".
    QStringList out;
    for (const LineMark &mark : side.lines) {
        const char *kind = mark.kind == Kind::Changed ? "c" : mark.kind == Kind::Added ? "a" : "r";
        out.append(QString::fromLatin1(kind) + QString::number(mark.line));
    }
    for (const Place &place : side.places)
        out.append(QStringLiteral("^") + QString::number(place.line));
    return out;
}

QStringList marks(const char *text)
{
    // Splitting an empty string gives a list holding one empty string, which would not equal the
    // empty list of a side without marks.
    return text[0] ? QString::fromLatin1(text).split(QLatin1Char(' ')) : QStringList();
}

// The lines between blocks must pair up equal, one for one, and the blocks must cover the rest.
void check_valid(const Alignment &alignment,
                 const QStringList &left,
                 const QStringList &right,
                 const Options &options)
{
    // a and b are the next unchecked lines on the left and right; the lambda moves them on
    // together through an equal run.
    int a = 0;
    int b = 0;
    const auto equal_run = [&](int a_end, int b_end) {
        // Both runs must have the same length before the loop starts, because the loop tests a
        // alone and indexes the right list with b.
        QCOMPARE(a_end - a, b_end - b);
        for (; a < a_end; ++a, ++b)
            QVERIFY2(same_line(left[a], right[b], options),
                     qPrintable(left[a] + QStringLiteral(" / ") + right[b]));
    };
    for (const Block &block : alignment.blocks) {
        equal_run(block.left_start, block.right_start);
        // The lines inside a block are skipped without being compared. A pure insertion has
        // left_count 0, so only b moves.
        a = block.left_start + block.left_count;
        b = block.right_start + block.right_count;
    }
    // The tail after the last block must match too. Without blocks this is the whole text, so both
    // sides then need the same number of lines.
    equal_run(int(left.size()), int(right.size()));
}

} // namespace

// Qt Test runs the private slots as tests and calls a slot named with _data first to fill the
// table for its namesake. QFETCH finds a column by its name and type, so the two slots of a pair
// must change together.
class TestLineDiff : public QObject
{
    Q_OBJECT
private slots:
    void align_data();
    void align();
    void pairing_by_number_is_unchanged_data();
    void pairing_by_number_is_unchanged();
    void random_edits_align_validly();
    void budget_falls_back_to_pairing();
    void cancel_stops();
    void matching_line_data();
    void matching_line();
    void inline_changes_data();
    void inline_changes();
};

void TestLineDiff::align_data()
{
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QStringList>("right");
    QTest::addColumn<Options>("options");
    QTest::addColumn<QStringList>("left_marks");
    QTest::addColumn<QStringList>("right_marks");
    QTest::addColumn<QList<int>>("counts"); // changed, added, removed

    const Options none;
    const QStringList text = lines_of("one\ntwo\nthree\nfour\nfive\nsix");
    QTest::newRow("identical") << text << text << none << marks("") << marks("")
                               << QList<int>{0, 0, 0};
    QTest::newRow("inserted line: only it, and a place on the left")
        << text << lines_of("one\ntwo\nNEW\nthree\nfour\nfive\nsix") << none << marks("^2")
        << marks("a2") << QList<int>{0, 1, 0};
    QTest::newRow("line inserted at the top")
        << text << lines_of("NEW\none\ntwo\nthree\nfour\nfive\nsix") << none << marks("^0")
        << marks("a0") << QList<int>{0, 1, 0};
    QTest::newRow("line appended: the place is after the last line")
        << text << lines_of("one\ntwo\nthree\nfour\nfive\nsix\nseven") << none << marks("^6")
        << marks("a6") << QList<int>{0, 1, 0};
    QTest::newRow("deleted block: its lines, and a place on the right")
        << text << lines_of("one\nfive\nsix") << none << marks("r1 r2 r3") << marks("^1")
        << QList<int>{0, 0, 3};
    QTest::newRow("changed word: the pair only")
        << text << lines_of("one\ntwo\nthree\nFOUR\nfive\nsix") << none << marks("c3")
        << marks("c3") << QList<int>{1, 0, 0};
    QTest::newRow("two lines become three: two pairs and an added line")
        << text << lines_of("one\nTWO\nTHREE\nextra\nfour\nfive\nsix") << none << marks("c1 c2 ^3")
        << marks("c1 c2 a3") << QList<int>{2, 1, 0};
    // Keeping e, f, g in step marks two lines on each side; keeping c, d instead would mark three.
    // The left place 7 is before "h", the right place 2 before "e".
    QTest::newRow("moved block: removed where it was, added where it went")
        << lines_of("a\nb\nc\nd\ne\nf\ng\nh") << lines_of("a\nb\ne\nf\ng\nc\nd\nh") << none
        << marks("r2 r3 ^7") << marks("a5 a6 ^2") << QList<int>{0, 2, 2};
    // The third line ends in a no-break space, so trailing white space here reaches beyond ASCII
    // blanks and tabs.
    QTest::newRow("trailing white space never counts")
        << text << lines_of("one \ntwo\t\nthree\u00A0\nfour\nfive\nsix") << none << marks("")
        << marks("") << QList<int>{0, 0, 0};
    QTest::newRow("repeated lines: the insertion keeps its place")
        << lines_of("x\nx\nx\ny\nx\nx") << lines_of("x\nx\nx\nz\ny\nx\nx") << none << marks("^3")
        << marks("a3") << QList<int>{0, 1, 0};

    Options space;
    space.ignore_all_space = true;
    // This row and the next use the same texts and differ in the option alone, so the option must
    // be what makes the mark vanish.
    QTest::newRow("all white space: counted without the option")
        << lines_of("a = b + c\nend") << lines_of("a=b+c\nend") << none << marks("c0")
        << marks("c0") << QList<int>{1, 0, 0};
    QTest::newRow("all white space: ignored with the option")
        << lines_of("a = b + c\nend") << lines_of("a=b+c\nend") << space << marks("") << marks("")
        << QList<int>{0, 0, 0};
    Options caseless;
    caseless.ignore_case = true;
    QTest::newRow("case: counted without the option")
        << lines_of("Hello\nend") << lines_of("hELLO\nend") << none << marks("c0") << marks("c0")
        << QList<int>{1, 0, 0};
    // Simple folding maps one character to one character. Full folding would turn sharp s into
    // "ss" and make the six-letter and seven-letter words equal.
    QTest::newRow("case: simple folding, so sharp s against SS still differs")
        << lines_of("Stra\u00DFe\nend") << lines_of("STRASSE\nend") << caseless << marks("c0")
        << marks("c0") << QList<int>{1, 0, 0};
    QTest::newRow("case: ignored with the option, beyond ASCII too")
        << lines_of("\u00C9T\u00C9\nend") << lines_of("\u00E9t\u00E9\nend") << caseless << marks("")
        << marks("") << QList<int>{0, 0, 0};
    Options blank;
    blank.ignore_blank_lines = true;
    QTest::newRow("blank lines: counted without the option")
        << lines_of("a\nb\nc") << lines_of("a\n\nb\n  \nc") << none << marks("^1 ^2")
        << marks("a1 a3") << QList<int>{0, 2, 0};
    QTest::newRow("blank lines: ignored with the option")
        << lines_of("a\nb\nc") << lines_of("a\n\nb\n  \nc") << blank << marks("") << marks("")
        << QList<int>{0, 0, 0};
    QTest::newRow("blank lines ignored: a real change still shows")
        << lines_of("a\nb\nc") << lines_of("a\n\nB\n\nc") << blank << marks("c1") << marks("c2")
        << QList<int>{1, 0, 0};
}

void TestLineDiff::align()
{
    QFETCH(QStringList, left);
    QFETCH(QStringList, right);
    QFETCH(Options, options);
    QFETCH(QStringList, left_marks);
    QFETCH(QStringList, right_marks);
    QFETCH(QList<int>, counts);
    const Alignment result = line_diff::align(left, right, options);
    QVERIFY(result.aligned);
    QVERIFY(!result.over_budget);
    QCOMPARE(marks_of(result.left), left_marks);
    QCOMPARE(marks_of(result.right), right_marks);
    // The extra parentheses keep the preprocessor from taking the commas inside the braces as
    // separators between macro arguments.
    QCOMPARE((QList<int>{result.changed, result.added, result.removed}), counts);
    QCOMPARE(result.differs(), counts != QList<int>({0, 0, 0}));
    // Ignored blank lines have no partner: three lines against five can give no marks at all. The
    // one-for-one walk would reject such a correct result.
    if (!options.ignore_blank_lines)
        check_valid(result, left, right, options);
}

void TestLineDiff::pairing_by_number_is_unchanged_data()
{
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QStringList>("right");

    QTest::newRow("inserted line shifts every pairing")
        << lines_of("one\ntwo\nthree\nfour") << lines_of("one\nNEW\ntwo\nthree\nfour");
    QTest::newRow("deleted block") << lines_of("a\nb\nc\nd\ne") << lines_of("a\ne");
    QTest::newRow("changed word") << lines_of("a b\nc d") << lines_of("a B\nc d");
    QTest::newRow("moved block") << lines_of("a\nb\nc\nd") << lines_of("c\nd\na\nb");
    // The right text ends in a newline, so it splits into four lines, the last one empty. Empty
    // and white-space lines thus meet text, and "b" meets an empty line.
    QTest::newRow("empty and white-space lines against text")
        << lines_of("a\n\n  \nb") << lines_of("a\nx\ny\n");
}

// Without alignment and options, the lines marked are those of the line-number pairing.
void TestLineDiff::pairing_by_number_is_unchanged()
{
    QFETCH(QStringList, left);
    QFETCH(QStringList, right);
    // The expected lines come from line_compare itself instead of a table, so a change in either
    // pairing that the other does not share fails here.
    const line_compare::Comparison reference = line_compare::compare(left, right);
    const Alignment paired = pair_by_number(left, right, Options());
    QVERIFY(!paired.aligned);
    QCOMPARE(paired.differs(), reference.differs);
    // The reference lists hold bare line numbers, so the kinds of the marks are dropped before
    // comparing.
    QList<int> left_lines;
    for (const LineMark &mark : paired.left.lines)
        left_lines.append(mark.line);
    QList<int> right_lines;
    for (const LineMark &mark : paired.right.lines)
        right_lines.append(mark.line);
    QCOMPARE(left_lines, reference.left.lines);
    QCOMPARE(right_lines, reference.right.lines);
    QVERIFY(paired.left.places.isEmpty() && paired.right.places.isEmpty());
}

void TestLineDiff::random_edits_align_validly()
{
    // The fixed seed gives the same edits on each run, so a round that fails can be repeated.
    QRandomGenerator random(26);
    for (int round = 0; round < 20; ++round) {
        QStringList left;
        // Between 200 and 499 lines. Fifteen edits remove at most fifteen of them, so the right
        // list never runs empty and bounded() below always gets a positive limit.
        const int size = 200 + int(random.bounded(300));
        // Even rounds draw from 8 values, which makes many equally plausible matches; odd rounds
        // draw from 1000, where repeats are rarer.
        for (int i = 0; i < size; ++i) // few distinct lines: repeats everywhere
            left.append(QString::number(random.bounded(round % 2 ? 1000 : 8)));
        QStringList right = left;
        int inserted = 0;
        for (int edit = 0; edit < 15; ++edit) {
            const int at = int(random.bounded(int(right.size())));
            switch (random.bounded(3)) {
            case 0:
                // The original lines are plain numbers, so a text with a word in it equals no left
                // line. One that is still there at the end has to be marked as added or changed.
                right.insert(at, QStringLiteral("new %1").arg(edit));
                ++inserted;
                break;
            case 1:
                right.removeAt(at);
                break;
            default:
                right[at] = QStringLiteral("changed %1").arg(edit);
            }
        }
        const Alignment result = line_diff::align(left, right, Options());
        check_valid(result, left, right, Options());
        QVERIFY(result.added + result.changed >= inserted);
        // The predicate accepts any mark, so this compares with the number of marks on the right.
        // Removed lines are marked on the left and must not appear in it.
        QCOMPARE(result.changed + result.added,
                 int(std::count_if(result.right.lines.cbegin(),
                                   result.right.lines.cend(),
                                   [](const LineMark &) { return true; })));
        // Fifteen edits cost at most fifteen changed, added or removed lines on each side.
        QVERIFY2(result.changed + result.added <= 15 && result.changed + result.removed <= 15,
                 qPrintable(QStringLiteral("round %1: %2 changed, %3 added, %4 removed")
                                .arg(round)
                                .arg(result.changed)
                                .arg(result.added)
                                .arg(result.removed)));
    }
}

void TestLineDiff::budget_falls_back_to_pairing()
{
    QStringList left;
    for (int i = 0; i < 100000; ++i)
        left.append(QString::number(i));
    QStringList right = left;
    right.insert(10, QStringLiteral("inserted"));
    Budget none;
    // A negative allowance is used up before the work begins, so the fallback does not depend on
    // how fast the machine is.
    none.time = std::chrono::milliseconds(-1);
    const Alignment result = line_diff::align(left, right, Options(), none);
    QVERIFY(result.over_budget);
    QVERIFY(!result.aligned);
    // Paired by number: every line from the insertion on differs.
    QCOMPARE(result.right.lines.size(), right.size() - 10);
    QCOMPARE(result.right.lines.first().line, 10);

    // The same texts with the default budget align fully and cost one added line, so the fallback
    // above comes from the budget and not from the input.
    const Alignment aligned = line_diff::align(left, right, Options());
    QVERIFY(aligned.aligned && !aligned.over_budget);
    QCOMPARE(aligned.added, 1);
}

void TestLineDiff::cancel_stops()
{
    QStringList left;
    // 5000 distinct values come round 40 times each, so no line is unique, and the "x" put in
    // front shifts all of them by one.
    for (int i = 0; i < 200000; ++i)
        left.append(QString::number(i % 5000));
    const QStringList right = QStringList{QStringLiteral("x")} + left;
    bool cancelled = false;
    int reports = 0;
    // The callback returns true for the first report and false from the second on, which asks the
    // run to stop. The test therefore needs an input big enough for at least two reports.
    const Alignment result = line_diff::align(
        left,
        right,
        Options(),
        Budget(),
        [&reports](qsizetype, qsizetype) { return ++reports < 2; },
        &cancelled);
    QVERIFY(cancelled);
    // A cancelled result shows no differences although the texts differ. A caller must look at the
    // cancelled flag before taking that as equality.
    QVERIFY(!result.differs());
}

void TestLineDiff::matching_line_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<bool>("from_left");
    QTest::addColumn<int>("expected");

    // Left "a b c d e f", right "a X b c e f g": X added before b, d removed, g added.
    QTest::newRow("before any block") << 0 << true << 0;
    QTest::newRow("after the added line") << 1 << true << 2;
    // Left "d" has no partner, so the answer is the right line now standing where it was, "e" at
    // 4.
    QTest::newRow("the removed line: level with where it went") << 3 << true << 4;
    QTest::newRow("after the removed line") << 4 << true << 4;
    QTest::newRow("from the right: the added line") << 1 << false << 1;
    QTest::newRow("from the right: after it") << 3 << false << 2;
    // Past the last block the offset between the sides stays as it is: seven right lines against
    // six left give 40 + 1. The result is not clamped to the text.
    QTest::newRow("beyond the ends") << 40 << true << 41;
}

void TestLineDiff::matching_line()
{
    QFETCH(int, line);
    QFETCH(bool, from_left);
    QFETCH(int, expected);
    const Alignment alignment = line_diff::align(
        lines_of("a\nb\nc\nd\ne\nf"), lines_of("a\nX\nb\nc\ne\nf\ng"), Options());
    QCOMPARE(line_diff::matching_line(alignment, line, from_left), expected);
}

void TestLineDiff::inline_changes_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<Options>("options");
    QTest::addColumn<QString>("left_changes"); // the changed stretches, joined by "|"
    QTest::addColumn<QString>("right_changes");

    const Options none;
    Options space;
    space.ignore_all_space = true;
    Options caseless;
    caseless.ignore_case = true;
    // An empty expected string means no changed stretch on that side, since joining an empty list
    // gives an empty string.
    QTest::newRow("one letter dropped: only that letter")
        << QStringLiteral("the colour red") << QStringLiteral("the color red") << none
        << QStringLiteral("u") << QString();
    // The two words share letters such as "a" and "e", but with so little in common the letters
    // are not picked apart and the word is reported whole.
    QTest::newRow("a word mostly changed: the whole word")
        << QStringLiteral("an apple a day") << QStringLiteral("an orange a day") << none
        << QStringLiteral("apple") << QStringLiteral("orange");
    QTest::newRow("a word changed by one letter of many: the letter")
        << QStringLiteral("getValue(x)") << QStringLiteral("setValue(x)") << none
        << QStringLiteral("g") << QStringLiteral("s");
    QTest::newRow("two changes in one line")
        << QStringLiteral("x = 1; y = 2;") << QStringLiteral("x = 7; y = 9;") << none
        << QStringLiteral("1|2") << QStringLiteral("7|9");
    QTest::newRow("trailing white space never counts")
        << QStringLiteral("value = 1   ") << QStringLiteral("value = 2\t") << none
        << QStringLiteral("1") << QStringLiteral("2");
    QTest::newRow("only trailing white space differs: nothing")
        << QStringLiteral("same ") << QStringLiteral("same") << none << QString() << QString();
    // One of the two blanks has a partner on the right, so the stretch is a single space and the
    // right side has none.
    QTest::newRow("inner white space counts without the option")
        << QStringLiteral("a  b") << QStringLiteral("a b") << none << QStringLiteral(" ")
        << QString();
    QTest::newRow("inner white space ignored with the option")
        << QStringLiteral("f(a, b)") << QStringLiteral("f(a,b)") << space << QString() << QString();
    QTest::newRow("case ignored with the option")
        << QStringLiteral("Print(X)") << QStringLiteral("print(y)") << caseless
        << QStringLiteral("X") << QStringLiteral("y");
    // Both characters have the same high surrogate and differ in the low one. Comparing by code
    // unit would report half a pair, which is no valid text by itself.
    QTest::newRow("surrogate pairs change whole")
        << QStringLiteral("a\U0001F600b") << QStringLiteral("a\U0001F601b") << none
        << QStringLiteral("\U0001F600") << QStringLiteral("\U0001F601");
    // The texts share no character, so without the limit the whole line would be reported. One
    // character past inline_limit is enough to get no stretches.
    QTest::newRow("line over the length limit: none")
        << QString(inline_limit + 1, QLatin1Char('a'))
        << QString(inline_limit + 1, QLatin1Char('b')) << none << QString() << QString();
}

void TestLineDiff::inline_changes()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(Options, options);
    QFETCH(QString, left_changes);
    QFETCH(QString, right_changes);
    const InlineChanges changes = line_diff::inline_changes(left, right, options);
    // Ranges are offset and length in UTF-16 units, as QString::mid takes them, so a surrogate
    // pair has length 2. Cutting the stretches out of the line checks both numbers at once.
    const auto stretches = [](const QString &line, const QList<QPair<int, int>> &ranges) {
        QStringList out;
        for (const auto &[offset, length] : ranges)
            out.append(line.mid(offset, length));
        return out.join(QLatin1Char('|'));
    };
    QCOMPARE(stretches(left, changes.left), left_changes);
    QCOMPARE(stretches(right, changes.right), right_changes);
}

VEXLIN_TEST_MAIN_CORE(TestLineDiff)
#include "tst_linediff.moc"
