// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "app/editormain.h"
#include "app/instanceserver.h"
#include "app/splash.h"
#include "app/startup.h"
#include "dialoganswerer.h"
#include "documents/documentcommands.h"
#include "loading.h"
#include "testenv.h"
#include "workspace/workspace.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Rows of the image that hold a near-white pixel (the painted texts).
QList<int> white_rows(const QImage &image)
{
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // All three channels must be above 200, so the dark or blue backgrounds used in these
            // tests do not count.
            if (c.red() > 200 && c.green() > 200 && c.blue() > 200) {
                rows.append(y);
                // One such pixel is enough; leaving the inner loop keeps every row in the list
                // once, in rising order.
                break;
            }
        }
    }
    return rows;
}

// The text of the box that opening `path` raises, with nothing else going on.
QString open_error_of(const QString &path)
{
    // A window of its own keeps the tabs and boxes of this probe apart from those of the calling
    // test.
    EditorMain w;
    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("OK"));
    w.documents().open_in(w.workspace().left(), path);
    // The error may come from a load still under way, so the loads must be over before the last
    // box is read.
    vexlin_no_loads(w.documents());
    return answerer.last().text;
}

} // namespace

class TestSplash : public QObject
{
    Q_OBJECT

private slots:
    void canvas_without_usable_image_data();
    void canvas_without_usable_image();
    void wide_image_is_scaled_and_texts_placed();
    void splash_has_four_messages();
    void no_display_gives_a_clear_message();
    void open_errors_wait_for_the_splash();
};

void TestSplash::canvas_without_usable_image_data()
{
    QTest::addColumn<QByteArray>("content");
    // A null array means that no file is written at all, unlike an array with content; the test
    // tells them apart with isNull().
    QTest::newRow("missing file") << QByteArray();
    QTest::newRow("file that is not an image") << QByteArray("not a png at all");
}

void TestSplash::canvas_without_usable_image()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("splash.png"));
    if (!content.isNull()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const QImage image = splash_pixmap(path).toImage();
    QCOMPARE(image.size(), QSize(800, 600));
    // This point lies at the left edge and halfway down, outside both bands of text, so it shows
    // the plain background of the substitute canvas.
    QCOMPARE(image.pixelColor(3, 300), QColor(20, 20, 20));
    const QList<int> rows = white_rows(image);
    // Without this check the loop below would also pass on a canvas with no text.
    QVERIFY(!rows.isEmpty());
    for (int y : rows)
        QVERIFY2((y >= 40 && y <= 120) || (y >= 500 && y <= 550), qPrintable(QString::number(y)));
}

void TestSplash::wide_image_is_scaled_and_texts_placed()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("splash.png"));
    // Twice the width of the canvas: scaled to 800 the height becomes 450, which keeps the
    // proportions.
    QImage source(1600, 900, QImage::Format_RGB32);
    source.fill(QColor(0, 0, 90));
    QVERIFY(source.save(path));
    const QImage image = splash_pixmap(path).toImage();
    QCOMPARE(image.size(), QSize(800, 450));
    bool lower_text = false;
    for (int y : white_rows(image)) {
        // The upper band stays where it is on the 600 pixel canvas, while the lower one follows
        // the bottom edge: from 100 to 50 pixels above it, so 500 to 550 there and 350 to 400
        // here.
        QVERIFY2((y >= 40 && y <= 120) || (y >= 350 && y <= 400), qPrintable(QString::number(y)));
        lower_text = lower_text || y >= 350;
    }
    // The upper text alone would satisfy the loop, so the lower one is asked for separately.
    QVERIFY(lower_text);
}

void TestSplash::splash_has_four_messages()
{
    const Splash splash = create_splash();
    QVERIFY(splash.screen);
    QVERIFY(splash.screen->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(splash.messages,
             QStringList({QStringLiteral("Loading Vexlin..."),
                          QStringLiteral("Bootstrapping syntax engines..."),
                          QStringLiteral("Priming highlighters..."),
                          QStringLiteral("Ready to slay typos.")}));
}

void TestSplash::no_display_gives_a_clear_message()
{
    const QString program = vexlin_program();
    if (!QFile::exists(program))
        VEXLIN_NEEDS("the vexlin program is not built (ninja vexlin)");
    QProcess process;
    // The child would inherit the display or the platform plugin the tests run with; with all
    // three variables gone it has no screen to use.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(env);
    process.start(program, {});
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitCode(), 1);
    const QString error = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(error.contains(QStringLiteral("no graphical display")), qPrintable(error));
    QVERIFY(error.contains(QStringLiteral("xvfb-run")));
}

void TestSplash::open_errors_wait_for_the_splash()
{
    // Files that exist but cannot be read, even by root, each failing its own way: a process's
    // memory at address 0, and a control file that can only be written.
    const QString first = QStringLiteral("/proc/self/mem");
    const QString second = QStringLiteral("/proc/self/clear_refs");
    // The expected texts are taken from opening each file alone, so the test does not depend on
    // their wording.
    const QString first_error = open_error_of(first);
    const QString second_error = open_error_of(second);
    QVERIFY(!first_error.isEmpty());
    QVERIFY(!second_error.isEmpty());
    // Equal texts would make it impossible to tell below whether the boxes came in the order of
    // the files.
    QVERIFY(first_error != second_error);
    QTemporaryDir dir;
    QFile good(dir.filePath(QStringLiteral("good.txt")));
    QVERIFY(good.open(QIODevice::WriteOnly));
    good.close();

    Splash splash = create_splash();
    QVERIFY(splash.screen);
    splash.screen->show();
    EditorMain w;
    InstanceServer server;
    DialogAnswerer answerer;
    QList<bool> splash_visible;
    QList<bool> window_visible;
    // Each answer carries a callback that notes, while its box is up, whether the splash and the
    // window are visible.
    for (int i = 0; i < 2; ++i) {
        answerer.answer(QStringLiteral("OK"), [&](QWidget *) {
            splash_visible.append(splash.screen->isVisible());
            window_visible.append(w.isVisible());
        });
    }
    // The readable file stands between the two bad ones, so an error must not stop the files after
    // it from opening.
    open_and_show(
        w, server, splash.screen.get(), {first, QStringLiteral("good.txt"), second}, dir.path());
    QVERIFY(vexlin_no_loads(w.documents()));

    QCOMPARE(answerer.seen().size(), 2);
    QCOMPARE(answerer.seen().at(0).title, QStringLiteral("Open Error"));
    QCOMPARE(answerer.seen().at(0).text, first_error);
    QCOMPARE(answerer.seen().at(1).title, QStringLiteral("Open Error"));
    QCOMPARE(answerer.seen().at(1).text, second_error);
    // At both boxes the splash was already gone and the window was up, so neither box could be
    // hidden behind the splash, which stays on top of other windows.
    QCOMPARE(splash_visible, (QList<bool>{false, false}));
    QCOMPARE(window_visible, (QList<bool>{true, true}));
    // Files that cannot be read leave no tab behind; only the good one does.
    QCOMPARE(w.workspace().left()->count(), 1);
    QCOMPARE(w.workspace().left()->tabText(0), QStringLiteral("good.txt"));
}

VEXLIN_TEST_MAIN(TestSplash)
#include "tst_splash.moc"
