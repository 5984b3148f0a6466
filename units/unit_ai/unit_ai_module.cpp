// The unit AI base: construction with its random periods, the code bookkeeping (orders,
// activities, targets), the order and notice queues, the task history, the stance, and the
// saved record.
#include "units/unit_ai/unit_ai_module.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "app/core/random.h"
#include "app/core/record_io.h"
#include "objects/kvo_object_host.h"
#include "objects/kvo_static_object.h"
#include "units/groups/kvo_formation.h"
#include "units/movement/kvo_path.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"

// Keeps what one unit is doing and why: its order, activity and target with the previous ones,
// plus queues of orders and notices still to be handled. The setters move present values into the
// previous_ fields before overwriting them, so the sequence of calls decides what is remembered.
// Queue operations treat the vectors' size as room and a separate count as the part in use.
// Stance, formation and current order together decide whether the unit may act on its own. save
// writes this state as a flat sequence of fields, and load reads the same sequence back through
// the queue operations, rejecting counts out of bounds.
UnitAIModule::UnitAIModule(KVO_Static_Object* o, int32_t queue_capacity) : owner(o) {
  // At least one slot, because the queues grow by doubling their size and zero doubled stays zero.
  const int32_t cap = std::max(queue_capacity, 1);
  orders.resize(size_t(cap));
  notices.resize(size_t(cap));
  attackers.reserve(size_t(attacker_capacity));
  ignored_targets.reserve(10);
  if (o && o->master) {
    unit_class = o->master->unit_class;
    sight_radius = o->master->line_of_sight;
  }
  // The draws in this order: idle period, retarget period, last retarget check.
  randomize_idle_period();
  // A non-negative draw gives 750 to 1249, the same range randomize_retarget_period yields for a
  // base of 1000.
  retarget_period = uint32_t(skarn_rand() % 500 + 750);
  last_retarget_check = uint32_t(skarn_rand() % 500);
  if (o) {
    home_x = o->x;
    home_y = o->y;
  }
}

UnitAIModule::~UnitAIModule() = default;

KVO_Player* UnitAIModule::get_player() { return owner ? owner->owner : nullptr; }

KVO_Static_Object* UnitAIModule::get_object(int32_t id) const {
  KVO_Game_World* w = owner ? owner->world() : nullptr;
  return w ? w->get_object(id) : nullptr;
}

// Without a player nothing is visible (0); with a player but no get_visibility hook in the host,
// every tile answers 15.
int32_t UnitAIModule::tile_visibility(int32_t x, int32_t y) const {
  KVO_Player* p = owner ? owner->owner : nullptr;
  if (!p) return 0;
  KVO_Object_Host& h = kvo_object_host();
  return h.get_visibility ? h.get_visibility(p, x, y) : 15;
}

void UnitAIModule::log(const char* format, ...) {
  if (!owner) return;
  char buffer[1024];
  va_list args;
  va_start(args, format);
  // Text beyond 1023 characters is cut off, and the buffer stays terminated.
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  // The finished text goes through "%s" so that a percent sign in it is not taken as a format
  // again.
  owner->log("%s", buffer);
}

// ---- codes ---------------------------------------------------------------------------------------

void UnitAIModule::leave_route() {
  if (idle_period == IDLE_REDRAW) randomize_idle_period();
  march_countdown = std::min(march_countdown, 2000);
}

void UnitAIModule::set_current_order(int32_t order_code, int remember) {
  // Tested before current_order is overwritten, since only the old value tells that a route is
  // being left. Setting ORDER_WAYPOINTS again does not count as leaving.
  if (current_order == ORDER_WAYPOINTS && order_code != ORDER_WAYPOINTS) leave_route();
  // With remember at 0 the older previous_order survives, so a passing change of order does not
  // erase it.
  if (remember) previous_order = current_order;
  current_order = order_code;
}

// Unlike the order, the previous activity is replaced on each call; setting the same activity
// twice makes both fields equal.
void UnitAIModule::set_current_action(int32_t activity) {
  previous_activity = current_activity;
  current_activity = activity;
}

void UnitAIModule::set_target(int32_t id, int32_t object_class, float x, float y, float z) {
  previous_target_id = target_id;
  previous_target_class = target_class;
  target_id = id;
  target_class = object_class;
  target_x = x;
  target_y = y;
  target_z = z;
}

void UnitAIModule::set_target_object(int32_t id, float x, float y, float z) {
  KVO_Static_Object* o = get_object(id);
  // When the id finds no object, or one without a master, the present target class is kept while
  // the id and position still change.
  const int32_t c = (o && o->master) ? o->master->unit_class : target_class;
  set_target(id, c, x, y, z);
}

void UnitAIModule::clear_target() {
  // A second clear must stop here, or it would overwrite the remembered previous target with -1.
  if (target_id == -1) return;
  previous_target_id = target_id;
  previous_target_class = target_class;
  target_id = target_class = -1;
  target_x = target_y = target_z = -1.0f;
}

void UnitAIModule::randomize_idle_period() {
  // The floor of 1 keeps the modulo from dividing by zero when the base is 0 or 1.
  const uint32_t half = std::max<uint32_t>(idle_base_period / 2, 1);
  // Gives three quarters of the base plus a random part below half of it. For the base 3000: 0 to
  // 1499 plus 2250, so 2250 to 3749. The cast before the modulo keeps the draw from being
  // negative.
  idle_period = uint32_t(skarn_rand()) % half + idle_base_period * 3 / 4;
}

void UnitAIModule::randomize_retarget_period(uint32_t base) {
  // Bases under 1000 count as 1000, so the period is at least 750 and base / 2 cannot be zero.
  base = std::max<uint32_t>(base, 1000);
  retarget_period = uint32_t(skarn_rand()) % (base / 2) + base * 3 / 4;
}

// Closes a pass over the notices. If the unit has no order and a notice says its present activity
// is done, the target is cleared and the activity ended; then the whole queue is emptied.
void UnitAIModule::finish_notices(int32_t value) {
  for (int32_t i = 0; i < notice_count; ++i) {
    const Unit_Notice_Record& n = notices[size_t(i)];
    // A DONE notice for some other activity is stale and ends nothing. With an order in force this
    // shortcut is not taken either.
    if (n.code == NOTICE_DONE && n.activity == current_activity && current_order == -1) {
      clear_target();
      end_order(1);
      // One match is enough, and stopping here means n is not used after end_order, which may
      // change the queue it refers to.
      break;
    }
  }
  last_flush_value = value;
  // Comes after end_order, so notices queued during that call are dropped too.
  notice_count = 0;
}

int UnitAIModule::is_special_class(int32_t c) { return c == 4 || c == 5 || c == 27 || c == 29 || c == 30 || c == 31; }

int UnitAIModule::activity_allows_retarget(int32_t a) {
  // A retarget_allowed of exactly 1 opens every activity; otherwise only the listed codes pass.
  return retarget_allowed == 1 || a == 600 || a == 601 || a == 603 || a == 604 || a == 612 || a == 618;
}

int UnitAIModule::is_scan_class(int32_t c) {
  return std::find(scan_classes.begin(), scan_classes.end(), c) != scan_classes.end();
}

// Also moves the home point to where the unit stands now, even when the stance itself does not
// change.
void UnitAIModule::set_stance(uint8_t s) {
  stance = s;
  if (owner) {
    home_x = owner->x;
    home_y = owner->y;
  }
  // Either code is enough: the unit may be attacking under another order, or hold an attack order
  // while its activity is something else.
  if (s == STANCE_NO_ATTACK && (current_order == ORDER_ATTACK || current_activity == ACTIVITY_ATTACK)) {
    end_order(1);
    clear_target();
  }
}

const char* UnitAIModule::get_stance_name(int32_t s) {
  switch (s) {
    case 0: return "Aggressive";
    case 1: return "Defend";
    case 2: return "StandGround";
    case 3: return "NoAttack";
    default: return "Unknown";
  }
}

// Pass -1 to ask in general, without a particular object. An id that no longer finds an object
// answers 0 before formation or stance is looked at.
int UnitAIModule::is_free_to_act(int32_t object_id) {
  if (object_id != -1 && !get_object(object_id)) return 0;
  // A formation decides for its members; a unit alone goes by its order and stance.
  KVO_Game_World* w = owner ? owner->world() : nullptr;
  // A non-null w implies a non-null owner, which makes the owner reads here valid. An id the world
  // does not know falls through to the rule for a lone unit.
  if (KVO_Formation* f = w && owner->formation_id >= 0 ? w->get_formation(owner->formation_id) : nullptr) {
    if (!f->may_formation_engage(1)) return 0;
    // The member's own check applies only once the formation is formed; until then the formation's
    // consent is enough, whatever the unit's stance.
    return f->formed ? f->may_member_engage(owner->id, object_id) : 1;
  }
  // Any current order frees the unit regardless of stance; the stance matters only for a unit
  // without one.
  if (current_order != -1) return 1;
  return stance == STANCE_AGGRESSIVE || stance == STANCE_DEFEND;
}

// ---- queues --------------------------------------------------------------------------------------

int UnitAIModule::queue_order(const Unit_Order_Record& r, bool first) {
  if (order_count >= int32_t(orders.size())) orders.resize(orders.size() * 2);
  if (first) {
    // Runs from the back so that each record is copied before its slot is overwritten.
    for (int32_t i = order_count; i > 0; --i) orders[size_t(i)] = orders[size_t(i - 1)];
    orders[0] = r;
  } else {
    orders[size_t(order_count)] = r;
  }
  ++order_count;
  return 1;
}

// Closes the gap and keeps the sequence, so every later order's index drops by one. The freed slot
// keeps its old contents, which is why loops must stop at order_count and not at orders.size().
void UnitAIModule::remove_order(int32_t index) {
  if (index < 0 || index >= order_count) return;
  for (int32_t i = index; i + 1 < order_count; ++i) orders[size_t(i)] = orders[size_t(i + 1)];
  --order_count;
}

int UnitAIModule::queue_notice(const Unit_Notice_Record& r) {
  if (notice_count >= int32_t(notices.size())) notices.resize(notices.size() * 2);
  notices[size_t(notice_count++)] = r;
  return 1;
}

// Answers 1 even when there is no player to tell.
int UnitAIModule::notify_player(int32_t sender, int32_t recipient, int32_t code, int32_t value1, int32_t value2,
                                int32_t value3) {
  if (KVO_Player* p = get_player()) p->notify(sender, recipient, code, value1, value2, value3);
  return 1;
}

int UnitAIModule::notify_player_record(const Unit_Notice_Record& r) {
  // The values shift by one place: the record's activity becomes value1, its value1 becomes value2
  // and its value2 becomes value3.
  return notify_player(r.sender, r.recipient, r.code, r.activity, r.value1, r.value2);
}

// Keeps each id once; a repeated attacker also answers 1 but changes nothing.
int UnitAIModule::add_attacker(int32_t id) {
  if (std::find(attackers.begin(), attackers.end(), id) != attackers.end()) return 1;
  if (int32_t(attackers.size()) >= attacker_capacity) {
    // As the id block grows: to the larger of count + 1 and capacity + 32.
    attacker_capacity = std::max(int32_t(attackers.size()) + 1, attacker_capacity + 32);
    attackers.reserve(size_t(attacker_capacity));
  }
  attackers.push_back(id);
  return 1;
}

// Looks only at waiting orders; current_order is not considered.
int UnitAIModule::has_queued_order(int32_t code) const {
  for (int32_t i = 0; i < order_count; ++i)
    if (orders[size_t(i)].order == code) return 1;
  return 0;
}

// Finds the first waiting order that the unit gave itself and that has a target, skipping orders
// from other issuers.
int32_t UnitAIModule::find_own_queued_target() const {
  const int32_t self = owner ? owner->id : -1;
  for (int32_t i = 0; i < order_count; ++i)
    if (orders[size_t(i)].issuer == self && orders[size_t(i)].target_id != -1) return orders[size_t(i)].target_id;
  return -1;
}

void UnitAIModule::clear_waypoint_path() {
  waypoint_path.reset();
  waypoint_index = 0;
}

int UnitAIModule::waypoint_path_is_back_and_forth() const {
  return waypoint_path && (waypoint_path->flags & KVO_Path::BACK_AND_FORTH) ? 1 : 0;
}

void UnitAIModule::add_visited_point(float x, float y) {
  visited_x[visited_next] = x;
  visited_y[visited_next] = y;
  // A ring of eight points: after index 7 the next write returns to 0 and replaces the oldest.
  visited_next = (visited_next + 1) % 8;
}

// Appends without looking for the id, so one target may have several entries with different end
// times.
void UnitAIModule::add_ignored_target(int32_t id, int32_t until) { ignored_targets.push_back({id, until}); }

// Results lie within -1 to 11, the range load accepts for a saved category. Change both together.
int32_t UnitAIModule::target_category(int32_t c) {
  switch (c) {
    case 6: case 7: case 8: case 9: case 10: case 18: case 34: case 36: return 0;
    case 50: case 56: return 1;
    case 44: case 47: case 48: case 52: case 53: case 55: return 3;
    case 35: return 5;
    case 32: case 33: case 43: case 49: return 6;
    case 1: case 2: case 45: case 46: case 57: case 58: return 7;
    case 51: case 54: return 8;
    case 11: case 13: case 15: case 16: case 37: case 38: case 39: case 40: return 9;
    case 17: case 59: return 10;
    case 12: case 14: return 11;
    default: return -1;
  }
}

// Records a task only if its target still exists; otherwise it returns 0 and the history is
// unchanged. The unit's position is passed as x, z, y but the target's as x, y, z.
int UnitAIModule::add_task_record(int32_t order_code, int32_t activity, float x, float z, float y, int32_t target,
                                  float tx, float ty, float tz) {
  KVO_Static_Object* t = target >= 0 ? get_object(target) : nullptr;
  if (!t) return 0;
  KVO_Game_World* w = owner ? owner->world() : nullptr;
  Unit_Task_Record r;
  r.order = order_code;
  r.activity = activity;
  r.time = w ? int32_t(w->time) : 0;
  r.unit_x = x;
  r.unit_z = z;
  r.unit_y = y;
  r.target_id = target;
  r.target_category = target_category(t->master ? t->master->unit_class : -1);
  r.target_x = tx;
  r.target_y = ty;
  r.target_z = tz;
  // The oldest entry sits at the back and leaves first, so the history does not exceed
  // HISTORY_SIZE.
  if (int32_t(task_history.size()) >= HISTORY_SIZE) task_history.pop_back();
  task_history.insert(task_history.begin(), r);
  return 1;
}

// ---- the saved record ----------------------------------------------------------------------------

void UnitAIModule::save(KVO_Byte_Writer& out) {
  out.i32(reserved_id);
  out.i32(current_order);
  out.i32(current_priority);
  out.i32(current_activity);
  out.i32(target_id);
  out.i32(target_class);
  out.f32(target_x);
  out.f32(target_y);
  out.f32(target_z);
  out.f32(order_range);
  out.i32(previous_activity);
  out.i32(previous_order);
  out.i32(previous_target_id);
  out.i32(previous_target_class);
  out.i32(last_flush_value);
  out.i32(int32_t(idle_clock));
  out.i32(int32_t(idle_base_period));
  out.i32(int32_t(idle_period));
  out.i32(march_countdown);
  out.i32(int32_t(report_clock));
  out.i32(int32_t(report_period));
  out.i32(guarded_id);
  out.f32(sight_radius);
  out.f32(position_x);
  out.f32(position_y);
  out.f32(position_z);
  // Nothing sets the fourth word of the position; it goes out as 0 so saves repeat exactly.
  out.i32(0);
  // Writes the number in use, not the vector's size, so unused slots stay out of the record.
  out.i32(order_count);
  for (int32_t i = 0; i < order_count; ++i) {
    const Unit_Order_Record& r = orders[size_t(i)];
    out.i32(r.issuer);
    out.i32(r.order);
    out.i32(r.priority);
    out.i32(r.target_id);
    out.i32(r.target_player);
    out.f32(r.x);
    out.f32(r.y);
    out.f32(r.z);
    out.f32(r.range);
  }
  out.i32(notice_count);
  for (int32_t i = 0; i < notice_count; ++i) {
    const Unit_Notice_Record& r = notices[size_t(i)];
    for (int32_t v : {r.sender, r.recipient, r.code, r.activity, r.value1, r.value2}) out.i32(v);
  }
  out.i32(int32_t(attackers.size()));
  for (int32_t id : attackers) out.i32(id);
  out.u8(retarget_allowed);
  out.u8(stance);
  out.f32(home_x);
  out.f32(home_y);
  out.f32(sighting_clock);
  out.u8(enemy_in_sight);
  out.i32(sighting_value);
  // The flag tells load whether a path follows; without it the reader could not tell path data
  // from waypoint_index.
  out.i32(waypoint_path ? 1 : 0);
  if (waypoint_path) waypoint_path->save(out);
  out.i32(waypoint_index);
  out.i32(int32_t(task_history.size()));
  for (const Unit_Task_Record& r : task_history) {
    out.i32(r.order);
    out.i32(r.activity);
    out.i32(r.time);
    out.f32(r.unit_x);
    out.f32(r.unit_z);
    out.f32(r.unit_y);
    out.i32(r.target_id);
    out.i32(r.target_category);
    out.f32(r.target_x);
    out.f32(r.target_y);
    out.f32(r.target_z);
  }
  out.i32(int32_t(last_retarget_check));
  out.i32(int32_t(retarget_period));
  out.i32(int32_t(ignored_targets.size()));
  for (const Unit_Ignored_Target& t : ignored_targets) {
    out.i32(t.id);
    out.i32(t.until);
  }
  out.i32(best_target_cache);
  out.u8(formation_type);
}

namespace {
// A saved count within 0 .. limit; else the record is damaged.
bool count_ok(KVO_Byte_Reader& in, int32_t n, int32_t limit) {
  if (n >= 0 && n <= limit && in.ok()) return true;
  in.fail();
  return false;
}
}  // namespace

// Meant for a newly built module: orders, notices, attackers and ignored targets are added to what
// is there, while the path and task history are replaced. When it returns false, the fields read
// so far keep their new values, so the module should not be used.
bool UnitAIModule::load(KVO_Byte_Reader& in) {
  reserved_id = in.i32();
  current_order = in.i32();
  current_priority = in.i32();
  current_activity = in.i32();
  target_id = in.i32();
  target_class = in.i32();
  target_x = in.f32();
  target_y = in.f32();
  target_z = in.f32();
  order_range = in.f32();
  previous_activity = in.i32();
  previous_order = in.i32();
  previous_target_id = in.i32();
  previous_target_class = in.i32();
  last_flush_value = in.i32();
  idle_clock = uint32_t(in.i32());
  idle_base_period = uint32_t(in.i32());
  idle_period = uint32_t(in.i32());
  march_countdown = in.i32();
  report_clock = uint32_t(in.i32());
  report_period = uint32_t(in.i32());
  guarded_id = in.i32();
  sight_radius = in.f32();
  position_x = in.f32();
  position_y = in.f32();
  position_z = in.f32();
  // The word must still be consumed, or every later field would be read four bytes early.
  position_spare = in.i32();   // read back and ignored
  position_spare = 0;
  const int32_t n_orders = in.i32();
  if (!count_ok(in, n_orders, MAX_LOADED_ENTRIES)) return false;
  for (int32_t i = 0; i < n_orders; ++i) {
    Unit_Order_Record r;
    r.issuer = in.i32();
    r.order = in.i32();
    r.priority = in.i32();
    r.target_id = in.i32();
    r.target_player = in.i32();
    r.x = in.f32();
    r.y = in.f32();
    r.z = in.f32();
    r.range = in.f32();
    // Checked per entry, so a short record stops at once instead of queueing up to 65536 empty
    // orders.
    if (!in.ok()) return false;
    // Added at the back, which restores the saved sequence.
    queue_order(r, false);
  }
  const int32_t n_notices = in.i32();
  if (!count_ok(in, n_notices, MAX_LOADED_ENTRIES)) return false;
  for (int32_t i = 0; i < n_notices; ++i) {
    Unit_Notice_Record r;
    r.sender = in.i32();
    r.recipient = in.i32();
    r.code = in.i32();
    r.activity = in.i32();
    r.value1 = in.i32();
    r.value2 = in.i32();
    if (!in.ok()) return false;
    queue_notice(r);
  }
  const int32_t n_attackers = in.i32();
  if (!count_ok(in, n_attackers, MAX_LOADED_ENTRIES)) return false;
  for (int32_t i = 0; i < n_attackers; ++i) {
    const int32_t id = in.i32();
    if (!in.ok()) return false;
    // Repeated ids in the record collapse into one, so the list can end up shorter than the saved
    // count.
    add_attacker(id);
  }
  retarget_allowed = in.u8();
  stance = in.u8();
  home_x = in.f32();
  home_y = in.f32();
  sighting_clock = in.f32();
  enemy_in_sight = in.u8();
  sighting_value = in.i32();
  const int32_t path_flag = in.i32();
  waypoint_path.reset();
  // Only 1 announces a path; for other values nothing more is read and the unit has none.
  if (path_flag == 1) {
    auto path = std::make_unique<KVO_Path>(-1);
    if (!path->load(in)) {
      in.fail();
      return false;
    }
    // Handed over only after a full read, so a path that failed to load is not kept.
    waypoint_path = std::move(path);
  }
  waypoint_index = in.i32();
  const int32_t n_tasks = in.i32();
  if (!count_ok(in, n_tasks, HISTORY_SIZE)) return false;
  task_history.clear();
  for (int32_t i = 0; i < n_tasks; ++i) {
    Unit_Task_Record r;
    r.order = in.i32();
    r.activity = in.i32();
    r.time = in.i32();
    r.unit_x = in.f32();
    r.unit_z = in.f32();
    r.unit_y = in.f32();
    r.target_id = in.i32();
    r.target_category = in.i32();
    r.target_x = in.f32();
    r.target_y = in.f32();
    r.target_z = in.f32();
    // A category indexes the target weights: -1 or one of the twelve.
    if (r.target_category < -1 || r.target_category > 11) {
      in.fail();
      return false;
    }
    // Entries were saved newest first, so appending keeps that order.
    task_history.push_back(r);
  }
  last_retarget_check = uint32_t(in.i32());
  retarget_period = uint32_t(in.i32());
  const int32_t n_ignored = in.i32();
  // Also catches a record that ran out among the tasks, whose loop has no check of its own.
  if (!count_ok(in, n_ignored, MAX_LOADED_ENTRIES)) return false;
  for (int32_t i = 0; i < n_ignored; ++i) {
    const int32_t id = in.i32();
    const int32_t until = in.i32();
    if (!in.ok()) return false;
    add_ignored_target(id, until);
  }
  best_target_cache = in.i32();
  formation_type = in.u8();
  // The visited points and this flag are not in the record, so they start afresh.
  visited_next = 0;
  engaged_from_idle = 0;
  // Covers the last reads, which are not checked one by one.
  return in.ok();
}
