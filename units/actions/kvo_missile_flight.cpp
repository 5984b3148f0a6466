// The missile's aim, lead and arc.
#include "units/actions/kvo_missile_flight.h"

#include <algorithm>
#include <cmath>

// Turns distances, speeds and random draws into a missile's aim error, lead, direction and arc,
// keeping no state between calls. At launch the error and the lead come first, since they change
// the displacement from which direction and arc are worked out.
Missile_Arc missile_arc(float distance, float speed, float arc_factor) {
  Missile_Arc arc;
  if (arc_factor == 0) return arc;
  const float t = (speed > 0 ? distance / speed : 0.0f) * 0.5f;
  // A shot that takes no time (no speed, or no distance) has no arc to fly.
  if (!(t > 0) || !std::isfinite(t)) return arc;
  // With distance 10, speed 5 and factor 0.25, t is 1 and h is -2.5, giving acceleration -5 and
  // climb speed 5: the arc peaks at 2.5 after one second and is back at 0 after two.
  const float h = arc_factor > 0 ? -distance * arc_factor : distance * distance * arc_factor;
  arc.climb_accel = 2.0f * h / (t * t);
  arc.climb_speed = -arc.climb_accel * t;
  return arc;
}

float missile_arc_height(const Missile_Arc& arc, float t) {
  return arc.climb_speed * t + 0.5f * arc.climb_accel * t * t;
}

void missile_aim_error(float distance_in_plane, float error_factor, int32_t rx, int32_t ry, float& x, float& y) {
  const float f = distance_in_plane * error_factor;
  // Subtracting half of f centres the error: with distance 8 and factor 0.5, x moves between -2
  // and +2.
  x += float(rx) * f / 32767.0f - f / 2.0f;
  y += float(ry) * f / 32767.0f - f / 2.0f;
}

void missile_direction(float dx, float dy, float dz, float distance, float& ox, float& oy, float& oz) {
  if (!(distance > 0) || !std::isfinite(distance)) {
    ox = oy = oz = 0;
    return;
  }
  ox = dx / distance;
  oy = dy / distance;
  oz = dz / distance;
}

bool missile_lead(float& dx, float& dy, float dz, float distance, float target_speed, float target_angle,
                  float missile_speed) {
  const float s = std::min(target_speed, 1.15f);
  const float cx = s * std::cos(target_angle), cy = s * std::sin(target_angle);
  const float lx = dx + cx, ly = dy + cy;
  const float t = distance - std::sqrt(lx * lx + ly * ly + dz * dz) + missile_speed;
  // Rejecting a small or negative t keeps the division below from blowing up the lead.
  if (!(t > missile_speed * 0.5f) || !(t > 0)) return false;
  dx += distance / t * cx;
  dy += distance / t * cy;
  return true;
}
