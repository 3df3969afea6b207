// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include "diskwatch/filestamp.h"

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

class CodeEditor;
class CommandHost;
class DocumentReload;
class QMessageBox;

// Keeps every open document that has a path in step with its file when other programs write,
// replace or delete it: a document without unsaved changes is read again, unsaved work is
// replaced only when the user says so, and a deleted file leaves its document modified.
//
// A reload reads the file on a worker and changes only the part of the text that differs. An
// edit made while it runs is never lost: the reload is dropped, and the now modified document
// gets the question that unsaved work gets.
class DocumentWatcher : public QObject
{
    Q_OBJECT
public:
    // Follows the documents of the host's workspace as they get, change and lose their paths.
    explicit DocumentWatcher(CommandHost &host);

    // `ed` holds what its file held when `stamp` was taken: it was just read or written.
    void adopt(CodeEditor *ed, const FileStamp &stamp);
    // Asked before a save writes `ed`'s file: true when the file is as `ed` last read or wrote
    // it, when it is gone, or when the user chooses to overwrite another program's change.
    bool may_overwrite(CodeEditor *ed);
    // The question itself: true when the user chooses to overwrite `path`.
    bool ask_overwrite(const QString &path);
    // While `ed`'s own save writes its file (on a worker, with the window's events going on),
    // the file's changes are that save's: adopt() or set_writing(false) end that.
    void set_writing(CodeEditor *ed, bool writing);

private:
    struct Record
    {
        QString path;
        FileStamp stamp; // as the document last read or wrote its file
        bool writing = false;
    };

    void _follow(CodeEditor *ed);
    void _arm(const QString &path);
    void _drop_if_unused(const QString &path);
    void _watch_folders();
    void _note(const QString &path);
    void _note_folder(const QString &folder);
    void _check_noted();
    void _check(const QString &path);
    void _reload(CodeEditor *ed);
    void _reloaded(CodeEditor *ed);
    void _end_reload(CodeEditor *ed);
    void _ask(CodeEditor *ed);
    void _mark_deleted(CodeEditor *ed);
    int _show(QMessageBox &box);

    CommandHost &_host;
    QFileSystemWatcher _watcher;
    QHash<const CodeEditor *, Record> _records;
    struct Reloading
    {
        QPointer<DocumentReload> reload; // a child of its editor
        FileStamp stamp;                 // taken before the file was read
    };
    QHash<const CodeEditor *, Reloading> _reloads;
    QSet<QString> _noted; // to look at once the writer has had a moment to finish
    // Found missing, with when (on _clock): looked at again before it counts as deleted.
    QHash<QString, qint64> _gone;
    QSet<QString> _missing;  // not watchable now: their folders are watched instead
    QSet<QString> _deferred; // changed while a box was open
    QTimer _settle;
    QTimer _second_look;
    QElapsedTimer _clock;
    bool _box_open = false;
};
