// Placeholder replaced below.
#pragma once
class KVO_Effects {
 public:
  virtual ~KVO_Effects() = default;
};
