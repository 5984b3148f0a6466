// The communications handler: the one object through which every player command reaches
// the world. This is its part for a game alone: the command queue, the turn and its buffer,
// the two entry points of the command path (a new command stored for the current turn plus
// the buffer; the command step's next command in storage order) and which slot may act for
// which players. Sessions, messages and turn timing join it in the same class, under the
// same names.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "comm/kvo_command_queue.h"

class basegame;

class KVO_Comm_Handler {
 public:
  static constexpr int SLOTS = 10;
  static constexpr int QUEUE_CAPACITY = 2000;

  explicit KVO_Comm_Handler(int player_count = 8, basegame* game = nullptr);
  virtual ~KVO_Comm_Handler() = default;
  KVO_Comm_Handler(const KVO_Comm_Handler&) = delete;
  KVO_Comm_Handler& operator=(const KVO_Comm_Handler&) = delete;

  void reset();
  void reset_after_game() { queue->mark_all_taken(); }

  // A new command: alone, stored for the current turn plus the turn buffer with the next
  // sequence number of that turn, as sent by the local player's slot (the third argument
  // only counts in the queue's statistics). Always true.
  virtual bool NewCmnd(const std::uint8_t* bytes, int length, int queue_index = 0);
  // The command step's next command: before the game and alone, the first untaken one in
  // storage order; in a session, the untaken one of the current turn with the lowest key.
  virtual const std::uint8_t* get_next_command(int* length, std::int32_t world_time = 0);
  // The world's step: -1 alone (the world steps by the real clock).
  virtual int do_turn(std::int32_t world_time);

  int get_my_player_number() const { return multiplayer ? local_player : 1; }
  int get_host_player_number() const { return host_player; }
  bool is_host_machine() const { return !multiplayer || host; }

  // ---- what the command step asks of the handler ----
  // The slot that sent the command get_next_command handed out last.
  int last_command_slot() const { return last_slot; }
  // The player a slot plays: the slot table when set, else the game object's, else the
  // slot's own number.
  int slot_player(int slot) const;
  // The host acts for the computer players and nature too (alone the local slot is host).
  bool is_host_slot(int slot) const { return multiplayer ? slot == host_player : slot == get_my_player_number(); }
  bool is_replaying() const { return replaying; }
  bool is_recording() const { return recording; }

  basegame* game = nullptr;
  std::unique_ptr<KVO_Command_Queue> own_queue;
  KVO_Command_Queue* queue = nullptr;
  int player_count;
  bool multiplayer = false, host = false;
  int local_player = 1, host_player = 0;
  int session_state = 3;
  std::uint32_t turn = 4;
  int turn_buffer = 2;
  int save_counter = 0;
  int save_number = 0;
  int last_slot = 0;
  std::array<int, SLOTS> slot_players{};
  // The recorder's state as the command step reads it.
  bool replaying = false, recording = false, follow_view = false;
  int followed_player = 0;
};
