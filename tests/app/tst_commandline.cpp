// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "app/commandline.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(CommandLine::Action)

namespace {

QString program()
{
    return qEnvironmentVariable("VEXLIN_BINARY_DIR") + QStringLiteral("/vexlin");
}

struct Run
{
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// The real program with no display at all: what a script on a server sees.
Run run(const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(environment);
    process.start(program(), arguments);
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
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
        QTest::addColumn<QStringList>("qt_arguments");
        QTest::addColumn<QStringList>("literal_paths");
        QTest::addColumn<bool>("error");
        using A = CommandLine::Action;
        const QString p = QStringLiteral("vexlin");
        QTest::newRow("paths for the window")
            << QStringList{p, "a.txt", "b.py"} << A::Window << QStringList{"a.txt", "b.py"}
            << QStringList{p, "a.txt", "b.py"} << QStringList{} << false;
        QTest::newRow("Qt's options pass through to Qt")
            << QStringList{p, "-style", "fusion"} << A::Window << QStringList{"fusion"}
            << QStringList{p, "-style", "fusion"} << QStringList{} << false;
        QTest::newRow("version") << QStringList{p, "--version"} << A::Version << QStringList{}
                                 << QStringList{p} << QStringList{} << false;
        QTest::newRow("help, short") << QStringList{p, "-h"} << A::Help << QStringList{}
                                     << QStringList{p} << QStringList{} << false;
        QTest::newRow("detect several") << QStringList{p, "--detect", "a", "b"} << A::Detect
                                        << QStringList{"a", "b"} << QStringList{p, "a", "b"}
                                        << QStringList{} << false;
        QTest::newRow("double dash: a file named like an option opens")
            << QStringList{p, "--", "--detect", "-x"} << A::Window
            << QStringList{"--detect", "-x"} << QStringList{p}
            << QStringList{"--detect", "-x"} << false;
        QTest::newRow("detect, then a file named like an option")
            << QStringList{p, "--detect", "--", "--version"} << A::Detect
            << QStringList{"--version"} << QStringList{p} << QStringList{"--version"} << false;
        QTest::newRow("options stand before the paths")
            << QStringList{p, "a.txt", "--version"} << A::Window
            << QStringList{"a.txt", "--version"} << QStringList{p, "a.txt", "--version"}
            << QStringList{} << false;
        QTest::newRow("detect without a file") << QStringList{p, "--detect"} << A::Detect
                                               << QStringList{} << QStringList{p}
                                               << QStringList{} << true;
        QTest::newRow("fix-text takes one file")
            << QStringList{p, "--fix-text", "a", "b"} << A::FixText << QStringList{"a", "b"}
            << QStringList{p, "a", "b"} << QStringList{} << true;
        QTest::newRow("two commands") << QStringList{p, "--detect", "--fix-text", "a"}
                                      << A::Detect << QStringList{} << QStringList{p}
                                      << QStringList{} << true;
    }

    void parse()
    {
        QFETCH(QStringList, arguments);
        const CommandLine line = CommandLine::parse(arguments);
        QFETCH(bool, error);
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
        const Run result = run({QStringLiteral("--detect"), missing, dir.path(), good});
        QCOMPARE(result.status, 1);
        QCOMPARE(QString::fromUtf8(result.out), QStringLiteral("utf-8\t%1\n").arg(good));
        const QStringList complaints = QString::fromUtf8(result.err).split(QLatin1Char('\n'),
                                                                          Qt::SkipEmptyParts);
        QCOMPARE(complaints.size(), 2);
        QVERIFY(complaints.at(0).contains(missing));
        QVERIFY(complaints.at(1).contains(dir.path()));
    }

    void bad_command_line_exits_2()
    {
        const Run result = run({QStringLiteral("--detect")});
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
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("caf\xC3\x83\xC2\xA9\r\n") == 8);
        file.close();
        const Run result = run({QStringLiteral("--fix-text"), path});
        QCOMPARE(result.status, 0);
        QCOMPARE(result.out, QByteArray("caf\xC3\xA9\n"));
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
