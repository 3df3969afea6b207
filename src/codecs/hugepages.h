// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QtGlobal>

// Asks for transparent huge pages for a large buffer (a no-op elsewhere and below 8 MB):
// faulting in and clearing 4 KiB pages one by one took about half the time of loading a 50 MB
// ASCII file.
void prefer_huge_pages(void *data, qsizetype bytes);
