// A computer player's boats in games of the default world: its transport boat gets a group of
// its own that war boats fill as escorts and that launches idle; war boats make attack groups
// of the minimum size that explore while no enemy has been seen; a fishing boat with nowhere
// to fish explores. War and fishing boats are prototypes the tests add.
#include <functional>

#include "ai/tests/computer_player_fixture.h"

namespace {

constexpr int16_t TRANSPORT_BOAT = 13, WAR_BOAT = 1496, FISHING_BOAT = 1497;
constexpr int32_t ORDER_EXPLORE = 705;

class Tactical_Boats : public Computer_Player {
 protected:
  KVO_Static_Object* begin() {
    start(2, {2});
    g->steps(1);
    add_prototype(WAR_BOAT, TRANSPORT_BOAT, 11), add_prototype(FISHING_BOAT, TRANSPORT_BOAT, 14);
    VORSK_Tactical_AI& t = ai(2).tactical_ai;
    t.set_strategic_number(229, 1);
    // No land groups, and none of boats unless a case asks.
    t.set_strategic_number(42, 0), t.set_strategic_number(36, 0);
    t.set_strategic_number(58, 0), t.set_strategic_number(61, 0), t.set_strategic_number(66, 0);
    return ai(2).find_object(-1, 109, -1, -1, -1, -1, -1, -1, -1);
  }
  VORSK_Tactical_AI& tactical() { return ai(2).tactical_ai; }
  std::vector<int32_t> boats_at(int16_t prototype, int n, float x, float y) {
    std::vector<int32_t> ids;
    for (int i = 0; i < n; ++i)
      if (KVO_Static_Object* o = make(2, prototype, x + 2.0f * float(i), y)) ids.push_back(o->id);
    return ids;
  }
  // Steps until the unit's group passes the test, at most n steps; the group or none.
  const AI_Unit_Group* wait_for(int32_t unit, int n, const std::function<bool(const AI_Unit_Group&)>& test) {
    for (int i = 0; i < n; ++i) {
      g->steps(1);
      const AI_Unit_Group* gr = tactical().get_unit_group(unit);
      if (gr && test(*gr)) return gr;
    }
    return nullptr;
  }
};

// The default world's boat in a group of its own: with no escort wanted it is complete and
// launches idle at once; with two escorts wanted the war boats nearby fill it.
TEST_F(Tactical_Boats, ATransportBoatGetsAGroupThatEscortsFillAndThatLaunchesIdle) {
  struct Case {
    const char* what;
    int32_t escorts, war_boats;
    int32_t members;
  };
  const Case cases[] = {{"no escort", 0, 0, 1}, {"two escorts of three war boats", 2, 3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KVO_Static_Object* home = begin();
    ASSERT_TRUE(home);
    tactical().set_strategic_number(66, c.escorts);
    KVO_Static_Object* boat = make(2, TRANSPORT_BOAT, home->x + 6, home->y + 6);
    ASSERT_TRUE(boat);
    const std::vector<int32_t> escorts = boats_at(WAR_BOAT, c.war_boats, home->x + 8, home->y + 8);
    const AI_Unit_Group* group =
        wait_for(boat->id, 40, [&](const AI_Unit_Group& gr) { return gr.unit_count == c.members; });
    ASSERT_TRUE(group);
    EXPECT_EQ(group->type, AI_Unit_Group::BOAT_TRANSPORT);
    EXPECT_EQ(group->launch_size, c.escorts + 1);
    EXPECT_EQ(group->get_unit(0), boat->id);
    const int32_t id = group->id;
    for (int i = 0; i < 40 && tactical().find_group(id, -1, -1, -1)->action != AI_Unit_Group::IDLE; ++i) g->steps(1);
    EXPECT_EQ(tactical().find_group(id, -1, -1, -1)->action, AI_Unit_Group::IDLE) << "launched";
    EXPECT_EQ(tactical().find_group(id, -1, -1, -1)->tasked, 0);
  }
}

// War boats form attack groups of exactly sn 59, whatever sn 98's randomness; launched before
// any object of the enemy has been seen, such a group becomes an explore group and explores.
TEST_F(Tactical_Boats, ABoatAttackGroupLaunchedBeforeAnySightingExplores) {
  KVO_Static_Object* home = begin();
  ASSERT_TRUE(home);
  VORSK_Tactical_AI& t = tactical();
  t.set_strategic_number(58, 1), t.set_strategic_number(59, 2), t.set_strategic_number(98, 10);
  const std::vector<int32_t> boats = boats_at(WAR_BOAT, 2, home->x + 6, home->y - 6);
  ASSERT_EQ(boats.size(), 2u);
  const AI_Unit_Group* group = wait_for(boats[0], 40, [](const AI_Unit_Group& gr) { return gr.unit_count == 2; });
  ASSERT_TRUE(group);
  EXPECT_EQ(group->launch_size, 2) << "no random part for boats";
  ASSERT_EQ(ai(2).information_ai.get_all_building_count(1) + ai(2).information_ai.get_other_count(1), 0)
      << "nothing of the enemy seen yet";
  handler->sent.clear();
  bool explored = false;
  group = wait_for(boats[0], 200, [&](const AI_Unit_Group& gr) {
    for (const Unit_AI_Order& o : unit_ai_orders()) explored = explored || (o.order == ORDER_EXPLORE && o.unit == boats[1]);
    handler->sent.clear();
    return gr.type == AI_Unit_Group::BOAT_EXPLORE && gr.action == AI_Unit_Group::EXPLORE && gr.tasked == 1 && explored;
  });
  ASSERT_TRUE(group) << "the group did not turn to exploring";
  EXPECT_EQ(group->unit_count, 2);
}

// A fishing boat alone, with no site to fish and no boat exploring, explores.
TEST_F(Tactical_Boats, AFishingBoatWithNowhereToFishExplores) {
  KVO_Static_Object* home = begin();
  ASSERT_TRUE(home);
  KVO_Static_Object* boat = make(2, FISHING_BOAT, home->x - 6, home->y + 6);
  ASSERT_TRUE(boat);
  handler->sent.clear();
  bool explored = false;
  const AI_Unit_Group* group = wait_for(boat->id, 100, [&](const AI_Unit_Group& gr) {
    for (const Unit_AI_Order& o : unit_ai_orders()) explored = explored || (o.order == ORDER_EXPLORE && o.unit == boat->id);
    handler->sent.clear();
    return gr.action == AI_Unit_Group::EXPLORE && explored;
  });
  ASSERT_TRUE(group);
  EXPECT_EQ(group->type, AI_Unit_Group::BOAT_FISH);
  EXPECT_EQ(group->tasked, 1);
  EXPECT_EQ(group->target_id, -1);
}

}  // namespace
