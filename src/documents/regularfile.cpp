// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "documents/regularfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("documents", text);
}

// Both places are filled by one arg() call, so a path that itself contains "%2" stays as it is;
// chained calls would put the reason inside it.
QString named(const QString &path, const QString &reason)
{
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason);
}

#ifdef Q_OS_UNIX
// Expects a mode that has already failed S_ISREG, which leaves character and block devices for the
// last return.
QString not_regular(const QString &path, mode_t mode)
{
    if (S_ISDIR(mode))
        return named(path, qt_error_string(EISDIR));
    if (S_ISFIFO(mode))
        return named(path, tr("It is a named pipe (FIFO), not a regular file: it is not read."));
    if (S_ISSOCK(mode))
        return named(path, tr("It is a socket, not a regular file: it is not read."));
    return named(path, tr("It is a device, not a regular file: it is not read."));
}
#endif

} // namespace

QString open_regular_file(QFile &file, const QString &path, QIODevice::OpenMode extra)
{
#ifdef Q_OS_UNIX
    const int fd
        = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return named(path, qt_error_string(errno));
    // The open descriptor is asked, not the path, so the file checked is the file read even when
    // the path is replaced in between.
    struct stat status;
    const bool known = ::fstat(fd, &status) == 0;
    // Kept at once, as building the message or closing may overwrite errno; it means something
    // only when fstat() failed.
    const int reason = errno;
    if (!known || !S_ISREG(status.st_mode)) {
        QString refusal
            = known ? not_regular(path, status.st_mode) : named(path, qt_error_string(reason));
        ::close(fd);
        return refusal;
    }
    // Regular files never block; reads from here on are ordinary ones.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // On success `file` owns the descriptor and closes it. This way of opening gives it no name,
    // so the message needs `path`.
    if (!file.open(fd, QIODevice::ReadOnly | extra, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return named(path, file.errorString());
    }
    return QString();
#else
    const QFileInfo info(path);
    // A missing path passes this test, so that open() supplies the system's reason.
    if (info.exists() && !info.isFile())
        return named(path, tr("It is not a regular file: it is not read."));
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly | extra))
        return named(path, file.errorString());
    return QString();
#endif
}

QString regular_file_refusal(const QString &path)
{
    QFile file;
    return open_regular_file(file, path);
}
