// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
// The search and compare commands on a 1,000,000-line document with 100,000 occurrences, through
// the main window, and the interactive events afterwards (cursor move, typed key, page scroll).
#include "app/editormain.h"
#include "documents/documenttext.h"
#include "editor/codeeditor.h"
#include "search/editorsearch.h"
#include "search/searchcommands.h"
#include "search/searchranges.h"
#include "workspace/workspace.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

#include <cstdio>

namespace {

// Makes 1,000,000 lines, of which the 100,000 at i = 0, 10, 20 and so on hold "needle". `variant`
// raises only the number on those lines by one (i = 10 reads "needle 11 in line", not "needle 10
// in line"), so the two texts have the same length in lines and differ on exactly the needle
// lines.
QString document(bool variant)
{
    QString text;
    // The longest line, "plain line number 999999" with its newline, is 25 characters, so 40 a
    // line keeps the appends from reallocating.
    text.reserve(40 * 1000000);
    for (int i = 0; i < 1000000; ++i) {
        text += (i % 10 == 0) ? QStringLiteral("needle %1 in line\n").arg(variant ? i + 1 : i)
                              : QStringLiteral("plain line number %1\n").arg(i);
    }
    return text;
}

// Drains the event queue before reading the clock, so layout and repaints that `f` posts count as
// part of its time.
template<typename F>
double ms(F &&f)
{
    QElapsedTimer t;
    t.start();
    f();
    QApplication::processEvents();
    return double(t.nsecsElapsed()) / 1e6;
}

// The steps are not neutral: the typed x stays in the document, so each call leaves the text
// changed for the commands timed after it.
void interactive(CodeEditor *ed, const char *after)
{
    const double move = ms([&] { QTest::keyClick(ed, Qt::Key_Down); });
    const double key = ms([&] { QTest::keyClick(ed, Qt::Key_X); });
    const double page = ms([&] { QTest::keyClick(ed, Qt::Key_PageDown); });
    std::printf("  after %-22s cursor move %6.2f ms, typed key %6.2f ms, page scroll %6.2f ms\n",
                after,
                move,
                key,
                page);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    EditorMain w;
    w.resize(1200, 800);
    w.show();
    CodeEditor *left = w.workspace().new_tab(w.workspace().left(), document(false));
    CodeEditor *right = w.workspace().new_tab(w.workspace().right(), document(true));
    w.workspace().left()->setCurrentWidget(left);
    w.workspace().set_target(left);
    QApplication::processEvents();

    // Taken outside the timed calls, so `search` covers the matching alone and "beyond" (find -
    // search) is what the window adds to it.
    const QString text = document_text::for_search(*left->document());
    search_ranges::Ranges found;
    const double search
        = ms([&] { found = search_ranges::find_all(text, QStringLiteral("needle")); });
    const double find = ms([&] { w.search().find_all(QStringLiteral("needle")); });
    std::printf("find: %zu occurrences; text search %.1f ms, whole Find %.1f ms (%.1f ms beyond)\n",
                size_t(found.size()),
                search,
                find,
                find - search);
    interactive(left, "Find");

    // Searched again rather than reusing Find's ranges, because the x typed by interactive() can
    // shift the positions after it by one. Here the text extraction is inside the timed part, so
    // this figure covers more work than Find's text search does.
    const double replace_search = ms([&] {
        found = search_ranges::replace_occurrences(document_text::for_search(*left->document()),
                                                   QStringLiteral("needle"),
                                                   search_ranges::MatchMode::Plain);
    });
    // The ranges returned by the edit, not `found`, go to the highlighting: "pin" is shorter than
    // "needle", so the old positions no longer fit the text.
    search_ranges::Ranges replaced;
    const double edit
        = ms([&] { replaced = editor_search::replace(*left, found, QStringLiteral("pin")); });
    const double layer = ms(
        [&] { editor_search::show_results(*left, replaced, search_ranges::replace_colour()); });
    std::printf("replace: text search %.1f ms, the edit %.1f ms, highlighting %.1f ms\n",
                replace_search,
                edit,
                layer);
    interactive(left, "Replace");

    const double plain = ms([&] { right->set_mode(QStringLiteral("Plain Text")); });
    std::printf("switch to plain text: %.1f ms (formats in the document: %lld)\n",
                plain,
                static_cast<long long>(right->document()->allFormats().size()));
    w.action(QStringLiteral("compare_toggle_act"))->trigger();
    QApplication::processEvents(); // the right pane's first layout belongs to showing it
    // The left pane now has "pin" where the right has "needle", so the needle lines differ
    // whatever their numbers are.
    const double compare = ms([&] { w.run_compare(); });
    std::printf("run compare (%lld differing lines on the right): %.1f ms\n",
                static_cast<long long>(right->diff_layer().size()),
                compare);
    interactive(left, "Run Compare");

    const double clear = ms([&] { w.clear_all_highlights(); });
    std::printf("clear all highlights: %.1f ms\n", clear);
    interactive(left, "Clear All Highlights");
    return 0;
}
