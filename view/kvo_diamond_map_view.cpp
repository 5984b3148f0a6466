// The mini-map's mouse: the view drag, orders to a tile, the pending move and order modes;
// its drawing time goes to the application's timing bucket 7.
#include "view/kvo_diamond_map_view.h"

#include "app/basegame.h"
#include "platform/clock.h"
#include "view/view.h"
#include "world/kvo_game_world.h"
#include "world/kvo_player.h"

// Turns mouse events on the diamond into drags of the main view or commands sent through the
// player, reading the game state afresh at each event. A press either starts a view drag or
// captures the mouse, and both buttons share one drag handler while held. A release first ends a
// running drag and stops there; otherwise it lets go of the mouse and acts on the tile under the
// pointer.
KVO_Diamond_Map_View::KVO_Diamond_Map_View() { drag_threshold = 0; }

bool KVO_Diamond_Map_View::playing() {
  const int m = view_game_state().game_mode;
  return m >= 4 && m <= 7;
}

bool KVO_Diamond_Map_View::capturing_mode() {
  const int m = view_game_state().game_mode;
  return m == 4 || m == 6 || m == 7;
}

void KVO_Diamond_Map_View::reset_interface_mode() {
  View_Game_State& g = view_game_state();
  g.interface_mode = 0, g.interface_sub_value = 0;
}

// Tile (12, 7) gives (12.5, 7.5). Off the diamond cx and cy keep their values, so the callers set
// them to 0 beforehand.
bool KVO_Diamond_Map_View::tile_centre(int x, int y, float& cx, float& cy) {
  int tx = 0, ty = 0;
  if (!point_to_tile(x, y, &tx, &ty, nullptr)) return false;
  cx = float(tx) + 0.5f, cy = float(ty) + 0.5f;
  return true;
}

void KVO_Diamond_Map_View::draw() {
  const uint32_t start = platform::time_ms();
  diam_map::draw();
  if (world && world->game_object) world->game_object->add_timing(7, platform::time_ms() - start);
}

int KVO_Diamond_Map_View::handle_mouse_down(int button, int x, int y, int ctrl, int shift) {
  if (!point_to_tile(x, y, nullptr, nullptr, nullptr)) return 0;
  return diam_map::handle_mouse_down(button, x, y, ctrl, shift);
}

int KVO_Diamond_Map_View::mouse_left_down_action(int x, int y, int, int) {
  const View_Game_State& g = view_game_state();
  if (!playing() || g.paused) return 0;
  const int mode = g.interface_mode;
  // In these interface modes the press starts no view drag, even under mouse style 2.
  if (mode == 109 || mode == 111 || (mode >= 130 && mode <= 136)) {
    if (capturing_mode()) capture_mouse();
    return 1;
  }
  if (g.mouse_style == 2) {
    start_view_drag(x, y);
    return 1;
  }
  if (capturing_mode()) capture_mouse();
  return 1;
}

int KVO_Diamond_Map_View::mouse_right_down_action(int x, int y, int, int) {
  const View_Game_State& g = view_game_state();
  if (!playing() || g.paused) return 0;
  if (g.mouse_style == 2) {
    if (capturing_mode()) capture_mouse();
  } else {
    start_view_drag(x, y);
  }
  return 1;
}

int KVO_Diamond_Map_View::drag_action(int x, int y) {
  if (!playing()) return 0;
  if (view_game_state().paused) {
    // A pause in mid-drag ends the drag here, without waiting for the button to come up.
    if (view_dragging) end_view_drag();
    else release_mouse();
    return 1;
  }
  return drag_view(x, y);
}

int KVO_Diamond_Map_View::handle_left_up(int x, int y, int, int) {
  // This stands before the playing and pause tests so that a drag still ends when the game state
  // has changed since the press, and its release gives no order.
  if (view_dragging) {
    end_view_drag();
    return 1;
  }
  release_mouse();
  const View_Game_State& g = view_game_state();
  if (!playing() || g.paused || g.game_mode == 5 || !point_to_tile(x, y, nullptr, nullptr, nullptr)) return 0;
  switch (g.interface_mode) {
    case 0: return g.mouse_style == 1 ? order_to_tile(x, y) : 0;
    // Cases 4 and 5 return 1 whether or not a command went out, since the click has used up the
    // pending mode.
    case 4:
      move_mode_to_tile(x, y);
      return 1;
    case 5:
      order_mode_to_tile(x, y);
      return 1;
    default: return 0;
  }
}

int KVO_Diamond_Map_View::handle_right_up(int x, int y, int, int shift) {
  if (view_dragging) {
    end_view_drag();
    return 1;
  }
  release_mouse();
  View_Game_State& g = view_game_state();
  if (!playing() || g.paused || (press_state != 1 && press_state != 2)) return 0;
  if (g.mouse_style == 2) {
    if (g.interface_mode != 0 || g.game_mode == 5) return 0;
    float cx = 0, cy = 0;
    // With shift held off the diamond, control falls through to order_to_tile, which fails the
    // same test and returns 0.
    if (shift && tile_centre(x, y, cx, cy)) {
      if (player) player->send_waypoint_command(cx, cy);
      return 1;
    }
    return order_to_tile(x, y);
  }
  if (g.game_mode == 7) return 0;
  // One click cancels the pending mode and keeps the selection; clearing that takes another click.
  if (g.interface_mode != 0) reset_interface_mode();
  else if (player) player->clear_selection();
  return 1;
}

// No destination markers come from the mini-map: the orders only reach the command object.
int KVO_Diamond_Map_View::order_to_tile(int x, int y) {
  float cx = 0, cy = 0;
  if (!player || !tile_centre(x, y, cx, cy)) return 0;
  return player->send_order_selected(nullptr, cx, cy) ? 1 : 0;
}

int KVO_Diamond_Map_View::move_mode_to_tile(int x, int y) {
  float cx = 0, cy = 0;
  int sent = 0;
  if (player && tile_centre(x, y, cx, cy)) sent = player->send_move_command(nullptr, cx, cy) ? 1 : 0;
  // The mode ends even when nothing was sent.
  reset_interface_mode();
  return sent;
}

int KVO_Diamond_Map_View::order_mode_to_tile(int x, int y) {
  float cx = 0, cy = 0;
  int sent = 0;
  if (player && tile_centre(x, y, cx, cy)) sent = player->send_order_units_command(nullptr, cx, cy) ? 1 : 0;
  reset_interface_mode();
  return sent;
}
