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

int run(const std::string& args, const std::string& dir, std::string& out) {
  const int status =
      std::system((tool + " ai compile " + args + " --world " + data_file + " >" + dir + "/out.txt 2>&1").c_str());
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
      {SKARN_SOURCE_DIR "/data-src/ai randomgame", "randomgame, -, -: ERR8001: No rules\n", 1},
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
  EXPECT_EQ(run(d + " civ --civ 3", d, out), 2) << out;
  EXPECT_EQ(run(d, d, out), 2) << out;
  EXPECT_EQ(run(d + "/nowhere civ", d, out), 1) << out;
}

}  // namespace
