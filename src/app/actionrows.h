// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QKeySequence>
#include <QString>

#include <span>

class EditorMain;

// The menus of the menu bar; the two hash menus sit inside Tools.
enum class MenuId {
    None,
    File,
    Edit,
    Format,
    LineEndings,
    Encoding,
    View,
    Tools,
    HashDocument,
    HashFile,
    Mode,
    Compare,
    CompareOptions,
    Help,
};

// Where an action shows in a menu: rows of one menu keep the table's order, and a separator
// goes between groups.
struct MenuPlace
{
    MenuId menu = MenuId::None;
    int group = 0;
};

// One command of the window: everything about it but the code it runs, which the handler names.
struct ActionRow
{
    const char *id;
    const char *text; // translated in the "app" context
    QKeySequence::StandardKey standard_key;
    const char *key; // portable key text, used when there is no standard key
    void (*handler)(EditorMain &window);
    MenuPlace place;
    MenuPlace also; // a second menu that offers the same action
    // Position in the editor's context menu (0: absent); a separator goes between tens.
    int context_place;
    bool shortcut_in_context_menus;
    bool checkable;
};

// A menu of the bar, or a submenu inside `parent`.
struct MenuRow
{
    MenuId id;
    const char *title; // translated in the "app" context
    MenuId parent;     // None: on the menu bar
    int group = 0;     // a submenu's group in its parent
};

// Every fixed command, in menu order. The encodings and the modes are generated from their
// lists and lead their menus; their rows run these handlers.
std::span<const ActionRow> action_rows();
void choose_encoding(EditorMain &window, const QString &encoding);
// Whether the command of row `id` runs while the target's file is still loading: only those
// that neither read nor change its document do.
bool runs_while_loading(const char *id);
void choose_mode(EditorMain &window, const QString &mode);

// The menus in the order they appear; a submenu leads its group of its parent menu.
std::span<const MenuRow> menu_rows();

// Ids of rows whose check marks exclude one another, one list a group.
std::span<const std::span<const char *const>> exclusive_rows();
