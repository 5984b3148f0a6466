// The synchronisation check: records every 40 turns, kept in a ring and compared.
#include "comm/kvo_comm_sync_check.h"

#include "comm/kvo_comm_handler.h"

// Compares condensed game states between players at fixed turn intervals and tells who differs.
// check builds the local record, and add_record stores it in the ring and runs compare at once;
// check sends the values out after that. A contradiction posts a window message and may have the
// latest dump written. count_agreement and is_player_out_of_step read the same ring without
// changing it.
void KVO_Comm_Sync_Check::check(std::uint32_t turn, std::int32_t world_time) {
  if (!enabled || turn < next_check) return;
  // Steps from the old due turn, not from the current one: with the starting values checks fall
  // due at 10, 50 and 90, and one made late at 53 still leaves 90 as the next.
  next_check += std::uint32_t(interval);
  std::array<std::int32_t, 5> world{};
  world[0] = world_time;
  if (handler->host_record.sync_values) handler->host_record.sync_values(world_time, &world);
  // Record fields 1..8: world time, turn, field 3, the three sums, status word, random value.
  std::array<std::int32_t, 8> f{world_time, std::int32_t(turn), world[0], world[1], world[2], world[3], world[4],
                                random_value};
  // The dump of this very step, so that every machine's dump of a turn found different is
  // of the same world time.
  if (handler->host_record.state_dump) {
    dump = handler->host_record.state_dump();
    dump_turn = turn;
  }
  add_record(handler->get_my_player_number(), f);
  handler->SendChecksum({world_time, random_value, world[0], world[1], world[2], world[3], world[4]});
}

void KVO_Comm_Sync_Check::add_record(int player, const std::array<std::int32_t, 8>& fields) {
  index = index >= RING - 2 ? 0 : index + 1;
  Record& r = ring[std::size_t(index)];
  r[0] = player;
  for (int i = 0; i < 8; ++i) r[std::size_t(i + 1)] = fields[std::size_t(i)];
  // Lets compare run once for this record; a further call without a new record returns the stored
  // result.
  new_record = 1;
  compare(r);
}

int KVO_Comm_Sync_Check::compare(const Record& n) {
  if (!new_record) return result;
  new_record = 0;
  bool mismatch = false;
  for (int i = 1; i < RING; ++i) {
    const Record& r = ring[std::size_t(i)];
    if (&r == &n || r[0] == 0) continue;
    if (r[2] == n[2] && r[1] != n[1]) mismatch = true;
    // Other values contradict only when both turn and world time agree; for the same turn with
    // another world time the line above has already decided.
    if (r[1] == n[1] && r[2] == n[2]) {
      for (int f = 3; f <= 8; ++f)
        if (r[std::size_t(f)] != n[std::size_t(f)]) mismatch = true;
    }
  }
  if (mismatch) {
    handler->post_window_message_param(KVO_WM_COMM_OUT_OF_SYNC, n[2]);
    mismatch_turn = std::uint32_t(n[2]);
    result = 0;
    // One dump is written until clear resets the flag, however many mismatches follow.
    if (!dump_written && !dump.empty() && handler->host_record.write_state_dump) {
      dump_written = true;
      handler->host_record.write_state_dump(dump_turn, dump);
    }
  } else {
    result = 1;
  }
  return result;
}

int KVO_Comm_Sync_Check::count_agreement(int player, std::uint32_t turn) const {
  const Record* mine = nullptr;
  for (int i = 1; i < RING; ++i)
    if (ring[std::size_t(i)][0] == player && ring[std::size_t(i)][2] == std::int32_t(turn)) mine = &ring[std::size_t(i)];
  if (!mine) return -1;
  int agree = 0;
  for (int i = 1; i < RING; ++i) {
    const Record& r = ring[std::size_t(i)];
    if (&r == mine || r[0] == 0 || r[0] == player || r[2] != std::int32_t(turn)) continue;
    bool same = true;
    for (int f = 1; f <= 8; ++f) same = same && r[std::size_t(f)] == (*mine)[std::size_t(f)];
    agree += same ? 1 : 0;
  }
  return agree;
}

bool KVO_Comm_Sync_Check::is_player_out_of_step(int player, std::uint32_t turn) const {
  const Record* mine = nullptr;
  for (int i = 1; i < RING; ++i)
    if (ring[std::size_t(i)][0] == player && ring[std::size_t(i)][2] == std::int32_t(turn)) mine = &ring[std::size_t(i)];
  if (!mine) return false;
  int agree = 0, disagree = 0;
  for (int i = 1; i < RING; ++i) {
    const Record& r = ring[std::size_t(i)];
    if (&r == mine || r[0] == 0 || r[0] == player || r[2] != std::int32_t(turn)) continue;
    bool same = true;
    for (int f = 1; f <= 8; ++f) same = same && r[std::size_t(f)] == (*mine)[std::size_t(f)];
    (same ? agree : disagree)++;
  }
  int connected = 0;
  for (int p = 1; p <= handler->player_count; ++p) connected += handler->comm_state[std::size_t(p)] == 2;
  // No verdict until every other connected player's record for the turn is in. With four
  // connected, three are needed: two against one puts the player out of step, while a tie does
  // not.
  if (agree + disagree < connected - 1) return false;
  return disagree > agree;
}

void KVO_Comm_Sync_Check::clear() {
  for (auto& r : ring) r.fill(0);
  index = 0;
  new_record = 0;
  result = 1;
  dump.clear();
  dump_written = false;
}
