// The recorded-game controls of the Game Screen while a recording plays back: where each
// control sits at every screen width, what each button does to the recorder and the game,
// the show-map rule, and what the screen keeps across a snapshot load (the clock panels'
// modes and players, the game mode).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class KVO_Comm_Recorder;

namespace replay_controls {

constexpr int RESOURCE_BUTTONS = 53008;   // "RECOBUTT.SLP"
constexpr int RESTART_REPLAY = 6092;
constexpr int RESTART_TEXT = 12100;

enum Control {
  PLAYER_LIST, FOLLOW_VIEW, FOLLOW_VIEW_LABEL, SHOW_MAP, SHOW_MAP_LABEL, LOOP, LOOP_LABEL, RESTART,
  SNAPSHOT_BACK, SNAPSHOT_FORWARD, PAUSE, SLOW, NORMAL, FAST, CONTROL_COUNT
};
struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};
struct Point {
  int x = 0, y = 0;
};

// (24, 800) at 1280 wide, (15, 587) at 1024, (4, 434) at any other width.
Point origin(int screen_width);
std::array<Rect, CONTROL_COUNT> layout(int screen_width);

// The map flags the show-map button wants: with the button on, fog for the recording's map
// visibility settings 0 and 2 and the whole map for 2 and 3; off, no fog and the whole map.
struct Map_Flags {
  bool fog = false, all_visible = true;
  bool operator==(const Map_Flags&) const = default;
};
Map_Flags wanted_map_flags(bool button_on, int32_t visibility);

// What the game lets the controls do.
struct Game {
  std::function<bool()> paused;
  std::function<void()> toggle_pause;
  std::function<int()> game_mode;   // 5: the end is shown
  std::function<bool()> multiplayer;
  std::function<bool()> cheats;
  std::function<bool()> playing_back;
  std::function<void(int message)> post;
  std::function<void(int text)> ask_restart;   // the yes/no popup "RestartReplayDlg"
  std::function<Map_Flags()> map_flags;
  std::function<void(const Map_Flags&)> set_map_flags;
};

class Controls {
 public:
  Controls(KVO_Comm_Recorder& recorder, Game game) : rec(recorder), game(std::move(game)) {}

  // The buttons' states as the screen shows them.
  bool follow_view = true, show_map = false, loop = false;
  Control speed_button = NORMAL;
  bool snapshot_back_enabled = false, snapshot_forward_enabled = false;

  void click(Control c);
  // Brings the buttons in line with the recorder (the screen's layout while playing back).
  void sync_with_recorder();
  // The show-map rule: switches the map when allowed; a switch that was needed and not
  // allowed flips the button back.
  void apply_show_map(bool previous);

 private:
  KVO_Comm_Recorder& rec;
  Game game;
};

// A clock panel as the screen keeps it across a snapshot load: its mode and its player.
struct Clock_Panel {
  int mode = 0;
  int player = -1;
};

// start() before the recorder loads a snapshot: the game mode goes to 0 and each clock keeps
// its mode with no player; end() afterwards gives back the players and the game mode.
class Replay_View {
 public:
  void start(std::vector<Clock_Panel>& clocks, int& game_mode);
  void end(std::vector<Clock_Panel>& clocks, int& game_mode);

 private:
  std::vector<Clock_Panel> kept;
  int kept_mode = 0;
};

}  // namespace replay_controls
