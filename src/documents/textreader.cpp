// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "documents/textreader.h"

#include "documents/textcodec.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

// Runs a chain of checks that each return early with `error` filled and `ok` still false, then
// decodes the whole file in memory. `encoding` is stored before the first check, so failures carry
// it too.
LoadedText read_text_as(const QString &path, const QString &encoding)
{
    LoadedText result;
    result.encoding = encoding;
    if (!textcodec::is_known(encoding)) {
        result.error
            = QCoreApplication::translate("documents", "Unknown encoding: %1").arg(encoding);
        return result;
    }
    QFile file(path);
    if (QFileInfo(path).isDir()) {
        result.error = QCoreApplication::translate("documents", "%1 is a folder").arg(path);
        return result;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    const QByteArray bytes = file.readAll();
    // readAll() returns whatever it got and cannot signal failure itself; only error() tells a
    // broken read from an empty file.
    if (file.error() != QFileDevice::NoError) {
        result.error = file.errorString();
        return result;
    }
    QString text = textcodec::decode(bytes, encoding)->text;
    // CR LF goes first: replacing lone CR first would turn "a\r\nb" into "a\n\nb".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    result.text = std::move(text);
    result.ok = true;
    return result;
}
