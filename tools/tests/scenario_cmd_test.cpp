// skarn-tool scenario dump: what it prints of a scenario file written by the game's writer,
// and the files it refuses (another version, a cut record).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/core/compressed_stream.h"
#include "scenario/vorsk_scenario.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using cs = compressed_stream;

const std::string tool = SKARN_TOOL_PATH;

int run(const std::string& file, const std::string& dir, std::string& out) {
  const int status = std::system((tool + " scenario dump '" + file + "' >" + dir + "/out.txt 2>&1").c_str());
  std::ifstream in(dir + "/out.txt");
  out.assign(std::istreambuf_iterator<char>(in), {});
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The records of a scenario file: the version text, the header, the id cursor and the
// information (the rest of a real file is not read by the dump).
std::vector<uint8_t> write_scenario(const std::string& path, VORSK_Scenario& s) {
  const int h = cs::open_write(path);
  cs::write_raw(h, "1.22", 4);
  VORSK_Scenario_Header(&s).write(h);
  cs::write_i32(h, 77);
  s.write(h);
  cs::close(h);
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(Scenario_Dump, PrintsTheRecordsOfAScenarioFile) {
  testing_support::Temp_Dir dir;
  const std::string d = dir.str(), file = d + "/x.scx";
  VORSK_Scenario s(nullptr);
  s.set_player_active(0, 1);
  s.set_player_active(2, 1);
  s.set_player_name(2, "Third \"one\"");
  s.set_start_value(2, 0, 150);
  s.set_message(0, "Hold the ford.");
  s.set_message(2, "The ford is yours.");
  s.set_message_id(3, 4242);
  std::string text(300, 'r');
  s.set_embedded_text(KVO_Scenario::RULES, 2, std::vector<uint8_t>(text.begin(), text.end()));
  s.set_file_kind_name(KVO_Scenario::RULES, 2, "ford_rules");
  KVO_Timed_Event e;
  e.time = 2.5f, e.kind = KVO_Timed_Event::MAKE, e.prototype = 83, e.player = 3, e.x = 4, e.y = 5, e.subject_key = 9;
  s.timed_script->events.push_back(e);
  s.set_victory_type(3);
  const std::vector<uint8_t> whole = write_scenario(file, s);
  std::string out;
  ASSERT_EQ(run(file, d, out), 0) << out;
  for (const char* line : {"header version: 2\n", "header description: \"Hold the ford.\"\n", "header players: 2\n",
                           "version: 1.22\n", "slot 2: name \"Third \\\"one\\\"\", human 0, civilisation 3, AI type 4, "
                                              "start values 150 0 0 0 0 0, era -1\n",
                           "slot 2 rule set: \"ford_rules\", embedded 300 bytes\n",
                           "message 2 (id -1): \"The ford is yours.\"\n", "message 3 (id 4242): none\n",
                           "victory: type 3, values 900 9000, custom 0 0 0 0 0, all objectives 0, allied victory 1\n",
                           "timed events: 1, last run -1.000\n",
                           "event 0: time 2.500, kind 1, prototype 83, player 3, at 4.000 5.000 0.000, subject 9, "
                           "target -1\n"})
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
  EXPECT_EQ(out.find("slot 1:"), std::string::npos) << "inactive slots are left out";

  // Another version, a cut file and a missing one are refused.
  std::vector<uint8_t> other = whole;
  std::memcpy(other.data(), "1.21", 4);
  std::ofstream(d + "/old.scx", std::ios::binary).write(reinterpret_cast<const char*>(other.data()), std::streamsize(other.size()));
  EXPECT_EQ(run(d + "/old.scx", d, out), 1) << out;
  EXPECT_NE(out.find("not a scenario file"), std::string::npos) << out;
  std::ofstream(d + "/cut.scx", std::ios::binary).write(reinterpret_cast<const char*>(whole.data()), std::streamsize(whole.size() / 2));
  EXPECT_EQ(run(d + "/cut.scx", d, out), 1) << out;
  EXPECT_NE(out.find("cut or damaged"), std::string::npos) << out;
  EXPECT_EQ(run(d + "/none.scx", d, out), 1) << out;
}

}  // namespace
