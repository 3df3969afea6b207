# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Quorvel Software
"""Writes a Python file of about SIZE_MB megabytes made of the installed standard library.

Usage: python_input.py FILE [SIZE_MB]
The modules are taken in sorted order (site-packages left out) and repeated if the library is
smaller than the size asked for; the file is written again only when its size changes.
"""
import os
import pathlib
import sys
import sysconfig


def main():
    target = pathlib.Path(sys.argv[1])
    size = int(sys.argv[2] if len(sys.argv) > 2 else 50) * 1024 * 1024
    root = pathlib.Path(sysconfig.get_paths()["stdlib"])
    modules = []
    for path in sorted(root.rglob("*.py")):
        if "site-packages" in path.relative_to(root).parts:
            continue
        text = path.read_text("utf-8", "replace").replace("\r", "")
        modules.append(text if text.endswith("\n") else text + "\n")
    chunks, total = [], 0
    while total < size:
        for text in modules:
            chunks.append(text)
            total += len(text.encode("utf-8"))
            if total >= size:
                break
    data = "".join(chunks).encode("utf-8")
    if target.exists() and target.stat().st_size == len(data):
        return
    os.makedirs(target.parent, exist_ok=True)
    target.write_bytes(data)


if __name__ == "__main__":
    main()
