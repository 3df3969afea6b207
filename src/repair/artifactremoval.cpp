// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "repair/artifactremoval.h"

#include "codecs/normalize.h"
#include "repair/codepoints.h"

namespace artifact_removal {

// Takes the characters out in two passes and reports how many went as a difference in code points,
// so that a removed surrogate pair counts as one.
Stripped strip(const QString &text)
{
    QString cleaned = clean_text_aggressive(text);
    cleaned.remove(QChar(0x200B));
    if (cleaned.size() == text.size())
        return {text, 0};
    const qsizetype removed = code_points::count(text) - code_points::count(cleaned);
    return {std::move(cleaned), removed};
}

} // namespace artifact_removal
