// Seams of the application object: the bodies that belong to subsystems in other folders,
// each with the least behaviour that lets the program run without that subsystem. Owners
// replace the bodies of their own section (see setup_seams.h); keep sections apart so that
// edits do not meet.
#include "app/setup_seams.h"

#include <fstream>
#include <new>
#include <string>

#include "app/basegame.h"
#include "app/vorsk_game.h"
#include "comm/kvo_comm_recorder.h"
#include "media/kvo_sound.h"
#include "objects/kvo_object_list.h"
#include "platform/host_info.h"
#include "platform/input.h"
#include "world/kvo_game_world.h"
#include "world/kvo_player.h"

// =============================================================================================
// The application object (game layer)
// =============================================================================================

// The game's own application object, its set-up run at once.
basegame* create_application_object(program_info* info) { return new VORSK_Game(info, 1); }

// =============================================================================================
// Display: draw system, palette, save area, screenshots and the full-map print (media/)
// =============================================================================================

// Moved to app/basegame_display.cpp.

// =============================================================================================
// Sound, music, fonts (media/)
// =============================================================================================

// Moved to app/basegame_media.cpp. What sound set-up asks of other subsystems:
namespace seam {
// The world's sounds lose their wave buffers or get new ones on the driver. The panels'
// sounds: ui/panel_app.cpp.
void world_reset_sound_buffers(basegame& g, KVO_Sound_Driver* driver) {
  if (!g.world) return;
  for (auto& sound : g.world->sounds) {
    if (sound) sound->reset_buffers(driver);
  }
}
}  // namespace seam

// =============================================================================================
// Mouse pointer, cursors and interface shapes (media/)
// =============================================================================================

// The game pointer and the cursor operations live in app/basegame_mouse.cpp.

// The interface shapes and the wait and arrow cursors live in app/basegame_media.cpp.

namespace seam {
}  // namespace seam

// =============================================================================================
// Player information file, profiles and the chat log (app/)
// =============================================================================================

// basegame::setup_chat_log: app/player_setup.cpp.
// The profile operations over the player information file: app/basegame_services.cpp.

// seam::create_player_info, save_and_delete_player_info, delete_chat_log: app/player_setup.cpp.

// =============================================================================================
// Panels and screens (ui/)
// =============================================================================================

// basegame::setup_blank_screen and the panel steps of the loop: ui/panel_app.cpp.

// =============================================================================================
// World (world/)
// =============================================================================================

// The engine world; the game layer's world replaces it when it exists.
KVO_Game_World* basegame::create_world() { return new (std::nothrow) KVO_Game_World(); }

namespace seam {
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

// =============================================================================================
// Communications (comm/)
// =============================================================================================

// The handler and what the program asks of it are in basegame_comm.cpp.

// =============================================================================================
// Scenarios, campaigns and the compressed stream (scenario/, app/)
// =============================================================================================

// The scenario header and information, and what the players read of them:
// app/vorsk_game_scenario.cpp.

// =============================================================================================
// Machine state (platform/)
// =============================================================================================

namespace seam {
// Seam: the screen saver is the desktop's business until the platform offers a switch.
bool screen_saver_active() { return false; }
void set_screen_saver_active(bool) {}
bool low_power_active() { return false; }
void set_low_power_active(bool) {}

void memory_status(std::uint64_t* total, std::uint64_t* available, std::uint64_t* page_available) {
  // The same figures the launcher's memory check reads.
  const platform::Memory_Status status = platform::memory_status();
  *total = status.total;
  *available = status.available;
  *page_available = status.page_available;
}
}  // namespace seam
