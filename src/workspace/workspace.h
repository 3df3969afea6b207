// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class CodeEditor;
class PaneTabWidget;
class QAction;
class QMenu;
class QPoint;
class QSplitter;
class QTabWidget;
class QWidget;
struct Settings;

// Mono shows the left pane alone; Compare shows both.
enum class CompareMode { Mono, Compare };

// The two panes of document tabs and what holds across them: which editor commands act on,
// compare mode, moving tabs and keeping each tab's title and accessible name in step with its
// document.
class Workspace : public QObject
{
    Q_OBJECT
public:
    // Puts both panes into `splitter`; the right one stays hidden until compare mode. New tabs
    // take their encoding, wrap and theme from `settings`.
    Workspace(const Settings &settings, QSplitter *splitter);

    QTabWidget *left() const;
    QTabWidget *right() const;
    QTabWidget *other_pane(const QTabWidget *pane) const;
    // The pane that has `ed` as a tab, or null.
    QTabWidget *pane_of(const CodeEditor *ed) const;
    // The current editor of `pane`, or null.
    static CodeEditor *current_of(const QTabWidget *pane);
    // Editors of the left pane, then of the right pane, each in tab order.
    QList<CodeEditor *> editors() const;

    // The editor commands act on: the one last chosen while it is still in a pane, else the
    // current tab of the pane holding the focus, else the left pane's, else the right pane's.
    CodeEditor *target() const;
    void set_target(CodeEditor *ed);
    // The same rule over every kind of tab page: the editor, or another view of a document
    // (a large file's), that commands act on.
    QWidget *target_page() const;
    void set_target_page(QWidget *page);
    // The pane that has `page` as a tab, or null.
    QTabWidget *pane_of_page(const QWidget *page) const;
    // A page other than an editor as the new current tab at the end of `pane`; it becomes
    // the target.
    void add_page(QTabWidget *pane, QWidget *page, const QString &title);

    // A new current tab at the end of `pane`. The text is taken by value and let go once the
    // document holds its own copy, so that a large file never has two copies alive while the
    // editor lays itself out.
    CodeEditor *new_tab(QTabWidget *pane, QString text = QString());
    // Shown after the standard entries of every editor's context menu; null is a separator.
    void set_context_actions(const QList<QAction *> &actions);

    CompareMode compare_mode() const { return _compare_mode; }
    void set_compare_mode(CompareMode mode);

    // Moves tab `index` of `source` to the end of `destination` (turning compare mode on for
    // the right pane) and makes it the target; with `then_compare` asks for a comparison.
    void move_tab_between(QTabWidget *source,
                          QTabWidget *destination,
                          int index,
                          bool then_compare = false);
    // Move Tab Left / Right: within the left pane, or across to the other pane.
    void move_target_left();
    void move_target_right();
    // The user chose to lose `ed`'s unsaved changes (the document may stay open).
    void note_discarded(CodeEditor *ed) { emit changes_discarded(ed); }

signals:
    void target_changed(CodeEditor *ed);
    void title_changed(CodeEditor *ed, const QString &title);
    void encoding_changed(CodeEditor *ed);
    void line_endings_changed(CodeEditor *ed);
    void compare_mode_changed(CompareMode mode);
    // A tab's close button was clicked.
    void close_requested(QTabWidget *pane, int index);
    // A tab moved to the other pane by a command that compares afterwards.
    void compare_requested();
    // An editor became a tab: a new one, or one moved to another pane or place.
    void editor_attached(CodeEditor *ed);
    void changes_discarded(CodeEditor *ed);
    // The target page changed; target_changed() follows with the editor, or null for a page
    // that is none.
    void target_page_changed(QWidget *page);
    // A tab's context menu is about to show: listeners may add entries for `page`.
    void tab_menu_opening(QMenu *menu, QWidget *page);

private:
    void _attach(QWidget *page);
    void _retitle(CodeEditor *ed);
    void _tab_menu(QTabWidget *pane, const QPoint &point);
    void _dropped(PaneTabWidget *own, QTabWidget *source, int index, const QString &title, int at);

    const Settings &_settings;
    PaneTabWidget *_left = nullptr;
    PaneTabWidget *_right = nullptr;
    QList<QAction *> _context_actions;
    mutable QPointer<QWidget> _target;
    CompareMode _compare_mode = CompareMode::Mono;
};
