// Edit boxes over the platform edit control, driven by real key events through the window
// layer: limits, double-byte refusal, paste, Tab, Esc, drawing without focus.
#include <gtest/gtest.h>

#include "platform/edit_control.h"
#include "ui/pnl_edit.h"
#include "ui/tests/panel_fixture.h"
#include "ui/text_code_page.h"

// Runs edit boxes on a fixture screen and checks their text, focus, beeps and notifications after
// real key events. A test makes a box with make, gives it the focus with focus, and sends keys
// with type or the platform's script calls. Scripted keys wait in a queue until pump, whereas
// send_message acts on the edit window at once. Edit_Keys reuses the same helpers for a table of
// key sequences, each with the text it must leave behind.
class Edit_Test : public Panel_Fixture {
 protected:
  pnl_edit* make(int x, int max_len, const char* text = "") {
    auto* e = own(new pnl_edit);
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so cannot
    // be used in a function that returns a pointer.
    EXPECT_EQ(e->setup(area, screen, x, 100, 150, 24, font.get(), max_len, text, 0, 0), 1);
    return e;
  }
  // The paint is part of taking the focus: the edit window is expected to be visible only after
  // the screen has been redrawn. A failed ASSERT here leaves this helper but not the test that
  // called it, which is why some tests check the platform focus again.
  void focus(pnl_edit* e) {
    screen->set_focused_child(e);
    screen->set_redraw(2);
    paint();
    ASSERT_FALSE(e->is_hidden());
  }
  void type(const std::string& s) {
    platform::script_type(s);
    pump();
  }
  void TearDown() override {
    // The code page is global, so the 932 set by one test would otherwise carry over into the
    // tests that follow.
    ui::set_text_code_page(0);
    Panel_Fixture::TearDown();
  }
};

TEST_F(Edit_Test, a_ninth_character_is_refused_with_a_beep_but_a_selection_is_replaced) {
  pnl_edit* e = make(10, 8);
  focus(e);
  EXPECT_EQ(platform::get_focus(), e->get_edit_window());
  // Nine characters for a limit of eight: the i is refused with the one beep.
  type("abcdefghi");
  EXPECT_STREQ(e->get_text(), "abcdefgh");
  EXPECT_EQ(beeps, 1);
  // Selects "ab" in the full box. Typing X removes two characters and adds one, leaving seven, so
  // the limit is not hit and the beep count stays at 1.
  platform::send_message(e->get_edit_window(), platform::EM_SETSEL, 0, 2);
  type("X");
  EXPECT_STREQ(e->get_text(), "Xcdefgh");
  EXPECT_EQ(beeps, 1);
}

TEST_F(Edit_Test, a_double_byte_character_that_would_not_fit_is_refused_whole) {
  ui::set_text_code_page(932);
  pnl_edit* e = make(10, 8);
  focus(e);
  type("abcdefg");
  // In code page 932, 0x82 is a lead byte and 0xA0 completes the character. Seven of eight bytes
  // are used, so the pair cannot fit. Taking the lead byte alone would leave half a character at
  // the end, so both are dropped, with one beep for the pair.
  platform::send_message(e->get_edit_window(), ui::WM_CHAR, 0x82, 1);
  platform::send_message(e->get_edit_window(), ui::WM_CHAR, 0xA0, 1);
  EXPECT_STREQ(e->get_text(), "abcdefg");
  EXPECT_EQ(beeps, 1);
}

TEST_F(Edit_Test, a_long_paste_is_cut_with_a_beep) {
  pnl_edit* e = make(10, 8);
  focus(e);
  ui::host::set_clipboard_text("0123456789AB");
  // Twelve characters meet a limit of eight: the first eight go in, "89AB" is lost, and the whole
  // paste beeps once.
  platform::send_message(e->get_edit_window(), platform::WM_PASTE, 0, 0);
  EXPECT_STREQ(e->get_text(), "01234567");
  EXPECT_EQ(beeps, 1);
}

TEST_F(Edit_Test, tab_moves_to_the_next_box_and_its_edit_window_takes_the_keys) {
  pnl_edit* a = make(10, 20);
  pnl_edit* b = make(200, 20);
  panel* ring[2] = {a, b};
  screen->set_tab_order(ring, 2);
  focus(a);
  type("one");
  platform::script_key_press(platform::VK_TAB);
  pump();
  // Focus has moved and the first box's window is hidden as soon as the key is handled, but the
  // second box's window is checked only after the paint below.
  EXPECT_EQ(screen->get_focused_child(), b);
  EXPECT_TRUE(a->is_hidden());
  paint();
  EXPECT_FALSE(b->is_hidden());
  EXPECT_EQ(platform::get_focus(), b->get_edit_window());
  type("two");
  EXPECT_STREQ(a->get_text(), "one");
  EXPECT_STREQ(b->get_text(), "two");
  // The whole list is compared, so typing "one" must send nothing of its own and the order of the
  // two codes counts.
  EXPECT_EQ(screen->codes_from(a), (std::vector<int>{3, 4}));
}

TEST_F(Edit_Test, enter_reports_zero_and_escape_undoes_when_unanswered) {
  pnl_edit* e = make(10, 20, "abc");
  focus(e);
  // An empty selection at position 3 puts the caret after "abc", so the d is appended.
  platform::send_message(e->get_edit_window(), platform::EM_SETSEL, 3, 3);
  type("d");
  EXPECT_STREQ(e->get_text(), "abcd");
  platform::script_key_press(platform::VK_RETURN);
  pump();
  EXPECT_EQ(screen->codes_from(e).back(), 0);
  platform::script_key_press(platform::VK_ESCAPE);
  pump();
  EXPECT_EQ(screen->codes_from(e).back(), 1);
  // Back to the text given at setup: the Enter in between reported "abcd" but did not make it the
  // text that Escape returns to.
  EXPECT_STREQ(e->get_text(), "abc");
}

TEST_F(Edit_Test, trimming_drops_leading_and_trailing_spaces) {
  pnl_edit* e = make(10, 20, "  name ");
  char buf[16];
  EXPECT_STREQ(e->get_text_trimmed(buf, sizeof buf), "name");
}

TEST_F(Edit_Test, without_focus_the_box_draws_its_text_with_a_shadow) {
  pnl_edit* e = make(10, 20, "Hi");
  e->set_text_color(platform::rgb(255, 255, 255), platform::rgb(0, 0, 0));
  // The palette may lack an exact white, so the scan looks for the index nearest to it. The scan
  // covers just the box, 150 by 24 from (10, 100), and stops at the first match.
  uint8_t white = system->find_nearest_color(255, 255, 255);
  screen->set_redraw(2);
  paint();
  bool any = false;
  for (int y = 100; y < 124 && !any; ++y)
    for (int x = 10; x < 160 && !any; ++x) any = pixel(x, y) == white;
  EXPECT_TRUE(any) << "the text is drawn by the game while the edit window is hidden";
  EXPECT_TRUE(e->is_hidden());
}

TEST_F(Edit_Test, alt_keys_typed_in_the_field_reach_the_game_window) {
  pnl_edit* e = make(10, 20);
  focus(e);
  ASSERT_EQ(platform::get_focus(), e->get_edit_window());
  // X is pressed while Alt is held, and Alt is released afterwards so that it does not stay down.
  // The focus must end on the main window with no X in the field.
  platform::script_key(platform::VK_MENU, true);
  platform::script_key_press('X');
  platform::script_key(platform::VK_MENU, false);
  pump();
  EXPECT_EQ(platform::get_focus(), window);
  EXPECT_STREQ(e->get_text(), "") << "nothing typed into the field";
}

// The edit window's own editing keys, as the keyboard makes them: caret moves, selection with
// Shift, deleting both ways, the clipboard and undo.
struct Edit_Key {
  enum Kind { type, key, shift, ctrl } kind;
  int vk;
  const char* text;
};
// The name becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores.
struct Edit_Case {
  const char* name;
  std::vector<Edit_Key> keys;
  const char* result;
};

// Edit_Test is already a test fixture, so only the parameter interface is added, which supplies
// GetParam.
class Edit_Keys : public Edit_Test, public ::testing::WithParamInterface<Edit_Case> {};

TEST_P(Edit_Keys, edit_the_text_as_a_text_field_does) {
  pnl_edit* e = make(10, 20);
  focus(e);
  ASSERT_EQ(platform::get_focus(), e->get_edit_window());
  // Set before any key, so that a pasting case sees only what it cut or copied itself.
  ui::host::set_clipboard_text("");
  for (const Edit_Key& k : GetParam().keys) {
    if (k.kind == Edit_Key::type) {
      platform::script_type(k.text);
      continue;
    }
    const int modifier = k.kind == Edit_Key::shift ? platform::VK_SHIFT : platform::VK_CONTROL;
    // The modifier goes down before the key and up after it, so the next step starts with nothing
    // held. All steps are queued first and handled by the single pump after the loop.
    if (k.kind != Edit_Key::key) platform::script_key(modifier, true);
    platform::script_key_press(k.vk);
    if (k.kind != Edit_Key::key) platform::script_key(modifier, false);
  }
  pump();
  EXPECT_STREQ(e->get_text(), GetParam().result);
}

using K = Edit_Key;
// In the cut and paste case, Shift+Left twice selects "lo", the cut leaves "hel", and pasting at
// Home gives "lohel". A plain Left after selecting "cd" in "abcd" only drops the selection at its
// start, so X lands between b and c; moving one further would give "aXbcd". In the select-all case
// End drops the selection first, or the paste would replace the text instead of doubling it.
INSTANTIATE_TEST_SUITE_P(
    Cases, Edit_Keys,
    ::testing::Values(
        Edit_Case{"home_then_typing_inserts_at_the_start", {{K::type, 0, "hello"}, {K::key, platform::VK_HOME, ""}, {K::type, 0, "X"}}, "Xhello"},
        Edit_Case{"backspace_deletes_before_the_caret",
                  {{K::type, 0, "hello"}, {K::key, platform::VK_LEFT, ""}, {K::key, platform::VK_LEFT, ""}, {K::key, platform::VK_BACK, ""}},
                  "helo"},
        Edit_Case{"delete_removes_after_the_caret", {{K::type, 0, "hello"}, {K::key, platform::VK_HOME, ""}, {K::key, platform::VK_DELETE, ""}}, "ello"},
        Edit_Case{"left_at_the_start_and_right_at_the_end_stay",
                  {{K::type, 0, "ab"}, {K::key, platform::VK_RIGHT, ""}, {K::type, 0, "c"}, {K::key, platform::VK_HOME, ""},
                   {K::key, platform::VK_LEFT, ""}, {K::key, platform::VK_BACK, ""}, {K::type, 0, "X"}},
                  "Xabc"},
        Edit_Case{"shift_home_selects_and_typing_replaces", {{K::type, 0, "hello"}, {K::shift, platform::VK_HOME, ""}, {K::type, 0, "Z"}}, "Z"},
        Edit_Case{"a_plain_left_ends_a_selection_at_its_start",
                  {{K::type, 0, "abcd"}, {K::shift, platform::VK_LEFT, ""}, {K::shift, platform::VK_LEFT, ""}, {K::key, platform::VK_LEFT, ""},
                   {K::type, 0, "X"}},
                  "abXcd"},
        Edit_Case{"cut_and_paste_move_a_piece",
                  {{K::type, 0, "hello"}, {K::shift, platform::VK_LEFT, ""}, {K::shift, platform::VK_LEFT, ""}, {K::ctrl, 'X', ""},
                   {K::key, platform::VK_HOME, ""}, {K::ctrl, 'V', ""}},
                  "lohel"},
        Edit_Case{"select_all_copy_and_paste_twice",
                  {{K::type, 0, "abc"}, {K::ctrl, 'A', ""}, {K::ctrl, 'C', ""}, {K::key, platform::VK_END, ""}, {K::ctrl, 'V', ""}},
                  "abcabc"},
        Edit_Case{"undo_brings_back_the_deleted_character", {{K::type, 0, "abc"}, {K::key, platform::VK_BACK, ""}, {K::ctrl, 'Z', ""}}, "abc"},
        Edit_Case{"shift_delete_cuts_and_shift_insert_pastes",
                  {{K::type, 0, "abcd"}, {K::shift, platform::VK_LEFT, ""}, {K::shift, platform::VK_DELETE, ""}, {K::key, platform::VK_HOME, ""},
                   {K::shift, platform::VK_INSERT, ""}},
                  "dabc"},
        Edit_Case{"a_paste_with_nothing_copied_changes_nothing", {{K::type, 0, "ab"}, {K::ctrl, 'V', ""}}, "ab"}),
    [](const ::testing::TestParamInfo<Edit_Case>& info) { return std::string(info.param.name); });
