// Civilisations: text and data-file records and the prototype factories by type code.
#include "world/kvo_civilization.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "app/core/record_io.h"
#include "world/kvo_master_animated_object.h"
#include "world/vorsk_master_combat_object.h"

namespace {
// Takes the whole field from the reader, then cuts the string at its first zero. The bound on
// strnlen matters for a field with no zero in it: 20 full bytes give 20 characters.
std::string read_fixed(KVO_Byte_Reader& in, size_t size) {
  std::string s(size, '\0');
  in.bytes(s.data(), uint32_t(size));
  s.resize(strnlen(s.c_str(), size));
  return s;
}
// Puts out exactly size bytes and keeps the last one zero. With size 20, a 25-character name is
// cut to its first 19, and a 5-character name is followed by 15 zeros.
void write_fixed(KVO_Byte_Writer& w, const std::string& s, size_t size) {
  for (size_t i = 0; i < size; ++i) w.u8(i < s.size() && i + 1 < size ? uint8_t(s[i]) : 0);
}
// A prototype of class T from a data-file record or a text line.
template <class T>
KVO_Master_Static_Object* make(KVO_Byte_Reader* in, KVO_Text_Scanner* text, const Master_Refs& refs, int16_t id) {
  // The data-file reader wins when it is given; text is dereferenced only when it is null, so a
  // caller must pass one of the two. This path has no text_ok() test: a short record shows only in
  // the reader's own state.
  if (in) return new (std::nothrow) T(*in, refs);
  T* m = new (std::nothrow) T(*text, refs, id);
  if (m && !m->text_ok()) {
    // A bad line makes no prototype: the caller reports it.
    delete m;
    return nullptr;
  }
  return m;
}
}  // namespace

KVO_Civilization::KVO_Civilization(KVO_Text_Scanner& in) {
  int16_t count = 0, n = 0, s = 0;
  // The chain stops at the first field that fails, and the fields after it keep their defaults.
  bool ok = in.word(name, NAME_SIZE - 1) && in.word(second_name, NAME_SIZE - 1) &&
            in.short_integer(tech_tree_effect) && in.short_integer(team_bonus_effect);
  for (int16_t& u : unique_ids) ok = ok && in.short_integer(u);
  ok = ok && in.short_integer(count) && in.short_integer(n);
  // count sizes the table and n tells how many pairs follow, so a line may set only some
  // attributes. With count 5 and the pairs 0 100 and 3 50, the table becomes 100, 0, 0, 50, 0.
  if (ok && count > 0) attributes.assign(size_t(count), 0.0f);
  for (int16_t i = 0; ok && i < n; ++i) {
    int16_t number = 0;
    float value = 0;
    ok = in.short_integer(number) && in.real(value);
    // A pair numbered outside the table is read and dropped; the line still counts as good.
    if (ok && number >= 0 && number < count) attributes[size_t(number)] = value;
  }
  ok = ok && in.short_integer(s);
  style = uint8_t(s);
  // The text form writes a space inside a name as an underscore.
  for (std::string* n : {&name, &second_name}) std::replace(n->begin(), n->end(), '_', ' ');
  text_ok_ = ok;
}

KVO_Civilization::KVO_Civilization(KVO_Byte_Reader& in) {
  name = read_fixed(in, NAME_SIZE);
  const int16_t count = in.i16();
  tech_tree_effect = in.i16();
  team_bonus_effect = in.i16();
  second_name = read_fixed(in, NAME_SIZE);
  for (int16_t& u : unique_ids) u = in.i16();
  // The count was read before the second name and is used only now. Testing the reader first keeps
  // a cut-off header from sizing the table.
  if (count > 0 && in.ok()) {
    attributes.resize(size_t(count));
    for (float& a : attributes) a = in.f32();
  }
  style = in.u8();
}

void KVO_Civilization::set_prototype_count(int16_t n) {
  // Clearing first destroys the old prototypes; a resize alone would keep those below the new
  // count.
  prototypes.clear();
  if (n > 0) prototypes.resize(size_t(n));
}

// The data holds a count, one 32-bit flag per slot, then a record for each slot whose flag is set,
// opened by its type code. Flags 1, 0, 1 mean two records, for ids 0 and 2.
void KVO_Civilization::load_prototypes(KVO_Byte_Reader& in, const Master_Refs& refs) {
  const int16_t count = in.i16();
  set_prototype_count(count);
  std::vector<int32_t> present(prototypes.size());
  for (int32_t& p : present) p = in.i32();
  for (size_t i = 0; i < present.size() && in.ok(); ++i) {
    if (!present[i]) continue;
    const uint8_t code = in.u8();
    // A virtual call, so a game-layer civilisation gets its own classes here without overriding
    // this loader.
    if (!create_prototype(in, code, refs, int16_t(i))) {
      // A record of a class nobody knows cannot be skipped: the rest would be misread.
      in.fail();
      return;
    }
  }
}

KVO_Master_Static_Object* KVO_Civilization::make_engine_prototype(KVO_Byte_Reader* in, KVO_Text_Scanner* text,
                                                                  uint8_t code, const Master_Refs& refs,
                                                                  int16_t index) {
  switch (code) {
    case 10: return make<KVO_Master_Static_Object>(in, text, refs, index);
    case 20: return make<KVO_Master_Animated_Object>(in, text, refs, index);
    case 25: return make<KVO_Master_Doppleganger_Object>(in, text, refs, index);
    case 30: return make<KVO_Master_Moving_Object>(in, text, refs, index);
    case 40: return make<KVO_Master_Action_Object>(in, text, refs, index);
    case 50: return make<KVO_Master_Combat_Object>(in, text, refs, index);
    case 60: return make<KVO_Master_Missile_Object>(in, text, refs, index);
    default: return nullptr;
  }
}

namespace {
// Owns m from here on: it is deleted when the index lies outside the table, otherwise the slot
// takes it and destroys what it held. A null m with a valid index empties the slot and returns
// null.
KVO_Master_Static_Object* store(Master_Table& table, int16_t index, KVO_Master_Static_Object* m) {
  if (index < 0 || index >= int16_t(table.size())) {
    delete m;
    return nullptr;
  }
  table[size_t(index)].reset(m);
  return m;
}
KVO_Master_Static_Object* make_game(KVO_Byte_Reader* in, KVO_Text_Scanner* text, uint8_t code,
                                    const Master_Refs& refs, int16_t index) {
  switch (code) {
    case 15: return make<VORSK_Master_Static_Object>(in, text, refs, index);
    case 70: return make<VORSK_Master_Combat_Object>(in, text, refs, index);
    case 80: return make<VORSK_Master_Building_Object>(in, text, refs, index);
    default: return nullptr;
  }
}
}  // namespace

// Nothing has been read past the type code when the code is unknown; the null then goes through
// store, which empties the slot.
KVO_Master_Static_Object* KVO_Civilization::create_prototype(KVO_Byte_Reader& in, uint8_t code,
                                                             const Master_Refs& refs, int16_t index) {
  return store(prototypes, index, make_engine_prototype(&in, nullptr, code, refs, index));
}

KVO_Master_Static_Object* KVO_Civilization::create_prototype_from_text(KVO_Text_Scanner& in, uint8_t code,
                                                                       const Master_Refs& refs, int16_t index) {
  return store(prototypes, index, make_engine_prototype(nullptr, &in, code, refs, index));
}

KVO_Master_Static_Object* VORSK_Civilization::create_prototype(KVO_Byte_Reader& in, uint8_t code,
                                                               const Master_Refs& refs, int16_t index) {
  // Null means either a code that is not the game's or a prototype that could not be made. Both
  // fall through to the engine's factory, whose codes do not overlap with these, so a failed 15,
  // 70 or 80 ends as null there without reading more.
  if (KVO_Master_Static_Object* m = make_game(&in, nullptr, code, refs, index)) return store(prototypes, index, m);
  return KVO_Civilization::create_prototype(in, code, refs, index);
}

KVO_Master_Static_Object* VORSK_Civilization::create_prototype_from_text(KVO_Text_Scanner& in, uint8_t code,
                                                                         const Master_Refs& refs, int16_t index) {
  if (KVO_Master_Static_Object* m = make_game(nullptr, &in, code, refs, index)) return store(prototypes, index, m);
  return KVO_Civilization::create_prototype_from_text(in, code, refs, index);
}

// The field order must match the reader constructor followed by load_prototypes. The kind byte
// comes first and neither of them reads it, so the loading code has to take it beforehand.
void KVO_Civilization::write(KVO_Byte_Writer& w) const {
  w.u8(kind);
  write_fixed(w, name, NAME_SIZE);
  w.i16(int16_t(attributes.size()));
  w.i16(tech_tree_effect);
  w.i16(team_bonus_effect);
  write_fixed(w, second_name, NAME_SIZE);
  for (int16_t u : unique_ids) w.i16(u);
  for (float a : attributes) w.f32(a);
  w.u8(style);
  w.i16(int16_t(prototypes.size()));
  // All flags go out before the first record, since load_prototypes reads them in one run. It also
  // expects each record to start with its type code, which p->write must therefore put first.
  for (const auto& p : prototypes) w.i32(p ? 1 : 0);
  for (const auto& p : prototypes)
    if (p) p->write(w);
}
