// The command queue: copies of command records with the turn they are to run in, until the
// command step takes them. Entries live in a ring; a ring full of waiting commands grows
// instead of overwriting one, and commands of equal key come out in the order they were
// stored (a running store counter), never by ring index, so every machine agrees after the
// ring wraps. Also the per-turn sequence numbers and the per-player statistics.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class KVO_Command_Queue {
 public:
  struct Entry {
    uint32_t key = 0;          // sequence + 1000 x player; the turn look-up skips key 0
    int32_t turn = 0;
    uint8_t sequence = 0;
    std::vector<uint8_t> bytes;   // length + 1 bytes, the last one zero
    int32_t player = 0;
    int32_t length = 0;        // 0: the entry is empty
    int32_t taken = -1;        // -1 waiting, 1 handed out
    uint64_t stored = 0;       // the store counter when it was stored
  };
  struct Peak {
    int32_t count = 0, player = -1, turn = -1;
  };

  explicit KVO_Command_Queue(int32_t capacity);

  // Stores a copy; always 1. The statistics player 1 to 8 is counted, others not.
  int add(int32_t turn, const uint8_t* bytes, int32_t length, int32_t player, int32_t sequence,
          int32_t statistics_player);
  int add_command(int32_t turn, const uint8_t* bytes, int32_t length, int32_t player, int32_t sequence,
                  int32_t statistics_player) {
    return add(turn, bytes, length, player, sequence, statistics_player);
  }
  // The first waiting command in storage order, whatever its turn; none when none waits.
  // The player that sent it goes to player.
  const uint8_t* get_next(int* length, int* player = nullptr);
  // The waiting command of the turn with the smallest key (storage order among equal keys).
  const uint8_t* get_next_for_turn(int turn, int* length, int* player = nullptr);
  int next_sequence(int turn);
  void mark_all_taken();
  void mark_player_taken(int32_t player);
  float get_average_commands(int32_t index) const;
  Peak get_peak_commands() const { return peak_; }
  // Accepts only a capacity at least as large as the current one.
  bool grow(int32_t capacity);

  int32_t capacity() const { return capacity_; }
  int32_t waiting() const;
  const Entry& entry(int32_t i) const { return entries_.at(size_t(i)); }

 private:
  void clear(Entry& e);
  int32_t last_stored_ = 0;
  int32_t capacity_ = 0;
  int32_t last_turn_ = -1;
  uint8_t sequence_ = 1;
  std::vector<Entry> entries_;   // capacity + 1; the last is never written
  int32_t write_ = 0;
  uint64_t store_counter_ = 0;
  std::array<std::array<int32_t, 4>, 8> counters_{};
  int32_t counter_index_ = 0;
  Peak peak_;
};
