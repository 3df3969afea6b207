// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include "largefile/largefilerule.h"

#include <QCoreApplication>
#include <QString>

class CommandHost;
class DocumentCommands;
class LargeFileView;
class QTabWidget;

// Files too large for the editor: opening them in a LargeFileView, the commands the window
// runs on such a view (Find, Copy, Go to Line, zoom, Reopen with Encoding, Close) and the
// refusal of those that need the whole text in an editor, and Edit, which loads the file
// into an editor after all when the memory allows.
class LargeFileCommands
{
    Q_DECLARE_TR_FUNCTIONS(largefile)

public:
    // Opens large files from `documents`' open path in a view instead of an editor.
    LargeFileCommands(CommandHost &host, DocumentCommands &documents);

    LargeFileLimits limits() const;
    // Opens `path` in a view in `pane` when the limits say so; false leaves it to the editor.
    // True too when the user cancelled reading the file's lines: it opens nowhere.
    bool open_if_large(QTabWidget *pane, const QString &path);
    // Opens `path` in a view whatever its size; null (after the "Open Error" box) when it
    // cannot be read.
    LargeFileView *open_view(QTabWidget *pane, const QString &path, LargeFileReason reason);
    // The target tab as a view, or null.
    LargeFileView *target_view() const;

    // The window's command `id` (an action's id; `text` its menu text) when the target is a
    // view: true when the view took it, done or refused with a status message.
    bool run(const char *id, const QString &text);

    void go_to_line(LargeFileView *view);
    void find(LargeFileView *view);
    void find_text(LargeFileView *view, const QString &text);
    void find_again(LargeFileView *view, bool forward);
    void copy(LargeFileView *view);
    void zoom(LargeFileView *view, bool in);
    void reopen_with_encoding(LargeFileView *view, const QString &encoding);
    // Loads the view's file into an editor in its place, when the memory allows.
    void edit(LargeFileView *view);
    void close(LargeFileView *view);

private:
    QString _detect(const QString &path) const;
    QString _why(LargeFileReason reason, const QString &path) const;

    CommandHost &_host;
    DocumentCommands &_documents;
    QString _editing; // the path Edit hands to the editor, which must not come back here
};
