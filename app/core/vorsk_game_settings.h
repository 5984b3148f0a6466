// The game's own set-up settings: the 136-byte settings record (map, victory, slots,
// resources, game type, map script) with the accessors the game object offers on it, and
// the compact options message in which a multiplayer host sends these settings together
// with the engine's options to the other machines.
//
// Record layout (little-endian; the same in memory images, player profiles and saves):
//   0 map size (i32)          4 map type (i32)          8 map visibility (i32)
//  12 option word A (i32)    16 option word B (i32)    20 victory kind (i32)
//  24 victory amount (i32)   28 civilization[9] (u8)   37 reserved[3]
//  40 player index[9] (i32)  76 colour[9] (u8)         85 name choice[9] (u8)
//  94 option byte D          95 no team bonuses         96 separate allies
//  97 no civilization bonuses                          98 reserved[2]
// 100 starting resources (i32)                         104 starting tech level (i32)
// 108 option byte F         109 game type              110 population limit
// 111 map script name (20 characters and a zero)       132 file checksum (u32)
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct VORSK_Game_Settings {
  static constexpr int SIZE = 136;
  static constexpr int SLOTS = 9;
  static constexpr int MAP_SCRIPT_NAME_SIZE = 21;  // 20 characters and a zero

  // Values after construction.
  std::int32_t map_size = 1;
  std::int32_t map_type = 2;
  std::int32_t map_visibility = 0;
  std::int32_t option_word_a = 1;
  std::int32_t option_word_b = 1;
  std::int32_t victory_kind = 1;
  std::int32_t victory_amount = 1;
  std::array<std::uint8_t, SLOTS> civilization{1, 1, 1, 1, 1, 1, 1, 1, 1};
  std::array<std::uint8_t, 3> reserved_37{};
  std::array<std::int32_t, SLOTS> player_index{0, 1, 2, 3, 4, 5, 6, 7, 8};
  std::array<std::uint8_t, SLOTS> color{1, 1, 1, 1, 1, 1, 1, 1, 1};
  std::array<std::uint8_t, SLOTS> name_choice{};
  std::uint8_t option_byte_d = 1;
  std::uint8_t no_team_bonuses = 0;
  std::uint8_t separate_allies = 0;
  std::uint8_t no_civ_bonuses = 0;
  std::array<std::uint8_t, 2> reserved_98{};
  std::int32_t starting_resources = 0;
  std::int32_t starting_tech_level = 0;
  std::uint8_t option_byte_f = 0;
  std::uint8_t game_type = 0;
  std::uint8_t population_limit = 75;
  std::array<char, MAP_SCRIPT_NAME_SIZE> map_script_name{};  // always zero-terminated
  std::uint32_t file_checksum = 0;

  // The record a new player profile starts with (civilizations random, and so on).
  static VORSK_Game_Settings new_profile_defaults();

  std::array<std::uint8_t, SIZE> to_bytes() const;
  // False (and the record unchanged) unless exactly SIZE bytes are given. The map script
  // name is kept zero-terminated whatever the bytes hold.
  bool from_bytes(std::span<const std::uint8_t> bytes);

  // ---- accessors of the game object -------------------------------------------------------
  // The map edge in tiles for a map type and size; -1 for a size outside 0..5.
  static int map_edge(int map_type, int map_size);
  // Store the value; give the square map edge the engine's map dimensions take (the engine
  // setter also receives 8), or -1 when the size is outside 0..5 and they stay.
  int set_map_size(int size);
  int set_map_type(int type);  // applies the current size again
  int get_map_size() const { return map_size; }
  int get_map_type() const { return map_type; }
  int get_reveal_map() const { return map_visibility; }
  void set_reveal_map(int v) { map_visibility = v; }
  void set_setup_value_a(int v) { option_word_a = v; }
  void set_setup_value_b(int v) { option_word_b = v; }
  int get_victory_type() const { return victory_kind; }
  int get_victory_value() const { return victory_amount; }
  void set_victory(int kind, int amount) {
    victory_kind = kind;
    victory_amount = amount;
  }
  // Slot accessors ignore slots outside 0..8 (getters give 0).
  int get_slot_civilization(int slot) const;
  void set_slot_civilization(int slot, int value);
  int get_slot_player_index(int slot) const;
  void set_slot_player_index(int slot, int value);
  int get_slot_color(int slot) const;
  void set_slot_color(int slot, int value);
  void set_slot_name_choice(int slot, int value);
  int get_slot_name_choice(int slot) const;
  int get_no_team_bonuses() const { return no_team_bonuses; }
  void set_no_team_bonuses(int v) { no_team_bonuses = static_cast<std::uint8_t>(v); }
  int get_separate_allies() const { return separate_allies; }
  void set_separate_allies(int v) { separate_allies = static_cast<std::uint8_t>(v); }
  int get_no_civ_bonuses() const { return no_civ_bonuses; }
  void set_no_civ_bonuses(int v) { no_civ_bonuses = static_cast<std::uint8_t>(v); }
  int get_starting_resources() const { return starting_resources; }
  void set_starting_resources(int v) { starting_resources = v; }
  int get_starting_tech_level() const { return starting_tech_level; }
  void set_starting_tech_level(int v) { starting_tech_level = v; }
  void set_setup_value_d(int v) { option_byte_d = static_cast<std::uint8_t>(v); }
  void set_setup_value_f(int v) { option_byte_f = static_cast<std::uint8_t>(v); }
  int get_game_type() const { return game_type; }
  void set_game_type(int v) { game_type = static_cast<std::uint8_t>(v); }
  bool is_terminate_the_commander() const { return game_type == 1; }
  bool is_death_match() const { return game_type == 2; }
  bool is_scenario_game() const { return game_type == 3 || game_type == 4; }
  bool is_not_scenario_game() const { return !is_scenario_game(); }
  bool is_campaign_game() const { return game_type == 4; }
  bool is_map_unrevealed() const { return map_visibility != 2 && map_visibility != 3; }
  int get_population_cap() const { return population_limit; }
  void set_population_cap(int v) { population_limit = static_cast<std::uint8_t>(v); }
  const char* get_map_script_name() const { return map_script_name.data(); }
  // Copies the name (cut to 20 characters) with its zero; gives its stored length + 1.
  int set_map_script_name(std::string_view name);
  std::uint32_t getFileChecksum() const { return file_checksum; }
  void setFileChecksum(std::uint32_t v) { file_checksum = v; }

  // The whole record: the map size with the old map type, then the map type, then the map
  // size again, then every other field (the reserved bytes are left as they are). Gives
  // the final map edge as set_map_size does.
  int set_game_options(const VORSK_Game_Settings& from);
  void get_game_options(VORSK_Game_Settings& out) const;
};

// The file checksum of a map script: CRC-32 (no inversions) of "random\" + name + ".RMS",
// 0 for an empty name, a missing file, or a name that is not a plain file name (it comes
// from profiles and peers, so it may not reach outside the script folder).
std::uint32_t checksum_map_script(std::string_view name);

// What the options message carries of the engine's options block.
struct VORSK_Options_Message_Engine {
  bool cheats_allowed = false;
  bool restoring_mp_save = false;
  bool speed_locked = false;
  bool teams_locked = false;
  bool record_game = false;
  float mp_game_speed = 1.0f;
  int difficulty = 0;                          // low nibble of byte 4
  std::array<std::uint8_t, 8> slot_byte{};     // slots 0..7 (version code in the upper bits)
  std::array<std::uint8_t, 8> team{};          // slots 0..7
  std::string scenario_name;                   // sent for game type 3 only
};

class game_options_block;

// The message's engine fields as the engine's options block holds them, and back (the
// receiver may instead apply them through the application's setters, in the message's
// order: cheats, difficulty, restoring, speed lock, team lock, record game, ..., slot
// bytes, teams, game speed, scenario name).
VORSK_Options_Message_Engine options_message_engine_fields(const game_options_block& block);
void store_options_message_engine_fields(const VORSK_Options_Message_Engine& engine,
                                         game_options_block& block);

constexpr int OPTIONS_MESSAGE_HEADER = 60;

// The message a host sends: the 60-byte header and, for game type 3, the scenario name,
// for game type 0 the map script name (texts without zeros, each cut to 255 bytes).
std::vector<std::uint8_t> pack_game_options_message(const VORSK_Options_Message_Engine& engine,
                                                    const VORSK_Game_Settings& settings);

// What a received message gives. Only the fields the message carries change: slot 8 never
// does, and a message shorter than the header changes nothing (false). A text whose
// announced length runs past the end of the message, or that is not a plain file name,
// arrives empty; the map script name is cut to 20 characters. The receiver applies the
// map size, map type and size again, in that order, as set_game_options does.
bool unpack_game_options_message(std::span<const std::uint8_t> message,
                                 VORSK_Options_Message_Engine& engine,
                                 VORSK_Game_Settings& settings);

// The multiplayer game speed's two-bit code: 1 for 1.0, 3 for 2.0, 2 for any other speed,
// read back as 1.5.
int game_speed_code(float speed);
float game_speed_from_code(int code);
