// The tactical module's expeditions: workers whose gathering or building lies across water
// wait in groups for a transport and are carried there, forward builders set off for a
// place near the enemy that only a transport reaches, and explore groups sweep the map.
#include <algorithm>
#include <cmath>

#include "ai/vorsk_main_decision_ai.h"
#include "ai/vorsk_tactical_ai.h"
#include "comm/kvo_command.h"
#include "objects/kvo_action_object.h"
#include "objects/kvo_static_object.h"
#include "units/actions/kvo_action.h"
#include "units/actions/kvo_action_list.h"
#include "units/groups/kvo_formation.h"
#include "units/unit_ai/unit_ai_module.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_player.h"
#include "world/kvo_visible_map.h"
#include "world/kvo_master_static_object.h"

namespace {
using Group = AI_Unit_Group;
constexpr int16_t ACTION_HUNT = 110, ACTION_BUILD = 101;
constexpr int32_t ACT_GATHER = 609, ACT_HUNT = 613, ACT_BUILD = 602, TOWN_CENTRE = 109;
// How long an order sent to a group's units may take to reach them.
constexpr int64_t SWEEP_ORDER_TAKEN_MS = 2000;
// Action states (signed bytes) of a worker whose work lies where it cannot walk.
constexpr int8_t WAITS_FOR_TRANSPORT = -12, BOARDS = -11, WAITS_FOR_RETURN = -9, BOARDS_HOME = -8;

KVO_Action* current_action(KVO_Static_Object* o) {
  auto* ao = dynamic_cast<KVO_Action_Object*>(o);
  return ao && ao->get_actions() ? ao->get_actions()->get_current_action() : nullptr;
}
int8_t action_state(KVO_Static_Object* o) { return int8_t(o->get_action_state()); }
bool in_transport_sequence(const Group* g) {
  return g->action == Group::WAITING_FOR_TRANSPORT || g->action == Group::ENTERING_TRANSPORT ||
         g->action == Group::BEING_TRANSPORTED;
}
}  // namespace

void VORSK_Tactical_AI::advance_transport_sequence(Group& g, int32_t a, int32_t b) {
  switch (g.action) {
    case Group::WAITING_FOR_TRANSPORT: wait_for_transport(g, a, b); break;
    case Group::ENTERING_TRANSPORT: board_transport(g); break;
    case Group::BEING_TRANSPORTED: ride_transport(g); break;
    default: break;
  }
}

void VORSK_Tactical_AI::form_expeditions(bool building) {
  KVO_Game_World* w = world();
  if (!w) return;
  const int32_t type = building ? Group::BUILDERS : Group::GATHERERS;
  for (int32_t id : std::vector<int32_t>(civilians.ids)) {
    KVO_Static_Object* o = w->get_object(id);
    KVO_Action* act = o ? current_action(o) : nullptr;
    if (!act || get_unit_group(id)) continue;
    const int16_t kind = act->get_type();
    const int8_t state = action_state(o);
    float tx = 0, ty = 0, tz = 0;
    int32_t target = -1, zone = -1;
    if (building) {
      if (kind != ACTION_BUILD || state != WAITS_FOR_TRANSPORT) continue;
      tx = act->get_target_x(), ty = act->get_target_y(), tz = act->get_target_z();
      zone = o->get_zone(tx, ty);
    } else {
      if ((kind != ACTION_GATHER && kind != ACTION_HUNT) || (state != WAITS_FOR_TRANSPORT && state != WAITS_FOR_RETURN))
        continue;
      KVO_Static_Object* t = state == WAITS_FOR_RETURN ? act->get_target2() : act->get_target();
      if (!t) continue;
      target = t->id, tx = t->x, ty = t->y, tz = t->z;
      zone = t->get_current_zone();
    }
    // A group already waiting for a transport to the same land takes it in.
    if (Group* joined = find_group_near_for(type, Group::WAITING_FOR_TRANSPORT, -1, 1.0f, 1.0f, zone)) {
      if (joined->add_unit(id, world_time())) joined->launch_size = joined->unit_count;
      continue;
    }
    Group* g = create_group(1);
    g->type = type, g->launch_size = 1;
    g->add_unit(id, world_time());
    g->target_id = target;
    g->target_position = {tx, ty, tz, 0.0f};
    g->destination = {o->x, o->y, o->z, 0.0f};
    g->action = Group::WAITING_FOR_TRANSPORT, g->tasked = 1;
  }
  // A worker that no longer waits (set down where it may walk to its work, or sent elsewhere)
  // leaves its waiting group; a group left empty frees the transport it called.
  for (Group* g = group_list.next; g != &group_list; g = g->next) {
    if (g->type != type || g->action != Group::WAITING_FOR_TRANSPORT) continue;
    for (int32_t id : std::vector<int32_t>(g->unit_ids.begin(), g->unit_ids.begin() + g->unit_count)) {
      KVO_Static_Object* o = w->get_object(id);
      KVO_Action* act = o ? current_action(o) : nullptr;
      const int8_t state = o ? action_state(o) : 0;
      const bool waits = act && (building ? act->get_type() == ACTION_BUILD && (state == WAITS_FOR_TRANSPORT || state == BOARDS)
                                          : (act->get_type() == ACTION_GATHER || act->get_type() == ACTION_HUNT) &&
                                                (state == WAITS_FOR_TRANSPORT || state == BOARDS ||
                                                 state == WAITS_FOR_RETURN || state == BOARDS_HOME));
      if (o && (waits || o->container)) continue;
      g->remove_unit(id);
    }
    if (g->unit_count > 0) continue;
    if (Group* carrier = g->partner_group_id == -1 ? nullptr : find_group(g->partner_group_id, -1, -1, -1))
      if (carrier->partner_group_id == g->id) drop_transport_plan(*carrier), carrier->partner_group_id = -1;
    g->partner_group_id = -1, g->partner_group_type = -1;
    drop_transport_plan(*g);
  }
  // A leader that went on to board has its group follow.
  for (Group* g = group_list.next; g != &group_list; g = g->next) {
    if (g->type != type || g->tasked != 1) continue;
    KVO_Static_Object* leader = g->unit_count > 0 ? w->get_object(g->unit_ids[0]) : nullptr;
    if (!leader || leader->container) continue;
    const int8_t state = action_state(leader);
    if (state == BOARDS || (!building && state == BOARDS_HOME)) g->action = Group::ENTERING_TRANSPORT;
  }
  for (Group* g = group_list.next; g != &group_list;) {
    Group* following = g->next;
    if (g->type == type && in_transport_sequence(g))
      advance_transport_sequence(*g, building ? ACT_BUILD : ACT_GATHER, building ? ACT_BUILD : ACT_HUNT);
    g = following;
  }
}

void VORSK_Tactical_AI::form_gathering_expeditions() { form_expeditions(false); }
void VORSK_Tactical_AI::form_building_expeditions() { form_expeditions(true); }

AI_Unit_Group* VORSK_Tactical_AI::find_group_near_for(int32_t type, int32_t action, int32_t distance, float x,
                                                      float y, int32_t zone) const {
  KVO_Game_World* w = world();
  auto zone_of = [&](const Group* g) {
    KVO_Static_Object* leader = w && g->unit_count > 0 ? w->get_object(g->unit_ids[0]) : nullptr;
    if (!leader) return -1;
    if (KVO_Action* act = current_action(leader)) {
      const int16_t kind = act->get_type();
      if (g->type == Group::BUILDERS && kind == ACTION_BUILD) return int32_t(leader->get_zone(act->get_target_x(), act->get_target_y()));
      if (g->type == Group::GATHERERS && (kind == ACTION_GATHER || kind == ACTION_HUNT)) {
        const int8_t s = action_state(leader);
        KVO_Static_Object* t = s == -9 || s == -8 || s == -7 ? act->get_target2() : act->get_target();
        if (t) return int32_t(t->get_current_zone());
      }
    }
    return int32_t(leader->get_current_zone());
  };
  Group* best = nullptr;
  int32_t nearest = 0;
  for (Group* g = group_list.next; g != &group_list; g = g->next) {
    if ((type != -1 && g->type != type) || (action != -1 && g->action != action)) continue;
    if (g->is_transport_group()) {
      bool named = false;
      for (const Group* o = group_list.next; o != &group_list && !named; o = o->next) named = o->partner_group_id == g->id;
      if (named) continue;
    }
    if (zone != -1 && zone_of(g) != zone) continue;
    if (distance == -1) {
      best = g;   // the last that matches
      continue;
    }
    const int64_t dx = int64_t(g->destination[0]) - int64_t(x), dy = int64_t(g->destination[1]) - int64_t(y);
    const int32_t d = int32_t(std::sqrt(double(dx * dx + dy * dy)));
    if (d < distance && (!best || d < nearest)) best = g, nearest = d;
  }
  return best;
}

void VORSK_Tactical_AI::manage_forward_builders() {
  KVO_Game_World* w = world();
  if (!w || !main_ai) return;
  const int32_t wanted = get_strategic_number(226);
  int32_t have = 0;
  for (const Group* g = group_list.next; g != &group_list; g = g->next)
    if (g->type == Group::FORWARD_BUILDER) have += g->unit_count;
  if (have < wanted) {
    Group* g = create_group(1);
    g->type = Group::FORWARD_BUILDER, g->action = Group::IDLE, g->tasked = 0;
    for (int32_t id : std::vector<int32_t>(civilians.ids)) {
      if (g->unit_count >= wanted - have || g->unit_count >= Group::MAX_UNITS) break;
      if (g->add_unit(id, world_time())) explorers.remove(id);
    }
    g->launch_size = g->unit_count;
    // They gather where the first of them stands, not at no place at all.
    if (KVO_Static_Object* first = g->unit_count > 0 ? w->get_object(g->unit_ids[0]) : nullptr)
      g->destination = {first->x, first->y, first->z, 0.0f};
  }
  if (!find_free_transport_group()) return;
  KVO_Static_Object* town = main_ai->find_object(-1, TOWN_CENTRE, -1, -1, -1, -1, -1, -1, -1);
  const int32_t target_player = target_players.ids.empty() ? -1 : target_players.ids.front();
  for (Group* g = group_list.next; g != &group_list;) {
    Group* following = g->next;
    if (g->type != Group::FORWARD_BUILDER) {
      g = following;
      continue;
    }
    if (g->action == Group::NO_ACTION || g->action == Group::IDLE) {
      KVO_Static_Object* leader = g->unit_count > 0 ? w->get_object(g->unit_ids[0]) : nullptr;
      const bool parted = leader && town &&
                          leader->get_current_zone() != leader->get_zone(std::trunc(town->x), std::trunc(town->y));
      if (leader && !parted) {
        VORSK_Information_AI::Attack_Search search;
        int32_t same_zone = 1;
        const VORSK_Information_AI::Seen_Record* site =
            main_ai->information_ai.find_attack_target(target_player, *g, w->ai_time_ms(), same_zone, 1, 1, search);
        if (site && same_zone != 1) {
          g->task_group(*this, *main_ai, Group::TIGHT_GATHER, 0);
          g->action = Group::WAITING_FOR_TRANSPORT;
          g->target_id = site->id, g->target_master_id = -1;
          g->target_position = {float(site->x), float(site->y), float(site->z), 0.0f};
          g->tasked = 1;
        }
      }
    } else if (in_transport_sequence(g)) {
      advance_transport_sequence(*g, -1, -1);
    }
    g = following;
  }
}

// Nothing of any enemy known to attack: the last enemy's units hide somewhere. So do the
// scraps of towns fallen out of sight once an enemy has been put out of the game (no town
// then stands in the way unseen for long): an army waiting at home would never find them.
bool VORSK_Tactical_AI::army_sweeps_for_hidden_enemies() const {
  KVO_Game_World* w = world();
  KVO_Player* me = player();
  if (!w || !me) return false;
  int32_t standing = 0, out = 0;
  for (int32_t i = 1; i < int32_t(w->players.size()); ++i) {
    KVO_Player* other = w->get_player(i);
    if (!other || i == player_number || me->is_ally(i)) continue;
    standing += other->game_status == STATUS_PLAYING, out += other->game_status == STATUS_LOST;
  }
  return standing == 1 || (standing > 1 && out > 0);
}

// A unit explores the unexplored tiles near it, which late in a game are scraps at the edges
// of the map, while an enemy's last unit may stand out of sight on land explored long ago.
// So while nothing to attack is known of any enemy, an explore group (or an attack group that
// found no target) sweeps the whole map instead, in rows a little narrower than its sight,
// walking on to the next point of the sweep whenever it stands, skipping points in sight or
// off its land. The group's spare value keeps its place in the sweep, so a saved game goes on
// with it. Otherwise an idle group explores again.
void VORSK_Tactical_AI::explore_or_sweep(Group& g, bool idle) {
  KVO_Game_World* w = world();
  KVO_Player* me = player();
  KVO_Static_Object* leader = w && g.unit_count > 0 ? w->get_object(g.unit_ids[0]) : nullptr;
  UnitAIModule* leader_ai = leader ? leader->get_unit_ai() : nullptr;
  const bool land = g.type == Group::LAND_EXPLORE || g.type == Group::LAND_ATTACK;
  // A leader standing without an order has reached its point or cannot go on, unless the
  // order to walk there was sent too lately to be taken up, or it walks in a formation (whose
  // members stand without an order while the formation moves them): a group sent on every
  // update would run through the sweep's points without walking to any.
  KVO_Formation* formation = leader && leader->is_formation_member() ? w->get_formation(leader->formation_id) : nullptr;
  const bool stands = leader_ai && leader_ai->get_current_order() == -1 && leader->get_action_state() == 0 &&
                      (!formation || formation->is_idle_state()) &&
                      int64_t(world_time()) - int64_t(g.random_move_start_time) >= SWEEP_ORDER_TAKEN_MS;
  const bool sweeps = enemy_unseen && land && leader && leader->master && me && w->map && w->command &&
                      (idle || (leader_ai && (leader_ai->get_current_order() == ORDER_EXPLORE || stands)));
  if (!sweeps) {
    if (idle) g.task_group(*this, *main_ai, Group::EXPLORE, 1), g.last_busy_time = int32_t(world_time());
    return;
  }
  g.last_busy_time = int32_t(world_time());
  const int32_t mw = w->map->width, mh = w->map->height;
  const int32_t row = std::max(6, int32_t(leader->master->line_of_sight) * 2 - 2), step = row * 2;
  const int32_t cols = std::max(1, (mw + step - 1) / step), rows = std::max(1, (mh + row - 1) / row);
  const int32_t cells = cols * rows;
  // Each player and group starts the sweep elsewhere, so that several do not walk together.
  const int32_t offset = int32_t((uint32_t(player_number) * 7919u + uint32_t(g.id) * 104729u) % uint32_t(cells));
  const int32_t cursor = int32_t(uint32_t(g.spare_value) % uint32_t(cells));
  const int32_t zone = leader->get_current_zone();
  // A unit walking a row from middle to middle of its end cells would leave a strip at either
  // side of the map out of its sight, so the end cells are looked at from near the edge.
  const int32_t margin = std::max(1, row / 2 - 2);
  for (int32_t tried = 0; tried < cells; ++tried) {
    const int32_t k = (cursor + offset + tried) % cells, r = k / cols;
    const int32_t c = r % 2 ? cols - 1 - k % cols : k % cols;
    const int32_t left = c * step, width = std::max(1, std::min(step, mw - left));
    const int32_t first = c == cols - 1 ? width - 1 - std::min(width - 1, margin) : c == 0 ? std::min(width - 1, margin)
                                                                                            : step / 2;
    // The first tile of the cell on the group's land, looked for on a coarse grid from that point.
    for (int32_t dy = 0; dy < row; dy += 3)
      for (int32_t dx = 0; dx < step; dx += 3) {
        const int32_t x = std::min(mw - 1, left + (first + dx) % width);
        const int32_t y = std::min(mh - 1, r * row + (row / 2 + dy) % row);
        if (leader->get_zone(float(x), float(y)) != zone) continue;
        if (me->visible_map && me->visible_map->get_visibility(x, y) == 15) continue;
        g.spare_value = (cursor + tried + 1) % cells;
        g.random_move_start_time = int32_t(world_time());
        w->command->send_order_units(player_number, g.unit_ids.data(), int16_t(g.unit_count), -1, float(x) + 0.5f,
                                     float(y) + 0.5f, 0);
        g.tasked = 1;
        return;
      }
  }
  // All in sight or off this land: explore as before.
  if (idle) g.task_group(*this, *main_ai, Group::EXPLORE, 1);
}
