// The arithmetic of a missile's flight, apart from the objects: the aim error of a missed
// shot, the lead on a moving target, the direction and the arc. A distance or a time of 0
// gives no direction and no arc (the shot then falls at its aim point): nothing here divides
// by zero, so no NaN reaches a position.
#pragma once

#include <cstdint>

struct Missile_Arc {
  float climb_speed = 0;   // tiles per second, upwards at launch
  float climb_accel = 0;   // tiles per second squared (negative for an arc that comes down)
};

// The arc over a three-dimensional distance D at a speed, with an arc factor g: the time
// T = D / speed x 0.5 (0 when the speed is not positive); the height h = -D g for a positive
// g and D D g for a negative one; climb_accel = 2h / T^2, climb_speed = -climb_accel T. Flat
// (both 0) for g = 0 and for T = 0.
Missile_Arc missile_arc(float distance, float speed, float arc_factor);

// The height of an arc above the straight line after t seconds.
float missile_arc_height(const Missile_Arc& arc, float t);

// The error of a missed shot: with f = d x e (d the distance in the plane to the aim point,
// e the error factor), x and y each move by r x f / 32767 - f / 2, a new random number r
// for each (drawn x first).
void missile_aim_error(float distance_in_plane, float error_factor, int32_t rx, int32_t ry, float& x, float& y);

// The direction of a displacement of length D: (dx, dy, dz) / D, or none (0, 0, 0) for D 0.
void missile_direction(float dx, float dy, float dz, float distance, float& ox, float& oy, float& oz);

// The lead on a target moving at speed s (at most 1.15) along angle a: with the lead vector
// (dx + s cos a, dy + s sin a, dz), t = D - |lead| + the missile's speed; when t exceeds half
// the missile's speed, dx and dy move by (D / t) s cos a and (D / t) s sin a. Answers whether
// they moved.
bool missile_lead(float& dx, float& dy, float dz, float distance, float target_speed, float target_angle,
                  float missile_speed);
