// Shape frame drawing and the outline pass: rows clipped to the clip rectangle, runs clipped
// to the target's span nodes (or the occluder's spans). Unpatterned frames, the common case,
// decode and draw each command in place with inline runs; patterned ones draw each run by
// one span routine.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/core/field_bytes.h"
#include "media/shape_commands.h"
#include "media/span_renderer.h"
#include "media/span_routines.h"

namespace {

// The frame data is trusted here (the loader checked it), so the count byte always exists.
inline const uint8_t* next_command(const uint8_t* p, Shape_Command& c) {
  return decode_shape_command(p, p + 2, c);
}

// Walks the target's span nodes of one row.
struct Node_Cursor {
  const KVO_Span_Node* n;
  int32_t start() const { return n->start; }
  int32_t end() const { return n->end; }
  bool next() { return (n = n->next) != nullptr; }
  bool previous() { return (n = n->previous) != nullptr; }
};

// Walks a row of occluder spans already cut to the clip columns.
struct Item_Cursor {
  const std::pair<int32_t, int32_t>* cur;
  const std::pair<int32_t, int32_t>* begin;
  const std::pair<int32_t, int32_t>* end_;
  int32_t start() const { return cur->first; }
  int32_t end() const { return cur->second; }
  bool next() { return ++cur < end_; }
  bool previous() {
    if (cur == begin) return false;
    --cur;
    return true;
  }
};

// Draws the parts of the run [p, p + n - 1] that lie inside the spans, each part once, by
// emit(first column, count, columns cut from the run's start). False when the spans are
// used up, which drops the rest of the row.
template <class Cursor, class Emit>
inline bool clip_run_forward(Cursor& cur, int32_t p, int32_t n, Emit&& emit) {
  if (n <= 0) return true;
  const int32_t last = p + n - 1;
  while (cur.end() < p)
    if (!cur.next()) return false;
  if (last < cur.start()) return true;
  for (;;) {
    const int32_t s = std::max(p, cur.start());
    const int32_t e = std::min(last, cur.end());
    emit(s, e - s + 1, s - p);
    if (last <= cur.end()) return true;
    if (!cur.next()) return false;
    if (cur.start() > last) return true;
  }
}

// Mirrored: the run covers [p - n + 1, p] and is drawn from p leftwards; emit gets the
// rightmost column of each part.
template <class Cursor, class Emit>
inline bool clip_run_mirrored(Cursor& cur, int32_t p, int32_t n, Emit&& emit) {
  if (n <= 0) return true;
  const int32_t low = p - n + 1;
  while (cur.start() > p)
    if (!cur.previous()) return false;
  if (low > cur.end()) return true;
  for (;;) {
    const int32_t s = std::min(p, cur.end());
    const int32_t e = std::max(low, cur.start());
    emit(s, s - e + 1, p - s);
    if (low >= cur.start()) return true;
    if (!cur.previous()) return false;
    if (cur.end() < low) return true;
  }
}

struct Row_Pen {
  uint8_t* row;
  uint32_t mask;
  uint32_t value;
  uint32_t color;      // current player colour word
  uint32_t patterned;  // (color AND mask) OR value
};

// One run of a drawing command at destination column col (the rightmost when mirrored).
template <bool Mirror>
inline void emit_run(const Row_Pen& pen, Shape_Op op, uint32_t outline_color, int32_t col,
                     int32_t count, const uint8_t* data) {
  namespace R = span_routines;
  uint8_t* d = pen.row + col;
  switch (op) {
    case Shape_Op::copy:
    case Shape_Op::alternate_copy:
      Mirror ? R::copy_mirrored(d, data, count, pen.mask, pen.value)
             : R::copy_forward(d, data, count, pen.mask, pen.value);
      break;
    case Shape_Op::player_copy:
      Mirror ? R::player_mirrored(d, data, count, pen.mask, pen.patterned)
             : R::player_forward(d, data, count, pen.mask, pen.patterned);
      break;
    case Shape_Op::fill: {
      const uint32_t f = (span_color_word(data[0]) & pen.mask) | pen.value;
      Mirror ? R::fill_mirrored(d, count, f) : R::fill_forward(d, count, f);
      break;
    }
    case Shape_Op::player_fill: {
      const uint32_t f = (span_color_word(data[0]) & pen.mask) | pen.patterned;
      Mirror ? R::fill_mirrored(d, count, f) : R::fill_forward(d, count, f);
      break;
    }
    case Shape_Op::shadow:
      Mirror ? R::shadow_mirrored(d, count, span_state.translation_table, pen.mask, pen.value)
             : R::shadow_forward(d, count, span_state.translation_table, pen.mask, pen.value);
      break;
    case Shape_Op::outline1:
    case Shape_Op::outline2: {
      const uint32_t f = (outline_color & pen.mask) | pen.value;
      Mirror ? R::fill_mirrored(d, count, f) : R::fill_forward(d, count, f);
      break;
    }
    default:
      break;
  }
}

inline bool copies_source(Shape_Op op) {
  return op == Shape_Op::copy || op == Shape_Op::player_copy || op == Shape_Op::alternate_copy;
}

// Decodes and draws one frame row. Clip selects the per-run span tests; without it the
// caller has found one node that holds the whole drawn range.
template <bool Mirror, bool Clip>
void draw_row(Row_Pen& pen, const uint8_t* src, int32_t first, int32_t last, Node_Cursor cur) {
  const Span_State& st = span_state;
  const int32_t dir = Mirror ? -1 : 1;
  int32_t p = Mirror ? last : first;
  bool skip_next = false;
  auto run = [&](Shape_Op op, int32_t count, const uint8_t* data, uint32_t outline_color) -> bool {
    if constexpr (!Clip) {
      emit_run<Mirror>(pen, op, outline_color, p, count, data);
      p += dir * count;
      return true;
    } else {
      auto emit = [&](int32_t col, int32_t n, int32_t cut) {
        emit_run<Mirror>(pen, op, outline_color, col, n, copies_source(op) ? data + cut : data);
      };
      const bool more = Mirror ? clip_run_mirrored(cur, p, count, emit)
                               : clip_run_forward(cur, p, count, emit);
      p += dir * count;
      return more;
    }
  };
  for (;;) {
    Shape_Command c;
    src = next_command(src, c);
    if (c.op == Shape_Op::end_of_row || c.op == Shape_Op::invalid) return;
    if (skip_next) {
      // The command meant only for the other orientation: its columns stay untouched.
      skip_next = false;
      if (shape_op_has_columns(c.op)) p += dir * c.count;
      continue;
    }
    switch (c.op) {
      case Shape_Op::skip:
        p += dir * c.count;
        break;
      case Shape_Op::unmirrored_only:
        skip_next = Mirror;
        break;
      case Shape_Op::mirrored_only:
        skip_next = !Mirror;
        break;
      case Shape_Op::player_color1:
      case Shape_Op::player_color2:
        pen.color = c.op == Shape_Op::player_color1 ? st.player_color1 : st.player_color2;
        pen.patterned = (pen.color & pen.mask) | pen.value;
        break;
      case Shape_Op::outline1:
      case Shape_Op::outline2: {
        const bool one = c.op == Shape_Op::outline1;
        if (st.draw_mode & (one ? 1u : 2u)) {
          if (!run(c.op, c.count, c.data, one ? st.outline_color1 : st.outline_color2)) return;
        } else {
          p += dir * c.count;
        }
        break;
      }
      case Shape_Op::alternate_copy:
        // B source pixels on every other column of the 2B - 1 columns covered.
        for (int32_t j = 0; j < c.data_bytes; ++j) {
          if (j > 0) p += dir;
          if (!run(Shape_Op::copy, 1, c.data + j, 0)) return;
        }
        break;
      default:
        if (!run(c.op, c.count, c.data, 0)) return;
        break;
    }
  }
}

// The single-colour frame loop: with every colour a single byte in all four lanes, each
// command is decoded and drawn in place by the inline routines, patterned or not.
// The state a row needs, copied out once per frame: the pixel stores may alias anything
// they could reach, so reading span_state inside the row would reload it after each run.
struct Plain_Pen {
  uint8_t* row;
  const span_routines::inline_runs::Lanes* lanes;  // the row's pattern when patterned
  uint64_t color;  // current player colour byte, in all eight bytes
  uint64_t color1, color2;
  const uint8_t* table;
  uint32_t draw_mode;
  uint8_t outline1, outline2;
};

inline uint64_t color_bits(uint32_t word) { return (word & 0xFF) * 0x0101010101010101ull; }

// Steps over the command after an orientation-only marker that does not apply here: the
// position after it and the columns it covers; a null position when it ends the row.
struct Skipped {
  const uint8_t* src;
  int32_t columns;
};
inline Skipped skip_command(const uint8_t* src) {
  Shape_Command c;
  src = next_command(src, c);
  if (c.op == Shape_Op::end_of_row || c.op == Shape_Op::invalid) return {nullptr, 0};
  return {src, shape_op_has_columns(c.op) ? c.count : 0};
}

// Draws count columns from column p by put(first column, pixels, columns cut from the
// start); false when the row's spans are used up.
template <bool Mirror, bool Clip, class Put>
[[gnu::always_inline]] inline bool plain_run(Node_Cursor& cur, int32_t p, int32_t count, const Put& put) {
  if constexpr (!Clip) {
    put(p, count, 0);
    return true;
  } else {
    return Mirror ? clip_run_mirrored(cur, p, count, put) : clip_run_forward(cur, p, count, put);
  }
}

// The run drawers capture by value, so the row's position and source pointer stay in
// registers rather than being reloaded after every pixel store. Patterned (Pat), they take
// the row's pattern by lane.
namespace IR = span_routines::inline_runs;
template <bool Mirror, bool Pat>
struct Put_Copy {
  uint8_t* row;
  const uint8_t* s;
  uint64_t bits;
  const IR::Lanes* lanes;
  void operator()(int32_t col, int32_t n, int32_t cut) const {
    Mirror ? IR::copy_mirrored<Pat>(row + col, s + cut, n, bits, lanes)
           : IR::copy_forward<Pat>(row + col, s + cut, n, bits, lanes);
  }
};
template <bool Mirror, bool Pat>
struct Put_Fill {
  uint8_t* row;
  uint8_t v;
  const IR::Lanes* lanes;
  void operator()(int32_t col, int32_t n, int32_t) const {
    IR::fill<Pat>(row + (Mirror ? col - n + 1 : col), n, v, lanes);
  }
};
template <bool Mirror, bool Pat>
struct Put_Shadow {
  uint8_t* row;
  const uint8_t* table;
  const IR::Lanes* lanes;
  void operator()(int32_t col, int32_t n, int32_t) const {
    IR::shadow<Pat>(row + (Mirror ? col - n + 1 : col), n, table, lanes);
  }
};

template <bool Mirror, bool Clip, bool Pat>
[[gnu::always_inline]] inline void plain_row(Plain_Pen& pen, const uint8_t* src, int32_t first,
                                             int32_t last, Node_Cursor cur) {
  constexpr int32_t dir = Mirror ? -1 : 1;
  int32_t p = Mirror ? last : first;
  uint8_t* const row = pen.row;
  const IR::Lanes* const lanes = pen.lanes;
  uint64_t color = pen.color;
  auto copy = [&cur, row, lanes](int32_t at, const uint8_t* s, int32_t count, uint64_t bits) {
    return plain_run<Mirror, Clip>(cur, at, count, Put_Copy<Mirror, Pat>{row, s, bits, lanes});
  };
  auto fill = [&cur, row, lanes](int32_t at, uint8_t v, int32_t count) {
    return plain_run<Mirror, Clip>(cur, at, count, Put_Fill<Mirror, Pat>{row, v, lanes});
  };
  for (;;) {
    const uint32_t b = *src++;
    if ((b & 3) == 0) {  // short copy, the bulk of most frames
      const int32_t n = static_cast<int32_t>(b >> 2);
      if (!copy(p, src, n, 0)) break;
      src += n;
      p += dir * n;
      continue;
    }
    if ((b & 3) == 1) {
      p += dir * static_cast<int32_t>(b >> 2);
      continue;
    }
    if (b == 0x0F) break;  // end of row, once in every row
    // The other commands take their count from the high nibble, or the next byte when 0.
    int32_t n = static_cast<int32_t>(b >> 4);
    bool more = true;
    switch (b & 15) {
      case 2:
        n = n * 256 + *src++;
        more = copy(p, src, n, 0);
        src += n;
        break;
      case 3:
        n = n * 256 + *src++;
        break;
      case 6:
        if (n == 0) n = *src++;
        more = copy(p, src, n, color);
        src += n;
        break;
      case 7:
        if (n == 0) n = *src++;
        more = fill(p, *src++, n);
        break;
      case 10:
        if (n == 0) n = *src++;
        more = fill(p, static_cast<uint8_t>(*src++ | color), n);
        break;
      case 11:
        if (n == 0) n = *src++;
        more = plain_run<Mirror, Clip>(cur, p, n, Put_Shadow<Mirror, Pat>{row, pen.table, lanes});
        break;
      case 14:
        switch (b >> 4) {
          case 0:    // unmirrored only
          case 1: {  // mirrored only
            n = 0;
            if (Mirror == ((b >> 4) == 0)) {
              const Skipped k = skip_command(src);
              if (!k.src) {
                more = false;
                break;
              }
              src = k.src;
              n = k.columns;
            }
            break;
          }
          case 2:
            color = pen.color1;
            n = 0;
            break;
          case 3:
            color = pen.color2;
            n = 0;
            break;
          case 4:
          case 5:
          case 6:
          case 7: {
            const bool one = (b >> 4) < 6;
            n = (b & 0x10) ? *src++ : 1;
            if (pen.draw_mode & (one ? 1u : 2u)) more = fill(p, one ? pen.outline1 : pen.outline2, n);
            break;
          }
          case 8: {
            // B source pixels on every other column of the 2B - 1 columns covered.
            const int32_t pixels = *src++;
            if (pixels == 0) {
              more = false;
              break;
            }
            for (int32_t j = 0; j < pixels && more; ++j) more = copy(p + dir * 2 * j, src + j, 1, 0);
            src += pixels;
            n = 2 * pixels - 1;
            break;
          }
          default:
            more = false;
            break;
        }
        break;
      default:  // an end of row with other high bits
        more = false;
        break;
    }
    if (!more) break;
    p += dir * n;
  }
  pen.color = color;
}

// The first node of a row that ends at or after x (forward from the row's first node), or
// the last that starts at or before x (backward from its last node); null when there is none.
// Rows are sorted and disjoint, so a point past the far end's node start is in that node or
// nowhere: a row filled from one side finds it without walking the whole row.
inline const KVO_Span_Node* node_after(const KVO_Span_Node* first, const KVO_Span_Node* last, int32_t x) {
  if (last->start <= x) return last->end >= x ? last : nullptr;
  while (first->end < x) first = first->next;
  return first;
}
inline const KVO_Span_Node* node_before(const KVO_Span_Node* last, const KVO_Span_Node* first, int32_t x) {
  if (first->end >= x) return first->start <= x ? first : nullptr;
  while (last->start > x) last = last->previous;
  return last;
}

// The pixel count of a row that is one copy command and the row's end, with where its pixels
// start; -1 for any other row.
inline int32_t single_copy(const uint8_t* src, const uint8_t*& pixels) {
  const uint32_t b = src[0];
  if ((b & 3) == 0) {
    const int32_t n = static_cast<int32_t>(b >> 2);
    pixels = src + 1;
    return src[1 + n] == 0x0F ? n : -1;
  }
  if ((b & 15) == 2) {
    const int32_t n = static_cast<int32_t>(b >> 4) * 256 + src[1];
    pixels = src + 2;
    return src[2 + n] == 0x0F ? n : -1;
  }
  return -1;
}

// A tile row's copy: the moves copy_forward makes, with the pattern read once. copy_forward
// reads it again before every move, since its pixel stores may alias it; most terrain is
// drawn fogged, so that was much of the tiles' drawing.
template <bool Pat>
[[gnu::always_inline]] inline void copy_row(uint8_t* d, const uint8_t* s, int32_t n, const IR::Lanes* l) {
  if (n < 16) {
    IR::copy_forward<Pat>(d, s, n, 0, l);
    return;
  }
  // Moves at multiples of 16 pixels from d share d's lane; the last ones share that of d + n.
  IR::Bytes16 m0{}, v0{}, m1{}, v1{};
  if constexpr (Pat) {
    const unsigned k0 = IR::lane_of(d), k1 = IR::lane_of(d + n);
    m0 = IR::load16(l->m + k0), v0 = IR::load16(l->v + k0);
    m1 = IR::load16(l->m + k1), v1 = IR::load16(l->v + k1);
  }
  auto put = [&](int32_t i, IR::Bytes16 m, IR::Bytes16 v) {
    IR::Bytes16 x = IR::load16(s + i);
    if constexpr (Pat) x = (x & m) | v;
    IR::store16(d + i, x);
  };
  if (n > 64) {
    for (int32_t i = 0; i + 16 < n; i += 16) put(i, m0, v0);
  } else if (n > 32) {
    put(0, m0, v0);
    put(16, m0, v0);
    put(n - 32, m1, v1);
  } else {
    put(0, m0, v0);
  }
  put(n - 16, m1, v1);
}

struct Frame_Rows {
  int32_t first_row;   // first frame row drawn
  int32_t dest_first;  // its destination row
  int32_t dest_last;   // last destination row drawn
};

// Rows and columns of the clip rectangle the frame reaches; false when it misses it.
bool frame_rows(int32_t left_x, int32_t top_y, int32_t width, int32_t height, Frame_Rows& fr) {
  const Span_State& st = span_state;
  const int32_t bottom = top_y + height - 1;
  if (bottom < st.clip_y0 || top_y > st.clip_y1) return false;
  if (left_x > st.clip_x1 || left_x + width - 1 < st.clip_x0) return false;
  fr.first_row = top_y < st.clip_y0 ? st.clip_y0 - top_y : 0;
  fr.dest_first = top_y + fr.first_row;
  fr.dest_last = std::min(bottom, st.clip_y1);
  return fr.dest_first <= fr.dest_last;
}

inline bool single_byte(uint32_t w) { return w == (w & 0xFF) * 0x01010101u; }

// The frame rows of a single-colour draw; leaves the state as the general loop does.
template <bool Mirror, bool Pat>
void draw_plain_frame(const uint8_t* shape_data, int32_t left_x, int32_t width, const Frame_Rows& fr,
                      const uint8_t* commands, const uint8_t* outline) {
  Span_State& st = span_state;
  const uint64_t color1 = color_bits(st.player_color1);
  // The pattern of each row phase, by lane.
  IR::Lanes lanes[Pat ? 4 : 1];
  if constexpr (Pat)
    for (int k = 0; k < 4; ++k) IR::make_lanes(lanes[k], st.and_masks[k], st.or_values[k]);
  uint32_t last_mask = 0xFFFFFFFFu, last_value = 0;
  Plain_Pen pen{nullptr,
                lanes,
                color1,
                color1,
                color_bits(st.player_color2),
                st.translation_table,
                st.draw_mode,
                static_cast<uint8_t>(st.outline_color1),
                static_cast<uint8_t>(st.outline_color2)};
  KVO_Span_Node* const* const nodes = Mirror ? st.last_nodes : st.first_nodes;
  KVO_Span_Node* const* const other = Mirror ? st.first_nodes : st.last_nodes;
  uint8_t* const* const rows = st.rows;
  const int32_t dest_last = fr.dest_last;
  // The state a frame leaves is that of its last row with spans: its pattern, and the colour
  // its commands end on (the first colour unless the command loop drew it).
  int32_t last_row = -1;
  bool by_commands = false;
  for (int32_t r = fr.dest_first; r <= dest_last; ++r, commands += 4, outline += 4) {
    const KVO_Span_Node* node = nodes[r];
    if (!node) continue;
    last_row = r;
    by_commands = false;
    const uint32_t margins = load_le32(outline);  // left margin in the low half, right in the high
    if (margins & 0x8000) continue;
    const int32_t left_margin = static_cast<int32_t>(margins & 0xFFFF);
    const int32_t right_margin = static_cast<int32_t>(margins >> 16);
    const int32_t first = left_x + (Mirror ? right_margin : left_margin);
    const int32_t last = left_x + width - 1 - (Mirror ? left_margin : right_margin);
    const uint8_t* src = shape_data + load_le32(commands);
    if constexpr (!Mirror) {
      // A row of one copy command, as every row of a terrain tile is: one run, drawn without
      // the command loop.
      const uint8_t* pixels;
      const int32_t n = single_copy(src, pixels);
      if (n >= 0) {
        uint8_t* const row = rows[r];
        const IR::Lanes* const row_lanes = &lanes[Pat ? r & 3 : 0];
        if (!(node->start <= first && last <= node->end)) {
          node = node_after(node, other[r], first);
          if (!node || node->start > last) continue;
          if (!(node->start <= first && last <= node->end)) {
            Node_Cursor cur{node};
            clip_run_forward(cur, first, n, [row, pixels, row_lanes](int32_t col, int32_t count, int32_t cut) {
              copy_row<Pat>(row + col, pixels + cut, count, row_lanes);
            });
            continue;
          }
        }
        copy_row<Pat>(row + first, pixels, n, row_lanes);
        continue;
      }
    }
    pen.color = color1;
    if constexpr (Pat) pen.lanes = &lanes[r & 3];
    pen.row = rows[r];
    by_commands = true;
    // Most rows lie inside the row's first span (last, mirrored): no span walk then. The row's
    // commands stay between first and last, so this is the node the walk would find.
    if (node->start <= first && last <= node->end) {
      plain_row<Mirror, false, Pat>(pen, src, first, last, Node_Cursor{node});
      continue;
    }
    node = Mirror ? node_before(node, other[r], last) : node_after(node, other[r], first);
    if (!node || (Mirror ? node->end < first : node->start > last)) continue;
    if (node->start <= first && last <= node->end)
      plain_row<Mirror, false, Pat>(pen, src, first, last, Node_Cursor{node});
    else
      plain_row<Mirror, true, Pat>(pen, src, first, last, Node_Cursor{node});
  }
  if (Pat && last_row >= 0) {
    last_mask = st.and_masks[last_row & 3];
    last_value = st.or_values[last_row & 3];
  }
  const uint32_t color = static_cast<uint32_t>(by_commands ? pen.color : color1);
  st.current_color = color;
  st.row_mask = last_mask;
  st.row_value = last_value;
  st.patterned_color = (color & last_mask) | last_value;
}

}  // namespace

void span_draw_shape_frame(const uint8_t* shape_data, int32_t left_x, int32_t top_y, int32_t width,
                           int32_t height, uint32_t command_table_offset,
                           uint32_t outline_table_offset, uint32_t flags) {
  Span_State& st = span_state;
  Frame_Rows fr;
  if (!frame_rows(left_x, top_y, width, height, fr)) return;
  const bool patterned = (flags & SPAN_FLAG_PATTERN) != 0;
  const bool mirrored = (flags & SPAN_FLAG_MIRRORED) != 0;
  st.pattern_flag = patterned ? 128 : 0;
  const uint8_t* commands = shape_data + command_table_offset + 4u * static_cast<uint32_t>(fr.first_row);
  const uint8_t* outline = shape_data + outline_table_offset + 4u * static_cast<uint32_t>(fr.first_row);
  if (single_byte(st.player_color1) && single_byte(st.player_color2) && single_byte(st.outline_color1) &&
      single_byte(st.outline_color2)) {
    if (patterned)
      mirrored ? draw_plain_frame<true, true>(shape_data, left_x, width, fr, commands, outline)
               : draw_plain_frame<false, true>(shape_data, left_x, width, fr, commands, outline);
    else
      mirrored ? draw_plain_frame<true, false>(shape_data, left_x, width, fr, commands, outline)
               : draw_plain_frame<false, false>(shape_data, left_x, width, fr, commands, outline);
    return;
  }
  Row_Pen pen{nullptr, 0xFFFFFFFFu, 0, st.player_color1, st.player_color1};
  for (int32_t r = fr.dest_first; r <= fr.dest_last; ++r, commands += 4, outline += 4) {
    const KVO_Span_Node* node = mirrored ? st.last_nodes[r] : st.first_nodes[r];
    if (!node) continue;
    pen.color = st.player_color1;
    if (patterned) {
      pen.mask = st.and_masks[r & 3];
      pen.value = st.or_values[r & 3];
    }
    pen.patterned = (pen.color & pen.mask) | pen.value;
    const uint32_t left_margin = load_le16(outline);
    if (left_margin & 0x8000) continue;
    const int32_t right_margin = static_cast<int32_t>(load_le16(outline + 2));
    const int32_t first = left_x + (mirrored ? right_margin : static_cast<int32_t>(left_margin));
    const int32_t last = left_x + width - 1 - (mirrored ? static_cast<int32_t>(left_margin) : right_margin);
    pen.row = st.rows[r];
    const uint8_t* src = shape_data + load_le32(commands);
    bool whole;
    if (!mirrored) {
      while (node && node->end < first) node = node->next;
      if (!node || node->start > last) continue;
    } else {
      while (node && node->start > last) node = node->previous;
      if (!node || node->end < first) continue;
    }
    whole = node->start <= first && last <= node->end;
    Node_Cursor cur{node};
    if (mirrored) {
      whole ? draw_row<true, false>(pen, src, first, last, cur) : draw_row<true, true>(pen, src, first, last, cur);
    } else {
      whole ? draw_row<false, false>(pen, src, first, last, cur) : draw_row<false, true>(pen, src, first, last, cur);
    }
  }
  st.current_color = pen.color;
  st.row_mask = pen.mask;
  st.row_value = pen.value;
  st.patterned_color = pen.patterned;
}

namespace {

template <bool Mirror>
void outline_row(const uint8_t* src, int32_t first, int32_t last, uint8_t* row, Item_Cursor cur) {
  const Span_State& st = span_state;
  const int32_t dir = Mirror ? -1 : 1;
  int32_t p = Mirror ? last : first;
  bool skip_next = false;
  for (;;) {
    Shape_Command c;
    src = next_command(src, c);
    if (c.op == Shape_Op::end_of_row || c.op == Shape_Op::invalid) return;
    if (skip_next) {
      skip_next = false;
      if (shape_op_has_columns(c.op)) p += dir * c.count;
      continue;
    }
    if (c.op == Shape_Op::mirrored_only) {
      skip_next = !Mirror;
      continue;
    }
    if (c.op == Shape_Op::unmirrored_only) {
      skip_next = Mirror;
      continue;
    }
    if (!shape_op_has_columns(c.op)) continue;
    const bool one = c.op == Shape_Op::outline1;
    const bool drawn = (c.op == Shape_Op::outline1 || c.op == Shape_Op::outline2) &&
                       (st.draw_mode & (one ? 1u : 2u));
    if (drawn) {
      const uint32_t fill = one ? st.outline_color1 : st.outline_color2;
      auto emit = [&](int32_t col, int32_t n, int32_t) {
        Mirror ? span_routines::fill_mirrored(row + col, n, fill)
               : span_routines::fill_forward(row + col, n, fill);
      };
      const bool more = Mirror ? clip_run_mirrored(cur, p, c.count, emit)
                               : clip_run_forward(cur, p, c.count, emit);
      if (!more) return;
    }
    p += dir * c.count;
  }
}

}  // namespace

void span_draw_shape_frame_in_area(const uint8_t* shape_data, int32_t left_x, int32_t top_y,
                                   int32_t width, int32_t height, uint32_t command_table_offset,
                                   uint32_t outline_table_offset, uint32_t flags) {
  const Span_State& st = span_state;
  if (!st.occluder) return;
  Frame_Rows fr;
  if (!frame_rows(left_x, top_y, width, height, fr)) return;
  if (top_y + height - 1 < st.occluder_first_row || top_y > st.occluder_last_row) return;
  const bool mirrored = (flags & SPAN_FLAG_MIRRORED) != 0;
  const KVO_Frame_Span_Table& occ = *st.occluder;
  // One scratch row of occluder spans cut to the clip columns, reused between calls.
  static std::vector<std::pair<int32_t, int32_t>> spans;
  const uint8_t* commands = shape_data + command_table_offset + 4u * static_cast<uint32_t>(fr.first_row);
  const uint8_t* outline = shape_data + outline_table_offset + 4u * static_cast<uint32_t>(fr.first_row);
  for (int32_t r = fr.dest_first; r <= fr.dest_last; ++r, commands += 4, outline += 4) {
    if (r < st.occluder_first_row) continue;
    if (r > st.occluder_last_row) break;
    const int32_t orow = r - st.occluder_first_row;
    spans.clear();
    for (int32_t i = occ.row_index[orow] + 1; i < occ.row_index[orow + 1]; ++i) {
      const int32_t s = std::max(occ.items[i].first + st.occluder_x, st.clip_x0);
      const int32_t e = std::min(occ.items[i].second + st.occluder_x, st.clip_x1);
      if (s <= e) spans.emplace_back(s, e);
    }
    if (spans.empty()) continue;
    const uint32_t left_margin = load_le16(outline);
    if (left_margin & 0x8000) continue;
    const int32_t right_margin = static_cast<int32_t>(load_le16(outline + 2));
    const int32_t first = left_x + (mirrored ? right_margin : static_cast<int32_t>(left_margin));
    const int32_t last = left_x + width - 1 - (mirrored ? static_cast<int32_t>(left_margin) : right_margin);
    const auto* b = spans.data();
    const auto* e = spans.data() + spans.size();
    Item_Cursor cur{b, b, e};
    if (!mirrored) {
      while (cur.cur < e && cur.cur->second < first) ++cur.cur;
      if (cur.cur == e || cur.cur->first > last) continue;
    } else {
      cur.cur = e - 1;
      while (cur.cur >= b && cur.cur->first > last) {
        if (cur.cur == b) { cur.cur = nullptr; break; }
        --cur.cur;
      }
      if (!cur.cur || cur.cur->second < first) continue;
    }
    const uint8_t* src = shape_data + load_le32(commands);
    mirrored ? outline_row<true>(src, first, last, st.rows[r], cur)
             : outline_row<false>(src, first, last, st.rows[r], cur);
  }
}

// ---- decoded runs ----------------------------------------------------------------------------

namespace {

// One row's pixels as the single-colour loop would draw them, in command order, with the
// colour switches between them.
struct Row_Decoder {
  struct Pixel {
    int32_t x;
    uint8_t kind;
    uint8_t value;
  };
  std::vector<Pixel> pixels;
  std::vector<Span_Frame_Runs::Switch> switches;

  // Mirrors plain_row: the same commands, the same columns, the same row ends.
  void decode(const uint8_t* src, int32_t p, bool mirror) {
    pixels.clear();
    switches.clear();
    const int32_t dir = mirror ? -1 : 1;
    int32_t colour = 1;
    // The extreme column of the last drawing command: a switch after it is taken only when
    // the row's spans reach that far.
    int32_t extreme = mirror ? INT32_MAX : INT32_MIN;
    auto put = [&](int32_t at, int32_t n, uint8_t kind, const uint8_t* values, bool fill) {
      if (n <= 0) return;
      for (int32_t i = 0; i < n; ++i) pixels.push_back({at + dir * i, kind, values ? values[fill ? 0 : i] : uint8_t(0)});
      extreme = at + dir * (n - 1);
    };
    for (;;) {
      const uint32_t b = *src++;
      if ((b & 3) == 0) {
        const int32_t n = static_cast<int32_t>(b >> 2);
        put(p, n, Span_Frame_Runs::LITERAL, src, false);
        src += n;
        p += dir * n;
        continue;
      }
      if ((b & 3) == 1) {
        p += dir * static_cast<int32_t>(b >> 2);
        continue;
      }
      if (b == 0x0F) return;
      int32_t n = static_cast<int32_t>(b >> 4);
      const uint8_t player_kind = colour == 1 ? Span_Frame_Runs::PLAYER1 : Span_Frame_Runs::PLAYER2;
      switch (b & 15) {
        case 2:
          n = n * 256 + *src++;
          put(p, n, Span_Frame_Runs::LITERAL, src, false);
          src += n;
          break;
        case 3:
          n = n * 256 + *src++;
          break;
        case 6:
          if (n == 0) n = *src++;
          put(p, n, player_kind, src, false);
          src += n;
          break;
        case 7:
          if (n == 0) n = *src++;
          put(p, n, Span_Frame_Runs::LITERAL, src++, true);
          break;
        case 10:
          if (n == 0) n = *src++;
          put(p, n, player_kind, src++, true);
          break;
        case 11:
          if (n == 0) n = *src++;
          put(p, n, Span_Frame_Runs::SHADOW, nullptr, false);
          break;
        case 14:
          switch (b >> 4) {
            case 0:
            case 1:
              n = 0;
              if (mirror == ((b >> 4) == 0)) {
                const Skipped k = skip_command(src);
                if (!k.src) return;
                src = k.src;
                n = k.columns;
              }
              break;
            case 2:
            case 3:
              colour = (b >> 4) == 2 ? 1 : 2;
              switches.push_back({extreme, static_cast<uint8_t>(colour)});
              n = 0;
              break;
            case 4:
            case 5:
            case 6:
            case 7:
              // Outline pixels: left as they are while the outline is off.
              n = (b & 0x10) ? *src++ : 1;
              break;
            case 8: {
              const int32_t count = *src++;
              if (count == 0) return;
              for (int32_t j = 0; j < count; ++j) put(p + dir * 2 * j, 1, Span_Frame_Runs::LITERAL, src + j, false);
              src += count;
              n = 2 * count - 1;
              break;
            }
            default:
              return;
          }
          break;
        default:
          return;
      }
      p += dir * n;
    }
  }
};

// Lays out row r's runs densely, from its first drawn column to its last.
void dense_row(Span_Frame_Runs& out, int32_t r) {
  const uint32_t a = out.row_runs[size_t(r)], b = out.row_runs[size_t(r) + 1];
  using F = Span_Frame_Runs;
  F::Dense_Row& row = out.dense[size_t(r)];
  row.shadows = uint32_t(out.shadow_runs.size());
  if (a == b) return;
  row.x0 = out.runs[a].x;
  row.x1 = out.runs[b - 1].x + out.runs[b - 1].count - 1;
  row.at = uint32_t(out.cells.size());
  const size_t n = size_t(row.x1 - row.x0 + 1);
  out.cells.resize(out.cells.size() + n, F::CLEAR);
  out.cell_pixels.resize(out.cell_pixels.size() + n, 0);
  static constexpr uint8_t cell_of[4] = {F::OPAQUE, F::OPAQUE_PLAYER1, F::OPAQUE_PLAYER2, F::SHADOW_CELL};
  for (uint32_t i = a; i < b; ++i) {
    const F::Run& u = out.runs[i];
    const size_t at = row.at + size_t(u.x - row.x0);
    std::fill_n(out.cells.begin() + ptrdiff_t(at), u.count, cell_of[u.kind]);
    if (u.kind != F::SHADOW)
      std::copy_n(out.pixels.begin() + ptrdiff_t(u.pixels), u.count, out.cell_pixels.begin() + ptrdiff_t(at));
    if (u.kind == F::PLAYER1 || u.kind == F::PLAYER2) row.flags |= F::HAS_PLAYER;
    if (u.kind == F::SHADOW) {
      row.flags |= F::HAS_SHADOW;
      out.shadow_runs.push_back({u.x, u.count});
    }
  }
}

}  // namespace

void span_build_frame_runs(const uint8_t* shape_data, const uint8_t* h, bool mirrored, Span_Frame_Runs& out) {
  const int32_t width = load_le_i32(h + 16), height = std::max(load_le_i32(h + 20), 0);
  const uint8_t* commands = shape_data + load_le32(h);
  const uint8_t* outline = shape_data + load_le32(h + 4);
  out = Span_Frame_Runs{};
  out.width = width;
  out.height = height;
  out.mirrored = mirrored;
  out.first.assign(size_t(height), 0);
  out.last.assign(size_t(height), -1);
  out.row_runs.assign(size_t(height) + 1, 0);
  out.row_switches.assign(size_t(height) + 1, 0);
  out.dense.assign(size_t(height) + 1, Span_Frame_Runs::Dense_Row{0, -1, 0, 0, 0});
  Row_Decoder d;
  for (int32_t r = 0; r < height; ++r, commands += 4, outline += 4) {
    out.row_runs[size_t(r)] = uint32_t(out.runs.size());
    out.row_switches[size_t(r)] = uint32_t(out.switches.size());
    if (r > 0) dense_row(out, r - 1);
    const uint32_t margins = load_le32(outline);
    if (margins & 0x8000) continue;
    const int32_t left_margin = static_cast<int32_t>(margins & 0xFFFF);
    const int32_t right_margin = static_cast<int32_t>(margins >> 16);
    const int32_t first = mirrored ? right_margin : left_margin;
    const int32_t last = width - 1 - (mirrored ? left_margin : right_margin);
    out.first[size_t(r)] = first;
    out.last[size_t(r)] = last;
    d.decode(shape_data + load_le32(commands), mirrored ? last : first, mirrored);
    out.switches.insert(out.switches.end(), d.switches.begin(), d.switches.end());
    // Left to right on the screen: each column is drawn at most once, in command order.
    if (mirrored) std::reverse(d.pixels.begin(), d.pixels.end());
    for (size_t i = 0; i < d.pixels.size();) {
      size_t j = i + 1;
      while (j < d.pixels.size() && d.pixels[j].kind == d.pixels[i].kind &&
             d.pixels[j].x == d.pixels[j - 1].x + 1)
        ++j;
      const Span_Frame_Runs::Run run{d.pixels[i].x, int32_t(j - i), uint32_t(out.pixels.size()), d.pixels[i].kind};
      out.runs.push_back(run);
      for (size_t k = i; k < j; ++k) out.pixels.push_back(d.pixels[k].value);
      i = j;
    }
  }
  out.row_runs[size_t(height)] = uint32_t(out.runs.size());
  out.row_switches[size_t(height)] = uint32_t(out.switches.size());
  if (height > 0) dense_row(out, height - 1);
  out.dense[size_t(height)].shadows = uint32_t(out.shadow_runs.size());
}

namespace {

// ---- drawing a row's dense cells in blocks --------------------------------------------------

// Blocks of 16, 8 and 4 columns; the vector extensions keep these plain SSE2 on x86-64.
template <int N>
struct Block;
template <>
struct Block<16> {
  using U = uint8_t __attribute__((vector_size(16)));
  using S = int8_t __attribute__((vector_size(16)));
};
template <>
struct Block<8> {
  using U = uint8_t __attribute__((vector_size(8)));
  using S = int8_t __attribute__((vector_size(8)));
};
template <>
struct Block<4> {
  using U = uint8_t __attribute__((vector_size(4)));
  using S = int8_t __attribute__((vector_size(4)));
};

template <class V>
[[gnu::always_inline]] inline V load_block(const uint8_t* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class V>
[[gnu::always_inline]] inline void store_block(uint8_t* p, V v) {
  std::memcpy(p, &v, sizeof v);
}
template <class V>
[[gnu::always_inline]] inline V splat_block(uint8_t b) {
  V v;
  std::memset(&v, b, sizeof v);
  return v;
}

// N columns from d: an opaque cell takes its pixel, ORed with its player colour, then the
// pattern of its destination lane; clear and shadow cells keep the pixel already there. An
// opaque pixel does not depend on the old one, so blocks may overlap as long as each reads
// the old pixels before any overlapping block is stored.
// The pattern's masks and values for the lanes of a block at d; blocks a multiple of four
// columns apart share them.
template <int N>
struct Block_Pattern {
  typename Block<N>::U m, v;
};
template <int N, bool Pat>
[[gnu::always_inline]] inline Block_Pattern<N> block_pattern(const uint8_t* d, const IR::Lanes* l) {
  using U = typename Block<N>::U;
  if constexpr (Pat) {
    const unsigned lane = IR::lane_of(d);
    Block_Pattern<N> p;
    p.m = load_block<U>(l->m + lane);
    p.v = load_block<U>(l->v + lane);
    return p;
  } else {
    Block_Pattern<N> p;
    p.m = p.v = U{};
    return p;
  }
}

template <int N, bool Player, bool Pat>
[[gnu::always_inline]] inline typename Block<N>::U block(const uint8_t* d, const uint8_t* pix, const uint8_t* cell,
                                                         uint8_t c1, uint8_t c2, const Block_Pattern<N>& pat) {
  using U = typename Block<N>::U;
  using S = typename Block<N>::S;
  const U old = load_block<U>(d), k = load_block<U>(cell);
  const U opaque = U(S(k) < S{});
  U p = load_block<U>(pix);
  if constexpr (Player) {
    p |= (splat_block<U>(c1) & U(k == splat_block<U>(Span_Frame_Runs::OPAQUE_PLAYER1))) |
         (splat_block<U>(c2) & U(k == splat_block<U>(Span_Frame_Runs::OPAQUE_PLAYER2)));
  }
  if constexpr (Pat) p = (p & pat.m) | pat.v;
  return (old & ~opaque) | (p & opaque);
}

// Draws n columns of cells from d, n >= 1, writing only those n columns: blocks are placed
// inside the range, the last one ending at its end.
template <bool Player, bool Pat>
[[gnu::always_inline]] inline void draw_cells(uint8_t* d, const uint8_t* pix, const uint8_t* cell, int32_t n,
                                              uint8_t c1, uint8_t c2, const IR::Lanes* l) {
  if (n >= 16) {
    const int32_t tail = n - 16;
    // The last block reads its old pixels before the one it overlaps is stored, which also
    // keeps the load from waiting on that store.
    const auto last = block<16, Player, Pat>(d + tail, pix + tail, cell + tail, c1, c2, block_pattern<16, Pat>(d + tail, l));
    const auto pat = block_pattern<16, Pat>(d, l);
    for (int32_t i = 0; i < tail; i += 16) store_block(d + i, block<16, Player, Pat>(d + i, pix + i, cell + i, c1, c2, pat));
    store_block(d + tail, last);
  } else if (n >= 8) {
    const auto a = block<8, Player, Pat>(d, pix, cell, c1, c2, block_pattern<8, Pat>(d, l));
    const auto b = block<8, Player, Pat>(d + n - 8, pix + n - 8, cell + n - 8, c1, c2, block_pattern<8, Pat>(d + n - 8, l));
    store_block(d, a);
    store_block(d + n - 8, b);
  } else if (n >= 4) {
    const auto a = block<4, Player, Pat>(d, pix, cell, c1, c2, block_pattern<4, Pat>(d, l));
    const auto b = block<4, Player, Pat>(d + n - 4, pix + n - 4, cell + n - 4, c1, c2, block_pattern<4, Pat>(d + n - 4, l));
    store_block(d, a);
    store_block(d + n - 4, b);
  } else {
    const uint8_t bits[4] = {0, c1, c2, 0};
    for (int32_t i = 0; i < n; ++i)
      if (cell[i] & 0x80) d[i] = IR::pat8<Pat>(static_cast<uint8_t>(pix[i] | (Player ? bits[cell[i] & 3] : 0)), d + i, l);
  }
}

// Shadows n pixels from d in place (n >= 1): each becomes table[old], patterned. The pixels
// are read one by one, so each read lies inside one earlier store, and written in words;
// the last word, which may overlap the one before, is worked out before any is stored.
template <bool Pat>
[[gnu::always_inline]] inline void shade(uint8_t* d, int32_t n, const uint8_t* table, const IR::Lanes* l) {
  auto t = [table](const uint8_t* at, int k) { return uint64_t(table[at[k]]) << (8 * k); };
  // Spelled out, so the bytes are looked up side by side rather than one after another.
  auto word4 = [t, l](const uint8_t* at) {
    return IR::pat32<Pat>(static_cast<uint32_t>((t(at, 0) | t(at, 1)) | (t(at, 2) | t(at, 3))), at, l);
  };
  auto word8 = [t, l](const uint8_t* at) {
    const uint64_t w = ((t(at, 0) | t(at, 1)) | (t(at, 2) | t(at, 3))) | ((t(at, 4) | t(at, 5)) | (t(at, 6) | t(at, 7)));
    return IR::pat64<Pat>(w, at, l);
  };
  if (n >= 8) {
    const uint64_t tail = word8(d + n - 8);
    for (int32_t i = 0; i < n - 8; i += 8) IR::store64(d + i, word8(d + i));
    IR::store64(d + n - 8, tail);
  } else if (n >= 4) {
    const uint32_t a = word4(d), b = word4(d + n - 4);
    IR::store32(d, a);
    IR::store32(d + n - 4, b);
  } else {
    for (int32_t i = 0; i < n; ++i) d[i] = IR::pat8<Pat>(table[d[i]], d + i, l);
  }
}

// Draws one row's cells inside the spans from node n on (the first that ends at or after
// the row's first column x0, and starts at or before its last column x1).
template <bool Player, bool Pat>
inline void draw_dense_row(uint8_t* row, const KVO_Span_Node* n, int32_t x0, int32_t x1, const uint8_t* pix,
                           const uint8_t* cell, uint8_t c1, uint8_t c2, const IR::Lanes* l) {
  if (n->start <= x0 && x1 <= n->end) {
    draw_cells<Player, Pat>(row + x0, pix, cell, x1 - x0 + 1, c1, c2, l);
    return;
  }
  do {
    const int32_t a = std::max(x0, n->start), b = std::min(x1, n->end);
    draw_cells<Player, Pat>(row + a, pix + (a - x0), cell + (a - x0), b - a + 1, c1, c2, l);
    n = n->next;
  } while (n && n->start <= x1);
}

template <bool Pat>
void draw_runs(const Span_Frame_Runs& fr, int32_t left_x, int32_t top_y, const Frame_Rows& rows) {
  Span_State& st = span_state;
  const bool mirrored = fr.mirrored;
  const uint64_t color1 = color_bits(st.player_color1), color2 = color_bits(st.player_color2);
  const uint8_t c1 = static_cast<uint8_t>(color1), c2 = static_cast<uint8_t>(color2);
  IR::Lanes lanes[Pat ? 4 : 1];
  if constexpr (Pat)
    for (int k = 0; k < 4; ++k) IR::make_lanes(lanes[k], st.and_masks[k], st.or_values[k]);
  uint32_t last_mask = 0xFFFFFFFFu, last_value = 0;
  const uint8_t* const table = st.translation_table;
  // Held here: the pixel stores could alias the tables, which would then be read again.
  KVO_Span_Node* const* const first_nodes = st.first_nodes;
  KVO_Span_Node* const* const last_nodes = st.last_nodes;
  KVO_Span_Node* const* const row_nodes = mirrored ? last_nodes : first_nodes;
  uint8_t* const* const target_rows = st.rows;
  const Span_Frame_Runs::Dense_Row* const dense = fr.dense.data();
  const uint8_t* const cell_pixels = fr.cell_pixels.data();
  const uint8_t* const cells = fr.cells.data();
  const Span_Frame_Runs::Shadow_Run* const shadow_runs = fr.shadow_runs.data();
  // The pattern and colour the frame leaves are those of its last row with spans.
  int32_t last_row = -1;
  for (int32_t r = rows.dest_first; r <= rows.dest_last; ++r) {
    if (!row_nodes[r]) continue;
    last_row = r;
    const Span_Frame_Runs::Dense_Row dr = dense[r - top_y];
    if (dr.x0 > dr.x1) continue;
    const int32_t x0 = left_x + dr.x0, x1 = left_x + dr.x1;
    const KVO_Span_Node* n = node_after(first_nodes[r], last_nodes[r], x0);
    if (!n || n->start > x1) continue;
    const IR::Lanes* row_lanes = nullptr;
    if constexpr (Pat) row_lanes = &lanes[r & 3];
    uint8_t* const row = target_rows[r];
    const uint8_t* const pix = cell_pixels + dr.at;
    const uint8_t* const cell = cells + dr.at;
    if (dr.flags & Span_Frame_Runs::HAS_PLAYER)
      draw_dense_row<true, Pat>(row, n, x0, x1, pix, cell, c1, c2, row_lanes);
    else
      draw_dense_row<false, Pat>(row, n, x0, x1, pix, cell, c1, c2, row_lanes);
    if (dr.flags & Span_Frame_Runs::HAS_SHADOW) [[unlikely]] {
      // Shadow pixels depend on the old ones: the blocks left them, and runs draw them now.
      // Each column is drawn once, so the order does not matter.
      const Span_Frame_Runs::Shadow_Run* u = shadow_runs + dr.shadows;
      const Span_Frame_Runs::Shadow_Run* const end = shadow_runs + dense[r - top_y + 1].shadows;
      if (n->start <= x0 && x1 <= n->end) {
        for (; u < end; ++u) shade<Pat>(row + left_x + u->x, u->count, table, row_lanes);
        continue;
      }
      Node_Cursor cur{n};
      for (; u < end; ++u)
        if (!clip_run_forward(cur, left_x + u->x, u->count, [&](int32_t col, int32_t count, int32_t) {
              shade<Pat>(row + col, count, table, row_lanes);
            }))
          break;
    }
  }
  uint64_t color = color1;
  if (last_row >= 0) {
    if (Pat) {
      last_mask = st.and_masks[last_row & 3];
      last_value = st.or_values[last_row & 3];
    }
    // The colour the command loop ends on: its row starts on the first colour, and when the
    // row's range meets a span it takes the switches it reaches before it stops at the first
    // command past the row's last span.
    const size_t fr_row = size_t(last_row - top_y);
    const int32_t first = left_x + fr.first[fr_row], last = left_x + fr.last[fr_row];
    const KVO_Span_Node* n = first <= last ? node_after(first_nodes[last_row], last_nodes[last_row], first) : nullptr;
    if (n && n->start <= last) {
      const int32_t reach = mirrored ? first_nodes[last_row]->start - left_x : last_nodes[last_row]->end - left_x;
      for (uint32_t i = fr.row_switches[fr_row]; i < fr.row_switches[fr_row + 1]; ++i) {
        const Span_Frame_Runs::Switch& s = fr.switches[i];
        if (mirrored ? s.threshold < reach : s.threshold > reach) break;
        color = s.colour == 1 ? color1 : color2;
      }
    }
  }
  const uint32_t c = static_cast<uint32_t>(color);
  st.current_color = c;
  st.row_mask = last_mask;
  st.row_value = last_value;
  st.patterned_color = (c & last_mask) | last_value;
}

}  // namespace

bool span_draw_frame_runs(const Span_Frame_Runs& fr, int32_t left_x, int32_t top_y, uint32_t flags) {
  Span_State& st = span_state;
  if (st.draw_mode != 0 || !single_byte(st.player_color1) || !single_byte(st.player_color2) ||
      !single_byte(st.outline_color1) || !single_byte(st.outline_color2))
    return false;
  if (((flags & SPAN_FLAG_MIRRORED) != 0) != fr.mirrored) return false;
  Frame_Rows rows;
  if (!frame_rows(left_x, top_y, fr.width, fr.height, rows)) return true;
  const bool patterned = (flags & SPAN_FLAG_PATTERN) != 0;
  st.pattern_flag = patterned ? 128 : 0;
  patterned ? draw_runs<true>(fr, left_x, top_y, rows) : draw_runs<false>(fr, left_x, top_y, rows);
  return true;
}
