// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// Whether a file can be opened without running the machine out of memory. A process that asks
// for more than the system has is killed, and every unsaved tab dies with it; a file that does
// not fit is refused with a message instead.
namespace memory_budget {

// What opening a file of `file_bytes` bytes with `line_breaks` line breaks takes at its peak,
// the editor's first layout included. Measured on Qt 6.4: about 3.3 bytes per character and
// 410 to 480 bytes per line (the editor keeps a block and a layout for each line), so a file of
// empty lines needs hundreds of times its size.
qint64 needed_to_open(qint64 file_bytes, qint64 line_breaks);

// The least that opening any file of `file_bytes` bytes takes, whatever its lines: checked
// before the file is read.
qint64 needed_at_least(qint64 file_bytes);

// What opening takes plus `copies` - 1 more decoded texts of the file held at the same time (the
// previews of every encoding). A decoded text takes at most two bytes per byte of the file: no
// encoding makes more than one UTF-16 unit of a byte.
qint64 needed_with_copies(qint64 file_bytes, qint64 line_breaks, qint64 copies);

// Line breaks as the editor will count them: LF or lone CR, whichever is more frequent. Bytes of
// other characters that look like either only make the count larger, never smaller. Fed in
// pieces, so that a file can be counted while it is read, each piece still in the cache.
class LineBreakCounter
{
public:
    void add(QByteArrayView bytes);
    qint64 count() const { return _lf > _cr ? _lf : _cr; }

private:
    qint64 _lf = 0;
    qint64 _cr = 0;
};

// Memory this process may still take: the system's available memory, lowered by the memory
// limit of the process's control group when there is one. Empty when the system does not say.
std::optional<qint64> available();

// A text holds at most this many characters: the editor's positions are `int`.
constexpr qint64 max_characters = 0x7fffffff - 1;

// What a file that does not fit would need, and what there was.
struct Shortfall
{
    qint64 needed = 0;
    qint64 available = 0;
};

// A memory size as messages show it ("1.5 GiB").
QString size_text(qint64 bytes);

// The "Open Error" text for a file that does not fit.
QString too_large_message(qint64 needed, qint64 available);

} // namespace memory_budget
