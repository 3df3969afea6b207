// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "dialoganswerer.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTest>

namespace {
// Qt marks a button's shortcut letter with '&'. Every '&' is dropped, so a test writes "Yes" for a
// button labelled "&Yes".
QString plain(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// A box without an icon gives an empty string.
QString icon_name(QMessageBox::Icon icon)
{
    switch (icon) {
    case QMessageBox::Information:
        return QStringLiteral("information");
    case QMessageBox::Warning:
        return QStringLiteral("warning");
    case QMessageBox::Critical:
        return QStringLiteral("critical");
    case QMessageBox::Question:
        return QStringLiteral("question");
    default:
        return QString();
    }
}

// Empties the selection in each view inside the dialog; a view without a model has no selection
// model and is passed over.
void clear_selections(QFileDialog *dialog)
{
    for (QAbstractItemView *view : dialog->findChildren<QAbstractItemView *>()) {
        if (QItemSelectionModel *selection = view->selectionModel())
            selection->clear();
    }
}

// Types the absolute paths into the name field, as a user may. Not selectFile(): the dialog
// ignores it while its name field has the focus, and a list selection (made when the directory
// finishes loading on the model's own thread) would win over the typed names. Whether either
// has happened yet depends on the machine's speed; after this, neither matters.
QString choose_files(QFileDialog *dialog, const QStringList &paths)
{
    // This is the object name of the name field in Qt's own file dialog. A native dialog has no
    // such widget, and the caller gets a message instead of a crash.
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (!edit)
        return QStringLiteral("the file dialog has no name field");
    // Takes the folder from the first path, so `paths` must not be empty; _press() calls this only
    // when there are files.
    const QString folder = QFileInfo(paths.first()).absolutePath();
    if (QFileInfo(folder).isDir())
        dialog->setDirectory(folder);
    QString typed = paths.first();
    // The name field takes several files as quoted names separated by spaces, such as "/d/a"
    // "/d/b"; a single path goes in unquoted.
    if (paths.size() > 1) {
        QStringList quoted;
        for (const QString &path : paths)
            quoted.append(QLatin1Char('"') + path + QLatin1Char('"'));
        typed = quoted.join(QLatin1Char(' '));
    }
    clear_selections(dialog);
    edit->setText(typed);
    // Cleared a second time because changing the text can make the dialog select matching entries
    // again.
    clear_selections(dialog);
    // Checks what the dialog would return before it is accepted. Order and spelling must match
    // exactly; an empty return value means success.
    const QStringList chosen = dialog->selectedFiles();
    if (chosen != paths) {
        return QStringLiteral("the file dialog would hand back [%1] instead of [%2]")
            .arg(chosen.join(QStringLiteral(", ")), paths.join(QStringLiteral(", ")));
    }
    return QString();
}

// A QPointer turns null when its widget is destroyed, so a new dialog that happens to get the same
// address is not mistaken for an old one.
bool contains(const QList<QPointer<QWidget>> &list, const QWidget *widget)
{
    for (const QPointer<QWidget> &entry : list) {
        if (entry == widget)
            return true;
    }
    return false;
}

void remove(QList<QPointer<QWidget>> &list, const QWidget *widget)
{
    // Entries whose widget is gone are dropped too, so a call with a null widget still tidies the
    // list.
    list.removeIf([widget](const QPointer<QWidget> &entry) { return !entry || entry == widget; });
}
} // namespace

// A test queues its answers before it opens a dialog. The timer also fires inside the dialog's own
// event loop, where _poll() takes the next answer and hands it to _press(). `_scheduled`,
// `_pressing` and `_answered` record how far each dialog has got, so that none is answered twice.
DialogAnswerer::DialogAnswerer(QObject *parent)
    : QObject(parent)
{
    _timer.setInterval(15);
    connect(&_timer, &QTimer::timeout, this, &DialogAnswerer::_poll);
    _timer.start();
}

// Reports both directions of mismatch: dialogs that came without a fitting answer, and answers
// still queued because no dialog came.
QStringList DialogAnswerer::problems() const
{
    QStringList problems;
    for (const SeenDialog &seen : _unexpected) {
        problems.append(QStringLiteral("%1 \"%2\" (%3) was %4")
                            .arg(seen.class_name, seen.title, seen.text.left(160), seen.pressed));
    }
    for (const Answer &answer : _answers) {
        problems.append(QStringLiteral("the answer \"%1\" was never given: no dialog came for it")
                            .arg(answer.button));
    }
    return problems;
}

DialogAnswerer::~DialogAnswerer()
{
    const QStringList problems = this->problems();
    // A test that already failed said why; the leftovers of its early return add nothing.
    if (!problems.isEmpty() && QTest::currentTestFunction() && !QTest::currentTestFailed()) {
        // Fails the running test function. Outside one there is nothing to fail, and the leftovers
        // pass without a report.
        QTest::qFail(
            qPrintable(QStringLiteral("DialogAnswerer: ") + problems.join(QStringLiteral("; "))),
            __FILE__,
            __LINE__);
    }
}

// The button is a label without '&', or "accept" or "reject" to end a dialog directly. Answers are
// used strictly in the order they were added.
void DialogAnswerer::answer(const QString &button, std::function<void(QWidget *)> prepare)
{
    _answers.append({button, std::move(prepare), {}});
}

// The path is cleaned because choose_files() compares it literally with what the dialog returns.
void DialogAnswerer::answer_file(const QString &path, std::function<void(QWidget *)> prepare)
{
    _answers.append({QStringLiteral("accept"), std::move(prepare), {QDir::cleanPath(path)}});
}

void DialogAnswerer::answer_files(const QString &folder, const QStringList &names)
{
    QStringList paths;
    for (const QString &name : names)
        paths.append(QDir::cleanPath(folder + QLatin1Char('/') + name));
    _answers.append({QStringLiteral("accept"), {}, paths});
}

// Sets the flag without which _poll() leaves progress dialogs alone, so ordinary ones can run to
// their end.
void DialogAnswerer::answer_progress(const QString &button)
{
    _answers.append({button, {}, {}, true});
}

// A press that is already queued still runs after this, which is why _press() checks its index
// against the size of `_seen`.
void DialogAnswerer::clear()
{
    _answers.clear();
    _seen.clear();
    _unexpected.clear();
}

SeenDialog DialogAnswerer::describe(QWidget *modal)
{
    SeenDialog seen;
    seen.class_name = QString::fromLatin1(modal->metaObject()->className());
    seen.title = modal->windowTitle();
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        seen.text = box->text();
        seen.informative_text = box->informativeText();
        seen.icon = icon_name(box->icon());
        for (QAbstractButton *button : box->buttons())
            seen.buttons.append(plain(button->text()));
    } else {
        QStringList labels;
        // Other dialogs have no single text, so the texts of all their labels are joined, one per
        // line. Of the buttons, only visible ones with a label are listed.
        for (QLabel *label : modal->findChildren<QLabel *>())
            labels.append(label->text());
        seen.text = labels.join(QLatin1Char('\n'));
        for (QAbstractButton *button : modal->findChildren<QAbstractButton *>()) {
            if (button->isVisible() && !button->text().isEmpty())
                seen.buttons.append(plain(button->text()));
        }
    }
    return seen;
}

void DialogAnswerer::_poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || contains(_scheduled, modal) || contains(_pressing, modal))
        return;
    const bool progress_dialog = qobject_cast<QProgressDialog *>(modal) != nullptr;
    const bool progress_answer = !_answers.isEmpty() && _answers.first().progress;
    // An answered progress dialog goes on from here, so that one still open after its answer is
    // reported below.
    if (progress_dialog && !progress_answer && !contains(_answered, modal))
        return;
    // The queue is strict: a different dialog must not use up the progress answer, which stays
    // first in the queue.
    if (!progress_dialog && progress_answer) {
        _give_up(modal,
                 describe(modal),
                 QStringLiteral("not expected: a progress dialog was to be answered first"));
        return;
    }
    // Closing a dialog that ignored its answer keeps the test from hanging in its event loop.
    if (contains(_answered, modal)) {
        _give_up(modal, describe(modal), QStringLiteral("still open after its answer"));
        return;
    }
    SeenDialog seen = describe(modal);
    if (_answers.isEmpty()) {
        _give_up(modal, seen, QStringLiteral("not expected: no answer was queued"));
        return;
    }
    _seen.append(seen);
    _scheduled.append(modal);
    // The dialog may be destroyed before the queued call runs; the pointer is then null.
    QPointer<QWidget> target(modal);
    const int index = int(_seen.size()) - 1;
    // Taken out now, so that a dialog opened by the press gets the answer after this one.
    Answer answer = _answers.takeFirst();
    // Queued: a box that the press opens runs its own loop, in which this poll must run again.
    QMetaObject::invokeMethod(
        this,
        [this, target, index, answer] { _press(target, index, answer); },
        Qt::QueuedConnection);
}

void DialogAnswerer::_press(QPointer<QWidget> modal, int seen_index, Answer answer)
{
    if (!modal || !modal->isVisible()) {
        remove(_scheduled, modal);
        return;
    }
    // Writes to the record only if it is still there, since clear() may have emptied the list.
    auto set_pressed = [this, seen_index](const QString &pressed) {
        if (seen_index < _seen.size())
            _seen[seen_index].pressed = pressed;
    };
    // Still scheduled while it is prepared: a preparation that waits for something runs the
    // event loop, and the poll must not take the dialog for a new one meanwhile.
    if (answer.prepare)
        answer.prepare(modal);
    // The preparation may have closed or deleted the dialog, so it is checked again before
    // anything is pressed.
    remove(_scheduled, modal);
    if (!modal || !modal->isVisible())
        return;
    auto *dialog = qobject_cast<QDialog *>(modal.data());
    if (!answer.files.isEmpty()) {
        auto *files = qobject_cast<QFileDialog *>(modal.data());
        const QString problem = files ? choose_files(files, answer.files)
                                      : QStringLiteral("a file was chosen for a dialog that is "
                                                       "not a file dialog");
        if (!problem.isEmpty()) {
            // _give_up() adds a record of its own, so the earlier one is removed to avoid listing
            // the dialog twice.
            if (seen_index < _seen.size())
                _seen.removeAt(seen_index);
            _give_up(modal, describe(modal), problem);
            return;
        }
    }
    // Recorded before pressing, because the press may run further dialogs before it returns.
    set_pressed(answer.button);
    _answered.append(modal);
    if (answer.button == QLatin1String("accept") && dialog) {
        dialog->accept();
        return;
    }
    if (answer.button == QLatin1String("reject") && dialog) {
        dialog->reject();
        return;
    }
    const auto buttons = modal->findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons) {
        if (plain(button->text()) == answer.button) {
            // The button's work may run the event loop a while (a long command under its
            // progress dialog) before it closes the dialog: until it returns, the dialog is not
            // one that stayed open.
            _pressing.append(modal);
            button->click();
            remove(_pressing, modal);
            return;
        }
    }
    // Nothing was pressed, so the mark and the record made beforehand are taken back.
    remove(_answered, modal);
    if (seen_index < _seen.size())
        _seen.removeAt(seen_index);
    _give_up(modal,
             describe(modal),
             QStringLiteral("rejected: it has no button \"%1\"").arg(answer.button));
}

// Takes the description by value to write the reason into it. The dialog is listed both as seen
// and as unexpected, and the latter makes problems() report it.
void DialogAnswerer::_give_up(QWidget *modal, SeenDialog seen, const QString &why)
{
    seen.pressed = why;
    qWarning("DialogAnswerer: %s \"%s\" (%s) was %s",
             qPrintable(seen.class_name),
             qPrintable(seen.title),
             qPrintable(seen.text.left(160)),
             qPrintable(why));
    _unexpected.append(seen);
    _seen.append(seen);
    remove(_answered, modal);
    // done() closes even a box without an escape button, which close() cannot.
    if (auto *dialog = qobject_cast<QDialog *>(modal))
        dialog->done(QDialog::Rejected);
    else
        modal->close();
}
