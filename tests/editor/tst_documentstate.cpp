// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "editor/documentstate.h"
#include "testenv.h"
#include "workspace/settings.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Checks the state kept for a document and the stored program settings, both without an editor.
// Mode names go through code_mode_for() and through DocumentState, which must agree on the mode,
// and signal spies count what the setters announce. The settings tests write to an INI file in a
// temporary directory and load it again, so they do not touch the user's own settings. CodeMode is
// declared as a metatype here so that it can be a column of test data.
Q_DECLARE_METATYPE(CodeMode)

class TestDocumentState : public QObject
{
    Q_OBJECT
private slots:
    void mode_names_data();
    void mode_names();
    void setters_announce_changes_only();
    void settings_defaults_and_round_trip();
    void settings_one_key_at_a_time();
};

void TestDocumentState::mode_names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<CodeMode>("mode");
    QTest::newRow("menu name") << "Python" << CodeMode::Python;
    QTest::newRow("any name that mentions python") << "Python 3" << CodeMode::Python;
    QTest::newRow("plain text in any case") << "PLAIN text" << CodeMode::PlainText;
    QTest::newRow("anything else") << "markdown" << CodeMode::Other;
}

void TestDocumentState::mode_names()
{
    QFETCH(QString, name);
    QFETCH(CodeMode, mode);
    QCOMPARE(code_mode_for(name), mode);
    DocumentState state;
    state.set_mode_name(name);
    QCOMPARE(state.mode(), mode);
    // The name is kept as it was given, even where several names lead to the same mode.
    QCOMPARE(state.mode_name(), name);
}

void TestDocumentState::setters_announce_changes_only()
{
    DocumentState state;
    // The spies have to be connected before the first setter runs, or its signal would be missed.
    QSignalSpy paths(&state, &DocumentState::path_changed);
    QSignalSpy encodings(&state, &DocumentState::encoding_changed);
    QSignalSpy modes(&state, &DocumentState::mode_changed);
    state.set_path(QStringLiteral("/tmp/a.txt"));
    state.set_path(QStringLiteral("/tmp/a.txt"));
    state.set_encoding(QStringLiteral("utf-8")); // the default already
    state.set_encoding(QStringLiteral("cp1251"));
    state.set_mode_name(QStringLiteral("python"));
    // Both names give CodeMode::Python, so mode_changed is not sent again, yet the stored name
    // must become the new spelling. Code that shows the name cannot rely on the signal alone.
    state.set_mode_name(QStringLiteral("Python")); // another name, the same mode
    QCOMPARE(paths.size(), 1);
    QCOMPARE(paths.first().first().toString(), QStringLiteral("/tmp/a.txt"));
    QCOMPARE(encodings.size(), 1);
    QCOMPARE(encodings.first().first().toString(), QStringLiteral("cp1251"));
    QCOMPARE(modes.size(), 1);
    QCOMPARE(state.mode_name(), QStringLiteral("Python"));
}

void TestDocumentState::settings_defaults_and_round_trip()
{
    QTemporaryDir dir;
    QSettings store(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
    // Loading from an empty store must give the defaults.
    const Settings defaults = Settings::load(store);
    QCOMPARE(defaults.default_encoding, QStringLiteral("utf-8"));
    QVERIFY(!defaults.word_wrap_on);
    QVERIFY(!defaults.dark_mode);
    QVERIFY(defaults.last_open_folder.isEmpty());
    QVERIFY(defaults.geometry.isEmpty());

    Settings changed;
    changed.word_wrap_on = true;
    changed.default_encoding = QStringLiteral("cp1252");
    changed.dark_mode = true;
    changed.last_open_folder = QStringLiteral("/tmp/open");
    changed.last_save_folder = QStringLiteral("/tmp/save");
    changed.run_with_syntax_errors = true;
    // The length is passed explicitly, so the array holds exactly these two bytes, neither of them
    // printable; the INI format has to bring them back unchanged.
    changed.geometry = QByteArray("\x01\x02", 2);
    changed.splitter = QByteArray("s");
    changed.save(store);
    // Saving a single key after a full save must leave the other keys in the store, which the
    // checks below confirm.
    changed.save(store, Settings::Key::RunWithSyntaxErrors);
    const Settings back = Settings::load(store);
    QCOMPARE(back.word_wrap_on, true);
    QCOMPARE(back.default_encoding, QStringLiteral("cp1252"));
    QCOMPARE(back.dark_mode, true);
    QCOMPARE(back.last_open_folder, QStringLiteral("/tmp/open"));
    QCOMPARE(back.last_save_folder, QStringLiteral("/tmp/save"));
    QCOMPARE(back.run_with_syntax_errors, true);
    QCOMPARE(back.geometry, QByteArray("\x01\x02", 2));
    QCOMPARE(back.splitter, QByteArray("s"));
    // The keys other versions of the program read.
    QCOMPARE(store.value(QStringLiteral("word_wrap_on")).toBool(), true);
    // No window state was set above, so the value must read as empty, whether the key is absent or
    // was written empty.
    QCOMPARE(store.value(QStringLiteral("windowState")).toByteArray(), QByteArray());
}

void TestDocumentState::settings_one_key_at_a_time()
{
    QTemporaryDir dir;
    QSettings store(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
    Settings settings;
    settings.dark_mode = true;
    settings.last_open_folder = QStringLiteral("/tmp/x");
    // The folder is set in the object but not named here, so it must not reach the store: the file
    // ends up with one key, and loading gives an empty folder.
    settings.save(store, Settings::Key::DarkMode);
    QCOMPARE(store.allKeys(), QStringList{QStringLiteral("dark_mode")});
    QCOMPARE(Settings::load(store).dark_mode, true);
    QVERIFY(Settings::load(store).last_open_folder.isEmpty());
}

VEXLIN_TEST_MAIN_CORE(TestDocumentState)
#include "tst_documentstate.moc"
