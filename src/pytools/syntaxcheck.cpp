// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "pytools/syntaxcheck.h"

#include "pytools/childprocess.h"
#include "pytools/lintercommandlines.h"

#include <QCoreApplication>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace syntax_check {

// Holds the wording and the small conversions behind the syntax check: issues become table rows,
// rows become clipboard text or a jump target, and tool results become sentences for message
// boxes. The rows have a fixed cell order of line, column and message, which the copy and jump
// helpers read by index, so a change of order must be made in all of them. The functions share no
// state; one tints lines in a document and another runs a child process to look for a tool.
QStringList table_header()
{
    return {QCoreApplication::translate("pytools", "Line"),
            QCoreApplication::translate("pytools", "Column"),
            QCoreApplication::translate("pytools", "Message")};
}

QList<QStringList> table_rows(const IssueList &issues)
{
    QList<QStringList> rows;
    rows.reserve(issues.size());
    for (const Issue &issue : issues)
        rows.append({QString::number(issue.line), QString::number(issue.column), issue.message});
    return rows;
}

// The header comes first, so an empty selection still copies the column names. `value` yields an
// empty string for a missing cell, which keeps each line at three tab-separated fields.
QString copy_text(const QList<QStringList> &rows)
{
    QStringList lines{table_header().join(QLatin1Char('\t'))};
    for (const QStringList &row : rows) {
        lines.append(QStringList{row.value(0), row.value(1), row.value(2)}.join(QLatin1Char('\t')));
    }
    return lines.join(QLatin1Char('\n'));
}

QString copied_status(qsizetype rows)
{
    return QCoreApplication::translate("pytools", "Copied %1 row(s) to clipboard").arg(rows);
}

GotoTarget goto_target(const QStringList &row)
{
    if (row.size() < 2)
        return {};
    bool line_ok = false;
    bool column_ok = false;
    const int line = row.at(0).trimmed().toInt(&line_ok);
    const int column = row.at(1).trimmed().toInt(&column_ok);
    if (!line_ok || !column_ok)
        return {};
    return {line, column};
}

void tint_issue_lines(QTextDocument *document, const IssueList &issues, const QColor &colour)
{
    for (const Issue &issue : issues) {
        // Blocks, not QTextDocument::findBlockByLineNumber: with word wrap on, that counts the
        // visual lines of the layout and would tint the wrong line.
        const QTextBlock block = document->findBlockByNumber(std::max(0, issue.line - 1));
        // A block's length includes its separator, so an empty line has length 1 and offers no
        // character to tint.
        if (!block.isValid() || block.length() <= 1)
            continue;
        QTextCursor cursor(block);
        cursor.setPosition(block.position());
        // Leaves the separator out of the selection: a block at position 10 holding "abc" has
        // length 4, so positions 10 to 13 are selected.
        cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setBackground(colour);
        cursor.beginEditBlock();
        cursor.setCharFormat(format);
        cursor.endEditBlock();
    }
}

bool locator_finds(Platform platform, const QString &tool, int timeout_ms)
{
    ChildRequest request;
    request.arguments = linter_command_lines::locator_arguments(platform, tool);
    request.timeout_ms = timeout_ms;
    const ChildResult result = child_process::run(request);
    // The tool counts as found only if the child ran without failure and also exited with 0.
    return !result.failed() && result.exit_code == 0;
}

// Gives "pyright", "ruff" or "pyright and ruff"; with neither, the general word "linters" keeps
// the surrounding sentence readable.
QString tools_text(bool pyright, bool ruff)
{
    QStringList found;
    if (pyright)
        found.append(QStringLiteral("pyright"));
    if (ruff)
        found.append(QStringLiteral("ruff"));
    return found.isEmpty() ? QCoreApplication::translate("pytools", "linters")
                           : found.join(QCoreApplication::translate("pytools", " and "));
}

QString box_title()
{
    return QCoreApplication::translate("pytools", "Syntax");
}

QString no_document_text()
{
    return QCoreApplication::translate("pytools", "No document open.");
}

QString not_python_text(const QString &mode)
{
    return QCoreApplication::translate(
               "pytools", "Syntax checking is only available for Python.\n\nCurrent mode: %1")
        .arg(mode);
}

QString no_issues_text(const QString &name, const QString &tools)
{
    // Both values go in through one `arg` call, so a file name that itself contains "%2" is not
    // mistaken for the second placeholder.
    return QCoreApplication::translate("pytools",
                                       "\u2713 No issues detected in %1\n\nChecked with %2.")
        .arg(name, tools);
}

// The full stop comes from the template, so a reason should not end with one: ruff with "timed
// out" becomes "Not checked with ruff: timed out."
QString not_checked_lines(const QList<ToolFailure> &failures)
{
    QStringList lines;
    for (const ToolFailure &failure : failures) {
        lines.append(QCoreApplication::translate("pytools", "Not checked with %1: %2.")
                         .arg(failure.tool, failure.reason));
    }
    return lines.join(QLatin1Char('\n'));
}

QString
partly_checked_text(const QString &name, const QString &tools, const QList<ToolFailure> &failures)
{
    return no_issues_text(name, tools) + QStringLiteral("\n\n") + not_checked_lines(failures);
}

QString not_checked_text(const QString &name, const QList<ToolFailure> &failures)
{
    return QCoreApplication::translate("pytools", "The syntax check of %1 could not run.\n\n%2")
        .arg(name, not_checked_lines(failures));
}

QString table_title(const QString &name)
{
    return QCoreApplication::translate("pytools", "Syntax Issues \u2014 %1").arg(name);
}

} // namespace syntax_check
