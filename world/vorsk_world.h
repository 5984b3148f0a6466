// The game's world: the engine world with this game's factories (civilisations of kind 1,
// the game map, the game's effects and command object), the research definitions, seven
// tuning values and the technology tree of the world data file, and the members of the
// game's own rules (victory, market, countdowns, teams), which every new game, load and read
// of the data file sets back to their construction values.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "world/kvo_game_world.h"
#include "world/vorsk_research.h"
#include "world/vorsk_tech_tree.h"

class VORSK_Player;
class KVO_Rule_Reader;
class KVO_Rule_Script_State;
class VORSK_Trigger_System;
class VORSK_Scenario;
class KVO_Object_Linked_List;

// Market prices and counters (21 four-byte members, saved in this order). Reset per game.
struct VORSK_Market_Block {
  float one_a = 1.0f;
  float lowest_price = 0.2f;
  float highest_price = 99.99f;
  float step = 0.01f;
  float price_1 = 1.0f;  // carbon
  float price_0 = 1.0f;  // food
  float price_2 = 1.3f;  // ore
  float one_b = 1.0f;
  std::int32_t net_1 = 0;
  float activity_1 = 0;
  std::int32_t net_2 = 0;
  float activity_2 = 0;
  std::int32_t net_0 = 0;
  float activity_0 = 0;
  std::array<std::int32_t, 3> zeros{};
  std::array<std::int32_t, 4> base{{2000, 2000, 2000, 2000}};
};

class VORSK_World : public KVO_Game_World, public Tech_Tree_World {
 public:
  static constexpr std::array<std::int32_t, 7> DEFAULT_TUNING{{25, 3, 6, 300, 600, 3, 6}};
  static constexpr const char* TREE_FILE = "vk_tree.txt";

  VORSK_World();
  ~VORSK_World() override;

  // ---- the world data file ----
  int load_data_text(const char* list_file) override;
  KVO_Civilization* create_civilization_text(KVO_Text_Scanner& in, int16_t index, int16_t kind) override;
  int create_map_text(const char* border_file, const char* terrain_file) override;
  int create_map(int handle) override;
  KVO_Civilization* create_civilization(int handle, int16_t index, uint8_t kind) override;
  KVO_Effects* create_effects(int handle) override;
  std::unique_ptr<KVO_Task_List> new_task_list() override;
  int create_command_handler() override;
  int read_data_body(int handle, KVO_Sound_Driver* driver, basegame* game) override;
  int save_data_file(int handle) override;

  // ---- saved games ----
  // A saved player by its type byte: Gaia for type 2, else a game player; its prototypes,
  // maps and object lists follow at once. None when the record is damaged.
  KVO_Player* create_saved_player(int handle, int16_t number) override;

  // A copy of the tree for a civilisation 1 .. count - 1, marked and laid out for it; the
  // caller owns it. None without a tree, for another number or when the marking fails.
  std::unique_ptr<VORSK_Tech_Tree> make_player_tech_tree(int civilization);

  // Victory, market and countdowns back to their construction values.
  void reset_game_members();

  // ---- the market: per-unit prices of resources 0..2 (-1 for any other) ----
  float get_market_price(int32_t r) const;
  // One purchase step (once per batch bought) and one sale step (once per batch sold).
  void raise_market_price(int32_t r);
  void lower_market_price(int32_t r);
  int32_t get_market_base(int32_t r) const { return r >= 0 && r < 3 ? market.base[size_t(r)] : 0; }
  // Clears the footprint of a new object of prototype id of the player at (x, y): objects
  // that give way to it are taken off the map (remove set, or in the editor) or killed.
  void clear_ground(int32_t player, int16_t id, float x, float y, int remove);

  // ---- games (vorsk_world_game.cpp) ----
  int create_gaia() override;
  KVO_Player* create_player(int16_t number, int kind, int civilization, const char* name) override;
  int create_players(const KVO_New_Game_Settings& settings) override;
  int new_game(const KVO_New_Game_Settings& settings, int16_t local) override;
  int prepare_new_map(const KVO_New_Game_Settings& settings, int32_t seed) override;
  int write_state(int handle, int flag) override;
  int read_state(int handle, int flag) override;
  // The rule records that open a saved game: flag 0 (none), or the engine and its rule-script
  // state, both owned by the caller (the engine even when the state does not read). False when
  // they are damaged.
  static bool read_saved_rules(int handle, KVO_Game_World* world, KVO_Rule_Reader*& engine,
                               KVO_Rule_Script_State*& state);
  // What the saved-game list shows of a saved game (a plain one, type 0), read from its head
  // without making a world: the game time, the map's size and, when the file holds the
  // computer players' rule state (which comes before the players), the map type.
  struct Saved_Game_Summary {
    uint32_t time = 0;   // the game clock, in ms
    int32_t map_width = 0, map_height = 0;
    int32_t map_type = -1;   // -1: not held before the players
  };
  // Nothing when the file cannot be opened, its head does not read or its data does not run
  // whole to its end.
  static std::optional<Saved_Game_Summary> peek_saved_game(const std::string& path);
  void reset() override;
  uint8_t update() override;
  int check_game_over() override;
  // The computer players go on from their records as the save wrote them, as a game loaded
  // from it does: what no record holds is lost alike in both.
  int save_game(const char* name, int type = 0, int flag = 0) override;
  // The engine's alliance masks, then the stance colours and the Game Screen drawn anew.
  void update_alliances() override;
  // The score records every player of a new game keeps.
  void add_score_records(KVO_Player& p);
  // Started and loaded games keep the passability trees of Gaia's worker (83) and boat (13)
  // from the start: the searches that only look a tree up (unloading, entering) find them.
  void register_gaia_passability();
  // The starts of the ruin game (type 5) and the defended-monument game (type 7).
  void set_up_ruin();
  void set_up_defended_monument();
  // 1 when the player's prototype has a task of that kind and action class.
  std::int32_t master_has_task(std::int32_t player, std::int16_t id, std::uint8_t kind, std::int16_t task_class) const;
  // Teams of players 1 to 8 (1 no team): made from mutual alliances with allied victory.
  void assign_teams();
  std::int32_t get_team(std::int32_t player) const;
  std::int32_t get_team_score(std::int32_t player) const;
  std::int32_t leads_team(std::int32_t player) const;
  // The first tuning value: world seconds between history samples.
  int32_t history_interval() const { return tuning[0]; }

  // ---- scenario files (vorsk_world_scenario.cpp) ----
  int load_campaign_scenario(const KVO_New_Game_Settings& settings) override;
  int load_scenario(const char* name, const KVO_New_Game_Settings& settings, int flag = 0) override;
  int read_scenario(int handle, const KVO_New_Game_Settings& settings, const char* version, int flag) override;
  int write_scenario(int handle, const char* name) override;
  int setup_players_from_scenario() override;
  KVO_Scenario* new_scenario_info() override;
  KVO_Scenario* load_scenario_info(int handle) override;
  // The game layer's scenario information, none without one.
  VORSK_Scenario* vorsk_scenario() const;
  // The map size index of a loaded map's width.
  static int map_size_for_width(int32_t width);

  // ---- the computer players' rule files (vorsk_world_rules.cpp) ----
  static constexpr int32_t FIRST_RULE_FILE = 60001, RULE_FILE_COUNT = 54;
  static constexpr int32_t MAX_LISTED_RULE_FILES = 100;
  static constexpr size_t MAX_INCLUDED_RULE_FILES = 100;
  // Where the built-in and a scenario's embedded rule files are written and read: a "load"
  // folder inside this process's private folder, so two programs on one game folder do not
  // take each other's files away; "data\\load\\" when no private folder can be made.
  static std::string rule_folder();
  // The built-in file name of rule file i (0 .. 53), without folder and ".per".
  static const char* rule_file_name(int32_t i);
  // A name a scenario may give an embedded rule file: 1 to 64 of [A-Za-z0-9_-].
  static bool is_plain_rule_name(std::string_view name);
  // The rule engine with its rule-script state; both go together. Made, it has the shared
  // words registered and its facts refreshed.
  void create_rule_system();
  void delete_rule_system();
  // After a restore: the shared words again, the facts refreshed, and every stored rule
  // checked against them; false refuses the saved game.
  bool register_rule_words();
  // The game's settings into the rule-script state (a loaded game keeps its compiled rules).
  void define_rule_symbols();
  // Writes the built-in files to the rule folder; the number written.
  int32_t extract_rule_files();
  void reload_rule_files();
  // Only these computer players read their rule files; the others play on with theirs.
  void read_rule_files_of(const std::vector<int32_t>& player_numbers);
  // The new game's part: extraction when there are computer players, the checksum of a
  // multiplayer game with computer players, and the deletion of every listed file.
  void take_rule_files();
  // The file-open callback of the rule reader while a scenario is written.
  char* note_included_rule_file(char* path_buffer, size_t size, const char* name);
  void write_embedded_rule_files(int handle);
  bool read_embedded_rule_files(int handle);
  // A chat line that begins with a number is that taunt, sent from the sender's player to
  // each flagged slot's player (flags 'Y' or 'N' for slots 1 to 9); the rule scripts see it.
  void record_chat_taunt(int sender_slot, const char* recipients, const std::string& text);
  // Who the local player's chat goes to by default.
  void set_chat_groups();

  // ---- cheats and the lobby score report (vorsk_world_cheats.cpp) ----
  static constexpr size_t SCORE_BLOCK_SIZE = 1892, SCORE_SLOT_SIZE = 228;
  void send_cheat(int32_t cheat);
  // Carries out a cheat for the player; the sender's right to the player is checked by the
  // command layer before this is called.
  void run_cheat(int32_t player, int32_t cheat);
  void send_lobby_score_info();
  std::array<uint8_t, SCORE_BLOCK_SIZE> build_lobby_score_block();

  // ---- victory countdowns (vorsk_world_countdowns.cpp) ----
  void run_countdowns();

  // ---- what the technology tree reads of the world ----
  int civilization_count() override;
  bool civilization_tree_effect(int civ, std::vector<Tech_Effect_Command>& out) override;
  bool effect_commands(int effect, std::vector<Tech_Effect_Command>& out) override;
  const VORSK_Research_List* research_list() override { return research.get(); }
  int prototype_style(int id) override;

  // ---- members, in the order of the design ----
  std::unique_ptr<VORSK_Research_List> research;
  KVO_Rule_Reader* rule_system = nullptr;   // owned; only on the machine that runs the AIs
  // Owned with the rule engine: what the rule facts and actions read of the game.
  KVO_Rule_Script_State* rule_context = nullptr;
  // The own level of the computer player being made (its starting age's research reads it
  // as it is made); -1 at all other times.
  int8_t new_player_difficulty = -1;
  // The rule set of each computer player (by player number, -1 none), in player order.
  std::array<int32_t, 9> player_rule_sets{-1, -1, -1, -1, -1, -1, -1, -1, -1};
  // What reading each computer player's rules last gave: the error record's 396 bytes
  // (code 25 when it read whole).
  std::array<std::array<uint8_t, 396>, 9> rule_read_errors{};
  std::int32_t victory_kind = 0;
  std::int32_t lumicore_count = 0;
  std::int32_t ruin_count = 0;
  std::uint8_t time_limit_on = 0;
  float time_left = 0;
  std::uint8_t alliance_colour = 0;
  std::uint8_t screen_toggle = 0;
  std::uint8_t coordinating_player = 255;
  VORSK_Market_Block market;
  std::array<std::int32_t, 7> tuning = DEFAULT_TUNING;
  std::array<std::uint8_t, 4> lumicore_flags{};
  std::array<std::uint8_t, 9> teams{{1, 1, 1, 1, 1, 1, 1, 1, 1}};
  std::array<std::uint8_t, 2> time_limit_warnings{};
  std::array<std::uint8_t, 2> ruin_warnings{};
  float ruin_time_left = 5500.0f;
  VORSK_Trigger_System* trigger_system = nullptr;   // made by each new game and load
  std::unique_ptr<VORSK_Tech_Tree> tech_tree;
  // The prototype-276 buildings, which enter it when made and leave it when they go; the
  // world owns the list, not the buildings.
  KVO_Object_Linked_List* building_list = nullptr;
  std::int32_t score_sent = 0;
  // The rule files a scenario being written includes (names without folder and ".per").
  std::vector<std::string> included_rule_files;
  std::array<uint8_t, 396> rule_error{};
  uint8_t rule_error_flag = 0;
};

// What the interface reads of the world's players through its own host records: the
// help-text tags of a prototype or research of the current player, and the current player's
// prototypes for the object list dialog. Installed once by the game when it makes its world.
class basegame;
class KVO_Game_World;
namespace ui {
struct help_tag_values;
}

void install_player_services(basegame& game);
// The help-tag values of prototype n (mode 0) or research n (mode 1) of the world's current
// player; nothing found leaves them empty.
void fill_help_tag_values(KVO_Game_World* world, int n, int mode, ui::help_tag_values& out);
