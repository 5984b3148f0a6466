// Test helpers for shapes: an image builder from explicit row commands, a random frame
// generator using every command, and a plain reference decoder that knows nothing of the
// renderer (it expands a frame row into what each column shows).
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "app/core/field_bytes.h"
#include "media/span_renderer.h"

namespace shape_test {

struct Frame {
  int32_t width = 0, height = 0, hot_x = 0, hot_y = 0;
  std::vector<uint16_t> left, right;           // margins per row (left bit 15: empty row)
  std::vector<std::vector<uint8_t>> commands;  // per row, ending with 0x0F
};

inline std::vector<uint8_t> build_shape(const std::vector<Frame>& frames) {
  std::vector<uint8_t> out(32 + 32 * frames.size(), 0);
  std::memcpy(out.data(), "2.0N", 4);
  store_le32(&out[4], static_cast<uint32_t>(frames.size()));
  std::memcpy(out.data() + 8, "test shape of our own    ", 24);
  for (size_t f = 0; f < frames.size(); ++f) {
    const Frame& fr = frames[f];
    const size_t h = 32 + 32 * f;
    const size_t outline = out.size();
    out.resize(out.size() + 4 * fr.height);
    const size_t table = out.size();
    out.resize(out.size() + 4 * fr.height);
    for (int r = 0; r < fr.height; ++r) {
      out[outline + 4 * r] = fr.left[r] & 0xFF;
      out[outline + 4 * r + 1] = fr.left[r] >> 8;
      out[outline + 4 * r + 2] = fr.right[r] & 0xFF;
      out[outline + 4 * r + 3] = fr.right[r] >> 8;
      store_le32(&out[table + 4 * r], static_cast<uint32_t>(out.size()));
      out.insert(out.end(), fr.commands[r].begin(), fr.commands[r].end());
    }
    store_le32(&out[h], static_cast<uint32_t>(table));
    store_le32(&out[h + 4], static_cast<uint32_t>(outline));
    store_le32(&out[h + 16], fr.width);
    store_le32(&out[h + 20], fr.height);
    store_le32(&out[h + 24], static_cast<uint32_t>(fr.hot_x));
    store_le32(&out[h + 28], static_cast<uint32_t>(fr.hot_y));
  }
  return out;
}

// What a column of a frame row shows.
// gap: the untouched columns between alternate-copy pixels, which still count as covered.
enum class Px : uint8_t { none, value, shadow, outline1, outline2, gap };
struct Pixel {
  Px kind = Px::none;
  uint8_t value = 0;  // the final index before the pattern (player colour already ORed)
};

// Expands one row (as stored: column 0 is the frame's left edge) for the given orientation.
// Written straight from the format's rules, independently of the renderer.
inline std::vector<Pixel> reference_row(const Frame& f, int r, bool mirrored, uint8_t color1,
                                        uint8_t color2) {
  std::vector<Pixel> px(f.width);
  if (f.left[r] & 0x8000) return px;
  const std::vector<uint8_t>& c = f.commands[r];
  size_t i = 0;
  int col = f.left[r];
  uint8_t color = color1;
  bool hide_next = false;
  auto count_nibble = [&](uint8_t b) -> int { return (b >> 4) ? (b >> 4) : c[i++]; };
  while (i < c.size()) {
    const uint8_t b = c[i++];
    const bool hide = hide_next;
    hide_next = false;
    auto put = [&](Px k, uint8_t v) {
      if (!hide) px[col] = {k, v};
      ++col;
    };
    if ((b & 3) == 0) {
      for (int n = b >> 2; n > 0; --n) put(Px::value, c[i++]);
    } else if ((b & 3) == 1) {
      col += b >> 2;
    } else if ((b & 15) == 2) {
      int n = (b >> 4) * 256 + c[i++];
      for (; n > 0; --n) put(Px::value, c[i++]);
    } else if ((b & 15) == 3) {
      col += (b >> 4) * 256 + c[i++];
    } else if ((b & 15) == 6) {
      for (int n = count_nibble(b); n > 0; --n) put(Px::value, c[i++] | color);
    } else if ((b & 15) == 7) {
      int n = count_nibble(b);
      const uint8_t v = c[i++];
      for (; n > 0; --n) put(Px::value, v);
    } else if ((b & 15) == 10) {
      int n = count_nibble(b);
      const uint8_t v = c[i++];
      for (; n > 0; --n) put(Px::value, v | color);
    } else if ((b & 15) == 11) {
      for (int n = count_nibble(b); n > 0; --n) put(Px::shadow, 0);
    } else if ((b & 15) == 15) {
      break;
    } else if (b == 0x0E) {
      hide_next = mirrored;
    } else if (b == 0x1E) {
      hide_next = !mirrored;
    } else if (b == 0x2E || b == 0x3E) {
      // An orientation marker holds back the very next command, whatever it is: a colour
      // switch meant for the other orientation does not happen.
      if (!hide) color = b == 0x2E ? color1 : color2;
    } else if (b == 0x4E || b == 0x6E) {
      put(b == 0x4E ? Px::outline1 : Px::outline2, 0);
    } else if (b == 0x5E || b == 0x7E) {
      for (int n = c[i++]; n > 0; --n) put(b == 0x5E ? Px::outline1 : Px::outline2, 0);
    } else if (b == 0x8E) {
      const int n = c[i++];
      for (int k = 0; k < n; ++k) {
        put(Px::value, c[i++]);
        if (k + 1 < n) put(Px::gap, 0);
      }
    }
  }
  return px;
}

// A random row covering exactly the columns between its margins, with every command kind.
inline std::vector<uint8_t> random_row(std::mt19937& g, int columns, bool allow_outline = true) {
  std::vector<uint8_t> out;
  auto rnd = [&](int n) { return static_cast<int>(g() % static_cast<unsigned>(n)); };
  int left = columns;
  while (left > 0) {
    int n = 1 + rnd(std::min(left, rnd(4) == 0 ? 300 : 20));
    const int kind = rnd(allow_outline ? 14 : 11);
    if (rnd(10) == 0) out.push_back(rnd(2) ? 0x2E : 0x3E);
    // A colour switch for one orientation only: the marker holds back the switch itself.
    if (rnd(12) == 0) {
      out.push_back(rnd(2) ? 0x0E : 0x1E);
      out.push_back(rnd(2) ? 0x2E : 0x3E);
    }
    if (rnd(8) == 0) out.push_back(rnd(2) ? 0x0E : 0x1E);
    auto nibble_count = [&](uint8_t low) {
      if (n < 16 && rnd(2)) {
        out.push_back(static_cast<uint8_t>(low | (n << 4)));
      } else {
        n = std::min(n, 255);
        out.push_back(low);
        out.push_back(static_cast<uint8_t>(n));
      }
    };
    switch (kind) {
      case 0:  // copy
        n = std::min(n, 63);
        out.push_back(static_cast<uint8_t>(n << 2));
        for (int k = 0; k < n; ++k) out.push_back(static_cast<uint8_t>(rnd(256)));
        break;
      case 1:  // skip
        n = std::min(n, 63);
        out.push_back(static_cast<uint8_t>((n << 2) | 1));
        break;
      case 2:  // long copy
        out.push_back(static_cast<uint8_t>(0x02 | ((n >> 8) << 4)));
        out.push_back(static_cast<uint8_t>(n & 0xFF));
        for (int k = 0; k < n; ++k) out.push_back(static_cast<uint8_t>(rnd(256)));
        break;
      case 3:  // long skip
        out.push_back(static_cast<uint8_t>(0x03 | ((n >> 8) << 4)));
        out.push_back(static_cast<uint8_t>(n & 0xFF));
        break;
      case 4:
        nibble_count(0x06);
        for (int k = 0; k < n; ++k) out.push_back(static_cast<uint8_t>(rnd(16)));
        break;
      case 5:
        nibble_count(0x07);
        out.push_back(static_cast<uint8_t>(rnd(256)));
        break;
      case 6:
        nibble_count(0x0A);
        out.push_back(static_cast<uint8_t>(rnd(16)));
        break;
      case 7:
      case 8:
        nibble_count(0x0B);
        break;
      case 9:
      case 10: {  // alternate copy: B pixels over 2B - 1 columns
        int b = std::max(1, std::min((n + 1) / 2, 255));
        n = 2 * b - 1;
        out.push_back(0x8E);
        out.push_back(static_cast<uint8_t>(b));
        for (int k = 0; k < b; ++k) out.push_back(static_cast<uint8_t>(rnd(256)));
        break;
      }
      case 11:
      case 12:
        if (n == 1 && rnd(2)) {
          out.push_back(kind == 11 ? 0x4E : 0x6E);
        } else {
          n = std::min(n, 255);
          out.push_back(kind == 11 ? 0x5E : 0x7E);
          out.push_back(static_cast<uint8_t>(n));
        }
        break;
      default:
        n = std::min(n, 63);
        out.push_back(static_cast<uint8_t>((n << 2) | 1));
        break;
    }
    left -= n;
  }
  out.push_back(0x0F);
  return out;
}

inline Frame random_frame(std::mt19937& g, int max_w, int max_h, bool allow_outline = true) {
  auto rnd = [&](int n) { return static_cast<int>(g() % static_cast<unsigned>(n)); };
  Frame f;
  f.width = 1 + rnd(max_w);
  f.height = 1 + rnd(max_h);
  f.hot_x = rnd(f.width + 4) - 2;
  f.hot_y = rnd(f.height + 4) - 2;
  for (int r = 0; r < f.height; ++r) {
    if (rnd(12) == 0) {
      f.left.push_back(0x8000);
      f.right.push_back(0);
      f.commands.push_back({0x0F});
      continue;
    }
    const int lm = rnd(f.width / 3 + 1);
    const int rm = rnd((f.width - lm) / 3 + 1);
    f.left.push_back(static_cast<uint16_t>(lm));
    f.right.push_back(static_cast<uint16_t>(rm));
    f.commands.push_back(random_row(g, f.width - lm - rm, allow_outline));
  }
  return f;
}

// The covered columns of a frame drawn unmirrored, merged into maximal runs per row, in the
// layout of a frame span table.
inline KVO_Frame_Span_Table reference_spans(const Frame& f) {
  KVO_Frame_Span_Table t;
  t.width = f.width;
  t.height = f.height;
  for (int r = 0; r < f.height; ++r) {
    t.row_index.push_back(static_cast<int32_t>(t.items.size()));
    t.items.emplace_back(-1, -1);
    const auto px = reference_row(f, r, false, 0, 0);
    for (int c = 0; c < f.width;) {
      auto covered = [&](int x) {
        return px[x].kind == Px::value || px[x].kind == Px::shadow || px[x].kind == Px::gap;
      };
      if (covered(c)) {
        int e = c;
        while (e + 1 < f.width && covered(e + 1)) ++e;
        t.items.emplace_back(c, e);
        c = e + 1;
      } else {
        ++c;
      }
    }
  }
  t.row_index.push_back(static_cast<int32_t>(t.items.size()));
  t.items.emplace_back(-1, -1);
  t.item_count = static_cast<int32_t>(t.items.size());
  return t;
}

}  // namespace shape_test
