// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include "editor/basehighlighter.h"

#include <QString>
#include <QStringList>
#include <QTextCharFormat>

#include <array>

class QTextDocument;

// The Python colouring as QSyntaxHighlighter applies it on its own: the whole document in one
// pass from the event loop once attached (or at rehighlight()), an edit followed down as far as
// end states change. The reference for the progressive colouring of PythonHighlighter.
class WholeFileHighlighter : public BaseHighlighter
{
public:
    explicit WholeFileHighlighter(QTextDocument *document, bool dark = false);

protected:
    void highlightBlock(const QString &text) override;

private:
    std::array<QTextCharFormat, 9> _formats;
};

// One entry per line: its end state and its format ranges as Qt holds them (start, length,
// colour, weight, slant).
QStringList colouring_of(const QTextDocument &document);

// The modules of python3's standard library one after the other, split and joined at LF with
// the CRs dropped, as the editor holds them; at most `max_lines` lines, all when 0. Empty when
// python3 cannot name its standard library.
QString python_stdlib_text(int max_lines = 0);
