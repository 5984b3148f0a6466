// Victory conditions: objective tests, group combination, score records and the saved form.
#include "world/kvo_victory_conditions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "app/core/compressed_stream.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"
#include "world/kvo_visible_map.h"
#include "world/vorsk_player.h"

using cs = compressed_stream;

namespace {
// A value no int32 holds (a damaged file's numbers) counts as 0, as a non-finite one does.
int32_t trunc_i(float v) { return std::isfinite(v) && std::fabs(v) < 2147483648.0f ? int32_t(std::trunc(v)) : 0; }
// Points and the total saturate at the int32 range rather than wrap.
int32_t saturate(int64_t v) {
  return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
// Gives -1 for a missing player. The save writes that number as "no player", and the loader skips
// the owner lookup for it.
int32_t number_of(const KVO_Player* p) { return p ? p->player_number : -1; }
// Only state 2 is alive and only states above 2 are dying, so an object below 2 is neither: it
// adds nothing to a create count, yet it does not fail a capture.
bool alive(const KVO_Static_Object* o) { return o && o->state == 2; }
bool dying(const KVO_Static_Object* o) { return o && o->state > 2; }
KVO_Game_World* world_of(const KVO_Player* p) { return p ? p->world : nullptr; }

// The players of the world, Gaia included.
std::vector<KVO_Player*> all_players(const KVO_Player* p) {
  // Empty when the player or its world is missing, so loops over the result need no check of their
  // own. Empty slots are dropped, which means an index here is not a player number.
  std::vector<KVO_Player*> out;
  if (KVO_Game_World* w = world_of(p))
    for (auto& q : w->players)
      if (q) out.push_back(q.get());
  return out;
}

// Linear search of one player's listed objects. A negative id is the saved form of "no object" and
// finds nothing.
KVO_Static_Object* find_in(const KVO_Player* p, int32_t id) {
  if (!p || !p->objects || id < 0) return nullptr;
  for (KVO_Static_Object* o : p->objects->listed())
    if (o->id == id) return o;
  return nullptr;
}
}  // namespace

KVO_Victory_Conditions::KVO_Victory_Conditions(KVO_Player* p) : player(p) {}

KVO_Victory_Conditions::~KVO_Victory_Conditions() { clear(); }

void KVO_Victory_Conditions::clear() {
  objectives.clear();
  score_records.clear();
  victory_state = OBJECTIVE_OPEN;
  score_total = 0;
}

// The bound is the size of this player's own attribute table. Without a player every index is
// refused, and the adders that ask here then return false and add nothing.
bool KVO_Victory_Conditions::valid_attribute(int32_t a) const {
  return player && a >= 0 && a < int32_t(player->attributes.size());
}

// Players who share allied objectives. Both sides must hold the ally stance and both must have
// allied victory on: if A is allied to B but B is not allied to A, neither counts for the other.
// Player 0 is left out whatever its stance.
std::vector<KVO_Player*> KVO_Victory_Conditions::partners() const {
  std::vector<KVO_Player*> out;
  if (!player || !player->allied_victory) return out;
  for (KVO_Player* q : all_players(player)) {
    if (q == player || q->player_number == 0) continue;
    if (player->get_diplomacy(q->player_number) == STANCE_ALLY && q->get_diplomacy(player->player_number) == STANCE_ALLY &&
        q->allied_victory)
      out.push_back(q);
  }
  return out;
}

// Puts the new objective at the front, so the latest one added is number 0 for get_objective.
// Callers fill in the other fields through the returned reference straight away, because a later
// insertion or removal can leave it dangling.
KVO_Victory_Objective& KVO_Victory_Conditions::push_objective(uint8_t kind, uint8_t group, uint8_t allies) {
  KVO_Victory_Objective o;
  o.kind = kind;
  o.group = group;
  o.allies = allies;
  objectives.insert(objectives.begin(), o);
  return objectives.front();
}

// Adds a capture objective without a target. Evaluation fails an open capture whose second_object
// is empty, so a target has to be set before the next pass.
bool KVO_Victory_Conditions::new_objective(uint8_t group, uint8_t team) {
  push_objective(OBJECTIVE_CAPTURE, group, team);
  return true;
}
// The target sits in second_object. The owner noted here is the one at the time of adding;
// evaluation reads the object's current owner instead.
bool KVO_Victory_Conditions::add_capture(uint8_t group, KVO_Static_Object* object, uint8_t team) {
  if (!object) return false;
  auto& o = push_objective(OBJECTIVE_CAPTURE, group, team);
  o.second_object = object;
  o.player = object->owner;
  return true;
}
// The prototype is compared with the base_id of each object's master, so all masters that share a
// base count together. The destroy objectives compare with the master's id.
bool KVO_Victory_Conditions::add_create(uint8_t group, int32_t prototype, int32_t count, uint8_t team) {
  auto& o = push_objective(OBJECTIVE_CREATE, group, team);
  o.prototype = prototype;
  o.count = count;
  return true;
}
// Corners are stored as given and tested with x0 <= x <= x1 and y0 <= y <= y1. With swapped
// corners the area holds nothing, so pass the lower corner first.
bool KVO_Victory_Conditions::add_create_in_area(uint8_t group, int32_t prototype, int32_t count, float x0, float y0,
                                                float x1, float y1, uint8_t team) {
  auto& o = push_objective(OBJECTIVE_CREATE_IN_AREA, group, team);
  o.prototype = prototype;
  o.count = count;
  o.x0 = x0, o.y0 = y0, o.x1 = x1, o.y1 = y1;
  return true;
}
bool KVO_Victory_Conditions::add_destroy(uint8_t group, KVO_Static_Object* object) {
  if (!object) return false;
  auto& o = push_objective(OBJECTIVE_DESTROY, group, 0);
  o.second_object = object;
  o.player = object->owner;
  return true;
}
// A null player means every player to whom this one does not hold the ally stance. The amount
// field is not a target here: it collects the kills, and count is the goal.
bool KVO_Victory_Conditions::add_destroy_count(uint8_t group, int32_t prototype, int32_t count, KVO_Player* p) {
  auto& o = push_objective(OBJECTIVE_DESTROY_COUNT, group, 0);
  o.prototype = prototype;
  o.count = count;
  o.player = p;
  return true;
}
bool KVO_Victory_Conditions::add_destroy_all(uint8_t group, int32_t prototype, KVO_Player* p) {
  auto& o = push_objective(OBJECTIVE_DESTROY_ALL, group, 0);
  o.prototype = prototype;
  o.player = p;
  return true;
}
bool KVO_Victory_Conditions::add_defeat_player(uint8_t group, KVO_Player* p) {
  if (!p) return false;
  auto& o = push_objective(OBJECTIVE_DEFEAT_PLAYER, group, 0);
  o.player = p;
  return true;
}
// The object to be moved goes in object, not in second_object, which the loader looks up in a
// different way.
bool KVO_Victory_Conditions::add_bring_to_area(uint8_t group, KVO_Static_Object* object, float x0, float y0, float x1,
                                               float y1) {
  if (!object) return false;
  auto& o = push_objective(OBJECTIVE_BRING_TO_AREA, group, 0);
  o.object = object;
  o.x0 = x0, o.y0 = y0, o.x1 = x1, o.y1 = y1;
  return true;
}
bool KVO_Victory_Conditions::add_bring_to_object(uint8_t group, KVO_Static_Object* object,
                                                 KVO_Static_Object* destination) {
  if (!object || !destination) return false;
  auto& o = push_objective(OBJECTIVE_BRING_TO_OBJECT, group, 0);
  o.object = object;
  o.second_object = destination;
  o.player = destination->owner;
  return true;
}
// Here count holds the attribute index and amount holds the value to reach. Evaluation and the
// objective text both read them that way round.
bool KVO_Victory_Conditions::add_attribute(uint8_t group, int32_t attribute, int32_t amount, uint8_t team) {
  if (!valid_attribute(attribute)) return false;
  auto& o = push_objective(OBJECTIVE_ATTRIBUTE, group, team);
  o.count = attribute;
  o.amount = amount;
  return true;
}
// Keeps the percentage within 1 to 100: 0 or -5 becomes 1, and 150 becomes 100. A goal of 0 would
// be met at once, and one above 100 could not be reached by a full map.
bool KVO_Victory_Conditions::add_explore(uint8_t group, int32_t percent, uint8_t team) {
  auto& o = push_objective(OBJECTIVE_EXPLORE, group, team);
  o.amount = percent > 0 ? std::min(percent, 100) : 1;
  return true;
}
// The value is compared with the average score of the player and the partners, not with their sum.
bool KVO_Victory_Conditions::add_team_score(uint8_t group, int32_t value, uint8_t team) {
  auto& o = push_objective(OBJECTIVE_TEAM_SCORE, group, team);
  o.amount = value;
  return true;
}

// The research index travels in amount, which the saved form already carries, so this kind needs
// no field of its own.
bool VORSK_Victory_Conditions::add_research(uint8_t group, int32_t research) {
  auto& o = push_objective(OBJECTIVE_RESEARCH, group, 0);
  o.amount = research;
  return true;
}

namespace {
// Kind selects the rule in update_score_record. The adders below make kinds 0, 3, 4 and 7; that
// method also handles 1, 2 and 5, which can arrive from a saved game.
KVO_Score_Record make_record(uint8_t kind, uint8_t category, uint8_t id, int32_t attribute, int32_t step,
                             int32_t points) {
  KVO_Score_Record r;
  r.kind = kind;
  r.category = category;
  r.id = id;
  r.attribute = attribute;
  r.step = step;
  r.points = points;
  return r;
}
}  // namespace

bool KVO_Victory_Conditions::add_score_attribute(uint8_t category, uint8_t id, int32_t a, int32_t step, int32_t points) {
  if (!valid_attribute(a)) return false;
  score_records.insert(score_records.begin(), make_record(0, category, id, a, step, points));
  return true;
}
// The given best becomes the starting mark for the other players. With best 500, a peak of 400
// earns nothing, while 500 earns the points as long as no other player has passed it.
bool KVO_Victory_Conditions::add_score_highest(uint8_t category, uint8_t id, int32_t a, int32_t best, int32_t points) {
  if (!valid_attribute(a)) return false;
  KVO_Score_Record r = make_record(3, category, id, a, 0, points);
  r.second_measured = float(best);
  score_records.insert(score_records.begin(), r);
  return true;
}
bool KVO_Victory_Conditions::add_score_best(uint8_t category, uint8_t id, int32_t a, int32_t step, int32_t points) {
  if (!valid_attribute(a)) return false;
  score_records.insert(score_records.begin(), make_record(4, category, id, a, step, points));
  return true;
}
bool KVO_Victory_Conditions::add_score_difference(uint8_t category, uint8_t id, int32_t a, int32_t second, int32_t step,
                                                  int32_t points) {
  if (!valid_attribute(a) || !valid_attribute(second)) return false;
  KVO_Score_Record r = make_record(7, category, id, a, step, points);
  r.second_attribute = second;
  score_records.insert(score_records.begin(), r);
  return true;
}

// Category -1 adds up all records. Otherwise only those of the given category count, and an
// unknown category gives 0.
int32_t KVO_Victory_Conditions::get_score_by_category(int32_t category) const {
  int32_t sum = 0;
  for (const auto& r : score_records)
    if (category == -1 || r.category == category) sum += r.current_points;
  return sum;
}
// The last match in the list wins. As new records go to the front, that is the one added earliest
// when several share an id. Without a match the result is 0.
int32_t KVO_Victory_Conditions::get_score_by_id(int32_t id) const {
  int32_t v = 0;
  for (const auto& r : score_records)
    if (r.id == id) v = r.current_points;
  return v;
}
// Reports the measured value behind the points, cut toward zero. Kinds 1, 2 and 5 do not update
// measured.
int32_t KVO_Victory_Conditions::get_score_value_by_id(int32_t id) const {
  int32_t v = 0;
  for (const auto& r : score_records)
    if (r.id == id) v = trunc_i(r.measured);
  return v;
}

// The pointer leads into the list itself, so adding or removing objectives can invalidate it. A
// number out of range gives null.
KVO_Victory_Objective* KVO_Victory_Conditions::get_objective(int32_t n) {
  return n >= 0 && n < int32_t(objectives.size()) ? &objectives[size_t(n)] : nullptr;
}

// Objectives hold plain pointers that the next evaluation would follow, so call this before the
// object is destroyed. Do not pass null: kinds such as attribute or explore leave both pointers
// empty and would all be removed.
void KVO_Victory_Conditions::remove_objectives_for(const KVO_Static_Object* object) {
  std::erase_if(objectives, [&](const KVO_Victory_Objective& o) { return o.object == object || o.second_object == object; });
}

// ---- evaluation -----------------------------------------------------------------------------

uint8_t KVO_Victory_Conditions::evaluate() {
  // Score records come first so that a team score objective sees this pass's total. The partners'
  // totals are whatever their own last evaluation left.
  for (auto& r : score_records)
    if (r.state != 1 && r.state != 3) update_score_record(r);
  // Failed and void are final: such objectives are not tested again, but they still take part in
  // combine_groups.
  for (auto& o : objectives)
    if (o.state != OBJECTIVE_FAILED && o.state != OBJECTIVE_VOID) evaluate_objective(o);
  combine_groups();
  return victory_state;
}

// Objectives within a group must all be done, while one finished group is enough to win. With
// group 1 {met, void} and group 2 {failed}, the result is met; if every group has a failed member,
// the result is failed.
void KVO_Victory_Conditions::combine_groups() {
  // Without objectives the state is left as it was, since an empty list would otherwise pass as
  // "all groups failed".
  if (objectives.empty()) return;
  victory_state = OBJECTIVE_OPEN;
  std::vector<uint8_t> groups;
  for (const auto& o : objectives)
    if (std::find(groups.begin(), groups.end(), o.group) == groups.end()) groups.push_back(o.group);
  bool all_failed = true;
  for (uint8_t g : groups) {
    bool failed = false, any_met = false, all_done = true;
    for (const auto& o : objectives) {
      if (o.group != g) continue;
      if (o.state == OBJECTIVE_FAILED) failed = true;
      if (o.state == OBJECTIVE_MET) any_met = true;
      if (o.state != OBJECTIVE_MET && o.state != OBJECTIVE_VOID) all_done = false;
    }
    if (failed) continue;
    all_failed = false;
    // Void objectives do not block a group, but they cannot win it alone: {met, void} is won,
    // {void, void} stays open. Such a group also keeps the overall state from becoming failed.
    if (any_met && all_done) {
      victory_state = OBJECTIVE_MET;
      return;
    }
  }
  if (all_failed) victory_state = OBJECTIVE_FAILED;
}

void KVO_Victory_Conditions::evaluate_objective(KVO_Victory_Objective& o) {
  KVO_Player* me = player;
  if (!me) return;
  // Partners are gathered only when the objective allows allies. Otherwise the list is empty and
  // the loops over it below do nothing.
  const std::vector<KVO_Player*> mates = o.allies ? partners() : std::vector<KVO_Player*>{};
  auto base_matches = [&](const KVO_Static_Object* x) { return x->master && x->master->base_id == o.prototype; };
  auto count_living = [&](const KVO_Player* p, bool area) {
    int32_t n = 0;
    if (!p || !p->objects) return n;
    for (const KVO_Static_Object* x : p->objects->listed()) {
      if (!alive(x) || !base_matches(x)) continue;
      if (area && !(x->x >= o.x0 && x->x <= o.x1 && x->y >= o.y0 && x->y <= o.y1)) continue;
      ++n;
    }
    return n;
  };
  switch (o.kind) {
    case OBJECTIVE_CAPTURE: {
      KVO_Static_Object* x = o.second_object;
      // An open capture fails when its object is gone. One already met keeps its state, because
      // later passes find the pointer empty and stop here.
      if (!x || dying(x)) {
        o.second_object = nullptr;
        if (o.state == OBJECTIVE_OPEN) o.state = OBJECTIVE_FAILED;
        break;
      }
      if (o.state == OBJECTIVE_OPEN) {
        if (x->owner == me || std::find(mates.begin(), mates.end(), x->owner) != mates.end()) o.state = OBJECTIVE_MET;
      } else if (o.state == OBJECTIVE_MET) {
        // Holding on is judged more loosely than capturing. To meet the objective, an ally must be
        // a full partner; to keep it, this player's own ally stance toward the new owner is
        // enough. Losing the object reopens the objective and does not fail it.
        const bool kept = o.allies ? x->owner && me->get_diplomacy(x->owner->player_number) == STANCE_ALLY
                                   : x->owner == me;
        if (!kept) o.state = OBJECTIVE_OPEN;
      }
      break;
    }
    case OBJECTIVE_CREATE:
    case OBJECTIVE_CREATE_IN_AREA: {
      const bool area = o.kind == OBJECTIVE_CREATE_IN_AREA;
      // Counted afresh on each pass, so a met objective reopens if units are lost and the count
      // drops below the goal.
      int32_t n = count_living(me, area);
      for (KVO_Player* m : mates) n += count_living(m, area);
      o.state = n >= o.count ? OBJECTIVE_MET : OBJECTIVE_OPEN;
      break;
    }
    case OBJECTIVE_DESTROY:
      // Waits for state 7 exactly, not merely for a dying object. The pointer is dropped at once,
      // so nothing follows it after the objective is met.
      if (o.second_object && o.second_object->state == 7) {
        o.second_object = nullptr;
        o.state = OBJECTIVE_MET;
      }
      break;
    case OBJECTIVE_DESTROY_COUNT: {
      // Once reached, the goal stays met and the tally stops growing.
      if (o.state == OBJECTIVE_MET) break;
      auto dead_of = [&](const KVO_Player* p) {
        int32_t n = 0;
        if (p && p->objects)
          for (const KVO_Static_Object* x : p->objects->listed())
            if (x->state == 7 && x->master && x->master->id == o.prototype) ++n;
        return n;
      };
      // The tally carries over between passes and is saved in amount. With a goal of 5 and 3
      // already tallied, a pass that finds two objects in state 7 brings it to 5 and meets the
      // goal. An object counts in each pass that finds it listed in that state.
      if (o.player) o.amount += dead_of(o.player);
      else
        for (KVO_Player* p : all_players(me))
          if (p != me && me->get_diplomacy(p->player_number) != STANCE_ALLY) o.amount += dead_of(p);
      if (o.amount >= o.count) o.state = OBJECTIVE_MET;
      break;
    }
    case OBJECTIVE_BRING_TO_AREA: {
      KVO_Static_Object* x = o.object;
      if (!x) {
        o.state = OBJECTIVE_VOID;
        break;
      }
      // Death fails an objective that is still open. One already met stays met for this pass, but
      // its pointer is now empty, so the next pass turns it void.
      if (dying(x)) {
        o.object = nullptr;
        if (o.state == OBJECTIVE_OPEN) o.state = OBJECTIVE_FAILED;
        break;
      }
      const bool inside = x->x >= o.x0 && x->x <= o.x1 && x->y >= o.y0 && x->y <= o.y1;
      // Edges belong to the area. The result follows the object: leaving the area reopens the
      // objective.
      o.state = alive(x) && inside ? OBJECTIVE_MET : OBJECTIVE_OPEN;
      break;
    }
    case OBJECTIVE_BRING_TO_OBJECT: {
      KVO_Static_Object *a = o.object, *b = o.second_object;
      if (!a || !b) {
        o.state = OBJECTIVE_VOID;
        break;
      }
      if (dying(a) || dying(b)) {
        o.object = o.second_object = nullptr;
        if (o.state == OBJECTIVE_OPEN) o.state = OBJECTIVE_FAILED;
        break;
      }
      // The reach on each axis is both radii plus 1. Radii of 0.5 and 1.5 allow a distance of up
      // to 3 along x and, separately, along y, so the test is a box and not a circle. An object
      // without a master counts as radius 0.
      const float rx = (a->master ? a->master->x_radius : 0) + (b->master ? b->master->x_radius : 0) + 1;
      const float ry = (a->master ? a->master->y_radius : 0) + (b->master ? b->master->y_radius : 0) + 1;
      o.state = std::fabs(a->x - b->x) <= rx && std::fabs(a->y - b->y) <= ry ? OBJECTIVE_MET
                                                                                                   : OBJECTIVE_OPEN;
      break;
    }
    case OBJECTIVE_ATTRIBUTE: {
      // Own and partners' values are added together and compared anew on each pass, so spending
      // can reopen the objective.
      float sum = me->attribute(o.count);
      for (KVO_Player* m : mates) sum += m->attribute(o.count);
      o.state = sum >= float(o.amount) ? OBJECTIVE_MET : OBJECTIVE_OPEN;
      break;
    }
    case OBJECTIVE_EXPLORE: {
      if (o.state == OBJECTIVE_MET) break;
      // Each player's map is judged alone: two partners with 40 percent each do not meet a goal of
      // 50. Once met, the objective is not tested again.
      auto explored = [&](const KVO_Player* p) {
        return p->visible_map && p->visible_map->get_explored_fraction() * 100.0f >= float(o.amount);
      };
      bool met = explored(me);
      for (KVO_Player* m : mates) met = met || explored(m);
      if (met) o.state = OBJECTIVE_MET;
      break;
    }
    case OBJECTIVE_DESTROY_ALL: {
      // Any listed object of the prototype counts, whatever its state, so a dying one still holds
      // the objective open until it leaves the list.
      auto holds = [&](const KVO_Player* p) {
        if (p && p->objects)
          for (const KVO_Static_Object* x : p->objects->listed())
            if (x->master && x->master->id == o.prototype) return true;
        return false;
      };
      bool any = false;
      if (o.player) any = holds(o.player);
      else
        for (KVO_Player* p : all_players(me))
          if (p != me && me->get_diplomacy(p->player_number) != STANCE_ALLY && holds(p)) any = true;
      o.state = any ? OBJECTIVE_OPEN : OBJECTIVE_MET;
      break;
    }
    case OBJECTIVE_DEFEAT_PLAYER:
      // A missing player leaves the objective open, as it can never be seen to lose.
      o.state = o.player && o.player->game_status == STATUS_LOST ? OBJECTIVE_MET : OBJECTIVE_OPEN;
      break;
    case OBJECTIVE_TEAM_SCORE: {
      // Average of this player and the partners who have victory conditions, by integer division:
      // scores of 300, 100 and 201 give 601 / 3 = 200. The sum is 64-bit so that large totals do
      // not overflow.
      int64_t sum = score_total, n = 1;
      for (KVO_Player* m : mates)
        if (m->victory) sum += m->victory->score_total, ++n;
      o.state = sum / n >= o.amount ? OBJECTIVE_MET : OBJECTIVE_OPEN;
      break;
    }
    default:
      break;
  }
}

void VORSK_Victory_Conditions::evaluate_objective(KVO_Victory_Objective& o) {
  // Handles only research here and passes the other kinds to the base class.
  if (o.kind != OBJECTIVE_RESEARCH) {
    KVO_Victory_Conditions::evaluate_objective(o);
    return;
  }
  auto* p = dynamic_cast<VORSK_Player*>(player);
  // A player of another class fails the cast and leaves the objective open. Nothing here reopens
  // it once it is met.
  if (o.state == OBJECTIVE_OPEN && p && p->research_state_of(o.amount) == RESEARCH_DONE) o.state = OBJECTIVE_MET;
}

void KVO_Victory_Conditions::update_score_record(KVO_Score_Record& r) {
  // Only state 0 is live. A record in state 1 or 2 is settled and keeps the points it has.
  if (r.state != 0) return;
  // Feeds the record's attribute of every rival to f, leaving out this player and player 0. Allies
  // count as rivals here.
  auto others = [&](auto f) {
    for (KVO_Player* q : all_players(player))
      if (q != player && q->player_number != 0) f(q->attribute(r.attribute));
  };
  const float a = player ? player->attribute(r.attribute) : 0.0f;
  int32_t points = r.current_points;
  switch (r.kind) {
    case 0: {
      // Parts of a step earn points: 250.7 with step 100 and 3 points is cut to 250, giving 2.5 *
      // 3 = 7.5, so 7. Kind 4 counts whole steps and would give 6. A zero step or a negative
      // quotient earns nothing.
      r.measured = float(trunc_i(a));
      const float q = r.step ? r.measured / float(r.step) : -1.0f;
      points = r.step == 0 || q < 0 ? 0 : trunc_i(q * float(r.points));
      break;
    }
    case 1:
      // A one-time award for being first to reach step. If a rival is already there, the record
      // closes in state 1 without points; otherwise it pays and closes in state 2.
      if (a >= float(r.step)) {
        bool other = false;
        others([&](float v) { other = other || v >= float(r.step); });
        if (other) {
          r.state = 1;
          return;
        }
        points = r.points;
        r.state = 2;
      }
      break;
    case 2:
    case 5: {
      // Kind 2 rewards the highest value and kind 5 the lowest, in both cases only from step
      // upward. A tie leaves the points where they are: the holder keeps them and a player who
      // merely draws level gains none.
      bool beaten = false, tie = false;
      others([&](float v) {
        if (r.kind == 2 ? v > a : v < a) beaten = true;
        if (v == a) tie = true;
      });
      if (a >= float(r.step) && !beaten) points = tie ? r.current_points : r.points;
      else points = 0;
      break;
    }
    case 3: {
      // Both marks are peaks and never fall, so a later drop in the attribute does not cost the
      // points; only a rival's higher peak does. An equal peak is enough to earn them.
      r.measured = std::max(r.measured, a);
      others([&](float v) { r.second_measured = std::max(r.second_measured, v); });
      if (!(r.second_measured > r.measured)) points = r.points;
      else points = a == r.second_measured ? r.current_points : 0;
      break;
    }
    case 4:
      // Paid on the highest value seen, so spending does not lower the score. The product is taken
      // in 64 bits and then limited, since steps times points can exceed the int32 range.
      r.measured = std::max(r.measured, a);
      points = r.step ? saturate(int64_t(trunc_i(r.measured / float(r.step))) * r.points) : 0;
      break;
    case 7: {
      // Pays for whole steps of the difference: 900 - 350 with step 100 and 10 points is 5 steps,
      // so 50. A negative difference gives 0, not a penalty.
      r.measured = a;
      r.second_measured = player ? player->attribute(r.second_attribute) : 0.0f;
      points = r.step ? std::max(0, saturate(int64_t(trunc_i((r.measured - r.second_measured) / float(r.step))) * r.points)) : 0;
      break;
    }
    default:
      return;
  }
  // The total moves by the change in this record and is not summed again: with 120 in total, a
  // record going from 20 to 35 gives 135. The total must be updated before current_points is
  // overwritten, or the change would always be zero.
  score_total = saturate(int64_t(score_total) + points - r.current_points);
  r.current_points = points;
}

std::string KVO_Victory_Conditions::get_objective_text(const KVO_Victory_Objective& o) const {
  auto name_of = [](const KVO_Static_Object* x) { return x && x->master ? x->master->name : std::string(); };
  auto proto_name = [&](const KVO_Player* p) {
    const KVO_Master_Static_Object* m = p ? p->get_master(o.prototype) : nullptr;
    return m ? m->name : std::string();
  };
  // snprintf cuts longer text to fit and always ends the string. Kinds outside 0 to 9 return an
  // empty text, and an object that has been cleared appears as an empty name.
  char buffer[512];
  buffer[0] = 0;
  switch (o.kind) {
    case 0: std::snprintf(buffer, sizeof buffer, "Capture %s", name_of(o.second_object).c_str()); break;
    case 1: std::snprintf(buffer, sizeof buffer, "Create %d %s", o.count, proto_name(player).c_str()); break;
    case 2: std::snprintf(buffer, sizeof buffer, "Destroy %s", name_of(o.second_object).c_str()); break;
    case 3:
      // Without a named player the prototype is any enemy's: its name from the owner's table.
      std::snprintf(buffer, sizeof buffer, "Destroy %d %s of player %d", o.count,
                    proto_name(o.player ? o.player : player).c_str(), number_of(o.player));
      break;
    case 4:
      std::snprintf(buffer, sizeof buffer, "Bring %s to area (%f, %f) - (%f, %f)", name_of(o.object).c_str(), o.x0, o.y0,
                    o.x1, o.y1);
      break;
    case 5:
      std::snprintf(buffer, sizeof buffer, "Bring %s to %s", name_of(o.object).c_str(), name_of(o.second_object).c_str());
      break;
    case 6: std::snprintf(buffer, sizeof buffer, "aqquire %d of attribute %d", o.amount, o.count); break;
    case 7: std::snprintf(buffer, sizeof buffer, "explore %d percent of the map", o.amount); break;
    case 8:
      std::snprintf(buffer, sizeof buffer, "Create %d %s in area (%f, %f) - (%f, %f)", o.count,
                    proto_name(player).c_str(), o.x0, o.y0, o.x1, o.y1);
      break;
    case 9:
      std::snprintf(buffer, sizeof buffer, "Destroy all %s of player %d", proto_name(o.player ? o.player : player).c_str(),
                    number_of(o.player));
      break;
    default: break;
  }
  return buffer;
}

// ---- saved form -----------------------------------------------------------------------------

void KVO_Victory_Conditions::write(int h) const {
  // The version comes first; the loader uses it to decide which score fields follow. Any change to
  // the order or width of the fields below must be matched in the loading constructor.
  cs::write_f32(h, 2.0f);
  cs::write_i32(h, int32_t(objectives.size()));
  cs::write_u8(h, victory_state);
  for (const auto& o : objectives) {
    cs::write_u8(h, o.kind);
    cs::write_i32(h, o.prototype);
    // The target's current owner goes before the one noted when the objective was added, because
    // the loader searches that player's list for the object. An object that has changed hands is
    // then still found.
    cs::write_i32(h, o.second_object && o.second_object->owner ? o.second_object->owner->player_number
                                                               : number_of(o.player));
    for (float v : {o.x0, o.y0, o.x1, o.y1}) cs::write_f32(h, v);
    cs::write_i32(h, o.count);
    cs::write_i32(h, o.amount);
    // Pointers are saved as object ids, with -1 for none, and looked up again on load.
    cs::write_i32(h, o.object ? o.object->id : -1);
    cs::write_i32(h, o.second_object ? o.second_object->id : -1);
    cs::write_u8(h, o.group);
    cs::write_u8(h, o.allies);
    cs::write_u8(h, o.state);
  }
  cs::write_i32(h, score_total);
  cs::write_i32(h, int32_t(score_records.size()));
  cs::write_i32(h, score_value_a);
  cs::write_i32(h, score_value_b);
  // The reader puts each record at the front: written last first, a saved and loaded game
  // keeps its records in their order, and its next save is the same bytes.
  for (auto it = score_records.rbegin(); it != score_records.rend(); ++it) {
    const KVO_Score_Record& r = *it;
    cs::write_u8(h, r.kind);
    cs::write_u8(h, r.state);
    cs::write_i32(h, r.attribute);
    cs::write_i32(h, r.step);
    cs::write_i32(h, r.points);
    cs::write_i32(h, r.current_points);
    cs::write_u8(h, r.id);
    cs::write_u8(h, r.category);
    cs::write_f32(h, r.measured);
    cs::write_i32(h, r.second_attribute);
    cs::write_f32(h, r.second_measured);
  }
}

// Rebuilds the conditions from the stream. Ids are resolved during the read, so the world's
// players and their objects must already be loaded. The optional map translates saved player
// numbers into those of the new game.
KVO_Victory_Conditions::KVO_Victory_Conditions(KVO_Player* p, int h, const int32_t* map, bool with_version)
    : player(p) {
  // Without a version in the stream it counts as 0, and the score part at the end is not read.
  const float version = with_version ? cs::read_f32(h) : 0.0f;
  const int32_t n = cs::read_i32(h);
  victory_state = cs::read_u8(h);
  // 50 bytes an objective: a count past what a record can hold is damage.
  if (n < 0 || n > (1 << 20)) {
    stream_read_failed = 1;
    return;
  }
  const std::vector<KVO_Player*> players = all_players(p);
  for (int32_t i = 0; i < n && !stream_read_failed; ++i) {
    KVO_Victory_Objective o;
    o.kind = cs::read_u8(h);
    o.prototype = cs::read_i32(h);
    int32_t number = cs::read_i32(h);
    o.x0 = cs::read_f32(h), o.y0 = cs::read_f32(h), o.x1 = cs::read_f32(h), o.y1 = cs::read_f32(h);
    o.count = cs::read_i32(h);
    o.amount = cs::read_i32(h);
    const int32_t object_id = cs::read_i32(h), second_id = cs::read_i32(h);
    o.group = cs::read_u8(h);
    o.allies = cs::read_u8(h);
    o.state = cs::read_u8(h);
    // The object may belong to any player, so all lists are searched. One that cannot be found
    // makes the objective void and not failed, so it does not block its group.
    if (object_id >= 0) {
      for (KVO_Player* q : players)
        if ((o.object = find_in(q, object_id))) break;
      if (!o.object) o.state = OBJECTIVE_VOID;
    }
    // This player's own list is tried first; the list of the saved owner follows below, once the
    // number is translated.
    if (second_id >= 0) o.second_object = find_in(p, second_id);
    if (number >= 0) {
      // Only the low 16 bits of an entry count, read as signed. An entry of 5 turns the player
      // into 5, -1 keeps the saved number, and any other negative value means the player has no
      // place in this game, which voids the objective.
      if (map && number < 9) number = int16_t(map[number] & 0xffff) == -1 ? number : int16_t(map[number] & 0xffff);
      if (number < 0) {
        o.state = OBJECTIVE_VOID;
      } else {
        o.player = p && p->world ? p->world->get_player(number) : nullptr;
        if (!o.second_object && second_id >= 0) o.second_object = find_in(o.player, second_id);
      }
    }
    // A saved id that matched nothing must void the objective here: with an empty pointer, an open
    // capture would fail on the first evaluation and take its group with it.
    if (second_id >= 0 && !o.second_object) o.state = OBJECTIVE_VOID;
    objectives.push_back(o);
  }
  // Version 1 added the total and the records; version 2 added the two score values and each
  // record's second attribute and measure. For version 1 those fields keep their defaults.
  if (version >= 1.0f) {
    score_total = cs::read_i32(h);
    const int32_t records = cs::read_i32(h);
    if (version >= 2.0f) {
      score_value_a = cs::read_i32(h);
      score_value_b = cs::read_i32(h);
    }
    if (records < 0 || records > (1 << 20)) {
      stream_read_failed = 1;
      return;
    }
    for (int32_t i = 0; i < records && !stream_read_failed; ++i) {
      KVO_Score_Record r;
      r.kind = cs::read_u8(h);
      r.state = cs::read_u8(h);
      r.attribute = cs::read_i32(h);
      r.step = cs::read_i32(h);
      r.points = cs::read_i32(h);
      r.current_points = cs::read_i32(h);
      r.id = cs::read_u8(h);
      r.category = cs::read_u8(h);
      r.measured = cs::read_f32(h);
      if (version >= 2.0f) {
        r.second_attribute = cs::read_i32(h);
        r.second_measured = cs::read_f32(h);
      }
      score_records.push_back(r);
    }
    // Each record goes before those read earlier (the file holds them last first); put
    // there one by one, a long list cost its length squared.
    std::reverse(score_records.begin(), score_records.end());
    // A negative total is reset together with the points of every record. Updates only add
    // differences, so clearing the total alone would leave it short by the old points from then
    // on.
    if (score_total < 0) {
      score_total = 0;
      for (auto& r : score_records) r.current_points = 0;
    }
  }
}
