// A stand-in for a lobby server, on the lobby side of our lobby connection: it serves each
// game that connects the settings prepared for it, answers the preset request with a preset
// record (or a wrong-size or failed answer, to test the game's checks) and keeps the property
// reports the games send. Used by the lobby tests and the test lobby program.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/lobby_link.h"

struct Test_Lobby_Game {
  std::unique_ptr<platform::Lobby_Channel> channel;
  platform::Dp_Connection settings;
  std::vector<std::uint8_t> preset;  // the answer's data (380 bytes for a proper one)
  std::int32_t preset_result = 0;
  bool settings_sent = false;
  std::vector<std::vector<std::uint8_t>> reports;  // every property set the game sent
  bool settings_written = false;                   // the game wrote back its session settings

  static std::uint32_t u32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
  }
  static void put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
  }

  // Takes in and answers what the game sent; false once it has gone.
  bool serve(int wait_ms = 0) {
    if (!channel) return false;
    const bool open = channel->pump(wait_ms);
    platform::Lobby_Frame f;
    while (channel->next(&f)) {
      if (f.kind == platform::LOBBY_GET_SETTINGS) {
        const auto record = platform::encode_connection(settings);
        channel->send(platform::LOBBY_SETTINGS, 0, record.data(), record.size());
        settings_sent = true;
      } else if (f.kind == platform::LOBBY_SET_SETTINGS) {
        settings_written = true;
      } else if (f.kind == platform::LOBBY_MESSAGE && f.data.size() >= 40) {
        const std::uint32_t type = u32(f.data.data());
        if (type == 7) {  // a property request: the answer carries the request's tag
          std::vector<std::uint8_t> a(48 + preset.size(), 0);
          std::memcpy(a.data() + 24, f.data.data() + 24, 16);
          put32(a.data() + 40, std::uint32_t(preset_result));
          put32(a.data() + 44, std::uint32_t(preset.size()));
          if (!preset.empty()) std::memcpy(a.data() + 48, preset.data(), preset.size());
          channel->send(platform::LOBBY_MESSAGE, 0, a.data(), a.size());
        } else if (type == 5) {
          reports.push_back(f.data);
        }
      }
    }
    return open;
  }
};
