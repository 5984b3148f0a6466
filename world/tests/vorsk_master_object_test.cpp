// The game's prototypes: records of type codes 15, 70 and 80 with the 6-byte costs, their
// attribute codes and the game's placement rules.
#include <gtest/gtest.h>

#include <cstdio>

#include "media/kvo_sprite.h"
#include "objects/kvo_static_object.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_player.h"
#include "world/vorsk_master_combat_object.h"

namespace {

// Lookup tables the prototypes are read against. refs points into this very object, so a Tables
// has to stay alive and in place while a prototype is built from it; a copy would still point at
// the first one's vectors.
struct Tables {
  Sprite_Table sprites;
  Sound_Table sounds;
  Master_Refs refs;
  Tables() {
    for (int16_t i = 0; i < 10; ++i) {
      sprites.push_back(std::make_unique<KVO_Sprite>(i));
      sprites.back()->facet_count = 8;
    }
    for (int16_t i = 0; i < 6; ++i) {
      // The sound constructor takes an open file, so an empty temporary one serves and is closed
      // at once. The id is then set by hand, equal to the slot.
      std::FILE* f = std::tmpfile();
      sounds.push_back(std::make_unique<KVO_Sound>(f, i));
      std::fclose(f);
      sounds.back()->id = i;
    }
    refs = {&sprites, &sounds, nullptr};
  }
};

// Each line below is the one above plus the fields of the next class down, so a field added or
// removed here moves the later ones in all of them. Strings at file scope are built from top to
// bottom, so the order of these definitions matters too.
const std::string STATIC =
    "Barracks None 0 0 5001 5002 6 1 2 3 4 1 7 6.5 3 1.5 1.5 2.0 -1 1 0 17 2 99 1 -1 -1 -1 -1 1.5 1.5 "
    "1 0 0 1 0 40 3.5 0.125 2 9 1 4 3 55 100000 200000 123456 1 0 2 2 7 0.0 0.0 0.0 0 100 1 -1 0 0 2 5 2 "
    "0 2 3 4 5 4 1 2 3 64";
const std::string COMBAT = STATIC +
                           " 1.5 7 8 0.1 3 -1 2 0.5 4 6.0 0.8 68 -1 1 0 1 9"
                           " 9 1 2 1 18 5.0 0.5 2.0 -1 80 3 4 0.1 0.2 1.0 2 1.0 0.25  3 2 4 1  3 6";
// Opens with three cost triples of type, amount and pay flag: 60 of resource 0 paid, 20 of
// resource 1 not paid, and an empty slot marked by type -1.
const std::string UNIT = COMBAT + " 0 60 1  1 20 0  -1 0 0  300 109 1 0.5 0.25 2 12.5 3 1.0 2.0 3.0 7 8 2 1 5";
const std::string BUILDING = UNIT +
                             " 5 6 1 3 2 -1 8 4 -1 1  101 1.0 2.0 -1 0 0 -1 0 0 -1 0 0  120 -1 2 3 5 0.5 0.25 9"
                             "  1 2 3 4 5 6";

// The bytes of the full record. The first is the type code, which the reading constructors do not
// expect, so callers start them one byte in.
std::vector<uint8_t> record(const KVO_Master_Static_Object& m) {
  KVO_Memory_Writer w;
  m.write(w);
  return w.bytes;
}

// Takes one prototype from text to bytes, back to an object, through a clone and through the
// compact record, and compares full records each time. Comparing bytes covers every field that is
// written, but not one that both the writer and the reader leave out.
template <class T>
void round_trip(const std::string& text, uint8_t code, size_t part_end) {
  Tables t;
  KVO_Text_Scanner in(text);
  T m(in, t.refs, 12);
  ASSERT_TRUE(m.text_ok()) << int(code);
  EXPECT_TRUE(in.at_end()) << int(code);
  const std::vector<uint8_t> first = record(m);
  EXPECT_EQ(first[0], code);
  EXPECT_EQ(first.size(), part_end) << int(code);
  KVO_Memory_Reader r(first.data() + 1, first.size() - 1);
  T back(r, t.refs);
  // The reader must stop exactly at the end: a field read with the wrong width would show here
  // even if the values happened to agree.
  EXPECT_EQ(r.position(), first.size() - 1);
  EXPECT_EQ(record(back), first) << int(code);
  std::unique_ptr<KVO_Master_Static_Object> c(back.clone());
  EXPECT_EQ(record(*c), first) << int(code);
  KVO_Memory_Writer compact;
  back.write_compact(compact);
  // The compact record is read against a civilisation table. Slot 12 matches the 12 given to the
  // text constructor, and the result must equal the full record.
  Master_Table civ(20);
  civ[12].reset(back.clone());
  KVO_Memory_Reader cr(compact.bytes.data() + 1, compact.bytes.size() - 1);
  T from_compact(cr, civ, 0, 0);
  EXPECT_EQ(cr.position(), compact.bytes.size() - 1);
  EXPECT_EQ(record(from_compact), first) << int(code);
}

// Record sizes: the static record without damage sprites and with the name "Barracks" (174),
// the engine parts (4 + 37 + 20 + 74 with one attack and two armours), the unit part (18 + 2 +
// 2 + 1 + 8 + 1 + 1 + 4 + 4 + 1 + 12 + 8 + 1 + 2) and the building part (17 + 40 + 19 + 6).
constexpr size_t STATIC_SIZE = 174, COMBAT_SIZE = STATIC_SIZE + 4 + 37 + 20 + 74, UNIT_SIZE = COMBAT_SIZE + 65,
                 BUILDING_SIZE = UNIT_SIZE + 82;

TEST(Game_Masters, RecordsRoundTrip) {
  round_trip<VORSK_Master_Static_Object>(STATIC, 15, STATIC_SIZE);
  round_trip<VORSK_Master_Combat_Object>(UNIT, 70, UNIT_SIZE);
  round_trip<VORSK_Master_Building_Object>(BUILDING, 80, BUILDING_SIZE);
}

TEST(Game_Masters, UnitTextAndCostOffsets) {
  Tables t;
  KVO_Text_Scanner in(UNIT);
  VORSK_Master_Combat_Object m(in, t.refs, 12);
  ASSERT_TRUE(m.text_ok());
  EXPECT_EQ(m.mode_k, 0) << "mode 2 in the line";
  EXPECT_EQ(m.flag_l, 1);
  EXPECT_EQ(m.displayed_pierce_armour, 2) << "class 3 armour";
  EXPECT_EQ(m.displayed_armour, 1) << "class 4 armour";
  const std::vector<uint8_t> b = record(m);
  // 6-byte costs: type, amount, then the pay flag in the low byte of a 16-bit field.
  const size_t at = COMBAT_SIZE;
  // The costs open the unit part at byte 309, 6 bytes each, so the entries start at 309, 315 and
  // 321. The values are below 256, so the low byte is enough, except for the -1 of the empty slot.
  EXPECT_EQ(b[at], 0);
  EXPECT_EQ(b[at + 2], 60);
  EXPECT_EQ(b[at + 4], 1);
  EXPECT_EQ(b[at + 5], 0);
  EXPECT_EQ(b[at + 8], 20);
  EXPECT_EQ(b[at + 10], 0) << "not paid";
  EXPECT_EQ(int16_t(b[at + 12] | (b[at + 13] << 8)), -1);
  // Cuts the closing "1 5" and puts "2 5" there, which changes the flag alone.
  const std::string flag2 = UNIT.substr(0, UNIT.size() - 3) + "2 5";
  KVO_Text_Scanner in2(flag2);
  VORSK_Master_Combat_Object n(in2, t.refs, 12);
  EXPECT_EQ(n.flag_l, 0) << "only 1 sets the flag";
}

TEST(Game_Masters, CostCodes) {
  VORSK_Master_Combat_Object m;
  m.costs = {Cost_Entry{0, 60, 1, 0}, Cost_Entry{1, 20, 0, 0}, Cost_Entry{-1, 0, 0, 0}};
  m.set_attribute(50, 100);
  EXPECT_EQ(m.costs[0].amount, 50);
  EXPECT_EQ(m.costs[1].amount, 20) << "not paid";
  // The entries stand in the order 3, 2, 0 so that a match by position would fail. The codes do
  // not run with the resources either: 105 goes to 3 and 106 to 2.
  m.costs = {Cost_Entry{3, 10, 1, 0}, Cost_Entry{2, 10, 1, 0}, Cost_Entry{0, 10, 1, 0}};
  m.add_attribute(5, 105);
  m.multiply_attribute(2, 106);
  EXPECT_EQ(m.costs[0].amount, 15) << "code 105 is resource 3";
  EXPECT_EQ(m.costs[1].amount, 20) << "code 106 is resource 2";
  EXPECT_EQ(m.costs[2].amount, 10);
  // Code 101 is the work time, not a cost, and the fraction is cut off, not rounded.
  m.set_attribute(33.9f, 101);
  EXPECT_EQ(m.work_time, 33);
  VORSK_Master_Building_Object b;
  b.add_attribute(3, 17);
  b.set_attribute(0.5f, 108);
  EXPECT_EQ(b.standing_frame, 3);
  EXPECT_FLOAT_EQ(b.building_value_p, 0.5f);
  b.multiply_attribute(2, 0);   // passes down to the root
}

// An 8 x 8 map with one tree at (3.5, 3.5) that covers 3.0 to 4.0 both ways. world is declared
// before player because player is built with its address.
struct Game_Placement : ::testing::Test {
  KVO_Game_World world;
  KVO_Player player{&world, 1};
  KVO_Master_Static_Object tree;
  KVO_Static_Object o;
  void SetUp() override {
    world.map = std::make_unique<KVO_Map>(&world);
    world.map->new_map(8, 8);
    world.restriction_factors = {{1.0f}};
    tree.x_radius = tree.y_radius = 0.5f;
    tree.height = 2;
    o.id = 5;
    o.master = &tree;
    o.x = o.y = 3.5f;
    // Setting x and y does not put the tree on the map; it has to be entered in its tile.
    world.map->add_tile_object(world.map->get_tile(3, 3), &o);
  }
  int32_t place(KVO_Master_Static_Object& m, float x, float y) {
    Placement_Query q;
    q.player = &player;
    q.x = x;
    q.y = y;
    q.check_objects = 1;
    return m.check_placement(q);
  }
};

TEST_F(Game_Placement, UnitsAndBuildings) {
  VORSK_Master_Combat_Object unit;
  unit.x_radius = unit.y_radius = 0.3f;
  unit.height = 1;
  // 3.6 with radius 0.3 covers 3.3 to 3.9, inside the tree. Below, 0.1 reaches to -0.2, past the
  // edge.
  EXPECT_EQ(place(unit, 3.6f, 3.6f), PLACE_BLOCKED);
  EXPECT_EQ(place(unit, 5.5f, 5.5f), PLACE_FREE);
  EXPECT_EQ(place(unit, 0.1f, 3.5f), PLACE_OFF_MAP) << "the engine's result";
  VORSK_Master_Combat_Object point;
  point.height = 1;
  EXPECT_EQ(place(point, 3.5f, 3.5f), PLACE_FREE) << "zero radii: the engine's result";
  VORSK_Master_Building_Object house;
  house.x_radius = house.y_radius = 1.0f;
  house.height = 2;
  // Radius 1 at 4.0 covers 3 to 5 and meets the tree; at 6.0 it covers 5 to 7 and clears it.
  EXPECT_EQ(place(house, 4.0f, 4.0f), PLACE_BLOCKED);
  EXPECT_EQ(place(house, 6.0f, 6.0f), PLACE_FREE);
  house.unit_class = 36;   // tested by the unit rules
  EXPECT_EQ(place(house, 4.0f, 4.0f), PLACE_BLOCKED);
  // Set on the tree's prototype, which the placed object points to, while the house still has
  // class 36.
  tree.placement_pass = 1;
  EXPECT_EQ(place(house, 4.0f, 4.0f), PLACE_FREE);
}

// The moving-prototype kind test answers as the language's own cast does, for every class of
// the tree, its copies included.
TEST(Game_Masters, TheMovingKindTestAgreesWithTheCast) {
  std::vector<std::unique_ptr<KVO_Master_Static_Object>> masters;
  masters.push_back(std::make_unique<KVO_Master_Static_Object>());
  masters.push_back(std::make_unique<KVO_Master_Animated_Object>());
  masters.push_back(std::make_unique<KVO_Master_Doppleganger_Object>());
  masters.push_back(std::make_unique<KVO_Master_Moving_Object>());
  masters.push_back(std::make_unique<KVO_Master_Action_Object>());
  masters.push_back(std::make_unique<KVO_Master_Combat_Object>());
  masters.push_back(std::make_unique<KVO_Master_Missile_Object>());
  masters.push_back(std::make_unique<VORSK_Master_Static_Object>());
  masters.push_back(std::make_unique<VORSK_Master_Combat_Object>());
  masters.push_back(std::make_unique<VORSK_Master_Building_Object>());
  // The count is taken before the loop because the loop itself appends; testing masters.size()
  // would never end.
  const size_t made = masters.size();
  for (size_t i = 0; i < made; ++i) masters.emplace_back(masters[i]->clone());
  int moving = 0;
  for (const auto& m : masters) {
    const KVO_Master_Static_Object* base = m.get();
    const auto* cast = dynamic_cast<const KVO_Master_Moving_Object*>(base);
    EXPECT_EQ(base->as_moving(), cast) << "type code " << int(base->type_code);
    // Counted so that the test cannot pass with both sides null throughout.
    moving += cast != nullptr;
  }
  // Moving, action, combat, missile and the game's combat and building prototypes, twice.
  EXPECT_EQ(moving, 12);
}

}  // namespace
