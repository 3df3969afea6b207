// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "pytools/consolecommandlines.h"
#include "testenv.h"

#include <QtTest>

Q_DECLARE_METATYPE(Platform)

class TestConsoleCommandLines : public QObject
{
    Q_OBJECT

private slots:
    void probe_data();
    void probe();
    void child_environment();
    void script_path_data();
    void script_path();
    void posix_command_and_terminals();
    void mac_script_data();
    void mac_script();
    void windows_batch_data();
    void windows_batch();
    void windows_launch();
    void counted_statuses_data();
    void counted_statuses();
    void errors_box_data();
    void errors_box();
    void texts();
};

void TestConsoleCommandLines::probe_data()
{
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("timed_out");
    QTest::addColumn<int>("exit_code");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("error_output");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("version on standard output")
        << true << false << 0 << QStringLiteral("Python 3.11.7\n") << QString() << true;
    QTest::newRow("old interpreters answer on standard error")
        << true << false << 0 << QString() << QStringLiteral("Python 2.7.18\n") << true;
    QTest::newRow("store stub: status 9009")
        << true << false << 9009 << QString() << QStringLiteral("Python was not found") << false;
    QTest::newRow("status 0 but not a python")
        << true << false << 0 << QStringLiteral("py 1.0 (a pager)") << QString() << false;
    QTest::newRow("did not start") << false << false << -1 << QString() << QString() << false;
    QTest::newRow("timed out after printing")
        << true << true << -1 << QStringLiteral("Python") << QString() << false;
}

void TestConsoleCommandLines::probe()
{
    QFETCH(bool, started);
    QFETCH(bool, timed_out);
    QFETCH(int, exit_code);
    QFETCH(QString, output);
    QFETCH(QString, error_output);
    QFETCH(bool, accepted);

    ChildResult result;
    result.started = started;
    result.timed_out = timed_out;
    result.exit_code = exit_code;
    result.output = output;
    result.error_output = error_output;
    QCOMPARE(console_command_lines::probe_accepted(result), accepted);
    QCOMPARE(
        console_command_lines::interpreter_candidates(),
        (QStringList{QStringLiteral("python3"), QStringLiteral("python"), QStringLiteral("py")}));
    QCOMPARE(console_command_lines::probe_arguments(QStringLiteral("py")),
             (QStringList{QStringLiteral("py"), QStringLiteral("--version")}));
}

void TestConsoleCommandLines::child_environment()
{
    QProcessEnvironment base;
    base.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin"));
    base.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral("/qt/plugins"));
    base.insert(QStringLiteral("QT_QPA_PLATFORM_PLUGIN_PATH"), QStringLiteral("/qt/platforms"));
    base.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    base.insert(QStringLiteral("QT_AUTO_SCREEN_SCALE_FACTOR"), QStringLiteral("1"));
    base.insert(QStringLiteral("QT_SCREEN_SCALE_FACTORS"), QStringLiteral("1;2"));
    base.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    base.insert(QStringLiteral("PYTHONUNBUFFERED"), QStringLiteral("0"));

    const QProcessEnvironment child = console_command_lines::child_environment(base);
    QStringList keys = child.keys();
    keys.sort();
    QCOMPARE(keys,
             (QStringList{QStringLiteral("PATH"),
                          QStringLiteral("PYTHONUNBUFFERED"),
                          QStringLiteral("QT_QPA_PLATFORM")}));
    QCOMPARE(child.value(QStringLiteral("PYTHONUNBUFFERED")), QStringLiteral("1"));
    QCOMPARE(child.value(QStringLiteral("PATH")), QStringLiteral("/usr/bin"));
}

void TestConsoleCommandLines::script_path_data()
{
    QTest::addColumn<Platform>("platform");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("expected");

    QTest::newRow("relative path made absolute")
        << Platform::Other << QStringLiteral("src/./a.py") << QStringLiteral("/home/ann")
        << QStringLiteral("/home/ann/src/a.py");
    QTest::newRow("dot-dot folded") << Platform::Other << QStringLiteral("/a/b/../c.py")
                                    << QStringLiteral("/x") << QStringLiteral("/a/c.py");
    QTest::newRow("trailing slash removed") << Platform::Other << QStringLiteral("/a/b.py/")
                                            << QStringLiteral("/x") << QStringLiteral("/a/b.py");
    QTest::newRow("windows: forward slashes become backslashes")
        << Platform::Windows << QStringLiteral("C:/Users/Ann/a b.py") << QStringLiteral("D:\\")
        << QStringLiteral("C:\\Users\\Ann\\a b.py");
    QTest::newRow("windows: relative against the current folder")
        << Platform::Windows << QStringLiteral("w\\x%y.py") << QStringLiteral("D:\\work")
        << QStringLiteral("D:\\work\\w\\x%y.py");
}

void TestConsoleCommandLines::script_path()
{
    QFETCH(Platform, platform);
    QFETCH(QString, path);
    QFETCH(QString, current);
    QFETCH(QString, expected);
    QCOMPARE(console_command_lines::without_trailing_separators(
                 console_command_lines::absolute_script_path(platform, path, current)),
             expected);
    QCOMPARE(console_command_lines::without_trailing_separators(QStringLiteral("C:\\a\\/\\")),
             QStringLiteral("C:\\a"));
}

void TestConsoleCommandLines::posix_command_and_terminals()
{
    const QString command = console_command_lines::posix_command(QStringLiteral("python3"),
                                                                 QStringLiteral("/t/it's.py"));
    QCOMPARE(command,
             QStringLiteral("export PYTHONUNBUFFERED=1; python3 '/t/it'\\''s.py'; echo; echo "
                            "\"Press Enter to close...\"; read"));
    const QList<QStringList> terminals = console_command_lines::terminal_commands(command);
    const QStringList tail{QStringLiteral("bash"), QStringLiteral("-c"), command};
    QCOMPARE(terminals.size(), 5);
    QCOMPARE(terminals.at(0),
             QStringList({QStringLiteral("x-terminal-emulator"), QStringLiteral("-e")}) + tail);
    QCOMPARE(terminals.at(1),
             QStringList({QStringLiteral("gnome-terminal"), QStringLiteral("--")}) + tail);
    QCOMPARE(terminals.at(2),
             QStringList({QStringLiteral("konsole"), QStringLiteral("-e")}) + tail);
    QCOMPARE(terminals.at(3), QStringList({QStringLiteral("xterm"), QStringLiteral("-e")}) + tail);
    QCOMPARE(terminals.at(4),
             QStringList({QStringLiteral("xfce4-terminal"), QStringLiteral("-e")}) + tail);
}

void TestConsoleCommandLines::mac_script_data()
{
    QTest::addColumn<QString>("script_path");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain path")
        << QStringLiteral("/Users/ann/a.py")
        << QStringLiteral("tell application \"Terminal\" to do script \"export PYTHONUNBUFFERED=1; "
                          "python3 '/Users/ann/a.py'; echo; echo 'Press any key to close...'; "
                          "read -n 1\"");
    QTest::newRow("double quote and backslash escaped, backslash first")
        << QStringLiteral("/Users/ann/say \"hi\" \\ it's.py")
        << QStringLiteral("tell application \"Terminal\" to do script \"export PYTHONUNBUFFERED=1; "
                          "python3 '/Users/ann/say \\\"hi\\\" \\\\ it'\\\\''s.py'; echo; echo "
                          "'Press any key to close...'; read -n 1\"");
}

void TestConsoleCommandLines::mac_script()
{
    QFETCH(QString, script_path);
    QFETCH(QString, expected);
    const QString script = console_command_lines::mac_script(
        console_command_lines::mac_command(QStringLiteral("python3"), script_path));
    QCOMPARE(script, expected);
    QCOMPARE(console_command_lines::mac_launch_arguments(script),
             (QStringList{QStringLiteral("osascript"), QStringLiteral("-e"), script}));
}

void TestConsoleCommandLines::windows_batch_data()
{
    QTest::addColumn<QString>("script_path");
    QTest::addColumn<QString>("run_line");

    QTest::newRow("plain path in double quotes") << QStringLiteral("C:\\Users\\Ann\\a b.py")
                                                 << QStringLiteral("py \"C:\\Users\\Ann\\a b.py\"");
    QTest::newRow("percent doubled so cmd reads it literally")
        << QStringLiteral("C:\\w\\%PATH% 100%.py")
        << QStringLiteral("py \"C:\\w\\%%PATH%% 100%%.py\"");
    QTest::newRow("ampersand and caret stay literal between the quotes")
        << QStringLiteral("C:\\w\\a&b^c.py") << QStringLiteral("py \"C:\\w\\a&b^c.py\"");
}

void TestConsoleCommandLines::windows_batch()
{
    QFETCH(QString, script_path);
    QFETCH(QString, run_line);
    const QStringList lines
        = console_command_lines::windows_batch_lines(QStringLiteral("py"), script_path);
    QCOMPARE(lines,
             (QStringList{QStringLiteral("@echo off"),
                          QStringLiteral("chcp 65001 >nul"),
                          QStringLiteral("set PYTHONUNBUFFERED=1"),
                          run_line,
                          QStringLiteral("pause")}));
    const QByteArray bytes = console_command_lines::windows_batch_bytes(lines);
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    QCOMPARE(bytes, (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
}

void TestConsoleCommandLines::windows_launch()
{
    QCOMPARE(console_command_lines::windows_launch_arguments(QStringLiteral("C:\\T\\tmp1.bat")),
             (QStringList{QStringLiteral("cmd"),
                          QStringLiteral("/c"),
                          QStringLiteral("start"),
                          QStringLiteral("cmd"),
                          QStringLiteral("/k"),
                          QStringLiteral("C:\\T\\tmp1.bat")}));
    QCOMPARE(console_command_lines::create_new_process_group, 0x200ul);
    QCOMPARE(console_command_lines::create_no_window, 0x08000000ul);
}

void TestConsoleCommandLines::counted_statuses_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("errors");
    QTest::addColumn<QString>("warnings");

    QTest::newRow("one: no plural s")
        << 1 << QStringLiteral("\u26A0\uFE0F Cannot run: 1 syntax error found")
        << QStringLiteral("\u2139\uFE0F Running with 1 warning");
    QTest::newRow("two: plural s")
        << 2 << QStringLiteral("\u26A0\uFE0F Cannot run: 2 syntax errors found")
        << QStringLiteral("\u2139\uFE0F Running with 2 warnings");
}

void TestConsoleCommandLines::counted_statuses()
{
    QFETCH(int, count);
    QFETCH(QString, errors);
    QFETCH(QString, warnings);
    QCOMPARE(console_command_lines::errors_status(count), errors);
    QCOMPARE(console_command_lines::warnings_status(count), warnings);
}

void TestConsoleCommandLines::errors_box_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");

    const QString head = QStringLiteral("Cannot run a.py due to syntax errors:\n\n");
    const QString tail
        = QStringLiteral("\n\nTo run anyway, enable 'Run Even With Syntax Errors' in Tools menu.");
    QString five;
    for (int i = 1; i <= 5; ++i)
        five += QStringLiteral("Line %1: [pyright:error] e%1\n").arg(i);
    QTest::newRow("one error") << 1 << head + QStringLiteral("Line 1: [pyright:error] e1\n") + tail;
    QTest::newRow("exactly five: no count") << 5 << head + five + tail;
    QTest::newRow("seven: five listed and 2 more")
        << 7 << head + five + QStringLiteral("\n... and 2 more errors") + tail;
}

void TestConsoleCommandLines::errors_box()
{
    QFETCH(int, count);
    QFETCH(QString, expected);
    IssueList errors;
    for (int i = 1; i <= count; ++i)
        errors.append({i, 9, QStringLiteral("[pyright:error] e%1").arg(i)});
    QCOMPARE(console_command_lines::errors_box_text(QStringLiteral("a.py"), errors), expected);
}

void TestConsoleCommandLines::texts()
{
    using namespace console_command_lines;
    QCOMPARE(name_of(QString()), QStringLiteral("Untitled"));
    QCOMPARE(name_of(QStringLiteral("/a/b c.py")), QStringLiteral("b c.py"));
    QCOMPARE(not_python_text(QStringLiteral("plain text")),
             QStringLiteral("Only Python code can be run directly in console.\n\nCurrent mode: "
                            "plain text\n\nTo run Python code, set the mode to Python from the "
                            "Mode menu."));
    QCOMPARE(launch_status(Platform::Other, QStringLiteral("a.py")),
             QStringLiteral("Running a.py in terminal..."));
    QCOMPARE(launch_status(Platform::MacOS, QStringLiteral("a.py")),
             QStringLiteral("Running a.py in Terminal..."));
    QCOMPARE(launch_status(Platform::Windows, QStringLiteral("a.py")),
             QStringLiteral("Running a.py in new console window..."));
    QCOMPARE(no_terminal_text(QStringLiteral("python3"), QStringLiteral("/t/a.py")),
             QStringLiteral("Could not find a terminal emulator.\n\nPlease run this command "
                            "manually:\npython3 \"/t/a.py\""));
    QCOMPARE(run_error_text(QStringLiteral("boom")), QStringLiteral("Error running code:\n\nboom"));
    const QStringList paragraphs = python_not_found_text().split(QStringLiteral("\n\n"));
    QCOMPARE(paragraphs.size(), 3);
    QCOMPARE(paragraphs.first(), QStringLiteral("Python is not installed or not in PATH."));
    QCOMPARE(paragraphs.last(),
             QStringLiteral("Note: The Windows Store Python stub is not sufficient."));
    QCOMPARE(skip_check_status(),
             QStringLiteral("\u26A0\uFE0F Running without syntax check (enabled in settings)"));
    QCOMPARE(unchecked_status(),
             QStringLiteral("\u26A0\uFE0F Syntax check could not run; running without it"));
    QCOMPARE(toggle_status(true),
             QStringLiteral("Will now run Python scripts even with syntax errors"));
    QCOMPARE(toggle_status(false),
             QStringLiteral("Will check syntax before running Python scripts"));
}

VEXLIN_TEST_MAIN_CORE(TestConsoleCommandLines)
#include "tst_consolecommandlines.moc"
