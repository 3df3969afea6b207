// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include "pytools/issue.h"

#include <QString>

#include <optional>

// What was read from one tool's JSON. Reading stops at the first entry of the wrong shape;
// what was taken before it stays.
struct LinterReading
{
    IssueList issues;
    // Entries of the diagnostics array (pyright, before the file filter) or of the top-level
    // array (ruff); absent when the text was unreadable before that point.
    std::optional<qsizetype> count;
    QString error; // empty when the whole text was read
};

namespace linter_json {

// Diagnostics whose `file` ends with `checked_file_name` (a plain suffix test).
LinterReading read_pyright(const QString &text, const QString &checked_file_name);
LinterReading read_ruff(const QString &text);

} // namespace linter_json
