// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "codecs/encodingnames.h"
#include "codecs/legacydetect.h"
#include "codecs/textcodec.h"

#include "testenv.h"

#include <QElapsedTimer>

// The sentences are translations from Debian packages that the models were not trained on.
class TestLegacyDetect : public QObject
{
    Q_OBJECT

private slots:
    void best_data();
    void best();
    void western_files_detect_as_before_data();
    void western_files_detect_as_before();
    void rank_lists_distinct_catalogue_readings();
    void large_input_is_sampled();
};

void TestLegacyDetect::best_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");

    const auto row = [](const char *name, const char *hex, const char *encoding) {
        QTest::newRow(name) << QByteArray::fromHex(hex) << QString::fromLatin1(encoding);
    };

    // certifikát je příliš velký, než aby dával smysl
    row("Czech in Windows-1250, not Windows-1252",
        "636572746966696be174206a652070f8ed6c699a2076656c6bfd2c206e659e206162792064e176616c20736d"
        "79736c",
        "cp1250");
    // certifikát je příliš velký, než aby dával smysl
    row("Czech in ISO-8859-2, not Windows-1250",
        "636572746966696be174206a652070f8ed6c69b92076656c6bfd2c206e65be206162792064e176616c20736d"
        "79736c",
        "iso-8859-2");
    // Wyślij zbiór łatek ze standardowego wejścia do katalogu IMAP
    row("Polish in Windows-1250, not ISO-8859-2",
        "57799c6c696a207a6269f37220b36174656b207a65207374616e646172646f7765676f2077656a9c63696120"
        "646f206b6174616c6f677520494d4150",
        "cp1250");
    // Wyślij zbiór łatek ze standardowego wejścia do katalogu IMAP
    row("Polish in ISO-8859-2, not Windows-1250",
        "5779b66c696a207a6269f37220b36174656b207a65207374616e646172646f7765676f2077656ab663696120"
        "646f206b6174616c6f677520494d4150",
        "iso-8859-2");
    // A betűkészlet nyújtása, mint PangoStretch, például: PANGO_STRETCH_CONDENSED
    row("Hungarian in ISO-8859-2 reads the same in Windows-1250, which comes first",
        "4120626574fb6be9737a6c6574206e79fa6a74e173612c206d696e742050616e676f537472657463682c2070"
        "e96c64e1756c3a2050414e474f5f535452455443485f434f4e44454e534544",
        "cp1250");
    // Attente de la disponibilité d’un verrou ...
    row("French in Windows-1252 stays Windows-1252",
        "417474656e7465206465206c6120646973706f6e6962696c6974e9206492756e20766572726f75202e2e2e",
        "cp1252");
    // Setze nächste Transaktions-ID und -epoche im neuen Cluster
    row("German in Latin-1 stays Latin-1",
        "5365747a65206ee46368737465205472616e73616b74696f6e732d494420756e64202d65706f63686520696d"
        "206e6575656e20436c7573746572",
        "latin-1");
    // no hay una línea en pg_hba.conf para «%s», usuario «%s», base de datos «%s», %s
    row("Spanish in Latin-1 stays Latin-1",
        "6e6f2068617920756e61206ced6e656120656e2070675f6862612e636f6e66207061726120ab2573bb2c2075"
        "73756172696f20ab2573bb2c2062617365206465206461746f7320ab2573bb2c202573",
        "latin-1");
    // заповнення вирівнювання (%lu байти) не є кратним до %ld
    row("Ukrainian in KOI8-U, not KOI8-R",
        "dac1d0cfd7cec5ceced120d7c9d2a6d7cec0d7c1ceced12028256c7520c2c1cad4c92920cec520a420cbd2c1"
        "d4cec9cd20c4cf20256c64",
        "koi8-u");
    // некорректное выравнивание смещения CRC для файла "%s"
    row("Russian in KOI8-R",
        "cec5cbcfd2d2c5cbd4cecfc520d7d9d2c1d7cec9d7c1cec9c520d3cdc5ddc5cec9d12043524320c4ccd120c6"
        "c1caccc12022257322",
        "koi8-r");
    // некорректное выравнивание смещения CRC для файла "%s"
    row("Russian in Windows-1251",
        "ede5eaeef0f0e5eaf2edeee520e2fbf0e0e2ede8e2e0ede8e520f1ece5f9e5ede8ff2043524320e4ebff20f4"
        "e0e9ebe02022257322",
        "cp1251");
    // неочакван аргумент за бинарен условен оператор
    row("Bulgarian in ISO-8859-5",
        "ddd5dee7d0dad2d0dd20d0e0d3e3dcd5dde220d7d020d1d8ddd0e0d5dd20e3e1dbded2d5dd20dedfd5e0d0e2"
        "dee0",
        "iso-8859-5");
    // некорректное выравнивание смещения CRC для файла "%s"
    row("Russian in CP866",
        "ada5aaaee0e0a5aae2adaea520a2ebe0a0a2ada8a2a0ada8a520e1aca5e9a5ada8ef2043524320a4abef20e4"
        "a0a9aba02022257322",
        "cp866");
    // -p PATH-TO-POSTGRES    κανονικά δεν είναι απαραίτητο
    row("Greek in ISO-8859-7 without the letters where it differs from Windows-1253",
        "2d7020504154482d544f2d504f53544752455320202020eae1edefede9eadc20e4e5ed20e5dfede1e920e1f0"
        "e1f1e1dff4e7f4ef",
        "cp1253");
    // %s: Άγνωστος τύπος αρχείου '%c', εκτέλεση της diff ως κανονικό αρχείο
    row("Greek in Windows-1253",
        "25733a20a2e3edf9f3f4eff220f4fdf0eff220e1f1f7e5dfeff520272563272c20e5eaf4ddebe5f3e720f4e7"
        "f2206469666620f9f220eae1edefede9eafc20e1f1f7e5dfef",
        "cp1253");
    // '%s' anahtarı için ssh parmak izi alınamadı
    row("Turkish in Windows-1254",
        "2725732720616e6168746172fd2069e7696e20737368207061726d616b20697a6920616cfd6e616d6164fd",
        "cp1254");
    // Šiuo metu naudojamas failų išvedimo filtras
    row("Lithuanian in Windows-1257",
        "d069756f206d657475206e6175646f6a616d6173206661696cf82069f0766564696d6f2066696c74726173",
        "cp1257");
    // הממלכה המאוחדת של בריטניה הגדולה וצפון אירנלד
    row("Hebrew in Windows-1255",
        "e4eeeeecebe420e4eee0e5e7e3fa20f9ec20e1f8e9e8f0e9e420e4e2e3e5ece420e5f6f4e5ef20e0e9f8f0ec"
        "e3",
        "cp1255");
    // قائمة بالأشخاص الذي شاركوا بأعمال فنية للبرنامج
    row("Arabic in Windows-1256",
        "dec7c6e3c920c8c7e1c3d4cec7d520c7e1d0ed20d4c7d1dfe6c720c8c3dae3c7e120dde4edc920e1e1c8d1e4"
        "c7e3cc",
        "cp1256");
    // เซิร์ฟเวอร์ปฏิเสธการเชื่อมต่อโดยรายงานว่า: %s
    row("Thai in CP874",
        "e0abd4c3ecbfe0c7cdc3ecbbafd4e0cab8a1d2c3e0aad7e8cdc1b5e8cde2b4c2c3d2c2a7d2b9c7e8d23a2025"
        "73",
        "cp874");
    // git fsmonitor--daemon run [<các tùy chọn>]
    row("Vietnamese in Windows-1258",
        "6769742066736d6f6e69746f722d2d6461656d6f6e2072756e205b3c63e1632074f9792063686ff26e3e5d",
        "cp1258");
    // 関数 '%s' を含むファイル または 関数 '%s' を含むファイルは -fpic/-fPIC
    // 付きでコンパイルされていません
    row("Japanese in Shift_JIS",
        "8ad6909420272573272082f08adc82de837483408343838b2082dc82bd82cd208ad6909420272573272082f0"
        "8adc82de837483408343838b82cd202d667069632f2d6650494320957482ab82c58352839383708343838b82"
        "b382ea82c482a282dc82b982f1",
        "shift_jis");
    // 関数 '%s' を含むファイル または 関数 '%s' を含むファイルは -fpic/-fPIC
    // 付きでコンパイルされていません
    row("Japanese in EUC-JP",
        "b4d8bff4202725732720a4f2b4dea4e0a5d5a5a1a5a4a5eb20a4dea4bfa4cf20b4d8bff4202725732720a4f2"
        "b4dea4e0a5d5a5a1a5a4a5eba4cf202d667069632f2d6650494320c9d5a4ada4c7a5b3a5f3a5d1a5a4a5eba4"
        "b5a4eca4c6a4a4a4dea4bba4f3",
        "euc-jp");
    // -c, --core-files       允许postgres进程产生核心文件
    row("Chinese in GBK",
        "2d632c202d2d636f72652d66696c657320202020202020d4cad0ed706f737467726573bdf8b3ccb2fac9faba"
        "cbd0c4cec4bcfe",
        "gb2312");
    // -c, --core-files       允许postgres进程产生核心文件
    row("Chinese in GB2312, which GBK extends",
        "2d632c202d2d636f72652d66696c657320202020202020d4cad0ed706f737467726573bdf8b3ccb2fac9faba"
        "cbd0c4cec4bcfe",
        "gb2312");
    // 衝突（%1$s）：在 %3$s 中有一個名為 %2$s 的目錄。以 %5$s 為名新增 %4$s
    row("Chinese in Big5",
        "bdc4acf0a15d25312473a15ea147a662202533247320a4a4a6b3a440add3a657acb0202532247320aabaa5d8"
        "bffda143a548202535247320acb0a657b773bc572025342473",
        "big5");
    // %s 명령은 디버깅을 위해 PostgreSQL 미리 쓰기 로그(WAL)를 분석합니다.
    row("Korean in EUC-KR",
        "257320b8edb7c9c0ba20b5f0b9f6b1ebc0bb20c0a7c7d820506f737467726553514c20b9ccb8ae20beb2b1e2"
        "20b7ceb1d72857414c29b8a620bad0bcaec7d5b4cfb4d92e",
        "euc-kr");

    // Инициализация, обновление или просмотр подмодулей
    row("Russian in Mac Cyrillic, not Windows-1251",
        "88ede8f6e8e0ebe8e7e0f6e8df2c20eee1edeee2ebe5ede8e520e8ebe820eff0eef1eceef2f020efeee4ec"
        "eee4f3ebe5e9",
        "mac-cyrillic");

    // Katakana alone, full width and half width: no kana or kanji to give Japanese away.
    // プロバイダ ログアウト バスエラー
    row("full-width Katakana only in Shift_JIS",
        "8376838d836f8343835f20838d834f834183458367208376838c835683878374",
        "shift_jis");
    // ﾛｸﾞｱｳﾄ ﾊﾞｽｴﾗｰ ﾌﾟﾚｼｮﾌ
    row("half-width Katakana only in Shift_JIS",
        "dbb8deb1b3c420cadebdb4d7b020ccdfdabcaecc",
        "shift_jis");
}

void TestLegacyDetect::best()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    QCOMPARE(legacy_detect::best(bytes).value_or(QStringLiteral("(none)")), encoding);
    // The answer is among the best three readings, and the first.
    const QList<legacy_detect::Guess> top = legacy_detect::rank(bytes, 3);
    QVERIFY(!top.isEmpty());
    QCOMPARE(top.first().id, encoding);
}

// What opened as Latin-1 or Windows-1252 before the ranking still does: short or odd Western
// bytes are never convincing enough to give another reading.
void TestLegacyDetect::western_files_detect_as_before_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");

    const auto row = [](const char *name, const QByteArray &bytes, const char *encoding) {
        QTest::newRow(name) << bytes << QString::fromLatin1(encoding);
    };
    const auto hex = [](const char *digits) {
        return QByteArray::fromHex(digits);
    };
    const auto cp1252 = [](const char16_t *text) {
        return text_codec::encode(QString::fromUtf16(text), QStringLiteral("cp1252")).value();
    };
    row("Windows-1252, even byte count", hex("636166e9e9"), "latin-1");
    row("Windows-1252 quotes around a word", hex("93416294"), "cp1252");
    row("French line with a euro sign", cp1252(u"Prix : 10 \u20ac \u2013 caf\u00e9"), "cp1252");
    row("unpaired surrogate pair of bytes", hex("00d84100"), "latin-1");
    row("UTF-8-encoded surrogate", hex("eda08041"), "cp1252");
    row("a euro sign and digits", hex("803130"), "cp1252");
    row("byte 81 among quotes", hex("819341"), "latin-1");
    row("byte 9D with a euro sign", hex("80319d"), "latin-1");
    row("quote after a long ASCII run", QByteArray(100, 'x') + '\x93', "cp1252");
    row("lone byte 8F after a long ASCII run", QByteArray(100, 'x') + '\x8f', "latin-1");
    row("one accented letter", QByteArrayLiteral("caf\xe9"), "latin-1");
    row("French with typographic apostrophes",
        cp1252(u"Il n’est pas possible d’ouvrir « %s » : l’opération a "
               u"échoué."),
        "cp1252");
    row("German with low-high quotes and a dash",
        cp1252(u"Die Datei „%s“ konnte nicht geöffnet werden – Überprüfen "
               u"Sie die Rechte."),
        "cp1252");
}

void TestLegacyDetect::western_files_detect_as_before()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    QCOMPARE(legacy_detect::western_fallback(bytes), encoding);
    QCOMPARE(legacy_detect::best(bytes).value_or(encoding), encoding);
}

void TestLegacyDetect::rank_lists_distinct_catalogue_readings()
{
    // некорректное выравнивание: Windows-1251
    const QByteArray bytes
        = QByteArray::fromHex("ede5eaeef0f0e5eaf2edeee520e2fbf0e0e2ede8e2e0ede8e5");
    const QList<legacy_detect::Guess> guesses = legacy_detect::rank(bytes, 100);
    QStringList ids;
    for (const legacy_detect::Guess &guess : guesses) {
        QVERIFY2(guess.id == QLatin1String("latin-1") || guess.id == QLatin1String("cp1252")
                     || find_legacy_encoding(guess.id),
                 qPrintable(guess.id));
        QVERIFY2(!ids.contains(guess.id), qPrintable(guess.id));
        ids << guess.id;
    }
    QCOMPARE(ids.first(), QStringLiteral("cp1251"));
    QCOMPARE(guesses.first().language, QStringLiteral("ru"));
    for (qsizetype i = 1; i < guesses.size(); ++i)
        QVERIFY(guesses[i - 1].score >= guesses[i].score);
    QCOMPARE(legacy_detect::rank(bytes, 2).size(), 2);
}

void TestLegacyDetect::large_input_is_sampled()
{
    // A 50 MB Windows-1251 file whose middle is Windows-1251 too: the answer holds, quickly.
    const QByteArray line
        = QByteArray::fromHex("ede5eaeef0f0e5eaf2edeee520e2fbf0e0e2ede8e2e0ede8e50a");
    const QByteArray bytes = line.repeated(50 * 1024 * 1024 / line.size());
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(legacy_detect::best(bytes).value_or(QString()), QStringLiteral("cp1251"));
    QVERIFY2(timer.elapsed() < 5000, "detection on 50 MB should read only a sample");
}

QTEST_GUILESS_MAIN(TestLegacyDetect)
#include "tst_legacydetect.moc"
