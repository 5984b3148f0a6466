// Command records from peers on a started default game: each record's length byte, sending
// slot and bytes are queued as received and carried out by the world's own step, so what the
// rights and values checks let through meets the real world, its players and their objects.
// The game is started once and loaded again from its save before every input. Its map is
// 16 x 16: loading it costs less, and both players start with their units (on the 32 x 32
// map of this seed the second player started with none).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/core/compressed_stream.h"
#include "comm/kvo_comm_handler.h"
#include "comm/kvo_command.h"
#include "comm/kvo_command_queue.h"
#include "fuzz/fuzz_default_world.h"
#include "fuzz/fuzz_repeat_check.h"

namespace {
// The started game, saved once: each input loads it again, which costs a small part of
// starting a game (the start places every player's objects) and gives the same world.
struct Started_Game {
  Fuzz_Default_World& f = *new Fuzz_Default_World("fuzz-commands", ".tmp");
  std::string saved = f.temp.native_path + ".start";
  bool ready = false;
  Started_Game() {
    if (!f.loaded) return;
    KVO_New_Game_Settings s;
    s.player_count = 2;
    s.map_width = s.map_height = 16;
    s.fixed_seed = 5;
    for (int i = 1; i <= 2; ++i) s.civilization[size_t(i)] = uint8_t(i);
    if (!f.world.new_game(s, 1) || !f.world.command) std::abort();
    // Kept in deflate's stored blocks: each load then copies the bytes rather than
    // inflating them.
    const std::string plain = saved + ".plain";
    compression_enabled = 0;
    const bool wrote = f.world.save_game(plain.c_str(), 0) != 0;
    compression_enabled = 1;
    const std::string bytes = fuzz_file_text(plain);
    std::remove(plain.c_str());
    if (!wrote || bytes.empty() ||
        !Fuzz_Default_World::write_stored(saved, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
      std::abort();
    f.empty_world();
    ready = true;
  }
};
}  // namespace

namespace {
// Described by the game saved after the steps.
std::string carry_out(const uint8_t* data, size_t size, bool describe) {
  static Started_Game& g = *new Started_Game;
  if (!g.ready) return {};
  Fuzz_Default_World& f = g.f;
  Fuzz_Default_World::restart_clock();
  if (!f.world.load_game(g.saved.c_str(), 0) || !f.world.command) std::abort();
  // Two machines' slots, slot 1 the host; commands in storage order, as before the turns.
  KVO_Comm_Handler handler(8, nullptr);
  handler.multiplayer = true;
  handler.session_state = 3;
  handler.host_player = 1;
  handler.slot_players[1] = 1;
  handler.slot_players[2] = 2;
  f.world.command->set_comm_handler(&handler);
  for (size_t at = 0; at + 2 <= size;) {
    const size_t length = data[at];
    const int32_t slot = data[at + 1] % 4;
    at += 2;
    if (length == 0 || at + length > size) break;
    handler.queue->add(6, data + at, int32_t(length), slot, handler.queue->next_sequence(6), slot);
    at += length;
  }
  f.run_steps(2);
  f.world.command->set_comm_handler(nullptr);
  std::string described;
  if (describe) {
    const std::string after = g.saved + ".after";
    f.world.save_game(after.c_str(), 0);
    described = fuzz_file_text(after);
    std::remove(after.c_str());
  }
  f.empty_world();
  return described;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz_run_checked(data, size, carry_out);
}
