// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
// The long commands through the main window on a 1,000,000-line (about 50 MB) document, with a
// probe on the GUI thread: a timer that ticks every 5 ms and records the longest gap between
// ticks while the command runs. The dialogs are answered as a user would answer them; the time
// of a command runs from its start until its result box shows.
#include "app/editormain.h"
#include "documents/documenttext.h"
#include "editor/codeeditor.h"
#include "search/editorsearch.h"
#include "search/searchranges.h"
#include "tasks/documentbuild.h"
#include "workspace/workspace.h"

#include "dialoganswerer.h"
#include "stallprobe.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Same pattern as a file of needle and plain lines: one line in ten has "needle", and `variant`
// changes only the number on those. With 1,000,000 lines that gives the 100,000 occurrences named
// in the row labels.
QString document(int lines, bool variant)
{
    QString text;
    // The product is formed in qsizetype: as a plain int, 52 * lines would overflow above about 41
    // million lines.
    text.reserve(qsizetype(52) * lines);
    for (int i = 0; i < lines; ++i) {
        text += (i % 10 == 0)
                    ? QStringLiteral("needle %1 in a line with a few more words to fill\n")
                          .arg(variant ? i + 1 : i)
                    : QStringLiteral("plain line number %1 with a few more words to fill\n").arg(i);
    }
    return text;
}

// Every tenth line holds a control character and a misdecoded "é": artifacts to remove and
// mojibake to repair.
QString garbled_document(int lines)
{
    // U+00C3 U+00A9 are the two UTF-8 bytes of "é" (C3 A9), each read as one Latin-1 character,
    // and U+0007 is the control character. Both sit on the same lines, 100,000 of each for
    // 1,000,000 lines.
    QString text;
    text.reserve(qsizetype(52) * lines);
    for (int i = 0; i < lines; ++i) {
        text += (i % 10 == 0)
                    ? QStringLiteral("caf\u00C3\u00A9 \u0007 %1 in a line with a few more words\n")
                          .arg(i)
                    : QStringLiteral("plain line number %1 with a few more words to fill\n").arg(i);
    }
    return text;
}

// The two figures may cover different spans: the stall is taken over the whole command, while the
// total may stop earlier, when the result box shows.
struct Run
{
    double stall_ms = 0;
    double total_ms = 0;
};

// Runs `command` with the probe on; `until_ms` is set by the dialog answer that ends the timed
// part (the result box showing), else the command's return ends it.
template<typename F>
Run measure(DialogAnswerer &answerer, F &&command, double *until_ms)
{
    // The clock belongs to this call and is handed to `command`, so that a dialog answer can read
    // it. The callers share one `until` variable, so it is set to -1 before the command starts;
    // otherwise a command that stamps nothing would report the time of the one before.
    StallProbe probe;
    QElapsedTimer clock;
    clock.start();
    *until_ms = -1;
    probe.start();
    command(clock);
    probe.stop();
    const double stall = probe.longest_ms();
    // The probe gives the end of the gap and its length, so the start is their difference: a gap
    // of 40 ms that ended at 300 ms began at 260 ms.
    if (qEnvironmentVariableIsSet("STALL_AT"))
        std::printf("  (the longest stall began at %.1f ms)\n",
                    probe.longest_ended_at_ms() - probe.longest_ms());
    // A stamp of 820 ms gives a total of 820 ms even if the command returns at 900 ms. A negative
    // value means no answer stamped the time, as with Find and Run Compare, and the clock is read
    // here instead.
    const double total = *until_ms >= 0 ? *until_ms : double(clock.nsecsElapsed()) / 1e6;
    if (!answerer.problems().isEmpty())
        std::printf("  dialog problems: %s\n",
                    qPrintable(answerer.problems().join(QStringLiteral("; "))));
    // Comes after the problems are printed and before the next command queues its own answers. The
    // queued callbacks refer to the local `clock`, so none may be left to run after this function
    // returns.
    answerer.clear();
    return {stall, total};
}

void print(const char *name, const Run &run)
{
    std::printf(
        "%-34s longest stall %8.1f ms   total %8.1f ms\n", name, run.stall_ms, run.total_ms);
    // Output to a pipe or file is block buffered; the flush makes each row appear as soon as its
    // command is done.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication is constructed, since the constructor loads the platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The call gives 0 for a variable that is unset or not a number, so those cases and negative
    // values fall back to the default. The counts in the row labels are fixed text and match the
    // default size only.
    const int lines = qEnvironmentVariableIntValue("LINES_COUNT") > 0
                          ? qEnvironmentVariableIntValue("LINES_COUNT")
                          : 1000000;
    const int pdf_lines = qEnvironmentVariableIntValue("PDF_LINES") > 0
                              ? qEnvironmentVariableIntValue("PDF_LINES")
                              : 100000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.txt"));
    {
        // The inner block closes the file, which flushes it, before its size is read and the hash
        // command opens it.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(document(lines, false).toUtf8());
    }
    std::printf("input: %d lines, %.1f MB; PDF of %d lines\n",
                lines,
                double(QFileInfo(path).size()) / 1e6,
                pdf_lines);

    EditorMain w;
    w.resize(1200, 800);
    w.show();
    CodeEditor *left = w.workspace().new_tab(w.workspace().left(), document(lines, false));
    // The tab holds the same text as the file written above, so it takes that file's path and is
    // marked unmodified.
    left->state().set_path(path);
    left->document()->setModified(false);
    w.workspace().left()->setCurrentWidget(left);
    w.workspace().set_target(left);
    QApplication::processEvents();

    DialogAnswerer answerer;
    double until = -1;
    // Makes a callback for the answer that ends the timed part: when its dialog comes up, it
    // stores the time in `until`, which measure() then uses as the total. It keeps a reference to
    // measure()'s clock, so it is valid only while that call runs.
    const auto stamp = [&until](QElapsedTimer &clock) {
        return [&until, &clock](QWidget *) {
            until = double(clock.nsecsElapsed()) / 1e6;
        };
    };

    // Answers are queued before the command that opens the dialogs, in the order the dialogs come
    // up. Only the last one carries the stamp, so the earlier dialogs are part of the total.
    print("Hash File (SHA256, 50 MB file)",
          measure(
              answerer,
              [&](QElapsedTimer &clock) {
                  answerer.answer_file(path);
                  answerer.answer(QStringLiteral("OK"), stamp(clock));
                  w.compute_hash(QStringLiteral("sha256"), true);
              },
              &until));
    print("SHA256 of the document",
          measure(
              answerer,
              [&](QElapsedTimer &clock) {
                  answerer.answer(QStringLiteral("OK"), stamp(clock));
                  w.compute_hash(QStringLiteral("sha256"), false);
              },
              &until));
    // Cancel leaves the text as it was, so the next run, which applies a row, starts from the same
    // document.
    print("Fix Garbled Text (previews)",
          measure(
              answerer,
              [&](QElapsedTimer &clock) {
                  answerer.answer(QStringLiteral("Cancel"), stamp(clock));
                  w.fix_garbled_text();
              },
              &until));
    print("Fix Garbled Text (apply a row)",
          measure(
              answerer,
              [&](QElapsedTimer &clock) {
                  answerer.answer(QStringLiteral("Use This Encoding"));
                  answerer.answer(QStringLiteral("OK"), stamp(clock));
                  w.fix_garbled_text();
              },
              &until));
    left->document()->setModified(false);
    // The inner lambda holds its own copy of the text, because the argument is gone by the time
    // the dialog shows. For a dialog that is not a QInputDialog the cast gives null and nothing is
    // typed.
    const auto type = [](const QString &text) {
        return [text](QWidget *dialog) {
            if (auto *input = qobject_cast<QInputDialog *>(dialog))
                input->setTextValue(text);
        };
    };
    // The answer here types the search text and stamps nothing, so the total runs until
    // edit_find() returns.
    print("Find (100,000 occurrences)",
          measure(
              answerer,
              [&](QElapsedTimer &) {
                  answerer.answer(QStringLiteral("OK"), type(QStringLiteral("needle")));
                  w.edit_find();
              },
              &until));
    print("Remove Artifacts (none found)",
          measure(
              answerer,
              [&](QElapsedTimer &clock) {
                  answerer.answer(QStringLiteral("Yes"));
                  answerer.answer(QStringLiteral("OK"), stamp(clock));
                  w.remove_artifacts();
              },
              &until));
    print("Encoding Diagnostics (none found)",
          measure(
              answerer,
              [&](QElapsedTimer &clock) {
                  answerer.answer(QStringLiteral("OK"), stamp(clock));
                  w.tools_encoding_diagnostics();
              },
              &until));
    // Five dialogs in turn: the text to find, the replacement, two questions answered No and Yes,
    // and the result box. This runs after the searches on the same document because it takes the
    // needles out of it.
    print("Replace (100,000 occurrences)",
          measure(
              answerer,
              [&](QElapsedTimer &clock) {
                  answerer.answer(QStringLiteral("OK"), type(QStringLiteral("needle")));
                  answerer.answer(QStringLiteral("OK"), type(QStringLiteral("pin")));
                  answerer.answer(QStringLiteral("No"));
                  answerer.answer(QStringLiteral("Yes"));
                  answerer.answer(QStringLiteral("OK"), stamp(clock));
                  w.edit_replace();
              },
              &until));

    CodeEditor *garbled = w.workspace().new_tab(w.workspace().left(), garbled_document(lines));
    w.workspace().set_target(garbled);
    // Unmodified, so that the recovery backup of a modified 50 MB document (2 s after its last
    // change) does not run beside the commands timed below.
    left->document()->setModified(false);
    garbled->document()->setModified(false);
    QApplication::processEvents();
    // Takes out the control characters but is meant to leave the misdecoded letters, which the two
    // diagnostics runs below need. Of those, the one answered with Close goes first, since the
    // repair changes the text.
    print("Remove Artifacts (100,000 removed)",
          measure(
              answerer,
              [&](QElapsedTimer &clock) {
                  answerer.answer(QStringLiteral("Yes"));
                  answerer.answer(QStringLiteral("OK"), stamp(clock));
                  w.remove_artifacts();
              },
              &until));
    garbled->document()->setModified(false);
    print("Encoding Diagnostics (issues found)",
          measure(
              answerer,
              [&](QElapsedTimer &clock) {
                  answerer.answer(QStringLiteral("Close"), stamp(clock));
                  w.tools_encoding_diagnostics();
              },
              &until));
    // One clock covers both parts, so the total holds the diagnosis as well as the repair; the row
    // above gives the diagnosis alone for comparison.
    print("Diagnostics, then Auto-Repair",
          measure(
              answerer,
              [&](QElapsedTimer &clock) {
                  answerer.answer(QStringLiteral("\U0001F527 Attempt Auto-Repair"));
                  answerer.answer(QStringLiteral("OK"), stamp(clock));
                  w.tools_encoding_diagnostics();
              },
              &until));

    CodeEditor *right = w.workspace().new_tab(w.workspace().right(), document(lines, true));
    w.action(QStringLiteral("compare_toggle_act"))->trigger();
    QApplication::processEvents();
    answerer.clear();
    // No answers are queued, so the total is the time until run_compare() returns.
    print("Run Compare (1,000,000 lines)",
          measure(
              answerer, [&](QElapsedTimer &) { w.run_compare(); }, &until));
    std::printf("  (%lld differing lines on the right)\n",
                static_cast<long long>(right->diff_layer().size()));
    w.action(QStringLiteral("compare_toggle_act"))->trigger();
    QApplication::processEvents();
    answerer.clear();

    CodeEditor *small = w.workspace().new_tab(w.workspace().left(), document(pdf_lines, false));
    w.workspace().left()->setCurrentWidget(small);
    w.workspace().set_target(small);
    QApplication::processEvents();
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    for (const char *numbers : {"No", "Yes"}) {
        const Run run = measure(
            answerer,
            [&](QElapsedTimer &clock) {
                answerer.answer(QString::fromLatin1(numbers));
                answerer.answer_file(pdf);
                answerer.answer(QStringLiteral("OK"), stamp(clock));
                w.file_save_as_pdf();
            },
            &until);
        print(qPrintable(
                  QStringLiteral("Save text as PDF (numbers: %1)").arg(QLatin1String(numbers))),
              run);
        // The second pass then also saves to a path where no file exists, and both passes meet the
        // same dialogs.
        QFile::remove(pdf);
    }
    // The GUI-thread steps that remain, one by one, on the 1,000,000-line documents.
    const auto step = [](const char *name, auto &&f) {
        // Times one direct call with no probe beside it. Work that `f` only posts to the event
        // loop is not counted.
        QElapsedTimer clock;
        clock.start();
        f();
        std::printf("  step: %-44s %8.1f ms\n", name, double(clock.nsecsElapsed()) / 1e6);
    };
    QString raw;
    step("toRawText of 1,000,000 lines", [&] { raw = right->document()->toRawText(); });
    step("document_text::for_search", [&] { raw = document_text::for_search(*right->document()); });
    step("document_text::for_output", [&] { raw = document_text::for_output(*right->document()); });
    // `raw` was overwritten by each step above and now holds the for_output() text. The ranges
    // found in it are used as positions in the right document by the next two steps.
    const search_ranges::Ranges found = search_ranges::find_all(raw, QStringLiteral("needle"));
    step("show_results of 100,000 ranges",
         [&] { editor_search::show_results(*right, found, search_ranges::find_colour()); });
    step("set_differences of 100,000 ranges",
         [&] { right->set_differences(found, QColor(Qt::yellow)); });
    step("set_mode Plain Text", [&] { right->set_mode(QStringLiteral("Plain Text")); });
    // Fetched outside the step, so the edit is timed without the extraction. It also serves as the
    // input for built() below.
    const QString repaired = document_text::for_repair(*garbled->document());
    step("replace_undoable of 1,000,000 lines",
         [&] { document_text::replace_undoable(*garbled->document(), repaired); });
    // Does the building and the finishing together and hands the document to the caller, who owns
    // it.
    const auto built = [&] {
        std::unique_ptr<QTextDocument> document
            = build_plain_document(repaired,
                                   DocumentLook::of(*garbled->document()),
                                   [](qsizetype, qsizetype) { return true; });
        finish_plain_document(*document);
        return document;
    };
    // Empty when the building step assigns to it, so no deletion falls into that time; the reset()
    // in the next step then times the deletion alone.
    std::unique_ptr<QTextDocument> spare;
    step("building a 1,000,000-line document (a worker's part)", [&] { spare = built(); });
    step("deleting a built 1,000,000-line document", [&] { spare.reset(); });
    // Built before the clock starts, so the step measures only the handover. The editor takes the
    // pointer and `next` is empty afterwards.
    std::unique_ptr<QTextDocument> next = built();
    step("replace_document with a built one", [&] { garbled->replace_document(std::move(next)); });
    // The copy is destroyed at the end of the lambda, so this figure includes deleting it as well
    // as making it.
    step("clone of the 100,000-line document",
         [&] { std::unique_ptr<QTextDocument> copy(small->document()->clone()); });
    return 0;
}
