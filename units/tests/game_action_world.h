// A small world for the game actions: an open land map with a water border, Gaia and three
// players (1 and 3 allied) with the game's unit and building prototypes that the tests name,
// real game objects, a game object that records the events it is told, and a step that runs
// the players' objects as the world does. Prototypes and tasks are made per test through
// unit() and building(), for every player at once.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/core/random.h"
#include "app/vorsk_game.h"
#include "media/kvo_sprite.h"
#include "objects/kvo_object_host.h"
#include "objects/kvo_object_list.h"
#include "objects/vorsk_building_object.h"
#include "objects/vorsk_combat_object.h"
#include "testing/app_sandbox.h"
#include "testing/moving_world.h"
#include "units/actions/kvo_action.h"
#include "units/actions/kvo_action_list.h"
#include "units/unit_ai/unit_ai_module.h"
#include "world/kvo_map.h"
#include "world/kvo_obstruction_index.h"
#include "world/kvo_player.h"
#include "world/kvo_task_list.h"
#include "world/vorsk_master_combat_object.h"
#include "world/vorsk_world.h"

namespace game_action_test {

struct Event {
  int event, player, a, b, c;
};

class Event_Game : public VORSK_Game {
 public:
  explicit Event_Game(program_info* info) : VORSK_Game(info, 0) {}
  void notify(int event, int player, int a, int b, int c) override { events.push_back({event, player, a, b, c}); }
  int count(int event) const {
    int n = 0;
    for (const Event& e : events) n += e.event == event;
    return n;
  }
  std::vector<Event> events;
};

enum Sprite_Id : int16_t { STANDING = 0, WALKING = 1, ATTACKING = 2, WORKING = 3, CARRYING = 4, TRANSFORMING = 5 };
inline constexpr int16_t SPRITES = 12;

class Game_Action_World {
 public:
  static constexpr size_t PROTOTYPES = 1200;

  explicit Game_Action_World(int32_t side = 32, float dt = 0.1f) {
    box.fill(info);
    game = std::make_unique<Event_Game>(&info);
    world = std::make_unique<VORSK_World>();
    world->game_object = game.get();
    host_saved = kvo_object_host();
    kvo_object_host() = KVO_Object_Host{};
    kvo_object_host().get_visibility = [this](KVO_Player*, int32_t x, int32_t y) {
      return !hidden || !hidden(x, y) ? 15 : 0;
    };
    KVO_Map* map = testing_support::make_land_map(*world, dt);
    for (int16_t i = 0; i < SPRITES; ++i) {
      auto s = std::make_unique<KVO_Sprite>(i);
      s->facet_count = 8;
      s->frames_per_facet = 4;
      s->frame_duration = 0.1f;
      s->flags = KVO_Sprite::FLAG_ANIMATED;
      s->name = "act" + std::to_string(i);
      world->sprites.push_back(std::move(s));
    }
    for (int16_t n = 0; n < 4; ++n) {
      auto p = std::make_unique<KVO_Player>(world.get(), n);
      p->attributes.assign(200, 0.0f);
      p->masters.resize(PROTOTYPES);
      world->players.push_back(std::move(p));
    }
    for (int16_t n = 0; n < 4; ++n) {
      KVO_Player& p = *world->players[size_t(n)];
      p.stances.assign(9, 3);
      for (int16_t o = 0; o < 9; ++o)
        if (o == n || (n == 1 && o == 3) || (n == 3 && o == 1)) p.stances[size_t(o)] = 0;
      p.make_lists();
    }
    map->new_map(side, side);
    for (int32_t y = 0; y < side; ++y)
      for (int32_t x = 0; x < side; ++x)
        if (x == 0 || y == 0 || x == side - 1 || y == side - 1) map->get_tile(x, y)->terrain = 1;
    map->ground_index->fill_terrain_classes();
  }
  ~Game_Action_World() {
    world->world_state = KVO_Game_World::STATE_IDLE;
    world->players.clear();
    kvo_object_host() = host_saved;
  }

  KVO_Sprite* sprite(int16_t id) { return world->sprites[size_t(id)].get(); }
  KVO_Player& player(int32_t n) { return *world->players[size_t(n)]; }

  // A unit prototype of that id and class for every player; edit(m) sets the rest.
  void unit(int16_t id, int16_t unit_class, const std::function<void(VORSK_Master_Combat_Object&)>& edit = {}) {
    for (auto& p : world->players) {
      auto m = std::make_unique<VORSK_Master_Combat_Object>();
      fill(*m, id, unit_class, 50, 1.0f, 0.2f);
      if (edit) edit(*m);
      p->masters[size_t(id)] = std::move(m);
    }
  }
  void building(int16_t id, int16_t unit_class, const std::function<void(VORSK_Master_Building_Object&)>& edit = {}) {
    for (auto& p : world->players) {
      auto m = std::make_unique<VORSK_Master_Building_Object>();
      fill(*m, id, unit_class, 500, 0.0f, 1.0f);
      m->garrison_capacity = 10;
      if (edit) edit(*m);
      p->masters[size_t(id)] = std::move(m);
    }
  }
  // A task for prototype id's task list (shared by every player's copy).
  KVO_Task* task(int16_t id, int16_t action_type) {
    KVO_Task_List*& list = lists_by_id[id];
    if (!list) {
      task_lists.push_back(std::make_unique<KVO_Task_List>());
      list = task_lists.back().get();
    }
    KVO_Task* t = list->create_task(1, int16_t(list->tasks.size() + 1));
    t->action_type = action_type;
    t->moving_sprite = sprite(WALKING);
    t->working_sprite = sprite(WORKING);
    t->third_sprite = sprite(ATTACKING);
    for (auto& p : world->players)
      if (auto* m = dynamic_cast<KVO_Master_Action_Object*>(p->masters[size_t(id)].get())) m->task_list = list;
    return t;
  }
  template <class F>
  void each_master(int16_t id, F f) {
    for (auto& p : world->players) f(*static_cast<VORSK_Master_Combat_Object*>(p->masters[size_t(id)].get()));
  }

  VORSK_Combat_Object* make(int32_t n, int16_t id, float x, float y, bool with_ai = true) {
    KVO_Player& p = player(n);
    auto* o = dynamic_cast<VORSK_Combat_Object*>(p.masters[size_t(id)]->make_object(&p, x, y, 0));
    // Buildings stand finished: the tests are about the work done at them, not their building.
    if (auto* b = dynamic_cast<VORSK_Building_Object*>(o)) b->add_construction_progress(1e6f);
    if (o && with_ai && !o->unit_ai) o->unit_ai = new UnitAIModule(o, 10);
    return o;
  }

  // The action on top of the unit's stack, started as a pushed action starts.
  template <class A>
  A* start(VORSK_Combat_Object* unit, A* action) {
    unit->set_action(action);
    return action;
  }

  void step() {
    world->time += uint32_t(std::lround(world->step_seconds * 1000));
    ++world->step;
    for (auto& p : world->players) p->objects->update();
  }
  void run(float seconds) {
    for (int i = 0, n = int(std::lround(seconds / world->step_seconds)); i < n; ++i) step();
  }
  float dt() const { return world->step_seconds; }

  // Tiles a player does not see, when set.
  std::function<bool(int32_t, int32_t)> hidden;
  app_test::Sandbox box;
  program_info info;
  std::unique_ptr<Event_Game> game;
  std::unique_ptr<VORSK_World> world;
  std::vector<std::unique_ptr<KVO_Task_List>> task_lists;
  std::map<int16_t, KVO_Task_List*> lists_by_id;
  KVO_Object_Host host_saved;

 private:
  void fill(VORSK_Master_Combat_Object& m, int16_t id, int16_t unit_class, int16_t hp, float speed, float radius) {
    m.id = m.base_id = id;
    m.unit_class = unit_class;
    m.hit_points = hp;
    m.speed = speed;
    m.line_of_sight = 6;
    m.x_radius = m.y_radius = radius;
    m.height = 1;
    m.obstruction_kind = 3;
    m.obstruction_class = 1;
    m.standing_sprite = sprite(STANDING);
    m.walking_sprite = sprite(WALKING);
    m.attack_sprite = sprite(ATTACKING);
    m.reload_time = 1.0f;
    m.accuracy = 100;
    m.attacks = {{4, 6}};
    m.work_rate = 1.0f;
    m.available = 1;
  }
};

// How many notices of the code the unit's AI has queued.
inline int count_of_notice(KVO_Static_Object* o, int32_t code) {
  int n = 0;
  if (UnitAIModule* ai = o->get_unit_ai())
    for (int32_t i = 0; i < ai->notice_count; ++i) n += ai->notices[size_t(i)].code == code;
  return n;
}

}  // namespace game_action_test
