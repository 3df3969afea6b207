// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include "editor/basehighlighter.h"

#include <QSet>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTimer>

#include <array>

class QTextBlock;

// Colours Python source line by line and follows multi-line strings through block states.
//
// A large file is not coloured in one go: the lines from the top are coloured in slices of a few
// milliseconds from the event loop, the first slice at once, so that the first screen shows in
// colour and the window answers while the rest is coloured. The lines in view go first. An edit
// is coloured at once from its line on, as far as the end states change, up to a time budget;
// what lies beyond is left to the slices. Whatever the order, every line ends with the colours
// and state a whole-file pass from the top gives it.
class PythonHighlighter : public BaseHighlighter
{
    Q_OBJECT
public:
    enum State { STATE_NONE = 0, STATE_TRIPLE_S = 1, STATE_TRIPLE_D = 2 };

    explicit PythonHighlighter(QTextDocument *document, bool dark = false);
    ~PythonHighlighter() override;

    static const QSet<QString> &kw();
    static const QSet<QString> &builtins();

    // Colours the whole document now, in one go. Hides QSyntaxHighlighter's, which does nothing
    // here: this object colours the document itself.
    void rehighlight();

    // The number of lines from the top that have their final colours; the block count once the
    // colouring is complete.
    int coloured_lines() const;
    bool complete() const { return _frontier.isNull(); }

    void lines_in_view(int first, int last) override;

signals:
    // Every line has its final colours (again, after an edit that left work for the slices).
    void colouring_complete();

private:
    bool _colour_block(QTextBlock block, int previous_state);
    void _colour_slice(qint64 budget_ns, int min_lines = 0);
    void _contents_changed(int from, int removed, int added);
    void _set_frontier(int position);
    void _settle_frontier();

    // One format per colouring role, built once rather than for every coloured range.
    std::array<QTextCharFormat, 9> _formats;
    // Lines from the one at this position on may still lack their final colours; null when none
    // does. It keeps its place when text is inserted right at it: that text is not coloured yet.
    QTextCursor _frontier;
    QTimer _slices;
    // Block numbers of the lines in view, -1 when the slices need not colour them first.
    int _view_first = -1;
    int _view_last = -1;
    QMetaObject::Connection _edits;
};
