// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QtTest>

// Compares progress lines with expected ones in which "{n}" stands for a number and "{*}" for any
// text; everything else must match exactly. Reports the first line that differs.
inline bool progress_lines_match(const QStringList &actual, const QStringList &expected)
{
    // qFail() only records the failure and does not leave the test, so the false result has to
    // travel up to the caller.
    const auto fail = [&](const QString &why) {
        QTest::qFail(qPrintable(why + QStringLiteral("\nactual lines:\n  ")
                                + actual.join(QStringLiteral("\n  "))),
                     __FILE__,
                     __LINE__);
        return false;
    };
    for (qsizetype i = 0; i < expected.size(); ++i) {
        // This check must precede actual.at(i), which may not be called past the end.
        if (i >= actual.size())
            return fail(QStringLiteral("missing line %1: %2").arg(i).arg(expected.at(i)));
        // Escaping comes first, so the placeholders are then searched in escaped form: "x{n}."
        // becomes "x\{n\}\." and then "x[0-9]+\.". The class [\s\S] also matches line breaks,
        // which a plain dot would not.
        QString pattern = QRegularExpression::escape(expected.at(i));
        pattern.replace(QLatin1String("\\{n\\}"), QLatin1String("[0-9]+"));
        pattern.replace(QLatin1String("\\{\\*\\}"), QLatin1String("[\\s\\S]*"));
        // Anchoring makes the whole line match, so "{n}" does not accept "12 s".
        const QRegularExpression re(QRegularExpression::anchoredPattern(pattern));
        if (!re.match(actual.at(i)).hasMatch())
            return fail(QStringLiteral("line %1 differs, expected: %2").arg(i).arg(expected.at(i)));
    }
    if (actual.size() > expected.size())
        return fail(QStringLiteral("unexpected line %1: %2")
                        .arg(expected.size())
                        .arg(actual.at(expected.size())));
    return true;
}

// The return has to stand in the test method itself to end it, hence a macro, usable only in
// functions returning void.
#define COMPARE_PROGRESS(actual, expected)                                                         \
    do {                                                                                           \
        if (!progress_lines_match(actual, expected))                                               \
            return;                                                                                \
    } while (false)
