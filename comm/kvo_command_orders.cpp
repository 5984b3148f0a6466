// The players' orders turned into the senders of their codes: the players describe an order
// by its code, units, target and values; the sender builds its record.
#include <cmath>

#include "comm/kvo_command.h"
#include "objects/kvo_static_object.h"
#include "world/kvo_game_world.h"

namespace {
// A value the order does not carry reads as 0, so the cases below can index freely without first
// checking how many values came.
float value(const KVO_Command_Order& o, size_t i) { return i < o.values.size() ? o.values[i] : 0.0f; }
// Fractions are dropped toward zero and NaN becomes 0, by way of command_whole. A cast to a
// narrower type after this keeps only the low bits: 70000 cast to int16_t gives 4464.
int32_t ivalue(const KVO_Command_Order& o, size_t i) { return command_whole(value(o, i)); }
}  // namespace

// Resolves the unit ids and the target to objects once, before the switch. Senders that work on
// objects get u and n, those that work on ids get o.units directly. The pointer u points into the
// local vector, so units must not change between here and the send.
bool KVO_Command::submit_order(const KVO_Command_Order& o) {
  std::vector<KVO_Static_Object*> units;
  for (int32_t id : o.units) units.push_back(get_object(id));
  const int16_t n = int16_t(units.size());
  KVO_Static_Object* const* u = units.data();
  KVO_Static_Object* target = get_object(o.target);
  switch (o.code) {
    case KVO_CMD_ORDER: return send_order(u, n, target, value(o, 0), value(o, 1));
    case KVO_CMD_STOP: return send_stop(u, n);
    case KVO_CMD_ORDER_UNITS:
      return send_order_units(o.player, o.units.data(), n, o.target, value(o, 0), value(o, 1), ivalue(o, 2));
    case KVO_CMD_MOVE: return send_move(u, n, target, value(o, 0), value(o, 1));
    case KVO_CMD_PLACE_OBJECT:
      return send_place_object(int16_t(ivalue(o, 0)), o.player, value(o, 1), value(o, 2), value(o, 3));
    case KVO_CMD_ADD_RESOURCE: return send_add_resource(o.player, ivalue(o, 0), value(o, 1));
    case KVO_CMD_UNIT_AI_ORDER:
      // The list must be tested before units[0] is read; this order acts for its first unit only.
      if (o.units.empty()) return false;
      queue_unit_ai_order(o.player, o.player, o.units[0], ivalue(o, 0), o.target, ivalue(o, 1), value(o, 2),
                          value(o, 3), value(o, 4), value(o, 5), ivalue(o, 6), ivalue(o, 7), ivalue(o, 8));
      // queue_unit_ai_order gives no result that is used here, so true means only that the order
      // was handed on.
      return true;
    case KVO_CMD_RESIGN: return send_resign(o.player, ivalue(o, 0), ivalue(o, 1));
    case KVO_CMD_UNIT_WAYPOINTS: {
      if (o.units.empty()) return false;
      std::vector<uint8_t> points;
      for (float v : o.values) points.push_back(uint8_t(v));
      // Three bytes make one point and an incomplete last point is not counted: 7 values give 7 /
      // 3 = 2 points.
      return send_unit_waypoints(o.player, o.units[0], points.data(), int32_t(points.size() / 3));
    }
    case KVO_CMD_WAYPOINT: return send_waypoint(u, n, uint8_t(ivalue(o, 0)), uint8_t(ivalue(o, 1)));
    case KVO_CMD_STANCE: return send_stance(u, n, ivalue(o, 0));
    case KVO_CMD_ORDER_701: return send_order_701(u, n, target);
    case KVO_CMD_ORDER_712: return send_order_712(u, n, target);
    case KVO_CMD_PATROL: {
      std::vector<float> xs, ys;
      // The first value is the number of points and x, y pairs follow it: with a count of 2 the
      // points come from values 1, 2 and 3, 4. Pairs missing from the order become 0, 0, and a
      // count of zero or less leaves both lists empty.
      for (int32_t i = 0; i < ivalue(o, 0); ++i) xs.push_back(value(o, 1 + 2 * size_t(i))), ys.push_back(value(o, 2 + 2 * size_t(i)));
      return send_patrol(u, n, int32_t(xs.size()), xs.data(), ys.data());
    }
    case KVO_CMD_ORDER_730:
      // Only the target's position at this moment goes out, not its id, so without a target there
      // is nothing to send.
      return target ? send_order_730(u, n, target->x, target->y) : false;
    case KVO_CMD_FORMATION: return send_formation(u, n, o.player, ivalue(o, 0));
    // Rounding comes first because command_whole cuts off the fraction: 89.7 would otherwise go
    // out as 89 instead of 90.
    case KVO_CMD_WHEEL: return send_wheel(o.player, ivalue(o, 0), command_whole(std::round(value(o, 1))));
    case KVO_CMD_ABOUT_FACE: return send_about_face(o.player, ivalue(o, 0));
    case KVO_CMD_SET_FORMATION_TYPE: return send_formation_type(o.player, ivalue(o, 0), ivalue(o, 1));
    case KVO_CMD_SET_PLAYER_VALUES:
      return send_player_values(o.player, ivalue(o, 0), ivalue(o, 1), ivalue(o, 2), ivalue(o, 3), value(o, 4),
                                uint8_t(ivalue(o, 5)));
    case KVO_CMD_SET_PLAYER_VALUE: return send_player_value(o.player, ivalue(o, 0));
    default: return false;
  }
}

// Handles its own codes and leaves the others to KVO_Command::submit_order, which resolves the
// same ids again from the unchanged order.
bool VORSK_Command::submit_order(const KVO_Command_Order& o) {
  std::vector<KVO_Static_Object*> units;
  for (int32_t id : o.units) units.push_back(get_object(id));
  const int16_t n = int16_t(units.size());
  KVO_Static_Object* const* u = units.data();
  KVO_Static_Object* target = get_object(o.target);
  // Stands for the acting unit where a sender takes one id. Train and research still send with -1
  // when no unit is named, whereas delete, eject and garrison return false.
  const int32_t first = o.units.empty() ? -1 : o.units[0];
  switch (o.code) {
    case VORSK_CMD_TRAIN: {
      bool sent = false;
      // One record is sent per piece, and at least one: a missing or zero count gives max(1, 0) =
      // 1. The send stands left of the || so that it runs on each pass; with sent on the left, the
      // loop would stop sending after its first success. The result is true if at least one send
      // succeeded.
      for (int32_t i = 0; i < std::max(1, ivalue(o, 1)); ++i)
        sent = send_train(o.player, first, int16_t(ivalue(o, 0)), -1) || sent;
      return sent;
    }
    case VORSK_CMD_RESEARCH: return send_research(o.player, first, int16_t(ivalue(o, 0)), -1);
    case VORSK_CMD_BUILD:
      // The players name their builders as objects: the object-making value goes out as -1 and
      // the fourth value (the variant the player placed) is the byte the new building keeps.
      return send_build(u, n, int16_t(ivalue(o, 0)), value(o, 1), value(o, 2), uint8_t(ivalue(o, 3)));
    case VORSK_CMD_BUILD_LINE:
      return send_build_line_ids(o.player, o.units.data(), n, int16_t(ivalue(o, 0)), ivalue(o, 1), ivalue(o, 2),
                                 ivalue(o, 3), ivalue(o, 4), -1);
    case VORSK_CMD_PLAYER_SETTING:
      // A sub-code without a case ends here with false and is not passed on to the base class.
      switch (o.sub_code) {
        case VORSK_SET_DIPLOMACY: return send_diplomacy(o.player, ivalue(o, 0), int16_t(ivalue(o, 1)));
        case VORSK_SET_REVEAL_ENEMIES: return send_reveal_enemies(o.player);
        default: return false;
      }
    case VORSK_CMD_DELETE: return units.empty() ? false : send_delete(units[0]);
    case VORSK_CMD_SET_OBJECT_VALUE:
      // A single object goes through a sender that takes its id and the player; other counts, zero
      // included, use the list form.
      if (n == 1) return send_set_object_value_one(first, o.player, ivalue(o, 0));
      return send_set_object_value(u, n, ivalue(o, 0));
    case VORSK_CMD_SET_OBJECT_POINT: return send_set_object_point(u, n, value(o, 0), value(o, 1));
    case VORSK_CMD_GROUP_ORDER:
      return send_group_order(u, n, uint8_t(ivalue(o, 0)), 0, target, value(o, 1), value(o, 2), 0);
    case VORSK_CMD_UNIT_ORDER_A: return send_unit_order_a(u, n, target);
    case VORSK_CMD_UNIT_ORDER_B: return send_unit_order_b(u, n, target);
    // The order's values supply no point here, so both coordinates go out as -1.
    case VORSK_CMD_UNGARRISON: return send_ungarrison(u, n, -1.0f, -1.0f, uint8_t(ivalue(o, 0)), ivalue(o, 1));
    case VORSK_CMD_SELL: return send_sell(o.player, ivalue(o, 0), ivalue(o, 1), o.target);
    case VORSK_CMD_BUY: return send_buy(o.player, ivalue(o, 0), ivalue(o, 1), o.target);
    case VORSK_CMD_EJECT_ALL: return units.empty() ? false : send_eject_all(units[0]);
    case VORSK_CMD_GARRISON_ALL: return units.empty() ? false : send_garrison_all(units[0], ivalue(o, 0));
    default: return KVO_Command::submit_order(o);
  }
}
