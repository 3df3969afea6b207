// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QList>
#include <QPair>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <QTextEdit>

#include "editor/rangelayer.h"
#include "editor/rulerlayout.h"

#include <memory>

class BaseHighlighter;

// The language modes of the Mode menu, in menu order.
inline const QStringList LANG_MODES = {QStringLiteral("Plain Text"), QStringLiteral("Python")};

class CodeEditor;
class EditorHost;
class QScrollBar;

// The ruler at the left of an editor; it paints through its editor.
class LineNumberArea : public QWidget
{
    Q_OBJECT
public:
    explicit LineNumberArea(CodeEditor *editor);

    QSize sizeHint() const override;

    CodeEditor *const editor;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The editor of one document: text, ruler, a mirrored scroll bar on the left, the highlight
// layers and the per-document state (path, encoding, mode, search results).
class CodeEditor : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit CodeEditor(QWidget *parent = nullptr);
    ~CodeEditor() override;

    // Tab title of a document: last path component or "Untitled", "*" while modified.
    static QString title_for(const QString &path, bool modified);
    QString title() const;

    QString mode() const { return _mode; }
    void set_mode(const QString &mode, bool dark = false);
    void _clear_all_formatting();
    BaseHighlighter *highlighter() const { return _highlighter.get(); }

    int line_number_area_width() const;
    void update_line_number_area_width(int count = 0);
    void update_line_number_area(const QRect &rect, int dy);
    void line_number_area_paint_event(QPaintEvent *event);
    // Where the ruler puts its numbers now, top to bottom.
    QList<RulerLabel> line_number_labels() const;
    void highlight_current_line();
    void clear_search_highlight();
    // The document span [first, last) of the lines that the viewport shows.
    QPair<int, int> visible_span() const;

    EditorHost *_parent_main() const;
    // Read by the repaint-free parts of the window and by tests.
    using QPlainTextEdit::blockBoundingGeometry;
    using QPlainTextEdit::contentOffset;
    using QPlainTextEdit::firstVisibleBlock;
    using QPlainTextEdit::viewportMargins;
    LineNumberArea *line_area() const { return _line_area; }
    QScrollBar *left_scroll_bar() const { return _left_scroll; }

    QString path;
    QString encoding = QStringLiteral("utf-8");
    // The identifier detected when the document was opened from its file; empty otherwise.
    QString opened_encoding;
    // The search and comparison layers. They hold offsets that follow edits as text cursors
    // would; only the ranges that meet the visible lines become extra selections, because Qt
    // scans every extra selection on each paint and a live cursor per occurrence slows typing.
    RangeLayer _search_highlights;
    RangeLayer _diff_highlights;
    QList<QPair<int, int>> _search_results;
    int _current_search_index = -1;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void _on_mod_changed(bool changed);
    void _context_menu(const QPoint &pos);
    void _schedule_layers_refresh();
    void _refresh_layers();

    QString _mode = QStringLiteral("Plain Text");
    std::unique_ptr<BaseHighlighter> _highlighter;
    LineNumberArea *_line_area = nullptr;
    QScrollBar *_left_scroll = nullptr;
    // The span whose layer ranges are installed as extra selections.
    QPair<int, int> _installed_span{-1, -1};
    bool _layers_refresh_pending = false;
};
