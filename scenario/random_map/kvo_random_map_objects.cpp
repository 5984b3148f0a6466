// Object placement and unit variants.
#include "scenario/random_map/kvo_random_map_objects.h"

#include <algorithm>
#include <cmath>

#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "units/movement/kvo_path_host.h"
#include "world/kvo_obstruction_index.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"
#include "world/kvo_world_map_host.h"
#include "world/kvo_zone_map.h"

namespace {
// The variant families: one member per style 1 to 6.
constexpr int32_t VARIANTS[49][6] = {
    {993, 2, 6, 4, 174, 8},         {44, 61, 74, 62, 97, 77},       {180, 183, 232, 204, 52, 239},
    {115, 125, 136, 134, 89, 140},  {733, 735, 748, 745, 108, 750}, {752, 754, 758, 756, 113, 760},
    {762, 764, 769, 766, 127, 771}, {773, 775, 779, 777, 158, 781}, {783, 785, 789, 787, 160, 791},
    {793, 795, 799, 797, 163, 801}, {939, 941, 945, 943, 167, 947}, {951, 952, 954, 953, 169, 955},
    {961, 963, 967, 965, 170, 969}, {971, 975, 979, 977, 172, 981}, {888, 896, 892, 890, 176, 894},
    {803, 805, 809, 807, 177, 811}, {908, 914, 916, 910, 182, 912}, {928, 829, 831, 930, 184, 835},
    {898, 904, 906, 900, 186, 902}, {868, 876, 872, 870, 187, 874}, {918, 922, 924, 920, 188, 926},
    {878, 886, 882, 880, 189, 884}, {815, 818, 823, 820, 190, 825}, {838, 839, 841, 840, 191, 842},
    {631, 633, 637, 635, 192, 639}, {651, 653, 675, 657, 197, 679}, {681, 683, 687, 685, 200, 689},
    {691, 693, 698, 695, 203, 700}, {702, 704, 708, 706, 207, 711}, {713, 715, 719, 717, 231, 721},
    {307, 238, 282, 280, 309, 286}, {469, 471, 475, 473, 244, 479}, {485, 489, 495, 493, 246, 497},
    {500, 502, 514, 508, 249, 517}, {550, 552, 556, 554, 258, 558}, {560, 566, 570, 568, 261, 572},
    {574, 576, 588, 578, 263, 596}, {603, 622, 626, 624, 277, 629}, {329, 331, 346, 344, 287, 352},
    {359, 361, 376, 370, 289, 378}, {381, 383, 387, 385, 292, 389}, {391, 393, 397, 395, 295, 399},
    {412, 418, 422, 420, 297, 424}, {401, 403, 407, 405, 301, 409}, {426, 428, 432, 430, 303, 436},
    {438, 440, 444, 442, 305, 446}, {448, 452, 460, 454, 315, 462}, {983, 984, 986, 985, 468, 987},
    {1036, 1040, 1046, 1042, 1038, 1044},
};
constexpr int32_t WALL_CLASS = 6;
constexpr int32_t WORKER = 83, SECOND_WORKER = 293;
constexpr int32_t GATE_LENGTH = 4;

// A player's buildings stand finished from the start: a home building left a foundation could
// never be finished, as it has no hit points to build on. They are finished only once every
// entry is placed, so a finished building changes nothing placed after it.
bool finished_at_start_type(const KVO_Player* owner, const KVO_Master_Static_Object* m) {
  // Player 0 is left out, so its buildings are not queued for finishing.
  return owner->player_number > 0 && m->type_code == 80;
}

bool finished_at_start(const KVO_Player* owner, const KVO_Static_Object* o) {
  return o && o->master && finished_at_start_type(owner, o->master);
}

// Links the free tiles of the rectangle in row order and moves (w - 2)(h - 2) / 4 random
// free tiles of it to the front.
void fill_free(KVO_RANDOM_MAP_MODULE& m, Random_Map_Tile_Node& head, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  KVO_RANDOM_MAP_MODULE::reset_head(head);
  x0 = std::max(0, x0), y0 = std::max(0, y0), x1 = std::min(m.width_1, x1), y1 = std::min(m.height_1, y1);
  if (x0 > x1 || y0 > y1) return;
  Random_Map_Tile_Node* last = &head;
  // Each placement fills the whole map or a land's square: the rows are walked directly.
  for (int32_t r = y0; r <= y1; ++r) {
    const uint8_t* work = &m.work(x0, r);
    Random_Map_Tile_Node* nodes = m.node(x0, r);
    for (int32_t i = 0; i <= x1 - x0; ++i) {
      if (work[i] != 1) continue;
      Random_Map_Tile_Node* n = &nodes[i];
      // The tile may still hang in another list: a group that fills its square here pulls those
      // tiles out of the entry's candidates, and they do not return to them.
      KVO_RANDOM_MAP_MODULE::unlink(n);
      n->previous = last;
      last->next = n;
      last = n;
    }
  }
  const int32_t w = x1 - x0 + 1, h = y1 - y0 + 1;
  // A 10 x 10 square gives 8 x 8 / 4 = 16 draws. The number depends on the clamped rectangle
  // alone, as a draw that hits a taken tile is spent too.
  const int64_t draws = int64_t(w - 2) * (h - 2) / 4;
  for (int64_t i = 0; i < draws; ++i) {
    const int32_t c = x0 + rm_draw(w - 1), r = y0 + rm_draw(h - 1);
    if (m.work(c, r) == 1) KVO_RANDOM_MAP_MODULE::move_after(head, m.node(c, r));
  }
}

// Unlinks the nodes one by one, where detach would leave them chained to each other. The placing
// loop reads a non-null previous as membership, so stale links must not survive a list.
void drop_list(KVO_RANDOM_MAP_MODULE& m, Random_Map_Tile_Node& head) {
  int32_t c, r, v;
  while (m.pop_front(head, c, r, v)) {}
}
}  // namespace

// Finds the first family holding the type in any column and returns its member for the style: type
// 44 with style 3 gives 74. A type outside the table or a style outside 1 to 6 comes back
// unchanged.
int32_t get_unit_variant(int32_t type, int32_t style) {
  if (style < 1 || style > 6) return type;
  for (const auto& family : VARIANTS)
    for (int32_t member : family)
      if (member == type) return family[style - 1];
  return type;
}

// What one entry's placement carries from step to step.
struct KVO_Random_Map_Objects::Entry_Run {
  const Random_Map_Object_Info* info = nullptr;
  // The target for one anchor; for grouped entries it counts groups, not objects.
  int32_t count = 0;
  int32_t made = 0;
  // The first linked node points back at this head, so the run must stay where it is until
  // drop_list has emptied it.
  Random_Map_Tile_Node candidates;
};

// What the wall planner's passability tree reads: the module's map, its ground index when
// that covers the map (objects obstruct), and the world's objects and alliances.
struct KVO_Random_Map_Objects::Wall_Host final : KVO_Path_Host {
  // Picks the source of the tile words once. Without a fitting index, a zeroed block of the map's
  // size is used and index stays null.
  explicit Wall_Host(KVO_Random_Map_Objects& m) : m(m) {
    KVO_Obstruction_Index* ground = m.map->ground_index.get();
    if (ground && ground->is_set_up() && ground->get_width() == m.width && ground->get_height() == m.height)
      index = ground;
    else
      clear_words.assign(size_t(m.width) * size_t(m.height), 0);
  }
  int32_t map_width() const override { return m.width; }
  int32_t map_height() const override { return m.height; }
  const uint32_t* tile_words(uint8_t) const override { return index ? index->tile_rows()[0] : clear_words.data(); }
  uint32_t terrain_class_mask(const std::vector<float>&) const override { return ~0u; }
  int32_t tile_terrain(int32_t x, int32_t y) const override { return m.on_map(x, y) ? m.tile(x, y).terrain : -1; }
  bool tile_has_standing_object(int32_t, int32_t, uint8_t, const int32_t*, int32_t) const override { return false; }
  int32_t tile_object_count(int32_t, int32_t) const override { return 0; }
  int32_t find_object_on_tile(int32_t player, int32_t unit_class, int32_t x, int32_t y) const override {
    int32_t count = 0;
    return m.world ? m.world->find_object_on_tile(player, unit_class, x, y, count, 1) : -1;
  }
  bool is_ally(int32_t player, int32_t other) const override {
    const KVO_Player* p = m.world ? m.world->get_player(player) : nullptr;
    return player == other || (p && p->is_ally(other));
  }
  bool gate_lets_through(int32_t, int32_t, int32_t) const override { return false; }
  bool get_target(int32_t, KVO_Path_Target&) const override { return false; }
  int32_t world_time() const override { return 0; }
  int32_t segment_obstructions(float, float, float, float, float, uint32_t, const int32_t*, int32_t, int32_t,
                               const int32_t*, int32_t, KVO_Path_Hit*, int32_t) const override {
    return 0;
  }
  void tile_objects(int32_t, int32_t, int32_t, std::vector<KVO_Path_Tile_Object>& out) const override { out.clear(); }

  KVO_Random_Map_Objects& m;
  KVO_Obstruction_Index* index = nullptr;
  std::vector<uint32_t> clear_words;
};

// Defined here, where Wall_Host is a complete type, so that the owning pointer to it can destroy
// it.
KVO_Random_Map_Objects::~KVO_Random_Map_Objects() = default;

// Copies the set, so the caller's may go away; null leaves the default one. Grids are allocated
// only without a parent, and priority 3 runs the module after siblings of lower priority.
KVO_Random_Map_Objects::KVO_Random_Map_Objects(KVO_Map* m, KVO_RANDOM_MAP_MODULE* p, KVO_Game_World* w,
                                               const Random_Map_Object_Set* s, bool terrain_objects)
    : KVO_RANDOM_MAP_MODULE(m, p, p == nullptr), world(w), place_terrain_objects(terrain_objects) {
  priority = 3.0f;
  if (s) set = *s;
}

// Gives the new entry an anchor of its own, tied by number: the anchor's index is stored both in
// the anchor and as the entry's placement. Returns false with nothing changed when either table is
// full.
bool KVO_Random_Map_Objects::add_object_entry(int32_t object, int32_t count, int32_t x, int32_t y, int32_t min_distance,
                                              int32_t max_distance, int32_t owner, int32_t avoid_radius) {
  if (set.entry_count >= RANDOM_MAP_SET_SIZE || set.anchor_count >= RANDOM_MAP_SET_SIZE) return false;
  Random_Map_Object_Info& e = set.entries[size_t(set.entry_count++)];
  e = Random_Map_Object_Info{};
  e.object = object;
  e.group_variance = 1;
  e.count = count;
  e.group_area = 2;
  e.owner = owner;
  e.placement = set.anchor_count;
  e.min_distance = min_distance;
  e.max_distance = max_distance;
  e.avoid_radius = avoid_radius;
  set.anchors[size_t(set.anchor_count)] = {x, y, set.anchor_count, owner};
  ++set.anchor_count;
  return true;
}

// The order matters: the state of an earlier run is reset, the entries are placed in table order,
// and the buildings are finished last. Entries share the work grid, so an earlier one can take
// tiles from a later one.
bool KVO_Random_Map_Objects::module() {
  if (!grids) allocate_grids();
  if (place_terrain_objects && world) {
    KVO_Terrain_Rect_Request q;
    q.placer = world->get_player(0);
    q.world = world;
    q.x1 = int16_t(width_1);
    q.y1 = int16_t(height_1);
    q.terrain = 0;
    q.set_flag = 0;
    if (q.placer) map->set_terrain_rect(q);
  }
  // From here on 1 means free and 0 taken; marks left by an earlier module are wiped.
  std::fill(grids->work.begin(), grids->work.end(), 1);
  clear_node_lists();
  made.assign(size_t(std::clamp(set.entry_count, 0, RANDOM_MAP_SET_SIZE)), 0);
  to_finish.clear();
  gates_made = {};
  start_areas_made = false;
  start_areas.clear();
  for (int32_t i = 0; i < int32_t(made.size()); ++i) place_entry(i);
  finish_start_buildings();
  // The zone maps were made for the terrain as it stood; the list rebuilds on demand.
  if (map->zone_maps) map->zone_maps = std::make_unique<KVO_Zone_Map_List>(map->structure_host.get());
  return true;
}

// Keeps the id rather than the pointer, because finishing happens later and the object may be gone
// by then.
void KVO_Random_Map_Objects::make_placed(KVO_Player* owner, int32_t id, float x, float y) {
  KVO_Static_Object* o = owner->make_object(int16_t(id), x, y, 0);
  if (finished_at_start(owner, o)) to_finish.push_back(o->id);
}

void KVO_Random_Map_Objects::finish_start_buildings() {
  // By id: finishing one building may remove a foundation under it.
  for (int32_t oid : to_finish)
    if (KVO_Static_Object* o = world ? world->get_object(oid) : nullptr) o->add_construction_progress(10000);
  to_finish.clear();
}

// Lines footprints up with whole tiles: at tile 10 a radius of 1.5 gives centre 10.5 and covers 9
// to 12, while a radius of 2 gives 10 and covers 8 to 12.
void KVO_Random_Map_Objects::position_of(const KVO_Master_Static_Object* m, int32_t c, int32_t r, float& x,
                                         float& y) const {
  auto half = [](float radius) { return radius - std::floor(radius) != 0 ? 0.5f : 0.0f; };
  x = float(c) + half(m->x_radius);
  y = float(r) + half(m->y_radius);
}

// The prototype decides, with objects checked too. The work grid is not consulted, so a tile it
// marks as taken can still pass.
bool KVO_Random_Map_Objects::placeable(KVO_Player* owner, KVO_Master_Static_Object* m, float x, float y) const {
  Placement_Query q;
  q.player = owner;
  q.x = x;
  q.y = y;
  q.check_objects = 1;
  return m->check_placement(q) == PLACE_FREE;
}

// Samples eight points round the tile and asks that they share its zone; the ground between them
// is not looked at. A radius below 1 or a missing zone map passes.
bool KVO_Random_Map_Objects::free_radius_ok(const KVO_Zone_Map* zones, int32_t f, int32_t c, int32_t r) const {
  if (f < 1 || !zones) return true;
  const uint8_t own = zones->get_zone(c, r);
  // About f divided by the square root of two, which puts the diagonal points near the same
  // circle: 7 gives 5.
  const int32_t d = f * 10 / 14;
  const int32_t points[8][2] = {{f, 0}, {-f, 0}, {0, f}, {0, -f}, {d, d}, {d, -d}, {-d, d}, {-d, -d}};
  // Every candidate of a placement with a free radius comes here: the points are clamped to
  // the map by hand, as the fuzz build calls std::clamp rather than inlining it.
  for (const auto& p : points) {
    const int32_t px = c + p[0], py = r + p[1];
    const int32_t x = px < 0 ? 0 : px > width_1 ? width_1 : px, y = py < 0 ? 0 : py > height_1 ? height_1 : py;
    if (zones->get_zone(x, y) != own) return false;
  }
  return true;
}

// Makes one group near (x, y) and returns its number of objects. The caller ignores that number
// and counts the group as one.
int32_t KVO_Random_Map_Objects::make_group(Entry_Run& run, KVO_Player* owner, KVO_Master_Static_Object* master,
                                           int32_t x, int32_t y) {
  const Random_Map_Object_Info& e = *run.info;
  const int32_t gv = e.group_variance;
  // With 5 per group and a variance of 2 the draw is 0 to 4, so the target is 3 to 7; 7 needs the
  // generator's highest number.
  const int32_t n = std::max(1, e.per_group + rm_draw(2 * int64_t(gv)) - gv);
  const int32_t a = e.group_area;
  int32_t made_here = 0;
  float px, py;
  if (e.grouping == 1) {
    Random_Map_Tile_Node head;
    fill_free(*this, head, x - a, y - a, x + a, y + a);
    int32_t c, r, v;
    while (made_here < n && pop_front(head, c, r, v)) {
      if (e.terrain >= 0 && tile(c, r).terrain != e.terrain) continue;
      position_of(master, c, r, px, py);
      if (!placeable(owner, master, px, py)) continue;
      make_placed(owner, master->id, px, py);
      ++made_here;
    }
    drop_list(*this, head);
    return made_here;
  }
  // Loose: a frontier grown from the first tile through tiles the prototype may stand on.
  Random_Map_Tile_Node head;
  reset_head(head);
  insert_sorted(head, x, y, 0, 0);
  // A square of side 2a + 1 round the centre: for a = 2 it has 25 cells and (x, y) is cell 12.
  std::vector<uint8_t> seen(size_t(2 * a + 1) * size_t(2 * a + 1), 0);
  auto seen_at = [&](int32_t c, int32_t r) -> uint8_t& { return seen[size_t(r - y + a) * size_t(2 * a + 1) + size_t(c - x + a)]; };
  seen_at(x, y) = 1;
  int32_t c, r, v;
  static constexpr int32_t NC[4] = {-1, 1, 0, 0}, NR[4] = {0, 0, -1, 1};
  while (made_here < n && pop_front(head, c, r, v)) {
    position_of(master, c, r, px, py);
    if (master->fit_to_map(px, py, *map, 0), placeable(owner, master, px, py)) {
      make_placed(owner, master->id, px, py);
      ++made_here;
    }
    // The tile is taken even when nothing was made on it, so later entries do not list it.
    work(c, r) = 0;
    for (int k = 0; k < 4; ++k) {
      const int32_t nc = c + NC[k], nr = r + NR[k];
      if (!on_map(nc, nr) || std::abs(nc - x) > a || std::abs(nr - y) > a || seen_at(nc, nr)) continue;
      seen_at(nc, nr) = 1;
      float qx, qy;
      position_of(master, nc, nr, qx, qy);
      // The random key opens the frontier in random order, which gives the group an irregular
      // outline. A number is drawn for accepted tiles only, so objects already standing affect the
      // sequence.
      if (placeable(owner, master, qx, qy)) insert_sorted(head, nc, nr, 0, float(skarn_rand()));
    }
  }
  drop_list(*this, head);
  return made_here;
}

// Turns the entry's count into a target and places it round each anchor of its zone, or once over
// the map for a negative placement.
void KVO_Random_Map_Objects::place_entry(int32_t index) {
  Entry_Run run;
  run.info = &set.entries[size_t(index)];
  const Random_Map_Object_Info& e = *run.info;
  int64_t count = e.count;
  const int32_t players = world ? std::max<int32_t>(0, int32_t(world->players.size()) - 1) : 0;
  // The count is per 10000 tiles: 5 on a map of 120 x 120 gives 72000 / 10000 = 7.
  if (e.scaling == 1) count = int64_t(width) * height * count / 10000;
  if (e.scaling == 2) count = int64_t(players) * count;
  // A scaled count is at least 1, so a small map still gets one.
  if (e.scaling && count < 1) count = 1;
  run.count = int32_t(std::clamp<int64_t>(count, 0, int64_t(width) * height));
  if (e.placement >= 0) {
    for (int32_t a = 0; a < std::clamp(set.anchor_count, 0, RANDOM_MAP_SET_SIZE); ++a)
      if (set.anchors[size_t(a)].zone == e.placement) {
        // Each anchor gets the full target, not a share.
        run.made = 0;
        place_around(run, &set.anchors[size_t(a)]);
      }
  } else {
    place_around(run, nullptr);
  }
  made[size_t(index)] += run.made;
}

// Walks the free tiles near an anchor, or of the whole map when it is null, and makes an object or
// a group where the prototype accepts until the target is met. A popped tile is used up, whether
// or not it passed.
void KVO_Random_Map_Objects::place_around(Entry_Run& run, const Random_Map_Land_Anchor* anchor) {
  const Random_Map_Object_Info& e = *run.info;
  if (!world) return;
  int32_t owner_number = e.owner >= 0 ? e.owner : (anchor && anchor->player > 0 ? anchor->player : 0);
  KVO_Player* owner = world->get_player(owner_number);
  if (!owner) return;
  int32_t type = e.object;
  if (e.use_variant) type = get_unit_variant(type, owner->style);
  KVO_Master_Static_Object* master = owner->get_master(type);
  if (!master) return;
  int32_t count = run.count;
  // Only the local count changes: the number follows the owner's attribute while run.count keeps
  // its value for the next anchor.
  if (anchor && type == WORKER && e.count == 1) count = int32_t(owner->attribute(84));
  if (anchor && master->unit_class == WALL_CLASS) {
    place_walls(run, *anchor, owner, type);
    return;
  }
  // The zone map of the prototype's ground; around an anchor its own tile counts as ground.
  std::vector<float> passable(55, 0.0f);
  const int32_t row = master->terrain_restriction;
  if (row >= 0 && row < int32_t(world->restriction_factors.size()))
    for (size_t t = 0; t < passable.size() && t < world->restriction_factors[size_t(row)].size(); ++t)
      passable[t] = world->restriction_factors[size_t(row)][t];
  const bool anchored = anchor && on_map(anchor->x, anchor->y);
  // The anchor's terrain is opened even where the prototype is barred from it, so the land itself
  // takes part in the zones; placeable still judges the actual spot.
  if (anchored && tile(anchor->x, anchor->y).terrain < passable.size()) passable[tile(anchor->x, anchor->y).terrain] = 1.0f;
  KVO_Zone_Map* zones = nullptr;
  if (map->zone_maps) {
    int32_t at = -1;
    map->zone_maps->get_zone_map(passable, &at);
    zones = map->zone_maps->get_zone_map_by_index(at);
  }
  auto stands_on = [&](int32_t c, int32_t r) { return passable[std::min<size_t>(tile(c, r).terrain, 54)] > 0; };
  int32_t x0 = 0, y0 = 0, x1 = width_1, y1 = height_1;
  if (anchor && e.max_distance >= 0) {
    // A script's distance may be any number: the square is cut to the map before it is added.
    const auto cut = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, -1, INT32_MAX)); };
    // A bound below the map becomes -1: as a left edge fill_free raises it to 0, and as a right
    // edge it gives an empty rectangle.
    x0 = cut(int64_t(anchor->x) - e.max_distance), y0 = cut(int64_t(anchor->y) - e.max_distance);
    x1 = cut(int64_t(anchor->x) + e.max_distance), y1 = cut(int64_t(anchor->y) + e.max_distance);
  }
  fill_free(*this, run.candidates, x0, y0, x1, y1);
  const uint8_t anchor_zone = anchored && zones ? zones->get_zone(anchor->x, anchor->y) : 0;
  // Measured by square against every anchor, not just the current one: with a minimum of 5, an
  // offset of (4, 4) is too near and (5, 0) is not.
  auto near_anchor = [&](int32_t c, int32_t r) {
    for (int32_t a = 0; a < std::clamp(set.anchor_count, 0, RANDOM_MAP_SET_SIZE); ++a) {
      const Random_Map_Land_Anchor& p = set.anchors[size_t(a)];
      if (std::abs(p.x - c) < e.min_distance && std::abs(p.y - r) < e.min_distance) return true;
    }
    return false;
  };
  int32_t c, r, v;
  int32_t last_c = -1, last_r = -1;
  bool last_refused = false;
  while (run.made < count && pop_front(run.candidates, c, r, v)) {
    // The cheap tests first; none of them draws a number, so their order changes nothing.
    if (e.terrain >= 0 && tile(c, r).terrain != e.terrain) continue;
    if (anchor) {
      if (zones && anchored && zones->get_zone(c, r) != anchor_zone) continue;
    }
    if (!free_radius_ok(zones, e.free_radius, c, r)) continue;
    // A placement of -2 has no anchor of its own but still keeps its distance from them.
    if ((anchor || e.placement == -2) && e.min_distance > 0 && near_anchor(c, r)) continue;
    float px, py;
    position_of(master, c, r, px, py);
    last_c = c, last_r = r;
    if (!placeable(owner, master, px, py)) {
      last_refused = true;
      continue;
    }
    last_refused = false;
    // Spacing thins out this entry's own candidates only; avoid_radius also marks the work grid
    // further down, so it binds later entries too.
    const int32_t clear = std::max(e.avoid_radius, e.spacing);
    for (int32_t y = std::max(0, r - clear); y <= std::min(height_1, r + clear); ++y)
      for (int32_t x = std::max(0, c - clear); x <= std::min(width_1, c + clear); ++x) {
        Random_Map_Tile_Node* n = node(x, y);
        if (n->previous) unlink(n);
      }
    if (e.grouping == 0) {
      int32_t kind = type;
      // This takes about half of them, as the generator goes up to 32767. Other types draw nothing
      // here.
      if (anchor && type == WORKER && skarn_rand() > 16383 && owner->get_master(SECOND_WORKER)) kind = SECOND_WORKER;
      make_placed(owner, kind, px, py);
    } else {
      make_group(run, owner, master, c, r);
    }
    // Ground the prototype cannot stand on stays free, so an entry for other terrain may still use
    // it.
    for (int32_t y = std::max(0, r - e.avoid_radius); y <= std::min(height_1, r + e.avoid_radius); ++y)
      for (int32_t x = std::max(0, c - e.avoid_radius); x <= std::min(width_1, c + e.avoid_radius); ++x)
        if (stands_on(x, y)) work(x, y) = 0;
    ++run.made;
  }
  // Around a land a building refused at the last spot still stands there (it is not counted).
  if (anchor && run.made < count && last_refused && e.grouping == 0 && master->type_code != 50 && last_c >= 0 &&
      !run.candidates.next) {
    // Reached only when the list ran dry and the last tile to pass the filters was refused by the
    // prototype.
    float px, py;
    position_of(master, last_c, last_r, px, py);
    // Where lands crowd a small map, that spot may overlap another start building,
    // and finishing the one takes the other away: that player would start without it. The
    // building goes to the nearest spot reachable from the land that is free instead.
    if (overlaps_start_building(owner, master, px, py)) {
      const uint8_t zone = anchored && zones ? zones->get_zone(anchor->x, anchor->y) : 0;
      // If no spot qualifies, px and py keep the refused position.
      nearest_free_spot(owner, master, zones, zone, last_c, last_r, px, py);
    }
    make_placed(owner, type, px, py);
  }
  // The loop can stop with candidates left, and their first node points at a head that place_entry
  // will discard.
  drop_list(*this, run.candidates);
}

bool KVO_Random_Map_Objects::overlaps_start_building(const KVO_Player* owner, const KVO_Master_Static_Object* m, float x,
                                                     float y) const {
  if (!world || !finished_at_start_type(owner, m)) return false;
  for (size_t p = 1; p < world->players.size(); ++p) {
    const KVO_Player* other = world->players[p].get();
    if (!other || !other->objects) continue;
    for (const KVO_Static_Object* o : other->objects->listed())
      if (o->master && finished_at_start_type(other, o->master) &&
          std::abs(o->x - x) < o->master->x_radius + m->x_radius && std::abs(o->y - y) < o->master->y_radius + m->y_radius)
        return true;
  }
  return false;
}

void KVO_Random_Map_Objects::nearest_free_spot(KVO_Player* owner, KVO_Master_Static_Object* m, const KVO_Zone_Map* zones,
                                               uint8_t zone, int32_t c, int32_t r, float& x, float& y) const {
  // Ring by ring round (c, r), each ring in row order.
  for (int32_t d = 1; d <= std::max(width, height); ++d)
    for (int32_t y0 = r - d; y0 <= r + d; ++y0)
      for (int32_t x0 = c - d; x0 <= c + d; ++x0) {
        // Keeps to the outline of the square, as inner tiles were tried with a smaller d. The
        // first match wins.
        if (std::max(std::abs(x0 - c), std::abs(y0 - r)) != d || !on_map(x0, y0)) continue;
        if (zones && zones->get_zone(x0, y0) != zone) continue;
        float px, py;
        position_of(m, x0, y0, px, py);
        if (!placeable(owner, m, px, py)) continue;
        x = px, y = py;
        return;
      }
}

// Returns false and leaves start_areas as it was when player 0 has no WORKER prototype or that
// prototype's terrain row does not exist.
bool KVO_Random_Map_Objects::collect_start_areas(int32_t inner, int32_t outer) {
  // The tree is made now rather than with the module, so that it sees the lands and
  // terrain the earlier modules painted.
  KVO_Player* gaia = world ? world->get_player(0) : nullptr;
  const KVO_Master_Static_Object* walker = gaia ? gaia->get_master(WORKER) : nullptr;
  if (!walker || walker->terrain_restriction < 0 ||
      size_t(walker->terrain_restriction) >= world->restriction_factors.size())
    return false;
  // The tree gets a bare pointer, so the host is kept as a member rather than a local.
  wall_host = std::make_unique<Wall_Host>(*this);
  wall_tree = std::make_unique<KVO_Passability_Tree>(wall_host.get(),
                                                     world->restriction_factors[size_t(walker->terrain_restriction)]);
  // Each player's start is its land: its home building may still be a foundation.
  std::vector<std::pair<int32_t, int32_t>> homes(8, {-1, -1});
  for (int32_t a = 0; a < std::clamp(set.anchor_count, 0, RANDOM_MAP_SET_SIZE); ++a) {
    const Random_Map_Land_Anchor& l = set.anchors[size_t(a)];
    if (l.player >= 1 && l.player <= 8 && homes[size_t(l.player - 1)].first < 0 && world->get_player(l.player))
      homes[size_t(l.player - 1)] = {l.x, l.y};
  }
  start_areas = wall_tree->collect_start_areas(inner, outer, true, homes);
  return true;
}

// Walks the planned runs of one player's land: a gate where it fits, wall pieces on the other
// tiles. The entry's count plays no part, and run.made counts pieces, a gate as one.
void KVO_Random_Map_Objects::place_walls(Entry_Run& run, const Random_Map_Land_Anchor& anchor, KVO_Player* owner,
                                         int32_t wall) {
  const Random_Map_Object_Info& e = *run.info;
  if (!start_areas_made) {
    // Set before the attempt, so a failure is not retried, and the first wall entry's distances
    // serve the later ones in this run.
    start_areas_made = true;
    if (!collect_start_areas(std::max(0, e.min_distance), std::max(0, e.max_distance))) return;
  }
  const int32_t p = anchor.player;
  if (p < 1 || p > int32_t(start_areas.size())) return;
  for (const KVO_Passability_Tree::Start_Run& r : start_areas[size_t(p - 1)]) {
    if (!r.open) continue;
    const int32_t dx = (r.x2 > r.x1) - (r.x2 < r.x1), dy = (r.y2 > r.y1) - (r.y2 < r.y1);
    // Both ends belong to the run: x from 5 to 9 is 5 tiles.
    const int32_t tiles = std::max(std::abs(r.x2 - r.x1), std::abs(r.y2 - r.y1)) + 1;
    int32_t open_tiles = 0;
    if (tiles >= GATE_LENGTH) {
      const int32_t direction = dy == 0 ? 0 : dx == 0 ? 2 : dy > 0 ? 1 : 3;
      // At most two gates are made per player and direction; a run past that is walled along its
      // whole length.
      int32_t& made_here = gates_made[size_t(p)][size_t(direction)];
      if (made_here < 2 && owner->get_master(GATES[direction])) {
        // The gate spans the run's first four tiles.
        const float half = float(GATE_LENGTH - 1) / 2;
        // For a run going right from x = 5 the centre is 5 + 0.5 + 1.5 = 7, the middle of tiles 5
        // to 8.
        make_placed(owner, GATES[direction], float(r.x1) + 0.5f + half * float(dx), float(r.y1) + 0.5f + half * float(dy));
        ++made_here;
        ++run.made;
        open_tiles = GATE_LENGTH;
      }
    }
    int32_t x = r.x1, y = r.y1;
    // An axis stops once it reaches its end, so a run that is not exactly diagonal goes on
    // straight instead of overshooting.
    for (int32_t i = 0; i < tiles; ++i, x += (x != r.x2) * dx, y += (y != r.y2) * dy) {
      if (i < open_tiles) continue;
      make_placed(owner, wall, float(x) + 0.5f, float(y) + 0.5f);
      ++run.made;
    }
  }
}
