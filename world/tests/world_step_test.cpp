// The world step: when a step is due and how long it is (free running, the turn driver, the
// forced step), the shared random value around the ghosts' draws, the coverage circles, and
// the recorder's paths (replay timing, a chat record that fails, a recording that fails).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "app/core/chat_log.h"
#include "app/core/random.h"
#include "comm/kvo_comm_handler.h"
#include "comm/kvo_comm_recorder.h"
#include "comm/kvo_command.h"
#include "media/kvo_sound.h"
#include "platform/clock.h"
#include "testing/map_world.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_player.h"
#include "world/kvo_visible_map.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"

namespace {

// A turn driver that answers what the test says.
class Fixed_Driver : public KVO_Comm_Handler {
 public:
  int do_turn(std::int32_t) override { return answer; }
  int answer = -1;
};

class Step : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::use_manual_clock(1000);
    world.game_speed = 1.0f;
    world_forced_step = 0;
  }
  void TearDown() override {
    world_forced_step = 0;
    the_comm_recorder = nullptr;
  }
  // One update with the clock at t.
  uint8_t at(uint32_t t) {
    platform::set_manual_time(t);
    return world.update();
  }
  KVO_Game_World world;
};

TEST_F(Step, FreeRunningStepsBetweenFiftyAndOneHundredMilliseconds) {
  at(1000);   // the first update only marks the start
  EXPECT_EQ(world.time, 0u);
  EXPECT_EQ(world.last_real_time, 1000u);
  at(1030);
  EXPECT_EQ(world.time, 0u) << "30 ms is too soon for a step";
  EXPECT_EQ(world.last_real_time, 1000u);
  at(1250);
  EXPECT_EQ(world.time, 100u) << "a step covers at most 100 ms; the rest is lost";
  EXPECT_EQ(world.step, 100u);
  struct Case {
    float speed;
    uint32_t gap, advance;
  } cases[] = {{1.5f, 70, 105}, {1.5f, 250, 150}, {2.0f, 50, 100}, {1.0f, 49, 0}};
  for (const Case& c : cases) {
    world.game_speed = c.speed;
    const uint32_t before = world.time;
    at(world.last_real_time + c.gap);
    EXPECT_EQ(world.time - before, c.advance) << c.speed << " x " << c.gap;
  }
}

TEST_F(Step, ADriverAnsweringZeroLeavesAllButTheStep) {
  Fixed_Driver driver;
  world.command = new KVO_Command(&world, nullptr, &driver);
  world.game_speed = 1.5f;
  driver.answer = 40;
  at(1000);
  EXPECT_EQ(world.time, 60u) << "the driver's step, times the speed";
  const int32_t random = world.random_value;
  driver.answer = 0;
  at(5000);
  EXPECT_EQ(world.step, 0u);
  EXPECT_EQ(world.time, 60u);
  EXPECT_EQ(world.random_value, random);
  EXPECT_EQ(world.last_real_time, 1000u);
  world_forced_step = 1;
  at(6000);
  EXPECT_EQ(world.time, 210u) << "the forced step runs 100 ms whatever the driver says";
  EXPECT_NE(world.random_value, random);
}

// A player whose ghost update draws from the shared generator.
class Drawing_Player : public KVO_Player {
 public:
  Drawing_Player(KVO_Game_World* w, int draws) : KVO_Player(w, 0), draws_(draws) {}
  void update_dopplegangers() override {
    for (int i = 0; i < draws_; ++i) skarn_rand();
  }
  int draws_;
};

TEST_F(Step, SoundsTakeTheRandomValueOfTheStep) {
  world_forced_step = 1;
  at(100);
  EXPECT_EQ(sound_step_random(), world.random_value);
  at(200);
  EXPECT_EQ(sound_step_random(), world.random_value);
}

TEST_F(Step, TheGhostsDrawWithoutChangingTheSequence) {
  auto run = [](int draws) {
    KVO_Game_World w;
    w.game_speed = 1.0f;
    w.players.push_back(std::make_unique<Drawing_Player>(&w, draws));
    world_forced_step = 1;
    for (uint32_t t = 1; t <= 5; ++t) {
      platform::set_manual_time(t * 100);
      w.update();
    }
    return w.random_value;
  };
  EXPECT_EQ(run(0), run(7));
  EXPECT_EQ(run(0), run(1));
  // The value is the step's own: another start gives another one.
  KVO_Game_World w;
  w.random_value = 15;
  w.game_speed = 1.0f;
  platform::set_manual_time(100);
  w.update();
  EXPECT_NE(w.random_value, run(0));
}

TEST(Coverage, AttributeEighteenMarksACircleOfAtMostTwenty) {
  testing_support::Map_World mw(64, 64);
  mw.add_master(12, 80, 1.0f, testing_support::Map_World::ANYWHERE);
  KVO_Static_Object* generator = mw.make(mw.player, 12, 32.5f, 32.5f);
  ASSERT_NE(generator, nullptr);
  generator->state = KVO_Static_Object::STATE_ALIVE;
  mw.player->make_lists();
  mw.player->objects->add(generator);
  auto marked = [&](float attribute, int mask) {
    mw.player->attributes.resize(200);
    mw.player->attributes[18] = attribute;
    mw.world.mark_coverage(1);
    int n = 0;
    for (const KVO_Tile& t : mw.map->tiles) n += (t.coverage[size_t(mask)] & 1) != 0;
    return n;
  };
  int twenty = 0;
  for (const KVO_Sight_Row& r : KVO_Visible_Map::get_sight_table(20, false)) {
    if (r.dy == sight_table_end) break;
    twenty += r.last - r.first + 1;
  }
  EXPECT_EQ(marked(25.0f, 0), twenty);
  EXPECT_EQ(marked(20.0f, 0), twenty);
  EXPECT_EQ(marked(0.5f, 0), 0) << "a radius below 1 marks nothing";
  EXPECT_EQ(marked(25.0f, 1), 0) << "only the first mask";
  // At the corner only the tiles on the map are marked.
  generator->x = 0.5f, generator->y = 0.5f;
  int corner = 0;
  for (const KVO_Sight_Row& r : KVO_Visible_Map::get_sight_table(5, false)) {
    if (r.dy == sight_table_end) break;
    if (r.dy >= 0) corner += std::max(0, r.last + 1);
  }
  EXPECT_EQ(marked(5.0f, 0), corner);
  mw.player->objects->remove(generator, -1);
}

// A recording being played back, record by record as the test gives them.
class Fake_Recorder : public KVO_Comm_Recorder {
 public:
  int read_world_step(uint32_t& d) override {
    ++reads;
    d = step;
    return step_code;
  }
  int read_view(float&, float&, int32_t&) override { return 1; }
  int step_is_whole() override { return 1; }
  int read_chat(std::string& text, int32_t& sender) override {
    text = "@#1 hello", sender = 1;
    return chat_codes.empty() ? 4 : take(chat_codes);
  }
  int write_world_step(uint32_t) override { return write_result; }
  int write_view(float, float, int32_t) override { return write_result; }
  int write_chat(const char* line) override {
    chat_written.emplace_back(line);
    return write_result;
  }
  static int take(std::vector<int>& v) {
    const int c = v.front();
    v.erase(v.begin());
    return c;
  }
  uint32_t step = 1500;
  int step_code = 1;
  int reads = 0;
  int write_result = 1;
  std::vector<int> chat_codes;
  std::vector<std::string> chat_written;
};

TEST_F(Step, AReplayInSpeedModeOneWaitsAtMostOneSecondAStep) {
  Fake_Recorder rec;
  rec.replaying = 1;
  rec.speed_mode = 1;
  the_comm_recorder = &rec;
  for (float speed : {1.0f, 2.0f}) {
    world.game_speed = speed;
    world.replay_last_real_time = 0;
    const uint32_t start = 10000;
    at(start);
    const int reads = rec.reads;
    const uint32_t time = world.time;
    EXPECT_EQ(world.replay_wait, 1000u) << "1,500 ms steps wait 1,000 ms";
    const uint32_t wait = uint32_t(1000 / speed);
    at(start + wait - 1);
    EXPECT_EQ(rec.reads, reads) << speed;
    EXPECT_EQ(world.time, time) << "the recording, not the clock, gives the time";
    at(start + wait);
    EXPECT_EQ(rec.reads, reads + 1) << speed;
    EXPECT_EQ(world.time, time + 1500);
  }
}

TEST_F(Step, ReplayCodesEndOrPauseTheReplay) {
  struct Case {
    int step_code;
    std::vector<int> chat;
    bool ends;
    int32_t notice;  // -1 not looked at
  } cases[] = {
      {1, {1, 1, 4}, false, 0},  // chat lines, then the next kind of record
      {0, {}, true, -1},         // the end of the recording
      {3, {}, false, 9013},      // a checkpoint that does not match pauses after its step
      {2, {}, false, 9014},      // a step out of sequence, read whole, pauses too
      {1, {1, 9}, true, -1},     // a chat record that cannot be read ends the replay
      {1, {2, 4}, false, 9014},  // a chat record out of sequence
  };
  for (const Case& c : cases) {
    Fake_Recorder rec;
    rec.replaying = 1;
    rec.speed_mode = 2;
    rec.step_code = c.step_code;
    rec.chat_codes = c.chat;
    the_comm_recorder = &rec;
    world.replay_notice = 0;
    const uint32_t before = world.time;
    EXPECT_EQ(at(20000) == 4, c.ends) << c.step_code;
    EXPECT_EQ(rec.replaying, c.ends ? 0 : 1);
    if (c.notice >= 0) {
      EXPECT_EQ(world.replay_notice, c.notice) << c.step_code;
    }
    if (!c.ends) {
      EXPECT_EQ(world.time, before + rec.step) << "the step ran";
    }
    EXPECT_TRUE(rec.chat_codes.empty()) << "no record is read again";
  }
}

TEST_F(Step, AFailedRecordingWriteEndsTheRecordingAndTheGameGoesOn) {
  Fake_Recorder rec;
  rec.recording = 1;
  rec.write_result = 0;
  the_comm_recorder = &rec;
  world_forced_step = 1;
  at(100);
  EXPECT_EQ(rec.recording, 0);
  EXPECT_EQ(world.time, 100u);
}

// Two recorded games one after the other in one program: the chat log is cleared for each,
// and each recording holds its own game's player lines from the first, however many lines
// the game before it had.
TEST_F(Step, EachRecordedGameRecordsItsChatFromItsFirstLine) {
  chat_log log({});
  chat_log* kept = the_chat_log;
  the_chat_log = &log;
  // The log marks a player's line with "@#" and the sender.
  const std::vector<std::vector<std::string>> games = {{"@#1first game"}, {"@#1one", "@#2two", "@#1three"}};
  for (const auto& lines : games) {
    log.clear();
    auto game = std::make_unique<KVO_Game_World>();
    game->game_speed = 1.0f;
    Fake_Recorder rec;
    rec.recording = 1;
    the_comm_recorder = &rec;
    for (const std::string& l : lines) log.add_message(nullptr, l.c_str() + 3, l[2] - '0', 2, true);
    log.add_message(nullptr, "a notice, not a player's line", -1, 2, true);
    platform::set_manual_time(1000);
    game->update();
    platform::set_manual_time(1200);
    game->update();
    EXPECT_EQ(rec.chat_written, lines);
    the_comm_recorder = nullptr;
  }
  the_chat_log = kept;
}

}  // namespace
