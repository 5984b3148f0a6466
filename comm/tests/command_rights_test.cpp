// Records a peer may not send, as one table over every command code: each code's honest
// record from slot 1 is executed; the same record naming another player, another player's
// objects, an id the world never gave, a count beyond its bytes, a number that is not finite
// or a sub-code outside its table is refused whole, changes nothing and is logged once, and
// the peer's next honest record is executed again. The layouts are written out here from the
// record table, independently of the game's own rule table.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "comm/tests/command_test_world.h"

namespace {

using command_test::Game;

// One code's honest form: its length, where its acting player, count, ids, single acting
// object and first float stand (-1: none), and what else it needs.
struct Layout {
  uint8_t code;
  int length;          // without its ids
  int player_at = -1;
  int count_at = -1;
  int ids_at = -1;
  int object_at = -1;  // an acting object
  int float_at = -1;
  bool house = false;  // the acting object is a building
  std::vector<std::pair<int, uint8_t>> bytes = {};   // further fields an honest record holds
};

const std::vector<Layout>& layouts() {
  static const std::vector<Layout> t = {
      {KVO_CMD_ORDER, 20, 1, 8, 20, -1, 12},
      {KVO_CMD_STOP, 2, -1, 1, 2},
      {KVO_CMD_ORDER_UNITS, 20, -1, 8, 20, -1, 12},
      {KVO_CMD_MOVE, 20, 1, 8, 20, -1, 12},
      {KVO_CMD_PLACE_OBJECT, 20, 4, -1, -1, -1, 8, false, {{2, 83}}},
      {KVO_CMD_ORDER_UNITS_ALT, 20, -1, 8, 20, -1, 12},
      {KVO_CMD_TRIBUTE, 8, 1, -1, -1, -1, 4, false, {{2, 2}}},
      {KVO_CMD_UNIT_AI_ORDER, 40, 3, -1, -1, 4, 20, false, {{1, 1}, {2, 1}}},
      {KVO_CMD_UNIT_WAYPOINTS, 24, 1, -1, -1, 4},
      {KVO_CMD_WAYPOINT, 5, 1, 2, 5},
      {KVO_CMD_GROUP_AI_ORDER, 36, 1, 3, 36, -1, 16, false, {{2, 1}}},
      {KVO_CMD_STANCE, 3, -1, 1, 3},
      {KVO_CMD_ORDER_701, 8, -1, 1, 8},
      {KVO_CMD_ORDER_712, 8, -1, 1, 8},
      {KVO_CMD_PATROL, 84, -1, 1, 84, -1, 4, false, {{2, 1}}},
      {KVO_CMD_ORDER_730, 12, -1, 1, 12, -1, 4},
      {KVO_CMD_FORMATION, 8, 2, 1, 8},
      {KVO_CMD_DELETE_FORMATION, 8, 1},
      {KVO_CMD_WHEEL, 12, 1},
      {KVO_CMD_ABOUT_FACE, 8, 1},
      {KVO_CMD_SET_PLAYER_VALUES, 28, 1, -1, -1, -1, 20},
      {KVO_CMD_SET_PLAYER_VALUE, 8, 1},
      {KVO_CMD_SET_FORMATION_TYPE, 12, 1},
      {KVO_CMD_AI_WAYPOINTS, 3, -1, 1, 3},
      {KVO_CMD_RECORDING_MARKER, 2, 1},
      {VORSK_CMD_TRAIN, 16, 8, -1, -1, 4, -1, true, {{10, 83}}},
      {VORSK_CMD_RESEARCH, 16, 8, -1, -1, 4, -1, true},
      {VORSK_CMD_BUILD, 24, 2, 1, 24, -1, 4, false, {{12, 109}}},
      {VORSK_CMD_PLAYER_SETTING, 16, 2, -1, -1, -1, 8, false, {{1, VORSK_SET_DIPLOMACY}, {4, 2}}},
      {VORSK_CMD_MOVE_OBJECTS, 12, 2, 1, 12, -1, 4},
      {VORSK_CMD_BUILD_LINE, 16, 2, 1, 16},
      {VORSK_CMD_SET_OBJECT_POINT, 12, -1, 1, 12, -1, 4},
      {VORSK_CMD_TRIBUTE, 12, 1, -1, -1, -1, 4, false, {{2, 2}}},
      {VORSK_CMD_SET_OBJECT_VALUE, 8, -1, 1, 8},
      {VORSK_CMD_UNIT_ORDER_A, 8, -1, 1, 8},
      {VORSK_CMD_UNGARRISON, 20, -1, 1, 20, -1, 4, true},
      {VORSK_CMD_UNIT_ORDER_B, 8, -1, 1, 8},
      {VORSK_CMD_TOGGLE_OBJECT, 8, -1, -1, -1, 4, -1, true},
      {VORSK_CMD_SIGNAL, 32, 28, -1, -1, -1, 20, false, {{29, 1}}},
      {VORSK_CMD_UNIT_ORDER_C, 12, -1, 1, 12},
      {VORSK_CMD_GROUP_ORDER, 24, -1, 1, 24, -1, 12, false, {{8, 1}}},
      {VORSK_CMD_PLAYER_OFFER, 15, 1, -1, -1, -1, -1, false, {{2, 2}}},
      {VORSK_CMD_CHANGE_QUEUE, 12, -1, -1, -1, 4, -1, true, {{8, 83}, {10, 1}}},
      {VORSK_CMD_SET_PRODUCER_VALUE, 20, -1, 1, 20, -1, 12, true},
      {VORSK_CMD_MOVE_PLAYER_MARKER, 8, -1, -1, -1, 4},
      {VORSK_CMD_SELL, 8, 1, -1, -1, -1, -1, false, {{3, 1}}},
      {VORSK_CMD_BUY, 8, 1, -1, -1, -1, -1, false, {{3, 1}}},
      {VORSK_CMD_STOP_ACTION, 12, -1, -1, -1, 4},
      {VORSK_CMD_ACTION_134, 12, 2, 1, 12},
      {VORSK_CMD_TRANSFORM_OBJECT, 8, -1, -1, -1, 4, -1, true},
      {VORSK_CMD_GARRISON_ALL, 12, -1, -1, -1, 4, -1, true},
      {VORSK_CMD_EJECT_ALL, 8, -1, -1, -1, 4, -1, true},
      {KVO_CMD_SAVE_GAME, KVO_CMD_SAVE_LENGTH, 2},
      // Last: their honest forms take the unit and the player out of the game.
      {VORSK_CMD_DELETE, 12, 8, -1, -1, 4},
      {KVO_CMD_RESIGN, 4, 1, -1, -1, -1, -1, false, {{2, 1}}},
  };
  return t;
}

enum Fault { OTHER_PLAYER, OTHERS_OBJECT, NEVER_GIVEN, COUNT_BEYOND, NOT_FINITE, HUGE_COUNT };
const char* const FAULT_NAMES[] = {"another player", "another's object", "an id never given", "a count beyond the record",
                                   "a number that is not finite", "a count above a selection"};

struct Rights : Game {
  KVO_Static_Object* unit = nullptr;
  KVO_Static_Object* house = nullptr;
  KVO_Static_Object* their_unit = nullptr;
  KVO_Static_Object* their_house = nullptr;
  std::vector<std::string> log;
  std::array<int32_t, 4> kept_ids{};

  void SetUp() override {
    Game::SetUp();
    make_players(2);
    unit = make(1, 83, 5, 5);
    house = make(1, 109, 20, 20);
    their_unit = make(2, 83, 9, 9);
    their_house = make(2, 109, 30, 30);
    kept_ids = {unit->id, house->id, their_unit->id, their_house->id};
    handler->multiplayer = true;
    handler->slot_players[1] = 1;
    handler->slot_players[2] = 2;
    handler->host_player = 2;   // slot 1, the sender of every row, is not the host
    handler->host_record.log_line = [this](const std::string& l) { log.push_back(l); };
    game->set_cheats_enabled(0);
    for (int p = 1; p <= 2; ++p) player(p).attributes[0] = player(p).attributes[1] = 100;
  }

  std::vector<uint8_t> honest(const Layout& l, bool with_ids = true) {
    std::vector<uint8_t> r(size_t(l.length) + (l.ids_at >= 0 && with_ids ? 4 : 0), 0);
    Command_Record_Writer w(r.size(), l.code);
    if (l.player_at >= 0) w.u8(size_t(l.player_at), 1);
    if (l.count_at >= 0) w.u8(size_t(l.count_at), with_ids ? 1 : 0);
    const int32_t acting = l.house ? house->id : unit->id;
    if (l.ids_at >= 0 && with_ids) w.i32(size_t(l.ids_at), acting);
    if (l.object_at >= 0) w.i32(size_t(l.object_at), acting);
    if (l.float_at >= 0) w.f32(size_t(l.float_at), 1.0f);
    for (auto [at, v] : l.bytes) w.u8(size_t(at), v);
    if (l.code == VORSK_CMD_DELETE) w.i32(8, 1);
    if (l.code == VORSK_CMD_TRIBUTE) w.f32(8, 0.25f);
    return w.bytes();
  }
  // The record with the fault, or nothing when the code has no field it could be put in.
  std::vector<uint8_t> faulty(const Layout& l, Fault f) {
    std::vector<uint8_t> r = honest(l);
    auto put_id = [&](int32_t id) {
      if (l.ids_at < 0 && l.object_at < 0) return false;
      if (l.ids_at >= 0) store_id(r, size_t(l.ids_at), id);
      if (l.object_at >= 0) store_id(r, size_t(l.object_at), id);
      return true;
    };
    switch (f) {
      case OTHER_PLAYER:
        if (l.player_at < 0) return {};
        if (l.code == VORSK_CMD_PLAYER_SETTING) r[3] = 0;
        r[size_t(l.player_at)] = 2;
        if (l.code == VORSK_CMD_DELETE) r[size_t(l.player_at)] = 2;
        return r;
      case OTHERS_OBJECT:
        if (!put_id(l.house ? their_house->id : their_unit->id)) return {};
        return r;
      case NEVER_GIVEN:
        if (!put_id(world->id_cursor + 1000)) return {};
        return r;
      case COUNT_BEYOND:
        if (l.count_at < 0) return {};
        r[size_t(l.count_at)] = 2;
        return r;
      case HUGE_COUNT:
        if (l.count_at < 0) return {};
        r[size_t(l.count_at)] = 41;
        r.resize(r.size() + 40 * 4, 0);
        return r;
      case NOT_FINITE: {
        if (l.float_at < 0) return {};
        Command_Record_Writer w(r.size(), l.code);
        w.bytes() = r;
        w.f32(size_t(l.float_at), std::numeric_limits<float>::quiet_NaN());
        return w.bytes();
      }
    }
    return {};
  }
  static void store_id(std::vector<uint8_t>& r, size_t at, int32_t id) {
    for (int i = 0; i < 4; ++i) r[at + size_t(i)] = uint8_t(uint32_t(id) >> (8 * i));
  }
  // What a refused record must leave as it was.
  std::vector<float> stocks() {
    std::vector<float> s;
    for (int p = 1; p <= 2; ++p) s.insert(s.end(), player(p).attributes.begin(), player(p).attributes.end());
    for (int32_t id : kept_ids)
      if (const KVO_Static_Object* o = world->get_object(id)) s.push_back(o->x), s.push_back(float(o->state));
      else s.push_back(-1);
    return s;
  }
  // Queues the record from slot 1 and runs the command step; true when it was refused whole:
  // counted, logged once, no request made and nothing changed.
  ::testing::AssertionResult refused(const std::vector<uint8_t>& r) {
    const int before = cmd().refused;
    const size_t lines = log.size();
    const std::vector<float> was = stocks();
    queue(r, 1);
    const int ran = step();
    if (ran != 0 || cmd().refused != before + 1) return ::testing::AssertionFailure() << "executed";
    if (log.size() != lines + 1) return ::testing::AssertionFailure() << "logged " << log.size() - lines << " times";
    if (!cmd().requests.empty()) return ::testing::AssertionFailure() << "asked " << cmd().requests[0].op;
    if (stocks() != was) return ::testing::AssertionFailure() << "changed the game";
    return ::testing::AssertionSuccess();
  }
  bool executed(const std::vector<uint8_t>& r) {
    const int before = cmd().executed;
    queue(r, 1);
    step();
    platform::advance_manual_time(1000);
    return cmd().executed == before + 1;
  }
};

TEST_F(Rights, EveryCodeTakesItsHonestFormAndRefusesEveryFault) {
  std::vector<bool> has_row(256, false);
  for (const Layout& l : layouts()) {
    has_row[l.code] = true;
    SCOPED_TRACE("code " + std::to_string(l.code));
    ASSERT_TRUE(executed(honest(l))) << "the honest form";
    int faults = 0;
    for (Fault f : {OTHER_PLAYER, OTHERS_OBJECT, NEVER_GIVEN, COUNT_BEYOND, NOT_FINITE, HUGE_COUNT}) {
      const std::vector<uint8_t> r = faulty(l, f);
      if (r.empty()) continue;
      ++faults;
      EXPECT_TRUE(refused(r)) << FAULT_NAMES[f];
      EXPECT_TRUE(executed(honest(l))) << "the honest form after " << FAULT_NAMES[f];
    }
    EXPECT_GT(faults, 0) << "every code has a field a peer could bend";
  }
  // A code without a row has no effect anywhere: whatever its length, nobody may send it.
  for (int code = 0; code < 256; ++code) {
    if (has_row[size_t(code)] || code == KVO_CMD_SAVE_GAME) continue;
    for (size_t length : {size_t(1), size_t(8), size_t(40)}) {
      std::vector<uint8_t> r(length, 0);
      r[0] = uint8_t(code);
      EXPECT_TRUE(refused(r)) << "code " << code << " of " << length << " bytes";
    }
  }
}

// The values of the player setting, the tribute and the two kinds of orders with a table of
// their own: what an honest sender can put there is taken, anything else refused.
TEST_F(Rights, SettingsTributesAndKindsTakeOnlyTheirTables) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Row {
    const char* what;
    uint8_t code, sub;
    int at;           // where the value goes
    float value;      // written as a float, or
    int byte = -1;    // as a byte
    bool taken;
  };
  const Row rows[] = {
      {"speed 2.0", VORSK_CMD_PLAYER_SETTING, VORSK_SET_GAME_SPEED, 8, 2.0f, -1, true},
      {"speed 16", VORSK_CMD_PLAYER_SETTING, VORSK_SET_GAME_SPEED, 8, 16.0f, -1, true},
      {"speed -5", VORSK_CMD_PLAYER_SETTING, VORSK_SET_GAME_SPEED, 8, -5.0f, -1, false},
      {"speed 1e30", VORSK_CMD_PLAYER_SETTING, VORSK_SET_GAME_SPEED, 8, 1e30f, -1, false},
      {"speed NaN", VORSK_CMD_PLAYER_SETTING, VORSK_SET_GAME_SPEED, 8, nan, -1, false},
      {"speed 3", VORSK_CMD_PLAYER_SETTING, VORSK_SET_GAME_SPEED, 8, 3.0f, -1, false},
      {"diplomacy stance infinite", VORSK_CMD_PLAYER_SETTING, VORSK_SET_DIPLOMACY, 8, inf, -1, false},
      {"sub-code 12 (no effect)", VORSK_CMD_PLAYER_SETTING, 12, 8, 0, -1, true},
      {"sub-code 15", VORSK_CMD_PLAYER_SETTING, 15, 8, 0, -1, false},
      {"sub-code 255", VORSK_CMD_PLAYER_SETTING, 255, 8, 0, -1, false},
      {"fee 0.25", VORSK_CMD_TRIBUTE, 0, 8, 0.25f, -1, true},
      {"fee 1", VORSK_CMD_TRIBUTE, 0, 8, 1.0f, -1, true},
      {"fee -10", VORSK_CMD_TRIBUTE, 0, 8, -10.0f, -1, false},
      {"fee 1.5", VORSK_CMD_TRIBUTE, 0, 8, 1.5f, -1, false},
      {"fee NaN", VORSK_CMD_TRIBUTE, 0, 8, nan, -1, false},
      {"amount NaN", VORSK_CMD_TRIBUTE, 0, 4, nan, -1, false},
      {"amount infinite", VORSK_CMD_TRIBUTE, 0, 4, inf, -1, false},
      {"ungarrison mode 6", VORSK_CMD_UNGARRISON, 0, 12, 0, 6, true},
      {"ungarrison mode 7", VORSK_CMD_UNGARRISON, 0, 12, 0, 7, false},
      {"group order kind 6", VORSK_CMD_GROUP_ORDER, 0, 8, 0, 6, true},
      {"group order kind 0", VORSK_CMD_GROUP_ORDER, 0, 8, 0, 0, false},
      {"group order kind 7", VORSK_CMD_GROUP_ORDER, 0, 8, 0, 7, false},
  };
  for (const Row& row : rows) {
    const Layout* l = nullptr;
    for (const Layout& c : layouts())
      if (c.code == row.code) l = &c;
    ASSERT_TRUE(l);
    Command_Record_Writer w(size_t(l->length), row.code);
    w.bytes() = honest(*l);
    if (row.code == VORSK_CMD_PLAYER_SETTING) w.u8(1, row.sub);
    if (row.byte >= 0) w.u8(size_t(row.at), uint8_t(row.byte));
    else w.f32(size_t(row.at), row.value);
    if (row.taken) EXPECT_TRUE(executed(w.bytes())) << row.what;
    else EXPECT_TRUE(refused(w.bytes())) << row.what;
  }
  // The stocks after the taken tributes: 100 given twice, 25 and 100 of fee.
  EXPECT_FLOAT_EQ(player(2).attributes[0], 102.0f) << "the receiver got the two honest tributes";
}

// Who may send the settings that act for the whole game or mint resources.
TEST_F(Rights, GameWideSettingsComeOnlyFromTheSlotsThatMaySendThem) {
  auto setting = [](uint8_t sub, int16_t player, float value) {
    Command_Record_Writer w(16, VORSK_CMD_PLAYER_SETTING);
    w.u8(1, sub), w.i16(2, player), w.i16(4, 0), w.f32(8, value), w.i32(12, 0);
    return w.bytes();
  };
  // A resource for one's own player, cheats off: refused; with cheats on: taken.
  EXPECT_TRUE(refused(setting(VORSK_SET_RESOURCE, 1, 500.0f)));
  game->set_cheats_enabled(1);
  ASSERT_TRUE(executed(setting(VORSK_SET_RESOURCE, 1, 500.0f)));
  EXPECT_FLOAT_EQ(player(1).attributes[0], 600.0f);
  game->set_cheats_enabled(0);
  // The host for its computer player: taken; slot 1 for it: refused.
  player(2).computer_player = 1;
  const auto for_computer = setting(VORSK_SET_RESOURCE, 2, 50.0f);
  EXPECT_TRUE(refused(for_computer));
  const int before = cmd().executed;
  queue(for_computer, 2);
  step();
  EXPECT_EQ(cmd().executed, before + 1);
  EXPECT_FLOAT_EQ(player(2).attributes[0], 150.0f);
  // The game speed for another slot's player: refused.
  EXPECT_TRUE(refused(setting(VORSK_SET_GAME_SPEED, 2, 2.0f)));
  // The out-of-sync end from a slot that is not the host's: refused, and the game goes on.
  Command_Record_Writer end(16, VORSK_CMD_PLAYER_SETTING);
  end.u8(1, VORSK_SET_OUT_OF_SYNC_END), end.i32(12, 7);
  EXPECT_TRUE(refused(end.bytes()));
  EXPECT_EQ(player(1).game_status, STATUS_PLAYING);
  // From the host it ends the game for the local player.
  queue(end.bytes(), 2);
  step();
  EXPECT_NE(player(1).game_status, STATUS_PLAYING);
}

// A slot resigns for itself; the host resigns for a computer player it runs (whose slot no
// machine sends from), never for another machine's human player.
TEST_F(Rights, TheHostResignsForItsComputerPlayerOnly) {
  Command_Record_Writer w(4, KVO_CMD_RESIGN);
  w.u8(1, 1), w.u8(2, 1), w.u8(3, 1);
  const std::vector<uint8_t> resign = w.bytes();
  auto from_host = [&] {
    const int before = cmd().executed;
    queue(resign, 2);
    step();
    return cmd().executed == before + 1;
  };
  EXPECT_FALSE(from_host());
  EXPECT_EQ(player(1).game_status, STATUS_PLAYING);
  player(1).computer_player = 1;
  EXPECT_TRUE(from_host());
  EXPECT_EQ(player(1).game_status, STATUS_LOST);
  EXPECT_EQ(player(1).resigned, 1);
}

}  // namespace
