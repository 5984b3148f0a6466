// Vector arithmetic in 32-bit floats.
#include "app/core/kvo_vector.h"

#include <cmath>

// Does component-wise arithmetic, cross products, and distance and angle measurements on float
// triples. A vector result is computed in full before it is stored, so the result may also be an
// operand.
KVO_Vector& KVO_Vector::add(KVO_Vector& r, const KVO_Vector& o) const {
  r = {x + o.x, y + o.y, z + o.z};
  return r;
}

KVO_Vector& KVO_Vector::subtract(KVO_Vector& r, const KVO_Vector& o) const {
  r = {x - o.x, y - o.y, z - o.z};
  return r;
}

KVO_Vector& KVO_Vector::scale(KVO_Vector& r, float f) const {
  r = {x * f, y * f, z * f};
  return r;
}

KVO_Vector& KVO_Vector::scale_into(const KVO_Vector& o, float f) {
  *this = {o.x * f, o.y * f, o.z * f};
  return *this;
}

KVO_Vector& KVO_Vector::divide(KVO_Vector& r, float d) const {
  r = {x / d, y / d, z / d};
  return r;
}

KVO_Vector& KVO_Vector::negate(KVO_Vector& r) const {
  r = {-x, -y, -z};
  return r;
}

KVO_Vector& KVO_Vector::cross(KVO_Vector& r, const KVO_Vector& o) const {
  KVO_Vector c{y * o.z - o.y * z, o.x * z - x * o.z, o.y * x - y * o.x};
  r = c;
  return r;
}

float KVO_Vector::line_distance(const KVO_Vector& a, const KVO_Vector& b, int& within) const {
  KVO_Vector d, w, from_b, neg_d, c;
  b.subtract(d, a);
  subtract(w, a);
  subtract(from_b, b);
  d.negate(neg_d);
  float dw = d.x * w.x + d.y * w.y + d.z * w.z;
  float bd = from_b.x * neg_d.x + from_b.y * neg_d.y + from_b.z * neg_d.z;
  // Tests the point against both ends of the segment. For a (0,0,0), b (4,0,0) and the point
  // (5,3,0), dw is 20 but bd is -4, so within is 0.
  within = (dw >= 0.0f && bd >= 0.0f) ? 1 : 0;
  d.cross(c, w);
  float cc = c.x * c.x + c.y * c.y + c.z * c.z;
  float dd = d.x * d.x + d.y * d.y + d.z * d.z;
  // Length of d x w over length of d: the same example gives sqrt(144 / 16) = 3.
  return std::sqrt(cc / dd);
}

float KVO_Vector::angle_between(const KVO_Vector& o) const {
  double p = static_cast<double>(x) * o.x + static_cast<double>(y) * o.y + static_cast<double>(z) * o.z;
  if (std::fabs(p) < 1e-7) return 1.5707964f;
  float pf = static_cast<float>(p);
  // Rounding can push the dot product of unit vectors just past 1 or -1, where acos would return
  // NaN.
  if (pf >= 1.0f) return 0.0f;
  if (pf <= -1.0f) return 3.1415927f;
  return std::acos(pf);
}
