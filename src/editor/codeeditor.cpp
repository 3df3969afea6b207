// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "editor/codeeditor.h"

#include "editor/basehighlighter.h"
#include "editor/pythonhighlighter.h"
#include "editor/rulerlayout.h"

#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>

LineNumberArea::LineNumberArea(CodeEditor *editor)
    : QWidget(editor)
    , editor(editor)
{
    setAutoFillBackground(true);
    setAttribute(Qt::WA_StaticContents);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize LineNumberArea::sizeHint() const
{
    return QSize(editor->line_number_area_width(), 0);
}

void LineNumberArea::paintEvent(QPaintEvent *event)
{
    editor->line_number_area_paint_event(event);
}

CodeEditor::CodeEditor(QWidget *parent)
    : QPlainTextEdit(parent)
{
    _state = new DocumentState(this);
    _line_area = new LineNumberArea(this);

    connect(
        this, &QPlainTextEdit::blockCountChanged, this, &CodeEditor::update_line_number_area_width);
    connect(this, &QPlainTextEdit::updateRequest, this, &CodeEditor::update_line_number_area);
    connect(
        this, &QPlainTextEdit::cursorPositionChanged, this, &CodeEditor::refresh_extra_selections);

    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // Setting a bar to the value it holds emits nothing, so the two-way link settles.
    _left_scroll = new QScrollBar(Qt::Vertical, this);
    _left_scroll->setFixedWidth(14);
    QScrollBar *main_bar = verticalScrollBar();
    connect(_left_scroll, &QScrollBar::valueChanged, main_bar, &QScrollBar::setValue);
    connect(main_bar, &QScrollBar::valueChanged, _left_scroll, &QScrollBar::setValue);
    connect(main_bar, &QScrollBar::rangeChanged, _left_scroll, &QScrollBar::setRange);
    _left_scroll->setRange(main_bar->minimum(), main_bar->maximum());

    setWordWrapMode(QTextOption::NoWrap);

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &CodeEditor::_context_menu);
    // The editor's own signal follows whichever document it shows.
    connect(this, &QPlainTextEdit::modificationChanged, this, &CodeEditor::_on_mod_changed);
    connect(_state, &DocumentState::path_changed, this, [this] { emit title_changed(this); });
    connect(
        _state, &DocumentState::encoding_changed, this, [this] { emit encoding_changed(this); });
    connect(_state, &DocumentState::line_endings_changed, this, [this] {
        emit line_endings_changed(this);
    });
    connect(_state, &DocumentState::loading_changed, this, [this](bool loading) {
        if (_settle->isActive())
            return;
        setReadOnly(loading);
        refresh_extra_selections();
    });

    // Qt's layout takes the first line it lays out as the widest. When the first line, laid out
    // for the first time after setDocument(), is narrower than the window, it looks for the
    // widest over every line: 40-60 ms for a million lines. Whatever lays that line out (the
    // paint, the selections, the cursor an editable editor shows) waits for a timer, so that
    // this walk and the one of setDocument() itself are two short stalls with the window's
    // events between them, not one long one.
    _settle = new QTimer(this);
    _settle->setSingleShot(true);
    _settle->setInterval(0);
    connect(_settle, &QTimer::timeout, this, &CodeEditor::_settle_now);

    _follow_document();
    update_line_number_area_width();
    refresh_extra_selections();
}

void CodeEditor::_follow_document()
{
    _search_highlights.follow(document());
    _diff_highlights.follow(document());
    _diff_inline.follow(document());
    _diff_marks.follow(document());
    // Word wrap, font and zoom changes lay the document out anew, and so do lines that wrap
    // differently after an edit: other lines may then be visible without a scroll or a resize.
    // A single-line edit that keeps the line's height reports neither signal.
    for (const QMetaObject::Connection &connection : std::as_const(_layout_connections))
        disconnect(connection);
    const QAbstractTextDocumentLayout *layout = document()->documentLayout();
    _layout_connections = {connect(layout,
                                   &QAbstractTextDocumentLayout::update,
                                   this,
                                   &CodeEditor::_schedule_layers_refresh),
                           connect(layout,
                                   &QAbstractTextDocumentLayout::documentSizeChanged,
                                   this,
                                   &CodeEditor::_schedule_layers_refresh)};
}

void CodeEditor::replace_document(std::unique_ptr<QTextDocument> document)
{
    const bool colour = _highlighter != nullptr;
    const bool dark = colour && _highlighter->dark;
    _highlighter.reset();
    // The selections hold cursors into the document that goes.
    setExtraSelections({});
    _installed_span = {-1, -1};
    // setDocument() frees the editor's first document, a child of its text control, but not
    // one adopted before.
    std::unique_ptr<QTextDocument> adopted_before(
        this->document()->parent() == this ? this->document() : nullptr);
    document->setParent(this);
    // The ruler's width for the new line count first: a change of the viewport's width after
    // the swap would lay out every line a second time.
    setViewportMargins(_margin_for(document->blockCount()), 0, 0, 0);
    setUpdatesEnabled(false);
    setDocument(document.release());
    _follow_document();
    emit document_replaced(this);
    adopted_before.reset();
    if (colour)
        set_mode(mode(), dark);
    update_line_number_area_width();
    _settle->start();
    // The title follows the new document's modified state.
    emit title_changed(this);
}

void CodeEditor::_settle_now()
{
    _settle->stop();
    setUpdatesEnabled(true);
    setReadOnly(_state->loading());
    refresh_extra_selections();
}

// The highlighter clears its colours as it goes, and the repaint that asks for reports the lines
// in view to whichever highlighter the editor holds: none, by then.
CodeEditor::~CodeEditor()
{
    _highlighter.reset();
}

QString CodeEditor::title_for(const QString &path, bool modified)
{
    QString name = path.isEmpty() ? tr("Untitled") : QFileInfo(path).fileName();
    if (name.isEmpty())
        name = path;
    return modified ? QLatin1Char('*') + name : name;
}

QString CodeEditor::title() const
{
    return title_for(_state->path(), document()->isModified());
}

void CodeEditor::set_mode(const QString &mode, bool dark)
{
    _state->set_mode_name(mode);
    _highlighter.reset();
    switch (_state->mode()) {
    case CodeMode::Python:
        _highlighter = std::make_unique<PythonHighlighter>(document(), dark);
        break;
    case CodeMode::PlainText:
        _clear_all_formatting();
        break;
    case CodeMode::Other:
        _highlighter = std::make_unique<BaseHighlighter>(document(), dark);
        break;
    }
    // Setting a style sheet, even the empty one again, repolishes the editor and lays out the
    // whole document anew: seconds on a million lines.
    if (!styleSheet().isEmpty())
        setStyleSheet(QString());
}

// A document only ever gets character formats from issue tints or pasted rich text; when the
// format table holds nothing but empty formats there is nothing to clear, which keeps the load of
// a large plain file free of a pass over every line and of an undo record.
static bool has_character_formatting(const QTextDocument *document)
{
    const QList<QTextFormat> formats = document->allFormats();
    for (const QTextFormat &format : formats) {
        if (format.isCharFormat() && format.propertyCount() > 0)
            return true;
    }
    return false;
}

void CodeEditor::_clear_all_formatting()
{
    QTextDocument *doc = document();
    if (!has_character_formatting(doc))
        return;
    const bool was_modified = doc->isModified();
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        if (block.length() <= 1)
            continue;
        cursor.setPosition(block.position());
        cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
        cursor.setCharFormat(QTextCharFormat());
    }
    cursor.endEditBlock();
    doc->setModified(was_modified);
}

int CodeEditor::line_number_area_width() const
{
    return _ruler_width_for(blockCount());
}

int CodeEditor::_ruler_width_for(int blocks) const
{
    const int advance = fontMetrics().horizontalAdvance(QLatin1Char('9'));
    return 4 + advance * ruler_digits(blocks) + 12;
}

int CodeEditor::_margin_for(int blocks) const
{
    return _ruler_width_for(blocks) + _left_scroll->width();
}

void CodeEditor::update_line_number_area_width(int)
{
    setViewportMargins(_margin_for(blockCount()), 0, 0, 0);
}

void CodeEditor::update_line_number_area(const QRect &rect, int dy)
{
    _line_area->update();
    if (_highlighter) {
        QTextBlock block = firstVisibleBlock();
        const int first = block.blockNumber();
        int last = first;
        qreal top = blockBoundingGeometry(block).translated(contentOffset()).top();
        while (block.isValid() && top <= viewport()->height()) {
            last = block.blockNumber();
            top += blockBoundingRect(block).height();
            block = block.next();
        }
        _highlighter->lines_in_view(first, last);
    }
    // Scrolling shows other lines: their highlights must become selections.
    if (dy != 0 && !_layers_empty())
        refresh_extra_selections();
    if (rect.contains(viewport()->rect()))
        update_line_number_area_width();
}

void CodeEditor::line_number_area_paint_event(QPaintEvent *event)
{
    QPainter painter(_line_area);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const bool light = palette().color(QPalette::Window).lightness() > 128;
    const QColor background = light ? QColor(240, 240, 240) : QColor(40, 40, 40);
    const QColor text = light ? QColor(80, 80, 80) : QColor(200, 200, 200);
    painter.fillRect(event->rect(), background);
    painter.setPen(text);

    const int pitch = fontMetrics().height();
    const int width = line_number_area_width() - 8;
    const auto labels = line_number_labels();
    for (const RulerLabel &label : labels) {
        painter.drawText(QRect(0, label.y, width, pitch),
                         Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(label.row + 1));
    }
}

QList<RulerLabel> CodeEditor::line_number_labels() const
{
    QTextBlock block = firstVisibleBlock();
    const int first_row = block.blockNumber();
    const double top = blockBoundingGeometry(block).translated(contentOffset()).top();
    const int height = _line_area->height();
    QList<double> heights;
    for (double bottom = top; block.isValid() && bottom < height; block = block.next()) {
        const double block_height = block.isVisible() ? blockBoundingRect(block).height() : 0.0;
        heights.append(block_height);
        bottom += block_height;
    }
    return ruler_labels(top, first_row, heights, fontMetrics().height(), height);
}

void CodeEditor::refresh_extra_selections()
{
    QList<QTextEdit::ExtraSelection> selections;
    if (!isReadOnly()) {
        QTextEdit::ExtraSelection band;
        band.format.setBackground(QColor(255, 255, 0, 80));
        band.format.setProperty(QTextFormat::FullWidthSelection, true);
        band.cursor = textCursor();
        band.cursor.clearSelection();
        selections.append(band);
    }
    const auto [first, last] = visible_span();
    _installed_span = {first, last};
    for (const RangeLayer *layer : {&_search_highlights, &_diff_highlights, &_diff_inline}) {
        if (layer->is_empty())
            continue;
        for (const LayerRange &range : layer->ranges_meeting(first, last)) {
            // A whole-width line format shows on an empty line too.
            if (range.length() < 0
                || (range.length() == 0
                    && !layer->format(range.format).hasProperty(QTextFormat::FullWidthSelection)))
                continue;
            QTextEdit::ExtraSelection selection;
            selection.cursor = QTextCursor(document());
            selection.cursor.setPosition(range.start);
            selection.cursor.setPosition(range.end, QTextCursor::KeepAnchor);
            selection.format = layer->format(range.format);
            selections.append(selection);
        }
    }
    setExtraSelections(selections);
}

QPair<int, int> CodeEditor::visible_span() const
{
    QTextBlock block = firstVisibleBlock();
    if (!block.isValid())
        return {0, 0};
    const int first = block.position();
    const double bottom = viewport()->height();
    const QPointF offset = contentOffset();
    int last = first;
    while (block.isValid()) {
        const QRectF box = blockBoundingGeometry(block).translated(offset);
        last = block.position() + block.length();
        if (box.bottom() >= bottom)
            break;
        block = block.next();
    }
    return {first, last};
}

void CodeEditor::set_context_actions(const QList<QAction *> &actions)
{
    _context_actions = actions;
}

void CodeEditor::set_search_results(const QList<QPair<int, int>> &results, const QColor &colour)
{
    _search_results = results;
    _current_search_index = results.isEmpty() ? -1 : 0;
    if (results.isEmpty()) {
        _search_highlights.clear();
    } else {
        QTextCharFormat format;
        format.setBackground(colour);
        _search_highlights.fill(results, format);
    }
    refresh_extra_selections();
}

void CodeEditor::clear_search_highlight()
{
    _search_highlights.clear();
    refresh_extra_selections();
}

void CodeEditor::set_differences(const QList<QPair<int, int>> &ranges, const QColor &colour)
{
    QTextCharFormat format;
    format.setBackground(colour);
    _diff_highlights.fill(ranges, format);
    refresh_extra_selections();
}

void CodeEditor::set_difference_layers(const DifferenceLayers &layers)
{
    _diff_highlights.clear();
    for (const QTextCharFormat &format : layers.line_formats)
        _diff_highlights.add_format(format);
    _diff_highlights.set_ranges(layers.lines);
    _diff_inline.fill(layers.inline_ranges, layers.inline_format);
    _diff_marks.clear();
    _diff_marks.set_ranges(layers.marks);
    _mark_colours = layers.mark_colours;
    refresh_extra_selections();
    viewport()->update();
}

void CodeEditor::set_inline_differences(const QList<QPair<int, int>> &ranges, const QColor &colour)
{
    QTextCharFormat format;
    format.setBackground(colour);
    _diff_inline.fill(ranges, format);
    refresh_extra_selections();
}

void CodeEditor::clear_differences()
{
    _diff_highlights.clear();
    _diff_inline.clear();
    const bool marked = !_diff_marks.is_empty();
    _diff_marks.clear();
    refresh_extra_selections();
    if (marked)
        viewport()->update();
}

void CodeEditor::clear_highlights()
{
    _search_highlights.clear();
    clear_differences();
}

bool CodeEditor::_layers_empty() const
{
    return _search_highlights.is_empty() && _diff_highlights.is_empty() && _diff_inline.is_empty()
           && _diff_marks.is_empty();
}

QList<QPair<int, QColor>> CodeEditor::visible_marks() const
{
    QList<QPair<int, QColor>> out;
    if (_diff_marks.is_empty())
        return out;
    const auto [first, last] = visible_span();
    const QPointF offset = contentOffset();
    for (const LayerRange &mark : _diff_marks.ranges_meeting(first, last + 1)) {
        const QTextBlock block = document()->findBlock(mark.start);
        if (!block.isValid() || !block.isVisible())
            continue;
        const QRectF box = blockBoundingGeometry(block).translated(offset);
        // Only the end of the document stands below its line; any other mark stands above the
        // line it is in (at its start, unless that line was edited since).
        const bool below
            = !block.next().isValid() && mark.start >= block.position() + block.length() - 1;
        const QColor colour = _mark_colours.value(mark.format, QColor(Qt::red));
        out.append({int(below ? box.bottom() - 1 : box.top()), colour});
    }
    return out;
}

void CodeEditor::paintEvent(QPaintEvent *event)
{
    QPlainTextEdit::paintEvent(event);
    const QList<QPair<int, QColor>> marks = visible_marks();
    if (marks.isEmpty())
        return;
    QPainter painter(viewport());
    for (const auto &[y, colour] : marks) {
        // Two pixels across the text area: visible in both themes, and no text moves.
        painter.fillRect(QRect(0, y - 1, viewport()->width(), 2), colour);
    }
}

void CodeEditor::keyPressEvent(QKeyEvent *event)
{
    // A key that comes before the editor has settled on a new document is typed into it.
    if (_settle->isActive())
        _settle_now();
    if (_state->loading()) {
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
            emit cancel_load_requested(this);
        else
            QPlainTextEdit::keyPressEvent(event);
        return;
    }
    if (event->modifiers() == Qt::NoModifier) {
        if (event->key() == Qt::Key_Tab) {
            textCursor().insertText(QStringLiteral("    "));
            return;
        }
        if (event->key() == Qt::Key_Backspace && !textCursor().hasSelection()) {
            QTextCursor cursor = textCursor();
            if (cursor.position() > 0) {
                cursor.deletePreviousChar();
                setTextCursor(cursor);
            }
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CodeEditor::focusInEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusInEvent(event);
    // Focus that comes back when a menu closes is not the user choosing this editor: a tab's
    // menu has just made its own editor the target.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    emit activated(this);
}

void CodeEditor::mousePressEvent(QMouseEvent *event)
{
    emit activated(this);
    QPlainTextEdit::mousePressEvent(event);
}

void CodeEditor::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    const QRect cr = contentsRect();
    _left_scroll->setGeometry(QRect(cr.left(), cr.top(), _left_scroll->width(), cr.height()));
    _line_area->setGeometry(
        QRect(cr.left() + _left_scroll->width(), cr.top(), line_number_area_width(), cr.height()));
    if (!_layers_empty())
        refresh_extra_selections();
}

// Qt copies a selection as a rich-text fragment, made into HTML and an OpenDocument file when
// anything asks the clipboard for them: about 8 s of frozen window for a 50 MB selection,
// measured. A selection of more characters than this goes as its plain text alone.
constexpr int rich_copy_limit = 256 * 1024;

QMimeData *CodeEditor::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    if (cursor.selectionEnd() - cursor.selectionStart() <= rich_copy_limit)
        return QPlainTextEdit::createMimeDataFromSelection();
    // The plain text Qt's own copy gives: line breaks as LF, no-break spaces as spaces. The
    // document's whole text is read in one sweep; a cursor's selected text looks up every line
    // anew, several times slower.
    QString text = document()->toRawText().mid(cursor.selectionStart(),
                                               cursor.selectionEnd() - cursor.selectionStart());
    for (QChar &c : text) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = QLatin1Char('\n');
        else if (c == QChar::Nbsp)
            c = QLatin1Char(' ');
    }
    auto *data = new QMimeData;
    data->setText(text);
    return data;
}

void CodeEditor::showEvent(QShowEvent *event)
{
    QPlainTextEdit::showEvent(event);
    _schedule_layers_refresh();
}

// The layout reports its changes in the middle of an edit, before the layers have moved their
// ranges with it, so the refresh waits for the event loop; several reports make one refresh.
void CodeEditor::_schedule_layers_refresh()
{
    if (_layers_refresh_pending || _layers_empty())
        return;
    _layers_refresh_pending = true;
    QMetaObject::invokeMethod(this, &CodeEditor::_refresh_layers, Qt::QueuedConnection);
}

void CodeEditor::_refresh_layers()
{
    _layers_refresh_pending = false;
    // A hidden editor catches up when it is shown: Word Wrap and zoom reach every tab at once.
    if (!isVisible() || _layers_empty())
        return;
    // A walk over the visible lines; the selections are rebuilt only when those lines changed.
    if (visible_span() != _installed_span)
        refresh_extra_selections();
}

void CodeEditor::_on_mod_changed(bool)
{
    emit title_changed(this);
}

void CodeEditor::_context_menu(const QPoint &pos)
{
    const std::unique_ptr<QMenu> menu(createStandardContextMenu());
    emit activated(this);
    for (QAction *action : std::as_const(_context_actions)) {
        if (action)
            menu->addAction(action);
        else
            menu->addSeparator();
    }
    menu->exec(mapToGlobal(pos));
}
