// Buttons, scroll bars, lists and drop-down lists driven by messages posted to a test
// screen: the action codes each reports, in order.
#include <gtest/gtest.h>

#include <vector>

#include "ui/pnl_btn.h"
#include "ui/pnl_drop.h"
#include "ui/pnl_lst.h"
#include "ui/pnl_scbr.h"
#include "ui/pnl_txt.h"
#include "ui/tests/panel_fixture.h"

using ui::WM_LBUTTONDOWN;
using ui::WM_LBUTTONUP;
using ui::WM_MOUSEMOVE;
using V = std::vector<int>;

// Drives real controls on a recording screen and checks the codes they report and the state they
// end in. Each fixture builds its control on the shared area. The tests then post mouse and key
// messages, or call the control directly, and read the screen's recorded actions. Time is a manual
// clock: a test moves it on and calls idle, so repeat delays are checked to the millisecond.
// Expected codes are compared as whole sequences, so an extra report fails as surely as a missing
// one. Clearing the actions between steps limits a check to what follows.
class Button_Test : public Panel_Fixture {
 protected:
  void SetUp() override {
    Panel_Fixture::SetUp();
    button = own(new pnl_btn);
    ASSERT_EQ(button->setup(area, screen, 100, 100, 80, 30, 3, nullptr, 1, 11), 1);
  }
  pnl_btn* button = nullptr;
};

// The button covers x 100 to 179 and y 100 to 129, so (300, 300) is outside. Going down reports 2
// and coming up reports 3, whether by leaving or by release; the click, 1, comes last and carries
// the 11 given to setup.
TEST_F(Button_Test, press_out_in_release_reports_two_three_two_three_one) {
  mouse(WM_LBUTTONDOWN, 110, 110, platform::MK_LBUTTON);
  mouse(WM_MOUSEMOVE, 300, 300, platform::MK_LBUTTON);
  mouse(WM_MOUSEMOVE, 120, 110, platform::MK_LBUTTON);
  mouse(WM_LBUTTONUP, 120, 110);
  EXPECT_EQ(screen->codes_from(button), (V{2, 3, 2, 3, 1}));
  EXPECT_EQ(screen->actions.back().v1, 11);
  EXPECT_FALSE(button->pressed);
}

// Leaving the button has already reported 3, so the release outside adds neither a second 3 nor
// the click.
TEST_F(Button_Test, releasing_outside_gives_no_click) {
  mouse(WM_LBUTTONDOWN, 110, 110, platform::MK_LBUTTON);
  mouse(WM_MOUSEMOVE, 300, 300, platform::MK_LBUTTON);
  mouse(WM_LBUTTONUP, 300, 300);
  EXPECT_EQ(screen->codes_from(button), (V{2, 3}));
}

// Three states from 0 go 1, 2, 0 with the left button and 2, 1, 0 with the right. The value
// reported belongs to the state after the change: the first left click enters state 1 and sends
// 11. Right clicks report 4 instead of 1.
TEST_F(Button_Test, a_multi_state_button_cycles_both_ways_reporting_the_new_state) {
  button->set_state_count(3);
  for (int s = 0; s < 3; ++s) button->set_state_value(s, 10 + s, 0);
  button->right_clicks_enabled = 1;
  std::vector<int> left, right;
  for (int i = 0; i < 3; ++i) {
    click(110, 110);
    left.push_back(button->get_state());
    EXPECT_EQ(screen->actions.back().code, 1);
    EXPECT_EQ(screen->actions.back().v1, 10 + button->get_state());
  }
  for (int i = 0; i < 3; ++i) {
    mouse(ui::WM_RBUTTONDOWN, 110, 110);
    mouse(ui::WM_RBUTTONUP, 110, 110);
    right.push_back(button->get_state());
    EXPECT_EQ(screen->actions.back().code, 4);
  }
  EXPECT_EQ(left, (V{1, 2, 0}));
  EXPECT_EQ(right, (V{2, 1, 0}));
}

TEST_F(Button_Test, radio_buttons_report_the_values_of_state_zero_and_stay_down) {
  pnl_btn other;
  other.setup(area, screen, 300, 100, 80, 30, 3, nullptr, 1, 0);
  pnl_btn* group[2] = {button, &other};
  // Both buttons get the same group, since a click on one has to release the other.
  button->set_radio_group(group, 2);
  other.set_radio_group(group, 2);
  button->set_state_value(0, 5, 6);
  button->set_state_value(1, 7, 8);
  click(110, 110);
  // Unlike the cycling button, this one sends the values of state 0, 5 and 6, although the click
  // has already put it in state 1.
  EXPECT_EQ(screen->actions.back(), (Recorded_Action{button, 1, 5, 6}));
  EXPECT_EQ(button->get_state(), 1);
  EXPECT_TRUE(button->is_down());
  click(310, 110);
  EXPECT_FALSE(button->is_down());
  EXPECT_EQ(button->get_state(), 0);
  EXPECT_TRUE(other.is_down());
}

// In mode 0 the click arrives as a command made of the state's two values, not as action code 1.
// With both values 0 nothing is sent, while the codes 2 and 3 for down and up still come.
TEST_F(Button_Test, notify_mode_zero_sends_a_command_only_with_values) {
  button->set_notify_mode(0);
  button->set_state_value(0, 0, 0);
  click(110, 110);
  EXPECT_TRUE(screen->commands.empty());
  EXPECT_EQ(screen->codes_from(button), (V{2, 3}));
  button->set_state_value(0, 5, 9);
  click(110, 110);
  ASSERT_EQ(screen->commands.size(), 1u);
  EXPECT_EQ(screen->commands[0], (std::pair<uint32_t, intptr_t>{5, 9}));
}

TEST_F(Button_Test, a_hotkey_presses_on_key_down_and_clicks_on_key_up) {
  button->set_hotkey(ui::VK_ESCAPE, 0, 0, 0);
  send(ui::WM_KEYDOWN, ui::VK_ESCAPE);
  // Key down reports only the press; the 3 and the click wait for key up, as with the mouse.
  EXPECT_EQ(screen->codes_from(button), (V{2}));
  send(ui::WM_KEYUP, ui::VK_ESCAPE);
  EXPECT_EQ(screen->codes_from(button), (V{2, 3, 1}));
  screen->actions.clear();
  // Shift has to be held while the queued key is created, so these steps script the keyboard and
  // then pump, instead of sending the message directly.
  platform::script_key(platform::VK_SHIFT, true);
  platform::script_key_press(platform::VK_ESCAPE);
  platform::script_key(platform::VK_SHIFT, false);
  pump();
  EXPECT_TRUE(screen->codes_from(button).empty()) << "Shift+Escape without a shift-click value";
  button->set_shift_values(3, 4);
  platform::script_key(platform::VK_SHIFT, true);
  platform::script_key_press(platform::VK_ESCAPE);
  platform::script_key(platform::VK_SHIFT, false);
  pump();
  // The same three codes come as for a plain press, and the first shift value, 3, takes the place
  // of the button's usual value.
  ASSERT_EQ(screen->codes_from(button), (V{2, 3, 1}));
  EXPECT_EQ(screen->actions.back().v1, 3);
}

// No hotkey is set here: the key reaches the button only because it is the screen's focused child.
TEST_F(Button_Test, enter_and_space_press_a_focused_button) {
  panel* ring[1] = {button};
  screen->set_tab_order(ring, 1);
  screen->set_focused_child(button);
  send(ui::WM_KEYDOWN, ui::VK_SPACE);
  send(ui::WM_KEYUP, ui::VK_SPACE);
  EXPECT_EQ(screen->codes_from(button), (V{2, 3, 1}));
}

TEST_F(Button_Test, a_disabled_button_ignores_clicks_and_keys) {
  button->set_hotkey('A', 0, 0, 0);
  button->set_disabled(1);
  click(110, 110);
  send(ui::WM_KEYDOWN, 'A');
  send(ui::WM_KEYUP, 'A');
  EXPECT_TRUE(screen->codes_from(button).empty());
  button->set_disabled(0);
  click(110, 110);
  // The list holds exactly one click, so nothing from the disabled time was saved up and delivered
  // later.
  EXPECT_EQ(screen->codes_from(button), (V{2, 3, 1}));
}

// The first click is played and cleared, leaving only the second half of the double click. The
// button offers 7 first; as the screen does not answer it, the message counts as an ordinary press
// and the release completes a click.
TEST_F(Button_Test, a_double_click_reports_seven_and_presses_again_when_unanswered) {
  click(110, 110);
  screen->actions.clear();
  mouse(ui::WM_LBUTTONDBLCLK, 110, 110, platform::MK_LBUTTON);
  mouse(WM_LBUTTONUP, 110, 110);
  EXPECT_EQ(screen->codes_from(button), (V{7, 2, 3, 1}));
}

// --- scroll bars ---

class Scroll_Bar_Test : public Panel_Fixture {};

// The bar covers y 50 to 149. A margin of 2 and arrows of 16 pixels give rows 52 to 67 and 132 to
// 147. The thumb starts at 68, just below the first arrow, and at most at 132 - 16 = 116, just
// above the second.
TEST_F(Scroll_Bar_Test, a_vertical_bar_lays_out_its_arrows_and_thumb_range) {
  pnl_scbr bar;
  bar.setup(area, screen, 100, 50, 20, 100, 20, nullptr, 5, 0);
  EXPECT_EQ(bar.parts[0], (ui::Rect{102, 52, 117, 67}));
  EXPECT_EQ(bar.parts[1], (ui::Rect{102, 132, 117, 147}));
  EXPECT_EQ(bar.v_thumb_min, 68);
  EXPECT_EQ(bar.v_thumb_max, 116);
  EXPECT_EQ(bar.parts[2].bottom - bar.parts[2].top + 1, 16);
  bar.set_position(4);
  // The last of the five positions puts the thumb exactly at its maximum, where the proportional
  // formula would stop at 68 + (58 x 4) / 5 = 114.
  EXPECT_EQ(bar.v_thumb_start, 116);
  bar.set_position(2);
  // Position 2 gives 68 + ((116 + 10 - 68) x 2) / 5 = 68 + 23 = 91, with the division rounding
  // down.
  EXPECT_EQ(bar.v_thumb_start, 91) << "Y+41";
}

TEST_F(Scroll_Bar_Test, holding_an_arrow_steps_at_once_then_after_250_ms_every_100_ms) {
  pnl_scbr_vertical bar;
  bar.setup(area, screen, 100, 50, 20, 100, 20, 1000, 1, 10);
  // y = 140 lies in the lower arrow, rows 132 to 147, so each step adds one.
  mouse(WM_LBUTTONDOWN, 110, 140, platform::MK_LBUTTON);
  std::vector<int> positions_at;
  for (int t = 0; t <= 600; ++t) {
    if (t) {
      platform::advance_manual_time(1);
      idle();
    }
    // The samples sit on both sides of the limits: still 1 at 249 ms and 2 at 250, still 2 at 349
    // and 3 at 350. The steps at 450 and 550 make 5, and 600 adds none.
    if (t == 0 || t == 249 || t == 250 || t == 349 || t == 350 || t == 450 || t == 550 || t == 600)
      positions_at.push_back(bar.get_position());
  }
  mouse(WM_LBUTTONUP, 110, 140);
  EXPECT_EQ(positions_at, (V{1, 1, 2, 2, 3, 4, 5, 5}));
  V codes = screen->codes_from(&bar);
  // Five steps give five 4s, and the release gives the closing 5.
  EXPECT_EQ(codes, (V{4, 4, 4, 4, 4, 5}));
}

TEST_F(Scroll_Bar_Test, holding_on_the_track_pages_until_the_thumb_covers_the_pointer) {
  pnl_scbr_vertical bar;
  bar.setup(area, screen, 100, 0, 20, 400, 20, 100, 1, 10);
  // y = 200 is on the track below the thumb, which starts near the top, so the bar pages
  // downwards.
  mouse(WM_LBUTTONDOWN, 110, 200, platform::MK_LBUTTON);
  for (int t = 0; t < 3000; ++t) {
    platform::advance_manual_time(1);
    idle();
  }
  // A page may carry the thumb past the pointer, so both covering it and lying below it count as
  // arrived.
  EXPECT_TRUE(ui::point_in_rect(110, 200, bar.parts[2]) || bar.parts[2].top > 200);
  EXPECT_EQ(bar.held, 0);
  const int pos = bar.get_position();
  for (int t = 0; t < 1000; ++t) {
    platform::advance_manual_time(1);
    idle();
  }
  EXPECT_EQ(bar.get_position(), pos) << "stopped although the button is still down";
}

// With inclusive edges, left equal to right is a part one column wide. A press at x = 100, the
// slider's first column, therefore steps back from 10 to 9.
TEST_F(Scroll_Bar_Test, a_slider_has_no_arrows_but_its_first_column_is_the_first_arrow) {
  pnl_scbr_slider slider;
  slider.setup(area, screen, 100, 100, 200, 20, 20, 50, 1, 5);
  slider.set_position(10);
  EXPECT_EQ(slider.parts[0].left, slider.parts[0].right);
  mouse(WM_LBUTTONDOWN, 100, 105, platform::MK_LBUTTON);
  EXPECT_EQ(slider.pressed_part, 1);
  EXPECT_EQ(slider.get_position(), 9);
  mouse(WM_LBUTTONUP, 100, 105);
}

TEST_F(Scroll_Bar_Test, dragging_the_thumb_of_a_list_bar_scrolls_the_list_live) {
  pnl_lst list;
  std::vector<std::string> texts;
  std::vector<const char*> ptrs;
  for (int i = 0; i < 40; ++i) texts.push_back("line " + std::to_string(i));
  // The pointers are taken only after the last push_back, because growing the vector moves the
  // strings and would leave earlier pointers dangling.
  for (auto& t : texts) ptrs.push_back(t.c_str());
  list.setup_lines_one_font(area, screen, 10, 10, 200, 100, font.get(), 7, 14, nullptr, 0, 0, 1, 255, 0,
                            ptrs.data(), int(ptrs.size()));
  pnl_scbr bar;
  bar.setup(area, screen, 210, 10, 20, 100, 20, &list, 1, 0);
  list.set_scroll_bar(&bar, 0);
  const int start = bar.v_thumb_start;
  // The press is 2 pixels into the thumb and the move ends 20 further down. The thumb must move by
  // exactly 20, so the grab point stays under the pointer.
  mouse(WM_LBUTTONDOWN, 220, start + 2, platform::MK_LBUTTON);
  mouse(WM_MOUSEMOVE, 220, start + 22, platform::MK_LBUTTON);
  EXPECT_GT(list.get_top_line(), 0);
  EXPECT_EQ(bar.v_thumb_start, start + 20) << "the list does not move the thumb back";
  mouse(WM_LBUTTONUP, 220, start + 22);
}

// --- lists ---

class List_Test : public Panel_Fixture {
 protected:
  void make(std::vector<std::string> lines, int height = 100) {
    // The texts live in the fixture, so the pointers handed to the list stay valid for the whole
    // test.
    texts = std::move(lines);
    ptrs.clear();
    for (auto& t : texts) ptrs.push_back(t.c_str());
    list = own(new pnl_lst);
    ASSERT_EQ(list->setup_lines_one_font(area, screen, 10, 10, 200, height, font.get(), 7, 14, nullptr, 0, 0, 1,
                                         255, 0, ptrs.data(), int(ptrs.size())),
              1);
    panel* ring[1] = {list};
    screen->set_tab_order(ring, 1);
  }
  // Rows are 17 pixels apart, and the extra 5 lands inside the row instead of on its edge. Row 2
  // is 39 pixels below the top margins.
  int row_y(int row) const { return 10 + list->bevel_margin + list->line_margin + row * 17 + 5; }
  std::vector<std::string> texts;
  std::vector<const char*> ptrs;
  pnl_lst* list = nullptr;
};

TEST_F(List_Test, keys_clicks_and_double_clicks_report_their_codes) {
  make({"a", "b", "c", "d"});
  screen->set_focused_child(list);
  EXPECT_EQ(screen->actions.back(), (Recorded_Action{list, 1, 0, 0})) << "gaining focus";
  screen->actions.clear();
  send(ui::WM_KEYDOWN, ui::VK_DOWN);
  // A choice reports 1 for the new line and then 2. The last value of the 2 tells the source
  // apart: 2 for a key here, 1 for the mouse below.
  EXPECT_EQ(screen->actions, (std::vector<Recorded_Action>{{list, 1, 1, 0}, {list, 2, 1, 2}}));
  screen->actions.clear();
  send(ui::WM_KEYDOWN, ui::VK_RETURN);
  EXPECT_EQ(screen->actions, (std::vector<Recorded_Action>{{list, 3, 1, 0}}));
  screen->actions.clear();
  click(50, row_y(2));
  EXPECT_EQ(screen->actions, (std::vector<Recorded_Action>{{list, 1, 2, 0}, {list, 2, 2, 1}}));
  screen->actions.clear();
  mouse(ui::WM_LBUTTONDBLCLK, 50, row_y(3), platform::MK_LBUTTON);
  mouse(WM_LBUTTONUP, 50, row_y(3));
  EXPECT_EQ(screen->codes_from(list), (V{1, 3})) << "an answered double click takes no press";
}

TEST_F(List_Test, down_on_the_last_line_does_nothing) {
  make({"a", "b"});
  screen->set_focused_child(list);
  // Selection mode 7 goes to the last line, so the key has nowhere to move. No action may be
  // reported either, not even for the unchanged line.
  list->set_selection(7, 0, 1);
  screen->actions.clear();
  send(ui::WM_KEYDOWN, ui::VK_DOWN);
  EXPECT_TRUE(screen->actions.empty());
  EXPECT_EQ(list->get_current_line(), 1);
}

TEST_F(List_Test, page_down_goes_to_the_bottom_of_the_view_then_pages) {
  std::vector<std::string> lines;
  for (int i = 0; i < 20; ++i) lines.push_back("l" + std::to_string(i));
  make(lines);
  const int visible = list->get_visible_line_count();
  // A height of 100 has room for five rows of 17, 85 pixels; a sixth would need 102.
  ASSERT_EQ(visible, 5);
  list->set_selection(1, 2, 1);
  list->set_selection(4, 0, 1);
  EXPECT_EQ(list->get_current_line(), 4);
  EXPECT_EQ(list->get_top_line(), 0);
  list->set_selection(4, 0, 1);
  EXPECT_EQ(list->get_top_line(), 4);
  EXPECT_EQ(list->get_current_line(), 8);
}

TEST_F(List_Test, dragging_above_the_list_scrolls_one_line_every_50_ms) {
  std::vector<std::string> lines;
  for (int i = 0; i < 20; ++i) lines.push_back("l" + std::to_string(i));
  make(lines);
  list->scroll(1, 10, 1);
  list->set_selection(1, 12, 1);
  ASSERT_EQ(list->get_top_line(), 10);
  mouse(WM_LBUTTONDOWN, 50, row_y(2), platform::MK_LBUTTON);
  // The list starts at y = 10, so 9 is the first pixel above it. The first idle call scrolls at
  // once, without waiting for the interval.
  mouse(WM_MOUSEMOVE, 50, 9, platform::MK_LBUTTON);
  idle();
  EXPECT_EQ(list->get_current_line(), 9);
  EXPECT_EQ(list->get_top_line(), 9);
  // 49 ms must not scroll; the next millisecond completes the 50.
  for (int i = 0; i < 49; ++i) {
    platform::advance_manual_time(1);
    idle();
  }
  EXPECT_EQ(list->get_current_line(), 9);
  platform::advance_manual_time(1);
  idle();
  EXPECT_EQ(list->get_current_line(), 8);
  for (int i = 0; i < 2000; ++i) {
    platform::advance_manual_time(1);
    idle();
  }
  EXPECT_EQ(list->get_current_line(), 0);
  mouse(WM_LBUTTONUP, 50, 9);
  EXPECT_EQ(list->scrolling_up, 0);
}

// The search starts after the current line: from Banana, b finds Bread, and from Bread it wraps
// past Cherry and Apple to Banana. A small letter matches a capital one.
TEST_F(List_Test, typing_a_letter_jumps_to_the_next_line_with_it_and_wraps) {
  make({"Apple", "Banana", "Bread", "Cherry"});
  screen->set_focused_child(list);
  list->set_selection(1, 1, 1);
  send(ui::WM_CHAR, 'b');
  EXPECT_EQ(list->get_current_line(), 2);
  send(ui::WM_CHAR, 'b');
  EXPECT_EQ(list->get_current_line(), 1);
  list->set_selection(1, 3, 1);
  EXPECT_EQ(list->char_action('c', 0), 0) << "only the current line starts with the letter";
}

TEST_F(List_Test, blank_lines_cannot_be_chosen_with_the_mouse) {
  make({"a", " ", "c"});
  click(50, row_y(1));
  EXPECT_EQ(list->get_current_line(), 0);
}

// --- drop-down lists ---

class Drop_Test : public Panel_Fixture {
 protected:
  void make(int y, int count, int max_height = 0) {
    texts.clear();
    ptrs.clear();
    for (int i = 0; i < count; ++i) texts.push_back("choice " + std::to_string(i));
    for (auto& t : texts) ptrs.push_back(t.c_str());
    drop = own(new pnl_drop);
    // The height limit is set before setup, so that it already holds when the control is laid out.
    drop->max_list_height = max_height;
    ASSERT_EQ(drop->setup(area, screen, font.get(), 7, 14, 1, 0, 1, 255, 100, y, 200, 20, 0, 0, 18, 20, 200, 100,
                          ptrs.data(), count, 16, 16),
              1);
    panel* ring[2] = {drop, screen};
    drop->set_tab_neighbours(ring[1], ring[1]);
    screen->set_focused_child(drop);
  }
  // Hands the drop-down its arrow's press code directly, so these tests need neither the arrow's
  // position nor a mouse release.
  void open() { drop->action(drop->arrow, 2, 0, 0); }
  std::vector<std::string> texts;
  std::vector<const char*> ptrs;
  pnl_drop* drop = nullptr;
};

// Twelve rows of 17 pixels and 2 more make 12 x 17 + 2 = 206. Mode 2 is open and mode 1 closed,
// and an open drop-down is the modal panel, so it also gets clicks outside itself.
TEST_F(Drop_Test, an_open_list_of_twelve_lines_is_206_high_and_opens_down_when_it_fits) {
  make(20, 12);
  open();
  EXPECT_EQ(drop->get_mode(), 2);
  EXPECT_EQ(drop->list_height, 206);
  EXPECT_EQ(drop->opened_upwards, 0);
  EXPECT_EQ(the_panel_system.get_modal_panel(), drop);
  EXPECT_EQ(drop->list->y, 41);
  EXPECT_EQ(screen->codes_from(drop), (V{1}));
}

TEST_F(Drop_Test, near_the_bottom_it_opens_upwards_keeping_the_text_row) {
  make(380, 12);
  open();
  EXPECT_EQ(drop->opened_upwards, 1);
  EXPECT_EQ(drop->text_panel->y, 380);
  // The list's last row is 379, directly above the text row at 380, which has not moved.
  EXPECT_EQ(drop->list->y + drop->list_height - 1, 379);
  drop->set_mode(1);
  EXPECT_EQ(drop->y, 380) << "the closed box returns to the text row";
}

// Forty lines would need 40 x 17 + 2 = 682 pixels. The list is cut to a height that still shows no
// partial line, and the scroll bar reaches the others.
TEST_F(Drop_Test, near_both_edges_the_list_shrinks_to_whole_lines_with_a_scroll_bar) {
  make(200, 40);
  open();
  EXPECT_EQ((drop->list_height - 2) % 17, 0);
  EXPECT_LE(drop->list->y + drop->list_height, H - 4);
  EXPECT_TRUE(drop->scroll_bar->get_active());
}

TEST_F(Drop_Test, a_click_outside_closes_without_changing_the_choice) {
  make(20, 5);
  open();
  drop->list->set_selection(1, 3, 1);
  screen->actions.clear();
  click(500, 400);
  EXPECT_EQ(drop->get_mode(), 1);
  EXPECT_EQ(drop->chosen_line, 0);
  EXPECT_STREQ(drop->text_panel->get_line_text(0), "choice 0");
  EXPECT_EQ(screen->own_presses, 0) << "the closing click does nothing else";
}

TEST_F(Drop_Test, pressing_the_arrow_and_releasing_on_the_third_line_chooses_it) {
  make(20, 5);
  const int ax = drop->arrow->x + 5, ay = drop->arrow->y + 5;
  mouse(WM_LBUTTONDOWN, ax, ay, platform::MK_LBUTTON);
  // The list opens on the press, not the release, so one held movement can open it and choose a
  // line.
  ASSERT_EQ(drop->get_mode(), 2);
  // Computed only after opening, when the list has its position. Two rows of 17 down is the third
  // line, index 2.
  const int third_y = drop->list->y + drop->list->bevel_margin + drop->list->line_margin + 2 * 17 + 5;
  mouse(WM_MOUSEMOVE, 150, third_y, platform::MK_LBUTTON);
  mouse(WM_LBUTTONUP, 150, third_y);
  EXPECT_EQ(drop->get_mode(), 1);
  EXPECT_EQ(drop->chosen_line, 2);
  EXPECT_STREQ(drop->text_panel->get_line_text(0), "choice 2");
  V codes = screen->codes_from(drop);
  // The 1 belongs to opening, and the 2 and then the 0 to the choice.
  EXPECT_EQ(codes, (V{1, 2, 0}));
}

TEST_F(Drop_Test, tab_while_open_takes_the_highlighted_line) {
  make(20, 5);
  open();
  send(ui::WM_KEYDOWN, ui::VK_DOWN);
  send(ui::WM_KEYDOWN, ui::VK_DOWN);
  screen->actions.clear();
  send(ui::WM_KEYDOWN, ui::VK_TAB);
  EXPECT_EQ(drop->get_mode(), 1);
  EXPECT_EQ(drop->chosen_line, 2);
  EXPECT_EQ(screen->codes_from(drop), (V{2, 0}));
}

TEST_F(Drop_Test, a_click_elsewhere_does_not_take_the_focus_to_a_closed_drop_down) {
  make(20, 5);
  pnl_btn other;
  other.setup(area, screen, 400, 300, 50, 20, 3, nullptr, 1, 0);
  panel* ring[2] = {drop, &other};
  screen->set_tab_order(ring, 2);
  screen->set_focused_child(&other);
  // The press hits neither member of the ring, so the focus has to stay where it was. The click on
  // the closed box below does move it.
  mouse(WM_LBUTTONDOWN, 10, 400, platform::MK_LBUTTON);   // on the screen, away from both
  mouse(WM_LBUTTONUP, 10, 400);
  EXPECT_EQ(screen->get_focused_child(), &other);
  click(drop->x + 5, drop->y + 5);
  EXPECT_EQ(screen->get_focused_child(), drop);
}

// While the list is open the help text follows the line under the pointer, also a line that
// cannot be chosen (so not the highlighted one); a line without help leaves the text alone.
TEST_F(Drop_Test, the_open_list_shows_the_help_of_the_line_under_the_pointer) {
  make(20, 5);
  auto* help = own(new pnl_txt);
  ASSERT_EQ(help->setup_one_font(area, screen, 300, 300, 300, 40, font.get(), 7, 14, nullptr, 0, 0, 0, 0, 200, ""), 1);
  for (int i = 0; i < 4; ++i) {
    strings[700 + i] = "help of " + std::to_string(i);
    drop->set_line_help(i, 700 + i);
  }
  drop->set_rollover_text_panel(help);
  drop->list->set_line_disabled(3, 1);
  open();
  pnl_lst* list = drop->list;
  auto line_y = [&](int line) { return list->y + list->bevel_margin + list->line_margin + line * 17 + 5; };
  const struct {
    int line;
    const char* shown;
    int highlighted;
  } steps[] = {{2, "help of 2", 2}, {0, "help of 0", 0}, {3, "help of 3", 0}, {4, "help of 3", 4}, {1, "help of 1", 1}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.line);
    mouse(WM_MOUSEMOVE, 150, line_y(step.line));
    EXPECT_EQ(list->get_pointer_line(), step.line);
    EXPECT_EQ(list->get_current_line(), step.highlighted);
    const char* shown = help->get_line_text(0);
    // A null text is compared as an empty string, because EXPECT_STREQ treats the two as
    // different.
    EXPECT_STREQ(shown ? shown : "", step.shown);
  }
}

// Locking takes the arrow away, and the text then fills the whole width of 200. The down key must
// not open the list either.
TEST_F(Drop_Test, a_locked_drop_down_cannot_be_opened) {
  make(20, 5);
  drop->set_locked(1);
  EXPECT_FALSE(drop->arrow->get_active());
  send(ui::WM_KEYDOWN, ui::VK_DOWN);
  EXPECT_EQ(drop->get_mode(), 1);
  EXPECT_EQ(drop->text_panel->width, 200);
}

TEST_F(Scroll_Bar_Test, dragging_the_thumb_of_a_stand_alone_bar_snaps_it_to_positions) {
  pnl_scbr_vertical bar;
  bar.setup(area, screen, 100, 50, 20, 100, 20, 5, 1, 2);
  const int start = bar.v_thumb_start;
  mouse(WM_LBUTTONDOWN, 110, start + 3, platform::MK_LBUTTON);
  mouse(WM_MOUSEMOVE, 110, start + 3 + 20, platform::MK_LBUTTON);
  // 20 pixels of a 48-pixel thumb range: position (20 x 5) / 48 = 2, and the thumb snaps there.
  EXPECT_EQ(bar.get_position(), 2);
  // This is 68 + ((116 + 10 - 68) x 2) / 5 = 91. The pointer moved 20 pixels but the thumb moved
  // 23, since it shows the position and not the pointer.
  EXPECT_EQ(bar.v_thumb_start, bar.v_thumb_min + ((bar.v_thumb_max + 10 - bar.v_thumb_min) * 2) / 5);
  // 200 pixels go far beyond the 48-pixel range, so the position stops at the last one, 4, with
  // the thumb at its maximum.
  mouse(WM_MOUSEMOVE, 110, start + 3 + 200, platform::MK_LBUTTON);
  EXPECT_EQ(bar.get_position(), 4);
  EXPECT_EQ(bar.v_thumb_start, bar.v_thumb_max);
  // The release at y = 300 is well below the bar, which ends at 149, yet the bar still gets it and
  // reports the final 5.
  mouse(WM_LBUTTONUP, 110, 300);
  EXPECT_EQ(screen->codes_from(&bar).back(), 5);
}
