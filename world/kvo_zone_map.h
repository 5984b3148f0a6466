// Zone maps: the map's tiles split into 4-connected regions of equal passability for one
// per-terrain passability vector, with which zones touch and which zone joins two that do
// not. The list keeps one zone map per passable/impassable pattern.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class KVO_Byte_Reader;
class KVO_Byte_Writer;
class KVO_Map_Host;

class KVO_Zone_Map {
 public:
  static constexpr int32_t zone_limit = 255;  // zone numbers are bytes 0..254
  static constexpr uint8_t unlabelled = 255;

  // Labels the host's current tiles for the vector (a terrain is passable above 0).
  KVO_Zone_Map(KVO_Map_Host* host, std::span<const float> passability);
  // Reads one zone map of the saved record for a grid of the given size; null when the
  // bytes are damaged.
  static std::unique_ptr<KVO_Zone_Map> read(KVO_Byte_Reader& in, KVO_Map_Host* host, int32_t width, int32_t height);
  void write(KVO_Byte_Writer& out) const;

  // Labels again from the current tiles, rebuilds the matrices and clears the tile counts.
  void relabel();

  // The caller keeps x and y on the map.
  uint8_t get_zone(int32_t x, int32_t y) const { return rows[y][x]; }
  // 0 when either zone is not below the zone count.
  uint8_t are_adjacent(int32_t a, int32_t b) const;
  // The lowest zone touching both when a and b do not touch; 255 when none or they touch.
  uint8_t get_via(int32_t a, int32_t b) const;
  bool find_tile_in_zone(int32_t zone, float x, float y, float radius, int32_t& out_x, int32_t& out_y) const;
  bool find_tile_in_zone_of(int32_t tile_x, int32_t tile_y, float x, float y, float radius, int32_t& out_x,
                            int32_t& out_y) const;
  int32_t get_zone_size(int32_t zone);
  bool find_nearest_terrain(int32_t x, int32_t y, int32_t& out_x, int32_t& out_y, int32_t terrain_a,
                            int32_t terrain_b, int32_t radius) const;

  int32_t get_zone_count() const { return zone_count; }
  int32_t get_width() const { return width; }
  int32_t get_height() const { return height; }
  std::span<const float> get_passability() const { return passability; }
  // Same length and the same passable terrains.
  bool matches(std::span<const float> other) const;

 private:
  KVO_Zone_Map() = default;
  void allocate_grid(int32_t w, int32_t h);
  void label();
  void build_matrices();

  std::array<int32_t, zone_limit> tile_counts{};  // 0 = not counted yet
  std::vector<uint8_t> grid;
  std::vector<uint8_t*> rows;
  std::array<uint8_t, zone_limit> reserved{};  // saved and loaded, read by nothing
  std::vector<float> passability;
  KVO_Map_Host* host = nullptr;
  int32_t width = 0, height = 0;
  int32_t zone_count = 0;
  std::vector<uint8_t> adjacency;  // zone_count x zone_count
  std::vector<uint8_t> via;
};

class KVO_Zone_Map_List {
 public:
  explicit KVO_Zone_Map_List(KVO_Map_Host* host);
  // Reads the saved record for a grid of the given size (the host's when negative, for a
  // map whose new grid is not made yet otherwise); null when it is damaged.
  static std::unique_ptr<KVO_Zone_Map_List> read(KVO_Byte_Reader& in, KVO_Map_Host* host, int32_t width = -1,
                                                 int32_t height = -1);
  void write(KVO_Byte_Writer& out) const;

  KVO_Zone_Map* get_zone_map(std::span<const float> passability, int32_t* out_index = nullptr);
  // The matching zone map labelled again, or a new one; its index.
  int32_t get_or_rebuild_zone_map(std::span<const float> passability);
  KVO_Zone_Map* get_zone_map_by_index(int32_t index);
  int32_t get_count() const { return static_cast<int32_t>(maps.size()); }

 private:
  KVO_Map_Host* host;
  std::vector<std::unique_ptr<KVO_Zone_Map>> maps;
};
