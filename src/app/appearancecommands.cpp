// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "app/appearancecommands.h"

#include "app/appearance.h"
#include "editor/codeeditor.h"
#include "workspace/commandhost.h"
#include "workspace/workspace.h"

#include <QCoreApplication>
#include <QFontDialog>

// Carries out the commands that change how editors look, reaching the window, settings and editors
// through the host. Theme, wrap, font and zoom act on the workspace's whole editor list, while the
// code mode goes to the target alone. The two toggles store their setting before applying it.
AppearanceCommands::AppearanceCommands(CommandHost &host)
    : _host(host)
{}

void AppearanceCommands::apply_theme()
{
    // The theme comes from the settings and not from a parameter, so a caller that switches it has
    // to write dark_mode first, as toggle_dark_mode() does.
    const bool dark = _host.settings().dark_mode;
    _host.dialog_parent()->setStyleSheet(dark ? appearance::dark_style_sheet()
                                              : appearance::light_style_sheet());
    appearance::apply_modes(_host.workspace().editors(), dark);
}

void AppearanceCommands::toggle_dark_mode(bool on)
{
    _host.settings().dark_mode = on;
    _host.save_setting(Settings::Key::DarkMode);
    apply_theme();
    _host.show_status(on ? tr("Switched to Dark Mode") : tr("Switched to Light Mode"), 2000);
}

void AppearanceCommands::format_toggle_wrap(bool on)
{
    _host.settings().word_wrap_on = on;
    _host.save_setting(Settings::Key::WordWrap);
    appearance::apply_wrap(_host.workspace().editors(), on);
}

void AppearanceCommands::format_font()
{
    CodeEditor *ed = _host.target();
    if (!ed)
        return;
    bool accepted = false;
    const QFont font
        = QFontDialog::getFont(&accepted, ed->font(), _host.dialog_parent(), tr("Choose Font"));
    if (accepted)
        appearance::apply_font(_host.workspace().editors(), font);
}

void AppearanceCommands::zoom_in()
{
    _zoom(true);
}

void AppearanceCommands::zoom_out()
{
    _zoom(false);
}

void AppearanceCommands::_zoom(bool in)
{
    CodeEditor *ed = _host.target();
    if (!ed)
        return;
    // The target's size is the starting point for all editors: with the target at 12 and another
    // editor at 9, both end at the one size computed from 12.
    const int size = appearance::zoomed_size(ed->font().pointSize(), in);
    appearance::apply_point_size(_host.workspace().editors(), size);
    _host.show_status(tr("Font size: %1").arg(size), 2000);
}

void AppearanceCommands::set_code_mode(const QString &name)
{
    CodeEditor *ed = _host.target();
    if (!ed)
        return;
    // A name that does not map to Python gets plain text, though the status message repeats the
    // name as given.
    ed->set_mode(code_mode_for(name) == CodeMode::Python ? QStringLiteral("python")
                                                         : QStringLiteral("plain text"),
                 _host.settings().dark_mode);
    _host.show_status(tr("Mode: %1").arg(name), 2000);
}
