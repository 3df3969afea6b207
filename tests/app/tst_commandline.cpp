// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "app/commandline.h"

#include "testenv.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Checks the command line at two levels. The parse rows call CommandLine::parse in this process
// and compare its fields, while the other tests start the built program through run() and compare
// its exit status, standard output and standard error. Qt Test runs parse once for each row that
// parse_data adds, and an Action can only travel in such a row as a registered metatype. The
// process tests that need input write it to a temporary directory and close the files before the
// program starts, so that it finds the full contents.
Q_DECLARE_METATYPE(CommandLine::Action)

namespace {

struct Run
{
    // Stays -1 when there is no exit code to report, after a timeout or a crash, so that it
    // matches none of the statuses 0, 1 and 2 that the tests expect.
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// The real program with no display at all: what a script on a server sees.
Run run(const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too: a value such as "offscreen" inherited from the test run would let
    // a program that builds a GUI application pass here.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(environment);
    process.start(vexlin_program(), arguments);
    // False also when the program could not be started. The second wait lets the killed process
    // end before the QProcess is destroyed.
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    // exitCode() means something only after a normal exit.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(),
            process.readAllStandardError()};
}

QStringList S(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list << QString::fromUtf8(item);
    return list;
}

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<CommandLine::Action>("action");
        QTest::addColumn<QStringList>("paths");
        // The program's name stays first, as Qt expects of an argument list. The program's own
        // options are taken out, so "--version" leaves just the name.
        QTest::addColumn<QStringList>("qt_arguments");
        QTest::addColumn<QStringList>("literal_paths");
        QTest::addColumn<bool>("error");
        using A = CommandLine::Action;
        const char *p = "vexlin";
        QTest::newRow("paths for the window")
            << S({p, "a.txt", "b.py"}) << A::Window << S({"a.txt", "b.py"})
            << S({p, "a.txt", "b.py"}) << S({}) << false;
        // The parser does not know that "fusion" is the value of "-style", so it lists the word as
        // a path as well. Both words stay in qt_arguments, in order, for Qt to take.
        QTest::newRow("Qt's options pass through to Qt")
            << S({p, "-style", "fusion"}) << A::Window << S({"fusion"})
            << S({p, "-style", "fusion"}) << S({}) << false;
        QTest::newRow("version") << S({p, "--version"}) << A::Version << S({}) << S({p}) << S({})
                                 << false;
        QTest::newRow("help, short")
            << S({p, "-h"}) << A::Help << S({}) << S({p}) << S({}) << false;
        QTest::newRow("detect several") << S({p, "--detect", "a", "b"}) << A::Detect
                                        << S({"a", "b"}) << S({p, "a", "b"}) << S({}) << false;
        // Words after "--" are in paths and literal_paths but not in qt_arguments, where Qt could
        // take "-x" for an option. The "--" itself appears in none of the lists.
        QTest::newRow("double dash: a file named like an option opens")
            << S({p, "--", "--detect", "-x"}) << A::Window << S({"--detect", "-x"}) << S({p})
            << S({"--detect", "-x"}) << false;
        QTest::newRow("detect, then a file named like an option")
            << S({p, "--detect", "--", "--version"}) << A::Detect << S({"--version"}) << S({p})
            << S({"--version"}) << false;
        // The first path ends the options: "--version" after "a.txt" is a path, and the action
        // stays Window. Without a "--" it is not a literal path and remains in qt_arguments.
        QTest::newRow("options stand before the paths")
            << S({p, "a.txt", "--version"}) << A::Window << S({"a.txt", "--version"})
            << S({p, "a.txt", "--version"}) << S({}) << false;
        // In this row and the next two, only the error flag is compared. The other columns just
        // complete the row.
        QTest::newRow("detect without a file")
            << S({p, "--detect"}) << A::Detect << S({}) << S({p}) << S({}) << true;
        QTest::newRow("fix-text takes one file")
            << S({p, "--fix-text", "a", "b"}) << A::FixText << S({"a", "b"}) << S({p, "a", "b"})
            << S({}) << true;
        QTest::newRow("two commands") << S({p, "--detect", "--fix-text", "a"}) << A::Detect << S({})
                                      << S({p}) << S({}) << true;
    }

    void parse()
    {
        QFETCH(QStringList, arguments);
        const CommandLine line = CommandLine::parse(arguments);
        QFETCH(bool, error);
        // The message's wording is left open; only whether there is one counts. A rejected line's
        // other fields are not looked at.
        QCOMPARE(!line.error.isEmpty(), error);
        if (error)
            return;
        QTEST(line.action, "action");
        QTEST(line.paths, "paths");
        QTEST(line.qt_arguments, "qt_arguments");
        QTEST(line.literal_paths, "literal_paths");
    }

    // The version comes from the build, which takes it from the project's one declaration.
    void version_without_display()
    {
        const Run result = run({QStringLiteral("--version")});
        QCOMPARE(result.status, 0);
        QCOMPARE(result.out, QByteArray("Vexlin " VEXLIN_VERSION "\n"));
        QVERIFY(result.err.isEmpty());
    }

    void help_names_every_option()
    {
        const Run result = run({QStringLiteral("--help")});
        QCOMPARE(result.status, 0);
        for (const char *option : {"--version", "--help", "--detect", "--fix-text", "--"})
            QVERIFY2(result.out.contains(option), option);
    }

    void detect_prints_identifier_tab_path()
    {
        QTemporaryDir dir;
        const QString ascii = dir.filePath(QStringLiteral("--detect"));
        const QString marked = dir.filePath(QStringLiteral("marked.txt"));
        QFile a(ascii), b(marked);
        QVERIFY(a.open(QIODevice::WriteOnly) && a.write("plain\n") == 6);
        // Three bytes of byte order mark and seven of "marked\n" make 10. The mark is what turns
        // the answer from utf-8 into utf-8-sig.
        QVERIFY(b.open(QIODevice::WriteOnly) && b.write("\xEF\xBB\xBFmarked\n") == 10);
        a.close();
        b.close();
        const Run result = run({QStringLiteral("--detect"), QStringLiteral("--"), ascii, marked});
        QCOMPARE(result.status, 0);
        QCOMPARE(QString::fromUtf8(result.out),
                 QStringLiteral("utf-8\t%1\nutf-8-sig\t%2\n").arg(ascii, marked));
    }

    void detect_reports_unreadable_files()
    {
        QTemporaryDir dir;
        const QString good = dir.filePath(QStringLiteral("good.txt"));
        QFile file(good);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("x") == 1);
        file.close();
        const QString missing = dir.filePath(QStringLiteral("missing.txt"));
        // The readable file comes last, so its line in the output shows that the two failures
        // before it did not end the run. A directory counts as unreadable.
        const Run result = run({QStringLiteral("--detect"), missing, dir.path(), good});
        QCOMPARE(result.status, 1);
        QCOMPARE(QString::fromUtf8(result.out), QStringLiteral("utf-8\t%1\n").arg(good));
        const QStringList complaints
            = QString::fromUtf8(result.err).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // One line for each path that failed, in the order of the arguments.
        QCOMPARE(complaints.size(), 2);
        QVERIFY(complaints.at(0).contains(missing));
        QVERIFY(complaints.at(1).contains(dir.path()));
    }

    void bad_command_line_exits_2()
    {
        const Run result = run({QStringLiteral("--detect")});
        // Status 2 tells a wrong command line from a file that could not be read, which gives 1.
        // The message goes to standard error, so a script that captures the output gets nothing.
        QCOMPARE(result.status, 2);
        QVERIFY(result.out.isEmpty());
        QVERIFY(result.err.contains("--help"));
    }

    void fix_text_prints_repaired_text()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("notes.txt"));
        QFile file(path);
        // Normalisation on reading (CR LF to LF) and a pattern of the repair ("Ã©" to "é").
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("caf\xC3\x83\xC2\xA9\r\n") == 9);
        file.close();
        const Run result = run({QStringLiteral("--fix-text"), path});
        QCOMPARE(result.status, 0);
        // Of the 9 bytes written, the four of the garbled letter become two and CR LF becomes LF,
        // which leaves 6.
        QCOMPARE(result.out, QByteArray("caf\xC3\xA9\n"));
    }
};

// No GUI application is needed in the test itself, since anything that could want a display runs
// in the child process.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
