// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "app/startup.h"

int main(int argc, char **argv)
{
    return vexlin_main(argc, argv);
}
