// The Game Screen on the headless backend with the default data: construction with each
// required picture refused, the layout at the three widths, the game update on the manual
// clock with its end of game, and the tables of its panels (buttons, resources, object
// information, clocks).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/core/program_info.h"
#include "app/core/text_table.h"
#include "app/vorsk_game.h"
#include "comm/kvo_command.h"
#include "comm/kvo_comm_handler.h"
#include "comm/kvo_comm_recorder.h"
#include "comm/kvo_comm_speed.h"
#include "media/kvo_color_table.h"
#include "media/kvo_draw_area.h"
#include "media/kvo_wave_buffer.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "screens/replay_control_set.h"
#include "screens/tests/game_screen_fixture.h"
#include "screens/tpnl_btn.h"
#include "screens/tpnl_inv.h"
#include "screens/tpnl_obj.h"
#include "screens/tpnl_tim.h"
#include "screens/vorsk_screen_game.h"
#include "testing/app_sandbox.h"
#include "testing/game_folder.h"
#include "ui/panel_system.h"
#include "ui/pnl_drop.h"
#include "ui/pnl_msg.h"
#include "ui/pnl_txt.h"
#include "ui/render_area.h"
#include "ui/screen_panel.h"
#include "view/vorsk_diamond_map_view.h"
#include "view/vorsk_main_view.h"
#include "world/kvo_civilization.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"
#include "world/vorsk_gaia.h"
#include "world/vorsk_player.h"
#include "world/vorsk_world.h"


namespace {

// A world whose update the test drives: it counts its calls, advances its clock by a step
// and answers a result.
class Driven_World : public VORSK_World {
 public:
  uint8_t update() override {
    ++updates;
    time += step;
    return result;
  }
  int updates = 0;
  uint32_t step = 0;
  uint8_t result = STATE_IDLE;
};

std::unique_ptr<KVO_Civilization> plain_civilization() {
  auto civ = std::make_unique<VORSK_Civilization>();
  civ->attributes.assign(200, 0.0f);
  civ->prototypes.resize(10);
  return civ;
}

class Game_Screen_Test : public Game_Screen_Fixture {
 protected:
  void SetUp() override { set_up(1280, 1024); }
  void TearDown() override {
    game_services::load_shape = ui::shape_load;
    game_services::load_table = load_text_table;
    game_services::screen_info_present = saved_screen_info;
    game_services::production_of = saved_production;
    game_services::combat_values = saved_combat;
    Game_Screen_Fixture::TearDown();
  }
  void release_world() override { world.reset(); }
  // The program at a size, with a world of Gaia and one player (the local one).
  bool start(int width = 800, int height = 600) {
    if (!make_game(width, height)) return false;
    world = std::make_unique<Driven_World>();
    add_map_and_colours(*world, 20);
    world->civilizations.push_back(plain_civilization());
    world->civilizations.push_back(plain_civilization());
    world->players.push_back(std::make_unique<VORSK_Gaia>(world.get(), world->civilizations[0].get(), 0, "GAIA", 0));
    world->players.push_back(
        std::make_unique<VORSK_Player>(world.get(), world->civilizations[1].get(), 1, "Tester", 1, false, true));
    world->local_player = 1;
    game->world = world.get();
    game->set_single_player(1);
    return true;
  }
  VORSK_Screen_Game* open() { return open_screen(); }
  VORSK_Player& player() { return *static_cast<VORSK_Player*>(world->players[1].get()); }
  static ui::Rect rect_of(const panel* p) { return {p->x, p->y, p->x + p->width - 1, p->y + p->height - 1}; }

  const decltype(game_services::screen_info_present) saved_screen_info = game_services::screen_info_present;
  const decltype(game_services::production_of) saved_production = game_services::production_of;
  const decltype(game_services::combat_values) saved_combat = game_services::combat_values;
  std::unique_ptr<Driven_World> world;
};

// ---- construction ----------------------------------------------------------------------------

TEST_F(Game_Screen_Test, EveryRequiredPictureRefusedFailsTheSetUpAndLeavesTheScreenBefore) {
  ASSERT_TRUE(start());
  panel* before = the_panel_system.get_current_panel();
  std::vector<int> required = {50721, 50751, 50754, 51000, 50789};
  for (int n = 1; n <= 6; ++n)
    for (int base : {50704, 50733, 50689}) required.push_back(base + n);
  for (int id : required) {
    game_services::load_shape = [id](const char* name, int rid) { return rid == id ? nullptr : ui::shape_load(name, rid); };
    EXPECT_EQ(game->open_game_screen(), 0) << id;
    EXPECT_EQ(the_panel_system.find_panel("Game Screen"), nullptr) << id;
    EXPECT_EQ(the_panel_system.get_current_panel(), before) << id;
    EXPECT_EQ(game->game_mode, 2) << id;
  }
  // Without every optional picture (border, misc icons, the two extra picture sets, the
  // backdrop and the scheme's borders) the screen still builds.
  const std::set<int> optional = {50712, 53011, 50787, 50788, 50719, 50749, 51100, 51101};
  game_services::load_shape = [optional](const char* name, int rid) {
    return optional.count(rid) ? nullptr : ui::shape_load(name, rid);
  };
  VORSK_Screen_Game* s = open();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->border, nullptr);
  EXPECT_EQ(s->backdrop, nullptr);
  EXPECT_EQ(game->game_mode, 4);
  EXPECT_EQ(the_panel_system.get_current_panel(), s);
}

// A missing or incomplete layout table fails the set-up, as a missing picture does, and
// says why, instead of leaving every child at (0, 0) with no size.
TEST_F(Game_Screen_Test, MissingOrIncompleteLayoutTableFailsTheSetUp) {
  ASSERT_TRUE(start());
  game_services::load_table = [](const char*, uint32_t) -> text_table* { return nullptr; };
  testing::internal::CaptureStderr();
  EXPECT_EQ(game->open_game_screen(), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("screen_coords.txt"), std::string::npos);
  game_services::load_table = [](const char*, uint32_t) {
    static const char rows[] = "title\r\nrows\r\n\r\nonly\t1\t2\r\n";
    return new text_table("screen_coords", reinterpret_cast<const uint8_t*>(rows), sizeof rows - 1);
  };
  testing::internal::CaptureStderr();
  EXPECT_EQ(game->open_game_screen(), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("incomplete"), std::string::npos);
  EXPECT_EQ(the_panel_system.find_panel("Game Screen"), nullptr);
}

// Without its screen information the screen is not shown half set up: the set-up fails,
// says why, and the screen before stays.
TEST_F(Game_Screen_Test, MissingScreenInformationFailsTheSetUp) {
  ASSERT_TRUE(start());
  panel* before = the_panel_system.get_current_panel();
  game_services::screen_info_present = [](uint32_t id) { return id != 50056; };
  testing::internal::CaptureStderr();
  EXPECT_EQ(game->open_game_screen(), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("scr6"), std::string::npos);
  EXPECT_EQ(the_panel_system.find_panel("Game Screen"), nullptr);
  EXPECT_EQ(the_panel_system.get_current_panel(), before);
  // The default data has it.
  game_services::screen_info_present = saved_screen_info;
  EXPECT_TRUE(game_services::screen_info_present(50056));
  EXPECT_NE(open(), nullptr);
}

// ---- layout ----------------------------------------------------------------------------------

TEST_F(Game_Screen_Test, LayoutAtTheThreeWidths) {
  struct Case {
    int w, h, column, step;
  } cases[] = {{800, 600, 1, 41}, {1024, 768, 5, 42}, {1280, 1024, 9, 51}};
  for (const Case& c : cases) {
    ASSERT_TRUE(start(c.w, c.h)) << c.w;
    VORSK_Screen_Game* s = open();
    ASSERT_NE(s, nullptr) << c.w;
    ASSERT_EQ(s->get_width(), c.w);
    std::unique_ptr<text_table> t(load_text_table("screen_coords", 50006));
    ASSERT_NE(t, nullptr);
    auto cell = [&](int row, int k) { return std::atoi(t->cell(row, c.column + k)); };
    EXPECT_EQ(s->map_view->x, cell(5, 0)) << c.w;
    EXPECT_EQ(s->map_view->y, cell(5, 1)) << c.w;
    EXPECT_EQ(s->map_view->width, cell(5, 2)) << c.w;
    EXPECT_EQ(s->map_view->height, cell(5, 3)) << c.w;
    EXPECT_EQ(s->object_panel->x, cell(11, 0)) << c.w;
    // The grid: 15 buttons in 4 rows of 4 by the size's step, cell (3, 3) left empty.
    std::set<std::pair<int, int>> cells;
    for (int i = 0; i < VORSK_Screen_Game::GRID_BUTTONS; ++i) {
      const tpnl_btn* b = s->buttons[size_t(i)];
      EXPECT_EQ(b->x, cell(12, 0) + (i % 4) * c.step) << c.w << " button " << i;
      EXPECT_EQ(b->y, cell(12, 1) + (i / 4) * c.step) << c.w << " button " << i;
      EXPECT_EQ(b->width, cell(12, 2));
      cells.insert({(b->x - cell(12, 0)) / c.step, (b->y - cell(12, 1)) / c.step});
    }
    EXPECT_EQ(cells.size(), 15u);
    EXPECT_EQ(cells.count({3, 3}), 0u);
    // Every game button has its place and a picture at every size.
    for (int code : {168, 149, 13, 14, 15, 50, 161, 24, 21, 166, 40, 41, 42, 44}) {
      tpnl_btn* b = s->game_button(code);
      ASSERT_NE(b, nullptr) << code;
      EXPECT_GT(b->width, 0) << c.w << " code " << code;
      EXPECT_NE(b->state_pictures[0], nullptr) << c.w << " code " << code;
    }
    EXPECT_LE(s->chat_line_count, 8);
    EXPECT_EQ(s->chat_line_count, 8) << c.w;   // every map view of the default table has room
    // With the debug tool panel shown the map view takes row 4.
    s->debug_panel->set_active(1);
    s->handle_size(c.w, c.h);
    EXPECT_EQ(s->map_view->y, cell(4, 1)) << c.w;
    EXPECT_EQ(s->map_view->height, cell(4, 3)) << c.w;
    EXPECT_EQ(s->debug_panel->y, cell(3, 1)) << c.w;
    s->debug_panel->set_active(0);
    s->handle_size(c.w, c.h);
    EXPECT_EQ(s->map_view->y, cell(5, 1)) << c.w;
  }
}

// The map view and the mini-map are the real ones: the mini-map takes the mask of the size
// (a diamond the width of its place, half as high), shows the explored terrain in its
// colours when the screen paints, and a right click on it, routed through the screen like
// any click, orders the selection to the tile's centre.
TEST_F(Game_Screen_Test, TheWorldIsDrawnAndPlayedOnTheMapViewAndTheMiniMap) {
  struct Case {
    int w, h, column;
  } cases[] = {{800, 600, 1}, {1024, 768, 5}, {1280, 1024, 9}};
  for (const Case& c : cases) {
    ASSERT_TRUE(start(c.w, c.h)) << c.w;
    world->map->all_visible = 1;
    world->map->terrains[0].flat_colour = 77;
    VORSK_Screen_Game* s = open();
    ASSERT_NE(s, nullptr) << c.w;
    std::unique_ptr<text_table> t(load_text_table("screen_coords", 50006));
    ASSERT_NE(t, nullptr);
    const int mw = std::atoi(t->cell(7, c.column + 2));
    EXPECT_EQ(s->mini_map->x, std::atoi(t->cell(7, c.column))) << c.w;
    EXPECT_EQ(s->mini_map->width, mw) << c.w;
    EXPECT_EQ(int(s->mini_map->spans().size()), mw / 2) << c.w;
    EXPECT_EQ(s->mini_map->widest_span, mw) << c.w;
    EXPECT_EQ(s->mini_map->main_view, s->map_view);
    EXPECT_EQ(s->map_view->mini_map, s->mini_map);
    EXPECT_EQ(s->map_view->world, world.get());
    // Painted: the diamond's middle shows the map's terrain colour.
    s->set_redraw(2);
    s->handle_paint();
    const int mx = s->mini_map->x + mw / 2;
    const int my = s->mini_map->y + s->mini_map->first_mask_row() + int(s->mini_map->spans().size()) / 2;
    KVO_Draw_Area* area = game->main_render_area();
    ASSERT_NE(area, nullptr);
    ASSERT_TRUE(area->rows);
    EXPECT_EQ(area->rows[my][mx], 77) << c.w;
    // A right click over the mini-map orders the selected unit to the tile's centre.
    KVO_Master_Static_Object unit_master;
    unit_master.id = 4, unit_master.type_code = 70, unit_master.hit_points = 30, unit_master.selection_level = 4;
    KVO_Static_Object unit;
    unit.id = 1, unit.master = &unit_master, unit.owner = &player(), unit.hit_points = 30, unit.state = 2;
    unit.x = unit.y = 3.5f;
    world->objects[1] = &unit;
    player().select_object(&unit, 0);
    VORSK_Command command(world.get(), game.get());
    world->command = &command;
    int tx = -1, ty = -1;
    ASSERT_EQ(s->mini_map->point_to_tile(mx, my, &tx, &ty, nullptr), 1);
    s->handle_mouse_down(2, mx, my, 0, 0);
    s->handle_mouse_up(2, mx, my, 0, 0);
    ASSERT_FALSE(command.previous.empty()) << c.w;
    EXPECT_EQ(command.previous[0], 0) << c.w;
    float x = 0, y = 0;
    std::memcpy(&x, command.previous.data() + 12, 4);
    std::memcpy(&y, command.previous.data() + 16, 4);
    EXPECT_EQ(x, float(tx) + 0.5f) << c.w;
    EXPECT_EQ(y, float(ty) + 0.5f) << c.w;
    world->command = nullptr;
    player().clear_selection();
    world->objects[1] = nullptr;
    unit.master = nullptr;
    unit.owner = nullptr;
  }
}

TEST_F(Game_Screen_Test, ChatSitsLowerInAScenarioAloneAndShortMapsGetFewerLines) {
  ASSERT_TRUE(start());
  VORSK_Screen_Game* s = open();
  ASSERT_NE(s, nullptr);
  const int line_y = s->chat_lines[0]->y, area_y = s->chat_area->y;
  game->set_game_type(3);   // a scenario, played alone
  s->handle_size(s->get_width(), s->get_height());
  EXPECT_EQ(s->chat_lines[0]->y, line_y + 214);
  EXPECT_EQ(s->chat_area->y, area_y + 214);
  // The 800 x 600 layout: a map view 406 high, chat rows 22 apart, a help box 60 high; the
  // lines that fit below the 214 of the offset: (406 - 22 - 214 - 60) / 22 = 5.
  ASSERT_EQ(s->map_view->get_height(), 406);
  ASSERT_EQ(s->rollover_box->get_height(), 60);
  EXPECT_EQ(s->chat_line_count, 5);
  game->set_game_type(0);
  s->handle_size(s->get_width(), s->get_height());
  EXPECT_EQ(s->chat_line_count, 8);
}

// ---- the game update on the manual clock -------------------------------------------------------

TEST_F(Game_Screen_Test, StoppedWorldRunsNoUpdateButStillRedraws) {
  ASSERT_TRUE(start());
  VORSK_Screen_Game* s = open();
  ASSERT_NE(s, nullptr);
  platform::advance_manual_time(200);
  s->handle_game_update();
  EXPECT_EQ(world->updates, 1);
  // Not before the update interval has passed.
  s->update_interval = 50;
  platform::advance_manual_time(20);
  s->handle_game_update();
  EXPECT_EQ(world->updates, 1);
  platform::advance_manual_time(40);
  s->handle_game_update();
  EXPECT_EQ(world->updates, 2);
  game->set_game_mode(VORSK_Screen_Game::MODE_STOPPED);
  s->map_view->redraw_level = 0;
  platform::advance_manual_time(150);
  s->handle_game_update();
  EXPECT_EQ(world->updates, 2);
  EXPECT_EQ(s->map_view->get_redraw_level(), 0) << "the window was updated, which paints the map view";
  EXPECT_EQ(s->last_map, platform::time_ms());
}

TEST_F(Game_Screen_Test, RedrawsWithoutWorldStepsAreThrottled) {
  ASSERT_TRUE(start());
  VORSK_Screen_Game* s = open();
  ASSERT_NE(s, nullptr);
  platform::advance_manual_time(400);
  s->handle_game_update();
  const uint32_t map_time = s->last_map, mini_time = s->last_mini_map;
  for (int ms : {40, 40}) {
    platform::advance_manual_time(uint32_t(ms));
    s->handle_game_update();
  }
  EXPECT_EQ(s->last_map, map_time) << "within 100 ms no map redraw";
  platform::advance_manual_time(30);
  s->handle_game_update();
  EXPECT_EQ(s->last_map, map_time + 110);
  // The mini-map only redraws after a world step (or while paused), at most every 333 ms.
  EXPECT_EQ(s->last_mini_map, mini_time);
  world->step = 50;
  s->handle_game_update();
  const uint32_t stepped = platform::time_ms();
  EXPECT_EQ(s->last_mini_map, stepped);
  platform::advance_manual_time(110);
  s->handle_game_update();
  EXPECT_EQ(s->last_mini_map, stepped) << "110 ms after the last";
  EXPECT_EQ(s->last_map, platform::time_ms()) << "a world step redraws the map at once";
  platform::advance_manual_time(230);
  s->handle_game_update();
  EXPECT_EQ(s->last_mini_map, platform::time_ms());
  // Without world steps the mini-map waits, however long; paused, it redraws on its interval.
  world->step = 0;
  const uint32_t last_mini = s->last_mini_map;
  platform::advance_manual_time(1000);
  s->handle_game_update();
  EXPECT_EQ(s->last_mini_map, last_mini);
  game->set_pause(1, 0);
  ASSERT_NE(game->is_paused(1), 0);
  platform::advance_manual_time(340);
  s->handle_game_update();
  EXPECT_EQ(s->last_mini_map, platform::time_ms());
  const uint32_t paused_mini = s->last_mini_map;
  platform::advance_manual_time(200);
  s->handle_game_update();
  EXPECT_EQ(s->last_mini_map, paused_mini) << "200 ms after the last";
  game->set_pause(0, 0);
}

TEST_F(Game_Screen_Test, TwoUpdatesPerCallOnlyInASession) {
  ASSERT_TRUE(start());
  VORSK_Screen_Game* s = open();
  ASSERT_NE(s, nullptr);
  // Updates cheap against drawing: 10 ms on average against a 20 ms frame.
  auto cheap = [&] {
    game->timing[1].previous_total = 100;
    game->frame_counters[4] = 10;
    game->set_timing_last(2, 12);
    game->set_timing_last(3, 8);
  };
  cheap();
  platform::advance_manual_time(100);
  s->handle_game_update();
  EXPECT_EQ(world->updates, 1);
  game->set_multiplayer(1);
  ASSERT_NE(game->comm_handler, nullptr);
  ASSERT_NE(game->comm_handler->speed, nullptr);
  // The frame time this machine reports to the others (0 before it reports one) must be a
  // middling one for the second update.
  int expected = 1;
  for (const auto& [frame_time, updates] : {std::pair{0, 1}, std::pair{66, 1}, std::pair{67, 2}, std::pair{125, 2},
                                            std::pair{126, 1}, std::pair{100, 2}}) {
    game->comm_handler->speed->frame[size_t(game->comm_handler->get_my_player_number())] = frame_time;
    cheap();
    platform::advance_manual_time(100);
    s->handle_game_update();
    expected += updates;
    EXPECT_EQ(world->updates, expected) << frame_time;
  }
  EXPECT_EQ(game->get_timing_last(2), 0u);
  // Dear updates against a cheap frame: one.
  game->timing[1].previous_total = 1000;
  game->set_timing_last(2, 12);
  platform::advance_manual_time(100);
  s->handle_game_update();
  EXPECT_EQ(world->updates, expected + 1);
  game->set_multiplayer(0);
}

TEST_F(Game_Screen_Test, WonGameShowsItsTextOnceAndLeaves5SecondsLater) {
  ASSERT_TRUE(start());
  VORSK_Screen_Game* s = open();
  ASSERT_NE(s, nullptr);
  player().game_status = STATUS_WON;
  world->result = KVO_Game_World::STATE_GAME_OVER;
  platform::advance_manual_time(100);
  s->handle_game_update();
  EXPECT_EQ(game->game_mode, VORSK_Screen_Game::MODE_GAME_OVER);
  EXPECT_TRUE(s->status_message->get_active());
  char won[256] = {};
  game->copy_string(9004, won, sizeof won);
  EXPECT_STREQ(s->status_message->get_line_text(0), won);
  EXPECT_EQ(s->game_over, 1);
  if (game->sound_driver && info.sound) {
    ASSERT_NE(s->won_lost_sound, nullptr);
    EXPECT_EQ(s->won_lost_sound->resource_id, 50320);
  }
  const KVO_Wave_Buffer* sound = s->won_lost_sound;
  const uint32_t shown = s->game_over_time;
  const int updates = world->updates;
  // Further passes only wait: no world update, the same text and time.
  platform::advance_manual_time(4900);
  s->handle_game_update();
  EXPECT_EQ(world->updates, updates);
  EXPECT_EQ(s->game_over_time, shown);
  EXPECT_EQ(s->won_lost_sound, sound) << "the sound is made once";
  EXPECT_NE(the_panel_system.find_panel("Game Screen"), nullptr);
  platform::advance_manual_time(101);
  s->handle_game_update();
  // The end video (none here) leads to the statistics of the game.
  EXPECT_NE(the_panel_system.find_panel("Achievements Screen"), nullptr);
  EXPECT_EQ(the_panel_system.get_current_panel(), the_panel_system.find_panel("Achievements Screen"));
}

TEST_F(Game_Screen_Test, LostGameShowsTheDefeatText) {
  ASSERT_TRUE(start());
  VORSK_Screen_Game* s = open();
  ASSERT_NE(s, nullptr);
  player().game_status = STATUS_LOST;
  platform::advance_manual_time(100);
  s->handle_game_update();
  char lost[256] = {};
  game->copy_string(9005, lost, sizeof lost);
  EXPECT_STREQ(s->status_message->get_line_text(0), lost);
  EXPECT_EQ(game->game_mode, VORSK_Screen_Game::MODE_GAME_OVER);
}

TEST_F(Game_Screen_Test, EndedRecordedGameStaysWithTheMapRevealed) {
  ASSERT_TRUE(start());
  VORSK_Screen_Game* s = open();
  ASSERT_NE(s, nullptr);
  s->replay_ended = 1;
  platform::advance_manual_time(100);
  s->handle_game_update();
  char ended[256] = {};
  game->copy_string(9016, ended, sizeof ended);
  EXPECT_STREQ(s->status_message->get_line_text(0), ended);
  EXPECT_EQ(s->won_lost_sound, nullptr) << "a replay's end has no sound";
  platform::advance_manual_time(5001);
  s->handle_game_update();
  ASSERT_EQ(the_panel_system.find_panel("Game Screen"), s);
  EXPECT_TRUE(s->continue_label->get_active());
  // Its line is on the map, below the resource bar.
  EXPECT_GE(s->continue_label->get_y(), s->map_view->get_y());
  EXPECT_GE(s->continue_label->get_y(), s->resources->get_y() + s->resources->get_height());
  EXPECT_FALSE(s->status_message->get_active());
  EXPECT_EQ(s->replay_ended, 0);
  EXPECT_EQ(world->get_map_visible(), 1);
  EXPECT_EQ(world->get_map_fog(), 0);
}

// Every way a game ends, as a table: the text and the sound it shows and plays once, and
// what follows more than 5,000 ms later (not at 5,000): the game is left for the end-of-game
// screen, or it goes on for watching, with the whole map revealed after a true end.
TEST_F(Game_Screen_Test, EachEndShowsItsTextAndSoundOnceThenLeavesOrWatchesOn) {
  struct Case {
    const char* what;
    int multiplayer, can_go_on, status;
    uint8_t result;
    int replay_ended, text, sound;   // sound -1: none
    bool leaves, revealed;
  } cases[] = {
      {"won alone", 0, 1, STATUS_WON, KVO_Game_World::STATE_GAME_OVER, 0, 9004, 50320, true, false},
      {"lost alone", 0, 1, STATUS_LOST, KVO_Game_World::STATE_RUNNING, 0, 9005, 50321, true, false},
      {"a session won, watched on", 1, 1, STATUS_WON, KVO_Game_World::STATE_GAME_OVER, 0, 9004, 50320, false, true},
      {"lost in a session, watched on", 1, 1, STATUS_LOST, KVO_Game_World::STATE_RUNNING, 0, 9005, 50321, false, false},
      {"a session that cannot go on", 1, 0, STATUS_LOST, KVO_Game_World::STATE_RUNNING, 0, 9017, 50321, true, false},
      {"a session that cannot go on, though won", 1, 0, STATUS_WON, KVO_Game_World::STATE_GAME_OVER, 0, 9017, 50321,
       true, false},
      {"a recorded game ended", 0, 1, STATUS_PLAYING, KVO_Game_World::STATE_RUNNING, 1, 9016, -1, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(start());
    VORSK_Screen_Game* s = open();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(game->sound_driver, nullptr) << "the headless backend has a sound device";
    ASSERT_TRUE(info.sound);
    game->set_multiplayer(c.multiplayer);
    s->set_game_over_option(c.can_go_on);
    player().game_status = uint8_t(c.status);
    world->result = c.result;
    s->replay_ended = c.replay_ended;
    world->set_map_visible(0);
    world->set_map_fog(1);
    platform::advance_manual_time(100);
    s->handle_game_update();
    ASSERT_EQ(game->game_mode, VORSK_Screen_Game::MODE_GAME_OVER);
    char text[256] = {};
    game->copy_string(c.text, text, sizeof text);
    EXPECT_STREQ(s->status_message->get_line_text(0), text);
    EXPECT_TRUE(s->status_message->get_active());
    const KVO_Wave_Buffer* sound = s->won_lost_sound;
    if (c.sound < 0) {
      EXPECT_EQ(sound, nullptr);
    } else {
      ASSERT_NE(sound, nullptr);
      EXPECT_EQ(sound->resource_id, c.sound);
      EXPECT_EQ(sound->loaded, 1) << "the default data has the sound";
    }
    // Up to 5,000 ms later only the wait: the text and sound are not made again, and a world
    // that ended (not one in which the player alone has lost) runs no more updates.
    const int updates = world->updates;
    const uint32_t shown = s->game_over_time;
    for (uint32_t step : {2500u, 2500u}) {
      platform::advance_manual_time(step);
      s->handle_game_update();
    }
    ASSERT_EQ(the_panel_system.find_panel("Game Screen"), s);
    if (c.result == KVO_Game_World::STATE_GAME_OVER || c.replay_ended) EXPECT_EQ(world->updates, updates);
    else EXPECT_GT(world->updates, updates);
    EXPECT_EQ(s->game_over_time, shown);
    EXPECT_EQ(s->won_lost_sound, sound);
    EXPECT_TRUE(s->status_message->get_active());
    EXPECT_FALSE(s->continue_label->get_active());
    EXPECT_EQ(world->get_map_visible(), 0);
    platform::advance_manual_time(1);
    s->handle_game_update();
    if (c.leaves) {
      panel* after = the_panel_system.find_panel("Achievements Screen");
      EXPECT_NE(after, nullptr) << "left 5,001 ms after the end";
      EXPECT_EQ(the_panel_system.get_current_panel(), after);
      EXPECT_EQ(game->game_mode, 0);
      game->set_multiplayer(0);
      continue;
    }
    ASSERT_EQ(the_panel_system.find_panel("Game Screen"), s);
    EXPECT_EQ(game->game_mode, VORSK_Screen_Game::MODE_GAME_OVER);
    EXPECT_FALSE(s->status_message->get_active());
    EXPECT_TRUE(s->continue_label->get_active());
    char go_on[256] = {};
    game->copy_string(9006, go_on, sizeof go_on);
    EXPECT_STREQ(s->continue_label->get_line_text(0), go_on);
    EXPECT_EQ(world->get_map_visible(), c.revealed ? 1 : 0);
    EXPECT_EQ(world->get_map_fog(), c.revealed ? 0 : 1);
    // Watching on, nothing more happens at the end.
    platform::advance_manual_time(6000);
    s->handle_game_update();
    EXPECT_EQ(the_panel_system.find_panel("Game Screen"), s);
    EXPECT_EQ(s->won_lost_sound, sound);
    game->set_multiplayer(0);
  }
}

// The recorded-game controls: hidden in a game, placed at every width while a recording plays
// back, with the pictures of "RECOBUTT.SLP"; a press of a speed button reaches the recorder
// and the radio group; a snapshot load keeps each clock's mode and player and the game mode.
TEST_F(Game_Screen_Test, RecordedGameControlsArePlacedShownAndAct) {
  KVO_Comm_Recorder& rec = program_recorder();
  struct Reset {
    KVO_Comm_Recorder& r;
    ~Reset() { r.replaying = 0, r.speed_mode = 1; }
  } reset{rec};
  using namespace replay_controls;
  struct Case {
    int w, h;
    Point origin;
  } cases[] = {{800, 600, {4, 434}}, {1024, 768, {15, 587}}, {1280, 1024, {24, 800}}};
  for (const Case& c : cases) {
    rec.replaying = 0;
    ASSERT_TRUE(start(c.w, c.h)) << c.w;
    VORSK_Screen_Game* s = open();
    ASSERT_NE(s, nullptr) << c.w;
    Replay_Control_Set& set = *s->replay_controls;
    for (int k = 0; k < CONTROL_COUNT; ++k) EXPECT_FALSE(set.control(Control(k))->get_active()) << k;
    rec.replaying = 1;
    s->handle_size(c.w, c.h);
    const auto rects = layout(c.w);
    for (int k = 0; k < CONTROL_COUNT; ++k) {
      panel* p = set.control(Control(k));
      ASSERT_TRUE(p->get_active()) << c.w << " control " << k;
      EXPECT_EQ(p->x, rects[size_t(k)].x) << c.w << " control " << k;
      EXPECT_EQ(p->y, rects[size_t(k)].y) << c.w << " control " << k;
    }
    EXPECT_EQ(set.control(PLAYER_LIST)->x, c.origin.x);
    EXPECT_EQ(set.control(PLAYER_LIST)->y, c.origin.y);
    EXPECT_TRUE(s->is_replay_restart_shown());
    EXPECT_EQ(set.players()->get_line_count(), 1) << "one line per player";
    EXPECT_EQ(set.players()->get_line_id(0), 1);
    for (Control k : {RESTART, PAUSE, SLOW, NORMAL, FAST, SNAPSHOT_BACK, SNAPSHOT_FORWARD})
      EXPECT_NE(set.button(k)->state_pictures[0], nullptr) << c.w << " control " << k;
    EXPECT_EQ(set.button(NORMAL)->get_state(), 1) << "normal starts selected";
    EXPECT_EQ(set.button(SNAPSHOT_FORWARD)->get_disabled(), 1) << "no snapshot to go to";
  }
  VORSK_Screen_Game* s = dynamic_cast<VORSK_Screen_Game*>(the_panel_system.find_panel("Game Screen"));
  ASSERT_NE(s, nullptr);
  Replay_Control_Set& set = *s->replay_controls;
  // A press and release of the fast button, as the pointer gives them.
  tpnl_btn* fast = set.button(FAST);
  const int fx = fast->x + 10, fy = fast->y + 10;
  ASSERT_TRUE(fast->is_inside(fx, fy));
  fast->mouse_left_down_action(fx, fy, 0, 0);
  fast->mouse_left_up_action(fx, fy, 0, 0);
  EXPECT_EQ(rec.speed_mode, 2);
  EXPECT_EQ(fast->get_state(), 1);
  EXPECT_EQ(set.button(NORMAL)->get_state(), 0);
  // The snapshot load: the screen lets go of the world and takes it again.
  s->game_clock->set_mode(2, 0);
  const auto before = s->clock_panels();
  game->set_game_mode(4);
  s->start_replay_view();
  EXPECT_EQ(game->game_mode, 0);
  EXPECT_EQ(s->map_view->world, nullptr);
  s->end_replay_view();
  EXPECT_EQ(game->game_mode, 4);
  EXPECT_EQ(s->map_view->world, world.get());
  const auto after = s->clock_panels();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].mode, before[i].mode) << i;
    EXPECT_EQ(after[i].player, before[i].player) << i;
  }
  // Out of the playback the controls go.
  rec.replaying = 0;
  s->handle_size(s->get_width(), s->get_height());
  EXPECT_FALSE(set.control(FAST)->get_active());
  EXPECT_FALSE(s->is_replay_restart_shown());
}

// ---- the player set-up -----------------------------------------------------------------------

TEST(Game_Screen_Scheme, BackdropIdsAndStyleColours) {
  struct Case {
    int w, h, culture, style, id;
  } cases[] = {{800, 600, 2, 1, 51102},   {1024, 768, 3, 1, 51123},   {1280, 1024, 14, 1, 51154},
               {1280, 1024, 15, 1, 51157}, {1600, 1200, 3, 2, 51152}, {640, 480, 0, 1, 51100}};
  for (const Case& c : cases) EXPECT_EQ(VORSK_Screen_Game::backdrop_id(c.w, c.h, c.culture, c.style), c.id) << c.w;
  EXPECT_EQ(VORSK_Screen_Game::style_colours(0)[0], 123);
  EXPECT_EQ(VORSK_Screen_Game::style_colours(6)[0], 123);
  EXPECT_EQ(VORSK_Screen_Game::style_colours(2)[5], 144);
  EXPECT_EQ(VORSK_Screen_Game::style_colours(3)[0], 73);
  EXPECT_EQ(VORSK_Screen_Game::style_colours(5)[1], 62);
}

TEST_F(Game_Screen_Test, SecondSetUpWithTheSameStyleReloadsNothing) {
  ASSERT_TRUE(start());
  VORSK_Screen_Game* s = open();
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->backdrop, nullptr) << "the backdrop of culture 0 at 800 x 600";
  int loads = 0;
  game_services::load_shape = [&loads](const char* name, int id) {
    ++loads;
    return ui::shape_load(name, id);
  };
  s->set_player_interface(1, 1);
  EXPECT_EQ(loads, 0);
  player().style = 2;
  s->set_player_interface(1, 1);
  EXPECT_GT(loads, 0);
  EXPECT_EQ(s->style_loaded, 2);
  // Binding to no player keeps the scheme; only the page goes back to 0.
  s->page_state = 3;
  loads = 0;
  s->set_player_interface(-1, -1);
  EXPECT_EQ(s->page_state, 0);
  EXPECT_EQ(loads, 0);
  EXPECT_EQ(s->style_loaded, 2);
}

TEST_F(Game_Screen_Test, EraLabelFollowsTheAge) {
  ASSERT_TRUE(start());
  VORSK_Screen_Game* s = open();
  ASSERT_NE(s, nullptr);
  player().attributes[6] = 2;
  world->step = 10;
  platform::advance_manual_time(100);
  s->handle_game_update();
  char era[256] = {};
  game->copy_string(4203, era, sizeof era);
  EXPECT_STREQ(s->era_label->get_line_text(0), era);
  EXPECT_EQ(s->last_era, 2);
}

// ---- buttons -----------------------------------------------------------------------------------

// Records every text drawn: its position and text.
struct Text_Recorder {
  struct Line {
    int x, y;
    std::string text;
    ui::Rgb colour;
  };
  std::vector<Line> lines;
  ui::Text_Metrics_Override o;
  Text_Recorder() {
    o.width = [](ui::Font_Ref, std::string_view t) { return int(t.size()) * 6; };
    o.height = [](ui::Font_Ref) { return 12; };
    o.text_out = [this](ui::Font_Ref, int x, int y, std::string_view t, ui::Rgb c) {
      lines.push_back({x, y, std::string(t), c});
    };
    ui::set_text_metrics_override(&o);
  }
  ~Text_Recorder() { ui::set_text_metrics_override(nullptr); }
  int count(const std::string& t) const {
    int n = 0;
    for (const Line& l : lines) n += l.text == t;
    return n;
  }
};

TEST_F(Game_Screen_Test, ButtonCountStyles) {
  ASSERT_TRUE(start());
  VORSK_Screen_Game* s = open();
  ASSERT_NE(s, nullptr);
  tpnl_btn* b = s->buttons[0];
  b->set_active(1);
  struct Case {
    int style, count;
    int drawn;   // times the number is drawn: 4 shadows and the number, or none
  } cases[] = {{0, 5, 0}, {1, 5, 5}, {1, 0, 5}, {1, -2, 5}, {2, 5, 5}, {2, 0, 0}, {2, -2, 0}, {3, 0, 5}, {3, -2, 5}};
  for (const Case& c : cases) {
    Text_Recorder r;
    b->set_style(c.style);
    b->set_count(c.count, 0);
    b->draw();
    EXPECT_EQ(r.count(std::to_string(c.count)), c.drawn) << c.style << " " << c.count;
  }
  // A changed trend repaints style 3 only.
  b->set_style(3);
  b->redraw_level = 0;
  b->set_count(b->count, 7);
  EXPECT_EQ(b->get_redraw_level(), 1);
  b->set_style(1);
  b->redraw_level = 0;
  b->set_count(b->count, 8);
  EXPECT_EQ(b->get_redraw_level(), 0);
}

TEST_F(Game_Screen_Test, ButtonFaceFramesFollowPointerDownAndFocus) {
  ASSERT_TRUE(start());
  VORSK_Screen_Game* s = open();
  ASSERT_NE(s, nullptr);
  tpnl_btn* b = s->buttons[1];
  b->set_active(1);
  b->set_frame(4);
  b->set_pressed_frame(-1);   // the normal frame of this moment
  EXPECT_EQ(b->get_pressed_frame(), 4);
  b->set_frame(6);
  EXPECT_EQ(b->get_pressed_frame(), 4) << "a later frame leaves the pressed frame";
  b->set_pressed_frame(8);
  b->use_pressed_frame();
  const int cx = b->x + 2, cy = b->y + 2;
  EXPECT_TRUE(b->is_inside(cx, cy));
  EXPECT_EQ(b->get_face_frame(), 9) << "hover: pressed frame + 1";
  EXPECT_FALSE(b->is_inside(b->x - 5, b->y - 5));
  EXPECT_EQ(b->get_face_frame(), 6);
  b->set_down(1);
  EXPECT_EQ(b->get_face_frame(), 8);
  EXPECT_FALSE(b->is_inside(b->x - 5, b->y - 5));
  EXPECT_EQ(b->get_face_frame(), 8) << "down rests on the pressed frame";
  b->set_down(0);
  b->show_frame(36);
  EXPECT_EQ(b->get_face_frame(), 36);
  EXPECT_EQ(b->get_normal_frame(), 6);
  // Look 100 draws as the standard button, the focus rule still holds; no hold repeat.
  b->look = tpnl_btn::STANDARD_LOOK;
  b->set_focus(1);
  EXPECT_EQ(b->get_face_frame(), 8);
  b->set_focus(0);
  EXPECT_EQ(b->get_face_frame(), 6);
  EXPECT_EQ(b->handle_idle(), 0);
  // Rollover texts are cut to their sizes.
  b->set_rollover_text(std::string(300, 'r').c_str());
  EXPECT_EQ(b->get_rollover_text().size(), 255u);
  b->set_second_text(std::string(600, 's').c_str());
  EXPECT_EQ(b->get_second_text().size(), 511u);
  b->set_rollover_text_by_id(-1);
  EXPECT_TRUE(b->get_rollover_text().empty());
}

TEST_F(Game_Screen_Test, GreyedPressedPictureSitsOneFurtherIn) {
  ASSERT_TRUE(start());
  VORSK_Screen_Game* s = open();
  ASSERT_NE(s, nullptr);
  tpnl_btn* b = s->buttons[2];
  b->set_active(1);
  b->face_shape = nullptr;
  b->set_state_picture(0, s->command_icons, 0);   // a plate whose outline starts at its corner
  b->greyed = 1;
  b->set_inverted_look(1);                        // pressed
  KVO_Draw_Area* area = game->main_render_area();
  ASSERT_TRUE(area->lock("test"));
  ui::area_fill(area, ui::Rect{b->x, b->y, b->x + 40, b->y + 40}, 7);
  area->unlock("test");
  b->draw();
  ASSERT_TRUE(area->lock("test"));
  auto px = [&](int x, int y) { return area->rows[y][x]; };
  // Stippled: one pixel of two of the outline row, starting at (x + 3, y + 3).
  const int outline = 161;
  EXPECT_TRUE(px(b->x + 3, b->y + 3) == outline || px(b->x + 4, b->y + 3) == outline);
  for (int i = 0; i < 10; ++i) EXPECT_NE(px(b->x + 2 + i, b->y + 2), outline) << "the row above is clipped";
  area->unlock("test");
}

// ---- the resource panel ------------------------------------------------------------------------

TEST(Resource_Panel_Table, SlotTexts) {
  struct Case {
    std::array<float, 6> values;   // resources 0-3, population, housing room
    float cap;
    int slot;
    const char* text;
  } cases[] = {{{0, 0, 0, 0, 20, 5}, 50, 4, "20/25"},     {{0, 0, 0, 0, 20, 50}, 50, 4, "20/50"},
               {{0, 99.9f, 0, 0, 0, 0}, 0, 0, "99"},      {{-3.5f, 0, 0, 0, 0, 0}, 0, 1, "-3"},
               {{0, 0, 7, 0, 0, 0}, 0, 3, "7"},           {{0, 0, 0, 12, 0, 0}, 0, 2, "12"},
               {{0, 0, 0, 0, 3, 2.6f}, 50, 4, "3/5"}};
  for (const Case& c : cases) EXPECT_EQ(tpnl_inv::slot_text(c.slot, c.values, c.cap), c.text) << c.text;
  EXPECT_EQ(tpnl_inv::slot_column(1024, 4), 394);
  EXPECT_EQ(tpnl_inv::slot_column(1280, 0), 99);
  EXPECT_EQ(tpnl_inv::slot_column(640, 2), 210);
  EXPECT_EQ(tpnl_inv::y_offset(1280), -2);
}

TEST_F(Game_Screen_Test, ResourcePanelPollsItsSixValuesOnly) {
  ASSERT_TRUE(start());
  VORSK_Screen_Game* s = open();
  ASSERT_NE(s, nullptr);
  tpnl_inv* inv = s->resources;
  inv->redraw_level = 0;
  player().attributes[tpnl_inv::CAP] = 80;
  platform::advance_manual_time(600);
  inv->handle_idle();
  EXPECT_EQ(inv->get_redraw_level(), 0) << "the cap alone does not repaint";
  player().attributes[1] = 42;
  platform::advance_manual_time(100);
  inv->handle_idle();
  EXPECT_EQ(inv->get_redraw_level(), 0) << "not before the poll interval";
  platform::advance_manual_time(500);
  inv->handle_idle();
  EXPECT_EQ(inv->get_redraw_level(), 1);
  EXPECT_EQ(inv->cached[1], 42.0f);
  // Indicators: raising 3 and lowering 5 keeps any set; lowering the last clears it.
  inv->set_indicator(3, 1);
  inv->set_indicator(5, 0);
  EXPECT_EQ(inv->get_any_indicator(), 1);
  inv->set_indicator(3, 0);
  EXPECT_EQ(inv->get_any_indicator(), 0);
  // Help by slot, once drawn.
  inv->draw();
  const ui::Rect r = inv->hit_rects[4];
  int id = -1, first = -1, second = -1, flag = -1;
  ASSERT_TRUE(inv->get_help_info(r.left + 1, r.top + 1, &first, &second, &flag, &id, nullptr, 0));
  EXPECT_EQ(id, flag ? 43205 : 42205);
}

// ---- the object panel --------------------------------------------------------------------------

TEST(Object_Panel_Rules, ValueTextsRowsQueueAndGroup) {
  struct Case {
    int mode, b, c, d, e;
    const char* text;
  } cases[] = {{1, 4, 5, 0, 0, "4+1"},  {1, 5, 4, 0, 0, "5"},       {0, 7, 0, 0, 0, "7"},
               {2, 3, 10, 0, 0, "3/10"}, {3, 40, 0, 0, 0, "40%"},   {4, 1, 2, 3, 3, "1+1/3"},
               {5, 4, 6, 2, 0, "4+2 (2)"}, {5, 4, 6, 0, 0, "4+2"}, {5, 6, 4, 2, 0, "6 (2)"},
               {6, 125, 0, 0, 0, "1.25"}, {9, 1, 0, 0, 0, ""}};
  for (const Case& c : cases) EXPECT_EQ(tpnl_obj::value_text(c.mode, c.b, c.c, c.d, c.e), c.text) << c.text;
  EXPECT_EQ(tpnl_obj::value_row_room(0), 3);
  EXPECT_EQ(tpnl_obj::value_row_room(1), 4);
  // A queue of 10 where 6 columns fit: entries packed 38 x 5 / 8 apart.
  const int action_x = tpnl_obj::layout(0).action_x;
  EXPECT_DOUBLE_EQ(tpnl_obj::queue_step(action_x + 6 * 38 + 10, action_x, 10), 23.75);
  EXPECT_DOUBLE_EQ(tpnl_obj::queue_step(action_x + 6 * 38 + 10, action_x, 6), 38.0);
  // 40 portraits where 10 columns fit: 14 columns pressed into the same width, 3 rows.
  const int group_x = tpnl_obj::layout(0).group_x;
  int columns = 0;
  double step = 0;
  tpnl_obj::group_grid(group_x + 10 * 41 + 5, group_x, 40, &columns, &step);
  EXPECT_EQ(columns, 14);
  EXPECT_DOUBLE_EQ(step, 41.0 * 9 / 13);
  EXPECT_LE((40 + columns - 1) / columns, 3);
  tpnl_obj::group_grid(group_x + 10 * 41 + 5, group_x, 12, &columns, &step);
  EXPECT_EQ(columns, 10);
  EXPECT_DOUBLE_EQ(step, 41.0);
  // Layout triples keep their offsets from the base.
  const tpnl_obj::Layout l = tpnl_obj::layout(2);
  EXPECT_EQ(l.hit_text_x, 115);
  EXPECT_EQ(l.progress_x, 213);
  EXPECT_EQ(l.progress_y, 142);
  EXPECT_EQ(tpnl_obj::layout(1).relation_y, 130);
}

TEST_F(Game_Screen_Test, ObjectPanelRowsPortraitAndScoreLines) {
  ASSERT_TRUE(start());
  VORSK_Screen_Game* s = open();
  ASSERT_NE(s, nullptr);
  tpnl_obj* o = s->object_panel;
  // At 800 only three value rows fit: the fourth is neither drawn nor given help.
  EXPECT_TRUE(o->draw_item(2, 1, 0, 5, 0, 0, 0, 42024));
  EXPECT_FALSE(o->draw_item(3, 1, 0, 5, 0, 0, 0, 42025));
  // A prototype with no portrait frame shows a black box where the portrait goes.
  KVO_Master_Static_Object master;
  master.icon = -1;
  master.hit_points = 10;
  master.name = "Marker";
  KVO_Static_Object thing;
  thing.master = &master;
  thing.owner = &player();
  thing.hit_points = 10;
  thing.id = 1;
  ASSERT_GT(world->objects.size(), 1u);
  world->objects[1] = &thing;
  player().selection[0] = &thing;
  player().selection_count = 1;
  o->set_object(&thing);
  KVO_Draw_Area* area = game->main_render_area();
  ASSERT_TRUE(area->lock("test"));
  ui::area_fill(area, ui::Rect{o->x, o->y, o->x + o->width - 1, o->y + o->height - 1}, 7);
  area->unlock("test");
  {
    Text_Recorder r;
    o->draw();
    EXPECT_EQ(r.count("Marker"), 1);
    EXPECT_EQ(r.count("10/10"), 1);
  }
  EXPECT_EQ(o->portrait_drawn, 1);
  const tpnl_obj::Layout l = tpnl_obj::layout(0);
  ASSERT_TRUE(area->lock("test"));
  int black = 0;
  for (int yy = 0; yy < 36; ++yy)
    for (int xx = 0; xx < 36; ++xx) black += area->rows[o->y + l.portrait_y + yy][o->x + l.portrait_x + xx] == 0;
  area->unlock("test");
  EXPECT_EQ(black, 36 * 36 - 2 * 36 - 2 * 34) << "all but the halo's ring round the box";
  int first = 0, second = 0, flag = 0, id = 0, name = 0;
  ASSERT_TRUE(o->get_object_help_info(o->x + l.portrait_x + 10, o->y + l.portrait_y + 10, &first, &second, &flag, &id,
                                      &name, nullptr, 0));
  EXPECT_EQ(id, 42020 + (flag ? 1000 : 0));
  player().selection[0] = nullptr;
  player().selection_count = 0;
  world->objects[1] = nullptr;
  thing.master = nullptr;
  thing.owner = nullptr;
  o->set_object(nullptr);
  // Score lines of players in slots 1, 3 and 6 lie 14 pixels apart.
  world->players.push_back(
      std::make_unique<VORSK_Player>(world.get(), world->civilizations[1].get(), 2, "Second", 1, false, true));
  world->players.push_back(
      std::make_unique<VORSK_Player>(world.get(), world->civilizations[1].get(), 3, "Third", 1, false, true));
  game->set_slot_player(1, 1);
  game->set_slot_player(3, 2);
  game->set_slot_player(6, 3);
  for (int slot : {1, 3, 6}) std::snprintf(game->slot_names[slot], sizeof game->slot_names[slot], "slot%d", slot);
  o->set_mode(2);
  Text_Recorder r;
  o->draw();
  std::vector<int> ys;
  for (const auto& line : r.lines)
    if (line.text.rfind("slot", 0) == 0) ys.push_back(line.y - o->y);
  ASSERT_EQ(ys.size(), 3u);
  EXPECT_EQ(ys[0], -1);
  EXPECT_EQ(ys[1], 13);
  EXPECT_EQ(ys[2], 27);
  EXPECT_EQ(ys[2], 27);
  o->set_mode(1);
}

// Portrait clicks of a group: a plain click selects that object alone, ctrl and shift with
// it unselect those of its kind, shift alone those of other kinds.
TEST_F(Game_Screen_Test, GroupPortraitClicksSelectAndUnselect) {
  ASSERT_TRUE(start());
  VORSK_Screen_Game* s = open();
  ASSERT_NE(s, nullptr);
  tpnl_obj* o = s->object_panel;
  KVO_Master_Static_Object archer, scout;
  archer.id = 4, archer.icon = 2, archer.hit_points = 30;
  scout.id = 5, scout.icon = 3, scout.hit_points = 20;
  std::array<KVO_Static_Object, 3> units;
  KVO_Master_Static_Object* masters[3] = {&archer, &archer, &scout};
  for (int i = 0; i < 3; ++i) {
    units[size_t(i)].id = i + 1;
    units[size_t(i)].master = masters[i];
    units[size_t(i)].owner = &player();
    units[size_t(i)].hit_points = 15;
    world->objects[size_t(i + 1)] = &units[size_t(i)];
  }
  auto select_all = [&] {
    player().clear_selection();
    for (auto& u : units) player().select_object(&u, 0);
    o->set_object(game_services::primary_selection(&player()));
    o->draw();
  };
  // The centre of the portrait of a unit.
  auto click = [&](int unit, int control, int shift) {
    for (const auto& b : o->items)
      if (b.present && b.action_code == -2 && b.action_value == unit) {
        const int x = o->x + b.x + 20, y = o->y + b.y + 20;
        ASSERT_EQ(o->mouse_left_down_action(x, y, control, shift), 1);
        o->mouse_left_up_action(x, y, control, shift);
        return;
      }
    ADD_FAILURE() << "no portrait of unit " << unit;
  };
  select_all();
  int portraits = 0;
  for (const auto& b : o->items) portraits += b.present && b.action_code == -2;
  EXPECT_EQ(portraits, 3);
  EXPECT_EQ(o->items[0].action_value, 3) << "the last selected is drawn first";
  click(2, 0, 0);
  EXPECT_EQ(player().selection_count, 1);
  EXPECT_EQ(player().selection[0], &units[1]);
  select_all();
  click(1, 1, 1);
  ASSERT_EQ(player().selection_count, 1);
  EXPECT_EQ(player().selection[0], &units[2]) << "both archers unselected";
  select_all();
  click(1, 0, 1);
  EXPECT_EQ(player().selection_count, 2) << "the scout unselected";
  select_all();
  click(3, 1, 0);
  EXPECT_EQ(player().selection_count, 2) << "the clicked one unselected";
  player().clear_selection();
  for (int i = 0; i < 3; ++i) {
    world->objects[size_t(i + 1)] = nullptr;
    units[size_t(i)].master = nullptr;
    units[size_t(i)].owner = nullptr;
  }
  o->set_object(nullptr);
}

TEST_F(Game_Screen_Test, AnotherPlayersObjectInTheFogIsLetGoExceptMasters45And84) {
  ASSERT_TRUE(start());
  VORSK_Screen_Game* s = open();
  ASSERT_NE(s, nullptr);
  ASSERT_NE(player().visible_map, nullptr);
  world->set_map_fog(1);
  tpnl_obj* o = s->object_panel;
  for (int master_id : {7, 45}) {
    KVO_Master_Static_Object m;
    m.id = int16_t(master_id);
    m.hit_points = 10;
    KVO_Static_Object enemy;
    enemy.id = 1;
    enemy.master = &m;
    enemy.owner = world->players[0].get();
    enemy.x = enemy.y = 5.5f;
    world->objects[1] = &enemy;
    player().select_object(&enemy, 0);
    o->set_object(&enemy);
    platform::advance_manual_time(600);
    o->handle_idle();
    EXPECT_EQ(player().selection_count, master_id == 45 ? 1 : 0) << master_id;
    player().clear_selection();
    o->set_object(nullptr);
    world->objects[1] = nullptr;
    enemy.master = nullptr;
    enemy.owner = nullptr;
  }
}

// The combat rows of one object, in their order and with their help, and the rows that
// follow them: a unit's attack over its base, armour with pierce armour, range, what a
// worker carries; a building's room, attack with extra shots and range. At 800 a fourth row
// is dropped with its help.
TEST_F(Game_Screen_Test, ObjectPanelCombatRows) {
  ASSERT_TRUE(start());
  VORSK_Screen_Game* s = open();
  ASSERT_NE(s, nullptr);
  tpnl_obj* o = s->object_panel;
  game_services::Combat_Values values;
  game_services::combat_values = [&values](KVO_Static_Object*, game_services::Combat_Values& v) {
    v = values;
    return true;
  };
  struct Case {
    const char* name;
    int kind, type_code, unit_class, capacity;
    game_services::Combat_Values v;
    int held_type;
    float held;
    std::vector<std::string> texts;
    std::vector<int> help;
  } cases[] = {
      {"soldier", 4, 70, 6, 0, {5, 4, 2, 1, 3, 3, 5.0f, 5.0f, 0}, -1, 0, {"4+1", "1+1/3", "5"}, {42024, 42025, 42026}},
      {"weaker than its base", 3, 70, 6, 0, {4, 5, 0, 0, 0, 0, 0, 0, 0}, -1, 0, {"5"}, {42024}},
      {"worker", 3, 70, 58, 0, {3, 3, 1, 1, 0, 0, 0, 0, 0}, 0, 6.6f, {"3", "1/0", "7"}, {42024, 42025, 42032}},
      {"archer's fourth row", 4, 70, 6, 0, {3, 3, 0, 0, 0, 0, 4.0f, 4.0f, 0}, 1, 9.0f, {"3", "0/0", "4"}, {42024, 42025, 42026}},
      {"tower", 2, 80, 52, 5, {6, 4, 0, 0, 0, 0, 7.5f, 7.0f, 0}, -1, 0, {"0/5", "4+2", "7"}, {42028, 42041, 42026}},
  };
  for (const Case& c : cases) {
    KVO_Master_Static_Object master;
    master.id = 7, master.icon = -1, master.hit_points = 50, master.name = c.name;
    master.kind_byte = uint8_t(c.kind), master.type_code = uint8_t(c.type_code), master.unit_class = int16_t(c.unit_class);
    master.garrison_capacity = uint8_t(c.capacity);
    values = c.v;
    KVO_Static_Object thing;
    thing.master = &master, thing.owner = &player(), thing.hit_points = 50, thing.id = 1, thing.state = 2;
    thing.resource_type = int16_t(c.held_type), thing.resource_amount = c.held;
    world->objects[1] = &thing;
    player().selection[0] = &thing;
    player().selection_count = 1;
    o->set_object(&thing);
    Text_Recorder r;
    o->draw();
    const tpnl_obj::Layout l = tpnl_obj::layout(0);
    std::vector<std::string> rows;
    for (size_t k = 0; k < c.texts.size(); ++k)
      for (const auto& line : r.lines)
        if (line.x == o->x + l.rows_x + 20 && line.y == o->y + l.rows_y + 18 * int(k)) rows.push_back(line.text);
    EXPECT_EQ(rows, c.texts) << c.name;
    EXPECT_EQ(o->row_count, int(c.help.size())) << c.name;
    for (size_t k = 0; k < c.help.size(); ++k) EXPECT_EQ(o->row_help[k], c.help[k]) << c.name << " row " << k;
    player().selection[0] = nullptr;
    player().selection_count = 0;
    world->objects[1] = nullptr;
    o->set_object(nullptr);
    thing.master = nullptr;
    thing.owner = nullptr;
  }
}

// A building's training queue: entry 0 under the name with its progress, the others packed
// into the room left (10 entries where 6 columns fit: 23.75 pixels apart), each a button of
// action 151 with its place; a building waiting for housing says so in red instead.
TEST_F(Game_Screen_Test, ObjectPanelTrainingQueue) {
  ASSERT_TRUE(start());
  VORSK_Screen_Game* s = open();
  ASSERT_NE(s, nullptr);
  tpnl_obj* o = s->object_panel;
  auto soldier = std::make_unique<KVO_Master_Static_Object>();
  soldier->id = 4, soldier->icon = 3, soldier->name = "Pikeman", soldier->unit_class = 6;
  if (player().masters.size() < 5) player().masters.resize(5);
  player().masters[4] = std::move(soldier);
  game_services::Production training;
  training.kind = 'f';
  training.queue.assign(10, 4);
  training.percent = 40;
  game_services::production_of = [&training](KVO_Static_Object*) { return training; };
  KVO_Master_Static_Object hall;
  hall.id = 9, hall.icon = 1, hall.hit_points = 500, hall.type_code = 80, hall.kind_byte = 2, hall.name = "Hall";
  KVO_Static_Object building;
  building.id = 1, building.master = &hall, building.owner = &player(), building.hit_points = 500, building.state = 2;
  world->objects[1] = &building;
  player().select_object(&building, 0);
  player().selection[0] = &building;
  player().selection_count = 1;
  o->set_object(&building);
  const tpnl_obj::Layout l = tpnl_obj::layout(0);
  {
    Text_Recorder r;
    o->draw();
    char label[128] = {};
    ui::host::copy_string(20604, label, sizeof label);
    EXPECT_EQ(r.count(std::string(label) + " - 40%"), 1);
    EXPECT_EQ(r.count("Pikeman"), 1);
    EXPECT_EQ(r.count("10"), 1);
  }
  for (int k = 0; k < 10; ++k) {
    const tpnl_obj::Item_Button& b = o->items[size_t(k)];
    ASSERT_TRUE(b.present) << k;
    EXPECT_EQ(b.action_code, 151) << k;
    EXPECT_EQ(b.action_value, k);
    EXPECT_EQ(b.frame, 3);
    EXPECT_EQ(b.y, l.action_y + (k == 0 ? 41 : 82)) << k;
    EXPECT_EQ(b.x, l.action_x + (k >= 2 ? int(23.75 * (k - 1)) : 0)) << k;
    EXPECT_EQ(b.help_id, k == 0 ? 42107 : 42104) << k;
  }
  // Waiting for housing: the reason in red, no progress text.
  training.waiting_reason = 4;
  {
    Text_Recorder r;
    o->draw();
    char why[128] = {};
    ui::host::copy_string(20607, why, sizeof why);
    int red = 0;
    for (const auto& line : r.lines) red += line.text == why && line.colour == 0x0000FF;
    EXPECT_EQ(red, 1);
    char label[128] = {};
    ui::host::copy_string(20604, label, sizeof label);
    EXPECT_EQ(r.count(std::string(label) + " - 40%"), 0);
  }
  // A building of another player shows no queue.
  training.waiting_reason = -1;
  building.owner = world->players[0].get();
  o->set_object(&building);
  o->draw();
  EXPECT_FALSE(o->items[1].present);
  player().clear_selection();
  player().selection[0] = nullptr;
  player().selection_count = 0;
  world->objects[1] = nullptr;
  o->set_object(nullptr);
  building.master = nullptr;
  building.owner = nullptr;
}

TEST_F(Game_Screen_Test, GarrisonFillsFromTheLastCellBackwards) {
  ASSERT_TRUE(start());
  VORSK_Screen_Game* s = open();
  ASSERT_NE(s, nullptr);
  tpnl_obj* o = s->object_panel;
  KVO_Master_Static_Object hall, guard;
  hall.id = 9, hall.icon = 1, hall.hit_points = 500, hall.type_code = 80, hall.garrison_capacity = 10;
  guard.id = 4, guard.icon = 2, guard.hit_points = 30;
  KVO_Static_Object building;
  building.id = 1, building.master = &hall, building.owner = &player(), building.hit_points = 500;
  building.state = 2;
  std::array<KVO_Static_Object, 3> inside;
  for (int i = 0; i < 3; ++i) {
    inside[size_t(i)].id = 10 + i;
    inside[size_t(i)].master = &guard;
    inside[size_t(i)].owner = &player();
    inside[size_t(i)].hit_points = 30;
    if (!building.contents) building.contents = new KVO_Object_Pointer_List(4, 4);
    building.contents->add(&inside[size_t(i)]);
  }
  world->objects[1] = &building;
  player().select_object(&building, 0);
  o->set_object(&building);
  {
    Text_Recorder r;
    o->draw();
    EXPECT_EQ(r.count(player().name), 0) << "the garrison takes the owner's place";
  }
  std::vector<int> ids;
  for (const auto& b : o->items)
    if (b.present) {
      EXPECT_EQ(b.action_code, -3);
      EXPECT_EQ(b.help_id, 42133);
      ids.push_back(b.action_value);
    }
  EXPECT_EQ(ids, (std::vector<int>{10, 11, 12}));
  // Drawn from the last cell backwards: the first unit inside takes the rightmost cell.
  EXPECT_GT(o->items[0].x, o->items[1].x);
  EXPECT_GT(o->items[1].x, o->items[2].x);
  EXPECT_EQ(o->items[2].x, tpnl_obj::layout(0).action_x);
  // A click on a unit inside sends the order to let it out.
  VORSK_Command command(world.get(), game.get());
  world->command = &command;
  const auto& first = o->items[0];
  ASSERT_EQ(o->mouse_left_down_action(o->x + first.x + 20, o->y + first.y + 20, 0, 0), 1);
  o->mouse_left_up_action(o->x + first.x + 20, o->y + first.y + 20, 0, 0);
  EXPECT_FALSE(command.previous.empty());
  world->command = nullptr;
  // Forty units where six columns fit in three rows: 14 columns pressed together.
  int columns = 0;
  double step = 0;
  const int action_x = tpnl_obj::layout(0).action_x;
  tpnl_obj::garrison_grid(action_x + 6 * 38 + 10, action_x, 40, 3, &columns, &step);
  EXPECT_EQ(columns, 14);
  EXPECT_DOUBLE_EQ(step, 38.0 * 5 / 13);
  tpnl_obj::garrison_grid(action_x + 6 * 38 + 10, action_x, 5, 1, &columns, &step);
  EXPECT_EQ(columns, 6);
  EXPECT_DOUBLE_EQ(step, 38.0);
  player().clear_selection();
  o->set_object(nullptr);
  world->objects[1] = nullptr;
  delete building.contents;
  building.contents = nullptr;
  building.master = nullptr;
  building.owner = nullptr;
  for (auto& u : inside) u.master = nullptr, u.owner = nullptr;
}

// ---- clocks ----------------------------------------------------------------------------------

TEST(Clock_Panels, PercentBarClampsAndKeepsItsWidth) {
  tpnl_per bar(nullptr, nullptr, 10, 10, 200, 12, 5);
  bar.set_percent(-5);
  EXPECT_EQ(bar.get_percent(), 0);
  EXPECT_EQ(bar.width, 200) << "0 shows the full width, drawn as nothing";
  bar.set_percent(150);
  EXPECT_EQ(bar.get_percent(), 100);
  EXPECT_EQ(bar.width, 200);
  bar.set_percent(25);
  EXPECT_EQ(bar.width, 50);
}

TEST_F(Game_Screen_Test, ClockAndCountdownTexts) {
  ASSERT_TRUE(start());
  EXPECT_EQ(tpnl_tim::shown_value(tpnl_tim::KIND_COUNTDOWN, 123), 125);
  EXPECT_EQ(tpnl_tim::shown_value(tpnl_tim::KIND_CLOCK, 123), 123);
  char format[256] = {};
  game->copy_string(11300, format, sizeof format);
  char expected[256];
  std::snprintf(expected, sizeof expected, format, 12);
  EXPECT_EQ(tpnl_tim::countdown_text(3, 125), expected);
  char normal[64] = {}, level[64] = {};
  game->copy_string(13101, normal, sizeof normal);
  game->copy_string(11216 + 2, level, sizeof level);
  EXPECT_EQ(tpnl_tim::clock_text(3725, 1.0f, true, 2), std::string("01:02:05 (") + normal + ") (" + level + ")");
  EXPECT_EQ(tpnl_tim::clock_text(3725, 1.0f, false, 2), std::string("01:02:05 (") + normal + ")");
  EXPECT_EQ(tpnl_tim::clock_text(59, 3.0f, false, 0), "00:00:59 (3.0)");
  // Mode 5 with no countdown shows 0; mode 2 follows the world's clock.
  VORSK_Screen_Game* s = open();
  ASSERT_NE(s, nullptr);
  tpnl_tim* t = s->countdowns[0];
  t->set_mode(5, 1);
  EXPECT_TRUE(t->get_active());
  EXPECT_EQ(t->get_player_number(), 1);
  EXPECT_EQ(t->current_value(), 0);
  world->time = 61000;
  t->set_mode(2, 0);
  EXPECT_EQ(t->current_value(), 61);
  t->set_mode(0, 0);
  EXPECT_FALSE(t->get_active());
}

}  // namespace
