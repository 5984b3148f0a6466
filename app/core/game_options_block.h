// The 176-byte game options block: the settings a multiplayer host shares with the other
// players. It is sent as it stands, so it is kept as its wire bytes (little-endian) and
// every accessor reads or writes one field in place.
#pragma once

#include <array>
#include <cstdint>
#include <span>

class game_options_block {
 public:
  static constexpr int SIZE = 176;
  static constexpr int SLOT_COUNT = 9;
  static constexpr int SCENARIO_NAME_SIZE = 128;

  // Field offsets of the wire layout.
  enum Offset {
    GAME_VALUE = 0,        // float
    SCENARIO_GAME = 4,
    SCENARIO_NAME = 5,     // 128 bytes, zero-terminated
    SINGLE_PLAYER = 133,
    MULTIPLAYER = 134,
    MAP_WIDTH = 135,
    MAP_HEIGHT = 136,
    MAP_THIRD = 137,
    CHEATS = 138,
    SETTING_139 = 139,
    SETTING_140 = 140,
    FOG_OF_WAR = 141,
    SETTING_142 = 142,
    NUMBER_PLAYERS = 143,
    CHEAT_OVERRIDE = 144,
    SLOT_VERSIONS = 145,   // 9 bytes
    DIFFICULTY = 154,
    RESTORING_MP_SAVE = 155,
    TEAMS = 156,           // 9 bytes
    SPEED_LOCKED = 165,
    TEAMS_LOCKED = 166,
    MP_GAME_SPEED = 168,   // float
    RECORD_GAME = 172,
  };

  game_options_block() { set_defaults(); }
  void set_defaults();

  std::span<const std::uint8_t, SIZE> bytes() const { return bytes_; }
  std::span<std::uint8_t, SIZE> bytes() { return bytes_; }

  std::uint8_t byte(int offset) const { return bytes_[offset]; }
  void set_byte(int offset, std::uint8_t v) { bytes_[offset] = v; }
  float get_float(int offset) const;
  void set_float(int offset, float v);

  const char* scenario_name() const { return reinterpret_cast<const char*>(&bytes_[SCENARIO_NAME]); }
  // Copies at most 128 characters and terminates at 127.
  void set_scenario_name(const char* name);

  // Applies a received block field by field (see the .cpp); false, changing nothing, when
  // it is not exactly 176 bytes long.
  bool receive(std::span<const std::uint8_t> received);

 private:
  std::array<std::uint8_t, SIZE> bytes_{};
};

// The program version text of a slot's version code: "" for 0, "1.0" ... "1.4c" for 1 to
// 21, "1.X" above.
const char* slot_version_text(int code);
