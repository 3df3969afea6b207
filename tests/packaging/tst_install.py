#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Quorvel Software
"""Installs the build into a temporary prefix and checks what a desktop reads from it."""

import argparse
import configparser
import os
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

ARGS = None

# What "Open With" must offer Vexlin for: plain text and Python sources.
OPENED_TYPES = {"text/plain", "text/x-python", "text/x-python3"}


def run(*command, check=True):
    return subprocess.run(command, capture_output=True, text=True, timeout=120, check=check)


def read_desktop_entry(path):
    parser = configparser.ConfigParser(interpolation=None, strict=True)
    parser.optionxform = str  # keys are case-sensitive
    with open(path, encoding="utf-8") as f:
        parser.read_file(f)
    return parser["Desktop Entry"]


def list_field(value):
    return [part for part in value.split(";") if part]


class TestInstall(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls._tmp = tempfile.TemporaryDirectory(prefix="vexlin-install-")
        cls.prefix = cls._tmp.name
        run("cmake", "--install", ARGS.build_dir, "--prefix", cls.prefix)
        desktop_dir = os.path.join(cls.prefix, "share", "applications")
        entries = [n for n in os.listdir(desktop_dir) if n.endswith(".desktop")]
        if len(entries) != 1:
            raise AssertionError(f"expected one desktop entry, found {entries}")
        cls.app_id = entries[0][: -len(".desktop")]
        cls.desktop_file = os.path.join(desktop_dir, entries[0])
        cls.metainfo_file = os.path.join(
            cls.prefix, "share", "metainfo", cls.app_id + ".metainfo.xml")
        cls.icon_file = os.path.join(
            cls.prefix, "share", "icons", "hicolor", "scalable", "apps", cls.app_id + ".svg")

    @classmethod
    def tearDownClass(cls):
        cls._tmp.cleanup()

    def test_installs_exactly_program_entry_icon_and_metadata(self):
        found = set()
        for folder, _, files in os.walk(self.prefix):
            for name in files:
                found.add(os.path.relpath(os.path.join(folder, name), self.prefix))
        self.assertEqual(found, {
            "bin/vexlin",
            f"share/applications/{self.app_id}.desktop",
            f"share/icons/hicolor/scalable/apps/{self.app_id}.svg",
            f"share/metainfo/{self.app_id}.metainfo.xml",
        })
        self.assertTrue(os.access(os.path.join(self.prefix, "bin", "vexlin"), os.X_OK))

    def test_app_id_is_reverse_dns(self):
        parts = self.app_id.split(".")
        self.assertGreaterEqual(len(parts), 3, self.app_id)
        self.assertEqual(parts[-1], "vexlin")

    def test_desktop_entry_validates(self):
        result = run("desktop-file-validate", self.desktop_file, check=False)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        # Hints and warnings are printed with a zero status; none is wanted either.
        self.assertEqual(result.stdout.strip(), "")

    def test_metadata_validates(self):
        result = run("appstreamcli", "validate", "--no-net", "--pedantic", self.metainfo_file,
                     check=False)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("Validation was successful", result.stdout)
        issues = [line for line in result.stdout.splitlines()
                  if line[:2] in ("E:", "W:", "I:", "P:")]
        self.assertEqual(issues, [])

    def test_installed_tree_validates(self):
        # The tree check ties the metadata to the desktop entry it launches.
        result = run("appstreamcli", "validate-tree", "--no-net", self.prefix, check=False)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_desktop_entry_starts_the_program_with_files(self):
        entry = read_desktop_entry(self.desktop_file)
        self.assertEqual(entry["Type"], "Application")
        self.assertEqual(entry["Name"], "Vexlin")
        command = entry["Exec"].split()
        self.assertEqual(command[0], "vexlin")
        self.assertIn("%F", command[1:])
        self.assertEqual(entry["TryExec"], "vexlin")
        self.assertEqual(entry["Terminal"], "false")
        self.assertEqual(entry["Icon"], self.app_id)
        self.assertTrue(os.path.isfile(self.icon_file))
        self.assertIn("TextEditor", list_field(entry["Categories"]))

    def test_desktop_entry_offers_to_open_text_and_python(self):
        entry = read_desktop_entry(self.desktop_file)
        self.assertEqual(set(list_field(entry["MimeType"])), OPENED_TYPES)

    def test_file_names_map_to_the_offered_types(self):
        # The shared MIME database decides which type a file has; "Open With" then looks for
        # entries that list it.
        globs = "/usr/share/mime/globs2"
        if not os.path.exists(globs):
            if os.environ.get("VEXLIN_REQUIRE_DEPENDENCIES"):
                self.fail("shared-mime-info is missing: scripts/test.sh should have installed it")
            self.skipTest("shared-mime-info is not installed: scripts/deps.sh test installs it")
        by_pattern = {}
        with open(globs, encoding="utf-8") as f:
            for line in f:
                if line.startswith("#"):
                    continue
                fields = line.rstrip("\n").split(":")
                by_pattern.setdefault(fields[2], set()).add(fields[1])
        for pattern in ("*.txt", "*.py"):
            self.assertTrue(by_pattern.get(pattern, set()) & OPENED_TYPES,
                            f"{pattern} has types {by_pattern.get(pattern)}")

    def test_metadata_describes_this_build(self):
        root = ET.parse(self.metainfo_file).getroot()
        self.assertEqual(root.get("type"), "desktop-application")
        self.assertEqual(root.findtext("id"), self.app_id)
        self.assertEqual(root.findtext("name"), "Vexlin")
        self.assertEqual(root.findtext("summary"), ARGS.summary)
        launchable = root.find("launchable")
        self.assertEqual(launchable.get("type"), "desktop-id")
        self.assertEqual(launchable.text, self.app_id + ".desktop")
        self.assertEqual(root.findtext("provides/binary"), "vexlin")
        self.assertEqual({m.text for m in root.findall("provides/mediatype")}, OPENED_TYPES)
        releases = [r.get("version") for r in root.findall("releases/release")]
        self.assertEqual(releases, [ARGS.version])

    def test_icon_is_a_square_svg(self):
        root = ET.parse(self.icon_file).getroot()
        self.assertEqual(root.tag, "{http://www.w3.org/2000/svg}svg")
        _, _, width, height = (float(v) for v in root.get("viewBox").split())
        self.assertEqual(width, height)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--summary", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
