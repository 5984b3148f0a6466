// The application's communications handler: made at set-up, deleted at shut-down, and what
// the rest of the program asks of it.
#include <array>
#include <cstdio>
#include <span>
#include <string>

#include "app/basegame.h"
#include "app/core/chat_log.h"
#include "app/core/command_line.h"
#include "app/core/debug_log.h"
#include "app/core/program_info.h"
#include "app/core/registry_key.h"
#include "app/setup_seams.h"
#include "comm/kvo_comm_handler.h"
#include "comm/kvo_command.h"
#include "view/kvo_draw_list.h"
#include "world/vorsk_world.h"
#include "comm/kvo_comm_version.h"
#include "media/mouseptr.h"
#include "platform/files.h"
#include "platform/window.h"
#include "world/kvo_game_world.h"
#include "world/kvo_player.h"
#include "world/kvo_world_sync.h"

namespace {

// The transfer of files to joining players, with the game's folders and its "ReceivingFile"
// value (kept in the registry so that the next start removes a file left half received).
void attach_file_transfer(basegame& g) {
  KVO_File_Transfer::Link link;
  link.get_receiving = [&g] {
    const char* v = g.registry ? g.registry->read_string(1, "ReceivingFile") : nullptr;
    return std::string(v ? v : "*");
  };
  link.set_receiving = [&g](const std::string& v) {
    if (g.registry) g.registry->write_string(1, "ReceivingFile", v.c_str(), int(v.size()));
  };
  link.scenario_checksum = [&g](const std::string& path) { return std::int32_t(g.get_scenarion_checksum(path.c_str())); };
  // A received save that could not be installed is said in the chat as a notice.
  link.notice = [&g](int text) {
    if (!the_chat_log) return;
    char line[512] = {};
    g.copy_string(text, line, sizeof line);
    the_chat_log->add_message(nullptr, line, -1, 1, false);
  };
  auto folder = [&g](program_info::Folder f) { return std::string(g.prog_info ? g.prog_info->folder(f) : ""); };
  g.comm_handler->attach_file_transfer(link, {folder(program_info::SCENARIO_FOLDER),
                                              folder(program_info::SAVEGAME_MULTI_FOLDER),
                                              folder(program_info::RANDOM_FOLDER)});
}

}  // namespace

// Marked out when its player was defeated, resigned by its command, or won: each of these
// happens in the world's step, so every machine knows it at the same time.
bool basegame::is_slot_out_of_game(int slot) {
  if (slot < 1 || slot >= SLOTS) return false;
  if (options.byte(game_options_block::SLOT_VERSIONS + slot) & 1) return true;
  if (world && world->command && world->command->resigned_slots[std::size_t(slot)]) return true;
  const int n = get_slot_player(slot);
  const KVO_Player* p = world && n > 0 ? world->get_player(n) : nullptr;
  return p && p->game_status == STATUS_WON;
}

// The status word of the synchronisation record. Two bits per slot that controls a player:
// 0 for a computer player, 2 for a player out of the game (its machine shows the whole map),
// else the map's setting bytes, read from this machine's map for its own slot and taken for
// the others as every machine's map holds them in play. From bit 16 the sum of the human
// slots' player numbers, this machine's own being the player it views; the two cheat options
// in bits 30 and 31; and, while this machine plays, what its map view drew where its player
// cannot see. A machine whose map or view shows more than its player may see, or that views
// another player, makes another word than the rest.
std::uint32_t basegame::sync_status_word() {
  std::uint32_t word = 0;
  const int me = get_my_comm_player();
  const std::uint32_t in_play = std::uint32_t(seam::game_map_settings_in_play(*this)) & 3;
  for (int slot = 1; slot <= 8; ++slot) {
    const int n = get_slot_player(slot);
    const KVO_Player* p = world && n > 0 ? world->get_player(n) : nullptr;
    if (p) {
      std::uint32_t bits = in_play;
      if (p->is_computer_player()) bits = 0;
      else if (is_slot_out_of_game(slot)) bits = 2;
      else if (slot == me) bits = (world->get_map_visible() ? 2u : 0u) | (world->get_map_fog() ? 1u : 0u);
      word |= bits << (2 * (slot - 1));
    }
    if (p && p->is_computer_player()) continue;
    const int counted = slot == me ? seam::world_current_player_index(*this) : (p ? n : 0);
    word += std::uint32_t(counted) << 16;
  }
  if (get_cheat_override()) word |= 1u << 30;
  if (get_cheats_enabled()) word |= 1u << 31;
  if (me >= 1 && me <= 8 && !is_slot_out_of_game(me))
    word += draw_list_globals().unseen_objects + draw_list_globals().unseen_terrain;
  return word;
}

int basegame::setup_comm() {
  if (comm_handler) return 1;
  KVO_Comm_Host host;
  host.post = [this](int code, std::int32_t p) {
    if (main_window) platform::post_message(main_window, platform::WM_USER, bg_wparam(code), bg_lparam(p));
  };
  host.has_option = [this](const std::string& word) { return has_command_line_option(word.c_str()); };
  host.option_value = [this](const std::string& option) {
    return int(command_line::option_number(prog_info->command_line, option));
  };
  host.text = [this](int id) {
    char b[512] = {};
    copy_string(id, b, sizeof b);
    return std::string(b);
  };
  // A chat line for this machine goes into the chat log, which tells the current screen.
  host.chat_line = [this](int sender, const std::string& text) {
    if (!the_chat_log || !comm_handler) return;
    const char* who = comm_handler->valid(sender) ? comm_handler->name[std::size_t(sender)].c_str() : nullptr;
    the_chat_log->add_message(who, text.c_str(), sender, 0, false);
  };
  host.chat_recipients = [this](int sender, const char* recipients, const std::string& text) {
    if (auto* w = dynamic_cast<VORSK_World*>(world)) w->record_chat_taunt(sender, recipients, text);
  };
  // The synchronisation record's world values: field 3 (the world time plus the world's
  // digest), the players' summed sync values and the status word.
  host.sync_values = [this](std::int32_t world_time, std::array<std::int32_t, 5>* out) {
    out->fill(0);
    (*out)[0] = world_time;
    if (!world) return;
    const KVO_World_Sync s = world_sync_values(*world);
    (*out)[0] = std::int32_t(std::uint32_t(world_time) + std::uint32_t(world_sync_digest(s)));
    for (std::size_t k = 0; k < 3; ++k) (*out)[1 + k] = s.values[k];
    (*out)[4] = std::int32_t(sync_status_word());
  };
  // With a log folder on the command line ("LOGDIR:") the session keeps its log there: its
  // statistics every 5 s, refused command records and the host's control lines.
  if (debug_log_folder[0]) {
    const std::string path = std::string(debug_log_folder) + "comm" + debug_log_suffix + ".txt";
    host.log_line = [path](const std::string& line) {
      if (std::FILE* f = std::fopen(platform::map_path(path).c_str(), "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
      }
    };
  }
  host.state_dump = [this] { return world ? world_state_dump(*world) : std::string(); };
  // Into the log folder, named by machine, so that the dumps of two machines can be compared
  // line by line to find the first object they differ in.
  host.write_state_dump = [this](std::uint32_t turn, const std::string& dump) {
    const int me = comm_handler ? comm_handler->get_my_player_number() : 0;
    const std::string path = std::string(debug_log_folder) + "outofsync-player" + std::to_string(me) + ".txt";
    const std::string text = "turn " + std::to_string(turn) + "\n" + dump;
    platform::write_file_atomically(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  };
  comm_handler = new KVO_Comm_Handler(8, this);
  comm_handler->host_record = std::move(host);
  attach_file_transfer(*this);
  // The pointer's poll services the session while a game runs.
  mouse_pointer_comm_service = [] {
    if (the_game && the_game->comm_handler) the_game->comm_handler->idle_poll();
  };
  return 1;
}

int basegame::reset_comm() {
  seam::delete_comm(*this);
  return setup_comm();
}

namespace seam {
int check_directplay_version() { return ::check_directplay_version() ? 1 : 0; }
void delete_comm(basegame& g) {
  delete g.comm_handler;
  g.comm_handler = nullptr;
}
bool comm_is_paused(basegame& g) { return g.comm_handler && g.comm_handler->is_paused(); }
int comm_toggle_pause(basegame& g) {
  KVO_Comm_Handler* h = g.comm_handler;
  // Alone the pause is this handler's own; in a session the host pauses for everyone.
  if (!h) return 0;
  return h->toggle_pause();
}
void comm_poll_messages(basegame& g) {
  if (g.comm_handler) g.comm_handler->poll_messages();
}
int comm_link_state(basegame& g) { return g.comm_handler ? g.comm_handler->compute_link_level() : 0; }
int comm_my_player_number(basegame& g) { return g.comm_handler ? g.comm_handler->get_my_player_number() : -1; }
int comm_player_state(basegame& g, int slot) {
  if (g.comm_handler && g.comm_handler->multiplayer) return g.comm_handler->get_player_state(slot);
  if (g.get_slot_player(slot) <= 0) return 0;
  // A single-player setup says which slots are computer players; other games (tests, tools)
  // set slot players only, and those take part as humans.
  const int state = slot >= 0 && slot < basegame::SLOTS ? g.slot_states[slot] : 0;
  return state == 4 ? 4 : 2;
}
bool comm_is_host(basegame& g) { return !g.comm_handler || g.comm_handler->is_host_machine(); }
void comm_unlink_to_level(basegame& g, int level) {
  if (g.comm_handler) g.comm_handler->unlink_to_level(level);
}
bool comm_player_wait(basegame&) { return false; }
void comm_set_game_options(basegame& g, const std::uint8_t* data, int length) {
  if (g.comm_handler) g.comm_handler->set_game_options_data(data, length);
}
const std::uint8_t* comm_get_game_options(basegame& g, int* length) {
  *length = 0;
  return g.comm_handler ? g.comm_handler->get_game_options_data(length) : nullptr;
}
}  // namespace seam
