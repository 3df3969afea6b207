// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <vector>

// Digests from the coreutils programs a user would check a download with, as the reference.
namespace reference_digest {

inline QString tool(const QString &algorithm)
{
    return QStandardPaths::findExecutable(algorithm + QLatin1String("sum"));
}

// The lower-case hex digest printed by `{algorithm}sum`, of `path` or, when `path` is empty,
// of `input` given on standard input. Empty when the program fails.
inline QString run(const QString &algorithm, const QString &path, const QByteArray &input = {})
{
    QProcess process;
    process.start(tool(algorithm), path.isEmpty() ? QStringList() : QStringList{path});
    if (!process.waitForStarted())
        return {};
    if (path.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    const QByteArray out = process.readAllStandardOutput();
    return QString::fromLatin1(out.left(out.indexOf(' ')));
}

inline QString of_file(const QString &algorithm, const QString &path)
{
    return run(algorithm, path);
}

inline QString of_bytes(const QString &algorithm, const QByteArray &bytes)
{
    return run(algorithm, QString(), bytes);
}

// Reproducible bytes without structure a digest could shortcut.
inline QByteArray noise(qsizetype size, quint32 seed = 8191)
{
    std::vector<quint32> words(size_t(size / 4 + 1));
    QRandomGenerator(seed).fillRange(words.data(), qsizetype(words.size()));
    return QByteArray(reinterpret_cast<const char *>(words.data()), size);
}

} // namespace reference_digest
