// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "output/printlisting.h"
#include "testenv.h"

#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

// Checks the printlisting functions that number source lines, build the printable QTextDocument,
// derive a PDF name from a path and word the messages. Qt Test runs the private slots; a slot
// ending in _data fills a table, and the slot of the same name without the suffix then runs once
// per row, reading the columns with QFETCH. Column names and types in such a pair must therefore
// agree. Rows hold whole expected strings, so a change to the separator, padding or line ends
// shows up as a failed row.
class TestPrintListing : public QObject
{
    Q_OBJECT

private slots:
    void listing_data();
    void listing();
    void number_width_data();
    void number_width();
    void document();
    void pdf_file_name_data();
    void pdf_file_name();
    void texts();
};

void TestPrintListing::listing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("listing");

    QTest::newRow("empty document: one line holding only the number")
        << QString() << QStringLiteral("1 | \n");
    QTest::newRow("single line without LF")
        << QStringLiteral("print(1)") << QStringLiteral("1 | print(1)\n");
    QTest::newRow("a, b and a final LF: third, empty line")
        << QStringLiteral("a\nb\n") << QStringLiteral("1 | a\n2 | b\n3 | \n");
    QTest::newRow("a and b without final LF")
        << QStringLiteral("a\nb") << QStringLiteral("1 | a\n2 | b\n");
    QTest::newRow("a lone LF: two empty lines")
        << QStringLiteral("\n") << QStringLiteral("1 | \n2 | \n");
    QTest::newRow("blank lines inside are numbered")
        << QStringLiteral("x\n\n\ny") << QStringLiteral("1 | x\n2 | \n3 | \n4 | y\n");
    QTest::newRow("CR is no separator and stays in its line")
        << QStringLiteral("a\r\nb\rc") << QStringLiteral("1 | a\r\n2 | b\rc\n");
    // QTextDocument uses U+2029 as its paragraph mark, but the numbering must not treat it as a
    // line end.
    QTest::newRow("paragraph separator is no separator")
        << QStringLiteral("a\u2029b") << QStringLiteral("1 | a\u2029b\n");
    QTest::newRow("leading spaces and tabs of a line are kept")
        << QStringLiteral("def f():\n\treturn  1")
        << QStringLiteral("1 | def f():\n2 | \treturn  1\n");
}

void TestPrintListing::listing()
{
    QFETCH(QString, text);
    QFETCH(QString, listing);

    QCOMPARE(print_listing::numbered_listing(text), listing);
    QStringList lines = listing.split(QLatin1Char('\n'));
    lines.removeLast();
    QCOMPARE(print_listing::numbered_lines(text), lines);
}

void TestPrintListing::number_width_data()
{
    QTest::addColumn<int>("line_count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");

    // The width is the digit count of the highest number, and shorter numbers are padded on the
    // left. The rows sit on both sides of a change in width: 9 and 10, 99 and 100.
    QTest::newRow("9 lines: width 1")
        << 9 << QStringLiteral("1 | line") << QStringLiteral("9 | line");
    QTest::newRow("10 lines: width 2, first number after a space")
        << 10 << QStringLiteral(" 1 | line") << QStringLiteral("10 | line");
    QTest::newRow("99 lines: still width 2")
        << 99 << QStringLiteral(" 1 | line") << QStringLiteral("99 | line");
    QTest::newRow("100 lines: width 3")
        << 100 << QStringLiteral("  1 | line") << QStringLiteral("100 | line");
    QTest::newRow("10000 lines: width 5")
        << 10000 << QStringLiteral("    1 | line") << QStringLiteral("10000 | line");
}

void TestPrintListing::number_width()
{
    QFETCH(int, line_count);
    QFETCH(QString, first);
    QFETCH(QString, last);

    QStringList source;
    for (int i = 0; i < line_count; ++i)
        source.append(QStringLiteral("line"));
    const QStringList lines = print_listing::numbered_lines(source.join(QLatin1Char('\n')));
    QCOMPARE(lines.size(), line_count);
    QCOMPARE(lines.first(), first);
    QCOMPARE(lines.last(), last);
    // Every separator sits in the same column.
    const qsizetype column = first.indexOf(QLatin1String(" | "));
    for (const QString &line : lines)
        QCOMPARE(line.indexOf(QLatin1String(" | ")), column);
}

void TestPrintListing::document()
{
    const QString python = QStringLiteral("import os\nprint(os.name)\n");
    const std::unique_ptr<QTextDocument> listing = print_listing::listing_document(python);

    QCOMPARE(listing->toPlainText(), QStringLiteral("1 | import os\n2 | print(os.name)\n3 | \n"));
    // Each line ends in its own line break, so an empty block follows the last line.
    QCOMPARE(listing->blockCount(), 4);
    QCOMPARE(listing->lastBlock().text(), QString());
    QCOMPARE(listing->defaultFont(), QGuiApplication::font());
    for (QTextBlock block = listing->begin(); block.isValid(); block = block.next()) {
        QVERIFY(!block.charFormat().hasProperty(QTextFormat::ForegroundBrush));
        QVERIFY(!block.charFormat().hasProperty(QTextFormat::FontFamilies));
        QVERIFY(block.layout()->formats().isEmpty());
    }
}

void TestPrintListing::pdf_file_name_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");

    QTest::newRow("extension replaced")
        << QStringLiteral("/home/ann/notes.txt") << QStringLiteral("notes.pdf");
    QTest::newRow("only the last extension goes")
        << QStringLiteral("/srv/archive.tar.gz") << QStringLiteral("archive.tar.pdf");
    QTest::newRow("leading dot starts no extension")
        << QStringLiteral("/home/ann/.bashrc") << QStringLiteral(".bashrc.pdf");
    QTest::newRow("untitled document") << QString() << QStringLiteral("Untitled.pdf");
    QTest::newRow("hidden file with an extension")
        << QStringLiteral("/home/ann/.config.json") << QStringLiteral(".config.pdf");
    // Leading dots are passed over before an extension is looked for. The name "..." in the next
    // row is nothing but leading dots, so it stays whole and ".pdf" is added, which makes four
    // dots.
    QTest::newRow("several leading dots, then an extension")
        << QStringLiteral("..hidden.txt") << QStringLiteral("..hidden.pdf");
    QTest::newRow("only dots") << QStringLiteral("/tmp/...") << QStringLiteral("....pdf");
    QTest::newRow("trailing dot is an empty extension")
        << QStringLiteral("/tmp/name.") << QStringLiteral("name.pdf");
    QTest::newRow("no extension") << QStringLiteral("/usr/share/doc/README")
                                  << QStringLiteral("README.pdf");
    // The dot must be searched in the file name alone; cutting the whole path at its last dot
    // would leave "v1" as the name.
    QTest::newRow("dot in a folder name does not count")
        << QStringLiteral("/home/ann/v1.2/Makefile") << QStringLiteral("Makefile.pdf");
    QTest::newRow("relative path")
        << QStringLiteral("docs/guide.md") << QStringLiteral("guide.pdf");
    // The old extension goes before the new one is added, so the result is not "paper.pdf.pdf".
    QTest::newRow("pdf file gets the same name")
        << QStringLiteral("/tmp/paper.pdf") << QStringLiteral("paper.pdf");
    QTest::newRow("non-ASCII name")
        << QStringLiteral("/home/ann/résumé.py") << QStringLiteral("résumé.pdf");
}

void TestPrintListing::pdf_file_name()
{
    QFETCH(QString, path);
    QFETCH(QString, name);

    QCOMPARE(print_listing::pdf_file_name(path), name);
}

void TestPrintListing::texts()
{
    const QString path = QStringLiteral("/home/ann/%1 notes.pdf");
    QCOMPARE(print_listing::pdf_saved_status(path),
             QStringLiteral("Saved as PDF: /home/ann/%1 notes.pdf"));
    QCOMPARE(print_listing::pdf_saved_message(path),
             QStringLiteral("Document saved to:\n/home/ann/%1 notes.pdf"));
    QCOMPARE(print_listing::line_numbers_question(),
             QStringLiteral("Include line numbers?\n\nYes = code with line numbers\n"
                            "No = document without line numbers"));
}

VEXLIN_TEST_MAIN_GUI(TestPrintListing)
#include "tst_printlisting.moc"
