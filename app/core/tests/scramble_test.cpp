// The string scrambler's counting and copying rules.
#include "app/core/scramble.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The returned pointer is the terminator's position, so subtracting out gives the output length. A
// code from 'A' to '_' takes two bytes and other bytes are copied as one. A pair may end one byte
// past the count, so a buffer needs the count plus two bytes: a count of 1 fills out[0] to out[2].
TEST(Scramble, CountsAndCopies) {
  char out[600];
  EXPECT_EQ(scramble("", out, 512), out);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(scramble("lower case 123 {|}~", out, 512) - out, 19);
  EXPECT_STREQ(out, "lower case 123 {|}~");
  std::string caps(300, 'Q');
  char* end = scramble(caps.c_str(), out, 512);
  EXPECT_EQ(end - out, 512) << "256 letters scrambled";
  EXPECT_EQ(*end, 0);
  end = scramble("AB", out, 1);
  EXPECT_EQ(end - out, 2) << "one pair, ending one byte past the count";
  EXPECT_EQ(out[2], 0);
  const char high[] = {'\xC4', 'A', '\xFF', 0};
  end = scramble(high, out, 10);
  EXPECT_EQ(end - out, 4) << "bytes of 128 and above are copied";
  EXPECT_EQ(out[0], '\xC4');
  EXPECT_EQ(out[3], '\xFF');
}

TEST(Scramble, EveryCodeGivesItsOwnPairWithoutTerminators) {
  std::set<std::string> pairs;
  for (char c = 'A'; c <= '_'; ++c) {
    char in[2] = {c, 0}, out[4];
    ASSERT_EQ(scramble(in, out, 2) - out, 2);
    EXPECT_NE(out[0], 0);
    EXPECT_NE(out[1], 0);
    pairs.insert(std::string(out, 2));
  }
  // Codes 65 to 95 make 31 entries, so no two codes share a pair.
  EXPECT_EQ(pairs.size(), 31u);
  // Fixed for good: the program's stored words depend on it.
  char out[16];
  scramble("AZ_", out, 10);
  EXPECT_STREQ(out, "z6bbgj");
}

}  // namespace
