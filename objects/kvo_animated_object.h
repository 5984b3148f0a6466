// The animated object: a static object whose sprites always go through its attached sprite
// list, so they animate at the object's speed; it plays its dying animation out, switches
// between its two standing sprites at random, and never rests. Moving objects and ghosts
// derive from it. Saved record: the static object's, then speed (float).
#pragma once

#include "objects/kvo_static_object.h"

class KVO_Animated_Object : public KVO_Static_Object {
 public:
  KVO_Animated_Object(KVO_Master_Static_Object* m, KVO_Player* p, float x, float y, float z, int flag);
  KVO_Animated_Object(KVO_Byte_Reader& in, KVO_Game_World* world, int flag);

  void reinitialize(KVO_Master_Static_Object* m, KVO_Player* p, float x, float y, float z) override;
  int update() override;
  void save(KVO_Byte_Writer& out) override;
  void load(KVO_Byte_Reader& in, KVO_Game_World* world) override;
  float get_speed() override { return speed; }
  void decrement_hold_count() override;
  int setup(KVO_Master_Static_Object* m, KVO_Player* p, float x, float y, float z) override;

  float speed = 0;   // animations advance at the world step times this

 protected:
  KVO_Animated_Object() = default;
};
