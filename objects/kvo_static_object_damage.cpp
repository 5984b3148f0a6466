// What an object is worth and whom it serves: damage sprites, damage and shields, healing,
// killing and the dead object, technology effects, the held resource, and changes of owner
// and of prototype.
#include <cmath>

#include "app/core/random.h"
#include "media/kvo_object_sprite_list.h"
#include "media/kvo_sprite.h"
#include "objects/kvo_combat_rules.h"
#include "objects/kvo_static_object.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"

namespace {
// The index of the last damage sprite whose threshold is below d, -1 when none.
int32_t damage_index(const KVO_Master_Static_Object& m, int32_t d) {
  // The scan does not stop at the first match, so the latest entry in table order wins. With
  // thresholds 25, 50 and 75, a d of 50 gives index 0 and a d of 51 gives index 1, because the
  // test is strict.
  int32_t found = -1;
  for (size_t i = 0; i < m.damage_sprites.size(); ++i)
    if (int32_t(m.damage_sprites[i].percent) < d) found = int32_t(i);
  return found;
}
// Scales hit points from one maximum to another; a maximum of 0 keeps them, and no
// infinite or undefined quotient becomes a number.
float rescale(float hp, float old_max, float new_max) {
  if (!(old_max != 0)) return hp;
  // The share of the maximum is kept: 30 of 40 becomes 45 of 60.
  const float v = new_max * (hp / old_max);
  return std::isfinite(v) ? v : hp;
}
}  // namespace

// Puts one damage sprite on the object or, with undo, takes it off again. Flags 0 and 1 work on
// the attached sprites, while flag 2 swaps the object's own sprite. The index goes straight into
// the table, so callers must rule out -1 first.
void KVO_Static_Object::apply_damage_sprite(int32_t index, bool undo, bool new_is_replacement) {
  const Damage_Sprite& e = master->damage_sprites[size_t(index)];
  if (!undo) {
    switch (e.flag) {
      case 0: add_attached_sprite(e.sprite, 90); break;
      case 1:
        if (attached_sprites && e.sprite) {
          const float rx = master->x_radius, ry = master->y_radius;
          // The offset runs from -rx, when skarn_rand gives 0, to +rx, when it gives 32767. The
          // fraction of the object's own position within its tile is then added. The draw for x
          // comes before the draw for y, and swapping them would change the place that a given
          // random sequence yields.
          const float px = float(skarn_rand()) * 2 * rx / 32767 - rx + (x - std::floor(x));
          const float py = float(skarn_rand()) * 2 * ry / 32767 - ry + (y - std::floor(y));
          KVO_Game_World* w = world();
          const float hw = w && w->map ? w->map->tile_half_width : 32, hh = w && w->map ? w->map->tile_half_height : 16;
          // Map offsets become screen pixels on the diamond grid: the sum of px and py goes
          // sideways, their difference goes up or down. With half sizes 32 and 16, an offset of
          // (1, 0) lands at (32, -16).
          attached_sprites->add_sprite(e.sprite, 90, sprite_float_to_int((px + py) * hw),
                                       sprite_float_to_int((py - px) * hh), facet);
        }
        break;
      case 2: set_sprite(e.sprite); break;
      default: break;
    }
    return;
  }
  if (e.flag == 0 || e.flag == 1) remove_attached_sprite(e.sprite);
  else if (e.flag == 2 && !new_is_replacement) set_sprite(master->get_standing_sprite());
}

// Compares the damage now with the damage_percent stored by the last call and changes sprites only
// when the two fall under different table entries. At 30 of 40 hit points d is 25.
void KVO_Static_Object::update_damage_sprites() {
  if (!master || master->hit_points <= 0 || master->damage_sprites.empty()) return;
  const int32_t d = 100 - sprite_float_to_int(hit_points * 100 / float(master->hit_points));
  if (d == damage_percent) return;
  // At 100 percent or more the sprites stay as they are and only the stored percentage moves on.
  if (d < 100) {
    const int32_t now = damage_index(*master, d);
    const int32_t before = damage_index(*master, damage_percent);
    if (now != before) {
      const bool replacement = now >= 0 && master->damage_sprites[size_t(now)].flag == 2;
      // The new stage goes on before the old one comes off, which is why the undo has to be told
      // whether the new stage replaced the sprite.
      if (now >= 0) apply_damage_sprite(now, false, false);
      if (before >= 0) apply_damage_sprite(before, true, replacement);
    }
  }
  // The field is a byte, so hit points above the maximum, which make d negative, are stored as 0.
  damage_percent = uint8_t(std::max(0, std::min(255, d)));
}

// Adds up the attack amounts and scales the sum; here neither the kind of attack nor the attacker
// matters. Amounts 5 and 3 at a multiplier of 1.5 make 12. A null list or a count of 0 makes 0.
float KVO_Static_Object::calculate_damage(int32_t count, const KVO_Attack_Entry* attacks, float multiplier,
                                          KVO_Static_Object*) {
  float sum = 0;
  for (int32_t i = 0; attacks && i < count; ++i) sum += float(attacks[i].amount);
  return multiplier * sum;
}

void KVO_Static_Object::take_damage(int32_t count, const KVO_Attack_Entry* attacks, float multiplier,
                                    KVO_Static_Object* attacker) {
  combat_absorb_hit(calculate_damage(count, attacks, multiplier, attacker), shield, hit_points, shield_flash);
  // This has to follow the hit, since it judges the hit points that are left.
  finish_hit();
}

void KVO_Static_Object::finish_hit() {
  // A fraction below one whole point counts as nothing left, so 0.6 becomes 0. The state is not
  // changed here.
  if (hit_points < 1) {
    hit_points = 0;
    set_asleep(0);
  }
  if (master && master->damage_sound) {
    int32_t pan = 0, volume = 0;
    const bool audible = get_sound_pan_volume(pan, volume);
    play_logic_sound(master->damage_sound, pan, volume, audible);
  }
}

// Adds or takes hit points and returns true when the maximum is reached. A negative amount cannot
// finish the object off: 5 with -10 added stops at 1. The damage sprites are not refreshed here.
bool KVO_Static_Object::add_hit_points(float a) {
  hit_points += a;
  if (a < 0 && hit_points < 1) hit_points = 1;
  if (master && hit_points >= float(master->hit_points)) {
    hit_points = float(master->hit_points);
    return true;
  }
  return false;
}

void KVO_Static_Object::kill() {
  if (state > 6) return;
  // Leaving first keeps the dead object out of its container's contents list.
  leave_container();
  if (owner && (selected & 1)) owner->unselect_object(this);
  hit_points = 0;
  set_asleep(0);
  set_state(STATE_DEAD);
}

// Takes the hit points and the selection away as kill does, but leaves the state and the container
// alone.
void KVO_Static_Object::clear_hit_points() {
  if (owner && (selected & 1)) owner->unselect_object(this);
  set_asleep(0);
  hit_points = 0;
}

KVO_Static_Object* KVO_Static_Object::create_dead_object() {
  if (!master || master->dead_id < 0 || !owner) return nullptr;
  // The prototype comes from the owner's own table, so the remains follow that player's version of
  // it. This object itself is left unchanged.
  KVO_Master_Static_Object* dead = owner->get_master(master->dead_id);
  return dead ? dead->make_object(owner, x, y, z) : nullptr;
}

// ---- technology effects ----------------------------------------------------------------------------

namespace {
// Limits the value to the 16-bit range before the cast, so 40000 gives 32767 and does not wrap
// round to a negative number.
int16_t to_short(float v) { return int16_t(std::max(-32768, std::min(32767, sprite_float_to_int(v)))); }
}  // namespace

// Fits this object to a prototype value that is about to become v. It reads the old value from the
// prototype, so it must run before the prototype is changed.
void KVO_Static_Object::set_attribute(float v, uint8_t code) {
  if (!master) return;
  if (code == 0) {
    // Here v is the new maximum and the object keeps its share: 30 of 40 with v 60 gives 45.
    if (master->hit_points != 0) hit_points = float(to_short(v * hit_points / float(master->hit_points)));
  } else if (code == 1) {
    if (tile && state == STATE_ALIVE) {
      // The old sight is taken off before the new radius goes on, so that the two do not overlap
      // in the owner's sight.
      hide_sight(owner, 0, -1, 0);
      reveal_sight(owner, 0, sprite_float_to_int(v), 0);
    }
  } else if (code == 21) {
    const Storage_Entry& e = master->storage[0];
    if (e.mode == 2 && e.attribute >= 0 && owner) {
      // The owner loses the old amount and gains the new one: with 4 stored and v 10 the attribute
      // rises by 6.
      owner->add_attribute(e.attribute, -e.amount);
      owner->add_attribute(e.attribute, v);
    }
  }
}

// As set_attribute, but v is a difference: a maximum of 40 with v 20 counts as 60, and the line of
// sight grows by v.
void KVO_Static_Object::add_attribute(float v, uint8_t code) {
  if (!master) return;
  if (code == 0) {
    if (master->hit_points != 0)
      hit_points = float(to_short((v + float(master->hit_points)) * hit_points / float(master->hit_points)));
  } else if (code == 1 && tile && state == STATE_ALIVE) {
    hide_sight(owner, 0, -1, 0);
    reveal_sight(owner, 0, sprite_float_to_int(v + master->line_of_sight), 0);
  }
}

void KVO_Static_Object::multiply_attribute(float v, uint8_t code) {
  if (!master) return;
  if (code == 0) {
    // The maximum cancels out of the share, so it is not needed and a maximum of 0 needs no test.
    // 30 hit points at v 1.5 come to 45, before the added half.
    hit_points = float(to_short(v * hit_points + 0.5f));
  } else if (code == 1 && tile && state == STATE_ALIVE) {
    hide_sight(owner, 0, -1, 0);
    reveal_sight(owner, 0, sprite_float_to_int(v * master->line_of_sight), 0);
  }
}

void KVO_Static_Object::set_resource(int16_t type, float amount) {
  resource_type = type;
  resource_amount = amount;
}

// Adds to the held amount, or replaces it when add is 0. With cap set the result stops at the
// carry capacity: 8 plus 5 with room for 10 gives 10. There is no lower limit, and the resource
// type stays.
void KVO_Static_Object::change_resource(float amount, int add, int cap) {
  resource_amount = add ? resource_amount + amount : amount;
  if (cap && master && resource_amount > float(master->carry_capacity)) resource_amount = float(master->carry_capacity);
}

// ---- owners and prototypes -----------------------------------------------------------------------------

namespace {
// The sprite of the new prototype in the role the current sprite has in the old one.
KVO_Sprite* same_role(KVO_Sprite* current, const KVO_Master_Static_Object& from, const KVO_Master_Static_Object& to,
                      bool keep_other) {
  // A sprite that serves several roles counts as the standing one, since that is tested first. A
  // null sprite matches no role and falls to the last line.
  if (current && current == from.get_standing_sprite()) return to.get_standing_sprite();
  if (current && current == from.get_dying_sprite()) return to.get_dying_sprite();
  if (current && current == from.get_decay_sprite()) return to.get_decay_sprite();
  return keep_other ? current : to.get_standing_sprite();
}
}  // namespace

void KVO_Static_Object::change_owner(KVO_Player* to) {
  if (!to || !master) return;
  KVO_Master_Static_Object* m = to->get_master(master->id);
  // A player without this prototype cannot take the object, and nothing has been changed yet at
  // this point.
  if (!m) return;
  if (owner && (selected & 1)) owner->unselect_object(this);
  // Storage, sight and list entry are all taken from the old owner while owner and master still
  // name the old ones.
  remove_living_storage_from_owner();
  if (state == STATE_ALIVE) hide_sight(owner, 0, -1, 0);
  // A building still going up holds no completed count, so it moves none: the old owner gets
  // back what the removal takes off, and the new one gives up what the entry adds.
  const bool unfinished = state == STATE_BUILDING;
  if (owner) {
    owner->remove_object(this, in_resting_list(), ghost, list_slot);
    if (unfinished) owner->add_built_object_count(master->id, 1);
  }
  // The slot belongs to the new owner's list, and the next removal will need it.
  list_slot = to->add_object(this, in_resting_list(), ghost);
  if (unfinished) to->add_built_object_count(master->id, -1);
  KVO_Master_Static_Object* old = master;
  KVO_Sprite* s = same_role(sprite, *old, *m, false);
  master = m;
  set_sprite(s);
  owner = to;
  hit_points = rescale(hit_points, float(old->hit_points), float(m->hit_points));
  // Sight and storage are given only now, when owner and master are both the new ones.
  if (state == STATE_ALIVE) reveal_sight(owner, 0, -1, 0);
  add_storage_to_owner();
  notify(id, id, 523, to->player_number, 0, 0);
}

void KVO_Static_Object::change_master(KVO_Master_Static_Object* m) {
  if (!m || !master || state > 2) return;
  remove_living_storage_from_owner();
  const float old_hp = hit_points;
  const float old_max = float(master->hit_points);
  // Full hit points bring the damage to 0, so the refresh takes off the old prototype's damage
  // sprites while its table is still at hand.
  hit_points = old_max;
  if (state == STATE_ALIVE) update_damage_sprites();
  if (tile) hide_sight(owner, 0, -1, 0);
  // The counts follow the object to its new prototype, or its death would later be taken off
  // a count it never added to. A building still going up holds no completed count yet.
  const bool counted_built = state != STATE_BUILDING;
  if (owner) {
    owner->add_object_count(master->id, -1);
    if (counted_built) owner->add_built_object_count(master->id, -1);
  }
  master = m;
  if (owner) {
    owner->add_object_count(master->id, 1);
    if (counted_built) owner->add_built_object_count(master->id, 1);
  }
  if (tile) reveal_sight(owner, 0, -1, 0);
  if (tile) set_position(x, y, z);   // the obstruction entry follows the new footprint
  // The standing sprite must be set before the last refresh, because a damage stage with flag 2
  // may replace it.
  set_sprite(m->get_standing_sprite());
  hit_points = rescale(old_hp, old_max, float(m->hit_points));
  if (state == STATE_ALIVE) update_damage_sprites();
  if (owner)
    for (const Storage_Entry& e : m->storage)
      if (e.mode == 2 && e.attribute >= 0) owner->add_attribute(e.attribute, e.amount);
}

// Fits sight, sprite and hit points to m, yet the object still points to its old prototype on
// return.
void KVO_Static_Object::replace_master(KVO_Master_Static_Object* m) {
  if (!m || !master) return;
  if (tile && state == STATE_ALIVE) {
    hide_sight(owner, 0, -1, 0);
    reveal_sight(owner, 0, sprite_float_to_int(m->line_of_sight), 0);
  }
  const float old_hp = hit_points;
  const float old_max = float(master->hit_points);
  hit_points = old_max;
  if (state == STATE_ALIVE) update_damage_sprites();
  // A sprite outside the three known roles is kept, unlike in change_owner.
  set_sprite(same_role(sprite, *master, *m, true));
  hit_points = rescale(old_hp, old_max, float(m->hit_points));
  KVO_Master_Static_Object* old = master;
  // The refresh reads its table and maximum through master, so m stands in for the length of that
  // call.
  master = m;
  update_damage_sprites();
  master = old;
}
