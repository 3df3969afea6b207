// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QColor>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

// A highlighter with the eight colours of a light or dark palette; colours nothing itself.
class BaseHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    explicit BaseHighlighter(QTextDocument *document, bool dark = false);

    // The editor reports the block numbers of the lines it shows; a highlighter that colours a
    // large document bit by bit colours them first.
    virtual void lines_in_view(int first, int last);

    static QTextCharFormat fmt(const QColor &colour, bool bold = false, bool italic = false);

    const bool dark;
    const QColor c_string;
    const QColor c_number;
    const QColor c_comment;
    const QColor c_type;
    const QColor c_kw;
    const QColor c_func;
    const QColor c_deco;
    const QColor c_regex;

protected:
    void highlightBlock(const QString &text) override;
};
