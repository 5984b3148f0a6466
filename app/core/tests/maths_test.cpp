// Vectors, rotation matrices, the CRC step, rectangle clamping and the shared generator.
#include "app/core/maths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "app/core/kvo_matrix.h"
#include "app/core/kvo_vector.h"
#include "app/core/random.h"

namespace {

// Every operand and result here is a small whole number or a half, which a float holds exactly, so
// plain equality is enough.
TEST(KVO_Vector, Arithmetic) {
  KVO_Vector a{1, 2, 3}, b{4, -5, 6}, r{};
  // The sum goes into the first argument, and that same object comes back by reference, so the two
  // addresses must match.
  EXPECT_EQ(&a.add(r, b), &r);
  EXPECT_EQ(r.x, 5);
  EXPECT_EQ(r.y, -3);
  EXPECT_EQ(r.z, 9);
  a.subtract(r, b);
  EXPECT_EQ(r.x, -3);
  a.scale(r, 2);
  EXPECT_EQ(r.z, 6);
  // The direction is reversed here: the receiver r takes the result and b is the operand, so y
  // becomes -5 * 0.5 = -2.5.
  r.scale_into(b, 0.5f);
  EXPECT_EQ(r.y, -2.5f);
  b.divide(r, 2);
  EXPECT_EQ(r.x, 2);
  a.negate(r);
  EXPECT_EQ(r.y, -2);
  EXPECT_EQ(a.x, 1) << "operands unchanged";
  KVO_Vector x{1, 0, 0}, y{0, 1, 0};
  x.cross(r, y);
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.y, 0);
  EXPECT_EQ(r.z, 1);
  x.cross(x, y);  // the result may be an operand
  // All three components must be computed before any is stored. Storing x = 0 first would turn z =
  // 1 * 1 - 0 * 0 into 0.
  EXPECT_EQ(x.z, 1);
}

TEST(KVO_Vector, LineDistanceAndWithin) {
  KVO_Vector a{0, 0, 0}, b{10, 0, 0};
  // Starting at -1, which is neither answer, shows that the call itself writes the flag.
  int within = -1;
  KVO_Vector p{5, 3, 0};
  EXPECT_FLOAT_EQ(p.line_distance(a, b, within), 3);
  EXPECT_EQ(within, 1);
  KVO_Vector beyond{14, 4, 0};
  // The distance is to the endless line, not to the nearer end, which would give sqrt(16 + 16),
  // about 5.66.
  EXPECT_FLOAT_EQ(beyond.line_distance(a, b, within), 4);
  EXPECT_EQ(within, 0);
  KVO_Vector at_end{10, 2, 0};
  at_end.line_distance(a, b, within);
  EXPECT_EQ(within, 1) << "ends included";
}

TEST(KVO_Vector, AngleBetween) {
  KVO_Vector x{1, 0, 0}, y{0, 1, 0}, mx{-1, 0, 0};
  // The vectors in this test have length 1, so it says nothing about other lengths.
  EXPECT_EQ(x.angle_between(y), 1.5707964f);
  EXPECT_EQ(x.angle_between(x), 0.0f);
  EXPECT_EQ(x.angle_between(mx), 3.1415927f);
  // The rounded square roots make this length only nearly 1, hence the tolerance.
  KVO_Vector d{std::sqrt(0.5f), std::sqrt(0.5f), 0};
  EXPECT_NEAR(x.angle_between(d), 0.7853982f, 1e-6);
}

TEST(KVO_Matrix, RotationAndIdentity) {
  KVO_Matrix m;
  // A quarter turn about z takes x to y, which fixes the turning direction. Half of the rounded pi
  // has a cosine near -4e-8 rather than 0, so the results are compared with a tolerance.
  m.set_rotation(3.14159265f / 2, KVO_Vector{0, 0, 1});
  KVO_Vector r{};
  m.transform(r, KVO_Vector{1, 0, 0});
  EXPECT_NEAR(r.x, 0, 1e-6);
  EXPECT_NEAR(r.y, 1, 1e-6);
  EXPECT_NEAR(r.z, 0, 1e-6);
  EXPECT_EQ(m.m[0][3], 0);
  m.set_rotation(3.14159265f / 2, KVO_Vector{1, 0, 0});
  m.transform(r, KVO_Vector{0, 1, 0});
  EXPECT_NEAR(r.z, 1, 1e-6);
  m.set_identity();
  // Three different components would reveal swapped axes or a leftover rotation.
  m.transform(r, KVO_Vector{3, 4, 5});
  EXPECT_EQ(r.x, 3);
  EXPECT_EQ(r.y, 4);
  EXPECT_EQ(r.z, 5);
}

TEST(Crc32, CheckValues) {
  // The step inverts nothing itself: the caller picks the starting value, and the usual CRC-32
  // needs all ones at the start and a complement at the end.
  struct Case {
    const char* text;
    uint32_t from_zero;
    uint32_t standard;
  } cases[] = {{"abc", 0xCA6598D0u, 0x352441C2u}, {"123456789", 0x2DFD2D88u, 0xCBF43926u}};
  for (const auto& c : cases) {
    auto* p = reinterpret_cast<const uint8_t*>(c.text);
    uint32_t n = static_cast<uint32_t>(std::strlen(c.text));
    uint32_t v = 0;
    crc32_update(p, n, v);
    EXPECT_EQ(v, c.from_zero) << c.text;
    v = 0xFFFFFFFFu;
    crc32_update(p, n, v);
    EXPECT_EQ(~v, c.standard) << c.text;
    // The running value carries over between pieces.
    v = 0;
    // "abc" is fed as "a" and then "bc", with v left untouched in between.
    crc32_update(p, 1, v);
    crc32_update(p + 1, n - 1, v);
    EXPECT_EQ(v, c.from_zero);
  }
}

TEST(Clip_Rect, OrdersThenClamps) {
  // Bounds are inclusive: 8..12 against 0..8 leaves the single point 8. A rectangle that misses on
  // even one axis returns false with its corners ordered but not clamped, as {10, 10, 0, 0}
  // becoming {0, 0, 10, 10} shows.
  struct Case {
    int32_t in[4], bounds[4];
    bool result;
    int32_t out[4];
  } cases[] = {
      {{10, 10, 0, 0}, {2, 2, 8, 8}, true, {2, 2, 8, 8}},
      {{10, 10, 0, 0}, {20, 20, 30, 30}, false, {0, 0, 10, 10}},
      {{3, 4, 5, 6}, {0, 0, 10, 10}, true, {3, 4, 5, 6}},
      {{8, 8, 12, 12}, {0, 0, 8, 8}, true, {8, 8, 8, 8}},
      {{9, 0, 12, 5}, {0, 0, 8, 8}, false, {9, 0, 12, 5}},
      {{-5, -5, -1, -1}, {0, 0, 8, 8}, false, {-5, -5, -1, -1}},
  };
  for (const auto& c : cases) {
    int32_t x0 = c.in[0], y0 = c.in[1], x1 = c.in[2], y1 = c.in[3];
    EXPECT_EQ(clip_rect(x0, y0, x1, y1, c.bounds[0], c.bounds[1], c.bounds[2], c.bounds[3]), c.result);
    EXPECT_EQ(x0, c.out[0]);
    EXPECT_EQ(y0, c.out[1]);
    EXPECT_EQ(x1, c.out[2]);
    EXPECT_EQ(y1, c.out[3]);
    // The 16-bit copies start again from c.in because the call above has already changed x0 to y1.
    int16_t s0 = static_cast<int16_t>(c.in[0]), t0 = static_cast<int16_t>(c.in[1]), s1 = static_cast<int16_t>(c.in[2]),
            t1 = static_cast<int16_t>(c.in[3]);
    EXPECT_EQ(clip_rect_short(s0, t0, s1, t1, c.bounds[0], c.bounds[1], c.bounds[2], c.bounds[3]), c.result);
    EXPECT_EQ(s0, c.out[0]);
    EXPECT_EQ(t1, c.out[3]);
  }
}

TEST(Shared_Random, FixedSequenceInRange) {
  // Known sequences of seed x 214013 + 2531011, bits 16 to 30 (computed independently).
  struct Case {
    uint32_t seed;
    std::vector<int> first;
  };
  // For seed 1 the state becomes 214013 + 2531011 = 2745024, and shifting that right by 16 gives
  // 41.
  const Case cases[] = {{1, {41, 18467, 6334, 26500, 19169, 15724}}, {14, {84, 27125, 9192, 11643}}};
  for (const Case& c : cases) {
    skarn_srand(c.seed);
    for (int v : c.first) EXPECT_EQ(skarn_rand(), v) << "seed " << c.seed;
  }
  skarn_srand(14);
  int a = skarn_rand();
  skarn_srand(14);
  EXPECT_EQ(skarn_rand(), a);
  std::set<int> seen;
  for (int i = 0; i < 100000; ++i) {
    int v = skarn_rand();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, skarn_rand_max);
    seen.insert(v);
  }
  // Fifteen bits give 32768 possible values, and 100000 evenly spread draws would hit about 31200
  // of them.
  EXPECT_GT(seen.size(), 30000u);
  // Reading the state does not advance it, so putting it back replays the draw that followed.
  uint32_t s = skarn_rand_state();
  int next = skarn_rand();
  skarn_set_rand_state(s);
  EXPECT_EQ(skarn_rand(), next);
}

}  // namespace
