// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "editor/documentdisposal.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>

namespace {

// Below this a document is deleted at once: a few milliseconds.
constexpr int slow_size = 1 << 20;
constexpr int piece = 64 * 1024;
constexpr qint64 slice_ns = 4'000'000;

class Disposal : public QObject
{
public:
    explicit Disposal(std::unique_ptr<QTextDocument> document)
        : QObject(QCoreApplication::instance())
        , _document(std::move(document))
    {
        // A zero timer, not a queued call: the window's timers and input come between slices.
        _slices.setInterval(0);
        QObject::connect(&_slices, &QTimer::timeout, this, [this] { _step(); });
        _slices.start();
    }

private:
    void _step()
    {
        QElapsedTimer spent;
        spent.start();
        while (spent.nsecsElapsed() < slice_ns) {
            const int end = _document->characterCount() - 1;
            if (end <= 0) {
                _slices.stop();
                deleteLater();
                return;
            }
            QTextCursor cursor(_document.get());
            cursor.setPosition(std::max(0, end - piece));
            cursor.setPosition(end, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
    }

    std::unique_ptr<QTextDocument> _document;
    QTimer _slices;
};

} // namespace

bool slow_to_delete(const QTextDocument &document)
{
    return document.characterCount() >= slow_size;
}

void dispose_of(std::unique_ptr<QTextDocument> document)
{
    if (!document)
        return;
    if (!slow_to_delete(*document) || !QCoreApplication::instance())
        return;
    // Nobody hears it any more, and its layout draws for no widget.
    document->disconnect();
    document->blockSignals(true);
    document->documentLayout()->setPaintDevice(nullptr);
    document->setUndoRedoEnabled(false);
    document->setParent(nullptr);
    new Disposal(std::move(document));
}
