// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "app/actiontable.h"
#include "app/editormain.h"
#include "codecs/encodingnames.h"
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

void reset_settings()
{
    QSettings settings(QStringLiteral("QuorvelSoftware"), QStringLiteral("Vexlin"));
    settings.clear();
    settings.sync();
}

QString python_text(const QByteArray &bytes, const QString &id)
{
    QProcess process;
    process.start(QStringLiteral("python3"),
                  {QStringLiteral("-c"),
                   QStringLiteral("import sys; sys.stdout.buffer.write(sys.stdin.buffer.read()"
                                  ".decode(sys.argv[1]).encode('utf-8'))"),
                   id});
    process.write(bytes);
    process.closeWriteChannel();
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

QMenu *submenu(QMenu *menu, const QString &title)
{
    for (QAction *action : menu->actions()) {
        if (action->menu() && action->text().remove(QLatin1Char('&')) == title)
            return action->menu();
    }
    return nullptr;
}

} // namespace

class TestLegacyEncodings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { reset_settings(); }
    void chosen_by_hand_reads_and_saves_back_data();
    void chosen_by_hand_reads_and_saves_back();
    void more_encodings_menu();

private:
    QTemporaryDir _samples;
    bool _have_python = false;
};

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

void TestLegacyEncodings::chosen_by_hand_reads_and_saves_back_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("row");
    for (const LegacyEncoding &legacy : legacy_encodings()) {
        QTest::addRow("%s", qPrintable(legacy.id))
            << legacy.id << QStringLiteral("%1 (%2)").arg(legacy.id.toUpper(), legacy.group);
    }
}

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
    answerer.answer(QStringLiteral("Use This Encoding"), [row](QWidget *dialog) {
        auto *list = dialog->findChild<QListWidget *>();
        QVERIFY(list);
        auto items = list->findItems(row, Qt::MatchExactly);
        items += list->findItems(row + QStringLiteral(" (likely)"), Qt::MatchExactly);
        QCOMPARE(items.size(), qsizetype(1));
        list->setCurrentItem(items.first());
    });
    answerer.answer(QStringLiteral("OK"));
    w.action(QStringLiteral("reopen_encoding_act"))->trigger();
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
    QCOMPARE(vexlin_read_file(path), QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2 ab\n"));
}

VEXLIN_TEST_MAIN(TestLegacyEncodings)
#include "tst_legacyencodings.moc"
