// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "app/appearance.h"

#include "editor/codeeditor.h"

#include <algorithm>

namespace appearance {

// Supplies the style sheets of the two themes and pushes mode colours, wrap and fonts onto
// whichever editors the caller passes. Nothing is remembered here: each apply function walks the
// list once, so an editor created later needs its own call, and an empty list does nothing.
QString dark_style_sheet()
{
    return QStringLiteral(
        "QMainWindow, QWidget { background-color: #1e1e1e; color: #ffffff; }\n"
        "QMenuBar { background-color: #2d2d30; color: #ffffff; }\n"
        "QMenuBar::item:selected { background-color: #3e3e42; }\n"
        "QMenu { background-color: #2d2d30; color: #ffffff; }\n"
        "QMenu::item:selected { background-color: #3e3e42; }\n"
        "QPlainTextEdit { background-color: #1e1e1e; color: #ffffff; "
        "selection-background-color: #ffff00; selection-color: #000000; }\n"
        "QTabBar::tab { background:#2d2d30; color:#ffffff; padding:6px 12px; }\n"
        "QTabBar::tab:selected { background:#1e1e1e; border-bottom:2px solid #0e639c; }\n"
        "QStatusBar { background-color: #000000; color: #ffffff; }\n"
        "QLabel { color: #ffffff; }\n");
}

// Has no rules for QStatusBar or QLabel; once this sheet replaces the dark one, those widgets
// follow the general QWidget rule.
QString light_style_sheet()
{
    return QStringLiteral(
        "QMainWindow, QWidget { background-color: #f5f5f5; color: #000; }\n"
        "QMenuBar { background-color: #ffffff; color: #000; }\n"
        "QMenu { background-color: #ffffff; color: #000; }\n"
        "QPlainTextEdit { background-color: #ffffff; color: #000; "
        "selection-background-color: #ffd966; selection-color: #000; }\n"
        "QTabBar::tab { background:#e0e0e0; color:#000; padding:6px 12px; }\n"
        "QTabBar::tab:selected { background:#ffffff; border-bottom:2px solid #0078d4; }\n");
}

void apply_modes(const QList<CodeEditor *> &editors, bool dark)
{
    for (CodeEditor *ed : editors) {
        // An editor without a mode is given "plain text", so set_mode() gets a name along with the
        // new theme flag.
        const QString mode = ed->mode().isEmpty() ? QStringLiteral("plain text") : ed->mode();
        ed->set_mode(mode, dark);
    }
}

void apply_wrap(const QList<CodeEditor *> &editors, bool wrap)
{
    for (CodeEditor *ed : editors)
        ed->setWordWrapMode(wrap ? QTextOption::WordWrap : QTextOption::NoWrap);
}

void apply_font(const QList<CodeEditor *> &editors, const QFont &font)
{
    for (CodeEditor *ed : editors)
        ed->setFont(font);
}

void apply_point_size(const QList<CodeEditor *> &editors, int point_size)
{
    for (CodeEditor *ed : editors) {
        // Works on a copy of each editor's own font, so editors with different families stay
        // different and only the size becomes common.
        QFont font = ed->font();
        font.setPointSize(point_size);
        ed->setFont(font);
    }
}

int zoomed_size(int current, bool zoom_in)
{
    // The floor applies only to the step down: 12 gives 11, and 6 gives max(6, 5) = 6. Zooming in
    // has no upper limit.
    return zoom_in ? current + 1 : std::max(6, current - 1);
}

} // namespace appearance
