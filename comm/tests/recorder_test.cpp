// Recorded games: the file's frame and header, each kind of record written and read back,
// running counts, checkpoints, the older header forms, snapshots (inflated with zlib as an
// independent reader) and damaged or hostile recordings, which end the replay and read
// nothing outside the file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/core/compressed_stream.h"
#include "comm/kvo_comm_recorder.h"
#include "testing/temp_dir.h"
#include "testing/zlib_oracle.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

Bytes read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}
void write_all(const fs::path& p, const Bytes& b) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}
int32_t at32(const Bytes& b, size_t i) {
  return int32_t(uint32_t(b[i]) | uint32_t(b[i + 1]) << 8 | uint32_t(b[i + 2]) << 16 | uint32_t(b[i + 3]) << 24);
}
void put32(Bytes& b, size_t i, int32_t v) {
  for (int k = 0; k < 4; ++k) b[i + size_t(k)] = uint8_t(uint32_t(v) >> (8 * k));
}

// A world of three counters and a clock, saved and loaded through the compressed stream as
// a real world is.
struct Toy_World {
  int32_t sums[3] = {10, 20, 30};
  uint32_t time = 0;
  int32_t player = 1;
  float vx = 5, vy = 6;
  int loads = 0;
  void attach(KVO_Comm_Recorder& r) {
    r.world.state = [this](int32_t s[3], uint32_t& t) {
      std::memcpy(s, sums, sizeof sums);
      t = time;
    };
    r.world.save_to_stream = [this](int h) {
      const int32_t zeros[2] = {0, 0};
      compressed_stream::write_raw(h, zeros, 8);
      for (int32_t s : sums) compressed_stream::write_i32(h, s);
      compressed_stream::write_u32(h, time);
      // Padding that compresses, so that the block is a real DEFLATE stream.
      for (int i = 0; i < 1000; ++i) compressed_stream::write_u8(h, uint8_t(i % 7));
      return 1;
    };
    r.world.load_from_stream = [this](int h) {
      int32_t zeros[2];
      compressed_stream::read_raw(h, zeros, 8);
      for (int32_t& s : sums) s = compressed_stream::read_i32(h);
      time = compressed_stream::read_u32(h);
      for (int i = 0; i < 1000; ++i) compressed_stream::read_u8(h);
      ++loads;
      return stream_read_failed ? 0 : 1;
    };
    r.world.get_view = [this](int32_t& p, float& x, float& y) { p = player, x = vx, y = vy; };
    r.world.set_view = [this](int32_t p, float x, float y) { player = p, vx = x, vy = y; };
  }
};

class Recorder : public ::testing::Test {
 protected:
  void SetUp() override {
    file = (dir / "game.mgx").string();
    // The start of a recorded game: two zero fields and a saved game (here 100 bytes).
    Bytes start(8, 0);
    start.resize(108, 0x5A);
    write_all(file, start);
    world.attach(rec);
  }
  void TearDown() override { rec.close(); }
  testing_support::Temp_Dir temp;
  const fs::path& dir = temp.path();
  std::string file;
  KVO_Comm_Recorder rec;
  Toy_World world;
};

TEST_F(Recorder, AClosedRecordingHasItsHeaderAtHAndEveryRecordReadsBack) {
  ASSERT_EQ(rec.open_recording(file, 1, 2, 3, false), 1);
  EXPECT_EQ(at32(read_all(file), 0), -108) << "-H at position 0 while recording, so a dead program's recording is found";
  const uint8_t command[] = {3, 1, 2, 3, 4, 5};
  EXPECT_EQ(rec.write_world_step(100), 1);
  EXPECT_EQ(rec.write_view(1.5f, 2.5f, 2), 1);
  EXPECT_EQ(rec.write_command(command, sizeof command, 100), 1);
  EXPECT_EQ(rec.write_notice("@#2 hello", -1), 1);
  rec.close_recording();
  const Bytes b = read_all(file);
  EXPECT_EQ(at32(b, 0), 108);
  EXPECT_EQ(at32(b, 4), 0) << "no marker, no snapshot";
  // The last field: the log's length after the header, as closed.
  const int32_t header[7] = {3, 500, 1, 2, 3, 0, int32_t(b.size()) - 136};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(at32(b, 108 + 4 * size_t(i)), header[i]) << "field " << i;
  // The records follow the header: kind 2 then its step.
  EXPECT_EQ(at32(b, 136), 2);
  EXPECT_EQ(at32(b, 140), 100);
  // Writes after the close are refused as not recording.
  EXPECT_EQ(rec.write_world_step(100), KVO_Comm_Recorder::NOT_RECORDING);

  ASSERT_EQ(rec.open_replay(file), 1);
  EXPECT_EQ(rec.multiplayer, 1);
  EXPECT_EQ(rec.recorded_player, 2);
  EXPECT_EQ(rec.map_visibility, 3);
  std::vector<uint8_t> cmd;
  int32_t t = 0;
  uint32_t step = 0;
  EXPECT_EQ(rec.read_command(cmd, t), KVO_Comm_Recorder::OTHER_KIND) << "a step comes first";
  EXPECT_EQ(rec.read_world_step(step), 1);
  EXPECT_EQ(step, 100u);
  float x = 0, y = 0;
  int32_t who = 0;
  EXPECT_EQ(rec.read_view(x, y, who), 1);
  EXPECT_EQ(x, 1.5f);
  EXPECT_EQ(y, 2.5f);
  EXPECT_EQ(who, 2);
  EXPECT_EQ(rec.read_command(cmd, t), 1);
  EXPECT_EQ(cmd, Bytes(std::begin(command), std::end(command)));
  EXPECT_EQ(t, 100);
  EXPECT_EQ(rec.read_command(cmd, t), KVO_Comm_Recorder::OTHER_KIND);
  std::string text;
  int32_t value = 0;
  EXPECT_EQ(rec.read_notice(text, value), 1);
  EXPECT_EQ(text, "@#2 hello");
  EXPECT_EQ(value, -1);
  EXPECT_EQ(rec.read_world_step(step), 0) << "the end of the recording";
}

TEST_F(Recorder, RunningCountsThatSkipAValueAreASequenceError) {
  ASSERT_EQ(rec.open_recording(file, 0, 1, 0, true), 1);
  for (int i = 0; i < 3; ++i) rec.write_world_step(100);
  rec.close_recording();
  Bytes b = read_all(file);
  EXPECT_EQ(at32(b, 108 + 20), 1) << "the sequence flag";
  // Records of 9 bytes: kind, count, step.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(b[136 + 9 * size_t(i) + 4], i + 1);
  struct Case {
    uint8_t third_count;
    int third_read;
  } cases[] = {{3, 1}, {4, KVO_Comm_Recorder::SEQUENCE_ERROR}, {2, KVO_Comm_Recorder::SEQUENCE_ERROR}};
  for (const Case& c : cases) {
    b[136 + 18 + 4] = c.third_count;
    write_all(file, b);
    ASSERT_EQ(rec.open_replay(file), 1);
    uint32_t step = 0;
    EXPECT_EQ(rec.read_world_step(step), 1);
    EXPECT_EQ(rec.read_world_step(step), 1);
    EXPECT_EQ(rec.read_world_step(step), c.third_read) << int(c.third_count);
  }
}

TEST_F(Recorder, ACountOutOfOrderStillReadsItsRecordAndTheReplayGoesOn) {
  ASSERT_EQ(rec.open_recording(file, 0, 1, 0, true), 1);
  for (uint32_t i = 1; i <= 3; ++i) rec.write_world_step(100 * i);
  rec.close_recording();
  Bytes b = read_all(file);
  b[136 + 9 + 4] = 7;  // the second record's count
  write_all(file, b);
  ASSERT_EQ(rec.open_replay(file), 1);
  uint32_t step = 0;
  EXPECT_EQ(rec.read_world_step(step), 1);
  EXPECT_EQ(rec.read_world_step(step), KVO_Comm_Recorder::SEQUENCE_ERROR);
  EXPECT_EQ(step, 200u) << "the record is read whole";
  EXPECT_EQ(rec.take_problem(), KVO_Comm_Recorder::OUT_OF_ORDER);
  EXPECT_EQ(rec.read_world_step(step), KVO_Comm_Recorder::SEQUENCE_ERROR) << "8 was due after 7";
  EXPECT_EQ(step, 300u);
}

// Records of every kind in one step, each kind's byte changed or the file cut anywhere: the
// replay's readers stop without taking a bad record, and the replay's end says why.
TEST_F(Recorder, DamagedAndCutRecordingsSayHowTheyEnd) {
  ASSERT_EQ(rec.open_recording(file, 0, 1, 0, false), 1);
  const uint8_t command[] = {3, 1, 2, 3};
  rec.write_world_step(100);
  rec.write_view(1, 2, 1);
  rec.write_command(command, sizeof command, 100);
  rec.write_notice("@#1 hi", -1);
  rec.write_world_step(100);
  rec.write_view(1, 2, 1);
  rec.close_recording();
  const Bytes whole = read_all(file);
  // Record starts: step 136, view 144, command 160, notice 176, step 195, view 203; end 219.
  ASSERT_EQ(whole.size(), 219u);
  // One step as the world replays it: the step, the view, the check of the rest, the
  // commands and the notices; the steps run and how the replay ended.
  auto play = [&](const Bytes& b) {
    write_all(file, b);
    int steps = 0;
    if (rec.open_replay(file) != 1) return std::pair(-1, -1);
    for (int guard = 0; guard < 10; ++guard) {
      uint32_t step = 0;
      float x, y;
      int32_t who, t;
      std::vector<uint8_t> cmd;
      std::string text;
      if (rec.read_world_step(step) != 1 || rec.read_view(x, y, who) != 1 || !rec.step_is_whole()) break;
      ++steps;
      while (rec.read_command(cmd, t) == 1) {
      }
      int r;
      while ((r = rec.read_notice(text, t)) == 1) {
      }
      if (r != KVO_Comm_Recorder::OTHER_KIND) break;
    }
    return std::pair(steps, rec.replay_end());
  };
  EXPECT_EQ(play(whole), std::pair(2, int(KVO_Comm_Recorder::NO_PROBLEM)));
  for (size_t start : {136u, 144u, 160u, 176u, 195u, 203u}) {
    for (uint8_t kind : {0, 1, 2, 3, 4, 5, 0x7F}) {
      if (kind == whole[start]) continue;
      Bytes b = whole;
      b[start] = kind;
      const auto [steps, end] = play(b);
      EXPECT_LE(steps, start < 195 ? 1 : 2) << start << " made " << int(kind);
      EXPECT_NE(end, KVO_Comm_Recorder::NO_PROBLEM) << start << " made " << int(kind);
    }
  }
  for (size_t length = 136; length < whole.size(); ++length) {
    const auto [steps, end] = play(Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(length)));
    EXPECT_EQ(steps, length >= 199 ? 1 : 0) << length << ": a step runs once the next has begun";
    EXPECT_EQ(end, KVO_Comm_Recorder::CUT) << length;
  }
  // Never closed: -H at position 0 and no length; the same records end as cut.
  Bytes open = whole;
  put32(open, 0, -108);
  put32(open, 108 + 24, 0);
  EXPECT_EQ(play(open), std::pair(1, int(KVO_Comm_Recorder::CUT)));
}

TEST_F(Recorder, TheFiveHundredthStepIsCheckedAgainstTheWorld) {
  ASSERT_EQ(rec.open_recording(file, 0, 1, 0, false), 1);
  world.time = 77;
  for (int i = 0; i < 500; ++i) ASSERT_EQ(rec.write_world_step(100), 1);
  rec.close_recording();
  const Bytes b = read_all(file);
  // 500 step records of 8 bytes, then the checkpoint: 0, the sums, 0, the world time.
  const size_t cp = 136 + 500 * 8;
  ASSERT_EQ(b.size(), cp + 28);
  const int32_t fields[7] = {0, 0, 10, 20, 30, 0, 77};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(at32(b, cp + 4 * size_t(i)), fields[i]) << i;

  struct Case {
    int32_t sum0;
    uint32_t time;
    int last;
  } cases[] = {{10, 77u - 100u, 1}, {11, 77u - 100u, KVO_Comm_Recorder::CHECKPOINT_DIFFERS},
               {10, 78u - 100u, KVO_Comm_Recorder::CHECKPOINT_DIFFERS}};
  for (const Case& c : cases) {
    // The replaying world has not yet moved its clock by the last step: read_world_step
    // checks the time with the step added.
    world.sums[0] = c.sum0;
    world.time = c.time;
    ASSERT_EQ(rec.open_replay(file), 1);
    uint32_t step = 0;
    for (int i = 0; i < 499; ++i) ASSERT_EQ(rec.read_world_step(step), 1);
    EXPECT_EQ(rec.read_world_step(step), c.last) << c.sum0 << " " << c.time;
  }
}

TEST_F(Recorder, OlderHeaderFormsGiveTheFirstCheckpointAndIgnoreDifferences) {
  ASSERT_EQ(rec.open_recording(file, 0, 1, 0, false), 1);
  rec.close_recording();
  Bytes b = read_all(file);
  // Third field 3 (single player), one more field: 2 steps before the first checkpoint.
  put32(b, 108 + 8, 3);
  b.resize(136);
  Bytes extra(4);
  put32(extra, 0, 2);
  b.insert(b.end(), extra.begin(), extra.end());
  for (int i = 0; i < 2; ++i) {
    Bytes r(8);
    put32(r, 0, 2);
    put32(r, 4, 100);
    b.insert(b.end(), r.begin(), r.end());
  }
  Bytes cp(28, 0);
  put32(cp, 8, 999);   // a sum the world does not have
  b.insert(b.end(), cp.begin(), cp.end());
  write_all(file, b);
  for (bool dont_ignore : {false, true}) {
    ASSERT_EQ(rec.open_replay(file, dont_ignore), 1);
    EXPECT_EQ(rec.multiplayer, 0);
    uint32_t step = 0;
    EXPECT_EQ(rec.read_world_step(step), 1);
    EXPECT_EQ(rec.read_world_step(step), dont_ignore ? KVO_Comm_Recorder::CHECKPOINT_DIFFERS : 1);
  }
}

TEST_F(Recorder, DamagedRecordingsAreRefusedOrEndTheReplay) {
  ASSERT_EQ(rec.open_recording(file, 0, 1, 0, false), 1);
  const uint8_t command[] = {1, 2, 3, 4};
  rec.write_command(command, 4, 0);
  rec.write_notice("@#1 hi", -1);
  rec.close_recording();
  const Bytes good = read_all(file);
  // The command's length field at 140, the notice's length field at 136 + 16 + 8.
  struct Case {
    const char* what;
    size_t at;
    int32_t value;
    bool opens;
  } cases[] = {
      {"H past the end", 0, int32_t(good.size()), false},
      {"H before the start", 0, 4, false},
      {"H negative", 0, -5, false},
      {"first snapshot outside the file", 4, 1 << 30, false},
      {"first snapshot inside the start", 4, 8, false},
      {"command length past the end", 140, 1000, true},
      {"command length over 4000", 140, 4001, true},
      {"command length negative", 140, -1, true},
      {"notice length over the limit", 136 + 16 + 8, 1 << 28, true},
      {"checkpoint interval 0", 108 + 4, 0, false},
  };
  for (const Case& c : cases) {
    Bytes b = good;
    put32(b, c.at, c.value);
    write_all(file, b);
    const int opened = rec.open_replay(file);
    EXPECT_EQ(opened == 1, c.opens) << c.what;
    if (opened != 1) {
      EXPECT_EQ(rec.replaying, 0) << c.what;
      continue;
    }
    std::vector<uint8_t> cmd;
    int32_t t = 0;
    std::string text;
    int32_t v = 0;
    const int r = rec.read_command(cmd, t);
    const int n = r == 1 ? rec.read_notice(text, v) : 0;
    EXPECT_TRUE(r <= 0 || n <= 0) << c.what;
    EXPECT_LE(cmd.size(), 4000u);
  }
}

TEST_F(Recorder, SnapshotsAreLinkedInflateAndGoBackAndForward) {
  world.sums[0] = 1;
  ASSERT_EQ(rec.open_recording(file, 0, 1, 0, false), 1);
  rec.write_world_step(100);
  ASSERT_EQ(rec.write_snapshot(), 1);
  EXPECT_EQ(world.loads, 1) << "recording goes on from the snapshot as a replay loads it";
  rec.write_world_step(100);
  world.sums[0] = 2;
  ASSERT_EQ(rec.write_snapshot(), 1);
  world.sums[0] = 3;
  rec.write_world_step(100);
  rec.close_recording();

  const Bytes b = read_all(file);
  const int32_t first = at32(b, 4);
  ASSERT_GT(first, 136);
  const int32_t second = at32(b, size_t(first) + 4);
  ASSERT_GT(second, first);
  EXPECT_EQ(at32(b, size_t(second) + 4), 0) << "the chain ends";
  for (int32_t block : {first, second}) {
    const int32_t end = at32(b, size_t(block));
    ASSERT_GT(end, block + 8);
    ASSERT_LE(size_t(end), b.size());
    // zlib, as an independent reader, inflates the block's raw DEFLATE data.
    const Bytes out = testing_support::zlib_inflate_raw(b.data() + block + 8, size_t(end - block - 8));
    ASSERT_EQ(out.size(), 16u + 1000u) << block;
    EXPECT_EQ(at32(out, 0), block == first ? 1 : 2);
  }

  ASSERT_EQ(rec.open_replay(file), 1);
  ASSERT_EQ(rec.snapshots().size(), 2u);
  uint32_t step = 0;
  EXPECT_EQ(rec.read_world_step(step), 1);
  // The marker's snapshot is where the replay goes on.
  EXPECT_TRUE(rec.has_next_snapshot());
  EXPECT_FALSE(rec.has_previous_snapshot());
  ASSERT_EQ(rec.snapshot_forward(), 1);
  EXPECT_EQ(world.sums[0], 1);
  world.player = 4, world.vx = 9;
  ASSERT_EQ(rec.snapshot_forward(), 1);
  EXPECT_EQ(world.sums[0], 2);
  EXPECT_EQ(world.player, 4) << "the current player and its view stay";
  EXPECT_EQ(world.vx, 9);
  EXPECT_FALSE(rec.has_next_snapshot());
  EXPECT_EQ(rec.read_world_step(step), 1) << "the records after the second snapshot";
  EXPECT_EQ(rec.read_world_step(step), 0);
  ASSERT_TRUE(rec.has_previous_snapshot());
  ASSERT_EQ(rec.snapshot_back(), 1);
  EXPECT_EQ(world.sums[0], 1);
  ASSERT_EQ(rec.snapshot_forward(), 1);
  EXPECT_EQ(world.sums[0], 2) << "back then forward is the same state";
}

TEST_F(Recorder, ALoopingSnapshotChainIsRefused) {
  ASSERT_EQ(rec.open_recording(file, 0, 1, 0, false), 1);
  ASSERT_EQ(rec.write_snapshot(), 1);
  ASSERT_EQ(rec.write_snapshot(), 1);
  rec.close_recording();
  Bytes b = read_all(file);
  const int32_t first = at32(b, 4);
  const int32_t second = at32(b, size_t(first) + 4);
  ASSERT_EQ(rec.open_replay(file), 1);
  for (int32_t back_to : {first, second}) {
    Bytes c = b;
    put32(c, size_t(second) + 4, back_to);
    write_all(file, c);
    EXPECT_EQ(rec.open_replay(file), -1) << back_to;
  }
}

TEST_F(Recorder, AFileThatCannotBeOpenedIsNoRecording) {
  EXPECT_EQ(rec.open_recording((dir / "missing" / "x.mgx").string(), 0, 1, 0, false), 0);
  EXPECT_EQ(rec.recording, 0);
  EXPECT_EQ(rec.open_replay((dir / "missing.mgx").string()), -1);
  EXPECT_EQ(rec.replaying, 0);
  uint32_t step = 0;
  EXPECT_EQ(rec.read_world_step(step), KVO_Comm_Recorder::NOT_REPLAYING);
}

}  // namespace
