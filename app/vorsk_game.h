// The game's application object: the engine's object plus the game settings record, the
// game sound table, the game-layer hotkey table, the front end's screens and the switches
// between them (menus, status screen, leaving and entering games).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/basegame.h"
#include "app/comm_events.h"
#include "app/core/vorsk_game_settings.h"
#include "platform/display.h"

class VORSK_Hotkey_Table;
class panel;
class KVO_Draw_Area;
struct KVO_Personal_Settings;

struct MP_Save_Header;
class KVO_Comm_Session_List;
namespace platform {
class Video_Window;
}
class scr_multim;

class VORSK_Game : public basegame {
 public:
  static constexpr int GAME_SOUND_COUNT = 50;

  VORSK_Game(program_info* info, int run_setup);
  ~VORSK_Game() override;

  // ---- overrides ----
  int setup() override;
  int is_scenario_game() override { return game_settings.game_type == 3 || game_settings.game_type == 4; }
  int is_not_scenario_game() override { return !is_scenario_game(); }
  KVO_Scenario_Header* create_scenario_header(const char* description) override;
  KVO_Scenario_Header* read_scenario_header(int stream) override;
  KVO_Scenario* read_scenario(int stream) override;
  int is_campaign_game() override { return game_settings.game_type == 4; }
  int load_sounds() override;
  void set_screen_layout() override;
  // The idle pass, with the Game Screen's game update while a game is shown
  // (vorsk_game_idle.cpp); 0 when entered again from inside its own work.
  int handle_idle() override;
  // The rest between idle passes: to the next due step in a game alone, short while a
  // session's messages or a replay's steps wait to be polled, longer in the menus.
  std::uint32_t idle_wait_ms() override;
  // An out-of-sync report of the session: shown 5 s later, once until the next game.
  void report_out_of_sync(std::uint32_t turn);
  // Error texts of the game layer's categories, and the screenshot throttle of a session
  // (vorsk_game_errors.cpp).
  char* get_error_text(int category, int code, int extra, char* buffer, int size) override;
  char* get_error_message(int category, int code, char* buffer, int size) override;
  int take_screenshot() override;
  // The statistics lines of the game layer: the timing buckets as per-frame averages, or as
  // maxima while frame_stats_maximum is set (the Game Screen's Alt+F5 steps through them),
  // and the view's average time; shown on the Game Screen.
  void format_frame_stats() override;
  void show_frame_stats() override;
  // The stance-colour option; every player's colours follow it at once. The previous state.
  int set_stance_colors(int flag);
  // The engine's interface mode, then the Game Screen hears of the change: the one path by
  // which a mode is set.
  void set_interface_mode(int mode, int sub_value) override;
  // A change of the world's current player that the Game Screen's views and panels follow.
  void set_player(int n) override;
  // The Game Screen follows a new window size also while another screen is current.
  void resize_window(int width, int height) override;
  // The name of a key with its modifiers (a text that the next call overwrites), and the
  // cheat word of a typed line handed to the world (vorsk_game_keys.cpp).
  const char* get_key_name(int key, int ctrl, int alt, int shift);
  int check_cheat(int player, const char* text) override;
  // In front of the engine's: the cursor again when the window takes the focus, and while a
  // video plays (game mode 1) no pointer, and a click ends the video (0, not passed on).
  bg_lresult wnd_proc(bg_window window, unsigned message, bg_wparam wparam, bg_lparam lparam) override;
  // While a video plays, Enter, Space and Escape end it (0: handled); other keys are passed on.
  int key_hook(int key, int repeat, int control, int alt, int shift) override;
  // While a video plays: activation pauses and resumes it, the palette messages realise its
  // palette (vorsk_game_video.cpp).
  int activated_hook() override;
  int deactivated_hook() override;
  int handle_palette_changed(bg_window w, unsigned m, bg_wparam wp, bg_lparam lp) override;
  int handle_query_new_palette(bg_window w, unsigned m, bg_wparam wp, bg_lparam lp) override;
  bool is_video_playing() override;
  // Game events (vorsk_game_events.cpp).
  void notify(int event, int player, int kind, int value, int amount) override;
  void show_player_message(int string_id, int player) override;

  // ---- hotkeys ----
  VORSK_Hotkey_Table* get_hotkey_table() const { return hotkey_table.get(); }
  void recreate_hotkey_table();
  void reset_hotkeys() { recreate_hotkey_table(); }

  // ---- screen switching ----
  int go_to_menu(int kind);
  int show_status_text(const char* text, int ignored1, int ignored2, int player_lines, int start_flag);
  int show_status_screen(int text_id, int ignored1, int ignored2, int player_lines, int start_flag);
  void restore_previous_screen();
  void destroy_dialogs(int with_game_screen);
  void leave_game();
  // The game that ended is played again: loaded again from its saved game, or started again
  // from the same settings (a random map with the seed of its last start). Back to the menus
  // with text 2401 when that fails; true when the game started.
  bool restart_game();
  // The Scenario Editor Screen on a file of the scenario folder, or on a new scenario without
  // one; back to the menus (0) when it cannot be built.
  int start_scenario_editor(const char* file, int flag_a, int flag_b);
  // The editor's test run: the editor goes and the scenario of that name is played; when it
  // cannot start, the editor comes back on it (else the menus). 1 when the game started.
  int test_scenario(const char* name);
  // Makes the Game Screen for the world and its local player and shows it (game mode 4);
  // 0 when it cannot be built, and the screen shown before stays.
  int open_game_screen();
  // In game modes 4 to 6 the Game Screen's views, in mode 7 the Scenario Editor's; none
  // otherwise.
  KVO_Main_View* get_main_view() override;
  KVO_Diamond_Map_View* get_diamond_map() override;
  // The render area of every screen: the draw system's back buffer (null before set-up).
  KVO_Draw_Area* main_render_area() const;
  // Shows the Main Error Screen with the text of an id; closes the program when it cannot.
  int show_main_error(int text_id);

  // ---- the session (vorsk_game_comm.cpp) ----
  int handle_comm_message(int code, int value) override;
  // The options message: the engine's options block with the game settings record.
  void send_game_options() override;
  void receive_game_options() override;
  int toggle_pause() override;
  int close_hook() override;
  // The launches by address (hosting or joining) and from a lobby; 1 when set-up goes on.
  int launch_by_address(int hosting);
  int launch_from_lobby();
  void complete_lobby_launch(bool restore);
  void complete_lobby_restore();
  // A lobby's joiner without the saved game that its claim asks the host for: the restore
  // form waits, empty, for the host's copy. False when the claim asks for nothing.
  bool wait_for_restored_save();
  void join_launch_event(int code, int value);
  // The launch time-outs, at the start of each idle pass.
  void launch_idle_step();
  int show_mp_setup_after_launch();
  // A restored game: the restore form of the setup screen for the save `file`, made
  // current; 0 when it cannot be built from that save.
  int show_restore_setup(const std::string& file);
  // A joiner's claim on restore session i of the list: this machine's save of that game
  // becomes the restore header, its saved name the player's, and its saved slot is
  // claimed. 0 when this machine has no readable save of the game.
  int claim_restore_session(const KVO_Comm_Session_List& sessions, int i);
  // Once the host has seated this player in a restored game: the restore form with this
  // machine's save of the game; 0 when it has none.
  int show_restore_setup_after_join();
  // "Multiplayer Wait Screen" with text 1108 made current; 0 when it cannot be built.
  int open_wait_screen();
  // Test switch SKARN_TEST_END_TURN (vorsk_game_comm.cpp), from the game's idle.
  void test_end_turn_step();
  // Test switch SKARN_TEST_CLICKS (vorsk_game_comm.cpp), from the game's idle.
  void test_click_step();
  // Whether the test switch's input still has steps to play on the setup screen or its
  // scenario choice (false without it).
  static bool test_setup_clicks_pending();
  void test_left_game_step();  // and after a vote's save left the game
  // Test switch SKARN_TEST_LAND_GAME (vorsk_game_test_picture.cpp): true while the game it
  // started is held still; the player's first key, click or close request lets it go on.
  bool test_land_game_step();
  void test_land_game_release(unsigned message);
  void test_land_game_watch();
  bool test_picture_held = false, test_pointer_was_shown = false;
  bool test_end_reported = false, test_seen_paused = false, test_pause_asked = false, test_resume_asked = false;
  std::uint32_t test_pause_change = 0;
  int launch_failed(int text_id);
  // This game's part of the session ends: the others are told, acknowledgements awaited.
  void end_comm_session();
  Comm_Event_State comm_events;
  std::uint32_t launch_start = 0;
  bool lobby_new_game = true;
  int pause_allowance = 3;  // pauses left to this player in a multiplayer game
  // ---- game start, load and save (vorsk_game_start.cpp) ----
  // Each returns 1 when the game runs (or is saved); a failure leaves a usable screen: the
  // one before, the load screen or the Main Menu.
  int start_game(int direct);
  int start_scenario(const char* name, int direct);
  int setup_new_game();
  // The map's setting bytes while the game is played (all visible << 1 | fog), from the
  // visibility and fog settings: what every machine's map holds until its player is out.
  int map_settings_in_play();
  int record_game_start();
  void show_pending_message();
  int start_play();
  // kind 0: a single-player saved game; nonzero: a recorded game.
  int load_saved_game(const char* file, int kind);
  // The multiplayer saved game `file` (a plain name in the multiplayer save folder) goes on
  // in the session: each session player takes the world player of his saved slot.
  int start_saved_game(const char* file);
  int save_game(const char* file, int flag);
  // The session's handler with this game's multiplayer saves: their folder and the game's
  // part of each save header.
  int setup_comm() override;
  void fill_mp_save_fields(MP_Save_Header& header);
  void test_save_step();
  int save_scenario(const char* file);
  int load_world_data();
  // The path finder's budget from the path-finding setting: the shared options block's in a
  // session, this machine's own otherwise.
  void set_path_budget();
  // A free name number (0..19) of the civilisation's list, marked taken; -1 without names.
  int pick_random_name(int civilization);
  void clear_used_names();

  // ---- the world ----
  KVO_Game_World* create_world() override;
  // "loaddb": compiles the text world data into the world data file; nonzero only for a
  // complete compile. What went wrong is in world_compile_errors (and on stderr).
  int convert_text_data();
  std::vector<std::string> world_compile_errors;

  // ---- profiles: the personal settings of the current profile to and from the program ----
  void apply_profile_settings();
  void store_profile_settings();

  // ---- game settings ----
  VORSK_Game_Settings& settings() { return game_settings; }
  int get_game_type() const { return game_settings.game_type; }
  void set_game_type(int t) { game_settings.game_type = std::uint8_t(t); }
  int get_map_size() const { return game_settings.map_size; }
  void set_map_size(int size);
  int get_map_type() const { return game_settings.map_type; }
  void set_map_type(int type);
  const char* get_map_script_name() const { return game_settings.map_script_name.data(); }
  void set_setup_value_g(int v) { setup_value_g = v; }
  int get_stance_colors() const { return stance_colours; }
  void set_campaign_kind(int k) { campaign_kind = k; }
  int get_campaign_kind() const { return campaign_kind; }
  void set_campaign_number(int n) { campaign_number = std::uint8_t(n); }
  int get_campaign_number() const { return campaign_number; }
  void set_scenario_number(int n) { scenario_number = std::uint8_t(n); }
  int get_scenario_number() const { return scenario_number; }
  void set_campaign_step(int s) { campaign_step = std::uint8_t(s); }
  int get_campaign_step() const { return campaign_step; }
  const char* get_saved_game_name() const { return saved_game_name; }

  // ---- members ----
  std::unique_ptr<VORSK_Hotkey_Table> hotkey_table;
  char slot_names[9][31] = {};
  const void* cursor_rules[2] = {};
  std::int32_t cursor_rule_counts[2] = {};
  VORSK_Game_Settings game_settings;
  char editor_return_name[260] = {};
  // The objects' overlay in the editor: 3 drawn over every object, 0 none (Ctrl+A).
  std::uint8_t object_overlay_mode = 0;
  std::int32_t campaign_kind = 0;
  std::uint8_t campaign_number = 0, scenario_number = 0;
  std::uint8_t campaign_step = 0;
  std::int32_t video_kind = -1;
  // The campaign scene on show where a video would play, none between scenes.
  scr_multim* scene_screen = nullptr;
  // The video playing (none between videos), where its frames go on the back buffer, and the
  // video display mode: paused by deactivation, in the mode, the display mode changed for
  // it, a 16-bit mode (frames matched to the game's palette), the display size and the
  // palette before it, and frames shown at twice their size.
  std::shared_ptr<platform::Video_Window> video_window;
  std::string video_path;
  std::int32_t video_x = 0, video_y = 0, video_scale = 1;
  std::int32_t video_paused = 0, in_video_mode = 0, video_mode_changed = 0, video_16bit = 0;
  std::int32_t video_saved_width = 0, video_saved_height = 0, video_double_size = 0;
  platform::Palette_Entries video_saved_palette{};
  std::uint32_t last_mp_screenshot = 0;
  bool screenshot_taken = false;
  panel* game_screen = nullptr;   // the panel system owns it by name
  char saved_game_name[260] = {};
  // A message that stood when a recorded game began, shown again once the Game Screen is up
  // (the screen it stood on goes with the start).
  char pending_message[256] = {};
  char restart_name[260] = {};
  std::int32_t saved_slot_states[8] = {};
  std::int32_t idle_busy = 0;
  // Names of the civilisations' lists taken in this game (reset by every start).
  std::uint8_t used_names[19][20] = {};
  // Game-layer idle: the wait screen's last refresh, the out-of-sync notice (pending, shown,
  // arrival time, turn), the stop it leads to, the AI set-up and leave requests. Reset by
  // every game start and load.
  std::uint32_t last_wait_refresh = 0;
  std::int32_t out_of_sync_pending = 0, out_of_sync_shown = 0;
  std::uint32_t out_of_sync_time = 0, out_of_sync_turn = 0;
  std::int32_t out_of_sync_stop = 0;
  std::int32_t ai_setup_request = 0;
  std::int32_t leave_request = 0;
  // Set by the video watch while a video or campaign scene plays (game mode 1).
  std::uint32_t last_video_check = 0;
  std::int32_t launch_state = 0;
  std::uint8_t warning_counts[7] = {};
  std::uint32_t warning_times[7] = {};
  std::int32_t advanced_buttons = 0;
  std::int32_t one_click_garrisoning = 0;
  std::int32_t stance_colours = 0;
  std::int32_t frame_stats_maximum = 0;
  char frame_stats_text[256] = {};
  std::uint32_t last_frame_stats = 0;
  // Set by the Game Screen: under-attack alerts also write a chat line.
  std::int32_t message_switch = 0;
  std::int32_t video_codec_present = 0;
  std::int32_t windows_key_names = 0;
  std::int32_t setup_value_g = 0;
  // The Main Menu's last page (255: none) and the two menu-music streams (-1: closed).
  std::uint8_t last_menu_page = 255;
  std::int32_t menu_music_streams[2] = {-1, -1};
  // "open.mid" is started on the first menu of a run only.
  bool menu_music_started = false;
  // The low-memory warning waits for the first menu.
  bool low_memory_warning = false;
};

// The application object as the game layer (null when the object is the engine's only).
VORSK_Game* the_vorsk_game();
// The program's application object for the entry: the game layer's, which replaces the
// engine's.
basegame* create_application_object(program_info* info);
// Hands the game objects' signals and flashes on to the game's views.
void vorsk_game_notice_receivers();
