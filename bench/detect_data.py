#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Quorvel Software
"""Real translated text for the legacy-encoding detector: its language models and its benchmark.

The text is the translations that Debian packages install under /usr/share/locale (.mo files),
of the packages and catalogues that detect_sources.txt lists.
Each language's message catalogues are split by catalogue name into two disjoint halves: one
trains the models, the other makes the benchmark corpus and the test sentences.

  detect_data.py install            installs the packages whose translations it reads
  detect_data.py model OUT.inc      writes the models as a C++ table
  detect_data.py corpus DIR         writes benchmark samples under DIR (index.tsv + files)
  detect_data.py score DIR ANSWERS  prints the accuracy table of the detectors' answers
  detect_data.py large DIR OUT MB   writes two large legacy files from the corpus in DIR
"""

import codecs
import collections
import gettext
import math
import os
import random
import sys
import unicodedata
import zlib

LOCALE = "/usr/share/locale"

# Language (locale folder) -> the encodings its files are written in, among those the detector
# knows (the catalogue plus latin-1 and cp1252).
WESTERN = ["latin-1", "cp1252", "iso-8859-15", "mac-roman", "cp437", "cp850"]
CENTRAL = ["cp1250", "iso-8859-2", "cp852", "mac-latin2"]
LANGUAGES = {
    "fr": WESTERN + ["iso-8859-16"],
    "de": WESTERN + ["iso-8859-16"],
    "es": WESTERN,
    "pt": WESTERN,
    "it": WESTERN + ["iso-8859-16"],
    "nl": WESTERN,
    "ca": WESTERN,
    "sv": WESTERN + ["iso-8859-10"],
    "da": WESTERN + ["iso-8859-10"],
    "fi": WESTERN + ["iso-8859-10"],
    "nb": WESTERN + ["iso-8859-10"],
    "is": ["latin-1", "cp1252", "iso-8859-10", "mac-roman", "cp850"],
    "cy": ["iso-8859-14"],
    "ga": ["latin-1", "cp1252", "iso-8859-14"],
    "eo": ["iso-8859-3"],
    "cs": CENTRAL,
    "sk": CENTRAL,
    "pl": CENTRAL + ["iso-8859-13", "iso-8859-16"],
    "hu": CENTRAL + ["iso-8859-16"],
    "sl": CENTRAL + ["iso-8859-16"],
    "hr": CENTRAL + ["iso-8859-16"],
    "ro": ["cp1250", "iso-8859-2", "iso-8859-16"],
    "ru": ["cp1251", "koi8-r", "koi8-u", "iso-8859-5", "cp866", "mac-cyrillic"],
    "uk": ["cp1251", "koi8-u", "iso-8859-5", "cp866", "mac-cyrillic"],
    "bg": ["cp1251", "koi8-r", "iso-8859-5", "cp866", "mac-cyrillic"],
    "sr": ["cp1251", "iso-8859-5", "mac-cyrillic"],
    "mk": ["cp1251", "iso-8859-5", "mac-cyrillic"],
    "be": ["cp1251", "mac-cyrillic"],
    "el": ["cp1253", "iso-8859-7"],
    "tr": ["cp1254", "iso-8859-9"],
    "lt": ["cp1257", "iso-8859-4", "iso-8859-13"],
    "lv": ["cp1257", "iso-8859-4", "iso-8859-13"],
    "et": ["cp1257", "iso-8859-4", "iso-8859-13"],
    "he": ["cp1255", "iso-8859-8"],
    "ar": ["cp1256", "iso-8859-6"],
    "fa": ["cp1256"],
    "th": ["cp874"],
    "vi": ["cp1258"],
    "ja": ["shift_jis", "cp932", "euc-jp"],
    "zh_CN": ["gb2312", "gbk", "gb18030"],
    "zh_TW": ["big5", "big5hkscs", "cp950"],
    "ko": ["euc-kr", "cp949"],
}

def _sources():
    packages, domains = [], set()
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "detect_sources.txt")) as f:
        target = packages
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            if line == "domains:":
                target = None
                continue
            if target is None:
                domains.add(line)
            else:
                target.append(line)
    return packages, domains


# The text comes from a fixed list of packages and catalogues, so that the models and the corpus
# come out the same on every machine that has them (detect_data.py install).
PACKAGES, DOMAINS = _sources()


def install():
    import subprocess
    missing = [p for p in PACKAGES
               if subprocess.run(["dpkg-query", "-W", "-f=${Status}", p], capture_output=True,
                                 text=True).stdout.strip() != "install ok installed"]
    if missing:
        subprocess.run(["apt-get", "install", "-y", "--no-install-recommends"] + missing, check=True)


# Languages whose alphabets are large: their models keep more entries.
LARGE = {"ja", "zh_CN", "zh_TW", "ko"}


def messages(lang, half):
    """The translated messages of one half (0: training, 1: evaluation) of a language's catalogues."""
    folder = os.path.join(LOCALE, lang, "LC_MESSAGES")
    out = []
    for name in sorted(os.listdir(folder)):
        if name not in DOMAINS or zlib.crc32(name.encode()) % 2 != half:
            continue
        try:
            with open(os.path.join(folder, name), "rb") as f:
                catalog = gettext.GNUTranslations(f)._catalog
        except Exception:
            continue
        for key, value in catalog.items():
            if not key or not isinstance(value, str) or value == key:
                continue
            value = value.replace("\r", "")
            if sum(ord(c) > 0x7F for c in value) == 0:
                continue
            out.append(value)
    return out


# Romanian files hold either form of these letters, whichever their encoding has.
FOLD = {"\u0219": "\u015f", "\u021b": "\u0163", "\u0218": "\u015e", "\u021a": "\u0162"}


def token(c):
    """The token a character counts as; the detector (legacydetect.cpp) does the same. Case
    stays: a capital inside a word is what gives many wrong readings away."""
    o = ord(c)
    if o < 0x80:
        return c if c.isalpha() else " "
    if o > 0xFFFF:
        return "\ufffd"
    if c.isspace():
        return " "
    return FOLD.get(c, c)


# Half-width katakana are rare in translations but common in older Japanese files: the Japanese
# model counts a share of each katakana as its half-width form too.
HALFWIDTH = {}
for cp in range(0xFF61, 0xFFA0):
    full = unicodedata.normalize("NFKC", chr(cp))
    if len(full) == 1:
        HALFWIDTH[full] = chr(cp)
HALFWIDTH["\u3099"] = "\uff9e"
HALFWIDTH["\u309a"] = "\uff9f"


def halfwidth(text):
    """Katakana in their half-width forms, voiced ones as a letter and a separate mark."""
    out = []
    for ch in text:
        if "\u30a1" <= ch <= "\u30fc":
            out.extend(HALFWIDTH.get(c, c) for c in unicodedata.normalize("NFD", ch))
        else:
            out.append(ch)
    return "".join(out)


STEP = 0.3  # nats per unit of a stored cost
MAXQ = 93  # costs are one printable character each: '!' + q, q in 0..MAXQ
LAMBDA = 0.9


def quantise(cost):
    return min(MAXQ, max(0, int(round(cost / STEP))))


def char_class(t):
    """0 space or other ASCII, 1 ASCII letter, 2 lower-case letter, 3 capital, 4 anything else.
    The detector (legacydetect.cpp) classes characters alike."""
    if ord(t) < 0x80:
        return 1 if t.isalpha() else 0
    if t.islower():
        return 2
    if t.isupper():
        return 3
    return 4


CLASSES = 5


def train(lang):
    uni = collections.Counter()
    bi = collections.Counter()
    steps = collections.Counter()
    for text in messages(lang, 0):
        toks = [token(c) for c in text]
        if lang == "vi":
            toks_list = [toks, [token(c) for c in to_cp1258(text)]]
        elif lang == "ja":
            half = halfwidth(text)
            toks_list = [toks, [token(c) for c in half]] if half != text else [toks]
        else:
            toks_list = [toks]
        for k, seq in enumerate(toks_list):
            weight = 1 if k == 0 else 0.2
            prev = " "
            for t in seq:
                uni[t] += weight
                steps[(char_class(prev), char_class(t))] += weight
                if ord(t) >= 0x80 or ord(prev) >= 0x80:
                    bi[prev + t] += weight
                prev = t
            if ord(prev) >= 0x80:
                bi[prev + " "] += weight
    total = sum(uni.values())
    vocab = len(uni)
    prevs = collections.Counter()
    for pair, n in bi.items():
        prevs[pair[0]] += n
    # Costs are relative to the ASCII-letter-free share of the text: -ln P.
    def pu(t):
        return (uni.get(t, 0) + 0.5) / (total + 0.5 * (vocab + 1))

    floor = -math.log(0.5 / (total + 0.5 * (vocab + 1)))
    keep_uni = 6000 if lang in LARGE else 600
    unis = [t for t, _ in uni.most_common() if ord(t) >= 0x80 or t == " " or t.isalpha()]
    unis = unis[:keep_uni]
    keep_bi = 12000 if lang in LARGE else 3000
    bis = []
    for pair, n in bi.most_common():
        if n < 2:
            break
        a, b = pair
        # P(b | a) over all successors of a, interpolated with the unigram.
        pa = uni.get(a, 0)
        if pa <= 0:
            continue
        p = LAMBDA * n / pa + (1 - LAMBDA) * pu(b)
        base = (1 - LAMBDA) * pu(b)
        if -math.log(p) >= -math.log(base) - STEP:
            continue
        bis.append((pair, -math.log(p)))
        if len(bis) >= keep_bi:
            break
    # A pair the table lacks: the chance of its step from one class of character to the other,
    # relative to the second class's share of the text.
    share = collections.Counter()
    for t, n in uni.items():
        share[char_class(t)] += n
    starts = collections.Counter()
    for (a, b), n in steps.items():
        starts[a] += n
    adjust = []
    for a in range(CLASSES):
        for b in range(CLASSES):
            p_step = (steps.get((a, b), 0) + 0.1) / (starts.get(a, 0) + 0.1 * CLASSES)
            p_share = (share.get(b, 0) + 0.1) / (total + 0.1 * CLASSES)
            adjust.append(int(round((-math.log(p_step) + math.log(p_share)) / STEP)))
    return {
        "adjust": adjust,
        "floor": floor,
        "uni": [(t, -math.log(pu(t))) for t in unis],
        "bi": bis,
        "backoff": -math.log(1 - LAMBDA),
    }


def c_string(s):
    out = []
    for ch in s:
        if ch in '\\"':
            out.append("\\" + ch)
        elif ord(ch) < 0x20 or ch == "?":
            out.append("\\x%02x" % ord(ch) if ch != "?" else "\\?")
        elif unicodedata.category(ch) in ("Cc", "Cf", "Cs", "Co", "Cn", "Zl", "Zp", "Mn", "Me", "Mc"):
            out.append("\\u%04x" % ord(ch))
        else:
            out.append(ch)
    return "".join(out)


def write_model(path):
    lines = [
        "// SPDX-License-Identifier: GPL-3.0-or-later",
        "// SPDX-FileCopyrightText: Quorvel Software",
        "// Generated by bench/detect_data.py model from Debian's translations; do not edit.",
        "// Per language: the encodings it is written in, the cost (in units of %g nats, as '!' + q)" % STEP,
        "// of an unseen character, then unigrams (character, cost) and bigrams (two characters,",
        "// cost of the second after the first) as UTF-8 strings; between them the adjustments of",
        "// a missing pair's cost by the classes of its two characters.",
        "// clang-format off",
    ]
    for lang, encs in LANGUAGES.items():
        model = train(lang)
        uni = "".join(t + chr(0x21 + quantise(c)) for t, c in model["uni"])
        bi = "".join(p + chr(0x21 + quantise(c)) for p, c in model["bi"])
        lines.append('{"%s", "%s", %d, %d, {%s},' % (
            lang, " ".join(encs), quantise(model["floor"]), quantise(model["backoff"]),
            ", ".join(str(v) for v in model["adjust"])))
        for name, s in (("uni", uni), ("bi", bi)):
            chunks = [s[i:i + 60] for i in range(0, len(s), 60)] or [""]
            lines.append("  " + "\n  ".join('"%s"' % c_string(c) for c in chunks)
                         + ("," if name == "uni" else "},"))
        print(lang, len(model["uni"]), len(model["bi"]), file=sys.stderr)
    lines.append("// clang-format on")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def to_cp1258(text):
    """Vietnamese as cp1258 files hold it: base letters with combining tone marks where the code
    page has no precomposed letter."""
    out = []
    for ch in text:
        try:
            ch.encode("cp1258")
            out.append(ch)
            continue
        except UnicodeEncodeError:
            pass
        d = unicodedata.normalize("NFD", ch)
        # Recompose the base with all marks but the last, if the code page has that letter.
        for cut in range(len(d), 0, -1):
            head = unicodedata.normalize("NFC", d[:cut])
            try:
                (head + d[cut:]).encode("cp1258")
                out.append(head + d[cut:])
                break
            except UnicodeEncodeError:
                continue
        else:
            out.append(ch)
    return "".join(out)


SIZES = {"100": 100, "2k": 2048}
COUNTS = {"100": 60, "2k": 30}


def samples(lang, enc, target, count, rng):
    pool = messages(lang, 1)
    rng.shuffle(pool)
    usable = []
    for text in pool:
        if enc == "cp1258":
            text = to_cp1258(text)
        try:
            data = text.encode(enc)
        except UnicodeEncodeError:
            continue
        if data.decode(enc) != text or any(b >= 0x80 for b in data) is False:
            continue
        usable.append(text)
    out = []
    i = 0
    while len(out) < count and i < len(usable):
        chunk = ""
        while i < len(usable) and len((chunk + usable[i]).encode(enc)) <= target:
            chunk += usable[i] + "\n"
            i += 1
        if not chunk:
            # A single message longer than the target: cut it at a character boundary.
            text = usable[i]
            i += 1
            while text and len(text.encode(enc)) > target:
                text = text[:-1]
            chunk = text
        data = chunk.encode(enc)
        if len(data) < target // 2 or not any(b >= 0x80 for b in data):
            continue
        out.append(data)
    return out


def write_corpus(folder):
    os.makedirs(os.path.join(folder, "s"), exist_ok=True)
    rng = random.Random(24)
    rows = []
    for lang, encs in LANGUAGES.items():
        for enc in encs:
            for size, target in SIZES.items():
                for n, data in enumerate(samples(lang, enc, target, COUNTS[size], rng)):
                    name = "%s.%s.%s.%d" % (lang, enc, size, n)
                    with open(os.path.join(folder, "s", name), "wb") as f:
                        f.write(data)
                    rows.append((name, lang, enc, size))
    with open(os.path.join(folder, "index.tsv"), "w") as f:
        for row in rows:
            f.write("\t".join(row) + "\n")
    print("%d samples in %s" % (len(rows), folder), file=sys.stderr)


# Names the other detectors answer with, where Python's codecs know them otherwise.
ALIASES = {
    "": None,
    "ascii": "ascii",
    "mac-centraleurope": "mac-latin2",
    "maccentraleurope": "mac-latin2",
    "x-mac-cyrillic": "mac-cyrillic",
    "maccyrillic": "mac-cyrillic",
    "ibm420_rtl": None,
    "ibm420_ltr": None,
    "ibm424_rtl": None,
    "ibm424_ltr": None,
    "iso-8859-8-i": "iso-8859-8",
    "tis-620": "cp874",
    "euc-tw": None,
    "iso-2022-cn": "iso2022_jp_2",
    "iso-2022-kr": "iso2022_kr",
}


def decodes_same(data, answer, truth):
    if not answer:
        return False
    name = ALIASES.get(answer.lower(), answer.lower())
    if name is None:
        return False
    try:
        codecs.lookup(name)
    except LookupError:
        return False
    try:
        return data.decode(name) == truth
    except (UnicodeDecodeError, ValueError):
        return False


def score(folder, answers_path):
    index = {}
    with open(os.path.join(folder, "index.tsv")) as f:
        for line in f:
            name, lang, enc, size = line.rstrip("\n").split("\t")
            index[name] = (lang, enc, size)
    detectors = None
    table = collections.defaultdict(lambda: collections.defaultdict(lambda: [0, 0]))
    with open(answers_path) as f:
        header = f.readline().rstrip("\n").split("\t")
        detectors = header[1:]
        for line in f:
            cols = line.rstrip("\n").split("\t")
            name = cols[0]
            lang, enc, size = index[name]
            with open(os.path.join(folder, "s", name), "rb") as g:
                data = g.read()
            truth = data.decode(enc)
            for det, answer in zip(detectors, cols[1:]):
                if det.endswith("top3"):
                    ok = any(decodes_same(data, a, truth) for a in answer.split(","))
                else:
                    ok = decodes_same(data, answer, truth)
                for key in (enc, "ALL"):
                    cell = table[(key, size)][det]
                    cell[0] += ok
                    cell[1] += 1
    encs = []
    for e in [e for es in LANGUAGES.values() for e in es]:
        if e not in encs:
            encs.append(e)
    encs.sort(key=lambda e: e != "latin-1" and e != "cp1252")
    head = "%-12s %5s" % ("encoding", "n")
    for size in SIZES:
        for det in detectors:
            head += " %11s" % (det.replace("vexlin_", "")[:7] + "@" + size)
    print(head)
    for e in encs + ["ALL"]:
        row = "%-12s %5d" % (e, table[(e, "2k")][detectors[0]][1] + table[(e, "100")][detectors[0]][1])
        for size in SIZES:
            for det in detectors:
                ok, n = table[(e, size)][det]
                row += " %11s" % ("%.1f" % (100.0 * ok / n) if n else "-")
        print(row)


def write_large(corpus, folder, megabytes):
    """Two large legacy files from the corpus's samples: Russian in Windows-1251 and Japanese
    in Shift_JIS, each about `megabytes` MB."""
    for lang, enc, name in (("ru", "cp1251", "large-cp1251.txt"), ("ja", "shift_jis", "large-sjis.txt")):
        pieces = []
        for sample in sorted(os.listdir(os.path.join(corpus, "s"))):
            if sample.startswith("%s.%s." % (lang, enc)):
                with open(os.path.join(corpus, "s", sample), "rb") as f:
                    pieces.append(f.read().rstrip(b"\n") + b"\n")
        block = b"".join(pieces)
        with open(os.path.join(folder, name), "wb") as f:
            f.write(block * (megabytes * 1024 * 1024 // len(block) + 1))


def main():
    if len(sys.argv) == 2 and sys.argv[1] == "install":
        install()
    elif len(sys.argv) >= 3 and sys.argv[1] == "model":
        write_model(sys.argv[2])
    elif len(sys.argv) >= 3 and sys.argv[1] == "corpus":
        write_corpus(sys.argv[2])
    elif len(sys.argv) >= 5 and sys.argv[1] == "large":
        write_large(sys.argv[2], sys.argv[3], int(sys.argv[4]))
    elif len(sys.argv) >= 4 and sys.argv[1] == "score":
        score(sys.argv[2], sys.argv[3])
    else:
        print(__doc__, file=sys.stderr)
        sys.exit(2)


if __name__ == "__main__":
    main()
