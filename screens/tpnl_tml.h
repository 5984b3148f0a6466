// The timeline of a finished game: every player a coloured band over game time, stacked
// from the top of the plot, as tall in each pixel column as the player's share of the
// column's total; the two parts of a band are the two components of the history samples.
// Events of the histories are marked with icons, time marks under the plot give the
// column total and the game time, a legend explains the icons and labels name the players.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/panel.h"

class KVO_Player;
class KVO_Shape;
class pnl_txt;

class tpnl_tml : public panel {
 public:
  struct Font {
    ui::Font_Ref font = nullptr;
    int width = 0, height = 0;
  };
  struct Band {
    int x = -1, y = -1, height = -1, first = -1, second = -1;
  };
  struct Event_Copy {
    uint8_t kind = 0;
    int32_t sample = 0;
    uint32_t world_time = 0;
    float first = 0, second = 0, last = 0;
  };
  // One player's part of one pixel column.
  struct Column_Record {
    int sample = -1, column = -1, column_total = 0;
    int player = -1, player_total = 0, component1 = 0, component2 = 0;
    Band band;
    std::vector<Event_Copy> events;
  };
  struct Marker {
    Event_Copy event;
    int sample = 0;
    int x = 0, y = 0, height = 0;   // of the band it marks
    uint8_t civilization = 0, player = 0;
    int column_total = 0;
    int icon_x = 0, icon_y = 0;
    std::string number_text, time_text;   // of a time mark
    bool placed = false;
  };
  static constexpr int LEGEND_PAIRS = 10;
  static constexpr int PLAYER_PAIRS = 8;
  static constexpr uint8_t TIME_MARK = 3;

  tpnl_tml();
  ~tpnl_tml() override;

  using panel::setup;

  // Fonts: 1 the axis texts (its width centres the time marks), 2 the time-mark texts (its
  // height places kind-9 icons). 1, or 0 when a label could not be made.
  int setup(KVO_Draw_Area* render_area, panel* parent, int x, int y, int width, int height,
            const std::array<Font, 4>& fonts, const char* background, const char* icons, int fill, uint8_t fill_colour,
            int border, uint8_t border_colour);
  void set_border(int style, const std::array<uint8_t, 6>& bevel);
  int set_background(const char* name, int resource_id);
  int set_event_icons(const char* name, int resource_id);
  void rebuild();
  void draw() override;

  // The palette index of a player's colour in a shade (0 the first, 1 the second).
  uint8_t get_player_color(int player, int shade) const;
  // A band height j pixels into a column d pixels wide, on the way to the next column's.
  static float interpolate(int h0, int h1, int d, int j);

  // Plot geometry, set by every rebuild.
  int plot_left = 0, plot_top = 0, plot_width = 0, plot_height = 0;
  int axis_width = 0, axis_height = 0;
  float pixels_per_sample = 1.0f;
  int column_count = 0, samples_to_drop = 0;
  float drop_ratio = 0;
  int label_interval = 12;
  int players = 0;
  int has_data = 1;   // cleared by a rebuild that finds no sample, never set again
  // Player p's record of column c is at c + (p - 1) x column_count.
  std::vector<Column_Record> records;
  std::vector<Marker> markers;
  std::array<pnl_txt*, 2 * LEGEND_PAIRS> legend{};       // top row, bottom row of each pair
  std::array<pnl_txt*, 2 * PLAYER_PAIRS> player_labels{};   // civilisation, name of each pair
  std::array<Font, 4> fonts{};
  KVO_Shape* background = nullptr;
  int background_width = 16, background_height = 16;
  KVO_Shape* icons = nullptr;
  int icon_width = 0, icon_height = 0;
  int fill_flag = 0;
  uint8_t fill_colour = 255, border_colour = 0;
  int border_flag = 0, border_style = 0;
  std::array<uint8_t, 6> bevel{};
  uint8_t black = 0, white = 255, grey = 0;
  ui::Rgb axis_text_colour = 0xFFFFFF;

  Column_Record& record(int player, int column) { return records[size_t(column + (player - 1) * column_count)]; }

 private:
  bool make_label(pnl_txt** out, ui::Rgb colour, ui::Rgb shadow, bool shown, const char* text);
  void build_columns();
  void compute_band_heights(int column, int x);
  void collect_markers();
  void set_marker_text(Marker& m) const;
  void place_marker(Marker& m) const;
  void create_player_labels();
  void draw_background();
  void draw_border();
  void draw_axis();
  void draw_bands();
  void draw_events();
  void draw_legend();
  KVO_Player* player_of(int n) const;
};

// A panel border of style 1 (an outline) or 2 to 7 (bevels one to three pixels wide, raised
// or sunk) in the six bevel colours, outer to inner; any other style draws nothing.
void draw_border_style(KVO_Draw_Area* area, const ui::Rect& r, int style, const std::array<uint8_t, 6>& bevel,
                       uint8_t outline);

// Makes, sets up and rebuilds a timeline over the owner's render area with the application
// fonts of these ids (13 for any below 0). Null when it could not be set up.
tpnl_tml* create_timeline_panel(panel* parent, int x, int y, int width, int height, const std::array<int, 4>& font_ids);
