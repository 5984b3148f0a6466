// Saved games of the engine world: the file's frame (a raw prefix by type, the compressed
// tag "KPW 9.4\0" and the version 1.0) and the world's own state, field by field, with each
// part that belongs to another class handed to that class in a fixed order, then a tagged
// block of what a load could not rebuild, which files of older games lack. Reading mirrors
// writing call for call.
//
// A save is written to a temporary file beside the target and renamed over it only when it
// was written whole, so a failed save never costs the previous file of that name. Counts
// and lengths read from a file are bounded; a damaged file is refused with the world reset.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/basegame.h"
#include "app/core/compressed_stream.h"
#include "app/core/program_info.h"
#include "app/core/random.h"
#include "app/core/record_io.h"
#include "app/setup_seams.h"
#include "app/vorsk_game.h"
#include "comm/kvo_comm_handler.h"
#include "comm/kvo_comm_recorder.h"
#include "comm/kvo_mp_saved_games.h"
#include "comm/kvo_command.h"
#include "media/kvo_tile_sprite_list.h"
#include "objects/kvo_combat_object.h"
#include "objects/kvo_doppleganger_object.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "scenario/kvo_scenario.h"
#include "units/groups/kvo_formation.h"
#include "world/kvo_world_sync.h"
#include "units/movement/kvo_move_order.h"
#include "units/movement/kvo_path.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_player.h"
#include "world/kvo_tile_lists.h"
#include "world/kvo_visible_map.h"
#include "world/kvo_visible_object_lists.h"

using cs = compressed_stream;

namespace {
constexpr char SAVE_TAG[8] = {'K', 'P', 'W', ' ', '9', '.', '4', '\0'};
constexpr int32_t WORLD_MARK = 40600;
// Bounds of what a saved game can hold.
constexpr int32_t MAX_SLOT_NAME = 127;          // a slot name entry is 128 bytes
constexpr int32_t MAX_STORED_NAME = 1 << 16;
constexpr int32_t MAX_PATHS = 1 << 20;

int32_t world_mark_read = 0;   // the program-wide value the mark is read into

VORSK_Game* vorsk_game(basegame* g) { return dynamic_cast<VORSK_Game*>(g); }

// The recorder of a recorded game or replay works on this world: checkpoints, snapshots and
// the current player's view.
KVO_Comm_Recorder& recorder_for(KVO_Game_World& w) {
  if (!the_comm_recorder) the_comm_recorder = &program_recorder();
  KVO_Comm_Recorder& rec = *the_comm_recorder;
  rec.world.state = [&w](int32_t sums[3], uint32_t& t) {
    int a = 0, b = 0, c = 0;
    for (auto& p : w.players)
      if (p) p->get_counts(a, b, c);
    sums[0] = a, sums[1] = b, sums[2] = c;
    t = w.time;
  };
  rec.world.digest = [&w] { return world_sync_digest(world_sync_values(w)); };
  rec.world.save_to_stream = [&w](int h) { return w.save_game_to_stream(h); };
  rec.world.load_from_stream = [&w](int h) {
    w.empty_registries();
    w.reset();
    return w.load_game_from_stream(h);
  };
  rec.world.get_view = [&w](int32_t& player, float& x, float& y) {
    player = w.local_player;
    const KVO_Player* p = w.get_player(player);
    x = p ? p->view_x : 0, y = p ? p->view_y : 0;
  };
  rec.world.set_view = [&w](int32_t player, float x, float y) {
    w.local_player = int16_t(player);
    if (KVO_Player* p = w.get_player(player)) p->set_view_position(x, y, 1);
  };
  return rec;
}
}  // namespace

std::string KVO_Game_World::saved_game_path(const char* name, int type, int flag) const {
  const program_info* info = game_object ? game_object->prog_info : nullptr;
  if (flag) return std::string("c:\\") + name;
  const std::string multi = info ? info->folder(program_info::SAVEGAME_MULTI_FOLDER) : "";
  // A multiplayer game's recording lies in the multiplayer saved-game folder.
  if ((type == 1 && game_object && game_object->is_multiplayer()) || type == 8) return multi + name;
  if (type != 2 && type != 5)
    return std::string(info ? info->folder(program_info::SAVEGAME_FOLDER) : "") + name;
  if (game_object && game_object->get_autosave_flag()) return std::string("c:\\") + name;
  return multi + name;
}

int KVO_Game_World::write_state(int h, int flag) {
  basegame* g = game_object;
  const int32_t r = saved_seed >= 0 && skarn_rand_state() == uint32_t(saved_seed) ? int32_t(saved_seed) : skarn_rand();
  saved_seed = r;
  cs::write_i32(h, int32_t(last_real_time));
  cs::write_u32(h, time);
  cs::write_u32(h, previous_time);
  cs::write_u32(h, step);
  cs::write_f32(h, step_seconds);
  cs::write_u32(h, reserved_clock);
  cs::write_f32(h, game_speed);
  cs::write_u8(h, hold_clock);
  cs::write_i32(h, id_cursor);
  cs::write_i32(h, negative_id_cursor);
  cs::write_i32(h, r);
  cs::write_i32(h, random_value);
  cs::write_i16(h, local_player);
  cs::write_i16(h, int16_t(players.size()));
  cs::write_u8(h, uint8_t(g ? g->get_game_byte() : 0));
  cs::write_u8(h, uint8_t(g ? g->get_cheats_enabled() : 0));
  cs::write_u8(h, world_state);
  skarn_srand(uint32_t(r));
  // Campaign.
  const bool campaign = g && g->is_campaign_game();
  cs::write_i32(h, campaign_position[0] + (campaign ? 1 : 0));
  cs::write_i32(h, campaign_position[1]);
  cs::write_i32(h, campaign_position[2]);
  VORSK_Game* vg = vorsk_game(g);
  cs::write_i32(h, vg ? vg->get_campaign_kind() : 0);
  cs::write_u8(h, uint8_t(vg ? vg->get_campaign_number() : 0));
  cs::write_u8(h, uint8_t(vg ? vg->get_scenario_number() : 0));
  cs::write_i32(h, round_robin_player);
  for (int32_t t : player_time) cs::write_i32(h, t);
  KVO_Stream_Writer out(h);
  if (map) {
    map->write_state(out);
  } else {
    cs::write_i32(h, 0);
    cs::write_i32(h, 0);
  }
  if (flag) cs::write_u32(h, platform::time_ms());
  tile_sprites->save(out);
  cs::write_i32(h, WORLD_MARK);
  for (size_t i = 0; i < players.size(); ++i) {
    cs::write_i32(h, int32_t(i));
    players[i]->write(h);
    players[i]->write_masters(h);
  }
  for (auto& p : players) p->write_victory_conditions(h);
  // The record is always the world's own kind, which its reader expects.
  if (!scenario_info) new_scenario_info();
  scenario_info->write(h);
  cs::write_i32(h, get_difficulty());
  cs::write_i32(h, teams_locked);
  KVO_Comm_Handler* handler = command ? command->comm_handler() : nullptr;
  for (int slot = 0; slot < 9; ++slot) {
    cs::write_i32(h, g ? g->get_slot_player(slot) : (slot < int(players.size()) ? slot : 0));
    cs::write_i32(h, g ? seam::comm_player_state(*g, slot) : 0);
    const std::string name = handler && slot < KVO_Comm_Handler::SLOTS ? handler->name[size_t(slot)] : std::string();
    cs::write_i32(h, int32_t(name.size()));
    if (!name.empty()) cs::write(h, name.data(), uint32_t(name.size()));
  }
  for (int slot = 0; slot < 9; ++slot) cs::write_i32(h, g ? g->get_team(slot) : 1);
  cs::write_i32(h, g ? g->get_number_players() : int32_t(players.size()) - 1);
  if (command) {
    command->write_unit_lists(out);
  } else {
    Command_Unit_Lists none;
    none.write(out);
  }
  cs::write_i32(h, path_count);
  for (KVO_Path* p = path_head->next; p != path_head; p = p->next) p->save(out);
  save_formations(out);
  write_step_state(out);
  return 1;
}

// What the step keeps outside the objects' own records: the sight lists, every unit's
// visibility word (count, then id and word for each unit whose word is not 0) and the
// counters that number the move orders and the paths. A unit reports what it sees only when its word
// changes, and the orders made while loading move the counter on, so none of them can be
// rebuilt after a load without the game going on, or saving, apart from the one saved; paths
// are numbered on from the last one made, which may be gone.
void KVO_Game_World::write_step_state(KVO_Byte_Writer& out) {
  if (map && map->visible_objects) {
    map->visible_objects->write(out);
  } else {
    KVO_Visible_Object_Lists(int32_t(players.size()), 64).write(out);
  }
  std::vector<std::pair<int32_t, uint32_t>> words;
  for (int32_t id = 0; id < object_capacity; ++id)
    if (auto* u = dynamic_cast<KVO_Combat_Object*>(objects[size_t(id)]); u && u->visibility_word)
      words.emplace_back(id, u->visibility_word);
  out.i32(int32_t(words.size()));
  for (auto [id, word] : words) {
    out.i32(id);
    out.i32(int32_t(word));
  }
  out.i32(KVO_Move_Order::id_counter);
  out.i32(next_path_id);
}

bool KVO_Game_World::read_step_state(KVO_Byte_Reader& in) {
  auto unit = [this](int32_t id) { return dynamic_cast<KVO_Combat_Object*>(get_object(id)); };
  if (!map || !map->visible_objects ||
      !map->visible_objects->read(in, [&](int32_t id) -> KVO_Visible_Entry_Slots* {
        KVO_Combat_Object* u = unit(id);
        return u ? &u->visible_slots : nullptr;
      }))
    return false;
  const int32_t n = in.i32();
  if (!in.ok() || n < 0 || n > object_capacity) return false;
  for (int32_t i = 0; i < n; ++i) {
    KVO_Combat_Object* u = unit(in.i32());
    const uint32_t word = uint32_t(in.i32());
    if (!u || !in.ok()) return false;
    u->visibility_word = word;
  }
  const int32_t orders = in.i32();
  const int32_t path_id = in.i32();
  if (!in.ok() || path_id < 0) return false;
  KVO_Move_Order::id_counter = orders;
  // Never at or below a loaded path's id, which would number two paths alike.
  next_path_id = std::max(next_path_id, path_id);
  return true;
}

namespace {
// The block after the world's record, and the version of its layout: 1 the shot counts and
// the tiles' object order.
constexpr char EXTRAS_TAG[4] = {'K', 'V', 'X', 'B'};
constexpr int32_t EXTRAS_VERSION = 1;
}  // namespace

// The shot counts (count, then id and count for each unit that fired at its target) and the
// order of the objects on each tile holding more than one (count, then tile index, object
// count and ids). Each missile carries its launcher's count at the target, and searches over
// a tile visit its objects in their order, which is how they came and went; a load, placing
// them as they are read and numbering shots from 1, could rebuild neither.
void KVO_Game_World::write_saved_extras(int h) {
  cs::write(h, EXTRAS_TAG, sizeof EXTRAS_TAG);
  cs::write_i32(h, EXTRAS_VERSION);
  KVO_Stream_Writer out(h);
  std::vector<std::pair<int32_t, int32_t>> shots;
  for (int32_t id = 0; id < object_capacity; ++id)
    if (auto* u = dynamic_cast<KVO_Combat_Object*>(objects[size_t(id)]); u && u->shots_fired)
      shots.emplace_back(id, u->shots_fired);
  out.i32(int32_t(shots.size()));
  for (auto [id, count] : shots) {
    out.i32(id);
    out.i32(count);
  }
  std::vector<int32_t> order;
  int32_t tiles = 0;
  const int32_t width = map ? map->width : 0, height = map ? map->height : 0;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      if (const KVO_Tile* t = map->get_tile(x, y); t && t->objects && t->object_count > 1) {
        ++tiles;
        order.push_back(y * width + x);
        order.push_back(t->object_count);
        for (int32_t i = 0; i < t->object_count; ++i) order.push_back(t->objects[i] ? t->objects[i]->id : -1);
      }
  out.i32(tiles);
  for (int32_t v : order) out.i32(v);
}

bool KVO_Game_World::read_saved_extras(int h) {
  // An older game's file ends here, whole; one cut here is damaged.
  if (cs::at_end(h)) return !cs::damaged(h);
  char tag[sizeof EXTRAS_TAG] = {};
  cs::read(h, tag, sizeof tag);
  const int32_t version = cs::read_i32(h);
  if (stream_read_failed || std::memcmp(tag, EXTRAS_TAG, sizeof tag) != 0 || version < 1 || !map) return false;
  KVO_Stream_Reader in(h);
  const int32_t shooters = in.i32();
  if (!in.ok() || shooters < 0 || shooters > object_capacity) return false;
  for (int32_t i = 0; i < shooters; ++i) {
    auto* u = dynamic_cast<KVO_Combat_Object*>(get_object(in.i32()));
    const int32_t count = in.i32();
    if (!u || !in.ok() || count < 0) return false;
    u->shots_fired = count;
  }
  const int32_t tiles = in.i32();
  const int32_t width = map->width, height = map->height;
  if (!in.ok() || tiles < 0 || tiles > width * height) return false;
  for (int32_t i = 0; i < tiles; ++i) {
    const int32_t at = in.i32(), count = in.i32();
    if (!in.ok() || at < 0 || at >= width * height || count < 2 || count > KVO_Tile_List_Pools::MAX_OBJECTS)
      return false;
    std::vector<int32_t> ids(static_cast<size_t>(count));
    for (int32_t& id : ids) id = in.i32();
    if (!in.ok()) return false;
    KVO_Tile* t = map->get_tile(at % width, at / width);
    if (!t || !t->objects) continue;
    // Those named first, in the saved order; any the list does not name keep theirs after.
    int32_t placed = 0;
    for (int32_t id : ids)
      for (int32_t k = placed; k < t->object_count; ++k)
        if (t->objects[k] && t->objects[k]->id == id) {
          std::rotate(t->objects + placed, t->objects + k, t->objects + k + 1);
          ++placed;
          break;
        }
  }
  return true;
}

KVO_Player* KVO_Game_World::create_saved_player(int h, int16_t number) {
  const uint8_t type = cs::read_u8(h);
  if (type != 0 || stream_read_failed) return nullptr;
  auto p = std::make_unique<KVO_Player>(h, this, number);
  if (stream_read_failed || !p->read_masters(h)) return nullptr;
  return p.release();
}

bool KVO_Saved_World_Head::read(int h) {
  real_time = cs::read_i32(h);
  time = cs::read_u32(h);
  previous_time = cs::read_u32(h);
  step = cs::read_u32(h);
  step_seconds = cs::read_f32(h);
  reserved_clock = cs::read_u32(h);
  game_speed = cs::read_f32(h);
  hold_clock = cs::read_u8(h);
  id_cursor = cs::read_i32(h);
  negative_id_cursor = cs::read_i32(h);
  seed = cs::read_i32(h);
  random_value = cs::read_i32(h);
  local_player = cs::read_i16(h);
  player_count = cs::read_i16(h);
  option = cs::read_u8(h);
  cheats = cs::read_u8(h);
  state = cs::read_u8(h);
  // A game has Gaia and at most eight players.
  if (stream_read_failed || player_count < 1 || player_count > 9) return false;
  campaign = cs::read_i32(h);
  campaign_profile = cs::read_i32(h);
  campaign_scenario = cs::read_i32(h);
  campaign_kind = cs::read_i32(h);
  campaign_number = cs::read_u8(h);
  scenario_number = cs::read_u8(h);
  round_robin_player = cs::read_i32(h);
  for (int32_t& t : player_time) t = cs::read_i32(h);
  return !stream_read_failed;
}

int KVO_Game_World::read_state(int h, int flag) {
  basegame* g = game_object;
  empty_registries();
  world_state = STATE_IDLE;
  game_over_reason = 0;
  KVO_Saved_World_Head head;
  if (!head.read(h)) return 0;
  last_real_time = uint32_t(head.real_time);
  if (last_real_time != 0) last_real_time = platform::time_ms();
  time = head.time;
  previous_time = head.previous_time;
  step = head.step;
  step_seconds = head.step_seconds;
  reserved_clock = head.reserved_clock;
  game_speed = head.game_speed;
  hold_clock = head.hold_clock;
  id_cursor = head.id_cursor;
  negative_id_cursor = head.negative_id_cursor;
  const int32_t r = head.seed;
  random_value = head.random_value;
  local_player = head.local_player;
  const int16_t count = head.player_count;
  const uint8_t state = head.state;
  if (g) {
    g->game_byte = head.option;
    g->set_cheats_enabled(head.cheats);
  }
  skarn_srand(uint32_t(r));
  const int32_t c = head.campaign;
  campaign_position[1] = head.campaign_profile;
  campaign_position[2] = head.campaign_scenario;
  VORSK_Game* vg = vorsk_game(g);
  if (c >= 0) {
    campaign_position[0] = c - 1;
    if (g) g->select_campaign_scenario(c - 1, campaign_position[1], campaign_position[2]);
    if (vg) {
      vg->set_campaign_kind(head.campaign_kind);
      vg->set_campaign_number(head.campaign_number);
      vg->set_scenario_number(head.scenario_number);
      vg->set_game_type(4);
    }
  } else {
    campaign_position[0] = c;
    if (vg) vg->set_game_type(0);
  }
  round_robin_player = head.round_robin_player;
  player_time = head.player_time;
  KVO_Stream_Reader in(h);
  if (!map || !map->read_state(in) || stream_read_failed) return 0;
  if (flag) (void)cs::read_u32(h);
  if (!tile_sprites->load(in)) return 0;
  world_mark_read = cs::read_i32(h);
  ai_token = -1;
  players.clear();
  players.resize(size_t(count));
  for (int16_t i = 0; i < count; ++i) {
    (void)cs::read_i32(h);
    players[size_t(i)].reset(create_saved_player(h, i));
    if (!players[size_t(i)] || stream_read_failed) return 0;
  }
  update_alliances();
  // The map was read before the players, so its sight lists were made for the players the
  // world had before the load (none in a fresh world): they are made anew for the loaded
  // ones, before the objects report what they see.
  map->visible_objects.reset();
  map->visible_objects = std::make_unique<KVO_Visible_Object_Lists>(int32_t(count), 64);
  KVO_Unified_Visibility_Map::set_suspended(true);
  for (auto& p : players) p->resolve_loaded(h);
  KVO_Unified_Visibility_Map::set_suspended(false);
  if (stream_read_failed) return 0;
  settle_watch_lists(*this);
  load_scenario_info(h);
  difficulty = cs::read_i32(h);
  if (difficulty != -1 && g) g->set_difficulty(difficulty);
  teams_locked = cs::read_i32(h);
  if (g) {
    if (teams_locked) g->lock_teams();
    else g->unlock_teams();
  }
  KVO_Comm_Handler* handler = command ? command->comm_handler() : nullptr;
  const bool single = !g || !g->is_multiplayer();
  for (int slot = 0; slot < 9; ++slot) {
    const int32_t player = cs::read_i32(h);
    const int32_t comm_state = cs::read_i32(h);
    const int32_t n = cs::read_i32(h);
    if (n < 0 || n > MAX_STORED_NAME) return 0;
    std::string name(size_t(n), '\0');
    if (n > 0) cs::read(h, name.data(), uint32_t(n));
    // The slot's name entry holds 127 characters and its end.
    name.resize(std::min<size_t>(std::strlen(name.c_str()), MAX_SLOT_NAME));
    if (!single) continue;
    if (g) g->set_slot_player(slot, player);
    if (handler && slot < KVO_Comm_Handler::SLOTS) {
      handler->name[size_t(slot)] = name;
      handler->set_player_state(slot, comm_state);
    }
  }
  for (int slot = 0; slot < 9; ++slot) {
    const int32_t team = cs::read_i32(h);
    if (single && g) g->set_team(slot, team);
  }
  const int32_t number = cs::read_i32(h);
  if (g) g->set_number_players(number);
  if (command) {
    if (!command->read_unit_lists(in)) return 0;
  } else {
    Command_Unit_Lists none;
    if (!none.read(in)) return 0;
  }
  const int32_t paths = cs::read_i32(h);
  if (paths < 0 || paths > MAX_PATHS) return 0;
  int32_t highest = -1;
  for (int32_t i = 0; i < paths; ++i) {
    KVO_Path* p = new_path();
    if (!p || !p->load(in)) return 0;
    highest = std::max(highest, p->id);
  }
  next_path_id = highest + 1;
  if (!load_formations(in) || !read_step_state(in) || stream_read_failed) return 0;
  world_state = state;
  refresh_indexes();
  // Objects may draw while they are read: the loading machine goes on, as the saving one
  // did, from the generator seeded with r.
  skarn_srand(uint32_t(r));
  saved_seed = r;
  return 1;
}

int KVO_Game_World::save_game_to_stream(int h) {
  saved_game_version = 1.0f;
  stream_write_failed = 0;
  const int32_t zeros[2] = {0, 0};
  cs::write_raw(h, zeros, sizeof zeros);
  cs::write(h, SAVE_TAG, sizeof SAVE_TAG);
  cs::write_f32(h, 1.0f);
  write_state(h, 0);
  write_saved_extras(h);
  return 1;
}

int KVO_Game_World::load_game_from_stream(int h) {
  world_update_counter = 0;
  ai_token = -1;
  int32_t zeros[2];
  cs::read_raw(h, zeros, sizeof zeros);
  if (!read_saved_game_tag(h, &saved_game_version)) return 0;
  return read_state(h, 0) && !stream_read_failed && read_saved_extras(h) ? 1 : 0;
}

int KVO_Game_World::save_game(const char* name, int type, int flag) {
  if (!name || players.empty()) return 0;
  saved_game_version = 1.0f;
  const std::string path = saved_game_path(name, type, flag);
  // The file is written beside its target and takes its place only when whole.
  const std::string part = path + ".part";
  const int h = cs::open_write(part);
  if (h < 0) {
    skarn_srand(uint32_t(skarn_rand()));
    return 0;
  }
  stream_write_failed = 0;
  if (type == 1 || type == 7) {
    const int32_t zeros[2] = {0, 0};
    if (cs::write_raw(h, zeros, sizeof zeros) != int(sizeof zeros)) stream_write_failed = 1;
  } else if (type == 2) {
    const std::vector<uint8_t> header = KVO_MP_Saved_Games::clear_header();
    if (cs::write_raw(h, header.data(), uint32_t(header.size())) != int(header.size())) stream_write_failed = 1;
  }
  cs::write(h, SAVE_TAG, sizeof SAVE_TAG);
  cs::write_f32(h, saved_game_version);
  write_state(h, type == 2);
  write_saved_extras(h);
  const bool closed = cs::close(h) == 0;
  if (stream_write_failed || !closed || !platform::sync_file(part) || !platform::rename_file(part, path)) {
    platform::remove_file(part);
    return 0;
  }
  // The older twin of the file, whose extension differs in its last letter, goes.
  if (path.size() > 4) {
    std::string twin = path;
    twin.back() = type == 2 ? 'l' : 'm';
    if (twin != path) platform::remove_file(twin);
  }
  if (type != 1) return 1;
  // Recording goes on in the saved game: the commands, steps and views are appended to it.
  const bool mp = game_object && game_object->is_multiplayer();
  VORSK_Game* vg = vorsk_game(game_object);
  KVO_Comm_Recorder& rec = recorder_for(*this);
  if (rec.open_recording(platform::map_path(path), mp ? 1 : 0, local_player,
                         vg ? vg->game_settings.get_reveal_map() : 0,
                         game_object && game_object->has_command_line_option("LC_SEQUENCE")) &&
      rec.reload_start())
    return 1;
  if (mp) recording_failed = 1;
  return 0;
}

int KVO_Game_World::refuse_load(int h) {
  if (h >= 0) cs::close(h);
  reset();
  empty_registries();
  return 0;
}

bool KVO_Game_World::read_saved_game_tag(int h, float* version) {
  char tag[8] = {};
  cs::read(h, tag, sizeof tag);
  if (stream_read_failed || std::memcmp(tag, SAVE_TAG, sizeof tag) != 0) return false;
  const float v = cs::read_f32(h);
  if (version) *version = v;
  return !stream_read_failed;
}

bool KVO_Game_World::read_saved_game_to_end(int h) {
  // A whole file ends at the decoder's end mark.
  std::vector<uint8_t> chunk(cs::buffer_size);
  while (!stream_read_failed && !cs::damaged(h)) cs::read(h, chunk.data(), uint32_t(chunk.size()));
  return !cs::damaged(h);
}

int KVO_Game_World::load_game(const char* name, int type) {
  world_update_counter = 0;
  ai_token = -1;
  empty_registries();
  reset();
  if (!name) return 0;
  const int h = cs::open_read(saved_game_path(name, type, 0));
  if (h < 0) return 0;
  const bool replay = type == 3 || type == 8;
  if (replay || type == 4) {
    int32_t zeros[2];
    if (cs::read_raw(h, zeros, sizeof zeros) != int(sizeof zeros)) return refuse_load(h);
    // A recorded game's start ends where its command log begins.
    const int64_t length = file_length(h);
    // -H: a recording whose program ended before closing it, read to where it stops.
    const int64_t start = zeros[0] < 0 && zeros[0] != INT32_MIN ? -int64_t(zeros[0]) : zeros[0];
    if (replay && (start < 16 || start > length)) return refuse_load(h);
    if (replay) cs::attach(h, uint32_t(start - 8));
  } else if (type == 5) {
    std::vector<uint8_t> header(KVO_MP_Saved_Games::HEADER_SIZE);
    if (cs::read_raw(h, header.data(), uint32_t(header.size())) != int(header.size())) return refuse_load(h);
  }
  if (!read_saved_game_tag(h, &saved_game_version)) return refuse_load(h);
  if (!read_state(h, type == 5) || stream_read_failed || !read_saved_extras(h) || stream_read_failed)
    return refuse_load(h);
  cs::close(h);
  make_autosave_name();
  if (!replay) return 1;
  KVO_Comm_Recorder& rec = recorder_for(*this);
  replay_ended_early = 0;
  replay_notice = 0;
  if (rec.open_replay(platform::map_path(saved_game_path(name, type, 0)),
                      game_object && game_object->has_command_line_option("DONTIGNORESYNC")) != 1)
    return 0;
  rec.followed_player = local_player;
  return 1;
}

int KVO_Game_World::save_game_with_progress(const char*) {
  if (game_object) game_object->set_pause(1, 0);
  const int ok = save_game(autosave_name.c_str(), 0, 0);
  save_countdown = 300000;
  if (game_object) game_object->set_pause(0, 0);
  return ok;
}
