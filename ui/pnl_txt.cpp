// Text panel: lines, layout and scrolling, line rectangles, the four shadow styles,
// backgrounds, progress bar and frames.
#include "ui/pnl_txt.h"

#include <cctype>
#include <cstring>

#include "platform/text_compare.h"
#include "ui/pnl_scbr.h"
#include "ui/render_area.h"
#include "ui/text_code_page.h"

using namespace ui;

namespace {
// Keeps a list of text lines, works out which of them fit, and draws them over a background with
// optional second column, shadow, frame and progress bar. Changes to the list go through
// insert_line or an erase and end in update_layout, which clamps the top and current line and
// brings an attached scroll bar up to date. Keys, the wheel and the scroll bar just move top_line
// and leave the limits to update_layout. Drawing runs background, then text, then frame, and
// get_line_rect places each line from its row below top_line.
const char empty_text[] = "";

}  // namespace

pnl_txt::pnl_txt() {
  kind = PANEL_TEXT;
  mouse_actions = 0;
}

pnl_txt::~pnl_txt() {
  // The lines and the background shape are owned and go here; an attached scroll bar is borrowed
  // and stays alive.
  lines.clear();
  line_count = 0;
  if (background_picture) shape_free(background_picture);
  background_picture = nullptr;
}

int pnl_txt::setup(KVO_Draw_Area* area, panel* parent_panel, int px, int py, int w, int h, Font_Ref f[4],
                   int avg, int lh, const char* picture, int bg_mode, uint8_t bg_colour, int bevel_type,
                   uint8_t bevel_c, int max_len, const char* text) {
  if (!panel::setup(area, parent_panel, px, py, w, h, 0)) return 0;
  background_mode = bg_mode;
  background_colour = bg_colour;
  bevel_style = bevel_type ? 1 : 0;
  bevel_colour = bevel_c;
  // The length limit is set before the text, because insert_line cuts lines to it as they are
  // added.
  max_line_length = int16_t(max_len);
  set_text(text);
  for (int i = 0; i < 4; ++i) fonts[size_t(i)] = f ? f[i] : nullptr;
  average_char_width = avg;
  line_height = lh;
  // The first layout ran while the text was added, before these fonts and the line height were
  // stored, so it is repeated with the real height.
  update_layout(1);
  vertical_alignment = horizontal_alignment = 0;
  set_redraw(1);
  set_picture(picture, -1);
  return 1;
}

int pnl_txt::setup_lines(KVO_Draw_Area* area, panel* parent_panel, int px, int py, int w, int h,
                         Font_Ref f[4], int avg, int lh, const char* picture, int bg_mode, uint8_t bg_colour,
                         int bevel_type, uint8_t bevel_c, int max_len, const char* const* text_lines,
                         int count) {
  if (!panel::setup(area, parent_panel, px, py, w, h, 0)) return 0;
  background_mode = bg_mode;
  background_colour = bg_colour;
  bevel_style = bevel_type ? 1 : 0;
  bevel_colour = bevel_c;
  max_line_length = int16_t(max_len);
  set_text_lines(text_lines, count);
  for (int i = 0; i < 4; ++i) fonts[size_t(i)] = f ? f[i] : nullptr;
  average_char_width = avg;
  line_height = lh;
  update_layout(1);
  // Lists start at the top left: 3 is top and 1 is left in get_line_rect, whereas the plain setup
  // centres its text with 0 and 0.
  vertical_alignment = 3;
  horizontal_alignment = 1;
  set_redraw(1);
  set_picture(picture, -1);
  return 1;
}

int pnl_txt::setup_one_font(KVO_Draw_Area* area, panel* parent_panel, int px, int py, int w, int h,
                            Font_Ref f, int avg, int lh, const char* picture, int bg_mode,
                            uint8_t bg_colour, int bevel_type, uint8_t bevel_c, int max_len,
                            const char* text) {
  Font_Ref four[4] = {f, f, f, f};
  return setup(area, parent_panel, px, py, w, h, four, avg, lh, picture, bg_mode, bg_colour, bevel_type,
               bevel_c, max_len, text);
}

int pnl_txt::setup_lines_one_font(KVO_Draw_Area* area, panel* parent_panel, int px, int py, int w, int h,
                                  Font_Ref f, int avg, int lh, const char* picture, int bg_mode,
                                  uint8_t bg_colour, int bevel_type, uint8_t bevel_c, int max_len,
                                  const char* const* text_lines, int count) {
  Font_Ref four[4] = {f, f, f, f};
  return setup_lines(area, parent_panel, px, py, w, h, four, avg, lh, picture, bg_mode, bg_colour,
                     bevel_type, bevel_c, max_len, text_lines, count);
}

// --- appearance ---

void pnl_txt::set_font_by_index(int n) {
  int avg = 0, lh = 0;
  // A negative index selects font 10. If no font is found, both metrics become 0 and update_layout
  // falls back to one visible line.
  Font_Ref f = host::get_font(n < 0 ? 10 : n, &avg, &lh);
  fonts.fill(f);
  average_char_width = f ? avg : 0;
  line_height = f ? lh : 0;
  update_layout(1);
  set_redraw(1);
}

void pnl_txt::set_fonts(Font_Ref f[4], int avg, int lh) {
  for (int i = 0; i < 4; ++i) fonts[size_t(i)] = f ? f[i] : nullptr;
  average_char_width = avg;
  line_height = lh;
  update_layout(1);
  set_redraw(1);
}

void pnl_txt::set_alignment(int v, int h) {
  vertical_alignment = v;
  horizontal_alignment = h;
  set_redraw(1);
}
void pnl_txt::set_column2_alignment(int code) {
  column2_alignment = code;
  set_redraw(1);
}
void pnl_txt::set_column2_offset(int offset) {
  column2_offset = offset;
  set_redraw(1);
}
void pnl_txt::set_word_wrap(int flag) {
  word_wrap = flag;
  set_redraw(1);
}
void pnl_txt::set_text_style(int style) {
  text_style = style;
  set_redraw(1);
}
void pnl_txt::set_highlight_text_style(int style) {
  highlight_text_style = style;
  set_redraw(1);
}
void pnl_txt::set_text_color(Rgb c, Rgb s) {
  text_colour = c;
  shadow_colour = s;
  set_redraw(1);
}
void pnl_txt::set_highlight_text_color(Rgb c, Rgb s) {
  highlight_colour = c;
  highlight_shadow_colour = s;
  set_redraw(1);
}

void pnl_txt::set_picture(const char* name, int id) {
  if (background_picture) shape_free(background_picture);
  background_picture = nullptr;
  tile_width = tile_height = 0;
  // Without a name, an id of -1 means no picture; the old one has already been released by then,
  // so this call also serves to remove it.
  if (id == -1 && (!name || !*name)) return;
  background_picture = shape_load(name, id);
  int l, t, r, b;
  if (background_picture && shape_frame_bounds(background_picture, 0, &l, &t, &r, &b)) {
    tile_width = int16_t(r - l + 1);
    tile_height = int16_t(b - t + 1);
  }
}

void pnl_txt::set_bevel_type(int type, uint8_t c) {
  bevel_style = type ? 1 : 0;
  bevel_colour = c;
  set_redraw(1);
}

void pnl_txt::set_bevel(int style, uint8_t c1, uint8_t c2, uint8_t c3, uint8_t c4, uint8_t c5, uint8_t c6) {
  bevel_colours = {c1, c2, c3, c4, c5, c6};
  bevel_style = style;
  // The margin equals the number of pixel rings the frame draws: 1 for a plain rectangle or single
  // bevel, 2 for a double and 3 for a triple. update_layout subtracts it twice from the height,
  // which may change how many lines fit.
  if (style < 1 || style > 7) bevel_margin = 0;
  else if (style == 3 || style == 6) bevel_margin = 2;
  else if (style == 4 || style == 7) bevel_margin = 3;
  else bevel_margin = 1;
  update_layout(1);
}

void pnl_txt::set_line_colors(int line, Rgb c, Rgb s, Rgb hc, Rgb hs) {
  text_line* l = line_at(line);
  if (!l) return;
  l->colour = c;
  l->shadow = s;
  l->highlight = hc;
  l->highlight_shadow = hs;
  // From here on get_line_info prefers these four colours to the panel's own.
  l->own_colours = 1;
  set_redraw(1);
}

void pnl_txt::set_wrap_with_bold_font(int flag) {
  wrap_with_bold_font = flag;
  set_redraw(1);
}

void pnl_txt::set_progress_bar(int length, uint8_t fill) {
  // The old fill is kept as a percentage, so resizing preserves progress: 50 of 100 pixels is 50
  // percent, and a new length of 60 gives 30. The length is held to width - 2, which leaves a
  // column on each side for the bar's frame.
  float p = progress_length ? float(progress_filled) / float(progress_length) * 100.0f : 0.0f;
  if (length > width - 2) length = width - 2;
  if (length < 0) length = 0;
  progress_length = length;
  progress_fill_colour = fill;
  if (length == 0) {
    progress_filled = 0;
  } else {
    if (p < 0) p = 0;
    if (p > 100) p = 100;
    progress_filled = int(p * float(length) * 0.01f + 0.49f);
  }
}

void pnl_txt::set_progress(int pixels) {
  progress_filled = pixels < 0 ? 0 : pixels > progress_length ? progress_length : pixels;
}

void pnl_txt::set_percentage(float percent) {
  if (progress_length == 0) {
    progress_filled = 0;
    return;
  }
  if (percent < 0) percent = 0;
  if (percent > 100) percent = 100;
  // Adding 0.49 before the cut rounds to about the nearest pixel: 33 percent of 50 is 16.5 and
  // gives 16, while 34 percent of 52 is 17.68 and gives 18.
  progress_filled = int(percent * float(progress_length) * 0.01f + 0.49f);
}

// --- text and lines ---

void pnl_txt::set_text(const char* text, std::unique_ptr<text_tag_list> tags) {
  ++counter;
  // An active panel is uncovered before its text changes; for an inactive one the parent is asked
  // to redraw instead.
  if (active) uncover();
  else if (parent) parent->set_redraw(1);
  clear_lines();
  if (!text) {
    // Null text leaves one empty line when a maximum length is set and no lines otherwise. An
    // empty string, in contrast, adds an empty line in both cases.
    if (max_line_length) insert_line(line_count, "", nullptr, 0, nullptr);
    return;
  }
  if (!*text) {
    insert_line(line_count, "", nullptr, 0, nullptr);
    return;
  }
  if (word_wrap || horizontal_alignment == 6) {
    // The tags are lent for the call and freed when this function returns, so word_wrap_append
    // must not keep the pointer.
    word_wrap_append(text, tags.get(), 0);
    return;
  }
  const char* p = text;
  // Each piece before a line feed becomes a line of at most 255 bytes. The rest after the last
  // line feed is added below, so a text ending in a line feed produces an empty last line.
  while (const char* lf = std::strchr(p, '\n')) {
    size_t n = size_t(lf - p);
    if (n > 255) n = 255;
    std::string piece(p, n);
    insert_line(line_count, piece.c_str(), nullptr, 0, nullptr);
    p = lf + 1;
  }
  insert_line(line_count, p, nullptr, 0, std::move(tags));
}

void pnl_txt::set_text_by_id(int id) {
  std::string buf(4096, '\0');
  host::copy_string(id, buf.data(), int(buf.size()));
  set_text(buf.c_str());
}

void pnl_txt::set_text_lines(const char* const* text_lines, int count) {
  clear_lines();
  for (int i = 0; i < count; ++i) insert_line(line_count, text_lines[i], nullptr, 0, nullptr);
  // As with null text in set_text, a panel with a maximum length keeps one empty line to work
  // with.
  if (count == 0 && max_line_length) insert_line(line_count, "", nullptr, 0, nullptr);
}

void pnl_txt::set_text_lines2(const char* const* text_lines, int count, int, int) {
  set_text_lines(text_lines, count);
}

int pnl_txt::insert_line(int index, const char* text, const char* second, int id,
                         std::unique_ptr<text_tag_list> tags) {
  auto l = std::make_unique<text_line>();
  l->text = text ? text : "";
  // The limit counts bytes, not characters, and 0 means no limit.
  if (max_line_length > 0 && l->text.size() > size_t(max_line_length)) l->text.resize(size_t(max_line_length));
  if (second) {
    l->second = second;
    l->has_second = true;
  }
  l->id = id;
  l->tags = std::move(tags);
  size_t at;
  if (lines.empty()) {
    at = 0;
  } else if (sorted) {
    at = lines.size();
    // Inserts before the first line that compares greater without regard to case, so equal texts
    // keep their order of arrival: Bee goes between bee and cat. The index argument is ignored
    // while sorting is on.
    for (size_t i = 0; i < lines.size(); ++i)
      if (platform::compare_no_case(lines[i]->text, l->text) > 0) {
        at = i;
        break;
      }
  } else {
    // An index out of range is pulled to the nearest end, so line_count as an index means append.
    at = index < 0 ? 0 : size_t(index) > lines.size() ? lines.size() : size_t(index);
  }
  lines.insert(lines.begin() + long(at), std::move(l));
  line_count = int16_t(lines.size());
  update_layout(1);
  set_redraw(1);
  return 1;
}

int pnl_txt::append_line(const char* text, int id, std::unique_ptr<text_tag_list> tags) {
  return insert_line(line_count, text, nullptr, id, std::move(tags));
}
int pnl_txt::append_line2(const char* text, const char* second, int id) {
  return insert_line(line_count, text, second, id, nullptr);
}
int pnl_txt::append_line_by_id(int string_id, int id) {
  char buf[256];
  host::copy_string(string_id, buf, sizeof buf);
  return insert_line(line_count, buf, nullptr, id, nullptr);
}
int pnl_txt::insert_line_at(int index, const char* text, int id, std::unique_ptr<text_tag_list> tags) {
  return insert_line(index, text, nullptr, id, std::move(tags));
}
int pnl_txt::insert_line_by_id(int index, int string_id, int id) {
  char buf[256];
  host::copy_string(string_id, buf, sizeof buf);
  return insert_line(index, buf, nullptr, id, nullptr);
}

int pnl_txt::replace_line(int index, const char* text, const char* second, int id) {
  if (!line_at(index)) return 0;
  int saved = sorted;
  // Sorting is suspended so that the new line really lands at index + 1 and the old one can then
  // be erased at index. Inserting first also keeps the current line: with three lines and the last
  // one current, erasing first would let update_layout pull it back to the second. It also allows
  // text to point into the line being replaced, since it is copied before the erase. Tags, own
  // colours and data of the old line are not carried over.
  sorted = 0;
  int r = insert_line(index + 1, text, second, id, nullptr);
  sorted = saved;
  if (!r) return 0;
  lines.erase(lines.begin() + index);
  line_count = int16_t(lines.size());
  update_layout(1);
  set_redraw(1);
  return 1;
}

int pnl_txt::delete_line(int index) {
  if (!line_at(index)) return 0;
  lines.erase(lines.begin() + index);
  line_count = int16_t(lines.size());
  // If the last line was current, the selection moves to the new last line. For an emptied list,
  // update_layout then turns the 0 into -1.
  if (line_count == 0) current_line = 0;
  else if (current_line >= line_count) current_line = int16_t(line_count - 1);
  update_layout(1);
  set_redraw(1);
  return 1;
}

void pnl_txt::clear_lines() {
  lines.clear();
  line_count = 0;
  // With no lines, this sets top_line to 0 and the current line to -1, so new text starts
  // unscrolled and its first line becomes current.
  update_layout(1);
  set_redraw(1);
}

const char* pnl_txt::get_line_text(int index) {
  text_line* l = line_at(index);
  // A bad index gives an empty string here, but null in get_line_second_text. The pointer belongs
  // to the line and lasts until that line is changed or removed.
  return l ? l->text.c_str() : empty_text;
}

const char* pnl_txt::get_line_second_text(int index) const {
  text_line* l = line_at(index);
  return l && l->has_second ? l->second.c_str() : nullptr;
}

int pnl_txt::get_line_id(int index) const {
  text_line* l = line_at(index);
  return l ? l->id : -1;
}

int pnl_txt::find_line_by_id(int id) const {
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i]->id == id) return int(i);
  return -1;
}

int pnl_txt::find_line_by_text(const char* text) const {
  if (!text) return -1;
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i]->text == text) return int(i);
  return -1;
}

bool pnl_txt::get_line_info(int index, const char** text, const text_tag_list** tags, Rgb* c, Rgb* s,
                            bool highlighted) const {
  text_line* l = line_at(index);
  if (!l) {
    if (text) *text = nullptr;
    if (tags) *tags = nullptr;
    return false;
  }
  if (text) *text = l->text.c_str();
  if (tags) *tags = l->tags.get();
  // Without own colours c and s stay untouched, so the caller must fill in its defaults first, as
  // draw_line does.
  if (l->own_colours) {
    if (c) *c = highlighted ? l->highlight : l->colour;
    if (s) *s = highlighted ? l->highlight_shadow : l->shadow;
  }
  return true;
}

int pnl_txt::get_line_data(int index) const {
  text_line* l = line_at(index);
  // A missing line gives -1, which cannot be told apart from a stored -1.
  return l ? l->data : -1;
}

void pnl_txt::set_line_data(int index, int value) {
  if (text_line* l = line_at(index)) l->data = value;
  set_redraw(1);
}

int pnl_txt::get_line_enabled(int index) const {
  text_line* l = line_at(index);
  // Returns the disabled flag, so 1 means disabled; a missing line also counts as disabled.
  return l ? l->disabled : 1;
}

void pnl_txt::set_line_disabled(int index, int flag) {
  if (text_line* l = line_at(index)) l->disabled = uint8_t(flag ? 1 : 0);
  set_redraw(1);
}

void pnl_txt::set_current_line(int index) {
  current_line = int16_t(index);
  // No check is needed before this, because update_layout pulls an index out of range to the
  // nearest line.
  update_layout(1);
}

void pnl_txt::select_line_by_text(const char* text) {
  int i = find_line_by_text(text);
  if (i >= 0) current_line = int16_t(i);
  update_layout(1);
}

int pnl_txt::select_line_by_id(int id) {
  int i = find_line_by_id(id);
  // An unknown id leaves the selection as it was and -1 is returned.
  if (i >= 0) current_line = int16_t(i);
  update_layout(1);
  set_redraw(1);
  return i;
}

// --- layout and scrolling ---

void pnl_txt::update_layout(int update_sb) {
  line_pitch = line_height + 2;
  if (line_height == 0) {
    visible_line_count = 1;
  } else {
    // This row height must agree with P in get_line_rect, or lines would be counted that do not
    // fit. With line height 14, panel height 100 and bevel margin 2, no line margin gives 96 / 16
    // = 6 lines, and a margin of 2 gives 96 / 19 = 5.
    int d = line_margin == 0 ? line_height + 2 : line_height + 2 * line_margin + 1;
    int v = (height - 2 * bevel_margin) / d;
    visible_line_count = int16_t(v < 1 ? 1 : v);
  }
  const int count = line_count, vis = visible_line_count;
  int top = top_line;
  // Keeps the last page full: with 10 lines and 4 visible, a top of 8 becomes 6 and the last
  // visible line is 9. If all lines fit, the top ends at 0. With no lines, the last visible and
  // the current line end at -1.
  if (top >= count) top = count - 1;
  if (count - top < vis) top = count - vis;
  if (top < 0) top = 0;
  top_line = int16_t(top);
  int last = top + vis - 1;
  if (last < 0) last = 0;
  if (last >= count) last = count - 1;
  last_visible_line = int16_t(last);
  int cur = current_line;
  if (cur < 0) cur = 0;
  if (cur >= count) cur = count - 1;
  current_line = int16_t(cur);
  if (scroll_bar) {
    // The range counts the possible top lines: 10 lines with 4 visible give 7, from 0 to 6.
    // update_sb is 0 while the bar's thumb is being dragged, so that the thumb is not snapped away
    // from the pointer.
    if (update_sb) scroll_bar->set_range(count - vis + 1, top_line);
    if (scroll_bar_when_needed) {
      if (count > vis && !narrowed) {
        // Calls the base version on purpose: this class's set_rect would store the narrowed width
        // as full_width and enter update_layout again. The line count per page depends on the
        // height alone, so it stays valid.
        panel::set_rect(x, y, full_width - scroll_bar_width, height);
        narrowed = 1;
        if (active) scroll_bar->set_active(1);
      } else if (count <= vis && narrowed) {
        panel::set_rect(x, y, full_width, height);
        narrowed = 0;
        if (active) scroll_bar->set_active(0);
      }
    }
  }
}

void pnl_txt::scroll(int mode, int amount, int update_sb) {
  switch (mode) {
    case 0: top_line = int16_t(top_line + amount); break;
    case 1: top_line = int16_t(amount); break;
    case 2: top_line = int16_t(top_line + 1); break;
    case 3: top_line = int16_t(top_line - 1); break;
    // Paging moves by one line less than a page, so one line of the old page stays in view. The
    // result may lie out of range until update_layout clamps it.
    case 4: top_line = int16_t(top_line + visible_line_count - 1); break;
    case 5: top_line = int16_t(top_line - (visible_line_count - 1)); break;
    case 6: top_line = 0; break;
    // Overshoots on purpose; update_layout pulls it back to the last full page.
    case 7: top_line = int16_t(line_count - 1); break;
    default: break;
  }
  update_layout(update_sb);
  set_redraw(1);
}

intptr_t pnl_txt::action(panel* from, int code, intptr_t v1, intptr_t v2) {
  if (from && from == scroll_bar) {
    // These are the codes pnl_scbr::scroll sends: line back, line on, page back, page on, and an
    // absolute position. The others, such as the 5 sent on release, go to the base panel.
    switch (code) {
      case 0: top_line = int16_t(top_line - 1); update_layout(1); break;
      case 1: top_line = int16_t(top_line + 1); update_layout(1); break;
      case 2: top_line = int16_t(top_line - (visible_line_count - 1)); update_layout(1); break;
      case 3: top_line = int16_t(top_line + visible_line_count - 1); update_layout(1); break;
      case 4: top_line = int16_t(v1); update_layout(0); break;
      default: return panel::action(from, code, v1, v2);
    }
    set_redraw(1);
    return 1;
  }
  return panel::action(from, code, v1, v2);
}

void pnl_txt::set_rect(int px, int py, int w, int h) {
  panel::set_rect(px, py, w, h);
  // Records the requested width before any narrowing. The bar starts hidden and the panel at full
  // width; the update_layout call below narrows the panel and shows the bar again if the lines
  // overflow.
  full_width = w;
  if (scroll_bar && scroll_bar_when_needed) {
    scroll_bar->set_active(0);
    narrowed = 0;
    int ox = 0, oy = 0;
    if (scroll_bar->parent) {
      ox = scroll_bar->parent->rect.left;
      oy = scroll_bar->parent->rect.top;
    }
    // The bar is placed at the right edge, relative to its own parent. With px 100, width 200, bar
    // width 20 and a parent starting at 50, its x is 230.
    scroll_bar->set_fixed_position(px + full_width - scroll_bar_width - ox, py - oy, scroll_bar_width, h);
  }
  update_layout(1);
  if (column2_offset) {
    has_column1_region = false;
    if (clip_non_empty) {
      column1_region = clip_rect;
      // The first column is clipped 10 pixels before the second begins, so long text cannot run
      // into it.
      int limit = rect.left + column2_offset - 10;
      if (limit < column1_region.right) column1_region.right = limit;
      has_column1_region = true;
    }
  }
}

void pnl_txt::set_active(int flag) {
  panel::set_active(flag);
  // An automatic bar comes back with the panel only if the lines overflowed, which narrowed
  // records.
  if (scroll_bar && scroll_bar_when_needed) scroll_bar->set_active(active && narrowed ? 1 : 0);
}

void pnl_txt::set_scroll_bar(pnl_scbr* bar, int when_needed) {
  scroll_bar = bar;
  scroll_bar_when_needed = when_needed;
  if (bar) {
    scroll_bar_width = bar->width;
    // Passing full_width rather than width keeps a panel that is already narrowed from losing the
    // bar's width a second time.
    set_rect(x, y, full_width ? full_width : width, height);
  }
}

int pnl_txt::key_down_action(int key, intptr_t lparam, int alt, int control, int shift) {
  bool pass = false;
  switch (key) {
    case VK_PRIOR: top_line = int16_t(top_line - (visible_line_count - 1)); pass = true; break;
    case VK_NEXT: top_line = int16_t(top_line + visible_line_count - 1); pass = true; break;
    case VK_UP: top_line = int16_t(top_line - 1); pass = true; break;
    case VK_DOWN: top_line = int16_t(top_line + 1); pass = true; break;
    case VK_HOME:
      top_line = 0;
      update_layout(1);
      set_redraw(1);
      return 1;
    case VK_END: scroll(7, 0, 1); return 1;
    default: return 0;
  }
  update_layout(1);
  set_redraw(1);
  // After moving, the arrow and page keys are also offered to the parent if this panel is a tab
  // stop. Home and End return earlier and stay here.
  if (pass && tab_stop && parent) parent->key_down_action(key, lparam, alt, control, shift);
  return 1;
}

int pnl_txt::mouse_wheel_action(unsigned, uintptr_t wparam, intptr_t) {
  // The high word holds the signed wheel movement, so 0xFF88 reads as -120. Just the sign is used:
  // each event moves one line, whatever its size.
  int delta = int16_t((wparam >> 16) & 0xFFFF);
  if (delta == 0) return 0;
  top_line = int16_t(delta > 0 ? top_line - 1 : top_line + 1);
  update_layout(1);
  set_redraw(1);
  return 1;
}

int pnl_txt::mouse_left_down_action(int, int, int, int) {
  // The sender is this panel and not the scroll bar, so the code takes the base panel's path
  // instead of scrolling.
  action(this, 1, 0, 0);
  return 0;
}

// --- drawing ---

void pnl_txt::get_line_rect(Text_Context& dc, int row, int line, Rect* out, int* caret_x, bool second) {
  const text_line* l = line_at(line);
  std::string_view s = l ? (second ? std::string_view(l->second) : std::string_view(l->text)) : "";
  const int a = second ? column2_alignment : horizontal_alignment;
  const int W = dc.width(s);
  int C = 0;
  if (caret_column > 0) C = dc.width(s.substr(0, chars_to_bytes(s, caret_column)));
  // Matches the 5 pixel inset draw_line adds for alignments other than centred, so the caret lines
  // up with the text.
  if (a != 0 && a != 6) C += 5;
  int lx;
  // 1 is left, 2 is right, 5 is left but shifted to keep the caret in view, and the rest centre.
  // For 5, a panel 100 wide with the caret at 120 moves the text by 100 - 120 - 2 = -22. For 2,
  // the 7 covers the 5 pixel inset plus 2 free pixels at the border.
  if (a == 1) lx = x + bevel_margin;
  else if (a == 2) lx = x + width - bevel_margin - W - 7;
  else if (a == 5) lx = x + bevel_margin + ((C + 1 >= width) ? (width - C - 2) : 0);
  else lx = x + width / 2 - W / 2;
  const int P = line_margin ? line_pitch + 2 * line_margin - 1 : line_pitch;
  int ly;
  if (vertical_alignment == 3) ly = y + bevel_margin + line_margin + row * P;
  else if (vertical_alignment == 4) ly = y + height - (line_count - row) * P - bevel_margin - line_margin - 1;
  else ly = y + height / 2 - (line_count * P) / 2 + row * P;
  if (out) *out = {lx, ly, lx + W - 1, ly + line_pitch};
  if (caret_x) *caret_x = C;
}

int pnl_txt::get_text_rect(Rect* out) {
  Text_Context dc(render_area, "pnl_txt::get_text_rect");
  if (!dc.ok()) return 0;
  dc.select_font(fonts[0]);
  // Measures the first line alone, placed as row 0 whatever the scroll position.
  get_line_rect(dc, 0, 0, out, nullptr, false);
  return 1;
}

void pnl_txt::draw_styled(Text_Context& dc, int px, int py, std::string_view text, Rgb c, Rgb s, int style) {
  switch (style) {
    case 0: dc.text_out(px, py, text, c); break;
    case 1:
      // The offset copies are drawn before the one at the exact position, which must cover them.
      // Style 1 swaps the two colours of style 2, and style 3 adds a second shadow up and to the
      // right. An unknown style draws nothing.
      dc.text_out(px - 1, py + 1, text, c);
      dc.text_out(px, py, text, s);
      break;
    case 2:
      dc.text_out(px - 1, py + 1, text, s);
      dc.text_out(px, py, text, c);
      break;
    case 3:
      dc.text_out(px - 1, py + 1, text, s);
      dc.text_out(px + 1, py - 1, text, s);
      dc.text_out(px, py, text, c);
      break;
    default: break;
  }
}

void pnl_txt::draw_line(Text_Context& dc, int row, int line, bool highlighted) {
  Rgb c = highlighted ? highlight_colour : text_colour;
  Rgb s = highlighted ? highlight_shadow_colour : shadow_colour;
  const int style = highlighted ? highlight_text_style : text_style;
  const char* text = nullptr;
  const text_tag_list* tags = nullptr;
  // Replaces the panel colours loaded above when the line has its own.
  get_line_info(line, &text, &tags, &c, &s, highlighted);
  const char* second = get_line_second_text(line);
  if ((!text || !*text) && (!second || !*second)) return;
  Rect r;
  get_line_rect(dc, row, line, &r, nullptr, false);
  int px = r.left + ((horizontal_alignment != 0 && horizontal_alignment != 6) ? 5 : 0);
  const int py = r.top;
  // Taken before px moves along the tagged runs, so the second column starts at a fixed distance
  // from the line's left and not from the end of its text.
  int second_x = px + column2_offset;
  if (has_column1_region) dc.set_clip(&column1_region);
  if (text && *text) {
    std::string_view rest(text);
    int font = 0;
    auto run_colour = [&] { return alternate_colour && font != 0 ? s : c; };
    if (tags && !tags->empty()) {
      // The first tag supplies just the starting font; the mask keeps the index within the four
      // fonts.
      font = (*tags)[0].font & 3;
      dc.select_font(fonts[size_t(font)]);
      int drawn = 0;
      for (size_t i = 1; i < tags->size(); ++i) {
        // A tag's position is the last character still drawn in the previous font. With positions
        // 4 and 9 the runs are characters 0 to 4 and 5 to 9, each n = 5, and the rest follows in
        // the last tag's font.
        int n = (*tags)[i].position - drawn + 1;
        if (n > 0) {
          // Positions count characters while the string is cut in bytes, so a multi-byte character
          // must not be split.
          size_t bytes = chars_to_bytes(rest, n);
          std::string_view seg = rest.substr(0, bytes);
          draw_styled(dc, px, py, seg, run_colour(), s, style);
          px += dc.width(seg);
          rest.remove_prefix(bytes);
          drawn += n;
        }
        font = (*tags)[i].font & 3;
        dc.select_font(fonts[size_t(font)]);
      }
    }
    if (!rest.empty()) draw_styled(dc, px, py, rest, run_colour(), s, style);
    // The second column and the following lines are measured with the first font, so it is
    // selected again after a tagged run.
    dc.select_font(fonts[0]);
  }
  // 7 keeps the fixed column offset. Other values align the second text within the whole panel,
  // just as the first text is aligned.
  if (column2_alignment != 7) {
    Rect r2;
    get_line_rect(dc, row, line, &r2, nullptr, true);
    second_x = r2.left + ((column2_alignment != 0 && column2_alignment != 6) ? 5 : 0);
  }
  if (second && *second) {
    if (has_column1_region) dc.set_clip(has_clip_region ? &clip_region : nullptr);
    draw_styled(dc, second_x, py, second, c, s, style);
  }
}

void pnl_txt::draw_lines(const char* tag) {
  Text_Context dc(render_area, tag);
  if (!dc.ok()) return;
  dc.set_clip(has_clip_region ? &clip_region : nullptr);
  dc.select_font(fonts[0]);
  // Highlighting follows the panel's focus or press and applies to every visible line, not just
  // the current one.
  const bool highlighted = (tab_stop && focus) || pressed;
  // An empty list has a last visible line of -1, so the loop does not run.
  for (int line = top_line; line <= last_visible_line && line < line_count; ++line)
    if (line >= 0) draw_line(dc, line - top_line, line, highlighted);
}

void pnl_txt::draw() {
  redraw_level = 0;
  if (!render_area || !clip_non_empty || !active) return;
  begin_draw(0);
  draw_background();
  // The text context lives inside draw_lines, so it has ended before draw_frame locks the area.
  draw_lines("pnl_txt::draw");
  draw_frame();
  end_draw();
}

void pnl_txt::force_draw() {
  // Draws the text alone over whatever is already there, without the active and clip tests of
  // draw.
  begin_draw(0);
  draw_lines("pnl_txt::force_draw");
  end_draw();
}

void pnl_txt::draw_background() {
  if (background_picture && tile_width > 0 && tile_height > 0) {
    // Whole tiles may reach past the panel, so drawing is clipped to it and the panel's clip is
    // put back afterwards. A picture also takes the place of every background mode, including the
    // progress bar.
    area_set_clip(render_area, rect);
    if (area_lock(render_area, "pnl_txt::draw_background")) {
      int l = 0, t = 0, r, b;
      shape_frame_bounds(background_picture, 0, &l, &t, &r, &b);
      // Rounds up so that the edge is covered: a width of 100 with tiles of 32 needs (100 + 31) /
      // 32 = 4 columns. Subtracting l and t puts the first tile's visible corner on the panel's
      // corner.
      int cols = tile_width < width ? (width + tile_width - 1) / tile_width : 1;
      int rows = tile_height < height ? (height + tile_height - 1) / tile_height : 1;
      for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i)
          shape_draw(render_area, background_picture, 0, x + i * tile_width - l, y + j * tile_height - t);
      area_unlock(render_area);
    }
    area_set_clip(render_area, clip_rect);
    return;
  }
  switch (background_mode) {
    case 1:
      if (area_lock(render_area, "pnl_txt::draw_background")) {
        area_fill(render_area, rect, background_colour);
        area_unlock(render_area);
      }
      break;
    case 2:
    case 3: break;
    case 4:
      if (progress_length > 0 && area_lock(render_area, "pnl_txt::draw_background")) {
        // Centres the bar: a length of 100 in a width of 200 starts 50 pixels in. The frame lies
        // one pixel outside the fill, so a full bar does not paint over it.
        int bx = x + (width - progress_length) / 2;
        area_draw_bevel1_left(render_area, {bx - 1, y + 1, bx + progress_length, y + height - 1},
                              bevel_colours[0], bevel_colours[1]);
        if (progress_filled > 0)
          area_fill(render_area, {bx, y + 2, bx + progress_filled - 1, y + height - 2}, progress_fill_colour);
        area_unlock(render_area);
      }
      break;
    default:
      if (parent) {
        if (bevel_style >= 2 && bevel_style <= 7) parent->redraw_rect(clip_rect);
        else if (!parent->drawing_children) parent->draw_rect(clip_rect);
        area_set_clip(render_area, clip_rect);
      }
      break;
  }
}

void pnl_txt::draw_frame() {
  if (bevel_style < 1 || bevel_style > 7) return;
  if (!area_lock(render_area, "pnl_txt::draw")) return;
  const Rect r{x, y, x + width - 1, y + height - 1};
  const auto& c = bevel_colours;
  switch (bevel_style) {
    case 1: area_draw_rect(render_area, r, bevel_colour); break;
    // Styles 2 to 4 use the colour order of a pressed scroll bar part, and 5 to 7 the reverse,
    // that of a released one. Style 1 uses the separate bevel_colour.
    case 2: area_draw_bevel1(render_area, r, c[5], c[0]); break;
    case 3: area_draw_bevel2(render_area, r, c[5], c[4], c[1], c[0]); break;
    case 4: area_draw_bevel3(render_area, r, c[5], c[4], c[3], c[2], c[1], c[0]); break;
    case 5: area_draw_bevel1(render_area, r, c[0], c[5]); break;
    case 6: area_draw_bevel2(render_area, r, c[0], c[1], c[4], c[5]); break;
    case 7: area_draw_bevel3(render_area, r, c[0], c[1], c[2], c[3], c[4], c[5]); break;
    default: break;
  }
  area_unlock(render_area);
}
