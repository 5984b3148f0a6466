// The communications handler: the one object through which every player command reaches
// the world. This is its part for a game alone: the command queue, the turn and its buffer,
// the two entry points of the command path (a new command stored for the current turn plus
// the buffer; the command step's next command in storage order) and which slot may act for
// which players. Sessions, messages and turn timing join it in the same class.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "comm/kvo_command_queue.h"

class basegame;

class KVO_Comm_Handler {
 public:
  static constexpr int32_t QUEUE_CAPACITY = 2000;
  enum : int32_t { STATE_BEFORE_GAME = 3, STATE_PAUSED = 4, STATE_RUNNING = 5 };

  explicit KVO_Comm_Handler(int16_t player_count = 8, basegame* game = nullptr);
  virtual ~KVO_Comm_Handler() = default;
  KVO_Comm_Handler(const KVO_Comm_Handler&) = delete;
  KVO_Comm_Handler& operator=(const KVO_Comm_Handler&) = delete;

  void reset();
  void reset_after_game() { queue->mark_all_taken(); }

  // A new command: alone, stored for the current turn plus the turn buffer with the next
  // sequence number of that turn, as sent by the local slot. Always true.
  virtual bool NewCmnd(const uint8_t* bytes, int32_t length, int32_t statistics_player);
  // The command step's next command: alone, the first untaken one in storage order; in a
  // session, the untaken one of the current turn with the lowest key. Gives the slot that
  // sent it.
  virtual const uint8_t* get_next_command(int32_t& length, int32_t& slot);
  // The world's step: -1 alone (the world steps by the real clock).
  virtual int32_t do_turn(uint32_t world_time);

  // Who may act for whom: the slot's own player, and on the host also the computer players
  // and nature. Only the record, the slot and these tables decide, alike on every machine.
  int32_t slot_player(int32_t slot) const;
  bool is_host_slot(int32_t slot) const { return slot == host_player; }
  bool is_replaying() const { return replaying != 0; }
  bool is_recording() const { return recording != 0; }

  basegame* game = nullptr;
  std::unique_ptr<KVO_Command_Queue> queue;
  int32_t multiplayer = 0;
  int32_t host = 1;
  int32_t my_player_number = 1;
  int16_t player_count = 8;
  int32_t host_player = 1;
  int32_t session_state = STATE_BEFORE_GAME;
  uint32_t current_turn = 4;
  uint8_t turn_buffer = 2;
  int32_t save_counter = 0;
  int32_t save_number = 0;
  uint32_t last_command_time = 0;
  // Which player each slot 1 to 8 plays; 0: the game object's slot table decides.
  std::array<int32_t, 10> slot_players{};
  // The recorder's state as the command step reads it.
  int32_t replaying = 0;
  int32_t recording = 0;
  int32_t follow_view = 0;
  int32_t followed_player = 0;
};
