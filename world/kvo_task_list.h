// Tasks: what a unit prototype does to a kind of target, with its resources, work values,
// graphics and sounds; and the task list of one prototype, searched in stored order.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "world/world_tables.h"

class KVO_Static_Object;
class KVO_Master_Static_Object;
class KVO_Map;
class KVO_Byte_Reader;
class KVO_Byte_Writer;
class KVO_Text_Scanner;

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

  // One record after its kind; graphics and sounds go out as their own ids (-1 none).
  void read(KVO_Byte_Reader& in, const Sprite_Table& sprites, const Sound_Table& sounds);
  void write(KVO_Byte_Writer& out) const;
  // One text line of 28 fields; false when it does not read whole or names a slot outside a table.
  bool read_text(KVO_Text_Scanner& in, const Sprite_Table& sprites, const Sound_Table& sounds);
};

class KVO_Task_List {
 public:
  static constexpr int16_t MAX_TASKS = 1024;   // a list asking for more is damaged
  virtual ~KVO_Task_List() = default;

  // Slots 1-4.
  virtual KVO_Task* create_task(int16_t kind, int16_t id);
  // The task that applies to the target object (or none) or the position (x, y; -1 none).
  virtual KVO_Task* find_task_for_target(KVO_Static_Object* actor, KVO_Master_Static_Object* actor_master,
                                         KVO_Static_Object* target, float x, float y, float z, int32_t wanted,
                                         int32_t mode);
  virtual bool is_attack_task(const KVO_Task* task) const { return task && task->action_type == 7; }
  virtual bool can_do_task(const KVO_Task* task, KVO_Static_Object* actor, KVO_Static_Object* target) const;

  // Both readers first drop the tasks the list holds; false on a damaged list (a kind other
  // than 1, a count out of bounds, a short record).
  bool read(KVO_Byte_Reader& in, const Sprite_Table& sprites, const Sound_Table& sounds);
  bool read_text(KVO_Text_Scanner& in, const Sprite_Table& sprites, const Sound_Table& sounds);
  void write(KVO_Byte_Writer& out) const;

  // The map the position rule reads terrains from.
  KVO_Map* map = nullptr;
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

// The garrison bit of a unit class group, as a building's garrison class mask holds it; 0
// for classes that never garrison.
uint8_t garrison_bit(int16_t unit_class);

// The game's task list: thirteen rules of the game before the engine's.
class VORSK_Task_List : public KVO_Task_List {
 public:
  KVO_Task* find_task_for_target(KVO_Static_Object* actor, KVO_Master_Static_Object* actor_master,
                                 KVO_Static_Object* target, float x, float y, float z, int32_t wanted,
                                 int32_t mode) override;
};
