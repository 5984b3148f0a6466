// The random map module base: grids, node lists, the run of the children, path search.
#include "scenario/random_map/kvo_random_map_module.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "world/kvo_map.h"

// Keeps the state that the generator's modules run on: a root module allocates one work grid, one
// node per map tile and a log, and its children borrow the same pointer. Control enters at
// map_step, which sorts the children, runs them in turn and stops at the first failure. Lists are
// threaded through the tile nodes, so a tile inserted into one list leaves any other. The path
// search and the avoid grid both overwrite the work grid, so a result must be read before the next
// such call.
void Random_Map_Log::add(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  lines.emplace_back(buffer);
}

bool Random_Map_Log::contains(const std::string& text) const {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

std::function<void()>& random_map_poll_messages() {
  static std::function<void()> poll;
  return poll;
}

KVO_RANDOM_MAP_MODULE::KVO_RANDOM_MAP_MODULE(KVO_Map* m, KVO_RANDOM_MAP_MODULE* p, bool allocate) : parent(p) {
  // The size must be set before allocate_grids, which reads width and height. With a parent the
  // flag is ignored and the pointer is borrowed.
  set_map(m);
  if (parent) {
    grids = parent->grids;
  } else if (allocate) {
    allocate_grids();
  }
}

KVO_RANDOM_MAP_MODULE::~KVO_RANDOM_MAP_MODULE() {
  // Children go first; they only forget the shared grids.
  children.clear();
}

KVO_RANDOM_MAP_MODULE* KVO_RANDOM_MAP_MODULE::adopt(std::unique_ptr<KVO_RANDOM_MAP_MODULE> child) {
  child->parent = this;
  // A child adopted before the grids exist gets null here and receives them later from
  // allocate_grids.
  child->grids = grids;
  children.insert(children.begin(), std::move(child));
  return children.front().get();
}

// Rebinds the children too. The grids keep their size, so a map of another size needs
// allocate_grids before work or node is used.
void KVO_RANDOM_MAP_MODULE::set_map(KVO_Map* m) {
  map = m;
  tiles = m ? m->get_tile_rows() : nullptr;
  width = m ? m->width : 0;
  height = m ? m->height : 0;
  width_1 = width - 1;
  height_1 = height - 1;
  for (auto& c : children) c->set_map(m);
}

void KVO_RANDOM_MAP_MODULE::allocate_grids() {
  if (parent) return;
  own_grids = std::make_unique<Random_Map_Grids>();
  grids = own_grids.get();
  grids->width = width;
  grids->height = height;
  grids->work.assign(size_t(width) * size_t(height), 0);
  grids->nodes.assign(size_t(width) * size_t(height), Random_Map_Tile_Node{});
  for (int32_t r = 0; r < height; ++r)
    for (int32_t c = 0; c < width; ++c) {
      node(c, r)->column = c;
      node(c, r)->row = r;
    }
  for (auto& c : children) c->grids = grids;
}

void KVO_RANDOM_MAP_MODULE::free_grids() {
  if (parent) return;
  // The log outlives the grids it was written beside.
  Random_Map_Log kept;
  if (own_grids) kept = std::move(own_grids->log);
  own_grids.reset();
  grids = nullptr;
  if (!kept.lines.empty()) {
    own_grids = std::make_unique<Random_Map_Grids>();
    own_grids->log = std::move(kept);
    grids = own_grids.get();
  }
}

void KVO_RANDOM_MAP_MODULE::clear_node_lists() {
  for (Random_Map_Tile_Node& n : grids->nodes) n.next = n.previous = nullptr;
}

KVO_Tile& KVO_RANDOM_MAP_MODULE::tile(int32_t c, int32_t r) { return tiles[r][c]; }

bool KVO_RANDOM_MAP_MODULE::map_step() {
  // Insertion by priority: a child goes before the first sorted one of strictly greater
  // priority, so equal priorities keep their order (the last made runs first).
  std::vector<std::unique_ptr<KVO_RANDOM_MAP_MODULE>> sorted;
  // Children of priority 3, 1 and 3, in that order, end up as the second, the first, then the
  // third.
  for (auto& c : children) {
    auto at = std::find_if(sorted.begin(), sorted.end(), [&](const auto& s) { return s->priority > c->priority; });
    sorted.insert(at, std::move(c));
  }
  children = std::move(sorted);
  // The draw belongs to the generator's sequence: dropping or adding one here or below would
  // change the numbers the children get, and so the map for a given seed.
  log().add("KVO_RANDOM_MAP_MODULE::map startped with random: %d.", skarn_rand());
  for (auto& c : children) {
    if (random_map_poll_messages()) random_map_poll_messages()();
    if (!c->module()) return false;
    log().add("KVO_RANDOM_MAP_MODULE::module completed with random: %d.", skarn_rand());
  }
  return true;
}

// ---- node lists ----

void KVO_RANDOM_MAP_MODULE::reset_head(Random_Map_Tile_Node& head) {
  head.column = head.row = -1;
  head.value = 0;
  head.key = 0;
  head.next = head.previous = nullptr;
}

// The head counts as a neighbour, so removing the first node also moves head.next on. A node in no
// list has null links and passes through unchanged.
void KVO_RANDOM_MAP_MODULE::unlink(Random_Map_Tile_Node* n) {
  if (n->previous) n->previous->next = n->next;
  if (n->next) n->next->previous = n->previous;
  n->next = n->previous = nullptr;
}

void KVO_RANDOM_MAP_MODULE::insert_sorted(Random_Map_Tile_Node& head, int32_t c, int32_t r, int32_t value, float key) {
  Random_Map_Tile_Node* n = node(c, r);
  unlink(n);
  n->value = value;
  n->key = key;
  // The strict comparison puts the new node before those of equal key: 2 inserted into 1, 2, 5
  // lands right after 1.
  Random_Map_Tile_Node* at = &head;
  while (at->next && at->next->key < key) at = at->next;
  n->next = at->next;
  n->previous = at;
  if (at->next) at->next->previous = n;
  at->next = n;
}

bool KVO_RANDOM_MAP_MODULE::pop_front(Random_Map_Tile_Node& head, int32_t& c, int32_t& r, int32_t& value) {
  Random_Map_Tile_Node* n = head.next;
  if (!n) return false;
  unlink(n);
  c = n->column;
  r = n->row;
  value = n->value;
  return true;
}

void KVO_RANDOM_MAP_MODULE::move_after(Random_Map_Tile_Node& head, Random_Map_Tile_Node* n) {
  if (n == head.next) return;
  unlink(n);
  n->next = head.next;
  n->previous = &head;
  if (head.next) head.next->previous = n;
  head.next = n;
}

// For a head about to go out of scope: the first node stops pointing at it. The nodes stay linked
// to each other until clear_node_lists.
void KVO_RANDOM_MAP_MODULE::detach(Random_Map_Tile_Node& head) {
  if (head.next) head.next->previous = nullptr;
  head.next = nullptr;
}

// Deals the nodes twice into 100 random buckets, one draw per node and pass. Nodes sharing a
// bucket keep their relative order, as dealing reverses them and collecting reverses them back.
void KVO_RANDOM_MAP_MODULE::shuffle(Random_Map_Tile_Node& head) {
  for (int pass = 0; pass < 2; ++pass) {
    Random_Map_Tile_Node* buckets[100] = {};
    while (Random_Map_Tile_Node* n = head.next) {
      unlink(n);
      const int32_t b = std::min(99, rm_percent());
      n->next = buckets[b];
      if (buckets[b]) buckets[b]->previous = n;
      buckets[b] = n;
    }
    for (Random_Map_Tile_Node* b : buckets)
      for (Random_Map_Tile_Node* n = b; n;) {
        Random_Map_Tile_Node* following = n->next;
        n->next = n->previous = nullptr;
        move_after(head, n);
        n = following;
      }
  }
}

// ---- path search ----

bool KVO_RANDOM_MAP_MODULE::find_path(int32_t sc, int32_t sr, int32_t& gc, int32_t& gr, const float* costs) {
  clear_node_lists();
  std::fill(grids->work.begin(), grids->work.end(), 0);
  if (!on_map(sc, sr) || !on_map(gc, gr)) return false;
  work(sc, sr) = 3;
  work(gc, gr) = 2;
  auto cost_of = [&](int32_t c, int32_t r) {
    const int32_t t = tile(c, r).terrain;
    return t < 99 ? costs[t] : 0.0f;
  };
  if (cost_of(gc, gr) <= 0) return false;
  // Neighbours: below, above, left, upper-left, lower-left, right, upper-right, lower-right;
  // the direction code a tile is marked with is the way it was entered.
  static constexpr int32_t DC[8] = {0, 0, -1, -1, -1, 1, 1, 1};
  static constexpr int32_t DR[8] = {1, -1, 0, -1, 1, 0, -1, 1};
  static constexpr uint8_t CODE[8] = {7, 6, 4, 8, 9, 5, 10, 11};
  Random_Map_Tile_Node head;
  reset_head(head);
  // The open list's head lives here: the list is cut from it on every way out.
  struct Cut {
    Random_Map_Tile_Node& head;
    ~Cut() { detach(head); }
  } cut{head};
  int32_t c = sc, r = sr;
  float accumulated = 0;
  auto passable = [&](int32_t x, int32_t y) { return on_map(x, y) && work(x, y) != 1 && (work(x, y) != 0 || cost_of(x, y) > 0); };
  for (;;) {
    const float dx = float(gc - c), dy = float(gr - r);
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d == 0) return true;
    // The key terms: a step toward the goal along an axis costs d - 1, any other d + 1.
    const float toward_row_down = gr > r ? d - 1 : d + 1, toward_row_up = gr < r ? d - 1 : d + 1;
    const float toward_left = gc < c ? d - 1 : d + 1, toward_right = gc > c ? d - 1 : d + 1;
    for (int k = 0; k < 8; ++k) {
      const int32_t nc = c + DC[k], nr = r + DR[k];
      if (!on_map(nc, nr)) continue;
      const bool diagonal = DC[k] != 0 && DR[k] != 0;
      // A diagonal step needs both tiles beside it passable, so a path does not cut across a
      // closed corner.
      if (diagonal && (!passable(nc, r) || !passable(c, nr))) continue;
      uint8_t& mark = work(nc, nr);
      // The search ends at the first touch of the goal, without weighing other ways into it.
      if (mark == 2) {
        mark = CODE[k];
        gc = nc;
        gr = nr;
        return true;
      }
      if (mark != 0) continue;
      const float step = cost_of(nc, nr);
      if (step <= 0) {
        mark = 1;
        continue;
      }
      // A tile is marked when first reached and is not reopened for a cheaper way. From (0, 0) to
      // goal (3, 0) at cost 1, the step right has key 1 + 2 = 3, left 1 + 4 = 5, and lower right
      // 1.36 + 2 + 0.4 = 3.76.
      mark = CODE[k];
      float value, key;
      if (!diagonal) {
        value = accumulated + step;
        key = value + (DR[k] > 0 ? toward_row_down : DR[k] < 0 ? toward_row_up : DC[k] < 0 ? toward_left : toward_right);
      } else {
        value = accumulated + 1.36f * step;
        const float side = DC[k] < 0 ? toward_left : toward_right;
        const float extra = DC[k] < 0 ? 0.41f : 0.4f;
        const bool toward = (DR[k] > 0 && gr > r) || (DR[k] < 0 && gr < r);
        key = value + side + (toward ? -extra : extra);
      }
      Random_Map_Tile_Node* n = node(nc, nr);
      insert_sorted(head, nc, nr, 0, key);
      n->cost = value;
    }
    Random_Map_Tile_Node* next = head.next;
    if (!next) return false;
    unlink(next);
    c = next->column;
    r = next->row;
    accumulated = next->cost;
  }
}

void KVO_RANDOM_MAP_MODULE::build_avoid_grid(const Random_Map_Avoid_Point* points, int32_t count) {
  for (int32_t r = 0; r < height; ++r)
    for (int32_t c = 0; c < width; ++c) {
      int64_t sum = 0;
      for (int32_t i = 0; i < count; ++i) {
        const Random_Map_Avoid_Point& p = points[i];
        const float dx = float(c - p.column), dy = float(r - p.row);
        const float d = std::sqrt(dx * dx + dy * dy);
        // The distance is cut to a whole number: radius 5 and weight 10 at an offset of (2, 2) add
        // 10 x (5 - 2) = 30.
        if (float(p.radius) > d) sum += int64_t(p.weight) * (p.radius - int32_t(d));
      }
      work(c, r) = uint8_t(std::clamp<int64_t>(sum, 0, 101));
    }
}
