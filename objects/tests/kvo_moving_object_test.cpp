// The moving object on a real world: waypoints, facets, the speed model, its saved record,
// and the movement update walking units round walls, through a gap and against each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <queue>
#include <utility>
#include <vector>

#include "media/kvo_sprite.h"
#include "objects/kvo_moving_object.h"
#include "testing/moving_world.h"
#include "units/movement/kvo_move_order.h"
#include "units/movement/kvo_path.h"

using testing_support::Moving_World;
using testing_support::wall_rows;

namespace {

constexpr float PI = 3.14159265f;

std::vector<std::string> open_rows(int32_t w, int32_t h) { return wall_rows(w, h, -1, 0, -1); }

// The shortest walk between tile centres over the 8-connected tiles (no corner cutting),
// in tiles: the reference a unit's trip is measured against.
double reference_length(const Moving_World& mw, int32_t sx, int32_t sy, int32_t gx, int32_t gy) {
  const int32_t w = int32_t(mw.rows[0].size()), h = int32_t(mw.rows.size());
  std::vector<double> dist(size_t(w * h), 1e30);
  using Item = std::pair<double, int32_t>;
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
  dist[size_t(sy * w + sx)] = 0;
  open.push({0, sy * w + sx});
  while (!open.empty()) {
    auto [d, c] = open.top();
    open.pop();
    if (d > dist[size_t(c)]) continue;
    const int32_t x = c % w, y = c / w;
    if (x == gx && y == gy) return d;
    for (int32_t dy = -1; dy <= 1; ++dy)
      for (int32_t dx = -1; dx <= 1; ++dx) {
        if (!dx && !dy) continue;
        const int32_t nx = x + dx, ny = y + dy;
        if (mw.blocked(nx, ny) || (dx && dy && (mw.blocked(x + dx, y) || mw.blocked(x, y + dy)))) continue;
        const double nd = d + (dx && dy ? std::sqrt(2.0) : 1.0);
        if (nd < dist[size_t(ny * w + nx)]) dist[size_t(ny * w + nx)] = nd, open.push({nd, ny * w + nx});
      }
  }
  return -1;
}

TEST(Moving_Object, WaypointsOnWholeCoordinatesMoveToTheTileCentre) {
  Moving_World mw(open_rows(16, 16), 0.05f);
  KVO_Moving_Object* u = mw.make_unit(1, 5.5f, 5.5f);
  struct Case {
    float x, y, want_x, want_y;
  } cases[] = {{3.0f, 4.0f, 3.5f, 4.5f}, {3.2f, 4.0f, 3.2f, 4.5f}, {7.0f, 2.7f, 7.5f, 2.7f}};
  for (const Case& c : cases) {
    u->clear_waypoints();
    ASSERT_EQ(u->add_waypoint(c.x, c.y, 0), 1);
    const KVO_Object_Vector* w = u->get_waypoint(0);
    ASSERT_NE(w, nullptr);
    EXPECT_FLOAT_EQ(w->x, c.want_x);
    EXPECT_FLOAT_EQ(w->z, 0);
    EXPECT_FLOAT_EQ(w->y, c.want_y);
  }
  EXPECT_EQ(u->get_waypoint(1), nullptr);
  EXPECT_EQ(u->get_waypoint(-1), nullptr);
}

TEST(Moving_Object, FacetFollowsTheAngle) {
  Moving_World mw(open_rows(16, 16), 0.05f);
  KVO_Moving_Object* u = mw.make_unit(1, 5.5f, 5.5f);
  KVO_Sprite eight(1);
  eight.facet_count = 8;
  u->sprite = &eight;
  struct Case {
    float angle;
    int facet;
  } cases[] = {{PI / 4, 0}, {0, 7}, {PI / 4 + 2 * PI / 8, 1}, {PI, 3}};
  for (const Case& c : cases) {
    u->set_angle(c.angle);
    EXPECT_EQ(u->facet, c.facet) << c.angle;
  }
  u->sprite = nullptr;
  u->set_angle(1.0f);
  EXPECT_EQ(u->facet, 0);
}

TEST(Moving_Object, SpeedZeroFailsBeforeTheDelayCountsDown) {
  Moving_World mw(open_rows(16, 16), 0.2f);
  KVO_Moving_Object* u = mw.make_unit(1, 5.5f, 5.5f);
  ASSERT_TRUE(Moving_World::order(u, 10.5f, 5.5f, 0));
  u->move_order->delay = 0.3f;
  mw.walkers[1]->speed = 0;
  EXPECT_EQ(u->update_movement(), 1);
  EXPECT_FLOAT_EQ(u->move_order->delay, 0.3f);
}

TEST(Moving_Object, OrderDelayHoldsTheUnitForItsLength) {
  Moving_World mw(open_rows(16, 16), 0.2f);
  KVO_Moving_Object* u = mw.make_unit(1, 5.5f, 5.5f);
  ASSERT_TRUE(Moving_World::order(u, 10.5f, 5.5f, 0));
  u->move_order->delay = 0.3f;
  EXPECT_EQ(u->update_movement(), 0);
  u->update();
  EXPECT_FLOAT_EQ(u->position.x, 5.5f);
  EXPECT_EQ(u->update_movement(), 0);
  EXPECT_EQ(u->move_order->parent != nullptr, true);  // planned: a sub-order runs
  u->update();
  EXPECT_GT(u->position.x, 5.5f);
}

TEST(Moving_Object, SteeringBrakesInsideTheTurningCircleAndTurnsOnTheSpot) {
  Moving_World mw(open_rows(16, 16), 0.05f);
  KVO_Moving_Object* u = mw.make_unit(1, 5.5f, 5.5f);
  mw.walkers[1]->set_turn_radius(2.0f, 1.0f);
  mw.walkers[1]->set_turn_period(0);
  u->set_forward_speed(1.0f);
  u->set_forward_acceleration(1.0f);
  // Facing +x, a point one tile to the side lies inside a circle of radius 2.
  u->set_acceleration_towards({5.5f, 0, 6.5f}, 0);
  EXPECT_LT(u->get_forward_acceleration(), 0);
  EXPECT_FLOAT_EQ(u->get_forward_speed(), 1.0f);
  // A point straight ahead, below full speed: full acceleration.
  u->set_forward_speed(0.5f);
  u->set_acceleration_towards({12.5f, 0, 5.5f}, 0);
  EXPECT_GT(u->get_forward_acceleration(), 0);
  // A turn beyond one step's rate: stop and turn where it stands.
  mw.walkers[1]->turn_rate = 1.0f;
  int limited = 0;
  const float a = u->turn_step({1, 0, 0}, {-1, 0, 0}, 0.05f, limited);
  EXPECT_EQ(limited, 1);
  EXPECT_NEAR(std::fabs(a), 0.05f, 1e-6f);
  u->set_acceleration_towards({1.5f, 0, 5.5f}, limited);
  EXPECT_FLOAT_EQ(u->get_forward_speed(), 0);
  EXPECT_LT(u->get_forward_acceleration(), 0);
}

TEST(Moving_Object, OfTwoBlockedUnitsTheGreaterIdWaits) {
  Moving_World mw(open_rows(24, 12), 0.05f);
  KVO_Moving_Object* a = mw.make_unit(1, 4.5f, 5.5f);
  KVO_Moving_Object* b = mw.make_unit(1, 12.5f, 5.5f);
  ASSERT_LT(a->id, b->id);
  ASSERT_TRUE(Moving_World::order(a, 16.5f, 5.5f, 0));
  ASSERT_TRUE(Moving_World::order(b, 1.5f, 5.5f, 0));
  float a_delay = 0, b_delay = 0;
  for (int s = 0; s < 400; ++s) {
    mw.world.time += 50;
    ++mw.world.step;
    for (KVO_Moving_Object* u : {a, b}) {
      if (u->move_order) u->update_movement();
      for (KVO_Moving_Object* v : {a, b}) {
        if (!v->move_order) continue;
        KVO_Move_Order* root = v->move_order;
        while (root->parent) root = root->parent;
        (v == a ? a_delay : b_delay) = std::max(v == a ? a_delay : b_delay, std::max(v->move_order->delay, root->delay));
      }
    }
    a->update();
    b->update();
  }
  EXPECT_FLOAT_EQ(a_delay, 0);
  EXPECT_FLOAT_EQ(b_delay, 0.5f);
}

class Wall_Walk : public ::testing::TestWithParam<float> {};

TEST_P(Wall_Walk, UnitGoesRoundAWallAtItsSpeedAndOutOfWater) {
  const float dt = GetParam();
  Moving_World mw(wall_rows(64, 48, 30, 4, 43), dt);
  KVO_Moving_Object* u = mw.make_unit(1, 10.5f, 24.5f);
  ASSERT_TRUE(Moving_World::order(u, 50.5f, 24.5f, 0.5f));
  const double length = reference_length(mw, 10, 24, 50, 24);
  ASSERT_GT(length, 40);
  const int bound = int(1.5 * (length / 1.0 / dt)) + 20;
  bool was_in_water = false;
  int steps = 0;
  for (; steps < bound; ++steps) {
    mw.step();
    EXPECT_LE(u->speed, 1.0f + 1e-5f);
    EXPECT_LE(u->get_forward_speed(), 1.0f + 1e-5f);
    const bool in_water = mw.blocked(int32_t(u->position.x), int32_t(u->position.y));
    ASSERT_FALSE(in_water && was_in_water) << "two steps running in water at step " << steps;
    was_in_water = in_water;
    if (mw.results[0] != 0) break;
  }
  ASSERT_EQ(mw.results[0], 2) << "after " << steps << " of " << bound << " steps at " << u->position.x << ", "
                              << u->position.y;
  EXPECT_LT(std::hypot(u->position.x - 50.5f, u->position.y - 24.5f), 0.5f + 0.2f + 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Steps, Wall_Walk, ::testing::Values(0.05f, 0.2f));

TEST(Moving_Object, HundredUnitsThroughAGapAllEndDoneOrFailed) {
  Moving_World mw(wall_rows(48, 40, 24, 1, 38, 19, 20), 0.2f);
  for (int i = 0; i < 100; ++i) {
    KVO_Moving_Object* u = mw.make_unit(1, 3.5f + float(i % 10) * 1.5f, 12.5f + float(i / 10) * 1.5f);
    ASSERT_TRUE(Moving_World::order(u, 40.5f, 20.5f, 1.0f));
  }
  int steps = 0;
  for (; steps < 3000; ++steps) {
    mw.step();
    if (std::all_of(mw.results.begin(), mw.results.end(), [](int r) { return r != 0; })) break;
  }
  EXPECT_LT(steps, 3000);
  int done = 0;
  for (int r : mw.results) {
    EXPECT_TRUE(r == 1 || r == 2);
    done += r == 2;
  }
  EXPECT_GT(done, 0);
}

// ---- the saved record --------------------------------------------------------------------------

std::vector<uint8_t> record_of(KVO_Moving_Object* u) {
  KVO_Memory_Writer w;
  u->save(w);
  return w.bytes;
}

TEST(Moving_Object_Record, RoundTripKeepsChainGroupOrderAndWaypoints) {
  Moving_World mw(open_rows(32, 32), 0.05f);
  KVO_Moving_Object* u = mw.make_unit(1, 5.5f, 5.5f);
  ASSERT_TRUE(Moving_World::order(u, 25.5f, 20.5f, 0));
  for (int i = 0; i < 5; ++i) mw.step();
  ASSERT_NE(u->move_order->parent, nullptr);
  KVO_Path* gp = mw.world.new_path();
  gp->append_waypoint({5.5f, 0, 5.5f});
  gp->append_waypoint({9.5f, 0, 9.5f});
  ASSERT_EQ(u->set_group_order(gp, -1, 0.5f, 1), 1);
  u->add_waypoint(7, 7, 0);
  u->pending_position_flag = 1;
  u->pending_position = {6, 0, 6};
  const std::vector<uint8_t> first = record_of(u);
  mw.world.world_state = KVO_Game_World::STATE_SETTING_UP;  // keep the paths while the copy loads
  // The record is read by the loading constructor after its type code byte.
  KVO_Memory_Reader whole(first.data(), first.size());
  const uint8_t code = whole.u8();
  ASSERT_EQ(code, 30);
  auto* copy = new KVO_Moving_Object(whole, &mw.world, 1);
  ASSERT_TRUE(whole.ok());
  EXPECT_EQ(whole.position(), first.size());
  copy->rebuild_after_load();
  int chain_a = 0, chain_b = 0;
  for (KVO_Move_Order* o = u->move_order; o; o = o->parent) ++chain_a;
  for (KVO_Move_Order* o = copy->move_order; o; o = o->parent) ++chain_b;
  EXPECT_EQ(chain_a, chain_b);
  ASSERT_NE(copy->group_order, nullptr);
  EXPECT_EQ(copy->group_order->kind, 2);
  ASSERT_NE(copy->group_order->parent, nullptr);
  EXPECT_EQ(copy->group_order->parent->kind, 1);
  EXPECT_EQ(copy->get_waypoint_count(), 1);
  EXPECT_EQ(record_of(copy), first);
  EXPECT_EQ(copy->get_check_value(), u->get_check_value());
  mw.world.world_state = KVO_Game_World::STATE_RUNNING;
}

TEST(Moving_Object_Record, DamagedRecordsFailTheLoad) {
  Moving_World mw(open_rows(16, 16), 0.05f);
  KVO_Moving_Object* u = mw.make_unit(1, 5.5f, 5.5f);
  ASSERT_TRUE(Moving_World::order(u, 10.5f, 5.5f, 0));
  const std::vector<uint8_t> good = record_of(u);
  // The moving part follows the animated record: find the order count by saving a unit
  // without orders and comparing lengths.
  const size_t tail = 4 + 12 + 4 + 4 + 16 + 3;  // fields before the order count
  KVO_Memory_Writer base;
  u->KVO_Animated_Object::save(base);
  const size_t at = base.bytes.size() + tail;
  const auto patched = [&](size_t offset, int32_t value) {
    std::vector<uint8_t> b = good;
    for (int i = 0; i < 4; ++i) b[offset + size_t(i)] = uint8_t(uint32_t(value) >> (8 * i));
    return b;
  };
  const size_t order_record = 11 * 4;
  const size_t after_orders = at + 4 + order_record;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"negative order count", patched(at, -1)},
      {"order count beyond any chain", patched(at, 1000000)},
      {"order kind 7", patched(at + 4 + 2 * 4, 7)},
      {"group flag 2", patched(after_orders, 2)},
      {"velocity flag 5", patched(after_orders + 4, 5)},
      {"position not a number", patched(after_orders + 8, int32_t(0x7fc00000))},
      {"position far off any map", patched(after_orders + 8, int32_t(0x4f000000))},
      {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 3)},
  };
  for (const Case& c : cases) {
    KVO_Memory_Reader in(c.bytes.data(), c.bytes.size());
    ASSERT_EQ(in.u8(), 30);
    mw.world.world_state = KVO_Game_World::STATE_SETTING_UP;
    auto* o = new KVO_Moving_Object(in, &mw.world, 1);
    EXPECT_FALSE(in.ok()) << c.what;
    delete o;
    mw.world.world_state = KVO_Game_World::STATE_RUNNING;
  }
  // A waypoint count beyond the largest map fails before anything is reserved.
  KVO_Moving_Object* w = mw.make_unit(1, 3.5f, 3.5f);
  std::vector<uint8_t> b = record_of(w);
  const size_t count_at = b.size() - (4 + 12 + 4) - 4;
  for (int i = 0; i < 4; ++i) b[count_at + size_t(i)] = uint8_t(uint32_t(70000) >> (8 * i));
  KVO_Memory_Reader in(b.data(), b.size());
  in.u8();
  auto* o = new KVO_Moving_Object(in, &mw.world, 1);
  EXPECT_FALSE(in.ok());
  delete o;
}

// ---- determinism ---------------------------------------------------------------------------------

struct Crossing_Run {
  std::vector<double> sums;
  std::vector<double> positions;  // the units' positions alone, read without touching any order
  std::vector<int> results;       // each unit's last movement answer after the last step
  size_t paths_left = 0;          // the paths the registry still holds after the last step
  std::vector<std::vector<uint8_t>> records;  // the units' records at the save step
  std::vector<std::vector<uint8_t>> paths;    // the registry's paths at the save step
  int32_t next_path_id = 0;
  uint32_t time = 0, step = 0;
};

const std::vector<std::string>& crossing_rows() {
  static const std::vector<std::string> rows = wall_rows(40, 32, 20, 3, 28, 14, 16);
  return rows;
}

void populate(Moving_World& mw) {
  for (int i = 0; i < 8; ++i) {
    KVO_Moving_Object* u = mw.make_unit(1 + i % 2, 4.5f + float(i % 4) * 2, 8.5f + float(i / 4) * 12);
    Moving_World::order(u, 34.5f - float(i % 4) * 2, 22.5f - float(i / 4) * 12, 0.5f);
  }
}

double positions_of(const Moving_World& mw) {
  double s = 0;
  for (const KVO_Moving_Object* u : mw.units) s += double(u->position.x) * 3 + double(u->position.y) * 7;
  return s;
}

// observe: read the check values every step, as a synchronisation check or a tool would.
Crossing_Run run_crossing(int save_at, int steps, bool observe = true) {
  Crossing_Run r;
  Moving_World mw(crossing_rows(), 0.05f);
  populate(mw);
  for (int s = 0; s < steps; ++s) {
    if (s == save_at) {
      for (KVO_Moving_Object* u : mw.units) r.records.push_back(record_of(u));
      r.paths = testing_support::save_path_registry(mw.world);
      r.next_path_id = mw.world.next_path_id;
      r.time = mw.world.time;
      r.step = mw.world.step;
    }
    mw.step();
    r.positions.push_back(positions_of(mw));
    if (observe) r.sums.push_back(mw.checksum());
  }
  r.results = mw.results;
  r.paths_left = testing_support::save_path_registry(mw.world).size();
  return r;
}

// The units of step SAVE_AT's records in a new world, ready to go on.
void reload_crossing(Moving_World& mw, const Crossing_Run& a) {
  mw.world.world_state = KVO_Game_World::STATE_SETTING_UP;
  ASSERT_TRUE(testing_support::load_path_registry(mw.world, a.paths));
  mw.world.next_path_id = a.next_path_id;
  mw.world.time = a.time;
  mw.world.step = a.step;
  for (const std::vector<uint8_t>& bytes : a.records) {
    KVO_Memory_Reader in(bytes.data(), bytes.size());
    ASSERT_EQ(in.u8(), 30);
    auto* u = new KVO_Moving_Object(in, &mw.world, 1);
    ASSERT_TRUE(in.ok());
    mw.units.push_back(u);
  }
  for (KVO_Moving_Object* u : mw.units) u->rebuild_after_load();
  mw.world.world_state = KVO_Game_World::STATE_RUNNING;
}

TEST(Moving_Object_Determinism, TwoRunsAndAReloadGiveTheSameSteps) {
  constexpr int STEPS = 600, SAVE_AT = 200;
  const Crossing_Run a = run_crossing(SAVE_AT, STEPS);
  const Crossing_Run b = run_crossing(-1, STEPS);
  ASSERT_EQ(a.sums.size(), b.sums.size());
  for (size_t i = 0; i < a.sums.size(); ++i) ASSERT_EQ(a.sums[i], b.sums[i]) << "runs part at step " << i;

  // A new world from the records of step SAVE_AT goes on as the first one did.
  Moving_World mw(crossing_rows(), 0.05f);
  mw.world.world_state = KVO_Game_World::STATE_SETTING_UP;
  ASSERT_TRUE(testing_support::load_path_registry(mw.world, a.paths));
  mw.world.next_path_id = a.next_path_id;
  mw.world.time = a.time;
  mw.world.step = a.step;
  for (const std::vector<uint8_t>& bytes : a.records) {
    KVO_Memory_Reader in(bytes.data(), bytes.size());
    ASSERT_EQ(in.u8(), 30);
    auto* u = new KVO_Moving_Object(in, &mw.world, 1);
    ASSERT_TRUE(in.ok());
    mw.units.push_back(u);
  }
  for (KVO_Moving_Object* u : mw.units) u->rebuild_after_load();
  mw.world.world_state = KVO_Game_World::STATE_RUNNING;
  // Units that had ended before the save end again at once.
  for (int s = SAVE_AT; s < STEPS; ++s) {
    mw.step();
    ASSERT_EQ(mw.checksum(), a.sums[size_t(s)]) << "reload parts at step " << s;
  }
}

// A unit ordered to a point within a range stops once inside it, whether its orders were made
// in this world or read from a record, and whether or not anything reads its check value
// on the way: nothing that only looks may change where units go.
TEST(Moving_Object_Determinism, AReloadedWalkStopsWhereTheFirstDidWithNothingLooking) {
  constexpr int STEPS = 600, SAVE_AT = 200;
  const Crossing_Run quiet = run_crossing(SAVE_AT, STEPS, false);
  const Crossing_Run watched = run_crossing(-1, STEPS, true);
  ASSERT_EQ(quiet.positions, watched.positions) << "reading the check values moved the units";
  Moving_World mw(crossing_rows(), 0.05f);
  reload_crossing(mw, quiet);
  if (HasFatalFailure()) return;
  for (int s = SAVE_AT; s < STEPS; ++s) {
    mw.step();
    ASSERT_EQ(positions_of(mw), quiet.positions[size_t(s)]) << "the reloaded walk parts at step " << s;
  }
  EXPECT_EQ(mw.results, quiet.results);
  // The finished orders let their paths go as the first world's did.
  EXPECT_EQ(testing_support::save_path_registry(mw.world).size(), quiet.paths_left);
  // Some units arrived, so the range test of the arrival was taken.
  EXPECT_GE(std::count(mw.results.begin(), mw.results.end(), 2), 1);
}

}  // namespace
