// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QByteArray>
#include <QString>

class QSettings;

// The window's remembered choices with their defaults. Each key is written when its choice
// changes, as the user makes it, and the window's state and choices again when it closes.
struct Settings
{
    enum class Key {
        WordWrap,
        DefaultEncoding,
        DarkMode,
        LastOpenFolder,
        LastSaveFolder,
        RunWithSyntaxErrors,
        Geometry,
        WindowState,
        Splitter,
        KeepLineEndings,
        // The comparison's choices.
        CompareAlign,
        CompareSyncScroll,
        CompareIgnoreAllSpace,
        CompareIgnoreCase,
        CompareIgnoreBlankLines,
    };

    bool word_wrap_on = false;
    QString default_encoding = QStringLiteral("utf-8");
    bool dark_mode = false;
    QString last_open_folder;
    QString last_save_folder;
    bool run_with_syntax_errors = false;
    QByteArray geometry;
    QByteArray window_state;
    QByteArray splitter;
    // Save each file with the line endings it had (CR LF or CR), not LF.
    bool keep_line_endings = false;
    bool compare_align = false;
    bool compare_sync_scroll = true;
    bool compare_ignore_all_space = false;
    bool compare_ignore_case = false;
    bool compare_ignore_blank_lines = false;
    // A file opens read-only in the large-file view at this size, beyond this many lines or
    // with a line longer than this; read from the store ("large_file_bytes", "large_file_lines",
    // "large_file_line_bytes") and never written, so that tests and users may lower them.
    qint64 large_file_bytes = qint64(256) << 20;
    qint64 large_file_lines = 5'000'000;
    // No longer than the longest line the editor can lay out (a character takes a byte at
    // least), so that every file the editor would refuse opens in the view instead.
    qint64 large_file_line_bytes = 1'000'000;

    // Missing keys keep their defaults.
    static Settings load(const QSettings &store);
    // What the window writes as it closes: every key but RunWithSyntaxErrors and KeepLineEndings.
    void save(QSettings &store) const;
    void save(QSettings &store, Key key) const;
    // The key's name in the store.
    static QString key_name(Key key);
};
