// Ghosts: made on death for players who explored but do not see the place, killed when seen
// again, merged, saved; and the watch lists.
#include "objects/kvo_doppleganger_object.h"

#include "object_world.h"

using namespace object_test;

namespace {

// Drives ghosts by setting who sees or has explored a tile, then killing the object on it or
// running an update. A ghost starts in state 2, reaches 7 or more once killed, and ends in the
// world's pool, from which make_ghost can take it again. The later tests cover the watch list,
// which makes ghosts for objects that still stand, and the saved record. Objects at 6.5, 6.5 lie
// on tile 6, 6, the one set_cell changes.
class Ghosts : public Object_World {
 protected:
  // A player without a ghost list counts as having none. ghost() has no such test, so check the
  // count before calling it.
  int32_t ghost_count(int n) { return player(n).doppleganger_objects ? player(n).doppleganger_objects->get_count() : 0; }
  KVO_Doppleganger_Object* ghost(int n, int32_t i) {
    return static_cast<KVO_Doppleganger_Object*>(player(n).doppleganger_objects->at(i));
  }
};

TEST_F(Ghosts, ADyingObjectLeavesGhostsWithThoseWhoCannotSeeIt) {
  KVO_Static_Object* wall = make(1, WALL, 6.5f, 6.5f);
  set_cell(6, 6, explored(3) | sees(2) | sees(1));
  // The ghost is made inside kill(), with no update in between, which is why it can still point at
  // the wall below.
  wall->kill();
  EXPECT_EQ(ghost_count(3), 1) << "player 3 explored the tile but does not see it";
  EXPECT_EQ(ghost_count(2), 0) << "player 2 sees it";
  EXPECT_EQ(ghost_count(1), 0);
  KVO_Doppleganger_Object* g = ghost(3, 0);
  EXPECT_EQ(g->type_code, 25);
  EXPECT_EQ(g->ghost, 1);
  EXPECT_EQ(g->owner, &player(3));
  EXPECT_FLOAT_EQ(g->x, 6.5f);
  EXPECT_EQ(g->source, wall) << "made while the wall still stood";
  EXPECT_EQ(g->source_master, &master(1, WALL));
  EXPECT_EQ(g->source_owner_number, 1);
  EXPECT_EQ(g->state, 2);
  // The first update finds the source dead and clears both the pointer and the id, so the ghost
  // does not hold on to an object that is going away.
  g->update();
  EXPECT_EQ(g->source, nullptr) << "the dead source is let go";
  EXPECT_EQ(g->source_id, -1);
}

TEST_F(Ghosts, AGhostSeenAgainDiesInThatUpdate) {
  KVO_Static_Object* wall = make(1, WALL, 6.5f, 6.5f);
  set_cell(6, 6, explored(3));
  wall->kill();
  ASSERT_EQ(ghost_count(3), 1);
  KVO_Doppleganger_Object* g = ghost(3, 0);
  // An update with the tile unchanged must leave the ghost alone; only the change to seen below
  // ends it.
  g->update();
  EXPECT_EQ(g->state, 2) << "nothing changed";
  set_cell(6, 6, sees(3));
  g->update();
  EXPECT_GE(g->state, 7) << "seen again: killed";
  // Steps until the ghost list lets it go: the ghost master recycles it.
  player(3).doppleganger_objects->update();
  // One list update is not relied on to take a killed ghost through its last states, so a second
  // follows before the count is read.
  player(3).doppleganger_objects->update();
  EXPECT_EQ(ghost_count(3), 0);
  EXPECT_EQ(world->pooled_count(25), 1u);
}

TEST_F(Ghosts, AReusedGhostMergesWithTheOldOnes) {
  KVO_Static_Object* house = make(1, HOUSE, 6.5f, 6.5f);
  auto* gm = static_cast<KVO_Master_Doppleganger_Object*>(&master(3, GHOST));
  auto* older = static_cast<KVO_Doppleganger_Object*>(gm->make_ghost(&player(3), 6.5f, 6.5f, 0, house));
  auto* other = static_cast<KVO_Doppleganger_Object*>(
      static_cast<KVO_Master_Doppleganger_Object*>(&master(2, GHOST))->make_ghost(&player(2), 6.5f, 6.5f, 0, house));
  ASSERT_TRUE(older && other);
  EXPECT_EQ(older->source, house);
  EXPECT_EQ(older->source_id, house->id);
  // A parked ghost reused for the same source.
  auto* parked = new KVO_Doppleganger_Object(&master(3, GHOST), &player(3), 1.5f, 1.5f, 0, 1, house);
  // Takes a ghost through its whole end by hand: killed, then updated until the answer is 2, and
  // only then removed, which parks it for the make_ghost call below to return.
  parked->kill();
  parked->update();
  parked->update();
  ASSERT_EQ(parked->update(), 2);
  parked->remove_from_world();
  auto* reused = static_cast<KVO_Doppleganger_Object*>(gm->make_ghost(&player(3), 6.5f, 6.5f, 0, house));
  EXPECT_EQ(reused, parked);
  EXPECT_GE(older->state, 7) << "the same player's older ghost goes";
  // Bit n stands for player n. Player 3's ghost gets bit 2 (value 4) and player 2's gets bit 3
  // (value 8), so neither sees the other's ghost of the same house.
  EXPECT_NE(reused->hidden_from & (1u << 2), 0u);
  EXPECT_NE(other->hidden_from & (1u << 3), 0u);
}

TEST_F(Ghosts, TheWatchListGrowsByThirty) {
  KVO_Doppleganger_Visibility_List list(&player(1), 100);
  std::vector<KVO_Static_Object*> objects;
  for (int i = 0; i < 101; ++i) objects.push_back(make(1, TREE, 1.5f, 1.5f));
  // Filling the list to exactly its capacity must not grow it; the 101st object does, from 100 to
  // 130.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(list.add(objects[size_t(i)], &cells[0]), 1);
  EXPECT_EQ(list.capacity, 100);
  EXPECT_EQ(list.add(objects[100], &cells[0]), 1);
  EXPECT_EQ(list.capacity, 130);
  EXPECT_EQ(list.add(objects[100], &cells[0]), 0) << "no duplicates";
  EXPECT_EQ(list.add(make(2, TREE, 1.5f, 1.5f), &cells[0]), 0) << "only the player's own objects";
  // The list holds 101 entries here. Removal moves the last one into the freed slot, so order is
  // not kept and an index held across a removal may name another object.
  EXPECT_EQ(list.remove(objects[0]), 1);
  EXPECT_EQ(list.count, 100);
  EXPECT_EQ(list.entries[0].object, objects[100]) << "the last entry fills the hole";
}

TEST_F(Ghosts, WatchedObjectsLeaveGhostsWhenSightIsLost) {
  master(1, HOUSE).ghost_mode = 2;
  KVO_Static_Object* house = make(1, HOUSE, 6.5f, 6.5f);
  KVO_Doppleganger_Visibility_List list(&player(1), 100);
  set_cell(6, 6, sees(1) | sees(2));
  // Cells are stored row by row, 16 to a row, so tile 6, 6 is at 102. The list is given the cell's
  // address and so notices later set_cell calls. Player 2 must see the tile at this point, or
  // there would be no sight to lose.
  list.add(house, &cells[size_t(6 * 16 + 6)]);
  set_cell(6, 6, sees(1) | explored(2));
  list.update();
  EXPECT_EQ(ghost_count(2), 1);
  EXPECT_EQ(ghost(2, 0)->source, house);
  list.update();
  EXPECT_EQ(ghost_count(2), 1) << "nothing changed since";
}

TEST_F(Ghosts, GhostRecordsKeepTheirOddFieldAndTheSourceOwner) {
  KVO_Static_Object* wall = make(1, WALL, 6.5f, 6.5f);
  set_cell(6, 6, explored(3));
  wall->kill();
  KVO_Doppleganger_Object* g = ghost(3, 0);
  // Lets the dead wall go first, so that the record has to name the source by its owner instead of
  // by an object.
  g->update();
  g->minimap_colour = 7;
  g->footprint_kind = 0;
  KVO_Memory_Writer out;
  g->save(out);
  // The ghost's own fields follow the animated record: source (-1 - owner number) first.
  const size_t tail = 4 + 1 + 4 + 4 + 4 + 4 + 1;
  ASSERT_GT(out.bytes.size(), tail);
  const uint8_t* p = out.bytes.data() + out.bytes.size() - tail;
  // The number is stored low byte first. Owner 1 becomes -1 - 1 = -2, and the negative sign marks
  // it as an owner.
  EXPECT_EQ(int32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24), -1 - 1);
  EXPECT_EQ(p[5], 7) << "the four bytes begin with the colour";
  // The update left source_id at -1, so this byte is 0xFF. It is the last of the four bytes that
  // start with the colour at p[5].
  EXPECT_EQ(p[8], uint8_t(g->source_id & 0xFF));

  // Skips the type code byte, which the loading constructor expects to have been read already.
  KVO_Memory_Reader in(out.bytes.data() + 1, out.bytes.size() - 1);
  // The original leaves both the list and the world before its copy is loaded from the same
  // record. Neither call frees it, so the test deletes it at the end.
  player(3).doppleganger_objects->remove(g, -1);
  world->remove_object(g->id);
  auto* loaded = new KVO_Doppleganger_Object(in, world.get(), 1);
  ASSERT_TRUE(in.ok());
  // The owner and master are checked only after this call. The stored -2 turns back into player 1,
  // while source stays null because no object was named.
  loaded->rebuild_after_load();
  EXPECT_EQ(loaded->source, nullptr);
  EXPECT_EQ(loaded->source_owner, &player(1));
  EXPECT_EQ(loaded->source_master, &master(1, WALL));
  EXPECT_EQ(loaded->minimap_colour, 7);
  EXPECT_EQ(loaded->state, 2);
  delete g;
}

}  // namespace
