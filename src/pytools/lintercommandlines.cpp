// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "pytools/lintercommandlines.h"

#include "pytools/shellquote.h"

namespace linter_command_lines {

// Builds the paths, argument lists and PATH values for finding and starting pyright and ruff, and
// starts nothing itself. route() decides from a tool's location how it is to be run, and
// direct_arguments() supplies the options for both the plain argument list and the shell line, so
// the two forms agree. The platform is a parameter throughout, which lets Windows results be
// worked out on another system. Only widened_path() asks about the file system, through the
// FileLookup it is handed.
QString fixed_path(const QString &tool)
{
    return tool == QLatin1String("pyright") ? PYRIGHT_EXECUTABLE : RUFF_EXECUTABLE;
}

QStringList candidate_patterns(Platform platform, const QString &tool, const QString &home)
{
    switch (platform) {
    case Platform::MacOS:
        // The order is the order of preference, because discovery returns the first entry that
        // turns out to be executable.
        return {
            QStringLiteral("/Library/Frameworks/Python.framework/Versions/3.14/bin/") + tool,
            QStringLiteral("/Library/Frameworks/Python.framework/Versions/Current/bin/") + tool,
            QStringLiteral("/opt/homebrew/bin/") + tool,
            QStringLiteral("/usr/local/bin/") + tool,
            home + QStringLiteral("/.local/bin/") + tool,
            home + QStringLiteral("/Library/Python/3.11/bin/") + tool,
            home + QStringLiteral("/Library/Python/3.12/bin/") + tool,
            home + QStringLiteral("/Library/Python/3.13/bin/") + tool,
            home + QStringLiteral("/Library/Python/3.14/bin/") + tool,
        };
    case Platform::Windows:
        // The star stands for the version folder, so "Python312" and "Python313" both match
        // without being listed here.
        return {
            home + QStringLiteral("\\AppData\\Local\\Programs\\Python\\Python*\\Scripts\\") + tool
                + QStringLiteral(".exe"),
            home + QStringLiteral("\\AppData\\Roaming\\Python\\Python*\\Scripts\\") + tool
                + QStringLiteral(".exe"),
        };
    case Platform::Other:
        break;
    }
    return {};
}

QStringList npx_probe_arguments()
{
    // With --no-install npx does not download a missing package, so probing for pyright cannot
    // install it as a side effect.
    return {QStringLiteral("npx"),
            QStringLiteral("--no-install"),
            QStringLiteral("pyright"),
            QStringLiteral("--version")};
}

QStringList locator_arguments(Platform platform, const QString &tool)
{
    return {platform == Platform::Windows ? QStringLiteral("where") : QStringLiteral("which"),
            tool};
}

QStringList npx_run_arguments(const QString &file)
{
    return {QStringLiteral("npx"),
            QStringLiteral("--no-install"),
            QStringLiteral("pyright"),
            QStringLiteral("--outputjson"),
            file};
}

QStringList direct_arguments(const QString &tool, const QString &file)
{
    // The file has to stay the last entry in both lists: shell_command_line() removes the last one
    // and puts the quoted file in its place.
    if (tool == QLatin1String("pyright"))
        return {QStringLiteral("--outputjson"), file};
    return {QStringLiteral("check"), QStringLiteral("--output-format=json"), file};
}

Route route(Platform platform, const QString &location)
{
    // Compared before the file extensions because this location is a marker and not a path.
    if (location == NPX_PYRIGHT)
        return Route::Npx;
    // Case is ignored, so "PYRIGHT.CMD" counts too. On other platforms these extensions have no
    // special meaning and the route is Direct.
    if (platform == Platform::Windows
        && (location.endsWith(QLatin1String(".cmd"), Qt::CaseInsensitive)
            || location.endsWith(QLatin1String(".bat"), Qt::CaseInsensitive))) {
        return Route::ShellOnly;
    }
    return Route::Direct;
}

QString shell_command_line(Platform platform,
                           const QString &location,
                           const QString &tool,
                           const QString &file)
{
    const auto quote = [platform](const QString &path) {
        return platform == Platform::Windows ? shell_quote::windows(path)
                                             : shell_quote::posix(path);
    };
    QStringList words{quote(location)};
    QStringList arguments = direct_arguments(tool, file);
    // Takes off the unquoted file so that it can be added again quoted. The options between are
    // fixed words without spaces and need no quoting; for ruff the line reads: location, check,
    // --output-format=json, file.
    arguments.removeLast();
    words += arguments;
    words.append(quote(file));
    return words.join(QLatin1Char(' '));
}

QStringList shell_arguments(Platform platform, const QString &command_line)
{
    if (platform == Platform::Windows) {
        // /d skips cmd's AutoRun commands, /s selects the simple rule for stripping quotes, and /c
        // runs the line and then exits.
        return {QStringLiteral("cmd.exe"),
                QStringLiteral("/d"),
                QStringLiteral("/s"),
                QStringLiteral("/c"),
                command_line};
    }
    return {QStringLiteral("/bin/sh"), QStringLiteral("-c"), command_line};
}

// For the line "C:\my tools\ruff.exe" check, with its quotes, the result is /d /s /c ""C:\my
// tools\ruff.exe" check". The doubled quotes are intended.
QString windows_shell_tail(const QString &command_line)
{
    // With /s cmd strips exactly the outer pair of quotes and keeps the line's own.
    return QStringLiteral("/d /s /c \"") + command_line + QLatin1Char('"');
}

QString home_join(Platform platform, const QString &home, const QString &relative)
{
    if (platform != Platform::Windows)
        return home + QLatin1Char('/') + relative;
    QString joined = home;
    // A home such as "C:\" already ends in a separator and must not get a second one.
    if (!joined.endsWith(QLatin1Char('\\')) && !joined.endsWith(QLatin1Char('/')))
        joined += QLatin1Char('\\');
    joined += relative;
    // Done after joining, so slashes in `home` are turned as well: "C:/Users/a" and ".local/bin"
    // give "C:\Users\a\.local\bin".
    joined.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return joined;
}

std::optional<QString>
npx_path(Platform platform, const QString &home, const QString &previous_path)
{
    if (platform != Platform::MacOS)
        return std::nullopt;
    const QStringList folders{QStringLiteral("/opt/homebrew/bin"),
                              QStringLiteral("/usr/local/bin"),
                              home_join(platform, home, QStringLiteral(".local/bin"))};
    return folders.join(QLatin1Char(':')) + QLatin1Char(':') + previous_path;
}

std::optional<QString> widened_path(Platform platform,
                                    const QString &home,
                                    const QString &previous_path,
                                    const FileLookup &files)
{
    // Keeps the order of the lists below, which matters because a PATH search takes the first
    // match.
    QStringList kept;
    QChar separator;
    if (platform == Platform::MacOS) {
        separator = QLatin1Char(':');
        const QStringList components{
            QStringLiteral("/Library/Frameworks/Python.framework/Versions/3.14/bin"),
            QStringLiteral("/Library/Frameworks/Python.framework/Versions/3.13/bin"),
            QStringLiteral("/Library/Frameworks/Python.framework/Versions/Current/bin"),
            QStringLiteral("/opt/homebrew/bin"),
            QStringLiteral("/usr/local/bin"),
            home_join(platform, home, QStringLiteral(".nvm/versions/node/*/bin")),
            QStringLiteral("/usr/bin"),
            QStringLiteral("/bin"),
            home_join(platform, home, QStringLiteral(".local/bin")),
        };
        for (const QString &component : components) {
            // Only a starred entry goes through expand(), and it may yield several folders or
            // none. Plain entries become a list of one, so a single existence test serves both.
            const QStringList entries = component.contains(QLatin1Char('*'))
                                            ? files.expand(component)
                                            : QStringList{component};
            for (const QString &entry : entries) {
                if (files.exists(entry))
                    kept.append(entry);
            }
        }
    } else if (platform == Platform::Windows) {
        separator = QLatin1Char(';');
        const QStringList components{
            home_join(
                platform, home, QStringLiteral("AppData/Local/Programs/Python/Python314/Scripts")),
            home_join(
                platform, home, QStringLiteral("AppData/Local/Programs/Python/Python313/Scripts")),
            home_join(platform, home, QStringLiteral("AppData/Roaming/npm")),
            QStringLiteral("C:/Program Files/nodejs"),
            home_join(platform, home, QStringLiteral("AppData/Roaming/Python/Python314/Scripts")),
        };
        for (const QString &component : components) {
            if (files.exists(component))
                kept.append(component);
        }
    } else {
        // Tells the caller to leave PATH as it is, which is different from an empty value.
        return std::nullopt;
    }
    // With "/usr/bin" and "/bin" kept and "/x" before, the result is "/usr/bin:/bin:/x".
    return kept.join(separator) + separator + previous_path;
}

QString working_directory(Platform platform, const QString &file, const QString &current)
{
    const QString name = file_name(platform, file);
    // Everything before the name, still with its separator: "C:\a\b.py" leaves "C:\a\", which the
    // loop trims to "C:\a". "C:\b.py" stays "C:\", since "C:" alone means the current folder of
    // that drive.
    QString folder = file.left(file.size() - name.size());
    // "/a/b.py" has the folder "/a"; a root keeps its separator ("/b.py" runs in "/").
    while (folder.size() > 1
           && (folder.endsWith(QLatin1Char('/'))
               || (platform == Platform::Windows && folder.endsWith(QLatin1Char('\\'))))
           && !(platform == Platform::Windows && folder.endsWith(QLatin1String(":\\")))) {
        folder.chop(1);
    }
    return folder.isEmpty() ? current : folder;
}

QString file_name(Platform platform, const QString &path)
{
    // When no separator is found this is -1, so mid(cut + 1) starts at 0 and returns the whole
    // path.
    qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
    if (platform == Platform::Windows)
        cut = std::max(cut, path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

} // namespace linter_command_lines
