// The default world's text sources (data-src/world/) read by the game's own readers.
#include <gtest/gtest.h>

#include "world/vorsk_research.h"
#include "world/vorsk_tech_tree.h"
#include "world/world_text_report.h"

namespace {

std::string source(const char* name) { return std::string(SKARN_SOURCE_DIR) + "/data-src/world/" + name; }

TEST(Default_World, ResearchAndTreeSourcesRead) {
  World_Text_Report report;
  VORSK_Research_List list;
  ASSERT_TRUE(list.load_text(source("vk_rsch.txt"), &report)) << report.errors.at(0);
  ASSERT_GE(list.count(), 4);
  const auto* dawn = list.get(0);
  EXPECT_EQ(dawn->research_time, 0);
  EXPECT_EQ(dawn->required_count, 0);
  EXPECT_EQ(list.get(1)->location, 109);
  EXPECT_EQ(list.get(2)->location, 109);
  EXPECT_GT(list.get(3)->research_time, 0) << "the last age never completes by itself";

  VORSK_Tech_Tree tree;
  ASSERT_TRUE(tree.load_text(source("vk_tree.txt"), &report, nullptr)) << report.errors.at(0);
  EXPECT_LE(tree.ages.size(), 4u);
  EXPECT_NE(tree.find_building(109), nullptr);
  EXPECT_NE(tree.find_unit(83), nullptr);
  // Every research node names a research of the list, every unit a building of the tree.
  for (const auto& r : tree.researches) EXPECT_TRUE(list.valid(r.id)) << r.id;
  for (const auto& u : tree.units) EXPECT_NE(tree.find_building(u.building), nullptr) << u.id;
}

}  // namespace
