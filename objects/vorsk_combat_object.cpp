// The game unit's life: construction and setup, the saved record with its private prototype
// and unit AI, the per-step update with regeneration, prototype changes, attributes,
// freezing, the remembered order, garrisons, payments for healing, and the game layer's
// object factory.
#include "objects/vorsk_combat_object.h"

#include <algorithm>
#include <cmath>

#include "media/kvo_object_sprite_list.h"
#include "media/kvo_sprite.h"
#include "objects/kvo_object_list.h"
#include "objects/vorsk_building_object.h"
#include "objects/vorsk_combat_values.h"
#include "units/actions/kvo_action.h"
#include "units/actions/kvo_action_list.h"
#include "units/actions/vorsk_action_list.h"
#include "units/unit_ai/unit_ai_module.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_task_list.h"
#include "world/vorsk_master_combat_object.h"
#include "world/vorsk_player.h"

// ---- the factory ---------------------------------------------------------------------------

KVO_Static_Object* vorsk_make_object(int type_code, KVO_Master_Static_Object* m, KVO_Player* p, float x, float y,
                                     float z) {
  if (!m || !p) return nullptr;
  switch (type_code) {
    case VORSK_Combat_Object::TYPE_CODE: return new VORSK_Combat_Object(m, p, x, y, z, 1);
    case VORSK_Building_Object::TYPE_CODE: return new VORSK_Building_Object(m, p, x, y, z, 1);
    default: return kvo_make_object(type_code, m, p, x, y, z);
  }
}

KVO_Static_Object* vorsk_load_object(uint8_t type_code, KVO_Byte_Reader& in, KVO_Game_World* world) {
  switch (type_code) {
    case VORSK_Combat_Object::TYPE_CODE: return new VORSK_Combat_Object(in, world, 1);
    case VORSK_Building_Object::TYPE_CODE: return new VORSK_Building_Object(in, world, 1);
    default: return kvo_load_object(type_code, in, world);
  }
}

// ---- construction --------------------------------------------------------------------------

VORSK_Combat_Object::VORSK_Combat_Object(KVO_Master_Static_Object* m, KVO_Player* p, float x, float y, float z,
                                         int flag)
    : KVO_Combat_Object(m, p, x, y, z, 0) {
  // With flag 0 the game fields are only cleared and the setup is left to whoever constructs the
  // object. Flag 1 runs this class's setup by its qualified name, since a derived version cannot
  // be reached from a base constructor.
  clear_game_fields();
  if (flag) VORSK_Combat_Object::setup(m, p, x, y, z);
}

VORSK_Combat_Object::VORSK_Combat_Object(KVO_Byte_Reader& in, KVO_Game_World* w, int flag)
    : KVO_Combat_Object(in, w, 0) {
  clear_game_fields();
  if (flag) VORSK_Combat_Object::load(in, w);
}

void VORSK_Combat_Object::clear_game_fields() {
  salvage.fill(0);
  owner_rate_ms = 0;
  release_countdown = 0;
  nested_held_count = 0;
  remembered_level = 0;
  remembered_target_id = remembered_work_id = remembered_second_id = -1;
  remembered_ai_state = 0;
  remembered_x = remembered_y = -1.0f;
  worker_count = healer_count = 0;
  has_private_master = 0;
  projectile_count = 0;
  volley_fired = overlay_shown = 0;
  freeze_count = 0;
  deleted_by_owner = 0;
  regen_elapsed = 0;
}

VORSK_Master_Combat_Object* VORSK_Combat_Object::game_master() const {
  return dynamic_cast<VORSK_Master_Combat_Object*>(master);
}

VORSK_Player* VORSK_Combat_Object::game_owner() const { return dynamic_cast<VORSK_Player*>(owner); }

// Counts only entries that name a resource and are marked as paid. Entries of 60 and 20 with pay 1
// and one of 1 with pay 0 give 80. A prototype that is not a combat one costs 0.
float VORSK_Combat_Object::total_cost(const KVO_Master_Static_Object* m) {
  const auto* gm = dynamic_cast<const VORSK_Master_Combat_Object*>(m);
  if (!gm) return 0;
  float sum = 0;
  for (const Cost_Entry& c : gm->costs)
    if (c.type >= 0 && c.pay == 1) sum += float(c.amount);
  return sum;
}

int VORSK_Combat_Object::setup(KVO_Master_Static_Object* m, KVO_Player* p, float x, float y, float z) {
  delete unit_ai;
  unit_ai = nullptr;
  freeze_count = 0;
  overlay_shown = deleted_by_owner = volley_fired = 0;
  regen_elapsed = 0;
  KVO_Combat_Object::setup(m, p, x, y, z);
  const int32_t cls = values::object_class(this);
  const int32_t pid = m ? m->id : -1;
  // Gaia's loose units go to the first human player who sees them; animals, trees, walls
  // and the like stay Gaia's.
  if (p && p->player_number == 0 && !values::one_of(cls, {0, 1, 4, 5, 20, 21, 28, 42}) && pid != 826)
    capture_on_sight = 1;
  type_code = TYPE_CODE;
  release_countdown = 0;
  create_unit_ai();
  has_private_master = 0;
  private_master.reset();
  projectile_count = values::projectile_count(game_master());
  if (owner) {
    // Attributes 37 and 40 count the owner's workers and military units. The destructor takes the
    // same 1 off, so both places must keep the same tests in the same order.
    if (is_worker_class()) owner->add_attribute(37, 1);
    else if (is_military_class()) owner->add_attribute(40, 1);
  }
  if (cls == 50) set_resource(34, 100);
  salvage.fill(0);
  owner_rate_ms = int16_t(int32_t(values::attribute(owner, 65) * 1000.0f));
  remembered_level = 0;
  remembered_target_id = remembered_work_id = remembered_second_id = -1;
  remembered_x = remembered_y = -1.0f;
  // Buildings count their cost when they are finished.
  if (owner && m && m->type_code != VORSK_Building_Object::TYPE_CODE) {
    const float c = total_cost(m);
    owner->add_attribute(98, c);
    owner->add_attribute(164, c);
  }
  return 1;
}

VORSK_Combat_Object::~VORSK_Combat_Object() {
  // This has to come first: it points master back at the owner's shared prototype before the
  // private copy is freed, so neither the class tests below nor the base destructor meet a freed
  // prototype.
  drop_private_master();
  if (owner && master) {
    if (is_worker_class()) owner->add_attribute(37, -1);
    else if (is_military_class()) owner->add_attribute(40, -1);
  }
}

// ---- the saved record ----------------------------------------------------------------------

void VORSK_Combat_Object::save(KVO_Byte_Writer& out) {
  // The fields carry no tags or lengths, so load() must read them in exactly this order and width.
  // A field added here without its twin there shifts everything after it.
  KVO_Combat_Object::save(out);
  out.u8(volley_fired);
  out.u8(overlay_shown);
  const bool own = has_private_master && private_master;
  out.u8(own ? 1 : 0);
  if (own) private_master->write(out);   // begins with its type code
  for (int16_t s : salvage) out.i16(s);
  out.i16(owner_rate_ms);
  out.i32(release_countdown);
  out.i32(freeze_count);
  out.u8(nested_held_count);
  out.i32(unit_ai ? 1 : 0);
  if (unit_ai) unit_ai->save(out);
  out.u8(remembered_level);
  out.i32(remembered_target_id);
  out.f32(remembered_x);
  out.f32(remembered_y);
  out.i32(remembered_second_id);
  out.i32(remembered_work_id);
  out.i32(remembered_ai_state);
  out.f32(regen_elapsed);
  out.u8(worker_count);
  out.u8(healer_count);
}

void VORSK_Combat_Object::load(KVO_Byte_Reader& in, KVO_Game_World* w) {
  clear_game_fields();
  KVO_Combat_Object::load(in, w);
  type_code = TYPE_CODE;
  projectile_count = values::projectile_count(game_master());
  volley_fired = in.u8();
  overlay_shown = in.u8();
  const uint8_t own = in.u8();
  if (own == 1) {
    // A private prototype of a kind this layer lacks cannot be skipped: its length is not
    // stored, so the whole load fails.
    const uint8_t code = in.u8();
    const Master_Refs refs = w ? w->master_refs() : Master_Refs{};
    std::unique_ptr<KVO_Master_Static_Object> copy;
    if (code == TYPE_CODE) copy = std::make_unique<VORSK_Master_Combat_Object>(in, refs);
    else if (code == VORSK_Building_Object::TYPE_CODE) copy = std::make_unique<VORSK_Master_Building_Object>(in, refs);
    else in.fail();
    // The copy must have the id of the prototype already set by the base record, because
    // shared_master() finds the shared one by that id. On a match private_master owns the copy and
    // master points at it; otherwise the copy is freed and the load fails.
    if (copy && in.ok() && master && copy->id == master->id) {
      private_master = std::move(copy);
      master = private_master.get();
      has_private_master = 1;
    } else if (copy) {
      in.fail();
    }
  } else if (own != 0) {
    in.fail();
  }
  for (int16_t& s : salvage) s = in.i16();
  owner_rate_ms = in.i16();
  release_countdown = in.i32();
  freeze_count = in.i32();
  nested_held_count = in.u8();
  const int32_t has_ai = in.i32();
  // The flag is stored as 32 bits but only 0 and 1 are valid. For 1 the AI is created first and
  // then reads its own part of the record; a unit for which none can be created fails the load.
  if (has_ai == 1) {
    create_unit_ai();
    if (!unit_ai || !unit_ai->load(in)) in.fail();
  } else {
    delete unit_ai;
    unit_ai = nullptr;
    if (has_ai != 0) in.fail();
  }
  remembered_level = in.u8();
  remembered_target_id = in.i32();
  remembered_x = in.f32();
  remembered_y = in.f32();
  remembered_second_id = in.i32();
  remembered_work_id = in.i32();
  remembered_ai_state = in.i32();
  regen_elapsed = in.f32();
  worker_count = in.u8();
  healer_count = in.u8();
  // regenerate() counts this value down. An infinite one would fill the hit points in a single
  // step, and NaN would fail its comparisons and stop the healing for good.
  if (!std::isfinite(regen_elapsed) || regen_elapsed < 0) in.fail();
  // A private transport prototype keeps the speed its owner's technologies gave the shared one.
  if (has_private_master && values::object_class(this) == 35)
    if (KVO_Master_Static_Object* shared = shared_master()) {
      auto* mine = dynamic_cast<KVO_Master_Moving_Object*>(master);
      auto* theirs = dynamic_cast<KVO_Master_Moving_Object*>(shared);
      if (mine && theirs) mine->speed = theirs->speed;
    }
}

// ---- prototypes ----------------------------------------------------------------------------

KVO_Master_Static_Object* VORSK_Combat_Object::shared_master() const {
  if (!owner || !master) return nullptr;
  return owner->get_master(master->id);
}

int VORSK_Combat_Object::make_private_master() {
  // A second call keeps the first copy together with its changes. After the first one, master
  // points at memory this unit owns, so the copy may only be released through
  // drop_private_master().
  if (has_private_master && private_master) return 1;
  if (!master) return 0;
  std::unique_ptr<KVO_Master_Static_Object> copy(master->clone());
  if (!copy) return 0;
  private_master = std::move(copy);
  master = private_master.get();
  has_private_master = 1;
  return 1;
}

void VORSK_Combat_Object::drop_private_master() {
  if (!private_master) {
    has_private_master = 0;
    return;
  }
  // master is moved to the shared prototype before the copy is freed, or it would be left
  // dangling. It becomes null if the owner has no such prototype.
  if (master == private_master.get()) {
    KVO_Master_Static_Object* shared = shared_master();
    master = shared;
  }
  private_master.reset();
  has_private_master = 0;
}

void VORSK_Combat_Object::change_master(KVO_Master_Static_Object* m) {
  // Changing to the unit's own private copy must do nothing, and the test has to come first:
  // dropping the copy would free the very prototype that m points at.
  if (m == private_master.get()) return;
  drop_private_master();
  KVO_Combat_Object::change_master(m);
}

void VORSK_Combat_Object::replace_master(KVO_Master_Static_Object* m) {
  if (!m) return;
  KVO_Master_Static_Object* old = master;
  // Only the difference between the two prototypes is added, which keeps what garrison and
  // attributes have contributed: 3.5 under a prototype of 1 becomes 4.5 under one of 2. It must
  // run before the base call, while game_master() still gives the old prototype.
  projectile_count += values::projectile_count(dynamic_cast<VORSK_Master_Combat_Object*>(m)) -
                      values::projectile_count(game_master());
  const bool repeat_copy = old && old->unit_class == 35 && has_private_master;
  // A unit of class 35 with a private copy gets a new one cloned from the new prototype after the
  // swap. The old garrison sprite is read before the swap, as it could not be looked up
  // afterwards.
  if (repeat_copy) drop_private_master();
  KVO_Sprite* old_garrison = values::garrison_sprite(game_master());
  KVO_Combat_Object::replace_master(m);
  if (repeat_copy) make_private_master();
  if (contents && get_contained_count() > 0 && attached_sprites) {
    if (old_garrison) remove_attached_sprite(old_garrison);
    if (KVO_Sprite* s = values::garrison_sprite(game_master())) add_attached_sprite(s, 90);
  }
}

// ---- attributes ----------------------------------------------------------------------------

void VORSK_Combat_Object::set_attribute(float value, uint8_t code) {
  // Code 102 is the projectile count, which is kept in the unit itself because garrisoned units
  // change it too. The add and multiply versions below follow the same pattern.
  if (code == 102) projectile_count = value;
  KVO_Combat_Object::set_attribute(value, code);
}

void VORSK_Combat_Object::add_attribute(float value, uint8_t code) {
  if (code == 102) projectile_count += value;
  KVO_Combat_Object::add_attribute(value, code);
}

void VORSK_Combat_Object::multiply_attribute(float value, uint8_t code) {
  if (code == 102) projectile_count *= value;
  KVO_Combat_Object::multiply_attribute(value, code);
}

// ---- the step ------------------------------------------------------------------------------

void VORSK_Combat_Object::attach_overlay(uint8_t flag) {
  KVO_Sprite* s = values::overlay_sprite(this);
  if (!s) return;
  if (!overlay_shown) {
    add_attached_sprite(s, 60);
    if (attached_sprites) attached_sprites->set_sprite_flag(s, flag);
  }
  overlay_shown = 1;
}

void VORSK_Combat_Object::remove_overlay() {
  if (!overlay_shown) return;
  if (KVO_Sprite* s = values::overlay_sprite(this)) remove_attached_sprite(s);
  overlay_shown = 0;
}

void VORSK_Combat_Object::regenerate() {
  // Units below one hit point and units at full strength leave here without gathering time, so a
  // unit wounded later starts from the remainder of its last healing.
  if (!master || hit_points < 1 || !(hit_points < float(master->hit_points))) return;
  KVO_Game_World* w = world();
  const float step = w ? w->get_step_seconds() : 0;
  float period = 0;
  if (values::regenerates(game_master())) period = 2.0f;
  else if ((master->flags & (1u << 5)) && values::attribute(owner, 96) > 0) period = values::attribute(owner, 96);
  // A period of zero would never use up the elapsed time in the loop below.
  if (!(period > 0)) return;
  regen_elapsed += step;
  // One point is healed per full period and the rest of the time is carried over. With a period of
  // 2, 1.5 seconds gathered and a step of 3 make 4.5, which heals two points and leaves 0.5. The
  // minimum stops a fractional value such as 39.5 of 40 at 40.
  while (regen_elapsed >= period && hit_points < float(master->hit_points)) {
    regen_elapsed -= period;
    hit_points = std::min(hit_points + 1.0f, float(master->hit_points));
  }
}

int VORSK_Combat_Object::update() {
  KVO_Game_World* w = world();
  const float step = w ? w->get_step_seconds() : 0;
  const int32_t cls = values::object_class(this);
  if (cls == 50 && state == STATE_ALIVE) {
    // Living units of class 50 refill resource 34 at the owner's attribute 35 per second, up to
    // the 100 they were given in setup().
    resource_amount = std::min(100.0f, resource_amount + values::attribute(owner, 35) * step);
    resource_type = 34;
  }
  if (values::reaction_mode(game_master()) == 2 && values::overlay_sprite(this)) {
    if (unit_ai && unit_ai->sees_enemy_unengaged() && !has_actions()) attach_overlay(2);
    else remove_overlay();
  }
  // This is tested ahead of the base update, while the state is still STATE_ALIVE although the hit
  // points are gone. Once the state has changed the test fails, so the damage is not dealt again.
  if (master && master->id == 1239 && state == STATE_ALIVE && hit_points < 1) damage_area(x, y, z, this, nullptr, nullptr);
  const int result = KVO_Combat_Object::update();
  regenerate();
  return result;
}

void VORSK_Combat_Object::set_sprite(KVO_Sprite* s) {
  if (s == sprite) return;
  // The overlay goes before the sprite changes, and update() attaches it again if it is still due.
  // The facet is put back after the base call so that a new sprite does not turn the unit.
  remove_overlay();
  const uint8_t keep = facet;
  KVO_Combat_Object::set_sprite(s);
  facet = keep;
}

// ---- freezing, speed, action stack ---------------------------------------------------------

float VORSK_Combat_Object::get_max_speed() { return freeze_count > 0 ? 0.0f : KVO_Combat_Object::get_max_speed(); }

int VORSK_Combat_Object::increment_freeze() {
  // Freezes are counted, not switched: a unit frozen twice stands still until decrement_freeze()
  // has been called twice. A call with nothing to undo returns 0 and leaves the count alone.
  ++freeze_count;
  return 1;
}

int VORSK_Combat_Object::decrement_freeze() {
  if (freeze_count <= 0) return 0;
  --freeze_count;
  return 1;
}

KVO_Action_List* VORSK_Combat_Object::make_action_list() { return new VORSK_Action_List(this); }

// ---- hit points ----------------------------------------------------------------------------

void VORSK_Combat_Object::clear_hit_points() {
  const int32_t cls = values::object_class(this);
  // Class 28 keeps its hit points whatever happens here, and class 1 keeps them as long as it
  // still holds resources.
  if (cls == 28 || (cls == 1 && resource_amount > 0)) return;
  KVO_Combat_Object::clear_hit_points();
}

int VORSK_Combat_Object::add_hit_points_paid(float amount) {
  VORSK_Master_Combat_Object* gm = game_master();
  if (gm && master && (master->flags & (1u << 1))) {
    // For flagged prototypes the amount is working time and is turned into hit points. With 100
    // hit points and a work_time of 50, an amount of 1 heals 2 points and costs 2 / 200 of the
    // unit's price, so a full heal costs half of it. The result is 2 if the payment fails, 1 if
    // the unit was healed and 0 if the base refused.
    const float top = float(master->hit_points);
    // A unit without a training time heals at once to full.
    amount = gm->work_time > 0 ? amount * top / float(gm->work_time) : top;
    amount = std::min(amount, top - hit_points);
    if (top > 0 && amount > 0) {
      VORSK_Player* p = game_owner();
      if (!p || !p->pay_cost(master->id, amount / (2.0f * top), true)) return 2;
    }
  }
  return KVO_Combat_Object::add_hit_points(amount) ? 1 : 0;
}

bool VORSK_Combat_Object::add_hit_points(float amount) { return add_hit_points_paid(amount) == 1; }

int VORSK_Combat_Object::repair_paid(float amount, KVO_Player* payer, int) {
  const int32_t cls = values::object_class(this);
  // Here the amount is already in hit points and the payer may be someone other than the owner.
  // Classes 32 to 36 pay even without the flag. The price and the results are those of
  // add_hit_points_paid().
  if (master && ((master->flags & (1u << 1)) || (cls >= 32 && cls <= 36))) {
    const float top = float(master->hit_points);
    amount = std::min(amount, top - hit_points);
    if (top > 0 && amount > 0) {
      auto* p = dynamic_cast<VORSK_Player*>(payer);
      if (!p || !p->pay_cost(master->id, amount / (2.0f * top), true)) return 2;
    }
  }
  return KVO_Combat_Object::add_hit_points(amount) ? 1 : 0;
}

int VORSK_Combat_Object::can_repair_fully() {
  VORSK_Player* p = game_owner();
  if (!p || !master || master->hit_points <= 0) return 0;
  // The same half price as in the paying methods, but nothing is taken: a unit at 40 of 100 hit
  // points lacks 0.6, so the owner must be able to afford 0.3 of its cost.
  const float missing = (float(master->hit_points) - hit_points) / float(master->hit_points) * 0.5f;
  return p->can_afford(master->id, nullptr, missing, true, false, false) ? 1 : 0;
}

void VORSK_Combat_Object::delete_by_owner() {
  const int32_t cls = values::object_class(this);
  // Class 1 is refused here even when it is empty, which is stricter than clear_hit_points().
  if (cls == 1 || cls == 21 || cls == 28) return;
  deleted_by_owner = 1;
  clear_hit_points();
}

void VORSK_Combat_Object::get_armor_summary(int16_t& out_value, int16_t& out_shown) {
  values::armour_summary(this, 4, out_value, out_shown);
}

void VORSK_Combat_Object::get_second_armour_values(int16_t& out_value, int16_t& out_shown) {
  values::armour_summary(this, 3, out_value, out_shown);
}

KVO_Static_Object* VORSK_Combat_Object::create_dead_object() { return KVO_Combat_Object::create_dead_object(); }

// ---- the remembered order ------------------------------------------------------------------

bool VORSK_Combat_Object::remember_order(uint8_t level) {
  // Only the first interruption stores an order; later ones just raise the level, because by then
  // the unit is carrying out the interruption itself. Level 1 followed by 3 gives level 3 with the
  // order from the first call, and false tells the caller that nothing was stored.
  if (remembered_level) {
    remembered_level = std::max(remembered_level, level);
    return false;
  }
  remembered_level = level;
  KVO_Static_Object* target = get_action_target();
  if (!target && unit_ai) target = get_object_by_id(unit_ai->get_target_id());
  if (target) {
    remembered_target_id = target->id;
    remembered_x = target->x;
    remembered_y = target->y;
  } else {
    // Without a target the unit's own position is stored, so resuming sends it back to where it
    // stood.
    remembered_target_id = -1;
    remembered_x = x;
    remembered_y = y;
  }
  KVO_Action* top = actions ? actions->get_current_action() : nullptr;
  remembered_second_id = top ? top->target2_id : -1;
  remembered_work_id = top && (top->type == 5 || top->type == 110) ? top->target_id : -1;
  remembered_ai_state = unit_ai ? unit_ai->get_current_action() : 0;
  return true;
}

void VORSK_Combat_Object::resume_remembered_order() {
  if (!remembered_level) return;
  // The level is cleared before any task is given, so a new interruption can store its own order.
  // The choices are tried in turn: the target, then the action's second target, then the bare
  // position. An id whose object is gone has to come back null for this to work.
  remembered_level = 0;
  if (KVO_Static_Object* t = get_object_by_id(remembered_target_id)) {
    do_task(t, remembered_x, remembered_y, 0.0f, 1, 0, -1);
    return;
  }
  if (KVO_Static_Object* t = get_object_by_id(remembered_second_id)) {
    do_task(t, t->x, t->y, t->z, 1, 0, -1);
    if (remembered_work_id != -1 && unit_ai) {
      unit_ai->set_current_action(remembered_ai_state);
      notify(id, id, 514, 609, remembered_work_id, remembered_target_id);
    }
    return;
  }
  if (remembered_x > -1.0f && remembered_y > -1.0f) do_task(nullptr, remembered_x, remembered_y, 0.0f, 1, 0, -1);
}

// ---- garrisons -----------------------------------------------------------------------------

bool VORSK_Combat_Object::has_room_for(KVO_Static_Object* entrant) {
  // An entrant takes a place for itself and one for each unit it holds: a carrier with 4 inside
  // needs 5.
  const int32_t needed = 1 + (entrant ? entrant->get_contained_count() : 0);
  int32_t capacity = master ? master->garrison_capacity : 0;
  if (entrant && values::object_class(entrant) == 1) {
    // For class 1 the owner's strategic number 6 limits the share of the capacity that may be
    // used: 50 percent of 15 gives 7, rounded down. A value outside 0 to 100 leaves the full
    // capacity.
    const int32_t percent = values::strategic_number(owner, 6);
    if (percent >= 0 && percent <= 100) capacity = capacity * percent / 100;
  }
  return capacity >= needed + get_contained_count();
}

void VORSK_Combat_Object::unit_ai_order(int32_t issuer, const float* v) {
  // v must point to at least ten values; the ids, counts and flags among them are cut to whole
  // numbers.
  if (!unit_ai || !v) return;
  unit_ai->order(issuer, int32_t(v[0]), int32_t(v[1]), int32_t(v[2]), v[3], v[4], v[5], v[6], int(v[7]), int(v[8]),
                 int32_t(v[9]));
}

int VORSK_Combat_Object::accepts_garrison(KVO_Player* player, int16_t prototype, int) {
  const auto* b = dynamic_cast<const VORSK_Master_Building_Object*>(master);
  KVO_Master_Static_Object* unit = player ? player->get_master(prototype) : nullptr;
  if (!b || !unit || !owner || b->garrison_capacity == 0) return 0;
  // The building's mask must have the bit for the unit's class, read from the entering player's
  // own prototype. A foreign player also needs an alliance declared from both sides; one side is
  // not enough.
  if (!(b->garrison_mask & garrison_bit(unit->unit_class))) return 0;
  const int16_t p = player->player_number, o = owner->player_number;
  return p == o || (owner->is_ally(p) && player->is_ally(o)) ? 1 : 0;
}

int32_t VORSK_Combat_Object::get_contained_count() {
  return KVO_Combat_Object::get_contained_count() + nested_held_count;
}

int VORSK_Combat_Object::enter_object(KVO_Static_Object* into, int forced) {
  if (!into || container == into) return 0;
  const int r = KVO_Combat_Object::enter_object(into, forced);
  // The base call may refuse, so the counts change only once the unit is really inside. The unit
  // itself is counted by the base class; nested_held_count adds what it carries, up to the 255
  // that fit the saved byte.
  if (container == into) {
    if (auto* holder = dynamic_cast<VORSK_Combat_Object*>(into))
      holder->nested_held_count = uint8_t(std::min(255, holder->nested_held_count + get_contained_count()));
    if (dynamic_cast<VORSK_Building_Object*>(into)) into->reveal_sight(owner, 0, 5, 0);
  }
  return r;
}

void VORSK_Combat_Object::leave_container() {
  // The holder is remembered because the base call clears container when the unit gets out. If it
  // is still inside afterwards, nothing is changed; otherwise this reverses the count and the
  // sight that enter_object() gave.
  KVO_Static_Object* holder = container;
  if (!holder) {
    release_countdown = 0;
    return;
  }
  KVO_Combat_Object::leave_container();
  if (container != holder) {
    if (auto* h = dynamic_cast<VORSK_Combat_Object*>(holder))
      h->nested_held_count = uint8_t(std::max(0, int32_t(h->nested_held_count) - get_contained_count()));
    if (dynamic_cast<VORSK_Building_Object*>(holder)) holder->hide_sight(owner, 0, 5, 0);
    release_countdown = 0;
  }
}

float VORSK_Combat_Object::get_attack_per_second() {
  KVO_Master_Combat_Object* cm = combat_master();
  if (!cm) return 0;
  const int32_t cls = cm->unit_class;
  // Units without a reload time or with a range of 1 or less count as 0. Class 58 is exempt and
  // has a fixed rate of 2.5. Past these tests reload_time is above zero, so the division at the
  // end is valid.
  if (!((cm->reload_time > 0 && cm->max_range > 1.0f) || cls == 58)) return 0;
  if (cls == 58) return 2.5f;
  if (KVO_Master_Combat_Object* second = values::secondary_projectile(this)) {
    float sum = 0;
    for (const auto& [kind, amount] : second->attacks)
      if (kind == 3) sum += float(amount);
    return cm->reload_time > 0 ? sum / cm->reload_time : 0;
  }
  float sum = 0;
  for (const auto& [kind, amount] : cm->attacks)
    if (kind == 3 || kind == 4) sum += float(amount);
  return sum / cm->reload_time;
}

static float garrison_share(VORSK_Combat_Object* holder, KVO_Static_Object* unit) {
  auto* u = dynamic_cast<VORSK_Combat_Object*>(unit);
  const int32_t cls = values::object_class(unit);
  // Only classes 52 and 58 add to the holder's fire, in proportion to its own rate: a unit dealing
  // 3 per second in a holder dealing 5 adds 0.6 of a projectile. Fractions add up over several
  // units, and buildings cut them to whole projectiles when firing. A holder without an attack
  // gains nothing.
  if (!u || (cls != 52 && cls != 58)) return 0;
  const float a = holder->get_attack_per_second();
  return a > 0 ? u->get_attack_per_second() / a : 0;
}

void VORSK_Combat_Object::add_contained(KVO_Static_Object* unit) {
  projectile_count += garrison_share(this, unit);
  // This is read before the base call adds the unit; afterwards the first one could not be told
  // from the rest, and each would attach the sprite again.
  const bool first = KVO_Combat_Object::get_contained_count() == 0;
  KVO_Combat_Object::add_contained(unit);
  if (first && master && master->id != 319)
    if (KVO_Sprite* s = values::garrison_sprite(game_master())) add_attached_sprite(s, 90);
}

void VORSK_Combat_Object::remove_contained(KVO_Static_Object* unit) {
  projectile_count -= garrison_share(this, unit);
  // A count of 1 before the base call means that the last unit is leaving.
  if (KVO_Combat_Object::get_contained_count() == 1 && master && master->id != 319)
    if (KVO_Sprite* s = values::garrison_sprite(game_master())) remove_attached_sprite(s);
  KVO_Combat_Object::remove_contained(unit);
  // Shares are worked out anew at removal and may differ from those added at entry if attack
  // values changed in between. Starting again from the prototype's count once the holder is empty
  // clears such leftovers.
  if (KVO_Combat_Object::get_contained_count() == 0) projectile_count = values::projectile_count(game_master());
}

void VORSK_Combat_Object::add_garrison_attack() {
  // Adds the shares of all units held, without touching sprites or the list. Since a share depends
  // on the attack values of the moment, a change to them has to lie between
  // remove_garrison_attack() and this call for the sum to stay right.
  if (!contents) return;
  for (KVO_Static_Object* u : values::held_units(this)) projectile_count += garrison_share(this, u);
}

void VORSK_Combat_Object::remove_garrison_attack() {
  if (!contents) return;
  for (KVO_Static_Object* u : values::held_units(this)) projectile_count -= garrison_share(this, u);
}
