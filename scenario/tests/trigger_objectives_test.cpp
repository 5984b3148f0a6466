// The trigger system's objectives: the listing order against a plain stable sort, which
// triggers are listed, their texts, and the changed-objectives notice.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "scenario/kvo_scenario.h"
#include "scenario/vorsk_trigger_system.h"

namespace {

struct Listed {
  std::string text;
  bool done;
  bool operator==(const Listed&) const = default;
};

// Lists one whole walk: each next_objective call that returns true has filled text and done. The
// size test ends the loop at 1000 entries, so a walk without an end fails the comparison instead
// of hanging the test.
std::vector<Listed> walk(VORSK_Trigger_System& s) {
  std::vector<Listed> out;
  s.begin_objectives();
  std::string text;
  bool done = false;
  // Only id 7 has a table text; an empty answer for another id, such as 99, leaves the trigger its
  // own description.
  auto text_of = [](int32_t id) { return id == 7 ? std::string("from the table") : std::string(); };
  while (s.next_objective(text, done, text_of) && out.size() < 1000) out.push_back({text, done});
  return out;
}

// The reference: objectives on or done with an order of 0 or more, by order, ties kept in
// trigger order.
std::vector<Listed> reference(const VORSK_Trigger_System& s) {
  std::vector<const VORSK_Trigger*> kept;
  for (const VORSK_Trigger& t : s.triggers)
    if (t.objective && (t.state == 1 || t.state == 2) && t.objective_order >= 0) kept.push_back(&t);
  std::stable_sort(kept.begin(), kept.end(),
                   [](const VORSK_Trigger* a, const VORSK_Trigger* b) { return a->objective_order < b->objective_order; });
  std::vector<Listed> out;
  // The same rule as text_of in walk: change the id in both together, or the two lists differ.
  for (const VORSK_Trigger* t : kept) out.push_back({t->description_id == 7 ? "from the table" : t->description, t->state == 2});
  return out;
}

VORSK_Trigger& add(VORSK_Trigger_System& s, const char* text, int32_t state, uint8_t objective, int32_t order,
                   int32_t id = -1) {
  VORSK_Trigger& t = s.add_trigger();
  t.description = text;
  t.state = state;
  t.objective = objective;
  t.objective_order = order;
  t.description_id = id;
  return t;
}

TEST(Trigger_Objectives, ListedByOrderThenTriggerOrderOnlyWhenOnOrDone) {
  VORSK_Trigger_System s;
  add(s, "second, first of order 1", 1, 1, 1);
  add(s, "first", 2, 1, 0);
  add(s, "off", 0, 1, 0);
  add(s, "invalid", 3, 1, 0);
  add(s, "not an objective", 1, 0, 0);
  add(s, "never: a negative order", 1, 1, -1);
  add(s, "own text, but the table's", 2, 1, 1, 7);
  add(s, "an id without text keeps its own", 1, 1, 5, 99);
  add(s, "a gap in the orders", 1, 1, 3);
  // Order 0 gives only the done trigger, since the others there are off, invalid or no objective.
  // Order 1 gives two in the order they were added, then come 3 and 5.
  const std::vector<Listed> expected{{"first", true},
                                     {"second, first of order 1", false},
                                     {"from the table", true},
                                     {"a gap in the orders", false},
                                     {"an id without text keeps its own", false}};
  EXPECT_EQ(walk(s), expected);
  EXPECT_EQ(walk(s), expected) << "a new walk starts over";
  VORSK_Trigger_System empty;
  EXPECT_TRUE(walk(empty).empty());
}

TEST(Trigger_Objectives, AgreesWithAStableSortOnManyMixes) {
  // Deterministic mixes of orders, states and objective flags.
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    // Unsigned arithmetic wraps at 32 bits, and the result is taken from the upper half because
    // the low bits of such a generator repeat soon. From 12345 the first seed is 3554416254, its
    // upper half 54236, and 54236 % 12 gives the first round 8 triggers.
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int round = 0; round < 200; ++round) {
    VORSK_Trigger_System s;
    const int count = int(next(12));
    // States run from 0 to 3 and orders from -1 to 4, so with up to 11 triggers ties are common
    // and refused orders occur too.
    for (int i = 0; i < count; ++i)
      add(s, ("t" + std::to_string(i)).c_str(), int32_t(next(4)), uint8_t(next(3) != 0), int32_t(next(6)) - 1,
          next(5) == 0 ? 7 : -1);
    EXPECT_EQ(walk(s), reference(s)) << "round " << round;
  }
}

TEST(Trigger_Objectives, AnObjectiveThatChangesStateTellsOnceUntilRead) {
  VORSK_Trigger_System s;
  VORSK_Trigger& plain = add(s, "plain", 1, 0, 0);
  // The reference to plain is used after this second add, so add_trigger must leave earlier
  // triggers where they are in memory.
  VORSK_Trigger& goal = add(s, "goal", 1, 1, 0);
  s.set_state(plain, 2);
  EXPECT_EQ(s.notified, 0) << "not an objective";
  s.set_state(goal, 1);
  EXPECT_EQ(s.notified, 0) << "no change";
  s.set_state(goal, 2);
  EXPECT_EQ(s.notified, 1);
  EXPECT_EQ(goal.state, 2);
}

}  // namespace
