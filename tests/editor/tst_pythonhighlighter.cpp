// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "colouringreference.h"
#include "editor/pythonhighlighter.h"
#include "testenv.h"

#include <QApplication>
#include <QPlainTextDocumentLayout>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

#include <algorithm>

// Checks the Python highlighter by reading back the formats and block states it leaves on a
// QTextDocument and comparing them with expected values. The small tests use a six-line sample and
// hand-written letter strings. The large ones use standard library text and compare with a
// separate whole-file pass over equal text. The highlighter colours a first part at construction
// and the rest from the event loop, so a test either calls rehighlight() or waits before it reads
// final results. Documents are declared before their highlighters, so they outlive them.
static QSet<QString> set_of(const char *words)
{
    QSet<QString> set;
    // The split is at single spaces, so each literal fragment in a word list has to end with a
    // space: without it, "return " and "and" would fuse into one word.
    for (const QString &word : QString::fromLatin1(words).split(QLatin1Char(' ')))
        set.insert(word);
    return set;
}

// One letter per character of the block, read back from the formats Qt holds for it: the role
// whose colour, weight and slant the format has, "." where nothing was set, "?" for a format that
// is none of the palette's.
static QString letters(const QTextBlock &block, const PythonHighlighter &h)
{
    // Weight and slant belong to the look because colour alone does not define a role: a format in
    // the keyword colour that is not bold must read "?" and not "k".
    struct Look
    {
        QChar letter;
        QColor colour;
        bool bold;
        bool italic;
    };
    const Look looks[] = {
        {QLatin1Char('s'), h.c_string, false, false},
        {QLatin1Char('n'), h.c_number, false, false},
        {QLatin1Char('c'), h.c_comment, false, true},
        {QLatin1Char('t'), h.c_type, false, false},
        {QLatin1Char('k'), h.c_kw, true, false},
        {QLatin1Char('f'), h.c_func, false, false},
        {QLatin1Char('d'), h.c_deco, true, false},
        {QLatin1Char('r'), h.c_regex, false, false},
    };
    QString out(block.text().size(), QLatin1Char('.'));
    for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
        QChar letter = QLatin1Char('?');
        const bool bold = range.format.fontWeight() == QFont::Bold;
        // The loop does not stop at a match, so if two roles share colour, weight and slant, the
        // later entry in the table gives the letter.
        for (const Look &look : looks) {
            if (range.format.foreground().color() == look.colour && bold == look.bold
                && range.format.fontItalic() == look.italic) {
                letter = look.letter;
            }
        }
        // A format without a foreground still returns a default brush with a colour, which could
        // read as "?" or even match a role. Checking the property turns it back into "uncoloured".
        if (!range.format.hasProperty(QTextFormat::ForegroundBrush))
            letter = QLatin1Char('.');
        // A range may reach past the text, so the end is clipped to the string. Where ranges
        // overlap, the later one overwrites the earlier.
        for (int i = range.start; i < range.start + range.length && i < out.size(); ++i)
            out[i] = letter;
    }
    return out;
}

static QStringList all_letters(const QTextDocument &document, const PythonHighlighter &h)
{
    QStringList out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        out << letters(block, h);
    return out;
}

// The state is the one in force at the end of a line: 0 outside a string, 1 inside ''' and 2
// inside \"\"\", as the expected lists below show. Qt gives -1 for a block that has had no state
// set.
static QList<int> all_states(const QTextDocument &document)
{
    QList<int> out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        out << block.userState();
    return out;
}

// There is no newline at the end, so this makes exactly six blocks and the last one is the return
// line. Tests wait on that block's state to learn that colouring has reached the bottom.
static const char *const sample = "@decorator\n"
                                  "def f(x):\n"
                                  "    s = \"\"\"doc if 1\n"
                                  "still 2 \"inside\"\n"
                                  "end\"\"\" + len(x)\n"
                                  "    return x # done";

// One string per block, each as long as its line. In the fifth, the first six characters close the
// string, and len reads "f" although it is a builtin, because a parenthesis follows it.
static const QStringList sample_letters = {
    QStringLiteral("dddddddddd"),
    QStringLiteral("kkk.f...."),
    QStringLiteral("........sssssssssss"),
    QStringLiteral("ssssssssssssssss"),
    QStringLiteral("ssssss...fff..."),
    QStringLiteral("....kkkkkk...cccccc"),
};

// QtTest runs the private slots in the order declared and pairs a slot with the one of the same
// name ending in _data, which supplies its rows. No state is kept between slots.
class TestPythonHighlighter : public QObject
{
    Q_OBJECT

private slots:
    void word_sets();
    void palette_data();
    void palette();
    void document_lines_and_states();
    void opening_a_string_recolours_the_lines_below();
    void detaching_removes_the_colours();
    void top_coloured_at_once_the_rest_from_the_event_loop();
    void whole_stdlib_coloured_as_in_one_pass();
    void edits_while_the_rest_colours_data();
    void edits_while_the_rest_colours();
};

// A document laid out as an editor lays out its own.
static std::unique_ptr<QTextDocument> editor_document(const QString &text)
{
    auto document = std::make_unique<QTextDocument>();
    // The layout goes in before the text, so the blocks are created under the layout they will
    // keep. The document owns it.
    document->setDocumentLayout(new QPlainTextDocumentLayout(document.get()));
    document->setPlainText(text);
    return document;
}

// The colours and states of every line after a whole-file pass of QSyntaxHighlighter.
static QStringList one_pass_colouring(const QString &text)
{
    // A document of its own keeps this pass from touching the blocks of the document under test.
    // The result is read while the reference highlighter is still attached.
    auto document = editor_document(text);
    WholeFileHighlighter reference(document.get());
    reference.rehighlight();
    return colouring_of(*document);
}

// Enough lines that the first slice leaves most of them to the event loop.
static constexpr int LARGE_LINES = 30000;
// Generous: the sanitizer builds colour a few times slower.
static constexpr int COLOURING_TIMEOUT_MS = 60000;

void TestPythonHighlighter::word_sets()
{
    const QSet<QString> keywords = set_of(
        "False await else import pass None break except in raise True class finally is return "
        "and continue for lambda try as def from nonlocal while assert del global not with async "
        "elif if or yield");
    const QSet<QString> builtins = set_of(
        "abs dict help min setattr all dir hex next slice any divmod id object sorted ascii "
        "enumerate input oct staticmethod bin eval int open str bool exec isinstance ord sum "
        "bytearray filter issubclass pow super bytes float iter print tuple callable format len "
        "property type chr frozenset list range vars classmethod getattr locals repr zip compile "
        "globals map reversed __import__ complex hasattr max round");
    // A set drops duplicates, so these sizes also catch a word listed twice or two words run
    // together in the lists above.
    QCOMPARE(keywords.size(), 35);
    QCOMPARE(builtins.size(), 64);
    QCOMPARE(PythonHighlighter::kw(), keywords);
    QCOMPARE(PythonHighlighter::builtins(), builtins);
    QVERIFY(!PythonHighlighter::kw().intersects(PythonHighlighter::builtins()));
    // These are real Python builtins that the highlighter's set leaves out. The exact comparison
    // already excludes them; this loop names the word if one gets in.
    for (const char *name : {"set", "hash", "delattr", "memoryview", "breakpoint"})
        QVERIFY2(!PythonHighlighter::builtins().contains(QLatin1String(name)), name);
}

void TestPythonHighlighter::palette_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("position");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");

    // Positions count from 0. In the test line print starts at 19 and takes the call colour
    // because of its parenthesis, while len at 15 has none and stays a builtin. The if at 25 is a
    // keyword, but the one at 29 touches a parenthesis and becomes a call.
    struct Case
    {
        const char *what;
        int position;
        QColor light;
        QColor dark;
        bool bold;
        bool italic;
    };
    // Positions in the line below.
    const Case cases[] = {
        {"decorator, bold", 1, QColor(128, 0, 128), QColor(197, 134, 192), true, false},
        {"f-string prefix", 6, QColor(163, 21, 21), QColor(206, 145, 120), false, false},
        {"brace in an f-string", 8, QColor(255, 140, 0), QColor(255, 198, 109), false, false},
        {"number", 13, QColor(9, 134, 88), QColor(181, 206, 168), false, false},
        {"builtin name", 15, QColor(0, 128, 128), QColor(78, 201, 176), false, false},
        {"call", 19, QColor(121, 94, 38), QColor(220, 220, 170), false, false},
        {"keyword, bold", 25, QColor(0, 0, 255), QColor(86, 156, 214), true, false},
        {"keyword before ( in the call colour, not bold",
         29,
         QColor(121, 94, 38),
         QColor(220, 220, 170),
         false,
         false},
        {"comment, italic", 35, QColor(0, 128, 0), QColor(106, 153, 85), false, true},
    };
    // Each case gives two rows, so nine cases make 18. The values must be streamed in the order in
    // which the columns were added.
    for (const Case &c : cases) {
        QTest::addRow("light: %s", c.what) << false << c.position << c.light << c.bold << c.italic;
        QTest::addRow("dark: %s", c.what) << true << c.position << c.dark << c.bold << c.italic;
    }
}

void TestPythonHighlighter::palette()
{
    QFETCH(bool, dark);
    QFETCH(int, position);
    QFETCH(QColor, colour);
    QFETCH(bool, bold);
    QFETCH(bool, italic);

    QTextDocument document(QStringLiteral("@deco f\"{x}\" 1 len print(if) if(x) # c"));
    PythonHighlighter highlighter(&document, dark);
    highlighter.rehighlight();

    const QTextBlock block = document.firstBlock();
    bool found = false;
    for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
        // Ranges are half open: one with start 6 and length 2 covers positions 6 and 7, not 8.
        if (position < range.start || position >= range.start + range.length)
            continue;
        found = true;
        QCOMPARE(range.format.foreground().color(), colour);
        QCOMPARE(range.format.fontWeight() == QFont::Bold, bold);
        QCOMPARE(range.format.fontItalic(), italic);
    }
    // Without this, a position that no format covers would pass with nothing compared.
    QVERIFY(found);
}

void TestPythonHighlighter::document_lines_and_states()
{
    QTextDocument document(QString::fromUtf8(sample));
    document.setModified(false);
    // Taken before the highlighter is attached, so that any undo step added by colouring would
    // show in the comparison at the end.
    const int undo_steps = document.availableUndoSteps();
    PythonHighlighter highlighter(&document);
    // Qt colours the document from the event loop once the highlighter is attached.
    QTRY_COMPARE(document.lastBlock().userState(), int(PythonHighlighter::STATE_NONE));

    QCOMPARE(all_letters(document, highlighter), sample_letters);
    // The third line opens the string and the fourth stays inside it, so both end in state 2. The
    // fifth closes it and ends in 0.
    QCOMPARE(all_states(document), (QList<int>{0, 0, 2, 2, 0, 0}));
    QVERIFY(!document.isModified());
    QCOMPARE(document.availableUndoSteps(), undo_steps);
}

void TestPythonHighlighter::opening_a_string_recolours_the_lines_below()
{
    QTextDocument document(QString::fromUtf8(sample));
    // A document announces its edits only once it has a layout, as an editor's always has.
    document.documentLayout();
    PythonHighlighter highlighter(&document);
    // Qt follows edits only after its first colouring from the event loop.
    QTRY_COMPARE(document.lastBlock().userState(), int(PythonHighlighter::STATE_NONE));

    // Block numbers start at 0, so this is the def line. With the insertion it has 13 characters,
    // ten of them before the quotes.
    QTextCursor cursor(document.findBlockByNumber(1));
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.insertText(QStringLiteral(" '''"));
    // The opening line keeps no keyword or call colour: nothing runs after an unclosed opener.
    const QStringList opened = {
        sample_letters.at(0),
        QStringLiteral("..........sss"),
        QStringLiteral("sssssssssssssssssss"),
        QStringLiteral("ssssssssssssssss"),
        QStringLiteral("sssssssssssssss"),
        QStringLiteral("sssssssssssssssssss"),
    };
    QCOMPARE(all_letters(document, highlighter), opened);
    // The \"\"\" pairs further down cannot close a ''' string, so state 1 runs to the last line.
    // No events are handled between the edit and this check: the recolouring must happen within
    // the edit itself.
    QCOMPARE(all_states(document), (QList<int>{0, 1, 1, 1, 1, 1}));

    // Undo brings the def line back to state 0, and that change has to travel down through the
    // lines that were string a moment ago.
    document.undo();
    QCOMPARE(all_letters(document, highlighter), sample_letters);
    QCOMPARE(all_states(document), (QList<int>{0, 0, 2, 2, 0, 0}));
}

void TestPythonHighlighter::detaching_removes_the_colours()
{
    QTextDocument document(QString::fromUtf8(sample));
    document.setModified(false);
    auto highlighter = std::make_unique<PythonHighlighter>(&document);
    highlighter->rehighlight();
    // Shows that there are colours to remove; otherwise the loop below could pass on a document
    // that never had them.
    QVERIFY(!document.firstBlock().layout()->formats().isEmpty());

    highlighter.reset();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        QVERIFY(block.layout()->formats().isEmpty());
    QVERIFY(!document.isModified());
}

void TestPythonHighlighter::top_coloured_at_once_the_rest_from_the_event_loop()
{
    const QString text = python_stdlib_text(LARGE_LINES);
    if (text.isEmpty())
        VEXLIN_NEEDS("python3 cannot name its standard library");
    auto document = editor_document(text);
    PythonHighlighter highlighter(document.get());
    QSignalSpy completed(&highlighter, &PythonHighlighter::colouring_complete);

    // A screen's worth of lines and more has its colours before any event is handled.
    const QStringList reference = one_pass_colouring(text);
    // Read before wait() runs the event loop, so it counts only what was coloured without it.
    const int coloured = highlighter.coloured_lines();
    QVERIFY2(coloured >= 100, qPrintable(QString::number(coloured)));
    QVERIFY(coloured < document->blockCount());
    QVERIFY(!highlighter.complete());
    const QStringList now = colouring_of(*document);
    QCOMPARE(now.mid(0, coloured), reference.mid(0, coloured));
    // State -1 together with an empty format list shows that the last line has not been visited,
    // which state 0 would not.
    QCOMPARE(document->lastBlock().userState(), -1);
    QVERIFY(document->lastBlock().layout()->formats().isEmpty());

    QVERIFY(completed.wait(COLOURING_TIMEOUT_MS));
    // Completion is announced once for the whole run, not once per slice.
    QCOMPARE(completed.count(), 1);
    QVERIFY(highlighter.complete());
    QCOMPARE(highlighter.coloured_lines(), document->blockCount());
    QCOMPARE(colouring_of(*document), reference);
}

// The defaulted comparison covers the state and each range's start, length and full format, so a
// difference in any format property counts.
struct LineColours
{
    int state;
    QList<QTextLayout::FormatRange> formats;

    friend bool operator==(const LineColours &, const LineColours &) = default;
};

static QList<LineColours> line_colours(const QTextDocument &document)
{
    QList<LineColours> out;
    out.reserve(document.blockCount());
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        out.append({block.userState(), block.layout()->formats()});
    return out;
}

// Every module of the standard library, in documents of up to 100,000 lines, coloured in slices
// from the event loop: the same colours and states, line for line, as one pass over the whole
// document.
void TestPythonHighlighter::whole_stdlib_coloured_as_in_one_pass()
{
    const QString text = python_stdlib_text();
    if (text.isEmpty())
        VEXLIN_NEEDS("python3 cannot name its standard library");
    const QStringList lines = text.split(QLatin1Char('\n'));
    // More than 100,000 lines means the loop below runs at least twice.
    QVERIFY(lines.size() > 100000);
    for (qsizetype first = 0; first < lines.size(); first += 100000) {
        // A piece may begin in the middle of a string. That does not disturb the comparison, since
        // both highlighters get the same piece and start it from the top.
        auto document = editor_document(lines.mid(first, 100000).join(QLatin1Char('\n')));
        QList<LineColours> progressive;
        {
            // The inner scope ends this highlighter before the reference is attached, so two
            // highlighters never write to the same blocks. The results are copied out first.
            PythonHighlighter highlighter(document.get());
            QVERIFY(!highlighter.complete());
            QTRY_VERIFY_WITH_TIMEOUT(highlighter.complete(), COLOURING_TIMEOUT_MS);
            progressive = line_colours(*document);
        }
        // Leaving, the highlighter took its colours away; one pass colours the same text anew.
        QVERIFY(document->firstBlock().layout()->formats().isEmpty());
        WholeFileHighlighter reference(document.get());
        reference.rehighlight();
        const QList<LineColours> expected = line_colours(*document);
        // This must come before std::mismatch, which takes no end for the second list and would
        // read past it if that list were shorter.
        QCOMPARE(progressive.size(), expected.size());
        const auto differs
            = std::mismatch(progressive.begin(), progressive.end(), expected.begin());
        // The reported number counts from 1 over the whole text: index 4 in the second document
        // gives 100000 + 4 + 1 = 100005.
        QVERIFY2(differs.first == progressive.end(),
                 qPrintable(QStringLiteral("line %1 differs")
                                .arg(first + (differs.first - progressive.begin()) + 1)));
    }
    qInfo("%lld lines compared", qlonglong(lines.size()));
}

// The frontier is the boundary between the lines coloured so far and those still waiting. The
// values place an edit above, across, at or below it, or at a later moment in the run.
enum class Edit {
    OpenStringAtTop,
    DeleteAcrossFrontier,
    InsertAtFrontier,
    TypeInUncolouredTail,
    PasteBeforeFrontier,
    UndoOpeningLater,
    OpenStringAfterCompletion,
    ReplaceWholeText,
};

void TestPythonHighlighter::edits_while_the_rest_colours_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::newRow("a triple quote opened on the first line") << Edit::OpenStringAtTop;
    QTest::newRow("lines deleted from above the frontier to below it")
        << Edit::DeleteAcrossFrontier;
    QTest::newRow("a string opened right at the frontier") << Edit::InsertAtFrontier;
    QTest::newRow("a triple quote typed in the uncoloured tail") << Edit::TypeInUncolouredTail;
    QTest::newRow("thousands of lines pasted above the frontier") << Edit::PasteBeforeFrontier;
    QTest::newRow("a string opened at the top, undone a few slices later")
        << Edit::UndoOpeningLater;
    QTest::newRow("a string opened near the top once all is coloured")
        << Edit::OpenStringAfterCompletion;
    QTest::newRow("the whole text replaced") << Edit::ReplaceWholeText;
}

// Whatever the edit and wherever the slices are, the colours end as one pass over the final
// text gives them.
void TestPythonHighlighter::edits_while_the_rest_colours()
{
    QFETCH(Edit, edit);
    const QString text = python_stdlib_text(LARGE_LINES);
    if (text.isEmpty())
        VEXLIN_NEEDS("python3 cannot name its standard library");
    auto document = editor_document(text);
    PythonHighlighter highlighter(document.get());
    QVERIFY(!highlighter.complete());
    // With block numbers starting at 0, the count of coloured lines is also the number of the
    // first uncoloured one.
    const int frontier = highlighter.coloured_lines();
    // Looks the block up on each call, because an edit shifts the positions of the text after it.
    auto line_start = [&](int line) {
        return document->findBlockByNumber(line).position();
    };
    QTextCursor cursor(document.get());

    switch (edit) {
    case Edit::OpenStringAtTop:
        cursor.insertText(QStringLiteral("x = '''\n"));
        break;
    case Edit::DeleteAcrossFrontier:
        cursor.setPosition(line_start(frontier - 5) + 2);
        cursor.setPosition(line_start(frontier + 5) + 1, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        break;
    case Edit::InsertAtFrontier:
        // The string is left open, so the line that was next to be coloured now starts inside it.
        cursor.setPosition(line_start(frontier));
        cursor.insertText(QStringLiteral("s = \"\"\"\nstill inside\n"));
        break;
    case Edit::TypeInUncolouredTail:
        cursor.setPosition(line_start(document->blockCount() - 50));
        // Three separate edits, as in typing: the line start goes from one quote, to an empty
        // string, to a triple-quote opener.
        for (int i = 0; i < 3; ++i)
            cursor.insertText(QStringLiteral("\""));
        break;
    case Edit::PasteBeforeFrontier:
        cursor.setPosition(line_start(10));
        cursor.insertText(QStringLiteral("r = \"\"\"\n") + text.left(text.size() / 8));
        break;
    case Edit::UndoOpeningLater: {
        cursor.insertText(QStringLiteral("'''\n"));
        // Taken after the insertion, since the edit itself may move the count. The wait then
        // proves that further lines were coloured with the string open before it is undone.
        const int before = highlighter.coloured_lines();
        QTRY_VERIFY_WITH_TIMEOUT(highlighter.coloured_lines() > before, COLOURING_TIMEOUT_MS);
        QVERIFY(!highlighter.complete());
        document->undo();
        break;
    }
    case Edit::OpenStringAfterCompletion:
        // Here the run must have finished first, so that the edit makes a complete document
        // incomplete again.
        QTRY_VERIFY_WITH_TIMEOUT(highlighter.complete(), COLOURING_TIMEOUT_MS);
        cursor.setPosition(line_start(3));
        // Every docstring below turns inside out: more lines than one edit colours at once.
        cursor.insertText(QStringLiteral("\"\"\""));
        QVERIFY(!highlighter.complete());
        break;
    case Edit::ReplaceWholeText:
        document->setPlainText(text.mid(text.size() / 2));
        // Replacing the text discards all progress, and nothing of the new text is coloured until
        // events are handled.
        QCOMPARE(highlighter.coloured_lines(), 0);
        break;
    }
    QTRY_VERIFY_WITH_TIMEOUT(highlighter.complete(), COLOURING_TIMEOUT_MS);
    // The expected colours come from the document's text as it stands now, so the same check
    // serves each edit, including the undone one.
    QCOMPARE(colouring_of(*document), one_pass_colouring(document->toPlainText()));
}

// The class with Q_OBJECT is defined in a .cpp file, so its generated moc code has to be included
// here, after the definition.
VEXLIN_TEST_MAIN(TestPythonHighlighter)
#include "tst_pythonhighlighter.moc"
