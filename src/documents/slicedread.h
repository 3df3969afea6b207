// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QString>

#include <optional>

class LongTask;
class QTextDocument;

// The document's raw text, as QTextDocument::toRawText gives it, copied under the task's progress
// dialog a few milliseconds at a time: a long command reads a large document without stalling the
// window (a whole reading of a million lines holds it for about 200 ms). Nothing when the user
// cancelled.
std::optional<QString> read_raw_text(QTextDocument &document, LongTask &task);
