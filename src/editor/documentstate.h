// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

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
    void loading_changed(bool loading);

private:
    QString _path;
    QString _encoding = QStringLiteral("utf-8");
    QString _opened_encoding;
    QString _mode_name = QStringLiteral("Plain Text");
    CodeMode _mode = CodeMode::PlainText;
    bool _loading = false;
    ReadingLoss _reading_loss;
    QByteArray _opened_mark;
};
