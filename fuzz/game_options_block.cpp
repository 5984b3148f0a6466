// The 176-byte game options block as another player sends it: any bytes are applied or
// refused whole, and what is applied keeps the block's rules.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "app/core/game_options_block.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  game_options_block block;
  bool taken = block.receive(std::span<const std::uint8_t>(data, size));
  if (taken != (size == game_options_block::SIZE)) __builtin_trap();
  if (block.byte(game_options_block::CHEAT_OVERRIDE) != 0) __builtin_trap();
  if (block.byte(game_options_block::SPEED_LOCKED) > 1 || block.byte(game_options_block::TEAMS_LOCKED) > 1)
    __builtin_trap();
  if (block.byte(game_options_block::SINGLE_PLAYER) == block.byte(game_options_block::MULTIPLAYER) &&
      block.byte(game_options_block::MULTIPLAYER) <= 1)
    __builtin_trap();
  if (strnlen(block.scenario_name(), game_options_block::SCENARIO_NAME_SIZE) >= game_options_block::SCENARIO_NAME_SIZE)
    __builtin_trap();
  return 0;
}
