// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "compare/scrollsync.h"

#include "editor/codeeditor.h"

#include <QScrollBar>
#include <QTextBlock>

#include <utility>

ScrollSync::ScrollSync(CodeEditor *left, CodeEditor *right, line_diff::Alignment alignment)
    : _left(left)
    , _right(right)
    , _alignment(std::move(alignment))
{
    connect(left->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { _follow(true); });
    connect(
        right->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { _follow(false); });
}

void ScrollSync::_follow(bool from_left)
{
    CodeEditor *from = from_left ? _left : _right;
    CodeEditor *to = from_left ? _right : _left;
    if (_busy || !from || !to)
        return;
    // Without wrapping a bar's value is the first visible line; with it, lines that wrap make
    // the two drift by the rows they take.
    const int line = from->firstVisibleBlock().blockNumber();
    const int target = line_diff::matching_line(_alignment, line, from_left);
    without_following([&] { to->verticalScrollBar()->setValue(target); });
}
