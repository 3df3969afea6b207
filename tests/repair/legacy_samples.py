# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Quorvel Software
"""Writes, for each encoding named on the command line, a file <folder>/<encoding>.txt holding a
sample line in a language of that encoding, encoded by Python's codec: the first sample that
the codec can write whole. Usage: legacy_samples.py FOLDER ID..."""
import os
import sys

SAMPLES = [
    "日本語のテキスト、カタカナとひらがな。\n",
    "中文简体字的测试，北京欢迎你。\n",
    "繁體中文測試，臺灣與香港。\n",
    "한국어 텍스트입니다. 안녕하세요!\n",
    "Привет, мир! Съешь же ещё этих мягких булок.\n",
    "Καλημέρα κόσμε, ελληνικά.\n",
    "Příliš žluťoučký kůň úpěl ďábelské ódy.\n",
    "Günaydın dünya: şeker, çiçek, ığdır, İstanbul.\n",
    "Labas rytas: ąžuolas, čiužinys, ęėįšųū.\n",
    "Bună ziua, țară și școală.\n",
    "Il-ħobż u l-ġobon taċ-ċirasa.\n",
    "Þórður og Ásgeir, ŋ.\n",
    "Shwmae, ŵyr a ŷd.\n",
    "שלום עולם\n",
    "مرحبا بالعالم\n",
    "สวัสดีชาวโลก\n",
    "Xin chào, Việt Nam.\n",
    "Café crème, déjà vu, naïve façade.\n",
]


# Where a codec also holds another script (Big5 has kana, Shift_JIS has Cyrillic), its own
# language comes first.
FIRST = {"big5": 2, "big5hkscs": 2, "cp950": 2, "gb2312": 1, "gbk": 1, "gb18030": 1,
         "euc-kr": 3, "cp949": 3}


def main():
    folder = sys.argv[1]
    for codec in sys.argv[2:]:
        first = FIRST.get(codec)
        ordered = SAMPLES if first is None else [SAMPLES[first]] + SAMPLES
        for sample in ordered:
            try:
                data = sample.encode(codec)
            except UnicodeEncodeError:
                continue
            with open(os.path.join(folder, codec + ".txt"), "wb") as out:
                out.write(data)
            break
        else:
            sys.exit(f"no sample for {codec}")


if __name__ == "__main__":
    main()
