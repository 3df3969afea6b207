// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "colouringreference.h"

#include "editor/pythoncolouring.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

using python_colouring::Role;

// Provides what a colouring test compares against: a highlighter that applies colour_line to every
// block it is given, a dump of a document's colouring as strings, and real Python source to run
// on. The constructor fills a table of formats indexed by Role, and highlightBlock looks each
// range up in it. Block states link the lines, and the dump includes them, so two documents match
// only if both formats and states agree.
WholeFileHighlighter::WholeFileHighlighter(QTextDocument *document, bool dark)
    : BaseHighlighter(document, dark)
{
    _formats[int(Role::String)] = fmt(c_string);
    _formats[int(Role::Number)] = fmt(c_number);
    _formats[int(Role::Comment)] = fmt(c_comment, false, true);
    _formats[int(Role::Type)] = fmt(c_type);
    _formats[int(Role::Kw)] = fmt(c_kw, true);
    _formats[int(Role::Func)] = fmt(c_func);
    _formats[int(Role::Deco)] = fmt(c_deco, true);
    _formats[int(Role::Regex)] = fmt(c_regex);
}

void WholeFileHighlighter::highlightBlock(const QString &text)
{
    const python_colouring::LineColouring colouring
        = python_colouring::colour_line(text, previousBlockState());
    // setFormat replaces what an earlier call set on the same characters, so the ranges must be
    // applied in list order.
    for (const python_colouring::Application &application : colouring.applications)
        setFormat(application.start, application.length, _formats[int(application.role)]);
    // Qt goes on to the next block when this state changes. That is how an edit that opens a
    // triple-quoted string recolours the lines below it.
    setCurrentBlockState(colouring.state);
}

QStringList colouring_of(const QTextDocument &document)
{
    QStringList out;
    out.reserve(document.blockCount());
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QString line = QString::number(block.userState());
        const QTextLayout *layout = block.layout();
        for (const QTextLayout::FormatRange &range : layout->formats()) {
            // A bold range of 3 characters from 4 in colour #102030, on a line with state 0, gives
            // "0 4+3#102030b". A block whose state was never set begins with -1.
            line += QStringLiteral(" %1+%2%3%4%5")
                        .arg(range.start)
                        .arg(range.length)
                        .arg(range.format.foreground().color().name())
                        .arg(range.format.fontWeight() == QFont::Bold ? QStringLiteral("b")
                                                                      : QString())
                        .arg(range.format.fontItalic() ? QStringLiteral("i") : QString());
        }
        out << line;
    }
    return out;
}

QString python_stdlib_text(int max_lines)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sysconfig;print(sysconfig.get_paths()['stdlib'])")});
    // waitForFinished also returns false when python3 could not be started, so a missing
    // interpreter gives an empty text too.
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return QString();
    const QString stdlib = QString::fromLocal8Bit(python.readAllStandardOutput()).trimmed();
    if (stdlib.isEmpty())
        return QString();
    // Installed packages differ between machines and are left out. The closing slash limits the
    // match to that directory.
    const QString third_party = stdlib + QStringLiteral("/site-packages/");
    // Sorted, so that a limited text is the same on every run.
    QStringList paths;
    QDirIterator it(stdlib, {QStringLiteral("*.py")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.startsWith(third_party))
            paths << path;
    }
    std::sort(paths.begin(), paths.end());
    QStringList lines;
    for (const QString &path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QString text = QString::fromUtf8(file.readAll());
        text.remove(QLatin1Char('\r'));
        // A module ending in LF leaves an empty last piece, so "a\n" followed by "b" is joined as
        // "a\n\nb".
        lines += text.split(QLatin1Char('\n'));
        // Whole files are added first and the surplus is cut off: with a limit of 100, modules of
        // 60 and 70 lines give 130, cut to 100.
        if (max_lines > 0 && lines.size() >= max_lines) {
            lines.resize(max_lines);
            break;
        }
    }
    return lines.join(QLatin1Char('\n'));
}
