// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QString>
#include <QtGlobal>

// What a file looked like at one moment, enough to tell that someone wrote, replaced or
// removed it since. The change time is there because a program can set the modification time
// back (copies that keep times, archive tools); the file's identity because a replacement by
// rename may keep size and times.
struct FileStamp
{
    bool exists = false;
    qint64 size = 0;
    qint64 modified_ns = 0; // since the epoch
    qint64 changed_ns = 0;  // last change of the data or the metadata; 0 where unknown
    quint64 identity = 0;   // the inode; 0 where unknown

    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

// The stamp of `path` now; a missing or unreadable path gives the stamp of no file.
FileStamp file_stamp(const QString &path);

// What to do about a document's file after a look at it.
enum class DiskReaction {
    None,        // the file is as the document last read or wrote it
    Reload,      // it changed and nothing in the document is unsaved: read it again
    Ask,         // it changed under unsaved work: ask whether to reload or keep
    Defer,       // it changed under unsaved work while a question is open: ask after it
    Recheck,     // it is gone, maybe only for a moment (a rename over it): look again
    MarkDeleted, // it was still gone at the second look
};

struct DiskCheck
{
    FileStamp known; // as the document last read or wrote it
    FileStamp now;
    bool modified = false;    // the document has unsaved changes
    bool box_open = false;    // a question about a changed file is on screen
    bool gone_before = false; // the previous look found the file missing too
};

DiskReaction disk_reaction(const DiskCheck &check);
