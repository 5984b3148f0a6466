// What the game layer does with the communications handler's notices in each game mode, the
// end of its part in a session, and the count of a player's pauses. The rules are here apart
// from the application object, on a record of actions it fills, so that they run in tests
// without screens or a network.
#pragma once

#include <cstdint>
#include <functional>

struct Comm_Event_Actions {
  std::function<void()> leave_game;
  std::function<void()> destroy_wait_screens;       // "Multiplayer Wait Screen" and "Status Screen"
  std::function<void(int text_id)> popup;           // 450 x 100 on the current screen
  std::function<void()> rebuild_comm;               // a new handler, single-player options
  std::function<void(bool paused)> show_pause;      // the Game Screen's pause state
  // In multiplayer, who paused (3061) or resumed (3062) the game, with the player's name.
  std::function<void(int player, bool paused)> pause_notice;
  std::function<void()> request_ai_setup;
  std::function<bool()> game_screen_exists;
  std::function<void()> local_player_lost;          // declared lost, then the game-over step
  std::function<void(int slot)> unresponsive_notice;  // 1217 when the slot's player may be named
  std::function<void()> forget_menu_page;
  std::function<void()> reload_recorded_game;
  std::function<void(int line)> pass_chat_line;     // Send Message and Vote System dialogs
  std::function<void()> play_chat_sound;
  std::function<void(int line)> show_chat_line;     // on the Game Screen
  std::function<void(int code, int value)> launch_event;  // after a join by address
  std::function<std::uint32_t()> now;
  bool multiplayer = false;
};

// Reset for each game.
struct Comm_Event_State {
  bool out_of_sync_pending = false, out_of_sync_shown = false;
  std::uint32_t out_of_sync_time = 0, out_of_sync_turn = 0;
};

// Always 1, as the window procedure expects.
int handle_comm_event(Comm_Event_State& state, const Comm_Event_Actions& act, int game_mode, int launch_state,
                      int code, int value);

// The pause allowance: true when the toggle may run. Pausing in multiplayer counts: a
// negative allowance refuses (announced with -1), otherwise the remaining allowance is
// announced and lowered.
bool count_pause_request(int* allowance, bool multiplayer, bool already_paused,
                         const std::function<void(int value)>& announce);

// The end of a session's game: waits for acknowledgements while any are left and the world
// lives, looking every 500 ms, at most 15 s. `step` runs one leave step; `left` counts what
// is unacknowledged. Returns the ms waited.
std::uint32_t drain_session(const std::function<void()>& step, const std::function<int()>& left,
                            const std::function<bool()>& world_open, const std::function<std::uint32_t()>& now,
                            const std::function<void(std::uint32_t ms)>& sleep);
