// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "app/actiontable.h"

#include "app/actionrows.h"
#include "app/editormain.h"
#include "codecs/encodingnames.h"
#include "editor/codeeditor.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

namespace {

using K = QKeySequence;

QString translated(const char *text)
{
    return QCoreApplication::translate("app", text);
}

// The mode names double as identifiers; only the menu shows them translated.
QString mode_text(const QString &name)
{
    if (name == QLatin1String("Plain Text"))
        return QCoreApplication::translate("app", "Plain Text");
    if (name == QLatin1String("Python"))
        return QCoreApplication::translate("app", "Python");
    return name;
}

} // namespace

QString ActionTable::encoding_id(const QString &encoding)
{
    return QStringLiteral("encoding:") + encoding;
}

QString ActionTable::mode_id(const QString &mode)
{
    return QStringLiteral("mode:") + mode;
}

ActionTable::ActionTable(QObject *owner, EditorMain &window, const QString &default_encoding)
{
    for (const ActionRow &row : action_rows()) {
        auto *action = new QAction(translated(row.text), owner);
        if (row.standard_key != K::UnknownKey)
            action->setShortcut(K(row.standard_key));
        else if (*row.key)
            action->setShortcut(K(QString::fromLatin1(row.key)));
        action->setCheckable(row.checkable);
        if (row.shortcut_in_context_menus) {
            action->setShortcutVisibleInContextMenu(true);
            action->setIconVisibleInMenu(false);
        }
        const auto handler = row.handler;
        const bool gated = !runs_while_loading(row.id);
        QObject::connect(action, &QAction::triggered, owner, [&window, handler, gated] {
            if (gated && window.refuse_while_loading())
                return;
            handler(window);
        });
        _actions.insert(QString::fromLatin1(row.id), action);
    }

    auto *encodings = new QActionGroup(owner);
    encodings->setExclusive(true);
    const QStringList ids = menu_encoding_ids();
    const QString checked
        = ids.contains(default_encoding) ? default_encoding : QStringLiteral("utf-8");
    for (const QString &id : ids) {
        auto *action = new QAction(encoding_menu_text(id), owner);
        action->setCheckable(true);
        action->setChecked(id == checked);
        encodings->addAction(action);
        QObject::connect(action, &QAction::triggered, owner, [&window, id] {
            if (!window.refuse_while_loading())
                choose_encoding(window, id);
        });
        _actions.insert(encoding_id(id), action);
        _encoding_actions.append(action);
    }
    // The legacy encodings, offered by group under "More Encodings": the same choice as the nine.
    for (const LegacyEncoding &legacy : legacy_encodings()) {
        const QString id = legacy.id;
        auto *action = new QAction(encoding_menu_text(id), owner);
        action->setCheckable(true);
        action->setChecked(id == default_encoding);
        encodings->addAction(action);
        QObject::connect(action, &QAction::triggered, owner, [&window, id] {
            if (!window.refuse_while_loading())
                choose_encoding(window, id);
        });
        _actions.insert(encoding_id(id), action);
        _legacy_encoding_actions.append(action);
    }

    auto *modes = new QActionGroup(owner);
    modes->setExclusive(true);
    for (const QString &name : LANG_MODES) {
        auto *action = new QAction(mode_text(name), owner);
        action->setCheckable(true);
        action->setChecked(name == QLatin1String("Plain Text"));
        modes->addAction(action);
        QObject::connect(action, &QAction::triggered, owner, [&window, name] {
            if (!window.refuse_while_loading())
                choose_mode(window, name);
        });
        _actions.insert(mode_id(name), action);
        _mode_actions.append(action);
    }
}

QAction *ActionTable::action(const QString &id) const
{
    return _actions.value(id);
}

QList<QAction *> ActionTable::context_actions() const
{
    QList<const ActionRow *> offered;
    for (const ActionRow &row : action_rows()) {
        if (row.context_place > 0)
            offered.append(&row);
    }
    std::sort(offered.begin(), offered.end(), [](const ActionRow *a, const ActionRow *b) {
        return a->context_place < b->context_place;
    });
    QList<QAction *> entries;
    int group = 0;
    for (const ActionRow *row : std::as_const(offered)) {
        if (row->context_place / 10 != group) {
            group = row->context_place / 10;
            entries.append(nullptr);
        }
        entries.append(action(QString::fromLatin1(row->id)));
    }
    return entries;
}

void ActionTable::build_menus(QMenuBar *bar)
{
    if (_menus_built)
        return;
    _menus_built = true;
    // Each menu's entries as (group, action), in table order; generated lists and submenus
    // lead their menu as its group 0.
    QHash<MenuId, QMenu *> built;
    QHash<MenuId, QList<QPair<int, QAction *>>> entries;
    for (const MenuRow &entry : menu_rows()) {
        QMenu *menu = entry.parent == MenuId::None
                          ? bar->addMenu(translated(entry.title))
                          : built.value(entry.parent)->addMenu(translated(entry.title));
        built.insert(entry.id, menu);
        if (entry.parent != MenuId::None)
            entries[entry.parent].append({0, menu->menuAction()});
    }
    for (QAction *action : std::as_const(_encoding_actions))
        entries[MenuId::Encoding].append({0, action});
    for (QAction *action : std::as_const(_mode_actions))
        entries[MenuId::Mode].append({0, action});
    for (const ActionRow &row : action_rows()) {
        for (const MenuPlace &place : {row.place, row.also}) {
            if (place.menu != MenuId::None)
                entries[place.menu].append({place.group, action(QString::fromLatin1(row.id))});
        }
    }
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        auto &list = it.value();
        std::stable_sort(list.begin(), list.end(), [](const auto &a, const auto &b) {
            return a.first < b.first;
        });
        QMenu *menu = built.value(it.key());
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (i > 0 && list[i].first != list[i - 1].first)
                menu->addSeparator();
            QAction *action = list[i].second;
            // A submenu was added where it was created; it only needs to stay in place.
            if (!action->menu())
                menu->addAction(action);
        }
    }
    // "More Encodings" follows the nine, one submenu per group.
    QMenu *encoding_menu = built.value(MenuId::Encoding);
    const QList<QAction *> items = encoding_menu->actions();
    const qsizetype after_nine = items.indexOf(_encoding_actions.constLast()) + 1;
    QMenu *more
        = new QMenu(QCoreApplication::translate("EditorMain", "More Encodings"), encoding_menu);
    encoding_menu->insertMenu(after_nine < items.size() ? items[after_nine] : nullptr, more);
    const QList<LegacyEncoding> &legacy = legacy_encodings();
    QMenu *group = nullptr;
    for (qsizetype i = 0; i < legacy.size(); ++i) {
        if (i == 0 || legacy[i].group != legacy[i - 1].group)
            group = more->addMenu(
                QCoreApplication::translate("EditorMain", legacy[i].group.toUtf8().constData()));
        group->addAction(_legacy_encoding_actions[i]);
    }
}
