// The application object's world: the engine world it makes and deletes, and what set-up,
// the loop, idle and the services read and change of it through the player slots.
#include <new>

#include "app/basegame.h"
#include "app/setup_seams.h"
#include "app/vorsk_game.h"
#include "comm/kvo_comm_recorder.h"
#include "media/kvo_sound.h"
#include "objects/kvo_object_list.h"
#include "world/kvo_game_world.h"
#include "world/kvo_player.h"

// The engine world; the game layer's world replaces it when it exists.
KVO_Game_World* basegame::create_world() { return new (std::nothrow) KVO_Game_World(); }

namespace seam {
// The world's sounds lose their wave buffers or get new ones on the driver (sound closed and
// reopened); the panels' sounds: ui/panel_app.cpp.
void world_reset_sound_buffers(basegame& g, KVO_Sound_Driver* driver) {
  if (!g.world) return;
  for (auto& sound : g.world->sounds) {
    if (sound) sound->reset_buffers(driver);
  }
}

void delete_world(basegame& g) {
  if (the_comm_recorder) the_comm_recorder->close();
  delete g.world;
  g.world = nullptr;
}
int world_player_count(basegame& g) { return g.world ? int(g.world->players.size()) : 0; }
void world_set_current_player(basegame& g, int n) {
  if (g.world) g.world->local_player = int16_t(n);
}
KVO_Player* world_player(basegame& g, int n) { return g.world ? g.world->get_player(n) : nullptr; }
int world_current_player_index(basegame& g) { return g.world ? g.world->local_player : -1; }
int game_map_settings_in_play(basegame& g) {
  if (auto* v = dynamic_cast<VORSK_Game*>(&g)) return v->map_settings_in_play();
  return g.is_map_unrevealed() & 1;
}
bool world_sum_player_counts(basegame& g, int* a, int* b, int* c) {
  *a = *b = *c = 0;
  if (!g.world) return false;
  for (auto& p : g.world->players)
    if (p) p->get_counts(*a, *b, *c);
  return true;
}
// The pause changed: the next free-running step must not count the paused time.
void world_mark_changed(basegame& g) {
  if (g.world) g.world->hold_clock = 1;
}
std::uint32_t world_time(basegame& g) { return g.world ? g.world->time : 0; }
void world_stop_sounds_if(basegame& g, int flag) {
  if (g.world) g.world->stop_sounds_if(uint8_t(flag != 0));
}
void world_player_left(basegame& g, int slot, int dropped) {
  if (KVO_Player* p = g.world ? g.world->get_player(g.get_slot_player(slot)) : nullptr) p->player_left(slot, dropped);
}
void world_set_map_visible(basegame& g, int value) {
  if (g.world) g.world->set_map_visible(uint8_t(value));
}
void world_set_map_fog(basegame& g, int value) {
  if (g.world) g.world->set_map_fog(uint8_t(value));
}
void world_stop_sounds(basegame& g) {
  if (g.world) g.world->stop_sounds();
}
std::uint8_t world_alliance_mask(basegame& g, int player) {
  KVO_Player* p = g.world ? g.world->get_player(player) : nullptr;
  return p ? p->ally_mask : 0;
}
bool world_is_ally(basegame& g, int i, int player) {
  KVO_Player* p = g.world ? g.world->get_player(i) : nullptr;
  return p && p->is_ally(player);
}
void world_object_counts(basegame& g, unsigned long out[4]) {
  out[0] = out[1] = out[2] = out[3] = 0;
  if (!g.world) return;
  for (auto& p : g.world->players) {
    if (!p) continue;
    const size_t base = p->player_number == 0 ? 0 : 2;
    out[base] += p->objects ? (unsigned long)p->objects->get_count() : 0;
    out[base + 1] += p->sleeping_objects ? (unsigned long)p->sleeping_objects->get_count() : 0;
  }
}
}  // namespace seam
