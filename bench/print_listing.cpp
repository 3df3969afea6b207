// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
// Printing a 100,000-line document to PDF with line numbers: time and pages.
#include "editor/codeeditor.h"
#include "output/outputcommands.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

// Builds the text in memory, times the print call alone, then takes the page count from pdfinfo
// and the size from the file, both outside the timed span.
int main(int argc, char **argv)
{
    // Must come before QApplication, which picks its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList lines;
    for (int i = 0; i < 100000; ++i)
        lines.append(QStringLiteral("    value_%1 = compute(%1) + offset  # line %1").arg(i));
    CodeEditor ed;
    // Breaks go only between lines, so 99,999 of them make exactly 100,000 blocks.
    ed.setPlainText(lines.join(QLatin1Char('\n')));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("listing.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    QElapsedTimer timer;
    timer.start();
    output_commands::_print_with_line_numbers(ed, printer);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished();
    // Stays "?" when pdfinfo cannot start or prints no "Pages:" line; the time and size are still
    // reported.
    QString pages = QStringLiteral("?");
    for (const QString &line :
         QString::fromUtf8(info.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Pages:")))
            pages = line.mid(6).trimmed();
    }
    std::printf("100,000 numbered lines to PDF: %.2f s, %s pages, %.1f MB\n",
                seconds,
                qPrintable(pages),
                double(QFileInfo(pdf).size()) / 1e6);
    return 0;
}
