// What the trigger conditions test and the trigger effects do, one row per type, in a real
// game of the default world: each row sets the world up, lets one trigger fire in its first
// second and checks the world against what the row expects, read from the objects and
// players themselves.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "ai/kvo_rule_script_state.h"
#include "app/core/chat_log.h"
#include "comm/kvo_command.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "objects/vorsk_building_object.h"
#include "objects/vorsk_notices.h"
#include "scenario/vorsk_trigger_system.h"
#include "testing/default_game.h"
#include "testing/temp_dir.h"
#include "world/kvo_master_animated_object.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"
#include "world/vorsk_player.h"

namespace {

namespace fs = std::filesystem;

constexpr int16_t TOWN_CENTRE = 109;

class Trigger_Actions : public ::testing::Test {
 public:
  void SetUp() override {
    if (!fs::exists(SKARN_GAME_DIR "/data/kelvor.dat")) GTEST_SKIP() << "the default data is not built";
    start();
  }
  // A new two-player game; the game before it goes first (it owns the chat log).
  void start() {
    g.reset();
    if (!the_chat_log) the_chat_log = new chat_log(platform::Window{});
    g = std::make_unique<testing_support::Default_Game>(SKARN_GAME_DIR, dir.str());
    ASSERT_TRUE(g->loaded);
    ASSERT_TRUE(g->world.new_game(g->settings(2), 1));
    ASSERT_NE(g->world.trigger_system, nullptr);
    vorsk_notices().clear();
  }

  KVO_Player& player(int n) { return *g->world.get_player(n); }
  // The player's first alive object for which `pick` holds.
  KVO_Static_Object* find(int n, const std::function<bool(KVO_Static_Object&)>& pick) {
    KVO_Object_List* list = player(n).objects.get();
    for (int32_t i = 0; list && i < list->get_count(); ++i)
      if (KVO_Static_Object* o = list->at(i); o && o->state == 2 && o->master && pick(*o)) return o;
    return nullptr;
  }
  KVO_Static_Object* centre(int n) {
    return find(n, [](KVO_Static_Object& o) { return o.master->id == TOWN_CENTRE; });
  }
  KVO_Static_Object* unit(int n) {
    return find(n, [](KVO_Static_Object& o) { return o.has_unit_ai() && o.master->type_code == 70; });
  }
  int32_t count_of(int n, int16_t prototype) {
    int32_t c = 0;
    KVO_Object_List* list = player(n).objects.get();
    for (int32_t i = 0; list && i < list->get_count(); ++i)
      if (KVO_Static_Object* o = list->at(i); o && o->master && o->master->id == prototype && o->state <= 2) ++c;
    return c;
  }
  // Steps until the trigger is done (at most two seconds); false when it never fires.
  bool fire(VORSK_Trigger& t) {
    for (int i = 0; i < 20 && t.state != VORSK_Trigger::DONE; ++i) g->steps(1);
    return t.state == VORSK_Trigger::DONE;
  }

  testing_support::Temp_Dir dir;
  std::unique_ptr<testing_support::Default_Game> g;
};

void set(VORSK_Trigger_Effect& e, std::initializer_list<std::pair<int32_t, int32_t>> fields) {
  for (auto [f, v] : fields) EXPECT_TRUE(e.set_field(f, v)) << "effect " << e.type << " field " << f;
}

// One effect: how to set it up, and what must hold once it fired.
struct Effect_Case {
  const char* name;
  int32_t type;
  std::function<void(Trigger_Actions&, VORSK_Trigger_Effect&)> setup;
  std::function<void(Trigger_Actions&)> check;
};

}  // namespace

TEST_F(Trigger_Actions, EachEffectActsOnTheWorld) {
  // Shared by the rows: the objects they act on, found once the game is made.
  KVO_Static_Object* unit1 = nullptr;
  KVO_Static_Object* centre1 = nullptr;
  KVO_Static_Object* centre2 = nullptr;
  float before = 0;
  int32_t made_before = 0;
  const auto on_unit = [&](Trigger_Actions&, VORSK_Trigger_Effect& e) { EXPECT_TRUE(e.add_object(unit1->id, &g->world)); };
  const std::vector<Effect_Case> cases = {
      {"diplomacy", 1,
       [](Trigger_Actions&, VORSK_Trigger_Effect& e) { set(e, {{3, 0}, {7, 1}, {8, 2}}); },
       [](Trigger_Actions& t) {
         // Stance 0 is the setting 4; it is carried out here and never handed to the session.
         EXPECT_EQ(dynamic_cast<VORSK_Player&>(t.player(1)).diplomacy_setting[2], 4);
         EXPECT_TRUE(t.g->world.command->previous.empty());
       }},
      {"lock", 7,
       [&](Trigger_Actions&, VORSK_Trigger_Effect& e) { EXPECT_TRUE(e.add_object(centre1->id, &g->world)); },
       [&](Trigger_Actions&) { EXPECT_EQ(centre1->get_gate_lock(), 1); }},
      {"unlock", 6,
       [&](Trigger_Actions&, VORSK_Trigger_Effect& e) {
         centre1->set_gate_lock(1);
         EXPECT_TRUE(e.add_object(centre1->id, &g->world));
       },
       [&](Trigger_Actions&) { EXPECT_EQ(centre1->get_gate_lock(), 0); }},
      {"make an object on a free tile", 25,
       [&](Trigger_Actions& t, VORSK_Trigger_Effect& e) {
         made_before = t.count_of(1, TOWN_CENTRE);
         set(e, {{6, TOWN_CENTRE}, {7, 1}});
         EXPECT_TRUE(e.set_location(int32_t(centre1->x), int32_t(centre1->y)));
       },
       [&](Trigger_Actions& t) { EXPECT_EQ(t.count_of(1, TOWN_CENTRE), made_before) << "the tile is taken"; }},
      {"owner", 18,
       [&](Trigger_Actions&, VORSK_Trigger_Effect& e) {
         set(e, {{8, 2}});
         EXPECT_TRUE(e.add_object(unit1->id, &g->world));
       },
       [&](Trigger_Actions& t) { EXPECT_EQ(unit1->owner, &t.player(2)); }},
      {"patrol", 19,
       [&](Trigger_Actions&, VORSK_Trigger_Effect& e) {
         EXPECT_TRUE(e.add_object(unit1->id, &g->world));
         EXPECT_TRUE(e.set_location(int32_t(unit1->x) + 5, int32_t(unit1->y)));
       },
       [&](Trigger_Actions& t) {
         bool patrolled = false;
         for (const Command_Request& r : t.g->world.command->requests)
           patrolled = patrolled || (r.op == "unit_ai.patrol_timers" && r.object == unit1->id);
         EXPECT_TRUE(patrolled);
         EXPECT_TRUE(t.g->world.command->previous.empty()) << "nothing was sent";
       }},
      {"damage", 24,
       [&](Trigger_Actions&, VORSK_Trigger_Effect& e) {
         before = centre1->hit_points;
         set(e, {{1, 30}});
         EXPECT_TRUE(e.add_object(centre1->id, &g->world));
       },
       [&](Trigger_Actions&) { EXPECT_FLOAT_EQ(centre1->hit_points, before - 30); }},
      {"rename", 26,
       [&](Trigger_Actions& t, VORSK_Trigger_Effect& e) {
         EXPECT_TRUE(e.add_object(unit1->id, &t.g->world));
         EXPECT_TRUE(e.set_message("Hero", 4321));
       },
       [&](Trigger_Actions& t) {
         EXPECT_EQ(unit1->master->name, "Hero");
         EXPECT_EQ(unit1->master->name_string_id, 4321);
         EXPECT_NE(unit1->master, t.player(1).get_master(unit1->master->id)) << "a private copy";
         EXPECT_NE(t.player(1).get_master(unit1->master->id)->name, "Hero");
       }},
      {"more hit points", 27,
       [&](Trigger_Actions&, VORSK_Trigger_Effect& e) {
         before = float(unit1->master->hit_points);
         unit1->hit_points = before / 2;
         set(e, {{1, int32_t(before)}});
         EXPECT_TRUE(e.add_object(unit1->id, &g->world));
       },
       [&](Trigger_Actions&) {
         EXPECT_EQ(unit1->master->hit_points, int16_t(2 * before));
         EXPECT_FLOAT_EQ(unit1->hit_points, before) << "half of the new maximum";
       }},
      {"stronger attacks", 28,
       [&](Trigger_Actions&, VORSK_Trigger_Effect& e) {
         set(e, {{1, 5}});
         EXPECT_TRUE(e.add_object(unit1->id, &g->world));
       },
       [&](Trigger_Actions& t) {
         auto* mine = dynamic_cast<KVO_Master_Combat_Object*>(unit1->master);
         auto* shared = dynamic_cast<KVO_Master_Combat_Object*>(t.player(1).get_master(unit1->master->id));
         ASSERT_TRUE(mine && shared);
         ASSERT_EQ(mine->attacks.size(), shared->attacks.size());
         for (size_t i = 0; i < mine->attacks.size(); ++i) {
           const int16_t cls = shared->attacks[i].first;
           EXPECT_EQ(mine->attacks[i].second, shared->attacks[i].second + (cls == 3 || cls == 4 ? 5 : 0)) << i;
         }
       }},
      {"view", 30,
       [&](Trigger_Actions&, VORSK_Trigger_Effect& e) {
         set(e, {{7, 1}});
         EXPECT_TRUE(e.set_location(20, 30));
       },
       [&](Trigger_Actions& t) {
         EXPECT_FLOAT_EQ(t.player(1).view_x, 20);
         EXPECT_FLOAT_EQ(t.player(1).view_y, 30);
       }},
      {"unavailable", 35, [](Trigger_Actions&, VORSK_Trigger_Effect& e) { set(e, {{6, 83}, {7, 1}}); },
       [](Trigger_Actions& t) {
         EXPECT_EQ(t.player(1).get_master(83)->available, 0);
         EXPECT_EQ(t.player(1).get_master(83)->availability_lock, 1);
       }},
      {"available", 34,
       [](Trigger_Actions& t, VORSK_Trigger_Effect& e) {
         t.player(1).get_master(83)->availability_lock = 1;
         t.player(1).get_master(83)->available = 0;
         set(e, {{6, 83}, {7, 1}});
       },
       [](Trigger_Actions& t) {
         EXPECT_EQ(t.player(1).get_master(83)->available, 1);
         EXPECT_EQ(t.player(1).get_master(83)->availability_lock, 0);
       }},
      {"flash", 36,
       [&](Trigger_Actions&, VORSK_Trigger_Effect& e) {
         set(e, {{7, 1}});
         EXPECT_TRUE(e.add_object(centre2->id, &g->world));
       },
       [&](Trigger_Actions&) {
         const VORSK_Notice* f = vorsk_notices().last(VORSK_Notice::FLASH_OBJECT);
         ASSERT_NE(f, nullptr);
         EXPECT_EQ(f->a, centre2->id);
         EXPECT_EQ(f->b, 2000);
         EXPECT_EQ(vorsk_notices().count(VORSK_Notice::SIGNAL_OBJECT), 1);
       }},
      {"end order", 22,
       [&](Trigger_Actions& t, VORSK_Trigger_Effect& e) {
         unit1->act_on_target(centre2, centre2->x, centre2->y, 0);
         ASSERT_EQ(unit1->get_action_target(), centre2);
         on_unit(t, e);
       },
       [&](Trigger_Actions&) { EXPECT_EQ(unit1->get_action_target(), nullptr); }},
      {"act on a target", 12,
       [&](Trigger_Actions& t, VORSK_Trigger_Effect& e) {
         on_unit(t, e);
         set(e, {{5, centre2->id}});
         EXPECT_TRUE(e.set_location(int32_t(centre2->x), int32_t(centre2->y)));
       },
       [&](Trigger_Actions&) { EXPECT_EQ(unit1->get_action_target(), centre2); }},
  };
  for (const Effect_Case& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    unit1 = unit(1);
    centre1 = centre(1);
    centre2 = centre(2);
    ASSERT_TRUE(unit1 && centre1 && centre2);
    VORSK_Trigger& t = g->world.trigger_system->add_trigger();
    VORSK_Trigger_Effect& e = t.add_effect();
    e.set_type(c.type);
    c.setup(*this, e);
    ASSERT_TRUE(fire(t));
    c.check(*this);
  }
}

// Making an object: on its tile when free, else on the first free neighbour in the order
// left, up, right, down...; the prototype's own placement test is the oracle of "free".
TEST_F(Trigger_Actions, AMadeObjectTakesTheFirstFreeNeighbour) {
  KVO_Static_Object* c = centre(1);
  ASSERT_NE(c, nullptr);
  KVO_Master_Static_Object* m = player(1).get_master(83);
  ASSERT_NE(m, nullptr);
  const auto free_at = [&](int32_t x, int32_t y) {
    Placement_Query q;
    q.player = &player(1);
    q.x = float(x) + (m->x_radius == 1.0f || m->x_radius == 2.0f ? 0.0f : 0.5f);
    q.y = float(y) + (m->y_radius == 1.0f || m->y_radius == 2.0f ? 0.0f : 0.5f);
    q.check_objects = 1;
    return m->check_placement(q) == PLACE_FREE;
  };
  // A tile under the town centre whose left neighbour is free.
  int32_t tx = -1, ty = int32_t(c->y);
  for (int32_t x = int32_t(c->x) - 4; x <= int32_t(c->x) + 4; ++x)
    if (!free_at(x, ty) && free_at(x - 1, ty)) {
      tx = x;
      break;
    }
  ASSERT_GE(tx, 0) << "the town centre has a free tile to its left";
  const int32_t n = count_of(1, 83);
  VORSK_Trigger& t = g->world.trigger_system->add_trigger();
  VORSK_Trigger_Effect& e = t.add_effect();
  e.set_type(11);
  set(e, {{6, 83}, {7, 1}});
  ASSERT_TRUE(e.set_location(tx, ty));
  ASSERT_TRUE(fire(t));
  ASSERT_EQ(count_of(1, 83), n + 1);
  // The newest object of the prototype.
  KVO_Static_Object* made = nullptr;
  KVO_Object_List* list = player(1).objects.get();
  for (int32_t i = 0; i < list->get_count(); ++i)
    if (KVO_Static_Object* o = list->at(i); o && o->master && o->master->id == 83 && (!made || o->id > made->id))
      made = o;
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(int32_t(made->x), tx - 1);
  EXPECT_EQ(int32_t(made->y), ty);
}

// A building's carried units are put outside, and damage goes to a shield first.
TEST_F(Trigger_Actions, EjectAndShieldDamage) {
  KVO_Static_Object* c = centre(1);
  KVO_Static_Object* u = unit(1);
  ASSERT_TRUE(c && u);
  ASSERT_TRUE(u->enter_object(c, 1));
  ASSERT_EQ(c->get_contained_count(), 1);
  VORSK_Trigger& t = g->world.trigger_system->add_trigger();
  VORSK_Trigger_Effect& e = t.add_effect();
  e.set_type(17);
  EXPECT_TRUE(e.add_object(c->id, &g->world));
  EXPECT_TRUE(e.set_location(int32_t(c->x), int32_t(c->y)));
  ASSERT_TRUE(fire(t));
  EXPECT_EQ(c->get_contained_count(), 0);
  EXPECT_EQ(u->container, nullptr);

  struct Row {
    float shield, hit_points;
    int32_t amount;
    float shield_after, hit_points_after;
  };
  // Below 1 hit point is none.
  for (const Row& r : {Row{10, 50, 4, 6, 50}, Row{10, 50, 15, 0, 45}, Row{0, 50, 20, 0, 30}, Row{0, 49.5f, 49, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << "shield " << r.shield << " amount " << r.amount);
    c->shield = r.shield;
    c->hit_points = r.hit_points;
    VORSK_Trigger& d = g->world.trigger_system->add_trigger();
    VORSK_Trigger_Effect& de = d.add_effect();
    de.set_type(24);
    set(de, {{1, r.amount}});
    EXPECT_TRUE(de.add_object(c->id, &g->world));
    ASSERT_TRUE(fire(d));
    EXPECT_FLOAT_EQ(c->shield, r.shield_after);
    EXPECT_FLOAT_EQ(c->hit_points, r.hit_points_after);
  }
}

// A new owner that is the local player sees each object it gains flash, unless the object is a
// locked building; a building the scenario file would leave out is an ordinary one once hurt.
TEST_F(Trigger_Actions, GainedObjectsFlashButLockedBuildingsAndDamageUnmarks) {
  ASSERT_EQ(g->world.game_object->get_player(), &player(1));
  struct Row {
    const char* name;
    bool building, locked;
    int32_t new_owner;
    int32_t flashes;
  } rows[] = {
      {"a unit to the local player", false, false, 1, 1},
      {"a building to the local player", true, false, 1, 1},
      {"a locked building to the local player", true, true, 1, 0},
      {"a unit that tries to lock, to the local player", false, true, 1, 1},
      {"a unit to another player", false, false, 2, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    start();
    const int32_t from = r.new_owner == 1 ? 2 : 1;
    KVO_Static_Object* o = r.building ? centre(from) : unit(from);
    ASSERT_NE(o, nullptr);
    o->set_gate_lock(r.locked ? 1 : 0);
    VORSK_Trigger& t = g->world.trigger_system->add_trigger();
    VORSK_Trigger_Effect& e = t.add_effect();
    e.set_type(18);
    set(e, {{8, r.new_owner}});
    EXPECT_TRUE(e.add_object(o->id, &g->world));
    ASSERT_TRUE(fire(t));
    EXPECT_EQ(o->owner, &player(r.new_owner));
    int32_t flashes = 0;
    for (const VORSK_Notice& n : vorsk_notices().entries)
      if (n.kind == VORSK_Notice::FLASH_OBJECT && n.a == o->id && n.b == 1500) ++flashes;
    EXPECT_EQ(flashes, r.flashes);
  }

  start();
  auto* b = dynamic_cast<VORSK_Building_Object*>(centre(1));
  ASSERT_NE(b, nullptr);
  for (const float shield : {0.0f, 100.0f}) {   // unmarked whether or not a shield takes the blow
    SCOPED_TRACE(shield);
    b->not_saved = 1;
    b->shield = shield;
    VORSK_Trigger& t = g->world.trigger_system->add_trigger();
    VORSK_Trigger_Effect& e = t.add_effect();
    e.set_type(24);
    set(e, {{1, 5}});
    EXPECT_TRUE(e.add_object(b->id, &g->world));
    ASSERT_TRUE(fire(t));
    EXPECT_EQ(b->not_saved, 0);
  }
}

// A building that changes hands takes its counts along, but one still going up holds no
// completed count: neither owner's completed count moves until it is finished, and then only
// the new owner's does.
TEST_F(Trigger_Actions, AnUnfinishedSiteChangesHandsWithoutACompletedCount) {
  constexpr int16_t HOUSE = 70;
  struct Row {
    const char* name;
    bool finished;
    int16_t completed_moved;
  } rows[] = {{"a finished house", true, 1}, {"a house still going up", false, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    start();
    KVO_Player& from = player(1);
    KVO_Player& to = player(2);
    const int32_t key = from.counting_key(HOUSE);
    ASSERT_GE(key, 0);
    const int16_t built_from = from.built_counts[size_t(key)], built_to = to.built_counts[size_t(key)];
    const int16_t made_from = from.object_counts[size_t(key)], made_to = to.object_counts[size_t(key)];
    KVO_Static_Object* site = from.make_object(HOUSE, centre(1)->x + 6, centre(1)->y + 6, 0);
    ASSERT_NE(site, nullptr);
    ASSERT_EQ(site->state, KVO_Static_Object::STATE_BUILDING);
    if (r.finished) site->set_state(KVO_Static_Object::STATE_ALIVE);
    ASSERT_EQ(from.built_counts[size_t(key)], built_from + (r.finished ? 1 : 0));
    VORSK_Trigger& t = g->world.trigger_system->add_trigger();
    VORSK_Trigger_Effect& e = t.add_effect();
    e.set_type(18);
    set(e, {{8, 2}});
    EXPECT_TRUE(e.add_object(site->id, &g->world));
    ASSERT_TRUE(fire(t));
    ASSERT_EQ(site->owner, &to);
    EXPECT_EQ(from.object_counts[size_t(key)], made_from);
    EXPECT_EQ(to.object_counts[size_t(key)], made_to + 1);
    EXPECT_EQ(from.built_counts[size_t(key)], built_from);
    EXPECT_EQ(to.built_counts[size_t(key)], built_to + r.completed_moved);
    if (r.finished) continue;
    // Finished by its new owner, it counts once, for that owner.
    site->set_state(KVO_Static_Object::STATE_ALIVE);
    EXPECT_EQ(from.built_counts[size_t(key)], built_from);
    EXPECT_EQ(to.built_counts[size_t(key)], built_to + 1);
  }
}

// The conditions that read the local player's selection, the rule-script signals and an
// object's action target.
TEST_F(Trigger_Actions, ConditionsOfSelectionSignalsAndTargets) {
  KVO_Static_Object* u = unit(1);
  KVO_Static_Object* c2 = centre(2);
  ASSERT_TRUE(u && c2);
  VORSK_Trigger_System& s = *g->world.trigger_system;
  struct Row {
    const char* name;
    int32_t type;
    std::vector<std::pair<int32_t, int32_t>> fields;
    std::function<void()> arrange;
    bool expected;
  };
  KVO_Player& local = *g->game->get_player();
  ASSERT_EQ(&local, &player(1));
  const int32_t ux = int32_t(u->x), uy = int32_t(u->y);
  const std::vector<Row> rows = {
      {"not selected", 11, {{2, u->id}}, [&] { local.clear_selection(); }, false},
      {"selected", 11, {{2, u->id}}, [&] { local.select_object(u, 0); }, true},
      {"signal off", 12, {{15, 7}}, [] {}, false},
      {"signal on", 12, {{15, 7}}, [&] { g->world.rule_context->signals[7] = 1; }, true},
      {"selected in the area", 21, {{0, 1}, {5, 1}, {9, ux}, {10, uy}, {11, ux}, {12, uy}},
       [&] { local.select_object(u, 0); }, true},
      {"selected outside the area", 21, {{0, 1}, {5, 1}, {9, ux + 1}, {10, uy}, {11, ux + 2}, {12, uy}},
       [&] { local.select_object(u, 0); }, false},
      {"none of the selection in the area", 21, {{0, 0}, {5, 1}, {9, ux + 1}, {10, uy}, {11, ux + 2}, {12, uy}},
       [&] { local.select_object(u, 0); }, true},
      {"no target", 14, {{2, u->id}}, [] {}, false},
      {"the named target", 14, {{2, u->id}, {3, c2->id}}, [&] { u->act_on_target(c2, c2->x, c2->y, 0); },
       true},
      {"a target of another prototype", 14, {{2, u->id}, {4, 83}}, [&] { u->act_on_target(c2, c2->x, c2->y, 0); },
       false},
  };
  // A game without computer players has no rule scripts: the signals get a state of their own.
  KVO_Rule_Script_State rules(&g->world, nullptr);
  g->world.rule_context = &rules;
  struct Unset {
    VORSK_World& w;
    ~Unset() { w.rule_context = nullptr; }
  } unset{g->world};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    local.clear_selection();
    r.arrange();
    VORSK_Trigger_Condition& c = s.add_trigger().add_condition();
    c.set_type(r.type);
    for (auto [f, v] : r.fields) ASSERT_TRUE(c.set_field(f, v));
    EXPECT_EQ(c.evaluate(0, &g->world), r.expected ? VORSK_Trigger_Condition::TRUE : VORSK_Trigger_Condition::FALSE);
  }
  // What only this machine sees is never asked in a multiplayer game.
  local.select_object(u, 0);
  g->world.rule_context->signals[7] = 1;
  g->game->options.set_byte(game_options_block::MULTIPLAYER, 1);
  for (auto [type, field, value] : {std::tuple{11, 2, u->id}, {12, 15, 7}, {15, 2, u->id}, {16, 2, u->id}}) {
    VORSK_Trigger_Condition& c = s.add_trigger().add_condition();
    c.set_type(type);
    ASSERT_TRUE(c.set_field(field, value));
    EXPECT_EQ(c.evaluate(0, &g->world), VORSK_Trigger_Condition::FALSE) << "type " << type;
  }
  g->game->options.set_byte(game_options_block::MULTIPLAYER, 0);

  // Effect 10 raises the rule-script event of its number.
  VORSK_Trigger& t = s.add_trigger();
  VORSK_Trigger_Effect& e = t.add_effect();
  e.set_type(10);
  set(e, {{0, 12}, {7, 1}});
  for (int i = 0; i < 20 && t.state != VORSK_Trigger::DONE; ++i) g->steps(1);
  EXPECT_EQ(rules.events[12], 1);
  EXPECT_EQ(rules.events[11], 0);
}

// A scenario's sound names a file in the scenario folder: a name that would leave it, or
// that is not a plain name, opens nothing.
TEST(Trigger_Sound, ASoundNameCannotLeaveTheScenarioFolder) {
  const std::pair<const char*, const char*> rows[] = {
      {"horn", "scenario\\horn.wav"}, {"war horn-2", "scenario\\war horn-2.wav"}, {"../../secret", ""},
      {"a/b", ""}, {"a\\b", ""}, {"..", ""}, {"", ""}, {"c:x", ""}, {"x\n", ""}};
  for (auto [name, path] : rows) EXPECT_EQ(VORSK_Trigger_Effect::scenario_sound_path(name, ".wav"), path) << name;
}

namespace {

// What the Game Screen would have been asked, caught where it receives it.
struct Screen_Calls {
  std::vector<std::tuple<std::string, std::string, int32_t, int32_t>> shown;
  std::vector<int32_t> cleared;
  int32_t rebuilt = 0;
  int32_t flag = 0;
};
Screen_Calls screen_calls;

// Puts catching receivers in place of the game's for one test and the game's back after it.
struct Caught_Screen {
  VORSK_Notice_Receivers saved = vorsk_notice_receivers();
  Caught_Screen() {
    screen_calls = {};
    VORSK_Notice_Receivers& r = vorsk_notice_receivers();
    r.show_instruction = [](const char* text, const char* sound, int32_t seconds, int32_t panel) {
      screen_calls.shown.emplace_back(text, sound, seconds, panel);
    };
    r.clear_instruction = [](int32_t panel) { screen_calls.cleared.push_back(panel); };
    r.rebuild_command_panel = [] { ++screen_calls.rebuilt; };
    r.resource_panel_flag = [] { return screen_calls.flag; };
  }
  ~Caught_Screen() { vorsk_notice_receivers() = saved; }
};

}  // namespace

// The effects that speak to the Game Screen: instruction texts with their sound, seconds and
// panel (a panel outside 0 to 2 is panel 0, a string id gives its text), the cleared panel,
// and the command-panel mode that the game keeps and the screen is told to rebuild from.
TEST_F(Trigger_Actions, ScreenEffectsReachTheGameScreen) {
  Caught_Screen caught;
  const std::string text_1 = g->game->get_string(4301) ? g->game->get_string(4301) : "";
  struct Row {
    const char* name;
    int32_t type;
    std::function<void(VORSK_Trigger_Effect&)> setup;
    std::function<void()> check;
  };
  const std::vector<Row> rows = {
      {"shown in panel 2", 20,
       [](VORSK_Trigger_Effect& e) {
         set(e, {{12, 5}, {22, 2}});
         EXPECT_TRUE(e.set_message("hold the bridge", -1));
         EXPECT_TRUE(e.set_sound("horn", -1));
       },
       [] {
         ASSERT_EQ(screen_calls.shown.size(), 1u);
         EXPECT_EQ(screen_calls.shown[0], std::make_tuple(std::string("hold the bridge"), std::string("horn"), 5, 2));
       }},
      {"a panel out of range is panel 0", 20,
       [](VORSK_Trigger_Effect& e) {
         set(e, {{12, 0}, {22, 7}});
         EXPECT_TRUE(e.set_message("stay", -1));
       },
       [] {
         ASSERT_EQ(screen_calls.shown.size(), 1u);
         EXPECT_EQ(std::get<3>(screen_calls.shown[0]), 0);
         EXPECT_EQ(std::get<1>(screen_calls.shown[0]), "");
       }},
      {"a string id wins over the text", 20,
       [](VORSK_Trigger_Effect& e) {
         set(e, {{12, 3}});
         EXPECT_TRUE(e.set_message("not this", 4301));
       },
       [&] {
         ASSERT_EQ(screen_calls.shown.size(), 1u);
         EXPECT_EQ(std::get<0>(screen_calls.shown[0]), text_1);
         EXPECT_EQ(std::get<3>(screen_calls.shown[0]), 0);
       }},
      {"panel 1 cleared", 21, [](VORSK_Trigger_Effect& e) { set(e, {{22, 1}}); },
       [] { EXPECT_EQ(screen_calls.cleared, std::vector<int32_t>{1}); }},
      {"no panel clears panel 0", 21, [](VORSK_Trigger_Effect&) {},
       [] { EXPECT_EQ(screen_calls.cleared, std::vector<int32_t>{0}); }},
      {"commands hidden", 23, [](VORSK_Trigger_Effect&) {},
       [&] {
         EXPECT_EQ(g->game->command_panel_mode, 1);
         EXPECT_EQ(screen_calls.rebuilt, 1);
       }},
      {"commands shown again", 31, [&](VORSK_Trigger_Effect&) { g->game->command_panel_mode = 1; },
       [&] {
         EXPECT_EQ(g->game->command_panel_mode, 0);
         EXPECT_EQ(screen_calls.rebuilt, 1);
       }},
  };
  ASSERT_FALSE(text_1.empty()) << "the default strings are read";
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    screen_calls = {};
    VORSK_Trigger& t = g->world.trigger_system->add_trigger();
    VORSK_Trigger_Effect& e = t.add_effect();
    e.set_type(r.type);
    r.setup(e);
    ASSERT_TRUE(fire(t));
    r.check();
  }
  // The texts asked for are in the notice record too, with their panel and seconds.
  const VORSK_Notice* n = vorsk_notices().last(VORSK_Notice::SHOW_INSTRUCTION);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->a, 0);
  EXPECT_EQ(n->b, 3);
}

// Without a Game Screen the effects only leave their notices; the game still keeps its mode.
TEST_F(Trigger_Actions, ScreenEffectsWithoutAScreenDoNothingElse) {
  VORSK_Notice_Receivers saved = vorsk_notice_receivers();
  vorsk_notice_receivers() = {};
  for (int32_t type : {20, 21, 23}) {
    VORSK_Trigger& t = g->world.trigger_system->add_trigger();
    VORSK_Trigger_Effect& e = t.add_effect();
    e.set_type(type);
    if (type == 20) set(e, {{12, 1}});
    EXPECT_TRUE(fire(t)) << type;
  }
  vorsk_notice_receivers() = saved;
  EXPECT_EQ(vorsk_notices().count(VORSK_Notice::SHOW_INSTRUCTION), 1);
  EXPECT_EQ(vorsk_notices().count(VORSK_Notice::CLEAR_INSTRUCTION), 1);
  EXPECT_EQ(vorsk_notices().count(VORSK_Notice::COMMAND_PANEL), 1);
  EXPECT_EQ(g->game->command_panel_mode, 1);
}

// Condition 23 holds while the resource panel warns of a shortage, only in a game alone: the
// warning is this machine's player's, which the other machines of a session do not share.
TEST_F(Trigger_Actions, TheResourcePanelWarningConditionHoldsAloneOnly) {
  Caught_Screen caught;
  VORSK_Trigger_System& s = *g->world.trigger_system;
  struct Row {
    const char* name;
    int32_t flag;
    bool multiplayer, receiver;
    int32_t expected;
  } const rows[] = {
      {"no warning", 0, false, true, VORSK_Trigger_Condition::FALSE},
      {"a warning", 1, false, true, VORSK_Trigger_Condition::TRUE},
      {"a warning in a session", 1, true, true, VORSK_Trigger_Condition::FALSE},
      {"no resource panel", 1, false, false, VORSK_Trigger_Condition::FALSE},
  };
  for (const Row& r : rows) {
    screen_calls.flag = r.flag;
    g->game->options.set_byte(game_options_block::MULTIPLAYER, r.multiplayer ? 1 : 0);
    auto ask = vorsk_notice_receivers().resource_panel_flag;
    if (!r.receiver) vorsk_notice_receivers().resource_panel_flag = nullptr;
    VORSK_Trigger_Condition& c = s.add_trigger().add_condition();
    c.set_type(23);
    ASSERT_TRUE(c.set_field(5, 1));
    EXPECT_EQ(c.evaluate(0, &g->world), r.expected) << r.name;
    vorsk_notice_receivers().resource_panel_flag = ask;
  }
  g->game->options.set_byte(game_options_block::MULTIPLAYER, 0);
}

// Tile and area fields hold a tile of the map or -1 (unset): anything else makes the record
// invalid, below the map as well as beyond it.
TEST_F(Trigger_Actions, CoordinatesOutsideTheMapMakeRecordsInvalid) {
  KVO_Game_World& w = g->world;
  const int32_t width = w.map_width(), height = w.map_height();
  ASSERT_GT(width, 1);
  ASSERT_GT(height, 1);
  KVO_Static_Object* u = unit(1);
  ASSERT_NE(u, nullptr);
  // Each record type that uses tile or area fields, with its other required fields set.
  struct Base {
    bool effect;
    int32_t type;
    std::vector<std::pair<int32_t, int32_t>> fields;
  };
  const std::vector<Base> bases = {
      {false, 1, {{2, u->id}}},         {false, 5, {{0, 1}, {5, 1}}},
      {false, 21, {{0, 1}, {5, 1}}},    {false, 22, {{0, 1}, {5, 1}}},
      {true, 11, {{6, TOWN_CENTRE}, {7, 1}}}, {true, 12, {{7, 1}}},
      {true, 16, {{7, 1}}},             {true, 17, {{7, 1}}},
      {true, 19, {}},                   {true, 25, {{6, TOWN_CENTRE}, {7, 1}}},
      {true, 30, {{7, 1}}},             {true, 14, {{7, 1}}},
  };
  for (const Base& b : bases) {
    const std::vector<int32_t> coords = b.effect ? std::vector<int32_t>{14, 15, 16, 17, 18, 19}
                                                 : std::vector<int32_t>{9, 10, 11, 12};
    for (int32_t f : coords) {
      const uint8_t use = b.effect ? VORSK_Trigger_Effect::use(b.type, f) : VORSK_Trigger_Condition::use(b.type, f);
      if (!use) continue;
      // Fields 9, 11, 14, 16 and 18 are columns; the others rows.
      const bool column = b.effect ? f == 14 || f == 16 || f == 18 : f == 9 || f == 11;
      const int32_t size = column ? width : height;
      const std::vector<std::pair<int32_t, bool>> values = {
          {-1, use == FIELD_OPTIONAL}, {-7, false}, {-2, false}, {INT32_MIN, false},
          {0, true}, {size - 1, true}, {size, false}, {size + 5, false},
      };
      for (auto [value, valid] : values) {
        bool got;
        if (b.effect) {
          VORSK_Trigger_Effect e;
          e.set_type(b.type);
          for (auto [k, v] : b.fields) EXPECT_TRUE(e.set_field(k, v));
          for (int32_t k : coords)
            if (VORSK_Trigger_Effect::use(b.type, k)) e.fields[size_t(k)] = 0;
          e.fields[size_t(f)] = value;
          std::vector<KVO_Static_Object*> list;
          KVO_Static_Object* o = nullptr;
          KVO_Player *p = nullptr, *q = nullptr;
          got = e.validate(&w, list, o, p, q);
        } else {
          VORSK_Trigger_Condition c;
          c.set_type(b.type);
          for (auto [k, v] : b.fields) EXPECT_TRUE(c.set_field(k, v));
          for (int32_t k : coords) {
            if (VORSK_Trigger_Condition::use(b.type, k)) {
              EXPECT_TRUE(c.set_field(k, 0));
            }
          }
          EXPECT_TRUE(c.set_field(f, value));
          KVO_Static_Object *o = nullptr, *o2 = nullptr;
          KVO_Player* p = nullptr;
          got = c.validate(&w, o, o2, p);
        }
        EXPECT_EQ(got, valid) << (b.effect ? "effect " : "condition ") << b.type << " field " << f << " = " << value;
      }
    }
  }

  // Through the world step: the trigger of such a condition turns invalid at its next pass and
  // never acts; one with the same area inside the map stays on.
  VORSK_Trigger_System& s = *g->world.trigger_system;
  VORSK_Trigger* t[2];
  for (int i = 0; i < 2; ++i) {
    VORSK_Trigger& tr = s.add_trigger();
    VORSK_Trigger_Condition& c = tr.add_condition();
    c.set_type(1);
    EXPECT_TRUE(c.set_field(2, u->id));
    for (int32_t k = 9; k <= 12; ++k) EXPECT_TRUE(c.set_field(k, k == 9 || k == 11 ? width - 1 : height - 1));
    if (i == 0) {
      EXPECT_TRUE(c.set_field(9, -7));
    }
    VORSK_Trigger_Effect& e = tr.add_effect();
    e.set_type(2);
    set(e, {{7, 1}, {9, 4}});
    t[i] = &tr;
  }
  for (int i = 0; i < 20 && t[0]->state == VORSK_Trigger::ON; ++i) g->steps(1);
  EXPECT_EQ(t[0]->state, VORSK_Trigger::INVALID);
  EXPECT_EQ(t[1]->state, VORSK_Trigger::ON);
}

// A condition found valid keeps its check from pass to pass; any write through its setters
// makes the next pass check it again, on what the fields now say.
TEST_F(Trigger_Actions, AConditionWrittenAfterAPassIsCheckedAgain) {
  VORSK_Trigger_System& s = *g->world.trigger_system;
  const int32_t width = g->world.map_width(), height = g->world.map_height();
  struct Case {
    const char* name;
    std::function<void(VORSK_Trigger_Condition&)> change;
    int32_t state;
  };
  const std::vector<Case> cases = {
      {"unchanged", [](VORSK_Trigger_Condition&) {}, VORSK_Trigger::ON},
      {"low x below the map", [](VORSK_Trigger_Condition& c) { EXPECT_TRUE(c.set_field(9, -7)); }, VORSK_Trigger::INVALID},
      {"high x beyond the map", [&](VORSK_Trigger_Condition& c) { EXPECT_TRUE(c.set_field(11, width)); },
       VORSK_Trigger::INVALID},
      {"high y beyond the map", [&](VORSK_Trigger_Condition& c) { EXPECT_TRUE(c.set_field(12, height)); },
       VORSK_Trigger::INVALID},
      {"a player the world lacks", [](VORSK_Trigger_Condition& c) { EXPECT_TRUE(c.set_field(5, 99)); },
       VORSK_Trigger::INVALID},
      {"a required field unset", [](VORSK_Trigger_Condition& c) { EXPECT_TRUE(c.set_field(0, -1)); },
       VORSK_Trigger::INVALID},
      {"emptied", [](VORSK_Trigger_Condition& c) { c.reset(); c.set_type(5); }, VORSK_Trigger::INVALID},
      // Still valid, and now it holds: the new amount counts, not the one checked.
      {"an amount the player has", [](VORSK_Trigger_Condition& c) { EXPECT_TRUE(c.set_field(0, 1)); },
       VORSK_Trigger::DONE},
  };
  std::vector<VORSK_Trigger*> t;
  for (size_t i = 0; i < cases.size(); ++i) {
    VORSK_Trigger& tr = s.add_trigger();
    VORSK_Trigger_Condition& c = tr.add_condition();
    c.set_type(5);
    for (auto [f, v] : {std::pair{0, 100000}, {5, 1}, {9, 0}, {10, 0}, {11, width - 1}, {12, height - 1}})
      EXPECT_TRUE(c.set_field(f, v));
    VORSK_Trigger_Effect& e = tr.add_effect();
    e.set_type(2);
    set(e, {{7, 1}, {9, 4}});
    t.push_back(&tr);
  }
  // One pass with every condition valid and false.
  for (int i = 0; i < 20 && t[0]->seconds_on == 0; ++i) g->steps(1);
  const int32_t first = t[0]->seconds_on;
  ASSERT_GT(first, 0);
  for (size_t i = 0; i < cases.size(); ++i) ASSERT_EQ(t[i]->state, VORSK_Trigger::ON) << cases[i].name;
  for (size_t i = 0; i < cases.size(); ++i) cases[i].change(t[i]->conditions[0]);
  for (int i = 0; i < 20 && t[0]->seconds_on == first; ++i) g->steps(1);
  ASSERT_GT(t[0]->seconds_on, first);
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(t[i]->state, cases[i].state) << cases[i].name;
}
