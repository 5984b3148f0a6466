// The byte grid's cell rules and its saved form.
#include "ai/kvo_influence_map.h"

#include <algorithm>

#include "media/kvo_sprite.h"

// Stores a rectangle of bytes row by row and answers in map coordinates: the origin is subtracted
// on the way to a cell index. Single-cell calls and set_rect refuse coordinates outside the grid
// and return 0, while the adding and subtracting rectangles are clamped to its edges. Those two go
// cell by cell through add_value and subtract_value, so the cap rule sits in one place. The cells
// are allocated once here; load may shrink width and height but stays within the built size.
KVO_Influence_Map::KVO_Influence_Map(int32_t w, int32_t h, uint8_t value)
    : width(std::max(0, w)), height(std::max(0, h)), cells(size_t(width) * size_t(height), value),
      built_width(width), built_height(height) {}

int KVO_Influence_Map::fill(uint8_t value) {
  std::fill(cells.begin(), cells.end(), value);
  return 1;
}

uint8_t KVO_Influence_Map::get_value(int32_t x, int32_t y) const {
  if (!inside(x, y)) return 0;
  return cells[size_t(y - origin_y) * size_t(width) + size_t(x - origin_x)];
}

int KVO_Influence_Map::set_value(int32_t x, int32_t y, uint8_t value) {
  if (!inside(x, y)) return 0;
  cell(x, y) = value;
  return 1;
}

int KVO_Influence_Map::set_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t value) {
  if (!inside(x1, y1) || !inside(x2, y2)) return 0;
  for (int32_t y = y1; y <= y2; ++y)
    for (int32_t x = x1; x <= x2; ++x) cell(x, y) = value;
  return 1;
}

int KVO_Influence_Map::add_value(int32_t x, int32_t y, uint8_t amount) {
  if (!inside(x, y)) return 0;
  uint8_t& c = cell(x, y);
  // The sum stops one below the cap, so adding can't turn a free cell into a blocked one: with cap
  // 100, 95 plus 10 is stored as 99. While the cap is 0 no cell is below it and nothing changes.
  if (c < cap) c = uint8_t(std::min<int32_t>(int32_t(c) + amount, int32_t(cap) - 1));
  return 1;
}

int KVO_Influence_Map::subtract_value(int32_t x, int32_t y, uint8_t amount) {
  if (!inside(x, y)) return 0;
  uint8_t& c = cell(x, y);
  if (c < cap) c = uint8_t(std::max<int32_t>(int32_t(c) - amount, 0));
  return 1;
}

template <typename F>
int KVO_Influence_Map::clamped_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, F&& each) {
  if (width <= 0 || height <= 0) return 1;
  auto clamp = [](int32_t v, int32_t hi) { return std::clamp(v, 0, hi); };
  // From here x and y count from the grid's own corner, so the loop adds the origin back for the
  // callback.
  x1 = clamp(x1 - origin_x, width - 1), x2 = clamp(x2 - origin_x, width - 1);
  y1 = clamp(y1 - origin_y, height - 1), y2 = clamp(y2 - origin_y, height - 1);
  for (int32_t y = y1; y <= y2; ++y)
    for (int32_t x = x1; x <= x2; ++x) each(x + origin_x, y + origin_y);
  return 1;
}

int KVO_Influence_Map::add_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t amount) {
  return clamped_rect(x1, y1, x2, y2, [&](int32_t x, int32_t y) { add_value(x, y, amount); });
}
int KVO_Influence_Map::subtract_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t amount) {
  return clamped_rect(x1, y1, x2, y2, [&](int32_t x, int32_t y) { subtract_value(x, y, amount); });
}

uint8_t KVO_Influence_Map::get_max_value() const {
  return cells.empty() ? 0 : *std::max_element(cells.begin(), cells.end());
}

void KVO_Influence_Map::save(KVO_Byte_Writer& w) const {
  for (int32_t v : {width, height, origin_x, origin_y}) w.i32(v);
  w.u8(cap);
  // Row by row, one byte a cell: the rows lie end to end at the front of the cells.
  if (width > 0 && height > 0) w.write(cells.data(), uint32_t(size_t(width) * size_t(height)));
}

bool KVO_Influence_Map::load(KVO_Byte_Reader& r) {
  const int32_t w = r.i32(), h = r.i32(), ox = r.i32(), oy = r.i32();
  const uint8_t c = r.u8();
  if (!r.ok() || w < 0 || h < 0 || w > built_width || h > built_height) {
    r.fail();
    return false;
  }
  // Reads into a temporary so that a short stream leaves the grid and its header fields as they
  // were.
  std::vector<uint8_t> read(size_t(w) * size_t(h));
  if (!read.empty()) r.bytes(read.data(), uint32_t(read.size()));
  if (!r.ok()) return false;
  width = w, height = h, origin_x = ox, origin_y = oy, cap = c;
  std::copy(read.begin(), read.end(), cells.begin());
  return true;
}
