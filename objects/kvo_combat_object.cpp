// The combat object: damage with attack and armour classes, the accuracy rolls, area
// damage, missile launching, the commands, the players' visibility and capture on sight.
#include "objects/kvo_combat_object.h"

#include <algorithm>
#include <cmath>

#include "app/core/random.h"
#include "media/kvo_sprite.h"
#include "objects/kvo_combat_rules.h"
#include "objects/kvo_missile_object.h"
#include "objects/kvo_object_host.h"
#include "units/actions/kvo_action_attack.h"
#include "units/actions/kvo_action_list.h"
#include "units/actions/kvo_action_move.h"
#include "units/unit_ai/unit_ai_module.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_animated_object.h"
#include "world/kvo_player.h"

namespace {
// The objects on a tile, copied: a hit may move objects between tiles.
std::vector<KVO_Static_Object*> tile_objects(KVO_Map& map, int32_t x, int32_t y) {
  // A null tile or one without an object array gives an empty list, so callers can loop without a
  // check.
  KVO_Tile* t = map.get_tile(x, y);
  if (!t || !t->objects) return {};
  // The two pointers choose the vector's range constructor, so the result holds object_count
  // elements copied from the tile's array.
  return {t->objects, t->objects + t->object_count};
}
}  // namespace

// The base gets 0 as its flag and this class runs its own setup, which calls the base setup in
// turn, so the chain runs once. A derived class passes 0 here for the same reason and calls its
// own setup.
KVO_Combat_Object::KVO_Combat_Object(KVO_Master_Static_Object* m, KVO_Player* p, float x, float y, float z,
                                     int flag)
    : KVO_Action_Object(m, p, x, y, z, 0) {
  if (flag) KVO_Combat_Object::setup(m, p, x, y, z);
}

KVO_Combat_Object::KVO_Combat_Object(KVO_Byte_Reader& in, KVO_Game_World* w, int flag)
    : KVO_Action_Object(in, w, 0) {
  if (flag) KVO_Combat_Object::load(in, w);
}

KVO_Combat_Object::~KVO_Combat_Object() {
  // The lists are told while id, owner and master are still in place, because report_visibility
  // reads all three and returns early without an owner.
  if (visibility_word) report_visibility(visibility_word, 0);
  // What a loaded record listed beyond the word goes too: no list keeps the unit's slots.
  if (KVO_Game_World* w = world(); w && w->map && w->map->visible_objects)
    w->map->visible_objects->remove_entries(master ? master->unit_class : 0, visible_slots);
  // A unit owns its mind.
  delete unit_ai;
  unit_ai = nullptr;
}

KVO_Master_Combat_Object* KVO_Combat_Object::combat_master() const {
  return dynamic_cast<KVO_Master_Combat_Object*>(master);
}

// Resets this class's plain state but leaves visible_slots alone. The slots are tied to entries in
// the world's lists, so those entries have to be withdrawn through report_visibility or
// remove_entries instead.
void KVO_Combat_Object::clear_combat_fields() {
  visibility_word = 0;
  visibility_mode = visibility_kind = 0;
  missile_flags = 0;
  reload_time_left = 0;
  capture_on_sight = 0;
  game_flags[0] = game_flags[1] = game_flags[2] = 0;
  shots_fired = 0;
}

int KVO_Combat_Object::setup(KVO_Master_Static_Object* m, KVO_Player* p, float x, float y, float z) {
  clear_combat_fields();
  KVO_Action_Object::setup(m, p, x, y, z);
  type_code = 50;
  return 1;
}

// The order matters: the old visibility is withdrawn first, because clear_combat_fields zeroes the
// word and the base call takes a new master, player and position, which the report needs in their
// old form.
void KVO_Combat_Object::reinitialize(KVO_Master_Static_Object* m, KVO_Player* p, float x, float y, float z) {
  if (visibility_word) report_visibility(visibility_word, 0);
  delete unit_ai;   // a reused unit starts without the mind of its last life
  unit_ai = nullptr;
  clear_combat_fields();
  KVO_Action_Object::reinitialize(m, p, x, y, z);
  type_code = 50;
}

// The write order has to match load field by field. The visibility word and shots_fired are not
// written, so a loaded unit starts both at 0 and its next update on a seen tile reports it to the
// lists afresh.
void KVO_Combat_Object::save(KVO_Byte_Writer& out) {
  KVO_Action_Object::save(out);
  for (uint8_t f : game_flags) out.u8(f);
  out.f32(reload_time_left);
  out.u8(capture_on_sight);
  out.u8(visibility_mode);
  out.u8(visibility_kind);
  out.i32(missile_flags);
}

void KVO_Combat_Object::load(KVO_Byte_Reader& in, KVO_Game_World* w) {
  // Clearing first gives the fields that the record lacks, such as visibility_word and
  // shots_fired, a defined start; the others are overwritten below.
  clear_combat_fields();
  KVO_Action_Object::load(in, w);
  type_code = 50;
  for (uint8_t& f : game_flags) f = in.u8();
  reload_time_left = in.f32();
  capture_on_sight = in.u8();
  visibility_mode = in.u8();
  visibility_kind = in.u8();
  missile_flags = in.i32();
}

// ---- the step ------------------------------------------------------------------------------------

void KVO_Combat_Object::report_visibility(uint32_t old_word, uint32_t new_word) {
  // Without a world, map, lists or owner the change is dropped silently, yet callers still store
  // their new word.
  KVO_Game_World* w = world();
  if (!w || !w->map || !w->map->visible_objects || !owner) return;
  w->map->visible_objects->update_visibility(id, owner->player_number, int32_t(x), int32_t(y), visibility_kind,
                                             master ? master->unit_class : 0, old_word, new_word, visible_slots);
}

float KVO_Combat_Object::set_position(float nx, float ny, float nz) {
  // Tiles are compared as truncated coordinates, so a step from 3.2 to 3.9 leaves the entries
  // alone and one from 3.9 to 4.0 moves them. The new tile is read back from x and y after the
  // base call, not from the arguments.
  const int32_t old_x = int32_t(x), old_y = int32_t(y);
  const float r = KVO_Action_Object::set_position(nx, ny, nz);
  const int32_t tx = int32_t(x), ty = int32_t(y);
  if (tx != old_x || ty != old_y) {
    KVO_Game_World* w = world();
    if (w && w->map && w->map->visible_objects && master)
      w->map->visible_objects->move_entries(master->unit_class, tx, ty, visible_slots);
  }
  return r;
}

// Called from update once visibility_word holds the new cell. The lowest numbered player from 1
// up, other than the owner, whose bit is set decides the outcome: with owner 1 and bits 2 and 3
// set, it is player 2. If that player is missing or computer controlled, the unit keeps its owner.
void KVO_Combat_Object::capture_check() {
  KVO_Game_World* w = world();
  if (!w || !owner) return;
  const int32_t count = int32_t(w->players.size());
  for (int32_t n = 1; n < count; ++n) {
    if (n == owner->player_number || !((visibility_word >> n) & 1)) continue;
    KVO_Player* p = w->get_player(n);
    if (!p || p->is_computer_player()) return;
    change_owner(p);
    // A value of 1 is good for a single capture; other nonzero values stay armed, so the unit can
    // change hands again.
    if (capture_on_sight == 1) capture_on_sight = 0;
    return;
  }
}

// Runs in a fixed order: reload countdown, the base step, the visibility comparison, then the
// unit's AI. It returns the base step's result whatever the later parts do.
int KVO_Combat_Object::update() {
  KVO_Game_World* w = world();
  // Counted down before the base step, so is_reloaded already reflects this step there. The clamp
  // keeps the value from going below 0: 0.05 left with a step of 0.1 becomes 0.
  if (reload_time_left > 0) reload_time_left = std::max(0.0f, reload_time_left - (w ? w->get_step_seconds() : 0));
  const int result = KVO_Action_Object::update();
  // A unit with a negative id or no tile keeps its last word; enter_object clears the word itself
  // for a unit that goes into a container.
  if (id >= 0 && tile) {
    const uint32_t* cell = object_visibility_cell(int32_t(x), int32_t(y));
    const uint32_t now = cell ? *cell : 0;
    if (now != visibility_word) {
      report_visibility(visibility_word, now);
      // Stored before capture_check, which reads the word to find out who sees the unit.
      visibility_word = now;
      if (capture_on_sight) capture_check();
    }
  }
  // The AI runs only when it is the owner's turn in the world's round robin, and it gets that
  // player's own time. The owner is read here, after a possible capture, so a captured unit steps
  // with its new owner.
  if (UnitAIModule* ai = get_unit_ai(); ai && w && owner && w->is_round_robin_player(owner->player_number))
    ai->update(uint32_t(w->get_player_time(owner->player_number)));
  return result;
}

// ---- damage ----------------------------------------------------------------------------------------

float KVO_Combat_Object::calculate_damage(int32_t count, const KVO_Attack_Entry* attacks, float multiplier,
                                          KVO_Static_Object*) {
  // The attacker parameter does not affect the result. A unit whose master is not a combat master
  // counts as having base armour 0 and no armour classes.
  KVO_Master_Combat_Object* cm = combat_master();
  static const Combat_Amounts none;
  return combat_damage(attacks, count, cm ? cm->base_armour : 0, cm ? cm->armours : none, terrain_damage_factor(),
                       multiplier);
}

float KVO_Combat_Object::terrain_damage_factor() {
  KVO_Master_Combat_Object* cm = combat_master();
  KVO_Game_World* w = world();
  // A negative table number means the master has no table. The row and the terrain are both
  // checked against the table sizes, and anything outside them gives the neutral factor 1.
  if (!cm || cm->terrain_damage_table < 0 || !tile || !w) return 1.0f;
  const size_t row = size_t(cm->terrain_damage_table);
  if (row >= w->restriction_factors.size() || tile->terrain >= w->restriction_factors[row].size()) return 1.0f;
  // A table only ever adds to a hit.
  return std::max(1.0f, w->restriction_factors[row][tile->terrain]);
}

// Works out the damage, applies it to shield and hit points, sends the notices and calls
// finish_hit last, so the notices go out while the unit is still in the state it was hit in.
void KVO_Combat_Object::take_damage(int32_t count, const KVO_Attack_Entry* attacks, float multiplier,
                                    KVO_Static_Object* attacker) {
  const float d = calculate_damage(count, attacks, multiplier, attacker);
  combat_absorb_hit(d, shield, hit_points, shield_flash);
  // A missile's damage is reported as its launcher's.
  auto* missile = dynamic_cast<KVO_Missile_Object*>(attacker);
  const int32_t attacker_id = missile ? missile->launcher_id : attacker ? attacker->id : -1;
  // Read after the hit, so the notices carry what is left. The cast drops the fraction: 0.6 hit
  // points are reported as 0.
  const int32_t left = int32_t(hit_points), top = master ? master->hit_points : 0;
  notify(attacker_id, id, NOTICE_ATTACKED, attacker_id, left, top);
  // The owner's damage report is skipped when the attacker has the same owner. A hit without an
  // attacker is still reported, with -1 as the attacker's id.
  if (owner && (!attacker || attacker->owner != owner))
    owner->notify(id, id, NOTICE_DAMAGE_REPORT, attacker ? attacker_id : -1, left, top);
  finish_hit();
}

// Delivers one finished attack. A master with a blast radius goes to damage_area around the given
// point and needs no target; otherwise the point is unused and a single accuracy roll decides
// about the target.
void KVO_Combat_Object::attack_object(KVO_Static_Object* target, KVO_Static_Object* attacker, float px, float py,
                                      float pz, float factor) {
  KVO_Master_Combat_Object* cm = combat_master();
  if (!cm) return;
  if (cm->blast_radius > 0) {
    damage_area(px, py, pz, attacker, nullptr, target);
    return;
  }
  if (!target) return;
  // Sent before the roll, so a miss is announced as well.
  notify(id, id, NOTICE_ATTACK_MADE, 600, target->id, 0);
  const int32_t roll = combat_roll(skarn_rand());
  if (!combat_direct_hit(cm->accuracy, roll, cm->missile_id != -1)) return;
  const std::vector<KVO_Attack_Entry> attacks = combat_attack_entries(cm->attacks);
  target->take_damage(int32_t(attacks.size()), attacks.data(), get_damage_factor(target) * factor, attacker);
}

void KVO_Combat_Object::damage_area(float px, float py, float, KVO_Static_Object* attacker,
                                    KVO_Static_Object* excluded, KVO_Static_Object*) {
  KVO_Master_Combat_Object* cm = combat_master();
  KVO_Game_World* w = world();
  if (!cm || !(cm->blast_radius > 0) || !w || !w->map) return;
  const float r = cm->blast_radius;
  const int32_t width = w->map_width(), height = w->map_height();
  // The tile box reaches 2 beyond the blast on each side because reach is measured to an object's
  // edge, while objects are found by tile. With px 10.5 and radius 1.5 it runs from 7 up to but
  // not including 14, and it is clamped to the map.
  const int32_t x0 = std::max(0, int32_t(px - r) - 2), x1 = std::min(width, int32_t(px + r) + 2);
  const int32_t y0 = std::max(0, int32_t(py - r) - 2), y1 = std::min(height, int32_t(py + r) + 2);
  const std::vector<KVO_Attack_Entry> attacks = combat_attack_entries(cm->attacks);
  // The objects are gathered first: a hit may kill and move objects between tiles.
  std::vector<int32_t> ids;
  for (int32_t ty = y0; ty < y1; ++ty)
    for (int32_t tx = x0; tx < x1; ++tx)
      for (KVO_Static_Object* o : tile_objects(*w->map, tx, ty))
        if (o && o != this && o != excluded) ids.push_back(o->id);
  for (int32_t oid : ids) {
    // Looked up again by id, since an earlier hit in this loop may have removed the object.
    KVO_Static_Object* o = w->get_object(oid);
    if (!o || !o->master || o->master->area_damage_level < cm->blast_level) continue;
    // The distance runs from the blast point to the edge of the object's box, and is 0 inside it.
    // With radius 1.5, an object 2 away on both axes with radii of 1 gives dx = dy = 1, and 2 <
    // 2.25 is a hit. An edge exactly at the radius is missed.
    const float dx = std::max(0.0f, std::fabs(o->x - px) - o->master->x_radius);
    const float dy = std::max(0.0f, std::fabs(o->y - py) - o->master->y_radius);
    if (!(dx * dx + dy * dy < r * r)) continue;
    // Each object gets its own roll, so one blast can hit some and miss others.
    if (cm->accuracy >= combat_roll(skarn_rand()))
      o->take_damage(int32_t(attacks.size()), attacks.data(), get_damage_factor(o), attacker);
  }
}

// An estimate that changes nothing. With a target and an AI it is 0 for a target the AI rejects,
// and otherwise the target's own calculate_damage, armour included. If either is lacking, it is
// the plain sum of the positive attack amounts: 5, -2 and 3 give 8.
float KVO_Combat_Object::calculate_damage_to(KVO_Static_Object* target) {
  KVO_Master_Combat_Object* cm = combat_master();
  if (!cm) return 0;
  UnitAIModule* ai = get_unit_ai();
  if (target && ai) {
    if (!ai->can_target(target)) return 0;
    const std::vector<KVO_Attack_Entry> attacks = combat_attack_entries(cm->attacks);
    return target->calculate_damage(int32_t(attacks.size()), attacks.data(), get_damage_factor(target), this);
  }
  float sum = 0;
  for (const auto& [kind, amount] : cm->attacks)
    if (amount > 0) sum += float(amount);
  return sum;
}

// ---- missiles --------------------------------------------------------------------------------------

KVO_Static_Object* KVO_Combat_Object::make_missile() {
  KVO_Master_Combat_Object* cm = combat_master();
  // The missile master comes from the owner's own table, so a unit without an owner makes none,
  // nor does an id past the table's end.
  if (!cm || cm->missile_id < 0 || !owner || cm->missile_id >= int16_t(owner->masters.size())) return nullptr;
  KVO_Master_Static_Object* mm = owner->masters[size_t(cm->missile_id)].get();
  if (!mm) return nullptr;
  const float a = angle, c = std::cos(a), s = std::sin(a);
  // The launch offset turns with the unit: launch_b runs along the facing and launch_a across it.
  // At angle 0 the point is (x + launch_b, y + launch_a); at a quarter turn it is (x - launch_a, y
  // + launch_b).
  const float lx = x + c * cm->launch_b - s * cm->launch_a;
  const float ly = y + s * cm->launch_b + c * cm->launch_a;
  return mm->make_object(owner, lx, ly, z + cm->launch_height);
}

void KVO_Combat_Object::fire_missile_at_object(KVO_Static_Object* target, KVO_Static_Object* launcher) {
  ++shots_fired;
  KVO_Master_Combat_Object* cm = combat_master();
  if (!cm) return;
  // Without a missile the attack lands at once. The early return also avoids a second attack
  // notice, as attack_object sends its own.
  if (cm->missile_id < 0) {
    attack_object(target, launcher, x, y, z, 1.0f);
    return;
  }
  if (auto* missile = dynamic_cast<KVO_Missile_Object*>(make_missile())) {
    // The missile's range starts from the unit's centre, so the half diagonal of its box is added,
    // plus 2 to spare. Radii of 0.3 and 0.4 with a maximum range of 7 give 0.5 + 7 + 2 = 9.5.
    const float range = std::sqrt(cm->x_radius * cm->x_radius + cm->y_radius * cm->y_radius) + cm->max_range + 2;
    missile->aim_at_object(launcher, target, range, shots_fired);
  }
  notify(id, id, NOTICE_ATTACK_MADE, 600, target ? target->id : -1, 0);
  // Only targets of computer players are warned, and only by units that reach further than 1. The
  // warning goes through the target's own notify, so its AI hears it before its owner does.
  if (target && cm->max_range > 1 && target->owner && target->owner->is_computer_player())
    target->notify(id, target->id, NOTICE_ATTACKED_FROM_RANGE, id, int32_t(target->hit_points),
                   target->master ? target->master->hit_points : 0);
}

bool KVO_Combat_Object::fire_missile_at_position(float px, float py, float pz, KVO_Static_Object* launcher) {
  KVO_Master_Combat_Object* cm = combat_master();
  // False tells the caller that nothing was fired: only units with a missile can attack a bare
  // position.
  if (!cm || cm->missile_id < 0) return false;
  KVO_Game_World* w = world();
  // Inside the map the tile's elevation replaces the caller's height; outside it the given pz
  // stands.
  if (w && w->map && px >= 0 && py >= 0 && px < float(w->map_width()) && py < float(w->map_height()))
    if (KVO_Tile* t = w->map->get_tile(int32_t(px), int32_t(py))) pz = float(t->elevation);
  if (auto* missile = dynamic_cast<KVO_Missile_Object*>(make_missile())) {
    const float range = std::sqrt(cm->x_radius * cm->x_radius + cm->y_radius * cm->y_radius) + cm->max_range + 2;
    missile->aim_at_position(launcher, px, py, pz, range, missile_flags, nullptr);
  }
  if (cm->max_range > 1 && cm->blast_radius > 0 && w && w->map) {
    // Computer players' objects near the aim point are warned at launch, before any damage. The
    // test is a plain square of blast radius plus 2, without a distance check: radius 2 at px 10.5
    // covers tiles 6 to 14.
    const float r = cm->blast_radius + 2;
    const int32_t x0 = std::max(0, int32_t(px - r)), x1 = std::min(w->map_width(), int32_t(px + r) + 1);
    const int32_t y0 = std::max(0, int32_t(py - r)), y1 = std::min(w->map_height(), int32_t(py + r) + 1);
    for (int32_t ty = y0; ty < y1; ++ty)
      for (int32_t tx = x0; tx < x1; ++tx)
        for (KVO_Static_Object* o : tile_objects(*w->map, tx, ty))
          if (o && o != this && o->master && o->master->area_damage_level >= cm->blast_level && o->owner &&
              o->owner->is_computer_player())
            o->notify(id, o->id, NOTICE_ATTACKED_FROM_RANGE, id, int32_t(o->hit_points), o->master->hit_points);
  }
  notify(id, id, NOTICE_ATTACK_MADE, 600, -1, 0);
  return true;
}

// Sets the countdown that update runs down and is_reloaded tests. Without a combat master it is 0,
// which counts as reloaded.
void KVO_Combat_Object::start_reload() {
  KVO_Master_Combat_Object* cm = combat_master();
  reload_time_left = cm ? cm->reload_time : 0;
}

// ---- questions -------------------------------------------------------------------------------------

bool KVO_Combat_Object::is_concealed_from(int32_t p) {
  const int32_t t = get_action_type();
  // Attacking gives a unit away to every player, as does an action of type 104; otherwise the base
  // rule applies.
  if (t == ACTION_ATTACK || t == 104) return false;
  return KVO_Action_Object::is_concealed_from(p);
}

// The visible-object entries are filed by the master's unit class, so they are withdrawn under the
// old master and entered again under the new one. The word itself stays, as the tile has not
// changed.
void KVO_Combat_Object::change_master(KVO_Master_Static_Object* m) {
  if (visibility_word) report_visibility(visibility_word, 0);
  KVO_Action_Object::change_master(m);
  if (visibility_word) report_visibility(0, visibility_word);
}

void KVO_Combat_Object::replace_master(KVO_Master_Static_Object* m) {
  KVO_Master_Combat_Object* old_cm = combat_master();
  auto* new_cm = dynamic_cast<KVO_Master_Combat_Object*>(m);
  // Has to be tested before the base call, while the sprite can still be compared with the old
  // master's. A unit caught in its attack animation then carries on with the new master's attack
  // sprite.
  const bool attacking = old_cm && sprite && sprite == old_cm->attack_sprite;
  KVO_Action_Object::replace_master(m);
  if (attacking && new_cm) set_sprite(new_cm->attack_sprite);
}

void KVO_Combat_Object::stop_actions() {
  KVO_Action_Object::stop_actions();
  if (UnitAIModule* ai = get_unit_ai()) ai->end_order(1);
}

void KVO_Combat_Object::decrement_hold_count_by(KVO_Static_Object* holder) {
  KVO_Action_Object::decrement_hold_count_by(holder);
  // This notice goes no further than the unit's AI, because notify drops NOTICE_RELEASED before it
  // reaches the owner.
  if (holder) notify(holder->id, id, NOTICE_RELEASED, holder->id, holder->master ? holder->master->type_code : 0, 0);
}

int KVO_Combat_Object::enter_object(KVO_Static_Object* into, int forced) {
  const int r = KVO_Action_Object::enter_object(into, forced);
  if (r && container) {
    if (visibility_word) report_visibility(visibility_word, 0);
    // With the word at 0, the first update back on a seen tile finds a difference and lists the
    // unit again.
    visibility_word = 0;
  }
  return r;
}

// The base answer stands if it is already 15 or if visibility_mode is 0. Otherwise the unit's own
// word can raise it: a bit in the player's visible mask gives 15, and failing that one in the
// explored mask gives 128.
int32_t KVO_Combat_Object::get_visibility_for(KVO_Player* p) {
  const int32_t v = KVO_Action_Object::get_visibility_for(p);
  if (v == 15 || visibility_mode == 0 || !p) return v;
  if (visibility_word & p->visible_mask) return 15;
  if (visibility_word & p->explored_mask) return 128;
  return v;
}

float KVO_Combat_Object::get_attack_reload_time() {
  KVO_Master_Combat_Object* cm = combat_master();
  return cm ? cm->reload_time : 0;
}
float KVO_Combat_Object::get_max_range() {
  KVO_Master_Combat_Object* cm = combat_master();
  return cm ? cm->max_range : 0;
}
float KVO_Combat_Object::get_min_range() {
  KVO_Master_Combat_Object* cm = combat_master();
  return cm ? cm->min_range : 0;
}

// The action target getters describe the current action only. Without one, ids and coordinates
// alike come back as -1.
int32_t KVO_Combat_Object::get_action_target_id() {
  KVO_Action* a = actions ? actions->get_current_action() : nullptr;
  return a ? a->target_id : -1;
}
int32_t KVO_Combat_Object::get_action_target2_id() {
  KVO_Action* a = actions ? actions->get_current_action() : nullptr;
  return a ? a->target2_id : -1;
}
float KVO_Combat_Object::get_action_target_x() {
  KVO_Action* a = actions ? actions->get_current_action() : nullptr;
  return a ? a->target_x : -1.0f;
}
float KVO_Combat_Object::get_action_target_y() {
  KVO_Action* a = actions ? actions->get_current_action() : nullptr;
  return a ? a->target_y : -1.0f;
}
float KVO_Combat_Object::get_action_target_z() {
  KVO_Action* a = actions ? actions->get_current_action() : nullptr;
  return a ? a->target_z : -1.0f;
}

void KVO_Combat_Object::get_armor_summary(int16_t& out_value, int16_t& out_shown) {
  KVO_Master_Combat_Object* cm = combat_master();
  out_value = out_shown = 0;
  if (!cm) return;
  out_shown = cm->displayed_armour;
  bool found = false;
  for (const auto& [kind, amount] : cm->armours)
    if (kind == 4 && (!found || amount > out_value)) out_value = amount, found = true;
  if (found) return;
  // Without class 4 the result is the largest of the base armour and all the classes.
  out_value = cm->base_armour;
  for (const auto& [kind, amount] : cm->armours) out_value = std::max(out_value, amount);
}

void KVO_Combat_Object::get_attack_summary(int16_t& out_value, int16_t& out_shown) {
  KVO_Master_Combat_Object* cm = combat_master();
  out_value = out_shown = 0;
  if (!cm) return;
  out_shown = cm->displayed_attack;
  for (const auto& [kind, amount] : cm->attacks)
    if (kind == 4 || kind == 3) out_value = std::max(out_value, amount);
  if (out_value) return;
  for (const auto& [kind, amount] : cm->attacks) out_value = std::max(out_value, amount);
}

void KVO_Combat_Object::get_range_values(float& out_range, float& out_shown) {
  KVO_Master_Combat_Object* cm = combat_master();
  out_range = cm ? cm->max_range : 0;
  out_shown = cm ? cm->displayed_range : 0;
}

void KVO_Combat_Object::get_reload_values(float& out_reload, float& out_shown) {
  KVO_Master_Combat_Object* cm = combat_master();
  out_reload = cm ? cm->reload_time : 0;
  out_shown = cm ? cm->displayed_reload : 0;
}

// Both limits are inclusive: with a minimum of 1 and a maximum of 7, distances of exactly 1 and 7
// are in range. The flag lets the caller tell a target that is too close from one that is too far.
bool KVO_Combat_Object::is_in_range(KVO_Static_Object* target, bool& out_too_close) {
  const float d = distance_to_object(target);
  out_too_close = get_min_range() > d;
  return d <= get_max_range() && !out_too_close;
}

void KVO_Combat_Object::notify(int32_t sender, int32_t recipient, int32_t code, int32_t activity, int32_t value1,
                               int32_t value2) {
  // Only a living unit passes notices on, except that one still being built also reports being
  // attacked.
  if (!(state == STATE_ALIVE || (code == NOTICE_ATTACKED && state == STATE_BUILDING))) return;
  if (UnitAIModule* ai = get_unit_ai())
    if (ai->notify(sender, recipient, code, activity, value1, value2)) return;
  if (code == NOTICE_RELEASED) return;
  if (owner) owner->notify(sender, recipient, code, activity, value1, value2);
}

// ---- commands --------------------------------------------------------------------------------------

int KVO_Combat_Object::command_attack(int32_t target_id, int force) {
  KVO_Game_World* w = world();
  KVO_Static_Object* target = w ? w->get_object(target_id) : nullptr;
  if (!target) return 0;
  KVO_Action* top = actions->get_current_action();
  if (top && top->target == target && (top->get_type() == ACTION_ATTACK || top->get_type() == 7)) {
    // Repeating the order for the same target would restart the attack, so it is left running.
    // With force, a running ACTION_ATTACK only has its last known target position refreshed, while
    // type 7 goes on to a new action.
    if (!force) return 1;
    if (top->get_type() == ACTION_ATTACK) {
      auto* attack = static_cast<KVO_Action_Attack*>(top);
      attack->last_x = target->x;
      attack->last_y = target->y;
      attack->last_z = target->z;
      return 1;
    }
  }
  // The master is swapped before combat_master is read below, so the new action gets the ranges
  // and missile of the new master. If the owner lacks that master, the unit attacks with the one
  // it has.
  if (master && master->unit_class == 58 && owner) {
    const int16_t worker = master->value_c == 1 ? 83 : 293;
    if (worker < int16_t(owner->masters.size()) && owner->masters[size_t(worker)])
      change_master(owner->masters[size_t(worker)].get());
  }
  KVO_Master_Combat_Object* cm = combat_master();
  if (!cm) return 0;
  set_action(new KVO_Action_Attack(this, target, nullptr, nullptr, nullptr, cm->max_range, cm->min_range,
                                   cm->missile_id, cm->value_r));
  return 1;
}

int KVO_Combat_Object::command_attack_position(float px, float py, float pz, int force) {
  KVO_Action* top = actions->get_current_action();
  // The same point means exactly equal x and y; the height is not compared. Force skips this and
  // starts a new action.
  if (!force && top && (top->get_type() == ACTION_ATTACK || top->get_type() == 7) && top->target_x == px &&
      top->target_y == py)
    return 1;
  KVO_Master_Combat_Object* cm = combat_master();
  if (!cm) return 0;
  auto* a = new KVO_Action_Attack(this, px, py, pz, nullptr, nullptr, nullptr, cm->max_range, cm->min_range,
                                  cm->missile_id, cm->value_r);
  notify_unit_ai(ACTION_ATTACK, nullptr, px, py, pz);
  set_action(a);
  return 1;
}

int KVO_Combat_Object::command_move(float px, float py, float pz, float range, int force, int use_move_sprite) {
  KVO_Action* top = actions->get_current_action();
  if (!force && top) {
    if (top->get_type() == ACTION_MOVE && !top->target && top->target_x == px && top->target_y == py) return 1;
    // The current action may take the new destination itself, in which case no new action is made.
    // Force skips both shortcuts.
    if (top->move_to(nullptr, px, py, pz)) return 1;
  }
  auto* mm = dynamic_cast<KVO_Master_Moving_Object*>(master);
  KVO_Sprite* s = nullptr;
  // The walking sprite is used on request and also when the master has no running one. A master
  // that is not a moving one leaves the sprite null.
  if (mm) s = use_move_sprite ? mm->walking_sprite : mm->running_sprite ? mm->running_sprite : mm->walking_sprite;
  set_action(new KVO_Action_Move(this, px, py, pz, range, s));
  return 1;
}

int KVO_Combat_Object::command_move_to_object(int32_t target_id, float range, int force) {
  KVO_Game_World* w = world();
  KVO_Static_Object* target = w ? w->get_object(target_id) : nullptr;
  if (!target) return 0;
  KVO_Action* top = actions->get_current_action();
  // The range is not compared, so a repeated order with another range needs force to take effect.
  if (!force && top && top->get_type() == ACTION_MOVE && top->target == target) return 1;
  auto* mm = dynamic_cast<KVO_Master_Moving_Object*>(master);
  KVO_Sprite* s = mm ? (mm->running_sprite ? mm->running_sprite : mm->walking_sprite) : nullptr;
  set_action(new KVO_Action_Move(this, target, range, s));
  return 1;
}

int KVO_Combat_Object::command_approach_object(int32_t target_id, int force) {
  return command_move_to_object(target_id, 1.0f, force);
}

int KVO_Combat_Object::stop() {
  actions->clear();
  // Only a living unit goes back to standing, so a dying or unfinished one keeps its current
  // sprite.
  if (state == STATE_ALIVE) reset_sprite();
  return 1;
}

int KVO_Combat_Object::reset_sprite() {
  set_sprite(master ? master->get_standing_sprite() : nullptr);
  return 1;
}

// ---- the unit visibility list ----------------------------------------------------------------------

void KVO_Unit_Visibility_List::add(KVO_Combat_Object* o) {
  if (!o) return;
  // Capacity grows in steps of 256, and reserve takes the total: the first entry makes it 256, the
  // 257th 512. Both vectors grow together.
  if (count() >= capacity_) {
    capacity_ += GROW;
    entries.reserve(size_t(capacity_));
    large.reserve(size_t(capacity_));
  }
  // Starting from the object's present word means that the first update reports only a real
  // change. The tile and the size class are also fixed here; update reads them from the entry, not
  // from the object.
  entries.push_back({o, int32_t(o->x), int32_t(o->y), o->visibility_word});
  large.push_back(o->master && o->master->x_radius >= 1.0f ? 1 : 0);
}

void KVO_Unit_Visibility_List::remove(KVO_Combat_Object* o) {
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].object == o) {
      // Both vectors get the same swap, because large is matched to entries by index. The order of
      // entries is not kept, and an object that is not listed changes nothing.
      entries[i] = entries.back();
      large[i] = large.back();
      entries.pop_back();
      large.pop_back();
      return;
    }
}

void KVO_Unit_Visibility_List::update() {
  for (size_t i = 0; i < entries.size(); ++i) {
    Entry& e = entries[i];
    uint32_t word = 0;
    if (large[i]) {
      // For an entry at (5, 5) this reads cells (4, 4), (5, 4), (4, 5) and (5, 5), so a player who
      // sees any one of them sees the object. Positions without a cell add nothing.
      for (int32_t dy = -1; dy <= 0; ++dy)
        for (int32_t dx = -1; dx <= 0; ++dx)
          if (const uint32_t* c = object_visibility_cell(e.x + dx, e.y + dy)) word |= *c;
    } else if (const uint32_t* c = object_visibility_cell(e.x, e.y)) {
      word = *c;
    }
    if (word == e.word) continue;
    e.object->report_visibility(e.word, word);
    e.word = word;
    e.object->visibility_word = word;
  }
}
