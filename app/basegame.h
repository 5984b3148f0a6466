// The engine's application object: one per process, reached through the_game. It owns the
// main window and everything that lives as long as the program, runs set-up in a fixed
// order (each failure a numbered error code), the message loop, idle and paint, and the
// shut-down. The game layer derives from it and overrides its virtual operations, which are
// declared here in their table order.
//
// Steps whose subsystem lives elsewhere (display, sound, fonts, pointer, panels, world,
// communications, player file) have their bodies in app/setup_seams.cpp; each owner
// replaces its bodies there.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "app/core/game_options_block.h"
#include "app/core/program_info.h"
#include "app/core/timing_sampler.h"
#include "platform/input.h"
#include "platform/window.h"

class Map_Print_Status;
class registry_key;
class debug_log;
class chat_log;
class KVO_Game_Info;
struct KVO_Player_Profile;
class KVO_Draw_System;
class KVO_Draw_Area;
class mouseptr;
class KVO_Shape;
class KVO_Sound_Driver;
class KVO_Music_Player;
class KVO_Wave_Buffer;
class KVO_Stream_Manager;
class KVO_Comm_Handler;
class KVO_MP_Saved_Games;
class KVO_Game_World;
class KVO_Player;
class KVO_Main_View;
class KVO_Diamond_Map_View;
class KVO_Scenario_Header;
class KVO_Scenario;

// Window types of the application object, from the platform layer.
using bg_window = platform::Window;
using bg_wparam = platform::Wparam;
using bg_lparam = platform::Lparam;
using bg_lresult = platform::Lresult;

// One entry of the font table: the font, its average character width and its line height.
struct font_entry {
  void* font = nullptr;  // the platform font; null when it could not be made
  std::int32_t average_width = 0;
  std::int32_t line_height = 0;
};

// Set-up error codes (the program entry shows them; 4 ends quietly).
enum Setup_Error {
  SETUP_OK = 0,
  SETUP_ERROR_STRINGS = 1,
  SETUP_ERROR_COMMAND_LINE = 2,
  SETUP_QUIET_EXIT = 4,
  SETUP_ERROR_WINDOW_CLASS = 5,
  SETUP_ERROR_MAIN_WINDOW = 6,
  SETUP_ERROR_DRAW_SYSTEM = 7,
  SETUP_ERROR_MOUSE = 8,
  SETUP_ERROR_COMM = 9,
  SETUP_ERROR_SOUND = 10,
  SETUP_ERROR_FONTS = 11,
  SETUP_ERROR_GAME_SOUNDS = 12,
  SETUP_ERROR_BLANK_SCREEN = 13,
  SETUP_ERROR_REGISTRY = 14,
  SETUP_ERROR_LOG = 15,
  SETUP_ERROR_CHAT_LOG = 16,
  SETUP_ERROR_PALETTE = 17,
  SETUP_ERROR_DISPLAY_DEPTH = 19,
  SETUP_ERROR_DIRECTPLAY = 20,
  SETUP_ERROR_MEMORY = 23,
  SETUP_ERROR_FOLDER_IN_USE = 24,  // another copy runs from this game folder (no text of its own)
  SETUP_ERROR_WORLD_DATA = 25,     // the world data file is missing or cannot be read whole
};

// ---- The application object's state, grouped by owner and lifetime ----
// basegame derives from each record, so members keep their own names (g.draw_system,
// g.game_speed) and other subsystems read and change them directly. Values that must not
// survive from one game to the next belong in Session_State.

// Reset: never; set by construction and set-up, released by the shut-down.
struct Run_State {
  KVO_Game_Info* game_info = nullptr;
  program_info* prog_info = nullptr;
  bg_window main_window{};
  int window_created = 0;
  int application_active = 1;
  int holds_instance_lock = 0;  // the single-instance lock is ours
  int screen_saver_was_active = 0;
  int low_power_was_active = 0;
  int system_state_changed = 0;
  int error_code = 0;
  std::string setup_problem;  // the file a failed set-up could not use, and why; the first one
  // Exit status of a quiet end (error code 4): non-zero when a command-line task such as
  // compiling the world data failed.
  int quiet_exit_status = 0;
  int timer_id = 0;
  KVO_Comm_Handler* comm_handler = nullptr;
  debug_log* log = nullptr;
  int log_option = 0;
  registry_key* registry = nullptr;
  char working_folder[261] = {};
  char string_library_name[261] = {};
  char lobby_site_name[256] = {};
  int civilization_count_minus_one = 0;
  int rollover_text = 1;
  // The fps log ("c:\fps.txt") while it is open.
  std::FILE* fps_log = nullptr;
};

// Reset: never; the display, font and shape set-ups make these, the shut-down releases them.
struct Display_State {
  void* game_palette = nullptr;
  KVO_Draw_System* draw_system = nullptr;
  KVO_Draw_Area* primary_area = nullptr;
  KVO_Draw_Area* diamond_map_save_area = nullptr;
  std::int16_t shape_count = 0;
  KVO_Shape** shapes = nullptr;
  std::int16_t font_count = 0;
  font_entry* fonts = nullptr;
  int full_redraw = 1;
  int game_window_flag = 0;
};

// Reset: when sound closes (the program leaves the foreground) the music state is saved
// here, and reopening sound plays it on; otherwise kept for the run.
struct Sound_State {
  KVO_Sound_Driver* sound_driver = nullptr;
  KVO_Music_Player* music_player = nullptr;
  std::int16_t sound_count = 0;
  KVO_Wave_Buffer** sounds = nullptr;
  int sound_sample_rate = 22050;
  KVO_Stream_Manager* stream_manager = nullptr;
  char music_names[5][260] = {};
  int music_values[5] = {};
  // Saved music state (filled by the music player when sound closes).
  int music_first_track = 0, music_last_track = 0, music_start_position = 0;
  char music_file_name[260] = {};
  int music_options[2] = {};
};

// Reset: never; the pointer set-up fills it and every cursor change updates it.
struct Cursor_State {
  mouseptr* mouse_pointer = nullptr;
  int game_pointer = 0;
  int msync = 0;
  int cursor_visible = 1;
  int windows_cursor_in_use = 1;
  platform::Cursor current_cursor = platform::Cursor::arrow;
  int wait_cursor_state = 0;
  int cursor_drawn = 0;
  int input_enabled = 1;
  bg_window capture_window{};
  int cursor_refresh_request = 0;
};

// Reset: the frame counters and timing buckets when the timing set-up runs and at each
// statistics period; the rest is kept for the run (one message loop per process).
struct Loop_State {
  static constexpr int TIMING_BUCKETS = 30;
  int game_mode = 0;
  // Nine frame counters: painted, updates, third; their previous values; three rates.
  std::uint32_t frame_counters[9] = {};
  timing_bucket timing[TIMING_BUCKETS];
  char status_text[256] = {};
  // Frame statistics and idle hooks the game layer switches on.
  int show_frame_stats_flag = 0;
  int idle_hook_1_flag = 0;
  int idle_hook_2_flag = 0;
  std::uint32_t last_display_check = 0;
  std::uint32_t last_timing_roll = 0;
  int frame_stats_due = 0;
  int deactivated = 0;
  int reactivation_redraw = 0;
  bg_window activation_taker{};
  int last_key = 0, last_key_repeat = 0, last_control = 0, last_alt = 0, last_shift = 0;
};

// Reset for each game: every game starts from these values (the options block is what the
// host sends its peers), so nothing of one game leaks into the next.
struct Session_State {
  static constexpr int SLOTS = 9;
  // The open status dialog of a full-map print; its destructor clears this.
  Map_Print_Status* print_status = nullptr;
  KVO_Game_World* world = nullptr;
  game_options_block options;
  int interface_mode = 0;
  int interface_sub_value = 0;
  // Set by a scenario's triggers: 1 hides the Game Screen's command buttons, 0 shows them.
  int command_panel_mode = 0;
  int campaign_flag = 0;
  int loaded_from_save = 0;
  int slot_players[SLOTS] = {};
  // The single-player setup's communication state of slots 1..8 (2 human, 4 computer, 0
  // open or not set); what a slot's state is without a session.
  int slot_states[SLOTS] = {};
  int player_countdowns[SLOTS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
  int autosave_flag = 0;
  float game_speed = 1.5f;
  int difficulty = 3;
  // The random map seed setting (-1: draw one) and the seed the last generated map used.
  int random_map_seed = -1;
  int last_random_map_seed = -1;
  std::uint8_t game_byte = 2;
  // The value the game-value setting gave (only while cheats are allowed); nothing reads it.
  std::int32_t game_value_setting = 0;
  // Pause state.
  int auto_pause = 0;
  int auto_paused_state = 0;
  int auto_pause_flag = 0;
};

class basegame : public Run_State,
                 public Display_State,
                 public Sound_State,
                 public Cursor_State,
                 public Loop_State,
                 public Session_State {
 public:
  // Construction never fails; a failure is left in the error code. With run_setup the
  // engine set-up runs at once (the game layer passes 0 and runs its own).
  basegame(program_info* info, int run_setup);

  // ---- Table of virtual operations, in slot order ----
  virtual ~basegame();                                                   // 0
  virtual int run();                                                     // 1
  virtual bg_lresult wnd_proc(bg_window window, unsigned message, bg_wparam wparam,
                              bg_lparam lparam);                         // 2
  virtual void set_game_mode(int mode);                                  // 3
  virtual void set_interface_mode(int mode, int sub_value);              // 4
  virtual void set_player(int n);                                        // 5
  virtual int toggle_pause();                                            // 6
  virtual int get_error_code();                                          // 7
  virtual char* get_error_message(int category, int code, char* buffer, int size);  // 8
  virtual char* get_string(int id);                                      // 9
  virtual char* copy_string(int id, char* buffer, int size);             // 10
  virtual char* get_error_text(int category, int code, int extra, char* buffer, int size);  // 11
  virtual KVO_Main_View* get_main_view();                                // 12
  virtual KVO_Diamond_Map_View* get_diamond_map();                       // 13
  virtual KVO_Scenario_Header* create_scenario_header(const char* description);  // 14
  virtual KVO_Scenario_Header* read_scenario_header(int stream);         // 15
  virtual KVO_Scenario* read_scenario(int stream);                       // 16
  virtual void notify(int event, int player, int kind, int value, int amount);  // 17
  virtual void show_player_message(int string_id, int player);           // 18
  virtual int reset_comm();                                              // 19
  virtual void send_game_options();                                      // 20
  virtual void receive_game_options();                                   // 21
  virtual int is_scenario_game();                                        // 22
  virtual int is_not_scenario_game();                                    // 23
  virtual int is_campaign_game();                                        // 24
  virtual char* get_status_text();                                       // 25
  virtual void resize_window(int width, int height);                     // 26
  virtual int check_cheat(int player, const char* text);                 // 27
  virtual int setup_music();                                             // 28
  virtual void close_music();                                            // 29
  virtual int is_object_drawn(int object_id);                            // 30
  virtual bool is_video_playing();                                       // 31
  virtual int is_map_unrevealed();                                       // 32
  virtual int take_screenshot();                                         // 33
  virtual void run_map_print();                                          // 34
  virtual int begin_map_print();                                         // 35
  virtual int clear_map_print_file();                                    // 36
  virtual int render_map_print();                                        // 37
  virtual int draw_map_print_logo();                                     // 38
  virtual int end_map_print();                                           // 39
  virtual int continue_map_print();                                      // 40
  virtual void fail_map_print();                                         // 41
  virtual int setup();                                                   // 42
  virtual int parse_command_line();                                      // 43
  virtual int register_window_class();                                   // 44
  virtual int create_main_window();                                      // 45
  virtual int setup_draw_system();                                       // 46
  virtual int load_palette();                                            // 47
  virtual int setup_mouse();                                             // 48
  virtual int setup_registry();                                          // 49
  virtual int setup_log();                                               // 50
  virtual int setup_chat_log();                                          // 51
  virtual int setup_comm();                                              // 52
  virtual int setup_sound();                                             // 53
  virtual int setup_fonts();                                             // 54
  virtual int load_sounds();                                             // 55
  virtual int setup_shapes();                                            // 56
  virtual int setup_blank_screen();                                      // 57
  virtual void setup_timing();                                           // 58
  virtual void close_sound();                                            // 59
  virtual int reopen_sound();                                            // 60
  virtual void save_music_state();                                       // 61
  virtual int restore_music_state();                                     // 62
  virtual KVO_Game_World* create_world();                                // 63
  virtual int filter_message(const platform::Message& message);          // 64
  virtual int handle_idle();                                             // 65
  // How long the polling loop may sleep after an idle pass before work is due again (a
  // message ends the sleep sooner); 0 polls at once.
  virtual std::uint32_t idle_wait_ms() { return 0; }
  // Window message handlers: nonzero passes the message on to the default procedure.
  virtual int handle_mouse_move(bg_window w, unsigned m, bg_wparam wp, bg_lparam lp);       // 66
  virtual int handle_mouse_wheel(bg_window w, unsigned m, bg_wparam wp, bg_lparam lp);      // 67
  virtual int handle_key_down(bg_window w, unsigned m, bg_wparam wp, bg_lparam lp);         // 68
  virtual int handle_user_message(bg_window w, unsigned m, bg_wparam wp, bg_lparam lp);     // 69
  virtual int handle_command(bg_window w, unsigned m, bg_wparam wp, bg_lparam lp);          // 70
  virtual int handle_mci_notify(bg_window w, unsigned m, bg_wparam wp, bg_lparam lp);       // 71
  virtual int handle_paint(bg_window w, unsigned m, bg_wparam wp, bg_lparam lp);            // 72
  virtual int handle_activate_app(bg_window w, unsigned m, bg_wparam wp, bg_lparam lp);     // 73
  virtual int handle_init_menu(bg_window w, unsigned m, bg_wparam wp, bg_lparam lp);        // 74
  virtual int handle_exit_menu_loop(bg_window w, unsigned m, bg_wparam wp, bg_lparam lp);   // 75
  virtual int handle_size(bg_window w, unsigned m, bg_wparam wp, bg_lparam lp);             // 76
  virtual int handle_palette_changed(bg_window w, unsigned m, bg_wparam wp, bg_lparam lp);  // 77
  virtual int handle_query_new_palette(bg_window w, unsigned m, bg_wparam wp, bg_lparam lp);  // 78
  virtual int handle_close(bg_window w, unsigned m, bg_wparam wp, bg_lparam lp);            // 79
  virtual int handle_destroy(bg_window w, unsigned m, bg_wparam wp, bg_lparam lp);          // 80
  // Hooks for the game layer; the engine's return 1.
  virtual int unused_hook();                                                        // 81
  virtual int mouse_hook(int x, int y, int left, int right, int control, int shift);  // 82
  virtual int key_hook(int key, int repeat, int control, int alt, int shift);         // 83
  virtual int handle_comm_message(int code, int value);                               // 84
  virtual int command_hook(bg_wparam wparam, bg_lparam lparam);                       // 85
  virtual int mci_hook();                                                             // 86
  virtual int activated_hook();                                                       // 87
  virtual int deactivated_hook();                                                     // 88
  virtual int init_menu_hook();                                                       // 89
  virtual int exit_menu_loop_hook();                                                  // 90
  virtual int size_hook();                                                            // 91
  virtual int close_hook();  // 0 refuses the close                                   // 92
  virtual void update_timing_stats();                                    // 93
  virtual void format_frame_stats();                                     // 94
  virtual void show_frame_stats();                                       // 95
  virtual void idle_hook_1();                                            // 96
  virtual void idle_hook_2();                                            // 97
  virtual int setup_diamond_map_save_area();                             // 98
  virtual void set_screen_layout();                                      // 99

  // ---- Command line and options (non-virtual) ----
  // True when the upper-case word occurs in the command line (first 255 characters,
  // upper-cased, launch-word arguments left out).
  bool has_command_line_option(const char* word) const;
  void read_registry_settings();
  void write_registry_settings();

  const char* get_scenario_name() const { return options.scenario_name(); }
  void set_scenario_name(const char* name) { options.set_scenario_name(name); }
  int is_single_player() const { return options.byte(game_options_block::SINGLE_PLAYER); }
  void set_single_player(int v);
  int is_multiplayer() const { return options.byte(game_options_block::MULTIPLAYER); }
  void set_multiplayer(int v);
  int get_map_width() const { return options.byte(game_options_block::MAP_WIDTH); }
  int get_map_height() const { return options.byte(game_options_block::MAP_HEIGHT); }
  void set_map_dimensions(int width, int height, int third);
  int get_cheats_enabled() const { return options.byte(game_options_block::CHEATS); }
  void set_cheats_enabled(int v) { options.set_byte(game_options_block::CHEATS, std::uint8_t(v)); }
  int get_game_setting_139() const { return options.byte(game_options_block::SETTING_139); }
  int get_fog_of_war() const { return options.byte(game_options_block::FOG_OF_WAR); }
  void set_fog_of_war(int v) { options.set_byte(game_options_block::FOG_OF_WAR, std::uint8_t(v)); }
  int get_number_players() const { return options.byte(game_options_block::NUMBER_PLAYERS); }
  void set_number_players(int v) { options.set_byte(game_options_block::NUMBER_PLAYERS, std::uint8_t(v)); }
  int get_cheat_override() const { return options.byte(game_options_block::CHEAT_OVERRIDE); }
  int get_slot_version(int slot) const;
  void set_slot_version(int slot, int code);
  const char* get_slot_version_text(int slot) const;
  void set_slot_byte(int slot, int value);
  int get_difficulty() const { return options.byte(game_options_block::DIFFICULTY); }
  void set_difficulty(int v) { options.set_byte(game_options_block::DIFFICULTY, std::uint8_t(v)); }
  void set_restoring_mp_save(int v) { options.set_byte(game_options_block::RESTORING_MP_SAVE, std::uint8_t(v)); }
  int get_team(int slot) const;
  void set_team(int slot, int team);
  void lock_speed() { set_speed_locked(1); }
  void unlock_speed() { set_speed_locked(0); }
  int get_speed_locked() const { return options.byte(game_options_block::SPEED_LOCKED); }
  void set_speed_locked(int v) { options.set_byte(game_options_block::SPEED_LOCKED, v ? 1 : 0); }
  void lock_teams() { set_teams_locked(1); }
  void unlock_teams() { set_teams_locked(0); }
  int get_teams_locked() const { return options.byte(game_options_block::TEAMS_LOCKED); }
  void set_teams_locked(int v) { options.set_byte(game_options_block::TEAMS_LOCKED, v ? 1 : 0); }
  float get_mp_game_speed() const { return options.get_float(game_options_block::MP_GAME_SPEED); }
  void set_mp_game_speed(float v) { options.set_float(game_options_block::MP_GAME_SPEED, v); }
  int get_record_game() const { return options.byte(game_options_block::RECORD_GAME); }
  void set_record_game(int v) { options.set_byte(game_options_block::RECORD_GAME, std::uint8_t(v)); }
  float get_game_value() const { return options.get_float(game_options_block::GAME_VALUE); }

  float get_game_speed() const { return game_speed; }
  void set_game_speed(float v) { game_speed = v; }
  int get_game_byte() const { return game_byte; }
  int get_loaded_from_save() const { return loaded_from_save; }
  void set_loaded_from_save(int v) { loaded_from_save = v; }
  int get_autosave_flag() const { return autosave_flag; }
  void set_autosave_flag(int v) { autosave_flag = v; }
  int get_detail_level() const;
  void set_detail_level(int level);

  // ---- Timing ----
  void add_timing(int bucket, std::uint32_t ms);
  void count_update() { ++frame_counters[1]; }
  void count_third() { ++frame_counters[2]; }
  void set_timing_last(int bucket, std::uint32_t v);
  std::uint32_t get_timing_period_total(int bucket) const;
  std::uint32_t get_timing_last(int bucket) const;
  std::uint32_t get_timing_total(int bucket) const;
  std::uint32_t get_timing_frame_count() const { return frame_counters[1]; }
  std::uint32_t get_previous_update_count() const { return frame_counters[4]; }
  void reset_timing();

  // ---- Fonts, shapes, sounds and cursors (bodies with their subsystems' seams) ----
  font_entry* get_font(int n);
  KVO_Shape* get_shape(int n);
  KVO_Wave_Buffer* get_sound(int n);
  void play_sound(int index, int pan, int volume);
  void show_cursor();
  void hide_cursor();
  void set_cursor(platform::Cursor cursor);
  void set_cursor_shape(int index);
  void set_windows_cursor(int flag);
  void set_wait_cursor();
  void set_arrow_cursor();

  // ---- Application services ----
  KVO_Player* get_player();
  KVO_Player* get_player_by_index(int n);
  int get_slot_player(int slot) const;
  void set_slot_player(int slot, int player);
  int find_player_slot(int player) const;
  int get_my_comm_player();
  bool sum_player_counts(int* a, int* b, int* c);
  // The synchronisation record's status word for this game (the same on every machine).
  std::uint32_t sync_status_word();
  // Whether the slot is out of the game: its player defeated or winner, or the slot resigned.
  bool is_slot_out_of_game(int slot);
  void clear_player_countdown(int player);
  void lower_player_countdown(int player, int value);
  int get_player_countdown(int player, int* out) const;
  int is_paused(int force);
  void set_pause(int on, int automatic);
  void get_mouse_position(int* x, int* y);
  void set_game_window_size();
  void set_menu_window_size();
  void set_game_size(int width, int height);
  void set_screen_size(int width, int height);
  void update_window();
  void close_window();
  void request_full_redraw();
  KVO_Scenario* load_scenario(const char* file_name, int from_campaign);
  void write_scenario_header(int stream);
  int get_scenarion_checksum(const char* file_name);
  void scan_campaign_files();
  int get_current_profile_index();
  KVO_Player_Profile* get_current_profile();
  int select_profile(int index);
  int rename_profile(int index, const char* name);
  void get_campaign_position(int* campaign, int* profile, int* scenario);
  bool select_campaign_scenario(int campaign, int profile, int scenario);
  void complete_scenario();
  // Opens the current scenario of the current campaign as the stream (-1 when none).
  int open_campaign_file();
  void set_map_visible(int value);
  void set_map_fog(int value);
  void stop_world_sounds();

  // Puts back what set-up changed on the machine (screen saver, power settings, display
  // mode); run by the shut-down, safe to run twice.
  void restore_system_state();

 protected:
  // The engine's own set-up body, for the game layer's set-up to call.
  int engine_setup();
  void engine_shutdown();
  int single_instance_check();
  bool read_world_data_head(int* civilization_count);

 private:
  bool shut_down_ = false;
};

// The one application object (null outside its life).
extern basegame* the_game;

// Process-wide values of the engine.
extern int current_detail_level;  // 3 at start
extern int detail_above_1;
extern int fill_blit;             // 1: draw areas cleared by colour-fill blits
extern int fps_log_wanted;        // "LOGFPS"
extern long resend_values[2];     // "RESEND1=", "RESEND2="
extern int low_memory;            // set by set-up, read by the game layer
extern int editor_busy;           // set by the scenario editor while it builds a map
extern char build_time_text[16];

// The processor clock in MHz; the first measurement is kept for the run.
double measure_processor_speed();
// Tests replace the measurement (null puts the default back).
void set_processor_speed_source(double (*source)());
// Tests replace the machine's memory figures: total, available, available page file.
// Points the media classes' host record at the one application object (its answers follow
// the_game, so the record is filled once, when an application object is made).
void install_media_host();

void set_memory_status_source(void (*source)(std::uint64_t*, std::uint64_t*, std::uint64_t*));
