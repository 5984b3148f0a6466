// Pictures: loading, the stream record (checked against its own header), drawing.
#include "media/kvo_picture.h"

#include <cstdio>
#include <cstring>

#include "app/core/field_bytes.h"
#include "app/core/record_io.h"
#include "app/core/resource_file.h"
#include "media/kvo_draw_area.h"

// Holds one 8-bit bitmap that ends up in the same fields whether it came from a resource, a file
// or a stream record. The constructor parses a block, remaps it if a palette is given and hands it
// to take; load starts from clear and fills the fields only once the whole record has been read
// and checked. save writes the layout that load expects, so the two must change together. draw
// chooses a transparent or an opaque copy by the row spans built on the way in.
void KVO_Picture::clear() {
  header = Dib_Info_Header{};
  colours.fill(Dib_Color{});
  pixels.clear();
  row_spans.reset();
  origin = 0;
  width = height = 0;
  row_order = 1;
}

// A refused block changes no field, so origin stays 0 and the constructor can tell that nothing
// was taken.
void KVO_Picture::take(Dib_Block& b, int build_spans) {
  if (b.header.bit_count != 8 || b.header.compression != DIB_RGB) return;
  header = b.header;
  for (size_t i = 0; i < colours.size() && i < b.colors.size(); ++i) colours[i] = b.colors[i];
  width = b.header.width;
  height = b.header.height < 0 ? -b.header.height : b.header.height;
  // In a DIB the sign of the height gives the row order: -100 means 100 rows top-down (1), 100
  // means 100 rows bottom-up (-1).
  row_order = b.header.height < 0 ? 1 : -1;
  pixels = b.image;
  origin = 1;
  if (build_spans) {
    row_spans = std::make_unique<Dib_Row_Spans>();
    // Without a span table, draw falls back to the opaque copy.
    if (!dib_build_row_spans(b, *row_spans, pixels.data())) row_spans.reset();
  }
}

KVO_Picture::KVO_Picture(const char* name, int32_t id, int build_spans, const platform::Gdi_Palette* palette,
                         int value) {
  std::unique_ptr<Dib_Block> block;
  if (id != -1) {
    int owned = 0;
    int32_t size = 0;
    if (uint8_t* data = get_resource_data(resource_type_bina, uint32_t(id), owned, size)) {
      block = dib_load_bytes(std::span<const uint8_t>(data, size_t(size)));
      if (owned == 1) free_resource_data(data);
    }
  }
  // The file name is tried only when no block came from the resource.
  if (!block && name && *name) block = dib_load(name);
  if (!block) return;
  // Must come before take, which copies colours and pixels; a later remap of the block would not
  // reach the picture.
  if (palette) dib_map_to_palette(*block, *palette, build_spans, value);
  take(*block, build_spans);
  if (!origin) {
    // A picture is drawn from 8-bit rows only; say so rather than show nothing silently.
    std::fprintf(stderr, "picture \"%s\" (resource %d) refused: %d bits per pixel%s, only 8-bit uncompressed is shown\n",
                 name ? name : "", static_cast<int>(id), int(block->header.bit_count),
                 block->header.compression != DIB_RGB ? ", compressed" : "");
  }
}

bool KVO_Picture::load(KVO_Byte_Reader& in, int build_spans) {
  clear();
  const int32_t rec_origin = in.i32();
  const int32_t w = in.i32();
  const int32_t h = in.i32();
  const int16_t order = in.i16();
  if (!in.ok()) return false;
  // A record without pixels ends after these four fields and is a success; a non-zero stored
  // origin becomes 2.
  if (w <= 0 || h <= 0) {
    origin = rec_origin ? 2 : 0;
    row_order = order ? order : 1;
    return true;
  }
  if (w > MAX_SIDE || h > MAX_SIDE) return false;
  uint8_t head[HEADER_BYTES];
  in.bytes(head, HEADER_BYTES);
  if (!in.ok()) return false;
  Dib_Info_Header hd;
  hd.size = load_le32(head + 0);
  hd.width = int32_t(load_le32(head + 4));
  hd.height = int32_t(load_le32(head + 8));
  hd.planes = load_le16(head + 12);
  hd.bit_count = load_le16(head + 14);
  hd.compression = load_le32(head + 16);
  hd.image_size = load_le32(head + 20);
  hd.x_pels_per_meter = int32_t(load_le32(head + 24));
  hd.y_pels_per_meter = int32_t(load_le32(head + 28));
  hd.colors_used = load_le32(head + 32);
  hd.colors_important = load_le32(head + 36);
  // Drawing goes by the header, so it must describe exactly the pixels the record holds.
  const int64_t header_rows = hd.height < 0 ? -int64_t(hd.height) : int64_t(hd.height);
  // header_rows is 64-bit because negating the smallest 32-bit height would overflow.
  if (hd.width != w || header_rows != h || hd.bit_count != 8 || hd.compression != DIB_RGB) return false;
  // Rows are padded to 4 bytes, so a 5 by 10 picture takes 8 * 10 = 80 bytes. With both sides
  // capped at 8192 the product is at most 64 MiB.
  const int64_t pixel_bytes = int64_t((w + 3) & ~3) * int64_t(h);
  std::vector<uint8_t> px(static_cast<size_t>(pixel_bytes));
  in.bytes(px.data(), static_cast<uint32_t>(pixel_bytes));
  if (!in.ok()) return false;
  header = hd;
  for (int i = 0; i < 256; ++i) {
    const uint8_t* c = head + 40 + 4 * i;
    colours[size_t(i)] = Dib_Color{c[0], c[1], c[2], c[3]};
  }
  pixels = std::move(px);
  width = w;
  height = h;
  // The header's sign decides here; the row order read from the record serves only pictures
  // without pixels.
  row_order = hd.height < 0 ? 1 : -1;
  origin = 2;
  if (build_spans) {
    Dib_Block b;
    b.header = header;
    b.colors.assign(colours.begin(), colours.end());
    b.image = pixels;
    row_spans = std::make_unique<Dib_Row_Spans>();
    if (!dib_build_row_spans(b, *row_spans, pixels.data())) row_spans.reset();
  }
  return true;
}

void KVO_Picture::save(KVO_Byte_Writer& out) const {
  out.i32(origin);
  out.i32(width);
  out.i32(height);
  out.i16(int16_t(row_order));
  // load stops at the same point for an empty picture, so nothing may be written after the four
  // fields.
  if (width <= 0 || height <= 0) return;
  uint8_t head[HEADER_BYTES] = {};
  store_le32(head + 0, header.size);
  store_le32(head + 4, uint32_t(header.width));
  store_le32(head + 8, uint32_t(header.height));
  store_le16(head + 12, uint16_t(header.planes));
  store_le16(head + 14, uint16_t(header.bit_count));
  store_le32(head + 16, header.compression);
  store_le32(head + 20, header.image_size);
  store_le32(head + 24, uint32_t(header.x_pels_per_meter));
  store_le32(head + 28, uint32_t(header.y_pels_per_meter));
  store_le32(head + 32, header.colors_used);
  store_le32(head + 36, header.colors_important);
  for (int i = 0; i < 256; ++i) {
    const Dib_Color& c = colours[size_t(i)];
    uint8_t* p = head + 40 + 4 * i;
    p[0] = c.blue;
    p[1] = c.green;
    p[2] = c.red;
    p[3] = c.reserved;
  }
  out.write(head, HEADER_BYTES);
  // No length is stored: load works it out from width and height, so pixels must hold exactly
  // get_row_bytes() * height bytes.
  out.write(pixels.data(), uint32_t(pixels.size()));
}

void KVO_Picture::draw(KVO_Draw_Area* area, int32_t x, int32_t y, int value1, int value2) {
  if (!area || pixels.empty() || !area->pixels) return;
  Draw_Rect clip{area->clip_x0, area->clip_y0, area->clip_x1, area->clip_y1};
  if (row_spans && row_spans->has_transparency)
    dib_stretch_copy_transparent(area->dib_header.info, area->pixels, &clip, x, y, width, height, header,
                                 pixels.data(), row_spans.get(), 0, 0, width, height, 1, value1, value2, 0);
  else
    dib_stretch_copy(area->dib_header.info, area->pixels, &clip, x, y, width, height, header, pixels.data(), 0, 0,
                     width, height, 1, value1, value2);
}
