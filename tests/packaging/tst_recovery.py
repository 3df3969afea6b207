#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Quorvel Software
"""Recovery after a crash, with the real program: typed work is backed up, the process is
killed with SIGKILL, and the next start asks about the work and restores, discards or keeps it.

Runs inside a display and a private D-Bus session (`xvfb-run -a dbus-run-session -- ...`) and
drives the window through AT-SPI, as tst_atspi.py does, whose helpers it shares.
Exit status 77 means AT-SPI itself could not start here (a failure under the test command).
"""

import argparse
import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tst_atspi import (
    CALL_TIMEOUT_MS,
    SKIPPED,
    atspi_available,
    find_all,
    press,
    pyatspi,
    wait_for,
)

ARGS = None

# The splash alone keeps the window away for 5.4 s; a backup follows an edit after about 2 s.
WINDOW_WAIT_S = 40
BACKUP_WAIT_S = 20
DIALOG_WAIT_S = 10
EXIT_WAIT_S = 15

TITLE = "Recover Unsaved Work"
OPENED = "hello\n"
MARK = b"\xff\xfe"  # the UTF-16 file keeps its byte-order mark


def read_backup(path):
    """The header and the text of a backup file: a magic line, a JSON line, then UTF-16LE."""
    with open(path, "rb") as f:
        data = f.read()
    magic, rest = data.split(b"\n", 1)
    head, body = rest.split(b"\n", 1)
    assert magic == b"VEXLIN RECOVERY 1", magic
    return json.loads(head), body.decode("utf-16-le", "surrogatepass")


class Run:
    """One start of the program in the test's own home."""

    def __init__(self, home, env, *paths):
        # Open for the run's whole life; kill() closes it.
        self.log = open(os.path.join(home, "stderr.txt"), "a+b")  # noqa: SIM115
        self.process = subprocess.Popen([os.path.abspath(ARGS.program), *paths], env=env,
                                        cwd=home, stdout=subprocess.DEVNULL, stderr=self.log)
        self.app = None

    def output(self):
        self.log.seek(0)
        return self.log.read().decode(errors="replace")

    def application(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == "Vexlin" \
                    and app.get_process_id() == self.process.pid:
                return app
        return None

    def window(self):
        self.app = wait_for(lambda: self._child("Vexlin - Quorvel Software",
                                                (pyatspi.ROLE_FRAME,)), WINDOW_WAIT_S)
        return self.app and self._child("Vexlin - Quorvel Software", (pyatspi.ROLE_FRAME,))

    def box(self, title):
        return wait_for(lambda: self._child(title, (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG)),
                        WINDOW_WAIT_S)

    def _child(self, name, roles):
        app = self.application()
        if app is None:
            return None
        self.app = app
        for i in range(app.childCount):
            window = app.getChildAtIndex(i)
            if window is not None and window.name == name and window.getRole() in roles:
                return window
        return None

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.log.close()

    def exit_normally(self, frame):
        press(menu_item(frame, "File", "Exit"), modal=True)
        return self.process.wait(timeout=EXIT_WAIT_S)


def menu_item(frame, menu, title):
    bar = find_all(frame, pyatspi.ROLE_MENU_BAR)[0]
    for i in range(bar.childCount):
        entry = bar.getChildAtIndex(i)
        if entry.name == menu:
            return next(n for n in find_all(entry, pyatspi.ROLE_MENU_ITEM) if n.name == title)
    raise AssertionError(f"no menu item {menu} > {title}")


def editors(frame):
    return [n for n in find_all(frame, pyatspi.ROLE_TEXT)
            if n.getState().contains(pyatspi.STATE_EDITABLE)]


def text_of(editor):
    return editor.queryText().getText(0, -1)


def button(box, name):
    return next(b for b in find_all(box, pyatspi.ROLE_PUSH_BUTTON) if b.name == name)


def click(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    pyatspi.Registry.generateMouseEvent(box.x + box.width // 2, box.y + box.height // 2,
                                        pyatspi.MOUSE_B1C)


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def tabs_of(frame, pane):
    """The tab titles of the pane named `pane` ("Left pane", "Right pane")."""
    fillers = [n for n in find_all(frame, pyatspi.ROLE_FILLER) if n.name == pane]
    return [t.name for f in fillers for t in find_all(f, pyatspi.ROLE_PAGE_TAB)]


def box_text(box):
    return "\n".join(n.name for n in find_all(box, pyatspi.ROLE_LABEL) if n.name)


class TestRecovery(unittest.TestCase):

    def setUp(self):
        self._tmp = tempfile.TemporaryDirectory(prefix="vexlin-recovery-")
        self.home = self._tmp.name
        runtime = os.path.join(self.home, "runtime")
        os.makedirs(runtime, mode=0o700)
        data = os.path.join(self.home, "data")
        self.env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_ACCESSIBILITY="1",
                        QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", TMPDIR=self.home, HOME=self.home,
                        XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                        XDG_DATA_HOME=data, XDG_RUNTIME_DIR=runtime)
        self.recovery = os.path.join(data, "Quorvel Software", "Vexlin", "recovery")
        self.runs = []
        pyatspi.setTimeout(CALL_TIMEOUT_MS, 0)

    def tearDown(self):
        for run in self.runs:
            run.kill()
        self._tmp.cleanup()

    def start(self, *paths):
        run = Run(self.home, self.env, *paths)
        self.runs.append(run)
        return run

    def backups(self):
        return sorted(glob.glob(os.path.join(self.recovery, "*", "*.vxrec")))

    def wait_for_backups(self, run, texts):
        """Waits until the backups hold exactly `texts` (in any order)."""
        def done():
            try:
                return sorted(read_backup(f)[1] for f in self.backups()) == sorted(texts)
            except (OSError, ValueError, AssertionError):
                return False
        self.assertTrue(wait_for(done, BACKUP_WAIT_S),
                        f"backups {self.backups()} never held {texts}\n{run.output()}")

    def crash_with_two_documents(self, notes):
        """Types into an opened UTF-16 file and into a new document moved to the right pane,
        waits for both backups and kills the process."""
        run = self.start(notes)
        frame = run.window()
        self.assertIsNotNone(frame, run.output())
        self.assertTrue(wait_for(lambda: len(editors(frame)) == 1, WINDOW_WAIT_S))
        editors(frame)[0].queryEditableText().insertText(0, "edited ", 7)
        press(menu_item(frame, "File", "New"))
        self.assertTrue(wait_for(lambda: len(editors(frame)) == 2, DIALOG_WAIT_S))
        new = next(e for e in editors(frame) if text_of(e) == "")
        new.queryEditableText().insertText(0, "draft \u00e9\n", 8)
        press(menu_item(frame, "Edit", "Move Tab Right"))
        self.wait_for_backups(run, ["edited " + OPENED, "draft \u00e9\n"])

        def headers():
            try:
                return {read_backup(f)[1]: read_backup(f)[0] for f in self.backups()}
            except OSError:  # a backup replaced while it was read
                return {}
        # A backup written before the move is followed by one that knows the new place.
        self.assertTrue(wait_for(lambda: headers().get("draft \u00e9\n", {}).get("pane") == 1,
                                 BACKUP_WAIT_S), headers())
        found = headers()
        self.assertEqual(found["draft \u00e9\n"]["path"], "")
        self.assertEqual(found["edited " + OPENED]["path"], notes)
        self.assertEqual(found["edited " + OPENED]["opened_encoding"], "utf-16-le")
        run.kill()  # SIGKILL: nothing of the program runs after it

    def write_notes(self):
        notes = os.path.join(self.home, "notes.txt")
        with open(notes, "wb") as f:
            f.write(MARK + OPENED.encode("utf-16-le"))
        return notes

    def test_restore_brings_back_texts_paths_encodings_and_tabs(self):
        notes = self.write_notes()
        self.crash_with_two_documents(notes)

        run = self.start()
        box = run.box(TITLE)
        self.assertIsNotNone(box, "no recovery question after the crash\n" + run.output())
        text = box_text(box)
        self.assertIn("notes.txt (backed up ", text)
        self.assertIn("Untitled (backed up ", text)
        self.assertEqual(sorted(b.name for b in find_all(box, pyatspi.ROLE_PUSH_BUTTON)),
                         ["Discard", "Later", "Restore"])
        press(button(box, "Restore"))
        frame = run.window()
        self.assertTrue(wait_for(lambda: len(editors(frame)) == 2, DIALOG_WAIT_S), run.output())
        self.assertEqual(tabs_of(frame, "Left pane"), ["*notes.txt"])
        self.assertEqual(tabs_of(frame, "Right pane"), ["*Untitled"])
        texts = {e.name: text_of(e) for e in editors(frame)}
        self.assertEqual(texts, {"notes.txt": "edited " + OPENED, "Untitled": "draft \u00e9\n"})
        # The crashed run's backups now belong to this run.
        self.assertEqual(len(self.backups()), 2)

        # Save writes the original file in its encoding, mark and all.
        notes_editor = next(e for e in editors(frame) if e.name == "notes.txt")
        click(notes_editor)  # a click makes it the document that commands act on
        press(menu_item(frame, "File", "Save"))
        with_mark = MARK + ("edited " + OPENED).encode("utf-16-le")
        self.assertTrue(wait_for(lambda: read_bytes(notes) == with_mark, DIALOG_WAIT_S),
                        read_bytes(notes))
        self.assertTrue(wait_for(lambda: len(self.backups()) == 1, DIALOG_WAIT_S))

        # A normal end, discarding the rest, leaves nothing to recover.
        press(menu_item(frame, "File", "Exit"), modal=True)
        question = run.box("Save Changes?")
        self.assertIsNotNone(question)
        press(button(question, "Discard"))
        self.assertEqual(run.process.wait(timeout=EXIT_WAIT_S), 0)
        self.assertEqual(self.backups(), [])

    def test_later_keeps_and_asks_again_then_discard_deletes(self):
        notes = self.write_notes()
        self.crash_with_two_documents(notes)
        kept = self.backups()

        run = self.start()
        box = run.box(TITLE)
        self.assertIsNotNone(box, run.output())
        press(button(box, "Later"), modal=True)
        frame = run.window()
        self.assertTrue(wait_for(lambda: run._child(TITLE, (pyatspi.ROLE_ALERT,
                                                            pyatspi.ROLE_DIALOG)) is None,
                                 DIALOG_WAIT_S))
        self.assertEqual(editors(frame), [])
        self.assertEqual(self.backups(), kept)
        self.assertEqual(run.exit_normally(frame), 0)
        self.assertEqual(self.backups(), kept)

        run = self.start()
        box = run.box(TITLE)
        self.assertIsNotNone(box, "Later did not ask again\n" + run.output())
        press(button(box, "Discard"), modal=True)
        frame = run.window()
        self.assertTrue(wait_for(lambda: self.backups() == [], DIALOG_WAIT_S), self.backups())
        self.assertEqual(editors(frame), [])
        self.assertEqual(read_bytes(notes), MARK + OPENED.encode("utf-16-le"))
        self.assertEqual(run.exit_normally(frame), 0)

    def test_a_damaged_backup_is_named_and_kept(self):
        good = os.path.join(self.home, "good.txt")
        with open(good, "w", encoding="utf-8") as f:
            f.write("x\n")
        # A backup cut short, as a full disk or a failing one leaves it.
        run = self.start(good)
        frame = run.window()
        self.assertTrue(wait_for(lambda: len(editors(frame)) == 1, WINDOW_WAIT_S))
        editors(frame)[0].queryEditableText().insertText(0, "lost ", 5)
        self.wait_for_backups(run, ["lost x\n"])
        run.kill()
        damaged = self.backups()[0]
        with open(damaged, "r+b") as f:
            f.truncate(os.path.getsize(damaged) - 3)

        run = self.start()
        box = run.box(TITLE)
        self.assertIsNotNone(box, run.output())
        name = os.path.basename(damaged)
        self.assertIn(f"{name} cannot be read (truncated text); the file is kept", box_text(box))
        press(button(box, "Restore"), modal=True)
        frame = run.window()
        self.assertEqual(editors(frame), [])
        kept = os.path.join(self.recovery, "unreadable",
                            os.path.basename(os.path.dirname(damaged)) + "-" + name)
        self.assertTrue(wait_for(lambda: os.path.exists(kept), DIALOG_WAIT_S),
                        os.listdir(self.recovery))
        self.assertEqual(run.exit_normally(frame), 0)
        # Kept where the user can find it, and not asked about again.
        run = self.start()
        frame = run.window()
        self.assertIsNotNone(frame)
        self.assertIsNone(run._child(TITLE, (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG)))
        self.assertTrue(os.path.exists(kept))
        self.assertEqual(run.exit_normally(frame), 0)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    ARGS, rest = parser.parse_known_args()
    if shutil.which("xvfb-run") is None or not atspi_available():
        sys.exit(1 if os.environ.get("VEXLIN_REQUIRE_DEPENDENCIES") else SKIPPED)
    result = unittest.main(argv=[sys.argv[0]] + rest, verbosity=2, exit=False).result
    sys.exit(0 if result.wasSuccessful() else 1)
