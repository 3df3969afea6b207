// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QAbstractScrollArea>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class LargeFile;
class QLabel;
class QPushButton;

// A place in the text: a line (0-based) and a column in UTF-16 units of that line.
struct TextPlace
{
    qint64 line = 0;
    qint64 column = 0;
    // NOLINTNEXTLINE(modernize-use-nullptr): the defaulted comparison compares with a literal 0.
    auto operator<=>(const TextPlace &) const = default;
};

// A read-only view of a file of any size: it reads the lines on screen from a LargeFile and
// lays out only those, with a line-number ruler, a cursor and a selection. Long lines scroll
// sideways by columns, so that the end of a line of megabytes is as quick to show as its
// start. A bar above the text says why the file is shown here and offers to edit it.
class LargeFileView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit LargeFileView(std::unique_ptr<LargeFile> file, QWidget *parent = nullptr);
    ~LargeFileView() override;

    LargeFile &file() const { return *_file; }
    QString path() const;
    // The tab title: the file's name.
    QString title() const;
    // Why the file is shown here, in the bar above the text.
    void set_reason(const QString &reason);
    QString reason() const;

    TextPlace cursor() const { return _cursor; }
    TextPlace anchor() const { return _anchor; }
    bool has_selection() const { return _cursor != _anchor; }
    // Moves the cursor, keeping the anchor for a selection, and scrolls it into view.
    void set_cursor(TextPlace place, bool keep_anchor = false);
    // Goes to `line` (1-based) and shows it in the middle of the view.
    void go_to_line(qint64 line);
    void select_all();
    // The first line on screen (0-based) and how many fit.
    qint64 top_line() const { return _top; }
    int visible_lines() const;
    // The bytes the selection spans on disk: a rough size of its text, known without reading.
    qint64 selection_bytes() const;
    QString selected_text() const;
    // The decoded text of the lines on screen, joined by LF; the cursor's offset in it, or -1.
    QString visible_text() const;
    int visible_cursor_offset() const;
    // Whether the view keeps the end in sight as the file grows.
    bool following() const { return _following; }

    // The occurrences of the last Find, as byte offsets, each `length` bytes long; `current`
    // is the one selected (-1: none).
    void set_matches(std::vector<qint64> offsets, qint64 length);
    const std::vector<qint64> &matches() const { return _matches; }
    // Selects occurrence `index` of the matches and shows it in the middle of the view.
    void select_match(qint64 index);
    qint64 current_match() const { return _current_match; }
    void clear_matches();

signals:
    // Clicked or focused: the window's commands act on it.
    void activated(LargeFileView *view);
    // The Edit button was pressed.
    void edit_requested(LargeFileView *view);
    void cursor_moved(LargeFileView *view);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    friend class LargeFileRuler;
    void _paint_ruler(QPaintEvent *event);
    void _announce_cursor();
    void _grown();
    void _reset();
    void _layout_margins();
    void _update_scroll_ranges();
    void _scroll_to(qint64 top);
    void _ensure_visible(TextPlace place);
    const QStringList &_screen() const;
    QString _line_text(qint64 line) const;
    TextPlace _place_at(const QPoint &point) const;
    int _x_of(const QString &line, qint64 column) const;
    qint64 _line_count() const;
    int _ruler_width() const;

    std::unique_ptr<LargeFile> _file;
    QWidget *_bar = nullptr;
    QLabel *_reason = nullptr;
    QPushButton *_edit = nullptr;
    QWidget *_ruler = nullptr;
    qint64 _top = 0;
    qint64 _announced_top = -1;
    qint64 _scale = 1; // lines per step of the vertical scroll bar
    TextPlace _cursor;
    TextPlace _anchor;
    bool _following = false;
    bool _indexed_once = false;
    qint64 _known = 0; // lines known before the index last grew
    std::vector<qint64> _matches;
    qint64 _match_length = 0;
    qint64 _current_match = -1;
    // The lines on screen, read once per scroll.
    mutable qint64 _screen_first = -1;
    mutable QStringList _screen_lines;
    mutable qint64 _screen_known = -1; // lines known when they were read
};
