// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "documents/documentload.h"

#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QThread>

#include <algorithm>

namespace {

// Characters inserted into the document between two looks at cancel: a few milliseconds of work.
constexpr qsizetype build_piece = 256 * 1024;
// What the first screen shows at most, cut after a whole line where there is one.
constexpr qsizetype first_screen_lines = 200;
constexpr qsizetype first_screen_characters = 64 * 1024;

// Reading the file and decoding it are a small part of a load; building the document is most.
constexpr int read_share = 10;
constexpr int decoded_at = 15;

qsizetype piece_end(const QString &text, qsizetype from)
{
    qsizetype end = std::min(text.size(), from + build_piece);
    if (end == text.size())
        return end;
    const qsizetype line_end = text.lastIndexOf(QLatin1Char('\n'), end - 1);
    if (line_end >= from)
        return line_end + 1;
    // One line longer than a piece: cut anywhere but inside a surrogate pair.
    if (text.at(end - 1).isHighSurrogate())
        --end;
    return end;
}

QString first_lines(const QString &text)
{
    qsizetype end = std::min(text.size(), first_screen_characters);
    qsizetype at = -1;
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
        if (_cancel.load()) {
            _document.reset();
            _result = LoadedText{};
            _result.cancelled = true;
        }
        if (_document)
            _document->moveToThread(home);
    }));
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
    if (_document && !_document->findChild<QPlainTextDocumentLayout *>())
        _document->setDocumentLayout(new QPlainTextDocumentLayout(_document.get()));
    return std::move(_document);
}

bool DocumentLoad::_report(int percent)
{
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

    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    document->setDefaultFont(_options.font);
    document->setDefaultTextOption(_options.text_option);
    document->setDocumentMargin(_options.document_margin);
    QTextCursor cursor(document.get());
    const qsizetype total = text.size();
    for (qsizetype from = 0; from < total;) {
        const qsizetype to = piece_end(text, from);
        cursor.insertText(text.sliced(from, to - from));
        from = to;
        if (!_report(decoded_at + int(qint64(100 - decoded_at) * from / total)))
            return;
    }
    text = QString();
    // The editor that takes the document lays out every line anew and makes each line's layout
    // object where it is missing: about a second of the GUI thread for a million lines, measured.
    // Made here, they leave it a walk over the lines.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        block.layout();
    // Given only now, and only here to a document of several lines: a layout lays out a line
    // that alone changed (while text goes in, or a document of one line when it arrives) with
    // fonts of this thread, which end with it. take_document() gives the others theirs.
    if (document->blockCount() > 1)
        document->setDocumentLayout(new QPlainTextDocumentLayout(document.get()));
    document->setUndoRedoEnabled(true);
    document->setModified(false);
    _report(100);
    _document = std::move(document);
}
