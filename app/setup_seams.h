// The calls the application object makes, from inside set-up, shut-down, the loop, idle and
// paint, into the subsystems that live in other folders. Each group is defined by its owner,
// named in its heading: the display in basegame_display.cpp, sound, music and fonts in
// basegame_media.cpp, the pointer in basegame_mouse.cpp, the player file and chat log in
// player_setup.cpp, the panels in panel_app.cpp, the world in basegame_world.cpp, the
// session in basegame_comm.cpp, the scenario records in vorsk_game_scenario.cpp and the
// memory figures in basegame.cpp. Only the screen saver and low-power switches, which the
// desktop and SDL look after, stand in setup_seams.cpp.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window.h"

class basegame;
class KVO_Player;
class KVO_Sound_Driver;
class KVO_Scenario_Header;
struct program_info;

namespace seam {

// ---- Display: draw system, palette, surfaces (media/) -------------------------------------
// Deletes the diamond-map save area, the draw system (forgetting the primary area) and
// releases the game palette; each safe when the object does not exist.
void delete_diamond_map_save_area(basegame& g);
void delete_draw_system(basegame& g);
void release_game_palette(basegame& g);
// Idle display check (every 250 ms): the draw system sets its palette entries again.
void reapply_palette(basegame& g);
// Paint: let the draw system restore lost surfaces. 0 nothing to do, 1 the display mode
// changed, 2 restored (the caller redraws everything), 3 cannot restore.
int restore_surfaces(basegame& g);
// Paint: present the whole back buffer, or one rectangle of it.
void present(basegame& g);
void present_rect(basegame& g, const platform::Rect& rect);
// Clears the primary draw area to colour 0 (and presents it when present is set).
void clear_primary(basegame& g, bool present);
// Fills the main window's client area black (no draw system, or set-up not finished).
void fill_window_black(basegame& g);
// Set all 256 palette entries again from the draw system's copy.
void reset_palette_entries(basegame& g);
// Activation: restore surfaces and clear their restored marks.
void restore_surfaces_after_activation(basegame& g);
// True while the draw system changes the display mode (WM_SIZE then goes to the default).
bool display_mode_changing(basegame& g);
// WM_SIZE: resize the surfaces; true (with the new size) when the draw system reports one.
bool resize_surfaces(basegame& g, int* width, int* height);
// WM_PALETTECHANGED: let the draw system handle the change.
void palette_changed(basegame& g, platform::Wparam wparam);
// Drawing mode and screen mode of the draw system.
bool draws_through_gdi(basegame& g);
bool full_screen_direct_draw(basegame& g);
// The draw system's answer to WM_QUERYNEWPALETTE (1 without a draw system).
int query_new_palette(basegame& g);
// MSYNC: true while the primary surface is still drawing (the paint waits).
bool primary_still_drawing(basegame& g);
// resize_window in full-screen mode: change the display mode to width x height x 8.
void change_display_mode(basegame& g, int width, int height);
// Whether the draw system offers a screen of this width at 8 bits.
bool screen_size_offered(basegame& g, int width);
// Size of the primary draw area (false when there is none).
bool primary_area_size(basegame& g, int* width, int* height);

// ---- Sound and music (media/) --------------------------------------------------------------
// The window procedure hands every message to the sound driver's and the music player's
// message hooks.
void sound_message_hook(basegame& g, platform::Window w, std::uint32_t m, platform::Wparam wp,
                        platform::Lparam lp);
// Idle: the sound driver's timer hook, the stream manager's update. False when the object
// does not exist (nothing timed).
bool sound_driver_idle(basegame& g);
bool stream_manager_idle(basegame& g);
// Paint: start the queued sound plays and empty the queue.
void play_queued_sounds(basegame& g);
// Sound closed and reopened: the chat log's taunt player gives up and takes back its
// sounds (app/), every named panel releases and reloads its sounds (ui/), and every sound
// of the world's table loses its wave buffers or gets new ones on the driver (world/).
void chat_log_release_taunt_sounds(basegame& g);
void chat_log_attach_taunt_player(basegame& g);
void panels_release_sounds(basegame& g);
void panels_reload_sounds(basegame& g);
void world_reset_sound_buffers(basegame& g, KVO_Sound_Driver* driver);
// Shut-down: delete every font of the font table and free the table.
void delete_fonts(basegame& g);

// ---- Mouse pointer and interface shapes (media/) ---------------------------------------------
void delete_mouse_pointer(basegame& g);
void delete_shapes(basegame& g);
// The game pointer: poll (redraw at its new place), draw (forced or not), put back the
// background saved under it, release and re-attach its surfaces, show it.
void pointer_poll(basegame& g);
void pointer_draw(basegame& g, bool forced);
void pointer_restore_background(basegame& g);
void pointer_release_surfaces(basegame& g);
void pointer_reattach(basegame& g);
void pointer_show(basegame& g);
bool pointer_shown(basegame& g);

// ---- Player information file and chat log (app/) --------------------------------------------
// Set-up: create the player information file object from "player.nfx" (null is kept).
void create_player_info(basegame& g);
// Shut-down: save it to "player.nfx" and delete it.
void save_and_delete_player_info(basegame& g);
void delete_chat_log(basegame& g);

// ---- Panels and screens (ui/) ----------------------------------------------------------------
bool has_current_panel(basegame& g);
// Hands the message to the current panel; true when it returned nonzero (result in *out).
bool panel_handle_message(basegame& g, platform::Window w, std::uint32_t m, platform::Wparam wp,
                          platform::Lparam lp, platform::Lresult* out);
void panel_handle_idle(basegame& g);
// Paint the current panel (redraw level 2 first when full_redraw).
void panel_handle_paint(basegame& g, bool full_redraw);
void panel_handle_size(basegame& g, int width, int height);
void panel_restore_window_focus(basegame& g);
void mark_all_panels_for_redraw(basegame& g);
// The input-method user-interface setting saved and restored around display changes.
void save_input_method(basegame& g);
void restore_input_method(basegame& g);
// Detach the input method editor from the main window.
void detach_input_method(basegame& g);
// ESC on the "Status Screen": back to the previous panel, status screen deleted; true when
// the status screen was current.
bool leave_status_screen(basegame& g);
// Destroy a named panel when it exists.
void destroy_panel(basegame& g, const char* name);

// ---- World (world/) --------------------------------------------------------------------------
void delete_world(basegame& g);
// The world's player count (0 without a world).
int world_player_count(basegame& g);
// Player slot of the current player changed; the map takes over its view.
void world_set_current_player(basegame& g, int n);
KVO_Player* world_player(basegame& g, int n);
int world_current_player_index(basegame& g);
bool world_sum_player_counts(basegame& g, int* a, int* b, int* c);
void world_mark_changed(basegame& g);
std::uint32_t world_time(basegame& g);
void world_stop_sounds_if(basegame& g, int flag);
void world_player_left(basegame& g, int slot, int dropped);
void world_set_map_visible(basegame& g, int value);
void world_set_map_fog(basegame& g, int value);
// The map's two setting bytes (all visible << 1 | fog) that a game in play has on every
// machine, by its visibility and fog settings.
int game_map_settings_in_play(basegame& g);
void world_stop_sounds(basegame& g);
// The player's alliance mask byte; whether player i is an ally of player p.
std::uint8_t world_alliance_mask(basegame& g, int player);
bool world_is_ally(basegame& g, int i, int player);
// For the fps log: the object-list sizes of player 0 and their sums over the others.
void world_object_counts(basegame& g, unsigned long out[4]);

// ---- Communications (comm/) ------------------------------------------------------------------
// The DirectPlay-version check (1 passes).
int check_directplay_version();
void delete_comm(basegame& g);
bool comm_is_paused(basegame& g);
int comm_toggle_pause(basegame& g);
void comm_poll_messages(basegame& g);
int comm_link_state(basegame& g);
int comm_my_player_number(basegame& g);  // -1 without a handler
// The communication state of a slot (2 and 4: taking part, 4 a computer player); without a
// session a slot that controls a player takes part.
int comm_player_state(basegame& g, int slot);
// True on the machine that hosts the game, and without a session.
bool comm_is_host(basegame& g);
void comm_unlink_to_level(basegame& g, int level);
bool comm_player_wait(basegame& g);  // the game layer's player-wait flag
void comm_set_game_options(basegame& g, const std::uint8_t* data, int length);
// The stored options data (null when none); its length in *length.
const std::uint8_t* comm_get_game_options(basegame& g, int* length);

// ---- Scenarios and campaigns (scenario/, app/) ---------------------------------------------
KVO_Scenario_Header* build_world_scenario_header(basegame& g);
// What the players read of the game's scenario record: its player-1 start view (false when
// the game has no scenario record), its option value n, its AI file name for a player and its
// learning file name (empty when none); and the application of a player's start data.
bool scenario_start_view(basegame& g, int* x, int* y);
int scenario_option(basegame& g, int n);
std::string scenario_ai_file(basegame& g, int player);
std::string scenario_learning_file(basegame& g);
bool scenario_record_exists(basegame& g);
void scenario_apply_player_data(basegame& g, int player);
// The header writes itself to the stream; its checksum field; its deletion.
void write_scenario_header(KVO_Scenario_Header* header, int stream);
int scenario_header_checksum(const KVO_Scenario_Header* header);
void delete_scenario_header(KVO_Scenario_Header* header);

// ---- Machine state (platform/) -----------------------------------------------------------------
// Screen saver and low-power mode: whether active, and switch.
bool screen_saver_active();
void set_screen_saver_active(bool on);
bool low_power_active();
void set_low_power_active(bool on);
// Physical memory: total, available, and the available page file, in bytes.
void memory_status(std::uint64_t* total, std::uint64_t* available, std::uint64_t* page_available);

}  // namespace seam
