// Several communications handlers in one process on the session service's hub and the
// manual clock: a host, clients that join it by address, the game started, then frames of the
// world update on every machine.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/session.h"
#include "testing/lockstep_peer.h"

class Comm_Fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::use_manual_clock(5000);
    platform::set_net_timeout_for_tests(3000);
  }
  void TearDown() override {
    peers.clear();
    platform::set_net_faults_for_tests(nullptr);
    platform::set_net_timeout_for_tests(0);
  }

  KVO_Comm_Handler& h(int i) { return *peers[std::size_t(i)]->handler; }

  // Host and n - 1 clients in the pregame; every client has its number.
  void open_session(int n, int slots = 8) {
    for (int i = 0; i < n; ++i) {
      peers.push_back(std::make_unique<Lockstep_Peer>(slots, 100 + std::uint32_t(i)));
      auto& c = h(i);
      c.set_service_guid(platform::DPSPGUID_HUB);
      c.set_my_player_name("p" + std::to_string(i));
      if (i == 0) {
        ASSERT_EQ(c.open_connection(false, nullptr), 0);
        ASSERT_EQ(c.host_session(platform::Dp_Guid{{7, 7, 7, 7}}, 1, false), 0);
      } else {
        std::string address = "127.0.0.1:" + std::to_string(h(0).get_dp_interface()->local_port());
        ASSERT_EQ(c.open_connection(false, &address), 0);
        ASSERT_EQ(c.join_session(h(0).instance_guid), 0);
      }
      poll(3);
    }
    for (int r = 0; r < 400 && !numbered(n); ++r) poll();
    for (int i = 1; i < n; ++i) ASSERT_EQ(h(i).local_player, i + 1) << "client " << i;
  }

  // One more machine asks the host to join; its handler, after a few rounds.
  KVO_Comm_Handler& join_one_more(int slots, std::uint32_t seed) {
    peers.push_back(std::make_unique<Lockstep_Peer>(slots, seed));
    KVO_Comm_Handler& c = *peers.back()->handler;
    c.set_service_guid(platform::DPSPGUID_HUB);
    std::string address = "127.0.0.1:" + std::to_string(h(0).get_dp_interface()->local_port());
    EXPECT_EQ(c.open_connection(false, &address), 0);
    EXPECT_EQ(c.join_session(h(0).instance_guid), 0);
    poll(5);
    return c;
  }

  bool numbered(int n) {
    for (int i = 1; i < n; ++i)
      if (h(i).local_player != i + 1) return false;
    return true;
  }

  void start(int n, int slots = 8) {
    open_session(n, slots);
    h(0).start_game();
    for (auto& p : peers) ASSERT_TRUE(p->handler->session_state == 5 || p.get() != peers[0].get());
  }

  // Rounds of the pregame upkeep, 50 ms apart.
  void poll(int rounds = 1) {
    for (int r = 0; r < rounds; ++r) {
      platform::advance_manual_time(50);
      for (auto& p : peers)
        if (alive(p.get()) && p->handler->pump_pregame()) p->handler->poll_messages();
    }
  }

  bool alive(const Lockstep_Peer* p) const {
    for (auto* d : dead)
      if (d == p) return false;
    return true;
  }

  // Frames of 10 ms on every living machine until every one has reached the turn (or
  // the time runs out); false when the time ran out.
  bool run_to_turn(std::uint32_t turn, platform::Millis limit_ms = 2000000) {
    for (platform::Millis t = 0; t < limit_ms; t += 10) {
      bool all = true;
      for (auto& p : peers)
        if (alive(p.get()) && p->handler->turn < turn) all = false;
      if (all) return true;
      platform::advance_manual_time(10);
      for (auto& p : peers)
        if (alive(p.get())) p->frame();
    }
    return false;
  }

  void run_for(platform::Millis ms) {
    for (platform::Millis t = 0; t < ms; t += 10) {
      platform::advance_manual_time(10);
      for (auto& p : peers)
        if (alive(p.get())) p->frame();
    }
  }

  // Every living machine made the same synchronisation records.
  void expect_equal_records() {
    const Lockstep_Peer* first = nullptr;
    for (auto& p : peers) {
      if (!alive(p.get())) continue;
      EXPECT_EQ(p->count(KVO_WM_COMM_OUT_OF_SYNC), 0);
      if (!first) {
        first = p.get();
        continue;
      }
      EXPECT_EQ(p->sync_text(), first->sync_text());
    }
  }

  std::vector<std::unique_ptr<Lockstep_Peer>> peers;
  std::vector<const Lockstep_Peer*> dead;
};
