// The world of the world-step benchmark, shared by the benchmarks that measure against its
// step: the default world with 8 players x 200 units (100 workers sent to gather, 100
// soldiers sent at the nearest enemy) on a 255 x 255 random map.
#pragma once

#include <algorithm>
#include <vector>

#include "comm/kvo_command.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "testing/default_game.h"
#include "testing/temp_dir.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"

// A benchmark must test ok first: it is set only at the end of the constructor, so a world that
// failed to load or lacks a player's home leaves it false, perhaps with some of the units already
// made.
struct Big_Game {
  testing_support::Temp_Dir dir;
  testing_support::Default_Game game{SKARN_GAME_DIR, dir.str()};
  bool ok = false;
  size_t objects = 0;

  Big_Game() {
    if (!game.loaded || !game.world.new_game(game.settings(8, 255, 3), 1)) return;
    VORSK_World& w = game.world;
    uint32_t seed = 99;
    // A fixed seed and 32-bit wrapping arithmetic give the same numbers on every run. The shift
    // drops the weak low bits and leaves 0 to 65535.
    const auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    std::vector<KVO_Static_Object*> homes(9, nullptr);
    for (int p = 1; p <= 8; ++p)
      homes[size_t(p)] = w.players[size_t(p)]->objects->find_nearest(109, 0, 0, false, 0, nullptr, -1);
    std::vector<KVO_Static_Object*> food;
    // An object with two matching storage entries is listed twice, which does not change what
    // nearest() picks.
    for (KVO_Static_Object* o : w.players[0]->objects->listed())
      if (o->master)
        for (const Storage_Entry& e : o->master->storage)
          if (e.attribute >= 0 && e.attribute <= 3 && e.amount > 0) food.push_back(o);
    auto nearest = [](const std::vector<KVO_Static_Object*>& among, float x, float y) {
      KVO_Static_Object* best = nullptr;
      float d = 0;
      for (KVO_Static_Object* o : among)
        if (o) {
          // Squared distances are enough for comparing. On a tie the earlier object stays.
          const float e = (o->x - x) * (o->x - x) + (o->y - y) * (o->y - y);
          if (!best || e < d) best = o, d = e;
        }
      return best;
    };
    for (int p = 1; p <= 8; ++p) {
      KVO_Player* player = w.players[size_t(p)].get();
      KVO_Static_Object* home = homes[size_t(p)];
      if (!home) return;
      std::vector<KVO_Static_Object*> enemies;
      for (int q = 1; q <= 8; ++q)
        if (q != p) enemies.push_back(homes[size_t(q)]);
      KVO_Static_Object* target = nearest(enemies, home->x, home->y);
      for (int i = 0; i < 200; ++i) {
        // The offset is -10 to 10, then the result is held within the map: a home at x = 5 with a
        // draw of 0 gives -5, which becomes 1.
        const float x = std::clamp(home->x + float(int(next() % 21) - 10), 1.0f, 253.0f);
        const float y = std::clamp(home->y + float(int(next() % 21) - 10), 1.0f, 253.0f);
        KVO_Static_Object* u = player->make_object(i < 100 ? 83 : 74, x, y, 0);
        if (!u) continue;
        KVO_Static_Object* t = i < 100 ? nearest(food, x, y) : target;
        if (t) w.command->send_order_units(p, &u->id, 1, t->id, t->x, t->y, 0);
      }
    }
    // Counted after the units are made, and over player 0's objects too.
    for (auto& p : w.players)
      if (p && p->objects) objects += p->objects->listed().size();
    ok = true;
  }
};

// Being inline, the function has one static world for the whole program, however many sources
// include it.
inline Big_Game& big_game() {
  static Big_Game g;
  return g;
}

