// Scenario files of the engine world: the raw version "1.22" and the raw header, then the
// compressed id cursor, scenario information, map, the players' first records, every
// object with its stored id, and the players' scenario records. The game layer adds its
// own block after them.
//
// A scenario is written beside its target and renamed over it only when whole, so a failed
// save keeps the previous file. Counts and ids read from a file are bounded by their tables;
// a damaged file is refused (the caller resets the world), never half-applied.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/basegame.h"
#include "app/core/compressed_stream.h"
#include "app/core/program_info.h"
#include "app/core/random.h"
#include "app/core/record_io.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "objects/vorsk_building_object.h"
#include "platform/files.h"
#include "scenario/kvo_scenario.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_player.h"

using cs = compressed_stream;

namespace {
constexpr char SCENARIO_VERSION[4] = {'1', '.', '2', '2'};
// The version of the player records a scenario carries.
constexpr float PLAYER_RECORD_VERSION = 1.14f;
// More objects than any map holds marks a damaged file.
constexpr int32_t MAX_SCENARIO_OBJECTS = 1 << 20;
constexpr uint32_t MAX_SCENARIO_HEADER = 1u << 24;
constexpr int16_t RUIN = 826;

// Objects a scenario keeps: no fog-of-war ghosts and no buildings marked to stay out.
bool kept_in_scenario(KVO_Static_Object* o) {
  if (!o || !o->master || o->master->type_code == 25 || o->type_code == 25) return false;
  if (const auto* b = dynamic_cast<const VORSK_Building_Object*>(o)) return !b->not_saved;
  return true;
}

std::vector<KVO_Static_Object*> scenario_objects(const KVO_Player& p) {
  std::vector<KVO_Static_Object*> out;
  for (const auto* list : {p.objects.get(), p.sleeping_objects.get()})
    if (list)
      for (KVO_Static_Object* o : list->listed())
        if (kept_in_scenario(o)) out.push_back(o);
  return out;
}
}  // namespace

std::string KVO_Game_World::scenario_path(const char* name) const {
  const program_info* info = game_object ? game_object->prog_info : nullptr;
  return std::string(info ? info->folder(program_info::SCENARIO_FOLDER) : "") + name;
}

// ---- writing -------------------------------------------------------------------------------

int KVO_Game_World::save_scenario(const char* name) {
  if (!name || !*name || players.empty()) return 0;
  std::string path = scenario_path(name);
  // Always the compressed form: ".scn" becomes ".scx", and a name without either form gets
  // ".scx" rather than losing its last letter.
  const size_t n = path.size();
  const bool has_form = n > 4 && path.compare(n - 4, 3, ".sc") == 0 && (path[n - 1] == 'n' || path[n - 1] == 'x');
  if (has_form) path.back() = 'x';
  else path += ".scx";
  const std::string part = path + ".part";
  const int h = cs::open_write(part);
  if (h < 0) return 0;
  stream_write_failed = 0;
  write_scenario(h, name);
  const bool closed = cs::close(h) == 0;
  if (stream_write_failed || !closed || !platform::sync_file(part) || !platform::rename_file(part, path)) {
    platform::remove_file(part);
    return 0;
  }
  if (path.size() > 4) {
    std::string twin = path;
    twin.back() = 'n';
    platform::remove_file(twin);
  }
  return 1;
}

void KVO_Game_World::write_scenario_object(int h, KVO_Static_Object& o) {
  cs::write_f32(h, o.x);
  cs::write_f32(h, o.y);
  cs::write_f32(h, o.z);
  cs::write_i32(h, o.id);
  cs::write_i16(h, o.master->id);
  cs::write_u8(h, o.state);
  cs::write_f32(h, o.master->type_code < 31 ? float(o.facet) : o.get_angle());
  cs::write_i16(h, int16_t(o.facet));
  cs::write_i32(h, o.container ? o.container->id : -1);
}

int KVO_Game_World::write_scenario(int h, const char*) {
  const int32_t count = int32_t(players.size());
  // Slot i is player i + 1, in the file's order. A record that already names its players (the
  // editor's number of players and who plays each) keeps those; one that names none takes the
  // world's. The header counts them, so they are set first.
  if (scenario_info) {
    bool named = false;
    for (int32_t slot = 0; slot < KVO_Scenario::SLOTS; ++slot) named = named || scenario_info->get_player_active(slot);
    for (int32_t slot = 0; slot < KVO_Scenario::SLOTS; ++slot) {
      KVO_Player* p = slot + 1 < count ? players[size_t(slot + 1)].get() : nullptr;
      if (!named) {
        scenario_info->set_player_active(slot, p ? 1 : 0);
        if (p) scenario_info->set_player_is_human(slot, p->is_computer_player() ? 0 : 1);
      }
      if (!p) continue;
      scenario_info->set_player_civilization(slot, p->civilization);
      scenario_info->set_player_name(slot, p->name);
    }
  }
  if (cs::write_raw(h, SCENARIO_VERSION, sizeof SCENARIO_VERSION) != int(sizeof SCENARIO_VERSION))
    stream_write_failed = 1;
  if (game_object) {
    game_object->write_scenario_header(h);
  } else {
    const int32_t none = 0;
    if (cs::write_raw(h, &none, sizeof none) != int(sizeof none)) stream_write_failed = 1;
  }
  cs::write_i32(h, id_cursor);
  // The record is always the world's own kind, which its reader expects.
  if (!scenario_info) new_scenario_info();
  scenario_info->write(h);
  KVO_Stream_Writer out(h);
  if (map) map->write_scenario_tiles(out);
  cs::write_i32(h, count);
  for (int32_t i = 1; i < count; ++i) {
    players[size_t(i)]->write_old(h);
    cs::write_i32(h, i);
  }
  for (int32_t i = 0; i < count; ++i) {
    const std::vector<KVO_Static_Object*> kept = scenario_objects(*players[size_t(i)]);
    cs::write_i32(h, int32_t(kept.size()));
    for (KVO_Static_Object* o : kept) write_scenario_object(h, *o);
  }
  cs::write_i32(h, count);
  for (int32_t i = 1; i < count; ++i) {
    players[size_t(i)]->write_scenario_record(h);
    cs::write_i32(h, i);
  }
  return stream_write_failed ? 0 : 1;
}

// ---- reading -------------------------------------------------------------------------------

int KVO_Game_World::read_scenario_map(int h) {
  if (!map) return 0;
  KVO_Stream_Reader in(h);
  return map->read_scenario_tiles(in) && in.ok() ? 1 : 0;
}

int KVO_Game_World::load_scenario(const char* name, const KVO_New_Game_Settings& settings, int flag) {
  world_update_counter = 0;
  scenario_damaged = 0;
  set_player_colors(settings);
  if (!name || !*name) return 0;
  const int h = cs::open_read(flag ? std::string(name) : scenario_path(name));
  if (h < 0) return 0;
  char version[5] = {};
  if (cs::read_raw(h, version, 4) != 4 || std::memcmp(version, SCENARIO_VERSION, 4) != 0) {
    cs::close(h);
    return 0;
  }
  // The reader closes the stream (the game layer's part ends it).
  return read_scenario(h, settings, version, flag);
}

int KVO_Game_World::load_campaign_scenario(const KVO_New_Game_Settings& settings) {
  world_update_counter = 0;
  scenario_damaged = 0;
  set_player_colors(settings);
  if (!game_object) return 0;
  const int h = game_object->open_campaign_file();
  if (h < 0) return 0;
  char version[5] = {};
  if (cs::read_raw(h, version, 4) != 4 || std::memcmp(version, SCENARIO_VERSION, 4) != 0) {
    cs::close(h);
    return 0;
  }
  const int ok = read_scenario(h, settings, version, 0);
  if (ok) game_object->get_campaign_position(&campaign_position[0], &campaign_position[1], &campaign_position[2]);
  return ok;
}

bool KVO_Game_World::read_scenario_object(int h, int32_t slot_player, int32_t slot, int flag) {
  const float x = cs::read_f32(h), y = cs::read_f32(h), z = cs::read_f32(h);
  const int32_t id = cs::read_i32(h);
  const int16_t prototype = cs::read_i16(h);
  const uint8_t state = cs::read_u8(h);
  const float facing = cs::read_f32(h);
  const int16_t display = cs::read_i16(h);
  const int32_t holder = cs::read_i32(h);
  if (stream_read_failed) return false;
  // A place no int32 holds is damage: the start position below is taken as whole tiles.
  for (float v : {x, y})
    if (!std::isfinite(v) || std::fabs(v) >= 2147483648.0f) return false;
  KVO_Player* p = slot_player >= 0 && slot_player < int32_t(players.size()) ? players[size_t(slot_player)].get() : nullptr;
  // With the flag the players' objects only give their start positions (the first object),
  // and Gaia's ruin gives Gaia's; Gaia's objects are made.
  if (flag && p && (slot > 0 || prototype == RUIN) && (p->start_x == -1 || p->start_y == -1)) {
    p->start_x = int32_t(x);
    p->start_y = int32_t(y);
  }
  if (!p || (flag && slot > 0)) return true;
  // Ids index the object table: -1 is never an object, and far ids would only grow it.
  if (id == -1 || id >= MAX_TABLE || -int64_t(id) >= MAX_TABLE) return false;
  force_next_id(id);
  KVO_Static_Object* o = p->make_object_at(x, y, z, prototype, state, facing);
  forced_id_flag = 0;
  if (!o) return true;
  if (display != -1 && o->master && o->master->type_code < 31 && display >= 0 && display < 256)
    o->set_facet(uint8_t(display));
  if (holder >= 0) scenario_holders.push_back({o->id, holder});
  return true;
}

int KVO_Game_World::read_scenario(int h, const KVO_New_Game_Settings& settings, const char*, int flag) {
  world_update_counter = 0;
  stream_read_failed = 0;
  scenario_damaged = 0;
  scenario_holders.clear();
  auto refuse = [&] {
    scenario_damaged = 1;
    return 0;
  };
  uint32_t header = 0;
  if (cs::read_raw(h, &header, sizeof header) != int(sizeof header) || header > MAX_SCENARIO_HEADER) return refuse();
  std::vector<uint8_t> skipped(header);
  if (header && cs::read_raw(h, skipped.data(), header) != int(header)) return refuse();
  const int32_t next_id = cs::read_i32(h);
  load_scenario_info(h);
  if (stream_read_failed || !read_scenario_map(h)) return refuse();
  const int32_t world_count = int32_t(players.size());
  std::array<int32_t, 9> slot_map;
  slot_map.fill(-1);
  for (int32_t i = 0; i < world_count && i < 9; ++i) {
    const int32_t slot = settings.scenario_slot[size_t(i)];
    if (slot >= 0 && slot < 9) slot_map[size_t(slot)] = i;
  }
  recreate_visible_maps();
  const int32_t count = cs::read_i32(h);
  if (stream_read_failed || count < 1 || count > 9) return refuse();
  if (flag && count >= world_count) {
    for (int32_t s = 1; s < count; ++s) slot_map[size_t(s)] = -1;
    for (int32_t i = 1; i < world_count; ++i) {
      int32_t entry;
      do entry = skarn_rand() * count / 32768;
      while (slot_map[size_t(entry)] != -1);
      slot_map[size_t(entry)] = i;
    }
  }
  scenario_slot_of_player = {{-1, 0, 1, 2, 3, 4, 5, 6, 7}};
  for (int32_t s = 1; s < count; ++s)
    if (const int32_t mapped = slot_map[size_t(s)]; mapped > 0 && mapped < 9 && !(flag && s >= world_count))
      scenario_slot_of_player[size_t(mapped)] = s - 1;
  auto reader_of = [&](int32_t s) -> KVO_Player* {
    const int32_t mapped = slot_map[size_t(s)];
    if ((flag && s >= world_count) || mapped < 0 || mapped >= world_count) return players[0].get();
    return players[size_t(mapped)].get();
  };
  for (int32_t s = 1; s < count; ++s) {
    if (KVO_Player* p = reader_of(s)) p->read_old(h, slot_map.data(), PLAYER_RECORD_VERSION);
    (void)cs::read_i32(h);
    if (stream_read_failed) return refuse();
  }
  id_cursor = next_id;
  for (int32_t s = 0; s < count; ++s) {
    const int32_t n = cs::read_i32(h);
    if (stream_read_failed || n < 0 || n > MAX_SCENARIO_OBJECTS) return refuse();
    const int32_t mapped = slot_map[size_t(s)];
    for (int32_t k = 0; k < n; ++k)
      if (!read_scenario_object(h, mapped, s, flag)) return refuse();
  }
  if (flag) return 1;
  if (cs::read_i32(h) != count || stream_read_failed) return refuse();
  for (int32_t s = 1; s < count; ++s) {
    if (KVO_Player* p = reader_of(s)) p->read(h, slot_map.data(), PLAYER_RECORD_VERSION);
    (void)cs::read_i32(h);
    if (stream_read_failed) return refuse();
  }
  // Carried and garrisoned objects enter their holders once every object exists.
  for (const auto& [id, holder] : scenario_holders) {
    KVO_Static_Object* o = get_object(id);
    KVO_Static_Object* c = get_object(holder);
    if (o && c && o != c) o->enter_object(c, 1);
  }
  scenario_holders.clear();
  setup_players_from_scenario();
  // Each player's computer-player files: those of the slot it plays, resolved (an embedded
  // text becomes a private file that lives as long as the information).
  KVO_Scenario* info = scenario_info;
  for (int32_t s = 1; s < count && s < world_count; ++s) {
    KVO_Player* p = players[size_t(s)].get();
    if (!p) continue;
    if (info) {
      const int32_t slot = scenario_slot(s);
      const std::string build_list = info->get_build_list_file(slot, 1);
      const std::string city_plan = info->get_city_plan_file(slot, 1);
      const std::string rules = info->get_rules_file(slot, 1);
      p->setup_computer_player_ai(build_list.c_str(), city_plan.c_str(), rules.c_str(), info->get_player_ai_type(slot),
                                  -1);
    } else {
      p->setup_computer_player_ai("", "", "", 0, -1);
    }
  }
  return 1;
}
