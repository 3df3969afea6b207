// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "tasks/longtask.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <utility>

namespace {

// The dialog's value runs over this range whatever the work counts in.
constexpr int steps = 1000;
// How often the dialog takes the work's figures: often enough to look alive, rarely enough to
// cost nothing.
constexpr int refresh_ms = 50;

std::function<void(LongTask &)> &report_hook()
{
    static std::function<void(LongTask &)> hook;
    return hook;
}

// Ends the loop that waits with user input held back once the dialog shows: from then on the
// dialog's modality keeps the input from the window, and Cancel must be clickable.
class ShowWatcher : public QObject
{
public:
    explicit ShowWatcher(std::function<void()> shown)
        : _shown(std::move(shown))
    {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            _shown();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> _shown;
};

} // namespace

LongTask::LongTask(QWidget *parent, const QString &label)
    : _dialog(std::make_unique<QProgressDialog>(
        label, QCoreApplication::translate("tasks", "Cancel"), 0, steps, parent))
{
    _dialog->setWindowTitle(QCoreApplication::applicationName());
    _dialog->setWindowModality(Qt::WindowModal);
    _dialog->setAutoClose(false);
    _dialog->setAutoReset(false);
    _dialog->setMinimumDuration(minimum_duration_ms);
    QObject::connect(_dialog.get(), &QProgressDialog::canceled, _dialog.get(), [this] {
        cancel();
        if (_loop)
            _loop->quit();
    });
}

LongTask::~LongTask() = default;

bool LongTask::report(qint64 done, qint64 total)
{
    _done.store(done);
    _total.store(total);
    if (const auto &hook = report_hook())
        hook(*this);
    return !cancelled();
}

void LongTask::set_label(const QString &label)
{
    _dialog->setLabelText(label);
}

void LongTask::set_report_hook(std::function<void(LongTask &)> hook)
{
    report_hook() = std::move(hook);
}

void LongTask::_show_progress()
{
    const qint64 total = _total.load();
    // Before it shows, a value would let the dialog's own estimate bring it up early; its delay
    // alone decides.
    if (total <= 0 || _dialog->wasCanceled() || !_dialog->isVisible())
        return;
    const qint64 done = std::min(_done.load(), total);
    const int value = int(done * steps / total);
    // Never back to the minimum, which would restart the delay; never the maximum, which the
    // work has not reached before it returns.
    _dialog->setValue(std::clamp(value, 1, steps - 1));
}

void LongTask::_spin(const std::function<bool()> &finished)
{
    // The value at the minimum starts the dialog's delay.
    if (!_dialog->isVisible())
        _dialog->setValue(0);
    QEventLoop loop;
    QEventLoop *const outer = std::exchange(_loop, &loop);
    ShowWatcher watcher([&loop] { loop.quit(); });
    _dialog->installEventFilter(&watcher);
    QTimer refresh;
    QObject::connect(&refresh, &QTimer::timeout, &loop, [&] {
        _show_progress();
        if (finished())
            loop.quit();
    });
    refresh.start(refresh_ms);
    while (!finished()) {
        // Painting and timers go on; clicks and keys wait until the dialog can take them.
        loop.exec(_dialog->isVisible() ? QEventLoop::AllEvents
                                       : QEventLoop::ExcludeUserInputEvents);
    }
    _dialog->removeEventFilter(&watcher);
    _loop = outer;
    // A dialog still waiting for its delay must not come up over what the command does next.
    if (!_dialog->isVisible())
        _dialog->reset();
}

bool LongTask::run_in_worker(const std::function<void(LongTask &)> &work, QObject *adopt)
{
    if (cancelled()) {
        std::unique_ptr<QObject> unused(adopt);
        return false;
    }
    std::exception_ptr failure;
    std::atomic<bool> ended{false};
    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            work(*this);
        } catch (...) {
            failure = std::current_exception();
        }
        ended.store(true);
    }));
    QObject::connect(thread.get(), &QThread::finished, _dialog.get(), [this] {
        if (_loop)
            _loop->quit();
    });
    if (adopt)
        adopt->moveToThread(thread.get());
    thread->start();
    // A cancelled run still waits for the work: it holds references into this frame.
    _spin([&] { return ended.load(); });
    thread->wait();
    if (failure)
        std::rethrow_exception(failure);
    return !cancelled();
}

bool LongTask::run_in_slices(const std::function<bool(LongTask &)> &step)
{
    if (cancelled())
        return false;
    bool done = false;
    QTimer slices;
    // Zero: the next slice runs as soon as the events that queued up meanwhile are handled.
    slices.setInterval(0);
    QObject::connect(&slices, &QTimer::timeout, _dialog.get(), [&] {
        if (!cancelled() && !done)
            done = step(*this);
        if ((cancelled() || done) && _loop) {
            slices.stop();
            _loop->quit();
        }
    });
    slices.start();
    _spin([&] { return done || cancelled(); });
    return done && !cancelled();
}
