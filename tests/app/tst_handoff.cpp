// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "app/editormain.h"
#include "app/handoff.h"
#include "app/instanceserver.h"
#include "dialoganswerer.h"
#include "documents/documentcommands.h"
#include "editor/codeeditor.h"
#include "loading.h"
#include "testenv.h"
#include "widgetreads.h"
#include "workspace/workspace.h"

#include <QDir>
#include <QLocalSocket>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <algorithm>

#include <unistd.h>

using test_widgets::titles;

namespace {

// Runs the real program as a second launch and returns its exit code (-1 if it hung).
int second_launch(const QStringList &arguments, const QString &cwd = QString())
{
    // With no cwd given, the program inherits the working folder of the test process.
    QProcess process;
    if (!cwd.isEmpty())
        process.setWorkingDirectory(cwd);
    process.start(vexlin_program(), arguments);
    // The event loop must run meanwhile so that this process's server accepts the connection.
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 15000)) {
        // kill() only asks the system to end the process; waiting afterwards reaps it, so the
        // QProcess is not destroyed while its child still runs.
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return process.exitCode();
}

// The second-launch tests start the real program.
#define NEEDS_PROGRAM()                                                                            \
    if (!QFile::exists(vexlin_program()))                                                          \
    VEXLIN_NEEDS("the vexlin program is not built (ninja vexlin)")

} // namespace

// Qt Test runs the private slots in the order of their declaration and calls a slot named with the
// suffix _data first, to fill the table of rows for the slot without it. Renaming one of such a
// pair cuts the link. The tests that start a second launch share one socket path, so each keeps
// its server as a local variable that is gone before the next test listens.
class TestHandoff : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void make_absolute_data();
    void make_absolute();
    void decode_data();
    void decode();
    void forward_filter();
    void socket_path_data();
    void socket_path();
    void server_listens_in_the_runtime_folder();
    void socket_of_another_user_is_refused_data();
    void socket_of_another_user_is_refused();
    void second_launch_opens_file_in_running_window();
    void second_launch_keeps_spaces_around_the_name();
    void second_launch_missing_file_in_existing_folder();
    void second_launch_without_usable_paths();
    void second_launch_relative_path_uses_its_own_folder();
    void second_launch_with_a_line_break_in_a_name_opens_its_own_window();
    void connection_during_splash_is_served_later();
    void message_in_two_parts_is_one_message();
    void invalid_utf8_changes_nothing();
    void oversized_or_stalled_sender_is_dropped_data();
    void oversized_or_stalled_sender_is_dropped();
    void first_instance_command_line();
    void many_paths_at_once_ask_first_data();
    void many_paths_at_once_ask_first();
    void command_line_pipe_and_link_loop_say_why();
};

// Runs once before the first test, so settings left by an earlier run cannot change what the
// windows do here.
void TestHandoff::initTestCase()
{
    vexlin_clear_settings();
}

void TestHandoff::make_absolute_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("expected");
    QTest::newRow("relative") << "a.txt"
                              << "/work/dir/a.txt";
    QTest::newRow("dot components vanish") << "./x/./a.txt"
                                           << "/work/dir/x/a.txt";
    // Against the base /work/dir, the double dot takes away "dir", which leaves /work, and b/a.txt
    // is put after it.
    QTest::newRow("double dot removes the component before it") << "../b/a.txt"
                                                                << "/work/b/a.txt";
    QTest::newRow("repeated separators collapse") << "x//y///a.txt"
                                                  << "/work/dir/x/y/a.txt";
    // An absolute argument ignores the base folder but is still cleaned: the doubled slash goes.
    QTest::newRow("absolute stays") << "/etc//hosts"
                                    << "/etc/hosts";
}

void TestHandoff::make_absolute()
{
    // The expected values of the rows are built on this base folder, /work/dir; no such folder has
    // to exist.
    QFETCH(QString, argument);
    QFETCH(QString, expected);
    QCOMPARE(handoff::make_absolute(argument, QStringLiteral("/work/dir")), expected);
}

void TestHandoff::decode_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QStringList>("paths");
    QTest::newRow("two paths") << QByteArray("/a\n/b") << true
                               << QStringList({QStringLiteral("/a"), QStringLiteral("/b")});
    // Cut at the line feeds, this gives "  /a ", an empty piece, a piece of a space and a tab, "/b
    // c  " and a last empty piece. Only the two with visible characters stay, with their spaces
    // untouched, since spaces may be part of a file name.
    QTest::newRow("spaces kept, blank pieces dropped")
        << QByteArray("  /a \n\n \t\n/b c  \n") << true
        << QStringList({QStringLiteral("  /a "), QStringLiteral("/b c  ")});
    QTest::newRow("a trailing space is kept")
        << QByteArray("/x/name ") << true << QStringList{QStringLiteral("/x/name ")};
    // The pieces are a lone CR, "/a " with a CR, "/b" between a vertical tab and U+2028, and "/c"
    // between U+0085 and a form feed with a CR. The first is blank and vanishes; the others lose
    // the line breaks at their ends, while the space after "/a" is kept.
    QTest::newRow("CR LF and other line breaks stripped at the ends")
        << QByteArray("\r\n/a \r\n\x0b/b\xe2\x80\xa8\n\xc2\x85/c\x0c\r") << true
        << QStringList({QStringLiteral("/a "), QStringLiteral("/b"), QStringLiteral("/c")});
    QTest::newRow("non-ASCII path") << QByteArray("/t/caf\xc3\xa9.txt") << true
                                    << QStringList{QStringLiteral("/t/caf\u00e9.txt")};
    // The good first line is not rescued: one bad byte anywhere discards every path of the
    // message.
    QTest::newRow("invalid UTF-8 fails the whole message")
        << QByteArray("/ok\n/bad\xff") << false << QStringList();
    // 0xC3 opens a two-byte sequence, so a message that ends on it is incomplete and counts as
    // invalid.
    QTest::newRow("a UTF-8 sequence cut at the end fails")
        << QByteArray("/a\xc3") << false << QStringList();
    // An empty message is valid and holds no paths, which differs from a failed decode, where
    // there is no list at all.
    QTest::newRow("no bytes") << QByteArray() << true << QStringList();
}

void TestHandoff::decode()
{
    QFETCH(QByteArray, message);
    QFETCH(bool, valid);
    QFETCH(QStringList, paths);
    // The result is an optional list: no value stands for invalid UTF-8. It is dereferenced below
    // only for rows that expect a value, as an empty optional must not be read.
    const auto decoded = handoff::decode(message);
    QCOMPARE(decoded.has_value(), valid);
    if (valid)
        QCOMPARE(*decoded, paths);
}

void TestHandoff::forward_filter()
{
    QTemporaryDir dir;
    // The temporary QFile creates an empty file and closes it at the end of the statement.
    QFile(dir.filePath(QStringLiteral("f.txt"))).open(QIODevice::WriteOnly);
    // The four arguments are an existing file, a new name in an existing folder, a name in a
    // folder that does not exist, and the folder itself. Only the third is left out; the others
    // come back absolute and in their order.
    const QStringList forwarded = handoff::paths_to_forward({QStringLiteral("f.txt"),
                                                             QStringLiteral("new.txt"),
                                                             QStringLiteral("nofolder/x.txt"),
                                                             QStringLiteral(".")},
                                                            dir.path());
    QCOMPARE(forwarded,
             QStringList({dir.filePath(QStringLiteral("f.txt")),
                          dir.filePath(QStringLiteral("new.txt")),
                          dir.path()}));
    // Line feeds stand between paths, with none after the last: three paths give two.
    QCOMPARE(handoff::encode(forwarded).count('\n'), 2);
    QVERIFY(handoff::encode({}).isEmpty());
}

void TestHandoff::socket_path_data()
{
    QTest::addColumn<QString>("runtime");
    QTest::addColumn<QString>("expected");
    QTest::newRow("in the private runtime folder") << "/run/user/1000"
                                                   << "/run/user/1000/Vexlin_SingleInstance_v2";
    // A null runtime folder selects the second argument of socket_path() instead.
    QTest::newRow("no runtime folder: in the temporary folder")
        << QString() << "/tmp/Vexlin_SingleInstance_v2";
}

void TestHandoff::socket_path()
{
    QFETCH(QString, runtime);
    QFETCH(QString, expected);
    QCOMPARE(handoff::socket_path(runtime, QStringLiteral("/tmp")), expected);
}

void TestHandoff::server_listens_in_the_runtime_folder()
{
    // The test needs XDG_RUNTIME_DIR to name a folder other than the temporary one; otherwise the
    // last check would find the very socket that the server has just made.
    const QDir runtime(qEnvironmentVariable("XDG_RUNTIME_DIR"));
    const QString name = QStringLiteral("Vexlin_SingleInstance_v2");
    QCOMPARE(handoff::socket_path(), runtime.filePath(name));
    InstanceServer server;
    QVERIFY(server.listen(handoff::socket_path()));
    QVERIFY(QFileInfo::exists(runtime.filePath(name)));
    QVERIFY(!QFileInfo::exists(QDir(QDir::tempPath()).filePath(name)));
}

void TestHandoff::socket_of_another_user_is_refused_data()
{
    QTest::addColumn<bool>("foreign");
    QTest::newRow("own socket in the temporary folder") << false;
    QTest::newRow("another user's socket in the temporary folder") << true;
}

void TestHandoff::socket_of_another_user_is_refused()
{
    QFETCH(bool, foreign);
    if (::geteuid() != 0)
        QSKIP("only root can give a socket file to another user");
    // The null runtime folder forces the fallback path in the temporary folder, the place where a
    // socket of another user could be met.
    const QString path = handoff::socket_path(QString(), QDir::tempPath());
    const QByteArray native = QFile::encodeName(path);
    InstanceServer server;
    QList<QStringList> handled;
    // The handler collects whole messages, so both their number and their order can be compared at
    // the end.
    server.set_handler([&](const QStringList &paths) { handled.append(paths); });
    QVERIFY(server.listen(path));
    // The server keeps listening; only the owner of its socket file changes. User 65534 is not
    // root, who runs this test, so the file now counts as foreign.
    if (foreign)
        QCOMPARE(::chown(native.constData(), 65534, 65534), 0);
    // forward() reports whether the paths were handed over: true for the own socket, false for the
    // foreign one.
    QCOMPARE(InstanceServer::forward(path, {QStringLiteral("/first")}), !foreign);

    // Given back, the socket serves the next launch; a refused launch sent nothing before it.
    QCOMPARE(::chown(native.constData(), ::geteuid(), ::getegid()), 0);
    QVERIFY(InstanceServer::forward(path, {QStringLiteral("/second")}));
    // The handler runs from this process's event loop, so the test has to wait for it. Once the
    // second message is in, an earlier one would be in the list too.
    QTRY_VERIFY(handled.contains(QStringList{QStringLiteral("/second")}));
    // The own socket gives "/first" and then "/second"; the foreign one gives "/second" alone,
    // which proves that the refused call delivered nothing.
    QList<QStringList> expected{{QStringLiteral("/second")}};
    if (!foreign)
        expected.prepend({QStringLiteral("/first")});
    QCOMPARE(handled, expected);
}

void TestHandoff::second_launch_opens_file_in_running_window()
{
    NEEDS_PROGRAM();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hello.py"));
    {
        // The inner block closes the file, which flushes its buffer to the disk before the window
        // reads it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("print('hi')\n");
    }
    EditorMain w;
    w.show();
    // Starting minimized makes the last check meaningful: the window can only have been restored
    // by the handoff.
    w.showMinimized();
    InstanceServer server;
    QVERIFY(server.listen(handoff::socket_path()));
    server.set_handler([&w](const QStringList &paths) { w.receive_handoff(paths); });

    // Exit code 0 says that the second launch handed its path over and ended, rather than staying
    // open with a window of its own.
    QCOMPARE(second_launch({path}), 0);
    QTRY_COMPARE(w.workspace().left()->count(), 1);
    auto *ed = qobject_cast<CodeEditor *>(w.workspace().left()->widget(0));
    QCOMPARE(ed->state().path(), path);
    // The tab can exist before its text does, so the content and the mode are compared only after
    // the load.
    QVERIFY(vexlin_loaded(ed));
    QCOMPARE(ed->toPlainText(), QStringLiteral("print('hi')\n"));
    QCOMPARE(ed->mode(), QStringLiteral("python"));
    QVERIFY(!(w.windowState() & Qt::WindowMinimized));
}

void TestHandoff::second_launch_missing_file_in_existing_folder()
{
    NEEDS_PROGRAM();
    QTemporaryDir dir;
    EditorMain w;
    InstanceServer server;
    QVERIFY(server.listen(handoff::socket_path()));
    server.set_handler([&w](const QStringList &paths) { w.receive_handoff(paths); });
    // The file is not created, but its folder exists, and that is enough for the path to be
    // forwarded.
    const QString path = dir.filePath(QStringLiteral("later.txt"));
    QCOMPARE(second_launch({path}), 0);
    QTRY_COMPARE(w.workspace().left()->count(), 1);
    auto *ed = qobject_cast<CodeEditor *>(w.workspace().left()->widget(0));
    QCOMPARE(w.workspace().left()->tabText(0), QStringLiteral("later.txt"));
    // The tab of a file that does not exist yet starts unmodified and already knows its path, so
    // the save below can write to it without asking for a name.
    QVERIFY(!ed->document()->isModified());
    QCOMPARE(ed->state().path(), path);
    ed->setPlainText(QStringLiteral("saved later"));
    QVERIFY(w.documents().save(ed));
    QVERIFY(QFile::exists(path));
}

void TestHandoff::second_launch_without_usable_paths()
{
    NEEDS_PROGRAM();
    QTemporaryDir dir;
    EditorMain w;
    w.show();
    w.showMinimized();
    InstanceServer server;
    QVERIFY(server.listen(handoff::socket_path()));
    int messages = 0;
    server.set_handler([&](const QStringList &paths) {
        ++messages;
        w.receive_handoff(paths);
    });
    // The signal also comes for connections that bring no paths, which gives the test something to
    // wait for when nothing else is to happen.
    QSignalSpy finished(&server, &InstanceServer::connection_finished);
    // No arguments, and a path inside a folder that does not exist: nothing is sent.
    QCOMPARE(second_launch({}), 0);
    QCOMPARE(second_launch({dir.filePath(QStringLiteral("no/such/folder.txt"))}), 0);
    // Both launches must be finished on the server's side first; checking at once could pass
    // simply because a message had not been handled yet.
    QTRY_COMPARE(finished.count(), 2);
    QCOMPARE(w.workspace().left()->count(), 0);
    QVERIFY(w.windowState() & Qt::WindowMinimized);
    // A folder is forwarded: nothing opens, but the window comes to the front.
    QCOMPARE(second_launch({dir.path()}), 0);
    QTRY_VERIFY(!(w.windowState() & Qt::WindowMinimized));
    QCOMPARE(w.workspace().left()->count(), 0);
}

void TestHandoff::second_launch_keeps_spaces_around_the_name()
{
    NEEDS_PROGRAM();
    QTemporaryDir dir;
    // Two names that differ only in the trailing space, each file holding its own name as its
    // text. If the space were lost on the way, the window would open "notes" and the comparison of
    // the text would show it.
    for (const QString &name : {QStringLiteral("notes"), QStringLiteral("notes ")}) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(name.toUtf8());
    }
    EditorMain w;
    InstanceServer server;
    QVERIFY(server.listen(handoff::socket_path()));
    server.set_handler([&w](const QStringList &paths) { w.receive_handoff(paths); });
    const QString path = dir.filePath(QStringLiteral("notes "));
    QCOMPARE(second_launch({path}), 0);
    QTRY_COMPARE(w.workspace().left()->count(), 1);
    auto *ed = qobject_cast<CodeEditor *>(w.workspace().left()->widget(0));
    QCOMPARE(ed->state().path(), path);
    QVERIFY(vexlin_loaded(ed));
    QCOMPARE(ed->toPlainText(), QStringLiteral("notes "));
    QCOMPARE(w.workspace().left()->tabText(0), QStringLiteral("notes "));
}

void TestHandoff::second_launch_relative_path_uses_its_own_folder()
{
    NEEDS_PROGRAM();
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    {
        QFile file(dir.filePath(QStringLiteral("sub/rel.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("relative");
    }
    EditorMain w;
    InstanceServer server;
    QVERIFY(server.listen(handoff::socket_path()));
    server.set_handler([&w](const QStringList &paths) { w.receive_handoff(paths); });
    // The program starts in the temporary folder, while this process has another working folder.
    // The path is found only if the second launch makes it absolute itself before sending:
    // "./sub/../sub/rel.txt" becomes sub/rel.txt below its own folder.
    QCOMPARE(second_launch({QStringLiteral("./sub/../sub/rel.txt")}, dir.path()), 0);
    QTRY_COMPARE(w.workspace().left()->count(), 1);
    QCOMPARE(qobject_cast<CodeEditor *>(w.workspace().left()->widget(0))->state().path(),
             dir.filePath(QStringLiteral("sub/rel.txt")));
}

// "a\nb.txt" would arrive as the two paths "a" and "b.txt".
void TestHandoff::second_launch_with_a_line_break_in_a_name_opens_its_own_window()
{
    NEEDS_PROGRAM();
    // can_carry() tells whether names survive the line-based message. A line feed would split a
    // name and a CR at its end would be stripped by decode(), so both are refused; inner and
    // trailing spaces pass.
    QVERIFY(!handoff::can_carry({QStringLiteral("/tmp/a\nb.txt")}));
    QVERIFY(!handoff::can_carry({QStringLiteral("/tmp/a.txt\r")}));
    QVERIFY(handoff::can_carry({QStringLiteral("/tmp/a b.txt "), QStringLiteral("/tmp/c")}));
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("a\nb.txt"));
    QFile(broken).open(QIODevice::WriteOnly);
    const QString good = dir.filePath(QStringLiteral("good.txt"));
    QFile(good).open(QIODevice::WriteOnly);
    QList<QStringList> handled;
    InstanceServer server;
    QVERIFY(server.listen(handoff::socket_path()));
    server.set_handler([&handled](const QStringList &paths) { handled.append(paths); });

    // second_launch() would wait for the exit, but this launch is expected to stay open, so it
    // gets a QProcess of its own.
    QProcess own;
    own.start(vexlin_program(), {broken});
    // Its window is up once its own run holds a recovery folder, named after its process id.
    const QDir recovery(qEnvironmentVariable("XDG_DATA_HOME")
                        + QStringLiteral("/Quorvel Software/Vexlin/recovery"));
    // Read after start(), because processId() is 0 as long as no process runs. For the process id
    // 4711 the suffix is "-4711".
    const QString suffix = QLatin1Char('-') + QString::number(own.processId());
    // A failed check returns from the test at once, so the cleanup sits in a guard that runs on
    // every way out. It is declared after the process and the folder it uses and is therefore run
    // before they are destroyed.
    const auto stop = qScopeGuard([&] {
        own.kill();
        own.waitForFinished();
        // What the killed run leaves is no work of later tests.
        for (const QString &name : recovery.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            if (name.contains(suffix)) {
                QDir(recovery.filePath(name)).removeRecursively();
                QFile::remove(recovery.filePath(name));
            }
        }
    });
    // The folder may not exist at first; its listing is then empty and the check is simply tried
    // again, for up to 30 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(
        std::ranges::any_of(recovery.entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                            [&](const QString &name) { return name.endsWith(suffix); }),
        30000);
    // A launch that had handed its path over would have ended by now.
    QCOMPARE(own.state(), QProcess::Running);
    // The socket is still the running window's: the next launch hands over as usual.
    QCOMPARE(second_launch({good}), 0);
    QTRY_COMPARE(handled.size(), 1);
    // Only the good path came in: the broken name reached this server neither whole nor as two
    // halves.
    QCOMPARE(handled, QList<QStringList>{QStringList{good}});
}

void TestHandoff::connection_during_splash_is_served_later()
{
    NEEDS_PROGRAM();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("early.txt"));
    QFile(path).open(QIODevice::WriteOnly);
    InstanceServer server;
    QVERIFY(server.listen(handoff::socket_path()));
    QCOMPARE(second_launch({path}), 0); // no handler yet: the window is still being built
    EditorMain w;
    // The sender has already exited, so its message must have been kept until now. Setting the
    // handler is what lets it through, and the tab appears without another launch.
    server.set_handler([&w](const QStringList &paths) { w.receive_handoff(paths); });
    QTRY_COMPARE(w.workspace().left()->count(), 1);
    QCOMPARE(titles(w.workspace().left()), QStringList{QStringLiteral("early.txt")});
}

void TestHandoff::message_in_two_parts_is_one_message()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("caf\u00e9 split.txt"));
    QFile(path).open(QIODevice::WriteOnly);
    EditorMain w;
    InstanceServer server;
    QVERIFY(server.listen(handoff::socket_path()));
    server.set_handler([&w](const QStringList &paths) { w.receive_handoff(paths); });
    const QByteArray message = path.toUtf8();
    // The first part ends in 0xC3, which decode() rejects as a cut sequence. The test therefore
    // fails if the server decodes what it has before the sender is done.
    const qsizetype cut = message.indexOf("\xc3") + 1; // inside the two bytes of e acute
    QLocalSocket socket;
    socket.connectToServer(handoff::socket_path());
    QVERIFY(socket.waitForConnected(1000));
    socket.write(message.left(cut));
    socket.flush();
    // Waiting until the first part has arrived keeps the two writes apart; sent back to back, they
    // could be read as one.
    QTRY_COMPARE(server.pending_bytes(), cut);
    socket.write(message.mid(cut));
    socket.flush();
    QTRY_COMPARE(server.pending_bytes(), message.size());
    // The end of the connection is the end of the message: nothing in the bytes marks it, so no
    // tab is due before this.
    socket.disconnectFromServer();
    QTRY_COMPARE(w.workspace().left()->count(), 1);
    QCOMPARE(titles(w.workspace().left()), QStringList{QStringLiteral("caf\u00e9 split.txt")});
}

void TestHandoff::invalid_utf8_changes_nothing()
{
    EditorMain w;
    w.show();
    w.showMinimized();
    InstanceServer server;
    QVERIFY(server.listen(handoff::socket_path()));
    int handled = 0;
    server.set_handler([&](const QStringList &paths) {
        ++handled;
        w.receive_handoff(paths);
    });
    QSignalSpy finished(&server, &InstanceServer::connection_finished);
    QLocalSocket socket;
    socket.connectToServer(handoff::socket_path());
    QVERIFY(socket.waitForConnected(1000));
    // The first line is a valid path in an existing folder and would open a tab if the lines were
    // decoded one by one. The bytes 0xFE and 0xFF never occur in UTF-8, so the whole message
    // fails.
    socket.write("/tmp/x.txt\n/tmp/\xfe\xff.txt");
    socket.flush();
    socket.disconnectFromServer();
    // The finished connection shows that the server is through with the message; only then does it
    // mean something that the handler was not called.
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(handled, 0);
    QCOMPARE(w.workspace().left()->count(), 0);
    QVERIFY(w.windowState() & Qt::WindowMinimized);
}

void TestHandoff::oversized_or_stalled_sender_is_dropped_data()
{
    QTest::addColumn<bool>("oversized");
    QTest::newRow("more than 16 MiB") << true;
    QTest::newRow("stops halfway and stays connected") << false;
}

void TestHandoff::oversized_or_stalled_sender_is_dropped()
{
    NEEDS_PROGRAM();
    QFETCH(bool, oversized);
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.txt"));
    QFile(good).open(QIODevice::WriteOnly);
    EditorMain w;
    w.show();
    w.showMinimized();
    InstanceServer server;
    // A short limit lets the stalled row end well within the wait of 10000 ms below.
    server.set_stall_timeout(400);
    QVERIFY(server.listen(handoff::socket_path()));
    QList<QStringList> handled;
    server.set_handler([&](const QStringList &paths) {
        handled.append(paths);
        w.receive_handoff(paths);
    });

    // Every line names a file that could be created, so handling any of it would add tabs.
    const QByteArray line = dir.filePath(QStringLiteral("bad.txt")).toUtf8() + '\n';
    QByteArray message;
    // For the oversized row the loop runs until the message exceeds 17 MiB plus one line, clearly
    // past the limit of 16 MiB. For the other row the bound is one line, so it stops at two.
    while (message.size() <= (oversized ? 17 : 0) * 1024 * 1024 + line.size())
        message += line;
    QSignalSpy finished(&server, &InstanceServer::connection_finished);
    QLocalSocket socket;
    socket.connectToServer(handoff::socket_path());
    QVERIFY(socket.waitForConnected(1000));
    // The stalled row sends half of the first line and then goes quiet with the connection still
    // open.
    socket.write(oversized ? message : message.left(line.size() / 2));
    // The server hangs up on the sender; the sender never hangs up itself.
    QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QLocalSocket::UnconnectedState, 10000);
    // A dropped sender also counts as finished, and its data must reach neither the handler nor
    // the window.
    QTRY_COMPARE(finished.count(), 1);
    QVERIFY(handled.isEmpty());
    QCOMPARE(w.workspace().left()->count(), 0);
    QVERIFY(w.windowState() & Qt::WindowMinimized);

    // The server is not stuck: the next launch is served as usual.
    QCOMPARE(second_launch({good}), 0);
    QTRY_COMPARE(w.workspace().left()->count(), 1);
    QCOMPARE(handled, QList<QStringList>{QStringList{good}});
}

void TestHandoff::first_instance_command_line()
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("one.txt"));
    QFile(existing).open(QIODevice::WriteOnly);
    EditorMain w;
    // The same kinds of path as in forward_filter(), but opened directly: the folder "." gets no
    // tab, and the other three get theirs in the order given.
    w.open_command_line({QStringLiteral("one.txt"),
                         QStringLiteral("missing/deeper/two.txt"),
                         QStringLiteral("."),
                         QStringLiteral("three.txt")},
                        dir.path());
    // A path inside a folder that does not exist still gets its tab in a first instance.
    QCOMPARE(
        titles(w.workspace().left()),
        QStringList(
            {QStringLiteral("one.txt"), QStringLiteral("two.txt"), QStringLiteral("three.txt")}));
    // The tab opened last is the current one: index 2 of three.
    QCOMPARE(w.workspace().left()->currentIndex(), 2);
    QCOMPARE(qobject_cast<CodeEditor *>(w.workspace().left()->widget(1))->state().path(),
             dir.filePath(QStringLiteral("missing/deeper/two.txt")));
}

void TestHandoff::many_paths_at_once_ask_first_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("answer"); // empty: no question
    // Exactly 100 paths are still opened without a question; the other rows lie above that bound.
    QTest::newRow("a hundred: no question") << 100 << QString();
    QTest::newRow("more than a hundred, declined: nothing opens") << 150 << "Cancel";
    QTest::newRow("more than a hundred, accepted: all open in order") << 150 << "Open All";
}

void TestHandoff::many_paths_at_once_ask_first()
{
    QFETCH(int, count);
    QFETCH(QString, answer);
    QTemporaryDir dir;
    QStringList paths;
    QStringList names;
    // The files do not exist, but their folder does, so each path can get an empty tab without 150
    // files being written first.
    for (int i = 0; i < count; ++i) {
        names.append(QStringLiteral("missing-%1.txt").arg(i));
        paths.append(dir.filePath(names.last()));
    }
    EditorMain w;
    DialogAnswerer answerer;
    // The answer must be in place before the call below, which raises the box.
    if (!answer.isEmpty())
        answerer.answer(answer);
    w.receive_handoff(paths);
    if (!answer.isEmpty()) {
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.last().title, QStringLiteral("Open Many Files"));
        // The number is fixed in the text because both rows that ask use 150 paths.
        QCOMPARE(answerer.last().text,
                 QStringLiteral("150 files are to be opened, each in a tab of its own.\n\nOpen "
                                "them all?"));
    }
    // Compared without waiting: the tabs are there, or declined, when receive_handoff() returns.
    // Comparing the whole list checks the order as well as the count.
    QCOMPARE(titles(w.workspace().left()),
             answer == QLatin1String("Cancel") ? QStringList() : names);
}

// Nothing that is not a regular file is read, and nothing is passed over in silence but a folder.
void TestHandoff::command_line_pipe_and_link_loop_say_why()
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    const QString loop = dir.filePath(QStringLiteral("loop"));
    // Opening a pipe for reading blocks until somebody writes to it, so a window that tried to
    // read this one would hang here.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // The link points to itself, so following it can never reach a file and the system gives up
    // with an error.
    QVERIFY(QFile::link(loop, loop));
    EditorMain w;
    DialogAnswerer answerer;
    // One answer for each of the two boxes expected.
    answerer.answer(QStringLiteral("OK"));
    answerer.answer(QStringLiteral("OK"));
    w.open_command_line({QStringLiteral("pipe"), QStringLiteral("loop")}, dir.path());
    QTRY_COMPARE(answerer.seen().size(), 2);
    QCOMPARE(answerer.seen().at(0).title, QStringLiteral("Open Error"));
    QCOMPARE(answerer.seen().at(0).text,
             pipe
                 + QStringLiteral(": It is a named pipe (FIFO), not a regular file: it is not "
                                  "read."));
    QCOMPARE(answerer.seen().at(1).title, QStringLiteral("Open Error"));
    // The part after the path is the system's own message for a link loop.
    QCOMPARE(answerer.seen().at(1).text,
             loop + QStringLiteral(": Too many levels of symbolic links"));
    QCOMPARE(w.workspace().left()->count(), 0);
}

// The moc output is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
VEXLIN_TEST_MAIN(TestHandoff)
#include "tst_handoff.moc"
