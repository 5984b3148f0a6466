// A computer player's relic groups in games of the default world, of prototypes the tests add
// (the default world has no relic, relic seeker or relic building): a group round an idle
// seeker goes for the relic in view once the player has a building to bring it to, and is
// dissolved when the relic is gone or taken by someone else; without such a building it
// does not set out.
#include "ai/tests/computer_player_fixture.h"

namespace {

constexpr int16_t ARCHER = 4, HOUSE = 70, SEEKER = 1492, RELIC = 1493, RELIC_BUILDING = 104;

class Tactical_Relics : public Computer_Player {};

TEST_F(Tactical_Relics, ARelicGroupGoesForItsRelicAndEndsWhenTheRelicIsTaken) {
  struct Case {
    const char* what;
    bool building;
    int ending;   // 0 none, 1 the relic dies, 2 it is carried into another player's house
  };
  const Case cases[] = {
      {"the relic dies", true, 1},
      {"the relic is taken into another player's house", true, 2},
      {"no building to bring it to", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start(2, {2});
    g->steps(1);
    add_prototype(SEEKER, ARCHER, 50), add_prototype(RELIC, ARCHER, 28), add_prototype(RELIC_BUILDING, HOUSE, 18);
    VORSK_Tactical_AI& t = ai(2).tactical_ai;
    t.set_strategic_number(229, 1);
    t.set_strategic_number(42, 0), t.set_strategic_number(36, 0), t.set_strategic_number(21, 1);
    KVO_Static_Object* home = ai(2).find_object(-1, 109, -1, -1, -1, -1, -1, -1, -1);
    ASSERT_TRUE(home);
    if (c.building) {
      ASSERT_TRUE(make(2, RELIC_BUILDING, home->x - 8, home->y - 8));
    }
    KVO_Static_Object* seeker = make(2, SEEKER, home->x + 5, home->y + 5);
    KVO_Static_Object* escort = make(2, ARCHER, home->x + 5, home->y + 6);
    KVO_Static_Object* relic = make(0, RELIC, home->x + 9, home->y + 3);
    ASSERT_TRUE(seeker && escort && relic);
    const int32_t relic_id = relic->id;
    player(2).notify_tile_seen(int32_t(relic->x), int32_t(relic->y));
    handler->sent.clear();
    int32_t group_id = -1;
    bool ordered = false;
    for (int i = 0; i < 200 && !(group_id != -1 && ordered); ++i) {
      g->steps(1);
      if (const AI_Unit_Group* gr = t.get_unit_group(seeker->id)) {
        group_id = gr->id;
        for (const auto& r : handler->sent)
          ordered = ordered || (r.size() >= 24 && r[0] == KVO_CMD_ORDER_UNITS && i32_at(r, 4) == relic_id &&
                                gr->action == AI_Unit_Group::GET_RELIC);
      }
      handler->sent.clear();
    }
    ASSERT_NE(group_id, -1) << "no group round the seeker";
    EXPECT_EQ(ordered, c.building) << "sent for the relic";
    if (c.ending == 0) continue;
    if (c.ending == 1) {
      relic->kill();
    } else {
      KVO_Static_Object* house = make(1, HOUSE, relic->x + 3, relic->y);
      ASSERT_TRUE(house);
      ASSERT_TRUE(relic->enter_object(house, 1));
    }
    for (int i = 0; i < 100 && t.find_group(group_id, -1, -1, -1); ++i) g->steps(1);
    EXPECT_EQ(t.find_group(group_id, -1, -1, -1), nullptr) << "the group is dissolved";
  }
}

}  // namespace
