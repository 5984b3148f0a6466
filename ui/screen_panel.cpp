// The full-screen panel base and its palette fades.
#include "ui/screen_panel.h"

#include <vector>

#include "media/kvo_color_table.h"
#include "media/kvo_draw_area.h"
#include "media/kvo_draw_system.h"
#include "platform/gdi.h"

// Runs the palette fade when a full-screen panel takes the focus from another. set_focus fades the
// old picture out, lets the base class move the focus, paints the new picture and fades it in,
// while last_focused_screen tells a real change of screen from a repeated focus.
screen_panel* last_focused_screen = nullptr;

namespace {
Screen_Fade_Hook fade_hook = nullptr;
}

void set_screen_fade_hook(Screen_Fade_Hook hook) { fade_hook = hook; }

screen_panel::screen_panel(const char* n) : panel_ez(n) {}

screen_panel::~screen_panel() {
  // Without this the pointer would outlive the panel, and a later panel at the same address would
  // miss its fade.
  if (last_focused_screen == this) last_focused_screen = nullptr;
}

int screen_panel::setup(KVO_Draw_Area* area, const char* info_name, int info_id) {
  return panel_ez::setup(area, nullptr, info_name, info_id, 1, 0, 0, 0, 0);
}

int screen_panel::handle_paint() {
  panel_ez::handle_paint();
  return 0;
}

void screen_panel::set_focus(int flag) {
  const int had_focus = has_focus();
  KVO_Draw_System* ds = render_area ? render_area->system : nullptr;
  const bool fade = flag == 1 && last_focused_screen != this && ds &&
                    (ds->screen_mode == KVO_Draw_System::SCREEN_FULL ||
                     ds->drawing_mode == KVO_Draw_System::DRAWING_GDI);
  // Holds the colours to fade in to, taken from the panel's own palette or else from the system's
  // current one before the fade-out starts.
  std::vector<platform::Palette_Entry> entries(256);
  if (fade) {
    if (palette) static_cast<platform::Gdi_Palette*>(palette)->get_entries(0, 256, entries.data());
    else
      for (int i = 0; i < 256; ++i) entries[size_t(i)] = ds->palette[size_t(i)];
    if (fade_hook) fade_hook(render_area, 1, entries.data());
    else fade_palette(render_area, 1, 0, SCREEN_FADE_SECONDS, entries.data(), -1, -1);
    render_area->clear(nullptr, 0);
    ds->present();
  }
  panel_ez::set_focus(flag);
  if (fade) {
    const std::vector<platform::Palette_Entry> black(256);
    // The panel is painted under its real colours, then the palette goes black before the present,
    // so the new picture is not seen until the fade-in.
    ds->set_palette_entries(0, 256, entries.data());
    handle_paint();
    ds->set_palette_entries(0, 256, black.data());
    ds->present();
    if (fade_hook) fade_hook(render_area, 2, entries.data());
    else fade_palette(render_area, 2, 0, SCREEN_FADE_SECONDS, entries.data(), -1, -1);
  }
  if (flag != had_focus && has_focus()) last_focused_screen = this;
}
