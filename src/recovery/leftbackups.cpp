// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "recovery/leftbackups.h"

#include "recovery/recoverysession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <tuple>

// Works in two passes: first every dead run's lock is taken and its files listed, then the files
// are read. The total given to `go_on` is therefore known from the first file on.
LeftBackups LeftBackups::claim(const QString &root,
                               const QString &own,
                               const std::function<bool(qsizetype read, qsizetype total)> &go_on)
{
    LeftBackups left;
    left._root = root;
    const QDir dir(root);
    const QString unreadable = unreadable_folder(root);
    for (const QFileInfo &info : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString folder = info.absoluteFilePath();
        if (folder == QFileInfo(own).absoluteFilePath() || folder == unreadable)
            continue;
        auto lock = std::make_unique<QLockFile>(RecoverySession::lock_of(folder));
        // Zero turns off expiry by age, so a run that has held its lock for hours is not taken for
        // dead. A lock whose process is gone can still be taken.
        lock->setStaleLockTime(0);
        if (!lock->tryLock(0))
            continue; // a live run, or one whose lock cannot be judged: not ours to take
        const QDir run(folder);
        const QFileInfoList files = run.entryInfoList({QStringLiteral("*.vxrec")}, QDir::Files);
        if (files.isEmpty()) {
            QDir(folder).removeRecursively(); // a run that left nothing unsaved
            continue;
        }
        left._folders.append(folder);
        // The lock moves into the result and stays held until dispose(), keep() or destruction.
        left._locks.push_back(std::move(lock));
        for (const QFileInfo &file : files)
            left._found.append({file.absoluteFilePath(), false, {}, {}});
    }
    for (qsizetype i = 0; i < left._found.size(); ++i) {
        Found &found = left._found[i];
        backup_format::ReadResult read = backup_format::read_file(found.file);
        found.ok = read.ok;
        found.backup = std::move(read.backup);
        found.error = read.error;
        // Returning here destroys `left`, which releases its locks and leaves its files in place.
        if (go_on && !go_on(i + 1, left._found.size()))
            return LeftBackups();
    }
    // Restored in their panes' tab order; those that cannot be read come last.
    std::stable_sort(left._found.begin(), left._found.end(), [](const Found &a, const Found &b) {
        // False sorts before true, so readable backups come first: pane 0 index 2, then pane 1
        // index 0, then the unreadable ones. Ties keep the order in which the files were listed.
        return std::tuple(!a.ok, a.backup.header.pane, a.backup.header.index)
               < std::tuple(!b.ok, b.backup.header.pane, b.backup.header.index);
    });
    return left;
}

LeftBackups::~LeftBackups() = default;

QString LeftBackups::unreadable_folder(const QString &root)
{
    // Lies under the root beside the runs' folders, so claim() has to skip it by this same path.
    return QDir(root).absoluteFilePath(QStringLiteral("unreadable"));
}

// After a restore, the files the keeper adopted have already been renamed away, and removing them
// here does nothing.
void LeftBackups::dispose()
{
    const QString unreadable = unreadable_folder(_root);
    for (const Found &found : std::as_const(_found)) {
        if (found.ok) {
            QFile::remove(found.file);
            continue;
        }
        QDir().mkpath(unreadable);
        const QFileInfo info(found.file);
        // Prefixed with the run folder's name, because different runs can use the same file names.
        const QString kept
            = QDir(unreadable).filePath(info.dir().dirName() + QLatin1Char('-') + info.fileName());
        QFile::rename(found.file, kept);
    }
    // Comes after the moves above, since it deletes all that is left in the folders. The locks are
    // released last, so no other start can claim a folder while it is being removed.
    for (const QString &folder : std::as_const(_folders))
        QDir(folder).removeRecursively();
    _found.clear();
    _folders.clear();
    _locks.clear();
}

void LeftBackups::keep()
{
    // Only the claim is dropped. With the locks released, a later start can take the same folders
    // again.
    _found.clear();
    _folders.clear();
    _locks.clear();
}
