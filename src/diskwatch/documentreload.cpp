// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "diskwatch/documentreload.h"

#include "tasks/documentsnapshot.h"

#include <QElapsedTimer>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>

#include <limits>
#include <utility>

namespace {

// A slice of a few milliseconds keeps typing and repaints smooth while the text is copied.
constexpr qint64 copy_slice_ns = 4'000'000;
// A change this small (removed and inserted characters) is made at once: about 10 ms.
constexpr qsizetype at_once = qsizetype(64) * 1024;
// Characters removed and inserted between two looks at the clock. Putting a million lines into
// a document costs seconds however it is done; in pieces the window keeps answering.
constexpr qsizetype apply_piece = qsizetype(16) * 1024;
constexpr qint64 apply_slice_ns = 8'000'000;

} // namespace

DocumentReload::DocumentReload(QTextDocument *document,
                               const QString &path,
                               Options options,
                               QObject *parent)
    : QObject(parent)
    , _document(document)
    , _path(path)
    , _options(std::move(options))
{
    _slicer.setInterval(0);
    connect(&_slicer, &QTimer::timeout, this, &DocumentReload::_copy_slice);
    _applier.setInterval(0);
    connect(&_applier, &QTimer::timeout, this, [this] { _apply_slice(apply_slice_ns); });
    connect(document, &QTextDocument::contentsChange, this, &DocumentReload::_on_edit);
    // A document that goes, or that its editor replaces, is no longer the one compared.
    connect(document, &QObject::destroyed, this, [this] { _on_edit(0, 0, 1); });
}

DocumentReload::~DocumentReload()
{
    _stop.store(true);
    if (_reader)
        _reader->wait();
    if (_comparer)
        _comparer->wait();
}

void DocumentReload::start()
{
    _snapshot = std::make_unique<DocumentSnapshot>(_document);
    _slicer.start();
    _reader.reset(QThread::create([this] {
        _result = load_text_file(_path,
                                 _options.default_encoding,
                                 _options.memory_free,
                                 [this](qint64, qint64) { return !_stop.load(); });
        _text = std::exchange(_result.text, QString());
    }));
    connect(_reader.get(), &QThread::finished, this, [this] {
        _reader->wait();
        _read = true;
        _compare();
    });
    _reader->start();
}

void DocumentReload::_copy_slice()
{
    if (!_snapshot || !_snapshot->copy_for(copy_slice_ns))
        return;
    _slicer.stop();
    _pieces = _snapshot->take_pieces();
    _snapshot.reset();
    _compare();
}

void DocumentReload::_on_edit(int, int removed, int added)
{
    if (removed == 0 && added == 0)
        return;
    _edited = true;
    _stop.store(true);
    // Announced from the event loop: the edit, or the end of the document and perhaps of its
    // editor, is still under way.
    QMetaObject::invokeMethod(this, &DocumentReload::_finish, Qt::QueuedConnection);
}

void DocumentReload::_compare()
{
    if (_finished || _edited || !_read || _snapshot || _comparer)
        return;
    if (!_result.ok) {
        _finish();
        return;
    }
    _comparer.reset(QThread::create([this] {
        qsizetype size = 0;
        for (const QString &piece : std::as_const(_pieces))
            size += piece.size();
        QString raw;
        raw.reserve(size);
        for (const QString &piece : std::as_const(_pieces))
            raw += piece;
        _pieces.clear();
        _change = document_text::change_between(raw, _text);
        _text = QString();
    }));
    connect(_comparer.get(), &QThread::finished, this, [this] {
        _comparer->wait();
        _finish();
    });
    _comparer->start();
}

void DocumentReload::_finish()
{
    if (std::exchange(_finished, true))
        return;
    _slicer.stop();
    _snapshot.reset();
    emit finished();
}

void DocumentReload::apply()
{
    // The edits below are the reload's own.
    if (_document)
        disconnect(_document, &QTextDocument::contentsChange, this, &DocumentReload::_on_edit);
    _at = _change.from;
    _old_left = _change.removed;
    _new_in = 0;
    if (_change.removed + _change.inserted.size() <= at_once) {
        _apply_slice(std::numeric_limits<qint64>::max());
        return;
    }
    _applier.start();
}

void DocumentReload::_apply_slice(qint64 budget_ns)
{
    // A document that went halfway in takes no more; whoever waits hears of the end all the same.
    if (!_document) {
        _applier.stop();
        emit applied();
        return;
    }
    QElapsedTimer spent;
    spent.start();
    QTextCursor cursor(_document);
    // Each slice is a whole edit, so that the document is consistent between them, and the
    // slices join into one step of the undo history.
    if (std::exchange(_step_open, true))
        cursor.joinPreviousEditBlock();
    else
        cursor.beginEditBlock();
    const QString &text = _change.inserted;
    bool done = false;
    while (!done) {
        const qsizetype removed = qMin(_old_left, apply_piece);
        if (removed > 0) {
            cursor.setPosition(int(_at));
            cursor.setPosition(int(_at + removed), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            _old_left -= removed;
        }
        qsizetype added = qMin(text.size() - _new_in, apply_piece);
        if (_new_in + added < text.size() && text.at(_new_in + added - 1).isHighSurrogate())
            --added;
        if (added > 0) {
            cursor.setPosition(int(_at));
            cursor.insertText(text.sliced(_new_in, added), QTextCharFormat());
            _new_in += added;
            _at += added;
        }
        done = _old_left == 0 && _new_in == text.size();
        if (spent.nsecsElapsed() >= budget_ns)
            break;
    }
    cursor.endEditBlock();
    // The file's text is not unsaved work, halfway in or not.
    _document->setModified(false);
    if (!done)
        return;
    _applier.stop();
    emit applied();
}
