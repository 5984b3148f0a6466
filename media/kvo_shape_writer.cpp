// Shape encoder and decoder over indexed pictures, and the picture files the tool reads.
#include "media/kvo_shape_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/core/bitmap_file.h"
#include "app/core/field_bytes.h"
#include "media/kvo_shape.h"
#include "media/shape_commands.h"
#include "platform/files.h"

namespace {

// What a pixel means to the encoder, separate from its palette index. classify gives each pixel a
// class and encode_row picks the command family from it. Only value, player1 and player2 cells
// carry a number in Cell::value; for the rest the class says everything.
enum class Cls : uint8_t { clear, value, player1, player2, shadow, outline1, outline2 };

struct Cell {
  Cls cls = Cls::clear;
  // For Cls::value this is the palette index itself; for the player classes it is the offset from
  // the first index of the player's range. It stays 0 for the other classes, so cells of those
  // classes compare equal whatever index they came from.
  uint8_t value = 0;
  uint8_t cond = 0;  // 0 both orientations, 1 unmirrored only, 2 mirrored only
  bool operator==(const Cell& o) const { return cls == o.cls && value == o.value && cond == o.cond; }
};

// The order of the tests decides when the option ranges overlap: transparent wins over everything,
// then shadow, the outlines, player 1, player 2, and what is left is a plain value. A negative
// option turns its class off. With player1_first 16 and player1_last 23, index 19 becomes a
// player1 cell with value 3.
Cell classify(uint8_t index, const Shape_Index_Options& o) {
  Cell c;
  if (index == o.transparent) return c;
  if (o.shadow >= 0 && index == o.shadow) {
    c.cls = Cls::shadow;
  } else if (o.outline1 >= 0 && index == o.outline1) {
    c.cls = Cls::outline1;
  } else if (o.outline2 >= 0 && index == o.outline2) {
    c.cls = Cls::outline2;
  } else if (o.player1_first >= 0 && index >= o.player1_first && index <= o.player1_last) {
    c.cls = Cls::player1;
    c.value = static_cast<uint8_t>(index - o.player1_first);
  } else if (o.player2_first >= 0 && index >= o.player2_first && index <= o.player2_last) {
    c.cls = Cls::player2;
    c.value = static_cast<uint8_t>(index - o.player2_first);
  } else {
    c.cls = Cls::value;
    c.value = index;
  }
  return c;
}

// Commands with a count in the high nibble, or in the next byte when it does not fit.
void nibble_command(std::vector<uint8_t>& out, uint8_t low, int32_t n) {
  if (n < 16) {
    out.push_back(static_cast<uint8_t>(low | (n << 4)));
  } else {
    out.push_back(low);
    out.push_back(static_cast<uint8_t>(n));
  }
}

// Up to 63 columns fit one byte, up to 4095 take two with the high four bits of the count in the
// first byte's high nibble, and longer gaps are split. 10 gives 0x29; 300 gives 0x13 0x2C; 5000
// becomes a skip of 4095 and one of 905. Zero or less writes nothing.
void emit_skip(std::vector<uint8_t>& out, int32_t n) {
  while (n > 0) {
    const int32_t k = std::min(n, 4095);
    if (k <= 63) {
      out.push_back(static_cast<uint8_t>((k << 2) | 1));
    } else {
      out.push_back(static_cast<uint8_t>(0x03 | ((k >> 8) << 4)));
      out.push_back(static_cast<uint8_t>(k & 0xFF));
    }
    n -= k;
  }
}

// One row of cells into commands (without the end-of-row byte).
void encode_row(const std::vector<Cell>& cells, int32_t first, int32_t last, bool copy_rows,
                std::vector<uint8_t>& out) {
  // Each row starts in player colour 1, as decode_shape_frame assumes too, so a switch never
  // carries over into the next row and rows can be decoded on their own.
  bool second_color = false;
  int32_t i = first;
  while (i <= last) {
    const Cell c = cells[i];
    int32_t j = i;
    // [i, j]: one class and orientation; values may differ.
    while (j + 1 <= last && cells[j + 1].cls == c.cls && cells[j + 1].cond == c.cond) ++j;
    if (c.cls == Cls::clear) {
      emit_skip(out, j - i + 1);
      i = j + 1;
      continue;
    }
    // An orientation marker covers only the next command, since the decoder clears it after one
    // use. It is therefore written again for every piece a run is split into.
    const uint8_t prefix = c.cond == 1 ? 0x0E : c.cond == 2 ? 0x1E : 0;
    if (c.cls == Cls::player1 || c.cls == Cls::player2) {
      const bool want_second = c.cls == Cls::player2;
      // The switch is written without a marker, so it changes the colour for both orientations,
      // and it goes out before the cell's own marker. In the other order the marker would be used
      // up by the switch and the pixels would appear in both orientations.
      if (want_second != second_color) {
        out.push_back(want_second ? 0x3E : 0x2E);
        second_color = want_second;
      }
    }
    if (c.cls == Cls::shadow || c.cls == Cls::outline1 || c.cls == Cls::outline2) {
      int32_t n = j - i + 1;
      while (n > 0) {
        // These commands have at most one byte for the count, so a run of 600 shadow columns
        // becomes 255, 255 and 90.
        const int32_t k = std::min(n, 255);
        if (prefix) out.push_back(prefix);
        if (c.cls == Cls::shadow) {
          nibble_command(out, 0x0B, k);
        } else if (k == 1) {
          out.push_back(c.cls == Cls::outline1 ? 0x4E : 0x6E);
        } else {
          out.push_back(c.cls == Cls::outline1 ? 0x5E : 0x7E);
          out.push_back(static_cast<uint8_t>(k));
        }
        n -= k;
      }
      i = j + 1;
      continue;
    }
    // Values: pixels on every other column with clear columns between become one alternate
    // copy; runs of one value fills; the rest copies.
    if (c.cls == Cls::value && c.cond == 0 && !copy_rows) {
      // b counts the values found at i, i + 2, i + 4 and so on, with one clear, unconditional
      // column between neighbours. It stops at 255 because the count is a single byte.
      int32_t b = 1;
      while (i + 2 * b <= last && cells[i + 2 * b - 1].cls == Cls::clear && cells[i + 2 * b - 1].cond == 0 &&
             cells[i + 2 * b].cls == Cls::value && cells[i + 2 * b].cond == 0 && b < 255)
        ++b;
      // Below three values the pattern is left to ordinary copies and skips. Values at columns 4,
      // 6 and 8 give b = 3, five bytes in all, and encoding resumes at column 9; a clear cell
      // there becomes a normal skip.
      if (b >= 3 && (i + 1 > last || cells[i + 1].cls == Cls::clear)) {
        out.push_back(0x8E);
        out.push_back(static_cast<uint8_t>(b));
        for (int32_t k = 0; k < b; ++k) out.push_back(cells[i + 2 * k].value);
        i += 2 * b - 1;
        continue;
      }
    }
    const bool player = c.cls != Cls::value;
    int32_t k = i;
    while (k <= j) {
      int32_t same = k;
      while (same + 1 <= j && cells[same + 1].value == cells[k].value && same + 1 - k < 254) ++same;
      const int32_t run = same - k + 1;
      // A fill is two bytes up to a count of 15, so a player pair is shorter as a fill than as a
      // copy of its own. A plain pair stays in the copy, where it does not break up the literal
      // bytes around it. The scan above stops at 254 cells, so the count fits nibble_command.
      if (!copy_rows && (run >= 3 || (player && run >= 2))) {
        if (prefix) out.push_back(prefix);
        nibble_command(out, player ? 0x0A : 0x07, run);
        out.push_back(cells[k].value);
        k = same + 1;
        continue;
      }
      // Copy up to the next run of three equal values.
      int32_t e = k;
      // Looks for the end of the literal stretch. The values 1 2 5 5 5 give a copy of two and
      // then, on the next pass of the outer loop, a fill of three. At least the cell at k is
      // taken, so the loop always moves on. With copy_rows set the stretch runs to j.
      while (e + 1 <= j) {
        const int32_t x = e + 1;
        if (!copy_rows && x + 2 <= j && cells[x].value == cells[x + 1].value &&
            cells[x].value == cells[x + 2].value)
          break;
        ++e;
      }
      int32_t n = e - k + 1;
      // Player copies keep their count in one byte, plain copies in twelve bits. What does not fit
      // is picked up by the next pass, starting at k + n.
      const int32_t limit = player ? 255 : 4095;
      n = std::min(n, limit);
      if (prefix) out.push_back(prefix);
      if (player) {
        nibble_command(out, 0x06, n);
      } else if (n <= 63) {
        // The low two bits are 0 for a short copy, so the count sits above them: 5 values give
        // 0x14. The long form below puts 300 as 0x12 0x2C.
        out.push_back(static_cast<uint8_t>(n << 2));
      } else {
        out.push_back(static_cast<uint8_t>(0x02 | ((n >> 8) << 4)));
        out.push_back(static_cast<uint8_t>(n & 0xFF));
      }
      for (int32_t x = k; x < k + n; ++x) out.push_back(cells[x].value);
      k += n;
    }
    i = j + 1;
  }
}

}  // namespace

// Builds the whole image in out: file header, all frame headers, then for each frame its outline,
// its offset table and its row commands. Headers are reserved as zeros first and filled in once a
// frame's positions are known. On false, error is set and out holds a partial image that must not
// be used.
bool encode_shape(const std::vector<Shape_Frame_Input>& frames, const Shape_Index_Options& options,
                  std::vector<uint8_t>& out, std::string& error) {
  out.assign(32 + 32 * frames.size(), 0);
  std::memcpy(out.data(), "2.0N", 4);
  store_le32(&out[4], static_cast<uint32_t>(frames.size()));
  std::memcpy(out.data() + 8, "Skarnhold shape writer  ", 24);
  for (size_t f = 0; f < frames.size(); ++f) {
    const Shape_Frame_Input& in = frames[f];
    const Indexed_Picture& pic = in.picture;
    const int32_t w = pic.width, h = pic.height;
    // The limit of 0x7FFF keeps both margins below bit 15 of their outline words, where the left
    // one has the empty-row flag.
    if (w < 0 || h < 0 || w > 0x7FFF || h > 0x7FFF ||
        pic.pixels.size() != static_cast<size_t>(w) * static_cast<size_t>(h)) {
      error = "frame " + std::to_string(f) + ": bad picture size";
      return false;
    }
    if (in.mirrored && (in.mirrored->width != w || in.mirrored->height != h)) {
      error = "frame " + std::to_string(f) + ": the mirrored picture differs in size";
      return false;
    }
    const size_t header = 32 + 32 * f;
    // Positions are kept as offsets, not pointers, because out grows while the rows are encoded
    // and may move in memory.
    const size_t outline = out.size();
    out.resize(out.size() + 8 * static_cast<size_t>(h));
    const size_t table = outline + 4 * static_cast<size_t>(h);
    std::vector<Cell> cells(w);
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        // Both pictures use the same column order: the mirrored one is not flipped, it holds what
        // is drawn when the shape is mirrored. A column drawn in only one of them gets a
        // condition; one drawn in both must have the same cell in both, as a cell holds a single
        // class and value.
        Cell a = classify(pic.at(x, y), options);
        if (in.mirrored) {
          const Cell b = classify(in.mirrored->at(x, y), options);
          if (!(a == b)) {
            if (a.cls != Cls::clear && b.cls != Cls::clear) {
              error = "frame " + std::to_string(f) + ", row " + std::to_string(y) + ", column " +
                      std::to_string(x) + ": drawn differently in the two orientations";
              return false;
            }
            if (a.cls == Cls::clear) {
              a = b;
              a.cond = 2;
            } else {
              a.cond = 1;
            }
          }
        }
        cells[x] = a;
      }
      // Trims clear columns at both ends; they go into the margins and not into skips. In a row 10
      // wide with pixels in columns 3 to 6, left is 3 and right is 10 - 1 - 6 = 3. A row with
      // nothing drawn, or a width of 0, ends with first > last.
      int32_t first = 0, last = w - 1;
      while (first < w && cells[first].cls == Cls::clear) ++first;
      while (last >= first && cells[last].cls == Cls::clear) --last;
      // Stored before the test for an empty row, so empty rows have a valid offset too; it leads
      // to a lone end-of-row byte.
      store_le32(&out[table + 4 * y], static_cast<uint32_t>(out.size()));
      if (first > last) {
        out[outline + 4 * y] = 0x00;
        out[outline + 4 * y + 1] = 0x80;  // empty row
        out[outline + 4 * y + 2] = 0;
        out[outline + 4 * y + 3] = 0;
        out.push_back(0x0F);
        continue;
      }
      const int32_t right = w - 1 - last;
      out[outline + 4 * y] = static_cast<uint8_t>(first);
      out[outline + 4 * y + 1] = static_cast<uint8_t>(first >> 8);
      out[outline + 4 * y + 2] = static_cast<uint8_t>(right);
      out[outline + 4 * y + 3] = static_cast<uint8_t>(right >> 8);
      encode_row(cells, first, last, options.copy_rows, out);
      out.push_back(0x0F);
    }
    store_le32(&out[header], static_cast<uint32_t>(table));
    store_le32(&out[header + 4], static_cast<uint32_t>(outline));
    store_le32(&out[header + 16], static_cast<uint32_t>(w));
    store_le32(&out[header + 20], static_cast<uint32_t>(h));
    store_le32(&out[header + 24], static_cast<uint32_t>(in.hot_spot_x));
    store_le32(&out[header + 28], static_cast<uint32_t>(in.hot_spot_y));
  }
  // Offsets were cut to 32 bits as they were stored. As out only grows, passing this test at the
  // end shows that every one of them fitted.
  if (out.size() > 0x7FFFFFFF) {
    error = "shape too large";
    return false;
  }
  return true;
}

// Turns one frame back into indexed pictures, using the options to give shadow, outline and player
// pixels an index. Both orientations are decoded side by side, and out.mirrored is set only if
// they can differ. It fails if the shape uses a pixel class that the options give no index for.
bool decode_shape_frame(const KVO_Shape& shape, int32_t frame, const Shape_Index_Options& o,
                        Decoded_Frame& out, std::string& error) {
  int32_t w, h;
  if (!shape.get_frame_size(frame, w, h)) {
    error = "no frame " + std::to_string(frame);
    return false;
  }
  // The shape is const, so this picks the data() overload that leaves the decoded runs in place.
  const uint8_t* data = shape.data();
  const uint8_t* fh = shape.frame_header(frame);
  const uint32_t table = load_le32(fh), outline = load_le32(fh + 4);
  out.hot_spot_x = static_cast<int32_t>(load_le32(fh + 24));
  out.hot_spot_y = static_cast<int32_t>(load_le32(fh + 28));
  auto fresh = [&] {
    Indexed_Picture p;
    p.width = w;
    p.height = h;
    // Starting from the transparent index means that margins, skips and empty rows need no writes
    // later.
    p.pixels.assign(static_cast<size_t>(w) * h, o.transparent);
    return p;
  };
  out.picture = fresh();
  Indexed_Picture mirrored = fresh();
  bool any_oriented = false;
  auto index_for = [&](const char* what, int32_t index) -> bool {
    if (index >= 0) return true;
    error = std::string("the shape has ") + what + " pixels: give their index";
    return false;
  };
  for (int32_t y = 0; y < h; ++y) {
    const uint32_t left = data[outline + 4 * y] | (data[outline + 4 * y + 1] << 8);
    if (left & 0x8000) continue;
    const uint8_t* p = data + load_le32(data + table + 4 * y);
    int32_t x = static_cast<int32_t>(left);
    // The player colour in use in each orientation: a marker before a colour switch holds
    // the switch back in the other orientation, as the renderer does.
    int32_t base_unmirrored = o.player1_first, base_mirrored = o.player1_first;
    uint8_t cond = 0;
    for (;;) {
      Shape_Command c;
      p = decode_shape_command(p, p + 2, c);
      if (c.op == Shape_Op::end_of_row || c.op == Shape_Op::invalid) break;
      if (c.op == Shape_Op::unmirrored_only || c.op == Shape_Op::mirrored_only) {
        cond = c.op == Shape_Op::unmirrored_only ? 1 : 2;
        continue;
      }
      if (c.op == Shape_Op::player_color1 || c.op == Shape_Op::player_color2) {
        const int32_t base = c.op == Shape_Op::player_color1 ? o.player1_first : o.player2_first;
        if (cond != 2) base_unmirrored = base;
        if (cond != 1) base_mirrored = base;
        cond = 0;
        continue;
      }
      // The marker is taken and cleared here, so it applies to this command alone, even if the
      // command is a skip.
      const uint8_t here = cond;
      cond = 0;
      if (here) any_oriented = true;
      // Writes one column into the picture of each orientation the marker allows. Without a marker
      // the two values can still differ, when a marked colour switch has left the orientations on
      // different player colours; that also calls for a mirrored picture.
      auto put2 = [&](int32_t col, uint8_t unmirrored_value, uint8_t mirrored_value) {
        const size_t at = static_cast<size_t>(y) * w + col;
        if (here != 2) out.picture.pixels[at] = unmirrored_value;
        if (here != 1) mirrored.pixels[at] = mirrored_value;
        if (here == 0 && unmirrored_value != mirrored_value) any_oriented = true;
      };
      auto put = [&](int32_t col, uint8_t v) { put2(col, v, v); };
      switch (c.op) {
        case Shape_Op::copy:
          for (int32_t k = 0; k < c.count; ++k) put(x + k, c.data[k]);
          break;
        case Shape_Op::fill:
          for (int32_t k = 0; k < c.count; ++k) put(x + k, c.data[0]);
          break;
        case Shape_Op::player_copy:
        case Shape_Op::player_fill: {
          // If a marker limits the command to one orientation, both bases come from that one.
          // Otherwise a missing index for the orientation that is not drawn would make the decode
          // fail for nothing.
          const int32_t base_u = here != 2 ? base_unmirrored : base_mirrored;
          const int32_t base_m = here != 1 ? base_mirrored : base_unmirrored;
          if (!index_for("player-colour", base_u) || !index_for("player-colour", base_m)) return false;
          for (int32_t k = 0; k < c.count; ++k) {
            const uint8_t v = c.op == Shape_Op::player_copy ? c.data[k] : c.data[0];
            put2(x + k, static_cast<uint8_t>(base_u + v), static_cast<uint8_t>(base_m + v));
          }
          break;
        }
        case Shape_Op::shadow:
          if (!index_for("shadow", o.shadow)) return false;
          for (int32_t k = 0; k < c.count; ++k) put(x + k, static_cast<uint8_t>(o.shadow));
          break;
        case Shape_Op::outline1:
        case Shape_Op::outline2: {
          const int32_t idx = c.op == Shape_Op::outline1 ? o.outline1 : o.outline2;
          if (!index_for("outline", idx)) return false;
          for (int32_t k = 0; k < c.count; ++k) put(x + k, static_cast<uint8_t>(idx));
          break;
        }
        case Shape_Op::alternate_copy:
          // data_bytes is the number of pixels and count the columns covered, as every other
          // column is left alone.
          for (int32_t k = 0; k < c.data_bytes; ++k) put(x + 2 * k, c.data[k]);
          break;
        default:
          break;
      }
      // Runs for every command that reaches the switch; those without a case there draw nothing
      // and only move x.
      x += c.count;
    }
  }
  if (any_oriented) out.mirrored = std::move(mirrored);
  else out.mirrored.reset();
  return true;
}

// ---------------------------------------------------------------------------------------
// Picture files.

namespace {

bool read_file(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  auto got = platform::read_whole_file(path);
  if (!got) {
    error = "cannot read " + path;
    return false;
  }
  bytes = std::move(*got);
  return true;
}

// Reads the pixel bytes as indices and ignores the file's own colour table. The 54 bytes asked for
// first cover the file header and the 40-byte info header, so the loads below stay inside the
// buffer. Longer info headers are accepted, as they begin with the same fields.
bool read_bmp(const std::vector<uint8_t>& b, Indexed_Picture& pic, std::string& error) {
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') {
    error = "not a BMP file";
    return false;
  }
  const uint32_t offset = load_le32(&b[10]), info = load_le32(&b[14]);
  if (info < 40) {
    error = "BMP: only Windows bitmap headers are read";
    return false;
  }
  const int32_t w = static_cast<int32_t>(load_le32(&b[18]));
  const int32_t hs = static_cast<int32_t>(load_le32(&b[22]));
  const uint16_t bits = load_le16(&b[28]);
  const uint32_t comp = load_le32(&b[30]);
  if (bits != 8 || comp != 0) {
    error = "BMP: only uncompressed 8-bit pictures are read";
    return false;
  }
  if (w <= 0 || w > 0x7FFF || hs == 0 || hs < -0x7FFF || hs > 0x7FFF) {
    error = "BMP: bad size";
    return false;
  }
  const int32_t h = hs < 0 ? -hs : hs;
  // BMP rows are padded to a multiple of 4 bytes: a width of 5 gives a stride of 8.
  const size_t stride = (static_cast<size_t>(w) + 3) & ~static_cast<size_t>(3);
  // The offset is tested first so that the subtraction cannot wrap, and dividing by the stride
  // avoids a product that could overflow.
  if (offset > b.size() || (b.size() - offset) / stride < static_cast<size_t>(h)) {
    error = "BMP: truncated";
    return false;
  }
  pic.width = w;
  pic.height = h;
  pic.pixels.resize(static_cast<size_t>(w) * h);
  for (int32_t y = 0; y < h; ++y) {
    // A positive height means the rows are stored bottom up, so with h = 3 picture row 0 comes
    // from file row 2. A negative height means top down.
    const int32_t src_row = hs < 0 ? y : h - 1 - y;
    std::memcpy(&pic.pixels[static_cast<size_t>(y) * w], &b[offset + stride * src_row], w);
  }
  return true;
}

// Netpbm header: magic, width, height, maxval, with '#' comments; returns the data offset.
bool read_pnm_header(const std::vector<uint8_t>& b, int32_t& w, int32_t& h, size_t& at, std::string& error) {
  at = 2;
  int32_t values[3];
  for (int i = 0; i < 3; ++i) {
    for (;;) {
      while (at < b.size() && std::isspace(b[at])) ++at;
      if (at < b.size() && b[at] == '#') {
        while (at < b.size() && b[at] != '\n') ++at;
        continue;
      }
      break;
    }
    int64_t v = 0;
    size_t digits = 0;
    while (at < b.size() && std::isdigit(b[at]) && digits < 9) v = v * 10 + (b[at++] - '0'), ++digits;
    if (digits == 0) {
      error = "bad netpbm header";
      return false;
    }
    values[i] = static_cast<int32_t>(v);
  }
  if (at >= b.size() || !std::isspace(b[at])) {
    error = "bad netpbm header";
    return false;
  }
  // Exactly one whitespace byte ends the header. Skipping more would eat pixels whose value
  // happens to be a space or newline code.
  ++at;
  w = values[0];
  h = values[1];
  if (values[2] != 255 || w <= 0 || h <= 0 || w > 0x7FFF || h > 0x7FFF) {
    error = "netpbm: only 8-bit pictures up to 32767 pixels a side";
    return false;
  }
  return true;
}

}  // namespace

// Expects two words, which are read but not checked, a count of 1 to 256, and then that many
// triples of red, green and blue. Text after the last triple is ignored. If a colour is bad,
// palette is left with the entries read so far.
bool read_palette_text(const std::string& path, Palette_Colors& palette, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!read_file(path, bytes, error)) return false;
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::string skip1, skip2;
  int count = 0;
  if (!(in >> skip1 >> skip2 >> count) || count <= 0 || count > 256) {
    error = path + ": not a palette file (a palette source is built into one by 'skarn-tool palette build')";
    return false;
  }
  palette.rgb.clear();
  for (int i = 0; i < 3 * count; ++i) {
    int v;
    if (!(in >> v) || v < 0 || v > 255) {
      // Colours are numbered from 0: the eighth number, i = 7, belongs to colour 2.
      error = path + ": bad colour " + std::to_string(i / 3);
      return false;
    }
    palette.rgb.push_back(static_cast<uint8_t>(v));
  }
  return true;
}

// The format is chosen from the first bytes, not from the file name. BMP and PGM bytes are taken
// as indices and the palette is not consulted; only PPM pixels are looked up in it. pic may be
// partly filled when this returns false.
bool read_indexed_picture(const std::string& path, const Palette_Colors* palette, Indexed_Picture& pic,
                          std::string& error) {
  std::vector<uint8_t> b;
  if (!read_file(path, b, error)) return false;
  if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') {
    if (!read_bmp(b, pic, error)) return error = path + ": " + error, false;
    return true;
  }
  if (b.size() >= 2 && b[0] == 'P' && (b[1] == '5' || b[1] == '6')) {
    int32_t w, h;
    size_t at;
    if (!read_pnm_header(b, w, h, at, error)) return error = path + ": " + error, false;
    const size_t channels = b[1] == '5' ? 1 : 3;
    // Counts whole rows by division, so no product can overflow. A 10 by 4 PPM needs 120 bytes;
    // with 119 the result is 119 / 3 / 10 = 3 rows, and the file is refused.
    if ((b.size() - at) / channels / static_cast<size_t>(w) < static_cast<size_t>(h)) {
      error = path + ": truncated";
      return false;
    }
    pic.width = w;
    pic.height = h;
    pic.pixels.resize(static_cast<size_t>(w) * h);
    if (channels == 1) {
      std::memcpy(pic.pixels.data(), b.data() + at, pic.pixels.size());
      return true;
    }
    if (!palette) {
      error = path + ": a colour picture needs --palette";
      return false;
    }
    for (size_t i = 0; i < pic.pixels.size(); ++i) {
      const uint8_t* px = b.data() + at + 3 * i;
      size_t k = 0;
      // Only an exact match counts, and the lowest index wins: if entries 3 and 9 hold the same
      // colour, the pixel becomes 3.
      const size_t n = palette->rgb.size() / 3;
      while (k < n && std::memcmp(&palette->rgb[3 * k], px, 3) != 0) ++k;
      if (k == n) {
        error = path + ": colour " + std::to_string(px[0]) + " " + std::to_string(px[1]) + " " +
                std::to_string(px[2]) + " at pixel " + std::to_string(i) + " is not in the palette";
        return false;
      }
      pic.pixels[i] = static_cast<uint8_t>(k);
    }
    return true;
  }
  error = path + ": not a BMP, PGM or PPM picture";
  return false;
}

bool write_indexed_picture(const std::string& path, const Indexed_Picture& pic, const Palette_Colors* palette,
                           std::string& error) {
  std::vector<uint8_t> out;
  std::string lower = path;
  // The lower-case copy serves only the extension test; the file is opened under the path as
  // given. Taking unsigned char keeps tolower defined for bytes above 127.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return std::tolower(ch); });
  if (lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".pgm") == 0) {
    const std::string head = "P5\n" + std::to_string(pic.width) + " " + std::to_string(pic.height) + "\n255\n";
    out.assign(head.begin(), head.end());
    // The indices go out as grey levels, so read_indexed_picture gets the same indices back
    // without a palette.
    out.insert(out.end(), pic.pixels.begin(), pic.pixels.end());
  } else {
    // Without a palette the picture is written in greys (entry i is i, i, i).
    platform::Palette_Entries colours{};
    for (int i = 0; i < 256; ++i) {
      uint8_t r = static_cast<uint8_t>(i), g = r, bl = r;
      // Entries past the end of a short palette keep their grey, so the table has all 256 colours.
      if (palette && static_cast<size_t>(3 * i + 2) < palette->rgb.size()) {
        r = palette->rgb[3 * i];
        g = palette->rgb[3 * i + 1];
        bl = palette->rgb[3 * i + 2];
      }
      colours[i] = platform::Palette_Entry{r, g, bl, 0};
    }
    out = bmp8_file(pic.width, pic.height, pic.pixels.data(), pic.width, colours);
  }
  std::FILE* f = platform::open_file(path, "wb");
  if (!f) {
    error = "cannot write " + path;
    return false;
  }
  const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // fclose comes first in the condition so that the file is closed even after a short write, and
  // its result counts because buffered bytes may only fail to reach the disk then. A partial file
  // is removed.
  if (std::fclose(f) != 0 || !ok) {
    platform::remove_file(path);
    error = "cannot write " + path;
    return false;
  }
  return true;
}
