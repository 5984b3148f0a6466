// The object lists: the update pass with removals, the pointer poll, the nearest-object and
// selection searches, loading, and the linked list's cursor.
#include "app/core/record_io.h"
#include "object_world.h"

using namespace object_test;

namespace {

// An object whose update answers what the test says, counting its visits.
struct Probe : KVO_Static_Object {
  // The counter is borrowed, so it must outlive the probe. Any answer other than 0 has the list's
  // update pass call remove_from_world.
  Probe(int* visits, int answer) : visits_(visits), answer_(answer) {}
  int update() override {
    ++*visits_;
    return answer_;
  }
  // Goes by the slot kept in list_slot, so both it and owner_list must be set before an update
  // that answers nonzero; the list pointer is followed unchecked.
  void remove_from_world() override { removed = true; owner_list->remove(this, list_slot); }
  int* visits_;
  int answer_;
  bool removed = false;
  KVO_Object_List* owner_list = nullptr;
};

// The probes take slots 0, 1 and 2. When b answers 1 at slot 1, c moves down from slot 2 into the
// hole, so the pass has to look at slot 1 again before going on, or c would miss its update.
TEST(Object_List, RemovalDuringTheUpdateVisitsEveryObject) {
  KVO_Object_List list(2, 2);
  int visits[3] = {};
  Probe a(&visits[0], 0), b(&visits[1], 1), c(&visits[2], 0);
  for (Probe* p : {&a, &b, &c}) {
    p->owner_list = &list;
    p->list_slot = list.add(p);
  }
  EXPECT_EQ(list.get_capacity(), 4) << "grown by its step";
  list.update();
  EXPECT_EQ(visits[0], 1);
  EXPECT_EQ(visits[1], 1);
  EXPECT_EQ(visits[2], 1) << "the last object moved into the hole and was visited";
  EXPECT_TRUE(b.removed);
  ASSERT_EQ(list.get_count(), 2);
  EXPECT_EQ(list.at(1), &c);
  EXPECT_EQ(c.list_slot, 1) << "the moved object learns its place";
  list.items.assign(size_t(list.capacity), nullptr);   // the probes are the test's
  list.count = 0;
}

TEST(Object_List, ThePointerIsPolledAfterEvery91Objects) {
  // The host is one object shared by the whole program. The hook set below captures a local
  // counter by reference, so the saved copy must be put back before the test ends or a later poll
  // would write to a dead variable.
  const KVO_Object_Host saved = kvo_object_host();
  int polls = 0;
  kvo_object_host().poll_pointer = [&] { ++polls; };
  KVO_Object_List list(8, 64);
  int visits = 0;
  std::vector<std::unique_ptr<Probe>> probes;
  for (int i = 0; i < 200; ++i) {
    probes.push_back(std::make_unique<Probe>(&visits, 0));
    list.add(probes.back().get());
  }
  list.update();
  EXPECT_EQ(visits, 200);
  // Polls fall after objects 91 and 182; the 18 left over do not reach a third.
  EXPECT_EQ(polls, 2);
  // Locals are destroyed in reverse order, so the probes go before the list does. Emptying it
  // first leaves it naming none of them.
  list.count = 0;
  kvo_object_host() = saved;
}

TEST(Object_List, StaleSlotsNeverRemoveAnotherObject) {
  KVO_Object_List list(4, 4);
  KVO_Static_Object a, b, c;
  list.add(&a);
  list.add(&b);
  list.add(&c);
  // c really sits in slot 2, while slot 0 holds a. The removal has to check that the slot holds
  // the object it was given and otherwise search for it; trusting the 0 would throw out a.
  list.remove(&c, 0);   // a loaded object's slot is 0 until it moves
  ASSERT_EQ(list.get_count(), 2);
  EXPECT_EQ(list.at(0), &a);
  EXPECT_EQ(list.at(1), &b);
  KVO_Static_Object stranger;
  // An object that was never added, with a slot outside the array, must change nothing.
  list.remove(&stranger, -1);
  EXPECT_EQ(list.get_count(), 2);
  list.count = 0;
}

class Searches : public Object_World {};

TEST_F(Searches, NearestObjects) {
  KVO_Static_Object* far = make(1, HOUSE, 10.5f, 10.5f);
  KVO_Static_Object* near = make(1, HOUSE, 3.5f, 3.5f);
  make(1, ANIMAL, 2.5f, 2.5f);
  // Houses with hit points rest, so both are searched for here; the animal is nearer still but
  // stands in the active list.
  KVO_Object_List& rest = *player(1).sleeping_objects;
  // Measured from (2, 2), the near house is 1.5 away on each axis and the far one 8.5. Far was
  // made first, so list order alone would give the wrong answer.
  EXPECT_EQ(rest.find_nearest(HOUSE, 2, 2, 0, 0, nullptr, -1), near);
  EXPECT_EQ(rest.find_nearest(HOUSE, -1, 2, 0, 0, nullptr, -1), far) << "x -1: the first match";
  EXPECT_EQ(rest.find_nearest(HOUSE, 2, 2, 0, 0, nullptr, near->id), far);
  near->set_state(0);
  EXPECT_EQ(rest.find_nearest(HOUSE, 2, 2, 1, 2, nullptr, -1), far) << "the state filter";
  EXPECT_EQ(player(1).objects->find_nearest(HOUSE, 2, 2, 1, 0, nullptr, far->id), near)
      << "the woken house is active now";
  EXPECT_EQ(player(1).objects->find_nearest(HOUSE, 2, 2, 0, 0, nullptr, near->id), nullptr)
      << "the only candidate excluded";
  EXPECT_EQ(player(1).objects->find_nearest_of_class(0, 2, 2, 0, 0, nullptr)->master->id, ANIMAL);
}

TEST_F(Searches, FindObjectsUsesTheContainersTile) {
  KVO_Static_Object* house = make(1, HOUSE, 8.5f, 8.5f);
  // Must come before enter_object, which refuses when the container has no room.
  master(1, HOUSE).garrison_capacity = 4;
  KVO_Static_Object* a = make(1, ANIMAL, 2.5f, 2.5f);
  KVO_Static_Object* b = make(1, ANIMAL, 3.5f, 2.5f);
  a->enter_object(house, 0);
  KVO_Object_List& active = *player(1).objects;
  KVO_Static_Object* out[4] = {};
  // Once inside, a has no tile of its own, yet a box of just tile (8, 8) finds it through the
  // house.
  EXPECT_EQ(active.find_objects(ANIMAL, -1, -1, 8, 8, 8, 8, -1, out, 0), 1);
  EXPECT_EQ(out[0], a);
  // The box covers a's former tile (2, 2) as well as b's (3, 2). Only b counts, since a now goes
  // by its container's place.
  EXPECT_EQ(active.find_objects(ANIMAL, -1, -1, 2, 2, 3, 3, -1, nullptr, 0), 1) << "only counted";
  // Prototype -1 and left edge -1 switch those two filters off, so both animals count wherever
  // they stand.
  EXPECT_EQ(active.find_objects(-1, 0, 2, -1, 0, 0, 0, -1, nullptr, 0), 2) << "by class and state";
  (void)b;
}

TEST_F(Searches, ListsLoadTheirCapacityAndFailOnUnknownClasses) {
  KVO_Memory_Writer w;
  w.i32(300);
  w.i32(50);
  // Capacity and grow step come first, then one class code per object; a code of 0 ends the list.
  w.u8(0);
  KVO_Memory_Reader r(w.bytes.data(), w.bytes.size());
  KVO_Object_List list(1, 1);
  EXPECT_TRUE(list.load(r, world.get()));
  EXPECT_EQ(list.get_count(), 0);
  EXPECT_EQ(list.get_capacity(), 300);
  EXPECT_EQ(list.get_grow_step(), 50);

  // A house record, then a class code no object has: the whole list fails and nothing stays.
  make(1, HOUSE, 3.5f, 3.5f);
  KVO_Memory_Writer w2;
  player(1).sleeping_objects->save(w2);
  // Strips the closing 0 so that code 99 follows directly on a complete house record. The list
  // then fails after one object has already been read.
  w2.bytes.pop_back();
  w2.u8(99);
  w2.u8(0);
  // Empties the list before loading, so that the count of 0 below shows the load dropped the house
  // it had read.
  world->players[1]->sleeping_objects->delete_all();
  KVO_Memory_Reader r2(w2.bytes.data(), w2.bytes.size());
  EXPECT_FALSE(player(1).sleeping_objects->load(r2, world.get()));
  EXPECT_EQ(player(1).sleeping_objects->get_count(), 0);
  EXPECT_FALSE(r2.ok());
}

TEST(Object_Linked_List, RemovingTheCursorMovesItOn) {
  KVO_Object_Linked_List list;
  auto* a = new KVO_Static_Object();
  auto* b = new KVO_Static_Object();
  auto* c = new KVO_Static_Object();
  a->id = 1, b->id = 2, c->id = 3;
  list.add(a);
  list.add(b);
  list.add(c);   // c, b, a
  EXPECT_EQ(list.count, 3);
  list.cursor = list.head->next;   // b
  // Adding puts objects at the head, so a follows b. A cursor left on the removed node would point
  // at freed or unlinked memory.
  list.remove(b, nullptr);
  EXPECT_EQ(list.cursor->object, a);
  EXPECT_EQ(list.count, 2);
  EXPECT_EQ(list.find_by_id(3), c);
  EXPECT_EQ(list.find_by_id(2), nullptr);
  // Removing and clearing give up only the list's nodes; the objects remain the caller's to
  // delete.
  delete b;
  list.clear();
  EXPECT_EQ(list.count, 0);
  delete a;
  delete c;
}

}  // namespace
