// The main map view's fixture: the review world with two game players who are enemies, the
// game's command object with a handler that keeps every record it is handed, and the main
// view in place of the review's plain view (the mini-map's tests add the mini-map).
#pragma once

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

namespace main_view_fixture {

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

inline int32_t i32(const std::vector<uint8_t>& r, size_t at) {
  int32_t v;
  std::memcpy(&v, r.data() + at, 4);
  return v;
}
inline float f32(const std::vector<uint8_t>& r, size_t at) {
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

}  // namespace main_view_fixture
