#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Quorvel Software
"""Listens to the accessibility bus for the events a screen reader follows, as long as it runs.

Qt sends an application's accessibility events only for the kinds some client has asked for; with
nobody listening, a benchmark with accessibility on measures too little. This asks for what a
screen reader asks for, counts what arrives, and writes "ready" to the file named by its argument
once it is registered; it prints the counts when it ends (SIGTERM).
"""

import collections
import signal
import sys
import warnings

warnings.filterwarnings("ignore", category=DeprecationWarning)
import pyatspi  # noqa: E402

# The kinds a screen reader registers for, from the AT-SPI event names.
EVENTS = [
    "focus",
    "window:activate",
    "window:create",
    "object:text-changed",
    "object:text-caret-moved",
    "object:text-selection-changed",
    "object:text-attributes-changed",
    "object:state-changed",
    "object:children-changed",
    "object:property-change",
    "object:selection-changed",
    "object:active-descendant-changed",
    "object:visible-data-changed",
    "object:bounds-changed",
    "document:load-complete",
]

counts = collections.Counter()


def heard(event):
    counts[":".join(event.type.split(":")[:2])] += 1


def stop(*_):
    pyatspi.Registry.stop()


def main():
    for name in EVENTS:
        pyatspi.Registry.registerEventListener(heard, name)
    signal.signal(signal.SIGTERM, stop)
    with open(sys.argv[1], "w") as ready:
        ready.write("ready\n")
    pyatspi.Registry.start()
    total = sum(counts.values())
    detail = ", ".join(f"{k} {v}" for k, v in counts.most_common(6))
    print(f"screen-reader listener heard {total} events ({detail})", file=sys.stderr)


if __name__ == "__main__":
    main()
