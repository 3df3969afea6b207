// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// One finding of a linter: 1-based line and column, and a message tagged with the tool,
// "[pyright:{severity}] ..." or "[ruff:{code}] ...".
struct Issue
{
    int line = 1;
    int column = 1;
    QString message;
    // Taken from the tool's own data when its JSON is read, not from the message: ruff's syntax
    // errors ("[ruff:invalid-syntax] Expected ...") never say "error", and a warning may well.
    bool error = false;

    friend bool operator==(const Issue &, const Issue &) = default;
};

using IssueList = QList<Issue>;

namespace issues {

// Stable, by (line, column): findings at one position keep the order they were collected in.
void sort_by_position(IssueList &list);
// An error stops a run; the rest are warnings.
bool is_error(const Issue &issue);
IssueList errors_of(const IssueList &list);

} // namespace issues

Q_DECLARE_METATYPE(Issue)
