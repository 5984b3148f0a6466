// The tactical module's relic groups: a group round a relic seeker plans its way to the relic
// the information AI names, goes for it, and once a member carries it takes it to the
// player's nearest relic building.
#include <cmath>
#include <limits>

#include "ai/vorsk_main_decision_ai.h"
#include "ai/vorsk_tactical_ai.h"
#include "objects/kvo_static_object.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"

namespace {
using Group = AI_Unit_Group;
// The first is compared with a master's id, the second with a unit class, so the two numbers are
// not of one kind.
constexpr int32_t RELIC_BUILDING = 104, CARRYING_RELIC = 51;
}  // namespace

// Returns -1 when no building qualifies, which the planners take as nowhere to bring a relic.
int32_t VORSK_Tactical_AI::nearest_relic_building(float x, float y) const {
  KVO_Game_World* w = world();
  if (!w || !main_ai) return -1;
  int32_t best = -1;
  float nearest = std::numeric_limits<float>::max();
  for (int32_t id : main_ai->information_ai.own_ids.ids) {
    KVO_Static_Object* o = w->get_object(id);
    if (!o || !o->master || o->master->id != RELIC_BUILDING) continue;
    // A building must have more than a fifth of its full hit points: of 1000, 200 is too few and
    // 201 is enough.
    if (!(o->hit_points > 0.2f * float(o->master->hit_points))) continue;
    const float dx = o->x - x, dy = o->y - y, d = std::sqrt(dx * dx + dy * dy);
    if (d < nearest) nearest = d, best = id;
  }
  return best;
}

namespace {
bool carries_relic(KVO_Game_World* w, const Group& g) {
  for (int32_t i = 0; i < g.unit_count; ++i)
    if (KVO_Static_Object* o = w->get_object(g.unit_ids[size_t(i)]);
        o && o->master && o->master->unit_class == CARRYING_RELIC)
      return true;
  return false;
}
}  // namespace

// May delete g, so the caller must not touch the group afterwards without finding it again. The
// tasked flag keeps a group already under way from being planned twice.
void VORSK_Tactical_AI::plan_relic(Group& g) {
  KVO_Game_World* w = world();
  if (!w || !main_ai || g.type != Group::MONK || g.tasked) return;
  KVO_Static_Object* leader = g.unit_count > 0 ? w->get_object(g.unit_ids[0]) : nullptr;
  if (g.target_id == -1) {
    const VORSK_Information_AI::Seen_Record* r = leader ? main_ai->information_ai.find_relic(leader->id) : nullptr;
    if (!r) {
      delete_group(g.id);
      return;
    }
    g.target_id = r->id, g.target_master_id = r->master;
  }
  KVO_Static_Object* relic = w->get_object(g.target_id);
  if (!relic) {
    delete_group(g.id);
    return;
  }
  if (!leader || nearest_relic_building(leader->x, leader->y) == -1) {
    // Clearing the target makes the next call look for a relic afresh.
    g.target_id = -1, g.action = Group::IDLE, g.tasked = 0;
    return;
  }
  // KVO_Object_Vector takes x, z, y, whereas target_position below takes x, y, z.
  const KVO_Object_Vector to{relic->x, relic->z, relic->y};
  g.target_position = {relic->x, relic->y, relic->z, 0.0f};
  if (leader->canPath(to, 1.0f, relic->id, nullptr, -1, -1, 1)) {
    g.action = Group::GET_RELIC;
    g.task_group(*this, *main_ai, Group::GET_RELIC, 1);
  } else if (constexpr int32_t crossed[] = {22, 23, 16, 15};
             leader->canPathWithAdditionalPassability(to, 1.0f, relic->id, crossed, 4)) {
    // Across water: it gathers close and waits for a transport.
    g.task_group(*this, *main_ai, Group::TIGHT_GATHER, 0);
    // Set after task_group so that this action stands, whatever the call left there. The tasked
    // flag then stops further planning.
    g.action = Group::WAITING_FOR_TRANSPORT;
    g.tasked = 1;
  } else {
    // The target is kept, so a later call tries the same relic again.
    g.last_busy_time = int32_t(w->time);
    g.action = Group::IDLE;
  }
}

void VORSK_Tactical_AI::advance_get_relic(Group& g) {
  KVO_Game_World* w = world();
  if (!w || g.action != Group::GET_RELIC) return;
  // Tested before the relic itself, or the group's own pickup could be mistaken for a relic taken
  // by others.
  if (carries_relic(w, g)) {
    g.action = Group::RETURN_RELIC;
    return;
  }
  // Taken by someone else, or gone.
  KVO_Static_Object* relic = w->get_object(g.target_id);
  if (!relic || relic->container) delete_group(g.id);
}

void VORSK_Tactical_AI::advance_return_relic(Group& g) {
  KVO_Game_World* w = world();
  if (!w || !main_ai || g.action != Group::RETURN_RELIC) return;
  if (!carries_relic(w, g)) {
    // With no carrier left the group has no purpose; g is invalid from here on.
    delete_group(g.id);
    return;
  }
  KVO_Static_Object* leader = g.unit_count > 0 ? w->get_object(g.unit_ids[0]) : nullptr;
  const int32_t home = leader ? nearest_relic_building(leader->x, leader->y) : -1;
  // The group stays in RETURN_RELIC, so the next call looks again for a building.
  if (home == -1) return;
  g.target_id = home;
  g.task_group(*this, *main_ai, Group::GARRISON, 1);
}
