// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QString>

class QLabel;
class QMainWindow;
class QWidget;
class Workspace;

// Names the main window's own widgets for assistive technology and keeps them named while the
// window lives: the panes, the status bar by its message, the encoding label, and a dialog's
// focusable widgets that Qt leaves nameless take the dialog's title. (The workspace names each
// editor after its document.) Call once, after the window's contents exist; the bookkeeping
// object is a child of the window.
void name_for_accessibility(QMainWindow &w, Workspace &workspace, QLabel *encoding_label);

namespace accessibility {

// The name an editor exposes: the document's name as tab titles and messages show it, never
// with the "*" of a modified document (that is a state, not part of the name).
QString editor_name(const QString &path);

// Gives every widget under `root` that takes the keyboard focus and that Qt exposes without a
// name the name `fallback`. Widgets named by their own text or by a buddy label keep theirs.
// Returns how many widgets were named.
int fill_missing_names(QWidget *root, const QString &fallback);

} // namespace accessibility
