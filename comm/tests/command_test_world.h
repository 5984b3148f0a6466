// The comm tests' game: the players' small game-layer world with the real game command
// object, whose communications handler keeps a copy of every record handed to it, on the
// manual clock.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "comm/kvo_comm_handler.h"
#include "comm/kvo_command.h"
#include "platform/clock.h"
#include "world/tests/player_test_world.h"

namespace command_test {

class Capture_Handler : public KVO_Comm_Handler {
 public:
  using KVO_Comm_Handler::KVO_Comm_Handler;
  bool NewCmnd(const uint8_t* bytes, int length, int statistics_player) override {
    sent.emplace_back(bytes, bytes + length);
    statistics.push_back(statistics_player);
    return KVO_Comm_Handler::NewCmnd(bytes, length, statistics_player);
  }
  std::vector<std::vector<uint8_t>> sent;
  std::vector<int32_t> statistics;
};

struct Game : player_test::World {
  std::unique_ptr<Capture_Handler> handler;
  std::unique_ptr<VORSK_Command> real;

  void SetUp() override {
    player_test::World::SetUp();
    platform::use_manual_clock(100000);
    handler = std::make_unique<Capture_Handler>(8, nullptr);
    real = std::make_unique<VORSK_Command>(world.get(), game.get(), handler.get());
    world->command = real.get();
    world->local_player = 1;
  }
  void TearDown() override {
    world->command = nullptr;
    player_test::World::TearDown();
    real.reset();
  }
  VORSK_Command& cmd() { return *real; }
  // Runs the command step: every waiting record, checked and executed.
  int step() { return real->do_commands(); }
  const std::vector<uint8_t>& last() { return handler->sent.back(); }
  // A record queued as if the slot had sent it.
  void queue(const std::vector<uint8_t>& r, int32_t slot = 1) {
    handler->queue->add(6, r.data(), int32_t(r.size()), slot, handler->queue->next_sequence(6), -1);
  }
};

}  // namespace command_test
