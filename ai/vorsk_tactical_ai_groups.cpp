// The tactical module's land groups: how many explore and attack groups the army makes,
// filling them from the ungrouped soldiers, launching them once gathered, and driving
// launched groups through their attack, exploring and random moves.
#include <algorithm>
#include <cmath>

#include "ai/vorsk_main_decision_ai.h"
#include "ai/vorsk_tactical_ai.h"
#include "app/core/random.h"
#include "objects/kvo_static_object.h"
#include "units/groups/kvo_unit_grouping.h"
#include "units/unit_ai/unit_ai_module.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"

namespace {
using Group = AI_Unit_Group;
constexpr int32_t TOWN_CENTRE = 109, BUILDING_TYPE = 80;
// How long a gathered attack group short of its size waits for another soldier.
constexpr int64_t STALLED_GROUP_MS = 300000;

// Units slow enough to hold an explore group back stay out of it.
class Groupable : public KVO_Grouping_Filter {
 public:
  bool is_groupable_unit(KVO_Static_Object* unit) override { return unit && unit->get_max_speed() >= 0.81f; }
};

// The target search of one group at a time, carried over the world steps it is sliced into.
struct Search_State {
  VORSK_Information_AI::Attack_Search search;
  int32_t group = -1;
  bool any_enemy = false;  // searching the other enemies' targets as well
};

bool is_air_group(const Group* g) { return g->type >= Group::AIR_ATTACK && g->type <= Group::AIR_TRANSPORT; }

bool skipped_by_group_steps(const Group* g) {
  return (g->type >= Group::BOAT_TRANSPORT && g->type <= Group::BOAT_TRADE) ||
         (g->type >= Group::AIR_ATTACK && g->type <= Group::AIR_TRANSPORT);
}
}  // namespace

int32_t VORSK_Tactical_AI::groups_for(int32_t units, int32_t minimum, int32_t limit) {
  // A script's minimum of 0 or less would divide by nothing: no group then.
  if (minimum <= 0 || units <= 0) return 0;
  const int32_t n = int32_t(std::ceil(double(units) / double(minimum)));
  return std::min(n, limit);
}

int32_t VORSK_Tactical_AI::collect_ungrouped_soldiers() {
  responder_candidates.clear();
  KVO_Game_World* w = world();
  const int32_t difficulty = w ? w->player_difficulty(player_number) : -1;
  for (int32_t id : soldiers.ids) {
    KVO_Static_Object* o = w ? w->get_object(id) : nullptr;
    if (!o || !o->master || get_unit_group(id)) continue;
    const int32_t c = o->master->unit_class;
    if (c == 51 || (c == 50 && difficulty > 2)) continue;
    responder_candidates.add(id);
  }
  return responder_candidates.count();
}

int32_t VORSK_Tactical_AI::collect_ungrouped_air_units() {
  responder_candidates.clear();
  KVO_Game_World* w = world();
  for (int32_t id : air_units.ids) {
    KVO_Static_Object* o = w ? w->get_object(id) : nullptr;
    if (!o || !o->master || o->master->unit_class == 59 || get_unit_group(id)) continue;
    responder_candidates.add(id);
  }
  return responder_candidates.count();
}

namespace {
// What the land and the air set-up and filling differ in.
struct Domain {
  int32_t attack_type, explore_type, carrier_type;
  int32_t attack_minimum, attack_limit, attack_maximum;   // strategic numbers
};
constexpr Domain LAND{Group::LAND_ATTACK, Group::LAND_EXPLORE, Group::LAND_TRADE, 16, 36, 26};
constexpr Domain AIR{Group::AIR_ATTACK, Group::AIR_EXPLORE, Group::AIR_TRANSPORT, 17, 40, 27};
}  // namespace

void VORSK_Tactical_AI::setup_land_groups() { setup_groups(false); }
void VORSK_Tactical_AI::setup_air_groups() { setup_groups(true); }
void VORSK_Tactical_AI::fill_land_groups() { fill_groups(false); }
void VORSK_Tactical_AI::fill_air_groups() { fill_groups(true); }

void VORSK_Tactical_AI::setup_groups(bool air) {
  const Domain& d = air ? AIR : LAND;
  for (Group* g = group_list.next; g != &group_list;) {
    Group* following = g->next;
    // The land set-up clears away every empty group, the air one only its own.
    if (g->unit_count == 0 && (!air || (g->type >= Group::AIR_ATTACK && g->type <= Group::AIR_TRANSPORT)))
      delete_group(g->id);
    g = following;
  }
  int32_t attack = 0, explore = 0;
  for (const Group* g = group_list.next; g != &group_list; g = g->next)
    attack += g->type == d.attack_type, explore += g->type == d.explore_type;
  KVO_Game_World* w = world();
  // Traders and air carriers each form a group of their own.
  for (int32_t id : (air ? air_class59_units : class45_units).ids) {
    KVO_Static_Object* o = w ? w->get_object(id) : nullptr;
    if (!o || get_unit_group(id)) continue;
    Group* g = create_group(1);
    g->type = d.carrier_type, g->launch_size = air ? get_strategic_number(66) + 1 : 1;
    g->add_unit(id, world_time());
    g->destination = {o->x, o->y, o->z, 0.0f};
  }
  const int32_t n = (air ? air_class48_units : soldiers).count(), explore_size = get_strategic_number(43);
  const int32_t wanted_explore = groups_for(n, explore_size, get_strategic_number(42));
  const int32_t rest = n - explore_size * wanted_explore + (air ? air_class43_units.count() : 0);
  const int32_t wanted_attack =
      rest > 0 ? groups_for(rest, get_strategic_number(d.attack_minimum), get_strategic_number(d.attack_limit)) : 0;
  for (; explore < wanted_explore; ++explore) {
    Group* g = create_group(1);
    g->type = d.explore_type, g->launch_size = explore_size, g->action = Group::IDLE, g->tasked = 0;
  }
  for (; explore > wanted_explore; --explore) {
    Group* gone = find_group(-1, d.explore_type, Group::NO_ACTION, -1);
    if (!gone) gone = find_group(-1, d.explore_type, Group::IDLE, -1);
    if (!gone) break;
    delete_group(gone->id);
  }
  for (; attack < wanted_attack; ++attack) {
    Group* g = create_group(1);
    g->type = d.attack_type, g->action = Group::IDLE, g->tasked = 0;
    const int32_t spread = get_strategic_number(98);
    g->launch_size = get_strategic_number(d.attack_minimum) + (spread >= 0 ? skarn_rand() % (spread + 1) : 0);
    g->launch_size = std::min(g->launch_size, get_strategic_number(d.attack_maximum));
  }
  for (; attack > wanted_attack; --attack) {
    Group* gone = find_group(-1, d.attack_type, -1, -1);
    if (!gone || (gone->flags & Group::HOLDS_SIZE)) break;
    delete_group(gone->id);
  }
}

void VORSK_Tactical_AI::fill_groups(bool air) {
  const Domain& d = air ? AIR : LAND;
  KVO_Game_World* w = world();
  if (!w) return;
  auto collect = [&] { return air ? collect_ungrouped_air_units() : collect_ungrouped_soldiers(); };
  collect();
  for (Group* g = group_list.next; g != &group_list; g = g->next)
    if ((g->type == d.attack_type || g->type == d.explore_type) &&
        (g->action == Group::NO_ACTION || g->action == Group::IDLE) && g->unit_count > 0)
      if (KVO_Static_Object* first = w->get_object(g->unit_ids[0])) g->destination = {first->x, first->y, first->z, 0.0f};
  Groupable groupable;
  for (int32_t type : {d.explore_type, d.attack_type})
    for (Group* g = group_list.next; g != &group_list; g = g->next) {
      if (g->type != type || g->unit_count >= g->launch_size) continue;
      if (g->flags & Group::HOLDS_SIZE) {
        g->launch_size = g->unit_count;
        continue;
      }
      if (g->tasked == 1) continue;
      if (collect() == 0) return;
      if (type == d.explore_type && g->launch_size == 1) {
        bool taken = false;
        for (int32_t id : responder_candidates.ids)
          if (KVO_Static_Object* o = w->get_object(id);
              o && o->master && ((!air && o->master->unit_class == 47) || o->master->unit_class == 48)) {
            taken = g->add_unit(id, world_time()) != 0;
            break;
          }
        if (taken) continue;
      }
      KVO_Unit_Grouping grouping;
      const int32_t needed = g->launch_size - g->unit_count;
      grouping.group_units_for_ai(w, responder_candidates.ids.data(), responder_candidates.count(), needed,
                                  float(get_strategic_number(230)), type == d.explore_type ? 1 : 0, &groupable);
      const int32_t* members = grouping.get_group_units(0);
      const int32_t size = grouping.get_group_size(0);
      for (int32_t i = 0; members && i < size && g->unit_count < g->launch_size && g->unit_count < Group::MAX_UNITS; ++i)
        g->add_unit(members[i], world_time());
      if (!members && needed > 0)
        for (int32_t i = 0; grouping.get_single_unit(i) != -1 && g->unit_count < g->launch_size; ++i)
          g->add_unit(grouping.get_single_unit(i), world_time());
    }
}

// ---- groups round special units ----------------------------------------------------------------

void VORSK_Tactical_AI::form_support_groups() {
  KVO_Game_World* w = world();
  if (!w || !main_ai) return;
  auto free_unit = [&](int32_t id, int32_t unit_class) {
    KVO_Static_Object* o = w->get_object(id);
    return o && o->master && o->get_unit_ai() && (unit_class == -1 || o->master->unit_class == unit_class) &&
           is_unit_idle(id) && !get_unit_group(id);
  };
  for (int32_t id : std::vector<int32_t>(soldiers.ids)) {
    if (!free_unit(id, 50)) continue;
    const VORSK_Information_AI::Seen_Record* relic = main_ai->information_ai.find_relic(id);
    if (!relic) return;
    Group* g = create_group(1);
    g->type = Group::MONK, g->launch_size = 1, g->action = Group::IDLE, g->tasked = 0;
    g->target_id = relic->id, g->target_master_id = relic->master;
    g->add_unit(id, world_time());
    // Its escort gathers round the lead rather than at no place at all.
    if (KVO_Static_Object* lead = w->get_object(id)) g->destination = {lead->x, lead->y, lead->z, 0.0f};
    // Its escort: at least one idle soldier when any is free, up to sn 21.
    int32_t added = 0;
    for (int32_t other : soldiers.ids) {
      if (g->unit_count >= Group::MAX_UNITS || added >= std::max(1, get_strategic_number(21))) break;
      if (other == id || !free_unit(other, -1)) continue;
      added += g->add_unit(other, world_time()) != 0;
    }
    return;
  }
}

void VORSK_Tactical_AI::form_relic_carrier_groups() {
  KVO_Game_World* w = world();
  if (!w) return;
  for (int32_t id : soldiers.ids) {
    KVO_Static_Object* o = w->get_object(id);
    if (!o || !o->master || !o->get_unit_ai() || o->master->unit_class != 51 || !is_unit_idle(id) || get_unit_group(id))
      continue;
    Group* g = create_group(1);
    g->type = Group::MONK, g->launch_size = 1, g->action = Group::GET_RELIC, g->tasked = 1;
    g->add_unit(id, world_time());
    return;
  }
}

// ---- launching ---------------------------------------------------------------------------------

int VORSK_Tactical_AI::group_gathered(Group& g) { return g.gather_task_count <= 10 ? g.is_gathered(*this) : 1; }

void VORSK_Tactical_AI::launch_group(Group& g) {
  if (g.type != Group::AIR_TRANSPORT)
    for (int32_t i = 0; i < g.unit_count; ++i) order_stop(g.unit_ids[size_t(i)], 100);
  switch (g.type) {
    case Group::LAND_ATTACK: g.action = Group::ATTACK; break;
    case Group::BOAT_ATTACK: {
      const int32_t target = target_players.ids.empty() ? -1 : target_players.ids.front();
      const bool seen = main_ai && target >= 1 && target <= 8 &&
                        main_ai->information_ai.get_all_building_count(target) +
                                main_ai->information_ai.get_other_count(target) > 0;
      if (seen) g.action = Group::ATTACK;
      else g.type = Group::BOAT_EXPLORE, g.action = Group::EXPLORE;
      break;
    }
    case Group::LAND_EXPLORE: case Group::BOAT_EXPLORE: case Group::AIR_EXPLORE: g.action = Group::EXPLORE; break;
    case Group::AIR_ATTACK: g.action = Group::ATTACK; break;
    case Group::AIR_TRANSPORT: g.action = Group::IDLE; break;
    case Group::MONK: g.action = Group::TRY_TO_GET_RELIC; break;
    case Group::LAND_TRADE: g.action = Group::TRADE; break;
    default: break;
  }
}

void VORSK_Tactical_AI::task_active_groups(uint32_t start, uint32_t budget) {
  KVO_Game_World* w = world();
  if (!w || !main_ai) return;
  Group* g = resume_id[1] == -1 ? nullptr : find_group(resume_id[1], -1, -1, -1);
  if (!g) g = group_list.next;
  KVO_Static_Object* town = main_ai->find_object(-1, TOWN_CENTRE, -1, -1, -1, -1, -1, -1, -1);
  for (; g != &group_list; g = g->next) {
    if (!skipped_by_group_steps(g) && (g->action == Group::NO_ACTION || g->action == Group::IDLE) && g->unit_count > 0) {
      const bool gathered = group_gathered(*g) != 0;
      if (g->unit_count < g->launch_size) {
        KVO_Static_Object* first = w->get_object(g->unit_ids[0]);
        // A group on another island than the town sets out with what it has.
        if (first && town && first->get_current_zone() != first->get_zone(std::trunc(town->x), std::trunc(town->y))) {
          g->launch_size = g->unit_count;
          launch_group(*g);
        } else if (!gathered) {
          g->task_group(*this, *main_ai, Group::GATHER, 0);
        } else if (g->type == Group::LAND_ATTACK &&
                   int64_t(world_time()) - int64_t(g->last_add_time) > STALLED_GROUP_MS) {
          // A town that trains no more soldiers (its ore spent, its houses full) would keep
          // them waiting in the group for ever: the group sets out with what it has.
          g->launch_size = g->unit_count;
          launch_group(*g);
        }
      } else if (gathered) {
        launch_group(*g);
      } else {
        g->task_group(*this, *main_ai, Group::GATHER, 0);
      }
    }
    resume_id[1] = g->next == &group_list ? -1 : g->next->id;
    if (out_of_time(start, budget)) return;
  }
  resume_id[1] = -1;
}

void VORSK_Tactical_AI::task_air_groups(uint32_t start, uint32_t budget) {
  if (!main_ai) return;
  Group* g = resume_id[3] == -1 ? nullptr : find_group(resume_id[3], -1, -1, -1);
  if (!g) g = group_list.next;
  for (; g != &group_list; g = g->next) {
    if (is_air_group(g) && (g->action == Group::NO_ACTION || g->action == Group::IDLE)) {
      // Short or not, an air group first gathers; a full and gathered one sets out.
      if (group_gathered(*g) == 0) g->task_group(*this, *main_ai, Group::GATHER, 0);
      else if (g->unit_count >= g->launch_size) launch_group(*g);
    }
    resume_id[3] = g->next == &group_list ? -1 : g->next->id;
    if (out_of_time(start, budget)) return;
  }
  resume_id[3] = -1;
}

// ---- launched groups ---------------------------------------------------------------------------

void VORSK_Tactical_AI::reset_destination(Group& g) { g.destination = {g.centre[0], g.centre[2], g.centre[1], 0.0f}; }

void VORSK_Tactical_AI::lose_target(Group& g) {
  g.target_id = -1, g.target_master_id = -1, g.tasked = 0, g.target_count = 0, g.action = Group::IDLE;
  g.target_position = {-1.0f, -1.0f, -1.0f, 0.0f};
  reset_destination(g);
}

bool VORSK_Tactical_AI::last_enemy_standing() const {
  KVO_Game_World* w = world();
  KVO_Player* me = player();
  if (!w || !me) return false;
  int32_t enemies = 0;
  for (int32_t i = 1; i < int32_t(w->players.size()); ++i) {
    KVO_Player* other = w->get_player(i);
    enemies += other && i != player_number && other->game_status == STATUS_PLAYING && !me->is_ally(i);
  }
  return enemies == 1;
}

void VORSK_Tactical_AI::plan_attack(Group& g, uint32_t start, size_t resume_slot) {
  if (!main_ai || (!attacks_enabled && !(g.flags & Group::HOLDS_SIZE))) return;
  KVO_Game_World* w = world();
  const int32_t target_player = target_players.ids.empty() ? -1 : target_players.ids.front();
  if (!attack_search_state) attack_search_state = std::make_shared<Search_State>();
  auto& state = *static_cast<Search_State*>(attack_search_state.get());
  if (state.group != g.id) state.search = {}, state.group = g.id, state.any_enemy = false;
  int32_t same_zone = 0;
  const int has_transport = find_free_transport_group() ? 1 : 0;
  const VORSK_Information_AI::Seen_Record* r = main_ai->information_ai.find_attack_target(
      state.any_enemy ? -1 : target_player, g, start, same_zone, 0, has_transport, state.search);
  // In a game of five or more the chosen enemy may stand far off, every building of it out of
  // the leader's reach (its path search gives up on long detours), while another enemy stands
  // near: the group would wait at home for as long as that enemy stays the chosen one. So it
  // looks at every enemy's targets then.
  const bool many_towns = w && w->players.size() >= 6;
  if (!r && !state.search.active && !state.any_enemy && target_player != -1 && many_towns &&
      !state.search.order.empty() && !last_enemy_standing()) {
    state.search = {}, state.any_enemy = true;
    g.flags |= Group::SEARCHING;
    resume_id[resume_slot] = g.id;
    return;
  }
  if (state.search.active) {
    // Out of time: the step comes back to this group.
    g.flags |= Group::SEARCHING;
    resume_id[resume_slot] = g.id;
    return;
  }
  g.flags &= ~uint32_t(Group::SEARCHING);
  state.group = -1, state.any_enemy = false;
  const uint32_t now = world_time();
  if (r) {
    g.flags |= Group::SEARCH_OK;
    g.target_id = r->id, g.target_master_id = r->master;
    g.target_position = {float(r->x), float(r->y), float(r->z), 0.0f};
    // A land group's target off its own land: it gathers close and waits for a transport.
    if (g.type == Group::LAND_ATTACK && same_zone == 0) {
      g.task_group(*this, *main_ai, Group::TIGHT_GATHER, 0);
      g.action = Group::WAITING_FOR_TRANSPORT;
      g.tasked = 1;
      return;
    }
    g.action = Group::ATTACK;
    g.task_group(*this, *main_ai, Group::ATTACK, 1);
    if (history_open()) {
      const char* kind = g.type == Group::LAND_ATTACK || g.type == Group::LAND_EXPLORE ? "Land"
                         : g.type == Group::AIR_ATTACK || g.type == Group::AIR_EXPLORE ? "Air"
                                                                                       : "Boat";
      log_history(int32_t(now), std::string(kind) + " group " + std::to_string(g.id) + " of " +
                                    std::to_string(g.unit_count) + " units sent to attack player " +
                                    std::to_string(r->owner) + "'s object " + std::to_string(r->id) + " (" +
                                    std::to_string(r->master) + ") at " + std::to_string(r->x) + ", " +
                                    std::to_string(r->y) + ".");
    }
    return;
  }
  // The last enemy left, nothing of it in sight and none of its buildings known: its last
  // units hide somewhere, and a land army that wanders round its own town would never find
  // them. Once its newest member has been with it a few seconds it sweeps its land for them
  // as the explorers do, until something of the enemy is seen. (While other enemies stand,
  // the army stays at home until its explorers find one, unless one is already out.)
  if (g.type == Group::LAND_ATTACK && enemy_unseen && int64_t(now) - int64_t(g.last_add_time) > 5000 &&
      army_sweeps_for_hidden_enemies()) {
    g.target_id = -1, g.target_master_id = -1;
    g.action = Group::EXPLORE;
    g.tasked = 1;
    explore_or_sweep(g, true);
    return;
  }
  if (int64_t(now) - int64_t(g.last_busy_time) < 5001) {
    g.action = Group::IDLE;
    return;
  }
  if (g.flags & Group::SEARCH_OK) g.random_move_point = g.centre;
  g.random_move_start_time = int32_t(now);
  g.action = Group::RANDOM_MOVE;
  g.task_group(*this, *main_ai, Group::RANDOM_MOVE, 1);
  g.target_id = -1, g.target_master_id = -1;
  g.target_position = {g.centre[0], g.centre[1], g.centre[2], 0.0f};
  g.tasked = 1;
}

void VORSK_Tactical_AI::advance_attack(Group& g) {
  KVO_Game_World* w = world();
  KVO_Player* me = player();
  if (!w || !me || !main_ai) return;
  KVO_Static_Object* t = w->get_object(g.target_id);
  const bool valid = t && t->state <= KVO_Static_Object::STATE_ALIVE && t->hit_points > 0 &&
                     !(t->owner && me->is_ally(t->owner->player_number));
  if (valid) {
    KVO_Static_Object* leader = g.unit_count > 0 ? w->get_object(g.unit_ids[0]) : nullptr;
    const int32_t seen = leader ? t->get_visibility_for(leader->owner) : 0;
    const bool building = t->master && t->master->type_code == BUILDING_TYPE;
    if (!leader || (!building && (seen == 0 || (seen == 128 && t->master && t->master->draw_kind == 0)))) {
      lose_target(g);
      return;
    }
    if (!(g.flags & Group::ALL_IDLE)) return;
    const float reach = leader->get_max_range() + 1.0f;
    if (!leader->canPath(KVO_Object_Vector{t->x, t->z, t->y}, reach, -1, nullptr, -1, -1, 1)) {
      lose_target(g);
      return;
    }
    g.action = Group::ATTACK;
    g.task_group(*this, *main_ai, Group::ATTACK, 1);
    return;
  }
  g.tasked = 0, g.action = Group::IDLE;
  const bool more = g.target_count > 0;
  g.target_id = -1, g.target_master_id = -1, g.target_count = 0;
  g.targets.fill(-1);
  g.target_position = {-1.0f, -1.0f, -1.0f, 0.0f};
  reset_destination(g);
  g.task_group(*this, *main_ai, Group::IDLE, 1);
  if (more) g.action = Group::ATTACK;
}

void VORSK_Tactical_AI::advance_group_actions(uint32_t start, uint32_t budget) { advance_groups(start, budget, false); }
void VORSK_Tactical_AI::advance_air_groups(uint32_t start, uint32_t budget) { advance_groups(start, budget, true); }

void VORSK_Tactical_AI::advance_groups(uint32_t start, uint32_t budget, bool air) {
  KVO_Game_World* w = world();
  if (!w || !main_ai) return;
  int32_t& resume = resume_id[air ? 4 : 2];
  Group* g = nullptr;
  if (resume == -1) {
    g = group_list.next;
    if (g != &group_list) g->flags &= ~uint32_t(Group::SEARCHING);
  } else if (!(g = find_group(resume, -1, -1, -1))) {
    resume = -1;
    g = group_list.next;
  }
  const uint32_t now = world_time();
  while (g != &group_list) {
    Group* following = g->next;
    const int32_t id = g->id;
    const bool mine = air ? is_air_group(g) : !skipped_by_group_steps(g);
    if (mine && g->action != Group::NO_ACTION && g->action != Group::IDLE) {
      if (g->tasked == 1) {
        switch (g->action) {
          case Group::ATTACK: advance_attack(*g); break;
          case Group::EXPLORE:
            // An attack group sweeping for a hidden enemy plans its attack again once
            // something of the enemy is seen.
            if (g->type == Group::LAND_ATTACK && !enemy_unseen) {
              lose_target(*g);
              break;
            }
            explore_or_sweep(*g, (g->flags & Group::ALL_IDLE) &&
                                     int64_t(now - uint32_t(g->last_busy_time)) / 1000 > int64_t(get_strategic_number(76)));
            break;
          case Group::GARRISON:
            if (!air) g->action = Group::IDLE, g->tasked = 0;
            break;
          case Group::GET_RELIC:
            if (!air) advance_get_relic(*g);
            break;
          case Group::RETURN_RELIC:
            if (!air) advance_return_relic(*g);
            break;
          case Group::WAITING_FOR_TRANSPORT:
            if (!air) wait_for_transport(*g, -1, -1);
            break;
          case Group::ENTERING_TRANSPORT:
            if (!air) board_transport(*g);
            break;
          case Group::BEING_TRANSPORTED:
            if (!air) ride_transport(*g);
            break;
          case Group::RANDOM_MOVE: {
            const int64_t t = int64_t(now) - int64_t(g->random_move_start_time);
            if (((g->flags & Group::ALL_IDLE) && t > 500) || t > 15000) {
              g->action = Group::IDLE;
              g->task_group(*this, *main_ai, Group::IDLE, 1);
              g->flags &= ~uint32_t(Group::SEARCH_OK);
            }
            break;
          }
          default: break;
        }
      } else if (g->type == Group::LAND_ATTACK || g->type == Group::BOAT_ATTACK || g->type == Group::AIR_ATTACK) {
        plan_attack(*g, start, air ? 4 : 2);
      } else if (g->type == Group::MONK && !air) {
        plan_relic(*g);
      } else if (g->type == Group::LAND_EXPLORE || g->type == Group::BOAT_EXPLORE || g->type == Group::AIR_EXPLORE) {
        g->action = Group::EXPLORE, g->target_id = -1, g->target_master_id = -1;
        g->target_position = {0.0f, 0.0f, 0.0f, 0.0f};
        g->tasked = 1;
        g->task_group(*this, *main_ai, Group::EXPLORE, 1);
      }
      // A group that left the ring, or whose search is unfinished, ends the pass for now.
      if (!find_group(id, -1, -1, -1)) return;
      if (g->flags & Group::SEARCHING) return;
      if (following != &group_list) following->flags &= ~uint32_t(Group::SEARCHING);
      resume = following == &group_list ? -1 : following->id;
      if (out_of_time(start, budget)) return;
    }
    g = following;
  }
  resume = -1;
}
