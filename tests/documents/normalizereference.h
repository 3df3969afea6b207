// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QString>

// The clean-ups the way they are defined, one whole pass per step, slow and plain: the oracle
// that the one-pass versions are checked against by the tests and the fuzz target.
namespace normalize_reference {

// Normalisation as nine passes over the whole text.
inline QString nine_steps(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.remove(QChar(0x200B));
    text.remove(QChar(0xFEFF));
    text.remove(QChar(0x200C));
    text.remove(QChar(0x200D));
    text.replace(QChar(0xA0), QLatin1Char(' '));
    text.remove(QChar(0));
    QString kept;
    for (const QChar c : std::as_const(text)) {
        const char16_t u = c.unicode();
        const bool removed = (u >= 0x01 && u <= 0x08) || u == 0x0B || u == 0x0C
                             || (u >= 0x0E && u <= 0x1F) || (u >= 0x7F && u <= 0x9F);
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
