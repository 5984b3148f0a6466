// The technology tree screen on the default world: the columns and cells of the default
// tree, what each picture shows for a player's progress and without a player, scrolling,
// the pop-up help, and opening and leaving it over a real game.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <fstream>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/game_start_rules.h"
#include "app/vorsk_game.h"
#include "media/kvo_draw_area.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/scripted_input.h"
#include "platform/window.h"
#include "app/vorsk_game_start.h"
#include "screens/tech_help_layout.h"
#include "screens/tests/front_door_fixture.h"
#include "screens/vorsk_screen_game.h"
#include "screens/vorsk_tech_help_screen.h"
#include "testing/golden_picture.h"
#include "ui/panel_ez.h"
#include "ui/panel_host.h"
#include "ui/panel_system.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_drop.h"
#include "ui/pnl_txt.h"
#include "ui/render_area.h"
#include "world/kvo_player.h"
#include "world/vorsk_player.h"
#include "world/vorsk_research.h"
#include "world/vorsk_tech_tree.h"
#include "world/vorsk_world.h"

namespace {

using namespace tech_help;

TEST(Tech_Help_Layout, ScaleByScreenHeight) {
  const std::pair<int, float> cases[] = {{480, 1.0f}, {600, 1.0f},        {601, 1.28f}, {768, 1.28f},
                                         {769, 1.7066667f}, {1024, 1.7066667f}, {1200, 2.0f}, {1600, 2.0f},
                                         {1601, 1.0f}};
  for (const auto& [h, s] : cases) EXPECT_FLOAT_EQ(layout_scale(h), s) << h;
}

TEST(Tech_Help_Layout, KeyAndEdgeStepsGrowWithTimeUpToTheCap) {
  const std::pair<uint32_t, int> cases[] = {{0, 0}, {26, 0}, {27, 32}, {53, 32}, {54, 64}, {108, 128}, {270, 128}};
  for (const auto& [ms, px] : cases) EXPECT_EQ(VorskTechHelpScreen::scroll_step(ms), px) << ms;
}

TEST(Tech_Help_Screen, TheSixIconSetsRepeatForLaterCivilisations) {
  const std::pair<int, int> cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5},
                                       {6, 6}, {7, 1}, {8, 2}, {12, 6}, {13, 1}, {-3, 1}};
  for (const auto& [civ, set] : cases) EXPECT_EQ(VorskTechHelpScreen::icon_set(civ), set) << civ;
}

// ---- the layout on small trees of the test's own ---------------------------------------------

// Every item found, named after its id; the units listed in `misfits` fit no style.
struct Fake_Source : Source {
  std::vector<int> misfits;
  Item item(int id) {
    Item i;
    i.found = true;
    i.picture = id % 60;
    i.name = "item " + std::to_string(id);
    return i;
  }
  Item building(int id) override { return item(id); }
  Item unit(int id) override { return item(id); }
  Item research(int id) override { return item(id); }
  bool unit_fits(int id) override { return std::find(misfits.begin(), misfits.end(), id) == misfits.end(); }
  std::string text(int) override { return {}; }
};

struct Small_Tree {
  VORSK_Tech_Tree tree;
  explicit Small_Tree(std::initializer_list<int> ages) {
    for (int a : ages) {
      Tech_Age_Node n;
      n.id = a;
      tree.ages.push_back(n);
    }
  }
  Tech_Building_Node& building(int id, int age, int width, int level = 1) {
    Tech_Building_Node b;
    b.id = id, b.depth = uint8_t(level), b.display_kind = 5;
    b.age_widths[0] = uint8_t(width);
    b.links.add(age, TECH_LINK_AGE);
    tree.buildings.push_back(b);
    return tree.buildings.back();
  }
  // A unit made in `building`; `after`: the unit it upgrades (-1 none).
  void unit(int id, int building, int age, int level = 1, int after = -1) {
    Tech_Unit_Node u;
    u.id = id, u.building = building, u.depth = level, u.display_kind = 2;
    u.links.add(age, TECH_LINK_AGE);
    if (after >= 0) u.links.add(after, TECH_LINK_UNIT);
    tree.units.push_back(u);
    tree.find_building(building)->units.push_back(id);
    if (after >= 0) tree.find_unit(after)->successors.push_back(id);
  }
  void research(int id, int building, int age) {
    Tech_Research_Node r;
    r.id = id, r.building = building, r.depth = 1, r.display_kind = 4;
    r.links.add(age, TECH_LINK_AGE);
    tree.researches.push_back(r);
    tree.find_building(building)->researches.push_back(id);
  }
};

const Cell& cell(const Layout& l, int column, int band, int row) {
  return l.columns[size_t(column)].cells[size_t(Column::cell_index(band, row))];
}

TEST(Tech_Help_Layout, ABuildingThreeWideHasItsPictureInTheMiddleAndNoRoomLeavesItemsOut) {
  Small_Tree t({1});
  t.building(109, 1, 3);
  for (int u : {10, 11, 12, 13, 14}) t.unit(u, 109, 1);
  Fake_Source source;
  source.misfits = {11};   // another people's: never placed
  Layout l;
  ASSERT_TRUE(l.build(t.tree, source, Metrics{}));
  ASSERT_EQ(l.columns.size(), 3u);
  EXPECT_EQ(l.columns[1].main, 1);
  EXPECT_EQ(l.columns[0].main, 2);
  EXPECT_EQ(l.columns[1].node.x, l.columns[1].x) << "an odd width is not shifted";
  EXPECT_EQ(cell(l, 0, 0, 0).id, 10);
  EXPECT_EQ(cell(l, 1, 0, 0).id, 12);
  EXPECT_EQ(cell(l, 2, 0, 0).id, 13);
  EXPECT_FALSE(l.find_node(14, KIND_UNIT).valid()) << "no free column";
  EXPECT_FALSE(l.find_node(11, KIND_UNIT).valid());
  // Without age 1 or building 109 there is no layout.
  Small_Tree no_centre({1});
  no_centre.building(12, 1, 1);
  EXPECT_FALSE(l.build(no_centre.tree, source, Metrics{}));
  EXPECT_FALSE(l.valid);
  Small_Tree no_first_age({2});
  no_first_age.building(109, 2, 1);
  EXPECT_FALSE(l.build(no_first_age.tree, source, Metrics{}));
}

TEST(Tech_Help_Layout, UpgradesHangBelowAndAcrossAges) {
  Small_Tree t({1, 2, 3});
  t.building(109, 1, 1);
  t.unit(20, 109, 1);
  t.unit(21, 109, 1, 2, 20);   // the same age: the next row
  t.unit(22, 109, 3, 1, 21);   // two ages on: the band between is blocked
  Fake_Source source;
  Layout l;
  ASSERT_TRUE(l.build(t.tree, source, Metrics{}));
  EXPECT_EQ(cell(l, 0, 0, 0).id, 20);
  EXPECT_EQ(cell(l, 0, 0, 0).chain.connected, 1);
  EXPECT_EQ(cell(l, 0, 0, 0).chain.building_link, 1);
  EXPECT_EQ(cell(l, 0, 0, 1).id, 21);
  EXPECT_EQ(cell(l, 0, 0, 1).chain.predecessor, 20);
  EXPECT_EQ(cell(l, 0, 2, 0).id, 22);
  EXPECT_EQ(cell(l, 0, 2, 0).chain.predecessor, 21);
  EXPECT_EQ(cell(l, 0, 2, 0).chain.predecessor_row, 1);
  for (int r = 0; r < ROWS; ++r) EXPECT_EQ(cell(l, 0, 1, r).kind, KIND_BLOCKED) << r;
  // Pictures one level apart: the centre, then its units below by their levels.
  const Node* a = l.node(l.find_node(20, KIND_UNIT));
  const Node* b = l.node(l.find_node(21, KIND_UNIT));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->y, 6 + STEP);
  EXPECT_EQ(b->y, a->y + STEP);
  // The blocked band holds nothing, so it is no taller than its gap.
  EXPECT_EQ(l.band_top[2] - l.band_top[1], 7);
}

TEST(Tech_Help_Layout, StackedBuildingsShareOneColumnAndTheContentNarrows) {
  Small_Tree t({1});
  t.building(109, 1, 1);
  for (int b : {598, 79, 235}) t.building(b, 1, 1);
  Fake_Source source;
  Metrics m;
  m.left_art = 400, m.strip = 100;
  Layout l;
  ASSERT_TRUE(l.build(t.tree, source, m));
  std::vector<int> order;
  for (const Column& c : l.columns) order.push_back(c.building);
  EXPECT_EQ(order, (std::vector<int>{598, 79, 235, 109}));
  const int x0 = 400 + 20, x235 = 400 + 2 * PITCH + 60, x109 = 400 + 3 * PITCH + 80;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(l.columns[size_t(i)].node.x, x0) << i;
  EXPECT_EQ(l.columns[3].node.x, x109 - (x235 - x0));
  EXPECT_EQ(l.width, 4 * PITCH + 100 + 400 + 80 + 3 + 20 - (x235 - x0));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(l.columns[size_t(i)].subtree, 6) << "drawn without item lines";
}

TEST(Tech_Help_Layout, OpenStatesKeepWhatTheCivilisationNeverHasAndADeathMatchDropsResearch62) {
  Small_Tree t({1});
  t.building(109, 1, 1);
  t.unit(30, 109, 1);
  t.unit(31, 109, 1);
  t.research(62, 109, 1);
  t.tree.find_unit(31)->state = TECH_NOT_AVAILABLE;
  VORSK_Tech_Tree copy = t.tree;
  set_open_states(copy, false);
  EXPECT_EQ(copy.find_unit(30)->state, TECH_HAD);
  EXPECT_EQ(copy.find_unit(31)->state, TECH_NOT_AVAILABLE);
  EXPECT_EQ(copy.find_research(62)->state, TECH_HAD);
  EXPECT_EQ(copy.find_building(109)->state, TECH_HAD);
  set_open_states(t.tree, true);
  EXPECT_EQ(t.tree.find_research(62)->state, TECH_NOT_AVAILABLE);
}

// An authored tree past every limit: 160 units of one building and age, 12 child buildings,
// 7 things needed from elsewhere. The first ones are kept, the rest left out.
TEST(Tech_Help_Layout, ATreePastItsLimitsKeepsTheFirstOnes) {
  Small_Tree t({1});
  t.building(109, 1, 16);
  std::vector<int> children;
  for (int b = 0; b < 12; ++b) {
    t.building(200 + b, 1, 1, 2);
    children.push_back(200 + b);
  }
  t.tree.find_building(109)->children = children;
  // Sixteen chains of ten, each unit upgrading the one before.
  for (int chain = 0; chain < 16; ++chain)
    for (int k = 0; k < ROWS; ++k) {
      const int id = 1000 + 10 * chain + k;
      t.unit(id, 109, 1, k + 1, k == 0 ? -1 : id - 1);
    }
  Tech_Unit_Node* needy = t.tree.find_unit(1000);
  for (int b = 0; b < 7; ++b) needy->links.add(200 + b, TECH_LINK_BUILDING);
  Fake_Source source;
  Layout l;
  ASSERT_TRUE(l.build(t.tree, source, Metrics{}));
  int placed = 0;
  std::vector<int> ids;
  for (const Column& c : l.columns)
    for (const Cell& cell : c.cells)
      if (cell.kind == KIND_UNIT) {
        ++placed;
        ids.push_back(cell.id);
      }
  EXPECT_EQ(placed, MAX_PLACED);
  for (int id = 1000; id < 1000 + MAX_PLACED; ++id)
    EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << "unit " << id << " is among the first";
  const Column* centre = nullptr;
  for (const Column& c : l.columns)
    if (c.main == 1 && c.building == 109) centre = &c;
  ASSERT_NE(centre, nullptr);
  EXPECT_EQ(centre->children, std::vector<int>(children.begin(), children.begin() + MAX_CHILDREN));
  const Node* n = l.node(l.find_node(1000, KIND_UNIT));
  ASSERT_NE(n, nullptr);
  std::vector<int> outside;
  for (const Outside_Link& o : n->outside) outside.push_back(o.id);
  EXPECT_EQ(outside, (std::vector<int>{200, 201, 202, 203, 204}));
}

class Tech_Tree_Screen : public Front_Door {
 protected:
  void SetUp() override {
    Front_Door::SetUp();
    if (IsSkipped()) return;
    was_manual = platform::manual_clock_active();
    // The game's timers run on the clock they were set by: a test before may have left the
    // real one, so the manual clock comes before the game is made, not when it starts.
    if (!was_manual) platform::use_manual_clock(100000);
  }
  void TearDown() override {
    ui::destroy_panel(VorskTechHelpScreen::NAME);
    ui::flush_deferred_destroys();
    Front_Door::TearDown();
    if (!was_manual) platform::use_real_clock();
  }
  // A game alone against one computer player on a small land map.
  bool start_game() {
    if (!start_land_game(2, 3, 1024, 768)) return false;
    // Scripted input goes to this game's window, not to one an earlier test aimed it at.
    platform::script_target(game->main_window);
    game_screen = dynamic_cast<VORSK_Screen_Game*>(the_panel_system.find_panel("Game Screen"));
    return game_screen != nullptr;
  }
  VORSK_World* world() { return dynamic_cast<VORSK_World*>(game->world); }
  VORSK_Player* me() { return dynamic_cast<VORSK_Player*>(game->world->get_player(game->world->local_player)); }
  VorskTechHelpScreen* screen() {
    return dynamic_cast<VorskTechHelpScreen*>(the_panel_system.find_panel(VorskTechHelpScreen::NAME));
  }
  // Each picture of the layout by (kind, id): its state and place.
  struct Seen {
    int state, column, band, row, x, y;
  };
  static std::map<std::pair<int, int>, Seen> pictures(const Layout& l) {
    std::map<std::pair<int, int>, Seen> out;
    for (const Column& c : l.columns) {
      if (c.main == 1) out[{KIND_BUILDING, c.building}] = {c.node.state, c.index, -1, -1, c.node.x, c.node.y};
      for (int i = 0; i < CELLS; ++i) {
        const Cell& cell = c.cells[size_t(i)];
        if (cell.kind == KIND_UNIT || cell.kind == KIND_RESEARCH)
          out[{cell.kind, cell.id}] = {cell.node.state, c.index, i / ROWS, i % ROWS, cell.node.x, cell.node.y};
      }
    }
    return out;
  }
  void click(pnl_btn* b) {
    ui::Dispatch_Guard guard;
    b->get_parent()->action(b, 1, 0, 0);
  }
  VORSK_Screen_Game* game_screen = nullptr;
  bool was_manual = true;
};

TEST_F(Tech_Tree_Screen, TheDefaultTreeInColumnsAndAgeBands) {
  ASSERT_TRUE(start_game());
  ASSERT_TRUE(open_tech_tree_screen(game_screen));
  VorskTechHelpScreen* s = screen();
  ASSERT_NE(s, nullptr);
  const Layout& l = s->layout;
  ASSERT_TRUE(l.valid);
  // The barracks and the command centre hold four item columns each; the house and the
  // four stores one; in the screen's order of buildings.
  std::vector<int> order;
  for (const Column& c : l.columns) order.push_back(c.building);
  EXPECT_EQ(order, (std::vector<int>{12, 12, 12, 12, 70, 109, 109, 109, 109, 584, 323, 562, 84, 68}));
  EXPECT_EQ(l.age_ids, (std::vector<int>{1, 2, 3, 4}));
  const auto seen = pictures(l);
  struct Place {
    int kind, id, column, band, row;
  } const places[] = {
      {KIND_BUILDING, 12, 1, -1, -1},  {KIND_BUILDING, 109, 6, -1, -1},  {KIND_BUILDING, 70, 4, -1, -1},
      {KIND_UNIT, 74, 0, 0, 0},        {KIND_UNIT, 75, 0, 2, 0},         // the soldier's upgrade two ages on
      {KIND_UNIT, 100, 1, 0, 0},       {KIND_UNIT, 101, 1, 1, 0},        {KIND_UNIT, 4, 2, 1, 0},
      {KIND_RESEARCH, 5, 3, 1, 0},     {KIND_UNIT, 83, 5, 0, 0},         {KIND_RESEARCH, 1, 6, 0, 0},
      {KIND_RESEARCH, 2, 6, 1, 0},     // the next age below the first, in its column
      {KIND_UNIT, 13, 7, 0, 0},        {KIND_RESEARCH, 4, 8, 0, 0},
  };
  for (const Place& p : places) {
    auto it = seen.find({p.kind, p.id});
    ASSERT_NE(it, seen.end()) << p.kind << "/" << p.id;
    EXPECT_EQ(it->second.column, p.column) << p.id;
    EXPECT_EQ(it->second.band, p.band) << p.id;
    EXPECT_EQ(it->second.row, p.row) << p.id;
  }
  EXPECT_EQ(seen.size(), std::size(places) + 5) << "the four stores and the market besides";
  // The market, open from the start, has its column, label and help in the first age.
  ASSERT_TRUE(seen.count({KIND_BUILDING, 84}));
  EXPECT_EQ(seen.at({KIND_BUILDING, 84}).column, 12);
  const Node* market = l.node(l.find_node(84, KIND_BUILDING));
  ASSERT_NE(market, nullptr);
  EXPECT_EQ(market->age, 1);
  EXPECT_EQ(market->line1, "Market");
  {
    char help[256] = {};
    ui::host::copy_string(market->name_string_id + 21000, help, sizeof help);
    EXPECT_EQ(std::string(help).rfind("<b>Market<b> (<cost>)", 0), 0u) << help;
  }
  // The barracks' age is the age that lists it, and it stands in that age's band.
  const Node* barracks = l.node(l.find_node(12, KIND_BUILDING));
  ASSERT_NE(barracks, nullptr);
  EXPECT_EQ(barracks->age, 1);
  for (const Tech_Age_Node& a : s->tree->ages) {
    const bool lists = std::find(a.buildings.begin(), a.buildings.end(), 12) != a.buildings.end();
    EXPECT_EQ(lists, a.id == 1) << "age " << a.id;
  }
  EXPECT_GE(barracks->y, l.band_top[0]);
  EXPECT_LT(barracks->y + TILE, l.band_top[1]);
  // The soldier's chain crosses the age between: that cell is blocked, and the veteran
  // hangs on the soldier.
  EXPECT_EQ(l.columns[0].cells[size_t(Column::cell_index(1, 0))].kind, KIND_BLOCKED);
  const Cell& veteran = l.columns[0].cells[size_t(Column::cell_index(2, 0))];
  EXPECT_EQ(veteran.chain.predecessor, 74);
  EXPECT_EQ(veteran.chain.connected, 1);
  const Cell& iron_age = l.columns[6].cells[size_t(Column::cell_index(1, 0))];
  EXPECT_EQ(iron_age.chain.predecessor, 1);
  EXPECT_EQ(l.columns[6].cells[0].chain.building_link, 1);
  // Bands: the barracks is built after the centre in the first age, so that age holds two
  // building levels and the soldier below them.
  // Heights and places grow with the screen's layout scale.
  const float k = s->metrics.scale;
  EXPECT_FLOAT_EQ(k, layout_scale(s->view_height));
  float top = 0;
  const int band_heights[4] = {7 + 3 * STEP, 7 + STEP, 7 + STEP, 7};
  EXPECT_EQ(l.band_top[0], 0);
  for (int b = 0; b < 4; ++b) {
    top += float(band_heights[b]) * k;
    EXPECT_EQ(l.band_top[size_t(b + 1)], int(top)) << b;
  }
  EXPECT_EQ(l.height, l.band_top[4]);
  // Columns 67 apart, 20 more at each new building; a picture of an even-width building
  // sits between its two middle columns.
  const int L = s->metrics.left_art;
  EXPECT_EQ(l.columns[0].x, L + 20);
  EXPECT_EQ(l.columns[4].x, L + 4 * PITCH + 40);
  EXPECT_EQ(l.columns[12].x, L + 12 * PITCH + 140);
  EXPECT_EQ(l.columns[13].x, L + 13 * PITCH + 160);
  EXPECT_EQ(seen.at({KIND_BUILDING, 12}).x, l.columns[1].x + 33);
  EXPECT_EQ(seen.at({KIND_BUILDING, 70}).x, l.columns[4].x);
  EXPECT_EQ(seen.at({KIND_BUILDING, 109}).y, int(6 * k));
  EXPECT_EQ(seen.at({KIND_BUILDING, 12}).y, int((6 + STEP) * k));
  EXPECT_EQ(seen.at({KIND_UNIT, 74}).y, int((6 + 2 * STEP) * k)) << "below the barracks' two levels";
  EXPECT_EQ(seen.at({KIND_UNIT, 101}).y, l.band_top[1] + int(6 * k));
  EXPECT_EQ(l.width, 14 * PITCH + s->metrics.strip + L + 160 + 3);
  // Labels split at their line break.
  const Node* centre = l.node(l.find_node(109, KIND_BUILDING));
  ASSERT_NE(centre, nullptr);
  EXPECT_EQ(centre->line1, "Command");
  EXPECT_EQ(centre->line2, "Centre");
  // Every picture is found where it is drawn, bounds inclusive.
  for (const auto& [key, p] : seen) {
    const Node_Ref at = l.find_node_at(p.x + TILE, p.y + TILE);
    const Node* n = l.node(at);
    ASSERT_NE(n, nullptr) << key.second;
    EXPECT_EQ(n->id, key.second);
  }
  EXPECT_FALSE(l.node(l.find_node_at(0, 0))) << "the left art holds no picture";
}

TEST_F(Tech_Tree_Screen, EachPictureShowsThePlayersProgress) {
  ASSERT_TRUE(start_game());
  VORSK_Player* p = me();
  ASSERT_NE(p, nullptr);
  const int civ = static_cast<KVO_Player*>(p)->civilization;
  ASSERT_TRUE(civ == 1 || civ == 2);
  // The other people's own fighter is never this people's.
  const int own = civ == 1 ? 100 : 101, other = civ == 1 ? 101 : 100;
  struct Step {
    const char* what;
    std::function<void()> act;
    std::map<std::pair<int, int>, int> states;
  };
  const Step steps[] = {
      {"at the start", [] {},
       {{{KIND_BUILDING, 109}, TECH_HAD},
        {{KIND_UNIT, 83}, TECH_HAD},
        {{KIND_UNIT, other}, TECH_NOT_AVAILABLE},
        {{KIND_RESEARCH, 1}, TECH_POSSIBLE},
        {{KIND_RESEARCH, 2}, TECH_POSSIBLE},
        {{KIND_UNIT, 75}, TECH_POSSIBLE}}},
      {"the next age under way", [p] {
         p->set_attribute(0, 5000.0f);
         ASSERT_TRUE(p->research_state->start(1, true, nullptr, -1));
       },
       {{{KIND_RESEARCH, 1}, TECH_RESEARCHING}, {{KIND_UNIT, other}, TECH_NOT_AVAILABLE}}},
      {"the next age reached, veterans trained", [p] {
         ASSERT_TRUE(p->research_state->complete(1));
         ASSERT_TRUE(p->research_state->complete(5));
       },
       {{{KIND_RESEARCH, 1}, TECH_HAD}, {{KIND_UNIT, 75}, TECH_HAD}, {{KIND_RESEARCH, 5}, TECH_HAD}}},
  };
  for (const Step& step : steps) {
    step.act();
    ASSERT_TRUE(open_tech_tree_screen(game_screen)) << step.what;
    VorskTechHelpScreen* s = screen();
    ASSERT_NE(s, nullptr);
    const auto seen = pictures(s->layout);
    for (const auto& [key, state] : step.states) {
      auto it = seen.find(key);
      ASSERT_NE(it, seen.end()) << step.what << ": " << key.second;
      EXPECT_EQ(it->second.state, state) << step.what << ": " << key.second;
    }
    EXPECT_NE(seen.at({KIND_UNIT, own}).state, TECH_NOT_AVAILABLE) << step.what;
    EXPECT_EQ(s->current_age, int(p->attribute(6))) << step.what;
    s->leave(true);
    ui::flush_deferred_destroys();
  }
  // Shown for the other people from the list: everything it can have is bright, its own
  // exclusion crossed out.
  ASSERT_TRUE(open_tech_tree_screen(game_screen));
  VorskTechHelpScreen* s = screen();
  const int them = civ == 1 ? 2 : 1;
  ASSERT_GE(s->civ_list->find_line_by_id(them), 0);
  ASSERT_TRUE(s->select_civilization(them));
  EXPECT_EQ(s->civilization, them);
  const auto open = pictures(s->layout);
  for (const auto& [key, seen] : open) {
    if (key == std::pair<int, int>(KIND_UNIT, own)) EXPECT_EQ(seen.state, TECH_NOT_AVAILABLE);
    else EXPECT_EQ(seen.state, TECH_HAD) << key.second;
  }
  EXPECT_EQ(s->current_age, -1) << "not the player's own people";
  // Back to its own people: the player's progress again.
  ASSERT_TRUE(s->select_civilization(civ));
  EXPECT_EQ(pictures(s->layout).at({KIND_RESEARCH, 1}).state, TECH_HAD);
}

TEST_F(Tech_Tree_Screen, OpenedFromTheGameScreenPausedAndLeftTheWayItWas) {
  ASSERT_TRUE(start_game());
  ASSERT_EQ(game->is_paused(1), 0);
  // The technology button of the Game Screen.
  game_screen->handle_command_button(149, 0, 0);
  VorskTechHelpScreen* s = screen();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(the_panel_system.get_current_panel(), s);
  EXPECT_EQ(game->is_paused(1), 1);
  // Drawn on the screen: the art, then bright and dim tiles.
  s->draw();
  click(s->close_button);
  ui::flush_deferred_destroys();
  EXPECT_EQ(screen(), nullptr);
  EXPECT_EQ(the_panel_system.get_current_panel(), game_screen);
  EXPECT_EQ(game->is_paused(1), 0);
  // A game paused before stays paused after Escape.
  game->set_pause(1, 0);
  ASSERT_TRUE(open_tech_tree_screen(game_screen));
  s = screen();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->was_paused);
  {
    ui::Dispatch_Guard guard;
    s->key_down_action(ui::VK_ESCAPE, 0, 0, 0, 0);
  }
  ui::flush_deferred_destroys();
  EXPECT_EQ(screen(), nullptr);
  EXPECT_EQ(game->is_paused(1), 1);
  game->set_pause(0, 0);
  // The leaving command returns without touching the pause.
  ASSERT_TRUE(open_tech_tree_screen(game_screen));
  game->set_pause(0, 0);
  {
    ui::Dispatch_Guard guard;
    screen()->handle_user_command(VorskTechHelpScreen::LEAVE_COMMAND, 0);
  }
  ui::flush_deferred_destroys();
  EXPECT_EQ(screen(), nullptr);
  EXPECT_EQ(game->is_paused(1), 0);
}

TEST_F(Tech_Tree_Screen, ScrollingStaysWithinTheContent) {
  ASSERT_TRUE(start_game());
  ASSERT_TRUE(open_tech_tree_screen(game_screen));
  VorskTechHelpScreen* s = screen();
  ASSERT_NE(s, nullptr);
  const int range = std::max(0, s->layout.width - s->view_width);
  ASSERT_GT(range, 0) << "the default tree is wider than 800 pixels";
  EXPECT_EQ(s->scroll_by(40), 0) << "already at the left end";
  const int list_x = s->civ_list->get_x();
  click(s->scroll_right);
  // The labels and the list move with the content.
  EXPECT_EQ(s->civ_list->get_x(), list_x + s->scroll_x);
  EXPECT_EQ(s->scroll_x, -std::min(range, VorskTechHelpScreen::BUTTON_SCROLL));
  const int left_to_go = range + s->scroll_x;
  EXPECT_EQ(s->scroll_by(-100000), left_to_go);
  EXPECT_EQ(s->scroll_x, -range);
  click(s->scroll_left);
  EXPECT_EQ(s->scroll_x, std::min(0, -range + VorskTechHelpScreen::BUTTON_SCROLL));
}

// Keys held as the keyboard makes them: the state counts once the messages are taken.
void take_input() {
  platform::Message m;
  for (int n = 0; n < 1000 && platform::peek_message(m); ++n) {
    platform::translate_message(m);
    platform::dispatch_message(m);
  }
}

TEST_F(Tech_Tree_Screen, HoldingAnArrowKeyScrollsByTheTimeHeld) {
  ASSERT_TRUE(start_game());
  ASSERT_TRUE(open_tech_tree_screen(game_screen));
  VorskTechHelpScreen* s = screen();
  ASSERT_NE(s, nullptr);
  platform::script_mouse_move(400, 300);   // away from the edges
  take_input();
  ASSERT_TRUE(s->has_focus());
  // After a pause the first step covers the time since the last one, up to the cap.
  platform::advance_manual_time(270);
  platform::script_key(platform::VK_RIGHT, true);
  take_input();
  s->handle_idle();
  EXPECT_EQ(s->scroll_x, -VorskTechHelpScreen::SCROLL_CAP);
  platform::advance_manual_time(27);
  s->handle_idle();
  EXPECT_EQ(s->scroll_x, -VorskTechHelpScreen::SCROLL_CAP - 32);
  platform::advance_manual_time(10);
  s->handle_idle();
  EXPECT_EQ(s->scroll_x, -VorskTechHelpScreen::SCROLL_CAP - 32) << "not 27 ms yet";
  platform::script_key(platform::VK_RIGHT, false);
  take_input();
  s->handle_idle();
  EXPECT_FALSE(s->key_scrolling);
  // The left arrow goes back, and wins when both are held.
  platform::advance_manual_time(54);
  platform::script_key(platform::VK_RIGHT, true);
  platform::script_key(platform::VK_LEFT, true);
  take_input();
  s->handle_idle();
  EXPECT_EQ(s->scroll_x, -VorskTechHelpScreen::SCROLL_CAP - 32 + 64);
  platform::script_key(platform::VK_LEFT, false);
  platform::script_key(platform::VK_RIGHT, false);
  take_input();
}

TEST_F(Tech_Tree_Screen, ThePopUpSitsBesideThePictureWithinTheView) {
  ASSERT_TRUE(start_game());
  ASSERT_TRUE(open_tech_tree_screen(game_screen));
  VorskTechHelpScreen* s = screen();
  ASSERT_NE(s, nullptr);
  const Layout& l = s->layout;
  const Node* barracks = l.node(l.find_node(12, KIND_BUILDING));
  ASSERT_NE(barracks, nullptr);
  // Left of the picture and below it, the cost on a line of its own.
  ASSERT_TRUE(s->show_popup(s->to_screen_x(barracks->x) + 10, s->to_screen_y(barracks->y) + 10));
  EXPECT_TRUE(s->popup_shown);
  EXPECT_TRUE(s->highlight);
  const int px = s->popup->get_x(), py = s->popup->get_y();
  EXPECT_EQ(px, std::max(s->get_x(), s->to_screen_x(barracks->x) - VorskTechHelpScreen::POPUP_WIDTH - 2));
  EXPECT_EQ(py, s->to_screen_y(barracks->y) + TILE + 2);
  ASSERT_GT(s->popup->text->get_line_count(), 1);
  EXPECT_EQ(std::string(s->popup->text->get_line_text(0)).find("Cost"), std::string::npos)
      << "the cost starts its own line";
  s->draw();
  // The last store at the right end, the view scrolled there: the pop-up stays in the view.
  s->scroll_by(-100000);
  const Node* store = l.node(l.find_node(68, KIND_BUILDING));
  ASSERT_NE(store, nullptr);
  ASSERT_TRUE(s->show_popup(s->to_screen_x(store->x) + 5, s->to_screen_y(store->y) + 5));
  EXPECT_LE(s->popup->get_x() + s->popup->get_width(), s->get_x() + s->view_width);
  EXPECT_GE(s->popup->get_x(), s->get_x());
  // Nothing under the pointer: nothing shown.
  s->hide_popup();
  EXPECT_FALSE(s->show_popup(s->get_x() + 2, s->get_y() + 2));
  EXPECT_FALSE(s->popup_shown);
}

// The pixels of a rectangle of a draw area, row by row.
std::vector<uint8_t> grab(KVO_Draw_Area* a, const ui::Rect& r) {
  std::vector<uint8_t> out;
  if (!a->lock("test grab")) return out;
  for (int row = r.top; row <= r.bottom; ++row)
    out.insert(out.end(), a->row_pointers()[row] + r.left, a->row_pointers()[row] + r.right + 1);
  a->unlock("test grab");
  return out;
}
void paint(KVO_Draw_Area* a, const ui::Rect& r, uint8_t colour) {
  if (!a->lock("test paint")) return;
  for (int row = r.top; row <= r.bottom; ++row) std::fill(a->row_pointers()[row] + r.left, a->row_pointers()[row] + r.right + 1, colour);
  a->unlock("test paint");
}

// A picture that needs five things from other buildings: its pop-up fills four slots, each
// drawn as the screen draws that item's own picture, under the help text whose tagged name
// stands out in the second colour.
TEST_F(Tech_Tree_Screen, ThePopUpShowsTheRelatedItemsPicturesAndItsTaggedWordsInTheSecondColour) {
  ASSERT_TRUE(start_game());
  Tech_Unit_Node* veteran = world()->tech_tree->find_unit(75);
  ASSERT_NE(veteran, nullptr);
  const int needs[5] = {109, 70, 68, 562, 584};
  for (int b : needs) veteran->links.add(b, TECH_LINK_BUILDING);
  ASSERT_TRUE(open_tech_tree_screen(game_screen));
  VorskTechHelpScreen* s = screen();
  ASSERT_NE(s, nullptr);
  KVO_Draw_Area* area = s->render_area;
  const Layout& l = s->layout;
  const Node* v = l.node(l.find_node(75, KIND_UNIT));
  const Node* house = l.node(l.find_node(70, KIND_BUILDING));
  ASSERT_TRUE(v && house);
  ASSERT_EQ(v->outside.size(), 5u);
  // The house as the screen draws it, above its label.
  s->set_redraw(2);
  take_input();
  const int hx = s->to_screen_x(house->x), hy = s->to_screen_y(house->y);
  const std::vector<uint8_t> own = grab(area, {hx, hy, hx + TILE - 1, hy + 35});
  // A click on the veteran shows its pop-up at once.
  platform::script_click(1, s->to_screen_x(v->x) + 20, s->to_screen_y(v->y) + 20);
  take_input();
  ASSERT_TRUE(s->popup_shown);
  VorskPopUpHelp* p = s->popup;
  ASSERT_EQ(p->slots_used, VorskPopUpHelp::MAX_SLOTS);
  for (int i = 0; i < VorskPopUpHelp::MAX_SLOTS; ++i) EXPECT_EQ(p->slots[size_t(i)].id, needs[i]) << i;
  s->set_redraw(2);
  take_input();
  const int colour = p->colour;
  for (int i = 0; i < VorskPopUpHelp::MAX_SLOTS; ++i) {
    const VorskPopUpHelp::Slot& slot = p->slots[size_t(i)];
    const int sx = p->get_x() + slot.x, sy = p->get_y() + slot.y;
    const std::vector<uint8_t> pic = grab(area, {sx, sy, sx + TILE - 1, sy + 35});
    EXPECT_GT(std::count_if(pic.begin(), pic.end(), [&](uint8_t c) { return c != colour; }), TILE * 30)
        << "slot " << i << " holds a picture";
    if (i == 1) {
      EXPECT_EQ(pic, own) << "the house's slot shows the house's own picture";
    }
  }
  // The tagged name in the yellow second colour, the rest of the text black.
  const ui::Rect t = p->text->get_clip_rect();
  const int lh = p->line_height;
  const std::vector<uint8_t> name_line = grab(area, {t.left, t.top, t.right, t.top + lh - 1});
  const std::vector<uint8_t> cost_line = grab(area, {t.left, t.top + lh, t.right, t.top + 2 * lh - 1});
  auto inked = [&](const std::vector<uint8_t>& line, auto&& like) {
    int n = 0, other = 0;
    for (uint8_t c : line) {
      if (c == colour) continue;
      const ui::Rgb rgb = ui::area_palette_colour(area, c);
      (like(ui::rgb_red(rgb), ui::rgb_green(rgb), ui::rgb_blue(rgb)) ? n : other)++;
    }
    return std::pair(n, other);
  };
  const auto yellow = [](int r, int g, int b) { return r >= 180 && g >= 180 && b <= 80; };
  const auto dark = [](int r, int g, int b) { return r <= 60 && g <= 60 && b <= 60; };
  const auto [name_yellow, name_other] = inked(name_line, yellow);
  EXPECT_GT(name_yellow, 10) << "the tagged name in the second colour";
  EXPECT_EQ(name_other, 0);
  const auto [cost_dark, cost_other] = inked(cost_line, dark);
  EXPECT_GT(cost_dark, 10) << "the untagged cost in the text colour";
  EXPECT_EQ(cost_other, 0) << p->text->get_line_text(1);
  // The text ends above the pictures.
  const int last = p->text->get_line_count() - 1;
  EXPECT_LE(t.top + lh * (last + 1), p->get_y() + p->slots[0].y) << p->text->get_line_text(last);
}

// A close request over the screen shown from a game asks once; No asks again next time; Yes
// closes the program.
TEST_F(Tech_Tree_Screen, ACloseRequestAsksOnceAndYesClosesTheProgram) {
  ASSERT_TRUE(start_game());
  ASSERT_TRUE(open_tech_tree_screen(game_screen));
  VorskTechHelpScreen* s = screen();
  ASSERT_NE(s, nullptr);
  auto questions = [] { return the_panel_system.find_panel("CloseProgramDialog") ? 1 : 0; };
  platform::script_close();
  take_input();
  ASSERT_EQ(questions(), 1);
  panel* question = the_panel_system.find_panel("CloseProgramDialog");
  EXPECT_TRUE(s->close_asked);
  EXPECT_TRUE(platform::is_window(game->main_window));
  // No: the screen stays and the next request asks again.
  {
    ui::Dispatch_Guard guard;
    s->action(question, 1, 0, 0);
  }
  ui::flush_deferred_destroys();
  EXPECT_EQ(questions(), 0);
  EXPECT_EQ(screen(), s);
  EXPECT_EQ(the_panel_system.get_current_panel(), s);
  platform::script_close();
  take_input();
  ASSERT_EQ(questions(), 1);
  // Yes: the window is asked to close and goes.
  {
    ui::Dispatch_Guard guard;
    s->action(the_panel_system.find_panel("CloseProgramDialog"), 0, 0, 0);
  }
  ui::flush_deferred_destroys();
  take_input();
  EXPECT_EQ(questions(), 0);
  EXPECT_FALSE(platform::is_window(game->main_window));
}

// A key step moves what is drawn and draws only the strip it uncovered: a mark made on the
// picture moves with it, and all else is what a whole redraw at the new place gives, the
// buttons drawn over the picture included (what lies under them is put back before the
// picture moves). The screen is painted as the window asks, steps made by the game's idle
// work, as when it is shown.
TEST_F(Tech_Tree_Screen, AKeyStepMovesThePictureAndDrawsOnlyTheUncoveredStrip) {
  ASSERT_TRUE(start_game());
  ASSERT_TRUE(open_tech_tree_screen(game_screen));
  VorskTechHelpScreen* s = screen();
  ASSERT_NE(s, nullptr);
  ASSERT_GT(s->layout.width - s->view_width, VorskTechHelpScreen::SCROLL_CAP);
  KVO_Draw_Area* area = s->render_area;
  ASSERT_NE(area, nullptr);
  const int X = s->get_x(), Y = s->get_y(), W = s->get_width(), H = s->get_height();
  const ui::Rect whole{X, Y, X + W - 1, Y + H - 1};
  platform::script_mouse_move(X + 400, Y + 300);
  take_input();
  s->set_redraw(2);
  s->handle_idle();
  ASSERT_EQ(s->last_drawn, whole);
  const ui::Rect mark{X + 700, Y + 300, X + 709, Y + 309};
  take_input();
  paint(area, mark, 3);
  platform::advance_manual_time(270);
  platform::script_key(platform::VK_RIGHT, true);
  take_input();
  const int d = VorskTechHelpScreen::SCROLL_CAP;
  ASSERT_EQ(s->scroll_x, -d);
  EXPECT_EQ(s->last_drawn, (ui::Rect{X + W - d, Y, X + W - 1, Y + H - 1})) << "only the uncovered strip";
  EXPECT_EQ(s->redraw_mode, 0);
  const ui::Rect moved{mark.left - d, mark.top, mark.right - d, mark.bottom};
  for (uint8_t v : grab(area, moved)) ASSERT_EQ(v, 3) << "the mark moved with the picture";
  const std::vector<uint8_t> stepped = grab(area, whole);
  platform::script_key(platform::VK_RIGHT, false);
  take_input();
  s->set_redraw(2);
  take_input();
  ASSERT_EQ(s->scroll_x, -d);
  EXPECT_EQ(s->last_drawn, whole);
  const std::vector<uint8_t> redrawn = grab(area, whole);
  ASSERT_EQ(stepped.size(), redrawn.size());
  int differing = 0, outside_mark = 0;
  for (int row = 0; row < H; ++row)
    for (int col = 0; col < W; ++col) {
      const size_t i = size_t(row) * size_t(W) + size_t(col);
      if (stepped[i] == redrawn[i]) continue;
      ++differing;
      const int px = X + col, py = Y + row;
      if (px < moved.left || px > moved.right || py < moved.top || py > moved.bottom) ++outside_mark;
    }
  EXPECT_GT(differing, 0) << "the mark is no part of the picture";
  EXPECT_EQ(outside_mark, 0) << "a step gives the picture a whole redraw gives";
}

// A step with the pop-up shown hides it and redraws the whole screen, as does a step while a
// whole redraw is still to come.
TEST_F(Tech_Tree_Screen, AStepWithThePopUpOrAPendingRedrawIsAWholeRedraw) {
  ASSERT_TRUE(start_game());
  ASSERT_TRUE(open_tech_tree_screen(game_screen));
  VorskTechHelpScreen* s = screen();
  ASSERT_NE(s, nullptr);
  const ui::Rect whole{s->get_x(), s->get_y(), s->get_x() + s->get_width() - 1, s->get_y() + s->get_height() - 1};
  platform::script_mouse_move(s->get_x() + 400, s->get_y() + 300);
  take_input();
  const Node* barracks = s->layout.node(s->layout.find_node(12, KIND_BUILDING));
  ASSERT_NE(barracks, nullptr);
  ASSERT_TRUE(s->show_popup(s->to_screen_x(barracks->x) + 10, s->to_screen_y(barracks->y) + 10));
  take_input();
  ASSERT_TRUE(s->popup_shown);
  // Steps come from the idle work, paints as the window asks.
  auto step = [&] {
    s->handle_idle();
    take_input();
  };
  platform::advance_manual_time(100);
  platform::script_key(platform::VK_RIGHT, true);
  take_input();
  step();
  EXPECT_FALSE(s->popup_shown);
  EXPECT_EQ(s->scroll_x, -96);
  EXPECT_EQ(s->last_drawn, whole);

  platform::advance_manual_time(27);
  step();
  EXPECT_EQ(s->scroll_x, -128);
  EXPECT_EQ(s->last_drawn, (ui::Rect{whole.right - 31, whole.top, whole.right, whole.bottom})) << "a plain step";
  s->set_redraw(2);
  platform::advance_manual_time(27);
  step();
  EXPECT_EQ(s->scroll_x, -160);
  EXPECT_EQ(s->last_drawn, whole) << "a whole redraw was still to come";
  platform::script_key(platform::VK_RIGHT, false);
  take_input();
}

// The default tree of each civilisation at both game sizes, opened and with the barracks'
// pop-up shown, kept as checksums of the screen's palette indices
// (SKARN_UPDATE_GOLDEN=1 writes them anew).
TEST_F(Tech_Tree_Screen, PicturesOfTheDefaultTreeAtEachSize) {
  const std::filesystem::path golden = std::filesystem::path(SKARN_SOURCE_DIR) / "screens/tests/golden/tech_tree.txt";
  std::map<std::string, std::string> expected;
  {
    std::ifstream in(golden);
    std::string key, hash;
    while (in >> key >> hash) expected[key] = hash;
  }
  std::ostringstream now;
  const int sizes[2][2] = {{800, 600}, {1024, 768}};
  for (const auto& size : sizes) {
    ASSERT_TRUE(start_land_game(2, 3, size[0], size[1])) << size[0];
    platform::script_target(game->main_window);
    game_screen = dynamic_cast<VORSK_Screen_Game*>(the_panel_system.find_panel("Game Screen"));
    ASSERT_NE(game_screen, nullptr);
    platform::script_mouse_move(5, 5);
    take_input();
    for (int civ = 1; civ <= 2; ++civ) {
      ASSERT_TRUE(open_tech_tree_screen(game_screen));
      VorskTechHelpScreen* s = screen();
      ASSERT_NE(s, nullptr);
      ASSERT_TRUE(s->select_civilization(civ));
      const Node* barracks = s->layout.node(s->layout.find_node(12, KIND_BUILDING));
      ASSERT_NE(barracks, nullptr);
      for (int shown = 0; shown < 2; ++shown) {
        if (shown) {
          platform::script_click(1, s->to_screen_x(barracks->x) + 20, s->to_screen_y(barracks->y) + 20);
          take_input();
          ASSERT_TRUE(s->popup_shown);
        }
        s->set_redraw(2);
        int w = 0, h = 0;
        const uint64_t hash = screen_hash(&w, &h);
        const std::string key = std::to_string(w) + "x" + std::to_string(h) + "/civ" + std::to_string(civ) +
                                (shown ? "/popup" : "/opened");
        char hex[32];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
        now << key << " " << hex << "\n";
        if (!testing_support::updating_goldens()) {
          EXPECT_EQ(expected[key], hex) << key;
        }
      }
      s->leave(true);
      ui::flush_deferred_destroys();
    }
    ui::destroy_panel(VorskTechHelpScreen::NAME);
    ui::flush_deferred_destroys();
    game.reset();
  }
  if (testing_support::updating_goldens()) {
    std::ofstream(golden) << now.str();
    GTEST_SKIP() << "golden checksums written, nothing compared";
  }
  EXPECT_EQ(expected.size(), 8u) << "two sizes, two civilisations, opened and with the pop-up";
}

}  // namespace
