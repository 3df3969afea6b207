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
// pressed. A modal widget that arrives with no answer queued is recorded as unexpected and
// rejected, so that a test fails instead of hanging.
class DialogAnswerer : public QObject
{
    Q_OBJECT
public:
    explicit DialogAnswerer(QObject *parent = nullptr);
    ~DialogAnswerer() override;

    // `button` is a button's text without "&", or "accept" / "reject" for the dialog itself.
    // `prepare` runs on the dialog first (type a file name, choose a row, ...).
    void answer(const QString &button, std::function<void(QWidget *)> prepare = {});

    const QList<SeenDialog> &seen() const { return _seen; }
    SeenDialog last() const { return _seen.isEmpty() ? SeenDialog() : _seen.last(); }
    int pending() const { return int(_answers.size()); }
    const QList<SeenDialog> &unexpected() const { return _unexpected; }
    void clear();

    static SeenDialog describe(QWidget *modal);

private:
    struct Answer
    {
        QString button;
        std::function<void(QWidget *)> prepare;
    };
    void _poll();

    QTimer _timer;
    QList<Answer> _answers;
    QList<SeenDialog> _seen;
    QList<SeenDialog> _unexpected;
    QList<QPointer<QWidget>> _handled;
};
