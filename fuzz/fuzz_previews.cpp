// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "codecs/normalize.h"
#include "codecs/textcodec.h"
#include "fuzzsupport.h"
#include "repair/garbledpreviews.h"

// The Fix Garbled Text previews of arbitrary file contents: rows that share a text to save
// decoding must still read exactly as their own encoding would.

namespace {

using fuzz_support::escaped;

// Display name and encoding id of each preview, in the order the previews must come: the test
// pairs the two lists by index, so adding or moving a row on one side alone fails it.
const QList<QPair<QString, QString>> &_rows()
{
    static const QList<QPair<QString, QString>> rows = {
        {QStringLiteral("UTF-8"), QStringLiteral("utf-8")},
        {QStringLiteral("UTF-8 with BOM"), QStringLiteral("utf-8-sig")},
        {QStringLiteral("UTF-16"), QStringLiteral("utf-16")},
        {QStringLiteral("UTF-16 LE"), QStringLiteral("utf-16-le")},
        {QStringLiteral("UTF-16 BE"), QStringLiteral("utf-16-be")},
        {QStringLiteral("UTF-32"), QStringLiteral("utf-32")},
        {QStringLiteral("UTF-32 LE"), QStringLiteral("utf-32-le")},
        {QStringLiteral("UTF-32 BE"), QStringLiteral("utf-32-be")},
        {QStringLiteral("Windows-1252 (CP1252)"), QStringLiteral("cp1252")},
        {QStringLiteral("Latin-1 (ISO-8859-1)"), QStringLiteral("latin-1")},
        {QStringLiteral("ASCII"), QStringLiteral("ascii")},
    };
    return rows;
}

// The expected box text, worked out one character at a time: at most 2000 characters, then "..."
// if anything is left over.
QString _box_text(const QString &text)
{
    qsizetype cut = 0;
    // A surrogate pair counts as one character but moves the cut by two units, so the cut never
    // splits a pair; a lone surrogate counts as one. With 1999 plain letters and then a pair, the
    // cut lands at 2001.
    for (int taken = 0; taken < 2000 && cut < text.size(); ++taken)
        cut += (text[cut].isHighSurrogate() && cut + 1 < text.size()
                && text[cut + 1].isLowSurrogate())
                   ? 2
                   : 1;
    // A text of exactly 2000 characters ends at the cut and gets no dots.
    return cut == text.size() ? text : text.left(cut) + QStringLiteral("...");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz_support::input(data, size).toByteArray();
    const QList<garbled_previews::Preview> previews = garbled_previews::build(bytes);
    // Comes before the loop because _rows() is indexed with positions taken from the previews.
    FUZZ_REQUIRE(previews.size() == _rows().size(), fuzz_support::hex(bytes));
    for (qsizetype i = 0; i < previews.size(); ++i) {
        const garbled_previews::Preview &row = previews[i];
        const auto &[name, id] = _rows()[i];
        FUZZ_REQUIRE(row.display_name == name && row.encoding == id, row.display_name);
        // Decodes the bytes afresh under the row's own id, so a text wrongly shared between two
        // rows shows up as a mismatch.
        const QString expected = normalize_line_endings(text_codec::decode(bytes, id)->text);
        FUZZ_REQUIRE(row.text == expected,
                     QStringLiteral("%1 of [%2] previewed \"%3\", expected \"%4\"")
                         .arg(id, fuzz_support::hex(bytes), escaped(row.text), escaped(expected)));
        FUZZ_REQUIRE(garbled_previews::preview_box_text(row.text) == _box_text(row.text), id);
        // Looking up a row's id must lead back to that same row, which also needs the ids to be
        // distinct.
        FUZZ_REQUIRE(garbled_previews::initial_row(previews, id) == i, id);
        // Only the two UTF-16 byte orders fold into one name; the other ids are just upper-cased,
        // so "utf-32-le" becomes "UTF-32-LE".
        const QString applied
            = (id == QLatin1String("utf-16-le") || id == QLatin1String("utf-16-be"))
                  ? QStringLiteral("UTF-16")
                  : id.toUpper();
        FUZZ_REQUIRE(garbled_previews::applied_name(id) == applied, id);
    }
    // An id that no row has selects the first row, while an empty list has no row to select and
    // gives -1.
    FUZZ_REQUIRE(garbled_previews::initial_row(previews, QStringLiteral("koi8-r")) == 0, QString());
    FUZZ_REQUIRE(garbled_previews::initial_row({}, QStringLiteral("utf-8")) == -1, QString());
    return 0;
}
