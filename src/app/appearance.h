// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QFont>
#include <QList>
#include <QString>

class CodeEditor;

// The window-wide look: theme style sheets, wrap, font and zoom over a set of editors.
namespace appearance {

QString dark_style_sheet();
QString light_style_sheet();

// Re-applies every editor's language mode with the palette of the theme.
void apply_modes(const QList<CodeEditor *> &editors, bool dark);
void apply_wrap(const QList<CodeEditor *> &editors, bool wrap);
void apply_font(const QList<CodeEditor *> &editors, const QFont &font);
// Every editor keeps its family and style but takes `point_size`.
void apply_point_size(const QList<CodeEditor *> &editors, int point_size);
// The size after one step of zoom from `current`; never below 6.
int zoomed_size(int current, bool zoom_in);

} // namespace appearance
