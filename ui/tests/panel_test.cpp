// The panel system and the panel base: names, screen switching, modality, palettes, the
// input gate, layout, z-order, the redraw protocol and paint order, and input routing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/tests/panel_fixture.h"
#include "ui/pnl_btn.h"

namespace {

// Drives the panel system and the panel base class through the screen that Panel_Fixture sets up.
// Messages are mostly handed straight to that screen, which routes them to its children; painting,
// keys and timed holds go through the window procedure instead. Logged_Panel counts the actions
// that reach it and writes its tag to draw_log when it is drawn. That pointer is shared by the
// panels and is null outside the paint under test, so a test sets it to a local vector just before
// painting and clears it afterwards.
std::vector<std::string>* draw_log = nullptr;

// A panel that notes each draw, so paint order can be checked.
class Logged_Panel : public panel {
 public:
  // Being opaque makes the panel fill its own rectangle, which the colour test reads back from the
  // draw area.
  explicit Logged_Panel(std::string tag) : tag_(std::move(tag)) { opaque = 1; }
  void draw() override {
    if (draw_log) draw_log->push_back(tag_);
    panel::draw();
  }
  int mouse_left_down_action(int, int, int, int) override {
    ++downs;
    // Capture keeps the moves and the release coming to this panel even when the pointer leaves
    // it. The matching release is in mouse_left_up_action, so a test that presses has to send the
    // button up before it expects another panel to be hit.
    capture_mouse();
    return 1;
  }
  int mouse_left_hold_action(int, int, int, int) override { ++holds; return 1; }
  int mouse_left_move_action(int, int, int, int) override { ++left_moves; return 1; }
  int mouse_right_move_action(int, int, int, int) override { ++right_moves; return 1; }
  int mouse_left_up_action(int, int, int, int) override { ++ups; release_mouse(); return 0; }
  int mouse_right_down_action(int, int, int, int) override { capture_mouse(); return 1; }
  // The answer can be set by the test, because the caller treats 0 as not handled and goes on to
  // deliver a normal press.
  int mouse_left_dbl_click_action(int, int, int, int) override { ++dbls; return dbl_answer; }
  // Answering 0 leaves the message open for others; the count alone shows that it arrived.
  int handle_timer(uintptr_t, intptr_t) override { ++timers; return 0; }
  int handle_command(uintptr_t, intptr_t) override { ++commands; return 0; }
  int downs = 0, holds = 0, left_moves = 0, right_moves = 0, ups = 0, dbls = 0, dbl_answer = 0, timers = 0,
      commands = 0;

 private:
  std::string tag_;
};

using ui::WM_LBUTTONDOWN;
using ui::WM_LBUTTONUP;
using ui::WM_MOUSEMOVE;

}  // namespace

class Panel_System_Test : public Panel_Fixture {};

TEST_F(Panel_System_Test, names_are_exact_and_only_the_first_of_a_name_registers) {
  panel a("Main Menu");
  EXPECT_EQ(the_panel_system.find_panel("Main Menu"), &a);
  EXPECT_EQ(the_panel_system.find_panel("main menu"), nullptr);
  EXPECT_EQ(the_panel_system.find_panel(nullptr), nullptr);
  // A second panel may carry a name in use, but it stays out of the name table. Deleting it must
  // therefore leave both the count and the first panel's entry as they were.
  auto* b = new panel("Main Menu");
  EXPECT_EQ(the_panel_system.find_panel("Main Menu"), &a);
  // Taken while the duplicate is alive, so the comparison after the delete shows that the
  // duplicate never held an entry.
  const int count = the_panel_system.named_count();
  delete b;
  EXPECT_EQ(the_panel_system.named_count(), count);
  EXPECT_EQ(the_panel_system.find_panel("Main Menu"), &a);
  EXPECT_EQ(the_panel_system.destroy_panel("nothing"), 0);
}

TEST_F(Panel_System_Test, switching_screens_toggles_and_modal_switch_leaves_no_focus_panel) {
  auto* other = new panel("Other");
  other->setup(area, nullptr, 0, 0, W, H, 0);
  // The 1 asks for a modal switch, which makes the new screen the modal panel and leaves the focus
  // panel null.
  ASSERT_EQ(the_panel_system.set_current_panel("Other", 1), 1);
  EXPECT_EQ(the_panel_system.get_modal_panel(), other);
  EXPECT_EQ(the_panel_system.get_focus_panel(), nullptr);
  EXPECT_EQ(other->previous_panel, screen);
  EXPECT_TRUE(other->has_focus());
  EXPECT_FALSE(screen->has_focus());
  // Going back also records where it came from, so two calls in a row swap the same two screens:
  // first to the test screen, then to "Other" again.
  ASSERT_EQ(the_panel_system.restore_previous_panel(0), 1);
  EXPECT_EQ(the_panel_system.get_current_panel(), screen);
  ASSERT_EQ(the_panel_system.restore_previous_panel(0), 1);
  EXPECT_EQ(the_panel_system.get_current_panel(), other);
  // The 1 destroys the screen being left. The pointer other is dead from here on, which is why the
  // checks that follow look it up by name.
  ASSERT_EQ(the_panel_system.restore_previous_panel(1), 1);
  EXPECT_EQ(the_panel_system.get_current_panel(), screen);
  EXPECT_EQ(the_panel_system.find_panel("Other"), nullptr) << "destroyed by name";
  EXPECT_EQ(the_panel_system.set_current_panel("Other", 0), 0);
}

TEST_F(Panel_System_Test, switching_to_the_current_screen_makes_it_its_own_previous) {
  ASSERT_EQ(the_panel_system.set_current_panel("Test Screen", 0), 1);
  EXPECT_EQ(screen->previous_panel, screen);
  // With itself as the previous panel there is nowhere to go back to, and the call fails instead
  // of switching.
  EXPECT_EQ(the_panel_system.restore_previous_panel(0), 0);
}

TEST_F(Panel_System_Test, palette_cache_matches_names_in_any_case_and_holds_ten) {
  int loads = 0, frees = 0;
  std::vector<std::string> files;
  auto& h = ui::host::app_hooks();
  h.load_palette = [&](const char* file, int, int) -> void* {
    ++loads;
    files.push_back(file);
    return new int(loads);
  };
  h.free_palette = [&](void* p) {
    ++frees;
    delete static_cast<int*>(p);
  };
  void* a = the_panel_system.get_palette("menu", -1, 1);
  ASSERT_NE(a, nullptr);
  // The name is put in capitals and given an extension before loading. "menu", "MENU" and
  // "Menu.pal" thus come to the same key and share one load.
  EXPECT_EQ(files.back(), "MENU.PAL");
  EXPECT_EQ(the_panel_system.get_palette("MENU", -1, 1), a);
  EXPECT_EQ(the_panel_system.get_palette("Menu.pal", -1, 1), a);
  EXPECT_EQ(loads, 1);
  std::vector<void*> others;
  // Together with the first palette these nine fill the ten slots.
  for (int i = 0; i < 9; ++i) others.push_back(the_panel_system.get_palette(("p" + std::to_string(i)).c_str(), -1, 1));
  for (void* p : others) EXPECT_NE(p, nullptr);
  EXPECT_EQ(the_panel_system.get_palette("eleventh", -1, 1), nullptr) << "nothing is evicted";
  // Three requests returned this palette, so it has three users. Two releases leave it loaded, and
  // the third one frees it and opens the slot.
  for (int i = 0; i < 2; ++i) the_panel_system.release_palette(a);
  EXPECT_EQ(frees, 0);
  the_panel_system.release_palette(a);
  EXPECT_EQ(frees, 1);
  EXPECT_NE(the_panel_system.get_palette("eleventh", -1, 1), nullptr) << "the freed slot is used again";
  the_panel_system.shutdown();   // frees the cache while the hooks' counters still exist
  // One was freed by the releases above, and shutdown frees the ten that are loaded now: the nine
  // others and the eleventh.
  EXPECT_EQ(frees, 11);
  // Both functions refer to local variables of this test, and the fixture shuts the panel system
  // down once more after they are gone.
  h.load_palette = nullptr;
  h.free_palette = nullptr;
}

TEST_F(Panel_System_Test, a_closed_input_gate_stops_clicks_and_keys_but_not_timers_or_commands) {
  pnl_btn button;
  ASSERT_EQ(button.setup(area, screen, 10, 10, 50, 20, 3, nullptr, 1, 7), 1);
  auto* logged = new Logged_Panel("L");
  logged->setup(area, screen, 200, 200, 10, 10, 0);
  the_panel_system.disable_input();
  EXPECT_EQ(mouse(WM_LBUTTONDOWN, 20, 20), 0);
  EXPECT_EQ(send(ui::WM_KEYDOWN, ui::VK_RETURN), 0);
  EXPECT_TRUE(screen->actions.empty());
  // Timer and command messages are sent with the gate still closed and must reach the child, since
  // a screen that blocks the user goes on running.
  send(ui::WM_TIMER, 1);
  send(ui::WM_COMMAND, 5);
  EXPECT_EQ(logged->timers, 1);
  EXPECT_EQ(logged->commands, 1);
  the_panel_system.enable_input();
  mouse(WM_LBUTTONDOWN, 20, 20);
  // A single press code shows that the click made while the gate was closed was dropped, not kept
  // for later.
  EXPECT_EQ(screen->codes_from(&button), (std::vector<int>{2}));
  delete logged;
}

TEST_F(Panel_System_Test, restoring_the_ime_setting_without_saving_does_nothing) {
  // A restore needs an earlier save, and ime_setting_saved is what records it. The restore clears
  // the flag again, so a second one without a new save would find nothing to put back.
  the_panel_system.restore_ime_ui_setting();
  EXPECT_EQ(the_panel_system.ime_setting_saved, 0);
  strings[100] = "1";
  the_panel_system.save_ime_ui_setting();
  EXPECT_EQ(the_panel_system.ime_setting_saved, 1);
  the_panel_system.restore_ime_ui_setting();
  EXPECT_EQ(the_panel_system.ime_setting_saved, 0);
}

// --- layout ---

class Panel_Layout_Test : public Panel_Fixture {};

TEST_F(Panel_Layout_Test, a_zero_width_panel_has_an_empty_clip_and_is_never_hit_or_invalidated) {
  panel p;
  p.setup(area, screen, 10, 10, 0, 20, 0);
  EXPECT_EQ(p.clip_non_empty, 0);
  EXPECT_FALSE(p.is_inside(10, 15));
  // Wipes the update region left by the setup, so that a region found afterwards could come from
  // this panel's own request alone.
  platform::validate_rect(window, nullptr);
  p.set_redraw(1);
  platform::Rect r;
  EXPECT_FALSE(platform::get_update_rect(window, &r));
}

TEST_F(Panel_Layout_Test, set_redraw_one_never_lowers_a_pending_two) {
  panel p;
  p.setup(area, screen, 10, 10, 20, 20, 0);
  p.set_redraw(2);
  p.set_redraw(1);
  EXPECT_EQ(p.get_redraw_level(), 2);
  // Level 0 is the way to drop a pending request; after it a 1 takes effect again.
  p.set_redraw(0);
  p.set_redraw(1);
  EXPECT_EQ(p.get_redraw_level(), 1);
}

// A positioning mode, the largest size allowed, with 0 for no limit, and the rectangle that must
// result. Right and bottom are the last pixels inside, so a width of 100 from 10 ends at 109.
struct Stretch_Case {
  int mode;
  int max_width, max_height;
  ui::Rect expected;
};

class Stretch_Layout : public Panel_Fixture, public ::testing::WithParamInterface<Stretch_Case> {};

TEST_P(Stretch_Layout, maximum_sizes_keep_the_edge_of_the_mode) {
  const Stretch_Case& c = GetParam();
  panel p;
  p.setup(area, screen, 0, 0, 10, 10, 0);
  // The margins are left 10, top 20, right 30 and bottom 40. In a 640 x 480 parent the right edge
  // comes to 639 - 30 = 609 and the bottom to 479 - 40 = 439.
  p.set_positioning(c.mode, 10, 20, 30, 40, 0, c.max_width, 0, c.max_height, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(p.rect, c.expected);
}

// When the limit makes the panel smaller than the stretched area, the mode decides which edges
// stay put. Mode 1 with a width of 100 keeps the right edge, so left is 609 - 99 = 510; mode 7
// keeps left and top and ends at 109 and 69. Mode 2 ignores the margins: (640 - 100) / 2 = 270 and
// (480 - 50) / 2 = 215.
INSTANTIATE_TEST_SUITE_P(
    Modes, Stretch_Layout,
    ::testing::Values(
        // container 0..639 x 0..479; stretched: 10..609 x 20..439
        Stretch_Case{1, 0, 0, {10, 20, 609, 439}}, Stretch_Case{1, 100, 0, {510, 20, 609, 439}},
        Stretch_Case{7, 100, 50, {10, 20, 109, 69}}, Stretch_Case{3, 100, 50, {10, 390, 109, 439}},
        Stretch_Case{4, 100, 50, {510, 20, 609, 69}}, Stretch_Case{8, 100, 50, {10, 390, 109, 439}},
        Stretch_Case{9, 100, 50, {510, 20, 609, 69}}, Stretch_Case{10, 100, 50, {510, 390, 609, 439}},
        // centred: 100 x 50 in the 640 x 480 container
        Stretch_Case{2, 100, 50, {270, 215, 369, 264}}),
                         [](const auto& info) { return "case_" + std::to_string(info.index); });

TEST_F(Panel_Layout_Test, neighbour_edges_are_followed_and_inactive_neighbours_ignored) {
  panel left, right;
  left.setup(area, screen, 0, 0, 100, 480, 0);
  right.setup(area, screen, 0, 0, 10, 10, 0);
  right.set_positioning(1, 5, 0, 0, 0, 0, 0, 0, 0, &left, nullptr, nullptr, nullptr);
  // The margin is counted from the neighbour's edge: left covers 0 to 99, so the first free column
  // is 100 and five more make 105.
  EXPECT_EQ(right.rect.left, 105);
  left.set_active(0);
  // The same positioning is asked for again after the neighbour was switched off, and the margin
  // now counts from the parent's own edge.
  right.set_positioning(1, 5, 0, 0, 0, 0, 0, 0, 0, &left, nullptr, nullptr, nullptr);
  EXPECT_EQ(right.rect.left, 5);
}

TEST_F(Panel_Layout_Test, children_follow_a_resized_parent) {
  panel child;
  child.setup(area, screen, 0, 0, 10, 10, 0);
  child.set_positioning(1, 1, 1, 1, 1, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  screen->set_positioning(1, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  // The screen stretches with no margins and becomes 0 to 319 by 0 to 199. It passes the change on
  // to the child, whose margin of 1 gives 1 to 318 by 1 to 198 without a call on the child itself.
  screen->handle_size(320, 200);
  EXPECT_EQ(child.rect, (ui::Rect{1, 1, 318, 198}));
}

// A starting z for each of three siblings, one move, and the z values and list order expected
// after it.
struct Z_Case {
  std::vector<int> before;   // z of children a, b, c
  int moved, mode, z;
  std::vector<int> after_z;  // z of a, b, c afterwards
  std::string order;         // list order afterwards
};

class Z_Order : public Panel_Fixture, public ::testing::WithParamInterface<Z_Case> {};

TEST_P(Z_Order, children_stay_in_ascending_z) {
  const Z_Case& c = GetParam();
  Logged_Panel a("a"), b("b"), cc("c");
  Logged_Panel* kids[3] = {&a, &b, &cc};
  for (int i = 0; i < 3; ++i) {
    kids[i]->setup(area, screen, 0, 0, 5, 5, 0);
    // The values are given in rising order while the later siblings do not exist yet, so setting
    // one does not push another away from its starting value.
    kids[i]->set_z_order(0, c.before[size_t(i)]);
  }
  kids[c.moved]->set_z_order(c.mode, c.z);
  std::string order;
  // The list runs from the lowest z to the highest, the same order in which siblings are painted.
  for (panel* p = screen->first_child(); p; p = p->next_sibling())
    order += p == &a ? "a" : p == &b ? "b" : "c";
  EXPECT_EQ(order, c.order);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(kids[i]->get_z(), c.after_z[size_t(i)]) << i;
}

// Mode 1 puts the panel on top with the highest z plus one, 3 here, and mode 2 at the bottom with
// the lowest minus one, -1. Mode 0 takes the given z and moves siblings at or above it up by one:
// with 5, 6, 7 and c sent to 6, b goes from 6 to 7. In the last case b asks for the value it has,
// and c still moves from 2 to 3.
INSTANTIATE_TEST_SUITE_P(Cases, Z_Order,
                         ::testing::Values(Z_Case{{0, 1, 2}, 0, 1, 0, {3, 1, 2}, "bca"},
                                           Z_Case{{0, 1, 2}, 2, 2, 0, {0, 1, -1}, "cab"},
                                           Z_Case{{5, 6, 7}, 2, 0, 6, {5, 7, 6}, "acb"},
                                           Z_Case{{0, 1, 2}, 1, 0, 1, {0, 1, 3}, "abc"}),
                         [](const auto& info) { return "case_" + std::to_string(info.index); });

// --- the redraw protocol and paint order ---

class Redraw_Test : public Panel_Fixture {};

TEST_F(Redraw_Test, a_change_paints_the_marked_panel_and_the_siblings_above_it_that_it_touches) {
  std::vector<std::string> log;
  Logged_Panel low("low"), mid("mid"), high("high"), apart("apart"), child("child");
  low.setup(area, screen, 10, 10, 100, 100, 1);
  mid.setup(area, screen, 50, 50, 100, 100, 2);    // overlaps low, above it
  high.setup(area, screen, 400, 10, 50, 50, 3);    // above, apart from low
  // low ends at 10 + 99 = 109, so the two share exactly one pixel, the smallest overlap that still
  // counts as touching.
  apart.setup(area, screen, 109, 109, 5, 5, 4);    // touches low's corner
  child.setup(area, &low, 20, 20, 10, 10, 5);
  int z = 1;
  for (panel* p : {static_cast<panel*>(&low), static_cast<panel*>(&mid), static_cast<panel*>(&high),
                   static_cast<panel*>(&apart)})
    p->set_z_order(0, z++);
  // Paints what the setups asked for first, with no log set, so that those draws do not mix with
  // the ones under test.
  paint();
  draw_log = &log;
  log.clear();
  // The levels are set to 0 by hand so that the request on low is the one thing that drives the
  // next paint.
  screen->redraw_level = 0;
  for (panel* p : {static_cast<panel*>(&low), static_cast<panel*>(&mid), static_cast<panel*>(&high),
                   static_cast<panel*>(&apart), static_cast<panel*>(&child)})
    p->redraw_level = 0;
  low.set_redraw(1);
  paint();
  draw_log = nullptr;
  // The child has no request of its own but lies on low, which is painted over, so it must follow.
  // mid and apart are above low and touch it; high is above too but lies elsewhere and is left
  // alone.
  EXPECT_EQ(log, (std::vector<std::string>{"low", "child", "mid", "apart"}));
}

TEST_F(Redraw_Test, parents_paint_before_children_in_ascending_z) {
  std::vector<std::string> log;
  Logged_Panel a("a"), b("b"), a1("a1");
  a.setup(area, screen, 0, 0, 10, 10, 1);
  b.setup(area, screen, 300, 0, 10, 10, 1);
  a1.setup(area, &a, 0, 0, 5, 5, 1);
  // b was set up after a and would be painted after it; sending it to the bottom turns the order
  // round.
  b.set_z_order(2, 0);
  draw_log = &log;
  // Level 2 on the screen repaints the whole tree beneath it. The screen does not appear in the
  // log because it is not a Logged_Panel.
  screen->set_redraw(2);
  paint();
  draw_log = nullptr;
  EXPECT_EQ(log, (std::vector<std::string>{"b", "a", "a1"}));
}

TEST_F(Redraw_Test, an_opaque_panel_fills_itself_with_its_colour) {
  Logged_Panel p("p");
  p.setup(area, screen, 5, 5, 10, 10, 77);
  paint();
  EXPECT_EQ(pixel(5, 5), 77);
  // The last pixel of a 10 wide panel at 5 is 14; the one at 15 already belongs to the screen.
  EXPECT_EQ(pixel(14, 14), 77);
  EXPECT_NE(pixel(15, 15), 77);
}

// --- input routing ---

class Routing_Test : public Panel_Fixture {};

TEST_F(Routing_Test, a_click_in_an_overlap_goes_to_the_sibling_on_top) {
  Logged_Panel a("a"), b("b");
  a.setup(area, screen, 10, 10, 50, 50, 0);
  b.setup(area, screen, 30, 30, 50, 50, 0);
  mouse(WM_LBUTTONDOWN, 40, 40);
  EXPECT_EQ(a.downs, 0);
  EXPECT_EQ(b.downs, 1);
  // b captured the mouse on the press. Without this release the next press would still go to b,
  // whatever the z order says.
  mouse(WM_LBUTTONUP, 40, 40);
  a.set_z_order(1, 0);
  mouse(WM_LBUTTONDOWN, 40, 40);
  EXPECT_EQ(a.downs, 1);
}

TEST_F(Routing_Test, a_click_outside_every_child_reaches_the_screen_unless_it_takes_no_mouse_actions) {
  Logged_Panel a("a");
  a.setup(area, screen, 10, 10, 50, 50, 0);
  mouse(WM_LBUTTONDOWN, 300, 300);
  EXPECT_EQ(screen->own_presses, 1);
  // Ends the first press, so the second one below starts from a state with no button held.
  mouse(WM_LBUTTONUP, 300, 300);
  screen->mouse_actions = 0;
  EXPECT_EQ(mouse(WM_LBUTTONDOWN, 300, 300), 0);
  EXPECT_EQ(screen->own_presses, 1);
}

TEST_F(Routing_Test, a_move_of_exactly_the_drag_threshold_stays_a_press) {
  Logged_Panel a("a");
  a.setup(area, screen, 0, 0, 200, 200, 0);
  a.drag_threshold = 4;
  mouse(WM_LBUTTONDOWN, 50, 50);
  // Both axes move by exactly 4, which is not more than the threshold. They are compared one by
  // one: the straight distance would be about 5.7 and would already count as a drag. The next move
  // is 5 across and does start one.
  mouse(WM_MOUSEMOVE, 54, 46);
  EXPECT_EQ(a.press_state, 1);
  EXPECT_EQ(a.left_moves, 0);
  mouse(WM_MOUSEMOVE, 55, 50);
  EXPECT_EQ(a.press_state, 3);
  EXPECT_EQ(a.left_moves, 1);
}

TEST_F(Routing_Test, a_right_press_never_drags_from_the_hold_states) {
  Logged_Panel a("a");
  a.setup(area, screen, 0, 0, 200, 200, 0);
  mouse(ui::WM_RBUTTONDOWN, 50, 50);
  ASSERT_TRUE(a.pressed);
  // The move is reported as handled although the panel gets no right move action, and the press
  // state stays at 1 even 100 pixels away.
  EXPECT_EQ(mouse(WM_MOUSEMOVE, 150, 150), 1);
  EXPECT_EQ(a.right_moves, 0);
  EXPECT_EQ(a.press_state, 1);
}

TEST_F(Routing_Test, a_hold_fires_once_after_the_hold_delay) {
  Logged_Panel a("a");
  a.setup(area, screen, 0, 0, 200, 200, 0);
  mouse(WM_LBUTTONDOWN, 50, 50);
  // Time is advanced by hand in steps of 1 ms, so the limit can be tested exactly: nothing after
  // 249 ms, one hold at 250, and no repeat in the second that follows.
  idle_for(249);
  EXPECT_EQ(a.holds, 0);
  idle_for(1);
  EXPECT_EQ(a.holds, 1);
  idle_for(1000);
  EXPECT_EQ(a.holds, 1);
}

TEST_F(Routing_Test, a_double_click_whose_action_answers_zero_counts_as_a_press) {
  Logged_Panel a("a");
  a.setup(area, screen, 0, 0, 200, 200, 0);
  mouse(ui::WM_LBUTTONDBLCLK, 50, 50);
  EXPECT_EQ(a.dbls, 1);
  EXPECT_EQ(a.downs, 1);
  // Once the action answers 1 the double click is used up, and the press count stays where it was.
  a.dbl_answer = 1;
  mouse(ui::WM_LBUTTONDBLCLK, 50, 50);
  EXPECT_EQ(a.downs, 1);
}

TEST_F(Routing_Test, coordinates_beyond_60000_arrive_negative) {
  int x = 0, y = 0, c = 0, s = 0;
  // Values above 60000 have 65536 taken off: 65535 becomes -1 and 60001 becomes -5535, while 60000
  // itself is kept. This lets a captured mouse report positions left of or above the window.
  panel::decode_mouse_params(ui::MK_CONTROL | ui::MK_SHIFT, ui::make_lparam(65535, 60001), &x, &y, &c, &s);
  EXPECT_EQ(x, -1);
  EXPECT_EQ(y, 60001 - 65536);
  // The modifiers come back as their flag bits, 8 and 4, not as 1, so callers should test them for
  // non-zero.
  EXPECT_EQ(c, 8);
  EXPECT_EQ(s, 4);
  panel::decode_mouse_params(0, ui::make_lparam(60000, 0), &x, &y, &c, &s);
  EXPECT_EQ(x, 60000);
}

TEST_F(Routing_Test, tab_moves_along_the_ring_and_shift_tab_back_through_real_keys) {
  pnl_btn a, b, c;
  a.setup(area, screen, 0, 0, 10, 10, 3, nullptr, 1, 0);
  b.setup(area, screen, 20, 0, 10, 10, 3, nullptr, 1, 0);
  c.setup(area, screen, 40, 0, 10, 10, 3, nullptr, 1, 0);
  panel* ring[3] = {&a, &b, &c};
  // The ring holds pointers to the three buttons, in the order in which Tab visits them.
  screen->set_tab_order(ring, 3);
  screen->set_focused_child(&a);
  EXPECT_TRUE(a.has_focus());
  platform::script_key_press(platform::VK_TAB);
  pump();
  EXPECT_EQ(screen->get_focused_child(), &b);
  EXPECT_TRUE(b.has_focus());
  EXPECT_FALSE(a.has_focus());
  platform::script_key(platform::VK_SHIFT, true);
  platform::script_key_press(platform::VK_TAB);
  // Shift is already released in the script before pump delivers anything, so Tab must be judged
  // by the state of Shift at its own place in the queue.
  platform::script_key(platform::VK_SHIFT, false);
  pump();
  EXPECT_EQ(screen->get_focused_child(), &a);
  platform::script_key(platform::VK_CONTROL, true);
  platform::script_key_press(platform::VK_TAB);
  platform::script_key(platform::VK_CONTROL, false);
  pump();
  EXPECT_EQ(screen->get_focused_child(), &a) << "Ctrl+Tab does nothing here";
}
