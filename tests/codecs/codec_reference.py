# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Quorvel Software
"""Python's own codecs as a second opinion for the codec tests.

Reads lines "D <id> <hex bytes>" (decode) and "E <id> <hex UTF-16LE units>" (encode) from the
file named on the command line and prints one answer line per request:
  D: "<hex UTF-16LE units of the text> <1 if the bytes decode strictly, else 0>"
  E: "<hex bytes>"
Units travel as UTF-16LE with lone surrogates passed through, since Python strings may hold
them. Empty hex values are written as "-".
"""
import sys


def unhex(text):
    return b"" if text == "-" else bytes.fromhex(text)


def tohex(data):
    return data.hex() or "-"


def main():
    out = []
    with open(sys.argv[1], encoding="ascii") as cases:
        for line in cases:
            op, codec, value = line.split()
            if op == "D":
                data = unhex(value)
                text = data.decode(codec, errors="replace")
                try:
                    data.decode(codec)
                    strict = "1"
                except UnicodeDecodeError:
                    strict = "0"
                out.append(f"{tohex(text.encode('utf-16-le', 'surrogatepass'))} {strict}")
            else:
                text = unhex(value).decode("utf-16-le", "surrogatepass")
                out.append(tohex(text.encode(codec, errors="replace")))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
