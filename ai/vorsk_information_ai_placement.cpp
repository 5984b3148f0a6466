// The building placement search: the placement grid painted with how good each tile is for
// one kind of building, then scanned for the footprint with the highest sum. Painting and
// scanning are sliced by the world's per-search time; the request keeps the cursor.
#include <algorithm>
#include <cmath>

#include "ai/vorsk_information_ai.h"
#include "ai/vorsk_main_decision_ai.h"
#include "app/core/random.h"
#include "objects/kvo_static_object.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_obstruction_index.h"
#include "world/kvo_player.h"
#include "world/kvo_visible_map.h"
#include "world/kvo_zone_map.h"

namespace {
using Info = VORSK_Information_AI;

bool is_building_class(int32_t c) { return c == 6 || c == 7 || c == 8 || c == 9 || c == 10 || c == 18; }
bool is_water(int32_t t) { return t == 1 || t == 22 || t == 23; }
// These four kinds share two rules in find_building_placement: a used hint within 10 tiles cuts
// the score to a tenth, and distance from the centre lowers it.
bool is_drop_kind(int32_t k) { return k == 1 || k == 2 || k == 11 || k == 13; }
// Cuts toward zero, not down: -0.5 becomes 0, while floor would give -1.
int32_t trunc(float v) { return int32_t(v); }

// A building's footprint: its position plus and minus its half-size, one tile less on the
// far side when the half-size is whole (a 2-wide building covers two tiles, not three).
struct Box {
  // Both corners are inside the box, so x1 == x2 is one tile wide. grown does not clamp; paint and
  // block may be handed boxes that reach past the map.
  int32_t x1, y1, x2, y2;
  Box grown(int32_t g) const { return {x1 - g, y1 - g, x2 + g, y2 + g}; }
};
Box footprint(const KVO_Static_Object& o) {
  const float rx = o.master->x_radius, ry = o.master->y_radius;
  Box b{trunc(o.x - rx), trunc(o.y - ry), trunc(o.x + rx), trunc(o.y + ry)};
  // At x = 10 with a radius of 1 the edges are 9 and 11; taking one off the far side leaves tiles
  // 9 and 10. A radius of 0 would leave x2 below x1, so the max further down keeps at least one
  // tile.
  if (rx == std::floor(rx)) --b.x2;
  if (ry == std::floor(ry)) --b.y2;
  b.x2 = std::max(b.x1, b.x2), b.y2 = std::max(b.y1, b.y2);
  return b;
}
// Rectangles clamped to the grid; a negative amount subtracts.
void paint(KVO_Influence_Map& g, const Box& b, int32_t amount) {
  // The grid takes bytes, so the amount is limited to 255 before the cast; 300 would otherwise
  // wrap to 44. An amount of 0 paints nothing.
  if (amount > 0) g.add_rect(b.x1, b.y1, b.x2, b.y2, uint8_t(std::min(amount, 255)));
  else if (amount < 0) g.subtract_rect(b.x1, b.y1, b.x2, b.y2, uint8_t(std::min(-amount, 255)));
}
void block(KVO_Influence_Map& g, Box b) {
  // The box is cut to the grid here, and one that lies wholly outside ends up with x1 above x2 or
  // y1 above y2 and is dropped. 255 is the value that the scan takes as closed, whatever the rest
  // of the footprint scores.
  b.x1 = std::max(b.x1, g.origin_x), b.y1 = std::max(b.y1, g.origin_y);
  b.x2 = std::min(b.x2, g.origin_x + g.width - 1), b.y2 = std::min(b.y2, g.origin_y + g.height - 1);
  if (b.x1 <= b.x2 && b.y1 <= b.y2) g.set_rect(b.x1, b.y1, b.x2, b.y2, 255);
}
bool out_of_time(KVO_Game_World* w, uint32_t start, uint32_t budget) {
  // A budget of 0 makes this true at once. The painting and scanning loops still finish one site,
  // column or step before they give up, so a search advances even then.
  return w->ai_time_ms() - start >= budget;
}
// The direction of a move from one tile to another: odd codes along an axis.
int32_t direction(int32_t px, int32_t py, int32_t qx, int32_t qy) {
  // The codes run round the compass from 0 to 7, with even ones for diagonals: (10,10) to (12,10)
  // is 3, (10,10) to (12,9) is 2. Any move that changes both x and y counts as diagonal, whatever
  // its slope. Two equal tiles give 5.
  if (px == qx) return qy < py ? 1 : 5;
  if (py == qy) return qx < px ? 7 : 3;
  if (qx < px) return qy < py ? 0 : 6;
  return qy < py ? 2 : 4;
}
// One ring: the site's box grown by grow tiles takes amount. Rings are whole rectangles, so they
// add up near the site: {1, 16}, {3, 8}, {5, 4} gives 28 within one tile, 12 up to three and 4 up
// to five.
struct Site_Paint {
  int32_t grow, amount;
};
// What a resource site adds round itself, by the kind being placed and the site's class.
std::vector<Site_Paint> site_paint(int32_t kind, int32_t c, bool hunt_counts) {
  switch (kind) {
    case 1:
      if (c == 27) return {{5, -128}};
      if (c == 29) return {{1, 16}, {3, 8}, {5, 4}};
      if (c == 30 || c == 31) return {{1, -128}};
      return {};
    case 2:
      if (c == 27) return {{1, 15}, {2, 15}};
      if (c == 29 || c == 30) return {{3, -128}};
      if (c == 31) return {{0, -5}};
      if ((c == 4 || c == 5) && hunt_counts) return {{5, 5}};
      if (c == 25) return {{3, 15}};
      return {};
    case 3:
      if (c == 27 || c == 29 || c == 30) return {{5, 128}};
      return {};
    case 9:
      if (c == 27) return {{5, -128}};
      if (c == 29 || c == 30) return {{1, 16}, {3, 8}, {5, 4}};
      if (c == 31) return {{1, -128}};
      return {};
    case 11:
      if (c == 27) return {{5, -128}};
      if (c == 29 || c == 30) return {{3, -128}};
      if (c == 31) return {{1, 12}, {3, 4}, {5, 1}};
      return {};
    case 13:
      if (c == 27) return {{5, -128}};
      if (c == 29 || c == 31) return {{1, -128}};
      if (c == 30) return {{1, 16}, {3, 8}, {5, 4}};
      return {};
    default:
      // Kinds without a case of their own only keep a little distance: 5 off within two tiles of a
      // site, or on the site's own box for class 31.
      if (c == 31) return {{0, -5}};
      return {{2, -5}};
  }
}
}  // namespace

int32_t VORSK_Information_AI::get_placement_kind(int32_t m) {
  // The kind, not the master number, decides the base value, the painting, the search radii and
  // the scan rules. A new master falls into kind 5 until it gets a case here. Kind 0 is tested for
  // elsewhere but does not come from this switch.
  switch (m) {
    case 323: return 1;
    case 68: case 319: return 2;
    case 79: case 234: case 235: case 236: return 3;
    case 72: case 117: case 155: return 4;
    case 276: return 6;
    case 45: return 7;
    case 50: return 8;
    case 109: return 9;
    case 70: return 10;
    case 562: return 11;
    case 598: return 12;
    case 584: return 13;
    case 335: return 14;
    case 12: return 15;
    // Kind 16 is for prototypes that answer their first virtual test; none of ours does.
    default: return 5;
  }
}

// ---- hints -------------------------------------------------------------------------------------

void VORSK_Information_AI::set_placement_hint(int32_t master, int32_t x, int32_t y, uint8_t state) {
  // The state drives the search: 0 is a planned place that find_building_placement hands out, 1 a
  // used one that lowers scores nearby, 2 a refused tile that the scan skips. Setting the same
  // master and tile again changes the state and adds no second hint.
  for (Hint& h : hints)
    if (h.master == master && h.x == x && h.y == y) {
      h.state = state;
      return;
    }
  auto free_hint = std::find_if(hints.begin(), hints.end(), [](const Hint& h) { return h.master == -1; });
  // With no free slot the table doubles, from 0 to 1 and from 4 to 8, and the first new slot is
  // taken. The new slots carry master -1, which marks them free for later calls.
  if (free_hint == hints.end()) {
    const size_t old = hints.size();
    hints.resize(std::max<size_t>(old * 2, 1), Hint{-1, state, 0, 0});
    // The iterator must be taken again, since resize may have moved the table.
    free_hint = hints.begin() + std::ptrdiff_t(old);
  }
  *free_hint = {master, state, uint8_t(x), uint8_t(y)};
}

int32_t VORSK_Information_AI::change_placement_hint(int32_t master, int32_t x, int32_t y, uint8_t state) {
  for (size_t i = 0; i < hints.size(); ++i) {
    Hint& h = hints[i];
    if (h.master != master || h.x != x || h.y != y) continue;
    // State 3 frees the slot instead of being kept as a state. The slot stays in the table, so the
    // indexes of other hints do not change.
    if (state == 3) h = {-1, 3, 0, 0};
    else h.state = state;
    return int32_t(i);
  }
  // No such hint: the table's size is returned, which is not a valid index.
  return int32_t(hints.size());
}

int VORSK_Information_AI::has_used_hint_near(int32_t master, int32_t x, int32_t y, int32_t range) const {
  // The range is a square, not a circle: with range 10, a hint 10 tiles off in both x and y still
  // counts.
  for (const Hint& h : hints)
    if (h.master == master && h.state == 1 && std::abs(h.x - x) <= range && std::abs(h.y - y) <= range) return 1;
  return 0;
}

// Returns 1 if either coordinate had to move. 0 means that the point was already on the map, or
// that the map has no size yet and the point was left as it came.
int VORSK_Information_AI::clamp_to_map(int32_t& x, int32_t& y) {
  const int32_t w = get_map_width(), h = get_map_height();
  if (w <= 0 || h <= 0) return 0;
  const int32_t cx = std::clamp(x, 0, w - 1), cy = std::clamp(y, 0, h - 1);
  const int changed = cx != x || cy != y;
  x = cx, y = cy;
  return changed;
}

// ---- painting ----------------------------------------------------------------------------------

void VORSK_Information_AI::paint_sites(Placement_Request& q, uint32_t start, uint32_t budget, bool& late) {
  KVO_Game_World* w = main_ai->world();
  KVO_Player* me = main_ai->player;
  const bool hunt_counts = me && me->attribute(37) >= 1;   // hunting pays only with civilians to send
  // Table and position live in the request, so a later call goes on where this one stopped. The
  // cursor is reset in the loop's step, which also runs after the continue below, so the next
  // table starts at its first site.
  for (; q.step_kind < 4; ++q.step_kind, q.step_cursor = 0) {
    if (q.step_kind == 1 && !(q.kind == 1 || q.kind == 2 || q.kind == 9 || q.kind == 11 || q.kind == 13)) continue;
    const auto& table = sites[size_t(q.step_kind)];
    for (; q.step_cursor < int32_t(table.size()); ++q.step_cursor) {
      const Site_Record& s = table[size_t(q.step_cursor)];
      // Free slots and exhausted sites are passed over before the time check and use none of the
      // budget test.
      if (s.id == -1 || s.exhausted) continue;
      KVO_Static_Object* o = w->get_object(s.id);
      if (o && o->master) {
        placement_grid.set_value(trunc(o->x), trunc(o->y), 255);
        // The half tile widens the box on each side before the rings are grown from it. Only the
        // site's own tile is closed; the rest of the box is just painted.
        const float rx = o->master->x_radius + 0.5f, ry = o->master->y_radius + 0.5f;
        const Box box{trunc(o->x - rx), trunc(o->y - ry), trunc(o->x + rx), trunc(o->y + ry)};
        for (const Site_Paint& p : site_paint(q.kind, o->master->unit_class, hunt_counts))
          paint(placement_grid, box.grown(p.grow), p.amount);
      }
      if (out_of_time(w, start, budget)) {
        // Moved on before leaving, or the next call would paint this site's rings a second time.
        ++q.step_cursor;
        late = true;
        return;
      }
    }
  }
}

void VORSK_Information_AI::paint_terrain(Placement_Request& q, uint32_t start, uint32_t budget, bool& late) {
  KVO_Game_World* w = main_ai->world();
  KVO_Map* map = w->map.get();
  const KVO_Obstruction_Index* ground = map->ground_index.get();
  const bool ground_ok = ground && ground->is_set_up();
  // The footprints at the box's edge reach this far beyond it.
  const int32_t reach = std::max(2, trunc(q.size) / 2 + 1);
  // A search box from 40 to 80 and a size of 8 give a reach of 5, so columns 35 to 85 are painted.
  // The scan reads tiles outside the search box when a footprint stands at its edge, and they must
  // carry terrain too.
  const int32_t x1 = std::max(0, q.outer[0] - reach), x2 = std::min(map->width - 1, q.outer[2] + reach);
  const int32_t y1 = std::max(0, q.outer[1] - reach), y2 = std::min(map->height - 1, q.outer[3] + reach);
  // On the first call the cursor is 0 and is raised to the first column. On later calls it is
  // already past it.
  if (q.step_cursor < x1) q.step_cursor = x1;
  for (; q.step_cursor <= x2; ++q.step_cursor) {
    const int32_t x = q.step_cursor;
    for (int32_t y = y1; y <= y2; ++y) {
      // The index may not be set up, or may be smaller than the map, so both are tested before a
      // tile word is read.
      if (ground_ok && x < ground->get_width() && y < ground->get_height() && (ground->get_tile_word(x, y) & 0x4003))
        placement_grid.set_value(x, y, 255);
      const KVO_Tile* t = map->get_tile(x, y);
      if (!t) continue;
      // Kinds 2 and 7 are not kept off water. For the others a water tile is closed and takes 10
      // from the tiles within three of it. This adds up: a land tile near four water tiles has 40
      // taken off.
      if (q.kind != 2 && q.kind != 7 && is_water(t->terrain)) {
        placement_grid.set_value(x, y, 255);
        placement_grid.subtract_rect(x - 3, y - 3, x + 3, y + 3, 10);
      }
      if (q.kind == 3) placement_grid.add_value(x, y, t->elevation);
    }
    // The last column does not stop here, so the attack pass below follows in the same call. That
    // pass keeps no cursor of its own.
    if (out_of_time(w, start, budget) && x < x2) {
      ++q.step_cursor;
      late = true;
      return;
    }
  }
  const uint32_t now = w->time;
  for (const Attack_Record& a : attacks) {
    // Only attacks on this player count. Kinds 3 and 4 are drawn to them, by 1 for each record of
    // any age; other kinds are pushed away by 16, but only for 300000 units of world time. The
    // subtraction is done in 64 bits, so a record later than now gives a negative age and counts
    // as recent, not as enormously old.
    if (a.used == -1 || a.victim != player_number) continue;
    const Box b{a.x1 - 4, a.y1 - 4, a.x2 + 4, a.y2 + 4};
    if (q.kind == 3 || q.kind == 4) paint(placement_grid, b, 1);
    else if (int64_t(now) - a.time < 300000) paint(placement_grid, b, -16);
  }
}

void VORSK_Information_AI::paint_own_buildings(int32_t kind) {
  KVO_Player* me = main_ai->player;
  const int32_t r18 = me ? trunc(me->attribute(18)) : 0, r24 = me ? trunc(me->attribute(24)) : 0;
  const int32_t g = r18 - 2;
  for (int32_t id : own_buildings.ids) {
    KVO_Static_Object* o = main_ai->get_object(id);
    // own_buildings may hold ids whose object is gone; they are skipped, and their ground is
    // neither closed nor painted.
    if (!o || !o->master) continue;
    const int32_t m = o->master->id, t = get_placement_kind(m);
    const Box f = footprint(*o);
    // Master 109, which the search treats as the town, also keeps three tiles round it closed.
    // Kinds 6 and 8 are exempt and may stand right against it.
    block(placement_grid, m == 109 && kind != 6 && kind != 8 ? f.grown(3) : f);
    const int32_t r = std::min(6, trunc(o->master->x_radius));
    // The rings overlap, so the value rises toward the building. With r = 6 and v = 60 the tiles
    // within two gain 180, those up to three 120 and those up to six 60.
    auto three_rings = [&](int32_t v) {
      paint(placement_grid, f.grown(r), v);
      paint(placement_grid, f.grown(r / 2), v);
      paint(placement_grid, f.grown(r / 3), v);
    };
    switch (kind) {
      case 3:
        if (t == 3) {
          const int32_t range = trunc(o->get_max_range());
          // Keeps buildings of kind 3 from covering the same ground: with a range of 8, tiles up
          // to four away lose 20 and those from five to eight lose 10.
          paint(placement_grid, f.grown(range), -10);
          paint(placement_grid, f.grown(range / 2), -10);
        }
        break;
      case 12: {
        const int32_t grow = t == 3 ? trunc(o->get_max_range()) : m == 109 ? trunc(o->master->x_radius) / 2
                                                                           : trunc(o->master->x_radius);
        paint(placement_grid, f.grown(grow), -20);
        break;
      }
      case 5: case 10: case 16:
        // Kind 9 is settled first and leaves the case, so none of the wider rules below touch the
        // ground round it.
        if (t == 9) {
          paint(placement_grid, f.grown(r / 2), -60);
          break;
        }
        if (t == 14) paint(placement_grid, f.grown(r24 - 2), 10);
        if (t == 14 || t == 10) {
          // The same neighbour attracts one kind and repels another: kind 10 gains 60 near kinds
          // 10 and 14, while kind 5 loses 60 there. The ring for kind 14 above is added on top.
          if (kind == 10) paint(placement_grid, f.grown(g), 60);
          else if (kind == 16) paint(placement_grid, f.grown(g), -120);
          else paint(placement_grid, f.grown(2 * r), -60);
        } else if (t == 15) {
          paint(placement_grid, f.grown(g), kind == 16 ? 120 : -120);
        } else if (t == 16) {
          paint(placement_grid, f.grown(g), kind == 16 ? 10 : -10);
        } else if (kind == 16) {
          paint(placement_grid, f.grown(g), -120);
        } else {
          paint(placement_grid, f.grown(2 * r), -60);
        }
        break;
      case 6:
        // The draw depends on the neighbour: 240 for kind 9, 180 for kinds 3, 12 and 14, 120 for
        // kinds 2, 8 and 10, and 60 for the rest. three_rings adds it up to three times.
        three_rings(t == 2 || t == 8 || t == 10 ? 120 : t == 3 || t == 12 || t == 14 ? 180 : t == 9 ? 240 : 60);
        break;
      case 8:
        if (t == 2) three_rings(120);
        else if (t == 8) three_rings(60);
        else if (t == 9) three_rings(240);
        break;
      case 15:
        // Nothing of ours needs power, so the rule for unpowered buildings never applies.
        if (t == 15) {
          // The two rings leave a band. With g = 10, tiles up to ten away end 60 lower, those from
          // eleven to twenty 60 higher, and those within six are closed. Closing comes last so
          // that it overrides both rings.
          paint(placement_grid, f.grown(2 * g), 60);
          paint(placement_grid, f.grown(g), -120);
          block(placement_grid, f.grown(6));
        } else {
          paint(placement_grid, f.grown(g), -10);
        }
        break;
      case 14:
        if (t == 15) {
          paint(placement_grid, f.grown(r18 - 2), 120);
        } else if (t == 14) {
          // Another band: with r24 = 8, tiles up to twelve away end 10 lower, those from thirteen
          // to sixteen 10 higher. The six tiles round the footprint are closed.
          paint(placement_grid, f.grown(2 * r24), 10);
          paint(placement_grid, f.grown(trunc(1.5f * float(r24))), -20);
          block(placement_grid, f.grown(6));
        } else {
          paint(placement_grid, f.grown(r24), 10);
        }
        break;
      case 9:
        paint(placement_grid, f.grown(is_drop_kind(t) ? 5 : std::min(r, 6)), -10);
        break;
      case 1: case 2: case 11: case 13:
        paint(placement_grid, f.grown(is_drop_kind(t) ? 5 : m == 109 ? r / 2 : r), -10);
        break;
      default:
        break;
    }
  }
}

// Records only say which buildings were seen; position and owner come from the live object, so one
// that is gone or no longer alive closes nothing. These steps run after the player's own buildings
// and cover allied and hostile ones alike.
void VORSK_Information_AI::paint_seen_buildings(bool forward) {
  KVO_Player* me = main_ai->player;
  for (const Seen_Record& s : seen) {
    if (s.id == -1 || !is_building_class(s.unit_class)) continue;
    KVO_Static_Object* o = main_ai->get_object(s.id);
    if (!o || !o->master || o->state > KVO_Static_Object::STATE_ALIVE) continue;
    Box f = footprint(*o);
    const int32_t owner = o->owner ? o->owner->player_number : 0;
    const bool foe = owner != player_number && me && !me->is_ally(owner);
    const int32_t t = get_placement_kind(o->master->id);
    // A forward search must get close to the target, so it keeps off only by the building's radius
    // plus two. In other searches a foe's kinds 3 and 9 and master 82 close the ground out to
    // their range, rounded to the nearest tile: 7.6 gives 8.
    if (foe && forward) f = f.grown(trunc(o->master->x_radius) + 2);
    else if (foe && (t == 3 || t == 9 || o->master->id == 82)) f = f.grown(trunc(o->get_max_range() + 0.5f));
    block(placement_grid, f);
  }
}

void VORSK_Information_AI::paint_wall_lines() {
  for (const Wall_Line& l : wall_lines)
    for (const Wall_Segment& s : l.segments) {
      if (s.x1 == s.x2 || s.y1 == s.y2) {
        block(placement_grid, {s.x1, std::min(s.y1, s.y2), s.x2, std::max(s.y1, s.y2)});
        continue;
      }
      // A diagonal moves one tile in x and one in y at a time: (10,20) to (13,17) closes (10,20),
      // (11,19), (12,18) and (13,17). It needs x1 not above x2, which load_fields checks for saved
      // lines; y may go up or down.
      const int32_t n = s.x2 - s.x1, dy = s.y2 > s.y1 ? 1 : -1;
      for (int32_t i = 0; i <= n; ++i) placement_grid.set_value(s.x1 + i, s.y1 + i * dy, 255);
    }
}

// Steps 0-5 in turn; false when the time ran out (the request keeps the next step).
bool VORSK_Information_AI::paint_placement(Placement_Request& q, uint32_t start, uint32_t budget) {
  KVO_Game_World* w = main_ai->world();
  KVO_Map* map = w->map.get();
  // grid_step says what is still to paint, and 8 means finished. Steps 1 and 2 can stop halfway
  // and resume; the others always run whole. The order matters for step 0, which fills the grid
  // and would wipe out anything painted earlier.
  while (q.grid_step < 6) {
    bool late = false;
    switch (q.grid_step) {
      case 0: {
        // The base leaves room to paint downward. With a base of 0, kinds 14 and 16 score only by
        // what is painted round existing buildings; a tile at 0 is still open, as only 255 is
        // closed.
        int32_t base = q.kind == 3 || q.kind == 12 ? 100 : 60;
        if ((q.kind == 14 || q.kind == 16) && own_counts[12] > 0) base = 0;
        placement_grid.set_origin(0, 0);
        placement_grid.fill(uint8_t(base));
        placement_grid.set_cap(255);
        // A five-tile border is made less attractive for these kinds. The side strips start at row
        // 5 and end at mh - 6, so a corner tile loses 60 once and not twice.
        if (q.kind == 0 || q.kind == 3 || q.kind == 4 || q.kind == 12) {
          const int32_t mw = map->width, mh = map->height;
          paint(placement_grid, {0, 0, mw - 1, 4}, -60);
          paint(placement_grid, {0, mh - 5, mw - 1, mh - 1}, -60);
          paint(placement_grid, {0, 5, 4, mh - 6}, -60);
          paint(placement_grid, {mw - 5, 5, mw - 1, mh - 6}, -60);
        }
        q.step_kind = 0, q.step_cursor = 0;
        break;
      }
      case 1:
        paint_sites(q, start, budget, late);
        if (late) return false;
        // paint_terrain uses the same cursor for map columns, so a value left over from the site
        // tables would make it skip columns.
        q.step_cursor = 0;
        break;
      case 2:
        paint_terrain(q, start, budget, late);
        if (late) return false;
        break;
      case 3:
        if (q.kind != 0 && q.kind != 7) paint_own_buildings(q.kind);
        break;
      case 4:
        paint_seen_buildings(q.forward);
        break;
      case 5:
        paint_wall_lines();
        break;
    }
    q.grid_step = q.grid_step == 5 ? 8 : q.grid_step + 1;
    if (q.grid_step == 8) return true;
    // Steps run whole check the time at their end: the next starts on the next call.
    if (out_of_time(w, start, budget)) return false;
  }
  return true;
}

// ---- the scan ----------------------------------------------------------------------------------

int32_t VORSK_Information_AI::wall_kind_score(int32_t s, int32_t x, int32_t y, int32_t cx, int32_t cy) const {
  // Without a last site there is no line to continue and the score stands. With last (20,20),
  // previous (19,20), centre (20,40) and candidate (21,20), both directions are 3: a score of 100
  // becomes 300 for going straight on, then 900 for running across the way to the centre.
  const int32_t x1 = last_wall_site[0], y1 = last_wall_site[1];
  if (x1 < 0 || y1 < 0) return s;
  if (std::abs(x - x1) > 1 || std::abs(y - y1) > 1) s /= 2;
  const int32_t c = direction(x1, y1, x, y);
  const int32_t p = previous_wall_site[0] < 0 ? -1 : direction(previous_wall_site[0], previous_wall_site[1], x1, y1);
  // Kept so that going straight on replaces the factor for an axis move instead of multiplying it:
  // 3 times, not 9. A diagonal that goes straight on gets its 3 here too. With no previous site p
  // is -1, which matches no direction.
  const int32_t halved = s;
  if (c % 2 == 1) s *= 3;
  if (c == p) s = 3 * halved;
  const int32_t dy = std::abs(y1 - cy), dx = std::abs(x1 - cx);
  if ((dy > dx && (c == 3 || c == 7)) || (dy < dx && (c == 1 || c == 5))) s *= 3;
  return s;
}

// Keeps the last two sites, from which wall_kind_score takes the line's direction. A call with
// (-1,-1) ends the line, so the next site is scored without one.
void VORSK_Information_AI::place_wall_kind(int32_t x, int32_t y) {
  previous_wall_site = last_wall_site;
  last_wall_site = {{x, y}};
}

// An empty result has two meanings. With q.phase at 1 the time ran out, and the caller goes on by
// passing the same request again; with 0 the search has ended without a site. A call at phase 0
// copies its arguments into the request, so changing them between slices has no effect.
std::optional<VORSK_Information_AI::Placed_Site> VORSK_Information_AI::find_building_placement(
    const Placement_Item* item, int32_t anchor_id, int32_t master, float size, const std::string& name,
    int32_t inner_radius, int32_t outer_radius, int32_t centre_x, int32_t centre_y, Placement_Request& q,
    uint32_t start) {
  KVO_Game_World* w = main_ai ? main_ai->world() : nullptr;
  KVO_Player* me = main_ai ? main_ai->player : nullptr;
  // Resetting the phase drops any half-finished search, so the next call starts over instead of
  // resuming with a missing player or civilian.
  auto fail = [&]() -> std::optional<Placed_Site> {
    q.phase = 0;
    return std::nullopt;
  };
  if (!w || !w->map || !me) return fail();
  KVO_Map* map = w->map.get();
  KVO_Static_Object* civilian = nullptr;
  for (int32_t id : main_ai->tactical_ai.civilians.ids)
    if ((civilian = main_ai->get_object(id))) break;
  if (!civilian) return fail();
  if (q.phase == 0) {
    q = Placement_Request{};
    q.from_item = item != nullptr;
    q.master = item ? item->master : master;
    q.size = item ? item->size : size;
    q.name = item ? item->name : name;
    q.forward = item && item->forward;
    q.anchor = anchor_id;
    q.kind = get_placement_kind(q.master);
  }
  KVO_Master_Static_Object* prototype = me->get_master(q.master);
  if (!prototype) return fail();
  const int32_t n = trunc(q.size), h = n / 2;
  const bool odd = n % 2 == 1;
  // The scan works in tiles, the result in map coordinates. Tile 10 gives 10.5 for a size of 3,
  // the middle of the tile, and 10.0 for a size of 4, the corner between the middle tiles.
  auto result_at = [&](int32_t x, int32_t y) {
    Placed_Site s;
    s.x = odd ? float(x) + 0.5f : float(x), s.y = odd ? float(y) + 0.5f : float(y);
    s.size = q.size, s.master = q.master, s.name = q.name;
    return s;
  };

  if (q.phase == 0) {
    KVO_Static_Object* town = nullptr;
    for (int32_t id : own_buildings.ids)
      if (KVO_Static_Object* o = main_ai->get_object(id); o && o->master && o->master->id == 109) {
        town = o;
        break;
      }
    KVO_Static_Object* anchor = anchor_id >= 0 ? main_ai->get_object(anchor_id) : nullptr;
    // Distances are measured from the town if there is one, else from the anchor, else from the
    // civilian, who was found above and so is never null.
    KVO_Static_Object* ref = town ? town : anchor ? anchor : civilian;
    const float rx = ref->x, ry = ref->y;
    if (q.forward) {
      q.target_player = main_ai->diplomacy_ai.choose_target();
      if (q.target_player < 0) return fail();
      KVO_Static_Object* goal = nullptr;
      float nearest = LARGEST_FLOAT;
      for (const Seen_Record& s : seen) {
        if (s.id == -1 || s.owner != q.target_player || !is_building_class(s.unit_class)) continue;
        KVO_Static_Object* o = main_ai->get_object(s.id);
        if (!o || o->state > KVO_Static_Object::STATE_ALIVE) continue;
        const float d2 = (o->x - rx) * (o->x - rx) + (o->y - ry) * (o->y - ry);
        // Buildings within 30 tiles are too near to be a forward goal. This also keeps d below at
        // 30 or more, so the division by it cannot be by zero. The first master 109 beyond that
        // ends the search; otherwise the nearest building wins.
        if (d2 < 900) continue;
        if (s.master == 109) {
          goal = o;
          break;
        }
        if (d2 < nearest) nearest = d2, goal = o;
      }
      if (!goal) return fail();
      q.zone = goal->get_current_zone();
      if (civilian->get_current_zone() == q.zone) {
        // The centre is pulled back 15 tiles from the goal toward home: from (20,20) to a goal at
        // (80,20) it lies at (65,20). If the civilian is in another zone the centre is the goal
        // itself.
        const float dx = rx - goal->x, dy = ry - goal->y, d = std::sqrt(dx * dx + dy * dy);
        q.centre_x = trunc(goal->x + dx * 15 / d), q.centre_y = trunc(goal->y + dy * 15 / d);
      } else {
        q.centre_x = trunc(goal->x), q.centre_y = trunc(goal->y);
      }
    } else if (!item) {
      q.centre_x = centre_x, q.centre_y = centre_y;
      q.zone = civilian->get_zone(float(centre_x), float(centre_y));
    } else {
      q.centre_x = trunc(rx), q.centre_y = trunc(ry);
      q.zone = (town ? town : civilian)->get_current_zone();
    }
    int32_t a = inner_radius, b = outer_radius;
    if (item) {
      auto sn = [&](int32_t k) { return main_ai->get_strategic_number(k); };
      const int32_t k = q.kind;
      if (q.forward) a = 0, b = 20;
      else if (k == 1 || k == 11 || k == 13) a = 7, b = sn(86);
      else if (k == 2) a = 4, b = sn(87);
      else if (k == 3 || k == 4 || k == 14) a = sn(73), b = sn(74);
      else if (k == 12 || k == 15) a = sn(74), b = 2 * sn(74);
      else a = 4, b = sn(74);
    }
    // An item takes its radii from the strategic numbers, so settings can leave no room between
    // them: where the inner radius is 4, an outer one of 4 or less ends the search here.
    if (a >= b) return fail();
    const int32_t mw = map->width - 1, mh = map->height - 1;
    q.outer = {{std::clamp(q.centre_x - b, 0, mw), std::clamp(q.centre_y - b, 0, mh), std::clamp(q.centre_x + b, 0, mw),
                std::clamp(q.centre_y + b, 0, mh)}};
    q.inner = {{std::clamp(q.centre_x - a, 0, mw), std::clamp(q.centre_y - a, 0, mh), std::clamp(q.centre_x + a, 0, mw),
                std::clamp(q.centre_y + a, 0, mh)}};
    // A planned hint is taken as it stands, unpainted.
    if (item)
      for (Hint& hint : hints)
        if (hint.master == q.master && hint.state == 0) {
          // A planned hint ends the search before any painting. Marking it used keeps it from
          // being handed out twice, and a wall site must still be recorded so that the next one
          // follows it.
          if (q.kind == 4) place_wall_kind(hint.x, hint.y);
          hint.state = 1;
          const Placed_Site s = result_at(hint.x, hint.y);
          q.phase = 0;
          return s;
        }
    q.best_score = -1, q.best_x = -1, q.best_y = -1;
    q.scan_column = q.outer[0];
    q.grid_step = 0;
  }

  // A negative allowance would turn into a huge unsigned budget, so it is raised to 0.
  const uint32_t budget = uint32_t(std::max(0, w->ai_allowance_base));
  if (q.grid_step != 8 && !paint_placement(q, start, budget)) {
    q.phase = 1;
    return std::nullopt;
  }

  const bool skip_inner = q.kind == 3 || q.kind == 4 || q.kind == 12;
  const bool tight = q.kind == 4 || q.kind == 6 || q.kind == 8 || q.kind == 10 || q.kind == 12 || q.kind == 14;
  // lo and hi are the tiles tested before and after the scanned one. For size 3 the tight form
  // covers 3 tiles and the other 5; for size 4 it is 4 and 6. The extra tile on each side keeps a
  // gap round the building for kinds that are not tight.
  const int32_t lo = tight ? h : h + 1, hi = tight ? (odd ? h : h - 1) : (odd ? h + 1 : h);
  // The first column of a call is exempt from the time check. Painting may have used up the
  // budget, and the scan would otherwise never move.
  const int32_t first_column = q.scan_column;
  for (int32_t l = q.scan_column; l <= q.outer[2]; ++l) {
    if (l != first_column && out_of_time(w, start, budget)) {
      q.scan_column = l;
      q.phase = 1;
      return std::nullopt;
    }
    for (int32_t v = q.outer[1]; v <= q.outer[3]; ++v) {
      if (skip_inner && l >= q.inner[0] && l <= q.inner[2] && v >= q.inner[1] && v <= q.inner[3]) continue;
      const int32_t fx1 = l - lo, fy1 = v - lo, fx2 = l + hi, fy2 = v + hi;
      if (fx1 < 0 || fy1 < 0 || fx2 >= map->width || fy2 >= map->height) continue;
      int32_t s = 0;
      bool blocked = false;
      for (int32_t y = fy1; y <= fy2 && !blocked; ++y)
        for (int32_t x = fx1; x <= fx2; ++x) {
          const uint8_t c = placement_grid.get_value(x, y);
          // One closed tile rules out the place, however good the others are. This is why 255 must
          // not be added to the sum.
          if (c == 255) {
            blocked = true;
            break;
          }
          s += c;
        }
      if (blocked) continue;
      const int32_t k = q.kind;
      if (is_drop_kind(k)) {
        if (has_used_hint_near(q.master, l, v, 10)) s /= 10;
        const float dx = float(l - q.centre_x), dy = float(v - q.centre_y), d = std::sqrt(dx * dx + dy * dy);
        if (d >= 11) {
          // Distance costs little: 1 for each full five tiles beyond ten, so 25 tiles off costs 3.
          // It is taken only while the score stays above 60 for each tile of the building, so it
          // does not push a place below that level.
          const int32_t cut = trunc((d - 10) / 5);
          if (s - cut > n * n * 60) s -= cut;
        }
      } else if (k == 4) {
        s = wall_kind_score(s, l, v, q.centre_x, q.centre_y);
      } else if (k != 6 && k != 8 && k != 10 && k != 14) {
        if (has_used_hint_near(q.master, l, v, n)) s /= 10;
      }
      // The first open place is taken whatever its score, even 0. After that a place must score
      // higher or win a tie.
      bool better = q.best_x < 0 || s > q.best_score;
      if (!better && s == q.best_score) {
        auto d2 = [&](int32_t x, int32_t y) {
          return int64_t(x - q.centre_x) * (x - q.centre_x) + int64_t(y - q.centre_y) * (y - q.centre_y);
        };
        // On a tie the nearer place wins if its squared distance is at least 2 less, and loses if
        // at least 2 more. In between a random bit decides. The number is drawn only in that case,
        // so changing the order of these tests changes the random sequence.
        const int64_t d = d2(l, v) - d2(q.best_x, q.best_y);
        better = d <= -2 || (d > -2 && d < 2 && (skarn_rand() & 1));
      }
      if (!better) continue;
      bool refused = false;
      // Tiles marked refused are passed over even though they score best. This and the placement
      // test come after the comparison, so they run only for places that would become the new
      // best.
      for (const Hint& hint : hints) refused = refused || (hint.master == q.master && hint.state == 2 && hint.x == l && hint.y == v);
      if (refused) continue;
      // Tested where the order will stand it: an even footprint is centred on the tile's corner,
      // and a test half a tile off passes spots the order then refuses, again and again.
      Placement_Query pq;
      pq.player = me, pq.x = odd ? float(l) + 0.5f : float(l), pq.y = odd ? float(v) + 0.5f : float(v);
      pq.must_be_explored = 1, pq.check_elevation = 1, pq.check_objects = 1, pq.check_flat_objects = 1,
      pq.use_clearance = 1;
      if (prototype->check_placement(pq) != PLACE_FREE) continue;
      q.best_score = s, q.best_x = l, q.best_y = v;
    }
  }
  q.phase = 0;
  // Recording (-1,-1) ends the current wall line, so the next search of kind 4 is scored afresh.
  if (q.best_x < 0) {
    if (q.kind == 4) place_wall_kind(-1, -1);
    return std::nullopt;
  }
  if (q.kind == 4) place_wall_kind(q.best_x, q.best_y);
  Placed_Site s = result_at(q.best_x, q.best_y);
  if (!q.from_item) {
    // A search without an item only plans: the place is stored with state 0, and a later search
    // for an item of the same master takes it straight from the hints. hint_only tells the caller
    // that the result is such a plan.
    set_placement_hint(q.master, q.best_x, q.best_y, 0);
    s.hint_only = true;
  }
  return s;
}

// ---- docks -------------------------------------------------------------------------------------

std::optional<VORSK_Information_AI::Placed_Site> VORSK_Information_AI::find_dock_placement(
    const Placement_Item& item, int32_t x, int32_t y, const std::function<bool(int32_t, int32_t)>& planned) {
  KVO_Game_World* w = main_ai ? main_ai->world() : nullptr;
  KVO_Player* me = main_ai ? main_ai->player : nullptr;
  if (!w || !w->map || !me) return std::nullopt;
  KVO_Map* map = w->map.get();
  // The zones of the player's boat (master 13), as its terrain rule sees the water.
  KVO_Master_Static_Object* boat = me->get_master(13);
  KVO_Zone_Map* zones = nullptr;
  if (boat && map->zone_maps && boat->terrain_restriction >= 0 &&
      size_t(boat->terrain_restriction) < w->restriction_factors.size())
    zones = map->zone_maps->get_zone_map(w->restriction_factors[size_t(boat->terrain_restriction)]);
  if (!zones) return std::nullopt;
  // Drawn once before the scan, from 0 to 49. It is the slack by which a later fallback may be
  // worse: with r = 30 a tile scoring 120 replaces one of 100, so the choice varies between
  // searches.
  const int32_t r = skarn_rand() % 50;
  std::vector<KVO_Static_Object*> docks;
  for (int32_t id : own_buildings.ids)
    if (KVO_Static_Object* o = main_ai->get_object(id); o && o->master && o->master->id == 45) docks.push_back(o);
  // Filled on demand: -1 means that the zone's docks have not been counted yet. The array has 256
  // entries, so zones outside 0 to 255 are skipped below.
  std::array<int32_t, 256> docks_in_zone;
  docks_in_zone.fill(-1);
  const KVO_Visible_Map* seen_map = me->visible_map.get();
  int32_t largest = -1;
  float best_score = LARGEST_FLOAT, fallback_score = 0;
  int32_t best_x = -1, best_y = -1, fallback_x = -1, fallback_y = -1;
  auto zone_of = [&](int32_t tx, int32_t ty) -> int32_t {
    return tx >= 0 && ty >= 0 && tx < map->width && ty < map->height ? zones->get_zone(tx, ty) : -1;
  };
  // The margins keep the eight neighbours looked at below on the map. Unlike the building search,
  // this scan has no time slices and finishes in one call.
  for (int32_t i = 1; i < map->width - 2; ++i)
    for (int32_t j = 1; j < map->height - 2; ++j) {
      if (!seen_map || seen_map->get_visibility(i, j) == 0) continue;
      const KVO_Tile* t = map->get_tile(i, j);
      if (!t || !is_water(t->terrain)) continue;
      const int32_t z = zone_of(i, j);
      if (z < 0 || z > 255) continue;
      const int32_t size_of_zone = zones->get_zone_size(z);
      if (size_of_zone < main_ai->get_strategic_number(112)) continue;
      bool shore = false;
      for (int32_t dy = -1; dy <= 1 && !shore; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx) {
          const KVO_Tile* n = (dx || dy) ? map->get_tile(i + dx, j + dy) : nullptr;
          if (n && n->terrain == 2) {
            shore = true;
            break;
          }
        }
      if (!shore || (planned && planned(i, j))) continue;
      // Lower is better here. The score starts as the squared distance from the given point, and
      // docks already built add to it.
      float score = float((i - x) * (i - x) + (j - y) * (j - y));
      int32_t& d = docks_in_zone[size_t(z)];
      if (d < 0) {
        d = 0;
        for (KVO_Static_Object* o : docks) d += zone_of(trunc(o->x), trunc(o->y)) == z;
      }
      if (d > 0) score += 1000.0f * float(d);
      float nearest = LARGEST_FLOAT;
      for (KVO_Static_Object* o : docks)
        nearest = std::min(nearest, std::sqrt((o->x - float(i)) * (o->x - float(i)) + (o->y - float(j)) * (o->y - float(j))));
      // Keeps docks apart: one 10 tiles away adds 10000, one 100 tiles away 1000. The test on the
      // whole distance prevents a division by zero.
      if (nearest != LARGEST_FLOAT && trunc(nearest) > 0) score += 100000.0f / float(trunc(nearest));
      // Only zones without a dock can raise largest. If each zone that passes has one, largest
      // stays -1, no best tile is set and the fallback is used.
      if (d == 0 && size_of_zone > largest) largest = size_of_zone;
      if (size_of_zone == largest && score < best_score) best_score = score, best_x = i, best_y = j;
      if (fallback_x < 0 || score < fallback_score + float(r)) fallback_score = score, fallback_x = i, fallback_y = j;
    }
  const int32_t sx = best_x >= 0 ? best_x : fallback_x, sy = best_x >= 0 ? best_y : fallback_y;
  if (sx < 0) return std::nullopt;
  Placed_Site s;
  // The half tile puts the dock on the middle of the chosen water tile, whatever the item's size.
  s.x = float(sx) + 0.5f, s.y = float(sy) + 0.5f, s.size = item.size, s.master = item.master, s.name = item.name;
  return s;
}
