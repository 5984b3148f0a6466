// The game layer's senders: production, building, settings, trade, tribute with a fee and
// the orders of the game's units and holders. Costs are reserved only after a submit.
#include <algorithm>
#include <bit>

#include "app/core/chat_log.h"
#include "app/core/field_bytes.h"

#include "comm/kvo_comm_handler.h"
#include "comm/kvo_command.h"
#include "objects/kvo_static_object.h"
#include "objects/vorsk_building_object.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_static_object.h"
#include "world/vorsk_player.h"

namespace {
// An ownerless or null object counts as player 0, so an order for it is submitted for player 0.
int32_t owner_of(const KVO_Static_Object* o) { return o && o->owner ? o->owner->player_number : 0; }
// -1 stands for no object. In send_objects a null entry therefore keeps its place in the id list
// instead of shifting the later ones.
int32_t id_of(const KVO_Static_Object* o) { return o ? o->id : -1; }
// Null when there is no world, no such player, or a player of another class. The senders then skip
// the cost reservation but still report the submit as done.
VORSK_Player* vorsk_player(KVO_Game_World* w, int32_t n) {
  return w ? dynamic_cast<VORSK_Player*>(w->get_player(n)) : nullptr;
}
// Line ends travel as one byte per coordinate, so they are clamped rather than wrapped: -3 becomes
// 0 and 300 becomes 255.
uint8_t tile_byte(int32_t v) { return uint8_t(std::clamp(v, 0, 255)); }
}  // namespace

// Common shape of an order for several objects: the count at byte 1, fixed fields written by fill
// below base, then four bytes per id from base on. With base 24 and 3 objects the record is 36
// bytes, with ids at 24, 28 and 32. base must equal the offset at which the executor reads its
// ids.
template <class F>
bool VORSK_Command::send_objects(uint8_t code, KVO_Static_Object* const* objects, int16_t count, size_t base, F fill) {
  if (!objects || count < 1) return false;
  // Objects past the limit are left out of the record, and the call can still return true.
  const int n = std::min<int>(count, KVO_CMD_MAX_UNITS);
  Command_Record_Writer w(base + 4 * size_t(n), code);
  w.u8(1, uint8_t(n));
  for (int i = 0; i < n; ++i) w.i32(base + 4 * size_t(i), id_of(objects[i]));
  // fill has to run here, while the writer still holds the bytes; the submit moves them out.
  fill(w);
  // The first object decides for which player the order is submitted; a selection of mixed owners
  // is not split.
  return submit(std::move(w.bytes()), owner_of(objects[0]));
}

// ---- production and building ----

bool VORSK_Command::send_train(int32_t player, int32_t building_id, int16_t master_id, int32_t target_id) {
  // A negative id is turned away before any cost is reserved or any flag is set.
  if (building_id < 0) return false;
  Command_Record_Writer w(16, VORSK_CMD_TRAIN);
  w.i32(4, building_id);
  w.u8(8, uint8_t(player));
  w.i16(10, master_id);
  w.i32(12, target_id);
  // Reserving and flagging wait for an accepted submit. do_train gives the reservation back and
  // clears the flag when the record runs; for a refused record nothing would undo them.
  if (!submit(std::move(w.bytes()), player)) return false;
  if (VORSK_Player* p = vorsk_player(world, player)) p->reserve_cost(master_id, false);
  set_waiting_for_command(building_id, 1);
  return true;
}

// Same layout as the train record, with the research number at byte 10. The true passed to
// reserve_cost marks that number as a research instead of a master id, and do_research must
// release it with the same value.
bool VORSK_Command::send_research(int32_t player, int32_t building_id, int16_t research, int32_t target_id) {
  if (building_id < 0) return false;
  Command_Record_Writer w(16, VORSK_CMD_RESEARCH);
  w.i32(4, building_id);
  w.u8(8, uint8_t(player));
  w.i16(10, research);
  w.i32(12, target_id);
  if (!submit(std::move(w.bytes()), player)) return false;
  if (VORSK_Player* p = vorsk_player(world, player)) p->reserve_cost(research, true);
  set_waiting_for_command(building_id, 1);
  return true;
}

// The building's waiting-for-command flag: set by the train and research senders, cleared by
// their executors.
void VORSK_Command::set_waiting_for_command(int32_t building_id, int32_t value) {
  // An unknown id changes nothing. The request goes out for any object that is found, but
  // command_pending exists on building objects alone.
  KVO_Static_Object* o = get_object(building_id);
  if (!o) return;
  request("building.set_waiting_for_command", building_id, -1, 0, 0, 0, value);
  if (auto* b = dynamic_cast<VORSK_Building_Object*>(o)) b->command_pending = value;
}

// Research 3 is refused on this path; send_research itself does not test for it. The -1 means that
// no target is given.
bool VORSK_Command::send_research_at(KVO_Static_Object* building, int16_t research) {
  if (!building || research == 3) return false;
  return send_research(owner_of(building), building->id, research, -1);
}

bool VORSK_Command::send_build(KVO_Static_Object* const* builders, int16_t count, int16_t master_id, float x, float y,
                               uint8_t value) {
  if (!builders || count < 1) return false;
  // This number goes into the record and picks whose cost is reserved. send_objects works out the
  // submitting player itself, from the same first builder.
  const int32_t player = builders[0] ? owner_of(builders[0]) : 255;
  const bool sent = send_objects(VORSK_CMD_BUILD, builders, count, 24, [&](Command_Record_Writer& w) {
    w.u8(2, uint8_t(player));
    w.f32(4, x);
    w.f32(8, y);
    w.i16(12, master_id);
    // send_build_ids puts its make_value here; do_build does not read these four bytes.
    w.i32(16, -1);
    // do_build stores this byte as the new building's placement_variant.
    w.u8(20, value);
  });
  // One building is reserved however many builders are sent, matching the single release in
  // do_build.
  if (sent)
    if (VORSK_Player* p = vorsk_player(world, player)) p->reserve_cost(master_id, false);
  return sent;
}

// For callers that hold ids and a player number instead of objects. The layout has to stay equal
// to that of send_build, since do_build reads both. If a computer player sends -1 as the first id,
// do_build places the building without builders.
bool VORSK_Command::send_build_ids(int32_t player, const int32_t* ids, int16_t count, int16_t master_id, float x,
                                   float y, int32_t make_value) {
  if (!ids || count < 1) return false;
  const int n = std::min<int>(count, KVO_CMD_MAX_UNITS);
  Command_Record_Writer w(24 + 4 * size_t(n), VORSK_CMD_BUILD);
  w.u8(1, uint8_t(n));
  w.u8(2, uint8_t(player));
  w.f32(4, x);
  w.f32(8, y);
  w.i16(12, master_id);
  w.i32(16, make_value);
  w.ids(24, ids, n);
  if (!submit(std::move(w.bytes()), player)) return false;
  if (VORSK_Player* p = vorsk_player(world, player)) p->reserve_cost(master_id, false);
  return true;
}

// No cost is reserved for a line. How many pieces fit is known when the record runs, and line_make
// then pays for them one by one.
bool VORSK_Command::send_build_line(KVO_Static_Object* const* builders, int16_t count, int16_t master_id, int32_t x1,
                                    int32_t y1, int32_t x2, int32_t y2) {
  if (!builders || count < 1) return false;
  const int32_t player = builders[0] ? owner_of(builders[0]) : 255;
  // The four tile bytes at 3 to 6 keep the fixed part down to 16 bytes, so the ids start at 16
  // here and not at 24 as in a build record.
  return send_objects(VORSK_CMD_BUILD_LINE, builders, count, 16, [&](Command_Record_Writer& w) {
    w.u8(2, uint8_t(player));
    w.u8(3, tile_byte(x1));
    w.u8(4, tile_byte(y1));
    w.u8(5, tile_byte(x2));
    w.u8(6, tile_byte(y2));
    w.i16(8, master_id);
    w.i32(12, -1);
  });
}

// The id form of send_build_line, with the same offsets. Here the caller's make_value fills byte
// 12, which do_build_line keeps in the line's value.
bool VORSK_Command::send_build_line_ids(int32_t player, const int32_t* ids, int16_t count, int16_t master_id,
                                        int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t make_value) {
  if (!ids || count < 1) return false;
  const int n = std::min<int>(count, KVO_CMD_MAX_UNITS);
  Command_Record_Writer w(16 + 4 * size_t(n), VORSK_CMD_BUILD_LINE);
  w.u8(1, uint8_t(n));
  w.u8(2, uint8_t(player));
  w.u8(3, tile_byte(x1));
  w.u8(4, tile_byte(y1));
  w.u8(5, tile_byte(x2));
  w.u8(6, tile_byte(y2));
  w.i16(8, master_id);
  w.i32(12, make_value);
  w.ids(16, ids, n);
  return submit(std::move(w.bytes()), player);
}

// The sign of count chooses the direction: 3 adds three units of master_id, -2 takes two out. Zero
// goes down the removal path with a count of zero.
bool VORSK_Command::send_change_queue(KVO_Static_Object* building, int16_t master_id, int16_t count) {
  if (!building) return false;
  Command_Record_Writer w(12, VORSK_CMD_CHANGE_QUEUE);
  w.i32(4, building->id);
  w.i16(8, master_id);
  w.i16(10, count);
  return submit(std::move(w.bytes()), owner_of(building));
}

// ---- settings (code 103) ----

namespace {
// All settings share one 16-byte record: the sub-code at 1 and two 16-bit numbers at 2 and 4.
// Bytes 8 and 12 are left for a float or an integer, which the senders below store straight into
// the returned vector.
std::vector<uint8_t> setting(uint8_t sub, int16_t player, int16_t second = 0) {
  Command_Record_Writer w(16, VORSK_CMD_PLAYER_SETTING);
  w.u8(1, sub);
  w.i16(2, player);
  w.i16(4, second);
  return std::move(w.bytes());
}
}  // namespace

bool VORSK_Command::send_diplomacy(int32_t player, int32_t other, int16_t stance) {
  // do_player_setting makes the same test again, because the game can end between the sending and
  // the execution.
  if (world && world->world_state == KVO_Game_World::STATE_GAME_OVER) return false;
  std::vector<uint8_t> r = setting(VORSK_SET_DIPLOMACY, int16_t(player), int16_t(other));
  // The stance goes in twice. The float at 8 is what the executor turns into a diplomacy setting;
  // the integer at 12 goes into the notice. bit_cast keeps the float's bits, so store_le32 can fix
  // their byte order.
  store_le32(&r[8], std::bit_cast<uint32_t>(float(stance)));
  store_le32(&r[12], uint32_t(int32_t(stance)));
  return submit(std::move(r), player);
}
// The executor applies the speed at byte 8 to the whole game; the player number in the record
// plays no part in that.
bool VORSK_Command::send_game_speed(float speed) {
  std::vector<uint8_t> r = setting(VORSK_SET_GAME_SPEED, int16_t(local_player_number()));
  store_le32(&r[8], std::bit_cast<uint32_t>(speed));
  return submit(std::move(r), 0);
}
// The value takes the place of the player number at byte 2, and do_player_setting reads it from
// there for this sub-code.
bool VORSK_Command::send_game_value(int16_t value) { return submit(setting(VORSK_SET_GAME_VALUE, value), 0); }
bool VORSK_Command::send_allied_victory(int32_t player, int32_t flag) {
  if (world && world->world_state == KVO_Game_World::STATE_GAME_OVER) return false;
  return submit(setting(VORSK_SET_ALLIED_VICTORY, int16_t(player), int16_t(flag)), player);
}
// Whether cheats are enabled is tested when the record runs, not here.
bool VORSK_Command::send_cheat(int32_t player, int32_t cheat) {
  return submit(setting(VORSK_SET_CHEAT, int16_t(player), int16_t(cheat)), player);
}
// The turn lets end_out_of_sync count which slots agreed at that moment.
bool VORSK_Command::send_out_of_sync_end(int32_t turn) {
  std::vector<uint8_t> r = setting(VORSK_SET_OUT_OF_SYNC_END, 0);
  store_le32(&r[12], uint32_t(turn));
  return submit(std::move(r), 0);
}
// The executor reads the flag as one byte, so 256 would arrive as 0.
bool VORSK_Command::send_player_flag(int32_t player, int32_t flag) {
  return submit(setting(VORSK_SET_PLAYER_FLAG, int16_t(player), int16_t(flag)), player);
}
bool VORSK_Command::send_reveal_enemies(int32_t player) {
  if (!submit(setting(VORSK_SET_REVEAL_ENEMIES, int16_t(player)), player)) return false;
  // Holds back 400 of attribute 3 until the record runs. The executor removes the same pair of
  // numbers, so both places must change together.
  if (VORSK_Player* p = vorsk_player(world, player)) p->add_reserved_amount(3, 400);
  return true;
}
// The option number sits at byte 4 and its value at byte 12. The executor takes the low byte of
// the value: 300 would arrive as 44.
bool VORSK_Command::send_ai_option(int32_t player, int32_t option, int32_t value) {
  std::vector<uint8_t> r = setting(VORSK_SET_AI_OPTION, int16_t(player), int16_t(option));
  store_le32(&r[12], uint32_t(value));
  return submit(std::move(r), player);
}
// The player is named inside the record, while the submit itself is made for player 0. The refund
// below does the same.
bool VORSK_Command::send_buy_rebuilds(int32_t player, int32_t count) {
  return submit(setting(VORSK_SET_BUY_REBUILDS, int16_t(player), int16_t(count)), 0);
}
bool VORSK_Command::send_refund_rebuilds(int32_t player, int32_t count) {
  return submit(setting(VORSK_SET_REFUND_REBUILDS, int16_t(player), int16_t(count)), 0);
}

// ---- objects, trade and tribute ----

bool VORSK_Command::send_delete(KVO_Static_Object* object) {
  if (!object) return false;
  Command_Record_Writer w(12, VORSK_CMD_DELETE);
  w.i32(4, object->id);
  // The owner at the time of sending goes along so that do_delete can drop the order if the object
  // has changed hands since.
  w.i32(8, owner_of(object));
  return submit(std::move(w.bytes()), owner_of(object));
}

bool VORSK_Command::send_set_object_point(KVO_Static_Object* const* objects, int16_t count, float x, float y) {
  return send_objects(VORSK_CMD_SET_OBJECT_POINT, objects, count, 12, [&](Command_Record_Writer& w) {
    w.f32(4, x);
    w.f32(8, y);
  });
}

// fee is a rate, not an amount: 100 with a fee of 0.25 costs the giver 125. Nothing is reserved or
// checked here; do_tribute fits the sum to what the giver has when the record runs.
bool VORSK_Command::send_tribute(int32_t giver, int32_t receiver, int32_t resource, float amount, float fee) {
  Command_Record_Writer w(12, VORSK_CMD_TRIBUTE);
  w.u8(1, uint8_t(giver));
  w.u8(2, uint8_t(receiver));
  w.u8(3, uint8_t(resource));
  w.f32(4, amount);
  w.f32(8, fee);
  return submit(std::move(w.bytes()), giver);
}

// The record has room for 32 bits, but the executor keeps 16 of them, as the object's
// resource_type.
bool VORSK_Command::send_set_object_value(KVO_Static_Object* const* objects, int16_t count, int32_t value) {
  return send_objects(VORSK_CMD_SET_OBJECT_VALUE, objects, count, 8,
                      [&](Command_Record_Writer& w) { w.i32(4, value); });
}

// The form for a single id: the count is fixed at 1 and the id stands at byte 8, where the list of
// the many-object form begins. The player comes from the caller, as there is no object to take it
// from.
bool VORSK_Command::send_set_object_value_one(int32_t object_id, int32_t player, int32_t value) {
  Command_Record_Writer w(12, VORSK_CMD_SET_OBJECT_VALUE);
  w.u8(1, 1);
  w.i32(4, value);
  w.i32(8, object_id);
  return submit(std::move(w.bytes()), player);
}

// Executed by do_unit_order with task 106, which orders a repair of the target.
bool VORSK_Command::send_unit_order_a(KVO_Static_Object* const* units, int16_t count, KVO_Static_Object* target) {
  if (!target) return false;
  return send_objects(VORSK_CMD_UNIT_ORDER_A, units, count, 8, [&](Command_Record_Writer& w) { w.i32(4, target->id); });
}
// The same record under another code; task 104 makes it an order to convert the target.
bool VORSK_Command::send_unit_order_b(KVO_Static_Object* const* units, int16_t count, KVO_Static_Object* target) {
  if (!target) return false;
  return send_objects(VORSK_CMD_UNIT_ORDER_B, units, count, 8, [&](Command_Record_Writer& w) { w.i32(4, target->id); });
}

// The meaning of value hangs on mode: a player number for 1, a choice of unit classes for 2, an
// object id for 3 to 6. Mode 0 ignores it.
bool VORSK_Command::send_ungarrison(KVO_Static_Object* const* holders, int16_t count, float x, float y, uint8_t mode,
                                    int32_t value) {
  return send_objects(VORSK_CMD_UNGARRISON, holders, count, 20, [&](Command_Record_Writer& w) {
    w.f32(4, x);
    w.f32(8, y);
    w.u8(12, mode);
    w.i32(16, value);
  });
}

// One record serves several kinds, and each reads its own part: kind 2 the target, the point and
// value, kinds 1 and 3 value, kind 4 kind4_value, kind 5 the target. A null target travels as -1.
bool VORSK_Command::send_group_order(KVO_Static_Object* const* units, int16_t count, uint8_t kind,
                                     uint8_t kind4_value, KVO_Static_Object* target, float x, float y,
                                     int32_t value) {
  return send_objects(VORSK_CMD_GROUP_ORDER, units, count, 24, [&](Command_Record_Writer& w) {
    w.i32(4, id_of(target));
    w.u8(8, kind);
    w.u8(9, kind4_value);
    w.f32(12, x);
    w.f32(16, y);
    w.i32(20, value);
  });
}

bool VORSK_Command::send_set_producer_value(KVO_Static_Object* const* producers, int16_t count, int32_t target_id,
                                            float x, float y) {
  // The target's master id is taken now and sent along, so the producer can keep it whatever
  // becomes of the target later. Without a target it is -1. A target id, x and y that are all -1
  // clear the producer's point.
  const KVO_Static_Object* t = get_object(target_id);
  return send_objects(VORSK_CMD_SET_PRODUCER_VALUE, producers, count, 20, [&](Command_Record_Writer& w) {
    w.i32(4, target_id);
    w.i16(8, t && t->master ? t->master->id : int16_t(-1));
    w.f32(12, x);
    w.f32(16, y);
  });
}

namespace {
std::vector<uint8_t> object_record(uint8_t code, size_t length, int32_t id) {
  Command_Record_Writer w(length, code);
  w.i32(4, id);
  return std::move(w.bytes());
}
}  // namespace

// An id that finds no object is still submitted, for player 0; do_toggle_object then ignores it.
bool VORSK_Command::send_toggle_object(int32_t object_id) {
  return submit(object_record(VORSK_CMD_TOGGLE_OBJECT, 8, object_id), owner_of(get_object(object_id)));
}
bool VORSK_Command::send_move_player_marker(int32_t object_id) {
  return submit(object_record(VORSK_CMD_MOVE_PLAYER_MARKER, 8, object_id), owner_of(get_object(object_id)));
}
bool VORSK_Command::send_transform_object(KVO_Static_Object* object) {
  if (!object) return false;
  return submit(object_record(VORSK_CMD_TRANSFORM_OBJECT, 8, object->id), owner_of(object));
}
bool VORSK_Command::send_eject_all(KVO_Static_Object* object) {
  if (!object) return false;
  return submit(object_record(VORSK_CMD_EJECT_ALL, 8, object->id), owner_of(object));
}
bool VORSK_Command::send_garrison_all(KVO_Static_Object* object, int32_t flag) {
  if (!object) return false;
  // Four bytes longer than its neighbours' records, because the flag is stored at byte 8, just
  // past the id.
  std::vector<uint8_t> r = object_record(VORSK_CMD_GARRISON_ALL, 12, object->id);
  r[8] = uint8_t(flag);
  return submit(std::move(r), owner_of(object));
}

bool VORSK_Command::send_signal(int32_t player, int32_t slot, int32_t object_id, float x, float y) {
  Command_Record_Writer w(32, VORSK_CMD_SIGNAL);
  w.i32(4, object_id);
  // Receivers: the players of the slots the chat marks as recipients.
  if (the_chat_log && handler)
    for (int s = 1; s <= 8; ++s) {
      // Recipients are chosen by slot but marked by player number: a slot held by player 5 sets
      // byte 13. The test for 1 to 8 keeps the marks in bytes 9 to 16, clear of the position at
      // 20.
      const int32_t p = handler->slot_player(s);
      if (the_chat_log->get_recipient(s) && p >= 1 && p <= 8) w.u8(8 + size_t(p), 1);
    }
  w.f32(20, x);
  w.f32(24, y);
  w.u8(28, uint8_t(player));
  // The receiving side uses the slot to look up whether its player has blocked this sender.
  w.u8(29, uint8_t(slot));
  return submit(std::move(w.bytes()), owner_of(get_object(object_id)));
}

namespace {
// Selling and buying differ in the code alone. The trade itself is worked out by the player object
// when the record runs; object_id just tells a replay where to look.
std::vector<uint8_t> trade(uint8_t code, int32_t player, int32_t resource, int32_t lots, int32_t object_id) {
  Command_Record_Writer w(8, code);
  w.u8(1, uint8_t(player));
  w.u8(2, uint8_t(resource));
  w.u8(3, uint8_t(lots));
  w.i32(4, object_id);
  return std::move(w.bytes());
}
}  // namespace

bool VORSK_Command::send_sell(int32_t player, int32_t resource, int32_t lots, int32_t object_id) {
  return submit(trade(VORSK_CMD_SELL, player, resource, lots, object_id), player);
}
bool VORSK_Command::send_buy(int32_t player, int32_t resource, int32_t lots, int32_t object_id) {
  return submit(trade(VORSK_CMD_BUY, player, resource, lots, object_id), player);
}
