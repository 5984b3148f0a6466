// The produce action: paying and reserving, the timed training at the building's work rate,
// placing the trained object next to the building and sending it to the gather point, and
// cancelling.
#include "units/actions/vorsk_action_produce.h"

#include <cmath>

#include "app/core/random.h"
#include "app/core/record_io.h"
#include "objects/kvo_action_object.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "objects/vorsk_building_object.h"
#include "units/unit_ai/unit_ai_module.h"
#include "world/kvo_game_world.h"
#include "world/kvo_task_list.h"
#include "world/vorsk_master_combat_object.h"
#include "world/vorsk_player.h"

namespace {
constexpr int16_t ATTR_POPULATION_IN_TRAINING = 81;
constexpr int16_t PROTOTYPE_VARIED = 83, PROTOTYPE_VARIANT = 293;
constexpr float RETRY_SECONDS = 5.0f;
constexpr int32_t GATHER_GARRISON_LIMIT = 10;
constexpr float GAIA_SEARCH_TILES = 3.0f;

VORSK_Player* game_player(const KVO_Static_Object* o) { return o ? dynamic_cast<VORSK_Player*>(o->owner) : nullptr; }
VORSK_Building_Object* as_building(KVO_Static_Object* o) { return dynamic_cast<VORSK_Building_Object*>(o); }
}  // namespace

VORSK_Action_Produce::VORSK_Action_Produce(KVO_Static_Object* b, int16_t id, int32_t tag, int32_t pay)
    : KVO_Action(b), prototype_id(id), request_tag(tag) {
  type = VORSK_ACTION_PRODUCE;
  is_sub_action = pay == 0 ? 1 : 0;
  set_standing_order(owner, ORDER_PRODUCE, ACTIVITY_PRODUCE);
}

VORSK_Action_Produce::VORSK_Action_Produce(KVO_Byte_Reader& in, KVO_Static_Object* b) : KVO_Action(in, b) {
  type = VORSK_ACTION_PRODUCE;
  prototype_id = in.i16();
  progress = in.f32();
  request_tag = in.i32();
  // The building's unit AI was loaded first with its own order; setting it again here would
  // make a loaded game differ from the one saved.
}

VORSK_Action_Produce::~VORSK_Action_Produce() {
  // A world being torn down takes its actions with nothing to undo and nobody to tell.
  if (world_torn_down(*this)) return;
  if (state == STATE_WORK || state == STATE_DELAY) {
    undo_reservation();
    if (!prepaid())
      if (VORSK_Player* p = game_player(owner)) p->add_master_cost(prototype_id, 1);
  }
  notify_owner(NOTICE_DONE, ACTIVITY_PRODUCE, 0, 0);
}

void VORSK_Action_Produce::save(KVO_Byte_Writer& out) {
  KVO_Action::save(out);
  out.i16(prototype_id);
  out.f32(progress);
  out.i32(request_tag);
}

int16_t VORSK_Action_Produce::training_time() const {
  VORSK_Player* p = game_player(owner);
  auto* m = p ? dynamic_cast<VORSK_Master_Combat_Object*>(p->get_master(prototype_id)) : nullptr;
  return m ? m->work_time : 0;
}

void VORSK_Action_Produce::undo_reservation() {
  VORSK_Player* p = game_player(owner);
  if (!p) return;
  p->add_object_count(prototype_id, -1);
  p->add_attribute(ATTR_POPULATION_IN_TRAINING, -p->get_population_cost(prototype_id));
}

void VORSK_Action_Produce::fail(bool reserved) {
  if (reserved) undo_reservation();
  // Whoever paid for a unit that cannot be trained, the queue or this action (which pays when
  // it reserves unless prepaid), is refunded: the queue takes the unit off without a refund
  // when the action ends.
  if (VORSK_Player* p = game_player(owner); p && (prepaid() || reserved) && prototype_id >= 0)
    p->add_master_cost(prototype_id, 1);
  state = STATE_DONE;
  notify_owner(NOTICE_FAILED, ACTIVITY_PRODUCE, 0, 0);
}

void VORSK_Action_Produce::first_in_stack(int fresh) {
  if (!fresh || state != STATE_NONE) return;
  VORSK_Player* p = game_player(owner);
  // An id the player has no prototype for would never end and block the building's queue.
  if (!p || prototype_id < 0 || !p->get_master(prototype_id)) {
    fail(false);
    return;
  }
  if (prepaid() || p->pay_cost(prototype_id, 1.0f, true)) {
    p->add_object_count(prototype_id, 1);
    p->add_attribute(ATTR_POPULATION_IN_TRAINING, p->get_population_cost(prototype_id));
    set_state(STATE_WORK);
    return;
  }
  state = STATE_DONE;
  notify_owner(NOTICE_FAILED, ACTIVITY_PRODUCE, 0, 0);
}

void VORSK_Action_Produce::set_state(uint8_t s) {
  if (s == STATE_WORK) {
    VORSK_Player* p = game_player(owner);
    auto* m = p ? dynamic_cast<VORSK_Master_Combat_Object*>(p->get_master(prototype_id)) : nullptr;
    const int16_t building_id = owner && owner->master ? owner->master->id : int16_t(-1);
    if (!m || !owner || owner->state != KVO_Static_Object::STATE_ALIVE || m->maker != building_id) {
      // Training cannot go on: what was reserved and paid goes back.
      fail(true);
      return;
    }
  }
  if (s == STATE_DELAY) timer = RETRY_SECONDS;
  state = s;
}

uint8_t VORSK_Action_Produce::update() {
  switch (state) {
    case STATE_DONE: return ACTION_DONE;
    case STATE_WORK: {
      float rate = instant_work_on() ? INSTANT_WORK : action_step_seconds(*this) * master_work_rate(owner);
      rate *= difficulty_factor(owner ? owner->owner : nullptr);
      progress += rate;
      if (progress >= float(training_time()) && place()) return ACTION_DONE;
      return ACTION_RUNNING;
    }
    case STATE_DELAY:
      timer -= action_step_seconds(*this);
      if (timer <= 0 && place()) return ACTION_DONE;
      return ACTION_RUNNING;
    default: return ACTION_RUNNING;
  }
}

bool VORSK_Action_Produce::place() {
  VORSK_Player* p = game_player(owner);
  VORSK_Building_Object* b = as_building(owner);
  if (!p || !b) return false;
  int16_t make_id = prototype_id;
  if (make_id == PROTOTYPE_VARIED && skarn_rand() % 100 >= 50) make_id = PROTOTYPE_VARIANT;
  KVO_Master_Static_Object* m = p->get_master(make_id);
  float x = -1.0f, y = -1.0f;
  if (!m || !b->find_exit_spot(m, x, y)) {
    set_state(STATE_DELAY);
    raise_game_event(*this, GAME_EVENT_NO_ROOM, prototype_id, owner->id);
    return false;
  }
  KVO_Static_Object* made = p->make_object(make_id, x, y, owner->z);
  if (!made) {
    set_state(STATE_DELAY);
    raise_game_event(*this, GAME_EVENT_NO_ROOM, prototype_id, owner->id);
    return false;
  }
  undo_reservation();
  state = STATE_DONE;
  raise_game_event(*this, GAME_EVENT_TRAINED, prototype_id, owner->id);
  on_object_trained(p, prototype_id, owner->id, request_tag, made->id);
  notify_owner(NOTICE_DONE, ACTIVITY_PRODUCE, 0, 0);
  send_to_gather_point(made);
  return true;
}

void VORSK_Action_Produce::send_to_gather_point(KVO_Static_Object* made) {
  VORSK_Building_Object* b = as_building(owner);
  KVO_Game_World* w = world();
  if (!b || !w || !b->has_gather_point) return;
  KVO_Static_Object* target = b->gather_target_id != -1 ? w->get_object(b->gather_target_id) : nullptr;
  const bool target_gone = b->gather_target_id != -1 && !target;
  if (target == owner) {
    const int32_t held = owner->get_contained_count();
    const int32_t capacity = owner->master ? owner->master->garrison_capacity : 0;
    if (held < GATHER_GARRISON_LIMIT || held < capacity) {
      made->enter_object(owner, 1);
      return;
    }
    // A full building sends the new object out to the gathering position instead.
    target = nullptr;
  }
  if (target_gone && b->gather_target_value >= 0) {
    // The gathering place is gone: a Gaia object of its kind within 3 tiles stands in.
    KVO_Player* gaia = w->players.empty() ? nullptr : w->players[0].get();
    KVO_Object_List* lists[] = {gaia ? gaia->objects.get() : nullptr, gaia ? gaia->sleeping_objects.get() : nullptr};
    for (KVO_Object_List* list : lists) {
      if (!list) continue;
      KVO_Static_Object* near = list->find_nearest_reachable(b->gather_target_value, b->gather_target_value, b->gather_x,
                                                                b->gather_y, 0, 0, made);
      if (near && std::fabs(near->x - b->gather_x) <= GAIA_SEARCH_TILES &&
          std::fabs(near->y - b->gather_y) <= GAIA_SEARCH_TILES) {
        target = near;
        break;
      }
    }
  }
  made->set_command_flag(1);
  if (target && target->master && target->master->type_code == 80 && made->master) {
    auto* am = dynamic_cast<KVO_Master_Action_Object*>(made->master);
    KVO_Task_List* tasks = am ? am->task_list : nullptr;
    if (tasks && tasks->find_task_for_target(made, made->master, target, target->x, target->y, target->z, -1, 3)) {
      if (auto* doer = dynamic_cast<KVO_Action_Object*>(made)) {
        doer->do_task(target, b->gather_x, b->gather_y, 0, 0, 0, 3);
        return;
      }
    }
  }
  made->act_on_target(target, b->gather_x, b->gather_y, 0);
}

int VORSK_Action_Produce::stop() {
  if (state == STATE_WORK || state == STATE_DELAY) {
    undo_reservation();
    state = STATE_DONE;
    if (!prepaid())
      if (VORSK_Player* p = game_player(owner)) p->add_master_cost(prototype_id, 1);
    raise_game_event(*this, GAME_EVENT_TRAINING_CANCELLED, prototype_id);
    notify_owner(NOTICE_FAILED, ACTIVITY_PRODUCE, 0, 0);
  }
  state = STATE_DONE;
  return 1;
}

void VORSK_Action_Produce::get_progress(int16_t& id, int16_t& percent) const {
  id = prototype_id;
  if (state == STATE_DONE || state == STATE_DELAY) {
    percent = 100;
    return;
  }
  const int16_t t = training_time();
  // A training time of 0 trains at once.
  percent = t > 0 ? int16_t(std::min(progress * 100.0f / float(t), 100.0f)) : 100;
}
