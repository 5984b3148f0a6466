// A player's array list of objects. It owns what it lists: objects still listed when the
// list goes are deleted with it.
//
// Until the object classes arrive, its saved record holds the fields the world and the
// players read of each object, little-endian: count (int32); per object its type code (8),
// id (32), prototype id (16), x, y, z (floats), state (8), hit points (float), selection
// group word (16), facet (8), garrison flag (8). Loading makes each a plain object and enters it
// in the owner's world.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class KVO_Player;
class KVO_Static_Object;

class KVO_Object_List {
 public:
  KVO_Object_List(int32_t capacity, int32_t grow);
  virtual ~KVO_Object_List();
  KVO_Object_List(const KVO_Object_List&) = delete;
  KVO_Object_List& operator=(const KVO_Object_List&) = delete;

  // Gives the list position.
  int32_t add(KVO_Static_Object* object);
  // Takes the object out (the position is a hint); the object is not deleted.
  void remove(KVO_Static_Object* object, int32_t position);
  // Runs every listed object's step; an object that is done leaves its owner and the world
  // and is deleted.
  void update();
  void save(int handle) const;
  // Reads the record saved by save(); the objects belong to owner. False when damaged.
  bool load(int handle, KVO_Player* owner);
  // Turns stored ids into objects once every player is loaded (nothing to do here yet).
  void resolve() {}

  // The listed object of the prototype nearest to (x, y); with x and y both -1 the first
  // match. The state filter keeps only objects in that state.
  KVO_Static_Object* find_nearest(int32_t prototype_id, float x, float y, bool state_filter, uint8_t state,
                                  const KVO_Static_Object* excluded, int32_t excluded_id) const;

  int32_t count() const { return int32_t(objects.size()); }
  KVO_Static_Object* at(int32_t i) const { return objects[size_t(i)]; }
  int32_t capacity() const { return capacity_; }
  int32_t grow_step() const { return grow_; }

  std::vector<KVO_Static_Object*> objects;

 private:
  int32_t capacity_, grow_;
};
