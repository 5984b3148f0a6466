// Transformation: the timed work and the change of prototype.
#include "units/actions/vorsk_action_transform.h"

#include "app/core/record_io.h"
#include "objects/kvo_static_object.h"
#include "units/actions/kvo_action_list.h"
#include "units/actions/vorsk_action.h"
#include "units/actions/vorsk_action_more.h"
#include "units/actions/vorsk_master_values.h"
#include "world/kvo_game_world.h"
#include "world/kvo_player.h"

// Puts a unit to timed work and then swaps its prototype for the linked one. first_in_stack starts
// the work, update adds to the timer through advance until the training time is reached, and
// change_master then ends the unit's actions. transform_state tells the destructor whether the
// transform graphic still has to be undone.
VORSK_Action_Transform::VORSK_Action_Transform(KVO_Static_Object* u, int32_t value) : KVO_Action(u) {
  type = VORSK_ACTION_TRANSFORM;
  request_value = value;
  set_standing_order(owner, ORDER_CHANGE, ACTIVITY_CHANGE);
}

VORSK_Action_Transform::VORSK_Action_Transform(KVO_Byte_Reader& in, KVO_Static_Object* o) : KVO_Action(in, o) {
  type = VORSK_ACTION_TRANSFORM;
  request_value = in.i32();
  transform_state = in.u8();
  timer = in.f32();
  set_standing_order(owner, ORDER_CHANGE, ACTIVITY_CHANGE);
}

VORSK_Action_Transform::~VORSK_Action_Transform() {
  if (world_torn_down(*this)) return;
  restore_graphic(*this, transform_state);
  notify_owner(506, ACTIVITY_CHANGE, 0, 0);
}

void VORSK_Action_Transform::save(KVO_Byte_Writer& out) {
  KVO_Action::save(out);
  out.i32(request_value);
  out.u8(transform_state);
  out.f32(timer);
}

void VORSK_Action_Transform::begin(KVO_Action& a, uint8_t& transform_state) {
  transform_state = TRANSFORMING;
  KVO_Game_World* w = a.world();
  if (a.owner && w) a.owner->set_sprite(master_transform_graphic(a.owner->master, w->sprites));
  a.timer = 0;
}

bool VORSK_Action_Transform::advance(KVO_Action& a) {
  // A training time of 30 at a work rate of 1.5 takes 20 seconds of steps.
  a.timer += instant_work_on() ? INSTANT_WORK : action_step_seconds(a) * master_work_rate(a.owner);
  return a.timer >= master_training_time(a.owner ? a.owner->master : nullptr);
}

KVO_Master_Static_Object* VORSK_Action_Transform::next_master(const KVO_Action& a) {
  const int16_t linked = master_linked_prototype(a.owner ? a.owner->master : nullptr);
  // A missing owner gives -1 above, so the test of linked also guards the access to the owner
  // after it.
  return linked >= 0 && a.owner->owner ? a.owner->owner->get_master(linked) : nullptr;
}

void VORSK_Action_Transform::restore_graphic(KVO_Action& a, uint8_t transform_state) {
  if (transform_state == TRANSFORMING && a.owner && a.owner->hit_points > 0)
    a.owner->set_sprite(standing_graphic_of(a.owner));
}

void VORSK_Action_Transform::first_in_stack(int fresh) {
  // Entering the work puts the timer to 0, so an action that is not fresh stays out and keeps its
  // progress.
  if (fresh == 1) set_state(STATE_WORK);
}

int VORSK_Action_Transform::stop() {
  // transform_state stays TRANSFORMING, which makes the destructor give the standing graphic back.
  set_state(STATE_DONE);
  return 1;
}

void VORSK_Action_Transform::set_state(uint8_t s) {
  state = s;
  if (s == STATE_WORK) begin(*this, transform_state);
}

uint8_t VORSK_Action_Transform::update() {
  switch (state) {
    case STATE_WORK: {
      if (!advance(*this)) return ACTION_RUNNING;
      set_state(STATE_DONE);
      KVO_Master_Static_Object* next = next_master(*this);
      if (!next) return ACTION_DONE;
      // Set before change_master, because the destructor runs inside that call and must find
      // TRANSFORMED to leave the graphic alone.
      transform_state = TRANSFORMED;
      // This clears the unit's actions, this one with it: nothing of it is used afterwards.
      owner->change_master(next);
      return ACTION_DONE;
    }
    case STATE_DONE:
    case STATE_FAILED: return ACTION_DONE;
    default: return ACTION_RUNNING;
  }
}
