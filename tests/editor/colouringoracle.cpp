// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "colouringoracle.h"

#include <QSet>

using python_colouring::Application;
using python_colouring::LineColouring;
using python_colouring::Role;

// Colours one line of Python with regular expressions compiled once, Unicode-aware, and returns a
// list of ranges with the state for the next line. Passes add to the list in a fixed order: the
// tail of an open triple-quoted string, decorators, strings, numbers, words, calls and last the
// comment. Ranges may overlap, and whoever applies them in list order lets the later one win, so
// the order of the passes is part of the result. Lines must be coloured from top to bottom, each
// given the state returned for the one before.
static QRegularExpression unicode_pattern(const QString &pattern)
{
    QRegularExpression re(pattern, QRegularExpression::UseUnicodePropertiesOption);
    Q_ASSERT(re.isValid());
    return re;
}

// In the opener pattern the triple quotes come before the single ones, or ''' would be read as an
// empty string and a stray quote. The call pattern only looks ahead at the bracket, so the range
// covers the name alone. With Unicode properties on, an accented letter counts as a word
// character, so the 1 in "é1" is not a number.
ColouringOracle::ColouringOracle()
    : _decorator(unicode_pattern(QStringLiteral(R"re(@[A-Za-z_][A-Za-z0-9_\.]*)re")))
    , _comment(unicode_pattern(QStringLiteral(R"re(#[^\n]*)re")))
    , _opener(unicode_pattern(
          QStringLiteral(R"re((?P<p>[fF]?)((?P<ts>'''|\"\"\")|(?P<s>')|(?P<d>\")))re")))
    , _number(unicode_pattern(QStringLiteral(
          R"re(\b(0[xX][0-9a-fA-F_]+|0[bB][01_]+|0[oO][0-7_]+|\d[\d_]*(?:\.\d[\d_]*)?(?:[eE][+-]?\d[\d_]*)?)\b)re")))
    , _word(unicode_pattern(QStringLiteral(R"re(\b[A-Za-z_][A-Za-z0-9_]*\b)re")))
    , _call(unicode_pattern(QStringLiteral(R"re(\b[A-Za-z_][A-Za-z0-9_]*(?=\())re")))
{}

// PCRE2 refuses a subject with an unpaired surrogate outright; U+FFFD, one unit long and no word
// character either, stands in for it so that the rest of the line still matches.
static QString without_unpaired_surrogates(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A proper pair is stepped over as a whole. Without the extra step its low half would look
        // unpaired on the next turn and be replaced.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

// The end is exclusive here, while the stored range holds a length. An empty line inside a
// triple-quoted string gives a range of length 0.
static void add(LineColouring &result, qsizetype start, qsizetype end, Role role)
{
    result.applications.append(Application{int(start), int(end - start), role});
}

// Must run after the string's own range has been added, so that the braces lie on top of it.
static void f_braces(LineColouring &result, const QString &text, qsizetype start, qsizetype end)
{
    for (qsizetype i = start; i < end; ++i) {
        if (text.at(i) == QLatin1Char('{') || text.at(i) == QLatin1Char('}'))
            add(result, i, i + 1, Role::Regex);
    }
}

LineColouring ColouringOracle::colour_line(const QString &line, int previous_state) const
{
    const QString text = without_unpaired_surrogates(line);
    const qsizetype n = text.size();
    const QString single_triple = QStringLiteral("'''");
    const QString double_triple = QStringLiteral("\"\"\"");
    LineColouring result;

    // QSyntaxHighlighter reports -1 as the state before the first line, which here means that no
    // string is open.
    const int start_state = previous_state == -1 ? python_colouring::STATE_NONE : previous_state;
    qsizetype p = 0;
    if (start_state == python_colouring::STATE_TRIPLE_S
        || start_state == python_colouring::STATE_TRIPLE_D) {
        const QString &delimiter
            = start_state == python_colouring::STATE_TRIPLE_S ? single_triple : double_triple;
        const qsizetype e = text.indexOf(delimiter);
        // Without a closing delimiter the whole line is string and the state passes on unchanged.
        // No other pass runs.
        if (e < 0) {
            add(result, 0, n, Role::String);
            result.state = start_state;
            return result;
        }
        // The three closing quotes belong to the string. For end""" + x the delimiter is found at
        // 3, so the range is 0 to 6 and p becomes 6.
        add(result, 0, e + 3, Role::String);
        p = e + 3;
    }

    for (auto it = _decorator.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        add(result, m.capturedStart(), m.capturedEnd(), Role::Deco);
    }

    // The search starts at p, so a # in the tail of the continued string does not begin a comment.
    // The range is added only at the end.
    const QRegularExpressionMatch comment = _comment.match(text, p);
    const qsizetype c = comment.hasMatch() ? comment.capturedStart() : -1;

    qsizetype q = p;
    while (q < n) {
        const QRegularExpressionMatch m = _opener.match(text, q);
        if (!m.hasMatch())
            break;
        const qsizetype s = m.capturedStart();
        const qsizetype prefix = m.capturedLength(QStringLiteral("p"));
        const QString triple = m.captured(QStringLiteral("ts"));
        if (!triple.isEmpty()) {
            // The search starts behind the opening quotes so that they cannot close themselves. In
            // x = f"""a""" the opener is at 4, the search starts at 8 and finds 9, and the range
            // is 4 to 12.
            const qsizetype e = text.indexOf(triple, s + prefix + 3);
            // The string stays open past the end of the line. Returning here skips the passes
            // below, and the state records which kind of quote must close it.
            if (e < 0) {
                add(result, s, n, Role::String);
                result.state = triple == single_triple ? python_colouring::STATE_TRIPLE_S
                                                       : python_colouring::STATE_TRIPLE_D;
                return result;
            }
            add(result, s, e + 3, Role::String);
            if (prefix > 0)
                f_braces(result, text, s, e + 3);
            q = e + 3;
        } else {
            const QChar quote
                = m.hasCaptured(QStringLiteral("s")) ? QLatin1Char('\'') : QLatin1Char('"');
            qsizetype j = s + prefix + 1;
            bool closed = false;
            while (j < n && !closed) {
                // A backslash takes the next character with it, so an escaped quote does not close
                // the string.
                if (text.at(j) == QLatin1Char('\\')) {
                    j += 2;
                } else {
                    closed = text.at(j) == quote;
                    ++j;
                }
            }
            j = std::min(j, n);
            add(result, s, j, Role::String);
            if (prefix > 0)
                f_braces(result, text, s, j);
            q = j;
        }
    }

    // This and the next two passes search the whole line again, so their ranges can also fall on
    // text already marked as string and then come later in the list.
    for (auto it = _number.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        add(result, m.capturedStart(), m.capturedEnd(), Role::Number);
    }
    const QSet<QString> &keywords = python_colouring::keywords();
    const QSet<QString> &builtins = python_colouring::builtin_names();
    for (auto it = _word.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // A word found in both sets counts as a keyword, and a word in neither gets no range.
        if (keywords.contains(m.captured()))
            add(result, m.capturedStart(), m.capturedEnd(), Role::Kw);
        else if (builtins.contains(m.captured()))
            add(result, m.capturedStart(), m.capturedEnd(), Role::Type);
    }
    // Runs after the words, so a keyword or built-in name directly before a bracket ends up with
    // the function colour on top.
    for (auto it = _call.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        add(result, m.capturedStart(), m.capturedEnd(), Role::Func);
    }
    // Added last, so that it covers whatever earlier passes marked from the # onwards.
    if (c >= 0)
        add(result, c, n, Role::Comment);
    result.state = python_colouring::STATE_NONE;
    return result;
}
