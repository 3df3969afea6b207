// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "documents/documenttext.h"
#include "search/searchranges.h"
#include "testenv.h"

#include <QRegularExpression>

using namespace search_ranges;

namespace {

// Builds the text by appending the piece `times` times; zero or a negative count gives an empty
// string.
QString repeated(const QString &piece, int times)
{
    QString text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// What a regular expression finds, scanning on after each match: the reference for replacement.
Ranges regex_matches(const QString &text, const QString &find, MatchMode mode)
{
    // Escaping makes each character of the find text literal, so "a.b" matches only "a.b" and not
    // "axb".
    QString pattern = QRegularExpression::escape(find);
    if (mode == MatchMode::WholeWord)
        pattern = QStringLiteral("\\b") + pattern + QStringLiteral("\\b");
    const QRegularExpression re(pattern, QRegularExpression::UseUnicodePropertiesOption);
    Ranges found;
    // The iterator resumes at the end of the previous match, so "aa" in "aaa" is reported once, at
    // 0. An empty pattern would match at every position, which is why occurrences_to_replace()
    // asks for this reference only when there is find text.
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // Offset and length count UTF-16 code units, the same units the expected tables use; a
        // character outside the BMP therefore counts as two.
        found.append({int(match.capturedStart()), int(match.capturedLength())});
    }
    return found;
}

const QString smile = QStringLiteral("\U0001F600");        // outside the BMP, not a letter
const QString bold_a = QStringLiteral("\U0001D400");       // outside the BMP, a letter
const QString lone_low = QString(QChar(char16_t(0xDE00))); // the second half of `smile`

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in `_data` first fills the
// table for the slot of the same name, which then runs once per row. The split follows the search:
// finding with overlaps, choosing occurrences to replace, replacing them, then the preview, the
// messages and stepping through results. A new test must be declared under `private slots`, or it
// never runs.
class TestSearchRanges : public QObject
{
    Q_OBJECT
private slots:
    void find_all_occurrences_data();
    void find_all_occurrences();
    void searched_text_reads_like_the_editor();
    void occurrences_to_replace_data();
    void occurrences_to_replace();
    void replacing_all_data();
    void replacing_all();
    void preview_data();
    void preview();
    void message_texts();
    void ring_navigation_data();
    void ring_navigation();
};

// Each expected range is {offset, length}. Column names and types must match the QFETCH lines in
// find_all_occurrences(), since they are looked up by name at run time.
void TestSearchRanges::find_all_occurrences_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("find");
    QTest::addColumn<Ranges>("expected");

    // Matches start at 0 and 1 and share the middle letter. Replacement must not overlap, so the
    // same input gives a single range in occurrences_to_replace_data().
    QTest::newRow("run of three letters, two-letter find: two overlapping")
        << QStringLiteral("aaa") << QStringLiteral("aa") << Ranges{{0, 2}, {1, 2}};
    QTest::newRow("overlaps of a longer pattern")
        << QStringLiteral("abababa") << QStringLiteral("aba") << Ranges{{0, 3}, {2, 3}, {4, 3}};
    QTest::newRow("at the start and at the end")
        << QStringLiteral("abXab") << QStringLiteral("ab") << Ranges{{0, 2}, {3, 2}};
    QTest::newRow("letter case counts")
        << QStringLiteral("Abc abc ABC") << QStringLiteral("abc") << Ranges{{4, 3}};
    QTest::newRow("empty find text finds nothing")
        << QStringLiteral("abc") << QString() << Ranges{};
    QTest::newRow("empty text") << QString() << QStringLiteral("a") << Ranges{};
    QTest::newRow("find text longer than the text")
        << QStringLiteral("ab") << QStringLiteral("abc") << Ranges{};
    // Read as a regular expression, ".b+" would also match "xbb" in the second word; taken
    // literally it is found only at offset 1.
    QTest::newRow("regular-expression characters are literal")
        << QStringLiteral("a.b+c axbbc") << QStringLiteral(".b+") << Ranges{{1, 3}};
    // The line feeds stand at 1 and 3, but only the second is followed by "a", so a match may span
    // two lines and starts on the line feed itself.
    QTest::newRow("line feed inside the find text")
        << QStringLiteral("a\nb\na") << QStringLiteral("\na") << Ranges{{3, 2}};
    // "a" takes unit 0, the first emoji units 1 and 2, "b" unit 3 and the second emoji units 4 and
    // 5.
    QTest::newRow("surrogate pairs: offsets and lengths in code units")
        << QStringLiteral("a") + smile + QStringLiteral("b") + smile << smile
        << Ranges{{1, 2}, {4, 2}};
    // The text has six code units and the find text four. The second match begins at 2, where the
    // second emoji starts, and not at 1, inside the first.
    QTest::newRow("overlapping surrogate pairs step a whole character")
        << repeated(smile, 3) << repeated(smile, 2) << Ranges{{0, 4}, {2, 4}};
    // The code units are high, low, low. The low half at 1 equals the find text but belongs to the
    // pair before it, so only the one at 2 counts.
    QTest::newRow("lone low surrogate does not match half of a pair")
        << smile + lone_low << lone_low << Ranges{{2, 1}};
}

void TestSearchRanges::find_all_occurrences()
{
    QFETCH(QString, text);
    QFETCH(QString, find);
    QFETCH(Ranges, expected);
    QCOMPARE(find_all(text, find), expected);
}

void TestSearchRanges::searched_text_reads_like_the_editor()
{
    // The no-break space becomes a space, and the line and paragraph separators become line feeds.
    // Each is swapped one for one, so an offset in the searched text is also valid in the raw
    // text.
    const QString raw = QStringLiteral("a\u00A0b\u2028c\u2029d\ne");
    const QString text = document_text::for_search(raw);
    QCOMPARE(text, QStringLiteral("a b\nc\nd\ne"));
    // Searching for a space also finds a no-break space; positions are unchanged.
    QCOMPARE(find_all(document_text::for_search(QStringLiteral("x\u00A0y z")), QStringLiteral(" ")),
             (Ranges{{1, 1}, {3, 1}}));
    // The space has a letter on either side, so there is a word boundary at both of its ends and
    // whole-word mode accepts it.
    QCOMPARE(replace_all(document_text::for_search(QStringLiteral("x\u00A0y")),
                         QStringLiteral(" "),
                         QStringLiteral("_"),
                         MatchMode::WholeWord)
                 .text,
             QStringLiteral("x_y"));
}

// The expected ranges serve two checks: the scan under test and the regular expression built by
// regex_matches(). A row must therefore be true for both, unless its find text is empty.
void TestSearchRanges::occurrences_to_replace_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("find");
    QTest::addColumn<bool>("whole_word");
    QTest::addColumn<Ranges>("expected");

    // The three places where "def" occurs are 0 in "define", 9 in "ifdef" and 13 as a word of its
    // own.
    const QString words = QStringLiteral("define ifdef def");
    // After the match at 0 the scan goes on at 2, where a single letter is left, too short for
    // another match.
    QTest::newRow("plain: run of three letters gives one occurrence")
        << QStringLiteral("aaa") << QStringLiteral("aa") << false << Ranges{{0, 2}};
    QTest::newRow("plain: back to back")
        << QStringLiteral("abab") << QStringLiteral("ab") << false << Ranges{{0, 2}, {2, 2}};
    QTest::newRow("plain: inside words too")
        << words << QStringLiteral("def") << false << Ranges{{0, 3}, {9, 3}, {13, 3}};
    QTest::newRow("plain: regular-expression characters are literal")
        << QStringLiteral("a.b axb a.b") << QStringLiteral("a.b") << false
        << Ranges{{0, 3}, {8, 3}};
    QTest::newRow("plain: empty find text")
        << QStringLiteral("abc") << QString() << false << Ranges{};
    QTest::newRow("whole word: not inside define or ifdef")
        << words << QStringLiteral("def") << true << Ranges{{13, 3}};
    // The start and the end of the text act as boundaries next to a word character.
    QTest::newRow("whole word: at both ends of the text")
        << QStringLiteral("def x def") << QStringLiteral("def") << true << Ranges{{0, 3}, {6, 3}};
    QTest::newRow("whole word: accented letters join the word")
        << QStringLiteral("\u00E4def def def\u00E9") << QStringLiteral("def") << true
        << Ranges{{5, 3}};
    // The first two candidates, at 1 and 6, each follow a letter directly; only the one at 10 has
    // a space before it.
    QTest::newRow("whole word: Cyrillic and CJK letters join the word")
        << QStringLiteral("\u0436def \u4E2Ddef def") << QStringLiteral("def") << true
        << Ranges{{10, 3}};
    // The letter before the first "def" is a surrogate pair, so it has to be judged as a whole
    // code point; its low half alone is not a letter.
    QTest::newRow("whole word: a letter outside the BMP joins the word")
        << bold_a + QStringLiteral("def def") << QStringLiteral("def") << true << Ranges{{6, 3}};
    QTest::newRow("whole word: an emoji does not")
        << smile + QStringLiteral("def") << QStringLiteral("def") << true << Ranges{{2, 3}};
    // The unit just before "def" is the combining accent, not the "e" it sits on, and the accent
    // is expected to end the word.
    QTest::newRow("whole word: a combining mark does not")
        << QStringLiteral("e\u0301def") << QStringLiteral("def") << true << Ranges{{2, 3}};
    QTest::newRow("whole word: digits join the word")
        << QStringLiteral("def1 1def def") << QStringLiteral("def") << true << Ranges{{10, 3}};
    QTest::newRow("whole word: other numbers join the word")
        << QStringLiteral("\u00B2def \u0663def def") << QStringLiteral("def") << true
        << Ranges{{10, 3}};
    QTest::newRow("whole word: underscores join the word")
        << QStringLiteral("_def def_ def") << QStringLiteral("def") << true << Ranges{{10, 3}};
    QTest::newRow("whole word: punctuation separates")
        << QStringLiteral("(def).def,def") << QStringLiteral("def") << true
        << Ranges{{1, 3}, {6, 3}, {10, 3}};
    QTest::newRow("whole word: digits only")
        << QStringLiteral("12 123 12") << QStringLiteral("12") << true << Ranges{{0, 2}, {7, 2}};
    // A boundary needs a word character on exactly one side. After ")" there must be one, so
    // "f(x)" followed by a space or by the end of the text is rejected and only the one before "y"
    // is accepted.
    QTest::newRow("whole word: ending in ')' needs a word character after it")
        << QStringLiteral("f(x) f(x)y f(x)") << QStringLiteral("f(x)") << true << Ranges{{5, 4}};
    QTest::newRow("whole word: regular-expression characters are literal")
        << QStringLiteral("a.b axb a.b") << QStringLiteral("a.b") << true << Ranges{{0, 3}, {8, 3}};
    // The candidate at 0 has a letter after it and the one at 1 has a letter before it, so both
    // fail; the one at 4 stands alone.
    QTest::newRow("whole word: a rejected candidate lets the next position try")
        << QStringLiteral("aaa aa") << QStringLiteral("aa") << true << Ranges{{4, 2}};
    // The space at 1 lies between "a" and "b". Of the two spaces at 3 and 4, each has the other as
    // a neighbour, so neither has a boundary at both ends.
    QTest::newRow("whole word: a space needs a word character before it")
        << QStringLiteral("a b  c") << QStringLiteral(" ") << true << Ranges{{1, 1}};
    // The find text starts with a backslash, so a word character must come before it: "x" precedes
    // the match at 1, but only a space precedes the one at 5.
    QTest::newRow("whole word: backslash and dollar are literal")
        << QStringLiteral("x\\$1 \\$1") << QStringLiteral("\\$1") << true << Ranges{{1, 3}};
}

void TestSearchRanges::occurrences_to_replace()
{
    QFETCH(QString, text);
    QFETCH(QString, find);
    QFETCH(bool, whole_word);
    QFETCH(Ranges, expected);
    const MatchMode mode = whole_word ? MatchMode::WholeWord : MatchMode::Plain;
    QCOMPARE(search_ranges::replace_occurrences(text, find, mode), expected);
    // The scan must accept exactly what a Unicode-aware regular expression of the escaped find
    // text (between word boundaries for whole words) matches.
    if (!find.isEmpty())
        QCOMPARE(regex_matches(text, find, mode), expected);
}

// The expected ranges are positions in the new text, where earlier replacements have already moved
// the later ones.
void TestSearchRanges::replacing_all_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<bool>("whole_word");
    QTest::addColumn<QString>("expected_text");
    QTest::addColumn<Ranges>("expected_ranges");

    // Inserted text is not searched again, otherwise "a" to "aa" would never end. The second "a"
    // moves from 4 to 5 because the first grew by one.
    QTest::newRow("replacement containing the find text")
        << QStringLiteral("a b a") << QStringLiteral("a") << QStringLiteral("aa") << false
        << QStringLiteral("aa b aa") << Ranges{{0, 2}, {5, 2}};
    QTest::newRow("'$1' is taken literally")
        << QStringLiteral("x y x") << QStringLiteral("x") << QStringLiteral("$1") << false
        << QStringLiteral("$1 y $1") << Ranges{{0, 2}, {5, 2}};
    QTest::newRow("backslashes are taken literally")
        << QStringLiteral("x-x") << QStringLiteral("x") << QStringLiteral("\\\\") << true
        << QStringLiteral("\\\\-\\\\") << Ranges{{0, 2}, {3, 2}};
    // Each deletion still yields a range of length zero. The second "ab" was at 3 and moves back
    // by the two letters removed before it.
    QTest::newRow("empty replacement deletes, leaving empty ranges")
        << QStringLiteral("ab ab") << QStringLiteral("ab") << QString() << false
        << QStringLiteral(" ") << Ranges{{0, 0}, {1, 0}};
    // The second "long" was at 7; the first lost three letters, so its replacement is at 4.
    QTest::newRow("shorter replacement pulls later ranges back")
        << QStringLiteral("long x long") << QStringLiteral("long") << QStringLiteral("s") << false
        << QStringLiteral("s x s") << Ranges{{0, 1}, {4, 1}};
    QTest::newRow("run of three letters: the third stays")
        << QStringLiteral("aaa") << QStringLiteral("aa") << QStringLiteral("b") << false
        << QStringLiteral("ba") << Ranges{{0, 1}};
    // The occurrence at 11 moves to 10, since "fn" is one letter shorter than "def".
    QTest::newRow("whole word leaves longer words alone")
        << QStringLiteral("def define def") << QStringLiteral("def") << QStringLiteral("fn") << true
        << QStringLiteral("fn define fn") << Ranges{{0, 2}, {10, 2}};
    QTest::newRow("replacement equal to the find text")
        << QStringLiteral("ab ab") << QStringLiteral("ab") << QStringLiteral("ab") << false
        << QStringLiteral("ab ab") << Ranges{{0, 2}, {3, 2}};
    // The second emoji starts at 3 in the old text and its replacement at 2, because the first
    // shrank from two code units to one.
    QTest::newRow("surrogate pairs replaced by single units")
        << smile + QStringLiteral("a") + smile << smile << QStringLiteral("b") << false
        << QStringLiteral("bab") << Ranges{{0, 1}, {2, 1}};
    QTest::newRow("no occurrence leaves the text")
        << QStringLiteral("abc") << QStringLiteral("x") << QStringLiteral("y") << false
        << QStringLiteral("abc") << Ranges{};
}

void TestSearchRanges::replacing_all()
{
    QFETCH(QString, text);
    QFETCH(QString, find);
    QFETCH(QString, replacement);
    QFETCH(bool, whole_word);
    QFETCH(QString, expected_text);
    QFETCH(Ranges, expected_ranges);
    const MatchMode mode = whole_word ? MatchMode::WholeWord : MatchMode::Plain;
    const ReplaceResult result = search_ranges::replace_all(text, find, replacement, mode);
    // The result's own list of occurrences must equal what replace_occurrences() finds, so a
    // preview made from that function shows what replacing will change.
    QCOMPARE(result.occurrences, search_ranges::replace_occurrences(text, find, mode));
    QCOMPARE(result.text, expected_text);
    QCOMPARE(result.ranges, expected_ranges);
    // Independent of the table: every reported range, cut out of the new text, must give exactly
    // the replacement, including the empty one.
    for (const auto &[offset, length] : result.ranges)
        QCOMPARE(result.text.mid(offset, length), replacement);
}

void TestSearchRanges::preview_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("expected");

    QStringList twelve;
    QStringList ten_lines;
    // Gives the lines "x1" to "x12", each with one "x", and the first ten preview lines expected
    // for them; both `%1` marks take the same number.
    for (int i = 1; i <= 12; ++i) {
        twelve.append(QStringLiteral("x%1").arg(i));
        if (i <= 10)
            ten_lines.append(QStringLiteral("Line %1: x%1").arg(i));
    }
    QTest::newRow("one occurrence on the second line")
        << QStringLiteral("abc\nxdefx\n") << QStringLiteral("def")
        << QStringLiteral("Line 2: xdefx");
    // The preview has one line per occurrence, not one per line of text.
    QTest::newRow("two occurrences in one line give two identical lines")
        << QStringLiteral("def def") << QStringLiteral("def")
        << QStringLiteral("Line 1: def def\nLine 1: def def");
    QTest::newRow("line numbers count every line feed before the occurrence")
        << QStringLiteral("def\n\n\ndef") << QStringLiteral("def")
        << QStringLiteral("Line 1: def\nLine 4: def");
    QTest::newRow("last line without a line feed")
        << QStringLiteral("a\nb\nlast def") << QStringLiteral("def")
        << QStringLiteral("Line 3: last def");
    // Ten lines are shown and the remaining 12 - 10 = 2 are only counted.
    QTest::newRow("twelve occurrences: ten lines, then two more")
        << twelve.join(QLatin1Char('\n')) << QStringLiteral("x")
        << ten_lines.join(QLatin1Char('\n')) + QStringLiteral("\n... and 2 more");
    // Exactly at the limit no "more" line may appear.
    QTest::newRow("ten occurrences: no further line")
        << twelve.mid(0, 10).join(QLatin1Char('\n')) << QStringLiteral("x")
        << ten_lines.join(QLatin1Char('\n'));
    // The match starts at 100, so it is not in the shown part: the cut always starts at the
    // beginning of the line.
    QTest::newRow("occurrence beyond the 80th character: the line's first 80 characters")
        << repeated(QStringLiteral("a"), 100) + QStringLiteral("def") << QStringLiteral("def")
        << QStringLiteral("Line 1: ") + repeated(QStringLiteral("a"), 80);
    // Eighty emoji are 160 code units; a cut after 80 units would show only forty.
    QTest::newRow("80 characters are code points, pairs kept whole")
        << repeated(smile, 85) + QStringLiteral("def") << QStringLiteral("def")
        << QStringLiteral("Line 1: ") + repeated(smile, 80);
    // Document text may contain `%1`, so it must not pass through a later placeholder
    // substitution.
    QTest::newRow("percent signs in the line stay as they are")
        << QStringLiteral("%1 def %2") << QStringLiteral("def")
        << QStringLiteral("Line 1: %1 def %2");
}

void TestSearchRanges::preview()
{
    QFETCH(QString, text);
    QFETCH(QString, find);
    QFETCH(QString, expected);
    const Ranges occurrences = replace_occurrences(text, find, MatchMode::Plain);
    QCOMPARE(replace_preview(text, occurrences), expected);
}

void TestSearchRanges::message_texts()
{
    // The preview contains `%1`, which must survive while the count is filled in.
    QCOMPARE(replace_confirmation_text(12, QStringLiteral("Line 1: %1")),
             QStringLiteral("Found 12 occurrence(s).\n\nPreview:\nLine 1: %1\n\nReplace all?"));
    QCOMPARE(replace_done_text(3),
             QStringLiteral("Replaced 3 occurrence(s).\n\nUse Find Next/Previous to navigate "
                            "through replaced items."));
    QCOMPARE(found_status_text(5),
             QStringLiteral("Found 5 occurrence(s). Use Find Next/Previous to navigate."));
    // The index counts from zero, the displayed number from one.
    QCOMPARE(result_status_text(0, 3), QStringLiteral("Result 1 of 3"));
    // The fourth value is the alpha, so the colour is partly transparent.
    QCOMPARE(find_colour(), QColor(255, 255, 0, 180));
    QCOMPARE(replace_colour(), QColor(255, 200, 0, 180));
}

// An index of -1 stands for nothing selected yet or no result at all, as the last three rows show.
void TestSearchRanges::ring_navigation_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<int>("expected");

    QTest::newRow("next after a find goes to the second") << 0 << 3 << true << 1;
    QTest::newRow("next from the last wraps to the first") << 2 << 3 << true << 0;
    QTest::newRow("previous after a find goes to the last") << 0 << 3 << false << 2;
    QTest::newRow("previous in the middle") << 2 << 3 << false << 1;
    QTest::newRow("one result: next selects it again") << 0 << 1 << true << 0;
    QTest::newRow("one result: previous selects it again") << 0 << 1 << false << 0;
    QTest::newRow("from -1 forward") << -1 << 3 << true << 0;
    // Expected is (-1 - 1 + 3) % 3 = 1. Without adding the count, C++ would give a negative
    // remainder and an index outside the list.
    QTest::newRow("from -1 back stays within the ring") << -1 << 3 << false << 1;
    // With a count of zero there is nothing to wrap around, so the answer is -1 and no remainder
    // may be taken.
    QTest::newRow("no results") << 0 << 0 << true << -1;
}

void TestSearchRanges::ring_navigation()
{
    QFETCH(int, index);
    QFETCH(int, count);
    QFETCH(bool, forward);
    QFETCH(int, expected);
    QCOMPARE(ring_index(index, count, forward), expected);
}

VEXLIN_TEST_MAIN_CORE(TestSearchRanges)
#include "tst_searchranges.moc"
