// Placeholder replaced below.
#pragma once
class KVO_Civilization {
 public:
  virtual ~KVO_Civilization() = default;
};
