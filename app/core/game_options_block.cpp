// The game options block: start values, field access and the receiving rules.
#include "app/core/game_options_block.h"

#include <bit>
#include <cstring>

// Keeps the settings as raw little-endian bytes and changes single fields at their offsets. A new
// block is zeroed and then given its nonzero start values, with floats going through set_float so
// that the byte order does not depend on the machine. A block from another player passes through
// receive, which copies named fields, derives or normalises a few and leaves the rest at their
// local values.
void game_options_block::set_defaults() {
  bytes_.fill(0);
  set_float(GAME_VALUE, 2.0f);
  bytes_[SINGLE_PLAYER] = 1;
  bytes_[MULTIPLAYER] = 0;
  bytes_[MAP_WIDTH] = 96;
  bytes_[MAP_HEIGHT] = 96;
  bytes_[MAP_THIRD] = 8;
  bytes_[SETTING_139] = 2;
  bytes_[SETTING_140] = 1;
  bytes_[FOG_OF_WAR] = 1;
  bytes_[SETTING_142] = 1;
  bytes_[NUMBER_PLAYERS] = 4;
  bytes_[DIFFICULTY] = 2;
  for (int i = 0; i < SLOT_COUNT; ++i) bytes_[TEAMS + i] = 1;
  set_float(MP_GAME_SPEED, 1.5f);
}

float game_options_block::get_float(int offset) const {
  std::uint32_t u = std::uint32_t(bytes_[offset]) | std::uint32_t(bytes_[offset + 1]) << 8 |
                    std::uint32_t(bytes_[offset + 2]) << 16 | std::uint32_t(bytes_[offset + 3]) << 24;
  return std::bit_cast<float>(u);
}

void game_options_block::set_float(int offset, float v) {
  // The float's bit pattern is stored low byte first: 1.5f is 0x3FC00000 and becomes 00 00 C0 3F.
  std::uint32_t u = std::bit_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) bytes_[offset + i] = std::uint8_t(u >> (8 * i));
}

void game_options_block::set_scenario_name(const char* name) {
  char* dst = reinterpret_cast<char*>(&bytes_[SCENARIO_NAME]);
  std::memset(dst, 0, SCENARIO_NAME_SIZE);
  // Copying at most 127 bytes leaves the last byte zero from the memset, so the field always ends
  // inside its 128 bytes.
  if (name) std::memcpy(dst, name, strnlen(name, SCENARIO_NAME_SIZE - 1));
}

bool game_options_block::receive(std::span<const std::uint8_t> in) {
  // The length is tested before any write, so a refused block changes nothing, and every offset
  // below is in range.
  if (in.size() != SIZE) return false;
  std::memcpy(&bytes_[GAME_VALUE], &in[GAME_VALUE], 4);
  // The scenario name: at most 128 characters, terminated at 127, nothing after its end.
  char name[SCENARIO_NAME_SIZE + 1] = {};
  std::memcpy(name, &in[SCENARIO_NAME], SCENARIO_NAME_SIZE);
  set_scenario_name(name);
  // Both player-count flags follow the received multiplayer flag.
  bytes_[MULTIPLAYER] = in[MULTIPLAYER];
  bytes_[SINGLE_PLAYER] = in[MULTIPLAYER] ? 0 : 1;
  for (int o : {MAP_WIDTH, MAP_HEIGHT, MAP_THIRD, CHEATS, SETTING_139, SETTING_140, FOG_OF_WAR,
                SETTING_142, NUMBER_PLAYERS, DIFFICULTY, RESTORING_MP_SAVE, RECORD_GAME})
    bytes_[o] = in[o];
  bytes_[CHEAT_OVERRIDE] = 0;  // never taken from another player
  std::memcpy(&bytes_[MP_GAME_SPEED], &in[MP_GAME_SPEED], 4);
  // Any nonzero lock byte is stored as 1.
  bytes_[SPEED_LOCKED] = in[SPEED_LOCKED] ? 1 : 0;
  bytes_[TEAMS_LOCKED] = in[TEAMS_LOCKED] ? 1 : 0;
  for (int i = 0; i < SLOT_COUNT; ++i) {
    bytes_[SLOT_VERSIONS + i] = in[SLOT_VERSIONS + i];
    bytes_[TEAMS + i] = in[TEAMS + i];
  }
  return true;
}

const char* slot_version_text(int code) {
  static const char* const TEXTS[] = {"",     "1.0",  "1.0a", "1.0b", "1.0c", "1.0d",
                                      "1.1",  "1.1a", "1.1b", "1.1c", "1.2",  "1.2a",
                                      "1.2b", "1.2c", "1.3",  "1.3a", "1.3b", "1.3c",
                                      "1.4",  "1.4a", "1.4b", "1.4c"};
  // Negative codes must leave here, since the next test would let them index the table.
  if (code < 0) return "";
  if (code <= 21) return TEXTS[code];
  return "1.X";
}
