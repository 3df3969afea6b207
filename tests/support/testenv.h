// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

// Gives this test process its own settings store and temporary folder (the single-instance
// socket lives there too), and the offscreen platform unless a display was asked for, with one
// screen of `screen` (larger than the window's default size unless a test asks otherwise).
// Call before the application object exists; the folders go when the process ends.
void vexlin_prepare_test_environment(const char *test_name, QSize screen = QSize(1920, 1200));

// The folder made for this process: settings under config/, temporary files under tmp/,
// application data (recovery backups) under data/.
QString vexlin_test_root();

// Forgets every setting a test stored: each test function starts from the defaults.
void vexlin_clear_settings();

// The editor program of this build, which tests run as a user would.
QString vexlin_program();

// Writes a fixture file into `dir` and returns its path; one that cannot be written ends the
// test program.
QString vexlin_write_file(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes);
// A menu text as the user sees and hears it: without the mnemonic's "&" ("&&" shows one "&").
QString vexlin_shown_text(const QString &text);

// A file's bytes, or "<unreadable>".
QByteArray vexlin_read_file(const QString &path);

// True when the test command runs the tests: it installs every program and package they need,
// so there a missing one is a failure, never a skip.
bool vexlin_dependencies_required();
QByteArray vexlin_missing_message(const QString &what);
inline QByteArray vexlin_missing_message(const char *what)
{
    return vexlin_missing_message(QString::fromUtf8(what));
}

// For a dependency that is missing (`what` says which and how to get it): skips when a developer
// runs one test program by hand without it, fails under the test command.
#define VEXLIN_NEEDS(what)                                                                         \
    do {                                                                                           \
        const QByteArray vexlin_message_ = vexlin_missing_message(what);                           \
        if (vexlin_dependencies_required())                                                        \
            QTest::qFail(vexlin_message_.constData(), __FILE__, __LINE__);                         \
        else                                                                                       \
            QTest::qSkip(vexlin_message_.constData(), __FILE__, __LINE__);                         \
        return;                                                                                    \
    } while (false)

#define VEXLIN_TEST_MAIN(TestObject)                                                               \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        vexlin_prepare_test_environment(#TestObject);                                              \
        QApplication app(argc, argv);                                                              \
        QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);                                   \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }

// For tests of the core that need fonts and text layout, but no widgets.
#define VEXLIN_TEST_MAIN_GUI(TestObject)                                                           \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        vexlin_prepare_test_environment(#TestObject);                                              \
        QGuiApplication app(argc, argv);                                                           \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }

#define VEXLIN_TEST_MAIN_CORE(TestObject)                                                          \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        vexlin_prepare_test_environment(#TestObject);                                              \
        QCoreApplication app(argc, argv);                                                          \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
