// The world's synchronisation values and its state dump.
#include "world/kvo_world_sync.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <vector>

#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"

namespace {

// The players' objects in id order: the order every machine holds them in alike.
std::vector<KVO_Static_Object*> player_objects(KVO_Game_World& w) {
  // Empty player places and players without an object list are passed over, so the result may be
  // empty.
  std::vector<KVO_Static_Object*> out;
  for (auto& p : w.players)
    if (p && p->objects)
      for (KVO_Static_Object* o : p->objects->listed()) out.push_back(o);
  // The digest depends on the order of its input, so the lists are sorted before they are hashed.
  // std::sort leaves equal elements in no fixed order, so the ids have to be unique for all
  // machines to agree.
  std::sort(out.begin(), out.end(), [](const KVO_Static_Object* a, const KVO_Static_Object* b) { return a->id < b->id; });
  return out;
}

int32_t prototype_of(const KVO_Static_Object* o) { return o->master ? o->master->id : -1; }

}  // namespace

KVO_World_Sync world_sync_values(KVO_Game_World& w) {
  KVO_World_Sync s;
  s.time = w.time;
  s.random = w.random_value;
  // These run on from player to player without a reset, so the totals rely on get_counts adding to
  // its arguments; world_state_dump clears them per player to show single figures.
  int a = 0, b = 0, c = 0;
  for (auto& p : w.players) {
    if (!p) continue;
    p->get_counts(a, b, c);
    int32_t v[3] = {};
    p->get_sync_values(v);
    // Added as unsigned, because a sum past the int32 range then wraps alike everywhere, where
    // signed overflow would be undefined.
    for (size_t k = 0; k < 3; ++k) s.values[k] = int32_t(uint32_t(s.values[k]) + uint32_t(v[k]));
  }
  s.counts = {a, b, c};
  // FNV-1a over the fields, so that a swap of two objects' places shows too.
  uint32_t h = 2166136261u;
  auto mix = [&](uint32_t v) {
    // The value goes in as four bytes, lowest first, taken by shifts, so the machine's byte order
    // has no effect.
    for (int i = 0; i < 4; ++i) h = (h ^ ((v >> (8 * i)) & 0xffu)) * 16777619u;
  };
  for (KVO_Static_Object* o : player_objects(w)) {
    mix(uint32_t(o->id));
    mix(uint32_t(prototype_of(o)));
    // The raw float bits are hashed, so a difference in the last bit shows, and so does 0.0
    // against -0.0.
    mix(std::bit_cast<uint32_t>(o->x));
    mix(std::bit_cast<uint32_t>(o->y));
    mix(std::bit_cast<uint32_t>(o->z));
    mix(std::bit_cast<uint32_t>(o->hit_points));
    mix(uint32_t(o->state));
    mix(uint32_t(o->get_check_value()));
  }
  s.objects = int32_t(h);
  return s;
}

int32_t world_sync_digest(const KVO_World_Sync& s) {
  // The multiplier is odd, so the product differs for any two different random values; with equal
  // object digests the results then differ too.
  return int32_t(uint32_t(s.objects) ^ (uint32_t(s.random) * 2654435761u));
}

std::string world_state_dump(KVO_Game_World& w) {
  std::string out;
  char line[200];
  const KVO_World_Sync s = world_sync_values(w);
  std::snprintf(line, sizeof line, "world time %u random %d objects %d\n", s.time, s.random, s.objects);
  out += line;
  for (auto& p : w.players) {
    if (!p) continue;
    int a = 0, b = 0, c = 0;
    p->get_counts(a, b, c);
    int32_t v[3] = {};
    p->get_sync_values(v);
    std::snprintf(line, sizeof line, "player %d counts %d %d %d values %d %d %d\n", int(p->player_number), a, b, c,
                  v[0], v[1], v[2]);
    out += line;
  }
  for (KVO_Static_Object* o : player_objects(w)) {
    // Nine significant digits are enough to tell any two floats apart, so positions that differ in
    // one bit also differ in the text.
    std::snprintf(line, sizeof line, "object %d prototype %d at %.9g %.9g %.9g hp %.9g state %d check %d\n", int(o->id),
                  int(prototype_of(o)), double(o->x), double(o->y), double(o->z), double(o->hit_points), int(o->state),
                  int(o->get_check_value()));
    out += line;
  }
  return out;
}
