// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "colouringoracle.h"
#include "editor/pythoncolouring.h"
#include "testenv.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

using python_colouring::Application;
using python_colouring::Applications;
using python_colouring::LineColouring;
using python_colouring::Role;

// One letter per code unit, so that an expected colouring lines up under its text.
static QString letters(const QList<Role> &roles)
{
    // The switch has no default, so a role without a case adds no letter. The result then comes
    // out shorter than the text and fails the comparison.
    QString out;
    for (Role role : roles) {
        switch (role) {
        case Role::None:
            out += QLatin1Char('.');
            break;
        case Role::String:
            out += QLatin1Char('s');
            break;
        case Role::Number:
            out += QLatin1Char('n');
            break;
        case Role::Comment:
            out += QLatin1Char('c');
            break;
        case Role::Type:
            out += QLatin1Char('t');
            break;
        case Role::Kw:
            out += QLatin1Char('k');
            break;
        case Role::Func:
            out += QLatin1Char('f');
            break;
        case Role::Deco:
            out += QLatin1Char('d');
            break;
        case Role::Regex:
            out += QLatin1Char('r');
            break;
        }
    }
    return out;
}

// Gives the colouring of one line as letters and drops the state the line ends in, which callers
// have to ask for separately.
static QString letters_of(const QString &text, int previous_state)
{
    const LineColouring colouring = python_colouring::colour_line(text, previous_state);
    return letters(python_colouring::resolve(colouring.applications, int(text.size())));
}

// Writes the applications in order as role@start+length, so {0, 2, Role::Deco} becomes deco@0+2.
static QString describe(const Applications &applications)
{
    // Indexed by the numeric value of Role, so the names must stay in the order of the
    // enumerators. A role added there without a name here would read past the end of the array.
    static const char *const names[]
        = {"none", "string", "number", "comment", "type", "kw", "func", "deco", "regex"};
    QStringList parts;
    for (const Application &a : applications) {
        parts << QStringLiteral("%1@%2+%3")
                     .arg(QLatin1String(names[int(a.role)]))
                     .arg(a.start)
                     .arg(a.length);
    }
    return parts.join(QLatin1Char(' '));
}

static QString escaped(const QString &text)
{
    QString out;
    for (QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f)
            out += c;
        else
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return out;
}

// Empty when the two agree, else what differs.
static QString difference(const QString &text, int previous_state, const ColouringOracle &oracle)
{
    const LineColouring fast = python_colouring::colour_line(text, previous_state);
    const LineColouring slow = oracle.colour_line(text, previous_state);
    // Applications are compared as ordered lists, so two colourings that look alike but were built
    // in another order count as different.
    if (fast.state == slow.state && fast.applications == slow.applications)
        return QString();
    // One multi-argument arg(): the line itself may hold "%1".
    return QStringLiteral("line \"%1\" from state %2:\n  engine %3 -> %4\n  oracle %5 -> %6")
        .arg(escaped(text),
             QString::number(previous_state),
             describe(fast.applications),
             QString::number(fast.state),
             describe(slow.applications),
             QString::number(slow.state));
}

// Asks the installed python3 for the directory of its standard library. The result is empty if the
// program cannot be started, takes more than 30 seconds or ends with an error, and callers test
// for that.
static QString python_stdlib()
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sysconfig;print(sysconfig.get_paths()['stdlib'])")});
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(python.readAllStandardOutput()).trimmed();
}

// The lines of a source file as the editor holds them: split at LF, a CR before it dropped.
static QStringList source_lines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A final LF leaves an empty last line, as it does in the editor. Bytes that are not valid
    // UTF-8 become replacement characters, so files in other encodings can still be compared.
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return lines;
}

static QString lone(char16_t unit)
{
    return QString(QChar(unit));
}

// Tests colour_line() and resolve() in two ways. Tables written by hand fix the expected letters
// and end state for single lines, and a ColouringOracle serves as a second implementation that
// must agree on chosen, random and real Python lines. State passes from line to line as an int: 0
// outside triple-quoted strings, 1 inside ''' and 2 inside three double quotes. Where many lines
// are compared, mismatches are counted and the first one is reported.
class TestPythonColouring : public QObject
{
    Q_OBJECT

private slots:
    void colouring_data();
    void colouring();
    void applications_keep_pass_order();
    void resolve_clips_to_the_line();
    void code_points_classified_as_the_regex_engine_does();
    void fuzzed_lines_agree_with_oracle();
    void stdlib_lines_data();
    void stdlib_lines();
    void whole_stdlib_agrees_with_oracle();
};

void TestPythonColouring::colouring_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("previous_state");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("state");

    // Turns the expected letters into a QString. The third and last arguments are the states
    // before and after the line.
    auto row
        = [](const char *name, const QString &text, int previous, const char *expected, int state) {
              QTest::newRow(name) << text << previous << QString::fromLatin1(expected) << state;
          };

    // Comments and strings.
    row("# inside a string starts the comment, closing quote included",
        QStringLiteral("c = \"#fff\""),
        0,
        "....sccccc",
        0);
    // Keywords and numbers are applied after the string and overwrite it: the quotes and the space
    // keep s, "return" gets k and 1 gets n.
    row("keyword and number inside a string keep their colours",
        QStringLiteral("x = \"return 1\""),
        0,
        "....skkkkkksns",
        0);
    // The apostrophe in "it's" opens a string that runs to the end of the line, but the comment is
    // applied last and covers it.
    row("apostrophe in a comment opens a string under the comment",
        QStringLiteral("x = 'a' # it's"),
        0,
        "....sss.cccccc",
        0);
    row("unclosed single-quoted string runs to the end, next line in state 0",
        QStringLiteral("s = 'abc"),
        0,
        "....ssss",
        0);
    row("escaped quote keeps the string open", QStringLiteral("'a\\'b' + 1"), 0, "ssssss...n", 0);
    // The two backslashes are one escaped backslash, so the quote after them closes the string and
    // the 1 is coloured as a number.
    row("doubled backslash before the quote lets it close",
        QStringLiteral("'a\\\\' + 1"),
        0,
        "sssss...n",
        0);
    row("backslash as the last character", QStringLiteral("\"ab\\"), 0, "ssss", 0);

    // Triple-quoted strings across lines.
    row("unclosed triple double quotes: string to the end, nothing else, state 2",
        QStringLiteral("x = \"\"\"abc if 1"),
        0,
        "....sssssssssss",
        2);
    row("unclosed triple single quotes: state 1", QStringLiteral("y = '''(1)"), 0, "....ssssss", 1);
    // Decorators are applied before strings, so this one is already in place when the unclosed
    // opener ends the work on the line.
    row("decorator before an unclosed opener keeps its colour",
        QStringLiteral("@dec \"\"\"x"),
        0,
        "dddd.ssss",
        2);
    // With no closer the whole line is string: the keyword and the number are not coloured, and
    // the state stays 2.
    row("inside triple double quotes without a closer",
        QStringLiteral("return 1 '''"),
        2,
        "ssssssssssss",
        2);
    row("three single quotes do not close triple double quotes",
        QStringLiteral("a ''' b"),
        2,
        "sssssss",
        2);
    row("three double quotes do not close triple single quotes",
        QStringLiteral("a \"\"\" b"),
        1,
        "sssssss",
        1);
    row("empty line inside a triple string", QString(), 2, "", 2);
    row("empty line outside strings", QString(), 0, "", 0);
    // The closing part covers the first 13 units as string, then decorator, keyword and number go
    // on top. What follows is coloured like an ordinary line, comment included.
    row("closing line: decorator, keyword and numbers inside the closing part",
        QStringLiteral("@a.b if 2 \"\"\" + 3 # c"),
        2,
        "ddddskksnssss...n.ccc",
        0);
    // The string colour runs through the closer at the ninth unit, so the # inside that part has
    // no effect on the rest.
    row("closing line: a # before the closer is no comment",
        QStringLiteral("a # b ''' c"),
        1,
        "sssssssss..",
        0);
    row("closing line goes on with a new string", QStringLiteral("a''' 'b'"), 1, "ssss.sss", 0);
    row("one triple string closes, the next stays open",
        QStringLiteral("'''a''' \"\"\"b"),
        0,
        "sssssss.ssss",
        2);
    // The search for an opener does not stop at the #, so the line ends in state 2, and the text
    // before the quotes stays without the comment colour.
    row("comment holding three double quotes opens a string",
        QStringLiteral("# say \"\"\"hi"),
        0,
        "......sssss",
        2);
    // The apostrophe opens an ordinary string first, and that swallows the three double quotes. No
    // triple string begins, the state stays 0, and the comment covers the line.
    row("apostrophe before three double quotes in a comment: no triple string",
        QStringLiteral("# it's \"\"\""),
        0,
        "cccccccccc",
        0);
    // Qt passes -1 for the first block, which has no predecessor, so it must act like 0.
    row("Qt's -1 counts as state 0", QStringLiteral("x = 1"), -1, "....n", 0);

    // Prefixes.
    row("f-string: braces in the brace colour, the prefix in the string colour",
        QStringLiteral("f\"{a} b{c}\""),
        0,
        "ssrsrssrsrs",
        0);
    row("F prefix", QStringLiteral("F'{x}'"), 0, "ssrsrs", 0);
    row("f-string with a quote of the other kind inside the field",
        QStringLiteral("f'{d[\"k\"]}'"),
        0,
        "ssrssssssrs",
        0);
    // All six quotes belong to the string, three to open and three to close, so the "if" after
    // them is ordinary code again.
    row("empty triple f-string closes at its own delimiter",
        QStringLiteral("f\"\"\"\"\"\" if x"),
        0,
        "sssssss.kk..",
        0);
    row("unclosed triple f-string: braces stay in the string colour",
        QStringLiteral("f\"\"\"{x}"),
        0,
        "sssssss",
        2);
    // The r stays plain and the braces count as string text, yet the 2 between them still gets the
    // number colour.
    row("r prefix: the string starts at the quote, no brace colour",
        QStringLiteral("r\"\\d{2}\""),
        0,
        ".ssssnss",
        0);
    row("b prefix", QStringLiteral("b'x'"), 0, ".sss", 0);
    row("rb prefix", QStringLiteral("rb\"1\""), 0, "..sns", 0);
    row("rf prefix: only the f counts", QStringLiteral("rf\"{x}\""), 0, ".ssrsrs", 0);
    // The string range begins at the final f of "elif", and the keyword, applied later, takes that
    // letter back.
    row("f at the end of a keyword is taken as prefix, the keyword colour wins over it",
        QStringLiteral("elif\"x\""),
        0,
        "kkkksss",
        0);

    // Words and calls.
    row("builtin before ( in the call colour, with a space in the builtin colour",
        QStringLiteral("print(len (x))"),
        0,
        "fffff.ttt.....",
        0);
    row("keyword directly before ( in the call colour", QStringLiteral("if(x)"), 0, "ff...", 0);
    row("names outside the two sets stay plain",
        QStringLiteral("set hash delattr memoryview breakpoint"),
        0,
        "......................................",
        0);
    row("non-ASCII letters glued to keywords",
        QStringLiteral("éif ifé if ßreturn"),
        0,
        "........kk........",
        0);
    row("name glued to a non-ASCII letter before (", QStringLiteral("fooé(x)"), 0, ".......", 0);
    // The letter after "if" is a surrogate pair. The check for a word boundary has to read both
    // units together; looking at the first alone, it would take "if" for a whole word.
    row("keyword glued to a letter outside the BMP", QStringLiteral("if𝐀 in"), 0, ".....kk", 0);
    row("keyword before an emoji, which is no word character", QStringLiteral("if😀"), 0, "kk..", 0);
    row("CJK letters glued to a keyword", QStringLiteral("中if not中"), 0, "........", 0);
    // A half without its partner ends a word, so both "if" and 1 are coloured next to one.
    row("unpaired surrogates are no word characters",
        QStringLiteral("if") + lone(0xD800) + QStringLiteral(" 1") + lone(0xDC00),
        0,
        "kk..n.",
        0);

    // Numbers.
    row("digits of other scripts are numbers, a surrogate pair digit too",
        QStringLiteral("x = ٣٤ + 𝟘"),
        0,
        "....nn...nn",
        0);
    row("Arabic-Indic digits with a fraction", QStringLiteral("٣.٥"), 0, "nnn", 0);
    row("digit glued to a letter before it", QStringLiteral("a٣ x1"), 0, ".....", 0);
    // The point in .5 and in 5. is left plain, since a fraction needs digits on both sides, while
    // 1j and x1 get no colour at all.
    row("numbers glued to letters, underscores, fractions, leading and trailing points",
        QStringLiteral("1j x1 1_000 1e5 1.5e-3 .5 5."),
        0,
        "......nnnnn.nnn.nnnnnn..n.n.",
        0);
    // A prefix needs at least one digit of its base: 0x alone, 0b2 and 0o8 stay plain, also in
    // their leading 0, because a word character follows it.
    row("hex, binary and octal with underscores, and what does not match",
        QStringLiteral("0xFF_ff 0b1_0 0o7_7 0x 0b2 0o8 0XAb"),
        0,
        "nnnnnnn.nnnnn.nnnnn............nnnn",
        0);
    // In 1.5x the fraction runs into a letter, so the match falls back to the 1 before the point.
    // In 1e there is no such boundary after the 1, and nothing matches.
    row("exponents, and fractions or exponents that fall back to the integer",
        QStringLiteral("1e5 1E+5 2.5e-3 1e 1e+ 1.5x 3.e2"),
        0,
        "nnn.nnnn.nnnnnn........n....n...",
        0);
    row("number glued to a non-ASCII letter", QStringLiteral("1é 2"), 0, "...n", 0);

    // Decorators.
    row("decorator with dots, a call inside it, @ before a digit",
        QStringLiteral("@a.b.c(x) @1 @_x"),
        0,
        "dddddf.....n.ddd",
        0);
    // The decorator covers the whole word first; the builtin pass then overwrites everything but
    // the @.
    row("builtin name after @ takes the builtin colour",
        QStringLiteral("@property"),
        0,
        "dtttttttt",
        0);
    row("decorator inside a string is covered by the string", QStringLiteral("'@x'"), 0, "ssss", 0);
}

void TestPythonColouring::colouring()
{
    QFETCH(QString, text);
    QFETCH(int, previous_state);
    QFETCH(QString, expected);
    QFETCH(int, state);

    // Expected letters stand for UTF-16 units, so a character outside the BMP needs two. This
    // catches a miscounted row before the colours are compared.
    QCOMPARE(expected.size(), text.size());
    const LineColouring colouring = python_colouring::colour_line(text, previous_state);
    QCOMPARE(letters(python_colouring::resolve(colouring.applications, int(text.size()))),
             expected);
    QCOMPARE(colouring.state, state);

    // The same row also goes through the oracle, so a mistake in the oracle shows up against
    // expectations written by hand.
    const ColouringOracle oracle;
    const QString differs = difference(text, previous_state, oracle);
    QVERIFY2(differs.isEmpty(), qPrintable(differs));
}

// Later passes overwrite earlier ones, so the order of the applications is part of the result.
void TestPythonColouring::applications_keep_pass_order()
{
    const QString text = QStringLiteral("@x f'{a}' 1 len(b) # c");
    const LineColouring colouring = python_colouring::colour_line(text, 0);
    // The builtin "len" before a parenthesis is recorded twice at 12, as type and then as call;
    // the later one wins when the list is resolved.
    const Applications expected = {
        {0, 2, Role::Deco},
        {3, 6, Role::String},
        {5, 1, Role::Regex},
        {7, 1, Role::Regex},
        {10, 1, Role::Number},
        {12, 3, Role::Type},
        {12, 3, Role::Func},
        {19, 3, Role::Comment},
    };
    QCOMPARE(describe(colouring.applications), describe(expected));

    // On a line that closes a string the string comes before the decorator, the reverse of an
    // ordinary line, so the decorator stays visible here.
    const LineColouring closing = python_colouring::colour_line(QStringLiteral("@a'''"), 1);
    const Applications closing_expected = {{0, 5, Role::String}, {0, 2, Role::Deco}};
    QCOMPARE(describe(closing.applications), describe(closing_expected));
}

void TestPythonColouring::resolve_clips_to_the_line()
{
    // The first range covers -2 to 1 and keeps positions 0 and 1; the second covers 3 to 12 and is
    // cut to 3 and 4. Position 2 has no role.
    const Applications applications = {{-2, 4, Role::String}, {3, 10, Role::Kw}};
    QCOMPARE(letters(python_colouring::resolve(applications, 5)), QStringLiteral("ss.kk"));
    QCOMPARE(python_colouring::resolve(applications, 0).size(), 0);
}

// Characters in the places where their class decides: as a number, after a number, glued to
// either side of a keyword, after a point, before a call. Every code point of the planes that
// hold assigned characters; a sample of the unassigned and private-use planes.
void TestPythonColouring::code_points_classified_as_the_regex_engine_does()
{
    const ColouringOracle oracle;
    QString line;
    int mismatches = 0;
    QString first_mismatch;
    // Compares the collected line, remembers the first difference while counting all of them, and
    // empties the line for the next batch.
    auto check = [&] {
        const QString differs = difference(line, 0, oracle);
        if (!differs.isEmpty() && mismatches++ == 0)
            first_mismatch = differs;
        line.clear();
    };
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        // A line cannot contain its own LF, and surrogate values are not characters that UTF-32
        // can hold.
        if (c == '\n' || (c >= 0xD800 && c <= 0xDFFF))
            continue;
        // From 0x40000 up one value in 101 is tried, except for the plane at 0xE0000, which is
        // covered in full.
        const bool sparse_plane = (c >= 0x40000 && c < 0xE0000) || c >= 0xF0000;
        if (sparse_plane && c % 101 != 0)
            continue;
        const QString x = QString::fromUcs4(&c, 1);
        line += x + QStringLiteral(" 1") + x + QStringLiteral(" if") + x + QLatin1Char(' ') + x
                + QStringLiteral("if 1.") + x + QStringLiteral(" a") + x + QStringLiteral("(; ");
        // Many characters share one line, because a comparison for each of over two hundred
        // thousand would be slow.
        if (line.size() > 2000)
            check();
    }
    // Handles the last batch, which did not reach the length limit.
    check();
    QVERIFY2(mismatches == 0, qPrintable(first_mismatch));
}

void TestPythonColouring::fuzzed_lines_agree_with_oracle()
{
    // The pieces are quotes, prefixes, number parts, words and characters of differing classes,
    // whose meaning depends on their neighbours. The space is listed twice, which doubles its
    // chance, and the two lone surrogates can meet and form a real pair.
    const QStringList pieces = {
        QStringLiteral("'"),
        QStringLiteral("\""),
        QStringLiteral("'''"),
        QStringLiteral("\"\"\""),
        QStringLiteral("\\"),
        QStringLiteral("f"),
        QStringLiteral("F"),
        QStringLiteral("r"),
        QStringLiteral("#"),
        QStringLiteral("@"),
        QStringLiteral("0"),
        QStringLiteral("1"),
        QStringLiteral("7"),
        QStringLiteral("."),
        QStringLiteral("e"),
        QStringLiteral("E"),
        QStringLiteral("+"),
        QStringLiteral("-"),
        QStringLiteral("x"),
        QStringLiteral("b"),
        QStringLiteral("o"),
        QStringLiteral("_"),
        QStringLiteral("("),
        QStringLiteral("{"),
        QStringLiteral("}"),
        QStringLiteral(" "),
        QStringLiteral(" "),
        QStringLiteral("if"),
        QStringLiteral("in"),
        QStringLiteral("len"),
        QStringLiteral("print"),
        QStringLiteral("None"),
        QStringLiteral("abc"),
        QStringLiteral("é"),
        QStringLiteral("ß"),
        QStringLiteral("٣"),
        QStringLiteral("𝟘"),
        QStringLiteral("中"),
        QStringLiteral("𝐀"),
        QStringLiteral("😀"),
        QStringLiteral("²"),
        QStringLiteral("\t"),
        lone(0xD800),
        lone(0xDC00),
    };
    // The fixed seed gives the same lines on each run, so a failure can be repeated.
    QRandomGenerator random(20240611);
    const ColouringOracle oracle;
    int state = 0;
    int mismatches = 0;
    QString first_mismatch;
    for (int i = 0; i < 40000; ++i) {
        // bounded(3) gives 0, 1 or 2. Between these restarts the state follows from the previous
        // line, so strings that stay open over several lines are covered, and no single state can
        // hold for the whole run.
        if (i % 64 == 0)
            state = random.bounded(3);
        QString line;
        // From 0 to 15 pieces, so empty lines occur as well.
        const int count = random.bounded(16);
        for (int k = 0; k < count; ++k)
            line += pieces.at(random.bounded(int(pieces.size())));
        const QString differs = difference(line, state, oracle);
        if (!differs.isEmpty() && mismatches++ == 0)
            first_mismatch = differs;
        state = python_colouring::colour_line(line, state).state;
    }
    QVERIFY2(mismatches == 0, qPrintable(first_mismatch));
}

void TestPythonColouring::stdlib_lines_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("previous_state");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("state");

    QTest::newRow("this.py: the text opens three double quotes")
        << QStringLiteral("this.py") << QStringLiteral("s = \"\"\"Gur Mra bs Clguba, ol Gvz Crgref")
        << 0 << QString(4, QLatin1Char('.')) + QString(35, QLatin1Char('s')) << 2;
    QTest::newRow("this.py: the text closes, an apostrophe inside")
        << QStringLiteral("this.py")
        << QStringLiteral("Anzrfcnprf ner bar ubaxvat terng vqrn -- yrg'f qb zber bs gubfr!\"\"\"")
        << 2 << QString(67, QLatin1Char('s')) << 0;
    QTest::newRow("this.py: keywords and numbers")
        << QStringLiteral("this.py") << QStringLiteral("for c in (65, 97):") << 0
        << QStringLiteral("kkk...kk..nn..nn..") << 0;
    QTest::newRow("this.py: builtins as calls, nested")
        << QStringLiteral("this.py") << QStringLiteral("        d[chr(i+c)] = chr((i+13) % 26 + c)")
        << 0 << QStringLiteral("..........fff.........fff....nn....nn.....") << 0;
    // The # inside the string starts the comment colour, as the comment pass does not look at
    // strings: 15 plain units, 5 of string, then 33 of comment. The triple string is closed on the
    // line, so the state stays 0.
    QTest::newRow("string.py: raw triple string holding # and quotes of the other kind")
        << QStringLiteral("string.py")
        << QStringLiteral("punctuation = r\"\"\"!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~\"\"\"") << 0
        << QString(15, QLatin1Char('.')) + QString(5, QLatin1Char('s'))
               + QString(33, QLatin1Char('c'))
        << 0;
}

// Lines of the installed standard library, checked by hand; skipped where its version differs.
void TestPythonColouring::stdlib_lines()
{
    QFETCH(QString, file);
    QFETCH(QString, text);
    QFETCH(int, previous_state);
    QFETCH(QString, expected);
    QFETCH(int, state);

    const QString stdlib = python_stdlib();
    if (stdlib.isEmpty())
        VEXLIN_NEEDS("python3 cannot name its standard library");
    // An unreadable file gives no lines, so it leads to a skip as well, not to a failure.
    if (!source_lines(stdlib + QLatin1Char('/') + file).contains(text))
        QSKIP("this row's line is from Python 3.11's standard library, which this python3 lacks");
    QCOMPARE(expected.size(), text.size());
    QCOMPARE(letters_of(text, previous_state), expected);
    QCOMPARE(python_colouring::colour_line(text, previous_state).state, state);
}

// Every line of every module, each started from the state its predecessor ended in.
void TestPythonColouring::whole_stdlib_agrees_with_oracle()
{
    const QString stdlib = python_stdlib();
    if (stdlib.isEmpty())
        VEXLIN_NEEDS("python3 cannot name its standard library");
    // Packages installed by the user differ between machines, so they are left out.
    const QString third_party = stdlib + QStringLiteral("/site-packages/");
    const ColouringOracle oracle;
    int files = 0;
    qint64 lines = 0;
    int mismatches = 0;
    QString first_mismatch;
    QDirIterator it(stdlib, {QStringLiteral("*.py")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.startsWith(third_party))
            continue;
        ++files;
        // A string left open at the end of one file must not colour the start of the next.
        int state = 0;
        const QStringList source = source_lines(path);
        for (qsizetype i = 0; i < source.size(); ++i) {
            const QString differs = difference(source.at(i), state, oracle);
            if (!differs.isEmpty() && mismatches++ == 0)
                first_mismatch
                    = QStringLiteral("%1:%2: %3").arg(path, QString::number(i + 1), differs);
            // The state comes from the engine. If it differs from the oracle's, that line has
            // already been counted, and the next one again starts both from the same state.
            state = python_colouring::colour_line(source.at(i), state).state;
            ++lines;
        }
    }
    qInfo("%d files, %lld lines compared", files, lines);
    // Without this a wrong or nearly empty directory would pass with nothing compared.
    QVERIFY(files > 100);
    QVERIFY2(mismatches == 0,
             qPrintable(QStringLiteral("%1 lines differ; first: %2")
                            .arg(QString::number(mismatches), first_mismatch)));
}

VEXLIN_TEST_MAIN_CORE(TestPythonColouring)
#include "tst_pythoncolouring.moc"
