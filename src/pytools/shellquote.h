// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QString>

// Quoting a path so that a shell reads it as one literal word, whatever characters it holds.
namespace shell_quote {

// POSIX shells: between single quotes, each single quote written as '\''. Nothing is special
// inside single quotes, so "$(...)", backticks, ";" and line breaks stay literal.
QString posix(const QString &path);

// cmd.exe: between double quotes, which keep "&", "|", "<", ">", "^" and spaces literal. Double
// quotes do not stop "%NAME%" from being expanded on a command line, so each "%" is written as
// "%" outside the quotes ("a%b" becomes "a"%"b"): a variable name would then have to begin with
// a double quote, which none has, and the program's own argument parsing joins the pieces back
// into the original word. Windows file names cannot hold double quotes.
QString windows(const QString &path);

// A batch file reads "%%" as one literal "%", and only there; the path goes in double quotes.
QString windows_batch(const QString &path);

} // namespace shell_quote
