// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

// A real small file system (tmpfs) mounted at `mount_point` for as long as this lives, for
// tests of full disks. Only root may mount: mounted() is false elsewhere, with reason() saying
// why. The mount goes with this object, lazily if a file in it is still open.
class SmallDisk
{
public:
    SmallDisk(const QString &mount_point, const QString &size)
        : _mount_point(mount_point)
    {
        QDir().mkpath(mount_point);
        QProcess mount;
        mount.start(QStringLiteral("mount"),
                    {QStringLiteral("-t"),
                     QStringLiteral("tmpfs"),
                     QStringLiteral("-o"),
                     QStringLiteral("size=") + size,
                     QStringLiteral("tmpfs"),
                     mount_point});
        _mounted = mount.waitForFinished(10000) && mount.exitStatus() == QProcess::NormalExit
                   && mount.exitCode() == 0;
        _reason = mount.readAllStandardError();
    }
    ~SmallDisk()
    {
        if (_mounted && QProcess::execute(QStringLiteral("umount"), {_mount_point}) != 0)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), _mount_point});
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return _mounted; }
    QByteArray reason() const { return _reason; }
    QString path(const QString &name) const { return _mount_point + QLatin1Char('/') + name; }

    // Writes `name` until the disk refuses another byte; false if it never did.
    bool fill(const QString &name) const
    {
        QFile filler(path(name));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'f');
        for (int i = 0; i < 1 << 20; ++i) {
            if (filler.write(block) != block.size())
                break;
        }
        // A last byte shows that nothing is left.
        return filler.write("f", 1) != 1;
    }

private:
    QString _mount_point;
    bool _mounted = false;
    QByteArray _reason;
};
