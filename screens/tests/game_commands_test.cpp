// The Game Screen's command area and its button actions on the headless backend: which
// buttons each kind of selection shows (a table of cases over a world with the default
// world's prototype ids), and the records the presses hand the communications handler,
// read back field by field from the bytes.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <algorithm>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "app/core/chat_log.h"
#include "app/core/kvo_game_info.h"
#include "app/core/program_info.h"
#include "app/core/vorsk_hotkey_table.h"
#include "app/vorsk_game.h"
#include "comm/kvo_comm_handler.h"
#include "comm/kvo_comm_speed.h"
#include "comm/kvo_command_records.h"
#include "comm/tests/command_test_world.h"
#include "media/kvo_color_table.h"
#include "media/kvo_shape_writer.h"
#include "objects/kvo_static_object.h"
#include "objects/vorsk_building_object.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/window.h"
#include "scenario/vorsk_trigger_system.h"
#include "screens/command_area_data.h"
#include "screens/debug_tool_panel.h"
#include "screens/game_messages.h"
#include "screens/replay_control_set.h"
#include "screens/score_lines.h"
#include "screens/tests/command_screen_fixture.h"
#include "screens/timeline_columns.h"
#include "screens/tpnl_btn.h"
#include "screens/tpnl_inv.h"
#include "screens/tpnl_obj.h"
#include "screens/tpnl_tim.h"
#include "screens/vorsk_screen_game.h"
#include "testing/app_sandbox.h"
#include "testing/game_folder.h"
#include "ui/panel_host.h"
#include "ui/panel_system.h"
#include "ui/pnl_drop.h"
#include "ui/pnl_msg.h"
#include "ui/pnl_txt.h"
#include "ui/screen_panel.h"
#include "view/view.h"
#include "view/vorsk_diamond_map_view.h"
#include "view/vorsk_main_view.h"
#include "world/kvo_civilization.h"
#include "world/kvo_map.h"
#include "world/kvo_victory_conditions.h"
#include "world/vorsk_gaia.h"
#include "world/vorsk_player.h"
#include "world/vorsk_research.h"
#include "world/vorsk_world.h"

using player_test::Test_Building_Master;
using player_test::Test_Unit_Master;

namespace {

int16_t le16(const std::vector<uint8_t>& r, size_t at) { return int16_t(r[at] | r[at + 1] << 8); }
int32_t le32(const std::vector<uint8_t>& r, size_t at) {
  return int32_t(uint32_t(r[at]) | uint32_t(r[at + 1]) << 8 | uint32_t(r[at + 2]) << 16 | uint32_t(r[at + 3]) << 24);
}
float lef(const std::vector<uint8_t>& r, size_t at) { return std::bit_cast<float>(le32(r, at)); }

// Prototypes with the default world's ids: 109 the command centre (trains 83 and 13), 118
// the maker of the build menu, 70 and 68 (kind 2), 12 the barracks (trains 74, 75, 4) and
// 84 the market (kind 10), 50 the rebuildable wall.
std::unique_ptr<KVO_Civilization> make_civilization() {
  auto civ = std::make_unique<VORSK_Civilization>();
  civ->attributes.assign(200, 0.0f);
  for (int r = 0; r < 4; ++r) civ->attributes[size_t(r)] = 1000;
  civ->attributes[4] = 50;
  civ->attributes[32] = 100;
  civ->prototypes.resize(700);
  auto unit = [&](int16_t id, int16_t unit_class, uint8_t kind, int16_t maker) {
    auto m = std::make_unique<Test_Unit_Master>();
    m->id = id, m->base_id = id, m->enable_key = id, m->unit_class = unit_class, m->maker = maker;
    m->hit_points = 25, m->selection_level = 4, m->kind_byte = kind, m->available = 1, m->icon = int16_t(id % 20);
    m->x_radius = m->y_radius = 0.3f;
    m->name = "unit " + std::to_string(id);
    player_test::cost(*m, 0, 0, 50);
    Test_Unit_Master* raw = m.get();
    civ->prototypes[size_t(id)] = std::move(m);
    return raw;
  };
  auto building = [&](int16_t id, uint8_t kind, int16_t maker) {
    auto m = std::make_unique<Test_Building_Master>();
    m->id = id, m->base_id = id, m->enable_key = id, m->unit_class = 3, m->maker = maker;
    m->hit_points = 500, m->selection_level = 4, m->kind_byte = kind, m->available = 1, m->garrison_capacity = 10;
    m->x_radius = m->y_radius = 1.0f, m->icon = int16_t(id % 20);
    m->name = "building " + std::to_string(id);
    player_test::cost(*m, 0, 1, 30);
    Test_Building_Master* raw = m.get();
    civ->prototypes[size_t(id)] = std::move(m);
    return raw;
  };
  building(109, 11, 118);
  unit(83, 58, 3, 109);
  unit(13, 22, 4, 109)->garrison_capacity = 5;
  unit(118, 58, 3, -1);
  building(70, 2, 118)->garrison_capacity = 0;
  building(68, 2, 118)->garrison_capacity = 0;
  building(12, 10, 118);
  building(84, 10, 118)->garrison_capacity = 0;
  // Soldiers may form formations (flag bit 1).
  unit(74, 6, 4, 12)->flags = 2;
  unit(75, 6, 4, 12)->flags = 2;
  unit(4, 0, 4, 12)->flags = 2;
  building(50, 2, -1)->unit_class = 27;
  return civ;
}

class Game_Commands_Test : public Command_Screen_Fixture {
 protected:
  void SetUp() override {
    set_up(1024, 768);
    if (IsSkipped()) return;
    ASSERT_TRUE(start());
  }
  bool start() {
    if (!make_game(800, 600)) return false;
    world = std::make_unique<VORSK_World>();
    add_map_and_colours(*world, 40);
    // Researches: 0 the first era (not done yet), 1 the next era at the centre (needs 0),
    // 2 one at the centre that needs nothing.
    world->research = std::make_unique<VORSK_Research_List>();
    auto& defs = world->research->definitions();
    defs.resize(3);
    defs[1].location = 109, defs[1].button = 5, defs[1].required = {0, -1, -1, -1, -1, -1}, defs[1].required_count = 1;
    defs[2].location = 109, defs[2].button = 3, defs[2].cost_resource = {0, -1, -1}, defs[2].cost_amount = {100, 0, 0};
    defs[2].cost_used = {1, 0, 0};
    for (auto& d : defs) d.name = "research", d.research_time = 100;
    world->civilizations.push_back(make_civilization());
    world->civilizations.push_back(make_civilization());
    world->players.push_back(std::make_unique<VORSK_Gaia>(world.get(), world->civilizations[0].get(), 0, "GAIA", 0));
    for (int16_t n = 1; n <= 2; ++n)
      world->players.push_back(std::make_unique<VORSK_Player>(world.get(), world->civilizations[1].get(), n,
                                                              ("player " + std::to_string(n)).c_str(), 1, false, true));
    for (int n = 1; n <= 2; ++n) player(n).research_state->update_states();
    return attach_and_open();
  }
  VORSK_Player& player(int n = 1) { return *static_cast<VORSK_Player*>(world->players[size_t(n)].get()); }
  KVO_Static_Object* make(int16_t id, float x = 10, float y = 10, int n = 1) {
    KVO_Static_Object* o = player(n).KVO_Player::make_object(id, x, y, 0);
    if (o) o->state = KVO_Static_Object::STATE_ALIVE;
    return o;
  }
  void select(std::initializer_list<KVO_Static_Object*> objects) {
    player().clear_selection();
    for (KVO_Static_Object* o : objects) player().select_object(o, 0);
    screen->update_selected_object();
  }
  tpnl_btn* slot(int i) { return screen->buttons[size_t(i)]; }
  // Shown slots and their codes.
  std::map<int, int> shown() {
    std::map<int, int> out;
    for (int i = 0; i < VORSK_Screen_Game::GRID_BUTTONS; ++i)
      if (slot(i)->shown && slot(i)->get_active()) out[i] = slot(i)->state_values[0];
    return out;
  }
  size_t sent() const { return handler->sent.size(); }
  const std::vector<uint8_t>& last() const { return handler->sent.back(); }
  // Past the command object's 500 ms repeat filter.
  void later() { platform::advance_manual_time(600); }
  void centre_view_at(float x, float y) {
    player().view_x = x, player().view_y = y;
  }
  std::string hint() {
    pnl_msg* m = screen->notifications[0];
    return m && m->get_text() ? m->get_text() : "";
  }
};

// ---- the command area -----------------------------------------------------------------------

TEST_F(Game_Commands_Test, EachSelectionKindShowsItsButtons) {
  KVO_Static_Object* worker = make(83);
  KVO_Static_Object* centre = make(109, 20, 20);
  KVO_Static_Object* barracks = make(12, 25, 25);
  KVO_Static_Object* soldier = make(74, 12, 12);
  struct Row {
    const char* name;
    std::vector<KVO_Static_Object*> selection;
    std::map<int, int> expected;   // slot -> code of every shown button but Stop
  } const rows[] = {
      {"builder", {worker}, {{0, 116}, {1, 115}, {2, 100}, {7, 31}, {12, 123}}},
      {"command centre", {centre}, {{0, 18}, {1, 18}, {2, 17}, {4, 17}, {13, 51}, {14, 163}}},
      {"barracks", {barracks}, {{0, 18}, {2, 18}, {13, 51}}},
      // Kind 0: no building or military buttons; the builders' and class tests still hold.
      {"mixed kinds", {worker, soldier}, {{0, 116}, {1, 115}, {2, 100}, {7, 31}, {12, 123}}},
      {"soldier", {soldier}, {}},
  };
  for (const Row& r : rows) {
    player().clear_selection();
    for (KVO_Static_Object* o : r.selection) player().select_object(o, 0);
    screen->update_selected_object();
    std::map<int, int> got = shown();
    if (got.count(3)) {
      EXPECT_EQ(got[3], 5) << r.name;
    }
    got.erase(3);   // Stop follows the units' activity
    EXPECT_EQ(got, r.expected) << r.name;
    EXPECT_EQ(screen->page_state, 1) << r.name;
    if (r.selection.size() > 1) {
      EXPECT_EQ(player().get_common_selection_kind(), 0) << r.name;
    }
  }
  // The centre's list: workers at position 1, boats at 2, the research of position 3 and the
  // next era (not yet available) disabled at 5.
  select({centre});
  EXPECT_EQ(slot(0)->state_values2[0], 83);
  EXPECT_EQ(slot(0)->shift_values[0], 113);
  EXPECT_EQ(slot(0)->shift_values[1], 83);
  EXPECT_EQ(slot(1)->state_values2[0], 13);
  EXPECT_EQ(slot(2)->state_values2[0], 2);
  EXPECT_EQ(slot(2)->get_disabled(), 0);
  EXPECT_EQ(slot(4)->state_values2[0], 1);
  EXPECT_EQ(slot(4)->get_disabled(), 1);
  EXPECT_EQ(slot(0)->state_pictures[0], screen->get_unit_icons());
  EXPECT_EQ(slot(2)->state_pictures[0], screen->get_research_icons());
  // Two entries of one position: the later (75) overwrites the earlier (74).
  select({barracks});
  EXPECT_EQ(slot(0)->state_values2[0], 75);
  EXPECT_EQ(slot(2)->state_values2[0], 4);
  // Right clicks do nothing on any command button.
  for (int i = 0; i < VORSK_Screen_Game::GRID_BUTTONS; ++i) EXPECT_EQ(slot(i)->right_clicks_enabled, 0) << i;
  // Nothing selected: every button hidden, page 0.
  select({});
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(screen->page_state, 0);
}

TEST_F(Game_Commands_Test, TheMarketShowsItsSixTradesWithPrices) {
  KVO_Static_Object* market = make(84, 20, 20);
  select({market});
  const std::map<int, int> trades = {{5, 127}, {6, 128}, {7, 129}, {9, 131}, {10, 132}, {11, 133}};
  const int resources[] = {1, 0, 2};
  for (auto [s, code] : trades) {
    ASSERT_EQ(shown().count(s), 1u) << s;
    EXPECT_EQ(slot(s)->state_values[0], code) << s;
    const int r = resources[(s - 5) % 4];
    const int price = player().get_market_price(r, s < 8 ? 2 : 1);
    EXPECT_GT(price, 0);
    EXPECT_EQ(slot(s)->get_count(), price) << s;
    EXPECT_EQ(slot(s)->get_style(), s < 8 ? 1 : 3) << s;
    EXPECT_EQ(slot(s)->shift_values[0], code + 48) << s;   // five lots with Shift
    EXPECT_NE(slot(s)->get_rollover_text().find(std::to_string(price)), std::string::npos) << s;
  }
  // Slots 4 and 8 are disabled labels.
  EXPECT_EQ(slot(4)->get_disabled(), 1);
  EXPECT_EQ(slot(8)->get_disabled(), 1);
  EXPECT_EQ(slot(4)->face_shape, nullptr);
}

TEST_F(Game_Commands_Test, ThePartsEdgeCases) {
  // Button positions: 1-15 and 17-31 by slot, 0, 16 and above 31 in slot 0, 230 never.
  struct P {
    int position, slot;
  } const positions[] = {{1, 0}, {15, 14}, {17, 0}, {31, 14}, {0, 0}, {16, 0}, {32, 0}, {229, 0}, {230, -1}, {255, -1}};
  for (const P& p : positions) EXPECT_EQ(command_data::button_slot(p.position), p.slot) << p.position;

  // The same code, value and frame again keeps the button's texts.
  screen->clear_command_buttons();
  screen->set_command_button(screen->command_icons, 5, 3, 5, 0, 4905, 0, 0, nullptr, nullptr, "first", 0);
  screen->set_command_button(screen->command_icons, 5, 3, 5, 0, 4905, 0, 0, nullptr, nullptr, "second", 0);
  EXPECT_EQ(slot(5)->get_rollover_text().rfind("first", 0), 0u) << slot(5)->get_rollover_text();
  screen->set_command_button(screen->command_icons, 5, 4, 5, 0, 4905, 0, 0, nullptr, nullptr, "third", 0);
  EXPECT_EQ(slot(5)->get_rollover_text().rfind("third", 0), 0u);

  // Another player's building that holds one of ours shows only unload-mine.
  KVO_Static_Object* theirs = make(109, 30, 30, 2);
  KVO_Static_Object* ours = make(83, 31, 31);
  theirs->contained.push_back(ours);
  player().clear_selection();
  player().selection[0] = theirs;
  player().selection_count = 1;
  player().last_selected = theirs;
  screen->update_selected_object();
  EXPECT_EQ(shown(), (std::map<int, int>{{12, 77}}));
  EXPECT_EQ(slot(12)->state_values2[0], 1);
  theirs->contained.clear();
  screen->update_selected_object();
  EXPECT_TRUE(shown().empty());
  player().clear_selection();

  // One unit: no formation buttons; two: the four, type 2 down.
  game->advanced_buttons = 1;
  KVO_Static_Object* a = make(74, 10, 10);
  KVO_Static_Object* b = make(74, 11, 11);
  select({a});
  for (int s : {8, 9, 10, 11}) EXPECT_EQ(shown().count(s), 0u) << s;
  select({a, b});
  EXPECT_EQ(slot(8)->state_values[0], 85);
  EXPECT_EQ(slot(9)->state_values[0], 84);
  EXPECT_EQ(slot(10)->state_values[0], 86);
  EXPECT_EQ(slot(11)->state_values[0], 87);
  EXPECT_EQ(slot(8)->get_state(), 1);
  EXPECT_EQ(slot(9)->get_state(), 0);
  // Extended commands give Delete without a key, and the four stances.
  EXPECT_EQ(slot(14)->state_values[0], 49);
  EXPECT_EQ(slot(14)->hotkey, 0);
  for (auto [s, code] : std::map<int, int>{{4, 33}, {5, 34}, {6, 22}, {7, 35}})
    EXPECT_EQ(slot(s)->state_values[0], code) << s;

  // During a replay the grid is not rebuilt.
  KVO_Comm_Handler replay(8, nullptr);
  replay.replaying = true;
  KVO_Comm_Handler* own = game->comm_handler;
  game->comm_handler = &replay;
  KVO_Static_Object* worker = make(83);
  select({worker});
  EXPECT_EQ(slot(8)->state_values[0], 85);   // the soldiers' page stays
  game->comm_handler = own;
}

TEST_F(Game_Commands_Test, BuildPagesAndTheDeleteConfirmation) {
  KVO_Static_Object* worker = make(83);
  select({worker});
  struct Step {
    int code, page;
    std::map<int, int> values;   // slot -> value of code 19
  } const steps[] = {
      {116, 3, {{0, 70}, {1, 68}}}, {12, 4, {{0, 12}, {1, 84}}}, {12, 2, {{0, 109}}}, {12, 3, {{0, 70}, {1, 68}}}};
  for (const Step& s : steps) {
    screen->handle_command_button(s.code, 0, 0);
    EXPECT_EQ(screen->page_state, s.page) << s.code;
    for (auto [sl, value] : s.values) {
      EXPECT_EQ(slot(sl)->state_values[0], 19) << s.page;
      EXPECT_EQ(slot(sl)->state_values2[0], value) << s.page;
      EXPECT_EQ(slot(sl)->state_pictures[0], screen->get_building_icons());
    }
    EXPECT_EQ(slot(13)->state_values[0], 12);
    EXPECT_EQ(slot(14)->state_values[0], 137);
  }
  // Code 12 on the main page does nothing; Cancel goes back to it.
  screen->handle_command_button(137, 0, 0);
  EXPECT_EQ(screen->page_state, 1);
  EXPECT_EQ(screen->handle_command_button(12, 0, 0), 0);
  EXPECT_EQ(screen->page_state, 1);
  // Placing a house: hint, mode 7, Cancel alone; a new selection ends the mode.
  screen->handle_command_button(116, 0, 0);
  screen->handle_command_button(19, 70, 0);
  EXPECT_EQ(game->interface_mode, 7);
  EXPECT_EQ(view_game_state().interface_mode, 7);
  EXPECT_EQ(view_game_state().held_master, 70);
  EXPECT_EQ(shown(), (std::map<int, int>{{14, 137}}));
  screen->handle_command_button(137, 0, 0);
  EXPECT_EQ(game->interface_mode, 0);
  EXPECT_EQ(screen->page_state, 1);
  EXPECT_EQ(shown().at(0), 116);

  // Delete: page 17, then the confirmation sends the delete record.
  game->advanced_buttons = 1;
  screen->update_command_buttons();
  screen->handle_command_button(49, 0, 0);
  EXPECT_EQ(screen->page_state, 17);
  EXPECT_EQ(shown(), (std::map<int, int>{{0, 167}, {14, 137}}));
  const size_t before = sent();
  screen->handle_command_button(167, 0, 0);
  ASSERT_EQ(sent(), before + 1);
  EXPECT_EQ(last()[0], VORSK_CMD_DELETE);
  EXPECT_EQ(le32(last(), 4), worker->id);
  EXPECT_EQ(screen->page_state, 1);
}

// ---- the actions ----------------------------------------------------------------------------

TEST_F(Game_Commands_Test, PressesReachTheCommandObjectAsRecords) {
  KVO_Static_Object* centre = make(109, 20, 20);
  select({centre});
  // Training through the button itself: a left press hands its code and value over.
  screen->action(slot(0), 1, slot(0)->state_values[0], slot(0)->state_values2[0]);
  ASSERT_EQ(last()[0], VORSK_CMD_CHANGE_QUEUE);
  EXPECT_EQ(le32(last(), 4), centre->id);
  EXPECT_EQ(le16(last(), 8), 83);
  EXPECT_EQ(le16(last(), 10), 1);
  later();
  // With Shift the alternate code 113 asks for five.
  screen->handle_command_button(slot(0)->shift_values[0], slot(0)->shift_values[1], 0);
  EXPECT_EQ(le16(last(), 10), 5);
  later();
  // The object panel's queue hand-over removes one.
  screen->action(screen->object_panel, 2, 18, 83);
  EXPECT_EQ(le16(last(), 10), -1);
  later();
  screen->handle_command_button(17, 2, 0);
  ASSERT_EQ(last()[0], VORSK_CMD_RESEARCH);
  EXPECT_EQ(le32(last(), 4), centre->id);
  EXPECT_EQ(le16(last(), 10), 2);
  // Research 3 is refused with its text.
  const size_t n = sent();
  screen->handle_command_button(17, 3, 0);
  EXPECT_EQ(sent(), n);

  // Units: stop, stance, formation.
  KVO_Static_Object* a = make(74, 10, 10);
  KVO_Static_Object* b = make(74, 11, 11);
  select({a, b});
  later();
  screen->handle_command_button(5, 0, 0);
  EXPECT_EQ(last()[0], KVO_CMD_STOP);
  later();
  game->advanced_buttons = 1;
  screen->update_command_buttons();
  screen->handle_command_button(34, 0, 0);
  EXPECT_EQ(last()[0], KVO_CMD_STANCE);
  EXPECT_EQ(slot(5)->get_state(), 1);
  EXPECT_EQ(slot(4)->get_state(), 0);
  later();
  screen->handle_command_button(86, 0, 0);
  EXPECT_EQ(last()[0], KVO_CMD_FORMATION);
  EXPECT_EQ(slot(10)->get_state(), 1);
  EXPECT_EQ(slot(8)->get_state(), 0);

  // The market: one lot, five with Shift.
  KVO_Static_Object* market = make(84, 30, 30);
  select({market});
  struct T {
    int code;
    uint8_t record, resource, lots;
  } const trades[] = {{127, VORSK_CMD_SELL, 1, 1}, {128, VORSK_CMD_SELL, 0, 1}, {181, VORSK_CMD_BUY, 2, 5},
                      {131, VORSK_CMD_BUY, 1, 1}, {176, VORSK_CMD_SELL, 0, 5}};
  for (const T& t : trades) {
    later();
    screen->handle_command_button(t.code, 0, 0);
    ASSERT_EQ(last()[0], t.record) << t.code;
    EXPECT_EQ(last()[1], 1) << t.code;
    EXPECT_EQ(last()[2], t.resource) << t.code;
    EXPECT_EQ(last()[3], t.lots) << t.code;
    EXPECT_EQ(le32(last(), 4), market->id) << t.code;
  }

  // The gather point: mode 111 with its hint, Cancel and the clear button; clearing sends the
  // set-producer-value record with no target.
  select({centre});
  screen->handle_command_button(51, 0, 0);
  EXPECT_EQ(game->interface_mode, 111);
  EXPECT_EQ(shown(), (std::map<int, int>{{0, 152}, {14, 137}}));
  later();
  screen->handle_command_button(152, 0, 0);
  EXPECT_EQ(last()[0], VORSK_CMD_SET_PRODUCER_VALUE);
  EXPECT_EQ(game->interface_mode, 0);
}

TEST_F(Game_Commands_Test, ModesTogglesAndPauses) {
  KVO_Static_Object* a = make(74, 10, 10);
  select({a});
  struct M {
    int code, mode;
  } const modes[] = {{7, 105}, {23, 100}, {28, 102}, {29, 101}, {31, 104}, {36, 107}, {37, 106}, {38, 109}, {123, 113}};
  for (const M& m : modes) {
    EXPECT_EQ(screen->handle_command_button(m.code, 0, 0), 1) << m.code;
    EXPECT_EQ(game->interface_mode, m.mode) << m.code;
    screen->handle_command_button(137, 0, 0);
    EXPECT_EQ(game->interface_mode, 0);
  }
  // Help mode on and off flips the help button.
  tpnl_btn* help = screen->game_button(21);
  ASSERT_NE(help, nullptr);
  screen->handle_command_button(21, 0, 0);
  EXPECT_EQ(screen->help_mode, 1);
  EXPECT_EQ(help->state_values[0], 162);
  screen->handle_command_button(162, 0, 0);
  EXPECT_EQ(screen->help_mode, 0);
  EXPECT_EQ(help->state_values[0], 21);
  // Extended commands on and off.
  screen->handle_command_button(166, 0, 0);
  EXPECT_EQ(game->advanced_buttons, 1);
  EXPECT_EQ(screen->extended_commands, 1);
  screen->handle_command_button(169, 0, 0);
  EXPECT_EQ(screen->extended_commands, 0);
  // Unknown codes do nothing.
  EXPECT_EQ(screen->handle_command_button(9999, 0, 0), 0);
  // Resigned: code 50 does nothing until the game has ended.
  screen->resigned = 1;
  EXPECT_EQ(screen->handle_command_button(50, 0, 0), 0);
  screen->game_over = 1;
  EXPECT_EQ(screen->handle_command_button(50, 0, 0), 1);
  EXPECT_EQ(game->interface_mode, 136);
}

// ---- the shared operations ------------------------------------------------------------------

TEST_F(Game_Commands_Test, GameSpeedSteps) {
  struct S {
    float from;
    int up;
    float to;   // 0: nothing sent
  } const cases[] = {{1.0f, 1, 1.5f}, {1.5f, 1, 2.0f}, {2.0f, 1, 0},    {16.0f, 0, 8.0f},
                     {4.0f, 0, 2.0f}, {1.0f, 0, 0},    {3.0f, 1, 0},    {3.0f, 0, 0}};
  for (const S& c : cases) {
    world->game_speed = c.from;
    const size_t before = sent();
    later();
    screen->change_game_speed(c.up);
    if (c.to == 0) {
      EXPECT_EQ(sent(), before) << c.from << " " << c.up;
      continue;
    }
    ASSERT_EQ(sent(), before + 1) << c.from;
    EXPECT_EQ(last()[0], VORSK_CMD_PLAYER_SETTING);
    EXPECT_EQ(lef(last(), 8), c.to) << c.from;
  }
}

TEST_F(Game_Commands_Test, QueueingIsCutAtFifteenAndRefusedAboveFourteen) {
  auto* centre = dynamic_cast<VORSK_Building_Object*>(make(109, 20, 20));
  ASSERT_NE(centre, nullptr);
  select({centre});
  // The building's own queue count.
  int16_t& queued = centre->queue_total;
  queued = 12;
  screen->queue_units(83, 5);
  ASSERT_EQ(last()[0], VORSK_CMD_CHANGE_QUEUE);
  EXPECT_EQ(le16(last(), 10), 3);
  queued = 15;
  const size_t before = sent();
  later();
  screen->queue_units(83, 1);
  EXPECT_EQ(sent(), before);
  char text[256] = {};
  ui::host::copy_string(3088, text, sizeof text);
  EXPECT_EQ(hint(), text);
  // Short of food for five, the count is lowered to what can be paid.
  queued = 0;
  player().set_attribute(int16_t(0), 120.0f);
  later();
  screen->queue_units(83, 5);
  EXPECT_EQ(le16(last(), 10), 2);
  player().set_attribute(int16_t(0), 10.0f);
  const size_t poor = sent();
  later();
  screen->queue_units(83, 1);
  EXPECT_EQ(sent(), poor);
}

TEST_F(Game_Commands_Test, DeleteTakesTheFirstQualifyingObject) {
  KVO_Static_Object* theirs = make(74, 5, 5, 2);
  KVO_Static_Object* mine = make(74, 6, 6);
  KVO_Static_Object* second = make(74, 7, 7);
  player().clear_selection();
  player().selection[0] = theirs;
  player().selection[1] = mine;
  player().selection[2] = second;
  player().selection_count = 3;
  screen->delete_selected_object();
  ASSERT_EQ(sent(), 1u);
  EXPECT_EQ(last()[0], VORSK_CMD_DELETE);
  EXPECT_EQ(le32(last(), 4), mine->id);
}

TEST_F(Game_Commands_Test, PrepaidRebuildsStopAtForty) {
  KVO_Static_Object* drop = make(68, 20, 20);
  select({drop});
  EXPECT_EQ(slot(4)->state_values[0], 173);
  EXPECT_EQ(slot(4)->shift_values[0], 174);
  player().set_attribute(int16_t(1), 5000.0f);
  ASSERT_TRUE(player().buy_prepaid_rebuilds(38));
  screen->handle_command_button(174, 0, 0);
  ASSERT_EQ(last()[0], VORSK_CMD_PLAYER_SETTING);
  EXPECT_EQ(last()[1], VORSK_SET_BUY_REBUILDS);
  EXPECT_EQ(le16(last(), 2), 1);
  EXPECT_EQ(le16(last(), 4), 2);
  ASSERT_TRUE(player().buy_prepaid_rebuilds(2));
  const size_t before = sent();
  later();
  screen->handle_command_button(173, 0, 0);
  EXPECT_EQ(sent(), before);
  char text[256] = {};
  ui::host::copy_string(3039, text, sizeof text);
  EXPECT_EQ(hint(), text);
}

TEST_F(Game_Commands_Test, CentringUsesTheTransportOfUnitsInside) {
  KVO_Static_Object* boat = make(13, 30, 8);
  KVO_Static_Object* a = make(74, 10, 10);
  KVO_Static_Object* b = make(74, 12, 12);
  a->container = boat;
  select({a, b});
  screen->center_on_selection();
  EXPECT_FLOAT_EQ(player().view_x, 21.0f);
  EXPECT_FLOAT_EQ(player().view_y, 10.0f);
  EXPECT_EQ(player().view_tile_x, 21);
  a->container = nullptr;
}

TEST_F(Game_Commands_Test, TheBuildingsOwnGatherPointAndCallInFlagAreShown) {
  auto* centre = dynamic_cast<VORSK_Building_Object*>(make(109, 20, 20));
  ASSERT_NE(centre, nullptr);
  select({centre});
  centre_view_at(5, 5);
  screen->go_to_gather_point();
  EXPECT_FLOAT_EQ(player().view_x, 5.0f) << "no gather point set: the view stays";
  centre->has_gather_point = 1;
  centre->gather_x = 30.6f, centre->gather_y = 31.2f;
  screen->go_to_gather_point();
  EXPECT_FLOAT_EQ(player().view_x, 30.0f);
  EXPECT_FLOAT_EQ(player().view_y, 31.0f);
  // The call-in button's picture follows the centre's flag.
  auto frame = [&] { return slot(14)->state_frames[0]; };
  const int off = frame();
  centre->garrison_flag = 1;
  screen->update_command_buttons();
  EXPECT_EQ(frame(), 61);
  EXPECT_NE(off, 61);
}

// An executed record that changes the selected object shows on the Game Screen at the end of
// the command step that ran it, before any screen update: the call-in button turns with the
// centre's flag. A record for a building not selected leaves the buttons as they are.
TEST_F(Game_Commands_Test, AnExecutedToggleOfTheSelectedBuildingShowsOnItsButtons) {
  KVO_Static_Object* centre = make(109, 20, 20);
  KVO_Static_Object* other = make(109, 40, 40);
  select({centre});
  auto frame = [&] { return slot(14)->state_frames[0]; };
  const int off = frame();
  ASSERT_NE(off, 61);
  ASSERT_TRUE(command->send_toggle_object(other->id));
  command->do_commands();
  EXPECT_EQ(other->garrison_flag, 1);
  EXPECT_EQ(frame(), off);
  ASSERT_TRUE(command->send_toggle_object(centre->id));
  EXPECT_EQ(frame(), off) << "sent, not yet executed";
  command->do_commands();
  EXPECT_EQ(centre->garrison_flag, 1);
  EXPECT_EQ(frame(), 61);
  later();
  ASSERT_TRUE(command->send_toggle_object(centre->id));
  command->do_commands();
  EXPECT_EQ(frame(), off);
}

// A replay that follows the recorded orders: an order onto a target selects the ordering
// unit and flashes the target in the map view (blinking it: its highlight bits come and go);
// without following nothing is shown.
TEST_F(Game_Commands_Test, AFollowedReplayFlashesTheTargetOfAnOrder) {
  KVO_Static_Object* soldier = make(74, 12, 12);
  KVO_Static_Object* enemy = make(74, 16, 16, 2);
  auto order = [&] {
    Command_Record_Writer w(24, KVO_CMD_ORDER);
    w.u8(1, 1);
    w.i32(4, enemy->id);
    w.u8(8, 1);
    w.f32(12, enemy->x);
    w.f32(16, enemy->y);
    w.ids(20, &soldier->id, 1);
    command->execute(w.bytes().data(), int32_t(w.bytes().size()));
  };
  auto* view = screen->map_view;
  ASSERT_NE(view, nullptr);
  const int32_t before = view->active_flashes;
  handler->replaying = true;
  order();
  EXPECT_EQ(view->active_flashes, before) << "not following";
  handler->follow_view = true;
  later();
  order();
  handler->replaying = handler->follow_view = false;
  EXPECT_EQ(view->active_flashes, before + 1);
  EXPECT_EQ(game_services::primary_selection(&player()), soldier) << "the ordering unit is selected";
  view->update_flashes();
  EXPECT_NE(enemy->marks & 2, 0);
}

// A recording marker while the game is recorded shows the status line with the marking
// player's name (text 9018 for the marker); without a recording it shows nothing.
TEST_F(Game_Commands_Test, ARecordingMarkerShowsTheStatusLine) {
  screen->show_status_message(0, nullptr, 0);
  Command_Record_Writer w(2, KVO_CMD_RECORDING_MARKER);
  w.u8(1, 1);
  command->execute(w.bytes().data(), 2);
  EXPECT_FALSE(screen->status_message->get_active()) << "not recording";
  EXPECT_EQ(command->marker_pending, 1);
  handler->recording = true;
  command->execute(w.bytes().data(), 2);
  handler->recording = false;
  EXPECT_TRUE(screen->status_message->get_active());
  EXPECT_EQ(std::string(screen->status_message->get_line_text(0)), text(9018));
}

TEST_F(Game_Commands_Test, NextIdleWorkerWithNoneIsRefused) {
  make(74, 10, 10);
  select({});
  const int errors = view_game_state().error_sounds;
  screen->select_next_idle();
  EXPECT_EQ(view_game_state().error_sounds, errors + 1);
  EXPECT_EQ(player().selection_count, 0);
}

}  // namespace

// ---- keys -----------------------------------------------------------------------------------

namespace {

TEST_F(Game_Commands_Test, AGroupDigitTwiceWithinHalfASecondCentres) {
  KVO_Static_Object* a = make(74, 10, 10);
  KVO_Static_Object* b = make(74, 14, 10);
  select({a, b});
  EXPECT_EQ(screen->key_down_action('1', 0, 0, 1, 0), 1);   // Ctrl+1 makes group 1
  player().clear_selection();
  struct Press {
    uint32_t after;
    bool centred;
  } const presses[] = {{0, false}, {499, true}, {500, false}, {600, false}};
  for (const Press& pr : presses) {
    platform::advance_manual_time(pr.after);
    centre_view_at(30, 30);
    EXPECT_EQ(screen->key_down_action('1', 0, 0, 0, 0), 1);
    EXPECT_EQ(player().selection_count, 2) << pr.after;
    EXPECT_FLOAT_EQ(player().view_x, pr.centred ? 12.0f : 30.0f) << pr.after;
  }
  // Alt with the digit always centres.
  centre_view_at(30, 30);
  screen->key_down_action('1', 0, 1, 0, 0);
  EXPECT_FLOAT_EQ(player().view_x, 12.0f);
}

TEST_F(Game_Commands_Test, TypedCodesKeepTheLastFiftyCharacters) {
  screen->key_down_action('z', 0, 1, 1, 1);
  for (int i = 0; i < 49; ++i) screen->key_down_action('X', 0, 1, 1, 1);
  ASSERT_EQ(screen->typed_codes.size(), 50u);
  EXPECT_EQ(screen->typed_codes[0], 'Z');
  screen->key_down_action('X', 0, 1, 1, 1);
  EXPECT_EQ(screen->typed_codes, std::string(50, 'X'));
  // Other keys are swallowed and ignored.
  EXPECT_EQ(screen->key_down_action(platform::VK_ESCAPE, 0, 1, 1, 1), 1);
  EXPECT_EQ(screen->typed_codes, std::string(50, 'X'));
}

TEST_F(Game_Commands_Test, AltF5StepsAverageMaximumOff) {
  const std::pair<int, int> steps[] = {{1, 0}, {1, 1}, {0, 0}};
  for (auto [on, maximum] : steps) {
    EXPECT_EQ(screen->key_down_action(platform::VK_F5, 0, 1, 0, 0), 1);
    EXPECT_EQ(game->show_frame_stats_flag, on);
    EXPECT_EQ(game->frame_stats_maximum, maximum);
    EXPECT_EQ(screen->statistics_text->get_active(), on);
  }
}

TEST_F(Game_Commands_Test, AnUnboundWheelBecomesAPseudoKey) {
  screen->set_focus(1);
  EXPECT_EQ(screen->handle_mouse_wheel(0x020A, uintptr_t(120) << 16, 0), 1);
  EXPECT_EQ(screen->last_pseudo_key, 255);
  EXPECT_EQ(screen->handle_mouse_wheel(0x020A, uintptr_t(uint16_t(-120)) << 16, 0), 1);
  EXPECT_EQ(screen->last_pseudo_key, 254);
}

TEST_F(Game_Commands_Test, MouseButtonsAreKeys251To253) {
  VORSK_Hotkey_Table* keys = game->get_hotkey_table();
  ASSERT_NE(keys, nullptr);
  screen->set_focus(1);
  struct Press {
    const char* name;
    int key;
    std::function<int()> press;
  } const presses[] = {
      {"middle", 253, [&] { return screen->handle_mouse_down(3, 50, 50, 0, 0); }},
      {"first side", 252, [&] { return screen->handle_mouse_xbutton(platform::WM_XBUTTONDOWN, 0x20, 0); }},
      {"second side", 251, [&] { return screen->handle_mouse_xbutton(platform::WM_XBUTTONDOWN, 0x40, 0); }},
  };
  for (const Press& p : presses) {
    // Hotkey 33 switches the score lines: bound to the button (alone), the button switches them.
    for (int e; (e = keys->KVO_Hotkey_Table::find_key(1, p.key, false, false, false)) >= 0;)
      keys->set_key(1, e, 0, false, false, false);
    keys->set_key(1, 33, p.key, false, false, false);
    const int before = screen->score_display;
    EXPECT_EQ(p.press(), 1) << p.name;
    EXPECT_EQ(screen->last_pseudo_key, p.key) << p.name;
    EXPECT_NE(screen->score_display, before) << p.name;
  }
  // Other side-button states are not ours.
  EXPECT_EQ(screen->handle_mouse_xbutton(platform::WM_XBUTTONDOWN, 0x01, 0), 0);
}

TEST_F(Game_Commands_Test, AWheelBoundToAScrollEntryScrollsTheView) {
  game->get_hotkey_table()->set_key(2, 2, 255, false, false, false);   // scroll up on wheel up
  centre_view_at(20, 20);
  screen->last_pseudo_key = 0;
  EXPECT_EQ(screen->handle_mouse_wheel(0x020A, uintptr_t(120) << 16, 0), 1);
  EXPECT_EQ(screen->last_pseudo_key, 0) << "a bound wheel is no key";
  EXPECT_FLOAT_EQ(player().view_x, 21.0f);
  EXPECT_FLOAT_EQ(player().view_y, 19.0f);
  // The other way is not bound: a key again.
  EXPECT_EQ(screen->handle_mouse_wheel(0x020A, uintptr_t(uint16_t(-120)) << 16, 0), 1);
  EXPECT_EQ(screen->last_pseudo_key, 254);
}

TEST_F(Game_Commands_Test, ASecondCloseRequestWhileThePromptIsUpCloses) {
  screen->set_focus(1);
  ASSERT_GE(game->game_mode, VORSK_Screen_Game::MODE_PLAYING);
  EXPECT_NE(screen->handle_message(game->main_window, platform::WM_CLOSE, 0, 0), 0) << "the first is held";
  panel* prompt = the_panel_system.find_panel("CloseProgramDialog");
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(VORSK_Screen_Game::close_prompt_up, 1);
  EXPECT_EQ(screen->handle_message(game->main_window, platform::WM_CLOSE, 0, 0), 0) << "the second goes through";
  // "No" keeps the program and asks again next time.
  screen->action(prompt, 1, 0, 0);
  EXPECT_EQ(the_panel_system.find_panel("CloseProgramDialog"), nullptr);
  EXPECT_EQ(VORSK_Screen_Game::close_prompt_up, 0);
  EXPECT_NE(screen->handle_message(game->main_window, platform::WM_CLOSE, 0, 0), 0);
}

TEST_F(Game_Commands_Test, TheNamedPopupsAnswer) {
  // Yes to resigning: the flag and the local player's resign record.
  screen->popup_yes_no_dialog_by_id(3103, "ResignDialog", 450, 100);
  panel* resign = the_panel_system.find_panel("ResignDialog");
  ASSERT_NE(resign, nullptr);
  const size_t before = sent();
  EXPECT_EQ(screen->action(resign, 0, 0, 0), 1);
  EXPECT_EQ(the_panel_system.find_panel("ResignDialog"), nullptr);
  EXPECT_EQ(screen->resigned, 1);
  ASSERT_EQ(sent(), before + 1);
  EXPECT_EQ(last()[0], KVO_CMD_RESIGN);
  EXPECT_EQ(last()[1], 1);
  // No to any of them only closes it, and ends the pause the popup began.
  for (const char* name : {"RestartReplayDlg", "RestartDialog", "QuitGameDialog", "QuitAndLoadDialog"}) {
    game->set_pause(1, 1);
    screen->popup_yes_no_dialog(name, name, 450, 100);
    panel* popup = the_panel_system.find_panel(name);
    ASSERT_NE(popup, nullptr) << name;
    EXPECT_EQ(screen->action(popup, 1, 0, 0), 1) << name;
    EXPECT_EQ(the_panel_system.find_panel(name), nullptr) << name;
    EXPECT_EQ(game->is_paused(1), 0) << name;
    EXPECT_EQ(the_panel_system.find_panel("Game Screen"), screen) << name;
  }
  // A popup of another name is not the screen's.
  screen->popup_yes_no_dialog("other", "SomeOtherDialog", 450, 100);
  EXPECT_FALSE(screen->answer_popup(the_panel_system.find_panel("SomeOtherDialog"), 0));
  ui::destroy_panel("SomeOtherDialog");
}

TEST_F(Game_Commands_Test, PauseKeysToggleThePauseAndItsMessage) {
  screen->set_focus(1);
  screen->set_focused_child(screen->map_view);
  ASSERT_EQ(game->is_paused(1), 0);
  // The Pause key acts when it is let go; F3 is hotkey 61.
  struct Toggle {
    const char* name;
    std::function<void()> press;
  } const toggles[] = {
      {"Pause", [&] { screen->handle_message(game->main_window, platform::WM_KEYUP, platform::VK_PAUSE, 0); }},
      {"hotkey 61", [&] { screen->key_down_action(platform::VK_F3, 0, 0, 0, 0); }},
      {"the operation", [&] { screen->toggle_pause(); }},
  };
  for (const Toggle& t : toggles) {
    t.press();
    EXPECT_EQ(game->is_paused(1), 1) << t.name;
    screen->handle_user_command(KVO_WM_COMM_PAUSED, 1);
    EXPECT_TRUE(screen->status_message->get_active()) << t.name;
    EXPECT_EQ(std::string(screen->status_message->get_line_text(0)), text(9001)) << t.name;
    t.press();
    EXPECT_EQ(game->is_paused(1), 0) << t.name;
    screen->handle_user_command(KVO_WM_COMM_RESUMED, 1);
    EXPECT_FALSE(screen->status_message->get_active()) << t.name;
  }
  // The key pressed down does nothing: only its release counts.
  screen->handle_message(game->main_window, platform::WM_KEYDOWN, platform::VK_PAUSE, 0);
  EXPECT_EQ(game->is_paused(1), 0);
}

bool in_chat_log(const std::string& text);

// The pause of a session comes as a window message to the current screen: the Game Screen
// shows it and lets the game go on to tell everyone who paused.
TEST_F(Game_Commands_Test, ASessionsPauseShowsAndSaysWhoPaused) {
  ASSERT_NE(game->comm_handler, nullptr);
  ASSERT_NE(the_chat_log, nullptr);
  ASSERT_EQ(the_panel_system.get_current_panel(), screen);
  game->set_single_player(0);
  game->set_multiplayer(1);
  game->comm_handler->name[2] = "Bo";
  ASSERT_EQ(text(3060), "%s paused or resumed the game.");
  for (int code : {KVO_WM_COMM_PAUSED, KVO_WM_COMM_RESUMED}) {
    const bool pause = code == KVO_WM_COMM_PAUSED;
    the_chat_log->clear();
    platform::send_message(game->main_window, platform::WM_USER, platform::Wparam(code), 2);
    EXPECT_EQ(screen->status_message->get_active() != 0, pause) << code;
    // The notice says which it was.
    EXPECT_TRUE(in_chat_log(pause ? "Bo paused the game." : "Bo resumed the game.")) << code;
    EXPECT_FALSE(in_chat_log(pause ? "Bo resumed the game." : "Bo paused the game.")) << code;
  }
  game->set_multiplayer(0);
  game->set_single_player(1);
}

TEST_F(Game_Commands_Test, F10OpensTheMenuOnlyFromTheMap) {
  screen->set_focus(1);
  screen->set_focused_child(screen->map_view);
  EXPECT_NE(screen->handle_message(game->main_window, platform::WM_SYSKEYDOWN, platform::VK_F10, 0), 0);
  EXPECT_NE(the_panel_system.find_panel("Menu Dialog"), nullptr);
  ui::destroy_panel("Menu Dialog");
  the_panel_system.set_current_panel("Game Screen", 0);
  screen->set_focused_child(screen->object_panel);
  screen->handle_message(game->main_window, platform::WM_SYSKEYDOWN, platform::VK_F10, 0);
  EXPECT_EQ(the_panel_system.find_panel("Menu Dialog"), nullptr);
}

TEST_F(Game_Commands_Test, EscapeCancelsAndF1TurnsTheHelpOnOnly) {
  KVO_Static_Object* a = make(74, 10, 10);
  select({a});
  screen->handle_command_button(23, 0, 0);
  EXPECT_EQ(game->interface_mode, 100);
  screen->key_down_action(platform::VK_ESCAPE, 0, 0, 0, 0);
  EXPECT_EQ(game->interface_mode, 0);
  screen->key_down_action(platform::VK_F1, 0, 0, 0, 0);
  EXPECT_EQ(screen->help_mode, 1);
  screen->key_down_action(platform::VK_F1, 0, 0, 0, 0);
  EXPECT_EQ(screen->help_mode, 1);
}

}  // namespace

// ---- messages -------------------------------------------------------------------------------

namespace {

int slot_colours(int slot) { return slot == 3 ? 2 : -1; }   // slot 3's player has colour 2

TEST(Game_Messages, ColourTagsAreReadAtTheStartOnly) {
  struct C {
    const char* line;
    int colour;
    const char* text;
  } const cases[] = {
      {"<RED>attack now", 37, "attack now"},
      {"<BLUE>x", 21, "x"},
      {"<WHITE>plain", 255, "plain"},
      {"@#3hello", 241, "hello"},     // slot 3's player, colour 2
      {"@#4hello", 255, "hello"},     // slot 4 controls no player
      {"no tag <RED> inside", 255, "no tag <RED> inside"},
      {"<RE", 255, "<RE"},
      {"", 255, ""},
  };
  for (const C& c : cases) {
    const game_messages::Tagged_Line t = game_messages::parse_color_tag(c.line, slot_colours);
    EXPECT_EQ(t.colour, c.colour) << c.line;
    EXPECT_EQ(t.text, c.text) << c.line;
  }
  EXPECT_EQ(game_messages::parse_trigger_tag("plain").colour, 243);
  EXPECT_EQ(game_messages::parse_trigger_tag("<WHITE>plain").colour, 243);
  EXPECT_EQ(game_messages::parse_trigger_tag("<GREEN>go").colour, 241);
  // A line from another player is bounded.
  const std::string long_line(5000, 'a');
  EXPECT_EQ(game_messages::parse_color_tag(long_line.c_str(), nullptr).text.size(), game_messages::LINE_LIMIT);
}

TEST(Game_Messages, RolloverHelpRestsTwentyPixelsAnd125Ms) {
  game_messages::Rollover_Timer t;
  int button = 0, other = 0, view = 0;
  EXPECT_FALSE(t.update(&button, true, 100, 100, 1000, false));   // arrived from nothing
  EXPECT_FALSE(t.update(&button, true, 119, 100, 1100, false));   // 19 px: the rest goes on
  EXPECT_TRUE(t.update(&button, true, 119, 100, 1125, false));    // 125 ms since arriving
  t.reset();
  EXPECT_FALSE(t.update(&button, true, 100, 100, 2000, false));
  EXPECT_FALSE(t.update(&button, true, 120, 100, 2100, false));   // 20 px: starts again
  EXPECT_FALSE(t.update(&button, true, 120, 100, 2200, false));
  EXPECT_TRUE(t.update(&button, true, 120, 100, 2225, false));
  // Straight on to the next button: shown at once.
  EXPECT_TRUE(t.update(&other, true, 160, 100, 5000, false));
  // From the map view (whose help does not carry over) onto a button: a rest again.
  t.reset();
  EXPECT_FALSE(t.update(&view, false, 10, 10, 9000, false));
  EXPECT_TRUE(t.update(&view, false, 10, 10, 9200, false));
  EXPECT_FALSE(t.update(&button, true, 100, 100, 9400, false));
  EXPECT_TRUE(t.update(&button, true, 100, 100, 9525, false));
}

// A help text from the string table takes the name only where it holds one "%s" alone: the
// table is the modders', so any other conversion shows the text as it stands.
TEST(Game_Messages, RolloverTextFormatsWithTheNameOnlyWhereItFits) {
  const std::string long_name(150, 'n');
  const std::map<int, std::string> texts = {
      {1, "Train %s now"}, {2, "Knight"}, {3, "%d left"}, {4, "%s and %s"}, {5, ""}, {6, "100%% %s"},
      {7, long_name},      {8, std::string(2000, 'x')}};
  auto text_of = [&](int id) { return texts.count(id) ? texts.at(id) : std::string(); };
  const struct Case {
    int id1, id2;
    const char* given;
    std::string expected;
  } cases[] = {
      {1, 2, "", "Train Knight now"},
      {1, -1, "", "Train %s now"},          // no name: the text alone
      {1, 5, "", "Train %s now"},           // an empty name: the text alone
      {3, 2, "", "%d left"},                // a number's conversion is never filled with a text
      {4, 2, "", "%s and %s"},
      {6, 2, "", "100% Knight"},
      {1, 7, "", "Train " + std::string(100, 'n') + " now"},   // the name is cut to 100
      {8, -1, "", std::string(1024, 'x')},                     // the help to 1024
      {-1, 2, "given", "given"},            // without a first id, the text given
  };
  for (const Case& c : cases) {
    game_messages::Rollover_Help h;
    h.id1 = c.id1, h.id2 = c.id2, h.text = c.given;
    EXPECT_EQ(game_messages::rollover_text(h, text_of), c.expected) << c.id1 << " " << c.id2;
  }
}

TEST_F(Game_Commands_Test, TriggerMessagesStayOrClearAfterTheirSeconds) {
  pnl_msg* stays = screen->trigger_messages[0];
  pnl_msg* timed = screen->trigger_messages[1];
  screen->show_trigger_message("<RED>the bridge is down", 0, 0, 0, nullptr);
  screen->show_trigger_message("hold out", 0, 5, 1, nullptr);
  EXPECT_STREQ(stays->get_text(), "the bridge is down");
  EXPECT_STREQ(timed->get_text(), "hold out");
  platform::advance_manual_time(4999);
  stays->handle_idle();
  timed->handle_idle();
  EXPECT_TRUE(timed->get_active() && *timed->get_text()) << "cleared early";
  platform::advance_manual_time(1);
  stays->handle_idle();
  timed->handle_idle();
  EXPECT_FALSE(timed->get_active() && *timed->get_text());
  EXPECT_TRUE(stays->get_active());
  EXPECT_STREQ(stays->get_text(), "the bridge is down");
  screen->clear_trigger_message(0);
  EXPECT_STREQ(stays->get_text(), "");
  screen->show_trigger_message("ignored", 0, 0, 3, nullptr);   // no fourth panel
}

// Whether the chat log holds a line.
bool in_chat_log(const std::string& text) {
  for (int i = 0; the_chat_log && i < chat_log::LINES; ++i)
    if (const char* l = the_chat_log->get_line(i); l && text == l) return true;
  return false;
}

TEST_F(Game_Commands_Test, TriggerTextsGoToTheChatLogAndChatLinesScrollUp) {
  ASSERT_NE(the_chat_log, nullptr);
  the_chat_log->clear();
  screen->show_trigger_message("<GREEN>reinforcements arrive", 0, 5, 2, nullptr);
  EXPECT_TRUE(in_chat_log("reinforcements arrive"));
  // The newest line at the bottom, in the colour of its tag, the tag taken off.
  const int n = screen->chat_line_count;
  ASSERT_GE(n, 2);
  auto line = [&](int i) { return std::string(screen->chat_lines.at(size_t(i))->get_text()); };
  the_chat_log->add_message(nullptr, "<RED>first", -1, 2, true);
  screen->show_chat_lines(the_chat_log->get_position());
  EXPECT_EQ(line(n - 1), "first");
  EXPECT_EQ(screen->chat_lines[size_t(n - 1)]->colour, 37);
  EXPECT_EQ(line(n - 2), "reinforcements arrive");
  the_chat_log->add_message(nullptr, "second", -1, 2, true);
  screen->show_chat_lines(the_chat_log->get_position());
  EXPECT_EQ(line(n - 1), "second");
  EXPECT_EQ(line(n - 2), "first");
  EXPECT_EQ(screen->chat_lines[size_t(n - 2)]->colour, 37);
  if (n >= 3) {
    EXPECT_EQ(line(n - 3), "reinforcements arrive");
  }
}

// A scenario's triggers reach the running screen: an instruction text shows in its panel
// and is cleared, the command buttons are hidden and shown again for the selection, and the
// resource panel's warning is what the shortage condition reads.
TEST_F(Game_Commands_Test, ScenarioTriggersShowTextsHideCommandsAndReadTheResourceWarning) {
  ASSERT_EQ(world->game_object, game.get());
  VORSK_Trigger_System triggers(world.get());
  auto run = [&](int32_t type, const std::function<void(VORSK_Trigger_Effect&)>& setup) {
    VORSK_Trigger_Effect& e = triggers.add_trigger().add_effect();
    e.set_type(type);
    setup(e);
    e.execute(world.get(), triggers);
  };
  run(20, [](VORSK_Trigger_Effect& e) {
    ASSERT_TRUE(e.set_field(12, 0));
    ASSERT_TRUE(e.set_field(22, 1));
    ASSERT_TRUE(e.set_message("<RED>the gate opens", -1));
  });
  pnl_msg* panel_1 = screen->trigger_messages[1];
  EXPECT_STREQ(panel_1->get_text(), "the gate opens");
  EXPECT_EQ(panel_1->colour, 37);
  EXPECT_STREQ(screen->trigger_messages[0]->get_text(), "");
  run(21, [](VORSK_Trigger_Effect& e) { ASSERT_TRUE(e.set_field(22, 1)); });
  EXPECT_STREQ(panel_1->get_text(), "");

  KVO_Static_Object* centre = make(109, 20, 20);
  select({centre});
  const std::map<int, int> centre_buttons = shown();
  ASSERT_FALSE(centre_buttons.empty());
  run(23, [](VORSK_Trigger_Effect&) {});
  EXPECT_TRUE(shown().empty());
  select({centre});
  EXPECT_TRUE(shown().empty()) << "a new selection keeps them hidden";
  screen->refresh_command_buttons();
  EXPECT_TRUE(shown().empty());
  run(31, [](VORSK_Trigger_Effect&) {});
  EXPECT_EQ(shown(), centre_buttons);
  EXPECT_EQ(screen->page_state, 1);

  auto warned = [&] {
    VORSK_Trigger_Condition& c = triggers.add_trigger().add_condition();
    c.set_type(23);
    EXPECT_TRUE(c.set_field(5, 1));
    return c.evaluate(0, world.get());
  };
  EXPECT_EQ(warned(), VORSK_Trigger_Condition::FALSE);
  screen->resources->set_indicator(4, 1);
  EXPECT_EQ(warned(), VORSK_Trigger_Condition::TRUE);
  screen->resources->set_indicator(4, 0);
  EXPECT_EQ(warned(), VORSK_Trigger_Condition::FALSE);
}

TEST_F(Game_Commands_Test, RolloverHelpShowsTheButtonUnderThePointerAfterARest) {
  select({make(109, 20, 20)});
  screen->set_focus(1);
  screen->set_focused_child(screen->map_view);
  tpnl_btn* b = slot(0);
  ASSERT_TRUE(b->shown);
  ASSERT_FALSE(b->get_rollover_text().empty());
  auto message = [&] { return screen->map_message->get_shown() ? std::string(screen->map_message->get_text()) : ""; };
  platform::set_cursor_pos(1, 1);   // over no button
  screen->update_rollover_help();
  EXPECT_EQ(message(), "");
  platform::set_cursor_pos(b->x + b->width / 2, b->y + b->height / 2);
  screen->update_rollover_help();
  EXPECT_EQ(message(), "") << "not before a rest";
  platform::advance_manual_time(124);
  screen->update_rollover_help();
  EXPECT_EQ(message(), "");
  platform::advance_manual_time(1);
  screen->update_rollover_help();
  EXPECT_EQ(message(), b->get_rollover_text());
  // Off the buttons the help goes.
  platform::set_cursor_pos(1, 1);
  screen->update_rollover_help();
  EXPECT_EQ(message(), "");
}

// What the pointer rests on gives its help, first hit first: the mini-map, the map, the object
// and resource panels, then the command buttons; plain, or rich with the help mode on.
TEST_F(Game_Commands_Test, RolloverHelpComesFromEachKindOfControl) {
  KVO_Static_Object* centre = make(109, 20, 20);
  select({centre});
  screen->resources->draw();
  screen->object_panel->draw();
  ASSERT_EQ(screen->object_panel->portrait_drawn, 1);
  const ui::Rect food = screen->resources->hit_rects[1];
  const tpnl_obj::Layout l = tpnl_obj::layout(screen->object_panel->layout_row);
  tpnl_btn* train = nullptr;
  for (tpnl_btn* b : screen->buttons)
    if (b && b->shown && b->state_values[0] == 18 && !train) train = b;
  ASSERT_NE(train, nullptr) << "the centre trains a unit";
  const int trained = train->state_values2[0];
  train->set_second_text("Trains a worker.");
  std::array<int16_t, 3> types{{-1, -1, -1}}, amounts{};
  player().get_cost_breakdown(int16_t(trained), nullptr, types, amounts, 1.0f);
  ASSERT_GE(types[0], 0) << "the trained unit costs something";
  const std::string cost = text(4301 + types[0]) + ": " + std::to_string(amounts[0]);
  const VORSK_Diamond_Map_View* mm = screen->mini_map;
  // A unit with no command text of its own is offered by its name with its price.
  EXPECT_NE(train->get_rollover_text().find("(" + cost), std::string::npos) << train->get_rollover_text();
  const tpnl_btn* menu = screen->game_button(15);
  const tpnl_btn* idle = screen->game_button(161);
  ASSERT_TRUE(menu && idle);
  const struct Case {
    const char* name;
    int x, y;
    bool help_mode;
    const void* panel;
    int id1;
    bool rich;
    std::string shown;   // the text, or "" for none
  } cases[] = {
      {"the mini-map", mm->x + mm->width / 2, mm->y + mm->height / 2, false, mm, 42000, false, text(42000)},
      {"the mini-map in help mode", mm->x + mm->width / 2, mm->y + mm->height / 2, true, mm, 43000, true, text(43000)},
      {"the map without a hovered object", screen->map_view->x + screen->map_view->width / 2,
       screen->map_view->y + screen->map_view->height / 2, false, screen->map_view, -1, false, ""},
      {"the food in stock", food.left + 1, food.top + 1, false, screen->resources, 43202, true, text(43202)},
      {"the portrait", screen->object_panel->x + l.portrait_x + 10, screen->object_panel->y + l.portrait_y + 10, false,
       screen->object_panel, 43020, true, text(43020)},
      {"a training button", train->x + train->width / 2, train->y + train->height / 2, false, train, -1, false,
       train->get_rollover_text()},
      {"a training button in help mode", train->x + train->width / 2, train->y + train->height / 2, true, train, -1, true,
       "Trains a worker. Cost: " + cost},
      {"the menu button of the top bar", menu->x + menu->width / 2, menu->y + menu->height / 2, false, menu, -1, false,
       text(4115)},
      {"the idle worker button by the mini-map", idle->x + idle->width / 2, idle->y + idle->height / 2, false, idle, -1,
       false, text(40108)},
      {"the idle worker button in help mode", idle->x + idle->width / 2, idle->y + idle->height / 2, true, idle, -1,
       true, text(41108)},
  };
  auto shown_of = [](int id) {
    char b[1100] = {};
    ui::host::copy_string(id, b, sizeof b);
    return std::string(b);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screen->help_mode = c.help_mode ? 1 : 0;
    const game_messages::Rollover_Help h = screen->find_rollover_help(c.x, c.y);
    EXPECT_EQ(h.panel, c.panel);
    EXPECT_EQ(h.id1, c.id1);
    EXPECT_EQ(h.rich, c.rich);
    EXPECT_EQ(game_messages::rollover_text(h, shown_of), c.shown);
    if (c.panel == train) {
      EXPECT_EQ(h.value1, c.help_mode ? trained : 0);
    }
  }
  // Without a help text of its own the button's help string is its help; with neither, its
  // name, plain.
  screen->help_mode = 1;
  const int cx = train->x + train->width / 2, cy = train->y + train->height / 2;
  train->set_second_text("");
  train->set_help_string_ids(42205, -1);
  EXPECT_EQ(screen->find_rollover_help(cx, cy).text, text(42205) + " Cost: " + cost);
  train->set_help_string_ids(-1, -1);
  EXPECT_EQ(screen->find_rollover_help(cx, cy).text, train->get_rollover_text());
  EXPECT_FALSE(screen->find_rollover_help(cx, cy).rich);
  screen->help_mode = 0;
  EXPECT_EQ(screen->find_rollover_help(-1, 5).panel, nullptr);
  EXPECT_EQ(screen->find_rollover_help(screen->get_width(), 5).panel, nullptr);
}

// In help mode a training button's help names its price once: the help text's cost tag is
// filled in by the box, so no second price is added after it.
TEST_F(Game_Commands_Test, HelpModeShowsATrainingButtonsPriceOnce) {
  // The worker's help as the default world has it: "<b>Worker<b> (<cost>)...".
  player().get_master(83)->command_string_id = 6083;
  select({make(109, 20, 20)});
  screen->set_focus(1);
  screen->set_focused_child(screen->map_view);
  tpnl_btn* train = nullptr;
  for (tpnl_btn* b : screen->buttons)
    if (b && b->shown && b->state_values[0] == 18 && b->state_values2[0] == 83) train = b;
  ASSERT_NE(train, nullptr) << "the centre trains a worker";
  std::array<int16_t, 3> types{{-1, -1, -1}}, amounts{};
  player().get_cost_breakdown(83, nullptr, types, amounts, 1.0f);
  ASSERT_GE(types[0], 0);
  const std::string resource = text(4301 + types[0]), amount = std::to_string(amounts[0]);
  struct Case {
    const char* name;
    std::string second_text;   // the button's own help, "" for its help string
    bool tagged;
  } const cases[] = {
      {"its help string, with a cost tag", "", true},
      {"its own help without a tag", "Trains a worker.", false},
  };
  ASSERT_EQ(screen->handle_command_button(21, 0, 0), 1);
  ASSERT_EQ(screen->help_mode, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    train->set_second_text(c.second_text.c_str());
    platform::set_cursor_pos(1, 1);
    screen->update_rollover_help();
    platform::set_cursor_pos(train->x + train->width / 2, train->y + train->height / 2);
    screen->update_rollover_help();
    platform::advance_manual_time(125);
    screen->update_rollover_help();
    ASSERT_TRUE(screen->rollover_box->get_active());
    std::string shown;
    for (int i = 0; i < screen->rollover_box->get_line_count(); ++i)
      shown += std::string(screen->rollover_box->get_line_text(i)) + " ";
    size_t times = 0;
    for (size_t at = shown.find(resource); at != std::string::npos; at = shown.find(resource, at + 1)) ++times;
    EXPECT_EQ(times, 1u) << shown;
    EXPECT_NE(shown.find(amount), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Worker") != std::string::npos, c.tagged) << shown;
  }
  screen->handle_command_button(162, 0, 0);
}

// The rest rule across controls: from a shown help straight on to the next control's at once,
// from the mini-map only after a rest; rich help goes to its box, plain to the map's line.
TEST_F(Game_Commands_Test, RolloverHelpCarriesOnFromPanelToPanelButNotFromTheMiniMap) {
  select({make(109, 20, 20)});
  screen->set_focus(1);
  screen->set_focused_child(screen->map_view);
  screen->resources->draw();
  const ui::Rect food = screen->resources->hit_rects[1], carbon = screen->resources->hit_rects[0];
  tpnl_btn* b = slot(0);
  const VORSK_Diamond_Map_View* mm = screen->mini_map;
  auto line = [&] { return screen->map_message->get_shown() ? std::string(screen->map_message->get_text()) : ""; };
  auto box = [&] {
    return screen->rollover_box->get_active() && screen->rollover_box->get_line_count()
               ? std::string(screen->rollover_box->get_line_text(0))
               : "";
  };
  auto at = [&](int x, int y) {
    platform::set_cursor_pos(x, y);
    screen->update_rollover_help();
  };
  at(b->x + b->width / 2, b->y + b->height / 2);
  platform::advance_manual_time(125);
  at(b->x + b->width / 2, b->y + b->height / 2);
  EXPECT_EQ(line(), b->get_rollover_text());
  at(food.left + 1, food.top + 1);   // straight on: at once, in the rich box
  EXPECT_EQ(box(), text(43202));
  EXPECT_EQ(line(), "") << "the map's line is cleared for the box";
  platform::advance_manual_time(1000);
  at(carbon.left + 1, carbon.top + 1);   // the same panel, other values: another help, at once
  EXPECT_EQ(box(), text(43201));
  at(mm->x + mm->width / 2, mm->y + mm->height / 2);
  EXPECT_EQ(line(), text(42000)) << "straight on from the panel";
  EXPECT_FALSE(screen->rollover_box->get_active());
  platform::advance_manual_time(200);
  at(mm->x + mm->width / 2 + 1, mm->y + mm->height / 2);
  at(b->x + b->width / 2, b->y + b->height / 2);
  EXPECT_EQ(line(), "") << "from the mini-map a rest again";
  platform::advance_manual_time(125);
  at(b->x + b->width / 2, b->y + b->height / 2);
  EXPECT_EQ(line(), b->get_rollover_text());
}

// While a recording plays back its controls have help too: a control's help shows without a
// rest, and the player list's is text 90008 (90108, rich, in help mode).
TEST_F(Game_Commands_Test, RecordedGameControlsShowTheirHelpAtOnce) {
  screen->set_focus(1);
  screen->set_focused_child(screen->map_view);
  screen->layout_replay_controls(1);
  ASSERT_TRUE(screen->replay_controls->get_active());
  tpnl_btn* pause = screen->replay_controls->button(replay_controls::PAUSE);
  pnl_drop* list = screen->replay_controls->players();
  ASSERT_TRUE(pause && pause->get_active() && list && list->get_active());
  pause->set_rollover_text("Pause");
  pause->set_help_string_ids(42205, -1);
  const int px = pause->x + pause->width / 2, py = pause->y + pause->height / 2;
  const int lx = list->x + 2, ly = list->y + 2;
  EXPECT_EQ(screen->find_rollover_help(px, py).panel, pause);
  EXPECT_EQ(screen->find_rollover_help(px, py).text, "Pause");
  EXPECT_EQ(screen->find_rollover_help(lx, ly).id1, 90008);
  EXPECT_FALSE(screen->find_rollover_help(lx, ly).rich);
  screen->help_mode = 1;
  EXPECT_EQ(screen->find_rollover_help(px, py).text, text(42205));
  EXPECT_TRUE(screen->find_rollover_help(px, py).rich);
  EXPECT_EQ(screen->find_rollover_help(lx, ly).id1, 90108);
  EXPECT_TRUE(screen->find_rollover_help(lx, ly).rich);
  screen->help_mode = 0;
  // From the map straight onto the control: no rest.
  platform::set_cursor_pos(screen->map_view->x + 5, screen->map_view->y + 5);
  screen->update_rollover_help();
  platform::set_cursor_pos(px, py);
  screen->update_rollover_help();
  EXPECT_TRUE(screen->map_message->get_shown());
  EXPECT_STREQ(screen->map_message->get_text(), "Pause");
  screen->layout_replay_controls(0);
  EXPECT_NE(screen->find_rollover_help(px, py).panel, pause) << "hidden controls have no help";
}

TEST_F(Game_Commands_Test, TheMessageHistoryPagesThroughTheChatLog) {
  ASSERT_NE(the_chat_log, nullptr);
  the_chat_log->clear();
  const int n = screen->chat_line_count;
  ASSERT_GE(n, 4);
  const int total = n + 3;
  for (int k = 0; k < total; ++k) the_chat_log->add_message(nullptr, ("line " + std::to_string(k)).c_str(), -1, 2, true);
  screen->show_chat_lines(the_chat_log->get_position());
  auto line = [&](int i) { return std::string(screen->chat_lines.at(size_t(i))->get_text()); };
  auto name = [](int k) { return "line " + std::to_string(k); };
  // Hotkey 31 goes back a page: the newest n lines, the newest at the bottom.
  ASSERT_TRUE(screen->run_hotkey(31));
  EXPECT_EQ(line(n - 1), name(total - 1));
  EXPECT_EQ(line(0), name(total - n));
  // Further back the page starts from its top line and ends where the log begins (it has
  // not wrapped): older panels stay empty.
  screen->scroll_message_history(-1);
  EXPECT_EQ(line(n - 1), name(total - n));
  EXPECT_EQ(line(n - 4), name(0));
  EXPECT_EQ(line(0), "");
  // Hotkey 32 comes forward again from the page's bottom line.
  ASSERT_TRUE(screen->run_hotkey(32));
  EXPECT_EQ(line(0), name(total - n));
  EXPECT_EQ(line(n - 1), name(total - 1));
}

TEST_F(Game_Commands_Test, TheStatusLineSaysWaitingOrPaused) {
  screen->show_status_message(1, "slow peer", 0);
  EXPECT_TRUE(screen->status_message->get_active());
  EXPECT_EQ(std::string(screen->status_message->get_line_text(0)), text(9008)) << "alone: no detail";
  screen->show_status_message(1, nullptr, 1);
  EXPECT_EQ(std::string(screen->status_message->get_line_text(0)), text(9018));
  screen->show_status_message(0, nullptr, 0);
  EXPECT_FALSE(screen->status_message->get_active());
  screen->show_pause_message();
  EXPECT_TRUE(screen->status_message->get_active());
  EXPECT_EQ(std::string(screen->status_message->get_line_text(0)), text(9001));
  screen->hide_pause_message();
  EXPECT_FALSE(screen->status_message->get_active());
}

TEST_F(Game_Commands_Test, ScoreLinesFillFromTheBottomInTheirMode) {
  auto shown = [&] {
    std::vector<std::string> out;
    for (pnl_msg* l : screen->score_lines)
      if (l->get_active()) out.push_back(l->get_text());
    return out;
  };
  game->set_number_players(2);
  game->set_slot_player(1, 1);
  game->set_slot_player(2, 2);
  player(1).victory->score_total = 120;
  player(2).victory->score_total = 340;
  screen->set_score_display(1, 0);
  EXPECT_EQ(shown(), (std::vector<std::string>{"player 2: 340/340", "player 1: 120/120"}));
  EXPECT_EQ(screen->score_lines[VORSK_Screen_Game::SCORE_LINES - 1]->get_active(), 1) << "the bottom line is used";
  // Units by kind: nothing shown without units, then one line per kind that has some.
  screen->set_score_display(1, 2);
  EXPECT_TRUE(shown().empty());
  player().built_class_counts[52] = 3;   // infantry, as the soldiers are
  player().built_class_counts[58] = 2;   // workers
  screen->refresh_score_lines();
  EXPECT_EQ(shown(), (std::vector<std::string>{"Workers: 2", "Infantry: 3"}));
  screen->set_score_display(0, 0);
  EXPECT_TRUE(shown().empty());
}

// The score display and the clock stay as the player left them in the last game: the profile
// keeps them, and a byte that is no mode reads as the scores' mode.
TEST_F(Game_Commands_Test, TheProfileKeepsTheScoreDisplayAndTheClockFromGameToGame) {
  ASSERT_NE(game->game_info, nullptr);
  if (!game->game_info->get_profile()) game->game_info->add_profile("Ana");
  game->set_number_players(2);
  game->set_slot_player(1, 1);
  game->set_slot_player(2, 2);
  // Closing stores the screen's own settings; the profile may be changed before the next opens.
  auto reopen = [&](const std::function<void()>& between) {
    ui::destroy_panel("Game Screen");
    game->game_screen = nullptr;
    between();
    screen = open_screen();
    return screen != nullptr;
  };
  screen->set_score_display(1, 2);
  screen->clock_shown = 1;
  std::uint8_t on = 9, mode = 9, clock = 9;
  ASSERT_TRUE(reopen([&] { ASSERT_TRUE(game->game_info->get_screen_flags(on, mode, clock)); }));
  EXPECT_EQ(std::vector<int>({on, mode, clock}), std::vector<int>({1, 2, 1})) << "stored as the screen closed";
  const struct Case {
    std::uint8_t on, mode, clock;
    int score_display, score_mode, mini_map_mode, clock_mode, selected_code;
  } cases[] = {
      {1, 2, 1, 1, 2, 1, 2, 41}, {1, 3, 0, 1, 3, 2, 0, 42}, {1, 0, 1, 1, 0, 0, 2, 40},
      {0, 3, 0, 0, 3, 2, 0, -1}, {1, 7, 0, 1, 0, 0, 0, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.on) << " " << int(c.mode) << " " << int(c.clock));
    ASSERT_TRUE(reopen([&] { game->game_info->set_screen_flags(c.on, c.mode, c.clock); }));
    EXPECT_EQ(screen->score_display, c.score_display);
    EXPECT_EQ(screen->score_mode, c.score_mode);
    EXPECT_EQ(screen->mini_map->get_display_mode(), c.mini_map_mode);
    EXPECT_EQ(screen->game_clock->get_mode(), c.clock_mode);
    // The players' scores fill the bottom line at once; the other modes have nothing to count.
    EXPECT_EQ(screen->score_lines[VORSK_Screen_Game::SCORE_LINES - 1]->get_active(),
              c.score_display && c.score_mode == 0 ? 1 : 0);
    if (c.selected_code >= 0) {
      const tpnl_btn* b = screen->game_button(c.selected_code);
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->get_state(), 1) << "its mode button is selected";
    }
  }
}

// In a session each playing slot's line carries its latency picture, and the slowest peer's
// line the hourglass; the world's score detail marks players holding artefacts.
TEST_F(Game_Commands_Test, SessionScoreLinesShowLatencyAndTheSlowestPeer) {
  ASSERT_NE(game->comm_handler, nullptr);
  ASSERT_NE(screen->misc_icons, nullptr) << "the default data has the latency pictures";
  {
    // The three pictures are drawn and tell apart.
    std::vector<std::vector<uint8_t>> seen;
    for (int frame : {17, 19, 20}) {
      Decoded_Frame d;
      std::string error;
      ASSERT_TRUE(decode_shape_frame(*screen->misc_icons, frame, {}, d, error)) << frame << ": " << error;
      EXPECT_GE(std::count_if(d.picture.pixels.begin(), d.picture.pixels.end(), [](uint8_t v) { return v != 0; }), 30)
          << frame;
      for (const auto& other : seen) EXPECT_NE(d.picture.pixels, other) << frame;
      seen.push_back(d.picture.pixels);
    }
  }
  KVO_Comm_Handler& comm = *game->comm_handler;
  game->set_number_players(2);
  game->set_slot_player(1, 1);
  game->set_slot_player(2, 2);
  player(1).victory->score_total = 120;
  player(2).victory->score_total = 340;   // player 2's line is on top, its row first
  struct Slot {
    int state, latency, turn_time;
  };
  struct Pictures {
    int first, second;
    bool operator==(const Pictures&) const = default;
  };
  const struct Case {
    const char* name;
    bool session;
    Slot one, two;
    Pictures line1, line2;
  } cases[] = {
      {"500 ms shows nothing, 501 the slow picture", true, {2, 500, 40}, {2, 501, 200}, {-1, -1}, {19, 17}},
      {"above 1100 ms the very slow picture", true, {2, 1101, 100}, {2, 1100, 120}, {20, -1}, {19, 17}},
      {"11 turns a second is not slow; an unreported time is fast", true, {2, 0, 90}, {2, 0, 0}, {-1, -1}, {-1, -1}},
      {"a slot not playing has no pictures", true, {4, 2000, 250}, {2, 600, 250}, {-1, -1}, {19, 17}},
      {"of two equally slow the first row is slowest", true, {2, 700, 200}, {2, 700, 200}, {19, -1}, {19, 17}},
      {"a game alone shows none", false, {2, 2000, 250}, {2, 2000, 250}, {-1, -1}, {-1, -1}},
  };
  auto line_of = [&](const std::string& name) -> pnl_msg* {
    for (pnl_msg* l : screen->score_lines)
      if (l->get_active() && std::string(l->get_text()).find(name + ":") != std::string::npos) return l;
    return nullptr;
  };
  auto pictures = [&](pnl_msg* l) {
    EXPECT_EQ(l->picture1, l->frame1 >= 0 ? screen->misc_icons : nullptr);
    EXPECT_EQ(l->picture2, l->frame2 >= 0 ? screen->misc_icons : nullptr);
    return Pictures{l->picture1 ? l->frame1 : -1, l->picture2 ? l->frame2 : -1};
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game->set_single_player(c.session ? 0 : 1);
    game->set_multiplayer(c.session ? 1 : 0);
    for (const auto& [slot, s] : {std::pair{1, c.one}, std::pair{2, c.two}}) {
      comm.set_player_state(slot, s.state);
      comm.speed->record_latency(slot, s.latency);
      comm.speed->set_player_speed(slot, s.turn_time, 0);
    }
    screen->set_score_display(1, 0);
    pnl_msg* one = line_of("player 1");
    pnl_msg* two = line_of("player 2");
    ASSERT_TRUE(one && two);
    EXPECT_EQ(pictures(one), c.line1) << one->frame1 << " " << one->frame2;
    EXPECT_EQ(pictures(two), c.line2) << two->frame1 << " " << two->frame2;
    screen->set_score_display(0, 0);
  }
  game->set_multiplayer(0);
  game->set_single_player(1);

  // The score detail is the world's saved display switch; the prefix is string 3107.
  player(1).attributes[7] = 1;
  screen->set_score_display(1, 0);
  ASSERT_NE(line_of("player 1"), nullptr);
  EXPECT_EQ(std::string(line_of("player 1")->get_text()), "player 1: 120/120");
  world->screen_toggle = 1;
  screen->refresh_score_lines();
  EXPECT_EQ(std::string(line_of("player 1")->get_text()), text(3107) + " player 1: 120/120");
  EXPECT_EQ(std::string(line_of("player 2")->get_text()), "player 2: 340/340") << "attribute 7 is 0";
  world->screen_toggle = 0;
  screen->set_score_display(0, 0);
}

}  // namespace

// ---- score rows -----------------------------------------------------------------------------

namespace {

TEST(Score_Lines, RowsSortByTeamAverageTeamScoreThenPlayer) {
  // Players 1-4 in slots 1-4; 1 and 3 allied with the allied-victory flag; 4 allied with 1
  // but without the flag is a team of one.
  const int scores[] = {0, 100, 50, 300, 400};
  score_lines::Score_Source s;
  s.slot_count = 4;
  s.player_count = 5;
  s.slot_player = [](int slot) { return slot; };
  s.score = [&](int p) { return scores[p]; };
  s.allied_victory = [](int p) { return p == 1 || p == 3; };
  s.allies = [](int a, int b) { return (a == 1 && (b == 3 || b == 4)) || (b == 1 && (a == 3 || a == 4)); };
  const std::vector<score_lines::Score_Row> rows = score_lines::make_score_rows(s);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].player, 4);   // alone: average 400
  EXPECT_EQ(rows[0].average, 400);
  EXPECT_EQ(rows[1].player, 3);   // team 1 and 3: average 200, 3 scores more
  EXPECT_EQ(rows[2].player, 1);
  EXPECT_EQ(rows[1].average, 200);
  EXPECT_EQ(rows[1].team, rows[2].team);
  EXPECT_EQ(rows[3].player, 2);
  // Equal averages: the higher team number first, then the score, then the player.
  using R = score_lines::Score_Row;
  EXPECT_TRUE(score_lines::compare_score_rows(R{0, 1, 2, 10, 50}, R{0, 2, 1, 90, 50}));
  EXPECT_TRUE(score_lines::compare_score_rows(R{0, 1, 1, 90, 50}, R{0, 2, 1, 10, 50}));
  EXPECT_TRUE(score_lines::compare_score_rows(R{0, 2, 1, 10, 50}, R{0, 1, 1, 10, 50}));
  // More than nine slots are never counted.
  s.slot_count = 12;
  s.player_count = 13;
  s.allied_victory = [](int) { return false; };
  s.score = [](int p) { return p; };
  EXPECT_EQ(score_lines::make_score_rows(s).size(), 9u);
}

TEST(Score_Lines, TheLineTextCarriesThePrefixesItsPlayerEarns) {
  const struct Case {
    bool detail;
    float attribute_7;
    int victory_kind, mark;
    const char* expected;
  } cases[] = {
      {false, 0, 0, 0, "Ana: 12/30"},
      {false, 5, 0, 0, "Ana: 12/30"},       // attribute 7 counts only with the detail on
      {false, 0, 0, 1, "A Ana: 12/30"},     // marked player
      {false, 0, 2, 1, "Ana: 12/30"},       // a victory condition of its own hides the mark
      {true, 0, 0, 1, "A Ana: 12/30"},      // detail, but attribute 7 at 0
      {true, 1, 0, 0, "B Ana: 12/30"},
      {true, 1, 3, 1, "B Ana: 12/30"},
      {true, 1, 0, 1, "AB Ana: 12/30"},
      {true, -1, 0, 0, "Ana: 12/30"},
  };
  for (const Case& c : cases) {
    score_lines::Line_Facts f;
    f.name = "Ana", f.score = 12, f.average = 30;
    f.detail = c.detail, f.attribute_7 = c.attribute_7, f.victory_kind = c.victory_kind, f.mark = c.mark;
    EXPECT_EQ(score_lines::line_text(f, "A", "B"), c.expected)
        << c.detail << " " << c.attribute_7 << " " << c.victory_kind << " " << c.mark;
  }
  // Prefixes are cut to 30 characters.
  score_lines::Line_Facts f;
  f.name = "Ana", f.mark = 1;
  EXPECT_EQ(score_lines::line_text(f, std::string(40, 'x'), ""), std::string(30, 'x') + " Ana: 0/0");
}

TEST(Score_Lines, TheSmallFontMarksPlayersOutOfTheGame) {
  const struct Case {
    bool lost, multiplayer;
    int state;
    bool dropped, small;
  } cases[] = {
      {false, false, 0, false, false}, {true, false, 0, false, true},  {false, true, 2, false, false},
      {false, true, 4, false, false},  {false, true, 3, false, true},  {false, true, 0, false, true},
      {false, true, 2, true, true},    {true, true, 2, false, true},   {false, false, 3, true, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(score_lines::small_font(c.lost, c.multiplayer, c.state, c.dropped), c.small)
        << c.lost << c.multiplayer << " " << c.state << " " << c.dropped;
}

}  // namespace

// ---- the timeline ---------------------------------------------------------------------------

namespace {

TEST(Timeline_Columns, ThinnedSamplesKeepEveryEvent) {
  const timeline::Scale s = timeline::make_scale(600, 1000);
  EXPECT_EQ(s.columns, 539);
  EXPECT_EQ(s.drops, 461);
  EXPECT_FLOAT_EQ(s.pixels_per_sample, 1.0f);
  const std::vector<int> plain = timeline::kept_samples(s, 1000, nullptr);
  EXPECT_EQ(plain.size(), 539u);
  EXPECT_EQ(plain.front(), 0);
  // Events at these samples are never dropped, whatever their neighbours.
  const std::set<int> events = {1, 3, 5, 7, 100, 101, 102, 500, 777};
  const std::vector<int> kept = timeline::kept_samples(s, 1000, [&](int i) { return events.count(i) > 0; });
  EXPECT_EQ(kept.size(), 539u);
  for (int e : events) {
    if (e <= kept.back()) {
      EXPECT_TRUE(std::find(kept.begin(), kept.end(), e) != kept.end()) << e;
    }
  }
  for (size_t i = 1; i < kept.size(); ++i) EXPECT_LT(kept[i - 1], kept[i]);
  // Samples that fit are all kept, one per column or wider.
  const timeline::Scale wide = timeline::make_scale(600, 200);
  EXPECT_EQ(wide.columns, 200);
  EXPECT_EQ(wide.drops, 0);
  EXPECT_EQ(timeline::kept_samples(wide, 200, nullptr).size(), 200u);
  EXPECT_EQ(timeline::label_interval(539), 44);
  EXPECT_EQ(timeline::label_interval(11), 1);
}

TEST(Timeline_Columns, TimeMarksReadHoursAndMinutes) {
  struct T {
    int seconds;
    const char* text;
  } const cases[] = {{0, "0:00"}, {59, "0:00"}, {60, "0:01"}, {3599, "0:59"}, {3600, "1:00"}, {7500, "2:05"}};
  for (const T& t : cases) EXPECT_EQ(timeline::time_text(t.seconds), t.text) << t.seconds;
}

}  // namespace

// ---- the debug tools ------------------------------------------------------------------------

namespace {

TEST_F(Game_Commands_Test, TheDebugCmdButtonTogglesGameModesFourAndSix) {
  debug_tool_panel* tools = screen->debug_panel;
  ASSERT_NE(tools, nullptr);
  EXPECT_FALSE(tools->get_active());
  pnl_btn* cmd = tools->buttons[debug_tool_panel::CMD];
  ASSERT_EQ(game->game_mode, 4);
  tools->action(cmd, 1, 0, 0);
  EXPECT_EQ(game->game_mode, 6);
  tools->action(cmd, 1, 0, 0);
  EXPECT_EQ(game->game_mode, 4);
  game->set_game_mode(5);
  tools->action(cmd, 1, 0, 0);
  EXPECT_EQ(game->game_mode, 4);
  // The tools set their interface modes, and the mode in force selects its button.
  tools->action(tools->buttons[debug_tool_panel::MOVE], 1, 0, 0);
  EXPECT_EQ(game->interface_mode, 18);
  EXPECT_EQ(tools->buttons[debug_tool_panel::MOVE]->get_state(), 1);
  EXPECT_EQ(tools->buttons[debug_tool_panel::GAME]->get_state(), 0);
  // Delete kills the selected object in a game alone; Page Up outside mode 3 is not taken.
  KVO_Static_Object* a = make(74, 10, 10);
  select({a});
  EXPECT_EQ(tools->key_down_action(platform::VK_PRIOR, 0, 0, 0, 0), 0);
  EXPECT_EQ(tools->key_down_action(platform::VK_DELETE, 0, 0, 0, 0), 1);
  EXPECT_NE(a->state, KVO_Static_Object::STATE_ALIVE);
}

TEST_F(Game_Commands_Test, TheDebugElevationToolRaisesAndLowersTheMarkedTiles) {
  debug_tool_panel* tools = screen->debug_panel;
  KVO_Map& map = *world->map;
  map.get_tile(20, 20)->elevation = 2;
  game->set_interface_mode(3, 0);
  screen->map_view->set_marked_area(20, 20, 20, 20);
  struct Step {
    int key, elevation;
  } const steps[] = {{platform::VK_PRIOR, 3}, {platform::VK_PRIOR, 4}, {platform::VK_NEXT, 3}};
  for (const Step& s : steps) {
    EXPECT_EQ(tools->key_down_action(s.key, 0, 0, 0, 0), 1);
    EXPECT_EQ(map.get_tile(20, 20)->elevation, s.elevation);
  }
  // On level ground, lowering stops at the ground and raising at the top level.
  auto level = [&](int e) {
    for (int y = 0; y < map.height; ++y)
      for (int x = 0; x < map.width; ++x) map.get_tile(x, y)->elevation = uint8_t(e);
  };
  level(0);
  tools->key_down_action(platform::VK_NEXT, 0, 0, 0, 0);
  EXPECT_EQ(map.get_tile(20, 20)->elevation, 0);
  level(KVO_Map::MAX_ELEVATION);
  tools->key_down_action(platform::VK_PRIOR, 0, 0, 0, 0);
  EXPECT_EQ(map.get_tile(20, 20)->elevation, KVO_Map::MAX_ELEVATION);
  // Stopping the world holds its clock for the next step.
  world->hold_clock = 0;
  tools->action(tools->buttons[debug_tool_panel::CMD], 1, 0, 0);
  EXPECT_EQ(world->hold_clock, 1);
}

TEST_F(Game_Commands_Test, TheDebugToolsChangeNothingInASession) {
  debug_tool_panel* tools = screen->debug_panel;
  KVO_Static_Object* a = make(74, 10, 10);
  select({a});
  game->set_interface_mode(18, 0);
  game->set_single_player(0);
  game->set_multiplayer(1);
  EXPECT_FALSE(debug_tool_panel::tools_allowed());
  EXPECT_EQ(tools->key_down_action(platform::VK_DELETE, 0, 0, 0, 0), 0);
  EXPECT_EQ(a->state, KVO_Static_Object::STATE_ALIVE);
  tools->action(tools->buttons[debug_tool_panel::DEL], 1, 0, 0);
  EXPECT_EQ(game->interface_mode, 18);
  game->set_multiplayer(0);
  game->set_single_player(1);
}

}  // namespace
