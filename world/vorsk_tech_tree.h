// The technology tree: what can be built, trained and researched in which age, where and
// after what, as four kinds of linked nodes (ages, buildings, units, researches) with their
// states and the layout values of the technology tree screen. The world holds one tree; each
// player and each civilisation view holds a copy marked for its civilisation.
//
// Data-file form (also a player's copy in saved games), little-endian:
// age count (1 byte), building count (1), unit count (2), research count (1), layout column
// counter (4); then per age: id (4), state (1), its building, unit and research lists (each a
// 1-byte count and 4-byte ids), the link list (164 bytes: count 4, 20 ids, 20 kinds), 42
// display bytes (1, 20, 20, 1), laid-out flag (4); per building: id (4), state (1), child,
// unit and research lists, link list, depth (1), age counts (5), age widths (5), display kind
// (4), value (4); per unit: id (4), state (1), building (4), link list, column (4), successor
// list, depth (4), enabling research (4), display kind (4), value (4); per research: id (4),
// state (1), building (4), its three lists, link list, column (4), depth (4), display kind (4).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

class VORSK_Player_Research;
class VORSK_Research_List;
struct World_Text_Report;

enum : std::int32_t { TECH_LINK_AGE = 0, TECH_LINK_BUILDING = 1, TECH_LINK_UNIT = 2, TECH_LINK_RESEARCH = 3 };
// Node states: 2 possible, 3 not available, 4 being researched, 5 had; the screen also sets
// 1 and 6.
enum : std::int32_t { TECH_POSSIBLE = 2, TECH_NOT_AVAILABLE = 3, TECH_RESEARCHING = 4, TECH_HAD = 5 };

struct Tech_Link_List {
  static constexpr int MAX = 20;
  std::int32_t count = 0;
  std::array<std::int32_t, MAX> ids{};
  std::array<std::int32_t, MAX> kinds{};
  bool add(std::int32_t id, std::int32_t kind);
};
using Tech_Id_List = std::vector<std::int32_t>;  // at most 255 ids

struct Tech_Age_Node {
  std::int32_t id = 0;
  std::int32_t state = TECH_POSSIBLE;
  std::int32_t laid_out = 0;
  Tech_Id_List buildings, units, researches;
  Tech_Link_List links;
  std::uint8_t display_a = 0;
  std::array<std::uint8_t, 20> display_b{}, display_c{};
  std::uint8_t display_d = 0;
};

struct Tech_Building_Node {
  std::int32_t id = 0;
  std::int32_t value = 0;
  std::int32_t state = TECH_POSSIBLE;
  std::int32_t display_kind = 0;
  Tech_Id_List children, units, researches;
  Tech_Link_List links;
  std::uint8_t depth = 0;
  std::array<std::uint8_t, 5> age_counts{}, age_widths{};
};

struct Tech_Unit_Node {
  std::int32_t id = 0;
  std::int32_t value = 0;
  std::int32_t state = TECH_POSSIBLE;
  std::int32_t display_kind = 0;
  std::int32_t building = -1;
  std::int32_t enabling_research = -1;
  Tech_Id_List successors;
  Tech_Link_List links;
  std::int32_t column = 0;
  std::int32_t depth = 0;
};

struct Tech_Research_Node {
  std::int32_t id = 0;
  std::int32_t state = TECH_POSSIBLE;
  std::int32_t display_kind = 0;
  std::int32_t building = -1;
  Tech_Id_List list_a, list_b;  // carried for the screen
  Tech_Id_List successors;
  Tech_Link_List links;
  std::int32_t column = 0;
  std::int32_t depth = 0;
};

// An effect command as the tree reads it.
struct Tech_Effect_Command {
  std::uint8_t code = 0;
  std::int16_t a = 0, b = 0, c = 0;
  float d = 0;
};

// What the tree reads of the world: civilisations, effects, research definitions and the
// first civilisation's prototypes. The game-layer world implements it.
class Tech_Tree_World {
 public:
  virtual ~Tech_Tree_World() = default;
  virtual int civilization_count() = 0;
  // The civilisation's technology-tree effect; false when it has none or it does not exist.
  virtual bool civilization_tree_effect(int civ, std::vector<Tech_Effect_Command>& out) = 0;
  // An effect's commands; false when the effect does not exist.
  virtual bool effect_commands(int effect, std::vector<Tech_Effect_Command>& out) = 0;
  virtual const VORSK_Research_List* research_list() = 0;
  // Style bits of the prototype in the first civilisation's table; -1 when absent.
  virtual int prototype_style(int id) = 0;
};

// What the tree reads of a player for the screen.
class Tech_Tree_Player {
 public:
  virtual ~Tech_Tree_Player() = default;
  virtual int civilization() = 0;
  // The prototype exists in the table of the player's civilisation.
  virtual bool civilization_has_prototype(int id) = 0;
  // The player has the prototype and it is available.
  virtual bool prototype_available(int id) = 0;
  virtual const VORSK_Player_Research* research() = 0;
};

class VORSK_Tech_Tree {
 public:
  static constexpr int MAX_AGES = 5;

  VORSK_Tech_Tree() = default;
  // From the data-file stream; a damaged form sets the stream's read-failure flag.
  explicit VORSK_Tech_Tree(int stream);
  VORSK_Tech_Tree(const VORSK_Tech_Tree&) = default;
  VORSK_Tech_Tree& operator=(const VORSK_Tech_Tree&) = default;

  // The text form; the nodes read before a failure stay, the failure is reported. The
  // layout is computed afterwards. False when the file cannot be opened or a node cannot
  // be read.
  bool load_text(std::string_view file_name, World_Text_Report* report, Tech_Tree_World* world = nullptr);
  void write(int stream) const;

  Tech_Age_Node* find_age(int id);
  Tech_Building_Node* find_building(int id);
  Tech_Unit_Node* find_unit(int id);
  Tech_Research_Node* find_research(int id);
  static int first_link(const Tech_Link_List& links, int kind);
  int get_unit_age(const Tech_Unit_Node& n) const { return first_link(n.links, TECH_LINK_AGE); }
  int get_building_age(const Tech_Building_Node& n) const { return first_link(n.links, TECH_LINK_AGE); }
  int get_building_parent(const Tech_Building_Node& n) const { return first_link(n.links, TECH_LINK_BUILDING); }
  int get_unit_building(const Tech_Unit_Node& n) const { return n.building; }
  int get_research_building(const Tech_Research_Node& n) const { return n.building; }
  int get_building_width(const Tech_Building_Node& n) const;

  bool get_unit_requirements(const Tech_Unit_Node* node, Tech_Link_List& out);
  bool get_research_requirements(const Tech_Research_Node* node, Tech_Link_List& out);
  bool get_building_requirements(const Tech_Building_Node* node, Tech_Link_List& out);

  // kind 1 age, 2 building, 3 unit, 4 research; only states 1 to 5.
  bool set_node_state(int kind, int id, int state);
  // Every node whose state is not kept takes the state (1 to 6).
  void set_all_states(int state, int kept);
  bool apply_civilization(int civ, Tech_Tree_World& world);
  bool apply_player_civilization(Tech_Tree_Player& player, Tech_Tree_World& world) {
    return apply_civilization(player.civilization(), world);
  }
  void refresh_from_player(Tech_Tree_Player& player);
  void propagate_disabled();

  void clear_layout();
  // world may be null: every unit then counts as fitting the tree's civilisation.
  void lay_out(Tech_Tree_World* world);
  int count_technologies() const;

  std::vector<Tech_Age_Node> ages;
  std::vector<Tech_Building_Node> buildings;
  std::vector<Tech_Unit_Node> units;
  std::vector<Tech_Research_Node> researches;
  std::int32_t civilization = -1;
  std::int32_t column_counter = 0;

 private:
  int state_of(int kind, int id);
  int research_age(const Tech_Research_Node& n) const { return first_link(n.links, TECH_LINK_AGE); }
  bool fits_civilization(int unit_id, Tech_Tree_World* world);
  void lay_out_researches(Tech_Age_Node& age);
  void lay_out_units(Tech_Age_Node& age);
  void lay_out_buildings(Tech_Age_Node& age, Tech_Tree_World* world);
  void set_building_depth(Tech_Building_Node& b, int age, int depth, int guard);
};
