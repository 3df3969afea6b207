// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "documents/slicedread.h"

#include "documents/documentsnapshot.h"
#include "editor/longtask.h"

#include <QTextDocument>

std::optional<QString> read_raw_text(QTextDocument &document, LongTask &task)
{
    // A slice of a few milliseconds keeps the window's repaints and the progress dialog smooth.
    constexpr qint64 slice_ns = 4'000'000;
    DocumentSnapshot snapshot(&document);
    const qint64 total = qMax(1, document.characterCount() - 1);
    if (!task.run_in_slices([&](LongTask &task) {
            const bool done = snapshot.copy_for(slice_ns);
            task.report(snapshot.copied(), total);
            return done;
        }))
        return std::nullopt;
    const QList<QString> pieces = snapshot.take_pieces();
    qsizetype size = 0;
    for (const QString &piece : pieces)
        size += piece.size();
    QString text;
    text.reserve(size);
    for (const QString &piece : pieces)
        text += piece;
    return text;
}
