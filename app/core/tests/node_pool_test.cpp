// Node pool growth and reuse; heap-string slots.
#include "app/core/node_pool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

TEST(Node_Pool, FirstTakeMakesOneBlockAndGivesItsLastNode) {
  node_pool pool;
  // Nodes are 12 bytes, 256 to a block, with zero filling on. Setting up the pool allocates no
  // block; the first take does.
  ASSERT_TRUE(node_pool_init(pool, 12, 256, true));
  EXPECT_TRUE(pool.blocks.empty());
  EXPECT_EQ(pool.free_capacity, 0u);
  auto* first = static_cast<uint8_t*>(node_pool_take(pool));
  ASSERT_EQ(pool.blocks.size(), 1u);
  // Free nodes leave from the top of a stack, so the first one out is the highest in the block,
  // 255 * 12 = 3060 bytes in.
  EXPECT_EQ(first, pool.blocks[0].get() + 255 * 12);
  EXPECT_EQ(pool.free_capacity, 512u);
  for (int i = 0; i < 255; ++i) node_pool_take(pool);
  EXPECT_EQ(pool.blocks.size(), 1u) << "the next 255 takes allocate nothing";
  EXPECT_TRUE(pool.free_stack.empty());
}

TEST(Node_Pool, SixHundredTakenAndGivenBack) {
  node_pool pool;
  node_pool_init(pool, 12, 256, false);
  std::vector<void*> nodes;
  for (int i = 0; i < 600; ++i) nodes.push_back(node_pool_take(pool));
  // The set drops duplicates, so a size of 600 means no node was handed out twice.
  EXPECT_EQ(std::set<void*>(nodes.begin(), nodes.end()).size(), 600u);
  for (void* n : nodes) node_pool_give_back(pool, n);
  EXPECT_EQ(pool.blocks.size(), 3u);
  // Three blocks hold 3 * 256 = 768 nodes: the 600 given back plus 168 that were never taken.
  EXPECT_EQ(pool.free_stack.size(), 768u);
  EXPECT_GE(pool.free_capacity, 768u);
  // Given-back nodes come out again before any new block.
  for (int i = 0; i < 768; ++i) node_pool_take(pool);
  EXPECT_EQ(pool.blocks.size(), 3u);
}

TEST(Node_Pool, ZeroFillClearsReusedNodes) {
  node_pool pool;
  node_pool_init(pool, 16, 4, true);
  auto* n = static_cast<uint8_t*>(node_pool_take(pool));
  std::memset(n, 0xAB, 16);
  node_pool_give_back(pool, n);
  auto* again = static_cast<uint8_t*>(node_pool_take(pool));
  // The last node given back is the next one out, so this is the same memory that was filled with
  // 0xAB.
  EXPECT_EQ(again, n);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(again[i], 0);
  node_pool unset;
  // A pool that was never set up yields null instead of a block.
  EXPECT_EQ(node_pool_take(unset), nullptr);
}

TEST(String_Slots, ReplaceConcatAndUnderscores) {
  char* slot = nullptr;
  replace_string(slot, "first");
  EXPECT_STREQ(slot, "first");
  replace_string(slot, "second");
  EXPECT_STREQ(slot, "second");
  replace_string(slot, nullptr);
  EXPECT_EQ(slot, nullptr);
  // The slot is null at this point, and joining two empty strings must still produce a real empty
  // string, not null.
  replace_string_concat(slot, "", "");
  ASSERT_NE(slot, nullptr);
  EXPECT_STREQ(slot, "");
  replace_string_concat(slot, "abc", "def");
  EXPECT_STREQ(slot, "abcdef");
  // A null part counts as empty text.
  replace_string_concat(slot, nullptr, "x");
  EXPECT_STREQ(slot, "x");
  replace_string(slot, nullptr);
  // The text is edited in place, so it must be a writable array and not a string literal.
  char text[] = "a_b__c";
  underscores_to_spaces(text);
  EXPECT_STREQ(text, "a b  c");
  underscores_to_spaces(nullptr);
}

}  // namespace
