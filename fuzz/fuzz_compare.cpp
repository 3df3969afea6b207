// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "compare/linecompare.h"
#include "fuzzsupport.h"

// The line comparison on arbitrary pairs of documents: which lines differ, which side
// highlights them and where, and that the comparison is symmetric.

namespace {

using fuzz_support::escaped;
using line_compare::Comparison;
using line_compare::Side;

// Looks the character up in a fixed list of its own, and the entry point requires
// is_trailing_space() to agree on every character of the input lines.
bool _is_trailing_space(char16_t c)
{
    static const QString spaces = QStringLiteral(
        u"\t\n\u000B\u000C\r\u001C\u001D\u001E\u001F \u0085\u00A0\u1680\u2000\u2001\u2002\u2003"
        u"\u2004\u2005\u2006\u2007\u2008\u2009\u200A\u2028\u2029\u202F\u205F\u3000");
    return spaces.contains(QChar(c));
}

// Moves the end back over listed spaces and leaves leading ones alone. A line made up only of such
// spaces becomes empty.
QString _trimmed(const QString &line)
{
    qsizetype end = line.size();
    while (end > 0 && _is_trailing_space(line[end - 1].unicode()))
        --end;
    return line.left(end);
}

QString _describe(const QStringList &left, const QStringList &right, const Comparison &c)
{
    const auto side = [](const Side &s) {
        QStringList parts;
        // Stops at the shorter list, because the description is built before the two sizes are
        // known to match.
        for (qsizetype i = 0; i < s.lines.size() && i < s.ranges.size(); ++i)
            parts.append(QStringLiteral("%1@%2+%3")
                             .arg(s.lines[i])
                             .arg(s.ranges[i].first)
                             .arg(s.ranges[i].second));
        return parts.join(QLatin1Char(' '));
    };
    return QStringLiteral("left \"%1\" right \"%2\": differs %3, left [%4], right [%5]")
        .arg(escaped(left.join(QLatin1Char('|'))),
             escaped(right.join(QLatin1Char('|'))),
             QString::number(c.differs),
             side(c.left),
             side(c.right));
}

// The lines one side highlights, and for each the whole-line range in the document that holds
// `lines` joined by line breaks.
void _check_side(const QStringList &lines,
                 const QStringList &other,
                 const Side &side,
                 const QString &account)
{
    // A line is expected when its trimmed text differs from its counterpart and is not empty; a
    // missing counterpart counts as empty. With lines "a", "b ", " " against the single line "a",
    // only index 1 is expected, since the last line trims to nothing.
    QList<int> expected;
    for (int k = 0; k < lines.size(); ++k) {
        const QString mine = _trimmed(lines[k]);
        const QString theirs = k < other.size() ? _trimmed(other[k]) : QString();
        if (mine != theirs && !mine.isEmpty())
            expected.append(k);
    }
    // Comes before the loop, which uses these numbers as indexes into the lines.
    FUZZ_REQUIRE(side.lines == expected, account);
    FUZZ_REQUIRE(side.ranges.size() == side.lines.size(), account);
    const QString document = lines.join(QLatin1Char('\n'));
    for (qsizetype i = 0; i < side.lines.size(); ++i) {
        const int k = side.lines[i];
        const auto [offset, length] = side.ranges[i];
        const QString covered = k == 0 ? lines[0] : QLatin1Char('\n') + lines[k];
        // sliced() needs a range inside the document, so the bounds are tested first.
        FUZZ_REQUIRE(offset >= 0 && offset + length <= document.size(), account);
        FUZZ_REQUIRE(QStringView(document).sliced(offset, length) == covered, account);
    }
}

} // namespace

// Bit 0 of the first byte chooses between two independent documents and two nearly equal ones; the
// remaining bytes are split into the two texts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QList<QByteArray> parts
        = fuzz_support::fields(fuzz_support::input(data + 1, size - 1), 2);
    const QStringList left = fuzz_support::text_from_bytes(parts[0]).split(QLatin1Char('\n'));
    QStringList right = fuzz_support::text_from_bytes(parts[1]).split(QLatin1Char('\n'));
    // Mostly equal documents: the left one with the right field's text after each line.
    if (data[0] & 1) {
        // The field was split at its line breaks, so the joined tail holds none and the right
        // document keeps the left one's line count. A tail of trailing spaces alone must compare
        // as equal.
        const QString tail = right.join(QString());
        right = left;
        for (QString &line : right)
            line += tail;
    }

    for (const QString &line : left + right) {
        const QStringView trimmed = line_compare::trimmed_end(line);
        FUZZ_REQUIRE(trimmed == _trimmed(line), escaped(line));
        for (const QChar c : line)
            FUZZ_REQUIRE(line_compare::is_trailing_space(c) == _is_trailing_space(c.unicode()),
                         escaped(QString(c)));
    }

    const Comparison comparison = line_compare::compare(left, right);
    const QString account = _describe(left, right, comparison);
    bool differs = false;
    // value() gives an empty string past the end, so extra blank lines do not make documents
    // differ: "a" equals "a" followed by " ".
    for (qsizetype k = 0; k < std::max(left.size(), right.size()); ++k)
        differs = differs || _trimmed(left.value(k)) != _trimmed(right.value(k));
    FUZZ_REQUIRE(comparison.differs == differs, account);
    // One side can still be without highlights: "a" against an empty line marks only the left, as
    // blank lines are not expected in either list.
    if (differs) {
        _check_side(left, right, comparison.left, account);
        _check_side(right, left, comparison.right, account);
    } else {
        FUZZ_REQUIRE(comparison.left.lines.isEmpty() && comparison.right.lines.isEmpty(), account);
        FUZZ_REQUIRE(comparison.left.ranges.isEmpty() && comparison.right.ranges.isEmpty(),
                     account);
    }

    // Exchanging the arguments must exchange the sides and leave the verdict as it was.
    const Comparison swapped = line_compare::compare(right, left);
    FUZZ_REQUIRE(swapped.differs == comparison.differs
                     && swapped.left.lines == comparison.right.lines
                     && swapped.left.ranges == comparison.right.ranges
                     && swapped.right.ranges == comparison.left.ranges,
                 account);
    // A document never differs from itself, whatever spaces or blank lines it holds.
    FUZZ_REQUIRE(!line_compare::compare(left, left).differs, account);
    return 0;
}
