// The world's command object, in both layers. Until player commands are built it is a
// stand-in: it keeps the world and the application object it is made for, records every
// order the players' senders hand it (in the order they came) and executes nothing, so a
// world read from its data file is whole and the senders can be tested.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class basegame;
class KVO_Game_World;

// Command codes of the engine and of the game layer, and the game layer's player-setting
// sub-codes (command 103).
enum : uint8_t {
  KVO_CMD_ORDER = 0, KVO_CMD_STOP = 1, KVO_CMD_ORDER_UNITS = 2, KVO_CMD_MOVE = 3, KVO_CMD_PLACE_OBJECT = 4,
  KVO_CMD_ADD_RESOURCE = 5, KVO_CMD_TRIBUTE = 7, KVO_CMD_UNIT_AI_ORDER = 10, KVO_CMD_RESIGN = 11,
  KVO_CMD_UNIT_WAYPOINTS = 12, KVO_CMD_WAYPOINT = 16, KVO_CMD_STANCE = 18, KVO_CMD_ORDER_701 = 19,
  KVO_CMD_ORDER_712 = 20, KVO_CMD_PATROL = 21, KVO_CMD_ORDER_730 = 22, KVO_CMD_FORMATION = 23, KVO_CMD_WHEEL = 25,
  KVO_CMD_ABOUT_FACE = 26, KVO_CMD_SET_PLAYER_VALUES = 28, KVO_CMD_SET_PLAYER_VALUE = 29,
  KVO_CMD_SET_FORMATION_TYPE = 30,
  VORSK_CMD_TRAIN = 100, VORSK_CMD_RESEARCH = 101, VORSK_CMD_BUILD = 102, VORSK_CMD_PLAYER_SETTING = 103,
  VORSK_CMD_BUILD_LINE = 105, VORSK_CMD_DELETE = 106, VORSK_CMD_SET_OBJECT_POINT = 107, VORSK_CMD_TRIBUTE = 108,
  VORSK_CMD_SET_OBJECT_VALUE = 109, VORSK_CMD_UNIT_ORDER_A = 110, VORSK_CMD_UNGARRISON = 111,
  VORSK_CMD_UNIT_ORDER_B = 112, VORSK_CMD_GROUP_ORDER = 117, VORSK_CMD_SELL = 122, VORSK_CMD_BUY = 123,
  VORSK_CMD_GARRISON_ALL = 127, VORSK_CMD_EJECT_ALL = 128,
};
enum : uint8_t { VORSK_SET_DIPLOMACY = 0, VORSK_SET_REVEAL_ENEMIES = 10 };

// An order as a sender hands it on: the code (and sub-code of command 103), the issuing
// player, the units by id, the target by id (-1 none) and the code's further fields in order.
struct KVO_Command_Order {
  uint8_t code = 0;
  uint8_t sub_code = 0;
  int32_t player = -1;
  std::vector<int32_t> units;
  int32_t target = -1;
  std::vector<float> values;
  std::string text;
};

class KVO_Command {
 public:
  KVO_Command(KVO_Game_World* world, basegame* game) : world(world), game(game) {}
  virtual ~KVO_Command() = default;
  KVO_Command(const KVO_Command&) = delete;
  KVO_Command& operator=(const KVO_Command&) = delete;

  // Executes the commands due in this turn; none are ever queued yet.
  virtual int do_commands() { return 0; }
  // Takes an order from a sender; 1 when it was taken.
  virtual int submit(const KVO_Command_Order& order) {
    submitted.push_back(order);
    return 1;
  }
  // The tribute sender: (giver, receiver, resource, amount, fee factor).
  virtual int send_tribute(int32_t giver, int32_t receiver, int32_t resource, float amount, float fee) {
    KVO_Command_Order o;
    o.code = KVO_CMD_TRIBUTE;
    o.player = giver;
    o.values = {float(receiver), float(resource), amount, fee};
    return submit(o);
  }

  KVO_Game_World* world;
  basegame* game;
  std::vector<KVO_Command_Order> submitted;
};

// The game layer's command object: the game's own codes join the engine's here.
class VORSK_Command : public KVO_Command {
 public:
  using KVO_Command::KVO_Command;
  int send_tribute(int32_t giver, int32_t receiver, int32_t resource, float amount, float fee) override {
    KVO_Command_Order o;
    o.code = VORSK_CMD_TRIBUTE;
    o.player = giver;
    o.values = {float(receiver), float(resource), amount, fee};
    return submit(o);
  }
};
