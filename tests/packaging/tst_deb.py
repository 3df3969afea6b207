#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Quorvel Software
"""Builds the Debian package with CPack, unpacks it with dpkg-deb and starts what it holds."""

import argparse
import os
import re
import signal
import subprocess
import sys
import tempfile
import time
import unittest

ARGS = None
SOCKET_NAME = "Vexlin_SingleInstance_v2"


def run(*command, check=True, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, timeout=120, check=check,
                          **kwargs)


def wait_until(predicate, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(0.1)
    return predicate()


def package_names(relation_field):
    """Package names of a Depends-style field, without versions, architectures or choices."""
    names = set()
    for relation in relation_field.split(","):
        for choice in relation.split("|"):
            name = re.split(r"[\s(:]", choice.strip(), maxsplit=1)[0]
            if name:
                names.add(name)
    return names


def owner_of_library(soname):
    """The installed package that ships a shared library, found by dpkg's own records."""
    result = run("dpkg-query", "-S", f"*/{soname}", check=False)
    arch = run("dpkg", "--print-architecture").stdout.strip()
    owners = set()
    for line in result.stdout.splitlines():
        packages, _, path = line.partition(": ")
        if not path.endswith("/" + soname):
            continue
        for package in packages.split(", "):
            name, _, package_arch = package.partition(":")
            if not package_arch or package_arch == arch:
                owners.add(name)
    return owners


class TestDeb(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls._tmp = tempfile.TemporaryDirectory(prefix="vexlin-deb-")
        cls.out = os.path.join(cls._tmp.name, "out")
        run("cpack", "-G", "DEB", "--config",
            os.path.join(ARGS.build_dir, "CPackConfig.cmake"), "-B", cls.out)
        cls.arch = run("dpkg", "--print-architecture").stdout.strip()
        debs = [n for n in os.listdir(cls.out) if n.endswith(".deb")]
        if len(debs) != 1:
            raise AssertionError(f"expected one package, found {debs}")
        cls.deb = os.path.join(cls.out, debs[0])
        cls.root = os.path.join(cls._tmp.name, "root")
        run("dpkg-deb", "-x", cls.deb, cls.root)
        cls.program = os.path.join(cls.root, "usr", "bin", "vexlin")

    @classmethod
    def tearDownClass(cls):
        cls._tmp.cleanup()

    def field(self, name):
        return run("dpkg-deb", "-f", self.deb, name).stdout.strip()

    def test_file_name_carries_version_and_architecture(self):
        self.assertEqual(os.path.basename(self.deb), f"vexlin_{ARGS.version}_{self.arch}.deb")

    def test_control_fields(self):
        self.assertEqual(self.field("Package"), "vexlin")
        self.assertEqual(self.field("Version"), ARGS.version)
        self.assertEqual(self.field("Architecture"), self.arch)
        self.assertEqual(self.field("Section"), "editors")
        self.assertTrue(self.field("Maintainer"))
        description = self.field("Description").splitlines()
        self.assertEqual(description[0], ARGS.summary)
        self.assertGreater(len(description), 1, "no long description")
        self.assertTrue(all(len(line) <= 80 for line in description), description)

    def test_depends_cover_every_linked_library(self):
        depends = package_names(self.field("Depends"))
        dynamic = run("readelf", "-d", self.program).stdout
        needed = re.findall(r"\(NEEDED\).*\[(.+)\]", dynamic)
        self.assertIn("libQt6Widgets.so.6", needed)
        for soname in needed:
            owners = owner_of_library(soname)
            self.assertTrue(owners, f"no installed package ships {soname}")
            self.assertTrue(owners & depends, f"{soname} comes from {owners}, Depends: {depends}")

    def test_file_list(self):
        listing = run("dpkg-deb", "-c", self.deb).stdout.splitlines()
        files = {line.split()[-1] for line in listing if line.startswith("-")}
        app_id = "com.quorvelsoftware.vexlin"
        self.assertEqual(files, {
            "./usr/bin/vexlin",
            f"./usr/share/applications/{app_id}.desktop",
            f"./usr/share/icons/hicolor/scalable/apps/{app_id}.svg",
            f"./usr/share/metainfo/{app_id}.metainfo.xml",
        })
        program_line = next(line for line in listing if line.endswith(" ./usr/bin/vexlin"))
        self.assertTrue(program_line.startswith("-rwxr-xr-x root/root"), program_line)

    def test_program_is_stripped_and_has_no_run_path(self):
        self.assertNotIn(".debug_info", run("readelf", "-S", self.program).stdout)
        dynamic = run("readelf", "-d", self.program).stdout
        self.assertNotIn("RPATH", dynamic)
        self.assertNotIn("RUNPATH", dynamic)

    def test_unpacked_program_starts_offscreen(self):
        with tempfile.TemporaryDirectory(prefix="vexlin-run-") as home:
            env = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME=home, TMPDIR=home,
                       XDG_CONFIG_HOME=os.path.join(home, "config"),
                       XDG_RUNTIME_DIR=os.path.join(home, "runtime"))
            os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
            document = os.path.join(home, "notes.txt")
            with open(document, "w", encoding="utf-8") as f:
                f.write("hello\n")
            # Its error output goes to a file: a pipe nobody reads could fill and block it.
            log = open(os.path.join(home, "stderr.txt"), "w+b")
            first = subprocess.Popen([self.program, document], env=env, cwd=home,
                                     stdout=subprocess.DEVNULL, stderr=log)
            try:
                # The first instance listens before its splash: proof that the program loaded
                # its libraries and runs. The socket lives in the private runtime folder.
                socket = os.path.join(env["XDG_RUNTIME_DIR"], SOCKET_NAME)
                self.assertTrue(wait_until(lambda: os.path.exists(socket)
                                           or first.poll() is not None, 20))
                if first.poll() is not None:
                    log.seek(0)
                    self.fail("the program ended: " + log.read().decode(errors="replace"))
                self.assertTrue(os.path.exists(socket))
                # A second launch hands its file over to the first and ends with status 0.
                second = run(self.program, document, env=env, cwd=home, check=False)
                self.assertEqual(second.returncode, 0, second.stderr)
                self.assertIsNone(first.poll())
            finally:
                first.send_signal(signal.SIGTERM)
                try:
                    first.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    first.kill()
                    first.wait()
                log.close()


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--summary", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
