// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "documents/documenttext.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <utility>

namespace document_text {

namespace {
// QTextDocument marks the start and end of a frame in its raw text with these two characters.
constexpr char16_t frame_start = 0xFDD0;
constexpr char16_t frame_end = 0xFDD1;

bool is_break(char16_t u)
{
    return u == QChar::ParagraphSeparator || u == QChar::LineSeparator;
}

// Takes the text by value, so a caller that moves its string in has it rewritten in place. Each
// unit becomes exactly one unit, so offsets into the result are offsets into the raw text.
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
    // Has to agree with QTextDocument::toPlainText unit for unit, or the two overloads would
    // differ; as_plain() below holds the same mapping.
    return mapped(std::move(raw), [](char16_t u) {
        if (is_break(u) || u == frame_start || u == frame_end)
            return u'\n';
        return u == QChar::Nbsp ? u' ' : u;
    });
}

QString for_repair(const QTextDocument &document)
{
    // Starts from the raw text because toPlainText would already have turned each U+00A0 into a
    // space.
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
    // Empty parts are kept, so an empty block still counts as a line, and an empty document gives
    // one empty line.
    return raw.split(QChar::ParagraphSeparator);
}

void replace_undoable(QTextDocument &document, const QString &text)
{
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    // Without an explicit format, insertText would use the cursor's current one.
    cursor.insertText(text, QTextCharFormat());
    cursor.endEditBlock();
}

namespace {

// The raw text a text reads once inserted: QTextCursor::insertText turns each of these into a
// block break. (A text as read from a file has no CR left.)
char16_t as_inserted(char16_t u)
{
    return u == u'\n' || u == QChar::ParagraphSeparator || u == frame_start || u == frame_end
               ? char16_t(QChar::ParagraphSeparator)
               : u;
}

// What QTextDocument::toPlainText makes of a raw character.
char16_t as_plain(char16_t u)
{
    if (is_break(u) || u == frame_start || u == frame_end)
        return u'\n';
    return u == QChar::Nbsp ? u' ' : u;
}

} // namespace

TextChange change_between(QStringView raw, QStringView text)
{
    TextChange change;
    // as_plain() maps one unit to one, so unequal lengths settle it. This can be true while the
    // span below is not empty: a raw U+00A0 against a space reads the same but differs as a
    // character.
    change.same_plain = raw.size() == text.size();
    for (qsizetype i = 0; change.same_plain && i < raw.size(); ++i)
        change.same_plain = as_plain(raw[i].unicode()) == text[i].unicode();
    const qsizetype shorter = qMin(raw.size(), text.size());
    qsizetype start = 0;
    while (start < shorter && raw[start].unicode() == as_inserted(text[start].unicode()))
        ++start;
    // The common start ended between the halves of a pair: it gives the high half back, so that
    // the pair is replaced whole.
    if (start > 0 && raw[start - 1].isHighSurrogate())
        --start;
    qsizetype end = 0; // characters in common at the end
    // Bounded by what the common start left over, so the two never overlap: raw "aa" against "aaa"
    // has start 2 and end 0, which inserts one "a" at 2.
    while (end < shorter - start
           && raw[raw.size() - 1 - end].unicode()
                  == as_inserted(text[text.size() - 1 - end].unicode()))
        ++end;
    if (end > 0 && raw[raw.size() - end].isLowSurrogate())
        --end;
    change.from = start;
    // For raw "ab", U+2029, "cd" and text "ab", LF, "xd", start is 3 and end is 1: one character
    // is removed at 3 and "x" inserted.
    change.removed = raw.size() - end - start;
    change.inserted = text.sliced(start, text.size() - end - start).toString();
    return change;
}

} // namespace document_text
