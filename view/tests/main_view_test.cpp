// The main map view driven the way the panel system drives it: presses, moves and releases
// at panel points over the review world, with the game's command object whose handler keeps
// every record it is handed. Objects are real game objects; their pictures are recorded in
// the view's last frame at known points so that what lies under a point is known.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "app/core/field_bytes.h"
#include "comm/kvo_comm_handler.h"
#include "comm/kvo_command.h"
#include "media/kvo_shape.h"
#include "media/kvo_tile_sprite_list.h"
#include "objects/kvo_static_object.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/scripted_input.h"
#include "platform/window.h"
#include "objects/kvo_moving_object.h"
#include "view/tests/review_fixture.h"
#include "view/vorsk_main_view.h"
#include "world/kvo_civilization.h"
#include "world/kvo_master_animated_object.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_task_list.h"
#include "world/vorsk_player.h"

namespace {

using testing_support::Review;

class Capture_Handler : public KVO_Comm_Handler {
 public:
  using KVO_Comm_Handler::KVO_Comm_Handler;
  bool NewCmnd(const uint8_t* bytes, int length, int statistics_player) override {
    sent.emplace_back(bytes, bytes + length);
    return KVO_Comm_Handler::NewCmnd(bytes, length, statistics_player);
  }
  std::vector<std::vector<uint8_t>> sent;
};

int32_t i32(const std::vector<uint8_t>& r, size_t at) {
  int32_t v;
  std::memcpy(&v, r.data() + at, 4);
  return v;
}
float f32(const std::vector<uint8_t>& r, size_t at) {
  float v;
  std::memcpy(&v, r.data() + at, 4);
  return v;
}

class Main_View : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(r.ok());
    platform::use_manual_clock(100000);
    View_Review& rv = *r.review;
    VORSK_World& w = *rv.world;
    // Game players 1 and 2, enemies of each other, in place of the review's player.
    w.players.resize(3);
    for (int16_t n = 1; n <= 2; ++n) {
      auto p = std::make_unique<VORSK_Player>(&w, w.civilizations[1].get(), n, n == 1 ? "one" : "two", 1, false, true);
      p->attributes.assign(200, 1000.0f);
      w.players[size_t(n)] = std::move(p);
    }
    for (int n = 1; n <= 2; ++n) {
      w.players[size_t(n)]->stances.assign(9, 3);
      w.players[size_t(n)]->stances[size_t(n)] = 0;
    }
    rv.player = w.players[1].get();
    w.map->all_visible = 1;   // revealed: visibility plays no part here
    handler = std::make_unique<Capture_Handler>(8, nullptr);
    command = std::make_unique<VORSK_Command>(&w, nullptr, handler.get());
    world_command = w.command;   // the world's own, which it deletes; back at the end
    w.command = command.get();
    w.local_player = 1;
    // The main view in place of the review's plain view.
    auto mv = std::make_unique<VORSK_Main_View>();
    mv->table_folder = testing_support::view_data_dir;
    mv->setup_view(rv.area.get(), nullptr, 0, 0, rv.width, rv.height, 0, 0, "main");
    mv->set_rect(0, 0, rv.width, rv.height);
    mv->set_map(&w);
    mv->set_player(rv.player);
    v = mv.get();
    rv.map_view = std::move(mv);
    rv.player->view_x = rv.player->view_y = 24.0f;
    v->draw();
    grass = w.map->terrains[0].shape;
    ASSERT_NE(grass, nullptr);
    for (int32_t s = 0; s < int32_t(w.sprites.size()) && marker < 0; ++s)
      if (w.sprite(s)) marker = s;
    view_game_state().move_marker_sprite = view_game_state().waypoint_marker_sprite = marker;
    unit_master = find_unit_master();
    ASSERT_GE(unit_master, 0);
    // The default data's prototypes carry selection level 1; units here are level 4 and
    // buildings level 3, as the game's own data has them.
    for (int n = 1; n <= 2; ++n)
      for (auto& m : player(n).masters)
        if (m && (m->type_code == 70 || m->type_code == 80)) m->selection_level = m->type_code == 70 ? 4 : 3;
  }
  void TearDown() override {
    if (r.review && r.review->world) r.review->world->command = world_command;
    platform::clear_script();
  }
  // A unit prototype with pictures; both players' copies of it get a task list whose one
  // task attacks enemy objects of its own class.
  int16_t find_unit_master() {
    for (auto& m : player().masters) {
      if (!m || m->type_code != 70 || !m->standing_sprite || !dynamic_cast<Action_Master_Fields*>(m.get())) continue;
      KVO_Task* t = tasks.create_task(1, 0);
      t->action_type = 7;
      t->target_class = m->unit_class;
      t->owner_relation = 2;
      for (int n = 1; n <= 2; ++n)
        dynamic_cast<Action_Master_Fields*>(player(n).get_master(m->id))->task_list = &tasks;
      enemy_master = m->id;
      return m->id;
    }
    return -1;
  }
  VORSK_Player& player(int n = 1) { return static_cast<VORSK_Player&>(*r.review->world->players[size_t(n)]); }
  KVO_Static_Object* make(int n, int16_t id, float x, float y) {
    KVO_Master_Static_Object* m = player(n).get_master(id);
    return m ? m->make_object(&player(n), x, y, 0) : nullptr;
  }
  // The frame's records: each object's picture with its top-left at the given point; the
  // diamond's middle (x + 48, y + 24) is then an opaque hit.
  void frame(const std::vector<std::tuple<KVO_Static_Object*, int, int>>& objects) {
    v->previous_list->reset();
    for (auto& [o, x, y] : objects)
      v->previous_list->add_shape(grass->data(), grass->frame_header(0), y + 48, x, y, 0, nullptr, 0, 20, o->id, nullptr, 0);
    v->previous_list->make_layer_lists();
  }
  void click(int button, int x, int y, int ctrl = 0, int shift = 0) {
    v->handle_mouse_down(button, x, y, ctrl, shift);
    v->handle_mouse_up(button, x, y, ctrl, shift);
  }
  std::vector<std::vector<uint8_t>>& sent() { return handler->sent; }

  KVO_Task_List tasks;   // outlives the world whose prototypes point at it
  Review r{800, 600, 0};
  std::unique_ptr<Capture_Handler> handler;
  std::unique_ptr<VORSK_Command> command;
  KVO_Command* world_command = nullptr;
  VORSK_Main_View* v = nullptr;
  KVO_Shape* grass = nullptr;
  int32_t marker = -1;
  int16_t unit_master = -1, enemy_master = -1;
};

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
  int16_t house = -1;
  for (auto& m : player().masters)
    if (m && m->type_code == 80 && m->standing_sprite) house = m->id;
  ASSERT_GE(house, 0);
  KVO_Static_Object* b = make(1, house, 20.5f, 20.5f);
  ASSERT_NE(b, nullptr);
  b->add_construction_progress(10000);   // a finished building
  player().select_object(b, 0);
  frame({});
  View_Pick_Result ground;
  ASSERT_EQ(v->pick(40, 0, 600, 450, ground, nullptr, 0), MAIN_PICK_GROUND);
  click(2, 600, 450);
  ASSERT_EQ(sent().size(), 1u);
  const std::vector<uint8_t>& rec = sent().back();
  EXPECT_EQ(rec[0], 120);
  EXPECT_EQ(i32(rec, 4), -1);
  EXPECT_EQ(f32(rec, 12), ground.x);
  EXPECT_EQ(f32(rec, 16), ground.y);
  EXPECT_EQ(view_game_state().interface_mode, 0);
  EXPECT_EQ(v->live_markers(), 1);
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

}  // namespace
