// The compiled default world against the archives the build packed: every sprite's shape
// loads with the frames its facets need, every terrain's shape holds the frames its records
// name at the map's tile box sizes, every sound variant's wave is there and sound, and
// every colour table lies on one of the palette's player ranges.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/core/resource_file.h"
#include "media/kvo_color_table.h"
#include "media/kvo_shape.h"
#include "media/kvo_sound.h"
#include "media/kvo_sprite.h"
#include "media/wave_header.h"
#include "media/wave_resources.h"
#include "world/kvo_map.h"
#include "world/vorsk_world.h"

namespace {

namespace fs = std::filesystem;

const std::string data_dir = SKARN_GAME_DIR "/data/";

class Default_World_Data : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(data_dir + "kelvor.dat")) << "the default data is not built";
    for (const char* archive : {"graphics.drs", "terrain.drs", "sounds.drs"})
      ASSERT_TRUE(open_resource_file(archive, "qmvh", data_dir, false)) << archive;
    world = std::make_unique<VORSK_World>();
    ASSERT_EQ(world->load_data_file((data_dir + "kelvor.dat").c_str(), nullptr, nullptr), 1);
  }
  void TearDown() override {
    world.reset();
    close_all_resource_files();
  }
  std::unique_ptr<VORSK_World> world;
};

// The facets a sprite's shape stores: with mirroring only those up to the mirror start.
int stored_facets(const KVO_Sprite& s) {
  if (!s.mirror_start) return s.facet_count;
  if (s.facet_count == 2) return 1;
  return s.mirror_start - s.facet_count / 4 + 1;
}

TEST_F(Default_World_Data, every_sprite_shape_holds_its_facets_frames) {
  int present = 0;
  for (const auto& s : world->sprites) {
    if (!s || s->name.empty()) continue;
    ++present;
    KVO_Shape shape((s->file_name + ".shp").c_str(), s->shape_resource_id);
    ASSERT_TRUE(shape.is_loaded()) << s->name << " (" << s->shape_resource_id << ")";
    EXPECT_GE(shape.frame_count(), stored_facets(*s) * s->frames_per_facet) << s->name;
  }
  EXPECT_GT(present, 30);
}

TEST_F(Default_World_Data, every_terrain_shape_holds_its_frames_at_the_tile_sizes) {
  ASSERT_TRUE(world->map);
  const KVO_Map& map = *world->map;
  int loaded = 0, replaced = 0;
  for (const KVO_Terrain_Entry& t : map.terrains) {
    if (!t.loaded) continue;
    if (!t.shape) {
      // A terrain without pictures of its own is drawn as one with them.
      ASSERT_GE(t.replacement, 0) << t.name;
      ASSERT_LT(t.replacement, KVO_Terrain_Entry::TABLE_SIZE) << t.name;
      EXPECT_NE(map.terrains[size_t(t.replacement)].shape, nullptr) << t.name;
      ++replaced;
      continue;
    }
    ++loaded;
    for (int s = 0; s < 17; ++s) {
      const KVO_Frame_Record& r = t.frames[s];
      ASSERT_GE(r.variants, 1) << t.name << " tile shape " << s;
      for (int f = r.first_frame; f < r.first_frame + r.variants * r.frames_per_variant; ++f) {
        ASSERT_LT(f, t.shape->frame_count()) << t.name;
        int w = 0, h = 0;
        ASSERT_TRUE(t.shape->get_frame_size(f, w, h));
        // The box of the size table and the one-pixel edge shared with the neighbours.
        EXPECT_EQ(w, map.tile_sizes[s][0] + 1) << t.name << " frame " << f;
        EXPECT_EQ(h, map.tile_sizes[s][1] + 1) << t.name << " frame " << f;
      }
    }
  }
  EXPECT_GE(loaded, 6);
  EXPECT_GE(replaced, 34);
  // The forest floor, one of the terrains the computer players count as forest, is furnished
  // with trees.
  const KVO_Terrain_Entry& forest = map.terrains[10];
  ASSERT_TRUE(forest.loaded);
  bool trees = false;
  for (int i = 0; i < forest.object_count; ++i)
    trees = trees || (forest.object_ids[size_t(i)] == 349 && forest.object_densities[size_t(i)] >= 300);
  EXPECT_TRUE(trees);
}

TEST_F(Default_World_Data, every_sound_variant_is_a_sound_wave) {
  ASSERT_FALSE(world->sounds.empty());
  for (const auto& sound : world->sounds) {
    ASSERT_TRUE(sound);
    ASSERT_FALSE(sound->variants.empty());
    for (const KVO_Sound_Variant& v : sound->variants) {
      std::vector<uint8_t> bytes;
      ASSERT_TRUE(fetch_wave_resource(v.resource_id, bytes)) << v.file_name << " (" << v.resource_id << ")";
      Wave_Header h;
      std::string why;
      EXPECT_TRUE(read_wave_header(bytes.data(), bytes.size(), &h, &why)) << v.file_name << ": " << why;
      EXPECT_EQ(h.format.bits_per_sample, 16) << v.file_name;
    }
  }
}

TEST_F(Default_World_Data, every_colour_table_lies_on_a_player_range) {
  ASSERT_GE(world->color_tables.size(), 8u);
  for (const auto& t : world->color_tables) {
    if (!t) continue;
    const int base = t->colors[0];
    EXPECT_TRUE(base >= 16 && base <= 144 && base % 16 == 0) << "table " << t->id << " base " << base;
    for (int c : t->colors) EXPECT_TRUE(c >= base && c < base + 16) << "table " << t->id << " colour " << c;
  }
}

}  // namespace
