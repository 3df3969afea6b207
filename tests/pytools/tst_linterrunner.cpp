// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "fakeprograms.h"
#include "issueprint.h"
#include "progresslines.h"
#include "pytools/childprocess.h"
#include "pytools/linterrunner.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

// The runner with the real pyright and ruff first on PATH (tests/pytools/CMakeLists.txt), and
// with small fake programs for the failures that the real ones cannot be made to show.
class TestLinterRunner : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase() once before the other slots. A slot whose name ends in _data
    // fills the table for the slot without that ending, which then runs once per row, so the two
    // names have to change together.
    void initTestCase();
    void real_tools_data();
    void real_tools();
    void unsaved_text_through_temporary_file();
    void neither_tool_found();
    void only_ruff_found();
    void invalid_json_from_pyright_keeps_ruff();
    void json_on_standard_error_is_read();
    void shell_fallback_passes_names_unchanged();
    void hanging_tool_is_killed_and_temporary_removed();
    void tool_writing_megabytes_data();
    void tool_writing_megabytes();
    void tools_that_read_and_tools_that_failed_data();
    void tools_that_read_and_tools_that_failed();
    void windows_batch_tool_skips_the_direct_start();
    void npx_route_and_stable_order();
    void candidate_not_executable_is_passed_over();
    void fixed_path_wins_without_a_line();
    void progress_goes_to_standard_error();
    void failure_names_a_command_holding_a_marker();

private:
    // Fakes get short time-outs; the real tools keep the real ones.
    LinterRunner _runner(QStringList &lines,
                         Platform platform = Platform::Other,
                         const QString &home = QString(),
                         bool real_timeouts = false,
                         int hang_timeout_ms = 0) const;
    // Leaves the time-outs and the output limit at the defaults of LinterRunner::Setup, because
    // pyright and ruff may need longer than the fakes are given.
    LinterRunner _real_runner(QStringList &lines) const;
    QString _system_path() const;
    QString _fake_path(const FakePrograms &fakes) const;

    // Both paths are looked up once in initTestCase() and stay empty when the program is not
    // installed; the tests that need the real tools check for that first.
    QString _pyright;
    QString _ruff;
};

namespace {
// Body of a fake npx that fails at once, so that the search cannot find pyright by way of npx.
// Without it, an npx in the system folders could answer and change what a test finds.
const QByteArray npx_refuses = "exit 1\n";

// Returns the path so that a call can stand inside an expression, and an empty string when the
// file cannot be opened. The QFile closes on return, so the content is on disk before a tool is
// started on it.
QString _write(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(content);
    return path;
}

// Names in the temporary folder, without hidden ones. Tests compare a snapshot from before the
// check with one from after it, so set-up that creates temporary entries belongs before the first
// snapshot, and another program that creates files there in between would make the comparison
// fail.
QStringList _temporary_entries()
{
    return QDir(QDir::tempPath()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
}

// Running or stopped, not a zombie that nobody has reaped yet.
bool _alive(qint64 pid)
{
    // The kernel removes this entry once the process has been reaped, so a file that cannot be
    // opened means that the process is gone.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray fields = stat.readAll();
    // The line has the form "42 (name) S 1 ...", and the name may itself hold spaces and brackets,
    // so the state is counted from the last bracket. From "42 (a) b) Z 1" the two characters ") "
    // are skipped and "Z" is read. Without a bracket the index is -1 and the process counts as not
    // alive.
    const qsizetype end_of_name = fields.lastIndexOf(')');
    return end_of_name > 0 && fields.mid(end_of_name + 2, 1) != "Z";
}
} // namespace

void TestLinterRunner::initTestCase()
{
    // findExecutable() gives an absolute path. real_tools() compares it with the path that the
    // runner reports, so both searches have to arrive at the same installed program.
    _pyright = QStandardPaths::findExecutable(QStringLiteral("pyright"));
    _ruff = QStandardPaths::findExecutable(QStringLiteral("ruff"));
}

// Builds a runner whose progress lines land in the caller's list. A hang_timeout_ms of 0 means the
// ordinary 5000 ms; another value replaces the limit of both the direct start and the shell start.
// It has no effect together with real_timeouts, which returns earlier.
LinterRunner TestLinterRunner::_runner(QStringList &lines,
                                       Platform platform,
                                       const QString &home,
                                       bool real_timeouts,
                                       int hang_timeout_ms) const
{
    LinterRunner::Setup setup;
    setup.platform = platform;
    setup.home = home;
    // The list is captured by reference, so it must outlive the runner. The tests therefore
    // declare it before they create one.
    setup.progress = [&lines](const QString &line) {
        lines.append(line);
    };
    if (real_timeouts)
        return LinterRunner(setup);
    // A probe only asks whether a tool is there and gets less time than a run. The fake npx in
    // npx_route_and_stable_order() answers its probe at once but sleeps 1.5 seconds in the run,
    // which fits into these 5000 ms.
    setup.timeouts.npx_probe_ms = 2000;
    setup.timeouts.locator_probe_ms = 2000;
    setup.timeouts.npx_run_ms = 5000;
    // Long enough for a loaded machine to start a shell script; the hanging tool shortens them.
    setup.timeouts.direct_run_ms = hang_timeout_ms ? hang_timeout_ms : 5000;
    setup.timeouts.shell_run_ms = hang_timeout_ms ? hang_timeout_ms : 5000;
    // Small enough for a flooding fake to reach quickly, large enough for every real output.
    setup.max_output_bytes = 32 * 1024 * 1024;
    return LinterRunner(setup);
}

LinterRunner TestLinterRunner::_real_runner(QStringList &lines) const
{
    return _runner(lines, Platform::Other, QString(), true);
}

QString TestLinterRunner::_system_path() const
{
    // The scripts of the fakes call programs such as dirname, touch, cat, sleep and yes, which
    // have to be found here. Tests that expect a tool to be missing also rely on neither pyright
    // nor ruff being installed in these two folders.
    return QStringLiteral("/usr/bin:/bin");
}

QString TestLinterRunner::_fake_path(const FakePrograms &fakes) const
{
    // The folder of the fakes comes first, so that a fake wins over a program of the same name in
    // the system folders.
    return fakes.path() + QLatin1Char(':') + _system_path();
}

// The length of "messages" is the exact number of issues expected, and its tags do more than
// match: real_tools() counts the entries containing "pyright" and "ruff" to work out return codes
// and totals. A prefix for one tool must therefore not mention the other.
void TestLinterRunner::real_tools_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QStringList>("messages"); // prefixes of the issues, in order
    QTest::addColumn<int>("first_line");
    QTest::addColumn<int>("first_column");

    // Lines and columns are counted from 1. In the second line, x: int = "a", the opening quote of
    // the value is the tenth character, hence 2 and 10.
    QTest::newRow("type error: pyright at line 2")
        << QStringLiteral("typed.py") << QByteArray("print('a')\nx: int = \"a\"\n")
        << QStringList{QStringLiteral("[pyright:error] Type \"Literal['a']\" is not assignable")}
        << 2 << 10;
    // Seven entries are from pyright and two from ruff, so the progress lines must say "Pyright
    // found 7 diagnostics" and "Ruff found 2 issues". The ruff entries stand between those of
    // pyright because the result is ordered by position and not by tool. The bracket in "def f(:"
    // is the sixth character.
    QTest::newRow("syntax error: both tools, ruff's without a code")
        << QStringLiteral("broken.py") << QByteArray("def f(:\n    pass\n")
        << QStringList{QStringLiteral("[pyright:error] \"(\" was not closed"),
                       QStringLiteral("[pyright:error]"),
                       QStringLiteral("[pyright:error]"),
                       QStringLiteral("[ruff:invalid-syntax] Expected a parameter"),
                       QStringLiteral("[ruff:invalid-syntax]"),
                       QStringLiteral("[pyright:error]"),
                       QStringLiteral("[pyright:error]"),
                       QStringLiteral("[pyright:error]"),
                       QStringLiteral("[pyright:error]")}
        << 1 << 6;
    // The two zeros are placeholders: with no messages, the position of a first issue is not
    // checked.
    QTest::newRow("clean file: nothing")
        << QStringLiteral("clean.py") << QByteArray("print('hello')\n") << QStringList() << 0 << 0;
    // If a shell interpreted this name, one of its commands would create a file called INJECTED.
    // Pyright has nothing to say about the source, so in this row its return code is 0 while that
    // of ruff is 1.
    QTest::newRow("name with spaces, quotes, $(...), backticks, ';', '%' and a line break")
        << QStringLiteral("it's \"odd\" $(touch INJECTED) `touch INJECTED`; 100%\nname.py")
        << QByteArray("import os\n")
        << QStringList{QStringLiteral("[ruff:F401] `os` imported but unused")} << 1 << 8;
}

void TestLinterRunner::real_tools()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, source);
    QFETCH(QStringList, messages);
    QFETCH(int, first_line);
    QFETCH(int, first_column);
    if (_pyright.isEmpty() || _ruff.isEmpty())
        VEXLIN_NEEDS("pyright and ruff are not installed (scripts/tools.sh)");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = _write(dir.filePath(name), source);
    QVERIFY(!file.isEmpty());
    QStringList lines;
    // When a file path is given, the text argument has no influence. Were it checked instead, the
    // bare name "ignored" could not produce the issues listed in the table.
    const CheckOutcome outcome
        = _real_runner(lines).syntax_check_python(QStringLiteral("ignored"), file);

    QCOMPARE(outcome.pyright.value_or(QString()), _pyright);
    QCOMPARE(outcome.ruff.value_or(QString()), _ruff);
    QVERIFY(!outcome.notice);
    // The sizes are compared first because at() must not be called beyond the end of the list;
    // QCOMPARE leaves the test when they differ.
    QCOMPARE(outcome.issues.size(), messages.size());
    for (qsizetype i = 0; i < messages.size(); ++i)
        QVERIFY2(outcome.issues.at(i).message.startsWith(messages.at(i)),
                 qPrintable(outcome.issues.at(i).message));
    if (!messages.isEmpty()) {
        QCOMPARE(outcome.issues.first().line, first_line);
        QCOMPARE(outcome.issues.first().column, first_column);
    }
    // Only the checked file was read; no word of its name ran as a command.
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList{name});
    // An unchanged size shows that the check did not shorten or extend the user's file.
    QCOMPARE(QFile(file).size(), source.size());

    const QString exit = messages.isEmpty() ? QStringLiteral("0") : QStringLiteral("1");
    // The lines come in the order of the runs, pyright first and then ruff, whatever the order of
    // the issues. Each return code follows from that tool's own findings, and the byte counts are
    // left open because they depend on the tool's output.
    QStringList expected{
        QStringLiteral("Running pyright: ") + _pyright,
        QStringLiteral("Executing: ") + _pyright + QStringLiteral(" --outputjson ") + file,
        QStringLiteral("pyright return code: ")
            + (messages.filter(QStringLiteral("pyright")).isEmpty() ? QStringLiteral("0")
                                                                    : QStringLiteral("1")),
        QStringLiteral("\u2713 Got pyright output: {n} bytes"),
        QStringLiteral("Pyright returned {n} bytes of output"),
        QStringLiteral("Pyright found %1 diagnostics")
            .arg(messages.filter(QStringLiteral("pyright")).size()),
        QStringLiteral("Running ruff: ") + _ruff,
        QStringLiteral("Executing: ") + _ruff + QStringLiteral(" check --output-format=json ")
            + file,
        QStringLiteral("ruff return code: ")
            + (messages.filter(QStringLiteral("ruff")).isEmpty() ? QStringLiteral("0")
                                                                 : QStringLiteral("1")),
        QStringLiteral("\u2713 Got ruff output: {n} bytes"),
        QStringLiteral("Ruff returned {n} bytes of output"),
        QStringLiteral("Ruff found %1 issues").arg(messages.filter(QStringLiteral("ruff")).size()),
    };
    // The closing line appears only when neither tool has reported an issue; otherwise the last
    // line is the count from ruff.
    if (messages.isEmpty()) {
        expected.append(
            QStringLiteral("No issues found. Tools: pyright=%1, ruff=%2").arg(_pyright, _ruff));
    }
    COMPARE_PROGRESS(lines, expected);
}

void TestLinterRunner::unsaved_text_through_temporary_file()
{
    if (_pyright.isEmpty() || _ruff.isEmpty())
        VEXLIN_NEEDS("pyright and ruff are not installed (scripts/tools.sh)");
    const QStringList before = _temporary_entries();
    QStringList lines;
    const CheckOutcome outcome = _real_runner(lines).syntax_check_python(
        QStringLiteral("import sys\n\ny: str = 1\n"), QString());

    QCOMPARE(outcome.issues.size(), 2);
    QCOMPARE(outcome.issues.at(0).line, 1);
    QVERIFY(outcome.issues.at(0).message.startsWith(QStringLiteral("[ruff:F401]")));
    QCOMPARE(outcome.issues.at(1).line, 3);
    QVERIFY(outcome.issues.at(1).message.startsWith(QStringLiteral("[pyright:error]")));
    QCOMPARE(_temporary_entries(), before);

    // The temporary file was a ".py" in the temporary folder, the same one for both tools.
    const QStringList executing = lines.filter(QStringLiteral("Executing: "));
    QCOMPARE(executing.size(), 2);
    const QString file = executing.first().section(QLatin1Char(' '), -1);
    QVERIFY2(file.startsWith(QDir::tempPath() + QLatin1Char('/')), qPrintable(file));
    QVERIFY(file.endsWith(QStringLiteral(".py")));
    QVERIFY(executing.last().endsWith(QLatin1Char(' ') + file));
}

// When no tool is found, the caller gets a notice in place of issues. No progress line is written,
// not even "No issues found", which would make an unchecked text look like a clean one.
void TestLinterRunner::neither_tool_found()
{
    FakePrograms fakes;
    fakes.add(QStringLiteral("npx"), npx_refuses);
    PathScope path(_fake_path(fakes));
    const QStringList before = _temporary_entries();

    QStringList lines;
    const CheckOutcome outcome
        = _runner(lines).syntax_check_python(QStringLiteral("x = 1\n"), QString());
    QVERIFY(outcome.issues.isEmpty());
    QVERIFY(!outcome.pyright);
    QVERIFY(!outcome.ruff);
    QVERIFY(outcome.notice);
    QCOMPARE(outcome.notice->kind, RunnerNotice::Kind::Warning);
    QCOMPARE(outcome.notice->title, QStringLiteral("Syntax Checkers Not Found"));
    QCOMPARE(outcome.notice->text,
             QStringLiteral("Could not find pyright or ruff.\n\nPlease install with:\n  pip "
                            "install pyright ruff\n\nThen restart the application."));
    QCOMPARE(lines, QStringList());
    QCOMPARE(_temporary_entries(), before);
}

void TestLinterRunner::only_ruff_found()
{
    FakePrograms fakes;
    fakes.add(QStringLiteral("npx"), npx_refuses);
    // The output is 69 characters of JSON and the line break from echo, which gives the 70 bytes
    // expected below. A null code is shown as "None" and sets the last field of the issue. Exit
    // status 1 does not count as a failure here, since the output can be read.
    const QString ruff = fakes.add(
        QStringLiteral("ruff"),
        R"(echo '[{"code": null, "message": "m", "location": {"row": 2, "column": 3}}]'; exit 1)");
    PathScope path(_fake_path(fakes));
    QTemporaryDir dir;
    const QString file = _write(dir.filePath(QStringLiteral("a.py")), "x\n");

    QStringList lines;
    const CheckOutcome outcome = _runner(lines).syntax_check_python(QString(), file);
    QCOMPARE(outcome.issues, (IssueList{{2, 3, QStringLiteral("[ruff:None] m"), true}}));
    QVERIFY(!outcome.pyright);
    COMPARE_PROGRESS(
        lines,
        (QStringList{
            QStringLiteral("Running ruff: ") + ruff,
            QStringLiteral("Executing: %1 check --output-format=json %2").arg(ruff, file),
            QStringLiteral("ruff return code: 1"),
            QStringLiteral("\u2713 Got ruff output: 70 bytes"),
            QStringLiteral("Ruff returned 70 bytes of output"),
            QStringLiteral("Ruff found 1 issues"),
        }));
}

// A tool whose output cannot be parsed must not cost the user the other tool's findings. The fake
// pyright exits with 0, so only the parser can notice the trouble.
void TestLinterRunner::invalid_json_from_pyright_keeps_ruff()
{
    FakePrograms fakes;
    fakes.add(QStringLiteral("npx"), npx_refuses);
    fakes.add(QStringLiteral("pyright"), "echo 'Traceback (most recent call last): boom'\n");
    fakes.add(
        QStringLiteral("ruff"),
        R"(echo '[{"code": "F841", "message": "unused", "location": {"row": 1, "column": 1}}]')");
    PathScope path(_fake_path(fakes));
    QTemporaryDir dir;
    const QString file = _write(dir.filePath(QStringLiteral("b.py")), "x\n");

    QStringList lines;
    const CheckOutcome outcome = _runner(lines).syntax_check_python(QString(), file);
    QCOMPARE(outcome.issues, (IssueList{{1, 1, QStringLiteral("[ruff:F841] unused")}}));
    // The failed parse is reported once, and no count follows it: "Pyright found 0 diagnostics"
    // would read like a successful check.
    QCOMPARE(lines.filter(QStringLiteral("Failed to parse pyright output: ")).size(), 1);
    QVERIFY(lines.filter(QStringLiteral("Pyright found")).isEmpty());
    QVERIFY(lines.contains(QStringLiteral("Ruff found 1 issues")));
}

void TestLinterRunner::json_on_standard_error_is_read()
{
    FakePrograms fakes;
    fakes.add(QStringLiteral("npx"), npx_refuses);
    // The runner passes --outputjson and then the file, so "$2" puts the checked path into the
    // diagnostic. Standard output stays empty, which makes the runner turn to standard error. The
    // two leading spaces must not stop the JSON from being recognised there.
    const QString pyright = fakes.add(
        QStringLiteral("pyright"),
        R"(printf '  {"generalDiagnostics": [{"file": "%s", "message": "late", "range": {"start": {"line": 4, "character": 0}}}]}\n' "$2" >&2)");
    PathScope path(_fake_path(fakes));
    QTemporaryDir dir;
    const QString file = _write(dir.filePath(QStringLiteral("c.py")), "x\n");

    QStringList lines;
    const CheckOutcome outcome = _runner(lines).syntax_check_python(QString(), file);
    QCOMPARE(outcome.issues, (IssueList{{5, 1, QStringLiteral("[pyright:error] late"), true}}));
    COMPARE_PROGRESS(lines,
                     (QStringList{
                         QStringLiteral("Running pyright: ") + pyright,
                         QStringLiteral("Executing: %1 --outputjson %2").arg(pyright, file),
                         QStringLiteral("pyright return code: 0"),
                         QStringLiteral("pyright stderr:   {\"generalDiagnostics\": {*}"),
                         QStringLiteral("Pyright returned {n} bytes of output"),
                         QStringLiteral("Pyright found 1 diagnostics"),
                     }));
}

// The direct start yields no JSON, so the runner tries again through a shell, where the file name
// needs quoting. The fake writes its arguments to a log on both starts, and the test requires them
// to be the same byte for byte.
void TestLinterRunner::shell_fallback_passes_names_unchanged()
{
    FakePrograms fakes;
    fakes.add(QStringLiteral("npx"), npx_refuses);
    // Silent on the first start, JSON on the second; every start records its arguments.
    const QString ruff = fakes.add(QStringLiteral("ruff"), R"(
log="$(dirname "$0")/log"
printf '%s\0' "$@" >> "$log"
printf '\1' >> "$log"
if [ -e "$log.again" ]; then
  echo '[{"code": "E1", "message": "from the shell", "location": {"row": 7, "column": 2}}]'
else
  touch "$log.again"; echo 'warming up' >&2
fi
)");
    PathScope path(_fake_path(fakes));
    QTemporaryDir dir;
    const QString name = QStringLiteral("it's \"q\" $(touch INJECTED) `touch INJECTED`; a%b\n.py");
    const QString file = _write(dir.filePath(name), "x\n");
    QVERIFY(!file.isEmpty());

    QStringList lines;
    const CheckOutcome outcome = _runner(lines).syntax_check_python(QString(), file);
    QCOMPARE(outcome.issues, (IssueList{{7, 2, QStringLiteral("[ruff:E1] from the shell")}}));

    QFile log(fakes.program(QStringLiteral("log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    // Each argument in the log ends with a zero byte and each start with a byte of value 1.
    // Neither can be confused with the line break, quotes or spaces in the file name.
    const QList<QByteArray> starts = log.readAll().split('\1');
    QCOMPARE(starts.size(), 3); // two starts, then the empty rest
    // The literal operator receives the length of the text, so the zero bytes inside it are kept.
    // A QByteArray made from a plain character pointer would end after "check".
    const QByteArray expected_arguments
        = "check\0--output-format=json\0"_qba + file.toUtf8() + '\0';
    QCOMPARE(starts.at(0), expected_arguments);
    QCOMPARE(starts.at(1), expected_arguments);
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList{name});
    // A command substitution would run in the working folder of the shell and not beside the
    // checked file, so the current folder is looked at as well.
    QVERIFY(!QFile::exists(QDir::current().filePath(QStringLiteral("INJECTED"))));

    // Inside single quotes a shell leaves everything alone except the single quote itself. It is
    // written by closing the quotes, adding an escaped quote and opening them again: it's becomes
    // 'it'\''s'. The copy is needed because replace() changes the string it is called on.
    const QString quoted_file = QLatin1Char('\'')
                                + QString(file).replace(QLatin1Char('\''), QStringLiteral("'\\''"))
                                + QLatin1Char('\'');
    const QString shell_line
        = QLatin1Char('\'') + ruff + QStringLiteral("' check --output-format=json ") + quoted_file;
    COMPARE_PROGRESS(
        lines,
        (QStringList{
            QStringLiteral("Running ruff: ") + ruff,
            QStringLiteral("Executing: %1 check --output-format=json %2").arg(ruff, file),
            QStringLiteral("ruff return code: 0"),
            QStringLiteral("ruff stderr: warming up\n"),
            QStringLiteral("Trying shell execution: ") + shell_line.left(100),
            QStringLiteral("\u2713 Shell execution succeeded for ruff"),
            QStringLiteral("Ruff returned {n} bytes of output"),
            QStringLiteral("Ruff found 1 issues"),
        }));
}

void TestLinterRunner::hanging_tool_is_killed_and_temporary_removed()
{
    FakePrograms fakes;
    fakes.add(QStringLiteral("npx"), npx_refuses);
    // exec turns the shell into sleep without a new process, so the number written from $$ is that
    // of the hanging program itself. The numbers are appended, one for each start, while the path
    // of the checked file is simply overwritten.
    const QString pyright = fakes.add(QStringLiteral("pyright"), R"(
echo $$ >> "$(dirname "$0")/pids"
echo "$2" > "$(dirname "$0")/checked"
exec sleep 60
)");
    PathScope path(_fake_path(fakes));
    const QStringList before = _temporary_entries();

    QStringList lines;
    // The limit of 1000 ms applies to the direct start and again to the shell start, so this test
    // takes at least two seconds.
    const CheckOutcome outcome = _runner(lines, Platform::Other, QString(), false, 1000)
                                     .syntax_check_python(QStringLiteral("x = 1\n"), QString());
    QVERIFY(outcome.issues.isEmpty());
    QCOMPARE(_temporary_entries(), before);

    QFile checked(fakes.program(QStringLiteral("checked")));
    QVERIFY(checked.open(QIODevice::ReadOnly));
    const QString temporary = QString::fromUtf8(checked.readAll()).trimmed();
    QVERIFY(temporary.endsWith(QStringLiteral(".py")));
    QVERIFY(!QFile::exists(temporary));

    QFile pids(fakes.program(QStringLiteral("pids")));
    QVERIFY(pids.open(QIODevice::ReadOnly));
    // Without trimmed(), the last line break would yield a third, empty entry.
    const QList<QByteArray> started = pids.readAll().trimmed().split('\n');
    QCOMPARE(started.size(), 2); // the direct start and the shell fallback's
    // A killed grandchild is reaped by whoever inherits it, a moment after the kill.
    for (const QByteArray &pid : started)
        QTRY_VERIFY2_WITH_TIMEOUT(!_alive(pid.toLongLong()), pid.constData(), 5000);

    // The progress line shows only the first 100 characters of the shell command; the 24 added to
    // them are the length of "Trying shell execution: ". The closing line still names pyright,
    // because it lists the tools that were found and not those that finished.
    COMPARE_PROGRESS(
        lines,
        (QStringList{
            QStringLiteral("Running pyright: ") + pyright,
            QStringLiteral("Executing: %1 --outputjson %2").arg(pyright, temporary),
            QStringLiteral("\u2717 Direct execution failed for pyright: Command "
                           "'{*}' timed out after 1 seconds"),
            QStringLiteral("Trying shell execution: '%1' --outputjson '%2'")
                .arg(pyright, temporary)
                .left(100 + 24),
            QStringLiteral("\u2717 Shell execution failed for pyright: {*}timed out{*}"),
            QStringLiteral("No issues found. Tools: pyright=%1, ruff=None").arg(pyright),
        }));
}

void TestLinterRunner::tool_writing_megabytes_data()
{
    // An empty flood_line marks a row that stays within the output limit. In the other rows
    // pyright has to be stopped and contributes no issues.
    QTest::addColumn<QByteArray>("pyright_body");
    QTest::addColumn<int>("pyright_issues");
    QTest::addColumn<QString>("flood_line");

    QTest::newRow("100000 diagnostics in 15 MB of JSON, within the limit")
        << QByteArray(R"(cat "$(dirname "$0")/big.json")") << 100000 << QString();
    // Without a limit these would fill memory until the time-out, at up to 1 GB a second.
    const QString flood = QStringLiteral("\u2717 Direct execution failed for pyright: Command "
                                         "'{*}' wrote more than 32 MB of output");
    QTest::newRow("endless standard output") << QByteArray("exec yes '{'\n") << 0 << flood;
    QTest::newRow("endless standard error") << QByteArray("exec yes x >&2\n") << 0 << flood;
}

void TestLinterRunner::tool_writing_megabytes()
{
    QFETCH(QByteArray, pyright_body);
    QFETCH(int, pyright_issues);
    QFETCH(QString, flood_line);
    FakePrograms fakes;
    fakes.add(QStringLiteral("npx"), npx_refuses);
    fakes.add(QStringLiteral("pyright"), pyright_body);
    fakes.add(
        QStringLiteral("ruff"),
        R"(echo '[{"code": "F841", "message": "unused", "location": {"row": 3, "column": 1}}]')");
    PathScope path(_fake_path(fakes));
    QTemporaryDir dir;
    const QString file = _write(dir.filePath(QStringLiteral("big.py")), "x\n");

    // Written last line first, so that the result shows the sort as well.
    QByteArray json = R"({"generalDiagnostics": [)";
    for (int i = 100000; i >= 1; --i) {
        json += R"({"file": ")" + file.toUtf8() + R"(", "severity": "error", "message": "m)"
                + QByteArray::number(i) + R"(", "range": {"start": {"line": )"
                + QByteArray::number(i) + R"(, "character": 4}}})" + (i > 1 ? ", " : "]}");
    }
    // The file has to lie beside the fake pyright, whose script looks for big.json in its own
    // folder.
    QVERIFY(!_write(fakes.program(QStringLiteral("big.json")), json).isEmpty());

    QStringList lines;
    const CheckOutcome outcome = _runner(lines).syntax_check_python(QString(), file);
    // The one added is the finding from ruff, which is expected whether pyright delivers 100000
    // issues or is stopped.
    QCOMPARE(outcome.issues.size(), pyright_issues + 1);
    for (qsizetype i = 1; i < outcome.issues.size(); ++i)
        QVERIFY(outcome.issues[i - 1].line <= outcome.issues[i].line);
    // The other tool's findings survive a tool that went wrong.
    QVERIFY(outcome.issues.contains(Issue{3, 1, QStringLiteral("[ruff:F841] unused")}));
    if (pyright_issues > 0) {
        QCOMPARE(outcome.issues.last(),
                 (Issue{100001, 5, QStringLiteral("[pyright:error] m100000"), true}));
        QVERIFY(lines.contains(QStringLiteral("Pyright found 100000 diagnostics")));
    }
    if (!flood_line.isEmpty()) {
        // The limit is reached twice, once in the direct start and once in the shell start. Only
        // the line of the direct start is then compared in full.
        QCOMPARE(lines.filter(QStringLiteral("wrote more than 32 MB of output")).size(), 2);
        if (!progress_lines_match(lines.filter(QStringLiteral("Direct execution failed")),
                                  QStringList{flood_line}))
            return;
        QVERIFY(lines.filter(QStringLiteral("Pyright found")).isEmpty());
    }
}

// An empty list of issues can mean a clean file or a tool that broke down. These rows fix how the
// outcome tells them apart: read_by names the tools whose output was understood, and failures
// gives the reason for the others.
void TestLinterRunner::tools_that_read_and_tools_that_failed_data()
{
    QTest::addColumn<QByteArray>("pyright_body");
    QTest::addColumn<QByteArray>("ruff_body"); // empty: the real ruff
    QTest::addColumn<QStringList>("read_by");
    QTest::addColumn<QStringList>("failures"); // "{tool}: {reason}"; "{*}" stands for any text

    QTest::newRow("pyright hangs: ruff alone read the file")
        << QByteArray("exec sleep 60\n") << QByteArray() << QStringList{QStringLiteral("ruff")}
        << QStringList{QStringLiteral("pyright: it did not finish within 1 seconds")};
    QTest::newRow("pyright crashes")
        << QByteArray("kill -SEGV $$\n") << QByteArray() << QStringList{QStringLiteral("ruff")}
        << QStringList{QStringLiteral("pyright: it crashed without output")};
    // The flood has to pass 32 MB before the time-out of one second. At 1 GB a second that takes
    // about 0.03 seconds, but on a machine slower than 32 MB a second the reason would be the
    // time-out.
    QTest::newRow("pyright floods its output")
        << QByteArray("exec yes '{'\n") << QByteArray() << QStringList{QStringLiteral("ruff")}
        << QStringList{
               QStringLiteral("pyright: it was stopped for writing more than 32 MB of output")};
    // Exit status 1 alone is no failure, since ruff ends with it when it has findings. It becomes
    // the reason here because nothing readable was written.
    QTest::newRow("pyright complains on standard error and exits with 1")
        << QByteArray("echo 'env: node: not found' >&2; exit 1\n") << QByteArray()
        << QStringList{QStringLiteral("ruff")}
        << QStringList{QStringLiteral("pyright: it ended with exit status 1 without output")};
    // The first text is not JSON at all, and the second begins as JSON but breaks off. Both must
    // end up as unreadable output, not as a check without findings.
    QTest::newRow("both write what is not JSON: nothing read")
        << QByteArray("echo 'Traceback (most recent call last): boom'\n")
        << QByteArray("echo '[{\"code\": \"E1\"'\n") << QStringList()
        << QStringList{QStringLiteral("pyright: its output could not be read ({*} at offset {n})"),
                       QStringLiteral("ruff: its output could not be read ({*} at offset {n})")};
}

void TestLinterRunner::tools_that_read_and_tools_that_failed()
{
    QFETCH(QByteArray, pyright_body);
    QFETCH(QByteArray, ruff_body);
    QFETCH(QStringList, read_by);
    QFETCH(QStringList, failures);
    FakePrograms fakes;
    fakes.add(QStringLiteral("npx"), npx_refuses);
    fakes.add(QStringLiteral("pyright"), pyright_body);
    if (!ruff_body.isEmpty()) {
        fakes.add(QStringLiteral("ruff"), ruff_body);
    } else {
        if (_ruff.isEmpty())
            VEXLIN_NEEDS("ruff is not installed (scripts/tools.sh)");
        // PATH is about to be narrowed to the fakes and the system folders, so the real ruff is
        // linked into the folder of the fakes to remain findable.
        QVERIFY(QFile::link(_ruff, fakes.program(QStringLiteral("ruff"))));
    }
    PathScope path(_fake_path(fakes));
    QTemporaryDir dir;
    const QString file = _write(dir.filePath(QStringLiteral("clean.py")), "print('hello')\n");

    QStringList lines;
    // The shortened limit holds for both tools, so the real ruff also has to finish within one
    // second.
    const CheckOutcome outcome = _runner(lines, Platform::Other, QString(), false, 1000)
                                     .syntax_check_python(QString(), file);
    QVERIFY(outcome.issues.isEmpty());
    // Both paths stay set even for a tool that failed: they say what was found, and only read_by
    // says what worked.
    QVERIFY(outcome.pyright && outcome.ruff);
    QCOMPARE(outcome.read_by, read_by);
    QStringList reasons;
    for (const ToolFailure &failure : outcome.failures)
        reasons.append(failure.tool + QStringLiteral(": ") + failure.reason);
    COMPARE_PROGRESS(reasons, failures);
}

// On Windows a .cmd file is run by the command interpreter, which gives characters such as & a
// meaning. The runner must therefore go straight to a quoted command line. Calling
// run_tool_aggressive() with a full path leaves the search for the tool out of the test.
void TestLinterRunner::windows_batch_tool_skips_the_direct_start()
{
    FakePrograms fakes;
    // Would record its start if the runner started it from an argument vector.
    const QString pyright
        = fakes.add(QStringLiteral("pyright.cmd"), R"(touch "$(dirname "$0")/started"; echo '{}')");
    QTemporaryDir dir;
    // Unquoted, each & would end one command and begin the next, so the expected line has the name
    // in double quotes.
    const QString file = _write(dir.filePath(QStringLiteral("x&calc&.py")), "x\n");

    QStringList lines;
    const ToolOutput output = _runner(lines, Platform::Windows)
                                  .run_tool_aggressive(pyright, QStringLiteral("pyright"), file);
    QVERIFY(!QFile::exists(fakes.program(QStringLiteral("started"))));
    QVERIFY(!output.text);
    // Windows's shell is not here to start: the shell line was the only attempt.
    COMPARE_PROGRESS(lines,
                     (QStringList{
                         QStringLiteral("Trying shell execution: \"%1\" --outputjson \"%2\"")
                             .arg(pyright, file)
                             .left(100 + 24),
                         QStringLiteral("\u2717 Shell execution failed for pyright: {*}"),
                     }));
    QVERIFY(output.failure.startsWith(QStringLiteral("it could not be started (")));
}

// No pyright is on PATH, so the runner has to reach it through npx. The fake exits with 2 or 3 on
// arguments it does not expect, which makes a changed command line show up as missing results.
void TestLinterRunner::npx_route_and_stable_order()
{
    FakePrograms fakes;
    // Answers the probe, then takes longer than a direct run may before it answers the check.
    fakes.add(QStringLiteral("npx"), R"(
[ "$1 $2" = "--no-install pyright" ] || exit 2
if [ "$3" = "--version" ]; then echo "pyright 1.1.414"; exit 0; fi
[ "$3" = "--outputjson" ] || exit 3
sleep 1.5
printf '{"generalDiagnostics": [{"file": "%s", "severity": "warning", "message": "p", "range": {"start": {"line": 3, "character": 0}}}]}' "$4"
)");
    fakes.add(QStringLiteral("ruff"),
              R"(echo '[{"code": "A", "message": "r1", "location": {"row": 4, "column": 1}},
                                               {"code": "B", "message": "r2", "location": {"row": 2, "column": 3}}]')");
    PathScope path(_fake_path(fakes));
    QTemporaryDir dir;
    const QString file = _write(dir.filePath(QStringLiteral("d.py")), "x\n");

    QStringList lines;
    const CheckOutcome outcome = _runner(lines).syntax_check_python(QString(), file);
    QCOMPARE(outcome.pyright.value_or(QString()), QStringLiteral("npx:pyright"));
    QCOMPARE(outcome.issues,
             (IssueList{{2, 3, QStringLiteral("[ruff:B] r2")},
                        {4, 1, QStringLiteral("[pyright:warning] p")},
                        {4, 1, QStringLiteral("[ruff:A] r1")}}));
    QCOMPARE(lines.mid(0, 3),
             (QStringList{QStringLiteral("Found pyright via npx"),
                          QStringLiteral("Running pyright: npx:pyright"),
                          QStringLiteral("Running pyright via npx")}));
    QCOMPARE(lines.at(3), QStringLiteral("Pyright returned 194 bytes of output"));
}

void TestLinterRunner::candidate_not_executable_is_passed_over()
{
    FakePrograms fakes;
    fakes.add(QStringLiteral("npx"), npx_refuses);
    QTemporaryDir home;
    QVERIFY(QDir().mkpath(home.filePath(QStringLiteral(".local/bin"))));
    QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("Library/Python/3.12/bin"))));
    // _write() does not set the executable bit, so this candidate exists but cannot be started.
    // The search comes to it before the folder under Library/Python.
    const QString stale = _write(home.filePath(QStringLiteral(".local/bin/ruff")), "exit 0\n");
    const QString good = home.filePath(QStringLiteral("Library/Python/3.12/bin/ruff"));
    // The copy keeps the executable permission of the fake. The original is called ruff-real so
    // that a search of PATH for "ruff" does not find it.
    QFile::copy(fakes.add(QStringLiteral("ruff-real"), "echo '[]'\n"), good);
    PathScope path(_fake_path(fakes));

    QStringList lines;
    const LinterRunner runner = _runner(lines, Platform::MacOS, home.path());
    QCOMPARE(runner.find_tool_aggressive(QStringLiteral("ruff")).value_or(QString()), good);
    QCOMPARE(lines,
             (QStringList{QStringLiteral("Found ruff at: ") + stale,
                          QStringLiteral("  \u2717 Not executable"),
                          QStringLiteral("Found ruff at: ") + good,
                          QStringLiteral("  \u2713 Executable, using this path")}));

    // The macOS run widens PATH with the folders that exist and says so.
    lines.clear();
    // The fake ignores its arguments, so x.py does not have to exist.
    const ToolOutput output
        = runner.run_tool_aggressive(good, QStringLiteral("ruff"), QStringLiteral("x.py"));
    QCOMPARE(output.text.value_or(QString()), QStringLiteral("[]\n"));
    QVERIFY2(lines.first().startsWith(QStringLiteral("PATH for ruff: ")),
             qPrintable(lines.first()));
    // The PATH line is cut short and ends in dots. The folder from the home directory must appear
    // in the part that is shown, so it has to stand near the front.
    QVERIFY(lines.first().endsWith(QStringLiteral("...")));
    QVERIFY(lines.first().contains(home.filePath(QStringLiteral(".local/bin"))));
}

// With this replacement just one path appears to exist, so the result does not depend on what is
// installed. The fixed path is returned without the "Found ... at" lines that the other candidates
// produce.
void TestLinterRunner::fixed_path_wins_without_a_line()
{
    LinterRunner::Setup setup;
    QStringList lines;
    setup.progress = [&lines](const QString &line) {
        lines.append(line);
    };
    setup.files.exists = [](const QString &path) {
        return path == linter_command_lines::PYRIGHT_EXECUTABLE;
    };
    const LinterRunner runner(setup);
    QCOMPARE(runner.find_tool_aggressive(QStringLiteral("pyright")).value_or(QString()),
             linter_command_lines::PYRIGHT_EXECUTABLE);
    QCOMPARE(lines, QStringList());
}

void TestLinterRunner::progress_goes_to_standard_error()
{
    QTemporaryDir dir;
    const QString capture = dir.filePath(QStringLiteral("stderr"));
    // Text still in the buffer would otherwise end up in the capture file.
    std::fflush(stderr);
    // Keeps a second descriptor for the real standard error, so that it can be put back. No check
    // may stand between the redirection and the restoring, because a failing one returns at once
    // and would leave standard error pointing at the file.
    const int saved = ::dup(STDERR_FILENO);
    FILE *file = std::fopen(capture.toLocal8Bit().constData(), "w");
    QVERIFY(file);
    ::dup2(::fileno(file), STDERR_FILENO);
    LinterRunner::write_to_standard_error(QStringLiteral("  \u2713 Executable, using this path"));
    // The buffer has to be emptied while the descriptor still points to the file; afterwards the
    // text would go to the real standard error.
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::fclose(file);

    QFile written(capture);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The check mark must arrive as its three UTF-8 bytes, and the function adds the line break
    // itself.
    QCOMPARE(written.readAll(), QByteArray("  \xE2\x9C\x93 Executable, using this path\n"));
}

// The last argument contains %1, the marker that QString::arg() replaces. If the command were
// inserted first and the seconds by a later arg() call, the time would land inside the file name.
// The shell runs only "sleep 30" and takes that argument as its $0.
void TestLinterRunner::failure_names_a_command_holding_a_marker()
{
    ChildRequest request;
    request.arguments = QStringList{QStringLiteral("sh"),
                                    QStringLiteral("-c"),
                                    QStringLiteral("sleep 30"),
                                    QStringLiteral("50%1 off.py")};
    // 200 ms must be reported as "0.2 seconds", just as the 1000 ms of the other tests appear as
    // "1 seconds".
    request.timeout_ms = 200;
    const ChildResult result = child_process::run(request);
    QVERIFY(result.timed_out);
    QCOMPARE(result.failure,
             QStringLiteral("Command 'sh -c sleep 30 50%1 off.py' timed out after 0.2 seconds"));
}

VEXLIN_TEST_MAIN_CORE(TestLinterRunner)
#include "tst_linterrunner.moc"
