// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QListWidget>
#include <QString>
#include <QStringList>
#include <QTabWidget>

#include <functional>

// What widget tests read off the widgets, the way a user reads them.
namespace test_widgets {

// The texts of a list's rows, top to bottom.
inline QStringList list_texts(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts.append(list->item(i)->text());
    return texts;
}

// The titles of a pane's tabs, left to right.
inline QStringList titles(const QTabWidget *tabs)
{
    QStringList out;
    for (int i = 0; i < tabs->count(); ++i)
        out.append(tabs->tabText(i));
    return out;
}

// The status messages a dialog reported through its callback, each as "message | timeout".
struct Statuses
{
    QStringList seen;
    std::function<void(const QString &, int)> callback()
    {
        return [this](const QString &message, int timeout) {
            seen.append(QStringLiteral("%1 | %2").arg(message).arg(timeout));
        };
    }
};

} // namespace test_widgets
