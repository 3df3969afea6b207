// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include "codecs/lineendings.h"
#include "documents/textsaver.h"

#include <QCoreApplication>

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class CodeEditor;
class CommandHost;
class DocumentLoad;
class DocumentWatcher;
struct FileStamp;
class QTabWidget;
class QTextDocument;
class QWidget;

// New, Open, Save, Save As, Close and the encoding choice, with their dialogs and boxes; also
// the files of the command line and of a second launch.
class DocumentCommands
{
    // Not a QObject, so its texts are translated in the context named after its folder.
    Q_DECLARE_TR_FUNCTIONS(documents)

public:
    explicit DocumentCommands(CommandHost &host);
    ~DocumentCommands();

    void file_new();
    void file_open();
    void file_save();
    void file_save_as();
    void file_close_tab();
    // With a target editor: the encoding its next Save writes; without: the default for new
    // documents.
    void set_encoding(const QString &encoding);
    // The target's lines end in `style` when it is next saved (LF, CR LF or CR).
    void set_line_ending(LineEnding style);
    // Whether documents whose style the user did not choose keep their file's CR LF or CR;
    // remembered, and applied to the open documents at once.
    void set_keep_line_endings(bool keep);

    // Opens `path` as a new tab of `pane` and returns it at once, read-only and showing the
    // progress on the status bar while the file loads on a worker thread; the tab's
    // state().loading() turns false when its text has arrived. An error found before reading
    // is reported and gives null; one found while loading closes the tab and is reported then.
    CodeEditor *open_in(QTabWidget *pane, const QString &path);
    // Asked first by open_in() with the pane and the path; true means it opened the file in a
    // view of its own (a file too large for an editor), and open_in() then gives null.
    void set_open_diversion(std::function<bool(QTabWidget *, const QString &)> divert)
    {
        _divert = std::move(divert);
    }
    // Stops the load of `ed` and closes its tab; false when `ed` is not loading.
    bool cancel_load(CodeEditor *ed);
    // Reads `path` as open_in() does, into a document laid out like `like` (null: a plain
    // one), with the progress and a Cancel button on the status bar; `done` gets the ended
    // load: cancelled, or with its result and, when it succeeded, its document.
    void load_document(const QString &path,
                       const QTextDocument *like,
                       std::function<void(DocumentLoad &)> done);
    // An existing file opens; a missing path gets an empty tab that saves to it; a folder is
    // passed over; anything else (a named pipe, a link that leads nowhere) is refused with a box.
    void open_path_or_placeholder(const QString &path);
    // open_path_or_placeholder() for each of `paths`, in order. More than
    // many_paths_question at once asks first; many are opened a slice at a time under a
    // progress dialog whose Cancel keeps the rest unopened. False when the user declined.
    bool open_paths(const QStringList &paths);
    static constexpr qsizetype many_paths_question = 100;
    bool save(CodeEditor *ed);
    // `ed`'s file holds a version its text never saw: a save asks before overwriting it.
    void mark_file_unseen(CodeEditor *ed);
    bool save_as(CodeEditor *ed);
    // The unsaved-changes question; true when the document may go.
    bool maybe_save(CodeEditor *ed);
    void close_tab(QTabWidget *pane, int index);
    // Asks for every modified document; false when the user keeps one open.
    bool may_close_all();

    // Every load still running, those cancelled but not yet stopped too.
    QList<DocumentLoad *> running_loads() const;

    // While held, the error boxes that opening files raises wait instead of showing;
    // release_boxes() shows them in the order the files were opened, each as soon as the
    // loads before it have ended.
    void hold_boxes() { _holding_boxes = true; }
    void release_boxes();

private:
    struct Loading
    {
        QPointer<DocumentLoad> load;
        QPointer<QWidget> progress;
        CodeEditor *ed = nullptr; // the tab the load fills, if any
    };

    // A held box waits in the place of its file's open; `slot` names it (0: none).
    struct HeldBox
    {
        int slot = 0;
        bool pending = false; // its load still runs
        QString title;
        QString text; // empty: the load ended without an error
    };

    void _critical(const QString &title, const QString &text, int slot = 0);
    void _show_held_boxes();
    DocumentLoad *_start_load(const QString &path,
                              CodeEditor *ed,
                              std::function<void(DocumentLoad &)> done,
                              const QTextDocument *like = nullptr);
    void _cancel(DocumentLoad *load);
    Loading _forget(DocumentLoad *load);
    void
    _finish_open(DocumentLoad &load, CodeEditor *ed, int slot, int order, const FileStamp &stamp);
    QWidget *_progress_widget(DocumentLoad *load, const QString &name);
    void _drop_tab(CodeEditor *ed);
    // The questions before a save that would lose text: characters the encoding cannot hold,
    // and what the reading of the file already lost (true: save anyway).
    enum class LostAnswer { SaveAsUtf8, SaveAnyway, Cancel };
    LostAnswer _ask_characters_lost(const QString &encoding, const EncodedForSave &encoded);
    bool _confirm_inexact_save(CodeEditor *ed);

    CommandHost &_host;
    std::function<bool(QTabWidget *, const QString &)> _divert;
    std::unique_ptr<DocumentWatcher> _watcher;
    bool _holding_boxes = false;
    QList<HeldBox> _held_boxes;
    int _last_slot = 0;
    bool _showing_held_boxes = false;
    QList<Loading> _loads;
    // Opens are numbered as they are asked for; a load that ends after a later one has ended
    // keeps its status message to itself, so that the messages keep the order of the paths.
    int _opens_asked = 0;
    int _opens_told = 0;
    // The parent of every load, the cancelled ones draining too: going first, it stops them
    // all and cuts their ties to these commands.
    std::unique_ptr<QObject> _load_owner;
};
