// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "app/actiontable.h"
#include "app/editormain.h"
#include "codecs/encodingnames.h"
#include "dialoganswerer.h"
#include "documents/documentcommands.h"
#include "documents/documentload.h"
#include "documents/documentpaths.h"
#include "documents/textsaver.h"
#include "editor/codeeditor.h"
#include "loading.h"
#include "smalldisk.h"
#include "tasks/longtask.h"
#include "testenv.h"
#include "workspace/workspace.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <atomic>

#include <unistd.h>

namespace {

// Returns the ids whose menu action is checked, in the order of menu_encoding_ids(). Tests compare
// the whole list, so a second mark left on by mistake fails them just as a missing one does.
QStringList checked_encodings(const EditorMain &w)
{
    QStringList out;
    for (const QString &id : menu_encoding_ids()) {
        if (w.action(ActionTable::encoding_id(id))->isChecked())
            out.append(id);
    }
    return out;
}

// A file that its worker reads and builds in several pieces, each reported.
QString write_large_file(const QTemporaryDir &dir, const QString &name, char mark)
{
    // Each line is 24 characters plus its number, so the 60000 lines come to 1,728,890 bytes. The
    // running number makes every line different: a piece lost, doubled or swapped while loading
    // shows up when the text is compared. The mark tells two such files apart.
    QByteArray bytes;
    for (int i = 0; i < 60000; ++i)
        bytes += QByteArray("line ") + QByteArray::number(i) + ' ' + mark + " of a large file\n";
    return vexlin_write_file(dir, name, bytes);
}

// Gives null both when no load runs and when several do, so that a test cannot pause the wrong one
// by accident. With several running, the caller has to pick from running_loads() itself.
DocumentLoad *only_load(const DocumentCommands &documents)
{
    const QList<DocumentLoad *> loads = documents.running_loads();
    return loads.size() == 1 ? loads.first() : nullptr;
}

// Holds a load's worker at its first progress report below 100 % until resumed, so that the
// test acts on a load that is surely halfway: a load starts from the event loop, after the
// command that made it has returned. Resumes on going, before the window waits for it.
class LoadPause
{
public:
    // The direct connection runs the lambda in the thread that emits the signal. That is what
    // makes acquire() stop the worker; run in the window's thread, it would block the event loop
    // the test needs. The lambda keeps a pointer to this object, which is why copying and moving
    // are disabled.
    explicit LoadPause(DocumentLoad *load)
    {
        QObject::connect(
            load,
            &DocumentLoad::progress,
            load,
            [this](int percent) {
                // The 100 % test comes first, so a final report never uses up the one hold.
                // exchange() returns the old value: a first report of 12 finds false and goes on
                // to block, and a later one of 25 finds true and passes straight through.
                if (percent >= 100 || _held.exchange(true))
                    return;
                // Set before acquire(), which does not return until resume(). The other way round,
                // a test waiting for reached() would never see the worker stop.
                _reached.store(true);
                _resume.acquire();
            },
            Qt::DirectConnection);
    }
    // A failing QVERIFY returns from the test in the middle, past any explicit resume(). The
    // destructor then lets the worker go. Tests declare the pause after the window, so it is
    // destroyed first and the window does not wait for a blocked worker.
    ~LoadPause() { resume(); }
    Q_DISABLE_COPY_MOVE(LoadPause)

    bool reached() const { return _reached.load(); }
    void resume()
    {
        // Releases a single permit however often it is called, so an explicit resume() followed by
        // the destructor adds no second one. Called before the worker reports anything, it leaves
        // the permit in the semaphore, and the later acquire() passes without blocking.
        if (!_resumed.exchange(true))
            _resume.release();
    }

private:
    // The flags are atomic because the worker's thread and the test's thread both use them.
    std::atomic<bool> _held = false;
    std::atomic<bool> _reached = false;
    std::atomic<bool> _resumed = false;
    // Starts with no permits, so the first acquire() blocks until resume() releases one.
    QSemaphore _resume;
};

} // namespace

// Qt Test runs the private slots in the order they are declared and calls a test once for each row
// of the slot named like it with "_data" added. Most tests build their own window in a temporary
// folder. Boxes and dialogs are answered from a queue in DialogAnswerer, so the answers must be
// queued before the call that opens the box, and in the order the boxes come.
class TestDocumentCommands : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row. Several tests store values
    // such as keep_line_endings or default_encoding, and without the clearing the next row would
    // start from them.
    void init() { vexlin_clear_settings(); }

    void mode_by_extension_data();
    void mode_by_extension();
    void open_status_message_data();
    void open_status_message();
    void open_bad_input_data();
    void open_bad_input();
    void open_binary_and_empty_files();
    void save_round_trips_data();
    void save_round_trips();
    void open_then_save_gives_the_same_bytes_data();
    void open_then_save_gives_the_same_bytes();
    void save_normalises_only_the_written_text();
    void line_endings_shown_and_saved_data();
    void line_endings_shown_and_saved();
    void keeping_line_endings_is_remembered_and_applies_at_once();
    void save_reports_size_data();
    void save_reports_size();
    void marks_of_utf16_and_utf32_files_are_kept();
    void save_failure_keeps_document_modified();
    void save_failure_on_full_file_system_keeps_old_file();
    void save_as_into_full_disk_fails_with_the_reason();
    void save_asks_when_the_file_changes_while_it_is_written_data();
    void save_asks_when_the_file_changes_while_it_is_written();
    void cancelled_save_writes_nothing();
    void save_failure_in_read_only_folder();
    void file_open_several_files_into_target_pane();
    void save_as_remembers_folder_and_path();
    void default_encoding_from_settings_saves_new_documents_data();
    void default_encoding_from_settings_saves_new_documents();
    void close_untitled_modified_tab_goes_through_save_as();
    void close_unmodified_tab_asks_nothing();
    void close_window_saves_first_and_cancels_on_second();
    void close_window_when_the_folder_vanished();
    void encoding_label_and_check_marks_data();
    void encoding_label_and_check_marks();
    void set_encoding_on_document();
    void set_encoding_without_document();
    void cancelled_load_leaves_nothing_behind_data();
    void cancelled_load_leaves_nothing_behind();
    void command_on_loading_tab_says_still_loading_data();
    void command_on_loading_tab_says_still_loading();
    void two_files_load_at_once();
    void messages_keep_the_order_of_the_paths();
};

void TestDocumentCommands::mode_by_extension_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("mode");
    // The extension is compared without regard to case.
    QTest::newRow("upper-case .PY") << "/x/SCRIPT.PY"
                                    << "python";
    QTest::newRow(".pyw") << "/x/tool.pyw"
                          << "python";
    QTest::newRow(".txt") << "/x/notes.txt"
                          << "plain text";
    // The extension has to match as a whole; one that merely begins with ".py" does not count.
    QTest::newRow(".pyi is not python") << "/x/module.pyi"
                                        << "plain text";
    QTest::newRow("no extension") << "/x/Makefile"
                                  << "plain text";
    // Dots at the start of a name do not begin an extension, so ".py" and "..py" have none. In
    // ".config.py" the second dot comes after other characters, and the part behind it counts.
    QTest::newRow("a name that is only .py") << "/x/.py"
                                             << "plain text";
    QTest::newRow("leading dots do not count") << "/x/..py"
                                               << "plain text";
    QTest::newRow("hidden file with an extension") << "/x/.config.py"
                                                   << "python";
    // Just the last part of the path is looked at. A search for the last dot in the whole path
    // would find "py/README" here.
    QTest::newRow("dot in the folder only") << "/x/pkg.py/README"
                                            << "plain text";
}

void TestDocumentCommands::mode_by_extension()
{
    // The paths need not exist: the mode is taken from the name alone, with no window and no file.
    QFETCH(QString, path);
    QFETCH(QString, mode);
    QCOMPARE(mode_for_path(path), mode);
}

void TestDocumentCommands::open_status_message_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("default_encoding");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("message");
    // The rule behind these rows: a message appears when the encoding found is neither utf-8 nor
    // the user's default, since those two are what the user expects.
    QTest::newRow("utf-8 file: no message") << QByteArray("caf\xc3\xa9\n") << "utf-8"
                                            << "utf-8"
                                            << "";
    QTest::newRow("utf-8 file while the default is cp1252: no message")
        << QByteArray("caf\xc3\xa9\n") << "cp1252"
        << "utf-8"
        << "";
    // 0xE9 opens a three-byte sequence in UTF-8, but "!" cannot continue one, so these bytes are
    // not valid UTF-8 and another encoding has to be found.
    QTest::newRow("latin-1 file") << QByteArray("caf\xe9!") << "utf-8"
                                  << "latin-1"
                                  << "Opened with LATIN-1 encoding";
    // The three bytes EF BB BF are the UTF-8 mark. They give an encoding of their own, utf-8-sig,
    // and unlike plain utf-8 it is announced.
    QTest::newRow("utf-8 with a mark") << QByteArray("\xef\xbb\xbfhi") << "utf-8"
                                       << "utf-8-sig"
                                       << "Opened with UTF-8-SIG encoding";
    QTest::newRow("latin-1 file while latin-1 is the default: no message")
        << QByteArray("caf\xe9!") << "latin-1"
        << "latin-1"
        << "";
}

void TestDocumentCommands::open_status_message()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, default_encoding);
    QFETCH(QString, encoding);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = vexlin_write_file(dir, QStringLiteral("f.txt"), bytes);
    EditorMain w;
    // Set before the file is opened, because the default decides whether the load has anything to
    // announce.
    w.settings().default_encoding = default_encoding;
    CodeEditor *ed = w.documents().open_in(w.workspace().left(), path);
    QVERIFY(vexlin_loaded(ed));
    QVERIFY(ed);
    QCOMPARE(ed->state().encoding(), encoding);
    QCOMPARE(ed->state().path(), path);
    QVERIFY(!ed->document()->isModified());
    QCOMPARE(w.workspace().left()->tabText(0), QStringLiteral("f.txt"));
    QCOMPARE(w.statusBar()->currentMessage(), message);
    // Opening a file also makes it the target, the document that menu commands act on.
    QCOMPARE(w.target(), ed);
}

void TestDocumentCommands::open_bad_input_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a missing file") << "missing";
    // A line longer than the editor lays out opens in the large-file view instead: see the
    // view's tests.
}

void TestDocumentCommands::open_bad_input()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    // Neither path can be read as a file: the first is the temporary folder itself, the second was
    // never created.
    const QString path
        = kind == QLatin1String("folder") ? dir.path() : dir.filePath(QStringLiteral("gone.txt"));
    EditorMain w;
    DialogAnswerer answerer;
    // Queued before the call, as the error box may already come up inside open_in(), before it
    // returns.
    answerer.answer(QStringLiteral("OK"));
    // Both outcomes are allowed: null when the path is refused at once, or an editor whose tab
    // disappears when its load fails.
    CodeEditor *ed = w.documents().open_in(w.workspace().left(), path);
    // A file that is read first gets its tab, which goes when the load refuses the text.
    if (ed)
        QTRY_COMPARE(w.workspace().left()->count(), 0);
    else
        QCOMPARE(w.workspace().left()->count(), 0);
    QVERIFY(vexlin_no_loads(w.documents()));
    // Exactly one box: a failure must not be reported both by the command and by its load.
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.last().title, QStringLiteral("Open Error"));
    QCOMPARE(answerer.last().icon, QStringLiteral("critical"));
    QVERIFY(!answerer.last().text.isEmpty());
}

void TestDocumentCommands::open_binary_and_empty_files()
{
    QTemporaryDir dir;
    QByteArray binary;
    // 37 is odd, so the factor runs through all 256 byte values before repeating: 11, 48, 85 and
    // so on. The 4096 bytes hold each value 16 times, zero bytes and invalid UTF-8 included.
    for (int i = 0; i < 4096; ++i)
        binary.append(char((i * 37 + 11) & 0xff));
    const QString bin = vexlin_write_file(dir, QStringLiteral("blob.bin"), binary);
    const QString empty = vexlin_write_file(dir, QStringLiteral("empty.txt"), QByteArray());
    EditorMain w;
    CodeEditor *a = w.documents().open_in(w.workspace().left(), bin);
    QVERIFY(vexlin_loaded(a));
    QVERIFY(a);
    // Which text the bytes turn into is left open; it matters that the file opens and shows
    // something.
    QVERIFY(!a->toPlainText().isEmpty());
    CodeEditor *b = w.documents().open_in(w.workspace().left(), empty);
    QVERIFY(vexlin_loaded(b));
    QVERIFY(b);
    QCOMPARE(b->toPlainText(), QString());
    // An empty file offers no bytes to judge an encoding by; with the settings cleared it must
    // count as utf-8.
    QCOMPARE(b->state().encoding(), QStringLiteral("utf-8"));
    QCOMPARE(w.workspace().left()->tabText(1), QStringLiteral("empty.txt"));
}

void TestDocumentCommands::save_round_trips_data()
{
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<QString>("new_encoding"); // empty: keep the detected one
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("utf-8 unchanged")
        << QByteArray("a\xc3\xa9\nb\n") << "" << QByteArray("a\xc3\xa9\nb\n");
    // With cleared settings the line endings of a file are not kept, so even an untouched document
    // is written with LF.
    QTest::newRow("CR LF becomes LF")
        << QByteArray("one\r\ntwo\r\n") << "" << QByteArray("one\ntwo\n");
    QTest::newRow("utf-8-sig keeps its mark")
        << QByteArray("\xef\xbb\xbfx\n") << "" << QByteArray("\xef\xbb\xbfx\n");
    // The generic utf-16 writes the mark FF FE and then the low byte first: "h" is 68 00 and "i"
    // is 69 00.
    QTest::newRow("utf-8 converted to utf-16 gains FF FE")
        << QByteArray("hi") << "utf-16" << QByteArray::fromHex("fffe68006900");
    QTest::newRow("utf-8 converted to utf-32")
        << QByteArray("h") << "utf-32" << QByteArray::fromHex("fffe000068000000");
    // The two bytes C3 A9 are one character, so one "?" takes their place, not two.
    QTest::newRow("utf-8 converted to ascii writes ? for e acute")
        << QByteArray("caf\xc3\xa9") << "ascii" << QByteArray("caf?");
    // Windows-1252 has the euro sign at 0x80, so this needs no replacement and raises no question.
    QTest::newRow("utf-8 converted to cp1252 euro")
        << QByteArray("\xe2\x82\xac") << "cp1252" << QByteArray("\x80");
    // Latin-1 has no euro sign but does have e acute, at E9. Just the first of the two characters
    // is lost.
    QTest::newRow("utf-8 converted to latin-1 writes ? for euro")
        << QByteArray("\xe2\x82\xac\xc3\xa9") << "latin-1" << QByteArray("?\xe9");
    // The mark belongs to the encoding the file was read with. Picking utf-16-be drops it and
    // leaves 00 68 00 69.
    QTest::newRow("utf-16 with mark, converted to utf-16-be from the menu: table rule, no mark")
        << QByteArray::fromHex("fffe68006900") << "utf-16-be" << QByteArray::fromHex("00680069");
}

void TestDocumentCommands::save_round_trips()
{
    QFETCH(QByteArray, original);
    QFETCH(QString, new_encoding);
    // These bytes also tell the test whether a question will come: no original holds a "?", so one
    // in the result stands for a replaced character.
    QFETCH(QByteArray, expected);
    QTemporaryDir dir;
    const QString path = vexlin_write_file(dir, QStringLiteral("doc.txt"), original);
    EditorMain w;
    DialogAnswerer answerer;
    CodeEditor *ed = w.documents().open_in(w.workspace().left(), path);
    QVERIFY(vexlin_loaded(ed));
    QVERIFY(ed);
    // Changing the encoding of an open document shows a box, so its answer has to be waiting
    // before set_encoding() is called.
    if (!new_encoding.isEmpty()) {
        answerer.answer(QStringLiteral("OK"));
        w.set_encoding(new_encoding);
    }
    // Writing "?" in place of a character asks first; Save Anyway writes it as before.
    if (expected.contains('?'))
        answerer.answer(QStringLiteral("Save Anyway"));
    QVERIFY(w.documents().save(ed));
    QCOMPARE(vexlin_read_file(path), expected);
    QVERIFY(!ed->document()->isModified());
    QCOMPARE(w.workspace().left()->tabText(0), QStringLiteral("doc.txt"));
}

void TestDocumentCommands::open_then_save_gives_the_same_bytes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");

    // "I want to read these books.", with a ZWNJ in "want" and one in "books".
    const QString persian
        = QStringLiteral("\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645 \u0627\u06CC\u0646 "
                         "\u06A9\u062A\u0627\u0628\u200C\u0647\u0627 \u0631\u0627 "
                         "\u0628\u062E\u0648\u0627\u0646\u0645.\n");
    QTest::newRow("Persian with ZWNJ inside words") << "persian.txt" << persian.toUtf8() << "utf-8"
                                                    << "UTF-8" << persian;
    const QString emoji = QStringLiteral("family: \U0001F468\u200D\U0001F469\u200D\U0001F467\n");
    QTest::newRow("emoji sequence joined by ZWJ") << "emoji.txt" << emoji.toUtf8() << "utf-8"
                                                  << "UTF-8" << emoji;
    // A form feed must come back as an ordinary character of its line: neither dropped as white
    // space nor turned into another line break.
    const QString python = QStringLiteral(
        "import os\n\f\ndef first():\n    return 1\n\f\ndef second():\n    return 2\n");
    QTest::newRow("Python with form feeds between functions")
        << "pages.py" << python.toUtf8() << "utf-8"
        << "UTF-8" << python;
    const QString ascii = QStringLiteral("print('hello')\nx = 1\n");
    // utf16() gives the units in the machine's own byte order, which is low byte first on a
    // little-endian machine. The 21 characters make 42 bytes, every second one zero, and no mark
    // says so.
    QTest::newRow("UTF-16 LE without a mark stays without one")
        << "le.txt" << QByteArray(reinterpret_cast<const char *>(ascii.utf16()), ascii.size() * 2)
        << "utf-16-le"
        << "UTF-16" << ascii;
    // Four units of four bytes: A, line feed, U+1F600, line feed. The emoji is a single unit in
    // the file but a surrogate pair in a QString, so the two lengths differ.
    QTest::newRow("UTF-32 BE without a mark")
        << "be.txt" << QByteArray::fromHex("000000410000000a0001f6000000000a") << "utf-32-be"
        << "UTF-32" << QStringLiteral("A\n\U0001F600\n");
    // The line has 16 bytes, so its length alone would allow UTF-16. The byte 0x80 is the euro
    // sign in Windows-1252 and a control character in Latin-1, which makes cp1252 the better
    // reading.
    QTest::newRow("Windows-1252 of even length, not read as UTF-16")
        << "cafe.txt" << QByteArray("Caf\xe9 cr\xe8me: 5 \x80\n") << "cp1252"
        << "CP1252" << QStringLiteral("Caf\u00E9 cr\u00E8me: 5 \u20AC\n");
}

// Opened and saved at once with Ctrl+S, as a user would: the file must come back byte for byte.
void TestDocumentCommands::open_then_save_gives_the_same_bytes()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    QFETCH(QString, label);
    QFETCH(QString, text);
    QTemporaryDir dir;
    const QString path = vexlin_write_file(dir, name, bytes);
    EditorMain w;
    CodeEditor *ed = w.documents().open_in(w.workspace().left(), path);
    QVERIFY(vexlin_loaded(ed));
    QVERIFY(ed);
    QCOMPARE(ed->state().encoding(), encoding);
    QCOMPARE(w.encoding_label()->text(), label);
    QCOMPARE(ed->toPlainText(), text);
    QVERIFY(!ed->document()->isModified());
    QCOMPARE(w.workspace().left()->tabText(0), name);
    // The save below goes through the menu action, which works on the target, so the target has to
    // be this editor.
    QCOMPARE(w.target(), ed);
    w.action(QStringLiteral("save_act"))->trigger();
    // Compared as spaced hex, so that a failure prints the differing bytes readably, zero bytes
    // and marks included.
    QCOMPARE(vexlin_read_file(path).toHex(' '), bytes.toHex(' '));
    QCOMPARE(ed->state().encoding(), encoding);
}

void TestDocumentCommands::line_endings_shown_and_saved_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("keep");    // the setting to keep each file's line endings
    QTest::addColumn<QString>("pick"); // the style the user picks before saving; empty: none
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<QString>("label_after");

    // The label says what the file on disk has; the checked action says what the next save will
    // write. The two differ whenever a save would convert the file, as with a CR LF file while
    // endings are not kept.
    const QByteArray crlf("one\r\ntwo\r\nthree\r\nfour\r\nfive\r\nsix\r\n");
    // Holds all three kinds of line ending, so there is no single style that could be kept.
    const QByteArray mixed("one\r\ntwo\nthree\rfour\r\n");
    const QString lf_act = QStringLiteral("line_ending_lf_act");
    const QString crlf_act = QStringLiteral("line_ending_crlf_act");
    const QString cr_act = QStringLiteral("line_ending_cr_act");
    QTest::newRow("CR LF file: LF by default")
        << crlf << false << QString() << "CRLF" << lf_act
        << QByteArray("one\ntwo\nthree\nfour\nfive\nsix\n") << "LF";
    QTest::newRow("CR LF file kept: byte for byte")
        << crlf << true << QString() << "CRLF" << crlf_act << crlf << "CRLF";
    QTest::newRow("CR file kept") << QByteArray("a\rb\r") << true << QString() << "CR" << cr_act
                                  << QByteArray("a\rb\r") << "CR";
    // In UTF-16 the line ending is 0D 00 0A 00, with zeros between its two characters. It can be
    // recognised in the decoded text but not by looking for the bytes 0D 0A.
    QTest::newRow("UTF-16 CR LF file kept")
        << QByteArray::fromHex("fffe61000d000a0062000d000a00") << true << QString() << "CRLF"
        << crlf_act << QByteArray::fromHex("fffe61000d000a0062000d000a00") << "CRLF";
    QTest::newRow("UTF-8 CR LF file kept")
        << QByteArray("caf\xc3\xa9\r\nb") << true << QString() << "CRLF" << crlf_act
        << QByteArray("caf\xc3\xa9\r\nb") << "CRLF";
    // Keeping has no style to go by here, so the save falls back to LF and makes all the lines
    // alike.
    QTest::newRow("mixed file: LF, also when kept")
        << mixed << true << QString() << "Mixed" << lf_act << QByteArray("one\ntwo\nthree\nfour\n")
        << "LF";
    QTest::newRow("mixed file saved as CR LF")
        << mixed << false << crlf_act << "Mixed" << lf_act
        << QByteArray("one\r\ntwo\r\nthree\r\nfour\r\n") << "CRLF";
    QTest::newRow("LF file saved as CR") << QByteArray("x\ny\n") << false << cr_act << "LF"
                                         << lf_act << QByteArray("x\ry\r") << "CR";
    // A style picked by hand goes before the setting to keep the file's own.
    QTest::newRow("CR LF file kept, LF picked")
        << crlf << true << lf_act << "CRLF" << crlf_act
        << QByteArray("one\ntwo\nthree\nfour\nfive\nsix\n") << "LF";
}

// Saved with Ctrl+S, as a user would; inside the editor the lines end in LF whatever the file had.
void TestDocumentCommands::line_endings_shown_and_saved()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, keep);
    QFETCH(QString, pick);
    QFETCH(QString, label);
    QFETCH(QString, checked);
    QFETCH(QByteArray, saved);
    QFETCH(QString, label_after);
    {
        // Written before the window is built, because the window takes the setting over when it
        // starts. The block ends the QSettings object first, which writes out its changes.
        QSettings settings(QStringLiteral("QuorvelSoftware"), QStringLiteral("Vexlin"));
        settings.setValue(QStringLiteral("keep_line_endings"), keep);
    }
    QTemporaryDir dir;
    const QString path = vexlin_write_file(dir, QStringLiteral("doc.txt"), bytes);
    EditorMain w;
    QCOMPARE(w.action(QStringLiteral("keep_line_endings_act"))->isChecked(), keep);
    CodeEditor *ed = w.documents().open_in(w.workspace().left(), path);
    QVERIFY(vexlin_loaded(ed));
    QCOMPARE(w.line_ending_label()->text(), label);
    QVERIFY(w.action(checked)->isChecked());
    QVERIFY(!ed->toPlainText().contains(QLatin1Char('\r')));
    QVERIFY(!ed->document()->isModified());
    if (!pick.isEmpty()) {
        w.action(pick)->trigger();
        QVERIFY(w.action(pick)->isChecked());
        // Until saved, the label says what the file has.
        QCOMPARE(w.line_ending_label()->text(), label);
    }
    // Picking a style is an unsaved change when it differs from the one already due. On the kept
    // CR LF file, picking LF sets the modified flag; with nothing picked the document stays clean.
    QCOMPARE(ed->document()->isModified(), !pick.isEmpty() && pick != checked);
    w.action(QStringLiteral("save_act"))->trigger();
    QCOMPARE(vexlin_read_file(path).toHex(' '), saved.toHex(' '));
    // After the save the label follows what was written: "Mixed" becomes "CRLF" in the row that
    // picks CR LF.
    QCOMPARE(w.line_ending_label()->text(), label_after);
    QVERIFY(!ed->toPlainText().contains(QLatin1Char('\r')));
}

void TestDocumentCommands::keeping_line_endings_is_remembered_and_applies_at_once()
{
    QTemporaryDir dir;
    const QString crlf = vexlin_write_file(dir, QStringLiteral("crlf.txt"), "a\r\nb\r\n");
    const QString lf = vexlin_write_file(dir, QStringLiteral("lf.txt"), "a\nb\n");
    {
        // The first window lives in a block of its own, so it is gone before the second is built.
        // What the second one knows about the setting can then come from the stored settings
        // alone.
        EditorMain w;
        CodeEditor *kept = w.documents().open_in(w.workspace().left(), crlf);
        QVERIFY(vexlin_loaded(kept));
        QCOMPARE(kept->state().line_ending(), LineEnding::Lf);
        // The new tab becomes the target, so label and menu now speak of it and no longer of the
        // CR LF file.
        CodeEditor *fresh = w.workspace().new_tab(w.workspace().left());
        QCOMPARE(w.line_ending_label()->text(), QStringLiteral("LF"));
        // Turning the setting on reaches documents that are already open: the CR LF file switches
        // from LF back to its own style, while the new document has no file style and stays at LF.
        w.action(QStringLiteral("keep_line_endings_act"))->trigger();
        // The open CR LF document keeps its endings now, and nothing needs saving for that.
        QCOMPARE(kept->state().line_ending(), LineEnding::CrLf);
        QVERIFY(!kept->document()->isModified());
        QCOMPARE(fresh->state().line_ending(), LineEnding::Lf);
        // The checked style belongs to the target, so the file has to be made the target again
        // before its mark can be seen.
        w.workspace().set_target(kept);
        QVERIFY(w.action(QStringLiteral("line_ending_crlf_act"))->isChecked());
        QSettings settings(QStringLiteral("QuorvelSoftware"), QStringLiteral("Vexlin"));
        QCOMPARE(settings.value(QStringLiteral("keep_line_endings")).toBool(), true);
    }
    EditorMain w;
    QVERIFY(w.action(QStringLiteral("keep_line_endings_act"))->isChecked());
    // Keeping means the file's own style, not CR LF as such: an LF file stays LF with the setting
    // on.
    CodeEditor *ed = w.documents().open_in(w.workspace().left(), lf);
    QVERIFY(vexlin_loaded(ed));
    QCOMPARE(ed->state().line_ending(), LineEnding::Lf);
    QVERIFY(w.action(QStringLiteral("line_ending_lf_act"))->isChecked());
}

void TestDocumentCommands::save_normalises_only_the_written_text()
{
    QTemporaryDir dir;
    const QString path = vexlin_write_file(dir, QStringLiteral("nbsp.txt"), QByteArray("a b"));
    EditorMain w;
    CodeEditor *ed = w.documents().open_in(w.workspace().left(), path);
    QVERIFY(vexlin_loaded(ed));
    ed->selectAll();
    // On saving, U+00A0 becomes a plain space and U+200B is left out: the five characters typed
    // become the four bytes "a bc". The document itself must keep all five, or saving would change
    // the text under the user's cursor.
    ed->insertPlainText(QStringLiteral("a\u00A0b\u200Bc"));
    QVERIFY(w.documents().save(ed));
    QCOMPARE(vexlin_read_file(path), QByteArray("a bc"));
    // toPlainText() reads U+00A0 as a space; the block holds what the user sees.
    QCOMPARE(ed->document()->firstBlock().text(), QStringLiteral("a\u00A0b\u200Bc"));
    QVERIFY(!ed->document()->isModified());
}

void TestDocumentCommands::save_reports_size_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("message");
    // With an empty document the size is that of the mark alone: none for utf-8 and utf-16-le,
    // three bytes for utf-8-sig, four for utf-32.
    QTest::newRow("empty utf-8") << "e.txt"
                                 << "utf-8"
                                 << QStringLiteral("\u2713 Saved: e.txt (UTF-8, 0 bytes)");
    QTest::newRow("empty utf-8-sig")
        << "e.txt"
        << "utf-8-sig" << QStringLiteral("\u2713 Saved: e.txt (UTF-8-SIG, 3 bytes)");
    QTest::newRow("empty utf-32") << "e.txt"
                                  << "utf-32"
                                  << QStringLiteral("\u2713 Saved: e.txt (UTF-32, 4 bytes)");
    QTest::newRow("empty utf-16-le")
        << "e.txt"
        << "utf-16-le" << QStringLiteral("\u2713 Saved: e.txt (UTF-16-LE, 0 bytes)");
    // With chained arg() calls a "%1" inside the file name would itself be taken for a place to
    // fill in. The name has to reach the message untouched.
    QTest::newRow("name holding %1 stays as it is")
        << "50%1 off.txt"
        << "utf-8" << QStringLiteral("\u2713 Saved: 50%1 off.txt (UTF-8, 0 bytes)");
}

void TestDocumentCommands::save_reports_size()
{
    QFETCH(QString, name);
    QFETCH(QString, encoding);
    QFETCH(QString, message);
    QTemporaryDir dir;
    EditorMain w;
    CodeEditor *ed = w.workspace().new_tab(w.workspace().left());
    // The path is put straight into the state, so save() has somewhere to write and opens no Save
    // As dialog.
    ed->state().set_path(dir.filePath(name));
    ed->state().set_encoding(encoding);
    QVERIFY(w.documents().save(ed));
    QCOMPARE(w.statusBar()->currentMessage(), message);
}

void TestDocumentCommands::marks_of_utf16_and_utf32_files_are_kept()
{
    // The letter A in UTF-16 and UTF-32, each in both byte orders. The UTF-32 mark FF FE 00 00
    // begins with the UTF-16 mark FF FE, so the longer one has to be tried first; read as UTF-16,
    // the third file would be a NUL, an A and another NUL.
    const QList<QByteArray> files = {QByteArray::fromHex("fffe4100"),
                                     QByteArray::fromHex("feff0041"),
                                     QByteArray::fromHex("fffe000041000000"),
                                     QByteArray::fromHex("0000feff00000041")};
    QTemporaryDir dir;
    for (const QByteArray &bytes : files) {
        const QString path = vexlin_write_file(dir, QStringLiteral("marked.txt"), bytes);
        // The files share one name, so each gets its own window, which is gone before the next
        // file is written over the last.
        EditorMain w;
        CodeEditor *ed = w.documents().open_in(w.workspace().left(), path);
        QVERIFY(vexlin_loaded(ed));
        QVERIFY(ed);
        QCOMPARE(ed->toPlainText(), QStringLiteral("A"));
        QVERIFY(w.documents().save(ed));
        QCOMPARE(vexlin_read_file(path).toHex(), bytes.toHex());
    }
}

void TestDocumentCommands::save_failure_keeps_document_modified()
{
    QTemporaryDir dir;
    const QString blocker = vexlin_write_file(dir, QStringLiteral("plain-file"), QByteArray("x"));
    // One path lies in a folder that does not exist, the other goes through a plain file as if it
    // were a folder. Both fail for root too, which a test built on permissions alone would not.
    const QStringList bad_paths = {dir.filePath(QStringLiteral("missing/folder/a.txt")),
                                   blocker + QStringLiteral("/a.txt")};
    for (const QString &path : bad_paths) {
        EditorMain w;
        DialogAnswerer answerer;
        CodeEditor *ed = w.workspace().new_tab(w.workspace().left(), QStringLiteral("work"));
        ed->state().set_path(path);
        answerer.answer(QStringLiteral("OK"));
        QVERIFY(!w.documents().save(ed));
        QCOMPARE(answerer.last().title, QStringLiteral("Save Error"));
        QCOMPARE(answerer.last().icon, QStringLiteral("critical"));
        QVERIFY(answerer.last().text.startsWith(QStringLiteral("Failed to save file:\n")));
        // The fixed opening, with its line break, is 21 characters long. Anything beyond that is
        // the reason, which must not be empty.
        QVERIFY(answerer.last().text.size() > 21);
        QVERIFY(ed->document()->isModified());
        // The star marks unsaved work and has to survive the failed save; the title already
        // follows the path.
        QCOMPARE(w.workspace().left()->tabText(0), QStringLiteral("*a.txt"));
    }
    // An identifier that names no encoding fails the save the same way.
    EditorMain w;
    DialogAnswerer answerer;
    CodeEditor *ed = w.workspace().new_tab(w.workspace().left(), QStringLiteral("work"));
    ed->state().set_path(dir.filePath(QStringLiteral("k.txt")));
    ed->state().set_encoding(QStringLiteral("klingon"));
    answerer.answer(QStringLiteral("OK"));
    QVERIFY(!w.documents().save(ed));
    QCOMPARE(answerer.last().title, QStringLiteral("Save Error"));
    // Here the folder is writable and the encoding alone is at fault, so the save must fail before
    // it leaves an empty file behind.
    QVERIFY(!QFile::exists(ed->state().path()));
}

void TestDocumentCommands::save_failure_on_full_file_system_keeps_old_file()
{
    QTemporaryDir dir;
    const QString mount_point = dir.filePath(QStringLiteral("small"));
    QVERIFY(QDir().mkpath(mount_point));
    QProcess mount;
    // A 64 KB file system in memory gives a disk that really fills up, without touching the
    // machine's own.
    mount.start(QStringLiteral("mount"),
                {QStringLiteral("-t"),
                 QStringLiteral("tmpfs"),
                 QStringLiteral("-o"),
                 QStringLiteral("size=64k"),
                 QStringLiteral("tmpfs"),
                 mount_point});
    if (!mount.waitForFinished(10000) || mount.exitStatus() != QProcess::NormalExit
        || mount.exitCode() != 0) {
        // Only root may mount; the test command in CI runs as root, where this must work.
        QVERIFY2(::geteuid() != 0, mount.readAllStandardError().constData());
        QSKIP("mounting a small file system needs root: run as root to cover a full disk");
    }
    // Created once the mount has worked, so nothing is unmounted that was never mounted. Locals
    // are destroyed in reverse order: the window goes first, then the mount, and the temporary
    // folder last, when it can be removed.
    const auto unmount
        = qScopeGuard([&] { QProcess::execute(QStringLiteral("umount"), {mount_point}); });
    const QByteArray old_content("the old file\n");
    const QString path = mount_point + QStringLiteral("/keep.txt");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(old_content);
    }
    EditorMain w;
    DialogAnswerer answerer;
    CodeEditor *ed = w.documents().open_in(w.workspace().left(), path);
    QVERIFY(vexlin_loaded(ed));
    QVERIFY(ed);
    ed->selectAll();
    // 204,800 bytes, more than three times what the file system can hold, so the write must run
    // out of space.
    ed->insertPlainText(QString(200 * 1024, QLatin1Char('x')));
    answerer.answer(QStringLiteral("OK"));
    QVERIFY(!w.documents().save(ed));
    QCOMPARE(answerer.last().title, QStringLiteral("Save Error"));
    // The old file survives although the new text did not fit, so it must not be cut short before
    // the new bytes are safely written.
    QCOMPARE(vexlin_read_file(path), old_content);
    QVERIFY(ed->document()->isModified());
    // Hidden files are listed too, so a half-written temporary file left beside the old one would
    // show.
    QCOMPARE(QDir(mount_point).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("keep.txt")});
}

// A small file fits in the write buffer: a write into a full disk fails only when it is flushed,
// and that failure too must stop the save before the file takes its place.
void TestDocumentCommands::default_encoding_from_settings_saves_new_documents_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // Cyrillic letters take one byte each in cp1251: six letters and the line feed make seven
    // bytes.
    QTest::newRow("cp1251") << "cp1251" << QStringLiteral("\u041F\u0440\u0438\u0432\u0435\u0442\n")
                            << QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2\n");
    // Each of the two characters takes two bytes in Shift_JIS, 93 FA and 96 7B. The second byte of
    // a pair can lie in the ASCII range, as 7B does.
    QTest::newRow("shift_jis") << "shift_jis" << QStringLiteral("\u65E5\u672C\n")
                               << QByteArray("\x93\xFA\x96\x7B\n");
    // The literal is split because "a" is a hex digit: written together, "\xAAa" would be read as
    // one longer escape.
    QTest::newRow("iso-8859-16") << "iso-8859-16" << QStringLiteral("\u0218a\n")
                                 << QByteArray("\xAA"
                                               "a\n");
}

// An identifier of the legacy encodings kept as the default for new files: a new document gets
// it from the stored settings, and saving it writes that encoding without a question.
void TestDocumentCommands::default_encoding_from_settings_saves_new_documents()
{
    QFETCH(QString, encoding);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    {
        QSettings settings(QStringLiteral("QuorvelSoftware"), QStringLiteral("Vexlin"));
        // Stored before the window exists, so the test takes the same way as a user who restarts
        // the program with this default.
        settings.setValue(QStringLiteral("default_encoding"), encoding);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("new.txt"));
    EditorMain w;
    QCOMPARE(w.settings().default_encoding, encoding);
    CodeEditor *ed = w.workspace().new_tab(w.workspace().left(), text);
    QCOMPARE(ed->state().encoding(), encoding);
    DialogAnswerer answerer;
    // The new document has no path, so the file dialog is the one question to expect.
    answerer.answer_file(path);
    QVERIFY(w.documents().save_as(ed));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
    QCOMPARE(ed->state().encoding(), encoding);
    QCOMPARE(answerer.seen().size(), qsizetype(1)); // the file dialog alone
    QVERIFY(answerer.unexpected().isEmpty());
}

void TestDocumentCommands::save_as_into_full_disk_fails_with_the_reason()
{
    QTemporaryDir dir;
    // Declared before the window, so the window is destroyed while the small disk still exists.
    SmallDisk disk(dir.filePath(QStringLiteral("full")), QStringLiteral("64k"));
    if (!disk.mounted()) {
        // Only root may mount; the test command in CI runs as root, where this must work.
        QVERIFY2(::geteuid() != 0, disk.reason().constData());
        QSKIP("mounting a small file system needs root: run as root to cover a full disk");
    }
    // The disk is full before the save starts, so even this short text of 14 bytes finds no room.
    QVERIFY(disk.fill(QStringLiteral("filler")));
    const QString path = disk.path(QStringLiteral("saved.txt"));
    EditorMain w;
    DialogAnswerer answerer;
    CodeEditor *ed = w.workspace().new_tab(w.workspace().left(), QStringLiteral("precious work\n"));
    answerer.answer_file(path);
    answerer.answer(QStringLiteral("OK"));
    QVERIFY(!w.documents().save_as(ed));
    QCOMPARE(answerer.last().title, QStringLiteral("Save Error"));
    // The whole message is compared: it has to name the file and pass on the system's own reason,
    // not just say that saving failed.
    QCOMPARE(answerer.last().text,
             QStringLiteral("Failed to save file:\n%1: No space left on device").arg(path));
    QVERIFY(ed->document()->isModified());
    // The document takes the chosen path even though the save failed, and the star in the title
    // shows that the text is not on disk yet.
    QCOMPARE(ed->state().path(), path);
    QCOMPARE(w.workspace().left()->tabText(0), QStringLiteral("*saved.txt"));
    // No empty or partial saved.txt may remain beside the filler.
    QCOMPARE(QDir(disk.path(QString())).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("filler")});
}

void TestDocumentCommands::save_asks_when_the_file_changes_while_it_is_written_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("overwrite: the new text replaces the other program's") << "Overwrite" << true;
    QTest::newRow("cancel: the other program's text stays, the work stays unsaved")
        << "Cancel" << false;
}

// Another program writes the file after the save looked at it and before the new bytes take its
// place (here: while the save reads the document's text).
void TestDocumentCommands::save_asks_when_the_file_changes_while_it_is_written()
{
    QFETCH(QString, answer);
    QFETCH(bool, replaced);
    QTemporaryDir dir;
    const QString path = vexlin_write_file(dir, QStringLiteral("a.txt"), QByteArray("old\n"));
    EditorMain w;
    DialogAnswerer answerer;
    CodeEditor *ed = w.documents().open_in(w.workspace().left(), path);
    QVERIFY(vexlin_loaded(ed));
    ed->selectAll();
    ed->insertPlainText(QStringLiteral("mine\n"));
    bool written = false;
    // The hook runs when a long task reports progress, here while the save reads the text.
    // exchange() lets just the first report write the file, so later reports do not change it
    // again. The new content is 21 bytes against the old 4, so the change shows in the size and
    // not merely in the time.
    LongTask::set_report_hook([&](LongTask &) {
        if (!std::exchange(written, true))
            vexlin_write_file(dir, QStringLiteral("a.txt"), QByteArray("theirs, a bit longer\n"));
    });
    // The hook is shared by all long tasks and refers to locals of this test, so it has to be
    // removed on every way out, a failed check included. Declared after those locals, the guard
    // runs before they are destroyed.
    const auto unhook = qScopeGuard([] { LongTask::set_report_hook({}); });
    answerer.answer(answer);
    if (!replaced) // the file changed under unsaved work: the watcher asks about that too
        answerer.answer(QStringLiteral("Keep Mine"));
    // Cancel makes save() return false, which tells a caller such as a closing tab that the work
    // is still unsaved.
    QCOMPARE(w.documents().save(ed), replaced);
    QVERIFY(written);
    QCOMPARE(answerer.seen().first().title, QStringLiteral("Overwrite Changed File"));
    // The watcher's question arrives through the event loop after save() has returned, so the test
    // waits until the queued answers are used up.
    QTRY_COMPARE_WITH_TIMEOUT(answerer.pending(), 0, 10000);
    QCOMPARE(vexlin_read_file(path),
             replaced ? QByteArray("mine\n") : QByteArray("theirs, a bit longer\n"));
    QCOMPARE(ed->document()->isModified(), !replaced);
    // Whichever answer is given, the file prepared for the save must not stay in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("a.txt")});
}

// A save cancelled while it reads the document's text leaves the file and the document as they
// were, and says it did not save, so that a close does not discard the work.
void TestDocumentCommands::cancelled_save_writes_nothing()
{
    QTemporaryDir dir;
    const QString path = vexlin_write_file(dir, QStringLiteral("a.txt"), QByteArray("old\n"));
    EditorMain w;
    DialogAnswerer answerer;
    CodeEditor *ed = w.documents().open_in(w.workspace().left(), path);
    QVERIFY(vexlin_loaded(ed));
    ed->selectAll();
    // 450,000 characters, enough for reading the text to be a task that reports progress and can
    // be cancelled on the way.
    ed->insertPlainText(QStringLiteral("new line\n").repeated(50'000));
    QVERIFY(ed->document()->isModified());
    LongTask::set_report_hook([](LongTask &task) { task.cancel(); });
    const bool saved = w.documents().save(ed);
    // Removed before the result is checked: a failing QVERIFY returns at once and would leave a
    // hook that cancels the saves of later tests. The second save below also needs it gone.
    LongTask::set_report_hook({});
    QVERIFY(!saved);
    QCOMPARE(vexlin_read_file(path), QByteArray("old\n"));
    QVERIFY(ed->document()->isModified());
    // Cancelling is the user's own choice, so no error box follows.
    QVERIFY(answerer.seen().isEmpty());
    // Not cancelled, the same save writes it all.
    QVERIFY(w.documents().save(ed));
    QCOMPARE(vexlin_read_file(path), QStringLiteral("new line\n").repeated(50'000).toUtf8());
    QVERIFY(!ed->document()->isModified());
}

void TestDocumentCommands::save_failure_in_read_only_folder()
{
    QTemporaryDir dir;
    QString path;
    // Each branch sets its own way of undoing what it did, and one guard below runs it whichever
    // branch was taken.
    std::function<void()> restore;
    if (::geteuid() == 0) {
        // Root writes past folder permissions; a file system mounted read-only stops it too.
        const QString mount_point = dir.filePath(QStringLiteral("ro"));
        QVERIFY(QDir().mkpath(mount_point));
        QCOMPARE(QProcess::execute(QStringLiteral("mount"),
                                   {QStringLiteral("-t"),
                                    QStringLiteral("tmpfs"),
                                    QStringLiteral("-o"),
                                    QStringLiteral("size=64k"),
                                    QStringLiteral("tmpfs"),
                                    mount_point}),
                 0);
        // Takes a copy of mount_point, because the local variable ends with this block, long
        // before the function is called.
        restore = [mount_point] {
            QProcess::execute(QStringLiteral("umount"), {mount_point});
        };
        path = mount_point + QStringLiteral("/ro.txt");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old\n");
        file.close();
        // The file has to be written first; after the remount nothing on the file system can be
        // changed.
        QCOMPARE(
            QProcess::execute(QStringLiteral("mount"),
                              {QStringLiteral("-o"), QStringLiteral("remount,ro"), mount_point}),
            0);
    } else {
        path = vexlin_write_file(dir, QStringLiteral("ro.txt"), QByteArray("old\n"));
        // Without the write permission the folder still lets its files be listed and opened but
        // takes no new entries. The permissions of ro.txt itself stay as they were.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        restore = [&dir] {
            QFile::setPermissions(dir.path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        };
    }
    // Runs before the temporary folder is destroyed. The folder could not be deleted while it is
    // read-only or has something mounted in it.
    const auto cleanup = qScopeGuard([&] { restore(); });
    EditorMain w;
    DialogAnswerer answerer;
    CodeEditor *ed = w.documents().open_in(w.workspace().left(), path);
    QVERIFY(vexlin_loaded(ed));
    QVERIFY(ed);
    ed->selectAll();
    ed->insertPlainText(QStringLiteral("new"));
    answerer.answer(QStringLiteral("OK"));
    QVERIFY(!w.documents().save(ed));
    QCOMPARE(answerer.last().title, QStringLiteral("Save Error"));
    QCOMPARE(vexlin_read_file(path), QByteArray("old\n"));
}

void TestDocumentCommands::file_open_several_files_into_target_pane()
{
    QTemporaryDir dir;
    vexlin_write_file(dir, QStringLiteral("a.txt"), "A");
    vexlin_write_file(dir, QStringLiteral("b.py"), "B = 1\n");
    vexlin_write_file(dir, QStringLiteral("c.txt"), "C");
    EditorMain w;
    CodeEditor *right = w.workspace().new_tab(w.workspace().right());
    // The dialog's files go to the pane of the target, so a tab in the right pane is made the
    // target first. It stays, which makes four tabs with the three files.
    w.workspace().set_target(right);
    DialogAnswerer answerer;
    answerer.answer_files(
        dir.path(), {QStringLiteral("a.txt"), QStringLiteral("b.py"), QStringLiteral("c.txt")});
    w.file_open();
    QVERIFY(vexlin_all_loaded(w.workspace()));
    QCOMPARE(answerer.last().title, QStringLiteral("Open"));
    QCOMPARE(w.workspace().right()->count(), 4);
    QCOMPARE(w.workspace().left()->count(), 0);
    QStringList titles;
    for (int i = 1; i < 4; ++i)
        titles.append(w.workspace().right()->tabText(i));
    // Sorted before comparing, so the test does not depend on the order in which the tabs were
    // added.
    titles.sort();
    QCOMPARE(
        titles,
        QStringList({QStringLiteral("a.txt"), QStringLiteral("b.py"), QStringLiteral("c.txt")}));
    QCOMPARE(w.settings().last_open_folder, dir.path());
    QSettings settings(QStringLiteral("QuorvelSoftware"), QStringLiteral("Vexlin"));
    QCOMPARE(settings.value(QStringLiteral("last_open_folder")).toString(), dir.path());
    // Starts at 1 to leave out the empty tab that was there first. Each file gets its mode from
    // its own name, although all three came from one dialog.
    for (int i = 1; i < 4; ++i) {
        auto *ed = qobject_cast<CodeEditor *>(w.workspace().right()->widget(i));
        QCOMPARE(ed->mode(),
                 ed->state().path().endsWith(QLatin1String(".py")) ? QStringLiteral("python")
                                                                   : QStringLiteral("plain text"));
    }

    // Dismissing the dialog must not add a tab.
    answerer.answer(QStringLiteral("reject"));
    w.file_open(); // nothing chosen: nothing changes
    QCOMPARE(w.workspace().right()->count(), 4);
}

void TestDocumentCommands::save_as_remembers_folder_and_path()
{
    QTemporaryDir dir;
    EditorMain w;
    CodeEditor *ed = w.workspace().new_tab(w.workspace().left(), QStringLiteral("hello"));
    DialogAnswerer answerer;
    const QString target = dir.filePath(QStringLiteral("named.txt"));
    answerer.answer_file(target);
    w.file_save_as();
    QCOMPARE(answerer.last().title, QStringLiteral("Save As"));
    QCOMPARE(ed->state().path(), target);
    QCOMPARE(vexlin_read_file(target), QByteArray("hello"));
    QCOMPARE(w.workspace().left()->tabText(0), QStringLiteral("named.txt"));
    // The folder is remembered twice: in the running window for the next dialog, and in the stored
    // settings for the next start.
    QCOMPARE(w.settings().last_save_folder, dir.path());
    QSettings settings(QStringLiteral("QuorvelSoftware"), QStringLiteral("Vexlin"));
    QCOMPARE(settings.value(QStringLiteral("last_save_folder")).toString(), dir.path());
}

void TestDocumentCommands::close_untitled_modified_tab_goes_through_save_as()
{
    EditorMain w;
    CodeEditor *ed = w.workspace().new_tab(w.workspace().left(), QStringLiteral("draft"));
    DialogAnswerer answerer;
    // The document has no path, so Save leads on to a second dialog. The answers are used in this
    // order: Save for the question, then a dismissal of Save As.
    answerer.answer(QStringLiteral("Save"));
    answerer.answer(QStringLiteral("reject")); // cancel Save As
    w.file_close_tab();
    QCOMPARE(answerer.seen().size(), 2);
    QCOMPARE(answerer.seen().at(0).title, QStringLiteral("Save Changes?"));
    QCOMPARE(answerer.seen().at(1).title, QStringLiteral("Save As"));
    // Giving up the second dialog gives up the close as well; otherwise the draft would be lost
    // although the user had asked to save it.
    QCOMPARE(w.workspace().left()->count(), 1);
    QVERIFY(ed->document()->isModified());

    QTemporaryDir dir;
    // The same tab again, this time with a name given: now the text is written and the tab closes.
    answerer.answer(QStringLiteral("Save"));
    answerer.answer_file(dir.filePath(QStringLiteral("kept.txt")));
    w.documents().close_tab(w.workspace().left(), 0);
    QCOMPARE(w.workspace().left()->count(), 0);
    QCOMPARE(vexlin_read_file(dir.filePath(QStringLiteral("kept.txt"))), QByteArray("draft"));
}

void TestDocumentCommands::close_unmodified_tab_asks_nothing()
{
    EditorMain w;
    w.workspace().new_tab(w.workspace().left());
    w.workspace().new_tab(w.workspace().right(), QStringLiteral("x"));
    DialogAnswerer answerer;
    // A new tab without text has nothing to lose, so it closes without a box.
    w.documents().close_tab(w.workspace().left(), 0);
    QCOMPARE(w.workspace().left()->count(), 0);
    QVERIFY(answerer.seen().isEmpty());
    // The counterpart: a tab made with text counts as modified, so closing it does ask.
    answerer.answer(QStringLiteral("Discard"));
    w.documents().close_tab(w.workspace().right(), 0);
    QCOMPARE(w.workspace().right()->count(), 0);
}

void TestDocumentCommands::close_window_saves_first_and_cancels_on_second()
{
    QTemporaryDir dir;
    const QString first_path = vexlin_write_file(dir, QStringLiteral("first.txt"), "1");
    EditorMain w;
    w.show();
    CodeEditor *first = w.documents().open_in(w.workspace().left(), first_path);
    QVERIFY(vexlin_loaded(first));
    first->selectAll();
    first->insertPlainText(QStringLiteral("changed"));
    w.workspace().new_tab(w.workspace().left(), QStringLiteral("second"));
    DialogAnswerer answerer;
    // The documents are asked about one after the other: Save for first.txt, then Cancel for the
    // untitled one. Cancel stops the close but does not undo the save already made.
    answerer.answer(QStringLiteral("Save"));
    answerer.answer(QStringLiteral("Cancel"));
    QVERIFY(!w.close());
    QCOMPARE(vexlin_read_file(first_path), QByteArray("changed"));
    QVERIFY(w.isVisible());
    QSettings settings(QStringLiteral("QuorvelSoftware"), QStringLiteral("Vexlin"));
    // The window's geometry is stored when a close goes through, so a refused close must leave
    // none behind.
    QVERIFY(!settings.contains(QStringLiteral("geometry")));
    // One answer is enough now: first.txt was saved in the attempt before and is no longer
    // modified.
    answerer.answer(QStringLiteral("Discard"));
    QVERIFY(w.close());
}

void TestDocumentCommands::close_window_when_the_folder_vanished()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("project")));
    const QString path = vexlin_write_file(dir, QStringLiteral("project/notes.txt"), "old");
    EditorMain w;
    w.show();
    CodeEditor *ed = w.documents().open_in(w.workspace().left(), path);
    QVERIFY(vexlin_loaded(ed));
    QVERIFY(ed);
    ed->selectAll();
    ed->insertPlainText(QStringLiteral("work of an hour"));
    // Removes just the project folder, so the temporary folder around it stays and project can be
    // made again later.
    QVERIFY(QDir(dir.filePath(QStringLiteral("project"))).removeRecursively());

    // Saving on the way out fails: the window stays with the work in it, nothing is written.
    DialogAnswerer answerer;
    // The first answer is for the question about unsaved changes, the second for the error box
    // that follows when the save fails.
    answerer.answer(QStringLiteral("Save"));
    answerer.answer(QStringLiteral("OK"));
    QVERIFY(!w.close());
    QVERIFY(w.isVisible());
    QCOMPARE(answerer.seen().size(), 2);
    QCOMPARE(answerer.seen().at(1).title, QStringLiteral("Save Error"));
    QVERIFY(answerer.seen().at(1).text.startsWith(QStringLiteral("Failed to save file:\n")));
    QCOMPARE(w.workspace().left()->count(), 1);
    QCOMPARE(ed->toPlainText(), QStringLiteral("work of an hour"));
    QVERIFY(ed->document()->isModified());
    // A save does not bring back a folder that was deleted; it reports the failure instead.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("project"))));

    // With the folder back, the same close saves and ends.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("project")));
    answerer.answer(QStringLiteral("Save"));
    QVERIFY(w.close());
    QCOMPARE(vexlin_read_file(path), QByteArray("work of an hour"));
}

void TestDocumentCommands::encoding_label_and_check_marks_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("checked");
    QTest::newRow("utf-8") << "utf-8"
                           << "UTF-8" << QStringList{QStringLiteral("utf-8")};
    // The label has its own wording: utf-8-sig appears as UTF-8-BOM here, while the status
    // messages call it UTF-8-SIG.
    QTest::newRow("utf-8-sig shows UTF-8-BOM with UTF-8 checked")
        << "utf-8-sig"
        << "UTF-8-BOM" << QStringList{QStringLiteral("utf-8")};
    // An encoding that fixes the byte order is shown under the name of its family, in the label
    // and in the check mark. utf-32-be below has the family label but no mark at all.
    QTest::newRow("utf-16-le") << "utf-16-le"
                               << "UTF-16" << QStringList{QStringLiteral("utf-16")};
    QTest::newRow("utf-32-be checks nothing") << "utf-32-be"
                                              << "UTF-32" << QStringList();
    QTest::newRow("latin-1") << "latin-1"
                             << "LATIN-1" << QStringList{QStringLiteral("latin-1")};
    QTest::newRow("cp1252") << "cp1252"
                            << "CP1252" << QStringList{QStringLiteral("cp1252")};
}

void TestDocumentCommands::encoding_label_and_check_marks()
{
    QFETCH(QString, encoding);
    QFETCH(QString, label);
    QFETCH(QStringList, checked);
    EditorMain w;
    CodeEditor *ed = w.workspace().new_tab(w.workspace().left());
    // Changed in the state directly, not through the menu command, so label and marks must follow
    // the document by themselves.
    ed->state().set_encoding(encoding);
    QCOMPARE(w.encoding_label()->text(), label);
    QCOMPARE(checked_encodings(w), checked);
}

void TestDocumentCommands::set_encoding_on_document()
{
    QTemporaryDir dir;
    const QString path = vexlin_write_file(dir, QStringLiteral("enc.txt"), "x");
    EditorMain w;
    CodeEditor *ed = w.documents().open_in(w.workspace().left(), path);
    QVERIFY(vexlin_loaded(ed));
    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("OK"));
    w.set_encoding(QStringLiteral("utf-16-le"));
    QCOMPARE(ed->state().encoding(), QStringLiteral("utf-16-le"));
    QVERIFY(ed->document()->isModified());
    QCOMPARE(w.workspace().left()->tabText(0), QStringLiteral("*enc.txt"));
    QCOMPARE(w.statusBar()->currentMessage(),
             QStringLiteral("Encoding changed: UTF-8 \u2192 UTF-16-LE. SAVE to convert the file."));
    QCOMPARE(answerer.last().title, QStringLiteral("Encoding Changed"));
    QCOMPARE(answerer.last().icon, QStringLiteral("information"));
    QCOMPARE(answerer.last().text,
             QStringLiteral("File encoding changed from UTF-8 to UTF-16-LE.\n\nThe file will be "
                            "CONVERTED and saved with UTF-16-LE encoding when you save.\n\n"
                            "Current encoding: UTF-8\nNew encoding (on save): UTF-16-LE"));
    QCOMPARE(w.encoding_label()->text(), QStringLiteral("UTF-16"));
    // Picked through set_encoding(), the mark sits on the chosen id itself and not on the family
    // entry.
    QCOMPARE(checked_encodings(w), QStringList{QStringLiteral("utf-16-le")});

    // The same encoding again: no box, no change, but label and marks are refreshed.
    QVERIFY(w.documents().save(ed));
    // A text that no encoding has, put there so that the refresh can be seen.
    w.encoding_label()->setText(QStringLiteral("stale"));
    const int boxes = int(answerer.seen().size());
    w.set_encoding(QStringLiteral("utf-16-le"));
    QCOMPARE(int(answerer.seen().size()), boxes);
    QVERIFY(!ed->document()->isModified());
    QCOMPARE(w.encoding_label()->text(), QStringLiteral("UTF-16"));
    // "x" in low-byte-first order, with no mark in front.
    QCOMPARE(vexlin_read_file(path), QByteArray::fromHex("7800"));
}

void TestDocumentCommands::set_encoding_without_document()
{
    EditorMain w;
    w.encoding_label()->setText(QStringLiteral("UTF-8"));
    // With no document open, the choice becomes the default for new files. It is stored at once
    // and needs no box, since there is no file to convert.
    w.set_encoding(QStringLiteral("utf-8-sig"));
    QCOMPARE(w.settings().default_encoding, QStringLiteral("utf-8-sig"));
    QSettings settings(QStringLiteral("QuorvelSoftware"), QStringLiteral("Vexlin"));
    QCOMPARE(settings.value(QStringLiteral("default_encoding")).toString(),
             QStringLiteral("utf-8-sig"));
    QCOMPARE(w.statusBar()->currentMessage(),
             QStringLiteral("Default encoding for new files set to UTF-8-SIG"));
    // The label speaks of a document and there is none, so it keeps its text while the check mark
    // moves to the new default.
    QCOMPARE(w.encoding_label()->text(), QStringLiteral("UTF-8"));
    QCOMPARE(checked_encodings(w), QStringList{QStringLiteral("utf-8-sig")});
    CodeEditor *ed = w.workspace().new_tab(w.workspace().left());
    QCOMPARE(ed->state().encoding(), QStringLiteral("utf-8-sig"));
}

void TestDocumentCommands::cancelled_load_leaves_nothing_behind_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel button beside the bar") << "button";
    QTest::newRow("Escape on the loading tab") << "escape";
    QTest::newRow("File > Close on the loading tab") << "close";
}

void TestDocumentCommands::cancelled_load_leaves_nothing_behind()
{
    QFETCH(QString, how);
    QTemporaryDir dir;
    const QString path = write_large_file(dir, QStringLiteral("large.txt"), 'a');
    EditorMain w;
    w.show();
    DialogAnswerer answerer; // no box may show
    // A QPointer turns null when its object is deleted, which lets the test watch the editor and
    // the load go away.
    const QPointer<CodeEditor> ed = w.documents().open_in(w.workspace().left(), path);
    QVERIFY(ed);
    const QPointer<DocumentLoad> load = only_load(w.documents());
    QVERIFY(load);
    // Attached before the event loop runs again. The load starts from there, so its first report
    // cannot slip past.
    LoadPause pause(load);
    QTRY_VERIFY(pause.reached());

    // Halfway: the tab is there with its title, read-only, and the bar shows how far it came.
    QCOMPARE(w.workspace().left()->tabText(0), QStringLiteral("large.txt"));
    QVERIFY(ed->state().loading());
    QVERIFY(ed->isReadOnly());
    auto *bar = w.statusBar()->findChild<QProgressBar *>();
    QVERIFY(bar);
    // A progress bar without a value yet stands at -1. The report comes from the worker's thread,
    // so it may reach the bar a little after the worker has stopped.
    QTRY_VERIFY(bar->value() >= 0);
    QVERIFY(bar->value() < 100);
    QCOMPARE(bar->text(), QStringLiteral("%1%").arg(bar->value()));

    if (how == QLatin1String("button")) {
        auto *cancel = bar->parentWidget()->findChild<QPushButton *>();
        QVERIFY(cancel);
        QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
        QTest::mouseClick(cancel, Qt::LeftButton);
    } else if (how == QLatin1String("escape")) {
        QTest::keyClick(ed, Qt::Key_Escape);
    } else {
        // The close action works on the target, so the loading tab is made the target first.
        w.workspace().set_target(ed);
        w.action(QStringLiteral("close_tab_act"))->trigger();
    }
    // The worker is still held at this point, so the tab must go at once, without waiting for the
    // load to end.
    QCOMPARE(w.workspace().left()->count(), 0);
    pause.resume();
    // The worker stops at its next piece; the load, its thread and what it built go with it.
    QTRY_VERIFY(!load);
    QTRY_VERIFY(!ed);
    QVERIFY(w.documents().running_loads().isEmpty());
    QTRY_VERIFY(w.statusBar()->findChildren<QProgressBar *>().isEmpty());
    QVERIFY(answerer.seen().isEmpty());
}

void TestDocumentCommands::command_on_loading_tab_says_still_loading_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("Save") << "save_act";
    QTest::newRow("Select All, then Copy") << "copy_act";
    QTest::newRow("MD5 of the document") << "hash_md5_act";
    QTest::newRow("an encoding of the menu") << "encoding:utf-16";
    QTest::newRow("Replace") << "replace_act";
    QTest::newRow("Fix Garbled Text") << "fix_garbled_act";
}

// The rule for every command that reads or changes a document: on a tab still loading it says
// "still loading" and does nothing; after the load it sees the whole text.
void TestDocumentCommands::command_on_loading_tab_says_still_loading()
{
    QFETCH(QString, action);
    QTemporaryDir dir;
    const QString path = write_large_file(dir, QStringLiteral("large.txt"), 'b');
    const QByteArray bytes = vexlin_read_file(path);
    // A known text on the clipboard, so that a Copy of half a document would show.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    EditorMain w;
    w.show();
    DialogAnswerer answerer; // no box or dialog may show
    CodeEditor *ed = w.documents().open_in(w.workspace().left(), path);
    QVERIFY(ed);
    LoadPause pause(only_load(w.documents()));
    QTRY_VERIFY(pause.reached());

    // Selects whatever the tab holds, so that Copy would have something to take if it were not
    // refused. The message is cleared afterwards, so the one checked below comes from the command
    // under test.
    w.action(QStringLiteral("select_all_act"))->trigger();
    w.statusBar()->clearMessage();
    w.action(action)->trigger();
    QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("still loading"));
    QVERIFY(answerer.seen().isEmpty());
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
    // Here the row that picks utf-16 is caught: the command must not change the encoding of a
    // document still being read.
    QCOMPARE(ed->state().encoding(), QStringLiteral("utf-8"));
    QVERIFY(!ed->document()->isModified());
    QCOMPARE(vexlin_read_file(path), bytes);

    pause.resume();
    QVERIFY(vexlin_loaded(ed));
    QTRY_VERIFY(!ed->isReadOnly());
    QCOMPARE(ed->toPlainText().toUtf8(), bytes);
    QVERIFY(!ed->document()->isModified());
    // Now the whole text is there for the commands: Save writes it all back.
    QVERIFY(QFile::remove(path));
    w.action(QStringLiteral("save_act"))->trigger();
    QCOMPARE(vexlin_read_file(path), bytes);
}

void TestDocumentCommands::two_files_load_at_once()
{
    QTemporaryDir dir;
    const QString first = write_large_file(dir, QStringLiteral("first.txt"), 'x');
    const QString second = write_large_file(dir, QStringLiteral("second.txt"), 'y');
    EditorMain w;
    w.show();
    DialogAnswerer answerer;
    CodeEditor *one = w.documents().open_in(w.workspace().left(), first);
    QVERIFY(one);
    DocumentLoad *first_load = only_load(w.documents());
    QVERIFY(first_load);
    // Attached before the dialog is opened, since the dialog runs the event loop and the first
    // load would get going there.
    LoadPause first_pause(first_load);
    answerer.answer_files(dir.path(), {QStringLiteral("second.txt")});
    w.action(QStringLiteral("open_act"))->trigger();
    QCOMPARE(w.workspace().left()->count(), 2);
    auto *two = qobject_cast<CodeEditor *>(w.workspace().left()->widget(1));
    QVERIFY(two);
    const QList<DocumentLoad *> loads = w.documents().running_loads();
    QCOMPARE(loads.size(), 2);
    // Picks the load that is not the first one, without relying on the order of the list.
    LoadPause second_pause(loads.at(0) == first_load ? loads.at(1) : loads.at(0));
    // Shows that the loads do not wait for each other: the first is held until resume(), so a
    // second queued behind it would never report and this would time out.
    QTRY_VERIFY(first_pause.reached() && second_pause.reached());

    // Both workers hold halfway at once, each with its bar, while another tab takes typing.
    QCOMPARE(w.statusBar()->findChildren<QProgressBar *>().size(), 2);
    QVERIFY(one->state().loading() && two->state().loading());
    CodeEditor *scratch = w.workspace().new_tab(w.workspace().right());
    QTest::keyClicks(scratch, QStringLiteral("typed"));
    QCOMPARE(scratch->toPlainText(), QStringLiteral("typed"));

    first_pause.resume();
    second_pause.resume();
    QVERIFY(vexlin_loaded(one));
    QVERIFY(vexlin_loaded(two));
    QCOMPARE(one->toPlainText().toUtf8(), vexlin_read_file(first));
    QCOMPARE(two->toPlainText().toUtf8(), vexlin_read_file(second));
    QCOMPARE(w.workspace().left()->tabText(1), QStringLiteral("second.txt"));
    QTRY_VERIFY(w.documents().running_loads().isEmpty());
}

// The file given first ends its load last; the status bar still ends with the last file's news.
void TestDocumentCommands::messages_keep_the_order_of_the_paths()
{
    QTemporaryDir dir;
    // FE FF is the mark for UTF-16 with the high byte first, so each ASCII character below is
    // written as a zero byte followed by the character. With 28 characters a line the file comes
    // to 3,360,002 bytes, enough to be read in several pieces.
    QByteArray utf16 = QByteArray::fromHex("feff");
    for (int i = 0; i < 60000; ++i) {
        for (const char c : QByteArray("line of a large UTF-16 file\n"))
            utf16 += QByteArray(1, '\0') + c;
    }
    const QString first = vexlin_write_file(dir, QStringLiteral("first.txt"), utf16);
    // The byte 0x80 makes this Windows-1252, which is announced in the status bar. Both files
    // therefore have a message, and the order of the two can be told.
    const QString last = vexlin_write_file(dir, QStringLiteral("last.txt"), "caf\xe9 \x80\n");
    EditorMain w;
    CodeEditor *one = w.documents().open_in(w.workspace().left(), first);
    LoadPause pause(only_load(w.documents()));
    QTRY_VERIFY(pause.reached());
    // Opened while the first load is held, so the second file is sure to finish first.
    CodeEditor *two = w.documents().open_in(w.workspace().left(), last);
    QVERIFY(vexlin_loaded(two));
    QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("Opened with CP1252 encoding"));
    pause.resume();
    QVERIFY(vexlin_loaded(one));
    QCOMPARE(one->state().encoding(), QStringLiteral("utf-16-be"));
    // The first file's encoding would have a message too, but it must not replace that of a file
    // opened after it.
    QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("Opened with CP1252 encoding"));
}

VEXLIN_TEST_MAIN(TestDocumentCommands)
#include "tst_documentcommands.moc"
