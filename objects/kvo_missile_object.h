// The missile object (type code 60): an arrow, a bolt, a stone. A combat object that a unit
// makes from its missile prototype when it fires; its missile action flies it and deals the
// hit. It may own a private copy of its prototype, so that its damage stays the launching
// unit's at the moment of firing.
// Saved record: the combat object's, then flight range (float), launcher id (4), owns-master
// byte; with a private master that master's full record (beginning with its type code).
#pragma once

#include <memory>
#include <vector>

#include "objects/kvo_combat_object.h"

class KVO_Master_Missile_Object;

// What the missile prototype's six values carry (the data names them values 1 to 6): 1 the
// flight mode (0 straight, 1 homing, 2 none, 3 instant), 2 the lead flag (the value
// technologies change), 3 the hit mode (0 the target, 1 the target and hostiles on the way,
// 2 anything), 4 the pass-through flag, 5 the minimum collision level, 6 the arc factor.
// The hit sprite is the missile prototype's dying sprite; a launcher's error factor is its
// combat value S; an object's collision level is its prototype's value L.
namespace missile_values {
uint8_t flight_mode(const KVO_Master_Static_Object* m);
uint8_t lead(const KVO_Master_Static_Object* m);
uint8_t hit_mode(const KVO_Master_Static_Object* m);
uint8_t passes_through(const KVO_Master_Static_Object* m);
uint8_t min_collision_level(const KVO_Master_Static_Object* m);
float arc_factor(const KVO_Master_Static_Object* m);
KVO_Sprite* hit_sprite(const KVO_Master_Static_Object* m);
float error_factor(const KVO_Master_Static_Object* m);
int16_t accuracy(const KVO_Master_Static_Object* m);
uint8_t collision_level(const KVO_Master_Static_Object* m);
}  // namespace missile_values

class KVO_Missile_Object : public KVO_Combat_Object {
 public:
  KVO_Missile_Object(KVO_Master_Static_Object* m, KVO_Player* p, float x, float y, float z, int flag);
  KVO_Missile_Object(KVO_Byte_Reader& in, KVO_Game_World* world, int flag);
  ~KVO_Missile_Object() override;

  void remove_from_world() override;
  void save(KVO_Byte_Writer& out) override;
  void load(KVO_Byte_Reader& in, KVO_Game_World* world) override;
  float set_altitude(float z) override;
  int setup(KVO_Master_Static_Object* m, KVO_Player* p, float x, float y, float z) override;
  void reinitialize(KVO_Master_Static_Object* m, KVO_Player* p, float x, float y, float z) override;

  void aim_at_object(KVO_Static_Object* launcher, KVO_Static_Object* target, float range, int32_t shot_count);
  void aim_at_position(KVO_Static_Object* launcher, float x, float y, float z, float range, int32_t flags,
                       KVO_Static_Object* target);
  // Moves by the launch velocity; true when it has come down to the ground.
  bool step_flight();
  // The objects the way from here to (x, y) at altitude z crosses; empty for a missile
  // prototype without radii.
  std::vector<KVO_Static_Object*> find_hit_objects(KVO_Static_Object* target, float x, float z, float y);
  void take_launcher_master(KVO_Static_Object* launcher);

  float flight_range = 0;
  uint8_t free_flight = 1;
  int32_t launcher_id = -1;
  uint8_t owns_master = 0;

 private:
  void give_back_master();
  std::unique_ptr<KVO_Master_Static_Object> private_master;
};
