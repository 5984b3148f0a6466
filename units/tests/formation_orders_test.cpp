// Formation orders and the per-update pass: civil formations break up, pending waypoints
// and patrols shape the shared path, turns in place, the stance leash, stragglers, the
// catch-up speed and the rebuild after the formation settles.
#include <gtest/gtest.h>

#include <cmath>

#include "formation_world.h"
#include "units/movement/kvo_move_order.h"
#include "units/movement/kvo_path.h"

using namespace formation_test;

namespace {
// Player 1's soldiers in rows of five, half a tile apart. The returned order is the order in which
// fw.formation receives them, so tests can pick a member by its index here.
std::vector<KVO_Static_Object*> soldiers(Formation_World& fw, int n, float x, float y) {
  std::vector<KVO_Static_Object*> out;
  for (int i = 0; i < n; ++i) out.push_back(fw.soldier(1, x + float(i % 5) * 0.5f, y + float(i / 5) * 0.5f));
  return out;
}
// A formed formation standing in its shape.
KVO_Formation* formed(Formation_World& fw, const std::vector<KVO_Static_Object*>& members, int32_t type) {
  // The step runs first so that the formation has had an update before it is shaped. The formed
  // field is then set by hand, since about_face and wheel return 0 without it, and the type is
  // chosen last.
  KVO_Formation* f = fw.formation(1, members);
  fw.step();
  f->formed = 1;
  f->set_formation_type(type);
  return f;
}
}  // namespace

TEST(Formation_Orders, CivilFormationGivesEveryUnitItsOwnWay) {
  Formation_World fw(48);
  std::vector<KVO_Static_Object*> units = soldiers(fw, 4, 10.5f, 10.5f);
  const int16_t classes[] = {1, 2, 14, 58};
  // Each unit needs a master of its own here: with a shared one, the last class written would hold
  // for all four.
  for (size_t i = 0; i < units.size(); ++i) fw.own_master(units[i])->unit_class = classes[i];
  KVO_Formation* f = fw.formation(1, units);
  ASSERT_EQ(f->member_count, 4);
  EXPECT_EQ(f->move_to(nullptr, 30.5f, 12.5f, 0, 0, 1), 1);
  // The flag is read before the next step, while the formation still exists. After that step the
  // world counts no formations, so f must not be used again.
  EXPECT_EQ(f->test_formation_flag(KVO_Formation::DISBANDED), 1);
  for (KVO_Static_Object* o : units) EXPECT_EQ(o->has_action_of_type(1), 1) << "unit " << o->id << " moves alone";
  fw.step();
  EXPECT_EQ(fw.formation_count(), 0);
  for (KVO_Static_Object* o : units) EXPECT_EQ(o->formation_id, -1);
}

TEST(Formation_Orders, WaypointsAndPatrolsShapeTheSharedPath) {
  Formation_World fw(48);
  KVO_Formation* f = fw.formation(1, soldiers(fw, 3, 10.5f, 10.5f));
  // Waypoints added before the order wait in pending_waypoints until move_to builds the path from
  // them. Index 0 is then the formation's own position, 1 and 2 are the waypoints and 3 is the
  // destination. The list must end up empty, or a later order would pass through the same points
  // again.
  ASSERT_EQ(f->add_waypoint(15.5f, 10.5f), 1);
  ASSERT_EQ(f->add_waypoint(15.5f, 20.5f), 1);
  ASSERT_EQ(f->move_to(nullptr, 25.5f, 20.5f, 0, 0, 1), 1);
  KVO_Path* p = f->get_move_order()->resolve_path();
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->get_count(), 4) << "position, two waypoints, destination";
  EXPECT_FLOAT_EQ(p->get_waypoint(1).x, 15.5f);
  EXPECT_FLOAT_EQ(p->get_waypoint(3).y, 20.5f);
  EXPECT_TRUE(f->pending_waypoints.empty());
  EXPECT_EQ(f->order, KVO_Formation::ORDER_MOVE);
  EXPECT_EQ(f->test_formation_flag(KVO_Formation::SHAPE_PENDING), 1);
  // The fifth argument of move_to, 0 above and 1 here, makes the path a patrol. A leg of 4 tiles
  // is expected without BACK_AND_FORTH and a leg of 6 with it, so the length alone decides between
  // these two cases.
  for (auto [distance, back_and_forth] : {std::pair<float, bool>{4, false}, {6, true}}) {
    const KVO_Vector3 at = f->get_position();
    ASSERT_EQ(f->move_to(nullptr, at.x + distance, at.y, 0, 1, 1), 1);
    KVO_Path* q = f->get_move_order()->resolve_path();
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(q->is_patrol());
    EXPECT_EQ((q->flags & KVO_Path::BACK_AND_FORTH) != 0, back_and_forth) << distance;
  }
}

// A new or loaded game empties the world's registries while a formation may be on its way:
// the formation gives its path back as it goes, and nothing is freed twice.
TEST(Formation_Orders, AFormationOnItsWayIsClearedWithTheWorldsRegistries) {
  Formation_World fw(48);
  KVO_Formation* f = fw.formation(1, soldiers(fw, 3, 10.5f, 10.5f));
  ASSERT_EQ(f->move_to(nullptr, 25.5f, 20.5f, 0, 0, 1), 1);
  fw.step();
  ASSERT_NE(f->get_move_order()->resolve_path(), nullptr);
  ASSERT_GT(fw.world.path_count, 0);
  // Clearing removes the formation as well as the paths, so from here on only the world's counters
  // are read and f is left alone. The next path id starts again from 1.
  fw.world.empty_registries();
  EXPECT_EQ(fw.world.path_count, 0);
  EXPECT_EQ(fw.formation_count(), 0);
  EXPECT_EQ(fw.world.next_path_id, 1);
}

TEST(Formation_Orders, AboutFaceAndTurnEvents) {
  // One kind: the layout flips at once.
  {
    Formation_World fw(32);
    KVO_Formation* f = formed(fw, soldiers(fw, 4, 10.5f, 10.5f), KVO_Formation::BOX);
    const KVO_Vector3 before = f->get_forward();
    ASSERT_EQ(f->about_face(), 1);
    fw.step();
    EXPECT_NEAR(f->get_forward().x, -before.x, 1e-5f);
    EXPECT_NEAR(f->get_forward().y, -before.y, 1e-5f);
    EXPECT_EQ(f->layout->about_face, 1);
    EXPECT_TRUE(f->events.empty());
  }
  // Two kinds: four quarter turns a second apart.
  Formation_World fw(32);
  std::vector<KVO_Static_Object*> units = soldiers(fw, 4, 10.5f, 10.5f);
  // One differing class is enough to make the formation mixed, which swaps the immediate flip for
  // timed events.
  fw.own_master(units[0])->unit_class = 13;
  KVO_Formation* f = formed(fw, units, KVO_Formation::BOX);
  const float start = std::atan2(f->get_forward().y, f->get_forward().x);
  ASSERT_EQ(f->about_face(), 1);
  ASSERT_EQ(f->events.size(), 4u);
  // Four events have three gaps of 1000 ms between them, hence 3000 from first to last.
  EXPECT_EQ(f->events[3].due - f->events[0].due, 3000);
  std::vector<float> turned;   // after each second
  for (int s = 0; s < 4; ++s) {
    // Ten steps make one second, enough for one event to fall due. Each turns the formation by
    // about 0.785 radians, so the four together add up to pi, a full about-face.
    for (int k = 0; k < 10; ++k) fw.step();
    const float a = std::atan2(f->get_forward().y, f->get_forward().x) - start;
    // The remainder brings the difference of two atan2 angles back between -pi and pi. A half turn
    // may come out with either sign, which is why the checks take the absolute value.
    turned.push_back(std::remainder(a, 6.2831853f));
  }
  EXPECT_NEAR(std::fabs(turned[0]), 0.7853982f, 1e-4f);
  EXPECT_NEAR(std::fabs(turned[1]), 1.5707964f, 1e-4f);
  EXPECT_NEAR(std::fabs(turned[3]), 3.1415927f, 1e-4f);
  // Unformed formations do not turn in place.
  f->formed = 0;
  EXPECT_EQ(f->about_face(), 0);
  EXPECT_EQ(f->wheel(1), 0);
}

TEST(Formation_Orders, StanceLeash) {
  struct Case {
    int32_t stance;
    float beyond;   // the attacker's distance to the member's slot less the member's range
    int engage;
  } cases[] = {{2, 2.5f, 1}, {2, 2.6f, 0}, {1, 4.9f, 1}, {1, 5.1f, 0}, {0, 14.9f, 1}, {0, 15.1f, 0}, {3, 0.5f, 0}};
  for (const Case& c : cases) {
    Formation_World fw(48);
    std::vector<KVO_Static_Object*> units = soldiers(fw, 3, 10.5f, 20.5f);
    KVO_Formation* f = formed(fw, units, KVO_Formation::BOX);
    f->stance = c.stance;
    const int32_t slot = f->layout->slot_of_member(units[0]->id);
    ASSERT_GE(slot, 0);
    const KVO_Vector3 at = f->layout->slots[size_t(slot)].map_position;
    const float range = units[0]->get_max_range();
    // The enemy stands due east of the slot, so its distance is the range plus the allowance. For
    // stance 2, range + 2.5 is still allowed and range + 2.6 is not.
    KVO_Combat_Object* enemy = fw.soldier(2, at.x + range + c.beyond, at.y);
    EXPECT_EQ(f->may_member_engage(units[0]->id, enemy->id), c.engage) << c.stance << " " << c.beyond;
    EXPECT_EQ(units[0]->get_unit_ai()->formation_lets_engage(enemy->id), c.engage) << "the unit AI asks the same";
  }
  // A formation on the move keeps its members.
  Formation_World fw(48);
  KVO_Formation* f = fw.formation(1, soldiers(fw, 3, 10.5f, 20.5f));
  // Stance 0 has the longest leash in the table above, yet a moving formation still answers 0.
  f->stance = 0;
  ASSERT_EQ(f->move_to(nullptr, 30.5f, 20.5f, 0, 0, 1), 1);
  EXPECT_EQ(f->may_member_engage(f->member_ids[0], -1), 0);
}

TEST(Formation_Update, StragglersBeyondTwentyTilesLeave) {
  for (auto [distance, kept] : {std::pair<float, bool>{20.0f, true}, {21.0f, false}}) {
    Formation_World fw(64);
    std::vector<KVO_Static_Object*> units = soldiers(fw, 3, 10.5f, 30.5f);
    KVO_Formation* f = fw.formation(1, units);
    ASSERT_EQ(formation_layout::build_layout(*f, KVO_Formation::LINE), 1);
    const int32_t slot = f->layout->slot_of_member(units[2]->id);
    const KVO_Vector3 at = f->layout->slots[size_t(slot)].map_position;
    // The unit is moved away from its own slot, and update_from_members is called directly instead
    // of a world step, so it has no time to walk back before the distance is judged. Exactly 20
    // tiles still counts as near enough.
    units[2]->set_position(at.x + distance, at.y, 0);
    f->update_from_members(1);
    EXPECT_EQ(f->has_member(units[2]->id) == 1, kept) << distance;
  }
}

TEST(Formation_Update, CatchUpSpeedAndFormationSlowDown) {
  Formation_World fw(64);
  std::vector<KVO_Static_Object*> units = soldiers(fw, 3, 10.5f, 30.5f);
  KVO_Formation* f = fw.formation(1, units);
  ASSERT_EQ(formation_layout::build_layout(*f, KVO_Formation::LINE), 1);
  const int32_t slot = f->layout->slot_of_member(units[1]->id);
  const KVO_Vector3 at = f->layout->slots[size_t(slot)].map_position;
  units[1]->set_position(at.x - 4, at.y, 0);
  formation_member_scratch() = f->member_list();   // members let each other through
  // Steering comes first: it gives the late unit its faster pace and raises SLOW_DOWN, and
  // update_from_members then lowers the formation's limit. With s = 1 the unit goes at 1.2 while
  // the formation is held to about 0.83, so the gap closes from both sides.
  f->steer_members();
  const float s = units[1]->get_max_speed();
  EXPECT_FLOAT_EQ(units[1]->get_forward_speed(), 1.2f * s) << "four tiles behind";
  EXPECT_EQ(f->test_formation_flag(KVO_Formation::SLOW_DOWN), 1);
  f->update_from_members(1);
  EXPECT_FLOAT_EQ(f->max_speed, s / 1.2f) << "the slowest member's speed less the catch-up";
  // One step of the unit keeps the faster pace.
  const float x0 = units[1]->x;
  units[1]->update();
  // The distance covered shows that the unit's own update does not cut the speed back to s: for s
  // = 1 and a step of 0.1 seconds it moves 0.12 rather than 0.1.
  EXPECT_NEAR(units[1]->x - x0, 1.2f * s * fw.world.step_seconds, 1e-4f);
}

TEST(Formation_Update, NewMemberRebuildsTheShapeAfterSixStillSeconds) {
  Formation_World fw(48);
  KVO_Formation* f = fw.formation(1, soldiers(fw, 3, 10.5f, 20.5f));
  fw.step();
  ASSERT_NE(f->layout, nullptr);
  ASSERT_EQ(f->layout->slots.size(), 3u);
  // Still from now on.
  f->settle_timer = 0;
  KVO_Combat_Object* late = fw.soldier(1, 12.5f, 21.5f);
  // Joining does not change the layout at once, so it keeps three slots until the rebuild, and the
  // fourth slot marks the moment.
  ASSERT_EQ(f->add_member(late->id, -1), 1);
  int rebuilt_at = -1;
  // Six seconds are 60 steps, and the checks leave two steps of slack. If no rebuild comes within
  // 70 steps, rebuilt_at stays -1 and the lower bound fails.
  for (int k = 1; k <= 70 && rebuilt_at < 0; ++k) {
    fw.step();
    if (f->layout->slots.size() == 4u) rebuilt_at = k;
  }
  EXPECT_GE(rebuilt_at, 60) << "not before six seconds";
  EXPECT_LE(rebuilt_at, 62);
}
