// The game layer's unit (type code 70), and the base of its buildings: costs and value
// statistics, regeneration, hit reactions (shield, retaliation, charge), volleys with spread,
// blast damage, the elevation and cover rule, garrisons that add projectiles to their
// holder, paid healing and repair, a private copy of the prototype, capture of dying
// class-21 objects by Gaia, and the order a unit resumes after it was sent into a building.
//
// Saved record: the engine combat object's, then volley fired (1), overlay shown (1), private
// prototype flag (1) [and when 1: its type code (1) and full prototype record], salvage
// (6 x 2), owner rate in ms (2), release countdown (4), freeze count (4), nested held count
// (1), unit-AI flag (4) [and when 1 the unit AI's record], remembered level (1), remembered
// target id (4), x (float), y (float), second id (4), work id (4), AI state (4), regeneration
// time (float), worker count (1), healer count (1).
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "objects/kvo_combat_object.h"

class VORSK_Master_Combat_Object;
class VORSK_Player;

class VORSK_Combat_Object : public KVO_Combat_Object {
 public:
  static constexpr uint8_t TYPE_CODE = 70;   // VORSK_OBJECT_TYPE_COMBAT

  VORSK_Combat_Object(KVO_Master_Static_Object* m, KVO_Player* p, float x, float y, float z, int flag);
  VORSK_Combat_Object(KVO_Byte_Reader& in, KVO_Game_World* world, int flag);

  // ---- the operation table, in slot order ----
  ~VORSK_Combat_Object() override;
  int update() override;
  void save(KVO_Byte_Writer& out) override;
  void set_sprite(KVO_Sprite* s) override;
  void change_owner(KVO_Player* new_owner) override;
  void set_attribute(float value, uint8_t code) override;
  void add_attribute(float value, uint8_t code) override;
  void multiply_attribute(float value, uint8_t code) override;
  void change_master(KVO_Master_Static_Object* m) override;
  void replace_master(KVO_Master_Static_Object* m) override;
  void set_state(uint8_t s) override;
  void clear_hit_points() override;
  void take_damage(int32_t count, const KVO_Attack_Entry* attacks, float multiplier,
                   KVO_Static_Object* attacker) override;
  // 1 when full afterwards, 2 when the owner cannot pay for the healing.
  bool add_hit_points(float amount) override;
  int add_hit_points_paid(float amount);
  int can_repair_fully() override;
  void on_diplomacy_changed(int32_t player, int stance) override;
  KVO_Static_Object* create_dead_object() override;
  bool has_room_for(KVO_Static_Object* entrant) override;
  // 1 when this building takes a unit of the prototype of the player into its garrison.
  int accepts_garrison(KVO_Player* player, int16_t prototype, int flag);
  int enter_object(KVO_Static_Object* into, int forced) override;
  void leave_container() override;
  void add_contained(KVO_Static_Object* unit) override;
  void remove_contained(KVO_Static_Object* unit) override;
  float get_damage_factor(KVO_Static_Object* target) override;
  float get_max_speed() override;
  int32_t get_contained_count() override;
  int increment_freeze() override;
  int decrement_freeze() override;
  int get_freeze_count() override { return freeze_count; }
  KVO_Action_List* make_action_list() override;
  void damage_area(float x, float y, float z, KVO_Static_Object* attacker, KVO_Static_Object* excluded,
                   KVO_Static_Object* target) override;
  bool fire_missile_at_position(float x, float y, float z, KVO_Static_Object* launcher) override;
  void fire_missile_at_object(KVO_Static_Object* target, KVO_Static_Object* launcher) override;
  void attack_object(KVO_Static_Object* target, KVO_Static_Object* attacker, float x, float y, float z,
                     float factor) override;
  // get_armour_values: the engine's armour summary slot.
  void get_armor_summary(int16_t& out_value, int16_t& out_shown) override;
  void load(KVO_Byte_Reader& in, KVO_Game_World* world) override;
  void remove_garrison_attack() override;
  void add_garrison_attack() override;
  void remember_work() override { remember_order(1); }
  void resume_work() override { resume_remembered_order(); }
  bool has_unit_ai() const override { return unit_ai != nullptr; }
  // An order forwarded by the owner: code, target, target player, x, y, z, range, immediate,
  // keep-current and order value, handed to the unit's AI.
  void unit_ai_order(int32_t issuer, const float* values) override;

  // ---- added operations, in slot order ----
  // The owner's delete command; a building so removed leaves no salvage pile.
  virtual void delete_by_owner();
  virtual void get_second_armour_values(int16_t& out_value, int16_t& out_shown);
  virtual void spare_operation() {}
  // Counts a cover object (class 22) on tile (tx, ty) for the walk of has_elevation_advantage.
  virtual bool test_cover_tile(int32_t tx, int32_t ty, KVO_Static_Object* target, float dx, float dy,
                               int32_t& counter, float& angle, bool& angle_known);
  virtual bool has_elevation_advantage(KVO_Static_Object* target);
  // Amounts limited to the missing hit points, paid by the paying player: 1 when full, 2 when
  // the payer cannot pay, else 0.
  virtual int repair_paid(float amount, KVO_Player* payer, int pass_on);
  // Initial fields, counts and statistics of a new object; always 1.
  int setup(KVO_Master_Static_Object* m, KVO_Player* p, float x, float y, float z) override;

  // ---- unit commands and unit-AI selection: bodies in vorsk_combat_object_commands.cpp ----
  // The target commands answer 1 when the unit now does (or already did) the job.
  int command_heal(KVO_Static_Object* target, int force) override;
  bool move_to(KVO_Static_Object* target, float x, float y, float z) override;
  bool is_listed_gather_target(int32_t prototype_id) override;
  bool keeps_resource_when_killed_by(int32_t attacker_class) override;
  bool seeks_drop_site() override;
  int command_attack(int32_t target_id, int force) override;
  int command_move(float x, float y, float z, float range, int force, int use_move_sprite) override;
  int command_approach_object(int32_t target_id, int force) override;
  int command_hunt(int32_t target_id, int force) override;
  int command_convert(int32_t target_id, int force) override;
  int command_repair(int32_t target_id, int force) override;
  int command_build(int32_t target_id, int force) override;
  int command_trade(int32_t target_id, int force) override;
  int command_enter(int32_t target_id, int sub_action) override;
  using KVO_Action_Object::do_task;
  void do_task(KVO_Static_Object* target, float x, float y, float z, int queue, int32_t value,
               int32_t task_id) override;
  void notify_unit_ai(int32_t action_type, KVO_Static_Object* target, float x, float y, float z) override;
  using KVO_Static_Object::get_action_progress;
  // The top action's progress (type, value 1, value 2, flag); 1 for the types that report one.
  virtual int get_action_progress(int16_t& out_type, int16_t& out_value1, int16_t& out_value2,
                                  uint8_t& out_flag);
  // Deletes any unit AI and makes the one of the object class.
  virtual void create_unit_ai();
  // Herding (the workers' unit AI asks for it; not in the table).
  int command_herd(int32_t target_id, int force);
  // The unit orders of the game's commands, for one unit: the type of the action made, 0 none.
  int order_repair(int32_t target_id);
  int order_convert(int32_t target_id);
  int order_task_135(int32_t target_id, int32_t mode);
  // Retraining into the prototype of the value (the stack is replaced).
  void start_type_134(int32_t value);
  // The actions these commands make directly rather than from a task (transforming,
  // deploying, the charge, retraining): null for a type no maker knows yet.
  using Direct_Action_Maker = KVO_Action* (*)(int16_t type, KVO_Static_Object* unit, KVO_Static_Object* target,
                                              float x, float y, int32_t value);
  static Direct_Action_Maker& direct_action_maker();
  // ---- end of unit commands ----

  // ---- not in the table ----
  void get_armour_values(int16_t& out_value, int16_t& out_shown) { get_armor_summary(out_value, out_shown); }
  // A private copy of the prototype, so the object can be changed alone; 1 when it has one.
  int make_private_master();
  bool get_has_private_master() const { return has_private_master != 0; }
  // Drops a private prototype: the owner's shared one with the same id becomes current.
  void drop_private_master();
  // True when the order was remembered now (an order already remembered only raises its level).
  bool remember_order(uint8_t level);
  void resume_remembered_order();
  float get_attack_per_second();
  bool is_area_clear_of_allies(KVO_Static_Object* target);
  VORSK_Master_Combat_Object* game_master() const;
  VORSK_Player* game_owner() const;
  // The prototype's total cost: the paid entries with a resource of 0 or more.
  static float total_cost(const KVO_Master_Static_Object* m);
  // The volley rule and one extra projectile of it (the target object or point).
  void fire_extra_missile(KVO_Static_Object* target, float tx, float ty, float tz, KVO_Static_Object* launcher);
  // Moves a class-21 object that would die to the nearest free tile and hands it to Gaia.
  void capture_to_gaia();
  // Releases held units of a dying or turned class-53 holder.
  void release_held_units_on_death();
  // One step of regeneration (part of update).
  void regenerate();

  // ---- fields, in the order of the design ----
  std::array<int16_t, 6> salvage{};
  int16_t owner_rate_ms = 0;
  int32_t release_countdown = 0;
  uint8_t nested_held_count = 0;
  uint8_t remembered_level = 0;
  int32_t remembered_target_id = -1;
  int32_t remembered_work_id = -1;
  int32_t remembered_ai_state = 0;
  int32_t remembered_second_id = -1;
  float remembered_x = -1.0f, remembered_y = -1.0f;
  uint8_t worker_count = 0;
  uint8_t healer_count = 0;
  uint8_t has_private_master = 0;
  float projectile_count = 0;
  uint8_t volley_fired = 0;
  uint8_t overlay_shown = 0;
  int32_t freeze_count = 0;
  uint8_t deleted_by_owner = 0;   // not saved
  float regen_elapsed = 0;

  // The private prototype, owned while has_private_master is 1 (master then points to it).
  std::unique_ptr<KVO_Master_Static_Object> private_master;

 protected:
  VORSK_Combat_Object() = default;
  void clear_game_fields();
  // The shared prototype of the owner with the same id as the current one (none when lost).
  KVO_Master_Static_Object* shared_master() const;
  void attach_overlay(uint8_t flag);
  void remove_overlay();
  // Facet steps between the facing and the direction to the other object.
  float facet_steps_to(KVO_Static_Object* other);
};

// The game layer's object factory by type code (70 units, 80 buildings; others go to the
// engine), for objects made by prototypes and for objects read from a saved game.
KVO_Static_Object* vorsk_make_object(int type_code, KVO_Master_Static_Object* m, KVO_Player* p, float x, float y,
                                     float z);
KVO_Static_Object* vorsk_load_object(uint8_t type_code, KVO_Byte_Reader& in, KVO_Game_World* world);
