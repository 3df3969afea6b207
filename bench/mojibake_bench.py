#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Quorvel Software
"""Mojibake repair against ftfy on a corpus of real translations.

The corpus comes from the message catalogues (.mo) that Debian's packages install under
/usr/share/locale: real sentences by real translators, in many languages. Each sample with a
non-ASCII character is damaged by one and by two rounds of "encode as UTF-8, decode as a legacy
encoding", for the legacy encodings of its script; every sample, of every language (Korean,
Malayalam, Gurmukhi, Japanese and Chinese among them), is also kept clean. Both repairs get the
same strings: ours through bench_mojibake (the Auto-Repair of the editor, in memory), ftfy's
fix_encoding in the Python of the virtual environment given.

usage: mojibake_bench.py DRIVER FTFY_PYTHON [PER_LANGUAGE]
       mojibake_bench.py --ftfy  (internal: ftfy over base64 lines on standard input)
"""

import base64
import difflib
import gettext
import glob
import os
import random
import subprocess
import sys
import tempfile

# Language folder -> the legacy encodings of its script.
WESTERN = ["cp1252", "latin-1", "mac-roman", "cp437", "cp850", "iso-8859-15"]
CENTRAL = ["cp1250", "iso-8859-2", "cp852", "mac-latin2"]
CYRILLIC = ["cp1251", "koi8-r", "iso-8859-5", "cp866", "mac-cyrillic"]
LANGUAGES = {
    "fr": WESTERN, "de": WESTERN, "es": WESTERN, "it": WESTERN, "pt": WESTERN, "nl": WESTERN,
    "sv": WESTERN, "da": WESTERN, "fi": WESTERN, "ca": WESTERN, "is": WESTERN,
    "pl": CENTRAL, "cs": CENTRAL, "sk": CENTRAL, "hu": CENTRAL, "sl": CENTRAL, "hr": CENTRAL,
    "ro": ["cp1250", "iso-8859-2"],
    "ru": CYRILLIC, "bg": ["cp1251", "iso-8859-5", "mac-cyrillic"],
    "uk": ["cp1251", "koi8-u", "mac-cyrillic"], "sr": ["cp1251", "iso-8859-5"],
    "be": ["cp1251"],
    "el": ["cp1253", "iso-8859-7"],
    "tr": ["cp1254", "iso-8859-9"],
    "lt": ["cp1257", "iso-8859-13", "iso-8859-4"], "lv": ["cp1257", "iso-8859-13"],
    "et": ["cp1257", "iso-8859-15"],
    "he": ["cp1255", "iso-8859-8"],
    "ar": ["cp1256", "iso-8859-6"],
    "th": ["cp874"],
    "vi": ["cp1258"],
    "eo": ["iso-8859-3"], "cy": ["iso-8859-14"], "ga": ["iso-8859-14", "cp1252"],
}
# Only kept clean: scripts without a single-byte legacy encoding of their own.
CLEAN_ONLY = ["ko", "ml", "pa", "ja", "zh_CN", "zh_TW", "hi", "ka"]

PYTHON_CODEC = {"latin-1": "latin-1", "mac-roman": "mac_roman", "mac-latin2": "mac_latin2",
                "mac-cyrillic": "mac_cyrillic"}


def legacy_decode(data, encoding):
    """Decodes as a program opening the file in `encoding` would: bytes the encoding leaves
    undefined come out as the C1 control of the same number (what ICU and browsers do for the
    Windows code pages); None where a byte above 0x9F is undefined."""
    codec = PYTHON_CODEC.get(encoding, encoding)
    out = []
    for chunk in data.split(b"\n"):
        try:
            out.append(chunk.decode(codec))
            continue
        except UnicodeDecodeError:
            pass
        chars = []
        for b in chunk:
            try:
                chars.append(bytes([b]).decode(codec))
            except UnicodeDecodeError:
                if 0x80 <= b <= 0x9F:
                    chars.append(chr(b))
                else:
                    return None
        out.append("".join(chars))
    return "\n".join(out)


def damage(text, encoding, rounds):
    for _ in range(rounds):
        text = legacy_decode(text.encode("utf-8"), encoding)
        if text is None:
            return None
    return text


def messages(language, per_language, rng):
    texts = set()
    for path in sorted(glob.glob(f"/usr/share/locale/{language}/LC_MESSAGES/*.mo")):
        try:
            with open(path, "rb") as f:
                catalogue = gettext.GNUTranslations(f)._catalog
        except Exception:
            continue
        for key, value in catalogue.items():
            if not key or not isinstance(value, str) or len(value) < 8:
                continue
            if any(c in value for c in "\r\0\ufeff") or "\u200b" in value:
                continue
            texts.add(value)
    texts = sorted(texts)
    rng.shuffle(texts)
    return texts[:per_language]


def run_lines(command, samples):
    with tempfile.TemporaryFile() as inp:
        inp.write("".join(base64.b64encode(s.encode("utf-8", "surrogatepass")).decode() + "\n"
                          for s in samples).encode())
        inp.seek(0)
        out = subprocess.run(command, stdin=inp, capture_output=True, check=True).stdout
    return [base64.b64decode(line).decode("utf-8", "surrogatepass") for line in out.split()]


def ftfy_filter():
    import ftfy
    for line in sys.stdin.buffer:
        text = base64.b64decode(line.strip()).decode("utf-8", "surrogatepass")
        fixed = ftfy.fix_encoding(text)
        sys.stdout.write(base64.b64encode(fixed.encode("utf-8", "surrogatepass")).decode() + "\n")


def verdict(original, damaged, repaired):
    if repaired == original:
        return "exact"
    if repaired == damaged:
        return "alone"
    before = difflib.SequenceMatcher(None, original, damaged, autojunk=False).ratio()
    after = difflib.SequenceMatcher(None, original, repaired, autojunk=False).ratio()
    return "partly" if after > before else "worse"


def main():
    if sys.argv[1:2] == ["--ftfy"]:
        ftfy_filter()
        return
    driver, ftfy_python = sys.argv[1], sys.argv[2]
    per_language = int(sys.argv[3]) if len(sys.argv) > 3 else 150
    rng = random.Random(29)
    damaged, clean = [], []  # damaged: (original, text, label)
    languages = 0
    for language in list(LANGUAGES) + CLEAN_ONLY:
        texts = messages(language, per_language * 3, rng)
        if not texts:
            continue
        languages += 1
        clean.extend(texts)
        for original in texts[:per_language]:
            if original.isascii():
                continue
            for encoding in LANGUAGES.get(language, []):
                for rounds in (1, 2):
                    text = damage(original, encoding, rounds)
                    if text is not None and text != original:
                        damaged.append((original, text, f"{encoding} x{rounds}"))
    samples = [d[1] for d in damaged] + clean
    results = {}
    results["Vexlin"] = run_lines([driver], samples)
    results["ftfy"] = run_lines([ftfy_python, os.path.abspath(__file__), "--ftfy"], samples)

    n = len(damaged)
    print(f"corpus: {languages} languages, {n} damaged samples, {len(clean)} clean samples")
    print(f"{'':8} {'exact':>8} {'partly':>8} {'alone':>8} {'worse':>8} {'clean changed':>14}")
    per_label = {}
    for name, out in results.items():
        counts = {"exact": 0, "partly": 0, "alone": 0, "worse": 0}
        for (original, text, label), repaired in zip(damaged, out[:n]):
            v = verdict(original, text, repaired)
            counts[v] += 1
            per_label.setdefault(label, {}).setdefault(name, []).append(v == "exact")
        changed = sum(1 for a, b in zip(clean, out[n:]) if a != b)
        print(f"{name:8} " + " ".join(f"{100 * counts[k] / n:7.2f}%" for k in counts)
              + f" {changed:14d}")
        if changed and os.environ.get("SHOW"):
            for a, b in zip(clean, out[n:]):
                if a != b:
                    print("   changed:", repr(a[:80]), "->", repr(b[:80]))
    print("\nexact repairs by accident (Vexlin / ftfy):")
    for label in sorted(per_label):
        row = per_label[label]
        cells = [f"{100 * sum(row[k]) / len(row[k]):6.1f}%" for k in ("Vexlin", "ftfy")]
        print(f"  {label:18} {len(row['Vexlin']):6d}  {cells[0]}  {cells[1]}")
    if os.environ.get("SHOW_MISSES"):
        for (original, text, label), repaired in zip(damaged, results["Vexlin"][:n]):
            if repaired != original and label.startswith(os.environ["SHOW_MISSES"]):
                print(label, repr(original[:60]), repr(text[:60]), "->", repr(repaired[:60]))


if __name__ == "__main__":
    main()
