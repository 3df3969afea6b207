// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "app/splash.h"
#include "editor/codeeditor.h"
#include "output/hashing.h"
#include "pytools/consolecommandlines.h"
#include "repair/encodingissues.h"
#include "search/searchranges.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QHash>
#include <QTest>
#include <QTranslator>

namespace {

// A translator from a table instead of a compiled catalogue: it answers exactly the
// (context, source) pairs it holds, so a text only comes out translated when the code asks with
// the context and the source text the table names.
class TableTranslator : public QTranslator
{
public:
    void add(const QString &context, const QString &source, const QString &translation)
    {
        // The NUL between the two parts keeps pairs apart that would otherwise run together: "ab"
        // with "c" and "a" with "bc" give different keys. Adding the same pair again replaces its
        // translation.
        _entries.insert(context + QChar(0) + source, translation);
    }

    // QCoreApplication::installTranslator() returns false for a translator that reports itself
    // empty. The base class looks at its loaded catalogue, which does not exist here, so without
    // this override the QVERIFY around the installation would fail.
    bool isEmpty() const override { return _entries.isEmpty(); }

    QString translate(const char *context,
                      const char *source,
                      const char *disambiguation,
                      int n) const override
    {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        // A pair that is not in the table gives a null string, which Qt takes as "no translation"
        // and answers with the source text. Texts other than the one under test therefore stay as
        // they are.
        return _entries.value(QString::fromUtf8(context) + QChar(0) + QString::fromUtf8(source));
    }

private:
    QHash<QString, QString> _entries;
};

// The text a user would see from the unit named `which`.
QString shown_text(const QString &which)
{
    // Each branch calls the code under test afresh, so the text is built under whatever translator
    // is installed at that moment. The arguments are fixed here and the expected texts depend on
    // them: 3 matches, 2 errors, "sha256".
    if (which == QLatin1String("search status"))
        return search_ranges::found_status_text(3);
    if (which == QLatin1String("splash"))
        return create_splash().messages.value(0);
    if (which == QLatin1String("run blocked"))
        return console_command_lines::errors_status(2);
    if (which == QLatin1String("mojibake")) {
        // U+00C3 U+00A9 is what the UTF-8 bytes C3 A9 of "é" become when read as Latin-1.
        const QList<encoding_issues::EncodingIssue> issues
            = encoding_issues::detect(QStringLiteral("caf\u00C3\u00A9"));
        return issues.isEmpty() ? QString() : issues.last().description;
    }
    if (which == QLatin1String("untitled"))
        return CodeEditor::title_for(QString(), false);
    if (which == QLatin1String("hash status"))
        return hashing::copied_status(QStringLiteral("sha256"));
    // A misspelt unit name ends here. The null string differs from every expected text, so such a
    // row fails at the comparison instead of passing unnoticed.
    return QString();
}

} // namespace

class TestTranslation : public QObject
{
    Q_OBJECT
private slots:
    void texts_follow_the_installed_translator_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("translation");
        QTest::addColumn<QString>("expected");
        // If the number went in before the lookup, the code would ask for "Found 3
        // occurrence(s)..." and miss the entry. Only a lookup with %1 still in place can give "3
        // Treffer.".
        QTest::newRow("search status, placeholder filled after translating")
            << QStringLiteral("search status") << QStringLiteral("search")
            << QStringLiteral("Found %1 occurrence(s). Use Find Next/Previous to navigate.")
            << QStringLiteral("%1 Treffer.") << QStringLiteral("3 Treffer.");
        QTest::newRow("first splash message")
            << QStringLiteral("splash") << QStringLiteral("app")
            << QStringLiteral("Loading Vexlin...") << QStringLiteral("Lade Vexlin\u2026")
            << QStringLiteral("Lade Vexlin\u2026");
        QTest::newRow("run refused: plural sentence with emoji in the source")
            << QStringLiteral("run blocked") << QStringLiteral("pytools")
            << QStringLiteral("\u26A0\uFE0F Cannot run: %1 syntax errors found")
            << QStringLiteral("\u26A0\uFE0F Abbruch: %1 Syntaxfehler")
            << QStringLiteral("\u26A0\uFE0F Abbruch: 2 Syntaxfehler");
        // The pattern table is built once; its descriptions must still follow the translator.
        QTest::newRow("mojibake description looked up when detected")
            << QStringLiteral("mojibake") << QStringLiteral("repair")
            << QStringLiteral("Accented \u00E9 misencoded")
            << QStringLiteral("\u00E9 falsch kodiert")
            << QStringLiteral("\u00E9 falsch kodiert: 1 instances of \"\u00C3\u00A9\"");
        QTest::newRow("title of a document without a path")
            << QStringLiteral("untitled") << QStringLiteral("CodeEditor")
            << QStringLiteral("Untitled") << QStringLiteral("Unbenannt")
            << QStringLiteral("Unbenannt");
        // The unit is called with "sha256" but the expected text has "SHA256": the algorithm name
        // is upper-cased before it fills %1.
        QTest::newRow("digest status")
            << QStringLiteral("hash status") << QStringLiteral("output")
            << QStringLiteral("%1 copied to clipboard") << QStringLiteral("%1 kopiert")
            << QStringLiteral("SHA256 kopiert");
    }

    void texts_follow_the_installed_translator()
    {
        QFETCH(QString, which);
        QFETCH(QString, context);
        QFETCH(QString, source);
        QFETCH(QString, translation);
        QFETCH(QString, expected);
        // The text without the translator is the baseline. It must differ from the expected one,
        // or the row would pass even if the translator were never asked.
        const QString untranslated = shown_text(which);
        QVERIFY(untranslated != expected);

        TableTranslator translator;
        translator.add(context, source, translation);
        QVERIFY(QCoreApplication::installTranslator(&translator));
        const QString translated = shown_text(which);
        // Removed before the comparisons, because a failing QCOMPARE returns from the function at
        // once, and because the last check needs the translator gone.
        QCoreApplication::removeTranslator(&translator);

        QCOMPARE(translated, expected);
        // Asking once more shows that the translated text was not kept from the call before: with
        // the translator removed, the source text must come back.
        QCOMPARE(shown_text(which), untranslated);
    }
};

VEXLIN_TEST_MAIN(TestTranslation)
#include "tst_translation.moc"
