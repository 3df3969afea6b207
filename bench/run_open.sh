#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Quorvel Software
# Opens each generated input (SIZE_MB each, default 50: five texts in several encodings and a
# Python file made of the standard library) into a tab and into a bare QPlainTextEdit, each in
# its own process, REPEAT times (default 3) in turns, and prints the best time and the peak
# memory of each with their ratios. Both sides read, decode and show the file: the time starts
# before the read and ends at the first paint of the text.
#
# DISPLAYS (default "offscreen a11y") picks the rows:
#   offscreen  Qt's offscreen platform, accessibility off: the widgets' own cost
#   xcb        a real X window under a virtual display (xvfb-run), accessibility off
#   a11y       the same with accessibility on (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 and a running
#              accessibility bus) and a client listening for what a screen reader follows
#              (bench/a11y_listener.py), as users with assistive tools have it
# FILES names the inputs (default all six).
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
inputs=${INPUT_DIR:-${TMPDIR:-/tmp}/vexlin-codecs-bench}
repeat=${REPEAT:-3}
files=${FILES:-ascii_lf.txt ascii_crlf.txt utf8_multibyte.txt utf16le_no_mark.txt \
cp1252_fallthrough.txt python_stdlib.py}

# The encoding the floor decodes with: it knows what the file holds.
qt_encoding() {
    case $1 in
    utf16le*) echo UTF-16LE ;;
    cp1252*) echo windows-1252 ;;
    *) echo UTF-8 ;;
    esac
}

# One row per file on the display named by $1; runs inside that display.
rows() {
    display=$1
    if [ "$display" = a11y ]; then
        # Qt looks for the accessibility bus when it starts: start it first. Qt sends only the
        # events some client asked for, so a listener asks for what a screen reader does.
        dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
            org.a11y.Bus.GetAddress >/dev/null
        ready=$(mktemp)
        rm -f "$ready"
        /usr/bin/python3 "$root/bench/a11y_listener.py" "$ready" &
        listener=$!
        trap 'kill $listener 2>/dev/null' EXIT
        while [ ! -s "$ready" ]; do
            kill -0 $listener 2>/dev/null || { echo "the screen-reader listener did not start" >&2; exit 1; }
            sleep 0.1
        done
        rm -f "$ready"
    fi
    for f in $files; do
        i=0
        while [ $i -lt "$repeat" ]; do
            "$build/bench/bench_open_tab" floor "$inputs/$f" "$(qt_encoding "$f")" 2>/dev/null
            "$build/bench/bench_open_tab" open "$inputs/$f" 2>/dev/null
            i=$((i + 1))
        done | awk -v name="$f" -v display="$display" '
            # lines: "mode=<mode> ms=<ms> peak_mb=<MB> start_mb=<MB> stall_ms=<ms> a11y=<0|1>"
            { for (i = 1; i <= NF; ++i) { split($i, kv, "="); v[kv[1]] = kv[2] }
              m = v["mode"]
              if (!(m in best) || v["ms"] < best[m]) best[m] = v["ms"]
              if (!(m in peak) || v["peak_mb"] > peak[m]) peak[m] = v["peak_mb"]
              if (!(m in stall) || v["stall_ms"] < stall[m]) stall[m] = v["stall_ms"]
              if (v["a11y"] == 1) on[m] = 1 }
            END { note = ""
                  if (display == "a11y" && !(on["floor"] && on["open"]))
                      note = "  (accessibility did not come on)"
                  printf "%-9s %-23s floor %8.1f ms %7.1f MB   open %8.1f ms %7.1f MB   " \
                         "time x%.2f  memory x%.2f   stall %7.1f ms%s\n",
                         display, name, best["floor"], peak["floor"], best["open"],
                         peak["open"], best["open"] / best["floor"],
                         peak["open"] / peak["floor"], stall["open"], note }'
    done
}

if [ "$1" = --rows ]; then
    rows "$2"
    exit
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXLIN_TESTS=ON >/dev/null
ninja -C "$build" -j2 bench_open_tab >/dev/null
python3 "$root/bench/codecs_inputs.py" "$inputs" "${SIZE_MB:-50}" >/dev/null
python3 "$root/bench/python_input.py" "$inputs/python_stdlib.py" "${SIZE_MB:-50}"
echo "inputs of ${SIZE_MB:-50} MB; best time of $repeat runs each, the larger peak; 'stall' is" \
    "the longest the window did not answer while opening"
for display in ${DISPLAYS:-offscreen a11y}; do
    case $display in
    offscreen) QT_QPA_PLATFORM=offscreen "$0" --rows offscreen ;;
    xcb)
        xvfb-run -a -s "-screen 0 1600x1000x24" env QT_QPA_PLATFORM=xcb "$0" --rows xcb
        ;;
    a11y)
        # The session bus reports each service it starts: that chatter is left out.
        dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24" \
            env QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$0" --rows a11y 2>&1 |
            grep -v -e '^dbus-daemon' -e '^SpiRegistry' || true
        ;;
    *) echo "unknown display $display" >&2 ;;
    esac
done
