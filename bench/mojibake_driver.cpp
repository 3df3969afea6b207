// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "repair/encodingrepair.h"
#include "repair/mojibake.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

// Reads samples from standard input, one a line as base64 of UTF-8, and writes each repaired the
// way Auto-Repair repairs a document, in the same form.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QFile in;
    QFile out;
    if (!in.open(stdin, QIODevice::ReadOnly) || !out.open(stdout, QIODevice::WriteOnly))
        return 1;
    while (!in.atEnd()) {
        const QByteArray line = in.readLine().trimmed();
        const QString text = QString::fromUtf8(QByteArray::fromBase64(line));
        if (argc > 1 && qstrcmp(argv[1], "--oddity") == 0) {
            for (const QString &word : text.split(QLatin1Char(' ')))
                out.write(QString::number(mojibake::oddity(word)).toLatin1() + ' ');
            continue;
        }
        out.write(encoding_repair::repair(text).text.toUtf8().toBase64());
        out.write("\n");
    }
    return 0;
}
