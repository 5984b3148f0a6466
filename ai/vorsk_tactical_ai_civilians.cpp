// The tactical module's civilians: how many explore and how many gather, the gatherer
// records and their spread over the four resources, sending gatherers and explorers, the
// civilians' upkeep, and finding a civilian or a builder for a task.
#include <algorithm>
#include <cmath>

#include "ai/vorsk_main_decision_ai.h"
#include "ai/vorsk_tactical_ai.h"
#include "comm/kvo_command.h"
#include "objects/kvo_static_object.h"
#include "units/unit_ai/unit_ai_module.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"
#include "world/kvo_visible_map.h"

namespace {
constexpr int32_t TOWN_CENTRE = 109, CIVILIAN_CLASS = 58, FARM = 50;
constexpr int32_t ACT_ATTACK = 600, ACT_BUILD = 602, ACT_EXPLORE = 605, ACT_GATHER = 609, ACT_HUNT = 613,
                  ACT_REPAIR = 618;
constexpr int32_t ORDER_BUILD = 702;
// The single-precision hundredth, in double arithmetic: an exact half ends below it and is
// truncated downward.
constexpr double HUNDREDTH = double(0.01f);

float distance_between(float ax, float ay, float bx, float by) {
  return std::sqrt((ax - bx) * (ax - bx) + (ay - by) * (ay - by));
}
UnitAIModule* ai_of(KVO_Static_Object* o) { return o ? o->get_unit_ai() : nullptr; }
// The path need only end within the target's larger radius plus one tile: radii of 1.5 and 1 give
// a reach of 2.5. A target with no master gets a reach of 1. The point is built as x, z, y, height
// second.
bool reachable(KVO_Static_Object* unit, KVO_Static_Object* target) {
  const float reach = target->master ? std::max(target->master->x_radius, target->master->y_radius) + 1.0f : 1.0f;
  const KVO_Object_Vector to{target->x, target->z, target->y};
  return unit->canPath(to, reach, -1, nullptr, -1, -1, 1) != 0;
}
// A living object that can hurt: hunting it wants a band of gatherers.
bool is_dangerous(KVO_Static_Object* o) {
  return o->state == KVO_Static_Object::STATE_ALIVE && o->calculate_damage_to(nullptr) > 0;
}
}  // namespace

// ---- the records -------------------------------------------------------------------------------

VORSK_Tactical_AI::Gatherer_Record* VORSK_Tactical_AI::find_gatherer(int32_t unit) {
  // Used records fill the front of the array, so the scan stops at the count. The pointer leads
  // into the array itself: once remove_gatherer has moved records down it may show another unit's,
  // so look the unit up again after a removal.
  for (int32_t i = 0; i < gatherer_count && i < GATHERER_RECORDS; ++i)
    if (gatherer_records[size_t(i)][G_UNIT] == unit) return &gatherer_records[size_t(i)];
  return nullptr;
}

// A unit that already has a record gets it back unchanged, so calling this twice does no harm. The
// result is null for id -1 and when all records are in use, and callers must check for that.
VORSK_Tactical_AI::Gatherer_Record* VORSK_Tactical_AI::add_gatherer(int32_t unit) {
  if (unit == -1) {
    log_history(int32_t(world_time()), "ERROR adding gatherer id -1.");
    return nullptr;
  }
  if (Gatherer_Record* r = find_gatherer(unit)) return r;
  if (gatherer_count >= GATHERER_RECORDS) return nullptr;
  Gatherer_Record& r = gatherer_records[size_t(gatherer_count++)];
  KVO_Game_World* w = world();
  KVO_Static_Object* o = w ? w->get_object(unit) : nullptr;
  const bool has_target = o && o->get_action_target_id() != -1;
  // Kind, target, gathered amount and quota all start at -1. Since -1 is not below -1, a fresh
  // record never counts as having a quota still to fill.
  r = {unit, -1, -1, -1, -1, has_target && w ? int32_t(w->ai_time_ms()) : 0};
  return &r;
}

// Returns 1 if a record was removed and 0 if the unit had none. The remaining records keep their
// order, but the index of each one behind the removed record drops by one.
int VORSK_Tactical_AI::remove_gatherer(int32_t unit) {
  if (unit == -1) {
    log_history(int32_t(world_time()), "ERROR removing gatherer id -1.");
    return 0;
  }
  for (int32_t i = 0; i < gatherer_count && i < GATHERER_RECORDS; ++i)
    if (gatherer_records[size_t(i)][G_UNIT] == unit) {
      // Used records stay first: the later ones move down.
      for (int32_t j = i; j + 1 < gatherer_count; ++j) gatherer_records[size_t(j)] = gatherer_records[size_t(j + 1)];
      gatherer_records[size_t(--gatherer_count)] = {-1, -1, -1, -1, -1, 0};
      return 1;
    }
  return 0;
}

void VORSK_Tactical_AI::forget_civilian(int32_t unit) {
  explorers.remove(unit);
  remove_gatherer(unit);
}

// Only a load of the record's present kind counts towards the quota. What a unit brings in after
// it was switched to another kind is ignored.
void VORSK_Tactical_AI::add_gathered_amount(int32_t unit, int32_t kind, int32_t amount) {
  if (Gatherer_Record* r = find_gatherer(unit); r && (*r)[G_KIND] == kind) (*r)[G_GATHERED] += amount;
}

// ---- the spread over the resources -------------------------------------------------------------

void VORSK_Tactical_AI::compute_gatherer_targets() {
  // Recounts who gathers what, splits the desired number of gatherers by percentage, then sorts
  // the resources by the result. Choosing a gatherer's next job relies on all three, so this runs
  // again whenever the desired count or a civilian's job has changed.
  gatherers_by_resource = {0, 0, 0, 0};
  KVO_Game_World* w = world();
  int32_t total = 0;
  for (int32_t i = 0; i < gatherer_count && i < GATHERER_RECORDS; ++i) {
    Gatherer_Record& r = gatherer_records[size_t(i)];
    KVO_Static_Object* o = w ? w->get_object(r[G_UNIT]) : nullptr;
    UnitAIModule* ai = ai_of(o);
    if (!ai) continue;
    r[G_TARGET] = ai->get_target_id();
    // A record without a kind has its target refreshed but counts neither in the total nor for a
    // resource.
    if (r[G_KIND] < 0 || r[G_KIND] > 3) continue;
    ++total;
    const int32_t a = ai->get_current_action();
    // A unit given an order in this update counts at once, although its activity may not show it
    // yet. Otherwise the next civilian would see the same gap and be sent to fill it again.
    if (a == ACT_GATHER || a == ACT_HUNT || tasked_this_update.has(r[G_UNIT])) ++gatherers_by_resource[size_t(r[G_KIND])];
  }
  // Food, carbon, metal, nova: the scripts' percentages and their extras.
  static constexpr std::array<int32_t, 4> PERCENT{{117, 120, 119, 118}}, EXTRA{{156, 157, 158, 159}};
  std::array<int32_t, 4> share{};
  for (size_t k = 0; k < 4; ++k) share[k] = get_strategic_number(PERCENT[k]) + get_strategic_number(EXTRA[k]);
  // Rounds to the nearest whole, with exact halves going down: 25 percent of 10 comes to just
  // under 2.5, plus 0.5 is just under 3, and is cut to 2.
  auto part = [&](int32_t n, size_t k) { return int32_t(double(n) * double(share[k]) * HUNDREDTH + 0.5); };
  int32_t sum = 0;
  for (size_t k = 0; k < 4; ++k) sum += desired_gatherers_by_resource[k] = part(total, k);
  // The first split covers the gatherers that have a kind; those still wanted beyond it are split
  // by the same shares. With 10 at work, 16 desired and shares of 50, 25, 25 and 0, the first
  // split gives 5, 2, 2, 0, the missing 7 add 3, 2, 2, 0, and the result is 8, 4, 4, 0.
  if (const int32_t d = desired_gatherer_count - sum; d > 0)
    for (size_t k = 0; k < 4; ++k) desired_gatherers_by_resource[k] += part(d, k);
  resource_order = {0, 1, 2, 3};
  // Sorts the resource numbers so that the one with the most desired gatherers comes first.
  // send_gatherer walks this order when it may pick any kind.
  for (size_t j = 0; j < 4; ++j)
    for (size_t i = j + 1; i < 4; ++i)
      if (desired_gatherers_by_resource[size_t(resource_order[i])] > desired_gatherers_by_resource[size_t(resource_order[j])])
        std::swap(resource_order[i], resource_order[j]);
}

// ---- how many explore and gather ---------------------------------------------------------------

int32_t VORSK_Tactical_AI::land_explorer_count() const {
  // The group list is a ring whose head is group_list itself, so the walk ends on coming back to
  // the head. The head is not a group and is not counted.
  int32_t n = 0;
  for (const AI_Unit_Group* g = group_list.next; g != &group_list; g = g->next)
    if (g->type == AI_Unit_Group::LAND_EXPLORE) n += g->unit_count;
  return n;
}

// Sets the wanted number of explorers, kept in explorers.third, and the wanted number of
// gatherers; task_civilians later moves civilians until the lists match. A lone civilian explores,
// and of two one gathers and one explores, within the caps. A cap of -1 means no limit.
void VORSK_Tactical_AI::distribute_civilians() {
  const int32_t c = civilians.count();
  int32_t& d = explorers.third;
  int32_t& g = desired_gatherer_count;
  const int32_t cap_explorers = get_strategic_number(3), cap_gatherers = get_strategic_number(5);
  auto cap = [](int32_t& v, int32_t limit) {
    if (limit != -1 && limit < v) v = limit;
  };
  if (c == 1) {
    d = 1, g = 0;
  } else if (c == 0 || c == 2) {
    g = 1;
    cap(g, cap_gatherers);
    d = c - g;
    cap(d, cap_explorers);
  } else {
    // Any fraction rounds up, so a small percentage still yields an explorer: 12 percent of 20
    // civilians is 2.4 and gives 3. The factor just below a hundredth keeps whole results from
    // being pushed up: 10 percent of 20 gives 2.
    d = int32_t(std::ceil(double(get_strategic_number(0)) * double(c) * HUNDREDTH));
    const int32_t grouped = land_explorer_count();
    // Explorers in land groups count against the same limit. With a limit of 5 and 3 units in such
    // groups, at most 2 civilians explore.
    if (grouped + d > get_strategic_number(18)) d = get_strategic_number(18) - grouped;
    cap(d, cap_explorers);
    KVO_Player* p = player();
    const int32_t explored = p && p->visible_map ? int32_t(p->visible_map->get_explored_fraction() * 100.0f) : 0;
    const int32_t target = target_players.ids.empty() ? -1 : target_players.ids.front();
    int32_t seen = 0;
    // Only players 1 to 8 are looked up. Without such a target the count of things seen stays 0.
    if (main_ai && target >= 1 && target <= 8)
      seen = main_ai->information_ai.get_all_building_count(target) + main_ai->information_ai.get_other_count(target);
    // Once enough of the map is explored and enough of the target player's things are known,
    // explorers are capped by their own number. If either is lacking, the second threshold of
    // explored map halves them instead, so 5 become 2.
    if (explored >= get_strategic_number(32) && seen > get_strategic_number(145)) cap(d, get_strategic_number(35));
    else if (explored >= get_strategic_number(179)) d = std::max(0, d / 2);
    // Comes after the other limits so that it overrides them; the line below then leaves every
    // civilian to gathering, up to its cap.
    if (no_explorers == 1) d = 0;
    g = c - d;
    cap(g, cap_gatherers);
  }
  compute_gatherer_targets();
}

// ---- choosing civilians ------------------------------------------------------------------------

int VORSK_Tactical_AI::unit_has_activity(int32_t unit, int32_t activity) {
  // A unit that is gone or has no unit AI yields 0 even when asked for activity -1, so a 1 for -1
  // means a unit that exists and is idle.
  KVO_Game_World* w = world();
  UnitAIModule* ai = ai_of(w ? w->get_object(unit) : nullptr);
  return ai && ai->get_current_action() == activity ? 1 : 0;
}

namespace {
// Mode 1 keeps gatherers out, mode 3 keeps explorers out, mode 0 takes anyone, and any other mode
// takes only a civilian that is neither.
bool mode_allows(int mode, bool gatherer, bool explorer) {
  switch (mode) {
    case 0: return true;
    case 1: return !gatherer;
    case 3: return !explorer;
    default: return !gatherer && !explorer;
  }
}
}  // namespace

// The first pass looks for an idle civilian that is neither gatherer nor explorer, whatever the
// mode. Only if there is none does the mode decide who may be taken from a job.
int32_t VORSK_Tactical_AI::find_free_civilian(int mode) {
  auto usable = [&](int32_t id) { return !tasked_this_update.has(id) && is_unit_idle(id); };
  for (int32_t id : civilians.ids)
    if (usable(id) && !find_gatherer(id) && !explorers.has(id)) return id;
  for (int32_t id : civilians.ids)
    if (usable(id) && mode_allows(mode, find_gatherer(id) != nullptr, explorers.has(id))) return id;
  return -1;
}

// Distance matters only in the second pass: an idle civilian without a job is returned at once,
// however far away. Of two equally near, the later wins with tie 0 and the earlier with tie 1; any
// other tie value returns the first one allowed.
int32_t VORSK_Tactical_AI::find_civilian_near(int mode, float x, float y, int tie) {
  KVO_Game_World* w = world();
  auto usable = [&](int32_t id) { return !tasked_this_update.has(id) && is_unit_idle(id); };
  for (int32_t id : civilians.ids)
    if (usable(id) && !find_gatherer(id) && !explorers.has(id)) return id;
  int32_t best = -1;
  float best_d = 0;
  for (int32_t id : civilians.ids) {
    if (!usable(id) || !mode_allows(mode, find_gatherer(id) != nullptr, explorers.has(id))) continue;
    KVO_Static_Object* o = w ? w->get_object(id) : nullptr;
    if (!o) continue;
    const float d = distance_between(o->x, o->y, x, y);
    if (tie != 0 && tie != 1) return id;
    if (best == -1 || d < best_d || (tie == 0 && d == best_d)) best = id, best_d = d;
  }
  return best;
}

// A civilian for a task: the one nearest the command centre, else the first usable one.
int32_t VORSK_Tactical_AI::choose_civilian() {
  KVO_Static_Object* town = main_ai ? main_ai->find_object(-1, TOWN_CENTRE, -1, -1, -1, -1, -1, -1, -1) : nullptr;
  // Mode 0 lets idle gatherers and explorers through, so a caller must check that the civilian
  // returned does not already hold the job being filled.
  return town ? find_civilian_near(0, std::trunc(town->x), std::trunc(town->y), 1) : find_free_civilian(0);
}

// ---- tasking civilians -------------------------------------------------------------------------

bool VORSK_Tactical_AI::out_of_time(uint32_t start, uint32_t budget) const {
  KVO_Game_World* w = world();
  // The unsigned difference stays right when the clock wraps round. Without a world the answer is
  // that time is up, so loops end.
  return !w || w->ai_time_ms() - start >= budget;
}

// Works in slices. While resume_id[0] is -1 a new pass begins by matching the two lists to the
// wanted numbers; otherwise it holds the civilian to go on with. run_step repeats the step until
// it is -1 again.
int32_t VORSK_Tactical_AI::task_civilians(uint32_t start, uint32_t budget) {
  if (civilians.ids.empty()) {
    resume_id[0] = -1;
    return 0;
  }
  KVO_Game_World* w = world();
  if (resume_id[0] == -1) {
    while (explorers.count() < explorers.third) {
      int32_t chosen = choose_civilian();
      // An idle explorer may be the one chosen: it adds no explorer, and asking again would
      // choose it for ever.
      if (explorers.has(chosen)) chosen = -1;
      if (chosen == -1 && gatherer_count > desired_gatherer_count) {
        // A gatherer with empty hands turns explorer.
        KVO_Static_Object* o = main_ai->find_object(-1, -1, CIVILIAN_CLASS, ACT_GATHER, -1, -1, -1, -1, 0);
        if (!o) o = main_ai->find_object(-1, -1, CIVILIAN_CLASS, ACT_HUNT, -1, -1, -1, -1, 0);
        if (o && !explorers.has(o->id)) {
          // The record goes before the unit joins the explorers, so that it is not counted in both
          // jobs.
          remove_gatherer(o->id);
          chosen = o->id;
        }
      }
      if (chosen == -1) break;
      explorers.add(chosen);
    }
    while (explorers.count() > explorers.third) {
      const int32_t id = explorers.ids.front();
      explorers.remove(id);
      order_stop(id, 100);
    }
    while (gatherer_count < desired_gatherer_count) {
      const int32_t chosen = choose_civilian();
      // Likewise an idle gatherer: it adds no gatherer.
      if (chosen == -1 || find_gatherer(chosen) || !add_gatherer(chosen)) break;
    }
    // Set before the time check: if time is up here, the next call skips the matching above and
    // goes straight to the civilians.
    resume_id[0] = civilians.ids.front();
    if (out_of_time(start, budget)) return 0;
  }
  int32_t count = 0;
  // If the remembered civilian has since left the list, the search gives the end, the loop below
  // does not run and the pass closes normally.
  auto at = std::find(civilians.ids.begin(), civilians.ids.end(), resume_id[0]);
  for (size_t i = size_t(at - civilians.ids.begin()); i < civilians.ids.size(); ++i) {
    const int32_t id = civilians.ids[i];
    ++count;
    if (explorers.has(id)) {
      keep_exploring(id, 1);
    } else if (!retask_gatherer(id, start)) {
      add_gatherer(id);
      continue;
    }
    // The counts must be fresh before the next civilian is judged, or several would leave or join
    // the same resource for one vacancy.
    compute_gatherer_targets();
    if (i + 1 >= civilians.ids.size()) break;
    resume_id[0] = civilians.ids[i + 1];
    if (out_of_time(start, budget)) return count;
  }
  (void)w;
  resume_id[0] = -1;
  return count;
}

// ---- one gatherer ------------------------------------------------------------------------------

int VORSK_Tactical_AI::retask_gatherer(int32_t unit, uint32_t) {
  Gatherer_Record* r = find_gatherer(unit);
  KVO_Game_World* w = world();
  KVO_Static_Object* o = w ? w->get_object(unit) : nullptr;
  // These are the only cases that return 0. Every later exit returns 1, even when no site was
  // found and the unit was sent nowhere.
  if (!r || !o || o->container) return 0;
  (*r)[G_CHECK_TIME] = int32_t(w->ai_time_ms());
  UnitAIModule* ai = ai_of(o);
  const int32_t a = ai ? ai->get_current_action() : -1;
  if (a == ACT_ATTACK || a == ACT_BUILD || a == ACT_REPAIR) return 1;
  std::array<int32_t, 4> tried{};
  // A failed kind must be cleared, because send_gatherer puts a record's kind with an unfilled
  // quota before the kind it is asked for and would go on trying the failed one. The record is
  // looked up afresh for each clearing.
  auto clear_kind = [&] {
    if (Gatherer_Record* again = find_gatherer(unit)) (*again)[G_KIND] = (*again)[G_QUOTA] = (*again)[G_GATHERED] = -1;
  };
  auto try_kind = [&](int32_t k) {
    tried[size_t(k)] = 1;
    if (send_gatherer(unit, k, 0, nullptr)) return true;
    clear_kind();
    return false;
  };
  const int32_t kind = (*r)[G_KIND];
  // A unit with a load is not moved to another resource. If idle it is sent back to its own kind,
  // otherwise it carries on.
  if (o->resource_amount > 0) {
    if (a == -1 && kind >= 0 && kind <= 3) try_kind(kind);
    return 1;
  }
  // A move at priority 100, such as move_out_of_footprint gives, and a build order are left to
  // finish.
  if (ai && ((ai->get_current_order() == ORDER_MOVE && ai->get_current_priority() == 100) ||
             ai->get_current_order() == ORDER_BUILD))
    return 1;
  const bool has_kind = kind >= 0 && kind <= 3;
  const bool idle = a == -1;
  // Its kind has no more gatherers than wanted, so a busy unit stays and an idle one is sent to
  // the same kind again. If that send fails, the choice by need below takes over.
  if (has_kind && desired_gatherers_by_resource[size_t(kind)] >= gatherers_by_resource[size_t(kind)]) {
    if (!idle || try_kind(kind)) return 1;
  } else if (has_kind && (*r)[G_GATHERED] < (*r)[G_QUOTA]) {
    // The kind has too many gatherers, but this one fills its quota before it may be moved, which
    // keeps units from swinging between resources at each recount.
    if (!idle || try_kind(kind)) return 1;
  }
  // The kinds by need, the most wanted first.
  std::array<int32_t, 4> need{}, order{{0, 1, 2, 3}};
  for (size_t k = 0; k < 4; ++k) {
    const int32_t wanted = desired_gatherers_by_resource[k];
    // Need is the missing share in percent, not a head count: 1 of 2 gives 50 and beats 6 of 8,
    // which gives 25. A resource nobody is wanted for gets -100, which also avoids dividing by
    // zero.
    need[k] = wanted == 0 ? -100 : (wanted - gatherers_by_resource[k]) * 100 / wanted;
  }
  // Three passes of neighbour swaps are enough to sort four entries.
  for (int pass = 0; pass < 3; ++pass)
    for (size_t i = 0; i + 1 < 4; ++i)
      if (need[size_t(order[i + 1])] > need[size_t(order[i])]) std::swap(order[i], order[i + 1]);
  const bool working = a == ACT_GATHER || a == ACT_HUNT;
  const int32_t now_kind = find_gatherer(unit) ? (*find_gatherer(unit))[G_KIND] : -1;
  for (int32_t k : order) {
    if (tried[size_t(k)] || gatherers_by_resource[size_t(k)] >= desired_gatherers_by_resource[size_t(k)]) continue;
    // The neediest kind still open is the one it already works on, so it is left alone.
    if (k == now_kind && working) return 1;
    tried[size_t(k)] = 1;
    if (send_gatherer(unit, k, 0, nullptr)) return 1;
  }
  const int32_t kind_now = find_gatherer(unit) ? (*find_gatherer(unit))[G_KIND] : -1;
  // The last resort for a unit with no kind or no work: any resource not tried above, full or not,
  // with the short quota that widen 1 brings.
  if (kind_now < 0 || !working) send_gatherer(unit, -1, 1, tried.data());
  return 1;
}

// Finds a site the unit can reach, makes or updates its record, and sends the order; returns 1 if
// it was sent. Kind -1 means any resource, in resource_order and without those flagged in
// exclusions. On a return of 0 for want of a site, the unit's jobs are unchanged.
int VORSK_Tactical_AI::send_gatherer(int32_t unit, int32_t kind, int widen, int32_t* exclusions) {
  KVO_Game_World* w = world();
  KVO_Static_Object* o = w ? w->get_object(unit) : nullptr;
  if (!o || !main_ai) return 0;
  VORSK_Information_AI& info = main_ai->information_ai;
  // An unfilled quota wins over the caller's choice, even over -1, in which case the exclusions
  // are not looked at.
  if (Gatherer_Record* r = find_gatherer(unit); r && (*r)[G_KIND] >= 0 && (*r)[G_GATHERED] < (*r)[G_QUOTA])
    kind = (*r)[G_KIND];
  KVO_Static_Object* site = nullptr;
  int32_t x = 0, y = 0, drop = -1;
  if (kind == -1) {
    for (int32_t k : resource_order) {
      if (exclusions && exclusions[k]) continue;
      const int32_t id = info.find_resource_site(k, unit, x, y, drop, nullptr, 0);
      KVO_Static_Object* s = id != -1 ? w->get_object(id) : nullptr;
      if (!s) continue;
      if (reachable(o, s)) {
        site = s, kind = k;
        break;
      }
      // With a free choice only one site per resource is tried: an unreachable one is marked and
      // the next resource has its turn.
      info.mark_resource_site(k, id, k == 0 ? 2 : 5);
    }
  } else if (kind >= 0 && kind <= 3) {
    std::vector<int32_t> refused;
    // For a fixed kind up to five sites are tried. Those out of reach are marked and passed back
    // to the search as refused; running out of sites ends it at once.
    for (int attempt = 0; attempt < 5 && !site; ++attempt) {
      const int32_t id = info.find_resource_site(kind, unit, x, y, drop, refused.data(), int32_t(refused.size()));
      KVO_Static_Object* s = id != -1 ? w->get_object(id) : nullptr;
      if (!s) return 0;
      if (reachable(o, s)) {
        site = s;
        break;
      }
      info.mark_resource_site(kind, id, kind == 0 ? 2 : 15);
      refused.push_back(id);
    }
  }
  if (!site) return 0;
  explorers.remove(unit);
  Gatherer_Record* r = add_gatherer(unit);
  if (!r) return 0;
  // The kind is 0 to 3 here, because both branches that set a site ensure it. Counting the unit
  // now shows the place as taken before the next recount.
  ++gatherers_by_resource[size_t(kind)];
  tasked_this_update.add(unit);
  int32_t quota = 0;
  if (widen == 1) {
    // The fallback job gets a quota of only 10, so the unit can soon be moved to a resource that
    // is short.
    quota = 10;
  } else if (get_strategic_number(203) == 1) {
    const int32_t c = site->master ? site->master->unit_class : -1;
    if (site->master && site->master->id == FARM) quota = 50;
    else if (c == 27 || kind == 0) quota = int32_t(site->resource_amount);
    else quota = kind == 1 ? 75 : 50;
  } else {
    quota = std::min(get_strategic_number(148), get_strategic_number(149));
  }
  (*r)[G_KIND] = kind, (*r)[G_GATHERED] = 0, (*r)[G_QUOTA] = quota;
  if (w->command) w->command->send_order_units(player_number, &unit, 1, site->id, site->x, site->y, 0);
  if (history_open())
    log_history(int32_t(world_time()), "Gatherer " + std::to_string(unit) + " sent to " +
                                           VORSK_Resource_AI::resource_type_name(kind) + " site " +
                                           std::to_string(site->id) + ".");
  // This unit is already one of the band, hence one less: a setting of 4 calls 3 more. It was
  // marked as tasked above, so it is not picked a second time.
  if (is_dangerous(site)) send_gatherers_to(get_strategic_number(204) - 1, site->id);
  if (site->master && site->master->id == FARM) info.farms_taken.add(site->id);
  return 1;
}

// Takes an index into the records, not a unit id. Usable means on food or without a kind, not yet
// tasked in this update, not already after something dangerous, and less than 10 tiles away.
int VORSK_Tactical_AI::gatherer_usable_near(int32_t record, KVO_Static_Object* o) {
  if (record < 0 || record >= gatherer_count || !o) return 0;
  const Gatherer_Record& r = gatherer_records[size_t(record)];
  if (r[G_KIND] != 0 && r[G_KIND] != -1) return 0;
  KVO_Game_World* w = world();
  KVO_Static_Object* u = w ? w->get_object(r[G_UNIT]) : nullptr;
  UnitAIModule* ai = ai_of(u);
  if (!ai || tasked_this_update.has(u->id)) return 0;
  if (KVO_Static_Object* t = w->get_object(ai->get_target_id()); t && is_dangerous(t)) return 0;
  return distance_between(u->x, u->y, o->x, o->y) < 10.0f ? 1 : 0;
}

int32_t VORSK_Tactical_AI::count_gatherers_near(KVO_Static_Object* o) {
  int32_t n = 0;
  for (int32_t i = 0; i < gatherer_count; ++i) n += gatherer_usable_near(i, o);
  return n;
}

// Sends up to count usable gatherers, fewer if not enough are near. Their records keep kind and
// quota; only the order and the tasked mark are new.
void VORSK_Tactical_AI::send_gatherers_to(int32_t count, int32_t target) {
  KVO_Game_World* w = world();
  KVO_Static_Object* t = w ? w->get_object(target) : nullptr;
  if (!t) return;
  for (int32_t i = 0; i < gatherer_count && count > 0; ++i) {
    if (!gatherer_usable_near(i, t)) continue;
    int32_t unit = gatherer_records[size_t(i)][G_UNIT];
    if (w->command) w->command->send_order_units(player_number, &unit, 1, target, t->x, t->y, 0);
    tasked_this_update.add(unit);
    --count;
  }
}

// ---- explorers ---------------------------------------------------------------------------------

int VORSK_Tactical_AI::find_explore_point(int32_t unit, float& px, float& py) {
  KVO_Game_World* w = world();
  KVO_Static_Object* o = w ? w->get_object(unit) : nullptr;
  if (!o || !main_ai) return 0;
  VORSK_Information_AI& info = main_ai->information_ai;
  KVO_Static_Object* centre = main_ai->find_object(-1, TOWN_CENTRE, -1, -1, -1, -1, -1, -1, -1);
  auto ask_information_ai = [&] {
    int32_t tx = 0, ty = 0;
    if (!info.find_explore_target(unit, int32_t(o->x), int32_t(o->y), tx, ty)) return 0;
    px = float(tx), py = float(ty);
    return 1;
  };
  if (!centre || !w->map) return ask_information_ai();
  const int32_t cx = int32_t(centre->x), cy = int32_t(centre->y), zone = o->get_current_zone();
  static constexpr int8_t DIRS[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
  int32_t best_x = -1, best_y = -1;
  float best_d = 0;
  // Tries 24 points around the centre, eight directions at three distances, and keeps the one
  // nearest the unit. With the centre at 50, 60, the first direction at distance 10 gives 40, 50.
  for (int32_t d : {10, 15, 20})
    for (const auto& dir : DIRS) {
      const int32_t x = cx + dir[0] * d, y = cy + dir[1] * d;
      if (x < 0 || y < 0 || x >= w->map->width || y >= w->map->height) continue;
      if (info.is_tile_open(x, y)) continue;
      // A point in another zone than the unit's own is passed over.
      if (o->get_zone(float(x), float(y)) != zone) continue;
      const float dist = distance_between(o->x, o->y, float(x), float(y));
      if (best_x == -1 || dist < best_d) best_x = x, best_y = y, best_d = dist;
    }
  if (best_x == -1) return ask_information_ai();
  // The tile is marked when it is chosen, before the unit has got there.
  info.mark_tile_explored(best_x, best_y);
  px = float(best_x), py = float(best_y);
  return 1;
}

// The order goes out even when no point was found, with both coordinates at -1. The unit counts as
// tasked in this update whether or not the order is accepted.
int VORSK_Tactical_AI::order_explore(int32_t unit, int make_explorer) {
  tasked_this_update.add(unit);
  if (make_explorer == 1) {
    explorers.add(unit);
    remove_gatherer(unit);
  }
  float x = -1.0f, y = -1.0f;
  if (!find_explore_point(unit, x, y)) x = y = -1.0f;
  KVO_Player* p = player();
  return p && p->send_unit_ai_orders(player_number, unit, ORDER_EXPLORE, -1, -1, x, y, -1.0f, 1.0f, 1, 0, 1) ? 1 : 0;
}

int VORSK_Tactical_AI::keep_exploring(int32_t unit, int make_explorer) {
  if (tasked_this_update.has(unit)) return 0;
  KVO_Game_World* w = world();
  KVO_Static_Object* o = w ? w->get_object(unit) : nullptr;
  UnitAIModule* ai = ai_of(o);
  const int32_t a = ai ? ai->get_current_action() : -1;
  if (a == ACT_ATTACK || a == ACT_HUNT || a == ACT_BUILD || a == ACT_REPAIR) return 1;
  // The unit AI keeps the exploring activity after its point is reached: only a live
  // explore order is still busy.
  if (a == ACT_EXPLORE && ai->get_current_order() == ORDER_EXPLORE) return 1;
  // A unit carrying something is not sent exploring, so its load is not taken along.
  if (o && o->resource_amount > 0) return 0;
  if (ai && ((ai->get_current_order() == ORDER_MOVE && ai->get_current_priority() == 100) ||
             ai->get_current_order() == ORDER_BUILD || ai->has_queued_order(ORDER_EXPLORE)))
    return 0;
  return order_explore(unit, make_explorer);
}

// ---- upkeep ------------------------------------------------------------------------------------

void VORSK_Tactical_AI::upkeep_civilians() {
  KVO_Game_World* w = world();
  KVO_Player* p = player();
  if (!w || !p || !main_ai) return;
  // The loop runs over a copy, so changes to the civilians made along the way cannot upset it.
  for (int32_t id : std::vector<int32_t>(civilians.ids)) {
    if (tasked_this_update.has(id)) continue;
    KVO_Static_Object* o = w->get_object(id);
    UnitAIModule* ai = ai_of(o);
    if (!ai) continue;
    // A civilian standing still with a load goes to the nearest drop site, or is stopped if there
    // is none.
    if (o->get_speed() == 0 && o->resource_amount > 0 && !o->get_command_flag() && o->get_action_state() <= 2) {
      int32_t drop = -1;
      main_ai->information_ai.nearest_drop_site(o, true, drop);
      if (KVO_Static_Object* site = drop != -1 ? w->get_object(drop) : nullptr) {
        p->send_order_object(o, site, site->x, site->y);
        tasked_this_update.add(id);
      } else {
        order_stop(id, 100);
      }
    } else if (ai->get_current_order() == ORDER_ATTACK) {
      KVO_Static_Object* t = w->get_object(ai->get_target_id());
      if (!t || t->state >= KVO_Static_Object::STATE_DYING) order_stop(id, 100);
    }
  }
  // Each entry is looked at once: after a removal the one that moved into its place is next.
  for (KVO_Id_Array* list : {&civilians, &soldiers, &boats, &air_units})
    for (size_t i = 0; i < list->ids.size();) {
      const int32_t id = list->ids[i];
      KVO_Static_Object* o = w->get_object(id);
      if (!o || o->hit_points < 1.0f || !o->get_unit_ai()) {
        remove_own_unit(id);
        // If the removal left the id in this list it is erased here; otherwise the loop, which
        // does not step on after a removal, would meet it for ever.
        if (i < list->ids.size() && list->ids[i] == id) list->ids.erase(list->ids.begin() + std::ptrdiff_t(i));
        continue;
      }
      ++i;
    }
}

// Moves only an idle unit; one with any activity, or without a unit AI, gives 0.
int VORSK_Tactical_AI::move_out_of_footprint(int32_t unit, float x0, float y0, float x1, float y1) {
  KVO_Game_World* w = world();
  KVO_Static_Object* o = w ? w->get_object(unit) : nullptr;
  if (!o || unit_has_activity(unit, -1) == 0) return 0;
  const float mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
  // The corners and side middles of a box two tiles wider on each side: a footprint from 10, 10 to
  // 14, 14 gives corners at 8 and 16 and middles at 12. The nearest point where the unit can stand
  // is taken.
  const float points[8][2] = {{x0 - 2, y0 - 2}, {mx, y0 - 2}, {x1 + 2, y0 - 2}, {x1 + 2, my},
                              {x1 + 2, y1 + 2}, {mx, y1 + 2}, {x0 - 2, y1 + 2}, {x0 - 2, my}};
  int best = -1;
  float best_d = 0;
  for (int i = 0; i < 8; ++i) {
    if (!o->can_be_placed_at(points[i][0], points[i][1])) continue;
    const float d = distance_between(o->x, o->y, points[i][0], points[i][1]);
    if (best == -1 || d < best_d) best = i, best_d = d;
  }
  if (best == -1) return 0;
  KVO_Player* p = player();
  // Priority 100 is what retask_gatherer and keep_exploring look for, so neither interrupts this
  // move.
  return p && p->send_unit_ai_orders(player_number, unit, ORDER_MOVE, -1, -1, points[best][0], points[best][1], 1.0f,
                                     1.0f, 1, 0, 100)
             ? 1
             : 0;
}
