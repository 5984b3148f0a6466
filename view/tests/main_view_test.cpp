// The main map view driven the way the panel system drives it: presses, moves and releases
// at panel points over the review world, with the game's command object whose handler keeps
// every record it is handed. Objects are real game objects; their pictures are recorded in
// the view's last frame at known points so that what lies under a point is known.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "app/core/kvo_hotkey_table.h"
#include "objects/vorsk_building_object.h"
#include "testing/temp_dir.h"
#include "view/tests/main_view_fixture.h"
#include "world/kvo_visible_object_lists.h"
#include "world/vorsk_gaia.h"
#include "world/vorsk_map.h"
#include "world/vorsk_master_combat_object.h"

namespace {

using namespace main_view_fixture;

TEST_F(Main_View, a_click_on_a_unit_selects_it_and_a_click_on_ground_clears) {
  KVO_Static_Object* u = make(1, unit_master, 24.5f, 24.5f);
  ASSERT_NE(u, nullptr);
  frame({{u, 300, 200}});
  click(1, 348, 224);
  EXPECT_EQ(player().selection_count, 1);
  EXPECT_EQ(player().last_selected, u);
  click(1, 600, 500);
  EXPECT_EQ(player().selection_count, 0);
}

TEST_F(Main_View, ten_pixels_stay_a_click_and_eleven_start_the_box) {
  KVO_Static_Object* a = make(1, unit_master, 24.5f, 24.5f);
  KVO_Static_Object* b = make(1, unit_master, 25.5f, 24.5f);
  frame({{a, 300, 200}, {b, 420, 200}});
  for (auto [dx, box] : std::vector<std::pair<int, bool>>{{10, false}, {11, true}}) {
    player().clear_selection();
    v->handle_mouse_down(1, 200, 100, 0, 0);
    v->handle_mouse_move(200 + dx, 100 + dx, 0, 0);
    EXPECT_EQ(v->drag_kind == 2, box) << dx;
    if (box) v->handle_mouse_move(540, 300, 0, 0);
    v->handle_mouse_up(1, box ? 540 : 200 + dx, box ? 300 : 100 + dx, 0, 0);
    EXPECT_EQ(player().selection_count, box ? 2 : 0) << dx;
  }
}

TEST_F(Main_View, clicks_on_one_pixel_cycle_through_stacked_objects) {
  KVO_Static_Object* a = make(1, unit_master, 24.5f, 24.5f);
  KVO_Static_Object* b = make(1, unit_master, 24.6f, 24.5f);
  frame({{a, 300, 200}, {b, 300, 200}});
  click(1, 348, 224);
  KVO_Static_Object* first = player().last_selected;
  ASSERT_TRUE(first == a || first == b);
  KVO_Static_Object* second = first == a ? b : a;
  // The same unit kind on one spot: the group click selects them one at a time here.
  player().clear_selection();
  player().select_object(first, 0);
  click(1, 348, 224);
  EXPECT_EQ(player().last_selected, second);
  click(1, 348, 224);
  EXPECT_EQ(player().last_selected, first);
  // One pixel off starts again with the best object.
  click(1, 349, 224);
  EXPECT_EQ(player().last_selected, first);
}

TEST_F(Main_View, ctrl_click_removes_a_selected_object_and_a_building_starts_a_new_selection) {
  KVO_Static_Object* a = make(1, unit_master, 24.5f, 24.5f);
  KVO_Static_Object* b = make(1, unit_master, 26.5f, 24.5f);
  frame({{a, 300, 200}, {b, 500, 200}});
  player().select_object(a, 0);
  player().select_object(b, 0);
  click(1, 348, 224, 1, 0);
  EXPECT_EQ(player().selection_count, 1);
  EXPECT_FALSE(a->selected & 1);
  click(1, 348, 224, 1, 0);
  EXPECT_EQ(player().selection_count, 2);
  // A building (another selection level) ctrl-clicked with units selected starts anew.
  KVO_Static_Object* house = nullptr;
  for (auto& m : player().masters)
    if (m && m->type_code == 80 && m->standing_sprite && !house) house = make(1, m->id, 20.5f, 20.5f);
  ASSERT_NE(house, nullptr);
  frame({{a, 300, 200}, {b, 500, 200}, {house, 100, 400}});
  click(1, 148, 424, 1, 0);
  EXPECT_EQ(player().selection_count, 1);
  EXPECT_EQ(player().last_selected, house);
}

TEST_F(Main_View, a_right_click_on_ground_sends_the_move_and_one_marker) {
  KVO_Static_Object* u = make(1, unit_master, 24.5f, 24.5f);
  frame({{u, 300, 200}});
  player().select_object(u, 0);
  View_Pick_Result ground;
  ASSERT_EQ(v->pick(40, 0, 600, 450, ground, nullptr, 0), MAIN_PICK_GROUND);
  click(2, 600, 450);
  ASSERT_EQ(sent().size(), 1u);
  const std::vector<uint8_t>& rec = sent().back();
  EXPECT_EQ(rec[0], 3);                 // move
  EXPECT_EQ(rec[1], 1);                 // the player
  EXPECT_EQ(i32(rec, 4), -1);           // no target
  EXPECT_EQ(f32(rec, 12), ground.x);
  EXPECT_EQ(f32(rec, 16), ground.y);
  EXPECT_EQ(i32(rec, rec.size() - 4), u->id);
  EXPECT_EQ(v->live_markers(), 1);
}

TEST_F(Main_View, a_right_click_on_an_enemy_sends_the_order_on_it) {
  KVO_Static_Object* u = make(1, unit_master, 24.5f, 24.5f);
  KVO_Static_Object* e = make(2, enemy_master, 26.5f, 24.5f);
  ASSERT_NE(e, nullptr);
  frame({{u, 300, 200}, {e, 500, 200}});
  player().select_object(u, 0);
  click(2, 548, 224);
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_EQ(sent().back()[0], 0);       // order
  EXPECT_EQ(i32(sent().back(), 4), e->id);
  EXPECT_EQ(v->live_markers(), 0);
}

// A worker's own prototype does no gathering; the right click on a tree still names the tree,
// judged by the prototype of the worker's group that fells trees.
TEST_F(Main_View, a_right_click_on_a_tree_sends_the_worker_to_fell_it) {
  constexpr int16_t WORKER = 83, TREE = 349;
  KVO_Static_Object* u = make(1, WORKER, 24.5f, 24.5f);
  KVO_Player& gaia = *r.review->world->players[0];
  KVO_Master_Static_Object* tm = gaia.get_master(TREE);
  ASSERT_TRUE(u && tm);
  KVO_Static_Object* tree = tm->make_object(&gaia, 26.5f, 24.5f, 0);
  ASSERT_NE(tree, nullptr);
  frame({{u, 300, 200}, {tree, 500, 200}});
  player().select_object(u, 0);
  click(2, 548, 224);
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_EQ(sent().back()[0], 0);       // order
  EXPECT_EQ(i32(sent().back(), 4), tree->id);
}

TEST_F(Main_View, game_mode_5_and_a_pending_mode_give_no_order) {
  KVO_Static_Object* u = make(1, unit_master, 24.5f, 24.5f);
  frame({{u, 300, 200}});
  player().select_object(u, 0);
  view_game_state().game_mode = 5;
  click(2, 600, 450);
  view_game_state().game_mode = 4;
  view_game_state().interface_mode = 4;   // a pending move: the right button only cancels it
  click(2, 600, 450);
  EXPECT_EQ(view_game_state().interface_mode, 0);
  EXPECT_TRUE(sent().empty());
}

TEST_F(Main_View, mouse_style_1_orders_with_the_left_button) {
  KVO_Static_Object* u = make(1, unit_master, 24.5f, 24.5f);
  KVO_Static_Object* e = make(2, enemy_master, 26.5f, 24.5f);
  frame({{u, 300, 200}, {e, 500, 200}});
  player().select_object(u, 0);
  view_game_state().mouse_style = 1;
  click(1, 548, 224);
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_EQ(sent().back()[0], 0);
  platform::advance_manual_time(1000);
  click(1, 600, 450, 0, 1);   // shift on ground: a waypoint and its marker
  ASSERT_EQ(sent().size(), 2u);
  EXPECT_EQ(sent().back()[0], 16);
  EXPECT_EQ(v->live_markers(), 1);
}

TEST_F(Main_View, a_moving_target_just_left_is_still_attacked) {
  KVO_Static_Object* u = make(1, unit_master, 24.5f, 24.5f);
  // A moving object of the enemy's, away from the point; its owner's list keeps it.
  auto* mover = new KVO_Moving_Object(player(2).get_master(enemy_master), &player(2), 30.5f, 24.5f, 0, 1);
  ASSERT_EQ(r.review->world->get_object(mover->id), mover);
  KVO_Static_Object* e = mover;
  frame({{u, 300, 200}});
  player().select_object(u, 0);
  mover->speed = 1.0f;
  ASSERT_TRUE(e->is_moving());
  struct Case {
    int dx;
    uint32_t ms;
    int code;
  };
  for (Case c : {Case{19, 300, 0}, Case{20, 300, 3}, Case{19, 301, 3}}) {
    View_Game_State& g = view_game_state();
    g.last_target_id = e->id;
    g.last_target_x = 600, g.last_target_y = 450;
    g.last_target_time = uint32_t(platform::time_ms());
    platform::advance_manual_time(c.ms);
    click(2, 600 + c.dx, 450);
    ASSERT_FALSE(sent().empty());
    EXPECT_EQ(sent().back()[0], c.code) << c.dx << " " << c.ms;
    platform::advance_manual_time(1000);
  }
}

TEST_F(Main_View, placement_sends_the_build_and_shift_keeps_the_mode) {
  KVO_Static_Object* worker = nullptr;
  for (auto& m : player().masters)
    if (m && m->unit_class == 58 && m->type_code == 70) {
      worker = make(1, m->id, 24.5f, 24.5f);
      break;
    }
  ASSERT_NE(worker, nullptr);
  int16_t house = -1;
  for (auto& m : player().masters)
    if (m && m->type_code == 80 && m->available) house = m->id;
  ASSERT_GE(house, 0);
  player().select_object(worker, 0);
  View_Game_State& g = view_game_state();
  g.held_master = house;
  g.interface_mode = 7;
  frame({});
  click(1, 400, 300, 0, 1);
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_EQ(sent().back()[0], 102);
  EXPECT_EQ(g.interface_mode, 7);
  platform::advance_manual_time(1000);
  click(1, 420, 330);
  ASSERT_EQ(sent().size(), 2u);
  EXPECT_EQ(g.interface_mode, 0);
  // A line: the drag marks its ends, the release sends it.
  g.interface_mode = 21;
  platform::advance_manual_time(1000);
  v->handle_mouse_down(1, 400, 300, 0, 0);
  v->handle_mouse_move(500, 300, 0, 0);
  v->handle_mouse_up(1, 500, 300, 0, 0);
  ASSERT_EQ(sent().size(), 3u);
  EXPECT_EQ(sent().back()[0], 105);
}

TEST_F(Main_View, patrol_of_nine_shift_clicks_and_one_click_sends_ten_points) {
  KVO_Static_Object* u = make(1, unit_master, 24.5f, 24.5f);
  player().select_object(u, 0);
  frame({});
  View_Game_State& g = view_game_state();
  g.interface_mode = 109;
  for (int i = 0; i < 9; ++i) click(1, 300 + 20 * i, 300, 0, 1);
  EXPECT_EQ(g.interface_mode, 109);
  EXPECT_EQ(v->live_markers(), 9);
  click(1, 500, 400);
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_EQ(sent().back()[0], 21);
  EXPECT_EQ(sent().back()[2], 10);       // points
  EXPECT_EQ(g.interface_mode, 0);
  EXPECT_EQ(v->live_markers(), 1);
}

TEST_F(Main_View, a_signal_and_a_right_click_in_a_command_mode_are_consumed) {
  KVO_Static_Object* u = make(1, unit_master, 24.5f, 24.5f);
  player().select_object(u, 0);
  frame({});
  View_Game_State& g = view_game_state();
  g.interface_mode = 136;
  click(1, 400, 300);
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_EQ(sent().back()[0], 115);
  g.interface_mode = 105;
  platform::advance_manual_time(1000);
  click(2, 400, 300);
  ASSERT_EQ(sent().size(), 2u);
  EXPECT_EQ(sent().back()[0], 111);
  EXPECT_EQ(g.interface_mode, 0);
}

TEST_F(Main_View, an_eleventh_waypoint_marker_replaces_the_oldest_and_a_move_removes_all) {
  for (int i = 0; i < 11; ++i) v->place_destination_marker(marker, 10.0f + float(i), 10.0f, 0, 0, 0);
  EXPECT_EQ(v->live_markers(), 10);
  EXPECT_EQ(v->marker_index, 1);
  v->place_destination_marker(marker, 5, 5, 0, 0, 1);
  EXPECT_EQ(v->live_markers(), 1);
}

TEST_F(Main_View, timed_scroll_steps_with_unit_42) {
  KVO_Player& p = player();
  struct Case {
    uint32_t ms;
    float step;
  };
  for (Case c : {Case{105, 1.0f}, Case{62, 1.0f}, Case{20, 0.0f}}) {
    p.set_view_position(24, 24, 0);
    v->key_scrolling = 1;
    v->last_key_scroll_time = uint32_t(platform::time_ms());
    platform::advance_manual_time(c.ms);
    v->timed_step(1, 0, true);
    EXPECT_FLOAT_EQ(p.view_x - 24, c.step) << c.ms;
    EXPECT_EQ(v->key_scrolling, 1);
  }
}

TEST_F(Main_View, the_cursor_two_pixels_inside_the_edge_scrolls_three_does_not) {
  KVO_Player& p = player();
  for (auto [x, moves] : std::vector<std::pair<int, bool>>{{2, true}, {3, false}}) {
    p.set_view_position(24, 24, 0);
    v->set_edge_scrolling(0);
    ASSERT_TRUE(platform::set_cursor_pos(x, 300));
    v->do_edge_scroll();
    EXPECT_EQ(p.view_x < 24, moves) << x;
  }
}

TEST_F(Main_View, scrolling_pauses_a_slow_game_alone_but_not_a_session_or_with_noscrollpause) {
  View_Game_State& g = view_game_state();
  g.average_frame_ms = 50;
  struct Case {
    bool single, no_pause, pauses;
  };
  for (Case c : {Case{true, false, true}, Case{false, false, false}, Case{true, true, false}}) {
    g.single_player = c.single;
    v->scroll_pause_enabled = c.no_pause ? 0 : 1;
    v->set_key_scrolling(1);
    EXPECT_EQ(g.scroll_paused, c.pauses);
    v->set_key_scrolling(0);
    EXPECT_FALSE(g.scroll_paused);
  }
  // A selection box pauses from 80 ms a frame, and the box goes on while the game is held.
  g.single_player = true;
  v->scroll_pause_enabled = 1;
  for (auto [ms, pauses] : std::vector<std::pair<int, bool>>{{80, false}, {81, true}}) {
    g.average_frame_ms = ms;
    v->handle_mouse_down(1, 200, 100, 0, 0);
    v->handle_mouse_move(300, 200, 0, 0);
    EXPECT_EQ(g.scroll_paused, pauses) << ms;
    v->handle_mouse_move(320, 220, 0, 0);
    EXPECT_EQ(v->drag_kind, 2);
    v->handle_mouse_up(1, 320, 220, 0, 0);
    EXPECT_FALSE(g.scroll_paused);
  }
  g.no_scroll_pause = true;   // "NOSCROLLPAUSE" on the command line
  EXPECT_EQ(KVO_Main_View().scroll_pause_enabled, 0);
}

TEST_F(Main_View, a_right_click_on_ground_with_only_buildings_sets_their_gather_point) {
  // The command centre trains workers; a store that trains nothing and holds no one keeps no
  // gather point, so the click on the ground sends nothing for it.
  int16_t store = -1;
  for (auto& m : player().masters)
    if (m && m->type_code == 80 && m->standing_sprite && m->garrison_capacity == 0) {
      std::vector<VORSK_Cost_Entry> made;
      player().list_masters_made_by(m->id, made);
      if (made.empty()) store = m->id;
    }
  ASSERT_GE(store, 0);
  struct Case {
    int16_t id;
    bool sets;
  } cases[] = {{109, true}, {store, false}};
  for (const Case& c : cases) {
    KVO_Static_Object* b = make(1, c.id, 20.5f, 20.5f);
    ASSERT_NE(b, nullptr);
    b->add_construction_progress(10000);   // a finished building
    player().clear_selection();
    player().select_object(b, 0);
    frame({});
    sent().clear();
    v->clear_destination_markers();
    platform::advance_manual_time(1000);
    View_Pick_Result ground;
    ASSERT_EQ(v->pick(40, 0, 600, 450, ground, nullptr, 0), MAIN_PICK_GROUND);
    click(2, 600, 450);
    EXPECT_EQ(view_game_state().interface_mode, 0);
    if (!c.sets) {
      EXPECT_TRUE(sent().empty()) << c.id;
      EXPECT_EQ(v->live_markers(), 0);
      continue;
    }
    ASSERT_EQ(sent().size(), 1u);
    const std::vector<uint8_t>& rec = sent().back();
    EXPECT_EQ(rec[0], 120);
    EXPECT_EQ(i32(rec, 4), -1);
    EXPECT_EQ(f32(rec, 12), ground.x);
    EXPECT_EQ(f32(rec, 16), ground.y);
    EXPECT_EQ(v->live_markers(), 1);
    b->remove_from_world();
  }
}

TEST_F(Main_View, a_double_click_selects_only_the_drawn_objects_of_the_kind) {
  KVO_Static_Object* a = make(1, unit_master, 24.5f, 24.5f);
  KVO_Static_Object* b = make(1, unit_master, 25.5f, 24.5f);
  KVO_Static_Object* off = make(1, unit_master, 40.5f, 40.5f);   // not drawn
  KVO_Static_Object* enemy = make(2, enemy_master, 26.5f, 24.5f);
  frame({{a, 300, 200}, {b, 420, 200}, {enemy, 520, 260}});
  EXPECT_EQ(v->handle_mouse_dbl_click(1, 348, 224, 0, 0), 1);
  EXPECT_EQ(player().selection_count, 2);
  EXPECT_TRUE(a->selected & 1);
  EXPECT_TRUE(b->selected & 1);
  EXPECT_FALSE(off->selected & 1);
  EXPECT_EQ(player().last_selected, a);
  // Another player's object is no kind to select.
  player().clear_selection();
  v->release_mouse();
  EXPECT_EQ(v->handle_left_dbl_click(568, 284, 0, 0), 0);
}

TEST_F(Main_View, the_games_pick_scores) {
  KVO_Static_Object* o = make(1, unit_master, 24.5f, 24.5f);
  KVO_Master_Static_Object& m = *o->master;
  struct Case {
    int level, state, klass, flag, quality, score;
  };
  const Case cases[] = {
      {4, 2, 0, 0, 1, 5}, {4, 2, 0, 0, 2, 5}, {4, 2, 57, 0, 2, 0}, {4, 2, 0, 0, 3, 4}, {4, 2, 0, 1, 3, 1},
      {4, 2, 0, 0, 4, 3}, {4, 2, 0, 1, 4, 0}, {3, 2, 0, 0, 1, 2}, {3, 2, 0, 0, 3, 0}, {3, 0, 0, 0, 1, 4},
      {3, 0, 0, 0, 3, 1}, {2, 3, 0, 0, 1, 4}, {2, 3, 0, 0, 2, 3}, {2, 3, 0, 0, 3, 2}, {2, 3, 0, 0, 4, 0},
      {2, 2, 0, 0, 2, 2}, {2, 2, 0, 0, 3, 1}, {2, 2, 0, 0, 4, 0}, {1, 2, 0, 0, 1, 1},
  };
  const uint8_t state = o->state;
  const int16_t klass = m.unit_class;
  for (const Case& c : cases) {
    m.selection_level = uint8_t(c.level);
    o->state = uint8_t(c.state);
    m.unit_class = int16_t(c.klass);
    m.outline_flags = uint8_t(c.flag);
    bool hovered = false;
    EXPECT_EQ(v->pick_score(o, c.quality, hovered), c.score) << c.level << " " << c.state << " q" << c.quality;
  }
  o->state = state;
  m.unit_class = klass;
  m.outline_flags = 0;
}

// Keys held as the keyboard makes them: the state counts once the messages are taken.
void hold_key(int vk, bool down) {
  platform::script_key(vk, down);
  platform::Message m;
  while (platform::peek_message(m)) {
  }
}

TEST_F(Main_View, arrow_keys_scroll_and_move_an_object_by_hand_only_alone) {
  KVO_Static_Object* u = make(1, unit_master, 24.5f, 24.5f);
  player().select_object(u, 0);
  hold_key(platform::VK_RIGHT, true);
  EXPECT_EQ(v->do_key_scroll(), 1);
  EXPECT_FLOAT_EQ(player().view_x, 25.0f);
  EXPECT_FLOAT_EQ(player().view_y, 25.0f);
  View_Game_State& g = view_game_state();
  g.interface_mode = 18;
  g.single_player = false;   // a session: the machines would differ
  EXPECT_EQ(v->do_key_scroll(), 0);
  EXPECT_FLOAT_EQ(u->x, 24.5f);
  g.single_player = true;
  EXPECT_EQ(v->do_key_scroll(), 1);
  EXPECT_FLOAT_EQ(u->x, 24.55f);
  EXPECT_FLOAT_EQ(u->y, 24.55f);
  hold_key(platform::VK_RIGHT, false);
  g.interface_mode = 0;
  EXPECT_EQ(v->do_key_scroll(), 0);
  EXPECT_EQ(v->key_scrolling, 0);
}

// The modes that change the world by hand (kill, clear hit points, carry, move, paint,
// raise, turn, make, paste, cliffs) act alone or in the editor and leave a session's world as it was.
TEST_F(Main_View, the_world_changing_modes_act_alone_and_change_nothing_in_a_session) {
  View_Game_State& g = view_game_state();
  View_Pick_Result ground;
  ASSERT_EQ(v->pick(40, 0, 600, 450, ground, nullptr, 0), MAIN_PICK_GROUND);
  KVO_Map& map = *r.review->world->map;
  const int tx = int(ground.x), ty = int(ground.y);
  ASSERT_FALSE(tx == 24 && ty == 24) << "the cases move a unit away from 24.5, 24.5";
  int other = -1;
  for (int y = 0; y < map.height && other < 0; ++y)
    for (int x = 0; x < map.width && other < 0; ++x)
      if (map.get_tile(x, y)->terrain != map.get_tile(tx, ty)->terrain && !VORSK_Map::is_water(map.get_tile(x, y)->terrain))
        other = map.get_tile(x, y)->terrain;
  ASSERT_GE(other, 0);
  uint8_t before = 0;
  int elevation = 0, facet = 0;
  size_t objects = 0;
  // Paste and cliffs act on the tile under the press as the frame drawn for the case has it.
  auto tile_at = [&](int x, int y, int& c, int& r) {
    View_Pick_Result p;
    if (v->pick(40, 0, x, y, p, nullptr, 0) != MAIN_PICK_GROUND) return false;
    c = int(p.x), r = int(p.y);
    return true;
  };
  int pc = -1, pr = -1, pasted = -1, beyond_x = -1, beyond_y = -1;
  uint8_t pasted_over = 0, pasted_height = 0;
  KVO_Player& nature = *r.review->world->players[0];
  for (int16_t id = VORSK_Map::FIRST_CLIFF; id <= VORSK_Map::LAST_CLIFF; ++id) {
    if (nature.masters.size() <= size_t(id)) nature.masters.resize(size_t(id) + 1);
    auto m = std::make_unique<KVO_Master_Static_Object>();
    m->id = id, m->type_code = 10;
    m->x_radius = m->y_radius = m->clearance_x = m->clearance_y = 0.5f;
    nature.masters[size_t(id)] = std::move(m);
  }
  auto cliff_pieces = [&] {
    size_t n = 0;
    for (KVO_Static_Object* o : nature.objects->listed())
      if (o->master && o->master->id >= VORSK_Map::FIRST_CLIFF && o->master->id <= VORSK_Map::LAST_CLIFF) ++n;
    return n;
  };
  struct Case {
    const char* name;
    int mode;
    std::function<void(KVO_Static_Object*)> act;
    std::function<bool(KVO_Static_Object*)> changed;
  } cases[] = {
      {"kill", 14, [&](KVO_Static_Object*) { click(1, 348, 224); }, [](KVO_Static_Object* u) { return u->state > 2; }},
      {"clear hit points", 23, [&](KVO_Static_Object*) { click(1, 348, 224); },
       [](KVO_Static_Object* u) { return u->hit_points == 0 && u->state == 3; }},
      {"carry", 15,
       [&](KVO_Static_Object*) {
         v->handle_mouse_down(1, 348, 224, 0, 0);
         v->handle_mouse_move(600, 450, 0, 0);
         v->handle_mouse_up(1, 600, 450, 0, 0);
       },
       // Put down at the centre of the tile under the point (the placement grid).
       [&](KVO_Static_Object* u) {
         return u->x == float(tx) + 0.5f && u->y == float(ty) + 0.5f && u->state == 2 && g.interface_mode == 15;
       }},
      {"move", 18,
       [&](KVO_Static_Object*) {
         v->handle_mouse_down(1, 348, 224, 0, 0);
         v->handle_mouse_move(600, 450, 0, 0);
         v->handle_mouse_up(1, 600, 450, 0, 0);
       },
       [&](KVO_Static_Object* u) { return u->x == ground.x && u->y == ground.y; }},
      {"paint", 9,
       [&](KVO_Static_Object*) {
         g.edit_value_1 = other;
         click(1, 600, 450);
       },
       // The game's map may turn the painted tile into shore; it changes either way.
       [&](KVO_Static_Object*) { return map.get_tile(tx, ty)->terrain != before; }},
      {"turn", 20,
       [&](KVO_Static_Object* u) {
         facet = u->facet;
         click(1, 348, 224);
       },
       [&](KVO_Static_Object* u) { return u->facet != facet; }},
      {"make an object", 8,
       [&](KVO_Static_Object*) {
         objects = player().objects->listed().size();
         g.held_master = unit_master;
         click(1, 600, 450);
       },
       [&](KVO_Static_Object*) {
         g.held_master = -1;
         return player().objects->listed().size() > objects;
       }},
      {"paint a rectangle", VORSK_Main_View::MODE_PAINT_RECT,
       [&](KVO_Static_Object*) {
         g.interface_sub_value = other;
         click(1, 600, 450);
       },
       [&](KVO_Static_Object*) { return map.get_tile(tx, ty)->terrain == other; }},
      {"raise the ground", 10,
       [&](KVO_Static_Object*) {
         elevation = map.get_tile(tx, ty)->elevation;
         g.edit_value_2 = elevation + 2;
         click(1, 600, 450);
       },
       [&](KVO_Static_Object*) {
         const bool raised = map.get_tile(tx, ty)->elevation != elevation;
         g.edit_value_2 = 65535;
         map.get_tile(tx, ty)->elevation = uint8_t(elevation);
         return raised;
       }},
      // The clipboard holds one tile of a dry terrain other than the pressed tile's.
      {"paste", 22,
       [&](KVO_Static_Object*) {
         ASSERT_TRUE(tile_at(600, 450, pc, pr));
         pasted_over = map.get_tile(pc, pr)->terrain, pasted_height = map.get_tile(pc, pr)->elevation;
         int sx = -1, sy = -1;
         for (int y = 0; y < map.height && sx < 0; ++y)
           for (int x = 0; x < map.width && sx < 0; ++x) {
             const uint8_t t = map.get_tile(x, y)->terrain;
             if (t != pasted_over && !VORSK_Map::is_water(t) && std::abs(x - pc) > 3) sx = x, sy = y;
           }
         ASSERT_GE(sx, 0);
         pasted = map.get_tile(sx, sy)->terrain;
         ASSERT_TRUE(map.copy_to_clipboard(sx, sy, sx, sy));
         click(1, 600, 450);
       },
       [&](KVO_Static_Object*) {
         const bool changed = map.get_tile(pc, pr)->terrain == pasted;
         map.get_tile(pc, pr)->terrain = pasted_over, map.get_tile(pc, pr)->elevation = pasted_height;
         return changed;
       }},
      // A stroke from the pressed cell into the next 3 x 3 cell along a row or column.
      {"cliffs", 19,
       [&](KVO_Static_Object*) {
         objects = cliff_pieces();
         ASSERT_TRUE(tile_at(600, 450, pc, pr));
         beyond_x = -1;
         for (int y = 420; y <= 480 && beyond_x < 0; y += 4)
           for (int x = 620; x <= 780 && beyond_x < 0; x += 4) {
             int c = 0, r = 0;
             if (tile_at(x, y, c, r) && std::abs(c / 3 - pc / 3) + std::abs(r / 3 - pr / 3) == 1) beyond_x = x, beyond_y = y;
           }
         ASSERT_GE(beyond_x, 0);
         v->handle_mouse_down(1, 600, 450, 0, 0);
         v->handle_mouse_move(beyond_x, beyond_y, 0, 0);
         v->handle_mouse_up(1, beyond_x, beyond_y, 0, 0);
       },
       [&](KVO_Static_Object*) {
         std::array<int32_t, 4> sides;
         const bool placed = cliff_pieces() > objects;
         EXPECT_EQ(static_cast<VORSK_Map&>(map).find_cliff_object(pc / 3, pr / 3, sides) != nullptr, placed);
         return placed;
       }},
  };
  for (const Case& c : cases)
    for (bool alone : {false, true}) {
      KVO_Static_Object* u = make(1, unit_master, 24.5f, 24.5f);
      ASSERT_NE(u, nullptr);
      frame({{u, 300, 200}});
      const uint8_t terrain = before = map.get_tile(tx, ty)->terrain;
      g.single_player = alone;
      g.interface_mode = c.mode, g.interface_sub_value = 0;
      c.act(u);
      EXPECT_EQ(c.changed(u), alone) << c.name << (alone ? " alone" : " in a session");
      // Put back what changed, for the next case.
      map.get_tile(tx, ty)->terrain = terrain;
      g.interface_mode = 0, g.interface_sub_value = 0;
      g.edit_value_1 = 65535;
      player().clear_selection();
      if (u->state > 2) continue;
      u->set_position(24.5f, 24.5f, 0);
    }
  g.single_player = true;
}

// A building being placed follows the pointer as a ghost: see-through where it may stand,
// a stipple whose colour pulses with the world time where it may not.
TEST_F(Main_View, the_placement_preview_follows_the_pointer) {
  struct Flags {
    bool placeable;
    uint32_t t, flags;
  } table[] = {{true, 0, 5}, {false, 0, 36 * 16 + 9}, {false, 128 * 3, 39 * 16 + 9}, {false, 512, 40 * 16 + 9},
               {false, 512 + 128 * 2, 38 * 16 + 9}};
  for (const Flags& f : table) EXPECT_EQ(VORSK_Main_View::preview_flags(f.placeable, f.t), f.flags) << f.t;
  int16_t house = -1;
  for (auto& m : player().masters)
    if (m && m->type_code == 80 && m->standing_sprite) house = m->id;
  ASSERT_GE(house, 0);
  View_Game_State& g = view_game_state();
  auto frame_pixels = [&] {
    v->set_redraw(2);
    v->draw();
    return r.pixels();
  };
  const std::vector<uint8_t> plain = frame_pixels();
  g.interface_mode = 7, g.held_master = house;
  v->handle_mouse_move(400, 300, 0, 0);
  ASSERT_TRUE(g.mouse_known);
  const std::vector<uint8_t> ghost = frame_pixels();
  size_t differ = 0;
  for (size_t i = 0; i < plain.size(); ++i) differ += plain[i] != ghost[i];
  EXPECT_GT(differ, 100u);
  // The ghost moves with the pointer.
  v->handle_mouse_move(200, 200, 0, 0);
  EXPECT_NE(frame_pixels(), ghost);
  // Back without a mode the map is as before.
  g.interface_mode = 0;
  EXPECT_EQ(frame_pixels(), plain);
}

// With mouse style 2 a shift right click on the ground adds a waypoint: record 16 with the
// point's whole tile, and a waypoint marker beside the markers already there.
TEST_F(Main_View, a_shift_right_click_sends_a_waypoint_and_keeps_the_other_markers) {
  KVO_Static_Object* u = make(1, unit_master, 24.5f, 24.5f);
  ASSERT_NE(u, nullptr);
  frame({{u, 300, 200}});
  player().select_object(u, 0);
  View_Pick_Result ground;
  ASSERT_EQ(v->pick(40, 0, 600, 450, ground, nullptr, 0), MAIN_PICK_GROUND);
  v->place_destination_marker(marker, 5, 5, 0, 0, 0);
  click(2, 600, 450, 0, 1);
  ASSERT_EQ(sent().size(), 1u);
  const std::vector<uint8_t>& rec = sent().back();
  EXPECT_EQ(rec[0], 16);
  EXPECT_EQ(rec[1], 1);
  EXPECT_EQ(rec[3], uint8_t(ground.x));
  EXPECT_EQ(rec[4], uint8_t(ground.y));
  EXPECT_EQ(v->live_markers(), 2);
}

// In game mode 5 neither style gives an order, with either button, on an enemy or the ground.
TEST_F(Main_View, game_mode_5_gives_no_order_in_either_style) {
  KVO_Static_Object* u = make(1, unit_master, 24.5f, 24.5f);
  KVO_Static_Object* e = make(2, enemy_master, 26.5f, 24.5f);
  ASSERT_TRUE(u && e);
  View_Game_State& g = view_game_state();
  struct Case {
    int style, button, x, y;
  } cases[] = {{2, 2, 548, 224}, {2, 2, 600, 450}, {1, 1, 548, 224}, {1, 1, 600, 450}};
  for (const Case& c : cases) {
    frame({{u, 300, 200}, {e, 500, 200}});
    player().clear_selection();
    player().select_object(u, 0);
    g.game_mode = 5, g.mouse_style = c.style;
    platform::advance_manual_time(1000);
    click(c.button, c.x, c.y);
    EXPECT_TRUE(sent().empty()) << "style " << c.style << " at " << c.x << ", " << c.y;
  }
  // The same clicks in game mode 4 do give orders.
  g.game_mode = 4;
  for (const Case& c : cases) {
    frame({{u, 300, 200}, {e, 500, 200}});
    player().clear_selection();
    player().select_object(u, 0);
    g.mouse_style = c.style;
    platform::advance_manual_time(1000);
    const size_t before = sent().size();
    click(c.button, c.x, c.y);
    EXPECT_EQ(sent().size(), before + 1) << "style " << c.style << " at " << c.x << ", " << c.y;
  }
  g.mouse_style = 2;
}

// A unit that stands nearer than its minimum range hears message 3067 and still gets the order.
TEST_F(Main_View, a_unit_too_near_for_its_minimum_range_hears_3067_and_the_order_is_sent) {
  KVO_Static_Object* u = make(1, unit_master, 24.5f, 24.5f);
  KVO_Static_Object* e = make(2, enemy_master, 26.5f, 24.5f);
  ASSERT_TRUE(u && e);
  ASSERT_NE(u->get_unit_ai(), nullptr);
  auto* cm = dynamic_cast<KVO_Master_Combat_Object*>(u->master);
  ASSERT_NE(cm, nullptr);
  const float min_range = cm->min_range, max_range = cm->max_range;
  struct Case {
    float min, max;
    int message;
  } cases[] = {{0, 10, 0}, {5, 10, 3067}};
  for (const Case& c : cases) {
    cm->min_range = c.min, cm->max_range = c.max;
    view_game_state().last_message = 0;
    frame({{u, 300, 200}, {e, 500, 200}});
    player().clear_selection();
    player().select_object(u, 0);
    platform::advance_manual_time(1000);
    sent().clear();
    click(2, 548, 224);
    EXPECT_EQ(view_game_state().last_message, c.message) << c.min;
    ASSERT_EQ(sent().size(), 1u) << c.min;
    EXPECT_EQ(sent().back()[0], 0);
    EXPECT_EQ(i32(sent().back(), 4), e->id);
  }
  cm->min_range = min_range, cm->max_range = max_range;
}

// A click on any part of a building picks the building itself: it is what gets selected,
// and what a right-click order names.
TEST_F(Main_View, any_part_of_a_building_picks_the_main_building) {
  int16_t house = -1;
  for (auto& m : player(2).masters)
    if (m && m->type_code == 80 && m->standing_sprite && m->id != 109) house = m->id;
  ASSERT_GE(house, 0);
  // A part prototype beside it, for both players.
  constexpr int16_t PART = 950;
  for (int n = 1; n <= 2; ++n) {
    auto& table = player(n).masters;
    if (table.size() <= size_t(PART)) table.resize(size_t(PART) + 1);
    table[size_t(PART)].reset(table[size_t(house)]->clone());
    table[size_t(PART)]->id = PART;
  }
  auto* bm = dynamic_cast<VORSK_Master_Building_Object*>(player(2).get_master(house));
  ASSERT_NE(bm, nullptr);
  const auto annexes = bm->annexes;
  bm->annexes[0] = Annex{PART, 2.0f, 0.0f};
  auto* b = dynamic_cast<VORSK_Building_Object*>(make(2, house, 30.5f, 24.5f));
  bm->annexes = annexes;
  ASSERT_NE(b, nullptr);
  KVO_Static_Object* part = b->parts[0];
  ASSERT_NE(part, nullptr);
  ASSERT_EQ(part->master->id, PART);
  KVO_Static_Object* u = make(1, unit_master, 24.5f, 24.5f);
  ASSERT_NE(u, nullptr);
  // The unit may attack the building and its part.
  for (int16_t id : {house, PART}) {
    KVO_Task* t = tasks.create_task(1, 0);
    t->action_type = 7, t->target_master = id, t->owner_relation = 2;
  }
  struct Case {
    const char* what;
    KVO_Static_Object* clicked;
  } cases[] = {{"the building", b}, {"its part", part}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frame({{u, 300, 200}, {c.clicked, 500, 200}});
    View_Pick_Result r;
    ASSERT_EQ(v->pick(41, 2, 548, 224, r, nullptr, 1), MAIN_PICK_OBJECT);
    EXPECT_EQ(r.object, b);
    platform::advance_manual_time(1000);
    click(1, 548, 224);
    EXPECT_EQ(player().last_selected, b);
    // The right-click order on it with the unit selected.
    player().clear_selection();
    player().select_object(u, 0);
    platform::advance_manual_time(1000);
    sent().clear();
    click(2, 548, 224);
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent().back()[0], 0);
    EXPECT_EQ(i32(sent().back(), 4), b->id);
    player().clear_selection();
  }
}

// The game's view scrolls by the keys of the hotkey table's scrolling group, not the arrows:
// 0 and 4 left, 1 and 5 right, 2 and 6 up, 3 and 7 down, the second pair of an axis winning
// over the first. Behind another program's window neither the keys nor the edge scroll.
TEST_F(Main_View, the_game_keys_of_the_scrolling_group_scroll_the_map) {
  KVO_Hotkey_Table keys("", nullptr, [](int) { return std::string(); });
  ASSERT_TRUE(keys.ensure_group(2, 8));
  const int bound[8] = {'A', 'D', 'W', 'S', 'J', 'L', 'I', 'K'};
  for (int e = 0; e < 8; ++e) keys.set_key(2, e, bound[e], false, false, false);
  View_Game_State& g = view_game_state();
  g.hotkeys = &keys;
  struct Case {
    std::vector<int> held;
    float dx, dy;   // the view's move in tiles: a first step is one tile each way
  } cases[] = {
      {{'A'}, -1, -1},         {{'D'}, 1, 1},          {{'W'}, 1, -1},         {{'S'}, -1, 1},
      {{'A', 'W'}, 0, -2},     {{'D', 'J'}, -1, -1},   {{'W', 'K'}, -1, 1},    {{'L'}, 1, 1},
      {{platform::VK_LEFT}, 0, 0},                     {{}, 0, 0},
  };
  KVO_Player& p = player();
  for (const Case& c : cases) {
    p.set_view_position(24, 24, 0);
    v->set_key_scrolling(0);
    for (int k : c.held) hold_key(k, true);
    const int moved = v->do_key_scroll();
    for (int k : c.held) hold_key(k, false);
    EXPECT_EQ(moved, c.dx != 0 || c.dy != 0) << c.held.size();
    EXPECT_FLOAT_EQ(p.view_x - 24, c.dx) << c.held.size();
    EXPECT_FLOAT_EQ(p.view_y - 24, c.dy) << c.held.size();
  }
  // Another program in front: nothing scrolls.
  g.in_front = false;
  p.set_view_position(24, 24, 0);
  v->set_key_scrolling(0);
  hold_key('A', true);
  EXPECT_EQ(v->do_key_scroll(), 0);
  hold_key('A', false);
  v->set_edge_scrolling(0);
  ASSERT_TRUE(platform::set_cursor_pos(2, 300));
  EXPECT_EQ(v->do_edge_scroll(), 0);
  EXPECT_FLOAT_EQ(p.view_x, 24.0f);
  g.in_front = true;
  EXPECT_EQ(v->do_edge_scroll(), 1);
  g.hotkeys = nullptr;
}

// The tool modes hand what was clicked to the panel that holds the view: mode 16 an object
// (then selected), mode 24 an object (action 25, selected) or a ground tile (action 26, the
// tile marked); both end in mode 0 and send nothing.
TEST_F(Main_View, the_tool_modes_hand_the_clicked_object_or_tile_to_the_holding_panel) {
  struct Log : panel {
    intptr_t action(panel*, int code, intptr_t a, intptr_t b) override {
      got.push_back({code, a, b});
      return 0;
    }
    std::vector<std::array<intptr_t, 3>> got;
  } holder;
  v->parent = &holder;
  KVO_Static_Object* u = make(1, unit_master, 24.5f, 24.5f);
  ASSERT_NE(u, nullptr);
  View_Pick_Result ground;
  ASSERT_EQ(v->pick(40, 0, 600, 450, ground, nullptr, 0), MAIN_PICK_GROUND);
  const intptr_t tx = int(ground.x), ty = int(ground.y);
  struct Case {
    const char* what;
    int mode, x, y;
    std::array<intptr_t, 3> action;
    bool selects;
  } cases[] = {
      {"16 on a unit", 16, 348, 224, {16, intptr_t(u), 0}, true},
      {"24 on a unit", 24, 348, 224, {25, intptr_t(u), 0}, true},
      {"24 on the ground", 24, 600, 450, {26, tx, ty}, false},
  };
  View_Game_State& g = view_game_state();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    holder.got.clear();
    player().clear_selection();
    v->set_marked_area(-1, -1, -1, -1);
    frame({{u, 300, 200}});
    g.interface_mode = c.mode;
    platform::advance_manual_time(1000);
    click(1, c.x, c.y);
    ASSERT_EQ(holder.got.size(), 1u);
    EXPECT_EQ(holder.got[0], c.action);
    EXPECT_EQ(player().last_selected == u, c.selects);
    EXPECT_EQ(g.interface_mode, 0);
    int a = 0, b = 0, cc = 0, d = 0;
    EXPECT_EQ(v->get_marked_area(a, b, cc, d, 0) != 0, !c.selects);
    if (!c.selects) {
      EXPECT_EQ((std::array<int, 4>{a, b, cc, d}), (std::array<int, 4>{int(tx), int(ty), int(tx), int(ty)}));
    }
  }
  EXPECT_TRUE(sent().empty());
  v->parent = nullptr;
}

// An object carried by hand in a game alone lives on while the world steps (state 7 is also
// a dead object's, which the step would remove), and is put down as it was; a building
// carries its parts along at their places round it.
TEST_F(Main_View, a_carried_object_survives_the_steps_and_a_building_carries_its_parts) {
  int16_t house = -1;
  for (auto& m : player().masters)
    if (m && m->type_code == 80 && m->standing_sprite && m->id != 109) house = m->id;
  ASSERT_GE(house, 0);
  constexpr int16_t PART = 950;
  auto& table = player().masters;
  if (table.size() <= size_t(PART)) table.resize(size_t(PART) + 1);
  table[size_t(PART)].reset(table[size_t(house)]->clone());
  table[size_t(PART)]->id = PART;
  auto* bm = dynamic_cast<VORSK_Master_Building_Object*>(player().get_master(house));
  ASSERT_NE(bm, nullptr);
  const auto annexes = bm->annexes;
  bm->annexes[0] = Annex{PART, 2.0f, 0.0f};
  auto* b = dynamic_cast<VORSK_Building_Object*>(make(1, house, 20.5f, 20.5f));
  bm->annexes = annexes;
  ASSERT_NE(b, nullptr);
  b->add_construction_progress(1e6f);
  KVO_Static_Object* part = b->parts[0];
  ASSERT_NE(part, nullptr);
  KVO_Static_Object* u = make(1, unit_master, 24.5f, 24.5f);
  ASSERT_NE(u, nullptr);
  KVO_Game_World& w = *r.review->world;
  auto steps = [&](int n) {
    for (int i = 0; i < n; ++i) {
      w.time += 100;
      ++w.step;
      for (auto& p : w.players)
        if (p && p->objects) p->objects->update();
    }
  };
  View_Game_State& g = view_game_state();
  g.single_player = true;
  View_Pick_Result ground;
  ASSERT_EQ(v->pick(40, 0, 600, 450, ground, nullptr, 0), MAIN_PICK_GROUND);
  // Where the house may be put down: open ground, clear of the unit put down before it.
  int house_x = -1, house_y = -1;
  for (int y = 300; y <= 560 && house_x < 0; y += 20)
    for (int x = 420; x <= 760 && house_x < 0; x += 20) {
      View_Pick_Result p;
      if (v->pick(40, 0, x, y, p, nullptr, 0) != MAIN_PICK_GROUND) continue;
      if (std::abs(p.x - ground.x) < 4 && std::abs(p.y - ground.y) < 4) continue;
      b->master->fit_to_map(p.x, p.y, *w.map, 1);
      Placement_Query q;
      q.player = &player(), q.x = p.x, q.y = p.y, q.check_objects = q.check_flat_objects = 1;
      if (b->master->check_placement(q) == PLACE_FREE) house_x = x, house_y = y;
    }
  ASSERT_GE(house_x, 0);
  struct Case {
    const char* what;
    KVO_Static_Object* object;
    int x, y;          // where its picture is
    int to_x, to_y;    // where it is put down
  } cases[] = {{"a unit", u, 300, 200, 600, 450}, {"a building", b, 100, 400, house_x, house_y}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    View_Pick_Result ground;
    ASSERT_EQ(v->pick(40, 0, c.to_x, c.to_y, ground, nullptr, 0), MAIN_PICK_GROUND);
    const int32_t id = c.object->id;
    const uint8_t state = c.object->state;
    const float part_dx = part->x - b->x, part_dy = part->y - b->y;
    frame({{c.object, c.x, c.y}});
    g.interface_mode = 15, g.interface_sub_value = 0;
    platform::advance_manual_time(1000);
    v->handle_mouse_down(1, c.x + 48, c.y + 24, 0, 0);
    ASSERT_EQ(v->carried, c.object);
    v->handle_mouse_move(c.to_x, c.to_y, 0, 0);
    steps(10);
    ASSERT_EQ(w.get_object(id), c.object) << "still in the world";
    EXPECT_EQ(c.object->state, 7);
    v->handle_mouse_up(1, c.to_x, c.to_y, 0, 0);
    EXPECT_EQ(c.object->state, state);
    // At the point under the cursor as the prototype's placement grid takes it.
    c.object->master->fit_to_map(ground.x, ground.y, *w.map, 1);
    EXPECT_FLOAT_EQ(c.object->x, ground.x);
    EXPECT_FLOAT_EQ(c.object->y, ground.y);
    if (c.object == b) {
      EXPECT_EQ(part->state, state);
      EXPECT_FLOAT_EQ(part->x - b->x, part_dx);
      EXPECT_FLOAT_EQ(part->y - b->y, part_dy);
    }
    steps(3);
    EXPECT_EQ(w.get_object(id), c.object) << "and stepped again once put down";
    g.interface_mode = 0;
    player().clear_selection();
  }
}

// A game saved while an object is carried keeps it as it was before it was lifted: loaded
// into a second world it stands where it stood, alive, and the carry goes on in the first.
TEST_F(Main_View, a_game_saved_while_an_object_is_carried_keeps_it_where_it_stood) {
  // The review's nature player is the engine's bare one, which a saved game of this world
  // does not hold: the game's own takes its place.
  VORSK_World& vw = *r.review->world;
  vw.players[0] = std::make_unique<VORSK_Gaia>(&vw, vw.civilizations[0].get(), 0, "nature", 0);
  // A saved player holds a stance towards each of the world's players.
  for (auto& p : vw.players) p->stances.resize(vw.players.size(), 3);
  // The map's lists of what each player sees were made before the world had players.
  vw.map->visible_objects = std::make_unique<KVO_Visible_Object_Lists>(int32_t(vw.players.size()), 64);
  int16_t house = -1;
  for (auto& m : player().masters)
    if (m && m->type_code == 80 && m->standing_sprite && m->id != 109) house = m->id;
  ASSERT_GE(house, 0);
  auto* b = dynamic_cast<VORSK_Building_Object*>(make(1, house, 20.5f, 20.5f));
  ASSERT_NE(b, nullptr);
  b->add_construction_progress(1e6f);
  KVO_Static_Object* u = make(1, unit_master, 24.5f, 24.5f);
  ASSERT_NE(u, nullptr);
  KVO_Game_World& w = *r.review->world;
  View_Game_State& g = view_game_state();
  g.single_player = true;
  testing_support::Temp_Dir dir;
  struct Case {
    const char* what;
    KVO_Static_Object* object;
    int x, y;   // where its picture is
  } cases[] = {{"a unit", u, 300, 200}, {"a building", b, 100, 400}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t id = c.object->id;
    const uint8_t state = c.object->state;
    const int16_t master = c.object->master->id;
    const float x = c.object->x, y = c.object->y;
    frame({{c.object, c.x, c.y}});
    g.interface_mode = 15, g.interface_sub_value = 0;
    platform::advance_manual_time(1000);
    v->handle_mouse_down(1, c.x + 48, c.y + 24, 0, 0);
    ASSERT_EQ(v->carried, c.object);
    v->handle_mouse_move(600, 450, 0, 0);
    ASSERT_EQ(c.object->state, 7);
    const std::string file = dir.str() + "/carried" + std::to_string(n++) + ".gax";
    // With no game object the name is the file's whole path.
    ASSERT_TRUE(w.save_game(file.c_str(), 0));
    EXPECT_EQ(c.object->state, 7) << "saving leaves the carry as it was";
    EXPECT_EQ(v->carried, c.object);
    {
      // A world of its own reads the saved game, and goes before the next case: the first
      // world draws and picks its pictures on after a second one has come and gone.
      View_Review second(r.session.system.get(), testing_support::view_data_dir, 800, 600, 48, 0);
      ASSERT_TRUE(second.ok()) << second.error;
      ASSERT_TRUE(second.world->load_game(file.c_str(), 0));
      const KVO_Static_Object* o = second.world->get_object(id);
      ASSERT_NE(o, nullptr) << "the carried object is in the loaded game";
      EXPECT_EQ(o->state, state);
      EXPECT_EQ(o->held_by_hand, 0);
      ASSERT_NE(o->master, nullptr);
      EXPECT_EQ(o->master->id, master);
      EXPECT_FLOAT_EQ(o->x, x);
      EXPECT_FLOAT_EQ(o->y, y);
      ASSERT_NE(o->owner, nullptr);
      EXPECT_EQ(o->owner->player_number, 1);
      // And it plays on: a dead one the next step would take away.
      second.world->time += 100;
      for (auto& p : second.world->players)
        if (p && p->objects) p->objects->update();
      EXPECT_EQ(second.world->get_object(id), o) << "still there after a step of the loaded game";
    }
    v->handle_mouse_up(1, 600, 450, 0, 0);
    EXPECT_EQ(c.object->state, state) << "and put down as it was";
    g.interface_mode = 0;
    player().clear_selection();
  }
}

}  // namespace
