// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QHash>
#include <QList>
#include <QString>

class EditorMain;
class QAction;
class QObject;
class QMenuBar;

// The actions of the window, built once from the table, and the menus built from them.
class ActionTable
{
public:
    // The actions are children of `owner` (the window) and trigger the handlers on `window`.
    // `default_encoding` gets the encoding check mark until a document says otherwise.
    ActionTable(QObject *owner,
                EditorMain &window,
                const QString &default_encoding = QStringLiteral("utf-8"));

    // Null for an unknown id.
    QAction *action(const QString &id) const;
    // The editor's context-menu entries; null is a separator.
    QList<QAction *> context_actions() const;
    // The ids of the generated rows, in menu order.
    static QString encoding_id(const QString &encoding);
    static QString mode_id(const QString &mode);
    // The nine menus, built once; a second call adds nothing.
    void build_menus(QMenuBar *bar);

private:
    QHash<QString, QAction *> _actions;
    QList<QAction *> _encoding_actions;
    QList<QAction *> _legacy_encoding_actions; // in legacy_encodings() order
    QList<QAction *> _mode_actions;
    bool _menus_built = false;
};
