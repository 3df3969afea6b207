// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "editor/pythonhighlighter.h"

#include "editor/pythoncolouring.h"

using pythoncolouring::Role;

static_assert(int(PythonHighlighter::STATE_NONE) == int(pythoncolouring::STATE_NONE));
static_assert(int(PythonHighlighter::STATE_TRIPLE_S) == int(pythoncolouring::STATE_TRIPLE_S));
static_assert(int(PythonHighlighter::STATE_TRIPLE_D) == int(pythoncolouring::STATE_TRIPLE_D));

PythonHighlighter::PythonHighlighter(QTextDocument *document, bool dark)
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

const QSet<QString> &PythonHighlighter::kw()
{
    return pythoncolouring::keywords();
}

const QSet<QString> &PythonHighlighter::builtins()
{
    return pythoncolouring::builtin_names();
}

void PythonHighlighter::highlightBlock(const QString &text)
{
    const pythoncolouring::LineColouring colouring
        = pythoncolouring::colour_line(text, previousBlockState());
    for (const pythoncolouring::Application &application : colouring.applications)
        setFormat(application.start, application.length, _formats[int(application.role)]);
    setCurrentBlockState(colouring.state);
}
