// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QString>
#include <QStringList>

// The eleven encoding identifiers, in the order of the Fix Garbled Text list.
QStringList all_encoding_ids();
// The nine identifiers the Encoding menu offers, in menu order.
QStringList menu_encoding_ids();
// Caption of an identifier's Encoding menu item ("UTF-8-BOM" for utf-8-sig).
QString encoding_menu_text(const QString &id);
// What the status-bar label shows for a document in `id` (UTF-16 for both fixed byte orders, ...).
QString encoding_label_text(const QString &id);
// The menu item that stands for `id`; an identifier outside the menu yields itself and so
// matches no item.
QString encoding_menu_id(const QString &id);
