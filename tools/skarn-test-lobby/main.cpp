// A stand-in lobby for trying and testing lobby launches on one machine: it starts copies of
// the game with "LOBBY", the first to host and the others to join, serves each its
// connection settings and a preset record, and prints every report a game sends it.
//
//   skarn-test-lobby [--players N] [--seconds S] [--map-size M]
//                    [--restore FILE --session-name NAME --claims C1,C2,...] -- program [arguments...]
//
// With --restore the lobby restores a multiplayer saved game: every preset names FILE, the
// session has the given name (the restore form the games decode) and game i's long name is
// the i-th claim ("2Y": saved player 2, the file wanted). Each game is told its place in the
// order in SKARN_TEST_LOBBY_GAME (1 the host).
//
// It ends when every game has ended or the time is up (the games are then ended), with
// status 0 when every game sent at least one report.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/process.h"
#include "testing/test_lobby.h"

int main(int argc, char** argv) {
  int players = 2, seconds = 60, map_size = 2;
  std::string restore_file, session_name = "Lobby game";
  std::vector<std::string> claims;
  int at = 1;
  for (; at < argc && std::strcmp(argv[at], "--") != 0; ++at) {
    auto number = [&](int* out) {
      if (at + 1 >= argc) return false;
      char* end = nullptr;
      const long v = std::strtol(argv[++at], &end, 10);
      if (*end || v < 1 || v > 3600) return false;
      *out = int(v);
      return true;
    };
    auto text = [&](std::string* out) {
      if (at + 1 >= argc) return false;
      *out = argv[++at];
      return true;
    };
    const std::string a = argv[at];
    std::string claim_list;
    bool ok = (a == "--players" && number(&players) && players <= 8) || (a == "--seconds" && number(&seconds)) ||
              (a == "--map-size" && number(&map_size) && map_size <= 255) ||
              (a == "--restore" && text(&restore_file) && !restore_file.empty() && restore_file.size() < 260) ||
              (a == "--session-name" && text(&session_name));
    if (!ok && a == "--claims" && text(&claim_list)) {
      ok = true;
      for (std::size_t from = 0; from <= claim_list.size();) {
        std::size_t end = claim_list.find(',', from);
        if (end == std::string::npos) end = claim_list.size();
        claims.push_back(claim_list.substr(from, end - from));
        from = end + 1;
      }
    }
    if (!ok) {
      std::fprintf(stderr,
                   "usage: skarn-test-lobby [--players N] [--seconds S] [--map-size M] [--restore FILE "
                   "--session-name NAME --claims C1,C2,...] -- program [args]\n");
      return 2;
    }
  }
  if (at + 1 >= argc) {
    std::fprintf(stderr, "skarn-test-lobby: no program to start\n");
    return 2;
  }
  std::vector<std::string> program(argv + at + 1, argv + argc);
  program.push_back("LOBBY");

  platform::Lobby_Listener listener;
  if (!listener.ok()) {
    std::fprintf(stderr, "skarn-test-lobby: cannot make the lobby socket\n");
    return 1;
  }
  std::vector<Test_Lobby_Game> games(static_cast<std::size_t>(players));
  std::vector<platform::Child_Process> children;
  for (int i = 0; i < players; ++i) {
    auto& g = games[std::size_t(i)];
    g.settings.flags = i == 0 ? platform::DPLCONNECTION_CREATESESSION : platform::DPLCONNECTION_JOINSESSION;
    g.settings.session.name = session_name;
    g.settings.session.user[0] = 1;  // a standard launch
    // Joiners find the host's session on this machine (no address: broadcast and loopback).
    g.settings.player_short = "Player " + std::to_string(i + 1);
    // Every civilisation and map type offered; the map size and each player's own colour
    // fixed, nothing else.
    g.preset.assign(380, 0);
    for (int c = 0; c < 20; ++c) g.preset[std::size_t(c)] = 1;
    for (int m = 283; m < 326; ++m) g.preset[std::size_t(m)] = 1;
    g.preset[327] = std::uint8_t(map_size);
    g.preset[328] = 1;
    g.preset[369] = std::uint8_t(i + 1);
    g.preset[370] = 1;
    g.preset[373] = 1;  // team bonuses
    if (!restore_file.empty()) {
      g.preset[21] = 8;  // a restored game, named at 23
      std::copy(restore_file.begin(), restore_file.end(), g.preset.begin() + 23);
    }
    if (std::size_t(i) < claims.size()) g.settings.player_long = claims[std::size_t(i)];
    const std::vector<std::string> env = {"SKARN_LOBBY_SOCKET=" + listener.path(),
                                          "SKARN_TEST_LOBBY_GAME=" + std::to_string(i + 1)};
    children.push_back(platform::start_process(program, env));
    if (!children.back().pid) {
      std::fprintf(stderr, "skarn-test-lobby: cannot start %s\n", program[0].c_str());
      return 1;
    }
    // Each game connects before the next starts, so that the first is the host.
    g.channel = listener.accept(30000);
    if (!g.channel) {
      std::fprintf(stderr, "skarn-test-lobby: game %d did not connect\n", i + 1);
      break;
    }
    std::printf("game %d connected\n", i + 1);
  }
  const platform::Millis start = platform::time_ms();
  std::vector<bool> ended(children.size(), false);
  std::vector<std::size_t> reported(games.size(), 0);
  for (;;) {
    bool all_ended = true;
    for (std::size_t i = 0; i < games.size(); ++i) {
      games[i].serve(10);
      for (; reported[i] < games[i].reports.size(); ++reported[i])
        std::printf("game %zu report %zu bytes\n", i + 1, games[i].reports[reported[i]].size());
      if (!ended[i] && platform::wait_process(children[i], 0) != -1) ended[i] = true;
      all_ended = all_ended && ended[i];
    }
    std::fflush(stdout);
    if (all_ended || platform::time_diff(platform::time_ms(), start) > seconds * 1000) break;
  }
  int status = 0;
  for (std::size_t i = 0; i < children.size(); ++i) {
    if (!ended[i]) platform::kill_process(children[i]), platform::wait_process(children[i], 5000);
    if (games[i].reports.empty()) status = 1;
  }
  return status;
}
