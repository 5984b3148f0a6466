// What the communications handler needs of the command queue, as a small interface: the
// handler stores every command it sends or receives for its execution turn and hands the due
// ones to the world's command step. The queue of the command object implements it; until it
// is in the tree, Comm_Turn_Queue below does.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class KVO_Comm_Queue_Port {
 public:
  virtual ~KVO_Comm_Queue_Port() = default;
  // Stores a copy for `turn`; key = sequence + 1000 x player. Statistics player 1..8 counts.
  virtual int add(int turn, const std::uint8_t* bytes, int length, int player, int sequence, int stat_player) = 0;
  // The first waiting command in storage order, marked taken; null when none.
  virtual const std::uint8_t* get_next(int* length) = 0;
  // The waiting command of `turn` with the smallest non-zero key, marked taken; null when none.
  virtual const std::uint8_t* get_next_for_turn(int turn, int* length) = 0;
  // The per-turn sequence number of the next command of `turn`: 1, 2, ..., 254, 0, 0, 1, ...
  virtual int next_sequence(int turn) = 0;
  virtual void mark_all_taken() = 0;
  virtual void mark_player_taken(int player) = 0;
  // Whether the bytes are a command record a slot may send: its length fits its code and
  // its issuing player is `sender` (0 only when `from_host`). The handler drops others.
  virtual bool record_allowed(const std::uint8_t* bytes, int length, int sender, bool from_host) const = 0;
};

// The queue as the handler uses it: a ring of `capacity` entries that grows instead of
// overwriting a waiting command (a lost order would put the machines out of step).
class Comm_Turn_Queue final : public KVO_Comm_Queue_Port {
 public:
  explicit Comm_Turn_Queue(int capacity);
  int add(int turn, const std::uint8_t* bytes, int length, int player, int sequence, int stat_player) override;
  const std::uint8_t* get_next(int* length) override;
  const std::uint8_t* get_next_for_turn(int turn, int* length) override;
  int next_sequence(int turn) override;
  void mark_all_taken() override;
  void mark_player_taken(int player) override;
  bool record_allowed(const std::uint8_t* bytes, int length, int sender, bool from_host) const override;
  int waiting() const;

 private:
  struct Entry {
    std::uint32_t key = 0;
    int turn = 0;
    int sequence = 0;
    int player = 0;
    bool taken = true;
    std::vector<std::uint8_t> bytes;  // length + 1, the extra byte zero
    int length = 0;
  };
  std::vector<Entry> entries_;
  std::size_t write_ = 0;
  int last_turn_ = -1;
  int sequence_ = 1;
};
