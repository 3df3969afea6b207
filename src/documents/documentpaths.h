// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QString>

// The extension of the last path component, lower-cased, from its last "." on; dots at the
// start of the name do not count (".py" has none). Empty when there is none.
QString path_extension(const QString &path);

// The language mode a file opens in: "python" for .py and .pyw, else "plain text".
QString mode_for_path(const QString &path);

// `folder` when it names an existing folder, else empty: a file dialog starts in a remembered
// folder only while it is still there.
QString existing_folder_or_empty(const QString &folder);
