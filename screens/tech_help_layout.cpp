// The technology tree screen's layout (see the header).
#include "screens/tech_help_layout.h"

#include <algorithm>

#include "world/vorsk_tech_tree.h"

namespace tech_help {

namespace {

// The research a death match never offers.
constexpr int DEATH_MATCH_RESEARCH = 62;
// Buildings whose lines and highlight the screen leaves out, and the runs stacked into one
// column each.
constexpr int STACK_RUNS[3][2] = {{598, 235}, {72, 195}, {236, 196}};
// The sequence matters: order_buildings appends these one after another, so 598 to 235, 236 to 196
// and 72 to 195 each come out as an unbroken range of columns. stack_columns relies on that when
// it folds everything between the two ends of a run.
constexpr int FLAT_BUILDINGS[] = {598, 79, 234, 235, 236, 196, 72, 487, 117, 155, 195};

bool in_rows(int r) { return r >= 0 && r < ROWS; }

}  // namespace

// Limits are inclusive: a height of 768 gives 1.28 and 769 already gives 1.7066667. The factor
// only stretches vertical distances in position_nodes; column pitch and gaps stay unscaled.
float layout_scale(int h) {
  if (h <= 600) return 1.0f;
  if (h <= 768) return 1.28f;
  if (h <= 1024) return 1.7066667f;
  if (h <= 1600) return 2.0f;
  return 1.0f;
}

// Call this before Layout::build, which copies the node states into its columns and cells; a later
// change in the tree shows only after another build. The death match override follows the refresh
// so that it has the last word on that research.
void set_player_states(VORSK_Tech_Tree& tree, Tech_Tree_Player& player, bool death_match) {
  tree.refresh_from_player(player);
  if (death_match) tree.set_node_state(4, DEATH_MATCH_RESEARCH, TECH_NOT_AVAILABLE);
}

void set_open_states(VORSK_Tech_Tree& tree, bool death_match) {
  tree.set_all_states(TECH_HAD, TECH_NOT_AVAILABLE);
  if (death_match) tree.set_node_state(4, DEATH_MATCH_RESEARCH, TECH_NOT_AVAILABLE);
}

// The tree and source pointers and the metrics stay as they are, since build sets them right after
// calling this. The chain depth needs no reset because place_chain undoes its own increments.
void Layout::clear() {
  columns.clear();
  band_top.fill(0);
  age_ids.clear();
  width = height = 0;
  valid = false;
  placed_units_.clear();
  placed_researches_.clear();
}

// Callers handle -1 differently: the chain code stops or skips the item, while position_nodes
// falls back to the first band.
int Layout::band_of(int age_id) const {
  for (size_t i = 0; i < age_ids.size(); ++i)
    if (age_ids[i] == age_id) return int(i);
  return -1;
}

// The steps depend on each other: placing needs the final column order, nodes copy what the placed
// cells hold, positions need the nodes' kinds and levels, and stacking shifts finished positions.
// The tree and source are borrowed, not owned; the public queries afterwards read only the columns
// and the age ids.
bool Layout::build(VORSK_Tech_Tree& tree, Source& source, const Metrics& metrics) {
  clear();
  tree_ = &tree;
  source_ = &source;
  metrics_ = metrics;
  // Further ages are dropped because each column has cells for exactly BANDS bands and band_top
  // has room for one entry more than that.
  for (const Tech_Age_Node& a : tree.ages)
    if (age_ids.size() < size_t(BANDS)) age_ids.push_back(a.id);
  // The comma expression empties whatever was built so far before it returns false, so a failed
  // build leaves no columns and valid stays false.
  if (!order_buildings() || columns.empty()) return clear(), false;
  place_items();
  make_nodes();
  position_nodes();
  stack_columns();
  valid = true;
  return true;
}

// ---- the column order ---------------------------------------------------------------------

int Layout::add_building_columns(int building, int after) {
  // Inserts one column per unit of the building's width behind position after and returns the
  // index of the last one. A building that is missing, or whose age is not in the tree, returns
  // after unchanged, so a sequence of calls carries on as if it had not been listed.
  Tech_Building_Node* b = tree_->find_building(building);
  if (!b || !tree_->find_age(tree_->get_building_age(*b))) return after;
  const int w = std::max(1, tree_->get_building_width(*b));
  // Picks the middle column, or the left one of the middle pair: width 1 gives 0, width 2 gives 0,
  // width 3 gives 1 and width 4 gives 1. For even widths stack_columns later moves the picture
  // half a column to the right.
  const int main = (w + 1) / 2 - 1;
  size_t at = after < 0 ? 0 : size_t(after) + 1;
  for (int i = 0; i < w; ++i) {
    Column c;
    c.building = building;
    c.age = tree_->get_building_age(*b);
    c.level = b->depth;
    c.main = i == main ? 1 : 2;
    c.state = b->state;
    c.subtree = b->display_kind;
    for (int child : b->children)
      if (c.children.size() < size_t(MAX_CHILDREN)) c.children.push_back(child);
    c.parent = tree_->get_building_parent(*b);
    c.has_parent = c.parent >= 0;
    columns.insert(columns.begin() + std::ptrdiff_t(at), c);
    ++at;
  }
  return int(at) - 1;
}

// Two groups are built, and the second is inserted in front of the first. The result from left to
// right is 87 to 199, the flat buildings, 335, 104, 82 and 70, and then 109 to 50.
bool Layout::order_buildings() {
  if (!tree_->find_age(1) || !tree_->find_building(109)) return false;
  int last = add_building_columns(109, -1);
  for (int b : {621, 49, 317, 103, 209, 584, 323, 562, 84, 319, 68}) last = add_building_columns(b, last);
  add_building_columns(50, last);
  // Passing -1 inserts at the very front and pushes the whole 109 group to the right, which is why
  // the index returned for building 50 is not kept.
  last = add_building_columns(87, -1);
  for (int b : {12, 101, 276, 45, 199}) last = add_building_columns(b, last);
  for (int b : FLAT_BUILDINGS) {
    // This writes into the tree itself and has to come before the columns are added, because
    // add_building_columns copies display_kind into subtree.
    if (Tech_Building_Node* n = tree_->find_building(b)) n->display_kind = 6;
    last = add_building_columns(b, last);
  }
  for (int b : {335, 104, 82}) last = add_building_columns(b, last);
  add_building_columns(70, last);
  // Numbering waits until here because every insertion shifts the columns behind it. Node_Ref
  // values and first_column depend on index matching the position in the vector.
  for (size_t i = 0; i < columns.size(); ++i) columns[i].index = int(i);
  return !columns.empty();
}

// ---- placing units and researches ---------------------------------------------------------

int Layout::item_building(bool unit, int id) {
  // An unknown id yields -1, which matches no column because the listed building ids are all
  // positive. The callers' comparison with the column's building therefore also rejects items the
  // tree lacks.
  if (unit) {
    const Tech_Unit_Node* u = tree_->find_unit(id);
    return u ? u->building : -1;
  }
  const Tech_Research_Node* r = tree_->find_research(id);
  return r ? r->building : -1;
}

int Layout::item_age(bool unit, int id) {
  if (unit) {
    const Tech_Unit_Node* u = tree_->find_unit(id);
    return u ? tree_->get_unit_age(*u) : -1;
  }
  const Tech_Research_Node* r = tree_->find_research(id);
  return r ? VORSK_Tech_Tree::first_link(r->links, TECH_LINK_AGE) : -1;
}

// The pointer leads into the tree's own node and is null for an unknown id, so callers must test
// it.
const std::vector<int>* Layout::successors(bool unit, int id) {
  if (unit) {
    const Tech_Unit_Node* u = tree_->find_unit(id);
    return u ? &u->successors : nullptr;
  }
  const Tech_Research_Node* r = tree_->find_research(id);
  return r ? &r->successors : nullptr;
}

bool Layout::placed(bool unit, int id) const {
  const std::vector<int>& list = unit ? placed_units_ : placed_researches_;
  return std::find(list.begin(), list.end(), id) != list.end();
}

// A dry run for the start of a chain, changing nothing. A successor of the same age goes one row
// down, one of another age starts at row 0 of its own band. From band 1, row 0, with one successor
// in band 1 and the next in band 2, the cell tested is band 2, row 0, index 20. The chain also
// fails if it runs past the tenth row of a band.
bool Layout::chain_fits(bool unit, int row, int band, int column, int item) {
  if (band < 0 || column < 0 || column >= int(columns.size())) return false;
  const int building = columns[size_t(column)].building;
  if (item_building(unit, item) != building) return false;
  // Follows the first successor made here down to the chain's end; only that cell counts.
  for (int guard = 0; guard < MAX_PLACED; ++guard) {
    if (!in_rows(row)) return false;
    const std::vector<int>* next = successors(unit, item);
    int successor = -1;
    if (next)
      for (int s : *next) {
        if (!unit && item <= 3 && s > 3) continue;   // the age chain follows ages only
        if (item_building(unit, s) == building && (unit ? tree_->find_unit(s) != nullptr : tree_->find_research(s) != nullptr)) {
          successor = s;
          break;
        }
      }
    if (successor < 0) break;
    const int age = item_age(unit, successor);
    const int own_band = band_of(age);
    // A successor whose age has no band ends the walk, and the last cell reached is the one
    // tested.
    if (own_band < 0) break;
    if (own_band == band) {
      ++row;
    } else {
      row = 0;
      band = own_band;
    }
    item = successor;
  }
  if (!in_rows(row)) return false;
  return columns[size_t(column)].cells[size_t(Column::cell_index(band, row))].kind == KIND_EMPTY;
}

// Places one item and then, by recursion, its successors. The range first to last is the columns
// still open to it, all of one building. With target below 0 it takes the leftmost empty cell at
// that band and row; otherwise only the target column will do, and the cell records its
// predecessor. An item that finds no cell is left out, but its successors may still be placed.
void Layout::place_chain(bool unit, int pred_band, int pred_row, int pred_id, int row, int first, int last, int target,
                         int band, int item) {
  // A chain that leads back to itself through items left out must still end.
  struct Depth {
    int& d;
    explicit Depth(int& v) : d(++v) {}
    ~Depth() { --d; }
  } depth(chain_depth_);
  // The counter rises on entry and falls on every way out through the destructor, so it measures
  // nesting, not the number of items placed.
  if (chain_depth_ > MAX_PLACED) return;
  if (!in_rows(row) || band < 0 || first < 0 || last >= int(columns.size()) || first > last) return;
  // An item already in a cell is refused, so one that is reached from two predecessors appears
  // once, where it was placed first.
  if (item_building(unit, item) != columns[size_t(first)].building || placed(unit, item)) return;
  int column = -1;
  if (target < 0) {
    for (int c = first; c <= last && column < 0; ++c) {
      const Cell& cell = columns[size_t(c)].cells[size_t(Column::cell_index(band, row))];
      // Both tests are needed: a blocked cell still has id -1, and only its kind keeps other
      // chains from settling in it.
      if (cell.id <= 0 && cell.kind == KIND_EMPTY) column = c;
    }
    if (column >= 0) {
      Cell& cell = columns[size_t(column)].cells[size_t(Column::cell_index(band, row))];
      cell.chain = Chain{};
    }
  } else if (columns[size_t(target)].cells[size_t(Column::cell_index(band, row))].id <= 0) {
    column = target;
    Cell& cell = columns[size_t(column)].cells[size_t(Column::cell_index(band, row))];
    cell.chain = Chain{};
    cell.chain.connected = 1;
    cell.chain.predecessor = pred_id;
    cell.chain.predecessor_band = pred_band;
    cell.chain.predecessor_row = pred_row;
    // A chain that skips ages passes through the bands between in this column.
    for (int b = pred_band + 1; b < band; ++b)
      for (int r = 0; r < ROWS; ++r) columns[size_t(column)].cells[size_t(Column::cell_index(b, r))].kind = KIND_BLOCKED;
  }
  std::vector<int>& list = unit ? placed_units_ : placed_researches_;
  Cell* cell = nullptr;
  if (column >= 0 && list.size() < size_t(MAX_PLACED)) {
    cell = &columns[size_t(column)].cells[size_t(Column::cell_index(band, row))];
    cell->id = item;
    cell->kind = unit ? KIND_UNIT : KIND_RESEARCH;
    if (unit) {
      const Tech_Unit_Node* u = tree_->find_unit(item);
      cell->state = u ? u->state : 0;
      cell->type = item == 83 ? 2 : (u ? u->display_kind : 0);
    } else {
      const Tech_Research_Node* r = tree_->find_research(item);
      cell->state = r ? r->state : 0;
      cell->type = r ? r->display_kind : 4;
    }
    list.push_back(item);
  }
  // Where the successors go: the item's column, or the run's last one when it found no
  // room (none when that column ends the list).
  int search = column;
  if (search < 0) {
    if (target >= 0) search = target;
    else if (last + 1 < int(columns.size())) search = last;
    else return;
  }
  const std::vector<int>* next = successors(unit, item);
  if (!next) return;
  const std::vector<int> after = *next;   // the tree does not change while placing
  bool first_done = false;
  for (int s : after) {
    if (!unit && item >= 0 && item <= 3 && (s < 0 || s > 3)) continue;
    const bool exists = unit ? tree_->find_unit(s) != nullptr : tree_->find_research(s) != nullptr;
    if (!exists || item_building(unit, s) != columns[size_t(first)].building) continue;
    const int own_band = band_of(item_age(unit, s));
    // The first eligible successor continues in the same column, on the next row or at the top of
    // its own band. The flag is set before the band is checked, so a first successor without a
    // band still uses up this place and the later ones branch off.
    if (!first_done) {
      first_done = true;
      if (cell) cell->chain.connected = 1;
      if (own_band < 0) continue;
      const int r = own_band == band ? row + 1 : 0;
      place_chain(unit, band, row, item, r, first, last, search, own_band, s);
      continue;
    }
    // Further successors go to the right of this column and carry no predecessor. With a range of
    // columns 4 to 6 and the item in 4, the second successor gets the leftmost empty cell in 5 or
    // 6; in the last column there is nowhere left to branch.
    if (search == last) break;
    if (own_band < 0) continue;
    const int r = own_band == band ? row + 1 : 0;
    place_chain(unit, -1, -1, -1, r, search + 1, last, -1, own_band, s);
  }
}

// Handles one building at a time, as a run of neighbouring columns. Only chain starts are picked
// here, age by age; everything that follows from them is placed by place_chain. Trying each column
// of the run in turn gives a chain that did not fit in one column a chance in the next.
void Layout::place_items() {
  placed_units_.clear();
  placed_researches_.clear();
  for (Column& c : columns) c.cells.fill(Cell{});
  size_t start = 0;
  while (start < columns.size()) {
    size_t end = start;
    while (end + 1 < columns.size() && columns[end + 1].building == columns[start].building) ++end;
    const Tech_Building_Node* b = tree_->find_building(columns[start].building);
    for (size_t c = start; b && c <= end; ++c) {
      for (int band = 0; band < int(age_ids.size()); ++band) {
        const int age = age_ids[size_t(band)];
        for (int u : b->units) {
          const Tech_Unit_Node* n = tree_->find_unit(u);
          if (!n || !source_->unit_fits(u) || placed(true, u) || tree_->get_unit_age(*n) != age) continue;
          // A unit linked to another unit of the same building is skipped, because it belongs
          // below that unit and the chain brings it in. A link to a unit made elsewhere does not
          // count, so such a unit starts its own chain.
          bool upgrade = false;
          for (int i = 0; i < n->links.count && i < Tech_Link_List::MAX; ++i)
            if (n->links.kinds[size_t(i)] == TECH_LINK_UNIT) {
              const Tech_Unit_Node* p = tree_->find_unit(n->links.ids[size_t(i)]);
              upgrade = upgrade || (p && p->building == n->building);
            }
          if (upgrade || !chain_fits(true, 0, band, int(c), u)) continue;
          place_chain(true, -1, -1, -1, 0, int(c), int(end), -1, band, u);
        }
        for (int r : b->researches) {
          const Tech_Research_Node* n = tree_->find_research(r);
          // Researches 0, 2 and 3 never start a chain here. They can still appear as successors,
          // since place_chain lets ids 0 to 3 lead on to one another.
          if (!n || placed(false, r) || r == 0 || r == 2 || r == 3 || item_age(false, r) != age) continue;
          bool follows = false;
          for (int i = 0; i < n->links.count && i < Tech_Link_List::MAX; ++i)
            if (n->links.kinds[size_t(i)] == TECH_LINK_RESEARCH) {
              const Tech_Research_Node* p = tree_->find_research(n->links.ids[size_t(i)]);
              follows = follows || (p && p->building == n->building);
            }
          if (follows || !chain_fits(false, 0, band, int(c), r)) continue;
          place_chain(false, -1, -1, -1, 0, int(c), int(end), -1, band, r);
        }
      }
    }
    start = end + 1;
  }
  for (Column& c : columns)
    for (int band = 0; band < BANDS && c.first_band < 0; ++band)
      for (int row = 0; row < ROWS; ++row) {
        Cell& cell = c.cells[size_t(Column::cell_index(band, row))];
        if (cell.kind == KIND_EMPTY) continue;
        // Marks the topmost cell in use, by band and then by row, with the building and age it
        // hangs from. Setting first_band also ends the search through the bands of this column.
        cell.chain.building_link = 1;
        cell.chain.link_building = c.building;
        cell.chain.link_age = c.age;
        c.first_band = band;
        c.first_row = row;
        break;
      }
}

// ---- nodes ---------------------------------------------------------------------------------

void Layout::fill_node(Node& n, int kind, int id, int owner) {
  // Starts from a blank node, so anything a caller wants to override must be set after this
  // returns, as make_nodes does with state, type and chain.
  n = Node{};
  n.kind = kind;
  n.id = id;
  n.owner = owner;
  const Item item = kind == KIND_BUILDING ? source_->building(id) : kind == KIND_UNIT ? source_->unit(id) : source_->research(id);
  if (item.found) {
    n.picture = item.picture;
    n.name_string_id = item.name_string_id;
    // The label string lies at a fixed distance from the name string: a unit or building with name
    // string 5000 reads 14000, a research reads 15000. Without a name string, or with an empty
    // text, the item's plain name is used instead.
    n.label = item.name_string_id > 0 ? source_->text(item.name_string_id + (kind == KIND_RESEARCH ? 10000 : 9000)) : "";
    if (n.label.empty()) n.label = item.name;
    // The cut comes before the split, so the limit covers both lines together.
    if (n.label.size() > size_t(LABEL_LIMIT)) n.label.resize(size_t(LABEL_LIMIT));
  }
  const size_t nl = n.label.find('\n');
  n.line1 = n.label.substr(0, nl);
  n.line2 = nl == std::string::npos ? std::string() : n.label.substr(nl + 1);
  Tech_Link_List links;
  if (kind == KIND_BUILDING) {
    if (Tech_Building_Node* b = tree_->find_building(id)) {
      n.level = b->depth, n.age = tree_->get_building_age(*b), n.state = b->state, n.type = b->display_kind;
      tree_->get_building_requirements(b, links);
    }
  } else if (kind == KIND_UNIT) {
    if (Tech_Unit_Node* u = tree_->find_unit(id)) {
      n.level = u->depth, n.age = tree_->get_unit_age(*u), n.state = u->state;
      n.type = id == 83 ? 2 : u->display_kind;
      tree_->get_unit_requirements(u, links);
    }
  } else if (Tech_Research_Node* r = tree_->find_research(id)) {
    n.level = r->depth, n.age = item_age(false, id), n.state = r->state, n.type = r->display_kind;
    tree_->get_research_requirements(r, links);
  }
  // Link kinds are translated to the layout's own numbers. Any other kind becomes 0, for which
  // find_node returns no place, so the link keeps its id but has no picture.
  for (int i = 0; i < links.count && i < Tech_Link_List::MAX && n.outside.size() < size_t(MAX_OUTSIDE); ++i) {
    const int k = links.kinds[size_t(i)];
    n.outside.push_back({links.ids[size_t(i)], k == TECH_LINK_BUILDING ? 1 : k == TECH_LINK_UNIT ? 3 : k == TECH_LINK_RESEARCH ? 4 : 0, {}});
  }
}

void Layout::make_nodes() {
  for (Column& c : columns) {
    if (c.main == 1) fill_node(c.node, KIND_BUILDING, c.building, c.building);
    for (Cell& cell : c.cells) {
      if (cell.kind != KIND_UNIT && cell.kind != KIND_RESEARCH) continue;
      fill_node(cell.node, cell.kind, cell.id, c.building);
      cell.node.state = cell.state;
      cell.node.type = cell.type;
      cell.node.chain = cell.chain;
    }
  }
  // The links' own pictures, once every node exists.
  auto resolve = [this](Node& n) {
    for (Outside_Link& l : n.outside) l.node = find_node(l.id, l.kind);
  };
  for (Column& c : columns) {
    if (c.main == 1) resolve(c.node);
    for (Cell& cell : c.cells)
      if (cell.node.kind != KIND_EMPTY) resolve(cell.node);
  }
}

// ---- places ---------------------------------------------------------------------------------

void Layout::position_nodes() {
  const float scale = metrics_.scale;
  auto band_height = [](const Column& c, int band, int band_age) {
    // A building takes up its own age band to the depth of its level, with its items below. Level
    // 1 and two units of the same age need 72 + 144 = 216 pixels before scaling.
    int h = c.age == band_age ? STEP * c.level : 0;
    for (int r = 0; r < ROWS; ++r) {
      const int k = c.cells[size_t(Column::cell_index(band, r))].kind;
      if (k == 3 || k == 4 || k == 5) h += STEP;
    }
    return h;
  };
  band_top.fill(0);
  float top = 0;
  for (size_t i = 0; i < age_ids.size(); ++i) {
    int h = 0;
    for (const Column& c : columns) h = std::max(h, band_height(c, int(i), age_ids[i]));
    // The running sum stays a float and is truncated only when stored, so rounding does not add up
    // from band to band. A tallest column of 216 at scale 1.28 makes a band of 223 * 1.28 =
    // 285.44, stored as 285 for the first one.
    top += float(7 + h) * scale;
    band_top[i + 1] = int(top);
  }
  height = band_top[age_ids.size()];
  int gap = 20;
  for (size_t i = 0; i < columns.size(); ++i) {
    Column& c = columns[i];
    // The gap widens by 20 whenever the building changes and never shrinks. Column 2, as the third
    // of three one-column buildings, lies at 134 + 60 + 433 = 627 with the default left art.
    if (i > 0 && c.building != columns[i - 1].building) gap += 20;
    c.x = PITCH * int(i) + gap + metrics_.left_art;
    const int building_band = std::max(0, band_of(c.age));
    if (c.main == 1) {
      c.node.x = c.x;
      c.node.y = band_top[size_t(building_band)] + int(float(6 + STEP * (c.level - 1)) * scale);
    }
    for (int band = 0; band < BANDS; ++band)
      for (int r = 0; r < ROWS; ++r) {
        Node& n = c.cells[size_t(Column::cell_index(band, r))].node;
        if (n.kind != KIND_UNIT && n.kind != KIND_RESEARCH) continue;
        int offset = STEP * (n.level - 1);
        // In the building's own band the items start below its picture: a level 1 unit under a
        // level 1 building sits 72 + 6 = 78 pixels below the band top at scale 1.
        if (band == building_band) offset += STEP * c.level;
        n.x = c.x;
        n.y = band_top[size_t(band)] + int(float(offset + 6) * scale);
      }
  }
  width = PITCH * int(columns.size()) + metrics_.strip + metrics_.left_art + gap + 3;
}

// Works on finished positions and changes only x and the total width. Column indexes stay the
// same, so every Node_Ref made earlier remains valid.
void Layout::stack_columns() {
  for (Column& c : columns) {
    if (c.main != 1) continue;
    Tech_Building_Node* b = tree_->find_building(c.building);
    if (b && std::max(1, tree_->get_building_width(*b)) % 2 == 0) c.node.x += PITCH / 2;
  }
  auto first_column = [this](int building) {
    for (const Column& c : columns)
      if (c.building == building) return c.index;
    return -1;
  };
  auto move = [](Column& c, int to_x) {
    const int d = to_x - c.x;
    c.x = to_x;
    // A node that was never placed has x -1 and must keep it, since find_node_at uses a negative
    // coordinate to pass over it.
    if (c.node.x >= 0) c.node.x += d;
    for (Cell& cell : c.cells)
      if (cell.node.x >= 0) cell.node.x += d;
  };
  for (const auto& run : STACK_RUNS) {
    const int from = first_column(run[0]), to = first_column(run[1]);
    if (from < 0 || to <= from) continue;
    const int x0 = columns[size_t(from)].x;
    const int d = columns[size_t(to)].x - x0;
    for (int i = from; i <= to; ++i) move(columns[size_t(i)], x0);
    for (size_t i = size_t(to) + 1; i < columns.size(); ++i) move(columns[i], columns[i].x - d);
    // Folding 598, 79, 234 and 235 at one column each gives d = 3 * (67 + 20) = 261, so the
    // content becomes 241 narrower. Distances are read from the current x values, so earlier runs
    // are already accounted for.
    width += 20 - d;
  }
}

// ---- queries --------------------------------------------------------------------------------

const Node* Layout::node(Node_Ref r) const {
  if (r.column < 0 || r.column >= int(columns.size())) return nullptr;
  const Column& c = columns[size_t(r.column)];
  if (r.cell < 0) return c.main == 1 ? &c.node : nullptr;
  return r.cell < CELLS ? &c.cells[size_t(r.cell)].node : nullptr;
}

// Kind and id are compared together, as a unit and a research may share a number. Nothing found
// gives a reference whose valid() is false.
Node_Ref Layout::find_node(int id, int kind) const {
  for (const Column& c : columns) {
    if (kind == KIND_BUILDING && c.main == 1 && c.building == id) return {c.index, -1};
    if (kind == KIND_UNIT || kind == KIND_RESEARCH)
      for (int i = 0; i < CELLS; ++i)
        if (c.cells[size_t(i)].kind == kind && c.cells[size_t(i)].id == id) return {c.index, i};
  }
  return {};
}

Node_Ref Layout::find_node_at(int px, int py) const {
  auto inside = [px, py](const Node& n) {
    // Both edges count, so a picture at x 100 answers from 100 to 164. With a pitch of 67 the next
    // column starts at 167 at the earliest, so neighbours that are not stacked never compete for a
    // point.
    return n.x >= 0 && n.y >= 0 && px >= n.x && px <= n.x + TILE && py >= n.y && py <= n.y + TILE;
  };
  for (const Column& c : columns)
    if (c.main == 1 && inside(c.node)) return {c.index, -1};
  for (const Column& c : columns)
    for (int i = 0; i < CELLS; ++i) {
      const Cell& cell = c.cells[size_t(i)];
      if ((cell.kind == KIND_UNIT || cell.kind == KIND_RESEARCH) && inside(cell.node)) return {c.index, i};
    }
  return {};
}

}  // namespace tech_help
