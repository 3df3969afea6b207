// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "codecs/normalize.h"
#include "codecs/textcodec.h"
#include "documents/documenttext.h"
#include "repair/encodingissues.h"
#include "repair/encodingrepair.h"
#include "repair/fixgarbleddialog.h"
#include "repair/garbledpreviews.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTextDocument>

#include <cstdio>
#include <ctime>
#include <functional>

// Each run prints one line: "cpu_ms=<processor time of the measured work> ms=<its wall time>
// vmhwm_kib=<peak> before_kib=<resident set before the work> check=<a figure of the result>",
// the check letting the script see that ours and the reference agree. Processor time, because
// the machine is shared and wall time measures the neighbours as much as the work.

namespace {

long _status_kib(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

QByteArray _read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

// Lines of prose with, now and then, what wrong decodings leave behind: mojibake written back as
// UTF-8, NULs, CR LF among LF, marker pairs, and a few Hangul syllables in the whole file.
QByteArray _generate(qsizetype bytes)
{
    const QString prose
        = QStringLiteral("The quick brown fox jumps over the lazy dog, caf\u00E9 na\u00EFve \u2014 "
                         "\u201Cquoted\u201D 0123456789.");
    const QString damaged[] = {
        QStringLiteral("it\u00E2\u20AC\u2122s \u00E2\u20AC\u0153here\u00E2\u20AC\u009D"),
        QStringLiteral("caf\u00C3\u00A9 p\u00C3\u00A8re \u00C3 la"),
        QStringLiteral("binary") + QChar(0) + QStringLiteral("junk"),
        QStringLiteral("windows line\r"),
        QStringLiteral("utf-16 end\u0A0D\u0D00"),
    };
    QString text;
    text.reserve(bytes);
    int hangul = 0;
    for (qsizetype line = 0; text.size() < bytes; ++line) {
        text += prose;
        if (line % 997 == 0)
            text += damaged[(line / 997) % std::size(damaged)];
        if (line % 200'003 == 0 && hangul++ < 30)
            text += QChar(0xAC00 + hangul);
        text += QLatin1Char('\n');
    }
    return *text_codec::encode(text, QStringLiteral("utf-8"));
}

// The checks written as whole-text counts, one pass each; returns the sum of the issue counts.
qsizetype _reference_detect(const QString &text)
{
    const qsizetype crlf = text.count(QStringLiteral("\r\n"));
    const qsizetype lf = text.count(QLatin1Char('\n')) - crlf;
    const qsizetype cr = text.count(QLatin1Char('\r')) - crlf;
    qsizetype total = text.count(encoding_issues::marker_pair()) + text.count(QChar(0));
    if ((crlf > 0) + (lf > 0) + (cr > 0) >= 2)
        total += crlf + cr;
    qsizetype suspicious = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        suspicious += (u >= 0xAC00 && u <= 0xD7AF)
                      || (((u >= 0x0D00 && u <= 0x0D7F) || (u >= 0x0A00 && u <= 0x0A7F))
                          && u != 0x0A0D && u != 0x0D00);
    }
    if (suspicious < 200)
        total += suspicious;
    total += text.startsWith(QChar(0xFEFF));
    for (const auto &pattern : encoding_issues::mojibake_patterns())
        total += text.count(pattern.pattern);
    return total;
}

// The repair as six replace-alls in a row.
QString _reference_repair(QString t)
{
    t.replace(encoding_issues::marker_pair(), QString());
    if (t.startsWith(QChar(0xFEFF)))
        t.remove(0, 1);
    t.remove(QChar(0));
    if (t.contains(QLatin1Char('\r'))) {
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    for (const auto &pattern : encoding_issues::mojibake_patterns())
        t.replace(pattern.pattern, pattern.replacement);
    const auto hangul = [](QChar c) {
        return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7AF;
    };
    const qsizetype count = std::count_if(t.cbegin(), t.cend(), hangul);
    if (count > 0 && count < 50)
        t.removeIf(hangul);
    return t;
}

// The eleven previews the straightforward way: the file read once, decoded once per row, all
// eleven texts kept.
QList<QString> _reference_previews(const QString &path)
{
    const QByteArray bytes = _read(path);
    QList<QString> texts;
    for (const garbled_previews::Preview &row : garbled_previews::row_names())
        texts.append(normalize_line_endings(text_codec::decode(bytes, row.encoding)->text));
    return texts;
}

double _cpu_ms()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Measured
{
    double ms = 0;
    double cpu_ms = 0;
    long before_kib = 0;
    qsizetype check = 0;
};

// Times `work`, with the peak reset first: the input's own peak is not the work's.
Measured _measure(const std::function<qsizetype()> &work)
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    clear.close();
    Measured measured;
    measured.before_kib = _status_kib("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    const double cpu_start = _cpu_ms();
    measured.check = work();
    measured.cpu_ms = _cpu_ms() - cpu_start;
    measured.ms = double(timer.nsecsElapsed()) / 1e6;
    return measured;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("generate")) {
        QFile out(args[2]);
        const QByteArray bytes = _generate(args[3].toLongLong() * 1024 * 1024);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            return 1;
        return 0;
    }
    if (args.size() != 4) {
        std::fprintf(stderr,
                     "usage: %s generate FILE MIB | "
                     "diagnose|repair|previews|dialog|document ours|reference FILE\n",
                     argv[0]);
        return 2;
    }
    const QString scenario = args[1];
    const bool ours = args[2] == QLatin1String("ours");
    const QString path = args[3];

    Measured measured;
    if (scenario == QLatin1String("diagnose") || scenario == QLatin1String("repair")) {
        // The text as the decoder gives it, CRs and NULs still in, so that every step has work.
        QString text = text_codec::decode(_read(path), QStringLiteral("utf-8"))->text;
        if (scenario == QLatin1String("diagnose")) {
            measured = _measure([&] {
                if (!ours)
                    return _reference_detect(text);
                qsizetype total = 0;
                for (const auto &issue : encoding_issues::detect(text))
                    total += issue.count;
                return total;
            });
        } else {
            measured = _measure([&] {
                return ours ? encoding_repair::repair(std::move(text)).text.size()
                            : _reference_repair(std::move(text)).size();
            });
        }
    } else if (scenario == QLatin1String("previews")) {
        measured = _measure([&] {
            qsizetype total = 0;
            if (ours) {
                for (const auto &row : garbled_previews::read(path).rows)
                    total += row.text.size();
            } else {
                for (const QString &text : _reference_previews(path))
                    total += text.size();
            }
            return total;
        });
    } else if (scenario == QLatin1String("dialog")) {
        // Opening the Fix Garbled Text dialog: eleven previews, the list and the first preview.
        measured = _measure([&] {
            FixGarbledDialog dialog(garbled_previews::read(path).rows, QStringLiteral("utf-8"), {});
            return qsizetype(dialog.preview_box()->toPlainText().size());
        });
    } else if (scenario == QLatin1String("document")) {
        // The diagnostics command end to end on an editor's document: read, detect, repair, and
        // the one-step replacement; the reference is what loading the document costs.
        const QString text = text_codec::decode(_read(path), QStringLiteral("utf-8"))->text;
        QTextDocument document;
        if (!ours) {
            measured = _measure([&] {
                document.setPlainText(text);
                return qsizetype(document.blockCount());
            });
        } else {
            document.setPlainText(text);
            measured = _measure([&] {
                const auto issues = encoding_issues::detect(document_text::for_repair(document));
                const auto repaired = encoding_repair::repair(document_text::for_repair(document));
                document_text::replace_undoable(document, repaired.text);
                return qsizetype(issues.size() + repaired.lines.size());
            });
        }
    } else {
        std::fprintf(stderr, "unknown scenario %s\n", qPrintable(scenario));
        return 2;
    }
    std::printf("cpu_ms=%.1f ms=%.1f vmhwm_kib=%ld before_kib=%ld check=%lld\n",
                measured.cpu_ms,
                measured.ms,
                _status_kib("VmHWM:"),
                measured.before_kib,
                static_cast<long long>(measured.check));
    return 0;
}
