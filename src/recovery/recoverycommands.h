// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QCoreApplication>

#include "recovery/leftbackups.h"

#include <QString>

class CommandHost;
class DocumentCommands;
class RecoveryKeeper;
class QWidget;

// After a crash: the question about the backups that earlier runs left, and its answers.
class RecoveryCommands
{
    // Not a QObject, so its texts are translated in the context named after its folder.
    Q_DECLARE_TR_FUNCTIONS(recovery)

public:
    // With `documents`, a restored document whose file changed after its backup asks before a
    // save overwrites that change.
    RecoveryCommands(CommandHost &host,
                     RecoveryKeeper &keeper,
                     DocumentCommands *documents = nullptr);

    // Takes over the backups of runs that did not end normally; true when there are any. They are
    // read and checked on a worker; a reading that takes long shows its progress over
    // `progress_parent` (null: the window), and its Cancel leaves them for the next start.
    bool find_left_work(QWidget *progress_parent = nullptr);
    // Asks "Recover Unsaved Work": Restore reopens the documents as modified tabs where they
    // were, Discard deletes the backups, Later (or Escape) keeps them for the next start.
    void offer_left_work();

    static QString box_text(const LeftBackups &left);

private:
    void _restore();

    CommandHost &_host;
    RecoveryKeeper &_keeper;
    DocumentCommands *_documents = nullptr;
    LeftBackups _left;
};
