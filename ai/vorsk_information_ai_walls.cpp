// A computer player's two planned wall lines round its start: planned once with a new game
// from the passability tree's runs, refreshed a segment at a time, and asked for the next
// segment to wall and the next gate.
#include <algorithm>

#include "ai/vorsk_information_ai.h"
#include "ai/vorsk_main_decision_ai.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "units/movement/kvo_passability_tree.h"
#include "units/movement/kvo_world_path_host.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_static_object.h"
#include "world/vorsk_player.h"

namespace {
using Info = VORSK_Information_AI;
using W = Info::Wall_Line;

// A line without segments or not yet enabled counts as absent: the getters then answer as if
// nothing were left to wall, and update_wall_lines skips it.
bool usable(const W& l) { return l.words[W::ENABLED] && !l.segments.empty(); }
}  // namespace

// Rebuilds the line's totals from its segments after they are replaced as a whole; ENABLED and
// CURSOR are left alone. Later changes are not summed again: find_gate_position and
// update_wall_lines adjust the totals by the same amounts as the segment they touch.
void VORSK_Information_AI::sum_wall_line(Wall_Line& l) {
  int32_t gates = 0, length = 0, unseen = 0, missing = 0, gateable = 0;
  for (const Wall_Segment& s : l.segments) {
    gates += s.gates, length += s.length, unseen += s.unseen, missing += s.missing;
    // Counts the closed segments longer than 3 tiles. find_gate_position accepts a 3-tile segment
    // only when this count is 3 or less.
    gateable += s.length > 3 && !s.open;
  }
  l.words[W::SEGMENTS] = int32_t(l.segments.size());
  l.words[W::GATES] = gates, l.words[W::LENGTH] = length, l.words[W::UNSEEN] = unseen, l.words[W::MISSING] = missing;
  // The share still open is rounded down, so the result rounds up: 30 tiles with 1 missing gives
  // 100 - 3 = 97. An empty length counts as complete and avoids dividing by zero.
  l.words[W::PERCENT] = length > 0 ? 100 - (unseen + missing) * 100 / length : 100;
  l.gateable = gateable;
}

// Replaces the line only if some closed run has at least 4 tiles. Otherwise it returns false with
// the old line untouched, and plan_wall_lines tries its next pair of distances.
bool VORSK_Information_AI::take_wall_line(int32_t index, const std::vector<Wall_Run>& runs) {
  bool marked = false;
  for (const Wall_Run& r : runs) marked = marked || (r.length >= 4 && !r.open);
  if (!marked) return false;
  Wall_Line& l = wall_lines[size_t(index)];
  l.segments.clear();
  for (const Wall_Run& r : runs) {
    Wall_Segment s;
    s.open = r.open ? 1 : 0;
    // Nothing has been looked at yet, so the full length starts as unseen; update_wall_lines later
    // moves tiles from unseen to missing or to neither.
    s.length = r.length, s.unseen = r.length, s.missing = 0;
    // Orders the ends by x, each y staying with its x: (12,5)-(8,9) becomes (8,9)-(12,5).
    // find_gate_position relies on this to tell the two diagonals apart by comparing y alone.
    s.x1 = std::min(r.x1, r.x2), s.x2 = std::max(r.x1, r.x2);
    s.y1 = r.x1 <= r.x2 ? r.y1 : r.y2, s.y2 = r.x1 <= r.x2 ? r.y2 : r.y1;
    l.segments.push_back(s);
  }
  sum_wall_line(l);
  l.words[W::PERCENT] = 0;
  return true;
}

void VORSK_Information_AI::plan_wall_lines(KVO_Game_World& w) {
  KVO_World_Movement* mv = world_movement(&w);
  KVO_Player* gaia = w.get_player(0);
  const KVO_Master_Static_Object* walker = gaia ? gaia->get_master(83) : nullptr;
  if (!mv || !mv->trees || !walker || walker->terrain_restriction < 0 ||
      size_t(walker->terrain_restriction) >= w.restriction_factors.size())
    return;
  // The tree is looked up by the restriction factors of the walker's terrain, so the runs follow
  // the ground that master can cross.
  const KVO_Passability_Tree* tree = mv->trees->find_tree(w.restriction_factors[size_t(walker->terrain_restriction)]);
  if (!tree) return;
  // Every player's start: its first town centre, else its first object.
  std::vector<std::pair<int32_t, int32_t>> homes;
  // Indexed by player number with entry 0 left null, while homes starts at player 1; player p's
  // home and runs are therefore at p - 1.
  std::vector<VORSK_Information_AI*> planners(w.players.size(), nullptr);
  for (size_t p = 1; p < w.players.size(); ++p) {
    auto* player = dynamic_cast<VORSK_Player*>(w.get_player(int32_t(p)));
    std::pair<int32_t, int32_t> home{-1, -1};
    if (player && player->objects)
      for (const KVO_Static_Object* o : player->objects->listed())
        if (o->master && (home.first < 0 || o->master->id == 109)) {
          home = {int32_t(o->x), int32_t(o->y)};
          if (o->master->id == 109) break;
        }
    // A player without a home still gets its (-1, -1) entry, or the homes and runs of the players
    // after it would shift by one.
    homes.push_back(home);
    // Only a computer player that can build walls plans lines.
    if (player && player->is_computer_player() && player->ai && home.first >= 0 &&
        (player->get_master(72) || player->get_master(117) || player->get_master(155)))
      planners[p] = &player->ai->information_ai;
  }
  struct Pattern {
    int32_t a, b, c, d;
  };
  const Pattern patterns[2] = {{10, 20, 2, 2}, {18, 30, 3, 3}};
  for (int32_t line = 0; line < 2; ++line) {
    const Pattern& q = patterns[line];
    const std::pair<int32_t, int32_t> tries[6] = {{q.a, q.b},
                                                  {q.a + q.c, q.b + q.c},
                                                  {q.a + 2 * q.c, q.b + 2 * q.c},
                                                  {q.a + q.d, q.b - q.d},
                                                  {q.a + q.c + q.d, q.b + q.c - q.d},
                                                  {q.a + 2 * q.c + q.d, q.b + 2 * q.c - q.d}};
    std::vector<bool> done(planners.size(), true);
    for (size_t p = 1; p < planners.size(); ++p) done[p] = planners[p] == nullptr;
    for (const auto& [inner, outer] : tries) {
      if (std::all_of(done.begin(), done.end(), [](bool b) { return b; })) break;
      // One call serves all the homes for this pair; players that already have their line skip the
      // result.
      const auto runs = tree->collect_start_areas(inner, outer, false, homes);
      for (size_t p = 1; p < planners.size(); ++p) {
        if (done[p] || p - 1 >= runs.size()) continue;
        std::vector<Wall_Run> taken;
        for (const auto& r : runs[p - 1]) taken.push_back({r.open, r.length, r.x1, r.y1, r.x2, r.y2});
        done[p] = planners[p]->take_wall_line(line, taken);
      }
    }
  }
}

// A line that was never planned cannot be enabled, and an index other than 0 or 1 is ignored.
void VORSK_Information_AI::enable_wall_line(int32_t index) {
  if (index < 0 || index > 1) return;
  Wall_Line& l = wall_lines[size_t(index)];
  if (!l.segments.empty()) l.words[W::ENABLED] = 1;
}
int32_t VORSK_Information_AI::get_gate_count(int32_t i) const {
  return i >= 0 && i < 2 && usable(wall_lines[size_t(i)]) ? wall_lines[size_t(i)].words[W::GATES] : 0;
}
int32_t VORSK_Information_AI::get_wall_completed_percent(int32_t i) const {
  return i >= 0 && i < 2 && usable(wall_lines[size_t(i)]) ? wall_lines[size_t(i)].words[W::PERCENT] : 100;
}
int32_t VORSK_Information_AI::get_wall_invisible_percent(int32_t i) const {
  if (i < 0 || i > 1 || !usable(wall_lines[size_t(i)])) return 0;
  const Wall_Line& l = wall_lines[size_t(i)];
  return l.words[W::LENGTH] > 0 ? l.words[W::UNSEEN] * 100 / l.words[W::LENGTH] : 0;
}
// Unseen tiles are counted as still to be built, just like those known to be missing.
int32_t VORSK_Information_AI::get_wall_cost_to_complete(int32_t i) const {
  if (i < 0 || i > 1 || !usable(wall_lines[size_t(i)])) return 0;
  return wall_lines[size_t(i)].words[W::MISSING] + wall_lines[size_t(i)].words[W::UNSEEN];
}

// Passes over segments with unseen tiles, since their missing count is not final. The pointer
// leads into the line's own vector and is good only until take_wall_line replaces the segments.
VORSK_Information_AI::Wall_Segment* VORSK_Information_AI::find_wall_segment_to_build(int32_t index) {
  if (index < 0 || index > 1) return nullptr;
  for (Wall_Segment& s : wall_lines[size_t(index)].segments)
    if (s.unseen == 0 && s.missing > 0) return &s;
  return nullptr;
}

// Returns the gate's master id and fills segment, x and y, or returns -1 and leaves them as they
// were.
int32_t VORSK_Information_AI::find_gate_position(int32_t index, int32_t& segment, float& x, float& y, bool take) {
  if (index < 0 || index > 1) return -1;
  Wall_Line& l = wall_lines[size_t(index)];
  for (size_t i = 0; i < l.segments.size(); ++i) {
    Wall_Segment& s = l.segments[i];
    if (s.wall_master == -1 || s.gates != 0) continue;
    if (!(s.length > 3 || (s.length == 3 && l.gateable <= 3))) continue;
    segment = int32_t(i);
    // Integer midpoint, then shifted by direction and by even or odd length: (4,7)-(9,7) with
    // length 6 gives (6,7), then (6.5,7.5) and gate 487.
    x = float((s.x1 + s.x2) / 2), y = float((s.y1 + s.y2) / 2);
    const bool even = s.length % 2 == 0;
    int32_t gate;
    if (s.x1 == s.x2) {
      x += 0.5f;
      if (even) y += 0.5f;
      gate = 490;
    } else if (s.y1 == s.y2) {
      y += 0.5f;
      if (even) x += 0.5f;
      gate = 487;
    } else if (s.y2 < s.y1) {
      if (even) x += 0.5f, y += 0.5f;
      else x += 1;
      gate = 673;
    } else {
      y += 0.5f;
      if (even) x += 0.5f;
      gate = 665;
    }
    // Taking the gate marks the segment so that the next call moves on to another one; without
    // take the call changes nothing in the line.
    if (take) {
      ++s.gates;
      ++l.words[W::GATES];
    }
    return gate;
  }
  return -1;
}

// Refreshes one segment per call to spread the work. If the current line is not usable it tries
// the other, and with neither usable it does nothing.
void VORSK_Information_AI::update_wall_lines(const std::function<void(const Wall_Segment&, int32_t&, int32_t&)>& count) {
  for (int32_t tries = 0; tries < 2; ++tries) {
    const size_t index = size_t(wall_cursor & 1);
    Wall_Line& l = wall_lines[index];
    if (!usable(l)) {
      wall_cursor = int32_t(index ^ 1);
      continue;
    }
    int32_t& cursor = l.words[W::CURSOR];
    // The kept cursor may lie beyond the segments of the present line, so it is brought back to
    // the start before it is used as an index.
    if (cursor < 0 || cursor >= int32_t(l.segments.size())) cursor = 0;
    Wall_Segment& s = l.segments[size_t(cursor)];
    int32_t unseen = s.unseen, missing = s.missing;
    if (count) count(s, unseen, missing);
    // A gap in a gated segment gives up one counted gate, so once the count is 0
    // find_gate_position can offer the segment again.
    if (missing > 0 && s.gates > 0) {
      --s.gates;
      --l.words[W::GATES];
    }
    // The totals move by the difference, so this must come before the segment's old numbers are
    // overwritten: unseen going from 5 to 2 takes 3 off the line's UNSEEN.
    l.words[W::UNSEEN] += unseen - s.unseen, l.words[W::MISSING] += missing - s.missing;
    s.unseen = unseen, s.missing = missing;
    const int32_t length = l.words[W::LENGTH];
    l.words[W::PERCENT] = length > 0 ? 100 - (l.words[W::UNSEEN] + l.words[W::MISSING]) * 100 / length : 100;
    // After its last segment a line hands over to the other one, so the two are refreshed in
    // alternating full passes.
    if (++cursor >= int32_t(l.segments.size())) {
      cursor = 0;
      wall_cursor = int32_t(index ^ 1);
    }
    return;
  }
}
