// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "dialoganswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>

namespace {
QString plain(QString text)
{
    return text.remove(QLatin1Char('&'));
}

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
} // namespace

DialogAnswerer::DialogAnswerer(QObject *parent)
    : QObject(parent)
{
    _timer.setInterval(15);
    connect(&_timer, &QTimer::timeout, this, &DialogAnswerer::_poll);
    _timer.start();
}

DialogAnswerer::~DialogAnswerer() = default;

void DialogAnswerer::answer(const QString &button, std::function<void(QWidget *)> prepare)
{
    _answers.append({button, std::move(prepare)});
}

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
    if (!modal || !modal->isVisible())
        return;
    for (const QPointer<QWidget> &done : std::as_const(_handled)) {
        if (done == modal)
            return;
    }
    _handled.append(modal);

    SeenDialog seen = describe(modal);
    if (_answers.isEmpty()) {
        seen.pressed = QStringLiteral("reject");
        _unexpected.append(seen);
        _seen.append(seen);
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
        return;
    }
    Answer answer = _answers.takeFirst();
    if (answer.prepare)
        answer.prepare(modal);
    seen.pressed = answer.button;
    _seen.append(seen);

    auto *dialog = qobject_cast<QDialog *>(modal);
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
            button->click();
            return;
        }
    }
    qWarning("DialogAnswerer: no button \"%s\" in \"%s\"; rejecting",
             qPrintable(answer.button),
             qPrintable(seen.title));
    if (dialog)
        dialog->reject();
    else
        modal->close();
}
