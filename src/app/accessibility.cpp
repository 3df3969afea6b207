// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "app/accessibility.h"

#include "app/editormain.h"
#include "editor/codeeditor.h"

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QObject>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>

namespace {

// Keeps the names of the editors in step with their documents. The tab bar offers no signal
// when a title changes, but it repaints after every change, so its paint events are the cue.
class AccessibilityNamer : public QObject
{
    Q_DECLARE_TR_FUNCTIONS(AccessibilityNamer)
public:
    explicit AccessibilityNamer(EditorMain &w);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _name_fixed_widgets();
    void _name_editors(QTabWidget *pane);
    void _focus_changed(QWidget *now);

    EditorMain &_window;
};

AccessibilityNamer::AccessibilityNamer(EditorMain &w)
    : QObject(&w)
    , _window(w)
{
    _name_fixed_widgets();
    for (QTabWidget *pane : {w.left_tabs, w.right_tabs}) {
        if (!pane)
            continue;
        _name_editors(pane);
        pane->tabBar()->installEventFilter(this);
        connect(pane, &QTabWidget::currentChanged, this, [this, pane](int) {
            if (_window.isVisible())
                _name_editors(pane);
        });
    }
    // Named before Qt tells assistive technology about the new focus, which it does only after
    // this notification.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        _focus_changed(now);
    });
}

bool AccessibilityNamer::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        for (QTabWidget *pane : {_window.left_tabs, _window.right_tabs}) {
            if (pane && watched == pane->tabBar())
                _name_editors(pane);
        }
    }
    return QObject::eventFilter(watched, event);
}

// Tab bars need nothing: Qt reads a tab bar by its current tab and each tab by its title.
void AccessibilityNamer::_name_fixed_widgets()
{
    if (_window.splitter)
        _window.splitter->setAccessibleName(tr("Panes"));
    if (_window.left_tabs) {
        _window.left_tabs->setAccessibleName(tr("Left pane"));
    }
    if (_window.right_tabs) {
        _window.right_tabs->setAccessibleName(tr("Right pane"));
    }
    if (QStatusBar *bar = _window.status) {
        // Qt reads a named status bar by its name alone, never by the message it paints. So the
        // name is the message, or "Status bar" while there is none; each rename sends a name
        // change, which a screen reader announces.
        const auto follow_message = [bar](const QString &message) {
            bar->setAccessibleName(message.isEmpty() ? tr("Status bar") : message);
        };
        follow_message(bar->currentMessage());
        connect(bar, &QStatusBar::messageChanged, this, follow_message);
    }
    // The label's name stays its text, the encoding itself, which is what a listener wants to
    // hear; the description says what the text is.
    if (_window.encoding_label)
        _window.encoding_label->setAccessibleDescription(tr("Encoding of the current document"));
}

void AccessibilityNamer::_name_editors(QTabWidget *pane)
{
    for (int i = 0; i < pane->count(); ++i) {
        auto *ed = qobject_cast<CodeEditor *>(pane->widget(i));
        if (!ed)
            continue;
        const QString name = accessibility::editor_name(ed->path);
        if (ed->accessibleName() != name)
            ed->setAccessibleName(name);
        const QString description = QDir::toNativeSeparators(ed->path);
        if (ed->accessibleDescription() != description)
            ed->setAccessibleDescription(description);
    }
}

// Only a shown window is read by assistive technology, and a window that is being destroyed
// has been hidden first: its panes, losing their tabs then, are left alone. Showing the window
// repaints its tab bars, which names the editors.
void AccessibilityNamer::_focus_changed(QWidget *now)
{
    if (!now || !_window.isVisible())
        return;
    if (auto *ed = qobject_cast<CodeEditor *>(now)) {
        if (QTabWidget *pane = _window.pane_of(ed))
            _name_editors(pane);
        return;
    }
    QWidget *top = now->window();
    if (top != &_window && qobject_cast<QDialog *>(top))
        accessibility::fill_missing_names(top, top->windowTitle());
}

} // namespace

void name_for_accessibility(EditorMain &w)
{
    new AccessibilityNamer(w);
}

namespace accessibility {

QString editor_name(const QString &path)
{
    return CodeEditor::title_for(path, false);
}

int fill_missing_names(QWidget *root, const QString &fallback)
{
    if (!root || fallback.isEmpty())
        return 0;
    int named = 0;
    const QList<QWidget *> widgets = root->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        if (!(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy()
            || !widget->accessibleName().isEmpty())
            continue;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
        if (!iface || !iface->text(QAccessible::Name).isEmpty())
            continue;
        widget->setAccessibleName(fallback);
        ++named;
    }
    return named;
}

} // namespace accessibility
