// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "workspace/settings.h"

#include <QSettings>

namespace {

// The switches to run despite syntax errors and to keep line endings are written only when the
// user flips them.
constexpr Settings::Key closing_keys[] = {
    Settings::Key::WordWrap,
    Settings::Key::DefaultEncoding,
    Settings::Key::DarkMode,
    Settings::Key::LastOpenFolder,
    Settings::Key::LastSaveFolder,
    Settings::Key::Geometry,
    Settings::Key::WindowState,
    Settings::Key::Splitter,
    Settings::Key::CompareAlign,
    Settings::Key::CompareSyncScroll,
    Settings::Key::CompareIgnoreAllSpace,
    Settings::Key::CompareIgnoreCase,
    Settings::Key::CompareIgnoreBlankLines,
};

} // namespace

// load() and save() both find a value in the store through this name. Changing a string here
// therefore orphans what users have already stored under the old one, and the setting falls back
// to its default at the next load.
QString Settings::key_name(Key key)
{
    switch (key) {
    case Key::WordWrap:
        return QStringLiteral("word_wrap_on");
    case Key::DefaultEncoding:
        return QStringLiteral("default_encoding");
    case Key::DarkMode:
        return QStringLiteral("dark_mode");
    case Key::LastOpenFolder:
        return QStringLiteral("last_open_folder");
    case Key::LastSaveFolder:
        return QStringLiteral("last_save_folder");
    case Key::RunWithSyntaxErrors:
        return QStringLiteral("run_with_syntax_errors");
    case Key::Geometry:
        return QStringLiteral("geometry");
    case Key::WindowState:
        // The one name with a capital letter; it has to stay so for stored window states to be
        // found.
        return QStringLiteral("windowState");
    case Key::Splitter:
        return QStringLiteral("splitter");
    case Key::KeepLineEndings:
        return QStringLiteral("keep_line_endings");
    case Key::CompareAlign:
        return QStringLiteral("compare_align");
    case Key::CompareSyncScroll:
        return QStringLiteral("compare_sync_scroll");
    case Key::CompareIgnoreAllSpace:
        return QStringLiteral("compare_ignore_all_space");
    case Key::CompareIgnoreCase:
        return QStringLiteral("compare_ignore_case");
    case Key::CompareIgnoreBlankLines:
        return QStringLiteral("compare_ignore_blank_lines");
    }
    // Reached only by a value that none of the cases above handles.
    return QString();
}

// Starts from a default-constructed Settings and offers each field's current value as the
// fallback, so a key missing from the store leaves that field at its default. The three byte
// arrays fall back to empty instead.
Settings Settings::load(const QSettings &store)
{
    Settings s;
    // Returns a QVariant that each line below converts to its field's type. A store kept as text
    // hands switches back as strings: toBool() reads "false", "0" and the empty string as false,
    // and other text as true.
    const auto value = [&store](Key key, const QVariant &fallback) {
        return store.value(key_name(key), fallback);
    };
    s.word_wrap_on = value(Key::WordWrap, s.word_wrap_on).toBool();
    s.default_encoding = value(Key::DefaultEncoding, s.default_encoding).toString();
    s.dark_mode = value(Key::DarkMode, s.dark_mode).toBool();
    s.last_open_folder = value(Key::LastOpenFolder, s.last_open_folder).toString();
    s.last_save_folder = value(Key::LastSaveFolder, s.last_save_folder).toString();
    s.run_with_syntax_errors = value(Key::RunWithSyntaxErrors, s.run_with_syntax_errors).toBool();
    s.geometry = value(Key::Geometry, QByteArray()).toByteArray();
    // This limit and the two after it have no Key, so they are read by literal name and save()
    // never writes them: a value in the store comes from elsewhere. The fallback covers a missing
    // entry only; text that is not a number, such as "abc", converts to 0.
    s.large_file_bytes
        = store.value(QStringLiteral("large_file_bytes"), s.large_file_bytes).toLongLong();
    s.large_file_lines
        = store.value(QStringLiteral("large_file_lines"), s.large_file_lines).toLongLong();
    s.large_file_line_bytes
        = store.value(QStringLiteral("large_file_line_bytes"), s.large_file_line_bytes)
              .toLongLong();
    s.window_state = value(Key::WindowState, QByteArray()).toByteArray();
    s.splitter = value(Key::Splitter, QByteArray()).toByteArray();
    s.keep_line_endings = value(Key::KeepLineEndings, s.keep_line_endings).toBool();
    s.compare_align = value(Key::CompareAlign, s.compare_align).toBool();
    s.compare_sync_scroll = value(Key::CompareSyncScroll, s.compare_sync_scroll).toBool();
    s.compare_ignore_all_space
        = value(Key::CompareIgnoreAllSpace, s.compare_ignore_all_space).toBool();
    s.compare_ignore_case = value(Key::CompareIgnoreCase, s.compare_ignore_case).toBool();
    s.compare_ignore_blank_lines
        = value(Key::CompareIgnoreBlankLines, s.compare_ignore_blank_lines).toBool();
    return s;
}

// Copies the field that belongs to `key` into a QVariant and writes it under the name load()
// reads. A new setting needs a case here and in key_name(), a line in load(), and an entry in
// closing_keys if the save without a key is to include it. Nothing is synced here, so QSettings
// writes the change out in its own time.
void Settings::save(QSettings &store, Key key) const
{
    QVariant value;
    switch (key) {
    case Key::WordWrap:
        value = word_wrap_on;
        break;
    case Key::DefaultEncoding:
        value = default_encoding;
        break;
    case Key::DarkMode:
        value = dark_mode;
        break;
    case Key::LastOpenFolder:
        value = last_open_folder;
        break;
    case Key::LastSaveFolder:
        value = last_save_folder;
        break;
    case Key::RunWithSyntaxErrors:
        value = run_with_syntax_errors;
        break;
    case Key::Geometry:
        value = geometry;
        break;
    case Key::WindowState:
        value = window_state;
        break;
    case Key::Splitter:
        value = splitter;
        break;
    case Key::KeepLineEndings:
        value = keep_line_endings;
        break;
    case Key::CompareAlign:
        value = compare_align;
        break;
    case Key::CompareSyncScroll:
        value = compare_sync_scroll;
        break;
    case Key::CompareIgnoreAllSpace:
        value = compare_ignore_all_space;
        break;
    case Key::CompareIgnoreCase:
        value = compare_ignore_case;
        break;
    case Key::CompareIgnoreBlankLines:
        value = compare_ignore_blank_lines;
        break;
    }
    store.setValue(key_name(key), value);
}

// Saves the keys in closing_keys one by one through the overload above. RunWithSyntaxErrors and
// KeepLineEndings are not among them, so their stored values stay untouched even when the fields
// here differ.
void Settings::save(QSettings &store) const
{
    for (const Key key : closing_keys)
        save(store, key);
    // Writes pending changes out now instead of leaving it to the event loop or the store's
    // destructor.
    store.sync();
}
