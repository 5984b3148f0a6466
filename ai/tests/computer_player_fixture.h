// The fixture of the computer-player tests: a real game on the default world with chosen
// computer players, a handler that keeps every command record sent, and field readers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ai/kvo_diplomacy_ai.h"
#include "ai/vorsk_main_decision_ai.h"
#include "app/core/random.h"
#include "units/movement/kvo_passability_tree.h"
#include "world/kvo_map.h"
#include "world/kvo_visible_map.h"
#include "world/kvo_zone_map.h"
#include "comm/kvo_comm_handler.h"
#include "comm/kvo_command.h"
#include "media/kvo_sprite.h"
#include "platform/files.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "testing/default_game.h"
#include "testing/zlib_oracle.h"
#include "testing/temp_dir.h"
#include "units/unit_ai/unit_ai_module.h"
#include "world/kvo_master_static_object.h"
#include "world/vorsk_player.h"
#include "world/vorsk_world.h"

namespace {

// Keeps every command record the game hands on, then queues it as the game alone does.
class Capture_Handler : public KVO_Comm_Handler {
 public:
  using KVO_Comm_Handler::KVO_Comm_Handler;
  bool NewCmnd(const uint8_t* bytes, int length, int player) override {
    sent.emplace_back(bytes, bytes + length);
    return KVO_Comm_Handler::NewCmnd(bytes, length, player);
  }
  std::vector<std::vector<uint8_t>> sent;
};

[[maybe_unused]] int32_t i32_at(const std::vector<uint8_t>& r, size_t at) {
  return int32_t(uint32_t(r[at]) | uint32_t(r[at + 1]) << 8 | uint32_t(r[at + 2]) << 16 | uint32_t(r[at + 3]) << 24);
}
[[maybe_unused]] float f32_at(const std::vector<uint8_t>& r, size_t at) {
  const uint32_t bits = uint32_t(i32_at(r, at));
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

class Computer_Player : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(SKARN_GAME_DIR "/data/kelvor.dat")) GTEST_SKIP() << "the default data is not built";
    g = std::make_unique<testing_support::Default_Game>(SKARN_GAME_DIR, dir.str());
    ASSERT_TRUE(g->loaded);
    previous_dir = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
  }
  void TearDown() override {
    if (g && g->world.command) g->world.command->set_comm_handler(nullptr);
    if (!previous_dir.empty()) std::filesystem::current_path(previous_dir);
  }
  // A game of n players, the listed ones computers; every player neutral to those listed
  // in `neutral` both ways.
  void start(int n, std::vector<int> computers, std::vector<int> neutral = {}, int game_type = 0, int size = 64) {
    KVO_New_Game_Settings s = g->settings(n, size);
    for (int c : computers) s.computer[size_t(c)] = 1;
    g->game->set_game_type(game_type);
    ASSERT_TRUE(g->world.new_game(s, 1));
    for (int a : neutral)
      for (int b = 1; b <= n; ++b)
        if (a != b) {
          g->world.get_player(a)->set_diplomacy(b, STANCE_NEUTRAL);
          g->world.get_player(b)->set_diplomacy(a, STANCE_NEUTRAL);
        }
    handler = std::make_unique<Capture_Handler>(8, g->game.get());
    g->world.command->set_comm_handler(handler.get());
  }
  // A new game of n players, player 2 a computer, played until the world time passes ms.
  void restart(int n, uint32_t ms, int size = 64) {
    if (g->world.command) g->world.command->set_comm_handler(nullptr);
    g = std::make_unique<testing_support::Default_Game>(SKARN_GAME_DIR, dir.str());
    ASSERT_TRUE(g->loaded);
    start(n, {2}, {}, 0, size);
    run_until(ms);
  }
  // As restart, but the other players' units fall first, so that no idle enemy worker stands
  // within sight of player 2's town and draws its soldiers out: the town is left alone but for
  // what a test sends at it. On a wider map the enemy's town centre stands outside the town's
  // own radius, where its defenders would take it for a raider.
  void restart_alone(int n, uint32_t ms, int size = 64) {
    if (g->world.command) g->world.command->set_comm_handler(nullptr);
    g = std::make_unique<testing_support::Default_Game>(SKARN_GAME_DIR, dir.str());
    ASSERT_TRUE(g->loaded);
    start(n, {2}, {}, 0, size);
    for (int p = 1; p <= n; ++p) {
      if (p == 2) continue;
      const auto listed = player(p).objects->listed();
      for (KVO_Static_Object* o : std::vector<KVO_Static_Object*>(listed.begin(), listed.end()))
        if (o && o->master && o->master->type_code == 70) o->clear_hit_points();
    }
    run_until(ms);
  }
  // Player 1 puts a soldier beside one of player 2's workers.
  void raid_a_worker_of_player_2() {
    KVO_Static_Object* worker = nullptr;
    for (KVO_Static_Object* o : player(2).objects->listed())
      if (o && o->is_worker_class() && o->state == KVO_Static_Object::STATE_ALIVE) worker = o;
    ASSERT_TRUE(worker);
    ASSERT_TRUE(player(1).make_object(74, worker->x + 1, worker->y, 0)) << "the raider";
  }
  // Player 2's own soldiers fall, so that a test gives its town exactly the ones it needs.
  void clear_soldiers_of_player_2() {
    const auto listed = player(2).objects->listed();
    for (KVO_Static_Object* o : std::vector<KVO_Static_Object*>(listed.begin(), listed.end()))
      if (o && o->master && o->master->type_code == 70 && !o->is_worker_class()) o->clear_hit_points();
  }
  // Whether one of player 2's attack groups sets out within 600 steps: to attack, or (with
  // `exploring`) to look for an enemy none has seen yet.
  bool attack_group_sets_out(bool exploring) {
    const VORSK_Tactical_AI& t = ai(2).tactical_ai;
    for (int i = 0; i < 600; ++i) {
      g->steps(1);
      for (const AI_Unit_Group* gr = t.group_list.next; gr && gr != &t.group_list; gr = gr->next)
        if (gr->is_attack_group() &&
            (gr->action == AI_Unit_Group::ATTACK || (exploring && gr->action == AI_Unit_Group::EXPLORE)))
          return true;
    }
    return false;
  }
  VORSK_Player& player(int n) { return *dynamic_cast<VORSK_Player*>(g->world.get_player(n)); }
  VORSK_Main_Decision_AI& ai(int n) { return *player(n).ai; }
  // Steps until the world time passes ms.
  void run_until(uint32_t ms) {
    while (g->world.time <= ms) g->steps(1);
  }
  std::vector<std::vector<uint8_t>> sent_of(uint8_t code) const {
    std::vector<std::vector<uint8_t>> out;
    for (const auto& r : handler->sent)
      if (!r.empty() && r[0] == code) out.push_back(r);
    return out;
  }
  struct Unit_AI_Order {
    int32_t unit, order, target, priority;
  };
  // The unit-AI orders handed on so far (the batch flushed first), one entry per unit of each
  // record: a record for several units lists their ids after its 40 bytes.
  std::vector<Unit_AI_Order> unit_ai_orders() {
    g->world.command->flush_unit_ai_orders();
    std::vector<Unit_AI_Order> out;
    for (const auto& r : sent_of(10)) {
      const int32_t order = int16_t(r[8] | r[9] << 8), target = i32_at(r, 12), n = r[1];
      if (n <= 1) out.push_back({i32_at(r, 4), order, target, r[10]});
      for (int32_t k = 0; n >= 2 && k < n; ++k) out.push_back({i32_at(r, 40 + 4 * size_t(k)), order, target, r[10]});
    }
    return out;
  }
  // A prototype the default world lacks, for every player: a copy of `from` of another unit
  // class (and extra flag bits).
  void add_prototype(int16_t id, int16_t from, int16_t unit_class, uint32_t flags = 0) {
    for (auto& p : g->world.players) {
      if (!p) continue;
      auto& table = p->masters;
      if (table.size() <= size_t(id)) table.resize(size_t(id) + 1);
      table[size_t(id)].reset(table[size_t(from)]->clone());
      table[size_t(id)]->id = id;
      table[size_t(id)]->unit_class = unit_class;
      table[size_t(id)]->flags |= flags;
    }
  }
  void paint_terrain(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t terrain) {
    KVO_Terrain_Rect_Request r;
    r.world = &g->world, r.terrain = terrain, r.set_flag = 1;
    r.x0 = x0, r.y0 = y0, r.x1 = x1, r.y1 = y1;
    g->world.map->set_terrain_rect(r);
  }
  // Zones and movement learn the painted terrain as a new game's set-up teaches them.
  void terrain_changed() {
    KVO_Map& m = *g->world.map;
    for (int32_t i = 0; KVO_Zone_Map* z = m.zone_maps->get_zone_map_by_index(i); ++i) z->relabel();
    g->world.refresh_indexes();
    KVO_Passability_Tree_Cache::map_changed(g->world.passability_cache.get(), 0, 0, m.width - 1, m.height - 1);
  }
  // Nothing on the map of a game of players 1 to n but what the test makes, on plain land cut by
  // a lake at x 30 to 32 from the top edge down to lake_end; player 2 sees it all.
  void empty_lake_map(int n, int16_t lake_end) {
    KVO_Map& m = *g->world.map;
    for (int p = 0; p <= n; ++p) {
      const auto listed = player(p).objects->listed();
      for (KVO_Static_Object* o : std::vector<KVO_Static_Object*>(listed.begin(), listed.end()))
        if (o) o->remove_from_world();
    }
    paint_terrain(0, 0, int16_t(m.width - 1), int16_t(m.height - 1), 0);
    paint_terrain(30, 0, 32, lake_end, 1);
    terrain_changed();
    player(2).visible_map->reveal_rectangle(0, 0, m.width - 1, m.height - 1, false);
  }
  KVO_Static_Object* make(int player_number, int16_t prototype, float x, float y) {
    KVO_Static_Object* o = player(player_number).make_object(prototype, x, y, 0);
    if (o && o->master->type_code == 80) o->add_construction_progress(10000);
    return o;
  }

  testing_support::Temp_Dir dir;
  std::filesystem::path previous_dir;
  std::unique_ptr<testing_support::Default_Game> g;
  std::unique_ptr<Capture_Handler> handler;
};

}  // namespace
