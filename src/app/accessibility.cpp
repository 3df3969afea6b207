// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "app/accessibility.h"

#include "editor/codeeditor.h"
#include "workspace/workspace.h"

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QObject>
#include <QStatusBar>
#include <QTabWidget>

namespace {

// Keeps the status bar's name in step with its message, and names dialogs' nameless widgets.
class AccessibilityNamer : public QObject
{
    Q_DECLARE_TR_FUNCTIONS(AccessibilityNamer)
public:
    AccessibilityNamer(QMainWindow &w, Workspace &workspace, QLabel *encoding_label);

private:
    void _focus_changed(QWidget *now);

    QMainWindow &_window;
};

// Tab bars need nothing: Qt reads a tab bar by its current tab and each tab by its title.
AccessibilityNamer::AccessibilityNamer(QMainWindow &w, Workspace &workspace, QLabel *encoding_label)
    : QObject(&w)
    , _window(w)
{
    if (QWidget *panes = w.centralWidget())
        panes->setAccessibleName(tr("Panes"));
    workspace.left()->setAccessibleName(tr("Left pane"));
    workspace.right()->setAccessibleName(tr("Right pane"));
    if (QStatusBar *bar = w.statusBar()) {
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
    if (encoding_label)
        encoding_label->setAccessibleDescription(tr("Encoding of the current document"));
    // Named before Qt tells assistive technology about the new focus, which it does only after
    // this notification.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        _focus_changed(now);
    });
}

// Only a shown window is read by assistive technology.
void AccessibilityNamer::_focus_changed(QWidget *now)
{
    if (!now || !_window.isVisible())
        return;
    QWidget *top = now->window();
    if (top != &_window && qobject_cast<QDialog *>(top))
        accessibility::fill_missing_names(top, top->windowTitle());
}

} // namespace

void name_for_accessibility(QMainWindow &w, Workspace &workspace, QLabel *encoding_label)
{
    new AccessibilityNamer(w, workspace, encoding_label);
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
