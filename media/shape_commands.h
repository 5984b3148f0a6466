// Decoding of shape row commands, shared by every reader of the format (drawing, the
// outline pass, pixel kinds, span tables, the loader's check and the modders' tool).
#pragma once

#include <cstdint>

enum class Shape_Op : uint8_t {
  copy,             // count pixel bytes follow
  skip,             // transparent columns
  player_copy,      // count bytes, each OR the player colour
  fill,             // one colour byte
  player_fill,      // one colour byte OR the player colour
  shadow,           // existing pixels through the translation table
  end_of_row,
  unmirrored_only,  // the next command is drawn only unmirrored
  mirrored_only,    // the next command is drawn only mirrored
  player_color1,
  player_color2,
  outline1,         // outline pixels of kind 1 (count columns)
  outline2,
  alternate_copy,   // data bytes on every other column of count columns
  invalid,
};

struct Shape_Command {
  Shape_Op op;
  int32_t count;        // columns covered
  int32_t data_bytes;   // bytes following the command and its count byte
  const uint8_t* data;  // first data byte
};

// Decodes the command at p; returns the position of the next command. The caller makes
// sure the bytes exist (drawing trusts frames the loader has checked); `limit` bounds the
// count byte read: a count byte at or past it makes the command invalid.
[[gnu::always_inline]] inline const uint8_t* decode_shape_command(const uint8_t* p, const uint8_t* limit, Shape_Command& c) {
  const uint8_t b = *p++;
  c.count = 0;
  c.data_bytes = 0;
  auto next_count = [&]() -> bool {
    if (p >= limit) {
      c.op = Shape_Op::invalid;
      return false;
    }
    c.count = *p++;
    return true;
  };
  auto short_count = [&]() -> bool {
    c.count = b >> 4;
    return c.count != 0 || next_count();
  };
  switch (b & 3) {
    case 0:
      c.op = Shape_Op::copy;
      c.count = b >> 2;
      c.data_bytes = c.count;
      c.data = p;
      return p + c.data_bytes;
    case 1:
      c.op = Shape_Op::skip;
      c.count = b >> 2;
      c.data = p;
      return p;
    default:
      break;
  }
  switch (b & 15) {
    case 2:
    case 3:
      c.op = (b & 15) == 2 ? Shape_Op::copy : Shape_Op::skip;
      if (p >= limit) {
        c.op = Shape_Op::invalid;
        break;
      }
      c.count = (b >> 4) * 256 + *p++;
      c.data_bytes = c.op == Shape_Op::copy ? c.count : 0;
      break;
    case 6:
      c.op = Shape_Op::player_copy;
      if (short_count()) c.data_bytes = c.count;
      break;
    case 7:
      c.op = Shape_Op::fill;
      if (short_count()) c.data_bytes = 1;
      break;
    case 10:
      c.op = Shape_Op::player_fill;
      if (short_count()) c.data_bytes = 1;
      break;
    case 11:
      c.op = Shape_Op::shadow;
      short_count();
      break;
    case 15:
      c.op = Shape_Op::end_of_row;
      break;
    case 14:
      switch (b >> 4) {
        case 0: c.op = Shape_Op::unmirrored_only; break;
        case 1: c.op = Shape_Op::mirrored_only; break;
        case 2: c.op = Shape_Op::player_color1; break;
        case 3: c.op = Shape_Op::player_color2; break;
        case 4: c.op = Shape_Op::outline1; c.count = 1; break;
        case 5: c.op = Shape_Op::outline1; next_count(); break;
        case 6: c.op = Shape_Op::outline2; c.count = 1; break;
        case 7: c.op = Shape_Op::outline2; next_count(); break;
        case 8:
          c.op = Shape_Op::alternate_copy;
          if (next_count()) {
            // B pixels on every other column: 2B - 1 columns; B = 0 has no meaning.
            c.data_bytes = c.count;
            if (c.count == 0) c.op = Shape_Op::invalid;
            else c.count = 2 * c.count - 1;
          }
          break;
        default: c.op = Shape_Op::invalid; break;
      }
      break;
    default:
      c.op = Shape_Op::invalid;
      break;
  }
  c.data = p;
  return p + c.data_bytes;
}

// True for the commands whose columns the frame covers when drawn.
inline bool shape_op_covers(Shape_Op op) {
  switch (op) {
    case Shape_Op::copy:
    case Shape_Op::player_copy:
    case Shape_Op::fill:
    case Shape_Op::player_fill:
    case Shape_Op::shadow:
    case Shape_Op::alternate_copy:
      return true;
    default:
      return false;
  }
}

// True for commands that cover columns at all (drawn or not).
inline bool shape_op_has_columns(Shape_Op op) {
  return shape_op_covers(op) || op == Shape_Op::skip || op == Shape_Op::outline1 ||
         op == Shape_Op::outline2;
}
