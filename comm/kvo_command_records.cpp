// The command record's field writer and reader, the per-code length and actor table, and the
// remembered unit lists.
#include "comm/kvo_command_records.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "app/core/field_bytes.h"
#include "app/core/record_io.h"

// Converts toward zero (2.9 to 2, -2.9 to -2) and saturates at the ends, because casting a float
// outside the range of int32_t is undefined.
int32_t command_whole(float v) {
  // NaN is the one value unequal to itself; it would slip through both range tests below.
  if (!(v == v)) return 0;
  // As a float this constant rounds up to 2147483648, the first value that no longer fits, so the
  // test must be >=.
  if (v >= 2147483647.0f) return INT32_MAX;
  if (v <= -2147483648.0f) return INT32_MIN;
  return int32_t(v);
}

// Asking at() for the field's last byte checks the whole field at once, before anything is stored;
// the pointer then steps back to the first byte.
void Command_Record_Writer::i16(size_t at, int16_t v) { store_le16(&bytes_.at(at + 1) - 1, uint16_t(v)); }
void Command_Record_Writer::i32(size_t at, int32_t v) { store_le32(&bytes_.at(at + 3) - 3, uint32_t(v)); }
// Stores the bit pattern and not a converted number, so the float arrives exactly as it left, in
// the same byte order as the whole numbers.
void Command_Record_Writer::f32(size_t at, float v) { i32(at, std::bit_cast<int32_t>(v)); }
void Command_Record_Writer::ids(size_t at, const int32_t* ids, int n) {
  for (int i = 0; i < n; ++i) i32(at + 4 * size_t(i), ids[i]);
}

// A field that does not fit completely inside the record reads as 0, so a short record cannot
// cause a read past its end. A 0 therefore does not prove that the field was there.
int16_t Command_Record_Reader::i16(size_t at) const {
  return at + 2 <= b_.size() ? load_le_i16(&b_[at]) : int16_t(0);
}
int32_t Command_Record_Reader::i32(size_t at) const {
  return at + 4 <= b_.size() ? load_le_i32(&b_[at]) : 0;
}
float Command_Record_Reader::f32(size_t at) const { return std::bit_cast<float>(i32(at)); }
// Stops at the first zero byte, at max characters or at the record's end, so the text need not be
// terminated.
std::string Command_Record_Reader::text(size_t at, size_t max) const {
  std::string s;
  for (size_t i = at; i < b_.size() && s.size() < max && b_[i]; ++i) s.push_back(char(b_[i]));
  return s;
}

// ---- the table of codes ----------------------------------------------------------------------

namespace {

// NONE is the zero value, so a code that gets no row in the table is refused by
// command_expected_length. The kinds after LIST have their own length formulas there.
enum Kind : uint8_t { NONE, FIXED, LIST, PATROL, UNIT_AI, AI_WAYPOINTS, OFFER };

// One row per code: the length rule (FIXED: base; LIST: base + 4n with n at count_at),
// whether the list marker is allowed, the player fields (byte offsets; width 1, 2 for code
// 103's short) and single object fields.
struct Rule {
  Kind kind = NONE;
  uint16_t base = 0;
  int8_t count_at = -1;
  bool marker = false;
  std::array<int8_t, 2> players{{-1, -1}};
  int8_t object_at = -1;
  bool list_owned = false;   // the listed ids must be the sender's
  // The run of floats (offset, count) that must be finite numbers: positions, ranges and
  // amounts that the executors turn into whole numbers or add to the players' stocks.
  int8_t floats_at = -1;
  uint8_t floats = 0;
};

constexpr Rule fixed(uint16_t len, int8_t p1 = -1, int8_t p2 = -1, int8_t obj = -1) {
  Rule r;
  r.kind = FIXED, r.base = len, r.players = {p1, p2}, r.object_at = obj;
  return r;
}
// Sets list_owned, so command_actors reports the listed ids. The base is also the offset of the
// first id, since the list directly follows the fixed fields.
constexpr Rule list(uint8_t base, int8_t count_at, int8_t p1 = -1, bool marker = false, int8_t p2 = -1) {
  Rule r;
  r.kind = LIST, r.base = base, r.count_at = count_at, r.marker = marker, r.players = {p1, p2}, r.list_owned = true;
  return r;
}

// Built once, on the first call, and constant afterwards. The index is a single byte, so the 256
// rows cover every possible code and no lookup needs a range check.
const std::array<Rule, 256>& rules() {
  static const std::array<Rule, 256> table = [] {
    std::array<Rule, 256> t{};
    t[KVO_CMD_ORDER] = list(20, 8, 1, true);
    t[KVO_CMD_STOP] = list(2, 1);
    t[KVO_CMD_ORDER_UNITS] = list(20, 8);
    t[KVO_CMD_MOVE] = list(20, 8, 1, true);
    t[KVO_CMD_PLACE_OBJECT] = fixed(20, 4);
    t[KVO_CMD_ADD_RESOURCE] = fixed(8, 1);
    t[KVO_CMD_ORDER_UNITS_ALT] = list(20, 8);
    t[KVO_CMD_TRIBUTE] = fixed(8, 1);
    // Only the kind, the players and the ownership flag are set: length and id position of this
    // kind are worked out in command_expected_length and command_list_layout, and those two must
    // agree.
    t[KVO_CMD_UNIT_AI_ORDER].kind = UNIT_AI;
    t[KVO_CMD_UNIT_AI_ORDER].players = {2, 3};
    t[KVO_CMD_UNIT_AI_ORDER].list_owned = true;
    t[KVO_CMD_RESIGN] = fixed(4, 1);
    t[KVO_CMD_UNIT_WAYPOINTS] = fixed(24, 1, -1, 4);
    t[KVO_CMD_WAYPOINT] = list(5, 2, 1, true);
    t[KVO_CMD_GROUP_AI_ORDER] = list(36, 3, 1, false, 2);
    t[KVO_CMD_STANCE] = list(3, 1);
    t[KVO_CMD_ORDER_701] = list(8, 1);
    t[KVO_CMD_ORDER_712] = list(8, 1);
    t[KVO_CMD_PATROL].kind = PATROL;
    t[KVO_CMD_PATROL].list_owned = true;
    t[KVO_CMD_ORDER_730] = list(12, 1);
    t[KVO_CMD_FORMATION] = list(8, 1, 2);
    t[KVO_CMD_DELETE_FORMATION] = fixed(8, 1);
    t[KVO_CMD_WHEEL] = fixed(12, 1);
    t[KVO_CMD_ABOUT_FACE] = fixed(8, 1);
    t[KVO_CMD_SAVE_GAME] = fixed(KVO_CMD_SAVE_LENGTH, 2);
    t[KVO_CMD_SET_PLAYER_VALUES] = fixed(28, 1);
    t[KVO_CMD_SET_PLAYER_VALUE] = fixed(8, 1);
    t[KVO_CMD_SET_FORMATION_TYPE] = fixed(12, 1);
    t[KVO_CMD_AI_WAYPOINTS].kind = AI_WAYPOINTS;
    t[KVO_CMD_AI_WAYPOINTS].list_owned = true;
    t[KVO_CMD_RECORDING_MARKER] = fixed(2, 1);
    t[VORSK_CMD_TRAIN] = fixed(16, 8, -1, 4);
    t[VORSK_CMD_RESEARCH] = fixed(16, 8, -1, 4);
    t[VORSK_CMD_BUILD] = list(24, 1, 2);
    t[VORSK_CMD_PLAYER_SETTING] = fixed(16);   // its player field depends on the sub-code
    t[VORSK_CMD_MOVE_OBJECTS] = list(12, 1, 2);
    t[VORSK_CMD_BUILD_LINE] = list(16, 1, 2);
    t[VORSK_CMD_DELETE] = fixed(12);           // the owner field decides (see below)
    t[VORSK_CMD_SET_OBJECT_POINT] = list(12, 1);
    t[VORSK_CMD_TRIBUTE] = fixed(12, 1);
    t[VORSK_CMD_SET_OBJECT_VALUE] = list(8, 1);
    t[VORSK_CMD_UNIT_ORDER_A] = list(8, 1);
    t[VORSK_CMD_UNGARRISON] = list(20, 1);     // holders: see below
    t[VORSK_CMD_UNIT_ORDER_B] = list(8, 1);
    t[VORSK_CMD_TOGGLE_OBJECT] = fixed(8, -1, -1, 4);
    t[VORSK_CMD_SIGNAL] = fixed(32, 28);
    t[VORSK_CMD_UNIT_ORDER_C] = list(12, 1);
    t[VORSK_CMD_GROUP_ORDER] = list(24, 1);
    t[VORSK_CMD_PLAYER_OFFER].kind = OFFER;
    t[VORSK_CMD_PLAYER_OFFER].players = {1, -1};
    t[VORSK_CMD_CHANGE_QUEUE] = fixed(12, -1, -1, 4);
    t[VORSK_CMD_SET_PRODUCER_VALUE] = list(20, 1);
    t[VORSK_CMD_MOVE_PLAYER_MARKER] = fixed(8, -1, -1, 4);
    t[VORSK_CMD_SELL] = fixed(8, 1);
    t[VORSK_CMD_BUY] = fixed(8, 1);
    t[VORSK_CMD_STOP_ACTION] = fixed(12, -1, -1, 4);
    t[VORSK_CMD_ACTION_134] = list(12, 1, 2);
    t[VORSK_CMD_TRANSFORM_OBJECT] = fixed(8, -1, -1, 4);
    t[VORSK_CMD_GARRISON_ALL] = fixed(12, -1, -1, 4);
    t[VORSK_CMD_EJECT_ALL] = fixed(8, -1, -1, 4);
    auto floats = [&](uint8_t code, int8_t at, uint8_t n) { t[code].floats_at = at, t[code].floats = n; };
    // Two floats from offset 12 fill bytes 12 to 19, which ends exactly where the ids begin at 20.
    for (uint8_t c : {KVO_CMD_ORDER, KVO_CMD_ORDER_UNITS, KVO_CMD_MOVE, KVO_CMD_ORDER_UNITS_ALT}) floats(c, 12, 2);
    floats(KVO_CMD_PLACE_OBJECT, 8, 3);
    floats(KVO_CMD_ADD_RESOURCE, 4, 1);
    floats(KVO_CMD_TRIBUTE, 4, 1);
    floats(KVO_CMD_UNIT_AI_ORDER, 20, 4);
    floats(KVO_CMD_GROUP_AI_ORDER, 16, 4);
    // The whole room for points is checked, not just the points in use, so a sender must leave
    // finite numbers such as zeros in the unused places.
    floats(KVO_CMD_PATROL, 4, 2 * KVO_CMD_MAX_PATROL);
    floats(KVO_CMD_ORDER_730, 4, 2);
    floats(KVO_CMD_SET_PLAYER_VALUES, 20, 1);
    for (uint8_t c : {VORSK_CMD_BUILD, VORSK_CMD_MOVE_OBJECTS, VORSK_CMD_SET_OBJECT_POINT, VORSK_CMD_TRIBUTE,
                      VORSK_CMD_UNGARRISON})
      floats(c, 4, 2);
    floats(VORSK_CMD_PLAYER_SETTING, 8, 1);   // only sub-codes 0 to 2 read it as a float; see below
    floats(VORSK_CMD_SIGNAL, 20, 2);
    floats(VORSK_CMD_GROUP_ORDER, 12, 2);
    floats(VORSK_CMD_SET_PRODUCER_VALUE, 12, 2);
    return t;
  }();
  return table;
}

// The speeds the game's keys and dialogs offer.
bool offered_game_speed(float s) {
  // Exact comparison works because each of these speeds has an exact binary form. NaN equals none
  // of them and is refused.
  for (float v : {1.0f, 1.5f, 2.0f, 4.0f, 8.0f, 16.0f})
    if (s == v) return true;
  return false;
}

// The values a record's fields may hold, read from the record alone so that every machine
// refuses alike: finite floats, sub-codes and kinds inside their tables, and the tribute's
// amount and fee factor.
bool command_values_valid(std::span<const uint8_t> rec) {
  // Needs a record with at least one byte; command_record_valid checks the length first.
  const Rule& r = rules()[rec[0]];
  const Command_Record_Reader in(rec);
  // Later sub-codes may keep other data in these four bytes that would fail as a float: a whole
  // number -1 has the bit pattern of a NaN.
  const bool float_field = rec[0] != VORSK_CMD_PLAYER_SETTING || in.u8(1) <= VORSK_SET_RESOURCE;
  if (float_field)
    for (int i = 0; i < r.floats; ++i)
      if (!std::isfinite(in.f32(size_t(r.floats_at) + 4 * size_t(i)))) return false;
  switch (rec[0]) {
    case VORSK_CMD_PLAYER_SETTING:
      if (in.u8(1) > VORSK_SET_REFUND_REBUILDS) return false;
      if (in.u8(1) == VORSK_SET_GAME_SPEED) return offered_game_speed(in.f32(8));
      return true;
    case VORSK_CMD_TRIBUTE: {
      // A negative amount is taken as nothing given; a fee above the amount would mint.
      const float fee = in.f32(8);
      return fee >= 0.0f && fee <= 1.0f;
    }
    case VORSK_CMD_UNGARRISON: return in.u8(12) <= 6;
    case VORSK_CMD_GROUP_ORDER: return in.u8(8) >= 1 && in.u8(8) <= 6;
    default: return true;
  }
}

}  // namespace

// Gives the offsets of the count byte and of the first id. For UNIT_AI the offset 40 applies to
// two or more ids; a single one sits at offset 4 inside the fixed fields, which command_actors
// handles separately.
Command_List_Layout command_list_layout(uint8_t code) {
  const Rule& r = rules()[code];
  if (r.kind == LIST) return {r.count_at, r.base};
  if (r.kind == PATROL) return {1, 84};
  if (r.kind == AI_WAYPOINTS) return {1, 3};
  if (r.kind == UNIT_AI) return {1, 40};
  return {};
}

// Works out from the record's own count bytes how long it should be, or -1 if it cannot be valid.
// The result is not compared with the actual size here; command_record_valid does that.
int command_expected_length(std::span<const uint8_t> rec) {
  if (rec.empty()) return -1;
  const Rule& r = rules()[rec[0]];
  const Command_Record_Reader in(rec);
  // Returns -1 when the record is too short to hold the count byte, which keeps that case apart
  // from a genuine count of 0.
  auto count = [&](int at) { return at < int(rec.size()) ? int(rec[size_t(at)]) : -1; };
  switch (r.kind) {
    case NONE: return -1;   // a code without a row has no effect anywhere: nobody may send it
    case FIXED:
      // The number of points does not change the length of this record, but it must fit the fixed
      // room.
      if (rec[0] == KVO_CMD_UNIT_WAYPOINTS && in.u8(8) > KVO_CMD_MAX_WAYPOINTS) return -1;
      return r.base;
    case LIST: {
      const int n = count(r.count_at);
      if (n < 0) return -1;
      // The marker stands in the count byte but is no count: no ids follow it. It has to be tested
      // before the limit and the multiplication below.
      if (n == KVO_CMD_SAME_UNITS && r.marker) return r.base;
      // Three listed units in a KVO_CMD_ORDER record give 20 + 4 x 3 = 32 bytes.
      return n > KVO_CMD_MAX_UNITS ? -1 : r.base + 4 * n;
    }
    case PATROL: {
      const int n = count(1), m = count(2);
      if (n < 0 || m < 1 || n > KVO_CMD_MAX_UNITS || m > KVO_CMD_MAX_PATROL) return -1;
      // The points have fixed room before the ids, so m is checked but does not enter the length:
      // two units give 92 bytes for any allowed m.
      return 84 + 4 * n;
    }
    case UNIT_AI: {
      const int n = count(1);
      if (n < 0 || n > KVO_CMD_MAX_UNITS) return -1;
      // A single id lies inside the fixed fields, so counts 0 and 1 both give 40 bytes, while 2
      // gives 48.
      return n >= 2 ? 40 + 4 * n : 40;
    }
    case AI_WAYPOINTS: {
      const int n = count(1), m = count(2);
      if (n < 0 || m < 0 || n > KVO_CMD_MAX_UNITS || m > KVO_CMD_MAX_UNITS) return -1;
      // Two ids and three entries of two bytes each give 3 + 8 + 6 = 17 bytes.
      return 3 + 4 * n + 2 * m;
    }
    case OFFER: {
      // 14 bytes of fields, then a text that ends with its zero inside the record.
      if (rec.size() < 15 || rec.size() > 14 + size_t(KVO_CMD_MAX_OFFER_TEXT)) return -1;
      // The record's own size is the answer here, so the later size comparison holds by itself and
      // the terminating zero is the real test. Bytes after the first zero are allowed.
      return std::memchr(rec.data() + 14, 0, rec.size() - 14) ? int(rec.size()) : -1;
    }
  }
  return -1;
}

bool command_record_valid(std::span<const uint8_t> rec) {
  const int n = command_expected_length(rec);
  // The order matters: an empty record yields -1 and stops here before its first byte is read, and
  // the values are looked at only once the length fits.
  return n >= 1 && size_t(n) == rec.size() && command_values_valid(rec);
}

// Collects whom and what the record claims to act for, without judging it; the caller has to
// compare the result with the sender.
Command_Actors command_actors(std::span<const uint8_t> rec) {
  Command_Actors a;
  if (rec.empty()) return a;
  const Command_Record_Reader in(rec);
  const uint8_t code = rec[0];
  const Rule& r = rules()[code];
  for (int8_t p : r.players)
    if (p >= 0) a.players.push_back(in.u8(size_t(p)));
  if (r.object_at >= 0) a.objects.push_back(in.i32(size_t(r.object_at)));
  if (r.list_owned) {
    const Command_List_Layout l = command_list_layout(code);
    const int n = in.u8(size_t(l.count_at));
    // With the marker the record holds no ids, so the player whose remembered list is meant is
    // reported instead. In each row that allows the marker, the player is byte 1.
    if (r.marker && n == KVO_CMD_SAME_UNITS) {
      a.uses_list_marker = true;
      a.marker_player = in.u8(1);
    } else if (code == KVO_CMD_UNIT_AI_ORDER && n == 1) {
      a.objects.push_back(in.i32(4));
    } else {
      for (int i = 0; i < n; ++i) a.objects.push_back(in.id(size_t(l.ids_at), i));
    }
  }
  switch (code) {
    case KVO_CMD_ORDER:
    case KVO_CMD_MOVE:
    case KVO_CMD_WAYPOINT:
      // Issuing player 0 sends the units of a computer player; their owners decide.
      if (!a.players.empty() && a.players[0] == 0) a.players.clear();
      break;
    case KVO_CMD_UNIT_AI_ORDER:
      // A 0 in the second player field names no further player, so only the first is left to
      // check: players 3 and 0 become just 3.
      if (a.players.size() == 2 && a.players[1] == 0) a.players.pop_back();
      break;
    case KVO_CMD_RESIGN: a.slot = in.u8(2); break;
    case VORSK_CMD_SIGNAL: a.slot = in.u8(29); break;
    case VORSK_CMD_PLAYER_SETTING:
      // The player is a two-byte field at offset 2 and is read only for some sub-codes, which is
      // why the table row names no player.
      switch (in.u8(1)) {
        case VORSK_SET_GAME_VALUE: a.any_sender = true; break;
        // Only the host ends a game that went out of step.
        case VORSK_SET_OUT_OF_SYNC_END: a.host_only = true; break;
        case VORSK_SET_RESOURCE:
          a.players.push_back(in.i16(2));
          a.cheat_or_computer = true;
          break;
        default: a.players.push_back(in.i16(2)); break;
      }
      break;
    case VORSK_CMD_DELETE: a.owner_field = in.i32(8); break;
    default: break;
  }
  return a;
}

// ---- the remembered unit lists ---------------------------------------------------------------

void Command_Unit_Lists::reset() {
  sender_count = 0;
  sender_sent = 0;
  receiver_counts.fill(0);
}

// Writes the full arrays, unused places included, so the block has the same size whatever the
// counts are. read must take the fields in exactly this order.
void Command_Unit_Lists::write(KVO_Byte_Writer& out) const {
  out.i16(sender_count);
  out.i32(sender_sent);
  for (int32_t id : sender_ids) out.i32(id);
  for (size_t p = 0; p < 9; ++p) {
    out.u8(receiver_counts[p]);
    for (int32_t id : receiver_ids[p]) out.i32(id);
  }
}

bool Command_Unit_Lists::read(KVO_Byte_Reader& in) {
  sender_count = in.i16();
  sender_sent = in.i32();
  for (int32_t& id : sender_ids) id = in.i32();
  // The counts are checked because pack and unpack use them as lengths within the id arrays; a
  // larger one would reach past the end.
  bool counts_ok = sender_count >= 0 && sender_count <= KVO_CMD_MAX_UNITS;
  for (size_t p = 0; p < 9; ++p) {
    receiver_counts[p] = in.u8();
    counts_ok = counts_ok && receiver_counts[p] <= KVO_CMD_MAX_UNITS;
    for (int32_t& id : receiver_ids[p]) id = in.i32();
  }
  if (in.ok() && counts_ok) return true;
  // A failed read leaves empty lists rather than half-filled ones, and marks the reader as failed
  // for the caller.
  reset();
  in.fail();
  return false;
}

// Sets the count byte and returns how many bytes of ids the caller must append: 4 per id for a
// full list, 0 when the marker replaces it.
int Command_Unit_Lists::pack(uint8_t& count_byte, const int32_t* ids, int16_t count, bool computer) {
  const int n = std::clamp<int>(count, 0, KVO_CMD_MAX_UNITS);
  // A computer player's list goes out in full and leaves the remembered one alone, so it cannot
  // disturb what the next marker refers to.
  if ((count & 0xff) != 0 && computer) {
    count_byte = uint8_t(n);
    return 4 * n;
  }
  // The marker is used only if the remembered list counts as sent and holds the same ids in the
  // same order: after 4, 7 the list 7, 4 goes out in full.
  if (sender_count > 0 && sender_sent && n == sender_count &&
      std::equal(ids, ids + n, sender_ids.begin())) {
    count_byte = KVO_CMD_SAME_UNITS;
    return 0;
  }
  sender_count = int16_t(n);
  std::copy(ids, ids + n, sender_ids.begin());
  // The new list does not count as sent yet. Until sender_sent is set again, packing the same
  // units repeats the full list instead of the marker.
  sender_sent = 0;
  count_byte = uint8_t(n);
  return 4 * n;
}

// The receiving side of pack. A full list replaces what is remembered for the issuing player and a
// marker returns it, so records must be unpacked in the order they were issued, or a marker would
// bring back the wrong units.
std::vector<int32_t> Command_Unit_Lists::unpack(uint8_t issuing, uint8_t count_byte, const Command_Record_Reader& r,
                                                size_t ids_at) {
  std::vector<int32_t> out;
  if (issuing == 0 || issuing >= 9) {
    if (count_byte == KVO_CMD_SAME_UNITS) return out;   // nothing is remembered for them
    for (int i = 0; i < count_byte; ++i) out.push_back(r.id(ids_at, i));
    return out;
  }
  if (count_byte == KVO_CMD_SAME_UNITS) {
    // Returns an empty list if no full one has arrived from this player since the last reset.
    out.assign(receiver_ids[issuing].begin(), receiver_ids[issuing].begin() + receiver_counts[issuing]);
    return out;
  }
  // Only what is remembered is limited to the array's room; the returned list still holds
  // count_byte ids.
  const int n = std::min<int>(count_byte, KVO_CMD_MAX_UNITS);
  receiver_counts[issuing] = uint8_t(n);
  for (int i = 0; i < count_byte; ++i) {
    out.push_back(r.id(ids_at, i));
    if (i < n) receiver_ids[issuing][size_t(i)] = out.back();
  }
  return out;
}
