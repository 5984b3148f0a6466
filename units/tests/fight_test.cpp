// A whole fight in a headless world: a melee unit and an archer kill a target through their
// action stacks with the damage of the attack and armour table, and a fight saved midway and
// loaded into a new world gives the same per-step sums as the uninterrupted one. Also the
// records of the fighting objects round-trip byte for byte.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "fight_world.h"
#include "testing/moving_world.h"
#include "units/actions/kvo_action.h"
#include "units/actions/kvo_action_list.h"
#include "units/movement/kvo_path.h"

using namespace fight_test;

namespace {

struct Saved_Fight {
  std::vector<std::vector<uint8_t>> lists;   // per player, the active list's record
  std::map<int32_t, std::vector<uint8_t>> minds;   // unit id: its unit AI's record
  uint32_t random = 0, time = 0, step = 0;
  int32_t id_cursor = 0, negative_id_cursor = 0;   // the world's, saved with it
  std::vector<std::vector<uint8_t>> paths;         // the path registry: id, references, record
  int32_t next_path_id = 0;
};

Saved_Fight save_fight(Fight_World& fw) {
  Saved_Fight s;
  for (auto& p : fw.world.players) {
    KVO_Memory_Writer out;
    p->objects->save(out);
    s.lists.push_back(out.bytes);
    for (KVO_Static_Object* o : p->objects->listed())
      if (UnitAIModule* ai = o->get_unit_ai()) {
        KVO_Memory_Writer m;
        ai->save(m);
        s.minds[o->id] = m.bytes;
      }
  }
  s.random = skarn_rand_state();
  s.time = fw.world.time;
  s.step = fw.world.step;
  s.paths = testing_support::save_path_registry(fw.world);
  s.next_path_id = fw.world.next_path_id;
  s.id_cursor = fw.world.id_cursor;
  s.negative_id_cursor = fw.world.negative_id_cursor;
  return s;
}

// Into a fresh world: the lists, then the pointers, then each unit's mind (the game's units
// carry theirs in their own record).
void load_fight(Fight_World& fw, const Saved_Fight& s) {
  fw.world.world_state = KVO_Game_World::STATE_SETTING_UP;
  ASSERT_TRUE(testing_support::load_path_registry(fw.world, s.paths));
  fw.world.next_path_id = s.next_path_id;
  for (size_t n = 0; n < s.lists.size(); ++n) {
    KVO_Player* p = fw.world.players[n].get();
    p->objects->delete_all();
    kvo_loading_player = p;
    KVO_Memory_Reader in(s.lists[n].data(), s.lists[n].size());
    ASSERT_TRUE(p->objects->load(in, &fw.world)) << "player " << n;
    kvo_loading_player = nullptr;
  }
  for (auto& p : fw.world.players) p->objects->rebuild_after_load();
  for (const auto& [id, bytes] : s.minds) {
    KVO_Static_Object* o = fw.world.get_object(id);
    ASSERT_NE(o, nullptr) << id;
    auto* ai = new UnitAIModule(o, 10);
    KVO_Memory_Reader in(bytes.data(), bytes.size());
    ASSERT_TRUE(ai->load(in));
    delete o->unit_ai;
    o->unit_ai = ai;
  }
  skarn_set_rand_state(s.random);
  fw.world.time = s.time;
  fw.world.step = s.step;
  fw.world.id_cursor = s.id_cursor;
  fw.world.negative_id_cursor = s.negative_id_cursor;
  fw.world.world_state = KVO_Game_World::STATE_RUNNING;
}

struct Fight {
  KVO_Combat_Object* melee = nullptr;
  KVO_Combat_Object* archer = nullptr;
  KVO_Combat_Object* target = nullptr;
};

Fight start_fight(Fight_World& fw) {
  skarn_srand(7);
  Fight f;
  f.melee = fw.make(1, MELEE, 4.5f, 8.5f);
  f.archer = fw.make(1, ARCHER, 4.5f, 12.5f);
  f.target = fw.make(2, TARGET, 12.5f, 10.5f, false);
  f.melee->unit_ai->set_stance(STANCE_AGGRESSIVE);
  f.archer->unit_ai->set_stance(STANCE_AGGRESSIVE);
  EXPECT_TRUE(f.melee->command_attack(f.target->id, 0));
  EXPECT_TRUE(f.archer->command_attack(f.target->id, 0));
  return f;
}

TEST(Fight, AMeleeUnitAndAnArcherKillATargetWithTheTablesDamage) {
  Fight_World fw;
  Fight f = start_fight(fw);
  const int32_t target_id = f.target->id;
  std::vector<float> hits;
  float last = f.target->hit_points;
  int arrows = 0;
  for (int i = 0; i < 1500 && fw.world.get_object(target_id) && f.target->state <= 2; ++i) {
    fw.step();
    for (KVO_Static_Object* o : fw.world.players[1]->objects->listed()) arrows += o->type_code == 60 && o->hit_points > 0;
    if (f.target->hit_points != last) {
      hits.push_back(last - f.target->hit_points);
      last = f.target->hit_points;
    }
  }
  ASSERT_GT(f.target->state, 2) << "the target died";
  EXPECT_GT(arrows, 0) << "arrows flew";
  // The melee attack {4: 6} against base armour 1 does 5; the archer's {3: 5} against
  // armour {3: 2} does 3, the last one cut by what was left.
  // A step may hold a blow and an arrow together: every step's loss is made of 5s and 3s.
  int fives = 0, threes = 0;
  float sum = 0;
  for (size_t i = 0; i < hits.size(); ++i) {
    sum += hits[i];
    const int h = int(hits[i]);
    fives += h == 5;
    threes += h == 3;
    if (i + 1 < hits.size()) {
      EXPECT_TRUE(h == 5 || h == 3 || h == 8 || h == 6 || h == 10) << i << ": " << hits[i];
    }
  }
  EXPECT_FLOAT_EQ(sum, 40);
  EXPECT_GT(fives, 0);
  EXPECT_GT(threes, 0);
  // Both attackers end their attacks once the target is gone.
  for (int i = 0; i < 50; ++i) fw.step();
  EXPECT_NE(f.melee->get_action_type(), ACTION_ATTACK);
  EXPECT_NE(f.archer->get_action_type(), ACTION_ATTACK);
}

TEST(Fight, AFightSavedMidwayAndLoadedGivesTheSameSums) {
  constexpr int SAVE_AT = 60, STEPS = 300;
  std::vector<double> straight;
  Saved_Fight saved;
  int arrows_at_save = 0;
  {
    Fight_World fw;
    start_fight(fw);
    for (int i = 0; i < STEPS; ++i) {
      if (i == SAVE_AT) {
        saved = save_fight(fw);
        for (KVO_Static_Object* o : fw.world.players[1]->objects->listed()) arrows_at_save += o->type_code == 60;
      }
      fw.step();
      straight.push_back(fw.checksum());

    }
  }
  EXPECT_GT(arrows_at_save, 0) << "saved with an arrow in the air";
  Fight_World fw;
  load_fight(fw, saved);
  {
    // Save, load, save: the same bytes.
    Saved_Fight again = save_fight(fw);
    EXPECT_EQ(again.lists, saved.lists);
    EXPECT_EQ(again.minds, saved.minds);
  }
  for (int i = SAVE_AT; i < STEPS; ++i) {
    fw.step();

    ASSERT_DOUBLE_EQ(fw.checksum(), straight[size_t(i)]) << "step " << i;
  }
}

}  // namespace
