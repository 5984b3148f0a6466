// The tactical module's builders: a new building from the build list, its place searched over
// as many turns as the search needs, the nearest free worker sent to build it, and the wall
// lines' refresh that counts what their segments still lack.
#include <cmath>
#include <limits>

#include "ai/vorsk_main_decision_ai.h"
#include "ai/vorsk_tactical_ai.h"
#include "objects/kvo_static_object.h"
#include "units/unit_ai/unit_ai_module.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_static_object.h"
#include "world/vorsk_player.h"

namespace {
constexpr int32_t ACTIVITY_BUILD = 602;
// A worker on one of these orders is busy with something a new building must not take it from.
constexpr int32_t BUILD_ORDER = 702, REPAIR_ORDER = 718, ATTACK_ORDER = 600, ENTER_ORDER = 717;
// Carrying more than this, a worker had better take its load home first.
constexpr float MOST_CARRIED = 7.0f;
constexpr uint8_t HINT_REFUSED = 2;
constexpr int32_t FIRST_BUILD_TIME = 90000;
}  // namespace

void VORSK_Tactical_AI::start_new_build(uint32_t step_start) {
  if (!main_ai || main_ai->construction_ai.placement_in_progress()) return;
  if ((world_time() >= uint32_t(FIRST_BUILD_TIME) || initial_exploration_done()) && build_flag_a == 0 &&
      (count_builders(nullptr) < get_strategic_number(4) || build_flag_b))
    if (start_build(-1, nullptr, step_start)) last_build_time = int32_t(world_time());
}

bool VORSK_Tactical_AI::continue_placement(uint32_t step_start) {
  if (!main_ai) return true;
  VORSK_Construction_AI& con = main_ai->construction_ai;
  if (!con.placement_in_progress()) return true;
  for (KVO_Build_List_Item& item : main_ai->build_ai.items)
    if (item.unique_id == con.search_item) {
      if (start_build(-1, &item, step_start)) last_build_time = int32_t(world_time());
      return !con.placement_in_progress();
    }
  // The item left the build list: its search is given up, or the step would never end.
  con.search = {};
  con.search_item = -1;
  return true;
}

void VORSK_Tactical_AI::refresh_wall_lines() {
  if (!main_ai) return;
  VORSK_Construction_AI& con = main_ai->construction_ai;
  main_ai->information_ai.update_wall_lines(
      [&con](const VORSK_Information_AI::Wall_Segment& s, int32_t& unseen, int32_t& missing) {
        unseen = 0, missing = 0;
        con.count_line_tiles(s.x1, s.y1, s.x2, s.y2, unseen, missing);
      });
}

int32_t VORSK_Tactical_AI::count_builders(int32_t* class6_sites) const {
  KVO_Game_World* w = world();
  int32_t n = 0, walls = 0;
  for (int32_t id : civilians.ids) {
    KVO_Static_Object* o = w ? w->get_object(id) : nullptr;
    UnitAIModule* ai = o ? o->get_unit_ai() : nullptr;
    if (!ai || o->state > KVO_Static_Object::STATE_ALIVE || ai->get_current_action() != ACTIVITY_BUILD) continue;
    ++n;
    KVO_Static_Object* site = w->get_object(ai->get_target_id());
    if (site && site->master && site->master->unit_class == 6) ++walls;
  }
  if (class6_sites) *class6_sites = walls;
  return n;
}

int32_t VORSK_Tactical_AI::find_builder_near(float x, float y) {
  KVO_Game_World* w = world();
  int32_t best = -1;
  float nearest = std::numeric_limits<float>::max();
  for (int32_t id : civilians.ids) {
    if (tasked_this_update.has(id)) continue;
    KVO_Static_Object* o = w ? w->get_object(id) : nullptr;
    UnitAIModule* ai = o ? o->get_unit_ai() : nullptr;
    if (!ai || !o->master || o->master->id == 259 || o->master->id == 214 || o->resource_amount > MOST_CARRIED)
      continue;
    const int32_t order = ai->get_current_order();
    if (order == BUILD_ORDER || order == REPAIR_ORDER || order == ATTACK_ORDER || order == ENTER_ORDER) continue;
    const float dx = o->x - x, dy = o->y - y, d = std::sqrt(dx * dx + dy * dy);
    if (d < nearest) nearest = d, best = id;
  }
  return best;
}

int VORSK_Tactical_AI::start_build(int32_t builder, KVO_Build_List_Item* item, uint32_t start_time) {
  if (!main_ai) return 0;
  if (!item) item = main_ai->build_ai.next_item_to_build(0);
  if (!item) return 0;
  const auto place = main_ai->construction_ai.find_placement(*item, builder, start_time);
  if (!place) return 0;
  if (builder == -1) builder = find_builder_near(place->x, place->y);
  KVO_Game_World* w = world();
  KVO_Static_Object* b = w && builder != -1 ? w->get_object(builder) : nullptr;
  auto* p = dynamic_cast<VORSK_Player*>(player());
  if (!b || !b->get_unit_ai() || !p) return 0;
  const KVO_Object_Vector to{place->x, 0, place->y};
  const float reach = std::ceil(place->size / 2);
  if (!b->canPath(to, reach, -1, nullptr, -1, -1, 1) && !reachable_by_transport(b, to, reach)) {
    // Out of reach, even carried: the next search looks elsewhere.
    main_ai->information_ai.set_placement_hint(item->type, int32_t(place->x), int32_t(place->y), HINT_REFUSED);
    return 0;
  }
  explorers.remove(builder);
  mark_tasked(builder);
  if (item->type == 276) build_flag_a = 1;
  if (!p->send_build_one(b, int16_t(item->type), place->x, place->y)) return 0;
  if (history_open())
    log_history(int32_t(world_time()), "Building " + item->name + " (" + std::to_string(item->type) + ") at " +
                                           std::to_string(int32_t(place->x)) + ", " + std::to_string(int32_t(place->y)) +
                                           " by worker " + std::to_string(builder) + ".");
  // Until its foundation stands (or the command fails), the walk passes the item over.
  item->in_progress = 1;
  return 1;
}
