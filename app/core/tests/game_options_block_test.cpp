// The 176-byte game options block: start values at their offsets and the receiving rules.
#include "app/core/game_options_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(GameOptionsBlock, StartValuesSitAtTheirOffsets) {
  game_options_block b;
  auto bytes = b.bytes();
  // Stops the test on a wrong size, because the checks below index the view up to offset 175.
  ASSERT_EQ(bytes.size(), 176u);
  // 2.0f and 1.5f little-endian.
  const std::uint8_t two[4] = {0x00, 0x00, 0x00, 0x40};
  const std::uint8_t one_and_half[4] = {0x00, 0x00, 0xc0, 0x3f};
  EXPECT_EQ(std::memcmp(&bytes[0], two, 4), 0);
  EXPECT_EQ(std::memcmp(&bytes[168], one_and_half, 4), 0);
  // Each pair is one byte. The two floats are compared as raw bytes above, so their offsets do not
  // appear here.
  struct { int offset; int value; } expected[] = {
      {4, 0},   {5, 0},   {133, 1}, {134, 0}, {135, 96}, {136, 96}, {137, 8}, {138, 0},
      {139, 2}, {140, 1}, {141, 1}, {142, 1}, {143, 4},  {144, 0},  {145, 0}, {153, 0},
      {154, 2}, {155, 0}, {156, 1}, {164, 1}, {165, 0},  {166, 0},  {167, 0}, {172, 0},
      {173, 0}, {175, 0},
  };
  for (auto e : expected) EXPECT_EQ(bytes[e.offset], e.value) << "offset " << e.offset;
}

TEST(GameOptionsBlock, ScenarioNameIsCutAt127) {
  game_options_block b;
  std::string longer(200, 'n');
  // Of the 200 characters 127 are kept, which with the terminator makes 128 bytes. SINGLE_PLAYER
  // starts at 1, so neither a stray 'n' nor a stray zero could land on it unnoticed.
  b.set_scenario_name(longer.c_str());
  EXPECT_EQ(std::strlen(b.scenario_name()), 127u);
  EXPECT_EQ(b.byte(game_options_block::SINGLE_PLAYER), 1);  // the next field is untouched
}

TEST(GameOptionsBlock, ReceivedBlockIsAppliedFieldByField) {
  game_options_block sender;
  sender.set_float(0, 7.25f);
  sender.set_byte(4, 1);  // scenario-game flag: not taken
  sender.set_scenario_name("Green Hills");
  sender.set_byte(133, 1);  // single-player flag is ignored: the multiplayer flag decides
  sender.set_byte(134, 1);
  // Writes 35 to 43, a different value per offset, so two swapped or shifted fields would show.
  for (int o = 135; o <= 143; ++o) sender.set_byte(o, std::uint8_t(o - 100));
  sender.set_byte(144, 1);  // cheat override: cleared on arrival
  for (int i = 0; i < 9; ++i) sender.set_byte(145 + i, std::uint8_t(2 * i + 1));
  sender.set_byte(154, 0);
  sender.set_byte(155, 1);
  for (int i = 0; i < 9; ++i) sender.set_byte(156 + i, std::uint8_t(i + 2));
  // 9 and 200 are both expected back as 1: the receiver reduces these two flags to 0 or 1.
  sender.set_byte(165, 9);
  sender.set_byte(166, 200);
  sender.set_float(168, 2.5f);
  sender.set_byte(172, 1);

  // A fresh block has 1 at offset 133 and the sender sends 1 too, so the 0 expected there can only
  // come from the multiplayer flag at 134.
  game_options_block r;
  ASSERT_TRUE(r.receive(sender.bytes()));
  EXPECT_EQ(r.get_float(0), 7.25f);
  EXPECT_EQ(r.byte(4), 0);
  EXPECT_STREQ(r.scenario_name(), "Green Hills");
  EXPECT_EQ(r.byte(133), 0);
  EXPECT_EQ(r.byte(134), 1);
  for (int o = 135; o <= 143; ++o) EXPECT_EQ(r.byte(o), o - 100);
  EXPECT_EQ(r.byte(144), 0);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(r.byte(145 + i), 2 * i + 1);
  EXPECT_EQ(r.byte(154), 0);
  EXPECT_EQ(r.byte(155), 1);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(r.byte(156 + i), i + 2);
  EXPECT_EQ(r.byte(165), 1);
  EXPECT_EQ(r.byte(166), 1);
  EXPECT_EQ(r.get_float(168), 2.5f);
  EXPECT_EQ(r.byte(172), 1);
}

TEST(GameOptionsBlock, ABlockOfAnotherLengthChangesNothing) {
  game_options_block r;
  std::vector<std::uint8_t> before(r.bytes().begin(), r.bytes().end());
  // Empty, one byte short, one byte long and far too short. 0xee equals none of the start values
  // listed in the first test, so a partial copy would show.
  for (std::size_t n : {0u, 175u, 177u, 59u}) {
    std::vector<std::uint8_t> junk(n, 0xee);
    EXPECT_FALSE(r.receive(junk));
    EXPECT_TRUE(std::equal(before.begin(), before.end(), r.bytes().begin()));
  }
}

TEST(GameOptionsBlock, VersionTexts) {
  EXPECT_STREQ(slot_version_text(0), "");
  EXPECT_STREQ(slot_version_text(1), "1.0");
  EXPECT_STREQ(slot_version_text(5), "1.0d");
  EXPECT_STREQ(slot_version_text(21), "1.4c");
  // 21 is the last number checked with a text of its own; 22 and 100 share the fallback.
  EXPECT_STREQ(slot_version_text(22), "1.X");
  EXPECT_STREQ(slot_version_text(100), "1.X");
}

}  // namespace
