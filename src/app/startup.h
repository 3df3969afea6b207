// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QString>
#include <QStringList>

class EditorMain;
class InstanceServer;
class QSplashScreen;

// The whole program: hand-off to a running instance, or splash, window and event loop.
int vexlin_main(int argc, char **argv);

// Start-up once the window is built: asks about backups that a crash left (over the shown
// window, once the splash has gone), then serves hand-offs from here on, opens the command line,
// shows the window and closes `splash` (may be null) on it. Error boxes raised while opening
// show only after that, in the order they arose: the splash stays on top of every window.
void open_and_show(EditorMain &window,
                   InstanceServer &server,
                   QSplashScreen *splash,
                   const QStringList &arguments,
                   const QString &cwd);
