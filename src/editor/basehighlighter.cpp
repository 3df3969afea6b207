// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "editor/basehighlighter.h"

#include <QFont>

// Qt's own QSyntaxHighlighter(QTextDocument *) is its QObject constructor followed by
// setDocument(), so the colours are set up in one place.
BaseHighlighter::BaseHighlighter(QTextDocument *document, bool dark)
    : BaseHighlighter(document, dark, OwnColouring{})
{
    // The colours are already set here, and Qt queues the first colouring for the event loop, so a
    // subclass's highlightBlock() is not called before its constructor ends.
    setDocument(document);
}

// The cast picks the QObject overload of the base constructor; a plain QTextDocument pointer would
// pick the one that attaches the document.
BaseHighlighter::BaseHighlighter(QTextDocument *document, bool dark, OwnColouring)
    : QSyntaxHighlighter(static_cast<QObject *>(document))
    , dark(dark)
    , c_string(dark ? QColor(206, 145, 120) : QColor(163, 21, 21))
    , c_number(dark ? QColor(181, 206, 168) : QColor(9, 134, 88))
    , c_comment(dark ? QColor(106, 153, 85) : QColor(0, 128, 0))
    , c_type(dark ? QColor(78, 201, 176) : QColor(0, 128, 128))
    , c_kw(dark ? QColor(86, 156, 214) : QColor(0, 0, 255))
    , c_func(dark ? QColor(220, 220, 170) : QColor(121, 94, 38))
    , c_deco(dark ? QColor(197, 134, 192) : QColor(128, 0, 128))
    , c_regex(dark ? QColor(255, 198, 109) : QColor(255, 140, 0))
    , _document(document)
{}

QTextCharFormat BaseHighlighter::fmt(const QColor &colour, bool bold, bool italic)
{
    QTextCharFormat format;
    format.setForeground(colour);
    // Weight and slant stay unset unless asked for, so the text keeps those of its own font.
    if (bold)
        format.setFontWeight(QFont::Bold);
    if (italic)
        format.setFontItalic(true);
    return format;
}

// Pure virtual in Qt; this empty body lets CodeEditor create the class itself for CodeMode::Other.
void BaseHighlighter::highlightBlock(const QString &) {}

void BaseHighlighter::lines_in_view(int, int) {}
