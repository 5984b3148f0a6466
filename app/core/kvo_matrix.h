// 3x3 rotation matrix stored as three rows of four floats (the fourth is 0); it multiplies
// column vectors: result = M x v.
#pragma once

#include "app/core/kvo_vector.h"

struct KVO_Matrix {
  float m[3][4];

  void set_identity();
  // Right-handed rotation by angle (radians) about the unit axis.
  void set_rotation(float angle, const KVO_Vector& axis);
  KVO_Vector& transform(KVO_Vector& result, const KVO_Vector& v) const;
};
