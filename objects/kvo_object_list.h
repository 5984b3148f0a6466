// The three containers of game objects: the owning array list each player keeps its active,
// resting and ghost objects in (stepped, saved, searched), the owning linked list, and the
// plain pointer list that carries an object's contents. Also the small note list of objects
// with two values that missiles hand to their actions.
//
// Saved form of an array list, little-endian: capacity (4), grow step (4), each object's
// record beginning with its type code byte, then a 0 byte.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class KVO_Static_Object;
class KVO_Game_World;
class KVO_Player;
class KVO_Byte_Reader;
class KVO_Byte_Writer;

// Makes the object of a type code from its saved record (null for an unknown code). The
// game layer's list handles its own codes and hands the others on.
KVO_Static_Object* kvo_load_object(uint8_t type_code, KVO_Byte_Reader& in, KVO_Game_World* world);
// The player whose record is being read, which loaded objects of its number belong to.
extern KVO_Player* kvo_loading_player;

class KVO_Object_List {
 public:
  static constexpr int32_t POINTER_POLL = 91;   // objects between two pointer polls

  KVO_Object_List(int32_t capacity, int32_t grow_step);
  virtual ~KVO_Object_List();
  KVO_Object_List(const KVO_Object_List&) = delete;
  KVO_Object_List& operator=(const KVO_Object_List&) = delete;

  // The load factory.
  virtual KVO_Static_Object* make_loaded_object(uint8_t type_code, KVO_Byte_Reader& in, KVO_Game_World* world);

  int32_t add(KVO_Static_Object* object);
  // position -1: searched for.
  void remove(KVO_Static_Object* object, int32_t position);
  // False when the record is damaged or names a type code no class has; the list is then
  // left empty (the objects read so far are deleted).
  bool load(KVO_Byte_Reader& in, KVO_Game_World* world);
  void save(KVO_Byte_Writer& out) const;
  void rebuild_after_load();
  void update();
  void delete_all();

  KVO_Static_Object* find_by_id(int32_t id) const;
  KVO_Static_Object* find_nearest(int32_t master_id, float x, float y, int state_filter, uint8_t state,
                                  KVO_Static_Object* zone_object, int32_t excluded_id) const;
  KVO_Static_Object* find_nearest_of_class(int32_t object_class, float x, float y, int state_filter, uint8_t state,
                                           KVO_Static_Object* zone_object) const;
  KVO_Static_Object* find_nearest_reachable(int32_t master_a, int32_t master_b, float x, float y, int state_filter,
                                            uint8_t state, KVO_Static_Object* searcher) const;
  int32_t find_objects(int32_t master_id, int32_t object_class, int32_t state, int32_t x_min, int32_t y_min,
                       int32_t x_max, int32_t y_max, int32_t secondary_class, KVO_Static_Object** out,
                       int test) const;

  int32_t get_count() const { return count; }
  std::span<KVO_Static_Object* const> listed() const { return {items.data(), size_t(count)}; }
  // The saved form through the open compressed stream, for the players' records; load
  // gives false when the record is damaged.
  void save(int handle) const;
  bool load(int handle, KVO_Player* owner);
  void resolve() { rebuild_after_load(); }
  KVO_Static_Object* at(int32_t i) const { return items[size_t(i)]; }
  int32_t get_capacity() const { return capacity; }
  int32_t get_grow_step() const { return grow_step; }

  std::vector<KVO_Static_Object*> items;   // count in use, at most capacity entries
  int32_t count = 0;
  int32_t capacity = 0;
  int32_t grow_step = 0;
  uint8_t destroying = 0;
};

// A doubly linked owning list; new nodes go to the front.
class KVO_Object_Linked_List {
 public:
  struct Node {
    KVO_Static_Object* object = nullptr;
    Node* next = nullptr;
    Node* prev = nullptr;
  };
  KVO_Object_Linked_List() = default;
  virtual ~KVO_Object_Linked_List();
  KVO_Object_Linked_List(const KVO_Object_Linked_List&) = delete;
  KVO_Object_Linked_List& operator=(const KVO_Object_Linked_List&) = delete;

  virtual KVO_Static_Object* make_loaded_object(uint8_t type_code, KVO_Byte_Reader& in, KVO_Game_World* world);
  void delete_all();
  void clear();
  Node* add(KVO_Static_Object* object);
  void remove(KVO_Static_Object* object, Node* node);
  KVO_Static_Object* find_by_id(int32_t id) const;

  Node* head = nullptr;
  int16_t count = 0;
  Node* cursor = nullptr;
};

// A plain growable array of objects it does not own (an object's contents).
class KVO_Object_Pointer_List {
 public:
  KVO_Object_Pointer_List(int32_t capacity, int32_t grow_step);
  void add(KVO_Static_Object* object);
  void remove(KVO_Static_Object* object);
  int32_t find_objects(int32_t master_id, int32_t object_class, int32_t state, int32_t x_min, int32_t y_min,
                       int32_t x_max, int32_t y_max, int32_t secondary_class, KVO_Static_Object** out) const;

  std::vector<KVO_Static_Object*> items;
  int32_t count = 0;
  int32_t capacity = 0;
  int32_t grow_step = 0;
  uint8_t destroying = 0;
};

// Objects with two values and a byte, newest first.
class KVO_Object_Note_List {
 public:
  struct Note {
    KVO_Static_Object* object = nullptr;
    int32_t value_1 = 0, value_2 = 0;
    uint8_t flag = 0;
  };
  void add(KVO_Static_Object* object, int32_t v1, int32_t v2, uint8_t flag) {
    notes.insert(notes.begin(), Note{object, v1, v2, flag});
  }
  void clear() { notes.clear(); }
  std::vector<Note> notes;
};
