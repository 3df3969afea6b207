// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

// The whole program: hand-off to a running instance, or splash, window and event loop.
int vexlin_main(int argc, char **argv);
