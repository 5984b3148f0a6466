// Unit grouping: a player's selection split into formations' groups and single units, and
// a computer player's unit list split into groups by nearness and zone.
#include "units/groups/kvo_unit_grouping.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "objects/kvo_static_object.h"
#include "units/groups/kvo_formation.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"

namespace {
// Splits one order's units into groups and singles and keeps the result in one shared record.
// group_units first takes units that already belong to a formation, then picks out those that act
// alone, and clusters the rest round the unit with the most neighbours. group_units_for_ai
// clusters in a similar way, with pathing zones in place of class and speed, and stops once few
// enough are left. Both null a list slot when its unit is taken, so no slot is used twice. Both
// clear the record first, so a caller must read the result before the next split.
bool is_solo_class(int32_t c) { return c == 1 || c == 2 || c == 14 || c == 36 || c == 58; }
bool is_civil_class(int32_t c) { return c == 1 || c == 2 || c == 14 || c == 58; }
int32_t class_of(const KVO_Static_Object* o) { return o && o->master ? o->master->unit_class : -1; }
float horizontal(const KVO_Static_Object* a, const KVO_Static_Object* b) { return std::hypot(a->x - b->x, a->y - b->y); }
float footprint_distance(const KVO_Static_Object* a, const KVO_Static_Object* b) {
  if (!a->master || !b->master) return horizontal(a, b);
  // The gap on each axis is the centre distance less both radii, and an overlap counts as 0.
  // Centres 10 apart in x with radii 2 and 3 leave 5, and with the y extents overlapping the
  // result is 5.
  const float dx = std::max(0.0f, std::fabs(a->x - b->x) - a->master->x_radius - b->master->x_radius);
  const float dy = std::max(0.0f, std::fabs(a->y - b->y) - a->master->y_radius - b->master->y_radius);
  return std::hypot(dx, dy);
}
}  // namespace

KVO_Unit_Grouping& unit_grouping() {
  static KVO_Unit_Grouping grouping;
  return grouping;
}

// The player values 2, 2, 10, 3, 1, 7.0 and the speed-matching byte, by what they mean here.
float KVO_Unit_Grouping::single_unit_range(const KVO_Player* p) { return p ? p->player_value_6 : 7.0f; }
int32_t KVO_Unit_Grouping::formation_switch(const KVO_Player* p) { return p ? p->player_values[4] : 1; }
float KVO_Unit_Grouping::grouping_radius(const KVO_Player* p) { return p ? float(p->player_values[0]) : 2.0f; }
int32_t KVO_Unit_Grouping::speed_matching(const KVO_Player* p) { return p ? p->player_value_7 : 0; }
int32_t KVO_Unit_Grouping::column_distance(const KVO_Player* p) { return p ? p->player_values[2] : 10; }
int32_t KVO_Unit_Grouping::line_distance(const KVO_Player* p) { return p ? p->player_values[3] : 3; }

// Only the counts and the player are reset. Old ids stay in the arrays, so an index is valid only
// below its count.
void KVO_Unit_Grouping::clear() {
  player = -1;
  single_count = group_count = formation_count = 0;
}

void KVO_Unit_Grouping::add_single(int32_t id) {
  if (single_count < MAX) singles[size_t(single_count++)] = id;
}

// A group is stored whole or not at all: n must be 1 to 40, the width of a row, and a free row
// must remain.
void KVO_Unit_Grouping::add_group(const int32_t* ids, int32_t n) {
  if (group_count >= MAX || n > MAX || n <= 0) return;
  std::copy(ids, ids + n, groups[size_t(group_count)].begin());
  group_sizes[size_t(group_count++)] = n;
}

void KVO_Unit_Grouping::add_formation(int32_t formation_id) {
  if (formation_count < MAX) formations[size_t(formation_count++)] = formation_id;
}

void KVO_Unit_Grouping::group_units(KVO_Game_World* world, const int32_t* ids, int32_t count,
                                    KVO_Static_Object* target, float x, float y, uint8_t keep_near) {
  clear();
  if (!world || !ids || count <= 0) return;
  KVO_Static_Object* first = world->get_object(ids[0]);
  if (!first || !first->owner) return;
  KVO_Player* owner = first->owner;
  player = owner->player_number;
  std::vector<KVO_Static_Object*> list;
  for (int32_t i = 0; i < count; ++i) list.push_back(world->get_object(ids[i]));
  // Formations first: a formed one moves whole, an unformed one keeps its selected members.
  for (size_t i = 0; i < list.size(); ++i) {
    KVO_Static_Object* u = list[i];
    if (!u || u->formation_id == -1) continue;
    KVO_Formation* f = world->get_formation(u->formation_id);
    if (!f) continue;
    if (f->formed) {
      if (group_count < MAX && f->member_count <= MAX) add_group(f->member_ids.data(), f->member_count);
      // Clearing every selected member here keeps the outer loop from adding the same formation
      // again when it reaches the next of them.
      for (KVO_Static_Object*& t : list)
        if (t && t->formation_id == f->id) t = nullptr;
      continue;
    }
    std::vector<int32_t> together;
    for (KVO_Static_Object*& t : list)
      if (t && t->formation_id == f->id && f->has_member(t->id)) {
        together.push_back(t->id);
        t = nullptr;
      }
    if (together.size() >= 2) add_group(together.data(), int32_t(together.size()));
    else if (together.size() == 1) add_single(together[0]);
  }
  if (formation_switch(owner) == 0) {
    for (KVO_Static_Object* u : list)
      if (u) add_single(u->id);
    return;
  }
  // An x of exactly -1 means that no point was given, so without a target the range test below is
  // skipped.
  const bool has_point = x != -1.0f;
  for (KVO_Static_Object*& u : list) {
    if (!u || single_count >= MAX) continue;
    bool solo = is_solo_class(class_of(u));
    if (!solo && !keep_near && (target || has_point)) {
      const float d = target ? footprint_distance(u, target) : std::hypot(u->x - x, u->y - y);
      const float sight = u->master ? u->master->line_of_sight : 0;
      // The larger of the two reaches applies: with a range of 7 and a sight of 12, a unit 10 away
      // acts alone.
      solo = d <= std::max(single_unit_range(owner), sight);
    }
    if (solo) {
      add_single(u->id);
      u = nullptr;
    }
  }
  const float radius = grouping_radius(owner);
  const bool match_speed = speed_matching(owner) == 1;
  // Two units fit together only if both or neither are civil and the masked flag bit agrees. With
  // speed matching on, speeds 5.0 and 5.1 fit, 5.0 and 5.3 do not.
  auto compatible = [&](KVO_Static_Object* a, KVO_Static_Object* b) {
    if (is_civil_class(class_of(a)) != is_civil_class(class_of(b))) return false;
    const uint32_t fa = a->master ? a->master->flags & 2u : 0, fb = b->master ? b->master->flags & 2u : 0;
    if (fa != fb) return false;
    return !match_speed || std::fabs(a->get_max_speed() - b->get_max_speed()) <= SPEED_TOLERANCE;
  };
  // Each round takes the unit with the most compatible neighbours as leader, and the earliest wins
  // a tie. Distance is measured from the leader, not along a chain: at radius 2, compatible units
  // at 0, 1.5, 3 and 4.5 on a line give leader 1.5 with 0 and 3, and 4.5 becomes a single. A round
  // removes at least its leader, so the loop ends.
  for (;;) {
    int32_t leader = -1, best = 0;
    for (size_t i = 0; i < list.size(); ++i) {
      if (!list[i]) continue;
      int32_t n = 1;
      for (size_t k = 0; k < list.size(); ++k)
        if (k != i && list[k] && compatible(list[i], list[k]) && horizontal(list[i], list[k]) <= radius) ++n;
      if (n > best) best = n, leader = int32_t(i);
    }
    if (leader == -1) break;
    KVO_Static_Object* lead = list[size_t(leader)];
    std::vector<int32_t> group{lead->id};
    list[size_t(leader)] = nullptr;
    for (KVO_Static_Object*& t : list)
      if (t && compatible(lead, t) && horizontal(lead, t) <= radius) {
        group.push_back(t->id);
        t = nullptr;
      }
    if (group.size() == 1) add_single(group[0]);
    else add_group(group.data(), int32_t(group.size()));
  }
}

int32_t KVO_Unit_Grouping::group_units_for_ai(KVO_Game_World* world, const int32_t* ids, int32_t count,
                                              int32_t wanted, float radius, int filter_on, KVO_Grouping_Filter* filter) {
  clear();
  if (!world || !ids || count <= 0) return 0;
  KVO_Static_Object* first = world->get_object(ids[0]);
  if (first && first->owner) player = first->owner->player_number;
  std::vector<KVO_Static_Object*> candidates;
  for (int32_t i = 0; i < count && i < MAX; ++i) {
    KVO_Static_Object* o = world->get_object(ids[i]);
    if (!o) continue;
    if (filter_on == 1 && (!filter || !filter->is_groupable_unit(o))) continue;
    candidates.push_back(o);
  }
  auto left = [&] { return int32_t(std::count_if(candidates.begin(), candidates.end(), [](auto* o) { return o; })); };
  // The limit is checked between rounds, and a round takes its whole cluster, so more than wanted
  // may be grouped. With 10 candidates from 10 ids and 4 wanted, rounds run while more than 6 are
  // left; a first cluster of 7 leaves 3 and ends it.
  while (left() > 0 && left() > count - wanted) {
    int32_t leader = -1, best = 0;
    for (size_t i = 0; i < candidates.size(); ++i) {
      KVO_Static_Object* u = candidates[i];
      if (!u) continue;
      const int32_t zone = u->get_current_zone();
      int32_t n = 1;
      for (size_t k = 0; k < candidates.size(); ++k) {
        KVO_Static_Object* t = candidates[k];
        if (k != i && t && horizontal(u, t) <= radius && u->get_zone(t->x, t->y) == zone) ++n;
      }
      if (n > best) best = n, leader = int32_t(i);
    }
    if (leader == -1) break;
    KVO_Static_Object* lead = candidates[size_t(leader)];
    const int32_t zone = lead->get_current_zone();
    std::vector<int32_t> group{lead->id};
    candidates[size_t(leader)] = nullptr;
    for (KVO_Static_Object*& t : candidates)
      if (t && horizontal(lead, t) <= radius && t->get_current_zone() == zone) {
        group.push_back(t->id);
        t = nullptr;
      }
    // Unlike group_units, a leader without neighbours is stored here as a group of one, not as a
    // single.
    add_group(group.data(), int32_t(group.size()));
  }
  return left();
}
