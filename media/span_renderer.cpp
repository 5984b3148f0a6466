// Span renderer state, its setters, and horizontal lines through the fill routines.
#include "media/span_renderer.h"

#include "media/span_routines.h"

// Keeps the single process-wide drawing state, the setters that fill it, and a line drawer that
// clips against it. Setters store pointers and colour words without copying what they point to, so
// rows, span lists and tables must stay alive while drawing goes on. A target has to be set before
// span_draw_hline, which takes its clip box, span lists and row pointers from the state.
Span_State span_state;

void span_set_stipple_masks(uint32_t even_and, uint32_t even_or, uint32_t odd_and, uint32_t odd_or) {
  // The masks are indexed by destination row modulo 4, so a two-row pattern is stored twice: rows
  // 0 and 2 share the even words, rows 1 and 3 the odd ones.
  span_state.and_masks[0] = span_state.and_masks[2] = even_and;
  span_state.and_masks[1] = span_state.and_masks[3] = odd_and;
  span_state.or_values[0] = span_state.or_values[2] = even_or;
  span_state.or_values[1] = span_state.or_values[3] = odd_or;
}

void span_set_stipple_masks_from(const uint32_t words[8]) {
  for (int i = 0; i < 4; ++i) {
    span_state.and_masks[i] = words[i];
    span_state.or_values[i] = words[4 + i];
  }
}

void span_set_target(uint8_t* const* rows, KVO_Span_Node* const* first_nodes,
                     KVO_Span_Node* const* last_nodes, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  span_state.rows = rows;
  span_state.first_nodes = first_nodes;
  span_state.last_nodes = last_nodes;
  span_state.clip_x0 = x0;
  span_state.clip_y0 = y0;
  span_state.clip_x1 = x1;
  span_state.clip_y1 = y1;
}

void span_set_player_color(int32_t index) {
  const uint32_t w = span_color_word(static_cast<uint32_t>(index));
  // This also resets the current colour, which span_set_player_colors leaves as it was.
  span_state.current_color = span_state.player_color1 = span_state.player_color2 = w;
}

void span_set_player_colors(int32_t first, int32_t second) {
  span_state.player_color1 = span_color_word(static_cast<uint32_t>(first));
  span_state.player_color2 = span_color_word(static_cast<uint32_t>(second));
}

int32_t span_get_current_color() { return static_cast<int32_t>(span_state.current_color & 0xFF); }
int32_t span_get_player_color1() { return static_cast<int32_t>(span_state.player_color1 & 0xFF); }
int32_t span_get_player_color2() { return static_cast<int32_t>(span_state.player_color2 & 0xFF); }

void span_set_extra_colors(int32_t outline1, int32_t outline2) {
  span_state.outline_color1 = span_color_word(static_cast<uint32_t>(outline1));
  span_state.outline_color2 = span_color_word(static_cast<uint32_t>(outline2));
}

void span_set_draw_mode(int32_t flag1, int32_t flag2) {
  // Any nonzero flag counts as set, so (5, -1) gives 3, both kinds of outline pixel.
  span_state.draw_mode = (flag1 != 0 ? 1u : 0u) + (flag2 != 0 ? 2u : 0u);
}

void span_set_translation_table(const uint8_t* table) { span_state.translation_table = table; }
const uint8_t* span_get_translation_table() { return span_state.translation_table; }

void span_draw_hline(int32_t x0, int32_t x1, int32_t y, int32_t color) {
  Span_State& st = span_state;
  // The row test must come before first_nodes[y] and rows[y] are indexed.
  if (y < st.clip_y0 || y > st.clip_y1) return;
  if (x0 > x1) std::swap(x0, x1);
  if (x1 < st.clip_x0 || x0 > st.clip_x1) return;
  if (x0 < st.clip_x0) x0 = st.clip_x0;
  if (x1 > st.clip_x1) x1 = st.clip_x1;
  // The walk relies on spans ordered left to right: the first one ending at or after x0 is the
  // first that can be touched.
  const KVO_Span_Node* node = st.first_nodes[y];
  while (node && node->end < x0) node = node->next;
  if (!node || node->start > x1) return;
  // Lines are never patterned: the plain fill, whatever pattern is set.
  const uint32_t fill = span_color_word(static_cast<uint32_t>(color));
  uint8_t* row = st.rows[y];
  // Both ends are inclusive, so columns 10 to 19 make 19 - 10 + 1 = 10 pixels in one fill.
  if (node->start <= x0 && x1 <= node->end) {
    span_routines::fill_forward(row + x0, x1 - x0 + 1, fill);
    return;
  }
  for (; node && node->start <= x1; node = node->next) {
    // With spans 0..4 and 8..20, a line from 3 to 10 fills 3..4 and 8..10.
    const int32_t s = node->start > x0 ? node->start : x0;
    const int32_t e = node->end < x1 ? node->end : x1;
    if (s <= e) span_routines::fill_forward(row + s, e - s + 1, fill);
  }
}

void span_set_second_area(const KVO_Frame_Span_Table* table, int32_t x, int32_t y) {
  span_state.occluder = table;
  span_state.occluder_x = x;
  span_state.occluder_first_row = y;
  // The height is read here, so the table may not be null. The last row is inclusive: y 10 and
  // height 5 give 14.
  span_state.occluder_last_row = y + table->height - 1;
}
