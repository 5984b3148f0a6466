// The in-game Menu Dialog (its buttons by kind of game, and leaving it) and the Config
// Dialog it opens (sliders at once, the rest by OK, Cancel puts back).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "comm/kvo_comm_handler.h"
#include "media/kvo_music_player.h"
#include "platform/scripted_input.h"
#include "platform/window.h"
#include "media/kvo_sound_driver.h"
#include "screens/config_dialog.h"
#include "screens/menu_dialog.h"
#include "screens/tests/front_door_fixture.h"
#include "screens/vorsk_screen_game.h"
#include "screens/vorsk_screen_load_game.h"
#include "screens/vorsk_screen_mp_saved_games.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_edit.h"
#include "ui/pnl_scbr.h"
#include "view/vorsk_main_view.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_tile_lists.h"
#include "world/kvo_player.h"
#include "ui/pnl_txt.h"

namespace {

std::vector<std::pair<int, int>> texts_and_tops(const MenuDialog::Conditions& c) {
  std::vector<std::pair<int, int>> out;
  for (const MenuDialog::Button& b : MenuDialog::layout(c)) out.push_back({b.text_id, b.y});
  return out;
}

TEST(Menu_Dialog, ButtonsByKindOfGame) {
  using V = std::vector<std::pair<int, int>>;
  MenuDialog::Conditions single;
  EXPECT_EQ(texts_and_tops(single),
            (V{{9273, 26}, {9272, 66}, {9276, 99}, {9279, 132}, {9274, 165}, {9209, 198}, {9275, 238}}));
  MenuDialog::Conditions lost;
  lost.multiplayer = true;
  lost.playing = false;
  EXPECT_EQ(texts_and_tops(lost), (V{{9273, 61}, {9271, 101}, {9274, 134}, {9209, 167}, {9275, 207}}));
  MenuDialog::Conditions replaying;
  replaying.multiplayer = true;
  replaying.replaying = true;
  const V r = texts_and_tops(replaying);
  ASSERT_GE(r.size(), 4u);
  EXPECT_EQ(r[0], (std::pair<int, int>{9273, 9}));
  EXPECT_EQ(r[1].first, 9280);
  EXPECT_EQ(r[2].first, 9271);
  EXPECT_EQ(r[3].first, 9272);
  MenuDialog::Conditions recording;
  recording.recording = true;
  EXPECT_EQ(texts_and_tops(recording).front().second, 9);
}

class Menu_Dialog_Screen : public Front_Door {};

// Pausing belongs to the session, which is not built: what is checked is that the menu
// remembers the state from before the opener's pause, and that Back closes it.
TEST_F(Menu_Dialog_Screen, BackKeepsThePauseStateFromBeforeTheMenu) {
  ASSERT_TRUE(start());
  for (bool paused_before : {false, true}) {
    game->auto_paused_state = paused_before ? 1 : 0;
    auto* menu_dialog = new MenuDialog(menu());
    EXPECT_EQ(menu_dialog->was_paused, paused_before);
    ASSERT_NE(menu_dialog->buttons[6], nullptr);
    EXPECT_EQ(menu_dialog->buttons[7], nullptr);
    pnl_btn* back = menu_dialog->buttons[6];
    EXPECT_EQ(back->get_state_value(), 6);
    EXPECT_EQ(back->hotkey, ui::VK_ESCAPE);
    {
      ui::Dispatch_Guard guard;
      menu_dialog->action(back, 1, 6, 0);
    }
    ui::flush_deferred_destroys();
    EXPECT_EQ(the_panel_system.find_panel("Menu Dialog"), nullptr);
  }
}

// In a game alone the menu pauses the game; Escape (its Back button's key) closes it and lets
// the game run again, unless the player had paused it before opening the menu.
TEST_F(Menu_Dialog_Screen, EscapeResumesOnlyAGameThatRanBeforeTheMenu) {
  ASSERT_TRUE(start_land_game(2, 5));
  auto* screen = dynamic_cast<VORSK_Screen_Game*>(the_panel_system.find_panel("Game Screen"));
  ASSERT_NE(screen, nullptr);
  for (bool paused_before : {false, true, false}) {
    SCOPED_TRACE(paused_before);
    if (paused_before) game->set_pause(1, 0);
    ASSERT_EQ(game->is_paused(1) != 0, paused_before);
    {
      ui::Dispatch_Guard guard;
      screen->open_menu_dialog();
    }
    panel* dialog = the_panel_system.find_panel("Menu Dialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(game->is_paused(1), 1) << "the open menu holds the game";
    {
      ui::Dispatch_Guard guard;
      // The key goes down and up, as the window delivers it: the button acts on its release.
      dialog->handle_key_down(ui::VK_ESCAPE, 0, 0, 0, 0);
      dialog->handle_message(game->main_window, ui::WM_KEYUP, ui::VK_ESCAPE, 0);
    }
    ui::flush_deferred_destroys();
    EXPECT_EQ(the_panel_system.find_panel("Menu Dialog"), nullptr);
    EXPECT_EQ(game->is_paused(1) != 0, paused_before);
    if (paused_before) game->set_pause(0, 0);
  }
}

// The menu's buttons follow the game it is opened over: the kind of game, whether the
// local player still plays, and the world's game-over state.
TEST_F(Menu_Dialog_Screen, F10OpensTheButtonsOfTheGameAsItStands) {
  ASSERT_TRUE(start_land_game(2, 5));
  auto* screen = dynamic_cast<VORSK_Screen_Game*>(the_panel_system.find_panel("Game Screen"));
  ASSERT_NE(screen, nullptr);
  KVO_Player* me = game->get_player();
  ASSERT_NE(me, nullptr);
  using V = std::vector<int>;
  const struct {
    bool multiplayer;
    uint8_t status;
    bool over;
    V values;
    int top;
  } cases[] = {
      {false, STATUS_PLAYING, false, V{4, 1, 3, 11, 5, 10, 6}, 26},
      {false, STATUS_LOST, true, V{4, 1, 3, 11, 5, 10, 6}, 26},
      {true, STATUS_PLAYING, false, V{4, 12, 1, 13, 5, 10, 6}, 26},
      {true, STATUS_LOST, false, V{4, 7, 5, 10, 6}, 61},
      {true, STATUS_WON, true, V{4, 7, 5, 10, 6}, 61},
      {true, STATUS_PLAYING, true, V{4, 12, 7, 1, 13, 5, 10, 6}, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.multiplayer) + " " + std::to_string(c.status) + " " + std::to_string(c.over));
    game->set_multiplayer(c.multiplayer ? 1 : 0);
    game->set_single_player(c.multiplayer ? 0 : 1);
    me->game_status = c.status;
    game->world->world_state = c.over ? KVO_Game_World::STATE_GAME_OVER : KVO_Game_World::STATE_RUNNING;
    the_panel_system.set_current_panel("Game Screen", 0);
    screen->set_focus(1);
    screen->set_focused_child(screen->map_view);
    {
      ui::Dispatch_Guard guard;
      ASSERT_NE(screen->handle_message(game->main_window, platform::WM_SYSKEYDOWN, platform::VK_F10, 0), 0);
    }
    auto* menu_dialog = dynamic_cast<MenuDialog*>(the_panel_system.find_panel("Menu Dialog"));
    ASSERT_NE(menu_dialog, nullptr);
    V values;
    for (pnl_btn* b : menu_dialog->buttons)
      if (b) values.push_back(b->get_state_value());
    EXPECT_EQ(values, c.values);
    ASSERT_NE(menu_dialog->buttons[0], nullptr);
    EXPECT_EQ(menu_dialog->buttons[0]->get_y() - menu_dialog->get_y(), c.top);
    ui::destroy_panel("Menu Dialog");
    ui::flush_deferred_destroys();
  }
  me->game_status = STATUS_PLAYING;
  game->world->world_state = KVO_Game_World::STATE_RUNNING;
  game->set_multiplayer(0);
  game->set_single_player(1);
}

TEST_F(Menu_Dialog_Screen, SaveOpensTheSaveGameScreen) {
  ASSERT_TRUE(start());
  auto* menu_dialog = new MenuDialog(menu());
  pnl_btn* save = menu_dialog->buttons[1];
  ASSERT_EQ(save->get_state_value(), 1);
  {
    ui::Dispatch_Guard guard;
    menu_dialog->action(save, 1, 1, 0);
  }
  ui::flush_deferred_destroys();
  EXPECT_EQ(the_panel_system.find_panel("Menu Dialog"), nullptr);
  auto* screen = dynamic_cast<VORSK_Screen_Save_Game*>(the_panel_system.find_panel("Save Game Screen"));
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(the_panel_system.get_current_panel(), screen);
  EXPECT_EQ(screen->kind, 0);
}

// In a session Save keeps the game and Save and Leave leaves it once every machine saved.
TEST_F(Menu_Dialog_Screen, SaveAndLeaveInASessionOpensTheMultiplayerSaveToLeave) {
  ASSERT_TRUE(start());
  game->set_multiplayer(1);
  for (const auto& [value, leave] : {std::pair{1, 0}, std::pair{13, 1}}) {
    auto* menu_dialog = new MenuDialog(menu());
    pnl_btn* pressed = nullptr;
    for (pnl_btn* b : menu_dialog->buttons)
      if (b && b->get_state_value() == value) pressed = b;
    ASSERT_NE(pressed, nullptr) << value;
    {
      ui::Dispatch_Guard guard;
      menu_dialog->action(pressed, 1, value, 0);
    }
    ui::flush_deferred_destroys();
    EXPECT_EQ(the_panel_system.find_panel("Menu Dialog"), nullptr) << value;
    auto* save = dynamic_cast<VORSK_Screen_MP_Save_Game*>(the_panel_system.find_panel("Multiplayer Save Game Screen"));
    ASSERT_NE(save, nullptr) << value;
    EXPECT_EQ(the_panel_system.get_current_panel(), save) << value;
    EXPECT_EQ(save->leave, leave) << value;
    ui::destroy_panel("Multiplayer Save Game Screen");
  }
  game->set_multiplayer(0);
}

// The save screen proposes the name the game was saved (or restored) under, without its
// extension; a game never saved proposes the dated default name.
TEST_F(Menu_Dialog_Screen, TheMultiplayerSaveProposesTheGamesSavedName) {
  ASSERT_TRUE(start());
  ASSERT_TRUE(game->setup_comm());
  game->set_multiplayer(1);
  MP_Save_Header& header = game->comm_handler->session_header;
  char fallback[512] = {};
  game->copy_string(9953, fallback, sizeof fallback);
  const struct {
    int valid;
    const char* file;
    std::string proposed;  // empty: the dated default
  } cases[] = {{1, "Evening.msx", "Evening"}, {1, "Old game.mgs", "Old game"}, {0, "Evening.msx", ""}, {1, "", ""}};
  for (const auto& c : cases) {
    header.valid = c.valid;
    header.file_name = c.file;
    auto* menu_dialog = new MenuDialog(menu());
    pnl_btn* pressed = nullptr;
    for (pnl_btn* b : menu_dialog->buttons)
      if (b && b->get_state_value() == 1) pressed = b;
    ASSERT_NE(pressed, nullptr);
    {
      ui::Dispatch_Guard guard;
      menu_dialog->action(pressed, 1, 1, 0);
    }
    ui::flush_deferred_destroys();
    auto* save = dynamic_cast<VORSK_Screen_MP_Save_Game*>(the_panel_system.find_panel("Multiplayer Save Game Screen"));
    ASSERT_NE(save, nullptr) << c.file;
    char shown[300] = {};
    save->name_box->get_text_trimmed(shown, sizeof shown);
    if (c.proposed.empty())
      EXPECT_EQ(std::string(shown).rfind(std::string(fallback) + " -  ", 0), 0u) << c.valid << c.file << ": " << shown;
    else
      EXPECT_EQ(std::string(shown), c.proposed) << c.file;
    ui::destroy_panel("Multiplayer Save Game Screen");
  }
  game->set_multiplayer(0);
}

}  // namespace

namespace {

class Config_Dialog_Screen : public Front_Door {
 protected:
  ConfigDialog* open_from_menu_dialog() {
    auto* menu_dialog = new MenuDialog(menu());
    pnl_btn* options = nullptr;
    for (pnl_btn* b : menu_dialog->buttons)
      if (b && b->get_state_value() == 5) options = b;
    if (!options) return nullptr;
    {
      ui::Dispatch_Guard guard;
      menu_dialog->action(options, 1, 5, 0);
    }
    ui::flush_deferred_destroys();
    return dynamic_cast<ConfigDialog*>(the_panel_system.find_panel("Config Dialog"));
  }
  void act(ConfigDialog* d, panel* from, int code) {
    ui::Dispatch_Guard guard;
    d->action(from, code, 0, 0);
  }
  // The Config Dialog of a running game, by its menu's Options button.
  ConfigDialog* open_over_game() {
    auto* screen = dynamic_cast<VORSK_Screen_Game*>(the_panel_system.find_panel("Game Screen"));
    if (!screen) return nullptr;
    {
      ui::Dispatch_Guard guard;
      screen->open_menu_dialog();
    }
    auto* menu_dialog = dynamic_cast<MenuDialog*>(the_panel_system.find_panel("Menu Dialog"));
    if (!menu_dialog) return nullptr;
    pnl_btn* options = nullptr;
    for (pnl_btn* b : menu_dialog->buttons)
      if (b && b->get_state_value() == 5) options = b;
    if (!options) return nullptr;
    {
      ui::Dispatch_Guard guard;
      menu_dialog->action(options, 1, 5, 0);
    }
    ui::flush_deferred_destroys();
    return dynamic_cast<ConfigDialog*>(the_panel_system.find_panel("Config Dialog"));
  }
  // Holds a key down through `passes` idle passes of `ms` each, then lets it go.
  void hold_key(int key, int passes, int ms) {
    auto pump = [] {
      platform::Message m;
      for (int n = 0; n < 1000 && platform::peek_message(m); ++n) {
        platform::translate_message(m);
        platform::dispatch_message(m);
      }
    };
    platform::script_key(key, true);
    pump();
    for (int i = 0; i < passes; ++i) {
      platform::advance_manual_time(ms);
      game->handle_idle();
    }
    platform::script_key(key, false);
    pump();
    game->handle_idle();
  }
  // Moves the game on by world steps until `done` holds; false when it never does.
  bool run_until(const std::function<bool()>& done) {
    for (int i = 0; i < 200 && !done(); ++i) {
      platform::advance_manual_time(100);
      game->handle_idle();
    }
    return done();
  }
};

// A new speed is an order every machine carries out: in a session it takes effect only when
// the command executes; a game alone takes it at once as well.
TEST_F(Config_Dialog_Screen, ASpeedChangeIsSentAsACommand) {
  ASSERT_TRUE(start_land_game(2, 5));
  for (bool session : {true, false}) {
    SCOPED_TRACE(session);
    game->set_game_speed(1.0f);
    game->set_multiplayer(session ? 1 : 0);
    game->set_single_player(session ? 0 : 1);
    ConfigDialog* d = open_over_game();
    ASSERT_NE(d, nullptr);
    d->speed_radios[2]->select_in_group();
    const int waiting = game->comm_handler->queue->waiting();
    act(d, d->ok_button, 1);
    ui::flush_deferred_destroys();
    ui::destroy_panel("OKDialog");
    the_panel_system.set_current_panel("Game Screen", 0);
    EXPECT_EQ(game->comm_handler->queue->waiting(), waiting + 1) << "the speed waits as a command";
    EXPECT_EQ(game->get_game_speed(), session ? 1.0f : 2.0f);
    game->set_pause(0, 0);
    EXPECT_TRUE(run_until([&] { return game->world->game_speed == 2.0f; }));
    EXPECT_EQ(game->get_game_speed(), 2.0f);
    EXPECT_EQ(game->world->game_speed, 2.0f);
  }
}

// A new detail level drops the terrain pictures made at the old one; the map makes them
// again as it is drawn.
TEST_F(Config_Dialog_Screen, ADetailChangeDropsTheCachedTerrainPictures) {
  ASSERT_TRUE(start_land_game(2, 5));
  KVO_Map& map = *game->world->map;
  ASSERT_NE(map.picture_cache, nullptr);
  auto cached = [&] {
    int n = 0;
    for (const KVO_Tile& t : map.tiles) n += t.picture != nullptr;
    return n;
  };
  // Pictures of sloped tiles, taken from the cache as the view takes them.
  int taken = 0;
  for (KVO_Tile& t : map.tiles)
    if (t.shape_type != 0 && taken < 20 && map.get_tile_picture(&t)) ++taken;
  ASSERT_GT(taken, 0);
  ASSERT_EQ(cached(), taken);
  ConfigDialog* d = open_over_game();
  ASSERT_NE(d, nullptr);
  d->detail_radios[0]->select_in_group();
  act(d, d->ok_button, 1);
  ui::flush_deferred_destroys();
  EXPECT_EQ(cached(), 0);
  EXPECT_EQ(map.picture_cache->count(), 0);
  EXPECT_EQ(game->get_detail_level(), 3);
  // The cache stays for the pictures to come.
  ASSERT_NE(map.picture_cache, nullptr);
  EXPECT_NE(map.get_tile_picture(&map.tiles[0]), nullptr);
}

// The scroll speed chosen in the Game Settings sets how fast the arrow keys move the map:
// held for the same time, the slider's top ("Fast") covers several times the ground of its
// bottom ("Slow"), as on the Settings page, which writes the same setting.
TEST_F(Config_Dialog_Screen, TheScrollSpeedChosenSetsHowFastTheMapScrolls) {
  ASSERT_TRUE(start_land_game(2, 5));
  auto* screen = dynamic_cast<VORSK_Screen_Game*>(the_panel_system.find_panel("Game Screen"));
  ASSERT_NE(screen, nullptr);
  KVO_Player* me = game->get_player();
  ASSERT_NE(me, nullptr);
  auto scrolled = [&](int position) -> float {
    ConfigDialog* d = open_over_game();
    if (!d) return -1;
    d->scroll_slider->set_position(position);
    act(d, d->scroll_slider, 4);
    act(d, d->ok_button, 1);
    ui::flush_deferred_destroys();
    ui::destroy_panel("OKDialog");
    the_panel_system.set_current_panel("Game Screen", 0);
    game->set_pause(0, 0);
    screen->set_focused_child(screen->map_view);
    me->set_view_position(20.0f, 20.0f, 0);
    const float start = me->view_x;
    hold_key(platform::VK_RIGHT, 20, 10);
    return me->view_x - start;
  };
  const float fast = scrolled(0), slow = scrolled(99);
  EXPECT_EQ(game->prog_info->scroll_speed, 109);
  EXPECT_GT(slow, 0.0f);
  EXPECT_GT(fast, 3 * slow) << "fast " << fast << ", slow " << slow;
}

// Held arrow keys take the view to each edge of the map, and no further than the map fills
// most of it: at every screen size the point at the middle of the view's leading edge is on
// the map near its border, and less than a third of the view lies off the map.
TEST_F(Config_Dialog_Screen, TheArrowKeysStopWhereTheMapStillFillsTheView) {
  const struct {
    int width, height;
  } sizes[] = {{800, 600}, {1024, 768}, {1280, 1024}};
  const struct {
    int key, dx, dy;
  } directions[] = {{platform::VK_RIGHT, 1, 0}, {platform::VK_LEFT, -1, 0}, {platform::VK_UP, 0, -1},
                    {platform::VK_DOWN, 0, 1}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(size.width);
    game.reset();
    ASSERT_TRUE(start_land_game(2, 5, size.width, size.height));
    auto* screen = dynamic_cast<VORSK_Screen_Game*>(the_panel_system.find_panel("Game Screen"));
    ASSERT_NE(screen, nullptr);
    VORSK_Main_View* v = screen->map_view;
    KVO_Player* me = game->get_player();
    const int map_size = game->world->map->width;
    game->prog_info->scroll_speed = game->prog_info->scroll_speed_in_effect = 10;
    v->scroll_settings.edge_enabled = 0;
    screen->set_focused_child(v);
    for (const auto& d : directions) {
      SCOPED_TRACE(d.key);
      me->set_view_position(float(map_size) / 2, float(map_size) / 2, 0);
      hold_key(d.key, 60, 20);
      platform::update_window(game->main_window);
      // A window point's place on the flat map, in tiles (draw-area pixels, as the view's
      // origin counts them).
      auto tile_at = [&](int x, int y, float& column, float& row) {
        const float mx = float(x + v->origin_x) / float(v->half_width);
        const float my = float(y + v->origin_y - v->tile_height) / float(v->half_height);
        column = (mx - my) / 2, row = (mx + my) / 2;
        return column >= 0 && row >= 0 && column < float(map_size) && row < float(map_size);
      };
      int off = 0, all = 0;
      float column = 0, row = 0;
      for (int y = v->get_y(); y < v->get_y() + v->get_height(); y += 4)
        for (int x = v->get_x(); x < v->get_x() + v->get_width(); x += 4, ++all)
          if (!tile_at(x, y, column, row)) ++off;
      EXPECT_LT(off * 3, all) << off << " of " << all << " points off the map";
      // The leading edge's middle: on the map, within a few tiles of its border.
      const int ex = v->get_x() + v->get_width() / 2 + d.dx * (v->get_width() / 2 - 1);
      const int ey = v->get_y() + v->get_height() / 2 + d.dy * (v->get_height() / 2 - 1);
      EXPECT_TRUE(tile_at(ex, ey, column, row)) << column << ", " << row;
      const float to_border = std::min({column, row, map_size - column, map_size - row});
      EXPECT_LE(to_border, 3) << "the view stopped at tile " << column << ", " << row;
    }
  }
}

// A louder or softer music keeps the track where it is; only music switched on by the dialog
// starts its tracks.
TEST_F(Config_Dialog_Screen, OnlyMusicSwitchedOnStartsItsTracks) {
  ASSERT_TRUE(start_land_game(2, 5));
  if (!game->music_player) GTEST_SKIP() << "no music player on this machine";
  ASSERT_EQ(game->prog_info->music, 1);
  auto set_music = [&](int position) {
    ConfigDialog* d = open_over_game();
    if (!d) return false;
    d->music_slider->set_position(position);
    act(d, d->music_slider, 4);
    act(d, d->ok_button, 1);
    ui::flush_deferred_destroys();
    ui::destroy_panel("OKDialog");
    the_panel_system.set_current_panel("Game Screen", 0);
    return true;
  };
  // Somewhere into the track: a start again would begin it from its top.
  KVO_Music_Player* playing = game->music_player;
  playing->start_position = 4321;
  ASSERT_TRUE(set_music(30));
  EXPECT_EQ(game->music_player, playing);
  EXPECT_EQ(game->music_player->volume, -3000);
  EXPECT_EQ(game->music_player->start_position, 4321) << "the track went on";
  ASSERT_TRUE(set_music(99));
  EXPECT_EQ(game->prog_info->music, 0);
  EXPECT_EQ(game->music_player, nullptr);
  ASSERT_TRUE(set_music(40));
  EXPECT_EQ(game->prog_info->music, 1);
  ASSERT_NE(game->music_player, nullptr);
  if (game->music_player->track_count > 0) {
    EXPECT_EQ(game->music_player->first_track, 1) << "switched on, the music starts its tracks";
    EXPECT_EQ(game->music_player->repeat, 1);
  }
}

TEST_F(Config_Dialog_Screen, SlidersActAtOnceAndCancelPutsThemBack) {
  ASSERT_TRUE(start());
  game->set_detail_level(1);
  ConfigDialog* d = open_from_menu_dialog();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(the_panel_system.find_panel("Menu Dialog"), nullptr);
  EXPECT_TRUE(d->detail_radios[2]->get_state());   // level 1 shows as the third
  const int scroll = game->prog_info->scroll_speed;
  d->scroll_slider->set_position(50);
  act(d, d->scroll_slider, 4);
  EXPECT_EQ(game->prog_info->scroll_speed, 60);
  if (game->sound_driver) {
    const int volume = game->sound_driver->get_volume();
    d->sound_slider->set_position(40);
    act(d, d->sound_slider, 4);
    EXPECT_EQ(game->sound_driver->get_volume(), -4000);
    act(d, d->cancel_button, 1);
    EXPECT_EQ(game->sound_driver->get_volume(), volume);
  } else {
    act(d, d->cancel_button, 1);
  }
  ui::flush_deferred_destroys();
  EXPECT_EQ(the_panel_system.find_panel("Config Dialog"), nullptr);
  EXPECT_EQ(game->prog_info->scroll_speed, scroll);
  EXPECT_EQ(game->get_detail_level(), 1);
}

// The scroll slider's top is the smallest time unit, so the quickest scroll: both the
// Game Settings and the Settings page must say so at their sliders' same ends.
TEST_F(Config_Dialog_Screen, ScrollSliderEndsReadAsOnTheSettingsPage) {
  ASSERT_TRUE(start());
  VORSK_Screen_Main_Menu* page = menu();
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->bar_end_labels[4], nullptr);
  const std::string page_top = page->bar_end_labels[4]->get_line_text(0);
  const std::string page_bottom = page->bar_end_labels[5]->get_line_text(0);
  ASSERT_NE(page_top, page_bottom);
  ConfigDialog* d = open_from_menu_dialog();
  ASSERT_NE(d, nullptr);
  const int top = d->scroll_slider->get_y(), bottom = top + d->scroll_slider->get_height() - 20;
  std::string dialog_top, dialog_bottom;
  for (pnl_txt* l : d->labels)
    if (l && l->get_x() == d->scroll_slider->get_x() + 20 && l->get_line_count() > 0) {
      if (l->get_y() == top) dialog_top = l->get_line_text(0);
      if (l->get_y() == bottom) dialog_bottom = l->get_line_text(0);
    }
  EXPECT_EQ(dialog_top, page_top);
  EXPECT_EQ(dialog_bottom, page_bottom);
  const int speed = game->prog_info->scroll_speed;
  d->scroll_slider->set_position(0);
  act(d, d->scroll_slider, 4);
  EXPECT_EQ(game->prog_info->scroll_speed, 10);
  act(d, d->cancel_button, 1);
  ui::flush_deferred_destroys();
  EXPECT_EQ(game->prog_info->scroll_speed, speed);
}

TEST_F(Config_Dialog_Screen, OkAppliesTheChoicesAndTheScreenSizeAtOnce) {
  ASSERT_TRUE(start());
  game->set_detail_level(1);
  game->set_game_speed(1.5f);
  ConfigDialog* d = open_from_menu_dialog();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->speed_radios[1]->get_state());
  EXPECT_TRUE(d->size_radios[0]->get_state()) << "the game is played at 800 x 600";
  d->speed_radios[2]->select_in_group();
  d->switches[3]->set_state(1);
  ASSERT_FALSE(d->size_radios[1]->get_disabled());
  d->size_radios[1]->select_in_group();
  act(d, d->ok_button, 1);
  ui::flush_deferred_destroys();
  EXPECT_EQ(the_panel_system.find_panel("Config Dialog"), nullptr);
  EXPECT_EQ(game->get_detail_level(), 0);   // the third radio stores level 0
  EXPECT_EQ(game->get_game_speed(), 2.0f);
  EXPECT_EQ(game->get_stance_colors(), 1);
  // The new size is the game's at once, with no word of a later change, and the menus'.
  EXPECT_EQ(the_panel_system.find_panel("OKDialog"), nullptr);
  EXPECT_EQ(game->main_render_area()->width, 1024);
  EXPECT_EQ(game->prog_info->screen_width, 1024);
  EXPECT_EQ(game->prog_info->menu_width, 1024);
  // Opened again, the dialog shows the size in use.
  d = open_from_menu_dialog();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->size_radios[1]->get_state());
  act(d, d->cancel_button, 1);
  ui::flush_deferred_destroys();
}

TEST_F(Config_Dialog_Screen, LockedSpeedCannotBeChosen) {
  ASSERT_TRUE(start());
  game->lock_speed();
  game->set_game_speed(1.0f);
  ConfigDialog* d = open_from_menu_dialog();
  ASSERT_NE(d, nullptr);
  for (pnl_btn* b : d->speed_radios) EXPECT_TRUE(b->get_disabled());
  act(d, d->ok_button, 1);
  EXPECT_EQ(game->get_game_speed(), 1.0f);
}

}  // namespace
