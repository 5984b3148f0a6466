// A fight world for the formation tests: soldiers of a class that joins formations, the
// world's formation step before each player's objects, and a sum of every unit's place and
// every formation's state for determinism checks.
#pragma once

#include <cmath>
#include <vector>

#include "fight_world.h"
#include "units/groups/kvo_formation.h"

namespace formation_test {

using namespace fight_test;

inline constexpr int16_t SOLDIER_CLASS = 32;   // kind 3

class Formation_World : public Fight_World {
 public:
  explicit Formation_World(int32_t side = 64, float dt = 0.1f) : Fight_World(side, dt) {
    for (auto& p : world.players)
      for (int16_t id : {MELEE, ARCHER})
        if (p->masters[size_t(id)]) p->masters[size_t(id)]->unit_class = SOLDIER_CLASS;
  }

  // The units go before the private prototypes they point to.
  ~Formation_World() { world.players.clear(); }

  KVO_Combat_Object* soldier(int32_t player, float x, float y, int16_t id = MELEE) {
    KVO_Combat_Object* o = make(player, id, x, y);
    return o;
  }
  // A private prototype, so that one unit's class or speed changes alone.
  KVO_Master_Combat_Object* own_master(KVO_Static_Object* o) {
    auto m = std::make_unique<KVO_Master_Combat_Object>(*static_cast<KVO_Master_Combat_Object*>(o->master));
    o->master = m.get();
    private_masters.push_back(std::move(m));
    return private_masters.back().get();
  }
  KVO_Formation* formation(int32_t player, const std::vector<KVO_Static_Object*>& members) {
    KVO_Formation* f = world.new_formation(1);
    f->player = player;
    for (KVO_Static_Object* o : members) f->add_member(o->id, -1);
    f->update_from_members(0);
    f->center_on_nearest_member();
    return f;
  }
  // One world step as the world takes it: the merge, then per player its formations and its
  // objects.
  void step() {
    world.time += uint32_t(std::lround(world.step_seconds * 1000));
    ++world.step;
    world.merge_formations();
    for (auto& p : world.players) {
      world.update_formations(p->player_number);
      p->objects->update();
    }
  }
  int32_t formation_count() const {
    int32_t n = 0;
    for (KVO_Formation* f = world.formation_head->next; f != world.formation_head; f = f->next) ++n;
    return n;
  }
  // Every unit's place and every formation's place, shape and order in one number.
  double sums() const {
    double s = checksum();
    for (KVO_Formation* f = world.formation_head->next; f != world.formation_head; f = f->next) {
      const KVO_Vector3 p = f->get_position();
      s += double(p.x) * 17 + double(p.y) * 19 + f->member_count * 23 + f->order * 29 + f->formation_flags * 31.0;
      if (f->layout)
        for (const KVO_Formation_Slot& sl : f->layout->slots)
          s += double(sl.map_position.x) * 37 + double(sl.map_position.y) * 41 + sl.member + sl.state * 43;
    }
    return s;
  }

  std::vector<std::unique_ptr<KVO_Master_Combat_Object>> private_masters;
};

}  // namespace formation_test
