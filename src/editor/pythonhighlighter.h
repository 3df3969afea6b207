// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include "editor/basehighlighter.h"

// Colours Python source line by line and follows multi-line strings through block states.
class PythonHighlighter : public BaseHighlighter
{
    Q_OBJECT
public:
    enum State { STATE_NONE = 0, STATE_TRIPLE_S = 1, STATE_TRIPLE_D = 2 };

    explicit PythonHighlighter(QTextDocument *document, bool dark = false);

protected:
    void highlightBlock(const QString &text) override;
};
