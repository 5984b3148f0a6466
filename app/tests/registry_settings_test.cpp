// The player settings in the registry: defaults when missing (-1), range checks, the
// detail level from the processor speed, and the values written back at shut-down.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "app/basegame.h"
#include "app/core/registry_key.h"
#include "platform/registry.h"
#include "testing/app_sandbox.h"

namespace {

// Stores chosen values in the registry, lets a basegame read them, and checks both the settings in
// memory and what the registry holds afterwards. The helpers go through platform::Registry_Key, so
// these checks do not depend on the registry_key class, which has its own test at the end. Player
// settings are kept in the current-user hive; processor speed, version and game path in the
// local-machine hive. The processor speed source is shared by the whole program, so the two tests
// that replace it put it back with nullptr.
constexpr const char* KEY = "Software\\Quorvane\\Thalorix Vesk\\1.0";

struct Stored {
  const char* name;
  std::uint32_t value;
};

std::optional<std::uint32_t> read_user(const char* name) {
  platform::Registry_Key k;
  if (!k.open(platform::Hive::current_user, KEY, false)) return std::nullopt;
  return k.read_dword(name);
}

// ASSERT_TRUE returns from this helper alone: a failed store marks the test as failed, but the
// calling test runs on.
void store_user(const char* name, std::uint32_t v) {
  platform::Registry_Key k;
  ASSERT_TRUE(k.open(platform::Hive::current_user, KEY));
  ASSERT_TRUE(k.write_dword(name, v));
}

void store_machine(const char* name, std::uint32_t v) {
  platform::Registry_Key k;
  ASSERT_TRUE(k.open(platform::Hive::local_machine, KEY));
  ASSERT_TRUE(k.write_dword(name, v));
}

double fixed_speed() { return 500.0; }

struct Setting_Case {
  Stored stored;        // name and value stored before start ("" for none)
  // The registry holds tenths: a stored 160 is read as 16.0, and the default 1.5 is written back
  // as 15.
  float game_speed;
  float mp_game_speed;
  // Counted from 0 here and from 1 in the registry: a stored 5 gives 4, and the default 3 is
  // written back as 4.
  int difficulty;
  int scroll_speed;
  int mouse_style;
  int rollover;
  // Values written back at shut-down.
  std::uint32_t out_game_speed, out_mp_speed, out_difficulty, out_scroll, out_mouse, out_rollover;
};

TEST(RegistrySettings, RangesDefaultsAndWriteBack) {
  // The rows probe both sides of the limits: 160 passes for the game speed and 161 gives the
  // default, while the multiplayer speed already ends at 20. A value out of range is replaced by
  // the default, not clamped, so 201 for the scroll speed gives 84 and not 200.
  const Setting_Case cases[] = {
      {{"", 0}, 1.5f, 1.5f, 3, 84, 2, 1, 15, 15, 4, 84, 2, 1},
      {{"Game Speed", 0}, 1.5f, 1.5f, 3, 84, 2, 1, 15, 15, 4, 84, 2, 1},
      {{"Game Speed", 161}, 1.5f, 1.5f, 3, 84, 2, 1, 15, 15, 4, 84, 2, 1},
      {{"Game Speed", 160}, 16.0f, 1.5f, 3, 84, 2, 1, 160, 15, 4, 84, 2, 1},
      {{"Game Speed", 0xFFFFFFFFu}, 1.5f, 1.5f, 3, 84, 2, 1, 15, 15, 4, 84, 2, 1},  // -1: missing
      {{"MP Game Speed", 20}, 1.5f, 2.0f, 3, 84, 2, 1, 15, 20, 4, 84, 2, 1},
      {{"MP Game Speed", 21}, 1.5f, 1.5f, 3, 84, 2, 1, 15, 15, 4, 84, 2, 1},
      {{"Difficulty", 1}, 1.5f, 1.5f, 0, 84, 2, 1, 15, 15, 1, 84, 2, 1},
      {{"Difficulty", 5}, 1.5f, 1.5f, 4, 84, 2, 1, 15, 15, 5, 84, 2, 1},
      {{"Difficulty", 6}, 1.5f, 1.5f, 3, 84, 2, 1, 15, 15, 4, 84, 2, 1},
      {{"Scroll Speed", 9}, 1.5f, 1.5f, 3, 84, 2, 1, 15, 15, 4, 84, 2, 1},
      {{"Scroll Speed", 10}, 1.5f, 1.5f, 3, 10, 2, 1, 15, 15, 4, 10, 2, 1},
      {{"Scroll Speed", 200}, 1.5f, 1.5f, 3, 200, 2, 1, 15, 15, 4, 200, 2, 1},
      {{"Scroll Speed", 201}, 1.5f, 1.5f, 3, 84, 2, 1, 15, 15, 4, 84, 2, 1},
      {{"Mouse Style", 1}, 1.5f, 1.5f, 3, 84, 1, 1, 15, 15, 4, 84, 1, 1},
      {{"Mouse Style", 3}, 1.5f, 1.5f, 3, 84, 2, 1, 15, 15, 4, 84, 2, 1},
      {{"Rollover Text", 2}, 1.5f, 1.5f, 3, 84, 2, 0, 15, 15, 4, 84, 2, 2},
      {{"Rollover Text", 7}, 1.5f, 1.5f, 3, 84, 2, 1, 15, 15, 4, 84, 2, 1},
  };
  set_processor_speed_source(fixed_speed);
  for (const Setting_Case& c : cases) {
    SCOPED_TRACE(std::string(c.stored.name) + " = " + std::to_string(c.stored.value));
    app_test::Sandbox box;
    if (*c.stored.name) store_user(c.stored.name, c.stored.value);
    program_info info;
    box.fill(info);
    {
      // Construction and read_registry_settings() run here, without setup(). The closing brace
      // destroys the game, which writes the settings back; the registry checks must come after it.
      auto game = std::make_unique<basegame>(&info, 0);
      ASSERT_EQ(game->get_error_code(), 0);
      game->read_registry_settings();
      EXPECT_EQ(game->get_game_speed(), c.game_speed);
      EXPECT_EQ(game->get_mp_game_speed(), c.mp_game_speed);
      EXPECT_EQ(game->difficulty, c.difficulty);
      EXPECT_EQ(info.scroll_speed, c.scroll_speed);
      // The default is halved, 84 to 42; 10 and 200 take effect as they are.
      EXPECT_EQ(info.scroll_speed_in_effect, c.scroll_speed == 84 ? 42 : c.scroll_speed);
      EXPECT_EQ(info.mouse_style, c.mouse_style);
      EXPECT_EQ(game->rollover_text, c.rollover);
    }
    EXPECT_EQ(read_user("Game Speed"), c.out_game_speed);
    EXPECT_EQ(read_user("MP Game Speed"), c.out_mp_speed);
    EXPECT_EQ(read_user("Difficulty"), c.out_difficulty);
    EXPECT_EQ(read_user("Scroll Speed"), c.out_scroll);
    EXPECT_EQ(read_user("Mouse Style"), c.out_mouse);
    EXPECT_EQ(read_user("Rollover Text"), c.out_rollover);
  }
  set_processor_speed_source(nullptr);
}

// A stored level wins over the processor speed: 3 stays 3 at speed 100. Without a stored level,
// 209 gives level 1, 210 and 309 give level 2, and 310 and the measured 500 give level 3.
struct Detail_Case {
  int stored_level;  // -1: missing
  int processor;     // -1: missing (then measured at 500 MHz and written)
  int level;
  int above_1;
  int written_processor;  // -1: not written
};

TEST(RegistrySettings, DetailLevelFromStoreOrProcessorSpeed) {
  const Detail_Case cases[] = {
      {0, -1, 0, 0, -1}, {2, -1, 2, 1, -1},  {3, 100, 3, 1, 100},
      {-1, 209, 1, 0, 209}, {-1, 210, 2, 1, 210}, {-1, 309, 2, 1, 309},
      {-1, 310, 3, 1, 310}, {-1, -1, 3, 1, 500},
  };
  set_processor_speed_source(fixed_speed);
  for (const Detail_Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stored_level) + "/" + std::to_string(c.processor));
    app_test::Sandbox box;
    if (c.stored_level >= 0) store_user("Graphics Detail Level", std::uint32_t(c.stored_level));
    if (c.processor >= 0) store_machine("Processor Speed", std::uint32_t(c.processor));
    program_info info;
    box.fill(info);
    {
      // The checks run while the game is alive, so the shut-down cannot be what stored the values.
      basegame game(&info, 0);
      game.read_registry_settings();
      EXPECT_EQ(current_detail_level, c.level);
      EXPECT_EQ(info.detail_level, c.level);
      EXPECT_EQ(detail_above_1, c.above_1);
      // A level chosen from the processor speed is stored at once.
      EXPECT_EQ(read_user("Graphics Detail Level"), std::uint32_t(c.level));
      platform::Registry_Key m;
      ASSERT_TRUE(m.open(platform::Hive::local_machine, KEY, false));
      auto speed = m.read_dword("Processor Speed");
      if (c.written_processor < 0) EXPECT_FALSE(speed.has_value());
      else EXPECT_EQ(speed, std::uint32_t(c.written_processor));
    }
  }
  set_processor_speed_source(nullptr);
}

// Construction alone must write these values: neither read_registry_settings() nor setup() is
// called, and the game is gone before the key is read.
TEST(RegistrySettings, ConstructionWritesTheInstallationValues) {
  app_test::Sandbox box;
  program_info info;
  box.fill(info);
  { basegame game(&info, 0); }
  platform::Registry_Key m;
  ASSERT_TRUE(m.open(platform::Hive::local_machine, KEY, false));
  EXPECT_EQ(m.read_string("Version"), std::string("0.8"));
  auto path = m.read_string("Game Path");
  ASSERT_TRUE(path.has_value());
  EXPECT_FALSE(path->empty());
  EXPECT_EQ(path->back(), '/');
}

TEST(RegistryKey, MissingReadsAsMinusOneOrNull) {
  app_test::Sandbox box;
  registry_key r(KEY);
  // The first argument picks the hive. -1 stands for a missing value, so a stored 0xFFFFFFFF
  // cannot be told from none.
  EXPECT_EQ(r.read_int(1, "Never Written"), -1);
  EXPECT_EQ(r.write_int(1, "Count", 5), 1);
  EXPECT_EQ(r.read_int(1, "Count"), 5);
  EXPECT_EQ(r.read_int(0, "Count"), -1);  // the two hives are apart
  EXPECT_EQ(r.read_string(1, "Name"), nullptr);
  EXPECT_EQ(r.write_string(0, "Name", "Quarry", 6), 1);
  EXPECT_STREQ(r.read_string(0, "Name"), "Quarry");
  EXPECT_EQ(r.read_string(1, "Name"), nullptr);
  std::string long_text(300, 'z');
  EXPECT_EQ(r.write_string(1, "Long", long_text.c_str(), 300), 1);
  EXPECT_EQ(r.read_string(1, "Long"), nullptr);  // too long for the buffer: missing
  std::string fits(255, 'y');
  EXPECT_EQ(r.write_string(1, "Fits", fits.c_str(), 255), 1);
  EXPECT_EQ(std::string(r.read_string(1, "Fits")), fits);
  EXPECT_EQ(r.write_string(1, "Cut", "abcdef", 3), 1);  // the given length is written
  EXPECT_STREQ(r.read_string(1, "Cut"), "abc");
  r.close();
  // A closed key fails softly: the 5 stored under "Count" now reads as -1, and the write reports 0
  // where it gave 1 before.
  EXPECT_EQ(r.read_int(1, "Count"), -1);
  EXPECT_EQ(r.write_int(1, "Count", 6), 0);
}

}  // namespace
