// The span renderer: the pixel engine that draws shape frames, horizontal lines and the
// outline pass into an 8-bit surface, always clipped to the target's per-row span list.
// Plain functions around one process-wide state; callers set the target, colours, pattern
// and tables first, then draw. Nothing is checked: the caller sets what a drawing needs.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "media/kvo_span_list.h"

// Covered columns of a shape frame, per row (relative to the frame's left edge, inclusive),
// as built for the outline pass. Each row's list starts with a marker (-1, -1); row r's
// spans lie strictly between the markers at row_index[r] and row_index[r + 1].
struct KVO_Frame_Span_Table {
  int32_t width = 0;
  int32_t height = 0;
  int32_t item_count = 0;
  std::vector<int32_t> row_index;                   // height + 1 entries
  std::vector<std::pair<int32_t, int32_t>> items;   // (start, end)
};

// Colours are colour words: a palette index in all four bytes.
struct Span_State {
  uint8_t* const* rows = nullptr;
  KVO_Span_Node* const* first_nodes = nullptr;
  KVO_Span_Node* const* last_nodes = nullptr;
  const uint8_t* translation_table = nullptr;
  // Pattern of the row being drawn; patterned colour = (current colour AND mask) OR value.
  uint32_t row_mask = 0;
  uint32_t row_value = 0;
  uint32_t patterned_color = 0;
  uint32_t current_color = 0;
  uint32_t pattern_flag = 0;  // 0 or 128
  uint32_t player_color1 = 0;
  uint32_t player_color2 = 0;
  uint32_t and_masks[4] = {};  // by destination row modulo 4
  uint32_t or_values[4] = {};
  int32_t clip_y0 = 0, clip_y1 = 0, clip_x0 = 0, clip_x1 = 0;  // inclusive
  uint32_t outline_color1 = 0;
  uint32_t outline_color2 = 0;
  uint32_t draw_mode = 0;  // bit 0: outline pixels of kind 1, bit 1: kind 2
  // Occluder of the outline pass.
  const KVO_Frame_Span_Table* occluder = nullptr;
  int32_t occluder_x = 0;
  int32_t occluder_first_row = 0;
  int32_t occluder_last_row = 0;
};

extern Span_State span_state;

inline uint32_t span_color_word(uint32_t index) { return (index & 0xFF) * 0x01010101u; }

// Frame drawing flags.
constexpr uint32_t SPAN_FLAG_PATTERN = 1;
constexpr uint32_t SPAN_FLAG_MIRRORED = 2;

void span_set_stipple_masks(uint32_t even_and, uint32_t even_or, uint32_t odd_and, uint32_t odd_or);
void span_set_stipple_masks_from(const uint32_t words[8]);
void span_set_target(uint8_t* const* rows, KVO_Span_Node* const* first_nodes,
                     KVO_Span_Node* const* last_nodes, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void span_set_player_color(int32_t index);
void span_set_player_colors(int32_t first, int32_t second);
int32_t span_get_current_color();
int32_t span_get_player_color1();
int32_t span_get_player_color2();
void span_set_extra_colors(int32_t outline1, int32_t outline2);
void span_set_draw_mode(int32_t flag1, int32_t flag2);
void span_set_translation_table(const uint8_t* table);
const uint8_t* span_get_translation_table();

// Draws one frame with its top-left corner at (left_x, top_y); the offsets are those of the
// frame header, counted from shape_data.
void span_draw_shape_frame(const uint8_t* shape_data, int32_t left_x, int32_t top_y, int32_t width,
                           int32_t height, uint32_t command_table_offset,
                           uint32_t outline_table_offset, uint32_t flags);
void span_draw_hline(int32_t x0, int32_t x1, int32_t y, int32_t color);
void span_set_second_area(const KVO_Frame_Span_Table* table, int32_t x, int32_t y);
void span_draw_shape_frame_in_area(const uint8_t* shape_data, int32_t left_x, int32_t top_y,
                                   int32_t width, int32_t height, uint32_t command_table_offset,
                                   uint32_t outline_table_offset, uint32_t flags);

// A shape frame decoded once for one orientation: per row, runs of pixels in left-to-right
// screen order, each of one kind, holding the bytes the commands give (fills written out,
// mirrored rows reversed), and the same rows laid out densely. Drawing it decodes no
// commands: each row goes in masked blocks of up to 16 pixels from its dense form, then its
// shadow runs. It draws exactly what span_draw_shape_frame draws with one-byte colours and
// the outline pixels off, and leaves the same state behind.
struct Span_Frame_Runs {
  enum Kind : uint8_t { LITERAL, PLAYER1, PLAYER2, SHADOW };
  struct Run {
    int32_t x;        // first column, from the frame's left edge
    int32_t count;
    uint32_t pixels;  // where its bytes start in `pixels`
    uint8_t kind;
  };
  // A colour switch, taken by a row drawn on if the row's spans reach the threshold (the
  // extreme column of the drawing command before it; the row ends at the first command
  // that runs past its last span).
  struct Switch {
    int32_t threshold;
    uint8_t colour;   // 1 or 2
  };
  // A row's drawn columns x0 .. x1 (from the frame's left edge) also held densely, one pixel
  // byte and one cell byte per column, for drawing in blocks of up to 16 columns: column x of
  // the row is at index at + (x - x0) of `cell_pixels` and `cells`. x0 > x1: nothing drawn.
  enum Cell : uint8_t { CLEAR = 0, SHADOW_CELL = 1, OPAQUE = 0x80, OPAQUE_PLAYER1 = 0x81, OPAQUE_PLAYER2 = 0x82 };
  enum Row_Flags : uint8_t { HAS_PLAYER = 1, HAS_SHADOW = 2 };
  struct Dense_Row {
    int32_t x0, x1;
    uint32_t at;
    uint32_t flags;
    uint32_t shadows;  // the row's shadow runs: shadow_runs[shadows, next row's shadows)
  };
  struct Shadow_Run {
    int32_t x, count;
  };
  int32_t width = 0, height = 0;
  bool mirrored = false;
  std::vector<int32_t> first, last;  // per row, the margins' columns; first > last: no pixels
  std::vector<uint32_t> row_runs;    // height + 1: row r's runs are [row_runs[r], row_runs[r + 1])
  std::vector<uint32_t> row_switches;
  std::vector<Run> runs;
  std::vector<Switch> switches;
  std::vector<uint8_t> pixels;
  std::vector<Dense_Row> dense;  // height + 1 entries, the last holding only `shadows`
  std::vector<uint8_t> cell_pixels, cells;
  std::vector<Shadow_Run> shadow_runs;
};
// Decodes a frame (of a checked image) into runs.
void span_build_frame_runs(const uint8_t* shape_data, const uint8_t* frame_header, bool mirrored,
                           Span_Frame_Runs& out);
// Draws decoded runs like span_draw_shape_frame with the same flags (their orientation must
// be the runs'); false, drawing nothing, when the state asks for what runs do not hold
// (colours of more than one byte, outline pixels): draw the commands then.
bool span_draw_frame_runs(const Span_Frame_Runs& runs, int32_t left_x, int32_t top_y, uint32_t flags);
