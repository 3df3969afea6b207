// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>

// What every fuzz target shares: turning raw input into texts that reach the interesting cases
// quickly, and stopping the run with a readable account when a property does not hold.
namespace fuzz_support {

// The text a fuzz input stands for. ASCII bytes stand for themselves; bytes 80-EF stand for a
// few dozen characters that text functions treat specially (white space of every kind,
// zero-width marks, non-ASCII letters and digits, surrogate pairs, unpaired surrogates); F0-FF
// followed by two bytes stand for any UTF-16 unit. Mutating one byte thus changes one character,
// where raw UTF-16 would need a fuzzer to find two matching bytes.
QString text_from_bytes(QByteArrayView bytes);

// The input split at NUL bytes into `count` fields, missing ones empty; the last field keeps
// the rest of the input, NUL bytes included.
QList<QByteArray> fields(QByteArrayView bytes, int count);

QByteArrayView input(const uint8_t *data, size_t size);

bool has_unpaired_surrogate(QStringView text);

// A form of `text` that survives a terminal: printable ASCII as is, the rest as \uXXXX; long
// texts are cut.
QString escaped(QStringView text);
QString hex(QByteArrayView bytes);

[[noreturn]] void fail(const char *property, const char *file, int line, const QString &detail);

} // namespace fuzz_support

// Aborts the run, which libFuzzer records as a crash with its input, when `holds` is false.
// `detail` is evaluated only then.
#define FUZZ_REQUIRE(holds, detail)                                                                \
    do {                                                                                           \
        if (!(holds))                                                                              \
            fuzz_support::fail(#holds, __FILE__, __LINE__, (detail));                              \
    } while (false)
