// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "output/hashing.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <cstdio>

namespace {

// Peak resident set of this process in KiB, or -1 where /proc is missing.
long _peak_kib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

} // namespace

// Prints "<digest> ms=<hashing time> vmhwm_kib=<peak>", the digest first like md5sum does.
int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s md5|sha1|sha256|sha512 FILE\n", argv[0]);
        return 2;
    }
    const QString algorithm = QString::fromLocal8Bit(argv[1]);
    const QString path = QString::fromLocal8Bit(argv[2]);
    QElapsedTimer timer;
    timer.start();
    const hashing::HashResult result = hashing::hash_file(algorithm, path);
    const qint64 ms = timer.elapsed();
    if (!result.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(result.error));
        return 1;
    }
    std::printf("%s ms=%lld vmhwm_kib=%ld\n", qPrintable(result.digest), ms, _peak_kib());
    return 0;
}
