// The engine player's stored forms: the two halves of its saved-game record and its record
// in scenario files, with the older scenario versions. Layouts:
//
// Saved first half (after the type byte the world reads): marker 11; stances (one byte per
// world player); nine int32 relations; allied vision (int32); allied victory (8); name
// length L (int16, text + NUL) and L bytes; marker 22; attribute count A (int32); marker 33;
// A floats; marker 11; view centre x, y (floats); history count H (int32) and H float pairs;
// view tile x, y (int16); style, civilisation, status, resigned (8 each); marker 11; colour
// id (8); marker 11; path limits (2 x int32); counts per prototype (1500 x int16), per class
// (100 x int16), completed per prototype and per class, the four totals (int16 each); the
// seven player values (the sixth a float); reserved, escrow, fractions (4 floats each);
// scroll state (8 floats); AI options (2 x int32, 8); selection count S (int32) and, when S
// > 0, the last-selected id, the class mask and S ids (int32 each); marker 11.
//
// Saved second half: marker 11; prototype count P (int32); when P > 0: P presence words, a
// marker 11 and, per present prototype, marker 22, its compact record, marker 33; marker 11;
// the visible map; the location lists; then three times a marker 11 and an object list, and
// a last marker 11.
//
// Scenario record: name length and name; view centre (floats); view tile (int16); allied
// victory (8); player count N (int16) and N stances; nine int32 relations; colour id (int32,
// -1 none); the victory conditions.
#include <algorithm>
#include <array>
#include <cstring>

#include "app/basegame.h"
#include "app/core/compressed_stream.h"
#include "app/core/field_bytes.h"
#include "app/core/record_io.h"
#include "app/setup_seams.h"
#include "media/kvo_color_table.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "world/kvo_civilization.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_animated_object.h"
#include "world/kvo_player.h"
#include "world/kvo_victory_conditions.h"
#include "world/kvo_visible_map.h"
#include "world/kvo_visible_object_lists.h"
#include "world/kvo_map.h"
#include "world/kvo_world_map_host.h"
#include "world/vorsk_master_combat_object.h"

using cs = compressed_stream;

namespace {
void marker(int h, uint8_t m) { cs::write_u8(h, m); }
void skip_marker(int h) { (void)cs::read_u8(h); }

// The count tables hold thousands of int16 fields: they move as one block of the same bytes,
// since a stream call per field cost more than the rest of the record.
template <size_t N>
void write_i16s(int h, const std::array<int16_t, N>& values) {
  std::array<uint8_t, 2 * N> bytes;
  for (size_t i = 0; i < N; ++i) store_le16(&bytes[2 * i], uint16_t(values[i]));
  cs::write(h, bytes.data(), uint32_t(bytes.size()));
}
// Bytes the file lacks read as 0, as field by field.
template <size_t N>
void read_i16s(int h, std::array<int16_t, N>& values) {
  std::array<uint8_t, 2 * N> bytes{};
  cs::read(h, bytes.data(), uint32_t(bytes.size()));
  for (size_t i = 0; i < N; ++i) values[i] = load_le_i16(&bytes[2 * i]);
}

// Names are kept to what a record can hold; a longer stored length is read whole and cut.
std::string read_name(int h, bool& present) {
  const int16_t length = cs::read_i16(h);
  present = length > 0;
  if (length <= 0) return {};
  std::string text(size_t(length), '\0');
  cs::read(h, text.data(), uint32_t(length));
  text.resize(std::strlen(text.c_str()));
  return text;
}
void write_name(int h, const std::string& name, bool present) {
  if (!present) {
    cs::write_i16(h, 0);
    return;
  }
  cs::write_i16(h, int16_t(name.size() + 1));
  cs::write(h, name.c_str(), uint32_t(name.size() + 1));
}
}  // namespace

void KVO_Player::write(int h) const {
  cs::write_u8(h, player_type);
  marker(h, 11);
  for (uint8_t s : stances) cs::write_u8(h, s);
  for (int32_t r : relations) cs::write_i32(h, r);
  cs::write_i32(h, allied_vision);
  cs::write_u8(h, allied_victory);
  write_name(h, name, has_name);
  marker(h, 22);
  cs::write_i32(h, int32_t(attributes.size()));
  marker(h, 33);
  for (float a : attributes) cs::write_f32(h, a);
  marker(h, 11);
  cs::write_f32(h, view_x);
  cs::write_f32(h, view_y);
  cs::write_i32(h, view_history_count);
  for (int32_t i = 0; i < view_history_count && i < VIEW_HISTORY; ++i) {
    cs::write_f32(h, view_history[size_t(i)][0]);
    cs::write_f32(h, view_history[size_t(i)][1]);
  }
  cs::write_i16(h, view_tile_x);
  cs::write_i16(h, view_tile_y);
  cs::write_u8(h, style);
  cs::write_u8(h, uint8_t(civilization));
  cs::write_u8(h, game_status);
  cs::write_u8(h, resigned);
  marker(h, 11);
  cs::write_u8(h, uint8_t(own_color ? own_color->id : 0));
  marker(h, 11);
  cs::write_i32(h, path_request_limit);
  cs::write_i32(h, path_wait_limit);
  write_i16s(h, object_counts);
  write_i16s(h, class_counts);
  write_i16s(h, built_counts);
  write_i16s(h, built_class_counts);
  write_i16s(h, unit_totals);
  for (int32_t v : player_values) cs::write_i32(h, v);
  cs::write_f32(h, player_value_6);
  cs::write_i32(h, player_value_7);
  for (const auto* a : {&reserved, &escrow, &escrow_fraction})
    for (float v : *a) cs::write_f32(h, v);
  for (float v : scroll) cs::write_f32(h, v);
  cs::write_i32(h, ai_percentages[0]);
  cs::write_i32(h, ai_percentages[1]);
  cs::write_u8(h, ai_flag);
  cs::write_i32(h, selection_count);
  if (selection_count > 0) {
    cs::write_i32(h, last_selected ? last_selected->id : -1);
    cs::write_u32(h, selection_mask);
    for (int32_t i = 0; i < selection_count; ++i) cs::write_i32(h, selection[size_t(i)] ? selection[size_t(i)]->id : -1);
  }
  marker(h, 11);
}

void KVO_Player::read_first_half(int h) {
  skip_marker(h);
  const int32_t count = world ? std::max<int32_t>(int32_t(world->players.size()), player_number + 1) : 9;
  stances.assign(size_t(count), STANCE_ENEMY);
  for (uint8_t& s : stances) s = cs::read_u8(h);
  for (int32_t& r : relations) r = cs::read_i32(h);
  allied_vision = cs::read_i32(h);
  allied_victory = cs::read_u8(h);
  name = read_name(h, has_name);
  skip_marker(h);
  const int32_t stored = cs::read_i32(h);
  skip_marker(h);
  // Each attribute takes 4 bytes: a count the record cannot hold is damage.
  if (stored < 0 || stored > (1 << 20)) {
    stream_read_failed = 1;
    return;
  }
  const KVO_Civilization* civ0 = world && !world->civilizations.empty() ? world->civilizations[0].get() : nullptr;
  const int32_t civ_count = civ0 ? int32_t(civ0->attributes.size()) : 0;
  // Read until the record ends: a count it does not hold costs no more than its bytes.
  attributes.clear();
  attributes.reserve(size_t(std::min(stored, 4096)));
  for (int32_t i = 0; i < stored && !stream_read_failed; ++i) attributes.push_back(cs::read_f32(h));
  const int32_t read = stream_read_failed ? int32_t(attributes.size()) : stored;
  attributes.resize(size_t(std::max(read, civ_count)), 0.0f);
  // Attributes that older records lacked start at their game defaults.
  const std::pair<int32_t, float> defaults[] = {{189, 1.0f}, {190, 1.0f}, {191, 20.0f}};
  for (auto [n, v] : defaults)
    if (stored <= n && n < int32_t(attributes.size())) attributes[size_t(n)] = v;
  skip_marker(h);
  view_x = cs::read_f32(h);
  view_y = cs::read_f32(h);
  const int32_t history = cs::read_i32(h);
  if (history < -2 || history > (1 << 20)) {
    stream_read_failed = 1;
    return;
  }
  view_history_count = history >= 1 && history <= VIEW_HISTORY ? history : -2;
  for (int32_t i = 0; i < history && !stream_read_failed; ++i) {
    const float x = cs::read_f32(h), y = cs::read_f32(h);
    if (i < VIEW_HISTORY && view_history_count > 0) view_history[size_t(i)] = {x, y};
  }
  if (history <= 0) view_history_count = history;
  view_tile_x = cs::read_i16(h);
  view_tile_y = cs::read_i16(h);
  style = cs::read_u8(h);
  civilization = cs::read_u8(h);
  game_status = cs::read_u8(h);
  resigned = cs::read_u8(h);
  skip_marker(h);
  set_color(cs::read_u8(h));
  skip_marker(h);
  path_request_limit = cs::read_i32(h);
  path_wait_limit = cs::read_i32(h);
  read_i16s(h, object_counts);
  read_i16s(h, class_counts);
  read_i16s(h, built_counts);
  read_i16s(h, built_class_counts);
  read_i16s(h, unit_totals);
  for (int32_t& v : player_values) v = cs::read_i32(h);
  player_value_6 = cs::read_f32(h);
  player_value_7 = cs::read_i32(h);
  for (auto* a : {&reserved, &escrow, &escrow_fraction})
    for (float& v : *a) v = cs::read_f32(h);
  for (float& v : scroll) v = cs::read_f32(h);
  ai_percentages[0] = cs::read_i32(h);
  ai_percentages[1] = cs::read_i32(h);
  ai_flag = cs::read_u8(h);
  reset_selection_storage();
  const int32_t n = cs::read_i32(h);
  if (n < 0 || n > MAX_SELECTED) {
    stream_read_failed = 1;
    return;
  }
  stored_selection.clear();
  stored_last_selected = -1;
  if (n > 0) {
    stored_last_selected = cs::read_i32(h);
    selection_mask = cs::read_u32(h);
    for (int32_t i = 0; i < n; ++i) stored_selection.push_back(cs::read_i32(h));
  }
  skip_marker(h);
}

void KVO_Player::write_masters(int h) const {
  marker(h, 11);
  cs::write_i32(h, int32_t(masters.size()));
  if (!masters.empty()) {
    for (const auto& m : masters) cs::write_i32(h, m ? 1 : 0);
    marker(h, 11);
    for (const auto& m : masters) {
      if (!m) continue;
      marker(h, 22);
      KVO_Stream_Writer w(h);
      m->write_compact(w);
      marker(h, 33);
    }
  }
  marker(h, 11);
  // Both maps are there whenever the world has a map, which is what the reader goes by.
  KVO_Stream_Writer out(h);
  if (visible_map) visible_map->write(out);
  if (visible_map && has_location_lists()) {
    if (location_lists) location_lists->write(out);
    else if (KVO_Map_Host* host = map_host())
      KVO_Object_Location_Lists(host, player_number, 5).write(out);
  }
  for (const KVO_Object_List* list : {objects.get(), sleeping_objects.get(), doppleganger_objects.get()}) {
    marker(h, 11);
    if (list) list->save(h);
    else cs::write_i32(h, 0);
  }
  marker(h, 11);
}

KVO_Master_Static_Object* KVO_Player::read_master(KVO_Byte_Reader& in, uint8_t type_code, const Master_Table& civ) {
  const Task_List_Table* tasks = world ? &world->task_lists : nullptr;
  switch (type_code) {
    case 10: return new KVO_Master_Static_Object(in, civ, 0, 0);
    case 20: return new KVO_Master_Animated_Object(in, civ, 0, 0);
    case 25: return new KVO_Master_Doppleganger_Object(in, civ, 0, 0);
    case 30: return new KVO_Master_Moving_Object(in, civ, 0, 0);
    case 40: return new KVO_Master_Action_Object(in, civ, 0, 0, tasks);
    case 50: return new KVO_Master_Combat_Object(in, civ, 0, 0, tasks);
    case 60: return new KVO_Master_Missile_Object(in, civ, 0, 0, tasks);
    default: return nullptr;
  }
}

bool KVO_Player::read_masters(int h) {
  skip_marker(h);
  const int32_t p = cs::read_i32(h);
  // A presence word each: more prototypes than the record can hold is damage.
  if (p < 0 || p > 32767) {
    stream_read_failed = 1;
    return false;
  }
  static const Master_Table no_table;
  const KVO_Civilization* civ = world ? table_entry(world->civilizations, civilization) : nullptr;
  const Master_Table& civ_table = civ ? civ->prototypes : no_table;
  masters.clear();
  masters.resize(size_t(std::max<int32_t>(p, int32_t(civ_table.size()))));
  if (p > 0) {
    std::vector<int32_t> present(static_cast<size_t>(p));
    for (int32_t& v : present) v = cs::read_i32(h);
    skip_marker(h);
    KVO_Stream_Reader in(h);
    for (int32_t i = 0; i < p && !stream_read_failed; ++i) {
      if (!present[size_t(i)]) continue;
      skip_marker(h);
      const uint8_t type_code = in.u8();
      masters[size_t(i)].reset(read_master(in, type_code, civ_table));
      skip_marker(h);
    }
  }
  // A game saved before the world gained a prototype: the player takes the civilisation's, so
  // what the world's other prototypes name (a worker's gathering forms) is there.
  masters_filled_on_load = false;
  for (size_t i = 0; i < civ_table.size() && !stream_read_failed; ++i)
    if (civ_table[i] && !masters[i]) {
      masters[i].reset(civ_table[i]->clone());
      masters_filled_on_load = true;
    }
  skip_marker(h);
  KVO_Map_Host* host = map_host();
  KVO_Stream_Reader in(h);
  visible_map = host ? KVO_Visible_Map::read(in, host, world->map->visibility.get()) : nullptr;
  if (host && !visible_map) stream_read_failed = 1;
  if (has_location_lists() && host && visible_map) location_lists = KVO_Object_Location_Lists::read(in, host, player_number);
  make_lists();
  for (KVO_Object_List* list : {objects.get(), sleeping_objects.get(), doppleganger_objects.get()}) {
    skip_marker(h);
    if (!list->load(h, this)) return false;
  }
  skip_marker(h);
  return !stream_read_failed;
}

void KVO_Player::resolve_loaded(int h) {
  load_victory_conditions(h, nullptr, true);
  for (KVO_Object_List* list : {objects.get(), sleeping_objects.get(), doppleganger_objects.get()})
    if (list) list->resolve();
  const std::vector<int32_t> ids = stored_selection;
  reset_selection_storage();
  for (int32_t id : ids)
    if (KVO_Static_Object* o = world ? world->get_object(id) : nullptr) select_object(o, 0);
  last_selected = world && stored_last_selected >= 0 ? world->get_object(stored_last_selected) : nullptr;
  stored_selection.clear();
}

// ---- scenario records -----------------------------------------------------------------------

void KVO_Player::write_scenario_record(int h) const {
  write_name(h, name, true);
  cs::write_f32(h, view_x);
  cs::write_f32(h, view_y);
  cs::write_i16(h, view_tile_x);
  cs::write_i16(h, view_tile_y);
  cs::write_u8(h, allied_victory);
  cs::write_i16(h, int16_t(stances.size()));
  for (uint8_t s : stances) cs::write_u8(h, s);
  for (int32_t r : relations) cs::write_i32(h, r);
  cs::write_i32(h, own_color ? own_color->id : -1);
  if (victory) victory->write(h);
  else KVO_Victory_Conditions(const_cast<KVO_Player*>(this)).write(h);
}

bool KVO_Player::keeps_team_diplomacy() const {
  basegame* game = world ? world->game_object : nullptr;
  if (!game || game->game_mode == 7) return false;
  for (int slot = 1; slot <= 8; ++slot) {
    if (game->get_slot_player(slot) != player_number) continue;
    const int state = seam::comm_player_state(*game, slot);
    if (state != 2 && state != 4) continue;
    return game->get_team(slot - 1) > 1;
  }
  return false;
}

bool KVO_Player::read_scenario_stances(int h, const int32_t* map, bool apply, bool relations_block) {
  const int16_t n = cs::read_i16(h);
  // The index map and the relation block have room for nine players.
  if (n < 0 || n > 9) {
    stream_read_failed = 1;
    return false;
  }
  std::array<uint8_t, 9> stored{};
  for (int16_t i = 0; i < n; ++i) stored[size_t(i)] = cs::read_u8(h);
  std::array<int32_t, 9> stored_relations{};
  if (relations_block)
    for (int32_t& r : stored_relations) r = cs::read_i32(h);
  if (!apply) return true;
  for (int16_t i = 0; i < n; ++i) {
    const int32_t to = map && (int16_t(map[i] & 0xffff)) != -1 ? int16_t(map[i] & 0xffff) : i;
    if (to < 0 || to >= int32_t(stances.size())) continue;
    stances[size_t(to)] = stored[size_t(i)];
    set_relation(to);
    if (relations_block && to < 9) relations[size_t(to)] = stored_relations[size_t(i)];
  }
  return true;
}

void KVO_Player::read(int h, const int32_t* map, float version) {
  bool present;
  std::string stored_name = read_name(h, present);
  if (!has_name && present) {
    name = stored_name;
    has_name = true;
  }
  view_x = cs::read_f32(h);
  view_y = cs::read_f32(h);
  view_tile_x = cs::read_i16(h);
  view_tile_y = cs::read_i16(h);
  const bool apply = !keeps_team_diplomacy();
  if (version > 1.0f) {
    const uint8_t flag = cs::read_u8(h);
    if (apply) allied_victory = flag;
  }
  if (version <= 1.06f && !attributes.empty())
    for (int32_t i = 0; i < 29; ++i) {
      const float v = cs::read_f32(h);
      if (i < int32_t(attributes.size())) attributes[size_t(i)] = v;
    }
  if (!read_scenario_stances(h, map, apply, version >= 1.08f)) return;
  if (version >= 1.13f) {
    const int32_t colour = cs::read_i32(h);
    if (player_number != 0) set_color(colour);
  }
  load_victory_conditions(h, map, version >= 1.09f);
}

void KVO_Player::read_old(int h, const int32_t* map, float version) {
  if (version > 1.05f) return;
  bool present;
  std::string stored_name = read_name(h, present);
  if (!has_name && present) {
    name = stored_name;
    has_name = true;
  }
  view_x = cs::read_f32(h);
  view_y = cs::read_f32(h);
  view_tile_x = cs::read_i16(h);
  view_tile_y = cs::read_i16(h);
  const bool apply = !keeps_team_diplomacy();
  allied_vision = 0;
  if (version > 1.0f) {
    const uint8_t flag = cs::read_u8(h);
    if (apply) allied_victory = flag;
  }
  if (!attributes.empty())
    for (int32_t i = 0; i < 29; ++i) {
      const float v = cs::read_f32(h);
      if (i < int32_t(attributes.size())) attributes[size_t(i)] = v;
    }
  if (!read_scenario_stances(h, map, apply, false)) return;
  load_victory_conditions(h, map, false);
}
