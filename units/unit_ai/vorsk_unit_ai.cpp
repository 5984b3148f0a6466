// The choice of a unit's AI by its object class, what each AI starts with (the classes its
// scan looks for, its stance, its idle period), and the AIs of fighters and buildings: the
// general fighter, the soldiers and machines, the buildings with and without projectiles,
// and the objects that change sides.
#include "units/unit_ai/vorsk_unit_ai.h"

#include <algorithm>
#include <new>

#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "units/unit_ai/vorsk_unit_ai_rules.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"

using namespace vorsk_ai;

namespace {

// Object classes from inclusive ranges.
std::vector<int32_t> classes(std::initializer_list<std::pair<int32_t, int32_t>> ranges) {
  std::vector<int32_t> out;
  // Both ends count, so {27, 27} adds one class, and a range whose first number is above its last
  // adds nothing. Ranges are appended in the order given with no check for overlap: {{4, 18}, {23,
  // 25}, {27, 27}, {29, 59}} yields 15 + 3 + 1 + 31 = 50 entries.
  for (const auto& [a, b] : ranges)
    for (int32_t c = a; c <= b; ++c) out.push_back(c);
  return out;
}
// 5..18, 23, 24, 25, 27..59: what fighters look for.
std::vector<int32_t> fighter_classes() { return classes({{5, 18}, {23, 25}, {27, 59}}); }
// 1..18, 23, 24, 25, 27..59: what workers and healers look for.
std::vector<int32_t> worker_classes() { return classes({{1, 18}, {23, 25}, {27, 59}}); }

// The periods: the base constructor drew one from its own base; a randomized class draws anew.
void set_idle_base(UnitAIModule& ai, uint32_t period, bool randomized) {
  // The base must be stored before the draw. Without `randomized` nothing is drawn here, so the
  // period from the base constructor is left as it was.
  ai.idle_base_period = period;
  if (randomized) ai.randomize_idle_period();
}

}  // namespace

// Null comes back in three cases: no unit or master, a class that has no AI, and a failed
// allocation, since `new` is nothrow here. A caller has to test the result and cannot tell the
// three apart.
UnitAIModule* vorsk_make_unit_ai(KVO_Static_Object* u) {
  if (!u || !u->master) return nullptr;
  const int32_t c = u->master->unit_class;
  switch (c) {
    case 1: return new (std::nothrow) UnitAIModule(u, 10);
    case 4: case 46:
      // Membership in the master list decides between the two AIs for both classes, so a class 46
      // unit on the list becomes a wanderer too.
      if (u->in_master_list_2()) return new (std::nothrow) VORSK_UnitAI_Class4_Wanderer(u, 10);
      return new (std::nothrow) VORSK_UnitAI_Class4(u, 10);
    case 3: case 20: case 22: case 23: case 24: case 25: case 26: case 27: case 29: case 30: case 31: case 41:
    case 42:
      return nullptr;
    case 5: return new (std::nothrow) VORSK_UnitAI_Class5(u, 10);
    case 6: case 7: case 8: case 18:
      // A negative id means there is no secondary projectile; id 0 counts as having one. Classes 9
      // and 10 below skip this test and get the projectile AI regardless.
      if (secondary_projectile_id(u) < 0) return new (std::nothrow) VORSK_UnitAI_Class6_Plain(u, 10);
      return new (std::nothrow) VORSK_UnitAI_Class6(u, 10);
    case 9: case 10: return new (std::nothrow) VORSK_UnitAI_Class6(u, 10);
    case 11: case 16: case 32: case 33: case 34: case 35: case 36: case 37: case 40:
      return new (std::nothrow) VORSK_UnitAI_Class11(u, 10);
    case 12: case 45: return new (std::nothrow) VORSK_UnitAI_Class12(u, 10);
    case 14: return new (std::nothrow) VORSK_UnitAI_Class14(u, 10);
    case 17: case 59: return new (std::nothrow) VORSK_UnitAI_Class17(u, 10);
    case 21: case 28: return new (std::nothrow) VORSK_UnitAI_Class21(u, 5);
    case 50: case 51: return new (std::nothrow) VORSK_UnitAI_Class50(u, 10);
    case 54: return new (std::nothrow) VORSK_UnitAI_Class54(u, 10);
    case 58: return new (std::nothrow) VORSK_UnitAI_Class58(u, 10);
    // Classes without a case of their own land here, for instance 2, 13, 15, 47 and 57. A new
    // class gets the general fighter unless a case is added for it.
    default: return new (std::nothrow) VORSK_UnitAI_Default(u, 10);
  }
}

// ---- what each starts with -------------------------------------------------------------------

VORSK_UnitAI_Class4::VORSK_UnitAI_Class4(KVO_Static_Object* u, int32_t n) : UnitAIModule(u, n) {
  scan_classes = classes({{4, 18}, {23, 25}, {27, 27}, {29, 59}});
  // Class 4 and class 46 share this AI and differ at the start in stance alone.
  stance = class_of(u) == 46 ? STANCE_AGGRESSIVE : STANCE_NO_ATTACK;
  set_idle_base(*this, 4000, true);
  // The position at construction is kept as the spawn point, so the unit must already be placed
  // when its AI is made.
  if (u) spawn_x = u->x, spawn_y = u->y, spawn_z = u->z;
}

VORSK_UnitAI_Class4_Wanderer::VORSK_UnitAI_Class4_Wanderer(KVO_Static_Object* u, int32_t n) : UnitAIModule(u, n) {
  // No scan list is set here, so the wanderer keeps whatever the base constructor left in
  // `scan_classes`.
  stance = STANCE_AGGRESSIVE;
  set_idle_base(*this, 3000, false);
  if (u) spawn_x = u->x, spawn_y = u->y, spawn_z = u->z;
}

VORSK_UnitAI_Class5::VORSK_UnitAI_Class5(KVO_Static_Object* u, int32_t n) : UnitAIModule(u, n) {
  // The list of class 4 without classes 4 and 5, so these units do not look for their own class.
  scan_classes = classes({{6, 18}, {23, 25}, {27, 27}, {29, 59}});
  stance = STANCE_AGGRESSIVE;
  set_idle_base(*this, 6000, true);
}

VORSK_UnitAI_Class58::VORSK_UnitAI_Class58(KVO_Static_Object* u, int32_t n) : UnitAIModule(u, n) {
  scan_classes = worker_classes();
  stance = STANCE_AGGRESSIVE;
  set_idle_base(*this, 3000, false);
}

VORSK_UnitAI_Class54::VORSK_UnitAI_Class54(KVO_Static_Object* u, int32_t n) : UnitAIModule(u, n) {
  scan_classes = worker_classes();
  stance = STANCE_DEFEND;
  set_idle_base(*this, 500, false);
}

VORSK_UnitAI_Class50::VORSK_UnitAI_Class50(KVO_Static_Object* u, int32_t n) : UnitAIModule(u, n) {
  scan_classes = fighter_classes();
  stance = STANCE_AGGRESSIVE;
  set_idle_base(*this, 500, false);
}

VORSK_UnitAI_Class12::VORSK_UnitAI_Class12(KVO_Static_Object* u, int32_t n) : UnitAIModule(u, n) {
  // No gaps: unlike the worker and fighter lists, this one also takes in classes 19 to 22 and 26.
  scan_classes = classes({{1, 59}});
  stance = STANCE_AGGRESSIVE;
  set_idle_base(*this, 3000, false);
}

VORSK_UnitAI_Class17::VORSK_UnitAI_Class17(KVO_Static_Object* u, int32_t n) : UnitAIModule(u, n) {
  scan_classes = classes({{1, 59}});
  stance = STANCE_AGGRESSIVE;
  set_idle_base(*this, 3000, false);
}

VORSK_UnitAI_Class14::VORSK_UnitAI_Class14(KVO_Static_Object* u, int32_t n) : UnitAIModule(u, n) {
  scan_classes = classes({{1, 59}});
  stance = STANCE_AGGRESSIVE;
  set_idle_base(*this, 3000, false);
}

VORSK_UnitAI_Default::VORSK_UnitAI_Default(KVO_Static_Object* u, int32_t n) : UnitAIModule(u, n) {
  scan_classes = fighter_classes();
  const bool human = !is_computer(u);
  const int32_t c = class_of(u);
  // The first match wins, so the order matters. A class 47 unit of a non-computer player whose two
  // ids differ falls through to the later tests; a class 57 unit of such a player gets no-attack
  // even if it regenerates; a class 2 unit that regenerates gets defend. For a computer player the
  // first two tests never apply.
  if (human && c == 47 && u->master->id == u->master->base_id) stance = STANCE_STAND_GROUND;
  else if (human && (master_id_of(u) == 1239 || c == 57)) stance = STANCE_NO_ATTACK;
  else if (regenerates(u)) stance = STANCE_DEFEND;
  else stance = c == 2 ? STANCE_NO_ATTACK : STANCE_AGGRESSIVE;
  set_idle_base(*this, 1500, true);
}

VORSK_UnitAI_Class21::VORSK_UnitAI_Class21(KVO_Static_Object* u, int32_t n) : UnitAIModule(u, n) {
  scan_classes = classes({{2, 2}, {11, 17}, {32, 40}, {44, 47}, {49, 54}, {56, 56}, {58, 58}});
  stance = STANCE_AGGRESSIVE;
  set_idle_base(*this, 5000, true);
}

VORSK_UnitAI_Class6::VORSK_UnitAI_Class6(KVO_Static_Object* u, int32_t n) : UnitAIModule(u, n) {
  scan_classes = fighter_classes();
  stance = STANCE_AGGRESSIVE;
  set_idle_base(*this, 1000, true);
}

VORSK_UnitAI_Class11::VORSK_UnitAI_Class11(KVO_Static_Object* u, int32_t n) : UnitAIModule(u, n) {
  scan_classes = fighter_classes();
  const int32_t c = class_of(u);
  // Classes 34 and 36 start aggressive for every player. This agrees with set_stance below, which
  // refuses defend and stand ground for the same two classes.
  stance = is_computer(u) || c == 34 || c == 36 ? STANCE_AGGRESSIVE : STANCE_DEFEND;
  set_idle_base(*this, 1000, true);
}

VORSK_UnitAI_Class6_Plain::VORSK_UnitAI_Class6_Plain(KVO_Static_Object* u, int32_t n) : UnitAIModule(u, n) {
  scan_classes = fighter_classes();
  stance = STANCE_AGGRESSIVE;
  set_idle_base(*this, 3000, false);
}

// ---- the general fighter ---------------------------------------------------------------------

namespace {
// Every held object of another player: its player hears of the attack, from `sender_self`
// (the unit's id) or from the held object's own id.
void tell_held_players(UnitAIModule& ai, int32_t attacker, bool from_unit) {
  KVO_Static_Object* u = ai.owner;
  if (!u->contents) return;
  // One notice goes out per held object, not per player: a player with three objects inside is
  // told three times. Empty slots, objects without a player and those of the holder's own player
  // are passed over.
  for (int32_t i = 0; i < u->contents->count; ++i) {
    KVO_Static_Object* h = u->contents->items[size_t(i)];
    if (!h || !h->owner || h->owner == u->owner) continue;
    const int32_t from = from_unit ? u->id : h->id;
    h->owner->notify(from, from, 513, attacker, 0, 0);
  }
}
}  // namespace

// A chain of vetoes: each test can refuse the target, but none can accept it. The base class has
// the last word on whatever gets through.
int VORSK_UnitAI_Default::can_target(KVO_Static_Object* o) {
  const int32_t c = class_of(owner);
  if (c == 34) return 0;
  if ((c == 36 || master_id_of(owner) == 109) && is_changing_form(owner)) return 0;
  if (!converter_may_target(*this, o)) return 0;
  return UnitAIModule::can_target(o);
}

int VORSK_UnitAI_Default::is_target_class(int32_t c) { return plain_target_class(c); }
int32_t VORSK_UnitAI_Default::find_nearest_armed_in_sight() { return nearest_armed_enemy(*this); }

int VORSK_UnitAI_Default::handle_notification(const Unit_Notice_Record& n, uint32_t elapsed) {
  // -1 stands for "not handled". If step_back or dodge returns it, the notice goes on to the base
  // handler; any other result, 0 included, ends the handling here.
  int r = -1;
  if (n.code == NOTICE_TOO_CLOSE || n.code == NOTICE_ATTACK_MADE) r = step_back(*this, n);
  else if (n.code == NOTICE_ATTACKED_FROM_RANGE) r = dodge(*this, n);
  return r != -1 ? r : UnitAIModule::handle_notification(n, elapsed);
}

// ---- soldiers and machines -------------------------------------------------------------------

int VORSK_UnitAI_Class11::can_target(KVO_Static_Object* o) {
  // The null test must stay first, because the tests after it read from `o`.
  if (!o || one_of(class_of(o), {21, 28}) || stance == STANCE_NO_ATTACK) return 0;
  if (!within_leash(*this, o)) return 0;
  const int32_t c = class_of(owner);
  if (is_gaia(owner) || is_foundation(o) || owner->state <= 1) return 0;
  // Class 34 picks targets under a computer player only; for other players the answer is 0
  // whatever the target.
  if ((c == 34 && !is_computer(owner)) || is_changing_form(owner)) return 0;
  const int32_t oc = class_of(o);
  const bool structure = (oc >= 6 && oc <= 10) || oc == 18;
  // Classes 34 and 36 are limited to structures and to each other, and the base class must still
  // agree. A class 36 unit asked about class 13 gets 0; asked about class 7 or 34 it goes on to
  // the base test.
  if (c == 34 || c == 36) return structure || oc == 34 || oc == 36 ? UnitAIModule::can_target(o) : 0;
  // Class 35 is settled here without the base class: class 9 gives 1, class 13 gives 0.
  if (c == 35) return structure ? 1 : 0;
  return UnitAIModule::can_target(o);
}

// A list of exclusions, so a class not named here is accepted. Classes 9 and 10 pass although 6,
// 7, 8 and 18 do not.
int VORSK_UnitAI_Class11::is_target_class(int32_t c) { return !one_of(c, {2, 6, 7, 8, 12, 14, 17, 18, 58, 59}); }

int VORSK_UnitAI_Class11::flee(int force, int32_t attacker) {
  // A unit with an action target (-1 means none) stays where it is, and class 36 never flees
  // through this method. 0 reports that no flight began.
  if (owner->get_action_target_id() != -1 || class_of(owner) == 36) return 0;
  return UnitAIModule::flee(force, attacker);
}

void VORSK_UnitAI_Class11::set_stance(uint8_t s) {
  const int32_t c = class_of(owner);
  // The request is dropped without a sign to the caller, and the old stance stays in force.
  if ((c == 34 || c == 36) && (s == STANCE_DEFEND || s == STANCE_STAND_GROUND)) return;
  UnitAIModule::set_stance(s);
}

int VORSK_UnitAI_Class11::handle_notification(const Unit_Notice_Record& n, uint32_t elapsed) {
  // Class 34 of a computer player breaks off and flees when hit. Other units skip this block and
  // leave the attack to the base handler.
  if (n.code == NOTICE_ATTACKED && is_computer(owner) && class_of(owner) == 34) {
    formation_reacts(n.sender);
    // The unit did not survive the hit: its player gets 521, the remaining notices are finished,
    // and nothing after this may give it a new task.
    if (n.value1 < 1) {
      notify_player(owner->id, player_of(owner), 521, n.sender, 0, 0);
      finish_notices(int32_t(elapsed));
      return 4;
    }
    // If the attacker no longer exists, the current order is left running.
    if (!get_object(n.sender)) return 2;
    // flee refuses while the unit has an action target, so the order has to be ended first. Its
    // result is not looked at: 3 is returned either way.
    end_order(1);
    flee(1, -1);
    return 3;
  }
  if (n.code == NOTICE_TOO_CLOSE || n.code == NOTICE_ATTACK_MADE) {
    const int r = step_back(*this, n);
    if (r != -1) return r;
  }
  return UnitAIModule::handle_notification(n, elapsed);
}

// ---- buildings -------------------------------------------------------------------------------

int VORSK_UnitAI_Class6::can_target(KVO_Static_Object* o) {
  if (!o || is_gaia(owner) || one_of(class_of(o), {21, 28})) return 0;
  // Of gaia's objects, only classes 4 and 5 can be targets.
  if (is_gaia(o) && !one_of(class_of(o), {4, 5})) return 0;
  if (is_foundation(o) || master_id_of(o) == 50 || owner->state <= 1) return 0;
  // Class 5 is decided here and never reaches the base test. A class 7 building may target one
  // that is on master list 3, a class 9 building may not.
  if (class_of(o) == 5) return o->in_master_list_3() && class_of(owner) != 9 ? 1 : 0;
  return UnitAIModule::can_target(o);
}

int VORSK_UnitAI_Class6::is_target_class(int32_t c) { return plain_target_class(c); }

int VORSK_UnitAI_Class6::handle_notification(const Unit_Notice_Record& n, uint32_t elapsed) {
  if (n.code == NOTICE_ATTACKED) {
    // The base handler below lets the formation react for a living unit.
    if (n.value1 <= 0) {
      formation_reacts(n.sender);
      notify_player(owner->id, player_of(owner), 521, n.sender, 0, 0);
      finish_notices(int32_t(elapsed));
      return 4;
    }
    // These notices carry the building's own id, while the plain building below sends the id of
    // each held object.
    tell_held_players(*this, n.sender, true);
  }
  return UnitAIModule::handle_notification(n, elapsed);
}

// This handler never calls the base class, so it does the whole reaction itself, and a code
// without a case is answered with 2 and has no effect.
int VORSK_UnitAI_Class6_Plain::handle_notification(const Unit_Notice_Record& n, uint32_t elapsed) {
  switch (n.code) {
    case NOTICE_ATTACKED:
      // Called before the survival test, so the formation reacts whether or not the building still
      // stands.
      formation_reacts(n.sender);
      if (n.value1 < 1) {
        notify_player(owner->id, player_of(owner), 521, n.sender, 0, 0);
        finish_notices(int32_t(elapsed));
        return 4;
      }
      notify_player(owner->id, player_of(owner), 513, n.sender, 0, 0);
      tell_held_players(*this, n.sender, false);
      note_attacker(*this, n.sender, true);
      return 2;
    case NOTICE_TARGETED:
      note_attacker(*this, n.sender, false);
      return 2;
    case NOTICE_RELEASED:
      // Removes every entry with this id, and does nothing if the sender is not in the list.
      attackers.erase(std::remove(attackers.begin(), attackers.end(), n.sender), attackers.end());
      return 2;
    default:
      return 2;
  }
}

// ---- objects that change sides ---------------------------------------------------------------

int VORSK_UnitAI_Class21::handle_notification(const Unit_Notice_Record& n, uint32_t) {
  // The task is ended before the player hears of it, and the notice is passed on unchanged.
  auto end_and_forward = [&] {
    end_task(*this);
    notify_player_record(n);
  };
  switch (n.code) {
    case NOTICE_FAILED: case NOTICE_DONE: case NOTICE_TARGET_LOST:
      // With an order running, the current activity must belong to that order. Without one (-1),
      // the notice must name the current activity, so a late notice from an earlier activity does
      // not end the present task.
      if (current_order != -1 ? order_of(current_activity) == current_order : n.activity == current_activity)
        end_and_forward();
      return 2;
    case NOTICE_TARGET_MOVED: {
      KVO_Static_Object* t = get_object(target_id);
      // When the target is gone, its last stored position is tested instead.
      const float x = t ? t->x : target_x, y = t ? t->y : target_y;
      if (tile_visibility(tile_of(x), tile_of(y)) != 15) end_and_forward();
      return 2;
    }
    case NOTICE_TARGETED:
      note_attacker(*this, n.sender, false);
      return 2;
    case 500: case 502: case 503: case 504: case 509: case 510: case 511: case 512: case 514: case 515: case 523:
    case 527: case 632: case 699:
      return 2;
    default:
      // The two ranges leave out 611 and 612. A code that neither a case nor this test catches
      // ends the task and goes to the player.
      if ((n.code >= 601 && n.code <= 610) || (n.code >= 613 && n.code <= 617)) return 2;
      end_and_forward();
      return 2;
  }
}

int VORSK_UnitAI_Class21::idle_update(int, int) {
  KVO_Static_Object* a = get_object(find_target(-1, -1, -1, -1, -1, nullptr));
  // The object stays with its player if more than one player is seen, if nothing is found, or if
  // the find has no player or the same one. 5 means no change, 6 means it changed sides.
  if (players_seen(owner) > 1 || !a || a->owner == owner->owner || !a->owner) return 5;
  owner->change_owner(a->owner);
  return 6;
}

int VORSK_UnitAI_Class21::update_order() {
  // The check for a new player runs during an order as well. On a change the task is ended and the
  // idle clock restarted, so an order from the former player does not carry on under the new one.
  if (idle_update(1, 1) != 6) return 9;
  end_task(*this);
  idle_clock = 0;
  return 10;
}
