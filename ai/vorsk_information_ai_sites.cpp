// The information AI's answers to the tactical AI: where to explore next, which resource
// site a gatherer should take and how far the drop sites are, what threatens the town, where
// to stage an attack, which target an attack group should take, and where units were hit.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "ai/vorsk_information_ai.h"
#include "ai/vorsk_main_decision_ai.h"
#include "app/core/random.h"
#include "app/vorsk_game.h"
#include "objects/kvo_static_object.h"
#include "units/movement/kvo_path_finder.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"
#include "world/kvo_visible_map.h"
#include "world/kvo_zone_map.h"

namespace {
using Info = VORSK_Information_AI;
// Cells per tile of straight distance an attack target's path test may expand in a game of
// five or more.
constexpr int32_t TARGET_EFFORT = 15;

// Decides which list an object joins in offer_to_town_lists; classes outside this set go to the
// civilian or the catch-all list.
bool is_building_class(int32_t c) { return c == 6 || c == 7 || c == 8 || c == 9 || c == 10 || c == 18; }
bool is_water(int32_t t) { return t == 1 || t == 22 || t == 23; }
// Gives the index into the sites tables: classes 31, 30 and 29 have tables 1, 2 and 3, and every
// other class shares table 0, which is the one check_food_sites reads.
int32_t kind_of_class(int32_t c) { return c == 31 ? 1 : c == 30 ? 2 : c == 29 ? 3 : 0; }
float distance(float ax, float ay, float bx, float by) { return std::sqrt((ax - bx) * (ax - bx) + (ay - by) * (ay - by)); }
// An object that can hurt: what makes a Gaia animal a threat and a site a danger.
bool is_armed(KVO_Static_Object& o) { return o.calculate_damage_to(nullptr) > 0; }
bool is_boat_master(const KVO_Master_Static_Object* m) { return m && (m->flags & 2u); }
// Which drop-site masters take a site object's class.
bool drop_fits(int32_t site_class, int32_t master) {
  // Master 109 accepts every site class except 23 and 24. A class missing from the switch below,
  // such as 9, can therefore be dropped at a 109 and nowhere else.
  if (master == 109) return site_class != 23 && site_class != 24;
  switch (site_class) {
    case 1: case 4: case 5: case 7: case 25: case 27: return master == 68;
    case 23: case 24: return master == 45;
    case 29: return master == 323;
    case 30: return master == 584;
    case 31: return master == 562;
    default: return false;
  }
}
// Counts the players still in play that this player doesn't regard as allies, so neutrals count
// too. The loop starts at 1 because slot 0 is Gaia's.
int32_t enemies_left(KVO_Game_World* w, KVO_Player* me, int32_t self) {
  int32_t enemies = 0;
  for (int32_t i = 1; i < int32_t(w->players.size()); ++i) {
    KVO_Player* other = w->get_player(i);
    enemies += other && i != self && other->game_status == STATUS_PLAYING && !me->is_ally(i);
  }
  return enemies;
}
// Whether a game that began with five players or more has at most two of this player's
// enemies still in it.
bool few_enemies_left(KVO_Game_World* w, KVO_Player* me, int32_t self) {
  // Slot 0 takes a place in the players list, so a size of 6 means five real players.
  return w && me && w->players.size() >= 6 && enemies_left(w, me, self) <= 2;
}
}  // namespace

// Returns the first own building of master 109 in list order, not the nearest, or null when there
// is none. Callers differ on null: note_resource_found then treats every site as near, while
// offer_to_town_lists adds nothing. Needs main_ai to be set.
KVO_Static_Object* VORSK_Information_AI::town_centre() const {
  for (int32_t id : own_buildings.ids)
    if (KVO_Static_Object* o = main_ai->get_object(id); o && o->master && o->master->id == 109) return o;
  return nullptr;
}

// Without a player or a visibility map the answer is 0, the value the searches here treat as not
// seen.
int32_t VORSK_Information_AI::visibility(int32_t x, int32_t y) const {
  const KVO_Player* p = main_ai ? main_ai->player : nullptr;
  return p && p->visible_map ? p->visible_map->get_visibility(x, y) : 0;
}

// ---- exploration -----------------------------------------------------------------------------

int VORSK_Information_AI::is_tile_open(int32_t x, int32_t y) {
  // The exploration map holds 255 for a tile no search has dealt with, 0 for one explored or
  // handed out, 1 for one found unreachable and 2 for one worth another look. Open means inside
  // the map and anything but 255.
  return x >= 0 && y >= 0 && x < get_map_width() && y < get_map_height() && exploration.get_value(x, y) != 255;
}
void VORSK_Information_AI::mark_tile_explored(int32_t x, int32_t y) {
  if (x >= 0 && y >= 0 && x < get_map_width() && y < get_map_height()) exploration.set_value(x, y, 0);
}
// The rectangle is clipped to the map, so one lying wholly outside leaves the loops empty. Tiles
// at 255 keep their value: they are wanted already, and turning them to 2 would hide them from
// civilian explorers, which accept 255 alone.
void VORSK_Information_AI::mark_for_reexplore(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  x1 = std::max(0, x1), y1 = std::max(0, y1);
  x2 = std::min(get_map_width() - 1, x2), y2 = std::min(get_map_height() - 1, y2);
  for (int32_t y = y1; y <= y2; ++y)
    for (int32_t x = x1; x <= x2; ++x)
      if (exploration.get_value(x, y) != 255 && visibility(x, y) != 15) exploration.set_value(x, y, 2);
}
// Does the same for each tile in the object's present zone. Zones are read through the object
// itself, so the result fits its own way of moving. It walks the whole map, which makes it much
// dearer than the rectangle form.
void VORSK_Information_AI::mark_zone_for_reexplore(int32_t id) {
  KVO_Static_Object* o = main_ai ? main_ai->get_object(id) : nullptr;
  if (!o) return;
  const int32_t zone = o->get_current_zone();
  for (int32_t y = 0; y < get_map_height(); ++y)
    for (int32_t x = 0; x < get_map_width(); ++x)
      if (exploration.get_value(x, y) != 255 && visibility(x, y) != 15 &&
          o->get_zone(float(x) + 0.5f, float(y) + 0.5f) == zone)
        exploration.set_value(x, y, 2);
}

// Looks for the nearest wanted tile in rings round x, y and claims it if the explorer can get
// there. It returns 0, with tx and ty untouched, when the zone has no such tile. When the tile
// found can't be reached it still returns 1, but with the corner of a map sector that has had no
// path test.
int VORSK_Information_AI::find_explore_target(int32_t explorer_id, int32_t x, int32_t y, int32_t& tx, int32_t& ty) {
  KVO_Static_Object* e = main_ai ? main_ai->get_object(explorer_id) : nullptr;
  const int32_t w = get_map_width(), h = get_map_height();
  if (!e || !e->master || w <= 0 || h <= 0) return 0;
  const bool civilian = e->master->unit_class == 58;
  const int32_t zone = e->get_current_zone();
  // The random first direction lets explorers that start from the same tile take different tiles
  // of equal distance.
  int32_t dir = skarn_rand() % 4, leg = 1, turns = 0;
  int32_t min_x = x, max_x = x, min_y = y, max_y = y;
  int32_t px = x, py = y;
  // Accepts a tile on the map that isn't at visibility 15, lies in the explorer's zone and is
  // still wanted. Civilians take 255 alone; other explorers also take tiles marked 2 for another
  // look.
  auto take = [&](int32_t cx, int32_t cy) {
    if (cx < 0 || cy < 0 || cx >= w || cy >= h || visibility(cx, cy) == 15) return false;
    const uint8_t v = exploration.get_value(cx, cy);
    if (!(v == 255 || (!civilian && v == 2))) return false;
    return e->get_zone(float(cx) + 0.5f, float(cy) + 0.5f) == zone;
  };
  bool found = take(px, py);
  // An outward square spiral, until it has left the map on every side.
  while (!found && !(min_x < 0 && min_y < 0 && max_x >= w && max_y >= h)) {
    // Directions 0, 1, 2 and 3 step to +y, +x, -y and -x. The extremes are tracked even off the
    // map, because the outer loop ends on them.
    for (int32_t i = 0; i < leg && !found; ++i) {
      px += dir == 1 ? 1 : dir == 3 ? -1 : 0;
      py += dir == 0 ? 1 : dir == 2 ? -1 : 0;
      min_x = std::min(min_x, px), max_x = std::max(max_x, px), min_y = std::min(min_y, py), max_y = std::max(max_y, py);
      found = take(px, py);
    }
    dir = (dir + 1) % 4;
    // The leg grows on every second turn, giving lengths 1, 1, 2, 2, 3, 3, which is what makes the
    // spiral cover each tile once.
    if (++turns % 2 == 0) ++leg;
  }
  if (!found) {
    // Marks the zone's tiles that are out of sight with 2, so that a later call for a non-civilian
    // explorer has something to find. The present call still fails.
    mark_zone_for_reexplore(explorer_id);
    return 0;
  }
  // Path vectors carry the height in the middle, so the map's y goes last. The half tile aims at
  // the tile's middle.
  const KVO_Object_Vector to{float(px) + 0.5f, 0, float(py) + 0.5f};
  if (e->canPath(to, std::max(0.0f, e->master->x_radius - 1), -1, nullptr, -1, -1, 1)) {
    // The tile is claimed when it is handed out, not on arrival, so the next call picks a
    // different one while this explorer is still walking.
    exploration.set_value(px, py, 0);
    tx = px, ty = py;
    return 1;
  }
  // The value 1 takes the tile out of later searches, since the test above accepts only 255 and 2.
  // Without it each call would find the same unreachable tile again.
  exploration.set_value(px, py, 1);
  // Unreachable: a corner of the least explored sector (attacks there count against it).
  int32_t best = 0, best_score = 0;
  for (int32_t s = 0; s < SECTORS; ++s) {
    const Sector& sec = sectors[size_t(s)];
    // The lowest score wins. A sector with explored 40 and suffered 2 scores 90 plus a random 0 to
    // 99, so chance can overturn moderate differences.
    const int32_t score = sec.explored + skarn_rand() % 100 + 25 * sec.suffered;
    if (s == 0 || score < best_score) best = s, best_score = score;
  }
  // Sectors are numbered down the columns of a four by four grid. On a 120 x 120 map sector 6 is
  // column 1, row 2, so it spans x 30 to 59 and y 60 to 89.
  const int32_t sx1 = (best / 4) * w / 4, sx2 = ((best / 4) + 1) * w / 4 - 1;
  const int32_t sy1 = (best % 4) * h / 4, sy2 = ((best % 4) + 1) * h / 4 - 1;
  switch (skarn_rand() % 4) {
    case 0: tx = sx1, ty = sy1; break;
    case 1: tx = sx1, ty = sy2; break;
    case 2: tx = sx2, ty = sy2; break;
    default: tx = sx2, ty = sy1; break;
  }
  return 1;
}

// Offers the nearest recorded object of another player that stands on a tile not yet explored, as
// a place to go and look. It tries one record a call: after a failed path it returns 0, and a
// further call moves on to the next.
int VORSK_Information_AI::find_nearest_unseen_target(int32_t id, float& x, float& y) {
  KVO_Static_Object* o = main_ai ? main_ai->get_object(id) : nullptr;
  if (!o) return 0;
  const int32_t zone = o->get_current_zone();
  const Seen_Record* best = nullptr;
  float nearest = LARGEST_FLOAT;
  for (const Seen_Record& s : seen) {
    if (s.id == -1 || s.owner == 0 || s.owner == player_number) continue;
    // Drops records whose tile has any value but 255, which leaves the ones on unexplored ground.
    if (is_tile_open(s.x, s.y) && exploration.get_value(s.x, s.y) != 255) continue;
    if (o->get_zone(float(s.x) + 0.5f, float(s.y) + 0.5f) != zone) continue;
    const float d = distance(o->x, o->y, float(s.x), float(s.y));
    if (d < nearest) nearest = d, best = &s;
  }
  if (!best) return 0;
  const KVO_Object_Vector to{float(best->x) + 0.5f, 0, float(best->y) + 0.5f};
  const bool reach = o->canPath(to, 1, -1, nullptr, -1, -1, 1);
  // Both outcomes replace the 255, so this record is passed over next time whether it was
  // reachable or not.
  exploration.set_value(best->x, best->y, reach ? 0 : 1);
  if (!reach) return 0;
  x = float(best->x) + 0.5f, y = float(best->y) + 0.5f;
  return 1;
}

// ---- resource sites --------------------------------------------------------------------------

float VORSK_Information_AI::nearest_drop_site(KVO_Static_Object* o, bool include_town, int32_t& id) {
  // Finds the closest own building that accepts the object's class, by straight distance between
  // centres. With none, id stays -1 and the distance is LARGEST_FLOAT. Passing include_town as
  // false leaves out master 109.
  id = -1;
  if (!o || !o->master) return LARGEST_FLOAT;
  const int32_t c = o->master->unit_class, zone = o->get_current_zone();
  float best = LARGEST_FLOAT;
  bool best_in_zone = false;
  for (int32_t d : own_buildings.ids) {
    KVO_Static_Object* b = main_ai->get_object(d);
    if (!b || !b->master || !drop_fits(c, b->master->id) || (b->master->id == 109 && !include_town)) continue;
    const bool in_zone = o->get_zone(b->x, b->y) == zone;
    const float dist = distance(o->x, o->y, b->x, b->y);
    // Being in the object's zone beats being near: a drop site 30 tiles away in the same zone wins
    // over one 5 tiles away in another. Distance decides between two of the same standing.
    if ((in_zone && !best_in_zone) || (in_zone == best_in_zone && dist < best)) best = dist, best_in_zone = in_zone, id = d;
  }
  return best;
}

// Stores the distance in whole tiles and in half tiles, both capped: 12.7 becomes 12 and 25, while
// 255 or more becomes 255 and 510. The cap is tested before the conversion because LARGEST_FLOAT,
// which stands for no drop site, doesn't fit an integer.
void VORSK_Information_AI::set_drop(Site_Record& s, KVO_Static_Object* o) {
  int32_t drop = -1;
  const float d = nearest_drop_site(o, true, drop);
  s.drop_site = drop;
  s.drop_distance = uint8_t(d >= 255 ? 255 : int32_t(d));
  s.drop_distance_x2 = d >= 255 ? 510 : int32_t(d * 2);
}

// Rebuilds the cached nearest site of one kind from scratch. Exhausted sites and those without a
// drop site don't count, and id and distance both stay -1 when nothing qualifies. On a tie the
// earlier record stays.
void VORSK_Information_AI::recompute_nearest_site(int32_t kind) {
  if (kind < 0 || kind > 3) return;
  nearest_site_distance[size_t(kind)] = -1, nearest_site_id[size_t(kind)] = -1;
  for (const Site_Record& s : sites[size_t(kind)])
    if (s.id != -1 && !s.exhausted && s.drop_site != -1 &&
        (nearest_site_id[size_t(kind)] == -1 || s.drop_distance_x2 < nearest_site_distance[size_t(kind)]))
      nearest_site_distance[size_t(kind)] = s.drop_distance_x2, nearest_site_id[size_t(kind)] = s.id;
}

// Distances go stale when drop sites are built or lost. The cache is rebuilt after the loop
// because it compares the distances just written. Records whose object can't be found keep their
// old values.
void VORSK_Information_AI::refresh_drop_distances(int32_t kind) {
  if (kind < 0 || kind > 3 || !main_ai) return;
  for (Site_Record& s : sites[size_t(kind)]) {
    if (s.id == -1 || s.exhausted) continue;
    if (KVO_Static_Object* o = main_ai->get_object(s.id)) set_drop(s, o);
  }
  recompute_nearest_site(kind);
}

// Registers a site, or refreshes the drop site of one already known. Repeated calls for the same
// object don't add a second record.
void VORSK_Information_AI::add_resource_site(KVO_Static_Object* o) {
  if (!o || !o->master || !main_ai) return;
  const int32_t c = o->master->unit_class, k = kind_of_class(c);
  auto& table = sites[size_t(k)];
  Site_Record* s = nullptr;
  for (Site_Record& r : table)
    if (r.id == o->id) s = &r;
  // A known site keeps its gatherer count, retries, attack time and exhausted mark; adding it
  // again does not reopen it.
  if (s) {
    set_drop(*s, o);
  } else {
    int32_t& used = sites_used[size_t(k)];
    // The table doubles when full, so sites_used and not the table's size tells where the next
    // record goes. The resize must come before the record's address is taken, as it can move the
    // whole table.
    if (used >= int32_t(table.size())) table.resize(std::max<size_t>(table.size() * 2, SITES_START));
    s = &table[size_t(used++)];
    *s = {};
    s->id = o->id;
    // Tile positions are stored in 8 bits, hence the clamp to 0 to 255.
    s->x = uint8_t(std::clamp(int32_t(o->x), 0, 255)), s->y = uint8_t(std::clamp(int32_t(o->y), 0, 255));
    s->gatherers = 0, s->retries = 0, s->exhausted = 0, s->kind = uint8_t(k), s->last_attack = -1;
    set_drop(*s, o);
  }
  if (s->drop_site != -1 &&
      (nearest_site_id[size_t(k)] == -1 || s->drop_distance_x2 < nearest_site_distance[size_t(k)]))
    nearest_site_distance[size_t(k)] = s->drop_distance_x2, nearest_site_id[size_t(k)] = s->id;
  note_resource_found(o);
}

// Raises the found flag for classes 27, 29 and 30 once such a site lies within strategic number 87
// or 86 of the town. Nothing here lowers a flag. The object and its master must exist, which both
// callers check.
void VORSK_Information_AI::note_resource_found(KVO_Static_Object* o) {
  const int32_t c = o->master->unit_class;
  KVO_Static_Object* town = town_centre();
  auto near = [&](int32_t sn) { return !town || distance(o->x, o->y, town->x, town->y) <= float(main_ai->get_strategic_number(sn)); };
  if (c == 27 && near(87)) resource_found[0] = 1;
  if (c == 29 && near(86)) resource_found[1] = 1;
  if (c == 30 && near(86)) resource_found[2] = 1;
}

// Tests the known sites again, which catches those that have come into range because a strategic
// number or the town's position changed.
void VORSK_Information_AI::refresh_resource_found() {
  if (!main_ai) return;
  for (const auto& table : sites)
    for (const Site_Record& s : table)
      if (s.id != -1 && !s.exhausted)
        if (KVO_Static_Object* o = main_ai->get_object(s.id); o && o->master) note_resource_found(o);
}

// Counts own objects whose action targets the site. It scans the whole own list for every site
// asked about, so find_resource_site runs its cheaper tests first.
int32_t VORSK_Information_AI::workers_on(int32_t site) const {
  int32_t n = 0;
  for (int32_t id : own_ids.ids)
    if (KVO_Static_Object* o = main_ai->get_object(id); o && o->get_action_target_id() == site) ++n;
  return n;
}

// Picks the site with the lowest score for this gatherer and returns its id, or -1 with the
// outputs untouched. It is not a pure query: it counts down retries, marks vanished sites
// exhausted and raises the winner's gatherer count. drop_id can come back as -1 if the distance
// limit lets a site without a drop site through.
int32_t VORSK_Information_AI::find_resource_site(int32_t kind, int32_t gatherer_id, int32_t& x, int32_t& y,
                                                 int32_t& drop_id, const int32_t* excluded, int32_t excluded_count) {
  if (kind < 0 || kind > 3 || !main_ai) return -1;
  KVO_Static_Object* g = main_ai->get_object(gatherer_id);
  if (!g || !g->master) return -1;
  KVO_Game_World* w = main_ai->world();
  const uint32_t now = w ? w->time : 0;
  const bool boat = is_boat_master(g->master);
  const int32_t zone = g->get_current_zone();
  auto sn = [&](int32_t n) { return main_ai->get_strategic_number(n); };
  // With a unit in either list the AI can carry a gatherer to another zone, so sites there stay in
  // the running below.
  const bool can_cross = !main_ai->tactical_ai.class17_boats.ids.empty() || !main_ai->tactical_ai.air_class59_units.ids.empty();
  Site_Record* best = nullptr;
  int32_t best_score = 0;
  bool nearest_gone = false;
  for (Site_Record& s : sites[size_t(kind)]) {
    if (s.id == -1 || s.exhausted) continue;
    // Retries counts searches, not time. A site marked 3 is passed over by the next three searches
    // that reach it, whichever gatherer asks, and is considered by the fourth.
    if (s.retries > 0) {
      --s.retries;
      continue;
    }
    // An attack at time 100000 closes the site until 160000. The subtraction is done in 64 bits so
    // that unsigned and signed times don't mix.
    if (s.last_attack != -1 && int64_t(now) - s.last_attack < 60000) continue;
    if (excluded && std::find(excluded, excluded + excluded_count, s.id) != excluded + excluded_count) continue;
    KVO_Static_Object* o = w ? w->get_object(s.id) : nullptr;
    // An object still in its dying animation remains a valid site; anything past that state is
    // gone. The record stays in the table with its exhausted mark, and the cached nearest site is
    // rebuilt once, after the loop.
    if (!o || !o->master || o->state > KVO_Static_Object::STATE_DYING_ANIMATION) {
      s.exhausted = 1;
      nearest_gone = nearest_gone || nearest_site_id[size_t(kind)] == s.id;
      continue;
    }
    const int32_t c = o->master->unit_class;
    // Boats take classes 23 to 25 and land gatherers anything except 23 and 24, so class 25 is
    // shared.
    if (boat ? !(c >= 23 && c <= 25) : (c == 23 || c == 24)) continue;
    // Each sort of site has its own strategic number for the greatest drop distance, and -1 means
    // no limit. A site without a drop site has distance 255 and so fails any limit from 0 to 254.
    int32_t limit = boat ? sn(236) : kind == 1 ? sn(233) : kind == 2 ? sn(238) : kind == 3 ? sn(237)
                                   : (c == 4 || c == 5) ? sn(235) : sn(234);
    if (limit != -1 && s.drop_distance > limit) continue;
    const int32_t workers = workers_on(s.id);
    const bool alive = o->state == KVO_Static_Object::STATE_ALIVE;
    // A master 50 site must be the player's own, alive, not in farms_taken and without a worker,
    // so one gatherer at a time gets it.
    if (o->master->id == 50) {
      if (o->owner != main_ai->player || !alive || workers != 0 || farms_taken.has(s.id)) continue;
    }
    if ((kind == 1 && workers >= 2) || ((kind == 2 || kind == 3) && workers >= 5)) continue;
    // The comparisons are strict, so class 27 with three workers still accepts a fourth but with
    // four it is full.
    if ((c == 27 && workers > 3) || (c == 4 && workers > 3) || (c == 25 && workers > 2) ||
        (c >= 23 && c <= 25 && workers > 5))
      continue;
    // Armed live animals need a party: strategic number 204 sets how many civilians must stand
    // within 5 tiles. The gatherer itself counts if it is in that list and near enough.
    if (alive && is_armed(*o) && (c == 4 || c == 5)) {
      int32_t near = 0;
      for (int32_t id : main_ai->tactical_ai.civilians.ids)
        if (KVO_Static_Object* u = main_ai->get_object(id); u && distance(u->x, u->y, o->x, o->y) <= 5) ++near;
      if (near < sn(204)) continue;
    }
    if (!alive && (c == 4 || c == 5) && workers > 7) continue;
    if (c == 1 && (o->get_contained_count() > 0 || workers > 3 || visibility(s.x, s.y) != 15)) continue;
    // Lower is better, and one tile of drop distance costs 20. A class 27 site 6 tiles from its
    // drop site starts at 120, gains 40 when the gatherer is more than 4 tiles off and loses 75
    // for its class, ending at 85 with few workers and past gatherers.
    int32_t score = 10 * s.drop_distance_x2;
    const float to_gatherer = distance(g->x, g->y, o->x, o->y);
    if (to_gatherer <= 2) score -= 40;
    else if (to_gatherer > 4) score += 40;
    if (c == 1) score -= 100;
    if (c == 27) score -= 75;
    if (c == 25) score += boat ? 50 : -50;
    if (o->master->id == 50) score -= 50;
    // The gatherers field stops at 255, so it adds 5 at most and mainly separates near equals.
    // Three or more present workers add 200, as much as ten tiles of drop distance.
    if (c == 27 || c == 1) score += s.gatherers / 150 + (workers > 2 ? 200 : 0);
    else score += s.gatherers / 50;
    if ((c == 4 || c == 5) && !alive && o->hit_points > 25) score -= 25;
    // Another zone costs 50 and needs a carrier. A land gatherer's class 25 site is exempt, so the
    // zone of its tile neither rules it out nor counts against it.
    if (g->get_zone(o->x, o->y) != zone && !(c == 25 && !boat)) {
      if (!can_cross) continue;
      score += 50;
    }
    if (!best || score < best_score) best = &s, best_score = score;
  }
  if (nearest_gone) recompute_nearest_site(kind);
  if (!best) return -1;
  // Counts how often the site was given out, not who works there now; workers_on supplies the
  // latter.
  if (best->gatherers < 255) ++best->gatherers;
  x = best->x, y = best->y, drop_id = best->drop_site;
  return best->id;
}

// Makes the next value searches pass over the site, with value held to 0 to 255; 0 opens it again
// at once. Returns 0 if the kind or the id is unknown.
int VORSK_Information_AI::mark_resource_site(int32_t kind, int32_t id, int32_t value) {
  if (kind < 0 || kind > 3) return 0;
  for (Site_Record& s : sites[size_t(kind)])
    if (s.id == id) {
      s.retries = uint8_t(std::clamp(value, 0, 255));
      return 1;
    }
  return 0;
}

// Closes the sites of every kind within 6 tiles of the victim for the 60000 that
// find_resource_site and check_food_sites wait. Attacks by Gaia or by an attacker without an owner
// are ignored.
void VORSK_Information_AI::note_attack_near_sites(int32_t victim_id, int32_t attacker_id) {
  KVO_Static_Object* v = main_ai ? main_ai->get_object(victim_id) : nullptr;
  KVO_Static_Object* a = main_ai ? main_ai->get_object(attacker_id) : nullptr;
  if (!v || !a || !a->master || !a->owner || a->owner->player_number == 0) return;
  const int32_t c = a->master->unit_class, m = a->master->id;
  if (c == 9 || c == 10 || m == 82 || m == 109) return;
  KVO_Static_Object* town = town_centre();
  // A hit within 10 tiles of the town centre closes nothing, so a raid on the town doesn't stop
  // its gathering.
  if (town && distance(v->x, v->y, town->x, town->y) <= 10) return;
  const int32_t now = int32_t(main_ai->world_time());
  for (auto& table : sites)
    for (Site_Record& s : table)
      if (s.id != -1 && distance(v->x, v->y, float(s.x), float(s.y)) <= 6) s.last_attack = now;
}

// Assumes the food is gone and withdraws that at the first usable site: class 27 or an empty class
// 1, under 11 tiles from its drop site and not attacked lately. Retries are read here but not
// counted down, so asking doesn't shorten a site's wait.
void VORSK_Information_AI::check_food_sites() {
  const int32_t now = main_ai ? int32_t(main_ai->world_time()) : 0;
  food_sites_exhausted = 1;
  for (const Site_Record& s : sites[0]) {
    if (s.id == -1 || s.exhausted || s.retries > 0 || s.drop_distance >= 11) continue;
    if (s.last_attack != -1 && int64_t(now) - s.last_attack <= 59999) continue;
    KVO_Static_Object* o = main_ai->get_object(s.id);
    if (!o || !o->master) continue;
    const int32_t c = o->master->unit_class;
    if (c == 27 || (c == 1 && o->get_contained_count() == 0)) {
      food_sites_exhausted = 0;
      return;
    }
  }
}

// ---- town threats ----------------------------------------------------------------------------

void VORSK_Information_AI::offer_to_town_lists(KVO_Static_Object* o) {
  // Sorts one object into the three town lists if it is a possible threat near the town centre. An
  // object without an owner is treated as Gaia's, and Gaia's objects count only when armed.
  // Strategic number 74 is the radius, and without a town centre nothing is listed.
  if (!o || !o->master || !main_ai) return;
  KVO_Player* me = main_ai->player;
  const int32_t owner = o->owner ? o->owner->player_number : 0;
  if (owner == player_number || (me && owner > 0 && me->is_ally(owner))) return;
  if (owner == 0 && !is_armed(*o)) return;
  KVO_Static_Object* town = town_centre();
  if (!town || distance(o->x, o->y, town->x, town->y) > float(main_ai->get_strategic_number(74))) return;
  const int32_t c = o->master->unit_class;
  (is_building_class(c) ? town_buildings : c == 58 ? town_civilians : town_others).add(o->id);
}

void VORSK_Information_AI::rebuild_town_lists() {
  town_buildings.clear(), town_civilians.clear(), town_others.clear();
  for (const Seen_Record& s : seen)
    if (s.id != -1) offer_to_town_lists(main_ai->get_object(s.id));
  // The next scan is set from the previous due time and not from now, so a late scan doesn't shift
  // the schedule.
  next_town_scan_time += 15000;
}

// Returns the listed object with the highest score for this defender, or -1 when none suits.
int32_t VORSK_Information_AI::choose_town_target(int32_t defender_id) {
  KVO_Static_Object* d = main_ai ? main_ai->get_object(defender_id) : nullptr;
  if (!d || !d->master) return -1;
  // Dead and vanished objects are removed first, because the scoring loop below uses each object
  // without testing it again.
  for (KVO_Id_Array* list : {&town_buildings, &town_civilians, &town_others})
    std::erase_if(list->ids, [&](int32_t id) {
      KVO_Static_Object* o = main_ai->get_object(id);
      return !o || o->hit_points <= 0;
    });
  const bool civilian = d->master->unit_class == 58;
  int32_t best = -1;
  float best_score = 0;
  for (KVO_Id_Array* list : {&town_buildings, &town_civilians, &town_others})
    for (int32_t id : list->ids) {
      KVO_Static_Object* o = main_ai->get_object(id);
      const int32_t c = o->master->unit_class;
      // Civilians are sent just against classes 9 and 10 with a minimum range, which can't hit a
      // defender standing close.
      if (civilian && !((c == 9 || c == 10) && o->get_min_range() > 0)) continue;
      // Priority 100 at 4 tiles with 50 hit points gives 100 - 40 - 10 = 50. Scores can fall below
      // zero, so the first candidate is recognised by best being -1 and not by its score.
      const float score = float(town_target_priority(o->master->id)) - 10 * distance(d->x, d->y, o->x, o->y) -
                          0.2f * o->hit_points;
      if (best == -1 || score > best_score) best = id, best_score = score;
    }
  return best;
}

// Finds the best class 28 object that this unit could walk to, weighing distance against enemies
// near it. The result points into the seen list, so it must not be kept across changes to that
// list.
const VORSK_Information_AI::Seen_Record* VORSK_Information_AI::find_relic(int32_t object_id) {
  KVO_Static_Object* u = main_ai ? main_ai->get_object(object_id) : nullptr;
  KVO_Player* me = main_ai ? main_ai->player : nullptr;
  if (!u || !me) return nullptr;
  const int32_t zone = u->get_current_zone();
  const Seen_Record* best = nullptr;
  float best_score = 0;
  for (Seen_Record& s : seen) {
    if (s.id == -1 || s.unit_class != 28) continue;
    KVO_Static_Object* o = main_ai->get_object(s.id);
    // Passes over relics that are no longer alive, are held in a container or are out of this
    // player's sight.
    if (!o || o->state > KVO_Static_Object::STATE_ALIVE || o->container || o->get_visibility_for(me) == 0) continue;
    // The record is brought up to date from the object before the enemy count, which measures from
    // the record's position.
    s.x = uint8_t(std::clamp(int32_t(o->x), 0, 255)), s.y = uint8_t(std::clamp(int32_t(o->y), 0, 255));
    if (u->get_zone(o->x, o->y) != zone || main_ai->tactical_ai.is_monk_group_target(s.id)) continue;
    int32_t enemies = 0;
    for (const Seen_Record& e : seen)
      if (e.id != -1 && e.owner != 0 && e.owner != player_number && me->is_enemy(e.owner) &&
          distance(float(e.x), float(e.y), float(s.x), float(s.y)) <= 5.0f)
        ++enemies;
    // Each enemy within 5 tiles adds the whole distance once more: 10 tiles with two enemies
    // scores 30 and loses to an unguarded one at 25. The added 1 keeps distance in play when there
    // are no enemies.
    const float score = float(enemies + 1) * distance(u->x, u->y, o->x, o->y);
    if (!best || score < best_score) best = &s, best_score = score;
  }
  return best;
}

int32_t VORSK_Information_AI::town_target_priority(int32_t master) {
  return VORSK_Tactical_AI::town_target_priority(master);
}

// Tells whether a listed town enemy could strike the object about where it stands. It reads the
// town lists as they are, so its answer is as fresh as the last scan.
int VORSK_Information_AI::is_under_town_threat(int32_t id) {
  KVO_Static_Object* o = main_ai ? main_ai->get_object(id) : nullptr;
  if (!o) return 0;
  // Buildings threaten as far as their range plus one tile, since they can't come closer.
  for (int32_t b : town_buildings.ids)
    if (KVO_Static_Object* t = main_ai->get_object(b); t && t->hit_points > 0 &&
                                                       distance(o->x, o->y, t->x, t->y) <= t->get_max_range() + 1)
      return 1;
  for (const KVO_Id_Array* list : {&town_civilians, &town_others})
    for (int32_t b : list->ids) {
      KVO_Static_Object* t = main_ai->get_object(b);
      if (!t || !t->master || t->hit_points <= 0) continue;
      const int32_t c = t->master->unit_class;
      // These four classes are never counted as a threat, even when listed. Any other unit is
      // given a range of at least 6, so one that fights hand to hand threatens at up to 7 tiles.
      if (c == 58 || c == 45 || c == 36 || c == 34) continue;
      if (distance(o->x, o->y, t->x, t->y) <= std::max(t->get_max_range(), 6.0f) + 1) return 1;
    }
  return 0;
}

// ---- danger points ---------------------------------------------------------------------------

void VORSK_Information_AI::add_danger_point(int32_t id, int32_t attacker_id) {
  // Records where an object was hit and by whom. Positions are copied, so the point stays useful
  // after either object has moved or died.
  KVO_Static_Object* o = main_ai ? main_ai->get_object(id) : nullptr;
  if (!o) return;
  Danger_Point d;
  d.object = id, d.x = o->x, d.y = o->y, d.z = o->z;
  d.time = int32_t(main_ai->world_time());
  // If the attacker can't be found, its fields keep their defaults. Otherwise its range is stored
  // as at least 4, which gives attackers with short reach a danger area too.
  if (KVO_Static_Object* a = main_ai->get_object(attacker_id)) {
    d.attacker = attacker_id;
    d.attacker_owner = a->owner ? a->owner->player_number : -1;
    d.range = std::max(4.0f, a->get_max_range());
    d.ax = a->x, d.ay = a->y, d.az = a->z;
  }
  danger_points.push_back(d);
  // The oldest go first: a long game's attacks would otherwise pile up without end.
  if (danger_points.size() > MAX_DANGER_POINTS) danger_points.erase(danger_points.begin());
}

// ---- staging ---------------------------------------------------------------------------------

int VORSK_Information_AI::find_staging_position(float x, float y, float& out_x, float& out_y, int32_t record_id,
                                                int32_t radius, int32_t mover_id, int32_t attacker_id) {
  // Chooses a tile round the recorded target where the mover can stand and, if an attacker is
  // given, where that attacker can reach it or come alongside. It favours tiles far from the
  // target, away from its owner's objects and from places attacked before. On 0 the outputs are
  // untouched.
  KVO_Static_Object* mover = main_ai ? main_ai->get_object(mover_id) : nullptr;
  const Seen_Record* target = find_seen_record(record_id);
  KVO_Game_World* w = main_ai ? main_ai->world() : nullptr;
  if (!mover || !mover->master || !target || !w || !w->map || radius <= 0) return 0;
  const int32_t c = std::min(radius, 30);
  // The position x, y serves just to name the zone the mover will be in; it need not be where the
  // mover stands now.
  const int32_t mover_zone = mover->get_zone(x, y);
  KVO_Static_Object* attacker = main_ai->get_object(attacker_id);
  int32_t attacker_zone = attacker ? attacker->get_current_zone() : mover_zone;
  // A boat that met its passengers may stand with its middle over the shore: its water is
  // the zone of the nearest tile round it that it can float on.
  if (attacker && attacker->master && attacker->master->terrain_restriction >= 0 &&
      size_t(attacker->master->terrain_restriction) < w->restriction_factors.size()) {
    const std::vector<float>& row = w->restriction_factors[size_t(attacker->master->terrain_restriction)];
    // A factor above 0 in the attacker's terrain row means it can be on that tile. A tile off the
    // map fails.
    auto floats = [&](int32_t tx, int32_t ty) {
      const KVO_Tile* t = w->map->get_tile(tx, ty);
      return t && size_t(t->terrain) < row.size() && row[size_t(t->terrain)] > 0;
    };
    const int32_t ax = int32_t(attacker->x), ay = int32_t(attacker->y);
    bool found_water = floats(ax, ay);
    // Ring 2 goes over ring 1 again, which does no harm because those tiles have already failed.
    // If the attacker's own tile passes, its current zone is kept.
    for (int32_t r = 1; r <= 2 && !found_water; ++r)
      for (int32_t dy = -r; dy <= r && !found_water; ++dy)
        for (int32_t dx = -r; dx <= r && !found_water; ++dx)
          if (floats(ax + dx, ay + dy))
            found_water = true, attacker_zone = attacker->get_zone(float(ax + dx) + 0.5f, float(ay + dy) + 0.5f);
  }
  // Zones label the impassable regions too, so for a boat the land is never its own water
  // zone: a place serves it when it lies in the water's zone (a carrier that crosses land) or
  // in a region touching that water, where the boat can come alongside.
  KVO_Zone_Map* attacker_zones =
      attacker && attacker->zone_map_index >= 0 ? w->map->zone_maps->get_zone_map_by_index(attacker->zone_map_index) : nullptr;
  auto attacker_reaches = [&](float cx, float cy) {
    // Without an attacker there is nothing to bring alongside, so every place passes.
    if (!attacker) return true;
    const int32_t z = attacker->get_zone(cx, cy);
    return z == attacker_zone || (attacker_zones && attacker_zones->are_adjacent(attacker_zone, z));
  };
  // Standable: a terrain the mover may walk on.
  const int16_t row = mover->master->terrain_restriction;
  // Null when the mover's terrain row doesn't exist; every terrain then counts as standable.
  const std::vector<float>* walkable =
      row >= 0 && size_t(row) < w->restriction_factors.size() ? &w->restriction_factors[size_t(row)] : nullptr;
  auto standable = [&](int32_t terrain) {
    return !walkable || walkable->empty() || (size_t(terrain) < walkable->size() && (*walkable)[size_t(terrain)] > 0);
  };
  // Both grids are centred on the target and cleared before each search.
  for (KVO_Influence_Map& g : count_grids) {
    g.fill(0);
    g.set_cap(255);
    // Puts the target at cell 25, 25 of each grid.
    g.set_origin(target->x - 25, target->y - 25);
  }
  // The first grid marks the ground covered by the target owner's known objects, widened by their
  // radius. Armed ones weigh 5 and others 1, so tiles among defenders lose most.
  for (const Seen_Record& s : seen) {
    if (s.id == -1 || s.owner != target->owner) continue;
    KVO_Static_Object* o = main_ai->get_object(s.id);
    const int32_t r = o && o->master ? int32_t(o->master->x_radius) : 0;
    count_grids[0].add_rect(s.x - r, s.y - r, s.x + r, s.y + r, s.attack > 0 ? 5 : 1);
  }
  // The second grid counts this player's recorded attacks on the same owner, which steers new
  // staging places away from used ones.
  for (const Attack_Record& a : attacks)
    if (a.used != -1 && a.attacker == player_number && a.victim == target->owner)
      count_grids[1].add_rect(a.x1, a.y1, a.x2, a.y2, 1);
  const int32_t max1 = count_grids[0].get_max_value(), max2 = count_grids[1].get_max_value();
  KVO_Map& map = *w->map;
  bool found = false;
  int32_t best = 0;
  for (int32_t ty = std::max(0, target->y - c); ty <= std::min(map.height - 1, target->y + c); ++ty)
    for (int32_t tx = std::max(0, target->x - c); tx <= std::min(map.width - 1, target->x + c); ++tx) {
      const KVO_Tile* t = map.get_tile(tx, ty);
      // Only terrain 2 qualifies, and the tile must have been seen.
      if (!t || t->terrain != 2 || visibility(tx, ty) == 0) continue;
      const float cx = float(tx) + 0.5f, cy = float(ty) + 0.5f;
      if (mover->get_zone(cx, cy) != mover_zone || !attacker_reaches(cx, cy)) continue;
      // The whole 5 x 5 block round the tile must be free of water and standable, which leaves
      // room for more than one unit. Neighbours off the map don't count against it.
      bool dry = true;
      for (int32_t dy = -2; dy <= 2 && dry; ++dy)
        for (int32_t dx = -2; dx <= 2 && dry; ++dx) {
          const KVO_Tile* n = map.get_tile(tx + dx, ty + dy);
          dry = !n || (!is_water(n->terrain) && standable(n->terrain));
        }
      if (!dry) continue;
      // Highest wins. Dividing by each grid's maximum holds each penalty to c. With c 20, a first
      // grid value of 10 out of 40 costs 5; at distance 15 and with no earlier attacks, the random
      // 0 to 59 then gives 10 to 69. Chance thus weighs heavily, and repeated calls give different
      // places.
      int32_t score = 0;
      // Cells outside a grid count 0.
      if (max1 > 0) score -= c * count_grids[0].get_value(tx, ty) / max1;
      if (max2 > 0) score -= c * count_grids[1].get_value(tx, ty) / max2;
      score += skarn_rand() % (3 * c) + int32_t(distance(cx, cy, float(target->x), float(target->y)));
      // The tile itself: the caller aims at its middle.
      if (!found || score > best) found = true, best = score, out_x = float(tx), out_y = float(ty);
    }
  return found ? 1 : 0;
}

// ---- attack targets --------------------------------------------------------------------------

const VORSK_Information_AI::Seen_Record* VORSK_Information_AI::find_attack_target(
    int32_t target_player, const AI_Unit_Group& group, uint32_t start, int32_t& found, int zone_test, int boat_mode,
    Attack_Search& search) {
  // Works across several calls. The first builds and ranks the candidates, and later ones go on
  // testing paths from search.next. A null result with search.active still true means out of time,
  // call again; null with active false means no target. found is 1 for a target in the leader's
  // zone and 0 for one that needs a transport.
  KVO_Game_World* w = main_ai ? main_ai->world() : nullptr;
  KVO_Player* me = main_ai ? main_ai->player : nullptr;
  found = 0;
  // The finished search keeps its candidates and ranking to be looked at.
  auto done = [&](const Seen_Record* r) {
    search.active = false;
    return r;
  };
  if (!w || !me) return done(nullptr);
  // The group's first unit stands for the whole group in every zone and path test.
  KVO_Static_Object* leader = main_ai->get_object(group.get_unit(0));
  if (!leader || !leader->master) return done(nullptr);
  const int32_t zone = leader->get_current_zone();
  // In a game of five or more there is nearly always a nearer enemy building, so a target the
  // leader reaches only by a long detour round water or forest is passed over: a group sent
  // there walks long and arrives late and alone. With fewer towns, or one enemy left, it may
  // be the last one.
  const bool many_towns = w->players.size() >= 6 && enemies_left(w, me, player_number) >= 2;
  auto leader_reaches = [&](const KVO_Static_Object* t) {
    KVO_Path_Finder& finder = path_finder();
    // The effort is a setting on the finder itself, so it must be put back straight after the test
    // or other path searches would run under this limit.
    finder.computer_effort = many_towns ? TARGET_EFFORT : KVO_Path_Finder::COMPUTER_EFFORT;
    const bool reached = leader->canPath({t->x, t->z, t->y}, leader->get_max_range(), t->id, nullptr, -1, -1, 1) != 0;
    finder.computer_effort = KVO_Path_Finder::COMPUTER_EFFORT;
    return reached;
  };
  if (!search.active) {
    search = {};
    search.active = true;
    // Members in one zone, agreeing on being boats; their mean position is the centre.
    float sx = 0, sy = 0, dps = 0;
    int32_t count = 0;
    const bool boats = is_boat_master(leader->master);
    for (int32_t i = 0; i < group.unit_count; ++i) {
      KVO_Static_Object* u = main_ai->get_object(group.get_unit(i));
      if (!u || !u->master) continue;
      // A group split between zones, or mixing boats and land units, gets no target. The search is
      // closed, so the next call starts over with the group as it then is.
      if (u->get_current_zone() != zone || is_boat_master(u->master) != boats) return done(nullptr);
      sx += u->x, sy += u->y, ++count;
      // Adds damage per unit of reload time; members with no reload time add nothing, which also
      // avoids dividing by zero.
      dps += u->get_attack_reload_time() > 0 ? u->calculate_damage_to(nullptr) / u->get_attack_reload_time() : 0;
    }
    if (!count) return done(nullptr);
    const float cx = sx / float(count), cy = sy / float(count);
    // The group's own targets first, the newest first.
    for (int32_t i = group.target_count - 1; i >= 0; --i) {
      KVO_Static_Object* t = main_ai->get_object(group.get_target(i));
      // Zones are numbered per movement class: the target's tile is read on the leader's map.
      if (!t || leader->get_zone(t->x, t->y) != zone || !leader_reaches(t)) continue;
      // A reachable target the group already has ends the search here, before any candidate is
      // built. One without a seen record is passed over.
      if (const Seen_Record* r = find_seen_record(t->id)) {
        found = 1;
        return done(r);
      }
    }
    const int32_t difficulty = w->player_difficulty(player_number);
    // The armed records by 16 x 16 block, so each candidate's threat looks only at the blocks
    // the longest range reaches.
    constexpr int32_t BLOCK = 16, BLOCKS = 16;
    std::vector<std::vector<const Seen_Record*>> armed(size_t(BLOCKS * BLOCKS));
    float longest = 0;
    for (const Seen_Record& e : seen)
      if (e.id != -1 && e.attack > 0) {
        // Positions up to 255 divided by 16 give blocks 0 to 15, which fit the 16 x 16 table.
        armed[size_t((e.x / BLOCK) * BLOCKS + e.y / BLOCK)].push_back(&e);
        longest = std::max(longest, e.range);
      }
    // Counts how many blocks the longest range can span on each side: 1 for a range of 9, 2 for a
    // range of 20.
    const int32_t reach = std::min(BLOCKS, 1 + int32_t(longest + 1) / BLOCK);
    // Late in a game of five or more, with at most two enemies left, the last towns are
    // scattered and rebuild what is razed. When every group walks to the same undefended
    // building, the others stay standing, so among equal-ranked targets a group takes one no
    // other group is attacking.
    std::vector<int32_t> taken;
    // The group list is a ring whose head is not a group, so the walk ends on coming back to the
    // head's address.
    if (few_enemies_left(w, me, player_number))
      for (const AI_Unit_Group* g = main_ai->tactical_ai.group_list.next; g != &main_ai->tactical_ai.group_list; g = g->next)
        if (g != &group && g->is_attack_group() && g->unit_count > 0 && g->action == AI_Unit_Group::ATTACK &&
            g->target_id != -1)
          taken.push_back(g->target_id);
    for (const Seen_Record& s : seen) {
      // The limit cuts in the order of the seen list, before scoring, so records beyond it are not
      // considered in this search.
      if (search.candidates.size() >= size_t(MAX_CANDIDATES)) break;
      if (s.id == -1 || s.owner == 0 || s.owner == player_number) continue;
      if (target_player != -1 && s.owner != target_player) continue;
      if (me->is_ally(s.owner)) continue;
      KVO_Player* owner = w->get_player(s.owner);
      if (!owner || owner->game_status == 2) continue;
      KVO_Static_Object* o = w->get_object(s.id);
      if (!o || !o->master || o->state != KVO_Static_Object::STATE_ALIVE || o->hit_points <= 0) continue;
      const int32_t c = o->master->unit_class;
      // Type 80 stays a candidate while out of sight. Others must be visible: 0 fails, and 128
      // passes just with a nonzero draw_kind.
      if (o->master->type_code != 80) {
        const int32_t v = o->get_visibility_for(me);
        if (v == 0 || (v == 128 && o->master->draw_kind == 0)) continue;
      }
      const bool target_boat = is_boat_master(o->master) || o->master->type_code == 45;
      // The group's own kind filters; boat mode only says a transport is at hand.
      if (boats ? !(target_boat || o->master->id == 45 || c == 6) : target_boat) continue;
      if (difficulty > 2 && c == 58) continue;
      Candidate k;
      // An index is kept and not a pointer, because candidates outlive this call and the seen list
      // may move its records in between.
      k.record = &s - seen.data();
      k.same_zone = leader->get_zone(o->x, o->y) == zone;
      // With zone_test 1 a land group looks solely at targets in other zones.
      if (zone_test == 1 && !boats && k.same_zone) continue;
      const int32_t m = o->master->id;
      // The listed masters are not dropped; being unattackable puts them in a later group when
      // ranked.
      k.attackable = !((c == 7 || c == 18) && (m == 50 || m == 68 || m == 70 || m == 103 || m == 209 || m == 323 ||
                                                 m == 562 || m == 584));
      k.building68 = c == 6 || c == 8;
      k.distance = distance(cx, cy, o->x, o->y);
      // The floor of a tenth of the hit points caps the time at 10 and prevents dividing by zero.
      // With 200 hit points, 50 damage per time gives 4, while 2400 against 60 gives 10 and not
      // 40.
      k.kill_time = o->hit_points / std::max(dps, 0.1f * o->hit_points);
      // The enemies of it in reach of the group, against what the group can take.
      float threat = 0;
      for (int32_t bx = std::max(0, s.x / BLOCK - reach); bx <= std::min(BLOCKS - 1, s.x / BLOCK + reach); ++bx)
        for (int32_t by = std::max(0, s.y / BLOCK - reach); by <= std::min(BLOCKS - 1, s.y / BLOCK + reach); ++by)
          for (const Seen_Record* e : armed[size_t(bx * BLOCKS + by)])
            if (e->owner == s.owner && distance(float(e->x), float(e->y), float(s.x), float(s.y)) <= e->range + 1)
              threat += e->reload > 0 ? e->attack / e->reload : e->attack;
      k.killed_time = threat > 0 ? float(count) * 10.0f / threat : 1e6f;
      // Just an undefended type 80 target counts as taken; a defended one may still draw several
      // groups.
      k.taken = threat <= 0 && o->master->type_code == 80 && std::find(taken.begin(), taken.end(), s.id) != taken.end();
      const bool flagged_a = s.owner < 9 && flags_a[size_t(s.owner)];
      const bool flagged_b = s.owner < 9 && flags_b[size_t(s.owner)];
      // A bonus of 100 is enough by itself to reach the score that rank_candidates puts in its
      // first group.
      if ((c == 46 && is_commander_game()) ||
          ((c == 51 || m == 104) && flagged_a) || (m == 104 && main_ai->get_strategic_number(106) == 1) ||
          (c == 8 && main_ai->get_strategic_number(107) == 1) ||
          ((m == 276 && main_ai->get_strategic_number(108) == 1) || flagged_b))
        k.bonus = ((c == 51 || m == 104) && flagged_a && s.holds_units == 0) ? 99.9f : 100.0f;
      search.candidates.push_back(k);
    }
    // Scoring must come first, because the ranking groups candidates by score.
    score_candidates(search.candidates);
    rank_candidates(search);
  }
  // In rank order, the first the leader can reach; sliced by the per-search time.
  const uint32_t budget = uint32_t(std::max(0, w->ai_allowance_base));
  // Each call tests at least one candidate whatever the time, so the search moves forward even
  // with a budget of 0. On running out, search.next and active stay as they are for the next call.
  for (bool first = true; search.next < search.order.size(); ++search.next, first = false) {
    if (!first && w->ai_time_ms() - start >= budget) return nullptr;
    const Candidate& k = search.candidates[search.order[search.next]];
    Seen_Record& s = seen[size_t(k.record)];
    KVO_Static_Object* o = w->get_object(s.id);
    // The object may have gone since the list was built in an earlier call.
    if (!o) continue;
    const KVO_Object_Vector to{o->x, o->z, o->y};
    if (!leader_reaches(o)) {
      // With a transport at hand a target across water counts when the way is only water.
      static constexpr std::array<int32_t, 5> WATERS{1, 22, 23, 16, 15};
      if (!boat_mode || k.same_zone || is_boat_master(leader->master) ||
          !leader->canPathWithAdditionalPassability(to, leader->get_max_range(), o->id, nullptr, 1, WATERS, nullptr))
        continue;
    }
    // Counts how often the record was chosen as a target.
    ++s.extra_value;
    found = k.same_zone ? 1 : 0;
    return done(&s);
  }
  return done(nullptr);
}

bool VORSK_Information_AI::is_commander_game() const {
  KVO_Game_World* w = main_ai ? main_ai->world() : nullptr;
  auto* g = w ? dynamic_cast<VORSK_Game*>(w->game_object) : nullptr;
  return g && g->game_settings.is_terminate_the_commander();
}

// Kill time, killed time and distance each give up to 25, and the leader's zone adds 25 more.
// Without a bonus, 100 is reached just by a candidate in the leader's zone that comes best in all
// three.
void VORSK_Information_AI::score_candidates(std::vector<Candidate>& list) {
  if (list.empty()) return;
  auto term = [&](float Candidate::*field) {
    float lo = LARGEST_FLOAT, hi = -LARGEST_FLOAT;
    for (const Candidate& k : list) lo = std::min(lo, k.*field), hi = std::max(hi, k.*field);
    // The lowest value in the list earns 25 and the highest 0: with distances from 10 to 50, one
    // at 20 earns 18.75. When all values are equal, as with a single candidate, each gets the full
    // 25 and nothing is divided by zero.
    for (Candidate& k : list) k.score += hi - lo < 0.0000001f ? 25.0f : 25.0f - 25.0f * (k.*field - lo) / (hi - lo);
  };
  for (Candidate& k : list) k.score = 0;
  term(&Candidate::kill_time);
  term(&Candidate::killed_time);
  term(&Candidate::distance);
  for (Candidate& k : list) {
    if (k.same_zone) k.score += 25;
    if (k.bonus > 0) k.score += k.bonus;
    const KVO_Static_Object* o = main_ai->get_object(seen[size_t(k.record)].id);
    // Holding class 6 to 99 keeps it out of the first ranking group, which starts at 100.
    if (o && o->master && o->master->unit_class == 6) k.score = std::min(k.score, 99.0f);
  }
}

// Seven groups in turn, each by descending score; ties keep the earlier candidate.
void VORSK_Information_AI::rank_candidates(Attack_Search& search) {
  // Scores of 100 or more come first wherever they are. After that the leader's zone goes before
  // other zones, and within a zone classes 6 and 8 come after the rest.
  auto group_of = [](const Candidate& k) {
    if (k.score >= 100) return 0;
    if (k.same_zone && !k.building68) return k.attackable ? 1 : 2;
    if (k.same_zone) return k.attackable ? 3 : 7;
    if (!k.building68) return k.attackable ? 4 : 5;
    return k.attackable ? 6 : 7;
  };
  search.order.clear();
  for (size_t i = 0; i < search.candidates.size(); ++i)
    if (group_of(search.candidates[i]) < 7) search.order.push_back(i);
  std::stable_sort(search.order.begin(), search.order.end(), [&](size_t a, size_t b) {
    const Candidate &ka = search.candidates[a], &kb = search.candidates[b];
    const int ga = group_of(ka), gb = group_of(kb);
    if (ga != gb) return ga < gb;
    // Within a group, being untaken outweighs the score: an untaken target with 40 goes before a
    // taken one with 90.
    return ka.taken != kb.taken ? !ka.taken : ka.score > kb.score;
  });
  search.next = 0;
}
