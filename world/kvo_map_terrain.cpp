// The terrain and border tables: their fixed-size records, their text files, the terrain
// objects file, shape and sound binding, and the frame choice of a tile.
#include <bit>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <optional>

#include "app/core/field_bytes.h"
#include "media/kvo_shape.h"
#include "media/kvo_sprite.h"
#include "platform/files.h"
#include "world/kvo_map.h"

// Returns a reference to one shared loader, so assigning to the result changes what
// load_terrain_shapes and load_border_shapes call. A loader hands back a new shape that the table
// entry then owns and deletes. On failure this one frees its half-made shape and leaves the
// caller's pointer as it was, which is why callers set it to null first.
Terrain_Shape_Loader& terrain_shape_loader() {
  static Terrain_Shape_Loader loader = [](const std::string& file, int32_t resource, KVO_Shape*& shape) {
    auto* s = new KVO_Shape(file.c_str(), resource);
    if (!s->is_loaded()) {
      delete s;
      return false;
    }
    shape = s;
    return true;
  };
  return loader;
}

namespace {
// The entries are fixed-size blocks: each is read and written as one block and its fields
// taken from or put into it in place, rather than one reader or writer call per field.
struct Record_In {
  // Moves forward with each read and has no end check: the caller must supply a whole record and
  // take the fields in the order Record_Out put them.
  const uint8_t* p;
  uint8_t u8() { return *p++; }
  int16_t i16() {
    const int16_t v = load_le_i16(p);
    p += 2;
    return v;
  }
  int32_t i32() {
    const int32_t v = load_le_i32(p);
    p += 4;
    return v;
  }
  // Reinterprets the four bytes instead of converting the number: the bits 0x3F800000 become 1.0.
  float f32() { return std::bit_cast<float>(uint32_t(i32())); }
  std::string text(size_t size) {
    const char* c = reinterpret_cast<const char*>(p);
    p += size;
    // strnlen stops at the first zero or at the field's end, so a field filled without a
    // terminator does not run into the next one.
    return std::string(c, strnlen(c, size));
  }
  void skip(size_t n) { p += n; }
  void frame(KVO_Frame_Record& f) {
    f.variants = i16();
    f.frames_per_variant = i16();
    f.first_frame = i16();
  }
};
struct Record_Out {
  uint8_t* p;
  void u8(uint8_t v) { *p++ = v; }
  void i16(int16_t v) {
    store_le16(p, uint16_t(v));
    p += 2;
  }
  void i32(int32_t v) {
    store_le32(p, uint32_t(v));
    p += 4;
  }
  void f32(float v) { i32(std::bit_cast<int32_t>(v)); }
  // The text cut to size - 1 characters, the rest of the field zeros.
  void text(const std::string& s, size_t size) {
    // The last byte stays zero even for a long text. A field of 17 keeps at most 16 characters;
    // "abc" in a field of 5 gives the three letters and two zeros.
    for (size_t i = 0; i < size; ++i) u8(i < s.size() && i + 1 < size ? uint8_t(s[i]) : 0);
  }
  void zeros(size_t n) {
    std::memset(p, 0, n);
    p += n;
  }
  void frame(const KVO_Frame_Record& f) {
    i16(f.variants);
    i16(f.frames_per_variant);
    i16(f.first_frame);
  }
};
// A zero divisor gives 0 instead of dividing.
int16_t ratio(float a, float b) { return b == 0 ? 0 : int16_t(sprite_float_to_int(a / b)); }
}  // namespace

// ---- records -------------------------------------------------------------------------------

void KVO_Terrain_Entry::write(KVO_Byte_Writer& out) const {
  uint8_t block[RECORD_SIZE];
  Record_Out w{block};
  w.u8(loaded);
  w.u8(0);
  // Two single bytes and two 17-byte texts end at offset 36, so the 32-bit numbers that follow
  // start on a multiple of four.
  w.text(name, 17);
  w.text(shape_name, 17);
  w.i32(shape_resource);
  w.i32(0);   // the shape reference means nothing in a file
  // The index counts only while a sound is bound. An entry that was read but not yet given its
  // sound by load_terrain_shapes would be written with -1.
  w.i32(sound ? sound_index : -1);
  w.i32(blend_priority);
  w.i32(column_6);
  w.u8(slope_colour);
  w.u8(flat_colour);
  w.u8(other_slope_colour);
  for (uint8_t c : columns_19_22) w.u8(c);
  w.u8(column_12);
  w.i16(column_13);
  w.i16(ratio(column_15, column_14));
  w.f32(column_14);
  w.f32(column_15);
  w.zeros(8);
  w.u8(view_byte);
  w.u8(drawn_count);
  for (const KVO_Frame_Record& f : frames) w.frame(f);
  w.i16(replacement);
  w.i16(pattern_rows);
  w.i16(pattern_columns);
  for (int16_t v : other_terrain) w.i16(v);
  for (int16_t v : object_ids) w.i16(v);
  for (int16_t v : object_densities) w.i16(v);
  for (uint8_t v : object_modes) w.u8(v);
  w.i16(object_count);
  // Checks that the field widths add up to RECORD_SIZE; it trips as soon as a field is added or
  // resized without the constant.
  assert(w.p == block + RECORD_SIZE);
  out.write(block, RECORD_SIZE);
}

// Mirrors write field by field, but leaves the entry without picture or sound: load_terrain_shapes
// binds both afterwards from shape_name, shape_resource and sound_index.
void KVO_Terrain_Entry::read(KVO_Byte_Reader& in) {
  uint8_t block[RECORD_SIZE];
  in.bytes(block, RECORD_SIZE);   // a short read gives zeros and marks the reader
  Record_In r{block};
  loaded = r.u8();
  r.u8();
  name = r.text(17);
  shape_name = r.text(17);
  shape_resource = r.i32();
  r.i32();
  shape = nullptr;
  sound_index = r.i32();
  sound = nullptr;
  blend_priority = r.i32();
  column_6 = r.i32();
  slope_colour = r.u8();
  flat_colour = r.u8();
  other_slope_colour = r.u8();
  for (uint8_t& c : columns_19_22) c = r.u8();
  column_12 = r.u8();
  column_13 = r.i16();
  r.i16();   // the ratio, recomputed when written
  column_14 = r.f32();
  column_15 = r.f32();
  r.skip(8);
  view_byte = r.u8();
  drawn_count = r.u8();
  for (KVO_Frame_Record& f : frames) r.frame(f);
  replacement = r.i16();
  pattern_rows = r.i16();
  pattern_columns = r.i16();
  for (int16_t& v : other_terrain) v = r.i16();
  for (int16_t& v : object_ids) v = r.i16();
  for (int16_t& v : object_densities) v = r.i16();
  for (uint8_t& v : object_modes) v = r.u8();
  object_count = r.i16();
  assert(r.p == block + RECORD_SIZE);
  // The count is later used as an index into the object arrays, so a value outside 0 to
  // MAX_OBJECTS is replaced by 0 and the reader marked as failed. A full list, equal to
  // MAX_OBJECTS, is valid.
  if (object_count < 0 || object_count > MAX_OBJECTS) {
    object_count = 0;
    in.fail();
  }
}

// Picks the variant from the tile's place, so the same tile gets the same frame each time and
// neighbours form a repeating pattern. Returns false, with frame untouched, when the entry has no
// picture, s is outside 0 to 18 or the record has no variants.
bool KVO_Terrain_Entry::choose_frame(int32_t s, int32_t x, int32_t y, int32_t& frame) const {
  if (!loaded || !shape || s < 0 || s >= 19) return false;
  const KVO_Frame_Record& f = frames[size_t(s)];
  if (f.variants <= 0) return false;
  int32_t variant = 0;
  if (f.variants >= 2 && (pattern_rows > 1 || pattern_columns > 1)) {
    // Numbers the pattern row by row. With 2 rows, 3 columns, x = 4 and y = 5: (5 % 2) * 3 + 4 % 3
    // = 4. With first_frame 10 and 2 frames per variant, the result is 10 + 4 * 2 = 18.
    const int32_t row_term = pattern_rows > 0 ? (y % pattern_rows) * pattern_columns : 0;
    const int32_t col_term = pattern_columns > 0 ? x % pattern_columns : 0;
    variant = row_term + col_term;
    // A pattern may have more cells than the record has variants; the surplus cells fall back to
    // variant 0.
    if (variant >= f.variants) variant = 0;
  }
  frame = f.first_frame + variant * f.frames_per_variant;
  return true;
}

// Same scheme as the terrain record with 13-byte texts: the two leading bytes and both texts end
// at offset 28, again a multiple of four. column_7 goes before column_6, and read relies on that.
void KVO_Border_Entry::write(KVO_Byte_Writer& out) const {
  uint8_t block[RECORD_SIZE];
  Record_Out w{block};
  w.u8(loaded);
  w.u8(0);
  w.text(name, 13);
  w.text(shape_name, 13);
  w.i32(shape_resource);
  w.i32(0);
  w.i32(sound ? sound_index : -1);
  w.u8(column_7);
  w.u8(column_6);
  w.u8(column_8);
  w.u8(column_10);
  w.i16(column_11);
  w.i16(ratio(column_13, column_12));
  w.f32(column_12);
  w.f32(column_13);
  w.zeros(10);
  for (const auto& per_shape : frames)
    for (const KVO_Frame_Record& f : per_shape) w.frame(f);
  w.u8(column_14);
  w.u8(0);
  w.i16(column_15);
  w.i16(column_16);
  assert(w.p == block + RECORD_SIZE);
  out.write(block, RECORD_SIZE);
}

// Restores the plain fields only; load_border_shapes must run afterwards to bind the picture and
// the sound.
void KVO_Border_Entry::read(KVO_Byte_Reader& in) {
  uint8_t block[RECORD_SIZE];
  in.bytes(block, RECORD_SIZE);
  Record_In r{block};
  loaded = r.u8();
  r.u8();
  name = r.text(13);
  shape_name = r.text(13);
  shape_resource = r.i32();
  r.i32();
  shape = nullptr;
  sound_index = r.i32();
  sound = nullptr;
  column_7 = r.u8();
  column_6 = r.u8();
  column_8 = r.u8();
  column_10 = r.u8();
  column_11 = r.i16();
  r.i16();
  column_12 = r.f32();
  column_13 = r.f32();
  r.skip(10);
  for (auto& per_shape : frames)
    for (KVO_Frame_Record& f : per_shape) r.frame(f);
  column_14 = r.u8();
  r.u8();
  column_15 = r.i16();
  column_16 = r.i16();
  assert(r.p == block + RECORD_SIZE);
}

// ---- text files ----------------------------------------------------------------------------

namespace {
// Gives no value for a null name or a file that cannot be read, so the table readers handle both
// in one branch.
std::optional<std::string> file_text(const char* file) {
  if (!file) return std::nullopt;
  auto bytes = platform::read_whole_file(file);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}
// Names are read as single words, so the text files write a blank as an underscore: "Deep_Water"
// becomes "Deep Water".
std::string blanks_for_underscores(std::string s) {
  for (char& c : s)
    if (c == '_') c = ' ';
  return s;
}
// Builds messages such as "name:12: bad terrain line", with the line the scanner has reached.
std::string error_at(const char* file, const KVO_Text_Scanner& in, const char* what) {
  char b[64];
  std::snprintf(b, sizeof b, ":%d: ", in.line());
  return std::string(file) + b + what;
}
}  // namespace

// Parses into a local table and replaces the live one only after the last line, so a malformed
// file leaves terrains, their pictures and terrain_count unchanged. An unreadable file instead
// marks all entries as not loaded. Either failure sets text_error. After success
// load_terrain_shapes must run to bind the pictures.
bool KVO_Map::read_terrain_text(const char* file, const Sound_Table& sounds) {
  auto text = file_text(file);
  std::array<KVO_Terrain_Entry, KVO_Terrain_Entry::TABLE_SIZE> table{};
  for (auto& t : table) t.loaded = 0;
  if (!text) {
    // A missing file leaves the table with no loaded entry.
    for (KVO_Terrain_Entry& t : terrains) t.loaded = 0;
    text_error = std::string(file ? file : "") + ": cannot be read";
    return false;
  }
  KVO_Text_Scanner in(*text);
  int16_t count = 0;
  if (!in.short_integer(count) || count < 0) {
    text_error = error_at(file, in, "bad terrain count");
    return false;
  }
  for (int16_t line = 0; line < count; ++line) {
    // Fewer lines than announced is no error; terrain_count still takes the announced number.
    if (in.at_end()) break;
    int16_t number = 0, c7, c8, c9, c10, snd, c12, c13, repl, prow, pcol, c19, c20, c21, c22, pairs;
    int32_t res, blend, c6;
    float f14, f15;
    std::string name, shape;
    if (!in.short_integer(number) || !in.word(name, 16) || !in.word(shape, 16) || !in.integer(res) ||
        !in.integer(blend) || !in.integer(c6) || !in.short_integer(c7) || !in.short_integer(c8) ||
        !in.short_integer(c9) || !in.short_integer(c10) || !in.short_integer(snd) || !in.short_integer(c12) ||
        !in.short_integer(c13) || !in.real(f14) || !in.real(f15) || !in.short_integer(repl) ||
        !in.short_integer(prow) || !in.short_integer(pcol) || !in.short_integer(c19) || !in.short_integer(c20) ||
        !in.short_integer(c21) || !in.short_integer(c22) || !in.short_integer(pairs)) {
      text_error = error_at(file, in, "bad terrain line");
      return false;
    }
    if (number < 0 || number >= KVO_Terrain_Entry::TABLE_SIZE) continue;
    KVO_Terrain_Entry& t = table[size_t(number)];
    // The text gives no first frames: they are the running sum of the frames before. Records of 2
    // x 3, 1 x 4 and 4 x 1 start at 0, 6 and 10.
    int32_t first = 0;
    for (KVO_Frame_Record& f : t.frames) {
      if (!in.short_integer(f.variants) || !in.short_integer(f.frames_per_variant)) {
        text_error = error_at(file, in, "bad frame record");
        return false;
      }
      f.first_frame = int16_t(first);
      first += f.variants * f.frames_per_variant;
    }
    if (pairs < 0 || pairs > KVO_Terrain_Entry::TABLE_SIZE) {
      text_error = error_at(file, in, "bad terrain pair count");
      return false;
    }
    for (int16_t i = 0; i < pairs; ++i) {
      int16_t other, value;
      if (!in.short_integer(other) || !in.short_integer(value) || other < 0 ||
          other >= KVO_Terrain_Entry::TABLE_SIZE) {
        text_error = error_at(file, in, "bad terrain pair");
        return false;
      }
      // Pairs may come in any order; a repeated terrain number keeps its last value.
      t.other_terrain[size_t(other)] = value;
    }
    // Only an index past the end is an error. A negative one passes here.
    if (snd >= int32_t(sounds.size())) {
      text_error = error_at(file, in, "sound index outside the sound table");
      return false;
    }
    t.name = blanks_for_underscores(name);
    // Keeps its underscores, unlike the name, because load_terrain_shapes builds a file name from
    // it.
    t.shape_name = shape;
    t.shape_resource = res;
    t.blend_priority = blend;
    t.column_6 = c6;
    t.flat_colour = uint8_t(c8);
    t.slope_colour = uint8_t(c9);
    t.other_slope_colour = uint8_t(c10);
    t.sound_index = snd;
    t.column_12 = uint8_t(c12);
    t.column_13 = c13;
    t.column_14 = f14;
    t.column_15 = f15;
    t.replacement = repl;
    t.pattern_rows = prow;
    t.pattern_columns = pcol;
    // The last two columns change places: 1 2 3 4 in the text is kept, and written to the record,
    // as 1 2 4 3.
    t.columns_19_22 = {uint8_t(c19), uint8_t(c20), uint8_t(c22), uint8_t(c21)};
    t.loaded = 1;
    t.view_byte = t.drawn_count = 0;
    t.sound = table_entry(sounds, snd);
    // Keeps the index in step with the pointer, so an entry without a sound has -1 in memory as it
    // does in a written record.
    if (!t.sound) t.sound_index = -1;
  }
  // The entries own their pictures, so the old ones are freed before the assignment overwrites the
  // pointers, and only once nothing can fail any more.
  for (KVO_Terrain_Entry& t : terrains) delete t.shape;
  terrains = table;
  terrain_count = count;
  return true;
}

// Works like read_terrain_text: a bad line changes nothing in the live table, while an unreadable
// file clears the loaded flags.
bool KVO_Map::read_border_text(const char* file, const Sound_Table& sounds) {
  auto text = file_text(file);
  if (!text) {
    for (KVO_Border_Entry& b : borders) b.loaded = 0;
    text_error = std::string(file ? file : "") + ": cannot be read";
    return false;
  }
  std::array<KVO_Border_Entry, KVO_Border_Entry::TABLE_SIZE> table{};
  KVO_Text_Scanner in(*text);
  int16_t count = 0;
  if (!in.short_integer(count) || count < 0) {
    text_error = error_at(file, in, "bad border count");
    return false;
  }
  for (int16_t line = 0; line < count; ++line) {
    if (in.at_end()) break;
    int16_t number, c5, c6, c7, c8, snd, c10, c11, c14, c15, c16;
    int32_t res;
    float f12, f13;
    std::string name, shape;
    if (!in.short_integer(number) || !in.word(name, 12) || !in.word(shape, 12) || !in.integer(res) ||
        !in.short_integer(c5) || !in.short_integer(c6) || !in.short_integer(c7) || !in.short_integer(c8) ||
        !in.short_integer(snd) || !in.short_integer(c10) || !in.short_integer(c11) || !in.real(f12) ||
        !in.real(f13) || !in.short_integer(c14) || !in.short_integer(c15) || !in.short_integer(c16)) {
      text_error = error_at(file, in, "bad border line");
      return false;
    }
    if (number < 0 || number >= KVO_Border_Entry::TABLE_SIZE) continue;
    KVO_Border_Entry& b = table[size_t(number)];
    // One running sum covers all the shapes of a border, so it is not reset between the rows of
    // frames; the records must be visited in file order.
    int32_t first = 0;
    for (auto& per_shape : b.frames)
      for (KVO_Frame_Record& f : per_shape) {
        if (!in.short_integer(f.variants) || !in.short_integer(f.frames_per_variant)) {
          text_error = error_at(file, in, "bad frame record");
          return false;
        }
        f.first_frame = int16_t(first);
        first += f.variants * f.frames_per_variant;
      }
    if (snd >= int32_t(sounds.size())) {
      text_error = error_at(file, in, "sound index outside the sound table");
      return false;
    }
    b.name = blanks_for_underscores(name);
    b.shape_name = shape;
    b.shape_resource = res;
    b.column_6 = uint8_t(c6);
    b.column_7 = uint8_t(c7);
    b.column_8 = uint8_t(c8);
    b.sound_index = snd;
    b.column_10 = uint8_t(c10);
    b.column_11 = c11;
    b.column_12 = f12;
    b.column_13 = f13;
    b.column_14 = uint8_t(c14);
    b.column_15 = c15;
    b.column_16 = c16;
    b.loaded = 1;
    b.sound = table_entry(sounds, snd);
    if (!b.sound) b.sound_index = -1;
  }
  for (KVO_Border_Entry& b : borders) delete b.shape;
  borders = table;
  border_count = count;
  return true;
}

// Adds object placements to terrains that are already loaded, so the terrain table must be filled
// first. New entries go after those a terrain already has.
bool KVO_Map::read_terrain_objects_text(const char* file) {
  auto text = file_text(file);
  if (!text) {
    text_error = std::string(file ? file : "") + ": cannot be read";
    return false;
  }
  KVO_Text_Scanner in(*text);
  int16_t unused;
  // The leading number must be there but is not used: the loop below runs to the end of the text.
  if (!in.short_integer(unused)) {
    text_error = error_at(file, in, "bad terrain object count");
    return false;
  }
  // Read into a copy: a bad line leaves the tables as they were.
  std::array<KVO_Terrain_Entry, KVO_Terrain_Entry::TABLE_SIZE> table = terrains;
  // The copy is only a work area for the object lists, so it does not keep pointers to pictures
  // the live entries own.
  for (KVO_Terrain_Entry& t : table) t.shape = nullptr;
  while (!in.at_end()) {
    int16_t terrain, id, density, mode;
    if (!in.short_integer(terrain) || !in.short_integer(id) || !in.short_integer(density) ||
        !in.short_integer(mode)) {
      text_error = error_at(file, in, "bad terrain object line");
      return false;
    }
    if (terrain < 0 || terrain >= KVO_Terrain_Entry::TABLE_SIZE) continue;
    KVO_Terrain_Entry& t = table[size_t(terrain)];
    // Lines for a terrain that is not loaded, or whose list is full, are skipped without an error.
    if (!t.loaded || t.object_count >= KVO_Terrain_Entry::MAX_OBJECTS) continue;
    t.object_ids[size_t(t.object_count)] = id;
    t.object_densities[size_t(t.object_count)] = density;
    t.object_modes[size_t(t.object_count)] = uint8_t(mode);
    ++t.object_count;
  }
  for (size_t i = 0; i < table.size(); ++i) {
    // Only the object fields go back, so the live entries keep their pictures and sounds.
    terrains[i].object_count = table[i].object_count;
    terrains[i].object_ids = table[i].object_ids;
    terrains[i].object_densities = table[i].object_densities;
    terrains[i].object_modes = table[i].object_modes;
  }
  return true;
}

// Binds pictures and sounds to the entries, and can be repeated because each old picture is freed
// first. Run it after the table has been read, as it works from the stored names and indexes.
void KVO_Map::load_terrain_shapes(const Sound_Table& sounds) {
  for (KVO_Terrain_Entry& t : terrains) {
    delete t.shape;
    // Needed because a failed load leaves the pointer alone; without it the entry would keep the
    // address of the deleted picture.
    t.shape = nullptr;
    // A picture that does not load leaves the terrain in the game (its tiles draw through
    // its replacement): the map, and the objects painting it places, stay the same where no
    // terrain art is opened (the tools, headless games).
    if (t.loaded) terrain_shape_loader()(t.shape_name + ".shp", t.shape_resource, t.shape);
    t.sound = table_entry(sounds, t.sound_index);
  }
}

void KVO_Map::load_border_shapes(const Sound_Table& sounds) {
  for (KVO_Border_Entry& b : borders) {
    delete b.shape;
    b.shape = nullptr;
    // Unlike a terrain, a border whose picture does not load is marked as not loaded. Entries
    // already not loaded never reach the loader.
    if (b.loaded && !terrain_shape_loader()(b.shape_name + ".shp", b.shape_resource, b.shape)) b.loaded = 0;
    b.sound = table_entry(sounds, b.sound_index);
  }
}
