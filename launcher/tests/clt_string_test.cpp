// The framework string: buffer reuse and sharing, locked buffers, format, left/mid/find and
// keyword values.
#include "launcher/clt_string.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(CltString, AssignReusesAnUnsharedBufferThatIsLargeEnough) {
  CltString s("a longer text");
  // The address of the data block shows whether an assignment wrote in place or moved to another
  // buffer.
  const CltStringData* before = s.Data();
  s = "short";
  EXPECT_EQ(s.Data(), before);
  EXPECT_STREQ(s.c_str(), "short");
  EXPECT_EQ(s.GetLength(), 5);
  s = "a text longer than the buffer ever was";
  EXPECT_NE(s.Data(), before);
}

TEST(CltString, AssignToASharedStringLeavesTheOtherSharerUnchanged) {
  CltString a("first");
  // Copying adds a reference to the same data and copies no text, so a write through either string
  // has to detach first.
  CltString b(a);
  ASSERT_EQ(a.Data(), b.Data());
  EXPECT_EQ(a.Data()->m_nRefs, 2);
  // The text would fit the buffer, but it is shared, so b takes a new one and gives up its
  // reference. That leaves a with a count of 1.
  b = "other";
  EXPECT_STREQ(a.c_str(), "first");
  EXPECT_STREQ(b.c_str(), "other");
  EXPECT_EQ(a.Data()->m_nRefs, 1);
}

TEST(CltString, ACopyTakenWhileTheBufferIsOutHasItsOwnText) {
  CltString s("abc");
  // From here until ReleaseBuffer the caller may write through p at any time, so the buffer must
  // not be shared and a copy gets its own. Eight bytes hold "written" and its terminator.
  char* p = s.GetBuffer(8);
  CltString copy(s);
  EXPECT_NE(copy.Data(), s.Data());
  std::strcpy(p, "written");
  // The length is taken from the terminator, since the string cannot know what was written through
  // the pointer.
  s.ReleaseBuffer();
  EXPECT_STREQ(copy.c_str(), "abc");
  EXPECT_STREQ(s.c_str(), "written");
  EXPECT_EQ(s.GetLength(), 7);
  // Unlocked again, copies share.
  CltString shared(s);
  EXPECT_EQ(shared.Data(), s.Data());
}

TEST(CltString, GetBufferKeepsTheTextCutToItsSize) {
  CltString s("abcdef");
  // The cut takes effect at once: the length is 3 before the buffer is released.
  s.GetBuffer(3);
  EXPECT_EQ(s.GetLength(), 3);
  s.ReleaseBuffer();
  EXPECT_STREQ(s.c_str(), "abc");
}

TEST(CltString, WrappedLiteralsAreCopiedBeforeAnyWrite) {
  static const char constant[] = "constant";
  // Wrap points at the caller's array without copying it, so the array must outlive the string.
  CltString w = CltString::Wrap(constant);
  EXPECT_EQ(w.c_str(), constant);
  // A capacity of 0 means that no text ever fits in place, which sends every assignment to a new
  // buffer.
  EXPECT_EQ(w.Data()->m_nCapacity, 0u);
  w.MakeUpper();
  EXPECT_STREQ(w.c_str(), "CONSTANT");
  EXPECT_STREQ(constant, "constant");
  CltString v = CltString::Wrap(constant);
  v = "x";  // capacity 0: never written in place
  EXPECT_STREQ(constant, "constant");
}

TEST(CltString, FormatGivesTheFormattedLengthAndCutsAt1024) {
  CltString s;
  s.Format("%d items", 3);
  EXPECT_EQ(s.GetLength(), 7);
  EXPECT_STREQ(s.c_str(), "3 items");
  const std::string big(3000, 'x');
  s.Format("%s", big.c_str());
  // Longer output is cut without an error, so a caller that needs more must build the text another
  // way.
  EXPECT_EQ(s.GetLength(), 1024);
}

TEST(CltString, LeftAndMid) {
  const CltString abc("abc");
  // A negative count, or one that covers the whole text, returns a string sharing the same data; a
  // real cut makes new data.
  EXPECT_EQ(abc.Left(-1).Data(), abc.Data());
  EXPECT_EQ(abc.Left(3).Data(), abc.Data());
  EXPECT_EQ(abc.Left(2), "ab");
  EXPECT_NE(abc.Left(2).Data(), abc.Data());
  // A count of -1 means up to the end, and one that is too large is limited to what is left: from
  // position 1, a count of 5 gives 2 characters.
  EXPECT_EQ(abc.Mid(1, -1), "bc");
  EXPECT_EQ(abc.Mid(1, 5), "bc");
  EXPECT_EQ(abc.Mid(1, 1), "b");
}

TEST(CltString, FindReverseFindAndKeywordValues) {
  EXPECT_EQ(CltString().Find('a'), -1);
  EXPECT_EQ(CltString("").ReverseFind('a'), -1);
  EXPECT_EQ(CltString("a\\b\\c").Find('\\'), 1);
  EXPECT_EQ(CltString("a\\b\\c").ReverseFind('\\'), 3);
  struct Case {
    const char* keyword;
    const char* value;
  } cases[] = {{"$Modtime: 9/14/01 2:15p $", "9/14/01 2:15p"}, {"$Revision: 105 $", "105"}, {"$Version: 3 $", "3"}};
  // The value starts after the first colon and its blank and ends before the closing blank and $.
  // The second colon, in 2:15p, belongs to the value.
  for (const Case& c : cases) EXPECT_EQ(CltString(c.keyword).KeywordValue(), c.value) << c.keyword;
}

TEST(CltString, AppendAndConcatenate) {
  CltString a("ab");
  const CltStringData* before = a.Data();
  // Appending nothing keeps the same buffer, so no copy is made.
  a += CltString();
  EXPECT_EQ(a.Data(), before);
  a += "cd";
  EXPECT_EQ(a, "abcd");
  // Concatenation builds a new string and leaves a unchanged, as the next line relies on.
  EXPECT_EQ("x" + a + "y", "xabcdy");
  EXPECT_EQ(a + CltString("!"), "abcd!");
}
