// The market prices' steps, the cheats (allowed or not, and for whom), and the lobby score
// report at every offset of its layout; the map and fog cheats ask the views to redraw.
#include <gtest/gtest.h>

#include <cstring>

#include "comm/kvo_lobby_link.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "objects/vorsk_notices.h"
#include "scenario/kvo_scenario.h"
#include "world/kvo_victory_conditions.h"
#include "world/tests/services_game.h"
#include "world/vorsk_player.h"
#include "world/vorsk_player_history.h"

namespace {

using services_test::Services_Game;

// EXPECT_EQ on floats allows no rounding residue, so a price kept by adding and subtracting a step
// would fail here unless it lands exactly on the base again.
TEST(Market, ABuyAndASaleBringThePriceBackToItsBaseExactly) {
  VORSK_World w;
  for (int32_t r : {0, 1, 2}) {
    const float base = w.get_market_price(r);
    w.raise_market_price(r);
    EXPECT_GT(w.get_market_price(r), base);
    w.lower_market_price(r);
    EXPECT_EQ(w.get_market_price(r), base) << r;
    // Steps between do not matter: ten sales, then ten purchases.
    for (int i = 0; i < 10; ++i) w.lower_market_price(r);
    for (int i = 0; i < 10; ++i) w.raise_market_price(r);
    EXPECT_EQ(w.get_market_price(r), base) << r;
  }
  EXPECT_EQ(w.get_market_price(1), 1.0f);
  EXPECT_EQ(w.get_market_price(2), 1.3f);
  // Only resources 0 to 2 have a price. Any code that loops further gets -1 as the price and 0 as
  // the base for resource 3, not an error.
  EXPECT_EQ(w.get_market_price(3), -1.0f);
  EXPECT_EQ(w.get_market_base(2), 2000);
  EXPECT_EQ(w.get_market_base(3), 0);
}

// Fifty steps of 0.02 add 1.0 to the base of 1.3. The price gets a tolerance because it is not
// back at its base, while the net count is exact and the activity grows by 3 a purchase, 50 * 3 =
// 150.
TEST(Market, FiftyPurchasesRaiseOreFrom1Point3To2Point3) {
  VORSK_World w;
  for (int i = 0; i < 50; ++i) w.raise_market_price(2);
  EXPECT_NEAR(w.get_market_price(2), 2.3f, 1e-4f);
  EXPECT_EQ(w.market.net_2, 50);
  EXPECT_FLOAT_EQ(w.market.activity_2, 150.0f);
}

TEST(Market, PricesAreHeldBetweenTheirBounds) {
  VORSK_World w;
  w.market.price_0 = 0.21f;
  // The net count stays off zero after the step (5 to 4 here, 3 to 4 below), which keeps these
  // cases apart from the balanced count, where the first test expects the exact base.
  w.market.net_0 = 5;
  w.lower_market_price(0);
  EXPECT_EQ(w.get_market_price(0), 0.2f) << "0.21 after a sale is 0.2, not 0.19";
  w.market.price_1 = 99.98f;
  w.market.net_1 = 3;
  w.raise_market_price(1);
  EXPECT_EQ(w.get_market_price(1), 99.99f);
}

class Cheats : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip returns from SetUp with g still null. The test body does not run then, but a derived
    // SetUp goes on and has to check for it.
    if (!services_test::default_data_built()) GTEST_SKIP() << "the default data is not built";
    g = std::make_unique<Services_Game>(dir);
    ASSERT_TRUE(g->game->loaded);
    ASSERT_TRUE(g->world().new_game(g->game->settings(2), 1));
    g->game->game->set_cheats_enabled(1);
  }
  // Player 1's living objects that a cheat of player 2 destroys.
  size_t living(int32_t player) {
    // Works for any player number. Only the player's objects list is walked, so what lies in
    // sleeping_objects is not counted.
    size_t n = 0;
    for (KVO_Static_Object* o : g->world().players[size_t(player)]->objects->listed())
      if (o->state < 3 && o->hit_points > 0) ++n;
    return n;
  }
  // Declared before g so that it is destroyed after it: members go in reverse order, and the game
  // must not outlive its directory.
  testing_support::Temp_Dir dir;
  std::unique_ptr<Services_Game> g;
};

TEST_F(Cheats, ResourceCheatsForThePlayerGiven) {
  // Each pair is a cheat and the attribute it raises by 1000. The numbers do not run in parallel:
  // 101 raises attribute 1 and 102 attribute 0, 103 raises 3 and 104 raises 2.
  const std::pair<int32_t, int> cases[] = {{101, 1}, {102, 0}, {103, 3}, {104, 2}};
  for (auto [cheat, resource] : cases) {
    KVO_Player* p = g->world().players[2].get();
    const float before = p->attribute(int16_t(resource));
    const float other = g->world().players[1]->attribute(int16_t(resource));
    g->world().run_cheat(2, cheat);
    EXPECT_FLOAT_EQ(p->attribute(int16_t(resource)), before + 1000) << cheat;
    EXPECT_FLOAT_EQ(g->world().players[1]->attribute(int16_t(resource)), other) << cheat;
  }
}

// First come ids that must leave attribute 0 alone although cheats are allowed, then working
// cheats with the permission taken away: 102 would add 1000, and 106 and 105 would leave player 1
// with nothing alive.
TEST_F(Cheats, NothingHappensUnlessCheatsAreAllowedOrForAnotherId) {
  for (int32_t cheat : {99, 124, 115, 120}) {
    const float before = g->world().players[1]->attribute(0);
    g->world().run_cheat(1, cheat);
    EXPECT_FLOAT_EQ(g->world().players[1]->attribute(0), before) << cheat;
  }
  g->game->game->set_cheats_enabled(0);
  const float before = g->world().players[1]->attribute(0);
  g->world().run_cheat(1, 102);
  EXPECT_FLOAT_EQ(g->world().players[1]->attribute(0), before);
  g->world().run_cheat(2, 106);
  g->world().run_cheat(2, 105);
  EXPECT_GT(living(1), 0u);
}

// Cheat 106 has a fixed target, player 1, whoever sends it, while 105 spares only its sender.
// Player 2 must still be alive before the last step, or the 105 check would prove nothing.
TEST_F(Cheats, DestroyingAPlayerWorksOnlyForAnotherPlayer) {
  const size_t start = living(1);
  ASSERT_GT(start, 0u);
  g->world().run_cheat(1, 106);
  EXPECT_EQ(living(1), start) << "cheat 106 sent by player 1 itself does nothing";
  g->world().run_cheat(2, 106);
  EXPECT_EQ(living(1), 0u);
  EXPECT_GT(living(2), 0u);
  // 105 clears every other player.
  g->world().run_cheat(1, 105);
  EXPECT_EQ(living(2), 0u);
}

TEST_F(Cheats, TheWinnerCheatRecordsItsReason) {
  // The cheat leaves its reason in game_over_reason at once; the player's status is read only
  // after check_game_over has run.
  g->world().run_cheat(2, 114);
  EXPECT_EQ(g->world().game_over_reason, 104);
  g->world().check_game_over();
  EXPECT_EQ(g->world().players[2]->game_status, STATUS_WON);
}

// Showing the whole map or lifting the fog changes all the player sees: both are switched
// over, and the views are asked to redraw whole (the mini-map only for the whole map).
TEST_F(Cheats, MapAndFogCheatsSwitchOverAndRedrawTheViews) {
  VORSK_World& w = g->world();
  ASSERT_FALSE(g->game->game->is_multiplayer());
  // The notice list is shared by the whole program, so it is emptied first; otherwise the count of
  // 3 at the end would include notices from earlier tests.
  vorsk_notices().clear();
  const int visible = w.get_map_visible(), fog = w.get_map_fog();
  w.run_cheat(1, 117);
  EXPECT_EQ(w.get_map_visible(), visible ? 0 : 1);
  const VORSK_Notice* n = vorsk_notices().last(VORSK_Notice::REDRAW_VIEWS);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->a, 1) << "with the mini-map";
  w.run_cheat(1, 118);
  EXPECT_EQ(w.get_map_fog(), fog ? 0 : 1);
  // Fetched again because n still refers to the notice of the first cheat; last() gives the newest
  // of the kind.
  n = vorsk_notices().last(VORSK_Notice::REDRAW_VIEWS);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->a, 0) << "the main view only";
  w.run_cheat(1, 117);
  EXPECT_EQ(w.get_map_visible(), visible);
  EXPECT_EQ(vorsk_notices().count(VORSK_Notice::REDRAW_VIEWS), 3);
}

// ---- the lobby score report ---------------------------------------------------------------

uint16_t u16(const std::array<uint8_t, 1892>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
// Reads four bytes, lowest first: 754 is stored as F2 02 00 00. Each byte is widened before its
// shift, since a plain uint8_t becomes a signed int and a top byte of 0x80 or more would be
// shifted into the sign bit.
uint32_t u32(const std::array<uint8_t, 1892>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

class Score_Report : public Cheats {
 protected:
  void SetUp() override {
    Cheats::SetUp();
    // The return inside Cheats::SetUp leaves only that function, so without this check a skipped
    // run would go on to use the null g.
    if (IsSkipped()) return;
    // 7 is the lowest version that gets a report; the last test shows 6 being refused.
    link.protocol_version = 7;
    lobby_link = &link;
    // Every score entry n of player i measures 10 i + n and scores n points, so each field
    // says which entry it holds.
    for (int i = 1; i <= 2; ++i) {
      KVO_Victory_Conditions* v = g->world().players[size_t(i)]->victory.get();
      ASSERT_NE(v, nullptr);
      for (auto& r : v->score_records) {
        r.measured = float(10 * i + r.id);
        r.current_points = r.id;
      }
      v->score_total = 300 + i;
    }
  }
  // lobby_link is a global pointer to a member of this fixture, so it would dangle in the next
  // test if it were not reset.
  void TearDown() override { lobby_link = nullptr; }
  // Since each entry's points equal its id, summing the ids of a category gives the points total
  // that the block should hold for it.
  int32_t category_total(int player, int category) {
    int32_t sum = 0;
    for (const auto& r : g->world().players[size_t(player)]->victory->score_records)
      if (r.category == category) sum += r.id;
    return sum;
  }
  KVO_Lobby_Link link;
};

// The block is a header in bytes 0 to 66, eight player records of 228 bytes each, and one last
// byte: 67 + 8 * 228 = 1891. Two players are in the game, so records three to eight must stay
// zero.
TEST_F(Score_Report, TheBlockAtEveryOffset) {
  VORSK_World& w = g->world();
  // The name is cut to 32 characters, bytes 0 to 31, with its terminating zero at byte 32.
  w.scenario_info->set_file_name("a scenario name longer than thirty-two characters");
  // Times are kept in thousandths and reported in whole seconds, rounded down: 754321 becomes 754,
  // and the event time 65432 below becomes 65.
  w.time = 754321;
  w.game_over_reason = 101;
  w.players[2]->computer_player = 1;
  w.players[1]->game_status = STATUS_WON;
  VORSK_Game_Settings& gs = g->game->game->game_settings;
  gs.map_size = 4;
  gs.map_type = 21;
  gs.set_population_cap(150);
  gs.set_victory(7, 900);
  gs.set_starting_tech_level(2);
  gs.set_starting_resources(3);
  gs.set_no_civ_bonuses(1);
  gs.set_separate_allies(1);
  gs.set_reveal_map(2);
  gs.set_game_type(2);
  gs.set_setup_value_f(9);
  gs.set_slot_civilization(2, 5);
  gs.set_slot_color(2, 4);
  g->game->game->set_speed_locked(1);
  g->game->game->options.set_float(game_options_block::GAME_VALUE, 2.5f);
  // The expected records match slot s reading teams[s - 1]: slot 1 gets 1 and slot 2 gets 3. Among
  // the first eight entries six are 1 and two are 3, hence 5 and 1 other slots on the same team.
  w.teams = {{1, 3, 3, 1, 1, 1, 1, 1, 1}};
  auto* p1 = dynamic_cast<VORSK_Player*>(w.players[1].get());
  p1->history->add_event(1, 0, 0, 0);
  p1->history->events.front().world_time = 65432;
  const std::array<uint8_t, 1892> b = w.build_lobby_score_block();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data())), "a scenario name longer than thir");
  EXPECT_EQ(b[32], 0);
  EXPECT_EQ(b[33], 1) << "computer players";
  EXPECT_EQ(u32(b, 34), 754u);
  EXPECT_EQ(b[38], 1) << "cheats allowed";
  EXPECT_EQ(b[39], 3) << "reason 101";
  for (size_t i = 40; i < 48; ++i) EXPECT_EQ(b[i], 0) << i;
  float value;
  // Copied bytewise because the block is a plain byte array, which may not be read through a float
  // pointer.
  std::memcpy(&value, &b[48], 4);
  EXPECT_EQ(value, 2.5f);
  const uint8_t settings[] = {4, 21};
  EXPECT_EQ(b[52], settings[0]);
  EXPECT_EQ(b[53], settings[1]);
  EXPECT_EQ(u16(b, 54), 150);
  const uint8_t flags[] = {7, 2, 3, 1, 1, 2, 1, 0, 9, 0, 1};
  // These eleven bytes fill 56 to 66, right up to the first player record.
  for (size_t i = 0; i < sizeof flags; ++i) EXPECT_EQ(b[56 + i], flags[i]) << 56 + i;
  EXPECT_EQ(b[1891], 0) << "the local slot minus 1";
  for (int slot = 1; slot <= 2; ++slot) {
    // Slot 1 starts at 67 and slot 2 at 295.
    const size_t r = 67 + size_t(slot - 1) * 228;
    const int i = slot;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[r])), "Player " + std::to_string(i));
    // The player's own total comes first, then the totals of all eight slots from r + 18 to r +
    // 33, repeated in every player's record.
    EXPECT_EQ(u16(b, r + 16), 300 + i);
    EXPECT_EQ(u16(b, r + 18), 301);
    EXPECT_EQ(u16(b, r + 20), 302);
    for (size_t k = 22; k < 34; ++k) EXPECT_EQ(b[r + k], 0) << "slots without a player";
    EXPECT_EQ(b[r + 34], slot == 1 ? 1 : 0);
    EXPECT_EQ(b[r + 37], slot == 1 ? 1 : 3);
    EXPECT_EQ(b[r + 38], slot == 1 ? 5 : 1) << "other slots with the same team byte";
    EXPECT_EQ(b[r + 39], 255);
    EXPECT_EQ(u16(b, r + 45), category_total(i, 0));
    // Entry ids in the order of their fields, which is not numeric. For player 2 the second field,
    // at r + 49, holds entry 31 and so reads 20 + 31 = 51.
    const int first[] = {0, 31, 88, 1, 80, 89, 10, 49, 50, 51, 52, 53, 54, 55, 56, 64, 65, 66, 67, 68, 69, 70, 71};
    for (size_t k = 0; k < 23; ++k) EXPECT_EQ(u16(b, r + 47 + 2 * k), 10 * i + first[k]) << "entry " << first[k];
    EXPECT_EQ(u16(b, r + 93), category_total(i, 1));
    // Entries 84 to 87 take four bytes each, unlike their neighbours, so the next group starts at
    // r + 111.
    for (size_t k = 0; k < 4; ++k) EXPECT_EQ(u32(b, r + 95 + 4 * k), uint32_t(10 * i + 84 + int(k)));
    const int third[] = {91, 32, 28, 27, 33, 34, 35, 36, 37, 38, 39, 40};
    for (size_t k = 0; k < 12; ++k) EXPECT_EQ(u16(b, r + 111 + 2 * k), 10 * i + third[k]) << "entry " << third[k];
    EXPECT_EQ(u16(b, r + 135), category_total(i, 3));
    EXPECT_EQ(u32(b, r + 137), 0xFFFFFFFFu) << "no event of kind 0";
    EXPECT_EQ(u32(b, r + 141), slot == 1 ? 65u : 0xFFFFFFFFu);
    EXPECT_EQ(b[r + 149], 10 * i + 7);
    EXPECT_EQ(b[r + 150], 10 * i + 17);
    const int techs = dynamic_cast<VORSK_Player*>(w.players[size_t(i)].get())->tech_tree.count_technologies();
    // A whole percentage, rounded down and kept in one byte: with 90 technologies player 1's 27
    // would give 30. No technologies gives 0 instead of a division by zero.
    EXPECT_EQ(b[r + 151], techs > 0 ? uint8_t((10 * i + 17) * 100 / techs) : 0);
    EXPECT_EQ(u16(b, r + 152), category_total(i, 5));
    EXPECT_EQ(b[r + 154], 10 * i + 83);
    EXPECT_EQ(b[r + 155], 10 * i + 81);
    EXPECT_EQ(b[r + 156], 10 * i + 13);
    EXPECT_EQ(u16(b, r + 157), 10 * i + 5);
    for (size_t k = 159; k < 228; ++k) EXPECT_EQ(b[r + k], 0) << k;
  }
  EXPECT_EQ(b[67 + 1 * 228 + 35], 5) << "the slot's civilisation";
  EXPECT_EQ(b[67 + 1 * 228 + 36], 4) << "the slot's colour";
  for (size_t k = 67 + 2 * 228; k < 1891; ++k) EXPECT_EQ(b[k], 0) << k;
}

TEST_F(Score_Report, TheGameOverReasonsAsResultCodes) {
  // Pairs of reason and result code. Reason 50 stands for one without a code of its own, which is
  // reported as 8.
  const std::pair<uint8_t, uint8_t> cases[] = {{0, 0}, {1, 1}, {2, 6}, {100, 2}, {101, 3},
                                               {102, 4}, {103, 5}, {104, 7}, {50, 8}};
  for (auto [reason, code] : cases) {
    g->world().game_over_reason = reason;
    EXPECT_EQ(g->world().build_lobby_score_block()[39], code) << int(reason);
  }
}

// The attempt refused for version 6 must not use up the game's one report, or the send after
// raising the version would add nothing.
TEST_F(Score_Report, SentOncePerGameAndOnlyToANewEnoughLobby) {
  link.protocol_version = 6;
  g->world().send_lobby_score_info();
  EXPECT_TRUE(link.sent.empty());
  link.protocol_version = 7;
  g->world().send_lobby_score_info();
  ASSERT_EQ(link.sent.size(), 1u);
  EXPECT_EQ(link.sent[0].size(), 1892u);
  g->world().send_lobby_score_info();
  EXPECT_EQ(link.sent.size(), 1u) << "a second report sends nothing";
}

}  // namespace
