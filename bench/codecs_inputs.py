# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Quorvel Software
"""Writes the load benchmark's inputs, each about SIZE_MB megabytes, into FOLDER.

Usage: codecs_inputs.py FOLDER [SIZE_MB]
"""
import os
import sys


def fill(unit, size):
    """`unit` repeated up to `size`, cut at a whole repetition so no character is split."""
    return unit * max(1, size // len(unit))


def main():
    folder = sys.argv[1]
    size = int(sys.argv[2] if len(sys.argv) > 2 else 50) * 1024 * 1024
    os.makedirs(folder, exist_ok=True)
    english = "The quick brown fox jumps over the lazy dog, 0123456789\twith tabs.\n" * 8
    mixed = ("Grüße aus Köln, Ελληνικά, Русский текст, 日本語のテキスト, emoji 😀 and ASCII.\n"
             + english)
    # German Windows-1252 text with quotation marks and a euro sign: "ß" lands on odd offsets,
    # so the bytes make unpaired UTF-16 surrogates and fall through both trials.
    german = ("\u201eStra\u00dfe\u201c kostet 5 \u20ac \u2013 gr\u00fc\u00dfe, "
              "Fu\u00dfball \u00e0 la carte.\r\n")
    inputs = {
        "ascii_lf.txt": fill(english.encode("ascii"), size),
        "ascii_crlf.txt": fill(english.replace("\n", "\r\n").encode("ascii"), size),
        "utf8_multibyte.txt": fill(mixed.encode("utf-8"), size),
        # No byte-order mark: the UTF-8 trial fails at the first accented letter, then the
        # UTF-16 trial runs over the whole file.
        "utf16le_no_mark.txt": fill(("caf\u00e9 " + english.replace("\n", "\r\n"))
                                    .encode("utf-16-le"), size),
        "cp1252_fallthrough.txt": fill(german.encode("cp1252") * 2, size),
    }
    for name, data in inputs.items():
        if len(data) % 2 and name.startswith("cp1252"):
            data = data[:-1]
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
        print(os.path.join(folder, name))


if __name__ == "__main__":
    main()
