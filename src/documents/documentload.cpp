// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "documents/documentload.h"

#include "tasks/documentbuild.h"

#include <QTextDocument>
#include <QThread>

#include <algorithm>

namespace {

// What the first screen shows at most, cut after a whole line where there is one.
constexpr qsizetype first_screen_lines = 200;
constexpr qsizetype first_screen_characters = qsizetype(64) * 1024;

// Reading the file and decoding it are a small part of a load; building the document is most.
constexpr int read_share = 10;
constexpr int decoded_at = 15;

QString first_lines(const QString &text)
{
    qsizetype end = std::min(text.size(), first_screen_characters);
    qsizetype at = -1;
    // `at` stops on the 200th line break, which is left out. If the breaks run out or pass the
    // limit first, the cut is at `end`: a single line of 100000 characters yields 65536.
    for (qsizetype line = 0; line < first_screen_lines; ++line) {
        at = text.indexOf(QLatin1Char('\n'), at + 1);
        if (at < 0 || at >= end)
            return text.left(end);
    }
    return text.left(at);
}

} // namespace

DocumentLoad::DocumentLoad(const QString &path, Options options, QObject *parent)
    : QObject(parent)
    , _path(path)
    , _options(std::move(options))
{}

DocumentLoad::~DocumentLoad()
{
    // The worker runs on this object's members, so they must outlive it.
    if (_thread) {
        cancel();
        _thread->wait();
    }
}

void DocumentLoad::start()
{
    QThread *home = thread();
    _thread.reset(QThread::create([this, home] {
        _run();
        // A cancel may come after the last _report(), so the flag is read again and a finished
        // document dropped.
        if (_cancel.load()) {
            _document.reset();
            _result = LoadedText{};
            _result.cancelled = true;
        }
        // Only the thread an object lives in may push it to another, so the worker does it before
        // ending.
        if (_document)
            _document->moveToThread(home);
    }));
    // Queued from the worker to this object's thread; the wait ensures the thread has ended before
    // it is deleted.
    connect(_thread.get(), &QThread::finished, this, [this] {
        _thread->wait();
        _thread.reset();
        emit finished();
    });
    _thread->start();
}

void DocumentLoad::cancel()
{
    _cancel.store(true);
}

std::unique_ptr<QTextDocument> DocumentLoad::take_document()
{
    if (_document)
        finish_plain_document(*_document);
    return std::move(_document);
}

bool DocumentLoad::_report(int percent)
{
    // Starting from -1 lets 0 through; a repeated or lower value is not emitted, but the cancel
    // flag is still answered.
    if (percent > _percent.load()) {
        _percent.store(percent);
        emit progress(percent);
    }
    return !_cancel.load();
}

void DocumentLoad::_run()
{
    _result = load_text_file(
        _path, _options.default_encoding, _options.memory_free, [this](qint64 read, qint64 total) {
            return _report(total > 0 ? int(read * read_share / total) : read_share);
        });
    if (!_result.ok)
        return;
    QString text = std::exchange(_result.text, QString());
    if (!_report(decoded_at))
        return;
    emit first_screen(first_lines(text));

    std::unique_ptr<QTextDocument> document = build_plain_document(
        std::move(text), _options.look, [this](qsizetype done, qsizetype total) {
            // Building fills the range from 15 to 100: half done gives 15 + 42 = 57.
            return _report(decoded_at + int(qint64(100 - decoded_at) * done / total));
        });
    if (!document)
        return;
    _report(100);
    _document = std::move(document);
}
