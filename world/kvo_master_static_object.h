// Placeholder replaced by the prototype base below.
#pragma once
#include <cstdint>
class KVO_Master_Static_Object {
 public:
  virtual ~KVO_Master_Static_Object() = default;
  uint8_t type_code = 10;
  int16_t id = 0;
  int16_t unit_class = 0;
  uint8_t recycle_flag = 0;
};
