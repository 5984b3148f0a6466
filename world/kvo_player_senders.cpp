// The engine player's command senders: each picks the units from the selection, checks its
// preconditions and hands one order to the world's command object. None changes the game.
#include <cmath>

#include "comm/kvo_command.h"
#include "objects/kvo_static_object.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"

// Gives null when there is no world, which submit turns into a plain false.
KVO_Command* KVO_Player::command() const { return world ? world->command : nullptr; }

// The common exit for orders built here. A negative player number is replaced by this player's,
// and the result is whatever the command object answers.
bool KVO_Player::submit(KVO_Command_Order& order) const {
  KVO_Command* c = command();
  if (!c) return false;
  if (order.player < 0) order.player = player_number;
  return c->submit_order(order);
}

// Runs find_selected_objects for this player's own units and copies their ids out, so the orders
// don't depend on the shared result array. On failure first is null and ids is empty, so callers
// must return before they touch first.
bool KVO_Player::selected_ids(std::vector<int32_t>& ids, KVO_Static_Object*& first, int32_t min_level, int32_t kind,
                              int32_t mode, int32_t unit_class, uint32_t flag_mask) {
  KVO_Static_Object** list = nullptr;
  int16_t n = 0;
  ids.clear();
  first = nullptr;
  if (!find_selected_objects(list, n, min_level, unit_class, -1, kind, false, mode, flag_mask)) return false;
  for (int16_t i = 0; i < n; ++i) ids.push_back(list[i]->id);
  // The match in the lowest slot becomes first; the senders let this one unit acknowledge for the
  // whole group.
  first = list[0];
  return true;
}

namespace {
// Values are identified by position alone, so the order in each sender's list is part of the
// command's format and must not be changed on one side. The defaults mean no units, no target and
// no values.
KVO_Command_Order order_of(uint8_t code, int32_t player, std::vector<int32_t> units = {}, int32_t target = -1,
                           std::vector<float> values = {}) {
  KVO_Command_Order o;
  o.code = code;
  o.player = player;
  o.units = std::move(units);
  o.target = target;
  o.values = std::move(values);
  return o;
}
// Turns a missing target into -1, the same value order_of uses for no target.
int32_t id_of(const KVO_Static_Object* o) { return o ? o->id : -1; }
}  // namespace

// Addresses one object by id, independent of the selection. The integers travel as floats, which
// hold whole numbers exactly up to 16777216.
bool KVO_Player::send_unit_ai_orders(int32_t player, int32_t object_id, int32_t order, int32_t target_id,
                                     int32_t target_owner, float x, float y, float value, float range, int32_t a,
                                     int32_t b, int32_t priority) {
  KVO_Command_Order o = order_of(KVO_CMD_UNIT_AI_ORDER, player, {object_id}, target_id,
                                 {float(order), float(target_owner), x, y, value, range, float(a), float(b),
                                  float(priority)});
  return submit(o);
}

// Acts on the object at once instead of submitting an order. Unknown ids, objects without unit AI
// and objects of other players are ignored. values must hold ten entries.
void KVO_Player::notify_object_ai(int32_t first, int32_t object_id, const float values[10]) {
  KVO_Static_Object* o = world ? world->get_object(object_id) : nullptr;
  if (!o || !o->has_unit_ai() || o->owner != this) return;
  float all[11];
  all[0] = float(first);
  for (int i = 0; i < 10; ++i) all[i + 1] = values[i];
  o->unit_ai_order(first, all + 1);
}

// Orders a single given object and leaves the selection aside, so nothing is acknowledged and no
// level filter applies.
bool KVO_Player::send_order_object(KVO_Static_Object* object, KVO_Static_Object* target, float x, float y) {
  if (!object) return false;
  KVO_Command_Order o = order_of(KVO_CMD_ORDER, player_number, {object->id}, id_of(target), {x, y});
  return submit(o);
}

bool KVO_Player::send_waypoints_command(int32_t object_id, const uint8_t* points, int32_t count) {
  KVO_Command_Order o = order_of(KVO_CMD_UNIT_WAYPOINTS, player_number, {object_id});
  // Each point takes three bytes, so a count of 2 appends 6 values. With null points the order
  // goes out with no values.
  for (int32_t i = 0; points && i < 3 * count; ++i) o.values.push_back(float(points[i]));
  return submit(o);
}

// Puts the points straight into the object's own waypoints, without an order. It reads the same
// layout of three bytes per point as send_waypoints_command; point 1 is bytes 3, 4 and 5.
void KVO_Player::add_waypoints(int32_t object_id, const uint8_t* points, int32_t count) {
  KVO_Static_Object* o = world ? world->get_object(object_id) : nullptr;
  if (!o || !points) return;
  for (int32_t i = 0; i < count; ++i) o->add_waypoint(float(points[3 * i]), float(points[3 * i + 1]), float(points[3 * i + 2]));
}

bool KVO_Player::send_move_command(KVO_Static_Object* target, float x, float y) {
  std::vector<int32_t> ids;
  KVO_Static_Object* first;
  if (!selected_ids(ids, first)) return false;
  // The acknowledgement comes before the submit, so it happens whatever the command object
  // answers.
  first->move_acknowledge();
  KVO_Command_Order o = order_of(KVO_CMD_MOVE, player_number, ids, id_of(target), {x, y});
  return submit(o);
}

// With a target this submits one order for the whole group and then one AI order per unit, so 5
// units make 6 orders. Without a target just the group order goes out. True means that units were
// found.
bool KVO_Player::send_order_units_command(KVO_Static_Object* target, float x, float y) {
  std::vector<int32_t> ids;
  KVO_Static_Object* first;
  if (!selected_ids(ids, first)) return false;
  if (target) first->order_acknowledge(target);
  KVO_Command_Order o = order_of(KVO_CMD_ORDER_UNITS, player_number, ids, id_of(target), {x, y});
  submit(o);
  if (target) {
    const int32_t owner = target->owner ? target->owner->player_number : -1;
    // The range is half the target's x_radius, so a radius of 3 gives 1.5; a target without a
    // master gives 0.
    const float range = target->master ? target->master->x_radius / 2 : 0.0f;
    for (int32_t id : ids)
      send_unit_ai_orders(player_number, id, 701, target->id, owner, target->x, target->y, 1.0f, range, 0,
                          0, 100);
  }
  return true;
}

// Sends the same command code as send_order_object, but with the ids of all matching selected
// units. The first unit acknowledges if there is a target to respond to.
bool KVO_Player::send_order_selected(KVO_Static_Object* target, float x, float y) {
  std::vector<int32_t> ids;
  KVO_Static_Object* first;
  if (!selected_ids(ids, first)) return false;
  if (target) first->order_acknowledge(target);
  KVO_Command_Order o = order_of(KVO_CMD_ORDER, player_number, ids, id_of(target), {x, y});
  return submit(o);
}

bool KVO_Player::send_order_command(KVO_Static_Object* object, KVO_Static_Object* target, float x, float y) {
  if (!object) return false;
  KVO_Command_Order o = order_of(KVO_CMD_ORDER, player_number, {object->id}, id_of(target), {x, y});
  return submit(o);
}

bool KVO_Player::send_stop_command() {
  std::vector<int32_t> ids;
  KVO_Static_Object* first;
  // Level 3 is the same limit that find_selected_objects puts in place of -1.
  if (!selected_ids(ids, first, 3)) return false;
  first->command_acknowledge();
  KVO_Command_Order o = order_of(KVO_CMD_STOP, player_number, ids);
  return submit(o);
}

bool KVO_Player::send_place_object_command(int16_t id, float x, float y, float z) {
  // The id must name a known master. Testing for -1 first keeps that value from being looked up.
  if (id == -1 || !get_master(id)) return false;
  KVO_Command_Order o = order_of(KVO_CMD_PLACE_OBJECT, player_number, {}, -1, {float(id), x, y, z});
  return submit(o);
}

bool KVO_Player::send_add_resource_command(int16_t resource, float amount) {
  if (resource == -1 || amount == 0) return false;
  KVO_Command_Order o = order_of(KVO_CMD_ADD_RESOURCE, player_number, {}, -1, {float(resource), amount});
  return submit(o);
}

bool KVO_Player::send_tribute_command(int32_t receiver, int16_t resource, float amount) {
  // The whole stock may be given but no more: with 100 held, 100 passes and 101 is refused.
  if (resource == -1 || amount == 0 || amount > attribute(resource)) return false;
  // Tribute goes through its own call on the command object rather than through submit, so the
  // null check has to be made here.
  KVO_Command* c = command();
  return c && c->send_tribute(player_number, receiver, resource, amount);
}

bool KVO_Player::send_resign_command(int32_t a, int32_t b) {
  // A player whose game has already ended can't resign.
  if (game_status != STATUS_PLAYING) return false;
  KVO_Command_Order o = order_of(KVO_CMD_RESIGN, player_number, {}, -1, {float(a), float(b)});
  return submit(o);
}

bool KVO_Player::send_waypoint_command(float x, float y) {
  std::vector<int32_t> ids;
  KVO_Static_Object* first;
  if (!selected_ids(ids, first)) return false;
  first->command_acknowledge();
  // Fractions are cut off, so (12.9, 7.2) is sent as (12, 7).
  KVO_Command_Order o = order_of(KVO_CMD_WAYPOINT, player_number, ids, -1, {std::trunc(x), std::trunc(y)});
  return submit(o);
}

bool KVO_Player::send_stance_command(int32_t stance) {
  std::vector<int32_t> ids;
  KVO_Static_Object* first;
  // Takes units of level 4 and up whose kind is 4. If none match, nothing is acknowledged or sent.
  if (!selected_ids(ids, first, 4, 4)) return false;
  first->command_acknowledge();
  KVO_Command_Order o = order_of(KVO_CMD_STANCE, player_number, ids, -1, {float(stance)});
  return submit(o);
}

bool KVO_Player::send_order_701_command(KVO_Static_Object* target) {
  std::vector<int32_t> ids;
  KVO_Static_Object* first;
  // Mode 2 leaves out formation members, so a selection made up of them alone sends nothing.
  if (!selected_ids(ids, first, 4, -1, 2)) return false;
  first->command_acknowledge();
  KVO_Command_Order o = order_of(KVO_CMD_ORDER_701, player_number, ids, id_of(target));
  return submit(o);
}

bool KVO_Player::send_order_712_command(KVO_Static_Object* target) {
  std::vector<int32_t> ids;
  KVO_Static_Object* first;
  // Picks units by the same rules as send_order_701_command; the two differ in the command code.
  if (!selected_ids(ids, first, 4, -1, 2)) return false;
  first->command_acknowledge();
  KVO_Command_Order o = order_of(KVO_CMD_ORDER_712, player_number, ids, id_of(target));
  return submit(o);
}

bool KVO_Player::send_patrol_command(int32_t count, const float* xs, const float* ys) {
  std::vector<int32_t> ids;
  KVO_Static_Object* first;
  if (!selected_ids(ids, first, 4)) return false;
  first->command_acknowledge();
  // The count leads so that a reader knows how many pairs follow. Two points give five values: 2,
  // x0, y0, x1, y1. Both arrays must hold count entries.
  KVO_Command_Order o = order_of(KVO_CMD_PATROL, player_number, ids, -1, {float(count)});
  for (int32_t i = 0; i < count; ++i) o.values.insert(o.values.end(), {xs[i], ys[i]});
  return submit(o);
}

// Takes the target as an id, not a pointer, and passes it on without checking that such an object
// exists.
bool KVO_Player::send_order_730_command(int32_t target_id, int32_t value) {
  std::vector<int32_t> ids;
  KVO_Static_Object* first;
  if (!selected_ids(ids, first, 4)) return false;
  first->command_acknowledge();
  KVO_Command_Order o = order_of(KVO_CMD_ORDER_730, player_number, ids, target_id, {float(value)});
  return submit(o);
}

bool KVO_Player::send_formation_command(int32_t type) {
  std::vector<int32_t> ids;
  KVO_Static_Object* first;
  // Mode 1 leaves out units of unit_class 1, while units already in a formation are accepted.
  if (!selected_ids(ids, first, 4, -1, 1)) return false;
  first->command_acknowledge();
  KVO_Command_Order o = order_of(KVO_CMD_FORMATION, player_number, ids, -1, {float(type)});
  return submit(o);
}

// This and the next two senders name a formation by its id instead of listing units, so they work
// whatever is selected. The id travels as the first value, not as the target.
bool KVO_Player::send_wheel_command(int32_t formation_id, float angle) {
  KVO_Command_Order o = order_of(KVO_CMD_WHEEL, player_number, {}, -1, {float(formation_id), angle});
  return submit(o);
}
bool KVO_Player::send_about_face_command(int32_t formation_id) {
  KVO_Command_Order o = order_of(KVO_CMD_ABOUT_FACE, player_number, {}, -1, {float(formation_id)});
  return submit(o);
}
bool KVO_Player::send_formation_type_command(int32_t formation_id, int32_t type) {
  KVO_Command_Order o = order_of(KVO_CMD_SET_FORMATION_TYPE, player_number, {}, -1, {float(formation_id), float(type)});
  return submit(o);
}
// The six values keep the parameter order, and all arrive as floats, including the byte f.
bool KVO_Player::send_player_values_command(int32_t a, int32_t b, int32_t c, int32_t d, float e, uint8_t f) {
  KVO_Command_Order o =
      order_of(KVO_CMD_SET_PLAYER_VALUES, player_number, {}, -1, {float(a), float(b), float(c), float(d), e, float(f)});
  return submit(o);
}
bool KVO_Player::send_player_value_command(int32_t value) {
  KVO_Command_Order o = order_of(KVO_CMD_SET_PLAYER_VALUE, player_number, {}, -1, {float(value)});
  return submit(o);
}
