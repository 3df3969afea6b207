// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "app/actionrows.h"

#include "app/editormain.h"
#include "search/searchcommands.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

using K = QKeySequence;
// Marks a row without a standard key. ActionTable compares the field with UnknownKey and, on a
// match, turns to the row's key text: redo_act holds none and "Ctrl+Y" and so gets Ctrl+Y, while
// exit_act holds none and an empty text and gets no shortcut. Where a standard key is given, the
// key text is not looked at.
constexpr K::StandardKey none = K::UnknownKey;

// A row's text is looked up in the window's translation context.
#define T(text) QT_TRANSLATE_NOOP("app", text)

// The last two fields of a row are both bool, so a swapped pair would still compile; the names
// keep them apart in the table. True makes ActionTable show the shortcut in context menus and hide
// the action's icon in menus; false leaves both at Qt's defaults. The shortcut itself is not
// affected: encoding_diagnostics_act passes false and still has Ctrl+Shift+G.
constexpr bool shown = true; // the shortcut shows in context menus
// Qt flips the mark of a checkable action before it emits triggered, so a handler runs with the
// new state already in place. ActionTable gives these rows no initial mark: they begin unchecked
// until something sets the mark through the action.
constexpr bool checkable = true;

// clang-format off
const std::array rows = {
    // id, text, standard key, key, handler, menu place, second place, context place,
    // shortcut shown in context menus, checkable
    ActionRow{"new_act", T("&New"), K::New, "", [](EditorMain &w) { w.file_new(); },
              {MenuId::File, 0}, {}, 0, shown, false},
    ActionRow{"open_act", T("&Open"), K::Open, "", [](EditorMain &w) { w.file_open(); },
              {MenuId::File, 0}, {}, 0, shown, false},
    ActionRow{"save_act", T("&Save"), K::Save, "", [](EditorMain &w) { w.file_save(); },
              {MenuId::File, 0}, {}, 0, shown, false},
    ActionRow{"save_as_act", T("Save &As"), none, "Ctrl+Shift+S",
              [](EditorMain &w) { w.file_save_as(); }, {MenuId::File, 0}, {}, 0, shown, false},
    // Ctrl+P is the print key on every desktop; two commands on one key would leave both dead.
    ActionRow{"save_as_pdf_act", T("Save text as P&DF"), none, "Ctrl+Shift+P",
              [](EditorMain &w) { w.file_save_as_pdf(); }, {MenuId::File, 0}, {}, 0, shown, false},
    ActionRow{"print_act", T("&Print"), K::Print, "", [](EditorMain &w) { w.file_print(); },
              {MenuId::File, 1}, {}, 0, shown, false},
    ActionRow{"close_tab_act", T("&Close"), K::Close, "",
              [](EditorMain &w) { w.file_close_tab(); }, {MenuId::File, 2}, {}, 0, shown, false},
    ActionRow{"exit_act", T("E&xit"), none, "", [](EditorMain &w) { w.close(); },
              {MenuId::File, 3}, {}, 0, false, false},

    ActionRow{"undo_act", T("&Undo"), K::Undo, "", [](EditorMain &w) { w.edit_undo(); },
              {MenuId::Edit, 0}, {}, 0, shown, false},
    ActionRow{"redo_act", T("&Redo"), none, "Ctrl+Y", [](EditorMain &w) { w.edit_redo(); },
              {MenuId::Edit, 0}, {}, 0, shown, false},
    ActionRow{"cut_act", T("Cu&t"), K::Cut, "", [](EditorMain &w) { w.edit_cut(); },
              {MenuId::Edit, 1}, {}, 0, shown, false},
    ActionRow{"copy_act", T("&Copy"), K::Copy, "", [](EditorMain &w) { w.edit_copy(); },
              {MenuId::Edit, 1}, {}, 0, shown, false},
    ActionRow{"paste_act", T("&Paste"), K::Paste, "", [](EditorMain &w) { w.edit_paste(); },
              {MenuId::Edit, 1}, {}, 0, shown, false},
    ActionRow{"delete_act", T("&Delete"), none, "Del", [](EditorMain &w) { w.edit_delete(); },
              {MenuId::Edit, 1}, {}, 0, shown, false},
    ActionRow{"select_all_act", T("Select &All"), K::SelectAll, "",
              [](EditorMain &w) { w.edit_select_all(); }, {MenuId::Edit, 1}, {}, 0, shown, false},
    ActionRow{"find_act", T("&Find"), K::Find, "", [](EditorMain &w) { w.edit_find(); },
              {MenuId::Edit, 2}, {}, 30, shown, false},
    ActionRow{"find_next_act", T("Find &Next"), none, "F3",
              [](EditorMain &w) { w.search().find_again(true); }, {MenuId::Edit, 2}, {}, 31,
              shown, false},
    ActionRow{"find_prev_act", T("Find Pre&vious"), none, "Shift+F3",
              [](EditorMain &w) { w.search().find_again(false); }, {MenuId::Edit, 2}, {}, 32,
              shown, false},
    ActionRow{"replace_act", T("R&eplace"), none, "Ctrl+H", [](EditorMain &w) { w.edit_replace(); },
              {MenuId::Edit, 2}, {}, 33, shown, false},
    ActionRow{"goto_line_act", T("G&o to Line\u2026"), none, "Ctrl+G",
              [](EditorMain &w) { w.edit_go_to_line(); }, {MenuId::Edit, 2}, {}, 0, shown, false},
    // Offered in the menu so that its shortcut works: an action in no menu is dead.
    ActionRow{"clear_search_highlight_act", T("Clear &Search Highlight"), none, "Ctrl+Shift+K",
              [](EditorMain &w) { w.clear_search_highlight(); }, {MenuId::Edit, 3}, {}, 0, shown,
              false},
    ActionRow{"clear_all_highlights_act", T("Clear All &Highlights"), none, "Ctrl+Alt+K",
              [](EditorMain &w) { w.clear_all_highlights(); }, {MenuId::Edit, 3}, {}, 40, shown,
              false},
    ActionRow{"move_tab_left_act", T("Move Tab &Left"), none, "Ctrl+Shift+,",
              [](EditorMain &w) { w.move_tab_left(); }, {MenuId::Edit, 4}, {}, 50, shown, false},
    ActionRow{"move_tab_right_act", T("Move Tab Ri&ght"), none, "Ctrl+Shift+.",
              [](EditorMain &w) { w.move_tab_right(); }, {MenuId::Edit, 4}, {}, 51, shown, false},

    ActionRow{"word_wrap_act", T("&Word Wrap"), none, "",
              [](EditorMain &w) { w.format_toggle_wrap(); }, {MenuId::Format, 0}, {}, 0, false,
              checkable},
    ActionRow{"font_act", T("&Font..."), none, "", [](EditorMain &w) { w.format_font(); },
              {MenuId::Format, 0}, {}, 0, false, false},

    ActionRow{"line_ending_lf_act", T("&LF (Unix)"), none, "",
              [](EditorMain &w) { w.set_line_ending(LineEnding::Lf); },
              {MenuId::LineEndings, 0}, {}, 0, false, checkable},
    ActionRow{"line_ending_crlf_act", T("C&RLF (Windows)"), none, "",
              [](EditorMain &w) { w.set_line_ending(LineEnding::CrLf); },
              {MenuId::LineEndings, 0}, {}, 0, false, checkable},
    ActionRow{"line_ending_cr_act", T("&CR (Classic Mac)"), none, "",
              [](EditorMain &w) { w.set_line_ending(LineEnding::Cr); },
              {MenuId::LineEndings, 0}, {}, 0, false, checkable},
    ActionRow{"keep_line_endings_act", T("&Keep Each File's Line Endings"), none, "",
              [](EditorMain &w) { w.toggle_keep_line_endings(); }, {MenuId::LineEndings, 1}, {},
              0, false, checkable},

    ActionRow{"reopen_encoding_act", T("&Reopen with Encoding..."), none, "",
              [](EditorMain &w) { w.fix_garbled_text(); }, {MenuId::Encoding, 1}, {}, 0, false,
              false},
    ActionRow{"fix_garbled_act", T("&Fix Garbled Text (Try All Encodings)..."), none,
              "Ctrl+Shift+E", [](EditorMain &w) { w.fix_garbled_text(); },
              {MenuId::Encoding, 1}, {}, 0, shown, false},
    ActionRow{"remove_artifacts_act", T("Remove &Artifacts from Current File"), none, "",
              [](EditorMain &w) { w.remove_artifacts(); }, {MenuId::Encoding, 1}, {}, 0, false,
              false},
    ActionRow{"encoding_diagnostics_act", T("\U0001F50D Encoding &Diagnostics"), none,
              "Ctrl+Shift+G", [](EditorMain &w) { w.tools_encoding_diagnostics(); },
              {MenuId::Encoding, 1}, {MenuId::Tools, 2}, 0, false, false},

    ActionRow{"zoom_in_act", T("Zoom &In"), K::ZoomIn, "", [](EditorMain &w) { w.zoom_in(); },
              {MenuId::View, 0}, {}, 10, shown, false},
    ActionRow{"zoom_out_act", T("Zoom &Out"), K::ZoomOut, "", [](EditorMain &w) { w.zoom_out(); },
              {MenuId::View, 0}, {}, 11, shown, false},
    ActionRow{"dark_mode_act", T("&Dark Mode"), none, "",
              [](EditorMain &w) { w.toggle_dark_mode(); }, {MenuId::View, 1}, {}, 0, false,
              checkable},

    ActionRow{"hash_md5_act", T("&MD5"), none, "",
              [](EditorMain &w) { w.compute_hash(QStringLiteral("md5"), false); },
              {MenuId::HashDocument, 0}, {}, 0, false, false},
    ActionRow{"hash_sha1_act", T("SHA-&1"), none, "",
              [](EditorMain &w) { w.compute_hash(QStringLiteral("sha1"), false); },
              {MenuId::HashDocument, 0}, {}, 0, false, false},
    ActionRow{"hash_sha256_act", T("SHA-&256"), none, "",
              [](EditorMain &w) { w.compute_hash(QStringLiteral("sha256"), false); },
              {MenuId::HashDocument, 0}, {}, 0, false, false},
    ActionRow{"hash_sha512_act", T("SHA-&512"), none, "",
              [](EditorMain &w) { w.compute_hash(QStringLiteral("sha512"), false); },
              {MenuId::HashDocument, 0}, {}, 0, false, false},
    ActionRow{"hash_file_md5_act", T("&MD5"), none, "",
              [](EditorMain &w) { w.compute_hash(QStringLiteral("md5"), true); },
              {MenuId::HashFile, 0}, {}, 0, false, false},
    ActionRow{"hash_file_sha1_act", T("SHA-&1"), none, "",
              [](EditorMain &w) { w.compute_hash(QStringLiteral("sha1"), true); },
              {MenuId::HashFile, 0}, {}, 0, false, false},
    ActionRow{"hash_file_sha256_act", T("SHA-&256"), none, "",
              [](EditorMain &w) { w.compute_hash(QStringLiteral("sha256"), true); },
              {MenuId::HashFile, 0}, {}, 0, false, false},
    ActionRow{"hash_file_sha512_act", T("SHA-&512"), none, "",
              [](EditorMain &w) { w.compute_hash(QStringLiteral("sha512"), true); },
              {MenuId::HashFile, 0}, {}, 0, false, false},
    ActionRow{"syntax_check_act", T("&Syntax Check Current"), none, "Ctrl+Shift+Y",
              [](EditorMain &w) { w.syntax_check_current(); }, {MenuId::Tools, 1}, {}, 20, shown,
              false},
    ActionRow{"run_console_act", T("&Run Selected Tab in Console"), none, "Ctrl+Shift+R",
              [](EditorMain &w) { w.run_selected_in_console(); }, {MenuId::Tools, 1}, {}, 0,
              shown, false},
    ActionRow{"run_with_errors_act", T("Run &Even With Syntax Errors"), none, "",
              [](EditorMain &w) {
                  // The handler field is a plain function pointer, so the lambda can capture
                  // nothing and has to ask the window for its own action by id. That id must stay
                  // equal to the one that opens this row, because the result is dereferenced at
                  // once. isChecked() is the state after the click: choosing an unchecked entry
                  // passes true.
                  w.toggle_run_with_errors(
                      w.action(QStringLiteral("run_with_errors_act"))->isChecked());
              },
              {MenuId::Tools, 1}, {}, 0, false, checkable},

    // Without this entry the window could never return to Mono.
    ActionRow{"compare_toggle_act", T("Compare M&ode"), none, "",
              [](EditorMain &w) { w.toggle_compare(); }, {MenuId::Compare, 0}, {}, 0, shown,
              checkable},
    ActionRow{"compare_file_act", T("Comp&are\u2026"), none, "Ctrl+Alt+D",
              [](EditorMain &w) { w.compare_with_file(); }, {MenuId::Compare, 1}, {}, 60, shown,
              false},
    ActionRow{"compare_with_tab_act", T("Compare &with open tab\u2026"), none, "Ctrl+Shift+D",
              [](EditorMain &w) { w.compare_with_open_tab_picker(); }, {MenuId::Compare, 1}, {},
              61, shown, false},
    ActionRow{"compare_run_act", T("Run Co&mpare"), none, "F5",
              [](EditorMain &w) { w.run_compare(); }, {MenuId::Compare, 1}, {}, 62, shown, false},
    ActionRow{"compare_align_act", T("A&lign Matching Lines"), none, "",
              [](EditorMain &w) { w.toggle_compare_option(Settings::Key::CompareAlign); },
              {MenuId::Compare, 1}, {}, 0, false, checkable},
    ActionRow{"compare_sync_scroll_act", T("&Synchronised Scrolling"), none, "",
              [](EditorMain &w) { w.toggle_compare_option(Settings::Key::CompareSyncScroll); },
              {MenuId::Compare, 1}, {}, 0, false, checkable},
    ActionRow{"compare_next_act", T("&Next Difference"), none, "F7",
              [](EditorMain &w) { w.next_difference(); }, {MenuId::Compare, 2}, {}, 0, shown,
              false},
    ActionRow{"compare_prev_act", T("&Previous Difference"), none, "Shift+F7",
              [](EditorMain &w) { w.previous_difference(); }, {MenuId::Compare, 2}, {}, 0, shown,
              false},
    ActionRow{"compare_ignore_space_act", T("Ignore All &White Space"), none, "",
              [](EditorMain &w) { w.toggle_compare_option(Settings::Key::CompareIgnoreAllSpace); },
              {MenuId::CompareOptions, 0}, {}, 0, false, checkable},
    ActionRow{"compare_ignore_case_act", T("Ignore &Case"), none, "",
              [](EditorMain &w) { w.toggle_compare_option(Settings::Key::CompareIgnoreCase); },
              {MenuId::CompareOptions, 0}, {}, 0, false, checkable},
    ActionRow{"compare_ignore_blank_act", T("Ignore &Blank Lines"), none, "",
              [](EditorMain &w) {
                  // Only the settings key is passed, not the check state, unlike
                  // run_with_errors_act. The same window method serves five rows, which differ in
                  // the key alone: align, synchronised scrolling, white space, case and blank
                  // lines. A further compare option thus needs a key and a row, plus an entry in
                  // the list below if it may be switched during a load.
                  w.toggle_compare_option(Settings::Key::CompareIgnoreBlankLines);
              },
              {MenuId::CompareOptions, 0}, {}, 0, false, checkable},

    ActionRow{"help_act", T("&Help"), none, "", [](EditorMain &w) { w.help_user_guide(); },
              {MenuId::Help, 0}, {}, 0, false, false},
    ActionRow{"about_act", T("&About"), none, "", [](EditorMain &w) { w.help_about(); },
              {MenuId::Help, 0}, {}, 0, false, false},
};
// clang-format on

const std::array menus = {
    MenuRow{MenuId::File, T("&File"), MenuId::None},
    MenuRow{MenuId::Edit, T("&Edit"), MenuId::None},
    MenuRow{MenuId::Format, T("F&ormat"), MenuId::None},
    MenuRow{MenuId::LineEndings, T("&Line Endings"), MenuId::Format, 1},
    MenuRow{MenuId::Encoding, T("E&ncoding"), MenuId::None},
    MenuRow{MenuId::View, T("&View"), MenuId::None},
    MenuRow{MenuId::Tools, T("&Tools"), MenuId::None},
    MenuRow{MenuId::HashDocument, T("&Hash Current Document"), MenuId::Tools},
    MenuRow{MenuId::HashFile, T("Hash &File..."), MenuId::Tools},
    MenuRow{MenuId::Mode, T("&Mode"), MenuId::None},
    MenuRow{MenuId::Compare, T("&Compare"), MenuId::None},
    MenuRow{MenuId::CompareOptions, T("Compare Op&tions"), MenuId::Compare, 3},
    MenuRow{MenuId::Help, T("&Help"), MenuId::None},
};

#undef T

// Close cancels the load and closes the tab; Exit, likewise, leaves no load behind.
const std::array independent_of_the_document = {
    "new_act",
    "open_act",
    "close_tab_act",
    "exit_act",
    "move_tab_left_act",
    "move_tab_right_act",
    "word_wrap_act",
    "font_act",
    "keep_line_endings_act",
    "zoom_in_act",
    "zoom_out_act",
    "dark_mode_act",
    "hash_file_md5_act",
    "hash_file_sha1_act",
    "hash_file_sha256_act",
    "hash_file_sha512_act",
    "run_with_errors_act",
    "compare_toggle_act",
    "compare_align_act",
    "compare_sync_scroll_act",
    "compare_ignore_space_act",
    "compare_ignore_case_act",
    "compare_ignore_blank_act",
    "help_act",
    "about_act",
};

// Choosing one of these unchecks the other two, since ActionTable puts them into one exclusive
// group. Each id must match a row exactly, as the action is looked up by it. keep_line_endings_act
// sits in the same menu but stays out of the list: it is a separate switch that may be on together
// with any of the three.
const std::array line_ending_rows = {
    "line_ending_lf_act",
    "line_ending_crlf_act",
    "line_ending_cr_act",
};
// The type is written out because deduction would give an array holding a copy of the array, not a
// span. The span only points at line_ending_rows, so that list must have static storage too. The 1
// counts the groups: a second list of excluding rows needs a 2 here.
const std::array<std::span<const char *const>, 1> exclusive = {line_ending_rows};

} // namespace

// ActionTable makes one QActionGroup for each inner span, so ids that share a span exclude one
// another and ids in different spans do not. The ids are resolved through the actions already
// made, so the caller must create the row actions first.
std::span<const std::span<const char *const>> exclusive_rows()
{
    return exclusive;
}

// The order of the rows is visible to the user: build_menus() keeps it among the entries of one
// menu group, whatever lies between them in the table. The editor's context menu ignores it and
// goes by context_place. Ids have to be unique, since ActionTable stores and finds each action by
// its row's id.
std::span<const ActionRow> action_rows()
{
    // The span refers to the static table and copies nothing. Callers rely on that:
    // context_actions() keeps pointers to rows while it sorts, and the triggered handlers hold on
    // to the id text long after the loop over the rows has ended.
    return rows;
}

// A parent has to come before its submenus, because build_menus() looks the parent up among the
// menus built so far; Line Endings therefore follows Format. Every menu that a row or a generated
// list names needs an entry here, or its actions would have no menu to go to. Group numbers place
// a submenu: Compare Options has 3 and so comes after the difference commands of group 2, while
// the hash submenus default to 0 and lead Tools.
std::span<const MenuRow> menu_rows()
{
    return menus;
}

// Asked once for each row, when ActionTable connects its action; the answer is kept for the life
// of the connection. A row missing from the list is held back during a load, so a new command is
// refused then unless it is added. The generated encoding and mode entries do not come through
// here: they are always held back.
bool runs_while_loading(const char *id)
{
    // strcmp compares the characters, since equal literals in the two tables need not share an
    // address; `id` must not be null. Whole ids have to match: "hash_file_md5_act" is found and
    // gives true, while "hash_md5_act", which hashes the document itself, is not and gives false.
    return std::any_of(independent_of_the_document.cbegin(),
                       independent_of_the_document.cend(),
                       [id](const char *free) { return std::strcmp(free, id) == 0; });
}

// Behind both the ordinary and the legacy encoding entries. It does not check for a running load;
// the callers ask refuse_while_loading() first, and a new caller has to do the same. `encoding` is
// the id, such as "utf-8", not the text shown in the menu.
void choose_encoding(EditorMain &window, const QString &encoding)
{
    window.set_encoding(encoding);
}

// As with encodings, the caller has already ruled out a running load. `mode` is the untranslated
// name, for instance "Plain Text", whatever language the menu shows.
void choose_mode(EditorMain &window, const QString &mode)
{
    window.set_code_mode(mode);
}
