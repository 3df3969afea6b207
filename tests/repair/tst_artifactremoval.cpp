// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "repair/artifactremoval.h"
#include "testenv.h"

#include <QTest>

// Runs strings through artifact_removal::strip() and checks both the text left over and the number
// of characters taken out. strip() is called once per row of strip_data(), while the last test
// covers text with nothing to remove.
class TestArtifactRemoval : public QObject
{
    Q_OBJECT

private slots:
    void strip_data();
    void strip();
    void clean_text_comes_back_shared();
};

void TestArtifactRemoval::strip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stripped");
    QTest::addColumn<qsizetype>("removed");
    // Only the ESC itself goes; the rest of its sequence, [0m, stays as text.
    QTest::newRow("two BEL and one ESC")
        << QStringLiteral("a\u0007b\u0007c\u001B[0m") << QStringLiteral("abc[0m") << qsizetype(3);
    QTest::newRow("no-break space and NEL are no artifacts")
        << QStringLiteral("a\u00A0b\u0085c") << QStringLiteral("a\u00A0b\u0085c") << qsizetype(0);
    QTest::newRow("zero-width space goes, joiners and the mark stay")
        << QStringLiteral("a\u200Bb\u200Cc\u200Dd\uFEFFe")
        << QStringLiteral("ab\u200Cc\u200Dd\uFEFFe") << qsizetype(1);
    QTest::newRow("CR LF keeps its LF, a lone CR joins two lines")
        << QStringLiteral("one\r\ntwo\rthree") << QStringLiteral("one\ntwothree") << qsizetype(2);
    // The NUL is inserted after the a, so the input is a, NUL, TAB, b, DEL, vertical tab, of which
    // three go.
    QTest::newRow("NUL, DEL and vertical tab go; TAB stays")
        << QStringLiteral("a\tb").insert(1, QChar(0)) + QStringLiteral("\u007F\u000B")
        << QStringLiteral("a\tb") << qsizetype(3);
    QTest::newRow("counts are in characters beside surrogate pairs")
        << QStringLiteral("\U0001F600\u0001\U0001F600") << QStringLiteral("\U0001F600\U0001F600")
        << qsizetype(1);
}

void TestArtifactRemoval::strip()
{
    QFETCH(QString, text);
    QFETCH(QString, stripped);
    QFETCH(qsizetype, removed);
    const artifact_removal::Stripped result = artifact_removal::strip(text);
    QCOMPARE(result.text, stripped);
    QCOMPARE(result.removed, removed);
}

void TestArtifactRemoval::clean_text_comes_back_shared()
{
    const QString text = QStringLiteral("clean\ttext\n").repeated(1000);
    const artifact_removal::Stripped result = artifact_removal::strip(text);
    QCOMPARE(result.removed, qsizetype(0));
    // Equal pointers prove that the result shares the QString data and no copy was built.
    // constData() does not detach, so the check itself cannot break the sharing.
    QVERIFY(result.text.constData() == text.constData());
}

VEXLIN_TEST_MAIN_CORE(TestArtifactRemoval)
#include "tst_artifactremoval.moc"
