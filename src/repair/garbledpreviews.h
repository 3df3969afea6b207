// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include "documents/memorybudget.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// A file read under every encoding, for the user to pick the one that reads right.
namespace garbled_previews {

struct Preview
{
    QString display_name; // "UTF-16 LE", "Windows-1252 (CP1252)", ...
    QString encoding;     // its identifier
    QString text;         // the whole file decoded with replacement and normalised
    bool built = true;    // false: `text` is built from the file's bytes when the row is shown
    // An earlier row whose decoded text is certain to equal this one's: rows that read alike
    // share one text rather than decode again. -1 when there is none.
    qsizetype same_as = -1;
    bool altered = false; // `text` is no longer the decoded one (cleaned or taken away)
};

struct Previews
{
    QList<Preview> rows; // in list order; empty when the file could not be read
    QString error;       // the platform's description of a failed read
    // Set, with no rows, when the previews would not fit in memory.
    std::optional<memory_budget::Shortfall> too_large;
    QByteArray bytes; // the file's bytes, which the rows not built yet are built from
};

// The eleven rows as (display name, identifier) with empty texts, in list order.
QList<Preview> row_names();

// A row per legacy encoding (display name "CP1251 (Cyrillic)"), in menu order, none built yet.
QList<Preview> legacy_rows();
// Builds rows[index] if it is not built yet: from the text of a row that reads the same when one
// is built and unaltered, else from the file's bytes.
void build_row(QList<Preview> &rows, qsizetype index, const QByteArray &bytes);
// Marks "(likely)" the rows that read `bytes` without any replacement and that detection ranks
// among its best three readings.
void mark_likely(QList<Preview> &rows, const QByteArray &bytes);

// Every row's preview of `bytes`. Rows that are bound to read the same after normalisation share
// one text (an ASCII file is decoded five times, not eleven), so the eleven texts cost memory only
// where they differ.
QList<Preview> build(const QByteArray &bytes);

// How many distinct texts build() holds for `bytes`: from five to eight.
qsizetype copies(const QByteArray &bytes);

// Told how far the reading has come; returning false stops it, and read() then returns no rows.
using Progress = std::function<bool(qsizetype done, qsizetype total)>;

// The rows of row_names() and legacy_rows() for the file at `path`, read once, none built yet:
// each is built with build_row() as it is needed, so that a large file's dialog opens at once.
// mark_likely() is applied. With `memory_free` known, a file whose previews and reloaded document
// would need more is refused before any row is built, and one that could not even be read and
// decoded once is refused before it is read.
Previews read(const QString &path,
              std::optional<qint64> memory_free = memory_budget::available(),
              const Progress &progress = {});

// The row to start on: the first whose identifier is `encoding`, else the first row; -1 when
// there is no row.
qsizetype initial_row(const QList<Preview> &rows, const QString &encoding);

// What the preview box receives: the first 2000 code points, and "..." when there are more.
QString preview_box_text(const QString &text);

// How messages name an applied encoding: upper case, and "UTF-16" for both fixed byte orders.
QString applied_name(const QString &encoding);
// The status message after applying a row.
QString fixed_status(const QString &encoding, bool cleaned);
// The text of the "Success" box after applying a row.
QString success_text(const QString &encoding, bool cleaned);

} // namespace garbled_previews
