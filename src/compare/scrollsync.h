// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include "compare/linediff.h"

#include <QObject>
#include <QPointer>

class CodeEditor;

// Keeps two aligned editors level while either scrolls: the other's first visible line becomes
// the line that matches this one's.
class ScrollSync : public QObject
{
public:
    ScrollSync(CodeEditor *left, CodeEditor *right, line_diff::Alignment alignment);

    // Runs `move` (which may scroll both editors) without either following the other.
    template<typename Move>
    void without_following(Move move)
    {
        const bool was = _busy;
        _busy = true;
        move();
        _busy = was;
    }

private:
    void _follow(bool from_left);

    QPointer<CodeEditor> _left;
    QPointer<CodeEditor> _right;
    line_diff::Alignment _alignment;
    bool _busy = false;
};
