// Technology effects: text and data-file forms, the engine commands and the game layer's
// research commands.
#include "world/kvo_effects.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/core/record_io.h"
#include "testing/temp_dir.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"

namespace {

// Checks effect commands on their way from text to bytes and from a command list into a player
// that records what it is asked to do. The player hands out its research recorder through
// research_changes and logs its own set-attribute calls in a list the test owns. Disable calls go
// to the recorder's list and to that log, which thus shows the order between the two kinds of
// command. The player keeps only a pointer to the log, so the log must outlive it.
struct Research_Log : VORSK_Research_Changes {
  std::vector<std::string> calls;
  std::vector<std::string>* order = nullptr;   // shared with the prototype log, to see which ran first
  void disable(int32_t r) override {
    calls.push_back("disable " + std::to_string(r));
    if (order) order->push_back(calls.back());
  }
  void set_cost_change(int16_t r, int16_t res, int32_t amount, int add) override {
    calls.push_back("cost " + std::to_string(r) + " " + std::to_string(res) + " " + std::to_string(amount) + " " +
                    std::to_string(add));
  }
  void set_time_change(int16_t r, int32_t t, int add) override {
    calls.push_back("time " + std::to_string(r) + " " + std::to_string(t) + " " + std::to_string(add));
  }
};

// A player with two prototypes (ids 0 and 1, class 6) whose set-attribute calls are logged.
struct Logged_Player : KVO_Player {
  Research_Log research;
  std::vector<std::string>* log;
  explicit Logged_Player(std::vector<std::string>* l) : KVO_Player(nullptr, 1), log(l) {
    research.order = l;
    attributes = {100, 50, 0, 0};
    // Both prototypes share class 6, so a command for the class reaches the two of them, while one
    // for an id reaches one.
    for (int16_t i = 0; i < 2; ++i) {
      masters.push_back(std::make_unique<KVO_Master_Static_Object>());
      masters.back()->id = i;
      masters.back()->unit_class = 6;
      masters.back()->hit_points = 10;
    }
  }
  void set_master_attribute(int16_t id, int16_t c, float v, uint8_t code) override {
    // Logs the id as it was passed, even -1, then lets the base class make the change, so a test
    // can check both the calls and the resulting values.
    log->push_back("set " + std::to_string(id));
    KVO_Player::set_master_attribute(id, c, v, code);
  }
  VORSK_Research_Changes* research_changes() override { return &research; }
};

// Each call overwrites the same effects.txt, so a text must be read before the next is written.
// The temporary stream closes at the end of its statement, which completes the file before the
// path is returned.
std::string write_file(const testing_support::Temp_Dir& d, const std::string& text) {
  const std::string p = d.str() + "/effects.txt";
  std::ofstream(p, std::ios::binary) << text;
  return p;
}

TEST(Effects, TextAndRecordGiveTheSameBytes) {
  testing_support::Temp_Dir dir;
  // The first line gives four slots and two listed effects. They are stored by number, not by
  // order: 2 comes before 0, and slots 1 and 3 stay empty.
  const std::string text =
      "4 2\n"
      "2 Stone_Age_Bonus 2\n0 -1 6 0 25.0\n1 0 1 0 50.0\n"
      "0 Tech_Tree 3\n102 0 0 0 7.0\n101 3 1 1 -20.0\n103 3 0 0 15.0\n";
  KVO_Effects fx(write_file(dir, text).c_str());
  ASSERT_TRUE(fx.text_error().empty()) << fx.text_error();
  ASSERT_EQ(fx.effects.size(), 4u);
  EXPECT_EQ(fx.effects[2].name, "Stone Age Bonus");
  EXPECT_EQ(fx.effects[2].commands.size(), 2u);
  EXPECT_TRUE(fx.effects[1].name.empty());
  KVO_Memory_Writer first;
  fx.write(first);
  // 4 + 4 x 33 + 5 x 11 = 191 bytes; the two empty slots take their 33 bytes as well.
  EXPECT_EQ(first.bytes.size(), 4u + 4 * (31 + 2) + 5 * 11);
  KVO_Memory_Reader r(first.bytes.data(), first.bytes.size());
  // Written by the engine's class and read by the game layer's: both must keep to one record form.
  VORSK_Effects back(r);
  ASSERT_TRUE(r.ok());
  KVO_Memory_Writer second;
  back.write(second);
  EXPECT_EQ(second.bytes, first.bytes);
  EXPECT_EQ(back.get_effect(4), nullptr);
  EXPECT_EQ(back.get_effect(-1), nullptr);
}

TEST(Effects, BadTextIsReported) {
  testing_support::Temp_Dir dir;
  // In turn: number 2 where only 0 and 1 exist, a negative number, a name of 33 characters, a
  // command with four of its five values, and no count at all.
  for (const char* text : {"2 1\n2 Outside 0\n", "2 1\n-1 Negative 0\n",
                           "2 1\n0 A_name_longer_than_thirty_letters 0\n", "2 1\n0 Cut 2\n0 1 2 3\n", "x"}) {
    KVO_Effects fx(write_file(dir, text).c_str());
    EXPECT_FALSE(fx.text_error().empty()) << text;
    EXPECT_NE(fx.text_error().find("effects.txt:"), std::string::npos) << text;
    // A failed read leaves no effects behind, not even those read before the bad line.
    EXPECT_TRUE(fx.effects.empty()) << text;
  }
}

TEST(Effects, EngineCommands) {
  std::vector<std::string> log;
  Logged_Player p(&log);
  KVO_Master_Static_Object* m0 = p.masters[0].get();
  // The lock has to hold against the command below that makes prototype 1 available.
  p.masters[1]->availability_lock = 1;
  KVO_Effects fx;
  fx.effects.resize(1);
  // Commands run in the order listed, and the results depend on it: attribute 0 goes from 100 to
  // 110 and is then halved to 55, while halving first would give 60. For type 1, the second value
  // tells adding (1) from setting (0).
  fx.effects[0].commands = {{0, -1, -1, 0, 99},  {0, -1, 6, 0, 20}, {4, 0, -1, 0, 5},   {1, 0, 1, 0, 10},
                            {1, 1, 0, 0, 7},     {6, 0, 0, 0, 0.5}, {2, 1, 1, 0, 0},    {2, 0, 1, 0, 0},
                            {1, -1, 1, 0, 10},   {5, 1, -1, 0, 1.5}};
  fx.apply(0, &p);
  EXPECT_EQ(m0->hit_points, 25) << "class 6 set to 20, then 5 added to prototype 0";
  EXPECT_EQ(p.masters[1]->hit_points, 30) << "20, times 1.5";
  EXPECT_FLOAT_EQ(p.attributes[0], 55.0f) << "(100 + 10) x 0.5";
  EXPECT_FLOAT_EQ(p.attributes[1], 7.0f);
  EXPECT_EQ(m0->available, 1);
  EXPECT_EQ(p.masters[1]->available, 0) << "locked";
  EXPECT_EQ(log.front(), "set -1") << "a = -1 and b = -1 reaches no prototype";
  // No check follows; the calls only have to return without touching a missing effect.
  fx.apply(3, &p);   // out of range: nothing
  fx.apply(-1, &p);
}

TEST(Effects, ResearchCommandsOfTheGameLayer) {
  std::vector<std::string> log;
  Logged_Player p(&log);
  VORSK_Effects fx;
  fx.effects.resize(1);
  // Mixes one engine command with four research commands; the last, a disable of research -1, must
  // have no effect.
  fx.effects[0].commands = {{0, 0, -1, 0, 3}, {102, 0, 0, 0, 7}, {101, 3, 1, 1, -20}, {103, 3, 0, 0, 15},
                            {102, 0, 0, 0, -1}};
  fx.apply(0, &p);
  // The single call shows that apply passes over 101 and 103 and drops the disable of -1.
  ASSERT_EQ(p.research.calls.size(), 1u) << "costs and times change only at player creation";
  EXPECT_EQ(p.research.calls[0], "disable 7");
  EXPECT_EQ(log, (std::vector<std::string>{"disable 7", "set 0"})) << "the research is disabled before the engine "
                                                                       "command listed ahead of it runs";
  // Only the recorder's list is emptied; the shared log still holds the first run, so the check
  // below leaves it out.
  p.research.calls.clear();
  fx.apply_research_commands(0, &p);
  // This pass does make the cost and time changes. {101, 3, 1, 1, -20} arrives as research 3,
  // resource 1, amount -20, add 1, so the value moves ahead of the add flag.
  EXPECT_EQ(p.research.calls, (std::vector<std::string>{"disable 7", "cost 3 1 -20 1", "time 3 15 0"}));
}

}  // namespace
