// The players' stored forms on arbitrary bytes: the first byte picks the record (0 Gaia's or
// 1 a game player's saved record, both halves and the victory conditions; 2 a scenario player
// record, the second byte picking its version). Every reader finishes, whatever the bytes,
// and what it read survives an update and writes back.
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <memory>

#include "app/core/compressed_stream.h"
#include "platform/files.h"
#include "world/kvo_civilization.h"
#include "world/kvo_map.h"
#include "world/vorsk_gaia.h"
#include "world/vorsk_master_combat_object.h"
#include "world/vorsk_player.h"
#include "world/vorsk_world.h"

namespace {
// The player records are read through the game's stream: the input goes to a scratch file
// (uncompressed) that is opened as the stream, and records are written back the same way.
class Scratch {
 public:
  Scratch() : temp(platform::create_temp_file({}, "fuzz-player", ".bin")) {
    if (temp.file) std::fclose(temp.file);
    compression_enabled = 0;
  }
  ~Scratch() { std::remove(temp.native_path.c_str()); }
  bool ok() const { return temp.file != nullptr; }
  int open_with(const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(temp.native_path.c_str(), "wb");
    if (!f) return -1;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    return compressed_stream::open_read(temp.native_path);
  }
  int open_for_writing() { return compressed_stream::open_write(temp.native_path); }

 private:
  platform::Temp_File temp;
};

std::unique_ptr<VORSK_World> small_world() {
  auto w = std::make_unique<VORSK_World>();
  w->map = std::make_unique<KVO_Map>(w.get());
  w->map->new_map(16, 10);
  auto civ = std::make_unique<VORSK_Civilization>();
  civ->attributes.assign(200, 0.0f);
  civ->prototypes.resize(120);
  for (int16_t id : {83, 109}) {
    auto m = std::make_unique<VORSK_Master_Combat_Object>();
    m->id = m->base_id = id;
    civ->prototypes[size_t(id)] = std::move(m);
  }
  w->civilizations.push_back(std::move(civ));
  w->players.resize(2);
  return w;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Scratch scratch;
  if (!scratch.ok() || size < 2) return 0;
  auto world = small_world();
  const uint8_t kind = data[0] % 3;
  const int h = scratch.open_with(data + 1, size - 1);
  if (h < 0) return 0;
  std::unique_ptr<KVO_Player> p;
  if (kind == 2) {
    static constexpr float versions[] = {1.0f, 1.05f, 1.06f, 1.08f, 1.09f, 1.13f};
    const float version = versions[data[1] % 6];
    (void)compressed_stream::read_u8(h);
    p = std::make_unique<VORSK_Player>(world.get(), world->civilizations[0].get(), 1, "fuzz", 0, false, true);
    if (version <= 1.05f) p->KVO_Player::read_old(h, nullptr, version);
    else p->KVO_Player::read(h, nullptr, version);
  } else {
    const int16_t number = kind == 0 ? 0 : 1;
    (void)compressed_stream::read_u8(h);
    if (number == 0) p = std::make_unique<VORSK_Gaia>(h, world.get(), number);
    else p = std::make_unique<VORSK_Player>(h, world.get(), number);
    if (!stream_read_failed && p->read_masters(h) && !stream_read_failed) p->resolve_loaded(h);
  }
  const bool ok = !stream_read_failed;
  compressed_stream::close(h);
  if (!ok || !p) return 0;
  world->step_seconds = 1.0f;
  p->update();
  const int w = scratch.open_for_writing();
  if (w >= 0) {
    p->write(w);
    p->write_masters(w);
    p->write_victory_conditions(w);
    compressed_stream::close(w);
  }
  return 0;
}
