// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QtGlobal>

// How exact the reading of a file was: what a save over it would not write back. Line-ending
// changes are not counted: every save makes them.
struct ReadingLoss
{
    qsizetype undecodable = 0;      // byte sequences read as U+FFFD
    qsizetype controls_removed = 0; // NULs and control characters dropped by normalisation
    bool binary = false;            // mostly NULs and control bytes in every reading

    bool exact() const { return undecodable == 0 && controls_removed == 0 && !binary; }
    bool operator==(const ReadingLoss &) const = default;
};
