// Any bytes as command records on a small game: each record's length byte, sending slot and
// bytes go through the length and actor table and, when accepted, the executors of both
// layers. A first byte of 0 reads the bytes as the saved unit lists instead.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "app/core/record_io.h"
#include "comm/kvo_comm_handler.h"
#include "comm/kvo_command.h"
#include "world/kvo_civilization.h"
#include "world/kvo_map.h"
#include "world/vorsk_gaia.h"
#include "world/vorsk_master_combat_object.h"
#include "world/vorsk_player.h"
#include "world/vorsk_world.h"

namespace {

// Builds a master object of type M and stores it under its own id, replacing what was there. The
// id must be below the size of civ.prototypes, since the index is not checked.
template <class M>
void prototype(VORSK_Civilization& civ, int16_t id, int16_t unit_class, float speed) {
  auto m = std::make_unique<M>();
  m->id = m->base_id = id;
  m->unit_class = unit_class;
  m->hit_points = 20;
  m->available = 1;
  m->x_radius = m->y_radius = 0.5f;
  m->speed = speed;
  m->costs[0] = {0, 10, 1, 0};
  civ.prototypes[size_t(id)] = std::move(m);
}

// Builds the world in dependency order: the map first, then the civilization with its prototypes,
// then the players, which are given a plain pointer to that civilization.
std::unique_ptr<VORSK_World> small_game() {
  auto w = std::make_unique<VORSK_World>();
  w->map = std::make_unique<KVO_Map>(w.get());
  w->map->new_map(24, 24);
  auto civ = std::make_unique<VORSK_Civilization>();
  civ->attributes.assign(200, 0.0f);
  civ->prototypes.resize(300);
  prototype<VORSK_Master_Combat_Object>(*civ, 83, 58, 1.0f);
  prototype<VORSK_Master_Combat_Object>(*civ, 6, 6, 1.0f);
  prototype<VORSK_Master_Building_Object>(*civ, 109, 3, 0);
  prototype<VORSK_Master_Building_Object>(*civ, 50, 27, 0);
  w->civilizations.push_back(std::move(civ));
  w->players.resize(3);
  w->players[0] = std::make_unique<VORSK_Gaia>(w.get(), w->civilizations[0].get(), 0, "GAIA", 0);
  for (int16_t n = 1; n <= 2; ++n)
    w->players[size_t(n)] =
        std::make_unique<VORSK_Player>(w.get(), w->civilizations[0].get(), n, "fuzz", 0, n == 2, true);
  for (int n = 1; n <= 2; ++n) {
    w->players[size_t(n)]->attributes.assign(w->players[size_t(n)]->attributes.size(), 300.0f);
    // For player 1 this places objects at (2,10), (6,10) and (10,10), with the 109 at (12,12).
    // Player 2 gets the same columns at y 18 and 20, so all lie inside the 24 x 24 map.
    for (int i = 0; i < 3; ++i) w->players[size_t(n)]->make_object(83, float(2 + 4 * i), float(2 + 8 * n), 0);
    w->players[size_t(n)]->make_object(109, 12, float(4 + 8 * n), 0);
  }
  return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  if (data[0] == 0) {
    Command_Unit_Lists lists;
    KVO_Memory_Reader in(data + 1, size - 1);
    if (lists.read(in)) {
      KVO_Memory_Writer out;
      lists.write(out);
    }
    return 0;
  }
  auto world = small_game();
  KVO_Comm_Handler handler(8, nullptr);
  handler.host_player = 1;
  VORSK_Command command(world.get(), nullptr, &handler);
  world->command = &command;
  // After the mode byte, each record is a length byte, a slot byte and its bytes: 1, 3, 6, ...
  // gives three bytes from slot 6 % 4 = 2. A zero length or a record running past the end stops
  // the reading, but those already queued still run.
  for (size_t at = 1; at + 2 <= size;) {
    const size_t length = data[at];
    const int32_t slot = data[at + 1] % 4;
    at += 2;
    if (length == 0 || at + length > size) break;
    const std::span<const uint8_t> r(data + at, length);
    (void)command_expected_length(r);
    (void)command_actors(r);
    // Queued whatever the two calls above returned, so do_commands also meets records of a wrong
    // length.
    handler.queue->add(6, data + at, int32_t(length), slot, handler.queue->next_sequence(6), slot);
    at += length;
  }
  command.do_commands();
  // The command is a local declared after the world and is destroyed first, so the world must not
  // keep its address.
  world->command = nullptr;
  return 0;
}
