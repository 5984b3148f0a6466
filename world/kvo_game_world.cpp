// The engine world: construction, reset and destruction, the object id table, the reuse
// pools, the path and formation registries and the small clock and player services.
#include "world/kvo_game_world.h"
#include "platform/clock.h"

#include "comm/kvo_command.h"

#include <cmath>
#include <cstring>
#include <new>

#include "app/basegame.h"
#include "media/kvo_tile_sprite_list.h"
#include "objects/kvo_static_object.h"
#include "units/groups/kvo_formation.h"
#include "units/movement/kvo_path.h"
#include "scenario/kvo_scenario.h"
#include "world/kvo_civilization.h"
#include "world/kvo_effects.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"
#include "world/kvo_task_list.h"
#include "units/movement/kvo_passability_tree.h"
#include "units/movement/kvo_world_path_host.h"
#include "world/kvo_obstruction_index.h"

KVO_Static_Object** object_table = nullptr;
int32_t world_update_counter = 0;


// ---- reuse pools -----------------------------------------------------------------------------

void KVO_Object_Pool::push(KVO_Static_Object* object) { objects_.push_back(object); }
KVO_Static_Object* KVO_Object_Pool::take() {
  if (objects_.empty()) return nullptr;
  KVO_Static_Object* o = objects_.back();
  objects_.pop_back();
  return o;
}
void KVO_Object_Pool::clear() {
  for (KVO_Static_Object* o : objects_) delete o;
  objects_.clear();
}

namespace {
// The pool of a type code, in member order 10, 20, 30, 40, 50, 60, 25; -1 for none.
int pool_index(int type_code) {
  switch (type_code) {
    case 10: return 0;
    case 20: return 1;
    case 30: return 2;
    case 40: return 3;
    case 50: return 4;
    case 60: return 5;
    case 25: return 6;
    default: return -1;
  }
}

// An id table back at its first size, every entry empty. One already at that size is
// emptied in one block: every load resets the world first, and a failed one again.
void empty_table(std::vector<KVO_Static_Object*>& table, size_t size) {
  if (table.size() == size) std::memset(static_cast<void*>(table.data()), 0, size * sizeof(KVO_Static_Object*));
  else table.assign(size, nullptr);
}
}  // namespace

bool KVO_Game_World::pool_object(int type_code, KVO_Static_Object* object) {
  int i = pool_index(type_code);
  if (i < 0) return false;
  pools[size_t(i)].push(object);
  return true;
}

KVO_Static_Object* KVO_Game_World::take_pooled_object(int type_code) {
  int i = pool_index(type_code);
  return i < 0 ? nullptr : pools[size_t(i)].take();
}

void KVO_Game_World::clear_pools() {
  for (KVO_Object_Pool& p : pools) p.clear();
}

size_t KVO_Game_World::pooled_count(int type_code) const {
  int i = pool_index(type_code);
  return i < 0 ? 0 : pools[size_t(i)].size();
}

// ---- construction, reset, destruction ----------------------------------------------------------

KVO_Game_World::KVO_Game_World() {
  world_update_counter = 0;
  path_head = new KVO_Path(0);
  formation_head = new KVO_Formation(this, true);
  objects.assign(size_t(object_capacity), nullptr);
  negative_objects.assign(size_t(negative_capacity), nullptr);
  object_table = objects.data();
  tile_sprites = std::make_unique<KVO_Tile_Sprite_List>(this);
}

void KVO_Game_World::reset() { reset_engine(); }

void KVO_Game_World::reset_engine() {
  world_update_counter = 0;
  world_state = STATE_IDLE;
  game_over_reason = 0;
  if (passability_cache) passability_cache->clear();
  rule_file_checksum = 0;
  clear_pools();
  campaign_position = {-1, -1, -1};
  scenario_slot_of_player = {{-1, 0, 1, 2, 3, 4, 5, 6, 7}};
  difficulty = -1;
  negative_id_cursor = -2;
  id_cursor = 0;
  teams_locked = 0;
  // Back to the first sizes: a table grown by one game (or a damaged file's far id) would
  // otherwise be cleared whole on every later reset.
  empty_table(objects, size_t(INITIAL_OBJECTS));
  empty_table(negative_objects, size_t(INITIAL_NEGATIVE));
  object_capacity = INITIAL_OBJECTS;
  negative_capacity = INITIAL_NEGATIVE;
  object_table = objects.data();
  stop_sounds();
  delete scenario_info;
  scenario_info = nullptr;
  players.clear();
  game_end = 0;
  no_countdown = 0;
  sound_cursor = sprite_cursor = 0;
  round_robin_player = 0;
  player_time.fill(0);
  time = 0;
  if (tile_sprites) tile_sprites->clear();
  if (map) map->free_tile_lists();
  // A new game or a load starts with no remembered unit lists, no batched orders, no previous
  // command and no slot resigned (a slot of the last game is not out of this one).
  if (command) {
    command->reset_unit_lists();
    command->clear_batched_commands();
    command->forget_previous_command();
    command->resigned_slots.fill(0);
  }
}

KVO_Game_World::~KVO_Game_World() {
  forget_step_world(this);
  delete command;
  command = nullptr;
  master_groups.clear();
  tile_sprites.reset();
  // The ground index calls the cache back while objects leave it: the link goes first.
  if (map && map->ground_index) map->ground_index->set_change_callback(nullptr, nullptr);
  world_movement_release(this);
  passability_cache.reset();
  reset_engine();
  for (KVO_Formation* f = formation_head->next; f != formation_head;) {
    KVO_Formation* n = f->next;
    delete f;
    f = n;
  }
  delete formation_head;
  for (KVO_Object_Pool& p : pools) p.clear();
  civilizations.clear();
  effects.reset();
  map.reset();
  sprites.clear();
  sounds.clear();
  restriction_factors.clear();
  restriction_records.clear();
  color_tables.clear();
  objects.clear();
  negative_objects.clear();
  if (object_table) object_table = nullptr;
  for (KVO_Path* p = path_head->next; p != path_head;) {
    KVO_Path* n = p->next;
    delete p;
    p = n;
  }
  delete path_head;
  task_lists.clear();
}

// ---- object table and ids -----------------------------------------------------------------

int32_t KVO_Game_World::next_object_id() {
  if (forced_id_flag) return forced_id;
  while (id_cursor <= object_capacity - 1 && objects[size_t(id_cursor)]) ++id_cursor;
  return id_cursor++;
}

int32_t KVO_Game_World::next_negative_object_id() {
  if (forced_id_flag) {
    if (forced_id < negative_id_cursor) negative_id_cursor = forced_id - 1;
    return forced_id;
  }
  return negative_id_cursor--;
}

bool KVO_Game_World::grow_table(std::vector<KVO_Static_Object*>& table, int32_t& capacity, int64_t index) {
  if (index < capacity) return true;
  int64_t grown = int64_t(capacity) * 2;
  if (grown <= index) grown = int64_t(double(index) * 1.1);
  if (grown <= index) grown = index + 1;
  // A stored id far beyond any real game (a damaged file) is refused like a failed allocation
  // rather than zeroing gigabytes.
  if (grown > MAX_TABLE) return false;
  try {
    table.resize(size_t(grown), nullptr);
  } catch (const std::bad_alloc&) {
    return false;
  }
  capacity = int32_t(grown);
  return true;
}

int KVO_Game_World::add_object(KVO_Static_Object* object) {
  if (!object) return 0;
  const int32_t id = object->id;
  KVO_Static_Object** slot;
  if (id < 0) {
    if (id == INT32_MIN || !grow_table(negative_objects, negative_capacity, -int64_t(id))) return 0;
    slot = &negative_objects[size_t(-int64_t(id))];
  } else {
    if (!grow_table(objects, object_capacity, id)) return 0;
    object_table = objects.data();
    slot = &objects[size_t(id)];
  }
  KVO_Static_Object* occupant = *slot;
  *slot = object;
  if (occupant && occupant != object && forced_id_flag) {
    // The object read with its stored id wins the slot; the one already there moves.
    forced_id_flag = 0;
    const bool negative = occupant->master && occupant->master->recycle_flag;
    occupant->id = negative ? next_negative_object_id() : next_object_id();
    add_object(occupant);
  }
  return 1;
}

int KVO_Game_World::remove_object(int32_t id) {
  if (id < 0) {
    if (-int64_t(id) >= negative_capacity) return 0;
    negative_objects[size_t(-int64_t(id))] = nullptr;
  } else {
    if (id >= object_capacity) return 0;
    objects[size_t(id)] = nullptr;
  }
  return 1;
}

int32_t KVO_Game_World::find_object_on_tile(int32_t player, int32_t unit_class, int32_t x, int32_t y,
                                            int32_t& count, int32_t flag) {
  KVO_Tile* t = map ? map->get_tile(x, y) : nullptr;
  if (!t) {
    count = 0;
    return -1;
  }
  count = t->object_count;
  for (int32_t i = 0; i < t->object_count; ++i) {
    KVO_Static_Object* o = t->objects ? t->objects[i] : nullptr;
    if (!o) break;
    if (!o->master || o->master->unit_class != unit_class) continue;
    if (player != -1) {
      const bool owned = o->owner && o->owner->player_number == player;
      if ((flag == 0) != owned) continue;
    }
    return o->id;
  }
  return -1;
}

int32_t KVO_Game_World::get_common_formation(const int32_t* ids, int32_t count) {
  if (!ids || count <= 0) return -1;
  int32_t common = -1;
  for (int32_t i = 0; i < count; ++i) {
    KVO_Static_Object* o = get_object(ids[i]);
    if (!o) continue;
    if (o->formation_id == -1) return -1;
    if (common == -1) common = o->formation_id;
    else if (o->formation_id != common) return -1;
  }
  return common;
}

// ---- paths and formations ----------------------------------------------------------------

KVO_Path* KVO_Game_World::new_path() {
  KVO_Path* p = new (std::nothrow) KVO_Path(next_path_id);
  if (!p) return nullptr;
  p->created = static_cast<int32_t>(time);
  ++next_path_id;
  p->prev = path_head->prev;
  p->next = path_head;
  path_head->prev->next = p;
  path_head->prev = p;
  ++path_count;
  return p;
}

KVO_Path* KVO_Game_World::get_path(int32_t id) {
  if (id == -1) return nullptr;
  for (KVO_Path* p = path_head->next; p != path_head; p = p->next)
    if (p->id == id) return p;
  return nullptr;
}

int KVO_Game_World::delete_path(KVO_Path* path) {
  if (!path || path == path_head) return 0;
  path->prev->next = path->next;
  path->next->prev = path->prev;
  --path_count;
  delete path;
  return 1;
}

int KVO_Game_World::delete_path_by_id(int32_t id) {
  if (id <= 0) return 0;
  KVO_Path* p = get_path(id);
  return p ? delete_path(p) : 0;
}

KVO_Formation* KVO_Game_World::new_formation(int flag) {
  KVO_Formation* f = new (std::nothrow) KVO_Formation(this);
  if (!f) return nullptr;
  f->prev = formation_head->prev;
  f->next = formation_head;
  formation_head->prev->next = f;
  formation_head->prev = f;
  if (flag == 1) {
    f->id = next_formation_id++;
    ++formation_count;
  }
  return f;
}

KVO_Formation* KVO_Game_World::get_formation(int32_t id) {
  if (id == -1) return nullptr;
  for (KVO_Formation* f = formation_head->next; f != formation_head; f = f->next)
    if (f->id == id) return f;
  return nullptr;
}

int KVO_Game_World::delete_formation(int32_t id) {
  KVO_Formation* f = get_formation(id);
  if (!f) return 0;
  --formation_count;
  f->prev->next = f->next;
  f->next->prev = f->prev;
  delete f;
  return 1;
}

void KVO_Game_World::merge_formations() {
  for (KVO_Formation* f = formation_head->next; f != formation_head; f = f->next) {
    if (f->formed || !f->is_active()) continue;
    // Entries may be dropped while the list is walked: walk a copy, in list order.
    const std::vector<int32_t> entries = f->merge_list;
    bool took = false;
    for (int32_t a : entries) {
      if (a == -1 || a == f->id) continue;
      KVO_Formation* g = get_formation(a);
      if (!g || g->formed) {
        f->remove_from_merge_list(a);
        continue;
      }
      KVO_Player* owner = get_player(f->player);
      if (owner && owner->player_value_7 == 1 && std::fabs(f->max_speed - g->max_speed) > 0.2f) continue;
      const KVO_Vector3 fp = f->get_position(), gp = g->get_position();
      if (std::hypot(fp.x - gp.x, fp.y - gp.y) >= 3.0f) continue;   // the altitude is left out
      g->merge_state = 1;
      while (g->member_count > 0) {
        const int32_t unit = g->member_ids[0];
        g->remove_member(unit);
        if (!f->add_member(unit, -1)) {
          if (KVO_Static_Object* o = get_object(unit)) o->formation_id = -1;
        }
      }
      g->merge_state = 0;
      took = true;
    }
    if (took) f->vote_formation_type();
  }
}

void KVO_Game_World::update_formations(int32_t player) {
  for (KVO_Formation* f = formation_head->next; f != formation_head;) {
    KVO_Formation* n = f->next;
    if (f->player == player) {
      if (f->update() == 0) {
        --formation_count;
        f->prev->next = f->next;
        f->next->prev = f->prev;
        delete f;
      } else {
        f->commit_movement();
      }
    }
    f = n;
  }
}

void KVO_Game_World::save_formations(KVO_Byte_Writer& w) const {
  int32_t n = 0;
  for (const KVO_Formation* f = formation_head->next; f != formation_head; f = f->next) ++n;
  w.i32(n);
  w.i32(next_formation_id);
  for (const KVO_Formation* f = formation_head->next; f != formation_head; f = f->next) f->save(w);
}

bool KVO_Game_World::load_formations(KVO_Byte_Reader& r) {
  for (KVO_Formation* f = formation_head->next; f != formation_head;) {
    KVO_Formation* n = f->next;
    f->remove_all_members();
    delete f;
    f = n;
  }
  formation_head->next = formation_head->prev = formation_head;
  formation_count = 0;
  const int32_t n = r.i32();
  next_formation_id = r.i32();
  // A world holds at most one formation per unit it can hold.
  if (!r.ok() || n < 0 || n > object_capacity) {
    r.fail();
    return false;
  }
  for (int32_t i = 0; i < n; ++i) {
    // Made as the ring's sentinel is, without a draw: a load leaves the generator alone.
    KVO_Formation* f = new (std::nothrow) KVO_Formation(this, true);
    if (!f) return false;
    f->prev = formation_head->prev;
    f->next = formation_head;
    formation_head->prev->next = f;
    formation_head->prev = f;
    ++formation_count;
    if (!f->load(r)) return false;
  }
  number_commands_from_formations();
  return r.ok();
}

void KVO_Game_World::number_commands_from_formations() {
  // No record holds the command counter: it goes on from the formations' last orders, alike
  // in a game loaded in a new process, in this one, and in one going on after a save.
  KVO_Command::command_serial = 0;
  for (const KVO_Formation* f = formation_head->next; f != formation_head; f = f->next)
    if (KVO_Command::command_serial < f->order_serial) KVO_Command::command_serial = f->order_serial + 1;
}

// ---- clock, players, settings ---------------------------------------------------------------

void KVO_Game_World::clear_clock() {
  time = previous_time = step = 0;
  step_seconds = 0;
  reserved_clock = 0;
  last_real_time = 0;
  hold_clock = 0;
  id_cursor = 0;
  round_robin_player = 0;
  player_time.fill(0);
}

void KVO_Game_World::recreate_visible_maps() {
  // Each player rebuilds its visible map over the new grid's unified cells.
  for (auto& p : players)
    if (p) p->recreate_visible_map();
}

int32_t KVO_Game_World::get_player_time(int32_t index) const {
  return (index >= 0 && index < 9) ? player_time[size_t(index)] : 0;
}

KVO_Player* KVO_Game_World::get_player(int32_t n) const {
  return (n >= 0 && n < int32_t(players.size())) ? players[size_t(n)].get() : nullptr;
}

void KVO_Game_World::pass_ai_token(uint8_t player_type) {
  const int32_t count = int32_t(players.size());
  if (ai_token == -1) {
    for (int32_t i = 0; i < count; ++i)
      if (players[size_t(i)] && players[size_t(i)]->player_type == player_type) {
        ai_token = i;
        return;
      }
    return;
  }
  for (int32_t step_count = 1; step_count <= count; ++step_count) {
    const int32_t i = (ai_token + step_count) % count;
    if (i == ai_token) break;
    if (players[size_t(i)] && players[size_t(i)]->player_type == player_type) {
      ai_token = i;
      return;
    }
  }
}

uint32_t KVO_Game_World::ai_time_ms() const {
  if (ai_clock) return ai_clock();
  if (ai_work_clock) return ai_clock_readings++ / 64;
  return platform::time_ms();
}

void KVO_Game_World::consume_ai_allowance(uint32_t n) {
  ai_allowance = (n > uint32_t(ai_allowance < 0 ? 0 : ai_allowance)) ? 0 : ai_allowance - int32_t(n);
}

int32_t KVO_Game_World::get_difficulty() {
  if (difficulty == -1 && game_object) difficulty = game_object->get_difficulty();
  return difficulty;
}

int32_t KVO_Game_World::player_difficulty(int32_t player_number) {
  const int32_t game_level = get_difficulty();
  const KVO_Player* p = get_player(player_number);
  return p ? p->difficulty_or(game_level) : game_level;
}

void KVO_Game_World::set_map_visible(uint8_t value) {
  if (map) map->set_all_visible(value);
}
void KVO_Game_World::set_map_fog(uint8_t value) {
  if (map) map->set_fog(value);
}
uint8_t KVO_Game_World::get_map_visible() const { return map ? map->all_visible : 1; }
uint8_t KVO_Game_World::get_map_fog() const { return map ? map->fog : 0; }

void KVO_Game_World::set_game_object(basegame* game) {
  game_object = game;
  // The command object takes the application object too once it exists.
}

void KVO_Game_World::stop_sounds() {
  for (auto& s : sounds)
    if (s) s->stop();
}

void KVO_Game_World::stop_sounds_if(uint8_t flag) {
  if (flag) stop_sounds();
}

// ---- what the sprites ask of the world --------------------------------------------------------

int32_t KVO_Game_World::map_width() { return map ? map->width : 0; }
int32_t KVO_Game_World::map_height() { return map ? map->height : 0; }
KVO_Sprite_Tile* KVO_Game_World::tile(int32_t col, int32_t row) { return map ? map->get_tile(col, row) : nullptr; }
// A tile sprite's offset in its tile runs over the tile's half sizes, as an object's does: a
// point in the middle of a tile lands in the middle of its diamond.
int32_t KVO_Game_World::tile_unit_w() { return map ? map->tile_half_width : 32; }
int32_t KVO_Game_World::tile_unit_h() { return map ? map->tile_half_height : 16; }
int32_t KVO_Game_World::display_width() { return 800; }
KVO_Sprite* KVO_Game_World::sprite(int32_t number) { return table_entry(sprites, number); }

// ---- slots that later parts of the world fill ----------------------------------------------
// Ten further scenario readers that nothing calls, and spare slots.

int KVO_Game_World::setup_players_from_scenario() { return 0; }
int KVO_Game_World::scenario_reader_34(int) { return 0; }
int KVO_Game_World::scenario_reader_35(int) { return 0; }
int KVO_Game_World::scenario_reader_36(int) { return 0; }
int KVO_Game_World::scenario_reader_37(int) { return 0; }
int KVO_Game_World::scenario_reader_38(int) { return 0; }
int KVO_Game_World::scenario_reader_39(int) { return 0; }
int KVO_Game_World::scenario_reader_40(int) { return 0; }
int KVO_Game_World::scenario_reader_41(int) { return 0; }
int KVO_Game_World::scenario_reader_42(int) { return 0; }
int KVO_Game_World::scenario_reader_43(int) { return 0; }
void KVO_Game_World::unused_slot_45() {}
uint8_t KVO_Game_World::is_game_over() { return world_state; }
int KVO_Game_World::unused_slot_66() { return 0; }
