// Campaign files (see the header): reading the table, opening one scenario as the
// compressed stream, writing a campaign from scenario files, and the folder scan.
#include "scenario/kvo_campaign.h"

#include <cstdio>
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <memory>

#include "app/core/compressed_stream.h"
#include "app/core/field_bytes.h"
#include "app/core/file_handles.h"
#include "app/core/win32_file.h"
#include "platform/files.h"

namespace {

// A zero-terminated text of a fixed field. The last byte is the terminator whatever the
// file holds there, as when the text is written.
std::string field_text(const uint8_t* p, size_t size) {
  // Stops at size - 1 even when no zero is found, so four bytes "abcd" give "abc". The size must
  // be at least 1.
  size_t n = 0;
  while (n + 1 < size && p[n]) ++n;
  return std::string(reinterpret_cast<const char*>(p), n);
}

// Cuts a long text to size - 1 bytes and fills the rest of the field with zeros: "abcdef" in a
// field of 4 becomes "abc" and one zero. The caller must have made out at least at + size bytes
// long, since nothing grows here.
void put_text(std::vector<uint8_t>& out, size_t at, const std::string& s, size_t size) {
  const size_t n = std::min(s.size(), size - 1);
  std::memcpy(out.data() + at, s.data(), n);
  std::memset(out.data() + at + n, 0, size - n);
}

// A short read counts as a failure, just like an error.
bool read_exact(int h, uint8_t* p, uint32_t n) { return file_read(h, p, n) == int(n); }

}  // namespace

// Reads only the header and the table; scenario data stays on disk until open_scenario. A failure
// leaves its reason in problem_ and the entry list empty.
KVO_Campaign::KVO_Campaign(const std::string& folder, const std::string& file_name) : path_(folder + file_name) {
  const int h = file_open(path_, file_read_only | file_binary);
  if (h < 0) {
    name_ = "FILE NOT FOUND";
    problem_ = "cannot be opened";
    return;
  }
  const int64_t length = file_length(h);
  std::vector<uint8_t> head(HEADER_SIZE);
  if (!read_exact(h, head.data(), HEADER_SIZE)) {
    file_close(h);
    name_ = "FILE NOT FOUND";
    problem_ = "shorter than its header";
    return;
  }
  std::memcpy(tag_, head.data(), 4);
  name_ = field_text(head.data() + 4, NAME_SIZE);
  const int32_t count = int32_t(load_le32(head.data() + 260));
  // The table must lie inside the file, or the count is damage.
  if (count < 0 || int64_t(count) > (length - int64_t(HEADER_SIZE)) / int64_t(ENTRY_SIZE)) {
    file_close(h);
    problem_ = "its entry count does not fit the file";
    return;
  }
  std::vector<uint8_t> table(size_t(count) * ENTRY_SIZE);
  if (count > 0 && !read_exact(h, table.data(), uint32_t(table.size()))) {
    file_close(h);
    problem_ = "its table cannot be read";
    return;
  }
  file_close(h);
  // First byte after the table; scenario data may not begin before it.
  const int64_t data_start = int64_t(HEADER_SIZE) + int64_t(count) * ENTRY_SIZE;
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* e = table.data() + size_t(i) * ENTRY_SIZE;
    Entry entry;
    entry.size = int32_t(load_le32(e));
    entry.offset = int32_t(load_le32(e + 4));
    entry.scenario_name = field_text(e + 8, SCENARIO_NAME_SIZE);
    // 263 is 8 + 255, so it agrees with the place used in write only while SCENARIO_NAME_SIZE is
    // 255.
    entry.file_name = field_text(e + 263, FILE_NAME_SIZE);
    // The sum is made in 64 bits because an offset and a size of 2000000000 each would overflow
    // 32. A bad entry is still added, so that indexes keep matching the table, but open_scenario
    // refuses it.
    entry.usable = entry.size > 0 && entry.offset >= data_start && int64_t(entry.offset) + entry.size <= length;
    entries_.push_back(std::move(entry));
  }
}

// Builds the entries from the two lists, paired by index, and writes the file at once. A missing
// scenario name becomes empty, and surplus names are ignored.
KVO_Campaign::KVO_Campaign(const std::string& folder, const std::string& file_name, const std::string& name,
                           const std::vector<std::string>& files, const std::vector<std::string>& scenario_names,
                           const std::string& scenario_folder)
    : path_(folder + file_name), name_(name) {
  std::memcpy(tag_, "1.00", 4);
  for (size_t i = 0; i < files.size(); ++i) {
    Entry e;
    e.file_name = files[i];
    e.scenario_name = i < scenario_names.size() ? scenario_names[i] : std::string();
    entries_.push_back(std::move(e));
  }
  if (!write(scenario_folder)) problem_ = "cannot be written";
}

std::string KVO_Campaign::get_scenario_name(int index) const {
  return index >= 0 && index < int(entries_.size()) ? entries_[size_t(index)].scenario_name : std::string();
}

std::vector<std::string> KVO_Campaign::get_scenario_names() const {
  std::vector<std::string> names;
  for (const Entry& e : entries_) names.push_back(e.scenario_name);
  return names;
}

// Returns -1 for a bad index, an unusable entry or a file that no longer fits. Each call opens its
// own handle.
int KVO_Campaign::open_scenario(int index) {
  if (index < 0 || index >= int(entries_.size()) || !entries_[size_t(index)].usable) return -1;
  const Entry& e = entries_[size_t(index)];
  const int h = file_open(path_, file_read_only | file_binary);
  if (h < 0) return -1;
  // The file may have changed since its table was read: the entry must still fit.
  if (int64_t(e.offset) + e.size > file_length(h) || file_seek(h, e.offset, file_seek_set) != e.offset) {
    file_close(h);
    return -1;
  }
  // The handle stands at the entry's first byte and is passed on open, so it must not be closed
  // here.
  return compressed_stream::attach(h, uint32_t(e.size));
}

bool KVO_Campaign::write(const std::string& scenario_folder) {
  // The whole file is made in memory and put in place at once, so that a write that fails
  // leaves the campaign (and its older twin) as they were.
  const uint32_t count = uint32_t(entries_.size());
  // Space for the header and table is reserved first, so out.size() is already the file offset of
  // the next scenario. The table is filled in last, once sizes and offsets are known.
  std::vector<uint8_t> out(HEADER_SIZE + size_t(count) * ENTRY_SIZE, 0);
  std::memcpy(out.data(), tag_, 4);
  put_text(out, 4, name_, NAME_SIZE);
  store_le32(out.data() + 260, count);
  for (Entry& e : entries_) {
    // An entry skipped below keeps these zeros in the table, and reading the file back then marks
    // it unusable.
    e.size = e.offset = 0;
    e.usable = false;
    if (!is_plain_file_name(e.file_name)) continue;
    const int in = file_open(scenario_folder + e.file_name, file_read_only | file_binary);
    if (in < 0) continue;
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    for (int n; (n = file_read(in, buffer, sizeof buffer)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
    file_close(in);
    // Sizes and offsets are stored as signed 32-bit numbers, which limits the whole file. A
    // scenario that is too big is passed over, and a smaller one after it may still fit.
    if (bytes.empty() || out.size() + bytes.size() > size_t(INT32_MAX)) continue;
    e.size = int32_t(bytes.size());
    // Must be taken before the bytes are appended: after a first scenario of 100 bytes, the second
    // one's offset is 100 higher.
    e.offset = int32_t(out.size());
    e.usable = true;
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  for (size_t i = 0; i < entries_.size(); ++i) {
    const size_t at = HEADER_SIZE + i * ENTRY_SIZE;
    store_le32(out.data() + at, uint32_t(entries_[i].size));
    store_le32(out.data() + at + 4, uint32_t(entries_[i].offset));
    put_text(out, at + 8, entries_[i].scenario_name, SCENARIO_NAME_SIZE);
    put_text(out, at + 8 + SCENARIO_NAME_SIZE, entries_[i].file_name, FILE_NAME_SIZE);
  }
  if (!platform::write_file_atomically(path_, out)) return false;
  // The same campaign under the older extension would be listed beside it.
  if (path_.size() > 4) {
    // Changes only the last letter, so "a.cpx" gives "a.cpn". A path already ending in "n" stays
    // equal and nothing is removed.
    std::string older = path_;
    older.back() = 'n';
    if (older != path_ && platform::file_exists(older)) platform::remove_file(older);
  }
  return true;
}

// Matches the prefix in either case plus exactly one more character before the extension. With an
// extension length of 4, "CAM1.cpx" (8 characters) matches and "cam12.cpx" (9) does not.
bool is_built_in_campaign(std::string_view name, size_t extension_length) {
  auto starts = [&](std::string_view prefix) {
    if (name.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(name[i])) != prefix[i]) return false;
    return true;
  };
  return (starts("cam") && name.size() == 4 + extension_length) ||
         (starts("xcam") && name.size() == 5 + extension_length);
}

std::vector<std::unique_ptr<KVO_Campaign_Source>> scan_campaign_folder(const std::string& folder) {
  std::vector<std::unique_ptr<KVO_Campaign_Source>> list;
  for (const char* pattern : {"*.cpn", "*.cpx"})
    for (const platform::File_Info& f : platform::list_directory(folder + pattern)) {
      if (f.is_directory) continue;
      auto c = std::make_unique<KVO_Campaign>(folder, f.name);
      // A problem is only reported; the campaign still joins the list, so callers must expect one
      // without entries.
      if (!c->problem().empty())
        std::fprintf(stderr, "campaign \"%s\" is not used whole: %s\n", c->path().c_str(), c->problem().c_str());
      list.push_back(std::move(c));
    }
  return list;
}
