// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "editor/pythoncolouring.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <string>

namespace python_colouring {

namespace {

// Each scanner below accepts exactly what its pattern accepts; a regular-expression engine
// spends most of a line on match objects and on retrying starts inside words, which these
// scanners skip because they know where a match can begin.

enum : quint8 {
    WORD = 1,        // \w among ASCII
    IDENT_START = 2, // [A-Za-z_]
    DIGIT = 4,       // [0-9]
    DECO = 8,        // [A-Za-z0-9_\.]
    HEX = 16,        // [0-9a-fA-F_]
    BIN = 32,        // [01_]
    OCT = 64,        // [0-7_]
};

constexpr std::array<quint8, 128> make_ascii_classes()
{
    std::array<quint8, 128> table{};
    for (int c = 0; c < 128; ++c) {
        const bool lower = c >= 'a' && c <= 'z';
        const bool upper = c >= 'A' && c <= 'Z';
        const bool digit = c >= '0' && c <= '9';
        const bool under = c == '_';
        quint8 k = 0;
        if (lower || upper || digit || under)
            k |= WORD | DECO;
        if (lower || upper || under)
            k |= IDENT_START;
        if (digit)
            k |= DIGIT;
        if (c == '.')
            k |= DECO;
        if (digit || under || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))
            k |= HEX;
        if (c == '0' || c == '1' || under)
            k |= BIN;
        if ((c >= '0' && c <= '7') || under)
            k |= OCT;
        table[c] = k;
    }
    return table;
}

constexpr std::array<quint8, 128> ascii_classes = make_ascii_classes();

inline bool ascii_has(char16_t c, quint8 klass)
{
    return c < 128 && (ascii_classes[c] & klass);
}

struct CodePoint
{
    char32_t value;
    int width;
};

// A surrogate pair is one character; an unpaired surrogate stays a character of its own whose
// category (Cs) is neither letter nor number.
inline CodePoint code_point_at(const char16_t *s, int n, int i)
{
    const char16_t c = s[i];
    if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1]))
        return {QChar::surrogateToUcs4(c, s[i + 1]), 2};
    return {c, 1};
}

inline bool is_word(char32_t c)
{
    return c < 128 ? (ascii_classes[c] & WORD) != 0 : QChar::isLetterOrNumber(c);
}

// True when a word character starts at i; the end of the line is no word character.
inline bool word_at(const char16_t *s, int n, int i)
{
    if (i >= n)
        return false;
    if (s[i] < 128)
        return ascii_classes[s[i]] & WORD;
    return is_word(code_point_at(s, n, i).value);
}

// Width of the decimal digit (\d) starting at i, 0 when there is none.
inline int digit_width_at(const char16_t *s, int n, int i)
{
    if (i >= n)
        return 0;
    if (s[i] < 128)
        return (ascii_classes[s[i]] & DIGIT) ? 1 : 0;
    const CodePoint cp = code_point_at(s, n, i);
    return QChar::isDigit(cp.value) ? cp.width : 0;
}

// End of [\d_]* from i.
int skip_digit_run(const char16_t *s, int n, int i)
{
    while (i < n) {
        const char16_t c = s[i];
        if (c < 128) {
            if (!(ascii_classes[c] & DIGIT) && c != u'_')
                break;
            ++i;
        } else {
            const int width = digit_width_at(s, n, i);
            if (width == 0)
                break;
            i += width;
        }
    }
    return i;
}

// End of [eE][+-]?\d[\d_]* from i, -1 when it does not match there.
int exponent_end(const char16_t *s, int n, int i)
{
    if (i >= n || (s[i] != u'e' && s[i] != u'E'))
        return -1;
    int k = i + 1;
    if (k < n && (s[k] == u'+' || s[k] == u'-'))
        ++k;
    // Without a sign the digit would have to stand where the sign is, so backing off the
    // optional sign never helps.
    if (digit_width_at(s, n, k) == 0)
        return -1;
    return skip_digit_run(s, n, k);
}

// End of the number that starts at i (a digit that follows no word character), -1 when none
// does. Every run is taken whole: a shorter run is followed by a digit or "_", which neither
// continues the pattern nor gives the closing word boundary.
int match_number(const char16_t *s, int n, int i)
{
    if (s[i] == u'0' && i + 1 < n) {
        quint8 klass = 0;
        switch (s[i + 1]) {
        case u'x':
        case u'X':
            klass = HEX;
            break;
        case u'b':
        case u'B':
            klass = BIN;
            break;
        case u'o':
        case u'O':
            klass = OCT;
            break;
        default:
            break;
        }
        if (klass != 0) {
            // The decimal form cannot take over: its "0" is followed by a letter.
            int j = i + 2;
            while (j < n && ascii_has(s[j], klass))
                ++j;
            return j > i + 2 && !word_at(s, n, j) ? j : -1;
        }
    }
    const int integer_end = skip_digit_run(s, n, i);
    if (integer_end < n && s[integer_end] == u'.' && digit_width_at(s, n, integer_end + 1) > 0) {
        const int fraction_end = skip_digit_run(s, n, integer_end + 1);
        const int with_exponent = exponent_end(s, n, fraction_end);
        if (with_exponent >= 0 && !word_at(s, n, with_exponent))
            return with_exponent;
        if (!word_at(s, n, fraction_end))
            return fraction_end;
        // Without the fraction the number ends before the point, which is a word boundary.
        return integer_end;
    }
    const int with_exponent = exponent_end(s, n, integer_end);
    if (with_exponent >= 0 && !word_at(s, n, with_exponent))
        return with_exponent;
    return word_at(s, n, integer_end) ? -1 : integer_end;
}

// clang-format off
constexpr const char *keyword_list[] = {
    "False", "await", "else", "import", "pass", "None", "break", "except", "in", "raise", "True",
    "class", "finally", "is", "return", "and", "continue", "for", "lambda", "try", "as", "def",
    "from", "nonlocal", "while", "assert", "del", "global", "not", "with", "async", "elif", "if",
    "or", "yield"};

constexpr const char *builtin_list[] = {
    "abs", "dict", "help", "min", "setattr", "all", "dir", "hex", "next", "slice", "any",
    "divmod", "id", "object", "sorted", "ascii", "enumerate", "input", "oct", "staticmethod",
    "bin", "eval", "int", "open", "str", "bool", "exec", "isinstance", "ord", "sum", "bytearray",
    "filter", "issubclass", "pow", "super", "bytes", "float", "iter", "print", "tuple",
    "callable", "format", "len", "property", "type", "chr", "frozenset", "list", "range", "vars",
    "classmethod", "getattr", "locals", "repr", "zip", "compile", "globals", "map", "reversed",
    "__import__", "complex", "hasattr", "max", "round"};
// clang-format on

static_assert(std::size(keyword_list) == 35);
static_assert(std::size(builtin_list) == 64);

constexpr int word_count = int(std::size(keyword_list) + std::size(builtin_list));

constexpr int max_word_length = 15;

class WordTable
{
public:
    // Keywords and builtins, bucketed by length and first character.
    WordTable()
    {
        for (const char *word : keyword_list)
            _add(word, Role::Kw);
        for (const char *word : builtin_list)
            _add(word, Role::Type);
        std::sort(_entries.begin(), _entries.end(), [](const Entry &a, const Entry &b) {
            return _bucket(a.length, a.text[0]) < _bucket(b.length, b.text[0]);
        });
        int e = 0;
        for (int b = 0; b <= bucket_count; ++b) {
            while (e < word_count && _bucket(_entries[e].length, _entries[e].text[0]) < b)
                ++e;
            _first[b] = e;
        }
    }

    // The word is ASCII [A-Za-z_][A-Za-z0-9_]* here.
    Role role_of(const char16_t *word, int length) const
    {
        if (length > max_word_length)
            return Role::None;
        const int b = _bucket(length, char(word[0]));
        for (int e = _first[b]; e < _first[b + 1]; ++e) {
            const char *text = _entries[e].text;
            int k = 1;
            while (k < length && word[k] == char16_t(text[k]))
                ++k;
            if (k == length)
                return _entries[e].role;
        }
        return Role::None;
    }

private:
    static constexpr int bucket_count = (max_word_length + 1) * 128;

    static int _bucket(int length, char first) { return length * 128 + (first & 127); }

    struct Entry
    {
        const char *text = nullptr;
        int length = 0;
        Role role = Role::None;
    };

    void _add(const char *text, Role role)
    {
        _entries[_filled++] = {text, int(std::char_traits<char>::length(text)), role};
    }

    std::array<int, bucket_count + 1> _first{};
    std::array<Entry, word_count> _entries{};
    int _filled = 0;
};

const WordTable &word_table()
{
    static const WordTable table;
    return table;
}

void append(Applications &out, int start, int end, Role role)
{
    out.append(Application{start, end - start, role});
}

void _decorators(const char16_t *s, int n, Applications &out)
{
    const QStringView line(s, n);
    int from = 0;
    while (from < n) {
        const int at = int(line.indexOf(u'@', from));
        if (at < 0)
            return;
        if (at + 1 < n && ascii_has(s[at + 1], IDENT_START)) {
            int end = at + 2;
            while (end < n && ascii_has(s[end], DECO))
                ++end;
            append(out, at, end, Role::Deco);
            from = end;
        } else {
            from = at + 1;
        }
    }
}

// Every "{" and "}" in [start, end), one application per brace; braces are not paired.
void _f_braces(const char16_t *s, int start, int end, Applications &out)
{
    for (int i = start; i < end; ++i) {
        if (s[i] == u'{' || s[i] == u'}')
            out.append(Application{i, 1, Role::Regex});
    }
}

inline bool is_quote(char16_t c)
{
    return c == u'\'' || c == u'"';
}

// Colours the strings from q on. Returns the state of a triple-quoted string left open at the
// end of the line, STATE_NONE when every string closed.
int _strings(const char16_t *s, int n, int q, Applications &out)
{
    const QStringView line(s, n);
    while (q < n) {
        int quote_at = q;
        while (quote_at < n && !is_quote(s[quote_at]))
            ++quote_at;
        if (quote_at >= n)
            break;
        // An f or F right before the quote is the prefix, whatever stands before it.
        const bool prefixed = quote_at > q && (s[quote_at - 1] == u'f' || s[quote_at - 1] == u'F');
        const int start = prefixed ? quote_at - 1 : quote_at;
        const char16_t quote = s[quote_at];
        if (quote_at + 2 < n && s[quote_at + 1] == quote && s[quote_at + 2] == quote) {
            const QStringView delimiter
                = quote == u'\'' ? QStringView(u"'''") : QStringView(u"\"\"\"");
            const int close = int(line.indexOf(delimiter, quote_at + 3));
            if (close < 0) {
                append(out, start, n, Role::String);
                return quote == u'\'' ? STATE_TRIPLE_S : STATE_TRIPLE_D;
            }
            append(out, start, close + 3, Role::String);
            if (prefixed)
                _f_braces(s, start, close + 3, out);
            q = close + 3;
        } else {
            int j = quote_at + 1;
            while (j < n) {
                const char16_t c = s[j];
                if (c == u'\\') {
                    j += 2;
                    continue;
                }
                ++j;
                if (c == quote)
                    break;
            }
            j = std::min(j, n);
            append(out, start, j, Role::String);
            if (prefixed)
                _f_braces(s, start, j, out);
            q = j;
        }
    }
    return STATE_NONE;
}

// Numbers, words and calls in one walk over the word runs of the line. Each match of these
// patterns starts a run of word characters (its first character is one, and \b wants no word
// character before it), so only run starts are tried. A number may run on past its own run
// ("1.5", "2e+3"); a run start that a number already covered is not tried for a number again.
void _numbers_words_calls(
    const char16_t *s, int n, Applications &numbers, Applications &names, Applications &calls)
{
    const WordTable &table = word_table();
    bool previous_is_word = false;
    int number_resume = 0;
    int i = 0;
    while (i < n) {
        const char16_t c = s[i];
        if (c < 128) {
            const quint8 klass = ascii_classes[c];
            if (!(klass & WORD)) {
                previous_is_word = false;
                ++i;
                continue;
            }
            if (previous_is_word) {
                ++i;
                continue;
            }
            if (klass & DIGIT) {
                if (i >= number_resume) {
                    const int end = match_number(s, n, i);
                    if (end > i) {
                        append(numbers, i, end, Role::Number);
                        number_resume = end;
                    }
                }
                previous_is_word = true;
                ++i;
                continue;
            }
            int end = i + 1;
            while (end < n && ascii_has(s[end], WORD))
                ++end;
            // A name glued to a non-ASCII letter or digit has no word boundary at its end.
            if (!word_at(s, n, end)) {
                const Role role = table.role_of(s + i, end - i);
                if (role != Role::None)
                    append(names, i, end, role);
                if (end < n && s[end] == u'(')
                    append(calls, i, end, Role::Func);
            }
            previous_is_word = true;
            i = end;
            continue;
        }
        const CodePoint cp = code_point_at(s, n, i);
        if (!is_word(cp.value)) {
            previous_is_word = false;
        } else {
            if (!previous_is_word && i >= number_resume && QChar::isDigit(cp.value)) {
                const int end = match_number(s, n, i);
                if (end > i) {
                    append(numbers, i, end, Role::Number);
                    number_resume = end;
                }
            }
            previous_is_word = true;
        }
        i += cp.width;
    }
}

} // namespace

LineColouring colour_line(QStringView text, int previous_state)
{
    LineColouring result;
    Applications &out = result.applications;
    const char16_t *s = text.utf16();
    const int n = int(text.size());

    int p = 0;
    if (previous_state == STATE_TRIPLE_S || previous_state == STATE_TRIPLE_D) {
        const QStringView delimiter
            = previous_state == STATE_TRIPLE_S ? QStringView(u"'''") : QStringView(u"\"\"\"");
        const int close = int(text.indexOf(delimiter));
        if (close < 0) {
            append(out, 0, n, Role::String);
            result.state = previous_state;
            return result;
        }
        append(out, 0, close + 3, Role::String);
        p = close + 3;
    }

    _decorators(s, n, out);

    // The first "#" from p on starts the comment, inside a string or not; it is coloured last.
    const int comment = int(text.indexOf(u'#', p));

    const int open = _strings(s, n, p, out);
    if (open != STATE_NONE) {
        result.state = open;
        return result;
    }

    Applications names;
    Applications calls;
    _numbers_words_calls(s, n, out, names, calls);
    out.append(names.constData(), names.size());
    out.append(calls.constData(), calls.size());

    if (comment >= 0)
        append(out, comment, n, Role::Comment);
    result.state = STATE_NONE;
    return result;
}

QList<Role> resolve(const Applications &applications, int length)
{
    QList<Role> roles(length, Role::None);
    for (const Application &application : applications) {
        const int from = std::max(application.start, 0);
        const int to = std::min(application.start + application.length, length);
        for (int i = from; i < to; ++i)
            roles[i] = application.role;
    }
    return roles;
}

template<std::size_t N>
static QSet<QString> word_set(const char *const (&list)[N])
{
    QSet<QString> set;
    for (const char *word : list)
        set.insert(QString::fromLatin1(word));
    return set;
}

const QSet<QString> &keywords()
{
    static const QSet<QString> set = word_set(keyword_list);
    return set;
}

const QSet<QString> &builtin_names()
{
    static const QSet<QString> set = word_set(builtin_list);
    return set;
}

} // namespace python_colouring
