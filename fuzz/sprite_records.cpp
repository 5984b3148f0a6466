// Sprite text lines and binary records, picture records and the saved forms of the sprite
// lists, read from arbitrary bytes. The first byte picks the reader.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "media/kvo_object_sprite_list.h"
#include "media/kvo_picture.h"
#include "media/kvo_sprite.h"
#include "media/kvo_tile_sprite_list.h"

namespace {
// Sends the bytes after the first to one of five readers and then works whatever was built from
// them. The two sprite list cases need a world, so they put one local sprite in a Fuzz_World and
// load the list against it; the other three cases use no world. Saved bytes go to a memory writer
// and are not compared with anything.
class Fuzz_World : public KVO_Sprite_World {
 public:
  uint32_t world_time() override { return 5000; }
  int32_t step_random() override { return 1234; }
  int32_t map_width() override { return 8; }
  int32_t map_height() override { return 8; }
  // Tiles are stored row by row: column 3, row 2 is tiles[2 * 8 + 3] = tiles[19]. Positions off
  // the 8 by 8 map give null.
  KVO_Sprite_Tile* tile(int32_t c, int32_t r) override {
    return (c >= 0 && r >= 0 && c < 8 && r < 8) ? &tiles[size_t(r * 8 + c)] : nullptr;
  }
  int32_t tile_unit_w() override { return 32; }
  int32_t tile_unit_h() override { return 16; }
  float view_x() override { return 0; }
  float view_y() override { return 0; }
  float sound_scale() override { return 1; }
  int32_t display_width() override { return 800; }
  int32_t viewing_player() override { return 1; }
  KVO_Sprite* sprite(int32_t n) override { return (n >= 0 && n < int32_t(table.size())) ? table[size_t(n)] : nullptr; }
  KVO_Sprite_Tile tiles[64];
  // Borrowed pointers: the cases declare the sprite after the world and before the list, so the
  // list is destroyed while its sprite still exists.
  std::vector<KVO_Sprite*> table;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0] % 5;
  ++data;
  --size;
  KVO_Sound* sounds[4] = {};
  switch (mode) {
    case 0: {
      KVO_Text_Scanner in(std::string_view(reinterpret_cast<const char*>(data), size));
      std::vector<std::unique_ptr<KVO_Sprite>> sprites;
      for (int i = 0; i < 16 && !in.at_end(); ++i) {
        int16_t slot = 0;
        if (!in.short_integer(slot)) break;
        sprites.push_back(std::make_unique<KVO_Sprite>(in, slot, sounds, 4));
      }
      for (auto& s : sprites) {
        KVO_Memory_Writer w;
        s->save(w);
      }
      break;
    }
    case 1: {
      KVO_Memory_Reader in(data, size);
      std::vector<std::unique_ptr<KVO_Sprite>> sprites;
      std::vector<KVO_Sprite*> table;
      // The position test stops the loop once the input is used up, when the reader may still
      // report ok.
      while (in.ok() && sprites.size() < 64 && in.position() < size) {
        sprites.push_back(std::make_unique<KVO_Sprite>(in, sounds, 4, nullptr, 0));
        // The raw pointer stays valid as sprites grows, because moving a unique_ptr leaves its
        // object in place.
        table.push_back(sprites.back().get());
      }
      for (auto& s : sprites) {
        // Parts are resolved only after the whole table is filled, so each sprite sees the final
        // count.
        s->resolve_parts(table.data(), int32_t(table.size()));
        int32_t index = 0;
        for (int f = 0; f < 4; ++f) s->get_frame_index(f, 1, index);
        s->get_lowest_layer();
        s->has_low_layer_part();
      }
      break;
    }
    case 2: {
      KVO_Memory_Reader in(data, size);
      KVO_Picture p;
      if (p.load(in, 1)) {
        KVO_Memory_Writer w;
        p.save(w);
      }
      break;
    }
    case 3: {
      Fuzz_World world;
      KVO_Sprite s(int16_t(0));
      s.facet_count = 1;
      s.frames_per_facet = 4;
      world.table.push_back(&s);
      KVO_Memory_Reader in(data, size);
      KVO_Object_Sprite_List list(nullptr);
      list.load(in, &world);
      list.update(0.1f, 1.0f);
      KVO_Memory_Writer w;
      list.save(w);
      break;
    }
    default: {
      Fuzz_World world;
      KVO_Sprite s(int16_t(0));
      s.facet_count = 1;
      s.frames_per_facet = 4;
      s.frame_duration = 0.1f;
      world.table.push_back(&s);
      KVO_Memory_Reader in(data, size);
      KVO_Tile_Sprite_List list(&world);
      list.load(in);
      list.update();
      KVO_Memory_Writer w;
      list.save(w);
      break;
    }
  }
  return 0;
}
