// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include "editor/basehighlighter.h"

#include <QSet>
#include <QString>
#include <QTextCharFormat>

#include <array>

// Colours Python source line by line and follows multi-line strings through block states.
class PythonHighlighter : public BaseHighlighter
{
    Q_OBJECT
public:
    enum State { STATE_NONE = 0, STATE_TRIPLE_S = 1, STATE_TRIPLE_D = 2 };

    explicit PythonHighlighter(QTextDocument *document, bool dark = false);

    static const QSet<QString> &kw();
    static const QSet<QString> &builtins();

protected:
    void highlightBlock(const QString &text) override;

private:
    // One format per colouring role, built once rather than for every coloured range.
    std::array<QTextCharFormat, 9> _formats;
};
