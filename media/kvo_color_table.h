// Colour tables (a 256-byte remap with an id, a type and seven colour numbers: player colours
// and the shadow table of the world data, shade tables of the panels), the tint blend that
// moves a palette toward a tint colour, and the timed palette fade built on it.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/display.h"
#include "platform/gdi.h"

class KVO_Draw_Area;

class KVO_Color_Table {
 public:
  static constexpr std::int32_t SHADOW_TABLE_ID = 10;

  // The record of the world data from the open compressed stream (little-endian 32-bit id,
  // seven colour numbers, type); the shadow table (id 10) takes its remap from
  // "data\shadow.col".
  explicit KVO_Color_Table(int stream);
  // Eight decimal numbers: the seven colour numbers, then the type. No remap.
  KVO_Color_Table(std::FILE* text, std::int32_t id);
  // A tint table: remap[i] is the entry of the palette nearest to entry i tinted by percent.
  // tint: red, green, blue and an ignored byte (none: black); palette none: the area's.
  KVO_Color_Table(KVO_Draw_Area* area, std::int32_t percent, const platform::Palette_Entry* tint,
                  const platform::Palette_Entry* palette);
  virtual ~KVO_Color_Table();
  KVO_Color_Table(const KVO_Color_Table&) = delete;
  KVO_Color_Table& operator=(const KVO_Color_Table&) = delete;

  virtual std::int32_t get_type();
  virtual std::int32_t get_id();
  void save(int stream) const;

  const std::uint8_t* remap() const { return remap_.empty() ? nullptr : remap_.data(); }
  std::uint8_t* remap() { return remap_.empty() ? nullptr : remap_.data(); }

  std::int32_t id = 0;
  std::int32_t type = 0;
  std::array<std::int32_t, 7> colors{};  // [0] player colour base, [1] special colour, [4] mini-map colour
  std::array<std::int32_t, 2> extra{};
  std::array<std::uint8_t, 4> extra_bytes{};

 private:
  std::vector<std::uint8_t> remap_;
};

// Reads "data\shadow.col" (one index per line, up to 256 lines) into remap; missing lines
// leave their entries as they are. False when the file cannot be opened.
bool read_shadow_table(const char* file_name, std::uint8_t* remap);

// Moves every entry toward tint (0x00bbggrr) by percent, scaled by the entry's brightness;
// keep1 and keep2 (-1 for none) are copied unchanged.
void tint_palette(const platform::Palette_Entry* source, platform::Palette_Entry* result, platform::Color_Ref tint,
                  std::int32_t percent, std::int32_t keep1, std::int32_t keep2);

// The timed fade: direction 1 from the palette toward the tint, any other from the tint back
// to the palette, on a quadratic curve over duration seconds; ends on the exact end state.
void fade_palette(KVO_Draw_Area* area, std::int32_t direction, platform::Color_Ref tint, float duration,
                  const platform::Palette_Entry* palette, std::int32_t keep1, std::int32_t keep2);
