// Multiplayer save headers and the list of multiplayer saves (see the header).
#include "comm/kvo_mp_saved_games.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "app/core/file_handles.h"
#include "platform/files.h"

namespace {

// Stores values little-endian whatever the host's byte order. It writes into the vector's existing
// bytes and never grows it, so the vector must already cover the field.
struct Writer {
  std::vector<uint8_t>& b;
  void i32(uint32_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) b[at + uint32_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
  }
  void text(uint32_t at, const std::string& s, uint32_t width) {
    // At most width - 1 bytes are copied into a zeroed field, so a NUL always ends the text: a
    // 132-byte field keeps 131 bytes of a longer name.
    const size_t n = std::min<size_t>(s.size(), width - 1);
    std::memset(b.data() + at, 0, width);
    std::memcpy(b.data() + at, s.data(), n);
  }
};

// The counterpart of Writer. It indexes the span directly, so the caller checks the length first,
// as parse does with SIZE.
struct Reader {
  std::span<const uint8_t> b;
  int32_t i32(uint32_t at) const {
    // Each byte is widened to uint32_t before its shift, so a top byte of 128 or more never shifts
    // into the sign bit of an int.
    return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24);
  }
  // A text stops at its first NUL or at the end of its field, whichever comes first.
  std::string text(uint32_t at, uint32_t width) const {
    const auto* p = reinterpret_cast<const char*>(b.data() + at);
    return std::string(p, strnlen(p, width));
  }
};

// Both offsets follow from the fields before them. The ten recipients at 1436 take 40 bytes,
// giving 1476; ten players of 160 bytes end at 3076; a 4-byte number and a 500-byte text then end
// at 3580. The 19 settings take 76 bytes and end exactly at SIZE, 3656.
constexpr uint32_t PLAYERS_AT = 1476, SETTINGS_AT = 3580;

bool ieq(const std::string& a, const std::string& b) {
  // The size test comes first because std::equal takes no end for b. The uint8_t casts keep bytes
  // above 127 from reaching tolower as negative values.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(uint8_t(x)) == std::tolower(uint8_t(y)); });
}

}  // namespace

// Must stay in step with parse, offset by offset; a field moved in one alone would be misread from
// every save.
std::vector<uint8_t> MP_Save_Header::bytes() const {
  std::vector<uint8_t> out(SIZE, 0);
  Writer w{out};
  std::memcpy(out.data(), guid.data(), 16);
  w.i32(16, version);
  w.i32(20, valid);
  w.i32(24, named);
  w.text(28, file_name, 260);
  w.text(288, game_name, 500);
  w.text(788, name_time, 500);
  w.text(1288, local_name, 132);
  w.i32(1420, save_checksum);
  w.i32(1424, local_player);
  w.i32(1428, local_game_player);
  w.i32(1432, random_seed);
  for (uint32_t i = 0; i < 10; ++i) w.i32(1436 + 4 * i, chat_recipients[i]);
  for (uint32_t i = 0; i < 10; ++i) {
    const MP_Save_Player& p = players[i];
    const uint32_t at = PLAYERS_AT + i * PLAYER_SIZE;
    w.i32(at, p.used);
    w.i32(at + 4, p.kind);
    w.i32(at + 8, p.slot);
    w.i32(at + 12, p.game_player);
    w.text(at + 16, p.name, 132);
    w.i32(at + 148, p.color);
    w.i32(at + 152, p.civilization);
    w.i32(at + 156, p.team);
  }
  w.i32(3076, scenario_game);
  w.text(3080, scenario_name, 500);
  for (uint32_t i = 0; i < settings.size(); ++i) w.i32(SETTINGS_AT + 4 * i, settings[i]);
  return out;
}

bool MP_Save_Header::parse(std::span<const uint8_t> data) {
  // The one length check for all the reads below, whose offsets lie under SIZE. Longer data is
  // accepted and its tail ignored. The version is stored unjudged; read_header compares it.
  if (data.size() < SIZE) return false;
  const Reader r{data};
  std::memcpy(guid.data(), data.data(), 16);
  version = r.i32(16);
  valid = r.i32(20);
  named = r.i32(24);
  file_name = r.text(28, 260);
  game_name = r.text(288, 500);
  name_time = r.text(788, 500);
  local_name = r.text(1288, 132);
  save_checksum = r.i32(1420);
  local_player = r.i32(1424);
  local_game_player = r.i32(1428);
  random_seed = r.i32(1432);
  for (uint32_t i = 0; i < 10; ++i) chat_recipients[i] = r.i32(1436 + 4 * i);
  for (uint32_t i = 0; i < 10; ++i) {
    MP_Save_Player& p = players[i];
    const uint32_t at = PLAYERS_AT + i * PLAYER_SIZE;
    p.used = r.i32(at);
    p.kind = r.i32(at + 4);
    p.slot = r.i32(at + 8);
    p.game_player = r.i32(at + 12);
    p.name = r.text(at + 16, 132);
    p.color = r.i32(at + 148);
    p.civilization = r.i32(at + 152);
    p.team = r.i32(at + 156);
  }
  scenario_game = r.i32(3076);
  scenario_name = r.text(3080, 500);
  for (uint32_t i = 0; i < settings.size(); ++i) settings[i] = r.i32(SETTINGS_AT + 4 * i);
  return true;
}

// Resets only these fields. The other texts, the checksum and the settings keep their values, so
// an all-zero remainder needs a freshly constructed header, as in clear_header.
void MP_Save_Header::clear() {
  guid.fill(0);
  version = VERSION;
  valid = 0;
  named = 0;
  for (MP_Save_Player& p : players) p.used = 0;
  file_name.clear();
}

// The numbers are decimal, without padding or separators: bytes 1 0 0 0, 2 0, 3 0 and then 0 to 7
// give "12301234567".
std::string MP_Save_Header::guid_text() const {
  const Reader r{guid};
  const uint32_t d1 = uint32_t(r.i32(0));
  const unsigned d2 = unsigned(guid[4] | guid[5] << 8), d3 = unsigned(guid[6] | guid[7] << 8);
  std::string s = std::to_string(d1) + std::to_string(d2) + std::to_string(d3);
  for (int i = 8; i < 16; ++i) s += std::to_string(int(guid[size_t(i)]));
  return s;
}

std::vector<uint8_t> KVO_MP_Saved_Games::clear_header() {
  MP_Save_Header h;
  h.clear();
  return h.bytes();
}

KVO_MP_Saved_Games::KVO_MP_Saved_Games(std::string folder) : save_folder(std::move(folder)) { rebuild_list(); }

// Replaces every Item, so indexes and references taken earlier no longer hold. The methods here
// that write or delete files call it last.
void KVO_MP_Saved_Games::rebuild_list() {
  items.clear();
  for (const char* pattern : {"*.mgs", "*.msx"}) {
    for (const platform::File_Info& f : platform::list_directory(save_folder + pattern)) {
      if (f.is_directory) continue;
      Item it;
      it.name = f.name;
      it.write_time = f.write_time;
      if (std::FILE* in = std::fopen(f.native_path.c_str(), "rb")) {
        // A file shorter than 16 bytes gets a zero GUID instead of a partial one, and is still
        // listed.
        if (std::fread(it.guid.data(), 1, 16, in) != 16) it.guid.fill(0);
        std::fclose(in);
      }
      items.push_back(std::move(it));
    }
  }
  // Oldest first; of two with the same time the one found later comes first.
  std::reverse(items.begin(), items.end());
  // The sort must be stable to keep the tie order made by the reverse: A, B and C found in that
  // order with times 5, 5 and 3 end as C, B, A.
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.write_time < b.write_time; });
}

std::string KVO_MP_Saved_Games::get_file_name(int i) const {
  return i >= 0 && i < count() ? items[size_t(i)].name : std::string();
}

int KVO_MP_Saved_Games::read_header(MP_Save_Header& out, const std::string& name) const {
  if (items.empty()) return 0;
  // From here on a failure leaves out cleared; with an empty list it returns untouched. The file
  // is parsed into a local header, so out never receives one of the wrong version.
  out.clear();
  const std::string path = name.find('\\') != std::string::npos || name.find('/') != std::string::npos
                               ? name
                               : save_folder + name;
  const int h = file_open(path, file_read_only | file_binary);
  if (h < 0) return 0;
  std::vector<uint8_t> b(HEADER_SIZE);
  const bool whole = file_read(h, b.data(), HEADER_SIZE) == int(HEADER_SIZE);
  file_close(h);
  MP_Save_Header read;
  if (!whole || !read.parse(b) || read.version != HEADER_VERSION) return 0;
  out = read;
  return 1;
}

// Walks oldest to newest and overwrites out at each save of the game, so the fallback is the
// newest one. The result is 1 for a wanted save and for a fallback alike; with no match, out keeps
// its old value.
int KVO_MP_Saved_Games::find_save(const std::function<bool(const MP_Save_Header&)>& of_the_game,
                                  const std::function<bool(const MP_Save_Header&)>& wanted,
                                  std::string& out) const {
  bool any = false;
  for (const Item& it : items) {
    MP_Save_Header h;
    if (!read_header(h, it.name) || !of_the_game(h)) continue;
    out = it.name;
    any = true;
    if (wanted(h)) return 1;
  }
  return any ? 1 : 0;
}

int KVO_MP_Saved_Games::find_by_header(const MP_Save_Header& header, int32_t player, std::string& out) const {
  return find_save([&](const MP_Save_Header& h) { return headers_match(h, header); },
                   [&](const MP_Save_Header& h) { return h.local_player == player; }, out);
}

int KVO_MP_Saved_Games::find_by_guid_text(const std::string& text, int32_t player, std::string& out) const {
  return find_save([&](const MP_Save_Header& h) { return ieq(h.guid_text(), text); },
                   [&](const MP_Save_Header& h) { return h.local_player == player; }, out);
}

int KVO_MP_Saved_Games::find_save_to_restore(const std::string& text, int32_t save_number, std::string& out) const {
  return find_save([&](const MP_Save_Header& h) { return ieq(h.guid_text(), text); },
                   [&](const MP_Save_Header& h) { return h.valid && h.named && h.save_checksum == save_number; }, out);
}

// Looks at the disk, not at the list. The comparison is strict, so among equally old files the
// lowest number is reused. Nothing is created here, so the name is not reserved.
std::string KVO_MP_Saved_Games::make_temp_name() const {
  auto name = [](int n) { return "tempsave" + std::to_string(n) + ".msx"; };
  int oldest = 0;
  uint64_t oldest_time = UINT64_MAX;
  for (int n = 0; n < TEMP_SAVES; ++n) {
    const auto info = platform::file_info(save_folder + name(n));
    if (!info) return name(n);
    if (info->write_time < oldest_time) oldest_time = info->write_time, oldest = n;
  }
  return name(oldest);
}

bool KVO_MP_Saved_Games::delete_file(const std::string& name) {
  // Only a plain name inside the save folder.
  const bool plain = !name.empty() && name.find_first_of("/\\:") == std::string::npos && name != "." && name != "..";
  const bool ok = plain && platform::remove_file(save_folder + name);
  rebuild_list();
  return ok;
}

// The list is left alone while the loop walks it and rebuilt only afterwards. A save marked as
// named stays, even if its file name contains "tempsave".
int KVO_MP_Saved_Games::delete_temp_saves(const MP_Save_Header& header) {
  for (const Item& it : items) {
    MP_Save_Header h;
    if (read_header(h, it.name) && headers_match(h, header) && !h.named && it.name.find("tempsave") != std::string::npos)
      platform::remove_file(save_folder + it.name);
  }
  rebuild_list();
  return 1;
}

int KVO_MP_Saved_Games::write_header(MP_Save_Header& header) {
  std::string file = header.file_name;
  if (!header.named) {
    file.clear();
    for (const Item& it : items) {
      MP_Save_Header h;
      // There is no break, so the last match, the newest unnamed save of the game, is reused
      // before a temporary name is taken.
      if (read_header(h, it.name) && headers_match(h, header) && !h.named) file = it.name;
    }
    if (file.empty()) file = make_temp_name();
    header.file_name = file;
  }
  if (file.empty() || file.find_first_of("/\\:") != std::string::npos) return 0;
  // Set before bytes() is called, since read_header refuses any other version.
  header.version = HEADER_VERSION;
  const int h = file_open(save_folder + file, file_read_write | file_create | file_binary);
  if (h < 0) return 0;
  const std::vector<uint8_t> b = header.bytes();
  const bool ok = file_write(h, b.data(), HEADER_SIZE) == int(HEADER_SIZE);
  const bool closed = file_close(h) == 0;
  platform::sync_file(save_folder + file);
  rebuild_list();
  return ok && closed ? 1 : 0;
}

// The extension test is case-sensitive: "a" gives "a.msx", "a.msx" stays, and "a.MSX" becomes
// "a.MSX.msx".
std::string mp_save_file_name(const std::string& name) {
  if (name.empty() || name == "." || name.find("..") != std::string::npos) return {};
  for (unsigned char c : name)
    if (c < 32 || c == 127 || c == '/' || c == '\\' || c == ':') return {};
  const std::string ext = ".msx";
  if (name.size() >= ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0) return name;
  return name + ext;
}

std::string format_save_name(const std::string& name, bool with_extension) {
  // Day, month name and year, and the time with '`' between its fields: nothing a path or a
  // drive could take, since the name becomes a file name.
  static const char* const MONTHS[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t now = std::time(nullptr);
  const std::tm* t = std::localtime(&now);
  char when[64] = {};
  if (t)
    std::snprintf(when, sizeof when, "%02d-%s-%04d %02d`%02d`%02d", t->tm_mday, MONTHS[t->tm_mon % 12],
                  t->tm_year + 1900, t->tm_hour, t->tm_min, t->tm_sec);
  return name + " -  " + when + (with_extension ? ".msx" : "");
}

// With s = 3 and entry 3 used, 1 gives 3, 3 gives 1 and 2 stays 2. The range test on s must come
// before the index into players.
int map_restore_player(const MP_Save_Header& header, int32_t s, int n) {
  if (s == 1) return n;
  if (n == 1) return s;
  if (n == s && s >= 0 && s < 10 && header.players[size_t(s)].used) return 1;
  return n;
}
