// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QString>

// The clean-ups the way they are defined, one whole pass per step, slow and plain: the oracle
// that the one-pass versions are checked against by the tests and the fuzz target.
namespace normalize_reference {

// What a zero-width joiner or non-joiner may join: letters, marks, numbers and symbols above
// U+007F.
inline bool joinable(char32_t c)
{
    return c > 0x7F && (QChar::isLetterOrNumber(c) || QChar::isMark(c) || QChar::isSymbol(c));
}

// The code point of `text` that ends before index `i`; 0 (not joinable) at the start.
inline char32_t code_point_before(const QString &text, qsizetype i)
{
    if (i == 0)
        return 0;
    if (text[i - 1].isLowSurrogate() && i >= 2 && text[i - 2].isHighSurrogate())
        return QChar::surrogateToUcs4(text[i - 2], text[i - 1]);
    return text[i - 1].unicode();
}

// The code point of `text` that starts at index `i`; 0 at the end.
inline char32_t code_point_at(const QString &text, qsizetype i)
{
    if (i == text.size())
        return 0;
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(text[i], text[i + 1]);
    return text[i].unicode();
}

// Every `joiner` removed that does not stand between two joinable code points, all judged on the
// text as the pass finds it.
inline QString remove_stray(const QString &text, char16_t joiner)
{
    QString kept;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool stray
            = text[i] == joiner
              && !(joinable(code_point_before(text, i)) && joinable(code_point_at(text, i + 1)));
        if (!stray)
            kept.append(text[i]);
    }
    return kept;
}

// Normalisation as nine passes over the whole text.
inline QString nine_steps(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.remove(QChar(0x200B));
    text.remove(QChar(0xFEFF));
    text = remove_stray(text, 0x200C);
    text = remove_stray(text, 0x200D);
    text.replace(QChar(0xA0), QLatin1Char(' '));
    text.remove(QChar(0));
    QString kept;
    for (const QChar c : std::as_const(text)) {
        const char16_t u = c.unicode();
        const bool removed = (u >= 0x01 && u <= 0x08) || u == 0x0B || (u >= 0x0E && u <= 0x1F)
                             || (u >= 0x7F && u <= 0x9F);
        if (!removed)
            kept.append(c);
    }
    return kept;
}

// Aggressive cleaning: LF, TAB, U+0020-U+007E and everything from U+0080 up stay.
inline QString aggressive_by_definition(const QString &text)
{
    QString kept;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\n' || u == u'\t' || (u >= 0x20 && u <= 0x7E) || u >= 0x80)
            kept.append(c);
    }
    return kept;
}

} // namespace normalize_reference
