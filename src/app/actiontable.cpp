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

// The context must be the "app" that the row tables mark their texts with; under another one the
// lookup would miss and Qt would return the English source text.
QString translated(const char *text)
{
    return QCoreApplication::translate("app", text);
}

// The mode names double as identifiers; only the menu shows them translated.
QString mode_text(const QString &name)
{
    // The names are repeated as literals because Qt's extraction tool finds only literal texts. A
    // mode without a branch here shows its identifier.
    if (name == QLatin1String("Plain Text"))
        return QCoreApplication::translate("app", "Plain Text");
    if (name == QLatin1String("Python"))
        return QCoreApplication::translate("app", "Python");
    return name;
}

// `text` with the mnemonic on the first `letter` in it (in either case); as it was when the
// letter is missing, as a translation may make it.
QString with_mnemonic(QString text, QChar letter)
{
    // The first match wins, in either case: "Python" with 'y' becomes "P&ython".
    const qsizetype at = text.indexOf(letter, 0, Qt::CaseInsensitive);
    if (at >= 0)
        text.insert(at, QLatin1Char('&'));
    return text;
}

// The letter of each generated entry, chosen to differ from every other entry of its menu; the
// encodings go by what tells them apart (the 8 of UTF-8, the B of big-endian).
QChar encoding_letter(const QString &id)
{
    static const QHash<QString, QChar> letters = {
        {QStringLiteral("utf-8"), u'8'},
        {QStringLiteral("utf-8-sig"), u'O'},
        {QStringLiteral("utf-16"), u'6'},
        {QStringLiteral("utf-16-le"), u'L'},
        {QStringLiteral("utf-16-be"), u'B'},
        {QStringLiteral("utf-32"), u'3'},
        {QStringLiteral("ascii"), u'S'},
        {QStringLiteral("latin-1"), u'I'},
        {QStringLiteral("cp1252"), u'C'},
    };
    // An unknown id yields a null QChar, which with_mnemonic() does not find in the text, so the
    // entry simply has no mnemonic.
    return letters.value(id);
}

// `text` with the mnemonic on its first letter or digit that no entry of its menu has yet, which
// then joins `taken`; as it was when every one is taken.
QString with_free_mnemonic(const QString &text, QSet<QChar> &taken)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Mnemonics ignore case, so the set holds upper case only. With M taken, "More" passes
        // over its first letter and becomes "M&ore", and O joins the set.
        const QChar key = text[i].toUpper();
        if (text[i].isLetterOrNumber() && !taken.contains(key)) {
            taken.insert(key);
            return text.left(i) + QLatin1Char('&') + text.mid(i);
        }
    }
    return text;
}

// The mnemonic keys the entries of `menu` have.
QSet<QChar> taken_mnemonics(const QMenu *menu)
{
    QSet<QChar> taken;
    for (const QAction *action : menu->actions()) {
        // Only the first '&' counts, and one at the very end marks no letter.
        const qsizetype at = action->text().indexOf(QLatin1Char('&'));
        if (at >= 0 && at + 1 < action->text().size())
            taken.insert(action->text()[at + 1].toUpper());
    }
    return taken;
}

QChar mode_letter(const QString &name)
{
    // Python leaves P to Plain Text. Other modes use their first letter, so a name must not be
    // empty.
    return name == QLatin1String("Python") ? u'y' : name.front();
}

} // namespace

QString ActionTable::encoding_id(const QString &encoding)
{
    // The prefix keeps encodings, modes and row ids apart in the one map they share.
    return QStringLiteral("encoding:") + encoding;
}

QString ActionTable::mode_id(const QString &mode)
{
    return QStringLiteral("mode:") + mode;
}

// `owner` is the parent of every action and group and the context of each connection, so they end
// with it. The handlers hold `window` by reference, so it must live as long as they can fire.
// Menus are left to build_menus().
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
        const char *id = row.id;
        QObject::connect(action, &QAction::triggered, owner, [&window, handler, gated, id, action] {
            // The order matters: a view may take the command over first, then a running load may
            // refuse it, and only then does the handler run. A diverted command is therefore never
            // refused for loading.
            if (window.divert_to_view(id, action->text()))
                return;
            if (gated && window.refuse_while_loading())
                return;
            handler(window);
        });
        _actions.insert(QString::fromLatin1(row.id), action);
    }
    // Has to follow the loop above, which fills the map that action() reads.
    for (const std::span<const char *const> ids : exclusive_rows()) {
        auto *group = new QActionGroup(owner);
        group->setExclusive(true);
        for (const char *id : ids)
            group->addAction(action(QString::fromLatin1(id)));
    }

    auto *encodings = new QActionGroup(owner);
    encodings->setExclusive(true);
    const QStringList ids = menu_encoding_ids();
    // A default outside the main list, be it legacy or unknown, checks UTF-8 for now.
    const QString checked
        = ids.contains(default_encoding) ? default_encoding : QStringLiteral("utf-8");
    for (const QString &id : ids) {
        auto *action
            = new QAction(with_mnemonic(encoding_menu_text(id), encoding_letter(id)), owner);
        action->setCheckable(true);
        action->setChecked(id == checked);
        encodings->addAction(action);
        // setChecked() does not emit triggered, so the initial marks never reach this handler.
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
        // If the default is a legacy encoding, checking it here unchecks the provisional UTF-8,
        // because both belong to the same exclusive group.
        action->setChecked(id == default_encoding);
        encodings->addAction(action);
        QObject::connect(action, &QAction::triggered, owner, [&window, id] {
            if (!window.refuse_while_loading())
                choose_encoding(window, id);
        });
        _actions.insert(encoding_id(id), action);
        // build_menus() pairs this list with legacy_encodings() by index, so every encoding must
        // add exactly one action, in order.
        _legacy_encoding_actions.append(action);
    }

    auto *modes = new QActionGroup(owner);
    modes->setExclusive(true);
    for (const QString &name : LANG_MODES) {
        auto *action = new QAction(with_mnemonic(mode_text(name), mode_letter(name)), owner);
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
    // Null for an id that was never inserted.
    return _actions.value(id);
}

QList<QAction *> ActionTable::context_actions() const
{
    QList<const ActionRow *> offered;
    for (const ActionRow &row : action_rows()) {
        if (row.context_place > 0)
            offered.append(&row);
    }
    // The sort is not stable, so places should differ, as they do in the table.
    std::sort(offered.begin(), offered.end(), [](const ActionRow *a, const ActionRow *b) {
        return a->context_place < b->context_place;
    });
    QList<QAction *> entries;
    int group = 0;
    for (const ActionRow *row : std::as_const(offered)) {
        // The tens digit is the group. Places 10, 11 and 20 give null, zoom in, zoom out, null,
        // syntax check: each null stands for a separator, and one also leads the list because
        // `group` starts at 0.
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
    // A second run would add every menu again and put further mnemonics into the legacy texts.
    if (_menus_built)
        return;
    _menus_built = true;
    // Each menu's entries as (group, action), in table order; generated lists and submenus
    // lead their menu as its group 0 unless a submenu names its group.
    QHash<MenuId, QMenu *> built;
    // The hash has no fixed order, which does no harm: the bar's menus are added in table order
    // below, and each entry list is sorted by itself.
    QHash<MenuId, QList<QPair<int, QAction *>>> entries;
    for (const MenuRow &entry : menu_rows()) {
        // A submenu takes its place among its parent's entries below.
        QMenu *menu = entry.parent == MenuId::None
                          ? bar->addMenu(translated(entry.title))
                          : new QMenu(translated(entry.title), built.value(entry.parent));
        built.insert(entry.id, menu);
        if (entry.parent != MenuId::None)
            entries[entry.parent].append({entry.group, menu->menuAction()});
    }
    for (QAction *action : std::as_const(_encoding_actions))
        entries[MenuId::Encoding].append({0, action});
    for (QAction *action : std::as_const(_mode_actions))
        entries[MenuId::Mode].append({0, action});
    for (const ActionRow &row : action_rows()) {
        // One action can sit in two menus: encoding diagnostics appears under Encoding and Tools
        // and shares its state and shortcut.
        for (const MenuPlace &place : {row.place, row.also}) {
            if (place.menu != MenuId::None)
                entries[place.menu].append({place.group, action(QString::fromLatin1(row.id))});
        }
    }
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        auto &list = it.value();
        // Stability keeps table order within a group. Tools becomes the two hash submenus (0), the
        // syntax and run commands (1), then diagnostics (2), although diagnostics comes earlier in
        // the table.
        std::stable_sort(list.begin(), list.end(), [](const auto &a, const auto &b) {
            return a.first < b.first;
        });
        QMenu *menu = built.value(it.key());
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (i > 0 && list[i].first != list[i - 1].first)
                menu->addSeparator();
            menu->addAction(list[i].second);
        }
    }
    // "More Encodings" follows the nine, one submenu per group.
    QMenu *encoding_menu = built.value(MenuId::Encoding);
    const QList<QAction *> items = encoding_menu->actions();
    // The item after the last main encoding is normally the separator, so the submenu lands before
    // it, in the encodings' group. With nothing after it, the null pointer appends. The main list
    // must not be empty.
    const qsizetype after_nine = items.indexOf(_encoding_actions.constLast()) + 1;
    QSet<QChar> taken = taken_mnemonics(encoding_menu);
    QMenu *more = new QMenu(
        with_free_mnemonic(QCoreApplication::translate("EditorMain", "More Encodings"), taken),
        encoding_menu);
    encoding_menu->insertMenu(after_nine < items.size() ? items[after_nine] : nullptr, more);
    const QList<LegacyEncoding> &legacy = legacy_encodings();
    QSet<QChar> groups_taken;
    QSet<QChar> members_taken;
    QMenu *group = nullptr;
    for (qsizetype i = 0; i < legacy.size(); ++i) {
        // Encodings of one group must be adjacent; a group that came up again later would get a
        // second submenu.
        if (i == 0 || legacy[i].group != legacy[i - 1].group) {
            group = more->addMenu(with_free_mnemonic(
                QCoreApplication::translate("EditorMain", legacy[i].group.toUtf8().constData()),
                groups_taken));
            // Letters need to differ only within one submenu, so each starts afresh.
            members_taken.clear();
        }
        QAction *action = _legacy_encoding_actions[i];
        action->setText(with_free_mnemonic(action->text(), members_taken));
        group->addAction(action);
    }
}
