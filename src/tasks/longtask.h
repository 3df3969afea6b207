// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QEventLoop;
class QObject;
class QProgressDialog;
class QWidget;

// A long command's work with Qt's progress dialog and a working Cancel, while the window keeps
// painting. The dialog shows only once the work has run for `minimum_duration_ms`, so quick runs
// stay quiet; until then the user's input waits in the queue, and afterwards the window-modal
// dialog keeps it from the window, so nothing the work reads or writes can change under it.
// One task may run several phases (work in a worker, then slices on the GUI thread) under the
// same dialog.
class LongTask
{
public:
    static constexpr int minimum_duration_ms = 500;

    LongTask(QWidget *parent, const QString &label);
    ~LongTask();
    LongTask(const LongTask &) = delete;
    LongTask &operator=(const LongTask &) = delete;

    // Called by the work from any thread, as often as it likes. False once the user cancelled:
    // the work then stops as soon as it can.
    bool report(qint64 done, qint64 total);
    bool cancelled() const { return _cancelled.load(); }
    void cancel() { _cancelled.store(true); }
    void set_label(const QString &label);

    // Runs `work` on a worker thread and returns once it has ended. True when it ran to its end
    // and nobody cancelled; an exception it throws is thrown again here. `adopt`, when given, has
    // no parent and is moved to the worker's thread first, for objects (a document with timers)
    // that must live where they are used; the work then destroys it.
    bool run_in_worker(const std::function<void(LongTask &)> &work, QObject *adopt = nullptr);
    // Calls `step` on the GUI thread, between events, until it returns true (all done). Each
    // call should do a few milliseconds of work. True when done and nobody cancelled.
    bool run_in_slices(const std::function<bool(LongTask &)> &step);

    // For tests: called on every report(), on the reporting thread (it may call cancel()).
    static void set_report_hook(std::function<void(LongTask &)> hook);

private:
    void _spin(const std::function<bool()> &finished);
    void _show_progress();

    std::atomic<bool> _cancelled{false};
    std::atomic<qint64> _done{0};
    std::atomic<qint64> _total{0};
    std::unique_ptr<QProgressDialog> _dialog;
    QEventLoop *_loop = nullptr;
};
