// The connection to a lobby as the world sends to it, until lobby sessions are built: the
// lobby protocol version, and SendGameOptions, which keeps every block it was given. It is
// the one place that stands in for the lobby; the lobby session replaces it.
//
// Program-wide: the link lives while the program was started from a lobby (none otherwise).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct KVO_Lobby_Link {
  // The score report goes out only from protocol version 7 on.
  int32_t protocol_version = 0;
  std::vector<std::vector<uint8_t>> sent;
  // 1 when the block was taken.
  int SendGameOptions(const uint8_t* block, size_t length) {
    if (!block) return 0;
    sent.emplace_back(block, block + length);
    return 1;
  }
};

// The active link, or none without a lobby connection.
extern KVO_Lobby_Link* lobby_link;
