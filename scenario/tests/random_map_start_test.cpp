// New games on the smallest maps of the default world: however many players share the map,
// and on every map type, each of them starts with its command centre and its civilisation's
// workers (lands crowd there, and start buildings that overlapped took each other away).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "testing/default_game.h"
#include "testing/temp_dir.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"

namespace {

int count_of(const KVO_Player& p, int id) {
  int n = 0;
  for (const KVO_Object_List* l : {p.objects.get(), p.sleeping_objects.get()})
    if (l)
      for (const KVO_Static_Object* o : l->listed()) n += o->master && o->master->id == id;
  return n;
}

// Both kinds of worker count: a start's workers are of either.
int workers_of(const KVO_Player& p) { return count_of(p, 83) + count_of(p, 293); }

TEST(Random_Map_Start, EveryPlayerOfASmallMapHasItsHomeAndWorkers) {
  if (!std::filesystem::exists(SKARN_GAME_DIR "/data/kelvor.dat")) GTEST_SKIP() << "the default data is not built";
  testing_support::Temp_Dir dir;
  auto g = std::make_unique<testing_support::Default_Game>(SKARN_GAME_DIR, dir.path().string());
  ASSERT_TRUE(g->loaded);
  // The workers each civilisation starts with, from a map with room to spare.
  int workers[3] = {0, 0, 0};
  ASSERT_TRUE(g->world.new_game(g->settings(2, 120, 1), 1));
  for (int i = 1; i <= 2; ++i) workers[i] = workers_of(*g->world.players[size_t(i)]);
  ASSERT_GT(workers[1], 0);
  ASSERT_GT(workers[2], 0);
  for (int type : {14, 11, 10})
    for (int players = 2; players <= 8; ++players)
      for (int seed : {1, 2, 3, 5, 9, 11, 17, 23}) {
        g->game->game_settings.set_map_type(type);
        const std::string game = "type " + std::to_string(type) + ", " + std::to_string(players) + " players, seed " +
                                 std::to_string(seed);
        ASSERT_TRUE(g->world.new_game(g->settings(players, 32, seed), 1)) << game;
        for (int i = 1; i <= players; ++i) {
          const KVO_Player& p = *g->world.players[size_t(i)];
          EXPECT_EQ(count_of(p, 109), 1) << game << ", player " << i;
          EXPECT_EQ(workers_of(p), workers[1 + (i - 1) % 2]) << game << ", player " << i;
        }
      }
}

}  // namespace
