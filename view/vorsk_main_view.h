// The game's main map view: the pending command modes a command button sets (the next click
// carries the command out at the clicked point or object), building placement with its
// variants, lines of buildings, the patrol list, gather points, the double click that
// selects the drawn objects of a kind, and the game's pick scores.
#pragma once

#include <array>
#include <vector>

#include "view/kvo_main_view.h"

class VORSK_Command;
class VORSK_Player;
class KVO_Master_Static_Object;
struct Placement_Query;

class VORSK_Main_View : public KVO_Main_View {
 public:
  // The map painting mode: a drag paints the tiles it passes with the terrain of the
  // interface sub-value.
  static constexpr int MODE_PAINT_RECT = 124;

  VORSK_Main_View() = default;

  void draw() override;
  int handle_left_down(int x, int y, int ctrl, int shift) override;
  int drag_area_action(int x0, int y0, int x1, int y1, int phase) override;
  int handle_left_up(int x, int y, int ctrl, int shift) override;
  int handle_right_up(int x, int y, int ctrl, int shift) override;
  int mouse_left_dbl_click_action(int x, int y, int ctrl, int shift) override {
    return handle_left_dbl_click(x, y, ctrl, shift);
  }
  int mouse_right_dbl_click_action(int, int, int, int) override { return 0; }
  int is_object_always_visible(KVO_Static_Object* object) override;
  int pick_score(KVO_Static_Object* object, int quality, bool& hovered) override;
  int pick_objects_at(int x, int y, int first_layer, int last_layer, int margin, int worst_quality,
                      int skip_negative) override;
  int place_held_object(int x, int y, int leave) override;
  int apply_area_mark(int c0, int r0, int c1, int r1, int leave) override;
  int do_command_mode_click(int button, int x, int y, int ctrl, int shift) override;
  void draw_placement_preview() override;
  // The line of buildings being dragged: a ghost on every tile it would take.
  void draw_mode_21_overlay() override;
  // The tiles of a line from (x0, y0) to (x1, y1): along the longer axis, then the shorter;
  // one diagonal run when both are equal. Frames: 2 at the ends and the corner, 1 along x,
  // 0 along y, 3 or 4 along a diagonal (the same or opposite signs).
  struct Line_Tile {
    int x, y, frame;
    bool operator==(const Line_Tile&) const = default;
  };
  static std::vector<Line_Tile> line_path(int x0, int y0, int x1, int y1);
  // The ghost's draw flags: see-through where the building may stand, else a pulsing stipple
  // of the world time t (ms).
  static uint32_t preview_flags(bool placeable, uint32_t t);

  virtual int handle_left_dbl_click(int x, int y, int ctrl, int shift);
  int order_to_building_site(int x, int y);
  void clear_patrol_points();
  void add_patrol_point(float x, float y);
  void finish_patrol(float x, float y);
  void cancel_patrol();
  int scroll_step(int direction);
  // Scrolling by the game's keys (the hotkey table's scrolling group) instead of the arrows.
  int do_key_scroll() override;

  std::array<float, 10> patrol_x{}, patrol_y{};
  int32_t patrol_count = 0;

 private:
  VORSK_Player* game_player() const;
  VORSK_Command* game_command() const;
  void error_sound();
  Placement_Query building_query(float x, float y) const;
  Placement_Query line_query(float x, float y) const;
  void place_line(int x0, int y0, int x1, int y1);
  void reset_mode();
  int gather_point(int x, int y);
};
