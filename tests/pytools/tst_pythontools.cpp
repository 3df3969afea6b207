// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "dialoganswerer.h"
#include "editor/codeeditor.h"
#include "fakeprograms.h"
#include "pytools/consolecommandlines.h"
#include "pytools/linterjson.h"
#include "pytools/pythontools.h"
#include "testenv.h"
#include "testhost.h"
#include "workspace/workspace.h"

#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTextBlock>
#include <QtTest>

namespace {

// Reads the tint of a line from its first character. charFormat() describes the character before
// the cursor, so the cursor is set one past the block's start. The line must hold at least one
// character: in an empty block, position + 1 is already the start of the next block, and the
// colour would come from there.
QColor _background(const QTextDocument *document, int block_number)
{
    const QTextBlock block = document->findBlockByNumber(block_number);
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + 1);
    return cursor.charFormat().background().color();
}

// ruff stand-in: answers with the JSON in ruff.json beside it and records the file it checked.
const QByteArray fake_ruff = R"(
dir=$(/usr/bin/dirname "$0")
printf '%s' "$3" > "$dir/checked"
/usr/bin/cat "$dir/ruff.json"
)";

// Drops its first argument and runs the rest as a command. Standard input is /dev/null, so a
// program that waits for Enter meets the end of the input instead of hanging. The done file is
// touched after the command has returned, so a test that sees it can read output in full.
const QByteArray recording_terminal = R"(
dir=$(/usr/bin/dirname "$0")
shift
"$@" > "$dir/output" 2>&1 < /dev/null
/usr/bin/touch "$dir/done"
)";

} // namespace

// Drives the Python commands against a real window, with small fake programs as the linters and
// terminals they find on PATH. A test sets up the programs and the document, queues its dialog
// answers, calls the command and then compares dialogs, status messages, tints and cursor. The
// fakes report back through files in their own folder: checked from ruff, output and done from the
// terminal. Answers must be queued before the command, because it returns after its dialogs have
// closed.
class TestPythonTools : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void no_document();
    void plain_text_mode_data();
    void plain_text_mode();
    void check_tints_moves_and_lists();
    void saved_and_modified_documents_data();
    void saved_and_modified_documents();
    void check_without_issues_names_the_tools();
    void neither_tool_then_no_issues_box();
    void syntax_box_names_a_failing_pyright_data();
    void syntax_box_names_a_failing_pyright();
    void syntax_box_when_no_tool_read();
    void goto_line_data();
    void goto_line();
    void goto_beyond_the_end_changes_nothing();
    void tints_follow_document_lines_with_wrap_on();
    void run_refused_on_errors();
    void run_refused_on_a_syntax_error_only_ruff_reports();
    void run_when_no_tool_read();
    void run_with_warnings_launches();
    void run_with_switch_on_skips_the_check();
    void run_without_python();
    void run_without_terminal();
    void run_with_broken_terminal();

private:
    void _ruff_answers(const QByteArray &json);
    // The real ruff in place of the fake one.
    void _use_real_ruff();
    QString _checked() const;
    PythonTools _tools();

    // Holds the fake programs and the files they read and write. init() makes a new one, so
    // nothing recorded by one test reaches the next.
    std::unique_ptr<FakePrograms> _fakes;
    // Replaces PATH for as long as it lives; it names the folder of _fakes, so it is made after
    // _fakes and dropped before it.
    std::unique_ptr<PathScope> _path;
    // The window side of the commands: records what the commands asked of it.
    std::unique_ptr<TestHost> _window;
    // The one tab of the window, the commands' target.
    CodeEditor *_editor = nullptr;
    // Links to python3 and bash, made once for the whole run. They sit apart from the fakes so
    // that run_without_python() can leave them off PATH.
    QTemporaryDir _system;
    // Empty when ruff was not found at the start; _use_real_ruff() turns that into a failure of
    // the tests that need it.
    QString _real_ruff;
};

// Runs once, before the first init(), while PATH is still the machine's own. Whatever has to be
// looked up there must be looked up here.
void TestPythonTools::initTestCase()
{
    // The interpreter itself, not a version manager's shim that needs the full PATH.
    QProcess probe;
    probe.start(QStringLiteral("python3"),
                {QStringLiteral("-c"), QStringLiteral("import sys; print(sys.executable)")});
    // waitForFinished() also returns false when the program could not be started, so a missing
    // python3 and a hanging one end here alike.
    if (!probe.waitForFinished(10000) || probe.exitCode() != 0)
        VEXLIN_NEEDS("python3 is not installed");
    // print() ends its line with a newline, which would otherwise become part of the link's
    // target.
    const QString python = QString::fromLocal8Bit(probe.readAllStandardOutput()).trimmed();
    // The link is named python3 whatever the interpreter's file is called, for example python3.11,
    // since that is the name looked up on PATH.
    QVERIFY(QFile::link(python, _system.filePath(QStringLiteral("python3"))));
    QVERIFY(QFile::link(QStandardPaths::findExecutable(QStringLiteral("bash")),
                        _system.filePath(QStringLiteral("bash"))));
    // First on PATH by tests/pytools/CMakeLists.txt; init() hides the machine's PATH afterwards.
    _real_ruff = QStandardPaths::findExecutable(QStringLiteral("ruff"));
}

// Builds the surroundings from the inside out: programs first, then the PATH that names their
// folder, then the window. Each test starts with one Python tab, a ruff that finds nothing, no
// pyright and no terminal.
void TestPythonTools::init()
{
    _fakes = std::make_unique<FakePrograms>();
    // Fails whatever it is asked to run, so no linter can be reached through npx either.
    _fakes->add(QStringLiteral("npx"), "exit 1\n");
    _fakes->add(QStringLiteral("ruff"), fake_ruff);
    // Looks in its own folder and nowhere else. With no pyright added, "which pyright" prints
    // nothing and exits with 1; adding or removing a fake is therefore what makes a tool found or
    // missing.
    _fakes->add(QStringLiteral("which"),
                "[ -x \"$(/usr/bin/dirname \"$0\")/$1\" ] && echo found\n");
    // An empty list is an answer with no issues. Tests that need issues overwrite it before they
    // call a command.
    _ruff_answers("[]");
    // The fakes and the few programs that started commands need; the machine's own terminals
    // and linters stay out of sight.
    _path = std::make_unique<PathScope>(_fakes->path() + QLatin1Char(':') + _system.path());
    _window = std::make_unique<TestHost>();
    _editor = _window->workspace().new_tab(_window->workspace().left());
    _editor->set_mode(QStringLiteral("Python"));
    _window->resize(600, 400);
    _window->show();
    _window->activateWindow();
    // A widget has focus only in the active window, so the focus checks in the tests depend on
    // this wait.
    QVERIFY(QTest::qWaitForWindowActive(_window.get()));
}

// Undoes init() in reverse: the window goes while its programs still exist, and PATH is restored
// before the folder it names is removed. _editor points into the window and must not be used again
// until init() has set it.
void TestPythonTools::cleanup()
{
    _window.reset();
    _path.reset();
    _fakes.reset();
}

// Sets what the fake ruff prints. The file is read when ruff runs, so the call has to come before
// the check, and WriteOnly truncates, so a later call replaces the earlier answer.
void TestPythonTools::_ruff_answers(const QByteArray &json)
{
    QFile file(_fakes->program(QStringLiteral("ruff.json")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(json);
}

// Puts a link to the real ruff in the place of the fake. The fake is removed first because
// QFile::link() does not replace an existing file. From then on ruff.json has no effect and
// _checked() stays empty.
void TestPythonTools::_use_real_ruff()
{
    // A missing ruff fails the test here instead of skipping it.
    QVERIFY2(!_real_ruff.isEmpty(), "ruff is not installed: run scripts/tools.sh");
    QVERIFY(QFile::remove(_fakes->program(QStringLiteral("ruff"))));
    QVERIFY(QFile::link(_real_ruff, _fakes->program(QStringLiteral("ruff"))));
}

// Gives the path that the fake ruff was told to check. An empty result means that it never ran in
// this test, which is how the tests show that a command refused or skipped the check.
QString TestPythonTools::_checked() const
{
    QFile file(_fakes->program(QStringLiteral("checked")));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Makes the commands for the current window with settings that do not depend on the machine. The
// result refers to *_window, so it must not outlive the test.
PythonTools TestPythonTools::_tools()
{
    PythonTools tools(*_window);
    // The platform is set for the runner here and for the launcher below; both need it, or one of
    // them would follow the machine the test runs on.
    tools.runner_setup.platform = Platform::Other;
    tools.runner_setup.progress = [](const QString &) {
    };
    tools.launcher_setup.platform = Platform::Other;
    // The status bar colours last 50 ms here, so tests that wait for the colour to be cleared do
    // not sit through the normal delay.
    tools.timing.errors_style_ms = 50;
    tools.timing.warnings_style_ms = 50;
    return tools;
}

// Runs both commands with no tab open. Each shows one box and stops, so two answers are queued and
// the boxes are compared in the order of the calls.
void TestPythonTools::no_document()
{
    // Without a tab the window has no target.
    _window->workspace().left()->removeTab(0);
    QVERIFY(!_window->target());
    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("OK"));
    answerer.answer(QStringLiteral("OK"));
    PythonTools tools = _tools();
    tools.syntax_check_current();
    tools.run_selected_in_console(false);
    QCOMPARE(answerer.seen().size(), 2);
    QCOMPARE(answerer.seen().at(0).title, QStringLiteral("Syntax"));
    QCOMPARE(answerer.seen().at(0).text, QStringLiteral("No document open."));
    QCOMPARE(answerer.seen().at(0).icon, QStringLiteral("information"));
    QCOMPARE(answerer.seen().at(1).title, QStringLiteral("Run"));
    QCOMPARE(answerer.seen().at(1).text, QStringLiteral("No document open."));
    // Neither command got as far as starting ruff.
    QVERIFY(_checked().isEmpty());
}

void TestPythonTools::plain_text_mode_data()
{
    QTest::addColumn<bool>("run");
    QTest::newRow("syntax check") << false;
    QTest::newRow("run") << true;
}

// Both commands refuse a document that is not Python, before any linter runs and before any status
// message is shown.
void TestPythonTools::plain_text_mode()
{
    QFETCH(bool, run);
    _editor->set_mode(QStringLiteral("Plain Text"));
    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("OK"));
    PythonTools tools = _tools();
    // The run is asked to skip the syntax check, so the refusal can come from the mode alone.
    if (run)
        tools.run_selected_in_console(true);
    else
        tools.syntax_check_current();
    QCOMPARE(answerer.seen().size(), 1);
    // The mode is set as "Plain Text" but appears in lower case in both messages.
    QCOMPARE(answerer.last().text,
             run ? console_command_lines::not_python_text(QStringLiteral("plain text"))
                 : QStringLiteral("Syntax checking is only available for Python.\n\nCurrent "
                                  "mode: plain text"));
    QVERIFY(_checked().isEmpty());
    QVERIFY(_window->statuses.isEmpty());
}

// Follows one check with issues through all its effects: the list dialog, the tints, the cursor,
// the focus and the temporary file.
void TestPythonTools::check_tints_moves_and_lists()
{
    _editor->setPlainText(QStringLiteral("import os\nx = 1\n\nprint(x)\n"));
    // Cleared so that the isModified() test further down shows a change made by the check itself.
    _editor->document()->setModified(false);
    // ruff counts rows and columns from 1, while blocks count from 0: row 4 is block 3. Row 3 is
    // an empty line with no character to carry a tint, so its background is not compared.
    _ruff_answers(R"([{"code": "F401", "message": "unused", "location": {"row": 1, "column": 8}},
                      {"code": "W1", "message": "blank", "location": {"row": 3, "column": 1}},
                      {"code": "E1", "message": "late", "location": {"row": 4, "column": 3}}])");
    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("Close"));
    PythonTools tools = _tools();
    tools.syntax_check_current();

    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.last().title, QStringLiteral("Syntax Issues \u2014 Untitled"));
    QVERIFY(answerer.unexpected().isEmpty());

    const QTextDocument *document = _editor->document();
    QCOMPARE(_background(document, 0), syntax_check::check_tint);
    QVERIFY(_background(document, 1) != syntax_check::check_tint);
    QCOMPARE(_background(document, 3), syntax_check::check_tint);
    // The tints are character formats stored in the document, and setting them marks it as
    // modified although its text is the same.
    QVERIFY(document->isModified());
    // The cursor goes to the first issue: row 1, column 8 is offset 0 + 8 - 1 = 7, just before
    // "os".
    QCOMPARE(_editor->textCursor().position(), 7);
    // The table took the focus while it was open; the window hands it back to the editor.
    QCOMPARE(_window->focusWidget(), _editor);

    // Unsaved text went through a temporary file, gone again.
    const QString checked = _checked();
    // The temporary file keeps the .py ending although the tab is untitled and has no name to take
    // it from.
    QVERIFY(checked.endsWith(QStringLiteral(".py")));
    QVERIFY(!QFile::exists(checked));
}

void TestPythonTools::saved_and_modified_documents_data()
{
    QTest::addColumn<bool>("modified");
    QTest::newRow("unchanged: the file on disk is checked") << false;
    QTest::newRow("changed: the text through a temporary file") << true;
}

// The file and the editor hold the same text in both rows, so the modified flag alone decides
// which path ruff is given.
void TestPythonTools::saved_and_modified_documents()
{
    QFETCH(bool, modified);
    QTemporaryDir dir;
    // The space in the name shows that the path reaches ruff as one argument; split in two, the
    // recorded path would end at "saved".
    const QString path = dir.filePath(QStringLiteral("saved one.py"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x = 1\n");
    file.close();
    _editor->state().set_path(path);
    _editor->setPlainText(QStringLiteral("x = 1\n"));
    // Comes after setPlainText(), which resets the flag to unmodified.
    _editor->document()->setModified(modified);

    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("OK"));
    _tools().syntax_check_current();
    if (modified)
        QVERIFY(_checked() != path && _checked().endsWith(QStringLiteral(".py")));
    else
        QCOMPARE(_checked(), path);
    QCOMPARE(answerer.last().text,
             QStringLiteral("\u2713 No issues detected in saved one.py\n\nChecked with ruff."));
    // The length of "x = 1\n": the check leaves the user's file as it was, even when the document
    // counts as changed.
    QCOMPARE(QFile(path).size(), 6);
}

void TestPythonTools::check_without_issues_names_the_tools()
{
    // An empty JSON object is a readable answer without issues, so pyright counts as having
    // checked and is named before ruff.
    _fakes->add(QStringLiteral("pyright"), "echo '{}'\n");
    _editor->setPlainText(QStringLiteral("x = 1\n"));
    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("OK"));
    _tools().syntax_check_current();
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.last().title, QStringLiteral("Syntax"));
    QCOMPARE(answerer.last().text,
             QStringLiteral("\u2713 No issues detected in Untitled\n\nChecked with pyright and "
                            "ruff."));
}

void TestPythonTools::neither_tool_then_no_issues_box()
{
    // init() adds no pyright, so without ruff there is no checker left.
    QFile::remove(_fakes->program(QStringLiteral("ruff")));
    _editor->setPlainText(QStringLiteral("x = 1\n"));
    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("OK"));
    answerer.answer(QStringLiteral("OK"));
    _tools().syntax_check_current();
    // The warning does not end the command: a second box follows, and since no tool can be named
    // it says "linters".
    QCOMPARE(answerer.seen().size(), 2);
    QCOMPARE(answerer.seen().at(0).title, QStringLiteral("Syntax Checkers Not Found"));
    QCOMPARE(answerer.seen().at(0).icon, QStringLiteral("warning"));
    QCOMPARE(answerer.seen().at(1).text,
             QStringLiteral("\u2713 No issues detected in Untitled\n\nChecked with linters."));
}

// Three ways for pyright to give no usable result, each with the reason the box must state.
void TestPythonTools::syntax_box_names_a_failing_pyright_data()
{
    QTest::addColumn<QByteArray>("pyright_body");
    QTest::addColumn<QString>("reason");

    // The expected reason is taken from the same reader the command uses, so the test does not fix
    // the JSON parser's wording. echo puts back the newline that trimmed() removes, so both read
    // exactly the same text.
    const QByteArray traceback = "Traceback (most recent call last): boom\n";
    QTest::newRow("pyright writes what is not JSON")
        << QByteArray("echo '" + traceback.trimmed() + "'\n")
        << QStringLiteral("its output could not be read (%1)")
               .arg(linter_json::read_pyright(QString::fromLatin1(traceback), QString()).error);
    // The shell kills itself by signal, so the process ends as crashed and has written nothing.
    QTest::newRow("pyright crashes")
        << QByteArray("kill -SEGV $$\n") << QStringLiteral("it crashed without output");
    // exec turns the shell into sleep, so ending the process at the timeout ends the sleep as well
    // and leaves no child behind.
    QTest::newRow("pyright hangs") << QByteArray("exec /bin/sleep 60\n")
                                   << QStringLiteral("it did not finish within 1 seconds");
}

// A pyright that fails must not hide what ruff found out, nor go unmentioned: the box keeps the
// "No issues" line but gets the warning icon and the reason.
void TestPythonTools::syntax_box_names_a_failing_pyright()
{
    QFETCH(QByteArray, pyright_body);
    QFETCH(QString, reason);
    _use_real_ruff();
    _fakes->add(QStringLiteral("pyright"), pyright_body);
    _editor->setPlainText(QStringLiteral("print('hello')\n"));
    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("OK"));
    PythonTools tools = _tools();
    // The limits of 1000 ms are what the "within 1 seconds" of the hanging row refers to. They
    // hold for the other rows too, where the tools have to answer in that time.
    tools.runner_setup.timeouts.direct_run_ms = 1000;
    tools.runner_setup.timeouts.shell_run_ms = 1000;
    tools.syntax_check_current();

    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.last().title, QStringLiteral("Syntax"));
    QCOMPARE(answerer.last().icon, QStringLiteral("warning"));
    QCOMPARE(answerer.last().text,
             QStringLiteral("\u2713 No issues detected in Untitled\n\nChecked with ruff.\n\n"
                            "Not checked with pyright: %1.")
                 .arg(reason));
}

// With pyright crashed and ruff's JSON cut off, nothing was checked. The box must then not claim
// that there are no issues; it gives one reason for each tool.
void TestPythonTools::syntax_box_when_no_tool_read()
{
    _fakes->add(QStringLiteral("pyright"), "kill -SEGV $$\n");
    _ruff_answers("[{\"code\": ");
    _editor->setPlainText(QStringLiteral("print('hello')\n"));
    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("OK"));
    _tools().syntax_check_current();

    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.last().title, QStringLiteral("Syntax"));
    QCOMPARE(answerer.last().icon, QStringLiteral("warning"));
    QCOMPARE(answerer.last().text,
             QStringLiteral("The syntax check of Untitled could not run.\n\n"
                            "Not checked with pyright: it crashed without output.\n"
                            "Not checked with ruff: its output could not be read (%1).")
                 .arg(linter_json::read_ruff(QStringLiteral("[{\"code\": ")).error));
}

void TestPythonTools::goto_line_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("position");

    // "abc\nde\nfgh": line starts at 0, 4 and 7.
    QTest::newRow("line and column") << 2 << 2 << 5;
    QTest::newRow("column beyond the line continues on the next") << 2 << 5 << 8;
    QTest::newRow("column 0 puts the cursor at the start") << 3 << 0 << 7;
    QTest::newRow("line 0 visits the first line") << 0 << 3 << 2;
    QTest::newRow("negative line visits the first line") << -5 << 1 << 0;
}

void TestPythonTools::goto_line()
{
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(int, position);
    _editor->setPlainText(QStringLiteral("abc\nde\nfgh"));
    // Without this the editor could still have the focus from init(), and the last check would
    // prove nothing.
    _editor->clearFocus();
    _tools()._goto_line(line, column);
    QCOMPARE(_editor->textCursor().position(), position);
    QVERIFY(_editor->hasFocus());
}

void TestPythonTools::goto_beyond_the_end_changes_nothing()
{
    _editor->setPlainText(QStringLiteral("abc\nde"));
    QTextCursor cursor = _editor->textCursor();
    // Position 2 is neither the start nor the end of the text, so a jump to either would show.
    cursor.setPosition(2);
    _editor->setTextCursor(cursor);
    _editor->clearFocus();
    _tools()._goto_line(9, 1);
    QCOMPARE(_editor->textCursor().position(), 2);
    QVERIFY(!_editor->hasFocus());
}

void TestPythonTools::tints_follow_document_lines_with_wrap_on()
{
    CodeEditor *editor = _editor;
    editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    editor->setWordWrapMode(QTextOption::WrapAnywhere);
    editor->setPlainText(QString(400, QLatin1Char('w')) + QStringLiteral("\nsecond\nthird"));
    // Wrapping happens when the text is laid out, so the test waits until the first block really
    // takes more than one row.
    QTRY_VERIFY(editor->document()->firstBlock().layout()->lineCount() > 1);
    PythonTools tools = _tools();
    tools._highlight_issue_lines(editor, {{2, 1, QStringLiteral("m")}});
    QVERIFY(_background(editor->document(), 0) != syntax_check::check_tint);
    QCOMPARE(_background(editor->document(), 1), syntax_check::check_tint);
    tools._goto_line_in_editor(editor, 3, 2);
    QCOMPARE(editor->textCursor().block().text(), QStringLiteral("third"));
}

// Three issues come back, of which two stop the run. The first is a warning although its message
// contains the word "error", so it must be neither counted nor listed nor tinted.
void TestPythonTools::run_refused_on_errors()
{
    _fakes->add(QStringLiteral("x-terminal-emulator"), recording_terminal);
    _editor->setPlainText(QStringLiteral("a\nb\nc\nd\n"));
    _editor->document()->setModified(false);
    _ruff_answers(
        R"([{"code": "W1", "message": "`error_count` unused", "location": {"row": 1, "column": 1}},
                      {"code": "E9", "message": "SyntaxError: bad", "location": {"row": 2, "column": 1}},
                      {"code": "invalid-syntax", "message": "Expected an expression", "location": {"row": 4, "column": 1}}])");
    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("OK"));
    _tools().run_selected_in_console(false);

    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.last().title, QStringLiteral("Syntax Errors Prevent Execution"));
    QCOMPARE(answerer.last().icon, QStringLiteral("warning"));
    QCOMPARE(answerer.last().text,
             QStringLiteral("Cannot run Untitled due to syntax errors:\n\nLine 2: [ruff:E9] "
                            "SyntaxError: bad\nLine 4: [ruff:invalid-syntax] Expected an "
                            "expression\n\n\nTo run "
                            "anyway, enable 'Run Even With Syntax Errors' in Tools menu."));
    QCOMPARE(_window->statuses,
             (QStringList{QStringLiteral("Checking syntax before running..."),
                          QStringLiteral("\u26A0\uFE0F Cannot run: 2 syntax errors found")}));
    // One display time for each status message above, in the same order.
    QCOMPARE(_window->timeouts, (QList<int>{2000, 10000}));
    const QTextDocument *document = _editor->document();
    QVERIFY(_background(document, 0) != syntax_check::run_error_tint);
    QCOMPARE(_background(document, 1), syntax_check::run_error_tint);
    QCOMPARE(_background(document, 3), syntax_check::run_error_tint);
    QCOMPARE(_editor->textCursor().blockNumber(), 1);
    QCOMPARE(_window->styles.first(),
             QStringLiteral("QStatusBar { background-color: #4a0000; color: #ff6666; }"));
    // Clearing the colour is delayed, so it is waited for; an empty style sheet gives the status
    // bar its normal look back.
    QTRY_COMPARE(_window->styles.last(), QString());
    // done would exist if the terminal had run the program.
    QVERIFY(!QFile::exists(_fakes->program(QStringLiteral("done"))));
}

// Uses the real ruff to show that the code and message it gives for a syntax error are recognised
// as one that stops the run.
void TestPythonTools::run_refused_on_a_syntax_error_only_ruff_reports()
{
    _use_real_ruff();
    _fakes->add(QStringLiteral("x-terminal-emulator"), recording_terminal);
    _editor->setPlainText(QStringLiteral("def f(:\n    pass\n"));
    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("OK"));
    _tools().run_selected_in_console(false);

    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.last().title, QStringLiteral("Syntax Errors Prevent Execution"));
    // One line of the list is looked for, because ruff reports two errors here and the second
    // message is left open.
    QVERIFY2(answerer.last().text.contains(
                 QStringLiteral("\nLine 1: [ruff:invalid-syntax] Expected a parameter")),
             qPrintable(answerer.last().text));
    QCOMPARE(_window->statuses,
             (QStringList{QStringLiteral("Checking syntax before running..."),
                          QStringLiteral("\u26A0\uFE0F Cannot run: 2 syntax errors found")}));
    QTRY_COMPARE(_window->styles.last(), QString());
}

// A check that could not be carried out does not block the run: a message tells the user, no box
// opens and the program starts.
void TestPythonTools::run_when_no_tool_read()
{
    _fakes->add(QStringLiteral("x-terminal-emulator"), recording_terminal);
    _ruff_answers("Traceback (most recent call last): boom");
    _editor->setPlainText(QStringLiteral("print('unchecked')\n"));
    DialogAnswerer answerer;
    _tools().run_selected_in_console(false);

    QVERIFY(answerer.seen().isEmpty());
    QCOMPARE(
        _window->statuses,
        (QStringList{QStringLiteral("Checking syntax before running..."),
                     QStringLiteral("\u26A0\uFE0F Syntax check could not run; running without it"),
                     QStringLiteral("Running Untitled in terminal...")}));
    // The terminal is a separate process that outlives the command. Waiting for it also keeps
    // cleanup() from removing the folder while the script is still writing there.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(_fakes->program(QStringLiteral("done"))), 20000);
}

// A warning alone lets the run go on, with a count and a yellow status bar instead of a box.
void TestPythonTools::run_with_warnings_launches()
{
    _fakes->add(QStringLiteral("x-terminal-emulator"), recording_terminal);
    _editor->setPlainText(QStringLiteral("print('hello from the run')\n"));
    _ruff_answers(R"([{"code": "W1", "message": "style", "location": {"row": 1, "column": 1}}])");
    DialogAnswerer answerer;
    _tools().run_selected_in_console(false);

    QVERIFY(answerer.seen().isEmpty());
    QCOMPARE(_window->statuses,
             (QStringList{QStringLiteral("Checking syntax before running..."),
                          QStringLiteral("\u2139\uFE0F Running with 1 warning"),
                          QStringLiteral("Running Untitled in terminal...")}));
    QCOMPARE(_window->timeouts, (QList<int>{2000, 5000, 3000}));
    QCOMPARE(_window->styles.first(),
             QStringLiteral("QStatusBar { background-color: #4a4a00; color: #ffff66; }"));
    QTRY_COMPARE(_window->styles.last(), QString());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(_fakes->program(QStringLiteral("done"))), 20000);
    QFile output(_fakes->program(QStringLiteral("output")));
    QVERIFY(output.open(QIODevice::ReadOnly));
    // The prompt comes from the command around the program, after a blank line; it does not wait
    // because its input is empty.
    QCOMPARE(output.readAll(), QByteArray("hello from the run\n\nPress Enter to close...\n"));
}

void TestPythonTools::run_with_switch_on_skips_the_check()
{
    // The other runs offer x-terminal-emulator; this one shows that the launcher finds a terminal
    // by this name too.
    _fakes->add(QStringLiteral("gnome-terminal"), recording_terminal);
    _editor->setPlainText(QStringLiteral("print('unchecked')\n"));
    DialogAnswerer answerer;
    _tools().run_selected_in_console(true);
    QVERIFY(answerer.seen().isEmpty());
    QCOMPARE(_window->statuses,
             (QStringList{
                 QStringLiteral("\u26A0\uFE0F Running without syntax check (enabled in settings)"),
                 QStringLiteral("Running Untitled in terminal...")}));
    // An empty result shows that ruff was not started at all, not merely that its issues were
    // ignored.
    QVERIFY(_checked().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(_fakes->program(QStringLiteral("done"))), 20000);
}

void TestPythonTools::run_without_python()
{
    _path.reset(); // the old scope restores the machine's PATH before the new one starts
    // The folder with the python3 link is left out, so no interpreter can be found.
    _path = std::make_unique<PathScope>(_fakes->path());
    _editor->setPlainText(QStringLiteral("print(1)\n"));
    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("OK"));
    // With the check skipped, the box about Python is the first thing that can stop the run.
    _tools().run_selected_in_console(true);
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.last().title, QStringLiteral("Python Not Found"));
    QCOMPARE(answerer.last().text, console_command_lines::python_not_found_text());
}

// init() adds no terminal, so the launcher has nothing to start and shows the command for the user
// to run by hand.
void TestPythonTools::run_without_terminal()
{
    QTemporaryDir dir;
    // The apostrophe would end a single-quoted string in a shell; the expected text puts the path
    // in double quotes.
    const QString path = dir.filePath(QStringLiteral("it's.py"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    _editor->state().set_path(path);
    // An unmodified document with a path is run from its own file, which is why the message can
    // name that path.
    _editor->document()->setModified(false);
    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("OK"));
    _tools().run_selected_in_console(true);
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.last().title, QStringLiteral("Run"));
    QCOMPARE(answerer.last().text,
             QStringLiteral("Could not find a terminal emulator.\n\nPlease run this command "
                            "manually:\npython3 \"%1\"")
                 .arg(path));
}

// The terminal is found, since the file exists and is executable, but it cannot start because the
// interpreter in its first line does not exist. This is the way to the error box, apart from
// finding no terminal.
void TestPythonTools::run_with_broken_terminal()
{
    QFile broken(_fakes->program(QStringLiteral("konsole")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("#!/nonexistent/shell\n");
    broken.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    broken.close();
    _editor->setPlainText(QStringLiteral("print(1)\n"));
    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("OK"));
    _tools().run_selected_in_console(true);
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.last().title, QStringLiteral("Run Error"));
    QCOMPARE(answerer.last().icon, QStringLiteral("critical"));
    QVERIFY(answerer.last().text.startsWith(QStringLiteral("Error running code:\n\n")));
    // The reason itself comes from the system and is not compared, but it must not be empty.
    QVERIFY(answerer.last().text.size() > QStringLiteral("Error running code:\n\n").size());
}

VEXLIN_TEST_MAIN(TestPythonTools)
#include "tst_pythontools.moc"
