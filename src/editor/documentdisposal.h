// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <memory>

class QTextDocument;

// Frees a document that nothing shows any more. Deleting a million lines at once holds the thread
// for 100-300 ms, measured; a large document is instead emptied from its end a few milliseconds
// at a time between events, with its signals blocked and its undo history dropped, and deleted
// once empty. A small one goes at once. Whatever is left when the application ends goes with it.
void dispose_of(std::unique_ptr<QTextDocument> document);
// Whether dispose_of() would take its time over `document`.
bool slow_to_delete(const QTextDocument &document);
