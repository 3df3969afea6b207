// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "app/splash.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>

// Draws the start-up picture and wraps it in a splash screen with its messages. splash_pixmap()
// settles on a base, the scaled image or a plain canvas, and paints the two names over either;
// create_splash() passes it the file beside the program and leaves the screen null when no pixmap
// comes back. Both need the GUI application object to exist first.
QPixmap splash_pixmap(const QString &image_path)
{
    QPixmap pixmap;
    if (QFileInfo::exists(image_path)) {
        QPixmap image;
        // An unreadable image gets the same dark canvas as a missing one.
        if (image.load(image_path) && !image.isNull())
            pixmap = image.scaled(800, 600, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    if (pixmap.isNull()) {
        pixmap = QPixmap(800, 600);
        pixmap.fill(QColor(20, 20, 20));
    }

    QPainter painter(&pixmap);
    painter.setPen(QColor(255, 255, 255));
    // Measured from the pixmap, since keeping the aspect ratio can leave it smaller than 800 x
    // 600: a 1600 x 900 image becomes 800 x 450, and the lower name then lies between rows 350 and
    // 400.
    const int w = pixmap.width();
    const int h = pixmap.height();
    QFont title(QStringLiteral("Courier New"), 38);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(
        QRect(QPoint(0, 40), QPoint(w - 1, 120)), Qt::AlignCenter, QStringLiteral("Vexlin"));
    QFont maker(QStringLiteral("Courier New"), 14);
    maker.setBold(true);
    painter.setFont(maker);
    painter.drawText(QRect(QPoint(0, h - 100), QPoint(w - 1, h - 50)),
                     Qt::AlignCenter,
                     QStringLiteral("Quorvel Software"));
    return pixmap;
}

Splash create_splash()
{
    Splash splash;
    const QString path
        = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("splash.png"));
    const QPixmap pixmap = splash_pixmap(path);
    if (pixmap.isNull())
        return splash;
    splash.screen = std::make_unique<QSplashScreen>(pixmap, Qt::WindowStaysOnTopHint);
    splash.messages = {QCoreApplication::translate("app", "Loading Vexlin..."),
                       QCoreApplication::translate("app", "Bootstrapping syntax engines..."),
                       QCoreApplication::translate("app", "Priming highlighters..."),
                       QCoreApplication::translate("app", "Ready to slay typos.")};
    return splash;
}
