// The rule engine at run time: rules read from scripts evaluated with counting facts and
// actions (no short cut, once-a-pass facts, rules and groups disabled mid-pass, the
// out-word), the string table's edge, and the saved record: walked by a Python reader
// written from its layout, saved again to the same bytes, and refused when damaged.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "ai/tests/rule_test_fixture.h"
#include "app/core/compressed_stream.h"
#include "testing/python_oracle.h"
#include "testing/temp_dir.h"
#include "testing/zlib_oracle.h"

namespace {

using cs = compressed_stream;
using rule_test::Files;

// Facts and actions that count their calls: "yes" and "no" (kind 1), "each-pass" (kind 2);
// "mark" (one word: the rule's mark), "disable-self", "disable-group" (a group id).
struct Counting : rule_test::Reader_Fixture {
  explicit Counting(Files files, int handle = -1) : Reader_Fixture(std::move(files), handle) {
    reader.define_fact("yes", 1, 0, [this](int32_t, const int32_t*) { return ++yes, 1; });
    reader.define_fact("no", 1, 0, [this](int32_t, const int32_t*) { return ++no, 0; });
    reader.define_fact("each-pass", 2, 0, [this](int32_t, const int32_t*) { return ++each_pass, 1; });
    reader.define_action("mark", 1, [this](int32_t n, const int32_t* a) { return marks.push_back(n == 1 ? a[0] : -1), 0; });
    reader.define_action("disable-self", 0, [this](int32_t, const int32_t*) { return reader.disable_current_rule(); });
    reader.define_action("disable-group", 1, [this](int32_t, const int32_t* a) { return reader.disable_rule_group(a[0]); });
  }
  int32_t evaluate() {
    int32_t out = 0;
    EXPECT_EQ(reader.evaluate_rules(slot, &out), 1);
    return out;
  }
  int yes = 0, no = 0, each_pass = 0;
  std::vector<int32_t> marks;
};

TEST(Rule_System, AnOrListFiresOnItsFirstTrueFactAndTheNextConditionFollowsIt) {
  Counting c(Files{{"top", "(defrule (or-list 3 (yes) (no) (no)) (yes) => (mark 1))\n"
                      "(defrule (and-list 2 (yes) (no)) (yes) => (mark 2))"}});
  ASSERT_EQ(c.read("top"), 1) << c.error.describe();
  EXPECT_EQ(c.evaluate(), 1 << 16 | 2);
  EXPECT_EQ(c.marks, std::vector<int32_t>{1});
  // The first rule's list and the condition after it; the second rule stops at its list.
  EXPECT_EQ(c.yes, 3);
  EXPECT_EQ(c.no, 3);
}

TEST(Rule_System, BothOperandsRunAndAOnceAPassFactRunsOncePerPass) {
  Counting c(Files{{"top", "(defrule (and (no) (yes)) => (mark 1))\n(defrule (or (yes) (no)) => (mark 2))\n"
                      "(defrule (each-pass) (each-pass) => (mark 3))\n(defrule (nand (each-pass) (no)) => (mark 4))"}});
  ASSERT_EQ(c.read("top"), 1) << c.error.describe();
  EXPECT_EQ(c.evaluate(), 3 << 16 | 4);
  EXPECT_EQ(c.marks, (std::vector<int32_t>{2, 3, 4}));
  EXPECT_EQ(c.yes, 2);
  EXPECT_EQ(c.no, 3);
  EXPECT_EQ(c.each_pass, 1);
  c.evaluate();
  EXPECT_EQ(c.each_pass, 2) << "a new pass asks again";
}

TEST(Rule_System, ARuleThatDisablesItselfFinishesItsActionsAndIsSkippedAfter) {
  Counting c(Files{{"top", "(defrule (true) => (disable-self) (mark 1))\n(defrule (true) => (mark 2))"}});
  ASSERT_EQ(c.read("top"), 1);
  EXPECT_EQ(c.evaluate(), 2 << 16 | 2);
  EXPECT_EQ(c.evaluate(), 1 << 16 | 2);
  EXPECT_EQ(c.marks, (std::vector<int32_t>{1, 2, 2}));
  EXPECT_EQ(c.reader.get_current_rule_id(), -1) << "outside an evaluation";
  EXPECT_EQ(c.reader.disable_current_rule(), 0);
  EXPECT_EQ(c.reader.disable_rule_group(0), 0);
}

TEST(Rule_System, AGroupDisabledMidPassStopsOnlyItsLaterRules) {
  Counting c(Files{{"top", "(defrule g true) => (mark 0))\n(defrule (true) => (disable-group 0))\n"
                      "(defrule g true) => (mark 2))\n(defrule (true) => (mark 3))\n"
                      "(defrule (true) => (disable-group 1))"}});
  ASSERT_EQ(c.read("top"), 1) << c.error.describe();
  EXPECT_EQ(c.evaluate(), 4 << 16 | 5);
  EXPECT_EQ(c.marks, (std::vector<int32_t>{0, 3}));
  EXPECT_EQ(c.evaluate(), 3 << 16 | 5) << "the group stays off";
}

TEST(Rule_System, TheOutWordCountsFiredRulesAndRules) {
  std::string script;
  for (int i = 0; i < 300; ++i) script += i % 25 == 3 ? "(defrule (true) => (do-nothing))\n" : "(defrule (false) => (do-nothing))\n";
  Counting c(Files{{"top", script}});
  ASSERT_EQ(c.read("top"), 1);
  EXPECT_EQ(c.evaluate(), 12 * 65536 + 300);
  EXPECT_EQ(c.reader.evaluate_rules(5), 0) << "a slot not in use";
  EXPECT_EQ(c.reader.evaluate_rules(-1), 0);
}

TEST(Rule_System, StringsOutsideTheTableAreEmpty) {
  Counting c(Files{{"top", "(defrule (true) => (chat \"one\") (chat \"two\"))"}});
  ASSERT_EQ(c.read("top"), 1);
  EXPECT_EQ(c.reader.get_string(1), "two");
  EXPECT_EQ(c.reader.get_string(2), "");
  EXPECT_EQ(c.reader.get_string(2500), "");
  EXPECT_EQ(c.reader.get_string(-1), "");
}

// ---- the saved record ----------------------------------------------------------------------------

class Rule_Record : public ::testing::Test {
 protected:
  std::string path(const char* name) const { return (dir.path() / name).string(); }
  void save(const KVO_Rule_System& r, const char* name) {
    const int h = cs::open_write(path(name));
    ASSERT_GE(h, 0);
    EXPECT_EQ(r.save(h), 1);
    cs::close(h);
  }
  std::vector<uint8_t> raw(const char* name) {
    std::ifstream in(path(name), std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
  }
  // Restores a record and registers the stand-ins again, as the world does.
  std::unique_ptr<Counting> load(const std::vector<uint8_t>& inflated) {
    const std::vector<uint8_t> deflated = testing_support::zlib_deflate_raw(inflated);
    std::ofstream(path("in.bin"), std::ios::binary)
        .write(reinterpret_cast<const char*>(deflated.data()), std::streamsize(deflated.size()));
    const int h = cs::open_read(path("in.bin"));
    EXPECT_GE(h, 0);
    auto c = std::make_unique<Counting>(Files{}, h);
    cs::close(h);
    return c;
  }
  testing_support::Temp_Dir dir;
};

TEST_F(Rule_Record, APythonReaderWalksTheRecordAndItSavesAgainAlike) {
  Counting c(Files{{"top", "(defrule g true) => (chat \"hello\") (mark 7))\n"
                      "(defrule (or-list 2 (yes) (not (no))) (each-pass) => (disable-group 0))\n"
                      "(defrule g yes) => (mark -4))"}});
  ASSERT_EQ(c.read("top"), 1) << c.error.describe();
  ASSERT_EQ(c.reader.new_rule_set(10), 1);
  save(c.reader, "rules.bin");
  std::string out;
  ASSERT_EQ(testing_support::run_python_oracle("ai/tests/rule_record_reader.py", "record " + path("rules.bin"),
                                               dir.path().string(), out),
            0)
      << out;
  // Ids: facts true 0, false 1, value 2, once 3, yes 4, no 5, each-pass 6; actions
  // do-nothing 0, chat 1, set 2, mark 3, disable-self 4, disable-group 5.
  EXPECT_EQ(out,
            "strings 1/2500\n"
            "  hello\n"
            "facts 120 actions 100 slots 8\n"
            "slot 0 capacity 1000 rules 3\n"
            "  0 used 1 on 1 next -1: F0[0,0,0,0] => A1[0,0,0,0] A3[7,0,0,0]\n"
            "  1 used 1 on 1 next -1: S8[0,0,0,0] N2[0,0,0,0] F4[0,0,0,0] L0[0,0,0,0] F5[0,0,0,0] F6[0,0,0,0] => "
            "A5[0,0,0,0]\n"
            "  2 used 1 on 1 next 0: F4[0,0,0,0] => A3[-4,0,0,0]\n"
            "slot 1 capacity 10 rules 0\n"
            "groups 0 1/100: 2\n"
            "groups 1 0/100: \n");
  auto back = load(testing_support::zlib_inflate_raw(raw("rules.bin").data(), raw("rules.bin").size()));
  ASSERT_TRUE(back->reader.ok);
  EXPECT_EQ(back->reader.check_rules(), 1);
  save(back->reader, "again.bin");
  EXPECT_EQ(testing_support::zlib_inflate_raw(raw("again.bin").data(), raw("again.bin").size()),
            testing_support::zlib_inflate_raw(raw("rules.bin").data(), raw("rules.bin").size()));
  EXPECT_EQ(back->evaluate(), 2 << 16 | 3) << "the restored rules run with the facts registered again";
  EXPECT_EQ(back->marks, (std::vector<int32_t>{7}));
  EXPECT_EQ(back->reader.get_string(0), "hello");
}

// Damage in the record refuses it: counts above their capacities, more than 8 slots, long
// strings; once the facts and actions are registered again, elements of an unknown kind or
// id, more than 24 elements, and conditions that do not fit their count.
TEST_F(Rule_Record, ADamagedRecordIsRefused) {
  Counting c(Files{{"top", "(defrule (and (yes) (no)) => (mark 1))"}});
  ASSERT_EQ(c.read("top"), 1);
  ASSERT_EQ(c.reader.add_string("hi"), 0);
  save(c.reader, "rules.bin");
  const std::vector<uint8_t> good = testing_support::zlib_inflate_raw(raw("rules.bin").data(), raw("rules.bin").size());
  // Strings at 8 (one of 2 bytes), capacities and the slot count at 14, slots at 20, the
  // first rule at 148 (its counts at +12, its elements from +16, 24 bytes each).
  constexpr size_t SLOTS = 18, SLOT0 = 20, RULE = 148;
  auto set16 = [](std::vector<uint8_t>& b, size_t at, int v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
  };
  struct Damage {
    const char* what;
    size_t at;
    int value;
    bool record_ok;   // read whole, refused only by the check against the registrations
  } damages[] = {
      {"string count above its capacity", 2, 2501, false},
      {"a string of 256 bytes", 8, 256, false},
      {"nine slots", SLOTS, 9, false},
      {"rule count above the set's capacity", SLOT0 + 10, 1001, false},
      {"a slot id out of place", SLOT0 + 4, 3, false},
      {"element kind 6", RULE + 16, 6, true},
      {"element kind 0", RULE + 16 + 24, 0, true},
      {"an unregistered fact", RULE + 16 + 24 + 4, 7, true},
      {"an unregistered action", RULE + 16 + 72 + 4, 6, true},
      {"25 elements", RULE + 13, 25, true},
      {"a condition past its count", RULE + 12, 2, true},
      {"a condition short of its count", RULE + 12, 1, true},
  };
  for (const Damage& d : damages) {
    std::vector<uint8_t> b = good;
    if (d.at == RULE + 12 || d.at == RULE + 13) b[d.at] = uint8_t(d.value);
    else set16(b, d.at, d.value);
    auto back = load(b);
    if (!d.record_ok) {
      EXPECT_FALSE(back->reader.ok) << d.what;
      continue;
    }
    ASSERT_TRUE(back->reader.ok) << d.what;
    EXPECT_EQ(back->reader.check_rules(), 0) << d.what;
  }
  auto fine = load(good);
  EXPECT_EQ(fine->reader.check_rules(), 1);
  auto short_record = load(std::vector<uint8_t>(good.begin(), good.end() - 1));
  EXPECT_FALSE(short_record->reader.ok) << "a record that ends early";
}

}  // namespace
