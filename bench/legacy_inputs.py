# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Quorvel Software
"""Writes the legacy-open benchmark's inputs, each about SIZE_MB megabytes, into FOLDER:
Russian text in Windows-1251, Japanese text in Shift_JIS and mixed text in UTF-8.

Usage: legacy_inputs.py FOLDER [SIZE_MB]
"""
import os
import sys

RUSSIAN = ("Съешь же ещё этих мягких французских булок, да выпей чаю. "
           "Широкая электрификация южных губерний даст мощный толчок подъёму сельского "
           "хозяйства.\n")
JAPANESE = ("いろはにほへと ちりぬるを わかよたれそ つねならむ、日本語のテキストと"
            "カタカナ、漢字かな交じり文です。ｶﾀｶﾅ半角も少し。\n")
MIXED = ("Grüße aus Köln, Ελληνικά, Русский текст, 日本語のテキスト, emoji 😀 and ASCII.\n"
         + "The quick brown fox jumps over the lazy dog, 0123456789\twith tabs.\n" * 8)


def fill(unit, size):
    return unit * max(1, size // len(unit))


def main():
    folder = sys.argv[1]
    size = int(sys.argv[2] if len(sys.argv) > 2 else 50) * 1024 * 1024
    os.makedirs(folder, exist_ok=True)
    for name, data in (("cp1251.txt", RUSSIAN.encode("cp1251")),
                       ("shift_jis.txt", JAPANESE.encode("shift_jis")),
                       ("utf8.txt", MIXED.encode("utf-8"))):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(fill(data, size))
        print(os.path.join(folder, name))


if __name__ == "__main__":
    main()
