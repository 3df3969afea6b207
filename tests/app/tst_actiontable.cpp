// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "app/actionrows.h"
#include "app/actiontable.h"
#include "app/editormain.h"
#include "testenv.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTest>

namespace {

// Every action reachable from `menu`, submenus included.
void collect(const QMenu *menu, QList<QAction *> &into)
{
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
    QStringList ids;
    for (QAction *action : actions) {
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

QStringList strings(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list.append(QString::fromUtf8(text));
    return list;
}

} // namespace

class TestActionTable : public QObject
{
    Q_OBJECT
private slots:
    void every_row_is_offered_in_a_menu();
    void shortcuts_are_unique();
    void menus_and_context_menu_follow_the_table();
};

void TestActionTable::every_row_is_offered_in_a_menu()
{
    EditorMain w;
    QList<QAction *> offered;
    for (QAction *top : w.menuBar()->actions())
        collect(top->menu(), offered);
    QSet<QString> ids;
    for (const ActionRow &row : action_rows()) {
        const QString id = QString::fromLatin1(row.id);
        QVERIFY2(!ids.contains(id), qPrintable(id + QStringLiteral(" appears twice")));
        ids.insert(id);
        QAction *action = w.action(id);
        QVERIFY2(action, qPrintable(id));
        // An action in no menu has a dead shortcut.
        QVERIFY2(offered.contains(action), qPrintable(id + QStringLiteral(" is in no menu")));
        QCOMPARE(action->isCheckable(), row.checkable);
    }
    QVERIFY(w.action(ActionTable::encoding_id(QStringLiteral("utf-8"))));
    QVERIFY(w.action(ActionTable::mode_id(QStringLiteral("Python"))));
    QCOMPARE(w.action(QStringLiteral("no_such_act")), nullptr);
}

void TestActionTable::shortcuts_are_unique()
{
    EditorMain w;
    QHash<QKeySequence, QString> owners;
    for (const ActionRow &row : action_rows()) {
        const QKeySequence key = w.action(QString::fromLatin1(row.id))->shortcut();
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

VEXLIN_TEST_MAIN(TestActionTable)
#include "tst_actiontable.moc"
