// The 136-byte settings record, its accessors and the options message.
#include "app/core/vorsk_game_settings.h"

#include "app/core/field_bytes.h"
#include "app/core/game_options_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "testing/temp_dir.h"

namespace {

// Gives nearly every field a value of its own, so that two swapped or shifted fields show up as
// wrong bytes. The reserved bytes keep their constructed values.
VORSK_Game_Settings distinct_record() {
  VORSK_Game_Settings s;
  s.map_size = 0x01020304;
  s.map_type = 0x11;
  s.map_visibility = 0x12;
  s.option_word_a = 0x13;
  s.option_word_b = 0x14;
  s.victory_kind = 0x15;
  // A negative amount shows that the sign survives: -2 is stored as 0xFFFFFFFE.
  s.victory_amount = -2;
  for (int i = 0; i < 9; ++i) {
    s.civilization[i] = static_cast<std::uint8_t>(0x20 + i);
    s.player_index[i] = 0x30 + i;
    s.color[i] = static_cast<std::uint8_t>(0x40 + i);
    s.name_choice[i] = static_cast<std::uint8_t>(0x50 + i);
  }
  s.option_byte_d = 0x60;
  s.no_team_bonuses = 0x61;
  s.separate_allies = 0x62;
  s.no_civ_bonuses = 0x63;
  s.starting_resources = 0x64;
  s.starting_tech_level = 0x65;
  s.option_byte_f = 0x66;
  s.game_type = 0x67;
  s.population_limit = 0x68;
  s.set_map_script_name("ARABIA");
  s.file_checksum = 0xDEADBEEF;
  return s;
}

// The offsets are a fixed format. Seven 4-byte values fill 0 to 27, nine civilization bytes fill
// 28 to 36, and three reserved bytes bring the nine player indexes to offset 40. The script name
// has 21 bytes, 111 to 131, just before the checksum at 132.
TEST(GameSettings, ByteLayout) {
  auto b = distinct_record().to_bytes();
  ASSERT_EQ(b.size(), 136u);
  // For the nine-slot arrays the first and last elements are checked: player_index[0] is at 40 and
  // player_index[8] at 40 + 4 * 8 = 72.
  struct Field {
    int offset;
    std::uint32_t value;
  } ints[] = {{0, 0x01020304}, {4, 0x11},  {8, 0x12},   {12, 0x13},         {16, 0x14},
              {20, 0x15},      {24, 0xFFFFFFFE}, {40, 0x30}, {72, 0x38}, {100, 0x64},
              {104, 0x65},     {132, 0xDEADBEEF}};
  for (const Field& f : ints) EXPECT_EQ(load_le32(&b[f.offset]), f.value) << f.offset;
  struct Byte {
    int offset;
    std::uint8_t value;
  } bytes[] = {{28, 0x20}, {36, 0x28}, {37, 0}, {39, 0}, {76, 0x40}, {84, 0x48}, {85, 0x50},
               {93, 0x58}, {94, 0x60}, {95, 0x61}, {96, 0x62}, {97, 0x63}, {98, 0}, {99, 0},
               {108, 0x66}, {109, 0x67}, {110, 0x68}, {111, 'A'}, {116, 'A'}, {117, 0}, {131, 0}};
  for (const Byte& f : bytes) EXPECT_EQ(b[f.offset], f.value) << f.offset;

  VORSK_Game_Settings back;
  ASSERT_TRUE(back.from_bytes(b));
  // Comparing bytes instead of fields covers the whole record, reserved bytes included.
  EXPECT_EQ(back.to_bytes(), b);
  // One byte less than the full 136 is refused.
  EXPECT_FALSE(back.from_bytes(std::span<const std::uint8_t>(b.data(), 135)));
}

// A constructed record and a new profile differ: the map type is 2 in the first and 13 in the
// second, and the last player index is 8 against 30. One can't stand in for the other.
TEST(GameSettings, ConstructionAndNewProfileValues) {
  VORSK_Game_Settings c;
  auto b = c.to_bytes();
  EXPECT_EQ(load_le32(&b[0]), 1u);
  EXPECT_EQ(load_le32(&b[4]), 2u);
  EXPECT_EQ(load_le32(&b[40 + 4 * 8]), 8u);
  EXPECT_EQ(b[110], 75);
  EXPECT_EQ(b[94], 1);

  auto p = VORSK_Game_Settings::new_profile_defaults().to_bytes();
  // The seven leading 4-byte fields in record order, from map_size to victory_amount.
  const std::uint32_t first[7] = {1, 13, 0, 1, 1, 0, 0};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(load_le32(&p[4 * i]), first[i]);
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(p[28 + i], 30);
    EXPECT_EQ(load_le32(&p[40 + 4 * i]), 30u);
    EXPECT_EQ(p[76 + i], i + 1);
    EXPECT_EQ(p[85 + i], 0);
  }
  EXPECT_EQ(p[94], 1);
  EXPECT_EQ(p[109], 0);
  EXPECT_EQ(p[110], 75);
  EXPECT_EQ(p[111], 0);
}

// The edge depends on type and size index together: index 0 gives 120 for type 0 but 144 for type
// 17, and index 5 gives 240 for type 9 but 255 for type 10. An index outside 0 to 5, such as 6 or
// -1, gives -1.
TEST(GameSettings, MapEdges) {
  struct Case {
    int type, size, edge;
  } cases[] = {{10, 5, 255}, {9, 5, 240},  {17, 0, 144}, {27, 3, 220}, {0, 0, 120},
               {2, 2, 168},  {13, 4, 220}, {10, 6, -1},  {10, -1, -1}, {22, 1, 144}};
  for (const Case& c : cases)
    EXPECT_EQ(VORSK_Game_Settings::map_edge(c.type, c.size), c.edge) << c.type << "," << c.size;

  VORSK_Game_Settings s;
  EXPECT_EQ(s.set_map_size(5), 240);  // type 2
  EXPECT_EQ(s.set_map_type(10), 255);  // follows the later type, same size index
  EXPECT_EQ(s.get_map_size(), 5);
  // The index is stored even when it has no edge, so -1 reports a bad size but does not undo it. A
  // caller that needs the old size must put it back.
  EXPECT_EQ(s.set_map_size(9), -1);
  EXPECT_EQ(s.get_map_size(), 9);
}

// Both copy directions move the settings but leave the target's reserved bytes alone. This differs
// from plain assignment, which would overwrite them too.
TEST(GameSettings, WholeRecordCopies) {
  VORSK_Game_Settings from = distinct_record();
  from.map_size = 4;
  from.map_type = 10;
  from.reserved_37 = {7, 7, 7};
  VORSK_Game_Settings to;
  // The returned edge uses the size and type just copied, not those the target had before.
  EXPECT_EQ(to.set_game_options(from), 240);  // size 4 on a wide map type
  EXPECT_EQ(to.get_map_type(), 10);
  EXPECT_EQ(to.reserved_37, (std::array<std::uint8_t, 3>{}));  // reserved bytes stay
  // With these three bytes made equal, the full comparison shows that nothing else was left
  // behind.
  to.reserved_37 = from.reserved_37;
  EXPECT_EQ(to.to_bytes(), from.to_bytes());

  VORSK_Game_Settings out;
  out.reserved_98 = {9, 9};
  from.get_game_options(out);
  EXPECT_EQ(out.reserved_98, (std::array<std::uint8_t, 2>{9, 9}));
  EXPECT_EQ(out.map_type, 10);
}

// Slots run from 0 to 8. Writes outside that range are dropped and reads outside it give 0.
TEST(GameSettings, Accessors) {
  VORSK_Game_Settings s;
  s.set_slot_civilization(8, 5);
  s.set_slot_civilization(9, 5);  // ignored
  s.set_slot_civilization(-1, 5);
  EXPECT_EQ(s.get_slot_civilization(8), 5);
  EXPECT_EQ(s.get_slot_civilization(9), 0);
  // The result counts the terminator: 20 characters kept plus 1 is 21, and "Coast" gives 5 + 1 =
  // 6.
  EXPECT_EQ(s.set_map_script_name("a name longer than twenty"), 21);
  EXPECT_STREQ(s.get_map_script_name(), "a name longer than t");
  EXPECT_EQ(s.set_map_script_name("Coast"), 6);
  EXPECT_STREQ(s.get_map_script_name(), "Coast");
  // Types 3 and 4 both count as scenario games, but only 4 is also a campaign, so a test for a
  // scenario does not rule out a campaign.
  struct Kind {
    int type;
    bool scenario, campaign, tc, dm;
  } kinds[] = {{0, false, false, false, false}, {1, false, false, true, false},
               {2, false, false, false, true},  {3, true, false, false, false},
               {4, true, true, false, false}};
  for (const Kind& k : kinds) {
    s.set_game_type(k.type);
    EXPECT_EQ(s.is_scenario_game(), k.scenario);
    EXPECT_EQ(s.is_not_scenario_game(), !k.scenario);
    EXPECT_EQ(s.is_campaign_game(), k.campaign);
    EXPECT_EQ(s.is_terminate_the_commander(), k.tc);
    EXPECT_EQ(s.is_death_match(), k.dm);
  }
  // Values 0 and 1 count as unrevealed, 2 and 3 do not.
  for (int v = 0; v < 4; ++v) {
    s.set_reveal_map(v);
    EXPECT_EQ(s.is_map_unrevealed(), v < 2);
  }
}

// Scripts are looked up in the folder Random below the current directory, and "ARABIA" finds
// arabia.rms whatever the case. A result of 0 stands for an empty, missing or refused name alike.
TEST(GameSettings, MapScriptChecksum) {
  testing_support::Temp_Dir dir;
  auto old = std::filesystem::current_path();
  // The current directory belongs to the whole process, so it is put back at the end. The checks
  // in between are EXPECTs, which do not leave the test early and so cannot skip that step.
  std::filesystem::current_path(dir.path());
  std::filesystem::create_directory("Random");
  std::ofstream("Random/arabia.rms", std::ios::binary) << "abc";
  EXPECT_EQ(checksum_map_script("ARABIA"), 0xCA6598D0u);  // CRC-32 register, no inversions
  EXPECT_EQ(checksum_map_script(""), 0u);
  EXPECT_EQ(checksum_map_script("missing"), 0u);
  // This file does exist one level above Random, so its absence cannot be the reason for the 0.
  std::ofstream("secret.RMS", std::ios::binary) << "abc";
  EXPECT_EQ(checksum_map_script("..\\secret"), 0u);  // never outside the script folder
  EXPECT_EQ(checksum_map_script("../secret"), 0u);
  std::filesystem::current_path(old);
}

// The message is a 60-byte header followed by a name. Slot bytes, civilizations, name choices and
// teams take one byte for each of eight slots, while player indexes and colors are packed two to a
// byte with the lower slot in the low half. Colors 1 and 2 of slots 0 and 1 therefore make 0x21.
TEST(OptionsMessage, PacksTheHeader) {
  VORSK_Options_Message_Engine e;
  e.cheats_allowed = true;
  e.teams_locked = true;
  e.record_game = true;
  e.mp_game_speed = 2.0f;
  e.difficulty = 4;
  for (int i = 0; i < 8; ++i) {
    e.slot_byte[i] = static_cast<std::uint8_t>(0x80 + i);
    e.team[i] = static_cast<std::uint8_t>(i % 3);
  }
  VORSK_Game_Settings s;
  s.no_civ_bonuses = 1;
  s.map_visibility = 2;
  s.game_type = 0;
  s.starting_resources = 3;
  s.starting_tech_level = 5;
  s.map_size = 4;
  s.map_type = 17;
  s.victory_kind = 7;
  // Sent as 16 bits, low byte first: -300 is 0xFED4, so byte 8 is 0xD4 and byte 9 is 0xFE.
  s.victory_amount = -300;
  s.population_limit = 200;
  for (int i = 0; i < 9; ++i) {
    s.civilization[i] = static_cast<std::uint8_t>(i + 1);
    s.name_choice[i] = static_cast<std::uint8_t>(i);
    s.player_index[i] = i;
    s.color[i] = static_cast<std::uint8_t>(i + 1);
  }
  s.set_map_script_name("Coastal");
  s.file_checksum = 0x11223344;
  auto m = pack_game_options_message(e, s);
  // 60 header bytes plus the 7 letters of "Coastal". Byte 53 holds that length and byte 54 the
  // offset 60.
  ASSERT_EQ(m.size(), 67u);
  struct Byte {
    int offset;
    int value;
  } expect[] = {{0, 1 | 8 | 16 | 128}, {1, 3 | (2 << 2)}, {2, 0}, {3, 3 | (5 << 4)},
                {4, 4 | (4 << 4)}, {5, 17}, {6, 7}, {7, 0}, {8, 0xD4}, {9, 0xFE}, {10, 200},
                {11, 0x80}, {18, 0x87}, {19, 1}, {26, 8}, {27, 0}, {34, 7},
                {35, 0x10}, {38, 0x76}, {39, 0x21}, {42, 0x87}, {43, 0}, {44, 1}, {50, 1},
                {51, 0}, {52, 0}, {53, 7}, {54, 60}, {55, 0},
                {56, 0x44}, {57, 0x33}, {58, 0x22}, {59, 0x11}, {60, 'C'}, {66, 'l'}};
  for (const Byte& b : expect) EXPECT_EQ(m[b.offset], b.value) << b.offset;
}

// For game type 3 the scenario name travels instead of the map script name, so its length and
// offset go into bytes 51 and 52 and the script length is 0.
TEST(OptionsMessage, RoundTripsAndKeepsSlotEight) {
  VORSK_Options_Message_Engine e;
  e.restoring_mp_save = true;
  e.speed_locked = true;
  e.mp_game_speed = 1.0f;
  e.difficulty = 2;
  e.scenario_name = "Hill Fort";
  VORSK_Game_Settings s;
  s.game_type = 3;
  s.no_team_bonuses = 1;
  s.separate_allies = 1;
  s.map_size = 2;
  s.map_type = 10;
  s.victory_amount = 1200;
  s.player_index[8] = 3;
  s.civilization[8] = 9;
  auto m = pack_game_options_message(e, s);
  ASSERT_EQ(m.size(), 60u + 9u);
  EXPECT_EQ(m[51], 9);
  EXPECT_EQ(m[52], 60);
  EXPECT_EQ(m[53], 0);

  VORSK_Options_Message_Engine re;
  VORSK_Game_Settings rs;
  // Slot 8 gets values here that differ from the sender's, otherwise the checks below could not
  // tell a kept value from a received one.
  rs.civilization[8] = 44;
  rs.player_index[8] = 7;
  rs.color[8] = 6;
  ASSERT_TRUE(unpack_game_options_message(m, re, rs));
  EXPECT_TRUE(re.restoring_mp_save);
  EXPECT_TRUE(re.speed_locked);
  EXPECT_FALSE(re.cheats_allowed);
  EXPECT_EQ(re.mp_game_speed, 1.0f);
  EXPECT_EQ(re.difficulty, 2);
  EXPECT_EQ(re.scenario_name, "Hill Fort");
  EXPECT_EQ(rs.game_type, 3);
  EXPECT_EQ(rs.map_size, 2);
  EXPECT_EQ(rs.map_type, 10);
  EXPECT_EQ(rs.victory_amount, 1200);
  EXPECT_EQ(rs.no_team_bonuses, 1);
  EXPECT_EQ(rs.separate_allies, 1);
  EXPECT_EQ(rs.civilization[8], 44);  // slot 8 is never exchanged
  EXPECT_EQ(rs.player_index[8], 7);
  EXPECT_EQ(rs.color[8], 6);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(rs.player_index[i], i);
}

// Only 1.0, 1.5 and 2.0 survive the trip; the other speeds tried, 1.25 and 3.0, arrive as 1.5.
// These three are exact in binary, so comparing floats with == is sound.
TEST(OptionsMessage, GameSpeeds) {
  struct Case {
    float sent, received;
  } cases[] = {{1.0f, 1.0f}, {2.0f, 2.0f}, {1.5f, 1.5f}, {1.25f, 1.5f}, {3.0f, 1.5f}};
  for (const Case& c : cases) {
    VORSK_Options_Message_Engine e;
    e.mp_game_speed = c.sent;
    VORSK_Game_Settings s;
    auto m = pack_game_options_message(e, s);
    VORSK_Options_Message_Engine re;
    VORSK_Game_Settings rs;
    ASSERT_TRUE(unpack_game_options_message(m, re, rs));
    EXPECT_EQ(re.mp_game_speed, c.received) << c.sent;
  }
}

// A message shorter than the header is refused whole, but a bad name is not: it arrives empty or
// cut, the call still returns true, and the other settings are taken. A caller can't learn from
// the result that a name was dropped.
TEST(OptionsMessage, ShortOrBadMessagesChangeNothingUnsafe) {
  VORSK_Options_Message_Engine e;
  VORSK_Game_Settings s;
  s.game_type = 0;
  s.set_map_script_name("Coastal");
  auto m = pack_game_options_message(e, s);

  VORSK_Options_Message_Engine re;
  re.difficulty = 9;
  VORSK_Game_Settings rs;
  rs.map_type = 99;
  auto before = rs.to_bytes();
  // 59 bytes is one short of the header. Both outputs must stay as they were, which is why they
  // hold unusual values beforehand.
  std::vector<std::uint8_t> short_one(m.begin(), m.begin() + 59);
  EXPECT_FALSE(unpack_game_options_message(short_one, re, rs));
  EXPECT_EQ(rs.to_bytes(), before);
  EXPECT_EQ(re.difficulty, 9);

  // The announced map script name runs past the end: it arrives empty.
  std::vector<std::uint8_t> cut(m.begin(), m.end() - 1);
  // The header announces 7 characters from offset 60, which needs 67 bytes, and only 66 are there.
  // The name is dropped as a whole, not shortened to six letters.
  ASSERT_TRUE(unpack_game_options_message(cut, re, rs));
  EXPECT_STREQ(rs.get_map_script_name(), "");

  // A name that would reach another folder arrives empty too.
  VORSK_Options_Message_Engine se;
  se.scenario_name = "..\\..\\x";
  VORSK_Game_Settings ss;
  ss.game_type = 3;
  auto bad = pack_game_options_message(se, ss);
  ASSERT_TRUE(unpack_game_options_message(bad, re, rs));
  EXPECT_EQ(re.scenario_name, "");

  // A long map script name is cut to the field's 20 characters.
  std::vector<std::uint8_t> longer(m.begin(), m.begin() + 60);
  std::string name(30, 'q');
  // Length 30 at offset 60 matches the 90 bytes of this message, so the limit met here is the
  // field's and not the message's.
  longer[53] = 30;
  longer[54] = 60;
  longer.insert(longer.end(), name.begin(), name.end());
  ASSERT_TRUE(unpack_game_options_message(longer, re, rs));
  EXPECT_EQ(std::string(rs.get_map_script_name()), std::string(20, 'q'));
}

// Follows the full path: fields are read from the host's block, packed, unpacked, and stored into
// the peer's block.
TEST(OptionsMessage, TravelsBetweenTwoOptionsBlocks) {
  game_options_block host;
  using O = game_options_block;
  host.set_byte(O::CHEATS, 1);
  host.set_byte(O::DIFFICULTY, 4);
  host.set_byte(O::RECORD_GAME, 1);
  host.set_float(O::MP_GAME_SPEED, 2.0f);
  for (int i = 0; i < 9; ++i) {
    host.set_byte(O::SLOT_VERSIONS + i, static_cast<std::uint8_t>(0x20 + i));
    host.set_byte(O::TEAMS + i, static_cast<std::uint8_t>(i % 4));
  }
  host.set_scenario_name("Border");
  VORSK_Game_Settings s;
  // Type 3 makes the message carry the scenario name that is checked at the end.
  s.game_type = 3;
  auto m = pack_game_options_message(options_message_engine_fields(host), s);

  game_options_block peer;
  peer.set_byte(O::TEAMS + 8, 9);
  // Starting from the peer's own fields, not from a new object, keeps defaults from being stored
  // over values the message does not carry.
  VORSK_Options_Message_Engine e = options_message_engine_fields(peer);
  VORSK_Game_Settings ps;
  ASSERT_TRUE(unpack_game_options_message(m, e, ps));
  store_options_message_engine_fields(e, peer);
  EXPECT_EQ(peer.byte(O::CHEATS), 1);
  EXPECT_EQ(peer.byte(O::DIFFICULTY), 4);
  EXPECT_EQ(peer.byte(O::RECORD_GAME), 1);
  EXPECT_EQ(peer.get_float(O::MP_GAME_SPEED), 2.0f);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(peer.byte(O::SLOT_VERSIONS + i), 0x20 + i);
    EXPECT_EQ(peer.byte(O::TEAMS + i), i % 4);
  }
  EXPECT_EQ(peer.byte(O::TEAMS + 8), 9);  // slot 8 is not exchanged
  EXPECT_STREQ(peer.scenario_name(), "Border");
}

}  // namespace
