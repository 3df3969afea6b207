// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "workspace/dragtext.h"

namespace {
// Takes ASCII digits only, which refuses the signs and surrounding spaces that Qt's number
// conversions would let through.
bool all_digits(QStringView field)
{
    if (field.isEmpty())
        return false;
    for (QChar c : field) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}
} // namespace

QString DragText::to_string() const
{
    // The title is filled in last, so a "%1" inside it is not taken for a placeholder.
    return QStringLiteral("%1:%2:%3").arg(pane).arg(index).arg(title);
}

std::optional<DragText> DragText::parse(const QString &text)
{
    const qsizetype first = text.indexOf(QLatin1Char(':'));
    if (first < 0)
        return std::nullopt;
    const qsizetype second = text.indexOf(QLatin1Char(':'), first + 1);
    if (second < 0)
        return std::nullopt;
    const QStringView pane = QStringView(text).left(first);
    const QStringView index = QStringView(text).mid(first + 1, second - first - 1);
    if (!all_digits(pane) || !all_digits(index))
        return std::nullopt;
    bool pane_ok = false;
    bool index_ok = false;
    DragText drag;
    // Digits alone can still overflow: index 2147483648 does not fit an int and clears index_ok.
    drag.pane = pane.toULongLong(&pane_ok);
    drag.index = index.toInt(&index_ok);
    if (!pane_ok || !index_ok)
        return std::nullopt;
    // Everything after the second colon is title: "3:1:a:b" gives pane 3, index 1 and title "a:b".
    drag.title = text.mid(second + 1);
    return drag;
}

quint64 pane_identity(const void *pane)
{
    return quint64(reinterpret_cast<quintptr>(pane));
}
