// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The message a second launch sends to the running instance, and how each side reads paths.
namespace handoff {

inline constexpr const char *server_name = "Vexlin_SingleInstance_v2";

// Where the socket named `server_name` lives. A bare name would put it in the shared temporary
// folder, where another user could listen under it first; so it goes into the user's private
// runtime folder, and into `temp_folder` only when `runtime_folder` is empty (no private
// folder could be had). Windows keeps the bare name: a pipe has no folder.
QString socket_path(const QString &runtime_folder, const QString &temp_folder);

// The same for this process: Qt's runtime location (XDG_RUNTIME_DIR, kept at mode 0700), else
// the temporary folder.
QString socket_path();

// Whether the socket file at `path` exists and belongs to the user running this process. Only
// such a socket may be handed paths: in a shared folder anyone can set one up.
bool socket_is_ours(const QString &path);

// `argument` joined to `cwd` when relative, then normalised textually ("." and ".." and
// repeated separators); symbolic links are not resolved.
QString make_absolute(const QString &argument, const QString &cwd);

// The paths a second launch forwards: absolute, and only those where something exists or
// whose parent folder exists.
QStringList paths_to_forward(const QStringList &arguments, const QString &cwd);

// The bytes sent for `paths`: joined by LF, UTF-8, no terminator; empty for no paths.
QByteArray encode(const QStringList &paths);

// Whether the message for `paths` reads back as exactly these paths: a line break in a name
// would split it into pieces, or be cut from its ends.
bool can_carry(const QStringList &paths);
// The paths of a received message: line breaks stripped from both ends of each, other white
// space kept, blank pieces dropped; nothing when the bytes are not valid UTF-8.
std::optional<QStringList> decode(const QByteArray &message);

} // namespace handoff
