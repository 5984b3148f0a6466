// The game layer's error texts, class groups and screenshot throttle as tables, and the
// texts the program gives with the default strings.
#include <gtest/gtest.h>

#include <string>

#include "app/vorsk_game_errors.h"
#include "app/vorsk_unit_pairs.h"
#include "platform/clock.h"
#include "screens/tests/front_door_fixture.h"

TEST(Game_Errors, TextIdsByCategoryAndCode) {
  struct Case {
    int category, code, extra, id;
    bool formats;
  };
  const Case cases[] = {
      {105, 0, 0, 10231, false},  {105, 3, 0, 10233, false},  {105, 9, 0, 10231, false},   // 8 civilisations
      {102, 130, 7, 40075, true}, {102, 127, 0, 40072, true}, {102, 134, 0, 40079, true},
      {102, 1, 0, 4101, false},   {102, 16, 0, 4116, false},  {102, 17, 0, 0, false},
      {102, 21, 0, 40109, false}, {102, 35, 0, 4135, false},  {102, 78, 0, 40014, false},
      {102, 88, 0, 40024, false}, {102, 168, 0, 4145, false}, {102, 173, 0, 4146, false},
      {1, 101, 0, 2401, false},   {1, 106, 0, 2405, false},   {1, 5, 0, -1, false},
      {100, 16, 0, 4301, false},  {100, 9, 0, 4315, false},   {100, 5, 0, 0, false},
      {101, 4, 0, 4204, false},   {101, 5, 0, 0, false},
      {103, 1, 32, 3046, false},  {103, 1, 2, 3003, false},   {103, 1000, 0, 3010, false},
      {104, 11, 0, 4316, false},  {104, 5, 0, 4309, false},   {104, 12, 0, 0, false},
      {2, 7, 0, -1, false},       {0, 0, 0, -1, false},
  };
  for (const Case& c : cases) {
    const game_errors::Text_Ref r = game_errors::text_of(c.category, c.code, c.extra, 8);
    EXPECT_EQ(r.id, c.id) << c.category << "/" << c.code;
    EXPECT_EQ(r.formats_extra, c.formats) << c.category << "/" << c.code;
  }
}

TEST(Game_Errors, ClassGroupsAndTransformPairs) {
  const int groups[][2] = {{6, 10}, {7, 9}, {18, 9}, {11, 5}, {40, 5}, {33, 4}, {57, 7}, {59, 6},
                           {58, 8}, {53, 3}, {56, 2}, {50, 1}, {0, 0}, {19, 0}, {60, 0}};
  for (const auto& g : groups) EXPECT_EQ(game_errors::class_group(g[0]), g[1]) << g[0];
  // Both ways, and an unpaired id unchanged.
  EXPECT_EQ(convert_unit_id(180), 151);
  EXPECT_EQ(unconvert_unit_id(151), 180);
  EXPECT_EQ(convert_unit_id(1080), 1095);
  EXPECT_EQ(unconvert_unit_id(1095), 1080);
  EXPECT_EQ(convert_unit_id(151), 151);
  EXPECT_EQ(unconvert_unit_id(180), 180);
  EXPECT_EQ(convert_unit_id(12345), 12345);
}

TEST(Game_Errors, ScreenshotThrottle) {
  using game_errors::screenshot_allowed;
  EXPECT_TRUE(screenshot_allowed(true, 1000, 0, false));      // the first one
  EXPECT_FALSE(screenshot_allowed(true, 5999, 1000, true));   // within 5 s
  EXPECT_TRUE(screenshot_allowed(true, 6000, 1000, true));
  EXPECT_TRUE(screenshot_allowed(false, 1001, 1000, true));   // alone, no limit
  // The clock wraps: 5 s after a time just before the wrap is still counted right.
  EXPECT_FALSE(screenshot_allowed(true, 100, 0xFFFFFF00u, true));
  EXPECT_TRUE(screenshot_allowed(true, 5000, 0xFFFFFF00u, true));
}

// With the default strings: the program's own texts.
class Game_Error_Texts : public Front_Door {};

TEST_F(Game_Error_Texts, FormatsAndFallbacks) {
  ASSERT_TRUE(start());
  char buffer[256];
  char expected[256];
  game->get_error_text(102, 130, 7, buffer, sizeof buffer);
  game->copy_string(40075, expected, sizeof expected);
  ASSERT_NE(std::string(expected).find("%d"), std::string::npos);
  EXPECT_EQ(std::string(buffer).find("%d"), std::string::npos) << buffer;
  EXPECT_NE(std::string(buffer).find('7'), std::string::npos) << buffer;
  game->get_error_text(105, 0, 0, buffer, sizeof buffer);
  game->copy_string(10231, expected, sizeof expected);
  EXPECT_STREQ(buffer, expected);
  EXPECT_STRNE(buffer, "");
  // An unlisted code of a game category is an empty text, not the engine's.
  game->get_error_text(104, 99, 0, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "");
  // A multiplayer screenshot within 5 s of the last one gives event 151 and none is taken.
  game->set_multiplayer(1);
  game->screenshot_taken = true;
  const uint32_t soon = platform::time_ms() - 1000;
  game->last_mp_screenshot = soon;
  EXPECT_EQ(game->take_screenshot(), 0);
  EXPECT_EQ(game->last_mp_screenshot, soon);   // refused: the last one stays the last
  const uint32_t long_ago = platform::time_ms() - 6000;
  game->last_mp_screenshot = long_ago;
  game->take_screenshot();
  EXPECT_NE(game->last_mp_screenshot, long_ago);   // tried: this one is the last now
  game->set_multiplayer(0);
}
