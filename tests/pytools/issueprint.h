// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include "pytools/issue.h"

#include <QtTest>

namespace QTest {
// Makes a failed QCOMPARE print an Issue in the form "3:9 error: text". The result is a qstrdup()
// copy because QTest releases it with delete[].
template<>
inline char *toString(const Issue &issue)
{
    return qstrdup(QStringLiteral("%1:%2 %3: %4")
                       .arg(issue.line)
                       .arg(issue.column)
                       .arg(issue.error ? QStringLiteral("error") : QStringLiteral("warning"))
                       .arg(issue.message)
                       .toUtf8()
                       .constData());
}
} // namespace QTest
