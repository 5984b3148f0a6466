// Three-component float vector (the same layout as XYZPoint). Operations leave their
// operands alone and write into a result vector the caller names, which they return.
#pragma once

struct KVO_Vector {
  float x, y, z;

  KVO_Vector& add(KVO_Vector& result, const KVO_Vector& other) const;
  KVO_Vector& subtract(KVO_Vector& result, const KVO_Vector& other) const;
  KVO_Vector& scale(KVO_Vector& result, float factor) const;
  // this := other x factor
  KVO_Vector& scale_into(const KVO_Vector& other, float factor);
  KVO_Vector& divide(KVO_Vector& result, float divisor) const;
  KVO_Vector& negate(KVO_Vector& result) const;
  KVO_Vector& cross(KVO_Vector& result, const KVO_Vector& other) const;
  // Distance from this point to the infinite line through a and b (which must differ);
  // within := 1 when the point's projection falls on the segment a..b, ends included.
  float line_distance(const KVO_Vector& a, const KVO_Vector& b, int& within) const;
  // Angle between two unit vectors from their dot product (not normalised here).
  float angle_between(const KVO_Vector& other) const;
};
