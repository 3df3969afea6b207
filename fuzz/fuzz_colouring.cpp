// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "colouringoracle.h"
#include "editor/pythoncolouring.h"
#include "fuzzsupport.h"

#include <array>
#include <climits>

// The hand-written colouring scanners against the same passes written with regular
// expressions, on arbitrary lines from arbitrary start states, line after line as a highlighter
// would carry the state.

namespace {

using fuzz_support::escaped;
using python_colouring::Application;
using python_colouring::LineColouring;
using python_colouring::Role;

// Renders each application as role@start+length and ends with the carried state, so a role with
// the value 2 over four units from 0, with end state 1, reads 2@0+4 -> 1. The scanner's result and
// the oracle's both go through here, so a mismatch shows up as two comparable strings.
QString _describe(const LineColouring &colouring)
{
    QStringList parts;
    for (const Application &a : colouring.applications)
        parts.append(QStringLiteral("%1@%2+%3").arg(int(a.role)).arg(a.start).arg(a.length));
    return parts.join(QLatin1Char(' ')) + QStringLiteral(" -> %1").arg(colouring.state);
}

// False at 0 and at the end of the line before either unit is read, so both ends of a range can be
// passed in.
bool _splits_pair(QStringView line, int position)
{
    return position > 0 && position < line.size() && line[position - 1].isHighSurrogate()
           && line[position].isLowSurrogate();
}

void _check(const QString &line, int previous_state, const ColouringOracle &oracle)
{
    const LineColouring fast = python_colouring::colour_line(line, previous_state);
    const auto account = [&] {
        return QStringLiteral("line \"%1\" from state %2: %3")
            .arg(escaped(line), QString::number(previous_state), _describe(fast));
    };
    const int n = int(line.size());
    FUZZ_REQUIRE(fast.state >= python_colouring::STATE_NONE
                     && fast.state <= python_colouring::STATE_TRIPLE_D,
                 account());
    for (const Application &a : fast.applications) {
        // A range may be empty or touch the end of the line. Its bounds are checked before the
        // text under it is read.
        FUZZ_REQUIRE(a.start >= 0 && a.length >= 0 && a.start + a.length <= n, account());
        FUZZ_REQUIRE(a.role != Role::None, account());
        FUZZ_REQUIRE(!_splits_pair(line, a.start) && !_splits_pair(line, a.start + a.length),
                     account());
        const QString word = line.mid(a.start, a.length);
        // At the end of the line mid() gives an empty string, so a Func application there fails
        // the check.
        if (a.role == Role::Func)
            FUZZ_REQUIRE(line.mid(a.start + a.length, 1) == QLatin1String("("), account());
        if (a.role == Role::Kw)
            FUZZ_REQUIRE(python_colouring::keywords().contains(word), account());
        if (a.role == Role::Type)
            FUZZ_REQUIRE(python_colouring::builtin_names().contains(word), account());
    }
    // A line that ends inside a string is string-coloured up to its end.
    if (fast.state != python_colouring::STATE_NONE) {
        // Has to precede last(), which needs a non-empty list. It applies to an empty line too: n
        // is 0, so a carried string state needs a String application 0+0.
        FUZZ_REQUIRE(!fast.applications.isEmpty(), account());
        const Application &last = fast.applications.last();
        FUZZ_REQUIRE(last.role == Role::String && last.start + last.length == n, account());
    }
    const LineColouring slow = oracle.colour_line(line, previous_state);
    // Lists compare element by element, so the same applications in another order count as a
    // mismatch.
    FUZZ_REQUIRE(fast.state == slow.state && fast.applications == slow.applications,
                 account() + QStringLiteral("\n   oracle: ") + _describe(slow));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const ColouringOracle oracle;
    // The first byte modulo 8 picks the start state: byte 10 gives index 2, state 1.
    static constexpr std::array<int, 8> states = {-1, 0, 1, 2, 3, -2, INT_MIN, INT_MAX};
    if (size == 0)
        return 0;
    int state = states[data[0] % states.size()];
    const QString text = fuzz_support::text_from_bytes(fuzz_support::input(data + 1, size - 1));
    // Splitting empty text still yields one empty line, so a one-byte input checks that line.
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        _check(line, state, oracle);
        state = python_colouring::colour_line(line, state).state;
    }
    return 0;
}
