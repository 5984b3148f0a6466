// The two registry hives as text files: parsing, caching by file identity, and atomic
// locked writes.
#include "platform/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/files.h"
#include "platform/text_compare.h"
#include "platform/text_escape.h"

namespace platform {
namespace {

// One setting. is_dword says which of dword and text counts; the writers reset the other one, so a
// value that changes kind keeps nothing of its old contents.
struct Value {
  std::string name;
  bool is_dword = false;
  std::uint32_t dword = 0;
  std::string text;
};

// Keys and values sit in vectors, not maps, so a rewritten file keeps the order in which they were
// read or added.
struct Key {
  std::string path;
  std::vector<Value> values;
};

// What identifies one version of the file on disk, to know when to read it again.
struct Signature {
  bool exists = false;
  dev_t dev = 0;
  // Replacing a file by rename gives it another inode, so a new version is noticed even when size
  // and time happen to match.
  ino_t ino = 0;
  off_t size = 0;
  long long mtime_ns = 0;
  bool operator==(const Signature&) const = default;
};

// The cached copy of one hive. keys is meaningful only while state is ok; refresh empties it for a
// damaged or unreadable file.
struct Hive_Data {
  bool loaded = false;
  std::string file;  // the native path the data came from
  Signature sig;
  Hive_State state = Hive_State::ok;
  std::string problem;
  std::vector<Key> keys;
};

// Not recursive: refresh, write_hive and the change functions run with it already held, so they
// must not call a public function that takes it.
std::mutex lock;
Hive_Data hives[2];
std::string machine_file_override;

Hive_Data& data_of(Hive h) { return hives[h == Hive::current_user ? 0 : 1]; }

const char* file_name_of(Hive h) {
  return h == Hive::current_user ? "user-registry.txt" : "machine-registry.txt";
}

// A file that cannot be examined gives the default signature, so two looks at a missing file
// compare equal and the empty hive stays cached.
Signature signature_of(const std::string& file) {
  Signature s;
  struct stat st;
  if (::stat(file.c_str(), &st) != 0) return s;
  s.exists = true;
  s.dev = st.st_dev;
  s.ino = st.st_ino;
  s.size = st.st_size;
  // Whole seconds and the nanosecond part become one number: 2 s and 5 ns give 2000000005.
  s.mtime_ns = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return s;
}

// Reads a quoted text starting at s[pos] == '"'; pos ends after the closing quote.
bool unquote(std::string_view s, std::size_t& pos, std::string& out) {
  if (pos >= s.size() || s[pos] != '"') return false;
  ++pos;
  // out is filled as the text is read, so after a false return it may hold the beginning of a
  // broken text.
  out.clear();
  while (pos < s.size()) {
    char c = s[pos++];
    if (c == '"') return true;
    if (c != '\\') {
      out += c;
      continue;
    }
    std::string why;
    if (!unescape_one(s, pos, out, why)) return false;
  }
  // The line ended before a closing quote.
  return false;
}

// The carriage return is stripped only at the end, which lets files with CRLF line ends parse like
// the others.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The pointer leads into the vector: adding a key may move the elements, so look it up again after
// any push_back.
Key* find_key(std::vector<Key>& keys, std::string_view path) {
  for (Key& k : keys)
    if (equal_no_case(k.path, path)) return &k;
  return nullptr;
}

Value* find_value(Key& key, std::string_view name) {
  for (Value& v : key.values)
    if (equal_no_case(v.name, name)) return &v;
  return nullptr;
}

// The value `name` under the key `path`, adding the key and the value when missing; the
// caller sets the value's kind and contents.
Value& value_to_write(std::vector<Key>& keys, const std::string& path, std::string_view name) {
  // An existing key or value keeps the spelling it was first stored with, since the lookup ignores
  // case. The returned reference holds only until the vectors change again.
  Key* k = find_key(keys, path);
  if (!k) {
    keys.push_back(Key{path, {}});
    k = &keys.back();
  }
  Value* v = find_value(*k, name);
  if (!v) {
    k->values.push_back(Value{std::string(name), false, 0, {}});
    v = &k->values.back();
  }
  return *v;
}

// Parses a whole file; false with a reason (line number first) when it is not valid.
bool parse(std::string_view text, std::vector<Key>& keys, std::string& why) {
  keys.clear();
  // Points into keys, which may move when a key is added; each key line sets it anew after its
  // push_back, so it is never used stale.
  Key* current = nullptr;
  std::size_t line_no = 0, pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    // The last line needs no newline at its end.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = trim(text.substr(pos, end - pos));
    pos = end + 1;
    ++line_no;
    auto fail = [&](const char* what) {
      why = "line " + std::to_string(line_no) + ": " + what;
      return false;
    };
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line.find('\0') != std::string_view::npos) return fail("zero byte");
    if (line[0] == '[') {
      // The shortest key line has one character between the brackets: "[]" has size 2 and is
      // refused.
      if (line.back() != ']' || line.size() < 3) return fail("bad key line");
      std::string_view path = line.substr(1, line.size() - 2);
      if (path.find_first_of("[]") != std::string_view::npos) return fail("bad key line");
      // A key line that repeats an earlier path, in any case, continues that key instead of making
      // a second one.
      current = find_key(keys, path);
      if (!current) {
        keys.push_back(Key{std::string(path), {}});
        current = &keys.back();
      }
      continue;
    }
    if (line[0] != '"') return fail("expected a key line or a value line");
    if (!current) return fail("value before the first key");
    std::size_t p = 0;
    Value v;
    if (!unquote(line, p, v.name)) return fail("bad value name");
    // No blanks are allowed around the equals sign, because only the ends of the line were
    // trimmed.
    if (p >= line.size() || line[p] != '=') return fail("expected '=' after the value name");
    std::string_view rest = line.substr(p + 1);
    if (rest.substr(0, 6) == "dword:") {
      std::string_view digits = rest.substr(6);
      // Eight hex digits fill 32 bits exactly, so this limit keeps the sum below from overflowing.
      // Fewer are accepted: "1F" gives 1 * 16 + 15 = 31.
      if (digits.empty() || digits.size() > 8) return fail("bad dword value");
      std::uint32_t n = 0;
      for (char c : digits) {
        int d = hex_digit(c);
        if (d < 0) return fail("bad dword value");
        n = n * 16 + static_cast<std::uint32_t>(d);
      }
      v.is_dword = true;
      v.dword = n;
    } else {
      std::size_t q = 0;
      // The closing quote must be the last character of the line; anything after it makes the
      // whole file invalid.
      if (!unquote(rest, q, v.text) || q != rest.size()) return fail("bad text value");
    }
    if (Value* old = find_value(*current, v.name))
      *old = std::move(v);  // a repeated name: the later line holds, as when edited by hand
    else
      current->values.push_back(std::move(v));
  }
  return true;
}

// Writes what parse reads back. Key paths go out unescaped, which works because usable_key_path
// and parse keep brackets and line breaks out of them. Comment lines are not part of keys and so
// do not reappear.
std::string serialise(const std::vector<Key>& keys, Hive h) {
  std::string out = h == Hive::current_user
                        ? "# Skarnhold per-user settings, written by the game.\n"
                        : "# Skarnhold installation settings, written by the game.\n";
  for (const Key& k : keys) {
    out += "\n[" + k.path + "]\n";
    for (const Value& v : k.values) {
      out += "\"" + escape_text(v.name, true) + "\"=";
      if (v.is_dword) {
        char buf[16];
        // Always eight digits: 26 becomes dword:0000001A. With the final zero that is 15 bytes,
        // which fits buf.
        std::snprintf(buf, sizeof buf, "dword:%08X", v.dword);
        out += buf;
      } else {
        out += "\"" + escape_text(v.text, true) + "\"";
      }
      out += "\n";
    }
  }
  return out;
}

// Worked out afresh on each call, so refresh sees a changed override or settings folder as a
// different path and loads that file.
std::string hive_file(Hive h) {
  if (h == Hive::local_machine) {
    return map_path(machine_file_override.empty() ? std::string(file_name_of(h))
                                                  : machine_file_override);
  }
  std::string dir = config_folder();
  return dir + (dir.empty() || dir.back() == '/' ? "" : "/") + file_name_of(h);
}

// Brings the cached copy up to date with the file on disk. Called with the lock held.
Hive_Data& refresh(Hive h, bool force = false) {
  Hive_Data& d = data_of(h);
  std::string file = hive_file(h);
  // Taken before the file is read: if the file is replaced in between, the stored signature is the
  // older one and the next call reads again.
  Signature sig = signature_of(file);
  // During a batch the cached keys already contain the pending changes while the signature is
  // still that of the file, so readers get the new values from here.
  if (!force && d.loaded && d.file == file && d.sig == sig) return d;
  // Set even when reading or parsing fails below, so a bad file is not parsed and reported again
  // at every read while it stays the same.
  d.loaded = true;
  d.file = file;
  d.sig = sig;
  d.keys.clear();
  d.problem.clear();
  d.state = Hive_State::ok;
  if (!sig.exists) return d;
  auto bytes = read_whole_file(file);
  if (!bytes) {
    d.state = Hive_State::unreadable;
    d.problem = file + ": cannot be read";
  } else {
    std::string why;
    std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (!parse(text, d.keys, why)) {
      d.keys.clear();
      d.state = Hive_State::damaged;
      d.problem = file + " " + why + " (the file is left as it is; settings in it are not used)";
    }
  }
  // Reported each time a new version of the file is found damaged, and on each refused write.
  if (d.state != Hive_State::ok)
    std::fprintf(stderr, "settings: %s\n", d.problem.c_str());
  return d;
}

// Control characters and brackets would break the one-line "[path]" form. The cast matters where
// char is signed: bytes from 0x80 up would otherwise be negative and be refused as control
// characters.
bool usable_key_path(std::string_view p) {
  if (p.empty()) return false;
  for (char c : p)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == '[' || c == ']') return false;
  return true;
}

// Holds an exclusive lock on the hive's folder while a write reads, changes and replaces
// the file, so two of our programs writing at once never lose each other's values.
class Folder_Lock {
 public:
  explicit Folder_Lock(const std::string& file) {
    std::size_t slash = file.find_last_of('/');
    // "a/b.txt" locks "a/", and a bare name locks the current directory. The folder is locked
    // because the file itself is replaced by each write, and a lock on the old file would not hold
    // back a program that opens the new one.
    std::string dir = slash == std::string::npos ? "." : file.substr(0, slash + 1);
    // Close-on-exec matters here: a started program that inherited the descriptor would keep the
    // lock alive after our close.
    fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~Folder_Lock() {
    if (fd_ >= 0) ::close(fd_);  // closing drops the lock
  }
  Folder_Lock(const Folder_Lock&) = delete;
  Folder_Lock& operator=(const Folder_Lock&) = delete;

 private:
  int fd_ = -1;
};

using Change_Fn = std::function<bool(std::vector<Key>&)>;

// While a batch is open, changes are made to the cached copy and kept here, to be applied
// to the file in one replacement when the batch ends (each replacement waits for the disk).
int batch_depth = 0;
// Kept in the order they were made, so that the last change to a value wins when they are run
// again on the file.
std::vector<std::pair<Hive, Change_Fn>> batch_changes;

// Applies the changes to a fresh reading of the file and replaces it once. The caller holds the
// mutex; the folder lock is held until return.
bool write_hive(Hive h, const std::vector<Change_Fn>& changes) {
  std::string file = hive_file(h);
  std::size_t slash = file.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !create_directories(file.substr(0, slash)))
    return false;
  Folder_Lock folder_lock(file);
  // Forced, and only after the folder lock is taken, so the changes build on what other programs
  // wrote. It also discards a batch's cached edits, which the changes then make again.
  Hive_Data& d = refresh(h, true);
  if (d.state != Hive_State::ok) return false;
  // Work on a copy: if the write fails, the cache still matches the file on disk.
  std::vector<Key> keys = d.keys;
  bool any = false;
  // The call stands before "|| any" so that every change runs; the other way round, the first
  // success would skip the rest.
  for (const Change_Fn& change : changes) any = change(keys) || any;
  if (!any) return false;
  std::string text = serialise(keys, h);
  std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                      text.size());
  if (!write_file_atomically(file, bytes)) return false;
  d.keys = std::move(keys);
  // Records the file just written, so the next refresh does not parse our own output again.
  d.sig = signature_of(file);
  return true;
}

// Outside a batch the change goes straight to the file. Inside one it is tried on a copy of the
// cached keys and queued only if it did something; deleting a missing value returns false and
// leaves no entry.
bool modify(Hive h, Change_Fn change) {
  std::lock_guard<std::mutex> g(lock);
  if (batch_depth == 0) return write_hive(h, {change});
  Hive_Data& d = refresh(h);
  if (d.state != Hive_State::ok) return false;
  std::vector<Key> keys = d.keys;
  if (!change(keys)) return false;
  d.keys = std::move(keys);
  batch_changes.emplace_back(h, std::move(change));
  return true;
}

}  // namespace

std::string registry_file_path(Hive hive) { return hive_file(hive); }

// Parses into a throwaway list, so neither the caches nor the mutex are involved.
bool parse_registry_text(std::string_view text, std::string& why) {
  std::vector<Key> keys;
  return parse(text, keys, why);
}

void set_machine_registry_file(std::string_view path) {
  std::lock_guard<std::mutex> g(lock);
  // The cache needs no clearing: the next refresh finds another path than the one it holds and
  // reloads.
  machine_file_override = std::string(path);
}

Hive_State registry_state(Hive hive) {
  std::lock_guard<std::mutex> g(lock);
  return refresh(hive).state;
}

std::string registry_problem(Hive hive) {
  std::lock_guard<std::mutex> g(lock);
  return refresh(hive).problem;
}

bool Registry_Key::open(Hive hive, std::string_view key_path, bool writable) {
  // Cleared first, so a failed reopening leaves the key closed instead of still pointing at the
  // earlier one.
  open_ = false;
  if (!usable_key_path(key_path)) return false;
  // A key that is not in the hive still opens; exists tells the difference. registry_state takes
  // the mutex itself, so it must not be held here.
  if (registry_state(hive) != Hive_State::ok) return false;
  hive_ = hive;
  path_ = std::string(key_path);
  writable_ = writable;
  open_ = true;
  return true;
}

std::optional<std::string> Registry_Key::read_string(std::string_view name) const {
  if (!open_) return std::nullopt;
  std::lock_guard<std::mutex> g(lock);
  Hive_Data& d = refresh(hive_);
  if (d.state != Hive_State::ok) return std::nullopt;
  Key* k = find_key(d.keys, path_);
  Value* v = k ? find_value(*k, name) : nullptr;
  // There is no conversion between kinds: a dword read as text counts as missing.
  if (!v || v->is_dword) return std::nullopt;
  return v->text;
}

bool Registry_Key::exists() const {
  if (!open_) return false;
  std::lock_guard<std::mutex> g(lock);
  Hive_Data& d = refresh(hive_);
  return d.state == Hive_State::ok && find_key(d.keys, path_) != nullptr;
}

std::optional<std::uint32_t> Registry_Key::read_dword(std::string_view name) const {
  if (!open_) return std::nullopt;
  std::lock_guard<std::mutex> g(lock);
  Hive_Data& d = refresh(hive_);
  if (d.state != Hive_State::ok) return std::nullopt;
  Key* k = find_key(d.keys, path_);
  Value* v = k ? find_value(*k, name) : nullptr;
  // A stored 0 comes back as 0, distinct from the nullopt of a missing value.
  if (!v || !v->is_dword) return std::nullopt;
  return v->dword;
}

Registry_Batch::Registry_Batch() {
  std::lock_guard<std::mutex> g(lock);
  // One count for the whole process: batches may nest or overlap across threads, and all share one
  // queue.
  ++batch_depth;
}

Registry_Batch::~Registry_Batch() {
  std::lock_guard<std::mutex> g(lock);
  if (--batch_depth > 0) return;
  // Sorts the queue by hive, keeping the order within each. The functions are moved out, and the
  // emptied entries are cleared at the end.
  for (Hive h : {Hive::current_user, Hive::local_machine}) {
    std::vector<Change_Fn> changes;
    for (auto& [hive, change] : batch_changes)
      if (hive == h) changes.push_back(std::move(change));
    if (!changes.empty() && !write_hive(h, changes))
      std::fprintf(stderr, "settings: %s could not be written\n", hive_file(h).c_str());
  }
  batch_changes.clear();
}

// The changes keep their own copies of the names and texts: in a batch they run later.
bool Registry_Key::write_string(std::string_view name, std::string_view text) {
  if (!open_ || !writable_) return false;
  std::size_t zero = text.find('\0');
  if (zero != std::string_view::npos) text = text.substr(0, zero);
  return modify(hive_, [path = path_, name = std::string(name), text = std::string(text)](std::vector<Key>& keys) {
    Value& v = value_to_write(keys, path, name);
    v.is_dword = false;
    v.dword = 0;
    v.text = text;
    return true;
  });
}

bool Registry_Key::write_dword(std::string_view name, std::uint32_t value) {
  if (!open_ || !writable_) return false;
  return modify(hive_, [path = path_, name = std::string(name), value](std::vector<Key>& keys) {
    Value& v = value_to_write(keys, path, name);
    v.is_dword = true;
    v.dword = value;
    v.text.clear();
    return true;
  });
}

bool Registry_Key::delete_value(std::string_view name) {
  if (!open_ || !writable_) return false;
  return modify(hive_, [path = path_, name = std::string(name)](std::vector<Key>& keys) {
    Key* k = find_key(keys, path);
    // Nothing to delete means no change, so write_hive leaves the file alone.
    if (!k) return false;
    for (auto it = k->values.begin(); it != k->values.end(); ++it) {
      if (equal_no_case(it->name, name)) {
        // Stopping at the first match is enough, since parse and value_to_write keep names unique
        // within a key. The key itself stays, even without values, so exists remains true.
        k->values.erase(it);
        return true;
      }
    }
    return false;
  });
}

}  // namespace platform
