// The environment store: case-insensitive keys, the built-in entry, the trace of a set, the
// flag queries, the expansion and the dump against a Python model of the hash.
#include "launcher/clt_env.h"
#include "launcher/clt_trace.h"
#include "testing/python_oracle.h"
#include "testing/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Collects the trace while alive.
struct Capture final : CltTraceSink {
  // Writes append and nothing clears the text, so a second comparison within one test has to
  // repeat the lines of the first.
  std::string text;
  void Write(const char* t) override { text += t; }
};

// The loop variable is unsigned so that a byte above 0x7F cannot become a negative index: 0xC9
// gives "c9", high digit first.
std::string hex(const std::string& s) {
  static const char digits[] = "0123456789abcdef";
  std::string h;
  for (unsigned char c : s) h += digits[c >> 4], h += digits[c & 15];
  return h;
}

}  // namespace

TEST(CltEnv, AFreshDumpHoldsTheBuiltInEntryAlone) {
  // A store of its own, because clt_SetEnvValue writes to the shared one, where entries of other
  // tests would show in the dump.
  const CltEnv fresh;
  EXPECT_EQ(std::string(fresh.Dump().c_str()), "__UNDEFINED: [Undefined]\n");
}

TEST(CltEnv, ABareSwitchIsPresentWithAnEmptyValue) {
  Capture trace;
  // The last argument is 0 for a switch without a value and 1 when a value comes with it. The
  // trace prints the key as it was passed, while lookups ignore case.
  clt_SetEnvValue("debug", "", 0);
  EXPECT_EQ(trace.text, "debug is empty.\n");
  // The query answers its second argument for a key that is present and 0 for one that is not, so
  // callers can combine the results as flags.
  EXPECT_EQ(clt_QueryEnvFlag("DEBUG", 10), 10u);
  EXPECT_EQ(clt_QueryEnvFlag("Debug", 4), 4u);
  EXPECT_EQ(clt_QueryEnvFlag("NOSUCHSWITCH", 4), 0u);
  CltString out("kept");
  // An empty value still counts as present: the call returns its third argument, 7, but leaves the
  // output string as it was.
  EXPECT_EQ(clt_GetEnvValue("DEBUG", out, 7), 7);
  EXPECT_EQ(out, "kept");
  EXPECT_EQ(clt_GetEnvValue("NOSUCHSWITCH", out, 7), 0);
  clt_SetEnvValue("Anchor", "Install", 1);
  EXPECT_EQ(trace.text, "debug is empty.\nAnchor is [Install]\n");
  EXPECT_EQ(clt_GetEnvValue("ANCHOR", out, 1), 1);
  EXPECT_EQ(out, "Install");
}

TEST(CltEnv, SettingAKeyTwiceKeepsOneEntryInItsFirstPlace) {
  clt_SetEnvValue("SourceDir", "C:\\first", 1);
  clt_SetEnvValue("AAA", "a", 1);
  clt_SetEnvValue("sourcedir", "D:\\second", 1);
  // The dump is a temporary, so its text is copied before the statement ends.
  const std::string dump = clt_DumpEnv().c_str();
  EXPECT_EQ(dump.find("SOURCEDIR: C:\\first"), std::string::npos);
  const auto at = dump.find("SOURCEDIR: D:\\second\n");
  // This has to stop the test: npos + 1 wraps to 0, and the next search would then start from the
  // beginning.
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(dump.find("SOURCEDIR", at + 1), std::string::npos);
  EXPECT_EQ(g_Env()["SOURCEDIR"], "D:\\second");
}

TEST(CltEnv, ExpansionTable) {
  clt_SetEnvValue("A", "1", 1);
  clt_SetEnvValue("B", "2", 1);
  clt_SetEnvValue("LauncherDir", "C:\\Games", 1);
  // A value that itself looks like a reference shows that expansion is a single pass: $[Holder]
  // gives the text $[A], not 1.
  clt_SetEnvValue("Holder", "$[A]", 1);
  // A $ that is not followed by [ is copied together with the character after it, so in "$$[A]"
  // the second $ opens no reference. A $ at the very end is dropped, and so is everything from a
  // $[ that is never closed. An empty key is looked up like any other and misses.
  struct Case {
    const char* text;
    const char* expanded;
  } cases[] = {
      {"$$[A]", "$$[A]"},
      {"US$ 5", "US$ 5"},
      {"tail $", "tail "},
      {"open $[x", "open "},
      {"$[A]$[B]", "12"},
      {"[$[Holder]]", "[$[A]]"},
      {"$[launcherdir]", "C:\\Games"},
      {"Comparing [$[LauncherDir]] and [$[Nothing]].", "Comparing [C:\\Games] and [[Undefined]]."},
      {"$[]", "[Undefined]"},
  };
  for (const Case& c : cases) EXPECT_EQ(std::string(clt_ExpandEnvString(c.text).c_str()), c.expanded) << c.text;
}

TEST(CltEnv, ExpansionIsCutAt1023Bytes) {
  clt_SetEnvValue("Long", std::string(900, 'v').c_str(), 1);
  // The two values make 1800 bytes and the plain tail 2000 more, so both kinds of text run past
  // the limit.
  const std::string text = "$[Long]$[Long]" + std::string(2000, 'k');
  EXPECT_EQ(clt_ExpandEnvString(text.c_str()).GetLength(), 1023);
  // The limit applies to the output, not to the key: 3000 key bytes shrink to the 11 bytes of the
  // answer for a miss.
  const std::string long_key = "$[" + std::string(3000, 'K') + "]";
  EXPECT_EQ(std::string(clt_ExpandEnvString(long_key.c_str()).c_str()), "[Undefined]");
}

TEST(CltEnv, UndefinedSetToAQuestionMarkAnswersEveryMiss) {
  // The answer for a miss is an ordinary entry of the store, so setting its key changes what every
  // later failed lookup returns.
  clt_SetEnvValue("__UNDEFINED", "?", 1);
  EXPECT_EQ(g_Env()["NEVERSET"], "?");
  EXPECT_EQ(std::string(clt_ExpandEnvString("<$[NeverSet]>").c_str()), "<?>");
  // The store is shared by the whole process, and other tests expect the built-in text.
  clt_SetEnvValue("__UNDEFINED", "[Undefined]", 1);
}

TEST(CltEnv, DumpFollowsTheBucketsOfAnIndependentModel) {
  // Keys that share buckets, bytes above 0x7F (signed in the hash) and lower case.
  const std::vector<std::pair<std::string, std::string>> sets = {
      {"ModuleFileName", "/x/skarn-launcher"}, {"ZZ", "1"}, {"\xC9T\xC9", "accent"}, {"\xFF\xFE", "high"},
      {"datadir", "C:\\Install"}, {"a", "2"}, {"DataDir", "again"}, {"B@", "3"}, {"key with blanks", ""}};
  testing_support::Temp_Dir dir;
  std::ofstream list(dir.str() + "/keys.txt", std::ios::binary);
  CltEnv env;
  for (auto& [k, v] : sets) {
    env.Set(k.c_str(), v.c_str());
    // The script gets the keys already upper-cased, so its model needs no case rules of its own.
    // DATADIR appears twice in the list, and the model has to replace the value as Set does.
    CltString upper(k.c_str());
    upper.MakeUpper();
    // Hex keeps blanks and high bytes from breaking the format of one pair to a line.
    list << hex(upper.c_str()) << " " << (v.empty() ? "" : hex(v)) << "\n";
  }
  // Closing flushes the list to disk before the script reads it.
  list.close();
  std::string expected;
  ASSERT_EQ(testing_support::run_python_oracle("launcher/tests/env_hash_oracle.py", dir.str() + "/keys.txt",
                                               dir.str(), expected),
            0)
      << expected;
  while (!expected.empty() && expected.back() == '\n') expected.pop_back();
  EXPECT_EQ(hex(env.Dump().c_str()), expected);
}

TEST(CltEnv, UpperCasingFollowsTheWesternCodePage) {
  // 0xE9 becomes 0xC9. Upper-casing a to z alone would leave it, and the lookup below would miss.
  clt_SetEnvValue("caf\xE9", "x", 1);
  EXPECT_EQ(g_Env()["CAF\xC9"], "x");
  // The byte is read as signed, so 0xFF enters the hash as -1 and not as 255.
  EXPECT_EQ(clt_EnvHash("\xFF"), std::uint32_t(-1));
}
