// The Achievements Screen: every player's statistics on six tabs (a score summary, four
// tabs of figures and the timeline), opened at the end of a game or from the in-game menu;
// and the Aftermath Screen that shows a scenario's victory or defeat text before it.
#pragma once

#include <array>

#include "screens/achievement_stats.h"
#include "ui/screen_panel.h"

class KVO_Game_World;
class KVO_Shape;
class pnl_btn;
class pnl_scbr;
class pnl_txt;
class tpnl_tml;
class VORSK_Game;

class scr_ach : public screen_panel {
 public:
  // mode: 0 from the in-game menu while the game goes on, 1 from it after the game is over,
  // 2 at the end of the game.
  scr_ach(const char* ignored, int mode);
  ~scr_ach() override;

  void show_tab(int tab);
  void draw() override;
  void start_music();
  void stop_music();
  intptr_t action(panel* from, int code, intptr_t value1, intptr_t value2) override;
  int handle_mouse_down(int button, int x, int y, int control, int shift) override;
  int handle_mouse_move(int x, int y, int control, int shift) override;
  int key_down_action(int key, intptr_t lparam, int alt, int control, int shift) override;
  int handle_idle() override;
  void release_sounds() override;
  int reload_sounds() override;

  // The statistics of the world's players, as the tabs read them.
  static achievements::Source world_source(VORSK_Game& game, KVO_Game_World& world);
  // What the continue button does (1..5, see achievement_stats.h).
  void do_continue();
  void restart();

  int mode = 0;
  int tab = 0;
  int continue_code = 0;
  bool music_started = false;
  bool paused_before = false;
  int row_count = 0;
  achievements::Tab shown;
  std::array<int, achievements::MAX_ROWS> teams{};
  std::array<bool, achievements::MAX_ROWS> team_best{};
  std::array<int, achievements::MAX_ROWS> colours{};
  std::array<int, achievements::MAX_ROWS> statuses{};
  int char_width = 15;
  int hovered_tab = 0;

  pnl_txt* game_time = nullptr;
  pnl_txt* title = nullptr;
  pnl_txt* tab_title = nullptr;
  pnl_txt* rollover = nullptr;
  tpnl_tml* timeline = nullptr;
  pnl_txt* timeline_area = nullptr;
  pnl_btn* close_box = nullptr;
  std::array<pnl_txt*, achievements::TABS> tabs{};
  pnl_btn* continue_button = nullptr;
  pnl_btn* restart_button = nullptr;
  std::array<pnl_txt*, achievements::MAX_ROWS> names{};
  std::array<pnl_txt*, achievements::MAX_ROWS> team_numbers{};
  pnl_txt* names_area = nullptr;
  pnl_txt* player_header = nullptr;
  pnl_txt* team_header = nullptr;
  std::array<pnl_txt*, achievements::MAX_COLUMNS> headers{};
  std::array<std::array<pnl_txt*, achievements::MAX_COLUMNS>, achievements::MAX_ROWS> cells{};
  std::array<pnl_txt*, achievements::MAX_COLUMNS> help_areas{};

 private:
  bool build();
  void leave_for_menus();
  void back_to_game(bool resume);
  void set_rollover(const char* text);
  void mark_offsets(int row, int column, int* x, int* y) const;

  KVO_Shape* marks_shape = nullptr;
  KVO_Shape* banners = nullptr;
  KVO_Shape* tab_faces = nullptr;
  KVO_Shape* button_faces = nullptr;
  KVO_Shape* team_signs = nullptr;
  ui::Sound_Ref click_sound = nullptr;
};

class VORSK_Screen_Aftermath : public screen_panel {
 public:
  // text: the scenario's victory or defeat message.
  explicit VORSK_Screen_Aftermath(const char* text);
  ~VORSK_Screen_Aftermath() override;
  int handle_idle() override;
  intptr_t action(panel* from, int code, intptr_t value1, intptr_t value2) override;

  pnl_txt* title = nullptr;
  pnl_txt* text = nullptr;
  pnl_scbr* scroll_bar = nullptr;
  pnl_btn* button = nullptr;
};

// The end of a game (after its end video): the Achievements Screen in mode 2, behind the
// Aftermath Screen when the scenario has a text for the player's result. False when the
// screen cannot be made, and the game is left for the menus.
bool show_end_of_game_achievements(VORSK_Game& game);
// From the in-game menu: mode 1 when the world reports the game as over, else 0. False
// when the screen cannot be made (the caller stays as it was).
bool show_menu_achievements(VORSK_Game& game);
