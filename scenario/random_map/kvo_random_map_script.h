// The random map script compiler of both layers. A script (".rms") is read word by word with
// its conditionals, random blocks, remarks and includes; its sections fill the parameter
// sets of the generator modules; the player lands get their places on a ring (allies side
// by side in the game's class); then one module per section the script opened runs.
//
// Everything here lives for one generation: made, run once and deleted.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "scenario/random_map/kvo_random_map_elevation.h"
#include "scenario/random_map/kvo_random_map_land.h"
#include "scenario/random_map/kvo_random_map_objects.h"
#include "scenario/random_map/kvo_random_map_terrain.h"

class KVO_Game_World;

// The game settings a script reads (its predefined labels, its includes).
struct Random_Map_Settings {
  int32_t map_type = -1;      // 52: a custom map, whose includes are ignored
  int32_t map_size = 0;       // 0 to 5
  int32_t separate_allies = 1;
  int32_t game_type = 0;
  int32_t starting_resources = 0;
};

struct Random_Map_Word {
  enum Kind : uint8_t { COMMAND = 0, LABEL = 1, CONSTANT = 2 };
  Kind kind = COMMAND;
  int32_t value = 0;   // the command code or the constant
  std::array<uint8_t, 4> arguments{};
};

class KVO_Random_Map_Script : public KVO_RANDOM_MAP_MODULE {
 public:
  static constexpr int32_t PRELUDE = 54000;
  static constexpr int32_t FIRST_WORD = 8500, FIRST_LABEL = 8700;
  static constexpr size_t WORD_LIMIT = 99;      // characters of a word or text
  static constexpr int32_t LEVEL_LIMIT = 99;    // nested conditions, nested random blocks
  static constexpr size_t INCLUDE_LIMIT = 100;  // scripts in one include chain

  KVO_Random_Map_Script(const char* script_name, int32_t built_in_id);
  ~KVO_Random_Map_Script() override;

  // The whole generation on the world's map; false without a name or a world.
  bool module() override;
  bool generate() { return module(); }

  // ---- slots of the compiler ----
  virtual void place_player_lands();
  virtual void register_commands();
  virtual void player_setup_command(int32_t code);
  virtual void land_command(int32_t code);
  virtual void terrain_command(int32_t code);
  virtual void cliff_command(int32_t code);
  virtual void object_command(int32_t code);
  virtual void connection_command(int32_t code);
  virtual void elevation_command(int32_t code);
  virtual void reset_sets();
  virtual bool new_land(int32_t index, int32_t player);

  // Reads one script (a built-in's temporary copy with the flag, else a file of the folder).
  int32_t read_script(const std::string& name, bool from_temp_file);
  void read_built_in(int32_t id);
  bool define_word(const std::string& name, Random_Map_Word::Kind kind, int32_t value,
                   std::array<uint8_t, 4> arguments = {});
  const Random_Map_Word* find_word(const std::string& name) const;

  // ---- what the caller sets before generating ----
  std::string script_name;
  int32_t built_in_id = -1;
  KVO_Game_World* world = nullptr;
  Random_Map_Settings settings;
  int32_t player_count = -1;        // including Gaia; the world's own when negative
  std::string folder;               // the random map folder, ending in a separator
  // The text of a string id (the command and label words); the string library by default.
  std::function<std::string(int32_t)> words;
  // A built-in script's text; the 'bina' resource of the open archives by default.
  std::function<bool(int32_t, std::string&)> built_in;

  // ---- the sets (tests read them after a run) ----
  std::unique_ptr<Random_Map_Elevation_Set> elevation_set;
  std::unique_ptr<Random_Map_Connection_Set> connection_set;
  std::unique_ptr<Random_Map_Terrain_Set> terrain_set;
  std::unique_ptr<Random_Map_Object_Set> object_set;
  std::unique_ptr<Random_Map_Cliff_Set> cliff_set;
  std::unique_ptr<Random_Map_Land_Set> land_set;
  bool elevation_flag = false, connection_flag = false, terrain_flag = false, object_flag = false,
       cliff_flag = false, land_flag = false;
  std::array<int32_t, RANDOM_MAP_SET_SIZE + 1> teams{};   // by player number
  // The modules made by the run, for tests (owned by the children).
  KVO_Random_Map_Cliffs* cliffs_module = nullptr;
  KVO_Random_Map_Objects* objects_module = nullptr;
  // The log of the last run, kept after the grids go.
  Random_Map_Log run_log;
  // The script errors of the last run, each "file:line: message" (the file alone when it
  // could not be read); generation goes on past them, a caller may refuse the result.
  std::vector<std::string> errors;

 protected:
  enum Condition : uint8_t { ACTIVE, LOOKING, DONE };
  enum Random_State : uint8_t { SEARCHING, CHOSEN, FINISHED };

  // A line starting "ERROR: " is a script error: it is logged and listed with the place
  // of the word last read.
  void log(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void error_at(int32_t line, const std::string& text);
  int32_t current_line() const;
  int32_t players() const;
  bool is_ally(int32_t a, int32_t b) const;
  void post_process();
  void random_positions();
  // Ring position t of the base placement.
  void ring_point(int32_t t, int32_t d, int32_t e, int32_t h, int32_t x0, int32_t y0, int32_t& x, int32_t& y) const;
  bool ring_frame(int32_t& free_w, int32_t& free_h, int32_t& x0, int32_t& y0, int32_t& n) const;
  std::array<int32_t, 8> random_player_order() const;
  bool terrain_ok(int32_t terrain);
  bool in_braces_needed();

  // Reading state.
  std::map<std::string, Random_Map_Word> tree;
  std::string pending;   // a command word read where an argument was expected
  bool has_pending = false;
  int32_t section = -1;
  int32_t remark_depth = 0;
  bool brace = false;
  std::array<Condition, LEVEL_LIMIT + 1> conditions{};
  int32_t level = 0;
  std::vector<std::string> chain;
  int32_t random_depth = 0;
  std::array<int32_t, LEVEL_LIMIT + 1> random_p{};
  std::array<Random_State, LEVEL_LIMIT + 1> random_state{};
  int32_t land_first = -1, land_last = -1;
  bool single_land = false, player_lands = false;
  int32_t terrain_entry = -1, object_entry = -1, elevation_first = -1, elevation_end = -1, connection = -1;
  std::array<int32_t, RANDOM_MAP_SET_SIZE> land_min_distance{};
  std::array<uint8_t, RANDOM_MAP_SET_SIZE> terrain_scale{}, elevation_scale{};
  std::array<int32_t, RANDOM_MAP_SET_SIZE> connection_type{};
  std::array<std::string, 4> text_args;
  std::array<int32_t, 4> int_args{};
  std::array<const Random_Map_Word*, 4> word_args{};
  // The scripts being read, the innermost last, for the places of errors.
  struct Reading {
    std::string name;
    const std::string* text = nullptr;
    size_t word_start = 0;
    // The line breaks before `counted_to`: the words go forward, so each error counts on
    // from the one before instead of from the start of the script.
    mutable size_t counted_to = 0;
    mutable int32_t breaks = 0;
  };
  std::vector<Reading> reading;
  // Where the open remark, brace, random blocks and conditions began.
  int32_t remark_line = 0, brace_line = 0;
  std::array<int32_t, LEVEL_LIMIT + 1> random_lines{}, if_lines{};

 private:
  void run_words(const std::string& name, const std::string& text);
  bool next_word(const std::string& text, size_t& at, std::string& word);
  bool read_arguments(const std::string& name, const Random_Map_Word& command, const std::string& text, size_t& at);
  void handle(int32_t code);
  void include(const std::string& name, int32_t id, bool with_prelude);
  void open_section(int32_t code);
};

class VORSK_Random_Map_Script : public KVO_Random_Map_Script {
 public:
  using KVO_Random_Map_Script::KVO_Random_Map_Script;
  // Allies take neighbouring places on the ring.
  void place_player_lands() override;
  // The predefined labels of the game's settings after the commands.
  void register_commands() override;
  // Water clumps keep off occupied tiles.
  void terrain_command(int32_t code) override;
};
