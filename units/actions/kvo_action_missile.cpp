// The missile action: aiming with the launcher's accuracy and lead, the flight modes and the
// arc, the hits along the way by hit mode, and the landing.
#include "units/actions/kvo_action_missile.h"

#include <algorithm>
#include <cmath>

#include "app/core/random.h"
#include "media/kvo_sprite.h"
#include "media/kvo_tile_sprite_list.h"
#include "objects/kvo_missile_object.h"
#include "units/actions/kvo_missile_flight.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_animated_object.h"
#include "world/kvo_player.h"

namespace {
// State 6 counts as neither gone nor dying, and a null object answers false, so callers need no
// test of their own.
bool gone_or_dying(const KVO_Static_Object* o) { return o && ((o->state >= 3 && o->state <= 5) || o->state >= 7); }
float master_speed(const KVO_Static_Object* o) { return (o && o->master) ? o->master->get_speed() : 0; }
int32_t class_of(const KVO_Static_Object* o) { return (o && o->master) ? o->master->unit_class : -1; }
}  // namespace

KVO_Action_Missile::KVO_Action_Missile(KVO_Static_Object* m, KVO_Static_Object* launcher, KVO_Static_Object* t,
                                       float x, float y, float z)
    : KVO_Action(m) {
  type = ACTION_MISSILE;
  target_x = x;
  target_y = y;
  target_z = z;
  hit_mode = missile_values::hit_mode(m ? m->master : nullptr);
  set_target(t);
  set_target2(launcher);
}

// The six floats must be read in the order save writes them, after the base record.
KVO_Action_Missile::KVO_Action_Missile(KVO_Byte_Reader& in, KVO_Static_Object* m) : KVO_Action(in, m) {
  type = ACTION_MISSILE;
  dir_x = in.f32();
  dir_y = in.f32();
  dir_z = in.f32();
  climb_speed = in.f32();
  climb_accel = in.f32();
  distance_left = in.f32();
  // A missed shot flies as hit mode 1; what was saved is the prototype's mode.
  hit_mode = missile_values::hit_mode(m ? m->master : nullptr);
}

void KVO_Action_Missile::save(KVO_Byte_Writer& out) {
  KVO_Action::save(out);
  for (float v : {dir_x, dir_y, dir_z, climb_speed, climb_accel, distance_left}) out.f32(v);
}

KVO_Missile_Object* KVO_Action_Missile::missile() const { return dynamic_cast<KVO_Missile_Object*>(owner); }

// A resumed missile goes straight back to flying, without a new aim or launch. A fresh one needs a
// target, or a point with neither x nor y at -1, the mark for no point: (-1, 5) without a target
// ends at once.
void KVO_Action_Missile::first_in_stack(int fresh) {
  if (!fresh) set_state(STATE_GOTO);
  else if (target || (target_x != -1.0f && target_y != -1.0f)) set_state(STATE_SEARCH);
  else set_state(STATE_DONE);
}

void KVO_Action_Missile::set_state(uint8_t s) {
  state = s;
  // STATE_SEARCH does not last: launch replaces it with STATE_GOTO or STATE_DONE before this call
  // returns.
  if (s == STATE_SEARCH) launch();
  else if (s == STATE_DONE && owner) owner->clear_hit_points();
}

// Aims at the aim point: answers the aim altitude (raised a third of the target's height).
void KVO_Action_Missile::aim() {
  KVO_Static_Object* launcher = target2;
  // Without a launcher, the missile's own prototype supplies the accuracy and the error factor.
  const KVO_Master_Static_Object* source = launcher ? launcher->master : owner->master;
  int32_t c = missile_values::accuracy(source);
  const float e = missile_values::error_factor(source);
  if (launcher && class_of(launcher) == 36 && target && target->master) {
    const int32_t tc = class_of(target);
    // The 80 replaces the launcher's accuracy, whether that was higher or lower, for targets of
    // these classes with an x radius below 1.
    if ((tc == 6 || tc == 9 || tc == 10 || tc == 18) && target->master->x_radius < 1.0f) c = 80;
  }
  // The draw is scaled to a whole percentage and the shot is true when the accuracy reaches it.
  // With accuracy 80, a draw of 26000 gives 79 and keeps the aim point; 30000 gives 91 and misses.
  if (c >= skarn_rand() * 100 / 32767) return;
  // Hit mode 0 strikes nothing but the target, so a missed shot switches to mode 1 and can hit
  // what it meets instead.
  if (hit_mode == 0) hit_mode = 1;
  const float dx = target_x - owner->x, dy = target_y - owner->y;
  const float d = std::sqrt(dx * dx + dy * dy);
  // Drawn into locals to fix the order, x before y; as call arguments they could be evaluated in
  // either order.
  const int32_t rx = skarn_rand();
  const int32_t ry = skarn_rand();
  missile_aim_error(d, e, rx, ry, target_x, target_y);
}

void KVO_Action_Missile::set_pitch_facet(float horizontal, float vertical) {
  KVO_Sprite* s = owner ? owner->sprite : nullptr;
  if (!s || s->facet_count <= 1 || (s->flags & KVO_Sprite::FLAG_PLAY_ONCE)) return;
  const float pi = 3.14159265f;
  // The angle runs from 0 for straight up to pi for straight down, with the vertical part halved.
  // With 11 facets, level flight gives 5.5, so facet 5; straight down gives about 11, which the
  // clamp brings to 10.
  int32_t f = int32_t(std::atan2(horizontal, vertical * 0.5f) * float(s->facet_count) / pi);
  f = std::max(0, std::min(int32_t(s->facet_count) - 1, f));
  owner->set_facet(uint8_t(f));
}

void KVO_Action_Missile::launch() {
  KVO_Missile_Object* m = missile();
  if (!m) {
    state = STATE_DONE;
    return;
  }
  // Must come before the displacement is taken, because a miss moves target_x and target_y.
  aim();
  // Aims a third of the way up the target: with a height of 1.5 and target_z 0, at 0.5.
  const float aim_z = target_z + (target && target->master ? target->master->height / 3.0f : 0.0f);
  float dx = target_x - m->x, dy = target_y - m->y;
  const float dz = aim_z - m->z;
  float d = std::sqrt(dx * dx + dy * dy + dz * dz);
  distance_left = d;
  const float speed = master_speed(m);
  // The lead changes dx and dy, so d is measured again. With the old length the direction would
  // not have length 1 and the missile would fly at the wrong speed.
  if (missile_values::lead(m->master) && target && target->get_speed() > 0 &&
      missile_lead(dx, dy, dz, d, target->get_speed(), target->get_angle(), speed))
    d = std::sqrt(dx * dx + dy * dy + dz * dz);
  const uint8_t mode = missile_values::flight_mode(m->master);
  if (mode == 0 || mode == 1) {
    // Modes 0 and 1 keep a direction of length 1, which update scales by the step's distance. Mode
    // 3 keeps the whole displacement and covers it in one step.
    missile_direction(dx, dy, dz, d, dir_x, dir_y, dir_z);
    // A purely vertical shot keeps its present angle, since atan2 of two zeros would turn it to 0.
    if (dx != 0 || dy != 0) m->set_angle(std::atan2(dy, dx));
    timer = 0;
  } else if (mode == 3) {
    dir_x = dx;
    dir_y = dy;
    dir_z = dz;
    if (dx != 0 || dy != 0) m->set_angle(std::atan2(dy, dx));
  }
  const Missile_Arc arc = missile_arc(d, speed, missile_values::arc_factor(m->master));
  climb_speed = arc.climb_speed;
  climb_accel = arc.climb_accel;
  set_pitch_facet(speed, dir_z + climb_speed);
  state = STATE_GOTO;
}

void KVO_Action_Missile::hit(KVO_Static_Object* object, float factor) {
  if (!object) return;
  KVO_Missile_Object* m = missile();
  auto* launcher = dynamic_cast<KVO_Combat_Object*>(target2);
  // Damage is the launcher's while it lives, and is reported as done by it.
  if (launcher) launcher->attack_object(object, m, m->x, m->y, m->z, factor);
  else if (m) m->attack_object(object, m, m->x, m->y, m->z, factor);
}

void KVO_Action_Missile::area_damage() {
  KVO_Missile_Object* m = missile();
  if (!m) return;
  auto* launcher = dynamic_cast<KVO_Combat_Object*>(target2);
  if (launcher) launcher->damage_area(m->x, m->y, m->z, m, nullptr, target);
  else m->damage_area(m->x, m->y, m->z, m, nullptr, target);
}

// Needs the owner to be a missile, which update has checked. Each object considered goes into
// touched, even when the hit rules then spare it.
void KVO_Action_Missile::handle_hits(const std::vector<KVO_Static_Object*>& hits, std::vector<int32_t>& touched) {
  KVO_Missile_Object* m = missile();
  const KVO_Master_Static_Object* mm = m->master;
  const bool through = missile_values::passes_through(mm) != 0;
  KVO_Game_World* w = world();
  for (KVO_Static_Object* o : hits) {
    if (state == STATE_DONE) break;
    // Objects touched in the previous step are passed over in this one.
    if (!o || std::find(last_hits.begin(), last_hits.end(), o->id) != last_hits.end()) continue;
    touched.push_back(o->id);
    if (hit_mode == 0) {
      if (o != target) continue;
      hit(o, 1.0f);
      if (!through) set_state(STATE_DONE);
    } else if (hit_mode == 1) {
      KVO_Player* mine = m->owner;
      const int32_t n = o->owner ? o->owner->player_number : -1;
      // Mode 1 spares objects of the missile's own player, those of allies and type code 60. An
      // object without an owner has n = -1 and skips the ally test.
      if (o->owner == mine || o->type_code == 60 || (mine && n >= 0 && mine->is_ally(n))) continue;
      const bool low = missile_values::collision_level(o->master) < missile_values::min_collision_level(mm);
      if (o == target) {
        hit(o, 1.0f);
      } else {
        if (n == 0 && o->type_code > 15) continue;
        // An object below the missile's minimum collision level is flown over, unless it is the
        // target, which is handled above.
        if (low) continue;
        hit(o, 0.5f);
      }
      if (!through) {
        set_state(STATE_DONE);
      } else {
        // A missile that goes on leaves its hit mark where it struck.
        if (KVO_Sprite* s = missile_values::hit_sprite(mm); s && w && w->tile_sprites)
          w->tile_sprites->add_sprite(s, m->x, m->y, m->z, m->facet, 0, -1);
        // A target below the minimum collision level ends even a missile that passes through.
        if (o == target && low) set_state(STATE_DONE);
      }
    } else {
      if (o == target2) continue;
      const int32_t n = o->owner ? o->owner->player_number : -1;
      // In the remaining hit modes, touching an object of the same owner or of player 0 sets off
      // area damage instead of a direct hit.
      if (o->owner == m->owner || n == 0) area_damage();
      else hit(o, 1.0f);
      if (!through) set_state(STATE_DONE);
    }
  }
}

uint8_t KVO_Action_Missile::update() {
  KVO_Missile_Object* m = missile();
  KVO_Game_World* w = world();
  if (!m || !w) return ACTION_DONE;
  const float dt = w->get_step_seconds();
  const float s = dt * master_speed(m);
  // The lookup by id comes first: once the object has left the world, the pointer must not be read
  // by the state test below.
  if (target_id != -1 && !w->get_object(target_id)) set_target(nullptr);
  if (gone_or_dying(target)) set_target(nullptr);
  if (target2_id != -1 && !w->get_object(target2_id)) set_target2(nullptr);
  if (gone_or_dying(target2)) {
    // The missile is given the launcher before the pointer is dropped; from then on hit and
    // area_damage work through the missile itself.
    m->take_launcher_master(target2);
    set_target2(nullptr);
  }
  // Ending takes two updates: the step that sets STATE_DONE still answers running, and the next
  // one answers done so that the stack removes the action.
  if (state == STATE_DONE) return ACTION_DONE;
  if (state != STATE_GOTO) return ACTION_RUNNING;

  const uint8_t mode = missile_values::flight_mode(m->master);
  // These are displacements for this step, in tiles, not speeds.
  float vx = 0, vy = 0, vz = 0;
  if (mode == 0) {
    vx = s * dir_x;
    vy = s * dir_y;
    vz = s * dir_z;
    timer += s;
    distance_left -= s;
    // In this mode timer adds up distance flown, not seconds. With a range of 8, a launch distance
    // of 7 and steps of 0.5, this test ends the flight at 9.5, the first step more than 2 past the
    // aim distance.
    if (timer >= m->flight_range && distance_left < -2.0f) {
      set_state(STATE_DONE);
      return ACTION_RUNNING;
    }
  } else if (mode == 1) {
    auto* cm = dynamic_cast<KVO_Master_Combat_Object*>(m->master);
    m->flight_range = cm ? cm->max_range : 0;
    if (target) {
      target_x = target->x;
      target_y = target->y;
      target_z = target->z;
      // A homing missile aims anew each step, so accuracy is rolled each time. The aim point was
      // just reset to the target's position, which keeps the errors from adding up.
      aim();
      const float dx = target_x - m->x, dy = target_y - m->y, dz = target_z - m->z;
      distance_left = std::sqrt(dx * dx + dy * dy + dz * dz);
      m->turn_towards(target);
      float ux, uy, uz;
      missile_direction(dx, dy, dz, distance_left, ux, uy, uz);
      vx = s * ux;
      vy = s * uy;
      vz = s * uz;
    } else {
      // With its target lost, the missile keeps the direction set at launch.
      vx = s * dir_x;
      vy = s * dir_y;
      vz = s * dir_z;
    }
    timer += s;
    distance_left -= s;
    if (timer >= m->flight_range) {
      set_state(STATE_DONE);
      return ACTION_RUNNING;
    }
  } else if (mode == 3) {
    vx = dir_x;
    vy = dir_y;
    vz = dir_z;
    distance_left = 0;
  }
  if (missile_values::arc_factor(m->master) != 0) {
    // Uses the mean climb speed over the step. With speed 10, acceleration -8 and dt 0.5, the
    // climb is (-2 + 10) x 0.5 = 4, and the speed then drops to 6.
    vz += (dt * climb_accel * 0.5f + climb_speed) * dt;
    climb_speed += dt * climb_accel;
  }
  m->set_launch_velocity(vx, vy, vz);
  set_pitch_facet(mode == 0 ? master_speed(m) : std::sqrt(vx * vx + vy * vy), dir_z + climb_speed);
  m->free_flight = distance_left > 0.1f ? 1 : 0;
  std::vector<KVO_Static_Object*> hits;
  // Collected for the end point of the step before step_flight runs; the damage is dealt after it.
  if (mode <= 2) hits = m->find_hit_objects(target, m->x + vx, m->z + vz, m->y + vy);
  const bool landed = m->step_flight();
  std::vector<int32_t> touched;
  if (mode <= 2) {
    handle_hits(hits, touched);
    last_hits = touched;
  } else if (mode == 3) {
    // Mode 3 strikes its target without any contact test; a null target is ignored by hit.
    hit(target, 1.0f);
    set_state(STATE_DONE);
  }
  if (landed && state != STATE_DONE) {
    // The prototype's mode is read because a miss may have changed hit_mode from 0 to 1, which
    // would wrongly apply the owner test below.
    const uint8_t prototype_mode = missile_values::hit_mode(m->master);
    if (target && target->master &&
        std::find(touched.begin(), touched.end(), target->id) == touched.end() &&
        (prototype_mode == 0 || prototype_mode == 2 || (prototype_mode == 1 && target->owner != m->owner))) {
      const float rx = m->master->x_radius + target->master->x_radius;
      const float ry = m->master->y_radius + target->master->y_radius;
      // On landing, overlapping boxes are enough: with x radii of 0.1 and 0.5, a target 0.5 away
      // in x is within reach, provided y fits too.
      if (std::fabs(m->x - target->x) < rx && std::fabs(m->y - target->y) < ry) {
        hit(target, 1.0f);
        set_state(STATE_DONE);
      }
    }
    if (state != STATE_DONE) {
      area_damage();
      set_state(STATE_DONE);
      // The kill empties the stack this action is on: nothing of the action is touched after.
      m->kill();
    }
  }
  return ACTION_RUNNING;
}
