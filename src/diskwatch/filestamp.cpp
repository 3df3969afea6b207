// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "diskwatch/filestamp.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

#ifdef Q_OS_UNIX
qint64 nanoseconds(const struct timespec &time)
{
    // The cast comes before the multiplication so that the product is 64-bit even where time_t is
    // narrower: 2 s and 5 ns give 2000000005.
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}
#endif

} // namespace

// An empty path or a failed stat() returns the stamp as constructed. Symbolic links are followed,
// so the stamp describes their target.
FileStamp file_stamp(const QString &path)
{
    FileStamp stamp;
    if (path.isEmpty())
        return stamp;
#ifdef Q_OS_UNIX
    // stat() rather than QFileInfo: nanoseconds instead of milliseconds, and the inode.
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return stamp;
    stamp.exists = true;
    stamp.size = qint64(status.st_size);
#ifdef Q_OS_DARWIN
    stamp.modified_ns = nanoseconds(status.st_mtimespec);
    stamp.changed_ns = nanoseconds(status.st_ctimespec);
#else
    stamp.modified_ns = nanoseconds(status.st_mtim);
    stamp.changed_ns = nanoseconds(status.st_ctim);
#endif
    stamp.identity = quint64(status.st_ino);
#else
    const QFileInfo info(path);
    if (!info.exists())
        return stamp;
    stamp.exists = true;
    stamp.size = info.size();
    // Milliseconds are scaled so that both branches fill the field in nanoseconds; 5 ms becomes
    // 5000000.
    stamp.modified_ns = info.lastModified().toMSecsSinceEpoch() * 1000000;
    stamp.changed_ns = info.metadataChangeTime().toMSecsSinceEpoch() * 1000000;
#endif
    return stamp;
}

DiskReaction disk_reaction(const DiskCheck &check)
{
    if (check.now == check.known)
        return DiskReaction::None;
    if (!check.now.exists) {
        if (!check.known.exists)
            return DiskReaction::None;
        // DocumentWatcher answers Recheck with a second look, and sets gone_before once the file
        // has been missing for second_look_ms.
        return check.gone_before ? DiskReaction::MarkDeleted : DiskReaction::Recheck;
    }
    // Unsaved work is never reloaded without a question, and an open box postpones that question.
    if (check.modified)
        return check.box_open ? DiskReaction::Defer : DiskReaction::Ask;
    return DiskReaction::Reload;
}
