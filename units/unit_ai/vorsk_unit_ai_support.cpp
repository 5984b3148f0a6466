// The unit AIs of healers (class 54), which pick the patient most in need and keep out of
// reach of enemies, and of converters (50, 51), which pick the most valuable object they may
// take over.
#include <cmath>

#include "app/core/random.h"
#include "objects/kvo_static_object.h"
#include "units/unit_ai/vorsk_unit_ai.h"
#include "units/unit_ai/vorsk_unit_ai_rules.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"

using namespace vorsk_ai;

namespace {

// 508: a target still in sight is followed; else the job ends. -1 for the base handler.
int follow_if_seen(UnitAIModule& ai, const Unit_Notice_Record& n) {
  // A target that no longer exists is judged by the last position the order stored for it.
  KVO_Static_Object* t = ai.get_object(ai.target_id);
  const float x = t ? t->x : ai.target_x, y = t ? t->y : ai.target_y;
  if (ai.tile_visibility(UnitAIModule::tile_of(x), UnitAIModule::tile_of(y)) == 15) return 2;
  // The -1 does not mean that nothing happened: the order has ended and the player's record has
  // been told before the caller hands the notice to the base handler.
  end_task(ai);
  ai.notify_player_record(n);
  return -1;
}

float player_attribute(const KVO_Static_Object* o, int32_t n) { return o && o->owner ? o->owner->attribute(n) : 0; }

}  // namespace

// ---- healers ---------------------------------------------------------------------------------

int32_t VORSK_UnitAI_Class54::class_operation(int any_distance, const float* max_distance) {
  if (!max_distance) return -1;
  // Refills the shared sight lists around the healer; the loops below read them, so the scan has
  // to come first.
  scan_for_enemies(owner->x, owner->y, 1);
  const Unit_Sight_Lists& sl = unit_sight_lists();
  const bool gaia = is_gaia(owner);
  const int32_t me = player_of(owner);
  // The lists are tried in turn and the first with a patient wins, even if a later one holds a
  // needier unit. Lists 3 and 4 are open to neutral healers alone.
  for (int32_t l : {1, 2, 3, 4}) {
    if (l > 2 && !gaia) break;
    int32_t best = -1;
    float best_value = 0;
    for (int32_t i = 0; i < sl.counts[size_t(l)]; ++i) {
      const Unit_Sight_Entry& e = sl.lists[size_t(l)][size_t(i)];
      KVO_Static_Object* o = e.id != owner->id ? get_object(e.id) : nullptr;
      // A patient that another heal action already works on is passed over, so healers spread over
      // the wounded.
      if (!o || !o->master || !o->is_damaged_ally_kind_b(me) || heal_lock(o) != 0) continue;
      const float d = float(e.distance);
      // Besides the caller's limit, 5 tiles apply when any_distance is 0, and neutral healers
      // reach no farther than 2.
      if (d > *max_distance || (!any_distance && d > 5) || (gaia && d > 2)) continue;
      // Missing hit points less the distance: 40 of 100 left at distance 3 rates 57 and beats 10
      // of 60 left at distance 8, which rates 42.
      const float value = float(o->master->hit_points) - o->hit_points - d;
      if (best == -1 || value > best_value) {
        best = e.id;
        best_value = value;
      }
    }
    if (best != -1) return best;
  }
  return -1;
}

int VORSK_UnitAI_Class54::handle_notification(const Unit_Notice_Record& n, uint32_t elapsed) {
  switch (n.code) {
    case NOTICE_FAILED: case NOTICE_TARGET_LOST: case 514:
      // A healer that is done finds its next patient when it next idles.
      clear_target();
      end_order(0);
      notify_player_record(n);
      return 2;
    case NOTICE_TARGET_MOVED: {
      const int r = follow_if_seen(*this, n);
      if (r != -1) return r;
      return UnitAIModule::handle_notification(n, elapsed);
    }
    default:
      return UnitAIModule::handle_notification(n, elapsed);
  }
}

int VORSK_UnitAI_Class54::idle_update(int resume, int exclude_walls) {
  scan_for_enemies(owner->x, owner->y, 1);
  // A human player's healer takes only patients within 5 tiles, so that it does not walk off
  // across its whole sight radius.
  if (!is_computer(owner)) {
    const float near = 5.0f;
    const int32_t t = class_operation(1, &near);
    if (t == -1) return 5;
    heal(t, 0);
    return 6;
  }
  if (UnitAIModule::idle_update(resume, exclude_walls) == 6) return 6;
  const int32_t n = unit_sight_lists().counts[4];
  // With enemies on list 4 healing is left to chance: 4 enemies draw from 0 to 7, and 5, 6 or 7
  // heals; a single enemy never does. The test for 0 comes first because the remainder would
  // divide by zero.
  if (n == 0 || skarn_rand() % (2 * n) > n) {
    const float sight = sight_radius;
    const int32_t t = class_operation(1, &sight);
    if (t != -1) {
      heal(t, 0);
      return 6;
    }
  }
  KVO_Static_Object* e = get_object(find_target(-1, 2, -1, -1, -1, nullptr));
  if (!e) return 5;
  const float dx = e->x - owner->x, dy = e->y - owner->y, d = std::sqrt(dx * dx + dy * dy);
  // The step back makes up what is missing to the maximum range: with range 4 and an enemy 1 tile
  // to the east, the healer goes 3 to the west. An enemy at or beyond the range, or on the same
  // spot, causes no move.
  const float m = owner->get_max_range() - d;
  if (m <= 0 || d <= 0) return 5;
  move_to_open_tile(owner->x - m * dx / d, owner->y - m * dy / d, owner->z, 1);
  return 6;
}

int VORSK_UnitAI_Class54::update_order() {
  // Order 731 and any order of a computer player's healer skip the base update.
  if (current_order == 731 || is_computer(owner)) return 9;
  return UnitAIModule::update_order();
}

// ---- converters ------------------------------------------------------------------------------

int VORSK_UnitAI_Class50::can_target(KVO_Static_Object* o) {
  // The converter's own refusals and the leash come first; a target that passes them must still
  // satisfy the base rule.
  if (!converter_may_target(*this, o)) return 0;
  return UnitAIModule::can_target(o);
}

int VORSK_UnitAI_Class50::is_target_class(int32_t c) { return plain_target_class(c); }

int VORSK_UnitAI_Class50::can_act_on(int32_t object_id, int flag) {
  // A converter with less than 100 of its resource may not act, unless the caller passes a flag
  // other than 0.
  if (owner->in_master_list_4() || class_of(owner) == 51 || (owner->resource_amount < 100 && flag == 0)) return 0;
  KVO_Static_Object* o = get_object(object_id);
  if (!o || is_gaia(o) || player_attribute(owner, 67) <= 0) return 0;
  const int32_t c = class_of(o);
  // The refusals must stay ahead of the conditional ranges below, since a refused prototype could
  // have a class that those would accept.
  if ((c >= 1 && c <= 6) || one_of(c, {8, 26, 44, 46, 51})) return 0;
  if (one_of(master_id_of(o), {4, 50, 82, 104, 109, 199, 276, 977})) return 0;
  if ((o->type_code == 70 || o->type_code == 80) && regenerates(o)) return 0;
  // These classes need both the owner's place in master list 5 and a positive attribute 87; class
  // 50 needs attribute 27 instead. Class 12 falls under the first rule, while class 58 reaches the
  // plain yes at the end.
  if ((c >= 9 && c <= 18) || (c >= 32 && c <= 40) || one_of(c, {43, 45, 48, 53, 57, 59}))
    return owner->in_master_list_5() && player_attribute(owner, 87) > 0 ? 1 : 0;
  if (c == 50) return owner->in_master_list_5() && player_attribute(owner, 27) > 0 ? 1 : 0;
  return 1;
}

int32_t VORSK_UnitAI_Class50::find_nearest_armed_in_sight() { return nearest_armed_enemy(*this); }

int32_t VORSK_UnitAI_Class50::class_operation(float* out_distance) {
  // Set at once so that the caller reads 0, not a leftover value, when nothing is found.
  if (out_distance) *out_distance = 0;
  scan_for_enemies(owner->x, owner->y, 1);
  const Unit_Sight_Lists& sl = unit_sight_lists();
  KVO_Player* me = get_player();
  int32_t best = -1;
  float best_rating = 0, best_d = 0;
  for (int32_t i = 0; i < sl.counts[4]; ++i) {
    const Unit_Sight_Entry& e = sl.lists[4][size_t(i)];
    KVO_Static_Object* o = get_object(e.id);
    // Besides being an enemy's and in state 2, the object must pass can_act_on with flag 0, so a
    // converter short of its resource finds nothing.
    if (!o || !o->master || !me || !me->is_enemy(e.player) || o->state != 2 || !can_act_on(e.id, 0)) continue;
    const float d = float(e.distance);
    // Hit points per tile: 60 at distance 2 rates 30 and beats 100 at distance 5, which rates 20.
    // The floor of 1 prevents a division by zero, and class 47 counts as 4 tiles farther away.
    const float rating =
        float(o->master->hit_points) / (class_of(o) == 47 ? d + 4.0f : std::max(d, 1.0f));
    if (best == -1 || rating > best_rating) {
      best = e.id;
      best_rating = rating;
      best_d = d;
    }
  }
  if (out_distance) *out_distance = best_d;
  return best;
}

int VORSK_UnitAI_Class50::handle_notification(const Unit_Notice_Record& n, uint32_t elapsed) {
  switch (n.code) {
    case NOTICE_FAILED: case NOTICE_TARGET_LOST: case 514: {
      // Read before the target is cleared and the order ended, because the choice below depends on
      // what the unit was doing when the notice came.
      const bool converting = current_activity == 604;
      if (is_computer(owner) && converting) {
        // A computer player's converter goes straight on to the next victim and keeps working; the
        // order ends only if none is found or the conversion is refused.
        const int32_t t = class_operation(nullptr);
        if (t != -1 && convert(t, 1)) return 3;
      }
      clear_target();
      end_order(!is_computer(owner) && converting ? 1 : 0);
      notify_player_record(n);
      return 2;
    }
    case NOTICE_TARGET_MOVED: {
      const int r = follow_if_seen(*this, n);
      if (r != -1) return r;
      break;
    }
    case NOTICE_TOO_CLOSE: case NOTICE_ATTACK_MADE: {
      // Stepping back and dodging both answer -1 when they do not apply, and the notice then
      // reaches the base handler below.
      const int r = step_back(*this, n);
      if (r != -1) return r;
      break;
    }
    case NOTICE_ATTACKED_FROM_RANGE: {
      const int r = dodge(*this, n);
      if (r != -1) return r;
      break;
    }
    default:
      break;
  }
  return UnitAIModule::handle_notification(n, elapsed);
}

int VORSK_UnitAI_Class50::idle_update(int resume, int exclude_walls) {
  if (class_of(owner) == 51) return 5;
  scan_for_enemies(owner->x, owner->y, 1);
  if (!is_computer(owner)) return idle_search(resume, exclude_walls);
  // Asked to resume, a computer player's converter takes up its earlier order before it looks for
  // a new victim.
  if (resume == 1 && resume_previous_order() == 8) return 6;
  const int32_t t = class_operation(nullptr);
  if (t != -1 && convert(t, 1)) {
    engaged_from_idle = 0;
    return 6;
  }
  // The base search gets 1 for both arguments here, whatever the caller passed.
  return UnitAIModule::idle_update(1, 1);
}
