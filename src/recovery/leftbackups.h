// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include "recovery/backupformat.h"

#include <QList>
#include <QLockFile>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// The backups that runs which did not end normally left behind. Claiming takes those runs'
// locks, so that no other start offers the same backups while this one asks about them.
class LeftBackups
{
public:
    struct Found
    {
        QString file;
        bool ok = false;
        backup_format::Backup backup;
        QString error;
    };

    // Every backup of a dead run under `root`, read and checked; the folder `own` is skipped.
    // Reading a large backup takes a while: `go_on(read, total)` is asked after each file, and
    // false stops, giving nothing claimed and everything kept for the next start.
    static LeftBackups claim(const QString &root,
                             const QString &own = QString(),
                             const std::function<bool(qsizetype read, qsizetype total)> &go_on
                             = {});
    LeftBackups() = default;
    LeftBackups(LeftBackups &&) = default;
    LeftBackups &operator=(LeftBackups &&) = default;
    ~LeftBackups();

    bool empty() const { return _found.isEmpty(); }
    const QList<Found> &found() const { return _found; }
    // Where backups that cannot be read are kept once the user has answered.
    static QString unreadable_folder(const QString &root);

    // The answer was Restore or Discard: the readable backups go, the unreadable ones move to
    // unreadable_folder() and the dead runs' folders and locks go.
    void dispose();
    // Later: everything stays, and the next start asks again.
    void keep();

private:
    QString _root;
    QList<Found> _found;
    QStringList _folders;
    std::vector<std::unique_ptr<QLockFile>> _locks;
};
