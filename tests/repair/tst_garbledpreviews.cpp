// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "codecs/encodingnames.h"
#include "codecs/normalize.h"
#include "codecs/textcodec.h"
#include "repair/garbledpreviews.h"
#include "testenv.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using garbled_previews::Preview;

namespace {

// The result of encode() is dereferenced directly, so callers must name an encoding the codec
// knows and pass text it can represent.
QByteArray encoded(const QString &text, const char *encoding)
{
    return *text_codec::encode(text, QLatin1String(encoding));
}

// Returns the first row with this identifier. A missing row yields a marker text instead of an
// empty string, so a comparison fails with the identifier in its message and cannot pass by
// accident where an empty text is expected.
QString row_text(const QList<Preview> &rows, const QString &encoding)
{
    for (const Preview &row : rows) {
        if (row.encoding == encoding)
            return row.text;
    }
    return QStringLiteral("<no row %1>").arg(encoding);
}

// Chosen to tell the encodings apart. The curly quotes and the euro sign sit in bytes 80-9F of
// Windows-1252, while the accented letter and the no-break space have the same bytes in Latin-1.
// One CR LF and one bare LF exercise the line ending conversion. Latin-1 cannot hold this text, so
// the Latin-1 case below brings its own.
const QString mixed = QStringLiteral("It\u2019s \u201Cdone\u201D\r\ncaf\u00E9\u00A0\u20AC 5\n");

} // namespace

// Two ways of getting the rows are held against each other: build() decodes bytes into all eleven
// rows at once, while read() returns unbuilt rows plus the file's bytes, to be filled one at a
// time by build_row(). Both must give the text a plain decoding gives, and both let rows that read
// alike share one string buffer. The remaining tests cover the choice of the first row, the cut
// for the preview box and the messages shown afterwards.
class TestGarbledPreviews : public QObject
{
    Q_OBJECT

private slots:
    void rows_in_list_order();
    void every_row_is_its_own_decoding_data();
    void every_row_is_its_own_decoding();
    void garbled_file_reads_right_in_its_encoding_data();
    void garbled_file_reads_right_in_its_encoding();
    void rows_that_read_alike_share_their_text();
    void copies_are_the_distinct_texts_data();
    void copies_are_the_distinct_texts();
    void read_file();
    void read_missing_file();
    void initial_row_data();
    void initial_row();
    void preview_box_text_data();
    void preview_box_text();
    void messages_data();
    void messages();
};

// Other tests address rows by index, such as 2 for UTF-16, 3 for UTF-16 LE, 4 for UTF-16 BE and 10
// for ASCII, so a change of order breaks them too. Joining the names lets a failure print the
// whole list.
void TestGarbledPreviews::rows_in_list_order()
{
    QStringList names;
    QStringList ids;
    for (const Preview &row : garbled_previews::row_names()) {
        names.append(row.display_name);
        ids.append(row.encoding);
    }
    const QChar bar = QLatin1Char('|');
    QCOMPARE(names.join(bar),
             QStringLiteral("UTF-8|UTF-8 with BOM|UTF-16|UTF-16 LE|UTF-16 BE|UTF-32|UTF-32 LE|"
                            "UTF-32 BE|Windows-1252 (CP1252)|Latin-1 (ISO-8859-1)|ASCII"));
    QCOMPARE(ids.join(bar),
             QStringLiteral("utf-8|utf-8-sig|utf-16|utf-16-le|utf-16-be|utf-32|utf-32-le|"
                            "utf-32-be|cp1252|latin-1|ascii"));
}

void TestGarbledPreviews::every_row_is_its_own_decoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty file") << QByteArray();
    // Holds all three line endings: CR LF, a lone CR and a lone LF.
    QTest::newRow("ASCII with CR LF") << QByteArray("plain\r\ntext\rend\n");
    QTest::newRow("UTF-8 without mark") << encoded(mixed, "utf-8");
    QTest::newRow("UTF-8 with mark") << encoded(mixed, "utf-8-sig");
    QTest::newRow("UTF-16 with little-endian mark") << encoded(mixed, "utf-16");
    QTest::newRow("UTF-16 little-endian without mark") << encoded(mixed, "utf-16-le");
    // The "utf-16-be" encoder writes no mark, so the mark is put in front by hand. The UTF-32
    // big-endian case does the same with its four-byte mark.
    QTest::newRow("UTF-16 big-endian with mark")
        << QByteArray::fromHex("feff") + encoded(mixed, "utf-16-be");
    QTest::newRow("UTF-16 big-endian without mark") << encoded(mixed, "utf-16-be");
    QTest::newRow("UTF-32 with little-endian mark") << encoded(mixed, "utf-32");
    QTest::newRow("UTF-32 big-endian with mark")
        << QByteArray::fromHex("0000feff") + encoded(mixed, "utf-32-be");
    QTest::newRow("UTF-32 big-endian without mark") << encoded(mixed, "utf-32-be");
    QTest::newRow("Windows-1252 with bytes 80-9F") << encoded(mixed, "cp1252");
    QTest::newRow("Latin-1 bytes A0-FF only")
        << encoded(QStringLiteral("caf\u00E9 \u00FF"), "latin-1");
    // Three bytes fill neither whole UTF-16 nor whole UTF-32 units, which leaves an incomplete
    // unit at the end of those readings.
    QTest::newRow("odd byte count") << QByteArray("abc");
    // The closing 41 is a plain "A", which shows that decoding carries on after the unassigned
    // bytes.
    QTest::newRow("the five unassigned Windows-1252 bytes") << QByteArray::fromHex("818d8f909d41");
    // Ten bytes fill five UTF-16 units but leave two over in UTF-32. The CR LF and the lone CR
    // before 7F mix line endings into the binary data.
    QTest::newRow("binary bytes with NULs") << QByteArray::fromHex("00ff00fe0d0a0d7f80c0");
}

// Rows that share a decoding must still hold exactly what their own encoding reads.
void TestGarbledPreviews::every_row_is_its_own_decoding()
{
    QFETCH(QByteArray, bytes);
    const QList<Preview> rows = garbled_previews::build(bytes);
    QCOMPARE(rows.size(), qsizetype(11));
    for (const Preview &row : rows) {
        // The expected text is worked out without build(): a separate decoding for this row's
        // encoding, then the line ending conversion. A text wrongly shared between two rows
        // therefore differs from it in at least one of them.
        const QString own = normalize_line_endings(text_codec::decode(bytes, row.encoding)->text);
        // QCOMPARE leaves the function on failure and prints just the texts, so the row is named
        // beforehand.
        if (row.text != own)
            qWarning("row %s", qPrintable(row.display_name));
        QCOMPARE(row.text, own);
    }
}

void TestGarbledPreviews::garbled_file_reads_right_in_its_encoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("garbled_in");
    QTest::addColumn<QString>("garbled");
    // In UTF-8 the accented letter is C3 A9 and the quote is E2 80 99. Windows-1252 turns each of
    // these five bytes into a character of its own.
    QTest::newRow("UTF-8 file: right as UTF-8, mojibake as Windows-1252")
        << encoded(QStringLiteral("caf\u00E9 \u2019"), "utf-8") << "utf-8"
        << QStringLiteral("caf\u00E9 \u2019") << "cp1252"
        << QStringLiteral("caf\u00C3\u00A9 \u00E2\u20AC\u2122");
    // Bytes 80 and 99 of the quote are control characters in Latin-1 and are dropped, so of its
    // three bytes only E2 remains visible.
    QTest::newRow("UTF-8 file: Latin-1 loses the C1 bytes of the quote")
        << encoded(QStringLiteral("caf\u00E9 \u2019"), "utf-8") << "utf-8"
        << QStringLiteral("caf\u00E9 \u2019") << "latin-1"
        << QStringLiteral("caf\u00C3\u00A9 \u00E2");
    // The bytes are 61 00 0D 00 0A 00 62 00. Read as UTF-8, a NUL stands between CR and LF, so
    // each counts as a line break of its own. Dropping the NULs before converting line endings
    // would join the pair again and give a single break.
    QTest::newRow("ASCII UTF-16 file as UTF-8: NULs gone, the NUL in CR LF splits it in two")
        << encoded(QStringLiteral("a\r\nb"), "utf-16-le") << "utf-16-le" << QStringLiteral("a\nb")
        << "utf-8" << QStringLiteral("a\n\nb");
    // The bytes 68 00 69 00 swap their order within each pair and become U+6800 and U+6900.
    QTest::newRow("UTF-16 file read big-endian")
        << encoded(QStringLiteral("hi"), "utf-16-le") << "utf-16-le" << QStringLiteral("hi")
        << "utf-16-be" << QStringLiteral("\u6800\u6900");
    // The quotes are the single bytes 93 and 94, which cannot start a UTF-8 sequence, so each
    // becomes one replacement character and the "q" between them survives.
    QTest::newRow("Windows-1252 file read as UTF-8")
        << encoded(QStringLiteral("\u201Cq\u201D"), "cp1252") << "cp1252"
        << QStringLiteral("\u201Cq\u201D") << "utf-8" << QStringLiteral("\uFFFDq\uFFFD");
    // The letter takes two bytes, C3 A9, both outside ASCII, so one character becomes two
    // replacement characters.
    QTest::newRow("UTF-8 file read as ASCII")
        << encoded(QStringLiteral("\u00E9"), "utf-8") << "utf-8" << QStringLiteral("\u00E9")
        << "ascii" << QStringLiteral("\uFFFD\uFFFD");
}

void TestGarbledPreviews::garbled_file_reads_right_in_its_encoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    QFETCH(QString, text);
    QFETCH(QString, garbled_in);
    QFETCH(QString, garbled);
    const QList<Preview> rows = garbled_previews::build(bytes);
    // Both readings come from the same build() call, so the right text and the garbled one have to
    // exist side by side.
    QCOMPARE(row_text(rows, encoding), text);
    QCOMPARE(row_text(rows, garbled_in), garbled);
}

void TestGarbledPreviews::rows_that_read_alike_share_their_text()
{
    const QList<Preview> rows = garbled_previews::build(QByteArray("only ascii\n").repeated(100));
    const QString &utf8 = rows[0].text;
    // Equal constData() pointers mean that the strings share one buffer, which comparing contents
    // could not show. row_text() returns a copy, but copying a QString shares its buffer, and
    // constData() does not detach it.
    for (const char *id : {"utf-8-sig", "cp1252", "latin-1", "ascii"})
        QVERIFY2(row_text(rows, QLatin1String(id)).constData() == utf8.constData(), id);
    // Without a mark, UTF-16 is read as little-endian, so these two rows agree.
    QVERIFY(rows[3].text.constData() == rows[2].text.constData()); // UTF-16 LE and UTF-16
    QVERIFY(rows[4].text.constData() != rows[2].text.constData()); // UTF-16 BE reads otherwise
}

void TestGarbledPreviews::copies_are_the_distinct_texts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qsizetype>("copies");
    // Five buffers serve eleven rows: one for both UTF-8 rows, Windows-1252, Latin-1 and ASCII,
    // one for UTF-16 with UTF-16 LE, one for UTF-16 BE, one for UTF-32 with UTF-32 LE, and one for
    // UTF-32 BE.
    QTest::newRow("ASCII: the single-byte rows read as UTF-8")
        << QByteArray("plain\n").repeated(10) << qsizetype(5);
    // Byte E9 is outside ASCII, so the single-byte rows part from UTF-8. Both UTF-8 rows,
    // Windows-1252 with Latin-1, and ASCII make three buffers, and the UTF-16 and UTF-32 rows add
    // four.
    QTest::newRow("Latin-1 letters without bytes 80-9F: Latin-1 reads as Windows-1252")
        << QByteArray("caf\xe9\n").repeated(10) << qsizetype(7);
    // Bytes 93 and 94 are quotes in Windows-1252 but control characters in Latin-1, so those two
    // rows part as well: four buffers plus the four of the wider encodings.
    QTest::newRow("Windows-1252 quotes: every single-byte row its own")
        << QByteArray("\x93q\x94\n").repeated(10) << qsizetype(8);
    // The mark turns UTF-16 to big-endian, so its partner is now UTF-16 BE instead of UTF-16 LE.
    // The number of UTF-16 buffers stays at two. FE and FF lie outside 80-9F, so Latin-1 still
    // shares with Windows-1252.
    QTest::newRow("UTF-16 big-endian mark: UTF-16 LE read apart, UTF-16 BE as UTF-16")
        << QByteArray::fromHex("feff00680069") << qsizetype(7);
}

void TestGarbledPreviews::copies_are_the_distinct_texts()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qsizetype, copies);
    // copies() works from the bytes alone, and its answer has to match the number of buffers
    // build() really holds.
    QCOMPARE(garbled_previews::copies(bytes), copies);
    QSet<const QChar *> held;
    // The list lives until the loop ends, so no buffer is freed and its address used again while
    // the addresses are collected.
    for (const Preview &row : garbled_previews::build(bytes)) {
        // Empty strings can all point to the same static terminator, which would make the count
        // too low.
        QVERIFY(!row.text.isEmpty());
        held.insert(row.text.constData());
    }
    QCOMPARE(qsizetype(held.size()), copies);
}

void TestGarbledPreviews::read_file()
{
    QTemporaryDir dir(vexlin_test_root() + QStringLiteral("/tmp/previews-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("text.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(encoded(mixed, "utf-16"));
    file.close();
    garbled_previews::Previews previews = garbled_previews::read(path);
    QVERIFY(previews.error.isEmpty());
    // The eleven rows first, then one per legacy encoding; none is built before it is needed.
    QCOMPARE(previews.rows.size(), qsizetype(11 + legacy_encodings().size()));
    for (qsizetype i = 0; i < previews.rows.size(); ++i) {
        // Legacy rows start at index 11, so row i belongs to legacy encoding i - 11.
        const QString expected
            = i < 11 ? garbled_previews::row_names()[i].encoding : legacy_encodings()[i - 11].id;
        QCOMPARE(previews.rows[i].encoding, expected);
        QVERIFY(!previews.rows[i].built);
        QVERIFY(previews.rows[i].text.isEmpty());
    }
    // The bytes come back unchanged, mark included, because build_row() decodes from them later.
    QCOMPARE(previews.bytes, encoded(mixed, "utf-16"));

    // Built one by one, each row reads as build() reads it; rows that read alike share one text,
    // whichever of them comes first.
    const QList<Preview> whole = garbled_previews::build(previews.bytes);
    QList<Preview> &rows = previews.rows;
    // The order matters: UTF-16 LE is built before UTF-16, but UTF-8 before UTF-8 with BOM, so
    // sharing is tested with either partner coming first.
    for (const qsizetype i : {3, 2, 0, 1, 4}) {
        garbled_previews::build_row(rows, i, previews.bytes);
        QVERIFY(rows[i].built);
        QCOMPARE(rows[i].text, whole[i].text);
    }
    QCOMPARE(row_text(rows, QStringLiteral("utf-16")), normalize_line_endings(mixed));
    // The file starts with a little-endian mark, and both rows leave it out of their text, which
    // is why they can still share.
    QCOMPARE(rows[2].text.constData(), rows[3].text.constData()); // utf-16 and utf-16-le
    QCOMPARE(rows[0].text.constData(), rows[1].text.constData()); // utf-8 and utf-8-sig
    QVERIFY(rows[2].text.constData() != rows[4].text.constData());
    // Building a row must not build others along with it, so everything from UTF-32 on is still
    // untouched.
    for (qsizetype i = 5; i < rows.size(); ++i)
        QVERIFY(!rows[i].built);
}

void TestGarbledPreviews::read_missing_file()
{
    const garbled_previews::Previews previews
        = garbled_previews::read(vexlin_test_root() + QStringLiteral("/no/such/file.txt"));
    // A failed read is recognised by its error text, and there are no rows that could be mistaken
    // for the preview of an empty file.
    QVERIFY(previews.rows.isEmpty());
    QVERIFY(!previews.error.isEmpty());
}

void TestGarbledPreviews::initial_row_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<bool>("empty_list");
    QTest::addColumn<qsizetype>("row");
    QTest::newRow("utf-16-le starts on UTF-16 LE") << "utf-16-le" << false << qsizetype(3);
    QTest::newRow("ascii starts on the last row") << "ascii" << false << qsizetype(10);
    // The search covers just the list it is given, and the eleven rows of row_names() do not
    // include this identifier.
    QTest::newRow("an identifier on no row starts on UTF-8") << "koi8-r" << false << qsizetype(0);
    // Index 0 would point at nothing in an empty list, so the answer is -1, which item views also
    // use for no current row.
    QTest::newRow("no rows, no row") << "utf-8" << true << qsizetype(-1);
}

void TestGarbledPreviews::initial_row()
{
    QFETCH(QString, encoding);
    QFETCH(bool, empty_list);
    QFETCH(qsizetype, row);
    const QList<Preview> rows = empty_list ? QList<Preview>() : garbled_previews::row_names();
    QCOMPARE(garbled_previews::initial_row(rows, encoding), row);
}

void TestGarbledPreviews::preview_box_text_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    const QString a2000(2000, QLatin1Char('a'));
    const QString emoji = QStringLiteral("\U0001F600");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("exactly 2000 characters, shown whole") << a2000 << a2000;
    // The cut replaces a single character with three dots, so the result, at 2003 characters, is
    // longer than the text it came from.
    QTest::newRow("2001 characters: 2000 and an ellipsis of three dots")
        << a2000 + QLatin1Char('b') << a2000 + QStringLiteral("...");
    QTest::newRow("2000 characters outside the BMP are 4000 units, still whole")
        << emoji.repeated(2000) << emoji.repeated(2000);
    // An emoji takes two UTF-16 units. Cutting at 2000 units would keep only 1000 of them, and
    // cutting at an odd unit would leave half a character at the end.
    QTest::newRow("2001 characters outside the BMP: cut at a character, not a unit")
        << emoji.repeated(2001) << emoji.repeated(2000) + QStringLiteral("...");
    QTest::newRow("a million characters")
        << QString(1000000, QLatin1Char('z'))
        << QString(2000, QLatin1Char('z')) + QStringLiteral("...");
}

void TestGarbledPreviews::preview_box_text()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(garbled_previews::preview_box_text(text), shown);
}

void TestGarbledPreviews::messages_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<bool>("cleaned");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("success");
    // The success text ends with the conversion steps in every case here, UTF-8 included. Before
    // them comes either this hint, when nothing was cleaned, or the note about saving, when
    // artifacts were removed.
    const QString hint
        = QStringLiteral("\n\nIf you still see artifacts (squares), reopen this dialog "
                         "and click 'Clean Artifacts'.");
    const QString note = QStringLiteral("\n\nNote: Artifacts were removed. Save the file to keep "
                                        "these changes.");
    const QString convert = QStringLiteral("\n\nTo convert to UTF-8:\n1. Encoding menu \u2192 "
                                           "UTF-8\n2. Save the file");
    const QString head = QStringLiteral("Text should now display correctly.\n\nEncoding: ");
    QTest::newRow("UTF-8, not cleaned")
        << "utf-8" << false << QStringLiteral("\u2713 Fixed! Now using UTF-8 encoding")
        << head + QStringLiteral("UTF-8") + hint + convert;
    // The name is the identifier in upper case, except that UTF-16 LE and BE both lose their byte
    // order. UTF-32 is not shortened in that way.
    QTest::newRow("UTF-32 LE keeps its byte order in the name")
        << "utf-32-le" << false << QStringLiteral("\u2713 Fixed! Now using UTF-32-LE encoding")
        << head + QStringLiteral("UTF-32-LE") + hint + convert;
    QTest::newRow("UTF-16 BE is named UTF-16, cleaned")
        << "utf-16-be" << true
        << QStringLiteral("\u2713 Fixed! Now using UTF-16 encoding (artifacts removed)")
        << head + QStringLiteral("UTF-16") + note + convert;
    QTest::newRow("UTF-16 LE is named UTF-16")
        << "utf-16-le" << false << QStringLiteral("\u2713 Fixed! Now using UTF-16 encoding")
        << head + QStringLiteral("UTF-16") + hint + convert;
    QTest::newRow("UTF-8 with mark in upper case")
        << "utf-8-sig" << true
        << QStringLiteral("\u2713 Fixed! Now using UTF-8-SIG encoding (artifacts removed)")
        << head + QStringLiteral("UTF-8-SIG") + note + convert;
}

void TestGarbledPreviews::messages()
{
    QFETCH(QString, encoding);
    QFETCH(bool, cleaned);
    QFETCH(QString, status);
    QFETCH(QString, success);
    // Both messages take the same two arguments and must agree on the name and on whether
    // artifacts were removed.
    QCOMPARE(garbled_previews::fixed_status(encoding, cleaned), status);
    QCOMPARE(garbled_previews::success_text(encoding, cleaned), success);
}

VEXLIN_TEST_MAIN_CORE(TestGarbledPreviews)
#include "tst_garbledpreviews.moc"
