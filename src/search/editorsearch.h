// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include "search/searchranges.h"

class CodeEditor;

// Applies search results to an editor: its search state, its search layer and its selection.
namespace editor_search {

// Stores `results` as the editor's search state, shows them in the search layer in `colour`
// and visits the first. An empty list empties state and layer.
void show_results(CodeEditor &ed, const search_ranges::Ranges &results, const QColor &colour);

// Selects result `index` (anchor at its start, cursor at its end) and centres the cursor; a range
// that no longer fits the document is selected as far as Qt allows.
void select_result(CodeEditor &ed, int index);

// Replaces `occurrences` (ascending) by `replacement` from the last to the first, in one undo
// step, and returns the ranges of the replacements.
search_ranges::Ranges
replace(CodeEditor &ed, const search_ranges::Ranges &occurrences, const QString &replacement);

} // namespace editor_search
