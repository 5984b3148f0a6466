// The stand-in layout on the default world: its map, terrain table and prototypes as the
// world's text sources define them, generated the way a new random-map game does.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/core/random.h"
#include "platform/files.h"
#include "testing/map_world.h"
#include "testing/temp_dir.h"
#include "world/kvo_civilization.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"
#include "world/vorsk_map.h"
#include "world/vorsk_world.h"
#include "world/world_text_report.h"

namespace fs = std::filesystem;

namespace {

TEST(Default_World_Map, StandInLayoutOnTheDefaultWorld) {
  testing_support::Temp_Dir dir;
  for (const auto& e : fs::directory_iterator(fs::path(SKARN_SOURCE_DIR) / "data-src" / "world"))
    fs::copy_file(e.path(), dir.path() / e.path().filename());
  const std::string previous = platform::current_directory();
  ASSERT_TRUE(platform::set_current_directory(dir.str()));
  // Terrain pictures are art of the game folder; here each loads as none and stays loaded.
  Terrain_Shape_Loader saved = terrain_shape_loader();
  terrain_shape_loader() = [](const std::string&, int32_t, KVO_Shape*& shape) {
    shape = nullptr;
    return true;
  };
  testing_support::Tile_Object_Factory objects;
  {
    VORSK_World w;
    World_Text_Report report;
    w.text_report = &report;
    const int loaded = w.load_data_text("vk_wrld.txt");
    platform::set_current_directory(previous);
    terrain_shape_loader() = saved;
    ASSERT_TRUE(loaded) << (report.errors.empty() ? "" : report.errors[0]);
    auto* map = dynamic_cast<VORSK_Map*>(w.map.get());
    ASSERT_NE(map, nullptr);
    // Gaia with the prototypes of civilisation 0, as a new game gives it.
    auto gaia = std::make_unique<KVO_Player>(&w, 0);
    const KVO_Civilization& nature = *w.civilizations.at(0);
    gaia->masters.resize(nature.prototypes.size());
    for (size_t i = 0; i < nature.prototypes.size(); ++i)
      if (nature.prototypes[i]) gaia->masters[i].reset(nature.prototypes[i]->clone());
    w.players.push_back(std::move(gaia));
    skarn_srand(1);
    ASSERT_EQ(map->generate_random_map(72, 72, "Custom", 0, 0), 1);
    int32_t counts[4] = {};
    for (const KVO_Static_Object* o : objects.live)
      for (int k = 0; k < 4; ++k)
        if (o->master->id == (int16_t[]){349, 102, 103, 59}[k]) ++counts[k];
    for (int k = 0; k < 4; ++k) EXPECT_GT(counts[k], 0) << "kind " << k;
    const std::string dump = testing_support::map_dump(*map);
    EXPECT_NE(dump.find('1'), std::string::npos);
    EXPECT_NE(dump.find('5'), std::string::npos);
    if (std::getenv("SKARN_PRINT_MAP")) std::printf("%s", dump.c_str());
    while (!objects.live.empty()) delete *objects.live.begin();
  }
}

}  // namespace
