// Gates: a closed gate opens for allied units that stand across the line between its two
// posts, never for others or while locked, and closes half a second after the last one left.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game_objects_world.h"

using namespace game_objects_test;

namespace {

enum : int16_t { POST = 90, GATE_CLOSED = 91, GATE_OPEN = 92, SCOUT = 93 };

class Gates : public Game_Objects {
 protected:
  void SetUp() override {
    Game_Objects::SetUp();
    auto post = std::make_unique<player_test::Test_Building_Master>();
    post->unit_class = 27;
    post->hit_points = 100;
    post->x_radius = post->y_radius = 0.5f;
    post->height = 1;
    post->obstruction_kind = 2;
    post->obstruction_class = 1;
    install(std::move(post), POST);
    for (int16_t id : {GATE_CLOSED, GATE_OPEN}) {
      auto gate = std::make_unique<player_test::Test_Building_Master>();
      gate->unit_class = 8;
      gate->hit_points = 200;
      gate->x_radius = 1.5f;
      gate->y_radius = 0.5f;
      gate->head_id = 1;   // the gate part marker
      gate->annexes[0] = {POST, -2.0f, 0.0f};
      gate->annexes[1] = {POST, 2.0f, 0.0f};
      // The closed form stands in the way and says so in its gate value.
      gate->height = id == GATE_CLOSED ? 1.0f : 0.0f;
      gate->obstruction_kind = 2;
      gate->obstruction_class = 1;
      gate->building_value_p = id == GATE_CLOSED ? 1.0f : 0.0f;
      // Each form names the other: what the gate switches to.
      gate->linked_id = id == GATE_CLOSED ? GATE_OPEN : GATE_CLOSED;
      install(std::move(gate), id);
    }
    auto scout = std::make_unique<player_test::Test_Unit_Master>();
    scout->unit_class = 12;
    scout->hit_points = 30;
    scout->x_radius = scout->y_radius = 0.2f;
    scout->height = 1;
    scout->obstruction_kind = 5;   // a circle in the obstruction index
    scout->obstruction_class = 1;
    scout->speed = 1.2f;
    install(std::move(scout), SCOUT);
    world->step_seconds = 0.125f;
  }

  // Every player gets its own copy, as players copy their civilisation's prototypes.
  void install(std::unique_ptr<KVO_Master_Static_Object> m, int16_t id) {
    m->id = m->base_id = m->enable_key = id;
    m->available = 1;
    m->selection_level = 4;
    for (int n = 0; n <= 2; ++n) world->players[size_t(n)]->masters[size_t(id)].reset(m->clone());
  }

  // A finished closed gate at (10, y) with its posts at (8, y) and (12, y).
  VORSK_Building_Object* gate(float y = 10) {
    VORSK_Building_Object* g = building(1, GATE_CLOSED, 10, y);
    if (!g) return nullptr;
    g->add_construction_progress(1);
    return g;
  }
  static bool is_open(const VORSK_Building_Object* g) { return g->master && g->master->id == GATE_OPEN; }
  void step(VORSK_Building_Object* g) {
    world->time += 125;
    g->update();
  }
};

TEST_F(Gates, AClosedGateOpensOnlyForAlliesAcrossItsLine) {
  struct Case {
    const char* what;
    int owner;
    float x, y;
    bool allied_players, locked, opens;
  };
  const Case cases[] = {
      {"own unit in the gateway", 1, 10.0f, 10.0f, false, false, true},
      {"own unit near a post", 1, 8.8f, 10.1f, false, false, true},
      {"allied player's unit", 2, 10.0f, 10.0f, true, false, true},
      {"enemy unit", 2, 10.0f, 10.0f, false, false, false},
      {"Gaia's moving animal", 0, 10.0f, 10.0f, false, false, false},
      {"own unit beside the line, on the gate's tiles", 1, 10.0f, 10.6f, false, false, false},
      {"own unit beyond a post", 1, 13.0f, 10.0f, false, false, false},
      {"own unit, gate locked", 1, 10.0f, 10.0f, false, true, false},
  };
  // Each case has a gate of its own, four tiles from the last.
  float y = 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    y += 4;
    const uint8_t stance = c.allied_players ? 0 : 3;
    player(1).stances[2] = player(2).stances[1] = stance;
    VORSK_Building_Object* g = gate(y);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->state, KVO_Static_Object::STATE_ALIVE);
    ASSERT_NE(g->parts[0], nullptr);
    ASSERT_NE(g->parts[1], nullptr);
    if (c.locked) g->set_gate_lock(1);
    ASSERT_NE(unit(c.owner, SCOUT, c.x, c.y - 10 + y), nullptr);
    step(g);
    step(g);
    EXPECT_EQ(is_open(g), c.opens);
    EXPECT_EQ(g->is_passable_for(2), c.allied_players && !c.locked ? 1 : 0);
  }
}

TEST_F(Gates, AnOpenGateClosesHalfASecondAfterTheLastOneLeft) {
  VORSK_Building_Object* g = gate();
  ASSERT_NE(g, nullptr);
  VORSK_Combat_Object* own = unit(1, SCOUT, 10, 10);
  ASSERT_NE(own, nullptr);
  step(g);
  ASSERT_TRUE(is_open(g));
  // Anyone standing in an open gateway keeps it open, an enemy too.
  VORSK_Combat_Object* enemy = unit(2, SCOUT, 11, 10);
  own->set_position(10, 14, 0);
  for (int i = 0; i < 8; ++i) step(g);
  EXPECT_TRUE(is_open(g));
  enemy->set_position(11, 16, 0);
  step(g);   // the gateway is seen empty: half a second from now
  for (int i = 1; i <= 4; ++i) {
    EXPECT_TRUE(is_open(g)) << "closed " << i << " eighth(s) of a second early";
    step(g);
  }
  EXPECT_FALSE(is_open(g));
  // Closed again, it opens for the next own unit that comes.
  own->set_position(9.5f, 10, 0);
  step(g);
  EXPECT_TRUE(is_open(g));
}

// Finished, a gate stays the one gate: its switch form is not a building it turns into.
TEST_F(Gates, AFinishedGateIsOneGateOnItsOwnersList) {
  VORSK_Building_Object* g = gate();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->master->id, GATE_CLOSED);
  int gates = 0;
  for (KVO_Static_Object* o : player(1).objects->listed())
    gates += o->master && (o->master->id == GATE_CLOSED || o->master->id == GATE_OPEN);
  EXPECT_EQ(gates, 1);
  EXPECT_EQ(player(1).gates.size(), 1u);
}

// While a player's units move, the gates that let them through (an ally's, unlocked) stand
// out of both obstruction indexes; afterwards they are back.
TEST_F(Gates, AGateStandsAsideWhileThePlayersItLetsThroughMove) {
  struct Case {
    const char* what;
    bool allied, locked, aside;
  } cases[] = {
      {"an ally", true, false, true},
      {"an ally, gate locked", true, true, false},
      {"an enemy", false, false, false},
  };
  float y = 6;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    y += 4;
    player(1).stances[2] = player(2).stances[1] = c.allied ? 0 : 3;
    VORSK_Building_Object* g = gate(y);
    ASSERT_NE(g, nullptr);
    if (c.locked) g->set_gate_lock(1);
    ASSERT_NE(g->main_entry, nullptr) << "a closed gate stands in the ground index";
    const int32_t openings = player(1).gate_openings;
    player(1).open_gates_for(2);
    EXPECT_EQ(g->main_entry == nullptr, c.aside);
    EXPECT_EQ(player(1).gate_openings, openings + 1);
    player(1).close_gates_for(2);
    EXPECT_NE(g->main_entry, nullptr);
    EXPECT_EQ(player(1).gate_openings, openings);
  }
}

// A gate that closes on what stands in its gateway crushes it: units of any player, but not
// buildings, walls or Gaia's standing objects.
TEST_F(Gates, AGateClosingOnItsGatewayCrushesTheUnitsInIt) {
  VORSK_Building_Object* g = gate();
  ASSERT_NE(g, nullptr);
  VORSK_Combat_Object* own = unit(1, SCOUT, 10, 10);
  step(g);
  ASSERT_TRUE(is_open(g));
  VORSK_Combat_Object* enemy = unit(2, SCOUT, 10.5f, 10);
  VORSK_Combat_Object* away = unit(1, SCOUT, 10, 13);
  ASSERT_TRUE(own && enemy && away);
  ASSERT_TRUE(player(1).close_gate(g->id));
  EXPECT_FALSE(is_open(g));
  EXPECT_LE(own->hit_points, 0.0f);
  EXPECT_LE(enemy->hit_points, 0.0f);
  EXPECT_GT(away->hit_points, 0.0f) << "out of the gateway";
}

// What a shutting gate crushes, by kind: units of any player, Gaia's moving ones too, but
// not the classes that stand for buildings, walls, gates and their kin, nor Gaia's standing
// objects; and no more than 25 of what stands in its gateway.
TEST_F(Gates, AShuttingGateCrushesByKindAndAtMostTwentyFive) {
  struct Case {
    const char* what;
    int owner;
    int32_t unit_class;
    float speed;
    bool crushed;
  };
  const Case cases[] = {
      {"own unit", 1, 12, 1.2f, true},
      {"enemy unit", 2, 12, 1.2f, true},
      {"Gaia's moving animal", 0, 12, 1.2f, true},
      {"Gaia's standing object", 0, 12, 0.0f, false},
      {"class 6", 1, 6, 1.2f, false},
      {"class 8", 1, 8, 1.2f, false},
      {"class 9", 1, 9, 1.2f, false},
      {"class 10", 1, 10, 1.2f, false},
      {"class 18", 1, 18, 1.2f, false},
  };
  int16_t next = 100;
  float y = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    y += 3;
    auto m = std::make_unique<player_test::Test_Unit_Master>();
    m->unit_class = int16_t(c.unit_class);
    m->hit_points = 30;
    m->x_radius = m->y_radius = 0.2f;
    m->height = 1;
    m->obstruction_kind = 5;
    m->obstruction_class = 1;
    m->speed = c.speed;
    const int16_t id = next++;
    install(std::move(m), id);
    VORSK_Building_Object* g = gate(y);
    ASSERT_NE(g, nullptr);
    VORSK_Combat_Object* opener = unit(1, SCOUT, 9.0f, y);
    ASSERT_NE(opener, nullptr);
    step(g);
    ASSERT_TRUE(is_open(g));
    opener->set_position(9.0f, y + 1.5f, 0);
    VORSK_Combat_Object* o = unit(c.owner, id, 10.5f, y);
    ASSERT_NE(o, nullptr);
    ASSERT_TRUE(player(1).close_gate(g->id));
    EXPECT_FALSE(is_open(g));
    EXPECT_EQ(o->hit_points <= 0.0f, c.crushed);
    EXPECT_GT(opener->hit_points, 0.0f) << "out of the gateway";
  }
  // Thirty units crowd one gateway: the gate crushes 25 of them.
  VORSK_Building_Object* g = gate(y + 3);
  ASSERT_NE(g, nullptr);
  std::vector<VORSK_Combat_Object*> crowd;
  for (int i = 0; i < 30; ++i) {
    crowd.push_back(unit(1, SCOUT, 8.6f + 0.1f * float(i), y + 3));
    ASSERT_NE(crowd.back(), nullptr);
  }
  step(g);
  ASSERT_TRUE(is_open(g));
  ASSERT_TRUE(player(1).close_gate(g->id));
  const auto crushed = std::count_if(crowd.begin(), crowd.end(), [](const VORSK_Combat_Object* u) {
    return u->hit_points <= 0.0f;
  });
  EXPECT_EQ(crushed, 25);
}

// A gate with a prototype of its own switches to a fresh copy of the other form.
TEST_F(Gates, AGateWithItsOwnPrototypeKeepsOneAcrossTheSwitch) {
  VORSK_Building_Object* g = gate();
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->make_private_master(), 1);
  ASSERT_TRUE(player(1).open_gate(g->id));
  ASSERT_TRUE(is_open(g));
  EXPECT_TRUE(g->get_has_private_master());
  EXPECT_NE(g->master, player(1).get_master(GATE_OPEN)) << "its own copy, not the shared form";
  EXPECT_EQ(g->master->id, GATE_OPEN);
  ASSERT_TRUE(player(1).close_gate(g->id));
  EXPECT_EQ(g->master->id, GATE_CLOSED);
  EXPECT_TRUE(g->get_has_private_master());
}

}  // namespace

// A part that goes is forgotten by its main building at once, and a main building that goes
// is forgotten by its parts: neither keeps a pointer to an object that is gone.
TEST_F(Gates, PartsAndTheirMainBuildingForgetWhatIsGone) {
  VORSK_Building_Object* g = gate();
  ASSERT_NE(g, nullptr);
  VORSK_Building_Object* post = g->parts[0];
  VORSK_Building_Object* other = g->parts[1];
  ASSERT_TRUE(post && other);
  ASSERT_EQ(other->parent_building, g);
  delete post;
  EXPECT_EQ(g->parts[0], nullptr);
  EXPECT_EQ(g->get_part_id(0), -1);
  EXPECT_EQ(g->parts[1], other);
  step(g);   // the gate's step reads its parts
  delete g;
  EXPECT_EQ(other->parent_building, nullptr);
  other->update();
}
