// The game building's states: a foundation becoming a site, completion with its effects,
// destruction, deletion with refund, the per-step update with the once-a-second garrison
// rules, damage, repair, garrison counts, salvage piles, changes of owner and dormancy.
#include <algorithm>
#include <cmath>

#include "media/kvo_object_sprite_list.h"
#include "media/kvo_sprite.h"
#include "objects/kvo_object_host.h"
#include "objects/vorsk_building_object.h"
#include "objects/vorsk_combat_values.h"
#include "objects/vorsk_notices.h"
#include "units/actions/kvo_action.h"
#include "units/actions/kvo_action_list.h"
#include "units/unit_ai/unit_ai_module.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_obstruction_index.h"
#include "world/vorsk_master_combat_object.h"
#include "world/vorsk_player.h"
#include "world/vorsk_player_history.h"
#include "world/vorsk_research.h"

namespace {
// An object without an owner is treated like one of player 0.
bool is_gaia(const KVO_Player* p) { return !p || p->player_number == 0; }
// The result is null for a null player and for one that is not a VORSK_Player, so callers test it
// before use.
VORSK_Player* game_player(KVO_Player* p) { return dynamic_cast<VORSK_Player*>(p); }
}  // namespace

// ---- construction --------------------------------------------------------------------------

void VORSK_Building_Object::start_construction() {
  // Runs once in a building's life: the first work, a direct change of state and complete() all
  // come here, and the flag turns the later calls into nothing.
  if (!is_foundation) return;
  drop_private_master();
  is_foundation = 0;
  enter_ghost_list();
  if (master && master->height > 0) {
    // The obstruction entries are renewed after is_foundation is cleared, so that they are worked
    // out for a real site. A prototype without height skips this.
    object_update_obstruction(this, 0);
    object_update_obstruction(this, 1);
  }
  if (KVO_Game_World* w = world()) last_move_time = w->time;
}

// Called at the first work on a site, this clears away other foundations that its footprint
// overlaps. The owner is not compared, so each owner gets its own refund through
// refund_and_remove().
void VORSK_Building_Object::remove_overlapping_foundations() {
  KVO_Game_World* w = world();
  if (!w || !w->map || !master) return;
  const float W = master->x_radius, L = master->y_radius;
  // The search reaches five tiles beyond the footprint, because a foundation whose centre lies
  // outside it can still overlap. For x = 20.5 and a half-size of 2 that gives columns 13 to 27,
  // cut to the map.
  const int32_t x0 = std::max(0, int32_t(x - W) - 5), x1 = std::min(w->map_width() - 1, int32_t(x + W) + 5);
  const int32_t y0 = std::max(0, int32_t(y - L) - 5), y1 = std::min(w->map_height() - 1, int32_t(y + L) + 5);
  // The ids are collected first and the removals follow, since removing an object while its tile
  // is being walked could change the very list in use.
  std::vector<int32_t> ids;
  for (int32_t ty = y0; ty <= y1; ++ty)
    for (int32_t tx = x0; tx <= x1; ++tx)
      if (KVO_Tile* t = w->map->get_tile(tx, ty); t && t->objects)
        for (int32_t i = 0; i < t->object_count; ++i)
          if (t->objects[i] && t->objects[i] != this) ids.push_back(t->objects[i]->id);
  for (int32_t oid : ids) {
    auto* b = dynamic_cast<VORSK_Building_Object*>(w->get_object(oid));
    // A site that has already received work is no longer a foundation and stays.
    if (!b || !b->is_foundation || !b->master || b == this) continue;
    const float sx = W + b->master->x_radius, sy = L + b->master->y_radius;
    // The comparison is strict, so buildings that merely touch do not overlap: half-sizes of 1.5
    // and 1.5 with centres 3 apart give 3 < 3, which is false.
    if (std::fabs(b->x - x) < sx && std::fabs(b->y - y) < sy) b->refund_and_remove();
  }
}

void VORSK_Building_Object::animate_site() {
  const float t = construction_time();
  // Both divisions below need a positive time. The negated form also turns away a value that is
  // not a number.
  if (!(t > 0)) return;
  const int32_t cls = values::object_class(this), pid = values::prototype_id(this);
  if (cls == 6 && sprite) {
    const int32_t frames = std::max<int32_t>(1, sprite->frames_per_facet);
    // Progress is spread evenly over the frames: with 10 frames, 15 of 30 seconds show frame 5. At
    // full progress the quotient would be 10, one past the end, hence the limit of frames - 1.
    const int32_t f = std::min(frames - 1, int32_t(build_progress * float(frames) / t));
    // The map area is redrawn only on a change of frame, not at each step.
    if (f != get_sprite_frame()) {
      set_sprite_frame(f);
      invalidate_map_area();
    }
  } else if (pid == 70 && sprite && sprite->facet_count > 0) {
    // This prototype shows its growth through facets instead of frames: with 4 facets, 20 of 30
    // seconds give 2.
    facet = uint8_t(std::min<int32_t>(sprite->facet_count - 1, int32_t(build_progress * float(sprite->facet_count) / t)));
  } else if (pid == 50) {
    set_footprint_terrain(29);
  }
}

// ---- storage -------------------------------------------------------------------------------

void VORSK_Building_Object::add_building_storage() {
  // Passes the prototype's storage entries of mode 4 and above on to the owner. complete() and
  // change_owner() call it, and remove_building_storage() is its counterpart with the sign turned.
  if (!master || !owner) return;
  for (const Storage_Entry& e : master->storage)
    if (e.mode >= 4 && e.attribute >= 0) owner->add_attribute(e.attribute, e.amount);
}

void VORSK_Building_Object::remove_building_storage() {
  if (!master || !owner) return;
  for (const Storage_Entry& e : master->storage)
    if (e.mode >= 4 && e.attribute >= 0) owner->add_attribute(e.attribute, -e.amount);
  // What the building itself holds of resource 4 goes off the owner's attribute too, and is set to
  // 0 so that a second call finds nothing left to take.
  if (resource_type == 4) {
    owner->add_attribute(4, -resource_amount);
    resource_amount = 0;
  }
}

// ---- states --------------------------------------------------------------------------------

void VORSK_Building_Object::complete() {
  // set_state() calls this before the state is changed, so the building still counts as
  // STATE_BUILDING in here. Whatever the completion sets off must be able to cope with that.
  VORSK_Master_Building_Object* bm = building_master();
  VORSK_Player* p = game_player(owner);
  const int32_t pid = values::prototype_id(this), cls = values::object_class(this);
  // The parts are finished first, and each of them runs through its own complete().
  for (VORSK_Building_Object* part : parts)
    if (part) part->set_state(STATE_ALIVE);
  if (owner && master) owner->add_built_object_count(master->id, 1);
  if (p && pid == 109) p->player_flag = 0;
  start_construction();
  // A building can be set alive without having had its full work, so the progress is brought up to
  // the construction time here.
  build_progress = construction_time();
  add_building_storage();
  if (!full_sight) {
    // full_sight must be set before the two calls, because reveal_sight() would otherwise show the
    // footprint alone. The footprint revealed for the site is hidden first, so that it is not
    // counted a second time beside the full circle.
    full_sight = 1;
    hide_sight(owner, 1, -1, 0);
    reveal_sight(owner, 0, -1, 0);
  }
  if (master) set_sprite(master->get_standing_sprite());
  // Connecting walls get their facet from their neighbours a few steps below, and classes 34 and
  // 36 keep the one they have.
  if (!values::connects(bm) && cls != 34 && cls != 36) facet = uint8_t(values::default_facet(bm));
  set_sprite_frame(placement_variant);
  if (values::connects(bm)) update_connections(true);
  const int32_t replacement = values::replacement_id(bm);
  if (replacement >= 0 && owner)
    if (KVO_Master_Static_Object* rm = owner->get_master(replacement)) {
      // The old building gives up its obstruction entries and footprint links first, because the
      // replacement is made on exactly the same spot.
      object_remove_obstruction(this, 0);
      object_remove_obstruction(this, 1);
      set_footprint_links(false);
      if (KVO_Static_Object* r = rm->make_object(owner, x, y, z)) {
        // Missing hit points are carried over as an amount, not as a share: a building finished at
        // 250 of 300 leaves its replacement 50 below its own start.
        r->hit_points -= float(master->hit_points) - hit_points;
        obstruction_handed_over = 1;
      }
    }
  KVO_Game_World* w = world();
  // The terrain under the centre alone decides whether the overlay is added.
  if (!terrain_overlay && w && w->map && values::one_of(w->map->get_terrain(int32_t(x), int32_t(y)), {32, 33, 34, 36, 47}))
    if (KVO_Sprite* ov = values::terrain_overlay_sprite(bm)) {
      add_attached_sprite(ov, 75);
      terrain_overlay = 1;
    }
  if (const int32_t t = values::completion_terrain(bm); t >= 0) set_footprint_terrain(int16_t(t));
  if (const int32_t r = values::completion_research(bm); r >= 0 && p && p->research_state) p->research_state->complete(r);
  // The notice 105 sits inside this test together with the sound. The plan report further down
  // does not, so it is sent even with object sounds off.
  if (kvo_object_host().object_sounds) {
    if (KVO_Sound* snd = values::completion_sound(bm))
      play_logic_sound(snd, 0, 0, w && owner && w->local_player == owner->player_number);
    // Parts, class 34 and buildings that turn into something else are finished without a notice.
    if (cls != 34 && !parent_building && replacement < 0) game_notify(105, pid, id);
  }
  vorsk_plan_finished(owner, id, plan_id);
  const float c = total_cost(master);
  if (p && p->history) {
    if (pid == 82) p->history->add_event(6, 0, 0, 0);
    if (pid == 276) p->history->add_event(4, 0, 0, 0);
  }
  if (owner) {
    // Attributes 52, 42 and 134 count standing buildings and are lowered again in on_destroyed().
    // The additions to 174 and 173 are not undone there.
    if (pid == 104) owner->add_attribute(52, 1);
    if (pid == 276) {
      owner->add_attribute(42, 1);
      owner->add_attribute(174, 1);
    }
    if (pid == 82) {
      owner->add_attribute(134, 1);
      owner->add_attribute(173, 1);
    }
    // The price of these two prototypes goes to attribute 184 alone. For the others it goes to 98
    // and 165, unless they are parts or have a replacement.
    if (pid == 82 || pid == 276) {
      owner->add_attribute(184, c);
    } else if (!parent_building && replacement < 0) {
      owner->add_attribute(98, c);
      owner->add_attribute(165, c);
    }
  }
  if (pid == 72 && !is_gaia(owner) && kvo_object_host().game_mode != 7) set_dormant(1);
}

// Undoes the effects of a completion when a living building starts to die. set_state() calls it
// before the change, while the owner and the prototype are still in place.
void VORSK_Building_Object::on_destroyed() {
  remove_building_storage();
  leave_ghost_list();
  set_footprint_links(false);
  if (!owner) return;
  const int32_t pid = values::prototype_id(this);
  // Takes one off a counter only if at least one is there, so a counter that was lowered elsewhere
  // does not go below 0.
  auto take_one = [this](int16_t n) {
    if (owner->attribute(n) >= 1) owner->add_attribute(n, -1);
  };
  if (pid == 104) take_one(52);
  if (pid == 276) take_one(42);
  if (pid == 82) take_one(134);
  if (values::completion_terrain(building_master()) == 28) set_footprint_terrain(1);
  // Value 1 means that the overlay sprite hangs on this building. Value 2 is left alone here and
  // handed to the dead object in create_dead_object().
  if (terrain_overlay == 1)
    if (KVO_Sprite* ov = values::terrain_overlay_sprite(building_master())) {
      remove_attached_sprite(ov);
      terrain_overlay = 0;
    }
}

// The work on both sides of the base class's change has a fixed order: completion and destruction
// effects come first, while the old state still holds, and the withdrawal of research and the
// building's own removal come after it.
void VORSK_Building_Object::set_state(uint8_t s) {
  const uint8_t old = state;
  if (s == old) return;
  // A foundation can leave its state without ever being worked on. It is turned into a proper site
  // first, so that what follows does not meet a foundation that is alive or dying.
  if (old == STATE_BUILDING && s != STATE_BUILDING && is_foundation) start_construction();
  const bool completing = old == STATE_BUILDING && s == STATE_ALIVE;
  const bool destroyed = old == STATE_ALIVE && s == STATE_DYING;
  if (completing) {
    complete();
    // A nested call has already carried the building into another state, and going on would put it
    // back.
    if (state != old) return;   // a part of the completion changed it already
  }
  if (destroyed) on_destroyed();
  // A site that falls or is taken down gets back the completed count its start took off, so
  // that its removal takes off only what it added.
  if (old == STATE_BUILDING && s > STATE_ALIVE && owner && master) owner->add_built_object_count(master->id, 1);
  if (s == STATE_BUILDING && values::connects(building_master())) update_connections(true);
  // The garrison sprite goes on any change of state; update() adds it again if it still applies.
  if (KVO_Sprite* g = values::garrison_sprite(game_master()); g && attached_sprites && attached_sprites->has_sprite(g))
    remove_attached_sprite(g);
  VORSK_Combat_Object::set_state(s);
  if (destroyed) withdraw_completion_research();
  // Such a building exists only to make its replacement. It may remove itself only now, when the
  // base class has made it alive.
  if (completing && values::removes_after_replacement(building_master())) kill();
}

void VORSK_Building_Object::kill() {
  // Waking comes first, since it takes the building off the unit visibility list before it dies.
  set_dormant(0);
  if (state == STATE_ALIVE) remove_building_storage();
  VORSK_Combat_Object::kill();
  leave_ghost_list();
}

// ---- construction progress -----------------------------------------------------------------

bool VORSK_Building_Object::add_construction_progress(float seconds) {
  // The parts get the same seconds as the main building and advance on their own; their results
  // are ignored.
  for (VORSK_Building_Object* part : parts)
    if (part) part->add_construction_progress(seconds);
  // True tells the worker that there is nothing left to do here, which holds for a finished
  // building and equally for a site that has been destroyed.
  if (state != STATE_BUILDING || hit_points < 1) return true;
  // The first work turns the foundation into a site and then clears the ground around it, in that
  // order, so that the site is no longer a foundation itself.
  if (is_foundation) {
    start_construction();
    remove_overlapping_foundations();
  }
  const float time = construction_time();
  const float top = master ? float(master->hit_points) : 0;
  // Work beyond the end is dropped: with 25 of 30 seconds done, 10 more count as 5. The lower
  // bound of 0 keeps progress from running backwards.
  const float t = std::max(0.0f, std::min(seconds, time - build_progress));
  // A building without a construction time is finished by the first work.
  if (time < 1) hit_points = top;
  else hit_points = std::min(top, hit_points + top * t / time);
  // Progress and hit points grow separately, so damage suffered on the way remains: a 300-point
  // site that lost 50 is finished at 251.
  build_progress += t;
  if (build_progress >= time) {
    set_state(STATE_ALIVE);
    return true;
  }
  return false;
}

// ---- deletion ------------------------------------------------------------------------------

void VORSK_Building_Object::delete_by_owner() {
  // The mark is read by create_dead_object(), which leaves no salvage pile for a building its
  // owner gave up.
  deleted_by_owner = 1;
  set_asleep(0);
  // The lowest bit of selected stands for the owner's selection here, which is dropped before the
  // building goes.
  if (owner && (selected & 1)) owner->unselect_object(this);
  refund_and_remove();
}

// The refund is the share of work not yet done: with 10 of 30 seconds spent, two thirds of each
// price return. Living buildings and sites below 1 hit point give nothing back.
void VORSK_Building_Object::refund_and_remove() {
  const float t = construction_time();
  float f = 0;
  if (state == STATE_BUILDING && hit_points >= 1) {
    if (is_foundation) f = 1;
    else f = t > 0 ? std::min(1.0f, (t - build_progress) / t) : 0.0f;
  }
  // Cost entries that were not paid, or have no resource type, return nothing.
  if (auto* gm = game_master(); gm && owner && f > 0)
    for (const Cost_Entry& c : gm->costs)
      if (c.type >= 0 && c.pay) owner->add_attribute(c.type, float(c.amount) * f);
  // A dormant building returns early from update(), so it must be woken for the loss of its hit
  // points to take effect.
  set_dormant(0);
  // This has to be read before the hit points are cleared and kill() runs, since both change what
  // it depends on.
  const bool foundation = is_foundation && state == STATE_BUILDING;
  hit_points = 0;
  // A foundation is killed on the spot. Anything else is left at 0 hit points and does not go
  // through kill() here.
  if (foundation) kill();
  vorsk_plan_lost(owner, x, y, plan_id);
}

// ---- the step ------------------------------------------------------------------------------

void VORSK_Building_Object::expel_garrison() {
  std::vector<KVO_Static_Object*> held = values::held_units(this);
  for (auto it = held.rbegin(); it != held.rend(); ++it) place_object_outside(*it);
  // The garrison is asked for again, so this covers only the units that could not be placed.
  for (KVO_Static_Object* u : values::held_units(this)) {
    u->leave_container();
    u->kill();
  }
}

// Receives the number of whole seconds since the last call. Only the earnings are multiplied by
// it; the countdowns, healing and work of the units inside advance by one turn per call.
void VORSK_Building_Object::once_a_second(int32_t n) {
  if (reserved > 0) --reserved;
  VORSK_Master_Building_Object* bm = building_master();
  if (values::prototype_id(this) == 104 && owner && owner->game_status == 0) {
    // The factor is 1/60, so attribute 191 is a rate per minute: 2 units at a rate of 30 earn 1
    // each second. The sum is added both to attribute 3 and to attribute 100.
    const float earned = float(held_class28_count) * owner->attribute(191) * 0.016666668f * float(n);
    owner->add_attribute(3, earned);
    owner->add_attribute(100, earned);
  }
  for (KVO_Static_Object* u : values::held_units(this)) {
    if (auto* g = dynamic_cast<VORSK_Combat_Object*>(u); g && g->release_countdown > 0) {
      // The countdown is left at 1 while the unit is put outside, because remove_contained()
      // lowers held_releasing_count only for units whose countdown is above 0. If no spot is free,
      // the unit stays at 1 and is tried again next time.
      if (g->release_countdown == 1) {
        if (UnitAIModule* ai = g->get_unit_ai()) ai->end_order(1);
        place_object_outside(g);
        continue;
      }
      --g->release_countdown;
    }
    if (u->master && u->hit_points < float(u->master->hit_points) && values::heal_rate(bm) > 0)
      u->add_hit_points(values::heal_rate(bm));
    // Class 1 units inside add the building's work rate to the owner's attribute 0, once for each
    // of them.
    if (values::object_class(u) == 1 && owner && master)
      if (auto* am = dynamic_cast<KVO_Master_Action_Object*>(master)) owner->add_attribute(0, am->effective_work_rate);
  }
}

// The order matters: dead partners are dropped first, then come the gate, the garrison and the
// site, then the base step, and last the stacks and the queue, which run only if the building has
// survived all that.
int VORSK_Building_Object::update() {
  if (dormant) {
    // Falling asleep is put off to this step. The building then moves from one of the owner's
    // object lists to the other, and its slot number changes with it.
    if (asleep_pending) {
      asleep_pending = 0;
      asleep = 1;
      if (owner) {
        owner->remove_object(this, 0, ghost, list_slot);
        list_slot = owner->add_object(this, 1, ghost);
      }
    }
    return 0;
  }
  const int32_t cls = values::object_class(this), pid = values::prototype_id(this);
  VORSK_Master_Building_Object* bm = building_master();
  if (cls == 18 && state == STATE_ALIVE && pid != 12 && pid != 82 && pid != 109 && pid != 335)
    if (KVO_Sprite* g = values::garrison_sprite(bm)) {
      const bool shown = attached_sprites && attached_sprites->has_sprite(g);
      if (is_covered(1) && !shown) add_attached_sprite(g, 90);
      else if (!is_covered(1) && shown) remove_attached_sprite(g);
    }
  // The rate is written into the prototype, which buildings of one kind can share, so it is worked
  // out anew before this building's stacks use it.
  if (bm) bm->effective_work_rate = is_covered(0) ? bm->work_rate : bm->work_rate * values::attribute(owner, 19);
  // Walls and prototype 70 take a short way: construction and the base step, without gate,
  // garrison, stacks or queue.
  if (cls == 6 || pid == 70) {
    if (state == STATE_BUILDING) animate_site();
    // Also finishes a site whose progress is complete but which was not set alive by
    // add_construction_progress(), such as one without a construction time.
    if (state == STATE_BUILDING && build_progress >= construction_time()) set_state(STATE_ALIVE);
    return VORSK_Combat_Object::update();
  }
  // Links to dead partners are cleared before anything below follows them, as those objects may
  // soon be gone.
  if (parent_building && parent_building->state >= STATE_DEAD) parent_building = nullptr;
  for (VORSK_Building_Object*& part : parts)
    if (part && part->state >= STATE_DEAD) part = nullptr;
  if (cls == 8) update_gate();
  if (state == STATE_ALIVE) {
    // At a fifth of the hit points, 60 of 300, the garrison is driven out. can_hold_prototype()
    // uses the same limit, so nobody is let back in until the building has been repaired above it.
    if (master && hit_points <= 0.2f * float(master->hit_points) && KVO_Combat_Object::get_contained_count() > 0)
      expel_garrison();
    KVO_Game_World* w = world();
    const uint32_t now = w ? w->time : 0;
    // The difference is taken in unsigned numbers and stays right when the clock wraps round.
    const int32_t seconds = int32_t((now - uint32_t(second_clock)) / 1000u);
    if (seconds >= 1) {
      // The clock moves on by whole seconds only: after 2350 ms the rules run with 2, and the
      // other 350 ms count towards the next turn.
      second_clock = int32_t(uint32_t(second_clock) + uint32_t(seconds) * 1000u);
      once_a_second(seconds);
    }
  }
  if (state == STATE_BUILDING) {
    animate_site();
    if (build_progress >= construction_time()) set_state(STATE_ALIVE);
  }
  const int result = VORSK_Combat_Object::update();
  // The state is read again here because the base step may have changed it. A dying building drops
  // its stacks and its queue instead of serving them.
  if (state < STATE_DYING) {
    if (second_stack) stack_result = second_stack->update();
    if (research_stack) research_stack->update();
    serve_queue();
  } else {
    clear_stacks();
    clear_queue();
  }
  return result;
}

// ---- damage and repair ---------------------------------------------------------------------

void VORSK_Building_Object::take_damage_from(int32_t count, const KVO_Attack_Entry* attacks, float multiplier,
                                             KVO_Static_Object* attacker, bool pass_on) {
  // A hit wakes the building, even one that only passes the damage on.
  set_dormant(0);
  // Damage to a part is borne by its parent, whose new hit points are then copied to all parts at
  // the end.
  if (parent_building && pass_on) {
    parent_building->take_damage_from(count, attacks, multiplier, attacker, true);
    return;
  }
  // A building already at 0 is not damaged again, and its loss is not entered in the statistics
  // twice.
  if (hit_points <= 0) return;
  // The call goes past VORSK_Combat_Object to its base, since the kill statistics of buildings are
  // kept here and use other attributes than those of units.
  KVO_Combat_Object::take_damage(count, attacks, multiplier, attacker);
  KVO_Player* them = attacker ? attacker->owner : nullptr;
  const int32_t pid = values::prototype_id(this), cls = values::object_class(this);
  if (!is_gaia(owner) && hit_points < 1 && them) {
    if (auto* tp = game_player(them); tp && tp->history) {
      if (pid == 82) tp->history->add_event(7, owner->player_number, 0, 0);
      if (pid == 276) tp->history->add_event(5, owner->player_number, 0, 0);
    }
    if (!parent_building && pid != 72 && pid != 117 && pid != 155) {
      const float c = total_cost(master);
      // Classes 34 and 36 are entered as units (20 and 154), the others as buildings (43 and 155).
      const bool unit_like = cls == 34 || cls == 36;
      them->add_attribute(unit_like ? 20 : 43, 1);
      them->add_attribute(170, c);
      owner->add_attribute(unit_like ? 154 : 155, 1);
      owner->add_attribute(152, c);
      const int32_t n = owner->player_number, m = them->player_number;
      // The range check keeps the sums inside their blocks of eight. If player 1 destroys a
      // building of player 2 worth 150, player 1 gets 1 on attribute 119 and 150 on 127, and
      // player 2 gets 1 on 144.
      if (n >= 1 && n <= 8) {
        them->add_attribute(int16_t((unit_like ? 68 : 117) + n), 1);
        them->add_attribute(int16_t((unit_like ? 109 : 125) + n), c);
      }
      if (m >= 1 && m <= 8) owner->add_attribute(int16_t((unit_like ? 135 : 143) + m), 1);
    }
  }
  reserved = 60;   // the under-attack countdown
  for (VORSK_Building_Object* part : parts)
    if (part) part->hit_points = hit_points;
}

// The amount is working time, not hit points: with 300 points and 30 seconds, 1 second restores
// 10. It is cut to what is missing before the price is worked out.
bool VORSK_Building_Object::add_hit_points(float amount) {
  const float t = construction_time();
  const float top = master ? float(master->hit_points) : 0;
  amount = t > 0 ? amount * top / t : top;
  amount = std::min(amount, top - hit_points);
  if (auto* gm = game_master(); gm && top > 0 && amount > 0) {
    VORSK_Player* p = game_player(owner);
    // A repair from nothing to full costs half the price, so 150 of 300 points cost a quarter. If
    // the owner cannot pay, nothing is restored.
    if (!p || !p->pay_cost(master->id, amount / (2.0f * top), false)) return false;
  }
  return KVO_Combat_Object::add_hit_points(amount);
}

// Here the amount is given in hit points, and the payer may be someone other than the owner. The
// result is 2 when the payer cannot pay, 1 when points were added and 0 otherwise.
int VORSK_Building_Object::repair_paid(float amount, KVO_Player* payer, int pass_on) {
  const int32_t cls = values::object_class(this);
  if (cls == 34 || cls == 36) return VORSK_Combat_Object::repair_paid(amount, payer, pass_on);
  // A part hands the repair to its parent, and the parent calls its parts with pass_on at 0, which
  // keeps them from handing it back without end.
  if (parent_building && pass_on) return parent_building->repair_paid(amount, payer, 1);
  for (VORSK_Building_Object* part : parts)
    if (part) part->repair_paid(amount, payer, 0);
  const float top = master ? float(master->hit_points) : 0;
  amount = std::min(amount, top - hit_points);
  if (top > 0 && amount > 0) {
    VORSK_Player* p = game_player(payer);
    if (!p || !p->pay_cost(master->id, amount / (2.0f * top), true)) return 2;
  }
  return KVO_Combat_Object::add_hit_points(amount) ? 1 : 0;
}

// Class 28 units inside raise the damage dealt by a tenth, and those inside a target divide it by
// the same factor. With both present the two cancel out: 1.1 * 0.9090909 is about 1.
float VORSK_Building_Object::get_damage_factor(KVO_Static_Object* target) {
  float f = VORSK_Combat_Object::get_damage_factor(target);
  if (held_class28_count > 0) f *= 1.1f;
  if (auto* b = dynamic_cast<VORSK_Building_Object*>(target); b && b->held_class28_count > 0) f *= 0.9090909f;
  return f;
}

// ---- the garrison --------------------------------------------------------------------------

static bool counts_class28(KVO_Player* p) {
  // Owners of civilization 0 get no count for class 28 units, and so none of the effects that rest
  // on that count.
  return p && p->civilization != 0;
}

// The counters kept here spare the per-step rules a walk through the garrison. They must change
// together with remove_contained(), including the owner's attribute 7.
void VORSK_Building_Object::add_contained(KVO_Static_Object* unit) {
  VORSK_Combat_Object::add_contained(unit);
  const int32_t cls = values::object_class(unit);
  if (cls == 58) ++held_worker_count;
  if (auto* g = dynamic_cast<VORSK_Combat_Object*>(unit); g && g->release_countdown > 0) ++held_releasing_count;
  if (cls == 28 && counts_class28(owner)) {
    ++held_class28_count;
    owner->add_attribute(7, 1);
  }
}

void VORSK_Building_Object::remove_contained(KVO_Static_Object* unit) {
  const int32_t cls = values::object_class(unit);
  // The tests against 0 matter because a loaded building starts with its counts at nothing; a unit
  // leaving it must not push them below.
  if (cls == 58 && held_worker_count > 0) --held_worker_count;
  if (auto* g = dynamic_cast<VORSK_Combat_Object*>(unit); g && g->release_countdown > 0 && held_releasing_count > 0)
    --held_releasing_count;
  if (cls == 28 && counts_class28(owner) && held_class28_count > 0) {
    --held_class28_count;
    owner->add_attribute(7, -1);
  }
  VORSK_Combat_Object::remove_contained(unit);
}

void VORSK_Building_Object::on_diplomacy_changed(int32_t player, int stance) {
  VORSK_Combat_Object::on_diplomacy_changed(player, stance);
  // Stance 0 leaves the garrison as it is. With any other, the units of that player have to go,
  // and those for which there is no spot die.
  if (stance == 0) return;
  for (KVO_Static_Object* u : values::held_units(this)) {
    if (!u->owner || u->owner->player_number != player) continue;
    if (!place_object_outside(u)) {
      u->leave_container();
      u->kill();
    }
  }
}

bool VORSK_Building_Object::can_hold_prototype(KVO_Player* player, int16_t prototype_id, bool allies) {
  if (!player || !owner || state != STATE_ALIVE) return false;
  // Allies get in only if the caller permits it and the alliance holds from both sides.
  if (player != owner && !(allies && owner->is_ally(player->player_number) && player->is_ally(owner->player_number)))
    return false;
  // Hit points, capacity, mask and room are those of the main building, so a part answers for the
  // whole.
  VORSK_Building_Object* main = main_building();
  if (!main->master || main->hit_points <= 0.2f * float(main->master->hit_points) || main->master->garrison_capacity == 0)
    return false;
  auto* unit = dynamic_cast<VORSK_Master_Combat_Object*>(player->get_master(prototype_id));
  if (!unit) return false;
  // The prototype must have a task of action type 3 aimed at class 18. Without it the unit could
  // not carry out the entry.
  bool enter18 = false;
  if (unit->task_list)
    for (const auto& t : unit->task_list->tasks)
      if (t && t->action_type == 3 && t->target_class == 18) enter18 = true;
  if (!enter18) return false;
  const auto* bm = main->building_master();
  // Each unit class maps to one bit of the mask. A mask of 0x06 admits classes 44 and 47 but not
  // 54, and a class that is not listed is refused whatever the mask says.
  const uint8_t mask = bm ? bm->garrison_mask : 0;
  uint8_t bit = 0;
  switch (unit->unit_class) {
    case 1: bit = 0x10; break;
    case 28: case 51: bit = 0x08; break;
    case 44: case 46: case 49: case 50: case 52: case 55: bit = 0x02; break;
    case 47: case 56: bit = 0x04; break;
    case 54: case 58: bit = 0x01; break;
    default: return false;
  }
  return (mask & bit) && main->has_room_for(nullptr);
}

// ---- salvage -------------------------------------------------------------------------------

KVO_Static_Object* VORSK_Building_Object::create_dead_object() {
  VORSK_Master_Building_Object* bm = building_master();
  const int32_t pile_id = values::salvage_pile_id(bm);
  KVO_Game_World* w = world();
  KVO_Player* gaia = w ? w->get_player(0) : nullptr;
  // The pile belongs to player 0 and is left only if the owner did not delete the building himself
  // and the prototype names a pile.
  if (!deleted_by_owner && pile_id >= 0 && gaia && bm)
    if (KVO_Master_Static_Object* pm = gaia->get_master(pile_id))
      if (auto* pile = dynamic_cast<VORSK_Combat_Object*>(pm->make_object(gaia, x, y, z))) {
        // Cost types 0 to 3 go into salvage slots 4, 1, 0 and 3; other types leave nothing.
        static constexpr int8_t SLOT[4] = {4, 1, 0, 3};
        int32_t total = 0;
        for (const Cost_Entry& c : bm->costs)
          if (c.type >= 0 && c.type < 4 && c.amount > 0) {
            // The share is 30 percent rounded to the nearest whole number: 100 gives 30, 50 gives
            // 15 and 25 gives 8.
            const int16_t share = int16_t((int32_t(c.amount) * 30 + 50) / 100);
            pile->salvage[size_t(SLOT[c.type])] = int16_t(pile->salvage[size_t(SLOT[c.type])] + share);
            total += share;
          }
        // A pile without contents is removed again. Otherwise its resource amount must equal the
        // sum of its slots.
        if (total < 1) pile->kill();
        else pile->set_resource(12, float(total));
      }
  KVO_Static_Object* dead = VORSK_Combat_Object::create_dead_object();
  if (auto* d = dynamic_cast<VORSK_Building_Object*>(dead); d && terrain_overlay == 2) d->terrain_overlay = 2;
  return dead;
}

// ---- owners, stopping, dormancy, research --------------------------------------------------

void VORSK_Building_Object::change_owner(KVO_Player* p) {
  // A player without this prototype cannot take the building over, and the test comes before
  // anything has been changed.
  if (!p || !master || !p->get_master(master->id)) return;
  // What the old owner holds through this building is taken back while owner still points to him:
  // storage for a living building, the revealed footprint for a site.
  if (state == STATE_ALIVE) remove_building_storage();
  else if (state == STATE_BUILDING) hide_sight(owner, 1, -1, 0);
  if (actions) actions->clear();
  // Stacks and queue are emptied before the change as well, so that nothing begun for the old
  // owner goes on under the new one.
  clear_stacks();
  clear_queue();
  leave_ghost_list();
  if (dormant) leave_unit_visibility_list();
  VORSK_Combat_Object::change_owner(p);
  enter_ghost_list();
  if (dormant) enter_unit_visibility_list();
  // The base class may have refused the change, and then the new player must receive nothing.
  if (owner != p) return;
  if (state == STATE_BUILDING) reveal_sight(owner, 1, -1, 0);
  if (state == STATE_ALIVE) {
    VORSK_Master_Building_Object* bm = building_master();
    // The new owner gets what a completion would have given: the replacement object, the research
    // and the storage.
    if (const int32_t r = values::replacement_id(bm); r >= 0) owner->make_object(int16_t(r), x, y, z);
    if (const int32_t r = values::completion_research(bm); r >= 0)
      if (auto* vp = game_player(owner); vp && vp->research_state) vp->research_state->complete(r);
    add_building_storage();
  }
  // The garrison does not change sides with the building. It is put outside, and units without a
  // spot die.
  std::vector<KVO_Static_Object*> held = values::held_units(this);
  for (KVO_Static_Object* u : held) place_object_outside(u);
  for (KVO_Static_Object* u : values::held_units(this)) {
    u->leave_container();
    u->kill();
  }
}

void VORSK_Building_Object::stop_actions() {
  const int32_t pid = values::prototype_id(this);
  if (pid == 50 || pid == 199 || pid == 276) return;
  VORSK_Combat_Object::stop_actions();
  // One order stops one kind of work. If research is running it ends and the queue is kept; a
  // further stop then empties the queue.
  if (!research_stack || !research_stack->has_actions()) {
    clear_queue();
  } else {
    research_stack->stop();
    research_stack->clear();
  }
}

void VORSK_Building_Object::set_dormant(uint8_t flag) {
  // Equal values return here, so the visibility list is joined and left once per change, and
  // callers can wake a building without asking whether it sleeps.
  if (flag == dormant) return;
  dormant = flag;
  set_asleep(flag);
  if (flag) enter_unit_visibility_list();
  else leave_unit_visibility_list();
}

bool VORSK_Building_Object::start_research(int16_t research_id, KVO_Player*) {
  if (!research_stack) return false;
  auto make = vorsk_building_actions().make_research;
  KVO_Action* a = make ? make(this, research_id, -1) : nullptr;
  if (!a) return false;
  // The running research is dropped only after the new action exists, so a failed request leaves
  // it alone.
  research_stack->clear();
  research_stack->push_action(a);
  return true;
}

// ---- gates, footprints, distances ----------------------------------------------------------

void VORSK_Building_Object::set_gate_lock(int32_t value) {
  gate_lock = value;
  // Only locking notes the time; unlocking leaves the old value.
  if (value == 1) {
    KVO_Game_World* w = world();
    last_move_time = w ? w->time : 0;
  }
}

// A gate lets another player through only while it is not locked and both players count each other
// as allies.
int32_t VORSK_Building_Object::is_passable_for(int32_t player) {
  if (values::object_class(this) != 8 || values::gate_part_marker(building_master()) < 0 || gate_lock == 1 || !owner)
    return 0;
  KVO_Game_World* w = world();
  KVO_Player* other = w ? w->get_player(player) : nullptr;
  return other && owner->is_ally(player) && other->is_ally(owner->player_number) ? 1 : 0;
}

// A weighted distance, measured from a border at twice the half-size plus 1. With half-size 1 and
// a point 8 away along x, 5 remain; on a map 100 wide that gives 5 * (0.05 + 0.3) = 1.75, then
// times factor * 2 / divisor.
float VORSK_Building_Object::get_distance_to_footprint(float px, float py, float factor, float divisor) {
  if (!master) return 0;
  const float ax = std::max(0.0f, std::fabs(px - x) - 2 * master->x_radius - 1);
  const float ay = std::max(0.0f, std::fabs(py - y) - 2 * master->y_radius - 1);
  // The floor of 0.1 keeps points near the building from all coming out as 0, so the factor still
  // counts there.
  const float d = std::max(0.1f, std::sqrt(ax * ax + ay * ay));
  KVO_Game_World* w = world();
  const float width = w && w->map_width() > 0 ? float(w->map_width()) : 1.0f;
  return divisor != 0 ? d * (d / width + 0.3f) * factor * 2 / divisor : 0.0f;
}

std::vector<KVO_Static_Object*> VORSK_Building_Object::objects_in_passage() {
  std::vector<KVO_Static_Object*> in;
  KVO_Game_World* w = world();
  KVO_Obstruction_Index* index = w && w->map ? w->map->ground_index.get() : nullptr;
  if (!index) return in;
  // What stands across the line between the two parts, the gate and its parts left out.
  const Gate_Position& a = gate_part_position[0];
  const Gate_Position& b = gate_part_position[1];
  // The gate and its parts stand on this very line and would otherwise make the passage look
  // occupied at all times.
  int32_t ignored[3] = {id, -1, -1};
  int32_t ignored_count = 1;
  for (size_t i = 0; i < 2; ++i)
    if (parts[i]) ignored[ignored_count++] = parts[i]->id;
  std::array<KVO_Obstruction_Entry*, 25> found{};
  int32_t count = 0;
  index->set_ignore_list(1, ignored, ignored_count);
  index->collect(a.x, a.y, b.x, b.y, 0, count, found.data(), int32_t(found.size()), no_passing_player, nullptr, 0);
  // The ignore list belongs to the index, which others use too, so it is cleared right after the
  // query.
  index->set_ignore_list(0, nullptr, 0);
  for (int32_t i = 0; i < count; ++i) {
    KVO_Static_Object* o = found[size_t(i)] ? found[size_t(i)]->object : nullptr;
    if (!o || values::one_of(values::object_class(o), {6, 8, 9, 10, 18})) continue;
    // Things of player 0 that cannot move do not count as traffic. An immobile object of another
    // player does.
    if (!(o->get_max_speed() >= 0.0000001f) && is_gaia(o->owner)) continue;
    in.push_back(o);
  }
  return in;
}

// Opens a closed gate for allies and shuts an open one once the passage has stayed empty for half
// a second.
void VORSK_Building_Object::update_gate() {
  if (values::gate_part_marker(building_master()) < 0 || state != STATE_ALIVE) return;
  // The positions of the parts are taken over once and kept, so the line across the passage stays
  // known even if a part is lost later.
  if (gate_positions_pending) {
    for (size_t i = 0; i < 2; ++i)
      if (parts[i]) gate_part_position[i] = {parts[i]->x, parts[i]->y, parts[i]->z};
    gate_positions_pending = 0;
  }
  // Height tells the two forms apart: the closed prototype has some, the open one has none.
  const bool closed = master && master->height > 0.0000001f;
  // The lock holds a closed gate shut. An open gate that gets locked still goes on to the closing
  // below.
  if (gate_lock == 1 && closed) return;
  KVO_Game_World* w = world();
  if (!w || !w->map || !owner) return;
  int32_t in_gate = 0, allied = 0;
  for (KVO_Static_Object* o : objects_in_passage()) {
    ++in_gate;
    if (o->owner && owner->is_ally(o->owner->player_number)) ++allied;
  }
  if (closed) {
    // One ally in the passage is enough to open, while enemies alone are not.
    if (gate_lock != 1 && allied > 0 && owner->open_gate(id)) gate_close_timer = 0;
    return;
  }
  // Anyone at all in an open gate holds it open, allied or not, and starts the waiting time over.
  if (in_gate > 0) {
    gate_close_timer = 0;
    return;
  }
  // The first empty step only starts the timer. With steps of 0.25 seconds the gate closes two
  // steps later.
  if (gate_close_timer <= 0) {
    gate_close_timer = 0.5f;
    return;
  }
  gate_close_timer -= w->get_step_seconds();
  if (gate_close_timer <= 0) {
    gate_close_timer = 0;
    owner->close_gate(id);
  }
}

// ---- sight ---------------------------------------------------------------------------------

// A finished building sees with its full sight; a site only reveals and hides its footprint.
static int32_t sight_variant(const KVO_Static_Object* b, int32_t given) {
  // The given variant is used when the sum of the half-sizes, cut to a whole number, is odd: 1.5 +
  // 1.5 = 3 keeps it, 1 + 1 = 2 turns it into 1.
  const int32_t sum = b->master ? int32_t(b->master->x_radius + b->master->y_radius) : 0;
  return sum % 2 == 1 ? given : 1;
}

// Whatever footprint value the caller passes, a site reveals its footprint and no more. Reveal and
// hide must follow the same rule, or sight would be left behind.
void VORSK_Building_Object::reveal_sight(KVO_Player* p, int footprint, int32_t radius, int32_t variant) {
  if (full_sight) VORSK_Combat_Object::reveal_sight(p, footprint, radius, sight_variant(this, variant));
  else VORSK_Combat_Object::reveal_sight(p, 1, radius, variant);
}

void VORSK_Building_Object::hide_sight(KVO_Player* p, int footprint, int32_t radius, int32_t variant) {
  if (full_sight) VORSK_Combat_Object::hide_sight(p, footprint, radius, sight_variant(this, variant));
  // A site only ever revealed its footprint; hiding a full circle would take sight from
  // whatever else of the player's sees round it.
  else VORSK_Combat_Object::hide_sight(p, 1, radius, variant);
}

// ---- walls and terrain ---------------------------------------------------------------------

void VORSK_Building_Object::update_connections(bool recurse) {
  VORSK_Master_Building_Object* bm = building_master();
  KVO_Game_World* w = world();
  if (!values::connects(bm) || !w || !w->map || !owner || !master) return;
  const int32_t tx = int32_t(x), ty = int32_t(y), pid = master->id, cls = master->unit_class;
  // The order is up, down, left, right, then the four diagonals, and the names given to found[]
  // below rely on it.
  static constexpr int32_t NX[8] = {0, 0, -1, 1, -1, 1, -1, 1}, NY[8] = {-1, 1, 0, 0, -1, -1, 1, 1};
  std::array<VORSK_Building_Object*, 8> found{};
  for (int k = 0; k < 8; ++k) {
    KVO_Tile* t = w->map->get_tile(tx + NX[k], ty + NY[k]);
    if (!t || !t->objects) continue;
    for (int32_t i = 0; i < t->object_count && !found[size_t(k)]; ++i) {
      auto* o = dynamic_cast<VORSK_Building_Object*>(t->objects[i]);
      if (!o || o == this || o->owner != owner || !o->master) continue;
      const int32_t oid = o->master->id, ocls = o->master->unit_class;
      // Neighbours of the same owner connect if they have the same prototype, or if one is
      // prototype 117 and the other of class 8.
      if (oid == pid || (pid == 117 && ocls == 8) || (cls == 8 && oid == 117)) found[size_t(k)] = o;
    }
  }
  if (cls != 8) {
    update_facet();
    const bool up = found[0], down = found[1], left = found[2], right = found[3];
    const bool ul = found[4], ur = found[5], dl = found[6], dr = found[7];
    // Facet 2 serves for ends, corners, crossings and single pieces. Neighbours above and below
    // alone give 1, left and right alone 0, and the diagonals are asked only when no straight line
    // fits.
    uint8_t f = 2;
    if (up && down && !left && !right) f = 1;
    else if (left && right && !up && !down) f = 0;
    else if (ul && dr && !ur && !dl) f = 3;
    else if (ur && dl && !ul && !dr) f = 4;
    set_facet(f);
  }
  // The neighbours are updated without recursion, since otherwise two adjoining walls would call
  // each other without end.
  if (recurse)
    for (VORSK_Building_Object* o : found)
      if (o) o->update_connections(false);
}

// Decides whether the terrain may change on the map now or has to wait because the local player
// does not see the place.
void VORSK_Building_Object::set_footprint_terrain(int16_t terrain) {
  KVO_Game_World* w = world();
  if (!w || !w->map || !master || terrain < 0) return;
  if (kvo_object_host().game_mode == 7 && master->id != 50) return;
  const bool local = owner && w->local_player == owner->player_number;
  int32_t t = terrain;
  // Terrains 8 and 31 are for the local player's own buildings; for the others 27 takes their
  // place.
  if (t == 8 || t == 31) {
    if (!local) t = 27;
  }
  // For another player's building the new terrain is kept in pending_terrain unless the local
  // player's view of the place allows it. Terrains 1, 14 and 28 are painted without that test.
  if (!local && t != 1 && t != 14 && t != 28 && !(t == 8 || t == 31)) {
    KVO_Player* viewer = w->get_player(w->local_player);
    const int32_t seen = viewer ? object_visibility(viewer, int32_t(x), int32_t(y)) : 15;
    if (seen != 15 && (w->map->fog || (!w->map->all_visible && seen != 128))) {
      pending_terrain = uint8_t(t);
      return;
    }
  }
  paint_footprint(int16_t(t));
}

void VORSK_Building_Object::paint_footprint(int16_t terrain) {
  KVO_Game_World* w = world();
  if (!w || !w->map || !master || terrain < 0) return;
  const int32_t t = terrain;
  // The placement sizes, where the prototype has them, are the area the building paints.
  const float pw = master->clearance_x > 0 ? master->clearance_x : master->x_radius;
  const float pl = master->clearance_y > 0 ? master->clearance_y : master->y_radius;
  const int32_t x0 = std::max(0, int32_t(x - pw)), y0 = std::max(0, int32_t(y - pl));
  // The small subtraction leaves out a tile that the edge merely touches: for x = 10 and a
  // half-size of 1 the columns are 9 and 10, not 11.
  const int32_t x1 = std::min(w->map_width() - 1, int32_t(x + pw - 0.001f));
  const int32_t y1 = std::min(w->map_height() - 1, int32_t(y + pl - 0.001f));
  int32_t painted = t;
  // The overlay's change to 36 comes before the civilization's own choice, so a 27 already turned
  // into 36 is not replaced again.
  if (painted == 27 && terrain_overlay != 0) painted = 36;
  if (owner && owner->civilization == 2) {
    if (painted == 7) painted = 48;
    else if (painted == 8) painted = 31;
    else if (painted == 27) painted = 4;
    else if (painted == 29) painted = 30;
  } else if (owner && owner->civilization == 6 && painted == 27) {
    painted = 6;
  }
  bool changed = false;
  for (int32_t ty = y0; ty <= y1; ++ty)
    for (int32_t tx = x0; tx <= x1; ++tx) {
      KVO_Tile* tile = w->map->get_tile(tx, ty);
      if (!tile || tile->terrain == t) continue;
      // Tiles of terrain 1, 22 and 23 keep their terrain under a footprint unless 28 is asked for.
      if ((tile->terrain == 1 || tile->terrain == 22 || tile->terrain == 23) && t != 28) continue;
      tile->terrain = uint8_t(painted);
      changed = true;
    }
  if (changed) {
    KVO_Terrain_Rect_Request r;
    r.world = w;
    r.x0 = int16_t(x0);
    r.y0 = int16_t(y0);
    r.x1 = int16_t(x1);
    r.y1 = int16_t(y1);
    r.terrain = uint8_t(painted);
    r.set_flag = 0;   // the tiles are painted already: only their shapes are worked out again
    w->map->set_terrain_rect(r);
  }
}
