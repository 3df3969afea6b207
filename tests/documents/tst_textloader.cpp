// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "documents/textloader.h"

#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QString units(std::initializer_list<char16_t> list)
{
    return QString(reinterpret_cast<const QChar *>(list.begin()), qsizetype(list.size()));
}

} // namespace

class TestTextLoader : public QObject
{
    Q_OBJECT

private slots:
    void load_data();
    void load();
    void file_without_a_size_is_read_whole();
    void unreadable_file_data();
    void unreadable_file();
};

void TestTextLoader::load_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("text");

    const auto hex = [](const char *digits) {
        return QByteArray::fromHex(digits);
    };
    QTest::newRow("empty file") << QByteArray() << QStringLiteral("utf-8") << QString();
    QTest::newRow("UTF-8 with CR LF lines")
        << QByteArrayLiteral("one\r\ntwo\r\n") << QStringLiteral("utf-8")
        << QStringLiteral("one\ntwo\n");
    QTest::newRow("UTF-8 mark dropped")
        << hex("efbbbf41c3a9") << QStringLiteral("utf-8-sig") << units({u'A', 0xE9});
    QTest::newRow("UTF-16 mark read as U+FEFF, then normalised away")
        << hex("fffe41000d000a004200") << QStringLiteral("utf-16-le") << QStringLiteral("A\nB");
    QTest::newRow("UTF-16 without a mark of ASCII characters: NULs removed")
        << hex("410042000a00") << QStringLiteral("utf-8") << QStringLiteral("AB\n");
    QTest::newRow("UTF-16 without a mark, accented")
        << hex("6300e900a000") << QStringLiteral("utf-16") << units({u'c', 0xE9, u' '});
    QTest::newRow("Windows-1252 quotes kept") << hex("93416294 21") << QStringLiteral("cp1252")
                                              << units({0x201C, u'A', u'b', 0x201D, u'!'});
    QTest::newRow("Latin-1 because of byte 81: C1 controls removed")
        << hex("8193412121") << QStringLiteral("latin-1") << QStringLiteral("A!!");
    QTest::newRow("broken UTF-8 in a long file read as Latin-1")
        << QByteArray(1000, 'a') + "\xc3\r\n"
        << QStringLiteral("latin-1") << QString(1000, u'a') + QChar(0xC3) + QLatin1Char('\n');
}

void TestTextLoader::load()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    QFETCH(QString, text);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("sample.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();

    const LoadedText loaded = load_text_file(file.fileName(), QStringLiteral("ascii"));
    QVERIFY(loaded.ok);
    QVERIFY(loaded.error.isEmpty());
    QCOMPARE(loaded.encoding, encoding);
    QCOMPARE(loaded.text, text);
}

void TestTextLoader::file_without_a_size_is_read_whole()
{
    const QString path = QStringLiteral("/proc/self/status");
    if (!QFile::exists(path) || QFile(path).size() != 0)
        QSKIP("needs a file that reports size 0 but has content, as /proc files do on Linux");
    const LoadedText loaded = load_text_file(path, QStringLiteral("ascii"));
    QVERIFY(loaded.ok);
    QCOMPARE(loaded.encoding, QStringLiteral("utf-8"));
    QVERIFY(loaded.text.startsWith(QStringLiteral("Name:")));
    QVERIFY(loaded.text.contains(QStringLiteral("\nPid:")));
}

void TestTextLoader::unreadable_file_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing file") << QStringLiteral("missing.txt");
    QTest::newRow("a folder") << QStringLiteral("folder");
}

void TestTextLoader::unreadable_file()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));

    const LoadedText loaded = load_text_file(dir.filePath(name), QStringLiteral("cp1252"));
    QVERIFY(!loaded.ok);
    QVERIFY(!loaded.error.isEmpty());
    QVERIFY(loaded.text.isEmpty());
    QCOMPARE(loaded.encoding, QStringLiteral("cp1252"));
    // The platform's own words, as QFile reports them for the same path.
    QFile probe(dir.filePath(name));
    if (!probe.open(QIODevice::ReadOnly))
        QCOMPARE(loaded.error, probe.errorString());
}
VEXLIN_TEST_MAIN_CORE(TestTextLoader)
#include "tst_textloader.moc"
