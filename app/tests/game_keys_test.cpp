// Key names and cheat words as tables.
#include <gtest/gtest.h>

#include <string>

#include "app/vorsk_game_keys.h"
#include "platform/input.h"

namespace {

// Strings are "<id>", except the modifiers, which are named.
game_keys::Names strings_only() {
  game_keys::Names n;
  n.text = [](int id) {
    if (id == 19700) return std::string("Ctrl-");
    if (id == 19701) return std::string("Alt-");
    if (id == 19702) return std::string("Shift-");
    return "<" + std::to_string(id) + ">";
  };
  return n;
}

}  // namespace

TEST(Game_Keys, NamesFromTheStringTable) {
  const game_keys::Names n = strings_only();
  struct Case {
    int key;
    bool ctrl, alt, shift;
    std::string name;
  };
  const Case cases[] = {
      {platform::VK_F10, false, false, false, ""},
      {platform::VK_F10, true, false, false, ""},   // no name, whatever the modifiers
      {'A', true, false, true, "Ctrl-Shift-A"},
      {'7', false, true, false, "Alt-7"},
      {0x3A, false, false, false, ""},   // a code without a key
      {platform::VK_F1, false, false, false, "<19545>"},
      {platform::VK_F9, false, false, false, "<19553>"},
      {platform::VK_F11, false, false, false, "<19555>"},
      {platform::VK_F24, false, false, false, "<19568>"},
      {platform::VK_NUMPAD9, false, false, false, "<19538>"},
      {platform::VK_OEM_3, true, true, true, "Ctrl-Alt-Shift-<19721>"},
      {255, false, false, false, "<19710>"},
      {platform::VK_ESCAPE, false, false, false, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(game_keys::key_name(c.key, c.ctrl, c.alt, c.shift, n), c.name) << c.key;
}

TEST(Game_Keys, PlatformNamesFallBackToTheStrings) {
  game_keys::Names n = strings_only();
  n.from_strings = false;
  n.platform_name = [](int key) -> std::string {
    if (key == platform::VK_MENU) return "";   // this keyboard has no name for Alt
    if (key == platform::VK_CONTROL) return "Strg";
    if (key == platform::VK_LEFT) return "Arrow Left";
    return "";
  };
  EXPECT_EQ(game_keys::key_name(platform::VK_LEFT, true, true, false, n), "Strg-Alt-Arrow Left");
  // Function keys and keys without a platform name take the table's.
  EXPECT_EQ(game_keys::key_name(platform::VK_F2, false, false, false, n), "<19546>");
  EXPECT_EQ(game_keys::key_name(platform::VK_HOME, false, false, false, n), "<19514>");
}

TEST(Game_Keys, CheatWords) {
  // Every word is found in its own line, upper or lower case, inside other text.
  EXPECT_EQ(game_keys::find_cheat("open skies", false), 114);
  EXPECT_EQ(game_keys::find_cheat("I say: FOOD FOR ME!", false), 102);
  EXPECT_EQ(game_keys::find_cheat("skarn loses", false), 123);
  EXPECT_EQ(game_keys::find_cheat("hello", false), 0);
  EXPECT_EQ(game_keys::find_cheat("", false), 0);
  EXPECT_EQ(game_keys::find_cheat(nullptr, false), 0);
  // Two words in one line: only the first tested.
  EXPECT_EQ(game_keys::find_cheat("ore for me and open skies", false), 114);
  EXPECT_EQ(game_keys::find_cheat("ore for me, nova for me", false), 103);
  // In a session only the seven shared ones.
  const char* all[] = {"open skies", "doom for all", "doom for one", "doom for two", "doom for three",
                       "doom for four", "doom for five", "doom for six", "doom for seven", "doom for eight",
                       "food for me", "nova for me",
                       "carbon for me", "ore for me", "give up", "no secrets", "night falls", "skarn wins",
                       "skarn loses"};
  std::vector<int> alone, session;
  for (const char* w : all) {
    alone.push_back(game_keys::find_cheat(w, false));
    if (int id = game_keys::find_cheat(w, true)) session.push_back(id);
  }
  EXPECT_EQ(alone, (std::vector<int>{114, 105, 106, 107, 108, 109, 110, 111, 112, 113, 102, 103, 101, 104, 119, 117,
                                     118, 122, 123}));
  EXPECT_EQ(session, (std::vector<int>{102, 103, 101, 104, 119, 117, 118}));
  EXPECT_EQ(game_keys::find_cheat("ore for me and open skies", true), 104);
}
