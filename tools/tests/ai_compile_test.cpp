// skarn-tool ai compile on the default world: the default scripts read through their loads,
// the player's civilisation and the symbols given decide what is stored, names that are
// paths are refused, and what it prints for each.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string tool = SKARN_TOOL_PATH;
const std::string data_file = SKARN_GAME_DIR "/data/kelvor.dat";

int run(const std::string& args, const std::string& dir, std::string& out, const char* command = "compile") {
  const int status = std::system(
      (tool + " ai " + command + " " + args + " --world " + data_file + " >" + dir + "/out.txt 2>&1").c_str());
  std::ifstream in(dir + "/out.txt");
  out.assign(std::istreambuf_iterator<char>(in), {});
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Ai_Compile, PrintsTheFirstErrorOfAScriptSetAsAGameReadsIt) {
  ASSERT_TRUE(fs::exists(data_file)) << "the default data is not built";
  testing_support::Temp_Dir dir;
  const std::string d = dir.str();
  std::ofstream(d + "/civ.per") << "#load-if-defined Rivermen\n(defconst x 5)\n#end-if\n(defconst x 6)\n";
  std::ofstream(d + "/given.per") << "#load-if-not-defined EXTRA\n(defconst y 1)\n#end-if\n(defconst y 2)\n";
  std::ofstream(d + "/path.per") << "; a name that is a path\n(load \"../civ\")\n";
  std::ofstream(d + "/shared.per") << "(defconst my-own 3)\n(defconst my-own sn-blot-size)\n";
  struct Case {
    std::string args, out;
    int code;
  } cases[] = {
      {d + " civ", "civ, -, -: ERR8001: No rules\n", 1},
      {d + " civ --civ 2", "civ, 4, x: ERR2012: Constant Already Defined\n", 1},
      {d + " given", "given, 4, y: ERR2012: Constant Already Defined\n", 1},
      {d + " given --define EXTRA", "given, -, -: ERR8001: No rules\n", 1},
      {d + " path", "../civ, -, ../civ: ERR5001: File open failed\n", 1},
      {d + " shared", "shared, 2, my-own: ERR2012: Constant Already Defined\n", 1},
      {d + " missing", "missing, -, -: ERR5001: File open failed\n", 1},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(run(c.args, d, out), c.code) << c.args << "\n" << out;
    EXPECT_EQ(out, c.out) << c.args;
  }
  std::string out;
  // The default scripts hold rules: one line each, and no error.
  EXPECT_EQ(run(SKARN_SOURCE_DIR "/data-src/ai randomgame", d, out), 0) << out;
  EXPECT_EQ(out.find("ERR"), std::string::npos) << out;
  EXPECT_EQ(out.rfind("0 group -1: ", 0), 0u) << out;
  EXPECT_EQ(run(d + " civ --civ 3", d, out), 2) << out;
  EXPECT_EQ(run(d, d, out), 2) << out;
  EXPECT_EQ(run(d + "/nowhere civ", d, out), 1) << out;
}

}  // namespace

namespace {

// skarn-tool ai check: the default scripts read under every setting; a set with an error
// prints the game's error dialog text for each setting, with the file and line of a loaded
// file, and fails; a file that holds no rules names no line.
TEST(Ai_Check, ReadsEverySettingAndPrintsTheErrorDialogText) {
  ASSERT_TRUE(fs::exists(data_file)) << "the default data is not built";
  testing_support::Temp_Dir dir;
  const std::string d = dir.str();
  std::string out;
  ASSERT_EQ(run(SKARN_SOURCE_DIR "/data-src/ai", d, out, "check"), 0) << out;
  size_t lines = 0;
  for (size_t at = 0; (at = out.find(" rules\n", at)) != std::string::npos; ++at) ++lines;
  EXPECT_EQ(lines, 2u * 5 * 4 * 5) << "two civilisations, five difficulties, four map types (two of land), five eras";
  EXPECT_NE(out.find("civ 2 difficulty 4 map 10 era 6: "), std::string::npos) << out;

  fs::create_directories(d + "/bad");
  std::ofstream(d + "/bad/RandomGame.per") << "(load \"second\")\n";
  std::ofstream(d + "/bad/second.per") << "; one good rule, then a word no script knows\n"
                                          "(defrule (true) => (do-nothing))\n(defrule (true) => (fly))\n";
  ASSERT_EQ(run(d + "/bad", d, out, "check"), 1) << out;
  const std::string with_line = "civ 1 difficulty 0 map 9 era 2: \n"
                                "                                           AI Script Error\n\n"
                                "    Player 1\n    File  second.per\n    Line 3: ERR2005: Invalid identifier: fly\n";
  EXPECT_EQ(out.substr(0, with_line.size()), with_line);
  std::ofstream(d + "/bad/second.per") << "; nothing but a comment\n";
  ASSERT_EQ(run(d + "/bad", d, out, "check"), 1) << out;
  const std::string without_line = "civ 1 difficulty 0 map 9 era 2: \n"
                                   "                                           AI Script Error\n\n"
                                   "    Player 1\n    File  RandomGame.per\n    ERR8001: No rules\n";
  EXPECT_EQ(out.substr(0, without_line.size()), without_line);
}

}  // namespace
