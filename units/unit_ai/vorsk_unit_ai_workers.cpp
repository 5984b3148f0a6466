// The working units' AIs: workers (class 58) that go on to the next resource, prey, site or
// herd when a job ends and that fight nature back but run from soldiers; traders and fishing
// boats (12, 45), builder machines (14) and transports (17, 59), which run from attackers.
#include <algorithm>
#include <cmath>
#include <vector>

#include "objects/kvo_static_object.h"
#include "units/unit_ai/vorsk_unit_ai.h"
#include "units/unit_ai/vorsk_unit_ai_rules.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"

using namespace vorsk_ai;

namespace {

// The nearest own object still being built, of the classes a builder raises; the builder
// goes to build it (3), else walks back towards its old site when that lies far. A computer
// player's builder then tells itself the building is done, so its player finds it new work.
int search_building_site(UnitAIModule& ai) {
  KVO_Static_Object* u = ai.owner;
  int32_t best = -1;
  float best_d = 9999.0f;
  // On equal distances the class earlier in this list wins, because a later one has to be strictly
  // nearer. The starting value of 9999 also shuts out a site at that distance or beyond.
  for (int32_t c : {18, 6, 8, 10, 9, 7}) {
    float d = 0;
    const int32_t id = ai.find_target(c, 3, 0, -1, -1, &d);
    if (id != -1 && d < best_d) {
      best = id;
      best_d = d;
    }
  }
  // Without a reachable site the builder walks back if its old target point is more than 4 tiles
  // off. A reachable site that build accepts returns 3; one that build refuses goes straight on to
  // the notice below, with no walk.
  if (best == -1 || u->canPath(best, 0.1f, nullptr, -1, -1, 0) != 1) {
    if (u->distance_to_point(ai.target_x, ai.target_y) > 4.0f)
      ai.move_to(ai.target_x, ai.target_y, ai.target_z, 1.0f, 1, 0);
  } else if (ai.build(best, 1)) {
    return 3;
  }
  if (is_computer(u)) u->notify(u->id, u->id, NOTICE_DONE, 602, 0, 0);
  return 2;
}

// The next step of exploring: 3 when the unit walks on to a new open tile.
bool explore_on(UnitAIModule& ai) {
  float x = 0, y = 0;
  if (!ai.find_open_tile(x, y, 1)) return false;
  // The point is recorded before the order is given, so it stays on the visited list even when
  // explore refuses and the result is false.
  ai.add_visited_point(x, y);
  return ai.explore(int32_t(x), int32_t(y), 1) != 0;
}

// The attack reaction of the units that run (traders, boats, builder machines).
int run_from_attack(UnitAIModule& ai, const Unit_Notice_Record& n, uint32_t elapsed) {
  // With a dodge percentage of 30, a roll below 30 ignores the shot and returns 2. A plain
  // NOTICE_ATTACKED skips the roll.
  if (n.code == NOTICE_ATTACKED_FROM_RANGE && percent_roll() < dodge_percent(ai.owner)) return 2;
  // Looked up before begin_attack_reaction runs, so it tells whether the sender was on the list
  // when the notice came. A human player's unit passes true below for a new attacker, a computer
  // player's unit for old ones too.
  const bool known = std::find(ai.attackers.begin(), ai.attackers.end(), n.sender) != ai.attackers.end();
  const bool computer = is_computer(ai.owner);
  const int r = begin_attack_reaction(ai, n, elapsed, !known || computer);
  if (r != -1) return r;
  // A human player's unit keeps to an order it has and does not run; a computer player's unit runs
  // whatever its order.
  if (!computer && ai.current_order != -1) return 2;
  // A unit already moving leaves its queue and order as they are and just flees. For the others
  // the order is queued first, while it is still the current one, and then ended.
  if (ai.current_activity != ACTIVITY_MOVE) {
    queue_present_order(ai);
    ai.end_order(1);
  }
  ai.flee(1, -1);
  return 3;
}

bool is_attack_code(int32_t code) { return code == NOTICE_ATTACKED || code == NOTICE_ATTACKED_FROM_RANGE; }

// Traders and boats, and builder machines when their player has nothing to say: a human
// player's stays; a computer player's keeps away from whatever it sees.
int keep_clear(UnitAIModule& ai) {
  if (!is_computer(ai.owner)) return 5;
  // The result 6 means a move away was started, 5 that there was nothing to keep away from.
  KVO_Static_Object* o = ai.get_object(ai.find_target(-1, -1, -1, -1, -1, nullptr));
  if (!o) return 5;
  move_away_from(ai, o, 7.0f);
  return 6;
}

}  // namespace

// ---- workers ---------------------------------------------------------------------------------

int VORSK_UnitAI_Class58::is_special_class(int32_t c) { return one_of(c, {4, 5, 27, 29, 30, 31}); }
int VORSK_UnitAI_Class58::accepts_order(int32_t o) { return o == 705 || o == ORDER_GATHER || o == 713; }

// Null and classes 21 and 28 are refused before the general test is asked, so that test cannot let
// them through.
int VORSK_UnitAI_Class58::can_target(KVO_Static_Object* o) {
  if (!o || one_of(class_of(o), {21, 28})) return 0;
  return UnitAIModule::can_target(o);
}

// Targets of classes 4, 5 and 31 become a hunt, so the counter-attack in handle_notification turns
// into one too when such an animal strikes. An id with no object behind it goes to the general
// attack.
int VORSK_UnitAI_Class58::attack(int32_t target, int force) {
  KVO_Static_Object* o = get_object(target);
  if (o && one_of(class_of(o), {4, 5, 31})) return hunt(target, force);
  return UnitAIModule::attack(target, force);
}

int VORSK_UnitAI_Class58::flee(int force, int32_t attacker) { return UnitAIModule::flee(force, attacker); }

// Classes 23, 24 and 25 share kind 2 and so count as the same resource. A class without a kind,
// such as 7, gives -1.
int32_t VORSK_UnitAI_Class58::get_gather_kind(int32_t c) {
  switch (c) {
    case 23: case 24: case 25: return 2;
    case 27: return 1;
    case 29: return 4;
    case 30: return 3;
    case 31: return 0;
    default: return -1;
  }
}

int VORSK_UnitAI_Class58::update_order() {
  // An attack order whose target is gone would otherwise stay current with nothing to attack.
  if (current_order == ORDER_ATTACK && target_id == -1) end_order(0);
  return 9;
}

int VORSK_UnitAI_Class58::class_operation(int32_t target, int force) {
  // Without force, a worker already on activity 632 is left alone, so repeated calls do not
  // restart it.
  if (!force && current_activity == 632) return 0;
  // The command has to be accepted before the action and target change; a refusal leaves the
  // worker's state as it was.
  if (!herd_command(owner, target, force)) return 0;
  set_current_action(632);
  KVO_Static_Object* o = get_object(target);
  if (o) set_target(target, class_of(o), o->x, o->y, o->z);
  else set_target(target, -1, 0, 0, 0);
  return 1;
}

int VORSK_UnitAI_Class58::next_building_site() { return search_building_site(*this); }

// Each case of the first switch returns except the three codes that break out of it: those reach
// the second switch, which looks for the next object of the running job. A result of 3 means a new
// action is under way, 2 that none was started here.
int VORSK_UnitAI_Class58::handle_notification(const Unit_Notice_Record& n, uint32_t elapsed) {
  auto end_and_forward = [&] {
    end_task(*this);
    notify_player_record(n);
  };
  switch (n.code) {
    case NOTICE_FAILED:
      // A report about an activity the worker has since left is dropped, so a late failure cannot
      // end the new job.
      if (n.activity == current_activity) end_and_forward();
      return 2;
    case NOTICE_DONE:
      if (n.activity == current_activity) {
        // A worker that entered a transport with its job still on its stack keeps the job.
        const bool keeps = current_activity == ACTIVITY_ENTER &&
                           (owner->has_action_of_type(5) || owner->has_action_of_type(101) ||
                            owner->has_action_of_type(110));
        if (!keeps) end_task(*this);
        notify_player_record(n);
      }
      return 2;
    case NOTICE_TARGET_LOST: case NOTICE_TARGET_MOVED: case 514: break;
    case NOTICE_ATTACK_MADE: {
      // A computer player's units of masters 122 and 216 step back after each attack on their
      // prey, as long as they stay within range of it.
      const int32_t m = master_id_of(owner);
      if (!is_computer(owner) || (m != 122 && m != 216)) return UnitAIModule::handle_notification(n, elapsed);
      if (current_activity != 613) return 2;
      KVO_Static_Object* t = get_object(target_id);
      if (!t || t->state > 2) return 2;
      // The spare range: with a range of 5 and the target 3 away, s is 2 and the unit may back off
      // 2 tiles. Less than one tile is not worth a step.
      const float s = owner->get_max_range() - owner->distance_to_object(t);
      if (s < 1.0f) return 2;
      order(owner->id, 713, target_id, -1, t->x, t->y, t->z, order_range, 0, 1, current_priority);
      // The directions to the target and to the other attackers are added up, and the unit steps
      // the opposite way. With the target at (3, 0) and an attacker at (0, 4) from the unit, the
      // sum is (3, 4), its length 5, and s = 2 gives a step of (-1.2, -1.6).
      float dx = t->x - owner->x, dy = t->y - owner->y;
      for (int32_t id : attackers)
        if (id != target_id)
          if (KVO_Static_Object* a = get_object(id)) {
            dx += a->x - owner->x;
            dy += a->y - owner->y;
          }
      const float len = std::sqrt(dx * dx + dy * dy);
      // Directions that cancel out give length 0; the test avoids the division and leaves a step
      // of zero.
      const float ux = len > 0 ? dx / len : 0, uy = len > 0 ? dy / len : 0;
      return move_near(owner->x - s * ux, owner->y - s * uy, owner->z, 0, 1) ? 3 : 2;
    }
    case NOTICE_ATTACKED_FROM_RANGE:
      if (percent_roll() < dodge_percent(owner)) return 2;
      [[fallthrough]];
    case NOTICE_ATTACKED: {
      formation_reacts(n.sender);
      // With value1 below 1 the worker neither fights nor runs: its player gets notice 521, the
      // notices are finished off and 4 is returned.
      if (n.value1 < 1) {
        notify_player(owner->id, player_of(owner), 521, n.sender, 0, 0);
        finish_notices(int32_t(elapsed));
        return 4;
      }
      // A computer player's worker does not answer the attack itself. It looks around again and
      // passes the attacker to its player with notice 513.
      if (is_computer(owner)) {
        scan_for_enemies(owner->x, owner->y, 1);
        notify_player(owner->id, player_of(owner), 513, n.sender, 0, 0);
        return 2;
      }
      // The attacker may no longer exist. Null skips the flight below and ends in the
      // counter-attack, which is then handed the bare id.
      KVO_Static_Object* attacker = get_object(n.sender);
      note_attacker(*this, n.sender, !(attacker && attacker->in_master_list_2()));
      const bool moving = owner->is_moving();
      // A worker walking under a move or 717 order, or already ordered to attack, is not
      // distracted.
      if (((current_order == ORDER_MOVE || current_order == 717) && moving) || current_order == ORDER_ATTACK) return 2;
      const uint8_t action_state = owner->get_action_state();
      // Prey of class 5 may strike back at its hunter; for a worker on order 713 in action state
      // 12 that is part of the job, so it carries on.
      if (current_order == 713 && action_state == 12 && target_class == 5 && is_gaia(attacker)) return 2;
      if (current_order == 718 || (current_order == 713 && action_state == 15)) return 2;
      // Flight is for attackers owned by a real player, apart from those is_unchanged_class_47
      // picks out. These and nature's own objects are fought below.
      if (attacker && !is_gaia(attacker) && !is_unchanged_class_47(attacker)) {
        if (moving && current_activity == ACTIVITY_MOVE) return 3;
        queue_present_order(*this);
        end_order(1);
        flee(1, -1);
        return 3;
      }
      // The job is queued before the attack order at priority 100 replaces it. If the sender is
      // already the target, the present order stays.
      if (current_order != -1 && target_id != n.sender) {
        queue_present_order(*this);
        set_current_order(ORDER_ATTACK, 1);
        current_priority = 100;
      }
      attack(n.sender, 1);
      // Marks a fight the worker took up by itself. When such a target moves, the ACTIVITY_ATTACK
      // case below reports the attack as failed instead of chasing it.
      retarget_allowed = 1;
      return 3;
    }
    default:
      return UnitAIModule::handle_notification(n, elapsed);
  }

  // 507, 508 and 514: the job goes on with the next object of its kind.
  const int32_t activity = current_activity;
  // Stops the job from being ended and reported a second time by the last test when a case has
  // already done so.
  bool ended = false;
  auto end_once = [&] {
    end_and_forward();
    ended = true;
  };
  switch (activity) {
    case ACTIVITY_ATTACK:
      if (n.code == NOTICE_TARGET_MOVED && retarget_allowed == 1) {
        owner->notify(owner->id, owner->id, NOTICE_FAILED, ACTIVITY_ATTACK, 0, 0);
        return 2;
      }
      return UnitAIModule::handle_notification(n, elapsed);
    case 602:
      if (search_building_site(*this) == 3) return 3;
      break;
    case ACTIVITY_EXPLORE:
      if (explore_on(*this)) return 3;
      end_once();
      break;
    case ACTIVITY_GATHER:
    case 613: {
      const bool gathering = activity == ACTIVITY_GATHER;
      const int32_t given = n.value1 > 0 ? n.value1 : -1;
      // Gathering trusts the worker's own target class first, then the previous one, then the
      // notice; hunting trusts the notice first. With target_class 4 and value1 5, a hunter goes
      // on with class 5.
      int32_t c = target_class != -1 ? target_class : previous_target_class;
      if (gathering && c == -1) c = given;
      if (!gathering) c = given != -1 ? given : c;
      if (c == -1) {
        end_once();
        return 2;
      }
      const int32_t k = gather_kind_of(c);
      int32_t next;
      if (gathering)
        next = k == -1 ? find_target(c, -1, -1, n.value1 == 7 ? 50 : -1, n.value1 == 7 ? 1 : -1, nullptr)
                       : find_target_nearby(k, n.value2, -1, nullptr);
      else
        next = k == -1 ? find_target(c, -1, -1, -1, c == 7 ? 1 : -1, nullptr)
                       : find_target_nearby(k, n.value2, k == 0 ? 2 : -1, nullptr);
      // When nothing is found, a computer player's worker ends the job at once so that its player
      // hears of it. A human player's worker is left to the last test, which ends the job on 507
      // and 508 but not on 514.
      if (next != -1) {
        if (gathering ? gather(next, 1) : hunt(next, 1)) return 3;
        end_once();
      } else if (is_computer(owner)) {
        end_once();
      }
      break;
    }
    case 632: {
      const int32_t next = find_target(1, -1, 2, -1, -1, nullptr);
      if (next != -1) {
        if (class_operation(next, 1)) return 3;
        end_once();
      } else if (is_computer(owner)) {
        end_once();
      }
      break;
    }
    default:
      break;
  }
  // On 514 the job stays in place unless a case ended it. Activity 632 is left to its own case, so
  // a human player's worker that finds no further herd keeps it.
  if (n.code != 514 && activity != 632 && activity != 618 && !ended) end_and_forward();
  return 2;
}

// ---- traders, boats, builder machines, transports --------------------------------------------

int VORSK_UnitAI_Class12::handle_notification(const Unit_Notice_Record& n, uint32_t elapsed) {
  auto end_and_forward = [&] {
    end_task(*this);
    notify_player_record(n);
  };
  if (is_attack_code(n.code)) return run_from_attack(*this, n, elapsed);
  if (n.code != 514) return UnitAIModule::handle_notification(n, elapsed);
  if (current_activity == 615) {
    // Class 12 trades with class 45, and the other users of this AI with class 84. Relation 0 is
    // tried before 1, and a target that trade refuses lets the next relation have its turn.
    const int32_t market = class_of(owner) == 12 ? 45 : 84;
    for (int32_t relation : {0, 1}) {
      const int32_t t = find_target(-1, relation, 2, market, -1, nullptr);
      if (t != -1 && trade(t, 1)) return 6;
    }
    end_and_forward();
    return 2;
  }
  if (current_activity == ACTIVITY_EXPLORE && explore_on(*this)) return 3;
  end_and_forward();
  return 2;
}

int VORSK_UnitAI_Class12::idle_update(int, int) { return keep_clear(*this); }

int32_t VORSK_UnitAI_Class14::get_gather_kind(int32_t c) { return c == 23 || c == 24 || c == 25 ? 2 : -1; }

// Each phase collects the holders round its centre, sorts them by distance and returns the first
// it can reach. Class 25 is held back as a fallback and handicapped by 14 tiles. The result is -1
// when nothing fits.
int32_t VORSK_UnitAI_Class14::find_target_nearby(int32_t kind, int32_t near_id, int32_t hold_limit,
                                                  float* out_distance) {
  // The seen holders of the kind stand for the resource location lists, as in the general
  // search; the phases go round the near object, then round the machine, with the hold
  // limit first and then without it.
  if (out_distance) *out_distance = 0;
  if (!owner || kind < 0) return -1;
  scan_for_enemies(owner->x, owner->y, 1);
  KVO_Static_Object* near = near_id != -1 ? get_object(near_id) : nullptr;
  struct Phase {
    KVO_Static_Object* centre;
    float reach;
    bool limited;
  };
  std::vector<Phase> phases;
  // With a near object and a hold limit there are four phases, with reaches 20, 20, 15 and 15.
  // With hold_limit at -1 the limited ones drop out, and without a near object the first pair
  // does.
  for (bool limited : {true, false})
    if (near && (!limited || hold_limit != -1)) phases.push_back({near, 20.0f, limited});
  for (bool limited : {true, false})
    if (!limited || hold_limit != -1) phases.push_back({owner, 15.0f, limited});
  const Unit_Sight_Lists& sl = unit_sight_lists();
  // Shared by the phases, so an object found unreachable once is not path-tested again in a wider
  // phase.
  std::vector<int32_t> looked;
  int32_t fallback = -1, checks = 0;
  float fallback_d = 0;
  auto answer = [&](int32_t id, float d) {
    if (out_distance) *out_distance = d;
    return id;
  };
  for (const Phase& ph : phases) {
    struct Found {
      float d;
      int32_t id;
    };
    std::vector<Found> found;
    for (int32_t l = 0; l < Unit_Sight_Lists::LIST_COUNT; ++l)
      for (int32_t i = 0; i < sl.counts[size_t(l)]; ++i) {
        KVO_Static_Object* o = get_object(sl.lists[size_t(l)][size_t(i)].id);
        if (!o || o == owner || get_gather_kind(class_of(o)) != kind || !(o->resource_amount > 0) || o->state > 6)
          continue;
        if (class_of(o) == 1 && o->container) continue;
        if (ph.limited && o->hold_count >= hold_limit) continue;
        found.push_back({std::hypot(o->x - ph.centre->x, o->y - ph.centre->y), o->id});
      }
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.d < b.d; });
    // A centre with a line of sight of 4 and a reach of 20 gives 24 tiles. As the list is sorted,
    // the first holder beyond that ends the phase.
    const float limit = (ph.centre->master ? ph.centre->master->line_of_sight : 0.0f) + ph.reach;
    for (const Found& f : found) {
      if (f.d > limit) break;
      // A class 25 holder at distance 5 is remembered as 19, so another class wins up to 19 tiles
      // away. Beyond that the fallback is returned with its true distance, 5.
      if (fallback != -1 && f.d > fallback_d) return answer(fallback, fallback_d - 14.0f);
      if (std::find(looked.begin(), looked.end(), f.id) != looked.end()) continue;
      looked.push_back(f.id);
      if (owner->state >= 2) {
        // At most 30 path tests are spent on one search, over all its phases; after that the
        // fallback has to do. Owners in a state below 2 skip the tests.
        if (checks++ >= 30) return fallback != -1 ? answer(fallback, fallback_d - 14.0f) : -1;
        if (owner->canPath(f.id, 0, nullptr, -1, -1, 0) != 1) continue;
      }
      if (class_of(get_object(f.id)) == 25) {
        if (fallback == -1) {
          fallback = f.id;
          fallback_d = f.d + 14.0f;
        }
        continue;
      }
      return answer(f.id, f.d);
    }
  }
  return fallback != -1 ? answer(fallback, fallback_d - 14.0f) : -1;
}

int VORSK_UnitAI_Class14::handle_notification(const Unit_Notice_Record& n, uint32_t elapsed) {
  if (n.code == 514 && current_activity == 602) {
    // The result is not needed: whether building, walking back or giving notice, the search has
    // already acted, and the task is not ended here.
    search_building_site(*this);
    return 2;
  }
  if (is_attack_code(n.code)) return run_from_attack(*this, n, elapsed);
  return UnitAIModule::handle_notification(n, elapsed);
}

int VORSK_UnitAI_Class14::idle_update(int, int) { return keep_clear(*this); }

int VORSK_UnitAI_Class17::handle_notification(const Unit_Notice_Record& n, uint32_t elapsed) {
  if (!is_attack_code(n.code)) return UnitAIModule::handle_notification(n, elapsed);
  if (n.code == NOTICE_ATTACKED_FROM_RANGE && percent_roll() < dodge_percent(owner)) return 2;
  const int r = begin_attack_reaction(*this, n, elapsed, true);
  if (r != -1) return r;
  // Unlike the traders, a computer player's transport also keeps to an order it has.
  if (current_order != -1) return 2;
  // Flight is started just for a transport with no actions or in action state 2; one busy with
  // something else is left to it, yet 3 is returned as well.
  if (!owner->has_actions() || owner->get_action_state() == 2) flee(1, -1);
  return 3;
}
