// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QString>

// The three families of desktop whose outside programs are found and started differently.
// Decided at run time, not by the build, so that every branch is a plain function that tests can
// drive on any machine.
enum class Platform { Windows, MacOS, Other };

// "winnt" is Windows, "darwin" is macOS, anything else (Linux, the BSDs, ...) is Other.
Platform platform_from_kernel(const QString &kernel_type);
Platform current_platform();
