// File transfer to joining players (see the header).
#include "comm/kvo_file_transfer.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "app/core/file_handles.h"
#include "comm/kvo_mp_saved_games.h"
#include "platform/files.h"

namespace file_transfer {

namespace {
// The shift works on the unsigned form, so negative values travel unchanged, and byte 0 is the
// lowest whatever the machine's own order. 1300 is written as 20, 5, 0, 0, and get32 puts the same
// number together again.
void put32(uint8_t* p, int32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(uint32_t(v) >> (8 * i));
}
int32_t get32(const uint8_t* p) {
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}
// Only the name is lowered, so ext must be given in lower case. A name that is nothing but the
// extension, such as ".scn", is refused because its size is not above n.
bool ends_with(const std::string& s, const char* ext) {
  const size_t n = std::strlen(ext);
  if (s.size() <= n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(uint8_t(s[s.size() - n + i])) != ext[i]) return false;
  return true;
}
}  // namespace

std::vector<uint8_t> encode(const Announce& a) {
  std::vector<uint8_t> m(ANNOUNCE_SIZE, 0);
  m[0] = '#';
  m[1] = 1;
  // At most 401 bytes of the name go to offsets 2 to 402. Offset 403 therefore keeps its zero from
  // the fill, and a longer name is cut but still terminated.
  std::memcpy(m.data() + 2, a.name.data(), std::min<size_t>(a.name.size(), 401));
  put32(m.data() + 404, a.type);
  put32(m.data() + 408, a.check);
  put32(m.data() + 412, a.size);
  return m;
}

std::vector<uint8_t> encode(const Data& d) {
  std::vector<uint8_t> m(DATA_SIZE, 0);
  m[0] = '$';
  put32(m.data() + 4, d.length);
  put32(m.data() + 8, d.position);
  // The length field above is written as given, but the copy is clamped to 0 to MAX_PACKET, so an
  // odd length cannot read past d.bytes. The message has the full DATA_SIZE even for a short last
  // packet, which parse_data insists on.
  std::memcpy(m.data() + 12, d.bytes.data(), size_t(std::clamp(d.length, 0, MAX_PACKET)));
  return m;
}

std::vector<uint8_t> encode(const Ack_Message& a) {
  std::vector<uint8_t> m(ACK_SIZE, 0);
  m[0] = '^';
  m[1] = uint8_t(a.code);
  put32(m.data() + 4, a.position);
  return m;
}

std::optional<Announce> parse_announce(std::span<const uint8_t> m) {
  if (m.size() != ANNOUNCE_SIZE || m[0] != '#') return std::nullopt;
  Announce a;
  const auto* p = reinterpret_cast<const char*>(m.data() + 2);
  // strnlen stops at offset 403 at the latest, so a name without a terminator cannot run into the
  // type field at 404.
  a.name.assign(p, strnlen(p, 402));
  a.type = get32(m.data() + 404);
  a.check = get32(m.data() + 408);
  a.size = get32(m.data() + 412);
  return a;
}

// Only the size and the kind byte are checked here. Length and position come through unchecked,
// and on_data must test them before it uses them.
std::optional<Data> parse_data(std::span<const uint8_t> m) {
  if (m.size() != DATA_SIZE || m[0] != '$') return std::nullopt;
  Data d;
  d.length = get32(m.data() + 4);
  d.position = get32(m.data() + 8);
  std::memcpy(d.bytes.data(), m.data() + 12, MAX_PACKET);
  return d;
}

std::optional<Ack_Message> parse_ack(std::span<const uint8_t> m) {
  if (m.size() != ACK_SIZE || m[0] != '^') return std::nullopt;
  return Ack_Message{char(m[1]), get32(m.data() + 4)};
}

// The name is appended to a folder, so it must be a plain file name: separators, colons, control
// characters and any ".." are refused, even in "a..scn". The extension must also suit the type,
// which keeps a scenario transfer from writing a file of another kind. Both announce_file and
// on_announce pass through here.
bool acceptable_name(const std::string& name, int32_t type) {
  if (name.empty() || name.size() > 260 || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == ':' || uint8_t(c) < 32) return false;
  if (name.find("..") != std::string::npos) return false;
  switch (type) {
    case TYPE_SCENARIO: return ends_with(name, ".scn") || ends_with(name, ".scx");
    case TYPE_MP_SAVE: return ends_with(name, ".mgs") || ends_with(name, ".msx");
    case TYPE_RANDOM_MAP: return ends_with(name, ".rms");
    default: return false;
  }
}

}  // namespace file_transfer

using namespace file_transfer;

namespace {
const char* const TEMP_SAVE_NAME = "multsave.tmp";
}

KVO_File_Transfer::KVO_File_Transfer(Link l, Folders f) : link(std::move(l)), folders(std::move(f)) {
  remove_unfinished_received_file();
}

// Only the handles are closed. A half-received file stays on disk with its path in the receiving
// value, and the constructor of a later object removes it if that value is still there.
KVO_File_Transfer::~KVO_File_Transfer() {
  if (recv.handle >= 0) file_close(recv.handle);
  if (send_file.handle >= 0) file_close(send_file.handle);
}

// The file name is appended directly to the result, so each folder must end with its separator. An
// unknown type gives an empty string.
std::string KVO_File_Transfer::folder_of(int32_t type) const {
  switch (type) {
    case TYPE_SCENARIO: return folders.scenario;
    case TYPE_MP_SAVE: return folders.mp_save;
    case TYPE_RANDOM_MAP: return folders.random;
    default: return {};
  }
}

// True only for a file directly in one of the three folders. With a folder "maps/", "maps/a.scx"
// passes, while "maps/x/a.scx" and "maps/" itself do not. An empty folder is skipped because it
// would be a prefix of every path.
bool KVO_File_Transfer::inside_our_folders(const std::string& path) const {
  for (const std::string* f : {&folders.scenario, &folders.random, &folders.mp_save}) {
    if (f->empty() || path.size() <= f->size() || path.compare(0, f->size(), *f) != 0) continue;
    const std::string rest = path.substr(f->size());
    if (rest.find_first_of("/\\") == std::string::npos && rest.find("..") == std::string::npos) return true;
  }
  return false;
}

// The receiving value holds the path of a file still being received, or "*" when there is none.
// Removing the file and then writing "*" makes a second call harmless, so this can run at
// construction, before a new receive and after a failure.
void KVO_File_Transfer::remove_unfinished_received_file() {
  if (!link.get_receiving) return;
  const std::string v = link.get_receiving();
  if (v.find('*') != std::string::npos) return;
  // Only a file of ours: the value is outside data, and a hostile one must delete nothing.
  if (!v.empty() && inside_our_folders(v)) platform::remove_file(v);
  if (link.set_receiving) link.set_receiving("*");
}

// -1 means that nothing is being received, and an empty file counts as 0. The product is taken in
// 64 bits, since a position above 21,474,836 times 100 would overflow 32. 1536 bytes of 4096 give
// 37.
int KVO_File_Transfer::get_receive_percent() const {
  if (recv.handle < 0) return -1;
  return recv.size > 0 ? int(int64_t(recv.position) * 100 / recv.size) : 0;
}

// Answers go to the host, the one sender whose files are taken. The count per code rises even when
// no send function is set.
void KVO_File_Transfer::ack(char code, int32_t position) {
  ++ack_counts[uint8_t(code)];
  if (link.send) link.send(link.host_player(), encode(Ack_Message{code, position}));
}

void KVO_File_Transfer::free_window() {
  for (Window_Slot& w : recv.window) w.used = false;
}

void KVO_File_Transfer::reset_receive_state() {
  if (recv.handle >= 0) file_close(recv.handle);
  recv = Receive{};
}

void KVO_File_Transfer::reset_send_state() {
  if (send_file.handle >= 0) file_close(send_file.handle);
  send_file = Send_File{};
  for (Send_Slot& s : slots) s = Send_Slot{};
}

// ---- host side ----------------------------------------------------------------------------------

int KVO_File_Transfer::announce_file(int n, const std::string& name, int32_t type) {
  // A machine sends or receives, not both, so this refuses while a file is coming in; on_announce
  // refuses new files while one is going out. A slot that is not IDLE is already being served.
  if (n < 1 || n > link.player_count() || n >= SLOTS || link.comm_state(n) != 2 || n == link.local_player() ||
      is_receiving_file() || slots[size_t(n)].state != IDLE)
    return 0;
  // One open file serves all slots. The first call opens it; later calls add a player to the same
  // file, and their name and type are not looked at until stop_sending has closed it.
  if (send_file.handle < 0) {
    if (!acceptable_name(name, type)) return 0;
    const std::string path = folder_of(type) + name;
    const int h = file_open(path, file_read_only | file_binary);
    if (h < 0) return 0;
    const int64_t size = file_length(h);
    // The receiver applies the same bound in on_announce, so a larger file would only be announced
    // in vain.
    if (size < 0 || size > MAX_FILE) {
      file_close(h);
      return 0;
    }
    send_file.handle = h;
    send_file.type = type;
    send_file.size = int32_t(size);
    send_file.name = name;
    send_file.check = type == TYPE_SCENARIO && link.scenario_checksum ? link.scenario_checksum(path)
                      : type == TYPE_MP_SAVE && link.save_checksum ? link.save_checksum()
                                                                   : 0;
  }
  Send_Slot& s = slots[size_t(n)];
  s.last_progress = 0;
  s.restarts = 0;
  // Data does not flow yet: the slot stays ANNOUNCED, and file_transfer_step repeats the announce
  // until ACK_READY arrives.
  s.state = ANNOUNCED;
  s.last_acked = 0;
  link.send(n, encode(Announce{send_file.name, send_file.type, send_file.check, send_file.size}));
  send_file.last_announce = link.now();
  return 1;
}

// With move the slot's send position advances; without it the packet is a repeat and the position
// stays. A file of 1300 bytes goes out as 512, 512 and 276 bytes from 0, 512 and 1024, and the
// next moving call, at 1300, finds nothing left and sets ALL_SENT.
void KVO_File_Transfer::send_packet(int n, int32_t position, bool move) {
  Send_Slot& s = slots[size_t(n)];
  if (position >= send_file.size) {
    if (move) {
      s.state = ALL_SENT;
      s.last_progress = link.now();
    }
    return;
  }
  Data d;
  d.length = std::min(MAX_PACKET, send_file.size - position);
  d.position = position;
  // The handle is shared by all slots, each at its own position, so every packet seeks first.
  if (file_seek(send_file.handle, position, file_seek_set) != position ||
      file_read(send_file.handle, d.bytes.data(), uint32_t(d.length)) != d.length)
    return;
  link.send(n, encode(d));
  s.bytes_sent += d.length;
  if (move) s.position = position + d.length;
}

void KVO_File_Transfer::on_ack(const Ack_Message& a, int n) {
  if (n < 1 || n >= SLOTS) return;
  Send_Slot& s = slots[size_t(n)];
  switch (a.code) {
    case ACK_POS:
      // Only positions inside the file and beyond the last one move the slot.
      if (a.position > s.last_acked && a.position <= send_file.size) {
        // Only the newly confirmed bytes count. With 1024 confirmed, an answer of 2048 adds 1024,
        // and the same answer again fails the test above and adds nothing.
        acknowledged += a.position - s.last_acked;
        s.last_acked = a.position;
        s.state = SENDING;
        s.restarts = 0;
      }
      break;
    case ACK_EXISTS:
    case ACK_DONE:
      // The rest of the file is credited at once: with 1024 of 1300 confirmed, this adds 276. The
      // IDLE test keeps a repeated answer from adding it twice.
      if (s.state != IDLE) acknowledged += std::max<int64_t>(0, int64_t(send_file.size) - s.last_acked);
      s.state = IDLE;
      // The player has the file now, or cannot take it: it stops asking.
      if (send_file.type == TYPE_SCENARIO || send_file.type == TYPE_MP_SAVE) needs[size_t(n)] = false;
      break;
    case ACK_READY:
      // A second answer to a repeated announce must not start the file over.
      if (s.state != ANNOUNCED) break;
      s.last_progress = 0;
      s.restarts = 0;
      s.position = 0;
      s.last_acked = 0;
      s.state = SENDING;
      break;
    case ACK_RESTART_AT:
      if (send_file.handle >= 0 && a.position >= 0 && a.position < send_file.size && s.state != IDLE) {
        send_packet(n, a.position, false);
        // One packet fills the gap, and WAITING holds back new ones until ACK_POS reports
        // progress. The send position stays, because the receiver may already hold the packets
        // after the gap.
        s.state = WAITING;
      }
      break;
    default:
      break;
  }
}

void KVO_File_Transfer::stop_sending() {
  reset_send_state();
  acknowledged = 0;
}

// ---- receiving side -----------------------------------------------------------------------------

void KVO_File_Transfer::on_announce(const Announce& a, int sender) {
  (void)sender;
  if (!accept_files) return;
  // Only what the game asks for: a plain name of the type's extension and a bounded size.
  if (!acceptable_name(a.name, a.type) || a.size < 0 || a.size > MAX_FILE) return;
  if (recv.handle < 0 && send_file.handle < 0) {
    remove_unfinished_received_file();
    recv.last_data = link.now();
    // A saved game first goes to a temporary name, so an existing save is not touched until
    // install_saved_game has checked the new one.
    const std::string path = folder_of(a.type) + (a.type == TYPE_MP_SAVE ? TEMP_SAVE_NAME : a.name);
    // Truncated: an older, longer file of that name would otherwise keep its tail.
    const int h = file_open(path, file_read_write | file_create | file_truncate | file_binary);
    if (h < 0) {
      ack(ACK_EXISTS);
      if (link.post) link.post(MSG_FILE_FAILED, 0);
      free_window();
      recv.position = 0;
      recv.restart = true;
      recv.failed = true;
      return;
    }
    recv.handle = h;
    recv.name = a.name;
    recv.path = path;
    recv.size = a.size;
    recv.type = a.type;
    recv.check = a.check;
    recv.position = 0;
    recv.last_acked = 0;
    recv.window_errors = 0;
    recv.failed = false;
    free_window();
    // The path is recorded before any data is written, so an interrupted file can be found and
    // removed later. A saved game records nothing; its temporary file is truncated by the next
    // transfer.
    if (a.type != TYPE_MP_SAVE && link.set_receiving) link.set_receiving(path);
  } else if (recv.handle >= 0) {
    // A repeat of the same announce before any data falls through to ACK_READY again, which covers
    // a lost answer. After the first byte, or for another file, the announce is turned down and
    // the running transfer goes on.
    if (recv.position > 0 || recv.size != a.size || recv.name != a.name || recv.type != a.type) {
      ack(ACK_ALREADY_RECEIVING);
      return;
    }
  } else {
    return;   // this machine is sending
  }
  ack(ACK_READY);
  if (link.post) link.post(MSG_FILE_PROGRESS, link.local_player());
  // An empty file is whole as soon as it is open: no packet will come to finish it.
  if (recv.handle >= 0 && recv.size == 0) finish_receive();
}

// Name, path, type, size and position are kept on purpose: finish_receive, install_saved_game and
// the failure path of write_packet still need them after the close.
void KVO_File_Transfer::close_receive_file() {
  if (recv.handle >= 0) file_close(recv.handle);
  recv.handle = -1;
  free_window();
}

// The caller must pass the packet that starts at recv.position, since the position simply grows by
// length. False means the transfer has failed. True can also mean the file was just finished, so
// callers test recv.handle before they go on.
bool KVO_File_Transfer::write_packet(const uint8_t* data, int32_t position, int32_t length) {
  if (recv.failed) {
    free_window();
    remove_unfinished_received_file();
    return false;
  }
  recv.window_errors = 0;
  const bool ok = file_seek(recv.handle, position, file_seek_set) == position &&
                  file_write(recv.handle, data, uint32_t(length)) == length;
  if (!ok) {
    close_receive_file();
    // Removed by its path because a saved game leaves no receiving value, and
    // remove_unfinished_received_file would not find its file.
    platform::remove_file(recv.path);
    ack(ACK_EXISTS);
    remove_unfinished_received_file();
    if (link.post) link.post(MSG_FILE_FAILED, 0);
    recv.failed = true;
    return false;
  }
  recv.position += length;
  if (link.post) link.post(MSG_FILE_PROGRESS, link.local_player());
  if (recv.position < recv.size) return true;
  finish_receive();
  return true;
}

void KVO_File_Transfer::finish_receive() {
  // The file must be closed before install_saved_game reads it back through a handle of its own.
  close_receive_file();
  ack(ACK_DONE);
  if (recv.type == TYPE_SCENARIO) {
    pending = false;
    if (link.post) link.post(MSG_FILE_EXISTS, 0);
  }
  if (link.post) link.post(MSG_FILE_DONE, link.local_player());
  if (recv.type == TYPE_MP_SAVE) {
    install_saved_game();
    // No "*" is written here because on_announce recorded no path for a saved game.
    return;
  }
  if (link.set_receiving) link.set_receiving("*");
}

void KVO_File_Transfer::drain_window() {
  // Slots are not sorted by position, so passes repeat until one writes nothing. At position 1024
  // with slots holding 1536 and then 1024, the first pass writes 1024 and the second 1536. When
  // the last packet finishes the file, the window is emptied and the handle is -1, which ends both
  // loops.
  for (bool again = true; again && recv.handle >= 0;) {
    again = false;
    for (Window_Slot& w : recv.window) {
      if (!w.used) continue;
      if (w.position < recv.position) {
        w.used = false;
      } else if (w.position == recv.position) {
        w.used = false;
        if (!write_packet(w.data.data(), w.position, w.length)) return;
        again = true;
      }
    }
  }
}

void KVO_File_Transfer::on_data(const Data& d) {
  if (recv.handle < 0) {
    // The host is still sending a file that is closed here, perhaps because an earlier ACK_DONE
    // was lost. Saying it again lets the host release the slot.
    ack(ACK_DONE);
    return;
  }
  // A packet holds 1 to 512 bytes and ends inside the announced file.
  if (d.length < 1 || d.length > MAX_PACKET || d.position < 0 || int64_t(d.position) + d.length > recv.size) return;
  recv.last_data = link.now();
  if (d.position == recv.position) {
    if (!write_packet(d.bytes.data(), d.position, d.length)) return;
    drain_window();
    if (recv.handle >= 0) acknowledge(false);
  } else if (d.position > recv.position) {
    const bool was_empty = std::none_of(recv.window.begin(), recv.window.end(), [](const Window_Slot& w) { return w.used; });
    auto free_slot = std::find_if(recv.window.begin(), recv.window.end(), [](const Window_Slot& w) { return !w.used; });
    const bool held = std::any_of(recv.window.begin(), recv.window.end(),
                                  [&](const Window_Slot& w) { return w.used && w.position == d.position; });
    if (held) {
      // The same packet twice.
    } else if (free_slot == recv.window.end()) {
      // With no slot free the packet is dropped; the host has to send it again after its timeout.
      ++recv.window_errors;
    } else {
      free_slot->used = true;
      free_slot->position = d.position;
      free_slot->length = d.length;
      std::memcpy(free_slot->data.data(), d.bytes.data(), size_t(d.length));
    }
    // Only the first packet beyond a gap asks for the missing one at once. Further ones would ask
    // for the same position, so the repeats are left to the timed call in file_transfer_step.
    if (was_empty) {
      recv.restart = true;
      acknowledge(true);
    }
    drain_window();
  } else {
    // These bytes are already written, so the host has probably missed an answer. The forced reply
    // tells it the current position.
    acknowledge(true);
  }
}

// Held packets mean a gap at recv.position, so that packet is asked for, at most once per 1000
// ticks unless forced. Without a gap the position is reported only after more than ACK_DISTANCE
// new bytes, which saves messages. The unsigned difference stays right when the clock wraps.
void KVO_File_Transfer::acknowledge(bool forced) {
  const uint32_t now = link.now();
  const bool window = std::any_of(recv.window.begin(), recv.window.end(), [](const Window_Slot& w) { return w.used; });
  if (window) {
    if (!forced && now - recv.last_ack_time < 1000) return;
    ack(ACK_RESTART_AT, recv.position);
    recv.restart = true;
    recv.last_ack_time = now;
    return;
  }
  if (!forced && recv.position - recv.last_acked <= ACK_DISTANCE) return;
  ack(ACK_POS, recv.position);
  recv.restart = false;
  recv.window_errors = 0;
  recv.last_acked = recv.position;
  recv.last_ack_time = now;
}

void KVO_File_Transfer::install_saved_game() {
  const std::string target = folders.mp_save + recv.name;
  const std::string source = folders.mp_save + TEMP_SAVE_NAME;
  // The temporary file goes in every failure, and save_installed is called with an empty path so
  // that its owner learns the outcome too.
  auto failed = [&](bool remove_target) {
    if (remove_target) platform::remove_file(target);
    platform::remove_file(source);
    if (link.notice) link.notice(TEXT_SAVE_NOT_INSTALLED);
    if (link.save_installed) link.save_installed({}, 0, MP_Save_Header{});
  };
  std::vector<uint8_t> bytes;
  if (std::FILE* in = platform::open_file(source, "rb")) {
    uint8_t buf[65536];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, in)) > 0;) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(in);
  }
  MP_Save_Header received;
  if (bytes.size() < MP_Save_Header::SIZE || !received.parse(bytes)) return failed(false);
  // An existing file of that name is replaced only when it is a save of the same game.
  if (const auto info = platform::file_info(target)) {
    // The GUID is the first 16 bytes of a save, so the rest of the existing file need not be read.
    // A file too short to hold one is left alone and the install fails.
    uint8_t guid[16] = {};
    std::FILE* in = platform::open_file(target, "rb");
    const bool read = in && std::fread(guid, 1, 16, in) == 16;
    if (in) std::fclose(in);
    if (!read || std::memcmp(guid, received.guid.data(), 16) != 0) return failed(false);
  }
  // The header is reset until this machine writes its own, but keeps the game's GUID: it is
  // how this machine finds the save again and why a later transfer of it is taken.
  MP_Save_Header reset = received;
  reset.clear();
  reset.guid = received.guid;
  const std::vector<uint8_t> head = reset.bytes();
  std::copy(head.begin(), head.end(), bytes.begin());
  if (!platform::write_file_atomically(target, bytes)) return failed(true);
  platform::remove_file(source);
  // The callback gets the header as it was received, not the reset one now in the file, together
  // with the check value from the announce.
  if (link.save_installed) link.save_installed(target, recv.check, received);
}

// ACK_DONE makes the host stop sending, though the file is incomplete. The part on disk stays
// until remove_unfinished_received_file runs.
void KVO_File_Transfer::stop_receiving() {
  if (recv.handle < 0) return;
  close_receive_file();
  ack(ACK_DONE);
  if (link.post) link.post(MSG_FILE_DONE, link.local_player());
}

void KVO_File_Transfer::offer_scenario_file(const std::string& name) {
  // Player numbers start at 1, so entry 0 stands for nobody. on_ack clears an entry once that
  // player has the file or cannot take it.
  needs.fill(true);
  needs[0] = false;
  offered_name = name;
}

void KVO_File_Transfer::cancel_file_sending(bool host) {
  needs.fill(false);
  if (host) abort_file_transfers();
}

void KVO_File_Transfer::finish_file_receive(bool flag, const std::string& name) {
  if (flag && !name.empty()) {
    pending = true;
    pending_name = name;
    return;
  }
  stop_receiving();
  pending = false;
  pending_name.clear();
}

// ---- messages and the periodic step ------------------------------------------------------------

int KVO_File_Transfer::dispatch_file_message(std::span<const uint8_t> m, int sender) {
  if (m.empty()) return 0;
  const uint8_t kind = m[0];
  if (kind != '#' && kind != '$' && kind != '%' && kind != '^') return 0;
  if (sender < 1 || sender >= SLOTS || sender > link.player_count()) return 1;
  const bool from_host = sender == link.host_player();
  switch (kind) {
    case '#':
      if (from_host)
        if (auto a = parse_announce(m)) on_announce(*a, sender);
      break;
    case '$':
      if (from_host)
        if (auto d = parse_data(m)) on_data(*d);
      break;
    case '^':
      // Answers that arrive after stop_sending find no open file and are ignored.
      if (send_file.handle >= 0)
        if (auto a = parse_ack(m)) on_ack(*a, sender);
      break;
    default:
      break;
  }
  return 1;
}

void KVO_File_Transfer::file_transfer_step() {
  const uint32_t now = link.now();
  if (recv.handle >= 0) {
    // Any well-formed data packet, even a repeat, renews last_data. After more than 120000 ticks
    // without one the receive is given up, and ACK_DONE frees the host's slot.
    if (now - recv.last_data < 120001) {
      acknowledge(false);
    } else {
      close_receive_file();
      recv.position = 0;
      recv.restart = true;
      ack(ACK_DONE);
      if (link.post) link.post(MSG_FILE_DONE, link.local_player());
    }
  }
  if (send_file.handle < 0) return;
  // Decided once before the loop: the first repeat renews last_announce, and a test inside the
  // loop would then skip the other ANNOUNCED slots.
  const bool reannounce = now - send_file.last_announce > 500;
  bool busy = false;
  for (int i = 1; i <= link.player_count() && i < SLOTS; ++i) {
    Send_Slot& s = slots[size_t(i)];
    // A player whose state is no longer 2 is dropped here and cannot keep the file open.
    if (link.comm_state(i) != 2) s.state = IDLE;
    if (s.state == WAITING) {
      // A burst sent with restarts at 0 leaves it at 1, so ten unanswered repeats bring it to 11.
      // The slot then gets no more packets and no longer counts as busy. Any ACK_POS that moves
      // forward sets it back to 0.
      if (now - s.last_progress > 5000 && s.restarts <= 10) {
        s.last_progress = now;
        ++s.restarts;
        // A silent receiver is primed with the packet at its last acknowledged position:
        // one it has answers with a forced acknowledgement of where it is, one it lacks
        // fills its gap. (The packet at the send position would be nothing once the whole
        // file was sent, and a lost acknowledgement would then hold the slot until it gave up.)
        send_packet(i, std::min(s.last_acked, send_file.size), false);
      }
    } else if (s.state == ANNOUNCED) {
      if (reannounce) {
        link.send(i, encode(Announce{send_file.name, send_file.type, send_file.check, send_file.size}));
        send_file.last_announce = now;
      }
    } else if (s.state == ALL_SENT) {
      if (now - s.last_progress > 5000) {
        s.last_progress = now;
        // The last packets were not confirmed in time, so sending resumes from the last confirmed
        // position, and the next step sends from there.
        s.position = s.last_acked;
        ++s.restarts;
        s.state = SENDING;
      }
    } else if (s.state == SENDING) {
      while (s.state == SENDING && s.position - s.last_acked < SEND_WINDOW) send_packet(i, s.position, true);
      if (s.state == SENDING) {
        s.state = WAITING;
        s.last_progress = now;
        ++s.restarts;
      }
    }
    if (s.state != IDLE && s.restarts <= 10) busy = true;
  }
  // No slot has work left: each is IDLE or past its restarts. The file is closed, so the next
  // announce_file may open another one, and -1 in the message stands for the whole transfer rather
  // than a player.
  if (!busy) {
    stop_sending();
    if (link.post) link.post(MSG_FILE_DONE, -1);
  }
}
