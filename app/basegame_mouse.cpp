// The application's mouse: setting up the game pointer ("mcursors", resource 51000, 19
// cells) or the system cursor, the cursor operations, and the pointer steps the loop and
// paint take.
#include <memory>

#include "app/basegame.h"
#include "app/core/registry_key.h"
#include "app/core/resource_file.h"
#include "app/setup_seams.h"
#include "media/kvo_draw_area.h"
#include "media/kvo_draw_system.h"
#include "media/mouseptr.h"
#include "platform/input.h"

namespace {
constexpr int CURSOR_SHAPE_ID = 51000;
constexpr int CURSOR_CELLS = 19;
}  // namespace

int basegame::setup_mouse() {
  // "Custom Mouse" (machine): 1 draws frames straight into the surface, 2 keeps the system
  // cursor even in full screen.
  int custom = registry ? registry->read_int(0, "Custom Mouse") : -1;
  if (custom == -1) {
    if (registry) registry->write_int(0, "Custom Mouse", 0);
    custom = 0;
  } else if (custom == 2) {
    game_pointer = 0;
    custom = 0;
  } else if (custom != 1) {
    custom = 0;
  }
  // Without a draw system there is nothing to draw the game pointer on.
  if (!draw_system || !draw_system->back_buffer) game_pointer = 0;
  delete mouse_pointer;
  mouse_pointer = new mouseptr(custom);
  KVO_Draw_Area* area = draw_system ? draw_system->back_buffer : nullptr;
  const char* name = prog_info && prog_info->cursor_file_name[0] ? prog_info->cursor_file_name : "mcursors";
  if (!mouse_pointer->setup(game_pointer, area, name, CURSOR_SHAPE_ID, CURSOR_CELLS)) return 0;
  // The game pointer is the one in use once it is set up; the system cursor otherwise.
  windows_cursor_in_use = game_pointer ? 0 : 1;
  if (cursor_visible) {
    if (windows_cursor_in_use) platform::set_cursor(platform::Cursor::none);
    else mouse_pointer->hide();
    cursor_visible = 0;
  }
  return 1;
}

void basegame::show_cursor() {
  if (cursor_visible) return;
  if (windows_cursor_in_use || !game_pointer || !mouse_pointer) platform::set_cursor(current_cursor);
  else mouse_pointer->show();
  cursor_visible = 1;
}

void basegame::hide_cursor() {
  if (!cursor_visible) return;
  if (windows_cursor_in_use || !mouse_pointer) platform::set_cursor(platform::Cursor::none);
  else mouse_pointer->hide();
  cursor_visible = 0;
}

void basegame::set_cursor(platform::Cursor cursor) {
  current_cursor = cursor;
  if (cursor_visible && windows_cursor_in_use) platform::set_cursor(cursor);
}

void basegame::set_cursor_shape(int index) {
  if (mouse_pointer) mouse_pointer->set_cursor_frame(index);
}

void basegame::set_windows_cursor(int flag) {
  windows_cursor_in_use = game_pointer ? flag : 1;
  if (windows_cursor_in_use) {
    if (mouse_pointer && game_pointer) mouse_pointer->hide();
    platform::set_cursor(cursor_visible ? current_cursor : platform::Cursor::none);
  } else {
    platform::set_cursor(platform::Cursor::none);
    if (mouse_pointer) {
      if (cursor_visible) mouse_pointer->show();
      else mouse_pointer->hide();
    }
  }
}

namespace seam {

void delete_mouse_pointer(basegame& g) {
  delete g.mouse_pointer;
  g.mouse_pointer = nullptr;
}

void pointer_poll(basegame& g) {
  if (g.mouse_pointer) g.mouse_pointer->poll();
}

void pointer_draw(basegame& g, bool forced) {
  if (g.mouse_pointer) g.mouse_pointer->draw(forced ? 1 : 0);
}

void pointer_restore_background(basegame& g) {
  if (g.mouse_pointer) g.mouse_pointer->erase();
}

void pointer_release_surfaces(basegame& g) {
  if (g.mouse_pointer) g.mouse_pointer->release_surfaces();
}

void pointer_reattach(basegame& g) {
  if (g.mouse_pointer && g.draw_system && g.draw_system->back_buffer)
    g.mouse_pointer->acquire_surfaces(g.draw_system->back_buffer);
}

void pointer_show(basegame& g) {
  if (g.mouse_pointer) g.mouse_pointer->show();
}

bool pointer_shown(basegame& g) { return g.mouse_pointer && g.mouse_pointer->is_game_cursor_shown(); }

}  // namespace seam
