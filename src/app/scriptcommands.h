// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>

// The command-line commands that serve scripts and show no window. Each returns the exit status.
namespace script_commands {

// One line per file: the identifier that opening it would give, a tab, the path as given. A file
// that cannot be read (missing, a folder, a FIFO, no permission) gets a line on `err` instead,
// and the status is 1.
int detect(const QStringList &paths, std::FILE *out, std::FILE *err);

// The text of `path`, read as File > Open reads it, after Auto-Repair's repair, to `out` in
// UTF-8.
int fix_text(const QString &path, std::FILE *out, std::FILE *err);

} // namespace script_commands
