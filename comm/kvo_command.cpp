// The engine command object: its senders, the repeat filter, the batch of unit-AI orders,
// the command step with its sender check, and the replay view's following.
#include "comm/kvo_command.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/basegame.h"
#include "app/core/field_bytes.h"
#include "app/vorsk_game.h"
#include "comm/kvo_comm_handler.h"
#include "objects/kvo_static_object.h"
#include "platform/clock.h"
#include "view/kvo_main_view.h"
#include "view/view.h"
#include "world/kvo_game_world.h"
#include "world/kvo_player.h"

// Turns orders into byte records, hands them to the comm handler and carries out the records that
// come back when due. Each send_ method lays out its record and passes it to submit, which first
// flushes the batched unit-AI orders, drops quick repeats and gives the rest to NewCmnd.
// do_commands later fetches the due records, checks their form and sender, and executes them.
// Sender and receiver unit lists are remembered, so a packed record may carry a marker in place of
// its ids. In a replay the follow methods move selection and view along with the orders.
int32_t KVO_Command::command_serial = 0;

namespace {
// A flush of the batch is running (it submits through the filter, which flushes first).
bool flush_running = false;
// When the last recording marker was sent, for the whole process.
bool marker_sent = false;
uint32_t marker_time = 0;

// A missing object becomes -1, which get_object turns back into null.
int32_t id_of(const KVO_Static_Object* o) { return o ? o->id : -1; }
int32_t owner_of(const KVO_Static_Object* o) { return o && o->owner ? o->owner->player_number : 0; }
// Null entries stay in place as -1, so the ids keep matching the count written in the record.
std::vector<int32_t> ids_of(KVO_Static_Object* const* units, int n) {
  std::vector<int32_t> ids(size_t(std::max(n, 0)));
  for (int i = 0; i < n; ++i) ids[size_t(i)] = id_of(units[i]);
  return ids;
}
// Longer selections are cut to the first KVO_CMD_MAX_UNITS units, and a negative count becomes 0.
int list_count(int16_t count) { return std::clamp<int>(count, 0, KVO_CMD_MAX_UNITS); }
}  // namespace

// Takes the handler given, else the game's, else makes one of its own that lives as long as this
// object, so handler is set after construction in each case.
KVO_Command::KVO_Command(KVO_Game_World* w, basegame* g, KVO_Comm_Handler* h) : world(w), game(g), handler(h) {
  if (!handler && game) handler = game->comm_handler;
  if (!handler) {
    own_handler = std::make_unique<KVO_Comm_Handler>(8, game);
    handler = own_handler.get();
  }
}
KVO_Command::~KVO_Command() = default;

KVO_Static_Object* KVO_Command::get_object(int32_t id) const {
  return id == -1 || !world ? nullptr : world->get_object(id);
}

int32_t KVO_Command::local_player_number() const {
  return handler ? handler->get_my_player_number() : 1;
}

// ---- submitting --------------------------------------------------------------------------------

namespace {
// The units a record of codes 0 to 3 names: the marker stands for the sender's remembered list.
std::vector<int32_t> named_units(const Command_Record_Reader& r, const Command_Unit_Lists& lists) {
  // A stop record has its count at byte 1 and its ids from byte 2; the other three codes have them
  // at bytes 8 and 20. Only those three can carry the marker.
  const bool stop = r.code() == KVO_CMD_STOP;
  const int n = r.u8(stop ? 1 : 8);
  if (n == KVO_CMD_SAME_UNITS && !stop)
    return std::vector<int32_t>(lists.sender_ids.begin(), lists.sender_ids.begin() + lists.sender_count);
  std::vector<int32_t> ids;
  for (int i = 0; i < n; ++i) ids.push_back(r.id(stop ? 2 : 20, i));
  return ids;
}
}  // namespace

// Returns true when the record was executed or handed to the handler, and false for an empty
// record, a repeat or a missing handler.
bool KVO_Command::submit(std::vector<uint8_t> rec, int32_t player) {
  if (rec.empty()) return false;
  // This way skips the flush, the repeat filter and the handler, and leaves the previous command
  // untouched.
  if (carry_out_at_once) {
    execute(rec.data(), int32_t(rec.size()));
    return true;
  }
  // The batched orders were given earlier, so they must go out ahead of this record. The flush
  // calls submit again for each of its records; flush_running stops that from going round.
  flush_unit_ai_orders();
  const uint32_t now = platform::time_ms();
  bool repeat = false;
  const uint8_t code = rec[0];
  std::vector<int32_t> units;
  if (code <= KVO_CMD_MOVE) units = named_units(Command_Record_Reader(rec), lists);
  // A repeat names the same units as the previous command, whether by list or by the marker
  // that stands for the list just sent: a double click is one order.
  if (!previous.empty() && previous[0] == code && platform::time_diff(now, previous_time) < 500 &&
      code <= KVO_CMD_MOVE) {
    const Command_Record_Reader a(previous), b(rec);
    repeat = previous_units == units;
    // A stop has no target or point: with one unit it is 6 bytes long, so bytes 12 and 16 lie
    // outside it. For the others the point is compared in whole numbers, so a small shift of the
    // mouse can still count as the same order.
    if (code != KVO_CMD_STOP)
      repeat = repeat && int16_t(command_whole(a.f32(12))) == int16_t(command_whole(b.f32(12))) &&
               int16_t(command_whole(a.f32(16))) == int16_t(command_whole(b.f32(16))) &&
               a.i32(4) == b.i32(4);
  }
  if (!repeat && handler) handler->NewCmnd(rec.data(), int32_t(rec.size()), player);
  // Stored for a repeat as well, so the 500 ms run from the latest attempt: the same order at 0,
  // 400 and 800 ms goes out once.
  previous = std::move(rec);
  previous_units = std::move(units);
  previous_time = now;
  return !repeat && handler;
}

// ---- the engine's senders -----------------------------------------------------------------------

// Codes 0, 3 and 16: the issuing player, and the list packed against the remembered one.
bool KVO_Command::send_packed(uint8_t code, KVO_Static_Object* const* units, int16_t count, KVO_Static_Object* target,
                              float x, float y) {
  if (!units || count < 1) return false;
  const int n = list_count(count);
  const std::vector<int32_t> ids = ids_of(units, n);
  // The first unit's owner decides for the whole list. A computer player's record carries 0 as the
  // issuing player instead of the local number.
  const bool computer = units[0] && units[0]->owner && units[0]->owner->is_computer_player();
  uint8_t count_byte = 0;
  // pack sets the count byte and returns how many bytes the ids take after the base. With 0 the
  // record ends at the base and no ids are written below.
  const int size = lists.pack(count_byte, ids.data(), int16_t(n), computer);
  const size_t base = code == KVO_CMD_WAYPOINT ? 5 : 20;
  Command_Record_Writer w(base + size_t(size), code);
  w.u8(1, computer ? 0 : uint8_t(local_player_number()));
  if (code == KVO_CMD_WAYPOINT) {
    w.u8(2, count_byte);
    w.u8(3, uint8_t(command_whole(x)));
    w.u8(4, uint8_t(command_whole(y)));
  } else {
    w.i32(4, id_of(target));
    w.u8(8, count_byte);
    w.f32(12, x);
    w.f32(16, y);
  }
  if (size > 0) w.ids(base, ids.data(), n);
  // An order is submitted under the owner of its target, 0 when there is none; a move or waypoint
  // goes under the owner of the first unit.
  const int32_t stat = code == KVO_CMD_ORDER ? owner_of(target) : owner_of(units[0]);
  const bool sent = submit(std::move(w.bytes()), stat);
  // Set only once submit has taken the record; a filtered repeat leaves the flag as it was.
  if (sent) lists.sender_sent = 1;
  return sent;
}

bool KVO_Command::send_order(KVO_Static_Object* const* units, int16_t count, KVO_Static_Object* target, float x,
                             float y) {
  return send_packed(KVO_CMD_ORDER, units, count, target, x, y);
}
bool KVO_Command::send_move(KVO_Static_Object* const* units, int16_t count, KVO_Static_Object* target, float x,
                            float y) {
  return send_packed(KVO_CMD_MOVE, units, count, target, x, y);
}
bool KVO_Command::send_waypoint(KVO_Static_Object* const* units, int16_t count, uint8_t tile_x, uint8_t tile_y) {
  // The tiles pass through as floats and are turned back into single bytes in the waypoint layout.
  return send_packed(KVO_CMD_WAYPOINT, units, count, nullptr, tile_x, tile_y);
}

// A record of a plain list: base bytes, the count at count_at, the ids after the base.
template <class F>
bool KVO_Command::send_list(uint8_t code, KVO_Static_Object* const* units, int16_t count, size_t base,
                            size_t count_at, int32_t player, F fill) {
  if (!units || count < 1) return false;
  const int n = list_count(count);
  const std::vector<int32_t> ids = ids_of(units, n);
  // Four bytes follow the base for each unit: a stop of three units is 2 + 12 = 14 bytes, with ids
  // at 2, 6 and 10.
  Command_Record_Writer w(base + 4 * size_t(n), code);
  w.u8(count_at, uint8_t(n));
  // fill writes the fields special to the code; they must stay below base, because the ids are
  // written from there afterwards.
  fill(w);
  w.ids(base, ids.data(), n);
  // A player of -1 stands for the owner of the first unit.
  return submit(std::move(w.bytes()), player < 0 ? owner_of(units[0]) : player);
}

bool KVO_Command::send_stop(KVO_Static_Object* const* units, int16_t count) {
  return send_list(KVO_CMD_STOP, units, count, 2, 1, -1, [](Command_Record_Writer&) {});
}

bool KVO_Command::send_order_unit_objects(KVO_Static_Object* const* units, int16_t count, KVO_Static_Object* target,
                                          float x, float y) {
  // Carries the ids in full and does not go through lists.pack, unlike send_order.
  return send_list(KVO_CMD_ORDER_UNITS, units, count, 20, 8, -1, [&](Command_Record_Writer& w) {
    w.i32(4, id_of(target));
    w.f32(12, x);
    w.f32(16, y);
  });
}

bool KVO_Command::send_order_units(int32_t player, const int32_t* ids, int16_t count, int32_t target_id, float x,
                                   float y, int32_t queue_flag) {
  if (!ids || count < 1) return false;
  const int n = list_count(count);
  // queue_flag changes only the code; both codes share one layout.
  Command_Record_Writer w(20 + 4 * size_t(n), queue_flag ? KVO_CMD_ORDER_UNITS_ALT : KVO_CMD_ORDER_UNITS);
  w.i32(4, target_id);
  w.u8(8, uint8_t(n));
  w.f32(12, x);
  w.f32(16, y);
  w.ids(20, ids, n);
  return submit(std::move(w.bytes()), player);
}

bool KVO_Command::send_place_object(int16_t master_id, int32_t player, float x, float y, float z) {
  Command_Record_Writer w(20, KVO_CMD_PLACE_OBJECT);
  w.i16(2, master_id);
  w.u8(4, uint8_t(player));
  w.f32(8, x);
  w.f32(12, y);
  w.f32(16, z);
  return submit(std::move(w.bytes()), player);
}

bool KVO_Command::send_add_resource(int32_t player, int32_t resource, float amount) {
  Command_Record_Writer w(8, KVO_CMD_ADD_RESOURCE);
  w.u8(1, uint8_t(player));
  w.u8(2, uint8_t(resource));
  w.f32(4, amount);
  return submit(std::move(w.bytes()), player);
}

bool KVO_Command::send_tribute(int32_t giver, int32_t receiver, int32_t resource, float amount) {
  Command_Record_Writer w(8, KVO_CMD_TRIBUTE);
  w.u8(1, uint8_t(giver));
  w.u8(2, uint8_t(receiver));
  w.u8(3, uint8_t(resource));
  w.f32(4, amount);
  return submit(std::move(w.bytes()), giver);
}

bool KVO_Command::send_resign(int32_t player, int32_t slot, int32_t value) {
  Command_Record_Writer w(4, KVO_CMD_RESIGN);
  w.u8(1, uint8_t(player));
  w.u8(2, uint8_t(slot));
  w.u8(3, uint8_t(value));
  return submit(std::move(w.bytes()), player);
}

bool KVO_Command::send_unit_waypoints(int32_t player, int32_t object_id, const uint8_t* points, int32_t count) {
  // Each point takes three bytes from byte 9, so points must hold 3 * count bytes. Five points end
  // at byte 23, the last of the record.
  const int n = std::clamp(count, 0, KVO_CMD_MAX_WAYPOINTS);
  Command_Record_Writer w(24, KVO_CMD_UNIT_WAYPOINTS);
  w.u8(1, uint8_t(player));
  w.i32(4, object_id);
  w.u8(8, uint8_t(n));
  for (int i = 0; points && i < 3 * n; ++i) w.u8(9 + size_t(i), points[i]);
  return submit(std::move(w.bytes()), player);
}

bool KVO_Command::send_ai_waypoints(const int32_t* ids, int16_t count, int32_t point_count, const uint8_t* xs,
                                    const uint8_t* ys, int32_t player) {
  if (!ids || count < 1) return false;
  const int n = list_count(count), m = std::clamp(point_count, 0, KVO_CMD_MAX_UNITS);
  // The x bytes stand together after the ids, then the y bytes. With two units and three points
  // the ids take bytes 3 to 10, the xs 11 to 13 and the ys 14 to 16, 17 bytes in all.
  Command_Record_Writer w(3 + 4 * size_t(n) + 2 * size_t(m), KVO_CMD_AI_WAYPOINTS);
  w.u8(1, uint8_t(n));
  w.u8(2, uint8_t(m));
  w.ids(3, ids, n);
  for (int i = 0; i < m; ++i) {
    w.u8(3 + 4 * size_t(n) + size_t(i), xs ? xs[i] : 0);
    w.u8(3 + 4 * size_t(n) + size_t(m + i), ys ? ys[i] : 0);
  }
  return submit(std::move(w.bytes()), player);
}

bool KVO_Command::send_stance(KVO_Static_Object* const* units, int16_t count, int32_t stance) {
  return send_list(KVO_CMD_STANCE, units, count, 3, 1, -1, [&](Command_Record_Writer& w) { w.u8(2, uint8_t(stance)); });
}

bool KVO_Command::send_order_701(KVO_Static_Object* const* units, int16_t count, KVO_Static_Object* target) {
  // The target is required here, since its id is read without a further test when the record is
  // filled.
  if (!target) return false;
  return send_list(KVO_CMD_ORDER_701, units, count, 8, 1, -1, [&](Command_Record_Writer& w) { w.i32(4, target->id); });
}
bool KVO_Command::send_order_712(KVO_Static_Object* const* units, int16_t count, KVO_Static_Object* target) {
  if (!target) return false;
  return send_list(KVO_CMD_ORDER_712, units, count, 8, 1, -1, [&](Command_Record_Writer& w) { w.i32(4, target->id); });
}

bool KVO_Command::send_patrol(KVO_Static_Object* const* units, int16_t count, int32_t point_count, const float* xs,
                              const float* ys) {
  if (point_count < 1 || !xs || !ys) return false;
  // The record has fixed room for ten xs from byte 4 and ten ys from byte 44, so the unit ids
  // start at 84 however few points are used.
  const int m = std::min(point_count, KVO_CMD_MAX_PATROL);
  return send_list(KVO_CMD_PATROL, units, count, 84, 1, -1, [&](Command_Record_Writer& w) {
    w.u8(2, uint8_t(m));
    for (int i = 0; i < m; ++i) {
      w.f32(4 + 4 * size_t(i), xs[i]);
      w.f32(44 + 4 * size_t(i), ys[i]);
    }
  });
}

bool KVO_Command::send_order_730(KVO_Static_Object* const* units, int16_t count, float x, float y) {
  return send_list(KVO_CMD_ORDER_730, units, count, 12, 1, -1, [&](Command_Record_Writer& w) {
    w.f32(4, x);
    w.f32(8, y);
  });
}

bool KVO_Command::send_formation(KVO_Static_Object* const* units, int16_t count, int32_t player, int32_t type) {
  return send_list(KVO_CMD_FORMATION, units, count, 8, 1, -1, [&](Command_Record_Writer& w) {
    w.u8(2, uint8_t(player));
    w.i32(4, type);
  });
}

namespace {
// The common head of the formation commands. A caller that adds a value at byte 8 must ask for 12
// bytes; the about-face needs only 8.
std::vector<uint8_t> formation_record(uint8_t code, size_t length, int32_t player, int32_t formation) {
  Command_Record_Writer w(length, code);
  w.u8(1, uint8_t(player));
  w.i32(4, formation);
  return std::move(w.bytes());
}
}  // namespace

bool KVO_Command::send_wheel(int32_t player, int32_t formation_id, int32_t degrees) {
  std::vector<uint8_t> r = formation_record(KVO_CMD_WHEEL, 12, player, formation_id);
  // The cast keeps the bit pattern, so a negative angle is stored as its two's complement.
  store_le32(&r[8], uint32_t(degrees));
  return submit(std::move(r), player);
}
bool KVO_Command::send_about_face(int32_t player, int32_t formation_id) {
  return submit(formation_record(KVO_CMD_ABOUT_FACE, 8, player, formation_id), player);
}
bool KVO_Command::send_formation_type(int32_t player, int32_t formation_id, int32_t type) {
  std::vector<uint8_t> r = formation_record(KVO_CMD_SET_FORMATION_TYPE, 12, player, formation_id);
  store_le32(&r[8], uint32_t(type));
  return submit(std::move(r), player);
}

bool KVO_Command::send_player_values(int32_t player, int32_t a, int32_t b, int32_t c, int32_t d, float e, uint8_t f) {
  Command_Record_Writer w(28, KVO_CMD_SET_PLAYER_VALUES);
  w.u8(1, uint8_t(player));
  w.i32(4, a);
  w.i32(8, b);
  w.i32(12, c);
  w.i32(16, d);
  w.f32(20, e);
  w.u8(24, f);
  return submit(std::move(w.bytes()), player);
}

bool KVO_Command::send_player_value(int32_t player, int32_t value) {
  Command_Record_Writer w(8, KVO_CMD_SET_PLAYER_VALUE);
  w.u8(1, uint8_t(player));
  w.i32(4, value);
  return submit(std::move(w.bytes()), player);
}

bool KVO_Command::send_recording_marker() {
  const uint32_t now = platform::time_ms();
  if (handler && handler->multiplayer) {
    // Multiplayer allows one marker per 15 seconds, counted across all command objects of the
    // process. An attempt after 14999 ms only notifies the local game. marker_sent is needed so
    // that the first marker is not measured against a time that was never set.
    if (marker_sent && platform::time_diff(now, marker_time) < 15000) {
      if (auto* g = dynamic_cast<VORSK_Game*>(game)) g->notify(149, 0, 0, 0, 0);
      return false;
    }
    marker_sent = true;
    marker_time = now;
  }
  Command_Record_Writer w(2, KVO_CMD_RECORDING_MARKER);
  w.u8(1, uint8_t(local_player_number()));
  return submit(std::move(w.bytes()), 0);
}

bool KVO_Command::send_save_game(uint8_t flag, const std::string& name, int32_t counter) {
  Command_Record_Writer w(KVO_CMD_SAVE_LENGTH, KVO_CMD_SAVE_GAME);
  w.u8(1, flag);
  w.u8(2, uint8_t(local_player_number()));
  // The name starts at byte 3 and a longer one is cut without notice; it must end before the
  // counter at byte 264.
  for (size_t i = 0; i < name.size() && i < size_t(KVO_CMD_SAVE_NAME); ++i) w.u8(3 + i, uint8_t(name[i]));
  w.i32(264, counter);
  return submit(std::move(w.bytes()), local_player_number());
}

// ---- the batch of unit-AI orders ------------------------------------------------------------------

void KVO_Command::queue_unit_ai_order(int32_t routing, int32_t issuing, int32_t object_id, int32_t order,
                                      int32_t target_id, int32_t target_player, float x, float y, float z, float range,
                                      int32_t immediate, int32_t keep_current, int32_t value) {
  // When the batch is full the order is dropped, and the caller is not told.
  if (batch_count >= BATCH_SLOTS) return;
  Command_Record_Writer w(40, KVO_CMD_UNIT_AI_ORDER);
  // Written as a record for one unit; the flush puts in the real count when it joins several.
  w.u8(1, 1);
  w.u8(2, uint8_t(routing));
  w.u8(3, uint8_t(issuing));
  w.i32(4, object_id);
  w.i16(8, int16_t(order));
  w.u8(10, uint8_t(value));
  w.i32(12, target_id);
  w.u8(16, uint8_t(target_player));
  w.f32(20, x);
  w.f32(24, y);
  w.f32(28, z);
  // These two orders ignore the range, so a difference in range alone does not keep them from
  // being joined in the flush.
  w.f32(32, order == 600 || order == 729 ? 0.0f : range);
  w.u8(36, uint8_t(immediate));
  w.u8(37, uint8_t(keep_current));
  std::copy(w.bytes().begin(), w.bytes().end(), batch[size_t(batch_count++)].begin());
}

void KVO_Command::flush_unit_ai_orders() {
  // batch_count is cleared only at the end, so without the flag the submit below would start on
  // the same batch again.
  if (batch_count == 0 || flush_running) return;
  flush_running = true;
  // Two heads belong to one run when all but the count, the routing player and the id agree.
  auto same = [](const std::array<uint8_t, 40>& a, const std::array<uint8_t, 40>& b) {
    return a[3] == b[3] && std::equal(a.begin() + 8, a.end(), b.begin() + 8);
  };
  std::vector<int32_t> run;
  // Only neighbours are joined, which keeps the order of giving: order A for units 5 and 6, B for
  // 7, then A for 8 gives three records, not two.
  for (int32_t i = 0; i < batch_count; ++i) {
    const auto& head = batch[size_t(i)];
    run.push_back(load_le_i32(&head[4]));
    // A run also ends at 40 units, the most any list may hold.
    const bool last = i + 1 == batch_count || !same(head, batch[size_t(i + 1)]) ||
                      run.size() == size_t(KVO_CMD_MAX_UNITS);
    if (!last) continue;
    const size_t n = run.size();
    // head is the last entry of the run here, so the record takes its routing player and the id at
    // byte 4 from that entry.
    std::vector<uint8_t> rec(head.begin(), head.end());
    rec[1] = uint8_t(n);
    // A single unit is named by the id at byte 4 and stays at 40 bytes. Three units give 52 bytes,
    // with the ids at 40, 44 and 48.
    if (n >= 2) {
      rec.resize(40 + 4 * n);
      for (size_t k = 0; k < n; ++k) store_le32(&rec[40 + 4 * k], uint32_t(run[k]));
    }
    submit(std::move(rec), head[2]);
    run.clear();
  }
  batch_count = 0;
  flush_running = false;
}

// ---- the command step --------------------------------------------------------------------------

bool KVO_Command::slot_controls(int32_t slot, int32_t player, bool host) const {
  if (!handler) return false;
  // A slot commands its own player; the host's slot also commands player 0 and the computer
  // players.
  if (player == handler->slot_player(slot)) return true;
  if (!host) return false;
  if (player == 0) return true;
  const KVO_Player* p = world ? world->get_player(player) : nullptr;
  return p && p->is_computer_player();
}

// With the cursor at 100, id 99 passes even when its object is gone, 100 is refused unless such an
// object exists, -1 passes and -2 is refused.
bool KVO_Command::never_given(int32_t id) const {
  // The ids the world gives run from 0 below its id cursor (objects read with their stored
  // ids may stand beyond it); -1 is an empty slot. One that was given and has since died is
  // not refused but skipped by the executors: a unit may fall between its order and the turn
  // that carries it out.
  return id < -1 || (world && id >= world->id_cursor && !world->get_object(id));
}

bool KVO_Command::record_allowed(const uint8_t* bytes, int length, int sender, bool from_host) const {
  if (!bytes || length <= 0) return false;
  const std::span<const uint8_t> r(bytes, size_t(length));
  // The form is checked first because may_issue reads fields at fixed places and relies on the
  // record being long enough.
  return command_record_valid(r) && may_issue(r, sender, from_host);
}

bool KVO_Command::may_issue(std::span<const uint8_t> rec, int32_t slot) const {
  return may_issue(rec, slot, handler && handler->is_host_slot(slot));
}

bool KVO_Command::may_issue(std::span<const uint8_t> rec, int32_t slot, bool host) const {
  if (rec.empty()) return false;
  // command_actors lists the players, objects and slot the record names; each test below can
  // refuse, and the record passes when none does.
  const Command_Actors a = command_actors(rec);
  if (a.any_sender) return true;
  if (a.host_only) return host;
  // A slot resigns for itself; the host also resigns for a computer player it runs, whose
  // slot no machine sends from.
  if (a.slot >= 0 && a.slot != slot &&
      !(host && a.players.size() == 1 && handler && handler->slot_player(a.slot) == a.players[0] &&
        slot_controls(slot, a.players[0], host) && a.players[0] != handler->slot_player(slot)))
    return false;
  // Every player named must be under the slot's control; one foreign player refuses the whole
  // record.
  for (int32_t p : a.players)
    if (!slot_controls(slot, p, host)) return false;
  if (a.cheat_or_computer && !(game && game->get_cheats_enabled())) {
    // Without cheats only the host's computer players are given resources this way.
    for (int32_t p : a.players) {
      const KVO_Player* pl = world ? world->get_player(p) : nullptr;
      if (!host || !pl || !pl->is_computer_player()) return false;
    }
  }
  for (int32_t id : a.objects)
    if (never_given(id)) return false;
  std::vector<int32_t> ids = a.objects;
  // The marker stands for the list last remembered for that player, so those units face the same
  // owner check as units named outright.
  if (a.uses_list_marker && a.marker_player >= 1 && a.marker_player <= 8) {
    const auto& l = lists.receiver_ids[size_t(a.marker_player)];
    ids.insert(ids.end(), l.begin(), l.begin() + lists.receiver_counts[size_t(a.marker_player)]);
  }
  const Command_Record_Reader r(rec);
  for (int32_t id : ids) {
    const KVO_Static_Object* o = get_object(id);
    // Units that are gone or have no owner do not refuse the record, since they may have died
    // after the order was given.
    if (!o || !o->owner) continue;
    if (slot_controls(slot, o->owner->player_number, host)) continue;
    // Units of one's own held in another player's building may be let out.
    if (r.code() == VORSK_CMD_UNGARRISON) {
      // In mode 1 the value at byte 16 is used as a player number, in mode 3 as the id of a unit;
      // either must belong to the slot for the foreign building to be accepted.
      const int mode = r.u8(12);
      const int32_t v = r.i32(16);
      const KVO_Static_Object* unit = get_object(v);
      if ((mode == 1 && slot_controls(slot, v, host)) ||
          (mode == 3 && unit && unit->owner && slot_controls(slot, unit->owner->player_number, host)))
        continue;
    }
    return false;
  }
  if (r.code() == VORSK_CMD_DELETE) {
    // The object it deletes is one the world gave out, of the owner the record names.
    const KVO_Static_Object* o = get_object(r.i32(4));
    if (never_given(r.i32(4))) return false;
    if (o && o->owner && o->owner->player_number != a.owner_field) return false;
  }
  if (a.owner_field >= 0 || r.code() == VORSK_CMD_DELETE) {
    // The owner field names the sender's player, or an ally that has lost the game, whose
    // objects its allies may clear up.
    const int32_t owner = a.owner_field;
    if (!slot_controls(slot, owner, host)) {
      const KVO_Player* lost = world ? world->get_player(owner) : nullptr;
      const KVO_Player* mine = world && handler ? world->get_player(handler->slot_player(slot)) : nullptr;
      // Clearing up for another needs both: the owner is no longer playing, and the sender's
      // player counts that owner as an ally.
      if (!lost || !mine || lost->game_status == STATUS_PLAYING || !mine->is_ally(owner)) return false;
    }
  }
  return true;
}

int KVO_Command::do_commands() {
  if (!handler) return 0;
  // requests holds what this step asks for, so it starts empty each time.
  requests.clear();
  int length = 0;
  int n = 0;
  // A replay's commands were checked when they were recorded: their senders are not known.
  const bool replay = handler->is_replaying();
  while (const uint8_t* rec = handler->get_next_command(&length, world ? int32_t(world->time) : 0)) {
    // Read before the next fetch, because it tells the slot of the record just returned.
    const int slot = handler->last_command_slot();
    const std::span<const uint8_t> r(rec, size_t(length));
    // The form is checked in a replay too; only the sender check is left out there. A refused
    // record is counted and passed over, and the loop goes on with the next.
    if (!command_record_valid(r) || (!replay && !may_issue(r, slot))) {
      ++refused;
      if (handler->host_record.log_line)
        handler->host_record.log_line("Command refused: code " + std::to_string(r[0]) + " of " +
                                      std::to_string(length) + " bytes from slot " + std::to_string(slot));
      continue;
    }
    execute(rec, length);
    ++executed;
    ++n;
  }
  if (selected_object_refresh) {
    // Delivered once after all commands, however many asked for it. Clearing the flag first keeps
    // a request made during delivery for the next step.
    selected_object_refresh = false;
    deliver_selected_object_refresh();
  }
  // Counts the executed records only, not the refused ones.
  return n;
}

// ---- replay view ---------------------------------------------------------------------------------

void KVO_Command::follow_first_unit(const int32_t* ids, int32_t count, int32_t target_id, float x, float y) {
  if (ids && count > 0) follow_replay_view(ids[0], target_id, x, y);
}

void KVO_Command::follow_replay_view(int32_t object_id, int32_t target_id, float x, float y) {
  if (!handler || !handler->is_replaying() || !handler->follow_view || !world) return;
  const uint32_t now = platform::time_ms();
  bool changed = false;
  int32_t id = object_id;
  // Without object and target this is the periodic call: it takes up the object followed last, at
  // most once in 2500 ms.
  if (object_id == -1 && target_id == -1) {
    id = followed_object;
    if (id == -1) return;
    changed = followed_target != -1;
    followed_target = -1;
    if (platform::time_diff(now, last_periodic_follow) < 2500) return;
    last_periodic_follow = now;
    target_id = -1;
  } else {
    // Orders to different units in quick succession would make the view jump about, so a change of
    // object within 400 ms is ignored, except when the local player is already the followed one.
    if (object_id != followed_object && platform::time_diff(now, last_follow) < 400 &&
        world->local_player != handler->followed_player)
      return;
    last_follow = now;
    if (object_id != -1) {
      changed = object_id != followed_object;
      followed_object = object_id;
    }
    followed_target = target_id;
  }
  selection_changed = changed;
  // An order with a target but no object stops here, after the target has been remembered.
  if (id < 0) return;
  KVO_Static_Object* o = get_object(id);
  KVO_Player* local = world->get_player(world->local_player);
  // Only an object of the local player is selected; for another owner's the selection and view
  // stay as they are.
  if (!o || !local || o->owner != local) return;
  local->clear_selection();
  local->select_object_and_group(o, changed);
  if (KVO_Main_View* v = game ? game->get_main_view() : nullptr) {
    // As the player's own orders show them: the move marker, or the target's flash.
    if (x >= 0 && y >= 0) v->place_destination_marker(view_game_state().move_marker_sprite, x, y, 0, 0, 1);
    else if (target_id >= 0) v->flash_object(target_id, 1500, 2, 2);
  }
  if (world->local_player == handler->followed_player) return;
  // The view goes to the order's point if it has one, else to the target, else to the unit itself.
  float px = o->x, py = o->y;
  if (x >= 0 && y >= 0) px = x, py = y;
  else if (KVO_Static_Object* t = get_object(target_id)) px = t->x, py = t->y;
  const int64_t dx = std::abs(int64_t(command_whole(local->view_x)) - command_whole(px));
  const int64_t dy = std::abs(int64_t(command_whole(local->view_y)) - command_whole(py));
  // Far points are jumped to and near ones scrolled to: 20 away on either axis jumps, 5 scrolls,
  // and 2 or less leaves the view still.
  if (dx > 14 || dy > 14) local->set_view_position(px, py);
  else if (dx > 2 || dy > 2) local->set_view_scroll_target(px, py);
}

void KVO_Command::request(const char* op, int32_t object, int32_t target, float x, float y, float z, int32_t a,
                          int32_t b) {
  // Bounded: a command step of a long game keeps only its latest requests.
  if (requests.size() >= 4096) requests.erase(requests.begin(), requests.begin() + 1024);
  // Added after the trimming above, so the newest request is always kept: a full list of 4096
  // loses its oldest 1024 and ends at 3073.
  requests.push_back({op, object, target, x, y, z, a, b});
}
