// The tactical module's update cycle: 24 steps run in turn within the world's AI time
// budget, spread over as many world steps as they need, and the builders' steps of it.
#include <algorithm>
#include <cmath>

#include "ai/vorsk_main_decision_ai.h"
#include "ai/vorsk_tactical_ai.h"
#include "objects/kvo_static_object.h"
#include "units/unit_ai/unit_ai_module.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_static_object.h"
#include "world/vorsk_player.h"

namespace {
constexpr int32_t STEPS = 24, LAST_STEP = 23, MONUMENT = 276, ACT_BUILD = 602, ACT_REPAIR = 618,
                  ORDER_REPAIR = 718;
constexpr const char* STEP_NAMES[19] = {"Setup SolGroups",
                                        "Eval CivDist",
                                        "Task Civs",
                                        "Setup BoatGroups",
                                        "Fill BoatGroups",
                                        "Task Boats",
                                        "Fill SolGroups",
                                        "Task IdleSol",
                                        "Task ActSol",
                                        "Check For Enemy Things In My Town",
                                        "Forward Builders",
                                        "Help Build",
                                        "Repair",
                                        "New Builds",
                                        "Open Builds",
                                        "Open Tasks",
                                        "Relic Gathering",
                                        "Gather Defense Units",
                                        "Buildlist Updating"};
}  // namespace

const char* VORSK_Tactical_AI::step_name(int32_t step) {
  // The bound is the size of the name table, not of the cycle, so an index from 19 up gives
  // "Invalid" instead of reading past the table.
  return step >= 0 && step < 19 ? STEP_NAMES[step] : "Invalid";
}

const char* VORSK_Tactical_AI::update_step_name() const { return step_name(current_step); }

// Runs steps until the budget is spent or the cycle ends. current_step outlives the call, so the
// next one goes on where this one stopped. Every way out first charges the time used to the
// world's allowance.
int VORSK_Tactical_AI::run_update_cycle() {
  KVO_Game_World* w = world();
  if (!w) return 1;
  // A negative allowance is raised to 0 before the conversion; as an unsigned number it would be a
  // huge budget.
  const uint32_t budget = uint32_t(std::max(0, w->ai_allowance));
  const uint32_t start = w->ai_time_ms();
  auto time_step = [&](uint32_t step_start, uint32_t now) {
    last_step_ms = int32_t(now - step_start);
    timing_sum_ms += last_step_ms;
    // The average is renewed once every 20 steps and the sums start over. It is a whole number: 50
    // ms over 20 steps gives 2.
    if (++timing_sample_count >= 20) {
      average_step_ms = timing_sum_ms / timing_sample_count;
      timing_sample_count = 0, timing_sum_ms = 0;
    }
  };
  if (budget == 0) {
    w->consume_ai_allowance(w->ai_time_ms() - start);
    return 1;
  }
  for (;;) {
    const uint32_t step_start = w->ai_time_ms();
    // The last step does no work of its own. It resets the cycle before passing the turn on, so
    // this module's next run begins at step 0.
    if (current_step == LAST_STEP) {
      // The end of the cycle: the turn goes to the next computer player.
      const uint32_t now = w->ai_time_ms();
      w->consume_ai_allowance(now - start);
      time_step(step_start, now);
      current_step = 0;
      w->pass_ai_token(3);
      return 1;
    }
    // An index outside the cycle never reaches run_step. When run_step returns false the index
    // stays, and the same step runs again, in this call if time is left or else in the next.
    const bool advance = current_step < 0 || current_step >= STEPS || run_step(current_step, start, budget);
    const uint32_t now = w->ai_time_ms();
    time_step(step_start, now);
    if (advance) ++current_step;
    // A step index past the cycle only advances; one below it starts the cycle again.
    if (current_step < 0 || current_step > LAST_STEP) current_step = current_step < 0 ? 0 : LAST_STEP;
    // The time is checked after a step, so each call with a budget runs at least one, and a long
    // step may overrun the budget.
    if (now - start >= budget) break;
  }
  w->consume_ai_allowance(w->ai_time_ms() - start);
  return 1;
}

// Returns whether the step is finished. Steps that work in slices report this through their
// resume_id, where -1 means nothing is left to go on with. The order of the cases has no meaning:
// the step number sets the sequence, so civilians are spread in step 2 before step 3 tasks them.
bool VORSK_Tactical_AI::run_step(int32_t step, uint32_t start, uint32_t budget) {
  const uint32_t now = world_time();
  const bool armed = !boats.ids.empty() || !soldiers.ids.empty() || !class45_units.ids.empty();
  switch (step) {
    case 0:
      setup_land_groups();
      return true;
    case 1:
      setup_air_groups();
      return true;
    case 4:
      if (!boats.ids.empty()) setup_boat_groups();
      return true;
    case 5:
      if (!boats.ids.empty()) fill_boat_groups();
      return true;
    case 6:
      if (!boats.ids.empty()) task_boat_groups();
      return true;
    case 10:
      if (!air_units.ids.empty()) fill_air_groups();
      return true;
    case 11:
      if (air_units.ids.empty()) return true;
      task_air_groups(start, budget);
      return resume_id[3] == -1;
    case 12:
      if (air_units.ids.empty()) return true;
      advance_air_groups(start, budget);
      return resume_id[4] == -1;
    case 7:
      if (armed) fill_land_groups();
      return true;
    case 8:
      if (!armed) return true;
      task_active_groups(start, budget);
      return resume_id[1] == -1;
    case 9:
      if (!armed) return true;
      advance_group_actions(start, budget);
      return resume_id[2] == -1;
    case 2:
      if (!civilians.ids.empty()) distribute_civilians();
      return true;
    case 3:
      // No civilian is tasked until the world time has passed 5000.
      if (now <= 5000) return true;
      task_civilians(start, budget);
      return resume_id[0] == -1;
    case 14:
      form_gathering_expeditions();
      form_building_expeditions();
      manage_forward_builders();
      return true;
    case 15:
      // Helping and repairing wait for the same moment as new buildings: time 90000 or the end of
      // the first exploration, whichever comes first.
      if (now >= 90000 || initial_exploration_done()) help_build();
      return true;
    case 16:
      if (now >= 90000 || initial_exploration_done()) repair_buildings();
      return true;
    case 13:
      // The town check once, then the defenders' pass, sliced over as many turns as it takes.
      if (step13_started == 0) {
        // The flag stays set while defend_town needs more turns, so the builders are repelled and
        // the values reset only once per cycle. It is cleared when the pass is done.
        step13_started = 1;
        step13_values = {0.0f, 0.0f};
        repel_enemy_builders();
      }
      if (!defend_town(start, budget)) return false;
      step13_started = 0;
      return true;
    case 17:
      // This step only begins a search for a place and is finished at once. A search still open is
      // carried on by the next step, which repeats until none is in progress.
      start_new_build(start);
      return true;
    case 18:
      return continue_placement(start);
    case 19:
      upkeep_civilians();
      choose_trade_resources();
      release_garrisons();
      return true;
    case 20:
      form_support_groups();
      form_relic_carrier_groups();
      return true;
    case 21:
      if (get_strategic_number(232) == 1) gather_defense_units();
      return true;
    case 22:
      refresh_wall_lines();
      return true;
    default:
      return true;
  }
}

// ---- builders ----------------------------------------------------------------------------------

void VORSK_Tactical_AI::help_build() {
  KVO_Game_World* w = world();
  if (!w || !main_ai) return;
  int32_t c6 = 0;
  // Counts all civilians now building and, in c6, those whose site is of class 6.
  int32_t n = count_builders(&c6);
  auto someone_builds = [&](int32_t site) {
    for (int32_t id : civilians.ids) {
      KVO_Static_Object* o = w->get_object(id);
      UnitAIModule* ai = o ? o->get_unit_ai() : nullptr;
      if (ai && ai->get_current_action() == ACT_BUILD && ai->get_target_id() == site) return true;
    }
    return false;
  };
  // Goes over a copy of the ids, since order_build may have a site deleted. At most one builder is
  // sent per call, and when an order fails the next site is tried.
  for (int32_t id : std::vector<int32_t>(main_ai->information_ai.own_ids.ids)) {
    if (n >= get_strategic_number(4)) return;
    KVO_Static_Object* site = w->get_object(id);
    if (!site || !site->master || site->state != KVO_Static_Object::STATE_BUILDING) continue;
    const bool class6 = site->master->unit_class == 6;
    // A site normally gets help only if nobody builds it, and class 6 sites share two builders at
    // most. The MONUMENT type is exempt from both, so several workers can join it.
    if (site->master->id != MONUMENT && (someone_builds(id) || (class6 && c6 >= 2))) continue;
    const int32_t builder = find_builder_near(std::trunc(site->x), std::trunc(site->y));
    if (builder != -1 && order_build(builder, id)) {
      last_build_time = int32_t(w->time);
      if (class6) ++c6;
      return;
    }
  }
}

void VORSK_Tactical_AI::repair_buildings() {
  KVO_Game_World* w = world();
  if (!w || !main_ai) return;
  int32_t c6 = 0;
  // Repairs are held to the same limit of builders as new work, unless one of the two flags lifts
  // it.
  if (!(count_builders(&c6) < get_strategic_number(4) || build_flag_a || build_flag_b)) return;
  KVO_Static_Object* b = build_flag_b == 1 ? main_ai->find_most_damaged(18, MONUMENT, 1) : nullptr;
  // Each further search runs only if those before it found nothing, so their order is the order of
  // preference.
  if (!b) b = main_ai->find_most_damaged(-1, 82, 0);
  if (!b) b = main_ai->find_most_damaged(-1, 104, 0);
  if (!b || b->state != KVO_Static_Object::STATE_ALIVE) return;
  for (int32_t id : civilians.ids) {
    KVO_Static_Object* o = w->get_object(id);
    UnitAIModule* ai = o ? o->get_unit_ai() : nullptr;
    // One repairer at a time: if a civilian is already on this building, nobody else is sent.
    if (ai && ai->get_current_action() == ACT_REPAIR && ai->get_target_id() == b->id) return;
  }
  const int32_t unit = find_builder_near(std::trunc(b->x), std::trunc(b->y));
  if (unit != -1) order_repair(unit, b->id);
}

// Returns 1 only if the order was accepted. On 0 the caller may try another site, though the
// builder may by then be marked as tasked.
int VORSK_Tactical_AI::order_build(int32_t builder, int32_t site_id) {
  KVO_Game_World* w = world();
  KVO_Static_Object* b = w ? w->get_object(builder) : nullptr;
  KVO_Static_Object* site = w ? w->get_object(site_id) : nullptr;
  KVO_Player* p = player();
  if (!b || !site || !p) return 0;
  const float reach = site->master ? std::max(site->master->x_radius, site->master->y_radius) + 1.0f : 1.0f;
  const KVO_Object_Vector at{site->x, site->z, site->y};
  if (!b->canPath(at, reach, -1, nullptr, -1, -1, 1) && !reachable_by_transport(b, at, reach)) {
    // A site no builder can reach, even carried, is given up, unless it is one the player
    // cannot do without.
    auto* vp = dynamic_cast<VORSK_Player*>(p);
    if (vp && site->master && site->master->id != MONUMENT && site->master->unit_class != 6)
      vp->send_delete_command(site);
    return 0;
  }
  // Marked before the check below, so a builder that turns out to be busy is not offered again by
  // find_builder_near in this update.
  tasked_this_update.add(builder);
  if (UnitAIModule* ai = b->get_unit_ai()) {
    const int32_t a = ai->get_current_action();
    KVO_Static_Object* t = w->get_object(ai->get_target_id());
    // A worker that is fighting, or hunting prey still alive, is not called away. Once the prey is
    // dead it may be taken.
    if (a == 600 || (a == 613 && t && t->state == KVO_Static_Object::STATE_ALIVE)) return 0;
  }
  const float dx = b->x - site->x, dy = b->y - site->y;
  return p->send_unit_ai_orders(player_number, builder, 702, site_id, -1, site->x, site->y, site->z, 1.0f, 1, 0,
                                distance_priority(std::sqrt(dx * dx + dy * dy)))
             ? 1
             : 0;
}

// Unlike order_build, this tries no transport: a target that cannot be reached on the unit's own
// way gives 0, and the unit is left unmarked and free for other work.
int VORSK_Tactical_AI::order_repair(int32_t unit, int32_t target) {
  KVO_Game_World* w = world();
  KVO_Static_Object* u = w ? w->get_object(unit) : nullptr;
  KVO_Static_Object* t = w ? w->get_object(target) : nullptr;
  KVO_Player* p = player();
  if (!u || !t || !p || !u->canPath(KVO_Object_Vector{t->x, t->z, t->y}, 1.0f, -1, nullptr, -1, -1, 1)) return 0;
  tasked_this_update.add(unit);
  const float dx = u->x - t->x, dy = u->y - t->y;
  return p->send_unit_ai_orders(player_number, unit, ORDER_REPAIR, target, -1, t->x, t->y, t->z, 1.0f, 1, 0,
                                distance_priority(std::sqrt(dx * dx + dy * dy)))
             ? 1
             : 0;
}
