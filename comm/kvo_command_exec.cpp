// The executors of the engine codes: grouped orders and moves with their formations and the
// spread rule for single units, stops, patrols, waypoints, stances, unit-AI orders, resign,
// the player values, the save command and the recording marker.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "app/basegame.h"
#include "comm/kvo_comm_handler.h"
#include "comm/kvo_command.h"
#include "objects/kvo_static_object.h"
#include "units/groups/kvo_formation.h"
#include "units/groups/kvo_unit_grouping.h"
#include "units/unit_ai/unit_ai_module.h"
#include "view/kvo_diamond_map_view.h"
#include "view/kvo_main_view.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"

namespace {
// A missing object and an object without an owner both give -1, the same value the orders use for
// no player.
int32_t owner_number(const KVO_Static_Object* o) { return o && o->owner ? o->owner->player_number : -1; }
// The ids keep the record's order and any repeats, and a count of 0 gives an empty list. The order
// matters because several executors take ids[0] as the unit the replay view follows.
std::vector<int32_t> read_ids(const Command_Record_Reader& r, size_t at, int n) {
  std::vector<int32_t> ids;
  for (int i = 0; i < n; ++i) ids.push_back(r.id(at, i));
  return ids;
}
}  // namespace

// ---- dispatch ------------------------------------------------------------------------------------

void KVO_Command::execute(const uint8_t* rec, int32_t length) {
  const Command_Record_Reader r(std::span<const uint8_t>(rec, size_t(length)));
  switch (r.code()) {
    case KVO_CMD_ORDER: do_order(r); break;
    case KVO_CMD_STOP: do_stop(r); break;
    case KVO_CMD_ORDER_UNITS:
    case KVO_CMD_ORDER_UNITS_ALT: do_order_units(r); break;
    case KVO_CMD_MOVE: do_move(r); break;
    case KVO_CMD_PLACE_OBJECT: do_place_object(r); break;
    // The amount is added only for a computer player, or for anyone while the game has cheats
    // enabled or overridden. With no game object only computer players can receive it.
    case KVO_CMD_ADD_RESOURCE: {
      KVO_Player* p = world->get_player(r.u8(1));
      if (p && (p->is_computer_player() || (game && (game->get_cheats_enabled() || game->get_cheat_override()))))
        p->add_attribute(r.u8(2), r.f32(4), 0);
      break;
    }
    case KVO_CMD_TRIBUTE: do_tribute(r); break;
    case KVO_CMD_UNIT_AI_ORDER: do_unit_ai_order(r); break;
    case KVO_CMD_RESIGN: do_resign(r); break;
    // The points are handed over as a raw pointer from byte 9, with their count in byte 8, so the
    // count is cut to the record's maximum first. A record naming an object that is gone adds
    // nothing.
    case KVO_CMD_UNIT_WAYPOINTS: {
      KVO_Player* p = world->get_player(r.u8(1));
      if (p && get_object(r.i32(4))) {
        const uint8_t* points = r.bytes().data() + 9;
        p->add_waypoints(r.i32(4), points, std::min<int>(r.u8(8), KVO_CMD_MAX_WAYPOINTS));
      }
      break;
    }
    case KVO_CMD_WAYPOINT: do_waypoint(r); break;
    case KVO_CMD_GROUP_AI_ORDER: do_group_ai_order(r); break;
    case KVO_CMD_STANCE: do_stance(r); break;
    case KVO_CMD_ORDER_701: do_order_701_712(r, 701); break;
    case KVO_CMD_ORDER_712: do_order_701_712(r, 712); break;
    case KVO_CMD_PATROL: do_patrol(r); break;
    // No grouping takes place here: each unit gets the order by itself, with the shared point, its
    // own height and a range of 7. Units without an AI are passed over.
    case KVO_CMD_ORDER_730:
      for (int32_t id : read_ids(r, 12, r.u8(1))) {
        KVO_Static_Object* o = get_object(id);
        if (!o || !o->has_unit_ai()) continue;
        request("unit_ai.order", id, -1, r.f32(4), r.f32(8), o->z, 730, 7);
        if (UnitAIModule* ai = o->get_unit_ai())
          ai->order(owner_number(o), 730, -1, -1, r.f32(4), r.f32(8), o->z, 7.0f, 1, 0, 100);
      }
      break;
    case KVO_CMD_FORMATION: do_formation(r); break;
    case KVO_CMD_DELETE_FORMATION:
      world->delete_formation(r.i32(4));
      // The formation is deleted on every machine, but only the one whose local player gave the
      // command has a selection display to renew.
      if (r.u8(1) == world->local_player) refresh_selected_object();
      break;
    case KVO_CMD_WHEEL:
    case KVO_CMD_ABOUT_FACE:
      // The request is noted only for a formation that still exists, so a trace never shows a turn
      // that did not happen. The record holds whole degrees and the formation takes radians: 90
      // becomes about 1.5708.
      if (world->get_formation(r.i32(4)))
        request(r.code() == KVO_CMD_WHEEL ? "formation.wheel" : "formation.about_face", r.i32(4), -1,
                r.code() == KVO_CMD_WHEEL ? float(r.i32(8)) * 0.017453292f : 0.0f);
      if (KVO_Formation* f = world->get_formation(r.i32(4))) {
        if (r.code() == KVO_CMD_WHEEL) f->wheel(float(r.i32(8)) * 0.017453292f);
        else f->about_face();
      }
      break;
    case KVO_CMD_SAVE_GAME: do_save_game(r); break;
    case KVO_CMD_SET_PLAYER_VALUES:
    case KVO_CMD_SET_PLAYER_VALUE: {
      // The player number is compared with the table's size before it is used, and an empty place
      // in the table is passed over as well.
      if (r.u8(1) >= world->players.size()) break;
      KVO_Player* p = world->get_player(r.u8(1));
      if (!p) break;
      // The short form of the command replaces the first value only and leaves the others, and the
      // screen, as they were. The long form reads four integers at bytes 4, 8, 12 and 16, then a
      // float at 20 and a byte at 24.
      if (r.code() == KVO_CMD_SET_PLAYER_VALUE) {
        p->player_values[0] = r.i32(4);
        break;
      }
      for (size_t i = 0; i < 4; ++i) p->player_values[i] = r.i32(4 + 4 * i);
      p->player_value_6 = r.f32(20);
      p->player_value_7 = r.u8(24);
      if (r.u8(1) == world->local_player) refresh_selected_object();
      break;
    }
    case KVO_CMD_SET_FORMATION_TYPE: {
      KVO_Formation* f = world->get_formation(r.i32(4));
      // The type changes only when the formation belongs to the player named in the record; a
      // formation id that no longer exists is ignored.
      if (f && f->player == r.u8(1)) {
        request("formation.set_formation_type", f->id, -1, 0, 0, 0, r.i32(8));
        f->command_formation_type(r.i32(8));
      }
      break;
    }
    case KVO_CMD_AI_WAYPOINTS: do_ai_waypoints(r); break;
    case KVO_CMD_RECORDING_MARKER:
      // Only a machine that is recording shows the status, but the pending mark below is set on
      // every machine, because the world's step reads it.
      if (handler && handler->is_recording()) show_marker_status(r.u8(1));
      marker_pending = 1;
      break;
    default: break;   // 8, 9, 13, 14, 15 and above 32: no effect
  }
}

// ---- the shared steps -----------------------------------------------------------------------------

bool KVO_Command::is_movable(const KVO_Static_Object* o) {
  // Both conditions are needed: a type code of at least 30 and a speed above zero. A null object,
  // or one without a master, counts as not movable, so callers may pass the result of a lookup
  // directly.
  return o && o->master && o->master->type_code >= 30 && o->master->get_speed() > 0;
}

// Drops the waypoint path held by the unit's AI. Executors call it before giving the new order, so
// that the old path does not remain beside it. Null and units without an AI are accepted and
// ignored.
void KVO_Command::reset_ai_state(KVO_Static_Object* unit) {
  if (!unit || !unit->has_unit_ai()) return;
  request("unit_ai.reset_state", unit->id);
  if (UnitAIModule* ai = unit->get_unit_ai()) ai->clear_waypoint_path();
}

// Removes the unit from its formation's member list and clears the unit's own id. The id is
// cleared even when the formation no longer exists, so the unit cannot keep pointing at a
// formation that is gone.
void KVO_Command::leave_formation(KVO_Static_Object* unit) {
  if (!unit || unit->formation_id < 0) return;
  if (KVO_Formation* f = world->get_formation(unit->formation_id)) f->remove_member(unit->id);
  unit->formation_id = -1;
}

// Makes the units of one command know each other: each first forgets its former companions, then
// lists all the others but not itself. With units 4, 7 and 9, unit 4 lists 7 and 9. A lone unit
// gets the flag and an empty list.
void KVO_Command::link_singles(const std::vector<KVO_Static_Object*>& units) {
  for (KVO_Static_Object* j : units) {
    j->clear_command_group_ids();
    j->set_command_flag(1);
    for (KVO_Static_Object* k : units)
      if (k != j) j->add_command_group_id(k->id);
  }
}

// Turns a selection into formations and runs the command's step on each of them before returning,
// so the context may live on the caller's stack. The ids left in singles are not touched here:
// each caller decides how those units leave their formations and what they are told.
KVO_Command::Grouping KVO_Command::form_groups(const std::vector<int32_t>& ids, KVO_Static_Object* target, float x,
                                               float y, int flag, Formation_Step step, const void* context) {
  // The selection is split by the owner's grouping rules: each group moves as a formation,
  // the rest act alone.
  Grouping g;
  KVO_Unit_Grouping& split = unit_grouping();
  split.group_units(world, ids.data(), int32_t(ids.size()), target, x, y, uint8_t(flag));
  g.owner = split.player;
  // The single units are copied out before any step runs, so the caller's list does not depend on
  // the grouping object afterwards.
  for (int32_t i = 0; i < split.single_count; ++i) g.singles.push_back(split.get_single_unit(i));
  std::vector<int32_t> touched;
  for (int32_t i = 0; i < split.group_count; ++i) {
    const int32_t n = split.get_group_size(i);
    const int32_t* members = split.get_group_units(i);
    if (n <= 0 || !members) continue;
    g.groups.emplace_back(members, members + n);
    const int32_t common = world->get_common_formation(members, n);
    KVO_Formation* f = common == -1 ? nullptr : world->get_formation(common);
    // A group whose units share a formation id that no longer resolves is left without a step,
    // though it stays listed in groups.
    if (common != -1 && !f) continue;
    // An existing formation is used again only when the group is the whole of it. If 5 units of a
    // formation of 8 are ordered, a new formation is made for the 5 and the other 3 keep theirs.
    if (!f || f->member_count != n) {
      f = world->new_formation(1);
      if (!f) continue;
      // The owner is set before the members join and before the formation is updated from them.
      f->player = g.owner;
      // A unit's formation id follows from the formation taking it, not from being asked.
      for (int32_t k = 0; k < n; ++k) f->add_member(members[k], -1);
      request("formation.update_from_members", f->id);
      f->update_from_members(0);
      f->center_on_nearest_member();
      split.add_formation(f->id);
    }
    // The sibling list has room for the largest number of units a command can name. A formation
    // beyond it would still get its serial and its step, but no siblings.
    if (touched.size() < size_t(KVO_CMD_MAX_UNITS)) touched.push_back(f->id);
    // All formations of one command carry the same serial, which goes up only after the last of
    // them. The formations of one order can thus be told from those of the next. The counter is
    // static, so all command objects share it.
    f->order_serial = command_serial;
    request("formation.command_serial", f->id, -1, 0, 0, 0, command_serial);
    step(*this, *f, context);
  }
  // The formations one command made or moved are siblings: the world's merge step joins
  // those that meet.
  for (int32_t id : touched)
    if (KVO_Formation* f = world->get_formation(id)) f->set_merge_list(touched.data(), int32_t(touched.size()));
  // The serial advances even when the selection formed no group, so it counts calls of this
  // method, not formations.
  ++command_serial;
  return g;
}

// Gives the ungrouped units their order in three passes: measure where they stand, take them out
// of their formations and link them, then send them. The measuring comes first because the spread
// is taken from the positions before anyone moves.
void KVO_Command::send_singles(const std::vector<int32_t>& singles, KVO_Static_Object* target, float x, float y,
                               bool move) {
  // Ids without an object drop out here. The movable units alone decide the spread and are linked;
  // the others can still be given an act order.
  std::vector<KVO_Static_Object*> units, movable;
  for (int32_t id : singles)
    if (KVO_Static_Object* o = get_object(id)) {
      units.push_back(o);
      if (is_movable(o)) movable.push_back(o);
    }
  const KVO_Map* map = world->map.get();
  const float w = map ? float(map->width) : 0, h = map ? float(map->height) : 0;
  // Keeps a spread point on the map. On a map 120 wide, -3 becomes 1 and 125 becomes 119, while
  // values from 0 up to 120 stay as they are.
  auto clamp = [](float v, float size) { return v < 0 ? 1.0f : v >= size ? size - 1.0f : v; };
  bool spread = false;
  // Sends one unit. An act order passes the target as it is; a move passes it only when its master
  // has a radius, and otherwise just heads for the point. A true result from move_to means the
  // unit refused.
  auto go = [&](KVO_Static_Object* o, float px, float py) {
    if (!move) {
      request("object.act_on_target", o->id, target ? target->id : -1, px, py);
      o->act_on_target(target, px, py, 0);
      return;
    }
    const bool sized = target && target->master && (target->master->x_radius > 0 || target->master->y_radius > 0);
    request("object.move_to", o->id, sized ? target->id : -1, px, py);
    const bool refused = o->move_to(sized ? target : nullptr, px, py, 0);
    if (o->has_unit_ai()) {
      // Sent alone, a unit that refuses the move keeps its order and action.
      UnitAIModule* ai = o->get_unit_ai();
      if (spread || !refused) {
        request("unit_ai.set_current_order", o->id, -1, 0, 0, 0, 710, 610);
        if (ai) ai->set_current_order(710, 1), ai->set_current_action(610);
      }
      // The AI's target is set even after a refusal; only the order and action depend on the
      // answer.
      request("unit_ai.set_target", o->id, sized ? target->id : -1, px, py);
      if (ai)
        ai->set_target(sized ? target->id : -1, sized && target->master ? target->master->unit_class : -1, px, py, 0);
    }
  };
  float mean_x = 0, mean_y = 0;
  // Spreading needs at least two units, one of them movable. Otherwise spread stays false and each
  // unit is sent to the exact point.
  if (units.size() >= 2 && !movable.empty()) {
    float lo_x = movable[0]->x, hi_x = lo_x, lo_y = movable[0]->y, hi_y = lo_y;
    for (KVO_Static_Object* o : movable) {
      lo_x = std::min(lo_x, o->x), hi_x = std::max(hi_x, o->x);
      lo_y = std::min(lo_y, o->y), hi_y = std::max(hi_y, o->y);
      mean_x += o->x, mean_y += o->y;
    }
    mean_x /= float(movable.size()), mean_y /= float(movable.size());
    // The limit applies to each axis of the box around the movable units. Units at x 10 and 16
    // with the same y have a mean of 13, so a move to x 50 sends them to 47 and 53. At x 10 and 19
    // the box is 9 wide, and both go to 50.
    spread = hi_x - lo_x <= 8 && hi_y - lo_y <= 8;
  }
  std::vector<KVO_Static_Object*> linked;
  for (KVO_Static_Object* o : units) {
    // Units that cannot move leave their formation too, but are not linked to the others.
    leave_formation(o);
    if (is_movable(o)) linked.push_back(o);
  }
  link_singles(linked);
  for (KVO_Static_Object* o : units) {
    if (move && !is_movable(o)) continue;
    if (spread && is_movable(o)) go(o, clamp(x + (o->x - mean_x), w), clamp(y + (o->y - mean_y), h));
    else go(o, x, y);
  }
}

// The two record shapes differ: a waypoint has its list marker at byte 2 and its ids from byte 5,
// while orders and moves have them at 8 and 20. The unpacking uses the lists member, which lasts
// from one command to the next.
std::vector<int32_t> KVO_Command::list_ids(const Command_Record_Reader& r) {
  const bool waypoint = r.code() == KVO_CMD_WAYPOINT;
  return lists.unpack(r.u8(1), r.u8(waypoint ? 2 : 8), r, waypoint ? 5 : 20);
}

// ---- grouped orders and moves -----------------------------------------------------------------------

namespace {
// The context of an order or move, passed through form_groups as an untyped pointer. A null target
// leaves just the point.
struct Point_Target {
  KVO_Static_Object* target;
  float x, y;
};
void order_step(KVO_Command& c, KVO_Formation& f, const void* p) {
  const auto* t = static_cast<const Point_Target*>(p);
  c.request("formation.order_against_target", f.id, t->target ? t->target->id : -1, t->x, t->y);
  f.order_against_target(t->target, t->x, t->y);
}
// The fifth argument of move_to is 0 for a plain move; do_patrol calls the same method with 1
// there.
void move_step(KVO_Command& c, KVO_Formation& f, const void* p) {
  const auto* t = static_cast<const Point_Target*>(p);
  c.request("formation.move_to", f.id, t->target ? t->target->id : -1, t->x, t->y);
  f.move_to(t->target, t->x, t->y, 0, 0, 1);
}
}  // namespace

void KVO_Command::do_order(const Command_Record_Reader& r) {
  const std::vector<int32_t> ids = list_ids(r);
  KVO_Static_Object* target = get_object(r.i32(4));
  // A record for one unit that is gone ends here, before the grouping, so it does not use up a
  // command serial. In longer lists missing units are skipped further down.
  if (ids.size() == 1 && !get_object(ids[0])) return;
  for (int32_t id : ids) reset_ai_state(get_object(id));
  // The two -1 values mean that no point is given to follow; only the unit and the target id are.
  if (!ids.empty()) follow_replay_view(ids[0], r.i32(4), -1, -1);
  const Point_Target t{target, r.f32(12), r.f32(16)};
  const Grouping g = form_groups(ids, target, t.x, t.y, 0, order_step, &t);
  send_singles(g.singles, target, t.x, t.y, false);
}

// Unlike do_order, this keeps the units' AI waypoint paths, sends every single unit to the exact
// point without spreading, and links the ones that cannot move as well. The order goes through
// queue_act_on_target, and the two codes differ only in the flag passed to it.
void KVO_Command::do_order_units(const Command_Record_Reader& r) {
  const std::vector<int32_t> ids = read_ids(r, 20, r.u8(8));
  KVO_Static_Object* target = get_object(r.i32(4));
  if (!ids.empty()) follow_replay_view(ids[0], r.i32(4), -1, -1);
  const Point_Target t{target, r.f32(12), r.f32(16)};
  const Grouping g = form_groups(ids, target, t.x, t.y, 0, order_step, &t);
  std::vector<KVO_Static_Object*> units;
  for (int32_t id : g.singles)
    if (KVO_Static_Object* o = get_object(id)) units.push_back(o);
  for (KVO_Static_Object* o : units) leave_formation(o);
  link_singles(units);
  const int32_t flag = r.code() == KVO_CMD_ORDER_UNITS_ALT ? 1 : 0;
  for (KVO_Static_Object* o : units) {
    request("object.queue_act_on_target", o->id, target ? target->id : -1, t.x, t.y, 0, flag);
    o->queue_act_on_target(target, t.x, t.y, 0, flag);
  }
}

void KVO_Command::do_move(const Command_Record_Reader& r) {
  const std::vector<int32_t> ids = list_ids(r);
  KVO_Static_Object* target = get_object(r.i32(4));
  for (int32_t id : ids) reset_ai_state(get_object(id));
  const float x = r.f32(12), y = r.f32(16);
  // The distance matters only to the replay view, so it is worked out only while replaying and
  // only if the first unit exists.
  if (handler && handler->is_replaying() && !ids.empty())
    if (KVO_Static_Object* first = get_object(ids[0])) {
      // The view is given the destination only when it lies within 8 whole tiles of the first unit
      // on both axes: from x 30 a move to 38 passes it, one to 39 passes -1 for both coordinates.
      // The subtraction is done in 64 bits so that extreme coordinates cannot overflow.
      const bool near = std::abs(int64_t(command_whole(first->x)) - command_whole(x)) <= 8 &&
                        std::abs(int64_t(command_whole(first->y)) - command_whole(y)) <= 8;
      follow_replay_view(ids[0], r.i32(4), near ? x : -1, near ? y : -1);
    }
  const Point_Target t{target, x, y};
  // Moves pass 1 as the grouping flag where orders pass 0.
  const Grouping g = form_groups(ids, target, x, y, 1, move_step, &t);
  send_singles(g.singles, target, x, y, true);
}

void KVO_Command::do_stop(const Command_Record_Reader& r) {
  const std::vector<int32_t> ids = read_ids(r, 2, r.u8(1));
  for (int32_t id : ids) reset_ai_state(get_object(id));
  if (ids.size() >= 2) {
    const int32_t common = world->get_common_formation(ids.data(), int32_t(ids.size()));
    KVO_Formation* f = common == -1 ? nullptr : world->get_formation(common);
    // The formation is stopped as one body only when the units are all of it, and they then stay
    // in it. If 4 units of a formation of 6 are stopped, those 4 leave and stop one by one, and
    // the other 2 carry on.
    if (f && f->member_count == int32_t(ids.size())) {
      request("formation.stop", f->id);
      f->stop_order();
      return;
    }
  }
  for (int32_t id : ids) {
    KVO_Static_Object* o = get_object(id);
    if (!o) continue;
    leave_formation(o);
    // The links to companions of an earlier command are dropped as well, so the stopped unit no
    // longer counts as part of that group.
    o->clear_command_group_ids();
    request("object.stop_actions", id);
    o->stop_actions();
    o->clear_path();
  }
}

namespace {
struct Waypoints {
  std::vector<std::pair<uint8_t, uint8_t>> points;
};
// Formations take their waypoints at tile centres, so tile 12, 30 becomes 12.5, 30.5. Single units
// are given the tile numbers themselves.
void waypoint_step(KVO_Command& c, KVO_Formation& f, const void* p) {
  for (const auto& [x, y] : static_cast<const Waypoints*>(p)->points) {
    c.request("formation.add_waypoint", f.id, -1, float(x) + 0.5f, float(y) + 0.5f);
    f.add_waypoint(float(x) + 0.5f, float(y) + 0.5f);
  }
}
}  // namespace

void KVO_Command::do_waypoint(const Command_Record_Reader& r) {
  const std::vector<int32_t> ids = list_ids(r);
  Waypoints w;
  w.points.push_back({r.u8(3), r.u8(4)});
  // A waypoint has no target and no destination for the grouping to weigh, so null and -1 are
  // passed.
  const Grouping g = form_groups(ids, nullptr, -1.0f, -1.0f, 0, waypoint_step, &w);
  for (int32_t id : g.singles) {
    KVO_Static_Object* o = get_object(id);
    if (!o) continue;
    leave_formation(o);
    // The unit has left its formation by now, even if it cannot move or has no owner and so gets
    // no waypoint. The waypoint goes through the owner, which needs the player object.
    if (!is_movable(o) || !o->owner) continue;
    const uint8_t point[3] = {r.u8(3), r.u8(4), 0};
    o->owner->add_waypoints(id, point, 1);
  }
}

void KVO_Command::do_ai_waypoints(const Command_Record_Reader& r) {
  const int n = r.u8(1), m = r.u8(2);
  const std::vector<int32_t> ids = read_ids(r, 3, n);
  Waypoints w;
  // The ids are followed by all x values and then all y values. With 2 units and 3 points the ids
  // fill bytes 3 to 10, the x values 11 to 13 and the y values 14 to 16.
  for (int i = 0; i < m; ++i) w.points.push_back({r.u8(3 + 4 * size_t(n) + size_t(i)), r.u8(3 + 4 * size_t(n) + size_t(m + i))});
  const Grouping g = form_groups(ids, nullptr, -1.0f, -1.0f, 0, waypoint_step, &w);
  for (int32_t id : g.singles) {
    KVO_Static_Object* o = get_object(id);
    if (!o) continue;
    leave_formation(o);
    if (!is_movable(o) || !o->owner) continue;
    // The points are added one at a time in the record's order, each as x, y and a zero byte, the
    // form add_waypoints also gets in do_waypoint.
    for (const auto& [x, y] : w.points) {
      const uint8_t point[3] = {x, y, 0};
      o->owner->add_waypoints(id, point, 1);
    }
  }
}

void KVO_Command::do_stance(const Command_Record_Reader& r) {
  const std::vector<int32_t> ids = read_ids(r, 3, r.u8(1));
  const int32_t stance = r.u8(2);
  if (ids.size() >= 2) {
    const int32_t common = world->get_common_formation(ids.data(), int32_t(ids.size()));
    KVO_Formation* f = common == -1 ? nullptr : world->get_formation(common);
    // Unlike a stop, this does not ask that the units be the whole formation: a shared, active one
    // is enough. The units still get the stance one by one below.
    if (f && f->is_active()) {
      request("formation.set_stance", f->id, -1, 0, 0, 0, stance);
      f->set_stance(stance);
    }
  }
  bool local_selected = false;
  for (int32_t id : ids) {
    KVO_Static_Object* o = get_object(id);
    if (!o) continue;
    const int32_t cls = o->master ? o->master->unit_class : -1;
    // Units of classes 34 and 36 do not take stances 1 and 2 and keep the one they have; any other
    // stance reaches them.
    if (o->has_unit_ai() && !((stance == 1 || stance == 2) && (cls == 34 || cls == 36))) {
      request("unit_ai.set_stance", id, -1, 0, 0, 0, stance);
      if (UnitAIModule* ai = o->get_unit_ai()) ai->set_stance(uint8_t(stance));
    }
    // Only a selected unit of the local player makes the screen refresh, and it counts even when
    // its own stance was left alone.
    local_selected = local_selected || (o->selected && owner_number(o) == world->local_player);
  }
  if (local_selected) refresh_selected_object();
}

void KVO_Command::do_order_701_712(const Command_Record_Reader& r, int32_t order) {
  const std::vector<int32_t> ids = read_ids(r, 8, r.u8(1));
  // The AI paths are cleared before the target is looked up, so a target that has vanished still
  // ends the old paths, though no new order follows.
  for (int32_t id : ids) reset_ai_state(get_object(id));
  KVO_Static_Object* target = get_object(r.i32(4));
  if (!target) return;
  for (int32_t id : ids) {
    KVO_Static_Object* o = get_object(id);
    if (!o) continue;
    // The whole formation is dissolved, not just left, so members outside this command lose it
    // too.
    if (o->formation_id >= 0) world->delete_formation(o->formation_id);
    o->formation_id = -1;
    if (!o->has_unit_ai()) continue;
    // Order 701 has a fixed range of 2.5; 712 uses half the unit's line of sight, so a sight of 8
    // gives 4. The request stores the range times 100 as an integer: 2.5 is noted as 250.
    const float range = order == 701 ? 2.5f : (o->master ? o->master->line_of_sight / 2 : 0);
    request("unit_ai.order", id, target->id, target->x, target->y, target->z, order, int32_t(range * 100));
    if (UnitAIModule* ai = o->get_unit_ai())
      ai->order(owner_number(o), order, target->id, owner_number(target), target->x, target->y, target->z, range, 1, 0,
                100);
  }
}

void KVO_Command::do_patrol(const Command_Record_Reader& r) {
  const int n = r.u8(1), m = std::min<int>(r.u8(2), KVO_CMD_MAX_PATROL);
  // At least one point is required, because the last point is read without a further check.
  if (m < 1) return;
  const std::vector<int32_t> ids = read_ids(r, 84, n);
  std::vector<std::pair<float, float>> points;
  // The x values start at byte 4, the y values at 44 and the ids at 84, which leaves room for ten
  // floats in each row.
  for (int i = 0; i < m; ++i) points.push_back({r.f32(4 + 4 * size_t(i)), r.f32(44 + 4 * size_t(i))});
  for (int32_t id : ids)
    if (KVO_Static_Object* o = get_object(id); o && o->has_unit_ai()) {
      request("unit_ai.patrol_timers", id);
      if (UnitAIModule* ai = o->get_unit_ai()) ai->clear_waypoint_path();
    }
  // Points closer than one tile in both x and y to the last kept one are dropped.
  auto kept_from = [&](float sx, float sy) {
    std::vector<std::pair<float, float>> kept;
    float lx = sx, ly = sy;
    for (const auto& [px, py] : points)
      if (std::fabs(px - lx) >= 1 || std::fabs(py - ly) >= 1) kept.push_back({px, py}), lx = px, ly = py;
    return kept;
  };
  // A Formation_Step is a plain function pointer, so the step below cannot capture anything. The
  // filter reaches it through this context, which has to outlive form_groups only.
  struct Context {
    decltype(kept_from)* keep;
  } context{&kept_from};
  const Grouping g = form_groups(
      ids, nullptr, points.back().first, points.back().second, 1,
      [](KVO_Command& c, KVO_Formation& f, const void* p) {
        // The filter starts from the formation's own position, so two formations in one command
        // may keep different points.
        const auto kept = (*static_cast<const Context*>(p)->keep)(f.get_position().x, f.get_position().y);
        // All kept points but the last become waypoints, and the last one is the destination of
        // the patrol move. With none kept, the formation gets no order.
        for (size_t i = 0; i + 1 < kept.size(); ++i) {
          c.request("formation.add_waypoint", f.id, -1, kept[i].first, kept[i].second);
          f.add_waypoint(kept[i].first, kept[i].second);
        }
        if (kept.empty()) return;
        c.request("formation.patrol_to", f.id, -1, kept.back().first, kept.back().second);
        f.move_to(nullptr, kept.back().first, kept.back().second, 0, 1, 1);
      },
      &context);
  std::vector<KVO_Static_Object*> units;
  for (int32_t id : g.singles)
    if (KVO_Static_Object* o = get_object(id)) units.push_back(o);
  for (KVO_Static_Object* o : units) {
    leave_formation(o);
    // Waypoints of an earlier command have to go before the new ones are added, or the patrol
    // would run through both.
    o->clear_waypoints();
  }
  link_singles(units);
  for (KVO_Static_Object* o : units) {
    const auto kept = kept_from(o->x, o->y);
    // A unit already within a tile of every point is not sent, though it has left its formation
    // and is linked to the others.
    if (kept.empty()) continue;
    for (size_t i = 0; i + 1 < kept.size(); ++i) o->add_waypoint(kept[i].first, kept[i].second, o->z);
    request("object.patrol", o->id, -1, kept.back().first, kept.back().second, o->z, int32_t(kept.size()));
    o->command_move(kept.back().first, kept.back().second, o->z, 0, 1, 0);
    if (!o->has_unit_ai()) continue;
    request("unit_ai.set_current_order", o->id, -1, points.back().first, points.back().second, 0, 711, 610);
    if (UnitAIModule* ai = o->get_unit_ai()) {
      ai->set_current_order(711, 1);
      ai->set_current_action(610);
      // The AI is given the last point of the record, even when the filter dropped it for this
      // unit and the unit itself was sent to an earlier one.
      ai->set_target(-1, -1, points.back().first, points.back().second, o->z);
    }
  }
}

void KVO_Command::do_formation(const Command_Record_Reader& r) {
  const std::vector<int32_t> ids = read_ids(r, 8, r.u8(1));
  const int32_t type = r.i32(4);
  // The returned grouping is ignored: units that fall outside a group keep their place and get no
  // order from this command.
  form_groups(ids, nullptr, -1.0f, -1.0f, 1,
              [](KVO_Command& c, KVO_Formation& f, const void* p) {
                c.request("formation.set_formation_type", f.id, -1, 0, 0, 0, *static_cast<const int32_t*>(p));
                f.command_formation_type(*static_cast<const int32_t*>(p));
              },
              &type);
  if (r.u8(2) == world->local_player) refresh_selected_object();
}

// ---- unit-AI orders ---------------------------------------------------------------------------------

void KVO_Command::do_unit_ai_order(const Command_Record_Reader& r) {
  const int n = r.u8(1);
  // The id of a lone unit is in the record's head at byte 4; for more units the ids follow the
  // 40-byte head.
  const std::vector<int32_t> ids = n == 1 ? std::vector<int32_t>{r.i32(4)} : read_ids(r, 40, n);
  KVO_Player* routing = world->get_player(r.u8(2));
  const int32_t order = r.i16(8);
  for (int32_t id : ids) {
    KVO_Static_Object* o = get_object(id);
    if (!o) continue;
    float range = r.f32(32);
    // For orders 600 and 729 the record's range is replaced by the unit's own maximum, so units of
    // different reach in one record get different ranges.
    if (order == 600 || order == 729) range = o->get_max_range();
    follow_replay_view(id, r.i32(12), -1, -1);
    o->clear_command_group_ids();
    request("unit_ai.order", id, r.i32(12), r.f32(20), r.f32(24), r.f32(28), order, r.u8(10));
    // Without a routing player the unit's command group is still cleared and the request noted,
    // but no AI is told.
    if (!routing) continue;
    // The receiver reads these values by position: order, target, target player, point, range and
    // then three bytes. do_group_ai_order fills the same ten places, so a change of order must be
    // made in both.
    const float values[10] = {float(order), float(r.i32(12)), float(r.u8(16)), r.f32(20), r.f32(24),
                              r.f32(28), range, float(r.u8(36)), float(r.u8(37)), float(r.u8(10))};
    routing->notify_object_ai(r.u8(3), id, values);
  }
}

void KVO_Command::do_group_ai_order(const Command_Record_Reader& r) {
  const int n = r.u8(3);
  const std::vector<int32_t> ids = read_ids(r, 36, n);
  if (n > 0) follow_replay_view(ids[0], r.i32(8), -1, -1);
  KVO_Player* routing = world->get_player(r.u8(1));
  for (int32_t id : ids) {
    KVO_Static_Object* o = get_object(id);
    if (!o) continue;
    // A coordinate of exactly -1 stands for the unit's own, tested on each axis by itself. The
    // values -1, 40, -1 keep the unit's x and z and replace only y, so one record can give each
    // unit a different point.
    const float x = r.f32(16) == -1.0f ? o->x : r.f32(16);
    const float y = r.f32(20) == -1.0f ? o->y : r.f32(20);
    const float z = r.f32(24) == -1.0f ? o->z : r.f32(24);
    o->clear_command_group_ids();
    request("unit_ai.order", id, r.i32(8), x, y, z, r.i16(4), r.u8(6));
    if (!routing) continue;
    const float values[10] = {float(r.i16(4)), float(r.i32(8)), float(r.u8(12)), x, y, z, r.f32(28),
                              float(r.u8(32)), float(r.u8(33)), float(r.u8(6))};
    routing->notify_object_ai(r.u8(2), id, values);
  }
}

// ---- players ------------------------------------------------------------------------------------------

void KVO_Command::do_place_object(const Command_Record_Reader& r) {
  if (KVO_Player* p = world->get_player(r.u8(4))) p->make_object(r.i16(2), r.f32(8), r.f32(12), r.f32(16), 1);
}

void KVO_Command::do_tribute(const Command_Record_Reader& r) {
  KVO_Player* giver = world->get_player(r.u8(1));
  KVO_Player* receiver = world->get_player(r.u8(2));
  const int16_t res = r.u8(3);
  const float amount = r.f32(4);
  // The test is written as a negated comparison so that an amount that is not a number is refused
  // too. A giver holding exactly the amount may pay and is left with 0.
  if (!giver || !receiver || !(giver->attribute(res) >= amount)) return;
  giver->add_attribute(res, -amount, 0);
  receiver->add_attribute(res, amount, 0);
  if (game) game->notify(7, r.u8(1), r.u8(2), res, command_whole(amount));
  receiver->notify(r.u8(1), r.u8(2), 522, res, command_whole(amount), 0);
}

void KVO_Command::do_resign(const Command_Record_Reader& r) {
  const int32_t p = r.u8(1), s = r.u8(2);
  // Slots run from 1 to 8 and any other number is ignored, which also keeps the index inside the
  // table of ten.
  if (s < 1 || s > 8) return;
  resigned_slots[size_t(s)] = 1;
  // Only the machine whose own slot resigned uncovers the map, and only in a multiplayer game.
  if (handler && handler->multiplayer && s == handler->local_player) {
    world->set_map_visible(1);
    world->set_map_fog(0);
    // The whole map shows now: both map views draw it all again.
    if (game) {
      if (KVO_Main_View* v = game->get_main_view()) v->set_redraw(2);
      if (KVO_Diamond_Map_View* d = game->get_diamond_map()) d->set_redraw(2);
    }
  }
  // A player shared by several slots resigns only when all of them have. If slots 2 and 5 both
  // play player 3, the resignation of slot 2 gives 1 of 2 and just a notice, and that of slot 5
  // gives 2 of 2 and ends the player. If no slot counts, 0 of 0 also ends the player.
  int controlling = 0, resigned = 0;
  for (int slot = 1; slot <= 8; ++slot) {
    // Without a handler each slot plays the player of its own number.
    const bool controls = handler ? handler->slot_player(slot) == p : slot == p;
    // Without a session the unset slots play their own numbers; only occupied slots count.
    if (!controls || (handler && !handler->multiplayer && slot != handler->local_player && !handler->slot_players[size_t(slot)]))
      continue;
    ++controlling;
    resigned += resigned_slots[size_t(slot)];
  }
  KVO_Player* player = world->get_player(p);
  if (!player) return;
  if (resigned < controlling) {
    if (game) game->notify(9, p, r.u8(3), s, 0);
  } else {
    player->resign(r.u8(3));
  }
}

// ---- the save command -----------------------------------------------------------------------------------

std::string KVO_Command::safe_save_path(const std::string& name) { return mp_save_file_name(name); }

void KVO_Command::do_save_game(const Command_Record_Reader& r) {
  const uint8_t flag = r.u8(1);
  // A replay, or a machine whose player is out of the game, saves nothing.
  const KVO_Player* current = game ? game->get_player() : nullptr;
  // This comes before the flag is read, so such a machine neither saves nor opens the vote.
  if ((handler && handler->is_replaying()) || (current && current->game_status != STATUS_PLAYING)) return;
  if (flag == 1) {
    // Every machine asks its players whether to save and leave (the dialog checks the name).
    if (handler) handler->open_vote_dialog(r.text(3, KVO_CMD_SAVE_NAME), r.i32(264), r.u8(2));
    return;
  }
  // The handler receives the name as the record gives it; the path derived from it is remembered
  // in either case, even if it is empty.
  const std::string name = r.text(3, KVO_CMD_SAVE_NAME);
  last_save_path = safe_save_path(name);
  // Every machine saves its world as a multiplayer save of that name, then its header.
  auto save_world = [this](const std::string& base) { return world->save_game(base.c_str(), 2) != 0; };
  // The handler is given the world save as a function to call with a base name. Without a handler
  // the world is saved directly, and a name that yields an empty path writes nothing.
  if (handler) handler->execute_save_command(name, r.i32(264), save_world);
  else if (!last_save_path.empty()) save_world(last_save_path);
}
