// The missile object: aiming, the flight step, the objects its way crosses, and the private
// copy of its prototype that carries the launcher's attacks.
#include "objects/kvo_missile_object.h"

#include <algorithm>
#include <cmath>

#include "media/kvo_sprite.h"
#include "units/actions/kvo_action_list.h"
#include "units/actions/kvo_action_missile.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_animated_object.h"
#include "world/kvo_player.h"

namespace missile_values {
namespace {
// Casting a null pointer gives null, so the accessors below accept a null prototype, or one of
// another class, and answer 0.
const KVO_Master_Missile_Object* missile_master(const KVO_Master_Static_Object* m) {
  return dynamic_cast<const KVO_Master_Missile_Object*>(m);
}
const KVO_Master_Combat_Object* combat_master(const KVO_Master_Static_Object* m) {
  return dynamic_cast<const KVO_Master_Combat_Object*>(m);
}
uint8_t value(const KVO_Master_Static_Object* m, size_t n) {
  const KVO_Master_Missile_Object* mm = missile_master(m);
  return mm ? mm->missile_values[n] : 0;
}
}  // namespace
uint8_t flight_mode(const KVO_Master_Static_Object* m) { return value(m, 0); }
uint8_t lead(const KVO_Master_Static_Object* m) { return value(m, 1); }
uint8_t hit_mode(const KVO_Master_Static_Object* m) { return value(m, 2); }
uint8_t passes_through(const KVO_Master_Static_Object* m) { return value(m, 3); }
uint8_t min_collision_level(const KVO_Master_Static_Object* m) { return value(m, 4); }
float arc_factor(const KVO_Master_Static_Object* m) {
  const KVO_Master_Missile_Object* mm = missile_master(m);
  return mm ? mm->missile_value_6 : 0;
}
KVO_Sprite* hit_sprite(const KVO_Master_Static_Object* m) { return m ? m->get_dying_sprite() : nullptr; }
float error_factor(const KVO_Master_Static_Object* m) {
  const KVO_Master_Combat_Object* cm = combat_master(m);
  return cm ? cm->value_s : 0;
}
int16_t accuracy(const KVO_Master_Static_Object* m) {
  const KVO_Master_Combat_Object* cm = combat_master(m);
  return cm ? cm->accuracy : 0;
}
uint8_t collision_level(const KVO_Master_Static_Object* m) { return m ? m->value_l : 0; }
}  // namespace missile_values

KVO_Missile_Object::KVO_Missile_Object(KVO_Master_Static_Object* m, KVO_Player* p, float x, float y, float z,
                                       int flag)
    : KVO_Combat_Object(m, p, x, y, z, 0) {
  if (flag) KVO_Missile_Object::setup(m, p, x, y, z);
}

KVO_Missile_Object::KVO_Missile_Object(KVO_Byte_Reader& in, KVO_Game_World* w, int flag)
    : KVO_Combat_Object(in, w, 0) {
  if (flag) KVO_Missile_Object::load(in, w);
}

// The private prototype is freed with this class's members, so master must be turned away from it
// before the base destructor runs.
KVO_Missile_Object::~KVO_Missile_Object() { give_back_master(); }

// Puts the owner's shared prototype back in place of the private copy. A second call does nothing,
// as the flag is then 0; removal followed by destruction relies on that.
void KVO_Missile_Object::give_back_master() {
  if (!owns_master) return;
  // Read while the copy still exists, for it is the position of the shared prototype in the
  // owner's list. Without an owner or a valid id, master becomes null.
  const int16_t mid = private_master ? private_master->id : -1;
  KVO_Master_Static_Object* shared =
      (owner && mid >= 0 && mid < int16_t(owner->masters.size())) ? owner->masters[size_t(mid)].get() : nullptr;
  // Switched before the reset below, which would leave master pointing at freed memory.
  if (master == private_master.get()) master = shared;
  private_master.reset();
  owns_master = 0;
}

void KVO_Missile_Object::remove_from_world() {
  // Done first, so that the base class removes the missile with its shared prototype in place.
  give_back_master();
  KVO_Combat_Object::remove_from_world();
}

int KVO_Missile_Object::setup(KVO_Master_Static_Object* m, KVO_Player* p, float x, float y, float z) {
  // Set ahead of the base setup, so a set_altitude call made during it already finds the missile
  // in free flight.
  free_flight = 1;
  launcher_id = -1;
  KVO_Combat_Object::setup(m, p, x, y, z);
  type_code = 60;
  owns_master = 0;
  flight_range = 0;
  return 1;
}

// A missile taken from the pool is a missile again: saved as one, and pooled back with its kind.
void KVO_Missile_Object::reinitialize(KVO_Master_Static_Object* m, KVO_Player* p, float x, float y, float z) {
  KVO_Combat_Object::reinitialize(m, p, x, y, z);
  type_code = 60;
  free_flight = 1;
  launcher_id = -1;
  flight_range = 0;
  owns_master = 0;
}

void KVO_Missile_Object::save(KVO_Byte_Writer& out) {
  KVO_Combat_Object::save(out);
  out.f32(flight_range);
  out.i32(launcher_id);
  // The flag is 1 when a copy really follows, because the load reads a whole prototype on the
  // strength of it.
  out.u8(owns_master && private_master ? 1 : 0);
  if (owns_master && private_master) private_master->write(out);
}

void KVO_Missile_Object::load(KVO_Byte_Reader& in, KVO_Game_World* w) {
  KVO_Combat_Object::load(in, w);
  type_code = 60;
  // Free flight is not in the record. Each flight step sets it from the distance left, and
  // only a missile out of free flight is put on the ground, so it is found again from those.
  // Forced on, a missile come down at the end of its flight would leave the ground at the
  // load and the loaded game would go another way.
  free_flight = on_ground ? 0 : 1;
  // In mid-flight the distance decides instead of the ground flag: 0.5 left means free flight,
  // 0.05 does not.
  if (auto* a = actions ? dynamic_cast<KVO_Action_Missile*>(actions->get_current_action()) : nullptr;
      a && a->state == KVO_Action::STATE_GOTO && a->timer != 0.0f)
    free_flight = a->distance_left > 0.1f ? 1 : 0;
  flight_range = in.f32();
  launcher_id = in.i32();
  owns_master = in.u8();
  if (owns_master == 1) {
    in.u8();   // the type code the record begins with; always a missile prototype here
    auto copy = std::make_unique<KVO_Master_Missile_Object>(in, w ? w->master_refs() : Master_Refs{});
    // A record cut short drops the half-read copy and leaves master as the base load set it.
    // Clearing the flag keeps give_back_master from acting on a copy that was not taken.
    if (!in.ok()) {
      owns_master = 0;
      return;
    }
    private_master = std::move(copy);
    master = private_master.get();
  } else if (owns_master != 0) {
    // A flag other than 0 or 1 means the reader is out of step with the record, so the whole read
    // is marked as failed.
    in.fail();
    owns_master = 0;
  }
}

// In free flight the base class is not asked, so the ground does not pull the missile to its
// height. The caller gets -99.9 in place of an altitude.
float KVO_Missile_Object::set_altitude(float nz) {
  if (free_flight) {
    on_ground = 0;
    return -99.9f;
  }
  return KVO_Combat_Object::set_altitude(nz);
}

// The action gets the target and also its position at launch. With a null target no action is
// pushed, though the range and launcher are still recorded.
void KVO_Missile_Object::aim_at_object(KVO_Static_Object* launcher, KVO_Static_Object* target, float range,
                                       int32_t shot_count) {
  missile_flags = shot_count;
  if (target) push_action(new KVO_Action_Missile(this, launcher, target, target->x, target->y, target->z));
  flight_range = range;
  // Held as an id, which can be saved as it is and does not dangle if the launcher dies before the
  // missile lands.
  launcher_id = launcher ? launcher->id : -1;
}

// Always pushes an action, even without a target, since the point alone is enough to fly to.
void KVO_Missile_Object::aim_at_position(KVO_Static_Object* launcher, float px, float py, float pz, float range,
                                         int32_t flags, KVO_Static_Object* target) {
  push_action(new KVO_Action_Missile(this, launcher, target, px, py, pz));
  missile_flags = flags;
  flight_range = range;
  launcher_id = launcher ? launcher->id : -1;
}

// Moves the missile by one step of its launch velocity. False means that it left the map or that
// the height returned differs from the one it now has.
bool KVO_Missile_Object::step_flight() {
  const float nx = x + launch_velocity.x, ny = y + launch_velocity.y, nz = z + launch_velocity.z;
  KVO_Game_World* w = world();
  // Tested before the move, so the missile stays at its last place on the map and ends by losing
  // its hit points.
  if (!w || nx < 0 || ny < 0 || nx >= float(w->map_width()) || ny >= float(w->map_height())) {
    clear_hit_points();
    return false;
  }
  const float got = set_position(nx, ny, nz);
  // The member z is read after set_position, so this compares with the height as the move left it
  // and not with the height before the step.
  return got == z;
}

std::vector<KVO_Static_Object*> KVO_Missile_Object::find_hit_objects(KVO_Static_Object* target, float px, float pz,
                                                                    float py) {
  std::vector<KVO_Static_Object*> out;
  KVO_Game_World* w = world();
  // A missile without a radius on both axes touches nothing on its way.
  if (!master || !(master->x_radius > 0) || !(master->y_radius > 0) || !w || !w->map) return out;
  (void)target;
  // The tiles round the way travelled, and each object whose footprint comes within the
  // missile's radius of the segment.
  const float r = std::max(master->x_radius, master->y_radius);
  // The two extra tiles reach objects listed on a tile outside the path whose footprint extends
  // into it. From x 10.5 to 12.5 with r 0.5, columns 8 to 15 are searched, cut off at the map's
  // edge.
  const int32_t x0 = std::max(0, int32_t(std::min(x, px) - r) - 2);
  const int32_t x1 = std::min(w->map_width() - 1, int32_t(std::max(x, px) + r) + 2);
  const int32_t y0 = std::max(0, int32_t(std::min(y, py) - r) - 2);
  const int32_t y1 = std::min(w->map_height() - 1, int32_t(std::max(y, py) + r) + 2);
  const float sx = px - x, sy = py - y, len2 = sx * sx + sy * sy;
  for (int32_t ty = y0; ty <= y1; ++ty)
    for (int32_t tx = x0; tx <= x1; ++tx) {
      KVO_Tile* t = w->map->get_tile(tx, ty);
      if (!t || !t->objects) continue;
      for (uint8_t i = 0; i < t->object_count; ++i) {
        KVO_Static_Object* o = t->objects[i];
        if (!o || o == this || !o->master) continue;
        // The share of the way at which the path passes closest to the object. From 0, 0 to 4, 0
        // with an object at 3, 1 it is 12 / 16 = 0.75, the point 3, 0. A path of no length would
        // divide by zero, so it uses its start.
        float u = len2 > 0 ? ((o->x - x) * sx + (o->y - y) * sy) / len2 : 0;
        // Keeps the point on the segment, so an object beyond an end is measured from that end.
        u = std::max(0.0f, std::min(1.0f, u));
        const float cx = x + u * sx, cy = y + u * sy;
        // Distance from that point to the edge of the footprint, 0 inside it. In the example, a y
        // radius of 0.5 leaves dy 0.5; with r 0.5 that still counts as touching.
        const float dx = std::max(0.0f, std::fabs(o->x - cx) - o->master->x_radius);
        const float dy = std::max(0.0f, std::fabs(o->y - cy) - o->master->y_radius);
        if (dx > r || dy > r) continue;
        const float dz = o->z - pz;
        // Passes over an object whose top lies below pz, or whose base lies above the missile's
        // top.
        if (dz < -o->master->height || dz > master->height) continue;
        // An object can be listed on several tiles, so it is added just the first time it is met.
        if (std::find(out.begin(), out.end(), o) == out.end()) out.push_back(o);
      }
    }
  return out;
}

// Gives the missile its own prototype carrying the launcher's attacks, so it can deal that damage
// without asking the launcher again. A missile that already owns one keeps it.
void KVO_Missile_Object::take_launcher_master(KVO_Static_Object* launcher) {
  if (owns_master || !master) return;
  // The attacks are written into a clone because other missiles of the kind share the prototype.
  KVO_Master_Static_Object* copy = master->clone();
  auto* mm = dynamic_cast<KVO_Master_Missile_Object*>(copy);
  if (!mm) {
    delete copy;
    return;
  }
  // Without a launcher that has a combat prototype, the clone keeps the missile's own attacks and
  // blast.
  if (auto* lm = launcher ? dynamic_cast<KVO_Master_Combat_Object*>(launcher->master) : nullptr) {
    mm->attacks = lm->attacks;
    mm->blast_radius = lm->blast_radius;
    mm->blast_level = lm->blast_level;
    mm->terrain_damage_table = lm->terrain_damage_table;
  }
  private_master.reset(mm);
  master = mm;
  // This flag makes save write the copy and give_back_master release it.
  owns_master = 1;
}
