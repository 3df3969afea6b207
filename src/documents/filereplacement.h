// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QByteArray>
#include <QString>

// Puts new bytes in the place of a file in one rename, so that the file holds the old bytes or
// the new ones, never a mix: write() puts them beside it and waits until the system says every
// byte is on disk, commit() renames them over it. The steps are apart so that a caller can look
// at the file once more just before it is replaced.
//
// QSaveFile is not used: it ignores a failed flush on commit, so a small file written into a
// full file system was renamed into place empty and reported as saved.
class FileReplacement
{
public:
    // `path` may be a symbolic link: its final target is replaced and the link stays.
    explicit FileReplacement(const QString &path);
    // A replacement that was not committed leaves no temporary file behind.
    ~FileReplacement();
    FileReplacement(const FileReplacement &) = delete;
    FileReplacement &operator=(const FileReplacement &) = delete;

    // Writes, flushes and syncs `bytes` into a new file beside the target, with the target's
    // permissions. False with error() set when any step fails.
    bool write(const QByteArray &bytes);
    // Renames the written file over the target. False with error() set when it fails.
    bool commit();
    // Drops the written file.
    void discard();

    // The file that commit() replaces: the path with its symbolic links followed.
    QString target() const { return _target; }
    // "<file>: <the system's reason>", empty while nothing failed.
    QString error() const { return _error; }

private:
    bool _fail(const QString &file, int error_number);

    QString _target;
    QString _temporary;
    QString _error;
};
