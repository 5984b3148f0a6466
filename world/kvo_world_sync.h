// The values of a world that every machine of a game must compute alike after each step, in
// one place for all who compare them: the record peers exchange, the checkpoints of a
// recorded game and the headless runner's line per step. And the state dump that lets two
// machines that went apart find the first object they differ in.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class KVO_Game_World;

struct KVO_World_Sync {
  uint32_t time = 0;
  int32_t random = 0;
  std::array<int32_t, 3> counts{};   // the players' three counts added up
  std::array<int32_t, 3> values{};   // the players' own sync values added up
  // Every player object's id, prototype, exact position, hit points, state and check value.
  int32_t objects = 0;
};

KVO_World_Sync world_sync_values(KVO_Game_World& w);
// The objects' digest and the random value as one value: what a recording's checkpoint and
// the second world value of the peers' record carry.
int32_t world_sync_digest(const KVO_World_Sync& s);

// One line per player (its number, counts and sync values), then one per object (id,
// prototype, position, hit points, state, check value), in id order.
std::string world_state_dump(KVO_Game_World& w);
