// The tactical module's attack at once: a share of the ungrouped soldiers, war boats and air
// units formed into attack groups by where they stand, each group kept at the size it got; in
// a raided town the groups still waiting for members go as they are.
#include <cmath>
#include <vector>

#include "ai/vorsk_main_decision_ai.h"
#include "ai/vorsk_tactical_ai.h"
#include "objects/kvo_static_object.h"
#include "units/groups/kvo_unit_grouping.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_static_object.h"

namespace {
constexpr int32_t STOP_ORDER_PRIORITY = 100;
}  // namespace

std::vector<int32_t> VORSK_Tactical_AI::ungrouped_of(const KVO_Id_Array& list, Ungrouped kind) const {
  KVO_Game_World* w = world();
  const int32_t difficulty = w ? w->player_difficulty(player_number) : -1;
  std::vector<int32_t> out;
  for (int32_t id : list.ids) {
    KVO_Static_Object* o = w ? w->get_object(id) : nullptr;
    if (!o || !o->master || is_unit_grouped(id)) continue;
    const int32_t c = o->master->unit_class;
    if (kind == UNGROUPED_SOLDIERS && (c == 51 || (c == 50 && difficulty > 2))) continue;
    if (kind == UNGROUPED_AIR && c == 59) continue;
    out.push_back(id);
  }
  return out;
}

void VORSK_Tactical_AI::form_attack_groups_now() {
  KVO_Game_World* w = world();
  if (!w) return;
  struct Domain {
    int32_t percent_number;
    const KVO_Id_Array* list;
    Ungrouped kind;
    int32_t type;
  };
  const Domain domains[] = {{227, &soldiers, UNGROUPED_SOLDIERS, AI_Unit_Group::LAND_ATTACK},
                            {228, &war_boats, UNGROUPED_BOATS, AI_Unit_Group::BOAT_ATTACK},
                            {223, &air_units, UNGROUPED_AIR, AI_Unit_Group::AIR_ATTACK}};
  KVO_Unit_Grouping& grouping = unit_grouping();
  for (const Domain& d : domains) {
    const int32_t percent = get_strategic_number(d.percent_number);
    if (percent <= 0) continue;
    // In a raided town a group still waiting at home for its last members goes too, as it is:
    // the town loses soldiers as fast as it trains them, and would keep them waiting there and
    // never attack at all. In peace the group waits to be filled.
    for (AI_Unit_Group* g = group_list.next; town_under_attack && g != &group_list; g = g->next)
      if (g->type == d.type && (g->action == AI_Unit_Group::NO_ACTION || g->action == AI_Unit_Group::IDLE) &&
          g->unit_count > 0 && g->unit_count < g->launch_size)
        g->launch_size = g->unit_count, g->flags |= AI_Unit_Group::KEEP_SIZE;
    std::vector<int32_t> candidates = ungrouped_of(*d.list, d.kind);
    if (candidates.empty()) continue;
    const int32_t n = int32_t(candidates.size());
    const int32_t k = int32_t(std::ceil(double(percent) * double(n) * double(0.01f)));
    grouping.group_units_for_ai(w, candidates.data(), n, n, float(get_strategic_number(230)), 0, nullptr);
    int32_t taken = 0;
    for (int32_t c = 0; c < grouping.group_count; ++c) {
      AI_Unit_Group* g = create_group(1);
      g->type = d.type;
      g->target_id = -1, g->target_master_id = -1;
      g->action = AI_Unit_Group::IDLE;
      g->tasked = 0;
      g->flags |= AI_Unit_Group::KEEP_SIZE;
      const int32_t* units = grouping.get_group_units(c);
      for (int32_t u = 0; u < grouping.get_group_size(c) && taken < k; ++u) {
        if (!g->add_unit(units[u], world_time())) break;
        order_stop(units[u], STOP_ORDER_PRIORITY);
        ++taken;
      }
      g->launch_size = g->unit_count;
      if (w->player_difficulty(player_number) > 2) g->retreat_count = g->unit_count / 2;
    }
  }
}
