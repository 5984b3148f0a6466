// The game unit in a fight: hits with the shield, retaliation and the one-point rule, kill
// statistics, volleys with spread, direct hits and blast damage, elevation and cover, the
// death bookkeeping with Gaia's capture of class-21 objects and a transport's releases,
// changes of owner and of diplomacy.
#include <algorithm>
#include <cmath>

#include "app/core/random.h"
#include "media/kvo_object_sprite_list.h"
#include "media/kvo_sprite.h"
#include "objects/kvo_combat_rules.h"
#include "objects/kvo_missile_object.h"
#include "objects/kvo_object_host.h"
#include "objects/vorsk_building_object.h"
#include "objects/vorsk_combat_object.h"
#include "objects/vorsk_combat_values.h"
#include "units/actions/kvo_action_list.h"
#include "units/movement/kvo_unloading.h"
#include "units/unit_ai/unit_ai_module.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/vorsk_player.h"

namespace {
constexpr float TWO_PI = 6.2831855f;

// Returns a copy of the tile's list, so a caller can keep looping while hits or deaths change the
// tile itself. A null tile or one with no object array gives an empty list, so the tile walks need
// no test of their own.
std::vector<KVO_Static_Object*> objects_on(KVO_Map& map, int32_t x, int32_t y) {
  KVO_Tile* t = map.get_tile(x, y);
  if (!t || !t->objects) return {};
  return {t->objects, t->objects + t->object_count};
}

// No player at all counts as Gaia, so a false answer also proves that the pointer can be followed.
bool is_gaia(const KVO_Player* p) { return !p || p->player_number == 0; }

// A charge action (type 133) on the unit's own stack.
bool is_charging(KVO_Static_Object* o) { return o && o->has_action_of_type(133); }

KVO_Player* gaia_of(KVO_Game_World* w) { return w ? w->get_player(0) : nullptr; }
}  // namespace

// ---- questions of the prototype ------------------------------------------------------------

KVO_Sprite* values::overlay_sprite(KVO_Static_Object* o) {
  // The cast of a null prototype gives null, so a missing object and a prototype of another type
  // both reach overlay_sprite_id as null.
  const auto* m = dynamic_cast<const VORSK_Master_Combat_Object*>(o ? o->master : nullptr);
  const int32_t id = overlay_sprite_id(m);
  KVO_Game_World* w = o ? o->world() : nullptr;
  if (id < 0 || !w) return nullptr;
  return w->master_refs().sprite(id);
}

// The real value starts from the base armour and is replaced by an entry of the asked class; with
// two entries of that class the later one wins. The shown value comes from separate display fields
// and can differ from the real one. Both are 0 when the prototype is not a combat one.
void values::armour_summary(KVO_Static_Object* o, int16_t armour_class, int16_t& out_value, int16_t& out_shown) {
  const auto* cm = dynamic_cast<const KVO_Master_Combat_Object*>(o ? o->master : nullptr);
  out_value = out_shown = 0;
  if (!cm) return;
  out_value = cm->base_armour;
  for (const auto& [kind, amount] : cm->armours)
    if (kind == armour_class) out_value = amount;
  const auto* gm = dynamic_cast<const VORSK_Master_Combat_Object*>(cm);
  if (armour_class == 4) out_shown = cm->displayed_armour;
  else out_shown = gm ? gm->displayed_pierce_armour : cm->base_armour;
}

// ---- damage factor, elevation and cover ----------------------------------------------------

float VORSK_Combat_Object::facet_steps_to(KVO_Static_Object* other) { return angle_to_object(other); }

// Elevation or cover gives 1.25, equal or greater height 1.0, and a lower place without cover
// 0.75. Cover is part of the first test, so an attacker standing below its target can still get
// 1.25. A null target leaves 1.0.
float VORSK_Combat_Object::get_damage_factor(KVO_Static_Object* target) {
  float f = 1.0f;
  if (target) {
    if (has_elevation_advantage(target)) f = 1.25f;
    else if (z >= target->z) f = 1.0f;
    else f = 0.75f;
  }
  // The charge multiplies on top of the height rule: 1.25 becomes 2.5 and 0.75 becomes 1.5.
  if (values::reaction_mode(game_master()) == 3 && is_charging(this)) f *= 2.0f;
  return f;
}

namespace {
// The two angle ranges of a cover object's facet (radians, from attacker to target).
bool in_cover_range(int32_t facet, float a) {
  // The ranges lie between 0 and 6.28, so a negative angle has to be turned into that range before
  // the call.
  auto in = [a](float lo, float hi) { return a >= lo && a <= hi; };
  switch (facet) {
    case 0: case 14: return in(3.14f, 4.71f);
    case 1: case 2: case 18: case 19: return in(1.58f, 4.70f);
    case 3: case 15: case 24: return in(1.57f, 3.14f);
    case 4: case 5: case 16: case 17: return in(0.01f, 3.13f);
    case 6: case 12: return in(0.0f, 1.57f);
    // These facets face across the zero angle, so their range is split into two parts.
    case 7: case 8: case 22: case 23: return in(4.72f, 6.28f) || in(0.0f, 1.56f);
    case 9: case 13: return in(4.71f, 6.28f);
    case 10: case 11: case 20: case 21: return in(3.15f, 6.27f);
    default: return false;
  }
}
}  // namespace

// Looks for the first cover object on the tile, and only that one counts: plus 1 when the line of
// fire lies in its facet's range, else minus 1. The answer says that cover was found, not that it
// helped, and the caller uses it to stop looking at the neighbouring tiles.
bool VORSK_Combat_Object::test_cover_tile(int32_t tx, int32_t ty, KVO_Static_Object* target, float dx, float dy,
                                          int32_t& counter, float& angle_out, bool& angle_known) {
  KVO_Game_World* w = world();
  if (!w || !w->map) return false;
  for (KVO_Static_Object* o : objects_on(*w->map, tx, ty)) {
    if (!o || o == target || values::object_class(o) != 22) continue;
    // The angle is the same for the whole walk, so it is worked out once, when the first cover
    // object turns up. With dx 0 and dy -3, atan2 gives -1.57, which becomes 4.71.
    if (!angle_known) {
      angle_out = std::atan2(dy, dx);
      if (angle_out < 0) angle_out += TWO_PI;
      angle_known = true;
    }
    counter += in_cover_range(o->facet, angle_out) ? 1 : -1;
    return true;
  }
  return false;
}

// Greater height wins at once. Otherwise the line to the target is walked and cover objects on or
// beside it vote through the counter; a tie or no cover at all gives no advantage.
bool VORSK_Combat_Object::has_elevation_advantage(KVO_Static_Object* target) {
  if (!target) return false;
  if (target->z < z) return true;
  const float dx = target->x - x, dy = target->y - y;
  if (dx == 0 && dy == 0) return false;
  // Two steps per whole tile along the longer axis: dx 5.7 and dy 2 give n = 10 and steps of 0.57
  // and 0.2. A target less than one tile away on both axes gives n = 0, which must leave here
  // before the division.
  const int32_t n = 2 * std::abs(int32_t(std::fabs(dx) > std::fabs(dy) ? dx : dy));
  if (n == 0) return false;
  const float sx = dx / float(n), sy = dy / float(n);
  float px = x, py = y;
  int32_t last_x = int32_t(px), last_y = int32_t(py);
  int32_t counter = 0;
  float a = 0;
  bool known = false;
  const bool along_x = std::fabs(dx) > std::fabs(dy);
  for (int32_t i = 0; i < n; ++i) {
    px += sx;
    py += sy;
    const int32_t tx = int32_t(px), ty = int32_t(py);
    // Half-tile steps often stay on the same tile; without this test its cover would be counted
    // twice. The attacker's own starting tile is passed over for the same reason.
    if (tx == last_x && ty == last_y) continue;
    last_x = tx;
    last_y = ty;
    if (test_cover_tile(tx, ty, target, dx, dy, counter, a, known)) continue;
    // The side tiles lie across the longer axis. The second side is tested only when the first has
    // no cover, so one step changes the counter by at most 1.
    if (along_x) {
      if (!test_cover_tile(tx, ty - 1, target, dx, dy, counter, a, known))
        test_cover_tile(tx, ty + 1, target, dx, dy, counter, a, known);
    } else if (!test_cover_tile(tx - 1, ty, target, dx, dy, counter, a, known)) {
      test_cover_tile(tx + 1, ty, target, dx, dy, counter, a, known);
    }
  }
  return counter > 0;
}

// ---- taking damage -------------------------------------------------------------------------

void VORSK_Combat_Object::take_damage(int32_t count, const KVO_Attack_Entry* attacks, float multiplier,
                                      KVO_Static_Object* attacker) {
  // An object already out of hit points takes no more hits, which also keeps its death from being
  // counted again in the statistics below.
  if (hit_points < 1) return;
  VORSK_Master_Combat_Object* gm = game_master();
  const int32_t mode = values::reaction_mode(gm);
  // Facing means within 1.2 facet steps to either side; a null attacker is never faced.
  auto facing_attacker = [&] { return attacker && std::fabs(facet_steps_to(attacker)) < 1.2f; };
  // The shield works only for a unit without actions: a hit that would cost 10 at a multiplier of
  // 1 is passed on at 0.66.
  if (mode == 1 && !has_actions() && facing_attacker()) {
    multiplier *= 0.66f;
    attach_overlay(3);
  }
  // Retaliation comes before the unit's own damage, because its outcome decides the multiplier of
  // the incoming hit. It needs an idle unit whose AI sees an unengaged enemy, and an attacker with
  // a range below 0.2. An attacker left with 1 hit point or less brings the multiplier down to 0,
  // though the one-point rule further down still applies.
  if (mode == 2 && unit_ai && unit_ai->sees_enemy_unengaged() && !has_actions() && attacker &&
      attacker->get_max_range() < 0.2f && facing_attacker()) {
    if (KVO_Master_Combat_Object* cm = combat_master()) {
      const std::vector<KVO_Attack_Entry> mine = combat_attack_entries(cm->attacks);
      float f = get_damage_factor(attacker);
      // A charging attacker runs into four times the usual factor, so 1.25 becomes 5.
      if (dynamic_cast<VORSK_Combat_Object*>(attacker) && is_charging(attacker)) f *= 4.0f;
      attacker->take_damage(int32_t(mine.size()), mine.data(), f, this);
      if (attacker->hit_points <= 1) multiplier = 0;
    }
  }
  const float before = hit_points;
  KVO_Combat_Object::take_damage(count, attacks, multiplier, attacker);
  const int32_t attacker_class = values::object_class(attacker);
  if (hit_points < 1) {
    if (!keeps_resource_when_killed_by(attacker_class)) resource_amount = 0;
    KVO_Game_World* w = world();
    if (values::object_class(this) == 1 && !is_gaia(owner))
      if (KVO_Player* gaia = gaia_of(w)) change_owner(gaia);
  }
  // Every hit costs at least one hit point.
  if (before - hit_points < 1) hit_points = before - 1;
  // The owner is read after the possible change to Gaia above, so a class-1 object that has just
  // turned is left out of the kill statistics.
  KVO_Player* mine = owner;
  KVO_Player* theirs = attacker ? attacker->owner : nullptr;
  if (!is_gaia(mine) && hit_points < 1 && theirs) {
    const float c = total_cost(master);
    const int32_t n = mine->player_number, m = theirs->player_number;
    theirs->add_attribute(20, 1);
    mine->add_attribute(154, 1);
    // Each opponent has attributes of its own, and the range test keeps the sums inside their
    // blocks. When player 3 kills an object of player 2, player 3 gains 1 in attribute 70 and the
    // cost in 111, and player 2 gains 1 in attribute 138.
    if (n >= 1 && n <= 8) {
      theirs->add_attribute(int16_t(68 + n), 1);
      theirs->add_attribute(int16_t(109 + n), c);
    }
    if (m >= 1 && m <= 8) mine->add_attribute(int16_t(135 + m), 1);
    theirs->add_attribute(170, c);
    mine->add_attribute(152, c);
  }
}

// ---- volleys -------------------------------------------------------------------------------

namespace {
// What one firing call has to launch: either the engine's shot alone, or a number of extra
// projectiles with the engine's shot added when the call opens the volley.
struct Volley {
  bool engine_only = false;   // the engine's single shot alone
  int32_t extras = 0;
  bool first = false;
};
}  // namespace

// Decides the share of the volley for this call and also advances volley_fired, so it must run
// exactly once per firing call. Without a projectile of either kind, or with a volley size of 0,
// the engine's single shot is left to do the work.
static Volley plan_volley(VORSK_Combat_Object* u) {
  Volley v;
  VORSK_Master_Combat_Object* gm = u->game_master();
  KVO_Master_Combat_Object* cm = u->combat_master();
  const bool has_projectile = cm && cm->missile_id >= 0;
  if (!gm || (!has_projectile && !values::secondary_projectile(u))) {
    v.engine_only = true;
    return v;
  }
  const int32_t size = values::volley_size(gm);
  if (size == 0) {
    v.engine_only = true;
    return v;
  }
  // The projectile count is cut to a whole number and capped by the volley size: a size of 5 and a
  // count of 3.9 allow 3, less those already fired.
  const int32_t available = std::min(size, int32_t(u->projectile_count)) - u->volley_fired;
  v.first = u->volley_fired == 0;
  int32_t count;
  const int32_t cls = values::object_class(u);
  // These two classes launch the whole volley in one call, so nothing is carried over to the next
  // one.
  if (cls == 32 || cls == 49) {
    count = available;
    u->volley_fired = 0;
  } else {
    count = 1;
    // With a spread the shots leave in ones and twos: a roll of 16383 gives 1 + 0, a roll of 16384
    // gives 1 + 1.
    if (values::spread_width(gm) > 0 || values::spread_length(gm) > 0) count = 1 + skarn_rand() * 2 / 32767;
    // A volley of 3 in single shots takes three calls: volley_fired goes 0, 1, 2 and back to 0.
    // Only the first call sees 0 and fires the engine's own shot; the other two make one extra
    // each.
    if (count < available) {
      u->volley_fired = uint8_t(u->volley_fired + count);
      u->reload_time_left = 0.05f;   // the rest of the volley follows at once
    } else {
      count = available;
      u->volley_fired = 0;
    }
  }
  if (v.first && has_projectile) --count;   // the engine's own shot is one of them
  // With a projectile count of 0 the subtraction above reaches -1. The limit turns that into no
  // extras, while the opening call still fires the engine's shot.
  v.extras = std::max(0, count);
  return v;
}

void VORSK_Combat_Object::fire_missile_at_object(KVO_Static_Object* target, KVO_Static_Object* launcher) {
  // A living unit of this prototype fires no missile: it leaves object 112 where it stands and
  // uses itself up.
  if (master && master->id == 1239 && state == STATE_ALIVE) {
    if (owner) owner->make_object(112, x, y, z);
    clear_hit_points();
    return;
  }
  const Volley v = plan_volley(this);
  if (v.engine_only) {
    KVO_Combat_Object::fire_missile_at_object(target, launcher);
    return;
  }
  // The mark is made for the target's owner but at the shooter's place, and a class-36 shooter
  // doubles its amount. Gaia gets none.
  if (target && !is_gaia(target->owner))
    if (KVO_Static_Object* mark = target->owner->make_object(112, x, y, z))
      if (values::object_class(this) == 36) mark->resource_amount *= 2;
  if (target) {
    // Extras are aimed at half the target's height rather than at its base.
    const float h = target->master ? target->master->height / 2 : 0;
    for (int32_t i = 0; i < v.extras; ++i) fire_extra_missile(target, target->x, target->y, target->z + h, launcher);
  }
  KVO_Master_Combat_Object* cm = combat_master();
  // The engine's shot comes only with the call that opens the volley. Later calls, and units that
  // have just a secondary projectile, send the notice from here instead.
  if (v.first && cm && cm->missile_id >= 0) KVO_Combat_Object::fire_missile_at_object(target, launcher);
  else notify(id, id, 512, 600, target ? target->id : -1, 0);
}

// The same plan as for an object, but without a mark and with the given point as the aim. A call
// that has no engine shot to make reports success.
bool VORSK_Combat_Object::fire_missile_at_position(float px, float py, float pz, KVO_Static_Object* launcher) {
  const Volley v = plan_volley(this);
  if (v.engine_only) return KVO_Combat_Object::fire_missile_at_position(px, py, pz, launcher);
  for (int32_t i = 0; i < v.extras; ++i) fire_extra_missile(nullptr, px, py, pz, launcher);
  KVO_Master_Combat_Object* cm = combat_master();
  if (v.first && cm && cm->missile_id >= 0) return KVO_Combat_Object::fire_missile_at_position(px, py, pz, launcher);
  notify(id, id, 512, 600, -1, 0);
  return true;
}

void VORSK_Combat_Object::fire_extra_missile(KVO_Static_Object* target, float tx, float ty, float tz,
                                             KVO_Static_Object* launcher) {
  VORSK_Master_Combat_Object* gm = game_master();
  if (!gm || !owner) return;
  const float a = angle, c = std::cos(a), s = std::sin(a);
  const float width = values::spread_width(gm), length = values::spread_length(gm);
  // Each roll is spread evenly around the middle: with a width of 2, a roll of 0 gives -1 and a
  // roll of 32767 gives +1.
  const float dw = float(skarn_rand()) * width / 32767.0f - width / 2;
  const float dl = float(skarn_rand()) * length / 32767.0f - length / 2;
  // The offsets are turned with the unit, dl along its facing and dw across it. At angle 0 this is
  // simply tx + dl and ty + dw.
  const float ax = tx + c * dl - s * dw, ay = ty + s * dl + c * dw;
  float f = gm->launch_a, side = gm->launch_b;
  // The launch point shifts in the same direction as the aim, scaled down: dw of 1 with a divisor
  // of 4 moves it by 0.25. A divisor of 0 keeps the launch point fixed and avoids the division.
  if (const float d = values::spread_divisor(gm); d > 0) {
    f += dw / d;
    side += dl / d;
  }
  const float lx = x + c * side - s * f, ly = y + s * side + c * f, lz = z + gm->launch_height;
  KVO_Missile_Object* m = nullptr;
  KVO_Static_Object* aim_launcher = launcher;
  if (KVO_Master_Combat_Object* second = values::secondary_projectile(this)) {
    m = dynamic_cast<KVO_Missile_Object*>(second->make_object(owner, lx, ly, lz));
    if (m) aim_launcher = nullptr;   // its own prototype's attacks deal its damage
  }
  // The ordinary missile is the fallback, both without a secondary projectile and when the
  // secondary one did not yield a missile object. It is looked up in the owner's own list, so the
  // index is tested against that list and an empty slot is passed over.
  if (!m && gm->missile_id >= 0 && gm->missile_id < int16_t(owner->masters.size()))
    if (KVO_Master_Static_Object* mm = owner->masters[size_t(gm->missile_id)].get())
      m = dynamic_cast<KVO_Missile_Object*>(mm->make_object(owner, lx, ly, lz));
  if (m) {
    // The range covers the footprint's diagonal and a margin for scattered shots: radii of 0.3 and
    // 0.4 with a range of 7 give 0.5 + 7 + 6 = 13.5.
    const float range = std::sqrt(gm->x_radius * gm->x_radius + gm->y_radius * gm->y_radius) + gm->max_range + 6;
    m->aim_at_position(aim_launcher, ax, ay, tz, range, shots_fired, target);
    // Set here because a secondary projectile was aimed without a launcher and would otherwise not
    // carry this unit's id.
    m->launcher_id = id;
  }
  notify(id, id, 512, 600, -1, 0);
}

// ---- direct hits and blasts ----------------------------------------------------------------

void VORSK_Combat_Object::attack_object(KVO_Static_Object* target, KVO_Static_Object* attacker, float px, float py,
                                        float pz, float factor) {
  if (!target) return;
  KVO_Master_Combat_Object* cm = combat_master();
  const int32_t pid = values::prototype_id(this);
  // With the host's instant work switched on, these two prototypes finish their target in one
  // blow, before accuracy or armour plays a part.
  if (kvo_object_host().instant_work != 0 && (pid == 122 || pid == 123)) {
    notify(id, id, 512, 600, target->id, 0);
    target->clear_hit_points();
    return;
  }
  // A blast at close quarters treats the target apart: damage_area is told to exclude it, then it
  // takes its own hit here. That way the caller's factor reaches the target alone, and the target
  // is not hit twice.
  if (cm && cm->blast_radius > 0 && cm->max_range < 0.99f) {
    damage_area(px, py, pz, attacker, target, target);
    notify(id, id, 512, 600, target->id, 0);
    if (combat_roll(skarn_rand()) <= cm->accuracy) {
      const std::vector<KVO_Attack_Entry> attacks = combat_attack_entries(cm->attacks);
      target->take_damage(int32_t(attacks.size()), attacks.data(), get_damage_factor(target) * factor, attacker);
    }
    return;
  }
  KVO_Combat_Object::attack_object(target, attacker, px, py, pz, factor);
  if (target->hit_points < 1 && values::object_class(this) == 36) target->resource_amount = 0;
}

// Damages what stands within the blast radius of the point. The attacker, the excluded object and
// this unit are left out from the start; each remaining object has to pass the filters below and
// its own accuracy roll.
void VORSK_Combat_Object::damage_area(float px, float py, float, KVO_Static_Object* attacker,
                                      KVO_Static_Object* excluded, KVO_Static_Object* target) {
  KVO_Master_Combat_Object* cm = combat_master();
  KVO_Game_World* w = world();
  if (!cm || !(cm->blast_radius > 0) || !w || !w->map) return;
  const float r = cm->blast_radius;
  // The search reaches 6 tiles beyond the radius, because a large object can have its centre
  // outside the blast and its edge inside. The limits are cut to the map.
  const int32_t x0 = std::max(0, int32_t(px - r - 6)), x1 = std::min(w->map_width() - 1, int32_t(px + r + 6));
  const int32_t y0 = std::max(0, int32_t(py - r - 6)), y1 = std::min(w->map_height() - 1, int32_t(py + r + 6));
  const std::vector<KVO_Attack_Entry> attacks = combat_attack_entries(cm->attacks);
  const bool blasts_buildings_only = cm->unit_class == 35;
  // Ids are collected first and looked up again one by one, since a hit can kill or remove objects
  // that are still waiting in the list.
  std::vector<int32_t> ids;
  for (int32_t ty = y0; ty <= y1; ++ty)
    for (int32_t tx = x0; tx <= x1; ++tx)
      for (KVO_Static_Object* o : objects_on(*w->map, tx, ty))
        if (o && o != attacker && o != excluded && o != this) ids.push_back(o->id);
  for (int32_t oid : ids) {
    KVO_Static_Object* o = w->get_object(oid);
    if (!o || !o->master || o->master->area_damage_level < cm->blast_level) continue;
    auto* b = dynamic_cast<VORSK_Building_Object*>(o);
    if (b && b->parent_building) continue;
    // Allies are spared only when the range is 1 or less; a longer-ranged blast hits friend and
    // foe alike.
    if (!(cm->max_range > 1.0f) && owner && o->owner && owner->is_ally(o->owner->player_number)) continue;
    if (blasts_buildings_only && !b && o != target) continue;
    // Distance is measured to the edge of the footprint, not to the centre. With a radius of 2.5,
    // an object 3 away in x and 0.5 in y, with radii of 1, has gaps of 2 and 0, so 4 < 6.25 and it
    // is hit.
    const float dx = std::max(0.0f, std::fabs(o->x - px) - o->master->x_radius);
    const float dy = std::max(0.0f, std::fabs(o->y - py) - o->master->y_radius);
    if (!(dx * dx + dy * dy < r * r)) continue;
    if (combat_roll(skarn_rand()) <= cm->accuracy) {
      o->take_damage(int32_t(attacks.size()), attacks.data(), get_damage_factor(o), attacker);
      if (o->hit_points < 1) o->resource_amount = 0;
    }
  }
}

// Looks through whole tiles rather than measuring distances, so it errs towards reporting an ally.
// For a target at x = 10.2 and a blast radius of 1, the half-tile margin makes it 1.5 and columns
// 8 to 11 are searched. When there is nothing to test with, the area counts as clear.
bool VORSK_Combat_Object::is_area_clear_of_allies(KVO_Static_Object* target) {
  KVO_Master_Combat_Object* cm = combat_master();
  KVO_Game_World* w = world();
  if (!target || !w || !w->map || !owner) return true;
  const float r = (cm ? cm->blast_radius : 0) + 0.5f;
  const int32_t x0 = std::max(0, int32_t(target->x - r)), x1 = std::min(w->map_width() - 1, int32_t(target->x + r));
  const int32_t y0 = std::max(0, int32_t(target->y - r)), y1 = std::min(w->map_height() - 1, int32_t(target->y + r));
  for (int32_t ty = y0; ty <= y1; ++ty)
    for (int32_t tx = x0; tx <= x1; ++tx)
      for (KVO_Static_Object* o : objects_on(*w->map, tx, ty))
        if (o && o != this && o->state < 3 && dynamic_cast<VORSK_Combat_Object*>(o) && o->owner &&
            owner->is_ally(o->owner->player_number))
          return false;
  return true;
}

// ---- death bookkeeping ---------------------------------------------------------------------

namespace {
// The fixed release spots round a dying transport (i from 0 to 9), else none.
bool release_spot(int32_t i, float x, float y, float w, float l, float& ox, float& oy) {
  static const float table[10][4] = {  // x: factor of (w + 0.5), extra; y likewise
      {0, 0, -1, 0}, {0, 0, 1, 0}, {-1, 0, 0, 0}, {1, 0, 0, 0}, {-1, 0, -1, 0},
      {1, 0, -1, 0}, {1, 0, 1, 0}, {-1, 0, 1, 0}, {-1, 0.5f, 0, 0}, {1, 0.5f, 0, 0}};
  if (i < 0 || i >= 10) return false;
  // Entry 8 with w = 1 gives x - (1 + 0.5 + 0.5) = x - 2 and leaves y alone, half a tile further
  // out than entry 2.
  const float* t = table[i];
  ox = x + t[0] * (w + 0.5f + t[1]);
  oy = y + t[2] * (l + 0.5f + t[3]);
  return true;
}
}  // namespace

// The first ten units go to the fixed spots, without a search; from the eleventh on
// find_unload_spot has to find a place. The first unit without a spot ends the release, and it and
// those after it stay held.
void VORSK_Combat_Object::release_held_units_on_death() {
  if (!master) return;
  const float w = master->x_radius, l = master->y_radius;
  int32_t i = 0;
  for (KVO_Static_Object* u : values::held_units(this)) {
    float ox = -1.0f, oy = -1.0f;
    if (!release_spot(i, x, y, w, l, ox, oy) &&
        !find_unload_spot(this, -1, ox, oy, u->master, u, x, y, master->x_radius, master->y_radius))
      break;
    if (ox == -1.0f) break;
    u->leave_container();
    u->set_position(ox, oy, z);
    // The stance is applied again and the old target dropped, so the unit does not take up a fight
    // from before it was carried.
    if (UnitAIModule* ai = u->get_unit_ai()) {
      ai->set_stance(ai->stance);
      ai->clear_target();
    }
    ++i;
  }
}

void VORSK_Combat_Object::capture_to_gaia() {
  KVO_Game_World* w = world();
  if (!w || !w->map || !master) return;
  // A carried object has its search start at its holder.
  KVO_Static_Object* at = container ? container : this;
  const int32_t width = w->map_width(), height = w->map_height();
  int32_t lx = int32_t(at->x), hx = lx, ly = int32_t(at->y), hy = ly;
  // A tile serves when it is on the map, its terrain is neither kind 1 nor 2, and the prototype
  // could be placed at its centre. The map limits come first, because the terrain lookup follows
  // with the same coordinates.
  auto qualifies = [&](int32_t tx, int32_t ty, bool explored) {
    if (tx < 0 || ty < 0 || tx >= width || ty >= height) return false;
    const int32_t kind = w->map->get_terrain(tx, ty);
    if (kind == 1 || kind == 2) return false;
    Placement_Query q;
    q.player = owner;
    q.x = float(tx) + 0.5f;
    q.y = float(ty) + 0.5f;
    q.must_be_explored = explored ? 1 : 0;
    q.check_elevation = 1;
    q.check_flat_objects = 1;
    q.check_objects = 1;
    return master->check_placement(q) == 0;
  };
  bool found = false;
  float fx = 0, fy = 0;
  // Searches square rings outwards, so nearer tiles come first. Each ring takes its top and bottom
  // rows over the full width, then the two side columns without the corners already tested.
  for (int32_t ring = 0; ring < std::max(width, height) && !found; ++ring) {
    for (int32_t tx = lx; tx <= hx && !found; ++tx)
      for (int32_t ty : {ly, hy})
        if (!found && qualifies(tx, ty, tx != hx)) {
          found = true;
          fx = float(tx) + 0.5f;
          fy = float(ty) + 0.5f;
        }
    for (int32_t ty = ly + 1; ty < hy && !found; ++ty)
      for (int32_t tx : {lx, hx})
        if (!found && qualifies(tx, ty, tx != hx)) {
          found = true;
          fx = float(tx) + 0.5f;
          fy = float(ty) + 0.5f;
        }
    // The rectangle is cut to the map as it grows. While one side can still move, the sum of the
    // spans rises; once it stays the same, the rectangle covers the map and a further ring would
    // find nothing new.
    const int32_t before = (hx - lx) + (hy - ly);
    lx = std::max(0, lx - 1);
    ly = std::max(0, ly - 1);
    hx = std::min(width - 1, hx + 1);
    hy = std::min(height - 1, hy + 1);
    if ((hx - lx) + (hy - ly) == before) break;   // the whole map was searched
  }
  // Without a free tile the object stays where it is, even inside a holder, but still goes over to
  // Gaia.
  if (found) {
    leave_container();
    set_position(fx, fy, z);
  }
  if (KVO_Player* gaia = gaia_of(w)) change_owner(gaia);
  // An order to its own position makes it forget a remembered order and empties its unit AI's
  // order count.
  move_to(nullptr, x, y, z);
  // This has to come last: change_owner puts back the hit points the object had before, which for
  // a dying one can be below 1.
  hit_points = 1;
}

void VORSK_Combat_Object::set_state(uint8_t s) {
  KVO_Game_World* w = world();
  const bool running = w && w->world_state == KVO_Game_World::STATE_RUNNING;
  // In a running game a class-21 object does not die. The return comes before the engine's
  // set_state, so the object keeps its state and none of the death steps below take place.
  if (running && s > 2 && state <= 2 && values::object_class(this) == 21) {
    capture_to_gaia();
    return;
  }
  // Runs once, on the first step from a living state to one above 2; later steps such as decay
  // find state already above 2.
  if (s > 2 && state <= 2) {
    // The engine's count is asked for by name, which bypasses this class's own override.
    if (KVO_Sprite* g = values::garrison_sprite(game_master()); g && KVO_Combat_Object::get_contained_count() > 0)
      remove_attached_sprite(g);
    if (master)
      for (const auto& d : master->damage_sprites)
        if (d.sprite) remove_attached_sprite(d.sprite);
    hit_points = 0;
    if (values::object_class(this) == 51)
      if (KVO_Player* gaia = gaia_of(w)) gaia->make_object(285, x, y, z);
    // Held units are let out only when the holder itself is not inside another object.
    if (values::object_class(this) == 53 && !container) release_held_units_on_death();
  }
  if (s == 3 && state == STATE_ALIVE && owner && master) {
    const float c = total_cost(master);
    // Takes the cost off an attribute without going below 0: a cost of 100 against a value of 60
    // takes 60.
    auto take = [this, c](int16_t n) {
      owner->add_attribute(n, -std::min(c, owner->attribute(n)));
    };
    // Units lower attributes 98 and 164, buildings 98 and 165. A building part with a parent
    // lowers neither, and prototypes 82 and 276 lower only 98.
    auto* b = dynamic_cast<VORSK_Building_Object*>(this);
    if (type_code == VORSK_Building_Object::TYPE_CODE && b) {
      if (!b->parent_building) {
        take(98);
        if (master->id != 82 && master->id != 276) take(165);
      }
    } else {
      take(98);
      take(164);
    }
  }
  // The engine changes the state last, because the steps above compare the new state with the old
  // one and still need the present owner.
  KVO_Combat_Object::set_state(s);
}

// ---- owners and diplomacy ------------------------------------------------------------------

void VORSK_Combat_Object::change_owner(KVO_Player* p) {
  // The change is refused when the new player has no prototype of this id, since the engine's step
  // and the copying below both rely on one.
  if (!p || !master || !p->get_master(master->id)) return;
  KVO_Player* old = owner;
  // Read before the change, so that both players' counts move by the same class. A worker is never
  // counted as military as well.
  const bool worker = is_worker_class(), military = !worker && is_military_class();
  // The unit keeps the prototype it had (its upgrades), as its own copy.
  make_private_master();
  // The copy is held in a local while the engine changes the owner. That keeps it alive, as master
  // still points to it, and lets the engine step run on an object not marked as having a private
  // prototype.
  std::unique_ptr<KVO_Master_Static_Object> mine = std::move(private_master);
  has_private_master = 0;
  const float hp = hit_points;
  KVO_Combat_Object::change_owner(p);
  // The engine did not make the change, so the copy goes back to its place and master stays valid;
  // no counts are moved.
  if (owner != p) {
    private_master = std::move(mine);
    has_private_master = private_master ? 1 : 0;
    return;
  }
  if (mine) {
    // At this point master is the new owner's shared prototype. It is needed for the few values
    // taken over from it, before the unit's own copy is used again.
    KVO_Master_Static_Object* theirs = master;
    private_master = std::move(mine);
    master = private_master.get();
    has_private_master = 1;
    master->ghost_mode = theirs->ghost_mode;
    if (values::object_class(this) == 1) master->line_of_sight = theirs->line_of_sight;
    // Restores the hit points from before the change, whatever the engine's step made of them.
    hit_points = hp;
  }
  if (old) {
    if (worker) old->add_attribute(37, -1);
    if (military) old->add_attribute(40, -1);
  }
  if (worker) p->add_attribute(37, 1);
  if (military) p->add_attribute(40, 1);
  // A class-53 holder does not take its load along to the new owner: the units are set down around
  // it, searched for with twice its radii. After the first failure no further search is made, and
  // the remaining units are taken out and killed.
  if (values::object_class(this) == 53) {
    std::vector<KVO_Static_Object*> held = values::held_units(this);
    bool failed = false;
    for (auto it = held.rbegin(); it != held.rend(); ++it) {
      KVO_Static_Object* u = *it;
      float ox = -1, oy = -1;
      if (!failed && find_unload_spot(this, -1, ox, oy, u->master, u, x, y, 2 * master->x_radius, 2 * master->y_radius)) {
        u->leave_container();
        u->set_position(ox, oy, z);
        if (UnitAIModule* ai = u->get_unit_ai()) {
          ai->set_stance(ai->stance);
          ai->clear_target();
        }
      } else {
        failed = true;
        u->leave_container();
        u->kill();
      }
    }
  }
  if (unit_ai) unit_ai->flush_notices();
}

// Separates units and holders when the stance towards the player is no longer 0. It works from
// both sides: this object may be inside a holder of that player, or may itself hold units of that
// player.
void VORSK_Combat_Object::on_diplomacy_changed(int32_t player, int stance) {
  if (stance == 0) return;
  if (container && container->owner && container->owner->player_number == player) {
    // Kept in a local because a successful exit changes container; comparing the two afterwards
    // shows whether the unit got out.
    KVO_Static_Object* holder = container;
    if (dynamic_cast<VORSK_Building_Object*>(holder)) {
      holder->place_object_outside(this);
    } else if (values::object_class(holder) == 53 && holder->master) {
      float ox = -1, oy = -1;
      if (find_unload_spot(holder, -1, ox, oy, master, this, holder->x, holder->y, holder->master->x_radius,
                           holder->master->y_radius)) {
        leave_container();
        set_position(ox, oy, holder->z);
      }
    }
    // No place was found outside, so the unit is taken out and killed rather than left in the
    // holder.
    if (container == holder) {
      leave_container();
      kill();
    }
  }
  if (values::object_class(this) == 53 && master) {
    std::vector<KVO_Static_Object*> held = values::held_units(this);
    // Only that player's units are put out. Each one gets its own search, so one without a spot
    // dies while the next may still be set down.
    for (auto it = held.rbegin(); it != held.rend(); ++it) {
      KVO_Static_Object* u = *it;
      if (!u->owner || u->owner->player_number != player) continue;
      float ox = -1, oy = -1;
      if (find_unload_spot(this, -1, ox, oy, u->master, u, x, y, master->x_radius, master->y_radius)) {
        u->leave_container();
        u->set_position(ox, oy, z);
      } else {
        u->leave_container();
        u->kill();
      }
    }
  }
}
