// The engine's prototype tree below the root: each class's part of the records, its copies,
// attribute codes, turning values and damage rule.
#include "world/kvo_master_animated_object.h"

#include <algorithm>

#include "app/core/record_io.h"
#include "media/kvo_sound.h"
#include "media/kvo_sprite.h"
#include "objects/kvo_doppleganger_object.h"
#include "objects/kvo_object_host.h"
#include "objects/kvo_static_object.h"
#include "world/kvo_game_world.h"
#include "world/kvo_player.h"
#include "world/kvo_task_list.h"

using master_io::b8;
using master_io::sound_id;
using master_io::sprite_id;
using master_io::text_sound;
using master_io::text_sprite;

namespace {
// Builds, copies, saves and alters prototypes one class layer at a time: a method deals with its
// own fields and leaves the rest to its base class. A prototype is filled from a full byte record,
// a text record, or a compact record laid over a base prototype in a civilisation's table. The
// byte constructors must read in the order write and write_compact put values out, base part
// first. Attribute changes travel as op 0 set, 1 add or 2 multiply, down the classes until one
// knows the code. Base constructors run first, so the most derived type_code is the one that
// stays.
constexpr float TWO_PI = 6.2831855f;
}  // namespace

// ---- animated -------------------------------------------------------------------------------

KVO_Master_Animated_Object::KVO_Master_Animated_Object(const KVO_Master_Animated_Object& s)
    : KVO_Master_Static_Object(s), Animated_Master_Fields(s) {
  type_code = 20;
}
KVO_Master_Animated_Object::KVO_Master_Animated_Object(KVO_Byte_Reader& in, const Master_Refs& refs)
    : KVO_Master_Static_Object(in, refs) {
  type_code = 20;
  speed = in.f32();
}
KVO_Master_Animated_Object::KVO_Master_Animated_Object(KVO_Text_Scanner& in, const Master_Refs& refs, int16_t id)
    : KVO_Master_Static_Object(in, refs, id) {
  type_code = 20;
  // Once text_ok_ is false the && stops further scanning, so an earlier failure is kept and speed
  // stays at its default of 0.
  text_ok_ = text_ok_ && in.real(speed);
}
KVO_Master_Animated_Object::KVO_Master_Animated_Object(KVO_Byte_Reader& in, const Master_Table& civ, int32_t a,
                                                       int32_t b)
    : KVO_Master_Static_Object(in, civ, a, b) {
  type_code = 20;
  // Just the slice of fields this class adds is assigned, since the root part is already built. It
  // has to happen before the read below, or the base's speed would replace the record's. When no
  // fitting base is found, the defaults stay.
  if (auto* base = civilization_base<KVO_Master_Animated_Object>(civ, base_id))
    static_cast<Animated_Master_Fields&>(*this) = *base;
  speed = in.f32();
}
void KVO_Master_Animated_Object::copy_from(KVO_Master_Static_Object& other) {
  KVO_Master_Static_Object::copy_from(other);
  // If other is of a lower class the cast gives null: the root part is still copied and this
  // object keeps its own speed.
  if (auto* o = dynamic_cast<KVO_Master_Animated_Object*>(&other)) static_cast<Animated_Master_Fields&>(*this) = *o;
}
void KVO_Master_Animated_Object::write(KVO_Byte_Writer& w) const {
  KVO_Master_Static_Object::write(w);
  w.f32(speed);
}
// The constructor taking a Master_Table reads this layout back, so a field added here must be read
// there at the same place.
void KVO_Master_Animated_Object::write_compact(KVO_Byte_Writer& w) const {
  KVO_Master_Static_Object::write_compact(w);
  w.f32(speed);
}
// Handles code 5 and passes other codes to the root. The result says whether the code was taken;
// the three public methods below discard it and differ only in the op they send.
bool KVO_Master_Animated_Object::animated_op(int op, float value, uint8_t code) {
  if (code == 5) {
    master_apply_float(op, value, speed);
    return true;
  }
  return attribute_op(op, value, code);
}
void KVO_Master_Animated_Object::set_attribute(float v, uint8_t c) { animated_op(0, v, c); }
void KVO_Master_Animated_Object::add_attribute(float v, uint8_t c) { animated_op(1, v, c); }
void KVO_Master_Animated_Object::multiply_attribute(float v, uint8_t c) { animated_op(2, v, c); }
KVO_Static_Object* KVO_Master_Animated_Object::make_object(KVO_Player* p, float x, float y, float z) {
  return make_pooled(p, x, y, z, 20);
}

// ---- ghost ----------------------------------------------------------------------------------

KVO_Master_Doppleganger_Object::KVO_Master_Doppleganger_Object(const KVO_Master_Doppleganger_Object& s)
    : KVO_Master_Animated_Object(s) {
  type_code = 25;
  draw_kind = 3;
}
KVO_Master_Doppleganger_Object::KVO_Master_Doppleganger_Object(KVO_Byte_Reader& in, const Master_Refs& refs)
    : KVO_Master_Animated_Object(in, refs) {
  type_code = 25;
}
KVO_Master_Doppleganger_Object::KVO_Master_Doppleganger_Object(KVO_Text_Scanner& in, const Master_Refs& refs,
                                                               int16_t id)
    : KVO_Master_Animated_Object(in, refs, id) {
  type_code = 25;
  recycle_flag = 1;
}
KVO_Master_Doppleganger_Object::KVO_Master_Doppleganger_Object(KVO_Byte_Reader& in, const Master_Table& civ,
                                                               int32_t a, int32_t b)
    : KVO_Master_Animated_Object(in, civ, a, b) {
  type_code = 25;
  draw_kind = 3;
}
KVO_Static_Object* KVO_Master_Doppleganger_Object::make_ghost(KVO_Player* p, float x, float y, float z,
                                                              KVO_Static_Object* source) {
  // A pooled ghost is asked for only when the prototype recycles and there is a world to ask; an
  // empty pool falls through to a new object.
  if (recycle_flag && p && p->world)
    if (auto* g = static_cast<KVO_Doppleganger_Object*>(p->world->take_pooled_object(25))) {
      // A reused ghost still belongs to its earlier use, so it is set up again from this prototype
      // and the source before it is handed out.
      g->setup_from_object(this, p, x, y, z, source);
      return g;
    }
  // Without a player there is no ghost, and the caller gets null.
  return p ? new KVO_Doppleganger_Object(this, p, x, y, z, 1, source) : nullptr;
}

// ---- moving ---------------------------------------------------------------------------------

void KVO_Master_Moving_Object::reset_turning() {
  // These are the values for turning without limit: zero radius and period, largest speed and
  // rates. They match the defaults of the fields.
  turn_radius = 0;
  turn_radius_speed = LARGEST_FLOAT;
  max_turn_rate = LARGEST_FLOAT;
  turn_period = 0;
  turn_rate = LARGEST_FLOAT;
}

KVO_Master_Moving_Object::KVO_Master_Moving_Object(const KVO_Master_Moving_Object& s)
    : KVO_Master_Animated_Object(s), Moving_Master_Fields(s) {
  type_code = 30;
  // The copied turning values are dropped and derived again, so a radius given to s through
  // set_turn_radius does not carry over. The reset must come first, because setup_turning leaves
  // the values untouched when there is a rotation time but no walking sprite.
  reset_turning();
  setup_turning();
}
KVO_Master_Moving_Object::KVO_Master_Moving_Object(KVO_Byte_Reader& in, const Master_Refs& refs)
    : KVO_Master_Animated_Object(in, refs) {
  type_code = 30;
  // Sprites are stored as ids and turned into pointers through refs; write does the reverse with
  // sprite_id.
  walking_sprite = refs.sprite(in.i16());
  running_sprite = refs.sprite(in.i16());
  rotation_time = in.f32();
  value_m = in.u8();
  trail_id = in.i16();
  trail_mode = in.u8();
  trail_spacing = in.f32();
  value_n = in.u8();
  // The full record holds the five turning values, so they are taken as stored and setup_turning
  // is not run here.
  turn_radius = in.f32();
  turn_radius_speed = in.f32();
  max_turn_rate = in.f32();
  turn_period = in.f32();
  turn_rate = in.f32();
}
KVO_Master_Moving_Object::KVO_Master_Moving_Object(KVO_Text_Scanner& in, const Master_Refs& refs, int16_t id)
    : KVO_Master_Animated_Object(in, refs, id) {
  type_code = 30;
  text_ok_ = text_ok_ && text_sprite(in, refs, walking_sprite) && text_sprite(in, refs, running_sprite) &&
             in.real(rotation_time) && b8(in, value_m) && in.short_integer(trail_id) && b8(in, trail_mode) &&
             in.real(trail_spacing) && b8(in, value_n);
  // The text record has no turning values. They are derived here, after rotation_time and
  // walking_sprite have been scanned, because setup_turning needs both.
  reset_turning();
  setup_turning();
}
KVO_Master_Moving_Object::KVO_Master_Moving_Object(KVO_Byte_Reader& in, const Master_Table& civ, int32_t a,
                                                   int32_t b)
    : KVO_Master_Animated_Object(in, civ, a, b) {
  type_code = 30;
  // Sprites and trail settings come from the base, because the compact record holds only
  // rotation_time for this layer.
  if (auto* base = civilization_base<KVO_Master_Moving_Object>(civ, base_id))
    static_cast<Moving_Master_Fields&>(*this) = *base;
  reset_turning();
  setup_turning();
  rotation_time = in.f32();
}
void KVO_Master_Moving_Object::copy_from(KVO_Master_Static_Object& other) {
  KVO_Master_Animated_Object::copy_from(other);
  if (auto* o = dynamic_cast<KVO_Master_Moving_Object*>(&other)) {
    // The assignment below replaces the whole field struct, including the five turning values, so
    // this object's own are saved first and put back after it. A new turning field would need a
    // place here to be kept too.
    const float keep[5] = {turn_radius, turn_radius_speed, max_turn_rate, turn_period, turn_rate};
    static_cast<Moving_Master_Fields&>(*this) = *o;
    turn_radius = keep[0];
    turn_radius_speed = keep[1];
    max_turn_rate = keep[2];
    turn_period = keep[3];
    turn_rate = keep[4];
  }
}
void KVO_Master_Moving_Object::write(KVO_Byte_Writer& w) const {
  KVO_Master_Animated_Object::write(w);
  w.i16(sprite_id(walking_sprite));
  w.i16(sprite_id(running_sprite));
  w.f32(rotation_time);
  w.u8(value_m);
  w.i16(trail_id);
  w.u8(trail_mode);
  w.f32(trail_spacing);
  w.u8(value_n);
  // The order of this list is the order in which the full byte constructor reads the five values.
  for (float f : {turn_radius, turn_radius_speed, max_turn_rate, turn_period, turn_rate}) w.f32(f);
}
void KVO_Master_Moving_Object::write_compact(KVO_Byte_Writer& w) const {
  KVO_Master_Animated_Object::write_compact(w);
  w.f32(rotation_time);
}
bool KVO_Master_Moving_Object::moving_op(int op, float value, uint8_t code) {
  // Code 6 changes rotation_time alone; the turn period and rates follow it the next time
  // setup_turning runs.
  if (code == 6) {
    master_apply_float(op, value, rotation_time);
    return true;
  }
  return animated_op(op, value, code);
}
void KVO_Master_Moving_Object::set_attribute(float v, uint8_t c) { moving_op(0, v, c); }
void KVO_Master_Moving_Object::add_attribute(float v, uint8_t c) { moving_op(1, v, c); }
void KVO_Master_Moving_Object::multiply_attribute(float v, uint8_t c) { moving_op(2, v, c); }
KVO_Static_Object* KVO_Master_Moving_Object::make_object(KVO_Player* p, float x, float y, float z) {
  return make_pooled(p, x, y, z, 30);
}

// Derives the turn period and rates from the time per sprite facet. With rotation_time 0.5 and 8
// facets a full turn takes 4, which gives a rate of about 1.57 radians per unit of time. Returns 1
// when a limited rate was set, else 0.
int KVO_Master_Moving_Object::setup_turning() {
  if (rotation_time != 0) {
    // The facet count comes from the walking sprite, so without one nothing can be derived and the
    // current values stay.
    if (!walking_sprite) return 0;
    set_turn_period(rotation_time * float(walking_sprite->facet_count));
    // set_turn_period has just worked out turn_rate, so this copy must come after it.
    max_turn_rate = turn_rate;
    return 1;
  }
  // A rotation time of zero means turning takes no time, so old limits are cleared.
  turn_radius = 0;
  turn_period = 0;
  turn_radius_speed = max_turn_rate = turn_rate = LARGEST_FLOAT;
  return 0;
}

void KVO_Master_Moving_Object::set_turn_period(float p) {
  turn_period = p;
  // A zero period would divide by zero; it stands for an unlimited rate instead.
  turn_rate = p == 0 ? LARGEST_FLOAT : TWO_PI / p;
}

int KVO_Master_Moving_Object::set_turn_radius(float r, float s) {
  // Either zero would break the divisions below, so the call is refused and the old values stay.
  if (r == 0 || s == 0) return 0;
  turn_radius = r;
  turn_radius_speed = s;
  // The inner term is the time to travel a full circle at speed s, and the result is the angle per
  // unit of time, equal to s / r. Radius 2 at speed 4 gives 2 radians. turn_period and turn_rate
  // are not touched.
  max_turn_rate = TWO_PI / (r * TWO_PI / s);
  return 1;
}

// ---- acting ---------------------------------------------------------------------------------

KVO_Master_Action_Object::KVO_Master_Action_Object(const KVO_Master_Action_Object& s)
    : KVO_Master_Moving_Object(s), Action_Master_Fields(s) {
  type_code = 40;
  // The copy starts from the plain work rate, whatever effective rate s had at the time.
  effective_work_rate = work_rate;
}
KVO_Master_Action_Object::KVO_Master_Action_Object(KVO_Byte_Reader& in, const Master_Refs& refs)
    : KVO_Master_Moving_Object(in, refs) {
  type_code = 40;
  default_task = in.i16();
  search_radius = in.f32();
  work_rate = in.f32();
  drop_site_1 = in.i16();
  drop_site_2 = in.i16();
  task_swap_group = in.u8();
  first_action_sound = refs.sound(in.i16());
  second_action_sound = refs.sound(in.i16());
  value_o = in.u8();
  // The effective rate is not part of the record, so it starts equal to the rate just read.
  effective_work_rate = work_rate;
  // The list is found by the prototype's id, which the root part has set by now; the pointer
  // itself is not saved by write.
  task_list = refs.task_list(id);
}
KVO_Master_Action_Object::KVO_Master_Action_Object(KVO_Text_Scanner& in, const Master_Refs& refs, int16_t id)
    : KVO_Master_Moving_Object(in, refs, id) {
  type_code = 40;
  text_ok_ = text_ok_ && in.real(search_radius) && in.real(work_rate) && in.short_integer(drop_site_1) &&
             in.short_integer(drop_site_2) && b8(in, task_swap_group) && text_sound(in, refs, first_action_sound) &&
             text_sound(in, refs, second_action_sound) && b8(in, value_o);
  task_list = refs.task_list(id);
  // The text record has no default task. It is asked of the list, so the list must be looked up
  // first; with no list it is -1.
  default_task = task_list ? task_list->default_task() : int16_t(-1);
  effective_work_rate = work_rate;
}
KVO_Master_Action_Object::KVO_Master_Action_Object(KVO_Byte_Reader& in, const Master_Table& civ, int32_t a,
                                                   int32_t b, const Task_List_Table* task_lists)
    : KVO_Master_Moving_Object(in, civ, a, b) {
  type_code = 40;
  // This brings the base's sounds, drop sites, default task and task list pointer. The two rates
  // read below then replace the base's.
  if (auto* base = civilization_base<KVO_Master_Action_Object>(civ, base_id))
    static_cast<Action_Master_Fields&>(*this) = *base;
  search_radius = in.f32();
  work_rate = in.f32();
  effective_work_rate = work_rate;
  // A bare Master_Refs with just the task lists is enough for the lookup, as sprites and sounds on
  // this route come from the base as pointers.
  Master_Refs refs;
  refs.task_lists = task_lists;
  // Given a table, the list is looked up by this prototype's own id and replaces the base's.
  // Without one, the base's pointer stays.
  if (task_lists) task_list = refs.task_list(id);
}
void KVO_Master_Action_Object::copy_from(KVO_Master_Static_Object& other) {
  KVO_Master_Moving_Object::copy_from(other);
  if (auto* o = dynamic_cast<KVO_Master_Action_Object*>(&other)) {
    static_cast<Action_Master_Fields&>(*this) = *o;
    // The assignment also brought other's effective rate, which is set back to the plain work
    // rate.
    effective_work_rate = work_rate;
  }
}
void KVO_Master_Action_Object::write(KVO_Byte_Writer& w) const {
  KVO_Master_Moving_Object::write(w);
  w.i16(default_task);
  w.f32(search_radius);
  w.f32(work_rate);
  w.i16(drop_site_1);
  w.i16(drop_site_2);
  w.u8(task_swap_group);
  w.i16(sound_id(first_action_sound));
  w.i16(sound_id(second_action_sound));
  w.u8(value_o);
}
void KVO_Master_Action_Object::write_compact(KVO_Byte_Writer& w) const {
  KVO_Master_Moving_Object::write_compact(w);
  w.f32(search_radius);
  w.f32(work_rate);
}
bool KVO_Master_Action_Object::action_op(int op, float value, uint8_t code) {
  if (code == 13) {
    master_apply_float(op, value, work_rate);
    // The effective rate follows at once, so a change through code 13 replaces whatever effective
    // rate was there.
    effective_work_rate = work_rate;
    return true;
  }
  if (code == 23) {
    master_apply_float(op, value, search_radius);
    return true;
  }
  return moving_op(op, value, code);
}
void KVO_Master_Action_Object::set_attribute(float v, uint8_t c) { action_op(0, v, c); }
void KVO_Master_Action_Object::add_attribute(float v, uint8_t c) { action_op(1, v, c); }
void KVO_Master_Action_Object::multiply_attribute(float v, uint8_t c) { action_op(2, v, c); }
KVO_Static_Object* KVO_Master_Action_Object::make_object(KVO_Player* p, float x, float y, float z) {
  return make_pooled(p, x, y, z, 40);
}
namespace {
// Heard from where the object stands, in its player's colour. Only the machine that gives
// the order plays it, so the world's generator is left alone.
void play_at(KVO_Sound* sound, KVO_Static_Object* o) {
  // Prototypes without a sound keep a null pointer, so silence is a normal case here.
  if (!sound || !o) return;
  int32_t pan = 0, volume = 0;
  // A false result ends the call before anything is played.
  if (!o->get_sound_pan_volume(pan, volume)) return;
  KVO_Object_Host& h = kvo_object_host();
  // The host's play function goes first when one is installed; otherwise the sound object plays
  // itself.
  if (h.play_sound) h.play_sound(sound, pan, volume, o->get_player_color());
  else sound->play(1, pan, volume, o->get_player_color(), -1);
}
}  // namespace
void KVO_Master_Action_Object::play_first_action_sound(KVO_Static_Object* o) { play_at(first_action_sound, o); }
void KVO_Master_Action_Object::play_second_action_sound(KVO_Static_Object* o) { play_at(second_action_sound, o); }
// Each call makes a new list for the caller and leaves this prototype's task_list alone.
KVO_Task_List* KVO_Master_Action_Object::create_task_list() const { return new KVO_Task_List(); }
KVO_Task* KVO_Master_Action_Object::get_task(int32_t index) const {
  return task_list ? task_list->get_task(index) : nullptr;
}
KVO_Task* KVO_Master_Action_Object::find_task(int32_t task_id) const {
  return task_list ? task_list->find_task(task_id) : nullptr;
}

// ---- combat ---------------------------------------------------------------------------------

namespace {
// A count and its {class, amount} entries; a damaged count fails the reader.
void read_amounts(KVO_Byte_Reader& in, Amount_List& list) {
  const int16_t n = in.i16();
  // Cleared before the count is checked. On the civilisation route the list already holds the
  // base's entries, and the record's must replace them, not follow them.
  list.clear();
  if (n > KVO_Master_Combat_Object::MAX_AMOUNTS) {
    // The reader is marked as failed and the list stays empty, so a bad count cannot lead to a
    // huge allocation.
    in.fail();
    return;
  }
  // A zero or negative count reads nothing. Testing ok stops the loop as soon as the data runs
  // out.
  for (int16_t i = 0; i < n && in.ok(); ++i) {
    // The class is read in its own statement because C++ does not fix the order in which function
    // arguments are evaluated; two reads inside the call could swap class and amount.
    const int16_t c = in.i16();
    list.emplace_back(c, in.i16());
  }
}
void write_amounts(KVO_Byte_Writer& w, const Amount_List& list) {
  // The count fits in 16 bits, since the readers stop at MAX_AMOUNTS and amount_op changes entries
  // without adding any.
  w.i16(int16_t(list.size()));
  for (auto [c, a] : list) {
    w.i16(c);
    w.i16(a);
  }
}
}  // namespace

KVO_Master_Combat_Object::KVO_Master_Combat_Object(const KVO_Master_Combat_Object& s)
    : KVO_Master_Action_Object(s), Combat_Master_Fields(s) {
  type_code = 50;
}
KVO_Master_Combat_Object::KVO_Master_Combat_Object(KVO_Byte_Reader& in, const Master_Refs& refs)
    : KVO_Master_Action_Object(in, refs) {
  type_code = 50;
  base_armour = in.i16();
  // Attacks come before armours in both byte records, the reverse of the text record.
  read_amounts(in, attacks);
  read_amounts(in, armours);
  terrain_damage_table = in.i16();
  max_range = in.f32();
  blast_radius = in.f32();
  reload_time = in.f32();
  missile_id = in.i16();
  accuracy = in.i16();
  value_q = in.u8();
  value_r = in.i16();
  launch_a = in.f32();
  launch_b = in.f32();
  launch_height = in.f32();
  blast_level = in.u8();
  min_range = in.f32();
  value_s = in.f32();
  attack_sprite = refs.sprite(in.i16());
  displayed_armour = in.i16();
  displayed_attack = in.i16();
  displayed_range = in.f32();
  displayed_reload = in.f32();
}
KVO_Master_Combat_Object::KVO_Master_Combat_Object(KVO_Text_Scanner& in, const Master_Refs& refs, int16_t id)
    : KVO_Master_Action_Object(in, refs, id) {
  type_code = 50;
  int16_t armour_count = 0, attack_count = 0, r = 0;
  // Scanning stops at the first field that fails, and the counts are checked at the end of the
  // chain. If any part fails, ok is false and neither loop below runs.
  bool ok = text_ok_ && text_sprite(in, refs, attack_sprite) && in.short_integer(base_armour) &&
            in.short_integer(armour_count) && in.short_integer(attack_count) &&
            in.short_integer(terrain_damage_table) && in.real(max_range) && in.real(blast_radius) && in.real(reload_time) && in.short_integer(missile_id) &&
            in.short_integer(accuracy) && b8(in, value_q) && in.short_integer(r) && in.real(launch_a) &&
            in.real(launch_b) && in.real(launch_height) && b8(in, blast_level) && in.real(min_range) &&
            in.real(value_s) && armour_count <= MAX_AMOUNTS && attack_count <= MAX_AMOUNTS;
  // Only the low byte is kept, so 258 becomes 2 and -1 becomes 255.
  value_r = int16_t(uint8_t(r));
  // Armour pairs come first in the text, then attack pairs, matching the order of the two counts.
  for (int16_t i = 0; ok && i < armour_count; ++i) {
    int16_t c, a;
    ok = in.short_integer(c) && in.short_integer(a);
    armours.emplace_back(c, a);
  }
  for (int16_t i = 0; ok && i < attack_count; ++i) {
    int16_t c, a;
    ok = in.short_integer(c) && in.short_integer(a);
    attacks.emplace_back(c, a);
  }
  text_ok_ = ok;
  // The text has no displayed values, so they are worked out from the lists. -1 marks that no
  // class 4 armour of zero or more has been found.
  int16_t best = -1;
  for (auto [c, a] : armours)
    if (c == 4) best = std::max(best, a);
  // Without such an entry, the largest of base_armour and the listed amounts is shown. Entries
  // {4,2} and {3,5} show 2, while {3,5} alone with base 0 shows 5.
  if (best < 0) {
    best = base_armour;
    for (auto [c, a] : armours) best = std::max(best, a);
  }
  displayed_armour = best;
  // The larger amount of classes 3 and 4 is shown. If that leaves 0, the largest amount of any
  // class is used, and with no positive entry the value stays 0.
  int16_t attack = 0;
  for (auto [c, a] : attacks)
    if (c == 4 || c == 3) attack = std::max(attack, a);
  if (attack == 0)
    for (auto [c, a] : attacks) attack = std::max(attack, a);
  displayed_attack = attack;
  displayed_range = max_range;
  displayed_reload = reload_time;
}
KVO_Master_Combat_Object::KVO_Master_Combat_Object(KVO_Byte_Reader& in, const Master_Table& civ, int32_t a,
                                                   int32_t b, const Task_List_Table* task_lists)
    : KVO_Master_Action_Object(in, civ, a, b, task_lists) {
  type_code = 50;
  // Fields the compact record lacks, such as the attack sprite, launch values and displayed
  // values, come from the base through this assignment.
  if (auto* base = civilization_base<KVO_Master_Combat_Object>(civ, base_id))
    static_cast<Combat_Master_Fields&>(*this) = *base;
  base_armour = in.i16();
  read_amounts(in, attacks);
  read_amounts(in, armours);
  reload_time = in.f32();
  max_range = in.f32();
  accuracy = in.i16();
  missile_id = in.i16();
  terrain_damage_table = in.i16();
  max_range = in.f32();   // written twice; the second is kept
  blast_radius = in.f32();
  min_range = in.f32();
}
void KVO_Master_Combat_Object::copy_from(KVO_Master_Static_Object& other) {
  KVO_Master_Action_Object::copy_from(other);
  // The two amount lists are vectors and are copied in full, so later attribute changes to one
  // prototype do not reach the other; the attack sprite pointer is shared.
  if (auto* o = dynamic_cast<KVO_Master_Combat_Object*>(&other)) static_cast<Combat_Master_Fields&>(*this) = *o;
}
void KVO_Master_Combat_Object::write(KVO_Byte_Writer& w) const {
  KVO_Master_Action_Object::write(w);
  w.i16(base_armour);
  write_amounts(w, attacks);
  write_amounts(w, armours);
  w.i16(terrain_damage_table);
  w.f32(max_range);
  w.f32(blast_radius);
  w.f32(reload_time);
  w.i16(missile_id);
  w.i16(accuracy);
  w.u8(value_q);
  w.i16(value_r);
  w.f32(launch_a);
  w.f32(launch_b);
  w.f32(launch_height);
  w.u8(blast_level);
  w.f32(min_range);
  w.f32(value_s);
  w.i16(sprite_id(attack_sprite));
  w.i16(displayed_armour);
  w.i16(displayed_attack);
  w.f32(displayed_range);
  w.f32(displayed_reload);
}
void KVO_Master_Combat_Object::write_compact(KVO_Byte_Writer& w) const {
  KVO_Master_Action_Object::write_compact(w);
  w.i16(base_armour);
  write_amounts(w, attacks);
  write_amounts(w, armours);
  w.f32(reload_time);
  w.f32(max_range);
  w.i16(accuracy);
  w.i16(missile_id);
  w.i16(terrain_damage_table);
  w.f32(max_range);
  w.f32(blast_radius);
  w.f32(min_range);
}

namespace {
// Codes 8 and 9: bits 8 to 15 of the value name a position (set) or a class (add, multiply),
// bits 0 to 7 are the amount.
void amount_op(int op, float value, Amount_List& list) {
  const int32_t v = master_trunc(value);
  // The value 1144 is 4 * 256 + 120, so it gives key 4 and amount 120. Both parts lie between 0
  // and 255, so adding cannot carry a negative amount.
  const int32_t key = (v >> 8) & 255, amount = v & 255;
  if (op == 0) {
    // Set treats the key as a position in the list and ignores one past the end; no entry is
    // created and the class stays as it was.
    if (key < int32_t(list.size())) list[size_t(key)].second = int16_t(amount);
    return;
  }
  for (auto& e : list)
    if (e.first == key) {
      // Add and multiply look for the class instead, change the first entry that has it and stop.
      // A class not in the list has no effect.
      if (op == 1) e.second = int16_t(e.second + amount);
      else e.second = int16_t(master_trunc(float(e.second) * float(amount) * 0.01f + 0.5f));
      return;
    }
}
}  // namespace

// Codes known here are answered here, and the rest go down through action_op. A case added here
// hides the same code in the lower classes.
bool KVO_Master_Combat_Object::combat_op(int op, float value, uint8_t code) {
  switch (code) {
    case 8: amount_op(op, value, armours); return true;
    case 9: amount_op(op, value, attacks); return true;
    case 10: master_apply_float(op, value, reload_time); return true;
    case 11: master_apply_int(op, value, accuracy); return true;
    case 12: master_apply_float(op, value, max_range); return true;
    case 15: master_apply_int(op, value, base_armour); return true;
    case 16: master_apply_int(op, value, missile_id); return true;
    // A table number is an index, so adding to it makes no sense: op 1 is turned into 0 and
    // replaces the value. Op 2 passes unchanged.
    case 18: master_apply_int(op == 1 ? 0 : op, value, terrain_damage_table); return true;
    case 20: master_apply_float(op, value, min_range); return true;
    case 22: master_apply_float(op, value, blast_radius); return true;
    default: return action_op(op, value, code);
  }
}
void KVO_Master_Combat_Object::set_attribute(float v, uint8_t c) { combat_op(0, v, c); }
void KVO_Master_Combat_Object::add_attribute(float v, uint8_t c) { combat_op(1, v, c); }
void KVO_Master_Combat_Object::multiply_attribute(float v, uint8_t c) { combat_op(2, v, c); }
KVO_Static_Object* KVO_Master_Combat_Object::make_object(KVO_Player* p, float x, float y, float z) {
  return make_pooled(p, x, y, z, 50);
}

// Adds up, over the attacker's entries, the amount left after this prototype's armour of the same
// class. With base_armour 5 and armour {4,2}, attacks {4,7} and {1,3} give 5 and nothing, so 5 in
// total.
int32_t KVO_Master_Combat_Object::get_damage_from(const KVO_Master_Static_Object& attacker) const {
  const Amount_List* list = attacker.attack_list();
  // attack_list gives null for an empty list, and such an attacker still does 1.
  if (!list) return 1;
  int32_t sum = 0;
  for (auto [c, a] : *list) {
    // base_armour stands in for a class this prototype does not list, so a high base shields it
    // from attack classes it has no entry for.
    int32_t armour = base_armour;
    // The loop does not stop at a match, so the last entry of a repeated class counts.
    for (auto [ac, aa] : armours)
      if (ac == c) armour = aa;
    // An entry weaker than the armour adds nothing; it must not take away from what other entries
    // did.
    if (a - armour > 0) sum += a - armour;
  }
  return std::max(sum, 1);
}

// ---- missile --------------------------------------------------------------------------------

KVO_Master_Missile_Object::KVO_Master_Missile_Object(const KVO_Master_Missile_Object& s)
    : KVO_Master_Combat_Object(s), Missile_Master_Fields(s) {
  type_code = 60;
}
KVO_Master_Missile_Object::KVO_Master_Missile_Object(KVO_Byte_Reader& in, const Master_Refs& refs)
    : KVO_Master_Combat_Object(in, refs) {
  type_code = 60;
  for (uint8_t& v : missile_values) v = in.u8();
  missile_value_6 = in.f32();
}
KVO_Master_Missile_Object::KVO_Master_Missile_Object(KVO_Text_Scanner& in, const Master_Refs& refs, int16_t id)
    : KVO_Master_Combat_Object(in, refs, id) {
  type_code = 60;
  bool ok = text_ok_;
  // b8 is not called after a failure, so the remaining values keep their zeros.
  for (uint8_t& v : missile_values) ok = ok && b8(in, v);
  text_ok_ = ok && in.real(missile_value_6);
  // Missile prototypes from text are marked for recycling here, after the base constructors have
  // run.
  recycle_flag = 1;
}
KVO_Master_Missile_Object::KVO_Master_Missile_Object(KVO_Byte_Reader& in, const Master_Table& civ, int32_t a,
                                                     int32_t b, const Task_List_Table* task_lists)
    : KVO_Master_Combat_Object(in, civ, a, b, task_lists) {
  type_code = 60;
  if (auto* base = civilization_base<KVO_Master_Missile_Object>(civ, base_id))
    static_cast<Missile_Master_Fields&>(*this) = *base;
  // Of the missile fields, the compact record holds only this one; the others come from the base.
  missile_values[1] = in.u8();
}
void KVO_Master_Missile_Object::copy_from(KVO_Master_Static_Object& other) {
  KVO_Master_Combat_Object::copy_from(other);
  if (auto* o = dynamic_cast<KVO_Master_Missile_Object*>(&other)) static_cast<Missile_Master_Fields&>(*this) = *o;
}
void KVO_Master_Missile_Object::write(KVO_Byte_Writer& w) const {
  KVO_Master_Combat_Object::write(w);
  for (uint8_t v : missile_values) w.u8(v);
  w.f32(missile_value_6);
}
void KVO_Master_Missile_Object::write_compact(KVO_Byte_Writer& w) const {
  KVO_Master_Combat_Object::write_compact(w);
  w.u8(missile_values[1]);
}
void KVO_Master_Missile_Object::set_attribute(float v, uint8_t c) {
  // Code 19 replaces the value in all three methods, whatever the operation. The call is then
  // passed on to the combat class as well.
  if (c == 19) missile_values[1] = uint8_t(master_trunc(v));
  KVO_Master_Combat_Object::set_attribute(v, c);
}
void KVO_Master_Missile_Object::add_attribute(float v, uint8_t c) {
  if (c == 19) missile_values[1] = uint8_t(master_trunc(v));
  KVO_Master_Combat_Object::add_attribute(v, c);
}
void KVO_Master_Missile_Object::multiply_attribute(float v, uint8_t c) {
  if (c == 19) missile_values[1] = uint8_t(master_trunc(v));
  KVO_Master_Combat_Object::multiply_attribute(v, c);
}
KVO_Static_Object* KVO_Master_Missile_Object::make_object(KVO_Player* p, float x, float y, float z) {
  return make_pooled(p, x, y, z, 60);
}
