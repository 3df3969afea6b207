// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QList>
#include <QPair>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <QTextEdit>

#include "editor/documentstate.h"
#include "editor/rangelayer.h"
#include "editor/rulerlayout.h"

#include <memory>

class BaseHighlighter;

// What an aligned comparison shows in one editor, beyond the whole-line ranges of the plain one:
// line ranges in several formats, the changes inside lines, and marks where the other side has
// lines this one lacks, drawn as a line between two lines. All offsets are document positions.
struct DifferenceLayers
{
    QList<QTextCharFormat> line_formats;
    QList<LayerRange> lines; // `format` indexes line_formats
    QTextCharFormat inline_format;
    QList<QPair<int, int>> inline_ranges; // (offset, length)
    QList<QColor> mark_colours;
    // Collapsed ranges at the start of the line the mark stands above, or at the end of the
    // document for a mark below the last line; `format` indexes mark_colours.
    QList<LayerRange> marks;
};

// The language modes of the Mode menu, in menu order.
inline const QStringList LANG_MODES = {QStringLiteral("Plain Text"), QStringLiteral("Python")};

class CodeEditor;
class QAction;
class QMimeData;
class QScrollBar;
class QTimer;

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
// layers and the document's state. It announces being chosen and title changes; whoever holds
// it in a tab listens.
class CodeEditor : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit CodeEditor(QWidget *parent = nullptr);
    ~CodeEditor() override;

    // Tab title of a document: last path component or "Untitled", "*" while modified.
    static QString title_for(const QString &path, bool modified);
    QString title() const;

    DocumentState &state() { return *_state; }
    const DocumentState &state() const { return *_state; }

    // The mode's name as it was chosen; state().mode() is what it means.
    QString mode() const { return _state->mode_name(); }
    void set_mode(const QString &mode, bool dark = false);
    void _clear_all_formatting();
    BaseHighlighter *highlighter() const { return _highlighter.get(); }
    // Shows `document` (plain-text layout, living in this thread) instead of the current one,
    // which goes; the layers, the ruler and the colouring follow the new one. The editor takes
    // ownership.
    void replace_document(std::unique_ptr<QTextDocument> document);

    int line_number_area_width() const;
    void update_line_number_area_width(int count = 0);
    void update_line_number_area(const QRect &rect, int dy);
    void line_number_area_paint_event(QPaintEvent *event);
    // Where the ruler puts its numbers now, top to bottom.
    QList<RulerLabel> line_number_labels() const;
    // Appended to the standard context menu; a null entry stands for a separator.
    void set_context_actions(const QList<QAction *> &actions);

    // --- highlight layers
    // The search results as (offset, length) pairs, shown in `colour`; the first becomes the
    // current one. An empty list clears the search layer.
    void set_search_results(const QList<QPair<int, int>> &results, const QColor &colour);
    const QList<QPair<int, int>> &search_results() const { return _search_results; }
    int current_search_index() const { return _current_search_index; }
    void set_current_search_index(int index) { _current_search_index = index; }
    void clear_search_highlight();
    // The differing ranges of a comparison, shown in `colour`.
    void set_differences(const QList<QPair<int, int>> &ranges, const QColor &colour);
    // Replaces the comparison layer, the in-line layer and the marks by `layers`.
    void set_difference_layers(const DifferenceLayers &layers);
    // The changes inside lines of a comparison, above its line ranges.
    void set_inline_differences(const QList<QPair<int, int>> &ranges, const QColor &colour);
    void clear_differences();
    void clear_highlights();
    const RangeLayer &search_layer() const { return _search_highlights; }
    const RangeLayer &diff_layer() const { return _diff_highlights; }
    const RangeLayer &inline_diff_layer() const { return _diff_inline; }
    const RangeLayer &diff_marks() const { return _diff_marks; }
    // Where the marks are drawn now: the y of each visible one in viewport coordinates, with
    // its colour.
    QList<QPair<int, QColor>> visible_marks() const;
    // Installs the current-line band and the layers' visible ranges as extra selections.
    void refresh_extra_selections();
    void highlight_current_line() { refresh_extra_selections(); }
    // The document span [first, last) of the lines that the viewport shows.
    QPair<int, int> visible_span() const;

    // Read by the repaint-free parts of the window and by tests.
    using QPlainTextEdit::blockBoundingGeometry;
    using QPlainTextEdit::contentOffset;
    using QPlainTextEdit::firstVisibleBlock;
    using QPlainTextEdit::viewportMargins;
    LineNumberArea *line_area() const { return _line_area; }
    QScrollBar *left_scroll_bar() const { return _left_scroll; }

signals:
    // The user chose this editor: a click, a focus that is not a menu closing, its context menu.
    void activated(CodeEditor *editor);
    // title() may read differently: the path or the modified state changed.
    void title_changed(CodeEditor *editor);
    void encoding_changed(CodeEditor *editor);
    void line_endings_changed(CodeEditor *editor);
    // replace_document() gave the editor another QTextDocument; the old one is gone.
    void document_replaced(CodeEditor *editor);
    // Escape was pressed while the document is still loading.
    void cancel_load_requested(CodeEditor *editor);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;

private:
    void _follow_document();
    int _ruler_width_for(int blocks) const;
    int _margin_for(int blocks) const;
    void _on_mod_changed(bool changed);
    void _context_menu(const QPoint &pos);
    void _schedule_layers_refresh();
    void _refresh_layers();
    void _settle_now();
    bool _layers_empty() const;

    DocumentState *_state = nullptr;
    std::unique_ptr<BaseHighlighter> _highlighter;
    QList<QAction *> _context_actions;
    // The search and comparison layers. They hold offsets that follow edits as text cursors
    // would; only the ranges that meet the visible lines become extra selections, because Qt
    // scans every extra selection on each paint and a live cursor per occurrence slows typing.
    RangeLayer _search_highlights;
    RangeLayer _diff_highlights;
    RangeLayer _diff_inline;
    RangeLayer _diff_marks;
    QList<QColor> _mark_colours;
    QList<QPair<int, int>> _search_results;
    int _current_search_index = -1;
    LineNumberArea *_line_area = nullptr;
    QScrollBar *_left_scroll = nullptr;
    // The span whose layer ranges are installed as extra selections.
    QPair<int, int> _installed_span{-1, -1};
    bool _layers_refresh_pending = false;
    QTimer *_settle = nullptr;
    QList<QMetaObject::Connection> _layout_connections;
};
