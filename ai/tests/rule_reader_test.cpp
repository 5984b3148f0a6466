// The rule-script reader: one table of scripts (each a set of in-memory files) to the rules
// they give or to the first error (code, file, line, word); random loads by the number
// drawn; unit names by civilisation style; the symbol table's buckets against a Python model.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ai/kvo_rule_constants.h"
#include "ai/kvo_rule_reader.h"
#include "app/core/random.h"
#include "testing/python_oracle.h"
#include "ai/tests/rule_test_fixture.h"
#include "testing/temp_dir.h"

namespace {

using rule_test::Files;
using rule_test::Reader_Fixture;

// A seed whose first draw makes load-random's number r.
uint32_t seed_for(int32_t r) {
  // The seeds are tried in order from 1, so a given r yields the same seed each time. The loop has
  // no other exit: a remainder by 100 plus 1 cannot pass 100, so an r of 101 would never be
  // matched.
  for (uint32_t s = 1;; ++s) {
    skarn_srand(s);
    // This test draw uses up the number. The caller must seed again with the returned value before
    // reading, or the reader gets the second draw.
    if (skarn_rand() % 100 + 1 == r) return s;
  }
}

// A count of zero or less gives an empty string.
std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// One row of the table. Reading starts at the file "top" in each row. The default arguments
// describe success, so such a row ends after its dump. A line of -1 is also what errors about a
// whole file expect, such as OPEN_FAILED and NO_RULES.
struct Case {
  Case(const char* what, Files files, std::string dump, int32_t code = KVO_Rule_Reader::NO_ERROR,
       std::string file = {}, int32_t line = -1, std::string word = {})
      : what(what), files(std::move(files)), dump(std::move(dump)), code(code), file(std::move(file)), line(line),
        word(std::move(word)) {}
  // A plain pointer to a literal, so comparing its text needs a std::string on one side.
  const char* what;
  Files files;
  std::string dump;   // the rules stored, also those before an error
  int32_t code;
  std::string file;
  int32_t line;
  std::string word;
};

// Text of file f<depth> in a chain of loads: chain(3) is the content of f3 and loads f4.
std::string chain(int depth) {
  return "(load \"f" + std::to_string(depth + 1) + "\")\n";
}

TEST(Rule_Reader, ScriptsGiveTheirRulesOrTheirFirstError) {
  using R = KVO_Rule_Reader;
  // A chain in which top loads f1, f1 to f10 each load the next, and f11 holds a rule.
  Files deep;
  for (int i = 1; i <= 11; ++i) deep["f" + std::to_string(i)] = i < 11 ? chain(i) : "(defrule (true) => (do-nothing))";
  // Top stores a rule of its own before the load, so the dump still shows rule 0 when the chain
  // below it fails.
  deep["top"] = "(defrule (true) => (do-nothing))\n(load \"f1\")\n";
  // Cut to the limit: f9 now holds a rule instead of a load, so top and f1 to f9 make ten open
  // files. f10 stays in the map but is not reached. In the uncut chain f9's load of f10 would be
  // the eleventh, so the error stands in f9 with the word f10.
  Files deep_enough = deep;
  deep_enough.erase("f11");
  deep_enough["f9"] = "(defrule (true) => (do-nothing))";
  const std::string nested = repeat("#load-if-defined X\n", 50);
  const std::string long_rule = "(defrule (true) => (set 1 2))";
  const std::string line_255 = long_rule + std::string(255 - long_rule.size(), ' ');
  // In a dump, F is a fact and A an action with their arguments in brackets, S and L are
  // operators, and N is the count of a list operator. Group -1 means the rule has no group name;
  // named groups are numbered by first appearance. The length limit counts every item: S7, N21, 21
  // facts and one action are 24, so a list of 22 facts makes the 25th.
  const Case cases[] = {
      {"one fact, one action", {{"top", "(defrule (true) => (do-nothing))"}}, "0 group -1: F0 => A0\n"},
      {"words, numbers and a text", {{"top", "(defrule (value +5 -3)(false) => (chat \"hi there\") (set sn-blot-size food))"}},
       "0 group -1: F2(5,-3) F1 => A1(0) A2(136,0)\n"},
      {"operators in prefix order",
       {{"top", "(defrule (or-list 3 (true) (false) (not (false))) (and (true) (false)) => (do-nothing))"}},
       "0 group -1: S8 N3 F0 F1 L0 F1 L1 F0 F1 => A0\n"},
      {"groups: a name runs into its first condition",
       {{"top", "(defrule alpha true) => (do-nothing))\n(defrule beta value 1 2) => (do-nothing))\n"
                "(defrule alpha false) => (do-nothing))"}},
       "0 group 0: F0 => A0\n1 group 1: F2(1,2) => A0\n2 group 0: F1 => A0\n"},
      {"24 elements", {{"top", "(defrule (and-list 21" + repeat(" (true)", 21) + ") => (do-nothing))"}},
       "0 group -1: S7 N21" + repeat(" F0", 21) + " => A0\n"},
      {"the 25th element", {{"top", "(defrule (and-list 22" + repeat(" (true)", 22) + ") => (do-nothing))"}}, "",
       R::RULE_TOO_LONG, "top", 1},
      {"numbers beyond 32 bits are clamped", {{"top", "(defrule (value 99999999999 -99999999999) => (do-nothing))"}},
       "0 group -1: F2(2147483647,-2147483648) => A0\n"},
      {"constants of the set before the shared ones",
       {{"top", "(defconst food 7)\n(defconst food 7)\n(defrule (true) => (set food carbon))"}},
       "0 group -1: F0 => A2(7,1)\n"},
      {"a constant changed", {{"top", "(defconst c 7)\n(defconst c 8)\n(defrule (true) => (do-nothing))"}}, "",
       R::CONSTANT_DEFINED, "top", 2, "c"},
      {"the only rule in a false branch",
       {{"top", "#load-if-defined NOPE\n(defrule (true) => (do-nothing))\n#end-if\n"}}, ""},
      {"else turns a branch", {{"top", "#load-if-not-defined NOPE\n(defrule (true) => (do-nothing))\n#else\n"
                                       "(defrule (false) => (do-nothing))\n#end-if\n"}},
       "0 group -1: F0 => A0\n"},
      {"#else at the top", {{"top", "#else\n"}}, "", R::UNEXPECTED_ELSE, "top", 1},
      {"#end-if at the top", {{"top", "\n#end-if\n"}}, "", R::UNEXPECTED_END_IF, "top", 2},
      {"a file ends inside a branch", {{"top", "#load-if-defined X\n(defrule (true) => (do-nothing))\n"}}, "",
       R::MISSING_END_IF, "top", 2},
      {"fifty branches deep", {{"top", nested + "(defrule (true) => (do-nothing))\n" + repeat("#end-if\n", 50)}}, ""},
      {"the 51st branch", {{"top", nested + "#load-if-defined X\n"}}, "", R::NESTING_TOO_DEEP, "top", 51},
      {"an unclosed quote", {{"top", "(defrule (true)\n=> (chat \"hi\n))"}}, "", R::MISSING_QUOTE, "top", 2},
      {"a count that is no number", {{"top", "(defrule (and-list x (true)) => (do-nothing))"}}, "", R::NO_ERROR, "",
       -1},
      {"no such file", {}, "", R::OPEN_FAILED, "top", -1},
      {"no rules", {{"top", "; nothing\n(defconst a 1)\n"}}, "", R::NO_RULES, "top", -1},
      {"an error in a loaded file names it", {{"top", "(load \"inner\")\n"}, {"inner", "\n\n (bogus 1)"}}, "",
       R::INVALID_KEYWORD, "inner", 3, "bogus"},
      {"loads read in a false branch store nothing",
       {{"top", "#load-if-defined NOPE\n(load \"inner\")\n#end-if\n"}, {"inner", "(defrule (true) => (do-nothing))"}},
       ""},
      {"a file that loads itself", {{"top", "(load \"top\")"}}, "", R::UNDOCUMENTED, "top", -1, "top"},
      {"a file loaded while it is read", {{"top", "(load \"a\")"}, {"a", "(load \"top\")"}}, "", R::UNDOCUMENTED,
       "a", -1, "top"},
      {"ten files deep", deep_enough, "0 group -1: F0 => A0\n1 group -1: F0 => A0\n"},
      {"eleven files deep", deep, "0 group -1: F0 => A0\n", R::UNDOCUMENTED, "f9", -1, "f10"},
      {"a group name followed by a parenthesis", {{"top", "(defrule alpha (true) => (do-nothing))"}}, "",
       R::MISSING_IDENTIFIER, "top", 1},
      {"a name with a folder", {{"top", "(load \"../x\")"}, {"../x", "(defrule (true) => (do-nothing))"}}, "",
       R::OPEN_FAILED, "../x", -1, "../x"},
      {"a name with a slash", {{"top", "(load \"sub/x\")"}}, "", R::OPEN_FAILED, "sub/x", -1, "sub/x"},
      {"255 characters", {{"top", line_255}}, "0 group -1: F0 => A2(1,2)\n"},
      {"256 characters", {{"top", "\n" + line_255 + " "}}, "", R::READ_FAILED, "top", 2},
      {"an unknown fact", {{"top", "(defrule (sunny) => (do-nothing))"}}, "", R::INVALID_IDENTIFIER, "top", 1,
       "sunny"},
      {"an unknown constant", {{"top", "(defrule (value a 1) => (do-nothing))"}}, "", R::INVALID_IDENTIFIER, "top",
       1, "a"},
      {"no arrow", {{"top", "(defrule (true) -> (do-nothing))"}}, "", R::MISSING_ARROW, "top", 1},
      {"no actions", {{"top", "(defrule (true) => )"}}, "", R::MISSING_RHS, "top", 1},
      {"no opening parenthesis", {{"top", "\"x\""}}, "", R::MISSING_OPEN, "top", 1},
      {"a rule that starts with a number", {{"top", "(defrule 5 (true) => (do-nothing))"}}, "", R::MISSING_LHS, "top",
       1},
      {"a directive that is none", {{"top", "#include x"}}, "", R::INVALID_DIRECTIVE, "top", 1, "#include"},
      {"a load without a quoted name", {{"top", "(load inner)"}}, "", R::MISSING_FILE_NAME, "top", 1},
      {"end of file inside a rule", {{"top", "(defrule (true) =>\n"}}, "", R::UNEXPECTED_EOF, "top", 1},
      {"a comment ends a word", {{"top", "(defrule (true;x\n) => (do-nothing;\n))"}}, "0 group -1: F0 => A0\n"},
  };
  // Each row gets its own fixture, so constants and rules of one script cannot leak into the next.
  for (const Case& c : cases) {
    Reader_Fixture f(c.files);
    const int ok = f.read("top");
    // The count row is the exception: the read returns 0 there although the code stays NO_ERROR.
    // It is picked out by its text, so changing that row's description means changing it here too.
    EXPECT_EQ(ok, c.code == KVO_Rule_Reader::NO_ERROR && c.what != std::string("a count that is no number") ? 1 : 0)
        << c.what << ": " << f.error.describe();
    EXPECT_EQ(f.error.code, c.code) << c.what << ": " << f.error.describe();
    // The dump is compared for failing rows as well, which pins down what was stored before the
    // error.
    EXPECT_EQ(f.reader.dump_rule_set(f.slot), c.dump) << c.what;
    // Testing ok as well brings in the count row, whose record must still have an empty file, line
    // -1 and an empty word.
    if (c.code != KVO_Rule_Reader::NO_ERROR || !ok) {
      EXPECT_EQ(f.error.file, c.file) << c.what;
      EXPECT_EQ(f.error.line, c.line) << c.what;
      EXPECT_EQ(f.error.word, c.word) << c.what;
    }
    // The "../x" row has such a file in its set, so its OPEN_FAILED must come from refusing the
    // name. This loop checks that the refused path was not even opened.
    for (const std::string& path : f.opened)
      EXPECT_TRUE(KVO_Rule_Reader::is_plain_name(path)) << c.what << ": opened " << path;
  }
}

// The record as a scenario stores it, and the line a modder's tool prints.
TEST(Rule_Reader, TheErrorRecordHasItsFixedLayout) {
  Reader_Fixture f({{"top", "(load \"inner\")"}, {"inner", "(defrule (true) => (do-nothing))\n(frob)"}});
  ASSERT_EQ(f.read("top"), 0);
  // The file name starts at byte 0, the line at 260, the word at 264 and the code at 392. Bytes
  // 260 and 263 are the low and high ends of the line number, so 2 and 0 show that it is stored
  // little-endian.
  const auto b = f.error.bytes();
  // Building the string stops at the first zero byte, so this also requires a terminator right
  // after the name.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data())), "inner");
  EXPECT_EQ(b[260], 2);
  EXPECT_EQ(b[263], 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 264)), "frob");
  EXPECT_EQ(b[392], KVO_Rule_Reader::INVALID_KEYWORD);
  EXPECT_EQ(f.error.describe(), "inner, 2, frob: ERR2003: Invalid keyword");
  // 25 and 40 have no text of their own and fall back to the general message, while 26 has one:
  // the fallback must cover gaps between the codes, not just numbers past the end.
  EXPECT_STREQ(KVO_Rule_Reader::error_message(25), "ERR9001: Unexpected error");
  EXPECT_STREQ(KVO_Rule_Reader::error_message(40), "ERR9001: Unexpected error");
  EXPECT_STREQ(KVO_Rule_Reader::error_message(26), "ERR2013: Unexpected end-of-file");
}

// Two weighted files and a default: the number drawn (1 to 100) picks one, and only one is
// read; with one pair and no default nothing is read above its weight. The number is drawn
// in a false branch too.
TEST(Rule_Reader, LoadRandomPicksByTheNumberDrawn) {
  // The weights add up to bounds: 1 to 30 picks a, 31 to 60 picks b, and the rest falls to c. In
  // "lone" the rule ahead of the load matters for a draw of 51, where nothing is loaded: the table
  // above expects NO_RULES from a script without a rule.
  const Files files = {{"a", "(defrule (true) => (set 1 0))"},
                       {"b", "(defrule (true) => (set 2 0))"},
                       {"c", "(defrule (true) => (set 3 0))"},
                       {"top", "(load-random 30 \"a\" +30 \"b\" \"c\")"},
                       {"lone", "(defrule (false) => (do-nothing))\n(load-random 50 \"a\")"}};
  // The draws stand on both edges of each range, where a bound that is off by one would show.
  struct Pick {
    int32_t r;
    const char* top;
    std::string dump;
  } picks[] = {{1, "top", "0 group -1: F0 => A2(1,0)\n"},   {30, "top", "0 group -1: F0 => A2(1,0)\n"},
               {31, "top", "0 group -1: F0 => A2(2,0)\n"},  {60, "top", "0 group -1: F0 => A2(2,0)\n"},
               {61, "top", "0 group -1: F0 => A2(3,0)\n"},  {100, "top", "0 group -1: F0 => A2(3,0)\n"},
               {50, "lone", "0 group -1: F1 => A0\n1 group -1: F0 => A2(1,0)\n"},
               {51, "lone", "0 group -1: F1 => A0\n"}};
  for (const Pick& p : picks) {
    Reader_Fixture f(files);
    // Seeding comes right before the read, so that the reader's first draw is p.r.
    skarn_srand(seed_for(p.r));
    ASSERT_EQ(f.read(p.top), 1) << p.r << ": " << f.error.describe();
    EXPECT_EQ(f.reader.dump_rule_set(f.slot), p.dump) << "r " << p.r;
  }
  Reader_Fixture f({{"top", "#load-if-defined NOPE\n(load-random 50 \"a\")\n#end-if\n(defrule (true) => (do-nothing))"},
                    {"a", "(defrule (true) => (do-nothing))"}});
  // The second number of seed 7 is kept as the mark. After the same seed and a read, the next draw
  // equals it only if the read used exactly one; with none it would be the first number, with two
  // the third.
  skarn_srand(7);
  skarn_rand();
  const int after_one = skarn_rand();
  skarn_srand(7);
  ASSERT_EQ(f.read("top"), 1);
  EXPECT_EQ(skarn_rand(), after_one) << "one number was drawn in the false branch";
}

// "ut-" names convert by the reading player's style; other unit prefixes go through the
// unit variants; a number written as digits, or a constant of no group, stays.
TEST(Rule_Reader, UnitNamesConvertByThePlayersStyle) {
  const Files files = {{"top", "(defconst ut-rider 40)\n(defconst ut-odd 473)\n(defconst rider 40)\n"
                               "(defrule (true) => (set ut-rider ut-odd) (set rider 40))"}};
  // Indexed by style - 1: style 3 gives expected[2], which is 309. Style 5 keeps the base value
  // 40.
  const int32_t expected[] = {306, 307, 309, 308, 40, 310};
  // Styles 0 and 7 lie just outside the range 1 to 6 and must leave 40 unchanged.
  for (int32_t style = 0; style <= 7; ++style) {
    Reader_Fixture f(files);
    // Only player 3, the one passed to read, has the style. A reader that asked for another player
    // would get 0 and leave the unit unconverted.
    f.reader.player_style = [style](int32_t player) { return player == 3 ? style : 0; };
    ASSERT_EQ(f.read("top", 3), 1) << f.error.describe();
    const int32_t v = style >= 1 && style <= 6 ? expected[style - 1] : 40;
    EXPECT_EQ(f.reader.dump_rule_set(f.slot), "0 group -1: F0 => A2(" + std::to_string(v) + ",473) A2(40,40)\n")
        << "style " << style;
  }
}

// The hash of the symbol tables: a Python model of the Part's sum of little-endian words.
TEST(Rule_Reader, SymbolBucketsMatchAPythonModel) {
  testing_support::Temp_Dir dir;
  // Lengths 1 to 5 cover full words and each size of remainder. The five 0xff bytes make the words
  // 0xffffffff and 0xff, whose sum passes 32 bits and also shows whether bytes are taken as
  // unsigned.
  const std::vector<std::string> names = {"true", "a", "ab", "abc", "abcd", "abcde", "sn-blot-size",
                                          "this-any-computer-neutral", "DEATH-MATCH", "\xff\xff\xff\xff\xff"};
  std::string args;
  for (const std::string& n : names) {
    std::string hex;
    // Hex digits carry bytes such as 0xff through the argument string unharmed. The unsigned type
    // matters: a negative char would be widened and print as eight digits.
    for (unsigned char c : n) {
      char b[3];
      std::snprintf(b, sizeof b, "%02x", c);
      hex += b;
    }
    args += " " + hex;
  }
  std::string out;
  ASSERT_EQ(testing_support::run_python_oracle("ai/tests/rule_record_reader.py", "hash" + args, dir.path().string(), out),
            0)
      << out;
  // One line for each name, the hash for 1013 buckets and then for 211, matching the script's
  // output to the last newline.
  std::string expected;
  for (const std::string& n : names)
    expected += std::to_string(KVO_Symbol_Table::hash(n, 1013)) + " " + std::to_string(KVO_Symbol_Table::hash(n, 211)) + "\n";
  EXPECT_EQ(out, expected);
  // Worked by hand: "true" is the single word 0x65757274, or 1702195828, which leaves 265 by 1013
  // and 170 by 211.
  EXPECT_EQ(KVO_Symbol_Table::hash("true", 1013), 265u);
  EXPECT_EQ(KVO_Symbol_Table::hash("true", 211), 170u);
  // A name keeps its first value; one name may stand under several kinds.
  KVO_Symbol_Table t(211);
  EXPECT_EQ(t.insert("x", KVO_Symbol_Table::CONSTANT, 4).id, 4);
  EXPECT_EQ(t.insert("x", KVO_Symbol_Table::CONSTANT, 5).id, 4);
  EXPECT_EQ(t.insert("x", KVO_Symbol_Table::SYMBOL, 1).id, 1);
  // Two entries and not three: the repeated CONSTANT insert returned the old entry and added none.
  EXPECT_EQ(t.bucket(t.bucket_of("x")).size(), 2u);
  // Names are matched with their case.
  EXPECT_EQ(t.find("X", KVO_Symbol_Table::CONSTANT), nullptr);
}

}  // namespace
