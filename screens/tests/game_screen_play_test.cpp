// The Game Screen over a real headless game on the default world: the object panel reads
// the game's own buildings and units (training queue, building site, upgraded attack,
// status icons), what the game signals reaches the screen's mini-map, the market trades, and
// the map draws the markers of moves, waypoints and gather points.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/core/program_info.h"
#include "app/map_print.h"
#include "app/vorsk_game.h"
#include "comm/kvo_command.h"
#include "media/kvo_color_table.h"
#include "media/kvo_draw_area.h"
#include "media/kvo_object_sprite_list.h"
#include "media/kvo_sound.h"
#include "media/kvo_sprite.h"
#include "media/kvo_tile_sprite_list.h"
#include "objects/kvo_object_list.h"
#include "objects/vorsk_building_object.h"
#include "objects/vorsk_combat_object.h"
#include "objects/vorsk_notices.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "screens/tpnl_btn.h"
#include "screens/tpnl_obj.h"
#include "screens/vorsk_screen_game.h"
#include "testing/app_sandbox.h"
#include "testing/default_game.h"
#include "testing/game_folder.h"
#include "ui/panel_system.h"
#include "ui/render_area.h"
#include "ui/screen_panel.h"
#include "units/groups/kvo_formation.h"
#include "view/vorsk_diamond_map_view.h"
#include "view/vorsk_main_view.h"
#include "world/kvo_map.h"
#include "world/kvo_master_animated_object.h"
#include "world/vorsk_player.h"
#include "world/vorsk_world.h"

namespace fs = std::filesystem;
using testing_support::Default_Game;

namespace {

// Every text the panel draws, with its place.
struct Texts {
  struct Line {
    int x, y;
    std::string text;
  };
  std::vector<Line> lines;
  ui::Text_Metrics_Override o;
  Texts() {
    o.width = [](ui::Font_Ref, std::string_view t) { return int(t.size()) * 6; };
    o.height = [](ui::Font_Ref) { return 12; };
    o.text_out = [this](ui::Font_Ref, int x, int y, std::string_view t, ui::Rgb) {
      lines.push_back({x, y, std::string(t)});
    };
    ui::set_text_metrics_override(&o);
  }
  ~Texts() { ui::set_text_metrics_override(nullptr); }
  bool has(const std::string& t) const {
    for (const Line& l : lines)
      if (l.text == t) return true;
    return false;
  }
};

std::string text_of(int id) {
  char t[256] = {};
  ui::host::copy_string(id, t, sizeof t);
  return t;
}

class Played_Game_Screen : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = box.dir.path() / "game";
    if (!testing_support::link_default_game(SKARN_GAME_DIR, folder, {"data", "language.str", "sound", "random"}))
      GTEST_SKIP() << "the default data is built with the game";
    old_cwd = fs::current_path();
    fs::current_path(folder);
    set_screen_fade_hook([](KVO_Draw_Area*, int, const void*) {});
    platform::display_simulation::set_desktop_mode({1280, 1024, 8});
    was_real_clock = !platform::manual_clock_active();
    fs::create_directories(box.config);
    box.fill(info);
    info.screen_width = info.menu_width = info.game_width = 800;
    info.screen_height = info.menu_height = info.game_height = 600;
    info.full_screen = 0;
    Default_Game::set_game_folders(info, folder.string(), box.dir.path().string());
    game = std::make_unique<VORSK_Game>(&info, 1);
    ASSERT_EQ(game->get_error_code(), 0);
    platform::use_manual_clock(100000);
    world = std::make_unique<VORSK_World>();
    ASSERT_TRUE(Default_Game::load_default_world(*game, *world, folder.string()));
    ASSERT_TRUE(world->new_game(Default_Game::game_settings(*game, 2, 48, 7), 1));
    game->set_single_player(1);
    ASSERT_TRUE(game->open_game_screen());
    screen = dynamic_cast<VORSK_Screen_Game*>(the_panel_system.find_panel("Game Screen"));
    ASSERT_NE(screen, nullptr);
    me = dynamic_cast<VORSK_Player*>(world->get_player(1));
    ASSERT_NE(me, nullptr);
    for (int r = 0; r < 4; ++r) me->set_attribute(int16_t(r), 5000.0f);
  }
  void TearDown() override {
    if (game) {
      ui::destroy_panel("Game Screen");
      game->game_screen = nullptr;
      game->set_game_mode(0);
    }
    if (world) world->reset();
    if (game) game->world = nullptr;
    world.reset();
    game.reset();
    set_screen_fade_hook(nullptr);
    platform::display_simulation::set_desktop_mode({1024, 768, 8});
    if (was_real_clock) platform::use_real_clock();
    if (!old_cwd.empty()) fs::current_path(old_cwd);
  }
  // The first of the player's objects of a prototype.
  template <class T>
  T* find(int master_id) {
    for (KVO_Static_Object* o : me->objects->listed())
      if (o && o->master && o->master->id == master_id)
        if (auto* t = dynamic_cast<T*>(o)) return t;
    return nullptr;
  }
  void show(KVO_Static_Object* o) {
    me->clear_selection();
    me->select_object(o, 0);
    screen->object_panel->set_object(o);
  }
  // Forced 100 ms world steps.
  void steps(int n) {
    world_forced_step = 1;
    for (int i = 0; i < n; ++i) {
      platform::advance_manual_time(100);
      world->update();
    }
    world_forced_step = 0;
  }
  const tpnl_obj::Item_Button& item(int k) const { return screen->object_panel->items[size_t(k)]; }

  app_test::Sandbox box;
  program_info info;
  std::unique_ptr<VORSK_Game> game;
  std::unique_ptr<VORSK_World> world;
  VORSK_Screen_Game* screen = nullptr;
  VORSK_Player* me = nullptr;
  fs::path folder, old_cwd;
  bool was_real_clock = false;
};

// A barracks trains soldiers: the queue the building keeps is what the panel shows, and the
// progress text follows the unit in training as the world steps.
TEST_F(Played_Game_Screen, TrainingQueueAndProgressComeFromTheBuilding) {
  auto* home = find<VORSK_Building_Object>(109);
  ASSERT_NE(home, nullptr);
  auto* barracks = dynamic_cast<VORSK_Building_Object*>(me->make_object(12, home->x + 7.0f, home->y, 0, 0));
  ASSERT_NE(barracks, nullptr);
  // Finished: a site trains nothing.
  barracks->set_state(2);
  ASSERT_TRUE(barracks->trains_prototype(74));
  ASSERT_EQ(barracks->add_to_queue(74, 3), 1);
  show(barracks);
  const std::string soldier = me->masters[74]->name;
  const int icon = me->masters[74]->icon;
  {
    Texts t;
    screen->object_panel->draw();
    for (int k = 0; k < 3; ++k) {
      EXPECT_TRUE(item(k).present) << k;
      EXPECT_EQ(item(k).action_code, 151) << k;
      EXPECT_EQ(item(k).action_value, k) << k;
      EXPECT_EQ(item(k).frame, icon) << k;
    }
    EXPECT_FALSE(item(3).present);
  }
  steps(40);
  int16_t id = -1, percent = 0;
  ASSERT_TRUE(barracks->get_current_production(id, percent));
  EXPECT_EQ(id, 74);
  EXPECT_GT(percent, 0);
  Texts t;
  screen->object_panel->draw();
  // Soldiers are of a fighting class with no label of its own: the label of the other units.
  ASSERT_EQ(me->masters[74]->unit_class, 52);
  EXPECT_TRUE(t.has(text_of(20604) + " - " + std::to_string(percent) + "%")) << percent;
  const int name_id = me->masters[74]->get_name_string_id(-1);
  const std::string name = name_id >= 1 && !text_of(name_id).empty() ? text_of(name_id) : soldier;
  EXPECT_TRUE(t.has(name)) << name;
  // The owner's lines give way to what the own building makes.
  EXPECT_FALSE(t.has(me->name));
  // The poll sees the training go on and repaints.
  tpnl_obj* panel = screen->object_panel;
  platform::advance_manual_time(600);
  panel->handle_idle();
  panel->redraw_level = 0;
  steps(5);
  platform::advance_manual_time(600);
  panel->handle_idle();
  EXPECT_NE(panel->redraw_level, 0);
}

// The command buttons' pictures and the object panel's portrait show their player-colour
// pixels in the colour of the player they stand for: the local player's for the buttons, the
// displayed object's owner's for the portrait. Drawn in two colours, the pixels that differ
// are exactly those in each colour's range, at the same place within it.
TEST_F(Played_Game_Screen, PicturesShowInTheirPlayersColour) {
  auto* home = find<VORSK_Building_Object>(109);
  ASSERT_NE(home, nullptr);
  show(home);
  screen->update_selected_object();
  screen->update_command_buttons();
  KVO_Draw_Area* area = game->main_render_area();
  ASSERT_NE(area, nullptr);
  struct Shot {
    std::vector<uint8_t> px;
    int base;
  };
  // Everything the panel or button covers, drawn with the owner in colour table `colour`.
  auto draw_in = [&](panel* p, int colour) {
    KVO_Color_Table* t = world->color_tables[size_t(colour)].get();
    me->own_color = me->display_color = t;
    p->draw();
    Shot shot{{}, t->colors[0]};
    EXPECT_TRUE(area->lock("test"));
    for (int y = p->get_y(); y < p->get_y() + p->get_height(); ++y)
      for (int x = p->get_x(); x < p->get_x() + p->get_width(); ++x) shot.px.push_back(area->rows[y][x]);
    area->unlock("test");
    return shot;
  };
  // The pixels in the player's colour; every pixel that differs must be one.
  auto check = [&](panel* p, const std::string& what) {
    const Shot a = draw_in(p, 1), b = draw_in(p, 4);
    EXPECT_NE(a.base, b.base);
    int differing = 0;
    for (size_t i = 0; i < a.px.size(); ++i) {
      if (a.px[i] == b.px[i]) continue;
      ++differing;
      const int da = a.px[i] - a.base, db = b.px[i] - b.base;
      EXPECT_TRUE(da >= 0 && da < 16 && da == db) << what << " pixel " << i << ": " << int(a.px[i]) << " / " << int(b.px[i]);
    }
    return differing;
  };
  tpnl_btn* shown = nullptr;
  for (int i = 0; i < VORSK_Screen_Game::GRID_BUTTONS; ++i) {
    tpnl_btn* b = screen->buttons[size_t(i)];
    if (b->get_active() && b->state_values[0] == 18) shown = b;
  }
  ASSERT_NE(shown, nullptr) << "the centre offers no training";
  EXPECT_GT(check(shown, "train button"), 20) << "no pixel in the player's colour";
  // Of the player's objects, those whose portraits have player-colour pixels.
  int coloured = 0;
  for (KVO_Static_Object* o : me->objects->listed()) {
    if (!o->master || o->master->icon < 0) continue;
    show(o);
    coloured += check(screen->object_panel, o->master->name) > 20;
  }
  EXPECT_GT(coloured, 0);
}

// A house the player has only begun: the construction button (code 167) with the share of
// the construction time worked.
TEST_F(Played_Game_Screen, BuildingSiteShowsItsConstructionPercent) {
  auto* centre = find<VORSK_Building_Object>(109);
  ASSERT_NE(centre, nullptr);
  auto* house = dynamic_cast<VORSK_Building_Object*>(me->make_object(70, centre->x + 6.0f, centre->y + 6.0f, 0, 0));
  ASSERT_NE(house, nullptr);
  house->set_state(0);
  house->build_progress = house->construction_time() * 0.25f;
  ASSERT_EQ(house->get_construction_percent(), 25);
  show(house);
  Texts t;
  screen->object_panel->draw();
  EXPECT_TRUE(item(0).present);
  EXPECT_EQ(item(0).action_code, 167);
  EXPECT_EQ(item(0).frame, house->master->kind_byte == 2 ? 30 : 31);
  EXPECT_TRUE(t.has(text_of(20603) + " - 25%"));
}

// A soldier with a private prototype whose attack was raised by 2 shows the bonus over the
// prototype's shown attack, and in a formation the formation icon.
TEST_F(Played_Game_Screen, UpgradedAttackAndFormationIcon) {
  auto* soldier = dynamic_cast<VORSK_Combat_Object*>(me->make_object(74, 10.5f, 10.5f, 0, 0));
  ASSERT_NE(soldier, nullptr);
  int16_t before = 0, shown = 0;
  soldier->get_attack_summary(before, shown);
  ASSERT_GT(before, 0);
  ASSERT_EQ(soldier->make_private_master(), 1);
  auto* m = dynamic_cast<KVO_Master_Combat_Object*>(soldier->master);
  ASSERT_NE(m, nullptr);
  for (auto& [kind, amount] : m->attacks) amount = int16_t(amount + 2);
  show(soldier);
  {
    Texts t;
    screen->object_panel->draw();
    const int base = shown > 0 ? shown : before;
    EXPECT_TRUE(t.has(std::to_string(base) + "+" + std::to_string(before + 2 - base))) << base;
    EXPECT_EQ(screen->object_panel->status_icons[0], -1);
  }
  KVO_Formation* f = world->new_formation(1);
  ASSERT_NE(f, nullptr);
  soldier->formation_id = f->id;
  screen->object_panel->draw();
  EXPECT_EQ(screen->object_panel->status_icons[0], 11);
  soldier->formation_id = -1;
}

// The game's views are the Game Screen's only while a game is played on it.
TEST_F(Played_Game_Screen, TheGameAnswersWithTheScreensViewsInGameModes4To6) {
  struct Case {
    int mode;
    bool views;
  } cases[] = {{0, false}, {4, true}, {5, true}, {6, true}, {7, false}};
  for (const Case& c : cases) {
    game->game_mode = c.mode;
    EXPECT_EQ(game->get_main_view(), c.views ? static_cast<KVO_Main_View*>(screen->map_view) : nullptr) << c.mode;
    EXPECT_EQ(game->get_diamond_map(), c.views ? static_cast<KVO_Diamond_Map_View*>(screen->mini_map) : nullptr)
        << c.mode;
  }
  game->game_mode = 4;
}

// A unit of the player's attacked by the other player's soldier: within the second the
// player's alert goes to the mini-map as a blip at the attacked unit.
TEST_F(Played_Game_Screen, UnderAttackAlertsBlipOnTheMiniMap) {
  auto* worker = find<VORSK_Combat_Object>(83);
  ASSERT_NE(worker, nullptr);
  KVO_Player* other = world->get_player(2);
  ASSERT_NE(other, nullptr);
  KVO_Static_Object* raider = other->make_object(74, worker->x + 2.0f, worker->y, 0, 0);
  ASSERT_NE(raider, nullptr);
  ASSERT_TRUE(raider->has_unit_ai());
  for (auto& a : screen->mini_map->alerts) ASSERT_EQ(a.active, 0);
  me->notify(worker->id, 0, 513, raider->id, 0, 0);
  steps(12);
  bool blip = false;
  for (const Diam_Map_Alert& a : screen->mini_map->alerts) blip = blip || (a.active && a.object_id == worker->id);
  EXPECT_TRUE(blip);
  // A signal straight from an object reaches the same ring.
  vorsk_signal_object(raider, 0);
  EXPECT_EQ(screen->mini_map->alerts[size_t(screen->mini_map->last_alert)].object_id, raider->id);
}

// The ambient sound's two rules: the terrain with a sound that the last frame drew most
// (the first on a tie; a terrain without a sound never), and the variant a percentage draws
// against the shares.
TEST_F(Played_Game_Screen, AmbientSoundTakesTheMostDrawnTerrainAndDrawsAVariantByShare) {
  FILE* text = std::tmpfile();
  ASSERT_NE(text, nullptr);
  std::fputs("2 1 surf 30 -1 -1 2 gulls 60 -1 -1\n", text);
  std::rewind(text);
  KVO_Sound sea(text, 15);
  std::fclose(text);
  ASSERT_TRUE(sea.read_ok);
  struct Variant_Case {
    int percent;
    const char* file;   // null: none
  } variants[] = {{0, "surf.wav"}, {30, "surf.wav"}, {31, "gulls.wav"}, {90, "gulls.wav"}, {91, nullptr}, {100, nullptr}};
  for (const Variant_Case& c : variants) {
    const KVO_Sound_Variant* v = VORSK_Screen_Game::ambient_variant(sea, c.percent);
    if (!c.file) {
      EXPECT_EQ(v, nullptr) << c.percent;
      continue;
    }
    ASSERT_NE(v, nullptr) << c.percent;
    EXPECT_STREQ(v->file_name, c.file) << c.percent;
  }

  KVO_Map& map = *world->map;
  const auto saved = map.terrains;
  struct Terrain_Case {
    std::vector<std::pair<int, int>> with_sound, without;   // (terrain, tiles drawn)
    int chosen;
  } terrains[] = {
      {{{3, 5}, {7, 9}}, {{9, 50}}, 7},
      {{{3, 9}, {7, 9}}, {}, 3},
      {{}, {{2, 40}}, -1},
      {{{4, 0}}, {}, -1},
  };
  for (const Terrain_Case& c : terrains) {
    for (auto& e : map.terrains) e.sound = nullptr, e.drawn_count = 0;
    for (auto [t, n] : c.with_sound) map.terrains[size_t(t)].sound = &sea, map.terrains[size_t(t)].drawn_count = uint8_t(n);
    for (auto [t, n] : c.without) map.terrains[size_t(t)].drawn_count = uint8_t(n);
    EXPECT_EQ(VORSK_Screen_Game::ambient_terrain(map), c.chosen);
  }
  for (size_t t = 0; t < map.terrains.size(); ++t)
    map.terrains[t].sound = saved[t].sound, map.terrains[t].drawn_count = saved[t].drawn_count;

  // The Game Screen's map view counts the tiles it draws.
  for (auto& e : map.terrains) e.drawn_count = 0;
  screen->map_view->set_redraw(2);
  screen->map_view->draw();
  int drawn = 0;
  for (const auto& e : map.terrains) drawn += e.drawn_count;
  EXPECT_GT(drawn, 0);
}

// A full-map print asked for goes on from the Game Screen's idle pass while the screen is
// active, and waits while it is not.
TEST_F(Played_Game_Screen, FullMapPrintRunsFromTheActiveScreen) {
  Map_Print& print = the_map_print();
  print.step = Map_Print::STARTING;
  screen->set_active(0);
  screen->handle_idle();
  EXPECT_EQ(print.step, Map_Print::STARTING);
  screen->set_active(1);
  screen->handle_idle();
  EXPECT_NE(print.step, Map_Print::STARTING);
  print.step = Map_Print::IDLE;
  game->set_pause(0, 0);
}

// A selected building with a set point marks it on the mini-map with a small white cross;
// without one nothing is drawn there.
TEST_F(Played_Game_Screen, SelectedBuildingsSetPointIsACrossOnTheMiniMap) {
  auto* centre = find<VORSK_Building_Object>(109);
  ASSERT_NE(centre, nullptr);
  const int k = centre->master->kind_byte;
  ASSERT_TRUE(k == 2 || k == 10 || k == 11) << k;
  me->clear_selection();
  me->select_object(centre, 0);
  const int gx = int(centre->x) + 7, gy = int(centre->y) + 3;
  int px = 0, py = 0;
  ASSERT_TRUE(screen->mini_map->tile_point(gx, gy, px, py));
  auto pixel = [&](int x, int y) { return screen->mini_map->render_area->row_pointers()[y][x]; };
  for (int set : {1, 0}) {
    centre->has_gather_point = set;
    centre->gather_x = float(gx) + 0.5f, centre->gather_y = float(gy) + 0.5f;
    screen->mini_map->set_redraw(2);
    screen->mini_map->draw();
    // The cross's arms end two pixels out; each is drawn over its black shadow.
    EXPECT_EQ(pixel(px + 2, py - 2) == 255, set == 1) << set;
    EXPECT_EQ(pixel(px - 2, py - 2) == 255, set == 1) << set;
  }
}

// Another player's object names its owner, the owner's civilisation and the relation.
TEST_F(Played_Game_Screen, AnotherPlayersObjectShowsTheOwnersCivilisation) {
  KVO_Player* other = world->get_player(2);
  ASSERT_NE(other, nullptr);
  KVO_Static_Object* theirs = nullptr;
  for (KVO_Static_Object* o : other->objects->listed())
    if (o && o->master && o->master->id == 109) theirs = o;
  ASSERT_NE(theirs, nullptr);
  ASSERT_TRUE(other->civilization == 1 || other->civilization == 2) << other->civilization;
  show(theirs);
  Texts t;
  screen->object_panel->draw();
  EXPECT_TRUE(t.has(other->civilization == 1 ? "Northmen" : "Rivermen"));
  EXPECT_TRUE(t.has(other->name));
}

// The default world's market, end to end: the builders offer it on the barracks' build page,
// and a finished one trades through its buttons. A press only sends the order; the world's
// command step carries it out, and what it pays or costs is the price the button showed.
TEST_F(Played_Game_Screen, TheMarketTradesThroughItsButtonsAndTheCommandStep) {
  auto* home = find<VORSK_Building_Object>(109);
  KVO_Static_Object* worker = nullptr;
  for (KVO_Static_Object* o : me->objects->listed())
    if (o && o->master && o->master->unit_class == 58) worker = o;
  ASSERT_NE(home, nullptr);
  ASSERT_NE(worker, nullptr);
  auto slot = [&](int i) { return screen->buttons[size_t(i)]; };
  auto select = [&](KVO_Static_Object* o) {
    me->clear_selection();
    me->select_object(o, 0);
    screen->update_selected_object();
  };
  select(worker);
  ASSERT_EQ(screen->handle_command_button(115, 0, 0), 1);
  bool offered = false;
  for (int i = 0; i < VORSK_Screen_Game::GRID_BUTTONS; ++i)
    offered = offered || (slot(i)->shown && slot(i)->state_values[0] == 19 && slot(i)->state_values2[0] == 84);
  EXPECT_TRUE(offered) << "the market on the builders' page";

  auto* market = dynamic_cast<VORSK_Building_Object*>(me->make_object(84, home->x, home->y + 7.0f, 0, 0));
  ASSERT_NE(market, nullptr);
  market->set_state(2);
  ASSERT_NE(market->master->standing_sprite, nullptr) << "the market has its picture";
  select(market);
  ASSERT_TRUE(slot(5)->shown);
  const float carbon = me->attribute(1), nova = me->attribute(3);
  const int sell_price = slot(5)->get_count();
  ASSERT_GT(sell_price, 0);
  // Sell 100 carbon: nothing changes until the command step takes the order.
  ASSERT_EQ(screen->handle_command_button(slot(5)->state_values[0], 0, 0), 1);
  EXPECT_EQ(me->attribute(1), carbon);
  steps(5);
  EXPECT_EQ(me->attribute(1), carbon - 100.0f);
  EXPECT_EQ(me->attribute(3), nova + float(sell_price));
  select(market);
  EXPECT_LT(slot(5)->get_count(), sell_price) << "selling lowers the price";
  // Buy 100 carbon at the shown price, then five lots with Shift.
  const int buy_price = slot(9)->get_count();
  const float nova2 = me->attribute(3);
  ASSERT_EQ(screen->handle_command_button(slot(9)->state_values[0], 0, 0), 1);
  steps(5);
  EXPECT_EQ(me->attribute(1), carbon);
  EXPECT_EQ(me->attribute(3), nova2 - float(buy_price));
  select(market);
  const float nova3 = me->attribute(3);
  ASSERT_EQ(screen->handle_command_button(slot(9)->shift_values[0], 0, 0), 1);
  steps(5);
  EXPECT_EQ(me->attribute(1), carbon + 500.0f);
  EXPECT_LT(me->attribute(3), nova3 - 5.0f * float(buy_price)) << "each lot bought raises the next one's price";
}

}  // namespace

namespace {

// A gate that is locked says so after its name (text 20609 round the name); unlocked, or any
// building that is no gate, shows the name alone.
TEST_F(Played_Game_Screen, ALockedGateSaysSoAfterItsName) {
  auto* b = find<VORSK_Building_Object>(109);
  ASSERT_NE(b, nullptr);
  KVO_Master_Static_Object* m = me->get_master(109);
  ASSERT_NE(m, nullptr);
  const int16_t saved_class = m->unit_class;
  show(b);
  std::string name;
  {
    Texts t;
    screen->object_panel->draw();
    name = tpnl_obj::name_line(b);
    ASSERT_FALSE(name.empty());
    EXPECT_TRUE(t.has(name));
  }
  std::string locked = text_of(20609);
  ASSERT_NE(locked.find("%s"), std::string::npos);
  locked.replace(locked.find("%s"), 2, name);
  struct Case {
    int16_t unit_class;
    int32_t lock;
    bool marked;
  } cases[] = {{8, 0, false}, {8, 1, true}, {6, 1, false}, {3, 1, false}};
  for (const Case& c : cases) {
    m->unit_class = c.unit_class;
    // The panel's polling sees the lock change and draws again.
    const int32_t before = b->get_gate_lock();
    b->set_gate_lock(c.lock);
    screen->object_panel->set_redraw(0);
    platform::advance_manual_time(2100);
    screen->object_panel->handle_idle();
    EXPECT_EQ(screen->object_panel->redraw_level != 0, before != c.lock) << c.unit_class << " " << c.lock;
    Texts t;
    screen->object_panel->draw();
    EXPECT_EQ(t.has(locked), c.marked) << c.unit_class << " " << c.lock;
    EXPECT_EQ(t.has(name), !c.marked) << c.unit_class << " " << c.lock;
  }
  b->set_gate_lock(0);
  m->unit_class = saved_class;
}

}  // namespace

// The map's markers as a player sees them. Each helper works on the Game Screen's own map
// view: points of open ground spread over it, and the pixels the view draws round a point.
class Map_Markers : public Played_Game_Screen {
 protected:
  void SetUp() override {
    Played_Game_Screen::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    mv = screen->map_view;
    ASSERT_NE(mv, nullptr);
    game_services::sync_view_state();
    world->map->all_visible = 1, world->map->fog = 0;   // ground in sight: the flag shows only there
    // Open ground, well apart: the view's own pick finds ground at the point and round it.
    for (int y = mv->y + 60; y + 60 < mv->y + mv->height; y += 56)
      for (int x = mv->x + 60; x + 60 < mv->x + mv->width; x += 72) {
        bool open = true;
        for (auto [dx, dy] : {std::pair{0, 0}, {-24, 0}, {24, 0}, {0, -40}, {0, 12}}) {
          View_Pick_Result r;
          open = open && mv->pick(40, 0, x + dx, y + dy, r, nullptr, 0) == MAIN_PICK_GROUND;
        }
        if (open) ground.push_back({x, y});
      }
    // Only ground that stays still: animated terrain or objects near a point would show as
    // changes that no marker made.
    std::vector<uint8_t> first = draw();
    for (int k = 0; k < 3; ++k) {
      platform::advance_manual_time(700);
      const std::vector<uint8_t> later = draw();
      std::erase_if(ground, [&](std::pair<int, int> at) { return change(first, later, at, 0, 255).changed > 0; });
    }
  }
  std::vector<uint8_t> draw() {
    mv->set_redraw(2);
    mv->draw();
    KVO_Draw_Area* area = game->main_render_area();
    std::vector<uint8_t> out;
    for (int y = 0; y < area->height; ++y) out.insert(out.end(), area->rows[y], area->rows[y] + area->width);
    return out;
  }
  // Pixels that differ from the frame before round (x, y), and how many of them fall in
  // the palette entries first..last.
  struct Change {
    int changed = 0, in_range = 0;
  };
  Change change(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after, std::pair<int, int> at,
                int first, int last, int left = 26, int right = 26, int up = 50, int down = 14) const {
    const int w = game->main_render_area()->width;
    Change c;
    for (int y = at.second - up; y <= at.second + down; ++y)
      for (int x = at.first - left; x <= at.first + right; ++x) {
        const uint8_t a = after[size_t(y * w + x)];
        if (a == before[size_t(y * w + x)]) continue;
        ++c.changed;
        c.in_range += a >= first && a <= last;
      }
    return c;
  }
  void right_click(std::pair<int, int> at, int shift = 0) {
    platform::advance_manual_time(1000);   // never a double click
    screen->handle_mouse_down(2, at.first, at.second, 0, shift);
    screen->handle_mouse_up(2, at.first, at.second, 0, shift);
  }
  VORSK_Main_View* mv = nullptr;
  std::vector<std::pair<int, int>> ground;
};

// The world's three marker pictures are found by name when its data loads, and the Game
// Screen hands them to its views.
TEST_F(Map_Markers, TheWorldNamesItsMarkerSprites) {
  const struct {
    const char* name;
    int32_t world_number, view_number;
  } cases[] = {
      {"move_marker", world->move_marker_sprite, view_game_state().move_marker_sprite},
      {"waypoint_marker", world->waypoint_marker_sprite, view_game_state().waypoint_marker_sprite},
      {"gather_flag", world->gather_flag_sprite, world->gather_flag_sprite},
  };
  for (const auto& c : cases) {
    ASSERT_GE(c.world_number, 0) << c.name;
    EXPECT_EQ(c.view_number, c.world_number) << c.name;
    KVO_Sprite* s = world->sprite(c.world_number);
    ASSERT_NE(s, nullptr) << c.name;
    EXPECT_EQ(s->name, c.name);
    EXPECT_GT(s->frames_per_facet, 1) << c.name << " is animated";
  }
  ASSERT_NE(view_game_state().gather_flag, nullptr);
  EXPECT_EQ(view_game_state().gather_flag->sprite, world->sprite(world->gather_flag_sprite));
}

// A right click sends the worker and draws the gold ring at the point, which plays once;
// shift-clicked waypoints add stakes with blue gems that stay; the eleventh marker takes
// the place of the oldest; the next plain move clears every waypoint.
TEST_F(Map_Markers, MovesAndWaypointsDrawTheirMarkersOnTheMap) {
  ASSERT_GE(ground.size(), 13u) << "open ground in the view";
  KVO_Static_Object* worker = nullptr;
  for (KVO_Static_Object* o : me->objects->listed())
    if (o && o->master && o->master->unit_class == 58) worker = o;
  ASSERT_NE(worker, nullptr);
  me->clear_selection();
  me->select_object(worker, 0);
  const std::vector<uint8_t> bare = draw();
  constexpr int NOVA_FIRST = 240, NOVA_LAST = 245, GEM_FIRST = 179, GEM_LAST = 185;

  right_click(ground[0]);
  EXPECT_EQ(mv->live_markers(), 1);
  std::vector<uint8_t> now = draw();
  const Change ring = change(bare, now, ground[0], NOVA_FIRST, NOVA_LAST, 26, 26, 14, 14);
  EXPECT_GE(ring.in_range, 30) << "the gold ring round the point";
  // The ring is hollow: the point itself shows the ground.
  EXPECT_EQ(change(bare, now, ground[0], 0, 255, 2, 2, 2, 2).changed, 0);
  platform::advance_manual_time(1000);
  now = draw();
  EXPECT_EQ(change(bare, now, ground[0], 0, 255).changed, 0) << "the ring has closed and gone";

  for (int i = 1; i <= 11; ++i) right_click(ground[size_t(i)], 1);
  EXPECT_EQ(mv->live_markers(), 10);
  now = draw();
  for (int i = 0; i <= 11; ++i) {
    const Change c = change(bare, now, ground[size_t(i)], GEM_FIRST, GEM_LAST);
    if (i < 2) {
      EXPECT_EQ(c.in_range, 0) << "marker " << i << " was replaced";
      EXPECT_EQ(change(bare, now, ground[size_t(i)], NOVA_FIRST, NOVA_LAST).in_range, 0) << i;
    } else {
      EXPECT_GE(c.in_range, 12) << "the gem of waypoint " << i;
      EXPECT_LT(c.changed, 600) << "a stake, not a box, at waypoint " << i;
    }
  }

  right_click(ground[12]);
  EXPECT_EQ(mv->live_markers(), 1);
  now = draw();
  // The worker turns to its new way, so only the markers' own colours must be gone.
  for (int i = 2; i <= 11; ++i) EXPECT_EQ(change(bare, now, ground[size_t(i)], GEM_FIRST, GEM_LAST).in_range, 0) << i;
  EXPECT_GE(change(bare, now, ground[12], NOVA_FIRST, NOVA_LAST, 26, 26, 14, 14).in_range, 30);
}

// A right click on open ground with the town centre selected sets its gather point and
// raises the red flag there.
TEST_F(Map_Markers, AGatherPointShowsItsFlag) {
  ASSERT_FALSE(ground.empty());
  auto* centre = find<VORSK_Building_Object>(109);
  ASSERT_NE(centre, nullptr);
  me->clear_selection();
  me->select_object(centre, 0);
  const std::vector<uint8_t> bare = draw();
  right_click(ground[0]);
  KVO_Tile_Sprite* flag = view_game_state().gather_flag;
  ASSERT_NE(flag, nullptr);
  EXPECT_FALSE(flag->flags & KVO_Tile_Sprite_List::HIDDEN);
  const std::vector<uint8_t> now = draw();
  constexpr int RED_FIRST = 51, RED_LAST = 63;
  const Change c = change(bare, now, ground[0], RED_FIRST, RED_LAST, 6, 30, 50, 0);
  EXPECT_GE(c.in_range, 40) << "the cloth to the right of the pole, above the point";
  // The pole stands on the point; nothing is drawn to its left beyond the base.
  EXPECT_EQ(change(bare, now, ground[0], 0, 255, 40, -10, 50, -14).changed, 0);
}

// Selecting one of the player's buildings raises the flag on the gather point it keeps; a
// building without one, one whose gather point is the building itself, another player's
// building and a unit take it down, and so does the button that clears the gather point.
TEST_F(Map_Markers, SelectingABuildingShowsTheFlagOnItsGatherPoint) {
  ASSERT_FALSE(ground.empty());
  auto* centre = find<VORSK_Building_Object>(109);
  ASSERT_NE(centre, nullptr);
  KVO_Static_Object* worker = nullptr;
  for (KVO_Static_Object* o : me->objects->listed())
    if (o && o->master && o->master->unit_class == 58) worker = o;
  ASSERT_NE(worker, nullptr);
  VORSK_Building_Object* theirs = nullptr;
  for (KVO_Static_Object* o : world->get_player(2)->objects->listed())
    if (o && o->master && o->master->id == 109) theirs = dynamic_cast<VORSK_Building_Object*>(o);
  ASSERT_NE(theirs, nullptr);
  KVO_Tile_Sprite* flag = view_game_state().gather_flag;
  ASSERT_NE(flag, nullptr);
  View_Pick_Result at;
  ASSERT_EQ(mv->pick(40, 0, ground[0].first, ground[0].second, at, nullptr, 0), MAIN_PICK_GROUND);
  auto select = [&](KVO_Static_Object* o) {
    me->clear_selection();
    if (o) me->select_object(o, 0);
    screen->update_selected_object();
  };
  auto keep = [](VORSK_Building_Object* b, int set, int32_t target, float x, float y) {
    b->has_gather_point = set, b->gather_target_id = target, b->gather_x = x, b->gather_y = y, b->gather_z = 0;
  };
  struct Case {
    const char* what;
    KVO_Static_Object* selected;
    int set;
    int32_t target;   // -2: the building itself
    bool shown;
  } cases[] = {
      {"own building, a point on the ground", centre, 1, -1, true},
      {"own building, the point of an object", centre, 1, worker->id, true},
      {"own building, its gather point is itself", centre, 1, -2, false},
      {"own building, no gather point", centre, 0, -1, false},
      {"another player's building", theirs, 1, -1, false},
      {"a unit", worker, 1, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    select(nullptr);
    EXPECT_TRUE(flag->flags & KVO_Tile_Sprite_List::HIDDEN) << "nothing selected";
    for (VORSK_Building_Object* b : {centre, theirs}) keep(b, c.set, c.target == -2 ? b->id : c.target, at.x, at.y);
    select(c.selected);
    EXPECT_EQ(!(flag->flags & KVO_Tile_Sprite_List::HIDDEN), c.shown);
    if (c.shown) {
      EXPECT_FLOAT_EQ(flag->x, at.x);
      EXPECT_FLOAT_EQ(flag->y, at.y);
    }
  }
  // On the map: the red cloth above the point, gone again when the point is cleared.
  select(nullptr);
  keep(centre, 1, -1, at.x, at.y);
  const std::vector<uint8_t> bare = draw();
  select(centre);
  constexpr int RED_FIRST = 51, RED_LAST = 63;
  EXPECT_GE(change(bare, draw(), ground[0], RED_FIRST, RED_LAST, 6, 30, 50, 0).in_range, 40);
  screen->handle_command_button(152, 0, 0);
  EXPECT_TRUE(flag->flags & KVO_Tile_Sprite_List::HIDDEN);
  EXPECT_EQ(change(bare, draw(), ground[0], RED_FIRST, RED_LAST, 6, 30, 50, 0).in_range, 0);
}

// Placing a building asks for the markers that a barracks (prototype 12) shows when it is
// selected: with the building's button pressed, the next world step attaches the marker
// sprite to the player's own barracks (not to an enemy's) and has the mini-map drawn anew;
// when the placement ends the markers go, the mini-map is drawn once more, and then no more.
TEST_F(Played_Game_Screen, PlacingABuildingShowsTheBarracksMarkersAndRedrawsTheMiniMap) {
  KVO_Player* other = world->get_player(2);
  ASSERT_NE(other, nullptr);
  auto* home = find<VORSK_Building_Object>(109);
  ASSERT_NE(home, nullptr);
  // The default barracks carries no marker: the world data gives its prototype one, as a
  // modder's would, in both players' tables.
  KVO_Sprite* ring = world->sprite(world->move_marker_sprite);
  ASSERT_NE(ring, nullptr);
  for (KVO_Player* p : {static_cast<KVO_Player*>(me), other})
    if (auto* m = dynamic_cast<Moving_Master_Fields*>(p->get_master(12))) m->walking_sprite = ring;
    else FAIL() << "the barracks prototype has moving fields";
  auto* mine = dynamic_cast<VORSK_Building_Object*>(me->make_object(12, home->x + 7.0f, home->y, 0, 0));
  auto* theirs = dynamic_cast<VORSK_Building_Object*>(other->make_object(12, home->x, home->y + 7.0f, 0, 0));
  ASSERT_TRUE(mine && theirs);
  for (VORSK_Building_Object* b : {mine, theirs}) {
    b->add_construction_progress(1e6f);
    b->set_state(2);
    ASSERT_NE(b->attached_sprites, nullptr);
  }
  auto marked = [&](KVO_Static_Object* o) { return o->attached_sprites->has_sprite(ring); };
  auto step_redraws_mini_map = [&] {
    screen->mini_map->draw();
    EXPECT_EQ(screen->mini_map->full_redraw_wanted, 0);
    steps(1);
    return screen->mini_map->full_redraw_wanted != 0;
  };
  me->clear_selection();
  EXPECT_FALSE(step_redraws_mini_map());
  EXPECT_FALSE(marked(mine));

  screen->handle_command_button(116, 0, 0);
  screen->handle_command_button(19, 70, 0);   // a house
  ASSERT_EQ(game->interface_mode, 7);
  EXPECT_TRUE(step_redraws_mini_map());
  EXPECT_TRUE(marked(mine)) << "the placement shows the player's own markers";
  EXPECT_FALSE(marked(theirs)) << "an enemy's stay hidden";
  EXPECT_TRUE(step_redraws_mini_map()) << "the mini-map follows while the markers show";
  EXPECT_TRUE(marked(mine));

  screen->handle_command_button(137, 0, 0);   // Cancel
  ASSERT_EQ(game->interface_mode, 0);
  EXPECT_TRUE(step_redraws_mini_map()) << "once more as the markers go";
  EXPECT_FALSE(marked(mine));
  EXPECT_FALSE(step_redraws_mini_map());
}
