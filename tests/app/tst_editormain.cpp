// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "app/actiontable.h"
#include "app/editormain.h"
#include "codecs/encodingnames.h"
#include "dialoganswerer.h"
#include "editor/basehighlighter.h"
#include "editor/codeeditor.h"
#include "testenv.h"
#include "workspace/workspace.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Entries of a menu as the user reads them; "—" for a separator, "Name >" for a submenu.
QStringList entries(const QMenu *menu)
{
    // Children of a submenu are not listed. A caller that wants them passes that action's menu()
    // to a second call, as menus() does for Line Endings and the hash lists.
    QStringList out;
    for (const QAction *action : menu->actions()) {
        // The separator test comes first, so a separator shows up as a dash and not as an entry
        // with whatever text it holds. The submenu test must come before the plain case, or the "
        // >" mark would be lost.
        if (action->isSeparator())
            out.append(QStringLiteral("\u2014"));
        else if (action->menu())
            out.append(vexlin_shown_text(action->text()) + QStringLiteral(" >"));
        else
            out.append(vexlin_shown_text(action->text()));
    }
    return out;
}

// Looks a top-level menu up by its shown title, through the same vexlin_shown_text() as entries(),
// so both see labels alike. Gives null if no title matches or the matching entry has no menu, so
// check the result before use. The menu belongs to the window and must not be used after it.
QMenu *menu_named(EditorMain &w, const QString &title)
{
    for (QAction *action : w.menuBar()->actions()) {
        if (vexlin_shown_text(action->text()) == title)
            return action->menu();
    }
    return nullptr;
}

} // namespace

// Drives a real main window through its public methods, its actions and its workspace, then checks
// tabs, status bar, dialogs and stored settings. Each test builds its own EditorMain on the stack,
// so tabs and targets cannot carry over. What does outlive a window is QSettings, which several
// tests read or write directly. Qt Test finds the private slots by name and runs them in the order
// declared here.
class TestEditorMain : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row. Toggling an
    // action or closing a window stores settings, so without this a test such as
    // checkable_actions(), which expects unticked actions, would depend on what ran earlier.
    void init() { vexlin_clear_settings(); }

    void starts_empty_in_mono();
    // Qt Test pairs a slot with the one of the same name plus "_data" and runs the test once per
    // row. Rename both together, or the QFETCH calls in the test find no data.
    void action_table_data();
    void action_table();
    void checkable_actions();
    void menus_data();
    void menus();
    void create_menus_twice_adds_nothing();
    void default_encoding_check_mark_data();
    void default_encoding_check_mark();
    void new_tab_titles_and_modified_flag();
    void file_new_follows_target_pane();
    void current_rule_after_editor_destroyed();
    void current_rule_focus_in_empty_left_pane();
    void current_rule_keeps_reference_outside_panes();
    void retitle_rules();
    void modified_flag_retitles_in_either_pane();
    void editing_commands_without_document();
    void delete_command();
    void context_menu_targets_editor_and_lists_actions();
    void help_and_about();
    void close_cancel_keeps_window_and_writes_nothing();
    void close_writes_settings_and_restart_restores_them();
    void dark_mode_and_wrap_switch_without_document();
    void zoom_and_font_reach_every_editor();
    void theme_switch_keeps_modes();
};

// Pins the state of a first start, with no stored settings: default size, empty panes, no target
// and the order of the menu bar.
void TestEditorMain::starts_empty_in_mono()
{
    EditorMain w;
    QCOMPARE(w.windowTitle(), QStringLiteral("Vexlin - Quorvel Software"));
    QCOMPARE(w.size(), QSize(1400, 900));
    QCOMPARE(w.minimumSize(), QSize(800, 600));
    QCOMPARE(w.encoding_label()->text(), QStringLiteral("UTF-8"));
    QCOMPARE(w.workspace().compare_mode(), CompareMode::Mono);
    QCOMPARE(w.workspace().left()->count(), 0);
    QCOMPARE(w.workspace().right()->count(), 0);
    // The window is not shown in this test, so isVisible() would be false for both panes.
    // isHidden() tells whether this pane itself was hidden.
    QVERIFY(w.workspace().right()->isHidden());
    // The cast gives null if the central widget is not a QSplitter. The check stops the test
    // before the pointer is used.
    auto *splitter = qobject_cast<QSplitter *>(w.centralWidget());
    QVERIFY(splitter);
    QVERIFY(!splitter->childrenCollapsible());
    // The index in the splitter decides the place on screen, so these two lines fix the left pane
    // as the first one.
    QCOMPARE(splitter->widget(0), w.workspace().left());
    QCOMPARE(splitter->widget(1), w.workspace().right());
    QVERIFY(w.workspace().left()->tabsClosable());
    QCOMPARE(w.target(), nullptr);
    QStringList titles;
    for (QAction *action : w.menuBar()->actions())
        titles.append(vexlin_shown_text(action->text()));
    // Comparing whole lists checks the order and catches extra or missing menus in one step.
    QCOMPARE(titles,
             QStringList({QStringLiteral("File"),
                          QStringLiteral("Edit"),
                          QStringLiteral("Format"),
                          QStringLiteral("Encoding"),
                          QStringLiteral("View"),
                          QStringLiteral("Tools"),
                          QStringLiteral("Mode"),
                          QStringLiteral("Compare"),
                          QStringLiteral("Help")}));
}

// One row per action. The field column is the identifier passed to EditorMain::action(), and the
// last column says whether action_table() checks the two context menu properties at all.
void TestEditorMain::action_table_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<bool>("shows_shortcut_in_context_menu");

    using K = QKeySequence;
    // The identifier doubles as the row name, so a failure names the action. Labels go through
    // fromUtf8() because some hold an ellipsis or an emoji; identifiers are plain ASCII.
    const auto row = [](const char *field, const char *text, const K &key, bool shows) {
        QTest::newRow(field) << QString::fromLatin1(field) << QString::fromUtf8(text) << key
                             << shows;
    };
    // For shortcuts spelled out as text. The other rows use a StandardKey, which Qt resolves to
    // the first binding of the running platform, so their expected value can differ from one
    // system to another.
    const auto portable = [](const char *text) {
        return K(QString::fromLatin1(text));
    };
    row("new_act", "New", K(K::New), true);
    row("open_act", "Open", K(K::Open), true);
    row("save_act", "Save", K(K::Save), true);
    row("save_as_act", "Save As", portable("Ctrl+Shift+S"), true);
    row("save_as_pdf_act", "Save text as PDF", portable("Ctrl+Shift+P"), true);
    row("print_act", "Print", K(K::Print), true);
    row("close_tab_act", "Close", K(K::Close), true);
    // An empty key sequence means the action must have no shortcut. The false at the end does not
    // demand that the properties are off; it only skips their check.
    row("exit_act", "Exit", K(), false);
    row("undo_act", "Undo", K(K::Undo), true);
    // Spelled out on purpose: QKeySequence::Redo is Ctrl+Shift+Z on some platforms, while this row
    // wants Ctrl+Y on each of them.
    row("redo_act", "Redo", portable("Ctrl+Y"), true);
    row("cut_act", "Cut", K(K::Cut), true);
    row("copy_act", "Copy", K(K::Copy), true);
    row("paste_act", "Paste", K(K::Paste), true);
    row("delete_act", "Delete", K(Qt::Key_Delete), true);
    row("select_all_act", "Select All", K(K::SelectAll), true);
    row("find_act", "Find", K(K::Find), true);
    row("find_next_act", "Find Next", portable("F3"), true);
    row("find_prev_act", "Find Previous", portable("Shift+F3"), true);
    row("replace_act", "Replace", portable("Ctrl+H"), true);
    row("goto_line_act", "Go to Line\u2026", portable("Ctrl+G"), true);
    row("clear_search_highlight_act", "Clear Search Highlight", portable("Ctrl+Shift+K"), true);
    row("clear_all_highlights_act", "Clear All Highlights", portable("Ctrl+Alt+K"), true);
    // This shortcut and the next are also quoted in the user guide text that help_and_about()
    // compares word for word, so a change here needs a change there.
    row("move_tab_left_act", "Move Tab Left", portable("Ctrl+Shift+,"), true);
    row("move_tab_right_act", "Move Tab Right", portable("Ctrl+Shift+."), true);
    row("word_wrap_act", "Word Wrap", K(), false);
    row("font_act", "Font...", K(), false);
    row("zoom_in_act", "Zoom In", K(K::ZoomIn), true);
    row("zoom_out_act", "Zoom Out", K(K::ZoomOut), true);
    row("dark_mode_act", "Dark Mode", K(), false);
    row("reopen_encoding_act", "Reopen with Encoding...", K(), false);
    row("fix_garbled_act",
        "Fix Garbled Text (Try All Encodings)...",
        portable("Ctrl+Shift+E"),
        true);
    row("remove_artifacts_act", "Remove Artifacts from Current File", K(), false);
    row("about_act", "About", K(), false);
    row("help_act", "Help", K(), false);
    row("hash_md5_act", "MD5", K(), false);
    row("hash_sha1_act", "SHA-1", K(), false);
    row("hash_sha256_act", "SHA-256", K(), false);
    row("hash_sha512_act", "SHA-512", K(), false);
    // These four labels repeat those of the hash_*_act rows. Only the identifier and the submenu
    // tell the actions apart, which is why menus() compares action pointers as well as texts.
    row("hash_file_md5_act", "MD5", K(), false);
    row("hash_file_sha1_act", "SHA-1", K(), false);
    row("hash_file_sha256_act", "SHA-256", K(), false);
    row("hash_file_sha512_act", "SHA-512", K(), false);
    row("syntax_check_act", "Syntax Check Current", portable("Ctrl+Shift+Y"), true);
    row("run_console_act", "Run Selected Tab in Console", portable("Ctrl+Shift+R"), true);
    row("run_with_errors_act", "Run Even With Syntax Errors", K(), false);
    // The one row with a shortcut whose context menu properties are left unchecked.
    row("encoding_diagnostics_act",
        "\U0001F50D Encoding Diagnostics",
        portable("Ctrl+Shift+G"),
        false);
    // The opposite case: no shortcut, yet the two properties are checked.
    row("compare_toggle_act", "Compare Mode", K(), true);
    row("compare_file_act", "Compare\u2026", portable("Ctrl+Alt+D"), true);
    row("compare_with_tab_act", "Compare with open tab\u2026", portable("Ctrl+Shift+D"), true);
    row("compare_run_act", "Run Compare", portable("F5"), true);
    row("compare_align_act", "Align Matching Lines", K(), false);
    row("compare_sync_scroll_act", "Synchronised Scrolling", K(), false);
    row("compare_next_act", "Next Difference", portable("F7"), true);
    row("compare_prev_act", "Previous Difference", portable("Shift+F7"), true);
    row("compare_ignore_space_act", "Ignore All White Space", K(), false);
    row("compare_ignore_case_act", "Ignore Case", K(), false);
    row("compare_ignore_blank_act", "Ignore Blank Lines", K(), false);
}

// Checks one row of the table against a window built for that row alone.
void TestEditorMain::action_table()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QKeySequence, shortcut);
    QFETCH(bool, shows_shortcut_in_context_menu);

    EditorMain w;
    QAction *action = w.action(field);
    // An identifier that yields null ends the row here, before the pointer is used.
    QVERIFY(action);
    QCOMPARE(vexlin_shown_text(action->text()), text);
    QCOMPARE(action->shortcut(), shortcut);
    // With the window as parent, Qt deletes the action together with it.
    QCOMPARE(action->parent(), &w);
    // The other actions keep the platform's defaults for these two properties.
    if (shows_shortcut_in_context_menu) {
        QVERIFY(action->isShortcutVisibleInContextMenu());
        QVERIFY(!action->isIconVisibleInMenu());
    }
}

// Covers the on/off actions first, then the two sets of radio-like actions, where ticking one must
// untick the rest of its group.
void TestEditorMain::checkable_actions()
{
    EditorMain w;
    for (const char *id :
         {"word_wrap_act", "dark_mode_act", "run_with_errors_act", "compare_toggle_act"}) {
        QAction *action = w.action(QString::fromLatin1(id));
        // The null test comes first in the chain, so a missing action is reported by its
        // identifier instead of crashing the test.
        QVERIFY2(action && action->isCheckable() && !action->isChecked(), id);
    }
    // One exclusive group for the encodings and one for the modes.
    const QStringList encodings = menu_encoding_ids();
    // The first encoding's group serves as the reference. The loop below compares the others to it
    // by pointer, which proves one shared group and not several with equal settings. The list must
    // not be empty for first() to work.
    QActionGroup *encoding_group
        = w.action(ActionTable::encoding_id(encodings.first()))->actionGroup();
    QVERIFY(encoding_group);
    QVERIFY(encoding_group->isExclusive());
    for (const QString &id : encodings)
        QCOMPARE(w.action(ActionTable::encoding_id(id))->actionGroup(), encoding_group);
    QStringList mode_names;
    QList<QAction *> mode_actions;
    // Texts are gathered in LANG_MODES order, so the comparison below fixes the order of the modes
    // as well as their names. The positions 0 and 1 used further down rely on it.
    for (const QString &name : LANG_MODES) {
        QAction *action = w.action(ActionTable::mode_id(name));
        QVERIFY(action);
        mode_names.append(vexlin_shown_text(action->text()));
        mode_actions.append(action);
    }
    QCOMPARE(mode_names, QStringList({QStringLiteral("Plain Text"), QStringLiteral("Python")}));
    QVERIFY(mode_actions.at(0)->actionGroup());
    QVERIFY(mode_actions.at(0)->actionGroup()->isExclusive());
    QCOMPARE(mode_actions.at(1)->actionGroup(), mode_actions.at(0)->actionGroup());
    // A new window starts with Plain Text ticked; since the group is exclusive, Python must then
    // be unticked.
    QVERIFY(mode_actions.at(0)->isChecked());
    QVERIFY(!mode_actions.at(1)->isChecked());
}

// One row per top-level menu, holding its entries in the notation of entries(). Order and
// separators are part of the expectation, so adding or moving an action means editing its row
// here.
void TestEditorMain::menus_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("expected");
    const QString sep = QStringLiteral("\u2014");
    // Lets the rows be written as plain literals. fromUtf8() is needed because the dash, the
    // ellipsis and the emoji take several bytes each.
    const auto list = [](std::initializer_list<const char *> items) {
        QStringList out;
        for (const char *item : items)
            out.append(QString::fromUtf8(item));
        return out;
    };
    QTest::newRow("File") << QStringLiteral("File")
                          << list({"New",
                                   "Open",
                                   "Save",
                                   "Save As",
                                   "Save text as PDF",
                                   "\u2014",
                                   "Print",
                                   "\u2014",
                                   "Close",
                                   "\u2014",
                                   "Exit"});
    QTest::newRow("Edit") << QStringLiteral("Edit")
                          << list({"Undo",
                                   "Redo",
                                   "\u2014",
                                   "Cut",
                                   "Copy",
                                   "Paste",
                                   "Delete",
                                   "Select All",
                                   "\u2014",
                                   "Find",
                                   "Find Next",
                                   "Find Previous",
                                   "Replace",
                                   "Go to Line\u2026",
                                   "\u2014",
                                   "Clear Search Highlight",
                                   "Clear All Highlights",
                                   "\u2014",
                                   "Move Tab Left",
                                   "Move Tab Right"});
    QTest::newRow("Format") << QStringLiteral("Format")
                            << list({"Word Wrap", "Font...", "\u2014", "Line Endings >"});
    // "More Encodings" is checked only as a submenu that exists; its contents are not compared by
    // menus(). The diagnostics entry is expected both here and under Tools.
    QTest::newRow("Encoding") << QStringLiteral("Encoding")
                              << list({"UTF-8",
                                       "UTF-8-BOM",
                                       "UTF-16",
                                       "UTF-16-LE",
                                       "UTF-16-BE",
                                       "UTF-32",
                                       "ASCII",
                                       "LATIN-1",
                                       "CP1252",
                                       "More Encodings >",
                                       "\u2014",
                                       "Reopen with Encoding...",
                                       "Fix Garbled Text (Try All Encodings)...",
                                       "Remove Artifacts from Current File",
                                       "\U0001F50D Encoding Diagnostics"});
    QTest::newRow("View") << QStringLiteral("View")
                          << list({"Zoom In", "Zoom Out", "\u2014", "Dark Mode"});
    // menus() reaches the two hash submenus by position 0 and 1, so they have to stay on top or
    // the indexes there must change too.
    QTest::newRow("Tools") << QStringLiteral("Tools")
                           << list({"Hash Current Document >",
                                    "Hash File... >",
                                    "\u2014",
                                    "Syntax Check Current",
                                    "Run Selected Tab in Console",
                                    "Run Even With Syntax Errors",
                                    "\u2014",
                                    "\U0001F50D Encoding Diagnostics"});
    QTest::newRow("Mode") << QStringLiteral("Mode") << list({"Plain Text", "Python"});
    // menus() takes the last action of this menu as the options submenu, so an entry added after
    // it would break that lookup.
    QTest::newRow("Compare") << QStringLiteral("Compare")
                             << list({"Compare Mode",
                                      "\u2014",
                                      "Compare\u2026",
                                      "Compare with open tab\u2026",
                                      "Run Compare",
                                      "Align Matching Lines",
                                      "Synchronised Scrolling",
                                      "\u2014",
                                      "Next Difference",
                                      "Previous Difference",
                                      "\u2014",
                                      "Compare Options >"});
    QTest::newRow("Help") << QStringLiteral("Help") << list({"Help", "About"});
    Q_UNUSED(sep)
}

// Compares the top level of one menu, then looks into the submenus of Format, Tools and Compare,
// which entries() shows by name only.
void TestEditorMain::menus()
{
    QFETCH(QString, menu);
    QFETCH(QStringList, expected);
    EditorMain w;
    QMenu *m = menu_named(w, menu);
    QVERIFY(m);
    QCOMPARE(entries(m), expected);
    if (menu == QLatin1String("Format")) {
        // Separators count as actions: Word Wrap is 0, Font is 1, the separator is 2, so Line
        // Endings is 3. The comparison above has already confirmed that layout.
        QCOMPARE(entries(m->actions().at(3)->menu()),
                 QStringList({QStringLiteral("LF (Unix)"),
                              QStringLiteral("CRLF (Windows)"),
                              QStringLiteral("CR (Classic Mac)"),
                              QStringLiteral("\u2014"),
                              QStringLiteral("Keep Each File's Line Endings")}));
    }
    if (menu == QLatin1String("Tools")) {
        const QStringList hashes = {QStringLiteral("MD5"),
                                    QStringLiteral("SHA-1"),
                                    QStringLiteral("SHA-256"),
                                    QStringLiteral("SHA-512")};
        QCOMPARE(entries(m->actions().at(0)->menu()), hashes);
        QCOMPARE(entries(m->actions().at(1)->menu()), hashes);
        // Both submenus show the same four texts, so equal labels would not reveal that they had
        // been swapped. Position 2 is SHA-256, and it must be the very action registered under
        // that identifier.
        QCOMPARE(m->actions().at(0)->menu()->actions().at(2),
                 w.action(QStringLiteral("hash_sha256_act")));
        QCOMPARE(m->actions().at(1)->menu()->actions().at(2),
                 w.action(QStringLiteral("hash_file_sha256_act")));
    }
    if (menu == QLatin1String("Compare")) {
        QCOMPARE(entries(m->actions().last()->menu()),
                 (QStringList{QStringLiteral("Ignore All White Space"),
                              QStringLiteral("Ignore Case"),
                              QStringLiteral("Ignore Blank Lines")}));
    }
}

// build_menus() must cope with being called again on the same bar. A version that simply appended
// would leave 18 menus after the second call instead of 9.
void TestEditorMain::create_menus_twice_adds_nothing()
{
    EditorMain w; // builds its own menus once
    QCOMPARE(int(w.menuBar()->actions().size()), 9);
    QObject owner;
    // A second table with its own owner and bar leaves the window's menus alone. Locals are
    // destroyed in reverse order, so the bar goes first and the window, which the table was given
    // by reference, goes last.
    ActionTable table(&owner, w);
    QMenuBar bar;
    table.build_menus(&bar);
    QCOMPARE(int(bar.actions().size()), 9);
    table.build_menus(&bar);
    QCOMPARE(int(bar.actions().size()), 9);
}

// Pairs a stored identifier with the label that must be ticked. The last two rows cover values
// that have no entry in the menu and fall back to UTF-8.
void TestEditorMain::default_encoding_check_mark_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("checked");
    QTest::newRow("utf-8-sig checks UTF-8-BOM") << "utf-8-sig"
                                                << "UTF-8-BOM";
    QTest::newRow("cp1252 checks CP1252") << "cp1252"
                                          << "CP1252";
    QTest::newRow("utf-32-le is not in the menu: UTF-8") << "utf-32-le"
                                                         << "UTF-8";
    QTest::newRow("unknown identifier: UTF-8") << "klingon"
                                               << "UTF-8";
}

void TestEditorMain::default_encoding_check_mark()
{
    QFETCH(QString, stored);
    QFETCH(QString, checked);
    {
        // The value has to be stored before the window is constructed, as the check right after
        // construction expects it to be loaded. The inner scope ends the writer first.
        QSettings settings(QStringLiteral("QuorvelSoftware"), QStringLiteral("Vexlin"));
        settings.setValue(QStringLiteral("default_encoding"), stored);
    }
    EditorMain w;
    // The stored text is kept as it is even if the menu cannot show it: with "klingon" the setting
    // stays "klingon" while UTF-8 gets the tick. The tick is therefore no substitute for reading
    // the setting.
    QCOMPARE(w.settings().default_encoding, stored);
    // Collects all ticked entries instead of looking for the expected one, so that no tick and two
    // ticks both fail.
    QStringList checked_texts;
    for (const QString &id : menu_encoding_ids()) {
        QAction *action = w.action(ActionTable::encoding_id(id));
        QVERIFY(action);
        if (action->isChecked())
            checked_texts.append(vexlin_shown_text(action->text()));
    }
    QCOMPARE(checked_texts, QStringList{checked});
}

// A tab made without text counts as unmodified, one made with text as unsaved, shown by the star
// before its title.
void TestEditorMain::new_tab_titles_and_modified_flag()
{
    EditorMain w;
    CodeEditor *empty = w.workspace().new_tab(w.workspace().left());
    QCOMPARE(w.workspace().left()->tabText(0), QStringLiteral("Untitled"));
    QVERIFY(!empty->document()->isModified());
    CodeEditor *full = w.workspace().new_tab(w.workspace().left(), QStringLiteral("hello"));
    QCOMPARE(w.workspace().left()->tabText(1), QStringLiteral("*Untitled"));
    // Qt's setPlainText() resets the modified flag, so code that fills a new tab has to leave the
    // flag set afterwards, or the text could be closed without a question.
    QVERIFY(full->document()->isModified());
    QCOMPARE(full->toPlainText(), QStringLiteral("hello"));
    // The newest tab becomes both the visible one in its pane and the target of the commands.
    QCOMPARE(w.workspace().left()->currentWidget(), full);
    QCOMPARE(w.target(), full);
    // The encoding comes from the default in the settings, and wrapping is off because word wrap
    // starts switched off.
    QCOMPARE(full->state().encoding(), w.settings().default_encoding);
    QCOMPARE(full->mode(), QStringLiteral("Plain Text"));
    QCOMPARE(full->wordWrapMode(), QTextOption::NoWrap);
}

// With no tab open, New goes to the left pane. Once a tab on the right is the target, New follows
// it there: right grows from 1 to 2 while left stays at 1.
void TestEditorMain::file_new_follows_target_pane()
{
    EditorMain w;
    w.file_new();
    QCOMPARE(w.workspace().left()->count(), 1);
    QCOMPARE(w.workspace().left()->tabText(0), QStringLiteral("Untitled"));
    CodeEditor *right = w.workspace().new_tab(w.workspace().right());
    QCOMPARE(w.target(), right);
    w.file_new();
    QCOMPARE(w.workspace().right()->count(), 2);
    QCOMPARE(w.workspace().left()->count(), 1);
}

// The remembered target may be destroyed by code outside the workspace. target() must then fall
// back to a living editor and not return the old pointer.
void TestEditorMain::current_rule_after_editor_destroyed()
{
    EditorMain w;
    CodeEditor *first = w.workspace().new_tab(w.workspace().left());
    CodeEditor *second = w.workspace().new_tab(w.workspace().left());
    QCOMPARE(w.target(), second);
    // Makes the first tab visible and the second one the target, so the next check shows that an
    // explicit target wins over the current tab.
    w.workspace().left()->setCurrentIndex(0);
    w.workspace().set_target(second);
    QCOMPARE(w.target(), second);
    // QTabWidget::removeTab() takes the page out without deleting it, hence the separate delete.
    w.workspace().left()->removeTab(1);
    delete second; // the tab is gone and the editor with it
    QCOMPARE(w.target(), first);
}

// Walks through the order in which a target is chosen: first a remembered editor that sits in a
// pane, then the pane that has the focus, then the first pane with a tab.
void TestEditorMain::current_rule_focus_in_empty_left_pane()
{
    EditorMain w;
    w.show();
    // Keyboard focus needs a shown, active window, so the test waits for it before it touches the
    // focus.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    CodeEditor *right = w.workspace().new_tab(w.workspace().right());
    w.workspace().right()->show();
    w.workspace().set_target(nullptr);
    QCOMPARE(w.target(), right); // no focus rule applies: first non-empty pane
    w.activateWindow();
    // An empty tab widget has no page to take the focus, and it hands setFocus() on to its tab
    // bar. The bar therefore has to accept focus.
    w.workspace().left()->tabBar()->setFocusPolicy(Qt::StrongFocus);
    w.workspace().left()->setFocus();
    // Activating a window takes effect through the event loop, so the condition is retried instead
    // of checked once. It accepts the pane itself or a child of it.
    QTRY_VERIFY(w.workspace().left()->isAncestorOf(QApplication::focusWidget())
                || QApplication::focusWidget() == w.workspace().left());
    w.workspace().set_target(nullptr);
    // The focused pane decides even when it is empty: the result is null although the right pane
    // still holds a tab.
    QCOMPARE(w.target(), nullptr);
    w.workspace().set_target(right); // a reference into a pane wins over the focus
    QCOMPARE(w.target(), right);
}

// A target that sits in neither pane is passed over but not forgotten, so adding it to a pane
// later brings it back into force.
void TestEditorMain::current_rule_keeps_reference_outside_panes()
{
    EditorMain w;
    CodeEditor *in_pane = w.workspace().new_tab(w.workspace().left());
    // Until the editor has a parent, the unique_ptr deletes it if a check ends the test early.
    // Ownership is released just before addTab().
    auto outside = std::make_unique<CodeEditor>();
    w.workspace().set_target(outside.get());
    QCOMPARE(w.target(), in_pane);
    // The reference is kept: once its editor is a tab, even a background one, it is the target.
    CodeEditor *kept = outside.release(); // the pane owns it from here
    w.workspace().left()->addTab(kept, kept->title());
    // Adding a tab behind an existing one does not change the current tab, so the kept reference
    // alone explains the next result.
    QCOMPARE(w.workspace().left()->currentWidget(), in_pane);
    QCOMPARE(w.target(), kept);
}

// A tab shows the file name without its folder, and the star comes and goes with the modified
// flag.
void TestEditorMain::retitle_rules()
{
    EditorMain w;
    CodeEditor *ed = w.workspace().new_tab(w.workspace().left());
    ed->state().set_path(QStringLiteral("/some/folder/notes.txt"));
    ed->document()->setModified(true);
    QCOMPARE(w.workspace().left()->tabText(0), QStringLiteral("*notes.txt"));
    ed->document()->setModified(false);
    QCOMPARE(w.workspace().left()->tabText(0), QStringLiteral("notes.txt"));

    // An editor that is in no pane also changes its path. That must neither rename the existing
    // tab nor create a new one.
    CodeEditor loose;
    loose.state().set_path(QStringLiteral("/x/y.txt"));
    // in neither pane: nothing changes
    QCOMPARE(w.workspace().left()->tabText(0), QStringLiteral("notes.txt"));
    QCOMPARE(w.workspace().right()->count(), 0);
}

// The same rule for the right pane, with the change made by typing instead of by setting the flag.
void TestEditorMain::modified_flag_retitles_in_either_pane()
{
    EditorMain w;
    CodeEditor *ed = w.workspace().new_tab(w.workspace().right());
    ed->state().set_path(QStringLiteral("/tmp/a.py"));
    // Nothing touched the modified flag since the path was set, so the path change alone must have
    // updated the title.
    QCOMPARE(w.workspace().right()->tabText(0), QStringLiteral("a.py"));
    QTest::keyClicks(ed, QStringLiteral("x"));
    QCOMPARE(w.workspace().right()->tabText(0), QStringLiteral("*a.py"));
}

// With no target, these commands must do nothing at all: no new tab, no status message and no
// dialog.
void TestEditorMain::editing_commands_without_document()
{
    EditorMain w;
    // Has to exist before the commands run so that it can record a dialog. No answer is queued,
    // because none is expected.
    DialogAnswerer answerer;
    w.edit_undo();
    w.edit_cut();
    w.edit_delete();
    w.edit_paste();
    w.edit_select_all();
    QCOMPARE(w.workspace().left()->count(), 0);
    QVERIFY(w.statusBar()->currentMessage().isEmpty());
    QVERIFY(answerer.seen().isEmpty());
}

// Covers the three cases of Delete in turn: nothing after the cursor, a selection, and a single
// character after the cursor.
void TestEditorMain::delete_command()
{
    EditorMain w;
    CodeEditor *ed
        = w.workspace().new_tab(w.workspace().left(), QStringLiteral("abc\U0001F600def"));
    QTextCursor cursor = ed->textCursor();
    cursor.movePosition(QTextCursor::End);
    // textCursor() returns a copy, so moving it has no effect on the editor until it is set back.
    ed->setTextCursor(cursor);
    w.edit_delete();
    QCOMPARE(ed->toPlainText(), QStringLiteral("abc\U0001F600def"));

    // Anchor 1 and position 3 select "bc", and only the selection goes: "abc", emoji, "def"
    // becomes "a", emoji, "def".
    cursor.setPosition(1);
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    ed->setTextCursor(cursor);
    w.edit_delete();
    QCOMPARE(ed->toPlainText(), QStringLiteral("a\U0001F600def"));

    cursor = ed->textCursor();
    cursor.setPosition(1);
    ed->setTextCursor(cursor);
    // The emoji takes two UTF-16 units, at positions 1 and 2. Removing just one would leave half a
    // surrogate pair; removing both shortens the text from 6 units to the 4 of "adef".
    w.edit_delete(); // the emoji is one character
    QCOMPARE(ed->toPlainText(), QStringLiteral("adef"));
}

void TestEditorMain::context_menu_targets_editor_and_lists_actions()
{
    EditorMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    CodeEditor *left = w.workspace().new_tab(w.workspace().left(), QStringLiteral("left"));
    CodeEditor *right = w.workspace().new_tab(w.workspace().right(), QStringLiteral("right"));
    // The target starts on the other side, so finding it on the right afterwards proves that the
    // menu request moved it.
    w.workspace().set_target(left);

    QStringList seen;
    // The menu is expected to block inside the emit below until it closes. A timer still fires in
    // the menu's own event loop, so it can read the entries and close the menu from there; without
    // it the test would hang.
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, this, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            // The entries are copied before close(), as the menu may not outlive the handler that
            // opened it.
            seen = entries(menu);
            menu->close();
        }
    });
    poll.start();
    // Sends the signal directly instead of faking a right click. By the time it returns, the menu
    // has been read and closed.
    emit right->customContextMenuRequested(QPoint(5, 5));
    poll.stop();

    QCOMPARE(w.target(), right);
    // Only the end of the menu is compared in full. The first part is Qt's standard edit menu,
    // whose entries can differ by version and platform.
    const QStringList tail = {QStringLiteral("\u2014"),
                              QStringLiteral("Zoom In"),
                              QStringLiteral("Zoom Out"),
                              QStringLiteral("\u2014"),
                              QStringLiteral("Syntax Check Current"),
                              QStringLiteral("\u2014"),
                              QStringLiteral("Find"),
                              QStringLiteral("Find Next"),
                              QStringLiteral("Find Previous"),
                              QStringLiteral("Replace"),
                              QStringLiteral("\u2014"),
                              QStringLiteral("Clear All Highlights"),
                              QStringLiteral("\u2014"),
                              QStringLiteral("Move Tab Left"),
                              QStringLiteral("Move Tab Right"),
                              QStringLiteral("\u2014"),
                              QStringLiteral("Compare\u2026"),
                              QStringLiteral("Compare with open tab\u2026"),
                              QStringLiteral("Run Compare")};
    // The strict comparison ensures that something stands before the tail and keeps the start
    // index for mid() above zero. On failure the whole menu is printed, joined by bars.
    QVERIFY2(seen.size() > tail.size(), qPrintable(seen.join(QLatin1Char('|'))));
    QCOMPARE(seen.mid(seen.size() - tail.size()), tail);
    QVERIFY(seen.contains(QStringLiteral("Select All"))); // Qt's own entries come first
}

void TestEditorMain::help_and_about()
{
    EditorMain w;
    DialogAnswerer answerer;
    // The answer must be queued before the call, since the dialog is answered while
    // help_user_guide() is still running.
    answerer.answer(QStringLiteral("OK"));
    w.help_user_guide();
    QCOMPARE(answerer.last().title, QStringLiteral("Help"));
    QCOMPARE(answerer.last().icon, QStringLiteral("information"));
    QCOMPARE(answerer.last().buttons, QStringList{QStringLiteral("OK")});
    QCOMPARE(answerer.last().text,
             QStringLiteral(
                 "Vexlin - User Guide\n\nAll commands target the clicked tab. Compare is "
                 "whitespace-sensitive with character-level highlights.\n\nRight-click or click "
                 "inside a tab to make it the target for File/Edit/Compare actions.\nUse Compare "
                 "\u2192 Compare\u2026 or Compare with open tab\u2026; the clicked tab is the base "
                 "side.\n\nKeyboard shortcuts: Ctrl+Shift+, (Move Tab Left), Ctrl+Shift+. (Move "
                 "Tab Right)"));

    answerer.answer(QStringLiteral("OK"));
    w.help_about();
    QCOMPARE(answerer.last().title, QStringLiteral("About"));
    // The version macro is joined to the literal at compile time, so it has to be a string literal
    // itself.
    QVERIFY(answerer.last().text.startsWith(QStringLiteral("Vexlin " VEXLIN_VERSION)));
    QVERIFY(answerer.last().text.contains(QStringLiteral("Quorvel Software")));
    QVERIFY(answerer.last().text.endsWith(QLatin1Char('\n')));
    QVERIFY(answerer.unexpected().isEmpty());
}

// Cancelling at any question must stop the whole close: the window stays, its tabs stay and no
// settings are stored.
void TestEditorMain::close_cancel_keeps_window_and_writes_nothing()
{
    EditorMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.workspace().new_tab(w.workspace().left(), QStringLiteral("first"));
    CodeEditor *second = w.workspace().new_tab(w.workspace().right(), QStringLiteral("second"));
    second->state().set_path(QStringLiteral("/nowhere/b.txt"));
    DialogAnswerer answerer;
    // Answers are used in the order queued. The left tab is asked about first and gets Discard,
    // then the right one gets Cancel.
    answerer.answer(QStringLiteral("Discard"));
    answerer.answer(QStringLiteral("Cancel"));
    // QWidget::close() returns false when the close event was refused.
    QVERIFY(!w.close());
    QVERIFY(w.isVisible());
    QCOMPARE(answerer.seen().size(), 2);
    QCOMPARE(answerer.seen().at(0).title, QStringLiteral("Save Changes?"));
    QCOMPARE(answerer.seen().at(0).text,
             QStringLiteral("\"Untitled\" has unsaved changes.\n\nSave before closing?"));
    QCOMPARE(answerer.seen().at(0).buttons.size(), 3);
    QCOMPARE(answerer.seen().at(1).text,
             QStringLiteral("\"b.txt\" has unsaved changes.\n\nSave before closing?"));
    // The tab answered with Discard is still there, so tabs must not be removed until all
    // questions have been answered.
    QCOMPARE(w.workspace().left()->count() + w.workspace().right()->count(), 2);
    QSettings settings(QStringLiteral("QuorvelSoftware"), QStringLiteral("Vexlin"));
    QVERIFY(!settings.contains(QStringLiteral("geometry")));
    QVERIFY(!settings.contains(QStringLiteral("default_encoding")));

    // The second attempt asks about both tabs again, as the earlier Discard is not remembered.
    // Without two fresh answers the window could not close.
    answerer.answer(QStringLiteral("Discard"));
    answerer.answer(QStringLiteral("Discard"));
    QVERIFY(w.close());
}

void TestEditorMain::close_writes_settings_and_restart_restores_them()
{
    {
        // The inner scope destroys the first window before another is built, which imitates a
        // restart.
        EditorMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Differs from the default 1400 x 900 and lies above the minimum of 800 x 600, so the
        // restored size cannot come from either limit.
        w.resize(1000, 700);
        // settings() gives access to the live values, so these assignments are what close() later
        // stores.
        w.settings().default_encoding = QStringLiteral("cp1252");
        w.settings().last_open_folder = QStringLiteral("/srv/open");
        w.settings().last_save_folder = QStringLiteral("/srv/save");
        w.action(QStringLiteral("word_wrap_act"))->trigger();
        w.workspace().new_tab(w.workspace().left()); // not modified: no question
        DialogAnswerer answerer;
        QVERIFY(w.close());
        QVERIFY(answerer.seen().isEmpty());
    }
    QSettings settings(QStringLiteral("QuorvelSoftware"), QStringLiteral("Vexlin"));
    for (const char *key : {"geometry",
                            "windowState",
                            "splitter",
                            "word_wrap_on",
                            "default_encoding",
                            "dark_mode",
                            "last_open_folder",
                            "last_save_folder"})
        QVERIFY2(settings.contains(QString::fromLatin1(key)), key);
    // Closing stores the eight keys above but not this one; the action for it was not triggered
    // here.
    QVERIFY(!settings.contains(QStringLiteral("run_with_syntax_errors")));

    EditorMain again;
    QCOMPARE(again.settings().default_encoding, QStringLiteral("cp1252"));
    QCOMPARE(again.settings().last_open_folder, QStringLiteral("/srv/open"));
    QCOMPARE(again.settings().last_save_folder, QStringLiteral("/srv/save"));
    QVERIFY(again.settings().word_wrap_on);
    QVERIFY(again.action(QStringLiteral("word_wrap_act"))->isChecked());
    QCOMPARE(again.size(), QSize(1000, 700));
    // Restored values must reach more than the settings object: a new editor has to pick up both
    // the wrapping and the encoding.
    CodeEditor *ed = again.workspace().new_tab(again.workspace().left());
    QCOMPARE(ed->wordWrapMode(), QTextOption::WordWrap);
    QCOMPARE(ed->state().encoding(), QStringLiteral("cp1252"));
}

// Both switches must work with no tab open, and each trigger flips the state, so the second dark
// mode trigger goes back to light.
void TestEditorMain::dark_mode_and_wrap_switch_without_document()
{
    EditorMain w;
    w.action(QStringLiteral("dark_mode_act"))->trigger();
    QVERIFY(w.settings().dark_mode);
    QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("Switched to Dark Mode"));
    QVERIFY(w.styleSheet().contains(QStringLiteral("QStatusBar { background-color: #000000;")));
    w.action(QStringLiteral("word_wrap_act"))->trigger();
    // The window is still open here, so the two values must have been stored by the toggles
    // themselves and not by closing.
    QSettings settings(QStringLiteral("QuorvelSoftware"), QStringLiteral("Vexlin"));
    QCOMPARE(settings.value(QStringLiteral("dark_mode")).toBool(), true);
    QCOMPARE(settings.value(QStringLiteral("word_wrap_on")).toBool(), true);
    w.action(QStringLiteral("dark_mode_act"))->trigger();
    QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("Switched to Light Mode"));
    QVERIFY(!w.styleSheet().contains(QStringLiteral("QStatusBar")));
}

void TestEditorMain::zoom_and_font_reach_every_editor()
{
    EditorMain w;
    w.zoom_in(); // no document: nothing
    QVERIFY(w.statusBar()->currentMessage().isEmpty());

    CodeEditor *a = w.workspace().new_tab(w.workspace().left());
    CodeEditor *hidden = w.workspace().new_tab(w.workspace().right()); // the right pane is hidden
    // The two editors start at 7 and 12 points to show which size counts. Zooming in takes the
    // target's 12 to 13 and gives 13 to both; stepping each one on its own would leave the hidden
    // editor at 8.
    QFont small = hidden->font();
    small.setPointSize(7);
    hidden->setFont(small);
    QFont big = a->font();
    big.setPointSize(12);
    a->setFont(big);
    w.workspace().set_target(a);
    w.zoom_in();
    QCOMPARE(a->font().pointSize(), 13);
    QCOMPARE(hidden->font().pointSize(), 13);
    QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("Font size: 13"));

    // 6 points is the lower limit for zooming out. The target stays at 6, yet the other editor
    // still drops from 13 to 6 and the message still appears.
    QFont tiny = a->font();
    tiny.setPointSize(6);
    a->setFont(tiny);
    w.zoom_out();
    QCOMPARE(a->font().pointSize(), 6);
    QCOMPARE(hidden->font().pointSize(), 6);
    QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("Font size: 6"));

    // Zooming changes the editors that exist at that moment. A tab opened later starts from the
    // application font, not from the zoomed size.
    CodeEditor *fresh = w.workspace().new_tab(w.workspace().left());
    QCOMPARE(fresh->font().pointSize(), QApplication::font().pointSize());

    w.action(QStringLiteral("word_wrap_act"))->trigger();
    QCOMPARE(hidden->wordWrapMode(), QTextOption::WordWrap);
}

// Switching the theme has to update the highlighter of a Python tab without changing its mode, and
// must not give a plain text tab a highlighter.
void TestEditorMain::theme_switch_keeps_modes()
{
    EditorMain w;
    CodeEditor *py = w.workspace().new_tab(w.workspace().left(), QStringLiteral("x = 1\n"));
    py->set_mode(QStringLiteral("python"), false);
    CodeEditor *plain = w.workspace().new_tab(w.workspace().left(), QStringLiteral("text"));
    w.action(QStringLiteral("dark_mode_act"))->trigger();
    QCOMPARE(py->mode(), QStringLiteral("python"));
    QCOMPARE(plain->mode(), QStringLiteral("Plain Text"));
    // The highlighter is fetched after the switch, so the test holds whether the old object was
    // updated or replaced.
    QVERIFY(py->highlighter());
    QVERIFY(py->highlighter()->dark);
    QVERIFY(!plain->highlighter());
}

// Q_OBJECT is used inside a .cpp file here, so the generated .moc has to be included after the
// class, as the last line does, or its meta-object code would be missing at link time.
VEXLIN_TEST_MAIN(TestEditorMain)
#include "tst_editormain.moc"
