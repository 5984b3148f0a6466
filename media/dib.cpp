// Loading ".bmp" pictures, mapping them onto the palette, row spans and the stretched copies.
#include "media/dib.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "app/core/field_bytes.h"
#include "platform/files.h"

using namespace platform;

namespace {

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> b) : b_(b) {}
  // Hands out a pointer into the span, not a copy, and moves on by n. On failure neither the
  // position nor out changes.
  bool read(std::size_t n, const std::uint8_t*& out) {
    // seek accepts any position, so the first test is needed: with the position past the end, the
    // unsigned subtraction would wrap to a huge number and let the read through.
    if (pos_ > b_.size() || b_.size() - pos_ < n) return false;
    out = b_.data() + pos_;
    pos_ += n;
    return true;
  }
  std::size_t pos() const { return pos_; }
  void seek(std::size_t p) { pos_ = p; }
  std::size_t size() const { return b_.size(); }

 private:
  std::span<const std::uint8_t> b_;
  std::size_t pos_ = 0;
};

// The visible row r (0 = top) of a picture as a memory row.
std::int32_t memory_row(std::int32_t height, std::int32_t r) {
  // A positive height means the rows are stored bottom up: of 10 rows, the top one is memory row
  // 9. A negative height means they are stored top down.
  return height < 0 ? r : height - 1 - r;
}

// Bytes per row, rounded up to a multiple of four: 5 pixels of 8 bits give 71 / 32 = 2, so 8
// bytes, and 3 pixels of 24 bits give 12. The product is a 32-bit one, so the loader limits the
// width before calling this.
std::int32_t stride_of(const Dib_Info_Header& h) { return ((h.bit_count * h.width + 31) / 32) * 4; }

}  // namespace

std::int32_t Dib_Block::color_count() const {
  // An explicit count wins. Otherwise pictures of up to 8 bits have a full table, 16 colours for 4
  // bits, and deeper ones have none.
  if (header.colors_used) return static_cast<std::int32_t>(header.colors_used);
  if (header.bit_count <= 8) return 1 << header.bit_count;
  return 0;
}

std::unique_ptr<Dib_Block> dib_load(const char* name) {
  if (!name || !*name) return nullptr;
  auto bytes = read_whole_file(name);
  if (!bytes) return nullptr;  // the program carries no bitmap resources of its own
  return dib_load_bytes(*bytes);
}

// Reads header, colour table and pixels in file order and returns null for a picture it rejects.
// Both header forms end up in the same 40-byte form, and the pixels are copied, so the caller's
// bytes may go away afterwards.
std::unique_ptr<Dib_Block> dib_load_bytes(std::span<const std::uint8_t> bytes) {
  Reader in(bytes);
  const std::size_t start = 0;
  const std::uint8_t* p = nullptr;
  std::size_t pixel_offset = 0;
  if (bytes.size() >= 14 && bytes[0] == 'B' && bytes[1] == 'M') {
    in.read(14, p);
    pixel_offset = load_le32(p + 10);
  }
  // Without "BM" the picture starts with its information header (a headerless picture).
  if (!in.read(4, p)) return nullptr;
  const std::uint32_t header_size = load_le32(p);
  // Steps back over the size field, so the offsets used below count from the start of the header.
  in.seek(in.pos() - 4);
  auto block = std::make_unique<Dib_Block>();
  Dib_Info_Header& h = block->header;
  const bool core = header_size == 12;
  // The short header has 16-bit sizes. The height is read as signed, so a negative value still
  // means rows stored top down.
  if (core) {
    if (!in.read(12, p)) return nullptr;
    h.size = 40;
    h.width = load_le16(p + 4);
    h.height = static_cast<std::int16_t>(load_le16(p + 6));
    h.planes = load_le16(p + 8);
    h.bit_count = load_le16(p + 10);
  } else {
    if (header_size < 40 || header_size > 1024 || !in.read(40, p)) return nullptr;
    h.size = 40;
    h.width = static_cast<std::int32_t>(load_le32(p + 4));
    h.height = static_cast<std::int32_t>(load_le32(p + 8));
    h.planes = load_le16(p + 12);
    h.bit_count = load_le16(p + 14);
    h.compression = load_le32(p + 16);
    h.image_size = load_le32(p + 20);
    h.x_pels_per_meter = static_cast<std::int32_t>(load_le32(p + 24));
    h.y_pels_per_meter = static_cast<std::int32_t>(load_le32(p + 28));
    h.colors_used = load_le32(p + 32);
    h.colors_important = load_le32(p + 36);
    // Later, longer headers carry fields this program does not use.
    if (header_size > 40 && !in.read(header_size - 40, p)) return nullptr;
  }
  // Sizes that would overflow or cannot be drawn are damaged pictures.
  if (h.height == INT32_MIN) return nullptr;
  const std::int32_t rows = h.height < 0 ? -h.height : h.height;
  if (h.width <= 0 || h.width > DIB_MAX_SIDE || h.height == 0 || rows > DIB_MAX_SIDE)
    return nullptr;
  const std::uint16_t bits = h.bit_count;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return nullptr;
  if (h.compression == DIB_RLE8 && bits != 8) return nullptr;
  if (h.compression == DIB_RLE4 && bits != 4) return nullptr;
  if (h.compression > DIB_BITFIELDS) return nullptr;
  // Indexed pixels cannot address more than 256 colours. Deeper pictures may still carry a table,
  // and the limit below bounds how much is reserved for it.
  if (h.colors_used > 256 && bits <= 8) return nullptr;
  if (h.colors_used > 4096) return nullptr;

  // Computed in 64 bits, because the row size times the number of rows may not fit in 32.
  const std::int64_t needed = static_cast<std::int64_t>(stride_of(h)) * rows;
  if (h.image_size == 0) h.image_size = static_cast<std::uint32_t>(needed);
  // Zero stands for a full table, so an 8-bit picture gets 256 here. It must come before the next
  // line, which copies the result.
  if (h.colors_used == 0 && bits <= 8) h.colors_used = 1u << bits;
  if (h.colors_important == 0) h.colors_important = h.colors_used;

  if (h.compression == DIB_BITFIELDS) {
    if (!in.read(12, p)) return nullptr;
    block->masks = {load_le32(p), load_le32(p + 4), load_le32(p + 8)};
  }
  const std::int32_t count = block->color_count();
  block->colors.resize(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    // Entries take three bytes after the short header and four after the long one. The bytes come
    // as blue, green, red; a fourth is read but stored as 0.
    if (!in.read(core ? 3 : 4, p)) return nullptr;
    block->colors[i] = Dib_Color{p[0], p[1], p[2], 0};
  }
  // The offset counts from the start of the file. Zero, as in a headerless picture, means the
  // pixels follow the colour table directly. An offset past the end is caught below, where nothing
  // is then available.
  if (pixel_offset) in.seek(start + pixel_offset);
  // Uncompressed rows are read whole: a picture whose rows are not all there is damaged.
  // Their size follows from the header alone; a larger declared image size holds no more
  // pixels and must not make a small file take a large block.
  std::int64_t image = h.image_size;
  if (h.compression == DIB_RGB || h.compression == DIB_BITFIELDS) image = needed;
  // Tested before the block is allocated, so a damaged size field cannot ask for more than 256
  // MiB.
  if (image > 256LL * 1024 * 1024) return nullptr;
  const std::size_t available = in.pos() <= in.size() ? in.size() - in.pos() : 0;
  if (h.compression == DIB_RGB || h.compression == DIB_BITFIELDS) {
    if (static_cast<std::int64_t>(available) < needed) return nullptr;
  } else if (static_cast<std::int64_t>(available) < image) {
    image = static_cast<std::int64_t>(available);  // compressed data ends with its own marker
  }
  block->image.assign(static_cast<std::size_t>(image), 0);
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(image), available);
  if (n) std::memcpy(block->image.data(), bytes.data() + in.pos(), n);
  // The header now states the size actually held, which can be less than declared when compressed
  // data was cut to the end of the file.
  h.image_size = static_cast<std::uint32_t>(block->image.size());
  return block;
}

void dib_free(std::unique_ptr<Dib_Block>& block) { block.reset(); }

// Builds a map from old index to nearest palette index, rewrites the pixels through it and then
// replaces the colour table with the palette. With transparent set, index 0 is kept for the
// transparent colour.
void dib_map_to_palette(Dib_Block& block, const Gdi_Palette& palette, int transparent, int transparent_is_zero) {
  const std::uint32_t n = palette.size();
  const std::int32_t c = block.color_count();
  Dib_Info_Header& h = block.header;
  const std::int32_t stride = block.stride();
  std::int32_t t = 0;
  std::uint8_t substitute = 0;
  if (transparent) {
    if (!transparent_is_zero && h.compression == DIB_RGB && !block.image.empty() && block.rows() > 0) {
      // Takes the first pixel of the last memory row, which is the top left one in a bottom-up
      // picture. With 10 rows of 8 bytes that is byte 72; at 4 bits the left pixel is the upper
      // half of the byte.
      const std::size_t at = static_cast<std::size_t>(block.rows() - 1) * stride;
      if (at < block.image.size()) t = h.bit_count == 4 ? block.image[at] >> 4 : block.image[at];
    }
    // A colour that would become the transparent index takes the nearest other one.
    const Dib_Color base = block.colors.empty() ? Dib_Color{} : block.colors[0];
    bool found = false;
    // Starts at colour 0 and moves all three channels together by one step, first brighter and
    // then darker, until the nearest palette entry is not 0. A direction ends when a channel
    // leaves 0 to 255; if both fail, the substitute stays 0.
    for (int dir : {1, -1}) {
      for (int k = 0;; ++k) {
        const int r = base.red + dir * k, g = base.green + dir * k, b = base.blue + dir * k;
        if (r < 0 || g < 0 || b < 0 || r > 255 || g > 255 || b > 255) break;
        const std::uint32_t idx = palette.nearest_index(rgb(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                                            static_cast<std::uint8_t>(b)));
        if (idx != 0) {
          substitute = static_cast<std::uint8_t>(idx);
          found = true;
          break;
        }
      }
      if (found) break;
    }
  }
  std::array<std::uint8_t, 256> map{};
  // Indexes beyond the colour table keep the map's initial 0, so a pixel that uses one is still a
  // valid lookup.
  for (std::int32_t i = 0; i < c && i < 256; ++i) {
    const Dib_Color& col = block.colors[i];
    std::uint8_t idx = static_cast<std::uint8_t>(palette.nearest_index(rgb(col.red, col.green, col.blue)));
    if (transparent) {
      // The transparent colour becomes 0 whatever its nearest match is, and any other colour that
      // would land on 0 is moved to the substitute, so it does not turn into a hole.
      if (i == t) idx = 0;
      else if (idx == 0) idx = substitute;
    }
    map[i] = idx;
  }
  std::vector<std::uint8_t>& img = block.image;
  if (h.compression == DIB_RGB && h.bit_count == 8) {
    for (std::uint8_t& v : img) v = map[v];
  } else if (h.compression == DIB_RGB && h.bit_count == 4) {
    // Each byte holds two pixels, and both halves are mapped: 0x3A becomes map[3] in the upper
    // half and map[10] in the lower.
    for (std::uint8_t& v : img) v = static_cast<std::uint8_t>((map[v >> 4] & 0x0F) << 4 | (map[v & 0x0F] & 0x0F));
  } else if (h.compression == DIB_RLE8) {
    std::size_t i = 0;
    // Works on the compressed bytes in place, two at a time. Only colour indexes may be changed;
    // counts, codes and offsets must stay, or the picture would unpack differently.
    while (i + 1 < img.size()) {
      const std::uint8_t count = img[i];
      // A run: the first byte is its length, the second the colour it repeats, so one lookup
      // covers the whole run.
      if (count) {
        img[i + 1] = map[img[i + 1]];
        i += 2;
        continue;
      }
      const std::uint8_t code = img[i + 1];
      i += 2;
      if (code == 1) break;
      if (code == 0) continue;
      // A move code is followed by two offset bytes, which are not colours and are stepped over.
      if (code == 2) {
        i += 2;
        continue;
      }
      // Codes from 3 up announce that many literal pixels. The size test stops at the end of the
      // data when the announced number is larger than what is left.
      for (std::uint32_t k = 0; k < code && i < img.size(); ++k, ++i) img[i] = map[img[i]];
      // Literal pixels are padded to an even length: after three of them one byte is skipped, so
      // the next pair is read from its start.
      if (code & 1) ++i;
    }
  }
  // The table now holds the palette's colours.
  const std::vector<Palette_Entry>& e = palette.entries();
  // This has to wait until the map is built, because the map is computed from the old colours.
  block.colors.assign(n, Dib_Color{});
  for (std::uint32_t i = 0; i < n; ++i) block.colors[i] = Dib_Color{e[i].blue, e[i].green, e[i].red, 0};
  h.colors_used = n;
  h.colors_important = n;
}

// Records for each visible row where its non-zero pixels begin and end, so the transparent copy
// can skip the edges. Index 0 counts as transparent. Without any such pixel the list is left empty
// and the result is 0.
std::int32_t dib_build_row_spans(const Dib_Block& block, Dib_Row_Spans& spans, const std::uint8_t* pixels) {
  const Dib_Info_Header& h = block.header;
  spans.has_transparency = 0;
  spans.rows.clear();
  if (!pixels || h.bit_count != 8 || h.compression != DIB_RGB) return 0;
  const std::int32_t rows = block.rows(), stride = block.stride();
  // Measures the block's own image, not the memory behind pixels, so the caller must pass pixels
  // with the same row layout and at least as many rows.
  if (static_cast<std::int64_t>(stride) * rows > static_cast<std::int64_t>(block.image.size())) return 0;
  spans.rows.resize(static_cast<std::size_t>(rows));
  for (std::int32_t r = 0; r < rows; ++r) {
    const std::uint8_t* row = pixels + static_cast<std::size_t>(memory_row(h.height, r)) * stride;
    Dib_Row_Span& s = spans.rows[r];
    std::int32_t first = -1, last = -1;
    for (std::int32_t x = 0; x < h.width; ++x) {
      if (row[x]) {
        if (first < 0) first = x;
        last = x;
      } else {
        spans.has_transparency = 1;
      }
    }
    // The row is transparent throughout; the copy passes over it by its empty mark.
    if (first < 0) {
      s = Dib_Row_Span{1, 1, h.width, h.width};
      continue;
    }
    s.empty = 0;
    s.first = first;
    s.last = last;
    s.solid = 1;
    // A row is solid when no zero lies between its ends: 0 5 7 9 0 is solid from 1 to 3, while 0 5
    // 0 9 0 has the same ends but is not.
    for (std::int32_t x = first; x <= last; ++x)
      if (!row[x]) {
        s.solid = 0;
        break;
      }
  }
  if (!spans.has_transparency) spans.rows.clear();
  return spans.has_transparency;
}

// Cuts the destination rectangle to the clip, or to the destination when there is none, and
// shortens the source in proportion. The arguments are changed in place; the result is 0 when
// nothing is left to draw.
int dib_clip_stretch(const Dib_Info_Header& dest, const Draw_Rect* clip, std::int32_t& x, std::int32_t& y,
                     std::int32_t& w, std::int32_t& h, std::int32_t& sx, std::int32_t& sy, std::int32_t& sw,
                     std::int32_t& sh, int mirror_x, int mirror_y) {
  std::int32_t left = 0, top = 0, right = dest.width, bottom = dest.height < 0 ? -dest.height : dest.height;
  if (clip) {
    left = clip->x0;
    top = clip->y0;
    // The clip's far edges are inclusive, while right and bottom are one past the last pixel.
    right = clip->x1 + 1;
    bottom = clip->y1 + 1;
  }
  if (w <= 0 || h <= 0 || x > right - 1 || y > bottom - 1 || x + w - 1 < left || y + h - 1 < top) return 0;
  // Source pixels per destination pixel in 8.8 fixed point, taken before any cut so that the scale
  // stays the same. A source of 50 drawn 100 wide gives 128.
  const std::int64_t hstep = static_cast<std::int64_t>(sw) * 256 / w;
  const std::int64_t vstep = static_cast<std::int64_t>(sh) * 256 / h;
  if (x < left) {
    const std::int64_t d = left - x;
    w -= static_cast<std::int32_t>(d);
    x = left;
    // With a step of 128, cutting 10 destination columns removes 10 * 256 * 128 >> 16 = 5 source
    // columns.
    const std::int32_t k = static_cast<std::int32_t>((d * 256 * hstep) >> 16);
    sw -= k;
    // When mirrored, the left of the destination shows the right end of the source, so a cut here
    // shortens the source without moving its start. The cut on the right side works the other way
    // round.
    if (!mirror_x) sx += k;
  }
  if (y < top) {
    const std::int64_t d = top - y;
    h -= static_cast<std::int32_t>(d);
    y = top;
    const std::int32_t k = static_cast<std::int32_t>((d * 256 * vstep) >> 16);
    sh -= k;
    if (!mirror_y) sy += k;
  }
  if (x + w > right) {
    const std::int64_t d = static_cast<std::int64_t>(x) + w - right;
    w = right - x;
    const std::int32_t k = static_cast<std::int32_t>((d * 256 * hstep) >> 16);
    sw -= k;
    if (mirror_x) sx += k;
  }
  if (y + h > bottom) {
    const std::int64_t d = static_cast<std::int64_t>(y) + h - bottom;
    h = bottom - y;
    const std::int32_t k = static_cast<std::int32_t>((d * 256 * vstep) >> 16);
    sh -= k;
    if (mirror_y) sy += k;
  }
  return w > 0 && h > 0 && sw > 0 && sh > 0 ? 1 : 0;
}

namespace {

// What a copy needs after clipping. The steps fx and fy are 8.8 fixed point, and the columns are
// offsets from sx, not from the start of the source row.
struct Copy_Plan {
  std::int32_t x, y, w, h, sx, sy, sw, sh;
  std::int32_t dstride, sstride, fx, fy;
  std::vector<std::int32_t> columns;  // sized per call: one entry per destination column
};

// Clips (always at least to the destination) and checks the source; false: nothing to draw.
bool plan_copy(const Dib_Info_Header& dest, const Draw_Rect* clip_rect, std::int32_t x, std::int32_t y, std::int32_t w,
               std::int32_t h, const Dib_Info_Header& src, std::int32_t sx, std::int32_t sy, std::int32_t sw,
               std::int32_t sh, int clip, int mirror_x, int mirror_y, Copy_Plan& plan) {
  if (!dib_clip_stretch(dest, clip ? clip_rect : nullptr, x, y, w, h, sx, sy, sw, sh, mirror_x, mirror_y)) return false;
  // A clip rectangle reaching outside the destination is cut to it as well.
  if (clip && clip_rect && !dib_clip_stretch(dest, nullptr, x, y, w, h, sx, sy, sw, sh, mirror_x, mirror_y))
    return false;
  const std::int32_t src_rows = src.height < 0 ? -src.height : src.height;
  // A source rectangle that still reaches outside the picture after clipping is refused as a
  // whole, not cut.
  if (sx < 0 || sy < 0 || sx + static_cast<std::int64_t>(sw) > src.width || sy + static_cast<std::int64_t>(sh) > src_rows)
    return false;
  // Rounding the width up to four gives the row size for one byte per pixel, so both pictures must
  // be 8-bit.
  plan = Copy_Plan{x, y, w, h, sx, sy, sw, sh, (dest.width + 3) & ~3, (src.width + 3) & ~3,
                   static_cast<std::int32_t>(static_cast<std::int64_t>(sw) * 256 / w),
                   static_cast<std::int32_t>(static_cast<std::int64_t>(sh) * 256 / h), {}};
  plan.columns.resize(static_cast<std::size_t>(w));
  for (std::int32_t k = 0; k < w; ++k) {
    const std::int32_t from = mirror_x ? w - 1 - k : k;
    // Doubling 2 source columns to 4 gives the step 128 and the columns 0, 0, 1, 1, or 1, 1, 0, 0
    // when mirrored. The minimum keeps the offset inside the source rectangle.
    plan.columns[k] = std::min(sw - 1, static_cast<std::int32_t>((static_cast<std::int64_t>(from) * plan.fx) >> 8));
  }
  return true;
}

std::uint8_t* dest_row(const Dib_Info_Header& d, std::uint8_t* pixels, std::int32_t stride, std::int32_t y) {
  const std::int32_t rows = d.height < 0 ? -d.height : d.height;
  return pixels + static_cast<std::size_t>(d.height < 0 ? y : rows - y - 1) * stride;
}

// The visible source row for destination row j (0 = top of the destination rectangle).
std::int32_t source_visible_row(const Copy_Plan& p, std::int32_t j, int mirror_y) {
  std::int32_t v = static_cast<std::int32_t>((static_cast<std::int64_t>(p.sy) * 256 + static_cast<std::int64_t>(j) * p.fy) >> 8);
  v = std::min(v, p.sy + p.sh - 1);
  // Reflects the row within the source rectangle: with sy = 4 and sh = 3, row 4 becomes 6 and row
  // 5 stays.
  if (mirror_y) v = 2 * p.sy + p.sh - 1 - v;
  return v;
}

const std::uint8_t* source_row(const Dib_Info_Header& s, const std::uint8_t* pixels, std::int32_t stride,
                               std::int32_t visible) {
  const std::int32_t rows = s.height < 0 ? -s.height : s.height;
  return pixels + static_cast<std::size_t>(s.height < 0 ? visible : rows - visible - 1) * stride;
}

}  // namespace

void dib_stretch_copy(const Dib_Info_Header& dest, std::uint8_t* dest_pixels, const Draw_Rect* clip_rect,
                      std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const Dib_Info_Header& src,
                      const std::uint8_t* src_pixels, std::int32_t sx, std::int32_t sy, std::int32_t sw,
                      std::int32_t sh, int clip, int mirror_x, int mirror_y) {
  if (!dest_pixels || !src_pixels) return;
  Copy_Plan p;
  if (!plan_copy(dest, clip_rect, x, y, w, h, src, sx, sy, sw, sh, clip, mirror_x, mirror_y, p)) return;
  for (std::int32_t j = 0; j < p.h; ++j) {
    std::uint8_t* d = dest_row(dest, dest_pixels, p.dstride, p.y + j) + p.x;
    const std::uint8_t* s = source_row(src, src_pixels, p.sstride, source_visible_row(p, j, mirror_y)) + p.sx;
    // A step of exactly 256 makes each column offset equal to its index, so the row can be copied
    // in one piece. The two rows must not overlap in memory, as memcpy requires.
    if (p.fx == 256 && !mirror_x) {
      std::memcpy(d, s, static_cast<std::size_t>(p.w));
      continue;
    }
    for (std::int32_t k = 0; k < p.w; ++k) d[k] = s[p.columns[k]];
  }
}

void dib_stretch_copy_transparent(const Dib_Info_Header& dest, std::uint8_t* dest_pixels, const Draw_Rect* clip_rect,
                                  std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                                  const Dib_Info_Header& src, const std::uint8_t* src_pixels,
                                  const Dib_Row_Spans* spans, std::int32_t sx, std::int32_t sy, std::int32_t sw,
                                  std::int32_t sh, int clip, int mirror_x, int mirror_y, std::int32_t transparent) {
  // Spans that found no transparent pixel allow the plain copy, which needs no test per pixel. The
  // spans are built on index 0, so they fit calls whose transparent value is 0 or negative.
  if (spans && !spans->has_transparency) {
    dib_stretch_copy(dest, dest_pixels, clip_rect, x, y, w, h, src, src_pixels, sx, sy, sw, sh, clip, mirror_x,
                     mirror_y);
    return;
  }
  if (!dest_pixels || !src_pixels) return;
  if (transparent < 0) transparent = 0;
  const std::uint8_t key = static_cast<std::uint8_t>(transparent);
  Copy_Plan p;
  if (!plan_copy(dest, clip_rect, x, y, w, h, src, sx, sy, sw, sh, clip, mirror_x, mirror_y, p)) return;
  const std::int32_t src_rows = src.height < 0 ? -src.height : src.height;
  // The spans are measured from left to right, so they are not used for a sideways mirror. An
  // upside-down copy can use them, because the row is looked up after it has been reflected.
  const bool use_spans = spans && !mirror_x && static_cast<std::int32_t>(spans->rows.size()) == src_rows;
  const std::int64_t inv = static_cast<std::int64_t>(p.w) * 256 / p.sw;  // destination columns per source column, 8.8
  for (std::int32_t j = 0; j < p.h; ++j) {
    const std::int32_t r = source_visible_row(p, j, mirror_y);
    std::uint8_t* d = dest_row(dest, dest_pixels, p.dstride, p.y + j) + p.x;
    const std::uint8_t* s = source_row(src, src_pixels, p.sstride, r) + p.sx;
    std::int32_t i = 0, e = p.w;
    bool block = false;
    if (use_spans) {
      const Dib_Row_Span& rs = spans->rows[r];
      if (rs.empty) continue;
      // Turns the first visible source column into a destination column: at double size inv is
      // 512, so first = 10 with sx = 4 starts at 6 * 512 >> 8 = 12. A span that begins left of the
      // source part starts at 0.
      i = rs.first < p.sx ? 0 : static_cast<std::int32_t>((inv * (rs.first - p.sx)) >> 8);
      e = static_cast<std::int32_t>(std::min<std::int64_t>(p.w, ((rs.last - p.sx + 1) * inv) >> 8));
      i = std::max(0, i);
      block = inv == 256 && rs.solid;
    }
    if (block) {
      // The span may lie wholly outside the source part: with last = 3, sx = 10 and inv = 256, e
      // is -6. The test then keeps a negative length from memcpy and an index past the end from
      // the column list.
      if (e > i) std::memcpy(d + i, s + p.columns[i], static_cast<std::size_t>(e - i));
      continue;
    }
    // Pixels equal to the key leave the destination as it was. This covers the gaps inside a span
    // that is not solid, and the whole row when no spans are used.
    for (std::int32_t k = i; k < e; ++k) {
      const std::uint8_t v = s[p.columns[k]];
      if (v != key) d[k] = v;
    }
  }
}
