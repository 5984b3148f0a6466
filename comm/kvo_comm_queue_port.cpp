// The handler's turn queue: commands by execution turn, handed out by key.
#include "comm/kvo_comm_queue_port.h"

#include <algorithm>
#include <cstring>

// Keeps commands in a ring whose entries are free while marked taken; new entries start taken, so
// a fresh ring holds nothing. add copies into a free entry, and the two getters mark one taken and
// return its own storage, valid until a later add reuses it. The minimum of 20 keeps the ring's
// size above zero.
Comm_Turn_Queue::Comm_Turn_Queue(int capacity) : entries_(std::size_t(std::max(capacity, 20))) {}

int Comm_Turn_Queue::add(int turn, const std::uint8_t* bytes, int length, int player, int sequence, int) {
  if (length <= 0 || !bytes) return 1;
  // A waiting entry is never overwritten: the ring grows instead.
  if (!entries_[write_].taken) {
    // With all 20 entries waiting the scan ends at 20, the ring grows to 40 and the write goes to
    // entry 20, the first new one.
    std::size_t free_at = entries_.size();
    for (std::size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].taken) {
        free_at = i;
        break;
      }
    if (free_at == entries_.size()) entries_.resize(entries_.size() * 2);
    write_ = free_at;
  }
  Entry& e = entries_[write_];
  write_ = (write_ + 1) % entries_.size();
  e.bytes.assign(bytes, bytes + length);
  e.bytes.push_back(0);
  e.length = length;
  e.turn = turn;
  e.sequence = sequence & 0xFF;
  e.player = player;
  // The sequence stays below 256, so players never overlap: player 2 with sequence 5 gets 2005.
  // Player 0 with sequence 0 gets key 0, which get_next_for_turn passes over.
  e.key = std::uint32_t(e.sequence) + 1000u * std::uint32_t(player);
  e.taken = false;
  return 1;
}

const std::uint8_t* Comm_Turn_Queue::get_next(int* length) {
  for (auto& e : entries_)
    if (!e.taken && e.length) {
      e.taken = true;
      *length = e.length;
      return e.bytes.data();
    }
  return nullptr;
}

const std::uint8_t* Comm_Turn_Queue::get_next_for_turn(int turn, int* length) {
  Entry* best = nullptr;
  for (auto& e : entries_)
    if (!e.taken && e.length && e.key != 0 && e.turn == turn && (!best || e.key < best->key)) best = &e;
  if (!best) return nullptr;
  best->taken = true;
  *length = best->length;
  return best->bytes.data();
}

int Comm_Turn_Queue::next_sequence(int turn) {
  if (turn != last_turn_) {
    last_turn_ = turn;
    sequence_ = 1;
    return 1;
  }
  // A stored 254 returns 254, a stored 255 and the 0 after it both return 0, then it goes on at 1.
  sequence_ = (sequence_ + 1) & 0xFF;
  return sequence_ < 255 ? sequence_ : 0;
}

void Comm_Turn_Queue::mark_all_taken() {
  for (auto& e : entries_) e.taken = true;
}
void Comm_Turn_Queue::mark_player_taken(int player) {
  for (auto& e : entries_)
    if (e.player == player) e.taken = true;
}

bool Comm_Turn_Queue::record_allowed(const std::uint8_t* bytes, int length, int sender, bool from_host) const {
  // Two bytes at least, since byte 1 names the issuer.
  if (length < 2 || length > 3988) return false;
  int issuer = bytes[1];
  return issuer == sender || (issuer == 0 && from_host);
}

int Comm_Turn_Queue::waiting() const {
  return int(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.taken && e.length; }));
}
