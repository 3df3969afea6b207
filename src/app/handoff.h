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

// `argument` joined to `cwd` when relative, then normalised textually ("." and ".." and
// repeated separators); symbolic links are not resolved.
QString make_absolute(const QString &argument, const QString &cwd);

// The paths a second launch forwards: absolute, and only those where something exists or
// whose parent folder exists.
QStringList paths_to_forward(const QStringList &arguments, const QString &cwd);

// The bytes sent for `paths`: joined by LF, UTF-8, no terminator; empty for no paths.
QByteArray encode(const QStringList &paths);

// The paths of a received message, trimmed, empty pieces dropped; nothing when the bytes are
// not valid UTF-8.
std::optional<QStringList> decode(const QByteArray &message);

} // namespace handoff
