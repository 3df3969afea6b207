// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "recovery/recoverysession.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QStandardPaths>

RecoverySession::RecoverySession(QString root)
    : _root(std::move(root))
{}

RecoverySession::~RecoverySession() = default;

QString RecoverySession::default_root()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
           + QStringLiteral("/recovery");
}

QString RecoverySession::lock_of(const QString &folder)
{
    return folder + QStringLiteral(".lock");
}

bool RecoverySession::start()
{
    if (_lock)
        return true;
    if (!QDir().mkpath(_root))
        return false;
    // The process id and the start time name the run: unique on this machine.
    const QString id
        = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmsszzz"))
          + QLatin1Char('-') + QString::number(QCoreApplication::applicationPid());
    const QString folder = QDir(_root).filePath(id);
    auto lock = std::make_unique<QLockFile>(lock_of(folder));
    // Only a dead owner makes a lock stale, never its age: a run may last for days.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0) || !QDir().mkpath(folder))
        return false;
    _folder = folder;
    _lock = std::move(lock);
    return true;
}

QString RecoverySession::file_for(int document_id) const
{
    return QDir(_folder).filePath(QString::number(document_id) + QStringLiteral(".vxrec"));
}

void RecoverySession::end()
{
    if (!_lock)
        return;
    QDir(_folder).removeRecursively();
    _lock.reset();
}
