// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "largefile/largefilerule.h"

#include "documents/memorybudget.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cstring>

namespace {

// Free memory that is not known never counts against a file, and a need of exactly half still
// passes: with 1000 free, 500 is allowed and 501 is too much.
bool over_half(qint64 needed, const std::optional<qint64> &free)
{
    return free && needed > *free / 2;
}

} // namespace

std::optional<FileFacts> file_facts(const QString &path, const LargeFileLimits &limits)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    FileFacts facts;
    facts.bytes = file.size();
    // Returning here leaves `scanned` false. large_file_reason() repeats both tests on these
    // facts, so it reaches Size or Memory without the line counts.
    if (facts.bytes >= limits.bytes
        || over_half(memory_budget::needed_at_least(facts.bytes), limits.memory_free))
        return facts;
    // A file smaller than both the line count and the line length can cross neither, and
    // one line per byte is the most its memory need can grow by.
    if (facts.bytes <= std::min(limits.lines, limits.line_bytes)
        && !over_half(memory_budget::needed_to_open(facts.bytes, facts.bytes), limits.memory_free))
        return facts;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    qint64 line_start = 0;
    qint64 at = 0;
    for (;;) {
        const qint64 n = file.read(buffer.data(), buffer.size());
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        const char *data = buffer.constData();
        for (const char *p = data;
             (p = static_cast<const char *>(std::memchr(p, '\n', data + n - p)));
             ++p) {
            // Offsets count from the start of the file, so a line that runs across two buffers is
            // still measured whole.
            const qint64 offset = at + (p - data);
            facts.longest_line = std::max(facts.longest_line, offset - line_start);
            line_start = offset + 1;
            ++facts.lines;
        }
        at += n;
    }
    // The text after the last break is a line too. For "ab\ncde" the loop finds one break and a
    // length of 2, then this gives 6 - 3 = 3.
    facts.longest_line = std::max(facts.longest_line, at - line_start);
    facts.bytes = at;
    facts.scanned = true;
    return facts;
}

qint64 editor_memory_needed(const FileFacts &facts)
{
    return facts.scanned ? memory_budget::needed_to_open(facts.bytes, facts.lines)
                         : memory_budget::needed_at_least(facts.bytes);
}

LargeFileReason large_file_reason(const FileFacts &facts, const LargeFileLimits &limits)
{
    if (facts.bytes >= limits.bytes)
        return LargeFileReason::Size;
    // `lines` counts breaks, and a text has one line more than it has breaks.
    if (facts.scanned && facts.lines + 1 > limits.lines)
        return LargeFileReason::Lines;
    if (facts.scanned && facts.longest_line > limits.line_bytes)
        return LargeFileReason::LongLine;
    if (over_half(editor_memory_needed(facts), limits.memory_free))
        return LargeFileReason::Memory;
    return LargeFileReason::None;
}
