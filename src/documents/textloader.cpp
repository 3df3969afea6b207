// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "documents/textloader.h"

#include "documents/encodingdetect.h"
#include "documents/normalize.h"
#include "documents/textcodec.h"

#include <QFile>

LoadedText load_text_file(const QString &path, const QString &default_encoding)
{
    LoadedText loaded;
    loaded.encoding = default_encoding;
    QByteArray bytes;
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            loaded.error = file.errorString();
            return loaded;
        }
        bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            loaded.error = file.errorString();
            return loaded;
        }
    }
    loaded.encoding = detect_encoding(bytes);
    QString text = textcodec::decode(bytes, loaded.encoding)->text;
    bytes = QByteArray();
    loaded.text = normalize_line_endings(std::move(text));
    loaded.ok = true;
    return loaded;
}
