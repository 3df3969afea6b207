// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "codecs/hugepages.h"

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#endif

void prefer_huge_pages(void *data, qsizetype bytes)
{
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    constexpr quintptr huge = quintptr(2) * 1024 * 1024;
    if (bytes < qsizetype(4 * huge))
        return;
    const quintptr first = (quintptr(data) + huge - 1) & ~(huge - 1);
    const quintptr last = (quintptr(data) + quintptr(bytes)) & ~(huge - 1);
    // The aligned address as an offset from `data`: the pointer keeps what the compiler knows
    // of it, which a pointer made from an integer would not.
    madvise(static_cast<char *>(data) + (first - quintptr(data)), last - first, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}
