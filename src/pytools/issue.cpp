// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "pytools/issue.h"

#include <algorithm>

namespace issues {

// Puts findings in order of line and then column, and picks out the errors without changing their
// order.
void sort_by_position(IssueList &list)
{
    std::stable_sort(list.begin(), list.end(), [](const Issue &a, const Issue &b) {
        // The column decides only within one line: (3, 9) comes before (4, 1).
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
}

bool is_error(const Issue &issue)
{
    return issue.error;
}

IssueList errors_of(const IssueList &list)
{
    IssueList errors;
    for (const Issue &issue : list) {
        if (is_error(issue))
            errors.append(issue);
    }
    return errors;
}

} // namespace issues
