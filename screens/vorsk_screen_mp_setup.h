// The game setup screen ("MP Setup Screen") for a game alone and for a session: the player
// rows (alone the local player and up to seven computer players; in a session one row per
// session player, each machine editing its own and the host the settings), the settings
// panel on the right, chat, readiness, the checks, the countdown and the start, and the way
// back. The rules it follows are in mp_setup_rules.h; a game alone starts through
// app/vorsk_game_start.h, a session's game through the communications handler.
#pragma once

#include <array>
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

#include "screens/mp_setup_rules.h"
#include "ui/screen_panel.h"

class KVO_Comm_Handler;
class KVO_Scenario;
class KVO_Shape;
struct QrnPresetData;
class pnl_btn;
class pnl_drop;
class pnl_edit;
class pnl_scbr;
class pnl_txt;
class VORSK_Game;

// The computer-player scripts of the AI folder, without their ".ai", as the setup and the
// editor list them.
std::vector<std::string> find_ai_scripts(VORSK_Game* g);

class VORSK_Screen_MP_Setup : public screen_panel {
 public:
  struct Row {
    pnl_drop* name_list = nullptr;
    pnl_txt* name_label = nullptr;
    pnl_drop* civ_list = nullptr;
    pnl_txt* civ_label = nullptr;
    pnl_btn* colour_button = nullptr;
    pnl_txt* colour_label = nullptr;
    pnl_btn* team_button = nullptr;
    pnl_txt* team_label = nullptr;
    pnl_txt* speed_label = nullptr;     // a session only
    pnl_txt* version_label = nullptr;
    pnl_txt* transfer_bar = nullptr;    // a session only: the player's file transfer, in green
    std::uint32_t speed_shown_at = 0;   // when the speed value was first shown
  };
  // A settings row: its label and its list (or check box).
  struct Setting {
    pnl_txt* label = nullptr;
    pnl_drop* list = nullptr;
    pnl_btn* box = nullptr;
  };
  enum Setting_Index {
    GAME_TYPE, MAP_STYLE, MAP, MAP_SIZE, DIFFICULTY, OPPONENTS, RESOURCES, POPULATION, VISIBILITY, AGE,
    VICTORY, TIME, SCORE, ALLIES, TEAMS_LOCKED, NO_CIV_BONUSES, RECORD_GAME,
    SPEED, SPEED_LOCKED, CHEATS,   // a session only: alone these have no controls
    SETTING_COUNT
  };

  VORSK_Screen_MP_Setup();
  ~VORSK_Screen_MP_Setup() override;

  int handle_idle() override;
  int handle_user_command(uintptr_t wparam, intptr_t lparam) override;
  int handle_timer(uintptr_t, intptr_t) override { return 1; }
  int key_down_action(int key, intptr_t lparam, int alt, int control, int shift) override;
  intptr_t action(panel* from, int code, intptr_t value1, intptr_t value2) override;

  // The screen's own operations.
  virtual void fillPlayers();
  virtual void reset_setup();
  virtual int check_launch(int lock);
  virtual int launch_game();
  // A checked start: at once without the start lock, else the countdown begins.
  int launch_or_count_down(int lock);
  virtual void update_settings_controls(int lock);
  void updateSummary();
  int cancelScreen(int flag);
  void take_scenario_positions();
  void fill_settings_controls();
  void store_settings();
  void reset_settings();
  // The lobby's preset: the settings it fixes take their values and are locked.
  virtual void apply_setting_locks();
  // The single lines of the map, game type and victory lists get their own help, shown in
  // the rollover text while the pointer is over the open list.
  void set_map_help_ids();
  void set_game_type_help_ids();
  void set_victory_help_ids();
  // The reset button: the host's, unless the lobby's preset fixes any setting.
  void update_reset_button();
  // A locked check box is drawn as text (its state's mark), an open one as its picture.
  static void set_box_locked(pnl_btn* box, bool locked);
  void show_row_colour(int row);
  void show_row_team(int row);
  void show_row_civ(int row);
  void fill_colour_buttons();
  void play_civ_theme();
  void stop_civ_theme();
  void start_pressed();
  // The technology tree of the local row's civilization, over this screen.
  void open_tech_tree();
  // The start's random teams and civilizations of the slots taking part, and, when asked,
  // the random map type.
  void resolve_start_slots(std::vector<mp_setup::Slot>& s, bool resolve_map);

  // ---- the session form (vorsk_screen_mp_setup_session.cpp) ----
  // A pregame choice of another machine: 6096 colour, 6097 civilization, 6098 team.
  void apply_player_choice(int message, int slot, std::int32_t value);
  void ready_clicked();
  // The text of the notice that refuses the ready box while files move (9787) or a file or
  // a restored slot's save is still awaited (9717); 0 when it may be ticked.
  int transfer_refusal() const;
  void send_chat_entry();
  void add_notice_line(const std::string& text, bool notice);
  void showCountdown(int value);
  // The host stops a running countdown and tells the others with `code` (666 or 667).
  void cancel_countdown(int code = 666);
  void show_ip_addresses();
  bool multiplayer() const;
  bool is_host() const;
  int local_row() const;   // the row of this machine's player; 0 alone
  KVO_Comm_Handler* comm() const;

  // What the rows and lists hold, for the checks and for tests.
  mp_setup::Settings_Choice read_choice();
  std::vector<mp_setup::Slot> slots();
  std::string script_part(int row);

  std::array<Row, mp_setup::ROWS> rows{};
  std::array<Setting, SETTING_COUNT> settings_controls{};
  pnl_txt* title = nullptr;
  std::array<pnl_txt*, 4> headers{};
  pnl_txt* computer_heading = nullptr;
  pnl_txt* speed_header = nullptr;   // a session only
  pnl_txt* rollover_label = nullptr;
  pnl_txt* panel_title = nullptr;
  pnl_btn* reset_button = nullptr;
  pnl_btn* start_button = nullptr;
  pnl_btn* cancel_button = nullptr;
  pnl_btn* quit_box = nullptr;
  pnl_btn* tech_tree_button = nullptr;
  KVO_Shape* button_shape = nullptr;   // "btnmain": frame 16 is the technology tree
  std::vector<std::string> scripts;   // computer-player script names, without ".ai"
  std::array<std::uint8_t, mp_setup::ROWS> initial_colours{};
  int teams_allowed = 1;
  int game_type_id = 0;   // the game type line last chosen
  int pending_colour = 0;
  int pending_civilization = 0, pending_team = 0;
  std::uint32_t pending_checksum = 0;
  // A scenario game's scenario as read for the setup (none otherwise), and its number of
  // active players.
  std::unique_ptr<KVO_Scenario> scenario_info;
  std::string loaded_scenario_name;
  std::string loaded_scenario_file;   // the name with the ending that was read
  int scenario_player_count = 8;
  // The scenario's players have conditions of their own: it is played by exactly its count.
  bool exact_count = false;
  // The scenario positions a slot may take (scenario player indexes); 0..7 without one.
  std::vector<int> position_ids{0, 1, 2, 3, 4, 5, 6, 7};
  pnl_txt* scenario_text = nullptr;
  // Reads the settings' scenario ("%s.scx", else "%s.scn") when it changed (or always with
  // `again`); none when it cannot be read.
  void load_scenario_info(bool again = false);
  // Slots 0..7 take the scenario's positions in turn, each its player's colour (a session).
  void take_session_positions();
  // The taking part slots draw free scenario positions (separate allies).
  void randomize_scenario_positions();
  // What the last refresh saw, so that the scenario is read again only when it changed.
  bool summary_scenario_game = false;
  std::string summary_scenario_name;
  bool transfer_since_summary = false;
  // The session form's controls and state (reset with the screen).
  pnl_txt* chat_heading = nullptr;
  pnl_txt* chat_text = nullptr;
  pnl_scbr* chat_bar = nullptr;
  pnl_edit* chat_entry = nullptr;
  pnl_btn* ready_box = nullptr;
  pnl_txt* ready_label = nullptr;
  pnl_btn* address_button = nullptr;
  bool ready = false;
  bool readiness_published = false;
  std::uint32_t published_checksum = 0;
  bool options_changed = false;
  std::uint32_t countdown_start = 0;   // 0: no countdown
  int last_second = 0;
  int idle_calls = 0;
  std::uint32_t last_speed_refresh = 0;
  int kick_row = -1;
  bool file_transfer_seen = false;
  bool test_ready_done = false;   // the test switches' own ticks
  bool test_rows_printed = false, test_record_done = false, test_map_done = false;
  // Per row: its player's colour, team and civilization have been shown since he came.
  std::array<bool, 8> row_values_shown{};
  void test_print_rows();
  bool test_unticked = false, test_cancel_seen = false;
  // A single-player start that waits for the civilization theme to end.
  bool start_deferred = false;
  int theme_stream = -1, theme_civilization = -1;
  bool left = false;

 private:
  bool build();
  bool build_rows();
  bool build_settings();
  bool make_setting(int index, int label_id, int y, int rollover, int label_x = 490, int label_w = 120,
                    int control_x = 613, bool box = false, int box_y = -1);
  void fill_list(pnl_drop* list, const std::vector<mp_setup::Line>& lines, int chosen_id);
  void fill_map_list(int style, int chosen_id, bool from_style_change);
  void check_map_script();
  void fill_name_list(int row);
  void show_setting(int index, bool shown);
  void set_line_help_ids(int index, mp_setup::Help_List kind);
  void store_setup_in_profile();
  void apply_profile_setup();
  void name_chosen(int row);
  bool build_session_controls();
  void fill_session_rows();
  void session_choice(int row, int kind);
  int session_check_launch(int lock);
  int session_launch();
  int session_event(unsigned code, std::int32_t value);
  void session_idle();
  void show_transfer(int player, bool done);
  void leave_with(int text_id);
  void publish_readiness(bool ready_now);
  // This machine stops being ready (its box unticked unless `keep_tick`), as a transfer or a
  // scenario that is not the host's makes it.
  void drop_readiness(bool keep_tick = false);
  // The session's refresh of the scenario, its file and the slots it gives.
  void session_summary();
  void host_update_players();
  void client_update_params();
  VORSK_Game* game() const;
  // The preset of the lobby that launched this session; false without one.
  bool lobby_preset(QrnPresetData* out) const;
};
