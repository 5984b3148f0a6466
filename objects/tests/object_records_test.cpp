// Saved records: every class of the default world's prototypes in a player's lists, saved
// through the compressed stream, loaded into a fresh world and saved again byte for byte;
// records that name what the world does not have; and the record the Python reader checks.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "app/core/compressed_stream.h"
#include "media/kvo_object_sprite_list.h"
#include "objects/kvo_animated_object.h"
#include "objects/vorsk_building_object.h"
#include "object_world.h"
#include "platform/files.h"
#include "testing/temp_dir.h"
#include "world/kvo_civilization.h"
#include "world/vorsk_world.h"
#include "world/world_text_report.h"

using namespace object_test;

namespace {

namespace fs = std::filesystem;

// The three lists of players 0 to 3, in that order, into one writer.
void save_lists(KVO_Game_World& w, KVO_Byte_Writer& out) {
  // Missing lists are made first, so a player without objects still writes three lists. load_lists
  // reads back the same sequence, so the order of players and lists must change in both functions
  // together.
  for (auto& p : w.players) {
    if (!p->objects) p->make_lists();
    for (KVO_Object_List* l : {p->objects.get(), p->sleeping_objects.get(), p->doppleganger_objects.get()})
      l->save(out);
  }
}
// Stops at the first list that fails, leaving the later ones unread and the rebuild pass not run.
// The world must already have as many players as the one that was saved.
bool load_lists(KVO_Game_World& w, KVO_Byte_Reader& in) {
  for (auto& p : w.players) {
    if (!p->objects) p->make_lists();
    for (KVO_Object_List* l : {p->objects.get(), p->sleeping_objects.get(), p->doppleganger_objects.get()})
      if (!l->load(in, &w)) return false;
  }
  // A separate pass, so that the rebuild starts only when the lists of all players are in and can
  // look for objects in any of them.
  for (auto& p : w.players)
    for (KVO_Object_List* l : {p->objects.get(), p->sleeping_objects.get(), p->doppleganger_objects.get()})
      l->rebuild_after_load();
  return true;
}

// An alias of the fixture, so that these tests run under a suite name of their own.
class Object_Records : public Object_World {};

TEST_F(Object_Records, ListsOfEveryClassSaveLoadAndSaveTheSameBytes) {
  testing_support::Temp_Dir dir;
  KVO_Static_Object* piece = make(0, TREE, 2.5f, 2.5f);
  piece->reserved = 21;   // the frame byte, as a cliff piece holds its picture
  KVO_Static_Object* house = make(1, HOUSE, 5.5f, 5.5f);
  house->shield = 7;
  house->add_command_group_id(42);
  house->add_command_group_id(43);
  house->formation_id = 9;
  KVO_Static_Object* a = make(1, ANIMAL, 3.25f, 4.75f);
  a->facet = 3;
  a->attached_sprites->add_sprite(world->sprites[3].get(), 90, 2, 3, 3);
  // The cast holds because ANIMAL's prototype is a KVO_Master_Animated_Object, whose objects have
  // type code 20.
  static_cast<KVO_Animated_Object*>(a)->speed = 1.5f;
  // Set before the animal enters the house, and on this world's prototype only: the second world
  // gets its prototypes fresh from add_masters.
  master(1, HOUSE).garrison_capacity = 2;
  KVO_Static_Object* inside = make(1, ANIMAL, 1.25f, 1.75f);
  inside->enter_object(house, 0);
  make(2, RECYCLED, 7.5f, 7.5f);
  // The cell under the wall must be set before the kill. Only bit 19 is on, so player 3 has
  // explored the tile without seeing it now, while the other players have visibility 0 there.
  set_cell(9, 9, explored(3));
  make(1, WALL, 9.5f, 9.5f)->kill();   // player 3 keeps a ghost
  ASSERT_EQ(player(3).doppleganger_objects->get_count(), 1);

  const std::string first = dir.str() + "/first.sav", second = dir.str() + "/second.sav";
  int h = compressed_stream::open_write(first);
  ASSERT_GE(h, 0);
  KVO_Stream_Writer out(h);
  save_lists(*world, out);
  // The writer has to be closed before the same file is opened for reading.
  ASSERT_EQ(compressed_stream::close(h), 0);

  // A second world with the same players and prototypes.
  auto again = std::make_unique<KVO_Game_World>();
  again->map = std::make_unique<KVO_Map>(again.get());
  again->map->new_map(16, 16);
  again->map->setup_tile_lists();
  // Records name sprites by number, so the new world needs sprite 3 as well, for the one attached
  // to the animal.
  for (int16_t i = 0; i < 4; ++i) {
    auto s = std::make_unique<KVO_Sprite>(i);
    s->facet_count = 8;
    again->sprites.push_back(std::move(s));
  }
  for (int16_t n = 0; n < 4; ++n) {
    auto p = std::make_unique<KVO_Player>(again.get(), n);
    p->attributes.assign(200, 0.0f);
    add_masters(*p);
    again->players.push_back(std::move(p));
  }
  h = compressed_stream::open_read(first);
  ASSERT_GE(h, 0);
  KVO_Stream_Reader in(h);
  ASSERT_TRUE(load_lists(*again, in));
  ASSERT_FALSE(stream_read_failed);
  compressed_stream::close(h);

  // Ids survive the trip, so each object is looked up in the new world by the id it had in the old
  // one.
  ASSERT_NE(again->get_object(piece->id), nullptr);
  EXPECT_EQ(again->get_object(piece->id)->reserved, 21) << "the frame byte comes back";
  KVO_Static_Object* loaded = again->get_object(house->id);
  ASSERT_NE(loaded, nullptr);
  EXPECT_FLOAT_EQ(loaded->shield, 7);
  EXPECT_EQ(loaded->command_group_count, 2);
  EXPECT_EQ(loaded->get_contained_count(), 1);
  EXPECT_NE(loaded->tile, nullptr);
  // The container must be the new world's house; a pointer or copy from the first world would not
  // compare equal.
  EXPECT_EQ(again->get_object(inside->id)->container, loaded);
  KVO_Static_Object* la = again->get_object(a->id);
  ASSERT_NE(la, nullptr);
  EXPECT_EQ(la->type_code, 20);
  EXPECT_FLOAT_EQ(static_cast<KVO_Animated_Object*>(la)->speed, 1.5f);
  ASSERT_NE(la->attached_sprites, nullptr);
  // The attached sprite has to resolve to the second world's own sprite object, not to the first
  // world's sprite of the same number.
  EXPECT_TRUE(la->attached_sprites->has_sprite(again->sprites[3].get()));
  EXPECT_EQ(again->players[2]->sleeping_objects->get_count(), 1);
  EXPECT_EQ(again->players[3]->doppleganger_objects->get_count(), 1);

  h = compressed_stream::open_write(second);
  KVO_Stream_Writer out2(h);
  save_lists(*again, out2);
  ASSERT_EQ(compressed_stream::close(h), 0);
  // Both worlds are saved once more without compression, because a differing byte can then be
  // traced to the object and field it belongs to.
  KVO_Memory_Writer m1, m2;
  save_lists(*world, m1);
  save_lists(*again, m2);
  // Equal sizes are required first, since the loop below indexes both buffers with one counter.
  ASSERT_EQ(m1.bytes.size(), m2.bytes.size());
  for (size_t i = 0; i < m1.bytes.size(); ++i) {
    if (m1.bytes[i] == m2.bytes[i]) continue;
    size_t at = 0;
    for (auto& p : world->players)
      for (KVO_Object_List* l : {p->objects.get(), p->sleeping_objects.get(), p->doppleganger_objects.get()}) {
        // Each list has two 32-bit values before its records, 8 bytes, and one byte after them,
        // which is added below once the records are passed.
        at += 8;
        for (int32_t k = 0; k < l->get_count(); ++k) {
          KVO_Memory_Writer one;
          // Records differ in length, so each object is saved alone to learn its size. The very
          // first record starts at 8, so a difference at byte 12 there is reported as field byte
          // 4, the low byte of the sprite number.
          l->at(k)->save(one);
          if (i < at + one.bytes.size()) FAIL() << "object " << l->at(k)->id << " of player " << p->player_number << " field byte " << i - at;
          at += one.bytes.size();
        }
        at += 1;
      }
  }
  // Last, the two compressed files are compared as they lie on disk, read in binary mode so that
  // no byte is translated.
  std::ifstream f1(first, std::ios::binary), f2(second, std::ios::binary);
  const std::string b1{std::istreambuf_iterator<char>(f1), {}}, b2{std::istreambuf_iterator<char>(f2), {}};
  EXPECT_EQ(b1, b2);
}

TEST_F(Object_Records, APendingRestReloadsAsSavedAndRestsAtItsNextUpdateUnlessWoken) {
  for (const bool woken : {false, true}) {
    SCOPED_TRACE(woken ? "woken after the load" : "left alone");
    KVO_Static_Object* r = make(2, RECYCLED, 7.5f, 7.5f);
    // Woken first, so that the next call is a fresh request to rest; such a request only takes
    // effect in the list's update.
    r->set_asleep(0);
    r->set_asleep(1);   // asleep_pending 1 and asleep 1, still in the active list
    KVO_Memory_Writer out;
    player(2).objects->save(out);
    // The original goes before its record is loaded into the same world, so the count of 1 below
    // can only be the loaded object. r is not used after this.
    player(2).objects->delete_all();
    KVO_Memory_Reader in(out.bytes.data(), out.bytes.size());
    ASSERT_TRUE(player(2).objects->load(in, world.get()));
    ASSERT_EQ(player(2).objects->get_count(), 1);
    KVO_Static_Object* loaded = player(2).objects->at(0);
    EXPECT_EQ(loaded->asleep_pending, 1);
    EXPECT_EQ(loaded->asleep, 1) << "both flags as saved, the object in the active list";
    KVO_Memory_Writer again;
    player(2).objects->save(again);
    EXPECT_EQ(again.bytes, out.bytes) << "saved again, the same bytes";
    // A wake before the next update cancels the rest, as it does in the game that was saved.
    if (woken) loaded->set_asleep(0);
    // The update carries out a pending rest by moving the object to the sleeping list. The object
    // itself stays the same, so loaded is still read below.
    player(2).objects->update();
    EXPECT_EQ(player(2).objects->get_count(), woken ? 1 : 0);
    EXPECT_EQ(player(2).sleeping_objects->get_count(), woken ? 0 : 1);
    EXPECT_EQ(loaded->asleep, woken ? 0 : 1);
    // Both lists are emptied, because the second round counts from zero again.
    player(2).objects->delete_all();
    player(2).sleeping_objects->delete_all();
  }
}

// One good record is damaged in one field at a time. Each load must fail and leave the list, the
// player's sleeping list and the id lookup as they were.
TEST_F(Object_Records, RecordsNamingWhatTheWorldLacksFailTheLoad) {
  KVO_Static_Object* house = make(1, HOUSE, 5.5f, 5.5f);
  KVO_Memory_Writer out;
  house->save(out);
  struct Case {
    const char* what;
    // Offset of the damaged field from the start of the record. A change in the layout of the
    // saved record moves these offsets.
    size_t at;
    std::vector<uint8_t> bytes;
  };
  // Values are little-endian: 0xFB, 0xFF is 0xFFFB, or -5 in 16 bits, and 0, 0, 0, 0x40 is
  // 1073741824. Prototype 240 lies inside the table of 250 but its slot is empty, so it tests a
  // missing prototype rather than a range.
  const Case cases[] = {
      {"player 9", 1, {9}},
      {"prototype 240", 2, {240, 0}},
      {"prototype -5", 2, {0xFB, 0xFF}},
      {"sprite 77", 4, {77, 0}},
      {"rest flag 2", 23, {2}},
      {"pending rest flag 3", 25, {3}},
      {"id -1", 26, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"id beyond every table", 26, {0, 0, 0, 0x40}},
      {"command group count", 65, {0xFF, 0xFF, 0xFF, 0x7F}},
      {"attached sprites flag 2", out.bytes.size() - 1, {2}},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so that damage does not add up and each failure has a single
    // cause.
    std::vector<uint8_t> rec = out.bytes;
    for (size_t i = 0; i < c.bytes.size(); ++i) rec[c.at + i] = c.bytes[i];
    KVO_Memory_Writer list;
    // A list written by hand around the one record: two 32-bit values, the record, then a closing
    // byte, the same frame that KVO_Object_List saves.
    list.i32(8);
    list.i32(8);
    list.write(rec.data(), uint32_t(rec.size()));
    list.u8(0);
    KVO_Memory_Reader in(list.bytes.data(), list.bytes.size());
    KVO_Object_List l(8, 8);
    const int32_t before = world->players[1]->sleeping_objects->get_count();
    EXPECT_FALSE(l.load(in, world.get())) << c.what;
    EXPECT_EQ(l.get_count(), 0) << c.what;
    EXPECT_EQ(world->players[1]->sleeping_objects->get_count(), before) << c.what << ": nothing entered";
    // The house from which the record was taken still lives under the same id, and a failed load
    // must not displace it.
    EXPECT_EQ(world->get_object(house->id), house) << c.what;
  }
}

// The record the Python reader checks field by field (run by the reader's CTest entry).
TEST_F(Object_Records, WriteRecordForPythonReader) {
  const char* path = std::getenv("SKARN_OBJECT_RECORD_OUT");
  if (!path) GTEST_SKIP() << "run by the Python reader's test";
  // Set before the house is made, so that the object is created from a prototype that already has
  // this sprite.
  master(1, HOUSE).standing_sprite = world->sprites[2].get();
  KVO_Static_Object* house = make(1, HOUSE, 5.25f, 6.5f);
  house->hit_points = 77.5f;
  house->shield = 12;
  house->shield_clock = 0.25f;
  house->facet = 5;
  house->set_resource(3, 44.5f);
  house->hold_count = 2;
  house->damage_percent = 23;
  // Above 127 on purpose for a byte field: read as signed, 201 would come out as -55. The group id
  // -7 below tests the opposite, a field that must keep its sign.
  house->reserved = 201;
  house->ai_mark = 9;
  house->add_command_group_id(1001);
  house->add_command_group_id(-7);
  house->formation_id = 31;
  house->obstruction_handed_over = 1;
  KVO_Memory_Writer out;
  house->save(out);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.bytes.data()),
                                              std::streamsize(out.bytes.size()));
  // The values that are not assigned to the house above go into a text file beside the record, so
  // the reader can take them from there.
  std::ofstream(std::string(path) + ".txt")
      << house->id << " " << house->draw_x << " " << house->draw_y << " " << house->ground_x << " "
      << house->ground_y << " " << house->z << " " << house->colour << "\n";
}

// The default world's prototypes of every class, made, placed, stepped, saved and loaded.
class Default_World_Objects : public ::testing::Test {
 protected:
  void SetUp() override {
    // The data is opened by bare file name, so it is copied to a temporary directory that becomes
    // the current one.
    for (const auto& e : fs::directory_iterator(fs::path(SKARN_SOURCE_DIR) / "data-src" / "world"))
      fs::copy_file(e.path(), dir.path() / e.path().filename(), fs::copy_options::overwrite_existing);
    previous = platform::current_directory();
    ASSERT_TRUE(platform::set_current_directory(dir.str()));
  }
  // Leaves the temporary directory before the dir member is destroyed, as some platforms cannot
  // remove a directory that is in use as the current one.
  void TearDown() override { platform::set_current_directory(previous); }
  testing_support::Temp_Dir dir;
  std::string previous;
};

// A world of the default data with Gaia and one player holding civilisation 1's prototypes.
std::unique_ptr<VORSK_World> default_world(World_Text_Report& report) {
  auto w = std::make_unique<VORSK_World>();
  // Set before the load so that errors are collected. The world keeps a plain pointer, so the
  // report must outlive it.
  w->text_report = &report;
  if (!w->load_data_text("vk_wrld.txt") || w->civilizations.size() < 2) return nullptr;
  KVO_Civilization& civ = *w->civilizations[1];
  w->map = std::make_unique<KVO_Map>(w.get());
  w->map->new_map(32, 32);
  w->map->setup_tile_lists();
  w->step_seconds = 0.5f;
  for (int16_t n = 0; n < 2; ++n) {
    auto p = std::make_unique<KVO_Player>(w.get(), n);
    p->attributes.assign(200, 0.0f);
    // Empty slots are copied as null, so that an index into masters remains the prototype's id.
    for (auto& m : civ.prototypes) p->masters.push_back(m ? std::unique_ptr<KVO_Master_Static_Object>(m->clone()) : nullptr);
    p->make_lists();
    w->players.push_back(std::move(p));
  }
  return w;
}

TEST_F(Default_World_Objects, EveryPrototypeMakesAnObjectThatSavesAndLoads) {
  const KVO_Object_Host saved = kvo_object_host();
  kvo_object_host() = KVO_Object_Host{};
  World_Text_Report report;
  std::unique_ptr<VORSK_World> w = default_world(report);
  ASSERT_TRUE(w) << (report.errors.empty() ? "" : report.errors[0]);
  KVO_Player& p = *w->players[1];
  int made = 0;
  std::set<int> codes;
  for (size_t id = 0; id < p.masters.size(); ++id) {
    KVO_Master_Static_Object* m = p.masters[id].get();
    if (!m) continue;
    // Spreads objects over a 30 x 30 block inside the 32 x 32 map. Prototype 95 gets x = 5 + 1.5 =
    // 6.5 and y = 3 + 1.5 = 4.5; from 900 on, positions repeat.
    const float x = float(id % 30) + 1.5f, y = float(id / 30 % 30) + 1.5f;
    auto* gm = dynamic_cast<KVO_Master_Doppleganger_Object*>(m);
    // A ghost is made from an existing object, here the first in the active list, so this relies
    // on an earlier prototype having put one there.
    KVO_Static_Object* o = gm ? gm->make_ghost(&p, x, y, 0, p.objects->at(0)) : m->make_object(&p, x, y, 0);
    ASSERT_NE(o, nullptr) << "prototype " << id;
    // A building's foundation stands on its own copy of the prototype until work begins.
    const auto* b = dynamic_cast<VORSK_Building_Object*>(o);
    EXPECT_EQ(o->master->id, m->id);
    if (!b || !b->is_foundation) {
      EXPECT_EQ(o->master, m) << id;
    }
    EXPECT_NE(o->tile, nullptr) << id;
    codes.insert(o->type_code);
    ++made;
  }
  EXPECT_GT(made, 20);
  EXPECT_TRUE(codes.count(10) && codes.count(20) && codes.count(25))
      << "static, animated and ghost objects: " << ::testing::PrintToString(codes);
  // Steps the objects before saving, so that the records hold state from a running game and not
  // just freshly made objects.
  for (int step = 0; step < 3; ++step) p.objects->update();

  KVO_Memory_Writer first;
  save_lists(*w, first);
  std::unique_ptr<VORSK_World> again = default_world(report);
  ASSERT_TRUE(again);
  KVO_Memory_Reader in(first.bytes.data(), first.bytes.size());
  ASSERT_TRUE(load_lists(*again, in));
  KVO_Memory_Writer second;
  save_lists(*again, second);
  EXPECT_EQ(first.bytes, second.bytes);

  // Run everything to its end: killed objects go through 7 and 8 and leave.
  for (int32_t i = p.objects->get_count(); i-- > 0;) p.objects->at(i)->kill();
  for (int32_t i = p.sleeping_objects->get_count(); i-- > 0;) p.sleeping_objects->at(i)->kill();
  // Only the active list is updated, yet the sleeping list must be empty as well, so killed
  // sleepers have to leave it too.
  for (int step = 0; step < 4; ++step) p.objects->update();
  EXPECT_EQ(p.objects->get_count() + p.sleeping_objects->get_count(), 0);
  kvo_object_host() = saved;
}

}  // namespace
