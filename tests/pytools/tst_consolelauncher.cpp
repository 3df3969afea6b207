// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "fakeprograms.h"
#include "pytools/consolecommandlines.h"
#include "pytools/consolelauncher.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

// Starting scripts in a terminal on this platform: real interpreters, a recording fake terminal
// that really runs what it is given, and once a real xterm on a virtual display.
class TestConsoleLauncher : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test runs a slot ending in _data first and then calls the slot of the same name once per
    // table row, so the two names must stay in step.
    void interpreter_order_data();
    void interpreter_order();
    void terminal_runs_script_unchanged_data();
    void terminal_runs_script_unchanged();
    void no_terminal_found();
    void terminal_that_cannot_start_fails();
    void real_xterm_on_virtual_display();

private:
    // A folder holding only the programs the started command needs, so that the machine's own
    // terminals stay out of sight.
    QString _system_folder();

    // Filled once by initTestCase and then only read. It is deleted with the test object, so the
    // links in it outlast each test that puts the folder on PATH.
    QTemporaryDir _system;
    // Full path of the interpreter, taken before any test narrows PATH. Links to it therefore work
    // even where python3 could no longer be looked up.
    QString _python;
};

namespace {
// A file that cannot be opened gives "<missing>" instead of an empty string, so a failed
// comparison shows the difference between no record and an empty one. The argv and environment
// records contain NUL characters, which the callers compare and split on.
QString _read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing>");
    return QString::fromUtf8(file.readAll());
}

// Records its arguments, environment and session, then runs the command after the prefix
// with its output captured and no input.
const QByteArray recording_terminal = R"(
dir=$(/usr/bin/dirname "$0")
printf '%s\0' "$@" > "$dir/argv"
/usr/bin/env -0 > "$dir/environment"
/usr/bin/cut -d' ' -f6 /proc/$$/stat > "$dir/session"
shift
"$@" > "$dir/output" 2>&1 < /dev/null
/usr/bin/touch "$dir/done"
)";
} // namespace

// Runs once before the tests; if it fails or skips, Qt Test runs none of them. The interpreter is
// asked for its own sys.executable, since the tests need a path to link to and not just a name
// that PATH resolves.
void TestConsoleLauncher::initTestCase()
{
    QProcess probe;
    probe.start(QStringLiteral("python3"),
                {QStringLiteral("-c"), QStringLiteral("import sys; print(sys.executable)")});
    // waitForFinished also returns false when the program could not be started, so a missing
    // python3 and a hanging one both end up here.
    if (!probe.waitForFinished(10000) || probe.exitCode() != 0)
        VEXLIN_NEEDS("python3 is not installed");
    // print adds a line break; without trimmed it would become part of the link target.
    _python = QString::fromLocal8Bit(probe.readAllStandardOutput()).trimmed();
    QVERIFY(_system.isValid());
    // Only python3 and bash are linked. A PATH made of this folder alone resolves these two names
    // and nothing else, which is what no_terminal_found relies on.
    QVERIFY(QFile::link(_python, _system.filePath(QStringLiteral("python3"))));
    QVERIFY(QFile::link(QStandardPaths::findExecutable(QStringLiteral("bash")),
                        _system.filePath(QStringLiteral("bash"))));
}

QString TestConsoleLauncher::_system_folder()
{
    return _system.path();
}

// The first three columns say what stands under each program name: "real" links the true
// interpreter, an empty body leaves the name absent, and anything else is the body of a fake
// script. An empty expected name means that no interpreter is found.
void TestConsoleLauncher::interpreter_order_data()
{
    QTest::addColumn<QByteArray>("python3");
    QTest::addColumn<QByteArray>("python");
    QTest::addColumn<QByteArray>("py");
    QTest::addColumn<QString>("expected");

    const QByteArray missing;
    const QByteArray real = "real";
    QTest::newRow("python3 answers first") << real << real << real << QStringLiteral("python3");
    // The text looks right but the exit code is 1, so this row shows that the printed version
    // alone does not count as an answer.
    QTest::newRow("python3 fails its probe, python answers")
        << QByteArray("echo 'Python 3.12'; exit 1\n") << real << missing
        << QStringLiteral("python");
    // The sleep of 10 s is far beyond the 500 ms probe limit set in the test. With exec the sleep
    // replaces the shell, so ending the probed process leaves no child behind. The py script
    // answers on stderr only, and that must count too.
    QTest::newRow("python3 missing, python hangs past the time-out, py answers on stderr")
        << missing << QByteArray("exec /bin/sleep 10\n") << QByteArray("echo 'Python 3.13.1' >&2\n")
        << QStringLiteral("py");
    // Both scripts exit with 0, but neither "v3" nor "launcher 1.0" contains the word Python, so
    // the search ends without a result.
    QTest::newRow("answers without naming python are refused")
        << QByteArray("echo 'v3'\n") << missing << QByteArray("echo 'launcher 1.0'\n") << QString();
}

void TestConsoleLauncher::interpreter_order()
{
    QFETCH(QByteArray, python3);
    QFETCH(QByteArray, python);
    QFETCH(QByteArray, py);
    QFETCH(QString, expected);

    FakePrograms fakes;
    // "real" becomes a link and not a script, so that the genuine interpreter has to answer the
    // probe. An empty body creates nothing, which is how a row expresses a missing program.
    const auto place = [&](const QString &name, const QByteArray &body) {
        if (body == "real")
            QFile::link(_python, fakes.program(name));
        else if (!body.isEmpty())
            fakes.add(name, body);
    };
    place(QStringLiteral("python3"), python3);
    place(QStringLiteral("python"), python);
    place(QStringLiteral("py"), py);
    // PATH is the fakes' folder alone, so an interpreter installed on the machine cannot answer
    // for a missing one. This is also why the hanging script names /bin/sleep in full.
    PathScope path(fakes.path());

    ConsoleLauncher::Setup setup;
    setup.platform = Platform::Other;
    // Short enough to keep the hanging row quick, but the real interpreter has to start and answer
    // within it as well.
    setup.probe_timeout_ms = 500;
    QCOMPARE(ConsoleLauncher(setup).find_interpreter().value_or(QString()), expected);
}

void TestConsoleLauncher::terminal_runs_script_unchanged_data()
{
    QTest::addColumn<QString>("name"); // empty: an unsaved document

    QTest::newRow("plain name") << QStringLiteral("hello.py");
    // If a shell expanded or split any part of this name, the path that the script prints as
    // sys.argv[0] would differ from the one it was started with.
    QTest::newRow("spaces, quotes, $(...), backticks, ';', '%' and a line break")
        << QStringLiteral("it's \"q\" $(touch INJECTED) `touch INJECTED`; 100%\n.py");
    QTest::newRow("unsaved document through a temporary file") << QString();
}

// Launches once, checks the reported outcome, then waits for the fake terminal to finish and
// compares its records with that outcome. An empty name takes the unsaved route, where the text
// handed to launch is the only source of the script.
void TestConsoleLauncher::terminal_runs_script_unchanged()
{
    QFETCH(QString, name);

    FakePrograms fakes;
    // x-terminal-emulator is absent: the next terminal in line is started.
    fakes.add(QStringLiteral("gnome-terminal"), recording_terminal);
    PathScope path(fakes.path() + QLatin1Char(':') + _system_folder());
    // Both Qt variables are set in this process so that plain inheritance would show up in the
    // recorded environment, where they must be absent.
    qputenv("QT_PLUGIN_PATH", "/nowhere/plugins");
    qputenv("QT_SCALE_FACTOR", "3");
    // A null result means unset, which differs from set but empty; the restore below needs that
    // difference.
    const QByteArray unbuffered = qgetenv("PYTHONUNBUFFERED");
    // Starting from "0" means that the "PYTHONUNBUFFERED=1" found later can only come from the
    // launch, not from the test's own environment.
    qputenv("PYTHONUNBUFFERED", "0");

    QTemporaryDir documents;
    const QByteArray source = "import sys\nprint('ran', sys.argv[0])\n";
    QString saved;
    if (!name.isEmpty()) {
        saved = documents.filePath(name);
        QFile file(saved);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(source);
    }

    ConsoleLauncher::Setup setup;
    setup.platform = Platform::Other;
    const LaunchOutcome outcome = ConsoleLauncher(setup).launch(
        QStringLiteral("python3"), saved, QString::fromUtf8(source), QStringLiteral("doc.py"));
    // The variables are put back before the first QCOMPARE, because a failing check returns from
    // the function at once and would leave them changed for the tests that follow.
    qunsetenv("QT_PLUGIN_PATH");
    qunsetenv("QT_SCALE_FACTOR");
    if (unbuffered.isNull())
        qunsetenv("PYTHONUNBUFFERED");
    else
        qputenv("PYTHONUNBUFFERED", unbuffered);

    QCOMPARE(outcome.kind, LaunchOutcome::Kind::Started);
    QCOMPARE(outcome.status, QStringLiteral("Running doc.py in terminal..."));
    if (name.isEmpty()) {
        QVERIFY(outcome.script_path.startsWith(QDir::tempPath() + QLatin1Char('/')));
        QVERIFY(outcome.script_path.endsWith(QStringLiteral(".py")));
    } else {
        QCOMPARE(outcome.script_path, saved);
    }
    // Built from the reported script path, because the temporary file's name is not known
    // beforehand. This comparison covers only the handover; that the quoting works is shown by the
    // script's output further down.
    const QString command
        = console_command_lines::posix_command(QStringLiteral("python3"), outcome.script_path);
    QCOMPARE(outcome.arguments,
             (QStringList{QStringLiteral("gnome-terminal"),
                          QStringLiteral("--"),
                          QStringLiteral("bash"),
                          QStringLiteral("-c"),
                          command}));

    // The fake terminal touches "done" as its last step, after the command has ended, so the other
    // records are complete once it exists.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(fakes.program(QStringLiteral("done"))), 20000);
    // The fake writes a NUL after each argument, the last one included, hence the extra NUL behind
    // the joined list. The terminal's own name is $0 and so not among them.
    QCOMPARE(
        _read(fakes.program(QStringLiteral("argv"))),
        QStringList({QStringLiteral("--"), QStringLiteral("bash"), QStringLiteral("-c"), command})
                .join(QLatin1Char('\0'))
            + QLatin1Char('\0'));
    // Input is /dev/null, so the wait for Enter meets end of file and the command ends by itself.
    // Since stderr goes to the same file, a Python or shell error would also break this
    // comparison.
    QCOMPARE(_read(fakes.program(QStringLiteral("output"))),
             QStringLiteral("ran %1\n\nPress Enter to close...\n").arg(outcome.script_path));

    // Entries are split at NUL, not at line breaks, because a value may itself contain a line
    // break.
    const QStringList environment
        = _read(fakes.program(QStringLiteral("environment"))).split(QLatin1Char('\0'));
    QVERIFY(environment.contains(QStringLiteral("PYTHONUNBUFFERED=1")));
    QVERIFY(environment.filter(QStringLiteral("QT_PLUGIN_PATH=")).isEmpty());
    QVERIFY(environment.filter(QStringLiteral("QT_SCALE_FACTOR=")).isEmpty());
    QVERIFY(environment.contains(QStringLiteral("PATH=") + qEnvironmentVariable("PATH")));

    // A session of its own: closing the editor does not take the terminal with it.
    const qint64 session = _read(fakes.program(QStringLiteral("session"))).trimmed().toLongLong();
    // toLongLong gives 0 for a missing or unreadable record. Without this check 0 would differ
    // from the test's own session and the next line would pass for the wrong reason.
    QVERIFY(session > 0);
    QVERIFY(session != qint64(::getsid(0)));

    QVERIFY(QFile::exists(outcome.script_path)); // kept for the terminal
    const QStringList left
        = QDir(documents.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    QCOMPARE(left, name.isEmpty() ? QStringList() : QStringList{name});
    QVERIFY(!QFile::exists(QDir::current().filePath(QStringLiteral("INJECTED"))));
}

void TestConsoleLauncher::no_terminal_found()
{
    PathScope path(_system_folder());
    QTemporaryDir documents;
    const QString saved = documents.filePath(QStringLiteral("a.py"));
    // Creates an empty file; the unnamed QFile closes at the end of the statement.
    QFile(saved).open(QIODevice::WriteOnly);

    ConsoleLauncher::Setup setup;
    setup.platform = Platform::Other;
    const LaunchOutcome outcome
        = ConsoleLauncher(setup).launch(QStringLiteral("python3"), saved, QString(), QString());
    // Having no terminal is an outcome of its own, apart from Failed. The script path is still
    // reported, while the argument list stays empty because no command was chosen.
    QCOMPARE(outcome.kind, LaunchOutcome::Kind::NoTerminal);
    QCOMPARE(outcome.script_path, saved);
    QVERIFY(outcome.arguments.isEmpty());
}

void TestConsoleLauncher::terminal_that_cannot_start_fails()
{
    FakePrograms fakes;
    // Present and executable, but its interpreter does not exist: the start itself fails, and
    // the next terminal is not tried.
    const QString broken = fakes.program(QStringLiteral("x-terminal-emulator"));
    {
        // The inner block closes the file before the launch. Linux refuses to run a file that is
        // still open for writing, and the start would then fail for another reason than the
        // missing interpreter.
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/nonexistent/shell\n");
        file.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    }
    fakes.add(QStringLiteral("xterm"), "/usr/bin/touch \"$(/usr/bin/dirname \"$0\")/xterm-ran\"\n");
    PathScope path(fakes.path() + QLatin1Char(':') + _system_folder());

    ConsoleLauncher::Setup setup;
    setup.platform = Platform::Other;
    const LaunchOutcome outcome = ConsoleLauncher(setup).launch(
        QStringLiteral("python3"), QString(), QStringLiteral("print(1)\n"), QString());
    QCOMPARE(outcome.kind, LaunchOutcome::Kind::Failed);
    QVERIFY(!outcome.error.isEmpty());
    // The arguments are filled even though the start failed, so the outcome tells which terminal
    // was tried.
    QCOMPARE(outcome.arguments.first(), QStringLiteral("x-terminal-emulator"));
    // The failed outcome is the proof: a fallback to xterm would have been reported as launched.
    QVERIFY(!QFile::exists(fakes.program(QStringLiteral("xterm-ran"))));
}

void TestConsoleLauncher::real_xterm_on_virtual_display()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString xterm = QStandardPaths::findExecutable(QStringLiteral("xterm"));
    if (xvfb.isEmpty() || xterm.isEmpty())
        VEXLIN_NEEDS("Xvfb and xterm are not installed (scripts/deps.sh test)");

    // -displayfd picks a free display and writes its number once the server is ready.
    QProcess server;
    // The 1 after -displayfd is the server's standard output, which QProcess captures, so the
    // display number can be read as a line.
    server.start(xvfb,
                 {QStringLiteral("-displayfd"),
                  QStringLiteral("1"),
                  QStringLiteral("-nolisten"),
                  QStringLiteral("tcp"),
                  QStringLiteral("-screen"),
                  QStringLiteral("0"),
                  QStringLiteral("800x600x24")});
    QVERIFY(server.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(server.canReadLine(), 20000);
    // The number comes without a colon: "99" and a line break become ":99", the form DISPLAY
    // takes.
    const QByteArray display = ":" + server.readLine().trimmed();
    const QByteArray previous_display = qgetenv("DISPLAY");
    qputenv("DISPLAY", display);

    FakePrograms terminals;
    // Only xterm is linked, so it is chosen even on a machine that has terminals earlier in the
    // order.
    QVERIFY(QFile::link(xterm, terminals.program(QStringLiteral("xterm"))));
    PathScope path(terminals.path() + QLatin1Char(':') + _system_folder());

    QTemporaryDir documents;
    const QString marker = documents.filePath(QStringLiteral("marker"));
    const QString saved = documents.filePath(QStringLiteral("xterm's $(touch INJECTED).py"));
    {
        QFile file(saved);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The script records PYTHONUNBUFFERED and its own path in the marker. Seeing "1" followed
        // by the exact path proves both the environment and the quoting through a real terminal.
        file.write("import os, sys\nopen(" + QByteArray("'") + marker.toUtf8()
                   + "', 'w').write(os.environ.get('PYTHONUNBUFFERED', '') + sys.argv[0])\n");
    }
    ConsoleLauncher::Setup setup;
    setup.platform = Platform::Other;
    const LaunchOutcome outcome = ConsoleLauncher(setup).launch(
        QStringLiteral("python3"), saved, QString(), QStringLiteral("x.py"));
    if (previous_display.isNull())
        qunsetenv("DISPLAY");
    else
        qputenv("DISPLAY", previous_display);

    QCOMPARE(outcome.kind, LaunchOutcome::Kind::Started);
    QCOMPARE(outcome.arguments.first(), QStringLiteral("xterm"));
    // Opening with 'w' creates the marker before anything is written to it, so waiting for its
    // existence alone could read it too early.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker) && !_read(marker).isEmpty(), 20000);
    QCOMPARE(_read(marker), QStringLiteral("1") + saved);
    QVERIFY(!QFile::exists(documents.filePath(QStringLiteral("INJECTED"))));

    // The terminal waits for Enter; taking its display away ends it.
    server.terminate();
    QVERIFY(server.waitForFinished(10000));
}

VEXLIN_TEST_MAIN_CORE(TestConsoleLauncher)
#include "tst_consolelauncher.moc"
