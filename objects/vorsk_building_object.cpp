// The game building's life: construction and setup with its parts and stacks, the saved
// record, construction progress and completion, the per-step update, deletion and refund,
// and the operations that the players and the commands call.
#include "objects/vorsk_building_object.h"

#include <algorithm>
#include <cmath>

#include "objects/vorsk_combat_values.h"
#include "objects/vorsk_notices.h"
#include "units/actions/kvo_action_list.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/vorsk_master_combat_object.h"
#include "world/vorsk_player.h"

// ---- construction --------------------------------------------------------------------------

VORSK_Building_Object::VORSK_Building_Object(KVO_Master_Static_Object* m, KVO_Player* p, float x, float y, float z,
                                             int flag, int32_t plan)
    : VORSK_Combat_Object(m, p, x, y, z, 0) {
  clear_building_fields();
  plan_id = plan;
  if (flag) VORSK_Building_Object::setup(m, p, x, y, z);
}

VORSK_Building_Object::VORSK_Building_Object(KVO_Byte_Reader& in, KVO_Game_World* w, int flag)
    : VORSK_Combat_Object(in, w, 0) {
  clear_building_fields();
  if (flag) VORSK_Building_Object::load(in, w);
}

void VORSK_Building_Object::clear_building_fields() {
  spare_byte = 0;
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
  world_list_entry = false;
  build_progress = 0;
  placement_variant = 0;
  is_foundation = 0;
  command_pending = 0;
  terrain_overlay = 0;
  gate_part_position = {};
  gate_lock = 0;
  gate_positions_pending = 1;
  gate_close_timer = 0;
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
  VORSK_Combat_Object::setup(m, p, x, y, z);
  type_code = TYPE_CODE;
  make_stacks();
  const float t = construction_time();
  if (values::object_class(this) == 34 || values::prototype_id(this) == 357 ||
      values::starts_finished_marker(building_master()) != -1) {
    build_progress = t;
  } else {
    build_progress = 0;
    if (t > 0) {
      state = STATE_BUILDING;
      hit_points = 1;
    }
  }
  return 1;
}

VORSK_Building_Object::~VORSK_Building_Object() {
  clear_stacks();
  clear_queue();
}

// ---- the saved record ----------------------------------------------------------------------

static void save_stack(KVO_Byte_Writer& out, const std::unique_ptr<KVO_Action_List>& s) {
  if (s) s->save(out);
  else out.i16(0);
}

void VORSK_Building_Object::save(KVO_Byte_Writer& out) {
  VORSK_Combat_Object::save(out);
  out.u8(full_sight);
  out.f32(build_progress);
  out.i32(plan_id);
  out.u8(owner_colour);
  out.u8(spare_byte);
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
}

void VORSK_Building_Object::load(KVO_Byte_Reader& in, KVO_Game_World* w) {
  clear_building_fields();
  VORSK_Combat_Object::load(in, w);
  type_code = TYPE_CODE;
  full_sight = in.u8();
  build_progress = in.f32();
  plan_id = in.i32();
  owner_colour = in.u8();
  spare_byte = in.u8();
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
  if (queue_entry_count < 0 || queue_entry_count > queue_capacity || queue_total < 0 || queue_total > QUEUE_LIMIT) {
    in.fail();
  } else {
    int32_t sum = 0;
    for (int16_t i = 0; i < queue_entry_count; ++i) {
      const Queue_Entry& e = queue_entries[size_t(i)];
      if (e.count < 1 || e.prototype_id < 0) in.fail();
      sum += e.count;
    }
    if (sum != queue_total) in.fail();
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
  if (!in.ok()) return;
  if (saved_dormant != dormant) set_dormant(saved_dormant);
}

void VORSK_Building_Object::rebuild_after_load() {
  VORSK_Combat_Object::rebuild_after_load();
  auto resolve = [this](int64_t stored) -> VORSK_Building_Object* {
    return stored > 0 ? dynamic_cast<VORSK_Building_Object*>(get_object_by_id(int32_t(stored - 1))) : nullptr;
  };
  parent_building = resolve(loaded_parent_id);
  for (size_t i = 0; i < parts.size(); ++i) parts[i] = resolve(loaded_part_ids[i]);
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
  return int32_t(build_progress * 100.0f / t);
}

bool VORSK_Building_Object::add_construction_progress(float seconds) {
  for (VORSK_Building_Object* part : parts)
    if (part) part->add_construction_progress(seconds);
  if (state != STATE_BUILDING || hit_points < 1) return true;
  if (is_foundation) {
    start_construction();
    remove_overlapping_foundations();
  }
  const float time = construction_time();
  const float top = master ? float(master->hit_points) : 0;
  const float t = std::max(0.0f, std::min(seconds, time - build_progress));
  // A building without a construction time completes at the first work.
  if (time < 1) hit_points = top;
  else hit_points = std::min(top, hit_points + top * t / time);
  build_progress += t;
  if (time < 1 || build_progress >= time) {
    build_progress = std::max(build_progress, time);
    set_state(STATE_ALIVE);
    return true;
  }
  return false;
}

void VORSK_Building_Object::start_construction() {
  drop_private_master();
  is_foundation = 0;
}

void VORSK_Building_Object::remove_overlapping_foundations() {}

void VORSK_Building_Object::refund_and_remove() {}

bool VORSK_Building_Object::has_units_in_footprint(KVO_Static_Object*) { return false; }

VORSK_Building_Object* VORSK_Building_Object::main_building() { return parent_building ? parent_building : this; }

// ---- the operation table -------------------------------------------------------------------

bool VORSK_Building_Object::is_covered(int with_allies) {
  if (parent_building) return parent_building->is_covered(with_allies);
  return VORSK_Combat_Object::is_covered(with_allies);
}

void VORSK_Building_Object::remove_from_world() {
  clear_stacks();
  clear_queue();
  VORSK_Combat_Object::remove_from_world();
}

void VORSK_Building_Object::draw(KVO_Draw_Area* area, int32_t sx, int32_t sy, int32_t view_flags) {
  VORSK_Combat_Object::draw(area, sx, sy, view_flags);
}

void VORSK_Building_Object::draw_lower_layers(KVO_Draw_Area* area, int32_t sx, int32_t sy, int32_t excluded) {
  VORSK_Combat_Object::draw_lower_layers(area, sx, sy, excluded);
}

void VORSK_Building_Object::draw_top_layer(KVO_Draw_Area* area, int32_t sx, int32_t sy) {
  VORSK_Combat_Object::draw_top_layer(area, sx, sy);
}

int VORSK_Building_Object::update() {
  const int result = VORSK_Combat_Object::update();
  if (state < STATE_DYING) {
    if (second_stack) stack_result = second_stack->update();
    if (research_stack) research_stack->update();
    serve_queue();
  } else {
    clear_stacks();
    clear_queue();
  }
  return result;
}

float VORSK_Building_Object::set_position(float x, float y, float z) { return VORSK_Combat_Object::set_position(x, y, z); }
void VORSK_Building_Object::set_sprite(KVO_Sprite* s) { VORSK_Combat_Object::set_sprite(s); }
void VORSK_Building_Object::change_owner(KVO_Player* p) {
  clear_stacks();
  clear_queue();
  VORSK_Combat_Object::change_owner(p);
}
void VORSK_Building_Object::set_attribute(float value, uint8_t code) {
  if (code == 17) {
    facet = uint8_t(int32_t(value));
    return;
  }
  VORSK_Combat_Object::set_attribute(value, code);
}
void VORSK_Building_Object::change_master(KVO_Master_Static_Object* m) { VORSK_Combat_Object::change_master(m); }
void VORSK_Building_Object::replace_master(KVO_Master_Static_Object* m) { VORSK_Combat_Object::replace_master(m); }
void VORSK_Building_Object::set_state(uint8_t s) { VORSK_Combat_Object::set_state(s); }
void VORSK_Building_Object::kill() { VORSK_Combat_Object::kill(); }
void VORSK_Building_Object::take_damage(int32_t count, const KVO_Attack_Entry* attacks, float multiplier,
                                        KVO_Static_Object* attacker) {
  take_damage_from(count, attacks, multiplier, attacker, true);
}
void VORSK_Building_Object::take_damage_from(int32_t count, const KVO_Attack_Entry* attacks, float multiplier,
                                             KVO_Static_Object* attacker, bool) {
  if (hit_points <= 0) return;
  KVO_Combat_Object::take_damage(count, attacks, multiplier, attacker);
}
void VORSK_Building_Object::rotate_facet(int32_t n) { VORSK_Combat_Object::rotate_facet(n); }
bool VORSK_Building_Object::add_hit_points(float amount) { return VORSK_Combat_Object::add_hit_points(amount); }
void VORSK_Building_Object::on_diplomacy_changed(int32_t player, int stance) {
  VORSK_Combat_Object::on_diplomacy_changed(player, stance);
}
void VORSK_Building_Object::stop_actions() { VORSK_Combat_Object::stop_actions(); }
KVO_Static_Object* VORSK_Building_Object::create_dead_object() { return VORSK_Combat_Object::create_dead_object(); }
void VORSK_Building_Object::increment_hold_count() {
  VORSK_Combat_Object::increment_hold_count();
  set_dormant(0);
}
void VORSK_Building_Object::add_contained(KVO_Static_Object* unit) { VORSK_Combat_Object::add_contained(unit); }
void VORSK_Building_Object::remove_contained(KVO_Static_Object* unit) { VORSK_Combat_Object::remove_contained(unit); }
void VORSK_Building_Object::reveal_sight(KVO_Player* p, int footprint, int32_t radius, int32_t variant) {
  VORSK_Combat_Object::reveal_sight(p, footprint, radius, variant);
}
void VORSK_Building_Object::hide_sight(KVO_Player* p, int footprint, int32_t radius, int32_t variant) {
  VORSK_Combat_Object::hide_sight(p, footprint, radius, variant);
}
float VORSK_Building_Object::get_damage_factor(KVO_Static_Object* target) {
  return VORSK_Combat_Object::get_damage_factor(target);
}
bool VORSK_Building_Object::has_actions() {
  return VORSK_Combat_Object::has_actions() || (production_stack && production_stack->has_actions());
}
int32_t VORSK_Building_Object::get_contained_count() {
  return VORSK_Combat_Object::get_contained_count() - held_releasing_count;
}
float VORSK_Building_Object::get_distance_to_footprint(float, float, float, float) { return 0; }
void VORSK_Building_Object::set_gate_lock(int32_t value) { gate_lock = value; }
int32_t VORSK_Building_Object::is_passable_for(int32_t) { return 0; }
int32_t VORSK_Building_Object::get_part_id(int32_t i) {
  if (i < 0 || i >= int32_t(parts.size()) || !parts[size_t(i)]) return -1;
  return parts[size_t(i)]->id;
}
void VORSK_Building_Object::update_facet() {
  if (values::object_class(this) == 6) return;
  VORSK_Combat_Object::update_facet();
}
void VORSK_Building_Object::delete_by_owner() { VORSK_Combat_Object::delete_by_owner(); }
int VORSK_Building_Object::repair_paid(float amount, KVO_Player* payer, int pass_on) {
  return VORSK_Combat_Object::repair_paid(amount, payer, pass_on);
}
void VORSK_Building_Object::remove_building_storage() {}
void VORSK_Building_Object::add_building_storage() {}

bool VORSK_Building_Object::start_research(int16_t, KVO_Player*) { return false; }
void VORSK_Building_Object::update_connections(bool) {}
void VORSK_Building_Object::set_footprint_terrain(int16_t) {}
void VORSK_Building_Object::set_dormant(uint8_t flag) {
  if (flag == dormant) return;
  dormant = flag;
  set_asleep(flag);
}
bool VORSK_Building_Object::can_hold_prototype(KVO_Player*, int16_t, bool) { return false; }
void VORSK_Building_Object::update_gate() {}
void VORSK_Building_Object::complete() {}
void VORSK_Building_Object::on_destroyed() {}
void VORSK_Building_Object::expel_garrison() {}
void VORSK_Building_Object::once_a_second(int32_t) {}
void VORSK_Building_Object::animate_site() {}
void VORSK_Building_Object::game_notify(int event, int32_t a, int32_t b, int32_t c) {
  vorsk_game_event(world(), event, owner ? owner->player_number : -1, a, b, c);
}
