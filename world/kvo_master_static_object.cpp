// The root object prototype: its records, copies, attributes, objects and placement test.
#include "world/kvo_master_static_object.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/basegame.h"
#include "media/kvo_sprite.h"
#include "objects/kvo_static_object.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_player.h"
#include "world/kvo_task_list.h"

// Fills one flat record of prototype fields from a full binary record, a text line or a compact
// record, and writes it back as a full or a compact record. Each writer puts the fields in the
// exact order its reader takes them, so a change to one side needs the same change to the other.
// Attribute changes and upgrades then edit the record in place, and object making and placement
// tests read it. Placement runs from map bounds through terrain rules to a search of nearby
// objects, and the first rule that fails gives the result code.
int32_t master_trunc(float v) { return sprite_float_to_int(v); }

KVO_Task_List* Master_Refs::task_list(int32_t id) const {
  return task_lists ? table_entry(*task_lists, id) : nullptr;
}

namespace master_io {
int16_t sprite_id(const KVO_Sprite* s) { return s ? s->id : int16_t(-1); }
int16_t sound_id(const KVO_Sound* s) { return s ? s->id : int16_t(-1); }
// Keeps the low 8 bits of the number, so a text value of -1 is stored as 255 and 300 as 44. On a
// failed read, out keeps its old value.
bool b8(KVO_Text_Scanner& in, uint8_t& out) {
  int16_t t;
  if (!in.short_integer(t)) return false;
  out = uint8_t(t);
  return true;
}
bool text_sprite(KVO_Text_Scanner& in, const Master_Refs& refs, KVO_Sprite*& out) {
  int16_t t;
  // A negative index passes sprite_ok, so text can say "no sprite" without failing the line. Only
  // an index at or past the table's end, or a missing table, is refused.
  if (!in.short_integer(t) || !refs.sprite_ok(t)) return false;
  out = refs.sprite(t);
  return true;
}
bool text_sound(KVO_Text_Scanner& in, const Master_Refs& refs, KVO_Sound*& out) {
  int16_t t;
  if (!in.short_integer(t) || !refs.sound_ok(t)) return false;
  out = refs.sound(t);
  return true;
}
}  // namespace master_io

using master_io::sound_id;
using master_io::sprite_id;

namespace {

// A name: 16-bit length counting the terminating zero (0: none), then its bytes.
void write_name_length(KVO_Byte_Writer& w, const std::string& s) { w.i16(s.empty() ? 0 : int16_t(s.size() + 1)); }
// Kept apart from the length because write() puts the first name's length at the head of the
// record and its bytes near the end. c_str() supplies the terminating zero that the length counts,
// so "Oak" takes 4 bytes.
void write_name_bytes(KVO_Byte_Writer& w, const std::string& s) {
  if (!s.empty()) w.write(s.c_str(), uint32_t(s.size() + 1));
}
// A negative length marks the reader as failed and gives an empty name, before it could turn into
// a huge unsigned size.
std::string read_name_bytes(KVO_Byte_Reader& r, int16_t length) {
  if (length < 0) {
    r.fail();
    return {};
  }
  if (length == 0) return {};
  std::string s(size_t(length), '\0');
  r.bytes(s.data(), uint32_t(length));
  // Cuts the name at its first zero byte, which also drops the stored terminator: length 4 with
  // "Oak" and a zero gives a 3-character string. strnlen keeps the scan inside the length read.
  s.resize(strnlen(s.c_str(), size_t(length)));
  return s;
}
}  // namespace

// ---- construction ---------------------------------------------------------------------------

KVO_Master_Static_Object::KVO_Master_Static_Object(const KVO_Master_Static_Object& s) : Static_Master_Fields(s) {
  // The base initialiser has just copied the source's type code, which may belong to a derived
  // class, so it is set back to this class's own.
  type_code = 10;
  // A copy becomes its own base and its own key, whatever the source had in those two fields.
  base_id = enable_key = id;
}

KVO_Master_Static_Object::KVO_Master_Static_Object(KVO_Byte_Reader& r, const Master_Refs& refs) {
  type_code = 10;
  // Only the length stands here. The bytes come after the sounds and the two value bytes, so it
  // has to be held until then.
  const int16_t name_length = r.i16();
  id = r.i16();
  name_string_id = r.i16();
  command_string_id = r.i16();
  unit_class = r.i16();
  standing_sprite = refs.sprite(r.i16());
  standing_sprite_2 = refs.sprite(r.i16());
  dying_sprite = refs.sprite(r.i16());
  decay_sprite = refs.sprite(r.i16());
  decay_flag = r.u8();
  hit_points = r.i16();
  line_of_sight = r.f32();
  garrison_capacity = r.u8();
  x_radius = r.f32();
  y_radius = r.f32();
  height = r.f32();
  creation_sound = refs.sound(r.i16());
  damage_sound = refs.sound(r.i16());
  dead_id = r.i16();
  value_c = r.u8();
  placement_pass = r.u8();
  icon = r.i16();
  value_d = r.u8();
  value_e = r.i16();
  available = r.u8();
  availability_lock = r.u8();
  // Braced initialisers are evaluated from left to right, so slot 0 gets the first number in the
  // record. Plain function arguments would not promise that order.
  adjacent_terrain = {r.i16(), r.i16()};
  footprint_terrain = {r.i16(), r.i16()};
  clearance_x = r.f32();
  clearance_y = r.f32();
  elevation_mode = r.u8();
  draw_kind = r.u8();
  terrain_restriction = r.i16();
  movement_layer = r.u8();
  carry_capacity = r.i16();
  resource_decay = r.f32();
  area_damage_level = r.u8();
  value_h = r.u8();
  selection_level = r.u8();
  minimap_mode = r.u8();
  kind_byte = r.u8();
  value_f = r.f32();
  minimap_colour = r.u8();
  help_string_id = r.i32();
  help_page_id = r.i32();
  value_k = r.i32();
  recycle_flag = r.u8();
  visible_list_flag = r.u8();
  ghost_mode = r.u8();
  visible_list_kind = r.u8();
  draw_flags = r.u8();
  obstruction_kind = r.u8();
  obstruction_class = r.u8();
  flags = uint32_t(r.i32());
  outline_flags = r.u8();
  value_l = r.u8();
  outline_x = r.f32();
  outline_y = r.f32();
  outline_height = r.f32();
  for (Storage_Entry& e : storage) {
    e.attribute = r.i16();
    e.amount = r.f32();
    e.mode = r.u8();
  }
  // The count is a single byte, so a record holds at most 255 damage sprites. The text reader
  // applies the same limit.
  const uint8_t n = r.u8();
  damage_sprites.resize(n);
  for (Damage_Sprite& d : damage_sprites) {
    d.sprite = refs.sprite(r.i16());
    // The low byte is the percentage and the high byte the flag: 331 is 256 + 75, so percent 75
    // and flag 1. The flag is stored again in the next byte, which must be read to stay in step,
    // and that later value is the one kept.
    const uint16_t pf = r.u16();
    d.percent = uint8_t(pf & 255);
    d.flag = uint8_t(pf >> 8);
    d.flag = r.u8();
  }
  selection_sound = refs.sound(r.i16());
  dying_sound = refs.sound(r.i16());
  value_i = r.u8();
  value_j = r.u8();
  name = read_name_bytes(r, name_length);
  second_name = read_name_bytes(r, r.i16());
  value_a = r.i16();
  value_b = r.u8();
  base_id = r.i16();
  enable_key = r.i16();
}

// Reads the columns through one chain of && that stops at the first bad one. Fields after that
// point keep their defaults, and the object is still built, so callers must check text_ok() before
// using it.
KVO_Master_Static_Object::KVO_Master_Static_Object(KVO_Text_Scanner& in, const Master_Refs& refs, int16_t new_id) {
  type_code = 10;
  id = new_id;
  int16_t restriction = 0;
  std::string nm, nm2;
  auto hd = [&](int16_t& out) { return in.short_integer(out); };
  auto b8 = [&](uint8_t& out) {
    int16_t t;
    if (!in.short_integer(t)) return false;
    out = uint8_t(t);
    return true;
  };
  auto sprite = [&](KVO_Sprite*& out) {
    int16_t t;
    if (!in.short_integer(t) || !refs.sprite_ok(t)) return false;
    out = refs.sprite(t);
    return true;
  };
  auto sound = [&](KVO_Sound*& out) {
    int16_t t;
    if (!in.short_integer(t) || !refs.sound_ok(t)) return false;
    out = refs.sound(t);
    return true;
  };
  // The order of these calls is the column order of the text line, and it differs from the binary
  // record: creation_sound, for example, comes after the terrain restriction here. The short
  // circuit keeps later calls from reading on after a failure.
  bool ok = in.word(nm) && in.word(nm2) && hd(value_a) && b8(value_b) && hd(name_string_id) &&
            hd(command_string_id) && hd(unit_class) && sprite(standing_sprite) && sprite(standing_sprite_2) &&
            sprite(dying_sprite) && sprite(decay_sprite) && b8(decay_flag) && hd(hit_points) &&
            in.real(line_of_sight) && b8(garrison_capacity) && in.real(x_radius) && in.real(y_radius) &&
            in.real(height) && hd(dead_id) && b8(value_c) && b8(placement_pass) && hd(icon) && b8(value_d) &&
            hd(value_e) && b8(available) && hd(adjacent_terrain[0]) && hd(adjacent_terrain[1]) &&
            hd(footprint_terrain[0]) && hd(footprint_terrain[1]) && in.real(clearance_x) && in.real(clearance_y) &&
            b8(elevation_mode) && b8(draw_kind) && hd(restriction) && sound(creation_sound) && b8(movement_layer) &&
            hd(carry_capacity) && in.real(value_f) && in.real(resource_decay) && b8(area_damage_level) &&
            b8(value_h) && b8(selection_level) && b8(minimap_mode) && b8(kind_byte) && b8(minimap_colour) &&
            in.integer(help_string_id) && in.integer(help_page_id) && in.integer(value_k) &&
            b8(visible_list_flag) && b8(ghost_mode) && b8(visible_list_kind) && b8(outline_flags) && b8(value_l) &&
            in.real(outline_x) && in.real(outline_y) && in.real(outline_height);
  // Narrowed to a byte, so -1 in the text becomes 255. The placement test treats an index past its
  // table as a restriction that allows no terrain.
  terrain_restriction = int16_t(uint8_t(restriction));
  for (Storage_Entry& e : storage) ok = ok && hd(e.attribute) && in.real(e.amount) && b8(e.mode);
  int16_t n = 0;
  ok = ok && hd(n) && n >= 0 && n <= 255;
  // The resize runs only after the count passed its range check, so a negative count can't become
  // a huge size. After a failure the list stays empty and the loop below does nothing.
  if (ok) damage_sprites.resize(size_t(n));
  for (Damage_Sprite& d : damage_sprites) ok = ok && sprite(d.sprite) && b8(d.percent) && b8(d.flag);
  ok = ok && sound(selection_sound) && sound(dying_sound) && b8(value_i) && b8(value_j) && sound(damage_sound) &&
       b8(draw_flags) && b8(obstruction_kind) && b8(obstruction_class) && in.unsigned_integer(flags);
  text_ok_ = ok;
  // A zero outline size in the text means "same as the object", so it takes the matching radius or
  // height. With x_radius 1.5 and outline_x 0, the outline becomes 1.5.
  if (outline_x == 0.0f) outline_x = x_radius;
  if (outline_y == 0.0f) outline_y = y_radius;
  if (outline_height == 0.0f) outline_height = height;
  base_id = enable_key = id;
  // The text line has no column for this flag or for the lock below, so both start cleared.
  recycle_flag = 0;
  availability_lock = 0;
  // Names in text files spell blanks as underscores.
  std::replace(nm.begin(), nm.end(), '_', ' ');
  name = nm;
  // The comparison comes before underscores are replaced and is exact: only the word "None" gives
  // an absent second name.
  second_name = nm2 == "None" ? std::string() : nm2;
  std::replace(second_name.begin(), second_name.end(), '_', ' ');
}

// Starts from a copy of the base prototype and lays the saved fields over it. The civilisation's
// table must therefore hold the base entry before this record is read.
KVO_Master_Static_Object::KVO_Master_Static_Object(KVO_Byte_Reader& r, const Master_Table& civ, int32_t, int32_t) {
  const int16_t new_id = r.i16(), new_base = r.i16(), new_key = r.i16(), new_class = r.i16();
  // If the base id is out of range or its slot is empty, nothing is copied, and the fields the
  // record leaves out keep their defaults.
  if (new_base >= 0 && new_base < int16_t(civ.size()) && civ[size_t(new_base)])
    static_cast<Static_Master_Fields&>(*this) = *civ[size_t(new_base)];
  // Must follow the base copy, which brings along the base's own type code, id, keys and class.
  type_code = 10;
  id = new_id;
  base_id = new_base;
  enable_key = new_key;
  unit_class = new_class;
  value_k = r.i32();
  available = r.u8();
  value_d = r.u8();
  hit_points = r.i16();
  line_of_sight = r.f32();
  garrison_capacity = r.u8();
  x_radius = r.f32();
  y_radius = r.f32();
  carry_capacity = r.i16();
  // Only the amount of the first storage entry is in the record. Its attribute and mode, and the
  // other two entries, come from the base.
  storage[0].amount = r.f32();
  availability_lock = r.u8();
}

// ---- writers ---------------------------------------------------------------------------------

void KVO_Master_Static_Object::write(KVO_Byte_Writer& w) const {
  // Asks the virtual method, so a derived class that overrides it gets its own code here. The
  // reading constructor starts after this byte, so whoever calls it must have consumed it.
  w.u8(class_type_code());
  // Length only; the bytes follow after value_j, where the reader expects them.
  write_name_length(w, name);
  w.i16(id);
  w.i16(name_string_id);
  w.i16(command_string_id);
  w.i16(unit_class);
  for (const KVO_Sprite* s : {standing_sprite, standing_sprite_2, dying_sprite, decay_sprite}) w.i16(sprite_id(s));
  w.u8(decay_flag);
  w.i16(hit_points);
  w.f32(line_of_sight);
  w.u8(garrison_capacity);
  w.f32(x_radius);
  w.f32(y_radius);
  w.f32(height);
  w.i16(sound_id(creation_sound));
  w.i16(sound_id(damage_sound));
  w.i16(dead_id);
  w.u8(value_c);
  w.u8(placement_pass);
  w.i16(icon);
  w.u8(value_d);
  w.i16(value_e);
  w.u8(available);
  w.u8(availability_lock);
  for (int16_t t : adjacent_terrain) w.i16(t);
  for (int16_t t : footprint_terrain) w.i16(t);
  w.f32(clearance_x);
  w.f32(clearance_y);
  w.u8(elevation_mode);
  w.u8(draw_kind);
  w.i16(terrain_restriction);
  w.u8(movement_layer);
  w.i16(carry_capacity);
  w.f32(resource_decay);
  for (uint8_t b : {area_damage_level, value_h, selection_level, minimap_mode, kind_byte}) w.u8(b);
  w.f32(value_f);
  w.u8(minimap_colour);
  w.i32(help_string_id);
  w.i32(help_page_id);
  w.i32(value_k);
  for (uint8_t b : {recycle_flag, visible_list_flag, ghost_mode, visible_list_kind, draw_flags, obstruction_kind,
                    obstruction_class})
    w.u8(b);
  w.i32(int32_t(flags));
  w.u8(outline_flags);
  w.u8(value_l);
  w.f32(outline_x);
  w.f32(outline_y);
  w.f32(outline_height);
  for (const Storage_Entry& e : storage) {
    w.i16(e.attribute);
    w.f32(e.amount);
    w.u8(e.mode);
  }
  w.u8(uint8_t(damage_sprites.size()));
  for (const Damage_Sprite& d : damage_sprites) {
    w.i16(sprite_id(d.sprite));
    // Packs percent into the low byte and the flag into the high byte: 75 with flag 1 gives 331.
    // The reader splits it the same way.
    w.i16(int16_t(uint16_t(d.percent | (d.flag << 8))));
    w.u8(d.flag);
  }
  w.i16(sound_id(selection_sound));
  w.i16(sound_id(dying_sound));
  w.u8(value_i);
  w.u8(value_j);
  write_name_bytes(w, name);
  write_name_length(w, second_name);
  write_name_bytes(w, second_name);
  w.i16(value_a);
  w.u8(value_b);
  w.i16(base_id);
  w.i16(enable_key);
}

// Saves just the fields listed here, with base_id as the link to the rest. A field that can change
// during play but isn't written falls back to the base's value on loading, so a new one must be
// added here and in the compact constructor at the same position.
void KVO_Master_Static_Object::write_compact(KVO_Byte_Writer& w) const {
  w.u8(class_type_code());
  w.i16(id);
  w.i16(base_id);
  w.i16(enable_key);
  w.i16(unit_class);
  w.i32(value_k);
  w.u8(available);
  w.u8(value_d);
  w.i16(hit_points);
  w.f32(line_of_sight);
  w.u8(garrison_capacity);
  w.f32(x_radius);
  w.f32(y_radius);
  w.i16(carry_capacity);
  w.f32(storage[0].amount);
  w.u8(availability_lock);
}

// ---- copies and upgrades ---------------------------------------------------------------------

KVO_Master_Static_Object* KVO_Master_Static_Object::clone() const { return new KVO_Master_Static_Object(*this); }

// Turns this prototype into other while it keeps its own identity and availability. It also
// changes other, so the argument can't be const.
void KVO_Master_Static_Object::copy_from(KVO_Master_Static_Object& other) {
  // These are saved first because the assignment below overwrites the whole record. base_id is not
  // among them: it becomes other's, so a compact record saved later is completed from that base.
  const int16_t keep_id = id, keep_key = enable_key, keep_class = unit_class;
  const uint8_t keep_d = value_d, keep_available = available, keep_lock = availability_lock;
  const int32_t keep_k = value_k;
  // Copies just this class's record. Fields that a derived class adds are untouched and have to be
  // copied by its own override.
  static_cast<Static_Master_Fields&>(*this) = other;
  value_d = keep_d;
  other.value_d = 1;
  enable_key = keep_key;
  unit_class = keep_class;
  available = keep_available;
  id = keep_id;
  availability_lock = keep_lock;
  value_k = keep_k;
  // Points other's key at this prototype's id, which was restored above; before that line, id
  // would still be other's own.
  other.enable_key = id;
}

// ---- attributes ------------------------------------------------------------------------------


bool KVO_Master_Static_Object::attribute_op(int op, float value, uint8_t code) {
  // The result tells whether the code belongs to this class. The three public methods below drop
  // it, so an unknown code changes nothing and raises no error.
  switch (code) {
    // Integer products are rounded: 50 hit points times 1.25 is 62.5, plus 0.5 and truncated gives
    // 63. An addition truncates the value first, so adding 2.9 adds 2.
    case 0: master_apply_int(op, value, hit_points); return true;
    case 1: master_apply_float(op, value, line_of_sight); return true;
    // The field is one byte, so the result is cut to 8 bits: 250 plus 10 leaves 4.
    case 2: master_apply_int(op, value, garrison_capacity); return true;
    case 3: master_apply_float(op, value, x_radius); return true;
    case 4: master_apply_float(op, value, y_radius); return true;
    case 14: master_apply_int(op, value, carry_capacity); return true;
    case 21: {
      int16_t amount = int16_t(master_trunc(storage[0].amount));
      if (op == 0) amount = int16_t(master_trunc(value));
      else if (op == 1) amount = int16_t(master_trunc(storage[0].amount + float(master_trunc(value))));
      else amount = int16_t(master_trunc(value * storage[0].amount + 0.5f));
      // The amount is a float but is kept to whole numbers that fit 16 bits. Adding 2.9 to 10.6
      // truncates the 2.9 to 2, then 12.6 to 12.
      storage[0].amount = float(amount);
      return true;
    }
    default: return false;
  }
}

void KVO_Master_Static_Object::set_attribute(float value, uint8_t code) { attribute_op(0, value, code); }
void KVO_Master_Static_Object::add_attribute(float value, uint8_t code) { attribute_op(1, value, code); }
void KVO_Master_Static_Object::multiply_attribute(float value, uint8_t code) { attribute_op(2, value, code); }

// ---- objects ---------------------------------------------------------------------------------

KVO_Static_Object* KVO_Master_Static_Object::make_pooled(KVO_Player* player, float x, float y, float z,
                                                        int pooled_type) {
  // A recycled object needs the prototype's flag and a player with a world, since the pool belongs
  // to the world. An empty pool falls through to the factory.
  if (recycle_flag && player && player->world)
    if (KVO_Static_Object* o = player->world->take_pooled_object(pooled_type)) {
      // The pooled object was in use before, so it must be set up again for this prototype, player
      // and position before it is handed out.
      o->reinitialize(this, player, x, y, z);
      return o;
    }
  auto& factory = kvo_object_factory();
  // Returns null when no factory has been installed, so callers must be ready for no object.
  return factory ? factory(pooled_type, this, player, x, y, z) : nullptr;
}

KVO_Static_Object* KVO_Master_Static_Object::make_object(KVO_Player* player, float x, float y, float z) {
  return make_pooled(player, x, y, z, 10);
}

bool KVO_Master_Static_Object::has_listed_id() const {
  static constexpr int16_t listed[] = {45, 49, 68, 84, 87, 101, 103, 104, 209, 317, 319, 323, 335, 562, 584};
  return std::find(std::begin(listed), std::end(listed), id) != std::end(listed);
}

// Adds up the attacker's positive amounts and ignores the rest: amounts 5, -2 and 3 give 8. An
// attacker without an attack list, or with no positive amount, still does 1.
int32_t KVO_Master_Static_Object::get_damage_from(const KVO_Master_Static_Object& attacker) const {
  int32_t sum = 0;
  if (const auto* attacks = attacker.attack_list())
    for (const auto& a : *attacks)
      if (a.second > 0) sum += a.second;
  return std::max(sum, 1);
}

// ---- text numbers ----------------------------------------------------------------------------

namespace {
// A negative v asks for the variant to be taken from the last character of the standing sprite's
// name: a name ending in '3' gives 2. Without a sprite or a name the variant is 0.
int32_t variant_of(int32_t v, const KVO_Sprite* standing) {
  if (v >= 0) return v;
  if (!standing || standing->name.empty()) return 0;
  return standing->name.back() - '1';
}
}  // namespace

int32_t KVO_Master_Static_Object::get_name_string_id(int32_t v) const {
  v = variant_of(v, standing_sprite);
  // Each name id of this class owns a block of six consecutive texts: id 1 with variants 0 to 5
  // gives 70000 to 70005, and id 2 starts at 70006. The tests run in order, so the class wins over
  // the id checks below.
  if (unit_class == 58) return v + 6 * name_string_id + 69994;
  if (id == 434) return v + 100200;
  if (unit_class == 45) return v + 100210;
  if (id == 104) return v + 100220;
  return name_string_id;
}

int32_t KVO_Master_Static_Object::get_command_string_id(int32_t v) const {
  v = variant_of(v, standing_sprite);
  // Uses the same blocks of six as the name, 5000 lower: command id 1 with variant 0 gives 65000.
  if (unit_class == 58) return v + 6 * command_string_id + 64994;
  if (unit_class == 46) return v + 101200;
  if (unit_class == 45) return v + 101210;
  if (id == 104) return v + 101220;
  return command_string_id;
}

// ---- placement ------------------------------------------------------------------------------

int32_t KVO_Master_Static_Object::check_placement(const Placement_Query& q) { return engine_placement(q); }

// Checks run in a fixed order and the first failure is returned, so a spot that is both off the
// map and blocked reports PLACE_OFF_MAP. The later steps rely on the earlier ones: tiles of the
// footprint are read without null checks because the bounds have been tested.
int32_t KVO_Master_Static_Object::engine_placement(const Placement_Query& q) {
  KVO_Game_World* world = q.player ? q.player->world : nullptr;
  KVO_Map* map = world ? world->map.get() : nullptr;
  // A query with no player, world or map counts as off the map.
  if (!map || map->width <= 0) return PLACE_OFF_MAP;
  const float rx = q.use_clearance ? clearance_x : x_radius;
  const float ry = q.use_clearance ? clearance_y : y_radius;
  const float x = q.x, y = q.y;
  // The 0.001 lets an edge lie exactly on the map's border: width 100, x 99 and radius 1 give
  // 99.999, which still fits.
  if (x - rx < 0 || x + rx - 0.001f >= float(map->width) || y - ry < 0 || y + ry - 0.001f >= float(map->height))
    return PLACE_OFF_MAP;
  // The same 0.001 keeps an edge on a tile line from claiming the next tile: x 10 with radius 1
  // covers tiles 9 and 10, not 11.
  int32_t c0 = master_trunc(x - rx), c1 = master_trunc(x + rx - 0.001f);
  int32_t r0 = master_trunc(y - ry), r1 = master_trunc(y + ry - 0.001f);
  if (footprint_terrain[0] >= 0 || footprint_terrain[1] >= 0) {
    const int32_t t = map->get_tile(master_trunc(x), master_trunc(y))->terrain;
    if (t != footprint_terrain[0] && t != footprint_terrain[1]) return PLACE_TERRAIN_RULE;
    // With a footprint terrain set, only the centre tile counts. The range shrinks to it, so the
    // neighbour and terrain checks below work from that one tile.
    c0 = c1 = master_trunc(x);
    r0 = r1 = master_trunc(y);
  }
  if (adjacent_terrain[0] >= 0 || adjacent_terrain[1] >= 0) {
    // Terrain 35 also accepts 37 as a neighbour. Otherwise -2 serves as a value that matches no
    // tile, since terrains index a table.
    const int32_t extra = (adjacent_terrain[0] == 35 || adjacent_terrain[1] == 35) ? 37 : -2;
    auto accepted = [&](int32_t tx, int32_t ty) {
      KVO_Tile* t = map->get_tile(tx, ty);
      // The ring around the footprint can lie outside the map, where there may be no tile; that
      // counts as no match.
      if (!t) return false;
      return t->terrain == adjacent_terrain[0] || t->terrain == adjacent_terrain[1] || t->terrain == extra;
    };
    bool found = false;
    // Looks along the rows just above and below the footprint, then the columns on both sides. One
    // accepted tile is enough, and the four diagonal corners are not looked at.
    for (int32_t cx = c0; cx <= c1 && !found; ++cx) found = accepted(cx, r0 - 1) || accepted(cx, r1 + 1);
    for (int32_t cy = r0; cy <= r1 && !found; ++cy) found = accepted(c1 + 1, cy) || accepted(c0 - 1, cy);
    if (!found) return PLACE_TERRAIN_RULE;
  }
  const std::vector<float>* factors =
      (terrain_restriction >= 0 && terrain_restriction < int32_t(world->restriction_factors.size()))
          ? &world->restriction_factors[size_t(terrain_restriction)]
          : nullptr;
  // Elevation mode 3 measures against this corner tile and compares only the tiles in column c0
  // and row r1. A difference of 1 is accepted, 2 is refused.
  const int32_t ref_height = map->get_tile(c0, r1)->elevation;
  const bool editor = world->game_object && world->game_object->game_mode == 7;
  bool explored = false;
  for (int32_t ty = r0; ty <= r1; ++ty)
    for (int32_t tx = c0; tx <= c1; ++tx) {
      // These ids occupy only one diagonal of their square, and the pair below the opposite one.
      // On a 3 by 3 footprint, 3 of the 9 tiles are tested.
      if ((id == 665 || id == 666) && tx - c0 != ty - r0) continue;
      if ((id == 673 || id == 674) && tx - c0 != r1 - ty) continue;
      const KVO_Tile* t = map->get_tile(tx, ty);
      // A terrain past the restriction's row (or a missing row) is not allowed.
      const float factor = (factors && t->terrain < factors->size()) ? (*factors)[t->terrain] : 0.0f;
      // Written as a negated comparison so that a factor that is not a number is refused too.
      if (!(factor > 0.05f)) return PLACE_TERRAIN;
      // A single explored tile makes the whole footprint explored. Game mode 7 skips the player's
      // own map knowledge.
      if (q.must_be_explored && (editor || q.player->is_tile_explored(tx, ty))) explored = true;
      if (q.check_elevation) {
        const uint8_t s = t->shape_type;
        if (elevation_mode == 1 && !(s == 0 || (s >= 5 && s <= 8))) return PLACE_SHAPE;
        if (elevation_mode == 2 && s != 0) return PLACE_SHAPE;
        if (elevation_mode == 3 && (tx == c0 || ty == r1) && std::abs(int32_t(t->elevation) - ref_height) > 1)
          return PLACE_SHAPE;
      }
    }
  if (q.must_be_explored == 1 && !explored) return PLACE_UNEXPLORED;
  // An object with no size in either direction can't overlap anything, so the object search is
  // skipped.
  if (!(rx > 0 || ry > 0)) return PLACE_FREE;
  // This writes to the prototype itself, not to a local copy, so the new height remains after the
  // test and the method can't be const.
  if (unit_class == 27) height = 1.0f;
  if (!q.check_objects || !(q.check_flat_objects || height > 0)) return PLACE_FREE;
  const int32_t cx = master_trunc(x), cy = master_trunc(y);
  // Objects are found through the tiles' lists, within 8 tiles of the centre on each side and
  // clamped to the map. One listed farther away is not seen, so the two radii together must stay
  // within that reach.
  for (int32_t ty = std::max(cy - 8, 0); ty <= std::min(cy + 8, map->height - 1); ++ty)
    for (int32_t tx = std::max(cx - 8, 0); tx <= std::min(cx + 8, map->width - 1); ++tx) {
      KVO_Tile* t = map->get_tile(tx, ty);
      for (int32_t i = 0; i < t->object_count; ++i) {
        KVO_Static_Object* o = t->objects[i];
        if (!o || o == q.ignore || o->state >= 7 || !o->master || o->master->placement_pass == 1) continue;
        const KVO_Master_Static_Object& m = *o->master;
        // A local copy, so raising it to 1 below makes a flat object block in this test without
        // changing its prototype.
        float oh = m.height;
        if (m.unit_class == 27 || (unit_class == 31 && m.unit_class == 7) ||
            (oh == 0 && m.type_code == 80 && m.id != 50))
          oh = 1.0f;
        // The comparison is strict, so boxes that only touch don't block: two objects of radius 1
        // may stand exactly 2 apart.
        if (m.x_radius > 0 && m.y_radius > 0 && oh > 0 && height > 0 &&
            std::fabs(o->x - x) < m.x_radius + rx && std::fabs(o->y - y) < m.y_radius + ry) {
          // Written only for PLACE_BLOCKED; with any other result the caller's value is left as it
          // was.
          if (q.blocking_id) *q.blocking_id = o->id;
          return PLACE_BLOCKED;
        }
      }
    }
  return PLACE_FREE;
}

bool KVO_Master_Static_Object::fit_to_map(float& x, float& y, const KVO_Map& map, int snap) const {
  // Moves the centre inward until the edge sits on the border: x 0.3 with radius 1 becomes 1.
  if (x - x_radius < 0) x += x_radius - x;
  if (y - y_radius < 0) y += y_radius - y;
  if (x + x_radius >= float(map.width) - 0.00001f) x -= x + x_radius - (float(map.width) - 0.00001f);
  if (y + y_radius >= float(map.height) - 0.00001f) y -= y + y_radius - (float(map.height) - 0.00001f);
  if (snap) {
    auto snap_one = [](float& v, float r) {
      // A whole radius snaps the centre to a tile line and any other radius to a tile's middle, so
      // that edges fall on tile lines when radii are multiples of a half. From 5.6, radius 1 gives
      // 6 and radius 1.5 gives 5.5; exactly 5.5 with radius 1 goes down to 5.
      const float whole = std::floor(v);
      if (r == std::floor(r)) v = (v - whole > 0.5f) ? whole + 1 : whole;
      else v = whole + 0.5f;
    };
    snap_one(x, x_radius);
    snap_one(y, y_radius);
  }
  return true;
}

void KVO_Master_Static_Object::get_footprint_corners(const KVO_Map& map, float x, float y, int16_t out[8]) const {
  const float p = float(map.tile_half_width), q = float(map.tile_half_height);
  // Corners are measured from the origin of the tile under the centre, so only the fraction of x
  // and y matters. The other three are reached by subtracting whole diameters.
  const float fx = x - std::floor(x) + x_radius, fy = y - std::floor(y) + y_radius;
  const float corners[4][2] = {{fx, fy}, {fx - 2 * x_radius, fy}, {fx - 2 * x_radius, fy - 2 * y_radius},
                               {fx, fy - 2 * y_radius}};
  for (int i = 0; i < 4; ++i) {
    // Projects map axes onto the diamond grid: screen x grows with the sum of the two, screen y
    // with their difference. At 10.5, 20.5 with both radii 0.5, the pairs are (2p, q), (p, 2q),
    // (0, q) and (p, 0), which is one whole tile.
    out[2 * i] = int16_t(master_trunc(p * (corners[i][1] + corners[i][0])));
    out[2 * i + 1] = int16_t(master_trunc(q * (corners[i][1] + 1 - corners[i][0])));
  }
}
