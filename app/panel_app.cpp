// The application object's side of the panels: the Blank Screen, and the steps of the
// message loop, paint, idle and sound handling that hand over to the current panel.
#include "app/basegame.h"
#include "app/setup_seams.h"

#include <string>

#include "media/kvo_draw_area.h"
#include "media/kvo_draw_system.h"
#include "ui/panel.h"
#include "ui/panel_ez.h"
#include "ui/panel_host.h"
#include "ui/panel_system.h"

namespace {
// Strings, the active flag and the main window come from the application object.
void install_application_hooks(basegame& g) {
  ui::host::App_Hooks& hooks = ui::host::app_hooks();
  hooks.application_active = [] { return !the_game || the_game->application_active != 0; };
  hooks.copy_string = [](int id, char* buf, int size) {
    if (the_game) the_game->copy_string(id, buf, size);
  };
  hooks.game_window = g.main_window;
}
}  // namespace

int basegame::setup_blank_screen() {
  install_application_hooks(*this);
  KVO_Draw_Area* area = primary_area ? primary_area : (draw_system ? draw_system->back_buffer : nullptr);
  auto* blank = new panel("Blank Screen");
  blank->opaque = 1;
  const int w = area ? area->width : 0, h = area ? area->height : 0;
  if (!blank->setup(area, nullptr, 0, 0, w, h, 0)) {
    delete blank;
    return 0;
  }
  // A screen covers its whole render area and follows its size.
  blank->set_positioning(1, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (!the_panel_system.set_current_panel("Blank Screen", 0)) return 0;
  full_redraw = 1;
  the_panel_system.mark_all_for_rerender();
  if (main_window) platform::send_message(main_window, platform::WM_PAINT, 0, 0);
  return 1;
}

namespace seam {

void panels_release_sounds(basegame&) { the_panel_system.release_sounds(); }
void panels_reload_sounds(basegame&) { the_panel_system.reload_sounds(); }

bool has_current_panel(basegame&) { return the_panel_system.get_current_panel() != nullptr; }

bool panel_handle_message(basegame&, platform::Window w, std::uint32_t m, platform::Wparam wp, platform::Lparam lp,
                          platform::Lresult* out) {
  // Screens and dialogs destroyed by their own notifications are deleted after the dispatch.
  ui::Dispatch_Guard guard;
  panel* cur = the_panel_system.get_current_panel();
  if (!cur) return false;
  const intptr_t r = cur->handle_message(w, m, wp, lp);
  if (out) *out = r;
  return r != 0;
}

void panel_handle_idle(basegame&) {
  ui::Dispatch_Guard guard;
  if (panel* cur = the_panel_system.get_current_panel()) cur->handle_idle();
}

void panel_handle_paint(basegame&, bool full_redraw) {
  ui::Dispatch_Guard guard;
  panel* cur = the_panel_system.get_current_panel();
  if (!cur) return;
  if (full_redraw) cur->set_redraw(2);
  cur->handle_paint();
}

void panel_handle_size(basegame&, int width, int height) {
  if (panel* cur = the_panel_system.get_current_panel()) cur->handle_size(width, height);
}

void panel_restore_window_focus(basegame&) {
  if (panel* cur = the_panel_system.get_current_panel()) cur->restore_window_focus();
}

void mark_all_panels_for_redraw(basegame&) { the_panel_system.mark_all_for_rerender(); }

void save_input_method(basegame&) { the_panel_system.save_ime_ui_setting(); }
void restore_input_method(basegame&) { the_panel_system.restore_ime_ui_setting(); }
void detach_input_method(basegame&) { the_panel_system.disable_ime(); }

bool leave_status_screen(basegame&) {
  panel* cur = the_panel_system.get_current_panel();
  if (!cur || !cur->is_named() || std::string(cur->get_name()) != "Status Screen") return false;
  if (!the_panel_system.restore_previous_panel(1)) the_panel_system.destroy_panel("Status Screen");
  return true;
}

void destroy_panel(basegame&, const char* name) { ui::destroy_panel(name); }

}  // namespace seam
