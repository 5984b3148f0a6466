// A small deterministic world driven by a communications handler, as the game's world
// update drives it: ask the turn driver for a step, run the due commands, step. Every player
// owns a few units that walk to targets its commands set, the computer player (0) a few that
// only the host's orders move, and the world draws from its own generator every step, so any difference in commands, their order or the steps shows in the
// synchronisation records. Used by the in-process lockstep tests and the peer program.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "comm/kvo_comm_handler.h"
#include "platform/clock.h"

struct Lockstep_World {
  struct Unit {
    int owner;
    std::int32_t x, y, tx, ty;
  };
  static constexpr int UNITS_PER_PLAYER = 3;
  static constexpr std::uint8_t MOVE = 3;  // {code, player, unit, 0, int16 x, int16 y}

  explicit Lockstep_World(int players) {
    for (int p = 1; p <= players; ++p)
      for (int u = 0; u < UNITS_PER_PLAYER; ++u) units.push_back(Unit{p, 10 * p, 10 * u, 10 * p, 10 * u});
    for (int u = 0; u < UNITS_PER_PLAYER; ++u) computer.push_back(Unit{0, 5, 10 * u, 5, 10 * u});
  }

  static std::vector<std::uint8_t> move_record(int player, int unit, int x, int y) {
    return {MOVE, std::uint8_t(player), std::uint8_t(unit), 0, std::uint8_t(x), std::uint8_t(x >> 8),
            std::uint8_t(y), std::uint8_t(y >> 8)};
  }

  // This world's records name their issuer in byte 1: a slot issues only its own (0, the
  // world's own, only from the host).
  static bool record_check(const std::uint8_t* r, int length, int sender, bool from_host) {
    return length == 8 && (r[1] == sender || (r[1] == 0 && from_host));
  }

  // `host_slot`: the slot is the host as this machine knows it, which alone acts for the
  // computer player, as the game's command step judges.
  void execute(const std::uint8_t* r, int length, int slot, bool host_slot) {
    ++commands;
    if (length == 8 && r[0] == MOVE && r[1] == 0 && host_slot && r[2] < UNITS_PER_PLAYER) {
      Unit& u = computer[std::size_t(r[2])];
      u.tx = std::int16_t(r[4] | r[5] << 8);
      u.ty = std::int16_t(r[6] | r[7] << 8);
      ++computer_moves;
      mix ^= std::uint32_t(r[2] * 131 + u.tx * 5 + u.ty) + (mix << 3);
      return;
    }
    if (length != 8 || r[0] != MOVE || r[1] != slot) return;
    std::size_t i = std::size_t((r[1] - 1) * UNITS_PER_PLAYER + r[2]);
    // A player moves only its own units.
    if (r[2] >= UNITS_PER_PLAYER || r[1] < 1 || i >= units.size() || units[i].owner != r[1]) return;
    units[i].tx = std::int16_t(r[4] | r[5] << 8);
    units[i].ty = std::int16_t(r[6] | r[7] << 8);
    mix ^= std::uint32_t(r[1] * 7919 + r[2] * 31 + units[i].tx * 3 + units[i].ty) + (mix << 3);
  }

  void step(int ms) {
    world_time += ms;
    ++steps;
    random = random * 1103515245u + 12345u;
    for (auto* all : {&units, &computer})
      for (auto& u : *all) {
        u.x += (u.tx > u.x) - (u.tx < u.x);
        u.y += (u.ty > u.y) - (u.ty < u.y);
      }
  }

  // field 3, the three sums and the status word of a synchronisation record.
  std::array<std::int32_t, 5> sync_values() const {
    std::int32_t sx = 0, sy = 0;
    for (auto& u : units) sx += u.x * u.owner, sy += u.y * u.owner;
    for (auto& u : computer) sx += u.x * 9, sy += u.y * 9;
    return {world_time + std::int32_t(steps), sx, sy, std::int32_t(mix & 0x7FFFFFFF), std::int32_t(commands)};
  }

  std::vector<Unit> units, computer;
  std::int32_t world_time = 0;
  std::uint32_t steps = 0, commands = 0, mix = 0, computer_moves = 0;
  std::uint32_t random = 12345;
};

// One machine: handler and world, and a seeded script of commands for its own units.
struct Lockstep_Peer {
  struct Sync_Line {
    std::uint32_t turn;
    std::array<std::int32_t, 6> values;  // world time, field 3, sums, status
    std::uint32_t random;
    bool operator==(const Sync_Line&) const = default;
  };

  Lockstep_Peer(int players, std::uint32_t script_seed, KVO_Comm_Host host = {})
      : world(players), script(script_seed ? script_seed : 1) {
    host.sync_values = [this](std::int32_t wt, std::array<std::int32_t, 5>* out) {
      *out = world.sync_values();
      Sync_Line l{handler->turn, {wt, (*out)[0], (*out)[1], (*out)[2], (*out)[3], (*out)[4]}, world.random};
      lines.push_back(l);
    };
    auto vote = host.open_vote;
    host.open_vote = [this, vote] {
      ++votes;
      if (vote) vote();
    };
    auto post = host.post;
    host.post = [this, post](int code, std::int32_t p) {
      notices.emplace_back(code, p);
      if (post) post(code, p);
    };
    handler = std::make_unique<KVO_Comm_Handler>(host, players, std::array<std::uint32_t, 4>{0x534B4152u, 1, 2, 3});
    handler->record_check = Lockstep_World::record_check;
  }

  // One pass of the world update; true when the world stepped.
  bool frame() {
    handler->sync->set_random_value(std::int32_t(world.random & 0x7FFFFFFF));
    int s = handler->do_turn(world.world_time);
    if (s <= 0) return false;
    int length = 0;
    while (const std::uint8_t* r = handler->get_next_command(&length))
      if (!other_command || !other_command(r, length, handler->last_command_slot()))
        world.execute(r, length, handler->last_command_slot(), handler->is_host_slot(handler->last_command_slot()));
    world.step(s);
    if (scripted && handler->turn != last_issue_turn && handler->turn > 4 && handler->session_state == 5) {
      last_issue_turn = handler->turn;
      script = script * 1664525u + 1013904223u;
      if ((script >> 24) % 3 != 0) {
        int unit = int((script >> 8) % Lockstep_World::UNITS_PER_PLAYER);
        auto r = Lockstep_World::move_record(handler->local_player, unit, int((script >> 12) % 200),
                                             int((script >> 4) % 200));
        handler->NewCmnd(r.data(), int(r.size()));
        ++issued;
      }
      // The host plays the computer player: an order every other turn.
      if (computer_player && handler->host && handler->turn % 2 == 0) {
        auto r = Lockstep_World::move_record(0, int(script >> 20) % Lockstep_World::UNITS_PER_PLAYER,
                                             int((script >> 9) % 200), int((script >> 3) % 200));
        handler->NewCmnd(r.data(), int(r.size()));
        ++computer_issued;
      }
    }
    return true;
  }

  int count(int code) const {
    int n = 0;
    for (auto& [c, p] : notices) n += c == code;
    return n;
  }

  // The synchronisation lines as text, one a line.
  std::string sync_text() const {
    std::string out;
    char line[160];
    for (auto& l : lines) {
      std::snprintf(line, sizeof line, "%u %d %d %d %d %d %d %u\n", l.turn, l.values[0], l.values[1], l.values[2],
                    l.values[3], l.values[4], l.values[5], l.random);
      out += line;
    }
    return out;
  }

  Lockstep_World world;
  std::unique_ptr<KVO_Comm_Handler> handler;
  std::vector<Sync_Line> lines;
  std::vector<std::pair<int, std::int32_t>> notices;
  std::uint32_t script;
  std::uint32_t last_issue_turn = 0;
  int issued = 0, computer_issued = 0;
  int votes = 0;
  bool scripted = true;  // the seeded script of commands runs
  bool computer_player = false;  // the host also orders the computer player's units
  // A command the world does not know (true: taken), as a test's own executor.
  std::function<bool(const std::uint8_t* record, int length, int slot)> other_command;
};
