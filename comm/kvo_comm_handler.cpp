// The communications handler's command path for a game alone.
#include "comm/kvo_comm_handler.h"

#include "app/basegame.h"

KVO_Comm_Handler::KVO_Comm_Handler(int16_t players, basegame* g)
    : game(g), queue(std::make_unique<KVO_Command_Queue>(QUEUE_CAPACITY)), player_count(players) {
  reset();
}

void KVO_Comm_Handler::reset() {
  current_turn = 4;
  session_state = STATE_BEFORE_GAME;
  turn_buffer = 2;
  queue->mark_all_taken();
}

bool KVO_Comm_Handler::NewCmnd(const uint8_t* bytes, int32_t length, int32_t statistics_player) {
  if (!bytes || length <= 0) return true;
  const int32_t turn = int32_t(current_turn + turn_buffer);
  queue->add(turn, bytes, length, my_player_number, queue->next_sequence(turn), statistics_player);
  return true;
}

const uint8_t* KVO_Comm_Handler::get_next_command(int32_t& length, int32_t& slot) {
  length = 0;
  slot = 0;
  const uint8_t* r = multiplayer && session_state != STATE_BEFORE_GAME
                         ? queue->get_next_for_turn(int32_t(current_turn), length, &slot)
                         : queue->get_next(length, &slot);
  return r;
}

int32_t KVO_Comm_Handler::do_turn(uint32_t) {
  // Alone the world steps by the real clock; the session's turns are driven elsewhere.
  return multiplayer ? 0 : -1;
}

int32_t KVO_Comm_Handler::slot_player(int32_t slot) const {
  if (slot < 1 || slot > 8) return -1;
  if (slot_players[size_t(slot)]) return slot_players[size_t(slot)];
  if (game && game->get_slot_player(slot)) return game->get_slot_player(slot);
  return slot;   // alone and unset: the slot plays the player of its number
}
