// The game building's life: construction and setup with its parts and stacks, the saved
// record, construction progress and completion, the per-step update, deletion and refund,
// and the operations that the players and the commands call.
#include "objects/vorsk_building_object.h"

#include <algorithm>
#include <cmath>

#include "objects/kvo_doppleganger_object.h"
#include "objects/kvo_object_host.h"
#include "objects/vorsk_combat_values.h"
#include "objects/vorsk_notices.h"
#include "media/kvo_sprite.h"
#include "units/actions/kvo_action_list.h"
#include "units/unit_ai/unit_ai_module.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/vorsk_master_combat_object.h"
#include "world/vorsk_player.h"

// ---- construction --------------------------------------------------------------------------

VORSK_Building_Object::VORSK_Building_Object(KVO_Master_Static_Object* m, KVO_Player* p, float x, float y, float z,
                                             int flag, int32_t plan)
    : VORSK_Combat_Object(m, p, x, y, z, 0) {
  // The base constructor gets 0 for its own flag, and the field reset runs before setup or load
  // writes anything. With flag 0 here as well, the object stays without stacks, parts and list
  // entries until someone calls setup.
  clear_building_fields();
  // Has to follow the reset, which puts plan_id back to -1; setup leaves the value alone.
  plan_id = plan;
  if (flag) {
    VORSK_Building_Object::setup(m, p, x, y, z);
    enter_ghost_list();
  }
}

VORSK_Building_Object::VORSK_Building_Object(KVO_Byte_Reader& in, KVO_Game_World* w, int flag)
    : VORSK_Combat_Object(in, w, 0) {
  clear_building_fields();
  if (flag) {
    VORSK_Building_Object::load(in, w);
    // A part is still listed at this point, because load keeps only its parent's id and
    // parent_building is null. rebuild_after_load takes it off the list again once the pointer is
    // known.
    enter_ghost_list();
  }
}

// Overwrites pointers, list marks and the queue without unlinking, leaving or refunding anything,
// so it suits only an object that is on no list and holds no parts or queued units. The three
// stacks are not touched here.
void VORSK_Building_Object::clear_building_fields() {
  spare_value = 0;
  stack_result = 0;
  held_worker_count = 0;
  parent_building = nullptr;
  parts.fill(nullptr);
  second_clock = 0;
  queue_entries.clear();
  queue_capacity = queue_entry_count = queue_total = 0;
  production_enabled = 1;
  queue_changes = production_waiting = 0;
  block_reason = -1;
  held_class28_count = spare_count = held_releasing_count = 0;
  has_gather_point = 0;
  gather_x = gather_y = gather_z = 0;
  gather_target_id = -1;
  gather_target_value = -1;
  world_list_entry = nullptr;
  build_progress = 0;
  placement_variant = 0;
  is_foundation = 0;
  command_pending = 0;
  terrain_overlay = 0;
  gate_part_position = {};
  gate_lock = 0;
  gate_positions_pending = 1;
  gate_close_timer = 0;
  // 255 stands for no terrain waiting to be painted; draw and remove_from_world use the same mark.
  pending_terrain = 255;
  dormant = 0;
  plan_id = -1;
  owner_colour = 0;
  full_sight = 0;
  ghost_entry = false;
  loaded_parent_id = 0;
  loaded_part_ids.fill(0);
}

VORSK_Master_Building_Object* VORSK_Building_Object::building_master() const {
  return dynamic_cast<VORSK_Master_Building_Object*>(master);
}

// Gives 0 when there is no game prototype. Callers take 0 as nothing to build: setup then makes
// neither a site nor a foundation, and the percentage reads 100.
float VORSK_Building_Object::construction_time() const {
  const VORSK_Master_Combat_Object* gm = game_master();
  return gm ? float(gm->work_time) : 0.0f;
}

void VORSK_Building_Object::make_stacks() {
  second_stack.reset(make_action_list());
  research_stack.reset(make_action_list());
  production_stack.reset(make_action_list());
}

void VORSK_Building_Object::clear_stacks() {
  for (auto* s : {second_stack.get(), research_stack.get(), production_stack.get()})
    if (s) s->clear();
}

int VORSK_Building_Object::setup(KVO_Master_Static_Object* m, KVO_Player* p, float x, float y, float z) {
  VORSK_Master_Building_Object* bm = dynamic_cast<VORSK_Master_Building_Object*>(m);
  const int32_t cls = m ? m->unit_class : -1;
  // Taken from the player passed in, since the base setup that installs the owner has not run yet.
  KVO_Game_World* w = p ? p->world : nullptr;
  if (m && m->id == 50 && w && w->map && values::one_of(w->map->get_terrain(int32_t(x), int32_t(y)), {32, 33, 34, 36, 47}))
    terrain_overlay = 2;
  full_sight = cls == 34 || cls == 36 ? 1 : 0;
  VORSK_Combat_Object::setup(m, p, x, y, z);
  // Set again after the base setup, so that this class's code is the one that stays; load does the
  // same after the base load.
  type_code = TYPE_CODE;
  set_state(STATE_BUILDING);
  if (owner && m) owner->add_built_object_count(m->id, -1);
  const float t = construction_time();
  if (cls == 34 || values::prototype_id(this) == 357 || values::starts_finished_marker(bm) != -1) {
    // Progress starts at the full time, so the percentage reads 100 although the state was just
    // set to STATE_BUILDING. It also keeps the building out of the foundation branch below, which
    // wants a progress of exactly 0.
    build_progress = t;
  } else {
    build_progress = 0;
    if (t > 0) {
      if (KVO_Sprite* cs = values::construction_sprite(bm)) set_sprite(cs);
      if (values::connects(bm)) update_connections(true);
      if (values::prototype_id(this) == 50) set_footprint_terrain(29);
      if (cls != 34) hit_points = 1;
    }
  }
  // An unstarted foundation stands in nobody's way until work begins.
  if (t > 0 && cls != 34 && cls != 36 && !has_private_master && build_progress == 0 && !is_foundation) {
    log("VorskBuildingObj ROO 1.");
    // The obstructions go while the prototype still carries its real height; the height is set to
    // 0 only afterwards.
    if (master && master->height > 0) {
      object_remove_obstruction(this, 0);
      object_remove_obstruction(this, 1);
    }
    // A prototype is shared by its buildings, so height and area damage may be zeroed only on a
    // private copy. If no copy can be made, the shared values stay as they are and the building
    // still becomes a foundation.
    if (make_private_master()) {
      master->height = 0;
      master->area_damage_level = 0;
    }
    // The flag also makes enter_ghost_list refuse the building, so the constructor's call after
    // setup does not list a foundation.
    is_foundation = 1;
    leave_ghost_list();
  }
  if (!values::connects(bm) && cls != 34 && cls != 36) facet = uint8_t(values::default_facet(bm));
  owner_colour = uint8_t(get_player_color());
  spare_value = 0;
  parent_building = nullptr;
  parts.fill(nullptr);
  second_clock = 0;
  if (bm && owner)
    for (size_t i = 0; i < bm->annexes.size(); ++i) {
      const Annex& a = bm->annexes[i];
      // An unused annex leaves its slot null instead of moving later ones up: parts[i] belongs to
      // annexes[i], and code that walks the parts has to expect gaps.
      if (a.id < 0) continue;
      KVO_Master_Static_Object* pm = owner->get_master(a.id);
      auto* part = pm ? dynamic_cast<VORSK_Building_Object*>(pm->make_object(owner, x + a.x, y + a.y, z)) : nullptr;
      if (!part) continue;
      parts[i] = part;
      // A part ties no tiles of its own: its main building's links cover them.
      part->set_footprint_links(false);
      // Must come after the links are cleared, because set_footprint_links returns at once for a
      // building that has a parent.
      part->parent_building = this;
      if (cls != 8) part->leave_ghost_list();
    }
  // Making the parts and clearing their links may have undone ties on tiles that the main building
  // covers too, so its own links are laid again once the last part is in place.
  if (parts[0] || parts[1] || parts[2] || parts[3]) set_footprint_links(true);
  make_stacks();
  enter_world_list();
  gate_positions_pending = 1;
  if (w && w->world_state == KVO_Game_World::STATE_SETTING_UP && owner && owner->player_number != 0 &&
      values::prototype_id(this) == 72 && kvo_object_host().game_mode != 7)
    set_dormant(1);
  return 1;
}

VORSK_Building_Object::~VORSK_Building_Object() {
  leave_ghost_list();
  if (dormant) leave_unit_visibility_list();
  // Parts can outlive their main building and the other way round, so the pointers are cut in both
  // directions. The test on the parent spares a part that points to another building by now.
  for (VORSK_Building_Object* part : parts)
    if (part && part->parent_building == this) part->parent_building = nullptr;
  if (parent_building)
    for (VORSK_Building_Object*& mine : parent_building->parts)
      if (mine == this) mine = nullptr;
  leave_world_list();
  // Does nothing for a part, whose parent_building is still set here, so the main building's links
  // survive the loss of one part.
  set_footprint_links(false);
  clear_stacks();
  // The queue is refunded, but a going building tells the game nothing any more: the game
  // may be going too.
  block_reason = -1;
  clear_queue();
}

// ---- the saved record ----------------------------------------------------------------------

static void save_stack(KVO_Byte_Writer& out, const std::unique_ptr<KVO_Action_List>& s) {
  // A missing stack still takes up its place in the record, as load reads one there without
  // asking.
  if (s) s->save(out);
  else out.i16(0);
}

// The record has no field marks: order and widths here must match load exactly, and a change to
// one needs the same change in the other.
void VORSK_Building_Object::save(KVO_Byte_Writer& out) {
  VORSK_Combat_Object::save(out);
  out.u8(full_sight);
  out.f32(build_progress);
  out.i32(plan_id);
  out.u8(owner_colour);
  out.u8(placement_variant);
  out.i32(spare_value);
  out.i32(second_clock);
  out.i32(held_class28_count);
  out.i32(spare_count);
  out.i32(has_gather_point);
  out.f32(gather_x);
  out.f32(gather_y);
  out.f32(gather_z);
  out.i32(gather_target_id);
  out.i16(gather_target_value);
  out.u8(is_foundation);
  out.i32(command_pending);
  out.i32(parent_building ? parent_building->id : -1);
  for (VORSK_Building_Object* part : parts) out.i32(part ? part->id : -1);
  out.u8(stack_result);
  save_stack(out, second_stack);
  save_stack(out, research_stack);
  out.i16(queue_capacity);
  for (int16_t i = 0; i < queue_capacity; ++i) {
    // Slots past the end of the vector are written as empty entries (-1, 0), so the number of
    // entries in the record equals the capacity written before them.
    const Queue_Entry e = size_t(i) < queue_entries.size() ? queue_entries[size_t(i)] : Queue_Entry{};
    out.i16(e.prototype_id);
    out.i16(e.count);
  }
  out.i16(queue_entry_count);
  out.i16(queue_total);
  out.u8(production_enabled);
  save_stack(out, production_stack);
  for (const Gate_Position& g : gate_part_position) {
    out.f32(g.x);
    out.f32(g.y);
    out.f32(g.z);
  }
  out.i32(gate_lock);
  out.i32(gate_positions_pending);
  out.f32(gate_close_timer);
  out.u8(pending_terrain);
  out.u8(dormant);
  out.u8(terrain_overlay);
  // The queue's own state, so a loaded queue neither reports its block again nor redraws.
  out.u8(queue_changes);
  out.u8(production_waiting);
  out.i16(block_reason);
}

void VORSK_Building_Object::load(KVO_Byte_Reader& in, KVO_Game_World* w) {
  clear_building_fields();
  VORSK_Combat_Object::load(in, w);
  type_code = TYPE_CODE;
  full_sight = in.u8();
  build_progress = in.f32();
  plan_id = in.i32();
  owner_colour = in.u8();
  placement_variant = in.u8();
  spare_value = in.i32();
  second_clock = in.i32();
  // Held units count themselves again when they re-enter after loading.
  in.i32();
  held_class28_count = 0;
  in.i32();
  spare_count = 0;
  has_gather_point = in.i32();
  gather_x = in.f32();
  gather_y = in.f32();
  gather_z = in.f32();
  gather_target_id = in.i32();
  gather_target_value = in.i16();
  is_foundation = in.u8();
  command_pending = in.i32();
  // Ids are kept one higher so that 0 can mean none: a stored -1 becomes 0, and id 41 becomes 42.
  // The sum is made in 64 bits, so the largest id cannot overflow.
  loaded_parent_id = int64_t(in.i32()) + 1;
  for (int64_t& id : loaded_part_ids) id = int64_t(in.i32()) + 1;
  stack_result = in.u8();
  make_stacks();
  if (!second_stack || !second_stack->load(in)) in.fail();
  if (!research_stack || !research_stack->load(in)) in.fail();
  const int16_t capacity = in.i16();
  // The queue never holds more than its limit of units, so more entries than that (with the
  // growth step's slack) is a damaged record.
  if (capacity < 0 || capacity > QUEUE_LIMIT + QUEUE_GROW) {
    in.fail();
    return;
  }
  queue_capacity = capacity;
  queue_entries.assign(size_t(capacity), Queue_Entry{});
  for (Queue_Entry& e : queue_entries) {
    e.prototype_id = in.i16();
    e.count = in.i16();
  }
  queue_entry_count = in.i16();
  queue_total = in.i16();
  production_enabled = in.u8();
  bool queue_ok = queue_entry_count >= 0 && queue_entry_count <= queue_capacity && queue_total >= 0 &&
                  queue_total <= QUEUE_LIMIT;
  // The entry count is known to fit the array before it is used as an index. The counts in use
  // must add up to the total: entries of 3 and 2 units need a queue_total of 5.
  if (queue_ok) {
    int32_t sum = 0;
    for (int16_t i = 0; i < queue_entry_count; ++i) {
      const Queue_Entry& e = queue_entries[size_t(i)];
      queue_ok = queue_ok && e.count >= 1 && e.prototype_id >= 0;
      sum += e.count;
    }
    queue_ok = queue_ok && sum == queue_total;
  }
  if (!queue_ok) {
    // A damaged queue is neither served nor refunded when the object goes.
    in.fail();
    queue_entry_count = queue_total = 0;
  }
  if (!production_stack || !production_stack->load(in)) in.fail();
  for (Gate_Position& g : gate_part_position) {
    g.x = in.f32();
    g.y = in.f32();
    g.z = in.f32();
  }
  gate_lock = in.i32();
  gate_positions_pending = in.i32();
  gate_close_timer = in.f32();
  pending_terrain = in.u8();
  const uint8_t saved_dormant = in.u8();
  terrain_overlay = in.u8();
  queue_changes = in.u8();
  production_waiting = in.u8();
  block_reason = in.i16();
  if (production_waiting > 1 ||
      (block_reason != -1 && block_reason != BLOCK_POPULATION_LIMIT && block_reason != BLOCK_NO_ROOM)) {
    in.fail();
    block_reason = -1;
  }
  // A failed record stops here, before the object becomes dormant or enters the world's list.
  if (!in.ok()) return;
  // The reset left dormant at 0, so a saved 1 goes through set_dormant, as in setup, instead of
  // being written straight into the field.
  if (saved_dormant != dormant) set_dormant(saved_dormant);
  enter_world_list();
}

// Turns the stored ids into pointers, which needs the other objects to be loaded already. An id
// that belongs to something other than a building resolves to null. Run it once per load: the ids
// are zeroed at the end, and a second run would set the parent and parts to null.
void VORSK_Building_Object::rebuild_after_load() {
  VORSK_Combat_Object::rebuild_after_load();
  auto resolve = [this](int64_t stored) -> VORSK_Building_Object* {
    return stored > 0 ? dynamic_cast<VORSK_Building_Object*>(get_object_by_id(int32_t(stored - 1))) : nullptr;
  };
  parent_building = resolve(loaded_parent_id);
  for (size_t i = 0; i < parts.size(); ++i) parts[i] = resolve(loaded_part_ids[i]);
  if (parent_building && values::object_class(this) != 8) leave_ghost_list();
  if (ghost_entry && owner && owner->ghost_watch_list)
    owner->ghost_watch_list->watch(this, tile ? object_visibility_cell(int32_t(x), int32_t(y)) : nullptr);
  loaded_parent_id = 0;
  loaded_part_ids.fill(0);
  for (auto* s : {second_stack.get(), research_stack.get(), production_stack.get()})
    if (s) s->resolve_pointers();
}

// ---- construction --------------------------------------------------------------------------

int32_t VORSK_Building_Object::get_construction_percent() {
  const float t = construction_time();
  if (state != STATE_BUILDING) return 100;
  if (!(t > 0)) return 100;
  // The fraction is cut off, not rounded: 29.9 of 60 seconds gives 49. A site therefore reads 100
  // only when its progress has reached the full time.
  return int32_t(build_progress * 100.0f / t);
}





bool VORSK_Building_Object::has_units_in_footprint(KVO_Static_Object* except) {
  KVO_Game_World* w = world();
  if (!w || !w->map || !master) return false;
  const float W = master->x_radius, L = master->y_radius;
  // Searches one tile beyond the footprint, because a unit centred outside can still reach in.
  // With x = 10.5 and a radius of 2 the columns are 7 to 13, cut to the map's edges.
  const int32_t x0 = std::max(0, int32_t(x - W) - 1), x1 = std::min(w->map_width() - 1, int32_t(x + W) + 1);
  const int32_t y0 = std::max(0, int32_t(y - L) - 1), y1 = std::min(w->map_height() - 1, int32_t(y + L) + 1);
  for (int32_t ty = y0; ty <= y1; ++ty)
    for (int32_t tx = x0; tx <= x1; ++tx)
      if (KVO_Tile* t = w->map->get_tile(tx, ty); t && t->objects)
        for (int32_t i = 0; i < t->object_count; ++i) {
          KVO_Static_Object* o = t->objects[i];
          // Units: the game's combat objects that are not buildings.
          if (!o || o == this || o == except || !o->master || o->state > STATE_ALIVE) continue;
          if (!dynamic_cast<VORSK_Combat_Object*>(o) || dynamic_cast<VORSK_Building_Object*>(o)) continue;
          // Boxes must overlap on both axes, and touching edges do not count: with radii 2 and
          // 0.25, a distance of 2.25 is clear and 2.2 is not.
          if (std::fabs(o->x - x) < W + o->master->x_radius && std::fabs(o->y - y) < L + o->master->y_radius)
            return true;
        }
  return false;
}

VORSK_Building_Object* VORSK_Building_Object::main_building() { return parent_building ? parent_building : this; }

// ---- the operation table -------------------------------------------------------------------

bool VORSK_Building_Object::is_covered(int with_allies) {
  if (parent_building) return parent_building->is_covered(with_allies);
  return VORSK_Combat_Object::is_covered(with_allies);
}

void VORSK_Building_Object::remove_from_world() {
  clear_stacks();
  clear_queue();
  leave_world_list();
  // Needs the tile and position still in place, hence before the base removal.
  set_footprint_links(false);
  gate_part_position = {};
  gate_lock = 0;
  gate_positions_pending = 1;
  gate_close_timer = 0;
  // A paint still waiting is dropped, or a later draw would lay it wherever the building stands
  // then.
  pending_terrain = 255;
  VORSK_Combat_Object::remove_from_world();
}

void VORSK_Building_Object::draw(KVO_Draw_Area* area, int32_t sx, int32_t sy, int32_t view_flags) {
  // A foundation shows only to its owner's allies.
  KVO_Game_World* w = world();
  KVO_Player* viewer = w ? w->get_player(w->local_player) : nullptr;
  // The alliance has to hold from both sides. Returning here also leaves a waiting terrain paint
  // for a later draw.
  if (is_foundation && owner && viewer &&
      !(owner->is_ally(viewer->player_number) && viewer->is_ally(owner->player_number)))
    return;
  if (pending_terrain != 255) {
    paint_footprint(pending_terrain);
    pending_terrain = 255;
  }
  VORSK_Combat_Object::draw(area, sx, sy, view_flags);
}

void VORSK_Building_Object::draw_lower_layers(KVO_Draw_Area* area, int32_t sx, int32_t sy, int32_t excluded) {
  VORSK_Combat_Object::draw_lower_layers(area, sx, sy, excluded);
}

void VORSK_Building_Object::draw_top_layer(KVO_Draw_Area* area, int32_t sx, int32_t sy) {
  VORSK_Combat_Object::draw_top_layer(area, sx, sy);
}


float VORSK_Building_Object::set_position(float nx, float ny, float nz) {
  // The links are worked out from the present x and y, so the old ones must go before the move and
  // the new ones come after it.
  set_footprint_links(false);
  const float g = VORSK_Combat_Object::set_position(nx, ny, nz);
  set_footprint_links(true);
  return g;
}
void VORSK_Building_Object::set_sprite(KVO_Sprite* s) { VORSK_Combat_Object::set_sprite(s); }
void VORSK_Building_Object::set_attribute(float value, uint8_t code) {
  if (code == 17) {
    facet = uint8_t(int32_t(value));
    return;
  }
  VORSK_Combat_Object::set_attribute(value, code);
}
void VORSK_Building_Object::change_master(KVO_Master_Static_Object* m) { VORSK_Combat_Object::change_master(m); }
void VORSK_Building_Object::replace_master(KVO_Master_Static_Object* m) { VORSK_Combat_Object::replace_master(m); }
void VORSK_Building_Object::take_damage(int32_t count, const KVO_Attack_Entry* attacks, float multiplier,
                                        KVO_Static_Object* attacker) {
  take_damage_from(count, attacks, multiplier, attacker, true);
}
void VORSK_Building_Object::rotate_facet(int32_t n) { VORSK_Combat_Object::rotate_facet(n); }
void VORSK_Building_Object::increment_hold_count() {
  VORSK_Combat_Object::increment_hold_count();
  // Being held ends dormancy, so the building is awake while something holds it.
  set_dormant(0);
}
bool VORSK_Building_Object::has_actions() {
  return VORSK_Combat_Object::has_actions() || (production_stack && production_stack->has_actions());
}
int32_t VORSK_Building_Object::get_contained_count() {
  // Units counted as releasing are left out: 5 contained with 2 releasing gives 3.
  return VORSK_Combat_Object::get_contained_count() - held_releasing_count;
}
int32_t VORSK_Building_Object::get_part_id(int32_t i) {
  // An empty slot gives -1 just like an index out of range, so -1 does not mean that no parts
  // follow.
  if (i < 0 || i >= int32_t(parts.size()) || !parts[size_t(i)]) return -1;
  return parts[size_t(i)]->id;
}
void VORSK_Building_Object::update_facet() {
  if (values::object_class(this) == 6) return;
  VORSK_Combat_Object::update_facet();
}

void VORSK_Building_Object::game_notify(int event, int32_t a, int32_t b, int32_t c) {
  vorsk_game_event(world(), event, owner ? owner->player_number : -1, a, b, c);
}
