// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "app/actionrows.h"
#include "app/actiontable.h"
#include "app/editormain.h"
#include "testenv.h"

#include "editor/codeeditor.h"
#include "workspace/workspace.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Every action reachable from `menu`, submenus included.
void collect(const QMenu *menu, QList<QAction *> &into)
{
    // Walks depth first, in menu order. An action that opens a submenu contributes the submenu's
    // entries, not itself, and an empty menu adds nothing. `menu` is dereferenced at once, so the
    // caller must pass a real menu.
    for (QAction *action : menu->actions()) {
        if (QMenu *sub = action->menu())
            collect(sub, into);
        else if (!action->isSeparator())
            into.append(action);
    }
}

// The ids of `actions` as `lookup` (the window or a table) knows them; "|" for a separator.
template<typename Lookup>
QStringList ids_of(const Lookup &lookup, const QList<QAction *> &actions)
{
    // A reverse lookup: each action is compared by pointer with what `lookup` returns for every
    // row's id. An action that no row accounts for adds nothing, so a list shorter than expected
    // points to a stray action.
    QStringList ids;
    for (QAction *action : actions) {
        // Null stands for a separator, so callers that start from a QMenu turn its separator
        // actions into null first.
        if (!action) {
            ids.append(QStringLiteral("|"));
            continue;
        }
        for (const ActionRow &row : action_rows()) {
            if (lookup.action(QString::fromLatin1(row.id)) == action)
                ids.append(QString::fromLatin1(row.id));
        }
    }
    return ids;
}

// Decodes as UTF-8 and yields a QStringList, the type the lists under test have, so that QCOMPARE
// can compare the two directly.
QStringList strings(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list.append(QString::fromUtf8(text));
    return list;
}

// The key of an entry's mnemonic: the character after its "&".
int mnemonic_key(const QAction *action)
{
    const QKeySequence key = QKeySequence::mnemonic(action->text());
    return key.isEmpty() ? 0 : key[0].key();
}

QString who(const QAction *action)
{
    return vexlin_shown_text(action->text());
}

// Every entry of `entries` has a mnemonic (but those of `lettered_elsewhere`, whose letters are
// not ours to give), and no two share one.
void check_letters(const QList<QAction *> &entries,
                   const QString &where,
                   const QList<QAction *> &lettered_elsewhere = {})
{
    QHash<int, QString> owners;
    for (const QAction *action : entries) {
        if (!action || action->isSeparator())
            continue;
        const int key = mnemonic_key(action);
        if (key == 0 && lettered_elsewhere.contains(action))
            continue;
        QVERIFY2(key != 0, qPrintable(where + QStringLiteral(": no letter for ") + who(action)));
        QVERIFY2(!owners.contains(key),
                 qPrintable(where + QStringLiteral(": ") + owners.value(key)
                            + QStringLiteral(" and ") + who(action) + QStringLiteral(" share ")
                            + QKeySequence(key).toString()));
        owners.insert(key, who(action));
    }
}

void check_menu_letters(const QMenu *menu, const QString &where)
{
    check_letters(menu->actions(), where);
    for (const QAction *action : menu->actions()) {
        if (action->menu())
            check_menu_letters(action->menu(), where + QStringLiteral(" > ") + who(action));
    }
}

QWidget *open_popup()
{
    return QApplication::activePopupWidget();
}

void close_popups()
{
    while (QWidget *popup = open_popup())
        QTest::keyClick(popup, Qt::Key_Escape);
}

// Opens the menu that `path` leads to from the menu bar, by keys only: Alt and the bar's
// letter, then the letter of each submenu. True when it is the open popup.
bool open_by_keys(EditorMain &w, const QList<QAction *> &path)
{
    QTest::keyClick(&w, Qt::Key(mnemonic_key(path.first())), Qt::AltModifier);
    if (!QTest::qWaitFor([&] { return open_popup() == path.first()->menu(); }, 2000))
        return false;
    for (qsizetype i = 1; i < path.size(); ++i) {
        QTest::keyClick(open_popup(), Qt::Key(mnemonic_key(path.at(i))));
        if (!QTest::qWaitFor([&] { return open_popup() == path.at(i)->menu(); }, 2000))
            return false;
    }
    return true;
}

} // namespace

class TestActionTable : public QObject
{
    Q_OBJECT
private slots:
    void every_row_is_offered_in_a_menu();
    void shortcuts_are_unique();
    void menus_and_context_menu_follow_the_table();
    void every_menu_and_entry_has_a_letter_of_its_own();
    void every_entry_is_reached_by_its_letters();
    void f10_opens_the_first_menu();
};

void TestActionTable::every_row_is_offered_in_a_menu()
{
    EditorMain w;
    QList<QAction *> offered;
    // Gathers the whole menu bar before looking at any row, so the order of the rows and the order
    // of the menus need not agree.
    for (QAction *top : w.menuBar()->actions())
        collect(top->menu(), offered);
    QSet<QString> ids;
    for (const ActionRow &row : action_rows()) {
        const QString id = QString::fromLatin1(row.id);
        // A repeated id would make the lookup by id ambiguous, so it fails here before the action
        // is fetched.
        QVERIFY2(!ids.contains(id), qPrintable(id + QStringLiteral(" appears twice")));
        ids.insert(id);
        QAction *action = w.action(id);
        QVERIFY2(action, qPrintable(id));
        // An action in no menu has a dead shortcut.
        QVERIFY2(offered.contains(action), qPrintable(id + QStringLiteral(" is in no menu")));
        QCOMPARE(action->isCheckable(), row.checkable);
    }
    // These ids are derived from an encoding or mode name by ActionTable, so the lookup is tried
    // with one of each kind.
    QVERIFY(w.action(ActionTable::encoding_id(QStringLiteral("utf-8"))));
    QVERIFY(w.action(ActionTable::mode_id(QStringLiteral("Python"))));
    // An unknown id must give null, not some default action: the checks above rely on null to
    // notice a missing one.
    QCOMPARE(w.action(QStringLiteral("no_such_act")), nullptr);
}

void TestActionTable::shortcuts_are_unique()
{
    EditorMain w;
    // Maps a key to the id that claimed it first, so that a failure can name both actions.
    QHash<QKeySequence, QString> owners;
    for (const ActionRow &row : action_rows()) {
        const QKeySequence key = w.action(QString::fromLatin1(row.id))->shortcut();
        // Actions without a shortcut all share the empty sequence and would otherwise collide with
        // each other.
        if (key.isEmpty())
            continue;
        // Two actions on one key leave both dead.
        QVERIFY2(
            !owners.contains(key),
            qPrintable(QStringLiteral("%1 and %2 share %3")
                           .arg(owners.value(key), QString::fromLatin1(row.id), key.toString())));
        owners.insert(key, QString::fromLatin1(row.id));
    }
}

void TestActionTable::menus_and_context_menu_follow_the_table()
{
    EditorMain w;
    QStringList titles;
    for (QAction *top : w.menuBar()->actions())
        titles.append(vexlin_shown_text(top->text()));
    QCOMPARE(
        titles,
        strings(
            {"File", "Edit", "Format", "Encoding", "View", "Tools", "Mode", "Compare", "Help"}));
    QMenu *file = w.menuBar()->actions().at(0)->menu();
    QList<QAction *> file_entries;
    for (QAction *action : file->actions())
        file_entries.append(action->isSeparator() ? nullptr : action);
    QCOMPARE(ids_of(w, file_entries),
             strings({"new_act",
                      "open_act",
                      "save_act",
                      "save_as_act",
                      "save_as_pdf_act",
                      "|",
                      "print_act",
                      "|",
                      "close_tab_act",
                      "|",
                      "exit_act"}));
    // Shown in both menus, as one action.
    QList<QAction *> encoding_menu;
    QList<QAction *> tools_menu;
    collect(w.menuBar()->actions().at(3)->menu(), encoding_menu);
    collect(w.menuBar()->actions().at(5)->menu(), tools_menu);
    QAction *diagnostics = w.action(QStringLiteral("encoding_diagnostics_act"));
    QVERIFY(encoding_menu.contains(diagnostics));
    QCOMPARE(tools_menu.last(), diagnostics);

    ActionTable table(this, w);
    QCOMPARE(ids_of(table, table.context_actions()),
             strings({"|",
                      "zoom_in_act",
                      "zoom_out_act",
                      "|",
                      "syntax_check_act",
                      "|",
                      "find_act",
                      "find_next_act",
                      "find_prev_act",
                      "replace_act",
                      "|",
                      "clear_all_highlights_act",
                      "|",
                      "move_tab_left_act",
                      "move_tab_right_act",
                      "|",
                      "compare_file_act",
                      "compare_with_tab_act",
                      "compare_run_act"}));
    // Built once: a second call adds nothing.
    QMenuBar bar;
    table.build_menus(&bar);
    table.build_menus(&bar);
    QCOMPARE(bar.actions().size(), 9);
}

// Over the whole table as the menus show it: rows added later are held to it too.
void TestActionTable::every_menu_and_entry_has_a_letter_of_its_own()
{
    EditorMain w;
    check_letters(w.menuBar()->actions(), QStringLiteral("menu bar"));
    for (QAction *top : w.menuBar()->actions()) {
        check_menu_letters(top->menu(), who(top));
        if (QTest::currentTestFailed())
            return;
    }
    // The editor's context menu: Qt's own editing entries, then ours.
    CodeEditor *ed = w.workspace().new_tab(w.workspace().left());
    std::unique_ptr<QMenu> standard(ed->createStandardContextMenu());
    QObject owner;
    const ActionTable table(&owner, w);
    check_letters(standard->actions() + table.context_actions(),
                  QStringLiteral("context menu"),
                  standard->actions());
}

// With the keyboard in a document: Alt and a menu's letter open the menu (not an "f" typed into
// the text), and each entry's letter picks it or opens its submenu. The commands are
// disconnected from their entries, so that picking one runs nothing.
void TestActionTable::every_entry_is_reached_by_its_letters()
{
    EditorMain w;
    CodeEditor *ed = w.workspace().new_tab(w.workspace().left(), QStringLiteral("text"));
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    ed->setFocus();
    QTRY_VERIFY(ed->hasFocus());
    QList<QAction *> all;
    for (QAction *top : w.menuBar()->actions())
        collect(top->menu(), all);
    for (QAction *action : std::as_const(all))
        QObject::disconnect(action, &QAction::triggered, &w, nullptr);

    // Each entry, with the path of menus that leads to it.
    QList<QPair<QList<QAction *>, QAction *>> entries;
    std::function<void(const QList<QAction *> &)> walk = [&](const QList<QAction *> &path) {
        for (QAction *action : path.last()->menu()->actions()) {
            if (action->isSeparator())
                continue;
            if (action->menu())
                walk(path + QList<QAction *>{action});
            else
                entries.append({path, action});
        }
    };
    for (QAction *top : w.menuBar()->actions())
        walk({top});
    QVERIFY(entries.size() > 50);

    for (const auto &[path, action] : std::as_const(entries)) {
        const QByteArray name = (who(path.first()) + QStringLiteral(" > ") + who(action)).toUtf8();
        QVERIFY2(open_by_keys(w, path), name.constData());
        QSignalSpy picked(action, &QAction::triggered);
        QTest::keyClick(open_popup(), Qt::Key(mnemonic_key(action)));
        QVERIFY2(picked.size() == 1 || picked.wait(2000), name.constData());
        close_popups();
        QTRY_VERIFY(!open_popup());
    }
    QCOMPARE(ed->toPlainText(), QStringLiteral("text"));
}

void TestActionTable::f10_opens_the_first_menu()
{
    EditorMain w;
    CodeEditor *ed = w.workspace().new_tab(w.workspace().left());
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    ed->setFocus();
    QTest::keyClick(ed, Qt::Key_F10);
    QTRY_COMPARE(open_popup(), w.menuBar()->actions().first()->menu());
    close_popups();
}

// The class is declared in a .cpp file, so the generated .moc has to be included after it for
// Q_OBJECT to link.
VEXLIN_TEST_MAIN(TestActionTable)
#include "tst_actiontable.moc"
