// The panel: a rectangle of a render area inside a tree of panels. Geometry and layout,
// focus, z-order, the redraw protocol and paint order live in panel.cpp; message routing,
// press/hold/drag/double-click bookkeeping and Tab in panel_input.cpp.
#pragma once

#include <cstdint>
#include <string>

#include "ui/panel_host.h"
#include "ui/panel_types.h"

// Declares the base of the controls and screens: a tree node that carries its own rectangle,
// drawing state and input state. Child lists are made of panel_node links, and a panel holds both
// its own node in the parent's list and the head and tail of its children's list. Most operations
// are virtual with working defaults, so a derived panel overrides draw or an action and leaves
// layout and traversal to the base. setup has to run before anything shows, since clip_non_empty
// starts at 0. Fields are public, so code that writes them directly bypasses the redraw and layout
// that the setters trigger.
class KVO_Draw_Area;

namespace ui {

// Kept in panel::kind as one byte. The values are explicit and skip from 7 to 10, so they cannot
// serve as a dense index.
enum Panel_Kind : uint8_t {
  PANEL_PLAIN = 0, PANEL_TEXT = 1, PANEL_PICTURE = 2, PANEL_BUTTON = 3, PANEL_LIST = 4,
  PANEL_SCROLL_BAR = 5, PANEL_DROP_DOWN = 6, PANEL_INPUT = 7, PANEL_EDIT = 10
};

}  // namespace ui

class panel;

// One node of a parent's child list.
struct panel_node {
  // The panel is not owned through this link. The node is freed by whichever is destroyed first,
  // the child or the parent.
  panel* item = nullptr;
  panel_node* prev = nullptr;
  panel_node* next = nullptr;
};

class panel {
 public:
  explicit panel(const char* name);   // named: registered with the panel system
  panel();                            // unnamed (controls)
  // Virtual because panels are deleted through panel*, as in delete_panel and ui::destroy_panel.
  // Children outlive the base destructor; a derived class that owns its children must delete them
  // itself.
  virtual ~panel();
  // Nodes, siblings and the panel system hold the address of a panel, so a copy would share links
  // that belong to the original.
  panel(const panel&) = delete;
  panel& operator=(const panel&) = delete;

  // --- virtual operations, in the order of the base's table ---
  virtual int setup(KVO_Draw_Area* render_area, panel* parent, int x, int y, int width, int height,
                    uint8_t colour);
  virtual void set_rect_corners(int left, int top, int right, int bottom);
  virtual void set_rect(int x, int y, int width, int height);
  virtual void set_color(uint8_t index);
  virtual void set_active(int flag);
  virtual int get_active() { return active; }
  virtual void set_positioning_from_strings(int mode, char** tokens, panel* left, panel* top,
                                            panel* right, panel* bottom);
  virtual void set_positioning(int mode, int left_offset, int top_offset, int right_offset,
                               int bottom_offset, int min_width, int max_width, int min_height,
                               int max_height, panel* left, panel* top, panel* right,
                               panel* bottom);
  virtual void set_fixed_position_rect(int left, int top, int right, int bottom);
  virtual void set_fixed_position(int x, int y, int width, int height);
  // Levels are 0 for nothing pending, 1 for a redraw and 2 for a full one, in which panel_ez also
  // fills behind its picture.
  virtual void set_redraw(int level);
  virtual void redraw_overlapping_children(panel* child, panel* except, int level);
  // What this panel showed went away (it was hidden, or its see-through content changed):
  // the parent draws again, and the parent and the panels beside it that lie under its
  // rectangle hear of the rectangle, since one that draws only what changed in itself
  // would keep it.
  void uncover();
  // For a panel that draws only what changed in itself: the override must mark the given rectangle
  // as lost. The base keeps no such record and does nothing.
  virtual void area_uncovered(const ui::Rect&) {}
  virtual void begin_draw(int fill);
  virtual void end_draw();
  virtual void draw();
  virtual void draw_rect(const ui::Rect& r);
  virtual void draw_offset(int dx, int dy, const ui::Rect& r);
  virtual void redraw_rect(const ui::Rect& r);
  virtual void redraw_offset(int dx, int dy, const ui::Rect& r);
  virtual void validate();
  virtual intptr_t handle_message(ui::Window_Ref window, unsigned message, uintptr_t wparam,
                                  intptr_t lparam);
  virtual int handle_idle();
  virtual int handle_size(int width, int height);
  virtual int handle_paint();
  virtual int handle_key_down(int key, intptr_t lparam, int alt, int control, int shift);
  virtual int handle_char(int character, intptr_t lparam);
  virtual int handle_command(uintptr_t wparam, intptr_t lparam);
  virtual int handle_user_command(uintptr_t wparam, intptr_t lparam);
  virtual int handle_timer(uintptr_t wparam, intptr_t lparam);
  virtual int handle_scroll(int code, int position);
  virtual int handle_mouse_down(int button, int x, int y, int control, int shift);
  virtual int handle_mouse_move(int x, int y, int control, int shift);
  virtual int handle_mouse_up(int button, int x, int y, int control, int shift);
  virtual int handle_mouse_dbl_click(int button, int x, int y, int control, int shift);
  virtual int handle_mouse_wheel(unsigned message, uintptr_t wparam, intptr_t lparam);
  virtual int mouse_wheel_action(unsigned message, uintptr_t wparam, intptr_t lparam);
  virtual int handle_mouse_xbutton(unsigned message, uintptr_t wparam, intptr_t lparam);
  virtual int mouse_xbutton_action(unsigned message, uintptr_t wparam, intptr_t lparam);
  virtual int mouse_move_action(int x, int y, int control, int shift);
  virtual int mouse_left_down_action(int x, int y, int control, int shift);
  virtual int mouse_left_hold_action(int x, int y, int control, int shift);
  virtual int mouse_left_move_action(int x, int y, int control, int shift);
  virtual int mouse_left_up_action(int x, int y, int control, int shift);
  virtual int mouse_left_dbl_click_action(int x, int y, int control, int shift);
  virtual int mouse_right_down_action(int x, int y, int control, int shift);
  virtual int mouse_right_hold_action(int x, int y, int control, int shift);
  virtual int mouse_right_move_action(int x, int y, int control, int shift);
  virtual int mouse_right_up_action(int x, int y, int control, int shift);
  virtual int mouse_right_dbl_click_action(int x, int y, int control, int shift);
  virtual int key_down_action(int key, intptr_t lparam, int alt, int control, int shift);
  virtual int char_action(int character, intptr_t lparam);
  // The way a control reports to its owners; the base just hands it to the parent.
  virtual intptr_t action(panel* from, int code, intptr_t value1, intptr_t value2);
  virtual void get_rect(ui::Rect* out);
  virtual bool is_inside(int x, int y);
  virtual void set_focus(int flag);
  virtual void set_tab_neighbours(panel* previous, panel* next);
  virtual void set_tab_order(panel** panels, int count);
  virtual KVO_Draw_Area* get_render_area() { return render_area; }
  virtual bool get_help_message(char* text_out, int* help_page_out, int x, int y);
  virtual void release_sounds();
  virtual int reload_sounds();
  virtual void restore_window_focus();
  virtual bool get_help_info(int x, int y, int* number1, int* number2, int* flag, int* string_id,
                             char* text, int text_size);

  // --- non-virtual operations ---
  void insert_child_node(panel_node* node, panel_node* anchor, int after);
  static void decode_mouse_params(uintptr_t wparam, intptr_t lparam, int* x, int* y, int* control,
                                  int* shift);
  int capture_mouse();
  void release_mouse();
  static bool is_point_in_rect(int x, int y, const ui::Rect& r) { return ui::point_in_rect(x, y, r); }
  int clamp_point(int* x, int* y);
  void set_focused_child(panel* child);
  int has_focus() const { return focus; }
  void set_z_order(int mode, int z);
  void place_child_by_z(panel* child, int mode, int z);
  int get_width() const { return width; }
  int get_height() const { return height; }
  // Takes the address of the pointer so that it can be nulled after the delete; a null pointer in
  // either place is accepted.
  static void delete_panel(panel** p);
  int copy_string(int string_id, char* buffer, int size);
  char* get_string(int string_id);
  int get_help_string_id() const { return help_string_id; }
  // A negative help_string means no help text of its own, and get_help_message then returns false
  // unless a child answers.
  void set_help_string_ids(int help_string, int help_page) {
    help_string_id = help_string;
    help_page_id = help_page;
  }

  // Plain accessors the rest of the program uses.
  const char* get_name() const { return name.empty() ? nullptr : name.c_str(); }
  bool is_named() const { return !name.empty(); }
  panel* get_parent() const { return parent; }
  panel* get_focused_child() const { return focused_child; }
  panel* first_child() const { return first_child_node ? first_child_node->item : nullptr; }
  // Reads the link from the panel's own node, so a loop that deletes panels must fetch the next
  // one before the delete.
  panel* next_sibling() const {
    return own_child_node && own_child_node->next ? own_child_node->next->item : nullptr;
  }
  int get_x() const { return x; }
  int get_y() const { return y; }
  int get_redraw_level() const { return redraw_level; }
  int get_z() const { return z; }
  const ui::Rect& get_clip_rect() const { return clip_rect; }
  uint8_t get_kind() const { return kind; }

  // --- fields, in the order of the design ---
  panel* previous_panel = nullptr;
  panel* previous_modal_panel = nullptr;
  // Position in render area coordinates, not relative to the parent. Set together with rect, but
  // draw_offset moves x and y alone for a moment.
  int32_t x = 0, y = 0, width = 0, height = 0;
  // Empty means not registered. ui::destroy_panel empties it after unregistering, so the
  // destructor does not do that again.
  std::string name;
  KVO_Draw_Area* render_area = nullptr;
  // Inclusive bounds. The start value, right -1 below left 0, is an empty rectangle.
  ui::Rect clip_rect{0, 0, -1, -1};
  // 0 places by left and top offset with a fixed size; other values hang the edges on neighbours
  // or the parent, 2 also centring the result.
  int32_t positioning_mode = 0;
  // Starts at 2 so that the first paint draws the panel in full.
  int32_t redraw_level = 2;
  panel* focused_child = nullptr;
  panel* parent = nullptr;
  // Read only when positioning_mode is not 0, and each only while that neighbour is active.
  panel* left_neighbour = nullptr;
  panel* top_neighbour = nullptr;
  panel* right_neighbour = nullptr;
  panel* bottom_neighbour = nullptr;
  // Created by setup even without a parent, and so also the sign that setup has run.
  panel_node* own_child_node = nullptr;
  // Painted first to last; z rises along the list where place_child_by_z has ordered it.
  panel_node* first_child_node = nullptr;
  panel_node* last_child_node = nullptr;
  panel* tab_previous = nullptr;
  panel* tab_next = nullptr;
  int32_t pressed = 0;
  int32_t active = 1;
  int32_t clip_non_empty = 0;
  int32_t tab_stop = 0;
  int32_t focus = 0;
  // Consulted on the parent: while set, drawing one child also marks the overlapping siblings with
  // a higher z.
  int32_t redraw_siblings_above = 1;
  int32_t mouse_actions = 1;
  // 1 while handle_paint goes through the children right after this panel was drawn itself.
  int32_t drawing_children = 0;
  int32_t mouse_input = 1;
  // The clip region: the clip rectangle's bounds with right and bottom exclusive.
  bool has_clip_region = false;
  ui::Rect clip_region{};
  // The whole rectangle, clipped or not, with inclusive bounds. Children are laid out from it, so
  // clipping a parent does not shift them.
  ui::Rect rect{0, 0, -1, -1};
  int32_t left_offset = 0, top_offset = 0, right_offset = 0, bottom_offset = 0;
  // 0 means no limit, except in mode 0, where the minimum values are the size itself.
  int32_t min_width = 0, max_width = 0, min_height = 0, max_height = 0;
  int32_t hold_delay = 250;
  int32_t drag_threshold = 0;
  int32_t press_x = 0, press_y = 0;
  int32_t press_control = 0, press_shift = 0;
  uint32_t press_time = 0;
  int32_t error = 0;
  // Higher is nearer the viewer. The setters narrow it to 16 bits, so values must fit that range.
  int32_t z = 0;
  int32_t counter = 0;
  int32_t help_string_id = -1;
  int32_t help_page_id = -1;
  uint8_t press_state = 0;
  uint8_t pressed_button = 0;
  uint8_t kind = ui::PANEL_PLAIN;
  uint8_t colour = 0;
  // 0 makes draw() fetch the background from the parent instead of filling with colour.
  uint8_t opaque = 0;
  uint8_t clip_to_parent = 0;
  // 1 during redraw_rect and redraw_offset; panel_ez takes it as the request for its shaded
  // background.
  uint8_t in_redraw = 0;
  // Asks panel_ez::draw to rebuild its shadow copy before drawing; cleared there and in end_draw.
  uint8_t full_redraw = 0;

 private:
  void register_name(const char* n);
};
