// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "app/actiontable.h"
#include "app/editormain.h"
#include "dialoganswerer.h"
#include "documents/documentcommands.h"
#include "editor/basehighlighter.h"
#include "editor/codeeditor.h"
#include "editor/pythonhighlighter.h"
#include "loading.h"
#include "testenv.h"
#include "workspace/workspace.h"

#include <QAction>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

namespace {

// Writes a background tint into the document text of `line`, as the syntax check does.
void tint(CodeEditor &ed, int line)
{
    // The cursor starts at the beginning of the block and is extended to its end, so the line
    // break stays outside. On an empty line nothing would be selected.
    QTextCursor cursor(ed.document()->findBlockByNumber(line));
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setBackground(QColor(255, 200, 200));
    // Merging changes the background and leaves the other properties of the text as they are.
    cursor.mergeCharFormat(format);
}

// Looks at the formats stored in the document text, not at those a highlighter lays over it. One
// fragment with exactly the colour used by tint() is enough.
bool has_tint(const CodeEditor &ed, int line)
{
    const QTextBlock block = ed.document()->findBlockByNumber(line);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        if (it.fragment().charFormat().background().color() == QColor(255, 200, 200))
            return true;
    }
    return false;
}

// Returns the first name in LANG_MODES whose menu action is checked, or a null string if there is
// none.
QString checked_mode(const EditorMain &w)
{
    for (const QString &name : LANG_MODES) {
        if (w.action(ActionTable::mode_id(name))->isChecked())
            return name;
    }
    return QString();
}

} // namespace

// Covers how a mode name selects a highlighter, what a change of mode does to tints stored in the
// text, and how the mode menu relates to the current editor. The first tests use a CodeEditor
// alone; the last two go through an EditorMain window and its actions.
class TestModes : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before each test function and data row, so settings saved by one
    // window, such as dark mode, do not carry over into the next.
    void init() { vexlin_clear_settings(); }

    void mode_texts_choose_highlighter_data();
    void mode_texts_choose_highlighter();
    void plain_text_clears_tints_and_keeps_the_rest();
    void python_keeps_tints();
    void mode_menu_command();
    void check_marks_move_only_by_the_user();
};

// The kind is "none" for no highlighter at all, "python" for PythonHighlighter, and "base" for a
// highlighter that is not a PythonHighlighter.
void TestModes::mode_texts_choose_highlighter_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("kind");
    QTest::newRow("python") << "python"
                            << "python";
    QTest::newRow("Python 3 contains python") << "Python 3"
                                              << "python";
    QTest::newRow("plain text") << "plain text"
                                << "none";
    QTest::newRow("Plain Text any case") << "Plain Text"
                                         << "none";
    QTest::newRow("anything else colours nothing") << "markdown"
                                                   << "base";
}

void TestModes::mode_texts_choose_highlighter()
{
    QFETCH(QString, mode);
    QFETCH(QString, kind);
    CodeEditor ed;
    // Set so that there is something to remove: set_mode() has to leave the style sheet empty.
    ed.setStyleSheet(QStringLiteral("QPlainTextEdit { color: red; }"));
    // The second argument asks for the dark colours, which the highlighter's dark flag must then
    // show.
    ed.set_mode(mode, true);
    QCOMPARE(ed.mode(), mode);
    QVERIFY(ed.styleSheet().isEmpty());
    if (kind == QLatin1String("none")) {
        QCOMPARE(ed.highlighter(), nullptr);
    } else {
        QVERIFY(ed.highlighter());
        QVERIFY(ed.highlighter()->dark);
        // The cast gives null for any highlighter of another class, so one comparison covers both
        // the "python" and the "base" rows.
        QCOMPARE(qobject_cast<PythonHighlighter *>(ed.highlighter()) != nullptr,
                 kind == QLatin1String("python"));
        QCOMPARE(ed.highlighter()->document(), ed.document());
    }
}

void TestModes::plain_text_clears_tints_and_keeps_the_rest()
{
    CodeEditor ed;
    ed.setPlainText(QStringLiteral("x = 1\n\ny = (\nz"));
    ed.set_mode(QStringLiteral("python"));
    tint(ed, 0);
    tint(ed, 2);
    // Tinting through a cursor counts as a change to the document. Clearing the flag here lets the
    // later check show that removing the tints does not mark the text as modified.
    ed.document()->setModified(false);
    QTextCursor cursor = ed.textCursor();
    // The third line starts at position 7, so 8 to 10 selects the space and the equals sign after
    // "y", inside a tinted line. Anchor and position must both survive.
    cursor.setPosition(8);
    cursor.setPosition(10, QTextCursor::KeepAnchor);
    ed.setTextCursor(cursor);
    const QString text = ed.toPlainText();
    ed.set_mode(QStringLiteral("plain text"));
    QVERIFY(!has_tint(ed, 0));
    QVERIFY(!has_tint(ed, 2));
    QCOMPARE(ed.toPlainText(), text);
    QVERIFY(!ed.document()->isModified());
    QCOMPARE(ed.textCursor().anchor(), 8);
    QCOMPARE(ed.textCursor().position(), 10);
    QCOMPARE(ed.highlighter(), nullptr);
}

void TestModes::python_keeps_tints()
{
    CodeEditor ed;
    ed.setPlainText(QStringLiteral("print(1)\n"));
    // The tint is there before the mode is set, so this shows that installing the Python
    // highlighter leaves formats in the text alone.
    tint(ed, 0);
    ed.set_mode(QStringLiteral("python"));
    QVERIFY(has_tint(ed, 0));
}

void TestModes::mode_menu_command()
{
    EditorMain w;
    // Has to exist before the actions run; its empty list at the end shows that no dialog came up.
    DialogAnswerer answerer;
    w.action(ActionTable::mode_id(LANG_MODES.at(1)))->trigger(); // Python with no document: nothing
    QVERIFY(w.statusBar()->currentMessage().isEmpty());
    CodeEditor *ed = w.workspace().new_tab(w.workspace().left(), QStringLiteral("x = 1"));
    w.action(ActionTable::mode_id(LANG_MODES.at(1)))->trigger();
    // The editor gets the name in lower case, while the status bar shows it as the menu spells it.
    QCOMPARE(ed->mode(), QStringLiteral("python"));
    QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("Mode: Python"));
    // Dark mode has to reach the highlighter that is already installed, not just those made later.
    w.action(QStringLiteral("dark_mode_act"))->trigger();
    QVERIFY(ed->highlighter()->dark);
    w.action(ActionTable::mode_id(LANG_MODES.at(0)))->trigger();
    QCOMPARE(ed->mode(), QStringLiteral("plain text"));
    QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("Mode: Plain Text"));
    QVERIFY(answerer.seen().isEmpty());
}

void TestModes::check_marks_move_only_by_the_user()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("script.py"));
    {
        // The inner scope closes the file, which writes its contents out before the editor opens
        // it.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("import os\n");
    }
    EditorMain w;
    CodeEditor *ed = w.documents().open_in(w.workspace().left(), path);
    QVERIFY(vexlin_loaded(ed));
    QCOMPARE(ed->mode(), QStringLiteral("python"));
    // The editor took its mode from the file, but the menu still marks Plain Text, as no one has
    // used the menu yet.
    QCOMPARE(checked_mode(w), QStringLiteral("Plain Text"));
    CodeEditor *plain = w.workspace().new_tab(w.workspace().left());
    // The new tab is now the target, so the action changes its mode and moves the mark to Python.
    w.action(ActionTable::mode_id(LANG_MODES.at(1)))->trigger();
    QCOMPARE(plain->mode(), QStringLiteral("python"));
    w.workspace().left()->setCurrentWidget(ed); // switching tabs leaves the mark where it was
    QCOMPARE(checked_mode(w), QStringLiteral("Python"));
}

VEXLIN_TEST_MAIN(TestModes)
#include "tst_modes.moc"
