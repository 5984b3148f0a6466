// Scenario information of older versions, built by hand field by field: what each version
// holds and what the reader fills in for what it lacks.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/core/compressed_stream.h"
#include "app/core/field_bytes.h"
#include "scenario/vorsk_scenario.h"
#include "world/tests/services_game.h"

namespace {

namespace fs = std::filesystem;
using cs = compressed_stream;
using services_test::Services_Game;

// The bytes of an information record of version v, in the order the layout gives for it.
// Marker values: slot i active 1, human i % 2, civilisation 10 + i, AI type 2; start values
// 40 + k; names "P<i>"; embedded lengths 3 (build list) and texts "abc".
std::vector<uint8_t> build(float v, int32_t map_type, const std::string& file_name = "file") {
  std::vector<uint8_t> b;
  auto i32 = [&](int32_t x) { append_le32(b, uint32_t(x)); };
  auto f32 = [&](float x) {
    uint32_t u;
    std::memcpy(&u, &x, 4);
    append_le32(b, u);
  };
  auto i16 = [&](int16_t x) { append_le16(b, uint16_t(x)); };
  auto bytes = [&](const std::string& s) { b.insert(b.end(), s.begin(), s.end()); };
  auto fixed = [&](const std::string& s, size_t n) {
    std::string t = s;
    t.resize(n, '\0');
    bytes(t);
  };
  auto name = [&](const std::string& s) {
    i16(int16_t(s.size()));
    bytes(s);
  };
  auto message = [&](const std::string& s) {
    i16(int16_t(s.size() + 1));
    bytes(s);
    b.push_back(0);
  };
  const bool above_113 = v > 1.13f;
  f32(v);
  if (above_113)
    for (int i = 0; i < 16; ++i) fixed("P" + std::to_string(i), 256);
  if (v >= 1.16f)
    for (int i = 0; i < 16; ++i) i32(-1);
  if (above_113)
    for (int i = 0; i < 16; ++i) i32(1), i32(i % 2), i32(10 + i), i32(2);
  if (v >= 1.07f) b.push_back(1);
  i16(0), i16(0), f32(-1.0f);   // an empty timed script
  name(file_name);
  if (v >= 1.16f)
    for (int k = 0; k < 5; ++k) i32(-1);
  if (v >= 1.22f) i32(-1);
  message("instructions");
  if (v >= 1.11f)
    for (int k = 1; k <= 4; ++k) message("m" + std::to_string(k));
  if (v >= 1.22f) message("m5");
  for (int k = 0; k < 3; ++k) name("media");
  if (v >= 1.09f) name("pic");
  if (v >= 1.10f) i32(0), i32(0), i32(0), i16(1);   // an empty picture
  for (int k = 0; k < (v >= 1.08f ? 3 : 2); ++k)
    for (int i = 0; i < 16; ++i) name("f" + std::to_string(k));
  for (int i = 0; i < 16; ++i) {
    i32(3), i32(0);
    if (v >= 1.08f) i32(0);
    if (v >= 1.15f) bytes("abc");
  }
  if (v >= 1.20f)
    for (int i = 0; i < 16; ++i) b.push_back(2);
  if (v > 1.02f) i32(-99);
  // The game part.
  if (!above_113)
    for (int i = 0; i < 16; ++i) fixed("P" + std::to_string(i), 256);
  for (int i = 0; i < 16; ++i) {
    if (above_113) {
      for (int k = 0; k < 4; ++k) i32(40 + k);
      if (v >= 1.17f) i32(44), i32(45);
    } else {
      i32(1);
      for (int k = 0; k < 4; ++k) i32(40 + k);
      i32(i % 2), i32(10 + i), i32(2);
    }
  }
  if (v > 1.02f) i32(-99);
  for (int k = 0; k < 6; ++k) i32(k == 0 ? 1 : 0);
  i32(0);
  if (v >= 1.13f) i32(2), i32(500), i32(5000);
  for (int n = 0; n < 256; ++n) i32(3);
  for (int n = 0; n < 16 * 12 * 15; ++n) i32(0);
  if (v > 1.02f) i32(-99);
  for (int n = 0; n < 16; ++n) i32(0);
  if (v >= 1.18f) {
    for (int capacity : {30, 30, 20}) {
      for (int i = 0; i < 16; ++i) i32(0);
      for (int n = 0; n < 16 * capacity; ++n) i32(-1);
    }
  } else if (v > 1.03f) {
    for (int n = 0; n < 320; ++n) i32(0);
  }
  if (v > 1.04f) {
    i32(0);
    if (v >= 1.12f) i32(0), i32(0);
  }
  if (v > 1.05f)
    for (int i = 0; i < 16; ++i) i32(-1);
  if (v > 1.02f) i32(-99);
  if (v >= 1.19f) i32(7), i32(8);
  if (v >= 1.21f) i32(map_type);
  return b;
}

class Scenario_Versions : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!services_test::default_data_built()) GTEST_SKIP() << "the default data is not built";
    g = std::make_unique<Services_Game>(dir);
    ASSERT_TRUE(g->game->loaded);
  }
  std::unique_ptr<VORSK_Scenario> read(const std::vector<uint8_t>& bytes, int keep) {
    const fs::path file = dir.path() / "v.rec";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    compression_enabled = 0;
    const int h = cs::open_read(file.string());
    stream_read_failed = 0;
    auto s = std::make_unique<VORSK_Scenario>(h, &g->world(), keep);
    // The whole record was taken: nothing is left, and nothing was missing.
    uint8_t extra = 0;
    EXPECT_EQ(stream_read_failed, 0);
    cs::read(h, &extra, 1);
    EXPECT_EQ(stream_read_failed, 1) << "the record ends where the version says";
    cs::close(h);
    compression_enabled = 1;
    return s;
  }
  testing_support::Temp_Dir dir;
  std::unique_ptr<Services_Game> g;
};

TEST_F(Scenario_Versions, EachVersionHoldsItsFieldsAndDefaultsTheRest) {
  struct Case {
    float version;
    bool names_in_engine;
    bool texts;
    int32_t victory_type, value_a, value_b;
    int32_t start_4, start_5;
    uint8_t rules_choice;
    int32_t view_x;
  } cases[] = {
      {1.12f, false, false, 4, 900, 9000, 0, 0, 0, -1},
      {1.13f, false, false, 2, 500, 5000, 0, 0, 0, -1},
      {1.14f, true, false, 2, 500, 5000, 100, 0, 0, -1},
      {1.15f, true, true, 2, 500, 5000, 100, 0, 0, -1},
      {1.16f, true, true, 2, 500, 5000, 100, 0, 0, -1},
      {1.17f, true, true, 2, 500, 5000, 44, 45, 0, -1},
      {1.19f, true, true, 2, 500, 5000, 44, 45, 0, 7},
      {1.20f, true, true, 2, 500, 5000, 44, 45, 2, 7},
      {1.22f, true, true, 2, 500, 5000, 44, 45, 2, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    auto s = read(build(c.version, 3), 1);
    // Names and the per-slot table come from one part or the other, never lost.
    EXPECT_EQ(s->get_player_name(5), "P5");
    EXPECT_EQ(s->get_player_civilization(5), 15);
    EXPECT_EQ(s->get_player_is_human(5), 1);
    EXPECT_EQ(s->get_player_active(15), 1);
    EXPECT_EQ(s->get_start_value(3, 2), 42);
    EXPECT_EQ(s->get_start_value(3, 4), c.start_4);
    EXPECT_EQ(s->get_start_value(3, 5), c.start_5);
    EXPECT_EQ(s->get_victory_type(), c.victory_type);
    EXPECT_EQ(s->get_victory_value_a(), c.value_a);
    EXPECT_EQ(s->get_victory_value_b(), c.value_b);
    EXPECT_EQ(s->get_rules_choice(0), c.rules_choice);
    int32_t x = 0, y = 0;
    s->get_start_view(x, y);
    EXPECT_EQ(x, c.view_x);
    // The lengths are always kept; the texts exist from 1.15.
    EXPECT_EQ(s->get_embedded_length(KVO_Scenario::BUILD_LIST, 9), 3);
    EXPECT_EQ(bool(s->get_embedded_text(KVO_Scenario::BUILD_LIST, 9)), c.texts);
    EXPECT_EQ(s->get_message(4), "m4");
    EXPECT_EQ(s->get_message(5), c.version >= 1.22f ? "m5" : "");
  }
  // Before 1.11 the messages 1 to 4 are absent; before 1.08 the rule-set names and lengths.
  auto old = read(build(1.07f, 0), 1);
  EXPECT_EQ(old->get_message(0), "instructions");
  EXPECT_FALSE(old->has_message(1));
  EXPECT_EQ(old->get_file_kind_name(KVO_Scenario::RULES, 0), "RandomGame");
  EXPECT_EQ(old->get_embedded_length(KVO_Scenario::RULES, 0), 0);
}

// A stored name longer than its 224-byte field keeps 223 bytes; the rest is skipped, so the
// fields after it read as written.
TEST_F(Scenario_Versions, ALongNameKeepsItsFieldAndTheRestReads) {
  const std::string long_name = std::string(223, 'k') + std::string(77, 'x');
  auto s = read(build(1.22f, 0, long_name), 1);
  EXPECT_EQ(s->get_file_name(), std::string(223, 'k'));
  EXPECT_EQ(s->get_message(0), "instructions");
  EXPECT_EQ(s->get_start_value(3, 5), 45);
}

// Lengths kept without their texts (1.14) are written as none, so the file written holds
// exactly what its lengths promise and reads back whole.
TEST_F(Scenario_Versions, LengthsWithoutTextsAreWrittenAsNone) {
  auto s = read(build(1.14f, 0), 1);
  ASSERT_EQ(s->get_embedded_length(KVO_Scenario::BUILD_LIST, 0), 3);
  const fs::path file = dir.path() / "again.rec";
  compression_enabled = 0;
  const int h = cs::open_write(file.string());
  s->write(h);
  cs::close(h);
  compression_enabled = 1;
  std::ifstream in(file, std::ios::binary);
  auto again = read(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}), 1);
  EXPECT_EQ(again->get_embedded_length(KVO_Scenario::BUILD_LIST, 0), 0);
  EXPECT_EQ(again->get_message(4), "m4");
}

// From 1.21 the record carries the map type, which becomes the game's unless it is kept.
TEST_F(Scenario_Versions, TheMapTypeIsTakenUnlessKept) {
  VORSK_Game& game = *g->recorder;
  const struct {
    float version;
    int keep;
    int expected;
  } cases[] = {{1.21f, 0, 29}, {1.21f, 1, 14}, {1.20f, 0, 14}, {1.22f, 0, 29}};
  for (const auto& c : cases) {
    game.game_settings.set_map_type(14);
    read(build(c.version, 29), c.keep);
    EXPECT_EQ(game.get_map_type(), c.expected) << c.version << " " << c.keep;
  }
}

}  // namespace
