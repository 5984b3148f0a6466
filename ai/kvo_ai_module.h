// The base of every computer-player AI module: its id and name, the player it works for,
// five state words (the third its status word, the fourth its logging flag), and the
// history log that all modules of all players share, closed unless a module switches it on.
//
// Per-player state: each module lives inside its player's main decision AI.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class KVO_AI_Module {
 public:
  static constexpr int32_t STATUS_WORD = 2, LOGGING_WORD = 3;
  static constexpr const char* HISTORY_FILE = "c:\\kelai.txt";

  KVO_AI_Module(int32_t id, const char* name, int32_t player_number);
  virtual ~KVO_AI_Module();

  virtual int32_t status() const { return words[STATUS_WORD]; }
  virtual int32_t update(int32_t) { return 0; }
  int is_logging() const { return words[LOGGING_WORD]; }
  // On: opens the shared history file anew when it is closed, with its first line; off:
  // closes it when open.
  void set_logging(bool on);
  // The program-wide AI-history switch, off in play: the test switch SKARN_TEST_AI_LOG=1
  // turns it on (read once), so a test can read what the computer players do.
  static bool history_switch();
  // Whether the history file is open: a line that costs work to make is made only then.
  static bool history_open();
  // One line "P#<player> <module>(U=<world ms>): <text>" while the history file is open.
  void log_history(int32_t world_time, const std::string& text) const;
  void set_player(int32_t number, const std::string& player_name);

  int32_t id;
  std::string name;          // at most 63 characters
  int32_t player_number;
  std::string player_name = "Unknown";
  std::array<int32_t, 5> words{};
};
