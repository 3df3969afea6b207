// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "codecs/encodingnames.h"

// The Unicode and Western head of the identifier list. known_encoding_ids() appends the legacy
// identifiers without looking for duplicates, so an identifier added here must not also be a row
// of legacy_encodings().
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

// Built on the first call and shared from then on. find_legacy_encoding() hands out pointers into
// this list, so it must stay unchanged once built.
const QList<LegacyEncoding> &legacy_encodings()
{
    static const QList<LegacyEncoding> encodings = [] {
        struct Row
        {
            const char *id;
            const char *icu_name;
            const char *group;
        };
        // Row order carries meaning. Rows of one group must stay adjacent, since
        // legacy_encoding_groups() compares neighbours only: a Greek row moved below the Turkish
        // ones would list Greek twice. Detection also prefers the earlier row when two encodings
        // read the bytes into the same text, so euc-kr wins over cp949 there.
        static const Row rows[] = {
            {"iso-8859-15", "ISO-8859-15", "Western"},
            {"mac-roman", "macintosh", "Western"},
            {"cp437", "IBM437", "Western"},
            {"cp850", "IBM850", "Western"},
            {"cp1250", "windows-1250", "Central European"},
            {"iso-8859-2", "ISO-8859-2", "Central European"},
            {"cp852", "IBM852", "Central European"},
            {"mac-latin2", "x-mac-centraleurroman", "Central European"},
            {"cp1251", "windows-1251", "Cyrillic"},
            {"koi8-r", "KOI8-R", "Cyrillic"},
            {"koi8-u", "KOI8-U", "Cyrillic"},
            {"iso-8859-5", "ISO-8859-5", "Cyrillic"},
            {"cp866", "IBM866", "Cyrillic"},
            {"mac-cyrillic", "x-mac-cyrillic", "Cyrillic"},
            {"cp1253", "windows-1253", "Greek"},
            {"iso-8859-7", "ISO-8859-7", "Greek"},
            {"cp1254", "windows-1254", "Turkish"},
            {"iso-8859-9", "ISO-8859-9", "Turkish"},
            {"cp1257", "windows-1257", "Baltic"},
            {"iso-8859-4", "ISO-8859-4", "Baltic"},
            {"iso-8859-13", "ISO-8859-13", "Baltic"},
            {"iso-8859-3", "ISO-8859-3", "Other European"},
            {"iso-8859-10", "ISO-8859-10", "Other European"},
            {"iso-8859-14", "ISO-8859-14", "Other European"},
            {"iso-8859-16", "", "Other European"},
            {"cp1255", "windows-1255", "Hebrew"},
            {"iso-8859-8", "ISO-8859-8", "Hebrew"},
            {"cp1256", "windows-1256", "Arabic"},
            {"iso-8859-6", "ISO-8859-6", "Arabic"},
            {"cp874", "windows-874", "Thai"},
            {"cp1258", "windows-1258", "Vietnamese"},
            {"shift_jis", "Shift_JIS", "Japanese"},
            {"cp932", "windows-31j", "Japanese"},
            {"euc-jp", "EUC-JP", "Japanese"},
            {"iso-2022-jp", "ISO-2022-JP", "Japanese"},
            {"gb2312", "GB2312", "Chinese Simplified"},
            {"gbk", "GBK", "Chinese Simplified"},
            {"gb18030", "GB18030", "Chinese Simplified"},
            {"big5", "Big5", "Chinese Traditional"},
            {"big5hkscs", "Big5-HKSCS", "Chinese Traditional"},
            {"cp950", "windows-950", "Chinese Traditional"},
            {"euc-kr", "EUC-KR", "Korean"},
            {"cp949", "windows-949", "Korean"},
        };
        QList<LegacyEncoding> list;
        // The values fill LegacyEncoding by position. All three fields are QString, so a swapped
        // pair would still compile.
        for (const Row &row : rows)
            list.append({QString::fromLatin1(row.id),
                         QString::fromLatin1(row.icu_name),
                         QString::fromLatin1(row.group)});
        return list;
    }();
    return encodings;
}

QStringList legacy_encoding_groups()
{
    QStringList groups;
    for (const LegacyEncoding &encoding : legacy_encodings()) {
        // The emptiness test must come first, because last() needs an element. The four Western
        // rows add one entry between them, then cp1250 adds "Central European".
        if (groups.isEmpty() || groups.last() != encoding.group)
            groups << encoding.group;
    }
    return groups;
}

// A linear search with an exact, case-sensitive match: "cp1250" is found, "CP1250" is not. Null
// does not mean an unknown identifier, since those of all_encoding_ids(), such as utf-8, are not
// in this list either. The pointer refers to the shared list and must not be deleted.
const LegacyEncoding *find_legacy_encoding(const QString &id)
{
    for (const LegacyEncoding &encoding : legacy_encodings()) {
        if (encoding.id == id)
            return &encoding;
    }
    return nullptr;
}

QStringList known_encoding_ids()
{
    QStringList ids = all_encoding_ids();
    for (const LegacyEncoding &encoding : legacy_encodings())
        ids << encoding.id;
    return ids;
}

// Unlike all_encoding_ids(), this leaves out utf-32-le and utf-32-be. encoding_menu_id() returns
// those two unchanged, so a document in either matches no entry here.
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
    // toUpper() ignores the locale, so the "i" of an ISO name becomes a plain "I" under Turkish
    // settings too. The byte order stays in the caption ("UTF-16-LE"), as the menu has separate
    // items for it.
    return id == QLatin1String("utf-8-sig") ? QStringLiteral("UTF-8-BOM") : id.toUpper();
}

QString encoding_label_text(const QString &id)
{
    // Both byte orders share one label, so the identifier cannot be recovered from the text shown.
    if (id == QLatin1String("utf-16-le") || id == QLatin1String("utf-16-be"))
        return QStringLiteral("UTF-16");
    if (id == QLatin1String("utf-32-le") || id == QLatin1String("utf-32-be"))
        return QStringLiteral("UTF-32");
    if (id == QLatin1String("utf-8-sig"))
        return QStringLiteral("UTF-8-BOM");
    return id.toUpper();
}

// The result is for matching against the menu only. It drops the mark of utf-8-sig and the byte
// order of UTF-16, so it cannot replace the document's own identifier.
QString encoding_menu_id(const QString &id)
{
    if (id == QLatin1String("utf-8-sig"))
        return QStringLiteral("utf-8");
    if (id == QLatin1String("utf-16-le") || id == QLatin1String("utf-16-be"))
        return QStringLiteral("utf-16");
    return id;
}
