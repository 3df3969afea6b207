// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// How the lines of a file end. Inside the editor every line ends in LF whatever the file had;
// a document's style says what a save writes instead, and Mixed only ever describes a file
// that was read (no save writes it).
enum class LineEnding { Lf, CrLf, Cr, Mixed };

namespace line_endings {

// The endings of a text as read, before normalisation turns them into LF. A text without a
// line break counts as LF, the style that saving it would keep.
LineEnding of(QStringView text);
// The same for ASCII bytes, which are their own characters.
LineEnding of_bytes(QByteArrayView bytes);

// What the status bar shows: "LF", "CRLF", "CR" or "Mixed".
QString label(LineEnding ending);
// The identifier kept in settings and backups ("lf", "crlf", "cr", "mixed"), and back; nothing
// for an unknown identifier.
QString id(LineEnding ending);
std::optional<LineEnding> from_id(const QString &id);

// The style a document opened from a file with `found` endings is saved in: LF, unless the user
// keeps each file's endings and the file had CR LF or CR throughout.
LineEnding style_for(LineEnding found, bool keep);

// `text`, whose lines end in LF, with every LF written as `style` (Mixed writes LF).
QString apply(QString text, LineEnding style);

} // namespace line_endings
