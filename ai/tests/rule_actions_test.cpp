// A computer player's own rule script, read by its strategy module when the game starts and
// run at its strategy updates: what its facts find (goals set by the rules show it), what
// its actions send as command records or put in its build list, the error dialog it shows,
// the victory-type resets, and the registration order at three feature versions.
#include "ai/tests/computer_player_fixture.h"

#include <set>

#include "ai/kvo_rule_actions.h"
#include "ai/kvo_rule_reader.h"
#include "ai/kvo_rule_script_state.h"
#include "app/core/program_info.h"
#include "app/vorsk_game.h"
#include "world/kvo_victory_conditions.h"

namespace {

class Rule_Script : public Computer_Player {
 protected:
  // The game does not own the test's handler.
  void TearDown() override {
    if (g && g->game) g->game->comm_handler = nullptr;
    Computer_Player::TearDown();
  }
  // Player 2 of n (the listed ones computers) plays the script "mine" from the AI folder,
  // named in its set-up slot as a player would choose it; the game runs its first step.
  void start_with(const std::string& script, int n = 2, std::vector<int> computers = {2}) {
    const std::string folder = (dir.path() / "ai").string() + "/";
    std::filesystem::create_directories(folder);
    std::snprintf(g->game->prog_info->folders[program_info::AI_FOLDER], sizeof g->game->prog_info->folders[0], "%s",
                  folder.c_str());
    std::ofstream(folder + "mine.per") << script;
    std::snprintf(g->game->slot_names[1], sizeof g->game->slot_names[1], "mine");
    start(n, computers);
    g->game->comm_handler = handler.get();
    // Every player's slot takes part, so a chat line reaches those it is addressed to.
    for (int p = 1; p <= n; ++p) handler->comm_state[size_t(p)] = 2;
    handler->host_record.chat_recipients = [this](int sender, const char* to, const std::string& text) {
      chats.push_back({sender, std::string(to, 9), text});
    };
  }
  int32_t goal(int k) { return ai(2).information_ai.get_goal(k - 1); }
  struct Chat {
    int sender;
    std::string to, text;
  };
  std::vector<Chat> chats;
};

// One rule per row sets goal k when its condition holds; one pass of the rules shows which.
TEST_F(Rule_Script, FactsFindWhatTheirConditionsAsk) {
  struct Row {
    const char* condition;
    bool holds;
  };
  const Row rows[] = {
      {"(player-valid every-ally)", true},        // no ally: every ally qualifies
      {"(player-valid any-ally)", false},         // and none is found
      {"(player-computer any-computer)", true},   // the player itself counts
      {"(current-age < 4)", false},               // 4 is taken as 3, and the era is 3
      {"(current-age == 4)", true},
      {"(food-amount 6 0)", false},               // no such comparison
      {"(food-amount >= 0)", true},
      {"(players-civ 1 1)", true},
      {"(player-number 2)", true},
      {"(player-human any-human)", true},
      {"(strategic-number 999 == -1)", true},     // a number out of range reads -1
      {"(unit-type-count-total worker > 0)", true},
      {"(building-type-count command-centre == 1)", true},
  };
  std::string script = "(load \"constants\")\n";
  for (size_t k = 0; k < std::size(rows); ++k)
    script += "(defrule " + std::string(rows[k].condition) + " => (set-goal " + std::to_string(k + 1) + " 1))\n";
  std::filesystem::create_directories(dir.path() / "ai");
  std::filesystem::copy_file(SKARN_SOURCE_DIR "/data-src/ai/constants.per", dir.path() / "ai" / "constants.per");
  // The era the rules see is set before the game's first step runs them.
  start_with(script);
  player(2).set_attribute(6, 3.0f);
  ASSERT_EQ(ai(2).strategy_ai.error_pending, 0) << ai(2).strategy_ai.script_error_text();
  g->steps(1);
  for (size_t k = 0; k < std::size(rows); ++k) EXPECT_EQ(goal(int(k + 1)), rows[k].holds ? 1 : -1) << rows[k].condition;
  // "any-computer" bound the player itself for its rule.
  EXPECT_EQ(g->world.rule_context->wildcards[1].player, 2);
}

// The facts that read what the information module found: the nearest food site's distance
// (a resource without sites compares as 0), an enemy building in the town once the town scan
// has seen it, the food sites used up once the food near the town is gone, and a lumicore
// capture flagged for an enemy but not for an ally.
TEST_F(Rule_Script, FactsReadTheSitesTheTownAndTheCaptureFlags) {
  const char* conditions[] = {
      "(dropsite-min-distance food > 0)",   "(dropsite-min-distance 7 == 0)",
      "(dropsite-min-distance -1 == 0)",    "(enemy-buildings-in-town)",
      "(sheep-and-forage-too-far)",         "(enemy-captured-lumicores)",
  };
  std::string script;
  for (size_t k = 0; k < std::size(conditions); ++k)
    script += "(defrule (true) => (set-goal " + std::to_string(k + 1) + " 0))\n(defrule " + conditions[k] +
              " => (set-goal " + std::to_string(k + 1) + " 1))\n";
  start_with(script);
  ASSERT_EQ(ai(2).strategy_ai.error_pending, 0) << ai(2).strategy_ai.script_error_text();
  VORSK_Information_AI& info = ai(2).information_ai;
  auto goals = [&] {
    std::vector<int32_t> v;
    for (int k = 1; k <= int(std::size(conditions)); ++k) v.push_back(goal(k));
    return v;
  };
  run_until(3000);
  ASSERT_GE(info.nearest_site_distance[0], 0) << "a food site near the start";
  EXPECT_EQ(goals(), (std::vector<int32_t>{1, 1, 1, 0, 0, 0}));

  // An enemy house in the town; the food near it gone; player 1 (an enemy) holds the lumicores.
  KVO_Static_Object* town = info.town_centre();
  ASSERT_NE(town, nullptr);
  KVO_Static_Object* enemy = make(1, 70, town->x + 6, town->y + 6);
  ASSERT_NE(enemy, nullptr);
  player(2).notify_tile_seen(int32_t(enemy->x), int32_t(enemy->y));
  // All the map's bushes and herd animals, not only the sites found so far: the explorers go on
  // finding more while the facts are read.
  for (KVO_Static_Object* food : g->world.objects)
    if (food && food->master && (food->master->unit_class == 27 || food->master->unit_class == 1) &&
        food->owner && food->owner->player_number == 0 && food->state <= KVO_Static_Object::STATE_ALIVE)
      food->kill();
  info.set_flag_a(1, 1);
  run_until(g->world.time + 16000);
  EXPECT_EQ(goals()[3], 1) << "enemy-buildings-in-town";
  EXPECT_EQ(goals()[4], 1) << "sheep-and-forage-too-far";
  EXPECT_EQ(goals()[5], 1) << "enemy-captured-lumicores";
  // An ally's capture, and the player's own, are none to worry about.
  player(2).set_diplomacy(1, 0);
  info.set_flag_a(2, 1);
  run_until(g->world.time + 3000);
  EXPECT_EQ(goals()[5], 0) << "enemy-captured-lumicores of an ally or itself";
}

// "attack-now" forms attack groups at once from its share of the ungrouped soldiers, one group
// per cluster of them (the share taken from the first; a later cluster's group stays empty),
// each kept at the size it got (and not marked as retreated) and its members stopped for
// their new group.
TEST_F(Rule_Script, AttackNowGroupsItsShareOfTheSoldiersByWhereTheyStand) {
  start_with("(defrule (true) => (set-strategic-number sn-do-not-scale-for-difficulty-level 1)\n"
             "  (set-strategic-number sn-percent-attack-soldiers 50) (disable-self))\n"
             "(defrule (unit-type-count 74 >= 5) => (attack-now) (disable-self))\n");
  ASSERT_EQ(ai(2).strategy_ai.error_pending, 0) << ai(2).strategy_ai.script_error_text();
  VORSK_Tactical_AI& t = ai(2).tactical_ai;
  const float hx = float(player(2).get_home_x()), hy = float(player(2).get_home_y());
  // Three soldiers side by side, two more 40 tiles away.
  std::vector<int32_t> near, far;
  for (int i = 0; i < 3; ++i) near.push_back(make(2, 74, hx + 4 + float(i), hy + 4)->id);
  for (int i = 0; i < 2; ++i) far.push_back(make(2, 74, hx + 4 + float(i), hy + 44)->id);
  const int32_t before = t.group_total();
  const size_t orders_before = sent_of(10).size();
  std::vector<AI_Unit_Group*> formed;
  for (int s = 0; s < 100 && formed.empty(); ++s) {
    // The cycle's first step deletes empty groups, the later cluster's among them; these turns
    // start past it so that the group can be seen as attack-now left it.
    t.current_step = 1;
    g->steps(1);
    for (AI_Unit_Group* grp = t.group_list.next; grp != &t.group_list; grp = grp->next)
      if (grp->type == AI_Unit_Group::LAND_ATTACK && (grp->flags & AI_Unit_Group::KEEP_SIZE))
        formed.push_back(grp);
  }
  EXPECT_EQ(t.get_strategic_number(227), 50);
  ASSERT_EQ(formed.size(), 2u) << "one group per cluster";
  EXPECT_EQ(t.group_total(), before + 2);
  // ceil(50 % of 5) = 3: the first cluster's three, none of the far two.
  EXPECT_EQ(formed[0]->unit_count, 3);
  EXPECT_EQ(formed[0]->launch_size, 3);
  for (int32_t id : near) EXPECT_TRUE(formed[0]->has_unit(id));
  EXPECT_EQ(formed[1]->unit_count, 0);
  for (int32_t id : far) EXPECT_FALSE(t.is_unit_grouped(id));
  EXPECT_EQ(formed[0]->action, AI_Unit_Group::IDLE);
  // Kept at its size, yet no group of these has retreated.
  for (const AI_Unit_Group* grp : formed) EXPECT_FALSE(grp->flags & AI_Unit_Group::RETREATED) << grp->id;
  // Their stop orders (unit-AI order 706) went out; none for the far two.
  const auto orders = sent_of(10);
  std::set<int32_t> stopped;
  for (size_t k = orders_before; k < orders.size(); ++k)
    if (const auto& o = orders[k]; int16_t(uint16_t(o[8] | o[9] << 8)) == 706) {
      // One unit at 4, or a run of them listed from 40.
      if (o[1] < 2) stopped.insert(i32_at(o, 4));
      for (size_t u = 0; o[1] >= 2 && u < o[1]; ++u) stopped.insert(i32_at(o, 40 + 4 * u));
    }
  for (int32_t id : near) EXPECT_TRUE(stopped.count(id)) << id << " stopped for its group";
  for (int32_t id : far) EXPECT_FALSE(stopped.count(id));
  // A whole turn's set-up deletes the empty group and keeps the full one.
  const int32_t empty_id = formed[1]->id, full_id = formed[0]->id;
  t.current_step = 0;
  g->steps(1);
  bool empty_kept = false, full_kept = false;
  for (AI_Unit_Group* grp = t.group_list.next; grp != &t.group_list; grp = grp->next)
    empty_kept = empty_kept || grp->id == empty_id, full_kept = full_kept || grp->id == full_id;
  EXPECT_FALSE(empty_kept);
  EXPECT_TRUE(full_kept);
}

// The actions: one build a pass (a later can-build false), chat to the bound this-any player
// and to nobody without a binding, every enemy in ascending order, the escrow share capped,
// sn 143 as a command, no tribute to oneself, a delete of an idle worker.
TEST_F(Rule_Script, ActionsSendTheirCommandsOrChangeTheirModules) {
  start_with("(defrule (true) => (build 70) (build 12))\n"
             "(defrule (true) => (build 12))\n"
             "(defrule (can-build 12) => (set-goal 1 1))\n"
             "(defrule (player-in-game any-enemy) => (chat-to-player this-any-enemy \"found\"))\n"
             "(defrule (true) => (chat-to-player this-any-enemy \"unbound\"))\n"
             "(defrule (true) => (chat-to-player every-enemy \"all\"))\n"
             "(defrule (true) => (set-escrow-percentage food 150) (set-strategic-number 143 0))\n"
             "(defrule (true) => (tribute-to-player 2 food 10) (delete-unit 83) (disable-self))\n",
             4, {2});
  ASSERT_EQ(ai(2).strategy_ai.error_pending, 0) << ai(2).strategy_ai.script_error_text();
  g->steps(1);
  const auto lines = ai(2).build_ai.build_list_lines();
  ASSERT_EQ(lines.size(), 2u) << "only the first build of the pass was tried";
  EXPECT_NE(lines[1].find("Type=70   House"), std::string::npos) << lines[1];
  EXPECT_EQ(goal(1), -1) << "can-build is false once a build ran in the pass";

  auto slot_of = [&](int p) { return g->game->find_player_slot(p); };
  std::vector<std::pair<std::string, std::string>> seen;
  for (const Chat& c : chats) seen.emplace_back(c.text, c.to);
  auto only = [&](int p) {
    std::string to(9, 'N');
    if (p > 0) to[size_t(slot_of(p) - 1)] = 'Y';
    return to;
  };
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"found", only(1)}, {"unbound", only(0)}, {"all", only(1)}, {"all", only(3)}, {"all", only(4)}};
  EXPECT_EQ(seen, expected);
  for (const Chat& c : chats) EXPECT_EQ(c.sender, slot_of(2));

  EXPECT_EQ(player(2).escrow_fraction[0], 1.0f);
  const auto settings = sent_of(103);
  ASSERT_EQ(settings.size(), 1u);
  EXPECT_EQ(settings[0][1], 11) << "the AI option setting";
  EXPECT_EQ(int16_t(settings[0][4] | settings[0][5] << 8), 5) << "option 5 carries sn 143";
  EXPECT_EQ(i32_at(settings[0], 12), 0);
  EXPECT_NE(ai(2).tactical_ai.get_strategic_number(143), 0) << "the number itself waits for the command";
  EXPECT_TRUE(sent_of(108).empty() && sent_of(109).empty()) << "no tribute to oneself";
  const auto deletes = sent_of(106);
  ASSERT_EQ(deletes.size(), 1u);
  KVO_Static_Object* deleted = g->world.get_object(i32_at(deletes[0], 4));
  ASSERT_NE(deleted, nullptr);
  EXPECT_EQ(deleted->master->unit_class, 58);
  EXPECT_TRUE(deleted->is_idle());
}

// A rule script with an error leaves its player without rules and shows the error dialog
// once, at the next strategy update: a loaded file's name with ".per" and its line; a file
// that does not open and a script without rules name no line.
TEST_F(Rule_Script, AScriptErrorIsShownOnceWithItsFileAndLine) {
  std::filesystem::create_directories(dir.path() / "ai");
  std::ofstream(dir.path() / "ai" / "second.per") << "\n(defrule (true) => (fly))\n";
  start_with("(load \"second\")\n");
  VORSK_Strategy_AI& s = ai(2).strategy_ai;
  EXPECT_EQ(s.error_pending, 1);
  EXPECT_EQ(g->world.rule_system->rule_set(s.rule_set)->rules.size(), 0u);
  g->steps(1);
  EXPECT_EQ(s.errors_shown, 1);
  EXPECT_EQ(s.last_error_text,
            "                                           AI Script Error\n\n    Player 2\n    File  second.per\n"
            "    Line 2: ERR2005: Invalid identifier: fly");
  g->steps(40);
  EXPECT_EQ(s.errors_shown, 1) << "shown once";

  struct Case {
    const char* code;
    int32_t number;
    const char* text;
  } cases[] = {{"ERR5001", KVO_Rule_Reader::OPEN_FAILED, "File open failed"}, {"ERR8001", KVO_Rule_Reader::NO_RULES, "No rules"}};
  for (const Case& c : cases) {
    s.error = KVO_Rule_Reader::Error_Record{};
    s.error.file = "gone";
    s.error.code = c.number;
    EXPECT_EQ(s.script_error_text(), std::string("                                           AI Script Error\n\n    Player 2\n"
                                                 "    File  gone.per\n    ") +
                                         c.code + ": " + c.text)
        << c.code;
  }
}

// A name that is not a plain name loads nothing: the player keeps its defaults.
TEST_F(Rule_Script, ASlotNameThatIsAPathReadsNothing) {
  std::filesystem::create_directories(dir.path() / "ai");
  std::snprintf(g->game->slot_names[1], sizeof g->game->slot_names[1], "../mine");
  start(2, {2});
  EXPECT_EQ(ai(2).strategy_ai.rule_file_name, "");
  EXPECT_EQ(ai(2).strategy_ai.error_pending, 0);
  g->steps(2);
  EXPECT_EQ(ai(2).tactical_ai.get_strategic_number(117), 0) << "the default food share";
}

// The victory type: unchanged, nothing is reset; changed, every listed group goes back to its
// defaults (sn 117 to 0, sn 16 to its default as the tactical module scales it). A player out
// of the game keeps its rules unrun.
TEST_F(Rule_Script, AVictoryTypeChangeResetsTheGroupsAndALostPlayerRunsNoRules) {
  start_with("(defrule (true) => (set-goal 1 1))\n");
  g->steps(1);
  VORSK_Main_Decision_AI& m = ai(2);
  VORSK_Tactical_AI& t = m.tactical_ai;
  const int32_t scaled_16 = t.get_strategic_number(16);
  t.strategic_numbers[117] = 40, t.strategic_numbers[16] = 99;
  m.strategy_ai.update(0);
  EXPECT_EQ(t.get_strategic_number(117), 40) << "the same victory type resets nothing";
  ASSERT_TRUE(player(2).victory->add_create(0, 109, 3, 0));
  m.strategy_ai.update(0);
  EXPECT_NE(m.strategy_ai.victory_type, 11);
  EXPECT_EQ(t.get_strategic_number(117), 0);
  EXPECT_EQ(t.get_strategic_number(16), scaled_16);
  EXPECT_EQ(m.strategy_ai.reset_groups.size(), 37u);

  m.strategy_ai.evaluation_result = 0;
  player(2).game_status = 2;
  m.strategy_ai.update(0);
  EXPECT_EQ(m.strategy_ai.evaluation_result, 0) << "a lost player's rules are not evaluated";
  player(2).game_status = 0;
  m.strategy_ai.update(0);
  EXPECT_EQ(m.strategy_ai.evaluation_result & 0xffff, 1);
}

// The build list: a second request adds nothing; an item it cannot pay for is skipped for
// sn 114 walks, then tried; with sn 115 at 0 only the first eligible item is looked at; a
// restored list keeps its built item until that building finishes, and saves to the same bytes.
TEST_F(Rule_Script, TheBuildListSkipsWhatItCannotPayAndRestoresWithItsBuiltItems) {
  start(2, {2});
  g->steps(1);
  VORSK_Main_Decision_AI& m = ai(2);
  VORSK_Build_AI& b = m.build_ai;
  b.items.clear();
  std::fill(b.requested.begin(), b.requested.end(), 0);
  EXPECT_EQ(b.add_build_request(70, 0), 1);
  EXPECT_EQ(b.add_build_request(70, 0), 0) << "requested once";
  EXPECT_EQ(b.add_build_request(83, 0), 0) << "a unit is no building";
  EXPECT_EQ(b.add_build_request(1499, 0), 0);
  EXPECT_EQ(b.add_build_request(1500, 0), 0);
  EXPECT_EQ(b.items.size(), 1u);
  m.tactical_ai.strategic_numbers[114] = 2, m.tactical_ai.strategic_numbers[115] = 0;
  for (int r = 0; r < 4; ++r) player(2).set_attribute(int16_t(r), 0.0f);
  // Attempts 1 and 2 fail, the third starts the skip of two walks, then it is tried again.
  std::vector<int32_t> attempts;
  for (int walk = 0; walk < 6; ++walk) {
    EXPECT_EQ(b.next_item_to_build(0), nullptr);
    attempts.push_back(b.items[0].attempts * 10 + b.items[0].skip);
  }
  EXPECT_EQ(attempts, (std::vector<int32_t>{10, 20, 21, 11, 1, 10}));
  for (int r = 0; r < 4; ++r) player(2).set_attribute(int16_t(r), 1000.0f);
  ASSERT_TRUE(b.add_build_request(12, 0));
  // sn 115 at 0: the walk stops after the first item it counted.
  KVO_Build_List_Item* chosen = b.next_item_to_build(0);
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(chosen->type, 70);
  EXPECT_EQ(b.current_name, "House");

  b.items[0].built = 1;
  KVO_Memory_Writer first;
  b.save(first);
  KVO_Memory_Reader r(first.bytes.data(), first.bytes.size());
  VORSK_Build_AI back(2);
  ASSERT_TRUE(back.load(r));
  EXPECT_EQ(r.position(), first.bytes.size());
  ASSERT_EQ(back.items.size(), 2u);
  EXPECT_EQ(back.items[0].type, 70);
  EXPECT_EQ(back.items[0].built, 1);
  EXPECT_EQ(back.items[1].type, 12);
  KVO_Memory_Writer second, third;
  back.save(second);
  EXPECT_EQ(first.bytes, second.bytes);
  KVO_Memory_Reader r2(second.bytes.data(), second.bytes.size());
  VORSK_Build_AI again(2);
  ASSERT_TRUE(again.load(r2));
  again.save(third);
  EXPECT_EQ(second.bytes, third.bytes);
  // A count beyond any list is damage.
  std::vector<uint8_t> bad = second.bytes;
  const size_t count_at = 4 + 4 * 4 + b.list_name.size() + b.last_finished.size() + b.current_name.size() +
                          b.next_name.size() + 4;
  ASSERT_EQ(i32_at(bad, count_at), 2);
  bad[count_at + 3] = 0x40;
  KVO_Memory_Reader rb(bad.data(), bad.size());
  VORSK_Build_AI broken(2);
  EXPECT_FALSE(broken.load(rb));
}

// The registration order of the facts and actions at feature versions 0.29, 0.05 and 0.02,
// against the lists kept beside this test.
TEST_F(Rule_Script, FactsAndActionsRegisterInTheirOrderAtEachFeatureVersion) {
  for (const char* version : {"0.29", "0.05", "0.02"}) {
    KVO_Rule_Reader reader(2500, 120, 100, 8);
    KVO_Rule_Script_State state(&g->world, &reader);
    state.feature_version = std::stof(version);
    register_ai_script_fact_words(&g->world, &reader, &state);
    register_ai_script_actions(&g->world, &reader, &state);
    std::ostringstream out;
    for (const auto* table : {&ai_script_fact_table(), &ai_script_action_table()})
      for (const KVO_Rule_Word_Entry& e : *table) {
        const bool fact = table == &ai_script_fact_table();
        const auto* s = reader.global_symbols().find(e.name, fact ? KVO_Symbol_Table::FACT : KVO_Symbol_Table::ACTION);
        if (s) out << (fact ? "fact " : "action ") << s->id << " " << e.name << "\n";
      }
    const std::string golden = std::string(SKARN_SOURCE_DIR "/ai/tests/golden/rule_words_") + version + ".txt";
    if (std::getenv("SKARN_UPDATE_GOLDEN")) std::ofstream(golden) << out.str();
    std::ifstream in(golden);
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(out.str(), expected.str()) << version;
  }
}

}  // namespace

namespace {

// City plans: places laid round the origin and kept inside the map; "NONE" and an empty name
// load nothing; a plan file is never deleted unless it is a temporary file this program wrote,
// which is; bad lines are skipped and logged; a random game's player has no plan.
TEST_F(Rule_Script, CityPlansAreLaidRoundTheirOriginAndOnlyOwnTemporaryFilesAreDeleted) {
  start(2, {2});
  VORSK_Construction_AI& c = ai(2).construction_ai;
  EXPECT_EQ(c.plan_name, "NONE") << "a random game passes no plan";
  const std::string folder = (dir.path() / "ai").string() + "/";
  std::filesystem::create_directories(folder);
  std::snprintf(g->game->prog_info->folders[program_info::AI_FOLDER], sizeof g->game->prog_info->folders[0], "%s",
                folder.c_str());
  const std::string long_name(70, 'n');
  std::ofstream(folder + "x.tmp.cty") << "2 3 0 2 2 1 70 House\n";
  EXPECT_EQ(c.load_city_plan("x.tmp", 100, 100, 0, 0, 0), 0) << "not a plain name";
  EXPECT_TRUE(std::filesystem::exists(folder + "x.tmp.cty")) << "a plan named like a temporary file stays";
  std::ofstream(folder + "town.cty") << "// two places\n2 3 0 2 2 1 70 " << long_name << "\n-50 4 0 2 2 1 12 Barracks\n"
                                      << "1 2 3\n4 4 0 nan 2 1 70 House\n" << "9 9 0 2 2 1 70 " << std::string(250, 'y')
                                      << "\n";
  ASSERT_EQ(c.load_city_plan("town", 100, 100, 0, 0, 0), 1);
  EXPECT_TRUE(std::filesystem::exists(folder + "town.cty"));
  EXPECT_EQ(c.log.size(), 3u) << "a short line, a number that is no number and a line too long";
  ASSERT_EQ(c.plan.size(), 2u);
  EXPECT_EQ(c.plan[0].name, std::string(63, 'n'));
  c.set_origin(100, 100, 40, 40, 0);
  ASSERT_EQ(c.plan.size(), 1u);
  EXPECT_EQ(c.plan[0].x, 42.0f);
  EXPECT_EQ(c.plan[0].y, 43.0f);

  EXPECT_EQ(c.load_city_plan("NONE", 100, 100, 0, 0, 0), 1);
  EXPECT_TRUE(c.plan.empty());
  EXPECT_EQ(c.load_city_plan("", 100, 100, 0, 0, 0), 1);
  EXPECT_EQ(c.plan_name, "NULL");
  EXPECT_EQ(c.load_city_plan("../x.tmp", 100, 100, 0, 0, 0), 0) << "a path is no plan name";
  EXPECT_EQ(c.load_city_plan("missing", 100, 100, 0, 0, 0), 0);

  platform::Temp_File own = platform::create_temp_file(platform::private_folder(), "plan", ".cty");
  ASSERT_NE(own.file, nullptr);
  std::fputs("5 5 0 2 2 1 70 House\n", own.file);
  std::fclose(own.file);
  VORSK_Construction_AI::remember_own_temp_file(own.native_path);
  ASSERT_EQ(c.load_city_plan(own.native_path, 100, 100, 0, 0, 0), 1);
  EXPECT_EQ(c.plan.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(own.native_path)) << "the program's own temporary plan is removed after use";
  EXPECT_FALSE(VORSK_Construction_AI::is_own_temp_file(own.native_path));

  KVO_Memory_Writer first, second;
  c.save(first);
  KVO_Memory_Reader r(first.bytes.data(), first.bytes.size());
  VORSK_Construction_AI back(2);
  ASSERT_TRUE(back.load(r));
  back.save(second);
  EXPECT_EQ(first.bytes, second.bytes);
  std::vector<uint8_t> bad = first.bytes;
  bad[3] = 0x10;   // a plan count in the hundreds of millions
  KVO_Memory_Reader rb(bad.data(), bad.size());
  EXPECT_FALSE(VORSK_Construction_AI(2).load(rb));
}

// The shipped plans of both civilisations, as a scenario naming them reads them from the AI
// folder: every line taken, each a building of the civilisation, all kept round a town.
TEST_F(Rule_Script, ShippedCityPlansLoadWhole) {
  start(2, {2});
  VORSK_Construction_AI& c = ai(2).construction_ai;
  std::snprintf(g->game->prog_info->folders[program_info::AI_FOLDER], sizeof g->game->prog_info->folders[0], "%s",
                SKARN_GAME_DIR "/ai/");
  for (const char* name : {"northmen", "rivermen"}) {
    ASSERT_EQ(c.load_city_plan(name, 120, 120, 0, 0, 0), 1) << name;
    EXPECT_TRUE(c.log.empty()) << name << ": " << (c.log.empty() ? "" : c.log.front());
    ASSERT_EQ(c.plan.size(), 8u) << name;
    for (const auto& item : c.plan) {
      EXPECT_TRUE(item.master == 70 || item.master == 12 || item.master == 84) << name << " " << item.master;
      EXPECT_TRUE(player(2).get_master(int16_t(item.master))) << name << " " << item.master;
    }
    c.set_origin(120, 120, 60, 60, 0);
    EXPECT_EQ(c.plan.size(), 8u) << name << ": a town in the middle keeps every place";
    c.log.clear();
  }
}

}  // namespace

namespace {

// A house of the player that is finished ends the default script's request for one: the item
// leaves the build list and the house can be requested again.
TEST_F(Rule_Script, AFinishedBuildingEndsItsRequest) {
  start(2, {2});
  g->steps(2);
  VORSK_Build_AI& b = ai(2).build_ai;
  ASSERT_EQ(b.requested_count(70), 1);
  auto house_item = [&]() -> KVO_Build_List_Item* {
    for (KVO_Build_List_Item& i : b.items)
      if (i.type == 70) return &i;
    return nullptr;
  };
  ASSERT_TRUE(house_item() && house_item()->built) << "its house placed";
  KVO_Static_Object* foundation = g->world.get_object(house_item()->object_id);
  ASSERT_TRUE(foundation && foundation->state == 0);
  const size_t listed = b.items.size();
  foundation->add_construction_progress(10000);
  g->steps(2);
  EXPECT_EQ(b.requested_count(70), 0);
  EXPECT_EQ(b.items.size(), listed - 1);
  EXPECT_EQ(b.last_finished, "House");

}

}  // namespace

namespace {

// When player 1 comes to hold every lumicore, the world step tells every player; the
// computer player's script then finds "enemy-captured-lumicores", until the hold is broken.
TEST_F(Rule_Script, AnEnemysLumicoreHoldIsFoundThroughTheWorldStep) {
  start_with("(defrule (true) => (set-goal 1 0))\n(defrule (enemy-captured-lumicores) => (set-goal 1 1))\n");
  ASSERT_EQ(ai(2).strategy_ai.error_pending, 0) << ai(2).strategy_ai.script_error_text();
  run_until(3000);
  EXPECT_EQ(goal(1), 0);
  // A game for the lumicores with one on the map, held by player 1 (the default map has none
  // of its own).
  auto& world = dynamic_cast<VORSK_World&>(g->world);
  world.victory_kind = 0;
  world.lumicore_count = 1;
  player(1).set_attribute(7, 1.0f);
  run_until(g->world.time + 3000);
  EXPECT_EQ(ai(2).information_ai.flags_a[1], 1);
  EXPECT_EQ(goal(1), 1);
  player(1).set_attribute(7, 0.0f);
  run_until(g->world.time + 3000);
  EXPECT_EQ(ai(2).information_ai.flags_a[1], 0);
  EXPECT_EQ(goal(1), 0) << "the hold is broken";
}

}  // namespace
