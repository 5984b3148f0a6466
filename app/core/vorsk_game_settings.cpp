// The settings record's byte form and accessors, and the options message.
#include "app/core/vorsk_game_settings.h"

#include <algorithm>
#include <cstring>

#include "app/core/field_bytes.h"
#include "app/core/game_options_block.h"
#include "app/core/maths.h"
#include "platform/files.h"

namespace {

// Converts the settings record to and from its fixed byte form, guards access to its slots, and
// carries it between machines in a compact message. On the sending side
// options_message_engine_fields() reads the engine's block and pack_game_options_message() joins
// the result with the record. The receiver runs unpack_game_options_message() and can then write
// the engine's part back with store_options_message_engine_fields(). Both byte forms depend on
// writer and reader agreeing on order and offsets, so each pair must change together.
bool valid_slot(int slot) { return slot >= 0 && slot < VORSK_Game_Settings::SLOTS; }

// A name that stays inside the folder it is put in.
bool plain_file_name(std::string_view name) {
  // An empty name passes this test, so checksum_map_script() checks for that case separately.
  return name.find_first_of("\\/:") == std::string_view::npos;
}

}  // namespace

// Starts from the member initializers and overrides some of them, for example map type 13 instead
// of 2 and victory kind 0 instead of 1. The reserved bytes and the file checksum keep their
// initial zeros.
VORSK_Game_Settings VORSK_Game_Settings::new_profile_defaults() {
  VORSK_Game_Settings s;
  s.map_size = 1;
  s.map_type = 13;
  s.map_visibility = 0;
  s.option_word_a = 1;
  s.option_word_b = 1;
  s.victory_kind = 0;
  s.victory_amount = 0;
  for (int i = 0; i < SLOTS; ++i) {
    s.civilization[i] = 30;
    s.player_index[i] = 30;
    // Slots 0 to 8 get the distinct colours 1 to 9, where a plainly constructed record has 1 in
    // each slot.
    s.color[i] = static_cast<std::uint8_t>(i + 1);
    s.name_choice[i] = 0;
  }
  s.option_byte_d = 1;
  s.no_team_bonuses = 0;
  s.separate_allies = 0;
  s.no_civ_bonuses = 0;
  s.starting_resources = 0;
  s.starting_tech_level = 0;
  s.option_byte_f = 0;
  s.game_type = 0;
  s.population_limit = 75;
  s.map_script_name.fill(0);
  return s;
}

// Fields are written one at a time, so padding inside the struct never reaches the output. The
// order here is the record layout, and from_bytes() must read in the same order.
std::array<std::uint8_t, VORSK_Game_Settings::SIZE> VORSK_Game_Settings::to_bytes() const {
  Field_Writer w;
  w.i32(map_size);
  w.i32(map_type);
  w.i32(map_visibility);
  w.i32(option_word_a);
  w.i32(option_word_b);
  w.i32(victory_kind);
  w.i32(victory_amount);
  w.raw(civilization);
  w.raw(reserved_37);
  for (std::int32_t v : player_index) w.i32(v);
  w.raw(color);
  w.raw(name_choice);
  w.u8(option_byte_d);
  w.u8(no_team_bonuses);
  w.u8(separate_allies);
  w.u8(no_civ_bonuses);
  w.raw(reserved_98);
  w.i32(starting_resources);
  w.i32(starting_tech_level);
  w.u8(option_byte_f);
  w.u8(game_type);
  w.u8(population_limit);
  w.raw({reinterpret_cast<const std::uint8_t*>(map_script_name.data()), map_script_name.size()});
  w.u32(file_checksum);
  std::array<std::uint8_t, SIZE> out{};
  // The copy is bounded by what was written, not by out, so the writes above must total exactly
  // SIZE. A new field needs a matching change to SIZE and to from_bytes().
  std::copy(w.bytes().begin(), w.bytes().end(), out.begin());
  return out;
}

// Values are taken over without range checks. A map size outside 0 to 5 is kept and shows up later
// as -1 from map_edge().
bool VORSK_Game_Settings::from_bytes(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != SIZE) return false;
  Field_Reader r(bytes);
  map_size = r.i32();
  map_type = r.i32();
  map_visibility = r.i32();
  option_word_a = r.i32();
  option_word_b = r.i32();
  victory_kind = r.i32();
  victory_amount = r.i32();
  r.raw(civilization);
  r.raw(reserved_37);
  for (std::int32_t& v : player_index) v = r.i32();
  r.raw(color);
  r.raw(name_choice);
  option_byte_d = r.u8();
  no_team_bonuses = r.u8();
  separate_allies = r.u8();
  no_civ_bonuses = r.u8();
  r.raw(reserved_98);
  starting_resources = r.i32();
  starting_tech_level = r.i32();
  option_byte_f = r.u8();
  game_type = r.u8();
  population_limit = r.u8();
  r.raw({reinterpret_cast<std::uint8_t*>(map_script_name.data()), map_script_name.size()});
  // get_map_script_name() hands out a bare pointer, so the last byte has to be zero even when all
  // 21 incoming bytes are text.
  map_script_name.back() = 0;
  file_checksum = r.u32();
  return true;
}

// The listed types use the larger table and all others, unknown ones included, the normal one.
// Size 2 gives 200 for type 10 but 168 for type 9.
int VORSK_Game_Settings::map_edge(int type, int size) {
  static const int wide[6] = {144, 168, 200, 220, 240, 255};
  static const int normal[6] = {120, 144, 168, 200, 220, 240};
  if (size < 0 || size > 5) return -1;
  switch (type) {
    case 10: case 17: case 20: case 21: case 23: case 24: case 26: case 27:
      return wide[size];
    default:
      return normal[size];
  }
}

// The size is stored even when the result is -1. The edge comes from the map type held at this
// moment, so a later change of type makes it out of date.
int VORSK_Game_Settings::set_map_size(int size) {
  map_size = size;
  return map_edge(map_type, size);
}

int VORSK_Game_Settings::set_map_type(int type) {
  map_type = type;
  // The edge depends on the type, so it has to be worked out again: at size 3, going from type 9
  // to type 10 moves it from 200 to 220.
  return set_map_size(map_size);
}

int VORSK_Game_Settings::get_slot_civilization(int slot) const {
  return valid_slot(slot) ? civilization[slot] : 0;
}
void VORSK_Game_Settings::set_slot_civilization(int slot, int value) {
  // Only the low 8 bits are kept, so 256 would be stored as 0. The colour and name choice setters
  // narrow in the same way, while the player index keeps its full 32 bits.
  if (valid_slot(slot)) civilization[slot] = static_cast<std::uint8_t>(value);
}
int VORSK_Game_Settings::get_slot_player_index(int slot) const {
  return valid_slot(slot) ? player_index[slot] : 0;
}
void VORSK_Game_Settings::set_slot_player_index(int slot, int value) {
  if (valid_slot(slot)) player_index[slot] = value;
}
int VORSK_Game_Settings::get_slot_color(int slot) const {
  return valid_slot(slot) ? color[slot] : 0;
}
void VORSK_Game_Settings::set_slot_color(int slot, int value) {
  if (valid_slot(slot)) color[slot] = static_cast<std::uint8_t>(value);
}
void VORSK_Game_Settings::set_slot_name_choice(int slot, int value) {
  if (valid_slot(slot)) name_choice[slot] = static_cast<std::uint8_t>(value);
}
int VORSK_Game_Settings::get_slot_name_choice(int slot) const {
  return valid_slot(slot) ? name_choice[slot] : 0;
}

int VORSK_Game_Settings::set_map_script_name(std::string_view name) {
  std::size_t zero = name.find('\0');
  // Cutting at the first zero makes the returned length match the text that is really stored.
  if (zero != std::string_view::npos) name = name.substr(0, zero);
  std::size_t n = std::min(name.size(), static_cast<std::size_t>(MAP_SCRIPT_NAME_SIZE - 1));
  // Clearing the whole array first supplies the terminator and removes the tail of a longer old
  // name, which to_bytes() would otherwise write out. A 25-character name stores 20 characters and
  // returns 21; an empty one returns 1.
  map_script_name.fill(0);
  std::memcpy(map_script_name.data(), name.data(), n);
  return static_cast<int>(n) + 1;
}

int VORSK_Game_Settings::set_game_options(const VORSK_Game_Settings& from) {
  set_map_size(from.map_size);
  set_map_type(from.map_type);
  // Only this edge is returned, because now both the type and the size are the new ones. The first
  // call still worked with the old type.
  int edge = set_map_size(from.map_size);
  map_visibility = from.map_visibility;
  option_word_a = from.option_word_a;
  option_word_b = from.option_word_b;
  victory_kind = from.victory_kind;
  victory_amount = from.victory_amount;
  civilization = from.civilization;
  player_index = from.player_index;
  color = from.color;
  name_choice = from.name_choice;
  option_byte_d = from.option_byte_d;
  no_team_bonuses = from.no_team_bonuses;
  separate_allies = from.separate_allies;
  no_civ_bonuses = from.no_civ_bonuses;
  starting_resources = from.starting_resources;
  starting_tech_level = from.starting_tech_level;
  option_byte_f = from.option_byte_f;
  game_type = from.game_type;
  population_limit = from.population_limit;
  set_map_script_name(std::string_view(from.map_script_name.data(),
                                       strnlen(from.map_script_name.data(), MAP_SCRIPT_NAME_SIZE)));
  file_checksum = from.file_checksum;
  return edge;
}

// Copies the whole struct and then puts the receiver's reserved bytes back. A field added to the
// record is therefore included here by itself, but must be added by hand to set_game_options().
void VORSK_Game_Settings::get_game_options(VORSK_Game_Settings& out) const {
  std::array<std::uint8_t, 3> r37 = out.reserved_37;
  std::array<std::uint8_t, 2> r98 = out.reserved_98;
  out = *this;
  out.reserved_37 = r37;
  out.reserved_98 = r98;
}

std::uint32_t checksum_map_script(std::string_view name) {
  if (name.empty() || !plain_file_name(name)) return 0;
  std::string path = "random\\" + std::string(name) + ".RMS";
  auto bytes = platform::read_whole_file(path);
  if (!bytes) return 0;
  std::uint32_t crc = 0;
  crc32_update(bytes->data(), static_cast<std::uint32_t>(bytes->size()), crc);
  return crc;
}

// Exact comparison works because 1.0 and 2.0 have exact float forms. A speed such as 1.7 becomes
// code 2 and comes back as 1.5; code 0 is never produced, but would also be read as 1.5.
int game_speed_code(float speed) {
  if (speed == 1.0f) return 1;
  if (speed == 2.0f) return 3;
  return 2;
}

float game_speed_from_code(int code) {
  if (code == 1) return 1.0f;
  if (code == 3) return 2.0f;
  return 1.5f;
}

std::vector<std::uint8_t> pack_game_options_message(const VORSK_Options_Message_Engine& e,
                                                    const VORSK_Game_Settings& s) {
  std::string_view scenario, script;
  // The game type selects at most one text. For types other than 0 and 3 both views stay empty and
  // the message is just the header.
  if (s.game_type == 3) scenario = e.scenario_name;
  if (s.game_type == 0)
    script = std::string_view(s.map_script_name.data(),
                              strnlen(s.map_script_name.data(), VORSK_Game_Settings::MAP_SCRIPT_NAME_SIZE));
  // Lengths travel in one byte each.
  scenario = scenario.substr(0, std::min<std::size_t>(scenario.find('\0'), 255));
  script = script.substr(0, std::min<std::size_t>(script.size(), 255));

  std::vector<std::uint8_t> m(OPTIONS_MESSAGE_HEADER, 0);
  // One flag per bit: cheats allowed, teams locked and no civilization bonuses together give 1 + 8
  // + 128 = 137.
  m[0] = static_cast<std::uint8_t>((e.cheats_allowed ? 1 : 0) | (e.restoring_mp_save ? 2 : 0) |
                                   (e.speed_locked ? 4 : 0) | (e.teams_locked ? 8 : 0) |
                                   (e.record_game ? 16 : 0) | (s.no_team_bonuses ? 32 : 0) |
                                   (s.separate_allies ? 64 : 0) | (s.no_civ_bonuses ? 128 : 0));
  // The speed code takes the low two bits and the visibility the upper six. Speed 2.0 with
  // visibility 2 gives 3 + 8 = 11.
  m[1] = static_cast<std::uint8_t>(game_speed_code(e.mp_game_speed) | ((s.map_visibility & 63) << 2));
  m[2] = s.game_type;
  // Each value has four bits, so only 0 to 15 arrive unchanged. Resources 3 and tech level 2 give
  // 3 + 32 = 35.
  m[3] = static_cast<std::uint8_t>((s.starting_resources & 15) | ((s.starting_tech_level & 15) << 4));
  m[4] = static_cast<std::uint8_t>((e.difficulty & 15) | ((s.map_size & 15) << 4));
  m[5] = static_cast<std::uint8_t>(s.map_type);
  m[6] = static_cast<std::uint8_t>(s.victory_kind);
  m[7] = 0;
  // Only the low 16 bits of the amount travel, low byte first: 300 is sent as 44 and then 1.
  std::uint16_t amount = static_cast<std::uint16_t>(static_cast<std::int16_t>(s.victory_amount));
  m[8] = static_cast<std::uint8_t>(amount);
  m[9] = static_cast<std::uint8_t>(amount >> 8);
  m[10] = s.population_limit;
  for (int i = 0; i < 8; ++i) {
    m[11 + i] = e.slot_byte[i];
    m[19 + i] = s.civilization[i];
    m[27 + i] = s.name_choice[i];
    m[43 + i] = e.team[i];
  }
  for (int k = 0; k < 4; ++k) {
    // Two slots share a byte, the even slot in the low half. Indexes 5 and 6 for slots 0 and 1
    // give 5 + 96 = 101, and anything above 15 loses its upper bits.
    m[35 + k] = static_cast<std::uint8_t>((s.player_index[2 * k] & 15) | ((s.player_index[2 * k + 1] & 15) << 4));
    m[39 + k] = static_cast<std::uint8_t>((s.color[2 * k] & 15) | ((s.color[2 * k + 1] & 15) << 4));
  }
  // Offsets count from the start of the message. With no text, length and offset stay 0, which the
  // reader takes as an empty text.
  if (!scenario.empty()) {
    m[51] = static_cast<std::uint8_t>(scenario.size());
    m[52] = OPTIONS_MESSAGE_HEADER;
  }
  if (!script.empty()) {
    m[53] = static_cast<std::uint8_t>(script.size());
    // A script is present only for game type 0, when the scenario is empty, so this offset is
    // always 60 and fits the byte.
    m[54] = static_cast<std::uint8_t>(OPTIONS_MESSAGE_HEADER + scenario.size());
  }
  m[55] = 0;
  // Shifting fixes the order as low byte first, whatever the byte order of the machine.
  m[56] = static_cast<std::uint8_t>(s.file_checksum);
  m[57] = static_cast<std::uint8_t>(s.file_checksum >> 8);
  m[58] = static_cast<std::uint8_t>(s.file_checksum >> 16);
  m[59] = static_cast<std::uint8_t>(s.file_checksum >> 24);
  m.insert(m.end(), scenario.begin(), scenario.end());
  m.insert(m.end(), script.begin(), script.end());
  return m;
}

bool unpack_game_options_message(std::span<const std::uint8_t> m, VORSK_Options_Message_Engine& e,
                                 VORSK_Game_Settings& s) {
  // This test comes before the first store, and it also covers every fixed index used below, the
  // highest being 59.
  if (m.size() < static_cast<std::size_t>(OPTIONS_MESSAGE_HEADER)) return false;
  e.cheats_allowed = m[0] & 1;
  e.difficulty = m[4] & 15;
  e.restoring_mp_save = (m[0] >> 1) & 1;
  e.speed_locked = (m[0] >> 2) & 1;
  e.teams_locked = (m[0] >> 3) & 1;
  e.record_game = (m[0] >> 4) & 1;
  // The edges returned by these three calls are dropped, so a caller that needs the map dimensions
  // has to ask for the edge itself.
  s.set_map_size(m[4] >> 4);
  s.set_map_type(m[5]);
  s.set_map_size(m[4] >> 4);
  s.map_visibility = m[1] >> 2;
  s.victory_kind = m[6];
  s.victory_amount = load_le_i16(&m[8]);
  s.no_team_bonuses = (m[0] >> 5) & 1;
  s.separate_allies = (m[0] >> 6) & 1;
  s.no_civ_bonuses = (m[0] >> 7) & 1;
  s.starting_resources = m[3] & 15;
  s.starting_tech_level = m[3] >> 4;
  // The game type must be stored before the texts are read, since it decides below which of them
  // is taken.
  s.game_type = m[2];
  s.population_limit = m[10];
  for (int i = 0; i < 8; ++i) {
    e.slot_byte[i] = m[11 + i];
    s.civilization[i] = m[19 + i];
    s.name_choice[i] = m[27 + i];
  }
  for (int k = 0; k < 4; ++k) {
    s.player_index[2 * k] = m[35 + k] & 15;
    s.player_index[2 * k + 1] = m[35 + k] >> 4;
    s.color[2 * k] = m[39 + k] & 15;
    s.color[2 * k + 1] = m[39 + k] >> 4;
  }
  for (int i = 0; i < 8; ++i) e.team[i] = m[43 + i];
  e.mp_game_speed = game_speed_from_code(m[1] & 3);

  // A text announced by length and offset; empty when it does not lie inside the message
  // or would name another folder.
  auto text_at = [&](std::size_t len, std::size_t off) -> std::string {
    // Both values come from single bytes and are added as size_t, so the sum cannot wrap. In a
    // 64-byte message, length 4 at offset 60 is accepted and length 5 is not.
    if (len == 0 || len + off > m.size()) return {};
    std::string t(reinterpret_cast<const char*>(m.data() + off), len);
    t = t.substr(0, t.find('\0'));
    return plain_file_name(t) ? t : std::string();
  };
  // For other game types the scenario name in e and the script name in s keep their earlier
  // values. When the type does match, an empty or rejected text replaces the old name.
  if (s.game_type == 3) e.scenario_name = text_at(m[51], m[52]);
  if (s.game_type == 0) s.set_map_script_name(text_at(m[53], m[54]));
  s.file_checksum = load_le32(&m[56]);
  return true;
}

VORSK_Options_Message_Engine options_message_engine_fields(const game_options_block& b) {
  using O = game_options_block;
  VORSK_Options_Message_Engine e;
  e.cheats_allowed = b.byte(O::CHEATS) != 0;
  e.restoring_mp_save = b.byte(O::RESTORING_MP_SAVE) != 0;
  e.speed_locked = b.byte(O::SPEED_LOCKED) != 0;
  e.teams_locked = b.byte(O::TEAMS_LOCKED) != 0;
  e.record_game = b.byte(O::RECORD_GAME) != 0;
  e.mp_game_speed = b.get_float(O::MP_GAME_SPEED);
  e.difficulty = b.byte(O::DIFFICULTY);
  for (int i = 0; i < 8; ++i) {
    e.slot_byte[i] = b.byte(O::SLOT_VERSIONS + i);
    e.team[i] = b.byte(O::TEAMS + i);
  }
  // The length is bounded by the field size, so a name that fills the field without a zero does
  // not lead the read past it.
  e.scenario_name = std::string(b.scenario_name(), strnlen(b.scenario_name(), O::SCENARIO_NAME_SIZE));
  return e;
}

// Every field of e is written, also a scenario name that unpacking left alone. Filling e from the
// block before unpacking passes the block's own name back instead of an empty one.
void store_options_message_engine_fields(const VORSK_Options_Message_Engine& e, game_options_block& b) {
  using O = game_options_block;
  b.set_byte(O::CHEATS, e.cheats_allowed ? 1 : 0);
  b.set_byte(O::DIFFICULTY, static_cast<std::uint8_t>(e.difficulty));
  b.set_byte(O::RESTORING_MP_SAVE, e.restoring_mp_save ? 1 : 0);
  b.set_byte(O::SPEED_LOCKED, e.speed_locked ? 1 : 0);
  b.set_byte(O::TEAMS_LOCKED, e.teams_locked ? 1 : 0);
  b.set_byte(O::RECORD_GAME, e.record_game ? 1 : 0);
  for (int i = 0; i < 8; ++i) {
    b.set_byte(O::SLOT_VERSIONS + i, e.slot_byte[i]);
    b.set_byte(O::TEAMS + i, e.team[i]);
  }
  b.set_float(O::MP_GAME_SPEED, e.mp_game_speed);
  b.set_scenario_name(e.scenario_name.c_str());
}
