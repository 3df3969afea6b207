// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "largefile/largefile.h"

#include "codecs/textcodec.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QThread>

#include <algorithm>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Asks for the inode the path names now, which _look compares with the one _reopen took from the
// open handle. A path that cannot be read gives -1.
qint64 inode_of_path(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return qint64(st.st_ino);
}

} // namespace

// Only opens the file and wires the timer; no line is indexed and no change is noticed until
// start().
LargeFile::LargeFile(const QString &path, const QString &encoding, QObject *parent)
    : QObject(parent)
    , _path(path)
    , _encoding(encoding)
    , _file(path)
{
    _reopen();
    _watch.setInterval(500);
    connect(&_watch, &QTimer::timeout, this, &LargeFile::_look);
}

LargeFile::~LargeFile()
{
    // The worker runs on this object's members, so it must have ended before they are destroyed.
    _stop_worker();
}

// Opens the path afresh and notes the inode, size and time that _look compares against. When the
// open fails these keep their old values and _error says why.
bool LargeFile::_reopen()
{
    _file.close();
    if (!_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        _error = _file.errorString();
        return false;
    }
    _error.clear();
    struct stat st;
    // Taken from the open handle, not the path, so the values describe the file being read even if
    // the path is replaced in between.
    if (::fstat(_file.handle(), &st) == 0) {
        _inode = qint64(st.st_ino);
        _size = qint64(st.st_size);
        _mtime_ms = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    }
    return true;
}

// Fills `into` from `offset` and returns the bytes read: fewer than `size` at the end of the file
// or when an error follows some data, 0 at the end, negative when nothing could be read. pread
// leaves the shared file position alone, so the worker and the queries can use one handle at once.
qint64 LargeFile::_read(qint64 offset, char *into, qint64 size) const
{
    if (!_file.isOpen())
        return -1;
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pread(_file.handle(), into + done, size_t(size - done), offset + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return done > 0 ? done : n;
        done += n;
    }
    return done;
}

void LargeFile::start()
{
    if (!_file.isOpen())
        return;
    _start_worker(true);
    if (_watch.interval() > 0)
        _watch.start();
}

// The worker object stays after its run is over, so its presence shows that indexing was started;
// before that only the interval is stored.
void LargeFile::set_watch_interval(int ms)
{
    _watch.setInterval(ms);
    if (ms <= 0)
        _watch.stop();
    else if (_worker)
        _watch.start();
}

void LargeFile::set_encoding(const QString &encoding)
{
    // The worker must end before _encoding changes. The old line starts mean nothing under another
    // encoding, so the index is built again from the first byte.
    _stop_worker();
    _encoding = encoding;
    emit reset();
    _start_worker(true);
}

// Waits until the worker has noticed _stop, which it checks once per piece. Must not be called
// with _lock held: the worker needs that lock to finish its piece. The flag is lowered afterwards,
// or the next worker would end at once.
void LargeFile::_stop_worker()
{
    if (!_worker)
        return;
    _stop = true;
    _worker->wait();
    _worker.reset();
    _stop = false;
}

// With `from_start` the index is replaced by an empty one whose format comes from the encoding and
// the first four bytes; without it the worker goes on at the end of what is indexed, as for
// appended text.
void LargeFile::_start_worker(bool from_start)
{
    _stop_worker();
    if (from_start) {
        char head[4] = {};
        const qint64 n = _read(0, head, 4);
        const LineIndex fresh(
            LineFormat::of(_encoding, QByteArrayView(head, std::max<qint64>(0, n))));
        std::lock_guard guard(_lock);
        _index = fresh;
    }
    // Set before the thread exists, so that indexed() and _look count the run as going on from the
    // start.
    _working = true;
    _worker.reset(QThread::create([this] { _run(); }));
    _worker->start();
}

// Indexes piece by piece until the file gives no more bytes or _stop is set. A stopped run never
// calls finish(), so indexed() stays false after it.
void LargeFile::_run()
{
    QByteArray buffer(_piece, Qt::Uninitialized);
    QElapsedTimer since_told;
    since_told.start();
    bool told = false;
    while (!_stop) {
        qint64 offset;
        {
            std::lock_guard guard(_lock);
            offset = _index.indexed_bytes();
        }
        // Read without the lock, so queries are not held up by the disk. The offset stays right
        // because only the worker moves the index on while it runs.
        const qint64 n = _read(offset, buffer.data(), buffer.size());
        std::lock_guard guard(_lock);
        if (n <= 0) {
            _index.finish();
            break;
        }
        _index.add(QByteArrayView(buffer.constData(), n));
        // The first piece at once, for the first screen; then a few times a second.
        if (!told || since_told.elapsed() >= 100) {
            told = true;
            since_told.restart();
            // Queued, so the signal is emitted in this object's thread and not in the worker's.
            QMetaObject::invokeMethod(this, &LargeFile::lines_added, Qt::QueuedConnection);
        }
    }
    _working = false;
    // Sent after _working is cleared, so whoever handles this last notice no longer finds the run
    // marked as working.
    QMetaObject::invokeMethod(this, &LargeFile::lines_added, Qt::QueuedConnection);
}

namespace {

// Counts the long reads in progress, which hold _look off. A counter and not a flag, as several
// may overlap; the destructor covers every early return.
struct PassGuard
{
    explicit PassGuard(std::atomic<int> &passes)
        : _passes(passes)
    {
        ++_passes;
    }
    ~PassGuard() { --_passes; }
    std::atomic<int> &_passes;
};

} // namespace

// Checks in order whether the path is gone, names another file, or names the same file with other
// contents. The cheaper answers to a change, such as reading on, come last.
void LargeFile::_look()
{
    // A change seen after a Find or a digest has read the file is handled then.
    if (_passes.load() > 0)
        return;
    const bool exists = QFileInfo::exists(_path);
    if (!exists) {
        if (!_deleted) {
            _deleted = true;
            emit deleted_changed(true);
        }
        return;
    }
    const qint64 inode = inode_of_path(_path);
    if (_deleted || inode != _inode) {
        // Replaced, or back after a delete: the new file is read from the start.
        _stop_worker();
        if (_deleted) {
            _deleted = false;
            emit deleted_changed(false);
        }
        if (!_reopen())
            return;
        emit reset();
        _start_worker(true);
        return;
    }
    struct stat st;
    if (::fstat(_file.handle(), &st) != 0)
        return;
    const qint64 size = qint64(st.st_size);
    const qint64 mtime = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    // The exchange publishes the new size for find and stream_text and keeps the old one for the
    // comparison below.
    const qint64 old_size = _size.exchange(size);
    // Appending changes the time as well, so only a new time with an equal size counts as
    // rewritten in place.
    const bool rewritten = mtime != _mtime_ms && size == old_size;
    _mtime_ms = mtime;
    if (_working)
        return;
    qint64 indexed;
    {
        std::lock_guard guard(_lock);
        indexed = _index.indexed_bytes();
    }
    // With 1000 bytes indexed, a size of 800 starts over, since the index points past the end;
    // 1200 reads only the 200 new bytes; 1000 with a new time starts over as well.
    if (size < indexed || rewritten) {
        _stop_worker();
        emit reset();
        _start_worker(true);
    } else if (size > indexed) {
        _start_worker(false);
    }
}

qint64 LargeFile::line_count() const
{
    std::lock_guard guard(_lock);
    return _index.line_count();
}

bool LargeFile::indexed() const
{
    std::lock_guard guard(_lock);
    // Both are needed: a stopped run leaves the index unfinished, and a run over appended text
    // counts as working before it has added anything.
    return _index.finished() && !_working;
}

qint64 LargeFile::longest_line_bytes() const
{
    std::lock_guard guard(_lock);
    return _index.longest_line();
}

qint64 LargeFile::index_memory() const
{
    std::lock_guard guard(_lock);
    return _index.memory_bytes();
}

std::vector<LargeFile::Span> LargeFile::_spans(qint64 first, qint64 count) const
{
    LineIndex::Point point;
    LineFormat format;
    qint64 known;
    qint64 end;
    {
        std::lock_guard guard(_lock);
        point = _index.point_for_line(first);
        format = _index.format();
        known = _index.line_count();
        end = _index.indexed_bytes();
    }
    std::vector<Span> spans;
    if (first < 0 || first >= known || count <= 0)
        return spans;
    count = std::min(count, known - first);
    // A scan from the point that records every line start.
    LineFormat from = format;
    from.start = point.offset;
    LineIndex scan(from, 1, std::numeric_limits<qint64>::max());
    const qint64 wanted_breaks = first - point.line + count;
    QByteArray buffer(qsizetype(64) * 1024, Qt::Uninitialized);
    qint64 at = point.offset;
    // Stops at the bytes indexed when the snapshot was taken, so a file that grows meanwhile does
    // not change the answer.
    while (scan.breaks() < wanted_breaks && at < end) {
        const qint64 n = _read(at, buffer.data(), std::min<qint64>(buffer.size(), end - at));
        if (n <= 0)
            break;
        scan.add(QByteArrayView(buffer.constData(), n));
        at += n;
    }
    const qint64 skip = first - point.line;
    for (qint64 k = skip; k < skip + count && k < scan.point_count(); ++k) {
        const qint64 start = scan.point(k).offset;
        // A line ends one code unit before the next line's start: one byte in UTF-8, two in
        // UTF-16. The last line has no next start and runs to the end of the indexed bytes.
        const qint64 stop
            = k + 1 < scan.point_count() ? scan.point(k + 1).offset - format.unit : end;
        spans.push_back({start, std::max<qint64>(0, stop - start)});
    }
    return spans;
}

QStringList LargeFile::lines(qint64 first, qint64 count) const
{
    const PassGuard guard(_passes); // Copy reads a selection on a worker
    QStringList out;
    // The lock is released again before _spans takes it.
    const int unit = [this] {
        std::lock_guard guard(_lock);
        return _index.format().unit;
    }();
    for (const Span &span : _spans(first, count)) {
        QByteArray bytes(span.length, Qt::Uninitialized);
        const qint64 n = _read(span.offset, bytes.data(), span.length);
        bytes.resize(std::max<qint64>(0, n));
        QString text = decode(bytes);
        // The span leaves out only the line feed, so a CR LF line still ends in its CR. It is
        // removed after decoding, where it is one character in every encoding.
        if (text.endsWith(QLatin1Char('\r')) && bytes.size() >= unit)
            text.chop(1);
        out.append(text);
    }
    return out;
}

QString LargeFile::line(qint64 number) const
{
    const QStringList one = lines(number, 1);
    return one.isEmpty() ? QString() : one.first();
}

std::vector<qint64> LargeFile::line_starts(qint64 first, qint64 count) const
{
    std::vector<qint64> starts;
    for (const Span &span : _spans(first, count))
        starts.push_back(span.offset);
    return starts;
}

// Names the codec for bytes from the middle of the file, where no byte order mark tells the order:
// the index's format supplies it. The same codec serves encode, where an added mark would shift
// the sizes offset_of relies on.
QString LargeFile::line_codec() const
{
    LineFormat format;
    {
        std::lock_guard guard(_lock);
        format = _index.format();
    }
    if (_encoding == QLatin1String("utf-8-sig"))
        return QStringLiteral("utf-8");
    if (_encoding == QLatin1String("utf-16"))
        return format.big_endian ? QStringLiteral("utf-16-be") : QStringLiteral("utf-16-le");
    if (_encoding == QLatin1String("utf-32"))
        return format.big_endian ? QStringLiteral("utf-32-be") : QStringLiteral("utf-32-le");
    return _encoding;
}

QString LargeFile::decode(QByteArrayView bytes) const
{
    const QString codec = line_codec();
    if (text_codec::is_known(codec)) {
        auto decoded = text_codec::decode(bytes.toByteArray(), codec);
        // Bytes the codec refuses become an empty string; an encoding unknown to Qt as well is
        // read as Latin-1, one character per byte.
        return decoded ? decoded->text : QString();
    }
    // The legacy encodings beyond the eleven, through Qt's codecs.
    QStringDecoder decoder(codec.toLatin1().constData());
    return decoder.isValid() ? QString(decoder(bytes)) : QString::fromLatin1(bytes);
}

QByteArray LargeFile::encode(const QString &text) const
{
    const QString codec = line_codec();
    if (text_codec::is_known(codec))
        return text_codec::encode(text, codec).value_or(QByteArray());
    QStringEncoder encoder(codec.toLatin1().constData());
    return encoder.isValid() ? QByteArray(encoder(text)) : text.toLatin1();
}

// Returns the byte offsets of at most `limit` matches, while `total` counts them all. Returns
// nullopt only when `progress` asks to stop, and `total` is then left at 0.
std::optional<std::vector<qint64>> LargeFile::find(const QByteArray &needle,
                                                   qint64 limit,
                                                   qint64 *total,
                                                   const Progress &progress) const
{
    const PassGuard guard(_passes);
    std::vector<qint64> found;
    qint64 count = 0;
    if (total)
        *total = 0;
    if (needle.isEmpty())
        return found;
    LineFormat format;
    {
        std::lock_guard guard(_lock);
        format = _index.format();
    }
    const qint64 size = _size.load();
    const qint64 piece = std::max<qint64>(_piece, needle.size());
    // A match may begin on the last byte of a piece. With a needle of 5 bytes the 4 extra bytes
    // hold the rest of it.
    const qint64 overlap = needle.size() - 1;
    QByteArray buffer(piece + overlap, Qt::Uninitialized);
    for (qint64 at = format.start; at < size;) {
        const qint64 n = _read(at, buffer.data(), buffer.size());
        if (n <= 0)
            break;
        // A match that starts in the overlap is found again by the next piece.
        const qint64 last_start = n < buffer.size() ? n : piece;
        const char *data = buffer.constData();
        for (qint64 k = 0; k < last_start;) {
            const void *hit
                = ::memmem(data + k, size_t(n - k), needle.constData(), size_t(needle.size()));
            if (!hit)
                break;
            const qint64 index = static_cast<const char *>(hit) - data;
            if (index >= last_start)
                break;
            // A hit must begin on a code unit. In UTF-16 with the text starting at byte 2, a hit
            // at byte 7 joins halves of two units and is dropped.
            if ((at + index - format.start) % format.unit == 0) {
                ++count;
                if (qint64(found.size()) < limit)
                    found.push_back(at + index);
            }
            // One byte on, not a needle's length: overlapping matches count ("aa" occurs twice in
            // "aaa"), and a dropped hit cannot hide a proper one that overlaps it.
            k = index + 1;
        }
        at += last_start;
        if (progress && !progress(at, size))
            return std::nullopt;
    }
    if (total)
        *total = count;
    return found;
}

LargeFile::Place LargeFile::place_of(qint64 offset) const
{
    LineIndex::Point point;
    LineFormat format;
    {
        std::lock_guard guard(_lock);
        point = _index.point_for_offset(offset);
        format = _index.format();
    }
    LineFormat from = format;
    from.start = point.offset;
    LineIndex scan(from, std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max());
    QByteArray buffer(qsizetype(64) * 1024, Qt::Uninitialized);
    for (qint64 at = point.offset; at < offset;) {
        const qint64 n = _read(at, buffer.data(), std::min<qint64>(buffer.size(), offset - at));
        if (n <= 0)
            break;
        scan.add(QByteArrayView(buffer.constData(), n));
        at += n;
    }
    const qint64 start = scan.last_line_start();
    // The column is the decoded length of the bytes before the offset: "é" takes two bytes in
    // UTF-8 but one column.
    QByteArray prefix(std::max<qint64>(0, offset - start), Qt::Uninitialized);
    prefix.resize(std::max<qint64>(0, _read(start, prefix.data(), prefix.size())));
    return {point.line + scan.breaks(), decode(prefix).size()};
}

// The way back from place_of: the line's start plus the encoded size of the text before the
// column. A line not indexed gives -1; a column past the end gives the end of the line's text.
qint64 LargeFile::offset_of(qint64 line, qint64 column) const
{
    const std::vector<Span> spans = _spans(line, 1);
    if (spans.empty())
        return -1;
    const QString text = this->line(line);
    return spans.front().offset + encode(text.left(column)).size();
}

// Passes the text from after any byte order mark to `sink` in pieces, with CR LF turned into LF.
// Returns false on a read error or when `progress` asks to stop; pieces already passed on are not
// taken back.
bool LargeFile::stream_text(const std::function<void(const QString &)> &sink,
                            const Progress &progress) const
{
    const PassGuard guard(_passes);
    LineFormat format;
    {
        std::lock_guard guard(_lock);
        format = _index.format();
    }
    const qint64 size = _size.load();
    QByteArray buffer(_piece, Qt::Uninitialized);
    qint64 at = format.start;
    while (at < size) {
        qint64 n = _read(at, buffer.data(), std::min<qint64>(buffer.size(), size - at));
        if (n < 0)
            return false;
        if (n == 0)
            break;
        // Pieces end after a break, so that no character and no CR LF is cut in two; a piece
        // without one ends on a code unit, and in UTF-8 before a character's continuation.
        qint64 cut = n;
        // Only a piece with more to follow is shortened; the last one is taken whole.
        if (at + n < size) {
            const auto *data = reinterpret_cast<const unsigned char *>(buffer.constData());
            if (format.unit == 1) {
                qint64 lf = n - 1;
                while (lf >= 0 && data[lf] != '\n')
                    --lf;
                if (lf >= 0) {
                    cut = lf + 1;
                } else {
                    // Before the last character's lead byte: it may be incomplete.
                    while (cut > 1 && (data[cut - 1] & 0xC0) == 0x80)
                        --cut;
                    // A piece ending in 61 E2 82 loses first 82, then E2, and the next piece
                    // begins with E2. A complete last character is held back too and merely read
                    // again. At least one byte stays, so the loop moves on.
                    if (cut > 1 && data[cut - 1] >= 0xC0)
                        --cut;
                }
            } else {
                // Whole units, and never a CR or a high surrogate last.
                cut = n / format.unit * format.unit;
                // The value of the last unit; of a four-byte unit only the low 16 bits, enough to
                // spot a CR. A chance match just leaves one more unit to the next piece.
                const unsigned char *u = data + cut - format.unit;
                const unsigned value
                    = format.unit == 2 ? (format.big_endian ? u[0] << 8 | u[1] : u[1] << 8 | u[0])
                                       : (format.big_endian ? u[2] << 8 | u[3] : u[1] << 8 | u[0]);
                const bool high = format.unit == 2 && value >= 0xD800 && value <= 0xDBFF;
                if ((value == 0x0D || high) && cut > format.unit)
                    cut -= format.unit;
            }
        }
        QString text = decode(QByteArrayView(buffer.constData(), cut));
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        sink(text);
        // Moves on by what was decoded, not by what was read, so the bytes held back open the next
        // piece.
        at += cut;
        if (progress && !progress(at, size))
            return false;
    }
    return true;
}
