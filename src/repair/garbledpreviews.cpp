// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "repair/garbledpreviews.h"

#include "codecs/encodingdetect.h"
#include "codecs/encodingnames.h"
#include "codecs/normalize.h"
#include "codecs/textcodec.h"
#include "documents/regularfile.h"
#include "repair/codepoints.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace garbled_previews {

namespace {

// Decodes a file's bytes under a fixed set of Unicode and single-byte encodings plus the legacy
// ones, and words the messages shown once a choice is applied. One scan of the bytes tells which
// fixed rows must read alike, so that such rows share one text and the memory estimate counts it
// once. read checks memory, loads the bytes and returns rows without text; build_row later fills
// one row at a time, by copying an alike row or by decoding. build instead fills all the fixed
// rows at once.
constexpr qsizetype preview_limit = 2000;

// A failed decoding gives an empty text, so the row remains in the list with an empty preview.
QString _decoded(const QByteArray &bytes, const QString &encoding)
{
    std::optional<text_codec::Decoded> decoded = text_codec::decode(bytes, encoding);
    return decoded ? normalize_line_endings(std::move(decoded->text)) : QString();
}

// The length is passed explicitly because the UTF-32 mark begins with NUL bytes, where a C string
// would end. Testing the size first keeps the comparison inside short input.
bool _starts_with(const QByteArray &bytes, const char *prefix, qsizetype size)
{
    return bytes.size() >= size && std::equal(prefix, prefix + size, bytes.constData());
}

// What decides whether two rows read alike, found in one pass over the bytes.
struct ByteTraits
{
    bool ascii = true;     // no byte from 80 up
    bool c1_bytes = false; // some byte in 80-9F
    bool utf16_be_mark = false;
    bool utf32_be_mark = false;
};

// Both scans stop at the first byte in 80-9F, since it settles both flags: such a byte is also not
// ASCII. Empty input counts as ASCII.
ByteTraits _traits(const QByteArray &bytes)
{
    ByteTraits traits;
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    const auto *const end = p + bytes.size();
#if defined(__SSE2__)
    // Takes 16 bytes at a time; the loop after it handles the remaining tail, or everything where
    // SSE2 is not available.
    for (; end - p >= 16 && !traits.c1_bytes; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        // The mask collects the top bit of each byte, so zero means that all 16 lie below 80 and
        // neither flag changes.
        if (_mm_movemask_epi8(v) == 0)
            continue;
        traits.ascii = false;
        // Bytes 80-9F are exactly those whose signed value lies below -96.
        traits.c1_bytes = _mm_movemask_epi8(_mm_cmplt_epi8(v, _mm_set1_epi8(-96))) != 0;
    }
#endif
    for (; p < end && !traits.c1_bytes; ++p) {
        traits.ascii = traits.ascii && *p < 0x80;
        traits.c1_bytes = *p >= 0x80 && *p <= 0x9F;
    }
    if (traits.c1_bytes)
        traits.ascii = false;
    traits.utf16_be_mark = _starts_with(bytes, "\xFE\xFF", 2);
    traits.utf32_be_mark = _starts_with(bytes, "\x00\x00\xFE\xFF", 4);
    return traits;
}

// The earlier row whose normalised text is certain to equal that of `encoding`, or empty.
// Normalisation removes every U+FEFF, so a dropped byte-order mark and one read as U+FEFF end up
// alike; Windows-1252 and ISO 8859-1 differ only in bytes 80-9F; below 80 the single-byte
// encodings and UTF-8 agree.
QString _same_text_as(const QString &encoding, const ByteTraits &traits)
{
    const auto is = [&](const char *id) {
        return encoding == QLatin1String(id);
    };
    if (is("utf-8-sig"))
        return QStringLiteral("utf-8");
    // Plain UTF-16 follows a big-endian mark and otherwise reads as little-endian, so exactly one
    // of the two explicit byte orders repeats it. With FE FF in front that is utf-16-be, without
    // it utf-16-le.
    if ((is("utf-16-le") && !traits.utf16_be_mark) || (is("utf-16-be") && traits.utf16_be_mark))
        return QStringLiteral("utf-16");
    if ((is("utf-32-le") && !traits.utf32_be_mark) || (is("utf-32-be") && traits.utf32_be_mark))
        return QStringLiteral("utf-32");
    // Must come before the cp1252 test below. For an ASCII file latin-1 would otherwise name
    // cp1252, itself a copy of utf-8, and build_row follows same_as for one step only, so it would
    // not see the two as alike.
    if ((is("cp1252") || is("latin-1") || is("ascii")) && traits.ascii)
        return QStringLiteral("utf-8");
    if (is("latin-1") && !traits.c1_bytes)
        return QStringLiteral("cp1252");
    return QString();
}

// For each row, the index of the row whose text it takes: its own index where it is decoded.
QList<qsizetype> _sources(const QList<Preview> &rows, const ByteTraits &traits)
{
    QList<qsizetype> sources;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString same = _same_text_as(rows[i].encoding, traits);
        qsizetype source = i;
        // Only earlier rows are searched, so a source always precedes its copies and _build finds
        // its text ready. This relies on the order of row_names, where utf-8, utf-16, utf-32 and
        // cp1252 stand before the rows that may repeat them.
        for (qsizetype j = 0; j < i; ++j) {
            if (rows[j].encoding == same) {
                source = j;
                break;
            }
        }
        sources.append(source);
    }
    return sources;
}

QList<Preview> _build(const QByteArray &bytes, const ByteTraits &traits)
{
    QList<Preview> rows = row_names();
    const QList<qsizetype> sources = _sources(rows, traits);
    for (qsizetype i = 0; i < rows.size(); ++i)
        rows[i].text = sources[i] != i ? rows[sources[i]].text : _decoded(bytes, rows[i].encoding);
    return rows;
}

// Counts the rows that need a decoding of their own. An ASCII file without marks gives 5 of the
// 11: utf-8, utf-16, utf-16-be, utf-32 and utf-32-be. With a byte in 80-9F, cp1252, latin-1 and
// ascii are added, which makes 8.
qsizetype _copies(const ByteTraits &traits)
{
    const QList<qsizetype> sources = _sources(row_names(), traits);
    qsizetype count = 0;
    for (qsizetype i = 0; i < sources.size(); ++i)
        count += sources[i] == i;
    return count;
}

} // namespace

QList<Preview> row_names()
{
    return {
        {QStringLiteral("UTF-8"), QStringLiteral("utf-8"), {}},
        {QStringLiteral("UTF-8 with BOM"), QStringLiteral("utf-8-sig"), {}},
        {QStringLiteral("UTF-16"), QStringLiteral("utf-16"), {}},
        {QStringLiteral("UTF-16 LE"), QStringLiteral("utf-16-le"), {}},
        {QStringLiteral("UTF-16 BE"), QStringLiteral("utf-16-be"), {}},
        {QStringLiteral("UTF-32"), QStringLiteral("utf-32"), {}},
        {QStringLiteral("UTF-32 LE"), QStringLiteral("utf-32-le"), {}},
        {QStringLiteral("UTF-32 BE"), QStringLiteral("utf-32-be"), {}},
        {QStringLiteral("Windows-1252 (CP1252)"), QStringLiteral("cp1252"), {}},
        {QStringLiteral("Latin-1 (ISO-8859-1)"), QStringLiteral("latin-1"), {}},
        {QStringLiteral("ASCII"), QStringLiteral("ascii"), {}},
    };
}

QList<Preview> legacy_rows()
{
    QList<Preview> rows;
    for (const LegacyEncoding &legacy : legacy_encodings()) {
        rows.append({QStringLiteral("%1 (%2)").arg(legacy.id.toUpper(), legacy.group),
                     legacy.id,
                     {},
                     false});
    }
    return rows;
}

// Does nothing for an index out of range or a row already built, so a cleaned or taken text is
// never overwritten by a new decoding.
void build_row(QList<Preview> &rows, qsizetype index, const QByteArray &bytes)
{
    if (index < 0 || index >= rows.size() || rows[index].built)
        return;
    // Rows that read alike share one text, whichever of them was built first.
    const auto source = [&rows](qsizetype i) {
        return rows[i].same_as >= 0 ? rows[i].same_as : i;
    };
    for (qsizetype other = 0; other < rows.size(); ++other) {
        // An altered row is passed over because its text was cleaned or moved out. If latin-1 (row
        // 9) names cp1252 (row 8) as its source and is shown first, both have source 8, and cp1252
        // later copies from latin-1.
        if (other != index && rows[other].built && !rows[other].altered
            && source(other) == source(index)) {
            rows[index].text = rows[other].text;
            rows[index].built = true;
            return;
        }
    }
    rows[index].text = _decoded(bytes, rows[index].encoding);
    // Set even when decoding failed and left the text empty, so the attempt is not repeated.
    rows[index].built = true;
}

// Only the display name changes; the identifier must stay as it is for initial_row and the
// decoder. The suffix is appended on each call, so call this once per list.
void mark_likely(QList<Preview> &rows, const QByteArray &bytes)
{
    const QStringList likely = likely_encodings(bytes);
    for (Preview &row : rows) {
        if (likely.contains(row.encoding) && text_codec::is_valid(bytes, row.encoding))
            row.display_name += QCoreApplication::translate("repair", " (likely)");
    }
}

QList<Preview> build(const QByteArray &bytes)
{
    return _build(bytes, _traits(bytes));
}

qsizetype copies(const QByteArray &bytes)
{
    return _copies(_traits(bytes));
}

// Without a value in memory_free both memory checks are skipped. Refusals, read errors and
// shortfalls each return no rows, with the reason in its own field.
Previews read(const QString &path, std::optional<qint64> memory_free, const Progress &progress)
{
    QFile file;
    if (QString refusal = open_regular_file(file, path); !refusal.isEmpty())
        return {{}, refusal, std::nullopt, {}};
    if (memory_free) {
        // A lower bound from the file size alone, tested before the bytes are loaded, so that a
        // hopelessly large file is not read first.
        const qint64 least = memory_budget::needed_at_least(file.size());
        if (least > *memory_free)
            return {{}, QString(), memory_budget::Shortfall{least, *memory_free}, {}};
    }
    const QByteArray bytes = file.readAll();
    // readAll has no error result of its own and may return only part of the data, so the file's
    // error state decides.
    if (file.error() != QFileDevice::NoError)
        return {{}, file.errorString(), std::nullopt, {}};
    const ByteTraits traits = _traits(bytes);
    if (memory_free) {
        // The dialog holds every distinct preview at once, and the chosen one then goes into the
        // editor as an opened file's text does.
        memory_budget::LineBreakCounter breaks;
        breaks.add(bytes);
        const qint64 needed
            = memory_budget::needed_with_copies(bytes.size(), breaks.count(), _copies(traits));
        if (needed > *memory_free)
            return {{}, QString(), memory_budget::Shortfall{needed, *memory_free}, {}};
    }
    // A progress callback that returns false cancels, and the result is then empty with neither
    // message nor shortfall.
    if (progress && !progress(1, 1))
        return {};
    QList<Preview> rows = row_names();
    const QList<qsizetype> sources = _sources(rows, traits);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        rows[i].built = false;
        // -1 marks a row that is its own source. The indices stay valid because the legacy rows
        // are appended after the fixed ones.
        rows[i].same_as = sources[i] != i ? sources[i] : -1;
    }
    rows += legacy_rows();
    mark_likely(rows, bytes);
    // The bytes travel with the rows because no row has its text yet; build_row needs them later.
    return {std::move(rows), QString(), std::nullopt, bytes};
}

// An encoding that is not listed falls back to the first row; -1 is returned only for an empty
// list.
qsizetype initial_row(const QList<Preview> &rows, const QString &encoding)
{
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i].encoding == encoding)
            return i;
    }
    return rows.isEmpty() ? -1 : 0;
}

QString preview_box_text(const QString &text)
{
    const QStringView head = code_points::head(text, preview_limit);
    // Equal sizes mean that nothing was cut, so a text exactly at the limit gets no dots.
    if (head.size() == text.size())
        return text;
    return head.toString() + QStringLiteral("...");
}

// The two explicit UTF-16 byte orders share one name; other identifiers are only put in capitals,
// so cp1252 becomes CP1252.
QString applied_name(const QString &encoding)
{
    if (encoding == QLatin1String("utf-16-le") || encoding == QLatin1String("utf-16-be"))
        return QStringLiteral("UTF-16");
    return encoding.toUpper();
}

QString fixed_status(const QString &encoding, bool cleaned)
{
    QString message = QCoreApplication::translate("repair", "\u2713 Fixed! Now using %1 encoding")
                          .arg(applied_name(encoding));
    if (cleaned)
        message += QCoreApplication::translate("repair", " (artifacts removed)");
    return message;
}

QString success_text(const QString &encoding, bool cleaned)
{
    QString text = QCoreApplication::translate("repair",
                                               "Text should now display correctly.\n\nEncoding: %1")
                       .arg(applied_name(encoding));
    // The hint to use Clean Artifacts appears only if that has not been done; after cleaning, the
    // reminder to save takes its place.
    if (cleaned)
        text += QCoreApplication::translate(
            "repair", "\n\nNote: Artifacts were removed. Save the file to keep these changes.");
    else
        text += QCoreApplication::translate(
            "repair",
            "\n\nIf you still see artifacts (squares), reopen this dialog and "
            "click 'Clean Artifacts'.");
    text += QCoreApplication::translate(
        "repair", "\n\nTo convert to UTF-8:\n1. Encoding menu \u2192 UTF-8\n2. Save the file");
    return text;
}

} // namespace garbled_previews
