// The trigger system without a world: the field-use tables, the once-a-second timing, the
// trigger update (firing, looping, invalid), removal's index fix-ups, the objective notice,
// and the file form: the bytes of this version read by hand through zlib, older versions
// built by hand, and damaged records refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

#include "app/core/compressed_stream.h"
#include "scenario/vorsk_trigger_system.h"
#include "testing/temp_dir.h"
#include "testing/zlib_oracle.h"

namespace {

using cs = compressed_stream;

// ---- a byte writer and reader of the layout, independent of the system's own ----

struct Bytes {
  std::vector<uint8_t> b;
  Bytes& u8(uint8_t v) {
    b.push_back(v);
    return *this;
  }
  Bytes& i32(int32_t v) {
    // Low byte first. The cast to unsigned keeps the shift of a negative value plain: -1 becomes
    // four bytes of 0xFF, and 9000 (0x2328) becomes 28 23 00 00.
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    return *this;
  }
  Bytes& f64(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i) b.push_back(uint8_t(bits >> (8 * i)));
    return *this;
  }
  // A null text is a length of 0 and nothing more. Otherwise the length counts the closing zero
  // byte, which is stored too: "first" gives 6 and then six bytes.
  Bytes& text(const char* s) {
    if (!s) return i32(0);
    const size_t n = std::strlen(s) + 1;
    i32(int32_t(n));
    b.insert(b.end(), s, s + n);
    return *this;
  }
  // Takes the list by value because resize changes it. Entries left out at the end become -1, the
  // unset value, so a record spells out its fields only up to the last one set. A list longer than
  // n would be cut.
  Bytes& fields(std::vector<int32_t> f, size_t n) {
    f.resize(n, -1);
    for (int32_t v : f) i32(v);
    return *this;
  }
};

class Trigger_File : public ::testing::Test {
 protected:
  std::vector<uint8_t> written(const VORSK_Trigger_System& s) {
    const std::string path = (dir.path() / "t.bin").string();
    const int h = cs::open_write(path);
    EXPECT_GE(h, 0);
    s.write(h);
    EXPECT_EQ(cs::close(h), 0);
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> raw(std::istreambuf_iterator<char>(in), {});
    return testing_support::zlib_inflate_raw(raw.data(), raw.size());
  }
  // Reads a system from the given inflated bytes; `ok` tells whether the stream took it.
  std::unique_ptr<VORSK_Trigger_System> read(const std::vector<uint8_t>& bytes, bool& ok) {
    const std::string path = (dir.path() / "r.bin").string();
    const std::vector<uint8_t> packed = testing_support::zlib_deflate_raw(bytes);
    // The unnamed stream ends with this statement, which flushes and closes the file before
    // open_read opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(packed.data()), std::streamsize(packed.size()));
    const int h = cs::open_read(path);
    EXPECT_GE(h, 0);
    auto s = std::make_unique<VORSK_Trigger_System>(h, nullptr);
    // The constructor cannot return a failure, so the result is taken from stream_read_failed
    // before the handle is closed. The system is returned even when ok is false, so callers look
    // at ok first.
    ok = !stream_read_failed;
    cs::close(h);
    return s;
  }
  testing_support::Temp_Dir dir;
};

// A trigger that never fires and so shows the seconds it was handed.
VORSK_Trigger& waiting(VORSK_Trigger_System& s) {
  VORSK_Trigger& t = s.add_trigger();
  t.looping = 1;
  VORSK_Trigger_Condition& c = t.add_condition();
  c.set_type(10);
  c.set_field(7, 1 << 30);
  return t;
}

// A trigger that switches trigger `target` on (effect 8) or off (9) when it fires.
VORSK_Trigger& switching(VORSK_Trigger_System& s, int32_t type, int32_t target) {
  // No condition is added, so it fires on the first update that hands over a whole second.
  VORSK_Trigger& t = s.add_trigger();
  VORSK_Trigger_Effect& e = t.add_effect();
  e.set_type(type);
  // Field 13 holds the target as an index into triggers, not as a place in trigger_order.
  EXPECT_TRUE(e.set_field(13, target));
  return t;
}

TEST(Trigger_Fields, UsesFollowTheTablesAndSettersRefuseTheRest) {
  struct Case {
    bool condition;
    int32_t type, field;
    uint8_t use;
  };
  const Case cases[] = {
      {true, 1, 2, FIELD_REQUIRED},   {true, 1, 12, FIELD_REQUIRED}, {true, 1, 0, FIELD_UNUSED},
      {true, 3, 13, FIELD_OPTIONAL},  {true, 21, 14, FIELD_UNUSED},  {true, 22, 14, FIELD_OPTIONAL},
      {true, 0, 0, FIELD_UNUSED},     {true, 24, 0, FIELD_UNUSED},   {true, 23, 5, FIELD_REQUIRED},
      {false, 12, 5, FIELD_OPTIONAL}, {false, 12, 13, FIELD_UNUSED}, {false, 24, 1, FIELD_OPTIONAL},
      {false, 23, 7, FIELD_UNUSED},   {false, 31, 0, FIELD_UNUSED},  {false, 36, 7, FIELD_REQUIRED},
      {false, 36, 5, FIELD_UNUSED},   {false, 20, 12, FIELD_REQUIRED}, {false, 20, 22, FIELD_OPTIONAL},
  };
  for (const Case& c : cases) {
    const uint8_t got = c.condition ? VORSK_Trigger_Condition::use(c.type, c.field)
                                    : VORSK_Trigger_Effect::use(c.type, c.field);
    EXPECT_EQ(got, c.use) << (c.condition ? "condition " : "effect ") << c.type << " field " << c.field;
  }
  VORSK_Trigger_Condition c;
  // The type comes first because set_field checks the field against it: for type 10 field 0 is
  // refused and field 7 taken.
  c.set_type(10);
  EXPECT_FALSE(c.set_field(0, 3)) << "an unused field";
  EXPECT_TRUE(c.set_field(7, 3));
  int32_t v = 0;
  EXPECT_TRUE(c.get_field(7, v));
  EXPECT_EQ(v, 3);
  VORSK_Trigger_Effect e;
  e.set_type(17);
  for (int32_t own : {4, 14, 15, 16, 19}) EXPECT_FALSE(e.set_field(own, 1)) << "field " << own << " has its setter";
  EXPECT_TRUE(e.set_field(6, 1));
  EXPECT_TRUE(e.set_location(3, 4));
  EXPECT_TRUE(e.set_area(1, 2, 3, 4));
  EXPECT_FALSE(e.set_message("no", 1)) << "type 17 has no message";
  EXPECT_FALSE(e.add_object(5, nullptr)) << "only an object the world has";
}

// Seconds are handed over only once more than one has gathered, the fraction kept.
TEST(Trigger_Timing, WholeSecondsAfterMoreThanOneGathered) {
  struct Case {
    int32_t step_ms, steps;
  };
  for (const Case c : {Case{400, 30}, Case{100, 57}, Case{500, 9}, Case{1000, 6}, Case{250, 13}, Case{1700, 5}}) {
    VORSK_Trigger_System s;
    VORSK_Trigger& t = waiting(s);
    // The model counts in whole milliseconds, so no rounding enters the expected values. Steps of
    // 400 ms gather 1200 at the third, which hands over 1 and keeps 200; the fifth reaches exactly
    // 1000 and hands over nothing; the sixth makes 1400 and hands over the next.
    int32_t pending = 0, handed = 0;
    std::vector<int32_t> expected, got;
    for (int32_t i = 0; i < c.steps; ++i) {
      s.update(float(c.step_ms) / 1000.0f);
      pending += c.step_ms;
      if (pending > 1000) {
        handed += pending / 1000;
        pending %= 1000;
      }
      expected.push_back(handed);
      got.push_back(t.seconds_on);
    }
    EXPECT_EQ(got, expected) << "steps of " << c.step_ms << " ms";
  }
  VORSK_Trigger_System s;
  VORSK_Trigger& t = waiting(s);
  for (int i = 0; i < 3; ++i) s.update(0.4f);
  EXPECT_EQ(t.seconds_on, 1) << "the third 0.4 s step hands over a second";
  EXPECT_FLOAT_EQ(s.seconds_pending(), 0.2f);
}

TEST(Trigger_Update, FiresOnceLoopsAndBecomesInvalid) {
  VORSK_Trigger_System s;
  VORSK_Trigger& target = s.add_trigger();
  target.state = VORSK_Trigger::OFF;
  VORSK_Trigger& once = switching(s, 8, 0);
  s.update(1.0f);
  EXPECT_EQ(once.state, VORSK_Trigger::ON) << "1.0 s is not more than a second";
  s.update(0.1f);
  EXPECT_EQ(once.state, VORSK_Trigger::DONE) << "no conditions: fires at once";
  EXPECT_EQ(target.state, VORSK_Trigger::ON);

  // Looping: the timer condition holds every 2 s, and seconds_on starts again after each.
  VORSK_Trigger_System l;
  VORSK_Trigger& flag = l.add_trigger();
  flag.state = VORSK_Trigger::OFF;
  VORSK_Trigger& loop = switching(l, 8, 0);
  loop.looping = 1;
  VORSK_Trigger_Condition& timer = loop.add_condition();
  timer.set_type(10);
  timer.set_field(7, 2);
  std::vector<int> fired;
  // The first pair passes 1 s only at its second update; from then on the leftover carries the 1.0
  // s step over the limit by itself. Either way a pair hands over one second, so the 2 s timer
  // holds at pairs 2, 4 and 6.
  for (int second = 1; second <= 7; ++second) {
    l.update(1.0f);
    l.update(0.001f);   // just over: one whole second handed over per pair
    if (flag.state == VORSK_Trigger::ON) {
      fired.push_back(second);
      // Put back by hand, or the flag would stay on and the next firing could not be told from the
      // last.
      flag.state = VORSK_Trigger::OFF;
    }
  }
  EXPECT_EQ(fired, (std::vector<int>{2, 4, 6}));
  EXPECT_EQ(loop.state, VORSK_Trigger::ON);

  // A condition that cannot be tested: its required field is unset.
  VORSK_Trigger_System v;
  VORSK_Trigger& bad = switching(v, 9, 0);
  bad.add_condition().set_type(10);
  bad.objective = 1;
  v.update(1.5f);
  EXPECT_EQ(bad.state, VORSK_Trigger::INVALID);
  EXPECT_EQ(v.notified, 1) << "an objective that changes state tells the player";
  v.update(1.5f);
  EXPECT_EQ(bad.state, VORSK_Trigger::INVALID) << "an invalid trigger never runs again";
  EXPECT_FALSE(bad.is_valid(nullptr));
  VORSK_Trigger& empty = v.add_trigger();
  EXPECT_FALSE(empty.is_valid(nullptr)) << "neither conditions nor effects";
}

TEST(Trigger_Update, SwitchingOffAndTheObjectiveNoticeOnce) {
  VORSK_Trigger_System s;
  VORSK_Trigger& goal = s.add_trigger();
  goal.objective = 1;
  goal.add_condition().set_type(10);
  goal.conditions[0].set_field(7, 1 << 30);
  switching(s, 9, 0);
  s.update(1.5f);
  EXPECT_EQ(goal.state, VORSK_Trigger::OFF);
  EXPECT_EQ(s.notified, 1);
  s.notified = 0;   // the objectives were read
  s.set_state(goal, VORSK_Trigger::OFF);
  EXPECT_EQ(s.notified, 0) << "no change, no notice";
  // Called on the trigger, not on the system: the notice must still reach s, through the trigger's
  // link to its system.
  goal.set_state(VORSK_Trigger::DONE);
  EXPECT_EQ(s.notified, 1);
}

TEST(Trigger_Edit, RemovingATriggerRenumbersTheEffectsThatNameOthers) {
  VORSK_Trigger_System s;
  for (int i = 0; i < 5; ++i) s.add_trigger().name = "t" + std::to_string(i);
  VORSK_Trigger_Effect& names2 = s.triggers[0].add_effect();
  names2.set_type(8);
  names2.set_field(13, 2);
  VORSK_Trigger_Effect& names4 = s.triggers[4].add_effect();
  names4.set_type(9);
  names4.set_field(13, 4);
  VORSK_Trigger_Effect& names1 = s.triggers[3].add_effect();
  names1.set_type(8);
  names1.set_field(13, 1);
  // The order goes from 0 1 2 3 4 to 4 0 1 2 3, so index and display place now differ. Removing
  // index 2 drops the 2 and lowers 3 and 4 by one, which leaves 3 0 1 2.
  ASSERT_TRUE(s.move_trigger_order(4, 0));
  s.remove_trigger(2);
  ASSERT_EQ(s.get_trigger_count(), 4);
  EXPECT_EQ(s.get_trigger(2)->name, "t3");
  // An effect that named the removed trigger gets -1, unset, rather than pointing at the one that
  // moved into its place; the effect that named 4 follows that trigger to 3.
  EXPECT_EQ(s.triggers[0].effects[0].fields[13], -1);
  EXPECT_EQ(s.triggers[3].effects[0].fields[13], 3);
  EXPECT_EQ(s.triggers[2].effects[0].fields[13], 1) << "an earlier trigger keeps its index";
  EXPECT_EQ(s.trigger_order, (std::vector<int32_t>{3, 0, 1, 2}));
  s.remove_trigger(9);
  s.remove_trigger(-1);
  EXPECT_EQ(s.get_trigger_count(), 4);
  EXPECT_EQ(s.get_trigger(4), nullptr);
  EXPECT_FALSE(s.move_trigger_order(1, 1));
  EXPECT_FALSE(s.move_trigger_order(0, 4));
  VORSK_Trigger& t = s.triggers[1];
  for (int i = 0; i < 3; ++i) t.add_condition().set_type(i + 1);
  // Types 1, 2 and 3 are shown in the order 2 0 1 after the move. remove_condition(0) takes the
  // condition with index 0 (type 1), not the one shown first, and the remaining order is
  // renumbered to 1 0.
  EXPECT_TRUE(t.move_condition_order(2, 0));
  EXPECT_TRUE(t.remove_condition(0));
  EXPECT_FALSE(t.remove_condition(2));
  EXPECT_EQ(t.condition_order, (std::vector<int32_t>{1, 0}));
  EXPECT_EQ(t.conditions[0].type, 2);
}

// One trigger with an effect and a condition, as this version writes it.
VORSK_Trigger_System& sample(VORSK_Trigger_System& s) {
  // Every value set here has its bytes in sample_bytes, so the two must be changed together.
  s.notified = 1;
  VORSK_Trigger& t = s.add_trigger();
  t.state = 2;
  t.looping = 1;
  t.description_id = 9000;
  t.objective = 1;
  t.objective_order = 4;
  t.seconds_on = 77;
  t.description = "Hold the pass";
  VORSK_Trigger_Effect& e = t.add_effect();
  e.set_type(3);
  e.set_field(7, 1);
  e.set_message("Reinforcements", 12);
  VORSK_Trigger_Effect& e2 = t.add_effect();
  e2.set_type(15);
  // Assigned directly, as add_object wants a world. Field 4 holds the number of object ids that
  // follow in the file, so it must agree with the size of this list.
  e2.objects = {40, 41};
  e2.fields[4] = 2;
  t.move_effect_order(1, 0);
  VORSK_Trigger_Condition& c = t.add_condition();
  c.set_type(10);
  c.set_field(7, 30);
  s.add_trigger().state = 0;
  s.move_trigger_order(1, 0);
  return s;
}

Bytes sample_bytes() {
  Bytes b;
  // Version, notified and trigger count take 8 + 1 + 4 bytes, so the count starts at offset 9,
  // which DamagedRecordsAreRefused relies on.
  b.f64(1.6).u8(1).i32(2);
  b.i32(2).u8(1).i32(9000).u8(1).i32(4).i32(77).text("Hold the pass").text(nullptr);
  b.i32(2);
  // Type 3 with its 23 fields: field 7 comes from set_field, field 10 is the 12 passed to
  // set_message. Two texts follow and no object ids, as field 4 is -1.
  b.i32(3).i32(23).fields({-1, -1, -1, -1, -1, -1, -1, 1, -1, -1, 12}, 23).text("Reinforcements").text(nullptr);
  b.i32(15).i32(23).fields({-1, -1, -1, -1, 2}, 23).text(nullptr).text(nullptr).i32(40).i32(41);
  b.i32(1).i32(0);   // effect order
  b.i32(1).i32(10).i32(16).fields({-1, -1, -1, -1, -1, -1, -1, 30}, 16).i32(0);
  b.i32(0).u8(0).i32(-1).u8(0).i32(0).i32(0).text(nullptr).text(nullptr).i32(0).i32(0);
  b.i32(1).i32(0);   // trigger order
  return b;
}

TEST_F(Trigger_File, ThisVersionWritesItsLayoutAndReadsItBack) {
  VORSK_Trigger_System s;
  sample(s);
  const std::vector<uint8_t> bytes = written(s);
  EXPECT_EQ(bytes, sample_bytes().b);
  bool ok = false;
  auto r = read(bytes, ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(written(*r), bytes);
  ASSERT_EQ(r->get_trigger_count(), 2);
  const VORSK_Trigger& t = r->triggers[0];
  EXPECT_EQ(t.seconds_on, 77);
  EXPECT_EQ(t.description, "Hold the pass");
  EXPECT_EQ(t.effects[0].message, "Reinforcements");
  EXPECT_EQ(t.effects[1].objects, (std::vector<int32_t>{40, 41}));
  EXPECT_EQ(r->trigger_order, (std::vector<int32_t>{1, 0}));
  EXPECT_EQ(r->notified, 1);
  EXPECT_EQ(t.system, r.get());
}

// Version 1.2: no notified byte, no seconds on, identity display orders, 13 condition fields
// stored as counted; version 1.0: 16 effect and 13 condition fields, a single object id in
// field 4 (dropped without a world to find it in).
TEST_F(Trigger_File, OlderVersionsReadWithTheirOwnLayout) {
  Bytes v12;
  v12.f64(1.2).i32(1);
  v12.i32(1).u8(0).i32(-1).u8(1).i32(0).text("Old goal").text("first");
  v12.i32(2);
  v12.i32(8).i32(20).fields({-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0}, 20).text(nullptr).text(nullptr);
  // Ids stored as a list are kept even without a world, unlike the single id of version 1.0.
  v12.i32(15).i32(23).fields({-1, -1, -1, -1, 1}, 23).text(nullptr).text(nullptr).i32(55);
  v12.i32(1).i32(10).i32(13).fields({-1, -1, -1, -1, -1, -1, -1, 9}, 13);
  bool ok = false;
  auto r = read(v12.b, ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(r->get_trigger_count(), 1);
  const VORSK_Trigger& t = r->triggers[0];
  EXPECT_EQ(r->notified, 0);
  EXPECT_EQ(t.seconds_on, 0);
  EXPECT_EQ(t.name, "first");
  EXPECT_EQ(t.effect_order, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(t.condition_order, (std::vector<int32_t>{0}));
  EXPECT_EQ(r->trigger_order, (std::vector<int32_t>{0}));
  EXPECT_EQ(t.effects[0].fields[13], 0);
  EXPECT_EQ(t.effects[1].objects, (std::vector<int32_t>{55}));
  EXPECT_EQ(t.conditions[0].fields[7], 9);
  EXPECT_EQ(t.conditions[0].fields[15], -1) << "fields after the stored ones are unset";
  // Written again, it is this version's layout.
  EXPECT_EQ(written(*r)[0], Bytes().f64(1.6).b[0]);

  Bytes v14;
  v14.f64(1.4).i32(2);
  // Two empty triggers: as in 1.2, no seconds on is stored between the objective order and the
  // texts.
  for (int i = 0; i < 2; ++i) v14.i32(1).u8(0).i32(-1).u8(0).i32(0).text(nullptr).text(nullptr).i32(0).i32(0);
  v14.i32(1).i32(0);
  r = read(v14.b, ok);
  ASSERT_TRUE(ok) << "1.4 has a trigger order but no notified byte";
  EXPECT_EQ(r->trigger_order, (std::vector<int32_t>{1, 0}));

  Bytes v10;
  v10.f64(1.0).i32(1);
  v10.i32(1).u8(0).i32(-1).u8(0).i32(0).text(nullptr).text(nullptr);
  // Version 1.0 stores no field count before the fields. Here 812 sits in field 4 as an id; later
  // versions keep the number of ids there, so the reader must clear it.
  v10.i32(1).i32(15).fields({-1, -1, -1, -1, 812}, 16).text(nullptr).text(nullptr);
  v10.i32(1).i32(10).fields({-1, -1, -1, -1, -1, -1, -1, 4}, 13);
  r = read(v10.b, ok);
  ASSERT_TRUE(ok);
  EXPECT_TRUE(r->triggers[0].effects[0].objects.empty()) << "no world has object 812";
  EXPECT_EQ(r->triggers[0].effects[0].fields[4], -1);
  EXPECT_EQ(r->triggers[0].conditions[0].fields[7], 4);
}

TEST_F(Trigger_File, DamagedRecordsAreRefused) {
  const Bytes good = sample_bytes();
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  // Copies the good record and overwrites bytes at one place, so the rest stays well formed. The
  // length does not change, so put must fit in what is left after at.
  auto with = [&](size_t at, std::vector<uint8_t> put) {
    std::vector<uint8_t> b = good.b;
    std::copy(put.begin(), put.end(), b.begin() + std::ptrdiff_t(at));
    return b;
  };
  cases.push_back({"a later version", Bytes().f64(1.7).u8(0).i32(0).b});
  // Comparisons with NaN are false, so a test for too high a version alone would let it through.
  cases.push_back({"no version", Bytes().f64(std::nan("")).u8(0).i32(0).b});
  cases.push_back({"a negative trigger count", with(9, Bytes().i32(-1).b)});
  // The record ends in the trigger order, two numbers of 4 bytes, so it begins 8 from the end. The
  // good order is 1 0; this one names trigger 1 twice and trigger 0 not at all.
  cases.push_back({"a trigger order naming a trigger twice", with(good.b.size() - 8, Bytes().i32(1).i32(1).b)});
  cases.push_back({"a trigger order out of range", with(good.b.size() - 4, Bytes().i32(2).b)});
  // Byte 40 falls inside the description: 13 bytes of header, 18 of trigger values and 4 of text
  // length leave 5 of its 14 bytes.
  cases.push_back({"cut short", std::vector<uint8_t>(good.b.begin(), good.b.begin() + 40)});
  for (const Case& c : cases) {
    bool ok = true;
    read(c.bytes, ok);
    EXPECT_FALSE(ok) << c.what;
  }
}

}  // namespace
