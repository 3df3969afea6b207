// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "issueprint.h"
#include "pytools/linterjson.h"
#include "testenv.h"

#include <QtTest>

// Table-driven checks of linter_json::read_pyright() and linter_json::read_ruff(), which turn a
// tool's JSON text into issues, a count and an error text. Qt Test pairs a test function with the
// function of the same name ending in _data and runs it once per row. A row carries the JSON, the
// expected issues in compact text, the count and whether an error is expected; _diagnostic()
// builds regular pyright entries, and _issues() turns the compact text into Issue values for the
// comparison. The tables also pin down that a failure part way through keeps the issues read
// before it.
class TestLinterJson : public QObject
{
    Q_OBJECT

private slots:
    void pyright_data();
    void pyright();
    void ruff_data();
    void ruff();
};

namespace {
// Issues written compactly as "line:column error: message" or "line:column warning: message".
QList<Issue> _issues(const QStringList &rows)
{
    QList<Issue> list;
    for (const QString &row : rows) {
        const QString position = row.section(QLatin1Char(' '), 0, 0);
        list.append({position.section(QLatin1Char(':'), 0, 0).toInt(),
                     position.section(QLatin1Char(':'), 1, 1).toInt(),
                     row.section(QLatin1Char(' '), 2),
                     row.section(QLatin1Char(' '), 1, 1) == QLatin1String("error:")});
    }
    return list;
}

QString
_diagnostic(const char *file, int line, int character, const char *severity, const char *message)
{
    // The three texts go in with one arg() call, so a marker such as %2 inside one of them is not
    // filled by another. They are not escaped for JSON: a quote or a backslash in a message would
    // change the document.
    return QStringLiteral(R"({"file": "%1", "severity": "%2", "message": "%3",
        "range": {"start": {"line": %4, "character": %5}, "end": {"line": 0, "character": 0}}})")
        .arg(QLatin1String(file), QLatin1String(severity), QLatin1String(message))
        .arg(line)
        .arg(character);
}
} // namespace

void TestLinterJson::pyright_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QStringList>("issues");
    QTest::addColumn<int>("count"); // -1: no count could be given
    QTest::addColumn<bool>("failed");

    const QString a = _diagnostic("/w/foo.py", 3, 4, "error", "bad type");
    const QString b = _diagnostic("/w/foo.py", 0, 0, "warning", "unused");
    QTest::newRow("two diagnostics, 0-based positions become 1-based")
        << QStringLiteral(R"({"generalDiagnostics": [%1, %2]})").arg(a, b)
        << QStringList{QStringLiteral("4:5 error: [pyright:error] bad type"),
                       QStringLiteral("1:1 warning: [pyright:warning] unused")}
        << 2 << false;
    // The count is taken before the filter on the file name: two entries are counted although one
    // issue comes out.
    QTest::newRow("other files dropped but counted")
        << QStringLiteral(R"({"generalDiagnostics": [%1, %2]})")
               .arg(_diagnostic("/w/bar.py", 1, 1, "error", "elsewhere"), a)
        << QStringList{QStringLiteral("4:5 error: [pyright:error] bad type")} << 2 << false;
    QTest::newRow("plain suffix test: myfoo.py counts for foo.py")
        << QStringLiteral(R"({"generalDiagnostics": [%1]})")
               .arg(_diagnostic("/w/myfoo.py", 1, 1, "error", "near miss"))
        << QStringList{QStringLiteral("2:2 error: [pyright:error] near miss")} << 1 << false;
    // A missing list is a valid empty result with count 0, unlike unreadable input, which has no
    // count and appears as -1 in this table.
    QTest::newRow("no generalDiagnostics member: none, count 0")
        << QStringLiteral(R"({"version": "1"})") << QStringList() << 0 << false;
    QTest::newRow("missing range, severity and message take their defaults")
        << QStringLiteral(R"({"generalDiagnostics": [{"file": "foo.py"}]})")
        << QStringList{QStringLiteral("1:1 error: [pyright:error] Unknown error")} << 1 << false;
    QTest::newRow("missing start line only: line 1, character kept") << QStringLiteral(
        R"({"generalDiagnostics": [{"file": "foo.py", "range": {"start": {"character": 6}}}]})")
                                                                     << QStringList{QStringLiteral(
                                                                            "1:7 error: "
                                                                            "[pyright:error] "
                                                                            "Unknown error")}
                                                                     << 1 << false;
    // A null is not treated as a missing member: the defaults "error" and "Unknown error" stay
    // out, and because None is not "error" the issue becomes a warning.
    QTest::newRow("null severity and message written None")
        << QStringLiteral(
               R"({"generalDiagnostics": [{"file": "foo.py", "severity": null, "message": null}]})")
        << QStringList{QStringLiteral("1:1 warning: [pyright:None] None")} << 1 << false;
    // A missing file name is no failure, while a file name that is null fails, as a later row
    // shows.
    QTest::newRow("missing file: empty text matches nothing")
        << QStringLiteral(R"({"generalDiagnostics": [{"message": "x"}]})") << QStringList() << 1
        << false;
    // Inside the raw string \n is a JSON escape, while in the expected text it is a real line
    // break. _issues() splits at spaces alone, so the break and the two spaces after it come
    // through.
    QTest::newRow("message with a line break kept whole")
        << QStringLiteral(R"({"generalDiagnostics": [{"file": "foo.py", "message": "a\n  b"}]})")
        << QStringList{QStringLiteral("1:1 error: [pyright:error] a\n  b")} << 1 << false;
    QTest::newRow("the severity decides, not the words of the message")
        << QStringLiteral(R"({"generalDiagnostics": [%1, %2]})")
               .arg(_diagnostic("foo.py", 0, 0, "warning", "error_count is not accessed"),
                    _diagnostic("foo.py", 1, 0, "information", "Error handling skipped"))
        << QStringList{QStringLiteral("1:1 warning: [pyright:warning] error_count is not accessed"),
                       QStringLiteral("2:1 warning: [pyright:information] Error handling skipped")}
        << 2 << false;
    QTest::newRow("not JSON") << QStringLiteral("Traceback: boom") << QStringList() << -1 << true;
    QTest::newRow("top level an array") << QStringLiteral("[]") << QStringList() << -1 << true;
    // The count is the length of the list, 3, although reading stops at the 7 and the second good
    // entry is not reached.
    QTest::newRow("entry not an object: earlier entries stay")
        << QStringLiteral(R"({"generalDiagnostics": [%1, 7, %2]})").arg(a, b)
        << QStringList{QStringLiteral("4:5 error: [pyright:error] bad type")} << 3 << true;
    QTest::newRow("file null fails")
        << QStringLiteral(R"({"generalDiagnostics": [{"file": null}]})") << QStringList() << 1
        << true;
    QTest::newRow("range null fails")
        << QStringLiteral(R"({"generalDiagnostics": [{"file": "foo.py", "range": null}]})")
        << QStringList() << 1 << true;
    QTest::newRow("line as text fails after the good entry")
        << QStringLiteral(
               R"({"generalDiagnostics": [%1, {"file": "foo.py", "range": {"start": {"line": "2"}}}]})")
               .arg(a)
        << QStringList{QStringLiteral("4:5 error: [pyright:error] bad type")} << 2 << true;
}

void TestLinterJson::pyright()
{
    QFETCH(QString, json);
    QFETCH(QStringList, issues);
    QFETCH(int, count);
    QFETCH(bool, failed);

    // The rows are written for this file name: "/w/foo.py" and "/w/myfoo.py" both end with it,
    // "/w/bar.py" does not.
    const LinterReading reading = linter_json::read_pyright(json, QStringLiteral("foo.py"));
    QCOMPARE(reading.issues, _issues(issues));
    // QCOMPARE wants the same type on both sides, hence the conversion of the int column.
    QCOMPARE(reading.count.value_or(-1), qsizetype(count));
    // The wording of the error is left open; a row states just whether there is one.
    QCOMPARE(!reading.error.isEmpty(), failed);
}

void TestLinterJson::ruff_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QStringList>("issues");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("failed");

    // No step is added to the position here: row 2, column 8 stays 2:8, where pyright's numbers go
    // up by one.
    QTest::newRow("rows and columns are already 1-based; a SyntaxError message is an error")
        << QStringLiteral(
               R"([{"code": "F401", "message": "`os` imported but unused", "location": {"row": 2, "column": 8}},
                   {"code": "E999", "message": "SyntaxError: x", "location": {"row": 1, "column": 1}}])")
        << QStringList{QStringLiteral("2:8 warning: [ruff:F401] `os` imported but unused"),
                       QStringLiteral("1:1 error: [ruff:E999] SyntaxError: x")}
        << 2 << false;
    QTest::newRow("null code written None")
        << QStringLiteral(
               R"([{"code": null, "message": "m", "location": {"row": 3, "column": 2}}])")
        << QStringList{QStringLiteral("3:2 error: [ruff:None] m")} << 1 << false;
    // A missing code leaves the brackets empty after "ruff:", while a null code is written None.
    // Both count as errors.
    QTest::newRow("missing code, message and location")
        << QStringLiteral(R"([{}])")
        << QStringList{QStringLiteral("1:1 error: [ruff:] Unknown issue")} << 1 << false;
    QTest::newRow("invalid-syntax is an error, a message about error_count is not")
        << QStringLiteral(
               R"([{"code": "invalid-syntax", "message": "Expected an expression", "location": {"row": 2, "column": 5}},
                   {"code": "F841", "message": "Local variable `error_count` is assigned to but never used", "location": {"row": 3, "column": 5}}])")
        << QStringList{QStringLiteral("2:5 error: [ruff:invalid-syntax] Expected an expression"),
                       QStringLiteral("3:5 warning: [ruff:F841] Local variable `error_count` is "
                                      "assigned to but never used")}
        << 2 << false;
    QTest::newRow("empty array") << QStringLiteral("[]") << QStringList() << 0 << false;
    QTest::newRow("top level an object")
        << QStringLiteral(R"({"a": 1})") << QStringList() << -1 << true;
    QTest::newRow("invalid JSON") << QStringLiteral("[{") << QStringList() << -1 << true;
    // The first element has no location and falls back to 1:1. The empty third element would be
    // valid by itself, as an earlier row shows, but it comes after the failure and adds no issue;
    // the count of 3 still includes it.
    QTest::newRow("location null fails after the first")
        << QStringLiteral(R"([{"code": "A", "message": "m"}, {"location": null}, {}])")
        << QStringList{QStringLiteral("1:1 warning: [ruff:A] m")} << 3 << true;
    QTest::newRow("row not a number fails")
        << QStringLiteral(R"([{"location": {"row": null, "column": 1}}])") << QStringList() << 1
        << true;
    QTest::newRow("element a string fails")
        << QStringLiteral(R"(["E501"])") << QStringList() << 1 << true;
}

void TestLinterJson::ruff()
{
    QFETCH(QString, json);
    QFETCH(QStringList, issues);
    QFETCH(int, count);
    QFETCH(bool, failed);

    // Unlike read_pyright(), this takes no file name, so no element is dropped for belonging to
    // another file.
    const LinterReading reading = linter_json::read_ruff(json);
    QCOMPARE(reading.issues, _issues(issues));
    QCOMPARE(reading.count.value_or(-1), qsizetype(count));
    QCOMPARE(!reading.error.isEmpty(), failed);
}

// The class has Q_OBJECT inside a source file, so the moc output is included after it, where the
// class is already defined.
VEXLIN_TEST_MAIN_CORE(TestLinterJson)
#include "tst_linterjson.moc"
