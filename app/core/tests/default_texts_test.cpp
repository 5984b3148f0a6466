// The default string table of the game folder: the texts the application object, the chat
// log and the hotkey table ask for are there, and none of them changes a default key.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "app/core/chat_log.h"
#include "app/core/vorsk_hotkey_table.h"
#include "platform/string_library.h"

namespace {

class Default_Texts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::ifstream in(SKARN_GAME_DIR "/language.str", std::ios::binary);
    ASSERT_TRUE(in) << "the build puts language.str into the game folder";
    std::stringstream all;
    all << in.rdbuf();
    std::vector<platform::String_Entry> entries;
    std::string why;
    ASSERT_TRUE(platform::parse_string_table(all.str(), entries, why)) << why;
    for (const auto& e : entries) table_[static_cast<int>(e.id)] = e.text;
  }

  static std::string text(int id) {
    auto it = table_.find(id);
    return it == table_.end() ? std::string() : it->second;
  }
  static KVO_Hotkey_Table::Text_Source source() { return [](int id) { return text(id); }; }

  static std::map<int, std::string> table_;
};
std::map<int, std::string> Default_Texts::table_;

TEST_F(Default_Texts, SetUpTextsArePresent) {
  for (int id : {2001, 2002, 2003, 2004, 2005, 2011, 2013, 2017, 9542})
    EXPECT_FALSE(text(id).empty()) << id;
  // Every font has a face and a size.
  for (int id = 110; id <= 209; id += 3) {
    EXPECT_FALSE(text(id).empty()) << id;
    EXPECT_GT(std::atoi(text(id + 1).c_str()), 0) << id + 1;
  }
}

TEST_F(Default_Texts, ChatPrefixesEndInABlank) {
  for (int id : {chat_log::PREFIX_SEMICOLON, chat_log::PREFIX_HASH, chat_log::PREFIX_STAR}) {
    const std::string t = text(id);
    ASSERT_GE(t.size(), 2u) << id;
    EXPECT_EQ(t.back(), ' ') << id;
  }
  EXPECT_NE(text(chat_log::PREFIX_SEMICOLON), text(chat_log::PREFIX_HASH));
  EXPECT_NE(text(chat_log::PREFIX_HASH), text(chat_log::PREFIX_STAR));
}

TEST_F(Default_Texts, EveryHotkeyGroupHasAName) {
  VORSK_Hotkey_Table t("", nullptr, source());
  ASSERT_EQ(t.get_group_count(), VORSK_Hotkey_Table::GROUP_COUNT);
  for (int g = 0; g < t.get_group_count(); ++g) {
    std::string name;
    EXPECT_TRUE(t.get_group_name(g, name)) << g;
    EXPECT_FALSE(name.empty()) << g;
  }
}

// The hotkey editor lists a command only when it has a description: every listed one has.
TEST_F(Default_Texts, EveryHotkeyCommandHasADescription) {
  VORSK_Hotkey_Table t("", nullptr, source());
  int described = 0;
  for (int g = 0; g < t.get_group_count(); ++g)
    for (int e = 0; e < t.get_entry_count(g); ++e) {
      if (t.get_entry_text_id(g, e) < 0) continue;
      std::string text;
      EXPECT_TRUE(t.get_entry_text(g, e, text) && !text.empty()) << g << "." << e;
      ++described;
    }
  EXPECT_GT(described, 100);
}

// A key text with words would make its first letter the default key: the shipped texts
// must leave every default exactly as the table lists it.
TEST_F(Default_Texts, ShippedTextsKeepEveryDefaultKey) {
  VORSK_Hotkey_Table shipped("", nullptr, source());
  VORSK_Hotkey_Table bare("", nullptr, [](int) { return std::string(); });
  for (int g = 0; g < bare.get_group_count(); ++g)
    for (int e = 0; e < bare.get_entry_count(g); ++e)
      EXPECT_EQ(shipped.get_key(g, e), bare.get_key(g, e)) << g << "." << e;
}

}  // namespace
