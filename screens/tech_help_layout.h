// The technology tree screen's layout: one civilisation's tree copy turned into columns of
// building pictures with the units and researches made there in cells of five age bands,
// chains of upgrades one below the other, and every picture's place in content pixels.
// The screen (vorsk_tech_help_screen.h) draws and scrolls what this computes.
#pragma once

#include <array>
#include <string>
#include <vector>

class VORSK_Tech_Tree;
class Tech_Tree_Player;

namespace tech_help {

constexpr int BANDS = 5, ROWS = 10, CELLS = BANDS * ROWS;
constexpr int TILE = 64;          // every picture is 64 x 64
constexpr int PITCH = TILE + 3;   // one column
constexpr int STEP = TILE + 8;    // one level down
constexpr int MAX_PLACED = 150, MAX_CHILDREN = 10, MAX_OUTSIDE = 5, LABEL_LIMIT = 120;

enum : int { KIND_EMPTY = 0, KIND_BUILDING = 1, KIND_UNIT = 3, KIND_RESEARCH = 4, KIND_BLOCKED = 6 };

// Where a node sits in the layout: a column's building (cell -1) or one of its cells.
struct Node_Ref {
  int column = -1, cell = -1;
  bool valid() const { return column >= 0; }
};

struct Outside_Link {
  int id = -1;
  int kind = 0;   // 1 building, 3 unit, 4 research, 0 other
  Node_Ref node;  // none when the item has no picture here
};

struct Chain {
  int connected = 0;   // a predecessor or successor sits in the same column
  int predecessor = -1, predecessor_band = -1, predecessor_row = -1;
  int building_link = 0;   // the first occupied cell of its column
  int link_building = -1, link_age = -1;
};

struct Node {
  int kind = KIND_EMPTY;
  int id = -1;
  int owner = -1;     // the building whose column holds it
  int picture = -1;   // icon frame, -1 none
  std::string label, line1, line2;
  int level = 0, age = -1;
  int state = 0, type = 0;
  int name_string_id = -1;
  std::vector<Outside_Link> outside;
  Chain chain;
  int x = -1, y = -1;   // content pixels of the picture's top left
};

struct Cell {
  int id = -1;
  int kind = KIND_EMPTY;
  int state = 0, type = 0;
  Chain chain;
  Node node;
};

struct Column {
  int index = 0;
  int building = -1, age = -1, level = 0;
  int main = 2;   // 1 for the column that carries the building's picture
  int state = 0, subtree = 6;
  std::vector<int> children;
  bool has_parent = false;
  int parent = -1;
  std::array<Cell, CELLS> cells{};
  Node node;
  int first_band = -1, first_row = -1;
  int x = 0;
  static int cell_index(int band, int row) { return row + ROWS * band; }
};

// What a picture shows of an item besides the tree: found false for an id outside the
// prototype table (or the research list).
struct Item {
  bool found = false;
  int picture = -1;
  int name_string_id = -1;
  std::string name;
};

// What the layout reads of the world and the texts.
class Source {
 public:
  virtual ~Source() = default;
  virtual Item building(int id) = 0;
  virtual Item unit(int id) = 0;
  virtual Item research(int id) = 0;
  // The unit's prototype in the first civilisation's table is missing or fits the shown
  // civilisation's style.
  virtual bool unit_fits(int id) = 0;
  virtual std::string text(int string_id) = 0;
};

// Pixel values that depend on the screen: the layout scale by screen height and the widths
// of the left art (the age panel and the age strip) and of the strip alone.
struct Metrics {
  float scale = 1.0f;
  int left_art = 433;
  int strip = 133;
};
float layout_scale(int screen_height);

// The tree's states as the screen shows them. For a player: its progress, building 109
// always had, everything linked to an unavailable node unavailable. Without one: everything
// the civilisation can have is available. In a death match research 62 is never offered.
void set_player_states(VORSK_Tech_Tree& tree, Tech_Tree_Player& player, bool death_match);
void set_open_states(VORSK_Tech_Tree& tree, bool death_match);

class Layout {
 public:
  // False when the tree has no age 1 or no building 109, or no column comes out.
  bool build(VORSK_Tech_Tree& tree, Source& source, const Metrics& metrics);
  void clear();

  const Node* node(Node_Ref r) const;
  Node_Ref find_node(int id, int kind) const;
  // The picture under a content point (bounds inclusive): buildings first, then cells.
  Node_Ref find_node_at(int x, int y) const;
  // The age band index of an age id (0..4), -1 when the tree has no such age among its
  // first five.
  int band_of(int age_id) const;

  std::vector<Column> columns;
  std::array<int, BANDS + 1> band_top{};
  std::vector<int> age_ids;   // the bands' age ids, at most five
  int width = 0, height = 0;
  bool valid = false;

 private:
  bool order_buildings();
  int add_building_columns(int building, int after);
  void place_items();
  bool chain_fits(bool unit, int row, int band, int column, int item);
  void place_chain(bool unit, int pred_band, int pred_row, int pred_id, int row, int first, int last, int target,
                   int band, int item);
  int item_building(bool unit, int id);
  int item_age(bool unit, int id);
  const std::vector<int>* successors(bool unit, int id);
  bool placed(bool unit, int id) const;
  void make_nodes();
  void fill_node(Node& n, int kind, int id, int owner);
  void position_nodes();
  void stack_columns();

  VORSK_Tech_Tree* tree_ = nullptr;
  Source* source_ = nullptr;
  Metrics metrics_;
  std::vector<int> placed_units_, placed_researches_;
  int chain_depth_ = 0;
};

}  // namespace tech_help
