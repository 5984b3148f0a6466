// The application object's display: set-up of the draw system and the game palette, the
// diamond-map save area, the paint and idle calls into the draw system, and screenshots.
#include <array>
#include <cstdio>
#include <string>
#include <memory>

#include "app/basegame.h"
#include "app/core/resource_file.h"
#include "app/map_print.h"
#include "app/setup_seams.h"
#include "media/kvo_draw_area.h"
#include "media/kvo_draw_system.h"
#include "media/kvo_wave_buffer.h"
#include "media/palette_file.h"
#include "platform/files.h"
#include "platform/gdi.h"
#include "ui/panel_ez.h"
#include "ui/panel_host.h"
#include "ui/panel_system.h"
#include "view/kvo_main_view.h"
#include "world/kvo_map.h"
#include "world/kvo_player.h"

namespace {

// Builds the draw system around one game palette borrowed from the panel system's cache, then
// gives the rest of the program narrow calls into it that mostly do nothing or answer false when
// no draw system exists. The basegame object holds the shared state: draw_system, the primary_area
// taken from it, and game_palette. Set-up installs the palette hooks before it takes the palette
// again, and primary_area is valid only while the draw system lives. Map printing runs in separate
// steps, each wrapping the game in a short-lived host object through which the print moves the
// main view and reports progress.
constexpr std::int32_t GAME_PALETTE_ID = 50500;
constexpr std::uint64_t SCREENSHOT_FREE_BYTES = 2000000;
constexpr std::int32_t SHUTTER_SOUND_ID = 50359;

// The panel system keeps palettes in its cache; it reads them through the draw system's
// palette reader, and in full screen keeps the file's own reserved entries.
void install_palette_hooks(basegame& g) {
  ui::host::App_Hooks& hooks = ui::host::app_hooks();
  // The cache holds palettes as bare void pointers. Ownership leaves the smart pointer here and
  // ends in free_palette, so both hooks must agree on the type platform::Gdi_Palette.
  hooks.load_palette = [](const char* file, int id, int system_colours) -> void* {
    return read_palette_file(file, id, system_colours).release();
  };
  hooks.free_palette = [](void* p) { delete static_cast<platform::Gdi_Palette*>(p); };
  hooks.copy_reserved_palette_entries = [](void* dst, const void* src) {
    auto* d = static_cast<platform::Gdi_Palette*>(dst);
    const auto* s = static_cast<const platform::Gdi_Palette*>(src);
    if (!d || !s) return;
    // Copies entries 1 to 9 and 246 to 254, leaving 0 and 255 as the destination has them. Only
    // the n entries actually read are written back, with their flags cleared so that none carry
    // over from the source.
    for (std::uint32_t first : {1u, 246u}) {
      platform::Palette_Entry e[9];
      const std::uint32_t n = s->get_entries(first, 9, e);
      for (std::uint32_t i = 0; i < n; ++i) e[i].flags = 0;
      d->set_entries(first, n, e);
    }
  };
  // Evaluated at each call, so it answers false until draw_system is set. The hook keeps a
  // reference to g, which must outlive its use.
  hooks.display_full_screen = [&g] {
    return g.draw_system && g.draw_system->screen_mode == KVO_Draw_System::SCREEN_FULL;
  };
}

void* take_game_palette(basegame& g) {
  return the_panel_system.get_palette(g.prog_info->palette_name, GAME_PALETTE_ID, 0);
}

void drop_game_palette(basegame& g) {
  if (g.game_palette) the_panel_system.release_palette(g.game_palette);
  g.game_palette = nullptr;
}

}  // namespace

// Returns 1 on success and 0 on failure; only the colour depth test also sets error_code.
int basegame::setup_draw_system() {
  if (prog_info->direct_draw) {
    auto screen = platform::create_display_info_context();
    // Applies to DirectDraw alone: a display that cannot be queried is treated like one with fewer
    // than 8 bits per pixel.
    if (!screen || screen->get_device_caps(platform::CAPS_BITS_PIXEL) < 8) {
      error_code = SETUP_ERROR_DISPLAY_DEPTH;
      return 0;
    }
  }
  seam::save_input_method(*this);
  install_palette_hooks(*this);
  KVO_Draw_Area::set_memory_fill(fill_blit == 0);
  set_palette_display_windowed(!prog_info->full_screen);
  draw_system = new KVO_Draw_System();
  draw_system->enumerate_modes(prog_info->full_screen);
  if (!draw_system->is_mode_supported(prog_info->screen_width, 0, 8)) return 0;
  // Receives whatever palette is held at this point, which is null if load_palette has not
  // obtained one.
  if (!draw_system->setup(reinterpret_cast<std::uintptr_t>(prog_info->instance), main_window,
                          static_cast<platform::Gdi_Palette*>(game_palette),
                          prog_info->direct_draw ? KVO_Draw_System::DRAWING_DIRECT : KVO_Draw_System::DRAWING_GDI,
                          prog_info->full_screen ? KVO_Draw_System::SCREEN_FULL : KVO_Draw_System::SCREEN_WINDOWED,
                          prog_info->screen_width, prog_info->screen_height,
                          static_cast<std::uint32_t>(prog_info->system_memory)))
    return 0;
  // The palette is given back and taken again now that draw_system exists, because the
  // display_full_screen hook can report full screen only from here on.
  drop_game_palette(*this);
  game_palette = take_game_palette(*this);
  // A borrowed pointer: delete_draw_system clears it together with its owner.
  primary_area = draw_system->primary_area;
  if (primary_area) primary_area->clear(nullptr, 0);
  draw_system->present();
  seam::restore_input_method(*this);
  return 1;
}

// Takes a palette from the cache only when none is held, so repeated calls do not pile up
// references. The result is 1 when a palette is held afterwards.
int basegame::load_palette() {
  if (!game_palette) game_palette = take_game_palette(*this);
  return game_palette != nullptr;
}

int basegame::setup_diamond_map_save_area() {
  if (!draw_system) return 0;
  diamond_map_save_area = new KVO_Draw_Area("Diamond Map Save Area", 0);
  return diamond_map_save_area->init(draw_system, 394, 198, 0, 0);
}

int basegame::take_screenshot() {
  if (!main_window || !application_active || !draw_system || !draw_system->back_buffer) return 0;
  if (!platform::is_directory("Screenshots") && !platform::create_directory("Screenshots")) return 0;
  const auto free_bytes = platform::free_disk_space("Screenshots");
  // An unknown amount of free space counts as too little.
  if (!free_bytes || *free_bytes < SCREENSHOT_FREE_BYTES) return 0;
  // The shutter sounds while the picture is written.
  std::unique_ptr<KVO_Wave_Buffer> shutter;
  // Sound is optional here: without a driver, or if the wave fails to load, the picture is still
  // taken. The buffer is declared outside this block so that it lives until the function returns,
  // past the writing of the file.
  if (sound_driver) {
    shutter = std::make_unique<KVO_Wave_Buffer>(sound_driver, "pscreen.wav", SHUTTER_SOUND_ID);
    if (shutter->load(SHUTTER_SOUND_ID)) shutter->play(1);
  }
  const std::int32_t number = lowest_free_picture_number("Screenshots", "scr", false);
  if (number < 0) return 0;
  char name[64];
  // Number 7 gives scr007.BMP; the width is a minimum, so 1000 would give scr1000.BMP.
  std::snprintf(name, sizeof name, "Screenshots\\scr%03d.BMP", number);
  // The answer says whether a file was written; a failed snapshot leaves none behind.
  return draw_system->back_buffer->take_snapshot(name) ? 1 : 0;
}

namespace {

// The print's view of the application: the world, the main view and the status dialog
// come with the game layer and the map view.
class Game_Print_Host : public Map_Print_Host {
 public:
  // Holds nothing but the game reference, as every print step makes a new host; whatever must last
  // between steps is kept elsewhere.
  explicit Game_Print_Host(basegame& g) : g_(g) {}
  bool map_size(std::int32_t& tw, std::int32_t& th, std::int32_t& mw, std::int32_t& mh) override {
    KVO_Main_View* v = g_.get_main_view();
    // The tile sizes must be positive as well as the map present; the outputs count only when the
    // answer is true.
    if (!v || !v->map || !v->player || v->tile_width <= 0 || v->tile_height <= 0) return false;
    tw = v->tile_width;
    th = v->tile_height;
    mw = v->map->width;
    mh = v->map->height;
    return mw > 0 && mh > 0;
  }
  bool view_size(std::int32_t& w, std::int32_t& h) override {
    KVO_Main_View* v = g_.get_main_view();
    if (!v) return false;
    w = v->get_width();
    h = v->get_height();
    return true;
  }
  void save_view_position() override {
    if (KVO_Main_View* v = g_.get_main_view(); v && v->player) {
      saved_position() = {v->player->view_x, v->player->view_y};
    }
  }
  void restore_view_position() override {
    KVO_Main_View* v = g_.get_main_view();
    if (!v || !v->player) return;
    // Puts back the position that draw_view_at overwrote. The values are the last ones saved, or
    // 0, 0 if none were.
    v->player->view_x = saved_position()[0];
    v->player->view_y = saved_position()[1];
    v->set_redraw(2);
  }
  // The print's pixel (x, y) counts from the map's left corner and from the top margin
  // above its top corner; the view is centred on the tile point under its middle pixel.
  KVO_Draw_Area* draw_view_at(std::int32_t x, std::int32_t y) override {
    KVO_Main_View* v = g_.get_main_view();
    if (!v || !v->player || !v->map || v->half_width <= 0 || v->half_height <= 0) return nullptr;
    const float top = float(v->tile_height) * 8 + 200;
    const float sx = float(x) + float(v->get_width()) / 2;
    // The map's width times half_height is the drop from its top corner to its left corner, so sy
    // is 0 level with the left corner and negative above it.
    const float sy = float(y) - top - float(v->map->width) * float(v->half_height) + float(v->get_height()) / 2;
    const float across = sx / float(v->half_width), down = sy / float(v->half_height);
    // Inverts the diamond projection, where across is view_x + view_y and down is view_y - view_x.
    // With half tiles of 48 by 24, a map 100 wide and an 800 by 600 view, pixel (2000, 3164) gives
    // sx 2400 and sy 480, so across 50, down 20 and tile point (15, 35). This moves the player's
    // real view position, hence the save and restore calls.
    v->player->view_x = (across - down) / 2;
    v->player->view_y = (across + down) / 2;
    v->update_origin();
    v->set_redraw(2);
    v->draw();
    return v->get_draw_area();
  }
  void show_text_id(std::int32_t id) override {
    const char* text = g_.get_string(id);
    show(0, text ? text : "");
  }
  void show_text(const std::string& text) override { show(0, text); }
  void show_progress(std::int32_t percent) override { show(1, std::to_string(percent) + "%"); }
  void set_windows_cursor(int on) override { g_.set_windows_cursor(on); }
  // A print that ran to its end brings the game back; a cancelled one has done so already.
  void finished(bool deleted) override {
    if (deleted) return;
    // The game the print paused goes on; a player's own pause from before stays.
    if (the_map_print().paused_game) g_.set_pause(0, 0);
    the_panel_system.set_current_panel("Game Screen", 0);
    ui::destroy_panel("Full Map Print Status Dialog");
  }
  const platform::Palette_Entries& screen_palette() override {
    // Static because a reference is returned, which must stay valid after the call.
    static const platform::Palette_Entries black{};
    return g_.draw_system ? g_.draw_system->palette : black;
  }

 private:
  void show(int line, const std::string& text) {
    if (g_.print_status) g_.print_status->set_status_line(line, text);
  }
  // Shared by all hosts, since the one that restores the position may not be the one that saved
  // it.
  static std::array<float, 2>& saved_position() {
    static std::array<float, 2> position{};
    return position;
  }
  basegame& g_;
};

// Tested only when a print begins; the later steps go straight to the_map_print().
bool can_print(basegame& g) {
  return g.main_window && g.application_active && g.draw_system && g.draw_system->back_buffer;
}

}  // namespace

void basegame::run_map_print() {
  // The host lives on the stack, so a reference to it is good only during this call. The same
  // holds for the other steps below.
  Game_Print_Host host(*this);
  the_map_print().run(host);
}
int basegame::begin_map_print() {
  if (!can_print(*this)) return 0;
  Game_Print_Host host(*this);
  return the_map_print().begin(host);
}
int basegame::clear_map_print_file() {
  Game_Print_Host host(*this);
  return the_map_print().clear_file(host);
}
int basegame::render_map_print() {
  Game_Print_Host host(*this);
  return the_map_print().render(host);
}
int basegame::draw_map_print_logo() { return the_map_print().draw_logo(); }
int basegame::end_map_print() {
  Game_Print_Host host(*this);
  return the_map_print().end(host, 0);
}
// Returns to the game by cancelling the print.
int basegame::continue_map_print() {
  Game_Print_Host host(*this);
  return the_map_print().cancel(host);
}
void basegame::fail_map_print() {
  Game_Print_Host host(*this);
  the_map_print().fail(host, Map_Print::TEXT_CANNOT_WRITE);
}

namespace seam {

void delete_diamond_map_save_area(basegame& g) {
  delete g.diamond_map_save_area;
  g.diamond_map_save_area = nullptr;
}

// Leaves game_palette alone; release_game_palette gives that back separately.
void delete_draw_system(basegame& g) {
  delete g.draw_system;
  g.draw_system = nullptr;
  g.primary_area = nullptr;
}

void release_game_palette(basegame& g) { drop_game_palette(g); }

void reapply_palette(basegame& g) {
  if (g.draw_system) g.draw_system->reapply_palette();
}

int restore_surfaces(basegame& g) { return g.draw_system ? g.draw_system->restore_surfaces() : 0; }

void present(basegame& g) {
  if (g.draw_system) g.draw_system->present();
}

void present_rect(basegame& g, const platform::Rect& r) {
  if (!g.draw_system || r.empty()) return;
  // Rect excludes its right and bottom edges and Display_Rect includes them: left 10, right 20
  // becomes 10 to 19. Empty rectangles are turned away first, as they would come out inverted.
  const platform::Display_Rect inclusive{r.left, r.top, r.right - 1, r.bottom - 1};
  g.draw_system->present(&inclusive);
}

void clear_primary(basegame& g, bool) {
  // Writes to the primary area are on the screen at once: nothing more to present.
  if (g.primary_area) g.primary_area->clear(nullptr, 0);
}

// Unlike clear_primary this draws to the back buffer, so it has to present to be seen.
void fill_window_black(basegame& g) {
  if (!g.draw_system || !g.draw_system->back_buffer) return;
  g.draw_system->back_buffer->clear(nullptr, 0);
  g.draw_system->present();
}

void reset_palette_entries(basegame& g) {
  if (g.draw_system) g.draw_system->set_palette_entries(0, 256, g.draw_system->palette.data());
}

void restore_surfaces_after_activation(basegame& g) {
  if (!g.draw_system) return;
  g.draw_system->restore_surfaces();
  // Comes after the restore, so that flags raised by it are dropped too.
  g.draw_system->clear_restored_flags();
}

bool display_mode_changing(basegame& g) { return g.draw_system && g.draw_system->changing_mode; }

bool resize_surfaces(basegame& g, int* width, int* height) {
  if (!g.draw_system) return false;
  g.draw_system->resize_surfaces();
  // Read after the resize, so the caller gets the new size. Either pointer may be null, and
  // neither is written when the answer is false.
  if (width) *width = g.draw_system->width;
  if (height) *height = g.draw_system->height;
  return true;
}

void palette_changed(basegame& g, platform::Wparam wparam) {
  if (g.draw_system) g.draw_system->handle_palette_changed(platform::window_from_param(wparam));
}

// False without a draw system as well, so a false answer does not imply DirectDraw.
bool draws_through_gdi(basegame& g) {
  return g.draw_system && g.draw_system->drawing_mode == KVO_Draw_System::DRAWING_GDI;
}

bool full_screen_direct_draw(basegame& g) {
  return g.draw_system && g.draw_system->drawing_mode == KVO_Draw_System::DRAWING_DIRECT &&
         g.draw_system->screen_mode == KVO_Draw_System::SCREEN_FULL;
}

// Answers 1 when there is no draw system, where restore_surfaces answers 0.
int query_new_palette(basegame& g) { return g.draw_system ? g.draw_system->handle_query_new_palette() : 1; }

// Blits finish before they return here.
bool primary_still_drawing(basegame&) { return false; }

void change_display_mode(basegame& g, int width, int height) {
  if (g.draw_system) g.draw_system->change_display_mode(width, height, 8);
}

bool screen_size_offered(basegame& g, int width) {
  // The same width and 8-bit test that setup_draw_system makes, so a width refused here would fail
  // there too.
  return g.draw_system && g.draw_system->is_mode_supported(width, 0, 8);
}

bool primary_area_size(basegame& g, int* width, int* height) {
  if (!g.primary_area) return false;
  if (width) *width = g.primary_area->width;
  if (height) *height = g.primary_area->height;
  return true;
}

}  // namespace seam
