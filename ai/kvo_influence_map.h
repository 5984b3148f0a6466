// A rectangular grid of bytes addressed in map tile coordinates, with a movable origin and a
// cap: cells at or above the cap are blocked, so additions and subtractions leave them alone.
// The computer player keeps its exploration state in one and scores building sites and
// staging positions in others.
//
// Per-game state: each grid lives in its player's information AI.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class KVO_Byte_Reader;
class KVO_Byte_Writer;

class KVO_Influence_Map {
 public:
  KVO_Influence_Map(int32_t width, int32_t height, uint8_t fill);

  int fill(uint8_t value);
  void set_origin(int32_t x, int32_t y) { origin_x = x, origin_y = y; }
  // Callers pass coordinates inside the grid; outside ones read 0 rather than stray memory.
  uint8_t get_value(int32_t x, int32_t y) const;
  int set_value(int32_t x, int32_t y, uint8_t value);
  int set_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t value);
  int add_value(int32_t x, int32_t y, uint8_t amount);
  int add_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t amount);
  int subtract_value(int32_t x, int32_t y, uint8_t amount);
  int subtract_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t amount);
  // 0 leaves the cap as it is.
  void set_cap(uint8_t value) {
    if (value) cap = value;
  }
  uint8_t get_cap() const { return cap; }
  uint8_t get_max_value() const;
  bool inside(int32_t x, int32_t y) const {
    return x - origin_x >= 0 && x - origin_x < width && y - origin_y >= 0 && y - origin_y < height;
  }

  // Width, height, origin x and y (int32 each), the cap byte, then the rows from row 0.
  void save(KVO_Byte_Writer& w) const;
  // A stored size beyond the grid's own (the grid is never reallocated) or below 0 is damage:
  // the reader is failed and the grid keeps its contents.
  bool load(KVO_Byte_Reader& r);

  int32_t width, height, origin_x = 0, origin_y = 0;
  std::vector<uint8_t> cells;
  uint8_t cap = 0;

 private:
  uint8_t& cell(int32_t x, int32_t y) { return cells[std::size_t(y - origin_y) * std::size_t(width) + std::size_t(x - origin_x)]; }
  template <typename F>
  int clamped_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, F&& each);
  int32_t built_width, built_height;
};
