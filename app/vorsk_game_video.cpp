// Videos and campaign scenes (see the header): the video window over the game's window,
// the video display mode around it, its watch, its input and what follows its end.
#include "app/vorsk_game_video.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "app/core/program_info.h"
#include "app/core/registry_key.h"
#include "app/setup_seams.h"
#include "app/vorsk_game.h"
#include "media/kvo_draw_area.h"
#include "media/kvo_draw_system.h"
#include "media/kvo_music_player.h"
#include "media/kvo_sound_driver.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/video.h"
#include "platform/window.h"
#include "scenario/kvo_scenario.h"
#include "screens/vorsk_screen_achievements.h"
#include "screens/vorsk_screen_multimedia.h"
#include "ui/panel_ez.h"
#include "ui/panel_system.h"
#include "world/kvo_game_world.h"
#include "world/kvo_player.h"

namespace {

constexpr int KEY_RETURN = 13, KEY_ESCAPE = 27, KEY_SPACE = 32;
constexpr std::uint32_t WATCH_MS = 1000;

// The achievements screen after an end video, or the menus when it cannot be made.
void show_achievements(VORSK_Game& g) { show_end_of_game_achievements(g); }

KVO_Draw_Area* video_area(VORSK_Game& g) {
  return g.draw_system && g.draw_system->back_buffer && g.draw_system->back_buffer->get_surface()
             ? g.draw_system->back_buffer
             : nullptr;
}

// The back buffer in the darkest colour of the palette on show, and shown: what lies around
// the video, and what it leaves behind.
void clear_video_area(VORSK_Game& g) {
  KVO_Draw_Area* area = video_area(g);
  if (!area) return;
  const platform::Palette_Entries& pal = g.draw_system->palette;
  std::uint8_t darkest = 0;
  for (int i = 1; i < 256; ++i) {
    const auto& c = pal[std::size_t(i)];
    const auto& d = pal[darkest];
    if (c.red + c.green + c.blue < d.red + d.green + d.blue) darkest = std::uint8_t(i);
  }
  area->get_surface()->blt(nullptr, nullptr, nullptr, platform::BLT_COLOR_FILL | platform::BLT_WAIT, darkest);
  g.draw_system->present();
}

// The video's current frame at its place on the back buffer, then on the screen.
void draw_video_frame(VORSK_Game& g) {
  KVO_Draw_Area* area = video_area(g);
  if (!area || !g.video_window) return;
  platform::Display_Surface* surface = area->get_surface();
  platform::Surface_Desc desc;
  if (surface->lock(desc, platform::LOCK_WAIT) != platform::DISPLAY_OK) return;
  const platform::Video_Window& v = *g.video_window;
  const std::vector<std::uint8_t>& px = v.pixels();
  const int s = g.video_scale;
  for (std::int32_t y = 0; y < v.height() * s; ++y) {
    const std::int32_t dy = g.video_y + y;
    if (dy < 0 || dy >= desc.height) continue;
    const std::uint8_t* row = px.data() + std::size_t(y / s) * std::size_t(v.width());
    std::uint8_t* out = desc.pixels + std::ptrdiff_t(dy) * desc.pitch;
    for (std::int32_t x = 0; x < v.width() * s; ++x) {
      const std::int32_t dx = g.video_x + x;
      if (dx >= 0 && dx < desc.width) out[dx] = row[x / s];
    }
  }
  surface->unlock();
  g.draw_system->present();
}

// The video's palette on the display (its realisation), outside the 16-bit mode.
void realise_video_palette(VORSK_Game& g) {
  if (g.video_window && !g.video_16bit && g.video_window->has_palette() && g.draw_system)
    g.draw_system->set_palette_entries(0, 256, g.video_window->palette().data());
}

// The saved palette again, and the game's window drawn anew.
void restore_game_display(VORSK_Game& g) {
  if (!g.draw_system) return;
  g.draw_system->clear_primary();
  clear_video_area(g);
  g.draw_system->set_palette_entries(0, 256, g.video_saved_palette.data());
  g.request_full_redraw();
  seam::mark_all_panels_for_redraw(g);
}

void close_video_window(VORSK_Game& g) {
  if (!g.video_window) return;
  if (g.video_window->mode() != platform::Video_Mode::stopped) g.video_window->stop();
  g.video_window.reset();
}

// A video that cannot be shown is told once in the log; its step ends as if it had played.
void report_video(const std::string& path, const std::string& why) {
  std::fprintf(stderr, "video: %s: %s\n", path.c_str(), why.c_str());
}

// The scene of the current campaign and scenario, current on screen; false when there is
// none to show (no script, or one that cannot be read or set up).
bool start_scene(VORSK_Game& g, int kind) {
  bool beginning = g.get_campaign_step() == 3 && kind == VIDEO_START;
  if (!beginning) {
    const KVO_Player* p = g.world ? g.world->get_player(g.world->local_player) : nullptr;
    if (!p || p->game_status != STATUS_WON) return false;
  }
  auto* scene = new scr_multim(g.get_campaign_number(), g.get_scenario_number(), beginning ? 1 : 0);
  if (scene->is_finished()) {
    if (!scene->problem().empty()) std::fprintf(stderr, "scene: %s\n", scene->problem().c_str());
    delete scene;
    return false;
  }
  std::fprintf(stderr, "scene: %s of campaign %d, scenario %d\n", beginning ? "beginning" : "end",
               g.get_campaign_number(), g.get_scenario_number());
  g.scene_screen = scene;
  the_panel_system.set_current_panel(scr_multim::NAME, 0);
  return true;
}

}  // namespace

void scene_idle(VORSK_Game& g) {
  if (!g.scene_screen || !g.scene_screen->is_finished()) return;
  the_panel_system.set_current_panel("Blank Screen", 0);
  scr_multim* scene = g.scene_screen;
  g.scene_screen = nullptr;
  delete scene;
  end_video(g, 1);
}

std::string find_video_file(VORSK_Game& g, const char* name) {
  if (!name || !*name) return {};
  // The name comes from a scenario file: it names a file of the video folder, never a way
  // out of it.
  const std::string_view n(name);
  if (n.find_first_of("/\\:") != std::string_view::npos || n.find("..") != std::string_view::npos) return {};
  const char* folder = g.prog_info ? g.prog_info->folder(program_info::AVI_FOLDER) : "";
  char path[600];
  std::snprintf(path, sizeof path, "%s%s.avi", folder ? folder : "", name);
  if (platform::file_exists(path)) return path;
  const char* cd = g.registry ? g.registry->read_string(0, "CDPath") : nullptr;
  if (!cd || !*cd) return {};
  std::snprintf(path, sizeof path, "%sgame\\avi\\%s.avi", cd, name);
  return platform::file_exists(path) ? path : std::string();
}

int play_video(VORSK_Game& g, int kind, const char* name) {
  close_video_window(g);
  // A campaign flow shows the campaign's scene instead: the beginning scene before the
  // scenario, the end scene after a won one. A scene that cannot be shown is passed over.
  if (g.get_campaign_kind() != 0) {
    g.set_game_mode(2);
    g.video_kind = kind;
    if (!g.scene_screen && start_scene(g, kind)) return 1;
    end_video(g, 1);
    return 0;
  }
  g.video_kind = kind;
  // In a session nobody waits for one player's video.
  const std::string path = g.is_multiplayer() || !name || !*name ? std::string() : find_video_file(g, name);
  if (path.empty() || !g.video_codec_present || !(g.in_video_mode || set_video_mode(g))) {
    end_video(g, 1);
    return 0;
  }
  std::string why;
  std::shared_ptr<platform::Video_Window> window = platform::Video_Window::open(path, &why);
  if (!window) {
    report_video(path, why);
    end_video(g, 1);
    return 0;
  }
  g.video_window = window;
  g.video_path = path;
  if (g.video_16bit || !window->has_palette()) window->set_target_palette(g.video_saved_palette);
  else realise_video_palette(g);
  // Full size (doubled when that fits), centred in the game's screen.
  std::int32_t area_w = 0, area_h = 0;
  if (KVO_Draw_Area* area = video_area(g)) area_w = area->width, area_h = area->height;
  g.video_scale = g.video_double_size && window->width() * 2 <= area_w && window->height() * 2 <= area_h ? 2 : 1;
  g.video_x = (area_w - window->width() * g.video_scale) / 2;
  g.video_y = (area_h - window->height() * g.video_scale) / 2;
  clear_video_area(g);
  g.video_paused = 0;
  g.last_video_check = platform::time_ms();
  window->play(g.sound_driver ? g.sound_driver->get_direct_sound() : nullptr);
  draw_video_frame(g);
  g.set_arrow_cursor();
  g.hide_cursor();
  platform::set_cursor(platform::Cursor::none);
  return 1;
}

int set_video_mode(VORSK_Game& g) {
  if (g.in_video_mode) return 1;
  the_panel_system.set_current_panel("Blank Screen", 0);
  g.hide_cursor();
  g.video_double_size = 1;
  g.video_mode_changed = 0;
  g.video_16bit = 0;
  KVO_Draw_System* ds = g.draw_system;
  if (ds) g.video_saved_palette = ds->palette;
  if (ds && ds->drawing_mode == KVO_Draw_System::DRAWING_DIRECT) {
    platform::set_cursor(platform::Cursor::none);
    seam::pointer_release_surfaces(g);
    g.video_saved_width = ds->width;
    g.video_saved_height = ds->height;
    struct Try {
      std::int32_t w, h, bits;
    };
    static constexpr Try EIGHT_BIT[] = {{640, 480, 8}, {800, 600, 8}};
    static constexpr Try DEFAULT[] = {{640, 480, 16}, {800, 600, 16}, {800, 600, 8}};
    const bool eight = g.has_command_line_option("8BITVIDEO");
    const Try* tries = eight ? EIGHT_BIT : DEFAULT;
    const int count = eight ? 2 : 3;
    for (int i = 0; i < count && !g.video_mode_changed; ++i) {
      // The display shows palettised pictures only: a 16-bit primary would have no palette
      // and show nothing, so those modes are passed over.
      if (tries[i].bits != 8) continue;
      if (!ds->is_mode_supported(tries[i].w, tries[i].h, tries[i].bits)) continue;
      if (!ds->change_display_mode(tries[i].w, tries[i].h, tries[i].bits)) continue;
      g.video_mode_changed = 1;
      if (tries[i].bits == 16) g.video_16bit = 1;
    }
  }
  g.set_game_mode(1);
  g.in_video_mode = 1;
  return 1;
}

void leave_video_mode(VORSK_Game& g) {
  if (!g.in_video_mode) return;
  KVO_Draw_System* ds = g.draw_system;
  if (g.video_mode_changed && ds) {
    ds->change_display_mode(g.video_saved_width, g.video_saved_height, 8);
    ds->clear_primary();
    ds->set_palette_entries(0, 256, g.video_saved_palette.data());
    ds->restore_surfaces();
    ds->clear_restored_flags();
    g.full_redraw = 1;
  }
  if (ds) {
    ds->clear_primary();
    ds->set_palette_entries(0, 256, g.video_saved_palette.data());
  }
  g.request_full_redraw();
  // The pointer's surfaces, released on entering, come back with the next frame.
  if (ds && ds->drawing_mode == KVO_Draw_System::DRAWING_DIRECT) g.reactivation_redraw = 1;
  g.set_game_mode(2);
  g.set_arrow_cursor();
  g.show_cursor();
  g.in_video_mode = 0;
  g.video_mode_changed = 0;
}

void end_video(VORSK_Game& g, int) {
  const int kind = g.video_kind;
  g.video_kind = VIDEO_NONE;
  if (g.video_window) {
    close_video_window(g);
    restore_game_display(g);
  }
  if (g.get_campaign_kind() != 0) {
    if (scr_multim* scene = g.scene_screen) {
      g.scene_screen = nullptr;
      delete scene;
    }
    ui::destroy_panel(scr_multim::NAME);
    if (g.get_campaign_step() != 4) {
      g.start_play();
      return;
    }
    if (!g.world || g.get_campaign_number() == 8) {
      g.leave_game();
      return;
    }
    show_achievements(g);
    return;
  }
  if (kind == VIDEO_START) {
    leave_video_mode(g);
    // A video step that ends leaves the video's game mode even when no mode was entered.
    if (g.game_mode == 1) g.set_game_mode(2);
    g.start_play();
  } else if (kind == VIDEO_END) {
    leave_video_mode(g);
    if (g.game_mode == 1) g.set_game_mode(2);
    if (g.world) show_achievements(g);
  }
}

void video_idle(VORSK_Game& g) {
  if (g.game_mode != 1 || !g.video_window || g.video_paused) return;
  if (g.video_window->advance()) draw_video_frame(g);
  if (!g.video_window->error().empty() && g.video_window->mode() == platform::Video_Mode::stopped) {
    // A damaged frame ends the video now, not at the next watch.
    report_video(g.video_path, g.video_window->error());
    end_video(g, 1);
    return;
  }
  const std::uint32_t now = platform::time_ms();
  if (now - g.last_video_check < WATCH_MS) return;
  const std::string mode = g.video_window->mode_text();
  if (mode.empty() || mode == "stopped") {
    end_video(g, 1);
    return;
  }
  if (mode == "paused") g.video_window->resume();
  g.last_video_check = now;
}

void video_activation(VORSK_Game& g, bool active) {
  if (g.game_mode != 1 || !g.video_window) return;
  if (active && g.video_paused) {
    g.video_window->resume();
    g.video_paused = 0;
  } else if (!active && g.video_window->mode() == platform::Video_Mode::playing) {
    g.video_window->pause();
    g.video_paused = 1;
  }
}

void video_palette_message(VORSK_Game& g) { realise_video_palette(g); }

void handle_game_over(VORSK_Game& g) {
  if (g.music_player) g.music_player->stop();
  // The others hear at once that this machine's game has ended, while it is still in play
  // mode: leaving later from the Achievements Screen happens in mode 0, which tells nobody.
  g.end_comm_session();
  if (g.editor_return_name[0]) {
    g.leave_game();
    return;
  }
  if (g.game_mode < 3 || g.game_mode > 6) return;
  g.set_game_mode(0);
  if (!g.world) {
    g.leave_game();
    return;
  }
  g.world->stop_sounds();
  the_panel_system.set_current_panel("Blank Screen", 0);
  g.set_menu_window_size();
  // The scenario's victory video when the player won, its defeat video otherwise.
  const KVO_Player* p = g.world->get_player(g.world->local_player);
  const bool won = p && p->game_status == STATUS_WON;
  const KVO_Scenario* info = g.world->scenario_info;
  const std::string video =
      info ? info->get_media_name(won ? KVO_Scenario::VICTORY_VIDEO : KVO_Scenario::DEFEAT_VIDEO) : std::string();
  play_video(g, VIDEO_END, video.c_str());
}

int video_key(VORSK_Game& g, int key) {
  if (key == KEY_RETURN || key == KEY_SPACE || key == KEY_ESCAPE) {
    end_video(g, 1);
    return 0;
  }
  return 1;
}

// ---- the application object's side -------------------------------------------------------------

int VORSK_Game::activated_hook() {
  basegame::activated_hook();
  video_activation(*this, true);
  return 1;
}

int VORSK_Game::deactivated_hook() {
  basegame::deactivated_hook();
  video_activation(*this, false);
  return 1;
}

int VORSK_Game::handle_palette_changed(bg_window w, unsigned m, bg_wparam wp, bg_lparam lp) {
  if (game_mode != 1) return basegame::handle_palette_changed(w, m, wp, lp);
  video_palette_message(*this);
  return 1;
}

int VORSK_Game::handle_query_new_palette(bg_window w, unsigned m, bg_wparam wp, bg_lparam lp) {
  if (game_mode != 1) return basegame::handle_query_new_palette(w, m, wp, lp);
  video_palette_message(*this);
  return 1;
}

bool VORSK_Game::is_video_playing() { return video_window != nullptr; }
