// The tactical module's boats: how many attack and explore groups the war boats make, a group
// of its own for every fishing, trading and transport boat, filling the groups from the
// ungrouped war boats, and the boat step that launches and drives fishing, trading and
// transport groups.
#include <algorithm>
#include <cmath>
#include <limits>

#include "ai/vorsk_main_decision_ai.h"
#include "ai/vorsk_tactical_ai.h"
#include "objects/kvo_action_object.h"
#include "objects/kvo_static_object.h"
#include "units/actions/kvo_action.h"
#include "units/actions/kvo_action_list.h"
#include "units/movement/kvo_path.h"
#include "units/unit_ai/unit_ai_module.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"

namespace {
using Group = AI_Unit_Group;
constexpr int32_t MARKET = 84, FISH_TRIES = 5;
constexpr int32_t ORDER_TRANSPORT = 714, ORDER_ENTER = 717;
// How long a group may take to board its transport before it gives up on members left ashore.
constexpr int64_t BOARDING_LIMIT_MS = 90000;

// The test is a range check, so it holds only while the boat types keep consecutive values from
// BOAT_ATTACK to BOAT_TRADE. Unlike boat_step_group it also takes in the war boats' attack and
// explore groups, which matters for the count of explorers.
bool is_boat_group(const Group* g) { return g->type >= Group::BOAT_ATTACK && g->type <= Group::BOAT_TRADE; }

// The groups the boat step launches and drives: transport, fishing and trading boats. The
// other kinds have steps of their own, and most have no gathering point to be called to.
bool boat_step_group(const Group* g) { return g->type >= Group::BOAT_TRANSPORT && g->type <= Group::BOAT_TRADE; }

// Distance on the ground plane; height is left out.
float planar(const KVO_Static_Object* o, float x, float y) {
  const float dx = o->x - x, dy = o->y - y;
  return std::sqrt(dx * dx + dy * dy);
}
}  // namespace

// Built afresh on each call from current membership, so boats added to a group a moment ago are no
// longer in the list. The order of war_boats is kept, which decides ties when groups are filled.
std::vector<int32_t> VORSK_Tactical_AI::ungrouped_war_boats() const {
  std::vector<int32_t> out;
  KVO_Game_World* w = world();
  for (int32_t id : war_boats.ids)
    if (w && w->get_object(id) && !get_unit_group(id)) out.push_back(id);
  return out;
}

// Brings the number of groups in line with the boats owned: empty war boat groups go first, then
// single-boat groups are made, then attack and explore groups are added or deleted to match the
// wanted counts. War boats are put into the groups later, by fill_boat_groups.
void VORSK_Tactical_AI::setup_boat_groups() {
  for (Group* g = group_list.next; g != &group_list;) {
    // The successor is read before the group may be deleted, since the ring cannot be followed
    // from a deleted group.
    Group* following = g->next;
    if (g->unit_count == 0 && (g->type == Group::BOAT_ATTACK || g->type == Group::BOAT_EXPLORE)) delete_group(g->id);
    g = following;
  }
  int32_t attack = 0, explore = 0;
  for (const Group* g = group_list.next; g != &group_list; g = g->next)
    attack += g->type == Group::BOAT_ATTACK, explore += g->type == Group::BOAT_EXPLORE;
  KVO_Game_World* w = world();
  // Fishing, trading and transport boats each form a group of their own.
  struct Kind {
    const KVO_Id_Array* list;
    int32_t type, launch_size;
  };
  // A transport's launch size leaves room for war boats beside it: with strategic number 66 at 2
  // the group launches at 3, the transport and two war boats that fill_boat_groups adds. Fishing
  // and trading boats are complete at one.
  const Kind kinds[] = {{&class14_boats, Group::BOAT_FISH, 1},
                        {&class12_boats, Group::BOAT_TRADE, 1},
                        {&class17_boats, Group::BOAT_TRANSPORT, get_strategic_number(66) + 1}};
  for (const Kind& k : kinds)
    for (int32_t id : k.list->ids) {
      KVO_Static_Object* o = w ? w->get_object(id) : nullptr;
      // A boat that already has a group keeps it, so running this on every update makes no second
      // group for it.
      if (!o || get_unit_group(id)) continue;
      Group* g = create_group(1);
      g->type = k.type, g->launch_size = k.launch_size;
      g->add_unit(id, world_time());
      // The boat's present place becomes the gathering point, so a new group has no way to go
      // before it counts as gathered.
      g->destination = {o->x, o->y, o->z, 0.0f};
    }
  // Attack groups first, of the minimum size alone; explore groups from what is left.
  const int32_t boats_count = war_boats.count(), attack_size = get_strategic_number(59);
  const int32_t wanted_attack = groups_for(boats_count, attack_size, get_strategic_number(58));
  // Boats promised to attack groups are set aside whether or not those groups are filled yet. With
  // 10 boats, an attack size of 4 and 2 attack groups wanted, 2 boats are left to share among
  // explore groups; at zero or less no explore group is wanted.
  const int32_t rest = boats_count - attack_size * wanted_attack;
  const int32_t wanted_explore =
      rest > 0 ? groups_for(rest, get_strategic_number(62), get_strategic_number(61)) : 0;
  for (; attack < wanted_attack; ++attack) {
    Group* g = create_group(1);
    g->type = Group::BOAT_ATTACK, g->launch_size = attack_size, g->action = Group::IDLE, g->tasked = 0;
  }
  // Surplus attack groups are looked for with no action first, then idle ones, so a group out on
  // an attack is not broken up. A group that holds its size ends the loop, as the same search
  // would only come upon it again.
  for (; attack > wanted_attack; --attack) {
    Group* gone = find_group(-1, Group::BOAT_ATTACK, Group::NO_ACTION, -1);
    if (!gone) gone = find_group(-1, Group::BOAT_ATTACK, Group::IDLE, -1);
    if (!gone || (gone->flags & Group::HOLDS_SIZE)) break;
    delete_group(gone->id);
  }
  for (; explore < wanted_explore; ++explore) {
    Group* g = create_group(1);
    g->type = Group::BOAT_EXPLORE, g->launch_size = get_strategic_number(62);
  }
  for (; explore > wanted_explore; --explore) {
    // Here the action is left open, so an explore group can be deleted even while it is out
    // exploring.
    Group* gone = find_group(-1, Group::BOAT_EXPLORE, -1, -1);
    if (!gone) break;
    delete_group(gone->id);
  }
}

// Tops up groups below their launch size from the ungrouped war boats. Attack groups choose first,
// then explore groups, then transports' escorts, so when boats are scarce the later types go
// short.
void VORSK_Tactical_AI::fill_boat_groups() {
  KVO_Game_World* w = world();
  if (!w) return;
  // Groups still at home gather around their first member, wherever it now is. This runs before
  // the filling because the choice of the nearest boats measures from this point.
  for (Group* g = group_list.next; g != &group_list; g = g->next)
    if ((g->type == Group::BOAT_ATTACK || g->type == Group::BOAT_EXPLORE) &&
        (g->action == Group::NO_ACTION || g->action == Group::IDLE) && g->unit_count > 0)
      if (KVO_Static_Object* first = w->get_object(g->unit_ids[0])) g->destination = {first->x, first->y, first->z, 0.0f};
  for (int32_t type : {Group::BOAT_ATTACK, Group::BOAT_EXPLORE, Group::BOAT_TRANSPORT})
    for (Group* g = group_list.next; g != &group_list; g = g->next) {
      if (g->type != type || g->unit_count >= g->launch_size) continue;
      // Such a group is never refilled; its launch size drops to what it has. One set to launch at
      // 6 with 4 members left becomes a complete group of 4.
      if (g->flags & Group::HOLDS_SIZE) {
        g->launch_size = g->unit_count;
        continue;
      }
      std::vector<int32_t> free = ungrouped_war_boats();
      const int32_t needed = g->launch_size - g->unit_count;
      // When the group needs at least as many boats as are free, distance cannot change the choice
      // and all are added. A group needing 5 with 3 free takes the 3 and stays short until a later
      // call.
      if (needed >= int32_t(free.size())) {
        for (int32_t id : free) g->add_unit(id, world_time());
        continue;
      }
      // The nearest to where the group gathers, one at a time, the first of equals.
      while (g->unit_count < g->launch_size && g->unit_count < Group::MAX_UNITS && !free.empty()) {
        size_t best = 0;
        float nearest = std::numeric_limits<float>::max();
        for (size_t i = 0; i < free.size(); ++i) {
          KVO_Static_Object* o = w->get_object(free[i]);
          // A boat whose object is gone gets the greatest distance, which is never below the
          // running best, so any boat that still exists is preferred to it.
          const float d = o ? planar(o, g->destination[0], g->destination[1]) : std::numeric_limits<float>::max();
          if (d < nearest) nearest = d, best = i;
        }
        g->add_unit(free[best], world_time());
        // The boat leaves the list whether or not the group accepted it, so the loop is sure to
        // end.
        free.erase(free.begin() + std::ptrdiff_t(best));
      }
    }
}

// ---- the boat step -----------------------------------------------------------------------------

int32_t VORSK_Tactical_AI::find_trade_partner(int32_t unit) {
  // Picks the nearest known market to trade with, or -1. Distance is taken to the place where the
  // information AI recorded it, not to the object itself.
  KVO_Game_World* w = world();
  KVO_Player* me = player();
  KVO_Static_Object* o = w ? w->get_object(unit) : nullptr;
  if (!o || !me || !main_ai) return -1;
  int32_t best = -1;
  float nearest = std::numeric_limits<float>::max();
  for (const VORSK_Information_AI::Seen_Record& s : main_ai->information_ai.seen) {
    if (s.id == -1 || s.master != MARKET || s.owner == player_number || s.owner == 0) continue;
    // Neutral and allied owners both qualify, only enemies are refused. A record can outlive its
    // object, so the object must still exist in the world.
    if (me->get_diplomacy(s.owner) == STANCE_ENEMY || !w->get_object(s.id)) continue;
    const float d = planar(o, float(s.x), float(s.y));
    if (d < nearest) nearest = d, best = s.id;
  }
  return best;
}

// A partner object as the group's target.
void VORSK_Tactical_AI::take_target(Group& g, KVO_Static_Object* t) {
  g.target_id = t->id, g.target_master_id = t->master ? t->master->id : -1;
  g.target_position = {t->x, t->y, t->z, 0.0f};
}

// Returns the group to the state the launch pass looks for, idle and untasked with no target. The
// destination is left alone, so a caller that wants the boat to gather elsewhere sets it
// separately.
void VORSK_Tactical_AI::reset_boat_group(Group& g) {
  g.tasked = 0, g.action = Group::IDLE;
  g.target_id = -1, g.target_master_id = -1, g.target_count = 0;
  g.target_position = {-1.0f, -1.0f, -1.0f, 0.0f};
}

// Runs two passes in a fixed order. The first turns waiting groups into fishing or trading ones;
// the second gives untasked groups a target and watches those already tasked. A group launched in
// the first pass therefore gets its work in the same call.
void VORSK_Tactical_AI::task_boat_groups() {
  KVO_Game_World* w = world();
  if (!w || !main_ai) return;
  VORSK_Information_AI& info = main_ai->information_ai;
  auto leader_of = [&](const Group& g) { return g.unit_count > 0 ? w->get_object(g.unit_ids[0]) : nullptr; };
  // Launch: complete and gathered (or alone) with every member idle.
  for (Group* g = group_list.next; g != &group_list; g = g->next) {
    if (!boat_step_group(g) || (g->action != Group::NO_ACTION && g->action != Group::IDLE)) continue;
    const bool gathered = group_gathered(*g) != 0;
    // A lone boat needs no gathering. A full group with a busy member is not launched, and if it
    // is gathered it simply waits for the next call.
    if (g->unit_count >= g->launch_size && (gathered || g->unit_count <= 1) && (g->flags & Group::ALL_IDLE)) {
      // A transport stays idle even when complete: it sets out only once a group of passengers
      // claims it in wait_for_transport.
      if (g->type == Group::BOAT_FISH) g->action = Group::FISH;
      else if (g->type == Group::BOAT_TRADE) g->action = Group::TRADE;
      else if (g->type == Group::BOAT_TRANSPORT) g->action = Group::IDLE;
    } else if (!gathered) {
      g->task_group(*this, *main_ai, Group::GATHER, 0);
    }
  }
  // War boat explore groups count too, so a fishing boat need not scout while a warship is already
  // doing so.
  int32_t exploring = 0;
  for (const Group* g = group_list.next; g != &group_list; g = g->next)
    exploring += is_boat_group(g) && g->action == Group::EXPLORE;
  auto explore = [&](Group& g) {
    g.action = Group::EXPLORE;
    g.task_group(*this, *main_ai, Group::EXPLORE, 0);
    g.tasked = 1;
  };
  // A fishing site the leader can reach, of up to five the information AI names.
  auto fishing_site = [&](KVO_Static_Object* leader, int32_t& x, int32_t& y) {
    // Each site without a path is added here, so the next request names a different one; the
    // search stops early when no site is left.
    std::vector<int32_t> excluded;
    for (int tries = 0; tries < FISH_TRIES; ++tries) {
      int32_t drop = -1;
      const int32_t site = info.find_resource_site(0, leader->id, x, y, drop, excluded.data(), int32_t(excluded.size()));
      if (site == -1) return -1;
      KVO_Static_Object* s = w->get_object(site);
      // The vector takes height as its second component, hence x, z, y. The other path tests here
      // use the same order.
      if (s && leader->canPath(KVO_Object_Vector{s->x, s->z, s->y}, 1.0f, site, nullptr, -1, -1, 1)) return site;
      excluded.push_back(site);
    }
    return -1;
  };
  // Work: the launched groups.
  for (Group* g = group_list.next; g != &group_list; g = g->next) {
    if (!boat_step_group(g) || g->action == Group::NO_ACTION || g->action == Group::IDLE) continue;
    KVO_Static_Object* leader = leader_of(*g);
    KVO_Static_Object* target = w->get_object(g->target_id);
    if (g->tasked == 1) {
      if (g->action == Group::EXPLORE && leader) {
        int32_t x = 0, y = 0, drop = -1;
        // A trader stops exploring as soon as it knows a partner. A fishing boat stops only while
        // the count of explorers is above one, so a sole explorer carries on and is given the
        // order again if it has lost it.
        const bool found_work = g->type == Group::BOAT_TRADE
                                    ? find_trade_partner(leader->id) != -1
                                    : g->type == Group::BOAT_FISH && exploring > 1 &&
                                          info.find_resource_site(0, leader->id, x, y, drop, nullptr, 0) != -1;
        if (found_work) {
          reset_boat_group(*g);
          // The gathering point moves to where exploring ended, so the boat is not called back to
          // its old place before it can be launched for the work it found.
          g->destination = {leader->x, leader->y, leader->z, 0.0f};
          g->task_group(*this, *main_ai, g->action, 0);
        } else if (g->type == Group::BOAT_FISH && exploring <= 1 && leader->get_unit_ai() &&
                   leader->get_unit_ai()->get_current_order() != ORDER_EXPLORE) {
          explore(*g);
        }
      } else if (g->action == Group::FISH) {
        // An idle leader means the fishing has ended, even if the target still exists. After the
        // reset a later call launches the group again and picks a new site.
        if (!target || (leader && leader->get_unit_ai() && is_unit_idle(leader->id))) reset_boat_group(*g);
      } else if (g->action == Group::TRADE) {
        if (!target || !leader || (leader->get_unit_ai() && is_unit_idle(leader->id))) {
          reset_boat_group(*g);
        } else if (const int32_t p = find_trade_partner(leader->id);
                   p != -1 && p != g->target_id && leader->get_unit_ai() &&
                   leader->get_unit_ai()->get_current_action() != -1) {
          KVO_Static_Object* partner = w->get_object(p);
          // A nearer market than the present one is taken only if the boat can reach it;
          // find_trade_partner itself looks at distance alone.
          if (partner && leader->canPath(KVO_Object_Vector{partner->x, partner->z, partner->y}, 1.0f, p, nullptr, -1,
                                         -1, 1)) {
            take_target(*g, partner);
            g->task_group(*this, *main_ai, Group::TRADE, 1);
          } else {
            g->action = Group::IDLE;
          }
        }
      }
      // Tasked groups end here, so the code below sees only groups that have not been given work
      // yet.
      continue;
    }
    if ((g->type == Group::BOAT_FISH || g->type == Group::BOAT_TRADE) && !leader) {
      g->action = Group::IDLE;
      continue;
    }
    if (g->type == Group::BOAT_FISH || g->type == Group::BOAT_TRADE) {
      // Work of its kind to go to, else it explores until some is found.
      int32_t x = 0, y = 0;
      // While nobody explores, a fishing boat does not even ask for a site. With three boats
      // launched and no explorer, the first gets -1 and goes exploring, and the count becomes 1,
      // so the second and third look for fish in this same pass.
      const int32_t work = g->type == Group::BOAT_TRADE ? find_trade_partner(leader->id)
                           : exploring > 0             ? fishing_site(leader, x, y)
                                                       : -1;
      if (KVO_Static_Object* at = w->get_object(work)) {
        take_target(*g, at);
        g->tasked = 1;
        g->task_group(*this, *main_ai, g->action, 0);
      } else {
        explore(*g);
        ++exploring;
      }
    } else if (g->type == Group::BOAT_TRANSPORT) {
      g->task_group(*this, *main_ai, g->action, 0);
    }
  }
}

// ---- transports --------------------------------------------------------------------------------

namespace {
// Null for an object that cannot act, has no action list or is doing nothing; callers must test
// for it.
KVO_Action* current_action_of(KVO_Static_Object* o) {
  auto* ao = dynamic_cast<KVO_Action_Object*>(o);
  return ao && ao->get_actions() ? ao->get_actions()->get_current_action() : nullptr;
}
}  // namespace

// Sends a unit into a target and notes both for this update. The pair is stored once however often
// the order is repeated. It returns 1 whenever the player exists, without looking at whether the
// order was accepted.
int VORSK_Tactical_AI::order_enter(int32_t unit, int32_t target) {
  KVO_Player* p = player();
  if (!p) return 0;
  tasked_this_update.add(unit);
  if (std::find(unit_target_pairs.begin(), unit_target_pairs.end(), std::pair{unit, target}) == unit_target_pairs.end())
    unit_target_pairs.emplace_back(unit, target);
  p->send_unit_ai_orders(player_number, unit, ORDER_ENTER, target, -1, -1.0f, -1.0f, -1.0f, 1.0f, 1, 0, 100);
  return 1;
}

// Unlike order_enter, this reports whether the order was accepted, and its priority depends on the
// distance to go.
int VORSK_Tactical_AI::order_transport_to(int32_t unit, float x, float y) {
  KVO_Game_World* w = world();
  KVO_Static_Object* o = w ? w->get_object(unit) : nullptr;
  KVO_Player* p = player();
  if (!o || !p) return 0;
  tasked_this_update.add(unit);
  return p->send_unit_ai_orders(player_number, unit, ORDER_TRANSPORT, -1, -1, x, y, 1.0f, 1.0f, 1, 0,
                                distance_priority(planar(o, x, y)))
             ? 1
             : 0;
}

// Tells whether the unit could get there if the terrain its carriers cross were open to it. A kind
// of carrier the player does not own is not tried. The path found goes into a scratch object and
// is discarded, as only the answer matters.
bool VORSK_Tactical_AI::reachable_by_transport(KVO_Static_Object* unit, const KVO_Object_Vector& to,
                                               float range) const {
  if (!unit) return false;
  KVO_Path scratch;
  if (!air_class59_units.ids.empty() &&
      unit->canPathWithAdditionalPassability(to, range, -1, nullptr, 1, AIR_CROSSED_TERRAINS, &scratch))
    return true;
  return !class17_boats.ids.empty() &&
         unit->canPathWithAdditionalPassability(to, range, -1, nullptr, 1, BOAT_CROSSED_TERRAINS, &scratch);
}

AI_Unit_Group* VORSK_Tactical_AI::find_free_transport_group() const {
  // The last free one in the ring, carriers of the air before boats, idle before unset.
  for (int32_t type : {Group::AIR_TRANSPORT, Group::BOAT_TRANSPORT})
    for (int32_t action : {Group::IDLE, Group::NO_ACTION}) {
      Group* found = nullptr;
      for (Group* g = group_list.next; g != &group_list; g = g->next) {
        if (g->type != type || g->action != action) continue;
        // A carrier can be idle and still be spoken for, so it is free only when no other group
        // names it as partner.
        bool named = false;
        for (const Group* o = group_list.next; o != &group_list && !named; o = o->next)
          named = o != g && o->partner_group_id == g->id;
        if (!named) found = g;
      }
      if (found) return found;
    }
  return nullptr;
}

// Clears the target and sets the group idle, for passengers and carriers alike. The partner link
// is not touched, so callers that want to part the two groups clear it themselves.
void VORSK_Tactical_AI::drop_transport_plan(Group& g) {
  g.target_id = -1, g.target_master_id = -1, g.target_count = 0, g.action = Group::IDLE, g.tasked = 0;
}

// First stage of a crossing: finds or claims a carrier and calls the members to it. It returns 1
// while enter orders are still going out and the group stays waiting; once nobody needs calling,
// the group moves on to ENTERING_TRANSPORT and board_transport takes over.
int VORSK_Tactical_AI::wait_for_transport(Group& g, int32_t a, int32_t b) {
  KVO_Game_World* w = world();
  if (!w || g.action != Group::WAITING_FOR_TRANSPORT) return 0;
  Group* carrier = g.partner_group_id == -1 ? nullptr : find_group(g.partner_group_id, -1, -1, -1);
  // The carrier group has ceased to exist; with the link cleared, another one can be claimed at
  // once.
  if (g.partner_group_id != -1 && !carrier) g.partner_group_id = -1, g.partner_group_type = -1;
  if (!carrier) {
    carrier = find_free_transport_group();
    if (!carrier) {
      g.partner_group_id = -1, g.partner_group_type = -1;
      return 0;
    }
    // Both sides are linked. The TRANSPORT action hides the carrier from other groups' searches,
    // and tasked at 1 keeps task_boat_groups from giving it orders of its own.
    carrier->action = Group::TRANSPORT, carrier->tasked = 1, carrier->partner_group_id = g.id;
    g.partner_group_id = carrier->id, g.partner_group_type = carrier->type;
  }
  KVO_Static_Object* transport = w->get_object(carrier->get_unit(0));
  KVO_Static_Object* last = g.unit_count > 0 ? w->get_object(g.unit_ids[size_t(g.unit_count - 1)]) : nullptr;
  // The last member stands for the whole group: with no room left for it, calling more units is
  // useless. The time noted here starts the clock for BOARDING_LIMIT_MS.
  if (!transport || !last || !transport->has_room_for(last)) {
    g.action = Group::ENTERING_TRANSPORT, g.random_move_start_time = int32_t(world_time());
    return 0;
  }
  int32_t sent = 0;
  for (int32_t i = 0; i < g.unit_count; ++i) {
    KVO_Static_Object* o = w->get_object(g.unit_ids[size_t(i)]);
    UnitAIModule* ai = o ? o->get_unit_ai() : nullptr;
    if (!ai || o->container == transport) continue;
    const int32_t activity = ai->get_current_action();
    // Only idle units, or those in one of the two activities the caller allows to be interrupted,
    // are called; others finish what they are doing.
    if (activity != -1 && activity != a && activity != b) continue;
    sent += order_enter(o->id, transport->id);
  }
  if (sent > 0) return 1;
  g.action = Group::ENTERING_TRANSPORT, g.random_move_start_time = int32_t(world_time());
  return 0;
}

// Second stage: sees the members aboard, then sends the transport off. It returns 1 while boarding
// goes on or the boat has sailed, 0 when the plan is off, and -1 when the transport itself is
// gone.
int VORSK_Tactical_AI::board_transport(Group& g) {
  KVO_Game_World* w = world();
  if (!w || !main_ai || g.action != Group::ENTERING_TRANSPORT) return 0;
  Group* carrier = find_group(g.partner_group_id, -1, -1, -1);
  if (!carrier) {
    drop_transport_plan(g);
    return 0;
  }
  KVO_Static_Object* transport = w->get_object(carrier->get_unit(0));
  if (!transport) {
    drop_transport_plan(g);
    return -1;
  }
  KVO_Static_Object* last = g.unit_count > 0 ? w->get_object(g.unit_ids[size_t(g.unit_count - 1)]) : nullptr;
  if (last && !transport->has_room_for(last)) g.split_off_uncontained(this);
  int32_t zone = -1;
  bool boarded = true;
  // The index advances only past members that stay. After a removal another member can stand in
  // the same slot, and stepping on would skip it.
  for (int32_t i = 0; i < g.unit_count;) {
    KVO_Static_Object* o = w->get_object(g.unit_ids[size_t(i)]);
    if (!o) {
      ++i;
      continue;
    }
    // The zone is asked from a member's own position toward the target and kept from the first one
    // that gives an answer; it is stored with the carrier when it sails.
    if (zone == -1) zone = o->get_zone(std::trunc(g.target_position[0]), std::trunc(g.target_position[1]));
    UnitAIModule* ai = o->get_unit_ai();
    if (o->container == transport) {
      KVO_Action* current = current_action_of(o);
      const int16_t t = current ? current->get_type() : -1;
      // A passenger still busy with something is stopped, except in these three action types,
      // which are left to run.
      if (ai && ai->get_current_action() != -1 && t != 5 && t != 101 && t != 110) order_stop(o->id, 100);
      ++i;
      continue;
    }
    // A unit inside something else, or one the transport has no room for, leaves the group, so it
    // cannot hold up the others.
    if (o->container || !transport->has_room_for(o)) {
      g.remove_unit(o->id);
      continue;
    }
    const int32_t order = ai ? ai->get_current_order() : -1;
    KVO_Action* current = current_action_of(o);
    const bool entering = current && current->get_type() == ACTION_ENTER;
    // A unit already on its way in is not ordered again, and one that is attacking is left to
    // fight. Orders 709 and 713 count as being on the way only while the unit's current action is
    // entering.
    if (!(order == ORDER_ATTACK || order == ORDER_ENTER || ((order == 709 || order == 713) && entering)))
      order_enter(o->id, transport->id);
    boarded = false;
    ++i;
  }
  // A member that cannot get aboard (no landing the boat comes to meet it at, or no way to
  // the boat) would hold the group and the transport for the rest of the game. So once
  // boarding has taken too long those aboard sail without the others, and with none aboard
  // the plan is dropped and the transport freed. Expeditions of workers are left to their
  // members' own actions.
  if (!boarded && g.unit_count > 0 && g.type != Group::GATHERERS && g.type != Group::BUILDERS &&
      int64_t(world_time()) - int64_t(g.random_move_start_time) > BOARDING_LIMIT_MS) {
    // The limit must be passed, not just met: with boarding begun at 200000, time 290000 still
    // waits and 290001 gives up.
    bool any_aboard = false;
    for (int32_t i = 0; i < g.unit_count; ++i)
      if (KVO_Static_Object* o = w->get_object(g.unit_ids[size_t(i)])) any_aboard = any_aboard || o->container == transport;
    for (int32_t i = 0; i < g.unit_count; ++i)
      if (KVO_Static_Object* o = w->get_object(g.unit_ids[size_t(i)]); o && !o->container) order_stop(o->id, 100);
    if (!any_aboard) {
      // The carrier is released only if it still names this group, so a plan it has since made
      // with another group is not disturbed.
      if (carrier->partner_group_id == g.id) drop_transport_plan(*carrier), carrier->partner_group_id = -1;
      g.partner_group_id = -1, g.partner_group_type = -1;
      drop_transport_plan(g);
      return 0;
    }
    g.split_off_uncontained(this);
    // Those aboard are now the whole group, so the transport sails in this same call.
    boarded = true;
  }
  if (!boarded || g.unit_count == 0) return 1;
  // Everyone aboard: the transport makes for a landing place by the target.
  const float tx = std::trunc(g.target_position[0]), ty = std::trunc(g.target_position[1]);
  // The target's own tile stands in as the destination if no staging position is found.
  float lx = tx, ly = ty;
  KVO_Static_Object* first = w->get_object(g.unit_ids[0]);
  if (!main_ai->information_ai.find_staging_position(tx, ty, lx, ly, g.target_id, g.type == Group::GATHERERS ? 10 : 30,
                                                     first ? first->id : -1, transport->id))
    lx = tx, ly = ty;
  // Half a tile is added to aim at the middle: a coordinate of 41.7 is cut to 41 and ordered as
  // 41.5. The carrier keeps the whole number, and ride_transport adds the half again when it
  // repeats the order.
  order_transport_to(transport->id, lx + 0.5f, ly + 0.5f);
  carrier->target_position = {lx, ly, -1.0f, 0.0f};
  // For a carrier under way this field holds the low byte of the zone, not a master id; a zone of
  // 300 is stored as 44.
  carrier->target_master_id = zone & 0xff;
  carrier->action = Group::TRANSPORT;
  g.action = Group::BEING_TRANSPORTED;
  g.task_group(*this, *main_ai, Group::STOP, 0);
  return 1;
}

// Last stage: keeps the transport moving while anyone is aboard, and once all are ashore frees it
// and gives the passengers their next task.
void VORSK_Tactical_AI::ride_transport(Group& g) {
  KVO_Game_World* w = world();
  if (!w || !main_ai || g.action != Group::BEING_TRANSPORTED) return;
  Group* carrier = find_group(g.partner_group_id, -1, -1, -1);
  KVO_Static_Object* transport = carrier ? w->get_object(carrier->get_unit(0)) : nullptr;
  // A transport that has changed owner is as good as lost, since the player can no longer command
  // it.
  if (!transport || !transport->get_unit_ai() || transport->owner != player()) {
    drop_transport_plan(g);
    return;
  }
  // One member still inside is enough to count as aboard, so the landing steps wait until the last
  // has got out. An empty group also counts, and never reaches them.
  bool aboard = g.unit_count == 0;
  for (int32_t i = 0; i < g.unit_count && !aboard; ++i)
    if (KVO_Static_Object* o = w->get_object(g.unit_ids[size_t(i)])) aboard = o->container != nullptr;
  if (aboard) {
    // Still on the way: a transport that stopped is sent on again.
    KVO_Action* current = current_action_of(transport);
    if (!current || current->state == KVO_Action::STATE_WAIT) {
      order_transport_to(transport->id, carrier->target_position[0] + 0.5f, carrier->target_position[1] + 0.5f);
      carrier->action = Group::TRANSPORT;
    }
    return;
  }
  KVO_Static_Object* target = w->get_object(g.target_id);
  for (int32_t i = 0; i < g.unit_count; ++i) {
    KVO_Static_Object* o = w->get_object(g.unit_ids[size_t(i)]);
    UnitAIModule* ai = o ? o->get_unit_ai() : nullptr;
    if (!ai) continue;
    if (g.type == Group::LAND_ATTACK && target) {
      // Members already on the target keep their order, and those without a path from the shore
      // get none.
      if (ai->get_target_id() != target->id &&
          o->canPath(KVO_Object_Vector{target->x, target->z, target->y}, o->get_max_range(), target->id, nullptr, -1, -1,
                     1)) {
        Attack_Order order;
        order.unit = o->id, order.x = target->x, order.y = target->y, order.target = target->id;
        order.target_player = target->owner ? target->owner->player_number : -1;
        order_attack(order);
      }
    } else if (g.type != Group::LAND_ATTACK && g.type != Group::GATHERERS && ai->get_current_order() != ORDER_MOVE) {
      order_stop(o->id, 100);
    }
  }
  carrier->target_id = -1, carrier->action = Group::IDLE, carrier->tasked = 0;
  // With this link gone, find_free_transport_group can offer the carrier to another group.
  g.partner_group_id = -1;
  // The route was made for the far side of the crossing and does not fit the landing place.
  g.path.clear();
  if (g.type == Group::LAND_ATTACK) {
    KVO_Static_Object* leader = g.unit_count > 0 ? w->get_object(g.unit_ids[0]) : nullptr;
    // The plan is dropped only when both leader and target exist and no path joins them. If the
    // target has vanished in the meantime, the group still goes over to ATTACK.
    if (leader && target &&
        !leader->canPath(KVO_Object_Vector{target->x, target->z, target->y}, leader->get_max_range(), target->id, nullptr,
                         -1, -1, 1)) {
      drop_transport_plan(g);
      g.path.clear();
    } else {
      g.action = Group::ATTACK;
      g.task_group(*this, *main_ai, Group::ATTACK, 1);
    }
    return;
  }
  // Gatherers and builders set down go back to their own work, out of the group's orders.
  if (g.type == Group::GATHERERS || g.type == Group::BUILDERS)
    while (g.unit_count > 0) g.remove_unit(g.unit_ids[0]);
  // The place they were brought for becomes the gathering point, so that gathering does not call
  // them back across the water.
  g.destination = g.target_position;
  g.action = Group::IDLE, g.tasked = 0;
  g.task_group(*this, *main_ai, Group::IDLE, 1);
}
