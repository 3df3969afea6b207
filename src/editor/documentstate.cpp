// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "editor/documentstate.h"

// Setters that signal store the value first, so a slot reading the state back gets the new one,
// and an equal value signals nothing. read_line_endings() feeds both line-ending setters, and
// set_mode_name() derives the mode through code_mode_for(). There "python" may stand anywhere in
// the name, but "plain text" must be all of it.
CodeMode code_mode_for(const QString &name)
{
    const QString lowered = name.toLower();
    if (lowered.contains(QLatin1String("python")))
        return CodeMode::Python;
    if (lowered == QLatin1String("plain text"))
        return CodeMode::PlainText;
    return CodeMode::Other;
}

DocumentState::DocumentState(QObject *parent)
    : QObject(parent)
{}

void DocumentState::set_path(const QString &path)
{
    if (path == _path)
        return;
    _path = path;
    emit path_changed(_path);
}

void DocumentState::set_encoding(const QString &encoding)
{
    if (encoding == _encoding)
        return;
    _encoding = encoding;
    emit encoding_changed(_encoding);
}

void DocumentState::set_opened_encoding(const QString &encoding)
{
    _opened_encoding = encoding;
}

void DocumentState::set_file_line_endings(LineEnding endings)
{
    if (endings == _file_line_endings)
        return;
    _file_line_endings = endings;
    emit line_endings_changed();
}

void DocumentState::set_line_ending(LineEnding style, bool chosen)
{
    // Replaced before the comparison, so Mixed given over an unchosen Lf with `chosen` false
    // counts as no change.
    if (style == LineEnding::Mixed)
        style = LineEnding::Lf;
    if (style == _line_ending && chosen == _line_ending_chosen)
        return;
    _line_ending = style;
    _line_ending_chosen = chosen;
    emit line_endings_changed();
}

void DocumentState::read_line_endings(LineEnding found, bool keep)
{
    // When both values change, line_endings_changed() fires twice, and a slot on the first still
    // sees the old style.
    set_file_line_endings(found);
    if (!_line_ending_chosen)
        set_line_ending(line_endings::style_for(found, keep), false);
}

void DocumentState::set_mode_name(const QString &name)
{
    // Stored even when the mode stays the same, since several names share CodeMode::Other.
    _mode_name = name;
    const CodeMode mode = code_mode_for(name);
    if (mode == _mode)
        return;
    _mode = mode;
    emit mode_changed(_mode);
}

void DocumentState::set_loading(bool loading)
{
    if (loading == _loading)
        return;
    _loading = loading;
    emit loading_changed(_loading);
}
