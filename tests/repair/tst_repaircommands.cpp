// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "codecs/normalize.h"
#include "codecs/textcodec.h"
#include "dialoganswerer.h"
#include "documents/memorybudget.h"
#include "documents/textloader.h"
#include "editor/codeeditor.h"
#include "repair/encodingissues.h"
#include "repair/garbledpreviews.h"
#include "repair/repaircommands.h"
#include "tasks/longtask.h"
#include "testenv.h"
#include "testhost.h"
#include "texts.h"
#include "workspace/workspace.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

using test_texts::with_nuls;

namespace {

// The statuses the commands showed, each as "message | timeout".
QStringList statuses(const TestHost &host)
{
    QStringList shown;
    for (qsizetype i = 0; i < host.statuses.size(); ++i)
        shown.append(QStringLiteral("%1 | %2").arg(host.statuses.at(i)).arg(host.timeouts.at(i)));
    return shown;
}

// The optional is dereferenced without a check, so `encoding` has to be able to hold all of
// `text`.
QByteArray encoded(const QString &text, const QString &encoding)
{
    return *text_codec::encode(text, encoding);
}

// A tab of `host` holding `bytes` read as `encoding`, as if the file had been opened that way.
CodeEditor *
opened(TestHost &host, const QString &path, const QByteArray &bytes, const QString &encoding)
{
    // The bytes go to disk as well as into the tab, because Fix Garbled Text works from the file
    // at the editor's path. qFatal stands in for QVERIFY, whose bare return can't be used in a
    // function that returns a value.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    file.close();
    CodeEditor *editor = host.workspace().new_tab(
        host.workspace().left(), normalize_line_endings(text_codec::decode(bytes, encoding)->text));
    editor->state().set_path(path);
    editor->state().set_encoding(encoding);
    // Comes last, so the tab looks like a file just opened. Were it left modified, Fix Garbled
    // Text would first ask about unsaved changes and use up an answer meant for another dialog.
    editor->document()->setModified(false);
    return editor;
}

// Builds the callback that selects a row in the preview dialog. It runs later, when the dialog is
// up, so it holds its own copy of the name. Both spellings are looked up and exactly one match is
// accepted, so a missing or repeated row fails the test.
std::function<void(QWidget *)> choose_row(const QString &display_name)
{
    return [display_name](QWidget *dialog) {
        auto *list = dialog->findChild<QListWidget *>();
        QVERIFY(list);
        // A row that reads the file without replacement may be marked "(likely)".
        auto items = list->findItems(display_name, Qt::MatchExactly);
        items += list->findItems(display_name + QStringLiteral(" (likely)"), Qt::MatchExactly);
        QCOMPARE(items.size(), qsizetype(1));
        list->setCurrentItem(items.first());
    };
}

// Compares the full label, emoji and any '&' included, and returns nullptr if no button has it.
// The callers click the result straight away, so the text they pass must match the label exactly.
QPushButton *button(QWidget *dialog, const QString &text)
{
    for (QPushButton *candidate : dialog->findChildren<QPushButton *>()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

// The text with its real characters. toPlainText() turns a no-break space into a plain space and
// U+2028 into '\n'; here paragraph separators alone become '\n', so the tests can see whether
// those characters were kept.
QString raw_text(const CodeEditor &editor)
{
    return editor.document()->toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

// The command whose long work is cancelled.
enum class Cancelled { fix_garbled_apply, removal, diagnostics, auto_repair, auto_repair_apply };

// Each non-ASCII character makes a misreading visible. The curly quotes and the dash are single
// bytes between 0x80 and 0x9F in Windows-1252, which Latin-1 takes for control characters, and
// three bytes each in UTF-8; the accented letters take two. There are seven such characters, a
// number the diagnostics rows rely on.
const QString quoted = QStringLiteral("It\u2019s \u201Cdone\u201D \u2013 caf\u00E9 \u00E0 la "
                                      "m\u00E8re.\nSecond line.\n");

} // namespace

// Makes the enum known to Qt's meta-type system, which addColumn and QFETCH pass values through.
// It specialises a Qt template, so it has to stand outside the namespaces.
Q_DECLARE_METATYPE(Cancelled)

class TestRepairCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fix_garbled_refuses_data();
    void fix_garbled_refuses();
    void fix_garbled_asks_before_dropping_changes();
    void fix_garbled_reloads_in_chosen_encoding_data();
    void fix_garbled_reloads_in_chosen_encoding();
    void fix_garbled_accepting_the_initial_row();
    void fix_garbled_after_clean_artifacts();
    void fix_garbled_clean_then_other_row_and_back();
    void fix_garbled_unreadable_file();
    void fix_garbled_too_large_for_memory_data();
    void fix_garbled_too_large_for_memory();
    void fix_garbled_cancelled_while_previewing();

    void remove_artifacts_boxes_data();
    void remove_artifacts_boxes();
    void remove_artifacts_declined();
    void remove_artifacts_removes_data();
    void remove_artifacts_removes();

    void diagnostics_boxes_data();
    void diagnostics_boxes();
    void diagnostics_dialog_rows_data();
    void diagnostics_dialog_rows();
    void diagnostics_repair_and_undo_data();
    void diagnostics_repair_and_undo();
    void diagnostics_copy_report();
    void fix_text_matches_auto_repair_data();
    void fix_text_matches_auto_repair();

    void whole_text_replacement_as_a_fresh_text_data();
    void whole_text_replacement_as_a_fresh_text();
    void cancelled_work_changes_nothing_data();
    void cancelled_work_changes_nothing();

private:
    std::unique_ptr<QTemporaryDir> _dir;
    // Answers the dialogs a command opens, in the order the answers were queued. The commands
    // return only after their dialogs are closed, so the answers are queued first and the command
    // is called after.
    std::unique_ptr<DialogAnswerer> _answerer;
    QString _path(const QString &name) const { return _dir->filePath(name); }
};

// Runs before each data row, so queued answers, recorded dialogs and files don't carry over from
// one row to the next.
void TestRepairCommands::init()
{
    _dir = std::make_unique<QTemporaryDir>(vexlin_test_root()
                                           + QStringLiteral("/tmp/repair-XXXXXX"));
    _answerer = std::make_unique<DialogAnswerer>();
}

// Holds for all tests: no dialog came up that was not planned, and no planned answer was left
// over. A command that skips an expected dialog therefore fails here even if the test itself never
// counted dialogs.
void TestRepairCommands::cleanup()
{
    QVERIFY(_answerer->unexpected().isEmpty());
    QCOMPARE(_answerer->pending(), 0);
    _answerer.reset();
    _dir.reset();
    // The hooks of the cancellation tests refer to local variables of those tests, so none may
    // still be set when a later test starts a long task.
    LongTask::set_report_hook({});
}

// ------------------------------------------------------------------ Fix Garbled Text

void TestRepairCommands::fix_garbled_refuses_data()
{
    QTest::addColumn<bool>("with_editor");
    QTest::addColumn<QString>("text");
    QTest::newRow("no target editor") << false << QStringLiteral("No file open.");
    QTest::newRow("untitled document") << true
                                       << QStringLiteral("File has not been saved yet.\n\nSave the "
                                                         "file first, then use this feature.");
}

// Neither a missing editor nor one without a path can be repaired, since the command reads from a
// file. Either case ends in a single information box, with the text and the status bar left alone.
void TestRepairCommands::fix_garbled_refuses()
{
    QFETCH(bool, with_editor);
    QFETCH(QString, text);
    TestHost host;
    CodeEditor editor;
    editor.setPlainText(QStringLiteral("kept"));
    _answerer->answer(QStringLiteral("OK"));
    host.target_override = with_editor ? &editor : nullptr;
    RepairCommands(host).fix_garbled_text();
    QCOMPARE(_answerer->seen().size(), qsizetype(1));
    QCOMPARE(_answerer->last().title, QStringLiteral("Fix Garbled Text"));
    QCOMPARE(_answerer->last().text, text);
    QCOMPARE(_answerer->last().icon, QStringLiteral("information"));
    QCOMPARE(editor.toPlainText(), QStringLiteral("kept"));
    QVERIFY(host.statuses.isEmpty());
}

void TestRepairCommands::fix_garbled_asks_before_dropping_changes()
{
    TestHost host;
    CodeEditor *editor = opened(
        host, _path(QStringLiteral("a.txt")), QByteArray("on disk\n"), QStringLiteral("utf-8"));
    editor->setPlainText(QStringLiteral("edited"));
    editor->document()->setModified(true);

    QString default_button;
    // The default button is read while the box is still open. '&' is removed because a platform
    // may add shortcut marks to the standard buttons.
    _answerer->answer(QStringLiteral("No"), [&](QWidget *w) {
        default_button
            = qobject_cast<QMessageBox *>(w)->defaultButton()->text().remove(QLatin1Char('&'));
    });
    RepairCommands(host).fix_garbled_text();
    QCOMPARE(_answerer->seen().size(), qsizetype(1));
    const SeenDialog question = _answerer->last();
    QCOMPARE(question.title, QStringLiteral("Unsaved Changes"));
    QCOMPARE(question.text,
             QStringLiteral("File has unsaved changes. These changes will be lost.\n\nContinue?"));
    QCOMPARE(question.buttons.size(), qsizetype(2));
    QVERIFY(question.buttons.contains(QStringLiteral("Yes")));
    QCOMPARE(default_button, QStringLiteral("No"));
    QCOMPARE(editor->toPlainText(), QStringLiteral("edited"));

    // Starts the count afresh: the second run has to show two dialogs of its own. Agreeing to lose
    // the changes only opens the preview; cancelling there still keeps the edited text and its
    // modified flag.
    _answerer->clear();
    _answerer->answer(QStringLiteral("Yes"));
    _answerer->answer(QStringLiteral("Cancel"));
    RepairCommands(host).fix_garbled_text();
    QCOMPARE(_answerer->seen().size(), qsizetype(2));
    QCOMPARE(_answerer->last().title, QStringLiteral("Fix Garbled Text - Preview Encodings"));
    QCOMPARE(editor->toPlainText(), QStringLiteral("edited"));
    QVERIFY(editor->document()->isModified());
    QVERIFY(host.statuses.isEmpty());
}

// `written_as` gives the bytes on disk and `opened_as` the wrong reading in the tab. `row` is the
// entry to choose, `encoding` the id the editor must then have, and `name` its spelling in the
// messages, where both byte orders of UTF-16 read "UTF-16" but UTF-32 keeps its order, as in
// "UTF-32-LE".
void TestRepairCommands::fix_garbled_reloads_in_chosen_encoding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written_as");
    QTest::addColumn<QString>("opened_as");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("name");
    QTest::newRow("UTF-8 file opened as Windows-1252") << quoted << "utf-8"
                                                       << "cp1252"
                                                       << "UTF-8"
                                                       << "utf-8"
                                                       << "UTF-8";
    QTest::newRow("Windows-1252 file opened as Latin-1 lost its quotes") << quoted << "cp1252"
                                                                         << "latin-1"
                                                                         << "Windows-1252 (CP1252)"
                                                                         << "cp1252"
                                                                         << "CP1252";
    // Detection knows UTF-32 without a mark by its NULs; read as UTF-16, only an emoji shows it.
    QTest::newRow("UTF-32 file without a mark holding an emoji, read as UTF-16")
        << QStringLiteral("ok \U0001F600\n") << "utf-32-le"
        << "utf-16-le"
        << "UTF-32 LE"
        << "utf-32-le"
        << "UTF-32-LE";
    // The end of this text is the bytes E9 00 0A 00. As UTF-8 the NULs are valid characters, but
    // E9 opens a three-byte sequence that 00 cannot continue, so the decoding has both NULs and a
    // replacement character.
    QTest::newRow("UTF-16 without mark opened as UTF-8")
        << QStringLiteral("caf\u00E9\n") << "utf-16-le"
        << "utf-8"
        << "UTF-16 LE"
        << "utf-16-le"
        << "UTF-16";
    QTest::newRow("UTF-32 LE is named with its byte order")
        << QStringLiteral("1 \u20AC\n") << "utf-32-le"
        << "latin-1"
        << "UTF-32 LE"
        << "utf-32-le"
        << "UTF-32-LE";
    // Read in the wrong order, the first letter "I", bytes 00 49, becomes U+4900, and the rest of
    // the text changes in the same way.
    QTest::newRow("UTF-16 big-endian with mark read little-endian") << quoted << "utf-16-be"
                                                                    << "utf-16-le"
                                                                    << "UTF-16 BE"
                                                                    << "utf-16-be"
                                                                    << "UTF-16";
    // The mark is the bytes EF BB BF, which Latin-1 decodes to three characters at the start of
    // the text. "UTF-8 with BOM" must read it as a mark and not as text.
    QTest::newRow("UTF-8 with mark") << quoted << "utf-8-sig"
                                     << "latin-1"
                                     << "UTF-8 with BOM"
                                     << "utf-8-sig"
                                     << "UTF-8-SIG";
}

void TestRepairCommands::fix_garbled_reloads_in_chosen_encoding()
{
    QFETCH(QString, text);
    QFETCH(QString, written_as);
    QFETCH(QString, opened_as);
    QFETCH(QString, row);
    QFETCH(QString, encoding);
    QFETCH(QString, name);
    const QString path = _path(QStringLiteral("garbled.txt"));
    const QByteArray bytes = encoded(text, written_as);
    if (opened_as == QLatin1String("detected")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        opened_as = load_text_file(path, QStringLiteral("utf-8")).encoding;
    }
    TestHost host;
    CodeEditor *editor = opened(host, path, bytes, opened_as);
    // If the wrong reading happened to equal the right one, the comparison after the reload would
    // prove nothing.
    QVERIFY(editor->toPlainText() != normalize_line_endings(text));
    // Leaves an undo step behind, so that the check after the reload can show the history is
    // really dropped. The flag is then lowered to keep the unsaved-changes question away.
    editor->insertPlainText(QStringLiteral("typed, then undone"));
    editor->document()->setModified(false);
    QVERIFY(editor->document()->isUndoAvailable());

    // Created after the setup, so that signals set off by opening the tab and typing are not
    // counted.
    QSignalSpy titles(&host.workspace(), &Workspace::title_changed);
    QSignalSpy encodings(&host.workspace(), &Workspace::encoding_changed);
    _answerer->answer(QStringLiteral("Use This Encoding"), choose_row(row));
    _answerer->answer(QStringLiteral("OK"));
    RepairCommands(host).fix_garbled_text();

    QCOMPARE(_answerer->seen().size(), qsizetype(2));
    const SeenDialog dialog = _answerer->seen().first();
    QCOMPARE(dialog.title, QStringLiteral("Fix Garbled Text - Preview Encodings"));
    QCOMPARE(dialog.text,
             QStringLiteral("Select the encoding that displays the text correctly.\nCurrent "
                            "encoding: ")
                 + opened_as.toUpper());
    QCOMPARE(dialog.buttons,
             (QStringList{QStringLiteral("Clean Artifacts"),
                          QStringLiteral("Use This Encoding"),
                          QStringLiteral("Cancel")}));

    QCOMPARE(editor->toPlainText(), normalize_line_endings(text));
    QCOMPARE(editor->state().encoding(), encoding);
    // The reload counts as opening the file again, so there is nothing to save and no undo back to
    // the misread text.
    QVERIFY(!editor->document()->isModified());
    QVERIFY(!editor->document()->isUndoAvailable());
    QVERIFY(!editor->title().startsWith(QLatin1Char('*')));
    QVERIFY(titles.count() > 0);
    QVERIFY(encodings.count() > 0);
    QCOMPARE(statuses(host),
             QStringList{QStringLiteral("\u2713 Fixed! Now using %1 encoding | 4000").arg(name)});
    const SeenDialog success = _answerer->last();
    QCOMPARE(success.title, QStringLiteral("Success"));
    QCOMPARE(success.icon, QStringLiteral("information"));
    QCOMPARE(success.text, garbled_previews::success_text(encoding, false));
    QVERIFY(success.text.contains(QStringLiteral("Encoding: ") + name + QLatin1Char('\n')));
}

void TestRepairCommands::fix_garbled_accepting_the_initial_row()
{
    const QString path = _path(QStringLiteral("le.txt"));
    TestHost host;
    CodeEditor *editor = opened(
        host, path, encoded(quoted, QStringLiteral("utf-16-le")), QStringLiteral("utf-16-le"));
    QString initial;
    // Nothing is selected here; the callback just notes the row the dialog preselected, so the
    // test shows what a user gets by pressing the button straight away.
    _answerer->answer(QStringLiteral("Use This Encoding"), [&](QWidget *w) {
        initial = w->findChild<QListWidget *>()->currentItem()->text();
    });
    _answerer->answer(QStringLiteral("OK"));
    RepairCommands(host).fix_garbled_text();
    // Detection reads the file so, and it reads without replacement.
    QCOMPARE(initial, QStringLiteral("UTF-16 LE (likely)"));
    QCOMPARE(editor->toPlainText(), quoted);
    QVERIFY(!editor->document()->isModified());
    QCOMPARE(editor->title(), QStringLiteral("le.txt"));
    QVERIFY(_answerer->last().text.endsWith(
        QStringLiteral("If you still see artifacts (squares), reopen this dialog and click 'Clean "
                       "Artifacts'.\n\nTo convert to UTF-8:\n1. Encoding menu \u2192 UTF-8\n2. "
                       "Save the file")));
}

// The sample holds nothing to remove, so the text stays equal to `quoted`, yet the document ends
// up modified. What counts is that the cleaned preview was accepted, and the status and the
// success text say so too.
void TestRepairCommands::fix_garbled_after_clean_artifacts()
{
    TestHost host;
    CodeEditor *editor = opened(host,
                                _path(QStringLiteral("c.txt")),
                                encoded(quoted, QStringLiteral("utf-8")),
                                QStringLiteral("utf-8"));
    _answerer->answer(QStringLiteral("Use This Encoding"),
                      [](QWidget *w) { button(w, QStringLiteral("Clean Artifacts"))->click(); });
    _answerer->answer(QStringLiteral("OK"));
    RepairCommands(host).fix_garbled_text();
    QCOMPARE(editor->toPlainText(), quoted);
    QVERIFY(editor->document()->isModified());
    QCOMPARE(editor->title(), QStringLiteral("*c.txt"));
    QCOMPARE(statuses(host),
             (QStringList{QStringLiteral("Artifacts removed from preview | 2000"),
                          QStringLiteral("\u2713 Fixed! Now using UTF-8 encoding (artifacts "
                                         "removed) | 4000")}));
    QCOMPARE(_answerer->last().text, garbled_previews::success_text(QStringLiteral("utf-8"), true));
}

// Choosing another row drops the cleaning, and coming back shows the plain decoding again, so the
// document is not modified and the final messages don't speak of removed artifacts.
void TestRepairCommands::fix_garbled_clean_then_other_row_and_back()
{
    TestHost host;
    CodeEditor *editor = opened(host,
                                _path(QStringLiteral("d.txt")),
                                encoded(quoted, QStringLiteral("utf-8")),
                                QStringLiteral("utf-8"));
    _answerer->answer(QStringLiteral("Use This Encoding"), [](QWidget *w) {
        button(w, QStringLiteral("Clean Artifacts"))->click();
        auto *list = w->findChild<QListWidget *>();
        // Row 0 is UTF-8, as the status below shows. Going by way of row 5 makes the return a real
        // change; QListWidget signals nothing when the row being set is already the current one.
        list->setCurrentRow(5);
        list->setCurrentRow(0);
    });
    _answerer->answer(QStringLiteral("OK"));
    RepairCommands(host).fix_garbled_text();
    QVERIFY(!editor->document()->isModified());
    QCOMPARE(statuses(host).last(),
             QStringLiteral("\u2713 Fixed! Now using UTF-8 encoding | 4000"));
    QCOMPARE(_answerer->last().text,
             garbled_previews::success_text(QStringLiteral("utf-8"), false));
}

// A file that cannot be read is not refused: the dialog opens with no rows and an empty preview,
// and Cancel leaves the text alone.
void TestRepairCommands::fix_garbled_unreadable_file()
{
    auto editor = std::make_unique<CodeEditor>();
    editor->setPlainText(QStringLiteral("still here"));
    editor->state().set_path(_path(QStringLiteral("gone.txt")));
    editor->document()->setModified(false);
    TestHost host;
    host.target_override = editor.get();
    // Neither start value can pass the checks below, so those checks also prove that the callback
    // ran.
    int rows = -1;
    QString preview = QStringLiteral("<unset>");
    _answerer->answer(QStringLiteral("Cancel"), [&](QWidget *w) {
        rows = w->findChild<QListWidget *>()->count();
        preview = w->findChild<QPlainTextEdit *>()->toPlainText();
    });
    RepairCommands(host).fix_garbled_text();
    QCOMPARE(rows, 0);
    QCOMPARE(preview, QString());
    QCOMPARE(_answerer->seen().size(), qsizetype(1));
    QCOMPARE(editor->toPlainText(), QStringLiteral("still here"));
    QVERIFY(host.statuses.isEmpty());
}

// Cancelled after the first of the eleven decodings: no dialog, the document as it was.
void TestRepairCommands::fix_garbled_cancelled_while_previewing()
{
    TestHost host;
    CodeEditor *editor = opened(host,
                                _path(QStringLiteral("quoted.txt")),
                                encoded(quoted, QStringLiteral("cp1252")),
                                QStringLiteral("cp1252"));
    // The hook cancels at the first report and counts them. A count of one shows that the command
    // stopped there instead of going on to the next decoding.
    int reports = 0;
    LongTask::set_report_hook([&reports](LongTask &task) {
        ++reports;
        task.cancel();
    });
    RepairCommands(host).fix_garbled_text();
    QCOMPARE(reports, 1);
    QVERIFY(_answerer->seen().isEmpty());
    QCOMPARE(editor->toPlainText(), quoted);
    QCOMPARE(editor->state().encoding(), QStringLiteral("cp1252"));
    QVERIFY(!editor->document()->isModified());
    QVERIFY(host.statuses.isEmpty());
}

void TestRepairCommands::fix_garbled_too_large_for_memory_data()
{
    QTest::addColumn<bool>("previews_fit");
    QTest::newRow("enough to open the file, not to preview it: refused") << false;
    QTest::newRow("enough for every preview: the dialog opens") << true;
}

// Puts a fixed figure in place of the free memory and checks both sides of the limit. Exactly the
// amount needed for the previews is enough; the smaller amount that suffices for opening the file
// brings a refusal with both figures in it.
void TestRepairCommands::fix_garbled_too_large_for_memory()
{
    QFETCH(bool, previews_fit);
    const QByteArray bytes = encoded(quoted, QStringLiteral("cp1252"));
    const QString path = _path(QStringLiteral("quoted.txt"));
    TestHost host;
    CodeEditor *editor = opened(host, path, bytes, QStringLiteral("cp1252"));
    const QString text = editor->toPlainText();
    memory_budget::LineBreakCounter breaks;
    breaks.add(bytes);
    const qint64 to_open = memory_budget::needed_to_open(bytes.size(), breaks.count());
    const qint64 to_preview = memory_budget::needed_with_copies(
        bytes.size(), breaks.count(), garbled_previews::copies(bytes));
    // Without a gap between the two amounts the refused row would have enough memory and test
    // nothing.
    QVERIFY(to_preview > to_open);
    const qint64 free_bytes = previews_fit ? to_preview : to_open;

    host.set_memory_free([free_bytes] { return std::optional<qint64>(free_bytes); });
    QSignalSpy encodings(&host.workspace(), &Workspace::encoding_changed);
    _answerer->answer(previews_fit ? QStringLiteral("Cancel") : QStringLiteral("OK"));
    RepairCommands(host).fix_garbled_text();
    QCOMPARE(_answerer->seen().size(), qsizetype(1));
    if (previews_fit) {
        QCOMPARE(_answerer->last().title, QStringLiteral("Fix Garbled Text - Preview Encodings"));
    } else {
        QCOMPARE(_answerer->last().title, QStringLiteral("Fix Garbled Text"));
        QCOMPARE(_answerer->last().icon, QStringLiteral("critical"));
        QCOMPARE(
            _answerer->last().text,
            QStringLiteral("The file is too large to preview in every encoding: it needs "
                           "about %1 of memory, and %2 are free.")
                .arg(memory_budget::size_text(to_preview), memory_budget::size_text(free_bytes)));
    }
    QCOMPARE(editor->toPlainText(), text);
    QCOMPARE(editor->state().path(), path);
    QCOMPARE(editor->state().encoding(), QStringLiteral("cp1252"));
    QVERIFY(!editor->document()->isModified());
    QVERIFY(host.statuses.isEmpty());
    QCOMPARE(encodings.count(), 0);
}

// ------------------------------------------------------------------ Remove Artifacts

void TestRepairCommands::remove_artifacts_boxes_data()
{
    QTest::addColumn<bool>("with_editor");
    QTest::addColumn<QString>("text");
    // Lists one button per dialog the row expects, so its length is also the expected number of
    // dialogs.
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("message");
    QTest::newRow("no target editor") << false << QString() << QStringList{QStringLiteral("OK")}
                                      << QStringLiteral("No file open.");
    QTest::newRow("empty document") << true << QString() << QStringList{QStringLiteral("OK")}
                                    << QStringLiteral("Document is empty.");
    // U+00A0, U+0085 and U+200C are all kept, so the command asks, is told to go on, and then
    // finds nothing to remove. That is why this row needs two answers.
    QTest::newRow("no-break space and NEL only")
        << true << QStringLiteral("a\u00A0b\u0085c\u200Cd")
        << QStringList{QStringLiteral("Yes"), QStringLiteral("OK")}
        << QStringLiteral("No artifacts found. Document is already clean.");
}

void TestRepairCommands::remove_artifacts_boxes()
{
    QFETCH(bool, with_editor);
    QFETCH(QString, text);
    QFETCH(QStringList, answers);
    QFETCH(QString, message);
    CodeEditor editor;
    editor.setPlainText(text);
    for (const QString &answer : answers)
        _answerer->answer(answer);
    TestHost host;
    host.target_override = with_editor ? &editor : nullptr;
    RepairCommands(host).remove_artifacts();
    QCOMPARE(_answerer->seen().size(), answers.size());
    QCOMPARE(_answerer->last().title, QStringLiteral("Remove Artifacts"));
    QCOMPARE(_answerer->last().text, message);
    // Compared through raw_text(), because toPlainText() would turn the no-break space into a
    // plain one and the row holding it could not match.
    QCOMPARE(raw_text(editor), text);
    QVERIFY(!editor.document()->isModified());
    QVERIFY(host.statuses.isEmpty());
}

// The box defaults to Yes, unlike the unsaved-changes question, whose default is No. Declining
// leaves the BEL in the text and the document unmodified.
void TestRepairCommands::remove_artifacts_declined()
{
    CodeEditor editor;
    editor.setPlainText(QStringLiteral("bell\u0007"));
    editor.document()->setModified(false);
    QString default_button;
    _answerer->answer(QStringLiteral("No"), [&](QWidget *w) {
        default_button
            = qobject_cast<QMessageBox *>(w)->defaultButton()->text().remove(QLatin1Char('&'));
    });
    TestHost host;
    host.target_override = &editor;
    RepairCommands(host).remove_artifacts();
    const SeenDialog question = _answerer->last();
    QCOMPARE(question.title, QStringLiteral("Remove Artifacts"));
    QCOMPARE(question.icon, QStringLiteral("question"));
    QCOMPARE(question.text,
             QStringLiteral("This will remove all control characters and invisible characters from "
                            "the document.\n\nExamples of what will be removed:\n\u2022 Null "
                            "bytes\n\u2022 Carriage returns (keeping newlines)\n\u2022 Control "
                            "characters that display as squares\n\u2022 Zero-width spaces\n\n"
                            "Continue?"));
    QCOMPARE(default_button, QStringLiteral("Yes"));
    QCOMPARE(editor.toPlainText(), QStringLiteral("bell\u0007"));
    QVERIFY(!editor.document()->isModified());
}

void TestRepairCommands::remove_artifacts_removes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cleaned");
    QTest::addColumn<int>("removed");
    // Control characters are removed one by one, not escape sequences as a whole: ESC goes and its
    // "[1m" stays. Two BEL and one ESC make 3.
    QTest::newRow("two BEL and one ESC")
        << QStringLiteral("ding\u0007\u0007 \u001B[1mbold") << QStringLiteral("ding [1mbold") << 3;
    // Of the four invisible characters U+200B alone is removed; U+200C, U+200D and U+FEFF stay,
    // hence a count of 1.
    QTest::newRow("a zero-width space typed after loading; joiners and marks stay")
        << QStringLiteral("a\u200Bb\u200Cc\u200Dd\uFEFFe")
        << QStringLiteral("ab\u200Cc\u200Dd\uFEFFe") << 1;
    // "hi\nyo" is five characters, ten bytes in UTF-16 LE, and every second byte is 0. Read as
    // UTF-8 that gives five NULs, and removing them leaves the text itself.
    QTest::newRow("UTF-16 text decoded as UTF-8 without normalising: its NULs")
        << text_codec::decode(encoded(QStringLiteral("hi\nyo"), QStringLiteral("utf-16-le")),
                              QStringLiteral("utf-8"))
               ->text
        << QStringLiteral("hi\nyo") << 5;
}

void TestRepairCommands::remove_artifacts_removes()
{
    QFETCH(QString, text);
    QFETCH(QString, cleaned);
    QFETCH(int, removed);
    TestHost host;
    CodeEditor &editor = *host.workspace().new_tab(host.workspace().left(), text);
    editor.state().set_path(_path(QStringLiteral("notes.txt")));
    editor.document()->setModified(false);
    _answerer->answer(QStringLiteral("Yes"));
    _answerer->answer(QStringLiteral("OK"));
    QSignalSpy titles(&host.workspace(), &Workspace::title_changed);
    RepairCommands(host).remove_artifacts();
    QCOMPARE(raw_text(editor), cleaned);
    QVERIFY(editor.document()->isModified());
    // The cleaned text replaces the whole document, so there is no step back to the old one; the
    // modified flag tells that the new text is still to be saved.
    QVERIFY(!editor.document()->isUndoAvailable());
    QCOMPARE(editor.title(), QStringLiteral("*notes.txt"));
    QVERIFY(titles.count() > 0);
    QCOMPARE(
        statuses(host),
        QStringList{QStringLiteral("\u2713 Removed %1 artifact character(s) | 4000").arg(removed)});
    QCOMPARE(_answerer->last().title, QStringLiteral("Success"));
    QCOMPARE(
        _answerer->last().text,
        QStringLiteral("Artifacts removed!\n\nRemoved %1 character(s)\n\nSave the file to keep "
                       "these changes.")
            .arg(removed));
}

// ------------------------------------------------------------------ Encoding diagnostics

void TestRepairCommands::diagnostics_boxes_data()
{
    QTest::addColumn<bool>("with_editor");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("no target editor")
        << false << QString() << QString() << QStringLiteral("No document is open.");
    QTest::newRow("clean document with a path")
        << true << "/tmp/notes.txt" << quoted
        << QStringLiteral("\u2713 No encoding issues detected in notes.txt");
    QTest::newRow("untitled document") << true << QString() << QString()
                                       << QStringLiteral("\u2713 No encoding issues detected in "
                                                         "Untitled");
    // A text wholly in Hangul counts as a real one. Two lone syllables within Latin words are
    // repaired as a misreading in the Auto-Repair rows further down.
    QTest::newRow("250 Hangul syllables are no issue")
        << true << QString() << QStringLiteral("\uAC00").repeated(250)
        << QStringLiteral("\u2713 No encoding issues detected in Untitled");
    // The document turns every CR into a block break, so no editor holds mixed line endings.
    QTest::newRow("Windows and Unix lines decoded together")
        << true << QString()
        << text_codec::decode(QByteArray("dos\r\nunix\nold mac\r"), QStringLiteral("cp1252"))->text
        << QStringLiteral("\u2713 No encoding issues detected in Untitled");
}

void TestRepairCommands::diagnostics_boxes()
{
    QFETCH(bool, with_editor);
    QFETCH(QString, path);
    QFETCH(QString, text);
    QFETCH(QString, message);
    CodeEditor editor;
    editor.state().set_path(path);
    editor.setPlainText(text);
    _answerer->answer(QStringLiteral("OK"));
    TestHost host;
    host.target_override = with_editor ? &editor : nullptr;
    RepairCommands(host).encoding_diagnostics();
    QCOMPARE(_answerer->seen().size(), qsizetype(1));
    QCOMPARE(_answerer->last().title, QStringLiteral("Encoding Diagnostics"));
    QCOMPARE(_answerer->last().text, message);
    QCOMPARE(_answerer->last().icon, QStringLiteral("information"));
}

void TestRepairCommands::diagnostics_dialog_rows_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("kinds");
    // One issue per misread character, not one per text: three curly quotes, the dash and three
    // accented letters make seven.
    QTest::newRow("UTF-8 opened as Windows-1252") << normalize_line_endings(
        text_codec::decode(encoded(quoted, QStringLiteral("utf-8")), QStringLiteral("cp1252"))
            ->text) << QStringList(7, QStringLiteral("Mojibake"));
    // Decoding with the byte order given keeps the mark as U+FEFF at the start. The issue is
    // called "UTF-8 BOM" although this mark came from UTF-16.
    QTest::newRow("UTF-16 with mark decoded little-endian and pasted")
        << text_codec::decode(encoded(quoted, QStringLiteral("utf-16")),
                              QStringLiteral("utf-16-le"))
               ->text
        << QStringList{QStringLiteral("UTF-8 BOM")};
    // The five NULs in this text are reported as one issue, unlike the mojibake above.
    QTest::newRow("UTF-16 decoded as UTF-8 and pasted")
        << text_codec::decode(encoded(QStringLiteral("ab\ncd"), QStringLiteral("utf-16-le")),
                              QStringLiteral("utf-8"))
               ->text
        << QStringList{QStringLiteral("Null Bytes")};
}

void TestRepairCommands::diagnostics_dialog_rows()
{
    QFETCH(QString, text);
    QFETCH(QStringList, kinds);
    CodeEditor editor;
    editor.state().set_path(QStringLiteral("/tmp/notes.txt"));
    editor.setPlainText(text);
    editor.document()->setModified(false);
    QStringList rows;
    _answerer->answer(QStringLiteral("Close"), [&](QWidget *w) {
        auto *list = w->findChild<QListWidget *>();
        for (int i = 0; i < list->count(); ++i)
            rows.append(list->item(i)->text());
    });
    TestHost host;
    host.target_override = &editor;
    RepairCommands(host).encoding_diagnostics();

    const SeenDialog dialog = _answerer->last();
    QCOMPARE(dialog.title, QStringLiteral("Encoding Issues \u2014 notes.txt"));
    QCOMPARE(dialog.text,
             QStringLiteral("<b>Found %1 encoding issue(s) in notes.txt</b>\nClick 'Attempt "
                            "Auto-Repair' to automatically fix detected issues.")
                 .arg(kinds.size()));
    QCOMPARE(dialog.buttons,
             (QStringList{QStringLiteral("\U0001F527 Attempt Auto-Repair"),
                          QStringLiteral("\U0001F4CB Copy Report"),
                          QStringLiteral("Close")}));
    QStringList expected;
    // The expected rows come from detect() itself, which ties the dialog to the detector. `kinds`
    // is the independent part: it sets the number of issues and the kinds allowed among them.
    for (const auto &issue : encoding_issues::detect(text)) {
        QVERIFY(kinds.contains(issue.kind));
        expected.append(encoding_issues::row_text(issue));
    }
    QCOMPARE(rows, expected);
    QCOMPARE(rows.size(), kinds.size());
    QCOMPARE(raw_text(editor), text);
    QVERIFY(!editor.document()->isModified());
    QVERIFY(host.statuses.isEmpty());
}

void TestRepairCommands::diagnostics_repair_and_undo_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("repaired");
    QTest::addColumn<int>("repairs");
    // The curly quotes come back as straight ones. The closing one is E2 80 9D in UTF-8, and 9D
    // has no character in Windows-1252, so its repair gives a straight quote followed by U+FFFD.
    // The dash and the accents come back as they were, which makes seven repairs.
    QTest::newRow("UTF-8 opened as Windows-1252")
        << normalize_line_endings(text_codec::decode(encoded(quoted, QStringLiteral("utf-8")),
                                                     QStringLiteral("cp1252"))
                                      ->text)
        << QStringLiteral(
               "It's \"done\"\uFFFD \u2013 caf\u00E9 \u00E0 la m\u00E8re.\nSecond line.\n")
        << 7;
    // All five NULs go in one repair: like the report, the count is by issue, not by character.
    QTest::newRow("UTF-16 decoded as UTF-8 and pasted")
        << text_codec::decode(encoded(QStringLiteral("ab\ncd"), QStringLiteral("utf-16-le")),
                              QStringLiteral("utf-8"))
               ->text
        << QStringLiteral("ab\ncd") << 1;
    // The bytes 0D 0A read as one little-endian unit give U+0A0D, and 00 0D gives U+0D00. Both are
    // dropped without a line break in their place. The mark is one repair, and the pairs together
    // are the other. The no-break space stays.
    QTest::newRow("mark and marker pairs around a no-break space")
        << QStringLiteral("\uFEFFone\u0A0D\u0D00\u00A0two") << QStringLiteral("one\u00A0two") << 2;
}

void TestRepairCommands::diagnostics_repair_and_undo()
{
    QFETCH(QString, text);
    QFETCH(QString, repaired);
    QFETCH(int, repairs);
    CodeEditor editor;
    editor.state().set_path(QStringLiteral("/tmp/notes.txt"));
    editor.setPlainText(text);
    editor.document()->setModified(false);
    _answerer->answer(QStringLiteral("\U0001F527 Attempt Auto-Repair"));
    _answerer->answer(QStringLiteral("OK"));
    TestHost host;
    host.target_override = &editor;
    RepairCommands(host).encoding_diagnostics();

    QCOMPARE(_answerer->seen().size(), qsizetype(2));
    QCOMPARE(_answerer->last().title, QStringLiteral("Repair Complete"));
    QVERIFY(
        _answerer->last().text.startsWith(QStringLiteral("\u2713 Repairs Applied Successfully")));
    QCOMPARE(raw_text(editor), repaired);
    QVERIFY(editor.document()->isModified());
    QCOMPARE(editor.title(), QStringLiteral("*notes.txt"));
    QCOMPARE(statuses(host),
             QStringList{QStringLiteral("Repaired %1 encoding issue(s) | 4000").arg(repairs)});

    // The repair is a single undo step: one undo brings back the whole text, and nothing is left
    // to undo. Fix Garbled Text and Remove Artifacts differ here, as they drop the history.
    editor.undo();
    QCOMPARE(raw_text(editor), text);
    QVERIFY(!editor.document()->isUndoAvailable());
}

// `repairs` says whether Auto-Repair has anything to do; when it is false the text must come out
// unchanged.
void TestRepairCommands::fix_text_matches_auto_repair_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("repairs");
    // Makes mojibake the usual way: the text's UTF-8 bytes are read in a one-byte code page. The
    // conversion to QString matters, since decode() returns a proxy that still needs the local
    // decoder.
    const auto misread = [](const QString &text, const char *icu_name) {
        QStringDecoder decoder(icu_name);
        return QString(decoder.decode(text.toUtf8()));
    };
    QTest::newRow("French and German as Windows-1252, with an em dash")
        << misread(QStringLiteral("Na\u00EFve fa\u00E7ade \u2014 25\u00B0C, sch\u00F6n, "
                                  "Stra\u00DFe, 5\u20AC, caf\u00E9 \u00E0 la m\u00E8re.\n"),
                   "windows-1252")
        << true;
    QTest::newRow("Russian as Windows-1251")
        << misread(QStringLiteral("\u041F\u0440\u0438\u0432\u0435\u0442, \u043C\u0438\u0440!\n"),
                   "windows-1251")
        << true;
    QTest::newRow("a short Korean note")
        << QStringLiteral("\uD68C\uC758\uB294 3\uC2DC\uC5D0 \uC2DC\uC791\uD569\uB2C8\uB2E4.\n")
        << false;
    // These scripts share the Unicode blocks that U+0D00 and U+0A0D fall in, so ordinary text in
    // them must not be mistaken for misread line breaks.
    QTest::newRow("Malayalam and Gurmukhi") << QStringLiteral(
        "\u0D2E\u0D32\u0D2F\u0D3E\u0D33\u0D02 \u0A2A\u0A70\u0A1C\u0A3E\u0A2C\u0A40\n")
                                            << false;
    // Hangul inside Latin words counts as a misreading, while the Korean note above, where Hangul
    // makes up the words, is left alone.
    QTest::newRow("Hangul scattered by a UTF-16 misread")
        << QStringLiteral("Hel\uAC00lo wor\uB098ld\n") << true;
}

// The command line gives exactly what Auto-Repair gives in the window, for the same file.
void TestRepairCommands::fix_text_matches_auto_repair()
{
    // Writes the row's text as UTF-8, so any mojibake is in the file itself, and repairs it twice:
    // once by the program with --fix-text, whose standard output is taken as the result, and once
    // through the diagnostics dialog.
    QFETCH(QString, text);
    QFETCH(bool, repairs);
    const QString path = _path(QStringLiteral("notes.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    file.close();

    QProcess process;
    process.start(qEnvironmentVariable("VEXLIN_BINARY_DIR") + QStringLiteral("/vexlin"),
                  {QStringLiteral("--fix-text"), path});
    QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));
    QVERIFY2(process.waitForFinished(20000), "vexlin --fix-text did not finish in 20 s");
    QCOMPARE(process.exitCode(), 0);
    const QString printed = QString::fromUtf8(process.readAllStandardOutput());

    CodeEditor editor;
    editor.state().set_path(path);
    // The editor gets the text as the loader reads the file, not the row's string, so the window
    // starts from what loading the file gives.
    LoadedText loaded = load_text_file(path, QStringLiteral("utf-8"), std::nullopt);
    QVERIFY(loaded.ok);
    editor.setPlainText(loaded.text);
    editor.document()->setModified(false);
    TestHost host;
    host.target_override = &editor;
    // With something to repair there are two dialogs, the issue list and the result box; without,
    // a single box that says so. An answer too many would fail in cleanup().
    if (repairs)
        _answerer->answer(QStringLiteral("\U0001F527 Attempt Auto-Repair"));
    _answerer->answer(QStringLiteral("OK"));
    RepairCommands(host).encoding_diagnostics();
    QCOMPARE(_answerer->last().title,
             repairs ? QStringLiteral("Repair Complete") : QStringLiteral("Encoding Diagnostics"));
    QCOMPARE(raw_text(editor), printed);
    // Guards against both sides agreeing on doing nothing: the output must differ from the loaded
    // text exactly when the row expects a repair.
    QCOMPARE(printed != loaded.text, repairs);
}

void TestRepairCommands::diagnostics_copy_report()
{
    CodeEditor editor;
    editor.setPlainText(with_nuls(QStringLiteral("a~~~")));
    // Cleared first, so that text left on the clipboard from before can't pass for the report.
    QGuiApplication::clipboard()->clear();
    // Copy Report leaves the dialog open, so it is clicked from the callback and the dialog is
    // then closed with its own button.
    _answerer->answer(QStringLiteral("Close"), [](QWidget *w) {
        button(w, QStringLiteral("\U0001F4CB Copy Report"))->click();
    });
    TestHost host;
    host.target_override = &editor;
    RepairCommands(host).encoding_diagnostics();
    const QStringList lines = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), qsizetype(9));
    QCOMPARE(lines[1], QStringLiteral("File: Untitled"));
    QCOMPARE(lines[4], QStringLiteral("[INFO] Null Bytes"));
    QCOMPARE(lines[5], QStringLiteral("  Found 3 null bytes (possible binary data)"));
    QCOMPARE(lines[8], QStringLiteral("Total issues: 1"));
    QCOMPARE(statuses(host), QStringList{QStringLiteral("Report copied to clipboard | 2000")});
}

// ------------------------------------------------------------------ Whole texts, in the background

// Fix Garbled Text and Remove Artifacts leave the editor as if its text had been set afresh:
// the same lines and no undo history, whatever the size.
void TestRepairCommands::whole_text_replacement_as_a_fresh_text_data()
{
    QTest::addColumn<bool>("fix_garbled");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("status");

    const QString fixed = QStringLiteral("\u2713 Fixed! Now using UTF-8 encoding");
    QTest::newRow("Fix Garbled Text: an empty line and a last line break")
        << true << QStringLiteral("caf\u00E9\n\nend\n") << QStringLiteral("caf\u00E9\n\nend\n")
        << fixed;
    QString lines;
    for (int i = 0; i < 40000; ++i)
        lines += QStringLiteral("caf\u00E9 line %1\n").arg(i);
    QTest::newRow("Fix Garbled Text: more lines than one piece of the build holds")
        << true << lines << lines << fixed;
    // One line of 300001 characters, then a last line with no break after it. A build that added a
    // break at the end of a piece or of the text would give a different block count.
    const QString long_line = QString(300000, QLatin1Char('x')) + QStringLiteral("\u00E9\nend");
    QTest::newRow("Fix Garbled Text: one line longer than a piece, no last line break")
        << true << long_line << long_line << fixed;

    const QString removed = QStringLiteral("\u2713 Removed %1 artifact character(s)");
    // Two changes but a count of 1: the BEL is removed, while U+2028 is replaced by '\n' and not
    // counted.
    QTest::newRow("Remove Artifacts: a line separator becomes a break, a no-break space stays")
        << false << QStringLiteral("a\u0007\u2028b\u00A0c\n\n") << QStringLiteral("a\nb\u00A0c\n\n")
        << removed.arg(1);
    // Both strings are built in step with one BEL per line, so 40000 lines give 40000 removals.
    QString bells;
    QString quiet;
    for (int i = 0; i < 40000; ++i) {
        bells += QStringLiteral("bell\u0007 %1\n").arg(i);
        quiet += QStringLiteral("bell %1\n").arg(i);
    }
    QTest::newRow("Remove Artifacts: more lines than one piece of the build holds")
        << false << bells << quiet << removed.arg(40000);
}

void TestRepairCommands::whole_text_replacement_as_a_fresh_text()
{
    QFETCH(bool, fix_garbled);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(QString, status);
    TestHost host;
    // Fix Garbled Text needs a misread file on disk, so UTF-8 bytes are opened as Latin-1. Remove
    // Artifacts works on the text in the editor and gets it directly, with no file behind it.
    CodeEditor *editor = fix_garbled ? opened(host,
                                              _path(QStringLiteral("text.txt")),
                                              encoded(text, QStringLiteral("utf-8")),
                                              QStringLiteral("latin-1"))
                                     : host.workspace().new_tab(host.workspace().left(), text);
    editor->state().set_path(_path(QStringLiteral("text.txt")));
    // Typing and undoing leaves the text as it was but a redo step behind, which shows at the end
    // that the redo history goes as well as the undo history.
    editor->insertPlainText(QStringLiteral("\u0007typed"));
    editor->undo();
    editor->document()->setModified(false);
    QVERIFY(editor->document()->isRedoAvailable());
    const QString encoding = editor->state().encoding();

    _answerer->answer(fix_garbled ? QStringLiteral("Use This Encoding") : QStringLiteral("Yes"),
                      fix_garbled ? choose_row(QStringLiteral("UTF-8")) : nullptr);
    _answerer->answer(QStringLiteral("OK"));
    if (fix_garbled)
        RepairCommands(host).fix_garbled_text();
    else
        RepairCommands(host).remove_artifacts();

    // A bare QPlainTextEdit given the expected text is the yardstick. toRawText() and the block
    // count are compared too, as toPlainText() would hide a wrong separator or a changed no-break
    // space.
    QPlainTextEdit fresh;
    fresh.setPlainText(expected);
    QCOMPARE(editor->toPlainText(), fresh.toPlainText());
    QCOMPARE(editor->document()->toRawText(), fresh.document()->toRawText());
    QCOMPARE(editor->blockCount(), fresh.blockCount());
    QCOMPARE(editor->document()->isModified(), !fix_garbled);
    QCOMPARE(editor->title(),
             (fix_garbled ? QString() : QStringLiteral("*")) + QStringLiteral("text.txt"));
    QCOMPARE(editor->state().encoding(), fix_garbled ? QStringLiteral("utf-8") : encoding);
    QVERIFY(!editor->document()->isUndoAvailable());
    QVERIFY(!editor->document()->isRedoAvailable());
    QCOMPARE(statuses(host), QStringList{status + QStringLiteral(" | 4000")});
    QCOMPARE(_answerer->seen().size(), qsizetype(2));
    QCOMPARE(_answerer->last().title, QStringLiteral("Success"));
    // The new text is editable as any other: one edit, one undo.
    editor->insertPlainText(QStringLiteral("more"));
    editor->undo();
    QCOMPARE(editor->toPlainText(), fresh.toPlainText());
}

// The user cancels the progress dialog (here its hook, in the phase the row names): the document
// stays as it was, with its undo history, and no result box follows.
void TestRepairCommands::cancelled_work_changes_nothing_data()
{
    QTest::addColumn<Cancelled>("command");
    // Picks the phase by thread: the new document is built in a worker thread, while reading the
    // text and putting in the repaired lines report from the main thread.
    QTest::addColumn<bool>("in_worker");
    QTest::addColumn<QStringList>("answers");
    QTest::newRow("Fix Garbled Text: while the chosen decoding becomes a document")
        << Cancelled::fix_garbled_apply << true << QStringList{QStringLiteral("Use This Encoding")};
    QTest::newRow("Remove Artifacts: while the text is read")
        << Cancelled::removal << false << QStringList{QStringLiteral("Yes")};
    QTest::newRow("Remove Artifacts: while the cleaned text becomes a document")
        << Cancelled::removal << true << QStringList{QStringLiteral("Yes")};
    QTest::newRow("Encoding Diagnostics: while the text is read")
        << Cancelled::diagnostics << false << QStringList();
    // The two Auto-Repair rows queue Close because the repair button is clicked from inside the
    // callback, and the dialog is still there to be closed after the cancelled repair.
    QTest::newRow("Auto-Repair: while the text is read")
        << Cancelled::auto_repair << false << QStringList{QStringLiteral("Close")};
    QTest::newRow("Auto-Repair: while the repaired lines go in")
        << Cancelled::auto_repair_apply << false << QStringList{QStringLiteral("Close")};
}

void TestRepairCommands::cancelled_work_changes_nothing()
{
    QFETCH(Cancelled, command);
    QFETCH(bool, in_worker);
    QFETCH(QStringList, answers);
    TestHost host;
    // UTF-8 read as Windows-1252: mojibake for the diagnostics, a typed BEL for the removal.
    CodeEditor *editor = opened(host,
                                _path(QStringLiteral("quoted.txt")),
                                encoded(quoted, QStringLiteral("utf-8")),
                                QStringLiteral("cp1252"));
    const QString opened_text = editor->toPlainText();
    // One insertion, one undo step. It has to survive the cancelled command, where a finished
    // Remove Artifacts would have dropped it.
    editor->insertPlainText(QStringLiteral("\u0007typed"));
    editor->document()->setModified(false);
    const QString text = editor->toPlainText();
    const int undo_steps = editor->document()->availableUndoSteps();
    QCOMPARE(undo_steps, 1);

    int cancels = 0;
    // Sets the hook only when called, so that work before the phase under test, such as decoding
    // the previews, runs to its end.
    const auto cancel_from_now_on = [&, in_worker] {
        LongTask::set_report_hook([&, in_worker](LongTask &task) {
            // The repair's edits have begun to go in once the text differs.
            if (command == Cancelled::auto_repair_apply && editor->toPlainText() == text)
                return;
            // True when the report comes from the kind of thread the row names: one from a worker
            // is cancelled if in_worker is true, one from the main thread if it is false, and the
            // others are let through.
            if ((QThread::currentThread() != qApp->thread()) == in_worker) {
                ++cancels;
                task.cancel();
            }
        });
    };
    for (const QString &answer : std::as_const(answers)) {
        _answerer->answer(answer, [&, command](QWidget *dialog) {
            cancel_from_now_on();
            if (command == Cancelled::auto_repair || command == Cancelled::auto_repair_apply) {
                // click() returns once the repair has been cancelled, so the text can be compared
                // at once. The dialog then takes the queued Close.
                button(dialog, QStringLiteral("\U0001F527 Attempt Auto-Repair"))->click();
                QCOMPARE(editor->toPlainText(), text);
            }
        });
    }
    RepairCommands commands(host);
    switch (command) {
    case Cancelled::fix_garbled_apply:
        commands.fix_garbled_text();
        break;
    case Cancelled::removal:
        commands.remove_artifacts();
        break;
    case Cancelled::diagnostics:
        // The text is read before any dialog opens, so there is no callback to set the hook from.
        cancel_from_now_on();
        commands.encoding_diagnostics();
        break;
    case Cancelled::auto_repair:
    case Cancelled::auto_repair_apply:
        commands.encoding_diagnostics();
        break;
    }

    // Without this check the test would pass if the phase never reported. The count may exceed
    // one, as the hook stays set and a task may report again before it stops.
    QVERIFY(cancels > 0);
    QCOMPARE(_answerer->seen().size(), answers.size());
    QCOMPARE(editor->toPlainText(), text);
    QCOMPARE(editor->state().encoding(), QStringLiteral("cp1252"));
    QVERIFY(!editor->document()->isModified());
    // Comparing the number of steps and then undoing once shows that the history is both there and
    // usable.
    QCOMPARE(editor->document()->availableUndoSteps(), undo_steps);
    QVERIFY(host.statuses.isEmpty());
    editor->undo();
    QCOMPARE(editor->toPlainText(), opened_text);
}

VEXLIN_TEST_MAIN(TestRepairCommands)
#include "tst_repaircommands.moc"
