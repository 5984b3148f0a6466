// Rotation matrices about an axis.
#include "app/core/kvo_matrix.h"

#include <cmath>

// Fills rotation matrices and applies them to vectors. KVO_Matrix does not initialise itself, so
// one of the setters must run before transform.
void KVO_Matrix::set_identity() {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) m[r][c] = (r == c) ? 1.0f : 0.0f;
}

void KVO_Matrix::set_rotation(float angle, const KVO_Vector& a) {
  float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
  float x = a.x, y = a.y, z = a.z;
  // Axis-angle formula, valid only for a unit axis. A quarter turn about z makes m[0][1] -1 and
  // m[1][0] 1, taking (1,0,0) to (0,1,0).
  m[0][0] = x * x * t + c;
  m[0][1] = x * y * t - z * s;
  m[0][2] = x * z * t + y * s;
  m[1][0] = x * y * t + z * s;
  m[1][1] = y * y * t + c;
  m[1][2] = y * z * t - x * s;
  m[2][0] = x * z * t - y * s;
  m[2][1] = y * z * t + x * s;
  m[2][2] = z * z * t + c;
  m[0][3] = m[1][3] = m[2][3] = 0.0f;
}

KVO_Vector& KVO_Matrix::transform(KVO_Vector& r, const KVO_Vector& v) const {
  // Built apart so that r may be the same vector as v.
  KVO_Vector out{m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                 m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
  r = out;
  return r;
}
