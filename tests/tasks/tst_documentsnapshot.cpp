// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "dialoganswerer.h"
#include "tasks/documentsnapshot.h"
#include "tasks/documenttasks.h"
#include "tasks/longtask.h"
#include "testenv.h"

#include <QApplication>
#include <QPlainTextDocumentLayout>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>

class TestDocumentSnapshot : public QObject
{
    Q_OBJECT

private slots:
    void copies_the_raw_text_in_pieces();
    void edits_between_steps_are_followed_data();
    void edits_between_steps_are_followed();
    void a_document_that_goes_ends_the_copy();
    void a_long_command_reads_the_whole_text_in_slices();
    void a_long_command_builds_a_document_in_a_worker();
};

namespace {

QString joined(const QList<QString> &pieces)
{
    return pieces.join(QString());
}

// 40 lines of 10 characters; pieces of 16 positions.
QString forty_lines()
{
    QString text;
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("line %1 ..\n").arg(i, 2, 10, QLatin1Char('0')).left(10)
                + QLatin1Char('\n');
    return text;
}

// Qt announces a document's changes only once it has a layout, as an editor's document has.
void lay_out(QTextDocument &document)
{
    document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
}

} // namespace

void TestDocumentSnapshot::copies_the_raw_text_in_pieces()
{
    QTextDocument document;
    lay_out(document);
    // A surrogate pair split across two pieces, a lone surrogate, a line separator, a no-break
    // space: all kept unit for unit, block breaks as U+2029.
    const QString text
        = QStringLiteral("abcdefghijklmno\U0001F600x\nz\u2028\u00a0") + QChar(0xDC00);
    document.setPlainText(text);
    DocumentSnapshot snapshot(&document, 16);
    while (!snapshot.copy_for(0)) {
    }
    const QList<QString> pieces = snapshot.take_pieces();
    QCOMPARE(pieces.size(), 2);
    QCOMPARE(joined(pieces), document.toRawText());
    QVERIFY(joined(pieces).contains(QChar::ParagraphSeparator));
}

void TestDocumentSnapshot::edits_between_steps_are_followed_data()
{
    QTest::addColumn<int>("steps"); // pieces copied before the edit
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("removed");
    QTest::addColumn<QString>("inserted");
    QTest::newRow("typing inside the first piece") << 3 << 5 << 0 << "XYZ";
    QTest::newRow("deleting inside a middle piece") << 3 << 20 << 4 << "";
    QTest::newRow("replacing across two copied pieces") << 3 << 12 << 10 << "across";
    QTest::newRow("new line inside a copied piece") << 2 << 3 << 0 << "\n";
    QTest::newRow("typing after the copied part") << 2 << 200 << 0 << "later";
    QTest::newRow("deleting from the copied part into the rest") << 2 << 30 << 40 << "";
    QTest::newRow("deleting everything") << 3 << 0 << -1 << "";
    QTest::newRow("typing at the very end") << 5 << -1 << 0 << "tail";
}

void TestDocumentSnapshot::edits_between_steps_are_followed()
{
    QFETCH(int, steps);
    QFETCH(int, position);
    QFETCH(int, removed);
    QFETCH(QString, inserted);
    QTextDocument document;
    lay_out(document);
    document.setPlainText(forty_lines());
    DocumentSnapshot snapshot(&document, 16);
    for (int i = 0; i < steps; ++i)
        QVERIFY(!snapshot.copy_for(0));
    const int end = document.characterCount() - 1;
    QTextCursor cursor(&document);
    cursor.setPosition(position < 0 ? end : position);
    cursor.setPosition(removed < 0 ? end : cursor.position() + removed, QTextCursor::KeepAnchor);
    cursor.insertText(inserted);
    while (!snapshot.copy_for(0)) {
    }
    QCOMPARE(joined(snapshot.take_pieces()), document.toRawText());
}

void TestDocumentSnapshot::a_document_that_goes_ends_the_copy()
{
    auto document = std::make_unique<QTextDocument>();
    lay_out(*document);
    document->setPlainText(forty_lines());
    DocumentSnapshot snapshot(document.get(), 16);
    QVERIFY(!snapshot.copy_for(0));
    document.reset();
    QVERIFY(snapshot.copy_for(0));
}

// Pieces end anywhere: inside a surrogate pair, between a letter and its combining mark, on a
// line separator. The copy must still be the document's text, character for character.
void TestDocumentSnapshot::a_long_command_reads_the_whole_text_in_slices()
{
    // 181 characters a line put the first piece's end (32,768) inside the emoji.
    const QString line = QStringLiteral("caf\u0065\u0301 \U0001F600\u2028\u00A0")
                         + QString(170, QLatin1Char('x')) + QLatin1Char('\n');
    QCOMPARE(32'768 % line.size(), 7);
    QString text;
    while (text.size() < 300'000)
        text += line;
    QTextDocument document;
    document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
    document.setPlainText(text);

    DialogAnswerer answerer;
    {
        LongTask task(nullptr, QStringLiteral("Reading\u2026"));
        const std::optional<QString> read = read_raw_text(document, task);
        QVERIFY(read);
        QCOMPARE(read->size(), document.toRawText().size());
        QVERIFY(*read == document.toRawText());
    }

    LongTask::set_report_hook([](LongTask &task) { task.cancel(); });
    LongTask task(nullptr, QStringLiteral("Reading\u2026"));
    QVERIFY(!read_raw_text(document, task));
    LongTask::set_report_hook({});
}

// The built document reads as setPlainText() would make it, belongs to this thread, and has
// nothing to undo; a cancelled build gives none.
void TestDocumentSnapshot::a_long_command_builds_a_document_in_a_worker()
{
    QString text;
    for (int i = 0; i < 60'000; ++i)
        text += QStringLiteral("line %1 \U0001F600\u2028tail\n").arg(i);
    QTextDocument like;
    like.setPlainText(text);
    like.setDocumentMargin(7);

    DialogAnswerer answerer;
    {
        LongTask task(nullptr, QStringLiteral("Building\u2026"));
        const std::unique_ptr<QTextDocument> built
            = build_document(text, DocumentLook::of(like), task);
        QVERIFY(built);
        QCOMPARE(built->thread(), QThread::currentThread());
        QCOMPARE(built->blockCount(), like.blockCount());
        QVERIFY(built->toRawText() == like.toRawText());
        QCOMPARE(built->documentMargin(), 7.0);
        QVERIFY(!built->isModified());
        QVERIFY(built->isUndoRedoEnabled());
        QVERIFY(!built->isUndoAvailable());
        QVERIFY(built->documentLayout()->inherits("QPlainTextDocumentLayout"));
    }

    LongTask::set_report_hook([](LongTask &task) { task.cancel(); });
    LongTask task(nullptr, QStringLiteral("Building\u2026"));
    QVERIFY(!build_document(text, DocumentLook::of(like), task));
    LongTask::set_report_hook({});
}

VEXLIN_TEST_MAIN(TestDocumentSnapshot)
#include "tst_documentsnapshot.moc"
