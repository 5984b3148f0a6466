// What the local player sees and hears of a game event the world reports: the decision is
// a table over the event and what the game looks like (who is current, whether the Game
// Screen is up), kept apart from the screen so that it is tested as data.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace game_events {

constexpr int INDICATORS = 7;

// What the table needs to know of an object of the world.
struct Object_Info {
  bool exists = false;
  int object_class = -1, master = -1, owner = -1;
  std::string name;
};

// What the table looks at. Players are numbered as in the world (0 Gaia).
struct Context {
  int current = 1;            // the world's current player
  int players = 0;            // the world's players, Gaia counted
  bool game_screen = false;   // the Game Screen exists (nothing is shown otherwise)
  bool replaying = false;     // a recorded game is replayed
  int session_player = 1;     // this machine's session player
  bool alternative_texts = false;   // the world's flag for the other texts of 109, 110, 114..117
  std::function<std::string(int id)> text;                // the string library
  std::function<std::string(int player)> player_name;
  std::function<std::string(int slot)> session_name;
  std::function<int(int slot)> slot_player;
  std::function<bool(int player)> lost;
  std::function<bool(int a, int b)> allied;   // a counts b as an ally
  bool chat_notices = false;   // some events also leave a notice in the chat log
  std::function<Object_Info(int id)> object;
  std::function<std::string(int research)> research_name;
};

// Once-only flags and the activity indicators. Reset by every game start and load.
struct State {
  std::array<std::uint8_t, 9> slot_dropped{}, slot_left{}, defeated{}, defeated_other{};
  std::array<int, INDICATORS> indicator_count{};
  std::array<std::uint32_t, INDICATORS> indicator_time{};
  void reset() { *this = State{}; }
};

// What one event does.
struct Effect {
  int sound = -1;              // index of the game sound table
  std::string message;         // a line of the Game Screen's message list
  std::string status;          // the Game Screen's status message
  int player_message = -1;     // a string for the affected player only (show_player_message)
  int indicator_lit = -1;      // the indicator that came on
  int indicator_out = -1;      // the indicator that went out
  bool notify_all = false;     // every player is told
  int signal_object = -1;      // a blip on the mini-map at this object
  std::string chat_notice;     // a notice line of the chat log (no sender)
  bool refresh_selection = false;   // the Game Screen shows the selection again
  int notify_owner = -1;       // this object's owner is told of the event
  int event_object = -1;       // the object that becomes the Game Screen's event object
  int flash_player = -1;       // an ally whose colour the status line flashes
  bool refresh_screen = false; // the Game Screen redraws whole
  std::vector<int> refresh_panels;   // the Game Screen's panels to refresh, in order
  // Every player marks its lumicore holders with object 201, or takes those marks away.
  bool mark_holders = false, unmark_holders = false;
};

// The indicator of a report kind (4, 32, 0, 1, 2, 3 give 0..5), -1 for others.
int indicator_of(int kind);

// The counts of the indicators from the block reasons of a player's buildings (-1 for a
// building that waits for nothing).
std::array<int, INDICATORS> count_indicators(const std::vector<int>& block_reasons);

Effect decide(int event, int player, int kind, int value, int amount, const Context& c, State& s, std::uint32_t now);

}  // namespace game_events

// The application's once-only flags and indicators, cleared by every game start and load.
void reset_game_events();
// The indicators recounted from the buildings of the world's current player, and shown on the
// Game Screen's resources panel.
class VORSK_Game;
void recount_game_indicators(VORSK_Game& game);
// The master of the marks that stand on lumicore holders while a team holds every lumicore,
// and the holders' master.
constexpr int HOLDER_MARK_MASTER = 201, LUMICORE_HOLDER_MASTER = 104;
