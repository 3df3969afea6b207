// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "largefile/largefileaccessible.h"

#include "largefile/largefileview.h"

#include <QFontMetrics>

// Presents the view to assistive technology as plain text, asking the view for visible_text() anew
// on each call. The text methods' offsets count into that string, so an offset means something
// only until other lines are shown. create() makes the object for a view, and interface_cast() is
// how Qt reaches the text methods.
LargeFileAccessible::LargeFileAccessible(LargeFileView *view)
    : QAccessibleWidget(view, QAccessible::EditableText)
{}

QAccessibleInterface *LargeFileAccessible::create(const QString &class_name, QObject *object)
{
    // The static_cast below rests on this exact match of the class name; null leaves other objects
    // to Qt's other factories.
    if (class_name == QLatin1String("LargeFileView") && object && object->isWidgetType())
        return new LargeFileAccessible(static_cast<LargeFileView *>(object));
    return nullptr;
}

LargeFileView *LargeFileAccessible::view() const
{
    return static_cast<LargeFileView *>(widget());
}

void *LargeFileAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The result is a void pointer, so the cast must pick the right base first: the text base lies
    // at another address than `this`.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State LargeFileAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = true;
    s.multiLine = true;
    s.selectableText = true;
    return s;
}

QString LargeFileAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value)
        return view()->visible_text();
    return QAccessibleWidget::text(t);
}

void LargeFileAccessible::selection(int index, int *start, int *end) const
{
    Q_UNUSED(index)
    *start = *end = 0;
}

int LargeFileAccessible::selectionCount() const
{
    return 0;
}

int LargeFileAccessible::cursorPosition() const
{
    return std::max(0, view()->visible_cursor_offset());
}

QString LargeFileAccessible::text(int start, int end) const
{
    // A negative length would make mid() run to the end; start 5 with end 3 gives length 0 and an
    // empty string.
    return view()->visible_text().mid(start, std::max(0, end - start));
}

int LargeFileAccessible::characterCount() const
{
    return int(view()->visible_text().size());
}

QRect LargeFileAccessible::characterRect(int offset) const
{
    const QString shown = view()->visible_text();
    // The row is the number of breaks before the offset: in "ab\ncd", offset 4 has one before it,
    // so row 1, one font height down.
    const int row = int(shown.left(offset).count(QLatin1Char('\n')));
    const QFontMetrics fm = view()->fontMetrics();
    const QPoint top_left = view()->viewport()->mapToGlobal(QPoint(0, row * fm.height()));
    return QRect(top_left, QSize(fm.averageCharWidth(), fm.height()));
}

int LargeFileAccessible::offsetAtPoint(const QPoint &) const
{
    return -1;
}

QString LargeFileAccessible::attributes(int offset, int *start, int *end) const
{
    *start = *end = offset;
    return QString();
}
