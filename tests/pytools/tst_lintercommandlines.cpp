// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "pytools/lintercommandlines.h"
#include "pytools/shellquote.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

// Checks the functions that decide where a linter is looked for, how it is started and with which
// arguments, PATH and working folder. The platform is passed in as a value, so the Windows and
// macOS rules are tested on whatever system runs the tests. Most tests pair a table of inputs and
// expected results with a short body that makes the call, and each builds what it needs, so their
// order does not matter. A few go further and use a real /bin/sh or real temporary folders. The
// two enums are declared as metatypes because the tables store their cells as QVariant.
Q_DECLARE_METATYPE(Platform)
Q_DECLARE_METATYPE(linter_command_lines::Route)

class TestLinterCommandLines : public QObject
{
    Q_OBJECT

private slots:
    void platform_by_kernel_data();
    void platform_by_kernel();
    void candidates_data();
    void candidates();
    void command_lines();
    void route_data();
    void route();
    void shell_line_data();
    void shell_line();
    void posix_quote_survives_the_shell_data();
    void posix_quote_survives_the_shell();
    void npx_path_data();
    void npx_path();
    void mac_path_keeps_existing_folders_in_order();
    void windows_path_data();
    void windows_path();
    void other_path_unchanged();
    void working_directory_data();
    void working_directory();
    void expand_pattern_lists_matches();
};

namespace {
// Names that hold what a POSIX shell treats specially: blanks, both kinds of quotes, command
// substitution, separators, variables, a line break and a backslash. The last one closes and
// reopens single quotes itself, which would break quoting that merely wraps the word.
QStringList _weird_names()
{
    return {QStringLiteral("plain.py"),
            QStringLiteral("with space.py"),
            QStringLiteral("it's.py"),
            QStringLiteral("say \"hi\".py"),
            QStringLiteral("$(touch INJECTED).py"),
            QStringLiteral("`touch INJECTED`.py"),
            QStringLiteral("a; touch INJECTED.py"),
            QStringLiteral("100% $HOME.py"),
            QStringLiteral("line\nbreak.py"),
            QStringLiteral("'';'\\'.py")};
}

// Answers from a fixed set of paths instead of the disk, so Windows paths can "exist" on another
// system. Both functions keep their own copy of the set and stay valid after the caller's set is
// gone.
FileLookup _fake_lookup(const QSet<QString> &existing)
{
    FileLookup files;
    files.exists = [existing](const QString &path) {
        return existing.contains(path);
    };
    // No wildcards are interpreted: a pattern matches only if that very text is in the set, and
    // then yields itself.
    files.expand = [existing](const QString &pattern) {
        return existing.contains(pattern) ? QStringList{pattern} : QStringList{};
    };
    return files;
}
} // namespace

void TestLinterCommandLines::platform_by_kernel_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<Platform>("platform");
    QTest::newRow("winnt is Windows") << QStringLiteral("winnt") << Platform::Windows;
    QTest::newRow("darwin is macOS") << QStringLiteral("darwin") << Platform::MacOS;
    // The kernel name is compared without regard to case.
    QTest::newRow("Darwin in capitals is macOS") << QStringLiteral("Darwin") << Platform::MacOS;
    // A name that is neither Windows nor macOS falls through to Other instead of being an error.
    QTest::newRow("linux is other") << QStringLiteral("linux") << Platform::Other;
    QTest::newRow("freebsd is other") << QStringLiteral("freebsd") << Platform::Other;
}

void TestLinterCommandLines::platform_by_kernel()
{
    QFETCH(QString, kernel);
    QFETCH(Platform, platform);
    QCOMPARE(platform_from_kernel(kernel), platform);
}

void TestLinterCommandLines::candidates_data()
{
    QTest::addColumn<Platform>("platform");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QStringList>("expected");

    const QString mac_home = QStringLiteral("/Users/ann");
    QStringList mac;
    // Each folder gets "/ruff" appended to form the expected candidate. The order counts, because
    // lists are compared element by element: the machine-wide folders come before those under the
    // home.
    for (const QString &folder :
         {QStringLiteral("/Library/Frameworks/Python.framework/Versions/3.14/bin"),
          QStringLiteral("/Library/Frameworks/Python.framework/Versions/Current/bin"),
          QStringLiteral("/opt/homebrew/bin"),
          QStringLiteral("/usr/local/bin"),
          mac_home + QStringLiteral("/.local/bin"),
          mac_home + QStringLiteral("/Library/Python/3.11/bin"),
          mac_home + QStringLiteral("/Library/Python/3.12/bin"),
          mac_home + QStringLiteral("/Library/Python/3.13/bin"),
          mac_home + QStringLiteral("/Library/Python/3.14/bin")}) {
        mac.append(folder + QStringLiteral("/ruff"));
    }
    QTest::newRow("macOS: nine folders, fixed ones first") << Platform::MacOS << mac_home << mac;
    // The star stays in the result, since candidate_patterns only builds patterns and finding
    // matches is a separate step. The program name gains ".exe" here, and Local is listed before
    // Roaming.
    QTest::newRow("Windows: two star patterns under the home")
        << Platform::Windows << QStringLiteral("C:\\Users\\Ann")
        << QStringList{
               QStringLiteral(
                   "C:\\Users\\Ann\\AppData\\Local\\Programs\\Python\\Python*\\Scripts\\ruff.exe"),
               QStringLiteral(
                   "C:\\Users\\Ann\\AppData\\Roaming\\Python\\Python*\\Scripts\\ruff.exe")};
    QTest::newRow("other: none") << Platform::Other << QStringLiteral("/home/ann") << QStringList();
}

// No file lookup is passed in, so the result depends on the three arguments alone and not on which
// folders exist.
void TestLinterCommandLines::candidates()
{
    QFETCH(Platform, platform);
    QFETCH(QString, home);
    QFETCH(QStringList, expected);
    QCOMPARE(linter_command_lines::candidate_patterns(platform, QStringLiteral("ruff"), home),
             expected);
}

void TestLinterCommandLines::command_lines()
{
    using namespace linter_command_lines;
    // The blank in the file name shows whether an argument stays whole. Joined with "|", a correct
    // list ends in "dir/a b.py", while a split one would end in "dir/a|b.py".
    const QString file = QStringLiteral("dir/a b.py");
    // The probe and run lists for npx begin with the program itself, unlike direct_arguments
    // below, which returns only what follows the program.
    QCOMPARE(npx_probe_arguments().join(QLatin1Char('|')),
             QStringLiteral("npx|--no-install|pyright|--version"));
    QCOMPARE(npx_run_arguments(file).join(QLatin1Char('|')),
             QStringLiteral("npx|--no-install|pyright|--outputjson|dir/a b.py"));
    QCOMPARE(direct_arguments(QStringLiteral("pyright"), file).join(QLatin1Char('|')),
             QStringLiteral("--outputjson|dir/a b.py"));
    // The two tools take different options: ruff needs the subcommand "check" first, whereas
    // pyright goes straight to its output option.
    QCOMPARE(direct_arguments(QStringLiteral("ruff"), file).join(QLatin1Char('|')),
             QStringLiteral("check|--output-format=json|dir/a b.py"));
    // The locator depends on the platform only: "where" on Windows and "which" on the other two.
    QCOMPARE(locator_arguments(Platform::Windows, QStringLiteral("ruff")).join(QLatin1Char('|')),
             QStringLiteral("where|ruff"));
    QCOMPARE(locator_arguments(Platform::Other, QStringLiteral("ruff")).join(QLatin1Char('|')),
             QStringLiteral("which|ruff"));
    QCOMPARE(locator_arguments(Platform::MacOS, QStringLiteral("pyright")).join(QLatin1Char('|')),
             QStringLiteral("which|pyright"));
    QCOMPARE(fixed_path(QStringLiteral("pyright")), PYRIGHT_EXECUTABLE);
    QCOMPARE(fixed_path(QStringLiteral("ruff")), RUFF_EXECUTABLE);
    // The comparison with fixed_path above would still hold if the constant changed, so its text
    // is pinned here as well.
    QCOMPARE(RUFF_EXECUTABLE,
             QStringLiteral("/Library/Frameworks/Python.framework/Versions/3.14/bin/ruff"));

    // A default-constructed Timeouts must already hold the working limits, in milliseconds as the
    // _ms suffix of the fields says.
    const Timeouts timeouts;
    QCOMPARE(timeouts.npx_probe_ms, 5000);
    QCOMPARE(timeouts.locator_probe_ms, 2000);
    QCOMPARE(timeouts.npx_run_ms, 30000);
    QCOMPARE(timeouts.direct_run_ms, 15000);
    QCOMPARE(timeouts.shell_run_ms, 15000);

    // The whole command line has to stay one argument after -c; sh would take a separate "y" as a
    // positional parameter and not as part of the command.
    QCOMPARE(shell_arguments(Platform::Other, QStringLiteral("x y")).join(QLatin1Char('|')),
             QStringLiteral("/bin/sh|-c|x y"));
    QCOMPARE(shell_arguments(Platform::Windows, QStringLiteral("x y")).first(),
             QStringLiteral("cmd.exe"));
    // The line gets one more pair of quotes around it. With /s, cmd removes the first and the last
    // quote and keeps the rest, so `""C:\r.exe" check "a.py""` is run as `"C:\r.exe" check "a.py"`
    // with its own quotes intact.
    QCOMPARE(windows_shell_tail(QStringLiteral("\"C:\\r.exe\" check \"a.py\"")),
             QStringLiteral("/d /s /c \"\"C:\\r.exe\" check \"a.py\"\""));
}

void TestLinterCommandLines::route_data()
{
    using linter_command_lines::Route;
    QTest::addColumn<Platform>("platform");
    QTest::addColumn<QString>("location");
    QTest::addColumn<Route>("expected");

    // Batch files are run by cmd and not as programs of their own, so on Windows the extension
    // decides between the shell and a direct start.
    QTest::newRow("windows: npm's pyright.cmd only through the shell")
        << Platform::Windows << QStringLiteral("C:\\Users\\me\\AppData\\Roaming\\npm\\pyright.cmd")
        << Route::ShellOnly;
    // The extension is compared without regard to case, as Windows file names are.
    QTest::newRow("windows: a .BAT in capitals only through the shell")
        << Platform::Windows << QStringLiteral("C:\\Tools\\RUFF.BAT") << Route::ShellOnly;
    QTest::newRow("windows: an .exe directly")
        << Platform::Windows << QStringLiteral("C:\\Py\\Scripts\\ruff.exe") << Route::Direct;
    // "npx:pyright" is not a path but a mark for running through npx, and it gets its own route.
    QTest::newRow("windows: npx") << Platform::Windows << QStringLiteral("npx:pyright")
                                  << Route::Npx;
    // Outside Windows the extension carries no meaning, so the same ending that forces the shell
    // there leads to a direct start here.
    QTest::newRow("linux: a file named .cmd is a program like any other")
        << Platform::Other << QStringLiteral("/opt/tools/pyright.cmd") << Route::Direct;
    QTest::newRow("macOS: a .bat too")
        << Platform::MacOS << QStringLiteral("/usr/local/bin/ruff.bat") << Route::Direct;
}

void TestLinterCommandLines::route()
{
    QFETCH(Platform, platform);
    QFETCH(QString, location);
    QFETCH(linter_command_lines::Route, expected);
    QCOMPARE(linter_command_lines::route(platform, location), expected);
}

void TestLinterCommandLines::shell_line_data()
{
    QTest::addColumn<Platform>("platform");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("expected");

    // The program and the file are quoted even when they hold nothing special; the fixed options
    // between them are not.
    QTest::newRow("posix: ruff, plain paths in single quotes")
        << Platform::Other << QStringLiteral("/usr/bin/ruff") << QStringLiteral("ruff")
        << QStringLiteral("a.py")
        << QStringLiteral("'/usr/bin/ruff' check --output-format=json 'a.py'");
    // A single quote cannot stand inside single quotes, so the word is closed, an escaped quote is
    // added and the word is reopened: it's.py becomes 'it' then \' then 's.py', which the shell
    // joins into one word again.
    QTest::newRow("posix: pyright, single quote in the file written as '\\''")
        << Platform::MacOS << QStringLiteral("/opt/p y/pyright") << QStringLiteral("pyright")
        << QStringLiteral("it's.py")
        << QStringLiteral("'/opt/p y/pyright' --outputjson 'it'\\''s.py'");
    QTest::newRow("windows: double quotes")
        << Platform::Windows << QStringLiteral("C:\\Py\\ruff.exe") << QStringLiteral("ruff")
        << QStringLiteral("C:\\My Files\\a&b.py")
        << QStringLiteral(
               "\"C:\\Py\\ruff.exe\" check --output-format=json \"C:\\My Files\\a&b.py\"");
    // cmd replaces %NAME% even inside double quotes, so each percent sign is moved out between two
    // quoted pieces. The text between the signs is then "USERNAME" with its quotes, which no
    // longer names the variable. The "&" stays inside quotes, where cmd does not take it as a
    // separator.
    QTest::newRow("windows: npm's pyright.cmd with '&' and '%NAME%' in the file name")
        << Platform::Windows << QStringLiteral("C:\\npm\\pyright.cmd") << QStringLiteral("pyright")
        << QStringLiteral("C:\\w\\x&calc&%USERNAME%.py")
        << QStringLiteral(
               "\"C:\\npm\\pyright.cmd\" --outputjson \"C:\\w\\x&calc&\"%\"USERNAME\"%\".py\"");
    // The program's own path gets the same treatment as the file, and a single percent sign is
    // handled like a pair: C:\100%\pyright.exe becomes "C:\100"%"\pyright.exe".
    QTest::newRow("windows: percent signs left outside the quotes")
        << Platform::Windows << QStringLiteral("C:\\100%\\pyright.exe") << QStringLiteral("pyright")
        << QStringLiteral("C:\\%PATH%.py")
        << QStringLiteral("\"C:\\100\"%\"\\pyright.exe\" --outputjson \"C:\\\"%\"PATH\"%\".py\"");
}

void TestLinterCommandLines::shell_line()
{
    QFETCH(Platform, platform);
    QFETCH(QString, location);
    QFETCH(QString, tool);
    QFETCH(QString, file);
    QFETCH(QString, expected);
    QCOMPARE(linter_command_lines::shell_command_line(platform, location, tool, file), expected);
}

void TestLinterCommandLines::posix_quote_survives_the_shell_data()
{
    QTest::addColumn<QString>("word");
    // The name serves both as the row's label and as the word under test, so a failure report
    // shows which name broke.
    for (const QString &name : _weird_names())
        QTest::newRow(qPrintable(name)) << name;
}

// Lets a real shell undo the quoting instead of comparing text with an expected form. The shell
// works in an empty folder of its own, where an executed "touch INJECTED" would leave a file
// behind.
void TestLinterCommandLines::posix_quote_survives_the_shell()
{
    QFETCH(QString, word);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess shell;
    shell.setWorkingDirectory(dir.path());
    // printf with '%s' writes the word as it is and adds no line break, so the output can be
    // compared exactly, even for the name that contains one.
    shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("printf '%s' ") + shell_quote::posix(word)});
    QVERIFY(shell.waitForFinished(5000));
    QCOMPARE(QString::fromUtf8(shell.readAllStandardOutput()), word);
    // Even if the printed word were right, a file in this folder would show that part of it had
    // been run as a command.
    QVERIFY(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

void TestLinterCommandLines::npx_path_data()
{
    QTest::addColumn<Platform>("platform");
    QTest::addColumn<QString>("previous");
    QTest::addColumn<QString>("expected"); // "-" for unchanged

    QTest::newRow("macOS: three folders before the old PATH")
        << Platform::MacOS << QStringLiteral("/usr/bin:/bin")
        << QStringLiteral("/opt/homebrew/bin:/usr/local/bin:/Users/ann/.local/bin:/usr/bin:/bin");
    // The old value is appended after the separator even when it is empty, and the expected text
    // fixes that form.
    QTest::newRow("macOS: unset PATH leaves a trailing colon")
        << Platform::MacOS << QString()
        << QStringLiteral("/opt/homebrew/bin:/usr/local/bin:/Users/ann/.local/bin:");
    QTest::newRow("Windows: unchanged") << Platform::Windows << QStringLiteral("C:\\x") << "-";
    QTest::newRow("other: unchanged") << Platform::Other << QStringLiteral("/usr/bin") << "-";
}

void TestLinterCommandLines::npx_path()
{
    QFETCH(Platform, platform);
    QFETCH(QString, previous);
    QFETCH(QString, expected);
    // The result is optional: no value means that PATH is to be left alone. The tables write that
    // as "-", so it cannot be confused with a PATH that is really empty.
    const auto path
        = linter_command_lines::npx_path(platform, QStringLiteral("/Users/ann"), previous);
    QCOMPARE(path.value_or(QStringLiteral("-")), expected);
}

// Uses the real file system with a temporary home, so the folders under the home are under the
// test's control while the system folders are those of the machine.
void TestLinterCommandLines::mac_path_keeps_existing_folders_in_order()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString h = home.path();
    // The v16 folder is created without its bin, so it must not appear in the result although its
    // version folder exists.
    for (const QString &folder : {QStringLiteral("/.nvm/versions/node/v20/bin"),
                                  QStringLiteral("/.nvm/versions/node/v18/bin"),
                                  QStringLiteral("/.nvm/versions/node/v16"),
                                  QStringLiteral("/.local/bin")}) {
        QVERIFY(QDir().mkpath(h + folder));
    }
    const FileLookup files = FileLookup::real(Platform::MacOS);
    const auto path
        = linter_command_lines::widened_path(Platform::MacOS, h, QStringLiteral("/old"), files);
    // The check has to come before the value is used, because reading an empty optional is
    // undefined.
    QVERIFY(path);
    QStringList parts = path->split(QLatin1Char(':'));
    // Taking the old PATH off the end checks that it comes last and leaves only the added folders
    // in parts.
    QCOMPARE(parts.takeLast(), QStringLiteral("/old"));
    // Folders of this machine that exist, in the fixed order; nvm's node folders in the file
    // system's order (either), the v16 without bin dropped.
    QStringList expected;
    // Not each machine has this folder, so it is expected only where it exists; /usr/bin and /bin
    // are taken for granted below.
    for (const QString &fixed : {QStringLiteral("/usr/local/bin")}) {
        if (QFileInfo::exists(fixed))
            expected.append(fixed);
    }
    // The node folders are taken from the result in the order found there. The set comparison
    // proves which ones they are, and the full comparison at the end proves that they stand
    // together in the right place with nothing else added.
    const QStringList nvm = parts.filter(QStringLiteral("/.nvm/"));
    QCOMPARE(QSet<QString>(nvm.begin(), nvm.end()),
             QSet<QString>({h + QStringLiteral("/.nvm/versions/node/v20/bin"),
                            h + QStringLiteral("/.nvm/versions/node/v18/bin")}));
    expected += nvm;
    expected
        += {QStringLiteral("/usr/bin"), QStringLiteral("/bin"), h + QStringLiteral("/.local/bin")};
    QCOMPARE(parts, expected);
}

void TestLinterCommandLines::windows_path_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("expected");

    const QString home = QStringLiteral("C:\\Users\\Ann");
    const QString p314
        = home + QStringLiteral("\\AppData\\Local\\Programs\\Python\\Python314\\Scripts");
    const QString npm = home + QStringLiteral("\\AppData\\Roaming\\npm");
    // Written with forward slashes, unlike the paths under the home. The fake lookup compares
    // plain text, so the same folder spelled with backslashes would count as missing.
    const QString node = QStringLiteral("C:/Program Files/nodejs");
    const QString roaming = home + QStringLiteral("\\AppData\\Roaming\\Python\\Python314\\Scripts");
    // The existing folders are listed in another order than the expected one, which shows that the
    // order comes from widened_path and not from the input.
    QTest::newRow("all that exist, in order, ';' before the old PATH")
        << QStringList{roaming, node, p314, npm}
        << p314 + QLatin1Char(';') + npm + QLatin1Char(';') + node + QLatin1Char(';') + roaming
               + QStringLiteral(";C:\\Windows");
    // Even with nothing to add, Windows gets a value and not "unchanged": the old PATH behind a
    // separator.
    QTest::newRow("none exists: PATH begins with the separator")
        << QStringList() << QStringLiteral(";C:\\Windows");
}

void TestLinterCommandLines::windows_path()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, expected);
    const FileLookup files = _fake_lookup(QSet<QString>(existing.begin(), existing.end()));
    const auto path = linter_command_lines::widened_path(
        Platform::Windows, QStringLiteral("C:\\Users\\Ann"), QStringLiteral("C:\\Windows"), files);
    // If no value came back, it would turn into an empty string here, which matches neither row,
    // so a missing result also fails.
    QCOMPARE(path.value_or(QString()), expected);
}

void TestLinterCommandLines::other_path_unchanged()
{
    const auto path = linter_command_lines::widened_path(Platform::Other,
                                                         QStringLiteral("/home/ann"),
                                                         QStringLiteral("/usr/bin"),
                                                         FileLookup::real(Platform::Other));
    // Here no value is the correct answer: on other systems PATH is not widened at all, whatever
    // folders exist.
    QVERIFY(!path.has_value());
}

void TestLinterCommandLines::working_directory_data()
{
    QTest::addColumn<Platform>("platform");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");

    QTest::newRow("folder part of a posix path")
        << Platform::Other << QStringLiteral("/a/b c/d.py") << QStringLiteral("/a/b c")
        << QStringLiteral("d.py");
    // The test body passes "<cwd>" as the current folder, so this text in the folder column means
    // that the path had no folder part of its own.
    QTest::newRow("bare name runs in the current folder")
        << Platform::Other << QStringLiteral("d.py") << QStringLiteral("<cwd>")
        << QStringLiteral("d.py");
    // The relative folder is not joined to the current one, which would have given "<cwd>/sub".
    QTest::newRow("relative folder kept relative")
        << Platform::Other << QStringLiteral("sub/d.py") << QStringLiteral("sub")
        << QStringLiteral("d.py");
    // Cutting at the last slash would leave an empty folder, so the root has to keep its slash.
    QTest::newRow("file at the root") << Platform::Other << QStringLiteral("/d.py")
                                      << QStringLiteral("/") << QStringLiteral("d.py");
    // Only Windows splits at a backslash; here the whole text is the file's name.
    QTest::newRow("backslash is a plain character on posix")
        << Platform::Other << QStringLiteral("a\\b.py") << QStringLiteral("<cwd>")
        << QStringLiteral("a\\b.py");
    QTest::newRow("windows: backslash separates")
        << Platform::Windows << QStringLiteral("C:\\w\\x y\\d.py") << QStringLiteral("C:\\w\\x y")
        << QStringLiteral("d.py");
    // The backslash matters: on Windows "C:" alone means the current folder of that drive, not its
    // root.
    QTest::newRow("windows: drive root keeps its backslash")
        << Platform::Windows << QStringLiteral("C:\\d.py") << QStringLiteral("C:\\")
        << QStringLiteral("d.py");
}

// The folder and the name are checked from the same path, so a change in where one function splits
// shows up against the other.
void TestLinterCommandLines::working_directory()
{
    QFETCH(Platform, platform);
    QFETCH(QString, file);
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QCOMPARE(linter_command_lines::working_directory(platform, file, QStringLiteral("<cwd>")),
             folder);
    QCOMPARE(linter_command_lines::file_name(platform, file), name);
}

// Works on real folders, because the wildcard matching itself is under test and the fake lookup
// has none.
void TestLinterCommandLines::expand_pattern_lists_matches()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString h = home.path();
    // Each folder tests one condition: Python312 fits the star but gets no ruff.exe, and Other
    // gets the file but does not fit "Python*". Only Python311 and Python313 may match.
    for (const QString &folder : {QStringLiteral("/Programs/Python311/Scripts"),
                                  QStringLiteral("/Programs/Python312/Scripts"),
                                  QStringLiteral("/Programs/Python313/Scripts"),
                                  QStringLiteral("/Programs/Other/Scripts")}) {
        QVERIFY(QDir().mkpath(h + folder));
    }
    for (const QString &file : {QStringLiteral("/Programs/Python311/Scripts/ruff.exe"),
                                QStringLiteral("/Programs/Python313/Scripts/ruff.exe"),
                                QStringLiteral("/Programs/Other/Scripts/ruff.exe")}) {
        // Opening for writing creates the empty file, and it is closed at the end of each round.
        QFile touch(h + file);
        QVERIFY(touch.open(QIODevice::WriteOnly));
    }
    const QStringList matches = file_lookup::expand_pattern(
        h + QStringLiteral("/Programs/Python*/Scripts/ruff.exe"), Platform::Other);
    // Compared as sets because the order in which a folder lists its entries is not fixed.
    QCOMPARE(QSet<QString>(matches.begin(), matches.end()),
             QSet<QString>({h + QStringLiteral("/Programs/Python311/Scripts/ruff.exe"),
                            h + QStringLiteral("/Programs/Python313/Scripts/ruff.exe")}));
    // A set hides repeated entries, so the count is checked separately.
    QCOMPARE(matches.size(), 2);

    // Windows patterns separate by "\" and give "\" back.
    QString windows_pattern = h + QStringLiteral("\\Programs\\Python*\\Scripts\\ruff.exe");
    // The temporary home contributes forward slashes, so this pattern mixes both separators. The
    // matches must still contain no "/" at all, which means that the whole path is converted and
    // not just the part after the home.
    const QStringList windows_matches
        = file_lookup::expand_pattern(windows_pattern, Platform::Windows);
    QCOMPARE(windows_matches.size(), 2);
    for (const QString &match : windows_matches) {
        QVERIFY(!match.contains(QLatin1Char('/')));
        QVERIFY(match.endsWith(QStringLiteral("\\Scripts\\ruff.exe")));
    }
    // A pattern without matches gives an empty list, unlike a shell, which by default hands the
    // pattern back.
    QCOMPARE(file_lookup::expand_pattern(h + QStringLiteral("/Programs/Nothing*/ruff.exe"),
                                         Platform::Other),
             QStringList());
    // Without a star the pattern acts as an existence check: the path itself comes back when the
    // file is there.
    QCOMPARE(file_lookup::expand_pattern(h + QStringLiteral("/Programs/Other/Scripts/ruff.exe"),
                                         Platform::Other),
             QStringList{h + QStringLiteral("/Programs/Other/Scripts/ruff.exe")});
}

VEXLIN_TEST_MAIN_CORE(TestLinterCommandLines)
#include "tst_lintercommandlines.moc"
