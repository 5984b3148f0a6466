// Orders given as the player gives them, on a random-map game of the default world: each
// goes through a command record that the world's command step executes, and the world's own
// update runs the units. Gathering goes on when a resource is used up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "comm/kvo_command.h"
#include "objects/kvo_action_object.h"
#include "objects/kvo_object_host.h"
#include "objects/kvo_moving_object.h"
#include "objects/kvo_object_list.h"
#include "objects/vorsk_building_object.h"
#include "objects/vorsk_combat_object.h"
#include "units/actions/kvo_action.h"
#include "units/actions/kvo_action_list.h"
#include "units/groups/kvo_formation.h"
#include "units/tests/default_game_test.h"
#include "units/unit_ai/unit_ai_module.h"
#include "units/movement/kvo_passability_tree.h"
#include "world/kvo_map.h"
#include "world/kvo_visible_map.h"
#include "world/kvo_zone_map.h"
#include "world/kvo_master_animated_object.h"
#include "world/kvo_visible_object_lists.h"
#include "world/vorsk_player.h"

namespace {

constexpr int16_t WORKER_A = 83, WORKER_B = 293, BERRY_BUSH = 59, COMMAND_CENTRE = 109;
constexpr int16_t FOOD = 0;

class Orders_Game : public game_test::Default_Game_Test {
 protected:
  void SetUp() override { start(); }
  std::vector<KVO_Static_Object*> of(int n, std::initializer_list<int16_t> protos) {
    std::vector<KVO_Static_Object*> v;
    for (KVO_Static_Object* o : player(n).objects->listed())
      if (o->master && o->state == KVO_Static_Object::STATE_ALIVE &&
          std::find(protos.begin(), protos.end(), o->master->id) != protos.end())
        v.push_back(o);
    return v;
  }
  // Gaia's objects of a prototype, nearest to a point first.
  std::vector<KVO_Static_Object*> gaia_near(int16_t proto, float x, float y) {
    std::vector<KVO_Static_Object*> v;
    KVO_Player& gaia = player(0);
    for (KVO_Object_List* list : {gaia.objects.get(), gaia.sleeping_objects.get()})
      if (list)
        for (KVO_Static_Object* o : list->listed())
          if (o->master && o->master->id == proto && o->state <= KVO_Static_Object::STATE_ALIVE) v.push_back(o);
    std::stable_sort(v.begin(), v.end(), [&](KVO_Static_Object* a, KVO_Static_Object* b) {
      return std::hypot(a->x - x, a->y - y) < std::hypot(b->x - x, b->y - y);
    });
    return v;
  }
  // A spot 3 tiles on from player 1's first worker, kept at least lo from the map's top and
  // left edges and the given room from its right and bottom edges.
  std::pair<float, float> beside_first_worker(float lo, float room_x, float room_y) {
    std::vector<KVO_Static_Object*> workers = of(1, {WORKER_A, WORKER_B});
    EXPECT_FALSE(workers.empty());
    if (workers.empty()) return {lo, lo};
    const KVO_Map* map = g->world.map.get();
    return {std::clamp(workers[0]->x + 3.0f, lo, float(map->width) - room_x),
            std::clamp(workers[0]->y + 3.0f, lo, float(map->height) - room_y)};
  }
  // The middle tile of a 9 x 9 patch of empty grass 8 to 14 tiles from a unit; -1s when none.
  std::pair<int32_t, int32_t> empty_grass_near(const KVO_Static_Object* unit) {
    const int32_t wx = int32_t(unit->x), wy = int32_t(unit->y);
    for (int32_t d = 8; d <= 14; ++d)
      for (int32_t k = -d; k <= d; ++k)
        for (auto [x, y] : {std::pair{wx + k, wy - d}, std::pair{wx + k, wy + d}, std::pair{wx - d, wy + k},
                            std::pair{wx + d, wy + k}})
          if (empty_grass_patch(x, y)) return {x, y};
    return {-1, -1};
  }
  int32_t gather_target(KVO_Static_Object* unit) {
    auto* u = dynamic_cast<KVO_Action_Object*>(unit);
    KVO_Action* a = u && u->get_actions() ? u->get_actions()->get_current_action() : nullptr;
    return a && a->get_type() == ACTION_GATHER ? a->target_id : -1;
  }
};

// Two workers sent to one bush: the near one empties it, the bush leaves the map, and both go
// on to other bushes (the far one on its way, through its unit AI's search), so the food
// goes on rising.
TEST_F(Orders_Game, WorkersGoOnToTheNextBushWhenTheirBushIsUsedUp) {
  std::vector<KVO_Static_Object*> workers = of(1, {WORKER_A, WORKER_B});
  ASSERT_GE(workers.size(), 2u);
  KVO_Static_Object* near = workers[0];
  std::vector<KVO_Static_Object*> bushes = gaia_near(BERRY_BUSH, near->x, near->y);
  ASSERT_GE(bushes.size(), 3u) << "the start has bushes to go on to";
  KVO_Static_Object* bush = bushes[0];
  const int32_t bush_id = bush->id;
  // Little is left in it: the near worker's first load takes it all.
  bush->resource_amount = 4.0f;
  // The other worker comes from afar: it stands well away when the bush runs out.
  KVO_Static_Object* far = workers[1];
  far->set_position(std::clamp(bush->x + 12.0f, 1.0f, 62.0f), std::clamp(bush->y + 12.0f, 1.0f, 62.0f), 0);
  const float food_before = player(1).attribute(FOOD);
  KVO_Static_Object* first[] = {near};
  KVO_Static_Object* second[] = {far};
  ASSERT_TRUE(cmd().send_order(first, 1, bush, bush->x, bush->y));
  ASSERT_TRUE(cmd().send_order(second, 1, bush, bush->x, bush->y));
  g->steps(2);
  ASSERT_EQ(gather_target(near), bush_id);
  ASSERT_EQ(gather_target(far), bush_id);

  int gone_at = -1;
  for (int i = 0; i < 1200 && gone_at < 0; ++i) {
    g->steps(1);
    if (!object(bush_id)) gone_at = i;
  }
  ASSERT_GE(gone_at, 0) << "the used-up bush left the map";

  // Both workers take other bushes, and food comes home from them.
  int32_t near_next = -1, far_next = -1;
  for (int i = 0; i < 600 && (near_next < 0 || far_next < 0); ++i) {
    g->steps(1);
    if (gather_target(near) >= 0 && gather_target(near) != bush_id) near_next = gather_target(near);
    if (gather_target(far) >= 0 && gather_target(far) != bush_id) far_next = gather_target(far);
  }
  ASSERT_GE(near_next, 0) << "the worker that emptied the bush went on";
  ASSERT_GE(far_next, 0) << "the worker on its way went on";
  for (int32_t id : {near_next, far_next}) {
    KVO_Static_Object* next = object(id);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->master->id, BERRY_BUSH) << "food is gathered from food";
  }
  const float food_mid = player(1).attribute(FOOD);
  for (int i = 0; i < 3000 && player(1).attribute(FOOD) < food_mid + 20.0f; ++i) g->steps(1);
  EXPECT_GE(player(1).attribute(FOOD), food_mid + 20.0f) << "food rose again after the bush was gone";
  EXPECT_GT(food_mid, food_before) << "the first bush's food came home";
}

// A worker standing by a bush with its back to it turns to face the bush before the first
// food leaves it.
TEST_F(Orders_Game, AWorkerFacesTheBushBeforeGathering) {
  std::vector<KVO_Static_Object*> workers = of(1, {WORKER_A, WORKER_B});
  ASSERT_FALSE(workers.empty());
  auto* worker = dynamic_cast<KVO_Moving_Object*>(workers[0]);
  ASSERT_NE(worker, nullptr);
  KVO_Static_Object* bush = gaia_near(BERRY_BUSH, worker->x, worker->y).at(0);
  worker->set_position(bush->x + 0.9f, bush->y, worker->z);
  const int32_t facets = worker->facet_total();
  ASSERT_GT(facets, 1) << "the worker's picture has facings to turn through";
  // Half a turn away from the bush.
  worker->set_angle(worker->get_angle() + worker->angle_to_object(bush) * 6.2831853f / float(facets) + 3.1415927f);
  ASSERT_GT(std::fabs(worker->angle_to_object(bush)), float(facets) / 4) << "the worker starts with its back to the bush";
  const float full = bush->resource_amount;
  KVO_Static_Object* sent[] = {worker};
  ASSERT_TRUE(cmd().send_order(sent, 1, bush, bush->x, bush->y));
  for (int i = 0; i < 600 && bush->resource_amount >= full; ++i) g->steps(1);
  ASSERT_LT(bush->resource_amount, full) << "the worker gathers";
  EXPECT_LE(std::fabs(worker->angle_to_object(bush)), 0.5f) << "it faced the bush when the food left it";
}

// A soldier set to defend and ordered to attack an enemy well beyond its leash goes for it:
// the leash holds it to targets it picks itself, not to the one its player named.
TEST_F(Orders_Game, ADefenderOrderedToAttackAFarEnemyGoesForIt) {
  constexpr int16_t SOLDIER = 74;
  std::vector<KVO_Static_Object*> workers = of(1, {WORKER_A, WORKER_B});
  ASSERT_FALSE(workers.empty());
  // An enemy worker stands by the player's worker, where the player sees it; the soldier 8 tiles off.
  const float ex = workers[0]->x, ey = workers[0]->y;
  const float sx = std::clamp(ex + 8.0f, 1.5f, 62.5f);
  ASSERT_TRUE(cmd().send_place_object(SOLDIER, 1, sx, ey + 1.0f, 0));
  g->steps(2);
  std::vector<KVO_Static_Object*> mine = of(1, {SOLDIER}), theirs = of(2, {WORKER_A, WORKER_B});
  ASSERT_EQ(mine.size(), 1u);
  ASSERT_FALSE(theirs.empty());
  KVO_Static_Object* soldier = mine[0];
  KVO_Static_Object* enemy = theirs[0];
  enemy->set_position(ex, ey + 1.0f, 0);
  const float start = std::hypot(soldier->x - enemy->x, soldier->y - enemy->y);
  const float x0 = soldier->x, y0 = soldier->y;
  ASSERT_GT(start, 6.0f) << "beyond a melee defender's leash";
  KVO_Static_Object* sel[] = {soldier};
  ASSERT_TRUE(cmd().send_stance(sel, 1, STANCE_DEFEND));
  g->steps(2);
  ASSERT_EQ(soldier->get_unit_ai()->stance, STANCE_DEFEND);
  const int32_t ids[] = {soldier->id};
  ASSERT_TRUE(cmd().send_order_units(1, ids, 1, enemy->id, enemy->x, enemy->y, 0));
  g->steps(3);
  auto* u = dynamic_cast<KVO_Action_Object*>(soldier);
  KVO_Action* a = u && u->get_actions() ? u->get_actions()->get_current_action() : nullptr;
  ASSERT_NE(a, nullptr) << "the order made an action";
  EXPECT_EQ(a->get_type(), ACTION_ATTACK);
  EXPECT_NE(a->state, KVO_Action::STATE_FAILED) << "the named target is not given up";
  for (int i = 0; i < 300 && object(enemy->id) && std::hypot(soldier->x - enemy->x, soldier->y - enemy->y) > 1.5f; ++i)
    g->steps(1);
  EXPECT_GT(std::hypot(soldier->x - x0, soldier->y - y0), 4.0f) << "it walked towards the enemy";
}

// A soldier sent at an enemy worker it cannot see, one that keeps on the move, walks up to
// it: its walk to where the worker was last known goes on, step by step and on ground it may
// tread, however often the hidden worker moves.
TEST_F(Orders_Game, ASoldierSentAtAHiddenEnemyThatKeepsMovingWalksUpToIt) {
  constexpr int16_t SOLDIER = 74;
  std::vector<KVO_Static_Object*> workers = of(1, {WORKER_A, WORKER_B}), theirs = of(2, {WORKER_A, WORKER_B});
  ASSERT_FALSE(workers.empty());
  ASSERT_FALSE(theirs.empty());
  ASSERT_TRUE(cmd().send_place_object(SOLDIER, 1, workers[0]->x + 1.0f, workers[0]->y + 1.0f, 0));
  g->steps(2);
  std::vector<KVO_Static_Object*> mine = of(1, {SOLDIER});
  ASSERT_EQ(mine.size(), 1u);
  KVO_Static_Object* soldier = mine[0];
  KVO_Static_Object* enemy = theirs[0];
  const float ex = enemy->x, ey = enemy->y;
  const float start = std::hypot(soldier->x - ex, soldier->y - ey);
  ASSERT_GT(start, 15.0f) << "the enemy stands in the other town";
  ASSERT_EQ(enemy->get_visibility_for(&player(1)), 0) << "out of the player's sight";
  const int32_t ids[] = {soldier->id};
  ASSERT_TRUE(cmd().send_order_units(1, ids, 1, enemy->id, ex, ey, 0));
  KVO_Map& m = *g->world.map;
  const std::vector<float>& ground = g->world.restriction_factors[size_t(soldier->master->terrain_restriction)];
  float nearest = start;
  bool trod_off_ground = false;
  for (int i = 0; i < 900 && object(enemy->id) && nearest > 2.0f; ++i) {
    // The worker shuffles about its place, so it has moved at every step.
    enemy->set_position(ex + (i % 2 ? 0.05f : -0.05f), ey, enemy->z);
    g->steps(1);
    const uint8_t t = m.get_terrain(int32_t(soldier->x), int32_t(soldier->y));
    trod_off_ground = trod_off_ground || t >= ground.size() || ground[t] <= 0.0f;
    nearest = std::min(nearest, std::hypot(soldier->x - enemy->x, soldier->y - enemy->y));
  }
  EXPECT_LT(nearest, 2.0f) << "it walked up to the enemy, from " << start << " tiles";
  EXPECT_FALSE(trod_off_ground) << "it set foot where it cannot walk";
}

// A fallen unit's remains lie where it fell, but they are no unit: the player whose last
// soldier fell has lost, though its remains lie on the map, and the enemy soldier beside
// them finds nothing there to attack.
TEST_F(Orders_Game, APlayerWhoseLastSoldierFellHasLostWhateverItsRemains) {
  constexpr int16_t SOLDIER = 74, SOLDIER_REMAINS = 279;
  const auto [x, y] = beside_first_worker(3.5f, 3.5f, 3.5f);
  ASSERT_TRUE(cmd().send_place_object(SOLDIER, 1, x, y, 0));
  ASSERT_TRUE(player(2).make_object(SOLDIER, x + 1.5f, y, 0));
  g->steps(2);
  std::vector<KVO_Static_Object*> mine = of(1, {SOLDIER}), theirs = of(2, {SOLDIER});
  ASSERT_EQ(mine.size(), 1u);
  ASSERT_EQ(theirs.size(), 1u);
  KVO_Static_Object* last = theirs[0];
  // Everything else of player 2 goes at once, leaving nothing behind.
  for (KVO_Object_List* list : {player(2).objects.get(), player(2).sleeping_objects.get()})
    if (list)
      for (KVO_Static_Object* o : list->listed())
        if (o != last) o->kill();
  g->steps(2);
  ASSERT_EQ(player(2).game_status, STATUS_PLAYING) << "its last soldier keeps it in the game";
  last->hit_points = 0;   // it falls
  KVO_Static_Object* remains = nullptr;
  int lost_at = -1;
  for (int i = 0; i < 150 && lost_at == -1; ++i) {
    g->steps(1);
    for (KVO_Static_Object* o : player(2).objects->listed())
      if (o->master && o->master->id == SOLDIER_REMAINS) remains = o;
    if (remains) {
      EXPECT_NE(mine[0]->get_unit_ai()->get_target_id(), remains->id) << "the remains drew an attack";
    }
    if (player(2).game_status == STATUS_LOST) lost_at = i;
  }
  ASSERT_TRUE(remains) << "the soldier left its remains";
  EXPECT_NE(lost_at, -1) << "the remains kept player 2 in the game";
  EXPECT_GT(remains->state, KVO_Static_Object::STATE_ALIVE) << "remains are no living unit";
  EXPECT_TRUE(remains->sprite) << "and they are still seen";
}

// A worker walking across tiles stays in its player's visible-object list at the tile where
// it stands, not where it was first seen, so the searches that read the list find it there.
TEST_F(Orders_Game, AWalkingUnitsVisibleEntryFollowsItsTile) {
  std::vector<KVO_Static_Object*> workers = of(1, {WORKER_A, WORKER_B});
  ASSERT_FALSE(workers.empty());
  KVO_Static_Object* walker = workers[0];
  KVO_Visible_Object_Lists* lists = g->world.map->visible_objects.get();
  ASSERT_NE(lists, nullptr);
  // Every entry naming the walker, in any player's vector of its class.
  auto entries_of = [&] {
    std::vector<KVO_Visible_Entry> found;
    for (int p = 0; p < int(g->world.players.size()); ++p)
      for (const KVO_Visible_Entry& e : lists->get_entries(p, walker->master->unit_class))
        if (e.id == walker->id) found.push_back(e);
    return found;
  };
  ASSERT_FALSE(entries_of().empty()) << "its own player sees it";
  const float x0 = walker->x, y0 = walker->y;
  const float tx = x0 > 32 ? x0 - 6 : x0 + 6, ty = y0 > 32 ? y0 - 6 : y0 + 6;
  KVO_Static_Object* sel[] = {walker};
  ASSERT_TRUE(cmd().send_order(sel, 1, nullptr, tx, ty));
  int checked = 0;
  for (int i = 0; i < 400 && std::hypot(walker->x - tx, walker->y - ty) > 1.0f; ++i) {
    g->steps(1);
    for (const KVO_Visible_Entry& e : entries_of()) {
      ASSERT_EQ(e.x, uint8_t(walker->x)) << "step " << i;
      ASSERT_EQ(e.y, uint8_t(walker->y)) << "step " << i;
      ++checked;
    }
  }
  EXPECT_GT(std::hypot(walker->x - x0, walker->y - y0), 4.0f) << "it walked several tiles";
  EXPECT_GT(checked, 0);
}

// A worker sent into the middle of a patch of marsh, mud or open water (all water to
// movement) walks up to its edge and never sets foot on it, and a house cannot be placed on
// it; sent into a patch of grass it walks in, and the house goes there.
TEST_F(Orders_Game, ALandUnitSentOntoWaterStopsAtItsEdge) {
  constexpr int16_t HOUSE = 70;
  struct Case {
    const char* what;
    uint8_t terrain;
    bool enters;
  };
  const Case cases[] = {{"grass", 0, true}, {"open water", 1, false}, {"marsh", 15, false}, {"mud", 16, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start();
    std::vector<KVO_Static_Object*> workers = of(1, {WORKER_A, WORKER_B});
    ASSERT_GE(workers.size(), 2u);
    KVO_Static_Object* walker = workers[0];
    KVO_Map& m = *g->world.map;
    // A patch of empty grass some way from the worker, with a free tile round it.
    const auto [cx, cy] = empty_grass_near(walker);
    ASSERT_GE(cx, 0) << "no empty grass near the worker";
    KVO_Terrain_Rect_Request r;
    r.world = &g->world, r.terrain = c.terrain, r.set_flag = 1, r.delete_flag = 1;
    r.x0 = int16_t(cx - 3), r.x1 = int16_t(cx + 3), r.y0 = int16_t(cy - 3), r.y1 = int16_t(cy + 3);
    m.set_terrain_rect(r);
    for (int32_t i = 0; KVO_Zone_Map* z = m.zone_maps->get_zone_map_by_index(i); ++i) z->relabel();
    g->world.refresh_indexes();
    KVO_Passability_Tree_Cache::map_changed(g->world.passability_cache.get(), 0, 0, m.width - 1, m.height - 1);
    player(1).visible_map->reveal_rectangle(0, 0, m.width - 1, m.height - 1, false);
    // The house in the patch's corner, clear of its middle.
    KVO_Master_Static_Object* house = player(1).get_master(HOUSE);
    ASSERT_NE(house, nullptr);
    const int32_t builder[] = {workers[1]->id};
    auto* game_cmd = dynamic_cast<VORSK_Command*>(&cmd());
    ASSERT_NE(game_cmd, nullptr);
    ASSERT_TRUE(game_cmd->send_build_ids(1, builder, 1, HOUSE, float(cx - 3) + house->x_radius,
                                         float(cy - 3) + house->y_radius, 0));
    g->steps(2);
    EXPECT_EQ(c.enters, newest(1, HOUSE) != nullptr) << "the house was placed";
    const float tx = float(cx) + 0.5f, ty = float(cy) + 0.5f;
    KVO_Static_Object* sel[] = {walker};
    ASSERT_TRUE(cmd().send_order(sel, 1, nullptr, tx, ty));
    bool stepped_on = false;
    float nearest = 1e9f;
    for (int i = 0; i < 400; ++i) {
      g->steps(1);
      stepped_on = stepped_on || m.get_terrain(int32_t(walker->x), int32_t(walker->y)) == c.terrain;
      nearest = std::min(nearest, std::max(std::fabs(walker->x - tx), std::fabs(walker->y - ty)));
      if (i > 20 && top_type(walker) == -1) break;
    }
    if (c.enters) {
      EXPECT_LT(nearest, 1.0f) << "it walked into the grass";
    } else {
      EXPECT_FALSE(stepped_on) << "it set foot on the patch";
      EXPECT_LT(nearest, 5.0f) << "it walked up to the patch";
    }
  }
}

// Five soldiers standing together, selected and sent across the map, are made one formation
// by the move command: they walk as one body, none falls out, and they stand together at the
// far end.
TEST_F(Orders_Game, FiveSoldiersSentAcrossTheMapMoveAsOneFormation) {
  constexpr int16_t SOLDIER = 74;
  std::vector<KVO_Static_Object*> workers = of(1, {WORKER_A, WORKER_B});
  ASSERT_FALSE(workers.empty());
  const float x0 = std::clamp(workers[0]->x + 3.0f, 4.0f, 58.0f), y0 = std::clamp(workers[0]->y + 3.0f, 4.0f, 58.0f);
  const float offsets[5][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {-1, 0}};
  for (const auto& d : offsets) ASSERT_TRUE(cmd().send_place_object(SOLDIER, 1, x0 + d[0] + 0.5f, y0 + d[1] + 0.5f, 0));
  g->steps(2);
  std::vector<KVO_Static_Object*> soldiers = of(1, {SOLDIER});
  ASSERT_EQ(soldiers.size(), 5u);
  for (KVO_Static_Object* s : soldiers) ASSERT_EQ(s->formation_id, -1);
  const KVO_Map* map = g->world.map.get();
  ASSERT_NE(map, nullptr);
  // The far side of the map from where they stand.
  const float tx = x0 < float(map->width) / 2 ? float(map->width) - 6.0f : 6.0f;
  const float ty = y0 < float(map->height) / 2 ? float(map->height) - 6.0f : 6.0f;
  ASSERT_TRUE(cmd().send_move(soldiers.data(), int16_t(soldiers.size()), nullptr, tx, ty));
  g->steps(2);
  const int32_t fid = soldiers[0]->formation_id;
  ASSERT_GE(fid, 0) << "the move made a formation";
  KVO_Formation* f = g->world.get_formation(fid);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->member_count, 5);
  for (KVO_Static_Object* s : soldiers) EXPECT_EQ(s->formation_id, fid);
  auto spread = [&] {
    float most = 0;
    for (KVO_Static_Object* a : soldiers)
      for (KVO_Static_Object* b : soldiers) most = std::max(most, std::hypot(a->x - b->x, a->y - b->y));
    return most;
  };
  auto centre_distance = [&] {
    float cx = 0, cy = 0;
    for (KVO_Static_Object* s : soldiers) cx += s->x / 5.0f, cy += s->y / 5.0f;
    return std::hypot(cx - tx, cy - ty);
  };
  const float start = centre_distance();
  ASSERT_GT(start, 20.0f);
  float widest = 0;
  int step = 0;
  for (; step < 3000 && centre_distance() > 3.0f; ++step) {
    g->steps(1);
    for (KVO_Static_Object* s : soldiers) ASSERT_EQ(s->formation_id, fid) << "a member fell out at step " << step;
    if (step > 50) widest = std::max(widest, spread());
  }
  EXPECT_LE(centre_distance(), 3.0f) << "the formation arrived";
  EXPECT_LT(widest, 6.0f) << "the members kept together on the way";
  for (size_t i = 0; i < soldiers.size(); ++i)
    for (size_t k = i + 1; k < soldiers.size(); ++k)
      EXPECT_GT(std::hypot(soldiers[i]->x - soldiers[k]->x, soldiers[i]->y - soldiers[k]->y), 0.2f)
          << "each stands in a slot of its own";
}

// A soldier the player selects and sends into the home building acknowledges the order,
// goes in with the garrison sound, and the selection passes to the building; let out
// again, it leaves with the exit sound.
TEST_F(Orders_Game, ASoldierOrderedIntoTheHomeBuildingGoesInAndTheSelectionFollows) {
  constexpr int16_t SOLDIER = 74, HOME = 109;
  std::vector<KVO_Static_Object*> homes = of(1, {HOME});
  ASSERT_EQ(homes.size(), 1u);
  KVO_Static_Object* home = homes[0];
  ASSERT_TRUE(cmd().send_place_object(SOLDIER, 1, home->x + 5.5f, home->y + 0.5f, 0));
  g->steps(2);
  std::vector<KVO_Static_Object*> mine = of(1, {SOLDIER});
  ASSERT_EQ(mine.size(), 1u);
  KVO_Static_Object* soldier = mine[0];
  std::vector<KVO_Sound*> played;
  KVO_Object_Host& host = kvo_object_host();
  const auto keep = host.play_sound;
  host.play_sound = [&](KVO_Sound* s, int32_t, int32_t, int32_t) { played.push_back(s); };
  struct Restore {
    KVO_Object_Host& h;
    decltype(KVO_Object_Host::play_sound) f;
    ~Restore() { h.play_sound = f; }
  } restore{host, keep};
  KVO_Player& me = player(1);
  me.clear_selection();
  ASSERT_EQ(me.select_object(soldier, 0), 1);
  ASSERT_TRUE(me.send_order_selected(home, home->x, home->y));
  ASSERT_FALSE(played.empty()) << "the order was acknowledged";
  auto* am = dynamic_cast<KVO_Master_Action_Object*>(soldier->master);
  ASSERT_NE(am, nullptr);
  EXPECT_EQ(played[0], am->first_action_sound);
  EXPECT_EQ(played[0], g->world.sounds[18].get()) << "the soldiers' acknowledgement";
  played.clear();
  for (int i = 0; i < 600 && soldier->container != home; ++i) g->steps(1);
  ASSERT_EQ(soldier->container, home) << "the soldier went in";
  EXPECT_EQ(soldier->tile, nullptr) << "it left the map";
  KVO_Sound* garrison = g->world.table_sound(KVO_Game_World::GARRISON_SOUND);
  ASSERT_NE(garrison, nullptr);
  EXPECT_NE(std::find(played.begin(), played.end(), garrison), played.end()) << "the garrison sound played";
  EXPECT_EQ(me.selection_count, 1);
  EXPECT_EQ(me.selection[0], home) << "the selection moved to the building";
  EXPECT_FALSE(soldier->selected & 1);
  // Out again: the building sets it down with the exit sound.
  played.clear();
  auto* b = dynamic_cast<VORSK_Building_Object*>(home);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->place_object_outside(soldier, -1.0f, -1.0f), 1);
  EXPECT_EQ(soldier->container, nullptr);
  EXPECT_NE(std::find(played.begin(), played.end(), g->world.table_sound(KVO_Game_World::EXIT_SOUND)), played.end());
}

// A soldier that stands on a house's site when its builder arrives is asked to step off, and
// the house goes up.
TEST_F(Orders_Game, AUnitOnABuildingSiteStepsOffForItsBuilder) {
  constexpr int16_t SOLDIER = 74, HOUSE = 70, HOME = 109;
  std::vector<KVO_Static_Object*> homes = of(1, {HOME});
  std::vector<KVO_Static_Object*> workers = of(1, {WORKER_A, WORKER_B});
  ASSERT_EQ(homes.size(), 1u);
  ASSERT_FALSE(workers.empty());
  KVO_Static_Object* worker = workers[0];
  KVO_Master_Static_Object* house = player(1).get_master(HOUSE);
  ASSERT_NE(house, nullptr);
  // A free site by the home building, the soldier beside it.
  float sx = 0, sy = 0;
  bool free = false;
  for (int r = 5; r < 12 && !free; ++r)
    for (int d = -r; d <= r && !free; ++d) {
      Placement_Query q;
      q.player = &player(1);
      q.x = std::trunc(homes[0]->x) + float(d) + (house->x_radius != std::trunc(house->x_radius) ? 0.5f : 0.0f);
      q.y = std::trunc(homes[0]->y) + float(r) + (house->y_radius != std::trunc(house->y_radius) ? 0.5f : 0.0f);
      q.must_be_explored = 1, q.check_elevation = 1, q.use_clearance = 1, q.check_flat_objects = 1, q.check_objects = 1;
      if (house->check_placement(q) == PLACE_FREE) free = true, sx = q.x, sy = q.y;
    }
  ASSERT_TRUE(free);
  ASSERT_TRUE(cmd().send_place_object(SOLDIER, 1, sx + house->x_radius + 2.5f, sy + 0.5f, 0));
  g->steps(2);
  std::vector<KVO_Static_Object*> mine = of(1, {SOLDIER});
  ASSERT_EQ(mine.size(), 1u);
  KVO_Static_Object* soldier = mine[0];
  // The builder comes from afar, so the soldier is on the site first.
  worker->set_position(std::clamp(sx - 12.0f, 1.5f, 62.5f), std::clamp(sy - 12.0f, 1.5f, 62.5f), 0);
  const int32_t builder[] = {worker->id};
  auto* game_cmd = dynamic_cast<VORSK_Command*>(&cmd());
  ASSERT_NE(game_cmd, nullptr);
  ASSERT_TRUE(game_cmd->send_build_ids(1, builder, 1, HOUSE, sx, sy, 0));
  g->steps(2);
  KVO_Static_Object* site = nullptr;
  for (KVO_Static_Object* o : player(1).objects->listed())
    if (o->master && o->master->id == HOUSE && o->state == KVO_Static_Object::STATE_BUILDING) site = o;
  ASSERT_NE(site, nullptr) << "the house was placed";
  KVO_Static_Object* walker[] = {soldier};
  ASSERT_TRUE(cmd().send_move(walker, 1, nullptr, sx, sy));
  auto on_site = [&] {
    return std::fabs(soldier->x - sx) < house->x_radius + soldier->master->x_radius &&
           std::fabs(soldier->y - sy) < house->y_radius + soldier->master->y_radius;
  };
  for (int i = 0; i < 300 && !on_site(); ++i) g->steps(1);
  ASSERT_TRUE(on_site()) << "the soldier stands on the site";
  for (int i = 0; i < 1500 && site->state == KVO_Static_Object::STATE_BUILDING; ++i) g->steps(1);
  EXPECT_FALSE(on_site()) << "the soldier stepped off";
  EXPECT_EQ(site->state, KVO_Static_Object::STATE_ALIVE) << "the house was built";
}

}  // namespace

// Archers and soldiers selected together and sent at a far enemy close in as one body. Both
// are infantry of the second kind, so they make one sub-group, which breaks off as a whole once
// its nearest member is within the archers' reach of the enemy (range + 2): the archers go to
// shoot and the soldiers leave with them.
TEST_F(Orders_Game, ArchersAndSoldiersBreakOffTogetherWithinTheArchersReach) {
  constexpr int16_t SOLDIER = 74, ARCHER = 4;
  const auto [x0, y0] = beside_first_worker(4.0f, 26.0f, 6.0f);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(cmd().send_place_object(SOLDIER, 1, x0 + float(i) + 0.5f, y0 + 0.5f, 0));
    ASSERT_TRUE(cmd().send_place_object(ARCHER, 1, x0 + float(i) + 0.5f, y0 + 1.5f, 0));
  }
  g->steps(2);
  std::vector<KVO_Static_Object*> soldiers = of(1, {SOLDIER}), archers = of(1, {ARCHER});
  ASSERT_EQ(soldiers.size(), 3u);
  ASSERT_EQ(archers.size(), 3u);
  std::vector<KVO_Static_Object*> theirs = of(2, {WORKER_A, WORKER_B});
  ASSERT_FALSE(theirs.empty());
  KVO_Static_Object* enemy = theirs[0];
  enemy->set_position(x0 + 20.5f, y0 + 1.0f, 0);
  const float reach = archers[0]->get_max_range();
  ASSERT_GT(reach, 1.0f);
  ASSERT_LT(reach + 2, 18.0f) << "the archers start out of their reach";
  std::vector<KVO_Static_Object*> all = soldiers;
  all.insert(all.end(), archers.begin(), archers.end());
  ASSERT_TRUE(cmd().send_order(all.data(), int16_t(all.size()), enemy, enemy->x, enemy->y));
  g->steps(2);
  const int32_t fid = archers[0]->formation_id;
  ASSERT_GE(fid, 0) << "the order made a formation";
  for (KVO_Static_Object* u : all) ASSERT_EQ(u->formation_id, fid);
  // Against a worker the first members strike first: six members give four lead attackers.
  KVO_Formation* f = g->world.get_formation(fid);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->lead_attacker_count, 4);
  const std::vector<int32_t> leads(f->lead_attackers.begin(), f->lead_attackers.end());

  // left_at: the nearest member's distance from the enemy when the archer left.
  std::vector<float> left_at(archers.size(), -1.0f);
  int lead_archers = 0;
  bool soldiers_left_with_archers = true;
  for (int step = 0; step < 1500 && std::count(left_at.begin(), left_at.end(), -1.0f) > 0 && object(enemy->id); ++step) {
    float nearest = 1e9f;
    for (KVO_Static_Object* u : all) nearest = std::min(nearest, u->distance_to_object(enemy));
    g->steps(1);
    for (size_t i = 0; i < archers.size(); ++i) {
      if (left_at[i] >= 0 || archers[i]->formation_id == fid) continue;
      left_at[i] = nearest;
      for (KVO_Static_Object* s : soldiers) soldiers_left_with_archers &= s->formation_id != fid;
    }
  }
  for (size_t i = 0; i < archers.size(); ++i) {
    ASSERT_GE(left_at[i], 0.0f) << "archer " << i << " left the formation";
    EXPECT_LE(left_at[i], reach + 2.5f) << "archer " << i << " broke off once the body was within its reach";
    EXPECT_EQ(archers[i]->get_unit_ai()->get_target_id(), enemy->id) << "archer " << i << " goes for the enemy";
    // A lead archer keeps its target for as long as the walk to its place takes (2 s per
    // whole second of it, give or take a quarter), beyond the usual 1.25 s at most.
    if (std::find(leads.begin(), leads.end(), archers[i]->id) == leads.end()) continue;
    ++lead_archers;
    EXPECT_GT(archers[i]->get_unit_ai()->retarget_period, 1250u) << "lead archer " << i;
  }
  EXPECT_GE(lead_archers, 1);
  EXPECT_TRUE(soldiers_left_with_archers) << "the soldiers broke off with the archers";
}

// Archers the player puts in a box stay formed after their move; sent against an enemy they
// close in, spread round it in places of their own on every side and strike from there.
TEST_F(Orders_Game, AFormedBoxSentAtAnEnemySurroundsIt) {
  constexpr int16_t ARCHER = 4;
  std::vector<KVO_Static_Object*> workers = of(1, {WORKER_A, WORKER_B});
  ASSERT_FALSE(workers.empty());
  const KVO_Map* map = g->world.map.get();
  const float x0 = std::clamp(workers[0]->x + 3.0f, 4.0f, float(map->width) - 26.0f);
  const float y0 = std::clamp(workers[0]->y + 3.0f, 4.0f, float(map->height) - 8.0f);
  for (int i = 0; i < 6; ++i)
    ASSERT_TRUE(cmd().send_place_object(ARCHER, 1, x0 + float(i % 3) + 0.5f, y0 + float(i / 3) + 0.5f, 0));
  g->steps(2);
  std::vector<KVO_Static_Object*> soldiers = of(1, {ARCHER});
  ASSERT_EQ(soldiers.size(), 6u);
  ASSERT_TRUE(cmd().send_formation(soldiers.data(), int16_t(soldiers.size()), 1, KVO_Formation::BOX));
  g->steps(2);
  ASSERT_TRUE(cmd().send_move(soldiers.data(), int16_t(soldiers.size()), nullptr, x0 + 6.5f, y0 + 2.5f));
  g->steps(2);
  const int32_t fid = soldiers[0]->formation_id;
  ASSERT_GE(fid, 0);
  KVO_Formation* f = g->world.get_formation(fid);
  ASSERT_NE(f, nullptr);
  for (int step = 0; step < 600 && !f->formed; ++step) g->steps(1);
  ASSERT_EQ(f->formed, 1) << "the box stands formed once its move ends";

  std::vector<KVO_Static_Object*> theirs = of(2, {WORKER_A, WORKER_B});
  ASSERT_FALSE(theirs.empty());
  KVO_Static_Object* enemy = theirs[0];
  enemy->set_position(x0 + 18.5f, y0 + 2.5f, 0);
  enemy->get_unit_ai()->stance = 3;   // it stands its ground
  ASSERT_TRUE(cmd().send_order(soldiers.data(), int16_t(soldiers.size()), enemy, enemy->x, enemy->y));
  g->steps(2);
  ASSERT_EQ(g->world.get_formation(fid), f);
  ASSERT_EQ(f->order, KVO_Formation::ORDER_PURSUE);
  int step = 0;
  for (; step < 1500 && !(f->layout && f->layout->type == KVO_Formation::USER_DEFINED); ++step) g->steps(1);
  ASSERT_TRUE(f->layout && f->layout->type == KVO_Formation::USER_DEFINED) << "the places round the target were taken";
  ASSERT_EQ(f->layout->slots.size(), 6u) << "a place for every member";
  // The places ring the enemy: every one near it, and they lie on more than one side.
  float cx = 0, cy = 0;
  for (const KVO_Formation_Slot& s : f->layout->slots) {
    EXPECT_LT(std::hypot(s.map_position.x - enemy->x, s.map_position.y - enemy->y), 3.0f);
    cx += s.map_position.x / 6.0f, cy += s.map_position.y / 6.0f;
  }
  EXPECT_LT(std::hypot(cx - enemy->x, cy - enemy->y), 1.0f) << "the places surround the enemy, not one side of it";
  const int32_t enemy_id = enemy->id;
  int striking = 0;
  for (int k = 0; k < 600 && object(enemy_id) && striking < 6; ++k) {
    g->steps(1);
    striking = 0;
    for (KVO_Static_Object* s : soldiers) striking += s->get_unit_ai() && s->get_unit_ai()->get_target_id() == enemy_id;
  }
  EXPECT_TRUE(striking == 6 || !object(enemy_id)) << "every member went for the enemy";
}

namespace {

struct Fighter_Case {
  const char* name;
  int16_t proto;
  uint8_t civilization;   // player 1's: each has its own unique unit
};

class Fighter_Sight_Game : public Orders_Game, public ::testing::WithParamInterface<Fighter_Case> {
 protected:
  void SetUp() override { start(false, GetParam().civilization); }
};

}  // namespace

// Player 1's fighter put down a few tiles from an enemy worker, with no order given, goes for
// it on its own and strikes it: every kind of soldier as well as the archer.
TEST_P(Fighter_Sight_Game, AFighterNearAnEnemyWorkerAttacksItOnItsOwn) {
  const Fighter_Case& c = GetParam();
  KVO_Static_Object* home = newest(1, COMMAND_CENTRE);
  std::vector<KVO_Static_Object*> theirs = of(2, {WORKER_A, WORKER_B});
  ASSERT_TRUE(home);
  ASSERT_FALSE(theirs.empty());
  // On open ground 8 tiles from the fighter's own command centre, the first side of four that
  // has it, and the enemy halfway back towards the command centre.
  KVO_Static_Object* fighter = nullptr;
  float dx = 0, dy = 0;
  for (const auto& [sx, sy] : {std::pair{1.0f, 0.0f}, {-1.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, -1.0f}}) {
    ASSERT_TRUE(cmd().send_place_object(c.proto, 1, home->x + sx * 8.0f, home->y + sy * 8.0f + 0.5f, 0));
    g->steps(1);
    if ((fighter = newest(1, c.proto))) {
      dx = sx, dy = sy;
      break;
    }
  }
  ASSERT_TRUE(fighter) << c.name << " was placed";
  KVO_Static_Object* enemy = theirs[0];
  enemy->set_position(fighter->x - dx * 3.0f, fighter->y - dy * 3.0f, 0);
  enemy->get_unit_ai()->stance = 3;   // it stands its ground
  const int32_t enemy_id = enemy->id;
  const float full = enemy->hit_points;
  int32_t target = -1;
  for (int i = 0; i < 100 && target < 0 && object(enemy_id); ++i) {
    g->steps(1);
    auto* u = dynamic_cast<KVO_Action_Object*>(fighter);
    KVO_Action* a = u && u->get_actions() ? u->get_actions()->get_current_action() : nullptr;
    if (a && a->get_type() == ACTION_ATTACK) target = a->target_id;
  }
  EXPECT_EQ(target, enemy_id) << c.name << " took the enemy worker for its target";
  for (int i = 0; i < 300 && object(enemy_id) && object(enemy_id)->hit_points >= full; ++i) g->steps(1);
  const KVO_Static_Object* after = object(enemy_id);
  EXPECT_TRUE(!after || after->hit_points < full || after->state != KVO_Static_Object::STATE_ALIVE)
      << c.name << " struck it";
}

INSTANTIATE_TEST_SUITE_P(Fighters, Fighter_Sight_Game,
                         ::testing::Values(Fighter_Case{"Soldier", 74, 1}, Fighter_Case{"Veteran_Soldier", 75, 1},
                                           Fighter_Case{"Guard", 100, 1}, Fighter_Case{"Raider", 101, 2},
                                           Fighter_Case{"Archer", 4, 1}),
                         [](const ::testing::TestParamInfo<Fighter_Case>& i) { return std::string(i.param.name); });

// A House site its player takes down before it is finished leaves the player's counts as they
// were: the site never counted as a finished House, so none is taken off for it.
TEST_F(Orders_Game, AHouseSiteTakenDownUnfinishedLeavesTheCountsAsTheyWere) {
  constexpr int16_t HOUSE = 70;
  std::vector<KVO_Static_Object*> workers = of(1, {WORKER_A, WORKER_B});
  ASSERT_FALSE(workers.empty());
  const auto [cx, cy] = empty_grass_near(workers[0]);
  ASSERT_GE(cx, 0) << "no empty grass near the worker";
  KVO_Player& p = player(1);
  const KVO_Master_Static_Object* house = p.get_master(HOUSE);
  ASSERT_NE(house, nullptr);
  const size_t c = size_t(house->unit_class);
  const int16_t counts[] = {p.object_counts[HOUSE], p.built_counts[HOUSE], p.class_counts[c], p.built_class_counts[c]};
  p.visible_map->reveal_rectangle(0, 0, g->world.map->width - 1, g->world.map->height - 1, false);
  auto* game_cmd = dynamic_cast<VORSK_Command*>(&cmd());
  ASSERT_NE(game_cmd, nullptr);
  const int32_t builder[] = {workers[0]->id};
  ASSERT_TRUE(game_cmd->send_build_ids(1, builder, 1, HOUSE, float(cx) + house->x_radius, float(cy) + house->y_radius, 0));
  g->steps(2);
  KVO_Static_Object* site = newest(1, HOUSE);
  ASSERT_NE(site, nullptr) << "the site was placed";
  ASSERT_EQ(site->state, KVO_Static_Object::STATE_BUILDING);
  EXPECT_EQ(p.object_counts[HOUSE], counts[0] + 1) << "a site counts as a House on its way";
  EXPECT_EQ(p.built_counts[HOUSE], counts[1]) << "but not as a finished one";
  g->steps(5);
  const int32_t id = site->id;
  ASSERT_TRUE(game_cmd->send_delete(site));
  ASSERT_TRUE(until([&] { return object(id) == nullptr; }, 600)) << "the site is gone";
  EXPECT_EQ(p.object_counts[HOUSE], counts[0]);
  EXPECT_EQ(p.built_counts[HOUSE], counts[1]);
  EXPECT_EQ(p.class_counts[c], counts[2]);
  EXPECT_EQ(p.built_class_counts[c], counts[3]);
}
