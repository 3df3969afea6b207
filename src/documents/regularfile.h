// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QIODevice>
#include <QString>

class QFile;

// Opens `path` into `file` for reading, with `extra` open flags, only when it is a regular file.
// The open never blocks: a named pipe with no writer would otherwise hold the reading thread
// (and the program, which waits for it to end) for good, and a device may never answer. Returns
// the message that says why the file cannot be read ("<file>: <the system's reason>", or that
// it is a folder, a named pipe, ...), empty when `file` is open.
QString open_regular_file(QFile &file, const QString &path, QIODevice::OpenMode extra = {});

// What open_regular_file() would say about `path`, without keeping it open; empty when it
// could be read.
QString regular_file_refusal(const QString &path);
