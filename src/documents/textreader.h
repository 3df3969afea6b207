// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include "documents/textloader.h"

// Reads a whole file in `encoding` with replacement, with CR LF and lone CR made LF and nothing
// else changed (the other side of a comparison). `encoding` is kept in the result.
LoadedText read_text_as(const QString &path, const QString &encoding);
