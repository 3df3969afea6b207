// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "codecs/lineendings.h"

#include <type_traits>

namespace line_endings {

namespace {

// One pass over the units; the search for the first CR is the fast common case (most files have
// none, and then every break is an LF).
template<typename Text>
LineEnding classify(Text text)
{
    using Unit = std::remove_cvref_t<decltype(text.front())>;
    const qsizetype first_cr = text.indexOf(Unit(u'\r'));
    // Empty text and text without a break end here too, and so count as LF.
    if (first_cr < 0)
        return LineEnding::Lf;
    // An LF before the first CR cannot be part of a CRLF, so one is enough to set the flag.
    bool lf = text.first(first_cr).contains(Unit(u'\n'));
    bool crlf = false;
    bool cr = false;
    for (qsizetype i = first_cr; i < text.size(); ++i) {
        const Unit unit = text[i];
        if (unit == Unit(u'\r')) {
            // The bounds test makes a CR at the very end a lone one. Skipping the LF keeps it from
            // being counted again, which would turn each CRLF text into Mixed.
            if (i + 1 < text.size() && text[i + 1] == Unit(u'\n')) {
                crlf = true;
                ++i;
            } else {
                cr = true;
            }
        } else if (unit == Unit(u'\n')) {
            lf = true;
        }
        if (int(lf) + int(crlf) + int(cr) > 1)
            return LineEnding::Mixed;
    }
    // The loop starts on a CR, so crlf or cr is set by now, and lf beside either has already
    // returned Mixed.
    return crlf ? LineEnding::CrLf : LineEnding::Cr;
}

} // namespace

LineEnding of(QStringView text)
{
    return classify(text);
}

// Works on single bytes: a UTF-16 CRLF (0D 00 0A 00) reads as a lone CR and a lone LF, hence
// Mixed.
LineEnding of_bytes(QByteArrayView bytes)
{
    return classify(bytes);
}

QString label(LineEnding ending)
{
    switch (ending) {
    case LineEnding::Lf:
        return QStringLiteral("LF");
    case LineEnding::CrLf:
        return QStringLiteral("CRLF");
    case LineEnding::Cr:
        return QStringLiteral("CR");
    case LineEnding::Mixed:
        return QStringLiteral("Mixed");
    }
    return QString();
}

QString id(LineEnding ending)
{
    return label(ending).toLower();
}

std::optional<LineEnding> from_id(const QString &id)
{
    for (LineEnding ending :
         {LineEnding::Lf, LineEnding::CrLf, LineEnding::Cr, LineEnding::Mixed}) {
        // The qualifier is needed because the parameter hides the function id().
        if (line_endings::id(ending) == id)
            return ending;
    }
    return std::nullopt;
}

// Mixed gives LF even with `keep` set, as it names no single break to write.
LineEnding style_for(LineEnding found, bool keep)
{
    return keep && (found == LineEnding::CrLf || found == LineEnding::Cr) ? found : LineEnding::Lf;
}

// Expects LF breaks only: a CRLF already in the text would become CR CR LF under the CrLf style.
// Lf and Mixed return the text unchanged.
QString apply(QString text, LineEnding style)
{
    if (style == LineEnding::CrLf)
        return text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    if (style == LineEnding::Cr)
        return text.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    return text;
}

} // namespace line_endings
