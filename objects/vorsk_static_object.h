// The game layer's plain static object, made by the game's type-15 prototypes. It has no
// behaviour of its own and saves and loads as an engine static object (type code 10).
#pragma once

#include "objects/kvo_static_object.h"

class VORSK_Static_Object : public KVO_Static_Object {
 public:
  VORSK_Static_Object(KVO_Master_Static_Object* m, KVO_Player* p, float x, float y, float z, int flag)
      : KVO_Static_Object(m, p, x, y, z, flag) {}
  VORSK_Static_Object(KVO_Byte_Reader& in, KVO_Game_World* world, int flag) : KVO_Static_Object(in, world, flag) {}
};
