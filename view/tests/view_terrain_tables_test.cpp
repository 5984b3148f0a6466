// The terrain tables: the derived tables' published cases, the generated files read back by
// the game's loaders, the colour tables against a numpy nearest-colour computation, and
// damaged or missing files refused where they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "media/palette_source.h"
#include "testing/python_oracle.h"
#include "testing/temp_dir.h"
#include "view/view_terrain_tables.h"

namespace {

namespace fs = std::filesystem;
const fs::path built = SKARN_GAME_DIR "/data";
const char* const FILES[9] = {"TILEEDGE.DAT",     "BLKEDGE.DAT",    "VIEW_ICM.DAT",   "STEMPLET.DAT", "FilterMaps.dat",
                              "LightMaps.dat", "PatternMasks.dat", "blendmodes.dat", "LoqMaps.dat"};

std::vector<uint8_t> read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}
void write(const fs::path& p, const std::vector<uint8_t>& b) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}
int32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24);
}
void set32(std::vector<uint8_t>& b, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
}
// Offset of entry n's body in an entry file.
size_t entry_body(const std::vector<uint8_t>& b, int n) {
  size_t at = 0;
  for (int i = 0; i < n; ++i) at += 4 + size_t(le32(b, at));
  return at + 4;
}

bool load_all(View_Terrain_Tables& t, const fs::path& folder) {
  const bool edges = t.load_edge_tables(folder.string());
  return edges && t.load_terrain_tables(folder.string());
}

TEST(View_Terrain_Tables, the_edge_shape_table_has_the_47_canonical_masks) {
  std::array<uint8_t, 256> table{};
  view_build_edge_shape_table(table);
  std::set<uint8_t> shapes(table.begin(), table.end());
  EXPECT_EQ(shapes.size(), 47u);   // the published count for 8-neighbour tilings
  EXPECT_EQ(view_canonical_edge_masks().front(), 0);
  EXPECT_EQ(table[0xFF], table[0xF0]);
  EXPECT_EQ(view_canonical_edge_mask(0x09), 0x09);
  EXPECT_NE(table[0x09], table[0x01]);
  EXPECT_EQ(table[0x89], table[0x80]);
  // Each mask takes its canonical form's shape, and shapes number the canonical masks in order.
  for (int m = 0; m < 256; ++m) EXPECT_EQ(view_canonical_edge_masks()[table[size_t(m)]], view_canonical_edge_mask(uint8_t(m)));
}

TEST(View_Terrain_Tables, blend_masks_give_their_tile_lists) {
  std::array<View_Blend_Entry, 256> table{};
  view_build_blend_tables(table);
  EXPECT_EQ(table[0xFF].tiles, (std::array<uint8_t, 4>{30, 255, 255, 255}));
  EXPECT_EQ(table[0xFF].set, 1u << 30);
  EXPECT_EQ(table[0x0F].tiles, (std::array<uint8_t, 4>{19, 18, 16, 17}));
  EXPECT_EQ(table[0x0F].set, (1u << 19) | (1u << 18) | (1u << 16) | (1u << 17));
  // A side takes its corners away: NW with W and N is the NW side alone.
  EXPECT_EQ(table[16 | 1 | 2].tiles, (std::array<uint8_t, 4>{12, 255, 255, 255}));
  EXPECT_EQ(table[0].set, 0u);
}

TEST(View_Terrain_Tables, the_loaders_read_every_generated_file) {
  View_Terrain_Tables t;
  ASSERT_TRUE(load_all(t, built)) << t.error;
  EXPECT_EQ(t.files_loaded, 9);
  EXPECT_TRUE(t.edge_table_built && t.derived_built);
  for (int s = 0; s < VIEW_SLOPE_TYPES; ++s) {
    ASSERT_TRUE(t.templates[size_t(s)]) << s;
    EXPECT_TRUE(t.filter_maps[size_t(s)] && t.low_quality_maps[size_t(s)]) << s;
    // Edge shape 0: the whole tile unfogged, nothing fogged or black.
    EXPECT_NE(t.fog_region(s, 0, 0), nullptr);
    EXPECT_EQ(t.fog_region(s, 0, 1), nullptr);
    EXPECT_EQ(t.black_region(s, 0), nullptr);
    EXPECT_NE(t.black_region(s, 46), nullptr);
  }
  EXPECT_EQ(t.templates[0]->width, 97);
  EXPECT_EQ(t.templates[0]->height, 49);
  for (const auto& m : t.light_maps) EXPECT_EQ(m.size(), size_t(VIEW_DIAMOND_PIXELS));
  for (const auto& m : t.pattern_masks) EXPECT_EQ(m.size(), size_t(VIEW_DIAMOND_PIXELS));
  ASSERT_EQ(t.blend_modes.size(), size_t(VIEW_BLEND_MODES));
  ASSERT_TRUE(t.template_frame);
  EXPECT_EQ(t.row_widths[0], 1);
  EXPECT_EQ(t.row_widths[24], 97);
  EXPECT_EQ(t.row_widths[48], 1);
  int pixels = 0;
  for (int w : t.row_widths) pixels += w;
  EXPECT_EQ(pixels, 2353);
  // The whole-tile region of the flat tile is the diamond.
  int covered = 0;
  for (const uint8_t* p = t.fog_region(0, 0, 0); p[0] != 255; p += 3) covered += p[2] - p[1] + 1;
  EXPECT_EQ(covered, 2353);
}

TEST(View_Terrain_Tables, colour_tables_equal_an_independent_nearest_colour_computation) {
  // The palette as the generator read it, for numpy.
  std::ifstream in(SKARN_SOURCE_DIR "/data-src/palette/palette.txt", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  platform::Palette_Entries palette{};
  std::string error;
  ASSERT_TRUE(parse_palette_source(text, palette, error)) << error;
  testing_support::Temp_Dir dir;
  std::ofstream rgb(dir.str() + "/palette.rgb", std::ios::binary);
  for (const auto& e : palette) rgb << e.red << e.green << e.blue;
  rgb.close();
  std::string output;
  const int rc = testing_support::run_python_oracle(
      "view/tests/colour_tables_oracle.py", dir.str() + "/palette.rgb " + (built / "VIEW_ICM.DAT").string(), dir.str(), output);
  EXPECT_EQ(rc, 0) << output;
}

// Damaged copies of the generated files: each is refused, named, and ends loading there.
struct Damage {
  const char* name;
  const char* file;
  int files_before;   // files read whole before the damaged one
  std::function<void(std::vector<uint8_t>&)> apply;
};

class Damaged_Tables : public ::testing::TestWithParam<Damage> {};

TEST_P(Damaged_Tables, are_refused_and_named) {
  const Damage& d = GetParam();
  testing_support::Temp_Dir dir;
  for (const char* f : FILES) fs::copy_file(built / f, dir.path() / f);
  auto bytes = read(dir.path() / d.file);
  d.apply(bytes);
  if (bytes.empty()) fs::remove(dir.path() / d.file);
  else write(dir.path() / d.file, bytes);
  std::vector<std::string> logged;
  auto saved = view_table_log();
  view_table_log() = [&](const std::string& line) { logged.push_back(line); };
  View_Terrain_Tables t;
  const bool ok = load_all(t, dir.path());
  view_table_log() = saved;
  EXPECT_FALSE(ok);
  EXPECT_EQ(t.files_loaded, d.files_before);
  EXPECT_NE(t.error.find(d.file), std::string::npos) << t.error;
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find(d.file), std::string::npos);
  EXPECT_FALSE(t.derived_built);
}

const Damage DAMAGES[] = {
    {"missing_file", "PatternMasks.dat", 6, [](std::vector<uint8_t>& b) { b.clear(); }},
    {"short_edge_header", "TILEEDGE.DAT", 0, [](std::vector<uint8_t>& b) { b.resize(40); }},
    {"pair_table_outside", "TILEEDGE.DAT", 0, [](std::vector<uint8_t>& b) { set32(b, 4 * 3, int32_t(b.size()) - 8); }},
    {"region_outside", "BLKEDGE.DAT", 1,
     [](std::vector<uint8_t>& b) { set32(b, size_t(le32(b, 0)) + 4 * 5, int32_t(b.size()) + 100); }},
    {"region_unended", "BLKEDGE.DAT", 1,
     [](std::vector<uint8_t>& b) {
       // The last region: its end record replaced, so it runs off the file.
       b[b.size() - 3] = 3;
     }},
    {"region_reversed", "TILEEDGE.DAT", 0,
     [](std::vector<uint8_t>& b) {
       const size_t region = size_t(le32(b, size_t(le32(b, 0))));
       b[region + 1] = 90, b[region + 2] = 10;
     }},
    {"short_colour_tables", "VIEW_ICM.DAT", 2, [](std::vector<uint8_t>& b) { b.resize(b.size() - 1); }},
    {"entry_past_the_end", "STEMPLET.DAT", 3, [](std::vector<uint8_t>& b) { set32(b, 0, int32_t(b.size())); }},
    {"template_rows_out_of_order", "STEMPLET.DAT", 3,
     [](std::vector<uint8_t>& b) {
       const size_t body = 4, offsets = body + size_t(le32(b, body + 24));
       set32(b, offsets + 4, le32(b, offsets));
     }},
    {"projection_overruns_its_row", "FilterMaps.dat", 4,
     [](std::vector<uint8_t>& b) {
       // Slope 0, row 0 (one pixel of room): two pixels claimed.
       b[4 + 4] = 2;
     }},
    {"filter_weights_wrong", "FilterMaps.dat", 4,
     [](std::vector<uint8_t>& b) { b[4 + 4 + 1 + 2] ^= 1; }},
    {"light_map_names_table_10", "LightMaps.dat", 5, [](std::vector<uint8_t>& b) { b[entry_body(b, 2) + 7] = 10; }},
    {"light_map_wrong_size", "LightMaps.dat", 5, [](std::vector<uint8_t>& b) {
       set32(b, 0, 100);
       b.resize(104);
     }},
    {"pattern_light_of_18", "PatternMasks.dat", 6, [](std::vector<uint8_t>& b) { b[entry_body(b, 3) + 11] = 18 << 2; }},
    {"blend_mode_not_for_the_diamond", "blendmodes.dat", 7, [](std::vector<uint8_t>& b) { set32(b, 8, 2352); }},
    {"blend_alpha_cut_short", "blendmodes.dat", 7, [](std::vector<uint8_t>& b) { b.resize(b.size() - 10); }},
    {"low_quality_light_row_9", "LoqMaps.dat", 8, [](std::vector<uint8_t>& b) {
       // Slope 1's first pixel record: its light byte.
       size_t at = entry_body(b, 1) + 4;
       while (b[at] == 0) at += 4;
       b[at + 4 + 2] = 9;
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, Damaged_Tables, ::testing::ValuesIn(DAMAGES),
                         [](const auto& info) { return std::string(info.param.name); });

// The extents kept for the fog regions are each region's largest offsets, and follow the
// file: after another file is read, and after the tables are freed (the widest extent then).
TEST(View_Terrain_Tables, fog_region_extents_follow_the_loaded_file) {
  auto expect_extents = [](const View_Terrain_Tables& t, const char* when) -> int {
    int regions = 0;
    for (int s = 0; s < VIEW_SLOPE_TYPES; ++s)
      for (int e = 0; e < VIEW_EDGE_SHAPES; ++e)
        for (int w = 0; w < 2; ++w) {
          const KVO_Span_Table_Extent got = t.fog_region_extent(s, e, w);
          int right = 255, bottom = 254;
          if (const uint8_t* p = t.fog_region(s, e, w)) {
            ++regions;
            right = bottom = 0;
            for (; p[0] != 255; p += 3) right = std::max(right, int(p[2])), bottom = std::max(bottom, int(p[0]));
          }
          EXPECT_EQ(got.right, right) << when << " slope " << s << " edge " << e << " part " << w;
          EXPECT_EQ(got.bottom, bottom) << when << " slope " << s << " edge " << e << " part " << w;
        }
    return regions;
  };
  testing_support::Temp_Dir dir;
  for (const char* f : FILES) fs::copy_file(built / f, dir.path() / f);
  View_Terrain_Tables t;
  expect_extents(t, "before loading");
  ASSERT_TRUE(t.load_edge_tables(dir.path().string())) << t.error;
  EXPECT_GT(expect_extents(t, "loaded"), 500);
  const KVO_Span_Table_Extent flat = t.fog_region_extent(0, 0, 0);
  EXPECT_EQ(flat.right, 96);
  EXPECT_EQ(flat.bottom, 48);

  // Slope 0's whole-tile region reaches further right and lower in a modded file.
  auto b = read(dir.path() / "TILEEDGE.DAT");
  const size_t region = size_t(le32(b, size_t(le32(b, 0))));
  b[region + 0] = 60, b[region + 2] = 200;
  write(dir.path() / "TILEEDGE.DAT", b);
  ASSERT_TRUE(t.load_edge_tables(dir.path().string())) << t.error;
  expect_extents(t, "reloaded");
  EXPECT_EQ(t.fog_region_extent(0, 0, 0).right, 200);
  EXPECT_EQ(t.fog_region_extent(0, 0, 0).bottom, 60);

  t.free_terrain_tables();
  EXPECT_EQ(expect_extents(t, "freed"), 0);
  // Out of range asks get the widest extent.
  EXPECT_EQ(t.fog_region_extent(VIEW_SLOPE_TYPES, 0, 0).right, 255);
  EXPECT_EQ(t.fog_region_extent(0, -1, 0).bottom, 254);
}

TEST(View_Terrain_Tables, an_absent_entry_loads_as_absent) {
  testing_support::Temp_Dir dir;
  for (const char* f : FILES) fs::copy_file(built / f, dir.path() / f);
  // Light map 3 and pattern mask 39 removed (size 0).
  for (auto [file, n] : {std::pair{"LightMaps.dat", 3}, std::pair{"PatternMasks.dat", 39}}) {
    auto b = read(dir.path() / file);
    const size_t body = entry_body(b, n);
    const int32_t size = le32(b, body - 4);
    b.erase(b.begin() + std::ptrdiff_t(body), b.begin() + std::ptrdiff_t(body) + size);
    set32(b, body - 4, 0);
    write(dir.path() / file, b);
  }
  View_Terrain_Tables t;
  ASSERT_TRUE(load_all(t, dir.path())) << t.error;
  EXPECT_EQ(t.files_loaded, 9);
  EXPECT_TRUE(t.light_maps[3].empty());
  EXPECT_FALSE(t.light_maps[4].empty());
  EXPECT_TRUE(t.pattern_masks[39].empty());
  EXPECT_TRUE(t.derived_built);
}

}  // namespace
