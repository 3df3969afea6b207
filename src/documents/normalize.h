// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QString>

// The clean-up applied to every decoded file and to every text before it is saved: line endings
// to LF, zero-width characters, byte-order marks and control characters (TAB and LF aside)
// removed, no-break spaces turned into spaces. One pass; a text that needs no change comes back
// shared, not copied, and an unshared text is cleaned in place.
QString normalize_line_endings(QString text);

// Keeps LF, TAB, U+0020-U+007E and everything from U+0080 up; removes the other controls, CR
// included (a lone CR joins its two lines). A text that needs no change comes back shared.
QString clean_text_aggressive(const QString &text);
