// The tactical module's reactions between its turns: game events and attack notices passed on
// by its player. An attack on one of the player's units changes how the player sees the
// attacker, is remembered, lets workers fight, flee or take shelter, pulls a nearby attack
// group onto the attacker and sends free soldiers to answer it.
#include <algorithm>
#include <cmath>
#include <limits>

#include "ai/kvo_diplomacy_ai.h"
#include "ai/vorsk_main_decision_ai.h"
#include "ai/vorsk_tactical_ai.h"
#include "app/core/random.h"
#include "comm/kvo_command.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "units/groups/kvo_surround.h"
#include "units/unit_ai/unit_ai_module.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"
#include "world/vorsk_player.h"
#include "world/vorsk_world.h"

namespace {
using Group = AI_Unit_Group;
constexpr int32_t TOWN_CENTRE = 109, WATCH_TOWER = 82, MISSILE_TYPE = 60, CIVILIAN = 58, SHIP_YARD = 45;
constexpr int32_t ACT_ATTACK = ACTIVITY_ATTACK, ACT_MOVE = ACTIVITY_MOVE, ORDER_FLEE = 707;
// This bounds both the fixed id buffer in defend_civilian and the unit lists built there, so a
// change has to suit both uses.
constexpr int32_t MAX_LISTED = 50;

// A missing object, master or owner gives -1 in these three helpers, which matches none of the
// classes, masters or player numbers tested below. Callers can therefore pass a failed lookup
// straight in.
int32_t class_of(const KVO_Static_Object* o) { return o && o->master ? o->master->unit_class : -1; }
int32_t master_of(const KVO_Static_Object* o) { return o && o->master ? o->master->id : -1; }
int32_t owner_number(const KVO_Static_Object* o) { return o && o->owner ? o->owner->player_number : -1; }
// The dangerous animals: workers never stand and fight them.
bool listed_master_a(const KVO_Static_Object* o) {
  const int32_t m = master_of(o);
  return m == 822 || m == 1249 || m == 1364;
}
bool listed_master_b(const KVO_Static_Object* o) {
  switch (master_of(o)) {
    case 126: case 812: case 998: case 1033: case 1129: case 1197: case 1250: case 1251: case 1252: return true;
    default: return false;
  }
}
// Distance on the ground plane only; height is left out.
float planar(const KVO_Static_Object* a, const KVO_Static_Object* b) {
  const float dx = a->x - b->x, dy = a->y - b->y;
  return std::sqrt(dx * dx + dy * dy);
}
}  // namespace

// ---- the notices ---------------------------------------------------------------------------------

void VORSK_Tactical_AI::handle_notification(int32_t sender, int32_t, int32_t code, int32_t value1, int32_t,
                                            int32_t) {
  KVO_Game_World* w = world();
  if (!w || !main_ai) return;
  // For these codes the sender is not looked up as an object: the flag codes use it as a player
  // number, and the others name their object in value1. Every other code needs a sender that still
  // exists.
  const bool by_player = code == 104 || code == 108 || code == 109 || code == 110 || code == 114 || code == 115 ||
                         code == 136;
  if (!by_player && !w->get_object(sender)) return;
  // respond_to_attack measures its time allowance from this moment, so it has to be set before the
  // dispatch below.
  notice_start_ms = w->ai_time_ms();
  VORSK_Information_AI& info = main_ai->information_ai;
  switch (code) {
    case 104: {
      const uint32_t now = w->time;
      // At most one scatter in 3000 units of game time. Both times are widened to 64 bits because
      // one is unsigned and the other signed, and a plain subtraction would wrap when the result
      // is negative.
      if (int64_t(now) - int64_t(last_scatter_time) < 3000) return;
      // The time is stamped before the lookup, so a notice about an object that is already gone
      // still uses up the interval.
      last_scatter_time = int32_t(now);
      if (KVO_Static_Object* o = w->get_object(value1)) {
        if (master_of(o) == SHIP_YARD) scatter_units(o, war_boats, 3.0f, 8.0f);
        else scatter_units(o, soldiers, 3.0f, 4.0f);
      }
      return;
    }
    case 108:
      if (KVO_Static_Object* o = w->get_object(value1)) info.add_object(o, 0);
      return;
    // Flags by player number; any other number is nobody's.
    case 109: case 110:
      if (sender >= 0 && sender <= 8) info.set_flag_b(sender, code == 109 ? 1 : 0);
      return;
    case 114: case 115:
      if (sender >= 0 && sender <= 8) info.set_flag_a(sender, code == 114 ? 1 : 0);
      return;
    case 136: {
      KVO_Static_Object* builder = w->get_object(value1);
      UnitAIModule* ai = builder ? builder->get_unit_ai() : nullptr;
      // Only this player's own unit may trigger the delete, since whatever that unit currently
      // targets is what gets removed.
      if (!ai || builder->owner != player()) return;
      if (KVO_Static_Object* site = w->get_object(ai->get_target_id()))
        if (auto* vp = dynamic_cast<VORSK_Player*>(player())) vp->send_delete_command(site);
      return;
    }
    case 513: respond_to_attack(sender, value1); return;
    default: return;
  }
}

void VORSK_Tactical_AI::scatter_units(KVO_Static_Object* o, const KVO_Id_Array& list, float radius, float push) {
  KVO_Game_World* w = world();
  if (!w || !o) return;
  // The loop runs over a copy of the ids, so a list that changes while orders go out cannot upset
  // the iteration.
  for (int32_t id : std::vector<int32_t>(list.ids)) {
    KVO_Static_Object* u = w->get_object(id);
    UnitAIModule* ai = u ? u->get_unit_ai() : nullptr;
    // Only living units with no current action are pushed aside; a busy unit keeps its task even
    // when it stands in the way.
    if (!ai || u->state > KVO_Static_Object::STATE_ALIVE || ai->get_current_action() != -1) continue;
    if (u->distance_to_object(o) > radius) continue;
    const float dx = u->x - o->x, dy = u->y - o->y, d2 = dx * dx + dy * dy;
    // A unit exactly on the object's position has no direction to be pushed in, and the division
    // by d below would fail.
    if (d2 < 1e-7f) continue;
    const float d = std::sqrt(d2);
    // The goal lies on the line from the object through the unit, push tiles beyond where the unit
    // stands. A unit 2 tiles east with a push of 4 is sent to a point 6 tiles east of the object.
    if (KVO_Player* p = player())
      p->send_unit_ai_orders(player_number, id, ORDER_MOVE, -1, -1, u->x + push * dx / d, u->y + push * dy / d, 1.0f,
                             0.0f, 1, 0, 50);
  }
}

// ---- the attack response ------------------------------------------------------------------------

void VORSK_Tactical_AI::respond_to_attack(int32_t victim_id, int32_t attacker_id) {
  KVO_Game_World* w = world();
  KVO_Player* me = player();
  if (!w || !me || !main_ai) return;
  KVO_Static_Object* victim = w->get_object(victim_id);
  KVO_Static_Object* attacker = w->get_object(attacker_id);
  // Only the one that fired counts, never its missile.
  if (!attacker || !victim || attacker->owner == me || !attacker->master || attacker->master->type_code == MISSILE_TYPE)
    return;
  // Each victim is answered once per update, however many hits it takes. It is marked before the
  // group checks, so a hit that those checks dismiss also uses up the victim's turn.
  if (attacked_this_update.has(victim_id)) return;
  attacked_this_update.add(victim_id);
  attacked_units.add(victim_id);

  if (Group* g = get_unit_group(victim_id)) {
    const bool attacking = (g->type == Group::LAND_ATTACK || g->type == Group::BOAT_ATTACK || g->type == Group::AIR_ATTACK) &&
                           g->action == Group::ATTACK;
    // With this number set, a group already carrying out an attack is not distracted. Returning
    // here, as for the exploring groups below, also skips the hit count and the change in
    // diplomacy.
    if (get_strategic_number(231) != 0 && attacking) return;
    if (g->type == Group::LAND_EXPLORE || g->type == Group::BOAT_EXPLORE || g->type == Group::AIR_EXPLORE) return;
  }
  const int32_t p = owner_number(attacker);
  UnitAIModule* victim_ai = victim->get_unit_ai();
  const bool civilian = class_of(victim) == CIVILIAN;
  // A hit from player 0 changes nothing here, nor does one on a worker sent exploring whose order
  // is still to explore. Difficulty 3 and 4 lower number 104 by 2 and 1; any other difficulty may
  // switch attacks on instead.
  if (p != 0 && ((civilian && !explorers.has(victim_id)) || (victim_ai && victim_ai->get_current_order() != ORDER_EXPLORE))) {
    const int32_t difficulty = w->player_difficulty(player_number);
    if (difficulty == 3) strategic_numbers[104] -= 2;
    else if (difficulty == 4) strategic_numbers[104] -= 1;
    else if (attacks_enabled != 1 && (get_strategic_number(134) == 0 || get_strategic_number(134) == 3))
      attacks_enabled = 1;
  }
  // Counted before the ally test below reads it, so the current hit is included: with number 221
  // at 3, the third hit already meets the threshold.
  if (p >= 0 && p < int32_t(hits_by_player.size())) ++hits_by_player[size_t(p)];
  KVO_Diplomacy_AI& d = main_ai->diplomacy_ai;
  KVO_Player* them = w->get_player(p);
  // The free range is opened just for this one write and closed again straight after, so the order
  // of the three calls matters.
  auto force_hostile = [&] {
    d.set_free_range(p, 1);
    d.set_value(p, KVO_Diplomacy_AI::HOSTILITY, 100);
    d.set_free_range(p, 0);
  };
  // An allied human is given some tolerance: hostility jumps to 100 only when enough hits have
  // added up and number 215 is 1. Until then the hit only shifts the values by number 178.
  if (them && p != 0 && !them->is_computer_player()) {
    const int32_t hits = p < int32_t(hits_by_player.size()) ? hits_by_player[size_t(p)] : 0;
    if (me->get_diplomacy(p) == STANCE_ALLY && hits >= get_strategic_number(221) && get_strategic_number(215) == 1) {
      force_hostile();
    } else {
      d.add_value(p, KVO_Diplomacy_AI::AFFINITY, get_strategic_number(178));
      d.add_value(p, KVO_Diplomacy_AI::HOSTILITY, get_strategic_number(178));
    }
  } else if (them && me->get_diplomacy(p) == STANCE_ALLY && them->get_diplomacy(player_number) == STANCE_ENEMY) {
    force_hostile();
  }
  VORSK_Information_AI& info = main_ai->information_ai;
  // The record keeps the position in single bytes, so coordinates are clamped first; a value of
  // 300 is stored as 255 and does not wrap to 44.
  if (p > 0)
    info.record_attack_at(0, uint8_t(std::clamp(int32_t(victim->x), 0, 255)), uint8_t(std::clamp(int32_t(victim->y), 0, 255)),
                          uint8_t(p), uint8_t(player_number), 0, 0, int32_t(w->time), -1);
  if (civilian) {
    defend_civilian(victim_id, attacker_id);
    // defend_civilian gives no orders against these animals, and the response ends here too, so
    // neither an attack group nor free soldiers are sent after them.
    if (listed_master_a(attacker)) return;
  }
  if (class_of(victim) == 14) order_stop(victim_id, 100);

  // A gathered attack group nearby takes the attacker on.
  const float ax = std::trunc(attacker->x), ay = std::trunc(attacker->y);
  const int32_t reach = get_strategic_number(20);
  Group* near = nullptr;
  // An attacker with this flag is left to boat groups; land and air groups are not even searched.
  // For other attackers the order is land, then air, then boats, and the first kind with a match
  // wins.
  if (!VORSK_Information_AI::is_flag_1_master(attacker)) {
    near = find_group_near(Group::LAND_ATTACK, reach, ax, ay);
    if (!near) near = find_group_near(Group::AIR_ATTACK, reach, ax, ay);
  }
  if (!near) near = find_group_near(Group::BOAT_ATTACK, reach, ax, ay);
  if (near) {
    // The path is tested for the group's first unit alone, which stands for the whole group. If it
    // cannot get there, the response goes on to single responders.
    KVO_Static_Object* first = w->get_object(near->get_unit(0));
    if (first && first->canPath(KVO_Object_Vector{ax, attacker->z, ay}, first->get_max_range(), attacker_id, nullptr, -1,
                                -1, 1)) {
      // The target fields and the action are filled in before task_group is called. A group that
      // takes the attacker on ends the response, so no shelter, ally notice or single responders
      // follow.
      near->target_id = attacker_id, near->target_master_id = master_of(attacker);
      near->target_position = {attacker->x, attacker->y, attacker->z, 0.0f};
      near->action = Group::ATTACK;
      near->task_group(*this, *main_ai, Group::ATTACK, 0);
      return;
    }
  }

  KVO_Static_Object* town = main_ai->find_object(-1, TOWN_CENTRE, -1, -1, -1, -1, -1, -1, -1);
  // With number 74 at 12, a victim less than 16 tiles from the town centre counts as in town.
  // Without a town centre nothing does.
  const bool in_town = town && victim->distance_to_object(town) < float(get_strategic_number(74) + 4);
  if (in_town) town_under_attack = 1;
  int32_t count = 0;
  const int32_t c = class_of(victim);
  if (town_under_attack || c == 6 || c == 8 || c == 18) {
    // While the town is marked as under attack, its defence comes first: an attack elsewhere draws
    // no responders.
    if (town_under_attack && !in_town) return;
    // This call has to come first because it empties the candidate list; the two after it pass 0
    // for clear and add to what it found.
    count = collect_anti_boat_responders(100, -1, 1);
    count += collect_soldier_responders(100, -1, 0, 1);
    count += collect_air_responders(100, -1, 0, 1);
    shelter_civilians(victim_id, attacker_id);
    KVO_Static_Object* at = town ? town : victim;
    share_attack_with_allies(p, int32_t(at->x), int32_t(at->y));
  } else {
    count = collect_anti_boat_responders(reach, -1, 1);
    if (!VORSK_Information_AI::is_flag_1_master(attacker)) count += collect_soldier_responders(reach, -1, 0, 1);
    // Number 19 is the percentage of the candidates to send, rounded down: 9 candidates at 50 give
    // 4 responders.
    count = count * get_strategic_number(19) / 100;
  }

  // The responders, within about ten times the AI's time of real time.
  const uint32_t allowance = uint32_t(std::max(0, w->ai_allowance_base)) * 10;
  int32_t ordered = 0, looked = 0;
  for (int32_t id : std::vector<int32_t>(responder_candidates.ids)) {
    if (ordered >= count) break;
    // The first two candidates are examined whatever the clock says, so even a slow turn can
    // produce some answer; from the third on, the loop stops once the time is used up.
    if (++looked >= 3 && w->ai_time_ms() - notice_start_ms > allowance) break;
    KVO_Static_Object* u = w->get_object(id);
    UnitAIModule* ai = u ? u->get_unit_ai() : nullptr;
      if (!ai || !ai->can_target(attacker)) continue;
    KVO_Static_Object* current = w->get_object(ai->get_target_id());
    // A unit already fighting at priority 100 or more stays with its target, unless that target is
    // of class 6. The order test below then admits only units with no order or with an attack
    // below 100.
    if (ai->get_current_action() == ACT_ATTACK && current && class_of(current) != 6 && ai->get_current_priority() >= 100)
      continue;
    const int32_t order = ai->get_current_order();
    if (!(order == -1 || (order == ORDER_ATTACK && ai->get_current_priority() < 100))) continue;
    // Away from town only units within reach of the victim are sent. In town the distance does not
    // matter.
    if (!in_town && int32_t(u->distance_to_object(victim)) > reach) continue;
    if (!u->canPath(KVO_Object_Vector{attacker->x, attacker->z, attacker->y}, u->get_max_range(), attacker_id, nullptr,
                    -1, -1, 1))
      continue;
    Attack_Order a;
    a.unit = id, a.x = attacker->x, a.y = attacker->y, a.target = attacker_id, a.target_player = p, a.priority = 100;
    // Only orders that were accepted count towards the limit, so a refused one leaves its place to
    // the next candidate.
    if (order_attack(a)) ++ordered;
  }
}

// Adds suitable units from the list to responder_candidates and returns how many passed. A unit
// passes if it is free or if its priority fits the mode: above the threshold for a positive mode,
// equal for 0, below for a negative one. With threshold 100 and mode -1, a unit busy at priority
// 60 passes and one at 100 does not.
int32_t VORSK_Tactical_AI::collect_responders(const KVO_Id_Array& list, int32_t threshold, int32_t mode, int lenient,
                                              const std::initializer_list<int32_t>* classes) {
  KVO_Game_World* w = world();
  int32_t taken = 0;
  for (int32_t id : list.ids) {
    KVO_Static_Object* u = w ? w->get_object(id) : nullptr;
    UnitAIModule* ai = u ? u->get_unit_ai() : nullptr;
    // Units already given a task in this update are passed over, which keeps send_explorer's units
    // on their way.
    if (!ai || tasked_this_update.has(id)) continue;
    if (classes && std::find(classes->begin(), classes->end(), class_of(u)) == classes->end()) continue;
    const int32_t activity = ai->get_current_action();
    KVO_Static_Object* target = w->get_object(ai->get_target_id());
    // When lenient, a unit attacking a class 6 object or a target that no longer exists counts as
    // free.
    const bool free = activity == -1 || (lenient && activity == ACT_ATTACK && (!target || class_of(target) == 6));
    const int32_t priority = ai->get_current_priority();
    const bool by_priority = mode > 0 ? priority > threshold : mode == 0 ? priority == threshold : priority < threshold;
    if (!free && !by_priority) continue;
    responder_candidates.add(id);
    ++taken;
  }
  return taken;
}

int32_t VORSK_Tactical_AI::collect_soldier_responders(int32_t threshold, int32_t mode, int clear, int lenient) {
  if (clear) responder_candidates.clear();
  return collect_responders(soldiers, threshold, mode, lenient, nullptr);
}

int32_t VORSK_Tactical_AI::collect_air_responders(int32_t threshold, int32_t mode, int clear, int lenient) {
  if (clear) responder_candidates.clear();
  return collect_responders(air_units, threshold, mode, lenient, nullptr);
}

// Empties the candidates without being asked, unlike its two siblings, so call it before them. War
// boats are taken whatever their class, soldiers only from the classes listed.
int32_t VORSK_Tactical_AI::collect_anti_boat_responders(int32_t threshold, int32_t mode, int lenient) {
  responder_candidates.clear();
  static constexpr std::initializer_list<int32_t> ANTI_BOAT{32, 33, 35, 36, 50};
  return collect_responders(war_boats, threshold, mode, lenient, nullptr) +
         collect_responders(soldiers, threshold, mode, lenient, &ANTI_BOAT);
}

AI_Unit_Group* VORSK_Tactical_AI::find_group_near(int32_t type, int32_t distance, float x, float y) {
  Group* best = nullptr;
  int32_t nearest = std::numeric_limits<int32_t>::max();
  // The groups form a ring with group_list itself as its head, so coming back to the head ends the
  // loop and an empty ring is never entered.
  for (Group* g = group_list.next; g != &group_list; g = g->next) {
    // Groups below their launch size are skipped. on_ally_attacked lowers that size to the present
    // strength, which lets smaller groups through here.
    if ((type != -1 && g->type != type) || g->unit_count < g->launch_size || !(g->flags & Group::REFRESHED)) continue;
    if (!g->is_gathered(*this)) continue;
    const int64_t dx = int64_t(g->destination[0]) - int64_t(x), dy = int64_t(g->destination[1]) - int64_t(y);
    // The distance is cut to whole tiles: an offset of 5 by 5 gives 7, not 7.07. It must be
    // strictly below the limit, so a limit of 7 rejects that group. On a tie the earlier group
    // stays.
    const int32_t d = int32_t(std::sqrt(double(dx * dx + dy * dy)));
    if (d < distance && d < nearest) nearest = d, best = g;
  }
  return best;
}

// ---- workers under attack -------------------------------------------------------------------------

void VORSK_Tactical_AI::defend_civilian(int32_t victim_id, int32_t attacker_id) {
  KVO_Game_World* w = world();
  KVO_Static_Object* victim = w ? w->get_object(victim_id) : nullptr;
  KVO_Static_Object* attacker = w ? w->get_object(attacker_id) : nullptr;
  UnitAIModule* vai = victim ? victim->get_unit_ai() : nullptr;
  // An attacker without a unit AI gets no reaction from the workers, and neither does one of the
  // animals they must not face.
  if (!vai || !attacker || !attacker->get_unit_ai() || listed_master_a(attacker) || !main_ai) return;
  std::vector<KVO_Static_Object*> attackers{attacker};
  int32_t ids[MAX_LISTED];
  int32_t seen = 0;
  // The attacking side is everything of that player the victim can see that has a unit AI, not
  // just what is striking. The attacker itself is put in first and skipped when it turns up again.
  vai->collect_visible_ids(owner_number(attacker), ids, seen, MAX_LISTED);
  for (int32_t i = 0; i < seen && attackers.size() < size_t(MAX_LISTED); ++i)
    if (KVO_Static_Object* o = w->get_object(ids[i]); o && o != attacker && o->get_unit_ai()) attackers.push_back(o);
  const bool ranged = attacker->get_max_range() > 0;
  size_t ranged_count = 0;
  for (KVO_Static_Object* a : attackers) ranged_count += a->get_max_range() > 0;

  const int32_t zone = attacker->get_zone(std::trunc(attacker->x), std::trunc(attacker->y));
  // The two lists differ on purpose: counted holds those weighed in the estimate and sent if it
  // comes to a fight, listed holds all who get orders when it does not.
  std::vector<KVO_Static_Object*> listed, counted;
  if (!ranged) listed.push_back(victim), counted.push_back(victim);
  auto near_enough = [&](KVO_Static_Object* u) {
    // Short-ranged units still qualify up to 10 tiles away. They must share the attacker's zone.
    return u->distance_to_object(victim) <= std::max(u->get_max_range(), 10.0f) && u->get_current_zone() == zone;
  };
  for (int32_t id : soldiers.ids) {
    if (listed.size() >= size_t(MAX_LISTED)) break;
    KVO_Static_Object* u = w->get_object(id);
    if (!u) continue;
    const int32_t c = class_of(u);
    // Class 32 joins only if at least half the attackers, rounded down, are ranged: against 5
    // attackers, 2 must be.
    if (c == 35 || (c == 32 && ranged_count < attackers.size() / 2)) continue;
    if (const Group* g = get_unit_group(id)) {
      KVO_Static_Object* member = w->get_object(g->get_unit(0));
      // Soldiers in a group are left to it, except a class 47 unit exploring on its own.
      if (g->unit_count > 1 || g->type != Group::LAND_EXPLORE || class_of(member) != 47) continue;
    }
    if (!is_unit_idle(id) || !near_enough(u)) continue;
    listed.push_back(u), counted.push_back(u);
  }
  for (int32_t id : air_class48_units.ids) {
    if (listed.size() >= size_t(MAX_LISTED)) break;
    KVO_Static_Object* u = w->get_object(id);
    if (!u) continue;
    if (const Group* g = get_unit_group(id); g && (g->unit_count > 1 || g->type != Group::AIR_EXPLORE || !w->get_object(g->get_unit(0))))
      continue;
    if (!is_unit_idle(id) || !near_enough(u)) continue;
    listed.push_back(u), counted.push_back(u);
  }
  // Starts at 1 against a melee attacker because the victim is already in counted; this also makes
  // the victim one of the two allowed against a strong beast.
  size_t civilian_defenders = ranged ? 0 : 1;
  for (int32_t id : civilians.ids) {
    if (listed.size() >= size_t(MAX_LISTED)) break;
    KVO_Static_Object* u = w->get_object(id);
    // Against a melee attacker the victim is listed already; a ranged one leaves it to run.
    if (!u || (u == victim && !ranged) || u->distance_to_object(victim) > 5.0f || u->get_current_zone() != zone)
      continue;
    listed.push_back(u);
    if (!ranged) {
      // A worker that helps against a strong beast: two at most.
      if (listed_master_b(attacker) && civilian_defenders >= 2) continue;
      counted.push_back(u), ++civilian_defenders;
    }
  }
  // How long each side needs to destroy the other: every unit's damage on every enemy counts.
  float our_kill = 0, their_kill = 0;
  surround::estimate_fight(counted.data(), int32_t(counted.size()), attackers.data(), int32_t(attackers.size()),
                           our_kill, their_kill);
  const size_t third = size_t(civilians.count() / 3);
  // Apart from those beasts, workers fight only if the estimate favours it, fewer than a third of
  // them are involved and there are under 5 attackers. With 12 workers the third is 4, so at most
  // 3 may take part.
  const bool fight = listed_master_b(attacker) ||
                     (their_kill > our_kill && civilian_defenders < third && attackers.size() < 5);
  auto attack_with = [&](KVO_Static_Object* u) {
    Attack_Order a;
    a.unit = u->id, a.x = attacker->x, a.y = attacker->y, a.target = attacker_id, a.target_player = owner_number(attacker);
    a.priority = 100;
    order_attack(a);
  };
  if (fight) {
    for (KVO_Static_Object* u : counted)
      if (UnitAIModule* ai = u->get_unit_ai(); ai && ai->get_current_action() != ACT_ATTACK && ai->get_target_id() != attacker_id)
        attack_with(u);
    return;
  }
  // Drawn once for the whole group, so its workers react alike: two times in three they run to the
  // town centre, otherwise they flee. Without a town centre they flee in any case.
  const int32_t r = skarn_rand() % 3;
  main_ai->information_ai.add_danger_point(victim_id, attacker_id);
  KVO_Static_Object* town = main_ai->find_object(-1, TOWN_CENTRE, -1, -1, -1, -1, -1, -1, -1);
  KVO_Player* p = player();
  for (KVO_Static_Object* u : listed) {
    UnitAIModule* ai = u->get_unit_ai();
    if (!ai || !p) continue;
    const bool attacking = ai->get_current_action() == ACT_ATTACK;
    if (attacking && ai->get_target_id() == attacker_id) continue;
    // A unit fighting something else is pulled away only from an attack order of priority 50 or
    // less.
    if (attacking && !(ai->get_current_order() == ORDER_ATTACK && ai->get_current_priority() <= 50)) continue;
    // Soldiers in the list still attack when the workers give way. Workers already on the move are
    // left alone, so their run is not restarted by each notice.
    if (class_of(u) != CIVILIAN) {
      attack_with(u);
    } else if (ai->get_current_action() != ACT_MOVE) {
      if (r > 0 && town)
        p->send_unit_ai_orders(player_number, u->id, ORDER_MOVE, -1, -1, town->x, town->y, 1.0f, 3.0f, 1, 0, 100);
      else
        p->send_unit_ai_orders(player_number, u->id, ORDER_FLEE, -1, -1, -1.0f, -1.0f, -1.0f, -1.0f, 1, 0, 100);
    }
  }
}

// Sends nearby workers into a building that can hold them. A victim that is itself such a building
// is used directly; otherwise the search covers this player's living objects in the victim's zone,
// less than 15 tiles away.
void VORSK_Tactical_AI::shelter_civilians(int32_t victim_id, int32_t attacker_id) {
  KVO_Game_World* w = world();
  KVO_Static_Object* victim = w ? w->get_object(victim_id) : nullptr;
  KVO_Static_Object* attacker = w ? w->get_object(attacker_id) : nullptr;
  KVO_Player* me = player();
  if (!victim || !attacker || !me || !me->objects || !w->command) return;
  KVO_Static_Object* shelter = nullptr;
  const int32_t vc = class_of(victim), vm = master_of(victim);
  if (vm == TOWN_CENTRE || vm == WATCH_TOWER || vc == 9 || vc == 10) {
    shelter = victim;
  } else {
    const int32_t zone = victim->get_current_zone();
    auto nearest = [&](int32_t master, int32_t cls, float& found) {
      KVO_Static_Object* best = nullptr;
      // When nothing matches, the distance stays at the largest float, so it cannot pass the limit
      // test either.
      found = std::numeric_limits<float>::max();
      for (KVO_Static_Object* o : me->objects->listed()) {
        if (o->state != KVO_Static_Object::STATE_ALIVE || (master != -1 && master_of(o) != master) ||
            (cls != -1 && class_of(o) != cls) || o->get_zone(std::trunc(o->x), std::trunc(o->y)) != zone)
          continue;
        if (const float d = planar(o, victim); d < found) found = d, best = o;
      }
      return best;
    };
    float limit = 15.0f, d = 0;
    // Each find tightens the limit for the next: with a town centre at 12 tiles, a watch tower at
    // 9 replaces it and one at 13 does not.
    if (KVO_Static_Object* o = nearest(TOWN_CENTRE, -1, d); o && d < limit) shelter = o, limit = d;
    if (KVO_Static_Object* o = nearest(WATCH_TOWER, -1, d); o && d < limit) shelter = o, limit = d;
    if (KVO_Static_Object* o = nearest(-1, 10, d); o && d < limit) shelter = o;
    if (KVO_Static_Object* o = nearest(-1, 9, d); o && d < limit) shelter = o;
  }
  if (!shelter || !shelter->master) return;
  // A building at a fifth of its full hit points or less is not used: with 2400 at full strength,
  // 480 is too few.
  if (shelter->hit_points <= 0.2f * float(shelter->master->hit_points)) return;
  // The attacker must be within the shelter's own range, less half a tile, so workers go in only
  // where the building can reach the attacker.
  if (attacker->distance_to_object(shelter) > shelter->get_max_range() - 0.5f) return;
  // At most 20 go in at once. A full building gives 0, which ends the loop below before anyone is
  // picked.
  int32_t room = std::min(20, int32_t(shelter->master->garrison_capacity) - shelter->get_contained_count());
  std::vector<KVO_Static_Object*> going;
  for (int32_t id : civilians.ids) {
    if (int32_t(going.size()) >= room) break;
    KVO_Static_Object* u = w->get_object(id);
    UnitAIModule* ai = u ? u->get_unit_ai() : nullptr;
    if (!ai || u->state > KVO_Static_Object::STATE_ALIVE) continue;
    // Workers busy attacking are left out, unless it is an attack order of priority 50 or less.
    if (ai->get_current_action() == ACT_ATTACK &&
        !(ai->get_current_order() == ORDER_ATTACK && ai->get_current_priority() <= 50))
      continue;
    if (planar(u, shelter) > 8.0f) continue;
    going.push_back(u);
  }
  if (auto* c = dynamic_cast<VORSK_Command*>(w->command); c && !going.empty())
    c->send_group_order(going.data(), int16_t(going.size()), 5, 0, shelter, -1.0f, -1.0f, 0);
}

// ---- allies --------------------------------------------------------------------------------------

void VORSK_Tactical_AI::share_attack_with_allies(int32_t attacker_player, int32_t x, int32_t y) {
  KVO_Game_World* w = world();
  auto* vw = dynamic_cast<VORSK_World*>(w);
  KVO_Player* me = player();
  if (!vw || !me || get_strategic_number(196) != 1) return;
  // The interval is compared in whole seconds, cut down from milliseconds: 9999 ms counts as 9.
  if ((int64_t(w->time) - int64_t(last_attack_share_time)) / 1000 < int64_t(get_strategic_number(197))) return;
  last_attack_share_time = int32_t(w->time);
  std::vector<int32_t> computers;
  for (int32_t i = 1; i < int32_t(w->players.size()); ++i)
    if (KVO_Player* p = w->get_player(i); p && p->is_computer_player()) computers.push_back(i);
  // 255 stands for no coordinator yet. The choice is stored in the world, so the first computer
  // player to get here settles it for the others.
  if (vw->coordinating_player == 255 && !computers.empty())
    vw->coordinating_player = uint8_t(computers.size() == 1 ? player_number
                                                            : computers[size_t(skarn_rand() % int32_t(computers.size()))]);
  const int32_t concp = vw->coordinating_player;
  for (int32_t i : computers) {
    KVO_Player* p = w->get_player(i);
    if (i == player_number || me->get_diplomacy(i) != STANCE_ALLY || p->get_diplomacy(player_number) != STANCE_ALLY)
      continue;
    // The coordinator tells every mutual computer ally. Others tell only allies with a higher
    // number, leaving out the coordinator: with players 2, 4 and 6 and 4 coordinating, 2 tells 6,
    // 4 tells both and 6 tells nobody.
    if ((player_number < i && i != concp) || player_number == concp) p->notify_ai(player_number, 2, attacker_player, x, y);
  }
}

int VORSK_Tactical_AI::on_ally_attacked(int32_t, int32_t attacker_player, int32_t, int32_t) {
  if (attacks_enabled == 0 || !main_ai) return 0;
  main_ai->diplomacy_ai.set_value(attacker_player, KVO_Diplomacy_AI::HOSTILITY, 100);
  // Attack groups still short of their launch size have it lowered to their present strength, so
  // they no longer wait for more units.
  for (Group* g = group_list.next; g != &group_list; g = g->next)
    if ((g->type == Group::LAND_ATTACK || g->type == Group::BOAT_ATTACK || g->type == Group::AIR_ATTACK) &&
        g->unit_count < g->launch_size)
      g->launch_size = g->unit_count;
  return 1;
}

// ---- explorers and transports --------------------------------------------------------------------

void VORSK_Tactical_AI::send_explorer(int32_t unit, int32_t x, int32_t y) {
  KVO_Player* p = player();
  if (!p) return;
  // Marked first so that collect_responders does not pick the unit for an attack answer in the
  // same update.
  tasked_this_update.add(unit);
  // A worker must stop counting as a gatherer. Its entry in explorers is also what
  // respond_to_attack checks when the worker is hit.
  if (civilians.has(unit)) {
    explorers.add(unit);
    remove_gatherer(unit);
  }
  float tx = float(x), ty = float(y);
  // The search may have altered the coordinates even when it fails, so the requested point is
  // restored before the order goes out.
  if (!find_explore_point(unit, tx, ty)) tx = float(x), ty = float(y);
  p->send_unit_ai_orders(player_number, unit, ORDER_EXPLORE, -1, -1, tx, ty, -1.0f, 1.0f, 1, 0, 1);
}

void VORSK_Tactical_AI::on_unload_failed(int32_t object) {
  KVO_Game_World* w = world();
  if (!w) return;
  if (int64_t(w->time) - int64_t(last_unload_failed_time) < 3000) return;
  // Stamped before the object and terrain checks, so a failed notice that leads to nothing still
  // holds off the next for 3000 units of time.
  last_unload_failed_time = int32_t(w->time);
  KVO_Static_Object* o = w->get_object(object);
  if (!o || !w->map) return;
  const KVO_Tile* t = w->map->get_tile(int32_t(o->x), int32_t(o->y));
  if (!t || t->terrain != 2) return;
  // The unload is ordered again at the object's own position, then idle soldiers and workers
  // within 2 tiles are pushed 5 tiles outwards to make room.
  if (auto* c = dynamic_cast<VORSK_Command*>(w->command)) c->send_ungarrison(&o, 1, o->x, o->y, 0, -1);
  scatter_units(o, soldiers, 2.0f, 5.0f);
  scatter_units(o, civilians, 2.0f, 5.0f);
}
