// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include "documents/documenttext.h"
#include "documents/textloader.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <atomic>
#include <memory>
#include <optional>

class DocumentSnapshot;
class QTextDocument;
class QThread;

// A document's file read again without stalling the window: the file is read, decoded and
// normalised on a worker (load_text_file, as File > Open reads), the document's text is copied a
// few milliseconds at a time meanwhile, and a second worker works out the one edit that turns
// the document into the file's text. An edit of the document before that is ready abandons the
// reload: the text the user typed is never lost to it.
class DocumentReload : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QString default_encoding;
        std::optional<qint64> memory_free;
    };

    // `parent` is best the document's editor: the reload goes with it.
    DocumentReload(QTextDocument *document,
                   const QString &path,
                   Options options,
                   QObject *parent = nullptr);
    // Stops the workers and waits for them.
    ~DocumentReload() override;

    void start();

    // After finished(): the document was edited (or went, or was replaced) meanwhile; nothing
    // else is set.
    bool edited() const { return _edited; }
    // After finished(): the file's reading, without its text.
    const LoadedText &result() const { return _result; }
    // After finished() of a reading that succeeded: what makes the document read as the file.
    const document_text::TextChange &change() const { return _change; }

    // After finished() of a reading that succeeded, the document unedited: makes the document
    // read as the file, in one undoable step. A small change is made at once; a large one a few
    // milliseconds at a time, each piece joined to the step (meanwhile the document reads part
    // old, part new, and nothing else may edit it). applied() follows, at once for a small one.
    void apply();

signals:
    // Delivered in this object's thread, once.
    void finished();
    void applied();

private:
    void _copy_slice();
    void _on_edit(int position, int removed, int added);
    void _compare();
    void _finish();
    void _apply_slice(qint64 budget_ns);

    QPointer<QTextDocument> _document;
    const QString _path;
    const Options _options;
    std::unique_ptr<DocumentSnapshot> _snapshot;
    QTimer _slicer;
    std::unique_ptr<QThread> _reader;
    std::unique_ptr<QThread> _comparer;
    std::atomic<bool> _stop = false;
    bool _read = false;
    bool _edited = false;
    bool _finished = false;
    QString _text;
    QList<QString> _pieces;
    LoadedText _result;
    document_text::TextChange _change;
    // The apply under way: where the next piece goes, how much of the old text is still to go
    // and how much of the new text is in.
    QTimer _applier;
    qsizetype _at = 0;
    qsizetype _old_left = 0;
    qsizetype _new_in = 0;
    bool _step_open = false;
};
