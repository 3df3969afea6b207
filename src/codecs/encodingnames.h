// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QString>
#include <QStringList>

#include <QList>

// The eleven Unicode and Western identifiers, in the order of the Fix Garbled Text list.
QStringList all_encoding_ids();

// One of the legacy encodings beyond those eleven: its identifier (lower case, as Python's
// codecs name it), the name ICU knows it by (empty where ICU lacks it and a table of our own
// serves), and the group it is offered under in the Encoding menu.
struct LegacyEncoding
{
    QString id;
    QString icu_name;
    QString group;
};

// Every legacy encoding, group by group in menu order, each group's members in menu order.
const QList<LegacyEncoding> &legacy_encodings();
// The groups of legacy_encodings(), in menu order ("Western", "Central European", ...).
QStringList legacy_encoding_groups();
// The legacy encoding of `id`, or nothing.
const LegacyEncoding *find_legacy_encoding(const QString &id);
// all_encoding_ids() followed by every legacy identifier: every identifier a document may carry.
QStringList known_encoding_ids();
// The nine identifiers the Encoding menu offers, in menu order.
QStringList menu_encoding_ids();
// Caption of an identifier's Encoding menu item ("UTF-8-BOM" for utf-8-sig).
QString encoding_menu_text(const QString &id);
// What the status-bar label shows for a document in `id` (UTF-16 for both fixed byte orders, ...).
QString encoding_label_text(const QString &id);
// The menu item that stands for `id`; an identifier outside the menu yields itself and so
// matches no item.
QString encoding_menu_id(const QString &id);
