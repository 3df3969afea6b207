// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "pytools/linterjson.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <limits>

namespace linter_json {

namespace {

// A shape error ends the reading; carried out of the loops as an exception-free early return.
struct Shape
{
    // Set by the member readers just before they return nullopt. One Shape serves a whole loop,
    // which is sound because the loop returns at the first error, so no old text reaches a later
    // entry.
    QString error;
};

QString _kind(const QJsonValue &value)
{
    // Each phrase carries its article so that it fits the messages as it stands, as in "'range' is
    // a string, not an object".
    switch (value.type()) {
    case QJsonValue::Null:
        return QCoreApplication::translate("pytools", "null");
    case QJsonValue::Bool:
        return QCoreApplication::translate("pytools", "a boolean");
    case QJsonValue::Double:
        return QCoreApplication::translate("pytools", "a number");
    case QJsonValue::String:
        return QCoreApplication::translate("pytools", "a string");
    case QJsonValue::Array:
        return QCoreApplication::translate("pytools", "an array");
    case QJsonValue::Object:
        return QCoreApplication::translate("pytools", "an object");
    case QJsonValue::Undefined:
        break;
    }
    return QCoreApplication::translate("pytools", "nothing");
}

// A value written into a message: text as it is, a JSON null as "None".
QString _text(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Null:
        return QStringLiteral("None");
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // JSON numbers arrive as doubles, so a whole one is printed as an integer: 3.0 becomes "3"
        // and 2.5 stays "2.5". Below 1e15 a double holds whole numbers exactly and the cast to
        // qint64 cannot overflow.
        if (std::trunc(number) == number && std::abs(number) < 1e15)
            return QString::number(qint64(number));
        return QString::number(number);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Undefined:
        break;
    }
    return QString();
}

// An object member that must be an object when present; absent reads as an empty object.
std::optional<QJsonObject>
_object_member(const QJsonObject &owner, const QString &name, Shape &shape)
{
    // A missing member reads as Undefined, which differs from a JSON null: a missing "range" gives
    // an empty object, while "range": null is a shape error.
    const QJsonValue value = owner.value(name);
    if (value.isUndefined())
        return QJsonObject();
    if (!value.isObject()) {
        shape.error = QCoreApplication::translate("pytools", "'%1' is %2, not an object")
                          .arg(name, _kind(value));
        return std::nullopt;
    }
    return value.toObject();
}

// A whole-number member; absent reads as `fallback`.
std::optional<qint64>
_number_member(const QJsonObject &owner, const QString &name, qint64 fallback, Shape &shape)
{
    const QJsonValue value = owner.value(name);
    // Only absence brings in the fallback; a null is reported as "not a number".
    if (value.isUndefined())
        return fallback;
    if (!value.isDouble()) {
        shape.error = QCoreApplication::translate("pytools", "'%1' is %2, not a number")
                          .arg(name, _kind(value));
        return std::nullopt;
    }
    // The limits lie inside the range of qint64, about 9.22e18, and leave room for the + 1 that
    // read_pyright() adds. A fraction is cut off, 3.7 to 3.
    return qint64(std::clamp(value.toDouble(), -9.0e18, 9.0e18)); // 1e300 as qint64 is undefined
}

// On failure the message is already in `reading` and its count is still unset, so the callers can
// return `reading` as it is.
std::optional<QJsonDocument> _parse(const QString &text, LinterReading &reading)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        // The offset counts bytes of the UTF-8 form and not characters: an "é" before the fault
        // moves it by two.
        reading.error = QCoreApplication::translate("pytools", "%1 at offset %2")
                            .arg(error.errorString())
                            .arg(error.offset);
        return std::nullopt;
    }
    return document;
}

// The forms in which ruff versions report a syntax error: the code "invalid-syntax", a null or
// missing code, or a message beginning "SyntaxError". Every other finding of ruff is a warning.
bool _ruff_syntax_error(const QJsonValue &code, const QJsonValue &message)
{
    // The tests are alternatives, so a message beginning "SyntaxError" makes an error of a finding
    // whatever its code, while a code such as "F401" with an ordinary message stays a warning.
    return code.isUndefined() || code.isNull()
           || code == QJsonValue(QLatin1String("invalid-syntax"))
           || (message.isString() && message.toString().startsWith(QLatin1String("SyntaxError")));
}

int _clamped(qint64 value)
{
    // Positions beyond int stop at its limits instead of wrapping: 5000000000 becomes 2147483647.
    return int(std::clamp<qint64>(
        value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

// Checks the diagnostics in order and turns those of the checked file into issues. A fault in the
// shape returns at once, with `error` set and the issues taken so far still in the result.
LinterReading read_pyright(const QString &text, const QString &checked_file_name)
{
    LinterReading reading;
    const std::optional<QJsonDocument> document = _parse(text, reading);
    if (!document)
        return reading;
    if (!document->isObject()) {
        reading.error
            = QCoreApplication::translate("pytools", "the top-level value is not an object");
        return reading;
    }
    const QJsonValue diagnostics = document->object().value(QLatin1String("generalDiagnostics"));
    // A missing list is accepted: toArray() then gives an empty array, so the result has count 0
    // and no error. A null list is refused.
    if (!diagnostics.isUndefined() && !diagnostics.isArray()) {
        reading.error
            = QCoreApplication::translate("pytools", "'generalDiagnostics' is %1, not an array")
                  .arg(_kind(diagnostics));
        return reading;
    }
    const QJsonArray entries = diagnostics.toArray();
    // Taken before the loop, so it covers entries of other files and those after a fault: with
    // five entries of which the third is malformed, count is 5 and there are at most two issues.
    reading.count = entries.size();

    Shape shape;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QJsonValue entry = entries.at(i);
        if (!entry.isObject()) {
            reading.error
                = QCoreApplication::translate("pytools", "diagnostic %1 is %2, not an object")
                      .arg(i)
                      .arg(_kind(entry));
            return reading;
        }
        const QJsonObject diagnostic = entry.toObject();
        const QJsonValue file = diagnostic.value(QLatin1String("file"));
        if (!file.isUndefined() && !file.isString()) {
            reading.error
                = QCoreApplication::translate("pytools", "'file' of diagnostic %1 is %2, not text")
                      .arg(i)
                      .arg(_kind(file));
            return reading;
        }
        // A missing `file` reads as an empty text, which does not end with a non-empty name, so
        // the entry is skipped. The test comes before the range is read, so a malformed range in
        // another file's entry does not end the reading.
        if (!file.toString().endsWith(checked_file_name))
            continue;

        // Each step runs only if the one before gave a value, so the first failure leaves its
        // message in `shape` and the test of `character` alone covers the chain. With "start": 5
        // the message is "'start' is a number, not an object".
        const auto range = _object_member(diagnostic, QStringLiteral("range"), shape);
        const auto start
            = range ? _object_member(*range, QStringLiteral("start"), shape) : std::nullopt;
        const auto line
            = start ? _number_member(*start, QStringLiteral("line"), 0, shape) : std::nullopt;
        const auto character
            = line ? _number_member(*start, QStringLiteral("character"), 0, shape) : std::nullopt;
        if (!character) {
            reading.error = QCoreApplication::translate("pytools", "diagnostic %1: %2")
                                .arg(i)
                                .arg(shape.error);
            return reading;
        }
        const QJsonValue severity = diagnostic.value(QLatin1String("severity"));
        const QJsonValue message = diagnostic.value(QLatin1String("message"));
        reading.issues.append(
            {_clamped(*line + 1),
             _clamped(*character + 1),
             QStringLiteral("[pyright:%1] %2")
                 .arg(severity.isUndefined() ? QStringLiteral("error") : _text(severity),
                      message.isUndefined()
                          ? QCoreApplication::translate("pytools", "Unknown error")
                          : _text(message)),
             severity.isUndefined() || severity == QJsonValue(QLatin1String("error"))});
    }
    return reading;
}

// Follows the same course as read_pyright(), but the array is the top level itself, entries are
// not filtered by file, and positions are taken as they are because ruff already counts from 1.
LinterReading read_ruff(const QString &text)
{
    LinterReading reading;
    const std::optional<QJsonDocument> document = _parse(text, reading);
    if (!document)
        return reading;
    if (!document->isArray()) {
        reading.error
            = QCoreApplication::translate("pytools", "the top-level value is not an array");
        return reading;
    }
    const QJsonArray entries = document->array();
    reading.count = entries.size();

    Shape shape;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QJsonValue entry = entries.at(i);
        if (!entry.isObject()) {
            reading.error = QCoreApplication::translate("pytools", "issue %1 is %2, not an object")
                                .arg(i)
                                .arg(_kind(entry));
            return reading;
        }
        const QJsonObject finding = entry.toObject();
        const auto location = _object_member(finding, QStringLiteral("location"), shape);
        // The fallback is 1, the first row and column, so a finding without a location points at
        // the start of the file.
        const auto row
            = location ? _number_member(*location, QStringLiteral("row"), 1, shape) : std::nullopt;
        const auto column
            = row ? _number_member(*location, QStringLiteral("column"), 1, shape) : std::nullopt;
        if (!column) {
            reading.error
                = QCoreApplication::translate("pytools", "issue %1: %2").arg(i).arg(shape.error);
            return reading;
        }
        const QJsonValue code = finding.value(QLatin1String("code"));
        const QJsonValue message = finding.value(QLatin1String("message"));
        // A missing code gives "[ruff:] ..." and a null code "[ruff:None] ..."; both are marked as
        // errors by _ruff_syntax_error().
        reading.issues.append({_clamped(*row),
                               _clamped(*column),
                               QStringLiteral("[ruff:%1] %2")
                                   .arg(code.isUndefined() ? QString() : _text(code),
                                        message.isUndefined() ? QCoreApplication::translate(
                                            "pytools", "Unknown issue")
                                                              : _text(message)),
                               _ruff_syntax_error(code, message)});
    }
    return reading;
}

} // namespace linter_json
