// A small world of real fighting units for the action tests: an open map with a water
// border, Gaia and three players (1 and 3 allied), sprites that animate, and per player a
// melee unit, an archer, its arrow and a sturdy target, with task lists that attack. Units
// get an engine unit AI; the step runs the players' object lists as the world does.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/core/random.h"
#include "media/kvo_object_sprite_list.h"
#include "media/kvo_sprite.h"
#include "objects/kvo_combat_object.h"
#include "objects/kvo_missile_object.h"
#include "objects/kvo_object_host.h"
#include "objects/kvo_object_list.h"
#include "testing/moving_world.h"
#include "units/unit_ai/unit_ai_module.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_animated_object.h"
#include "world/kvo_obstruction_index.h"
#include "world/kvo_player.h"
#include "world/kvo_task_list.h"
#include "world/kvo_visible_object_lists.h"

namespace fight_test {

enum Master_Id : int16_t { MELEE = 20, ARCHER = 21, ARROW = 22, TARGET = 23, WORKER = 24, WORKER_B = 25 };
enum Sprite_Id : int16_t { STANDING = 0, WALKING = 1, ATTACKING = 2, FLYING = 3 };
inline constexpr int16_t TARGET_CLASS = 6;

class Fight_World {
 public:
  explicit Fight_World(int32_t side = 24, float dt = 0.1f) {
    host_saved = kvo_object_host();
    kvo_object_host() = KVO_Object_Host{};
    // Everything is seen by everyone: the fights here are not about sight.
    kvo_object_host().get_visibility = [](KVO_Player*, int32_t, int32_t) { return 15; };
    KVO_Map* map = testing_support::make_land_map(world, dt);
    for (int16_t i = 0; i < 4; ++i) {
      auto s = std::make_unique<KVO_Sprite>(i);
      s->facet_count = 8;
      s->frames_per_facet = 4;
      s->frame_duration = 0.1f;
      s->flags = KVO_Sprite::FLAG_ANIMATED;
      s->name = "fight" + std::to_string(i);
      world.sprites.push_back(std::move(s));
    }
    for (int16_t n = 0; n < 4; ++n) {
      auto p = std::make_unique<KVO_Player>(&world, n);
      p->attributes.assign(200, 0.0f);
      world.players.push_back(std::move(p));
    }
    for (int16_t n = 0; n < 4; ++n) {
      KVO_Player& p = *world.players[size_t(n)];
      p.stances.assign(9, 3);
      for (int16_t o = 0; o < 9; ++o)
        if (o == n || (n == 1 && o == 3) || (n == 3 && o == 1)) p.stances[size_t(o)] = 0;
      add_masters(p);
      p.make_lists();
    }
    map->new_map(side, side);
    for (int32_t y = 0; y < side; ++y)
      for (int32_t x = 0; x < side; ++x)
        if (x == 0 || y == 0 || x == side - 1 || y == side - 1) map->get_tile(x, y)->terrain = 1;
    map->ground_index->fill_terrain_classes();
  }
  ~Fight_World() {
    world.players.clear();
    kvo_object_host() = host_saved;
  }

  KVO_Sprite* sprite(int16_t id) { return world.sprites[size_t(id)].get(); }

  void add_masters(KVO_Player& p) {
    p.masters.resize(30);
    auto task_list = std::make_unique<KVO_Task_List>();
    KVO_Task* attack = task_list->create_task(1, 1);
    attack->action_type = 7;
    attack->target_class = TARGET_CLASS;
    attack->owner_relation = 2;
    KVO_Task_List* tasks = task_list.get();
    task_lists.push_back(std::move(task_list));
    auto unit = [&](int16_t id, int16_t hp, float speed, float range, int16_t attack_amount, int16_t missile) {
      auto m = std::make_unique<KVO_Master_Combat_Object>();
      m->id = m->base_id = id;
      m->unit_class = TARGET_CLASS;
      m->hit_points = hp;
      m->speed = speed;
      m->line_of_sight = 6;
      m->x_radius = m->y_radius = 0.2f;
      m->height = 1;
      m->obstruction_kind = 3;
      m->obstruction_class = 1;
      m->standing_sprite = sprite(STANDING);
      m->walking_sprite = sprite(WALKING);
      m->attack_sprite = sprite(ATTACKING);
      m->max_range = range;
      m->reload_time = 1.0f;
      m->accuracy = 100;
      m->missile_id = missile;
      m->value_r = 2;   // the release frame
      m->base_armour = 1;
      m->armours = {{3, 2}};
      m->attacks = {{4, attack_amount}};
      m->task_list = tasks;
      return m;
    };
    p.masters[MELEE] = unit(MELEE, 45, 1.0f, 0, 6, -1);
    auto archer = unit(ARCHER, 30, 1.0f, 5, 4, ARROW);
    archer->attacks = {{3, 5}};
    p.masters[ARCHER] = std::move(archer);
    p.masters[TARGET] = unit(TARGET, 40, 0.0f, 0, 1, -1);
    auto arrow = std::make_unique<KVO_Master_Missile_Object>();
    arrow->id = arrow->base_id = ARROW;
    arrow->unit_class = 12;
    arrow->hit_points = 1;
    arrow->speed = 5.0f;
    arrow->x_radius = arrow->y_radius = 0.1f;
    arrow->height = 0.1f;
    arrow->standing_sprite = sprite(FLYING);
    arrow->max_range = 7;
    arrow->accuracy = 100;
    arrow->attacks = {{3, 1}};
    p.masters[ARROW] = std::move(arrow);
  }

  KVO_Combat_Object* make(int32_t player, int16_t id, float x, float y, bool with_ai = true) {
    KVO_Player& p = *world.players[size_t(player)];
    auto* o = dynamic_cast<KVO_Combat_Object*>(p.masters[size_t(id)]->make_object(&p, x, y, 0));
    if (o && with_ai && !o->unit_ai) o->unit_ai = new UnitAIModule(o, 10);
    return o;
  }

  // One world step: the clock, then every player's active objects, as the world's update
  // steps them.
  void step() {
    world.time += uint32_t(std::lround(world.step_seconds * 1000));
    ++world.step;
    for (auto& p : world.players) p->objects->update();
  }

  // The state of the fight in one number: every object's place, hit points and state.
  double checksum() const {
    double s = 0;
    for (const auto& p : world.players)
      for (KVO_Static_Object* o : p->objects->listed())
        s += double(o->x) * 3 + double(o->y) * 7 + double(o->hit_points) * 11 + o->state * 13 + o->id;
    return s;
  }

  KVO_Game_World world;
  std::vector<std::unique_ptr<KVO_Task_List>> task_lists;
  KVO_Object_Host host_saved;
};

// Every player sees every unit where it stands now, through relations from its stances.
inline void refresh_sight(Fight_World& fw) {
  for (auto& p : fw.world.players)
    for (int32_t n = 0; n < 9; ++n)
      p->relations[size_t(n)] = n == 0 ? RELATION_GAIA
                                : n == p->player_number ? RELATION_SELF
                                                        : relation_of_stance(p->stances[size_t(n)]);
  unit_sight_lists().clear();   // what was scanned before is gone
  KVO_Map* map = fw.world.map.get();
  map->visible_objects =
      std::make_unique<KVO_Visible_Object_Lists>(int32_t(fw.world.players.size()), 64);
  for (auto& p : fw.world.players)
    for (KVO_Static_Object* o : p->objects->listed())
      if (auto* c = dynamic_cast<KVO_Combat_Object*>(o)) {
        c->visible_slots = KVO_Visible_Entry_Slots{};
        map->visible_objects->update_visibility(c->id, p->player_number, int32_t(c->x), int32_t(c->y), 0,
                                                c->master->unit_class, 0, 0xF, c->visible_slots);
      }
}

// The codes of the notices queued for a unit's AI.
inline std::vector<int32_t> notice_codes(KVO_Static_Object* o) {
  std::vector<int32_t> out;
  if (UnitAIModule* ai = o->get_unit_ai())
    for (int32_t i = 0; i < ai->notice_count; ++i) out.push_back(ai->notices[size_t(i)].code);
  return out;
}
inline int count_of(const std::vector<int32_t>& v, int32_t code) { return int(std::count(v.begin(), v.end(), code)); }

}  // namespace fight_test
