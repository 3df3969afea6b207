// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "app/startup.h"

#include "app/editormain.h"
#include "app/handoff.h"
#include "app/instanceserver.h"
#include "app/splash.h"

#include <QApplication>
#include <QDir>
#include <QSplashScreen>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <cstring>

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

} // namespace

int vexlin_main(int argc, char **argv)
{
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

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vexlin"));
    QApplication::setOrganizationName(QStringLiteral("Quorvel Software"));
    QApplication::setApplicationVersion(QStringLiteral(VEXLIN_VERSION));
    // Lets Wayland compositors and docks match the window with the installed desktop file.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.quorvelsoftware.vexlin"));

    const QStringList arguments = QApplication::arguments().mid(1);
    const QString server_name = handoff::socket_path();
    if (InstanceServer::forward(server_name,
                                handoff::paths_to_forward(arguments, QDir::currentPath())))
        return 0;

    InstanceServer server;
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
