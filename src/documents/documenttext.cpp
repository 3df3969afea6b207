// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "documents/documenttext.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <utility>

namespace document_text {

namespace {
constexpr char16_t frame_start = 0xFDD0;
constexpr char16_t frame_end = 0xFDD1;

bool is_break(char16_t u)
{
    return u == QChar::ParagraphSeparator || u == QChar::LineSeparator;
}

template<typename Map>
QString mapped(QString text, Map map)
{
    for (QChar &c : text)
        c = QChar(map(c.unicode()));
    return text;
}
} // namespace

QString for_saving(const QTextDocument &document)
{
    return document.toPlainText();
}

QString for_saving(QString raw)
{
    return mapped(std::move(raw), [](char16_t u) {
        if (is_break(u) || u == frame_start || u == frame_end)
            return u'\n';
        return u == QChar::Nbsp ? u' ' : u;
    });
}

QString for_repair(const QTextDocument &document)
{
    return for_repair(document.toRawText());
}

QString for_repair(QString raw)
{
    return mapped(std::move(raw), [](char16_t u) {
        return is_break(u) || u == frame_start || u == frame_end ? u'\n' : u;
    });
}

QString for_output(const QTextDocument &document)
{
    return for_output(document.toRawText());
}

QString for_output(QString raw)
{
    return mapped(std::move(raw), [](char16_t u) { return is_break(u) ? u'\n' : u; });
}

QString for_search(QString raw)
{
    return mapped(std::move(raw), [](char16_t u) {
        if (is_break(u))
            return u'\n';
        return u == QChar::Nbsp ? u' ' : u;
    });
}

QString for_search(const QTextDocument &document)
{
    return for_search(document.toRawText());
}

QStringList lines_for_compare(const QTextDocument &document)
{
    return lines_for_compare(document.toRawText());
}

QStringList lines_for_compare(const QString &raw)
{
    return raw.split(QChar::ParagraphSeparator);
}

void replace_undoable(QTextDocument &document, const QString &text)
{
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    cursor.insertText(text, QTextCharFormat());
    cursor.endEditBlock();
}

} // namespace document_text
