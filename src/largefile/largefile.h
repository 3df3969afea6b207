// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include "largefile/lineindex.h"

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QThread;

// A file read from disk as lines, without holding its text: a line index built on a worker
// thread, growing as it goes, and the lines read on demand with positioned reads. Reads never
// map the file, so a file cut short under it gives short reads, not a crash. The file stays
// open while the object lives: a deleted file stays readable, and Close lets it go.
// It follows the file on disk: new bytes at the end are indexed, a file cut short or replaced
// is read again from the start, and a deleted one is marked so.
class LargeFile : public QObject
{
    Q_OBJECT
public:
    // Tells how far a long pass has come; false stops it.
    using Progress = std::function<bool(qint64 done, qint64 total)>;

    // Opens `path` read as `encoding`; error() says why when it cannot be opened.
    LargeFile(const QString &path, const QString &encoding, QObject *parent = nullptr);
    // Stops the worker and waits for it.
    ~LargeFile() override;

    QString path() const { return _path; }
    QString error() const { return _error; }
    bool is_open() const { return _file.isOpen(); }
    QString encoding() const { return _encoding; }
    // Reads the file again from the start as `encoding`.
    void set_encoding(const QString &encoding);

    // Starts indexing and watching; lines_added() follows as soon as the first piece is in.
    void start();
    // How often the file on disk is looked at, in milliseconds (0: never).
    void set_watch_interval(int ms);
    // Bytes per read of the worker (tests make them small).
    void set_piece_size(qint64 bytes) { _piece = bytes; }

    // Lines known so far (see LineIndex::line_count); grows while the index is built.
    qint64 line_count() const;
    bool indexed() const;
    // The file's size when last looked at.
    qint64 size() const { return _size.load(); }
    qint64 longest_line_bytes() const;
    qint64 index_memory() const;
    bool deleted() const { return _deleted; }

    // Up to `count` decoded lines from `first` (0-based), without their breaks (a CR before the
    // break goes too); only lines the index knows of.
    QStringList lines(qint64 first, qint64 count) const;
    QString line(qint64 number) const;
    // The byte offsets where lines `first` to `first + count - 1` start.
    std::vector<qint64> line_starts(qint64 first, qint64 count) const;

    // The identifier each line is decoded with: the file's encoding without its byte-order
    // mark, in the byte order the mark gave.
    QString line_codec() const;
    QString decode(QByteArrayView bytes) const;
    QByteArray encode(const QString &text) const;

    // Every occurrence of `bytes` (already encoded), overlapping ones too, as byte offsets in
    // ascending order, at most `limit` of them; `total` gets the count of all. Runs on any
    // thread; empty when `progress` stopped it.
    std::optional<std::vector<qint64>>
    find(const QByteArray &bytes, qint64 limit, qint64 *total, const Progress &progress) const;
    // The line (0-based) and column (in UTF-16 units of the decoded line) of byte `offset`.
    struct Place
    {
        qint64 line = 0;
        qint64 column = 0;
    };
    Place place_of(qint64 offset) const;
    // The byte offset of a column of a line, for the reverse way.
    qint64 offset_of(qint64 line, qint64 column) const;

    // Passes the text of the whole file, decoded, lines joined by LF, to `sink` in pieces of
    // UTF-16 text. False when `progress` stopped it or a read failed.
    bool stream_text(const std::function<void(const QString &)> &sink,
                     const Progress &progress) const;

signals:
    // The index knows of more lines (or of the file's end).
    void lines_added();
    // The file was cut short or replaced: every line is read again.
    void reset();
    // The file on disk was deleted (its text stays readable) or came back.
    void deleted_changed(bool deleted);

private:
    struct Span
    {
        qint64 offset = 0;
        qint64 length = 0; // without the break
    };

    qint64 _read(qint64 offset, char *into, qint64 size) const;
    std::vector<Span> _spans(qint64 first, qint64 count) const;
    void _start_worker(bool from_start);
    void _stop_worker();
    void _run();
    void _look();
    bool _reopen();

    const QString _path;
    QString _encoding;
    QString _error;
    QFile _file;
    qint64 _inode = -1;
    qint64 _piece = 4 << 20;
    std::atomic<qint64> _size = 0;
    qint64 _mtime_ms = 0;
    bool _deleted = false;

    mutable std::mutex _lock; // guards _index
    LineIndex _index;
    std::unique_ptr<QThread> _worker;
    std::atomic<bool> _stop = false;
    std::atomic<bool> _working = false;
    // Whole-file passes running on other threads: the file is not reopened under them.
    mutable std::atomic<int> _passes = 0;
    QTimer _watch;
};
