// The rule-script state: the rule timers against the world's clock, the taunt bits, signals
// and events at their edges, and the saved record, read back whole and in its older forms
// (the bytes are checked with zlib, the older records are written here field by field).
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ai/kvo_rule_reader.h"
#include "ai/kvo_rule_script_state.h"
#include "app/core/compressed_stream.h"
#include "testing/temp_dir.h"
#include "testing/zlib_oracle.h"
#include "world/kvo_game_world.h"

namespace {

using cs = compressed_stream;
using State = std::unique_ptr<KVO_Rule_Script_State, void (*)(KVO_Rule_Script_State*)>;

// Every test gets a new world, reader and folder. A state keeps pointers to the world and the
// reader, so both live in the fixture and outlast the states, which are locals of the test bodies.
class Rule_Script_State : public ::testing::Test {
 protected:
  // The deleter is a function pointer with no default, so each State has to be given
  // delete_ai_rule_system along with its object.
  State make() { return State(create_ai_rule_system(&world, &reader), delete_ai_rule_system); }
  // Reads one state from the file and closes the handle whether or not the record was accepted; a
  // refused record comes back as an empty State. The check is an EXPECT because gtest's ASSERT
  // macros work only in functions returning void.
  State load(const std::string& file) {
    const int h = cs::open_read(file);
    EXPECT_GE(h, 0);
    // The flag is shared, so it is cleared first: a failure left by an earlier file must not count
    // against this one.
    stream_read_failed = 0;
    State s(load_ai_rule_system(h, &world, &reader), delete_ai_rule_system);
    cs::close(h);
    return s;
  }
  // Unpacks the file with zlib instead of compressed_stream, so a mistake that the project's
  // writer and reader share would still show.
  std::vector<uint8_t> inflated(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), {});
    return testing_support::zlib_inflate_raw(b.data(), b.size());
  }
  std::string path(const char* name) const { return (dir.path() / name).string(); }

  testing_support::Temp_Dir dir;
  KVO_Game_World world;
  KVO_Rule_Reader reader{2500, 120, 100, 8};
};

// Joins four little-endian bytes; ff ff ff ff gives -1. Each byte is widened to unsigned before
// its shift, so the top byte never shifts into a sign bit. The index is not checked, so the caller
// must test the size first.
int32_t i32_at(const std::vector<uint8_t>& b, size_t at) {
  return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24);
}
// The bytes are copied in the host's own order, which matches the record on a little-endian
// machine.
float f32_at(const std::vector<uint8_t>& b, size_t at) {
  float f;
  std::memcpy(&f, b.data() + at, 4);
  return f;
}

TEST_F(Rule_Script_State, ANewStateStartsEverythingOff) {
  State s = make();
  // Exact comparison works because both sides are floats; 0.29 without the suffix would be a
  // double of another value.
  EXPECT_EQ(s->feature_version, 0.29f);
  EXPECT_EQ(s->save_version, 0.14f);
  EXPECT_EQ(s->world, &world);
  EXPECT_EQ(s->reader, &reader);
  for (int32_t p = 1; p <= 8; ++p)
    for (int32_t t = 1; t <= 20; ++t) ASSERT_EQ(s->timers->deadline(p, t), -1);
  for (int32_t g : s->shared_goals) ASSERT_EQ(g, -1);
  for (int32_t n = 0; n < 256; ++n) ASSERT_EQ(s->get_signal(n), 0);
  for (const auto& w : s->wildcards) {
    EXPECT_EQ(w.player, -1);
    EXPECT_EQ(w.rule, -1);
  }
}

// A timer enabled for 10 s at 5,000 ms triggers from 15,000 ms on and stays triggered until
// it is disabled; timers 0 and 21 and players 0 and 9 are never triggered nor changed.
TEST_F(Rule_Script_State, TimersTriggerAtTheirDeadlineUntilDisabled) {
  State s = make();
  KVO_Rule_Timers& t = *s->timers;
  world.time = 5000;
  // The delay is in seconds and the clock in milliseconds: 5000 + 10 * 1000 = 15000.
  t.enable_timer(3, 7, 10);
  EXPECT_EQ(t.deadline(3, 7), 15000);
  const std::pair<uint32_t, int> at[] = {{5000, 0}, {14999, 0}, {15000, 1}, {15001, 1}, {900000, 1}};
  for (auto [time, triggered] : at) {
    world.time = time;
    EXPECT_EQ(t.is_timer_triggered(3, 7), triggered) << time;
    EXPECT_EQ(t.is_timer_triggered(2, 7), 0) << "another player's timer";
  }
  // The clock still stands at 900000, far past the deadline, so the 0 that follows can only come
  // from disabling.
  t.disable_timer(3, 7);
  EXPECT_EQ(t.is_timer_triggered(3, 7), 0);
  // With clock and delay both 0, a timer that was wrongly accepted would have deadline 0 and
  // trigger at once.
  world.time = 0;
  const std::pair<int32_t, int32_t> outside[] = {{1, 0}, {1, 21}, {0, 1}, {9, 1}, {-1, 5}, {1, -1}};
  for (auto [player, timer] : outside) {
    t.enable_timer(player, timer, 0);
    EXPECT_EQ(t.is_timer_triggered(player, timer), 0) << player << " " << timer;
    EXPECT_EQ(t.deadline(player, timer), -1);
  }
  // Catches a write that lands in a neighbour's slot: with 20 timers to a player, player 1's timer
  // 21 would be player 2's timer 1. Timer (3, 7) was disabled above, so it too must be -1.
  for (int32_t p = 1; p <= 8; ++p)
    for (int32_t n = 1; n <= 20; ++n) ASSERT_EQ(t.deadline(p, n), -1) << "nothing out of range wrote inside";
}

// Taunt n from player s to player r sets bit s - 1 of entry (r, n); taunts 0 and 257 and
// players outside 1..8 are ignored. Signals and events answer only for 0..255.
TEST_F(Rule_Script_State, TauntsSignalsAndEventsKeepToTheirTables) {
  State s = make();
  s->record_taunt(3, 2, 5);
  // Row 1 is recipient 2, column 4 is taunt 5, and sender 3 is bit 2, which is 0x04. Sender 1 then
  // adds bit 0 to the same byte, giving 0x05, so a new taunt must not wipe out earlier ones.
  EXPECT_EQ(s->taunts[1][4], 0x04);
  s->record_taunt(1, 2, 5);
  EXPECT_EQ(s->taunts[1][4], 0x05);
  EXPECT_EQ(s->has_taunt(3, 2, 5), 1);
  // Sender and recipient are not interchangeable: this looks in player 3's row, which is empty.
  EXPECT_EQ(s->has_taunt(2, 3, 5), 0);
  // The last cell of the table and its highest bit: 1 << 7 is 0x80.
  s->record_taunt(8, 8, 256);
  EXPECT_EQ(s->taunts[7][255], 0x80);
  const std::array<int32_t, 3> ignored[] = {{3, 2, 0}, {3, 2, 257}, {0, 2, 5}, {9, 2, 5}, {3, 0, 5}, {3, 9, 5}};
  for (const auto& [from, to, taunt] : ignored) s->record_taunt(from, to, taunt);
  int set_bytes = 0;
  for (const auto& row : s->taunts)
    for (uint8_t b : row) set_bytes += b != 0;
  // The three accepted taunts fill two bytes, as senders 1 and 3 share one. A third byte would
  // mean that an ignored taunt was written somewhere.
  EXPECT_EQ(set_bytes, 2);

  s->set_event(0);
  s->set_event(255);
  s->set_event(256);
  s->set_event(-1);
  EXPECT_EQ(s->events[0], 1);
  EXPECT_EQ(s->events[255], 1);
  int events = 0;
  for (int32_t e : s->events) events += e;
  // Each event counts 1, so a sum of 2 shows that 256 and -1 changed nothing in the table.
  EXPECT_EQ(events, 2);
  s->signals[255] = 7;
  EXPECT_EQ(s->get_signal(255), 7);
  EXPECT_EQ(s->get_signal(256), 0);
  EXPECT_EQ(s->get_signal(-1), 0);
}

TEST_F(Rule_Script_State, TheSavedRecordComesBackWhole) {
  State s = make();
  // Differs from the 0.29 of a new state, so the loaded value must have come from the file.
  s->feature_version = 0.25f;
  s->game_settings = {1, 0, 3, 14, 2, 4, 1, 2};
  // With the clock at 1000, the delays of 3 and 1 seconds below give deadlines of 4000 and 2000,
  // the numbers looked for in the bytes.
  world.time = 1000;
  s->timers->enable_timer(2, 5, 3);
  s->timers->enable_timer(8, 20, 1);
  s->shared_goals[9] = 44;
  s->signals[1] = 1;
  s->events[200] = 1;
  s->record_taunt(4, 1, 2);
  const std::string file = path("state.bin");
  const int h = cs::open_write(file);
  ASSERT_GE(h, 0);
  EXPECT_EQ(save_ai_rule_system(*s, h), 1);
  // The file has to be closed before it is read back, and closing must itself succeed for the
  // bytes to count as written.
  ASSERT_EQ(cs::close(h), 0);

  // The bytes as laid out: versions, settings, timers, goals, signals, events, taunts.
  const std::vector<uint8_t> b = inflated(file);
  // 8 bytes of versions, 32 of settings, 640 of timers, 3072 for the three tables of 256 and 2048
  // of taunts make 5800. Asserting this first keeps the offsets below inside the buffer.
  ASSERT_EQ(b.size(), 4u + 4 + 8 * 4 + 160 * 4 + 3 * 256 * 4 + 2048);
  EXPECT_EQ(f32_at(b, 0), 0.14f);
  EXPECT_EQ(f32_at(b, 4), 0.25f);
  EXPECT_EQ(i32_at(b, 8 + 3 * 4), 14);
  // Timers follow 8 bytes of versions and 32 of settings. The slot is (player - 1) * 20 + timer -
  // 1, so player 2's timer 5 is slot 24, at byte 40 + 96 = 136.
  const size_t timers = 40;
  EXPECT_EQ(i32_at(b, timers + (1 * 20 + 4) * 4), 4000) << "player 2, timer 5";
  EXPECT_EQ(i32_at(b, timers + (7 * 20 + 19) * 4), 2000) << "player 8, timer 20";
  EXPECT_EQ(i32_at(b, timers), -1);
  // This puts goals at 680, signals at 1704, events at 2728 and taunts at 3752.
  const size_t goals = timers + 640, signals = goals + 1024, events = signals + 1024, taunts = events + 1024;
  EXPECT_EQ(i32_at(b, goals + 9 * 4), 44);
  EXPECT_EQ(i32_at(b, goals), -1);
  EXPECT_EQ(i32_at(b, signals + 4), 1);
  EXPECT_EQ(i32_at(b, events + 200 * 4), 1);
  EXPECT_EQ(b[taunts + 0 * 256 + 1], 0x08) << "recipient 1, taunt 2, sender 4";

  State r = load(file);
  ASSERT_NE(r, nullptr);
  // Neither pointer is in the record; loading attaches the world and reader it was given.
  EXPECT_EQ(r->world, &world);
  EXPECT_EQ(r->reader, &reader);
  EXPECT_EQ(r->feature_version, 0.25f) << "the saved feature version decides which facts exist";
  EXPECT_EQ(r->game_settings, s->game_settings);
  EXPECT_EQ(r->timers->deadlines, s->timers->deadlines);
  EXPECT_EQ(r->shared_goals, s->shared_goals);
  EXPECT_EQ(r->signals, s->signals);
  EXPECT_EQ(r->events, s->events);
  EXPECT_EQ(r->taunts, s->taunts);
}

// Older records lack the later parts: each missing part keeps its start (the settings as
// they are, timers off, goals -1, the rest 0); a record that is not one is refused.
TEST_F(Rule_Script_State, OlderRecordsReadWhatTheyHold) {
  // The flags say which parts a record of that version holds; they steer both what is written and
  // what is expected after loading.
  struct Case {
    float version;
    bool settings, timers, goals, tables;
  };
  const Case cases[] = {{0.14f, true, true, true, true},
                        {0.12f, false, true, true, true},
                        {0.10f, false, false, true, true},
                        {0.09f, false, false, true, true},
                        {0.08f, false, false, false, true},
                        {0.05f, false, false, false, false}};
  for (const Case& c : cases) {
    const std::string file = path("old.bin");
    const int h = cs::open_write(file);
    ASSERT_GE(h, 0);
    cs::write_f32(h, c.version);
    cs::write_f32(h, 0.2f);
    if (c.settings)
      for (int i = 0; i < 8; ++i) cs::write_i32(h, 10 + i);
    // The values run from 500 to 659, so the last slot, player 8's timer 20, must read 659. A
    // shift by one entry would show.
    if (c.timers)
      for (int i = 0; i < 160; ++i) cs::write_i32(h, 500 + i);
    if (c.goals)
      for (int i = 0; i < 256; ++i) cs::write_i32(h, 3);
    if (c.tables) {
      // 512 numbers are the signals and the events together, 256 each.
      for (int i = 0; i < 512; ++i) cs::write_i32(h, 1);
      for (int i = 0; i < 2048; ++i) cs::write_u8(h, 0x40);
    }
    // What follows the record in a saved game.
    cs::write_i32(h, 0x12345678);
    ASSERT_EQ(cs::close(h), 0);

    const int rh = cs::open_read(file);
    ASSERT_GE(rh, 0);
    stream_read_failed = 0;
    // The fixture's load would close the handle, but here it has to stay open to read the number
    // behind the record.
    State r(load_ai_rule_system(rh, &world, &reader), delete_ai_rule_system);
    // Reading one part too many or too few would leave the stream elsewhere and return other bytes
    // than this marker.
    EXPECT_EQ(cs::read_i32(rh), 0x12345678) << c.version << ": the record ends where it should";
    cs::close(rh);
    ASSERT_NE(r, nullptr) << c.version;
    // The state keeps the version of the file and is not raised to the current 0.14.
    EXPECT_EQ(r->save_version, c.version);
    EXPECT_EQ(r->feature_version, 0.2f);
    EXPECT_EQ(r->game_settings[7], c.settings ? 17 : 0) << c.version;
    EXPECT_EQ(r->timers->deadline(8, 20), c.timers ? 659 : -1) << c.version;
    EXPECT_EQ(r->shared_goals[255], c.goals ? 3 : -1) << c.version;
    EXPECT_EQ(r->get_signal(0), c.tables ? 1 : 0) << c.version;
    EXPECT_EQ(r->events[255], c.tables ? 1 : 0) << c.version;
    EXPECT_EQ(r->taunts[7][255], c.tables ? 0x40 : 0) << c.version;
  }
}

TEST_F(Rule_Script_State, ARecordThatIsNoneIsRefused) {
  struct Case {
    const char* what;
    std::vector<float> floats;
  };
  // NaN fails every ordered comparison, so a check for "below the minimum or above the maximum"
  // would let it through; the range test has to demand that the value lies inside.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {{"a save version of 2", {2.0f, 0.29f}},
                        {"a negative feature version", {0.14f, -0.5f}},
                        {"a version that is no number", {nan, 0.29f}},
                        {"a record cut short", {0.14f}}};
  for (const Case& c : cases) {
    const std::string file = path("bad.bin");
    const int h = cs::open_write(file);
    ASSERT_GE(h, 0);
    for (float f : c.floats) cs::write_f32(h, f);
    ASSERT_EQ(cs::close(h), 0);
    EXPECT_EQ(load(file), nullptr) << c.what;
  }
  // A whole record cut after its timers.
  const std::string file = path("cut.bin");
  const int h = cs::open_write(file);
  ASSERT_GE(h, 0);
  cs::write_f32(h, 0.14f);
  cs::write_f32(h, 0.29f);
  // 168 numbers are the 8 settings and 160 timers, so the file ends at byte 680 of 5800, just
  // where version 0.14 goes on with the goals. A partly filled state must not be handed back.
  for (int i = 0; i < 168; ++i) cs::write_i32(h, 0);
  ASSERT_EQ(cs::close(h), 0);
  EXPECT_EQ(load(file), nullptr);
}

}  // namespace
