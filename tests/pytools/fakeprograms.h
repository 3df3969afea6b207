// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

// A folder of small shell programs that stand in for outside programs in failure cases; each is
// written as "#!/bin/sh" followed by the given body.
class FakePrograms
{
public:
    FakePrograms() { QVERIFY(_dir.isValid()); }

    QString path() const { return _dir.path(); }
    QString program(const QString &name) const { return _dir.filePath(name); }

    QString add(const QString &name, const QByteArray &body, bool executable = true) const
    {
        const QString file_path = program(name);
        QFile file(file_path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write("#!/bin/sh\n" + body);
        file.close();
        QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
        if (executable)
            permissions |= QFile::ExeOwner;
        file.setPermissions(permissions);
        return file_path;
    }

private:
    QTemporaryDir _dir;
};

// Sets PATH for the life of the scope; the previous value comes back afterwards.
class PathScope
{
public:
    explicit PathScope(const QString &path)
        : _previous(qgetenv("PATH"))
    {
        qputenv("PATH", path.toLocal8Bit());
    }
    ~PathScope() { qputenv("PATH", _previous); }
    PathScope(const PathScope &) = delete;
    PathScope &operator=(const PathScope &) = delete;

private:
    QByteArray _previous;
};
