// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include "codecs/lineendings.h"
#include "codecs/readingloss.h"

#include <QByteArray>
#include <QObject>
#include <QString>

// How a document is coloured. Any name that mentions Python colours as Python, "plain text" in
// any case colours nothing, and any other name gets the plain keyword colouring.
enum class CodeMode { PlainText, Python, Other };

CodeMode code_mode_for(const QString &name);

// What one document is besides its text: where it lives, how it is written, how it is
// coloured. Every setter announces a change, so that titles, the encoding label and the
// accessible names follow without the writer having to remember them.
class DocumentState : public QObject
{
    Q_OBJECT
public:
    explicit DocumentState(QObject *parent = nullptr);

    QString path() const { return _path; }
    void set_path(const QString &path);

    // The encoding the next Save writes.
    QString encoding() const { return _encoding; }
    void set_encoding(const QString &encoding);

    // The identifier detected when the document was read from its file; empty otherwise.
    QString opened_encoding() const { return _opened_encoding; }
    void set_opened_encoding(const QString &encoding);

    // The byte-order mark its file began with, which a save keeps while the encoding stays the
    // one detected (see byte_order_mark_of); empty when there was none.
    QByteArray opened_mark() const { return _opened_mark; }
    void set_opened_mark(const QByteArray &mark) { _opened_mark = mark; }

    // What the reading of the document's file lost; a save that would write the file without it
    // asks first. Exact for a document that was never read, or since it was saved.
    ReadingLoss reading_loss() const { return _reading_loss; }
    void set_reading_loss(const ReadingLoss &loss) { _reading_loss = loss; }

    // The line endings the file had when it was last read or written (LF for a document never
    // read): what the status bar shows.
    LineEnding file_line_endings() const { return _file_line_endings; }
    void set_file_line_endings(LineEnding endings);

    // The line ending the next Save writes (never Mixed), and whether the user chose it: a style
    // not chosen follows the setting to keep each file's line endings.
    LineEnding line_ending() const { return _line_ending; }
    bool line_ending_chosen() const { return _line_ending_chosen; }
    void set_line_ending(LineEnding style, bool chosen);
    // The file was read and had `found` endings; a style the user did not choose follows them
    // when `keep` (the setting to keep each file's line endings) is on.
    void read_line_endings(LineEnding found, bool keep);

    // The name the mode was chosen by, as the Mode menu and messages show it.
    QString mode_name() const { return _mode_name; }
    CodeMode mode() const { return _mode; }
    void set_mode_name(const QString &name);

    // True from the moment a tab for a file appears until its text has arrived: commands must
    // not read or change the document meanwhile.
    bool loading() const { return _loading; }
    void set_loading(bool loading);

signals:
    void path_changed(const QString &path);
    void encoding_changed(const QString &encoding);
    void mode_changed(CodeMode mode);
    // The file's line endings or the style changed.
    void line_endings_changed();
    void loading_changed(bool loading);

private:
    QString _path;
    QString _encoding = QStringLiteral("utf-8");
    QString _opened_encoding;
    LineEnding _file_line_endings = LineEnding::Lf;
    LineEnding _line_ending = LineEnding::Lf;
    bool _line_ending_chosen = false;
    QString _mode_name = QStringLiteral("Plain Text");
    CodeMode _mode = CodeMode::PlainText;
    bool _loading = false;
    ReadingLoss _reading_loss;
    QByteArray _opened_mark;
};
