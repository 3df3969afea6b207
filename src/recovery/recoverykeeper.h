// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include "recovery/recoverysession.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <memory>

class CodeEditor;
class DocumentSnapshot;
class Workspace;

// Keeps a backup of every modified document of the workspace in this run's recovery folder:
// about 2 s after the last edit, at most 30 s apart while the edits go on. A backup goes when its
// document is saved or discarded, and the whole folder when the window closes normally.
//
// The text is copied on the GUI thread a few milliseconds at a time (DocumentSnapshot); encoding
// and writing run on one worker thread, so the writes and removals of a file happen in the order
// they were asked for.
class RecoveryKeeper : public QObject
{
    Q_OBJECT
public:
    // Starts this run's folder under `root`; without one (a data location that is not writable)
    // the keeper keeps nothing.
    RecoveryKeeper(Workspace &workspace, const QString &root, QObject *parent = nullptr);
    ~RecoveryKeeper() override;

    const RecoverySession &session() const { return _session; }
    // The file that holds `ed`'s backup, whether it exists yet or not; empty for an editor the
    // keeper does not watch.
    QString file_of(CodeEditor *ed) const;
    // `file` already holds `ed`'s text and state (a restored backup): it becomes `ed`'s backup
    // without a new write.
    void adopt(CodeEditor *ed, const QString &file);
    // The window closes normally: nothing more is written and the folder goes.
    void end_session();

    // Why backups fail now (the system's reason), or empty while they succeed.
    QString failing() const;

    static constexpr int idle_ms = 2000;
    static constexpr int longest_ms = 30000;
    // A failed backup is tried again this often until it succeeds.
    static constexpr int retry_ms = 5000;

signals:
    // A backup file was written (on the worker thread, announced on this object's thread).
    void written(const QString &file);
    // Backups began to fail, fail for another reason, or (empty) succeed again.
    void failing_changed(const QString &reason);

private:
    struct Doc
    {
        int id = 0;
        bool dirty = false;
    };

    void _watch(CodeEditor *ed);
    void _follow_document(CodeEditor *ed);
    void _touch(CodeEditor *ed);
    void _forget(QObject *ed, bool gone = false);
    void _back_up_dirty();
    void _slice();
    void _finish_snapshot(QList<QString> pieces);
    void _cancel_snapshot(QObject *ed);
    void _note_result(int id, const QString &failure);

    Workspace &_workspace;
    RecoverySession _session;
    QHash<QObject *, Doc> _docs;
    int _next_id = 1;
    QTimer _idle;
    QTimer _longest;
    QTimer _slicer;
    QTimer _retry;
    QHash<int, QString> _failures; // by document id
    QList<QPointer<CodeEditor>> _queue;
    // The copy under way and its editor.
    QPointer<CodeEditor> _copying;
    std::unique_ptr<DocumentSnapshot> _snapshot;
    QThreadPool _writer;
};
