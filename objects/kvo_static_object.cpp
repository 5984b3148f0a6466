// The static object's life: construction, setup and reuse, the per-step update and its
// states, placing on the map, sight, the saved record, removal and destruction, and the
// unit log.
#include "objects/kvo_static_object.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "app/core/random.h"
#include "media/kvo_object_sprite_list.h"
#include "media/kvo_sound.h"
#include "media/kvo_sprite.h"
#include "objects/kvo_action_object.h"
#include "objects/kvo_animated_object.h"
#include "objects/kvo_combat_object.h"
#include "objects/kvo_missile_object.h"
#include "objects/kvo_doppleganger_object.h"
#include "objects/kvo_moving_object.h"
#include "objects/kvo_object_host.h"
#include "objects/kvo_object_list.h"
#include "objects/vorsk_combat_object.h"
#include "objects/vorsk_static_object.h"
#include "platform/files.h"
#include "units/groups/kvo_formation.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"

KVO_Player* kvo_loading_player = nullptr;

// Returns a reference to one shared factory, set to kvo_make_object at the first call. Assigning
// through the reference replaces the factory for every later caller.
KVO_Object_Factory& kvo_object_factory() {
  static KVO_Object_Factory factory = kvo_make_object;
  return factory;
}

// Gives null without a master or a player. A code with no case of its own, such as 20, gives an
// animated object, so this function never refuses a code.
KVO_Static_Object* kvo_make_object(int type_code, KVO_Master_Static_Object* m, KVO_Player* p, float x, float y,
                                   float z) {
  if (!m || !p) return nullptr;
  switch (type_code) {
    case 10: return new KVO_Static_Object(m, p, x, y, z, 1);
    case 15: return new VORSK_Static_Object(m, p, x, y, z, 1);
    case 25: return new KVO_Doppleganger_Object(m, p, x, y, z, 1, nullptr);
    case 30: return new KVO_Moving_Object(m, p, x, y, z, 1);
    case 40: return new KVO_Action_Object(m, p, x, y, z, 1);
    case 50: return new KVO_Combat_Object(m, p, x, y, z, 1);
    case 60: return new KVO_Missile_Object(m, p, x, y, z, 1);
    case 70:
    case 80: return vorsk_make_object(type_code, m, p, x, y, z);
    default: return new KVO_Animated_Object(m, p, x, y, z, 1);
  }
}

// ---- construction --------------------------------------------------------------------------

void KVO_Static_Object::clear_fields() {
  // Runs before anything else in the constructors, because setup() deletes contents and
  // set_sprite() compares with sprite and tests attached_sprites. Those pointers must hold null,
  // not leftover memory, by then.
  colour = 0;
  shield_clock = shield_flash = 0;
  id = -1;
  master = nullptr;
  owner = nullptr;
  sprite = previous_sprite = nullptr;
  attached_sprites = nullptr;
  tile = nullptr;
  container = nullptr;
  contents = nullptr;
  draw_x = draw_y = ground_x = ground_y = 0;
  hit_points = shield = 0;
  damage_percent = facet = marks = 0;
  x = y = z = 0;
  resource_amount = 0;
  state = STATE_ALIVE;
  asleep = ghost = asleep_pending = 0;
  resource_type = -1;
  type_code = 10;
  hold_count = 0;
  main_entry = extra_entries = nullptr;
  list_slot = 0;
  command_group_count = command_group_capacity = 0;
  reserved = 0;
  unit_ai = nullptr;
  zone_map_index = -1;
  ai_mark = 0;
  formation_id = -1;
  obstruction_handed_over = 0;
}

KVO_Static_Object::KVO_Static_Object() { clear_fields(); }

// With flag 0 the object stays cleared apart from its colour: no id, no tile, in no list. A call
// made from a constructor runs this class's setup(), even while an object of a derived class is
// being built.
KVO_Static_Object::KVO_Static_Object(KVO_Master_Static_Object* m, KVO_Player* p, float nx, float ny, float nz,
                                     int flag) {
  clear_fields();
  colour = p ? p->get_color_id() : 0;
  if (flag) setup(m, p, nx, ny, nz);
}

KVO_Static_Object::KVO_Static_Object(KVO_Byte_Reader& in, KVO_Game_World* w, int flag) {
  clear_fields();
  if (flag) load(in, w);
}

// The world is reached only through the owner. Once owner is null, the map, the id lookup and the
// formations are out of reach too, so teardown code must fetch them before it clears owner.
KVO_Game_World* KVO_Static_Object::world() const { return owner ? owner->world : nullptr; }

namespace {
KVO_Map* map_of(const KVO_Static_Object& o) {
  KVO_Game_World* w = o.world();
  return w ? w->map.get() : nullptr;
}
bool is_local(KVO_Player* p) { return p && p->world && p->player_number == p->world->local_player; }
}  // namespace

// ---- setup and reuse ---------------------------------------------------------------------------

void KVO_Static_Object::random_start_facet() {
  // Draws from the game's generator only for a sprite with the flag, so an unflagged sprite leaves
  // the random sequence alone. With 8 facets a draw of 16384 gives 4; a draw of 32767 gives 8,
  // which the clamp brings back to 7.
  if (!sprite || !(sprite->flags & KVO_Sprite::FLAG_RANDOM_FACET) || sprite->facet_count <= 0) return;
  int32_t f = skarn_rand() * sprite->facet_count / 32767;
  if (f > sprite->facet_count - 1) f = sprite->facet_count - 1;
  facet = uint8_t(f);
}

// Fills in a new object and enters it in the world. The order matters: owner comes first because
// world() needs it, the id comes before placing because the sight calls pass it on, and the sprite
// comes before the random facet because set_sprite() resets the facet.
int KVO_Static_Object::setup(KVO_Master_Static_Object* m, KVO_Player* p, float nx, float ny, float nz) {
  type_code = 10;
  owner = p;
  master = m;
  tile = nullptr;
  container = nullptr;
  // Frees only the list. The objects it pointed to are not deleted, since a pointer list does not
  // own them.
  delete contents;
  contents = nullptr;
  hit_points = m ? float(m->hit_points) : 0;
  shield = 0;
  // An object with hit points starts in the resting list; one without starts in the active list
  // and is stepped from the beginning.
  asleep = hit_points > 0 ? 1 : 0;
  ghost = (m && m->type_code == 25) ? 1 : 0;
  x = y = -999;
  z = 0;
  draw_x = draw_y = ground_x = ground_y = 0;
  facet = marks = hold_count = damage_percent = asleep_pending = reserved = 0;
  shield_clock = shield_flash = 0;
  state = STATE_ALIVE;
  resource_type = -1;
  resource_amount = 0;
  // The object carries a single resource. The loop does not stop at a match, so with several mode
  // 0 entries the last one counts.
  if (m)
    for (const Storage_Entry& e : m->storage)
      if (e.mode == 0 && e.attribute != -1) {
        resource_type = e.attribute;
        resource_amount = e.amount;
      }
  add_storage_to_owner();
  KVO_Game_World* w = world();
  if (w) id = (m && m->recycle_flag) ? w->next_negative_object_id() : w->next_object_id();
  x = nx;
  y = ny;
  z = nz;
  attached_sprites = nullptr;
  set_sprite(m ? m->get_standing_sprite() : nullptr);
  previous_sprite = nullptr;
  random_start_facet();
  // tile is still null here, so this call always counts as a change of tile where there is a map:
  // the object is added to the tile and its sight is revealed.
  set_position(nx, ny, nz);
  // The slot must be kept, because every later removal hands it back to the owner together with
  // the list flags.
  if (owner) list_slot = owner->add_object(this, asleep, ghost);
  KVO_Object_Host& h = kvo_object_host();
  if (!h.generating_map && h.object_sounds && m && m->creation_sound)
    play_logic_sound(m->creation_sound, 0, 0, is_local(owner));
  command_group_count = 0;
  return 1;
}

// Sets up an existing object again under the id it already has. Unlike setup() it leaves contents
// and attached_sprites as they are; remove_from_world() deletes the contents list and empties the
// sprite list before it parks an object.
void KVO_Static_Object::reinitialize(KVO_Master_Static_Object* m, KVO_Player* p, float nx, float ny, float nz) {
  const int32_t kept_id = id;
  type_code = 10;
  owner = p;
  master = m;
  colour = p ? p->get_color_id() : 0;
  tile = nullptr;
  container = nullptr;
  hit_points = m ? float(m->hit_points) : 0;
  shield = 0;
  asleep = hit_points > 0 ? 1 : 0;
  ghost = (m && m->type_code == 25) ? 1 : 0;
  x = y = -999;
  z = 0;
  draw_x = draw_y = ground_x = ground_y = 0;
  facet = marks = hold_count = damage_percent = asleep_pending = reserved = 0;
  shield_clock = shield_flash = 0;
  list_slot = 0;
  main_entry = extra_entries = nullptr;
  state = STATE_ALIVE;
  resource_type = -1;
  resource_amount = 0;
  if (m)
    for (const Storage_Entry& e : m->storage)
      if (e.mode == 0 && e.attribute != -1) {
        resource_type = e.attribute;
        resource_amount = e.amount;
      }
  add_storage_to_owner();
  id = kept_id;
  // Cleared first because set_sprite() returns early when the sprite is unchanged. An object
  // reused with the same graphic would otherwise not get it back into its emptied attached list.
  sprite = nullptr;
  set_sprite(m ? m->get_standing_sprite() : nullptr);
  previous_sprite = nullptr;
  random_start_facet();
  set_position(nx, ny, nz);
  if (owner) list_slot = owner->add_object(this, asleep, ghost);
  KVO_Object_Host& h = kvo_object_host();
  if (!h.generating_map && h.object_sounds && m && m->creation_sound)
    play_logic_sound(m->creation_sound, 0, 0, is_local(owner));
  command_group_count = 0;
}

// The object leaves the owner's list under its old id and enters again under the new one, so the
// id never changes while it is listed. The flags are the same for both calls, so it returns to the
// same kind of list. Without an owner nothing changes.
int32_t KVO_Static_Object::renew_id() {
  if (!owner) return list_slot;
  owner->remove_object(this, in_resting_list(), ghost, list_slot);
  if (KVO_Game_World* w = world()) id = (master && master->recycle_flag) ? w->next_negative_object_id() : w->next_object_id();
  list_slot = owner->add_object(this, in_resting_list(), ghost);
  return list_slot;
}

// Modes 1 and 2 are credited to the owner, while mode 0 becomes the object's own resource in
// setup(). Mode 2 is taken back at the end of life: a mode 2 entry of 5 adds 5 now and takes 5
// away then, but a mode 1 entry of 5 stays with the owner.
void KVO_Static_Object::add_storage_to_owner() {
  if (!master || !owner) return;
  for (const Storage_Entry& e : master->storage)
    if ((e.mode == 1 || e.mode == 2) && e.attribute >= 0) owner->add_attribute(e.attribute, e.amount);
}

// Must run once per life, or the owner pays twice. set_state() calls it only when the state passes
// from below 3 to above 2; remove_from_world() and the destructor call it only while the state is
// still below 3.
void KVO_Static_Object::remove_living_storage_from_owner() {
  if (!master || !owner) return;
  for (const Storage_Entry& e : master->storage)
    if (e.mode == 2 && e.attribute >= 0) owner->add_attribute(e.attribute, -e.amount);
}

// One number is drawn and the generator is seeded with it afterwards, whether or not the sound is
// heard. Draws made during playback are wiped out that way, so the random sequence goes on the
// same for an audible and an inaudible sound. Returning early when inaudible would make the two
// differ.
void KVO_Static_Object::play_logic_sound(KVO_Sound* s, int32_t pan, int32_t volume, bool audible) {
  const int r = skarn_rand();
  if (audible && s) {
    KVO_Object_Host& h = kvo_object_host();
    if (h.play_sound) h.play_sound(s, pan, volume, get_player_color());
    else s->play(1, pan, volume, get_player_color(), -1);
  }
  skarn_srand(uint32_t(r));
}

// ---- the step ----------------------------------------------------------------------------------

int KVO_Static_Object::update() {
  KVO_Game_World* w = world();
  const float step = w ? w->get_step_seconds() : 0;
  if (shield_flash > 0) {
    shield_flash -= step;
    if (shield_flash < 0) shield_flash = 0;
  }
  if (state == STATE_ALIVE && master) {
    // Charging goes on while the shield is not above the master's hit points; a shield over that
    // limit decays even if it could be charged. With 100 hit points a shield of 100 may still
    // charge, and one of 101 decays.
    if (can_charge_shield() && !(shield > float(master->hit_points))) charge_shield();
    else if (shield > 0) decay_shield();
  }
  // Completes a rest that set_asleep() only marked. Until now the object was still in the active
  // list, which is why it is removed with 0 and added with 1. The rest of the step is skipped.
  if (asleep_pending == 1) {
    asleep_pending = 0;
    asleep = 1;
    if (owner) {
      owner->remove_object(this, 0, ghost, list_slot);
      list_slot = owner->add_object(this, 1, ghost);
    }
    return 0;
  }
  // A carried object takes no step of its own. It only follows its container into states above 2,
  // so what is inside dies along with it.
  if (container) {
    if (container->state > 2) set_state(container->state);
    return 0;
  }
  switch (state) {
    // Falls through so that standing and unfinished objects share the death test, while the damage
    // sprites are updated only for standing ones. Death comes below 1 hit point, so 0.5 left is
    // already dead.
    case STATE_ALIVE: update_damage_sprites(); [[fallthrough]];
    case STATE_BUILDING:
      if (hit_points < 1) {
        set_state(STATE_DYING);
        set_sprite(master ? master->get_dying_sprite() : nullptr);
        if (!attached_sprites) random_start_facet();
        if (master && master->dying_sound) play_logic_sound(master->dying_sound, 0, 0, is_local(owner));
      }
      break;
    case STATE_DYING:
    case STATE_REMAINS:
      // Remains holding a resource stay until it is used up; without one they move on at the next
      // update. With a positive resource_decay the amount falls by that much per second: a rate of
      // 2 and a step of 0.05 seconds take 0.1 each update. When it reaches 0, the following update
      // moves on.
      if (resource_type == -1 || resource_amount <= 0) {
        if (master && master->decay_flag) {
          set_state(STATE_DECAYING);
          set_sprite(master->get_decay_sprite());
        } else {
          set_state(STATE_DEAD);
          create_dead_object();
        }
      } else if (master && master->resource_decay > 0) {
        resource_amount -= step * master->resource_decay;
        if (resource_amount < 0) resource_amount = 0;
      }
      break;
    case STATE_DEAD: set_state(STATE_GONE); break;
    // Tells the caller that the object is finished: 2 when its master is recyclable, 1 otherwise.
    // Every other path returns 0.
    case STATE_GONE: return (master && master->recycle_flag) ? 2 : 1;
    default: break;
  }
  return 0;
}

void KVO_Static_Object::set_state(uint8_t s) {
  // States only move forward, except that 0 can be set from any other state. From 3 a request for
  // 2 is ignored and one for 0 is accepted.
  if (s == state || (s < state && s != 0)) return;
  // True only on the step from below 3 to above 2. All the tests from here on compare the old
  // state with the new one, so state must not be assigned until they are done.
  if (s > 2 && state < 3) {
    // Dying objects leave the selection, whatever killed them.
    if (owner && (selected & 1)) owner->unselect_object(this);
    remove_living_storage_from_owner();
    if (master && master->ghost_mode == 2) ghost_watch_on_death();
  }
  // A jump from 3 or lower to beyond 6 makes the ghosts here. For an object whose state never got
  // past 3, the destructor does it.
  if (state <= 3 && s > 6) ghost_on_death();
  // On leaving the standing state the sight circle is taken back and, for a master with line of
  // sight, only the footprint stays revealed. State 7 takes the footprint back as well. A jump
  // from standing straight to 7 therefore reveals the footprint and hides it again in the same
  // call.
  if ((s > 2 || s == 0) && state == STATE_ALIVE && tile) {
    hide_sight(owner, 0, -1, 0);
    if (master && master->line_of_sight > 0) reveal_sight(owner, 1, -1, 0);
  }
  if (state < 7 && s == 7 && tile && master && master->line_of_sight > 0) hide_sight(owner, 1, -1, 0);
  state = s;
  // Any change of state wakes a resting object, except a change to 2 or 6, so that the update can
  // carry the new state on.
  if (asleep == 1 && s != 2 && s != 6) set_asleep(0);
}

void KVO_Static_Object::set_asleep(uint8_t flag) {
  if (flag == asleep) return;
  if (flag) {
    // Going to rest is only marked here and the object stays in the active list; its next update()
    // moves it. Waking, further down, takes effect at once.
    asleep_pending = 1;
    asleep = 1;
    return;
  }
  // A rest that has not been carried out is simply cancelled. The object never left the active
  // list, so removing it from the resting list would look in the wrong place.
  if (asleep_pending == 1) {
    asleep_pending = 0;
    asleep = 0;
    return;
  }
  // The removal names the resting list and the new entry names the active one, with asleep changed
  // in between to match. The slot changes with the list.
  if (owner) owner->remove_object(this, 1, ghost, list_slot);
  asleep = 0;
  if (owner) list_slot = owner->add_object(this, 0, ghost);
}

void KVO_Static_Object::increment_hold_count() {
  // The count stops at 250 and so cannot wrap round in its byte, which would let the object rest
  // while it is still held. Each hold also wakes the object.
  if (hold_count < 250) ++hold_count;
  set_asleep(0);
}

void KVO_Static_Object::decrement_hold_count() {
  if (hold_count > 0) --hold_count;
  // Rest is allowed once no hold is left, and only for a standing object or a decaying one. A call
  // made when the count is already 0 also asks for rest.
  if (hold_count == 0 && ((state == STATE_ALIVE && hit_points >= 0) || state == STATE_DECAYING)) set_asleep(1);
}

// ---- placing ------------------------------------------------------------------------------------

void kvo_ground_offset(int shape, float fx, float fy, float& u, int& v) {
  // fx and fy are the position within the tile, from 0 to 1. u is the height of the slope at that
  // point, and v is 1 for shapes whose picture is drawn one tile half height lower. Shape 1 at
  // (0.25, 0.5) has a sum of 0.75 and gives 0.5; at (0.75, 0.5) the sum is 1.25 and it gives 0.25.
  // Unlisted shapes are flat.
  const float s = fx + fy;
  u = 0;
  v = 0;
  switch (shape) {
    case 1: u = s < 1 ? fy : 1 - fx; break;
    // The comma ends the conditional, so v becomes 1 whichever side of the colon is chosen.
    case 2: u = s < 1 ? fx : 1 - fy, v = 1; break;
    case 3: u = fx > fy ? 1 - fx : 1 - fy; break;
    case 4: u = fx > fy ? fy : fx; break;
    case 5: u = 1 - fx; break;
    case 6: u = 1 - fy, v = 1; break;
    case 7: u = fy; break;
    case 8: u = fx, v = 1; break;
    case 9: u = fx < fy ? fy - fx : 0; break;
    case 10: u = fx > fy ? fx - fy : 0, v = 1; break;
    // Shapes 9 to 12 are flat on one side of a diagonal and rise towards one corner on the other.
    // Shape 12 gives 0 at (0.25, 0.5) and 0.25 at (0.75, 0.5).
    case 11: u = s < 1 ? 1 - s : 0; break;
    case 12: u = s > 1 ? s - 1 : 0; break;
    case 13: u = s >= 1 ? fy : 1 - fx; break;
    case 14: u = s >= 1 ? fx : 1 - fy, v = 1; break;
    case 15: u = fx <= fy ? fy : fx, v = 1; break;
    case 16: u = fx <= fy ? 1 - fx : 1 - fy, v = 1; break;
    default: break;
  }
}

// Moves the object and brings its tile, sight, obstruction, height and screen offsets into line.
// Returns the height of the ground at the new place, or 0 for a carried object, which stays put,
// and where there is no usable map.
float KVO_Static_Object::set_position(float nx, float ny, float nz) {
  if (container) return 0;
  KVO_Map* map = map_of(*this);
  if (!map || map->width <= 0 || map->height <= 0) {
    set_position_fields(nx, ny, nz);
    return 0;
  }
  const float w = float(map->width), h = float(map->height);
  // Saved games can hold any bit pattern: a position that is not a number is the corner.
  if (!(nx == nx)) nx = 0;
  if (!(ny == ny)) ny = 0;
  if (nx < 0) nx = 0;
  // A position on or past the far edge is pulled just inside: on a map 120 wide it becomes
  // 119.999, in column 119.
  if (nx >= w) nx = w - 0.001f;
  if (ny < 0) ny = 0;
  if (ny >= h) ny = h - 0.001f;
  // The limit is applied again to the whole number because a float may be too coarse for the
  // 0.001: 65536 - 0.001 rounds back to 65536, which would be one column too far.
  const int32_t col = std::max(0, std::min(int32_t(nx), map->width - 1));
  const int32_t row = std::max(0, std::min(int32_t(ny), map->height - 1));
  KVO_Tile* t = map->get_tile(col, row);
  // Within the same tile the sight and the tile's object list are still right, so only the
  // coordinates change.
  if (t == tile) {
    set_position_fields(nx, ny, nz);
  } else {
    const bool had_tile = tile != nullptr;
    if (tile) map->remove_tile_object(tile, this);
    map->add_tile_object(t, this);
    // The old sight must be hidden before the coordinates change, because the circle is worked out
    // from x and y. Going from x 10.9 to 11.1 hides around column 10 and then reveals around
    // column 11. A first placement has nothing to hide.
    if (had_tile) hide_sight(owner, 0, -1, 0);
    set_position_fields(nx, ny, nz);
    tile = t;
    if (state == STATE_ALIVE) reveal_sight(owner, 0, -1, 0);
  }
  if (master && master->height > 0) object_update_obstruction(this, master->movement_layer == 1 ? 1 : 0);
  const float fx = x - float(col), fy = y - float(row);
  float u;
  int v;
  kvo_ground_offset(t->shape_type, fx, fy, u, v);
  // Elevation 2 with shape 7 and fy 0.25 gives ground at 2.25. set_altitude() then decides whether
  // z follows it, so for movement layer 0 the height passed in is replaced.
  const float g = float(t->elevation) + u;
  set_altitude(g);
  const float hw = map->tile_half_width, hh = map->tile_half_height;
  // Offsets are measured within the tile, not across the map. draw_y uses the object's own height
  // and ground_y the ground's, so they differ only when z is off the ground. With fx 0.5, fy 0.25,
  // v 0, z 2.25 and a half height of 24, draw_y is (0.75 - 2.25) * 24 = -36.
  draw_x = ground_x = int16_t(sprite_float_to_int((fx + fy) * hw));
  draw_y = int16_t(sprite_float_to_int((float(v) + fy + 1 - fx - z) * hh));
  ground_y = int16_t(sprite_float_to_int((float(v) + fy + 1 - fx - g) * hh));
  return g;
}

float KVO_Static_Object::set_altitude(float nz) {
  if (!master) return z;
  if (master->movement_layer == 0) {
    z = nz;
  } else if (master->movement_layer == 1) {
    // On layer 1 the three listed classes follow the ground exactly. The others are lifted by
    // rising ground but not lowered: z 3 stays 3 over ground at 2 and becomes 4 over ground at 4.
    const int16_t c = master->unit_class;
    if (c == 43 || c == 48 || c == 59 || nz > z) z = nz;
  }
  return z;
}

// Takes the object off the map while it stays in its owner's lists. The obstruction and the sight
// are undone before x, y and z are overwritten, because the sight is worked out from them.
void KVO_Static_Object::remove_from_map() {
  if (!tile) return;
  if (master && master->height > 0) object_remove_obstruction(this, master->movement_layer == 1);
  if (KVO_Map* map = map_of(*this)) map->remove_tile_object(tile, this);
  hide_sight(owner, 0, -1, 0);
  tile = nullptr;
  x = y = z = -1;
  if (owner) owner->unselect_object(this);
  set_group_bits(0);
}

// ---- sight -------------------------------------------------------------------------------------

namespace {
void sight(KVO_Static_Object& o, KVO_Player* p, int footprint, int32_t radius, int32_t variant, bool reveal) {
  if (!p || !o.master) return;
  if (radius == -1) radius = sprite_float_to_int(o.master->line_of_sight);
  // This applies to the footprint as well, so an object whose master has no line of sight reveals
  // nothing, not even the ground it stands on.
  if (radius <= 0) return;
  const bool local = is_local(p);
  if (footprint == 0 || o.master->id == 112) {
    object_sight_circle(p, reveal, int32_t(o.x), int32_t(o.y), radius, variant, local, o.id);
  } else if (o.master->x_radius > 0 && o.master->y_radius > 0) {
    // The far edges are drawn in by 0.01 so that a border exactly on a tile line does not count
    // the next tile: x 10.5 with radius 0.5 spans 10 to 10.99, not 11.
    const float rx = o.master->x_radius, ry = o.master->y_radius;
    object_sight_rect(p, reveal, sprite_float_to_int(o.x - rx), sprite_float_to_int(o.y - ry),
                      sprite_float_to_int(o.x + rx - 0.01f), sprite_float_to_int(o.y + ry - 0.01f), local, o.id);
  }
}
}  // namespace

void KVO_Static_Object::reveal_sight(KVO_Player* p, int footprint, int32_t radius, int32_t variant) {
  sight(*this, p, footprint, radius, variant, true);
}
void KVO_Static_Object::hide_sight(KVO_Player* p, int footprint, int32_t radius, int32_t variant) {
  sight(*this, p, footprint, radius, variant, false);
}

// ---- sprites -----------------------------------------------------------------------------------

void KVO_Static_Object::set_sprite(KVO_Sprite* s) {
  // A null sprite means the standing one. When the sprite is already shown nothing happens and the
  // facet is kept; otherwise the facet ends at 0, so callers must choose a facet after this call,
  // not before.
  if (!s && master) s = master->get_standing_sprite();
  if (s == sprite) return;
  previous_sprite = sprite;
  if (attached_sprites) {
    if (sprite) attached_sprites->remove_sprite(sprite);
    if (s) attached_sprites->add_sprite(s, 60, 0, 0, facet);
  } else if (tile && ((sprite && sprite->layer < 6) || (s && s->layer < 6))) {
    invalidate_map_area();
  }
  sprite = s;
  facet = 0;
}

void KVO_Static_Object::add_attached_sprite(KVO_Sprite* s, uint8_t order) {
  if (attached_sprites && s) attached_sprites->add_sprite(s, order, 0, 0, facet);
}
void KVO_Static_Object::remove_attached_sprite(KVO_Sprite* s) {
  if (attached_sprites && s) attached_sprites->remove_sprite(s);
}

void KVO_Static_Object::set_facet(uint8_t f) {
  if (f == facet) return;
  facet = f;
  if (attached_sprites) attached_sprites->set_facet(facet, int32_t(x), int32_t(y));
}

void KVO_Static_Object::rotate_facet(int32_t n) {
  if (!sprite || sprite->facet_count <= 0) return;
  const int32_t c = sprite->facet_count;
  // The remainder of a negative number is negative in C++, hence the added c and the second
  // remainder. From facet 1, turning by -3 among 8 facets gives -2, then 6.
  const uint8_t f = uint8_t((((int32_t(facet) + n) % c) + c) % c);
  set_facet(f);
}

KVO_Object_Sprite_List* KVO_Static_Object::make_attached_sprites() { return new KVO_Object_Sprite_List(this); }
KVO_Object_Pointer_List* KVO_Static_Object::make_contents_list() { return new KVO_Object_Pointer_List(8, 8); }

KVO_Sprite* KVO_Static_Object::get_sprite_by_index(int16_t index) {
  KVO_Game_World* w = world();
  if (!w || index < 0) return nullptr;
  return w->sprite(index);
}

int KVO_Static_Object::get_sprite_box(int16_t& l, int16_t& t, int16_t& r, int16_t& b) {
  if (!sprite) return 0;
  if (attached_sprites) return attached_sprites->get_sprite_rect(l, t, r, b, sprite, facet);
  return sprite->get_bounds(l, t, r, b, facet, 0);
}
int32_t KVO_Static_Object::get_sprite_frame() {
  return (sprite && attached_sprites) ? attached_sprites->get_frame(sprite) : 0;
}
void KVO_Static_Object::set_sprite_frame(int32_t f) {
  if (sprite && attached_sprites) attached_sprites->set_frame(sprite, f);
}

// For a random-frame sprite the id is scrambled by a multiplication that wraps at 32 bits, which
// also works for negative ids. Id 1 with 5 frames gives 2654435761 >> 16 = 40503, and 40503 % 5 =
// frame 3. Other sprites show the frame in reserved, or 0 when that is out of range.
int32_t KVO_Static_Object::drawn_frame() const {
  const int32_t frames = sprite ? sprite->frames_per_facet : 0;
  if (frames <= 1) return 0;
  // A sprite of pictures to pick from (the trees) shows one chosen by the object's id: the
  // look draws nothing from the game's generator and stays the same after a load.
  if (sprite->flags & KVO_Sprite::FLAG_RANDOM_FRAME) return int32_t((uint32_t(id) * 2654435761u >> 16) % uint32_t(frames));
  return reserved < frames ? reserved : 0;
}

void KVO_Static_Object::invalidate_map_area() {
  KVO_Map* map = map_of(*this);
  if (!map || !master) return;
  map->invalidate_rect(sprite_float_to_int(x - master->x_radius - 1),
                       sprite_float_to_int(y - master->y_radius - master->height - 1),
                       sprite_float_to_int(x + master->x_radius), sprite_float_to_int(y + master->y_radius), 1);
}

int32_t KVO_Static_Object::get_terrain() {
  KVO_Map* map = map_of(*this);
  return (map && tile) ? tile->terrain : 0;
}
int32_t KVO_Static_Object::get_master_class() { return master ? master->unit_class : -1; }
int32_t KVO_Static_Object::get_player_number() { return owner ? owner->player_number : -1; }

// ---- small queries -------------------------------------------------------------------------------

KVO_Static_Object* KVO_Static_Object::get_object_by_id(int32_t oid) {
  KVO_Game_World* w = world();
  return w ? w->get_object(oid) : nullptr;
}

// Measures the gap between the two footprints, not between centres. Centres 4 apart in x with
// radii 0.5 and 1.5 leave 2; touching or overlapping footprints give 0. A null object counts as
// far away.
float KVO_Static_Object::distance_to_object(const KVO_Static_Object* o) const {
  if (!o) return OBJECT_FAR;
  const float rx = (master ? master->x_radius : 0) + (o->master ? o->master->x_radius : 0);
  const float ry = (master ? master->y_radius : 0) + (o->master ? o->master->y_radius : 0);
  const float dx = std::max(0.0f, std::fabs(x - o->x) - rx), dy = std::max(0.0f, std::fabs(y - o->y) - ry);
  return std::sqrt(dx * dx + dy * dy);
}
float KVO_Static_Object::distance_to_point(float px, float py) const {
  const float dx = px - x, dy = py - y;
  return std::sqrt(dx * dx + dy * dy);
}

int32_t KVO_Static_Object::get_zone(float tx, float ty) {
  if (tx < 0 || ty < 0 || !master) return 0;
  return object_zone(this, int32_t(tx), int32_t(ty));
}

bool KVO_Static_Object::is_in_formation() {
  if (formation_id == -1) return false;
  KVO_Game_World* w = world();
  KVO_Formation* f = w ? w->get_formation(formation_id) : nullptr;
  return f && f->is_active();
}

void KVO_Static_Object::add_command_group_id(int32_t gid) {
  if (command_group_count >= command_group_capacity) {
    // Room grows from 24 to 48 to 96 and so on, with unused places set to -1. If memory runs out
    // the new id is dropped and the ids held so far stay intact.
    const int32_t n = command_group_capacity ? command_group_capacity * 2 : 24;
    if (n <= command_group_capacity) return;
    std::unique_ptr<int32_t[]> grown(new (std::nothrow) int32_t[size_t(n)]);
    if (!grown) return;
    for (int32_t i = 0; i < n; ++i) grown[size_t(i)] = i < command_group_count ? command_group_ids[size_t(i)] : -1;
    command_group_ids = std::move(grown);
    command_group_capacity = n;
  }
  command_group_ids[size_t(command_group_count++)] = gid;
}

bool KVO_Static_Object::matches_obstruction_kind(int32_t kind) {
  switch (kind) {
    case 1: return master && master->height > 0 && master->x_radius > 0 && master->y_radius > 0;
    case 2: return get_max_speed() == 0;
    case 3:
    case 4: return true;
    default: return false;
  }
}

// ---- the unit log --------------------------------------------------------------------------------

namespace {
// One file shared by all objects, opened at the first logged line and not closed here. A line hook
// set by the host takes precedence over it.
std::FILE* unit_log_file = nullptr;
void unit_log_write(const char* line) {
  KVO_Object_Host& h = kvo_object_host();
  if (h.unit_log_line) {
    h.unit_log_line(line);
    return;
  }
  if (unit_log_file) {
    std::fputs(line, unit_log_file);
    std::fflush(unit_log_file);
  }
}
}  // namespace

void KVO_Static_Object::log(const char* format, ...) {
  KVO_Object_Host& h = kvo_object_host();
  // Checked before any formatting, so logging costs little when it is off. A filter of -1 lets all
  // objects through; any other value picks the one object with that id.
  if (!h.unit_log || (h.unit_filter != -1 && h.unit_filter != id)) return;
  KVO_Game_World* w = world();
  char line[1200];
  if (!h.unit_log_line && !unit_log_file) {
    unit_log_file = std::fopen(platform::map_path("c:\\kelunit.txt").c_str(), "w");
    if (!unit_log_file) return;
    std::snprintf(line, sizeof line, "WORLD TIME: %ld\n", long(w ? w->time : 0));
    unit_log_write(line);
  }
  // Without a world there is no time to print, so only the id is written and the message itself is
  // dropped.
  if (!w) {
    std::snprintf(line, sizeof line, "UNIT #%5d\n", int(id));
    unit_log_write(line);
    return;
  }
  char text[1024];
  va_list args;
  va_start(args, format);
  // Longer messages are cut at 1023 characters. line is larger than text, which leaves room for
  // the id and time in front.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  std::snprintf(line, sizeof line, "UNIT #%5d (U=%ld): %s\n", int(id), long(w->time), text);
  unit_log_write(line);
}

// ---- removal and destruction ---------------------------------------------------------------------

void KVO_Static_Object::leave_everything(bool destroying) {
  // The map is fetched while owner is still set. Removal from the owner's list needs the flags and
  // slot as they were when the object was entered, so neither may be altered before this.
  KVO_Map* map = map_of(*this);
  if (owner) {
    owner->unselect_object(this);
    owner->remove_object(this, in_resting_list(), ghost, list_slot);
  }
  // A tile whose guard is set is left alone, and the object merely forgets it.
  if (tile && map && !tile->deleting_guard) map->remove_tile_object(tile, this);
  tile = nullptr;
  // When the object is destroyed, an obstruction that has been handed over stays in place. When it
  // is parked, the obstruction is removed in either case.
  if (master && (!destroying || !obstruction_handed_over)) object_remove_obstruction(this, master->movement_layer == 1);
  if (container) leave_container();
  if (contents) {
    contents->destroying = 0;
    // Carried objects are released, not deleted, starting from the last. If leave_container() did
    // not shorten the list, the entry is taken out here; otherwise the loop would never end.
    while (contents->count > 0) {
      KVO_Static_Object* o = contents->items[size_t(contents->count - 1)];
      const int32_t before = contents->count;
      o->leave_container();
      if (contents->count == before) contents->remove(o);
    }
    delete contents;
    contents = nullptr;
  }
}

// Parks an object of a recyclable master for reuse if its type code is listed, and deletes any
// other. The object may be gone on return, so callers must not touch it afterwards.
void KVO_Static_Object::remove_from_world() {
  KVO_Game_World* w = world();
  const bool can_park = master && master->recycle_flag && w &&
                        (type_code == 10 || type_code == 20 || type_code == 25 || type_code == 30 ||
                         type_code == 40 || type_code == 50 || type_code == 60);
  if (!can_park) {
    delete this;
    return;
  }
  // The storage, the lists and the map are settled while owner and master are still set. Both are
  // cleared before parking, so if the pool refuses the object, the destructor does not charge the
  // owner or leave the lists a second time.
  if (state < 3) remove_living_storage_from_owner();
  if (attached_sprites) attached_sprites->remove_all();
  leave_everything(false);
  owner = nullptr;
  command_group_count = 0;
  master = nullptr;
  if (!w->pool_object(type_code, this)) delete this;
}

KVO_Static_Object::~KVO_Static_Object() {
  // An object that died through state 7 has made its ghosts already.
  if (state <= 3) ghost_on_death();
  else leave_watch_list();
  if (owner && state < 3) remove_living_storage_from_owner();
  delete attached_sprites;
  attached_sprites = nullptr;
  KVO_Game_World* w = world();
  // The formation knows its members by id, so the object signs off by its own id. The owner and
  // its world must still exist when an object is destroyed.
  if (formation_id != -1 && w)
    if (KVO_Formation* f = w->get_formation(formation_id)) f->remove_member(id);
  leave_everything(true);
}

// ---- the saved record ------------------------------------------------------------------------------

void KVO_Static_Object::save(KVO_Byte_Writer& out) {
  // The type code goes first because the list reads it to choose the class; load() starts at the
  // byte after it. The order and width of every field must match load(). Links to other things are
  // written as ids, with -1 for none.
  out.u8(type_code);
  out.u8(uint8_t(owner ? owner->player_number : 0));
  out.i16(master ? master->id : -1);
  out.i16(sprite ? sprite->id : -1);
  out.i32(container ? container->id : -1);
  out.f32(hit_points);
  out.f32(shield);
  out.f32(shield_clock);
  // For an object held by hand the state kept aside is saved, not the one it has while held.
  out.u8(held_by_hand ? held_state : state);
  out.u8(asleep);
  out.u8(ghost);
  out.u8(asleep_pending);
  out.i32(id);
  out.u8(facet);
  out.f32(x);
  out.f32(y);
  out.f32(z);
  out.i16(draw_x);
  out.i16(draw_y);
  out.i16(ground_x);
  out.i16(ground_y);
  out.i16(resource_type);
  out.f32(resource_amount);
  out.u8(hold_count);
  out.u8(damage_percent);
  out.u8(reserved);
  out.u8(ai_mark);
  out.i32(colour);
  out.i32(command_group_count);
  for (int32_t i = 0; i < command_group_count; ++i) out.i32(command_group_ids[size_t(i)]);
  out.i32(formation_id);
  out.u8(obstruction_handed_over);
  out.u8(attached_sprites ? 1 : 0);
  if (attached_sprites) attached_sprites->save(out);
}

namespace {
// A command group never holds more ids than a game has objects.
constexpr int32_t MAX_COMMAND_GROUP = 1 << 16;
// Far beyond the largest map, and well inside what a whole number of tiles can hold.
constexpr float MAX_POSITION = 65536.0f;
}

// Reads the record after its type code. Errors only mark the reader as failed and reading goes on;
// nothing outside the object is touched until the check near the end. The container is kept as an
// id, because it may not have been loaded yet.
void KVO_Static_Object::load(KVO_Byte_Reader& in, KVO_Game_World* w) {
  type_code = 10;
  const uint8_t number = in.u8();
  const int16_t master_id = in.i16();
  const int16_t sprite_id = in.i16();
  const int32_t container_id = in.i32();
  KVO_Player* p = (kvo_loading_player && kvo_loading_player->player_number == number) ? kvo_loading_player
                  : w ? w->get_player(number) : nullptr;
  KVO_Master_Static_Object* m = p ? p->get_master(master_id) : nullptr;
  // Saved games come from other machines: a player, prototype or graphic that the world
  // does not have fails the load instead of indexing past a table.
  if (!p || !m) in.fail();
  KVO_Sprite* s = nullptr;
  if (sprite_id >= 0) {
    s = w ? w->sprite(sprite_id) : nullptr;
    if (!s) in.fail();
  }
  hit_points = in.f32();
  shield = in.f32();
  shield_clock = in.f32();
  state = in.u8();
  asleep = in.u8();
  ghost = in.u8();
  asleep_pending = in.u8();
  // The rest flags pick the list the object is in; any other value would have it removed
  // from one list and added to another, so it is a damaged record.
  if (asleep > 1 || asleep_pending > 1) in.fail();
  // A rest still waiting keeps both flags as saved (the object is in the active list until
  // its next update): a wake before then cancels it, as it would have in the saved game.
  id = in.i32();
  // -1 is refused because the record uses it for no container, so an object with that id could not
  // be told from none. Other negative ids are valid, since recyclable objects get them.
  if (id == -1 || id <= -KVO_Game_World::MAX_TABLE || id >= KVO_Game_World::MAX_TABLE) in.fail();
  facet = in.u8();
  x = in.f32();
  y = in.f32();
  z = in.f32();
  // Tile numbers are taken from the position as whole numbers: one no map can hold is damage.
  for (const float v : {x, y, z})
    if (!std::isfinite(v) || std::fabs(v) > MAX_POSITION) in.fail();
  draw_x = in.i16();
  draw_y = in.i16();
  ground_x = in.i16();
  ground_y = in.i16();
  resource_type = in.i16();
  resource_amount = in.f32();
  hold_count = in.u8();
  damage_percent = in.u8();
  reserved = in.u8();
  ai_mark = in.u8();
  colour = in.i32();
  const int32_t n = in.i32();
  if (n < 0 || n > MAX_COMMAND_GROUP) in.fail();
  command_group_count = 0;
  // The count starts at 0 because each id is appended. The loop stops as soon as the reader fails,
  // so a damaged count does not fill memory.
  for (int32_t i = 0; i < n && i < MAX_COMMAND_GROUP && in.ok(); ++i) add_command_group_id(in.i32());
  formation_id = in.i32();
  obstruction_handed_over = in.u8();
  const uint8_t has_sprites = in.u8();
  if (has_sprites > 1 || state > STATE_GONE) in.fail();
  if (has_sprites == 1 && in.ok()) {
    attached_sprites = make_attached_sprites();
    attached_sprites->load(in, w);
  }
  shield_flash = 0;
  previous_sprite = nullptr;
  tile = nullptr;
  // Shifted by one so that 0 can mean no container: -1 becomes 0 and id 57 becomes 58. The wider
  // type keeps the largest id from overflowing.
  loaded_container_id = int64_t(container_id) + 1;
  container = nullptr;
  contents = nullptr;
  marks = 0;
  sprite = s;
  if (!in.ok()) return;   // the list deletes the object; it entered nothing
  // Set only once the record is known to be good. The destructor of a failed object finds owner
  // null and so leaves the player's lists and stores alone.
  owner = p;
  master = m;
  // Every player's record carries its counts, Gaia's too: entering Gaia's objects through
  // add_object would count them a second time, so all loaded objects skip the counts.
  if (!owner->objects) owner->make_lists();
  // The same list choice as every removal makes, so no flag pattern leaves a stale entry.
  KVO_Object_List* list = in_resting_list() ? owner->sleeping_objects.get()
                          : ghost ? owner->doppleganger_objects.get()
                                  : owner->objects.get();
  list->add(this);
  w->add_object(this);
  list_slot = 0;
}

// Must wait until all objects are loaded, because the container is looked up by id in the world.
// An object whose container is not found, or will not take it, is placed on the map at its saved
// position. As tile is null, that adds it to the tile and reveals its sight if it is standing.
void KVO_Static_Object::rebuild_after_load() {
  KVO_Static_Object* c = loaded_container_id ? get_object_by_id(int32_t(loaded_container_id - 1)) : nullptr;
  loaded_container_id = 0;
  // A carried object would be placed only to be taken off the map again at once; skipping
  // that keeps its saved screen offsets, so a game saved again writes the same bytes.
  if (!c || !enter_object(c, 1)) set_position(x, y, z);
  watch_again_after_load(this);
}
