// The object lists: the stepped, saved and searched array list, the linked list and the
// pointer list, and the load factory by type code.
#include "objects/kvo_object_list.h"

#include <algorithm>

#include "app/core/record_io.h"
#include "objects/kvo_action_object.h"
#include "objects/kvo_animated_object.h"
#include "objects/kvo_combat_object.h"
#include "objects/kvo_doppleganger_object.h"
#include "objects/kvo_missile_object.h"
#include "objects/kvo_moving_object.h"
#include "objects/kvo_object_host.h"
#include "objects/kvo_static_object.h"
#include "objects/vorsk_combat_object.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"

// Holds objects in three kinds of list and rebuilds saved ones from a byte stream. A saved list is
// a run of records closed by a zero byte; while loading, each type code read is turned into an
// object here, and the object enters its owner's list itself. The array list and the pointer list
// fill a gap with their last entry, so their order changes on removal and a loop that removes must
// look at the same slot again. The nearest searches share one scan, and the area searches share
// one selection test.
KVO_Static_Object* kvo_load_object(uint8_t type_code, KVO_Byte_Reader& in, KVO_Game_World* world) {
  switch (type_code) {
    case 10: return new KVO_Static_Object(in, world, 1);
    case 20: return new KVO_Animated_Object(in, world, 1);
    case 25: return new KVO_Doppleganger_Object(in, world, 1);
    case 30: return new KVO_Moving_Object(in, world, 1);
    case 40: return new KVO_Action_Object(in, world, 1);
    case 50: return new KVO_Combat_Object(in, world, 1);
    case 60: return new KVO_Missile_Object(in, world, 1);
    case 70:
    case 80: return vorsk_load_object(type_code, in, world);
    default: return nullptr;
  }
}

// ---- the array list ------------------------------------------------------------------------

// The storage follows the objects, not the capacity: Gaia's sleeping list is made for 16,384
// and most lists hold a few, so each new game or load cleared hundreds of kilobytes for them.
KVO_Object_List::KVO_Object_List(int32_t cap, int32_t grow) : capacity(std::max(cap, 0)), grow_step(grow) {}

// The list owns its objects: destroying it deletes them too.
KVO_Object_List::~KVO_Object_List() { delete_all(); }

KVO_Static_Object* KVO_Object_List::make_loaded_object(uint8_t code, KVO_Byte_Reader& in, KVO_Game_World* w) {
  return kvo_load_object(code, in, w);
}

// Capacity is the nominal limit and the vector's size the real storage. With a capacity of 100 the
// first add makes 16 slots and the 17th makes 32, up to the capacity. A full list raises its
// capacity by at least 1, even with a grow step of 0. The slot is returned, not written to the
// object.
int32_t KVO_Object_List::add(KVO_Static_Object* o) {
  if (count >= capacity) capacity += std::max(grow_step, 1);
  // The vector keeps the objects' places when it grows, so no remembered slot changes.
  if (size_t(count) >= items.size())
    items.resize(std::min(size_t(capacity), std::max<size_t>(16, 2 * items.size())), nullptr);
  items[size_t(count)] = o;
  return count++;
}

void KVO_Object_List::remove(KVO_Static_Object* o, int32_t position) {
  // While delete_all runs, removals are ignored, so no entry moves under its loop.
  if (destroying || !o) return;
  // A remembered slot is used only when it still holds the object (a loaded object's slot
  // is 0 until it moves), so a stale slot never removes another object.
  if (position < 0 || position >= count || items[size_t(position)] != o) {
    position = -1;
    for (int32_t i = 0; i < count; ++i)
      if (items[size_t(i)] == o) {
        position = i;
        break;
      }
    if (position < 0) return;
  }
  --count;
  // With A B C D, removing B from slot 1 moves D there and sets its list_slot to 1; slot 3 is then
  // emptied. Removing the last object moves nothing.
  if (position != count) {
    items[size_t(position)] = items[size_t(count)];
    items[size_t(position)]->list_slot = position;
  }
  items[size_t(count)] = nullptr;
}

void KVO_Object_List::delete_all() {
  destroying = 1;
  for (int32_t i = 0; i < count; ++i) {
    delete items[size_t(i)];
    items[size_t(i)] = nullptr;
  }
  destroying = 0;
  count = 0;
}

// The count is read again on each turn, so objects added during the pass are stepped in it too.
void KVO_Object_List::update() {
  KVO_Object_Host& h = kvo_object_host();
  int32_t c = 0;
  for (int32_t j = 0; j < count; ++j) {
    KVO_Static_Object* o = items[size_t(j)];
    // A held object is not stepped at all. A nonzero result from update asks for the object to
    // leave the world.
    if (!o->held_by_hand && o->update() != 0) {
      // Say slot 1 of five empties: the fifth object lands there, j drops to 0 and the loop's
      // increment returns it to 1.
      o->remove_from_world();
      // The last object moved into this place and is visited next (an object that stayed
      // listed waits for the next pass).
      if (j >= count || items[size_t(j)] != o) --j;
    }
    // Polls once per POINTER_POLL objects visited, held and removed ones included. The counter
    // starts again with each pass, so a shorter list never polls.
    if (++c > POINTER_POLL - 1) {
      c = 0;
      if (h.poll_pointer) h.poll_pointer();
    }
  }
}

// The number of objects is not written. The closing zero marks the end, so no object's record may
// begin with a zero byte.
void KVO_Object_List::save(KVO_Byte_Writer& out) const {
  out.i32(capacity);
  out.i32(grow_step);
  for (int32_t i = 0; i < count; ++i) items[size_t(i)]->save(out);
  out.u8(0);
}

namespace {
// Far beyond any game's object count; a saved capacity above it is a damaged record.
constexpr int32_t MAX_LIST_CAPACITY = 1 << 20;
}

// Success means the closing zero was reached. On any failure the list ends up empty, never half
// loaded.
bool KVO_Object_List::load(KVO_Byte_Reader& in, KVO_Game_World* w) {
  delete_all();
  const int32_t cap = in.i32();
  const int32_t grow = in.i32();
  if (!in.ok() || cap < 0 || cap > MAX_LIST_CAPACITY || grow < 0 || grow > MAX_LIST_CAPACITY) {
    in.fail();
    return false;
  }
  capacity = cap;
  grow_step = grow;
  // Storage starts from nothing and grows through add, so a large saved capacity costs no memory
  // by itself.
  items.clear();
  // The objects enter their owners' lists (this one) themselves while they load.
  for (;;) {
    const uint8_t code = in.u8();
    if (!in.ok()) break;
    if (code == 0) return true;
    KVO_Static_Object* o = make_loaded_object(code, in, w);
    if (!o) {
      // An unknown class cannot be skipped: its record length is unknown.
      in.fail();
      break;
    }
    // The object ran out of data while being built. It is deleted before the others, while
    // destroying is still 0, so that a removal made by its destructor takes effect and delete_all
    // doesn't meet it again.
    if (!in.ok()) {
      delete o;
      break;
    }
  }
  delete_all();
  return false;
}

void KVO_Object_List::save(int handle) const {
  KVO_Stream_Writer out(handle);
  save(out);
}

bool KVO_Object_List::load(int handle, KVO_Player* owner) {
  KVO_Stream_Reader in(handle);
  // A player read from a saved game is not in the world's table yet: its objects name it.
  KVO_Player* const before = kvo_loading_player;
  // Set before the first object is read, and put back to the earlier value whether or not the load
  // succeeds.
  kvo_loading_player = owner;
  const bool ok = load(in, owner ? owner->world : nullptr);
  kvo_loading_player = before;
  return ok;
}

// Load doesn't call this; the caller has to, once the objects are in.
void KVO_Object_List::rebuild_after_load() {
  for (int32_t i = 0; i < count; ++i) items[size_t(i)]->rebuild_after_load();
}

KVO_Static_Object* KVO_Object_List::find_by_id(int32_t oid) const {
  for (int32_t i = 0; i < count; ++i)
    if (items[size_t(i)]->id == oid) return items[size_t(i)];
  return nullptr;
}

namespace {
// Returns the matching object at the smallest squared distance; on a tie the earlier slot wins. A
// searcher limits the choice to objects in the zone of the search point, unless that zone is -1.
template <class Match>
KVO_Static_Object* nearest(const KVO_Object_List& list, float x, float y, KVO_Static_Object* zone_object,
                           Match match, bool reach_test = false) {
  const bool with_point = x > -1 && y > -1;
  int32_t zone = -1;
  if (with_point && zone_object) zone = zone_object->get_zone(float(int32_t(x)), float(int32_t(y)));
  KVO_Static_Object* best = nullptr;
  float best_d = 0;
  for (int32_t i = 0; i < list.count; ++i) {
    KVO_Static_Object* o = list.items[size_t(i)];
    if (!match(*o)) continue;
    // With -1 for either coordinate there is no point to measure from, so the first match is
    // returned without zone or reach tests.
    if (x == -1 || y == -1) return o;
    if (zone != -1 && zone_object->get_zone(float(int32_t(o->x)), float(int32_t(o->y))) != zone) continue;
    const float dx = o->x - x, dy = o->y - y, d = dx * dx + dy * dy;
    // Distance comes before the reach test, so the tree is asked only about objects that would
    // win. From (10, 10), one at (13, 14) scores 25 and a later one at (10, 16) scores 36 and is
    // dropped here.
    if (best && !(d < best_d)) continue;
    if (reach_test && zone_object && o->master && zone_object->master) {
      // Only what the searcher's passability tree finds a way to: not a site behind a wall.
      const int32_t r = zone_object->tree_reach(o->x, o->y, o->master->x_radius + zone_object->master->x_radius);
      // Rejected before best is changed, so a near object without a way to it can't hide a farther
      // one that has one.
      if (r != -1 && r != 0 && r != 1) continue;
    }
    {
      best = o;
      best_d = d;
    }
  }
  return best;
}
}  // namespace

// The state counts only when filter is nonzero, and an excluded_id of -1 leaves nobody out.
KVO_Static_Object* KVO_Object_List::find_nearest(int32_t master_id, float x, float y, int filter, uint8_t state,
                                                 KVO_Static_Object* zone_object, int32_t excluded_id) const {
  return nearest(*this, x, y, zone_object, [&](const KVO_Static_Object& o) {
    return o.master && o.master->id == master_id && (!filter || o.state == state) &&
           (excluded_id == -1 || o.id != excluded_id);
  });
}

KVO_Static_Object* KVO_Object_List::find_nearest_of_class(int32_t cls, float x, float y, int filter, uint8_t state,
                                                          KVO_Static_Object* zone_object) const {
  return nearest(*this, x, y, zone_object, [&](const KVO_Static_Object& o) {
    return o.master && o.master->unit_class == cls && (!filter || o.state == state);
  });
}

// Accepts either of two master ids. Given a point, it is the one search that also applies the
// reach test.
KVO_Static_Object* KVO_Object_List::find_nearest_reachable(int32_t a, int32_t b, float x, float y, int filter,
                                                           uint8_t state, KVO_Static_Object* searcher) const {
  if (x == -1 && y == -1) {
    for (int32_t i = 0; i < count; ++i) {
      const KVO_Static_Object& o = *items[size_t(i)];
      if (o.master && (o.master->id == a || o.master->id == b) && (!filter || o.state == state))
        return items[size_t(i)];
    }
    return nullptr;
  }
  return nearest(
      *this, x, y, searcher,
      [&](const KVO_Static_Object& o) {
        return o.master && (o.master->id == a || o.master->id == b) && (!filter || o.state == state);
      },
      true);
}

namespace {
// Negative arguments switch their test off. Of master_id, cls and secondary only the first one
// given is tested: with master_id 4 and cls 12, the class is not looked at.
bool selects(KVO_Static_Object& o, int32_t master_id, int32_t cls, int32_t state, int32_t x0, int32_t y0, int32_t x1,
             int32_t y1, int32_t secondary, bool container_rule) {
  if (!o.master) return false;
  if (state >= 0 && o.state != state) return false;
  if (master_id >= 0) {
    if (o.master->id != master_id) return false;
  } else if (cls >= 0) {
    if (o.master->unit_class != cls) return false;
  } else if (secondary >= 0 && o.master->selection_level != secondary) {
    return false;
  }
  if (x0 >= 0) {
    // With the container rule, an object inside another is placed where its container stands.
    const KVO_Static_Object& at = (container_rule && o.container) ? *o.container : o;
    const int32_t tx = int32_t(at.x), ty = int32_t(at.y);
    // Positions are cut to whole tiles and both edges belong to the area, so an object at 7.9 is
    // inside when x1 is 7.
    if (tx < x0 || tx > x1 || ty < y0 || ty > y1) return false;
  }
  return true;
}
}  // namespace

// Returns the number of matches. A null out only counts them; otherwise the array must have room
// for every match, as no size is passed.
int32_t KVO_Object_List::find_objects(int32_t master_id, int32_t cls, int32_t state, int32_t x0, int32_t y0,
                                      int32_t x1, int32_t y1, int32_t secondary, KVO_Static_Object** out,
                                      int test) const {
  int32_t n = 0;
  for (int32_t i = 0; i < count; ++i) {
    KVO_Static_Object* o = items[size_t(i)];
    if (!selects(*o, master_id, cls, state, x0, y0, x1, y1, secondary, true)) continue;
    // With test set, objects for which is_covered(1) gives 0 are left out.
    if (test && !o->is_covered(1)) continue;
    if (out) out[n] = o;
    ++n;
  }
  return n;
}

// ---- the linked list -------------------------------------------------------------------------

KVO_Object_Linked_List::~KVO_Object_Linked_List() { delete_all(); }

KVO_Static_Object* KVO_Object_Linked_List::make_loaded_object(uint8_t code, KVO_Byte_Reader& in,
                                                              KVO_Game_World* w) {
  return kvo_load_object(code, in, w);
}

// Deletes the objects along with their nodes, unlike clear, which frees the nodes and leaves the
// objects alive.
void KVO_Object_Linked_List::delete_all() {
  while (head) {
    Node* n = head;
    head = n->next;
    delete n->object;
    delete n;
  }
  count = 0;
  cursor = nullptr;
}

void KVO_Object_Linked_List::clear() {
  while (head) {
    Node* n = head;
    head = n->next;
    delete n;
  }
  count = 0;
  cursor = nullptr;
}

// New objects go to the front. The returned node lets remove skip its search; null means the
// allocation failed and the list is unchanged.
KVO_Object_Linked_List::Node* KVO_Object_Linked_List::add(KVO_Static_Object* o) {
  Node* n = new (std::nothrow) Node;
  if (!n) return nullptr;
  n->object = o;
  n->next = head;
  if (head) head->prev = n;
  head = n;
  ++count;
  return n;
}

void KVO_Object_Linked_List::remove(KVO_Static_Object* o, Node* n) {
  if (!head) return;
  if (!n)
    for (n = head; n && n->object != o; n = n->next) {
    }
  if (!n) return;
  // Must come before the node is freed: a walk that stands on it goes on with the next one.
  if (n == cursor) cursor = n->next;
  // A node without a predecessor is the head, so the head itself moves on.
  if (n->prev) n->prev->next = n->next;
  else head = n->next;
  if (n->next) n->next->prev = n->prev;
  delete n;
  --count;
}

KVO_Static_Object* KVO_Object_Linked_List::find_by_id(int32_t oid) const {
  for (Node* n = head; n; n = n->next)
    if (n->object && n->object->id == oid) return n->object;
  return nullptr;
}

// ---- the pointer list --------------------------------------------------------------------------

KVO_Object_Pointer_List::KVO_Object_Pointer_List(int32_t cap, int32_t grow) : capacity(std::max(cap, 0)), grow_step(grow) {
  // Unlike the array list, this one allocates its whole capacity at once, so add compares the
  // count with the capacity alone.
  items.assign(size_t(capacity), nullptr);
}

void KVO_Object_Pointer_List::add(KVO_Static_Object* o) {
  if (count >= capacity) {
    capacity += std::max(grow_step, 1);
    items.resize(size_t(capacity), nullptr);
  }
  items[size_t(count++)] = o;
}

// Takes out the first entry that holds the object and deletes nothing. No list_slot is updated, as
// the slot belongs to the array list.
void KVO_Object_Pointer_List::remove(KVO_Static_Object* o) {
  if (destroying) return;
  for (int32_t i = 0; i < count; ++i)
    if (items[size_t(i)] == o) {
      // Copy first, then clear: for the last entry the copy is onto itself and the clear still
      // empties it.
      items[size_t(i)] = items[size_t(count - 1)];
      items[size_t(--count)] = nullptr;
      return;
    }
}

// The container rule is off here, so an object inside another is judged by its own position.
int32_t KVO_Object_Pointer_List::find_objects(int32_t master_id, int32_t cls, int32_t state, int32_t x0, int32_t y0,
                                              int32_t x1, int32_t y1, int32_t secondary,
                                              KVO_Static_Object** out) const {
  int32_t n = 0;
  for (int32_t i = 0; i < count; ++i) {
    KVO_Static_Object* o = items[size_t(i)];
    if (!selects(*o, master_id, cls, state, x0, y0, x1, y1, secondary, false)) continue;
    if (out) out[n] = o;
    ++n;
  }
  return n;
}
