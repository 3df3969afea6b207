// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QString>

class EditorMain;
class QWidget;

// Names the main window's own widgets for assistive technology and keeps them named while the
// window lives: each editor carries its document's name (and its path as description), and a
// dialog's focusable widgets that Qt leaves nameless take the dialog's title. Call once, after
// the window's contents exist; the bookkeeping object is a child of the window.
void name_for_accessibility(EditorMain &w);

namespace accessibility {

// The name an editor exposes: the document's name as tab titles and messages show it, never
// with the "*" of a modified document (that is a state, not part of the name).
QString editor_name(const QString &path);

// Gives every widget under `root` that takes the keyboard focus and that Qt exposes without a
// name the name `fallback`. Widgets named by their own text or by a buddy label keep theirs.
// Returns how many widgets were named.
int fill_missing_names(QWidget *root, const QString &fallback);

} // namespace accessibility
