// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "tasks/documenttasks.h"

#include "tasks/documentsnapshot.h"
#include "tasks/longtask.h"

#include <QTextDocument>
#include <QThread>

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
    // Joining the pieces of a million lines would hold the GUI thread for another 50-80 ms.
    const QList<QString> pieces = snapshot.take_pieces();
    if (pieces.size() <= 1)
        return pieces.value(0);
    QString text;
    if (!task.run_in_worker([&](LongTask &) {
            qsizetype size = 0;
            for (const QString &piece : pieces)
                size += piece.size();
            text.reserve(size);
            for (const QString &piece : pieces)
                text += piece;
        }))
        return std::nullopt;
    return text;
}

std::unique_ptr<QTextDocument>
build_document(QString text, const DocumentLook &look, LongTask &task)
{
    std::unique_ptr<QTextDocument> document;
    QThread *home = QThread::currentThread();
    if (!task.run_in_worker([&](LongTask &task) {
            document = build_plain_document(
                std::move(text), look, [&task](qsizetype done, qsizetype total) {
                    return task.report(done, total);
                });
            if (document)
                document->moveToThread(home);
        })
        || !document)
        return nullptr;
    finish_plain_document(*document);
    return document;
}
