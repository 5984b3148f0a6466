// The world data file: its top-level layout, the tables the world reads and writes itself
// (terrain restrictions, colour tables, sounds, sprites, prototype groups and the task list
// and civilisation tables around their records), and the text world list with its loaders.
//
// A compile from text collects every problem in the world's text report, naming file and
// line; a world whose report is not empty is never written. The file is written under a
// temporary name beside the target and renamed over it, so a failed write keeps the old one.
#include <algorithm>
#include <cstring>
#include <string>

#include "app/core/compressed_stream.h"
#include "comm/kvo_command.h"
#include "media/kvo_color_table.h"
#include "media/kvo_sound.h"
#include "media/kvo_sprite.h"
#include "platform/files.h"
#include "platform/text_compare.h"
#include "world/kvo_civilization.h"
#include "world/kvo_effects.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_task_list.h"
#include "world/world_text_report.h"

using cs = compressed_stream;

namespace {

// The end byte counts: saving writes all eight bytes and load_data_file compares all eight before
// reading further. A change to the record layout needs a new tag here, or files of the old layout
// would be read field by field as the new one.
constexpr char DATA_TAG[8] = {'V', 'E', 'R', ' ', '5', '.', '9', '\0'};
constexpr std::size_t GROUP_NAME_MAX = 99;
constexpr std::size_t GROUP_MEMBERS_MAX = 100;
// Written where a civilisation's kind byte would stand, to mark an empty slot, so 255 cannot serve
// as a kind.
constexpr std::uint8_t MISSING_CIVILIZATION = 255;

// The sprite records take plain arrays of the tables they refer into.
template <class T>
std::vector<T*> raw(const std::vector<std::unique_ptr<T>>& table) {
  // Empty slots stay in the result as null, so a position here equals the slot number in the
  // table. The pointers are borrowed: they hold only until the table's entries are replaced.
  std::vector<T*> v;
  for (const auto& e : table) v.push_back(e.get());
  return v;
}

// The line of the next field: the scanner may still stand at the end of the line before.
int next_line(KVO_Text_Scanner& in) {
  in.at_end();
  // Drops a failure left from an earlier field; text_read_error would otherwise name it as the
  // cause of trouble in the record that starts here.
  in.clear_failure();
  return in.line();
}

}  // namespace

bool KVO_Game_World::text_index_ok(const char* file, int line, const char* what, int index, int size) {
  if (index >= 0 && index < size) return true;
  text_error(file, line, std::string(what) + " " + std::to_string(index) + " outside 0.." + std::to_string(size - 1));
  return false;
}

// The two numbers are independent: size is how many slots the table gets, lines is how many
// records follow, each naming its own slot. Fewer lines than slots leave gaps, which each caller
// handles in its own way.
bool KVO_Game_World::read_table_head(KVO_Text_Scanner& in, const char* file, std::int16_t& size, std::int16_t& lines) {
  if (in.short_integer(size) && in.short_integer(lines) && size >= 0) return true;
  text_error(file, in.line(), "expected the table size and the number of lines");
  return false;
}

void KVO_Game_World::text_error(const char* file, int line, const std::string& what) {
  if (text_report) text_report->error(file ? file : "", line, what);
}

void KVO_Game_World::text_read_error(const char* file, int line, const KVO_Text_Scanner& in, const std::string& what,
                                     const std::string& hint) {
  // A failure line above 0 means the scanner itself noted where and why reading stopped, which is
  // more exact than the line the record began on. The hint is added only when the scanner has
  // nothing to say.
  if (in.failure_line() > 0) text_error(file, in.failure_line(), what + ": " + in.failure());
  else text_error(file, line, what + hint);
}

std::optional<std::string> KVO_Game_World::read_text_source(const char* file) {
  return read_world_text(file ? file : "", text_report);
}

// ---- The binary file -----------------------------------------------------------------------

int KVO_Game_World::load_data_file(const char* name, KVO_Sound_Driver* driver, basegame* game) {
  sound_driver = driver;
  id_cursor = 0;
  int h = cs::open_read(name ? name : "");
  if (h < 0) return 0;
  char tag[8] = {};
  cs::read(h, tag, 8);
  // The tag is compared as a text: "VER 5.9" and its end byte.
  if (stream_read_failed || std::memcmp(tag, DATA_TAG, sizeof tag) != 0) {
    cs::close(h);
    return 0;
  }
  // A failure past this point leaves the world partly filled, since read_data_body writes straight
  // into the members; the caller learns of it by the 0. The handle is closed before the result is
  // judged, on success and failure alike.
  int ok = read_data_body(h, driver, game);
  cs::close(h);
  return ok && !stream_read_failed;
}

// Reads the parts in exactly the order save_data_file writes them, as no marker between them tells
// where a part begins. The order also serves the records: sprites refer to sounds and colour
// tables, and prototypes to sprites, sounds and task lists, so those tables must be filled before.
// The || chains stop at the first part that fails.
int KVO_Game_World::read_data_body(int h, KVO_Sound_Driver* driver, basegame* game) {
  game_object = game;
  cs::read_i16(h);  // the civilisation count again stands before the civilisations
  for (auto& v : data_file_values) v = cs::read_i32(h);
  if (!load_terrain_restrictions(h) || !load_colors(h) || !load_sounds(h, driver) || !load_sprites(h)) return 0;
  if (!create_map(h)) return 0;
  effects.reset(create_effects(h));
  if (!effects || stream_read_failed) return 0;
  if (!load_master_groups(h) || !load_task_lists(h) || !load_civilizations_again(h)) return 0;
  create_command_handler();
  return !stream_read_failed;
}

// After the two counts come two arrays of presence words and then, for each present row, its
// factors followed by its records. Two restrictions and three terrains with one row present take 4
// + 16 + 12 + 48 = 80 bytes.
int KVO_Game_World::load_terrain_restrictions(int h) {
  restriction_factors.clear();
  restriction_records.clear();
  restriction_count = cs::read_i16(h);
  terrain_count = cs::read_i16(h);
  // save_data_file writes nothing after the counts unless both are above 0, so stopping here
  // leaves the stream at the colour tables.
  if (restriction_count <= 0 || terrain_count <= 0) return !stream_read_failed;
  std::vector<std::uint32_t> factor_present(static_cast<size_t>(restriction_count));
  std::vector<std::uint32_t> record_present(static_cast<size_t>(restriction_count));
  for (auto& p : factor_present) p = cs::read_u32(h);
  // These words have to be consumed to keep the stream in step; factor_present alone decides
  // whether a row's factors and records follow.
  for (auto& p : record_present) p = cs::read_u32(h);
  restriction_factors.resize(size_t(restriction_count));
  restriction_records.resize(size_t(restriction_count));
  for (size_t r = 0; r < factor_present.size() && !stream_read_failed; ++r) {
    if (!factor_present[r]) continue;
    auto& f = restriction_factors[r];
    f.resize(size_t(terrain_count));
    for (auto& v : f) v = cs::read_f32(h);
    auto& recs = restriction_records[r];
    recs.resize(size_t(terrain_count));
    for (auto& rec : recs) {
      rec.first = cs::read_i32(h);
      rec.second = cs::read_i32(h);
      rec.third = cs::read_i32(h);
      rec.value = cs::read_f32(h);
    }
  }
  return !stream_read_failed;
}

int KVO_Game_World::load_colors(int h) {
  color_tables.clear();
  int n = cs::read_i16(h);
  for (int i = 0; i < n && !stream_read_failed; ++i) color_tables.push_back(std::make_unique<KVO_Color_Table>(h));
  return !stream_read_failed;
}

int KVO_Game_World::load_sounds(int h, KVO_Sound_Driver* driver) {
  sounds.clear();
  int n = cs::read_i16(h);
  for (int i = 0; i < n && !stream_read_failed; ++i) {
    auto s = std::make_unique<KVO_Sound>(h, driver);
    if (!s->read_ok) return 0;
    sounds.push_back(std::move(s));
  }
  return !stream_read_failed;
}

// Presence words for all slots come first, then records for the filled ones. Empty slots stay null
// instead of closing up, so slot numbers used elsewhere in the file still fit.
int KVO_Game_World::load_sprites(int h) {
  sprites.clear();
  int n = cs::read_i16(h);
  if (n < 0 || stream_read_failed) return 0;
  std::vector<std::uint32_t> present(static_cast<size_t>(n));
  for (auto& p : present) p = cs::read_u32(h);
  auto sound_ptrs = raw(sounds);
  auto color_ptrs = raw(color_tables);
  KVO_Stream_Reader in(h);
  sprites.resize(size_t(n));
  for (int i = 0; i < n && !stream_read_failed; ++i) {
    if (!present[size_t(i)]) continue;
    sprites[size_t(i)] = std::make_unique<KVO_Sprite>(in, sound_ptrs.data(), int32_t(sound_ptrs.size()),
                                                      color_ptrs.data(), int32_t(color_ptrs.size()));
  }
  if (stream_read_failed || !in.ok()) return 0;
  // The pointers are collected only now, when every record has been read, so a part can also refer
  // to a slot that comes later in the file.
  auto sprite_ptrs = raw(sprites);
  for (auto& s : sprites) {
    if (s) s->resolve_parts(sprite_ptrs.data(), int32_t(sprite_ptrs.size()));
  }
  find_marker_sprites();
  return 1;
}

// Searches from slot 0 and takes the first name that matches in any case, or -1 when none does.
// Both sprite loaders call this after filling the table, as the stored slots belong to that table
// alone.
void KVO_Game_World::find_marker_sprites() {
  auto find = [this](const char* name) {
    for (size_t i = 0; i < sprites.size(); ++i)
      if (sprites[i] && platform::equal_no_case(sprites[i]->name, name)) return int32_t(i);
    return int32_t(-1);
  };
  move_marker_sprite = find("move_marker");
  waypoint_marker_sprite = find("waypoint_marker");
  gather_flag_sprite = find("gather_flag");
}

int KVO_Game_World::load_master_groups(int h) {
  master_groups.clear();
  int n = cs::read_i16(h);
  for (int i = 0; i < n && !stream_read_failed; ++i) {
    KVO_Master_Group g;
    g.number = cs::read_i16(h);
    int length = cs::read_i16(h);
    for (int k = 0; k < length && !stream_read_failed; ++k) {
      char c = char(cs::read_u8(h));
      // Every stored byte is read even when it is not kept: with a length of 120, the first 99 go
      // into the name and all 120 are consumed, so the member count is read from its right place.
      if (g.name.size() < GROUP_NAME_MAX) g.name += c;  // a longer name is cut
    }
    int members = cs::read_i16(h);
    for (int k = 0; k < members && !stream_read_failed; ++k) {
      std::int16_t id = cs::read_i16(h);
      if (g.members.size() < GROUP_MEMBERS_MAX) g.members.push_back(id);
    }
    // Cuts at the first zero byte, so a stored name that carries its end byte or padding becomes
    // plain text: the four bytes a, b, 0, 0 give a two-letter name.
    if (auto z = g.name.find('\0'); z != std::string::npos) g.name.resize(z);
    master_groups.push_back(std::move(g));
  }
  return !stream_read_failed;
}

// Missing parts are refused before the first byte is written. After that the field order is a
// contract with read_data_body and its loaders, and a change on one side needs the same on the
// other. A return of 1 does not cover failed writes, which show only in stream_write_failed, so
// the caller has to test that too.
int KVO_Game_World::save_data_file(int h) {
  // Every sound slot and colour table must exist: the readers take every slot as a record.
  for (size_t i = 0; i < sounds.size(); ++i) {
    if (!sounds[i]) return 0;
  }
  for (size_t i = 0; i < color_tables.size(); ++i) {
    if (!color_tables[i]) return 0;
  }
  if (!map || !effects) return 0;
  cs::write(h, DATA_TAG, sizeof DATA_TAG);
  cs::write_i16(h, int16_t(civilizations.size()));
  for (auto v : data_file_values) cs::write_i32(h, v);
  // Terrain restrictions.
  cs::write_i16(h, restriction_count);
  cs::write_i16(h, terrain_count);
  if (restriction_count > 0 && terrain_count > 0) {
    auto row_present = [&](size_t r) { return r < restriction_factors.size() && !restriction_factors[r].empty(); };
    for (int pass = 0; pass < 2; ++pass) {
      for (size_t r = 0; r < size_t(restriction_count); ++r) cs::write_u32(h, row_present(r) ? 1 : 0);
    }
    for (size_t r = 0; r < size_t(restriction_count); ++r) {
      if (!row_present(r)) continue;
      // The loader takes exactly terrain_count values for each present row, so a shorter row is
      // filled up with 0.0 here and with default records below. Writing fewer would shift
      // everything after it.
      for (int t = 0; t < terrain_count; ++t) cs::write_f32(h, t < int(restriction_factors[r].size()) ? restriction_factors[r][size_t(t)] : 0.0f);
      for (int t = 0; t < terrain_count; ++t) {
        KVO_Terrain_Restriction_Record rec;
        if (r < restriction_records.size() && t < int(restriction_records[r].size())) rec = restriction_records[r][size_t(t)];
        cs::write_i32(h, rec.first);
        cs::write_i32(h, rec.second);
        cs::write_i32(h, rec.third);
        cs::write_f32(h, rec.value);
      }
    }
  }
  cs::write_i16(h, int16_t(color_tables.size()));
  for (const auto& c : color_tables) c->save(h);
  cs::write_i16(h, int16_t(sounds.size()));
  for (const auto& s : sounds) s->save(h);
  // Sprites: a presence word of 1 for each filled slot, then the records. A sprite writes its
  // sound as the sound's slot in this world's table.
  cs::write_i16(h, int16_t(sprites.size()));
  for (const auto& s : sprites) cs::write_u32(h, s ? 1 : 0);
  {
    auto& services = kvo_sprite_services();
    // The services are shared beyond this call, so the old function is put back after the sprites
    // are written. Left in place, the new one would keep a pointer to this world and could be
    // called after the world is gone.
    auto saved = services.sound_number;
    services.sound_number = [this](const KVO_Sound* s) -> int32_t {
      for (size_t i = 0; i < sounds.size(); ++i) {
        if (sounds[i].get() == s) return int32_t(i);
      }
      return -1;
    };
    KVO_Stream_Writer out(h);
    // The shape-loadable byte is run-time state that readers ignore; it is stored as 0, so
    // that a world read from its file writes the same bytes again.
    for (const auto& s : sprites) {
      if (!s) continue;
      const std::uint8_t held = s->shape_loadable;
      s->shape_loadable = 0;
      s->save(out);
      s->shape_loadable = held;
    }
    services.sound_number = saved;
  }
  {
    KVO_Stream_Writer out(h);
    map->write_data(out, sounds);
    map->write_random_map_controller(out);
  }
  write_effects(h);
  cs::write_i16(h, int16_t(master_groups.size()));
  for (const auto& g : master_groups) {
    cs::write_i16(h, g.number);
    cs::write_i16(h, int16_t(g.name.size()));
    cs::write(h, g.name.data(), uint32_t(g.name.size()));
    cs::write_i16(h, int16_t(g.members.size()));
    for (auto m : g.members) cs::write_i16(h, m);
  }
  write_task_lists(h);
  cs::write_i16(h, int16_t(civilizations.size()));
  for (const auto& c : civilizations) {
    if (c) write_civilization(h, *c);
    else cs::write_u8(h, MISSING_CIVILIZATION);
  }
  return 1;
}

int KVO_Game_World::save_data_file_named(const char* name) {
  const std::string target = name ? name : "";
  const std::string temp = target + ".new";
  stream_write_failed = 0;
  int h = cs::open_write(temp);
  if (h < 0) return -1;
  int written = save_data_file(h);
  // Closed before anything is judged: the close can itself report a failure, which counts like a
  // failed write, and the file should not be open when it is renamed or removed.
  int closed = cs::close(h);
  // The order matters: the file is synced before the rename, so that the target name does not move
  // to bytes still waiting to reach the disk. An earlier failure skips both steps, and the old
  // target stays untouched.
  if (!written || closed != 0 || stream_write_failed || !platform::sync_file(temp) ||
      !platform::rename_file(temp, target)) {
    platform::remove_file(temp);
    return -1;
  }
  return 1;
}

// ---- The text sources ----------------------------------------------------------------------

int KVO_Game_World::read_data_list(const char* list_file, Data_List& list) {
  auto text = read_text_source(list_file);
  if (!text) return 0;
  KVO_Text_Scanner in(*text);
  for (auto& name : list.names) {
    int line = next_line(in);
    if (!in.word(name, 23)) {
      text_error(list_file, line, "expected a file name of at most 23 characters");
      return 0;
    }
  }
  bool ok = in.short_integer(list.tile_width) && in.short_integer(list.tile_height) &&
            in.short_integer(list.elevation_step);
  for (auto& v : list.values) ok = ok && in.integer(v);
  if (!ok) {
    text_error(list_file, in.line(), "expected the tile width, height, elevation step and four values");
    return 0;
  }
  return 1;
}

// Loads the sources by need, not in list order: sounds before sprites, both before task lists, and
// civilisations before the prototypes put into them. After a failed sounds or sprites source, the
// later ones are checked against the table the world held before, so some of their errors may only
// follow from the first.
int KVO_Game_World::load_data_text(const char* list_file) {
  Data_List list;
  if (!read_data_list(list_file, list)) return 0;
  // Sources are numbered from 1: name(1) is list.names[0]. The pointers reach into list and end
  // with this call.
  auto name = [&](int n) { return list.names[size_t(n - 1)].c_str(); };
  data_file_values = list.values;
  data_tile_width = list.tile_width;
  data_tile_height = list.tile_height;
  data_elevation_step = list.elevation_step;
  // Every loader runs, so that one compile reports every source that is wrong.
  int ok = load_terrain_restrictions_text(name(1));
  // The loader has to stand on the left of &&: with ok first, one earlier failure would skip it
  // and hide its errors.
  ok = load_colors_text(name(2)) && ok;
  ok = load_sounds_text(name(3)) && ok;
  ok = load_sprites_text(name(8)) && ok;
  ok = load_civilizations_text(name(9)) && ok;
  ok = load_task_lists_text(name(10)) && ok;
  ok = load_masters_text(name(11)) && ok;
  ok = load_effects_text(name(12)) && ok;
  map_extra_names = {name(14), name(15), name(16), name(17)};
  if (create_map_text(name(4), name(6))) {
    if (!map->read_terrain_objects_text(name(13))) {
      if (text_report) text_report->errors.push_back(map->last_text_error());
      ok = 0;
    }
    ok = check_restriction_terrains() && ok;
  } else {
    ok = 0;
  }
  ok = load_map_extras_text(name(14)) && ok;
  ok = load_master_groups_text(name(18)) && ok;
  return ok;
}

int KVO_Game_World::convert_text_data(const char* data_file, const char* list_file) {
  int ok = load_data_text(list_file);
  // The report is asked as well as the result, so a single recorded problem blocks the write even
  // when each loader returned success.
  if (!ok || (text_report && !text_report->ok())) return 0;
  if (save_data_file_named(data_file) < 0) {
    text_error(data_file, 0, "cannot be written; the previous file is kept");
    return 0;
  }
  return 1;
}

// Builds the rows in local tables and moves them into the world at the end, so a bad line leaves
// the old restrictions whole. A restriction the file never names keeps an empty row, which
// save_data_file writes as absent.
int KVO_Game_World::load_terrain_restrictions_text(const char* file) {
  auto text = read_text_source(file);
  if (!text) return 0;
  KVO_Text_Scanner in(*text);
  std::int16_t r_count = 0, t_count = 0;
  if (!in.short_integer(r_count) || !in.short_integer(t_count)) {
    if (in.at_end()) {  // an empty file: no restrictions
      restriction_count = terrain_count = 0;
      return 1;
    }
    text_error(file, in.line(), "expected the restriction and terrain counts");
    return 0;
  }
  if (r_count < 0 || t_count < 0 || t_count > 255) {
    text_error(file, in.line(), "restriction or terrain count out of range");
    return 0;
  }
  std::vector<std::vector<float>> factors(static_cast<size_t>(r_count));
  std::vector<std::vector<KVO_Terrain_Restriction_Record>> records(static_cast<size_t>(r_count));
  for (int i = 0; i < r_count; ++i) {
    int line = next_line(in);
    std::int16_t r = 0, k = 0;
    if (!in.short_integer(r) || !in.short_integer(k)) {
      text_error(file, line, "expected a restriction number and its entry count");
      return 0;
    }
    if (!text_index_ok(file, line, "restriction", r, r_count)) {
      return 0;
    }
    // Every terrain starts at factor 0.0 with a default record, so an entry is needed only where
    // something else holds. A restriction named twice starts over, and the entries from its first
    // block are lost.
    factors[size_t(r)].assign(size_t(t_count), 0.0f);
    records[size_t(r)].assign(size_t(t_count), KVO_Terrain_Restriction_Record{});
    for (int e = 0; e < k; ++e) {
      int eline = next_line(in);
      std::int16_t t = 0;
      float factor = 0, value = 0;
      std::int32_t second = 0, first = 0, third = 0;
      // The text gives second before first, while the record and the binary file hold first before
      // second. A line of 5 1.0 7 9 3 0.5 sets terrain 5 to factor 1.0 and to the record 9, 7, 3,
      // 0.5.
      if (!in.short_integer(t) || !in.real(factor) || !in.integer(second) || !in.integer(first) ||
          !in.integer(third) || !in.real(value)) {
        text_read_error(file, eline, in, "terrain restriction entry cannot be read");
        return 0;
      }
      if (t < 0 || t >= t_count) {
        text_error(file, eline, "terrain " + std::to_string(t) + " beyond the terrain count " + std::to_string(t_count));
        return 0;
      }
      factors[size_t(r)][size_t(t)] = factor;
      records[size_t(r)][size_t(t)] = {first, second, third, value};
    }
  }
  restriction_count = r_count;
  terrain_count = t_count;
  restriction_factors = std::move(factors);
  restriction_records = std::move(records);
  restrictions_file = file ? file : "";
  return 1;
}

int KVO_Game_World::check_restriction_terrains() {
  // Placement and movement read a restriction's factor of a tile's terrain: every terrain the
  // map defines must lie within the restrictions' terrain count.
  if (!map || restriction_count <= 0) return 1;
  int ok = 1;
  for (size_t t = 0; t < map->terrains.size(); ++t) {
    // All loaded terrains are tested, so each one left out gets its own message. With a count of
    // 10, terrains 0 to 9 fit and terrain 10 is reported; slots not loaded are passed over.
    if (map->terrains[t].loaded && int(t) >= terrain_count) {
      text_error(restrictions_file.c_str(), 0,
                 "terrain count " + std::to_string(terrain_count) + " leaves out terrain " + std::to_string(t) +
                     ", which the map defines");
      ok = 0;
    }
  }
  return ok;
}

int KVO_Game_World::load_colors_text(const char* file) {
  auto text = read_text_source(file);
  if (!text) return 0;
  KVO_Text_Scanner in(*text);
  std::int16_t size = 0, lines = 0;
  if (!read_table_head(in, file, size, lines)) return 0;
  Color_Table_Table tables(static_cast<size_t>(size));
  for (int i = 0; i < lines; ++i) {
    int line = next_line(in);
    std::int16_t index = 0;
    std::int32_t v[8] = {};
    bool ok = in.short_integer(index);
    for (auto& x : v) ok = ok && in.integer(x);
    if (!ok) {
      text_read_error(file, line, in, "colour table cannot be read");
      return 0;
    }
    if (!text_index_ok(file, line, "colour table", index, size)) {
      return 0;
    }
    auto table = std::make_unique<KVO_Color_Table>(nullptr, index);
    std::copy(v, v + 7, table->colors.begin());
    table->type = v[7];
    tables[size_t(index)] = std::move(table);
  }
  int ok = 1;
  for (int i = 0; i < size; ++i) {
    if (!tables[size_t(i)]) {
      // Reports every gap before giving up. Gaps are errors because the data file has no presence
      // words for colour tables, and save_data_file refuses a null one.
      text_error(file, 0, "colour table " + std::to_string(i) + " is not defined");
      ok = 0;
    }
  }
  if (ok) color_tables = std::move(tables);
  return ok;
}

// After the open, errors set ok to 0 instead of returning at once, so each path reaches the one
// fclose. The new table replaces the old one only when every slot is filled.
int KVO_Game_World::load_sounds_text(const char* file) {
  auto text = read_text_source(file);
  if (!text) return 0;
  // The sound reader takes a C file; the text read beside it gives the lines for messages.
  std::FILE* f = platform::open_file(file, "rb");
  if (!f) return 0;
  auto line_at = [&](long pos) {
    int n = 1;
    for (long i = 0; i < pos && i < long(text->size()); ++i) n += (*text)[size_t(i)] == '\n';
    return n;
  };
  auto next_line = [&] {
    int c;
    // Skips spaces and the codes 9 to 13, tab through carriage return. The first other character
    // is put back, so that fscanf reads it again and ftell gives its own position, not the one
    // after.
    while ((c = std::fgetc(f)) != EOF && (c == ' ' || (c >= 9 && c <= 13))) {
    }
    if (c != EOF) std::ungetc(c, f);
    return line_at(std::ftell(f));
  };
  int ok = 1;
  short size = 0, lines = 0;
  Sound_Table table;
  if (std::fscanf(f, "%hd %hd", &size, &lines) != 2 || size < 0) {
    text_error(file, 1, "expected the table size and the number of lines");
    ok = 0;
  }
  if (ok) table.resize(size_t(size));
  for (int i = 0; i < lines && ok; ++i) {
    int line = next_line();
    short slot = 0;
    if (std::fscanf(f, "%hd", &slot) != 1) {
      text_error(file, line, "expected a sound slot number");
      ok = 0;
    } else if (slot < 0 || slot >= size) {
      text_error(file, line, "sound slot " + std::to_string(slot) + " outside 0.." + std::to_string(size - 1));
      ok = 0;
    } else {
      auto s = std::make_unique<KVO_Sound>(f, slot);
      if (!s->read_ok) {
        text_error(file, line, "sound " + std::to_string(slot) + " cannot be read");
        ok = 0;
      }
      table[size_t(slot)] = std::move(s);
    }
  }
  std::fclose(f);
  // Every slot must hold a sound: the data file stores one record per slot.
  const int read_whole = ok;
  for (int i = 0; read_whole && i < size; ++i) {
    if (!table[size_t(i)]) {
      text_error(file, 0, "sound slot " + std::to_string(i) + " is not defined");
      ok = 0;
    }
  }
  if (ok) sounds = std::move(table);
  return ok;
}

int KVO_Game_World::load_sprites_text(const char* file) {
  auto text = read_text_source(file);
  if (!text) return 0;
  KVO_Text_Scanner in(*text);
  std::int16_t size = 0, lines = 0;
  if (!read_table_head(in, file, size, lines)) return 0;
  auto sound_ptrs = raw(sounds);
  Sprite_Table table(static_cast<size_t>(size));
  for (int i = 0; i < lines; ++i) {
    int line = next_line(in);
    std::int16_t slot = 0;
    if (!in.short_integer(slot)) {
      text_error(file, line, "expected a sprite slot number");
      return 0;
    }
    if (!text_index_ok(file, line, "sprite slot", slot, size)) {
      return 0;
    }
    auto sprite = std::make_unique<KVO_Sprite>(in, slot, sound_ptrs.data(), int32_t(sound_ptrs.size()));
    // The sprite reader leaves a sprite without a name when its line ends early.
    if (sprite->name.empty()) {
      text_read_error(file, line, in, "sprite " + std::to_string(slot) + " cannot be read");
      return 0;
    }
    table[size_t(slot)] = std::move(sprite);
  }
  for (int i = 0; i < size; ++i) {
    // Unlike with sounds, gaps are no error: each gets a sprite made from its slot number alone,
    // so no slot is null after a text load. A world read from a data file can still have null
    // slots.
    if (!table[size_t(i)]) table[size_t(i)] = std::make_unique<KVO_Sprite>(std::int16_t(i));
  }
  sprites = std::move(table);
  find_marker_sprites();
  return 1;
}

int KVO_Game_World::load_master_groups_text(const char* file) {
  auto text = read_text_source(file);
  if (!text) return 0;
  KVO_Text_Scanner in(*text);
  std::int16_t lines = 0, count = 0;
  if (!in.short_integer(lines) || !in.short_integer(count) || count < 0) {
    text_error(file, in.line(), "expected the line count and the group count");
    return 0;
  }
  std::vector<KVO_Master_Group> groups(static_cast<size_t>(count));
  // The line count is an upper limit; a shorter file simply ends the loop.
  for (int i = 0; i < lines && !in.at_end(); ++i) {
    int line = in.line();
    std::int16_t number = 0;
    std::string name;
    if (!in.short_integer(number) || !in.word(name)) break;
    if (number < 0 || number >= count) break;
    if (name.size() > GROUP_NAME_MAX) {
      text_error(file, line, "group name longer than 99 characters");
      return 0;
    }
    // A name is read as one word, so the text writes spaces as underscores: war_ships is stored as
    // war ships. The swap does not change the length checked above.
    std::replace(name.begin(), name.end(), '_', ' ');
    groups[size_t(number)].number = number;
    groups[size_t(number)].name = name;
  }
  // Members: the prototypes of civilisation 0 in each group, by their order in it.
  for (auto& g : groups) {
    if (!fill_master_group(g)) {
      text_error(file, 0, "group " + std::to_string(g.number) + " has more than 100 members");
      return 0;
    }
  }
  master_groups = std::move(groups);
  return 1;
}

int KVO_Game_World::create_map_text(const char* border_file, const char* terrain_file) {
  return adopt_map(std::make_unique<KVO_Map>(border_file, terrain_file, data_tile_width, data_tile_height,
                                             data_elevation_step, sounds, this));
}

int KVO_Game_World::create_map(int h) {
  KVO_Stream_Reader in(h);
  return adopt_map(std::make_unique<KVO_Map>(in, sounds, this, 1)) && in.ok() && !stream_read_failed;
}

// The stream's failure flag belongs to the data file's reader alone (create_map): a map made
// from text reads no stream, so an earlier failed read elsewhere must not fail its compile.
int KVO_Game_World::adopt_map(std::unique_ptr<KVO_Map> made) {
  // The map is kept even when it failed, and the old one is gone by then. A map pointer that is
  // not null therefore does not prove that the map was made; the return value does.
  map = std::move(made);
  if (map->ok()) return 1;
  if (text_report)
    text_report->errors.push_back(map->last_text_error().empty() ? "the map's border and terrain tables cannot be made"
                                                                  : map->last_text_error());
  return 0;
}

int KVO_Game_World::load_map_extras_text(const char* first) {
  (void)first;
  if (!map) return 0;
  return map->create_random_map_controller_text(map_extra_names[0].c_str(), map_extra_names[1].c_str(),
                                                map_extra_names[2].c_str(), map_extra_names[3].c_str());
}

// ---- Effects, task lists, civilisations and their prototypes -------------------------------

Master_Refs KVO_Game_World::master_refs() const { return Master_Refs{&sprites, &sounds, &task_lists}; }

// Prototypes carry no group number in this build's records, so a group read from text has no
// members yet; its number and name are kept.
bool KVO_Game_World::fill_master_group(KVO_Master_Group& group) {
  group.members.clear();
  return true;
}

KVO_Effects* KVO_Game_World::create_effects(int h) {
  KVO_Stream_Reader in(h);
  auto* e = new KVO_Effects(in);
  if (!in.ok()) stream_read_failed = 1;
  return e;
}

void KVO_Game_World::write_effects(int h) {
  KVO_Stream_Writer out(h);
  if (effects) effects->write(out);
  else KVO_Effects().write(out);
}

int KVO_Game_World::load_effects_text(const char* file) {
  auto table = std::make_unique<KVO_Effects>(file);
  if (!table->text_error().empty()) {
    if (text_report) text_report->errors.push_back(table->text_error());
    return 0;
  }
  effects = std::move(table);
  return 1;
}

std::unique_ptr<KVO_Task_List> KVO_Game_World::new_task_list() { return std::make_unique<KVO_Task_List>(); }

// Takes a 32-bit count, unlike the 16-bit counts of the sounds and sprites, and checks it before
// the table is sized, so a damaged count cannot ask for a huge one. Each slot starts with one
// byte; 0 leaves the slot null and the next slot follows at once.
int KVO_Game_World::load_task_lists(int h) {
  task_lists.clear();
  int n = cs::read_i32(h);
  if (n < 0 || n > 32767) {
    stream_read_failed = 1;
    return 0;
  }
  task_lists.resize(static_cast<size_t>(n));
  KVO_Stream_Reader in(h);
  for (int i = 0; i < n && !stream_read_failed; ++i) {
    if (!cs::read_u8(h)) continue;
    auto list = new_task_list();
    if (!list->read(in, sprites, sounds)) {
      stream_read_failed = 1;
      return 0;
    }
    task_lists[size_t(i)] = std::move(list);
  }
  return !stream_read_failed;
}

void KVO_Game_World::write_task_lists(int h) {
  cs::write_i32(h, int32_t(task_lists.size()));
  KVO_Stream_Writer out(h);
  for (const auto& l : task_lists) {
    cs::write_u8(h, l ? 1 : 0);
    if (l) l->write(out);
  }
}

int KVO_Game_World::load_task_lists_text(const char* file) {
  auto text = read_text_source(file);
  if (!text) return 0;
  KVO_Text_Scanner in(*text);
  std::int32_t size = 0, lines = 0;
  if (!in.integer(size) || !in.integer(lines) || size < 0 || size > 32767) {
    text_error(file, in.line(), "expected the number of list slots (0..32767) and of lists");
    return 0;
  }
  Task_List_Table table(static_cast<size_t>(size));
  for (int i = 0; i < lines; ++i) {
    int line = next_line(in);
    std::int32_t slot = 0, unused = 0;
    if (!in.integer(slot) || !in.integer(unused)) {
      text_error(file, line, "expected a list slot and a second number");
      return 0;
    }
    if (!text_index_ok(file, line, "task list slot", slot, size)) {
      return 0;
    }
    auto list = new_task_list();
    if (!list->read_text(in, sprites, sounds)) {
      text_read_error(file, line, in, "task list " + std::to_string(slot) + " cannot be read",
                      " (a graphic or sound outside its table)");
      return 0;
    }
    table[size_t(slot)] = std::move(list);
  }
  task_lists = std::move(table);
  return 1;
}

KVO_Civilization* KVO_Game_World::create_civilization(int h, int16_t, uint8_t kind) {
  // Only kind 0 can be built. Null stands for both an unknown kind and a failed read, and
  // load_civilizations treats the two alike, as neither leaves the stream at a known place.
  if (kind != 0) return nullptr;
  KVO_Stream_Reader in(h);
  auto civ = std::make_unique<KVO_Civilization>(in);
  civ->load_prototypes(in, master_refs());
  if (!in.ok()) return nullptr;
  return civ.release();
}

KVO_Civilization* KVO_Game_World::create_civilization_text(KVO_Text_Scanner& in, int16_t, int16_t kind) {
  // Null here means only an unknown kind; a record that cannot be read still gives an object, and
  // the caller asks text_ok.
  if (kind != 0) return nullptr;
  return new KVO_Civilization(in);
}

int KVO_Game_World::load_civilizations(int h) {
  civilizations.clear();
  int n = cs::read_i16(h);
  if (n < 0) return 0;
  civilizations.resize(static_cast<size_t>(n));
  for (int i = 0; i < n && !stream_read_failed; ++i) {
    std::uint8_t kind = cs::read_u8(h);
    if (kind == MISSING_CIVILIZATION) continue;
    // A kind that no factory knows leaves the rest of the file unreadable.
    KVO_Civilization* civ = create_civilization(h, int16_t(i), kind);
    if (!civ) {
      stream_read_failed = 1;
      return 0;
    }
    civilizations[size_t(i)].reset(civ);
  }
  return !stream_read_failed;
}

int KVO_Game_World::load_civilizations_again(int h) { return load_civilizations(h); }

int KVO_Game_World::create_command_handler() {
  // The new handler is given this world and its game object, so game_object has to be set first,
  // as read_data_body does on entry. The earlier handler is freed here, so pointers to it must not
  // be used afterwards.
  delete command;
  command = new KVO_Command(this, game_object);
  return 1;
}

void KVO_Game_World::write_civilization(int h, const KVO_Civilization& civ) {
  KVO_Stream_Writer out(h);
  civ.write(out);
}

// Makes the civilisations without their prototypes, which load_masters_text adds later. A slot
// that no line names stays null without an error and is stored as MISSING_CIVILIZATION.
int KVO_Game_World::load_civilizations_text(const char* file) {
  auto text = read_text_source(file);
  if (!text) return 0;
  KVO_Text_Scanner in(*text);
  std::int16_t size = 0, lines = 0;
  if (!read_table_head(in, file, size, lines)) return 0;
  std::vector<std::unique_ptr<KVO_Civilization>> table(static_cast<size_t>(size));
  for (int i = 0; i < lines; ++i) {
    int line = next_line(in);
    std::int16_t index = 0, kind = 0;
    if (!in.short_integer(index) || !in.short_integer(kind)) {
      text_error(file, line, "expected a civilisation number and its kind");
      return 0;
    }
    if (!text_index_ok(file, line, "civilisation", index, size)) {
      return 0;
    }
    std::unique_ptr<KVO_Civilization> civ(create_civilization_text(in, index, kind));
    if (!civ) {
      text_error(file, line, "civilisation kind " + std::to_string(kind) + " is not known");
      return 0;
    }
    if (!civ->text_ok()) {
      text_read_error(file, line, in, "civilisation " + std::to_string(index) + " cannot be read");
      return 0;
    }
    table[size_t(index)] = std::move(civ);
  }
  civilizations = std::move(table);
  return 1;
}

// Works on the civilisations in place, with no local table to drop: when a line fails, the
// prototypes made before it stay. The 0 still makes load_data_text fail, so convert_text_data
// writes nothing.
int KVO_Game_World::load_masters_text(const char* file) {
  auto text = read_text_source(file);
  if (!text) return 0;
  KVO_Text_Scanner in(*text);
  std::int16_t lines = 0;
  if (!in.short_integer(lines)) {
    text_error(file, in.line(), "expected the number of civilisation blocks");
    return 0;
  }
  const Master_Refs refs = master_refs();
  for (int l = 0; l < lines; ++l) {
    int line = next_line(in);
    std::int16_t civ_index = 0, size = 0, count = 0;
    if (!in.short_integer(civ_index) || !in.short_integer(size) || !in.short_integer(count) || size < 0) {
      text_error(file, line, "expected a civilisation, its table size and its number of prototypes");
      return 0;
    }
    if (civ_index < 0 || civ_index >= int(civilizations.size()) || !civilizations[size_t(civ_index)]) {
      text_error(file, line, "civilisation " + std::to_string(civ_index) + " is not defined");
      return 0;
    }
    KVO_Civilization& civ = *civilizations[size_t(civ_index)];
    // Sets the range of ids before any prototype is made. Size and count differ: a size of 300
    // with a count of 120 allows ids 0 to 299 and expects 120 records.
    civ.set_prototype_count(size);
    for (int k = 0; k < count; ++k) {
      int pline = next_line(in);
      // Each prototype: its type code, then its index (the prototype id), then its record.
      std::int16_t type_code = 0, index = 0;
      if (!in.short_integer(type_code) || !in.short_integer(index)) {
        text_error(file, pline, "expected a prototype's type code and id");
        return 0;
      }
      if (index < 0 || index >= size) {
        text_error(file, pline, "prototype " + std::to_string(index) + " outside the table of " + std::to_string(size));
        return 0;
      }
      if (!civ.create_prototype_from_text(in, std::uint8_t(type_code), refs, index)) {
        text_read_error(file, pline, in,
                        "prototype " + std::to_string(index) + " of type " + std::to_string(type_code) + " cannot be read");
        return 0;
      }
    }
  }
  return 1;
}
