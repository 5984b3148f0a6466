// The game's prototypes: records, attributes, objects and the game's placement rules.
#include "world/vorsk_master_combat_object.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/core/record_io.h"
#include "media/kvo_sprite.h"
#include "objects/kvo_moving_object.h"
#include "objects/kvo_static_object.h"
#include "objects/vorsk_combat_object.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_player.h"

using master_io::b8;
using master_io::sound_id;
using master_io::sprite_id;
using master_io::text_sound;
using master_io::text_sprite;

namespace {
// Each entry takes three 16-bit words, with pay in the low byte of the last and extra in the high
// byte: pay 1 and extra 2 give 1 + 2 * 256 = 513. read_costs splits that word the same way, so the
// two must change together.
void write_costs(KVO_Byte_Writer& w, const std::array<Cost_Entry, 3>& costs) {
  for (const Cost_Entry& c : costs) {
    w.i16(c.type);
    w.i16(c.amount);
    w.i16(int16_t(uint16_t(c.pay | (c.extra << 8))));
  }
}
void read_costs(KVO_Byte_Reader& in, std::array<Cost_Entry, 3>& costs) {
  for (Cost_Entry& c : costs) {
    c.type = in.i16();
    c.amount = in.i16();
    const uint16_t pay = in.u16();
    c.pay = uint8_t(pay & 255);
    c.extra = uint8_t(pay >> 8);
  }
}
}  // namespace

// The object comes from the installed factory, chosen by the number passed first: 15 here, 70 for
// units, 80 for buildings. With no factory installed the result is null, so callers must check it.
KVO_Static_Object* VORSK_Master_Static_Object::make_object(KVO_Player* p, float x, float y, float z) {
  auto& factory = kvo_object_factory();
  return factory ? factory(15, this, p, x, y, z) : nullptr;
}

// ---- unit -----------------------------------------------------------------------------------

VORSK_Master_Combat_Object::VORSK_Master_Combat_Object(const VORSK_Master_Combat_Object& s)
    : KVO_Master_Combat_Object(s), Unit_Master_Fields(s) {
  type_code = 70;
}
// The fields have no tags or lengths, so the reads must keep the exact order and widths of
// write(). One field added on one side only would shift everything after it, including the
// building fields that follow in the same stream.
VORSK_Master_Combat_Object::VORSK_Master_Combat_Object(KVO_Byte_Reader& in, const Master_Refs& refs)
    : KVO_Master_Combat_Object(in, refs) {
  type_code = 70;
  read_costs(in, costs);
  work_time = in.i16();
  maker = in.i16();
  unit_value_a = in.u8();
  unit_value_b = in.f32();
  unit_value_c = in.f32();
  unit_value_d = in.u8();
  flag_l = in.u8();
  extra_sprite = refs.sprite(in.i32());
  start_value = in.f32();
  unit_value_e = in.u8();
  unit_value_f = in.f32();
  unit_value_g = in.f32();
  unit_value_h = in.f32();
  unit_value_i = in.i32();
  unit_value_j = in.i32();
  mode_k = in.u8();
  displayed_pierce_armour = in.i16();
}
// Reads one text line. The && chain stops at the first bad field, so later fields keep their
// initial values and text_ok_ ends false. The extra byte of a cost is not part of the line.
VORSK_Master_Combat_Object::VORSK_Master_Combat_Object(KVO_Text_Scanner& in, const Master_Refs& refs, int16_t id)
    : KVO_Master_Combat_Object(in, refs, id) {
  type_code = 70;
  bool ok = text_ok_;
  for (Cost_Entry& c : costs) ok = ok && in.short_integer(c.type) && in.short_integer(c.amount) && b8(in, c.pay);
  int32_t mode = 0, flag = 0, sprite = -1;
  ok = ok && in.short_integer(work_time) && in.short_integer(maker) && b8(in, unit_value_a) &&
       in.real(unit_value_b) && in.real(unit_value_c) && b8(in, unit_value_d) && in.real(start_value) &&
       b8(in, unit_value_e) && in.real(unit_value_f) && in.real(unit_value_g) && in.real(unit_value_h) &&
       in.integer(unit_value_i) && in.integer(unit_value_j) && in.integer(mode) && in.integer(flag) &&
       in.integer(sprite) && refs.sprite_ok(sprite);
  text_ok_ = ok;
  mode_k = 0;   // compiled prototypes start in mode 0 whatever the line says
  // Only an exact 1 sets the flag; any other number in the line counts as 0.
  flag_l = flag == 1 ? 1 : 0;
  extra_sprite = refs.sprite(sprite);
  // The displayed values are taken from the strongest armour entries of classes 3 and 4, with -1
  // meaning none found. Entries (4, 2), (4, 5) and (3, 1) show armour 5 and pierce 1. Without a
  // class 3 entry pierce shows base_armour; without a class 4 entry armour shows 0.
  int16_t pierce = -1, armour = -1;
  for (auto [c, a] : armours) {
    if (c == 3) pierce = std::max(pierce, a);
    if (c == 4) armour = std::max(armour, a);
  }
  displayed_pierce_armour = pierce >= 0 ? pierce : base_armour;
  displayed_armour = armour >= 0 ? armour : 0;
}
VORSK_Master_Combat_Object::VORSK_Master_Combat_Object(KVO_Byte_Reader& in, const Master_Table& civ, int32_t a,
                                                       int32_t b, const Task_List_Table* task_lists)
    : KVO_Master_Combat_Object(in, civ, a, b, task_lists) {
  type_code = 70;
  // The compact record holds only a few fields, so the rest are copied from the civilization's
  // prototype with the same base_id. The copy must come before the reads below, or it would
  // overwrite what the record says. If no such base is found, the fields keep their initial
  // values.
  if (auto* base = civilization_base<VORSK_Master_Combat_Object>(civ, base_id))
    static_cast<Unit_Master_Fields&>(*this) = *base;
  read_costs(in, costs);
  work_time = in.i16();
  start_value = in.f32();
  unit_value_e = in.u8();
}
void VORSK_Master_Combat_Object::copy_from(KVO_Master_Static_Object& other) {
  KVO_Master_Combat_Object::copy_from(other);
  // Unit fields are copied only if the other prototype has them; from a plainer kind only the
  // engine part is taken and the unit fields here stay as they were.
  if (auto* o = dynamic_cast<VORSK_Master_Combat_Object*>(&other)) static_cast<Unit_Master_Fields&>(*this) = *o;
}
void VORSK_Master_Combat_Object::write(KVO_Byte_Writer& w) const {
  KVO_Master_Combat_Object::write(w);
  write_costs(w, costs);
  w.i16(work_time);
  w.i16(maker);
  w.u8(unit_value_a);
  w.f32(unit_value_b);
  w.f32(unit_value_c);
  w.u8(unit_value_d);
  w.u8(flag_l);
  w.i32(sprite_id(extra_sprite));
  w.f32(start_value);
  w.u8(unit_value_e);
  w.f32(unit_value_f);
  w.f32(unit_value_g);
  w.f32(unit_value_h);
  w.i32(unit_value_i);
  w.i32(unit_value_j);
  w.u8(mode_k);
  w.i16(displayed_pierce_armour);
}
// Stores just the unit fields that unit_op can change: costs, work_time, start_value and
// unit_value_e. The compact constructor reads them back in this order and takes the others from
// the base prototype.
void VORSK_Master_Combat_Object::write_compact(KVO_Byte_Writer& w) const {
  KVO_Master_Combat_Object::write_compact(w);
  write_costs(w, costs);
  w.i16(work_time);
  w.f32(start_value);
  w.u8(unit_value_e);
}
// Applies one attribute change, where op is 0 to set, 1 to add and 2 to multiply. Codes from 100
// up are handled here and the rest go to the engine's combat_op, whose answer is passed on.
bool VORSK_Master_Combat_Object::unit_op(int op, float value, uint8_t code) {
  auto costs_of = [&](int type) {
    // Only entries with a non-zero pay are changed, and type -1 matches them all. Setting code 104
    // to 50 therefore gives 50 to each paid entry of type 1 and leaves the others alone.
    for (Cost_Entry& c : costs)
      if (c.pay && (type < 0 || c.type == type)) master_apply_int(op, value, c.amount);
  };
  switch (code) {
    case 100: costs_of(-1); return true;
    case 103: costs_of(0); return true;
    case 104: costs_of(1); return true;
    // The codes do not run in step with the cost types here: 105 is type 3 and 106 is type 2.
    case 105: costs_of(3); return true;
    case 106: costs_of(2); return true;
    case 101: master_apply_int(op, value, work_time); return true;
    case 102: master_apply_float(op, value, start_value); return true;
    case 107: master_apply_int(op, value, unit_value_e); return true;
    default: return combat_op(op, value, code);
  }
}
void VORSK_Master_Combat_Object::set_attribute(float v, uint8_t c) { unit_op(0, v, c); }
void VORSK_Master_Combat_Object::add_attribute(float v, uint8_t c) { unit_op(1, v, c); }
void VORSK_Master_Combat_Object::multiply_attribute(float v, uint8_t c) { unit_op(2, v, c); }
KVO_Static_Object* VORSK_Master_Combat_Object::make_object(KVO_Player* p, float x, float y, float z) {
  auto& factory = kvo_object_factory();
  return factory ? factory(70, this, p, x, y, z) : nullptr;
}

namespace {
// Calls f on every live object of the tiles 8 before to 8 after (x, y), clamped to the map;
// stops at the first non-zero answer, which it returns.
template <class F>
int32_t for_objects_near(KVO_Map& map, float x, float y, F f) {
  // The clamping keeps get_tile inside the map. At x = 5.7 the columns run from 0 to 13, since 5 -
  // 8 falls below zero; a point far outside the map gives an empty range and the answer 0.
  const int32_t cx = master_trunc(x), cy = master_trunc(y);
  for (int32_t ty = std::max(cy - 8, 0); ty <= std::min(cy + 8, map.height - 1); ++ty)
    for (int32_t tx = std::max(cx - 8, 0); tx <= std::min(cx + 8, map.width - 1); ++tx) {
      KVO_Tile* t = map.get_tile(tx, ty);
      // The tile's list is walked in place, so f must not move, add or remove objects.
      // clear_footprint collects its movers first for this reason.
      for (int32_t i = 0; i < t->object_count; ++i)
        if (KVO_Static_Object* o = t->objects[i]; o && o->master)
          if (int32_t r = f(*o)) return r;
    }
  return 0;
}
bool is_building(const KVO_Master_Static_Object& m) { return m.type_code == 80; }
}  // namespace

// Asks the engine about everything but objects, then searches the objects nearby with this game's
// rules. An answer from the object search wins over the engine's; without one the engine's answer
// stands.
int32_t VORSK_Master_Combat_Object::unit_placement(const Placement_Query& q) {
  Placement_Query engine = q;
  engine.check_objects = 0;
  const int32_t r = engine_placement(engine);
  if (!q.check_objects) return r;
  const float rx = q.use_clearance ? clearance_x : x_radius, ry = q.use_clearance ? clearance_y : y_radius;
  if (rx <= 0 && ry <= 0) return r;
  KVO_Map* map = q.player && q.player->world ? q.player->world->map.get() : nullptr;
  if (!map || map->width <= 0) return r;
  // This writes to the prototype itself, so the height stays 1 after the call. Without it a class
  // 27 unit of height 0 would fail the height test in the search and never collide there.
  if (unit_class == 27) height = 1.0f;
  // A unit without height skips the search unless flat objects are asked for. Even then only the
  // layer 1 rule below can block it, because the later test needs height > 0.
  if (!q.check_flat_objects && height <= 0) return r;
  const int32_t found = for_objects_near(*map, q.x, q.y, [&](KVO_Static_Object& o) -> int32_t {
    if (&o == q.ignore || o.state >= 7) return 0;
    const KVO_Master_Static_Object& m = *o.master;
    // Two objects of movement layer 1 are judged by their boxes alone. None of the exceptions
    // below apply to them, and blocking_id is left untouched.
    if (movement_layer == 1 && m.movement_layer == 1)
      return (std::fabs(o.x - q.x) < rx + m.x_radius && std::fabs(o.y - q.y) < ry + m.y_radius)
                 ? PLACE_BLOCKED
                 : 0;
    // An open building lets units through whoever owns it. Classes 34 and 36 are left out of this
    // and go on to the normal tests.
    if (is_building(m) && m.unit_class != 34 && m.unit_class != 36 && o.open_flag) return 0;
    // Mode 1 ignores all units, mode 2 only those that are moving. Buildings have type code 80, so
    // neither mode skips them.
    if (q.mode == 1 && m.type_code == 70) return 0;
    if (q.mode == 2 && m.type_code == 70 && o.current_speed > 0) return 0;
    float oh = m.height;
    // Class 27 and buildings of height 0 count as 1 high, so they still block. Id 50 is the
    // exception: with height 0 it does not stop a unit.
    if (m.unit_class == 27 || (oh == 0 && is_building(m) && m.id != 50)) oh = 1.0f;
    if (!(m.x_radius > 0 && m.y_radius > 0 && oh > 0 && height > 0)) return 0;
    // The boxes must overlap on both axes, and touching edges are allowed. With radii 1.5 and 0.25
    // the limit is 1.75: a distance of 1.7 overlaps, 1.75 does not.
    if (!(std::fabs(o.x - q.x) < m.x_radius + rx && std::fabs(o.y - q.y) < m.y_radius + ry)) return 0;
    // The id is stored before the garrison and placement_pass tests, so it can name an object that
    // let the unit through. Go by the returned value to know whether the place is blocked.
    if (q.blocking_id) *q.blocking_id = o.id;
    // The editor puts a unit placed onto a building that would take it into its garrison.
    if (q.editor_master != -1 && m.type_code >= 70)
      if (auto* holder = dynamic_cast<VORSK_Combat_Object*>(&o);
          holder && holder->accepts_garrison(q.player, q.editor_master, 0) == 1)
        return PLACE_GARRISON;
    // Answering 0 for an object that may be passed keeps the search going, so another object
    // behind it can still block.
    return m.placement_pass == 1 ? 0 : PLACE_BLOCKED;
  });
  return found ? found : r;
}

int32_t VORSK_Master_Combat_Object::check_placement(const Placement_Query& q) { return unit_placement(q); }

// ---- building -------------------------------------------------------------------------------

VORSK_Master_Building_Object::VORSK_Master_Building_Object(const VORSK_Master_Building_Object& s)
    : VORSK_Master_Combat_Object(s), Building_Master_Fields(s) {
  // Constructor bodies run from base to derived, so this replaces the 70 set by the unit
  // constructor. is_building relies on the 80.
  type_code = 80;
}
VORSK_Master_Building_Object::VORSK_Master_Building_Object(KVO_Byte_Reader& in, const Master_Refs& refs)
    : VORSK_Master_Combat_Object(in, refs) {
  type_code = 80;
  // Building sprites are 16-bit ids in the record, while the unit's extra_sprite is a 32-bit one.
  construction_sprite = refs.sprite(in.i16());
  second_building_sprite = refs.sprite(in.i16());
  frame_from_direction = in.u8();
  standing_frame = in.i16();
  building_value_m = in.u8();
  head_id = in.i16();
  foundation_terrain = in.i16();
  building_value_n = in.i16();
  completion_research = in.i16();
  building_value_o = in.u8();
  for (Annex& a : annexes) {
    a.id = in.i16();
    a.x = in.f32();
    a.y = in.f32();
  }
  linked_id = in.i16();
  second_linked_id = in.i16();
  second_building_sound = refs.sound(in.i16());
  completion_sound = refs.sound(in.i16());
  garrison_mask = in.u8();
  building_value_p = in.f32();
  building_value_q = in.f32();
  building_value_r = in.i16();
  for (uint8_t& v : building_values_s) v = in.u8();
}
VORSK_Master_Building_Object::VORSK_Master_Building_Object(KVO_Text_Scanner& in, const Master_Refs& refs,
                                                           int16_t id)
    : VORSK_Master_Combat_Object(in, refs, id) {
  type_code = 80;
  // Starts from the unit part's text_ok_: if that failed, the scanner is no longer at the building
  // fields and nothing more is read.
  bool ok = text_ok_ && text_sprite(in, refs, construction_sprite) && text_sprite(in, refs, second_building_sprite) &&
            b8(in, frame_from_direction) && in.short_integer(standing_frame) && b8(in, building_value_m) &&
            in.short_integer(head_id) && in.short_integer(foundation_terrain) &&
            in.short_integer(building_value_n) && in.short_integer(completion_research) && b8(in, building_value_o);
  for (Annex& a : annexes) ok = ok && in.short_integer(a.id) && in.real(a.x) && in.real(a.y);
  ok = ok && in.short_integer(linked_id) && in.short_integer(second_linked_id) &&
       text_sound(in, refs, second_building_sound) && text_sound(in, refs, completion_sound) &&
       b8(in, garrison_mask) && in.real(building_value_p) && in.real(building_value_q) &&
       in.short_integer(building_value_r);
  for (uint8_t& v : building_values_s) ok = ok && b8(in, v);
  text_ok_ = ok;
}
VORSK_Master_Building_Object::VORSK_Master_Building_Object(KVO_Byte_Reader& in, const Master_Table& civ, int32_t a,
                                                           int32_t b, const Task_List_Table* task_lists)
    : VORSK_Master_Combat_Object(in, civ, a, b, task_lists) {
  type_code = 80;
  // The unit constructor has already taken its own compact fields from the stream. Of the building
  // fields only standing_frame follows; the others come from the base prototype.
  if (auto* base = civilization_base<VORSK_Master_Building_Object>(civ, base_id))
    static_cast<Building_Master_Fields&>(*this) = *base;
  standing_frame = in.i16();
}
void VORSK_Master_Building_Object::copy_from(KVO_Master_Static_Object& other) {
  VORSK_Master_Combat_Object::copy_from(other);
  if (auto* o = dynamic_cast<VORSK_Master_Building_Object*>(&other))
    static_cast<Building_Master_Fields&>(*this) = *o;
}
void VORSK_Master_Building_Object::write(KVO_Byte_Writer& w) const {
  VORSK_Master_Combat_Object::write(w);
  w.i16(sprite_id(construction_sprite));
  w.i16(sprite_id(second_building_sprite));
  w.u8(frame_from_direction);
  w.i16(standing_frame);
  w.u8(building_value_m);
  w.i16(head_id);
  w.i16(foundation_terrain);
  w.i16(building_value_n);
  w.i16(completion_research);
  w.u8(building_value_o);
  for (const Annex& a : annexes) {
    w.i16(a.id);
    w.f32(a.x);
    w.f32(a.y);
  }
  w.i16(linked_id);
  w.i16(second_linked_id);
  w.i16(sound_id(second_building_sound));
  w.i16(sound_id(completion_sound));
  w.u8(garrison_mask);
  w.f32(building_value_p);
  w.f32(building_value_q);
  w.i16(building_value_r);
  for (uint8_t v : building_values_s) w.u8(v);
}
void VORSK_Master_Building_Object::write_compact(KVO_Byte_Writer& w) const {
  VORSK_Master_Combat_Object::write_compact(w);
  w.i16(standing_frame);
}
bool VORSK_Master_Building_Object::building_op(int op, float value, uint8_t code) {
  // Codes 17 and 108 are caught before the unit and engine handlers see them. Any other code goes
  // down the chain through unit_op to combat_op.
  if (code == 17) {
    master_apply_int(op, value, standing_frame);
    return true;
  }
  if (code == 108) {
    master_apply_float(op, value, building_value_p);
    return true;
  }
  return unit_op(op, value, code);
}
void VORSK_Master_Building_Object::set_attribute(float v, uint8_t c) { building_op(0, v, c); }
void VORSK_Master_Building_Object::add_attribute(float v, uint8_t c) { building_op(1, v, c); }
void VORSK_Master_Building_Object::multiply_attribute(float v, uint8_t c) { building_op(2, v, c); }
KVO_Static_Object* VORSK_Master_Building_Object::make_object(KVO_Player* p, float x, float y, float z) {
  auto& factory = kvo_object_factory();
  return factory ? factory(80, this, p, x, y, z) : nullptr;
}
// Tells whether anything solid stands in the building's area and orders the units there to leave.
// The answer describes what the search found before those orders, so PLACE_BLOCKED comes back even
// if every unit can move away.
int32_t VORSK_Master_Building_Object::clear_footprint(KVO_Player* player, float x, float y, KVO_Static_Object* keep,
                                                      KVO_Static_Object* keep2, KVO_Static_Object* placed) {
  KVO_Map* map = player && player->world ? player->world->map.get() : nullptr;
  if (!map || map->width <= 0) return 0;
  bool found = false;
  std::vector<KVO_Moving_Object*> movers;
  for_objects_near(*map, x, y, [&](KVO_Static_Object& o) -> int32_t {
    if (&o == keep || &o == keep2 || &o == placed || o.state >= 7) return 0;
    const KVO_Master_Static_Object& m = *o.master;
    // Only the other object's centre counts, not its radius, unlike in check_placement. With
    // x_radius 2 at x = 10 an object at 11.9 is inside and one at 12 is not.
    if (!(std::fabs(o.x - x) < x_radius && std::fabs(o.y - y) < y_radius)) return 0;
    if (!(m.x_radius > 0 && m.y_radius > 0 && (m.height > 0 || m.id == 50 || m.unit_class == 27))) return 0;
    // Id 50 tolerates moving units, and also open buildings whose owner and this player are allies
    // in both directions. A one-sided alliance is not enough.
    if (id == 50 && m.type_code > 29 && o.current_speed > 0) return 0;
    if (id == 50 && is_building(m) && o.open_flag &&
        !(o.owner && player->is_ally(o.owner->player_number) && o.owner->is_ally(player->player_number)))
      return 0;
    // Objects that cannot move count as found too. The search never stops early, since every mover
    // in the area has to be collected.
    found = true;
    // Units already acting on keep are not sent away, so their action is not broken off; they
    // still count as found.
    if (m.type_code > 29 && o.state == KVO_Static_Object::STATE_ALIVE && (!keep || o.get_action_target() != keep))
      if (auto* mover = dynamic_cast<KVO_Moving_Object*>(&o)) movers.push_back(mover);
    return 0;
  });
  // Sent after the search: a move may change the tile lists being walked.
  for (KVO_Moving_Object* mover : movers)
    mover->move_out_of_area(master_trunc(x - x_radius - 2), master_trunc(y - y_radius - 1),
                            master_trunc(x + x_radius + 1), master_trunc(y + y_radius + 1));
  return found ? PLACE_BLOCKED : 0;
}

bool VORSK_Master_Building_Object::fit_to_map(float& x, float& y, const KVO_Map& map, int) const {
  // The caller's last argument is ignored; buildings always pass 1 to the engine's fitting.
  return KVO_Master_Static_Object::fit_to_map(x, y, map, 1);
}

int32_t VORSK_Master_Building_Object::check_placement(const Placement_Query& q) {
  // Classes 34 and 36 are placed by the unit rules, including their modes and garrison answer.
  if (unit_class == 34 || unit_class == 36) return unit_placement(q);
  Placement_Query plain = q;
  // With objects off, unit_placement returns right after the engine's test. A failure there is
  // final for a building, and the object search below starts only from a clean 0.
  plain.check_objects = 0;
  plain.mode = 0;
  const int32_t r = unit_placement(plain);
  if (r != 0 || !q.check_objects) return r;
  KVO_Map* map = q.player && q.player->world ? q.player->world->map.get() : nullptr;
  if (!map || map->width <= 0) return r;
  const float rx = q.use_clearance ? clearance_x : x_radius, ry = q.use_clearance ? clearance_y : y_radius;
  // The player is known to exist here, because the map was reached through it.
  const int16_t me = q.player->player_number;
  return for_objects_near(*map, q.x, q.y, [&](KVO_Static_Object& o) -> int32_t {
    if (&o == q.ignore || o.state > 6) return 0;
    const KVO_Master_Static_Object& m = *o.master;
    // An object without an owner gets -1 and so does not pass as one of player 0 in the test for
    // moving units.
    const int16_t owner = o.owner ? o.owner->player_number : -1;
    if (id == 50 && m.type_code > 29 && o.current_speed > 0) return 0;
    // Class 8 may be placed over the same player's class 6; another player's class 6 gets no such
    // exception.
    if (unit_class == 8 && m.unit_class == 6 && owner == me) return 0;
    // Open buildings of other players block: alliances arrive with the players.
    if (is_building(m) && m.unit_class != 34 && m.unit_class != 36 && o.open_flag && owner == me) return 0;
    // Moving units in state 2 do not block if they belong to player 0 or to the placing player.
    // Units standing still, or those of other players, do.
    if (m.type_code > 29 && o.state == 2 && o.current_speed > 0 && (owner == 0 || owner == me)) return 0;
    // Tested before the id is stored, so here blocking_id is written only for an object that
    // really blocks.
    if (m.placement_pass == 1) return 0;
    float oh = m.height;
    // Classes 23 and 25 keep a height of 0 and so do not block by height. Id 50 keeps its 0 as
    // well, but the next test accepts it by id.
    if (oh == 0 && is_building(m) && m.id != 50 && m.unit_class != 23 && m.unit_class != 25) oh = 1.0f;
    if (!(m.x_radius > 0 && m.y_radius > 0 && (oh > 0 || m.id == 50 || m.unit_class == 27))) return 0;
    if (!(std::fabs(o.x - q.x) < m.x_radius + rx && std::fabs(o.y - q.y) < m.y_radius + ry)) return 0;
    if (q.blocking_id) *q.blocking_id = o.id;
    return PLACE_BLOCKED;
  });
}
