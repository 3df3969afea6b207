// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QCoreApplication>

class CommandHost;
class QString;

// The Format, View and Mode commands: the look of every editor and the mode of the target.
class AppearanceCommands
{
    // Not a QObject, so its texts are translated in the context named after its folder.
    Q_DECLARE_TR_FUNCTIONS(app)

public:
    explicit AppearanceCommands(CommandHost &host);

    // The window's style sheet and every editor's colours for the theme in the settings.
    void apply_theme();
    void toggle_dark_mode(bool on);
    void format_toggle_wrap(bool on);
    void format_font();
    void zoom_in();
    void zoom_out();
    void set_code_mode(const QString &name);

private:
    void _zoom(bool in);

    CommandHost &_host;
};
