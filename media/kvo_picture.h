// One 8-bit bitmap: loaded from a ".bmp" file or a 'bina' resource, written to and read
// from the compressed stream (scenarios keep their picture so), drawn opaque or with
// colour 0 left out.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "media/dib.h"

class KVO_Draw_Area;
class KVO_Byte_Reader;
class KVO_Byte_Writer;

class KVO_Picture {
 public:
  static constexpr uint32_t HEADER_BYTES = 1064;   // 40-byte header and 256 colours
  // Largest side accepted from a record: keeps the pixel size far from overflow.
  static constexpr int32_t MAX_SIDE = 8192;

  KVO_Picture() = default;
  KVO_Picture(const char* name, int32_t resource_id, int build_spans, const platform::Gdi_Palette* palette,
              int value);
  ~KVO_Picture() = default;

  // Reads a stream record; false (and an empty picture) when it is short or inconsistent:
  // the header must agree with the record's size, which is capped.
  bool load(KVO_Byte_Reader& in, int build_spans);
  void save(KVO_Byte_Writer& out) const;
  int32_t get_row_bytes() const { return (width + 3) & ~3; }
  void draw(KVO_Draw_Area* area, int32_t x, int32_t y, int value1, int value2);
  bool has_pixels() const { return !pixels.empty(); }

  Dib_Info_Header header;
  std::array<Dib_Color, 256> colours{};
  std::vector<uint8_t> pixels;   // rows as stored, each padded to 4 bytes
  std::unique_ptr<Dib_Row_Spans> row_spans;
  int32_t origin = 0;            // 0 empty, 1 file or resource, 2 stream
  int32_t width = 0, height = 0;
  int32_t row_order = 1;         // 1 top-down, -1 bottom-up

 private:
  void take(Dib_Block& block, int build_spans);
  void clear();
};
