// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "app/accessibility.h"
#include "app/editormain.h"
#include "compare/tabpickerdialog.h"
#include "editor/codeeditor.h"
#include "pytools/issuesdialog.h"
#include "repair/diagnosticsdialog.h"
#include "repair/encodingissues.h"
#include "repair/fixgarbleddialog.h"
#include "repair/garbledpreviews.h"
#include "testenv.h"
#include "workspace/workspace.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <memory>

namespace {

// What assistive technology reads for a widget, not what the widget stores.
QString accessible_text(QWidget *widget, QAccessible::Text kind = QAccessible::Name)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->text(kind) : QString();
}

QAccessible::Role accessible_role(QWidget *widget)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    // Without an interface the answer is NoRole, which the widget checks below treat as a failure.
    return iface ? iface->role() : QAccessible::NoRole;
}

// A dialog like the ones the commands build: a list and a line edit with no label of their
// own, a line edit with a buddy label, and a button.
std::unique_ptr<QDialog> make_dialog(const QString &title)
{
    auto dialog = std::make_unique<QDialog>();
    dialog->setWindowTitle(title);
    auto *layout = new QVBoxLayout(dialog.get());
    // The list and the line edit "bare" are the two widgets without a name of their own, which is
    // where the count of 2 in dialog_fallback_names() comes from.
    auto *list = new QListWidget(dialog.get());
    list->setObjectName(QStringLiteral("list"));
    list->addItems({QStringLiteral("left: notes.txt"), QStringLiteral("right: Untitled")});
    auto *label = new QLabel(QStringLiteral("Find:"), dialog.get());
    auto *labelled = new QLineEdit(dialog.get());
    labelled->setObjectName(QStringLiteral("labelled"));
    // Qt reads a buddy label as the name of its field, so this line edit already answers "Find:"
    // and needs no fallback.
    label->setBuddy(labelled);
    auto *bare = new QLineEdit(dialog.get());
    bare->setObjectName(QStringLiteral("bare"));
    auto *button = new QPushButton(QStringLiteral("Compare"), dialog.get());
    button->setObjectName(QStringLiteral("button"));
    for (QWidget *widget : {static_cast<QWidget *>(list),
                            static_cast<QWidget *>(label),
                            static_cast<QWidget *>(labelled),
                            static_cast<QWidget *>(bare),
                            static_cast<QWidget *>(button)})
        layout->addWidget(widget);
    return dialog;
}

// One of the command dialogs, built as its command builds it, and the list or table in it that
// the test looks at.
struct BuiltDialog
{
    // Owns the widget below as well: `widget` points into this dialog and is valid only as long as
    // the dialog lives.
    std::unique_ptr<QDialog> dialog;
    QWidget *widget = nullptr;
};

BuiltDialog build_dialog(const QString &which)
{
    // A name that matches no branch leaves both members null, which the calling test checks before
    // it reads anything.
    BuiltDialog built;
    const auto no_status = [](const QString &, int) {
    };
    if (which == QLatin1String("tab picker")) {
        auto dialog = std::make_unique<TabPickerDialog>(
            QStringList{QStringLiteral("[Left] a.py"), QStringLiteral("[Right] Untitled")});
        // The widget is fetched while `dialog` still has its own type and still owns the object;
        // after the move on the next line the pointer is null. The other branches keep the same
        // order.
        built.widget = dialog->list();
        built.dialog = std::move(dialog);
    } else if (which == QLatin1String("diagnostics")) {
        auto dialog = std::make_unique<DiagnosticsDialog>(
            encoding_issues::detect(QStringLiteral("caf\u00C3\u00A9\r\nnext\n")),
            QStringLiteral("notes.txt"),
            nullptr,
            no_status);
        built.widget = dialog->issue_list();
        built.dialog = std::move(dialog);
    } else if (which.startsWith(QLatin1String("fix garbled"))) {
        // Two data rows share this dialog; the end of the name, "list" or "preview", chooses which
        // of its widgets is looked at.
        auto dialog = std::make_unique<FixGarbledDialog>(
            garbled_previews::row_names(), QStringLiteral("utf-8"), no_status);
        // Both arms are cast to QWidget because the conditional operator needs one common type.
        built.widget = which.endsWith(QLatin1String("preview"))
                           ? static_cast<QWidget *>(dialog->preview_box())
                           : static_cast<QWidget *>(dialog->encoding_list());
        built.dialog = std::move(dialog);
    } else if (which == QLatin1String("syntax issues")) {
        auto dialog = std::make_unique<IssuesDialog>(
            IssueList{{3, 5, QStringLiteral("[ruff:F401] unused import")}}, QStringLiteral("a.py"));
        built.widget = dialog->table();
        built.dialog = std::move(dialog);
    }
    return built;
}

// What assistive technology was told, as (object, event) pairs. The update handler is a plain
// function, so the record is too.
QList<QPair<QObject *, QAccessible::Event>> &announced()
{
    // Lives for the whole run, so a test has to clear it before it counts on what it holds.
    static QList<QPair<QObject *, QAccessible::Event>> events;
    return events;
}

void record_announcement(QAccessibleEvent *event)
{
    announced().append({event->object(), event->type()});
}

} // namespace

// Checks what a screen reader would be told about the window, its editors and its dialogs. The
// tests build real windows and dialogs and read names, descriptions and roles through Qt's
// accessibility interfaces, so a name that Qt derives from a label or a button's text counts as
// well as one set by hand. Slots ending in _data supply the rows for the slot of the same name.
class TestAccessibility : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again for each data row, so rows do not
    // depend on their order.
    void init() { vexlin_clear_settings(); }

    void editor_name_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        // An empty path stands for a document that was never saved.
        QTest::newRow("no path yet") << QString() << QStringLiteral("Untitled");
        QTest::newRow("absolute path: last component")
            << QStringLiteral("/home/ana/notes/todo.txt") << QStringLiteral("todo.txt");
        QTest::newRow("relative path")
            << QStringLiteral("src/main.py") << QStringLiteral("main.py");
        QTest::newRow("spaces and non-ASCII letters kept")
            << QStringLiteral("/tmp/\u00DCberblick der Kosten.py")
            << QStringLiteral("\u00DCberblick der Kosten.py");
    }

    void editor_name()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(accessibility::editor_name(path), expected);
    }

    void window_parts_are_named()
    {
        EditorMain w;
        name_for_accessibility(w, w.workspace(), w.encoding_label());
        QCOMPARE(accessible_text(w.workspace().left()), QStringLiteral("Left pane"));
        QCOMPARE(accessible_text(w.workspace().right()), QStringLiteral("Right pane"));
        QCOMPARE(accessible_text(w.statusBar()), QStringLiteral("Status bar"));
        QCOMPARE(accessible_role(w.statusBar()), QAccessible::StatusBar);
        // The encoding label is read as the encoding; its description says what that is.
        QCOMPARE(accessible_text(w.encoding_label()), QStringLiteral("UTF-8"));
        QCOMPARE(accessible_text(w.encoding_label(), QAccessible::Description),
                 QStringLiteral("Encoding of the current document"));
        // Only the label's text changes here, with no second naming call, so the name has to
        // follow the text and not be a copy taken earlier.
        w.encoding_label()->setText(QStringLiteral("CP1252"));
        QCOMPARE(accessible_text(w.encoding_label()), QStringLiteral("CP1252"));
    }

    void status_bar_reads_and_announces_its_message_data()
    {
        QTest::addColumn<QString>("message");
        QTest::newRow("save") << QStringLiteral("\u2713 Saved: notes.txt (UTF-8, 12 bytes)");
        QTest::newRow("search") << QStringLiteral(
            "Found 5 occurrence(s). Use Find Next/Previous to navigate.");
    }

    void status_bar_reads_and_announces_its_message()
    {
        QFETCH(QString, message);
        EditorMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Qt tells assistive technology nothing until a screen reader switches its accessibility
        // on; Qt's own tests switch it on through the platform layer, as this does.
        QPlatformAccessibility *platform
            = QGuiApplicationPrivate::platformIntegration()->accessibility();
        QVERIFY(platform);
        platform->setActive(true);
        announced().clear();
        const QAccessible::UpdateHandler previous
            = QAccessible::installUpdateHandler(&record_announcement);
        // A failed QCOMPARE or QVERIFY returns from the function at once. The guard puts back the
        // previous handler and switches accessibility off on that path too, so later tests are not
        // recorded.
        const auto restore = qScopeGuard([platform, previous] {
            QAccessible::installUpdateHandler(previous);
            platform->setActive(false);
        });
        // The event is tied to the status bar, so a name change of another widget does not satisfy
        // the checks.
        const QPair<QObject *, QAccessible::Event> name_changed{w.statusBar(),
                                                                QAccessible::NameChanged};

        w.show_status(message, 0);
        QCOMPARE(accessible_text(w.statusBar()), message);
        QVERIFY(announced().contains(name_changed));
        // The encoding label is not the message: it keeps its own name.
        QCOMPARE(accessible_text(w.encoding_label()), QStringLiteral("UTF-8"));

        // Without this the event recorded for the message itself would satisfy the last check,
        // even if clearing the message announced nothing.
        announced().clear();
        w.statusBar()->clearMessage();
        // With no message to read, the bar falls back to its fixed name instead of an empty one.
        QCOMPARE(accessible_text(w.statusBar()), QStringLiteral("Status bar"));
        QVERIFY(announced().contains(name_changed));
    }

    void every_reachable_widget_has_name_and_role()
    {
        EditorMain w;
        name_for_accessibility(w, w.workspace(), w.encoding_label());
        // The left pane gets one tab with a path and one without, and the right pane is shown with
        // a tab of its own, so both kinds of name and both panes are covered.
        w.workspace()
            .new_tab(w.workspace().left(), QStringLiteral("print(1)\n"))
            ->state()
            .set_path(QStringLiteral("/tmp/a.py"));
        w.workspace().new_tab(w.workspace().left());
        w.workspace().set_compare_mode(CompareMode::Compare);
        w.workspace().new_tab(w.workspace().right());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        int reachable = 0;
        const QList<QWidget *> widgets = w.findChildren<QWidget *>();
        // isVisibleTo() leaves out widgets that stay hidden while the window shows, such as
        // editors on tabs that are not current.
        for (QWidget *widget : widgets) {
            // A widget with a focus proxy hands the focus on; the proxy is what the user reaches.
            if (!(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy()
                || !widget->isVisibleTo(&w))
                continue;
            ++reachable;
            // The class name goes into the failure message, since the loop would otherwise not
            // tell which widget failed.
            const QByteArray who = widget->metaObject()->className();
            QVERIFY2(!accessible_text(widget).isEmpty(), who.constData());
            QVERIFY2(accessible_role(widget) != QAccessible::NoRole, who.constData());
            // Client is the role Qt gives a widget nobody has described more closely, so it tells
            // a user nothing about what the widget does.
            QVERIFY2(accessible_role(widget) != QAccessible::Client, who.constData());
        }
        // The two tab bars and the current editor of each pane at least.
        QVERIFY(reachable >= 4);
    }

    void editor_name_follows_document_data()
    {
        QTest::addColumn<bool>("right_pane");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("new tab without path")
            << false << QString() << QString() << QStringLiteral("Untitled");
        QTest::newRow("path given after the tab exists")
            << false << QStringLiteral("/tmp/notes.txt") << QString()
            << QStringLiteral("notes.txt");
        QTest::newRow("modified document: name without the star")
            << false << QStringLiteral("/tmp/notes.txt") << QStringLiteral("x")
            << QStringLiteral("notes.txt");
        QTest::newRow("right pane")
            << true << QStringLiteral("/tmp/other.py") << QString() << QStringLiteral("other.py");
    }

    void editor_name_follows_document()
    {
        QFETCH(bool, right_pane);
        QFETCH(QString, path);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        EditorMain w;
        name_for_accessibility(w, w.workspace(), w.encoding_label());
        // The right pane is hidden until compare mode is on, and the row types into its editor
        // only if it has text, so the pane is shown first.
        if (right_pane)
            w.workspace().set_compare_mode(CompareMode::Compare);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTabWidget *pane = right_pane ? w.workspace().right() : w.workspace().left();
        CodeEditor *ed = w.workspace().new_tab(pane);
        // Checked before the path is set, so the later name is known to come from a change and not
        // from the start.
        QCOMPARE(accessible_text(ed), QStringLiteral("Untitled"));
        QCOMPARE(accessible_role(ed), QAccessible::EditableText);
        ed->state().set_path(path);
        // Real key events modify the document the way a user would, which puts the star into the
        // tab's title but must not put it into the name.
        if (!typed.isEmpty())
            QTest::keyClicks(ed, typed);
        // QTRY_COMPARE runs the event loop and tries again until a timeout, so the update need not
        // arrive within set_path().
        QTRY_COMPARE(accessible_text(ed), expected);
        // The name is only the last component; the description carries the whole path, and is
        // empty for the row without one.
        QCOMPARE(accessible_text(ed, QAccessible::Description), path);
    }

    void editor_keeps_following_after_move()
    {
        EditorMain w;
        name_for_accessibility(w, w.workspace(), w.encoding_label());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        CodeEditor *ed = w.workspace().new_tab(w.workspace().left());
        ed->state().set_path(QStringLiteral("/tmp/first.txt"));
        QTRY_COMPARE(accessible_text(ed), QStringLiteral("first.txt"));
        // Also turns compare mode on. The page leaves one QTabWidget and enters another, and the
        // second path checks that its title changes still reach the tab it now has.
        w.workspace().move_tab_between(w.workspace().left(), w.workspace().right(), 0);
        QCOMPARE(w.workspace().pane_of(ed), w.workspace().right());
        ed->state().set_path(QStringLiteral("/tmp/second.txt"));
        QTRY_COMPARE(accessible_text(ed), QStringLiteral("second.txt"));
    }

    void dialog_fallback_names_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("expected");
        QTest::newRow("list without a label takes the title")
            << QStringLiteral("list") << QStringLiteral("Pick a tab");
        QTest::newRow("line edit without a label takes the title")
            << QStringLiteral("bare") << QStringLiteral("Pick a tab");
        QTest::newRow("line edit with a buddy label keeps the label")
            << QStringLiteral("labelled") << QStringLiteral("Find:");
        QTest::newRow("button keeps its text")
            << QStringLiteral("button") << QStringLiteral("Compare");
    }

    void dialog_fallback_names()
    {
        QFETCH(QString, object);
        QFETCH(QString, expected);
        auto dialog = make_dialog(QStringLiteral("Pick a tab"));
        // The return value is the number of widgets that were given a name: the list and the bare
        // line edit. The label's field and the button are not counted, as they had names already.
        QCOMPARE(accessibility::fill_missing_names(dialog.get(), dialog->windowTitle()), 2);
        auto *widget = dialog->findChild<QWidget *>(object);
        QVERIFY(widget);
        QCOMPARE(accessible_text(widget), expected);
        // A second pass finds nothing left to name.
        QCOMPARE(accessibility::fill_missing_names(dialog.get(), dialog->windowTitle()), 0);
    }

    void command_dialog_lists_are_named_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("expected");
        QTest::newRow("tab picker: the list of open tabs")
            << QStringLiteral("tab picker") << QStringLiteral("Open tabs");
        QTest::newRow("encoding diagnostics: the issue list")
            << QStringLiteral("diagnostics") << QStringLiteral("Encoding issues");
        QTest::newRow("fix garbled text: the encoding list")
            << QStringLiteral("fix garbled list") << QStringLiteral("Encodings");
        QTest::newRow("fix garbled text: the preview box")
            << QStringLiteral("fix garbled preview") << QStringLiteral("Preview");
        QTest::newRow("syntax check: the issue table")
            << QStringLiteral("syntax issues") << QStringLiteral("Syntax issues");
    }

    // Without a name of their own these would be read by the dialog's title, which says what
    // the dialog is for, not what the list holds.
    void command_dialog_lists_are_named()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, expected);
        const BuiltDialog built = build_dialog(dialog);
        // Stops here if the row's name matched no dialog, before a null widget is read.
        QVERIFY(built.dialog && built.widget);
        QCOMPARE(accessible_text(built.widget), expected);
        // The name is read before and after this pass: the fallback may fill gaps with the
        // dialog's title but must not replace a name that is there.
        accessibility::fill_missing_names(built.dialog.get(), built.dialog->windowTitle());
        QCOMPARE(accessible_text(built.widget), expected);
    }

    void dialog_without_title_names_nothing()
    {
        auto dialog = make_dialog(QString());
        // With an empty title there is nothing to fall back on, so the two unnamed widgets are not
        // counted and the list stays without a name.
        QCOMPARE(accessibility::fill_missing_names(dialog.get(), QString()), 0);
        QVERIFY(accessible_text(dialog->findChild<QWidget *>(QStringLiteral("list"))).isEmpty());
    }

    void dialog_named_when_focus_enters_it()
    {
        EditorMain w;
        name_for_accessibility(w, w.workspace(), w.encoding_label());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto dialog = make_dialog(QStringLiteral("Compare with\u2026 (open tab)"));
        auto *list = dialog->findChild<QListWidget *>(QStringLiteral("list"));
        // Shows that the dialog starts unnamed. Nothing below calls fill_missing_names(), so the
        // title can only arrive through what the application does when the focus changes.
        QVERIFY(accessible_text(list).isEmpty());
        dialog->show();
        // Keyboard focus belongs to the active window, so the dialog has to be active before
        // setFocus() on its list has an effect.
        QApplication::setActiveWindow(dialog.get());
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        list->setFocus();
        QTRY_COMPARE(accessible_text(list), QStringLiteral("Compare with\u2026 (open tab)"));
    }
};

// The include after this line is needed because a class with Q_OBJECT is defined in a source file,
// so its generated code has to be compiled here.
VEXLIN_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
