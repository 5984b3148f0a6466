// Unloading round a carrier and the drop site's reachable-resource search.
#include "units/movement/kvo_unloading.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/core/random.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "units/movement/kvo_passability_tree.h"
#include "units/unit_ai/unit_ai_module.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"

namespace {

// Sets a carrier's contents down on free ground round it, and picks an object of the classes a
// drop site takes. Unloading keeps a stack of anchors with the carrier at the bottom: random
// points are tried along the sides of the newest anchor, and an object that finds a spot becomes
// an anchor for the next while there is room. The resource search stands apart: it floods the
// tiles the unit can walk to in a box round the site, then ranks the objects on them by use first
// and distance second.
struct Anchor {
  float x, y, rx, ry;
};
constexpr size_t MAX_ANCHORS = 29;

}  // namespace

bool find_unload_spot(KVO_Static_Object* carrier, int32_t zone, float& out_x, float& out_y,
                      KVO_Master_Static_Object* cm, KVO_Static_Object* carried, float ax, float ay, float arx,
                      float ary) {
  KVO_Game_World* w = carrier ? carrier->world() : nullptr;
  if (!w || !w->map || !cm || !carried) return false;
  // Both radii plus a small gap, so the two footprints do not touch: an anchor radius of 1 and a
  // carried radius of 0.5 put the centres 1.51 apart on that axis.
  float ox = arx + cm->x_radius + 0.01f, oy = ary + cm->y_radius + 0.01f;
  for (int32_t tries = 0; tries < 50; ++tries) {
    const int32_t side = skarn_rand() * 4 / 32767;
    float x = 0, y = 0;
    switch (side) {
      // The offset along the side runs from -ary to +ary: with ary 2, a draw of 0 gives -2 and one
      // of 32767 gives +2. It keeps to the anchor's own radius even after ox and oy have grown.
      case 0: x = ax + ox; y = ay + float(skarn_rand()) * 2 * ary / 32767 - ary; break;
      case 1: x = ax - ox; y = ay + float(skarn_rand()) * 2 * ary / 32767 - ary; break;
      case 2: y = ay + oy; x = ax + float(skarn_rand()) * 2 * arx / 32767 - arx; break;
      case 3: y = ay - oy; x = ax + float(skarn_rand()) * 2 * arx / 32767 - arx; break;
      default: continue;   // side 4 picks no spot
    }
    // A point off the map uses up its try and also skips the widening at the end of the loop.
    if (x < 0 || y < 0 || x >= float(w->map->width) || y >= float(w->map->height)) continue;
    bool ok = true;
    if (zone != -1) {
      const int32_t z = carried->get_zone(x, y);
      ok = z == zone;
    }
    if (ok) {
      Placement_Query q;
      q.player = carried->owner;
      q.x = x;
      q.y = y;
      q.ignore = carried;
      // The object is still inside its carrier here, so it is left out of the placement query. Its
      // own test is asked only once the master's check finds the place free.
      ok = cm->check_placement(q) == PLACE_FREE && carried->can_be_placed_at(x, y) == 1;
    }
    if (ok) {
      out_x = x;
      out_y = y;
      return true;
    }
    // The first ten tries stay at the starting distance. From then on a try that fails its checks
    // moves both offsets out by 0.1, so 1.51 becomes 1.61, until one of them reaches 4. An anchor
    // that starts at 4 or more on either axis does not widen at all.
    if (tries >= 9 && ox < 4 && oy < 4) {
      ox += 0.1f;
      oy += 0.1f;
    }
  }
  return false;
}

int32_t unload_contents(KVO_Static_Object* carrier, int32_t zone) {
  if (!carrier || !carrier->contents || !carrier->master) return 0;
  std::vector<Anchor> anchors{{carrier->x, carrier->y, carrier->master->x_radius, carrier->master->y_radius}};
  // A copy: each placed object leaves the list.
  std::vector<KVO_Static_Object*> inside(carrier->contents->items.begin(),
                                         carrier->contents->items.begin() + carrier->contents->count);
  int32_t placed = 0;
  for (auto it = inside.rbegin(); it != inside.rend() && !anchors.empty(); ++it) {
    KVO_Static_Object* o = *it;
    if (!o || !o->master) continue;
    float sx = 0, sy = 0;
    bool found = false;
    // Works back from the newest anchor towards the carrier. Dropping the ones that fail bounds
    // the work: otherwise every further object would spend 50 tries again on each crowded anchor.
    // The price is that a smaller object later in the list gets no second look there.
    while (!anchors.empty()) {
      const Anchor a = anchors.back();
      if (find_unload_spot(carrier, zone, sx, sy, o->master, o, a.x, a.y, a.rx, a.ry)) {
        found = true;
        break;
      }
      anchors.pop_back();   // an anchor that fails is dropped for good
    }
    if (!found) break;
    o->x = carrier->x;
    o->y = carrier->y;
    o->leave_container();
    o->set_position(sx, sy, carrier->z);
    if (UnitAIModule* ai = o->get_unit_ai()) {
      ai->home_x = sx;
      ai->home_y = sy;
    }
    ++placed;
    // The carrier counts towards the limit. With 29 anchors on the stack an object is still set
    // down, but nothing is placed round it.
    if (anchors.size() < MAX_ANCHORS) anchors.push_back({sx, sy, o->master->x_radius, o->master->y_radius});
  }
  return placed;
}

KVO_Static_Object* find_nearest_of_classes(KVO_Static_Object* site, KVO_Static_Object* unit, int32_t range) {
  if (!site || !site->master || !unit || !unit->master) return nullptr;
  KVO_Game_World* w = site->world();
  if (!w || !w->map) return nullptr;
  const int32_t mid = site->master->id;
  // Groups: 0 the first (Carbon and the like), 1 class 30, 2 class 29, 3 class 31.
  bool use[4] = {false, false, false, false};
  // Master 50 takes class 7 at any hold count, while group 0 otherwise takes it only at hold count
  // 0. Both use group 0, so this flag tells them apart.
  bool class7_only = false;
  switch (mid) {
    case 621: use[0] = use[1] = use[2] = use[3] = true; break;
    case 68: use[0] = true; break;
    case 584: use[1] = true; break;
    case 323: use[2] = true; break;
    case 562: use[3] = true; break;
    case 50: use[0] = true; class7_only = true; break;
    default: return nullptr;
  }
  const int32_t cx = int32_t(site->x), cy = int32_t(site->y);
  // The range is measured from the site's edge, with its radius rounded to whole tiles: range 10
  // and radius 1.5 give a reach of 12. The box is then cut to the map, so at cx 95 on a map 100
  // wide it runs from 83 to 99.
  const int32_t reach = range + int32_t(site->master->x_radius + 0.5f);
  const int32_t x0 = std::max(cx - reach, 0), x1 = std::min(cx + reach, w->map->width - 1);
  const int32_t y0 = std::max(cy - reach, 0), y1 = std::min(cy + reach, w->map->height - 1);
  if (x1 < x0 || y1 < y0) return nullptr;
  const int32_t bw = x1 - x0 + 1, bh = y1 - y0 + 1;

  KVO_Passability_Tree* tree = nullptr;
  const int16_t row = unit->master->terrain_restriction;
  // Without a cache or a valid restriction row the tree stays null, and neither the isolation test
  // nor the flood limits the choice.
  if (w->passability_cache && row >= 0 && size_t(row) < w->restriction_factors.size())
    tree = w->passability_cache->find_tree(w->restriction_factors[size_t(row)]);
  const int32_t ux = int32_t(unit->x), uy = int32_t(unit->y);
  std::vector<uint8_t> grid;   // columns by x; empty: every tile counts as reached
  // A unit outside the box has no tile to start from, so the grid stays empty. The flood never
  // leaves the box either: a tile that can be reached only by a way round outside it counts as
  // unreached.
  if (tree && ux >= x0 && ux <= x1 && uy >= y0 && uy <= y1) {
    grid.assign(size_t(bw * bh), 0);
    std::vector<std::pair<int32_t, int32_t>> open{{ux, uy}};
    grid[size_t((ux - x0) * bh + (uy - y0))] = 1;
    while (!open.empty()) {
      const auto [x, y] = open.back();
      open.pop_back();
      static constexpr int32_t steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
      for (const auto& s : steps) {
        const int32_t nx = x + s[0], ny = y + s[1];
        if (nx < x0 || nx > x1 || ny < y0 || ny > y1) continue;
        uint8_t& cell = grid[size_t((nx - x0) * bh + (ny - y0))];
        // Marking a tile when it is pushed keeps it from entering the stack twice. The unit's own
        // tile was marked without this test, so a unit on a closed tile can still flood outwards.
        if (cell || tree->is_closed_tile(nx, ny)) continue;
        cell = 1;
        open.push_back({nx, ny});
      }
    }
  }
  struct Winner {
    KVO_Static_Object* object = nullptr;
    int32_t use = 0;
    int32_t smallest = 90;
  } winners[4];
  for (int32_t x = x0; x <= x1; ++x) {
    for (int32_t y = y0; y <= y1; ++y) {
      if (tree && tree->is_isolated_tile(x, y)) continue;
      if (!grid.empty() && !grid[size_t((x - x0) * bh + (y - y0))]) continue;
      KVO_Tile* t = w->map->get_tile(x, y);
      if (!t) continue;
      for (int32_t i = 0; i < t->object_count; ++i) {
        KVO_Static_Object* o = t->objects[i];
        if (!o || !o->master || o->state > 5) continue;
        const int32_t c = o->master->unit_class;
        int32_t g = -1;
        if (class7_only) {
          if (c == 7) g = 0;
        } else if (use[0] && (c == 25 || c == 27 || (c == 7 && o->hold_count == 0) ||
                              ((c == 1 || c == 4 || c == 5) && o->state == 5))) {
          g = 0;
        } else if (use[1] && c == 30) {
          g = 1;
        } else if (use[2] && c == 29) {
          g = 2;
        } else if (use[3] && c == 31) {
          g = 3;
        }
        if (g < 0) continue;
        const float dx = std::max(0.0f, std::fabs(o->x - site->x) - site->master->x_radius);
        const float dy = std::max(0.0f, std::fabs(o->y - site->y) - site->master->y_radius);
        // The gaps from the site's edge on the two axes are added, then cut to whole tiles: with
        // the site at (10, 10), radius 1.5, an object at (14, 12) gives 2.5 + 0.5 = 3.
        const int32_t d = int32_t(dx + dy);
        // Hold counts 0 and 1 both give 0, and 3 gives 2. The lower use wins whatever the
        // distance, so an object held once beats a nearer one held three times.
        const int32_t u = std::max(int32_t(o->hold_count) - 1, 0);
        Winner& win = winners[g];
        if (!win.object || u < win.use || (u == win.use && d < win.smallest)) {
          win.object = o;
          win.use = u;
        }
        win.smallest = std::min(win.smallest, d);
      }
    }
  }
  const Winner* choice = nullptr;
  // The comparison is strict, so on equal distances the group earlier in this order keeps the
  // choice: 2 before 1, then 0, then 3.
  for (int32_t g : {2, 1, 0, 3}) {
    const Winner& win = winners[g];
    if (!win.object) continue;
    if (!choice || win.smallest < choice->smallest) choice = &win;
  }
  return choice ? choice->object : nullptr;
}
