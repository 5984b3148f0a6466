// The synchronisation check: every 40 turns each machine condenses its game state into a
// record, keeps it and sends it to the others; a record that contradicts a kept one (same
// turn, other world time; or same world time, other values) puts the game out of step.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class KVO_Comm_Handler;

class KVO_Comm_Sync_Check {
 public:
  using Record = std::array<std::int32_t, 9>;  // player, world time, turn, field 3, sums x3, status, random
  static constexpr int RING = 55;

  explicit KVO_Comm_Sync_Check(KVO_Comm_Handler* handler) : handler(handler) {}
  void check(std::uint32_t turn, std::int32_t world_time);
  // fields = values 1..8 of the record.
  void add_record(int player, const std::array<std::int32_t, 8>& fields);
  int compare(const Record& r);
  bool is_player_out_of_step(int player, std::uint32_t turn) const;
  int count_agreement(int player, std::uint32_t turn) const;
  void set_random_value(std::int32_t v) { random_value = v; }
  void clear();

  KVO_Comm_Handler* handler;
  int enabled = 1;
  std::uint32_t next_check = 10;
  int interval = 40;
  std::int32_t random_value = 0;
  int new_record = 0, result = 1;
  std::uint32_t mismatch_turn = 0;
  int index = 0;
  std::array<Record, RING> ring{};
  // The state dump made with the latest local record, and whether one was written out.
  std::string dump;
  std::uint32_t dump_turn = 0;
  bool dump_written = false;
};
