// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "documents/memorybudget.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

qint64 needed_with_copies(qint64 file_bytes, qint64 line_breaks, qint64 copies)
{
    constexpr qint64 bytes_per_copied_byte = 2;
    return needed_to_open(file_bytes, line_breaks)
           + std::max<qint64>(0, copies - 1) * file_bytes * bytes_per_copied_byte;
}

// One pass for both bytes, sixteen at a time: this runs on every file opened, and two plain
// counting loops took longer than detecting and decoding an ASCII file together.
void LineBreakCounter::add(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    qint64 lf = 0;
    qint64 cr = 0;
#if defined(__SSE2__)
    // Matches subtract one from per-byte counters; before a counter could wrap (255 rounds)
    // the sums of absolute differences fold them into two 64-bit lanes.
    const __m128i lf_bytes = _mm_set1_epi8('\n');
    const __m128i cr_bytes = _mm_set1_epi8('\r');
    const __m128i zero = _mm_setzero_si128();
    while (end - p >= 16) {
        __m128i lf_counts = zero;
        __m128i cr_counts = zero;
        for (int round = 0; round < 255 && end - p >= 16; ++round, p += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            lf_counts = _mm_sub_epi8(lf_counts, _mm_cmpeq_epi8(v, lf_bytes));
            cr_counts = _mm_sub_epi8(cr_counts, _mm_cmpeq_epi8(v, cr_bytes));
        }
        const __m128i lf_sums = _mm_sad_epu8(lf_counts, zero);
        const __m128i cr_sums = _mm_sad_epu8(cr_counts, zero);
        lf += _mm_cvtsi128_si64(lf_sums) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(lf_sums, lf_sums));
        cr += _mm_cvtsi128_si64(cr_sums) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(cr_sums, cr_sums));
    }
#endif
    for (; p < end; ++p) {
        lf += *p == '\n';
        cr += *p == '\r';
    }
    _lf += lf;
    _cr += cr;
}

std::optional<qint64> available()
{
    const auto system = _system_available();
    const auto group = _group_available();
    if (system && group)
        return std::min(*system, *group);
    return system ? system : group;
}

QString size_text(qint64 bytes)
{
    return QLocale().formattedDataSize(bytes);
}

QString too_large_message(qint64 needed, qint64 available)
{
    return QCoreApplication::translate(
               "documents",
               "The file is too large to open: it needs about %1 of memory, and %2 are free.")
        .arg(size_text(needed), size_text(available));
}

} // namespace memory_budget
