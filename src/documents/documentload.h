// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include "documents/textloader.h"
#include "tasks/documentbuild.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

class QTextDocument;
class QThread;

// One file read, decoded, normalised and built into a plain-text document on a thread of its
// own, piece by piece, so that the window stays alive while a large file opens. The result is
// what load_text_file() gives, with the text in a document made for the GUI thread.
class DocumentLoad : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QString default_encoding;
        std::optional<qint64> memory_free;
        DocumentLook look;
    };

    DocumentLoad(const QString &path, Options options, QObject *parent = nullptr);
    // Stops the worker and waits for it: a load still running when its window goes is dropped.
    ~DocumentLoad() override;

    void start();
    // Asks the worker to stop at its next piece; finished() follows with cancelled() true.
    // Safe from any thread.
    void cancel();
    bool cancelled() const { return _cancel.load(); }

    QString path() const { return _path; }
    int percent() const { return _percent.load(); }
    // After finished(): the outcome; its text is empty, the document holds it.
    const LoadedText &result() const { return _result; }
    // After finished() of a load that succeeded: the document, living in the GUI thread, with a
    // plain-text layout, undo enabled and empty, and not modified. Null otherwise.
    std::unique_ptr<QTextDocument> take_document();

signals:
    // 0 to 100, each value at most once; emitted from the worker thread.
    void progress(int percent);
    // The first lines of the text as it will read, for showing while the rest is built.
    void first_screen(const QString &text);
    // The worker has ended, done or stopped; delivered in the thread of this object.
    void finished();

private:
    void _run();
    bool _report(int percent);

    const QString _path;
    const Options _options;
    std::unique_ptr<QThread> _thread;
    std::atomic<bool> _cancel = false;
    std::atomic<int> _percent = -1;
    LoadedText _result;
    std::unique_ptr<QTextDocument> _document;
};
