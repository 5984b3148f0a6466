// The application object's players and communication slots, countdowns, pause,
// window sizes, and the per-player tile mask tests.
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/basegame.h"
#include "app/core/compressed_stream.h"
#include "app/core/kvo_game_info.h"
#include "app/core/tile_masks.h"
#include "app/setup_seams.h"
#include "platform/input.h"
#include "scenario/kvo_campaign.h"
#include "scenario/kvo_scenario.h"

// ---- Players and slots ------------------------------------------------------------------------

void basegame::set_player(int n) {
  // Valid indexes run from 0 to one below the player count; others leave the current player
  // unchanged.
  if (!world || n < 0 || n >= seam::world_player_count(*this)) return;
  seam::world_set_current_player(*this, n);
}

// The stored index is checked against the count again, because the world hands back local_player
// as it stands. The result is null without a world or with an index outside the list.
KVO_Player* basegame::get_player() {
  if (!world) return nullptr;
  int count = seam::world_player_count(*this);
  int n = seam::world_current_player_index(*this);
  if (count <= 0 || n < 0 || n >= count) return nullptr;
  return seam::world_player(*this, n);
}

KVO_Player* basegame::get_player_by_index(int n) {
  if (!world || n < 0 || n >= seam::world_player_count(*this)) return nullptr;
  return seam::world_player(*this, n);
}

// A slot out of range answers 0, so 0 alone does not prove that the slot exists.
int basegame::get_slot_player(int slot) const {
  return slot >= 0 && slot < SLOTS ? slot_players[slot] : 0;
}

void basegame::set_slot_player(int slot, int player) {
  if (slot >= 0 && slot < SLOTS) slot_players[slot] = player;
}

// The lowest slot wins if a player number appears twice. No match is -1, since 0 is a real slot.
int basegame::find_player_slot(int player) const {
  for (int slot = 0; slot < SLOTS; ++slot)
    if (slot_players[slot] == player) return slot;
  return -1;
}

int basegame::get_my_comm_player() {
  return comm_handler ? seam::comm_my_player_number(*this) : -1;
}

bool basegame::sum_player_counts(int* a, int* b, int* c) {
  if (!world) return false;
  // The sums go into locals first, so the caller may pass null for counts it does not want.
  // Without a world the caller's variables are left untouched.
  int sa = 0, sb = 0, sc = 0;
  seam::world_sum_player_counts(*this, &sa, &sb, &sc);
  if (a) *a = sa;
  if (b) *b = sb;
  if (c) *c = sc;
  return true;
}

void basegame::clear_player_countdown(int player) {
  // A negative countdown means none is running; lower_player_countdown relies on this.
  if (player >= 0 && player < SLOTS) player_countdowns[player] = -1;
}

// A running countdown can only be shortened. From -1, a value of 50 starts it at 50, a later 80
// changes nothing, and 20 brings it down to 20.
void basegame::lower_player_countdown(int player, int value) {
  if (player < 0 || player >= SLOTS) return;
  int& current = player_countdowns[player];
  if (current < 0 || current > value) current = value;
}

int basegame::get_player_countdown(int player, int* out) const {
  // A player out of range reads as 0, not as the -1 of a cleared countdown.
  int v = player >= 0 && player < SLOTS ? player_countdowns[player] : 0;
  if (out) *out = v;
  return v;
}

// ---- Pause ----------------------------------------------------------------------------------

int basegame::is_paused(int force) {
  // In mode 7 the game never counts as paused, even with force.
  if (game_mode == 7) return 0;
  // A single-player game answers 0 unless force is given; set_pause forces the question to learn
  // the real state.
  if (force || is_multiplayer()) return seam::comm_is_paused(*this) ? 1 : 0;
  return 0;
}

int basegame::toggle_pause() {
  int toggled = seam::comm_toggle_pause(*this);
  // This holds the world's clock for the next step, after a resume as well as after a pause.
  seam::world_mark_changed(*this);
  // Only automatic pauses are logged, so set_pause has to set the flag before it calls here.
  if (fps_log && auto_pause_flag) {
    std::fprintf(fps_log, "Auto paused at game time %lu\n", (unsigned long)seam::world_time(*this));
    std::fflush(fps_log);
  }
  return toggled;
}

// The pause can only be toggled, so the present state is read first and the call ends if it is
// already the wanted one. Toggling regardless would turn a second request to pause into a resume.
void basegame::set_pause(int on, int automatic) {
  auto_paused_state = game_mode == 7 ? 0 : is_paused(1);
  // Both sides are reduced to true or false, so on may be any nonzero value. auto_paused_state
  // keeps the state from before the change.
  if ((auto_paused_state != 0) == (on != 0)) return;
  // Resuming clears the flag, so the toggle that ends an automatic pause writes no log line.
  auto_pause_flag = on ? automatic : 0;
  toggle_pause();
}

// ---- Window ---------------------------------------------------------------------------------

void basegame::get_mouse_position(int* x, int* y) {
  // The platform reports positions in the main window's coordinates in both modes.
  platform::Point p = platform::get_cursor_pos();
  if (!prog_info->full_screen) {
    // In a window, a position left of or above the origin can arrive as an unsigned 16-bit number.
    // 65530 becomes -6.
    if (p.x > 60000) p.x -= 65536;
    if (p.y > 60000) p.y -= 65536;
  }
  if (x) *x = p.x;
  if (y) *y = p.y;
}

void basegame::set_game_window_size() {
  // The flag records which of the two sizes the window follows; set_game_size looks at it.
  game_window_flag = 1;
  resize_window(prog_info->game_width, prog_info->game_height);
}

void basegame::set_menu_window_size() {
  game_window_flag = 0;
  resize_window(prog_info->menu_width, prog_info->menu_height);
}

void basegame::set_screen_size(int width, int height) {
  if (width <= 0 || height <= 0) return;
  prog_info->screen_width = width;
  prog_info->screen_height = height;
  // The front-end screens and the game are drawn at the size the player chose.
  prog_info->menu_width = prog_info->game_width = width;
  prog_info->menu_height = prog_info->game_height = height;
  // Before the window exists only the sizes are recorded.
  if (window_created) resize_window(width, height);
}

void basegame::set_game_size(int width, int height) {
  prog_info->game_width = width;
  prog_info->game_height = height;
  // While the menu size is in use the new size is just stored; set_game_window_size applies it
  // later.
  if (game_window_flag) resize_window(width, height);
}

// Full screen changes the display mode, a window is only given a new rectangle. Both paths end by
// destroying the status panel, but the early returns leave it alone.
void basegame::resize_window(int width, int height) {
  int area_w = 0, area_h = 0;
  // If the drawing area already has this size, the mode change and the full redraw are spared.
  if (seam::primary_area_size(*this, &area_w, &area_h) && area_w == width && area_h == height)
    return;
  if (draw_system && seam::full_screen_direct_draw(*this)) {
    platform::set_cursor(platform::Cursor::none);
    // The pointer gives up its surfaces before the mode changes, and the redraw is asked for only
    // after the surfaces have been restored.
    seam::pointer_release_surfaces(*this);
    seam::change_display_mode(*this, width, height);
    seam::restore_surfaces_after_activation(*this);
    request_full_redraw();
    reactivation_redraw = 1;
  } else if (main_window) {
    const int sw = platform::screen_width(), sh = platform::screen_height();
    // A window larger than the screen is refused and the old size stays.
    if (width > sw || height > sh) return;
    platform::set_window_rect(main_window, {0, 0, width, height});
  }
  seam::destroy_panel(*this, "Status Screen");
}

void basegame::update_window() {
  if (main_window) platform::update_window(main_window);
}

void basegame::close_window() {
  if (main_window) platform::send_message(main_window, platform::WM_CLOSE, 0, 0);
}

void basegame::request_full_redraw() {
  full_redraw = 1;
  seam::mark_all_panels_for_redraw(*this);
}

void basegame::set_map_visible(int value) {
  if (world) seam::world_set_map_visible(*this, value);
}
void basegame::set_map_fog(int value) {
  if (world) seam::world_set_map_fog(*this, value);
}
void basegame::stop_world_sounds() {
  if (world) seam::world_stop_sounds(*this);
}

// ---- Profiles and campaign progress in the player information file ----------------------------

int basegame::get_current_profile_index() {
  return game_info ? game_info->get_current_profile_index() : -1;
}

KVO_Player_Profile* basegame::get_current_profile() {
  return game_info ? game_info->get_profile() : nullptr;
}

int basegame::select_profile(int index) {
  return game_info && game_info->select_profile(index) ? 1 : 0;
}

int basegame::rename_profile(int index, const char* name) {
  if (!game_info || !name) return 0;
  // Renaming works on the selected profile, so the wanted one is selected for the moment and the
  // former one is selected again afterwards, whether or not the renaming worked.
  const int former = game_info->get_current_profile_index();
  int renamed = game_info->select_profile(index) && game_info->rename_profile(name) ? 1 : 0;
  game_info->select_profile(former);
  return renamed;
}

void basegame::get_campaign_position(int* campaign, int* profile, int* scenario) {
  // Without player information all three read as -1. Null pointers are skipped.
  int c = -1, p = -1, s = -1;
  if (game_info) {
    c = game_info->get_campaign_index();
    p = game_info->get_current_profile_index();
    s = game_info->get_scenario_index();
  }
  if (campaign) *campaign = c;
  if (profile) *profile = p;
  if (scenario) *scenario = s;
}

bool basegame::select_campaign_scenario(int campaign, int profile, int scenario) {
  if (!game_info) return false;
  // The chain stops at the first step that fails, and selections made before it are not undone
  // here.
  return game_info->select_profile(profile) && game_info->select_campaign(campaign) &&
         game_info->set_scenario_position(scenario, false);
}

void basegame::complete_scenario() {
  if (game_info) game_info->complete_scenario();
}

// The -1 given without player information is what load_scenario takes as a failed open.
int basegame::open_campaign_file() { return game_info ? game_info->open_current_scenario() : -1; }

void basegame::scan_campaign_files() {
  if (!game_info || !prog_info) return;
  game_info->set_campaigns(scan_campaign_folder(prog_info->folder(program_info::CAMPAIGN_FOLDER)));
}

// ---- Tile masks -----------------------------------------------------------------------------

std::uint8_t player_ally_mask(int player) {
  // Bit n - 1 stands for player n, so eight players fit in the byte. Without a game, or for player
  // 0, the mask is empty.
  if (!the_game || player < 1 || player > 8) return 0;
  // A mask kept by the player itself is used as it is; only a zero one is worked out below.
  std::uint8_t own = seam::world_alliance_mask(*the_game, player);
  if (own) return own;
  std::uint8_t mask = 0;
  int n = the_game->get_number_players();
  // Each player i is asked whether it counts this player as an ally. If players 1 and 3 say yes,
  // the mask is 1 | 4 = 5.
  for (int i = 1; i <= n && i <= 8; ++i)
    if (seam::world_is_ally(*the_game, i, player)) mask |= std::uint8_t(1u << (i - 1));
  return mask;
}

bool tile_mask_has_non_ally(const tile_masks& tile, int player) {
  if (player < 1 || player > 8 || tile.a == 0) return false;
  // With tile.a at 5 and an ally mask of 1, bit 4 is left over and the answer is true. With an
  // empty ally mask, every bit in tile.a counts as a non-ally.
  return (tile.a & ~player_ally_mask(player)) != 0;
}

bool tile_mask_has_ally(const tile_masks& tile, int player) {
  if (player < 1 || player > 8 || tile.a == 0) return false;
  return (tile.a & player_ally_mask(player)) != 0;
}

bool tile_mask_b_has_player_or_ally(const tile_masks& tile, int player, bool allies_too) {
  if (player < 1 || player > 8 || tile.b == 0) return false;
  // The player's own bit is tested directly, so it counts whatever the ally mask holds. For player
  // 3 it is 1 << 2 = 4.
  if (tile.b & (1u << (player - 1))) return true;
  return allies_too && (tile.b & player_ally_mask(player)) != 0;
}

bool tile_mask_c_has_ally(const tile_masks& tile, int player) {
  if (player < 1 || player > 8 || tile.c == 0) return false;
  return (tile.c & player_ally_mask(player)) != 0;
}

// ---- Scenarios and the world data file ----------------------------------------------------------

namespace {

// A scenario file name must stay inside the scenario folder: a plain name, no folder, no
// drive. Names reach here from other players' settings, so anything else is refused.
bool is_plain_file_name(const char* name) {
  // "map.scn" passes; "../map.scn" and "C:map.scn" do not. Both kinds of slash are refused on
  // every platform.
  if (!name || !*name) return false;
  std::string_view n(name);
  if (n == "." || n == "..") return false;
  return n.find_first_of("\\/:") == std::string_view::npos;
}

}  // namespace

// The file starts with a four-byte version, a four-byte header size and the raw header; the
// compressed part follows. Null is returned if a step fails, otherwise the caller owns the
// scenario. With from_campaign set, file_name is ignored.
KVO_Scenario* basegame::load_scenario(const char* file_name, int from_campaign) {
  int h = -1;
  if (from_campaign) {
    h = open_campaign_file();
  } else if (is_plain_file_name(file_name)) {
    // The name is joined on directly, so the folder text must already end in its separator.
    std::string path = std::string(prog_info->folder(program_info::SCENARIO_FOLDER)) + file_name;
    h = compressed_stream::open_read(path);
  }
  if (h < 0) return nullptr;
  char version[4];
  std::uint32_t header_size = 0;
  compressed_stream::read_raw(h, version, 4);
  // A file too short for the version fails here too, as the size cannot be read in full.
  if (compressed_stream::read_raw(h, &header_size, 4) != 4) {
    compressed_stream::close(h);
    return nullptr;
  }
  // The raw header is skipped piece by piece; a size the file cannot hold fails the load.
  std::vector<std::uint8_t> scratch(header_size < 65536 ? header_size : 65536);
  // At most 65536 bytes are held at a time, however large the size field claims to be. A header of
  // 150000 bytes is read as 65536, 65536 and 18928.
  for (std::uint32_t left = header_size; left > 0;) {
    std::uint32_t n = left < scratch.size() ? left : std::uint32_t(scratch.size());
    if (compressed_stream::read_raw(h, scratch.data(), n) != int(n)) {
      compressed_stream::close(h);
      return nullptr;
    }
    left -= n;
  }
  std::uint8_t next_id[4];
  // The value is not used, but its four bytes must be consumed or the scenario would be read from
  // the wrong place.
  compressed_stream::read(h, next_id, 4);
  KVO_Scenario* scenario = read_scenario(h);
  compressed_stream::close(h);
  return scenario;
}

KVO_Scenario* basegame::read_scenario(int stream) {
  // The failure flag is shared with other stream reading, so it is cleared first; an old failure
  // would otherwise reject a good scenario.
  stream_read_failed = 0;
  // Read for its lists, not for a game: the map type stays the application's.
  auto scenario = std::make_unique<KVO_Scenario>(stream, nullptr, 1);
  // A damaged record gives no scenario rather than one with half its players.
  return stream_read_failed ? nullptr : scenario.release();
}

void basegame::write_scenario_header(int stream) {
  KVO_Scenario_Header* header = seam::build_world_scenario_header(*this);
  if (!header) {
    // Read as a header size, the way load_scenario does, four zero bytes mean that there is
    // nothing to skip.
    const std::uint8_t zero[4] = {0, 0, 0, 0};
    compressed_stream::write_raw(stream, zero, 4);
    return;
  }
  seam::write_scenario_header(header, stream);
  // The header was built for this call alone and is deleted once written.
  seam::delete_scenario_header(header);
}

// A refused name, a file that will not open and an unreadable header all give 0.
int basegame::get_scenarion_checksum(const char* file_name) {
  if (!is_plain_file_name(file_name)) return 0;
  std::string path = std::string(prog_info->folder(program_info::SCENARIO_FOLDER)) + file_name;
  int h = compressed_stream::open_read(path);
  if (h < 0) return 0;
  char version[4];
  // The version is read only to move past it, so that the header reader starts at the header.
  compressed_stream::read_raw(h, version, 4);
  KVO_Scenario_Header* header = read_scenario_header(h);
  // Closed before the header is tested, so both outcomes release the stream.
  compressed_stream::close(h);
  if (!header) return 0;
  int checksum = seam::scenario_header_checksum(header);
  seam::delete_scenario_header(header);
  return checksum;
}

// Set-up reads the version text and the civilization count at the head of the world data
// file; a missing or damaged file is no error here.
bool basegame::read_world_data_head(int* civilization_count) {
  int h = compressed_stream::open_read(prog_info->world_data_file, file_read_only | file_binary);
  if (h < 0) return false;
  char version[8];
  compressed_stream::read(h, version, 8);
  std::int16_t count = compressed_stream::read_i16(h);
  compressed_stream::close(h);
  // The count is handed over only after this test, so on failure the caller's variable keeps its
  // value.
  if (stream_read_failed) return false;
  *civilization_count = count;
  return true;
}
