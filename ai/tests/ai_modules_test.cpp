// The main decision AI's nine modules: their ids and names in member order, each with its
// player and a way back to the AI; logging starts off.
#include <gtest/gtest.h>

#include <string>

#include "ai/vorsk_main_decision_ai.h"

namespace {

TEST(AI_Modules, NineMembersInOrderWithTheirIdsNamesAndPlayer) {
  VORSK_Main_Decision_AI ai(0, 4, "Ulla", nullptr, "", "", "");
  const std::pair<int32_t, const char*> expected[] = {{1001, "Build AI"},    {1002, "ConAI"},      {1003, "Diplomacy AI"},
                                                      {1004, "Emotional AI"}, {1005, "InfAI"},      {1007, "Resource AI"},
                                                      {1008, "Strategy AI"}, {1009, "TacAI"},      {1010, "Trade AI"}};
  const auto members = ai.members();
  for (size_t i = 0; i < members.size(); ++i) {
    EXPECT_EQ(members[i]->id, expected[i].first) << i;
    EXPECT_EQ(members[i]->name, expected[i].second) << i;
    EXPECT_EQ(members[i]->player_number, 4) << i;
    EXPECT_EQ(members[i]->player_name, "Ulla") << i;
    EXPECT_EQ(members[i]->main_ai, &ai) << i;
    EXPECT_EQ(members[i]->is_logging(), 0) << i;
    EXPECT_EQ(members[i]->status(), 0) << i;
  }
  EXPECT_EQ(members[7], &ai.tactical_ai);
  KVO_AI_Module unnamed(1000, std::string(80, 'x').c_str(), 1);
  EXPECT_EQ(unnamed.name.size(), 63u);
  EXPECT_EQ(unnamed.player_name, "Unknown");
}

}  // namespace
