// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "editor/pythonhighlighter.h"

PythonHighlighter::PythonHighlighter(QTextDocument *document, bool dark)
    : BaseHighlighter(document, dark)
{}

void PythonHighlighter::highlightBlock(const QString &)
{
    setCurrentBlockState(STATE_NONE);
}
