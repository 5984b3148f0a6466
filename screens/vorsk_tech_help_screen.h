// The technology tree screen ("One Button Tech Tree Screen"): one civilisation's buildings,
// units and researches in age bands, bright when the shown player has them (or, without a
// player, whenever the civilisation can have them), dim when not yet, crossed out when the
// civilisation never can; scrolled sideways by buttons, arrow keys and the screen edges,
// with a pop-up help for the item under the pointer. Opened from the Game Screen over the
// running game, whose idle work goes on underneath.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "media/kvo_draw_area.h"
#include "screens/tech_help_layout.h"
#include "ui/screen_panel.h"

class KVO_Player;
class KVO_Shape;
class pnl_btn;
class pnl_drop;
class pnl_txt;
class VORSK_Tech_Tree;
class VORSK_World;

class VorskTechHelpScreen;

// The framed help box beside a picture: a word-wrapped text and, for items that need things
// from other buildings, those items' pictures with their labels below it.
class VorskPopUpHelp : public panel {
 public:
  static constexpr int MAX_SLOTS = 4;
  struct Slot {
    int id = -1, kind = -1;
    tech_help::Node node;
    int x = 0, y = 0;
  };

  VorskPopUpHelp();
  ~VorskPopUpHelp() override;
  // Creates the text panel at the given size with the font; 0 on failure.
  int popup_text(panel* parent, int x, int y, int width, int height, int font_index);
  void set_fixed_position(int x, int y, int width, int height) override;
  void set_popup(int x, int y, int width, int height, const std::vector<tech_help::Node>* related);
  void set_bevel(int type, const std::array<uint8_t, 6>& colours);
  void set_border_type(int type);
  int border_margin() const;
  void draw() override;

  pnl_txt* text = nullptr;
  int text_width = 0;
  int font_index = 12, line_height = 12;
  ui::Font_Ref font = nullptr;
  int border_type = 0;
  std::array<uint8_t, 6> bevel{};
  uint8_t outline = 0;
  std::array<Slot, MAX_SLOTS> slots{};
  int slots_used = 0;
  // Draws the slots' pictures as the screen draws its own.
  VorskTechHelpScreen* pictures = nullptr;

 private:
  void place_text(int width, int height, int text_height);
};

class VorskTechHelpScreen : public screen_panel {
 public:
  static constexpr const char* NAME = "One Button Tech Tree Screen";
  static constexpr int POPUP_WIDTH = 340, POPUP_MIN_HEIGHT = 50;
  static constexpr int REST_MS = 500, SCROLL_STEP_MS = 27, SCROLL_PIXELS = 32, SCROLL_CAP = 128, BUTTON_SCROLL = 512;
  static constexpr int LEAVE_HOTKEY = 43;
  static constexpr int LEAVE_COMMAND = 6099;

  // player: the shown player (its civilisation and progress) or none; civilization: without
  // a player, the one to show (below 1: 1). `error` is set when the screen cannot be made.
  VorskTechHelpScreen(panel* owner, KVO_Player* player, int civilization);
  ~VorskTechHelpScreen() override;

  int show_civilization();
  // Moves the content by d pixels within its range; the distance actually moved.
  int scroll_by(int d);
  void place_controls();
  // Shows the help of the picture under the screen point; false when there is none.
  bool show_popup(int x, int y);
  void hide_popup();
  // Selects civilisation c (from the list): remade for the shown player when it is the
  // player's own, else shown open.
  bool select_civilization(int c);
  // The way out: resume a game alone (unless it was paused before) when `resume`, make
  // the owner current and destroy this screen.
  void leave(bool resume);

  void draw() override;
  intptr_t handle_message(ui::Window_Ref window, unsigned message, uintptr_t wparam, intptr_t lparam) override;
  int handle_idle() override;
  int handle_user_command(uintptr_t wparam, intptr_t lparam) override;
  int handle_mouse_down(int button, int x, int y, int control, int shift) override;
  int handle_mouse_move(int x, int y, int control, int shift) override;
  int key_down_action(int key, intptr_t lparam, int alt, int control, int shift) override;
  intptr_t action(panel* from, int code, intptr_t value1, intptr_t value2) override;

  // Steps of the key and edge scrolling: the pixels for the time since the last step.
  static int scroll_step(uint32_t elapsed_ms);
  // The icon set (1 to 6) a civilisation's pictures come from: the six sets repeat for the
  // civilisations after them; none (below 1) takes the first.
  static int icon_set(int civilization);
  // A picture's tile and icon in its state with the tile's top left at the screen point;
  // the render area is locked.
  void draw_picture_at(const tech_help::Node& n, int sx, int sy);
  // Content x to screen x and back.
  int to_screen_x(int content_x) const { return content_x + scroll_x + x; }
  int to_screen_y(int content_y) const { return content_y + scroll_y + y; }

  panel* owner = nullptr;
  KVO_Player* player = nullptr;
  int civilization = 1;
  std::unique_ptr<VORSK_Tech_Tree> tree;
  tech_help::Layout layout;
  tech_help::Metrics metrics;
  int scroll_x = 0, scroll_y = 0;
  int view_width = 0, view_height = 0;
  int current_age = -1;
  int art_frame = 2;
  bool was_paused = false;
  bool close_asked = false;
  float saved_view_x = -1, saved_view_y = -1;

  // Scrolling and hover state.
  bool key_scrolling = false, edge_scrolling = false;
  uint32_t last_key_step = 0, last_edge_step = 0;
  int hover_state = 0;
  uint32_t rest_start = 0;
  int last_pointer_x = -1, last_pointer_y = -1;
  bool popup_shown = false, highlight = false;
  tech_help::Node_Ref highlighted, popup_node;

  // The next draw: 0 the whole panel, 1 a step (the picture moved by the step distance
  // towards the right, direction 1, or the left, direction 2, and only the strip it
  // uncovered drawn). The area the screen's own last paint drew.
  int redraw_mode = 0, step_distance = 0, step_direction = 0;
  ui::Rect last_drawn{};
  // What lies under the close and scroll buttons, saved before they are drawn over it, so a
  // step moves the picture without them.
  static constexpr const char* UNDER_NAMES[3] = {"Close Button Main", "Scroll Left Button Main",
                                                 "Scroll Right Button Main"};
  std::array<std::unique_ptr<KVO_Draw_Area>, 3> under{};
  std::array<ui::Rect, 3> under_rect{};
  bool under_saved = false;

  pnl_btn* close_button = nullptr;
  pnl_btn* scroll_left = nullptr;
  pnl_btn* scroll_right = nullptr;
  std::array<pnl_txt*, 4 * tech_help::BANDS> age_labels{};   // per age: left 1, left 2, right 1, right 2
  std::array<pnl_txt*, 4> legend{};
  std::array<pnl_txt*, 2> tagged{};
  pnl_txt* description = nullptr;
  pnl_txt* civ_label = nullptr;
  pnl_drop* civ_list = nullptr;
  VorskPopUpHelp* popup = nullptr;

 private:
  bool build();
  bool make_tree(int civ, bool for_player);
  void draw_background_art(const ui::Rect& view);
  void draw_node_picture(const tech_help::Node& n);
  void draw_lines();
  void draw_highlight();
  void frame_node(const tech_help::Node& n);
  void connect(const tech_help::Node& upper, const tech_help::Node& lower);
  // After a scroll that moved by `moved` in the direction (1 or 2): a full redraw, or, for a
  // key or edge step without the pop-up, a step.
  void after_scroll(bool full, int moved, int direction);
  void save_under_buttons();
  void restore_under_buttons();
  void shift_picture(int distance, int direction);
  void key_scroll();
  void edge_scroll();
  void hover();
  bool game_window_in_front() const;
  std::string text_of(int id) const;

  struct Resolution {
    int legend_x, legend_y, legend_step, legend4_dx, legend4_dy;
    int tagged_x, tagged_y, tagged_w, tagged_h, tagged_dx;
    int desc_x, desc_y, desc_w, desc_h;
    int label_x, label_y, list_x, list_y;
    int age_left_x, age_right_x, age_dy;
  } res{};

  std::array<KVO_Shape*, 6> building_icons{}, unit_icons{}, research_icons{};
  KVO_Shape* tiles = nullptr;
  KVO_Shape* back = nullptr;
  KVO_Shape* ages_art = nullptr;
  KVO_Shape* ttx = nullptr;
  KVO_Shape* list_tile = nullptr;
  KVO_Shape* arrows = nullptr;
  ui::Font_Ref label_font = nullptr;
  int label_line_height = 12;
  int back_width = 150;
  std::array<uint8_t, 5> type_fill{}, band_fill{};
  uint8_t line_colour = 135, highlight_colour = 36;
  bool drawing_labels = false;
};

// Opens the screen over the Game Screen for the current player, pausing a game alone
// first. False (and the game resumed) when it cannot be made.
bool open_tech_tree_screen(panel* game_screen);
