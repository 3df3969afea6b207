// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Traces of a wrong decoding in a text, and the texts that list and report them.
namespace encoding_issues {

struct EncodingIssue
{
    QString kind;
    QString description;
    qsizetype count = 0;

    bool operator==(const EncodingIssue &) const = default;
};

enum class Severity { info, warning, critical };

Severity severity_of(qsizetype count);
// "🔴", "🟡" or "⚠️".
QString list_mark(Severity severity);
// "CRITICAL", "WARNING" or "INFO".
QString report_word(Severity severity);

// U+0A0D U+0D00: what UTF-16 line endings leave behind when their bytes are misread.
QString marker_pair();

// A mojibake sequence, what it was meant to be and how detection names it.
struct MojibakePattern
{
    QString pattern;
    QString replacement;
    QString description;
};
// The six patterns in the order detection lists them and repair replaces them.
const QList<MojibakePattern> &mojibake_patterns();

// Where `text` holds a Hangul, Malayalam or Gurmukhi character that looks like a UTF-16 text read
// byte by byte rather than a letter: a character of those ranges (but for the two of the marker
// pair) that stands alone, between two neighbours that are each an ASCII letter or digit, a NUL
// or a character of another of the three scripts, in a text that holds fewer letters of its
// script than ASCII letters. Letters that form words, or a text written in that script, are
// never suspicious. Unit offsets, ascending.
QList<qsizetype> suspicious_units(QStringView text);

// Every issue of `text`, in check order: marker pairs, NULs, mixed line endings, suspicious
// characters, a leading byte-order mark, then one issue per mojibake pattern present. Counts and
// positions are in code points. One pass over the text.
QList<EncodingIssue> detect(const QString &text);

// "{mark} {kind}: {description}", one row of the issue list.
QString row_text(const EncodingIssue &issue);
// The text of the details box of one issue.
QString details_text(const EncodingIssue &issue);
// The plain-text report copied to the clipboard: lines joined by LF, none after the last.
QString report(const QString &display_name, const QList<EncodingIssue> &issues);

} // namespace encoding_issues
