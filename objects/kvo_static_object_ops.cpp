// The root answers of the object operation table: class and prototype tests, shields,
// concealment, cover, facing a direction, and carrying other objects.
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "media/kvo_object_sprite_list.h"
#include "media/kvo_sprite.h"
#include "objects/kvo_object_host.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "units/groups/kvo_formation.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"

namespace {
bool one_of(int32_t v, std::initializer_list<int32_t> list) {
  return std::find(list.begin(), list.end(), v) != list.end();
}
// The -1 matches no entry in the id lists below, so an object without a prototype fails those
// tests.
int32_t master_id(const KVO_Static_Object& o) { return o.master ? o.master->id : -1; }
int32_t object_class(const KVO_Static_Object& o) { return o.master ? o.master->unit_class : -1; }
uint32_t master_flags(const KVO_Static_Object& o) { return o.master ? o.master->flags : 0; }
// A missing owner or an index past the end reads as 0, which the callers' tests for a value above
// 0 take as not having the ability.
float owner_attribute(const KVO_Static_Object& o, size_t n) {
  return (o.owner && n < o.owner->attributes.size()) ? o.owner->attributes[n] : 0;
}
// A player counts as its own ally here, and no player at all counts as nobody's.
bool treats_as_ally(KVO_Player* p, int32_t n) { return p && (p->player_number == n || p->is_ally(n)); }
// The last character of the standing sprite's name.
char sprite_tail(const KVO_Static_Object& o) {
  KVO_Sprite* s = o.master ? o.master->get_standing_sprite() : nullptr;
  return (s && !s->name.empty()) ? s->name.back() : 0;
}
// Off the map, or with no function installed, the mask is empty, as if no player had marked the
// spot. The position is cut to whole tiles, so 2.9 reads tile 2.
uint32_t tile_mask(const std::function<uint32_t(int32_t, int32_t)>& f, const KVO_Static_Object& o) {
  return (f && o.tile) ? f(int32_t(o.x), int32_t(o.y)) : 0;
}
// Whether a mask of player bits (bit p-1) holds the player or, with allies, one of its allies.
bool mask_holds(uint32_t mask, KVO_Player* p, bool allies) {
  if (!p) return false;
  // A mask of 5 has bits 0 and 2 set and so names players 1 and 3. Player 0 has no bit and can
  // never match by its own number.
  for (int32_t n = 1; n <= 8; ++n)
    if ((mask >> (n - 1)) & 1)
      if (n == p->player_number || (allies && p->is_ally(n))) return true;
  return false;
}
}  // namespace

int32_t KVO_Static_Object::get_player_color() {
  const int32_t c = object_class(*this);
  // Only classes 14 and 58 follow the owner's present colour; other objects keep the one stored in
  // them.
  if (c != 14 && c != 58) return colour;
  return owner ? owner->get_color_id() : colour;
}

bool KVO_Static_Object::is_drop_site_master() { return one_of(master_id(*this), {68, 319, 323, 562, 584}); }
bool KVO_Static_Object::is_military_class() {
  const int32_t c = object_class(*this);
  return one_of(c, {11, 13, 15, 16, 17, 43, 44, 59}) || (c >= 32 && c <= 40) || (c >= 46 && c <= 57);
}
bool KVO_Static_Object::is_worker_class() { return one_of(object_class(*this), {12, 14, 45, 58}); }
bool KVO_Static_Object::in_master_list_1() { return one_of(master_id(*this), {1203, 1363, 1365}); }
bool KVO_Static_Object::in_master_list_2() { return one_of(master_id(*this), {822, 1249, 1364}); }
bool KVO_Static_Object::in_master_list_3() {
  return one_of(master_id(*this), {126, 812, 998, 1033, 1129, 1197, 1250, 1251, 1252});
}
bool KVO_Static_Object::in_master_list_4() {
  const int32_t copy = master ? master->base_id : -1;
  // Either the base id or the prototype's own id may match, so prototypes that share a listed base
  // id are included.
  return one_of(copy, {52, 180, 183, 204, 232, 239}) || one_of(master_id(*this), {1075, 1076});
}
bool KVO_Static_Object::in_master_list_5() {
  const int32_t copy = master ? master->base_id : -1;
  return one_of(copy, {89, 115, 125, 134, 136, 140}) || one_of(master_id(*this), {1077, 1080, 1082, 1084, 1085});
}
bool KVO_Static_Object::in_class_list_3() { return one_of(object_class(*this), {11, 32, 36, 43, 49}); }

// ---- shields -----------------------------------------------------------------------------------

bool KVO_Static_Object::can_charge_shield() {
  if (master_flags(*this) & (1u << 6)) return true;
  const int32_t c = object_class(*this);
  if (c == 6) return false;
  // For these classes the owner's attribute decides alone, so standing in a covered place does not
  // help them.
  if (c == 48 || c == 43) return owner_attribute(*this, 38) > 0 && master_id(*this) != 1273;
  if (master_id(*this) == 4 || master_id(*this) == 977) return owner_attribute(*this, 51) > 0;
  return mask_holds(tile_mask(kvo_object_host().coverage_mask, *this), owner, true);
}

// Turns elapsed time into whole charging steps and keeps the remainder in shield_clock, which
// decay_shield also uses. Attribute 25 is the length of a step in seconds.
void KVO_Static_Object::charge_shield() {
  const float interval = owner_attribute(*this, 25);
  // An interval of 0 would never use up the clock, and the loop below would fill the shield in a
  // single call.
  if (!(interval > 0) || !master) return;
  KVO_Game_World* w = world();
  shield_clock += w ? w->get_step_seconds() : 0;
  const float top = float(master->hit_points);
  while (shield_clock >= interval && shield < top) {
    shield_clock -= interval;
    // The gain grows with the shield and is chosen anew for each step. With an interval of 0.5 and
    // 1.2 on the clock there are two steps: 98 becomes 100, then 104, and 0.2 is left.
    shield += shield < 100 ? 2 : shield < 1000 ? 4 : shield < 2000 ? 8 : shield < 3000 ? 12 : shield < 4000 ? 16 : 20;
    if (shield >= top) shield = top;
  }
}

// Takes attribute 26 off the shield for each second that has passed. With a decay of 3, a shield
// of 5 and 2.5 on the clock, the shield goes to 2 and then to 0, and 0.5 stays on the clock.
void KVO_Static_Object::decay_shield() {
  const float decay = owner_attribute(*this, 26);
  if (!(decay > 0) || shield < 0) return;
  KVO_Game_World* w = world();
  shield_clock += w ? w->get_step_seconds() : 0;
  while (shield_clock > 1) {
    shield_clock -= 1;
    shield -= decay;
    if (shield < 0) {
      shield = 0;
      break;
    }
  }
}

// ---- concealment, cover, marks -------------------------------------------------------------------

bool KVO_Static_Object::is_concealed_from(int32_t p) {
  const uint32_t detection = tile_mask(kvo_object_host().detection_mask, *this);
  KVO_Game_World* w = world();
  KVO_Player* viewer = w ? w->get_player(p) : nullptr;
  const int32_t mine = owner ? owner->player_number : -1;
  if (p != mine) {
    // One of the viewer's allies detecting the object is enough.
    if (viewer && mask_holds(detection, viewer, true)) return false;
  } else {
    // For the owner the question is turned round: the object stops counting as concealed once a
    // player who is not an ally detects it.
    for (int32_t n = 1; n <= 8; ++n)
      if (((detection >> (n - 1)) & 1) && !treats_as_ally(owner, n)) return false;
  }
  if (master_flags(*this) & (1u << 2)) return true;
  return in_master_list_5() && owner_attribute(*this, 56) > 0;
}

// The ability comes from the prototype's flag, or from one of two owner attributes, depending on
// the class.
bool KVO_Static_Object::has_class_ability() {
  if (master_flags(*this) & (1u << 3)) return true;
  const int32_t c = object_class(*this);
  if ((c == 50 || c == 51) && owner_attribute(*this, 58) > 0) return true;
  return one_of(c, {11, 13, 15, 16}) && owner_attribute(*this, 23) > 0;
}

bool KVO_Static_Object::is_shown_to(int32_t p) {
  const int32_t mode = kvo_object_host().game_mode;
  // This stands before the owner test, so outside mode 7 a prototype with bit 7 is hidden even
  // from its owner.
  if (mode != 7 && (master_flags(*this) & (1u << 7))) return false;
  if (mode == 7 || (owner && owner->player_number == p)) return true;
  return !is_concealed_from(p);
}

bool KVO_Static_Object::is_covered(int with_allies) {
  // These prototypes and classes count as covered wherever they are; the others need a mark on
  // their tile by the owner or, if asked for, an ally.
  if (one_of(master_id(*this), {109, 82, 50}) || one_of(object_class(*this), {34, 36, 10, 9})) return true;
  return mask_holds(tile_mask(kvo_object_host().owner_mark_mask, *this), owner, with_allies != 0);
}

bool KVO_Static_Object::in_master_list_6() {
  return one_of(master_id(*this), {45, 49, 68, 84, 87, 101, 103, 104, 209, 317, 319, 323, 335, 562, 584});
}

bool KVO_Static_Object::is_marked_kind_a() {
  // For class 58 the last character of the standing sprite's name decides and the flag is not
  // read. A name ending in 3 is of kind a and not of kind b. Without a standing sprite the flag
  // bit is used.
  if (object_class(*this) == 58 && master && master->get_standing_sprite()) {
    const char c = sprite_tail(*this);
    return c == '1' || c == '3' || c == '4' || c == '5';
  }
  return (master_flags(*this) >> 4) & 1;
}

bool KVO_Static_Object::is_marked_kind_b() {
  const int32_t cl = object_class(*this);
  // Class 14 goes by the sprite name here, while kind a reads its flag.
  if ((cl == 58 || cl == 14) && master && master->get_standing_sprite()) {
    const char c = sprite_tail(*this);
    return c == '2' || c == '6';
  }
  return (master_flags(*this) >> 5) & 1;
}

bool KVO_Static_Object::is_damaged() { return master && hit_points < float(master->hit_points); }

bool KVO_Static_Object::is_damaged_ally_kind_b(int32_t p) {
  // Alliance is asked from the owner's side: p must be the owner or a player the owner counts as
  // an ally.
  return is_marked_kind_b() && is_damaged() && treats_as_ally(owner, p) && state == STATE_ALIVE;
}
bool KVO_Static_Object::is_damaged_ally_other_kind(int32_t p) {
  return !is_marked_kind_b() && is_damaged() && treats_as_ally(owner, p) && state == STATE_ALIVE;
}

float KVO_Static_Object::get_search_radius() { return master ? master->line_of_sight : 0; }

const void* KVO_Static_Object::get_sight_shape() { return nullptr; }

int32_t KVO_Static_Object::get_visibility_for(KVO_Player* p) {
  if (!p) return 0;
  return object_visibility(p, int32_t(x), int32_t(y));
}

// ---- facing a direction ------------------------------------------------------------------------------

void KVO_Static_Object::set_orientation(const KVO_Object_Vector& forward, const KVO_Object_Vector&) {
  float fx = forward.x, fy = forward.y;
  const float len = std::sqrt(fx * fx + fy * fy);
  // A vector without length has no direction, so the facet stays as it was.
  if (!(len > 0)) return;
  fx /= len;
  fy /= len;
  const float r = 0.70710677f;
  const float dot = fx * r + fy * r;
  float a;
  if (dot == 1.0f) a = 0;
  else if (dot == -1.0f) a = 3.14159265f;
  else a = std::acos(std::max(-1.0f, std::min(1.0f, dot)));
  // Sprites with fewer than 9 facets, and objects without a sprite, are counted in 8 directions.
  const int32_t n = (sprite && sprite->facet_count >= 9) ? sprite->facet_count : 8;
  int32_t k = int32_t(std::floor(a / (6.2831855f / float(n)) + 0.5f));
  // The middle component of forward x reference: z*rx - x*rz, with the altitude 0.
  const float cross_middle = fy * r - fx * r;
  // The angle only runs from 0 to half a turn, so the sign of the cross product tells the side,
  // and one side is counted back from n.
  if (cross_middle < 0) k = n - k;
  // A tiny angle on the negative side gives n - 0, which is facet 0 again.
  if (k == n) k = 0;
  set_facet(uint8_t(k));
}

// ---- carrying ------------------------------------------------------------------------------------------

bool KVO_Static_Object::has_room_for(KVO_Static_Object* other) {
  // What the newcomer carries counts too: with 3 inside it needs 4 places, so a container for 10
  // takes it at 6 but not at 7.
  const int32_t needed = 1 + (other ? other->get_contained_count() : 0);
  return master && int32_t(master->garrison_capacity) >= needed + get_contained_count();
}

// Moves the object off the map or out of another container and into this one. The refusals all
// come before the first change, so a result of 0 leaves the object as it was.
int KVO_Static_Object::enter_object(KVO_Static_Object* into, int forced) {
  if (!into || into == this) return 0;
  // No object ends up inside itself (a saved game can name any container).
  for (KVO_Static_Object* c = into->container; c; c = c->container)
    if (c == this) return 0;
  // Forcing skips only the test for room, never the test for a loop of containers.
  if (!forced && !into->has_room_for(this)) return 0;
  // An object has one container pointer, so it must leave the old contents list before it joins a
  // new one.
  if (container) leave_container();
  if (tile) {
    // Sight has to go while the object is still on its tile; once tile is null the object counts
    // as off the map.
    hide_sight(owner, 0, -1, 0);
    KVO_Game_World* w = world();
    if (w && w->map) w->map->remove_tile_object(tile, this);
    tile = nullptr;
  }
  if (master) object_remove_obstruction(this, master->movement_layer == 1);
  if (is_in_formation()) {
    if (KVO_Formation* f = world()->get_formation(formation_id)) f->remove_member(id);
    clear_path();
  }
  into->add_contained(this);
  if (owner) owner->unselect_object(this);
  return 1;
}

// Only ends the link between the two objects. It does not put the object back on a tile.
void KVO_Static_Object::leave_container() {
  if (container) container->remove_contained(this);
}

// Links both sides: the list entry here and the pointer in the other object. Room, loops and an
// earlier container are not looked at, as enter_object has dealt with them. The list is made on
// first use.
void KVO_Static_Object::add_contained(KVO_Static_Object* other) {
  if (!other) return;
  if (!contents) contents = make_contents_list();
  contents->add(other);
  other->container = this;
  // The carried object takes the position at the time of entry, so its coordinates name the
  // container's place.
  other->x = x;
  other->y = y;
}

void KVO_Static_Object::remove_contained(KVO_Static_Object* other) {
  if (!other) return;
  if (contents) contents->remove(other);
  other->container = nullptr;
}

// Counts direct contents only, and a list that was never made counts as empty.
int32_t KVO_Static_Object::get_contained_count() { return contents ? contents->count : 0; }
