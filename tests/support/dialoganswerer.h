// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

// What a test saw of one modal box or dialog.
struct SeenDialog
{
    QString class_name;
    QString title;
    QString text; // a message box's text, else the dialog's label texts joined by LF
    QString informative_text;
    QStringList buttons; // button texts without their "&"
    QString icon;        // "information", "warning", "critical", "question" or empty
    QString pressed;
};

// Answers the real modal widgets that the code under test opens: every modal box or dialog that
// becomes active is recorded and, in the order the answers were queued, the named button is
// pressed.
//
// A test never hangs on a dialog: a modal widget that arrives with no answer queued, or that is
// still open after its answer (a file dialog that refused the name, say), is recorded as
// unexpected and closed. When the answerer goes, the running test fails if anything was
// unexpected or an answer was never used, naming the dialog or the answer.
//
// The answer is given from a queued call, not from the poll, so that boxes which the pressed
// button opens in turn are seen and answered by the same answerer.
class DialogAnswerer : public QObject
{
    Q_OBJECT
public:
    explicit DialogAnswerer(QObject *parent = nullptr);
    ~DialogAnswerer() override;

    // `button` is a button's text without "&", or "accept" / "reject" for the dialog itself.
    // `prepare` runs on the dialog first (choose a row, click a button that keeps it open, ...);
    // it may wait for a condition (QTest::qWaitFor) while the dialog stays open.
    void answer(const QString &button, std::function<void(QWidget *)> prepare = {});

    // Answers a file dialog with `path`: exactly that path is what the command receives,
    // whatever the dialog's focus or its directory loading are doing meanwhile.
    // `prepare` runs on the dialog first, as with answer().
    void answer_file(const QString &path, std::function<void(QWidget *)> prepare = {});
    // The same for several files of one folder, in this order.
    void answer_files(const QString &folder, const QStringList &names);
    // Presses `button` on the next progress dialog (QProgressDialog) once it shows. A progress
    // dialog comes only when its work outlasts a delay, which depends on the machine's speed, so
    // one without such an answer queued first is left alone: never pressed, never unexpected.
    void answer_progress(const QString &button);

    const QList<SeenDialog> &seen() const { return _seen; }
    SeenDialog last() const { return _seen.isEmpty() ? SeenDialog() : _seen.last(); }
    int pending() const { return int(_answers.size()); }
    const QList<SeenDialog> &unexpected() const { return _unexpected; }
    // What went wrong so far, one line each: dialogs nobody expected, answers no dialog took.
    QStringList problems() const;
    // Forgets answers, sightings and surprises: nothing is reported when the answerer goes.
    void clear();

    static SeenDialog describe(QWidget *modal);

private:
    struct Answer
    {
        QString button;
        std::function<void(QWidget *)> prepare;
        QStringList files;     // for a file dialog: the absolute paths it must hand back
        bool progress = false; // for a progress dialog only
    };
    void _poll();
    void _press(QPointer<QWidget> modal, int seen_index, Answer answer);
    void _give_up(QWidget *modal, SeenDialog seen, const QString &why);

    QTimer _timer;
    QList<Answer> _answers;
    QList<SeenDialog> _seen;
    QList<SeenDialog> _unexpected;
    QList<QPointer<QWidget>> _scheduled; // answer queued, not yet given
    QList<QPointer<QWidget>> _answered;
    QList<QPointer<QWidget>> _pressing; // the pressed button's work has not returned yet
};
