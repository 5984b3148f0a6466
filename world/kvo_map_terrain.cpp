// The terrain and border tables: their fixed-size records, their text files, the terrain
// objects file, shape and sound binding, and the frame choice of a tile.
#include <cstdio>
#include <cstring>
#include <optional>

#include "media/kvo_shape.h"
#include "media/kvo_sprite.h"
#include "platform/files.h"
#include "world/kvo_map.h"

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
void write_text(KVO_Byte_Writer& w, const std::string& s, size_t size) {
  for (size_t i = 0; i < size; ++i) w.u8(i < s.size() && i + 1 < size ? uint8_t(s[i]) : 0);
}
std::string read_text(KVO_Byte_Reader& r, size_t size) {
  std::string s(size, '\0');
  r.bytes(s.data(), uint32_t(size));
  s.resize(strnlen(s.c_str(), size));
  return s;
}
void write_frame(KVO_Byte_Writer& w, const KVO_Frame_Record& f) {
  w.i16(f.variants);
  w.i16(f.frames_per_variant);
  w.i16(f.first_frame);
}
void read_frame(KVO_Byte_Reader& r, KVO_Frame_Record& f) {
  f.variants = r.i16();
  f.frames_per_variant = r.i16();
  f.first_frame = r.i16();
}
void zeros(KVO_Byte_Writer& w, int n) {
  for (int i = 0; i < n; ++i) w.u8(0);
}
void skip(KVO_Byte_Reader& r, uint32_t n) {
  uint8_t b[16];
  while (n) {
    uint32_t k = n < 16 ? n : 16;
    r.bytes(b, k);
    n -= k;
  }
}
int16_t ratio(float a, float b) { return b == 0 ? 0 : int16_t(sprite_float_to_int(a / b)); }
}  // namespace

// ---- records -------------------------------------------------------------------------------

void KVO_Terrain_Entry::write(KVO_Byte_Writer& w) const {
  w.u8(loaded);
  w.u8(0);
  write_text(w, name, 17);
  write_text(w, shape_name, 17);
  w.i32(shape_resource);
  w.i32(0);   // the shape reference means nothing in a file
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
  zeros(w, 8);
  w.u8(view_byte);
  w.u8(drawn_count);
  for (const KVO_Frame_Record& f : frames) write_frame(w, f);
  w.i16(replacement);
  w.i16(pattern_rows);
  w.i16(pattern_columns);
  for (int16_t v : other_terrain) w.i16(v);
  for (int16_t v : object_ids) w.i16(v);
  for (int16_t v : object_densities) w.i16(v);
  for (uint8_t v : object_modes) w.u8(v);
  w.i16(object_count);
}

void KVO_Terrain_Entry::read(KVO_Byte_Reader& r) {
  loaded = r.u8();
  r.u8();
  name = read_text(r, 17);
  shape_name = read_text(r, 17);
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
  skip(r, 8);
  view_byte = r.u8();
  drawn_count = r.u8();
  for (KVO_Frame_Record& f : frames) read_frame(r, f);
  replacement = r.i16();
  pattern_rows = r.i16();
  pattern_columns = r.i16();
  for (int16_t& v : other_terrain) v = r.i16();
  for (int16_t& v : object_ids) v = r.i16();
  for (int16_t& v : object_densities) v = r.i16();
  for (uint8_t& v : object_modes) v = r.u8();
  object_count = r.i16();
  if (object_count < 0 || object_count > MAX_OBJECTS) {
    object_count = 0;
    r.fail();
  }
}

bool KVO_Terrain_Entry::choose_frame(int32_t s, int32_t x, int32_t y, int32_t& frame) const {
  if (!loaded || !shape || s < 0 || s >= 19) return false;
  const KVO_Frame_Record& f = frames[size_t(s)];
  if (f.variants <= 0) return false;
  int32_t variant = 0;
  if (f.variants >= 2 && (pattern_rows > 1 || pattern_columns > 1)) {
    const int32_t row_term = pattern_rows > 0 ? (y % pattern_rows) * pattern_columns : 0;
    const int32_t col_term = pattern_columns > 0 ? x % pattern_columns : 0;
    variant = row_term + col_term;
    if (variant >= f.variants) variant = 0;
  }
  frame = f.first_frame + variant * f.frames_per_variant;
  return true;
}

void KVO_Border_Entry::write(KVO_Byte_Writer& w) const {
  w.u8(loaded);
  w.u8(0);
  write_text(w, name, 13);
  write_text(w, shape_name, 13);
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
  zeros(w, 10);
  for (const auto& per_shape : frames)
    for (const KVO_Frame_Record& f : per_shape) write_frame(w, f);
  w.u8(column_14);
  w.u8(0);
  w.i16(column_15);
  w.i16(column_16);
}

void KVO_Border_Entry::read(KVO_Byte_Reader& r) {
  loaded = r.u8();
  r.u8();
  name = read_text(r, 13);
  shape_name = read_text(r, 13);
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
  skip(r, 10);
  for (auto& per_shape : frames)
    for (KVO_Frame_Record& f : per_shape) read_frame(r, f);
  column_14 = r.u8();
  r.u8();
  column_15 = r.i16();
  column_16 = r.i16();
}

// ---- text files ----------------------------------------------------------------------------

namespace {
std::optional<std::string> file_text(const char* file) {
  if (!file) return std::nullopt;
  auto bytes = platform::read_whole_file(file);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}
std::string blanks_for_underscores(std::string s) {
  for (char& c : s)
    if (c == '_') c = ' ';
  return s;
}
std::string error_at(const char* file, const KVO_Text_Scanner& in, const char* what) {
  char b[64];
  std::snprintf(b, sizeof b, ":%d: ", in.line());
  return std::string(file) + b + what;
}
}  // namespace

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
      t.other_terrain[size_t(other)] = value;
    }
    if (snd >= int32_t(sounds.size())) {
      text_error = error_at(file, in, "sound index outside the sound table");
      return false;
    }
    t.name = blanks_for_underscores(name);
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
    t.columns_19_22 = {uint8_t(c19), uint8_t(c20), uint8_t(c22), uint8_t(c21)};
    t.loaded = 1;
    t.view_byte = t.drawn_count = 0;
    t.sound = table_entry(sounds, snd);
    if (!t.sound) t.sound_index = -1;
  }
  for (KVO_Terrain_Entry& t : terrains) delete t.shape;
  terrains = table;
  terrain_count = count;
  return true;
}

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

bool KVO_Map::read_terrain_objects_text(const char* file) {
  auto text = file_text(file);
  if (!text) {
    text_error = std::string(file ? file : "") + ": cannot be read";
    return false;
  }
  KVO_Text_Scanner in(*text);
  int16_t unused;
  if (!in.short_integer(unused)) {
    text_error = error_at(file, in, "bad terrain object count");
    return false;
  }
  // Read into a copy: a bad line leaves the tables as they were.
  std::array<KVO_Terrain_Entry, KVO_Terrain_Entry::TABLE_SIZE> table = terrains;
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
    if (!t.loaded || t.object_count >= KVO_Terrain_Entry::MAX_OBJECTS) continue;
    t.object_ids[size_t(t.object_count)] = id;
    t.object_densities[size_t(t.object_count)] = density;
    t.object_modes[size_t(t.object_count)] = uint8_t(mode);
    ++t.object_count;
  }
  for (size_t i = 0; i < table.size(); ++i) {
    terrains[i].object_count = table[i].object_count;
    terrains[i].object_ids = table[i].object_ids;
    terrains[i].object_densities = table[i].object_densities;
    terrains[i].object_modes = table[i].object_modes;
  }
  return true;
}

void KVO_Map::load_terrain_shapes(const Sound_Table& sounds) {
  for (KVO_Terrain_Entry& t : terrains) {
    delete t.shape;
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
    if (b.loaded && !terrain_shape_loader()(b.shape_name + ".shp", b.shape_resource, b.shape)) b.loaded = 0;
    b.sound = table_entry(sounds, b.sound_index);
  }
}
