// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <QPixmap>
#include <QSplashScreen>
#include <QStringList>

#include <memory>

struct Splash
{
    std::unique_ptr<QSplashScreen> screen; // null: start without a splash
    QStringList messages;
};

// The start-up picture: `image_path` scaled into 800 x 600, or a dark 800 x 600 canvas when the
// file is missing or not a readable image, with the program's and the maker's names on it.
QPixmap splash_pixmap(const QString &image_path);

// The splash of "splash.png" beside the program, with its four messages.
Splash create_splash();
