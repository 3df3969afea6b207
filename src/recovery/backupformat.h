// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include "codecs/lineendings.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

class QIODevice;

// The file that keeps one unsaved document for recovery after a crash: a magic line, a one-line
// JSON header, then the text as raw UTF-16LE, so that any text a document can hold (lone
// surrogates included) comes back unit for unit. The header carries the text's length and a
// SHA-256 of it: a truncated or damaged file is recognised, never half restored.
namespace backup_format {

// Where the document lived and how it is written, besides its text.
struct Header
{
    QString path; // empty for an untitled document
    QString encoding;
    QString opened_encoding;
    QString mode;
    int pane = 0; // 0 left, 1 right
    int index = 0;
    int cursor = 0;
    QDateTime saved_at;
    // The endings the file had, the style a save writes and whether the user chose it; a backup
    // without them is of an LF document.
    LineEnding file_line_endings = LineEnding::Lf;
    LineEnding line_ending = LineEnding::Lf;
    bool line_ending_chosen = false;
};

struct Backup
{
    Header header;
    QString text;
};

// Writes a backup whose text is `pieces` joined in order (they are not joined here: a large
// document's text stays in its pieces). False when the device refuses a write.
bool write(QIODevice &out, const Header &header, const QList<QString> &pieces);
QByteArray encode(const Backup &backup);

struct ReadResult
{
    bool ok = false;
    Backup backup;
    QString error; // why the file cannot be read, when !ok
};
ReadResult decode(const QByteArray &bytes);
ReadResult read_file(const QString &path);

} // namespace backup_format
