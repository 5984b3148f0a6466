// The transform pair table, both ways.
#include <gtest/gtest.h>

#include <set>

#include "app/vorsk_unit_pairs.h"

TEST(UnitPairs, MapEachWayAndLeaveOtherIdsAlone) {
  struct Case {
    int32_t id, converted, unconverted;
  } cases[] = {
      {52, 15, 52},       // a first member converts
      {15, 15, 52},       // its partner unconverts
      {180, 151, 180},    {151, 151, 180}, {1080, 1095, 1080}, {1095, 1095, 1080},
      {1083, 1000, 1083}, {1000, 1000, 1083},
      {4, 4, 4},          // outside the table
      {-1, -1, -1},       {0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(convert_unit_id(c.id), c.converted) << c.id;
    EXPECT_EQ(unconvert_unit_id(c.id), c.unconverted) << c.id;
  }
}

TEST(UnitPairs, TwentyNinePairsThatRoundTrip) {
  // Every id that converts to something else comes back, and no id is in both columns.
  std::set<int32_t> firsts, seconds;
  for (int32_t id = -2; id < 1200; ++id) {
    const int32_t to = convert_unit_id(id);
    if (to == id) continue;
    firsts.insert(id);
    seconds.insert(to);
    EXPECT_EQ(unconvert_unit_id(to), id) << id;
  }
  EXPECT_EQ(firsts.size(), 29u);
  EXPECT_EQ(seconds.size(), 29u);
  for (int32_t s : seconds) EXPECT_EQ(firsts.count(s), 0u) << s;
}
