#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Quorvel Software
"""Reads the running editor's window the way a screen reader does, through AT-SPI.

Runs inside a display and a private D-Bus session (`xvfb-run -a dbus-run-session -- ...`);
the session bus starts the accessibility bus and its registry on the first request.
Exit status 77 means AT-SPI itself could not start here, and the test is skipped; under the
test command, which installs what AT-SPI needs, that is a failure instead.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time
import unittest
import warnings

ARGS = None
SKIPPED = 77

# Every wait below is bounded; the splash screen alone keeps the window away for 5.4 s.
WINDOW_WAIT_S = 40
DIALOG_WAIT_S = 10
EXIT_WAIT_S = 15
# A press whose handler opens a modal box answers only once the box has closed, so such a call
# is given a short time-out and its missing answer is expected.
CALL_TIMEOUT_MS = 5000
MODAL_PRESS_TIMEOUT_MS = 1000

NOTES = "hello\nsecond line\n"
SCRIPT = "print('hi')\n"

# pyatspi calls libatspi functions that newer releases mark as deprecated; that is its concern.
warnings.filterwarnings("ignore", category=DeprecationWarning)

try:
    import pyatspi
    from gi.repository import GLib
except ImportError as error:  # a missing dependency is a failure, not a skip
    print(f"pyatspi is not importable: {error}", file=sys.stderr)
    sys.exit(1)


def wait_for(find, seconds):
    deadline = time.monotonic() + seconds
    while True:
        try:
            found = find()
        except GLib.Error:
            found = None  # the tree changes under us while the window builds
        if found or time.monotonic() > deadline:
            return found
        time.sleep(0.2)


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    for i in range(node.childCount):
        yield from walk(node.getChildAtIndex(i), depth + 1)


def find_all(root, role, name=None):
    return [n for n in walk(root) if n.getRole() == role and (name is None or n.name == name)]


def press(node, modal=False):
    """Runs the node's first action, as a screen reader's activate command does."""
    action = node.queryAction()
    if not modal:
        return action.doAction(0)
    pyatspi.setTimeout(MODAL_PRESS_TIMEOUT_MS, 0)
    try:
        action.doAction(0)
    except GLib.Error:
        pass
    finally:
        pyatspi.setTimeout(CALL_TIMEOUT_MS, 0)
    return True


def atspi_available():
    # libatspi aborts the whole process when it finds no accessibility bus, so a child asks
    # first.
    probe = "import pyatspi; pyatspi.Registry.getDesktop(0).childCount"
    try:
        result = subprocess.run([sys.executable, "-W", "ignore", "-c", probe],
                                capture_output=True, text=True, timeout=30)
    except subprocess.TimeoutExpired:
        print("SKIP: AT-SPI cannot start here: no answer from the accessibility bus",
              file=sys.stderr)
        return False
    if result.returncode != 0:
        print("SKIP: AT-SPI cannot start here:\n" + result.stderr.strip(), file=sys.stderr)
        return False
    return True


# What the window names itself beyond Qt's defaults comes from one call in its construction.
UNNAMED = "the window's widgets carry no names of their own: is name_for_accessibility called?"


class TestAtspi(unittest.TestCase):
    """One running editor, read and then driven in the order a user would."""

    @classmethod
    def setUpClass(cls):
        cls._tmp = tempfile.TemporaryDirectory(prefix="vexlin-atspi-")
        home = cls._tmp.name
        cls.notes = os.path.join(home, "notes.txt")
        cls.script = os.path.join(home, "script.py")
        with open(cls.notes, "w", encoding="utf-8") as f:
            f.write(NOTES)
        with open(cls.script, "w", encoding="utf-8") as f:
            f.write(SCRIPT)
        runtime = os.path.join(home, "runtime")
        os.makedirs(runtime, mode=0o700)
        env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_ACCESSIBILITY="1",
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", TMPDIR=home, HOME=home,
                   XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_RUNTIME_DIR=runtime)
        cls.log = open(os.path.join(home, "stderr.txt"), "w+b")
        cls.process = subprocess.Popen([os.path.abspath(ARGS.program), cls.notes, cls.script], env=env, cwd=home,
                                       stdout=subprocess.DEVNULL, stderr=cls.log)
        pyatspi.setTimeout(CALL_TIMEOUT_MS, 0)
        cls.app = wait_for(cls._application_with_tabs, WINDOW_WAIT_S)
        if cls.app is None:
            cls._stop()
            raise AssertionError("no accessible Vexlin window with its tabs appeared; "
                                 "program output:\n" + cls._output())
        cls.frame = find_all(cls.app, pyatspi.ROLE_FRAME, "Vexlin - Quorvel Software")[0]

    @classmethod
    def tearDownClass(cls):
        cls._stop()
        cls.log.close()
        cls._tmp.cleanup()

    @classmethod
    def _application_with_tabs(cls):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is None or app.name != "Vexlin":
                continue
            if app.get_process_id() != cls.process.pid:
                continue
            if len(find_all(app, pyatspi.ROLE_PAGE_TAB)) == 2:
                return app
        return None

    @classmethod
    def _stop(cls):
        if cls.process.poll() is None:
            cls.process.kill()
            cls.process.wait()

    @classmethod
    def _output(cls):
        cls.log.seek(0)
        return cls.log.read().decode(errors="replace")

    def _menu(self, title):
        bars = find_all(self.frame, pyatspi.ROLE_MENU_BAR)
        self.assertEqual(len(bars), 1)
        for i in range(bars[0].childCount):
            entry = bars[0].getChildAtIndex(i)
            if entry.name == title:
                return entry
        self.fail(f"no menu {title}")

    def _menu_item(self, menu, title):
        items = [n for n in walk(self._menu(menu))
                 if n.getRole() == pyatspi.ROLE_MENU_ITEM and n.name == title]
        self.assertEqual(len(items), 1, f"{menu} > {title}")
        return items[0]

    def _message_box(self, title):
        def find():
            for i in range(self.app.childCount):
                window = self.app.getChildAtIndex(i)
                if window is not None and window.name == title and window.getRole() in (
                        pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG):
                    return window
            return None
        return wait_for(find, DIALOG_WAIT_S)

    def test_1_menu_bar_reads_the_nine_menus(self):
        bar = find_all(self.frame, pyatspi.ROLE_MENU_BAR)[0]
        titles = [bar.getChildAtIndex(i).name for i in range(bar.childCount)]
        self.assertEqual(titles, ["File", "Edit", "Format", "Encoding", "View", "Tools", "Mode",
                                  "Compare", "Help"])
        for title, item in (("File", "Save As"), ("Edit", "Find Next"),
                            ("Encoding", "UTF-8-BOM"), ("Compare", "Compare\u2026"),
                            ("Help", "About")):
            node = self._menu_item(title, item)
            self.assertIn("Press", [node.queryAction().getName(i)
                                    for i in range(node.queryAction().nActions)])

    def test_2_tabs_read_their_titles(self):
        tabs = find_all(self.frame, pyatspi.ROLE_PAGE_TAB)
        self.assertEqual([t.name for t in tabs], ["notes.txt", "script.py"])
        # The bar that holds them reads as its current tab: the last file opened.
        bars = [n for n in find_all(self.frame, pyatspi.ROLE_PAGE_TAB_LIST)
                if find_all(n, pyatspi.ROLE_PAGE_TAB)]
        self.assertEqual([b.name for b in bars], ["script.py"])

    def test_3_status_bar_reads_the_encoding(self):
        bars = find_all(self.frame, pyatspi.ROLE_STATUS_BAR)
        self.assertEqual(len(bars), 1)
        self.assertEqual(bars[0].name, "Status bar", UNNAMED)
        labels = find_all(bars[0], pyatspi.ROLE_LABEL, "UTF-8")
        self.assertEqual(len(labels), 1)
        self.assertEqual(labels[0].description, "Encoding of the current document")
        # A message in the bar is what the bar reads, until the message goes (after 2 s).
        press(self._menu_item("View", "Zoom In"))
        self.assertTrue(wait_for(lambda: bars[0].name.startswith("Font size: "), DIALOG_WAIT_S),
                        bars[0].name)
        self.assertTrue(wait_for(lambda: bars[0].name == "Status bar", DIALOG_WAIT_S),
                        bars[0].name)

    def test_4_editor_reads_its_document(self):
        editors = [n for n in find_all(self.frame, pyatspi.ROLE_TEXT)
                   if n.getState().contains(pyatspi.STATE_SHOWING)]
        self.assertEqual(len(editors), 1)
        editor = editors[0]
        self.assertEqual(editor.name, "script.py", UNNAMED)
        self.assertEqual(editor.description, self.script)
        self.assertTrue(editor.getState().contains(pyatspi.STATE_EDITABLE))
        text = editor.queryText()
        self.assertEqual(text.getText(0, -1).rstrip("\n"), SCRIPT.rstrip("\n"))
        panes = [n.name for n in find_all(self.frame, pyatspi.ROLE_FILLER) if n.name]
        self.assertIn("Left pane", panes)

    def test_5_about_box_reads_text_and_button(self):
        press(self._menu_item("Help", "About"), modal=True)
        box = self._message_box("About")
        self.assertIsNotNone(box, "the About box did not appear")
        texts = [n.name for n in find_all(box, pyatspi.ROLE_LABEL)]
        self.assertTrue(any(t.startswith(f"Vexlin {ARGS.version}\n") for t in texts), texts)
        buttons = find_all(box, pyatspi.ROLE_PUSH_BUTTON)
        self.assertEqual([b.name for b in buttons], ["OK"])
        press(buttons[0])
        self.assertTrue(wait_for(lambda: self._message_box_gone("About"), DIALOG_WAIT_S),
                        "the About box stayed open")

    def _message_box_gone(self, title):
        return all(self.app.getChildAtIndex(i) is None
                   or self.app.getChildAtIndex(i).name != title
                   for i in range(self.app.childCount))

    def test_6_exit_from_the_menu_ends_the_program(self):
        press(self._menu_item("File", "Exit"), modal=True)
        try:
            status = self.process.wait(timeout=EXIT_WAIT_S)
        except subprocess.TimeoutExpired:
            self.fail("the program did not end after File > Exit")
        self.assertEqual(status, 0, self._output())


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--version", required=True)
    ARGS, rest = parser.parse_known_args()
    if not atspi_available():
        # The test command installs and starts everything AT-SPI needs: there this is a failure.
        sys.exit(1 if os.environ.get("VEXLIN_REQUIRE_DEPENDENCIES") else SKIPPED)
    result = unittest.main(argv=[sys.argv[0]] + rest, verbosity=2, exit=False).result
    sys.exit(0 if result.wasSuccessful() else 1)
