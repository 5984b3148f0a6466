// The missile's flight arithmetic: the arc, the aim error, the direction and the lead, and
// the zero distance and zero time that give no direction and no arc.
#include <gtest/gtest.h>

#include <cmath>

#include "units/actions/kvo_missile_flight.h"

namespace {

// The top is distance times factor, 10 * 0.5 = 5, whatever the speed. Speed only sets when it is
// reached: at speed 5 the flight takes 2, so the top comes at 1.
TEST(Missile_Flight, AnArcOfHalfOverTenTilesIsFiveHighInTheMiddle) {
  for (float speed : {1.0f, 5.0f, 7.5f}) {
    const Missile_Arc arc = missile_arc(10, speed, 0.5f);
    const float half_time = 10 / speed * 0.5f;
    EXPECT_NEAR(missile_arc_height(arc, half_time), 5.0f, 1e-4f) << speed;
    EXPECT_NEAR(missile_arc_height(arc, 2 * half_time), 0.0f, 1e-4f) << "back on the line at the end";
  }
  // A negative factor: the top is -D^2 g.
  const Missile_Arc low = missile_arc(4, 2, -0.25f);
  // Here the flight takes 4 / 2 = 2, so time 1 is its middle, and the height is 16 * 0.25 = 4.
  EXPECT_NEAR(missile_arc_height(low, 1.0f), 4.0f, 1e-4f);
}

TEST(Missile_Flight, ZeroSpeedZeroDistanceAndNoFactorGiveNoArc) {
  const struct {
    float distance, speed, factor;
  } cases[] = {{10, 0, 0.5f}, {0, 5, 0.5f}, {0, 0, -1}, {10, 5, 0}, {10, -3, 0.5f}};
  for (const auto& c : cases) {
    const Missile_Arc arc = missile_arc(c.distance, c.speed, c.factor);
    EXPECT_EQ(arc.climb_speed, 0.0f) << c.distance << " " << c.speed;
    EXPECT_EQ(arc.climb_accel, 0.0f) << c.distance << " " << c.speed;
  }
  // Starting from 1 shows that the zeros are written by the call and not left over.
  float x = 1, y = 1, z = 1;
  missile_direction(0, 0, 0, 0, x, y, z);
  EXPECT_EQ(x, 0.0f);
  EXPECT_EQ(y, 0.0f);
  EXPECT_EQ(z, 0.0f);
  missile_direction(3, 4, 0, 5, x, y, z);
  EXPECT_FLOAT_EQ(x, 0.6f);
  EXPECT_FLOAT_EQ(y, 0.8f);
}

TEST(Missile_Flight, AimErrorSpansHalfTheErrorEachWay) {
  float x = 10, y = 10;
  // The full spread is 8 * 0.5 = 4, so the lowest roll, 0, moves x by -2 and the highest, 32767,
  // moves y by +2.
  missile_aim_error(8, 0.5f, 0, 32767, x, y);
  EXPECT_FLOAT_EQ(x, 8.0f);
  EXPECT_FLOAT_EQ(y, 12.0f);
  x = y = 10;
  missile_aim_error(0, 0.5f, 1234, 999, x, y);
  EXPECT_FLOAT_EQ(x, 10.0f) << "no distance, no error";
}

// The target is 10 away along x and heads a quarter turn round, along y, so the lead must show in
// dy while dx stays put. Speeds 2.0 and 1.15 must give the same lead.
TEST(Missile_Flight, LeadGoesAheadOfAMovingTarget) {
  float dx = 10, dy = 0;
  EXPECT_TRUE(missile_lead(dx, dy, 0, 10, 2.0f, 1.5707964f, 5));
  EXPECT_NEAR(dx, 10, 1e-4f);
  EXPECT_GT(dy, 0) << "aimed ahead along the target's way";
  float ex = 10, ey = 0;
  EXPECT_TRUE(missile_lead(ex, ey, 0, 10, 1.15f, 1.5707964f, 5));
  EXPECT_NEAR(ey, dy, 1e-5f) << "the target's speed counts up to 1.15";
  float sx = 0, sy = 0;
  EXPECT_FALSE(missile_lead(sx, sy, 0, 0, 1, 0, 0)) << "no speed, no lead, no division";
}

}  // namespace
