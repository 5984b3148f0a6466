// The Game Screen: the screen a game is played on. It owns the main map view, the
// mini-map, the resource and object panels, the thirty buttons of the command area, the
// message, chat, score and clock lines, the debug tool panel and the recorded-game
// controls, and it drives the game: the application's idle handler calls its game update,
// which runs the world's update, notices the end of the game and schedules the redraws.
// Construction, paint and the player set-up are in vorsk_screen_game.cpp, the layout in
// vorsk_screen_game_layout.cpp, the game update and idle work in vorsk_screen_game_update.cpp,
// the command area in vorsk_screen_game_commands.cpp, what its presses do in
// vorsk_screen_game_actions.cpp, the keys in vorsk_screen_game_keys.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "screens/debug_tool_panel.h"
#include "screens/game_messages.h"
#include "screens/replay_control_set.h"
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
struct VORSK_Cost_Entry;
class VORSK_Diamond_Map_View;
class KVO_Map;
class KVO_Sound;
struct KVO_Sound_Variant;
class VORSK_Main_View;
struct KVO_Tile_Sprite;
class KVO_Static_Object;

// ---- what the Game Screen and its panels read of the application and the world ----
namespace game_services {

// ---- the application ----
int game_mode();                    // 0 without an application
bool single_player();
bool multiplayer();
bool scenario_game();
int rollover_text_setting();        // 1 on, 0 off
// The average world-update time of the last timing period (bucket 1 over the updates
// counted; a count of 0 taken as 1).
uint32_t average_update_ms();
KVO_Player* local_player();
KVO_Game_World* world();

// ---- the archives, as the Game Screen reads them (tests refuse single resources) ----
extern std::function<KVO_Shape*(const char* name, int id)> load_shape;
extern std::function<text_table*(const char* name, uint32_t id)> load_table;
// Whether the screen information ('bina' resource id) can be read.
extern std::function<bool(uint32_t id)> screen_info_present;

// ---- the world ----
// One world update: its result (1 the game is over; any other value, play goes on) and the
// world time it advanced.
int world_update(KVO_Game_World* world, uint32_t* step);
// The player's primary selection (null when nothing is selected).
KVO_Static_Object* primary_selection(KVO_Player* player);
int selection_count(KVO_Player* player);

// ---- the map views ----
// The application's game mode, pause, game kind, detail level and interface mode handed to
// the views before they take input or draw; an interface mode the views carried out and
// reset goes back to the application.
void sync_view_state();
// The world's sprite of the gather-point flag, -1 when it has none.
int32_t gather_flag_sprite(KVO_Game_World* world);

// ---- what the object panel reads of game objects ----
// What a building is doing: its production (kind 'f' training, 'g' research, '{', '|', '}'
// the building's other actions; 0 nothing) with the id and percent, its training queue (each
// master as often as it is queued, in order) and why the queue waits (-1 it does not, 4
// housing, 32 the population cap); and, while it is built, its construction percent. A unit
// answers only its actions '|' and '}'.
struct Production {
  int kind = 0;
  int id = -1;
  int percent = 0;
  std::vector<int16_t> queue;
  int waiting_reason = -1;
  int construction_percent = 100;
};
extern std::function<Production(KVO_Static_Object* building)> production_of;
// An object's combat values, each with its base (the prototype's shown value), and the
// extra shots a building fires; false when the object has none.
struct Combat_Values {
  int attack = 0, base_attack = 0;
  int armour = 0, base_armour = 0;
  int pierce = 0, base_pierce = 0;
  float range = 0, base_range = 0;
  int extra_shots = 0;
};
extern std::function<bool(KVO_Static_Object* object, Combat_Values& out)> combat_values;
// The yes/no tests the object panel shows as status icons: 1 in a formation, 2 (with its
// argument) the two-state flag of walls and gates is on, 3 the unit AI holds a stance other
// than the default, 4 a resource object is used up.
extern std::function<bool(KVO_Static_Object* object, int test, int argument)> status_test;
// The trade value of a market for the player (100 when there is none to compare with).
int trade_value(KVO_Player* player, KVO_Static_Object* market);

}  // namespace game_services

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
  int handle_user_command(uintptr_t wparam, intptr_t lparam) override;
  intptr_t handle_message(ui::Window_Ref window, unsigned message, uintptr_t wparam, intptr_t lparam) override;
  int handle_mouse_down(int button, int x, int y, int control, int shift) override;
  int handle_mouse_xbutton(unsigned message, uintptr_t wparam, intptr_t lparam) override;
  intptr_t action(panel* from, int code, intptr_t value1, intptr_t value2) override;
  void set_focus(int flag) override;
  void release_sounds() override;
  int reload_sounds() override;

  // ---- the game ----
  void handle_game_update();
  void set_player_interface(int player_number, int same_number);
  void update_era_text();
  void update_blink();
  // The ambient terrain sound: a stream of the terrain seen most in the last frame every
  // 20 s, stopped after 6 s. The two rules it follows, for their tests: the terrain with a
  // sound that the last frame drew most (-1 none) and the variant a percentage (0 to 100)
  // draws against the variants' shares (none when the shares run out first).
  void update_ambient_sound();
  static int ambient_terrain(const KVO_Map& map);
  static const KVO_Sound_Variant* ambient_variant(const KVO_Sound& sound, int percent);
  void set_diplomacy_blink(int flag);
  void set_alert_state(int value, int kind) { alert_value = uint8_t(value), alert_kind = uint8_t(kind); }
  void set_game_over_option(int value) { multiplayer_continue = value; }
  void set_status_text(const char* text);
  void show_instruction(int kind, const char* text, uint8_t colour, int flag, int font);
  void update_selected_object();
  void update_command_buttons();
  void update_countdown_lines();
  void layout_replay_controls(int show);
  // Around the recorder's load of a snapshot: the screen lets go of the world and takes it
  // again, keeping each clock's mode and player and the game mode.
  void start_replay_view();
  void end_replay_view();
  bool is_replay_restart_shown() const;
  replay_controls::Game replay_game();
  // The game clock and the countdowns, in that order.
  std::vector<replay_controls::Clock_Panel> clock_panels() const;
  void set_clock_panels(const std::vector<replay_controls::Clock_Panel>& clocks);
  // The recorded-game player list's choice: the view and panels become that player's.
  void view_replayed_player(int player_number);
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

  // ---- the command area (vorsk_screen_game_commands.cpp) ----
  void clear_command_buttons();
  void show_command_buttons();
  void refresh_command_buttons();
  // The game's command-panel mode changed: the main page for the selection, or, in mode 1
  // (a scenario's choice), no buttons at all.
  void rebuild_command_panel();
  bool commands_hidden() const;
  int set_command_button(KVO_Shape* shape, int slot, int frame, int code, int value, int help_id, int help_page,
                         int hotkey_id, const uint8_t* table, const char* name, const char* text, int disabled);
  void set_command_button_text(tpnl_btn* button, int category, int code, int value, const char* text, int hotkey_id);
  static std::string format_cost_text(const VORSK_Cost_Entry* entry, int kind, int string_id);
  // The name followed by the entry's costs, as format_cost_text joins them.
  static std::string name_with_costs(const VORSK_Cost_Entry* entry, std::string name);
  void show_build_page(int kind);
  void show_building_commands();
  void show_delete_confirmation();
  void update_market_button(int resource);
  void apply_extended_commands();
  void on_interface_mode_changed(int old_mode, int new_mode);
  void reset_rollover();

  // ---- button actions and the shared operations (vorsk_screen_game_actions.cpp) ----
  int handle_command_button(int code, int value, int alternate);
  void send_ungarrison_selected(int code, int value);
  void send_formation_type(int type);
  void send_group_order_class36();
  void send_market_command(int code, int lots);
  void buy_prepaid_rebuilds(int n);
  void select_next_idle();
  // test 0: military, 1: the centres.
  void select_next_unit(int test);
  void go_to_gather_point();
  void open_tech_tree();
  void begin_building_placement(int master);
  void cancel_command_mode();
  void delete_selected_object();
  void open_chat_dialog();
  void open_quick_chat_dialog();
  void change_game_speed(int up);
  void set_score_display(int on, int mode);
  // The score display and clock settings of the player's profile: applied when the screen
  // opens, stored when it closes.
  void apply_stored_display();
  void store_display();
  void open_menu_dialog();
  void toggle_pause();
  void start_research(int research);
  void queue_units(int master, int count);
  void set_selection_stance(int stance);
  void center_on_selection();
  void begin_gather_point_mode();
  // The hint line: kind 1, a colour, with sound 3 for a refusal.
  void show_hint(const char* text, uint8_t colour);
  // A line of the game's message list (a player left, an age reached); the end of the game
  // does not wipe it, so the reason for a win stays readable beside the end text.
  void show_message_line(const char* text, uint8_t colour);
  void show_hint_id(int string_id, uint8_t colour);
  void refuse(const char* text);
  void set_mode(int mode, int sub_value);

  // ---- messages and popups (vorsk_screen_game_messages.cpp) ----
  void show_trigger_message(const char* text, int colour, int seconds, int index, const char* sound);
  void clear_trigger_message(int index);
  // The centred status line: hidden with show 0, else "waiting" (alternate: text 9018) with
  // a detail in a session.
  void show_status_message(int show, const char* detail, int alternate);
  void show_pause_message();
  void hide_pause_message();
  // A notice in the chat log (no sender).
  void add_message(const char* text, int kind);
  // The chat lines from the chat log, newest_line its newest line's index.
  void show_chat_lines(int newest_line);
  // A page of older (direction below 0) or newer chat log lines in the chat lines.
  void scroll_message_history(int direction);
  // The help of what the pointer rests on (the mini-map, the map, the object and resource
  // panels, the command and game buttons, the recorded-game controls), in the map message
  // line or the rich help box (run from the idle pass while playing or stopped).
  void update_rollover_help();
  // What is under the point (screen coordinates) and its help; the first of the order above.
  game_messages::Rollover_Help find_rollover_help(int x, int y);
  // The answer to one of the named yes/no popups (true when from was one); answer 0 is yes.
  bool answer_popup(panel* from, int answer);
  // Set while the prompt before closing the program is up: a second close request goes
  // through. One flag for the whole program.
  static int close_prompt_up;

  // ---- the score lines (vorsk_screen_game_score.cpp) ----
  void refresh_score_lines();
  void update_score_lines();
  void update_military_lines();
  void update_statistics_lines();
  // The text colour of a player colour index 0 to 7 (white for any other).
  static ui::Rgb score_colour(int colour_index);
  // Pictures are frames of the latency shape (-1 none).
  bool set_score_line(int from_bottom, const std::string& text, ui::Rgb colour, int font, int picture1 = -1,
                      int picture2 = -1);
  // Hides the lines from that one (counted from the bottom) upward.
  void clear_score_lines(int from_bottom);

  // ---- what the game's events and the application ask of the screen
  //      (vorsk_screen_game_events.cpp) ----
  // Panel 0 the resources panel, 1 the object panel, 2 the command buttons.
  void refresh_panel(int index);
  // The object of the latest event that concerned the viewed player; kept by id, so an object
  // that is gone since reads as none.
  void set_event_object(KVO_Static_Object* object, int flag);
  KVO_Static_Object* get_event_object() const;
  // The status line flashes the player's colour for a while (the idle pass blinks it).
  void flash_player_colour(int player);
  void update_player_flash();
  static constexpr uint32_t PLAYER_FLASH_MS = 3000, PLAYER_FLASH_PHASE_MS = 500;
  // Whether the flashed colour shows at that time into the flash (the other phases show white).
  static bool player_flash_on(uint32_t elapsed);
  // The application's two frame statistics lines, in the resources panel's place.
  void show_frame_stats(const char* timing, const char* view_time);

  // ---- keys (vorsk_screen_game_keys.cpp) ----
  int key_down_action(int key, intptr_t lparam, int alt, int control, int shift) override;
  int handle_mouse_wheel(unsigned message, uintptr_t wparam, intptr_t lparam) override;
  bool run_hotkey(int entry);
  void press_pseudo_key(int key, int control, int shift);
  void select_next_of_kind(int kind);

  // Command area state, reset with each screen.
  int extended_commands = 0;
  int help_mode = 0;
  int mini_map_no_terrain = 0;   // the mini-map draws no terrain cells while set
  std::vector<VORSK_Cost_Entry> builder_list, training_list, research_list;
  int rollover_x = -1, rollover_y = -1;
  uint32_t rollover_timer_a = 0, rollover_timer_b = 0;
  int rollover_changed = 0;
  game_messages::Rollover_Timer rollover;
  const void* rollover_panel = nullptr;
  int rollover_value1 = 0, rollover_value2 = 0;
  bool is_replay_button(const void* p) const;
  void hide_rollover_help();
  int next_idle_id = -1, next_military_id = -1, next_centre_id = -1;
  std::array<std::vector<int32_t>, 3> visited_containers;
  static constexpr size_t TYPED_CODE_LIMIT = 50;
  std::string typed_codes;
  int last_group_digit = -1;
  uint32_t last_group_time = 0;
  int last_pseudo_key = 0;
  uint32_t last_speed_change = 0;
  int speed_changed_once = 0;
  uint32_t last_pause_toggle = 0;
  int pause_toggled_once = 0;
  int chat_lines_filled = 0;
  int chat_lines_shown = 0;
  int newest_chat_line = -1;
  int history_top = 0, history_bottom = 0;
  int history_new_line = 0, history_first_use = 1;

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
  bool message_line = false;  // the first notification line holds a message-list line
  std::array<pnl_msg*, NOTIFICATION_LINES> notifications{};
  std::array<pnl_msg*, CHAT_LINES> chat_lines{};
  int chat_line_count = CHAT_LINES;
  pnl_txt* chat_area = nullptr;
  pnl_txt* era_label = nullptr;
  std::array<pnl_msg*, SCORE_LINES> score_lines{};
  debug_tool_panel* debug_panel = nullptr;
  Replay_Control_Set* replay_controls = nullptr;
  replay_controls::Replay_View replay_view;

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
  // The interface-mode changes this screen has heard of (the application tells it of each once).
  int mode_changes_heard = 0;
  int32_t event_object_id = -1;
  int event_object_flag = 0;
  int flash_player = -1;
  uint32_t flash_start = 0;
  int flash_phase_on = 0;
  std::string flash_text;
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
  int objectives_on = 0;   // the objectives button shows its lit frame
  uint32_t ambient_interval = 20000, last_ambient = 0;
  int ambient_playing = 0;
  uint32_t ambient_start = 0;
  int ambient_stream = -1;
  uint32_t last_ambient_check = 0;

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
  void show_gather_flag_of(KVO_Static_Object* selected, KVO_Player* player);
  void report_failure(const char* reason);
};
