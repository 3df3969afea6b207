// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

// How long the GUI thread stops answering while some work runs. A timer on that thread asks
// for a tick every 5 ms; a thread that keeps handling events sees gaps of about 5 ms, and a
// thread held by the work sees one gap as long as the hold. The longest gap is what a user
// feels as a frozen window: no repaint, no menu, no key.
//
//     StallProbe probe;
//     probe.start();
//     ... start the work, run the event loop until it is done ...
//     probe.stop();
//     std::printf("longest stall %.1f ms\n", probe.longest_ms());
//
// stop() counts the gap since the last tick too, so work that never returns to the event loop
// before stop() still shows as one stall. Header only, without Q_OBJECT: any benchmark can
// include it without a moc step.

#include <QElapsedTimer>
#include <QTimer>

class StallProbe
{
public:
    explicit StallProbe(int interval_ms = 5)
    {
        _timer.setTimerType(Qt::PreciseTimer);
        _timer.setInterval(interval_ms);
        QObject::connect(&_timer, &QTimer::timeout, &_timer, [this] { _tick(); });
    }

    // Forgets earlier figures and starts ticking; call it on the GUI thread.
    void start()
    {
        _longest_ns = 0;
        _longest_end_ns = 0;
        _ticks = 0;
        _clock.start();
        _last_ns = 0;
        _timer.start();
    }

    void stop()
    {
        if (!_timer.isActive())
            return;
        _tick();
        _timer.stop();
    }

    // The longest time between two ticks (or from start() to the first, or from the last to
    // stop()). About the interval when the thread never stalled.
    double longest_ms() const { return double(_longest_ns) / 1e6; }

    // When the longest gap ended, in ms after start(): tells which step held the thread.
    double longest_ended_at_ms() const { return double(_longest_end_ns) / 1e6; }

    // Time from start() to stop() (or to now while running).
    double elapsed_ms() const { return double(_stopped_ns()) / 1e6; }

    int ticks() const { return _ticks; }

private:
    void _tick()
    {
        const qint64 now = _clock.nsecsElapsed();
        if (now - _last_ns > _longest_ns) {
            _longest_ns = now - _last_ns;
            _longest_end_ns = now;
        }
        _last_ns = now;
        ++_ticks;
        _end_ns = now;
    }

    qint64 _stopped_ns() const { return _timer.isActive() ? _clock.nsecsElapsed() : _end_ns; }

    QTimer _timer;
    QElapsedTimer _clock;
    qint64 _last_ns = 0;
    qint64 _end_ns = 0;
    qint64 _longest_ns = 0;
    qint64 _longest_end_ns = 0;
    int _ticks = 0;
};
