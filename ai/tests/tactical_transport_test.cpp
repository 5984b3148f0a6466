// A computer player's land attack group crossing water in a game of the default world whose
// map the test cuts in two with a channel: its target across the water, beyond what it could
// shoot from its own shore, sends it to wait for
// the player's boat, its members board the boat, the boat carries them to a landing place on
// the far shore and sets them down, and they attack their target there; a group whose boat is
// lost while it boards goes back to idle.
#include "ai/tests/computer_player_fixture.h"
#include "units/movement/kvo_passability_tree.h"
#include "world/kvo_map.h"
#include "world/kvo_visible_map.h"
#include "world/kvo_zone_map.h"

namespace {

constexpr int16_t ARCHER = 4, BOAT = 13, HOUSE = 70, WORKER = 83;
constexpr uint8_t PLAIN = 0, WATER = 1, SHORE = 2;
constexpr int32_t ORDER_UNLOAD = 714, ORDER_ENTER = 717, ACTIVITY_ATTACK = 600;

class Tactical_Transport : public Computer_Player {
 protected:
  KVO_Static_Object* centre_of(int n) {
    for (KVO_Static_Object* o : player(n).objects->listed())
      if (o && o->master && o->master->id == 109) return o;
    return nullptr;
  }
  // A channel three tiles wide with shores on both sides across the whole map, midway between the two command centres;
  // the zones are labelled again from the new terrain. With `plain_along` set the shore is
  // plain land for two tiles either side of that row.
  struct Channel {
    bool across_x = true;   // the channel runs along y at columns mid-1 .. mid+1
    int32_t mid = 0;
    float side2 = 1;        // +1 when player 2 lies on the higher side
  };
  Channel cut_map(int32_t plain_along = -1) {
    KVO_Static_Object* a = centre_of(2);
    KVO_Static_Object* b = centre_of(1);
    Channel c;
    if (!a || !b) return c;
    KVO_Map& m = *g->world.map;
    c.across_x = std::fabs(a->x - b->x) >= std::fabs(a->y - b->y);
    c.mid = int32_t(c.across_x ? (a->x + b->x) / 2 : (a->y + b->y) / 2);
    c.side2 = (c.across_x ? a->x : a->y) > float(c.mid) ? 1.0f : -1.0f;
    // A shore on the far side to land on, a shore on player 2's side where a boat meets its
    // passengers (land units cannot step into the water), then the water.
    const std::pair<int32_t, int32_t> shore = c.side2 > 0 ? std::pair{c.mid - 5, c.mid - 2} : std::pair{c.mid + 2, c.mid + 5};
    const std::pair<int32_t, int32_t> near = c.side2 > 0 ? std::pair{c.mid + 2, c.mid + 2} : std::pair{c.mid - 2, c.mid - 2};
    const int32_t end = (c.across_x ? m.height : m.width) - 1;
    struct Band {
      std::pair<int32_t, int32_t> across, along;
      uint8_t terrain;
    };
    std::vector<Band> bands = {{shore, {0, end}, SHORE}, {near, {0, end}, SHORE}, {{c.mid - 1, c.mid + 1}, {0, end}, WATER}};
    if (plain_along >= 0) bands.push_back({shore, {plain_along - 2, plain_along + 2}, PLAIN});
    for (const Band& b : bands) {
      const int16_t lo = int16_t(b.across.first), hi = int16_t(b.across.second);
      const int16_t from = int16_t(b.along.first), to = int16_t(b.along.second);
      if (c.across_x) paint_terrain(lo, from, hi, to, b.terrain);
      else paint_terrain(from, lo, to, hi, b.terrain);
    }
    terrain_changed();
    return c;
  }
  // A computer player 2 on a map cut by the channel, with a boat by its shore and a worker
  // behind it, its groups left to the expeditions.
  struct Worker_Scene {
    Channel ch;
    float along = 0;
    KVO_Static_Object* boat = nullptr;
    KVO_Static_Object* worker = nullptr;
  };
  Worker_Scene worker_by_boat() {
    Worker_Scene sc;
    start(2, {2});
    sc.ch = cut_map();
    g->steps(1);
    VORSK_Tactical_AI& t = ai(2).tactical_ai;
    t.set_strategic_number(42, 0), t.set_strategic_number(36, 0), t.set_strategic_number(66, 0);
    t.set_strategic_number(58, 0), t.set_strategic_number(61, 0);
    sc.along = float(g->world.map->height) / 2;
    auto [bx, by] = at(sc.ch, sc.ch.side2, 1, sc.along);
    sc.boat = make(2, BOAT, bx, by);
    auto [wx, wy] = at(sc.ch, sc.ch.side2, 3.5f, sc.along);
    sc.worker = make(2, WORKER, wx, wy);
    g->steps(2);
    return sc;
  }
  // Player 2's groups: one land attack group of two, launched at once, no explorers or boats
  // of their own.
  static void land_group_numbers(VORSK_Tactical_AI& t) {
    t.set_strategic_number(229, 1);
    t.set_strategic_number(42, 0), t.set_strategic_number(43, 1), t.set_strategic_number(16, 2);
    t.set_strategic_number(26, 2), t.set_strategic_number(36, 1), t.set_strategic_number(98, -1);
    t.set_strategic_number(58, 0), t.set_strategic_number(61, 0), t.set_strategic_number(66, 0);
  }
  // Player 1's house on the far side and player 2's two archers on the near side, at `along`.
  std::pair<KVO_Static_Object*, std::vector<KVO_Static_Object*>> house_across(const Channel& ch, float along) {
    auto [hx, hy] = at(ch, -ch.side2, 4.5f, along);
    KVO_Static_Object* house = make(1, HOUSE, hx, hy);
    std::vector<KVO_Static_Object*> archers;
    for (int i = 0; i < 2; ++i) {
      auto [ax, ay] = at(ch, ch.side2, 3.5f, along + float(i));
      archers.push_back(make(2, ARCHER, ax, ay));
    }
    return {house, archers};
  }
  // A point `off` tiles from the channel's middle on a side (+1/-1), at `along` on it.
  std::pair<float, float> at(const Channel& c, float side, float off, float along) {
    const float across = float(c.mid) + 0.5f + side * off;
    return c.across_x ? std::pair{across, along} : std::pair{along, across};
  }
};

TEST_F(Tactical_Transport, ALandGroupBoardsTheBoatForATargetAcrossWater) {
  struct Case {
    const char* what;
    bool boat_lost;
  };
  const Case cases[] = {{"carried over", false}, {"the boat lost while boarding", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start(2, {2});
    const float along = float(g->world.map->height) / 2;
    // The target stands on plain land by the water, so that a landing place that is a shore
    // tile comes from the search and not from falling back to the target's own tile.
    const Channel ch = cut_map(int32_t(along));
    g->steps(1);
    VORSK_Tactical_AI& t = ai(2).tactical_ai;
    land_group_numbers(t);
    auto [bx, by] = at(ch, ch.side2, 1, along);   // by the shore
    KVO_Static_Object* boat = make(2, BOAT, bx, by);
    auto [house, archers] = house_across(ch, along);
    ASSERT_TRUE(boat && house && archers[0] && archers[1]);
    ASSERT_NE(archers[0]->get_current_zone(), archers[0]->get_zone(house->x, house->y)) << "the water parts them";
    player(2).visible_map->reveal_rectangle(0, 0, g->world.map->width - 1, g->world.map->height - 1, false);
    t.set_strategic_number(104, 0);
    handler->sent.clear();
    const float house_hp = house->hit_points;
    const int32_t far_zone = archers[0]->get_zone(house->x, house->y);
    int32_t stage = 0, entered = 0, unloads = 0, partner = -1;
    std::vector<std::pair<float, float>> unload_points;
    const AI_Unit_Group* group = nullptr;
    const AI_Unit_Group* carrier = nullptr;
    int32_t carrier_type = -1, carrier_action = -1, carrier_partner = -1;
    const int32_t last_stage = c.boat_lost ? 2 : 5;
    for (int i = 0; i < 1500 && stage < last_stage; ++i) {
      g->steps(1);
      for (const Unit_AI_Order& o : unit_ai_orders()) {
        entered += o.order == ORDER_ENTER && o.target == boat->id;
        unloads += o.order == ORDER_UNLOAD && o.unit == boat->id;
      }
      for (const auto& r : sent_of(10))
        if (i32_at(r, 4) == boat->id && int16_t(r[8] | r[9] << 8) == ORDER_UNLOAD)
          unload_points.emplace_back(f32_at(r, 20), f32_at(r, 24));
      handler->sent.clear();
      group = t.get_unit_group(archers[0]->id);
      if (!group) continue;
      KVO_Static_Object* target = g->world.get_object(group->target_id);
      if (stage == 0 && group->action == AI_Unit_Group::WAITING_FOR_TRANSPORT && target &&
          target->owner == g->world.get_player(1) && archers[0]->get_zone(target->x, target->y) == far_zone)
        stage = 1;
      if (stage == 1 && group->partner_group_id != -1 && entered > 0) stage = 2, partner = group->partner_group_id;
      if (stage == 2 && group->action == AI_Unit_Group::BEING_TRANSPORTED && unloads > 0 && archers[0]->container == boat &&
          archers[1]->container == boat) {
        stage = 3;
        carrier = t.find_group(partner, -1, -1, -1);
        if (carrier) carrier_type = carrier->type, carrier_action = carrier->action, carrier_partner = carrier->partner_group_id;
      }
      // Set down on the far shore, and at their target from there.
      if (stage == 3 && !archers[0]->container && !archers[1]->container &&
          archers[0]->get_current_zone() == far_zone && archers[1]->get_current_zone() == far_zone &&
          group->action == AI_Unit_Group::ATTACK && target)
        stage = 4;
      auto at_target = [&](KVO_Static_Object* a) {
        UnitAIModule* u = a->get_unit_ai();
        return u && u->get_current_action() == ACTIVITY_ATTACK && u->get_target_id() == target->id;
      };
      if (stage == 4 && target && target->hit_points < house_hp && at_target(archers[0]) && at_target(archers[1]))
        stage = 5;
    }
    ASSERT_TRUE(group);
    if (c.boat_lost) {
      ASSERT_EQ(stage, 2) << "the group never set about boarding";
      const int32_t id = group->id;
      boat->kill();
      for (int i = 0; i < 200 && t.find_group(id, -1, -1, -1)->action != AI_Unit_Group::IDLE; ++i) g->steps(1);
      EXPECT_EQ(t.find_group(id, -1, -1, -1)->action, AI_Unit_Group::IDLE);
      EXPECT_EQ(t.find_group(id, -1, -1, -1)->tasked, 0);
      continue;
    }
    EXPECT_EQ(stage, 5) << "1 waits for the boat, 2 is sent aboard, 3 is aboard and carried, 4 is set down across the "
                           "water and attacks, 5 hits its target";
    ASSERT_GE(stage, 3);
    // Not a target it could have shot from its own shore: the ride was what reached it.
    if (KVO_Static_Object* chosen = g->world.get_object(group->target_id)) {
      const float from_shore = std::fabs((ch.across_x ? chosen->x : chosen->y) - (float(ch.mid) + 0.5f + ch.side2 * 2.0f));
      EXPECT_GT(from_shore, archers[0]->get_max_range() + 1.0f);
    }
    EXPECT_EQ(carrier_type, AI_Unit_Group::BOAT_TRANSPORT);
    EXPECT_EQ(carrier_action, AI_Unit_Group::TRANSPORT);
    EXPECT_EQ(carrier_partner, group->id);
    // The boat was sent to the middle of a tile of the far shore whose 5 x 5 round it hold
    // neither water nor ground an archer cannot stand on, within 30 tiles of the target.
    ASSERT_FALSE(unload_points.empty());
    KVO_Map& m = *g->world.map;
    KVO_Static_Object* target = g->world.get_object(group->target_id);
    ASSERT_TRUE(target);
    const auto& walk = g->world.restriction_factors[size_t(archers[0]->master->terrain_restriction)];
    for (auto [ux, uy] : unload_points) {
      SCOPED_TRACE(testing::Message() << "unload point " << ux << "," << uy);
      EXPECT_EQ(ux - std::floor(ux), 0.5f);
      EXPECT_EQ(uy - std::floor(uy), 0.5f);
      const int32_t lx = int32_t(ux), ly = int32_t(uy);
      EXPECT_EQ(m.get_tile(lx, ly)->terrain, SHORE);
      EXPECT_EQ(archers[0]->get_zone(ux, uy), far_zone);
      EXPECT_LE(std::max(std::abs(lx - int32_t(target->x)), std::abs(ly - int32_t(target->y))), 30);
      for (int32_t dy = -2; dy <= 2; ++dy)
        for (int32_t dx = -2; dx <= 2; ++dx) {
          const KVO_Tile* n = m.get_tile(lx + dx, ly + dy);
          if (!n) continue;
          EXPECT_NE(n->terrain, WATER);
          EXPECT_GT(walk[n->terrain], 0.0f);
        }
    }
  }
}

// The group's boat floats in a lake of its own, ringed by plain land with no shore for the
// boat to come alongside, so the members sent aboard can never reach it. Boarding does not
// hold the group and the player's one transport for the rest of the game: the group gives
// the plan up and the boat is free for another (here the player's worker takes it).
TEST_F(Tactical_Transport, AGroupThatCannotReachItsBoatGivesUpBoardingAndFreesTheBoat) {
  start(2, {2});
  const float along = float(g->world.map->height) / 2;
  const Channel ch = cut_map(int32_t(along));
  // The lake, 7 x 7 tiles of water some 16 tiles behind player 2's shore.
  auto [lx, ly] = at(ch, ch.side2, 16, along);
  paint_terrain(int16_t(lx - 3), int16_t(ly - 3), int16_t(lx + 3), int16_t(ly + 3), WATER);
  terrain_changed();
  KVO_Map& m = *g->world.map;
  g->steps(1);
  VORSK_Tactical_AI& t = ai(2).tactical_ai;
  land_group_numbers(t);
  KVO_Static_Object* boat = make(2, BOAT, std::floor(lx) + 0.5f, std::floor(ly) + 0.5f);
  auto [house, archers] = house_across(ch, along);
  ASSERT_TRUE(boat && house && archers[0] && archers[1]);
  ASSERT_NE(archers[0]->get_current_zone(), archers[0]->get_zone(house->x, house->y)) << "the water parts them";
  player(2).visible_map->reveal_rectangle(0, 0, m.width - 1, m.height - 1, false);
  t.set_strategic_number(104, 0);
  int32_t boarding_group = -1, carrier_id = -1;
  bool gave_up = false, carrier_freed = false;
  for (int i = 0; i < 2000 && !gave_up; ++i) {
    g->steps(1);
    handler->sent.clear();
    const AI_Unit_Group* group = t.get_unit_group(archers[0]->id);
    if (boarding_group == -1) {
      if (group && group->action == AI_Unit_Group::ENTERING_TRANSPORT && group->partner_group_id != -1)
        boarding_group = group->id, carrier_id = group->partner_group_id;
      continue;
    }
    const AI_Unit_Group* was = t.find_group(boarding_group, -1, -1, -1);
    if (was && (was->action == AI_Unit_Group::ENTERING_TRANSPORT || was->action == AI_Unit_Group::BEING_TRANSPORTED))
      continue;
    gave_up = true;
    const AI_Unit_Group* carrier = t.find_group(carrier_id, -1, -1, -1);
    carrier_freed = carrier && carrier->partner_group_id != boarding_group;
  }
  ASSERT_NE(boarding_group, -1) << "the group never set about boarding";
  EXPECT_TRUE(gave_up) << "the group stood boarding a boat it cannot reach";
  EXPECT_TRUE(carrier_freed) << "the boat stayed bound to the group";
  EXPECT_FALSE(archers[0]->container || archers[1]->container);
}

}  // namespace

namespace {

// A worker of the computer player sent by a build command to put up a house across the water
// waits for a transport in an expedition group of its own, which calls the player's boat and
// sends it aboard.
TEST_F(Tactical_Transport, AWorkerSentToBuildAcrossWaterWaitsForTheBoatInAnExpedition) {
  auto [ch, along, boat, worker] = worker_by_boat();
  ASSERT_TRUE(boat && worker);
  VORSK_Tactical_AI& t = ai(2).tactical_ai;
  auto [hx, hy] = at(ch, -ch.side2, 6.5f, along);
  ASSERT_NE(worker->get_current_zone(), worker->get_zone(hx, hy));
  player(2).send_build_one(worker, HOUSE, hx, hy);
  const int32_t worker_id = worker->id;
  const AI_Unit_Group* group = nullptr;
  int32_t entered = 0;
  for (int i = 0; i < 300 && !(group && entered > 0); ++i) {
    g->steps(1);
    for (const Unit_AI_Order& o : unit_ai_orders())
      entered += o.order == ORDER_ENTER && o.unit == worker_id && o.target == boat->id;
    handler->sent.clear();
    group = t.get_unit_group(worker_id);
    if (group && group->type != AI_Unit_Group::BUILDERS) group = nullptr;
  }
  ASSERT_TRUE(group) << "no expedition";
  EXPECT_EQ(group->target_id, -1);
  EXPECT_NEAR(group->target_position[0], hx, 1.0f);
  EXPECT_NEAR(group->target_position[1], hy, 1.0f);
  EXPECT_NE(group->partner_group_id, -1) << "the boat's group called";
  EXPECT_GT(entered, 0) << "sent aboard the boat";
}

}  // namespace

namespace {

constexpr int16_t BUSH = 59;

// A worker of the computer player ordered to gather from a bush across the water waits for a
// transport in an expedition group of its own, which calls the player's boat and sends it
// aboard; the boat sets it down on the far shore, where it gathers from the bush.
TEST_F(Tactical_Transport, AWorkerSentToGatherAcrossWaterIsCarriedOverAndGathers) {
  auto [ch, along, boat, worker] = worker_by_boat();
  ASSERT_TRUE(boat && worker);
  VORSK_Tactical_AI& t = ai(2).tactical_ai;
  auto [fx, fy] = at(ch, -ch.side2, 6.5f, along);
  KVO_Static_Object* bush = make(0, BUSH, fx, fy);
  ASSERT_TRUE(bush);
  const int32_t far_zone = worker->get_zone(bush->x, bush->y);
  ASSERT_NE(worker->get_current_zone(), far_zone);
  player(2).send_order_object(worker, bush, bush->x, bush->y);
  const int32_t worker_id = worker->id;
  const float bush_food = bush->resource_amount;
  int32_t stage = 0, entered = 0;
  const AI_Unit_Group* group = nullptr;
  for (int i = 0; i < 1500 && stage < 3; ++i) {
    g->steps(1);
    for (const Unit_AI_Order& o : unit_ai_orders())
      entered += o.order == ORDER_ENTER && o.unit == worker_id && o.target == boat->id;
    handler->sent.clear();
    if (stage == 0) {
      group = t.get_unit_group(worker_id);
      if (group && group->type == AI_Unit_Group::GATHERERS && group->target_id == bush->id &&
          group->partner_group_id != -1 && entered > 0)
        stage = 1;
    }
    if (stage == 1 && worker->container == boat) stage = 2;
    UnitAIModule* u = worker->get_unit_ai();
    if (stage == 2 && !worker->container && worker->get_current_zone() == far_zone && u &&
        u->get_current_action() == 609 && bush->resource_amount < bush_food)
      stage = 3;
  }
  EXPECT_EQ(stage, 3) << "1 waits in an expedition that called the boat and is sent aboard, 2 is aboard, 3 is set down "
                         "across the water and gathers from the bush";
}

// Full across the water, the worker's drop site lies back over it: it waits in an expedition
// for the boat again, rides home with its load and drops it there: its player has gathered more.
TEST_F(Tactical_Transport, AWorkerCarriedOverToGatherIsCarriedHomeWithItsLoad) {
  auto [ch, along, boat, worker] = worker_by_boat();
  ASSERT_TRUE(boat && worker);
  auto [fx, fy] = at(ch, -ch.side2, 6.5f, along);
  KVO_Static_Object* bush = make(0, BUSH, fx, fy);
  ASSERT_TRUE(bush);
  const int32_t home_zone = worker->get_current_zone(), far_zone = worker->get_zone(bush->x, bush->y);
  ASSERT_NE(home_zone, far_zone);
  player(2).send_order_object(worker, bush, bush->x, bush->y);
  const float food = player(2).attribute(166);
  int32_t stage = 0;
  for (int i = 0; i < 4000 && stage < 4; ++i) {
    g->steps(1);
    handler->sent.clear();
    if (stage == 0 && !worker->container && worker->get_current_zone() == far_zone && worker->resource_amount > 0) stage = 1;
    if (stage == 1 && worker->container == boat && worker->resource_amount > 0) stage = 2;
    if (stage == 2 && !worker->container && worker->get_current_zone() == home_zone) stage = 3;
    if (stage == 3 && player(2).attribute(166) > food) stage = 4;
  }
  EXPECT_EQ(stage, 4) << "reached: 1 gathers over the water, 2 rides home loaded, 3 set down at home, 4 dropped the load";
  EXPECT_EQ(worker->resource_amount, 0.0f);
}

// A script's sn 226 asks for forward builders: the first workers of the list form a group of
// that size, taken out of the explorers; with sn 226 at 0 there is none.
TEST_F(Tactical_Transport, ForwardBuildersAreTheFirstWorkersBySn226) {
  for (const int32_t wanted : {0, 2}) {
    SCOPED_TRACE(wanted);
    start(2, {2});
    g->steps(1);
    VORSK_Tactical_AI& t = ai(2).tactical_ai;
    ASSERT_GE(t.civilians.count(), 2);
    t.set_strategic_number(226, wanted);
    const std::vector<int32_t> first(t.civilians.ids.begin(), t.civilians.ids.begin() + 2);
    const AI_Unit_Group* group = nullptr;
    for (int i = 0; i < 5 && !group; ++i) {
      g->steps(1);
      group = t.find_group(-1, AI_Unit_Group::FORWARD_BUILDER, -1, -1);
    }
    if (wanted == 0) {
      EXPECT_EQ(group, nullptr);
      continue;
    }
    ASSERT_TRUE(group);
    EXPECT_EQ(group->unit_count, 2);
    EXPECT_EQ(group->launch_size, 2);
    for (int32_t id : first) {
      EXPECT_TRUE(group->has_unit(id));
      EXPECT_FALSE(t.explorers.has(id));
    }
  }
}

}  // namespace

namespace {

// A computer player whose command centre stands on an island too small for anything more,
// ringed by water with the mainland beyond (a shore on both sides, as a random map's beach
// pass lays it: land units cannot step into the water), and a boat in that water: its build list's
// buildings are placed on the mainland, the worker who is to build one waits for the boat, is
// carried over and puts the building up there. Without the boat no site across the water is
// taken.
TEST_F(Tactical_Transport, ABuildingWithRoomOnlyAcrossWaterIsPlacedAndBuiltByACarriedWorker) {
  for (const bool with_boat : {true, false}) {
    SCOPED_TRACE(with_boat ? "with a boat" : "without a boat");
    start(2, {2});
    KVO_Static_Object* centre = centre_of(2);
    ASSERT_TRUE(centre);
    KVO_Map& m = *g->world.map;
    const int32_t cx = int32_t(centre->x), cy = int32_t(centre->y);
    ASSERT_TRUE(cx >= 10 && cy >= 10 && cx < m.width - 10 && cy < m.height - 10);
    // Nothing of anyone's stays near the island but the command centre.
    for (int n = 0; n <= 2; ++n)
      for (KVO_Static_Object* o : [&] {
             const auto listed = player(n).objects->listed();
             return std::vector<KVO_Static_Object*>(listed.begin(), listed.end());
           }())
        if (o && o != centre && std::fabs(o->x - float(cx)) < 10 && std::fabs(o->y - float(cy)) < 10) o->kill();
    struct Square {
      int32_t half;
      uint8_t terrain;
    };
    for (const Square& s : {Square{7, SHORE}, Square{6, WATER}, Square{4, SHORE}, Square{3, PLAIN}}) {
      paint_terrain(int16_t(cx - s.half), int16_t(cy - s.half), int16_t(cx + s.half), int16_t(cy + s.half), s.terrain);
    }
    terrain_changed();
    g->steps(1);
    VORSK_Tactical_AI& t = ai(2).tactical_ai;
    t.set_strategic_number(42, 0), t.set_strategic_number(36, 0), t.set_strategic_number(66, 0);
    t.set_strategic_number(58, 0), t.set_strategic_number(61, 0);
    KVO_Static_Object* worker = make(2, WORKER, float(cx) - 2.5f, float(cy) + 0.5f);
    KVO_Static_Object* boat = with_boat ? make(2, BOAT, float(cx) + 5.5f, float(cy) + 0.5f) : nullptr;
    ASSERT_TRUE(worker);
    ASSERT_EQ(with_boat, boat != nullptr);
    player(2).visible_map->reveal_rectangle(0, 0, m.width - 1, m.height - 1, false);
    const int32_t island = worker->get_current_zone();
    ASSERT_NE(island, worker->get_zone(float(cx) + 8.5f, float(cy) + 0.5f)) << "the water parts island and mainland";
    const int32_t worker_id = worker->id;
    KVO_Static_Object* built = nullptr;
    bool carried = false, placed_across = false;
    for (int i = 0; i < 4000 && !built; ++i) {
      g->steps(1);
      handler->sent.clear();
      KVO_Static_Object* w = g->world.get_object(worker_id);
      if (!w) break;
      carried = carried || (boat && w->container == boat);
      for (KVO_Static_Object* o : player(2).objects->listed()) {
        if (!o || o == centre || !o->master || o->master->type_code != 80 || o->get_current_zone() == island) continue;
        placed_across = true;
        if (o->state == KVO_Static_Object::STATE_ALIVE) built = o;
      }
    }
    if (!with_boat) {
      EXPECT_FALSE(placed_across) << "no building across the water without a way over";
      continue;
    }
    ASSERT_TRUE(built) << "placed across the water " << placed_across << ", worker carried " << carried;
    EXPECT_TRUE(carried);
    KVO_Static_Object* w = g->world.get_object(worker_id);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->get_current_zone(), built->get_current_zone()) << "the builder stands on the mainland";
  }
}

// Zones are numbered per movement class: an enemy house on the group's own side of the
// channel stands in the group's zone though the house's own zone map numbers it otherwise,
// so the group goes straight at it and never waits for a boat (it has none).
TEST_F(Tactical_Transport, AHouseOnTheGroupsOwnLandIsAttackedWithoutATransport) {
  start(2, {2});
  const float along = float(g->world.map->height) / 2;
  // A patch of shore in the map's first corner: a soldier walks it, a building cannot stand
  // there, so the two zone maps number the regions after it differently.
  KVO_Terrain_Rect_Request patch;
  patch.world = &g->world, patch.terrain = SHORE, patch.set_flag = 1;
  patch.x0 = 0, patch.y0 = 0, patch.x1 = 1, patch.y1 = 1;
  g->world.map->set_terrain_rect(patch);
  const Channel ch = cut_map();
  g->steps(1);
  VORSK_Tactical_AI& t = ai(2).tactical_ai;
  t.set_strategic_number(229, 1);
  t.set_strategic_number(42, 0), t.set_strategic_number(43, 1), t.set_strategic_number(16, 2);
  t.set_strategic_number(26, 2), t.set_strategic_number(36, 1), t.set_strategic_number(98, -1);
  t.set_strategic_number(58, 0), t.set_strategic_number(61, 0);
  auto [hx, hy] = at(ch, ch.side2, 9.5f, along);
  KVO_Static_Object* house = make(1, HOUSE, hx, hy);
  std::vector<KVO_Static_Object*> archers;
  for (int i = 0; i < 2; ++i) {
    auto [ax, ay] = at(ch, ch.side2, 4.5f, along + float(i));
    archers.push_back(make(2, ARCHER, ax, ay));
  }
  ASSERT_TRUE(house && archers[0] && archers[1]);
  ASSERT_EQ(archers[0]->get_current_zone(), archers[0]->get_zone(house->x, house->y)) << "one land";
  ASSERT_NE(archers[0]->get_zone(house->x, house->y), house->get_current_zone())
      << "the house's own zone map numbers its land otherwise";
  player(2).visible_map->reveal_rectangle(0, 0, g->world.map->width - 1, g->world.map->height - 1, false);
  t.set_strategic_number(104, 0);
  bool waited = false, attacking = false;
  for (int i = 0; i < 1500 && !attacking; ++i) {
    g->steps(1);
    handler->sent.clear();
    const AI_Unit_Group* group = t.get_unit_group(archers[0]->id);
    if (!group) continue;
    waited = waited || group->action == AI_Unit_Group::WAITING_FOR_TRANSPORT;
    attacking = group->action == AI_Unit_Group::ATTACK && group->target_id == house->id;
  }
  EXPECT_TRUE(attacking) << "the group never set out at the house";
  EXPECT_FALSE(waited) << "the group waited for a transport to its own land";
}

}  // namespace
