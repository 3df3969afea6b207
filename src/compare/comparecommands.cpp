// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "compare/comparecommands.h"

#include "compare/diffhighlighter.h"
#include "compare/tabpickerdialog.h"
#include "documents/documentcommands.h"
#include "documents/documentload.h"
#include "documents/documentpaths.h"
#include "documents/memorybudget.h"
#include "documents/textloader.h"
#include "editor/codeeditor.h"
#include "tasks/longtask.h"
#include "workspace/commandhost.h"
#include "workspace/workspace.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QTabWidget>
#include <QTextDocument>

#include <utility>

CompareCommands::CompareCommands(CommandHost &host, DocumentCommands &documents)
    : _host(host)
    , _documents(documents)
{
    QObject::connect(&host.workspace(),
                     &Workspace::compare_requested,
                     host.dialog_parent(),
                     [this] { run_compare(); });
}

void CompareCommands::toggle_compare(bool on)
{
    Workspace &workspace = _host.workspace();
    if (on) {
        workspace.set_compare_mode(CompareMode::Compare);
        _host.show_status(tr("Compare Mode enabled."), 2500);
    } else {
        workspace.set_compare_mode(CompareMode::Mono);
        DiffHighlighter::clear_both(Workspace::current_of(workspace.left()),
                                    Workspace::current_of(workspace.right()));
        _host.show_status(tr("Compare Mode disabled."), 2500);
    }
}

void CompareCommands::run_compare()
{
    Workspace &workspace = _host.workspace();
    QWidget *parent = _host.dialog_parent();
    if (workspace.compare_mode() != CompareMode::Compare) {
        QMessageBox::information(parent, tr("Compare"), tr("Enable Compare Mode first."));
        return;
    }
    CodeEditor *left = Workspace::current_of(workspace.left());
    CodeEditor *right = Workspace::current_of(workspace.right());
    if (!left || !right) {
        QMessageBox::warning(parent, tr("Compare"), tr("Open a document in each side."));
        return;
    }
    // Neither side may be read before its whole text is there.
    if (left->state().loading() || right->state().loading()) {
        _host.show_status(tr("still loading"), 3000);
        return;
    }
    DiffHighlighter highlighter(left, right);
    std::optional<line_compare::Comparison> result;
    {
        LongTask task(parent, tr("Comparing\u2026"));
        result = highlighter.compare(task);
    }
    if (!result)
        return;
    const bool dark = _host.settings().dark_mode;
    left->set_mode(QStringLiteral("Plain Text"), dark);
    right->set_mode(QStringLiteral("Plain Text"), dark);
    if (highlighter.highlight(*result))
        _host.show_status(tr("Different lines highlighted in yellow"), 4000);
    else
        _host.show_status(tr("No differences found."), 3500);
}

void CompareCommands::compare_with_file()
{
    Workspace &workspace = _host.workspace();
    QWidget *parent = _host.dialog_parent();
    CodeEditor *base = _host.target();
    if (!base) {
        QMessageBox::information(parent, tr("Compare"), tr("Click a document first."));
        return;
    }
    QTabWidget *other = workspace.other_pane(workspace.pane_of(base));
    workspace.set_compare_mode(CompareMode::Compare);
    Settings &settings = _host.settings();
    const QString path
        = QFileDialog::getOpenFileName(parent,
                                       tr("Compare with File\u2026"),
                                       existing_folder_or_empty(settings.last_open_folder),
                                       tr("All Files (*.*)"));
    if (path.isEmpty())
        return;
    settings.last_open_folder = QFileInfo(path).absolutePath();
    _host.save_setting(Settings::Key::LastOpenFolder);
    // Read as File > Open reads, off the GUI thread: the document may be edited and saved, and
    // only the detected encoding writes the file back as it was.
    const QPointer<QTabWidget> other_pane = other;
    _documents.load_document(path, base->document(), [this, other_pane, path](DocumentLoad &load) {
        if (other_pane && !load.cancelled())
            _compare_with_loaded(load, other_pane, path);
    });
}

void CompareCommands::_compare_with_loaded(DocumentLoad &load,
                                           QTabWidget *other,
                                           const QString &path)
{
    Workspace &workspace = _host.workspace();
    QWidget *parent = _host.dialog_parent();
    const LoadedText &loaded = load.result();
    if (loaded.too_large) {
        QMessageBox::critical(parent,
                              tr("Compare"),
                              tr("The file is too large to compare: it needs about %1 of memory, "
                                 "and %2 are free.")
                                  .arg(memory_budget::size_text(loaded.too_large->needed),
                                       memory_budget::size_text(loaded.too_large->available)));
        return;
    }
    if (!loaded.ok) {
        QMessageBox::critical(
            parent, tr("Compare"), tr("Failed to read file:\n%1").arg(loaded.error));
        return;
    }
    CodeEditor *target = Workspace::current_of(other);
    if (target && target->state().loading()) {
        _host.show_status(tr("still loading"), 3000);
        return;
    }
    // Replacing the text drops the document's undo history: unsaved work is offered for
    // saving first.
    if (target && !_host.offer_save(target))
        return;
    if (!target)
        target = workspace.new_tab(other);
    target->replace_document(load.take_document());
    target->state().set_path(path);
    target->state().set_encoding(loaded.encoding);
    target->state().set_opened_encoding(loaded.encoding);
    target->state().set_opened_mark(loaded.mark);
    target->state().set_reading_loss(loaded.loss);
    target->document()->setModified(false);
    run_compare();
}

void CompareCommands::compare_with_open_tab_picker()
{
    Workspace &workspace = _host.workspace();
    QWidget *parent = _host.dialog_parent();
    CodeEditor *base = _host.target();
    if (!base) {
        QMessageBox::information(parent, tr("Compare"), tr("Click a document first."));
        return;
    }
    struct Entry
    {
        QTabWidget *pane;
        int index;
    };
    QList<Entry> entries;
    QStringList rows;
    for (auto [pane, side] :
         {std::pair{workspace.left(), tr("Left")}, std::pair{workspace.right(), tr("Right")}}) {
        for (int i = 0; i < pane->count(); ++i) {
            if (pane->widget(i) == base)
                continue;
            entries.append({pane, i});
            rows.append(QStringLiteral("[%1] %2").arg(side, pane->tabText(i)));
        }
    }
    if (entries.isEmpty()) {
        QMessageBox::information(parent, tr("Compare"), tr("Open another tab to compare with."));
        return;
    }
    TabPickerDialog picker(rows, parent);
    if (picker.exec() != QDialog::Accepted || picker.chosen_row() < 0)
        return;
    const Entry chosen = entries.at(picker.chosen_row());
    workspace.set_compare_mode(CompareMode::Compare);
    QTabWidget *left = workspace.left();
    QTabWidget *right = workspace.right();
    const bool base_left = workspace.pane_of(base) == left;
    if (base_left && chosen.pane == right)
        right->setCurrentIndex(chosen.index);
    else if (base_left)
        workspace.move_tab_between(left, right, chosen.index, false);
    else if (chosen.pane == left)
        left->setCurrentIndex(chosen.index);
    else
        workspace.move_tab_between(right, left, chosen.index, false);
    run_compare();
}
