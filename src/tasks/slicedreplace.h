// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QPlainTextEdit;

// A replacement of many spans in an editor (Replace, a repair), done in slices between events and
// still one undo step: the first slice opens the edit block and each later one joins it.
// Occurrences are replaced from the last to the first, so the offsets of those still to do stay
// valid.
class SlicedReplace
{
public:
    // Occurrences replaced per slice at most; a slice also ends when its time is up.
    static constexpr qsizetype slice_count = 1000;
    static constexpr qint64 slice_ns = 20'000'000;

    // `occurrences` ascending, in the editor's text as it is now; the editor must not change
    // in between but through this.
    SlicedReplace(QPlainTextEdit &ed, QList<QPair<int, int>> occurrences, QString replacement);
    // The same with a text of its own for each occurrence (as many as there are occurrences).
    SlicedReplace(QPlainTextEdit &ed, QList<QPair<int, int>> occurrences, QStringList replacements);

    // Replaces the next slice (`unbounded`: all the rest). True when none is left.
    bool step(bool unbounded = false);
    qsizetype done() const { return _occurrences.size() - _remaining; }
    qsizetype total() const { return _occurrences.size(); }
    // Undoes what the slices replaced: the text, the undo history (as far as an edit leaves it:
    // no redo remains) and the cursor are as before the first slice.
    void take_back();

private:
    QPlainTextEdit &_ed;
    const QList<QPair<int, int>> _occurrences;
    const QStringList _replacements; // one for all, or one each
    qsizetype _remaining;
    int _anchor;
    int _position;
};
