// The unit AI's step and its reactions: the notice filter and the notice pass (attacked,
// target dead or lost, action failed or done, work finished), queued orders, the care of
// guard, follow and stance, the timed idle search, the periodic retarget, resuming an
// interrupted task, the sighting reports of computer players' units and the call for help.
// A member of a formation engages only when its formation lets it.
#include <algorithm>
#include <cmath>

#include "app/basegame.h"
#include "app/core/random.h"
#include "comm/kvo_comm_recorder.h"
#include "objects/kvo_static_object.h"
#include "units/actions/kvo_action.h"
#include "units/groups/kvo_formation.h"
#include "units/movement/kvo_path.h"
#include "units/unit_ai/unit_ai_module.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"

namespace {

// Returns -1 for a null object or one without a master, so a comparison with a class code fails
// and callers need no null check of their own.
int32_t class_of(const KVO_Static_Object* o) { return o && o->master ? o->master->unit_class : -1; }
int32_t player_of(const KVO_Static_Object* o) { return o && o->owner ? o->owner->player_number : -1; }
bool is_computer(const KVO_Static_Object* o) { return o && o->owner && o->owner->is_computer_player(); }
bool is_gaia(const KVO_Static_Object* o) { return player_of(o) == 0; }
// The question is put from a's side alone. An object without an owner is nobody's ally.
bool allied(const KVO_Static_Object* a, const KVO_Static_Object* b) {
  return a && b && a->owner && b->owner && a->owner->is_ally(b->owner->player_number);
}
// The object type code of a building.
constexpr uint8_t BUILDING_TYPE = 80;
constexpr uint8_t MISSILE_TYPE = 60;

// Hit points per unit of damage per second of reload; 25000 when the blow does nothing.
float kill_time(KVO_Static_Object* victim, KVO_Static_Object* hitter) {
  const float e = hitter->calculate_damage_to(victim);
  // Written as a negated test so that a NaN damage takes this branch too and is not divided by.
  if (!(e > 0)) return 25000.0f;
  const float reload = hitter->get_attack_reload_time();
  return reload > 0 ? victim->hit_points / e / reload : victim->hit_points / e;
}

}  // namespace

// ---- notices in ----------------------------------------------------------------------------------

int UnitAIModule::notify(int32_t sender, int32_t recipient, int32_t code, int32_t activity, int32_t value1,
                         int32_t value2) {
  if (!owner || owner->state != 2) return 0;
  // A release from a unit that is not on the attackers list has nothing to remove, so it is not
  // queued.
  if (code == NOTICE_RELEASED && std::find(attackers.begin(), attackers.end(), sender) == attackers.end()) return 0;
  // A lost target that belongs to an activity the unit has already left is stale. If queued, it
  // could end the job the unit is doing now.
  if (code == NOTICE_TARGET_LOST && activity != current_activity) return 0;
  // The end of a walk matters here only while the unit is in a move or in activity 616. Otherwise
  // the notice counts as taken (1) without being queued.
  if (code == NOTICE_DONE && activity == ACTIVITY_MOVE && current_activity != ACTIVITY_MOVE && current_activity != 616)
    return 1;
  return queue_notice({sender, recipient, code, activity, value1, value2});
}

// ---- the step ------------------------------------------------------------------------------------

int UnitAIModule::update(uint32_t elapsed) {
  if (!owner) return 0;
  unit_sight_lists().clear();
  // Reset every step, so the first attack notice of a step searches and later ones in the same
  // step can reuse the result.
  best_target_cache = -1;
  KVO_Game_World* w = owner->world();
  sighting_clock += w ? w->get_step_seconds() : 0;
  if (owner->is_dying_or_dead()) return 0;
  const int32_t now = w ? int32_t(w->time) : 0;
  // An entry lapses at the moment its time is reached: until 5000 is gone at time 5000. The
  // comparison is made in 64 bits so the two clock types do not mix signs.
  ignored_targets.erase(std::remove_if(ignored_targets.begin(), ignored_targets.end(),
                                       [now](const Unit_Ignored_Target& g) { return int64_t(g.until) <= now; }),
                        ignored_targets.end());
  // Taken before notices are handled. The clean-up after the pass needs the unit to be without
  // actions both here and there, so an action that ends during this step leaves its activity and
  // order alone until the next one.
  const bool busy = owner->has_actions();

  if (target_id != -1) {
    KVO_Static_Object* t = get_object(target_id);
    if (!t) {
      target_id = -1;
      if (current_activity == ACTIVITY_ATTACK) {
        end_order(1);
        // The clock starts from a full base period instead of zero, which brings the next timed
        // search nearer after a target vanishes.
        idle_clock = idle_base_period;
      }
    } else if (owner->state == 2 && t->state > 2 && t->type_code != BUILDING_TYPE &&
               activity_allows_retarget(current_activity) &&
               !(class_of(t) == 31 && class_of(owner) == 36 && t->state <= 5)) {
      // The target still exists but is in a state above 2. Buildings do not count as lost this
      // way, nor does a class 31 target of a class 36 unit until its state passes 5.
      retarget_allowed = 0;
      if (current_activity == ACTIVITY_ATTACK) {
        // The place is copied before the search, because the search may give the unit another
        // target.
        const float tx = t->x, ty = t->y, tz = t->z;
        if (idle_update(0, 1) == 5) {
          // Nothing else to fight: walk to where the dead target stood.
          if (!move_to(tx, ty, tz, owner->get_max_range(), 1, 0)) {
            clear_target();
            end_order(1);
          }
        }
        // Reached whether a new fight began, the walk began or both failed. The old order is moved
        // to previous_order, so the new activity runs without an order behind it.
        if (current_order == ORDER_WAYPOINTS) leave_route();
        previous_order = current_order;
        current_order = current_priority = -1;
      } else {
        clear_target();
        end_order(1);
      }
    }
    // Looked up again because the code above may have changed or cleared the target.
    t = get_object(target_id);
    if (t && is_computer(owner) && current_order == 610 && current_priority != -1 && current_priority < 100) {
      const float d = owner->distance_to_object(t);
      // The nearer the target, the higher the priority: distance 4 gives 25, distance 0.5 would
      // give 200 and is cut to 99. Staying under 100 keeps the result inside the range this block
      // updates, so it is worked out again next step.
      current_priority = d > 0 ? std::min(int32_t(100.0f / d), 99) : 99;
    }
  }

  if (attackers.empty()) {
    if (owner->get_ai_mark()) owner->set_ai_mark(0);
  } else {
    // An attacker stays listed while it exists, lives and still has this unit as its target. At
    // most one entry is removed per step, and the loop stops there because the erase shifts the
    // ones behind it.
    for (size_t i = 0; i < attackers.size(); ++i) {
      KVO_Static_Object* a = get_object(attackers[i]);
      UnitAIModule* aa = a ? a->get_unit_ai() : nullptr;
      if (!a || !aa || a->is_dying_or_dead() || aa->target_id != owner->id) {
        attackers.erase(attackers.begin() + std::ptrdiff_t(i));
        break;
      }
    }
  }

  position_x = owner->x;
  position_y = owner->y;
  position_z = owner->z;
  if (current_order != -1) {
    // Home follows the unit while it has an order and stays put once it has none. The defend and
    // stand ground stances later measure how far the unit strayed from this point.
    home_x = owner->x;
    home_y = owner->y;
  }
  idle_clock += elapsed;
  // A loaded countdown may be anything: it stops at the lowest value instead of wrapping.
  march_countdown = int32_t(std::max<int64_t>(int64_t(march_countdown) - elapsed, INT32_MIN));
  report_clock += elapsed;

  // Reaction codes: 2 goes on to the next notice, 3 ends the pass, 13 ends it and also holds back
  // queued orders for this step, 4 ends the whole step.
  int r = 2;
  // The pass may queue new notices (a reaction that notifies itself): only the ones queued
  // before it are handled now.
  const int32_t pending = notice_count;
  // The flush must not take the new ones with it: a worker's "done" to itself is what ends
  // its job.
  auto finish_pass = [&] {
    // With 3 pending and 5 now queued, records 3 and 4 are saved and queued again. If a reaction
    // already emptied the queue, the max makes the range empty instead of reversed. They go back
    // through queue_notice, so the filter in notify is not applied twice.
    const std::vector<Unit_Notice_Record> later(notices.begin() + pending, notices.begin() + std::max(pending, notice_count));
    finish_notices(int32_t(elapsed));
    for (const Unit_Notice_Record& n : later) queue_notice(n);
  };
  for (int32_t i = 0; i < pending && i < notice_count; ++i) {
    // A copy, since a reaction may add to or clear the queue while it is still reading this
    // record.
    const Unit_Notice_Record n = notices[size_t(i)];
    r = handle_notification(n, elapsed);
    if (r == 4) {
      finish_pass();
      return 0;
    }
    if (r == 3 || r == 13) break;
  }
  finish_pass();

  if (!busy && !owner->has_actions()) {
    const int32_t a = current_activity;
    // The unit had no actions before or after the pass, so an activity from this list has nothing
    // left carrying it out. Left in place, it would block both queued orders and the idle search,
    // which need -1.
    if (a == 600 || a == 609 || a == 610 || a == 613 || a == 617 || a == 619 || a == 620) current_activity = -1;
    const int32_t o = current_order;
    if (o == 600 || o == 617 || o == 709 || o == 710 || o == 713 || o == 719 || o == 720) {
      clear_target();
      current_order = -1;
    }
  }
  if (owner->is_dying_or_dead()) return 0;

  if (current_activity == -1 && r != 13 && !owner->has_actions()) {
    // Orders are tried from the front until one is accepted. The loop relies on process_order
    // taking a refused record off the queue; one left in front would be tried again without end.
    while (order_count > 0) {
      const Unit_Order_Record rec = orders[0];
      if (process_order(rec, 0)) break;
    }
  }
  update_order();

  const uint8_t flags = 0;   // the master's unit-AI flag byte: no prototype carries one yet
  // A target normally holds back the timed search, but units of player 0 search even with one.
  // With flags at 0, running actions do not hold it back.
  if (!(owner->has_actions() && (flags & 1)) && idle_clock > idle_period && current_activity == -1 &&
      (target_id == -1 || is_gaia(owner))) {
    idle_clock = 0;
    idle_update(1, 1);
  } else if (current_activity == 611 || current_order == ORDER_WAYPOINTS) {
    // A marching unit has an activity or order, so the idle test above may not let it look around.
    // It gets its own countdown and looks for enemies about every 2000 units of time.
    if (march_countdown <= 0) {
      march_countdown = 2000;
      if (idle_period == IDLE_REDRAW) randomize_idle_period();
      idle_update(1, 1);
    }
  } else if (class_of(owner) == 18 && (current_activity == 619 || current_activity == 620)) {
    // This branch has to stand before the next one, which would set the clock back to zero on
    // every step of these activities.
    if (idle_clock > idle_period) {
      idle_clock = 0;
      idle_update(1, 1);
    }
  } else if ((current_activity != -1 || target_id != -1) && !is_gaia(owner)) {
    // Held at zero while the unit is occupied, so the full idle period runs from the end of the
    // job.
    idle_clock = 0;
  }
  if (is_computer(owner) && report_clock > report_period) report_sightings();
  return 1;
}

// ---- the reactions -------------------------------------------------------------------------------

int UnitAIModule::handle_notification(const Unit_Notice_Record& n, uint32_t elapsed) {
  auto drop_and_end = [this] {
    clear_target();
    end_order(1);
  };
  auto leave_order = [this] {
    if (current_order == ORDER_WAYPOINTS) leave_route();
    previous_order = current_order;
    current_order = current_priority = -1;
  };
  auto forward = [&] { notify_player_record(n); };
  const int32_t me = player_of(owner);
  switch (n.code) {
    case NOTICE_ATTACKED:
    case NOTICE_ATTACKED_FROM_RANGE: {
      const int32_t attacker_id = n.sender;
      // Must be read before add_attacker below. Afterwards the sender would be on the list and the
      // call for help would not go out.
      const bool known = std::find(attackers.begin(), attackers.end(), attacker_id) != attackers.end();
      forward();
      formation_reacts(attacker_id);
      notify_player(owner->id, me, 513, attacker_id, 0, 0);
      add_attacker(attacker_id);
      owner->set_ai_mark(1);
      // With value1 at zero or below there is no fighting back: the player gets 521, the queue is
      // finished and 4 makes update stop at once.
      if (n.value1 <= 0) {
        notify_player(owner->id, me, 521, attacker_id, 0, 0);
        finish_notices(int32_t(elapsed));
        return 4;
      }
      KVO_Static_Object* attacker = get_object(attacker_id);
      if (!attacker || allied(owner, attacker)) return 2;
      const bool human = !is_computer(owner);
      // Help is called on the first notice from an attacker not yet listed, not on every blow, and
      // not for the enemy the unit has already picked as its target.
      if (!known && human && attacker_id != target_id) alert_nearby_units(attacker_id);
      if (current_activity == ACTIVITY_ATTACK && target_id == attacker_id) return 2;
      // A standing order other than a waypoint route outranks self-defence for a human player's
      // unit. A computer player's unit may be pulled away, except from exploring, which it
      // interrupts just for attackers of player 0.
      if (current_order != -1 && current_order != ORDER_WAYPOINTS && human) return 2;
      if (!human && current_order == ORDER_EXPLORE && !is_gaia(attacker)) return 2;
      KVO_Static_Object* current = get_object(target_id);
      // The search is centred on the present target if there is one, otherwise on the unit. The
      // position goes in as x, z, y, unlike move_to, which takes x, y, z.
      if (best_target_cache == -1) {
        const float cx = current ? current->x : owner->x, cy = current ? current->y : owner->y,
                    cz = current ? current->z : owner->z;
        best_target_cache = find_best_target(cx, cz, cy, 0, 0, 0, &attacker_id, 1, 1, 0, 0);
      }
      // Nothing worth fighting and nothing else to do: the unit runs if it can move at all.
      if (best_target_cache == -1 && target_id == -1 && current_order == -1 && current_activity == -1) {
        if (owner->get_max_speed() >= 1e-7f) return flee(1, -1) ? 3 : 2;
        return 2;
      }
      if (best_target_cache != attacker_id) return 2;
      const int ok = owner->canPath(attacker_id, owner->get_max_range(), nullptr, -1, -1, 0) == 1;
      auto attack_attacker = [&] {
        // The path is copied before attack() is called, since the attack may replace the path the
        // unit is walking. The route order is dropped only if the attack was accepted.
        if (current_order == ORDER_WAYPOINTS) {
          keep_present_path();
        }
        if (attack(attacker_id, 1) && current_order == ORDER_WAYPOINTS) {
          leave_route();
          current_order = -1;
        }
      };
      // Without a present target the choice is simple: fight if the attacker can be reached, else
      // flee unless already on the move. Either way 3 ends the notice pass.
      if (!current) {
        if (ok) attack_attacker();
        else if (current_activity != ACTIVITY_MOVE) flee(1, -1);
        return 3;
      }
      if (!ok) return 2;
      const int32_t cc = class_of(current);
      if (human) {
        // A human player's unit gives up its present target for the attacker only when that target
        // is of one of these four classes. Any other target is kept.
        if (cc == 18 || cc == 6 || cc == 10 || cc == 9) {
          attack_attacker();
          return 3;
        }
        return 2;
      }
      const int32_t ac = class_of(attacker), uc = class_of(owner);
      if (current->master && current->master->id == 276) return 2;
      if ((cc == 9 || cc == 10) && (ac == 9 || ac == 10)) return 2;
      if (attacker->type_code == MISSILE_TYPE) return 2;
      if (ac == 10 && uc != 32 && uc != 49 && uc != 36 && uc != 15) return 2;
      const bool threat = current->get_unit_ai() && current->get_unit_ai()->can_act_on(owner->id, 1) == 1;
      if (current->calculate_damage_to(owner) < 1e-7f && !threat) attack_attacker();
      // Two estimates are weighed: how long the unit needs to finish its target, and how long the
      // attacker needs to finish the unit. At 8 and 5 the unit turns on the attacker; at 5 and 8
      // it stays, unless the attacker can act on it. A target that can itself act on the unit is
      // kept in any case.
      const float k_target = kill_time(current, owner);
      const bool attacker_threat = attacker->get_unit_ai() && attacker->get_unit_ai()->can_act_on(owner->id, 1) == 1;
      const float k_attacker = kill_time(owner, attacker);
      if (threat || (!(k_attacker < k_target) && !attacker_threat)) return 2;
      attack_attacker();
      return 2;
    }
    case NOTICE_FAILED:
    case NOTICE_DONE:
    case NOTICE_TARGET_LOST: {
      if (n.code == NOTICE_FAILED && current_order == 730) notify_player(owner->id, me, 529, 0, 0, 0);
      if (n.code != NOTICE_TARGET_LOST && current_order != -1) {
        // A job that failed or finished makes this spot the new home, so the unit is not sent back
        // to where it stood before.
        home_x = owner->x;
        home_y = owner->y;
      }
      // A failure counts as a failed attack by order or by activity. For a finished or lost target
      // the order itself must be an attack.
      const bool attacking = n.code == NOTICE_FAILED
                                 ? (current_order == ORDER_ATTACK || current_activity == ACTIVITY_ATTACK)
                                 : current_order == ORDER_ATTACK;
      if (attacking && n.activity == ACTIVITY_ATTACK) {
        const int r = idle_update(0, n.code == NOTICE_FAILED ? 0 : 1);
        // A new fight has begun. 13 keeps update from starting a queued order on top of it.
        if (r == 6 && n.code != NOTICE_TARGET_LOST) return 13;
        if (r == 5) {
          if (n.code == NOTICE_DONE) {
            clear_target();
            end_order(0);
          } else if (!is_computer(owner)) {
            // With no new enemy, a human player's unit just stops. A computer player's unit walks
            // on to the target's last known place, stopping within the order's range plus 2, and
            // gives up its order so the walk stands alone.
            drop_and_end();
          } else if (move_to(target_x, target_y, target_z, order_range + 2.0f, 1, 0)) {
            leave_order();
          } else {
            drop_and_end();
          }
        }
        return 2;
      }
      const bool may_forward = n.code != NOTICE_DONE;
      // The cases are tried in order and the first match wins: the activity that serves the order,
      // an activity without an order, then the special orders.
      if (current_order != -1 && order_of(current_activity) == current_order) {
        drop_and_end();
        if (may_forward) forward();
      } else if (current_order == -1 && current_activity == n.activity) {
        drop_and_end();
        if (may_forward) forward();
      } else if (current_order == 724 && n.activity == ACTIVITY_MOVE) {
        drop_and_end();
        if (may_forward) forward();
      } else if (current_order == ORDER_GUARD && n.activity == ACTIVITY_MOVE) {
        // Arriving does not end a guard order. Just the activity is cleared, and update_order
        // takes up the watch again.
        previous_activity = current_activity;
        current_activity = -1;
      } else if (n.activity == ACTIVITY_ATTACK) {
        drop_and_end();
      }
      return 2;
    }
    case NOTICE_TOO_CLOSE:
    case 523:
      owner->stop();
      drop_and_end();
      if (n.code == 523) {
        finish_notices(int32_t(elapsed));
        // Code 523 also throws away the orders still waiting, which a plain too-close notice
        // leaves in place.
        order_count = 0;
      }
      return 2;
    case 514: {
      if (current_activity == ACTIVITY_EXPLORE || current_activity == 623 || current_activity == 630) {
        float x = 0, y = 0;
        if (find_open_tile(x, y, 1)) {
          add_visited_point(x, y);
          // explore() may set its own activity and target point, so the activity is put back
          // afterwards, and for 630 the original destination as well.
          const int32_t activity = current_activity;
          const float dx = target_x, dy = target_y;
          if (!explore(int32_t(x), int32_t(y), 1)) {
            drop_and_end();
            forward();
          }
          current_activity = activity;
          if (activity == 630) {
            target_x = dx;
            target_y = dy;
          }
          return 3;
        }
        if (current_order == 730) {
          notify_player(owner->id, me, 529, 0, 0, 0);
          home_x = owner->x;
          home_y = owner->y;
        }
        drop_and_end();
        forward();
        return 2;
      }
      if (current_activity == ACTIVITY_GATHER) {
        // The target may already be cleared when this arrives, so the class of the previous one
        // stands in. A class without a gather kind is searched for by class, the others by kind
        // nearby.
        const int32_t c = target_class != -1 ? target_class : previous_target_class;
        const int32_t k = gather_kind_of(c);
        const int32_t next = k == -1 ? find_target(c, -1, -1, -1, -1, nullptr)
                                     : find_target_nearby(k, n.value2, -1, nullptr);
        if (next != -1 && gather(next, 1)) return 3;
        drop_and_end();
        forward();
        return 2;
      }
      return 2;
    }
    case NOTICE_TARGETED:
      add_attacker(n.sender);
      owner->set_ai_mark(1);
      return 2;
    case NOTICE_RELEASED:
      attackers.erase(std::remove(attackers.begin(), attackers.end(), n.sender), attackers.end());
      return 2;
    // These codes need no reaction but must be listed, because the default branch ends the current
    // order.
    case 502: case 503: case 504: case NOTICE_TARGET_MOVED: case NOTICE_OUT_OF_RANGE: case 511:
    case NOTICE_ATTACK_MADE: case 515:
      return 2;
    default:
      if ((n.code >= 601 && n.code <= 610) || (n.code >= 613 && n.code <= 617)) return 2;
      drop_and_end();
      forward();
      return 2;
  }
}

// ---- idle behaviour ------------------------------------------------------------------------------

// A formation member leaves its slot to fight only as far as its formation allows.
void UnitAIModule::formation_reacts(int32_t attacker) {
  if (!owner || owner->formation_id == -1) return;
  KVO_Game_World* w = owner->world();
  if (KVO_Formation* f = w ? w->get_formation(owner->formation_id) : nullptr) f->engage_attacker(attacker, false);
}

// Permission is the default: a unit without a formation, with one that cannot be found, or not
// counted among its members may engage.
int UnitAIModule::formation_lets_engage(int32_t target) {
  if (owner->formation_id == -1) return 1;
  KVO_Game_World* w = owner->world();
  KVO_Formation* f = w ? w->get_formation(owner->formation_id) : nullptr;
  return !f || !f->has_member(owner->id) || f->may_member_engage(owner->id, target);
}

// Returns 6 when the unit has started something and 5 when it has not; update and
// handle_notification choose their fallback by these values.
int UnitAIModule::idle_update(int resume, int) {
  if (resume == 1 && resume_previous_order() == 8) return 6;
  // In this stance the unit still refreshes what it sees but does not pick a target.
  if (stance == STANCE_NO_ATTACK) {
    scan_for_enemies(owner->x, owner->y, 1);
    return 5;
  }
  const int32_t t = find_best_target(owner->x, owner->z, owner->y, 0, 1, 1, nullptr, 0, 1, 0, 0);
  if (t != -1 && formation_lets_engage(t) && attack(t, 1)) {
    engaged_from_idle = 1;
    return 6;
  }
  return 5;
}

int UnitAIModule::idle_search(int resume, int exclude_walls) {
  if (resume == 1 && resume_previous_order() == 8) return 6;
  if (is_gaia(owner)) return 5;
  auto walk_home = [this] {
    const float dx = owner->x - home_x, dy = owner->y - home_y;
    // A distance of up to 1 counts as being home, which avoids pointless short walks. The activity
    // changes only if the move was accepted.
    if (std::sqrt(dx * dx + dy * dy) > 1.0f && owner->command_move(home_x, home_y, owner->z, 1.0f, 1, 0)) {
      previous_activity = current_activity;
      current_activity = ACTIVITY_MOVE;
    }
  };
  if (stance == STANCE_NO_ATTACK) {
    scan_for_enemies(owner->x, owner->y, 1);
    if (current_order != ORDER_WAYPOINTS) walk_home();
    if (enemy_in_sight) sighting_value = find_nearest_armed_in_sight();
    return 5;
  }
  const int32_t t = find_best_target(owner->x, owner->z, owner->y, 0, 1, 1, nullptr, 0, 1, 0, exclude_walls);
  if (t != -1 && formation_lets_engage(t)) {
    if (current_order == ORDER_WAYPOINTS) keep_present_path();
    if (attack(t, 1)) {
      // A guard keeps its order while it fights, so it returns to its charge later. Any other
      // order ends when the attack starts.
      if (current_order != ORDER_GUARD) {
        if (current_order == ORDER_WAYPOINTS) leave_route();
        current_order = -1;
      }
      return 6;
    }
    // The attack was refused, so the path copy made just before is discarded and the route goes
    // on.
    if (current_order == ORDER_WAYPOINTS) clear_waypoint_path();
  }
  if (current_order == ORDER_WAYPOINTS) return 5;
  if (enemy_in_sight) sighting_value = find_nearest_armed_in_sight();
  if (is_computer(owner)) {
    // A computer player's idle unit steps away from its own crowd: in a session always, in a
    // game alone only when its player's ungrouped-soldiers option is on or the game replayed
    // is a session's (its units did so when it was played).
    const bool alone = !the_game || the_game->is_single_player();
    const bool session_replay = the_comm_recorder && the_comm_recorder->replaying > 0 && the_comm_recorder->multiplayer == 1;
    if (alone && !session_replay && !owner->owner->ai_flag) return 5;
    if (current_order != ORDER_GUARD) {
      KVO_Static_Object* o = get_object(find_target(-1, 3, -1, -1, -1, nullptr));
      if (o) {
        const float dx = o->x - owner->x, dy = o->y - owner->y, d = std::sqrt(dx * dx + dy * dy);
        const float v = owner->get_max_speed();
        // The goal lies three seconds of travel directly away from the other unit. At (10, 10)
        // with the other at (12, 10) and speed 1, it is (7, 10). Two units on the same spot give
        // no direction, and d > 0 also prevents dividing by zero.
        if (d > 0 && move_to_open_tile(owner->x - 3 * v * dx / d, owner->y - 3 * v * dy / d, owner->z, 1)) return 6;
      }
    }
    return 5;
  }
  if (!owner->is_in_formation()) {
    if (waypoint_path && follow_waypoint_path()) return 6;
    if (stance == STANCE_DEFEND || stance == STANCE_STAND_GROUND) walk_home();
  }
  return 5;
}

int UnitAIModule::resume_previous_order() {
  if (accepts_order(previous_order) != 1) return 7;
  // Resuming looks for a new target of the class worked on before, not for the same object. 8
  // means the job restarted, 7 that it did not.
  const int32_t t = find_target(previous_target_class, -1, -1, -1, -1, nullptr);
  if (t == -1) return 7;
  if (previous_order == ORDER_GATHER) return gather(t, 0) ? 8 : 7;
  if (previous_order == 713) return hunt(t, 0) ? 8 : 7;
  return 7;
}

int UnitAIModule::accepts_order(int32_t) { return 0; }

void UnitAIModule::keep_present_path() {
  // A unit without a path leaves an earlier kept one untouched. Otherwise the copy is independent
  // of the unit's own path and is followed from its first point.
  KVO_Path* p = owner->get_path();
  if (!p) return;
  waypoint_path = std::make_unique<KVO_Path>();
  p->copy_into(*waypoint_path);
  waypoint_index = 0;
}

// ---- orders kept up ------------------------------------------------------------------------------

int UnitAIModule::update_order() {
  KVO_Game_World* w = owner->world();
  // An activity started without an order is looked after as if the matching order had been given.
  const int64_t effective =
      current_order != -1 ? current_order : current_activity != -1 ? order_of(current_activity) : -1;
  auto give_up = [this] {
    guarded_id = -1;
    clear_target();
    end_order(1);
    if (current_order == ORDER_WAYPOINTS) leave_route();
    previous_order = current_order;
    current_order = current_priority = -1;
  };
  bool skip_to_stance = false;
  if (effective == ORDER_GUARD) {
    KVO_Static_Object* g = guarded_id != -1 ? get_object(guarded_id) : nullptr;
    // A guard may watch an object or, with guarded_id at -1, a fixed point. The object must stay
    // allied and in a state of 2 or less, though for player 0's objects the state is not checked.
    if (guarded_id != -1) {
      if (g && allied(owner, g) && (g->state <= 2 || is_gaia(g))) {
        if (target_x == -1.0f) {
          target_x = g->x;
          target_y = g->y;
          target_z = g->z;
        }
      } else {
        give_up();
        return 9;
      }
    }
    // Already fighting or walking to the guarded object: a new move each step would restart the
    // walk, so only the stance and retarget checks below apply.
    if (current_activity == ACTIVITY_ATTACK ||
        (current_activity == ACTIVITY_MOVE && g && owner->get_action_target_id() == g->id)) {
      skip_to_stance = true;
    } else {
      float d;
      if (g) {
        target_x = g->x;
        target_y = g->y;
        target_z = g->z;
        d = owner->distance_to_object(g);
      } else {
        d = owner->distance_to_point(target_x, target_y);
      }
      // One tile of slack. With an order range of 3 the guard sets off beyond 4 and walks to
      // within 3, so small shifts of its charge do not make it move constantly.
      if (d > order_range + 1.0f) {
        if (g) {
          if (owner->canPath(g->id, order_range, nullptr, -1, -1, 0) == 1) move_to_object(g->id, order_range, 1);
        } else {
          KVO_Object_Vector goal{target_x, target_z, target_y};
          if (owner->canPath(goal, order_range, -1, nullptr, -1, -1, 0) == 1)
            move_to(target_x, target_y, target_z, order_range, 1, 0);
        }
        return 10;
      }
      UnitAIModule* gai = g ? g->get_unit_ai() : nullptr;
      // Whoever attacks the guarded object comes before enemies the guard would find for itself.
      const int32_t a = gai ? gai->find_best_attacker(nullptr) : -1;
      if (a != -1) {
        attack(a, 1);
        return 10;
      }
      if (idle_update(0, 1) == 6) return 10;
    }
  } else if (effective == 712) {
    KVO_Static_Object* t = get_object(target_id);
    // Following ends when the target is gone, is in a state above 2 or stands on a tile whose
    // visibility is not 15.
    if (!t || t->state > 2 || tile_visibility(int32_t(t->x), int32_t(t->y)) != 15) {
      give_up();
      return 9;
    }
    // The path is planned again only after the target has moved more than 1 along an axis from its
    // last noted position.
    if (std::fabs(t->x - target_x) > 1.0f || std::fabs(t->y - target_y) > 1.0f) {
      target_x = t->x;
      target_y = t->y;
      target_z = t->z;
      if (owner->distance_to_object(t) > order_range) move_to_object(t->id, order_range, 1);
    }
    return 10;
  }
  (void)skip_to_stance;

  if (class_of(owner) != 59 && current_order != ORDER_WAYPOINTS && current_activity != 611 &&
      (stance == STANCE_DEFEND || stance == STANCE_STAND_GROUND)) {
    // The leash length: 5 when defending, 0.5 when standing ground. It is measured from the kept
    // path if there is one, otherwise from home.
    const float limit = stance == STANCE_DEFEND ? 5.0f : 0.5f;
    if (waypoint_path) {
      if (waypoint_path->distance_to({owner->x, owner->z, owner->y}) > limit) {
        end_order(0);
        clear_target();
        follow_waypoint_path();
        return 10;
      }
    } else if (owner->distance_to_point(home_x, home_y) > limit) {
      // Ending the order moves home to where the unit stands: the walk goes to the old one.
      const float hx = home_x, hy = home_y;
      end_order(0);
      clear_target();
      home_x = hx;
      home_y = hy;
      if (owner->command_move(home_x, home_y, owner->z, 1.0f, 1, 0)) {
        previous_activity = current_activity;
        current_activity = ACTIVITY_MOVE;
      }
      // Standing ground puts the return first. A defending unit goes on to the retarget check
      // below.
      if (stance == STANCE_STAND_GROUND) return 10;
    }
  }

  // Signed: the first check may lie ahead of a young world's clock.
  if (w && int32_t(w->time - last_retarget_check) >= int32_t(retarget_period)) {
    last_retarget_check = w->time;
    // The next check comes 750 to 1249 later. The random part spreads the searches of many units
    // over different steps.
    retarget_period = uint32_t(skarn_rand() % 500 + 750);
    const bool human = !is_computer(owner);
    // A target a human player chose is not swapped: neither for a unit with range above 3, nor,
    // further down, when the target is one of the listed classes.
    if (owner->get_max_range() > 3.0f && current_order == ORDER_ATTACK && human) return 9;
    KVO_Static_Object* t = get_object(target_id);
    if (t && is_gaia(t)) return 9;
    int structure = 0, keep = 0;
    const int32_t tc = class_of(t);
    if (t && (tc == 18 || tc == 6 || tc == 10 || tc == 9 || tc == 8 || tc == 7 || tc == 34 || tc == 36)) {
      if (current_order == ORDER_ATTACK && human) return 9;
      structure = 1;
    }
    if (current_order != ORDER_ATTACK && !structure) return 9;
    if (!owner->has_action_of_type(ACTION_ATTACK)) return 9;
    const uint8_t s = owner->get_action_state();
    // In these two action states a target outside the listed classes is kept. For the listed ones
    // the search still runs, with keep passed on to it.
    if (s == 6 || s == 7) {
      keep = 1;
      if (!structure) return 9;
    }
    const int32_t best = t ? find_best_target(t->x, t->z, t->y, 8.0f, 0, 1, nullptr, 0, structure, keep, 0)
                           : find_best_target(owner->x, owner->z, owner->y, 0, 0, 1, nullptr, 0, 1, keep, 0);
    // Attacking the present target again would restart the action for nothing, so it must be a
    // different one.
    if (best != -1 && best != target_id && attack(best, 1)) return 10;
  }
  return 9;
}

// ---- telling others ------------------------------------------------------------------------------

void UnitAIModule::report_sightings() {
  scan_for_enemies(owner->x, owner->y, 1);
  // This draw becomes the seed again at the end, so random numbers used while reporting do not
  // change the sequence that follows.
  const int32_t r = skarn_rand();
  const Unit_Sight_Lists& sl = unit_sight_lists();
  const int32_t me = player_of(owner);
  for (int32_t i = 0; i < sl.counts[0]; ++i) {
    KVO_Static_Object* o = get_object(sl.lists[0][size_t(i)].id);
    if (o && class_of(o) != 31) notify_player(owner->id, me, 525, o->id, 0, 0);
  }
  const bool computer = is_computer(owner);
  for (int32_t l : {4, 3, 2}) {
    if (l == 2 && !computer) continue;
    for (int32_t i = 0; i < sl.counts[size_t(l)]; ++i) {
      KVO_Static_Object* o = get_object(sl.lists[size_t(l)][size_t(i)].id);
      if (o && o->state <= 2) notify_player(owner->id, me, 525, o->id, 0, 0);
    }
  }
  skarn_srand(uint32_t(r));
  report_clock = 0;
  report_period = 4000 + uint32_t(skarn_rand()) % 1000;
}

void UnitAIModule::alert_nearby_units(int32_t attacker_id) {
  KVO_Static_Object* attacker = get_object(attacker_id);
  if (!attacker) return;
  scan_for_enemies(owner->x, owner->y, 1);
  // The lists are copied first: a responder's attack may scan again.
  const Unit_Sight_Lists sl = unit_sight_lists();
  for (int32_t l : {1, 2}) {
    for (int32_t i = 0; i < sl.counts[size_t(l)]; ++i) {
      KVO_Static_Object* o = get_object(sl.lists[size_t(l)][size_t(i)].id);
      if (!o || o == owner || !o->owner || o->state > 2) continue;
      UnitAIModule* ai = o->get_unit_ai();
      if (!ai) continue;
      const int32_t c = class_of(o);
      // Units of these classes are not called to help.
      if (c == 6 || c == 8 || c == 12 || c == 14 || c == 17 || c == 18 || c == 21 || c == 45 || c == 59) continue;
      if (!ai->can_target(attacker) || (c == 58 && is_gaia(attacker))) continue;
      if (o->owner != owner->owner && !allied(owner, o)) continue;
      if (owner->distance_to_point(o->x, o->y) > 3.0f) continue;
      // Only wholly idle units answer: no activity, action, order, queued order or target. Nobody
      // is pulled off a job, and a unit that has answered is not called twice.
      if (ai->current_activity != -1 || o->has_actions() || ai->current_order != -1 || ai->order_count > 0 ||
          ai->target_id != -1)
        continue;
      // A helper that cannot get within its own range of the attacker stays where it is.
      if (o->canPath(attacker_id, o->get_max_range(), nullptr, -1, -1, 0) == 1) ai->attack(attacker_id, 1);
    }
  }
}
