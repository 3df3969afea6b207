// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include "pytools/issue.h"
#include "pytools/linterrunner.h"
#include "pytools/platform.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

class QTextDocument;

// The Syntax Check command's pieces that need no widget: the issues table's rows and copied
// text, the tinting of issue lines, the locator probe and the texts the user sees.
namespace syntax_check {

inline const QColor check_tint = QColor(255, 120, 120, 70);
inline const QColor run_error_tint = QColor(255, 100, 100, 100);
inline constexpr int locator_timeout_ms = 2000;
inline constexpr int copied_status_ms = 2500;

// Table rows: line and column as decimal text, then the message.
QStringList table_header();
QList<QStringList> table_rows(const IssueList &issues);
// The header line and one line per row, cells joined by tabs, lines by LF, no final LF. A row
// with missing cells gives empty text for them.
QString copy_text(const QList<QStringList> &rows);
QString copied_status(qsizetype rows);

struct GotoTarget
{
    int line = 1;
    int column = 1;
};
// Line and column read from a row's first two cells; 1, 1 when either is not a whole number.
GotoTarget goto_target(const QStringList &row);

// Tints the text of each issue's line with a background of `colour`, one undoable edit per
// issue, the format replaced rather than merged. Lines are the document's blocks (a wrapped
// line is still one line). Lines beyond the end and empty lines are left alone.
void tint_issue_lines(QTextDocument *document,
                      const IssueList &issues,
                      const QColor &colour = check_tint);

// The locator probe of the no-issues message: `where` or `which` exits with status 0.
bool locator_finds(Platform platform, const QString &tool, int timeout_ms = locator_timeout_ms);
// "pyright and ruff", "pyright", "ruff" or "linters".
QString tools_text(bool pyright, bool ruff);

QString box_title();
QString no_document_text();
QString not_python_text(const QString &mode);
QString no_issues_text(const QString &name, const QString &tools);
// One line "Not checked with {tool}: {reason}." per tool that was found but did not read the file.
QString not_checked_lines(const QList<ToolFailure> &failures);
// No issues, but not every tool found read the file: the no-issues text naming those that did,
// then the lines of those that did not.
QString
partly_checked_text(const QString &name, const QString &tools, const QList<ToolFailure> &failures);
// No tool read the file.
QString not_checked_text(const QString &name, const QList<ToolFailure> &failures);
QString table_title(const QString &name);

} // namespace syntax_check
