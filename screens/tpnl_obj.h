// The object information panel beside the command buttons: what the local player has
// selected. One object shows its portrait, name, hit-point and shield bars with their
// numbers, its owner and relation, and value rows; several show a grid of portraits; the
// second display mode shows every player's score. Its portrait buttons select and unselect
// on a click. It polls the shown object from the idle pass and repaints, or asks the Game
// Screen to rebuild its command buttons, when something shown has changed.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/panel.h"

class KVO_Player;
class KVO_Shape;
namespace game_services {
struct Production;
}
class KVO_Static_Object;

class tpnl_obj : public panel {
 public:
  static constexpr int ITEM_BUTTONS = 41;

  // Positions relative to the panel's corner, for the 800, 1024 and 1280 layout rows.
  struct Layout {
    int name_x, name_y, portrait_x, portrait_y, hit_bar_x, hit_bar_y, hit_text_x, hit_text_y, shield_bar_x,
        shield_bar_y, shield_text_x, shield_text_y, owner_x, owner_y, civ_x, civ_y, relation_x, relation_y, rows_x,
        rows_y, action_x, action_y, group_x, group_y, progress_x, progress_y;
  };
  static Layout layout(int row);
  static int layout_row_for_width(int width) { return width == 1024 ? 1 : width == 1280 ? 2 : 0; }

  struct Item_Button {
    int x = 0, y = 0, width = 0, height = 0;
    KVO_Shape* picture = nullptr;
    int frame = -1, help_id = -1, name_id = -1, action_code = 0, action_value = 0;
    uint8_t present = 0;
  };

  tpnl_obj(KVO_Draw_Area* area, panel* parent, int font, int font_width, int font_height, KVO_Shape* face,
           KVO_Shape* const* unit_icons, KVO_Shape* const* building_icons, KVO_Player* player);
  ~tpnl_obj() override;

  void draw() override;
  int handle_idle() override;
  int mouse_left_down_action(int x, int y, int control, int shift) override;
  int mouse_left_move_action(int x, int y, int control, int shift) override;
  int mouse_left_up_action(int x, int y, int control, int shift) override;
  // The rollover query with the item button's name string id.
  virtual bool get_object_help_info(int x, int y, int* number1, int* number2, int* flag, int* string_id,
                                    int* name_id, char* text, int text_size);
  // One value row: icon, text by mode and help; false when the row does not fit.
  virtual bool draw_item(int row, int icon, int mode, int b, int c, int d, int e, int help_id);

  void set_player(KVO_Player* player);
  void set_object(KVO_Static_Object* object);
  void set_mode(int mode);
  int get_mode() const { return display_mode; }
  KVO_Static_Object* get_object() const { return displayed; }

  // ---- the rules the displays follow, for their tests ----
  // The object's name line: the prototype's name, with text 20609 round it for a locked gate.
  static std::string name_line(KVO_Static_Object* o);
  // A value row's text by mode (empty: no text).
  static std::string value_text(int mode, int b, int c, int d, int e);
  // Value rows the layout row has room for.
  static int value_row_room(int row) { return row == 0 ? 3 : 4; }
  // The training queue: the step between entries 1 and up for a queue of length L.
  static double queue_step(int panel_width, int action_x, int length);
  // The group grid: columns and step for s portraits (3 rows when they do not fit).
  static void group_grid(int panel_width, int group_x, int count, int* columns, double* step);
  // The garrison grid for e buttons in rows rows: columns and step.
  static void garrison_grid(int panel_width, int action_x, int e, int rows, int* columns, double* step);
  // The y of score line n (0 first) below the panel's top.
  static int score_line_y(int line) { return -1 + 14 * line; }
  int find_help_string(int x, int y, int rollover, int* name_id) const;

  int32_t layout_row = 0;
  ui::Font_Ref font = nullptr;
  int32_t font_width = 0, font_height = 0;
  KVO_Shape* health = nullptr;       // loaded with the panel, never drawn
  KVO_Shape* value_icons = nullptr;
  const KVO_Shape* const* unit_icons = nullptr;       // by interface style, not owned
  const KVO_Shape* const* building_icons = nullptr;
  KVO_Shape* face = nullptr;         // not owned
  KVO_Shape* progress = nullptr;
  KVO_Shape* halo = nullptr;
  std::array<Item_Button, ITEM_BUTTONS> items{};
  int32_t pressed_item = -1;
  int32_t pointer_on_item = 0;
  int32_t row_count = 0;
  std::array<int32_t, 5> row_help{};
  int32_t portrait_drawn = 0;
  std::array<int32_t, 4> status_icons{{-1, -1, -1, -1}};   // the frame drawn at icons A to D, -1 none
  KVO_Player* player = nullptr;
  KVO_Static_Object* displayed = nullptr;
  int32_t displayed_id = -1;
  uint32_t last_poll = 0, poll_interval = 500;
  uint8_t display_mode = 1;

 private:
  struct Snapshot {
    KVO_Player* owner = nullptr;
    const void* master = nullptr;
    int contained = 0;
    uint16_t groups = 0;
    float amount = 0, hit_points = 0, shield = 0;
    uint8_t state = 0;
    int selection_hp = 0, selection_shield = 0;
    std::array<int, 9> scores{};
    // What a building makes and the combat values, followed while they change.
    int work_kind = 0, work_id = -1, work_percent = 0, waiting_reason = -1, construction = 100;
    size_t queue_length = 0;
    std::array<float, 7> combat{};
    int32_t gate_lock = 0;   // a gate's lock changes its name line and its command
  };
  void take_snapshot();
  Snapshot current() const;
  void repaint() { if (!redraw_level) set_redraw(1); }
  void draw_single(KVO_Static_Object* o);
  // The value rows of one object (rows counted from the first); production_shown: the
  // building trains something.
  void draw_values(KVO_Static_Object* o, bool production_shown, const game_services::Production& work);
  // The production button, progress and text of a kind other than training ('e' a site,
  // 'g' research, '|' and '}' the building's other actions).
  void draw_research(int kind, int id, int percent);
  void draw_progress(int percent);
  // The four status icons of one object or of a whole selection (icon B only when asked).
  void draw_status_icons(const std::vector<KVO_Static_Object*>& objects, bool gate_icon);
  // The training queue of the shown building and the progress of its first entry.
  void draw_training(const std::vector<int16_t>& queue, int percent, int waiting_reason);
  void draw_group();
  bool draw_garrison(bool production_shown);
  void draw_score();
  void draw_item_button(int k, int bx, int by, int w, int h, KVO_Shape* picture, int frame, int action_code,
                        int action_value, int help_id, int name_id);
  void draw_bars(KVO_Static_Object* o, int bx, int by);
  int item_at(int px, int py) const;
  void click_item(int index, int control, int shift);
  KVO_Shape* portrait_shape(KVO_Static_Object* o) const;
  Snapshot snapshot;
};
