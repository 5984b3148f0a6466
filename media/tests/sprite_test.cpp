// Sprite definitions, object sprite lists and tile sprite lists: frames and mirroring,
// the readers, frame sounds, timing arithmetic, the wheel and the saved forms.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "media/kvo_object_sprite_list.h"
#include "media/kvo_sprite.h"
#include "media/kvo_tile_sprite_list.h"

namespace {

// Checks sprites and the two kinds of sprite list against fakes instead of real sounds, maps and
// clocks. A test builds its sprites by hand or from text, sets a few fields, then calls a sprite,
// a node or a whole list and compares its state, its saved bytes or the recorded sounds.
// Sound_Recorder takes over the shared sprite services, while Owner and World answer what the
// lists ask of the game. Sounds are made-up addresses, 0x1000 + n, that serve only as identities:
// snd(0) differs from null, and none may be dereferenced. The lists get raw pointers, and the
// tests' unique_ptrs keep ownership of the sprites.
KVO_Sound* snd(int n) { return reinterpret_cast<KVO_Sound*>(uintptr_t(0x1000 + n)); }
int snd_number(const KVO_Sound* s) { return int(reinterpret_cast<uintptr_t>(s) - 0x1000); }

struct Played {
  int sound, pan, volume, key;
  bool operator==(const Played&) const = default;
};

// Replaces the process-wide sprite services for one scope. The old set is copied into saved before
// the body blanks the live one, and the destructor puts it back, so later tests do not call into a
// dead recorder. The hooks capture this, so the object must stay where it was built.
class Sound_Recorder {
 public:
  Sound_Recorder() : saved(kvo_sprite_services()) {
    auto& s = kvo_sprite_services();
    s = KVO_Sprite_Services{};
    s.play_sound = [this](KVO_Sound* x, int32_t p, int32_t v, int32_t k) { played.push_back({snd_number(x), p, v, k}); };
    s.sound_number = [](const KVO_Sound* x) { return snd_number(x); };
    // The random and clock hooks read the members at call time, so a test can move the clock after
    // construction, as the tile list's save test does between saving and loading.
    s.random = [this] { return random_value; };
    s.clock = [this] { return clock; };
  }
  ~Sound_Recorder() { kvo_sprite_services() = saved; }
  KVO_Sprite_Services saved;
  std::vector<Played> played;
  int32_t random_value = 0;
  uint32_t clock = 0;
};

// Answers with fixed values that the sound tests look for: pan 100, volume -300, and colour 3,
// which arrives as the key of a played sound. Clearing audible makes the pan and volume query
// fail, which must silence the owner's sounds.
class Owner : public KVO_Sprite_Owner {
 public:
  bool get_sound_pan_volume(int32_t& pan, int32_t& volume) override {
    pan = 100;
    volume = -300;
    return audible;
  }
  int32_t get_player_color() override { return 3; }
  void invalidate_map_area() override { ++invalidations; }
  int32_t get_terrain() override { return 0; }
  int32_t get_master_class() override { return 0; }
  int32_t get_player_number() override { return 1; }
  bool audible = true;
  int invalidations = 0;
};

// A map of width * height tiles stored row by row, with plain members a test can set as its time,
// random value, view and sound scale. Time counts in thousandths of a second. Loading code finds
// sprites by number through the sprites map, and an unknown number gives null.
class World : public KVO_Sprite_World {
 public:
  World(int w, int h) : width(w), height(h), tiles(size_t(w * h)) {}
  uint32_t world_time() override { return time; }
  int32_t step_random() override { return random; }
  int32_t map_width() override { return width; }
  int32_t map_height() override { return height; }
  KVO_Sprite_Tile* tile(int32_t c, int32_t r) override {
    // The bounds check comes before the index because a column past the edge would otherwise land
    // in the next row: on a 4-wide map, (4, 0) would be index 4, which is tile (0, 1).
    return (c >= 0 && r >= 0 && c < width && r < height) ? &tiles[size_t(r * width + c)] : nullptr;
  }
  int32_t tile_unit_w() override { return 32; }
  int32_t tile_unit_h() override { return 16; }
  float view_x() override { return vx; }
  float view_y() override { return vy; }
  float sound_scale() override { return scale; }
  int32_t display_width() override { return 800; }
  int32_t viewing_player() override { return 1; }
  KVO_Sprite* sprite(int32_t n) override {
    auto it = sprites.find(n);
    return it == sprites.end() ? nullptr : it->second;
  }
  int width, height;
  std::vector<KVO_Sprite_Tile> tiles;
  uint32_t time = 0;
  int32_t random = 0;
  float vx = 0, vy = 0, scale = 0;
  std::map<int, KVO_Sprite*> sprites;
};

std::unique_ptr<KVO_Sprite> make_sprite(int facets, int frames, int mirror) {
  auto s = std::make_unique<KVO_Sprite>(int16_t(1));
  s->facet_count = int16_t(facets);
  s->frames_per_facet = int16_t(frames);
  // Mirroring begins at a quarter plus a half of the circle: 8 facets give 2 + 4 = 6, and 16 give
  // 12. Each division rounds down, so 2 facets give 0 + 1 = 1. A start of 0 means no mirroring,
  // which is also what 1 facet gets.
  s->mirror_start = uint8_t(mirror ? facets / 4 + facets / 2 : 0);
  return s;
}

}  // namespace

// One lookup: the sprite's shape, the facet and frame asked for, then the stored frame index and
// whether it must be drawn flipped. An index is the stored facet times frames per facet plus the
// frame, so stored facet 2, frame 1 of 10 is 21.
struct Frame_Case {
  int facets, frames, mirror, facet, frame;
  int index;
  bool mirrored;
};

class Sprite_Frames : public ::testing::TestWithParam<Frame_Case> {};

TEST_P(Sprite_Frames, facets_map_to_stored_frames_and_mirroring) {
  const Frame_Case& c = GetParam();
  auto s = make_sprite(c.facets, c.frames, c.mirror);
  // Starts at -1, which no row expects, so a lookup that leaves the output untouched fails.
  int32_t index = -1;
  EXPECT_EQ(s->get_frame_index(c.facet, c.frame, index), c.mirrored);
  EXPECT_EQ(index, c.index);
}

// With 8 facets, storage starts at facet 2, and facets past 6 borrow from the other side: 7
// mirrors 5, which is stored as 5 - 2 = 3, so frame 0 is index 30. With 16 facets, 13 mirrors 11,
// stored as 11 - 4 = 7, and 7 * 4 = 28. In the name generator, info.index is the row's position,
// not the index member of the case, so the names stay unique.
INSTANTIATE_TEST_SUITE_P(Cases, Sprite_Frames,
                         ::testing::Values(Frame_Case{1, 10, 1, 0, 3, 3, false},     // one facet: no mirroring
                                           Frame_Case{8, 10, 0, 5, 2, 52, false},    // no mirroring
                                           Frame_Case{8, 10, 1, 7, 0, 30, true},     // 7 -> stored 3, flipped
                                           Frame_Case{8, 10, 1, 0, 1, 21, true},     // 0 -> stored 2, flipped
                                           Frame_Case{8, 10, 1, 4, 0, 20, false},    // 4 -> stored 2
                                           Frame_Case{8, 10, 1, 2, 5, 5, false},     // the first stored facet
                                           Frame_Case{2, 10, 1, 1, 4, 4, true},      // two facets: frames of 0
                                           Frame_Case{16, 4, 1, 13, 0, 28, true}),
                         [](const auto& info) { return "case_" + std::to_string(info.index); });  // 16: 13 -> 11 flipped

TEST(Sprite_Text, a_line_gives_every_field_and_mirroring_from_the_facet_count) {
  // The last three numbers of the first line are the count of parts, the sound and the count of
  // facet sound lines: 2, 1 and 3. Two part lines follow, then three lines of facet, frame and
  // sound. The last of those names facet 9 of a sprite with 8 facets.
  std::string line =
      " tree tree_a 5200 10 8 1 7 5 -1 1 2 1 0 1  -3 -4 5 6  1.5 0.25 2.0 9 2 1 3\n"
      " -1 0 0 -1\n 4 10 -20 3\n"
      "2 3 1\n2 5 0\n9 1 1\n";
  KVO_Text_Scanner in(line);
  KVO_Sound* sounds[3] = {snd(0), snd(1), snd(2)};
  KVO_Sprite s(in, 42, sounds, 3);
  EXPECT_EQ(s.name, "tree");
  EXPECT_EQ(s.file_name, "tree_a");
  EXPECT_EQ(s.shape_resource_id, 5200);
  EXPECT_EQ(s.frames_per_facet, 10);
  EXPECT_EQ(s.facet_count, 8);
  // The line holds only a mirror flag of 1. The start is worked out from the 8 facets as 8 / 4 + 8
  // / 2 = 6.
  EXPECT_EQ(s.mirror_start, 6);
  EXPECT_EQ(s.spare_a, 7);
  EXPECT_EQ(s.layer, 5);
  EXPECT_EQ(s.colour_table_index, -1);
  EXPECT_EQ(s.flags, KVO_Sprite::FLAG_RANDOM_FRAME | KVO_Sprite::FLAG_ANIMATED | KVO_Sprite::FLAG_PLAY_ONCE);
  EXPECT_EQ(s.hit_test_mode, 2);
  EXPECT_EQ(s.box, (std::array<int16_t, 4>{-3, -4, 5, 6}));
  EXPECT_FLOAT_EQ(s.frame_duration, 0.25f);
  EXPECT_EQ(s.spare_b, 9);
  ASSERT_EQ(s.parts.size(), 2u);
  EXPECT_EQ(s.parts[1].sprite_number, 4);
  EXPECT_EQ(s.parts[1].y_offset, -20);
  EXPECT_EQ(s.parts[1].facet_filter, 3);
  EXPECT_EQ(s.sound, snd(1));
  ASSERT_EQ(s.has_facet_sounds, 1);
  // Two lines name facet 2, so they fill its first two slots in the order read. The -1 marks the
  // slot that stays unused.
  EXPECT_EQ(s.facet_sounds[2].frames, (std::array<int16_t, 3>{3, 5, -1}));
  EXPECT_EQ(s.facet_sounds[2].sounds[0], snd(1));
  EXPECT_EQ(s.facet_sounds[2].sounds[1], snd(0));
  EXPECT_EQ(s.id, 42);
}

// The constructor cannot return an error, so the empty name is how a caller sees the failure. The
// id is still set, as it comes from the argument and not from the text.
TEST(Sprite_Text, an_unreadable_line_leaves_an_empty_sprite_with_its_slot) {
  KVO_Text_Scanner in("only two");
  KVO_Sprite s(in, 7, nullptr, 0);
  EXPECT_EQ(s.id, 7);
  EXPECT_TRUE(s.name.empty());
  EXPECT_TRUE(s.parts.empty());
}

// Saves a sprite with one part and no facet sounds, reads it back and saves it again. Comparing
// the two byte strings also covers saved fields that have no check of their own.
TEST(Sprite_Record, round_trips_and_has_no_facet_sound_bytes_without_lines) {
  Sound_Recorder rec;
  KVO_Text_Scanner in(" a b 1 2 4 0 0 3 0 0 1 1 0 0 0 0 0 0 0.0 0.1 0.0 0 1 2 0\n 5 1 2 -1\n");
  KVO_Sound* sounds[3] = {snd(0), snd(1), snd(2)};
  KVO_Sprite s(in, 3, sounds, 3);
  KVO_Memory_Writer w;
  s.save(w);
  // The fixed record is followed by 16 bytes for the one part, and by nothing for facet sounds,
  // since the count at the end of the text line is 0.
  EXPECT_EQ(w.bytes.size(), KVO_Sprite::RECORD_SIZE + 16u);
  KVO_Memory_Reader r(w.bytes.data(), w.bytes.size());
  KVO_Sprite back(r, sounds, 3, nullptr, 0);
  EXPECT_TRUE(r.ok());
  // The reader must stop exactly at the end. A byte too many or too few would shift every record
  // read after this one from the same stream.
  EXPECT_EQ(r.position(), w.bytes.size());
  EXPECT_EQ(back.name, "a");
  // The sound comes back as the same pointer because the number in the record is looked up in the
  // table handed to the reading constructor.
  EXPECT_EQ(back.sound, snd(2));
  EXPECT_EQ(back.parts[0].sprite_number, 5);
  EXPECT_EQ(back.parts[0].facet_filter, -1);
  KVO_Memory_Writer w2;
  back.save(w2);
  EXPECT_EQ(w2.bytes, w.bytes);
}

// Fifty bytes end inside the fixed record. The failure is kept in the reader, so whoever builds a
// sprite from a record has to ask r.ok() afterwards.
TEST(Sprite_Record, a_short_record_reads_as_failed) {
  std::vector<uint8_t> bytes(50, 0);
  KVO_Memory_Reader r(bytes.data(), bytes.size());
  KVO_Sprite s(r, nullptr, 0, nullptr, 0);
  EXPECT_FALSE(r.ok());
}

TEST(Sprite_Sounds, the_cycle_sound_plays_as_the_animation_leaves_frame_zero) {
  Sound_Recorder rec;
  auto s = make_sprite(1, 6, 0);
  s->sound = snd(9);
  // The first two arguments are the frame left and the frame reached. Going from 3 to 0 only
  // arrives at frame 0, so the cycle sound waits for the next change.
  s->play_frame_sounds(3, 0, 0, nullptr, 5, -10);
  EXPECT_TRUE(rec.played.empty());
  s->play_frame_sounds(0, 1, 0, nullptr, 5, -10);
  EXPECT_EQ(rec.played, (std::vector<Played>{{9, 5, -10, -1}}));
  rec.played.clear();
  // With 6 frames, going from 4 to 2 runs through 5, 0, 1 and 2. Frame 0 is entered and left
  // within one call, and the sound must not be lost.
  s->play_frame_sounds(4, 2, 0, nullptr, 5, -10);
  EXPECT_EQ(rec.played.size(), 1u) << "a wrap that does not stop on 0";
}

TEST(Sprite_Sounds, facet_sounds_follow_the_frames_passed_and_the_owner) {
  Sound_Recorder rec;
  auto s = make_sprite(2, 8, 0);
  s->has_facet_sounds = 1;
  s->facet_sounds.resize(2);
  s->facet_sounds[1].frames = {2, 6, -1};
  s->facet_sounds[1].sounds = {snd(1), snd(2), nullptr};
  // From 1 to 3 the animation passes frames 2 and 3, so the sound at 2 plays and the one at 6 does
  // not. Without an owner, facet sounds play at pan 0 and volume 0 with key -1, and the 50 and -5
  // passed in are not used.
  s->play_frame_sounds(1, 3, 1, nullptr, 50, -5);
  EXPECT_EQ(rec.played, (std::vector<Played>{{1, 0, 0, -1}}));
  rec.played.clear();
  Owner owner;
  // From 7 to 3 of 8 frames the animation wraps and passes 0 to 3, so frame 2 counts again. Pan,
  // volume and key now come from the owner.
  s->play_frame_sounds(7, 3, 1, &owner, 0, 0);
  EXPECT_EQ(rec.played, (std::vector<Played>{{1, 100, -300, 3}}));
  rec.played.clear();
  owner.audible = false;
  // From 0 to 7 both sounds fall due, so an empty record shows that the owner's refusal silences
  // them.
  s->play_frame_sounds(0, 7, 1, &owner, 0, 0);
  EXPECT_TRUE(rec.played.empty());
}

// With parts, the lowest layer is the smallest among them, and a part counts even when its facet
// filter limits it to one facet, as with low here. Without parts the sprite's own layer answers.
// Layer 3 counts as low, while 12 and 30 do not.
TEST(Sprite_Parts, layers_and_facet_scaling) {
  auto owner_sprite = make_sprite(8, 4, 0);
  auto part16 = make_sprite(16, 4, 0);
  auto low = make_sprite(1, 1, 0);
  part16->layer = 12;
  low->layer = 3;
  owner_sprite->parts = {{-1, part16.get(), 0, 0, -1}, {-1, low.get(), 0, 0, 3}};
  EXPECT_EQ(owner_sprite->get_lowest_layer(), 3);
  EXPECT_TRUE(owner_sprite->has_low_layer_part());
  low->layer = 30;
  EXPECT_EQ(owner_sprite->get_lowest_layer(), 12);
  EXPECT_FALSE(owner_sprite->has_low_layer_part());
  owner_sprite->parts.clear();
  owner_sprite->layer = 25;
  EXPECT_EQ(owner_sprite->get_lowest_layer(), 25);
}

// The box is left, top, right, bottom, and each axis needs a side that is not zero. {-2, -5, 0, 0}
// passes with one zero on each axis, while {-2, 0, 3, 0} fails because it has no height.
TEST(Sprite_Bounds, a_box_with_zero_left_and_right_is_not_set) {
  auto s = make_sprite(1, 1, 0);
  s->box = {0, -5, 0, 5};
  EXPECT_FALSE(s->box_is_set());
  s->box = {-2, 0, 3, 0};
  EXPECT_FALSE(s->box_is_set());
  s->box = {-2, -5, 0, 0};
  EXPECT_TRUE(s->box_is_set());
  EXPECT_EQ(s->get_bounds(s->box[0], s->box[1], s->box[2], s->box[3], 0, 0), 0) << "not loadable";
}

TEST(Sprite_Idle, the_shape_goes_after_three_minutes_without_drawing) {
  auto s = make_sprite(1, 1, 0);
  s->shape_loadable = 1;
  s->file_name = "missing";
  s->shape_resource_id = -1;
  ASSERT_FALSE(s->ensure_shape());
  ASSERT_NE(s->shape, nullptr) << "a shape that failed to load still exists";
  // The first idle check after a reset to 0 only starts the count at 1. The limit of 180000 is
  // therefore met 179999 after that check: 1 + 179998 is one short, and 1 + 179999 reaches it.
  s->idle_time = 0;
  s->release_idle_shape(1000);
  EXPECT_EQ(s->idle_time, 1u);
  s->release_idle_shape(1000 + 179998);
  EXPECT_NE(s->shape, nullptr);
  s->release_idle_shape(1000 + 179999);
  EXPECT_EQ(s->shape, nullptr);
}

// --- object sprite lists ---

namespace {
// One facet of timed frames. A replay delay of 0 starts the next cycle without a pause, and a
// reference speed of 0 makes the animation run by time alone, whatever the speed passed to update.
std::unique_ptr<KVO_Sprite> animated(int frames, float duration, float replay = 0, float ref_speed = 0) {
  auto s = make_sprite(1, frames, 0);
  s->flags = KVO_Sprite::FLAG_ANIMATED;
  s->frame_duration = duration;
  s->replay_delay = replay;
  s->reference_speed = ref_speed;
  s->layer = 10;
  return s;
}
}  // namespace

// The second add raises a count on the existing node, so the sprite goes only with the second
// remove. Invalidations show the same: one for each add and one for the final removal make 3, and
// the first remove, which changes nothing visible, adds none.
TEST(Object_Sprite_List, two_attachments_of_one_sprite_share_a_node) {
  Sound_Recorder rec;
  Owner owner;
  KVO_Object_Sprite_List list(&owner);
  auto s = make_sprite(1, 1, 0);
  s->layer = 2;
  list.add_sprite(s.get(), 1, 0, 0, 0);
  list.add_sprite(s.get(), 1, 0, 0, 0);
  EXPECT_EQ(owner.invalidations, 2) << "low layers redraw the map under the owner";
  list.remove_sprite(s.get());
  EXPECT_TRUE(list.has_sprite(s.get()));
  list.remove_sprite(s.get());
  EXPECT_FALSE(list.has_sprite(s.get()));
  EXPECT_EQ(owner.invalidations, 3);
}

// The list is sorted by ascending order number, and a new node goes before those with an equal
// number. c with order 1 leads, and b, added after a, comes before it.
TEST(Object_Sprite_List, equal_orders_put_the_newest_first) {
  Sound_Recorder rec;
  KVO_Object_Sprite_List list(nullptr);
  auto a = make_sprite(1, 1, 0), b = make_sprite(1, 1, 0), c = make_sprite(1, 1, 0);
  list.add_sprite(a.get(), 3, 0, 0, 0);
  list.add_sprite(b.get(), 3, 0, 0, 0);
  list.add_sprite(c.get(), 1, 0, 0, 0);
  std::vector<KVO_Sprite*> order;
  for (auto* n = list.head(); n; n = n->next) order.push_back(n->node->sprite);
  EXPECT_EQ(order, (std::vector<KVO_Sprite*>{c.get(), b.get(), a.get()}));
}

TEST(Object_Sprite_List, a_timed_node_moves_whole_frames_and_keeps_the_rest) {
  auto s = animated(10, 0.1f);
  KVO_Animated_Sprite_Node n(s.get(), 0, nullptr);
  // 0.35 seconds at 0.1 a frame make 3 whole frames and leave 0.05 for the next update. Dropping
  // that rest would make the animation run slow at uneven step lengths.
  n.update(0.35f, 1.0f);
  EXPECT_EQ(n.frame, 3);
  EXPECT_NEAR(n.accumulated, 0.05f, 1e-5);
  EXPECT_TRUE(n.has_passed_frame(2));
  EXPECT_FALSE(n.has_passed_frame(4));
}

TEST(Object_Sprite_List, movement_animations_follow_the_speed) {
  auto s = animated(10, 0.2f, 0, 1.0f);
  KVO_Animated_Sprite_Node n(s.get(), 0, nullptr);
  n.update(0.3f, 0.5f);
  // The frame time is scaled by reference speed over actual speed: 0.2 * 1.0 / 0.5 = 0.4. The
  // first 0.3 is too short for a frame, and with 0.2 more the total of 0.5 gives one.
  EXPECT_FLOAT_EQ(n.frame_duration, 0.4f);
  EXPECT_EQ(n.frame, 0);
  n.update(0.2f, 0.5f);
  EXPECT_EQ(n.frame, 1);
  // Speed 0 has to be handled apart, since the same scaling would divide by zero. Even five
  // seconds leave the frame as it was.
  n.update(5.0f, 0.0f);
  EXPECT_EQ(n.frame, 1) << "no movement, no animation";
}

TEST(Object_Sprite_List, an_overrun_holds_the_last_frame_for_the_rest_of_the_replay_delay) {
  auto s = animated(10, 0.1f, 1.0f);
  KVO_Animated_Sprite_Node n(s.get(), 0, nullptr);
  n.frame = 9;
  n.update(0.3f, 1.0f);   // 9 + 3 = 12, two frames past the end
  EXPECT_EQ(n.frame, 9);
  EXPECT_EQ(n.state, 2);
  // The two frames of overrun, 0.2 seconds, count as delay already served, so 1.0 - 0.2 = 0.8
  // remain. State 2 is this wait, and once it is over the node returns to state 1 at frame 0.
  EXPECT_NEAR(n.frame_duration, 0.8f, 1e-5);
  n.update(0.8f, 1.0f);
  EXPECT_EQ(n.state, 1);
  EXPECT_EQ(n.frame, 0);
  EXPECT_TRUE(n.is_finished());
}

TEST(Object_Sprite_List, a_play_once_sprite_stops_on_its_last_frame) {
  auto s = animated(4, 0.1f);
  s->flags |= KVO_Sprite::FLAG_PLAY_ONCE;
  KVO_Animated_Sprite_Node n(s.get(), 0, nullptr);
  // 0.45 seconds are worth 4 frames, which would lead past the last index, 3. The node stays there
  // and stops, and later updates no longer move it.
  n.update(0.45f, 1.0f);
  EXPECT_EQ(n.frame, 3);
  EXPECT_FALSE(n.is_running());
  n.update(1.0f, 1.0f);
  EXPECT_EQ(n.frame, 3);
}

// Two frames of 0.1 are over within 0.25 seconds, so the node has finished a cycle. Removal by
// flag takes the whole node, although two adds had raised its count to 2.
TEST(Object_Sprite_List, finished_nodes_with_flag_one_are_removed) {
  KVO_Object_Sprite_List list(nullptr);
  auto s = animated(2, 0.1f);
  list.add_sprite(s.get(), 1, 0, 0, 0);
  list.add_sprite(s.get(), 1, 0, 0, 0);
  list.set_sprite_flag(s.get(), 1);
  list.update(0.25f, 1.0f);
  EXPECT_FALSE(list.has_sprite(s.get())) << "whatever its reference count";
}

TEST(Object_Sprite_List, the_saved_form_round_trips) {
  Sound_Recorder rec;
  World world(4, 4);
  auto plain = make_sprite(1, 1, 0);
  auto timed = animated(10, 0.1f);
  // The saved form names sprites by number, so each needs its own id and an entry in the world's
  // map before the list can be loaded.
  plain->id = 5;
  timed->id = 6;
  world.sprites = {{5, plain.get()}, {6, timed.get()}};
  KVO_Object_Sprite_List list(nullptr);
  KVO_Memory_Writer empty;
  list.save(empty);
  EXPECT_EQ(empty.bytes, std::vector<uint8_t>{0});
  list.add_sprite(plain.get(), 2, 3, -4, 0);
  list.add_sprite(timed.get(), 1, 0, 0, 0);
  list.update(0.25f, 1.0f);
  list.set_sprite_flag(plain.get(), 2);
  KVO_Memory_Writer w;
  list.save(w);
  // The timed node comes first because its order is 1, and it takes 17 bytes more than the plain
  // one for its animation state. The last byte is the end mark, which is all that an empty list
  // writes.
  EXPECT_EQ(w.bytes.size(), (1 + 13 + 17 + 3) + (1 + 13 + 3) + 1u);
  KVO_Object_Sprite_List back(nullptr);
  KVO_Memory_Reader r(w.bytes.data(), w.bytes.size());
  back.load(r, &world);
  KVO_Memory_Writer w2;
  back.save(w2);
  EXPECT_EQ(w2.bytes, w.bytes);
  // 0.25 seconds at 0.1 a frame had reached frame 2. The lookup by the same pointer works because
  // the load found the sprite through the world.
  EXPECT_EQ(back.get_frame(timed.get()), 2);
}

// What one machine draws differs from what another does: a drawing plays a frame change's
// sounds once, and the list saves what its steps made of it, drawn or not.
struct Drawn_Steps_Case {
  std::vector<int> draws;   // draws after each step of a tenth of a second
};
class Object_Sprite_List_Drawn : public ::testing::TestWithParam<Drawn_Steps_Case> {};

TEST_P(Object_Sprite_List_Drawn, plays_each_change_once_and_saves_as_an_undrawn_list) {
  Sound_Recorder rec;
  World world(4, 4);
  Owner owner;
  auto timed = animated(6, 0.1f);
  timed->id = 6;
  timed->sound = snd(9);
  world.sprites = {{6, timed.get()}};
  // Both lists get the same steps, and only the first is drawn. If drawing altered any saved
  // state, their bytes would part at that step.
  KVO_Object_Sprite_List drawn(&owner), undrawn(&owner);
  drawn.add_sprite(timed.get(), 1, 0, 0, 0);
  undrawn.add_sprite(timed.get(), 1, 0, 0, 0);
  const std::vector<int>& draws = GetParam().draws;
  size_t sounds = 0;
  for (size_t step = 0; step < draws.size(); ++step) {
    drawn.update(0.1f, 1.0f);
    undrawn.update(0.1f, 1.0f);
    // Repeated draws of one step must not repeat its sound, so the row with 3 draws at the first
    // step still expects one.
    for (int i = 0; i < draws[step]; ++i) drawn.draw(0, 0, 0, 0, 0, nullptr, nullptr);
    // Frame 0 is left at the first step and again after the wrap at the sixth.
    if ((step == 0 || step == 6) && draws[step] > 0) ++sounds;
    EXPECT_EQ(rec.played.size(), sounds) << "step " << step + 1;
    KVO_Memory_Writer a, b;
    drawn.save(a);
    undrawn.save(b);
    ASSERT_EQ(a.bytes, b.bytes) << "step " << step + 1;
  }
  // A list loaded from the save does not play again the change the saving machine drew.
  KVO_Memory_Writer saved;
  drawn.save(saved);
  KVO_Object_Sprite_List back(&owner);
  KVO_Memory_Reader r(saved.bytes.data(), saved.bytes.size());
  back.load(r, &world);
  // Silence is expected even in the rows whose last step was never drawn: a loaded list treats the
  // saved frame change as already heard.
  back.draw(0, 0, 0, 0, 0, nullptr, nullptr);
  EXPECT_EQ(rec.played.size(), sounds);
  KVO_Memory_Writer again;
  back.save(again);
  EXPECT_EQ(again.bytes, saved.bytes);
}

// The rows cover no drawing, one draw a step, uneven drawing, and drawing that misses just the
// first and last steps. In the last row, both steps that leave frame 0 go undrawn, so no sound is
// due at all.
INSTANTIATE_TEST_SUITE_P(Table, Object_Sprite_List_Drawn,
                         ::testing::Values(Drawn_Steps_Case{{0, 0, 0, 0, 0, 0, 0}},
                                           Drawn_Steps_Case{{1, 1, 1, 1, 1, 1, 1}},
                                           Drawn_Steps_Case{{3, 0, 2, 0, 1, 0, 2}},
                                           Drawn_Steps_Case{{0, 1, 1, 1, 1, 1, 0}}));

// --- tile sprite lists ---

TEST(Tile_Sprite_List, positions_are_clamped_to_the_map) {
  World world(3, 3);
  KVO_Tile_Sprite_List list(&world);
  auto s = make_sprite(1, 1, 0);
  // The map is 3 wide, so x 3.5 becomes 2.0, the last column, and y -1 becomes 0. The instance is
  // then counted on tile (2, 0), the tile of its clamped position.
  KVO_Tile_Sprite* t = list.add_sprite(s.get(), 3.5f, -1.0f, 0, 0, 0, 0);
  EXPECT_FLOAT_EQ(t->x, 2.0f);
  EXPECT_FLOAT_EQ(t->y, 0.0f);
  EXPECT_EQ(world.tile(2, 0)->sprite_count, 1);
}

TEST(Tile_Sprite_List, lifetimes_land_on_the_wheel_and_expire_in_time) {
  World world(4, 4);
  KVO_Tile_Sprite_List list(&world);
  list.set_current_slot(58);
  auto s = make_sprite(1, 1, 0);
  KVO_Tile_Sprite* t = list.add_sprite(s.get(), 1, 1, 0, 0, 0, 5);
  // The wheel has 60 slots: 58 + 5 = 63 wraps to slot 3. A lifetime of 150 is two full rounds and
  // 30 slots, so it stores 2 rounds and slot 208 % 60 = 28.
  EXPECT_EQ(t->wheel_slot, 3);
  KVO_Tile_Sprite* long_one = list.add_sprite(s.get(), 1, 1, 0, 0, 0, 150);
  EXPECT_EQ(long_one->rounds, 2);
  EXPECT_EQ(long_one->wheel_slot, (58 + 150) % 60);
  for (int step = 1; step <= 6; ++step) {
    world.time += 1000;
    list.update();
    if (step < 6) {
      EXPECT_EQ(list.active_count(), 2) << step;
    }
  }
  // A wheel step is taken once more than 1000 has passed since the last one, so at time 6000 five
  // steps are done and 6001 brings the sixth.
  world.time += 1;
  list.update();
  EXPECT_EQ(list.active_count(), 1) << "removed at the sixth wheel step";
  EXPECT_EQ(world.tile(1, 1)->sprite_count, 1);
}

// A clock far ahead of the wheel (up to two million seconds) steps every second it passed:
// an instance of n seconds lasts n steps and goes at the next, and the wheel goes on from
// there.
struct Catch_Up_Case {
  std::vector<int32_t> lifetimes;
  uint32_t steps;
  int32_t left;
};
class Tile_Sprite_Catch_Up : public ::testing::TestWithParam<Catch_Up_Case> {};

TEST_P(Tile_Sprite_Catch_Up, expires_each_instance_at_its_step_and_keeps_the_wheel_in_time) {
  const Catch_Up_Case& c = GetParam();
  World world(4, 4);
  KVO_Tile_Sprite_List list(&world);
  auto s = make_sprite(1, 1, 0);
  for (int32_t lifetime : c.lifetimes) list.add_sprite(s.get(), 1, 1, 0, 0, 0, lifetime);
  // The extra 1 makes the last of the steps fall due. The product is an unsigned 32-bit value, so
  // a row must stay below about 4,294,000 steps.
  world.time = 1000 * c.steps + 1;
  list.update();
  EXPECT_EQ(list.active_count(), c.left);
  // One more instance of five seconds goes at the sixth step from here, not before.
  list.add_sprite(s.get(), 2, 2, 0, 0, 0, 5);
  world.time += 5000;
  list.update();
  EXPECT_EQ(world.tile(2, 2)->sprite_count, 1);
  world.time += 1000;
  list.update();
  EXPECT_EQ(world.tile(2, 2)->sprite_count, 0);
}

// The pairs 150 and 151, and 2'000'030 and 2'000'031, sit on both sides of an expiry. At 3'001
// steps the lifetimes 7 and 61 are over, while 3'001 itself and 1'000'001 are left, which makes 2.
INSTANTIATE_TEST_SUITE_P(Table, Tile_Sprite_Catch_Up,
                         ::testing::Values(Catch_Up_Case{{}, 2'000'000, 0},
                                           Catch_Up_Case{{150}, 150, 1},
                                           Catch_Up_Case{{150}, 151, 0},
                                           Catch_Up_Case{{150, 2'000'030}, 2'000'030, 1},
                                           Catch_Up_Case{{150, 2'000'030}, 2'000'031, 0},
                                           Catch_Up_Case{{7, 61, 3'001, 1'000'001}, 3'001, 2},
                                           Catch_Up_Case{{7, 61, 3'001, 1'000'001}, 2'100'000, 0}));

TEST(Tile_Sprite_List, pool_blocks_hold_a_hundred_and_are_reused) {
  World world(4, 4);
  KVO_Tile_Sprite_List list(&world);
  auto s = make_sprite(1, 1, 0);
  std::vector<KVO_Tile_Sprite*> v;
  for (int i = 0; i < 100; ++i) v.push_back(list.add_sprite(s.get(), 0, 0, 0, 0, 0, 0));
  EXPECT_EQ(list.block_count(), 1u);
  list.add_sprite(s.get(), 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(list.block_count(), 2u);
  list.remove_sprite(v[5]);
  // The freed entry still lies in its pool block, so the pointer can be passed again and is
  // recognised as unused. The count is then 101 - 1 + 1 = 101, where a second removal taken at
  // face value would give 100.
  list.remove_sprite(v[5]);   // not in use any more: nothing
  list.add_sprite(s.get(), 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(list.block_count(), 2u);
  EXPECT_EQ(list.active_count(), 101);
}

// A tile's slope type, a position inside the tile as fractions of its sides, and the height and
// step expected there. Types 0 and 17 both give flat ground.
struct Slope_Case {
  int type;
  float fx, fy, h;
  int step;
};

class Slopes : public ::testing::TestWithParam<Slope_Case> {};

TEST_P(Slopes, give_the_ground_height_of_the_table) {
  const Slope_Case& c = GetParam();
  int32_t step = -1;
  EXPECT_FLOAT_EQ(KVO_Tile_Sprite_List::slope_height(c.type, c.fx, c.fy, &step), c.h);
  EXPECT_EQ(step, c.step);
}

INSTANTIATE_TEST_SUITE_P(Table, Slopes,
                         ::testing::Values(Slope_Case{0, 0.5f, 0.5f, 0, 0}, Slope_Case{1, 0.25f, 0.5f, 0.5f, 0},
                                           Slope_Case{1, 0.75f, 0.5f, 0.25f, 0}, Slope_Case{2, 0.25f, 0.5f, 0.25f, 1},
                                           Slope_Case{9, 0.25f, 0.75f, 0.5f, 0}, Slope_Case{10, 0.25f, 0.75f, 0, 1},
                                           Slope_Case{12, 0.75f, 0.75f, 0.5f, 0}, Slope_Case{15, 0.25f, 0.75f, 0.75f, 1},
                                           Slope_Case{16, 0.75f, 0.25f, 0.75f, 1}, Slope_Case{17, 0.5f, 0.5f, 0, 0}),
                         [](const auto& info) { return "case_" + std::to_string(info.index); });

TEST(Tile_Sprite_List, placing_raises_to_the_ground_and_computes_screen_offsets) {
  World world(4, 4);
  world.tile(1, 2)->elevation = 2;
  world.tile(1, 2)->shape_type = 8;   // h = fx, step 1
  KVO_Tile_Sprite_List list(&world);
  auto s = make_sprite(1, 1, 0);
  KVO_Tile_Sprite* t = list.add_sprite(s.get(), 1.5f, 2.25f, 0, 0, 0, 0);
  // Tile elevation 2 plus the slope's height at fx 0.5 gives 2.5. The screen offsets then come to
  // 0.75 * 32 = 24 and -0.75 * 16 = -12, with the height moving the sprite up.
  EXPECT_FLOAT_EQ(t->z, 2.5f);
  EXPECT_EQ(t->screen_x, int((0.5f + 0.25f) * 32));
  EXPECT_EQ(t->screen_y, int((1 + 1 + 0.25f - 0.5f - 2.5f) * 16));
  // KEEP_HEIGHT leaves the caller's z of 1.0 alone, although the ground of this tile is higher.
  KVO_Tile_Sprite* kept = list.add_sprite(s.get(), 1.5f, 2.25f, 1.0f, 0, KVO_Tile_Sprite_List::KEEP_HEIGHT, 0);
  EXPECT_FLOAT_EQ(kept->z, 1.0f);
  EXPECT_EQ(world.tile(1, 2)->sprite_chain, kept) << "the later instance is first in the tile's chain";
}

TEST(Tile_Sprite_List, the_spawn_sound_fades_beyond_the_right_edge) {
  Sound_Recorder rec;
  // Large enough that position (50, 50) below is not clamped back towards the first one.
  World world(100, 100);
  world.scale = 100.0f;
  auto s = make_sprite(1, 1, 0);
  s->sound = snd(4);
  KVO_Tile_Sprite_List list(&world);
  list.add_sprite(s.get(), 6.0f, 6.0f, 0, 0, KVO_Tile_Sprite_List::SPAWN_SOUND | KVO_Tile_Sprite_List::KEEP_HEIGHT, 0);
  ASSERT_EQ(rec.played.size(), 1u);
  // Pan is held at 1000, and the 200 beyond it turns into loss of volume, six for each unit.
  EXPECT_EQ(rec.played[0].pan, 1000);
  // pan 1200 -> volume 0 + 6 * (1000 - 1200), g = screen y * 2000 / 800 = 40 -> u 960 -> 0
  EXPECT_EQ(rec.played[0].volume, -1200);
  rec.played.clear();
  list.add_sprite(s.get(), 50.0f, 50.0f, 0, 0, KVO_Tile_Sprite_List::SPAWN_SOUND | KVO_Tile_Sprite_List::KEEP_HEIGHT, 0);
  EXPECT_TRUE(rec.played.empty()) << "at -5000 and below nothing is played";
}

TEST(Tile_Sprite_List, the_saved_form_keeps_start_times_and_restarts_real_time_instances) {
  Sound_Recorder rec;
  World world(8, 8);
  auto s = make_sprite(1, 10, 0);
  s->frame_duration = 0.1f;
  s->id = 9;
  world.sprites[9] = s.get();
  world.time = 5000;
  // Instances run on world time unless they carry REAL_TIME, which uses the services' clock. The
  // two start values differ widely, so a mix-up between them would show.
  rec.clock = 70000;
  KVO_Tile_Sprite_List list(&world);
  list.add_sprite(s.get(), 2, 3, 0, 1, KVO_Tile_Sprite_List::LOOP, 30);
  list.add_sprite(s.get(), 4, 4, 0, 0, KVO_Tile_Sprite_List::REAL_TIME, 0);
  KVO_Memory_Writer w;
  list.save(w);
  // A header of 8 bytes and 27 for each instance.
  EXPECT_EQ(w.bytes.size(), 8 + 2 * 27u);
  world.time = 9000;
  rec.clock = 80000;
  KVO_Tile_Sprite_List back(&world);
  KVO_Memory_Reader r(w.bytes.data(), w.bytes.size());
  ASSERT_TRUE(back.load(r));
  ASSERT_EQ(back.active_count(), 2);
  // Re-adding pushes each instance at the head, so the order is reversed.
  KVO_Tile_Sprite* looped = back.active_head();
  KVO_Tile_Sprite* real_time = looped->next;
  EXPECT_EQ(looped->start_time, 5000u) << "the animation continues where it was";
  EXPECT_EQ(real_time->start_time, 80000u) << "a real-time instance restarts at the clock";
}
