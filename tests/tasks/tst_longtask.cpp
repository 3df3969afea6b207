// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "dialoganswerer.h"
#include "tasks/longtask.h"
#include "testenv.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QProgressDialog>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <stdexcept>

namespace {

// Counts the progress dialogs that show anywhere in the application.
class ShownProgress : public QObject
{
public:
    // A filter on the application sees events for all objects of the main thread, so the dialog
    // need not be known beforehand.
    ShownProgress() { qApp->installEventFilter(this); }
    ~ShownProgress() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QProgressDialog *>(watched))
            ++count;
        // False lets the event go on to its receiver; the filter only counts.
        return false;
    }
};

} // namespace

class TestLongTask : public QObject
{
    Q_OBJECT

private slots:
    // The hook is shared by all tasks. Qt Test calls cleanup() after each test function, a failed
    // one too, so a hook that cancels cannot reach the next test.
    void cleanup() { LongTask::set_report_hook({}); }
    void quick_work_runs_in_a_worker_without_a_dialog();
    void cancel_in_the_dialog_stops_the_work();
    void slices_run_between_events_until_cancelled();
    void exception_of_the_work_reaches_the_caller();
};

void TestLongTask::quick_work_runs_in_a_worker_without_a_dialog()
{
    QMainWindow window;
    window.show();
    ShownProgress shown;
    DialogAnswerer answerer;
    QThread *worker = nullptr;
    LongTask task(&window, QStringLiteral("Working\u2026"));
    // The lambda may write to the local `worker` because run_in_worker() returns only once the
    // work has ended.
    QVERIFY(task.run_in_worker([&](LongTask &task) {
        worker = QThread::currentThread();
        task.report(1, 1);
    }));
    QVERIFY(worker);
    QVERIFY(worker != QThread::currentThread());
    QCOMPARE(shown.count, 0);
    QVERIFY(answerer.seen().isEmpty());
    // Nor does it come up later over what the command does next: no timer is left to show it.
    auto *dialog = window.findChild<QProgressDialog *>();
    // The task has made its dialog as a child of the window even though it was never shown, so its
    // timers can be inspected.
    QVERIFY(dialog);
    QVERIFY(!dialog->isVisible());
    for (const QTimer *timer : dialog->findChildren<QTimer *>())
        QVERIFY(!timer->isActive());
}

void TestLongTask::cancel_in_the_dialog_stops_the_work()
{
    QMainWindow window;
    window.show();
    DialogAnswerer answerer;
    // Set up beforehand, because the next call holds this thread until the work ends.
    answerer.answer_progress(QStringLiteral("Cancel"));
    LongTask task(&window, QStringLiteral("Working\u2026"));
    QElapsedTimer clock;
    clock.start();
    bool stopped = false;
    const bool completed = task.run_in_worker([&](LongTask &task) {
        // Reports until the Cancel press reaches it; the deadline only keeps a broken Cancel
        // from hanging the test.
        const QDeadlineTimer deadline(20000);
        for (qint64 i = 0; !deadline.hasExpired(); ++i) {
            // The value cycles through 0 to 99 and never reaches 100, so the work does not report
            // itself as done. A false return is how the worker learns of the Cancel press.
            if (!task.report(i % 100, 100)) {
                stopped = true;
                return;
            }
            QThread::yieldCurrentThread();
        }
    });
    QVERIFY(!completed);
    QVERIFY(stopped);
    QVERIFY(task.cancelled());
    // The dialog waited for its delay (a coarse timer, which may fire up to 5 % early).
    QVERIFY2(clock.elapsed() >= LongTask::minimum_duration_ms * 95 / 100,
             qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(answerer.seen().size(), qsizetype(1));
    QCOMPARE(answerer.last().class_name, QStringLiteral("QProgressDialog"));
    QVERIFY(answerer.last().text.contains(QStringLiteral("Working\u2026")));
    QCOMPARE(answerer.last().pressed, QStringLiteral("Cancel"));
}

void TestLongTask::slices_run_between_events_until_cancelled()
{
    QMainWindow window;
    window.show();
    bool timer_fired = false;
    // A zero timer fires only when events are processed, so `timer_fired` turns true only if the
    // task lets the event loop run.
    QTimer::singleShot(0, this, [&] { timer_fired = true; });
    int steps = 0;
    bool timer_seen_by_a_later_slice = false;
    LongTask::set_report_hook([](LongTask &task) {
        // The hook captures nothing, so its count is static; setting it back to 0 at the third
        // report lets a repeated run start afresh.
        static int reports = 0;
        if (++reports == 3) {
            reports = 0;
            task.cancel();
        }
    });
    LongTask task(&window, QStringLiteral("Working\u2026"));
    const bool completed = task.run_in_slices([&](LongTask &task) {
        ++steps;
        // Once true it stays true. The first slice is left out, as only a later one can show that
        // events ran between slices.
        timer_seen_by_a_later_slice = timer_seen_by_a_later_slice || (steps > 1 && timer_fired);
        task.report(steps, 100);
        // False asks for another slice, so this work never finishes by itself. The third report
        // cancels it, which is why `steps` ends at exactly 3.
        return false;
    });
    QVERIFY(!completed);
    QCOMPARE(steps, 3);
    QVERIFY(timer_seen_by_a_later_slice);
}

void TestLongTask::exception_of_the_work_reaches_the_caller()
{
    QMainWindow window;
    LongTask task(&window, QStringLiteral("Working\u2026"));
    // The throw happens in the worker thread, where an exception that nothing catches would end
    // the program. It has to be carried over and thrown again out of run_in_worker(), with its
    // type kept, for this check to pass.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, task.run_in_worker([](LongTask &) {
        throw std::runtime_error("no memory for it");
    }));
}

VEXLIN_TEST_MAIN(TestLongTask)
#include "tst_longtask.moc"
