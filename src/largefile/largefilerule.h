// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QString>

#include <optional>

// When a file opens in the large-file view rather than in the editor, which holds all of its
// text: at a size, a count of lines, a line length, or a need of memory past the limits.
struct LargeFileLimits
{
    qint64 bytes = qint64(256) << 20;
    qint64 lines = 5'000'000;
    qint64 line_bytes = 1'000'000;
    // The memory still free; the editor may take at most half of it. Empty: not known.
    std::optional<qint64> memory_free;
};

// What decides, as far as it had to be read: a file that its size alone sends to the view is
// not read at all.
struct FileFacts
{
    qint64 bytes = 0;
    qint64 lines = 0;        // line breaks, when scanned
    qint64 longest_line = 0; // bytes, when scanned
    bool scanned = false;
};

enum class LargeFileReason { None, Size, Lines, LongLine, Memory };

// Reads the file's size and, when a limit could be crossed, its line breaks (one pass of
// positioned reads, with memchr). Empty when the file cannot be read.
std::optional<FileFacts> file_facts(const QString &path, const LargeFileLimits &limits);
LargeFileReason large_file_reason(const FileFacts &facts, const LargeFileLimits &limits);
// The memory the editor would need for the file.
qint64 editor_memory_needed(const FileFacts &facts);
