# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Quorvel Software
"""Reference for the load benchmark: read, detect, decode and normalise a file in plain Python.

Usage: codecs_reference.py FILE [REPEATS]
Prints "<encoding> <code points> <best seconds> <peak resident kB above the start>".
"""
import re
import sys
import time
import unicodedata

CP1252_UNASSIGNED = frozenset(b"\x81\x8d\x8f\x90\x9d")
C1_BYTES = bytes(range(0x80, 0xA0))

# The control characters removed last; form feeds stay. Whichever way is fastest in Python:
# str.translate on ASCII text, where it has a fast path, and one regular expression otherwise,
# where translate looks up every character in the dict and is several times slower.
_CONTROLS = [*range(0x01, 0x09), 0x0B, *range(0x0E, 0x20), *range(0x7F, 0xA0)]
_REMOVE_ASCII = {c: None for c in _CONTROLS}
_REMOVE = re.compile("[\x01-\x08\x0b\x0e-\x1f\x7f-\x9f]")


def detect(data):
    """The encoding's name and, when a strict trial already decoded the bytes, its text."""
    for prefix, name in ((b"\xff\xfe\x00\x00", "utf-32-le"), (b"\x00\x00\xfe\xff", "utf-32-be"),
                         (b"\xff\xfe", "utf-16-le"), (b"\xfe\xff", "utf-16-be"),
                         (b"\xef\xbb\xbf", "utf-8-sig")):
        if data.startswith(prefix):
            return name, None
    for name, codec in (("utf-8", "utf-8"), ("utf-16-le", "utf-16-le")):
        # UTF-16 text holds some unit below U+0100; 8-bit text would need a NUL byte for it.
        if name == "utf-16-le" and b"\x00" not in data[1::2]:
            continue
        try:
            # A successful trial is the decoded text: no second decoding.
            return name, data.decode(codec)
        except UnicodeDecodeError:
            pass
    c1 = [b for b in C1_BYTES if b in data]
    if c1 and not CP1252_UNASSIGNED.intersection(c1):
        return "cp1252", None
    return "latin-1", None


def _joinable(ch):
    return ord(ch) > 0x7F and unicodedata.category(ch)[0] in "LMNS"


def _remove_stray(text, joiner):
    """Every `joiner` removed that does not stand between two joinable characters."""
    if joiner not in text:
        return text
    last = len(text) - 1
    return "".join(ch for i, ch in enumerate(text)
                   if ch != joiner or (0 < i < last and _joinable(text[i - 1])
                                       and _joinable(text[i + 1])))


def normalize(text):
    text = text.replace("\r\n", "\n")
    text = text.replace("\r", "\n")
    text = text.replace("\u200b", "")
    text = text.replace("\ufeff", "")
    text = _remove_stray(text, "\u200c")
    text = _remove_stray(text, "\u200d")
    text = text.replace("\u00a0", " ")
    text = text.replace("\x00", "")
    return text.translate(_REMOVE_ASCII) if text.isascii() else _REMOVE.sub("", text)


def load(path):
    with open(path, "rb") as f:
        data = f.read()
    encoding, text = detect(data)
    if text is None:
        text = data.decode(encoding, errors="replace")
    del data
    return encoding, normalize(text)


def peak_resident_kb():
    # VmHWM rather than ru_maxrss: the latter inherits the high-water mark of the parent that
    # started this process.
    with open("/proc/self/status", encoding="ascii") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def main():
    baseline = peak_resident_kb()
    path = sys.argv[1]
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    best = None
    for _ in range(repeats):
        start = time.perf_counter()
        encoding, text = load(path)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
        del text
    peak = peak_resident_kb()
    print(encoding, len(load(path)[1]), f"{best:.6f}", peak - baseline)


if __name__ == "__main__":
    main()
