// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "search/editorsearch.h"

#include "editor/codeeditor.h"
#include "tasks/slicedreplace.h"

#include <QTextCursor>

namespace editor_search {

// Connects a list of ranges with an editor's search state, selection and text. show_results()
// stores the ranges before it calls select_result(), which reads them back from the editor.
// replace() runs a SlicedReplace in one call and returns where the replacements sit, in the form
// show_results() takes.
void show_results(CodeEditor &ed, const search_ranges::Ranges &results, const QColor &colour)
{
    ed.set_search_results(results, colour);
    if (results.isEmpty())
        return;
    select_result(ed, 0);
    // Centring may have shown other lines.
    ed.refresh_extra_selections();
}

void select_result(CodeEditor &ed, int index)
{
    if (index < 0 || index >= ed.search_results().size())
        return;
    const auto [offset, length] = ed.search_results().at(index);
    QTextCursor cursor = ed.textCursor();
    // characterCount() includes the final paragraph separator: a text of 10 characters gives 11,
    // so end is 10. The range (8, 5) then puts the cursor at 8 and selects nothing, as 13 lies
    // past the end.
    const int end = ed.document()->characterCount() - 1;
    // Positions outside the document are refused, as a text cursor refuses them.
    if (offset >= 0 && offset <= end) {
        cursor.setPosition(offset);
        if (offset + length <= end)
            cursor.setPosition(offset + length, QTextCursor::KeepAnchor);
    }
    ed.setTextCursor(cursor);
    ed.centerCursor();
}

search_ranges::Ranges
replace(CodeEditor &ed, const search_ranges::Ranges &occurrences, const QString &replacement)
{
    SlicedReplace run(ed, occurrences, replacement);
    run.step(true);
    // Computed from the old ranges: (2, 3) and (10, 3) replaced by five characters become (2, 5)
    // and (12, 5).
    return search_ranges::replaced_ranges(occurrences, int(replacement.size()));
}

} // namespace editor_search
