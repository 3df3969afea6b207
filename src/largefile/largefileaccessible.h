// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QAccessibleWidget>

class LargeFileView;

// What assistive technology reads of a large-file view: a read-only text whose content is the
// lines on screen, with the cursor and the selection inside them. The file itself is never
// handed over whole.
class LargeFileAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit LargeFileAccessible(LargeFileView *view);

    // Qt's factory for LargeFileView; installed once by the first view.
    static QAccessibleInterface *create(const QString &class_name, QObject *object);

    void *interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;

    void selection(int index, int *start, int *end) const override;
    int selectionCount() const override;
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override;
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int *start, int *end) const override;

private:
    LargeFileView *view() const;
};
