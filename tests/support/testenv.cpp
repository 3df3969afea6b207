// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {
// One path shared by the setup, the exit handler and vexlin_test_root(). It stays empty until the
// setup has made the folder, which remove_root() takes to mean there is nothing to delete.
std::string &root_path()
{
    static std::string path;
    return path;
}

void remove_root()
{
    // The overload with an error code reports failure without throwing a filesystem error, which
    // would end the process if it escaped an exit handler.
    std::error_code ignored;
    if (!root_path().empty())
        std::filesystem::remove_all(root_path(), ignored);
}
} // namespace

void vexlin_prepare_test_environment(const char *test_name, QSize screen)
{
    // Read before TMPDIR is pointed at the new folder below. An empty value counts as unset, so
    // the pattern then starts with /tmp.
    const char *base = std::getenv("TMPDIR");
    std::string pattern
        = std::string(base && *base ? base : "/tmp") + "/vexlin-" + test_name + "-XXXXXX";
    // mkdtemp() replaces the six X's inside the string itself, so `pattern` names the real folder
    // from here on.
    if (!mkdtemp(pattern.data()))
        std::abort();
    root_path() = pattern;
    const std::string config = pattern + "/config";
    const std::string tmp = pattern + "/tmp";
    const std::string runtime = pattern + "/runtime";
    const std::string data = pattern + "/data";
    std::filesystem::create_directories(config);
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(tmp);
    std::filesystem::create_directories(runtime);
    // XDG asks for a runtime folder that only its owner can enter; a usual umask would leave it
    // readable by others.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // Recovery backups of the windows a test builds stay out of the user's own.
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("TMPDIR", tmp.c_str(), 1);
    if (!std::getenv("VEXLIN_TEST_DISPLAY")) {
        const std::string screens = pattern + "/screens.json";
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // the platform plugin reads it.
        std::ofstream(screens) << "{\"screens\": [{\"name\": \"test\", \"x\": 0, \"y\": 0, "
                               << "\"width\": " << screen.width()
                               << ", \"height\": " << screen.height()
                               << ", \"logicalDpi\": 96}]}\n";
        setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screens).c_str(), 1);
    }
    // Registered after root_path() has built its static string, so at exit the handler runs before
    // that string is destroyed.
    std::atexit(remove_root);
}

QString vexlin_test_root()
{
    return QString::fromStdString(root_path());
}

void vexlin_clear_settings()
{
    // The store is found through XDG_CONFIG_HOME, so vexlin_prepare_test_environment() must have
    // run first, or this clears the user's own settings.
    QSettings settings(QStringLiteral("QuorvelSoftware"), QStringLiteral("Vexlin"));
    settings.clear();
    settings.sync();
}

QString vexlin_program()
{
    return qEnvironmentVariable("VEXLIN_BINARY_DIR") + QStringLiteral("/vexlin");
}

bool vexlin_dependencies_required()
{
    return qEnvironmentVariableIntValue("VEXLIN_REQUIRE_DEPENDENCIES") != 0;
}

QByteArray vexlin_missing_message(const QString &what)
{
    if (vexlin_dependencies_required())
        return (what + QStringLiteral(": scripts/test.sh should have installed it")).toUtf8();
    return (what + QStringLiteral(": skipped in this hand-run; scripts/test.sh installs it"))
        .toUtf8();
}

QString vexlin_shown_text(const QString &text)
{
    // Each "&" is dropped and the character after it kept unexamined: "&Save && Close" gives "Save
    // & Close". An "&" at the very end has nothing to mark and stays.
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        shown.append(text.at(i));
    }
    return shown;
}

QString vexlin_write_file(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write fixture %s", qPrintable(path));
    return path;
}

QByteArray vexlin_read_file(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}
