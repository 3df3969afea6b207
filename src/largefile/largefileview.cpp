// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "largefile/largefileview.h"

#include "largefile/largefile.h"
#include "largefile/largefileaccessible.h"

#include <QAccessible>

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>

// The line numbers beside the text; the view paints them.
class LargeFileRuler : public QWidget
{
public:
    explicit LargeFileRuler(LargeFileView *view)
        : QWidget(view)
        , _view(view)
    {
        // Qt then skips clearing the background, which is right only because _paint_ruler() fills
        // the whole area it is asked to paint.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *event) override { _view->_paint_ruler(event); }

private:
    // Not owned. The view is the ruler's parent and deletes it.
    LargeFileView *_view;
};

namespace {

// Control characters, tabs among them, show as spaces, one column each, so that a column
// on screen is a column of the line.
QString shown(QString text)
{
    for (QChar &c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char(' ');
    }
    return text;
}

} // namespace

LargeFileView::LargeFileView(std::unique_ptr<LargeFile> file, QWidget *parent)
    : QAbstractScrollArea(parent)
    , _file(std::move(file))
{
    // The accessibility factory serves the whole process, so the static makes the first view
    // install it and later ones skip it.
    static const bool factory_installed = [] {
        QAccessible::installFactory(&LargeFileAccessible::create);
        return true;
    }();
    Q_UNUSED(factory_installed)
    setFocusPolicy(Qt::StrongFocus);
    // Bars that are always shown keep the viewport's size from changing whenever a growing index
    // changes the scroll ranges.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setCursor(Qt::IBeamCursor);
    setAccessibleName(title());
    setAccessibleDescription(path());

    _bar = new QWidget(this);
    auto *layout = new QHBoxLayout(_bar);
    layout->setContentsMargins(6, 2, 6, 2);
    _reason = new QLabel(_bar);
    _edit = new QPushButton(tr("Edit"), _bar);
    _edit->setAccessibleDescription(tr("Loads the whole file into the normal editor"));
    layout->addWidget(_reason, 1);
    layout->addWidget(_edit);
    connect(_edit, &QPushButton::clicked, this, [this] { emit edit_requested(this); });
    _ruler = new LargeFileRuler(this);

    connect(_file.get(), &LargeFile::lines_added, this, &LargeFileView::_grown);
    connect(_file.get(), &LargeFile::reset, this, &LargeFileView::_reset);
    // Setting the same text again is how the tooltip and the Edit button follow the file's
    // deletion or return, since set_reason() derives both from the file's state.
    connect(_file.get(), &LargeFile::deleted_changed, this, [this](bool) {
        set_reason(_reason->text());
    });
    // These two calls need the bar, the ruler and the file in place, so they come last.
    _layout_margins();
    _update_scroll_ranges();
}

// Defined here because the unique_ptr needs the complete LargeFile to delete it, and the header
// only declares that class.
LargeFileView::~LargeFileView() = default;

QString LargeFileView::path() const
{
    return _file->path();
}

QString LargeFileView::title() const
{
    return QFileInfo(_file->path()).fileName();
}

void LargeFileView::set_reason(const QString &reason)
{
    _reason->setText(reason);
    _reason->setToolTip(_file->deleted() ? tr("The file was deleted on disk") : QString());
    _edit->setEnabled(!_file->deleted());
}

QString LargeFileView::reason() const
{
    return _reason->text();
}

qint64 LargeFileView::_line_count() const
{
    return std::max<qint64>(1, _file->line_count());
}

// Counts whole lines only, and at least one: a viewport 400 pixels high with lines of 18 gives 22.
// A line cut off at the bottom is not counted, though _screen() reads it for painting.
int LargeFileView::visible_lines() const
{
    return std::max(1, viewport()->height() / std::max(1, fontMetrics().height()));
}

// Wide enough for the last line's number: 1234 lines need four digits. It changes as the count
// gains a digit, which is why _grown() lays out the margins again.
int LargeFileView::_ruler_width() const
{
    int digits = 1;
    for (qint64 n = _line_count(); n >= 10; n /= 10)
        ++digits;
    return 4 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * digits + 12;
}

void LargeFileView::_layout_margins()
{
    const int bar = _bar->sizeHint().height();
    setViewportMargins(_ruler_width(), bar, 0, 0);
    const QRect cr = contentsRect();
    // Beside the vertical scroll bar, which runs the whole height.
    const int scroll = verticalScrollBar()->isVisible() ? verticalScrollBar()->width() : 0;
    _bar->setGeometry(cr.left(), cr.top(), cr.width() - scroll, bar);
    _ruler->setGeometry(cr.left(), cr.top() + bar, _ruler_width(), viewport()->height());
}

void LargeFileView::_update_scroll_ranges()
{
    const qint64 count = _line_count();
    // Scroll bars hold an int, so past a billion lines one step stands for several. With
    // 2,500,000,000 lines the scale is 3 and the range ends near 833 million.
    _scale = std::max<qint64>(1, count / 1'000'000'000 + 1);
    QScrollBar *v = verticalScrollBar();
    v->setPageStep(std::max<int>(1, int(visible_lines() / _scale)));
    v->setSingleStep(1);
    v->setRange(0, int(std::max<qint64>(0, count - visible_lines()) / _scale));
    // The index measures lines in bytes while the horizontal bar counts UTF-16 columns, so the
    // length is divided by the bytes of one code unit. The cursor's line, whose real length is at
    // hand, sets a lower bound.
    const int unit = _file->line_codec().startsWith(QLatin1String("utf-32"))   ? 4
                     : _file->line_codec().startsWith(QLatin1String("utf-16")) ? 2
                                                                               : 1;
    const qint64 longest
        = std::max<qint64>(_file->longest_line_bytes() / unit, _line_text(_cursor.line).size());
    QScrollBar *h = horizontalScrollBar();
    const int columns = viewport()->width() / std::max(1, fontMetrics().averageCharWidth());
    h->setPageStep(std::max(1, columns));
    // Taking off only half the width lets the longest line scroll until its end is near the middle
    // of the view.
    h->setRange(0, int(std::min<qint64>(std::max<qint64>(0, longest - columns / 2), INT_MAX)));
}

void LargeFileView::_grown()
{
    // After Ctrl+End, or showing the end of a file read to its end: the end stays in sight as
    // the index grows, and the cursor with it.
    const bool at_end = _following || (_indexed_once && _top + visible_lines() >= _known);
    _known = _file->line_count();
    // A selection stays as the user made it, even while the view follows the end.
    if (_following && !has_selection()) {
        const qint64 last = _line_count() - 1;
        _cursor = _anchor = {last, _file->line(last).size()};
    }
    // A screen without its extra line reached the end of the index, and its last line may have
    // become longer, so it is dropped.
    if (_screen_lines.size() <= visible_lines())
        _screen_first = -1;
    _update_scroll_ranges();
    _layout_margins();
    if (at_end)
        _scroll_to(_line_count() - visible_lines() + 1);
    if (_file->indexed())
        _indexed_once = true;
    viewport()->update();
    _ruler->update();
}

// Starts again at the top, for content that may share nothing with the old. The cached screen and
// the cursor are cleared before scrolling, because updating the ranges reads the cursor's line.
void LargeFileView::_reset()
{
    _screen_first = -1;
    _matches.clear();
    _indexed_once = false;
    _cursor = _anchor = {};
    _scroll_to(0);
    _update_scroll_ranges();
    viewport()->update();
    _ruler->update();
}

void LargeFileView::_scroll_to(qint64 top)
{
    // Brings `_scale` and the range up to date first. Otherwise the bar could cut the new value
    // off at an old maximum.
    _update_scroll_ranges();
    _top = std::clamp<qint64>(top, 0, std::max<qint64>(0, _line_count() - visible_lines()));
    QScrollBar *v = verticalScrollBar();
    const int value = int(_top / _scale);
    if (v->value() != value)
        v->setValue(value); // scrollContentsBy() keeps _top, which matches the value
    viewport()->update();
    _ruler->update();
}

// Also runs when _scroll_to() sets the bar, where `_top` may be finer than a step. With a scale of
// 3 and `_top` at 100 the bar holds 33, which would give 99. As 100 / 3 is 33 too, `_top` stays at
// 100. Only a bar that really moved changes it.
void LargeFileView::scrollContentsBy(int, int)
{
    const qint64 top = qint64(verticalScrollBar()->value()) * _scale;
    if (top != _top && verticalScrollBar()->value() != int(_top / _scale))
        _top = top;
    viewport()->update();
    _ruler->update();
}

const QStringList &LargeFileView::_screen() const
{
    // One line more than fits, for the row cut off at the bottom.
    const int wanted = visible_lines() + 1;
    // A screen that ended at the end of the index is read again once the index has grown.
    if (_screen_first != _top
        || (_screen_lines.size() < wanted && _file->line_count() != _screen_known)) {
        // Remembering the count lets a screen that is short because the file ends there be reused,
        // instead of being read again on each call. The returned reference shows new lines after
        // the next refill, so it should not be kept across a scroll.
        _screen_known = _file->line_count();
        _screen_lines = _file->lines(_top, wanted);
        _screen_first = _top;
    }
    return _screen_lines;
}

// Lines on screen come from the cache and others are read from the file. Callers can therefore ask
// for the cursor's line wherever the view has scrolled to.
QString LargeFileView::_line_text(qint64 line) const
{
    const QStringList &screen = _screen();
    if (line >= _screen_first && line < _screen_first + screen.size())
        return screen[int(line - _screen_first)];
    return _file->line(line);
}

// Measures only from the first column shown, so the cost depends on the distance from the left
// edge and not on the line's length. Columns scrolled off to the left give 0.
int LargeFileView::_x_of(const QString &line, qint64 column) const
{
    const qint64 first = horizontalScrollBar()->value();
    if (column <= first)
        return 0;
    return fontMetrics().horizontalAdvance(shown(line.mid(first, column - first)));
}

// A point above the text counts as the top row, and one below the last line as that line. A click
// on the right half of a character lands after it: with characters 8 wide, x = 11 gives column 1
// and x = 13 gives column 2, counted from the first column shown.
TextPlace LargeFileView::_place_at(const QPoint &point) const
{
    const int pitch = std::max(1, fontMetrics().height());
    const qint64 line
        = std::clamp<qint64>(_top + std::max(0, point.y()) / pitch, 0, _line_count() - 1);
    const QString text = _line_text(line);
    const qint64 first = horizontalScrollBar()->value();
    qint64 column = std::min<qint64>(first, text.size());
    const QFontMetrics fm = fontMetrics();
    int x = 0;
    while (column < text.size()) {
        const int w = fm.horizontalAdvance(shown(QString(text[column])));
        if (x + w / 2 > point.x())
            break;
        x += w;
        ++column;
    }
    return {line, column};
}

void LargeFileView::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    const QPalette pal = palette();
    p.fillRect(viewport()->rect(), pal.color(QPalette::Base));
    const QFontMetrics fm = fontMetrics();
    const int pitch = fm.height();
    const qint64 first = horizontalScrollBar()->value();
    // Twice the average count, as narrow characters fit more to a row. Just this slice of a line
    // is drawn, however long the line is.
    const int columns = viewport()->width() / std::max(1, fm.averageCharWidth()) * 2 + 2;
    const QStringList &screen = _screen();
    const TextPlace from = std::min(_cursor, _anchor);
    const TextPlace to = std::max(_cursor, _anchor);
    QColor selection = pal.color(QPalette::Highlight);
    selection.setAlpha(140);

    // The matches on screen, from their byte offsets.
    std::vector<TextPlace> marks;
    if (!_matches.empty() && !screen.isEmpty()) {
        // Asks for one line beyond the screen, because its start marks where the screen's bytes
        // end. When there is no such line, the end of the file does.
        const std::vector<qint64> starts = _file->line_starts(_top, screen.size() + 1);
        if (!starts.empty()) {
            const qint64 end
                = qint64(starts.size()) > screen.size() ? starts.back() : _file->size();
            // The binary search needs the offsets in ascending order, so set_matches() must be
            // given them sorted.
            auto it = std::lower_bound(_matches.cbegin(), _matches.cend(), starts.front());
            // The limit of 2000 bounds the work of a repaint, as each mark costs a lookup and is
            // then checked against each row.
            for (int n = 0; it != _matches.cend() && *it < end && n < 2000; ++it, ++n) {
                const LargeFile::Place place = _file->place_of(*it);
                marks.push_back({place.line, place.column});
            }
        }
    }

    for (int row = 0; row < screen.size(); ++row) {
        const qint64 line = _top + row;
        const QString &text = screen[row];
        const int y = row * pitch;
        for (const TextPlace &mark : marks) {
            if (mark.line != line)
                continue;
            const int x1 = _x_of(text, mark.column);
            const int x2 = _x_of(text, mark.column + _match_length);
            p.fillRect(QRect(x1, y, std::max(2, x2 - x1), pitch), QColor(255, 255, 0, 180));
        }
        if (from != to && line >= from.line && line <= to.line) {
            const qint64 s = line == from.line ? from.column : 0;
            const qint64 e = line == to.line ? to.column : text.size();
            const int x1 = _x_of(text, s);
            int x2 = _x_of(text, e);
            // A line whose break is selected gets one space more, so that an empty line within a
            // selection is visible too.
            if (line != to.line)
                x2 += fm.horizontalAdvance(QLatin1Char(' '));
            p.fillRect(QRect(x1, y, std::max(0, x2 - x1), pitch), selection);
        }
        p.setPen(pal.color(QPalette::Text));
        // Drawn after the match and selection fills, which would otherwise cover the text.
        p.drawText(0, y + fm.ascent(), shown(text.mid(first, columns)));
        if (line == _cursor.line && hasFocus()) {
            const int x = _x_of(text, _cursor.column);
            p.fillRect(QRect(x, y, 2, pitch), pal.color(QPalette::Text));
        }
    }
}

void LargeFileView::_paint_ruler(QPaintEvent *event)
{
    QPainter p(_ruler);
    const bool light = palette().color(QPalette::Window).lightness() > 128;
    p.fillRect(event->rect(), light ? QColor(240, 240, 240) : QColor(40, 40, 40));
    p.setPen(light ? QColor(80, 80, 80) : QColor(200, 200, 200));
    p.setFont(font());
    const int pitch = fontMetrics().height();
    const qint64 count = _file->line_count();
    // Uses the file's own count rather than _line_count(), so no number is painted beyond the
    // lines the index knows.
    for (qint64 row = 0, line = _top; row * pitch < _ruler->height() && line < count;
         ++row, ++line) {
        p.drawText(QRect(0, int(row * pitch), _ruler->width() - 8, pitch),
                   Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(line + 1));
    }
}

void LargeFileView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    _layout_margins();
    _update_scroll_ranges();
}

void LargeFileView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // A smaller font makes room for more lines while `_top` and the line count stay the same,
        // which _screen() would not notice.
        _screen_first = -1;
        _ruler->setFont(font());
        _layout_margins();
        _update_scroll_ranges();
        viewport()->update();
    }
}

bool LargeFileView::viewportEvent(QEvent *event)
{
    // Dropped before the base class passes the event on to resizeEvent(), whose range update
    // already reads from the screen. As with the font, a taller viewport needs more lines from the
    // same top.
    if (event->type() == QEvent::Resize)
        _screen_first = -1;
    return QAbstractScrollArea::viewportEvent(event);
}

void LargeFileView::_ensure_visible(TextPlace place)
{
    const int rows = visible_lines();
    if (place.line < _top)
        _scroll_to(place.line);
    else if (place.line >= _top + rows)
        _scroll_to(place.line - rows + 1);
    QScrollBar *h = horizontalScrollBar();
    const int columns
        = std::max(4, viewport()->width() / std::max(1, fontMetrics().averageCharWidth()));
    // The range rests on an estimate of the longest line and stops short of its end, so it is
    // widened when the cursor lies beyond it.
    if (place.column > h->maximum())
        h->setMaximum(int(std::min<qint64>(place.column, INT_MAX)));
    // Sideways it jumps by more than needed, to leave some text around the cursor. With 80
    // columns, moving to column 200 from the start scrolls to 140, which puts the cursor 60
    // columns in.
    if (place.column < h->value())
        h->setValue(int(std::max<qint64>(0, place.column - columns / 4)));
    else if (place.column > h->value() + columns - 2)
        h->setValue(int(std::min<qint64>(place.column - columns + columns / 4, INT_MAX)));
}

// Takes any place and clamps it, the line first because the column's limit is that line's length.
// The key handler relies on this and passes lines before the first or after the last.
void LargeFileView::set_cursor(TextPlace place, bool keep_anchor)
{
    place.line = std::clamp<qint64>(place.line, 0, _line_count() - 1);
    place.column = std::clamp<qint64>(place.column, 0, _line_text(place.line).size());
    _cursor = place;
    if (!keep_anchor)
        _anchor = place;
    _ensure_visible(place);
    // Moving to the last line of an indexed file starts following the end, and moving anywhere
    // else stops it.
    _following = _file->indexed() && place.line == _line_count() - 1;
    viewport()->update();
    // Comes after the scrolling, since the offset it reports is counted from the top line.
    _announce_cursor();
    emit cursor_moved(this);
}

void LargeFileView::go_to_line(qint64 line)
{
    const qint64 target = std::clamp<qint64>(line - 1, 0, _line_count() - 1);
    _scroll_to(target - visible_lines() / 2);
    set_cursor({target, 0});
}

void LargeFileView::_announce_cursor()
{
    if (!QAccessible::isActive())
        return;
    // The text is the screen: a scroll changes it, a move within it only moves the cursor.
    if (_top != _announced_top) {
        _announced_top = _top;
        QAccessibleEvent changed(this, QAccessible::TextUpdated);
        QAccessible::updateAccessibility(&changed);
    }
    // A cursor off the screen has the offset -1, which is reported as 0.
    QAccessibleTextCursorEvent moved(this, std::max(0, visible_cursor_offset()));
    QAccessible::updateAccessibility(&moved);
}

// Sets the two ends directly rather than through set_cursor(), so the view stays where it is.
void LargeFileView::select_all()
{
    _anchor = {0, 0};
    const qint64 last = _line_count() - 1;
    _cursor = {last, _line_text(last).size()};
    viewport()->update();
    emit cursor_moved(this);
}

// Counts two bytes for each column, whatever the encoding, and leaves out the start column when
// several lines are spanned. Lines starting at bytes 1000 and 5000 with the end at column 10 give
// 4020. It is 0 when the index has no start for either line.
qint64 LargeFileView::selection_bytes() const
{
    const TextPlace from = std::min(_cursor, _anchor);
    const TextPlace to = std::max(_cursor, _anchor);
    if (from.line == to.line)
        return (to.column - from.column) * 2;
    const std::vector<qint64> a = _file->line_starts(from.line, 1);
    const std::vector<qint64> b = _file->line_starts(to.line, 1);
    if (a.empty() || b.empty())
        return 0;
    return b.front() - a.front() + to.column * 2;
}

QString LargeFileView::selected_text() const
{
    const TextPlace from = std::min(_cursor, _anchor);
    const TextPlace to = std::max(_cursor, _anchor);
    if (from == to)
        return QString();
    QStringList lines = _file->lines(from.line, to.line - from.line + 1);
    if (lines.isEmpty())
        return QString();
    // The end is cut before the start because both may be the same line: columns 2 to 5 of
    // "abcdefg" leave "abcde", then "cde". The other way round, the end column would no longer fit
    // the shortened text.
    lines.last().truncate(int(to.column));
    lines.first().remove(0, int(from.column));
    return lines.join(QLatin1Char('\n'));
}

QString LargeFileView::visible_text() const
{
    return _screen().mid(0, visible_lines()).join(QLatin1Char('\n'));
}

// Counts within the same whole rows as visible_text(), with one more per line for the LF. For
// "abc" and "de" with the cursor at column 1 of the second line, it is 4 + 1 = 5.
int LargeFileView::visible_cursor_offset() const
{
    const QStringList &screen = _screen();
    if (_cursor.line < _top
        || _cursor.line >= _top + std::min<qint64>(screen.size(), visible_lines()))
        return -1;
    qint64 offset = 0;
    for (qint64 line = _top; line < _cursor.line; ++line)
        offset += screen[int(line - _top)].size() + 1;
    return int(offset + _cursor.column);
}

void LargeFileView::set_matches(std::vector<qint64> offsets, qint64 length)
{
    _matches = std::move(offsets);
    _match_length = length;
    _current_match = -1;
    viewport()->update();
}

// An index out of range is ignored, and a match already on screen does not scroll the lines. The
// first set_cursor() plants the anchor at the match and the second keeps it, so cursor_moved is
// emitted twice.
void LargeFileView::select_match(qint64 index)
{
    if (index < 0 || index >= qint64(_matches.size()))
        return;
    _current_match = index;
    const LargeFile::Place place = _file->place_of(_matches[size_t(index)]);
    if (place.line < _top || place.line >= _top + visible_lines())
        _scroll_to(place.line - visible_lines() / 2);
    set_cursor({place.line, place.column});
    set_cursor({place.line, place.column + _match_length}, true);
}

void LargeFileView::clear_matches()
{
    _current_match = -1;
    _matches.clear();
    viewport()->update();
}

void LargeFileView::keyPressEvent(QKeyEvent *event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    TextPlace to = _cursor;
    const qint64 length = _line_text(_cursor.line).size();
    switch (event->key()) {
    case Qt::Key_Up:
        --to.line;
        break;
    case Qt::Key_Down:
        ++to.line;
        break;
    case Qt::Key_PageUp:
        to.line -= visible_lines();
        // Scrolling by the same amount as the cursor keeps it on the same row of the screen,
        // except near either end of the file.
        _scroll_to(_top - visible_lines());
        break;
    case Qt::Key_PageDown:
        to.line += visible_lines();
        _scroll_to(_top + visible_lines());
        break;
    case Qt::Key_Left:
        if (to.column > 0) {
            --to.column;
        } else if (to.line > 0) {
            // Left at the start of a line goes to the end of the one before, and Right at the end
            // of a line to the start of the next.
            --to.line;
            to.column = _line_text(to.line).size();
        }
        break;
    case Qt::Key_Right:
        if (to.column < length) {
            ++to.column;
        } else if (to.line + 1 < _line_count()) {
            ++to.line;
            to.column = 0;
        }
        break;
    case Qt::Key_Home:
        to = ctrl ? TextPlace{0, 0} : TextPlace{to.line, 0};
        break;
    case Qt::Key_End:
        if (ctrl)
            to.line = _line_count() - 1;
        to.column = _line_text(to.line).size();
        break;
    case Qt::Key_A:
        if (ctrl) {
            select_all();
            return;
        }
        [[fallthrough]];
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    set_cursor(to, shift);
    // Set after set_cursor(), which has just cleared it if the file is still being indexed.
    // Ctrl+End then keeps to the end as more lines are found.
    if (event->key() == Qt::Key_End && ctrl)
        _following = true;
}

void LargeFileView::mousePressEvent(QMouseEvent *event)
{
    // Any button makes this the view the window's commands act on, before the cursor moves. Only
    // the left one places the cursor.
    emit activated(this);
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton)
        set_cursor(_place_at(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
}

// Keeps the anchor where the press left it. Dragging below the last row gives a later line, which
// set_cursor() scrolls into view.
void LargeFileView::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        set_cursor(_place_at(event->position().toPoint()), true);
}

void LargeFileView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    emit activated(this);
    // The cursor is painted only while the view has the focus, so gaining it needs a repaint.
    viewport()->update();
}
