// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "documents/memorybudget.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>

#include <algorithm>
#include <cstring>

namespace memory_budget {

namespace {

constexpr qint64 bytes_per_character = 4;
constexpr qint64 bytes_per_line = 500;

std::optional<qint64> _read_number(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool ok = false;
    const qint64 value = file.readAll().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<qint64> _system_available()
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray &line : meminfo.readAll().split('\n')) {
        if (!line.startsWith("MemAvailable:"))
            continue;
        bool ok = false;
        const qint64 kib = line.mid(13).trimmed().split(' ').value(0).toLongLong(&ok);
        return ok ? std::optional<qint64>(kib * 1024) : std::nullopt;
    }
    return std::nullopt;
}

// cgroup v2 only: "0::/path" in /proc/self/cgroup, "max" in memory.max when unlimited.
std::optional<qint64> _group_available()
{
    QFile groups(QStringLiteral("/proc/self/cgroup"));
    if (!groups.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray &line : groups.readAll().split('\n')) {
        if (!line.startsWith("0::"))
            continue;
        const QString folder = QStringLiteral("/sys/fs/cgroup") + QString::fromUtf8(line.mid(3));
        const auto limit = _read_number(folder + QStringLiteral("/memory.max"));
        const auto used = _read_number(folder + QStringLiteral("/memory.current"));
        if (!limit || !used)
            return std::nullopt;
        return std::max<qint64>(0, *limit - *used);
    }
    return std::nullopt;
}

} // namespace

qint64 needed_to_open(qint64 file_bytes, qint64 line_breaks)
{
    return file_bytes * bytes_per_character + (line_breaks + 1) * bytes_per_line;
}

qint64 needed_at_least(qint64 file_bytes)
{
    // The fewest characters a file can decode to is a quarter of its bytes (UTF-32), after the
    // whole file has been held once.
    return file_bytes + file_bytes / 4 * bytes_per_character;
}

qint64 count_line_breaks(const QByteArray &bytes)
{
    const qint64 lf = bytes.count('\n');
    const qint64 cr = bytes.count('\r');
    return std::max(lf, cr);
}

std::optional<qint64> available()
{
    const auto system = _system_available();
    const auto group = _group_available();
    if (system && group)
        return std::min(*system, *group);
    return system ? system : group;
}

QString too_large_message(qint64 needed, qint64 available)
{
    const QLocale locale;
    return QCoreApplication::translate(
               "documents",
               "The file is too large to open: it needs about %1 of memory, and %2 are free.")
        .arg(locale.formattedDataSize(needed), locale.formattedDataSize(available));
}

} // namespace memory_budget
