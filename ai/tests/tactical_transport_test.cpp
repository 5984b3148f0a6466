// A computer player's land attack group crossing water in a game of the default world whose
// map the test cuts in two with a channel: its target across the water sends it to wait for
// the player's boat, its members board the boat and the boat is sent across with them; a
// group whose boat is lost while it boards goes back to idle.
#include "ai/tests/computer_player_fixture.h"
#include "world/kvo_map.h"
#include "world/kvo_visible_map.h"
#include "world/kvo_zone_map.h"

namespace {

constexpr int16_t ARCHER = 4, BOAT = 13, HOUSE = 70;
constexpr uint8_t WATER = 1, SHORE = 2;
constexpr int32_t ORDER_UNLOAD = 714, ORDER_ENTER = 717;

class Tactical_Transport : public Computer_Player {
 protected:
  KVO_Static_Object* centre_of(int n) {
    for (KVO_Static_Object* o : player(n).objects->listed())
      if (o && o->master && o->master->id == 109) return o;
    return nullptr;
  }
  // A channel three tiles wide with a shore on player 1's side across the whole map, midway between the two command centres;
  // the zones are labelled again from the new terrain.
  struct Channel {
    bool across_x = true;   // the channel runs along y at columns mid-1 .. mid+1
    int32_t mid = 0;
    float side2 = 1;        // +1 when player 2 lies on the higher side
  };
  Channel cut_map() {
    KVO_Static_Object* a = centre_of(2);
    KVO_Static_Object* b = centre_of(1);
    Channel c;
    if (!a || !b) return c;
    KVO_Map& m = *g->world.map;
    c.across_x = std::fabs(a->x - b->x) >= std::fabs(a->y - b->y);
    c.mid = int32_t(c.across_x ? (a->x + b->x) / 2 : (a->y + b->y) / 2);
    c.side2 = (c.across_x ? a->x : a->y) > float(c.mid) ? 1.0f : -1.0f;
    // A shore on the far side to land on, then the water.
    const std::pair<int32_t, int32_t> shore = c.side2 > 0 ? std::pair{c.mid - 5, c.mid - 2} : std::pair{c.mid + 2, c.mid + 5};
    for (auto [lo_hi, terrain] : {std::pair{shore, SHORE}, std::pair{std::pair{c.mid - 1, c.mid + 1}, WATER}}) {
      KVO_Terrain_Rect_Request r;
      r.world = &g->world, r.terrain = terrain, r.set_flag = 1;
      const int16_t lo = int16_t(lo_hi.first), hi = int16_t(lo_hi.second), end = int16_t(m.height - 1);
      if (c.across_x) r.x0 = lo, r.x1 = hi, r.y0 = 0, r.y1 = end;
      else r.y0 = lo, r.y1 = hi, r.x0 = 0, r.x1 = int16_t(m.width - 1);
      m.set_terrain_rect(r);
    }
    for (int32_t i = 0; KVO_Zone_Map* z = m.zone_maps->get_zone_map_by_index(i); ++i) z->relabel();
    return c;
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
    const Channel ch = cut_map();
    g->steps(1);
    VORSK_Tactical_AI& t = ai(2).tactical_ai;
    t.set_strategic_number(229, 1);
    t.set_strategic_number(42, 0), t.set_strategic_number(43, 1), t.set_strategic_number(16, 2);
    t.set_strategic_number(26, 2), t.set_strategic_number(36, 1), t.set_strategic_number(98, -1);
    t.set_strategic_number(58, 0), t.set_strategic_number(61, 0), t.set_strategic_number(66, 0);
    const float along = float(g->world.map->height) / 2;
    auto [bx, by] = at(ch, ch.side2, 1, along);   // by the shore
    KVO_Static_Object* boat = make(2, BOAT, bx, by);
    auto [hx, hy] = at(ch, -ch.side2, 4.5f, along);
    KVO_Static_Object* house = make(1, HOUSE, hx, hy);
    std::vector<KVO_Static_Object*> archers;
    for (int i = 0; i < 2; ++i) {
      auto [ax, ay] = at(ch, ch.side2, 3.5f, along + float(i));
      archers.push_back(make(2, ARCHER, ax, ay));
    }
    ASSERT_TRUE(boat && house && archers[0] && archers[1]);
    ASSERT_NE(archers[0]->get_current_zone(), archers[0]->get_zone(house->x, house->y)) << "the water parts them";
    player(2).visible_map->reveal_rectangle(0, 0, g->world.map->width - 1, g->world.map->height - 1, false);
    t.set_strategic_number(104, 0);
    handler->sent.clear();
    int32_t stage = 0, entered = 0, unloads = 0, partner = -1;
    const AI_Unit_Group* group = nullptr;
    for (int i = 0; i < 600 && stage < (c.boat_lost ? 2 : 3); ++i) {
      g->steps(1);
      for (const Unit_AI_Order& o : unit_ai_orders()) {
        entered += o.order == ORDER_ENTER && o.target == boat->id;
        unloads += o.order == ORDER_UNLOAD && o.unit == boat->id;
      }
      handler->sent.clear();
      group = t.get_unit_group(archers[0]->id);
      if (!group) continue;
      KVO_Static_Object* target = g->world.get_object(group->target_id);
      if (stage == 0 && group->action == AI_Unit_Group::WAITING_FOR_TRANSPORT && target &&
          target->owner == g->world.get_player(1) &&
          target->get_zone(target->x, target->y) == archers[0]->get_zone(house->x, house->y))
        stage = 1;
      if (stage == 1 && group->partner_group_id != -1 && entered > 0) stage = 2, partner = group->partner_group_id;
      if (stage == 2 && group->action == AI_Unit_Group::BEING_TRANSPORTED && unloads > 0 && archers[0]->container == boat &&
          archers[1]->container == boat)
        stage = 3;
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
    EXPECT_EQ(stage, 3) << "1 waits for the boat, 2 is sent aboard, 3 is aboard and carried";
    const AI_Unit_Group* carrier = t.find_group(partner, -1, -1, -1);
    ASSERT_TRUE(carrier);
    EXPECT_EQ(carrier->type, AI_Unit_Group::BOAT_TRANSPORT);
    EXPECT_EQ(carrier->action, AI_Unit_Group::TRANSPORT);
    EXPECT_EQ(carrier->partner_group_id, group->id);
  }
}

}  // namespace

namespace {

constexpr int16_t WORKER = 83;

// A worker of the computer player sent by a build command to put up a house across the water
// waits for a transport in an expedition group of its own, which calls the player's boat and
// sends it aboard.
TEST_F(Tactical_Transport, AWorkerSentToBuildAcrossWaterWaitsForTheBoatInAnExpedition) {
  start(2, {2});
  const Channel ch = cut_map();
  g->steps(1);
  VORSK_Tactical_AI& t = ai(2).tactical_ai;
  t.set_strategic_number(42, 0), t.set_strategic_number(36, 0), t.set_strategic_number(66, 0);
  t.set_strategic_number(58, 0), t.set_strategic_number(61, 0);
  const float along = float(g->world.map->height) / 2;
  auto [bx, by] = at(ch, ch.side2, 1, along);
  KVO_Static_Object* boat = make(2, BOAT, bx, by);
  auto [wx, wy] = at(ch, ch.side2, 3.5f, along);
  KVO_Static_Object* worker = make(2, WORKER, wx, wy);
  ASSERT_TRUE(boat && worker);
  g->steps(2);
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
