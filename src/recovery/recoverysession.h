// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// The folder where this run keeps its backups, one per running instance. The run holds
// "<root>/<id>.lock" for as long as it lives, so that a later start can tell the folder of a
// live run (lock held) from one that a crash left behind (lock stale or gone).
class RecoverySession
{
public:
    // `root` is the recovery folder shared by all runs (default_root()).
    explicit RecoverySession(QString root);
    ~RecoverySession();

    static QString default_root();
    // Folder of a run from its lock file's path, and the other way round.
    static QString lock_of(const QString &folder);

    // Takes the lock and makes the folder; false when the data location is not writable.
    bool start();
    bool started() const { return _lock != nullptr; }
    QString root() const { return _root; }
    QString folder() const { return _folder; }
    QString file_for(int document_id) const;

    // A normal end: the folder and the lock go.
    void end();

private:
    QString _root;
    QString _folder;
    std::unique_ptr<QLockFile> _lock;
};
