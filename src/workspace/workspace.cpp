// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "workspace/workspace.h"

#include "editor/codeeditor.h"
#include "workspace/draggabletabbar.h"
#include "workspace/panetabwidget.h"
#include "workspace/settings.h"
#include "workspace/tabmoves.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QSplitter>
#include <QTabBar>

// Runs two tab panes and keeps one target page for commands to act on. Both panes are wired alike
// here: a page entering either is meant for _attach(), and a new current tab, an opened tab menu
// or a drop leads to set_target_page(), the one place that writes `_target` and announces it.
// Moves go through move_tab(), whose removal step can make a neighbouring tab current, and so the
// target, until the moved page is chosen again. `settings` is held by reference, so it has to
// outlive this object, and new_tab() sees its later changes.
Workspace::Workspace(const Settings &settings, QSplitter *splitter)
    : QObject(splitter)
    , _settings(settings)
{
    _left = new PaneTabWidget(splitter);
    _right = new PaneTabWidget(splitter);
    splitter->addWidget(_left);
    splitter->addWidget(_right);
    // An explicit hide keeps Qt from showing this pane together with the splitter, which matches
    // the initial `_compare_mode` of Mono.
    _right->hide();
    for (PaneTabWidget *pane : {_left, _right}) {
        connect(pane, &PaneTabWidget::page_inserted, this, &Workspace::_attach);
        connect(pane, &QTabWidget::tabCloseRequested, this, [this, pane](int index) {
            emit close_requested(pane, index);
        });
        connect(pane, &QTabWidget::currentChanged, this, [this, pane](int) {
            // Removing a pane's last tab also changes the current index, to -1 with no current
            // widget. The stored target is then left as it is instead of being replaced by null.
            if (QWidget *page = pane->currentWidget())
                set_target_page(page);
        });
        DraggableTabBar *bar = pane->draggable_bar();
        bar->set_drop_sources({_left, _right});
        connect(bar,
                &DraggableTabBar::tab_dropped,
                this,
                [this, pane](QTabWidget *source, int index, const QString &title, int at) {
                    _dropped(pane, source, index, title, at);
                });
        bar->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(bar, &QWidget::customContextMenuRequested, this, [this, pane](const QPoint &p) {
            _tab_menu(pane, p);
        });
    }
}

QTabWidget *Workspace::left() const
{
    return _left;
}

QTabWidget *Workspace::right() const
{
    return _right;
}

QTabWidget *Workspace::other_pane(const QTabWidget *pane) const
{
    // Any pointer other than `_left`, null included, gives the left pane.
    return pane == _left ? _right : _left;
}

QTabWidget *Workspace::pane_of(const CodeEditor *ed) const
{
    return pane_of_page(ed);
}

QTabWidget *Workspace::pane_of_page(const QWidget *page) const
{
    if (!page)
        return nullptr;
    for (QTabWidget *pane : {_left, _right}) {
        // indexOf() gives -1 for a widget that is not a tab of this pane. The cast only fits its
        // parameter type; the page is not changed.
        if (pane->indexOf(const_cast<QWidget *>(page)) >= 0)
            return pane;
    }
    return nullptr;
}

CodeEditor *Workspace::current_of(const QTabWidget *pane)
{
    return pane ? qobject_cast<CodeEditor *>(pane->currentWidget()) : nullptr;
}

QList<CodeEditor *> Workspace::editors() const
{
    QList<CodeEditor *> editors;
    for (QTabWidget *pane : {_left, _right}) {
        for (int i = 0; i < pane->count(); ++i) {
            // The cast gives null for pages of other kinds, so the list can be shorter than the
            // number of tabs.
            if (auto *ed = qobject_cast<CodeEditor *>(pane->widget(i)))
                editors.append(ed);
        }
    }
    return editors;
}

static bool is_ancestor_of(const QWidget *ancestor, const QWidget *widget)
{
    // The walk starts at `widget` itself, so a widget counts as its own ancestor; a null `widget`
    // gives false.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w == ancestor)
            return true;
    }
    return false;
}

CodeEditor *Workspace::target() const
{
    return qobject_cast<CodeEditor *>(target_page());
}

QWidget *Workspace::target_page() const
{
    // The QPointer turns null when the page is deleted; the pane lookup also rules out a page that
    // is still alive but no longer a tab.
    if (_target && pane_of_page(_target))
        return _target;
    // The fallbacks are worked out on each call and not stored, so the answer can change with the
    // focus and no signal tells of it.
    const QWidget *focus = QApplication::focusWidget();
    if (focus && is_ancestor_of(_left, focus))
        return _left->currentWidget();
    if (focus && is_ancestor_of(_right, focus))
        return _right->currentWidget();
    if (QWidget *page = _left->currentWidget())
        return page;
    return _right->currentWidget();
}

void Workspace::set_target(CodeEditor *ed)
{
    set_target_page(ed);
}

void Workspace::set_target_page(QWidget *page)
{
    // Callers often repeat a choice: in add_page(), making the tab current may already have set
    // the target through currentChanged, and the explicit call then ends here without a second
    // pair of signals.
    if (_target == page)
        return;
    _target = page;
    emit target_page_changed(page);
    emit target_changed(qobject_cast<CodeEditor *>(page));
}

void Workspace::add_page(QTabWidget *pane, QWidget *page, const QString &title)
{
    pane->setCurrentIndex(pane->addTab(page, title));
    page->setFocus();
    set_target_page(page);
}

CodeEditor *Workspace::new_tab(QTabWidget *pane, QString text)
{
    auto *ed = new CodeEditor();
    ed->setPlainText(text);
    // Has to be read before the next line empties `text`.
    const bool has_text = !text.isEmpty();
    text = QString();
    ed->set_mode(QStringLiteral("Plain Text"), _settings.dark_mode);
    ed->state().set_encoding(_settings.default_encoding);
    ed->setWordWrapMode(_settings.word_wrap_on ? QTextOption::WordWrap : QTextOption::NoWrap);
    // Setting the plain text leaves a document unmodified, so the flag is set by hand: a tab made
    // with "print(1)\n" starts modified, one made with no text does not.
    ed->document()->setModified(has_text);
    pane->setCurrentIndex(pane->addTab(ed, ed->title()));
    ed->setFocus();
    set_target(ed);
    return ed;
}

void Workspace::set_context_actions(const QList<QAction *> &actions)
{
    // Kept for editors that come later, which receive the list in _attach(); the loop serves those
    // already open.
    _context_actions = actions;
    for (CodeEditor *ed : editors())
        ed->set_context_actions(actions);
}

void Workspace::set_compare_mode(CompareMode mode)
{
    if (mode == _compare_mode)
        return;
    _compare_mode = mode;
    _right->setVisible(mode == CompareMode::Compare);
    emit compare_mode_changed(mode);
}

void Workspace::move_tab_between(QTabWidget *source,
                                 QTabWidget *destination,
                                 int index,
                                 bool then_compare)
{
    if (index < 0 || index >= source->count())
        return;
    // Compare mode comes before the move so that the right pane is visible by the time the page is
    // given the focus.
    if (destination == _right)
        set_compare_mode(CompareMode::Compare);
    // The title is read before the page leaves `source`. The old count of `destination` is a valid
    // end position even if both are the same pane: with three tabs it is 3, two remain after the
    // removal, and Qt appends for an index out of range.
    QWidget *page
        = move_tab(source, index, destination, destination->count(), source->tabText(index));
    page->setFocus();
    set_target_page(page);
    if (then_compare && _compare_mode == CompareMode::Compare)
        emit compare_requested();
}

void Workspace::move_target_left()
{
    QWidget *ed = target_page();
    QTabWidget *pane = pane_of_page(ed);
    if (!pane)
        return;
    const int index = pane->indexOf(ed);
    // From the right pane the page crosses to the end of the left one. Within the left pane tab 2
    // goes to 1, and tab 0 stays.
    if (pane == _right)
        move_tab_between(_right, _left, index, false);
    else if (index > 0)
        move_tab(_left, index, _left, index - 1, _left->tabText(index));
}

void Workspace::move_target_right()
{
    QWidget *ed = target_page();
    QTabWidget *pane = pane_of_page(ed);
    if (!pane)
        return;
    const int index = pane->indexOf(ed);
    // Only this crossing asks for a comparison. Within the right pane of three tabs, tab 1 is
    // taken out and put back at 2, the last place; tab 2 stays.
    if (pane == _left)
        move_tab_between(_left, _right, index, true);
    else if (index < _right->count() - 1)
        move_tab(_right, index, _right, index + 1, _right->tabText(index));
}

// Every page that becomes a tab, new or moved in, is connected here; the unique connections
// keep a page that moves back and forth from being connected twice.
void Workspace::_attach(QWidget *page)
{
    auto *ed = qobject_cast<CodeEditor *>(page);
    if (!ed)
        return;
    connect(ed, &CodeEditor::activated, this, &Workspace::set_target, Qt::UniqueConnection);
    connect(ed, &CodeEditor::title_changed, this, &Workspace::_retitle, Qt::UniqueConnection);
    connect(ed,
            &CodeEditor::encoding_changed,
            this,
            &Workspace::encoding_changed,
            Qt::UniqueConnection);
    connect(ed,
            &CodeEditor::line_endings_changed,
            this,
            &Workspace::line_endings_changed,
            Qt::UniqueConnection);
    ed->set_context_actions(_context_actions);
    // The page has to be in a pane by now, because _retitle() finds its tab through pane_of() and
    // returns early without one.
    _retitle(ed);
    emit editor_attached(ed);
}

// The tab text and the name assistive technology reads change together. The name never has
// the "*" of a modified document: that is a state, not part of the name.
void Workspace::_retitle(CodeEditor *ed)
{
    QTabWidget *pane = pane_of(ed);
    if (!pane)
        return;
    const QString title = ed->title();
    pane->setTabText(pane->indexOf(ed), title);
    const QString name = CodeEditor::title_for(ed->state().path(), false);
    // The tab text changes when the modified mark does, but the name does not, so it is set only
    // when it differs.
    if (ed->accessibleName() != name)
        ed->setAccessibleName(name);
    const QString description = QDir::toNativeSeparators(ed->state().path());
    if (ed->accessibleDescription() != description)
        ed->setAccessibleDescription(description);
    emit title_changed(ed, title);
}

void Workspace::_tab_menu(QTabWidget *pane, const QPoint &point)
{
    QTabBar *bar = pane->tabBar();
    const int index = bar->tabAt(point);
    if (index < 0)
        return;
    if (QWidget *page = pane->widget(index))
        set_target_page(page);
    // exec() below blocks until the menu closes, so the index captured by the entries is used
    // while this menu is still alive.
    QMenu menu(bar);
    if (pane == _left) {
        connect(menu.addAction(tr("Move tab \u2192 Right Pane")),
                &QAction::triggered,
                this,
                [this, index] { move_tab_between(_left, _right, index, true); });
    } else if (_compare_mode == CompareMode::Compare) {
        connect(menu.addAction(tr("Move tab \u2192 Left Pane")),
                &QAction::triggered,
                this,
                [this, index] { move_tab_between(_right, _left, index, false); });
    }
    // Emitted before the check for an empty menu, so entries added by listeners alone are enough
    // to show it.
    emit tab_menu_opening(&menu, pane->widget(index));
    if (!menu.actions().isEmpty())
        menu.exec(bar->mapToGlobal(point));
}

void Workspace::_dropped(
    PaneTabWidget *own, QTabWidget *source, int index, const QString &title, int at)
{
    // A negative `at` means the end of the pane. The target is set again afterwards because the
    // removal may have moved it to a neighbour.
    QWidget *page = move_tab(source, index, own, at >= 0 ? at : own->count(), title);
    set_target_page(page);
    if (own == _right)
        set_compare_mode(CompareMode::Compare);
}
