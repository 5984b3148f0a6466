// The text panel: a list of lines with optional second column, own colours and font
// tags; alignment, word wrap, shadow styles, backgrounds, progress bar, bevel and an
// attached scroll bar. Word wrap and help tags live in pnl_txt_wrap.cpp.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "ui/panel.h"

// Declares a panel that holds its text as a vector of owned line records, with scroll and
// selection counters, four fonts and the appearance settings kept beside it. Text comes in through
// the setup, set_text and append or insert calls; tagged text is first expanded into plain
// characters plus a list of font changes. Word wrapping cuts one text into several records through
// the virtual insert_line and gives each its own slice of the font changes. Line indexes start at
// 0, and current_line is -1 until a line becomes current.
class KVO_Shape;
class pnl_scbr;

namespace ui {
class Text_Context;
}

// A font change: `position` is the index (in characters) of the last character drawn in
// the font before the change; -1: the change applies from the first character.
struct text_tag {
  // Counts characters, not bytes, so a double-byte character is one step. With position 2 and font
  // 1, "abcdef" shows abc in the old font and def in bold.
  int32_t position = 0;
  // The values combine as bits, 1 for bold and 2 for italic, which lets expand_help_tags toggle
  // either one with an exclusive or.
  int32_t font = 0;   // 0 regular, 1 bold, 2 italic, 3 bold italic
  bool operator==(const text_tag&) const = default;
};
using text_tag_list = std::vector<text_tag>;

// The unique_ptr member makes a line movable but not copyable. The panel holds lines by pointer,
// so a line keeps its address while the vector grows.
struct text_line {
  std::string text;
  std::string second;
  // Tells a line without a second column from one whose second text is empty, which the string
  // alone cannot show.
  bool has_second = false;
  int32_t id = 0;
  // Positions count from this line's own first character, not from the text it was wrapped out of.
  // Null stands for no font changes.
  std::unique_ptr<text_tag_list> tags;
  int32_t own_colours = 0;
  ui::Rgb colour = 0, shadow = 0, highlight = 0, highlight_shadow = 0;
  uint8_t disabled = 0;
  int32_t data = -1;
};

class pnl_txt : public panel {
 public:
  // The fields have initial values in their declarations, so a panel is in a defined state before
  // any setup overload runs: no lines and no current line.
  pnl_txt();
  ~pnl_txt() override;

  using panel::setup;
  // The using-declaration above keeps the base overloads callable; without it these declarations
  // would hide them. The fonts parameter is really a pointer, so the compiler does not check that
  // the caller passes four entries.
  int setup(KVO_Draw_Area* area, panel* parent, int x, int y, int width, int height, ui::Font_Ref fonts[4],
            int average_width, int line_height, const char* picture, int background_mode,
            uint8_t background_colour, int bevel_type, uint8_t bevel_colour, int max_line_length,
            const char* text);
  int setup_lines(KVO_Draw_Area* area, panel* parent, int x, int y, int width, int height,
                  ui::Font_Ref fonts[4], int average_width, int line_height, const char* picture,
                  int background_mode, uint8_t background_colour, int bevel_type, uint8_t bevel_colour,
                  int max_line_length, const char* const* lines, int count);
  int setup_one_font(KVO_Draw_Area* area, panel* parent, int x, int y, int width, int height,
                     ui::Font_Ref font, int average_width, int line_height, const char* picture,
                     int background_mode, uint8_t background_colour, int bevel_type, uint8_t bevel_colour,
                     int max_line_length, const char* text);
  int setup_lines_one_font(KVO_Draw_Area* area, panel* parent, int x, int y, int width, int height,
                           ui::Font_Ref font, int average_width, int line_height, const char* picture,
                           int background_mode, uint8_t background_colour, int bevel_type,
                           uint8_t bevel_colour, int max_line_length, const char* const* lines, int count);

  void set_rect(int x, int y, int width, int height) override;
  void set_active(int flag) override;
  void draw() override;
  int mouse_wheel_action(unsigned message, uintptr_t wparam, intptr_t lparam) override;
  int mouse_left_down_action(int x, int y, int control, int shift) override;
  int key_down_action(int key, intptr_t lparam, int alt, int control, int shift) override;
  intptr_t action(panel* from, int code, intptr_t value1, intptr_t value2) override;

  virtual void set_text_lines(const char* const* lines, int count);
  virtual void set_text_by_id(int string_id);
  // Takes ownership of the tags. The default argument is chosen by the static type of the caller's
  // pointer, so an override with a different default would behave differently through a base
  // pointer.
  virtual void set_text(const char* text, std::unique_ptr<text_tag_list> tags = nullptr);
  virtual void set_text_lines2(const char* const* lines, int count, int, int);
  virtual void set_tagged_text_by_id(int string_id, int object_index, int mode);
  virtual void set_tagged_text(const char* text, int object_index, int mode);
  virtual void set_bevel(int style, uint8_t c1, uint8_t c2, uint8_t c3, uint8_t c4, uint8_t c5, uint8_t c6);
  // Changes the style alone; the six stored bevel colours stay as they are.
  virtual void set_draw_bevel(int style) { bevel_style = style; }
  virtual void draw_line(ui::Text_Context& dc, int row, int line, bool highlighted);
  // Word wrap adds its pieces through this method, so overrides see them too. When appending it
  // passes line_count as the index, so each insertion has to raise line_count, or the pieces would
  // land at one index and lose their order.
  virtual int insert_line(int index, const char* text, const char* second, int id,
                          std::unique_ptr<text_tag_list> tags);
  virtual const char* get_line_text(int index);
  virtual void clear_lines();

  // Appearance.
  void set_font_by_index(int n);
  void set_fonts(ui::Font_Ref fonts[4], int average_width, int line_height);
  void set_alignment(int vertical, int horizontal);
  void set_column2_alignment(int code);
  void set_column2_offset(int offset);
  void set_word_wrap(int flag);
  void set_text_style(int style);
  // On: words in a tagged font (bold, italic) are drawn in the shadow colour, so they stand
  // out on a background where no shadow is drawn.
  void set_alternate_colour(int flag) { alternate_colour = flag; }
  void set_highlight_text_style(int style);
  void set_text_color(ui::Rgb colour, ui::Rgb shadow);
  void set_highlight_text_color(ui::Rgb colour, ui::Rgb shadow);
  // Only stores the values; nothing is redrawn here.
  void set_background(int mode, uint8_t colour) {
    background_mode = mode;
    background_colour = colour;
  }
  void set_picture(const char* name, int resource_id);
  void set_bevel_type(int type, uint8_t colour);
  void set_line_colors(int line, ui::Rgb colour, ui::Rgb shadow, ui::Rgb highlight, ui::Rgb highlight_shadow);
  void set_wrap_with_bold_font(int flag);
  void set_progress_bar(int length, uint8_t fill_colour);
  void set_progress(int pixels);
  void set_percentage(float percent);
  // Only stores the flag; lines already in the list keep their order.
  void set_sorted(int flag) { sorted = flag; }
  void set_max_line_length(int n) { max_line_length = int16_t(n); }

  // Lines.
  int append_line(const char* text, int id = 0, std::unique_ptr<text_tag_list> tags = nullptr);
  int append_line2(const char* text, const char* second, int id);
  int append_line_by_id(int string_id, int id);
  int insert_line_at(int index, const char* text, int id, std::unique_ptr<text_tag_list> tags = nullptr);
  int insert_line_by_id(int index, int string_id, int id);
  int replace_line(int index, const char* text, const char* second, int id);
  int delete_line(int index);
  int get_line_count() const { return line_count; }
  int get_visible_line_count() const { return visible_line_count; }
  int get_current_line() const { return current_line; }
  // Tests the count first, so an empty list gives -1 whatever current_line still holds.
  int get_selected_line() const { return line_count ? current_line : -1; }
  // Passes current_line on unchecked, and that starts at -1, so get_line_text and its overrides
  // have to accept an index outside the list.
  const char* get_current_text() { return get_line_text(current_line); }
  int get_line_id(int index) const;
  int get_current_line_id() const { return get_line_id(current_line); }
  int find_line_by_id(int id) const;
  int find_line_by_text(const char* text) const;
  bool get_line_info(int index, const char** text, const text_tag_list** tags, ui::Rgb* colour,
                     ui::Rgb* shadow, bool highlighted) const;
  int get_line_data(int index) const;
  void set_line_data(int index, int value);
  int get_line_enabled(int index) const;
  void set_line_disabled(int index, int flag);
  const char* get_line_second_text(int index) const;

  void set_current_line(int index);
  void select_line_by_text(const char* text);
  int select_line_by_id(int id);
  // Stored in 16 bits without a range check: 40000 would become -25536.
  void set_top_line(int index) { top_line = int16_t(index); }
  void set_last_visible_line(int index) { last_visible_line = int16_t(index); }
  int get_top_line() const { return top_line; }
  int get_last_visible_line() const { return last_visible_line; }

  void update_layout(int update_scroll_bar);
  void scroll(int mode, int amount, int update_scroll_bar);
  void set_scroll_bar(pnl_scbr* bar, int when_needed);
  int get_text_rect(ui::Rect* out);

  void force_draw();
  void draw_background();
  void draw_frame();
  void get_line_rect(ui::Text_Context& dc, int row, int line, ui::Rect* out, int* caret_x, bool second);

  // Word wrap and tags.
  std::unique_ptr<text_tag_list> expand_help_tags(const char* text, std::string& out, int object_index,
                                                  int mode);
  // Returns 0 when no drawing context is available for measuring, with nothing inserted. Empty or
  // null text returns 1 but adds no line either.
  int word_wrap_append(const char* text, const text_tag_list* tags, int insert_from_top);
  static std::unique_ptr<text_tag_list> slice_tags(const char* full_text, const char* line_start,
                                                   int line_chars, const text_tag_list* tags, int offset);

  // Fields.
  std::vector<std::unique_ptr<text_line>> lines;
  // Kept separately from lines.size(), so code that adds or removes lines must update both. Its 16
  // bits limit it to 32767 lines.
  int16_t line_count = 0;
  int16_t visible_line_count = 1;
  int16_t top_line = 0;
  int16_t last_visible_line = -1;
  int16_t current_line = -1;
  int16_t caret_column = 0;
  // Entries follow the numbering of text_tag::font; word wrap measures with entry 0, or with entry
  // 1 when asked to use bold.
  std::array<ui::Font_Ref, 4> fonts{};
  int32_t average_char_width = 0;
  int32_t line_height = 0;
  int32_t vertical_alignment = 0;
  int32_t horizontal_alignment = 0;
  int32_t column2_alignment = 7;
  // word_wrap_append does not look at this flag; the choice to wrap is made by its caller.
  int32_t word_wrap = 0;
  int32_t text_style = 2;
  int32_t alternate_colour = 0;
  int32_t highlight_text_style = 2;
  ui::Rgb text_colour = ui::make_rgb(255, 255, 255);
  ui::Rgb shadow_colour = 0;
  ui::Rgb highlight_colour = ui::make_rgb(255, 255, 0);
  ui::Rgb highlight_shadow_colour = 0;
  // May be null, so test it before use, as word_wrap_append does.
  pnl_scbr* scroll_bar = nullptr;
  int32_t scroll_bar_when_needed = 0;
  int16_t max_line_length = 0;
  int32_t line_pitch = 2;
  KVO_Shape* background_picture = nullptr;
  int16_t tile_width = 0, tile_height = 0;
  int32_t background_mode = 0;
  uint8_t background_colour = 0;
  uint8_t progress_fill_colour = 0;
  int32_t progress_length = 0;
  int32_t progress_filled = 0;
  uint8_t bevel_colour = 0;
  int32_t sorted = 0;
  int32_t column2_offset = 0;
  // Word wrap uses this less scroll_bar_width, instead of the current width, when a bar is
  // attached that shows only when needed. The line breaks then leave room for the bar.
  int32_t full_width = 0;
  int32_t scroll_bar_width = 0;
  int32_t narrowed = 0;
  int32_t bevel_style = 0;
  std::array<uint8_t, 6> bevel_colours{};
  bool has_column1_region = false;
  ui::Rect column1_region{};
  int32_t bevel_margin = 0;
  int32_t line_margin = 0;
  // Makes word wrap measure tagged text entirely in bold, so that a line with bold words does not
  // outgrow the panel.
  int32_t wrap_with_bold_font = 0;

 protected:
  // Gives null for an index outside the list. The sign is tested before the cast, because -1 as
  // size_t would be a huge index. The pointer is borrowed and ends with the line.
  text_line* line_at(int index) const {
    return index >= 0 && index < int(lines.size()) ? lines[size_t(index)].get() : nullptr;
  }
  void draw_styled(ui::Text_Context& dc, int x, int y, std::string_view text, ui::Rgb c, ui::Rgb s, int style);
  void draw_lines(const char* tag);
};
