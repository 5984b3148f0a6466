// The Game Screen: the screen a game is played on. It owns the main map view, the
// mini-map, the resource and object panels, the thirty buttons of the command area, the
// message, chat, score and clock lines, the debug tool panel and the recorded-game
// controls, and it drives the game: the application's idle handler calls its game update,
// which runs the world's update, notices the end of the game and schedules the redraws.
// Construction, paint and the player set-up are in vorsk_screen_game.cpp, the layout in
// vorsk_screen_game_layout.cpp, the game update and idle work in vorsk_screen_game_update.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "screens/game_screen_seams.h"
#include "ui/screen_panel.h"

class KVO_Game_World;
class KVO_Player;
class KVO_Shape;
class KVO_Wave_Buffer;
class pnl_msg;
class pnl_txt;
class text_table;
class tpnl_btn;
class tpnl_inv;
class tpnl_obj;
class tpnl_tim;
class VORSK_Diamond_Map_View;
class VORSK_Main_View;
struct KVO_Tile_Sprite;

class VORSK_Screen_Game : public screen_panel {
 public:
  static constexpr int BUTTONS = 30;
  static constexpr int GRID_BUTTONS = 15;
  static constexpr int TRIGGER_LINES = 3;
  static constexpr int NOTIFICATION_LINES = 6;
  static constexpr int CHAT_LINES = 8;
  static constexpr int SCORE_LINES = 15;
  static constexpr int COUNTDOWN_LINES = 10;
  static constexpr int STYLES = 7;
  // Game modes as the screen uses them.
  enum { MODE_PLAYING = 4, MODE_GAME_OVER = 5, MODE_STOPPED = 6, MODE_EDITOR = 7 };

  VORSK_Screen_Game();
  ~VORSK_Screen_Game() override;

  // ---- panel operations ----
  void redraw_overlapping_children(panel* child, panel* except, int level) override;
  void draw() override;
  int handle_idle() override;
  int handle_size(int width, int height) override;
  int handle_paint() override;
  int handle_user_command(uintptr_t, intptr_t) override { return 0; }
  intptr_t action(panel* from, int code, intptr_t value1, intptr_t value2) override;
  void set_focus(int flag) override;
  void release_sounds() override;
  int reload_sounds() override;

  // ---- the game ----
  void handle_game_update();
  void set_player_interface(int player_number, int same_number);
  void update_era_text();
  void update_blink();
  void set_diplomacy_blink(int flag);
  void set_alert_state(int value, int kind) { alert_value = uint8_t(value), alert_kind = uint8_t(kind); }
  void set_game_over_option(int value) { multiplayer_continue = value; }
  void set_status_text(const char* text);
  void show_instruction(int kind, const char* text, uint8_t colour, int flag, int font);
  void update_selected_object();
  void update_command_buttons();
  void update_countdown_lines();
  void layout_replay_controls(int show);
  void reload_game_button_texts();
  void redraw_game_buttons(int level);
  KVO_Shape* get_building_icons() const;
  KVO_Shape* get_research_icons() const;
  KVO_Shape* get_unit_icons() const;
  KVO_Shape* get_command_icons() const { return command_icons; }
  // The game button of an action code (null when none).
  tpnl_btn* game_button(int code) const;
  // The backdrop's resource id for a screen size and culture.
  static int backdrop_id(int width, int height, int culture, int style);
  // The bevel colours of an interface style.
  static const uint8_t* style_colours(int style);

  // ---- members by role ----
  KVO_Game_World* world = nullptr;
  VORSK_Main_View* map_view = nullptr;
  VORSK_Diamond_Map_View* mini_map = nullptr;
  tpnl_inv* resources = nullptr;
  pnl_txt* statistics_text = nullptr;
  tpnl_obj* object_panel = nullptr;
  std::array<tpnl_btn*, BUTTONS> buttons{};
  pnl_msg* map_message = nullptr;
  std::array<pnl_msg*, TRIGGER_LINES> trigger_messages{};
  pnl_txt* rollover_box = nullptr;
  pnl_txt* continue_label = nullptr;
  pnl_txt* warning_line = nullptr;
  pnl_txt* status_message = nullptr;
  tpnl_tim* game_clock = nullptr;
  std::array<tpnl_tim*, COUNTDOWN_LINES> countdowns{};
  std::array<pnl_msg*, NOTIFICATION_LINES> notifications{};
  std::array<pnl_msg*, CHAT_LINES> chat_lines{};
  int chat_line_count = CHAT_LINES;
  pnl_txt* chat_area = nullptr;
  pnl_txt* era_label = nullptr;
  std::array<pnl_txt*, SCORE_LINES> score_lines{};
  game_seam::Hidden_Stand_In* debug_panel = nullptr;
  game_seam::Hidden_Stand_In* replay_controls = nullptr;

  // Shapes, all owned (entry 0 of each icon set is entry 1).
  KVO_Shape* command_icons = nullptr;
  std::array<KVO_Shape*, STYLES> building_icons{};
  std::array<KVO_Shape*, STYLES> unit_icons{};
  std::array<KVO_Shape*, STYLES> research_icons{};
  KVO_Shape* border = nullptr;
  KVO_Shape* border_b = nullptr;
  KVO_Shape* border_c = nullptr;
  KVO_Shape* game_face = nullptr;
  KVO_Shape* game_pictures_2x = nullptr;
  KVO_Shape* cursors = nullptr;
  KVO_Shape* misc_icons = nullptr;
  KVO_Shape* set_1024 = nullptr;
  std::array<KVO_Shape*, 3> picture_sets{};   // 800 x 600, 1024 x 768, 1280 x 1024
  KVO_Shape* current_set = nullptr;
  KVO_Shape* backdrop = nullptr;
  KVO_Wave_Buffer* won_lost_sound = nullptr;

  // Game state, reset with each screen (one screen per game).
  int game_over = 0;
  int replay_ended = 0;
  int multiplayer_continue = 1;
  uint32_t game_over_time = 0;
  int game_over_waiting = 0;
  int resigned = 0;
  int last_result = 0;
  int score_display = 0, score_mode = 0, clock_shown = 0;
  int last_era = -1;
  KVO_Static_Object* remembered_object = nullptr;
  // The gather-point flag: a hidden tile sprite of the world that the views move and show.
  KVO_Tile_Sprite* gather_flag = nullptr;
  int remembered_count = -1;
  int page_state = 0;
  int style_loaded = -1, width_loaded = -1;
  uint8_t alert_value = 0, alert_kind = 0;
  uint8_t diplomacy_blink = 0;
  int diplomacy_counter = 0;
  int comm_counts[3] = {};
  // Why the set-up failed (empty when it did not).
  std::string failure_reason;

  // Timers: interval and last run, milliseconds of the system clock.
  uint32_t update_interval = 0, last_update = 0;
  uint32_t mini_map_interval = 333, last_mini_map = 0;
  uint32_t map_interval = 100, last_map = 0;
  uint32_t score_interval = 1000, last_score = 0;
  uint32_t idle_blink_interval = 1000, last_idle_blink = 0;
  int idle_blink_on = 0;
  uint32_t diplomacy_interval = 1000, last_diplomacy = 0;
  int diplomacy_on = 0;
  uint32_t objectives_interval = 1000, last_objectives = 0;
  uint32_t ambient_interval = 20000, last_ambient = 0;
  int ambient_playing = 0;
  uint32_t ambient_start = 0;
  int ambient_stream = -1;

 private:
  bool build();
  bool load_shapes();
  bool make_messages();
  void set_game_buttons();
  // True when the game was left (the screen is deleted then).
  bool handle_game_over(int result, int previous_mode);
  bool leave_or_watch();
  void place_grid(int x, int y, int w, int h, int step);
  tpnl_btn* make_button(KVO_Shape* face);
  void reload_scheme(KVO_Player* player);
  void make_gather_flag();
  void report_failure(const char* reason);
};
