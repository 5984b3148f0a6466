// The connection to a lobby as the world sends to it: the lobby protocol version, and
// SendGameOptions, which hands a block to the lobby connection the game was launched with
// (the forward), or, without one, keeps every block it was given.
//
// Program-wide: the link lives while the program was started from a lobby (none otherwise).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

struct KVO_Lobby_Link {
  // The version our own lobby speaks: it takes the score report.
  static constexpr int32_t OUR_PROTOCOL = 7;
  // The score report goes out only from protocol version 7 on.
  int32_t protocol_version = 0;
  std::vector<std::vector<uint8_t>> sent;
  std::function<int(const uint8_t* block, size_t length)> forward;
  // 1 when the block was taken.
  int SendGameOptions(const uint8_t* block, size_t length) {
    if (!block) return 0;
    if (forward) return forward(block, length);
    sent.emplace_back(block, block + length);
    return 1;
  }
};

// The active link, or none without a lobby connection.
extern KVO_Lobby_Link* lobby_link;
