// Every sender's record: lengths, offsets and zero fill, checked here for the fields that
// matter most and by the Python reader (command_record_reader.py) for every field; the unit
// list marker, the repeat filter, the batch of unit-AI orders and the marker limit.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "app/core/field_bytes.h"
#include "app/core/record_io.h"
#include "comm/tests/command_test_world.h"

namespace {

using command_test::Game;

// Fixture for the sender tests. Player 1, the local player, owns three units of master 83 standing
// in a row at x 10, 11 and 12, plus one house of master 109; player 2 owns the unit used as a
// target. Game::SetUp has to run first because it makes the world, the manual clock and the
// capturing handler that the tests read through last() and handler->sent.
struct Command_Senders : Game {
  std::vector<KVO_Static_Object*> units;
  KVO_Static_Object* target = nullptr;
  KVO_Static_Object* house = nullptr;
  void SetUp() override {
    Game::SetUp();
    make_players(2);
    // The cast is unchecked, so master 83 must be an animated master for both players in this
    // small world.
    for (int p = 1; p <= 2; ++p) static_cast<KVO_Master_Animated_Object*>(player(p).get_master(83))->speed = 1.0f;
    for (int i = 0; i < 3; ++i) units.push_back(make(1, 83, 10.0f + float(i), 10));
    target = make(2, 83, 20, 20);
    house = make(1, 109, 30, 30);
  }
  // Joins the ids of the first n units with commas, so n = 2 gives "id0,id1" and n = 0 an empty
  // string. The vector is indexed unchecked, so n may not pass the three units made in SetUp.
  std::string ids_text(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? "," : "") + std::to_string(units[size_t(i)]->id);
    return s;
  }
};

// One row per sender: the sender's arguments as the Python reader names the fields, and the
// record it wrote. The reader checks each named field, the length and the zero fill.
TEST_F(Command_Senders, WriteRecordsForPythonReader) {
  // The checks after the rows pick records by position: 0 is the order, 1 the stop, 10 the unit
  // waypoints, 11 the waypoint, 12 the AI waypoints and 16 the patrol. A new row put before one of
  // these shifts the indexes, so add rows after the patrol or adjust the checks.
  std::vector<std::pair<std::string, std::vector<uint8_t>>> rows;
  // The sender runs while the arguments are evaluated, so last() already holds its record when the
  // body starts. The ASSERT leaves only this lambda: after a refused sender the test goes on, one
  // row short and with the clock not advanced.
  auto row = [&](bool sent, const std::string& args) {
    ASSERT_TRUE(sent) << args;
    rows.push_back({args, last()});
    platform::advance_manual_time(1000);   // no row repeats the one before it
  };
  VORSK_Command& c = cmd();
  KVO_Static_Object* const* u = units.data();
  const std::string t = std::to_string(target->id), h = std::to_string(house->id);
  row(c.send_order(u, 3, target, 12.5f, 7.25f), "order code=0 player=1 count=3 target=" + t + " x=12.5 y=7.25 ids=" + ids_text(3));
  row(c.send_stop(u, 2), "stop code=1 count=2 ids=" + ids_text(2));
  row(c.send_order_unit_objects(u, 1, nullptr, 3.5f, 4.5f), "order_unit_objects code=2 count=1 target=-1 x=3.5 y=4.5 ids=" + ids_text(1));
  // The second id names no object. The row expects it back as -1 with a count of 2, so this sender
  // must pass raw ids through without dropping those it cannot find.
  const int32_t raw[2] = {units[0]->id, -1};
  row(c.send_order_units(1, raw, 2, target->id, 1.5f, 2.5f, 0), "order_units code=2 count=2 target=" + t + " x=1.5 y=2.5 ids=" + std::to_string(units[0]->id) + ",-1");
  // The last argument picks the command code: 0 in the row before gave code 2, 1 here gives code
  // 6.
  row(c.send_order_units(1, raw, 1, -1, 1.5f, 2.5f, 1), "order_units_alt code=6 count=1 target=-1 ids=" + std::to_string(units[0]->id));
  row(c.send_move(u + 1, 2, nullptr, 30.0f, 31.0f), "move code=3 player=1 count=2 target=-1 x=30.0 y=31.0 ids=" + std::to_string(units[1]->id) + "," + std::to_string(units[2]->id));
  row(c.send_place_object(83, 2, 1.5f, 2.5f, 3.5f), "place code=4 master=83 player=2 x=1.5 y=2.5 z=3.5");
  row(c.send_add_resource(2, 3, -12.5f), "add_resource code=5 player=2 resource=3 amount=-12.5");
  // The qualified call picks the engine's four-argument tribute, which writes code 7. The
  // five-argument send_tribute further down carries a fee and writes code 108.
  row(c.KVO_Command::send_tribute(1, 2, 1, 40.0f), "tribute code=7 giver=1 receiver=2 resource=1 amount=40.0");
  row(c.send_resign(2, 3, 1), "resign code=11 player=2 slot=3 value=1");
  // Six points at three bytes each. The record has room for five, so the row expects points=5 and
  // the bytes 1 to 15; 16, 17 and 18 must not appear.
  const uint8_t points[18] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
  row(c.send_unit_waypoints(1, units[0]->id, points, 6), "unit_waypoints code=12 player=1 object=" + std::to_string(units[0]->id) + " points=5 point_bytes=1,2,3,4,5,6,7,8,9,10,11,12,13,14,15");
  row(c.send_waypoint(u, 2, 40, 41), "waypoint code=16 player=1 count=2 tx=40 ty=41 ids=" + ids_text(2));
  const uint8_t xs[2] = {5, 6}, ys[2] = {7, 8};
  const int32_t two[2] = {units[0]->id, units[1]->id};
  row(c.send_ai_waypoints(two, 2, 2, xs, ys, 1), "ai_waypoints code=31 ids=" + ids_text(2) + " tx=5,6 ty=7,8");
  row(c.send_stance(u, 3, 2), "stance code=18 count=3 stance=2 ids=" + ids_text(3));
  row(c.send_order_701(u, 1, target), "order_701 code=19 count=1 target=" + t + " ids=" + ids_text(1));
  row(c.send_order_712(u, 2, target), "order_712 code=20 count=2 target=" + t + " ids=" + ids_text(2));
  // Twelve values are prepared but the sender is told of three, so 3.5 and 103.0 onwards must stay
  // out of the record. The reader's zero fill check would catch them.
  float pxs[12], pys[12];
  for (int i = 0; i < 12; ++i) pxs[i] = float(i) + 0.5f, pys[i] = float(i) + 100.0f;
  row(c.send_patrol(u, 2, 3, pxs, pys), "patrol code=21 count=2 points=3 xs=0.5,1.5,2.5 ys=100.0,101.0,102.0 ids=" + ids_text(2));
  row(c.send_order_730(u, 1, 9.5f, 8.5f), "order_730 code=22 count=1 x=9.5 y=8.5 ids=" + ids_text(1));
  row(c.send_formation(u, 3, 1, 4), "formation code=23 count=3 player=1 type=4 ids=" + ids_text(3));
  row(c.send_wheel(1, 7, -90), "wheel code=25 player=1 formation=7 angle=-90");
  row(c.send_about_face(1, 7), "about_face code=26 player=1 formation=7");
  row(c.send_save_game(0, "my_game.msx", 3), "save code=27 flag=0 player=1 counter=3 name='my_game.msx");
  row(c.send_player_values(1, 1, -2, 3, 4, 5.5f, 6), "player_values code=28 player=1 a=1 b=-2 c=3 d=4 e=5.5 f=6");
  row(c.send_player_value(2, -77), "player_value code=29 player=2 value=-77");
  row(c.send_formation_type(1, 7, 2), "formation_type code=30 player=1 formation=7 type=2");
  row(c.send_recording_marker(), "marker code=32 player=1");
  row(c.send_train(1, house->id, 83, -1), "train code=100 building=" + h + " player=1 master=83 target=-1");
  row(c.send_research(1, house->id, 2, target->id), "research code=101 building=" + h + " player=1 research=2 target=" + t);
  row(c.send_research_at(house, 1), "research_at code=101 building=" + h + " player=1 research=1 target=-1");
  row(c.send_build(u, 2, 109, 15.5f, 16.5f, 9), "build code=102 count=2 player=1 x=15.5 y=16.5 master=109 make=-1 value=9 ids=" + ids_text(2));
  // This sender shares code 102 with the one before it, but the last argument lands elsewhere:
  // there 9 became the value with make at -1, here 44 becomes make with the value at 0.
  row(c.send_build_ids(1, two, 2, 50, 1.0f, 2.0f, 44), "build_ids code=102 count=2 player=1 x=1.0 y=2.0 master=50 make=44 value=0 ids=" + ids_text(2));
  // Tile coordinates are clamped to what one byte holds: -3 becomes 0 and 300 becomes 255, while 4
  // and 6 pass unchanged.
  row(c.send_build_line(u, 1, 50, -3, 4, 300, 6), "build_line code=105 count=1 player=1 x1=0 y1=4 x2=255 y2=6 master=50 make=-1 ids=" + ids_text(1));
  row(c.send_build_line_ids(1, two, 2, 50, 10, 10, 14, 12, 5), "build_line_ids code=105 count=2 player=1 x1=10 y1=10 x2=14 y2=12 master=50 make=5 ids=" + ids_text(2));
  // The stance travels twice: in third as the bit pattern of the float 3.0 (0x40400000) and in
  // fourth as the integer 3. The speed in the next row is likewise sent as float bits, 0x40000000
  // for 2.0.
  row(c.send_diplomacy(1, 2, 3), "diplomacy code=103 sub=0 p=1 second=2 third=" + std::to_string(0x40400000) + " fourth=3");
  row(c.send_game_speed(2.0f), "speed code=103 sub=1 p=1 second=0 third=" + std::to_string(0x40000000) + " fourth=0");
  row(c.send_game_value(-5), "game_value code=103 sub=4 p=-5 second=0 third=0 fourth=0");
  row(c.send_allied_victory(1, 1), "allied_victory code=103 sub=5 p=1 second=1 third=0 fourth=0");
  // 258 does not fit in one byte, so this row would expose a second field cut to its low byte,
  // which would read 2.
  row(c.send_cheat(1, 258), "cheat code=103 sub=6 p=1 second=258");
  row(c.send_out_of_sync_end(1234), "oos code=103 sub=8 p=0 fourth=1234");
  row(c.send_player_flag(2, 1), "player_flag code=103 sub=9 p=2 second=1 third=0 fourth=0");
  row(c.send_reveal_enemies(1), "reveal code=103 sub=10 p=1 second=0");
  row(c.send_ai_option(2, 3, 300), "ai_option code=103 sub=11 p=2 second=3 fourth=300");
  row(c.send_buy_rebuilds(1, 4), "buy_rebuilds code=103 sub=13 p=1 second=4");
  row(c.send_refund_rebuilds(1, 2), "refund_rebuilds code=103 sub=14 p=1 second=2");
  // No player is passed; owner=2 has to come from the target object itself.
  row(c.send_delete(target), "delete code=106 object=" + t + " owner=2");
  row(c.send_set_object_point(u, 2, 5.5f, 6.5f), "object_point code=107 count=2 x=5.5 y=6.5 ids=" + ids_text(2));
  row(c.send_tribute(1, 2, 0, 100.0f, 0.25f), "tribute_fee code=108 giver=1 receiver=2 resource=0 amount=100.0 fee=0.25");
  row(c.send_set_object_value(u, 3, 2), "object_value code=109 count=3 value=2 ids=" + ids_text(3));
  row(c.send_set_object_value_one(units[1]->id, 1, 3), "object_value_one code=109 count=1 value=3 ids=" + std::to_string(units[1]->id));
  row(c.send_unit_order_a(u, 2, target), "unit_order_a code=110 count=2 target=" + t + " ids=" + ids_text(2));
  row(c.send_ungarrison(&house, 1, 3.5f, 4.5f, 5, units[0]->id), "ungarrison code=111 count=1 x=3.5 y=4.5 mode=5 value=" + std::to_string(units[0]->id) + " ids=" + h);
  row(c.send_unit_order_b(u, 1, target), "unit_order_b code=112 count=1 target=" + t + " ids=" + ids_text(1));
  row(c.send_toggle_object(house->id), "toggle code=114 object=" + h);
  row(c.send_signal(1, 1, -1, 22.5f, 23.5f), "signal code=115 object=-1 x=22.5 y=23.5 player=1 slot=1");
  row(c.send_group_order(u, 2, 4, 3, target, 1.5f, 2.5f, 77), "group_order code=117 count=2 target=" + t + " kind=4 kind4=3 x=1.5 y=2.5 value=77 ids=" + ids_text(2));
  row(c.send_change_queue(house, 83, -2), "change_queue code=119 building=" + h + " master=83 count=-2");
  // The call passes just the target's id, yet the row expects target_master=83, so the sender has
  // to find the target's master on its own.
  row(c.send_set_producer_value(&house, 1, target->id, 8.5f, 9.5f), "producer code=120 count=1 target=" + t + " target_master=83 x=8.5 y=9.5 ids=" + h);
  row(c.send_move_player_marker(house->id), "marker_object code=121 object=" + h);
  row(c.send_sell(1, 2, 5, house->id), "sell code=122 player=1 resource=2 lots=5 object=" + h);
  row(c.send_buy(1, 0, 1, house->id), "buy code=123 player=1 resource=0 lots=1 object=" + h);
  row(c.send_transform_object(house), "transform code=126 object=" + h);
  row(c.send_garrison_all(house, 1), "garrison code=127 object=" + h + " flag=1");
  row(c.send_eject_all(house), "eject code=128 object=" + h);
  // The two orders differ in nothing but the unit, so they must merge into one record with
  // count=2. Nothing can be read through last() until the flush, which is why this row is pushed
  // by hand instead of through the lambda.
  c.queue_unit_ai_order(1, 1, units[0]->id, 600, target->id, 2, 1.5f, 2.5f, 0.5f, 9.0f, 1, 0, 100);
  c.queue_unit_ai_order(1, 1, units[1]->id, 600, target->id, 2, 1.5f, 2.5f, 0.5f, 9.0f, 1, 0, 100);
  c.flush_unit_ai_orders();
  rows.push_back({"unit_ai code=10 count=2 routing=1 issuing=1 order=600 value=100 target=" + t +
                      " target_player=2 x=1.5 y=2.5 z=0.5 range=0.0 immediate=1 keep=0 ids=" + ids_text(2),
                  last()});

  // The fields that matter most, here too.
  EXPECT_EQ(rows[0].second.size(), 20u + 4 * 3) << "order: 20 + 4n";
  // Two units make 2 + 8 = 10 bytes, with the ids at offsets 2 and 6, straight after the code and
  // the count and without padding.
  EXPECT_EQ(rows[1].second.size(), 2u + 4 * 2) << "stop: 2 + 4n";
  EXPECT_EQ(load_le_i32(&rows[1].second[2]), units[0]->id);
  EXPECT_EQ(load_le_i32(&rows[1].second[6]), units[1]->id);
  EXPECT_EQ(load_le_i32(&rows[11].second[5]), units[0]->id) << "waypoint ids start at 5";
  // Two units put the tile x bytes at 3 + 8 = 11 and 12. The y bytes follow after as many bytes as
  // there are points, so the first y is at 13.
  EXPECT_EQ(rows[12].second[3 + 4 * 2], 5) << "tile x bytes at 3 + 4n";
  EXPECT_EQ(rows[12].second[3 + 4 * 2 + 2], 7);
  EXPECT_EQ(rows[16].second.size(), 84u + 4 * 2) << "patrol: 84 + 4n";
  EXPECT_EQ(rows[10].second.size(), 24u) << "waypoint list: always 24 bytes, at most five points";
  for (const auto& [args, rec] : rows) EXPECT_TRUE(command_record_valid(rec)) << args;

  // The file for the Python reader is written only when the variable is set; a plain test run
  // stops at the checks above. Each row is a 16-bit little-endian length and the argument text,
  // then a 16-bit length and the record, with no header or row count, so the reader has to go on
  // to the end of the file.
  if (const char* out = std::getenv("SKARN_COMMAND_RECORDS_OUT")) {
    std::vector<uint8_t> file;
    for (const auto& [args, rec] : rows) {
      append_le16(file, uint16_t(args.size()));
      file.insert(file.end(), args.begin(), args.end());
      append_le16(file, uint16_t(rec.size()));
      file.insert(file.end(), rec.begin(), rec.end());
    }
    std::ofstream(out, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  }
}

// Each call lacks one thing its sender needs: a unit list, a unit count, a target, patrol points,
// a building, or a research the house accepts (1 was accepted above, 3 is not). The empty capture
// list shows that no refused call handed a record to the handler.
TEST_F(Command_Senders, ListsAndCountsAreRefusedWithoutUnits) {
  VORSK_Command& c = cmd();
  EXPECT_FALSE(c.send_move(nullptr, 3, nullptr, 1, 1));
  EXPECT_FALSE(c.send_stop(units.data(), 0));
  EXPECT_FALSE(c.send_order_701(units.data(), 1, nullptr));
  EXPECT_FALSE(c.send_patrol(units.data(), 1, 0, nullptr, nullptr));
  EXPECT_FALSE(c.send_train(1, -1, 83, -1));
  EXPECT_FALSE(c.send_research_at(house, 3));
  EXPECT_TRUE(handler->sent.empty());
}

// ---- unit lists --------------------------------------------------------------------------------------

TEST_F(Command_Senders, ARepeatedSelectionTravelsAsTheMarkerAndMovesTheSameUnits) {
  VORSK_Command& c = cmd();
  ASSERT_TRUE(c.send_move(units.data(), 3, nullptr, 5, 5));
  EXPECT_EQ(last().size(), 32u);
  // Moves past the 500 ms repeat window, so the second send is judged by its unit list and not
  // dropped as a repeat.
  platform::advance_manual_time(600);
  ASSERT_TRUE(c.send_move(units.data(), 3, nullptr, 6, 6));
  // The full record was 20 + 4 * 3 = 32 bytes. With the marker in the count byte at offset 8 no
  // ids follow, leaving the 20-byte head.
  ASSERT_EQ(last().size(), 20u);
  EXPECT_EQ(last()[8], KVO_CMD_SAME_UNITS);
  // Both records are still waiting and run in this one step, in order. The marker names no units
  // itself, so it depends on the full list executed just before it: 3 + 3 = 6 moves.
  step();
  int moved = 0;
  for (const Command_Request& r : c.requests)
    if (r.op == "object.move_to") ++moved;
  EXPECT_EQ(moved, 6) << "three units twice";
}

TEST_F(Command_Senders, ComputerUnitsGoWithIssuingPlayerZeroAndTheFullList) {
  player(2).computer_player = 1;
  std::vector<KVO_Static_Object*> theirs = {make(2, 83, 5, 5), make(2, 83, 6, 5)};
  VORSK_Command& c = cmd();
  // The same two units are sent twice because the second send is where a human player's list would
  // shrink to the marker. Here both records keep their ids, 20 + 4 * 2 = 28 bytes each.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(c.send_move(theirs.data(), 2, nullptr, 9, 9));
    EXPECT_EQ(last()[1], 0) << "issuing player";
    EXPECT_EQ(last()[8], 2) << "never the marker";
    EXPECT_EQ(last().size(), 28u);
    platform::advance_manual_time(600);
  }
}

TEST_F(Command_Senders, TheUnitListsSurviveSaveAndLoadAs1615Bytes) {
  VORSK_Command& c = cmd();
  ASSERT_TRUE(c.send_move(units.data(), 3, nullptr, 5, 5));
  // Sending fills the sender's list; the receiver's list for player 1 is filled when the record is
  // executed, so without this step that part would be empty.
  step();
  KVO_Memory_Writer out;
  c.write_unit_lists(out);
  // The sender's part is a 16-bit count, a 32-bit flag and 40 ids: 2 + 4 + 160 = 166 bytes. Nine
  // receiver lists of a count byte and 40 ids, 161 bytes each, add 1449, which makes 1615.
  ASSERT_EQ(out.bytes.size(), 1615u);
  EXPECT_EQ(load_le16(&out.bytes[0]), 3u) << "sender's count";
  EXPECT_EQ(load_le_i32(&out.bytes[2]), 1) << "sent flag";
  EXPECT_EQ(load_le_i32(&out.bytes[6]), units[0]->id);
  // Skips the sender's 166 bytes and player 0's list of 161, so player 1's list starts at 327. Its
  // third id is at 327 + 1 + 8.
  const size_t player1 = 2 + 4 + 160 + 161;
  EXPECT_EQ(out.bytes[player1], 3) << "receiver list of player 1";
  EXPECT_EQ(load_le_i32(&out.bytes[player1 + 1 + 8]), units[2]->id);

  // A second command object starts without these lists, so equal bytes after reading and writing
  // back prove that all of the state went through the stream.
  VORSK_Command other(world.get(), game.get(), handler.get());
  KVO_Memory_Reader in(out.bytes.data(), out.bytes.size());
  ASSERT_TRUE(other.read_unit_lists(in));
  KVO_Memory_Writer again;
  other.write_unit_lists(again);
  EXPECT_EQ(again.bytes, out.bytes);
  // A damaged count empties the lists and is refused.
  std::vector<uint8_t> bad = out.bytes;
  // One more than the 40 ids a list has room for.
  bad[player1] = 41;
  KVO_Memory_Reader bad_in(bad.data(), bad.size());
  EXPECT_FALSE(other.read_unit_lists(bad_in));
  // 1000 bytes end inside player 5's list, which starts at 166 + 5 * 161 = 971.
  KVO_Memory_Reader short_in(out.bytes.data(), 1000);
  EXPECT_FALSE(other.read_unit_lists(short_in));
  // The world's reset for a new game empties them.
  world->reset();
  // The reset reaches the lists through world->command, so the fixture's own object is examined
  // here and not the second one.
  KVO_Memory_Writer empty;
  cmd().write_unit_lists(empty);
  EXPECT_EQ(load_le16(&empty.bytes[0]), 0u);
  EXPECT_EQ(empty.bytes[player1], 0);
}

// ---- the repeat filter and the marker limit -------------------------------------------------------

TEST_F(Command_Senders, TheRepeatFilterDropsOnlyFastRepeatsOfUnitOrders) {
  VORSK_Command& c = cmd();
  EXPECT_TRUE(c.send_move(units.data(), 2, nullptr, 5.2f, 5.9f));
  platform::advance_manual_time(300);
  // 5.2 and 5.7 both fall in tile 5, as do 5.9 and 5.1, so the points compare equal although the
  // floats differ.
  EXPECT_FALSE(c.send_move(units.data(), 2, nullptr, 5.7f, 5.1f)) << "same whole tile within 500 ms";
  EXPECT_EQ(handler->sent.size(), 1u);
  // This is 900 ms after the move that was sent and 600 ms after the dropped one, so the send
  // passes whichever of the two the window is counted from.
  platform::advance_manual_time(600);
  EXPECT_TRUE(c.send_move(units.data(), 2, nullptr, 5, 5));
  EXPECT_EQ(handler->sent.size(), 2u);
  EXPECT_EQ(handler->sent.back()[8], KVO_CMD_SAME_UNITS);

  // Stops for different units both go.
  EXPECT_TRUE(c.send_stop(units.data(), 1));
  EXPECT_TRUE(c.send_stop(units.data() + 1, 1));
  // Resources, tribute and saves are never dropped.
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(c.send_add_resource(1, 0, 10));
    EXPECT_TRUE(c.send_tribute(1, 2, 0, 5, 0));
    EXPECT_TRUE(c.send_save_game(0, "a", 1));
  }
  // Two moves and two stops make 4; three rounds of resource, tribute and save make 9.
  EXPECT_EQ(handler->sent.size(), 4u + 9u);
}

TEST_F(Command_Senders, TenEqualUnitAiOrdersLeaveAsOneRecord) {
  VORSK_Command& c = cmd();
  std::vector<int32_t> ids;
  for (int i = 0; i < 10; ++i) {
    ids.push_back(make(1, 83, 3, float(i))->id);
    c.queue_unit_ai_order(1, 1, ids.back(), 701, target->id, 2, 20, 20, 0, 1.5f, 0, 0, 100);
  }
  c.flush_unit_ai_orders();
  ASSERT_EQ(handler->sent.size(), 1u);
  const std::vector<uint8_t>& r = last();
  // A 40-byte head and ten ids of four bytes. The ids must stay in the order in which they were
  // queued.
  ASSERT_EQ(r.size(), 80u);
  EXPECT_EQ(r[1], 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(load_le_i32(&r[40 + 4 * size_t(i)]), ids[size_t(i)]);
  EXPECT_EQ(c.batched_count(), 0);

  // A different order ends the run; a run never holds more than 40 units; a full batch
  // ignores what comes after 200.
  for (int i = 0; i < 250; ++i) c.queue_unit_ai_order(1, 1, ids[0], i < 45 ? 701 : 702, -1, 0, 0, 0, 0, 0, 0, 0, 100);
  EXPECT_EQ(c.batched_count(), 200);
  handler->sent.clear();
  c.flush_unit_ai_orders();
  ASSERT_EQ(handler->sent.size(), 2u + 4u);
  EXPECT_EQ(handler->sent[0][1], 40);
  EXPECT_EQ(handler->sent[1][1], 5);
  for (const auto& rec : handler->sent) EXPECT_TRUE(command_record_valid(rec));
}

TEST_F(Command_Senders, ASecondMarkerWithin15SecondsInASessionShowsMessage149) {
  handler->multiplayer = true;
  VORSK_Command& c = cmd();
  platform::advance_manual_time(20000);
  EXPECT_TRUE(c.send_recording_marker());
  // The first marker goes at 20 s, the refused one at 34 s and the last at 36 s. That last one is
  // 16 s after the first but 2 s after the refusal, so a refused marker must not restart the
  // limit.
  platform::advance_manual_time(14000);
  EXPECT_FALSE(c.send_recording_marker());
  EXPECT_EQ(game->count(149), 1);
  platform::advance_manual_time(2000);
  EXPECT_TRUE(c.send_recording_marker());
}

}  // namespace
