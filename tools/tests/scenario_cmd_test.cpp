// skarn-tool scenario dump: what it prints of a scenario file written by the game's writer,
// the files it refuses (another version, a cut record), and the triggers of a scenario
// written from a running game, each record marked as it validates on the scenario's world.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "app/core/chat_log.h"
#include "app/core/compressed_stream.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "scenario/vorsk_scenario.h"
#include "scenario/vorsk_trigger_system.h"
#include "testing/default_game.h"
#include "testing/temp_dir.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"

namespace {

namespace fs = std::filesystem;
using cs = compressed_stream;

// Writes scenario files with the game's own classes, runs the dump on them as a separate process
// and compares the printed text. The first test builds a file by hand from its leading records and
// then spoils copies of it; the second starts a real game, replaces its triggers, saves, and lets
// the tool validate them against the world data. What the tool prints is tied to the write order
// and to the field numbers used here, so a change to either shows up as a text difference.
const std::string tool = SKARN_TOOL_PATH;

// The file name is quoted here, but extra is pasted in as it stands, so it must begin with a space
// and quote its own paths. Each call replaces both out.txt and out.
int run(const std::string& file, const std::string& dir, std::string& out, const std::string& extra = "") {
  const int status =
      std::system((tool + " scenario dump '" + file + "'" + extra + " >" + dir + "/out.txt 2>&1").c_str());
  std::ifstream in(dir + "/out.txt");
  out.assign(std::istreambuf_iterator<char>(in), {});
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The records of a scenario file: the version text, the header, the id cursor and the
// information (the rest of a real file is not read by the dump).
std::vector<uint8_t> write_scenario(const std::string& path, VORSK_Scenario& s) {
  const int h = cs::open_write(path);
  // Four characters without a terminator, at the very start of the file; the test below relies on
  // that place when it overwrites them with another version.
  cs::write_raw(h, "1.22", 4);
  VORSK_Scenario_Header(&s).write(h);
  cs::write_i32(h, 77);
  s.write(h);
  // Closed before the file is read back, so that the returned bytes are the finished file.
  cs::close(h);
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(Scenario_Dump, PrintsTheRecordsOfAScenarioFile) {
  testing_support::Temp_Dir dir;
  const std::string d = dir.str(), file = d + "/x.scx";
  VORSK_Scenario s(nullptr);
  s.set_player_active(0, 1);
  // Slots 0 and 2 are active with a gap between them: the header must count 2 players, and the
  // dump must keep the slot number 2 instead of renumbering.
  s.set_player_active(2, 1);
  s.set_player_name(2, "Third \"one\"");
  s.set_start_value(2, 0, 150);
  // Message 0 also comes out as the description in the header, which write_scenario builds from
  // the same scenario.
  s.set_message(0, "Hold the ford.");
  s.set_message(2, "The ford is yours.");
  // An id without a text: the dump shows the id and prints none for the message.
  s.set_message_id(3, 4242);
  // Only the name and the length of an embedded text are printed, hence the plain filler of 300
  // bytes.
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
  // Nothing but the version differs from the good file, so the refusal can only come from that
  // check.
  std::memcpy(other.data(), "1.21", 4);
  std::ofstream(d + "/old.scx", std::ios::binary).write(reinterpret_cast<const char*>(other.data()), std::streamsize(other.size()));
  EXPECT_EQ(run(d + "/old.scx", d, out), 1) << out;
  EXPECT_NE(out.find("not a scenario file"), std::string::npos) << out;
  // Half the file still begins with the right version, so the dump gets past that check and fails
  // later, with a different message.
  std::ofstream(d + "/cut.scx", std::ios::binary).write(reinterpret_cast<const char*>(whole.data()), std::streamsize(whole.size() / 2));
  EXPECT_EQ(run(d + "/cut.scx", d, out), 1) << out;
  EXPECT_NE(out.find("cut or damaged"), std::string::npos) << out;
  EXPECT_EQ(run(d + "/none.scx", d, out), 1) << out;
}

// The names of the types as the string sources give them.
std::map<int32_t, std::string> type_names() {
  // Keyed by string id. The expected lines below use 32200 plus the type for a condition and 32240
  // plus the type for an effect: condition 10 is 32210, effect 3 is 32243.
  std::map<int32_t, std::string> out;
  std::ifstream in(SKARN_SOURCE_DIR "/data-src/strings/triggers.txt");
  for (std::string line; std::getline(in, line);)
    if (const size_t tab = line.find('\t'); !line.empty() && line[0] != '#' && tab != std::string::npos)
      out[std::stoi(line.substr(0, tab))] = line.substr(tab + 1);
  return out;
}

TEST(Scenario_Dump, ListsTheTriggersAndMarksTheInvalidRecords) {
  if (!fs::exists(SKARN_GAME_DIR "/data/kelvor.dat")) GTEST_SKIP() << "the default data is not built";
  testing_support::Temp_Dir dir;
  const std::string d = dir.str();
  const std::map<int32_t, std::string> names = type_names();
  // A repeated id would overwrite its earlier entry and make the count fall short of 59.
  ASSERT_EQ(names.size(), size_t(23 + 36));
  // Kept outside the block because the expected lines need the id after the game has been
  // destroyed.
  int32_t unit = -1;
  {
    if (!the_chat_log) the_chat_log = new chat_log(platform::Window{});
    testing_support::Default_Game g(SKARN_GAME_DIR, d);
    ASSERT_TRUE(g.loaded);
    // Saving takes a bare file name, so the scenario folder is pointed at the temporary directory,
    // with the closing slash, and the tool finds the file there.
    std::snprintf(g.info.folders[program_info::SCENARIO_FOLDER], sizeof g.info.folders[0], "%s/", d.c_str());
    ASSERT_TRUE(g.world.new_game(g.settings(2), 1));
    KVO_Player* p1 = g.world.get_player(1);
    ASSERT_TRUE(p1 && p1->objects && p1->objects->get_count() > 0);
    unit = p1->objects->at(0)->id;
    VORSK_Trigger_System& s = *g.world.trigger_system;
    s.triggers.clear();
    // The order list is separate from the triggers and is cleared with them, so that the numbering
    // starts at 0 for both.
    s.trigger_order.clear();
    // 0: all valid. 1: a condition on a missing object. 2: a condition on a player the world
    // lacks. 3: an effect on a missing object. 4: an effect of a player the world lacks.
    // 5: an effect at a tile left of the map.
    VORSK_Trigger& t0 = s.add_trigger();
    t0.name = "Fine";
    t0.objective = 1;
    t0.objective_order = 2;
    t0.description = "Hold \"the\" ford";
    VORSK_Trigger_Condition& c0 = t0.add_condition();
    c0.set_type(7);
    // Conditions and effects number their fields differently: here the object is field 2 and the
    // player field 5, while the effects below use 5 for the object and 7 for the player.
    ASSERT_TRUE(c0.set_field(2, unit) && c0.set_field(5, 1));
    VORSK_Trigger_Condition& c1 = t0.add_condition();
    c1.set_type(10);
    ASSERT_TRUE(c1.set_field(7, 3));
    // Changes the order only: the dump lists condition 1 before condition 0, and both keep their
    // numbers.
    ASSERT_TRUE(t0.move_condition_order(1, 0));
    VORSK_Trigger_Effect& e0 = t0.add_effect();
    e0.set_type(3);
    ASSERT_TRUE(e0.set_field(7, 1) && e0.set_message("Onward", -1) && e0.set_sound("horn", -1));
    VORSK_Trigger_Effect& e1 = t0.add_effect();
    e1.set_type(14);
    // The test never sets field 4 itself, yet the dump is expected to show 4=1 beside the one
    // object.
    ASSERT_TRUE(e1.add_object(unit, &g.world));
    VORSK_Trigger& t1 = s.add_trigger();
    t1.looping = 1;
    VORSK_Trigger_Condition& c2 = t1.add_condition();
    c2.set_type(1);
    // Fields 9 and 10 are set to 0 and must still be printed, unlike fields that were left unset.
    for (auto [f, v] : {std::pair{2, 999999}, {9, 0}, {10, 0}, {11, 3}, {12, 3}}) ASSERT_TRUE(c2.set_field(f, v));
    VORSK_Trigger& t2 = s.add_trigger();
    VORSK_Trigger_Condition& c3 = t2.add_condition();
    c3.set_type(13);
    ASSERT_TRUE(c3.set_field(5, 7));
    VORSK_Trigger& t3 = s.add_trigger();
    // Being off does not spare a trigger from validation: it is listed as both off and INVALID.
    t3.state = VORSK_Trigger::OFF;
    VORSK_Trigger_Effect& e2 = t3.add_effect();
    e2.set_type(12);
    ASSERT_TRUE(e2.set_field(5, 999999));
    VORSK_Trigger& t4 = s.add_trigger();
    VORSK_Trigger_Effect& e3 = t4.add_effect();
    e3.set_type(13);
    ASSERT_TRUE(e3.set_field(7, 7));
    VORSK_Trigger& t5 = s.add_trigger();
    VORSK_Trigger_Effect& e4 = t5.add_effect();
    e4.set_type(16);
    // The setter accepts a tile off the map and stores it as fields 14 and 15; it is the dump that
    // marks it INVALID.
    ASSERT_TRUE(e4.set_field(7, 1) && e4.set_location(-7, 2));
    // Trigger 5 moves to second place, so the listing runs 0, 5, 1, 2, 3, 4.
    ASSERT_TRUE(s.move_trigger_order(5, 1));
    ASSERT_TRUE(g.world.save_scenario("trig.scx"));
  }
  std::string out;
  ASSERT_EQ(run(d + "/trig.scx", d, out, " --world '" SKARN_GAME_DIR "/data/kelvor.dat'"), 0) << out;
  const auto name = [&](int32_t id, int32_t type) {
    return "\"" + names.at(id) + "\" (type " + std::to_string(type) + ")";
  };
  const std::string u = std::to_string(unit);
  // One bad record is enough to mark its whole trigger INVALID, so each of triggers 1 to 5 shows
  // the mark twice, on its own line and on the record's.
  const std::vector<std::string> expected = {
      "triggers: 6",
      "trigger 0: on, looping 0, objective 1 order 2, name \"Fine\", description \"Hold \\\"the\\\" ford\" (id -1), valid",
      "trigger 0 condition 1: " + name(32210, 10) + ", fields 7=3, valid",
      "trigger 0 condition 0: " + name(32207, 7) + ", fields 2=" + u + " 5=1, valid",
      "trigger 0 effect 0: " + name(32243, 3) + ", fields 7=1, objects none, message \"Onward\", sound \"horn\", valid",
      "trigger 0 effect 1: " + name(32254, 14) + ", fields 4=1, objects " + u + ", message \"\", sound \"\", valid",
      "trigger 5: on, looping 0, objective 0 order 0, name \"\", description \"\" (id -1), INVALID",
      "trigger 5 effect 0: " + name(32256, 16) + ", fields 7=1 14=-7 15=2, objects none, message \"\", sound \"\", INVALID",
      "trigger 1: on, looping 1, objective 0 order 0, name \"\", description \"\" (id -1), INVALID",
      "trigger 1 condition 0: " + name(32201, 1) + ", fields 2=999999 9=0 10=0 11=3 12=3, INVALID",
      "trigger 2: on, looping 0, objective 0 order 0, name \"\", description \"\" (id -1), INVALID",
      "trigger 2 condition 0: " + name(32213, 13) + ", fields 5=7, INVALID",
      "trigger 3: off, looping 0, objective 0 order 0, name \"\", description \"\" (id -1), INVALID",
      "trigger 3 effect 0: " + name(32252, 12) + ", fields 5=999999, objects none, message \"\", sound \"\", INVALID",
      "trigger 4: on, looping 0, objective 0 order 0, name \"\", description \"\" (id -1), INVALID",
      "trigger 4 effect 0: " + name(32253, 13) + ", fields 7=7, objects none, message \"\", sound \"\", INVALID",
  };
  // The trigger lines come last, in this order and nothing else among them.
  const size_t at = out.find("triggers: ");
  ASSERT_NE(at, std::string::npos) << out;
  std::vector<std::string> got;
  std::istringstream lines(out.substr(at));
  for (std::string line; std::getline(lines, line);) got.push_back(line);
  // Comparing whole lists also catches an extra line or a wrong order, which searching for single
  // lines would miss.
  EXPECT_EQ(got, expected) << out;

  // Without world data the triggers are not listed; a world that cannot start it fails.
  ASSERT_EQ(run(d + "/trig.scx", d, out), 0) << out;
  EXPECT_NE(out.find("triggers: not listed"), std::string::npos) << out;
  EXPECT_EQ(run(d + "/trig.scx", d, out, " --world '" + d + "/none.dat'"), 1) << out;
}

}  // namespace
