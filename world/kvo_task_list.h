// Tasks: what a unit prototype does to a kind of target, with its resources, work values,
// graphics and sounds; and the task list of one prototype, searched in stored order.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class KVO_Sprite;
class KVO_Sound;

struct KVO_Task {
  int16_t kind = 1;
  int16_t id = 0;
  uint8_t default_flag = 0;
  int16_t action_type = 0;
  int16_t target_class = 0;
  int16_t target_master = 0;
  uint8_t preferred_flag = 0;
  uint8_t second_flag = 0;
  int16_t target_terrain = -1;
  uint8_t owner_relation = 0;
  uint8_t needs_resource = 0;
  uint8_t third_flag = 0;
  int16_t resource_type = -1;
  int16_t resource_multiplier = -1;
  int16_t resource_value_3 = -1;
  int16_t resource_value_4 = -1;
  float work_value_1 = 0;
  float work_value_2 = 0;
  float work_range = 0;
  uint8_t search_again = 0;
  float work_value_3 = 0;
  int16_t value_1 = 0;
  int16_t value_2 = 0;
  KVO_Sprite* moving_sprite = nullptr;
  KVO_Sprite* working_sprite = nullptr;
  KVO_Sprite* third_sprite = nullptr;
  KVO_Sprite* carrying_sprite = nullptr;
  KVO_Sound* working_sound = nullptr;
  KVO_Sound* finishing_sound = nullptr;
};

class KVO_Task_List {
 public:
  virtual ~KVO_Task_List() = default;
  int16_t task_count() const { return int16_t(tasks.size()); }
  // The index of the first task with the default flag; -1 when none.
  int16_t default_task() const {
    for (size_t i = 0; i < tasks.size(); ++i)
      if (tasks[i]->default_flag) return int16_t(i);
    return -1;
  }
  KVO_Task* get_task(int32_t index) const {
    return (index < 0 || index >= int32_t(tasks.size())) ? nullptr : tasks[size_t(index)].get();
  }
  KVO_Task* find_task(int32_t task_id) const {
    if (task_id == -1) return nullptr;
    for (const auto& t : tasks)
      if (t->id == task_id) return t.get();
    return nullptr;
  }
  std::vector<std::unique_ptr<KVO_Task>> tasks;
};
