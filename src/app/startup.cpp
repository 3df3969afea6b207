// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "app/startup.h"

#include "app/commandline.h"
#include "app/editormain.h"
#include "app/handoff.h"
#include "app/instanceserver.h"
#include "app/scriptcommands.h"
#include "app/splash.h"

#include <QApplication>
#include <QDir>
#include <QSplashScreen>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace {

bool env_set(const char *name)
{
    const char *value = std::getenv(name);
    return value && *value;
}

// Qt aborts with a terse platform-plugin error when there is no display; say what to do.
bool display_missing()
{
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    const char *platform = std::getenv("QT_QPA_PLATFORM");
    const bool wants_display = !platform || !*platform || std::strncmp(platform, "xcb", 3) == 0
                               || std::strncmp(platform, "wayland", 7) == 0;
    return wants_display && !env_set("DISPLAY") && !env_set("WAYLAND_DISPLAY");
#else
    return false;
#endif
}

void put(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

// The commands that print and exit: no display, no window, no hand-off. Nothing when the line
// asks for the window.
std::optional<int> run_without_window(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = CommandLine::parse(arguments);
    if (!line.error.isEmpty()) {
        put(stderr, QStringLiteral("vexlin: %1\n").arg(line.error));
        put(stderr, QCoreApplication::translate("app", "Try 'vexlin --help'.\n"));
        return 2;
    }
    switch (line.action) {
    case CommandLine::Action::Window:
        return std::nullopt;
    case CommandLine::Action::Version:
        put(stdout, QStringLiteral("Vexlin %1\n").arg(QStringLiteral(VEXLIN_VERSION)));
        return 0;
    case CommandLine::Action::Help:
        put(stdout, command_line_help());
        return 0;
    case CommandLine::Action::Detect:
    case CommandLine::Action::FixText:
        break;
    }
    QCoreApplication app(argc, argv);
    return line.action == CommandLine::Action::Detect
               ? script_commands::detect(line.paths, stdout, stderr)
               : script_commands::fix_text(line.paths.first(), stdout, stderr);
}

} // namespace

int vexlin_main(int argc, char **argv)
{
    if (const std::optional<int> status = run_without_window(argc, argv))
        return *status;
    if (display_missing()) {
        // No application object yet, so no translator either; routed through translate() all
        // the same so that the text is collected with the others.
        const QString text = QCoreApplication::translate(
            "app",
            "vexlin: no graphical display found (neither DISPLAY nor WAYLAND_DISPLAY is "
            "set).\nStart Vexlin from a desktop session, or give it a virtual display: "
            "xvfb-run -a vexlin [files]\n");
        std::fputs(text.toLocal8Bit().constData(), stderr);
        return 1;
    }

    // Qt sees what stood before "--" and takes out its own options; what followed "--" are
    // paths whatever they look like.
    QStringList given;
    for (int i = 0; i < argc; ++i)
        given << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = CommandLine::parse(given);
    std::vector<QByteArray> qt_bytes;
    for (const QString &argument : line.qt_arguments)
        qt_bytes.push_back(argument.toLocal8Bit());
    std::vector<char *> qt_argv;
    qt_argv.reserve(qt_bytes.size() + 1);
    for (QByteArray &bytes : qt_bytes)
        qt_argv.push_back(bytes.data());
    qt_argv.push_back(nullptr);
    int qt_argc = int(qt_bytes.size());

    QApplication app(qt_argc, qt_argv.data());
    QApplication::setApplicationName(QStringLiteral("Vexlin"));
    QApplication::setOrganizationName(QStringLiteral("Quorvel Software"));
    QApplication::setApplicationVersion(QStringLiteral(VEXLIN_VERSION));
    // Lets Wayland compositors and docks match the window with the installed desktop file.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.quorvelsoftware.vexlin"));

    const QStringList arguments = QApplication::arguments().mid(1) + line.literal_paths;
    const QString server_name = handoff::socket_path();
    const QStringList forwarded = handoff::paths_to_forward(arguments, QDir::currentPath());
    // Paths that the message cannot carry (a line break in a name) would arrive in pieces and
    // open the wrong files: this launch opens them in a window of its own instead, and leaves
    // the socket to the window already running.
    const bool own_window = !handoff::can_carry(forwarded);
    if (!own_window && InstanceServer::forward(server_name, forwarded))
        return 0;

    InstanceServer server;
    if (!own_window)
        server.listen(server_name);

    Splash splash = create_splash();
    if (splash.screen) {
        splash.screen->show();
        for (const QString &message : std::as_const(splash.messages)) {
            splash.screen->showMessage(QStringLiteral("\n\n\n\n\n\n\n") + message,
                                       Qt::AlignBottom | Qt::AlignCenter,
                                       QColor(255, 255, 255));
            QApplication::processEvents();
            QThread::msleep(1350);
        }
    }

    EditorMain window;
    open_and_show(window, server, splash.screen.get(), arguments, QDir::currentPath());

    QApplication::exec();
    return 0;
}

void open_and_show(EditorMain &window,
                   InstanceServer &server,
                   QSplashScreen *splash,
                   const QStringList &arguments,
                   const QString &cwd)
{
    // Held from before the first hand-off: those that came during the splash are served at once.
    window.hold_boxes();
    // Backups left by a crash are asked about over the shown window, once the splash (which
    // stays on top of every window) has gone, and restored before anything else opens. While
    // they are read the splash stays; a long reading shows its progress over it.
    if (window.find_left_work(splash)) {
        window.show();
        if (splash)
            splash->finish(&window);
        window.offer_left_work();
    }
    server.set_handler([&window](const QStringList &paths) { window.receive_handoff(paths); });
    window.open_command_line(arguments, cwd);
    window.show();
    if (splash)
        splash->finish(&window);
    window.release_boxes();
}
