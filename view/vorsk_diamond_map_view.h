// The game's mini-map: the four display modes (normal, military, economic, reduced) with
// the game's colours and blinks, the alert blips (a ring of five squares that shrink over
// 2.4 seconds, and the jump back to them, newest first) and the command modes that take
// their point from the mini-map (gather points, patrol points, unloading, signals).
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "view/kvo_diamond_map_view.h"

class VORSK_Main_View;

struct Diam_Map_Alert {
  int32_t active = 0;
  int32_t object_id = -1;
  uint32_t time = 0;
  float x = 0, y = 0, z = 0;
};

class VORSK_Diamond_Map_View : public KVO_Diamond_Map_View {
 public:
  static constexpr int ALERTS = 5;
  enum { DISPLAY_NORMAL = 0, DISPLAY_MILITARY = 1, DISPLAY_ECONOMIC = 2, DISPLAY_REDUCED = 3 };

  void set_redraw(int level) override;
  int handle_left_up(int x, int y, int ctrl, int shift) override;
  int handle_right_up(int x, int y, int ctrl, int shift) override;
  void draw_objects() override;
  void draw_object(KVO_Static_Object* object, uint8_t colour1, uint8_t colour2) override;

  // 1 when the interface mode was one of the mini-map's command modes (the click consumed).
  int do_command_mode_click(int button, int x, int y, int ctrl, int shift);
  // Records an alert for the object; the ring position written.
  int signal_object(KVO_Static_Object* object, int follow);
  void go_to_alert();
  void set_display_mode(int mode) { display_mode = mode; }
  int get_display_mode() const { return display_mode; }
  void draw_cross(int tile_x, int tile_y, uint8_t colour, int size);

  // The Game Screen's hooks: its nine game buttons, redrawn with the mini-map.
  std::function<void(int)> redraw_game_buttons;
  // The Game Screen's terrain switch: off, the mini-map shows no terrain.
  int terrain_shown = 1;

  uint32_t last_blink = 0;
  int32_t blink_phase = 0;
  int32_t display_mode = DISPLAY_NORMAL;
  std::array<Diam_Map_Alert, ALERTS> alerts{};
  uint8_t alert_write = 0, alert_cursor = 0, alert_wrapped = 0;
  int32_t last_alert = -1;
  float last_alert_x = 0, last_alert_y = 0, last_alert_z = 0;

 protected:
  uint8_t terrain_colour(const KVO_Tile& tile) const override;
  uint8_t terrain_object_colour(int tile_x, int tile_y) const override;
  void draw_tile(int x, int y, int frame_flag, uint8_t colour) override;

 private:
  VORSK_Main_View* game_main_view() const;
  void draw_alerts(uint32_t now);
  void draw_object_forced(KVO_Static_Object* object, uint8_t colour, bool forced);
  void hide_gather_flag();
  void error_sound();
  bool forced_colour_ = false;
};
