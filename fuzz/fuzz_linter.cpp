// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "fuzzsupport.h"
#include "pytools/issue.h"
#include "pytools/linterjson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <climits>
#include <cmath>

// pyright's and ruff's JSON as a misbehaving or unexpected tool version might write it. The
// input drives a generator of JSON texts in roughly the expected shape (Qt's JSON parser is not
// instrumented, so raw bytes would rarely get past it), with members missing, null, of the wrong
// kind or holding extreme numbers. A plain reader written after the rules for each member gives
// the expected issues.

namespace {

using fuzz_support::escaped;

// Turns bytes into choices strictly in reading order, so one input always builds the same text.
// Once the bytes run out every choice is 0: value() then gives null, object() leaves out its
// remaining members and entry counts become 0, so generation winds down by itself.
class Generator
{
public:
    Generator(QByteArrayView bytes, const QString &checked)
        : _bytes(bytes)
        , _checked(checked)
    {}

    // Gives 0 to 255, and 0 without moving on once the bytes are used up.
    int next() { return _at < _bytes.size() ? uchar(_bytes[_at++]) : 0; }

    QString string_value()
    {
        // One byte sets a length of 0 to 11 bytes, cut to what is left, and the string's own bytes
        // follow it.
        const int wanted = next() % 12;
        const qsizetype from = std::min(_at, _bytes.size());
        const qsizetype length = std::min<qsizetype>(wanted, _bytes.size() - from);
        _at = from + length;
        return _quoted(fuzz_support::text_from_bytes(_bytes.sliced(from, length)));
    }

    // A member's value: mostly of the kind the reader wants, otherwise anything.
    QString value(const QString &wanted, int depth)
    {
        // Values 0 to 5 give some arbitrary kind and 6 to 11 the wanted one. In the second half
        // the parity decides again: 7, 9 and 11 take a prepared text, while 6, 8 and 10 read a
        // free string.
        const int kind = next() % 12;
        if (kind >= 6) {
            if (wanted == QLatin1String("number"))
                return number();
            if (wanted == QLatin1String("string"))
                return string_value();
            // The texts that decide whether an issue is an error, their near misses, or any.
            if (wanted == QLatin1String("severity"))
                return kind % 2 ? _pick({"error", "warning", "information", "Error", "error "})
                                : string_value();
            if (wanted == QLatin1String("code"))
                return kind % 2 ? _pick({"invalid-syntax", "E999", "F401", "invalid-syntax2", ""})
                                : string_value();
            if (wanted == QLatin1String("message"))
                return kind % 2 ? _pick({"SyntaxError: x",
                                         "SyntaxError",
                                         "syntaxError: x",
                                         " SyntaxError",
                                         "`error_count` unused"})
                                : string_value();
            // A file name that ends with the checked one, or not.
            if (wanted == QLatin1String("file"))
                return kind % 2 ? _quoted(QStringLiteral("/x/") + _checked) : string_value();
            // Reached for the wanted kind "object", which has no branch of its own above.
            return QStringLiteral("{}");
        }
        switch (kind) {
        case 0:
            return QStringLiteral("null");
        case 1:
            return next() % 2 ? QStringLiteral("true") : QStringLiteral("false");
        case 2:
            return number();
        case 3:
            return string_value();
        case 4:
            // Each level lowers depth and level 0 writes an empty array, so the recursion ends.
            // From depth 1 the deepest result is [[]].
            return depth > 0 ? QStringLiteral("[") + value(wanted, depth - 1) + QStringLiteral("]")
                             : QStringLiteral("[]");
        default:
            return QStringLiteral("{}");
        }
    }

    // Whole numbers at the edges of int, qint64 and double, fractions, and numbers beyond them.
    QString number()
    {
        // Kept as text and never passed through a double, so that 9007199254740993 or 1e400
        // reaches the parsers exactly as written.
        static const QStringList literals
            = QStringLiteral("0 1 -1 41 2147483646 2147483647 2147483648 "
                             "-2147483648 -2147483649 4294967296 9007199254740993 "
                             "9223372036854775807 9223372036854775808 "
                             "-9223372036854775809 1e19 -1e19 1e300 -1e300 1e400 "
                             "-1e400 0.5 1.9999 -0.5 -0 1E2 2.5e-3")
                  .split(QLatin1Char(' '));
        const int choice = next();
        // Bytes 0 to 25 choose a literal. The others become small numbers around zero: 26 gives
        // -102 and 255 gives 127.
        return choice < literals.size() ? literals[choice] : QString::number(choice - 128);
    }

    // An object with the given members, each present or not; `members` gives name and wanted
    // kind, an empty kind meaning a nested object built by `nested`.
    template<typename Nested>
    QString object(const QList<QPair<QString, QString>> &members, Nested nested)
    {
        QStringList parts;
        for (const auto &[name, kind] : members) {
            // One value in eight drops the member. For a nested member 1 and 2 put an arbitrary
            // value in its place and 3 to 7 build the real object; a member with a kind goes to
            // value_for() for all of 1 to 7.
            const int presence = next() % 8;
            if (presence == 0)
                continue;
            const QString text = kind.isEmpty() && presence > 2 ? nested() : value_for(kind);
            parts.append(_quoted(name) + QLatin1Char(':') + text);
        }
        return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
    }

    QString value_for(const QString &kind)
    {
        // An empty kind arrives here when a nested member is to be replaced, and is then treated
        // as a wish for an object.
        return value(kind.isEmpty() ? QStringLiteral("object") : kind, 1);
    }

private:
    QString _pick(std::initializer_list<const char *> words)
    {
        // The byte is reduced by the number of words, so with five words byte 7 picks index 2.
        const int choice = next() % int(words.size());
        return _quoted(QString::fromLatin1(*(words.begin() + choice)));
    }

    static QString _quoted(const QString &text)
    {
        // A JSON document has an array or object at its root, so the string is wrapped in an array
        // to get Qt's escaping, and the two brackets are then cut off.
        const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
        return QString::fromUtf8(array.sliced(1, array.size() - 2));
    }

    QByteArrayView _bytes;
    QString _checked;
    qsizetype _at = 0;
};

// Builds up to five diagnostics and wraps them as a report. The outer callback makes the range
// with its start and end, the inner one the line and character of each.
QString _pyright_text(Generator &in)
{
    QStringList entries;
    const int count = in.next() % 6;
    for (int i = 0; i < count; ++i) {
        // One entry in ten is replaced by a loose value, often not an object, which must fail the
        // reading. With no bytes left this branch is taken as well, and the entry becomes null.
        if (in.next() % 10 == 0) {
            entries.append(in.value(QStringLiteral("object"), 1));
            continue;
        }
        entries.append(in.object(
            {{QStringLiteral("file"), QStringLiteral("file")},
             {QStringLiteral("range"), QString()},
             {QStringLiteral("severity"), QStringLiteral("severity")},
             {QStringLiteral("message"), QStringLiteral("message")}},
            [&] {
                return in.object(
                    {{QStringLiteral("start"), QString()}, {QStringLiteral("end"), QString()}},
                    [&] {
                        return in.object({{QStringLiteral("line"), QStringLiteral("number")},
                                          {QStringLiteral("character"), QStringLiteral("number")}},
                                         [] { return QStringLiteral("{}"); });
                    });
            }));
    }
    const QString array = QLatin1Char('[') + entries.join(QLatin1Char(',')) + QLatin1Char(']');
    // Five of the eight values give the full report. The others leave out the diagnostics, give
    // them some other value, or write the bare array as root. Exhausted input lands on case 0,
    // which drops the entries built above.
    switch (in.next() % 8) {
    case 0:
        return QStringLiteral("{\"version\":\"1.1\"}");
    case 1:
        return QStringLiteral("{\"generalDiagnostics\":") + in.value(QStringLiteral("number"), 0)
               + QLatin1Char('}');
    case 2:
        return array;
    default:
        return QStringLiteral("{\"version\":\"1.1\",\"generalDiagnostics\":") + array
               + QStringLiteral(",\"summary\":{}}");
    }
}

// Same scheme as for pyright, with one level of nesting and a bare array as the expected root.
QString _ruff_text(Generator &in)
{
    QStringList entries;
    const int count = in.next() % 6;
    for (int i = 0; i < count; ++i) {
        if (in.next() % 10 == 0) {
            entries.append(in.value(QStringLiteral("object"), 1));
            continue;
        }
        entries.append(in.object({{QStringLiteral("code"), QStringLiteral("code")},
                                  {QStringLiteral("location"), QString()},
                                  {QStringLiteral("message"), QStringLiteral("message")}},
                                 [&] {
                                     return in.object(
                                         {{QStringLiteral("row"), QStringLiteral("number")},
                                          {QStringLiteral("column"), QStringLiteral("number")}},
                                         [] { return QStringLiteral("{}"); });
                                 }));
    }
    const QString array = QLatin1Char('[') + entries.join(QLatin1Char(',')) + QLatin1Char(']');
    // One value in eight wraps the array in an object, a root that _expected() rejects for ruff.
    return in.next() % 8 == 0 ? QStringLiteral("{\"issues\":") + array + QLatin1Char('}') : array;
}

// What the reading should give. Message texts are compared only where the rules fix them
// (text, null, absent); the position only for whole numbers a double holds exactly.
struct Expected
{
    // The four lists run in parallel, one element per expected issue. An empty optional means that
    // the rules do not fix this value and the comparison skips it.
    QList<std::optional<int>> lines;
    QList<std::optional<int>> columns;
    QList<std::optional<QString>> messages;
    QList<bool> errors;
    // The number of entries in the report, those about other files included. It stays empty when
    // the root itself is unusable.
    std::optional<qsizetype> count;
    bool failed = false;
};

// Tells an absent member, which takes the default, from a null one, which reads as "None". Any
// other kind that is not a string gives an empty optional, so the text is not compared.
std::optional<QString> _message_part(const QJsonValue &value, const QString &absent)
{
    if (value.isUndefined())
        return absent;
    if (value.isNull())
        return QStringLiteral("None");
    if (value.isString())
        return value.toString();
    return std::nullopt;
}

std::optional<int> _position(const QJsonValue &value, int absent, int offset)
{
    if (value.isUndefined())
        return absent + offset;
    const double number = value.toDouble();
    // Fractions and numbers beyond this limit leave the position open.
    if (std::trunc(number) != number || std::abs(number) > 9007199254740992.0)
        return std::nullopt;
    // The clamp works on doubles because converting an out-of-range double to int is undefined.
    // With offset 1, 41 gives 42 and 2147483647 stays at INT_MAX.
    return int(std::clamp<double>(number + offset, INT_MIN, INT_MAX));
}

// The members on the way to a position: absent reads as empty; anything else but an object
// fails. The position itself must be a number when present.
bool _position_ok(const QJsonObject &owner, const QString &name)
{
    // Null is not the same as undefined, so a position that is present but null fails.
    const QJsonValue value = owner.value(name);
    return value.isUndefined() || value.isDouble();
}

bool _object_ok(const QJsonObject &owner, const QString &name)
{
    // Here too null counts as present and fails; only a member that is missing altogether passes.
    const QJsonValue value = owner.value(name);
    return value.isUndefined() || value.isObject();
}

// Works out the result in three stages: parse the text, find the entries at the root each tool
// uses, then walk them in order. A failure returns at once but keeps the count and the issues
// gathered so far, and _check_reading() demands the same of the real reader.
Expected _expected(const QString &text, bool pyright, const QString &checked)
{
    Expected expected;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        expected.failed = true;
        return expected;
    }
    QJsonArray entries;
    if (pyright) {
        const QJsonValue diagnostics = document.object().value(QLatin1String("generalDiagnostics"));
        // object() of an array document is empty and would look like a report without diagnostics,
        // so the root is tested too. An object that lacks the member is valid and gives a count of
        // 0.
        if (!document.isObject() || (!diagnostics.isUndefined() && !diagnostics.isArray())) {
            expected.failed = true;
            return expected;
        }
        entries = diagnostics.toArray();
    } else {
        if (!document.isArray()) {
            expected.failed = true;
            return expected;
        }
        entries = document.array();
    }
    // Set before the walk, so a report that fails at a later entry still has its count.
    expected.count = entries.size();
    for (const QJsonValue entry : std::as_const(entries)) {
        // A single entry of another kind fails the whole reading and is not merely skipped.
        if (!entry.isObject()) {
            expected.failed = true;
            return expected;
        }
        const QJsonObject object = entry.toObject();
        if (pyright) {
            const QJsonValue file = object.value(QLatin1String("file"));
            if (!file.isUndefined() && !file.isString()) {
                expected.failed = true;
                return expected;
            }
            // Entries about other files are passed over before their range is looked at, so a
            // malformed range there does no harm. An entry without a file reads as empty text,
            // which cannot end with a non-empty checked name.
            if (!file.toString().endsWith(checked))
                continue;
            // toObject() gives an empty object for a wrong kind, so the chain can be followed
            // before the checks below decide whether each step was valid.
            const QJsonObject range = object.value(QLatin1String("range")).toObject();
            const QJsonObject start = range.value(QLatin1String("start")).toObject();
            if (!_object_ok(object, QStringLiteral("range"))
                || !_object_ok(range, QStringLiteral("start"))
                || !_position_ok(start, QStringLiteral("line"))
                || !_position_ok(start, QStringLiteral("character"))) {
                expected.failed = true;
                return expected;
            }
            // pyright counts from 0 and issues from 1, hence the offset. An absent line or
            // character becomes 0 + 1 = 1.
            expected.lines.append(_position(start.value(QLatin1String("line")), 0, 1));
            expected.columns.append(_position(start.value(QLatin1String("character")), 0, 1));
            const auto severity
                = _message_part(object.value(QLatin1String("severity")), QStringLiteral("error"));
            const auto message = _message_part(object.value(QLatin1String("message")),
                                               QStringLiteral("Unknown error"));
            // An entry with neither severity nor message reads "[pyright:error] Unknown error". If
            // either one is open, the whole text is.
            expected.messages.append(
                severity && message ? std::optional<QString>(QStringLiteral("[pyright:") + *severity
                                                             + QStringLiteral("] ") + *message)
                                    : std::nullopt);
            // pyright's own severity decides: "error", or none given.
            const QJsonValue given = object.value(QLatin1String("severity"));
            // The match is exact: a null severity, "Error" or "error " does not make an error,
            // even though an absent one does.
            expected.errors.append(given.isUndefined()
                                   || given == QJsonValue(QStringLiteral("error")));
        } else {
            const QJsonObject location = object.value(QLatin1String("location")).toObject();
            if (!_object_ok(object, QStringLiteral("location"))
                || !_position_ok(location, QStringLiteral("row"))
                || !_position_ok(location, QStringLiteral("column"))) {
                expected.failed = true;
                return expected;
            }
            // ruff already counts from 1, so nothing is added and an absent row or column is 1.
            expected.lines.append(_position(location.value(QLatin1String("row")), 1, 0));
            expected.columns.append(_position(location.value(QLatin1String("column")), 1, 0));
            // A null code gives "[ruff:None]", while an absent one leaves nothing between the
            // colon and the bracket.
            const auto code = _message_part(object.value(QLatin1String("code")), QString());
            const auto message = _message_part(object.value(QLatin1String("message")),
                                               QStringLiteral("Unknown issue"));
            expected.messages.append(code && message
                                         ? std::optional<QString>(QStringLiteral("[ruff:") + *code
                                                                  + QStringLiteral("] ") + *message)
                                         : std::nullopt);
            // ruff's syntax errors, in the forms its versions write them.
            const QJsonValue given_code = object.value(QLatin1String("code"));
            const QJsonValue given_message = object.value(QLatin1String("message"));
            // Any one condition is enough. The message test is case-sensitive and looks only at
            // the start, so "syntaxError: x" and " SyntaxError" do not count, and the code E999
            // needs such a message to be an error.
            expected.errors.append(
                given_code.isUndefined() || given_code.isNull()
                || given_code == QJsonValue(QStringLiteral("invalid-syntax"))
                || (given_message.isString()
                    && given_message.toString().startsWith(QLatin1String("SyntaxError"))));
        }
    }
    return expected;
}

QString _describe(const IssueList &issues)
{
    QStringList parts;
    for (const Issue &issue : issues)
        parts.append(QStringLiteral("%1:%2 %3: %4")
                         .arg(QString::number(issue.line),
                              QString::number(issue.column),
                              issue.error ? QStringLiteral("error") : QStringLiteral("warning"),
                              escaped(issue.message)));
    return parts.join(QStringLiteral(" | "));
}

// Runs one reader and compares its result with _expected(), going from the whole reading down to
// the single issue.
void _check_reading(const QString &text, bool pyright, const QString &checked)
{
    const LinterReading reading
        = pyright ? linter_json::read_pyright(text, checked) : linter_json::read_ruff(text);
    const auto account = [&] {
        return QStringLiteral("%1 of %2 (checking \"%3\"): [%4] count %5, error \"%6\"")
            .arg(pyright ? QStringLiteral("pyright") : QStringLiteral("ruff"),
                 escaped(text),
                 escaped(checked),
                 _describe(reading.issues),
                 reading.count ? QString::number(*reading.count) : QStringLiteral("none"),
                 escaped(reading.error));
    };
    const QString tag = pyright ? QStringLiteral("[pyright:") : QStringLiteral("[ruff:");
    for (const Issue &issue : reading.issues)
        FUZZ_REQUIRE(issue.message.startsWith(tag), account());

    const Expected expected = _expected(text, pyright, checked);
    // An error text must be present exactly when the reading should fail.
    FUZZ_REQUIRE(reading.error.isEmpty() != expected.failed, account());
    // Both counts must be empty or hold the same number; an absent count is not the same as 0.
    FUZZ_REQUIRE(reading.count == expected.count, account());
    // Guards the loop below, which uses one index for the issues and the expected lists.
    FUZZ_REQUIRE(reading.issues.size() == expected.lines.size(), account());
    for (qsizetype i = 0; i < reading.issues.size(); ++i) {
        const Issue &issue = reading.issues[i];
        if (expected.lines[i])
            FUZZ_REQUIRE(issue.line == *expected.lines[i], account());
        if (expected.columns[i])
            FUZZ_REQUIRE(issue.column == *expected.columns[i], account());
        if (expected.messages[i])
            FUZZ_REQUIRE(issue.message == *expected.messages[i], account());
        FUZZ_REQUIRE(issue.error == expected.errors[i], account());
    }
}

// Sorts a copy and traces each sorted issue back to its place in the collected list, which shows
// both that none was lost or changed and that ties kept their order.
void _check_sorting(const IssueList &collected)
{
    IssueList sorted = collected;
    issues::sort_by_position(sorted);
    FUZZ_REQUIRE(sorted.size() == collected.size(), _describe(collected));
    // Stable: ordered by position, and at one position in the order of collection.
    QList<qsizetype> origin;
    QList<bool> used(collected.size(), false);
    for (const Issue &issue : std::as_const(sorted)) {
        qsizetype at = 0;
        // Takes the first equal issue not yet claimed. If entries 0 and 3 are identical, the first
        // copy maps to 0 and the next to 3; without the marks both would map to 0 and the strict
        // order test below would fail.
        while (at < collected.size() && (used[at] || !(collected[at] == issue)))
            ++at;
        // Reaching the end means that sorting produced an issue that was not collected, or one
        // copy too many.
        FUZZ_REQUIRE(at < collected.size(), _describe(sorted));
        used[at] = true;
        origin.append(at);
    }
    for (qsizetype i = 1; i < sorted.size(); ++i) {
        const Issue &a = sorted[i - 1];
        const Issue &b = sorted[i];
        // Orders by line, then by column within a line; equal positions are allowed here and
        // settled by their origin below.
        FUZZ_REQUIRE(a.line < b.line || (a.line == b.line && a.column <= b.column),
                     _describe(sorted));
        if (a.line == b.line && a.column == b.column)
            FUZZ_REQUIRE(origin[i - 1] < origin[i], _describe(sorted));
    }
    const IssueList errors = issues::errors_of(collected);
    qsizetype expected = 0;
    for (const Issue &issue : collected) {
        FUZZ_REQUIRE(issues::is_error(issue) == issue.error, escaped(issue.message));
        // The flag adds 0 or 1, so this counts the issues that errors_of() has to return.
        expected += issue.error;
    }
    FUZZ_REQUIRE(errors.size() == expected, _describe(collected));
}

} // namespace

// The first byte holds the options: bit 0 selects the tool, bit 1 passes the second field on
// undigested instead of through the generator, and bit 2 cuts the generated text short. Mode 5 is
// thus a shortened pyright report.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const uchar mode = data[0];
    const bool pyright = mode & 1;
    const QList<QByteArray> parts
        = fuzz_support::fields(fuzz_support::input(data + 1, size - 1), 2);
    const QString checked = fuzz_support::text_from_bytes(parts[0]);
    QString text;
    if (mode & 2) {
        // Whatever the tool wrote, as the runner decodes it.
        text = QString::fromUtf8(parts[1]);
    } else {
        Generator in(parts[1], checked);
        text = pyright ? _pyright_text(in) : _ruff_text(in);
        // Keeps 0 to 15 sixteenths, so a non-empty text always loses something: a byte of 24 gives
        // 8 and leaves half. With the bytes used up nothing remains, and the parser meets empty
        // text.
        if (mode & 4)
            text.truncate(text.size() * (in.next() % 16) / 16);
    }
    _check_reading(text, pyright, checked);

    // Both readers get the text whichever tool it was shaped for, so each also meets the other's
    // format, and their issues are sorted as one list.
    const LinterReading pyright_reading = linter_json::read_pyright(text, checked);
    const LinterReading ruff_reading = linter_json::read_ruff(text);
    _check_sorting(pyright_reading.issues + ruff_reading.issues);
    return 0;
}
