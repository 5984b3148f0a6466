// Placeholder replaced below.
#pragma once
class KVO_Task_List {
 public:
  virtual ~KVO_Task_List() = default;
};
