// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "editor/codeeditor.h"
#include "testenv.h"
#include "workspace/settings.h"
#include "workspace/workspace.h"

#include <QDir>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>

// Exercises a workspace with a left and a right tab pane, checking that tab titles, the target
// editor and compare mode follow from what happens to the editors. Qt Test runs each private slot
// as a separate test, except the one ending in _data, which fills the table for the test of the
// same name. Each test builds its own settings, splitter and workspace, so no state passes between
// them and their order does not matter.
class TestWorkspace : public QObject
{
    Q_OBJECT
private slots:
    void new_tab_takes_the_settings();
    void title_and_name_follow_the_document_data();
    void title_and_name_follow_the_document();
    void moved_tab_stays_connected_once();
    void target_rule();
    void compare_mode_shows_the_right_pane();
};

void TestWorkspace::new_tab_takes_the_settings()
{
    Settings settings;
    // Set before the workspace is built, so the new tab has to pick these values up. Locals are
    // destroyed in reverse order, so settings and splitter both outlive the workspace.
    settings.default_encoding = QStringLiteral("windows-1252");
    settings.word_wrap_on = true;
    QSplitter splitter;
    Workspace workspace(settings, &splitter);
    CodeEditor *empty = workspace.new_tab(workspace.left());
    QCOMPARE(empty->state().encoding(), QStringLiteral("windows-1252"));
    QCOMPARE(empty->wordWrapMode(), QTextOption::WordWrap);
    QVERIFY(!empty->document()->isModified());
    // Initial text makes a tab start out modified, unlike the empty one above. It is the second
    // tab, hence index 1 and the star, and the newest tab is also the target.
    CodeEditor *filled = workspace.new_tab(workspace.left(), QStringLiteral("text"));
    QVERIFY(filled->document()->isModified());
    QCOMPARE(workspace.left()->tabText(1), QStringLiteral("*Untitled"));
    QCOMPARE(workspace.target(), filled);
}

void TestWorkspace::title_and_name_follow_the_document_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");
    QTest::newRow("untitled, unmodified") << QString() << false << "Untitled"
                                          << "Untitled";
    QTest::newRow("modified: the star is no part of the name")
        << "/tmp/a/notes.txt" << true << "*notes.txt"
        << "notes.txt";
    QTest::newRow("path with colons") << "/tmp/odd:name.py" << false << "odd:name.py"
                                      << "odd:name.py";
}

// Set through the document's state and its modified flag only: nobody calls a retitle.
void TestWorkspace::title_and_name_follow_the_document()
{
    QFETCH(QString, path);
    QFETCH(bool, modified);
    QFETCH(QString, title);
    QFETCH(QString, name);
    Settings settings;
    QSplitter splitter;
    Workspace workspace(settings, &splitter);
    // Attached before new_tab, so titles sent while the tab is created are recorded too. The
    // number of signals is left open and only the last title has to match.
    QSignalSpy titles(&workspace, &Workspace::title_changed);
    CodeEditor *ed = workspace.new_tab(workspace.right());
    ed->state().set_path(path);
    ed->document()->setModified(modified);
    QCOMPARE(workspace.right()->tabText(0), title);
    QCOMPARE(ed->accessibleName(), name);
    QCOMPARE(ed->accessibleDescription(), QDir::toNativeSeparators(path));
    QVERIFY(!titles.isEmpty());
    QCOMPARE(titles.last().at(1).toString(), title);
}

void TestWorkspace::moved_tab_stays_connected_once()
{
    Settings settings;
    QSplitter splitter;
    Workspace workspace(settings, &splitter);
    CodeEditor *ed = workspace.new_tab(workspace.left());
    workspace.new_tab(workspace.left());
    // Six moves in all. A connection added again on each move would show up below as more than one
    // title_changed for a single modification.
    for (int i = 0; i < 3; ++i) {
        workspace.move_tab_between(workspace.left(), workspace.right(), 0);
        workspace.move_tab_between(workspace.right(), workspace.left(), 0);
    }
    QCOMPARE(workspace.pane_of(ed), workspace.left());
    QSignalSpy titles(&workspace, &Workspace::title_changed);
    QSignalSpy targets(&workspace, &Workspace::target_changed);
    ed->document()->setModified(true);
    QCOMPARE(titles.size(), 1);
    // The moves can change the tab's position, so its index is looked up.
    QCOMPARE(workspace.left()->tabText(workspace.left()->indexOf(ed)), QStringLiteral("*Untitled"));
    // Clearing the target counts as the first change and the activated signal as the second. The
    // count matters because target() can also fall back to a current tab.
    workspace.set_target(nullptr);
    emit ed->activated(ed);
    QCOMPARE(targets.size(), 2);
    QCOMPARE(workspace.target(), ed);
}

void TestWorkspace::target_rule()
{
    Settings settings;
    QSplitter splitter;
    Workspace workspace(settings, &splitter);
    QCOMPARE(workspace.target(), nullptr);
    CodeEditor *right = workspace.new_tab(workspace.right());
    QCOMPARE(workspace.target(), right);
    CodeEditor *left = workspace.new_tab(workspace.left());
    QCOMPARE(workspace.target(), left);
    workspace.set_target(right);
    QCOMPARE(workspace.target(), right);
    // A target that left the panes gives way to the current tabs, the left pane's first.
    workspace.right()->removeTab(0);
    QCOMPARE(workspace.target(), left);
    // QTabWidget::removeTab does not delete the page, so the editor is still alive until here. The
    // target has to stay the left editor once the removed one is gone.
    delete right;
    QCOMPARE(workspace.target(), left);
}

void TestWorkspace::compare_mode_shows_the_right_pane()
{
    Settings settings;
    QSplitter splitter;
    Workspace workspace(settings, &splitter);
    splitter.show();
    // isVisible() is true only when the parents are shown as well. Without a shown splitter the
    // hidden checks would pass for any pane and the visible one could not succeed.
    QVERIFY(QTest::qWaitForWindowExposed(&splitter));
    QSignalSpy modes(&workspace, &Workspace::compare_mode_changed);
    QVERIFY(!workspace.right()->isVisible());
    workspace.new_tab(workspace.left());
    // Moving a tab to the right pane turns compare mode on; a move there asking for a
    // comparison asks only once compare mode is on.
    QSignalSpy asks(&workspace, &Workspace::compare_requested);
    workspace.move_tab_between(workspace.left(), workspace.right(), 0, true);
    QCOMPARE(workspace.compare_mode(), CompareMode::Compare);
    QVERIFY(workspace.right()->isVisible());
    QCOMPARE(modes.size(), 1);
    QCOMPARE(asks.size(), 1);
    // Leaving compare mode hides the right pane again and brings the mode changes to two, one for
    // each switch.
    workspace.set_compare_mode(CompareMode::Mono);
    QVERIFY(!workspace.right()->isVisible());
    QCOMPARE(modes.size(), 2);
}

VEXLIN_TEST_MAIN(TestWorkspace)
#include "tst_workspace.moc"
