// The engine layer's scenario header and scenario information (see the header).
#include "scenario/kvo_scenario.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "app/basegame.h"
#include "app/core/compressed_stream.h"
#include "app/core/field_bytes.h"
#include "app/core/program_info.h"
#include "app/core/win32_file.h"
#include "media/kvo_picture.h"
#include "media/kvo_sprite.h"
#include "platform/files.h"
#include "world/kvo_game_world.h"

using cs = compressed_stream;

// ---- header ----------------------------------------------------------------------------------

KVO_Scenario_Header::KVO_Scenario_Header(const KVO_Scenario* scenario)
    : KVO_Scenario_Header(scenario && scenario->has_message(0) ? scenario->get_message(0).c_str() : nullptr) {}

// A null text leaves has_description false, while "" makes a present but empty description;
// append_fields stores these as length 0 and length 1.
KVO_Scenario_Header::KVO_Scenario_Header(const char* text) {
  time_stamp = int32_t(std::time(nullptr));
  if (text) {
    has_description = true;
    description = text;
  }
}

// Reads past the compressed layer, since the header stands in front of the compressed part. A
// short read sets v to 0, so callers never see a half-filled number.
bool KVO_Scenario_Header::read_raw_i32(int h, int32_t& v) {
  uint8_t b[4];
  if (cs::read_raw(h, b, 4) != 4) {
    v = 0;
    return false;
  }
  v = load_le_i32(b);
  return true;
}

void KVO_Scenario_Header::put_i32(std::vector<uint8_t>& out, int32_t v) { append_le32(out, uint32_t(v)); }

// Each read runs only while the ones before it succeeded, because a field's place depends on its
// predecessors. The result is reported through load_failed, not by an exception.
KVO_Scenario_Header::KVO_Scenario_Header(int h) {
  int32_t size = 0, length = 0;
  // The size only tells list readers how far to skip.
  bool ok = read_raw_i32(h, size) && read_raw_i32(h, version);
  // Version 1 has no time stamp in the file, so the field keeps its initial 0 and the next four
  // bytes are the description length.
  if (ok && version >= 2) ok = read_raw_i32(h, time_stamp);
  if (ok) ok = read_raw_i32(h, length);
  if (ok && length > 0) {
    // The limit is tested before the buffer is made, so a damaged length cannot ask for more than
    // 1,048,576 bytes.
    if (uint32_t(length) > MAX_DESCRIPTION) {
      ok = false;
    } else {
      std::vector<char> text(size_t(length), '\0');
      ok = cs::read_raw(h, text.data(), uint32_t(length)) == length;
      // Forces an end even when the stored text has none. The assignment below stops at the first
      // zero, so the kept description can be shorter than the stored length.
      text.back() = '\0';
      if (ok) {
        has_description = true;
        description = text.data();
      }
    }
  }
  // A failure drops the description but leaves the version and time stamp as far as they were
  // read.
  if (!ok) {
    load_failed = 1;
    has_description = false;
    description.clear();
  }
}

// The 12 bytes are version, time stamp and description length; the size field itself is not
// counted. With the description "abc" the result is 12 + 3 + 1 = 16.
int32_t KVO_Scenario_Header::get_size() const {
  return 12 + (has_description ? int32_t(description.size()) + 1 : 0);
}

// Leaves out the size, so the caller puts it first, as write does. The order and the version test
// mirror the reading constructor.
void KVO_Scenario_Header::append_fields(std::vector<uint8_t>& out) const {
  put_i32(out, version);
  if (version >= 2) put_i32(out, time_stamp);
  put_i32(out, has_description ? int32_t(description.size()) + 1 : 0);
  if (has_description) out.insert(out.end(), description.c_str(), description.c_str() + description.size() + 1);
}

// The whole header is gathered in one buffer, so a single comparison of byte counts shows whether
// the file took it.
bool KVO_Scenario_Header::write(int h) const {
  std::vector<uint8_t> out;
  put_i32(out, get_size());
  append_fields(out);
  return cs::write_raw(h, out.data(), uint32_t(out.size())) == int(out.size());
}

// ---- reading helpers -------------------------------------------------------------------------

namespace {

std::string until_zero(const char* p, size_t n) { return std::string(p, strnlen(p, n)); }

// Moves the stream forward by reading and dropping bytes: n = 600 takes 256, 256 and 88. It gives
// up once stream_read_failed is set, so a false length does not keep it looping.
void skip(int h, uint32_t n) {
  char scratch[256];
  while (n > 0 && !stream_read_failed) {
    const uint32_t k = std::min<uint32_t>(n, sizeof scratch);
    cs::read(h, scratch, k);
    n -= k;
  }
}

// A name of a 224-byte field: a 16-bit length, then the bytes without a zero. A longer
// stored name keeps 223 bytes and the rest is skipped.
std::string read_name(int h) {
  const int16_t n = cs::read_i16(h);
  if (n <= 0) return {};
  // A stored length of 300 keeps 223 bytes and skips 77. Without the skip the next field would be
  // read from the middle of this name.
  const uint32_t keep = std::min<uint32_t>(uint32_t(n), KVO_Scenario::NAME_FIELD - 1);
  char buf[KVO_Scenario::NAME_FIELD] = {};
  cs::read(h, buf, keep);
  skip(h, uint32_t(n) - keep);
  return until_zero(buf, keep);
}
// Counterpart of read_name: the length excludes the zero, and an empty name is just the length 0.
void write_name(int h, const std::string& s) {
  const size_t n = std::min(s.size(), KVO_Scenario::NAME_FIELD - 1);
  cs::write_i16(h, int16_t(n));
  if (n) cs::write(h, s.data(), uint32_t(n));
}

// A message: a 16-bit length that counts the zero; 0 or less is no text.
std::optional<std::string> read_message(int h) {
  // Length 1 gives a present but empty text, unlike 0. The 16-bit length also bounds the buffer at
  // 32,767 bytes, so no further limit is needed.
  const int16_t n = cs::read_i16(h);
  if (n <= 0) return std::nullopt;
  std::vector<char> buf(size_t(n), '\0');
  cs::read(h, buf.data(), uint32_t(n));
  buf.back() = '\0';
  return std::string(buf.data());
}
void write_message(int h, const std::optional<std::string>& m) {
  if (!m) {
    cs::write_i16(h, 0);
    return;
  }
  // The 16-bit length holds at most 32,767 bytes with the zero.
  const size_t n = std::min<size_t>(m->size(), 32766);
  // Counts the zero written last: "abc" is stored as length 4, three characters and the zero. The
  // longest text gives 32,766 + 1 = 32,767, which still fits.
  cs::write_i16(h, int16_t(n + 1));
  cs::write(h, m->data(), uint32_t(n));
  cs::write_u8(h, 0);
}

// An embedded text of the given length, read in pieces so that a length the stream does not
// hold costs no more memory than the bytes that are there.
std::optional<std::vector<uint8_t>> read_embedded(int h, int32_t length) {
  if (length <= 0) return std::nullopt;
  // An overlong text fails the whole stream instead of being skipped, and read_engine then stops.
  // A length of 0 or less is simply no text and no failure.
  if (length > KVO_Scenario::MAX_EMBEDDED) {
    stream_read_failed = 1;
    return std::nullopt;
  }
  std::vector<uint8_t> out;
  for (uint32_t left = uint32_t(length); left > 0 && !stream_read_failed;) {
    // A length of 100,000 is read as 65,536 and then 34,464 bytes; the buffer grows only after the
    // previous piece has arrived.
    const uint32_t k = std::min<uint32_t>(left, 65536);
    const size_t at = out.size();
    out.resize(at + k);
    cs::read(h, out.data() + at, k);
    left -= k;
  }
  if (stream_read_failed) return std::nullopt;
  return out;
}

// The picture's stream form after its first 14 bytes, which were read to check its sides.
class Prefixed_Reader : public KVO_Stream_Reader {
 public:
  Prefixed_Reader(int h, const uint8_t* prefix, uint32_t n) : KVO_Stream_Reader(h), prefix_(prefix, prefix + n) {}
  // Serves the kept bytes first and the stream after them, also within one call: a first request
  // for 40 bytes gets 14 from the prefix and 26 from the stream. A request the prefix can fill
  // does not touch the stream.
  uint32_t read(void* buffer, uint32_t count) override {
    uint32_t done = 0;
    auto* out = static_cast<uint8_t*>(buffer);
    while (done < count && at_ < prefix_.size()) out[done++] = prefix_[at_++];
    return done + (done < count ? KVO_Stream_Reader::read(out + done, count - done) : 0);
  }

 private:
  std::vector<uint8_t> prefix_;
  size_t at_ = 0;
};

std::unique_ptr<KVO_Picture> read_picture(int h) {
  uint8_t head[14];
  cs::read(h, head, sizeof head);
  const int32_t w = load_le_i32(head + 4), ht = load_le_i32(head + 8);
  // The sides are checked before load sees them, so an oversized picture is refused before any
  // work on its pixels.
  if (stream_read_failed || w > KVO_Scenario::MAX_PICTURE_SIDE || ht > KVO_Scenario::MAX_PICTURE_SIDE) {
    stream_read_failed = 1;
    return nullptr;
  }
  auto picture = std::make_unique<KVO_Picture>();
  // The 14 bytes are already gone from the stream, but load expects the picture from its
  // beginning, so they are replayed.
  Prefixed_Reader in(h, head, sizeof head);
  // The picture is returned even when load fails; the caller must look at stream_read_failed, not
  // at the pointer.
  if (!picture->load(in, 0)) stream_read_failed = 1;
  return picture;
}

// Both sides are floats, so a stored 1.16f meets the threshold 1.16f exactly. A double threshold
// could differ in the last digits and misjudge a file of just that version.
bool version_from(float v, float threshold) { return v >= threshold; }

// These three tables are indexed by File_Kind, so their order must stay build list, city plan,
// rules.
constexpr const char* KIND_FORMATS[3] = {"%s%s.ai", "%s%s.cty", "%s%s.per"};
constexpr const char* KIND_EXTENSIONS[3] = {".ai", ".cty", ".per"};
// The number is the slot, which keeps the files of different slots apart.
constexpr const char* KIND_TEMP_NAMES[3] = {"temp_buildlist%d.tmp", "temp_CityPlan%d.tmp", "temp_AiRules%d.tmp"};

}  // namespace

// ---- the information -------------------------------------------------------------------------

basegame* KVO_Scenario::game() const { return world && world->game_object ? world->game_object : the_game; }

// Yields at most size - 1 bytes. Without a game the zero-filled buffer gives "", which callers
// take as no text and keep what they have.
std::string KVO_Scenario::text_of(int32_t id, int size) const {
  std::vector<char> buf(size_t(size), '\0');
  if (basegame* g = game()) g->copy_string(id, buf.data(), size);
  buf.back() = '\0';
  return buf.data();
}

void KVO_Scenario::init_common() {
  timed_script = std::make_unique<KVO_Timed_Script>(world);
  // Negative means no string id; the loading and setting code looks up ids from 0 upwards.
  player_name_ids.fill(-1);
  message_ids.fill(-1);
  // The two default file names, as 30-byte texts.
  const std::string none = text_of(4014, 30), build_default = text_of(4015, 30);
  for (std::string& m : media_names) m = none;
  bitmap_name = none;
  for (int32_t i = 0; i < SLOTS; ++i) {
    file_names[BUILD_LIST][size_t(i)] = build_default;
    file_names[CITY_PLAN][size_t(i)] = none;
    file_names[RULES][size_t(i)] = "RandomGame";
  }
  rules_choice.fill(1);
}

KVO_Scenario::KVO_Scenario(KVO_Game_World* w) : world(w) { init_common(); }

KVO_Scenario::KVO_Scenario(int h, KVO_Game_World* w, int) : world(w) {
  // Must come before read_engine, which passes over fields an older version lacks and so leaves
  // these defaults in place.
  init_common();
  read_engine(h);
}

// Paths that resolve_file returned for embedded texts stop being valid here.
KVO_Scenario::~KVO_Scenario() {
  for (const std::string& f : made_files) platform::remove_private_file(f);
}

// The order of reads and the version tests are the file format itself; moving one shifts
// everything after it. Note the two kinds of test: v > 1.13f excludes version 1.13, while
// version_from includes its threshold.
void KVO_Scenario::read_engine(int h) {
  const float v = version = cs::read_f32(h);
  if (v > 1.13f)
    for (std::string& name : player_names) name = cs::read_fixed_text(h, PLAYER_NAME_FIELD);
  if (version_from(v, 1.16f))
    for (int32_t& id : player_name_ids) id = cs::read_i32(h);
  if (v > 1.13f)
    for (int32_t i = 0; i < SLOTS; ++i) {
      player_active[size_t(i)] = cs::read_i32(h);
      player_is_human[size_t(i)] = cs::read_i32(h);
      player_civilizations[size_t(i)] = cs::read_i32(h);
      player_ai_types[size_t(i)] = cs::read_i32(h);
    }
  allied_victory = version_from(v, 1.07f) ? cs::read_u8(h) : 1;
  timed_script = std::make_unique<KVO_Timed_Script>(h, world);
  file_name = read_name(h);
  if (version_from(v, 1.16f))
    for (int32_t k = 0; k < 5; ++k) message_ids[size_t(k)] = cs::read_i32(h);
  // The sixth message came later than the other five: versions 1.16 up to 1.22 hold five ids, and
  // the last one keeps its -1.
  if (version_from(v, 1.22f)) message_ids[5] = cs::read_i32(h);
  messages[0] = read_message(h);
  if (version_from(v, 1.11f))
    for (int32_t k = 1; k <= 4; ++k) messages[size_t(k)] = read_message(h);
  if (version_from(v, 1.22f)) messages[5] = read_message(h);
  // Versions before 1.03 carry three more messages, read only to reach the media names.
  if (v < 1.03f)
    for (int k = 0; k < 3; ++k) (void)read_message(h);
  for (std::string& m : media_names) m = read_name(h);
  if (version_from(v, 1.09f)) bitmap_name = read_name(h);
  if (version_from(v, 1.10f)) bitmap = read_picture(h);
  // After a failure the remaining names keep their defaults instead of being overwritten from a
  // broken stream.
  if (stream_read_failed) return;
  for (int32_t k = 0; k < 3; ++k) {
    if (k == RULES && !version_from(v, 1.08f)) break;
    for (std::string& name : file_names[size_t(k)]) name = read_name(h);
  }
  for (int32_t i = 0; i < SLOTS && !stream_read_failed; ++i) {
    // The three lengths of a slot stand together in front of its texts. Versions from 1.08 but
    // before 1.15 have lengths without texts, so a length above 0 does not prove that a text is
    // present.
    for (int32_t k = 0; k < 3; ++k)
      lengths[size_t(k)][size_t(i)] = k == RULES && !version_from(v, 1.08f) ? 0 : cs::read_i32(h);
    if (version_from(v, 1.15f))
      for (int32_t k = 0; k < 3 && !stream_read_failed; ++k)
        texts[size_t(k)][size_t(i)] = read_embedded(h, lengths[size_t(k)][size_t(i)]);
  }
  if (stream_read_failed) return;
  // Older files get 0 here, not the 1 that init_common set for a new scenario.
  if (version_from(v, 1.20f)) cs::read(h, rules_choice.data(), SLOTS);
  else rules_choice.fill(0);
  if (v > 1.02f) (void)cs::read_i32(h);
  // Comes last so that the game's own string for an id replaces the text stored in the file. An id
  // whose string is empty leaves the stored text standing.
  if (version_from(v, 1.16f) && !stream_read_failed) {
    for (int32_t i = 0; i < SLOTS; ++i)
      if (player_name_ids[size_t(i)] >= 0)
        if (std::string t = text_of(player_name_ids[size_t(i)], 255); !t.empty()) player_names[size_t(i)] = t;
    for (int32_t k = 0; k < MESSAGES; ++k)
      if (message_ids[size_t(k)] >= 0)
        if (std::string t = text_of(message_ids[size_t(k)], 4096); !t.empty()) messages[size_t(k)] = t;
  }
}

// Writes the newest layout whatever version was read, so it needs no version tests, but its order
// must match read_engine. It also changes the object: version, picture and embedded texts may be
// renewed.
void KVO_Scenario::write(int h) {
  version = VERSION;
  cs::write_f32(h, version);
  for (const std::string& name : player_names) cs::write_fixed_text(h, name, PLAYER_NAME_FIELD);
  for (int32_t id : player_name_ids) cs::write_i32(h, id);
  for (int32_t i = 0; i < SLOTS; ++i) {
    cs::write_i32(h, player_active[size_t(i)]);
    cs::write_i32(h, player_is_human[size_t(i)]);
    cs::write_i32(h, player_civilizations[size_t(i)]);
    cs::write_i32(h, player_ai_types[size_t(i)]);
  }
  cs::write_u8(h, allied_victory);
  if (timed_script) timed_script->write(h);
  write_name(h, file_name);
  for (int32_t id : message_ids) cs::write_i32(h, id);
  for (const auto& m : messages) write_message(h, m);
  for (const std::string& m : media_names) write_name(h, m);
  write_name(h, bitmap_name);
  // The picture of the bitmap file when there is one; otherwise the one the scenario has.
  if (is_usable_name(bitmap_name)) {
    auto fresh = std::make_unique<KVO_Picture>((bitmap_name + ".bmp").c_str(), -1, 0, nullptr, 0);
    // The same limit as in read_picture, so a picture that is written can be read back. A file
    // that fails this leaves the present picture in place.
    if (fresh->has_pixels() && fresh->width <= MAX_PICTURE_SIDE && fresh->height <= MAX_PICTURE_SIDE) {
      fresh->origin = 2;   // from here on the scenario's own, as a read one is
      bitmap = std::move(fresh);
    }
  }
  KVO_Stream_Writer out(h);
  // A picture record is written even when there is none, because the reader expects one at this
  // place.
  if (bitmap) bitmap->save(out);
  else KVO_Picture().save(out);
  for (const auto& kind : file_names)
    for (const std::string& name : kind) write_name(h, name);
  for (int32_t i = 0; i < SLOTS; ++i) {
    // Must run before the lengths are written, since it can replace the texts they describe.
    refresh_embedded_texts(i);
    // A length without its text (read from an older file) is written as none, so the file
    // holds exactly the bytes its lengths promise.
    for (int32_t k = 0; k < 3; ++k) {
      const auto& t = texts[size_t(k)][size_t(i)];
      cs::write_i32(h, t ? int32_t(t->size()) : 0);
    }
    for (int32_t k = 0; k < 3; ++k)
      if (const auto& t = texts[size_t(k)][size_t(i)]; t && !t->empty()) cs::write(h, t->data(), uint32_t(t->size()));
  }
  cs::write(h, rules_choice.data(), SLOTS);
  // Closing number, which read_engine reads and drops.
  cs::write_i32(h, -99);
}

// An empty or unusable name leaves the slot's embedded text untouched, so a scenario can be saved
// again without the original files.
void KVO_Scenario::refresh_embedded_texts(int32_t i) {
  basegame* g = game();
  const char* folder = g && g->prog_info ? g->prog_info->folder(program_info::AI_FOLDER) : "";
  for (int32_t k = 0; k < 3; ++k) {
    const std::string& name = file_names[size_t(k)][size_t(i)];
    if (name.empty()) continue;
    if (!is_usable_name(name)) {
      std::fprintf(stderr, "scenario: computer-player file name \"%.60s\" of slot %d is no plain name; not embedded\n",
                   name.c_str(), int(i));
      continue;
    }
    // A file that does not open (or is too long to read back) keeps the embedded copy.
    char path[1024];
    std::snprintf(path, sizeof path, KIND_FORMATS[k], folder, name.c_str());
    std::optional<std::vector<uint8_t>> bytes = platform::read_whole_file(path);
    if (!bytes || bytes->size() > size_t(MAX_EMBEDDED)) continue;
    // The size is taken before the next line moves the bytes away. An empty file that opens clears
    // the embedded text and gives length 0.
    lengths[size_t(k)][size_t(i)] = int32_t(bytes->size());
    texts[size_t(k)][size_t(i)] = bytes->empty() ? std::nullopt : std::move(bytes);
  }
}

bool KVO_Scenario::is_usable_name(const std::string& name) {
  if (name.size() > NAME_FIELD - 1 || !is_plain_file_name(name)) return false;
  // The cast matters where char is signed: byte 0xE9 would be -23, fall below 32 and make an
  // accented name unusable.
  return std::none_of(name.begin(), name.end(), [](char c) { return (unsigned char)c < 32 || c == 127; });
}

// The result refers to paths[k], so the next call for the same kind overwrites it, even for
// another slot; copy it to keep it. An embedded text goes before the AI folder's file.
const std::string& KVO_Scenario::resolve_file(File_Kind k, int32_t i, int resolve) {
  std::string& out = paths[size_t(k)];
  out.clear();
  if (!valid(i)) return out;
  const std::string& name = file_names[size_t(k)][size_t(i)];
  basegame* g = game();
  if (g && g->game_mode == 7) return out = name;
  if (!name.empty() && !is_usable_name(name)) {
    std::fprintf(stderr, "scenario: computer-player file name \"%.60s\" of slot %d is no plain name; ignored\n",
                 name.c_str(), int(i));
    return out;
  }
  const std::string build_default = text_of(4015, 50), none = text_of(4014, 50);
  if (resolve) {
    const auto& text = texts[size_t(k)][size_t(i)];
    if (text && lengths[size_t(k)][size_t(i)] > 0) {
      char temp[64];
      std::snprintf(temp, sizeof temp, KIND_TEMP_NAMES[k], int(i));
      const std::string path = platform::write_private_file(temp, *text);
      if (!path.empty()) {
        // Resolving the same slot again gives the same temporary name, so its path is recorded
        // once. If the file cannot be written, the search goes on with the AI folder.
        if (std::find(made_files.begin(), made_files.end(), path) == made_files.end()) made_files.push_back(path);
        return out = path;
      }
    }
    // The default names stand for no file of their own and get no folder or extension. Another
    // name such as "rush" becomes the folder, "rush" and ".ai" for a build list.
    if (name != build_default && name != none) {
      const char* folder = g && g->prog_info ? g->prog_info->folder(program_info::AI_FOLDER) : "";
      return out = std::string(folder) + name + KIND_EXTENSIONS[k];
    }
  }
  return out = name;
}

void KVO_Scenario::update_timed_script() {
  if (timed_script) timed_script->run();
}

void KVO_Scenario::set_player_name(int32_t i, const std::string& name) {
  // Cuts to 255 characters, leaving room for the zero in the 256-byte field.
  if (valid(i)) player_names[size_t(i)] = name.substr(0, PLAYER_NAME_FIELD - 1);
}

// The id is kept even when no string is found for it; the name then stays as it was.
void KVO_Scenario::set_player_name_id(int32_t i, int32_t id) {
  if (!valid(i)) return;
  player_name_ids[size_t(i)] = id;
  if (id >= 0)
    if (std::string t = text_of(id, 255); !t.empty()) player_names[size_t(i)] = t;
}

int32_t KVO_Scenario::get_player_ai_type(int32_t i) const {
  if (i < 0 || i > 8) return 0;
  // Filters only the answer; the stored value is untouched and write saves it as it is.
  const int32_t t = player_ai_types[size_t(i)];
  return t >= 1 && t <= 5 ? t : 0;
}

void KVO_Scenario::set_rules_name(int32_t i, const char* text, int strip) {
  if (!valid(i)) return;
  std::string s = text ? text : "";
  // Names are stored without extension, as the path building adds it: "abc.per" becomes "abc".
  // Four characters or fewer leave "".
  if (strip) s.resize(s.size() > 4 ? s.size() - 4 : 0);
  set_file_kind_name(RULES, i, s);
}

void KVO_Scenario::set_file_kind_name(File_Kind k, int32_t i, const std::string& name) {
  if (valid(i) && k >= 0 && k < 3) file_names[size_t(k)][size_t(i)] = name.substr(0, NAME_FIELD - 1);
}

void KVO_Scenario::set_embedded_text(File_Kind k, int32_t i, std::optional<std::vector<uint8_t>> text) {
  if (!valid(i) || k < 0 || k >= 3) return;
  // A text over the limit is ignored and the old one stays, since read_embedded would refuse the
  // saved file.
  if (text && text->size() > size_t(MAX_EMBEDDED)) return;
  lengths[size_t(k)][size_t(i)] = text ? int32_t(text->size()) : 0;
  texts[size_t(k)][size_t(i)] = text && !text->empty() ? std::move(text) : std::nullopt;
}

int32_t KVO_Scenario::count_active_players() const {
  return int32_t(std::count_if(player_active.begin(), player_active.end(), [](int32_t v) { return v != 0; }));
}

// Counts active slots whose human value is exactly 1, whereas any value but 0 makes a slot active.
int32_t KVO_Scenario::count_human_players() const {
  int32_t n = 0;
  for (int32_t i = 0; i < SLOTS; ++i) n += player_active[size_t(i)] != 0 && player_is_human[size_t(i)] == 1;
  return n;
}

// Returns the length of the given text with its zero, not of the stored name: 300 characters give
// 301, though 223 are kept.
int32_t KVO_Scenario::set_file_name(const char* text) {
  file_name = text ? std::string(text).substr(0, NAME_FIELD - 1) : std::string();
  return text ? int32_t(std::strlen(text)) + 1 : 0;
}

void KVO_Scenario::set_media_name(int32_t k, const char* text) {
  if (k >= 0 && k < 3) media_names[size_t(k)] = text ? std::string(text).substr(0, NAME_FIELD - 1) : std::string();
}

void KVO_Scenario::set_bitmap_name(const char* text) {
  bitmap_name = text ? std::string(text).substr(0, NAME_FIELD - 1) : std::string();
}

std::string KVO_Scenario::get_message(int32_t kind) const {
  return has_message(kind) ? *messages[size_t(kind)] : std::string();
}

// Null removes the message, while "" keeps an empty one that has_message still reports.
void KVO_Scenario::set_message(int32_t kind, const char* text) {
  if (kind < 0 || kind >= MESSAGES) return;
  if (text) messages[size_t(kind)] = std::string(text);
  else messages[size_t(kind)].reset();
}

void KVO_Scenario::set_message_id(int32_t kind, int32_t id) {
  if (kind < 0 || kind >= MESSAGES) return;
  message_ids[size_t(kind)] = id;
  if (id >= 0)
    if (std::string t = text_of(id, 4096); !t.empty()) messages[size_t(kind)] = t;
}

// Joins the text directly to message 0, without a separator, so the caller supplies any line
// break. That message also serves as the scenario's description.
void KVO_Scenario::append_instructions(const char* text) {
  if (!text) return;
  messages[0] = messages[0] ? *messages[0] + text : std::string(text);
}
