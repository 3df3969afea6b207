// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "codecs/lineendings.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QTest>

// Checks how line breaks are recognised, which style an opened file keeps, and how a text is
// written in that style. Detection runs on the text and on its Latin-1 bytes, and both must give
// the same label. Each slot ending in _data fills a table that Qt Test feeds, row by row, to the
// slot of the same name without that suffix. The slots share no state, so they can run in any
// order or alone.
class TestLineEndings : public QObject
{
    Q_OBJECT

private slots:
    void found_in_text_and_bytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        // A text without a single break counts as LF, just like an empty one, so the label alone
        // does not tell whether a break was found.
        QTest::newRow("no line break") << "abc"
                                       << "LF";
        QTest::newRow("empty") << ""
                               << "LF";
        QTest::newRow("LF") << "a\nb\n"
                            << "LF";
        QTest::newRow("CR LF") << "a\r\nb\r\n"
                               << "CRLF";
        QTest::newRow("CR LF without a last break") << "a\r\nb"
                                                    << "CRLF";
        QTest::newRow("CR") << "a\rb\r"
                            << "CR";
        QTest::newRow("LF before the first CR LF") << "a\nb\r\n"
                                                   << "Mixed";
        QTest::newRow("CR CR LF: a CR and a CR LF") << "a\r\r\n"
                                                    << "Mixed";
        QTest::newRow("LF after CR") << "a\rb\n"
                                     << "Mixed";
        QTest::newRow("CR LF, then a lone CR at the end") << "a\r\nb\r"
                                                          << "Mixed";
    }

    void found_in_text_and_bytes()
    {
        QFETCH(QString, text);
        QFETCH(QString, label);
        QCOMPARE(line_endings::label(line_endings::of(text)), label);
        // The rows hold only ASCII, so Latin-1 gives one byte per character and both scans meet
        // the same sequence.
        QCOMPARE(line_endings::label(line_endings::of_bytes(text.toLatin1())), label);
    }

    void style_of_an_opened_file_data()
    {
        QTest::addColumn<int>("found");
        QTest::addColumn<bool>("keep");
        QTest::addColumn<int>("style");
        const auto row = [](const char *name, LineEnding found, bool keep, LineEnding style) {
            // The enum travels through the table as int, matching the column types, and the test
            // casts it back.
            QTest::newRow(name) << int(found) << keep << int(style);
        };
        row("CR LF, not kept", LineEnding::CrLf, false, LineEnding::Lf);
        row("CR LF, kept", LineEnding::CrLf, true, LineEnding::CrLf);
        row("CR, kept", LineEnding::Cr, true, LineEnding::Cr);
        // Mixed is no style that could be written, so keeping it falls back to LF.
        row("mixed, kept: LF", LineEnding::Mixed, true, LineEnding::Lf);
        row("LF, kept", LineEnding::Lf, true, LineEnding::Lf);
    }

    void style_of_an_opened_file()
    {
        QFETCH(int, found);
        QFETCH(bool, keep);
        QFETCH(int, style);
        QCOMPARE(line_endings::style_for(LineEnding(found), keep), LineEnding(style));
    }

    void every_lf_is_written_in_the_style()
    {
        // Two LFs in a row must become two full breaks, and nothing may be added after the last
        // line, which has no break.
        const QString text = QStringLiteral("a\nb\n\nc");
        QCOMPARE(line_endings::apply(text, LineEnding::Lf), text);
        QCOMPARE(line_endings::apply(text, LineEnding::CrLf), QStringLiteral("a\r\nb\r\n\r\nc"));
        QCOMPARE(line_endings::apply(text, LineEnding::Cr), QStringLiteral("a\rb\r\rc"));
    }

    void identifiers_round_trip()
    {
        for (LineEnding ending :
             {LineEnding::Lf, LineEnding::CrLf, LineEnding::Cr, LineEnding::Mixed})
            QCOMPARE(line_endings::from_id(line_endings::id(ending)), ending);
        // The trailing space must make the lookup fail: identifiers are matched exactly, without
        // trimming.
        QVERIFY(!line_endings::from_id(QStringLiteral("crlf ")));
    }
};

VEXLIN_TEST_MAIN_CORE(TestLineEndings)
#include "tst_lineendings.moc"
