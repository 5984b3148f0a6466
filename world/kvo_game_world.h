// The engine world: the one object that holds a game together. It owns the static world
// definition (sounds, sprites, colour tables, terrain restrictions, civilisations with their
// prototypes, effects, task lists, prototype groups), the map, the players, and it keeps the
// clock, the shared random value, the object id table, the path and formation registries
// and the per-type pools of removed objects for reuse.
//
// The whole world is per-game state except the static definition, which is read once from
// the world data file; reset() empties what belongs to one game.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "media/kvo_sprite_world.h"
#include "world/kvo_master_static_object.h"
#include "world/world_tables.h"

class basegame;
class KVO_Map;
class KVO_Player;
class KVO_Civilization;
class KVO_Effects;
class KVO_Task_List;
class KVO_Static_Object;
class KVO_Master_Static_Object;
class KVO_Command;
class KVO_Scenario;
class KVO_Tile_Sprite_List;
class KVO_Sound_Driver;
class KVO_Path;
class KVO_Formation;
class KVO_Passability_Tree_Cache;
struct World_Text_Report;
class KVO_Text_Scanner;

// One row of the terrain restriction table: three values the world only carries, and a float.
struct KVO_Terrain_Restriction_Record {
  int32_t first = 0, second = 0, third = 0;
  float value = 0;
};

// A group of prototypes of civilisation 0, kept for the world data file.
struct KVO_Master_Group {
  int16_t number = 0;
  std::string name;
  std::vector<int16_t> members;
};

// What a new game is made from (filled by the application object and the set-up screens).
// Index 0 of the per-player arrays is unused: players are numbered from 1.
struct KVO_New_Game_Settings {
  std::array<std::string, 9> names;                  // 64 characters at most
  std::array<int8_t, 9> presence{};                  // -1: no player in the slot
  std::array<uint8_t, 9> civilization{};
  std::array<int16_t, 9> color{{-1, -1, -1, -1, -1, -1, -1, -1, -1}};   // below 0: none
  std::array<uint8_t, 9> computer{};                 // 1: a computer player
  int16_t player_count = 0;                          // Gaia not counted
  std::string scenario_name;                         // empty: none
  uint8_t campaign = 0;
  int16_t map_width = 0, map_height = 0;
  uint8_t fill_terrain = 0;                          // an editor map's terrain
  int16_t computer_value = 0;                        // for every computer player's set-up
  std::string map_script;                            // the random map script's name
  int32_t fixed_seed = -1;                           // the application's fixed seed; -1 none
  std::array<int32_t, 9> scenario_slot{{0, 1, 2, 3, 4, 5, 6, 7, 8}};   // per world player
  std::array<int8_t, 9> difficulty{{-1, -1, -1, -1, -1, -1, -1, -1, -1}};   // a computer player's own; -1: the game's
};

// The fixed fields that open the world's part of a saved game, as stored: the clocks, the
// counters, the player count, the campaign position and the players' times. The loader and
// the saved-game list read them with the same reader.
struct KVO_Saved_World_Head {
  int32_t real_time = 0;
  uint32_t time = 0, previous_time = 0, step = 0;
  float step_seconds = 0;
  uint32_t reserved_clock = 0;
  float game_speed = 0;
  uint8_t hold_clock = 0;
  int32_t id_cursor = 0, negative_id_cursor = 0, seed = 0, random_value = 0;
  int16_t local_player = 0, player_count = 0;
  uint8_t option = 0, cheats = 0, state = 0;
  int32_t campaign = 0;   // the campaign scenario + 1, below 1 for none
  int32_t campaign_profile = 0, campaign_scenario = 0, campaign_kind = 0;
  uint8_t campaign_number = 0, scenario_number = 0;
  int32_t round_robin_player = 0;
  std::array<int32_t, 9> player_time{};
  // False when the stream ran short or the count is not Gaia and one to eight players.
  bool read(int handle);
};

// Program-wide values of the step, kept for the run: the forced step the game layer sets
// around one update (and its length, 100 ms at start), and whether the coverage sprites are
// shown.
extern uint8_t world_forced_step;
extern uint32_t world_forced_step_length;
extern uint8_t world_coverage_display;
// A text of the string library (through the application object when there is one).
std::string world_text(int id);
// A world that goes no longer gives the sounds their step's random value.
class KVO_Game_World;
void forget_step_world(KVO_Game_World* world);

// Removed objects kept for reuse, one list per type code; head insertion and removal.
class KVO_Object_Pool {
 public:
  void push(KVO_Static_Object* object);
  KVO_Static_Object* take();
  void clear();   // deletes the pooled objects
  size_t size() const { return objects_.size(); }
  ~KVO_Object_Pool() { clear(); }

 private:
  std::vector<KVO_Static_Object*> objects_;   // the back is the head
};

// The program-wide copy of the object table that the visible-object lists read, and the
// count of simulated steps (reset by reset(), new games and loads).
extern KVO_Static_Object** object_table;
extern int32_t world_update_counter;

class KVO_Game_World : public KVO_Sprite_World {
 public:
  static constexpr int32_t INITIAL_OBJECTS = 10000;
  static constexpr int32_t INITIAL_NEGATIVE = 1000;
  static constexpr int64_t MAX_TABLE = int64_t(1) << 24;   // entries of either id table
  enum : uint8_t { STATE_RUNNING = 0, STATE_GAME_OVER = 1, STATE_IDLE = 2, STATE_SETTING_UP = 3 };

  KVO_Game_World();
  ~KVO_Game_World() override;
  KVO_Game_World(const KVO_Game_World&) = delete;
  KVO_Game_World& operator=(const KVO_Game_World&) = delete;

  // ---- virtual slots, in order; the bodies of later subsystems' slots answer 0 ----
  // 0-12: the text world data.
  virtual int load_data_text(const char* list_file);
  virtual int load_terrain_restrictions_text(const char* file);
  virtual int load_civilizations_text(const char* file);
  virtual int load_task_lists_text(const char* file);
  virtual int load_masters_text(const char* file);
  virtual int load_sounds_text(const char* file);
  virtual int load_colors_text(const char* file);
  virtual int load_sprites_text(const char* file);
  virtual KVO_Civilization* create_civilization_text(KVO_Text_Scanner& in, int16_t index, int16_t kind);
  virtual int load_effects_text(const char* file);
  virtual int create_map_text(const char* border_file, const char* terrain_file);
  virtual int load_map_extras_text(const char* file);
  virtual int load_master_groups_text(const char* file);
  // 13-24: the world data file.
  virtual KVO_Civilization* create_civilization(int handle, int16_t index, uint8_t kind);
  virtual int load_civilizations(int handle);
  virtual KVO_Player* create_saved_player(int handle, int16_t number);
  virtual int load_colors(int handle);
  virtual int load_terrain_restrictions(int handle);
  virtual int load_sounds(int handle, KVO_Sound_Driver* driver);
  virtual int load_sprites(int handle);
  virtual int create_map(int handle);
  virtual KVO_Effects* create_effects(int handle);
  virtual int load_civilizations_again(int handle);
  virtual int create_command_handler();
  virtual int read_data_body(int handle, KVO_Sound_Driver* driver, basegame* game);
  // 25-28, 30: new games.
  virtual int create_gaia();
  virtual int setup_players_from_scenario();
  virtual int create_players(const KVO_New_Game_Settings& settings);
  virtual int generate_map(const KVO_New_Game_Settings& settings);
  // 29: saved games.
  // flag: a multiplayer session save.
  virtual int write_state(int handle, int flag);
  // kind 0 a player of the engine; the game layer makes its own.
  virtual KVO_Player* create_player(int16_t number, int kind, int civilization, const char* name);
  // 31-44: scenarios.
  virtual int read_scenario_map(int handle);
  virtual int load_campaign_scenario(const KVO_New_Game_Settings& settings);
  // flag: the name is a path as it stands, and only the start positions are read.
  virtual int load_scenario(const char* name, const KVO_New_Game_Settings& settings, int flag = 0);
  virtual int scenario_reader_34(int handle);
  virtual int scenario_reader_35(int handle);
  virtual int scenario_reader_36(int handle);
  virtual int scenario_reader_37(int handle);
  virtual int scenario_reader_38(int handle);
  virtual int scenario_reader_39(int handle);
  virtual int scenario_reader_40(int handle);
  virtual int scenario_reader_41(int handle);
  virtual int scenario_reader_42(int handle);
  virtual int scenario_reader_43(int handle);
  // Parts 2 to 10 of a scenario file after its version text (closed by the game layer).
  virtual int read_scenario(int handle, const KVO_New_Game_Settings& settings, const char* version, int flag);
  virtual void unused_slot_45();
  // 46 is the destructor above.
  virtual void set_default_player_colors();
  virtual void set_player_colors(const KVO_New_Game_Settings& settings);
  virtual int convert_text_data(const char* data_file, const char* list_file);
  virtual int load_data_file(const char* name, KVO_Sound_Driver* driver, basegame* game);
  virtual void stop_sounds();
  virtual void reset();
  virtual uint8_t update();
  virtual int save_game_with_progress(const char* name);
  virtual uint8_t is_game_over();
  virtual int check_game_over();
  virtual int read_state(int handle, int flag);
  // Types: 0 plain, 3 and 4 with the 8-byte prefix (3 also starts a replay), 5 with the
  // session header, 8 a recorded game of the multiplayer folder, replayed as 3 is.
  virtual int load_game(const char* name, int type = 0);
  // Reads a saved game's tag and version; false when the tag is not a saved game's.
  static bool read_saved_game_tag(int handle, float* version);
  // Reads on to the end of the compressed data: true when it runs whole to its end mark
  // (a false file is cut or overwritten).
  static bool read_saved_game_to_end(int handle);
  virtual int new_game(const KVO_New_Game_Settings& settings, int16_t local);
  virtual int prepare_new_map(const KVO_New_Game_Settings& settings, int32_t seed);
  // Types: 0 plain, 1 and 7 with the 8-byte prefix (1 also opens a recording), 2 a session
  // save with its header. flag: the name is put at the root of drive C.
  virtual int save_game(const char* name, int type = 0, int flag = 0);
  virtual int save_data_file_named(const char* name);
  virtual int save_data_file(int handle);
  virtual int save_scenario(const char* name);
  virtual int write_scenario(int handle, const char* name);
  virtual int unused_slot_66();
  virtual void stop_sounds_if(uint8_t flag);
  virtual void update_alliances();
  virtual KVO_Scenario* new_scenario_info();
  virtual KVO_Scenario* load_scenario_info(int handle);
  virtual int add_object(KVO_Static_Object* object);
  virtual int remove_object(int32_t id);

  // ---- the step (kvo_game_world_update.cpp) ----
  void compute_ally_masks(int32_t players);
  // Clears and recomputes the three coverage masks of every tile, and shows or hides the
  // marker sprites of the objects that mark them (with mark C, the local player's selection
  // asks for the markers of its allies' prototype-12 objects).
  void mark_coverage(int32_t players, bool mark_c = false);
  // Looks at the local player's selection and the building being placed; gives mark C.
  bool note_selection_marks();
  // The number-of-players setting (the world's players without a game object).
  int32_t settings_player_count() const;
  // Pauses (unless code 0), shows the text with the world time and closes the replay; 4.
  uint8_t end_replay(int text_id);
  // The replay read no more records: ends it as whole, cut short or damaged (the
  // recorder's replay_end, or the problem given), with its notice; 4.
  uint8_t replay_runs_out();
  uint8_t stop_replay(int32_t why);
  void simulate();
  // The step's work for this machine's own screen and pointer, which nothing simulated reads.
  void note_local_view();
  void poll_local_pointer();
  void update_players();

  // ---- new and saved games (kvo_game_world_new_game.cpp, kvo_game_world_save.cpp) ----
  void empty_registries();
  void make_autosave_name();
  void refresh_indexes();
  // The saved-game folder's path of a name by type and flag.
  std::string saved_game_path(const char* name, int type, int flag) const;
  // The stream forms: prefix, tag, version and state, the world reset by the caller.
  int save_game_to_stream(int handle);
  int load_game_from_stream(int handle);
  // Read back from a damaged file: the world reset and empty.
  int refuse_load(int handle);

  // ---- scenario files (kvo_game_world_scenario.cpp) ----
  // The scenario folder's path of a name.
  std::string scenario_path(const char* name) const;
  // One object's record of a scenario file, and the reading of one (slot -1: not made).
  void write_scenario_object(int handle, KVO_Static_Object& object);
  bool read_scenario_object(int handle, int32_t slot_player, int32_t slot, int flag);
  // Set while a scenario file is read: the file is damaged and nothing more is taken.
  uint8_t scenario_damaged = 0;
  std::vector<std::pair<int32_t, int32_t>> scenario_holders;   // (object id, holder id) while read
  // The scenario slot each player plays (slot s is the file's player s + 1): the start may
  // deal the file's players out in another order. Reset to player n - 1 with the world.
  std::array<int32_t, 9> scenario_slot_of_player{{-1, 0, 1, 2, 3, 4, 5, 6, 7}};
  int32_t scenario_slot(int32_t player) const {
    return player >= 0 && player < 9 ? scenario_slot_of_player[size_t(player)] : player - 1;
  }

  // ---- the world data file (kvo_game_world_data.cpp) ----
  // The eighteen names, three shorts and four ints of the text world list (the game layer's
  // own items follow them).
  struct Data_List {
    std::array<std::string, 18> names;
    int16_t tile_width = 64, tile_height = 32, elevation_step = 16;
    std::array<int32_t, 4> values{{-1, -1, -1, -1}};
  };
  int read_data_list(const char* list_file, Data_List& list);
  int load_master_groups(int handle);
  // The tables a prototype refers into while it is read.
  Master_Refs master_refs() const;
  // A new task list of this world's layer.
  virtual std::unique_ptr<KVO_Task_List> new_task_list();
  // A group's members from civilisation 0; false when more than 100.
  bool fill_master_group(KVO_Master_Group& group);
  int load_task_lists(int handle);
  void write_effects(int handle);
  void write_task_lists(int handle);
  void write_civilization(int handle, const KVO_Civilization& civ);
  // Every loaded terrain of the map lies within the restrictions' terrain count.
  int check_restriction_terrains();
  // A table index of a text source within 0 .. size - 1; else reported.
  bool text_index_ok(const char* file, int line, const char* what, int index, int size);
  // "%hd %hd": a table's size and its number of lines; else reported.
  bool read_table_head(KVO_Text_Scanner& in, const char* file, int16_t& size, int16_t& lines);
  // Keeps a map just made from text or the data file; its text error goes to the report.
  int adopt_map(std::unique_ptr<KVO_Map> made);
  // A problem of the text compile, reported by file and line (0: the file as a whole).
  void text_error(const char* file, int line, const std::string& what);
  // A record that could not be read: named at the line and field the scanner could not read
  // when it knows them, else at the record's first line with the hint.
  void text_read_error(const char* file, int line, const KVO_Text_Scanner& in, const std::string& what,
                       const std::string& hint = {});
  // A text source whole; none (and reported) when it cannot be opened.
  std::optional<std::string> read_text_source(const char* file);

  // ---- object table and ids ----
  KVO_Static_Object* get_object(int32_t id) const {
    if (id < 0) {
      if (-int64_t(id) < negative_capacity) return negative_objects[size_t(-int64_t(id))];
      return nullptr;
    }
    return id < object_capacity ? objects[size_t(id)] : nullptr;
  }
  int32_t next_object_id();
  int32_t next_negative_object_id();
  int32_t find_object_on_tile(int32_t player, int32_t unit_class, int32_t x, int32_t y, int32_t& count,
                              int32_t flag);
  int32_t get_common_formation(const int32_t* ids, int32_t count);
  // The forced id of an object read with its stored id.
  void force_next_id(int32_t id) {
    forced_id = id;
    forced_id_flag = 1;
  }

  // ---- paths and formations ----
  KVO_Path* new_path();
  KVO_Path* get_path(int32_t id);
  int delete_path(KVO_Path* path);
  int delete_path_by_id(int32_t id);
  KVO_Formation* new_formation(int flag);
  KVO_Formation* get_formation(int32_t id);
  int delete_formation(int32_t id);
  void merge_formations();
  // Every formation of the player takes its step; those that end are unlinked and deleted,
  // the others commit their movement.
  void update_formations(int32_t player);
  // The number of formations and the next formation id, then each formation's record.
  void save_formations(KVO_Byte_Writer& w) const;
  bool load_formations(KVO_Byte_Reader& r);
  // The command counter as a load of this world's record sets it.
  void number_commands_from_formations();
  // The saved record of what the step keeps outside the objects (after the formations):
  // the sight lists, the units' visibility words, the move order counter; false when damaged.
  void write_step_state(KVO_Byte_Writer& out);
  bool read_step_state(KVO_Byte_Reader& in);
  // The block a saved game ends with, after the world's whole record: a tag and a version,
  // then the units' shot counts and the order of the objects on each tile. A file written
  // before the block existed ends without it and loads as it did; false when the block is
  // damaged or not this game's.
  void write_saved_extras(int h);
  bool read_saved_extras(int h);

  // ---- reuse pools ----
  bool pool_object(int type_code, KVO_Static_Object* object);
  KVO_Static_Object* take_pooled_object(int type_code);
  size_t pooled_count(int type_code) const;
  void clear_pools();   // deletes the removed objects kept for reuse

  // ---- clock, players, settings ----
  float get_step_seconds() const { return step_seconds; }
  void set_game_speed(float speed) { game_speed = speed; }
  void clear_clock();
  void recreate_visible_maps();
  bool is_round_robin_player(int32_t index) const { return index == round_robin_player; }
  int32_t get_player_time(int32_t index) const;
  void pass_ai_token(uint8_t player_type);
  void consume_ai_allowance(uint32_t n);
  // The millisecond clock of the computer players' budgets and step timings: the
  // platform's clock unless a test puts its own in (ai_clock).
  uint32_t ai_time_ms() const;
  uint32_t (*ai_clock)() = nullptr;
  // A clock of work done rather than of time: it counts its readings and moves 1 ms every
  // 64, from 0 at every world step, so the AI's slicing falls at the same places on every
  // run and machine and a loaded game slices as the saved one did. Headless games and
  // tests use it; the program keeps the platform's clock (only the host runs the AI).
  bool ai_work_clock = false;
  mutable uint32_t ai_clock_readings = 0;
  // The world time of the step in which a tactical AI last ran: one computer player's a
  // step, even when the turn is handed on within it.
  uint32_t ai_turn_time = UINT32_MAX;
  int32_t get_difficulty();
  // What one player's behaviour reads: its own level when it has one, else the game's.
  int32_t player_difficulty(int32_t player_number);
  void set_map_visible(uint8_t value);
  void set_map_fog(uint8_t value);
  uint8_t get_map_visible() const;
  uint8_t get_map_fog() const;
  void set_game_object(basegame* game);
  KVO_Player* get_player(int32_t n) const;

  // ---- what the sprites ask of the world ----
  uint32_t world_time() override { return time; }
  int32_t step_random() override { return random_value; }
  int32_t map_width() override;
  int32_t map_height() override;
  KVO_Sprite_Tile* tile(int32_t col, int32_t row) override;
  int32_t tile_unit_w() override;
  int32_t tile_unit_h() override;
  float view_x() override { return local_view_x; }
  float view_y() override { return local_view_y; }
  float sound_scale() override { return view_scale; }
  int32_t display_width() override;
  int32_t viewing_player() override { return local_player; }
  KVO_Sprite* sprite(int32_t number) override;

  // ---- members, in the order of the design ----
  int32_t rule_file_checksum = 0;
  basegame* game_object = nullptr;
  uint32_t time = 0;           // world time, ms
  uint32_t previous_time = 0;
  uint32_t step = 0;
  uint32_t reserved_clock = 0;
  uint32_t last_real_time = 0;
  float game_speed = 0;
  uint8_t hold_clock = 0;
  uint8_t world_state = STATE_IDLE;
  uint8_t game_over_reason = 0;
  int32_t sound_cursor = 0;
  int32_t sprite_cursor = 0;
  std::unique_ptr<KVO_Map> map;
  Sound_Table sounds;          // count = size()
  // Slots of the sound table the game itself plays: a unit going into a building, a unit
  // coming out of one.
  static constexpr int32_t GARRISON_SOUND = 24, EXIT_SOUND = 25;
  KVO_Sound* table_sound(int32_t slot) const {
    return slot >= 0 && size_t(slot) < sounds.size() ? sounds[size_t(slot)].get() : nullptr;
  }
  Sprite_Table sprites;        // entries may be empty
  // The map's marker pictures, found by sprite name whenever the sprites load ("move_marker",
  // "waypoint_marker", "gather_flag"); -1 where the data has none.
  int32_t move_marker_sprite = -1, waypoint_marker_sprite = -1, gather_flag_sprite = -1;
  void find_marker_sprites();
  std::vector<std::unique_ptr<KVO_Player>> players;   // 0 is Gaia
  std::vector<std::unique_ptr<KVO_Civilization>> civilizations;   // entries may be empty
  std::unique_ptr<KVO_Effects> effects;
  int16_t restriction_count = 0;
  int16_t terrain_count = 0;
  // Per restriction: terrain-count factors and records; an empty row is an absent one.
  std::vector<std::vector<float>> restriction_factors;
  std::vector<std::vector<KVO_Terrain_Restriction_Record>> restriction_records;
  KVO_Command* command = nullptr;
  KVO_Scenario* scenario_info = nullptr;
  std::unique_ptr<KVO_Tile_Sprite_List> tile_sprites;
  std::unique_ptr<KVO_Passability_Tree_Cache> passability_cache;
  Color_Table_Table color_tables;
  int32_t id_cursor = 0;
  int32_t negative_id_cursor = -2;
  int32_t forced_id = 0;
  uint8_t forced_id_flag = 0;
  int32_t random_value = 14;
  // The seed the last save wrote or the last load read; a save made while the generator
  // still stands at it writes it again, so that save, load, save gives the same bytes.
  int64_t saved_seed = -1;
  int16_t local_player = 1;
  float local_view_x = 0, local_view_y = 0;
  float view_scale = 0;
  KVO_Sound_Driver* sound_driver = nullptr;
  float step_seconds = 0;
  std::vector<KVO_Static_Object*> objects;            // positive ids index it
  int32_t object_capacity = INITIAL_OBJECTS;
  std::vector<KVO_Static_Object*> negative_objects;   // id -n is entry n
  int32_t negative_capacity = INITIAL_NEGATIVE;
  std::array<int32_t, 3> campaign_position{{-1, -1, -1}};
  int32_t round_robin_player = 0;
  std::array<int32_t, 9> player_time{};
  // Type codes 10, 20, 30, 40, 50, 60 and 25, in that order.
  std::array<KVO_Object_Pool, 7> pools;
  int32_t ai_allowance_base = 2;
  int32_t ai_allowance = 2;
  int32_t ai_token = -1;
  std::string autosave_name;   // at most 99 characters
  int32_t autosave_counter = 0;
  int32_t save_countdown = 0;
  std::vector<std::unique_ptr<KVO_Task_List>> task_lists;   // entries may be empty
  std::array<int32_t, 4> data_file_values{{-1, -1, -1, -1}};
  std::vector<KVO_Master_Group> master_groups;
  int32_t difficulty = -1;
  int32_t teams_locked = 0;
  KVO_Path* path_head = nullptr;        // id 0, heads the ring
  int32_t path_count = 0;
  int32_t next_path_id = 1;
  KVO_Formation* formation_head = nullptr;
  int32_t formation_count = 0;
  int32_t next_formation_id = 1;
  uint32_t replay_last_real_time = 0;
  uint32_t replay_wait = 0;
  uint32_t replay_stop_time = 0;
  // The last replay's end before its recording's whole end (cut short or damaged), and the
  // text of the last notice it showed (0 none); reset when a replay starts.
  uint8_t replay_ended_early = 0;
  int32_t replay_notice = 0;
  // The chat log's line up to which this game's recording holds the chat. Each game's world
  // starts at 0, where the chat log starts when it is cleared for a new game.
  int32_t chat_position = 0;
  // The pause a replay step asks for after it has run (9013 or 9014; 0 none).
  int32_t replay_pause = 0;
  // Set to 2 by a player whose victory test passed, 100 when a monument wins.
  uint8_t game_end = 0;
  // Set when monuments run no victory countdown (reset per game).
  uint8_t no_countdown = 0;
  // Set when the first free-running update after a new clock simulates a step of 0.
  uint8_t first_update_mark = 0;
  // The seed the last new game started from.
  int32_t game_seed = -1;
  // The saved-game version of the file being read (1.0 for ours).
  float saved_game_version = 1.0f;

  // ---- while the text world data is compiled ----
  World_Text_Report* text_report = nullptr;   // where problems go; none: not reported
  int16_t data_tile_width = 64, data_tile_height = 32, data_elevation_step = 16;
  std::array<std::string, 4> map_extra_names;   // names 14 to 17: the random map controller's
  std::string restrictions_file;

 protected:
  void reset_engine();   // the engine body of reset(), also run by the destructor

 private:
  bool grow_table(std::vector<KVO_Static_Object*>& table, int32_t& capacity, int64_t index);
};
