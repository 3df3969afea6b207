// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QColor>
#include <QPointer>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

// A highlighter with the eight colours of a light or dark palette; colours nothing itself.
class BaseHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    explicit BaseHighlighter(QTextDocument *document, bool dark = false);

    // The document coloured. Hides QSyntaxHighlighter's, which has none when the subclass follows
    // the document's edits itself.
    QTextDocument *document() const { return _document; }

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
    // For a subclass that colours the document and follows its edits itself: QSyntaxHighlighter
    // is not given the document (it would colour it whole from the event loop and follow every
    // edit to the end of a state change), the highlighter is only made the document's child.
    struct OwnColouring
    {};
    BaseHighlighter(QTextDocument *document, bool dark, OwnColouring);

    void highlightBlock(const QString &text) override;

private:
    const QPointer<QTextDocument> _document;
};
