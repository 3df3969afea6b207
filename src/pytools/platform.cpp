// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "pytools/platform.h"

#include <QSysInfo>

// Maps the kernel name that Qt reports at run time, compared without regard to case, to one of
// three platform families, with Other as the fallback.
Platform platform_from_kernel(const QString &kernel_type)
{
    const QString kernel = kernel_type.toLower();
    if (kernel == QLatin1String("winnt"))
        return Platform::Windows;
    if (kernel == QLatin1String("darwin"))
        return Platform::MacOS;
    return Platform::Other;
}

Platform current_platform()
{
    return platform_from_kernel(QSysInfo::kernelType());
}
