// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "app/editormain.h"
#include "editor/codeeditor.h"
#include "testenv.h"
#include "workspace/workspace.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QTest>

namespace {

// The small laptop screen the window must fit.
constexpr QSize small_screen(1366, 768);

// A child's own geometry is relative to its parent. Mapping its origin to global coordinates makes
// the rectangle comparable with the screen's available area.
QRect on_screen(const QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

QString describe(const QRect &r)
{
    return QStringLiteral("window at %1,%2 %3x%4")
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height());
}

} // namespace

class TestWindowFit : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this before each test function, so the geometry that one test stores does not
    // decide the window size in another.
    void init() { vexlin_clear_settings(); }

    void default_size_shrinks_to_a_small_screen()
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // A precondition for the rest: the screen must have the size that main() asked for, with
        // nothing reserved by panels.
        QCOMPARE(area.size(), small_screen);
        EditorMain w;
        // 500 lines cannot fit in a height of 768 pixels, so the editor needs its vertical scroll
        // bar.
        CodeEditor *ed
            = w.workspace().new_tab(w.workspace().left(), QStringLiteral("x\n").repeated(500));
        w.show();
        // The frame around the window is only known once the window is on screen, so the geometry
        // is read after this wait.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY2(area.contains(w.frameGeometry()), qPrintable(describe(w.frameGeometry())));
        // Where the encoding and the messages are, and the scroll bar at the right.
        QVERIFY(area.contains(on_screen(w.statusBar())));
        QVERIFY(area.contains(on_screen(w.encoding_label())));
        QVERIFY(ed->verticalScrollBar()->isVisible());
        QVERIFY(area.contains(on_screen(ed->verticalScrollBar())));
        // As large as the screen allows.
        QCOMPARE(w.frameGeometry().size(), area.size());
    }

    void saved_geometry_off_every_screen_comes_back()
    {
        {
            EditorMain w;
            // The position lies beyond the 1366x768 screen and the size exceeds it in both
            // directions, so the second window has to be both moved and shrunk.
            w.setGeometry(QRect(QPoint(4000, 3000), QSize(1400, 900)));
            QSettings settings(QStringLiteral("QuorvelSoftware"), QStringLiteral("Vexlin"));
            settings.setValue(QStringLiteral("geometry"), w.saveGeometry());
        }
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        EditorMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY2(area.contains(w.frameGeometry()), qPrintable(describe(w.frameGeometry())));
        QVERIFY(area.contains(on_screen(w.statusBar())));
    }
};

int main(int argc, char **argv)
{
    // Must come before QApplication is constructed, since the platform plugin sets up its screens
    // during that construction.
    vexlin_prepare_test_environment("TestWindowFit", small_screen);
    QApplication app(argc, argv);
    TestWindowFit tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_windowfit.moc"
