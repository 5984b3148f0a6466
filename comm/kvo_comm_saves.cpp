// The handler's multiplayer saves and restore: the save command every machine carries out at
// one turn, the session header written at the start of each save, and, for a restored game,
// the session header read back, the joiners' claims on their saved slots and the header of a
// save received from the host.
#include <cctype>
#include <cstdio>
#include <ctime>

#include "app/core/field_bytes.h"
#include "comm/kvo_comm_handler.h"
#include "comm/kvo_command_records.h"
#include "platform/text_compare.h"

namespace {

std::array<std::uint8_t, 16> guid_bytes(const platform::Dp_Guid& g) {
  std::array<std::uint8_t, 16> b{};
  for (int i = 0; i < 4; ++i) store_le32(b.data() + 4 * i, g.w[std::size_t(i)]);
  return b;
}

// The local time as asctime writes it, without its newline.
std::string local_time_text() {
  const std::time_t now = std::time(nullptr);
  const std::tm* t = std::localtime(&now);
  char when[64] = {};
  if (t) std::strftime(when, sizeof when, "%a %b %e %H:%M:%S %Y", t);
  return when;
}

}  // namespace

KVO_MP_Saved_Games& KVO_Comm_Handler::attach_saved_games(const std::string& folder) {
  saved_games = std::make_unique<KVO_MP_Saved_Games>(folder);
  return *saved_games;
}

void KVO_Comm_Handler::fill_save_header(MP_Save_Header& h) const {
  const int me = get_my_player_number();
  h.local_name = local_short_name;
  h.save_checksum = save_number;
  h.local_player = me;
  h.local_game_player = slot_player(me);
  h.random_seed = shared_seed;
  h.guid = guid_bytes(game_guid);
  for (int i = 1; i < SLOTS && i <= player_count; ++i) {
    MP_Save_Player& p = h.players[std::size_t(i)];
    const int state = comm_state[std::size_t(i)];
    const bool here = state == 2 || state == 4 || state == 5;
    p.used = p.used || here || state == 3 || slot_players[std::size_t(i)] >= 1 ? 1 : 0;
    if (!p.used) {
      p.name.clear();
      continue;
    }
    // The game tells computers and resignations apart (fill_save_fields); a slot nobody holds
    // any more is kept as its human or computer player.
    p.kind = 1;
    p.slot = i;
    p.game_player = slot_player(i);
    p.name = i == me ? local_short_name : name[std::size_t(i)];
  }
  if (host_record.fill_save_fields) host_record.fill_save_fields(h);
}

int KVO_Comm_Handler::save_multiplayer_game_header(const char* file, bool fill) {
  if (!saved_games) return 0;
  save_turn = turn;
  if (fill) fill_save_header(session_header);
  // The load screens show this time as the save's: it is when the file was written, not
  // when the session was named.
  session_header.name_time = local_time_text();
  session_header.valid = 1;
  if (file) {
    session_header.named = 1;
    session_header.save_checksum = save_number;
    session_header.file_name = file;
  } else {
    session_header.named = 0;
    session_header.save_checksum = 0;
  }
  const int written = saved_games->write_header(session_header);
  if (written && session_header.named) saved_games->delete_temp_saves(session_header);
  return written;
}

int KVO_Comm_Handler::send_save_command(const std::string& file, int flag) {
  const std::string base = mp_save_file_name(file);
  if (base.empty() || base.size() > std::size_t(KVO_CMD_SAVE_NAME)) return 0;
  if (host_record.leaving_game && host_record.leaving_game()) return 1;
  if (flag == 0) {
    show_save_notice(get_my_player_number());
    if (multiplayer) {
      const std::uint8_t notice[1] = {'0'};
      transmit(KVO_MSG_SAVING_NOTICE, notice, 1);
    }
  }
  ++save_number;
  Command_Record_Writer w(KVO_CMD_SAVE_LENGTH, KVO_CMD_SAVE_GAME);
  w.u8(1, std::uint8_t(flag ? 1 : 0));
  w.u8(2, std::uint8_t(get_my_player_number()));
  for (std::size_t i = 0; i < base.size(); ++i) w.u8(3 + i, std::uint8_t(base[i]));
  w.i32(264, save_number);
  const std::vector<std::uint8_t>& r = w.bytes();
  return NewCmnd(r.data(), int(r.size())) ? 1 : 0;
}

std::string KVO_Comm_Handler::make_save_name(const char* name, bool with_extension) const {
  std::string base = name && *name ? name : host_record.text ? host_record.text(9953) : "";
  return format_save_name(base, with_extension);
}

int KVO_Comm_Handler::execute_save_command(const std::string& file, std::int32_t number,
                                           const std::function<bool(const std::string&)>& save_world) {
  set_save_number(number);
  const std::string base = mp_save_file_name(file);
  // A name that is not a plain one saves nothing, alike on every machine.
  if (base.empty()) return 0;
  const bool saved = save_world && save_world(base);
  save_multiplayer_game_header(saved ? base.c_str() : nullptr, true);
  if (!saved && host_record.chat_line && host_record.text) host_record.chat_line(0, host_record.text(9009));
  return saved ? 1 : 0;
}

int KVO_Comm_Handler::load_restore_header(const std::string& file) {
  MP_Save_Header h;
  if (!saved_games || file.find_first_of("/\\:") != std::string::npos) return 0;
  saved_games->rebuild_list();
  if (!saved_games->read_header(h, file) || !h.valid) return 0;
  session_header = h;
  save_number = h.save_checksum;
  if (host && restore && is_lobby_launch()) {
    // The lobby made the session: the restored game keeps the saved game's identity (a host
    // by address hosts with it), and the players who came first take their slots now.
    game_guid = session_guid_of_header();
    shared_changed = true;
    std::vector<std::vector<std::uint8_t>> waiting;
    waiting.swap(held_joins);
    for (const auto& m : waiting) handle_system_message(m.data(), int(m.size()));
    announce_restored_save();
  }
  return 1;
}

void KVO_Comm_Handler::announce_restored_save() {
  if (!host || !restore || !files || !session_header.valid || session_header.file_name.empty() ||
      !host_record.announce_file)
    return;
  for (int p = 1; p <= 8 && p <= player_count; ++p)
    if (p != local_player && comm_state[std::size_t(p)] == 2 && files->needs_file(p) &&
        files->slot_state(p) == file_transfer::IDLE)
      host_record.announce_file(p, session_header.file_name, file_transfer::TYPE_MP_SAVE);
}

platform::Dp_Guid KVO_Comm_Handler::session_guid_of_header() const {
  platform::Dp_Guid g;
  for (int i = 0; i < 4; ++i) g.w[std::size_t(i)] = load_le32(session_header.guid.data() + 4 * i);
  return g;
}

void KVO_Comm_Handler::set_restore_slot_claim(bool wants_file) {
  const int number = session_header.valid ? session_header.local_player : restore_player_number;
  if (number >= 1 && number < SLOTS) {
    local_long_name = std::to_string(number) + (wants_file ? "Y" : "N");
    // A save received for this claim is this machine's as the player it claimed.
    restore_player_number = number;
  }
  restore_claim = wants_file;
}

void KVO_Comm_Handler::set_session_name(const std::string& name, bool as_given) {
  if (as_given) {
    session_name = name;
    return;
  }
  session_header.game_name = name;
  session_header.name_time = local_time_text();
  session_name = name + " [" + local_short_name + "]";
}

void KVO_Comm_Handler::set_restore_session_name(const std::string& display, int number) {
  session_name = std::string("\x03\x02,") + session_header.guid_text() + "," + std::to_string(number) + "," + display;
}

bool KVO_Comm_Handler::parse_restore_claim(const std::string& claim, int* number, bool* wants_file) {
  std::size_t digits = 0;
  while (digits < claim.size() && digits < 2 && std::isdigit(static_cast<unsigned char>(claim[digits]))) ++digits;
  if (digits == 0 || claim.size() != digits + 1 || (claim[digits] != 'Y' && claim[digits] != 'N')) return false;
  if (number) *number = std::stoi(claim.substr(0, digits));
  if (wants_file) *wants_file = claim[digits] == 'Y';
  return true;
}

int KVO_Comm_Handler::restore_claim_slot(const std::string& claim, bool* wants_file) const {
  int n = 0;
  bool wants = false;
  if (!parse_restore_claim(claim, &n, &wants)) return 0;
  if (n < 1 || n > player_count || n >= SLOTS || !session_header.valid) return 0;
  const MP_Save_Player& entry = session_header.players[std::size_t(n)];
  if (!entry.used || entry.kind != 1) return 0;
  const int slot = ::map_restore_player(session_header, session_header.local_player, n);
  if (!valid(slot) || comm_state[std::size_t(slot)] != 0) return 0;
  if (wants_file) *wants_file = wants;
  return slot;
}

int KVO_Comm_Handler::map_restore_player(int n) const {
  if (!session_header.valid || n < 1 || n > 8) return 14;
  // The host knows its saved slot from the header; the others from its shared data.
  int s = host ? session_header.local_player : saved_position[1];
  if (s < 1 || s > 8) s = 1;
  const int c = ::map_restore_player(session_header, s, n);
  return c >= 0 && c < 10 ? c : 14;
}

void KVO_Comm_Handler::received_save_installed(const std::string& target, std::int32_t check,
                                               const MP_Save_Header& received) {
  restore_claim = false;
  if (target.empty() || !saved_games) {
    session_header.save_checksum = 0;
    return;
  }
  const std::size_t cut = target.find_last_of("/\\");
  const std::string installed = cut == std::string::npos ? target : target.substr(cut + 1);
  // This machine's own save of the game, older than the one received, gives way to it.
  if (!session_header.file_name.empty() && !platform::equal_no_case(session_header.file_name, installed))
    saved_games->delete_file(session_header.file_name);
  // The host's header, as this machine's player: the number it claimed and its own name.
  session_header = received;
  session_header.file_name = installed;
  if (restore_player_number >= 1 && restore_player_number < SLOTS) {
    session_header.local_player = restore_player_number;
    session_header.local_game_player = session_header.players[std::size_t(restore_player_number)].game_player;
  }
  session_header.local_name = local_short_name;
  session_header.valid = 1;
  session_header.named = 1;
  session_header.save_checksum = check;
  // The game's save numbers go on from the received save's, as from a save read here.
  save_number = check;
  saved_games->write_header(session_header);
}
