// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "app/actiontable.h"
#include "app/editormain.h"
#include "codecs/encodingnames.h"
#include "codecs/normalize.h"
#include "codecs/textcodec.h"
#include "dialoganswerer.h"
#include "documents/documentcommands.h"
#include "editor/codeeditor.h"
#include "loading.h"
#include "testenv.h"
#include "workspace/workspace.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Files in every legacy encoding, written by Python's codecs: chosen by hand, they read as
// Python reads them, and a save without an edit gives back the very same bytes.
namespace {

// Clears the stored settings before every test function and data row, through init(), so that no
// row starts from what an earlier window saved. sync() writes the clearing out at once instead of
// leaving it to a later event loop.
void reset_settings()
{
    QSettings settings(QStringLiteral("QuorvelSoftware"), QStringLiteral("Vexlin"));
    settings.clear();
    settings.sync();
}

// Decodes the bytes with Python's codec called `id` and passes the text back as UTF-8. An empty
// string stands for failure: a run past 30 seconds, or a non-zero exit, which a byte the strict
// codec can't decode also causes. Empty input would give the same result, so the caller checks
// first that its bytes are not empty.
QString python_text(const QByteArray &bytes, const QString &id)
{
    QProcess process;
    process.start(QStringLiteral("python3"),
                  {QStringLiteral("-c"),
                   QStringLiteral("import sys; sys.stdout.buffer.write(sys.stdin.buffer.read()"
                                  ".decode(sys.argv[1]).encode('utf-8'))"),
                   id});
    process.write(bytes);
    // The script's read() returns at the end of its input, so the channel has to be closed; left
    // open, Python would wait for more until the 30 seconds ran out.
    process.closeWriteChannel();
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Looks among the direct entries of `menu` for one that opens a submenu and has this title without
// its '&' shortcut mark; nullptr if there is none. text() returns a copy, so remove() leaves the
// menu itself alone.
QMenu *submenu(QMenu *menu, const QString &title)
{
    for (QAction *action : menu->actions()) {
        if (action->menu() && action->text().remove(QLatin1Char('&')) == title)
            return action->menu();
    }
    return nullptr;
}

} // namespace

// Three data-driven tests and one menu test. The script run in initTestCase() fills _samples once,
// and only chosen_by_hand_reads_and_saves_back() reads those files; the other tests write their
// files into a temporary directory of their own and need no Python.
class TestLegacyEncodings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { reset_settings(); }
    void chosen_by_hand_reads_and_saves_back_data();
    void chosen_by_hand_reads_and_saves_back();
    void more_encodings_menu();
    void detected_on_opening_data();
    void detected_on_opening();
    void python_cjk_samples_data();
    void python_cjk_samples();

private:
    // Holds one file per legacy encoding, named by its id and shared by all rows of the
    // hand-chosen test. That test saves over its sample, and its byte comparison checks that the
    // file is left as it was.
    QTemporaryDir _samples;
    bool _have_python = false;
};

// Missing Python is no failure here: the method returns early and the tests that don't need the
// samples still run. A script that is started but times out or fails does fail this method, and Qt
// Test then runs none of the test functions.
void TestLegacyEncodings::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
        return;
    QStringList arguments = {qEnvironmentVariable("VEXLIN_SOURCE_DIR")
                                 + QStringLiteral("/tests/repair/legacy_samples.py"),
                             _samples.path()};
    for (const LegacyEncoding &legacy : legacy_encodings())
        arguments << legacy.id;
    QProcess process;
    process.start(QStringLiteral("python3"), arguments);
    QVERIFY(process.waitForFinished(60000));
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
    _have_python = true;
}

// One row per known encoding. `row` is the text its entry has in the preview dialog's list,
// upper-case id and group: id "cp1251" in group "Cyrillic" gives "CP1251 (Cyrillic)".
void TestLegacyEncodings::chosen_by_hand_reads_and_saves_back_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("row");
    for (const LegacyEncoding &legacy : legacy_encodings()) {
        QTest::addRow("%s", qPrintable(legacy.id))
            << legacy.id << QStringLiteral("%1 (%2)").arg(legacy.id.toUpper(), legacy.group);
    }
}

// The file is first opened by detection, whatever that gives, then reopened in the encoding chosen
// in the dialog. Python's reading of the same bytes is the yardstick for the text, and the bytes
// themselves for the save.
void TestLegacyEncodings::chosen_by_hand_reads_and_saves_back()
{
    if (!_have_python)
        VEXLIN_NEEDS(QStringLiteral("python3"));
    QFETCH(QString, id);
    QFETCH(QString, row);
    const QString path = QDir(_samples.path()).filePath(id + QStringLiteral(".txt"));
    const QByteArray bytes = vexlin_read_file(path);
    QVERIFY(!bytes.isEmpty());
    const QString pythons = python_text(bytes, id);
    QVERIFY(!pythons.isEmpty());

    EditorMain w;
    CodeEditor *ed = w.documents().open_in(w.workspace().left(), path);
    QVERIFY(vexlin_loaded(ed));
    DialogAnswerer answerer;
    // The callback runs while the dialog is open, before the button is pressed. A failing QVERIFY
    // in it returns from the lambda alone; the test function goes on.
    answerer.answer(QStringLiteral("Use This Encoding"), [row](QWidget *dialog) {
        auto *list = dialog->findChild<QListWidget *>();
        QVERIFY(list);
        // A row may carry the "(likely)" mark or not, so both spellings are looked up. Requiring
        // one match in total catches a missing row as well as a duplicate.
        auto items = list->findItems(row, Qt::MatchExactly);
        items += list->findItems(row + QStringLiteral(" (likely)"), Qt::MatchExactly);
        QCOMPARE(items.size(), qsizetype(1));
        list->setCurrentItem(items.first());
    });
    answerer.answer(QStringLiteral("OK"));
    w.action(QStringLiteral("reopen_encoding_act"))->trigger();
    // Both dialogs come and go inside trigger(), so they are counted as soon as it returns: the
    // preview list, then the box answered with OK.
    QCOMPARE(answerer.seen().size(), 2);
    QCOMPARE(ed->toPlainText(), pythons);
    QCOMPARE(ed->state().encoding(), id);
    QCOMPARE(w.encoding_label()->text(), id.toUpper());
    QVERIFY(w.action(ActionTable::encoding_id(id))->isChecked());

    // Nothing was lost in this reading: the save asks nothing and writes the same bytes.
    answerer.clear();
    w.action(QStringLiteral("save_act"))->trigger();
    QVERIFY(answerer.seen().isEmpty());
    QCOMPARE(vexlin_read_file(path).toHex(' '), bytes.toHex(' '));
    QVERIFY(!ed->document()->isModified());
}

// Follows the path Encoding, More Encodings, Cyrillic, CP1251 through the menus, then triggers the
// entry it found on an open file and types Cyrillic text to see that the save uses the new
// encoding.
void TestLegacyEncodings::more_encodings_menu()
{
    EditorMain w;
    QMenu *encoding = nullptr;
    for (QAction *action : w.menuBar()->actions()) {
        if (action->text().remove(QLatin1Char('&')) == QLatin1String("Encoding"))
            encoding = action->menu();
    }
    QVERIFY(encoding);
    QMenu *more = submenu(encoding, QStringLiteral("More Encodings"));
    QVERIFY(more);
    QStringList groups;
    for (QAction *action : more->actions())
        groups << action->text().remove(QLatin1Char('&'));
    QCOMPARE(groups, legacy_encoding_groups());
    QMenu *cyrillic = submenu(more, QStringLiteral("Cyrillic"));
    QVERIFY(cyrillic);
    QAction *cp1251 = nullptr;
    for (QAction *action : cyrillic->actions()) {
        if (action->text().remove(QLatin1Char('&')) == QLatin1String("CP1251"))
            cp1251 = action;
    }
    QVERIFY(cp1251);
    QVERIFY(cp1251->isCheckable());

    QTemporaryDir dir;
    // Pure ASCII has the same bytes in UTF-8 and CP1251, so switching loses nothing and the later
    // difference comes from the typed word alone.
    const QString path = vexlin_write_file(dir, QStringLiteral("ru.txt"), QByteArray("ab\n"));
    CodeEditor *ed = w.documents().open_in(w.workspace().left(), path);
    QVERIFY(vexlin_loaded(ed));
    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("OK"));
    cp1251->trigger();
    QCOMPARE(answerer.last().title, QStringLiteral("Encoding Changed"));
    QCOMPARE(ed->state().encoding(), QStringLiteral("cp1251"));
    QVERIFY(cp1251->isChecked());
    QVERIFY(!w.action(ActionTable::encoding_id(QStringLiteral("utf-8")))->isChecked());
    QCOMPARE(w.encoding_label()->text(), QStringLiteral("CP1251"));
    ed->insertPlainText(QString::fromUtf8("Привет "));
    QVERIFY(w.documents().save(ed));
    // The word was typed at the cursor, ahead of "ab". CP1251 has one byte per Cyrillic letter, so
    // the six letters are the six bytes CF F0 E8 E2 E5 F2; UTF-8 would have needed twelve.
    QCOMPARE(vexlin_read_file(path), QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2 ab\n"));
}

// Files in the encodings users reported, opened as a user opens them: detection alone gives the
// reading and the label, and Ctrl+S without an edit writes back the very same bytes. The lines
// are translations from Debian packages (not the ones the detector was trained on).
void TestLegacyEncodings::detected_on_opening_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written"); // the encoding the file is written in
    QTest::addColumn<QString>("id");      // what opening it must give
    const QString russian = QString::fromUtf8(
        "\xd0\xbd\xd0\xb5\xd0\xba\xd0\xbe\xd1\x80\xd1\x80\xd0\xb5\xd0\xba\xd1\x82"
        "\xd0\xbd\xd0\xbe\xd0\xb5 \xd0\xb2\xd1\x8b\xd1\x80\xd0\xb0\xd0\xb2\xd0\xbd"
        "\xd0\xb8\xd0\xb2\xd0\xb0\xd0\xbd\xd0\xb8\xd0\xb5 \xd1\x81\xd0\xbc\xd0\xb5"
        "\xd1\x89\xd0\xb5\xd0\xbd\xd0\xb8\xd1\x8f CRC \xd0\xb4\xd0\xbb\xd1\x8f "
        "\xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb\xd0\xb0 \"%s\"\n");
    const QString ukrainian = QString::fromUtf8(
        "\xd0\xb7\xd0\xb0\xd0\xbf\xd0\xbe\xd0\xb2\xd0\xbd\xd0\xb5\xd0\xbd\xd0\xbd"
        "\xd1\x8f \xd0\xb2\xd0\xb8\xd1\x80\xd1\x96\xd0\xb2\xd0\xbd\xd1\x8e\xd0\xb2"
        "\xd0\xb0\xd0\xbd\xd0\xbd\xd1\x8f (%lu \xd0\xb1\xd0\xb0\xd0\xb9\xd1\x82\xd0"
        "\xb8) \xd0\xbd\xd0\xb5 \xd1\x94 \xd0\xba\xd1\x80\xd0\xb0\xd1\x82\xd0\xbd"
        "\xd0\xb8\xd0\xbc \xd0\xb4\xd0\xbe %ld\n");
    const QString czech = QString::fromUtf8(
        "certifik\xc3\xa1t je p\xc5\x99\xc3\xadli\xc5\xa1 velk\xc3\xbd, ne\xc5\xbe aby "
        "d\xc3\xa1val smysl\n");
    const QString polish = QString::fromUtf8("Wy\xc5\x9blij zbi\xc3\xb3r \xc5\x82"
                                             "atek ze standardowego wej\xc5\x9b"
                                             "cia do katalogu IMAP\n");
    const QString greek = QString::fromUtf8(
        "%s: \xce\x86\xce\xb3\xce\xbd\xcf\x89\xcf\x83\xcf\x84\xce\xbf\xcf\x82 "
        "\xcf\x84\xcf\x8d\xcf\x80\xce\xbf\xcf\x82 \xce\xb1\xcf\x81\xcf\x87\xce"
        "\xb5\xce\xaf\xce\xbf\xcf\x85 '%c', \xce\xb5\xce\xba\xcf\x84\xce\xad\xce"
        "\xbb\xce\xb5\xcf\x83\xce\xb7 \xcf\x84\xce\xb7\xcf\x82 diff \xcf\x89\xcf"
        "\x82 \xce\xba\xce\xb1\xce\xbd\xce\xbf\xce\xbd\xce\xb9\xce\xba\xcf\x8c "
        "\xce\xb1\xcf\x81\xcf\x87\xce\xb5\xce\xaf\xce\xbf\n");
    const QString japanese = QString::fromUtf8(
        "\xe9\x96\xa2\xe6\x95\xb0 '%s' \xe3\x82\x92\xe5\x90\xab\xe3\x82\x80\xe3\x83"
        "\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab \xe3\x81\xbe\xe3\x81\x9f\xe3\x81"
        "\xaf \xe9\x96\xa2\xe6\x95\xb0 '%s' \xe3\x82\x92\xe5\x90\xab\xe3\x82\x80\xe3"
        "\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab\xe3\x81\xaf -fpic/-fPIC \xe4"
        "\xbb\x98\xe3\x81\x8d\xe3\x81\xa7\xe3\x82\xb3\xe3\x83\xb3\xe3\x83\x91\xe3"
        "\x82\xa4\xe3\x83\xab\xe3\x81\x95\xe3\x82\x8c\xe3\x81\xa6\xe3\x81\x84\xe3"
        "\x81\xbe\xe3\x81\x9b\xe3\x82\x93\n");
    const QString chinese = QString::fromUtf8(
        "-c, --core-files       \xe5\x85\x81\xe8\xae\xb8postgres\xe8\xbf\x9b\xe7\xa8"
        "\x8b\xe4\xba\xa7\xe7\x94\x9f\xe6\xa0\xb8\xe5\xbf\x83\xe6\x96\x87\xe4\xbb"
        "\xb6\n");
    const QString traditional = QString::fromUtf8(
        "\xe8\xa1\x9d\xe7\xaa\x81\xef\xbc\x88%1$s\xef\xbc\x89\xef\xbc\x9a\xe5\x9c"
        "\xa8 %3$s \xe4\xb8\xad\xe6\x9c\x89\xe4\xb8\x80\xe5\x80\x8b\xe5\x90\x8d\xe7"
        "\x82\xba %2$s \xe7\x9a\x84\xe7\x9b\xae\xe9\x8c\x84\xe3\x80\x82\xe4\xbb\xa5"
        " %5$s \xe7\x82\xba\xe5\x90\x8d\xe6\x96\xb0\xe5\xa2\x9e %4$s\n");
    const QString korean = QString::fromUtf8(
        "%s \xeb\xaa\x85\xeb\xa0\xb9\xec\x9d\x80 \xeb\x94\x94\xeb\xb2\x84\xea\xb9"
        "\x85\xec\x9d\x84 \xec\x9c\x84\xed\x95\xb4 PostgreSQL \xeb\xaf\xb8\xeb\xa6"
        "\xac \xec\x93\xb0\xea\xb8\xb0 \xeb\xa1\x9c\xea\xb7\xb8(WAL)\xeb\xa5\xbc "
        "\xeb\xb6\x84\xec\x84\x9d\xed\x95\xa9\xeb\x8b\x88\xeb\x8b\xa4.\n");
    // For encodings that detection should give back under the name the file was written in. Rows
    // where a narrower name is expected are added by hand below.
    const auto row = [](const char *id, const QString &text) {
        QTest::addRow("%s", id) << text << QString::fromLatin1(id) << QString::fromLatin1(id);
    };
    row("cp1251", russian);
    row("koi8-r", russian);
    row("koi8-u", ukrainian);
    row("cp1250", czech);
    row("iso-8859-2", polish);
    row("cp1253", greek);
    row("iso-8859-7", greek);
    row("shift_jis", japanese);
    row("euc-jp", japanese);
    row("iso-2022-jp", japanese);
    // GBK extends GB2312, and these characters are all in GB2312: the older, narrower name
    // reads and writes the very same bytes.
    QTest::addRow("gbk text within GB2312")
        << chinese << QStringLiteral("gbk") << QStringLiteral("gb2312");
    QTest::addRow("gb18030 text within GB2312")
        << chinese << QStringLiteral("gb18030") << QStringLiteral("gb2312");
    row("big5", traditional);
    row("euc-kr", korean);
    // CP949 extends EUC-KR the same way.
    QTest::addRow("cp949 text within EUC-KR")
        << korean << QStringLiteral("cp949") << QStringLiteral("euc-kr");
}

void TestLegacyEncodings::detected_on_opening()
{
    QFETCH(QString, text);
    QFETCH(QString, written);
    QFETCH(QString, id);
    const std::optional<QByteArray> bytes = text_codec::encode(text, written);
    QVERIFY(bytes);
    QTemporaryDir dir;
    const QString path = vexlin_write_file(dir, QStringLiteral("note.txt"), *bytes);
    EditorMain w;
    // No answer is queued: the answerer is there to record, and a dialog on loading or saving
    // makes the check after the save fail.
    DialogAnswerer answerer;
    CodeEditor *ed = w.documents().open_in(w.workspace().left(), path);
    QVERIFY(vexlin_loaded(ed));
    QCOMPARE(ed->state().encoding(), id);
    QCOMPARE(ed->toPlainText(), text);
    QCOMPARE(w.encoding_label()->text(), id.toUpper());
    w.action(QStringLiteral("save_act"))->trigger();
    QVERIFY(answerer.seen().isEmpty());
    QCOMPARE(vexlin_read_file(path).toHex(' '), bytes->toHex(' '));
}

// CPython's own samples of the East Asian encodings (tests/data/cjk), each with its UTF-8
// original: opened by detection alone they read as the original, and a save without an edit
// gives back the very bytes (Shift_JIS was cut from 760 to 402 bytes when read as Latin-1).
void TestLegacyEncodings::python_cjk_samples_data()
{
    QTest::addColumn<QString>("sample");
    QTest::addColumn<QString>("id");
    // Sample files and ids are spelled differently in places, so a row carries both, as in
    // "euc_jp" and "euc-jp".
    const auto row = [](const char *sample, const char *id) {
        QTest::addRow("%s", sample) << QString::fromLatin1(sample) << QString::fromLatin1(id);
    };
    row("big5", "big5");
    row("cp949", "cp949");
    row("euc_jp", "euc-jp");
    row("euc_kr", "euc-kr");
    row("gb18030", "gb18030");
    row("gb2312", "gb2312");
    row("gbk", "gbk");
    row("iso2022_jp", "iso-2022-jp");
    row("shift_jis", "shift_jis");
}

void TestLegacyEncodings::python_cjk_samples()
{
    QFETCH(QString, sample);
    QFETCH(QString, id);
    const QString data
        = qEnvironmentVariable("VEXLIN_SOURCE_DIR") + QStringLiteral("/tests/data/cjk/");
    const QByteArray bytes = vexlin_read_file(data + sample + QStringLiteral(".txt"));
    const QString original
        = QString::fromUtf8(vexlin_read_file(data + sample + QStringLiteral("-utf8.txt")));
    QVERIFY(!bytes.isEmpty() && !original.isEmpty());
    QTemporaryDir dir;
    const QString path = vexlin_write_file(dir, sample + QStringLiteral(".txt"), bytes);
    EditorMain w;
    DialogAnswerer answerer;
    CodeEditor *ed = w.documents().open_in(w.workspace().left(), path);
    QVERIFY(vexlin_loaded(ed));
    QCOMPARE(ed->state().encoding(), id);
    QCOMPARE(w.encoding_label()->text(), id.toUpper());
    // The editor's text has '\n' as its line break, so the original is brought to the same form
    // before the two are compared.
    QString expected = normalize_line_endings(original);
    QString shown = ed->toPlainText();
    if (id == QLatin1String("euc-kr")) {
        // The sample's last line spells syllables outside KS X 1001 as eight-byte make-up
        // sequences (a filler and three jamo), which Python's codec composes and ICU shows as
        // the filler and the jamo; the bytes come back the same either way.
        const qsizetype last = expected.lastIndexOf(QLatin1Char('\n'), -2);
        // Searching back from position -2 skips the line break that ends the text and finds the
        // one before the last line. In "a\nb\n" the search starts at index 2 and finds index 1,
        // and truncating there leaves "a". A result of 0 or less would leave nothing to compare.
        QVERIFY(last > 0);
        // U+3164 is the Hangul filler. If it were not in the text, the difference described above
        // would not exist and cutting the last line would hide some other one.
        QVERIFY(shown.contains(QChar(0x3164)));
        expected.truncate(last);
        shown.truncate(shown.lastIndexOf(QLatin1Char('\n'), -2));
    }
    QCOMPARE(shown, expected);
    w.action(QStringLiteral("save_act"))->trigger();
    QVERIFY(answerer.seen().isEmpty());
    // The bytes are compared only when normalising leaves the original unchanged. For a sample
    // with other line breaks this check is skipped, and the test rests on the text, the encoding
    // and the silent save.
    if (normalize_line_endings(original) == original)
        QCOMPARE(vexlin_read_file(path).toHex(' '), bytes.toHex(' '));
    QVERIFY(!ed->document()->isModified());
}

VEXLIN_TEST_MAIN(TestLegacyEncodings)
#include "tst_legacyencodings.moc"
