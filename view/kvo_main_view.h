// The main map view: the map view the player plays on. It turns presses, drags and releases
// into selections, selection boxes, tile marks and orders for the selected objects, carries
// out the pending interface modes, scrolls at the window edge and with the arrow keys (in
// steps that grow with the time since the last one) and keeps a ring of ten destination
// markers. VORSK_Main_View adds the game's command modes, building placement, lines of
// buildings, the double click and the game's pick scores (vorsk_main_view.cpp).
#pragma once

#include <array>
#include <cstdint>

#include "view/view.h"

struct KVO_Tile_Sprite;
class KVO_Player;
class KVO_Master_Static_Object;

// The interface's own random numbers, 0..32767 (placement variants): never the world's.
int view_interface_rand();
// A prototype with placement variants (flag bit 2) has as many as its standing picture has
// frames, or facets when it has one frame; the next one to place is drawn at random.
bool has_placement_variants(const KVO_Master_Static_Object& m);
int32_t placement_variant_count(const KVO_Master_Static_Object& m);
int16_t next_placement_variant(const KVO_Master_Static_Object& m);

// Pick result codes.
constexpr int MAIN_PICK_NOTHING = '2', MAIN_PICK_GROUND = '3', MAIN_PICK_OBJECT = '4';

// Scrolling settings of the program (the scroll unit is the "Scroll Speed" value when set).
struct Main_View_Scroll_Settings {
  int32_t edge_enabled = 1;
  int32_t edge_width = 3;
  int32_t time_unit = 42;
  float max_edge_step = 1.0f, max_key_step = 1.0f;
  float nudge_step = 0.05f;
};

class KVO_Main_View : public view {
 public:
  KVO_Main_View();
  ~KVO_Main_View() override;

  // ---- panel and view operations ----
  void draw() override;
  int handle_idle() override;
  int mouse_move_action(int x, int y, int ctrl, int shift) override;
  int mouse_left_down_action(int x, int y, int ctrl, int shift) override { return handle_left_down(x, y, ctrl, shift); }
  int mouse_left_move_action(int x, int y, int ctrl, int shift) override { return handle_left_move(x, y, ctrl, shift); }
  int mouse_left_up_action(int x, int y, int ctrl, int shift) override { return handle_left_up(x, y, ctrl, shift); }
  int mouse_right_down_action(int x, int y, int ctrl, int shift) override { return handle_right_down(x, y, ctrl, shift); }
  int mouse_right_move_action(int x, int y, int ctrl, int shift) override { return handle_right_move(x, y, ctrl, shift); }
  int mouse_right_up_action(int x, int y, int ctrl, int shift) override { return handle_right_up(x, y, ctrl, shift); }
  bool get_help_message(char* text_out, int* help_page_out, int x, int y) override;
  int mouse_drag_start(int kind, int x, int y, int modifier1, int modifier2) override;
  int mouse_drag_move(int x, int y) override;
  int mouse_drag_end() override;
  KVO_Static_Object* moved_object() const override { return carried; }

  // ---- the main view's own operations ----
  virtual int handle_left_down(int x, int y, int ctrl, int shift);
  virtual int handle_left_move(int x, int y, int ctrl, int shift);
  virtual int handle_left_up(int x, int y, int ctrl, int shift);
  virtual int handle_right_down(int x, int y, int ctrl, int shift);
  virtual int handle_right_move(int x, int y, int ctrl, int shift);
  virtual int handle_right_up(int x, int y, int ctrl, int shift);
  virtual int place_held_object(int x, int y, int leave);
  // A building the editor places is finished at once.
  static void stand_finished(KVO_Static_Object* o);
  virtual int do_right_click_command(int x, int y, int allow_ground, int action_type, int force);
  virtual int do_move_mode_click(int x, int y);
  virtual int do_order_mode_click(int x, int y);
  virtual int apply_area_mark(int c0, int r0, int c1, int r1, int leave);
  // judge: the prototype whose tasks judge the candidates for the acting object in place of
  // its own (a building's gather point is judged by the units it makes).
  virtual KVO_Static_Object* find_command_target(int x, int y, int* attack, int action_type, int hit_score_only,
                                                 KVO_Static_Object* acting, int value, int force,
                                                 KVO_Master_Static_Object* judge = nullptr);
  virtual int do_key_scroll();
  // What the Game Screen asks when the game ends: no drag, no capture, no marked tiles.
  void end_drag() { end_drag_or_release(); }
  void clear_marked_area() { set_marked_area(-1, -1, -1, -1); }
  // The game layer's click of a command mode at a point; 1 when it consumed the click.
  virtual int do_command_mode_click(int, int, int, int, int) { return 0; }

  // ---- picking ----
  KVO_Static_Object* hover_target(int x, int y) override;
  bool hover_pick(int x, int y, int32_t& id) override;
  int pick(int function, int minimum_level, int x, int y, View_Pick_Result& result, KVO_Static_Object* cycle_past,
           int no_visibility_test);
  void clamp_to_map(View_Pick_Result& point) const;
  // The objects under the point in candidate order (class-31 objects first, in reverse);
  // with `substitute`, every part of a building names the building.
  int candidates(int x, int y, int first_layer, int last_layer, bool substitute, std::array<View_Pick_Entry, 63>& out);

  // ---- scrolling and markers ----
  int do_edge_scroll();
  void set_edge_scrolling(int on);
  void set_key_scrolling(int on);
  // The timed step in a horizontal (-1 left, +1 right) and vertical (-1 up, +1 down)
  // direction; key selects the key timing. 1 when the view moved.
  int timed_step(int horizontal, int vertical, bool key);
  // Brings the player's view centre back inside the part of the map this view's size allows:
  // the midpoints of the view's four edges stay on the map, so at most a corner triangle of
  // the view shows the black beyond it. Nothing while the whole map is being printed, nor in
  // the scenario editor.
  void keep_view_on_map();
  void place_destination_marker(int32_t sprite, float x, float y, int extra_flags, int32_t loop, int remove_all);
  void clear_destination_markers();
  int live_markers() const;

  panel* mini_map = nullptr;
  uint32_t last_edge_scroll_time = 0;
  int32_t edge_scrolling = 0;
  int32_t last_click_x = -1, last_click_y = -1;
  int32_t scroll_pause_enabled = 1;
  int32_t paused_by_scrolling = 0;
  int32_t scroll_pause_wanted = 0;
  uint32_t last_key_scroll_time = 0;
  int32_t key_scrolling = 0;
  KVO_Player* saved_player = nullptr;
  // The object lifted in mode 15 and carried in mode 8 (state 7 while carried), and the
  // state it goes back to.
  KVO_Static_Object* carried = nullptr;
  uint8_t carried_state = 2;
  // A carried building's parts, carried with it at their offsets, and their states.
  std::array<KVO_Static_Object*, 4> carried_parts{};
  std::array<uint8_t, 4> carried_part_states{};
  std::array<KVO_Tile_Sprite*, 10> markers{};
  std::array<int32_t, 10> marker_sprites;
  int32_t marker_index = 0;
  Main_View_Scroll_Settings scroll_settings;

 protected:
  bool gate() const;           // game modes 4 to 7
  // Modes that change the world outside the commands act only alone or in the editor:
  // machines of a session would come apart.
  bool world_edits_allowed() const;
  void drop_carried();
  void scroll_pause(bool on, int32_t threshold_ms, bool other_scrolling);
  bool paused() const;
  void end_drag_or_release();
  bool selected_alone(const KVO_Static_Object* o) const;   // selected, not a temporary selection
  int selection_click_style2(int x, int y, int ctrl, int shift);
  int selection_click_style1(int x, int y, int ctrl, int shift, int alt);
  void send_waypoint_at(int x, int y);
  void move_marker(float x, float y);
  void flash_target(KVO_Static_Object* target);
  KVO_Static_Object* main_object(KVO_Static_Object* o) const;
  bool sends_units(KVO_Static_Object* o) const;   // it may keep a gather point
  int ground_point(int x, int y, View_Pick_Result& out);   // the clamped ground pick; 1 when found
};
