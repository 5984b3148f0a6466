// Player records: both saved halves of every player kind round-trip to the same bytes,
// older records get their defaults, scenario records by version, team diplomacy, and the
// bounds on lengths and counts read from files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "world/kvo_victory_conditions.h"
#include "world/tests/player_test_world.h"

namespace {

using player_test::World;
using cs = compressed_stream;

struct Records : World {
  void SetUp() override {
    // The base fixture builds the world that make_players then fills, so it has to run first.
    World::SetUp();
    make_players(2);
  }
  // The player saved whole: both halves, then the victory conditions.
  void save(int h, const KVO_Player& p) {
    // The order is the file format: load takes the first half through create_saved_player and the
    // rest through resolve_loaded, so these calls cannot be swapped.
    p.write(h);
    p.write_masters(h);
    p.write_victory_conditions(h);
  }
  // As the world reads a saved player: by its type byte, then the second half at once.
  std::unique_ptr<KVO_Player> load(int h, int16_t number) {
    std::unique_ptr<KVO_Player> p(world->create_saved_player(h, number));
    // A function that returns a value cannot use ASSERT, so a failed load is recorded here and the
    // null is passed over by the next line.
    EXPECT_TRUE(p);
    if (p) p->resolve_loaded(h);
    return p;
  }
  void round_trip(int n) {
    // Uncompressed, so a difference shows where it lies.
    compression_enabled = 0;
    const auto first = written("a" + std::to_string(n), [&](int h) { save(h, player(n)); });
    std::unique_ptr<KVO_Player> back;
    ASSERT_TRUE(read_back("a" + std::to_string(n), [&](int h) { back = load(h, int16_t(n)); }));
    const auto second = written("b" + std::to_string(n), [&](int h) { save(h, *back); });
    compression_enabled = 1;
    // Sizes are compared first because std::mismatch with three iterators would run past the end
    // of a shorter second buffer.
    ASSERT_EQ(first.size(), second.size()) << "player " << n;
    const auto at = std::mismatch(first.begin(), first.end(), second.begin());
    EXPECT_TRUE(at.first == first.end()) << "player " << n << " differs at byte " << (at.first - first.begin());
  }
};

TEST_F(Records, EveryPlayerKindRoundTrips) {
  // Give each player something of every part: objects, a selection, offers, history, scores.
  auto* home = make(1, 109, 12, 12);
  make(1, 83, 14, 12);
  player(1).select_object(home, 0);
  player(1).offers[2].text = "peace";
  player(1).offers[2].sequence = 3;
  player(1).history->add_sample(0, 5, 6);
  player(1).history->add_event(4, 1, 2, 3);
  player(1).victory->add_score_attribute(1, 2, 0, 10, 5);
  player(1).victory->add_score_attribute(2, 3, 1, 10, 5);
  player(1).victory->add_capture(0, home, 0);
  player(1).set_color(3);
  player(1).visible_map->reveal_circle(12, 12, 4, false, false);
  make(0, 70, 30, 30);
  auto* gaia = static_cast<VORSK_Gaia*>(world->players[0].get());
  gaia->timer = 12.5f;
  gaia->table_l[7] = 9;
  // Player 0 goes through the gaia class, player 1 carries the parts filled above, and player 2
  // has been left as made, so its nearly empty lists are covered too.
  for (int n : {0, 1, 2}) round_trip(n);
}

TEST_F(Records, AComputerPlayerCarriesItsAiWord) {
  make_players(2, true);
  // Without this check the test could pass on a player with no AI, and the AI part of the record
  // would go unread.
  ASSERT_TRUE(player(1).ai);
  round_trip(1);
}

TEST_F(Records, OldRecordsGetTheNewAttributesDefaults) {
  // Fifty fewer than the 200 a loaded player has. The value 2.0 differs from the defaults checked
  // below, so index 149 is seen to come from the file and 150 from the defaults.
  player(1).attributes.assign(150, 2.0f);
  written("old", [&](int h) { save(h, player(1)); });
  std::unique_ptr<KVO_Player> back;
  ASSERT_TRUE(read_back("old", [&](int h) { back = load(h, 1); }));
  ASSERT_EQ(back->attributes.size(), 200u);
  EXPECT_EQ(back->attributes[149], 2.0f);
  EXPECT_EQ(back->attributes[150], 0.0f);
  EXPECT_EQ(back->attributes[189], 1.0f);
  EXPECT_EQ(back->attributes[190], 1.0f);
  EXPECT_EQ(back->attributes[191], 20.0f);
}

TEST_F(Records, NoSelectionEndsWithTheCountAndAMarker) {
  const auto bytes = written("first", [&](int h) {
    compression_enabled = 0;
    // The qualified call skips the derived class's write, which leaves the selection at the end of
    // the bytes: a 32-bit count of 0, then marker 11.
    player(2).KVO_Player::write(h);
  });
  compression_enabled = 1;
  ASSERT_GE(bytes.size(), 5u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 5, bytes.end()), (std::vector<uint8_t>{0, 0, 0, 0, 11}));
}

// Saves player n uncompressed, lets edit change the bytes and reads the player back.
std::unique_ptr<KVO_Player> edited(Records& r, int n, const std::function<void(std::vector<uint8_t>&)>& edit) {
  // The edits search for plain byte patterns, so compression stays off until the player has been
  // read back as well.
  compression_enabled = 0;
  auto bytes = r.written("edited", [&](int h) { r.save(h, r.player(n)); });
  // The edit may change the length, not just the values, which is why the file is then written
  // anew from the whole buffer.
  edit(bytes);
  FILE* f = std::fopen(r.path("edited").c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  std::unique_ptr<KVO_Player> back;
  const bool ok = r.read_back("edited", [&](int h) { back = r.load(h, int16_t(n)); });
  compression_enabled = 1;
  EXPECT_TRUE(ok);
  return back;
}

size_t find(const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& pattern) {
  auto it = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
  // Returns the first match, so a pattern has to be long enough to occur nowhere earlier; callers
  // check for npos before they use the position.
  return it == bytes.end() ? std::string::npos : size_t(it - bytes.begin());
}

TEST_F(Records, ABadColourIdFallsBackToTableZero) {
  player(1).set_color(3);
  auto back = edited(*this, 1, [](std::vector<uint8_t>& bytes) {
    // Marker, colour id, marker, then the path-request limits 6 and 10.
    const size_t at = find(bytes, {11, 3, 11, 6, 0, 0, 0, 10, 0, 0, 0});
    ASSERT_NE(at, std::string::npos);
    // at is the marker, so at + 1 is the colour id. 3 becomes 77, and the loader must replace it
    // with 0 rather than look it up.
    bytes[at + 1] = 77;
  });
  ASSERT_TRUE(back);
  EXPECT_EQ(back->get_color_id(), 0);
}

TEST_F(Records, ALongOfferTextKeepsNinetyNineCharacters) {
  player(1).offers[2].text = "zzzzz";
  auto back = edited(*this, 1, [](std::vector<uint8_t>& bytes) {
    const size_t at = find(bytes, {5, 'z', 'z', 'z', 'z', 'z'});
    ASSERT_NE(at, std::string::npos);
    // The length is one byte, so 255 is the longest a file can claim. The 250 inserted letters and
    // the 5 already there make exactly 255.
    bytes[at] = 255;
    bytes.insert(bytes.begin() + std::ptrdiff_t(at + 1), 250, 'z');
  });
  ASSERT_TRUE(back);
  EXPECT_EQ(static_cast<VORSK_Player&>(*back).offers[2].text, std::string(99, 'z'));
  // Keeping 99 characters must not mean reading 99: the other 156 have to be consumed too, or the
  // next offer would start inside the text.
  EXPECT_EQ(static_cast<VORSK_Player&>(*back).offers[3].sequence, 0) << "the records after it read in step";
}

TEST_F(Records, UnknownPrototypeCodeLeavesTheEntryEmpty) {
  // A second half by hand: two prototypes, the second of an unknown kind.
  written("masters", [&](int h) {
    cs::write_u8(h, 11);
    // A count of 2, then one 32-bit presence value per entry: 0 for entry 0, which has no record,
    // and 1 for entry 1, whose record follows between the 22 and 33 bytes.
    cs::write_i32(h, 2);
    cs::write_i32(h, 0);
    cs::write_i32(h, 1);
    cs::write_u8(h, 11);
    cs::write_u8(h, 22);
    // No body follows the code, since a reader that does not know the kind cannot know its length.
    // It has to go on with the 33.
    cs::write_u8(h, 99);
    cs::write_u8(h, 33);
    cs::write_u8(h, 11);
    KVO_Stream_Writer out(h);
    player(1).visible_map->write(out);
    player(1).location_lists->write(out);
    for (int i = 0; i < 3; ++i) {
      cs::write_u8(h, 11);
      cs::write_i32(h, 64);   // an empty object list: capacity, grow step, the end byte
      cs::write_i32(h, 64);
      cs::write_u8(h, 0);
    }
    cs::write_u8(h, 11);
  });
  // The unknown kind is no failure: read_masters still succeeds and everything after the
  // prototypes is read in step.
  read_back("masters", [&](int h) { EXPECT_TRUE(player(1).read_masters(h)); });
  EXPECT_EQ(player(1).get_master(1), nullptr);
  EXPECT_EQ(player(1).masters.size(), 700u) << "as long as the civilisation's table";
}

// A scenario record of a version, written field by field.
void scenario_record(int h, float version, int16_t stance_count) {
  // Four bytes: "Ann" and its closing zero.
  cs::write_i16(h, 4);
  cs::write(h, "Ann", 4);
  cs::write_f32(h, 7);
  cs::write_f32(h, 8);
  cs::write_i16(h, 7);
  cs::write_i16(h, 8);
  if (version > 1.0f) cs::write_u8(h, 1);
  if (version <= 1.06f)
    for (int i = 0; i < 29; ++i) cs::write_f32(h, float(i));
  cs::write_i16(h, stance_count);
  // Entry 2 alone gets stance 0, so a test can tell from player 2's diplomacy whether the list was
  // applied.
  for (int16_t i = 0; i < stance_count; ++i) cs::write_u8(h, i == 2 ? 0 : 3);
  if (version >= 1.08f)
    for (int i = 0; i < 9; ++i) cs::write_i32(h, 40 + i);
  if (version >= 1.13f) cs::write_i32(h, 5);
  if (version >= 1.09f) cs::write_f32(h, 2.0f);
  cs::write_i32(h, 0);
  cs::write_u8(h, 0);
  if (version >= 1.09f)
    for (int i = 0; i < 4; ++i) cs::write_i32(h, i == 3 ? -1 : 0);
}

TEST_F(Records, ScenarioRecordsByVersion) {
  struct Case {
    float version;
    bool attributes, relations, colour;
  } cases[] = {{1.05f, true, false, false}, {1.06f, true, false, false}, {1.08f, false, true, false},
               {1.13f, false, true, true}};
  for (const Case& c : cases) {
    // New players for each version, so values read in the previous round cannot satisfy this one's
    // checks.
    make_players(2);
    KVO_Player& p = player(1);
    p.has_name = false;
    // Colour 1 is what must remain when the version stores none; the record writes 5 from 1.13 on.
    p.set_color(1);
    written("scenario", [&](int h) { scenario_record(h, c.version, 3); });
    ASSERT_TRUE(read_back("scenario", [&](int h) {
      if (c.version <= 1.05f) p.KVO_Player::read_old(h, nullptr, c.version);
      else p.read(h, nullptr, c.version);
    })) << c.version;
    EXPECT_EQ(p.name, "Ann");
    EXPECT_EQ(p.view_x, 7.0f);
    EXPECT_EQ(p.allied_victory, 1);
    // Two truth values are compared, so the test also fails if attributes show up in a version
    // that has none. Index 28 is the last of the 29 written, with the value 28.
    EXPECT_EQ(p.attributes[28] == 28.0f, c.attributes) << c.version;
    EXPECT_EQ(p.get_diplomacy(2), 0);
    EXPECT_EQ(p.relations[2] == 42, c.relations) << c.version;
    EXPECT_EQ(p.get_color_id(), c.colour ? 5 : 1) << c.version;
  }
}

TEST_F(Records, ATeamByteOfTwoKeepsTheTeamDiplomacy) {
  game->set_slot_player(1, 1);
  game->set_team(0, 2);
  written("team", [&](int h) { scenario_record(h, 1.13f, 3); });
  ASSERT_TRUE(read_back("team", [&](int h) { player(1).read(h, nullptr, 1.13f); }));
  EXPECT_EQ(player(1).get_diplomacy(2), STANCE_ENEMY) << "the stored ally stance is not applied";
  // The record holds a 1 for allied victory as well, so the 0 shows that this byte is passed over
  // together with the stances.
  EXPECT_EQ(player(1).allied_victory, 0);
}

TEST_F(Records, AStanceCountAboveNineIsRefused) {
  written("stances", [&](int h) {
    scenario_record(h, 1.13f, 10);
  });
  // Ten is one more than the nine entries allowed. The read fails before any stance is stored, so
  // player 2 does not get the 0 from the record.
  EXPECT_FALSE(read_back("stances", [&](int h) { player(1).read(h, nullptr, 1.13f); }));
  EXPECT_EQ(player(1).get_diplomacy(2), STANCE_ENEMY);
}

}  // namespace
