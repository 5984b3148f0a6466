// The map view's terrain tables: the nine files of "DATA\" (fog and black edge regions,
// colour-matching tables, frame templates, slope projections, light and pattern masks,
// blend modes) and the small tables derived from them. The files are data a modder may
// replace, so every offset, span shape, entry size and count is checked against the file
// before it is kept; a damaged file counts as unreadable and ends loading there.
//
// Layouts (little-endian; int = signed 32 bits):
//   TILEEDGE.DAT  17 ints: offset of each slope's pair table; pair table: 47 pairs of span
//                 shape offsets (unfogged part, fogged part); offsets from the file start,
//                 0 = absent.
//   BLKEDGE.DAT   17 ints: offset of each slope's table of 47 black-region offsets.
//   VIEW_ICM.DAT  10 tables of 32,768 palette indices by 15-bit colour.
//   entry files   {int size; size bytes} per entry, size 0 = absent: STEMPLET (17), FilterMaps
//                 (17), LightMaps (18), PatternMasks (40), LoqMaps (17).
//   blendmodes    int modes, int tiles (not used); 11 x {int P; 31 flags; P x 4 tile sets;
//                 P alpha bytes per flagged tile}.
// A span shape is 3-byte records {row, first x, last x} ended by a row of 255.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "media/kvo_span_list.h"

class KVO_Shape;

constexpr int VIEW_SLOPE_TYPES = 17;
constexpr int VIEW_EDGE_SHAPES = 47;
constexpr int VIEW_COLOR_TABLES = 10;
constexpr int VIEW_NEUTRAL_COLOR_TABLE = 9;
constexpr int VIEW_REMAP_ROWS = 9;
constexpr int VIEW_LIGHT_MAPS = 18;
constexpr int VIEW_PATTERN_MASKS = 40;
constexpr int VIEW_BLEND_MODES = 11;
constexpr int VIEW_BLEND_TILES = 31;
constexpr int VIEW_DIAMOND_ROWS = 49;
constexpr int VIEW_DIAMOND_PIXELS = 2353;

// The 47 canonical edge masks in increasing order (no side bit set with one of its corners).
const std::array<uint8_t, VIEW_EDGE_SHAPES>& view_canonical_edge_masks();
// A mask with the corners of its set sides cleared.
uint8_t view_canonical_edge_mask(uint8_t mask);

// The skeleton of a one-frame tile picture for one slope type.
struct View_Frame_Template {
  int32_t width = 0, height = 0, hot_x = 0, hot_y = 0, command_size = 0;
  std::vector<uint16_t> outline;       // height pairs (left, right padding)
  std::vector<uint32_t> row_offsets;   // offset of each row's commands in the shape image
  // Bytes each row may use: up to the next row's commands (the last: the command area end).
  int32_t row_room(int32_t row) const;
};

// A checked projection (FilterMaps or LoqMaps entry): the entry body and where each
// template row's pixel records start.
struct View_Projection {
  std::vector<uint8_t> body;
  std::vector<uint32_t> row_start;   // offset of the row's first pixel record
  std::vector<uint8_t> row_pixels;   // pixels in the row
  uint32_t max_source = 0;           // largest source offset any record reads
};

struct View_Blend_Mode {
  std::array<uint8_t, VIEW_BLEND_TILES> has_alpha{};
  std::vector<uint32_t> tile_sets;                        // per diamond pixel
  std::array<std::vector<uint8_t>, VIEW_BLEND_TILES> alpha;  // per diamond pixel, when flagged
};

struct View_Blend_Entry {
  std::array<uint8_t, 4> tiles{255, 255, 255, 255};
  uint32_t set = 0;
};

class View_Terrain_Tables {
 public:
  View_Terrain_Tables();
  ~View_Terrain_Tables();
  View_Terrain_Tables(const View_Terrain_Tables&) = delete;
  View_Terrain_Tables& operator=(const View_Terrain_Tables&) = delete;

  // Folder is the data folder as a path of this system ("DATA\" mapped). Both return
  // whether every file read whole; the failure names its file in error and the log.
  bool load_edge_tables(const std::string& folder);
  bool load_terrain_tables(const std::string& folder);
  void free_terrain_tables();

  // Regions; null when absent. which 0 = unfogged part, 1 = fogged part.
  const uint8_t* fog_region(int32_t slope, int32_t edge, int32_t which) const;
  const uint8_t* black_region(int32_t slope, int32_t edge) const;
  // The extent of fog_region's table, found when the file was read.
  KVO_Span_Table_Extent fog_region_extent(int32_t slope, int32_t edge, int32_t which) const {
    if (slope < 0 || slope >= VIEW_SLOPE_TYPES || edge < 0 || edge >= VIEW_EDGE_SHAPES || which < 0 || which > 1) return {};
    return fog_extents_[size_t((slope * VIEW_EDGE_SHAPES + edge) * 2 + which)];
  }
  const uint8_t* color_table(int32_t n) const {
    return n >= 0 && n < VIEW_COLOR_TABLES && !color_tables.empty() ? &color_tables[size_t(n) * 32768] : nullptr;
  }

  // Reads one file of the folder by name, as bytes the caller keeps until the load returns
  // (the tables copy what they keep); the files themselves by default.
  std::function<std::optional<std::span<const uint8_t>>(const std::string& path)> reader;

  // How many of the nine files were read, in loading order.
  int32_t files_loaded = 0;
  bool edge_table_built = false;
  bool derived_built = false;
  std::string error;

  std::vector<uint8_t> tile_edge, black_edge;
  std::vector<uint8_t> color_tables;   // 10 x 32,768, empty when not loaded
  std::array<std::unique_ptr<View_Frame_Template>, VIEW_SLOPE_TYPES> templates;
  std::array<std::unique_ptr<View_Projection>, VIEW_SLOPE_TYPES> filter_maps, low_quality_maps;
  std::array<std::vector<uint8_t>, VIEW_LIGHT_MAPS> light_maps;      // empty = absent
  std::array<std::vector<uint8_t>, VIEW_PATTERN_MASKS> pattern_masks;
  std::vector<View_Blend_Mode> blend_modes;

  // Derived tables.
  std::array<uint8_t, 256> edge_shapes{};
  std::array<int32_t, VIEW_DIAMOND_ROWS> row_widths{};
  std::array<View_Blend_Entry, 256> blend_table{};
  std::unique_ptr<KVO_Shape> template_frame;

 private:
  bool fail(const std::string& file, const std::string& why);
  // Sets fog_extents_ from tile_edge (the widest extent where a region is absent).
  void find_fog_extents();
  std::array<KVO_Span_Table_Extent, VIEW_SLOPE_TYPES * VIEW_EDGE_SHAPES * 2> fog_extents_{};
  bool read_edge_file(const std::string& path, const char* name, int per_shape, std::vector<uint8_t>& out);
};

// The log of table problems (standard error by default).
std::function<void(const std::string&)>& view_table_log();

// A one-frame shape made from a template: outline and row tables copied, commands blank.
std::unique_ptr<KVO_Shape> view_make_template_frame(const View_Frame_Template& t);

// Derived tables, also for tests.
void view_build_edge_shape_table(std::array<uint8_t, 256>& out);
void view_build_blend_tables(std::array<View_Blend_Entry, 256>& out);
