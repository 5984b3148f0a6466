// The plain list screens' set-up (see the header).
#include "screens/plain_screen.h"

#include "app/vorsk_game.h"
#include "ui/pnl_btn.h"
#include "ui/screen_panel.h"

namespace plain_screen {

// Gives list screens a common look and lookup helpers; a screen calls setup first, then
// create_quit_box, which places its button by the screen's current size.
bool setup(screen_panel& s, int design_width, int design_height) {
  VORSK_Game* g = the_vorsk_game();
  if (!s.setup(g ? g->main_render_area() : nullptr, "scr2", 50052)) return false;
  s.set_text_colors(ui::make_rgb(255, 255, 255), 0);
  s.set_text_style(0);
  s.setup_shadow_area(0);
  s.set_design_size(design_width, design_height);
  return true;
}

// The button is created with no size; handle_size then applies the positioning at once.
bool create_quit_box(screen_panel& s, pnl_btn** out) {
  if (!s.create_button_by_id(&s, out, 1002, -1, 0, 0, 0, 0, 0, 0, 0)) return false;
  (*out)->set_positioning(9, 4, 4, 4, 4, 17, 17, 17, 17, nullptr, nullptr, nullptr, nullptr);
  (*out)->handle_size(s.get_width(), s.get_height());
  return true;
}

// An empty folder name counts as missing and also gives the fallback.
std::string folder(program_info::Folder which, const char* fallback) {
  VORSK_Game* g = the_vorsk_game();
  const char* f = g && g->prog_info ? g->prog_info->folder(which) : nullptr;
  return f && *f ? f : fallback;
}

}  // namespace plain_screen
