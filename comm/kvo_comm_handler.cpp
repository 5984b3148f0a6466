// The communications handler's command path for a game alone.
#include "comm/kvo_comm_handler.h"

#include "app/basegame.h"

KVO_Comm_Handler::KVO_Comm_Handler(int players, basegame* g)
    : game(g), own_queue(std::make_unique<KVO_Command_Queue>(QUEUE_CAPACITY)), queue(own_queue.get()),
      player_count(players) {
  reset();
}

void KVO_Comm_Handler::reset() {
  turn = 4;
  session_state = 3;
  turn_buffer = 2;
  queue->mark_all_taken();
}

bool KVO_Comm_Handler::NewCmnd(const std::uint8_t* bytes, int length, int queue_index) {
  if (!bytes || length <= 0) return true;
  const int t = int(turn + std::uint32_t(turn_buffer));
  queue->add(t, bytes, length, get_my_player_number(), queue->next_sequence(t), queue_index);
  return true;
}

const std::uint8_t* KVO_Comm_Handler::get_next_command(int* length, std::int32_t) {
  last_slot = 0;
  if (session_state == 3 || !multiplayer) return queue->get_next(length, &last_slot);
  return queue->get_next_for_turn(int(turn), length, &last_slot);
}

int KVO_Comm_Handler::do_turn(std::int32_t) {
  // Alone the world steps by the real clock; the session's turns are driven elsewhere.
  return multiplayer ? 0 : -1;
}

int KVO_Comm_Handler::slot_player(int slot) const {
  if (slot < 1 || slot > 8) return -1;
  if (slot_players[std::size_t(slot)]) return slot_players[std::size_t(slot)];
  if (game && game->get_slot_player(slot)) return game->get_slot_player(slot);
  return slot;
}
