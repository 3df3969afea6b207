// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "documents/encodingnames.h"

// Holds the fixed lists of encoding identifiers and maps an identifier to its captions and to the
// menu entry standing for it. The functions share no state and compare exact lower-case spellings,
// so an identifier added to a list takes the fall-through result until a comparison is written for
// it.
QStringList all_encoding_ids()
{
    return {QStringLiteral("utf-8"),
            QStringLiteral("utf-8-sig"),
            QStringLiteral("utf-16"),
            QStringLiteral("utf-16-le"),
            QStringLiteral("utf-16-be"),
            QStringLiteral("utf-32"),
            QStringLiteral("utf-32-le"),
            QStringLiteral("utf-32-be"),
            QStringLiteral("ascii"),
            QStringLiteral("latin-1"),
            QStringLiteral("cp1252")};
}

QStringList menu_encoding_ids()
{
    return {QStringLiteral("utf-8"),
            QStringLiteral("utf-8-sig"),
            QStringLiteral("utf-16"),
            QStringLiteral("utf-16-le"),
            QStringLiteral("utf-16-be"),
            QStringLiteral("utf-32"),
            QStringLiteral("ascii"),
            QStringLiteral("latin-1"),
            QStringLiteral("cp1252")};
}

QString encoding_menu_text(const QString &id)
{
    // Upper-casing alone would show UTF-8-SIG here.
    return id == QLatin1String("utf-8-sig") ? QStringLiteral("UTF-8-BOM") : id.toUpper();
}

QString encoding_label_text(const QString &id)
{
    if (id == QLatin1String("utf-16-le") || id == QLatin1String("utf-16-be"))
        return QStringLiteral("UTF-16");
    if (id == QLatin1String("utf-32-le") || id == QLatin1String("utf-32-be"))
        return QStringLiteral("UTF-32");
    if (id == QLatin1String("utf-8-sig"))
        return QStringLiteral("UTF-8-BOM");
    // What is left needs only upper-casing: latin-1 shows as LATIN-1, and plain utf-16 gives the
    // same text as its two fixed byte orders.
    return id.toUpper();
}

QString encoding_menu_id(const QString &id)
{
    if (id == QLatin1String("utf-8-sig"))
        return QStringLiteral("utf-8");
    if (id == QLatin1String("utf-16-le") || id == QLatin1String("utf-16-be"))
        return QStringLiteral("utf-16");
    // utf-32-le comes out unchanged, and menu_encoding_ids() does not contain it.
    return id;
}
