// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "documents/filereplacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <filesystem>
#endif

namespace {

// The target of a chain of symbolic links, as far as it leads; a loop stops after this many.
constexpr int max_link_depth = 40;

QString final_target(const QString &path)
{
    QFileInfo info(path);
    for (int depth = 0; depth < max_link_depth && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.filePath();
}

} // namespace

FileReplacement::FileReplacement(const QString &path)
    : _target(final_target(path))
{}

FileReplacement::~FileReplacement()
{
    discard();
}

bool FileReplacement::_fail(const QString &file, int error_number)
{
    _error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file),
                                          qt_error_string(error_number));
    return false;
}

#ifdef Q_OS_UNIX

namespace {

// A write, fsync or close interrupted by a signal is tried again; the rest report errno.
bool write_all(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(qMin<qint64>(size, 1 << 30)));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = ENOSPC;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

} // namespace

bool FileReplacement::write(const QByteArray &bytes)
{
    discard();
    _error.clear();
    const QByteArray target = QFile::encodeName(_target);
    struct stat existing;
    const bool exists = ::stat(target.constData(), &existing) == 0;
    // Renaming over a read-only file would get past its protection.
    if (exists && ::access(target.constData(), W_OK) != 0)
        return _fail(_target, errno);
    const QFileInfo info(_target);
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        _temporary = info.dir().filePath(
            QStringLiteral(".%1.%2.tmp")
                .arg(info.fileName(), QString::number(QRandomGenerator::global()->generate(), 36)));
        // 0666 as any new file gets it, less the umask; an existing file's mode is copied below.
        fd = ::open(QFile::encodeName(_temporary).constData(),
                    O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                    0666);
        if (fd < 0 && errno != EEXIST) {
            _temporary.clear();
            // The folder is what refused; the reason names the file the user asked for.
            return _fail(_target, errno);
        }
    }
    if (fd < 0) {
        _temporary.clear();
        return _fail(_target, EEXIST);
    }
    bool ok = write_all(fd, bytes.constData(), bytes.size());
    if (ok && exists)
        ok = ::fchmod(fd, existing.st_mode & 07777) == 0;
    // Only a successful fsync says that the bytes are on disk: a delayed allocation or a
    // network file system reports a full disk here.
    while (ok && ::fsync(fd) != 0) {
        if (errno != EINTR)
            ok = false;
    }
    const int saved_errno = errno;
    const bool closed = ::close(fd) == 0;
    if (!ok || !closed) {
        const int reason = ok ? errno : saved_errno;
        discard();
        return _fail(_target, reason);
    }
    return true;
}

bool FileReplacement::commit()
{
    if (_temporary.isEmpty())
        return _fail(_target, ENOENT);
    if (::rename(QFile::encodeName(_temporary).constData(), QFile::encodeName(_target).constData())
        != 0) {
        const int reason = errno;
        discard();
        return _fail(_target, reason);
    }
    _temporary.clear();
    // The rename itself lasts once the folder's entry is on disk; a failure here leaves the new
    // file in place either way, so it is not reported.
    const int folder = ::open(QFile::encodeName(QFileInfo(_target).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

void FileReplacement::discard()
{
    if (!_temporary.isEmpty())
        ::unlink(QFile::encodeName(_temporary).constData());
    _temporary.clear();
}

#else

// Elsewhere Qt's files, unbuffered so that every write reports its own failure, and the
// standard library's rename, which replaces an existing file in one step.
bool FileReplacement::write(const QByteArray &bytes)
{
    discard();
    _error.clear();
    const QFileInfo info(_target);
    if (info.exists() && !info.isWritable())
        return _fail(_target, EACCES);
    _temporary = info.dir().filePath(
        QStringLiteral(".%1.%2.tmp")
            .arg(info.fileName(), QString::number(QRandomGenerator::global()->generate(), 36)));
    QFile file(_temporary);
    if (!file.open(QIODevice::NewOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size()
        || !file.flush()) {
        _error
            = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(_target), file.errorString());
        file.close();
        discard();
        return false;
    }
    file.close();
    if (info.exists())
        QFile::setPermissions(_temporary, info.permissions());
    return true;
}

bool FileReplacement::commit()
{
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(_temporary.toStdWString()),
                            std::filesystem::path(_target.toStdWString()),
                            error);
    if (error) {
        _error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(_target),
                                              QString::fromLocal8Bit(error.message()));
        discard();
        return false;
    }
    _temporary.clear();
    return true;
}

void FileReplacement::discard()
{
    if (!_temporary.isEmpty())
        QFile::remove(_temporary);
    _temporary.clear();
}

#endif
