// Object prototypes of the engine tree: text, record, read, write round trips with golden
// offsets, copies and upgrades, attributes, turning, armour and the placement test.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>

#include "media/kvo_sprite.h"
#include "objects/kvo_static_object.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_animated_object.h"
#include "world/kvo_player.h"
#include "world/kvo_task_list.h"

namespace {

// Sprites 0..9 (named "unit_a1".."unit_a10"-ish with a trailing digit) and sounds 0..5.
struct Tables {
  // Declared before refs, whose pointers lead into these tables. Prototypes built from refs keep
  // raw pointers to the sprites and task lists here, so a Tables has to outlive the prototypes
  // made from it.
  Sprite_Table sprites;
  Sound_Table sounds;
  Task_List_Table tasks;
  Master_Refs refs;
  Tables() {
    for (int16_t i = 0; i < 10; ++i) {
      sprites.push_back(std::make_unique<KVO_Sprite>(i));
      // The trailing digit equals the sprite's index, so sprite 3 is "unit_s3". CopiesAndUpgrades
      // relies on that digit, and Turning relies on the 8 facets set next.
      sprites.back()->name = "unit_s" + std::to_string(i % 10);
      sprites.back()->facet_count = 8;
    }
    for (int16_t i = 0; i < 6; ++i) {
      std::FILE* f = std::tmpfile();
      sounds.push_back(std::make_unique<KVO_Sound>(f, i));
      std::fclose(f);
      sounds.back()->id = i;
    }
    // Forty slots with one filled: a prototype with id 31 finds a list, one with id 5 finds an
    // empty slot. ActingTakesItsTaskList needs both.
    tasks.resize(40);
    tasks[31] = std::make_unique<KVO_Task_List>();
    for (int i = 0; i < 3; ++i) tasks[31]->tasks.push_back(std::make_unique<KVO_Task>());
    // The flag sits on the third of three tasks, so a correct search gives index 2, which differs
    // from both the first index and the -1 of no default.
    tasks[31]->tasks[2]->default_flag = 1;
    refs = {&sprites, &sounds, &tasks};
  }
};

// The static part of a text line, in its text order, with a few values that tell fields apart.
std::string static_text(const std::string& name = "Soldier", const std::string& second = "None") {
  std::ostringstream s;
  // Several numbers are chosen for what reading does to them. 300 and 260 do not fit in 8 bits and
  // must come out as 44 and 4; the zeros in the outline part must be replaced by the radius and
  // the height. BadTextLines searches for runs of these numbers, so a change here can break its
  // replacements.
  s << name << ' ' << second << " 11 300 5001 5002 6 1 2 3 4 1 7 6.5 3 0.25 0.5 2.0 "   // .. height
    << "-1 1 0 17 2 99 1 -1 -1 -1 -1 0.75 1.25 "                                          // .. clearance
    << "1 0 260 1 0 40 3.5 0.125 2 9 1 4 3 55 "                                            // .. minimap colour
    << "100000 200000 123456 1 0 2 2 7 0.0 1.5 0.0 "                                        // .. outline
    << "0 100 1  -1 0 0  2 5 2 "                                                            // storage
    << "2  5 50 1  6 25 0 "                                                                 // damage sprites
    << "2 3 4 5 4 1 2 3 4294967295";
  return s.str();
}
// Each class's line is its parent's line with more values appended, in the order the constructors
// read them. A value added to the static line therefore moves through all the lines below.
std::string animated_text() { return static_text() + " 1.5"; }
std::string moving_text() { return animated_text() + " 7 8 0.1 3 -1 2 0.5 4"; }
std::string action_text() { return moving_text() + " 6.0 0.8 68 -1 1 0 1 9"; }
std::string combat_text() {
  // The two 2s after "9 1" are the armour and attack counts; their entries come at the very end,
  // armours {3, 2}, {4, 1} and then attacks {3, 6}, {4, 2}. 260 is another number wider than 8
  // bits.
  return action_text() + " 9 1 2 2 18 5.0 0.5 2.0 -1 80 3 260 0.1 0.2 1.0 2 1.0 0.25  3 2 4 1  3 6 4 2";
}
std::string missile_text() { return combat_text() + " 1 2 3 4 5 0.5"; }

std::vector<uint8_t> write_record(const KVO_Master_Static_Object& m) {
  // The parameter is the base class, yet the bytes are those of the derived class, because write
  // is dispatched on the object's real type. The first byte written is the type code.
  KVO_Memory_Writer w;
  m.write(w);
  return w.bytes;
}
std::vector<uint8_t> write_compact(const KVO_Master_Static_Object& m) {
  KVO_Memory_Writer w;
  m.write_compact(w);
  return w.bytes;
}

template <class T>
void round_trip(const std::string& text, uint8_t code, size_t size) {
  Tables t;
  KVO_Text_Scanner in(text);
  // Id 31 matches the filled task list and the slot used for the civilisation's table further
  // down; another id would change what the later steps find.
  T from_text(in, t.refs, 31);
  ASSERT_TRUE(from_text.text_ok()) << int(code);
  EXPECT_TRUE(in.at_end()) << int(code) << ": the whole line is read";
  const std::vector<uint8_t> first = write_record(from_text);
  EXPECT_EQ(first.size(), size) << int(code);
  EXPECT_EQ(first[0], code);
  // The constructors start after the type code, as a loader has already used that byte to pick the
  // class. Hence the + 1 here and size() - 1 as the expected end position.
  KVO_Memory_Reader r(first.data() + 1, first.size() - 1);
  T from_record(r, t.refs);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.position(), first.size() - 1) << int(code);
  EXPECT_EQ(write_record(from_record), first) << int(code);
  std::unique_ptr<KVO_Master_Static_Object> copy(from_record.clone());
  EXPECT_EQ(copy->type_code, code);
  // A ghost keeps the draw kind of its record; cloned or restored it draws as remembered.
  if (code == 25) {
    EXPECT_EQ(from_record.draw_kind, 0);
    EXPECT_EQ(copy->draw_kind, 3);
    // Put back to 0 so that the byte comparison below sees the same draw kind as the record; the
    // change to 3 has just been checked.
    copy->draw_kind = 0;
  }
  EXPECT_EQ(write_record(*copy), first) << int(code) << ": a clone writes the same record";
  // The compact record, completed from the civilisation's table.
  Master_Table civ(40);
  // The slot owns its clone. It is the one entry in the table, so the fields a compact record
  // leaves out can come from nowhere else.
  civ[31].reset(from_record.clone());
  const std::vector<uint8_t> compact = write_compact(from_record);
  KVO_Memory_Reader cr(compact.data() + 1, compact.size() - 1);
  T from_compact(cr, civ, 0, 0);
  EXPECT_EQ(cr.position(), compact.size() - 1) << int(code);
  if (code == 25) {
    EXPECT_EQ(from_compact.draw_kind, 3);
    from_compact.draw_kind = 0;
  }
  EXPECT_EQ(write_compact(from_compact), compact) << int(code);
  // Comparing compact bytes proves the fields that were stored; comparing the full record as well
  // proves that the fields left out were filled in from the table.
  EXPECT_EQ(write_record(from_compact), first) << int(code) << ": completed from the civilisation";
  // Cut short: the reader notices.
  KVO_Memory_Reader short_r(first.data() + 1, first.size() / 2);
  // Half the bytes are offered, 91 of 183 for the static class. Construction must still finish and
  // leave the failure in the reader's ok(), which the caller has to ask for.
  T broken(short_r, t.refs);
  EXPECT_FALSE(short_r.ok());
}

// Record sizes of the test lines: the static record (two damage sprites of 5 bytes, the name
// "Soldier" and no second name) and each class's part.
constexpr size_t STATIC_SIZE = 183, ANIMATED = 4, MOVING = 37, ACTION = 20, COMBAT = 78, MISSILE = 9;

TEST(Master_Records, EveryEngineClassRoundTrips) {
  // The expected totals grow from 183 to 187, 187, 224, 244, 322 and 331. Codes 20 and 25 share a
  // size because a ghost's record adds nothing to the animated one. The combat part counts two
  // armours and two attacks of 4 bytes each, so changing the lists in combat_text changes COMBAT.
  round_trip<KVO_Master_Static_Object>(static_text(), 10, STATIC_SIZE);
  round_trip<KVO_Master_Animated_Object>(animated_text(), 20, STATIC_SIZE + ANIMATED);
  round_trip<KVO_Master_Doppleganger_Object>(animated_text(), 25, STATIC_SIZE + ANIMATED);
  round_trip<KVO_Master_Moving_Object>(moving_text(), 30, STATIC_SIZE + ANIMATED + MOVING);
  round_trip<KVO_Master_Action_Object>(action_text(), 40, STATIC_SIZE + ANIMATED + MOVING + ACTION);
  round_trip<KVO_Master_Combat_Object>(combat_text(), 50, STATIC_SIZE + ANIMATED + MOVING + ACTION + COMBAT);
  round_trip<KVO_Master_Missile_Object>(missile_text(), 60,
                                        STATIC_SIZE + ANIMATED + MOVING + ACTION + COMBAT + MISSILE);
}

TEST(Master_Records, GoldenOffsetsOfTheStaticRecord) {
  Tables t;
  const std::string in_text = static_text();
  KVO_Text_Scanner in(in_text);
  KVO_Master_Static_Object m(in, t.refs, 31);
  ASSERT_TRUE(m.text_ok());
  const std::vector<uint8_t> b = write_record(m);
  // Low byte first, and the cast makes the result signed, so bytes FF FF read as -1.
  auto i16 = [&](size_t at) { return int16_t(b[at] | (b[at + 1] << 8)); };
  EXPECT_EQ(i16(1), 8) << "name length with its zero";
  EXPECT_EQ(i16(3), 31) << "id";
  EXPECT_EQ(i16(11), 1) << "standing sprite";
  // Field 12: the creation and damage sounds, after the radii and height.
  EXPECT_EQ(i16(39), 1) << "creation sound";
  EXPECT_EQ(i16(41), 4) << "damage sound (read last in the text line)";
  // Field 36: damage sprites, the flag twice.
  const size_t dmg = 149;
  EXPECT_EQ(b[dmg], 2) << "damage sprite count";
  EXPECT_EQ(i16(dmg + 1), 5);
  EXPECT_EQ(b[dmg + 3], 50) << "percent";
  // Percent and flag can be seen as one 16-bit value, 50 + 1 * 256 = 306, followed by the flag as
  // a byte of its own. That makes 5 bytes per damage sprite, so after the count and two entries
  // the next field starts at dmg + 11 = 160.
  EXPECT_EQ(b[dmg + 4], 1) << "flag in the high byte";
  EXPECT_EQ(b[dmg + 5], 1) << "and the flag again";
  // Field 37: the selection and dying sounds, after the damage sprites.
  EXPECT_EQ(i16(dmg + 11), 2);
  EXPECT_EQ(i16(dmg + 13), 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[dmg + 17])), "Soldier");
  EXPECT_EQ(i16(dmg + 25), 0) << "no second name";
  // Fixed up after the text line.
  EXPECT_EQ(m.terrain_restriction, 4) << "low 8 bits of 260";
  // The line gives outline 0.0 1.5 0.0 with radii 0.25 and 0.5 and height 2.0: zeros are replaced,
  // while the 1.5 is kept although it differs from the y radius.
  EXPECT_FLOAT_EQ(m.outline_x, 0.25f) << "0 takes the radius";
  EXPECT_FLOAT_EQ(m.outline_y, 1.5f);
  EXPECT_FLOAT_EQ(m.outline_height, 2.0f) << "0 takes the height";
  EXPECT_EQ(m.value_b, 300 & 255);
  // The line's last number, 4294967295, has all 32 bits set and would not fit a signed 32-bit
  // value.
  EXPECT_EQ(m.flags, 0xFFFFFFFFu);
  // Both start as the prototype's own id; copy_from is what later makes them differ, see
  // CopiesAndUpgrades.
  EXPECT_EQ(m.base_id, 31);
  EXPECT_EQ(m.enable_key, 31);
  EXPECT_TRUE(m.second_name.empty());
  const std::string lower_text = static_text("Archer", "none");
  KVO_Text_Scanner lower(lower_text);
  KVO_Master_Static_Object n(lower, t.refs, 3);
  // The comparison is case-sensitive: "None" gives an empty second name, while "none" is kept as a
  // real one.
  EXPECT_EQ(n.second_name, "none") << "only \"None\" means none";
}

TEST(Master_Records, CombatGoldenOffsets) {
  Tables t;
  const std::string in_text = combat_text();
  KVO_Text_Scanner in(in_text);
  KVO_Master_Combat_Object m(in, t.refs, 31);
  ASSERT_TRUE(m.text_ok());
  const std::vector<uint8_t> b = write_record(m);
  // 183 + 4 + 37 + 20 = 244, where the combat part begins: base armour at 244, attack count at
  // 246, two 4-byte entries, and so the armour count at 256.
  const size_t at = STATIC_SIZE + ANIMATED + MOVING + ACTION;
  auto i16 = [&](size_t o) { return int16_t(b[o] | (b[o + 1] << 8)); };
  EXPECT_EQ(i16(at), 1) << "base armour";
  // The text line gives armours before attacks and the record has them the other way round, so the
  // two readers cannot share one order.
  EXPECT_EQ(i16(at + 2), 2) << "attacks first";
  EXPECT_EQ(i16(at + 4), 3);
  EXPECT_EQ(i16(at + 6), 6);
  EXPECT_EQ(i16(at + 12), 2) << "then armours";
  EXPECT_EQ(i16(at + 14), 3);
  EXPECT_EQ(i16(at + 16), 2);
  EXPECT_EQ(m.value_r, 4) << "low 8 bits of 260";
  EXPECT_EQ(m.displayed_armour, 1) << "armours {3, 2}, {4, 1}";
  EXPECT_EQ(m.displayed_attack, 6) << "attacks {3, 6}, {4, 2}";
  // The compact combat record carries the max range twice; the second is kept.
  const std::vector<uint8_t> c = write_compact(m);
  std::vector<uint8_t> edited = c;
  // Counted from the end, so the offset holds as long as what follows the second range stays 8
  // bytes long. Only this copy is changed: a reader that kept the first one would still return the
  // old range.
  const size_t second_range = c.size() - 12;
  const float f = 9.5f;
  // Copied bytewise because the offset need not be aligned for a float.
  std::memcpy(&edited[second_range], &f, 4);
  Master_Table civ(40);
  civ[31].reset(m.clone());
  KVO_Memory_Reader r(edited.data() + 1, edited.size() - 1);
  KVO_Master_Combat_Object back(r, civ, 0, 0);
  EXPECT_FLOAT_EQ(back.max_range, 9.5f);
}

TEST(Master_Rules, DisplayedValues) {
  struct Case {
    const char* lists;   // armour count, attack count, then the entries
    int16_t base_armour;
    int16_t armour, attack;
  };
  const Case cases[] = {{"2 2  3 2 4 1  3 6 4 2", 0, 1, 6},
                        {"1 2  3 2  4 0 6 5", 0, 2, 5},
                        {"0 1  6 5", 3, 3, 5}};
  Tables t;
  for (const Case& c : cases) {
    std::istringstream lists(c.lists);
    int ac, tc;
    // The counts belong in the middle of the line and the entries at its end, so they are split
    // here and the unread remainder is appended last.
    lists >> ac >> tc;
    std::string rest;
    std::getline(lists, rest);
    std::ostringstream line;
    line << action_text() << " 9 " << c.base_armour << ' ' << ac << ' ' << tc
         << " 18 5.0 0.5 2.0 -1 80 3 4 0.1 0.2 1.0 2 1.0 0.25 " << rest;
    const std::string text = line.str();
    KVO_Text_Scanner in(text);
    KVO_Master_Combat_Object m(in, t.refs, 31);
    ASSERT_TRUE(m.text_ok()) << c.lists;
    // In the first case armours {3, 2}, {4, 1} show 1, in the second the lone {3, 2} shows 2, and
    // in the third, with no armours, the base armour 3 shows.
    EXPECT_EQ(m.displayed_armour, c.armour) << c.lists;
    // In the second case the attacks are {4, 0}, {6, 5}: the zero entry is passed over and 5 is
    // shown.
    EXPECT_EQ(m.displayed_attack, c.attack) << c.lists;
  }
}

TEST(Master_Rules, ArmourRule) {
  KVO_Master_Combat_Object defender, attacker, weak, none;
  defender.base_armour = 1;
  defender.armours = {{3, 4}};
  attacker.attacks = {{3, 6}, {4, 2}};
  weak.attacks = {{3, 3}};
  // Class 3 gives 6 - 4 = 2. The defender has no armour of class 4, so base armour stands in: 2 -
  // 1 = 1. Together 3.
  EXPECT_EQ(defender.get_damage_from(attacker), 3);
  // 3 - 4 is below zero, but a hit costs at least 1; the same minimum holds for an attacker with
  // no attacks at all.
  EXPECT_EQ(defender.get_damage_from(weak), 1);
  EXPECT_EQ(defender.get_damage_from(none), 1);
  KVO_Master_Static_Object building;
  // A static prototype has no armour list to subtract, so the attacks simply add up: 6 + 2 = 8.
  EXPECT_EQ(building.get_damage_from(attacker), 8) << "the sum of the attacks";
}

TEST(Master_Rules, Attributes) {
  KVO_Master_Combat_Object m;
  m.hit_points = 7;
  m.line_of_sight = 7;
  m.multiply_attribute(1.5f, 0);
  m.multiply_attribute(1.5f, 1);
  // 7 * 1.5 = 10.5 is rounded up to a whole number of hit points, while line of sight is a float
  // and keeps the 10.5.
  EXPECT_EQ(m.hit_points, 11);
  EXPECT_FLOAT_EQ(m.line_of_sight, 10.5f);
  m.armours = {{1, 1}, {0, 9}, {2, 3}};
  // The value packs two bytes: 2 in the high one and 5 in the low one. Set reads the high byte as
  // a position, add reads it as a class. Set replaces the 3 with 5, and the add that follows gives
  // 5 + 5 = 10.
  m.set_attribute(float(0x0205), 8);
  EXPECT_EQ(m.armours[2].second, 5) << "position 2, whatever its class";
  m.add_attribute(float(0x0205), 8);
  EXPECT_EQ(m.armours[2].second, 10) << "the entry of class 2";
  // The high byte is 9 and there are three entries, so the call is ignored and the list does not
  // grow.
  m.set_attribute(float(0x0905), 8);   // a position past the count
  EXPECT_EQ(m.armours.size(), 3u);
  m.work_rate = 2;
  m.multiply_attribute(1.5f, 13);
  EXPECT_FLOAT_EQ(m.work_rate, 3.0f);
  // Nothing here assigns effective_work_rate, so the 3.0 shows that changing attribute 13 updates
  // both rates.
  EXPECT_FLOAT_EQ(m.effective_work_rate, 3.0f);
  m.terrain_damage_table = 4;
  m.add_attribute(9.7f, 18);
  // 9.7 loses its fraction and replaces the old 4; a real addition would have given 13.
  EXPECT_EQ(m.terrain_damage_table, 9) << "add sets value P";
  m.storage[0].amount = 100;
  m.multiply_attribute(0.333f, 21);
  // 100 * 0.333 = 33.3, and the amount is brought to a whole number although it is held as a
  // float.
  EXPECT_FLOAT_EQ(m.storage[0].amount, 33.0f);
  m.set_attribute(50, 99);   // unknown: nothing
  KVO_Master_Missile_Object missile;
  missile.add_attribute(7.9f, 19);
  EXPECT_EQ(missile.missile_values[1], 7);
}

TEST(Master_Rules, Turning) {
  Tables t;
  const std::string in_text = moving_text();
  KVO_Text_Scanner in(in_text);
  KVO_Master_Moving_Object m(in, t.refs, 31);
  ASSERT_TRUE(m.text_ok());
  // The line's rotation time of 0.1 times the sprite's 8 facets gives 0.8 for a full turn, and the
  // rate is a full circle, 2 pi, divided by that.
  EXPECT_FLOAT_EQ(m.turn_period, 0.8f);
  EXPECT_FLOAT_EQ(m.turn_rate, 6.2831855f / 0.8f);
  EXPECT_FLOAT_EQ(m.max_turn_rate, m.turn_rate);
  // Radius 0 is refused with a 0 result, since the rate is found by dividing by the circle's
  // length.
  EXPECT_EQ(m.set_turn_radius(0, 1), 0);
  EXPECT_EQ(m.set_turn_radius(2, 4), 1);
  // Radius 2 makes a circle of 2 * 2 pi; at 4 per unit of time it takes pi, so the limit is 2 pi /
  // pi = 2.
  EXPECT_FLOAT_EQ(m.max_turn_rate, 6.2831855f / (2 * 6.2831855f / 4));
  m.rotation_time = 0;
  EXPECT_EQ(m.setup_turning(), 0);
  // With no rotation time there is nothing to divide by: setup_turning returns 0 and the largest
  // float stands for turning at once. A static prototype reports the same rate.
  EXPECT_EQ(m.turn_rate, LARGEST_FLOAT);
  KVO_Master_Static_Object s;
  EXPECT_EQ(s.get_turn_rate(), LARGEST_FLOAT);
  EXPECT_EQ(s.get_speed(), 0.0f);
}

TEST(Master_Rules, ActingTakesItsTaskList) {
  Tables t;
  const std::string in_text = action_text();
  KVO_Text_Scanner in(in_text);
  KVO_Master_Action_Object m(in, t.refs, 31);
  ASSERT_TRUE(m.text_ok());
  // The list is found by the prototype's id and shared, not copied; the table stays its owner.
  EXPECT_EQ(m.task_list, t.tasks[31].get());
  EXPECT_EQ(m.default_task, 2);
  EXPECT_EQ(m.get_task(2), t.tasks[31]->tasks[2].get());
  // Three tasks have indices 0 to 2. An index at the count or below zero gives null instead of
  // reading outside the list.
  EXPECT_EQ(m.get_task(3), nullptr);
  EXPECT_EQ(m.get_task(-1), nullptr);
  const std::string other_text = action_text();
  KVO_Text_Scanner other(other_text);
  KVO_Master_Action_Object no_list(other, t.refs, 5);
  EXPECT_EQ(no_list.default_task, -1);
}

TEST(Master_Rules, CopiesAndUpgrades) {
  Tables t;
  const std::string in_a_text = static_text("Scout");
  KVO_Text_Scanner in_a(in_a_text);
  KVO_Master_Static_Object a(in_a, t.refs, 4);
  const std::string in_b_text = static_text("Knight", "Horse");
  KVO_Text_Scanner in_b(in_b_text);
  KVO_Master_Static_Object b(in_b, t.refs, 9);
  a.available = 1;
  a.availability_lock = 1;
  a.unit_class = 12;
  b.hit_points = 99;
  // The target keeps its id, class, availability and lock and takes the rest of what is checked
  // here from b. base_id becomes 9, so a still tells which prototype it now stands for.
  a.copy_from(b);
  EXPECT_EQ(a.id, 4);
  EXPECT_EQ(a.unit_class, 12);
  EXPECT_EQ(a.available, 1);
  EXPECT_EQ(a.availability_lock, 1);
  EXPECT_EQ(a.hit_points, 99);
  EXPECT_EQ(a.name, "Knight");
  EXPECT_EQ(a.base_id, 9);
  // copy_from also writes to its source: b notes the id of the prototype that took its values and
  // gets value_d set. The argument is therefore not const.
  EXPECT_EQ(b.enable_key, 4);
  EXPECT_EQ(b.value_d, 1);
  KVO_Master_Static_Object copy(b);
  EXPECT_EQ(copy.base_id, 9);
  // The copy constructor does not carry over the 4 that copy_from left in b; the key goes back to
  // the copy's own id.
  EXPECT_EQ(copy.enable_key, 9);
  a.set_available(0);
  EXPECT_EQ(a.available, 1) << "locked";
  // Text numbers.
  KVO_Master_Static_Object house;
  house.unit_class = 58;
  house.name_string_id = 10;
  house.standing_sprite = t.sprites[3].get();   // named with a trailing "3"
  // For class 58 the sprite name's digit 3 counts as 2, each name id spans 6 numbers, and so 2 +
  // 60 + 69994 = 70056. Class 1 returns the plain id 10.
  EXPECT_EQ(house.get_name_string_id(-1), 2 + 6 * 10 + 69994);
  house.unit_class = 1;
  EXPECT_EQ(house.get_name_string_id(-1), 10);
}

TEST(Master_Records, BadTextLines) {
  Tables t;
  struct Case {
    const char* what;
    std::string line;
  };
  std::string bad_sprite = static_text();
  // 40 lies past the ten sprites. If static_text changes and the pattern is no longer found,
  // replace throws std::out_of_range, so the two have to be edited together.
  bad_sprite.replace(bad_sprite.find(" 1 2 3 4 1 7 "), 13, " 1 2 3 40 1 7 ");
  std::string bad_sound = static_text();
  bad_sound.replace(bad_sound.find(" 2 3 4 5 4 1 2 3 "), 18, " 2 3 4 5 44 1 2 3 ");
  const Case cases[] = {{"cut short", static_text().substr(0, 60)},
                        {"a sprite past the table", bad_sprite},
                        {"a sound past the table", bad_sound},
                        {"a word for a number", "Soldier None x"}};
  for (const Case& c : cases) {
    KVO_Text_Scanner in(c.line);
    KVO_Master_Static_Object m(in, t.refs, 1);
    EXPECT_FALSE(m.text_ok()) << c.what;
  }
}

// A world of 6 x 4 tiles of terrain 0 with one restriction row that allows terrains 0 and 1.
struct Placement : ::testing::Test {
  // Declared before player, which is given its address; members are built in this order and
  // destroyed in reverse.
  KVO_Game_World world;
  KVO_Player player{&world, 1};
  KVO_Master_Static_Object m;
  void SetUp() override {
    world.map = std::make_unique<KVO_Map>(&world);
    world.map->new_map(6, 4);
    // The outer index is the restriction, the inner one the terrain. The one row has two entries,
    // so terrain 2 and above, and restriction 1 and above, have no factor.
    world.restriction_factors = {{1.0f, 1.0f}};
    m.x_radius = m.y_radius = 0.5f;
    m.height = 1;
  }
  int32_t at(float x, float y, int check_objects = 1) {
    Placement_Query q;
    q.player = &player;
    q.x = x;
    q.y = y;
    q.check_objects = check_objects;
    q.check_elevation = 1;
    return m.check_placement(q);
  }
};

TEST_F(Placement, Codes) {
  // The half-tile radius makes the footprint's edges land on the border: 0.5 - 0.5 = 0 still fits,
  // 0.4 - 0.5 is outside. On the far side 5.5 + 0.5 = 6 fits and 5.6 + 0.5 does not.
  EXPECT_EQ(at(0.5f, 0.5f), PLACE_FREE);
  EXPECT_EQ(at(0.4f, 0.5f), PLACE_OFF_MAP);
  EXPECT_EQ(at(5.5f, 3.5f), PLACE_FREE);
  EXPECT_EQ(at(5.6f, 3.5f), PLACE_OFF_MAP);
  world.map->get_tile(2, 1)->terrain = 1;
  EXPECT_EQ(at(2.5f, 1.5f), PLACE_FREE);
  // A terrain past the restriction's row reads factor 0, never past the row.
  world.map->get_tile(2, 1)->terrain = 40;
  EXPECT_EQ(at(2.5f, 1.5f), PLACE_TERRAIN);
  world.map->get_tile(2, 1)->terrain = 0;
  m.terrain_restriction = 3;   // no such row
  EXPECT_EQ(at(2.5f, 1.5f), PLACE_TERRAIN);
  m.terrain_restriction = 0;
  // -1 marks an unused slot. The tile has terrain 0 and the rule names 5, so it fails; with both
  // slots at -1 the rule is off.
  m.footprint_terrain = {5, -1};
  EXPECT_EQ(at(2.5f, 1.5f), PLACE_TERRAIN_RULE);
  m.footprint_terrain = {-1, -1};
  m.adjacent_terrain = {1, -1};
  EXPECT_EQ(at(2.5f, 1.5f), PLACE_TERRAIN_RULE);
  world.map->get_tile(3, 1)->terrain = 1;
  EXPECT_EQ(at(2.5f, 1.5f), PLACE_FREE) << "the column after touches terrain 1";
  m.adjacent_terrain = {-1, -1};
  // Turned on for this check and off again afterwards. The raised tile (2, 0) borders the
  // footprint's tile (2, 1), which is enough for the shape to be refused.
  m.elevation_mode = 2;
  world.map->get_tile(2, 0)->elevation = 2;
  world.map->set_elevation_rect(0, 0, 5, 3, 0, 0, 0);
  EXPECT_EQ(at(2.5f, 1.5f), PLACE_SHAPE);
  m.elevation_mode = 0;
  Placement_Query q;
  q.player = &player;
  q.x = 2.5f;
  q.y = 1.5f;
  q.must_be_explored = 1;
  EXPECT_EQ(m.check_placement(q), PLACE_UNEXPLORED);
  // Nothing has been explored, so the query first fails; the same query passes once the player's
  // flag is set, as check_placement reads the player at each call.
  player.explore_all = 1;
  EXPECT_EQ(m.check_placement(q), PLACE_FREE);
}

TEST_F(Placement, ObjectsInTheWay) {
  KVO_Master_Static_Object rock;
  rock.x_radius = rock.y_radius = 0.5f;
  rock.height = 1;
  KVO_Static_Object o;
  o.id = 77;
  o.master = &rock;
  o.x = 3.2f;
  o.y = 2.5f;
  // The new object would cover x 2.0 to 3.0 and the rock covers 2.7 to 3.7, so they overlap by
  // 0.3. The rock is listed on tile (3, 2), outside the footprint, which means the search has to
  // look at neighbouring tiles too.
  world.map->add_tile_object(world.map->get_tile(3, 2), &o);
  int32_t blocker = -1;
  Placement_Query q;
  q.player = &player;
  q.x = 2.5f;
  q.y = 2.5f;
  q.check_objects = 1;
  q.blocking_id = &blocker;
  EXPECT_EQ(m.check_placement(q), PLACE_BLOCKED);
  EXPECT_EQ(blocker, 77);
  q.ignore = &o;
  EXPECT_EQ(m.check_placement(q), PLACE_FREE);
  q.ignore = nullptr;
  // The pass flag belongs to the prototype and lets others be placed over its objects. It is
  // cleared again so that the next check depends on the object's state alone.
  rock.placement_pass = 1;
  EXPECT_EQ(m.check_placement(q), PLACE_FREE);
  rock.placement_pass = 0;
  o.state = 7;
  EXPECT_EQ(m.check_placement(q), PLACE_FREE);
  EXPECT_EQ(at(2.5f, 2.5f, 0), PLACE_FREE) << "without the object check";
}

TEST(Master_Objects, MakeObjectAsksThePoolFirst) {
  KVO_Game_World world;
  KVO_Player player(&world, 1);
  std::vector<int> made;
  // The factory is a global function object, and this one holds made by reference, so it has to be
  // replaced before the test returns.
  kvo_object_factory() = [&](int code, KVO_Master_Static_Object* m, KVO_Player* p, float x, float y, float z) {
    made.push_back(code);
    auto* o = new KVO_Static_Object();
    o->reinitialize(m, p, x, y, z);
    return o;
  };
  KVO_Master_Combat_Object arrow;
  arrow.recycle_flag = 1;
  auto* pooled = new KVO_Static_Object();
  // The pool is keyed by type code, 50 for a combat prototype.
  world.pool_object(50, pooled);
  EXPECT_EQ(arrow.make_object(&player, 1, 2, 0), pooled);
  EXPECT_EQ(pooled->master, &arrow);
  EXPECT_FLOAT_EQ(pooled->y, 2.0f);
  // The first call emptied the pool, so this one falls through to the factory, which is told code
  // 50.
  std::unique_ptr<KVO_Static_Object> fresh(arrow.make_object(&player, 1, 2, 0));
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0], 50);
  // An object taken from the pool belongs to the caller, just like a fresh one.
  delete pooled;
  KVO_Master_Moving_Object walker;
  std::unique_ptr<KVO_Static_Object> w(walker.make_object(&player, 0, 0, 0));
  EXPECT_EQ(made.back(), 30);
  kvo_object_factory() = nullptr;
  // Without a factory make_object returns null, so callers have to check the result.
  EXPECT_EQ(walker.make_object(&player, 0, 0, 0), nullptr);
  // The engine's own factory is put back for the tests that run after this one in the same
  // process.
  kvo_object_factory() = kvo_make_object;
}

}  // namespace
