// The command queue's ring, its two hand-out orders and its statistics.
#include "comm/kvo_command_queue.h"

#include <algorithm>
#include <cstring>

// The capacity must be 0 before grow is called, since grow refuses anything smaller than the
// current one. The minimum also keeps the doubling in add working: a capacity of 0 would stay 0.
KVO_Command_Queue::KVO_Command_Queue(int32_t capacity) {
  capacity_ = 0;
  grow(std::max(capacity, 20));
}

void KVO_Command_Queue::clear(Entry& e) { e = Entry{}; }

int KVO_Command_Queue::add(int32_t turn, const uint8_t* bytes, int32_t length, int32_t player, int32_t sequence,
                           int32_t statistics_player) {
  if (length < 0) length = 0;
  // A ring whose every entry still waits doubles rather than drop an order.
  if (waiting() >= capacity_) grow(capacity_ * 2);
  // Skip entries that still wait: only handed-out or empty ones are reused.
  int32_t p = write_;
  // The growth above guarantees a reusable entry, and tries limits the search to one round of the
  // ring. An entry of length 0 counts as empty, so a record stored with no bytes is never handed
  // out and its place is free again.
  for (int32_t tries = 0; tries < capacity_ && entries_[size_t(p)].length && entries_[size_t(p)].taken != 1; ++tries)
    p = p + 1 == capacity_ ? 0 : p + 1;
  write_ = p + 1 == capacity_ ? 0 : p + 1;
  Entry& e = entries_[size_t(p)];
  clear(e);
  // One byte more than the record, zero, so a text at its end is always terminated.
  e.bytes.assign(size_t(length) + 1, 0);
  if (length && bytes) std::memcpy(e.bytes.data(), bytes, size_t(length));
  e.length = length;
  e.sequence = uint8_t(sequence);
  e.turn = turn;
  e.player = player;
  // The sequence has been cut to a byte, at most 255, so the ranges of two players cannot overlap:
  // player 2 with sequence 7 gives 2007, and player 3 starts at 3000.
  e.key = uint32_t(e.sequence) + 1000u * uint32_t(player);
  e.taken = -1;
  e.stored = ++store_counter_;
  if (statistics_player >= 1 && statistics_player <= 8) {
    int32_t& c = counters_[size_t(statistics_player - 1)][size_t(counter_index_)];
    ++c;
    // The strict comparison keeps the earliest player and turn that reached a given peak.
    if (c > peak_.count) peak_ = {c, statistics_player, turn};
  }
  last_stored_ = p;
  return 1;
}

// Scans the whole ring for the smallest store counter, because ring order stops matching storage
// order once places are reused. The returned bytes belong to the entry and stay valid only until a
// later add reuses it, so they must be used or copied before then.
const uint8_t* KVO_Command_Queue::get_next(int* length, int* player) {
  Entry* best = nullptr;
  for (int32_t i = 0; i < capacity_; ++i) {
    Entry& e = entries_[size_t(i)];
    if (e.length && e.taken != 1 && (!best || e.stored < best->stored)) best = &e;
  }
  if (!best) return nullptr;
  best->taken = 1;
  if (length) *length = best->length;
  if (player) *player = best->player;
  return best->bytes.data();
}

// Sorts by player first and then by sequence: keys 2001, 1002 and 1001 of one turn come out as
// 1001, 1002, 2001. The returned pointer has the same limited life as that of get_next.
const uint8_t* KVO_Command_Queue::get_next_for_turn(int turn, int* length, int* player) {
  Entry* best = nullptr;
  for (int32_t i = 0; i < capacity_; ++i) {
    Entry& e = entries_[size_t(i)];
    if (!e.key || !e.length || e.taken == 1 || e.turn != turn) continue;
    if (!best || e.key < best->key || (e.key == best->key && e.stored < best->stored)) best = &e;
  }
  if (!best) return nullptr;
  best->taken = 1;
  if (length) *length = best->length;
  if (player) *player = best->player;
  return best->bytes.data();
}

// A turn's first number is 1, then 2 and so on up to 254; the next two calls both return 0, and
// then 1 follows again. Numbers can thus repeat within a long turn, and the store counter settles
// equal keys.
int KVO_Command_Queue::next_sequence(int turn) {
  if (turn != last_turn_) {
    last_turn_ = turn;
    sequence_ = 1;
    return 1;
  }
  ++sequence_;   // wraps from 255 to 0
  return sequence_ < 255 ? sequence_ : 0;
}

// Marks the entries without clearing them, so bytes already handed out stay readable until add
// reuses their place.
void KVO_Command_Queue::mark_all_taken() {
  for (int32_t i = 0; i < capacity_; ++i)
    if (entries_[size_t(i)].length) entries_[size_t(i)].taken = 1;
}

void KVO_Command_Queue::mark_player_taken(int32_t player) {
  for (int32_t i = 0; i < capacity_; ++i) {
    Entry& e = entries_[size_t(i)];
    if (e.length && e.taken != 1 && e.player == player) e.taken = 1;
  }
}

float KVO_Command_Queue::get_average_commands(int32_t index) const {
  if (index < 0 || index >= 8) return 0;
  const auto& c = counters_[size_t(index)];
  return float(c[0] + c[1] + c[2] + c[3]) / 4.0f;
}

bool KVO_Command_Queue::grow(int32_t capacity) {
  if (capacity < capacity_) return false;
  // The added entries have length 0 and are therefore free at once.
  entries_.resize(size_t(capacity) + 1);   // entries keep their indexes
  capacity_ = capacity;
  return true;
}

// Counted afresh on each call rather than kept as a running total, so the marking methods have no
// counter to maintain.
int32_t KVO_Command_Queue::waiting() const {
  int32_t n = 0;
  for (int32_t i = 0; i < capacity_; ++i) n += entries_[size_t(i)].length && entries_[size_t(i)].taken != 1;
  return n;
}
