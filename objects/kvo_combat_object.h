// The combat object (type code 50): the engine's fighting unit. It adds the reload, direct
// and area damage with attack and armour classes, missile launching, the player's commands
// that push actions, the players' visibility of the unit (its visibility word, the visible
// object lists) and capture on sight.
// Saved record: the action object's, then three game-layer flag bytes, reload time left
// (float), capture on sight (1), visibility mode (1), visibility kind (1), missile flags (4).
#pragma once

#include <vector>

#include "objects/kvo_action_object.h"
#include "world/kvo_visible_object_lists.h"

class KVO_Master_Combat_Object;

class KVO_Combat_Object : public KVO_Action_Object {
 public:
  KVO_Combat_Object(KVO_Master_Static_Object* m, KVO_Player* p, float x, float y, float z, int flag);
  KVO_Combat_Object(KVO_Byte_Reader& in, KVO_Game_World* world, int flag);
  ~KVO_Combat_Object() override;

  // ---- the operation table ----
  bool is_concealed_from(int32_t player) override;
  void reinitialize(KVO_Master_Static_Object* m, KVO_Player* p, float x, float y, float z) override;
  int update() override;
  void save(KVO_Byte_Writer& out) override;
  void change_master(KVO_Master_Static_Object* m) override;
  void replace_master(KVO_Master_Static_Object* m) override;
  void take_damage(int32_t count, const KVO_Attack_Entry* attacks, float multiplier,
                   KVO_Static_Object* attacker) override;
  float calculate_damage(int32_t count, const KVO_Attack_Entry* attacks, float multiplier,
                         KVO_Static_Object* attacker) override;
  bool is_reloaded() override { return !(reload_time_left > 0); }
  void stop_actions() override;
  void decrement_hold_count_by(KVO_Static_Object* holder) override;
  int enter_object(KVO_Static_Object* into, int forced) override;
  int32_t get_visibility_for(KVO_Player* p) override;
  float get_damage_factor(KVO_Static_Object*) override { return 1.0f; }
  float get_attack_reload_time() override;
  float calculate_damage_to(KVO_Static_Object* target) override;
  float get_max_range() override;
  float get_min_range() override;
  int32_t get_action_target_id() override;
  int32_t get_action_target2_id() override;
  float get_action_target_x() override;
  float get_action_target_y() override;
  float get_action_target_z() override;
  void notify(int32_t sender, int32_t recipient, int32_t code, int32_t activity, int32_t value1,
              int32_t value2) override;
  int command_attack_position(float x, float y, float z, int force) override;
  int command_attack(int32_t target_id, int force) override;
  int command_move(float x, float y, float z, float range, int force, int use_move_sprite) override;
  int command_move_to_object(int32_t target_id, float range, int force) override;
  int command_approach_object(int32_t target_id, int force) override;
  int command_gather(int32_t target_id, int force) override;
  int command_enter(int32_t target_id, int force) override;
  int command_explore(float x, float y, int force) override;
  int command_unload(float x, float y, float z) override;
  int command_unload_at(float x, float y, float z) override;
  int stop() override;
  int reset_sprite() override;
  void load(KVO_Byte_Reader& in, KVO_Game_World* world) override;
  int setup(KVO_Master_Static_Object* m, KVO_Player* p, float x, float y, float z) override;

  // ---- added operations, in slot order ----
  virtual void damage_area(float x, float y, float z, KVO_Static_Object* attacker, KVO_Static_Object* excluded,
                           KVO_Static_Object* target);
  virtual bool fire_missile_at_position(float x, float y, float z, KVO_Static_Object* launcher);
  virtual void fire_missile_at_object(KVO_Static_Object* target, KVO_Static_Object* launcher);
  virtual void attack_object(KVO_Static_Object* target, KVO_Static_Object* attacker, float x, float y, float z,
                             float factor);
  virtual void get_armor_summary(int16_t& out_value, int16_t& out_shown);
  virtual void get_attack_summary(int16_t& out_value, int16_t& out_shown);
  virtual void get_range_values(float& out_range, float& out_shown);
  virtual void get_reload_values(float& out_reload, float& out_shown);
  virtual bool is_in_range(KVO_Static_Object* target, bool& out_too_close);

  void start_reload();
  KVO_Master_Combat_Object* combat_master() const;
  // A change of who sees the unit, for the visible-object lists.
  void report_visibility(uint32_t old_word, uint32_t new_word);
  // The factor of the unit's terrain-damage table for the terrain it stands on; 1 without one.
  float terrain_damage_factor();
  // A move to another tile takes the unit's visible-object entries along.
  float set_position(float x, float y, float z) override;

  // ---- fields, in the order of the design ----
  uint32_t visibility_word = 0;   // the unified visibility cell of the unit's tile
  uint8_t visibility_mode = 0;
  uint8_t visibility_kind = 0;
  int32_t missile_flags = 0;
  float reload_time_left = 0;
  uint8_t capture_on_sight = 0;
  uint8_t game_flags[3]{};
  int32_t shots_fired = 0;
  KVO_Visible_Entry_Slots visible_slots;   // the unit's entries in the players' visible-object lists

 protected:
  KVO_Combat_Object() = default;
  void clear_combat_fields();
  // Makes the missile master's object at the launch point; none without a missile master.
  KVO_Static_Object* make_missile();
  void capture_check();
};

// The combat objects whose visibility a world or player keeps up to date: each entry's word
// is the visibility cell of its tile, or for a large object (prototype radius x of 1.0 or
// more) the OR of the 2 x 2 block of cells ending at its tile; a change is reported to the
// visible-object lists and stored in the object's visibility word.
class KVO_Unit_Visibility_List {
 public:
  static constexpr int32_t GROW = 256;
  struct Entry {
    KVO_Combat_Object* object = nullptr;
    int32_t x = 0, y = 0;
    uint32_t word = 0;
  };
  void add(KVO_Combat_Object* object);
  // The last entry moves into the removed one's place.
  void remove(KVO_Combat_Object* object);
  void update();
  int32_t count() const { return int32_t(entries.size()); }
  int32_t capacity() const { return capacity_; }

  std::vector<Entry> entries;
  std::vector<uint8_t> large;   // one per entry

 private:
  int32_t capacity_ = 0;
};
