// POSIX implementation of the path mapping and the file-system services. The same on both
// backends: the null backend uses the real file system too (tests point the data and
// config folders at temporary folders through the environment).
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>

#include "platform/text_compare.h"

namespace platform {
namespace {

// Translates Windows-style paths into native ones and builds the file services on that. Paths
// mostly pass through map_path, which picks a base folder with split and then matches the
// components against the disk without regard to case; the result goes to POSIX calls. Whole-file
// writes fill a temporary neighbour and rename it over the target, and Mapped_File gives a
// read-only view of a file. The last part keeps private files in one folder per process, behind a
// mutex, and removes them at exit. Failures come back as false, null or empty results, not as
// exceptions of its own.
bool iless(const std::string& a, const std::string& b) {
  if (const int c = compare_no_case(a, b)) return c < 0;
  return a < b;  // same letters: a stable order between names differing only in case
}

bool is_sep(char c) { return c == '\\' || c == '/'; }

// A variable that is set but empty counts as unset, so callers test only for an empty string.
std::string env_or_empty(const char* name) {
  const char* v = std::getenv(name);
  return (v && *v) ? std::string(v) : std::string();
}

std::string home_folder() {
  std::string h = env_or_empty("HOME");
  return h.empty() ? std::string("/tmp") : h;
}

// An empty base gives the bare name, which keeps relative paths relative; a base ending in '/'
// gets no second one, so "/" and "a" make "/a".
std::string join(const std::string& base, const std::string& name) {
  if (base.empty()) return name;
  if (base.back() == '/') return base + name;
  return base + "/" + name;
}

// Follows links, so a link whose target is gone counts as absent.
bool path_exists(const std::string& native) {
  struct stat st;
  return ::stat(native.c_str(), &st) == 0;
}

// Names in a folder, sorted case-insensitively; empty when it cannot be read.
std::vector<std::string> folder_names(const std::string& folder) {
  std::vector<std::string> names;
  DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!d) return names;
  while (dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    names.emplace_back(e->d_name);
  }
  ::closedir(d);
  // readdir promises no order; sorting makes listings repeatable.
  std::sort(names.begin(), names.end(), iless);
  return names;
}

// The name in the folder that equals comp but for case, the first in the sorted order when
// several do; empty when none does or the folder cannot be read. One pass: a lookup in a
// crowded folder neither keeps nor sorts every name.
std::string name_no_case(const std::string& folder, const std::string& comp) {
  std::string best;
  DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!d) return best;
  while (dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    if (!equal_no_case(std::string_view(e->d_name), comp)) continue;
    if (best.empty() || iless(e->d_name, best)) best = e->d_name;
  }
  ::closedir(d);
  return best;
}

// The folder the components are resolved from ("" = current directory, "/" = root, or a
// drive root), and how many leading components may not be removed by "..".
struct Split_Path {
  std::string base;
  std::vector<std::string> parts;
  // Set when the path has neither a drive nor a leading separator; only then may leading ".."
  // components be kept.
  bool relative = false;
};

// "C:\Games\..\save.dat" gives the base drive_c in the data folder and the single part "save.dat".
// "C:save.dat" gives the same, because a drive has no current folder of its own here.
Split_Path split(std::string_view path) {
  Split_Path sp;
  std::size_t pos = 0;
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
    std::string drive = "drive_";
    // Folded so that "C:" and "c:" lead to one folder.
    drive += fold_case(path[0]);
    sp.base = join(data_folder(), drive);
    pos = 2;
  } else if (!path.empty() && path[0] == '\\') {
    // A leading backslash means the root of drive C, while a leading slash is taken as a native
    // absolute path.
    sp.base = join(data_folder(), "drive_c");
  } else if (!path.empty() && path[0] == '/') {
    sp.base = "/";
  } else {
    sp.relative = true;
  }
  while (pos < path.size()) {
    while (pos < path.size() && is_sep(path[pos])) ++pos;
    std::size_t end = pos;
    while (end < path.size() && !is_sep(path[end])) ++end;
    if (end > pos) {
      std::string comp(path.substr(pos, end - pos));
      if (comp == ".") {
      } else if (comp == "..") {
        // The relative path "a/../../b" first drops "a", then has nothing left to remove and keeps
        // the second "..", giving "../b". A kept ".." must not be removed by the next one.
        if (!sp.parts.empty() && sp.parts.back() != "..")
          sp.parts.pop_back();
        else if (sp.relative)
          sp.parts.push_back(comp);
        // at a drive or file-system root ".." stays at the root
      } else {
        sp.parts.push_back(std::move(comp));
      }
    }
    pos = end;
  }
  return sp;
}

bool make_dirs(const std::string& native) {
  if (native.empty()) return false;
  std::string cur;
  std::size_t pos = 0;
  if (native[0] == '/') {
    cur = "/";
    pos = 1;
  }
  while (pos <= native.size()) {
    std::size_t end = native.find('/', pos);
    if (end == std::string::npos) end = native.size();
    // Skips the empty pieces that doubled or trailing slashes make.
    if (end > pos) {
      cur = join(cur, native.substr(pos, end - pos));
      // An existing name is accepted here whatever it is; a plain file in the way shows up at the
      // next mkdir or in the final stat.
      if (::mkdir(cur.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    pos = end + 1;
  }
  struct stat st;
  return ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

File_Info info_of(const std::string& native, const std::string& name, const struct stat& st) {
  File_Info fi;
  fi.name = name;
  fi.native_path = native;
  fi.is_directory = S_ISDIR(st.st_mode);
  // Folders report size 0 rather than the size of their directory entry.
  fi.size = fi.is_directory ? 0 : static_cast<std::uint64_t>(st.st_size);
  fi.write_time = file_time_from_unix(st.st_mtim.tv_sec, static_cast<std::uint32_t>(st.st_mtim.tv_nsec));
  return fi;
}

std::string last_component(const std::string& native) {
  std::size_t slash = native.find_last_of('/');
  return slash == std::string::npos ? native : native.substr(slash + 1);
}

// Splits a mapped pattern into its folder (mapped) and its last component (kept as given).
void split_pattern(std::string_view pattern, std::string& folder, std::string& mask) {
  // Cuts after the last separator: "C:\maps\*.dat" gives the folder "C:\maps\" and the mask
  // "*.dat". Only the mask may hold wildcards; the folder is mapped as an ordinary path.
  std::size_t cut = pattern.size();
  while (cut > 0 && !is_sep(pattern[cut - 1])) --cut;
  mask = std::string(pattern.substr(cut));
  std::string_view head = pattern.substr(0, cut);
  if (cut == 0) {
    // "C:*.txt": the drive prefix belongs to the folder
    if (mask.size() >= 2 && mask[1] == ':') {
      head = pattern.substr(0, 2);
      mask = mask.substr(2);
    }
  }
  if (head.empty()) {
    folder = "";
  } else if (head.size() == 1 && head[0] == '/') {
    folder = "/";
  } else {
    // The added "." is dropped again by split, so the head maps as a folder whether it ends in a
    // separator or is a bare drive such as "C:".
    folder = map_path(std::string(head) + ".");
    if (folder == ".") folder = "";
  }
}

}  // namespace

// The program's own variable wins, then the XDG one, then a folder under the home folder.
std::string data_folder() {
  std::string over = env_or_empty("SKARN_DATA_DIR");
  if (!over.empty()) return over;
  std::string xdg = env_or_empty("XDG_DATA_HOME");
  // A relative XDG value is ignored, since its meaning would change with the current directory.
  if (!xdg.empty() && xdg[0] == '/') return join(xdg, "skarnhold");
  return join(home_folder(), ".local/share/skarnhold");
}

std::string config_folder() {
  std::string over = env_or_empty("SKARN_CONFIG_DIR");
  if (!over.empty()) return over;
  std::string xdg = env_or_empty("XDG_CONFIG_HOME");
  if (!xdg.empty() && xdg[0] == '/') return join(xdg, "skarnhold");
  return join(home_folder(), ".config/skarnhold");
}

// Each component is tried as spelled first and by a case-blind search only if that fails. With
// "Saves" on disk, "c:\SAVES\New.sav" maps to drive_c/Saves/New.sav, the missing file keeping the
// spelling given. Empty input gives an empty result, which callers must check or let the system
// call reject.
std::string map_path(std::string_view path) {
  path = path.substr(0, path.find('\0'));  // a Windows path is a C string: a zero ends it
  if (path.empty()) return {};
  Split_Path sp = split(path);
  // Makes the drive's root on first use, so that files can be created in it. A failure is not
  // reported here; it shows when the mapped path is used.
  if (!sp.relative && sp.base != "/") make_dirs(sp.base);
  std::string out = sp.base;
  bool looking = true;  // false once a component is missing: the rest is kept as given
  for (const std::string& comp : sp.parts) {
    if (comp == "..") {
      // Taken as it stands, without a search by name.
      out = join(out, comp);
      continue;
    }
    std::string chosen = comp;
    if (looking) {
      std::string exact = join(out, comp);
      if (!path_exists(exact)) {
        std::string found = name_no_case(out, comp);
        looking = !found.empty();
        if (looking) chosen = std::move(found);
      }
    }
    out = join(out, chosen);
  }
  // Paths such as "." or "a/.." leave no parts; the current directory needs a name, because empty
  // means failure to callers.
  if (out.empty()) out = ".";
  return out;
}

std::string current_directory() {
  std::vector<char> buf(PATH_MAX + 1);
  if (!::getcwd(buf.data(), buf.size())) return ".";
  return std::string(buf.data());
}

std::string program_folder() {
  std::vector<char> buf(PATH_MAX + 1);
  // readlink adds no closing zero, so the string is built from the returned length.
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return {};
  std::string path(buf.data(), static_cast<std::size_t>(n));
  const std::size_t slash = path.find_last_of('/');
  // Keeps the trailing slash, so a file name can be appended directly.
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string program_path() {
  std::vector<char> buf(PATH_MAX + 1);
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  return n <= 0 ? std::string() : std::string(buf.data(), static_cast<std::size_t>(n));
}

std::string canonical_path(std::string_view path) {
  const std::string native = map_path(path);
  if (native.empty()) return {};
  // realpath resolves links and needs the path to exist, so a missing file gives an empty result.
  // It allocates the buffer, which is freed below.
  char* resolved = ::realpath(native.c_str(), nullptr);
  if (!resolved) return {};
  std::string out(resolved);
  std::free(resolved);
  return out;
}

bool set_current_directory(std::string_view path) {
  std::string native = map_path(path);
  return !native.empty() && ::chdir(native.c_str()) == 0;
}

bool wildcard_match(std::string_view pattern, std::string_view name) {
  // "*.*" matches names without a dot too, which the loop below would refuse.
  if (pattern == "*.*" || pattern == "*") return true;
  // Iterative match with one backtrack point for the last '*'.
  std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || fold_case(pattern[p]) == fold_case(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      // Lets the last '*' take one more character and tries again. For "a*b" and "axbxb" the first
      // 'b' matches too early; the star then grows to "xbx" and the final 'b' fits.
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // "name.*" also matches "name" without an extension, as on Windows
  if (p + 2 == pattern.size() && pattern[p] == '.' && pattern[p + 1] == '*') return true;
  return p == pattern.size();
}

File_Time file_time_from_unix(std::int64_t seconds, std::uint32_t nanoseconds) {
  // 11644473600 seconds lie between 1601-01-01 and 1970-01-01.
  std::int64_t ticks = (seconds + 11644473600LL) * 10000000LL + nanoseconds / 100;
  return ticks < 0 ? 0 : static_cast<File_Time>(ticks);
}

std::int64_t unix_from_file_time(File_Time t) {
  // Drops the fraction of a second, so a round trip keeps whole seconds only.
  return static_cast<std::int64_t>(t / 10000000ULL) - 11644473600LL;
}

std::optional<File_Info> file_info(std::string_view path) {
  std::string native = map_path(path);
  if (native.empty()) return std::nullopt;
  struct stat st;
  if (::stat(native.c_str(), &st) != 0) return std::nullopt;
  // The name comes from the mapped path, so it has the spelling found on disk rather than the one
  // asked for.
  return info_of(native, last_component(native), st);
}

std::vector<File_Info> list_directory(std::string_view pattern) {
  std::vector<File_Info> out;
  if (pattern.empty()) return out;
  std::string folder, mask;
  split_pattern(pattern, folder, mask);
  // A pattern ending in a separator lists the whole folder.
  if (mask.empty()) mask = "*";
  for (const std::string& name : folder_names(folder)) {
    if (!wildcard_match(mask, name)) continue;
    std::string native = join(folder, name);
    struct stat st;
    if (::stat(native.c_str(), &st) != 0) continue;  // a dangling link
    out.push_back(info_of(native, name, st));
  }
  return out;
}

bool file_exists(std::string_view name) {
  if (name.empty()) return false;
  // A name with wildcards exists when at least one entry matches it.
  if (name.find_first_of("*?") != std::string_view::npos) return !list_directory(name).empty();
  return path_exists(map_path(name));
}

bool is_directory(std::string_view path) {
  if (path.empty()) return false;
  struct stat st;
  return ::stat(map_path(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool create_directory(std::string_view path) {
  if (path.empty()) return false;
  // Fails when the folder already exists or its parent is missing; create_directories accepts the
  // first and makes the second.
  return ::mkdir(map_path(path).c_str(), 0777) == 0;
}

bool create_directories(std::string_view path) {
  if (path.empty()) return false;
  return make_dirs(map_path(path));
}

bool remove_file(std::string_view path) {
  if (path.empty()) return false;
  std::string native = map_path(path);
  struct stat st;
  // lstat looks at the link itself, so a link to a folder can be removed while a real folder is
  // refused.
  if (::lstat(native.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return ::unlink(native.c_str()) == 0;
}

bool remove_directory(std::string_view path) {
  if (path.empty()) return false;
  // rmdir removes only an empty folder.
  return ::rmdir(map_path(path).c_str()) == 0;
}

bool rename_file(std::string_view from, std::string_view to) {
  if (from.empty() || to.empty()) return false;
  // An existing target file is replaced without asking, and a move to another file system fails.
  return ::rename(map_path(from).c_str(), map_path(to).c_str()) == 0;
}

std::optional<std::uint64_t> free_disk_space(std::string_view path) {
  std::string native = path.empty() ? std::string(".") : map_path(path);
  struct statvfs vs;
  if (::statvfs(native.c_str(), &vs) != 0) return std::nullopt;
  // f_bavail counts what unprivileged users may still use, in units of f_frsize: 1000 blocks of
  // 4096 bytes give 4096000.
  return static_cast<std::uint64_t>(vs.f_bavail) * static_cast<std::uint64_t>(vs.f_frsize);
}

std::FILE* open_file(std::string_view path, const char* mode) {
  if (path.empty() || !mode) return nullptr;
  // The caller owns the stream and has to close it.
  return std::fopen(map_path(path).c_str(), mode);
}

Temp_File create_temp_file(std::string_view folder, std::string_view prefix,
                           std::string_view suffix) {
  Temp_File tf;
  std::string dir;
  if (folder.empty()) {
    dir = env_or_empty("TMPDIR");
    if (dir.empty()) dir = "/tmp";
  } else {
    dir = map_path(folder);
  }
  // Keep outside names from turning the template into another folder.
  std::string safe_prefix, safe_suffix;
  for (char c : prefix)
    if (c != '/' && c != '\\') safe_prefix += c;
  for (char c : suffix)
    if (c != '/' && c != '\\') safe_suffix += c;
  std::string templ = join(dir, safe_prefix + "XXXXXX" + safe_suffix);
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  // Creates and opens the file in one step under an unused name. The suffix length tells it where
  // the six X end.
  int fd = ::mkstemps(buf.data(), static_cast<int>(safe_suffix.size()));
  if (fd < 0) return tf;
  tf.file = ::fdopen(fd, "w+b");
  // Until fdopen succeeds the descriptor is ours, so it is closed and the new file removed;
  // afterwards closing the stream closes both.
  if (!tf.file) {
    ::close(fd);
    ::unlink(buf.data());
    return tf;
  }
  tf.native_path = buf.data();
  return tf;
}

namespace {

// write may take only part of the data, so the loop goes on from the count done so far. A signal
// before anything was written is retried, not treated as an error.
bool write_all(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool replace_file(std::string target, std::span<const std::uint8_t> bytes) {
  if (target.empty()) return false;
  // A link is followed, so that the link stays and the file it names is replaced.
  struct stat lst;
  if (::lstat(target.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
    char* real = ::realpath(target.c_str(), nullptr);
    if (real) {
      target = real;
      std::free(real);
    }
  }
  // A device or a pipe cannot be replaced by renaming (that would put a plain file in
  // place of /dev/null or /dev/stdout): it is written to in place.
  struct stat cur;
  if (::stat(target.c_str(), &cur) == 0 && !S_ISREG(cur.st_mode) && !S_ISDIR(cur.st_mode)) {
    int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = write_all(fd, bytes);
    if (::close(fd) != 0) ok = false;
    return ok;
  }
  std::size_t slash = target.find_last_of('/');
  // The temporary file goes in the target's own folder, because rename works only within one file
  // system.
  std::string dir = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
  std::string name = last_component(target);
  std::string templ = join(dir, "." + name + ".XXXXXX");
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  int fd = ::mkstemp(buf.data());
  if (fd < 0) return false;
  // Keep the permissions of the file being replaced, else the usual ones.
  struct stat st;
  ::fchmod(fd, ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
  bool ok = write_all(fd, bytes);
  // The data must be on disk before the rename; otherwise a crash could leave the new name on an
  // incomplete file.
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  // The rename swaps the file in one step: readers see the old content or the new, not a mixture.
  // If an earlier step failed, the target is untouched and only the temporary file goes.
  if (ok && ::rename(buf.data(), target.c_str()) != 0) ok = false;
  if (!ok) ::unlink(buf.data());
  return ok;
}

}  // namespace

bool write_file_atomically(std::string_view path, std::span<const std::uint8_t> bytes) {
  return replace_file(map_path(path), bytes);
}

bool write_native_file_atomically(const std::string& native_path, std::span<const std::uint8_t> bytes) {
  // The path is not mapped here. One with a zero byte is refused, since the system calls would
  // stop at it and act on a shorter path.
  if (native_path.empty() || native_path.find('\0') != std::string::npos) return false;
  return replace_file(native_path, bytes);
}

bool limit_file_size_for_tests(std::uint64_t bytes) {
  static rlimit first{};
  static bool saved = false;
  // The limit found at the first call is kept, so that a later call with 0 can restore it.
  if (!saved) {
    if (::getrlimit(RLIMIT_FSIZE, &first) != 0) return false;
    saved = true;
  }
  rlimit now = first;
  // Only the soft limit is lowered; an unprivileged process could not raise the hard one again.
  if (bytes) now.rlim_cur = rlim_t(bytes);
  // SIGXFSZ would end the process by default. Ignored, it lets the write fail with an error the
  // caller can handle.
  std::signal(SIGXFSZ, bytes ? SIG_IGN : SIG_DFL);
  return ::setrlimit(RLIMIT_FSIZE, &now) == 0;
}

bool sync_file(std::string_view path) {
  std::string native = map_path(path);
  if (native.empty()) return false;
  int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // fsync covers the file's data whichever descriptor wrote it, but not what still sits in a stdio
  // buffer; that has to be flushed first.
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

std::optional<std::vector<std::uint8_t>> read_whole_file(std::string_view path) {
  std::FILE* f = open_file(path, "rb");
  if (!f) return std::nullopt;
  std::vector<std::uint8_t> out;
  std::uint8_t chunk[65536];
  bool ok = true;
  for (;;) {
    std::size_t n = std::fread(chunk, 1, sizeof chunk, f);
    out.insert(out.end(), chunk, chunk + n);
    // A short read means the end or an error, and ferror tells which. A file of exactly 65536
    // bytes takes a second read that returns 0.
    if (n < sizeof chunk) {
      ok = !std::ferror(f);
      break;
    }
  }
  std::fclose(f);
  if (!ok) return std::nullopt;
  return out;
}

Mapped_File::~Mapped_File() { close(); }

Mapped_File::Mapped_File(Mapped_File&& other) noexcept
    : data_(other.data_), size_(other.size_), open_(other.open_) {
  // The source is left closed, so the mapping is released once, by its new owner.
  other.data_ = nullptr;
  other.size_ = 0;
  other.open_ = false;
}

Mapped_File& Mapped_File::operator=(Mapped_File&& other) noexcept {
  // Without this test, assigning an object to itself would unmap its own data.
  if (this != &other) {
    close();
    data_ = other.data_;
    size_ = other.size_;
    open_ = other.open_;
    other.data_ = nullptr;
    other.size_ = 0;
    other.open_ = false;
  }
  return *this;
}

bool Mapped_File::open(std::string_view path) {
  close();
  std::string native = map_path(path);
  if (native.empty()) return false;
  int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  // mmap refuses a length of 0, so an empty file counts as open with null data and size 0.
  if (st.st_size > 0) {
    void* p = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (p == MAP_FAILED) {
      ::close(fd);
      return false;
    }
    data_ = static_cast<const std::uint8_t*>(p);
    size_ = static_cast<std::size_t>(st.st_size);
  }
  ::close(fd);  // the mapping keeps the file alive
  open_ = true;
  return true;
}

void Mapped_File::close() {
  if (data_) ::munmap(const_cast<std::uint8_t*>(data_), size_);
  data_ = nullptr;
  size_ = 0;
  // Leaves the state of a new object, so closing twice or from the destructor after a close does
  // nothing more.
  open_ = false;
}

// ---- the private folder ---------------------------------------------------------------------

namespace {
struct Private_Folder {
  std::mutex lock;
  std::string path;        // with a trailing '/'; empty until made
  // One attempt per process: after a failure private_folder keeps returning an empty path.
  bool tried = false;
  // Full paths of the files write_private_file finished; only these are replaced or removed one by
  // one.
  std::set<std::string> files;
};
Private_Folder& private_state() {
  static Private_Folder* state = new Private_Folder;   // outlives the exit handler
  return *state;
}
void remove_private_folder_at_exit() {
  // Called before the lock is taken, because it takes the same mutex, which cannot be locked twice
  // by one thread.
  remove_private_files();
  Private_Folder& st = private_state();
  std::lock_guard<std::mutex> hold(st.lock);
  // Folders the game made inside (the rule files' one) go with it; links are not followed.
  std::error_code ec;
  if (!st.path.empty()) std::filesystem::remove_all(st.path, ec);
}
bool usable_dir(const std::string& dir) {
  struct stat sb;
  // Creating entries in a folder needs both write and search permission.
  return !dir.empty() && ::stat(dir.c_str(), &sb) == 0 && S_ISDIR(sb.st_mode) && ::access(dir.c_str(), W_OK | X_OK) == 0;
}
}  // namespace

std::string private_folder() {
  Private_Folder& st = private_state();
  std::lock_guard<std::mutex> hold(st.lock);
  if (st.tried) return st.path;
  st.tried = true;
  std::string base = env_or_empty("XDG_RUNTIME_DIR");
  // Falls back step by step: the runtime folder, then TMPDIR, then /tmp.
  if (!usable_dir(base)) base = env_or_empty("TMPDIR");
  if (!usable_dir(base)) base = "/tmp";
  std::string templ = join(base, "skarnhold-XXXXXX");
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  // mkdtemp makes the folder with mode 0700 under a name no other process can foresee.
  if (!::mkdtemp(buf.data())) return st.path;
  st.path = std::string(buf.data()) + "/";
  // Reached only once the folder exists, and at most once because of tried.
  std::atexit(remove_private_folder_at_exit);
  return st.path;
}

std::string write_private_file(std::string_view name, std::span<const std::uint8_t> bytes) {
  // The name must be a single component, so that the file cannot land outside the private folder.
  if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string_view::npos ||
      name.find('\0') != std::string_view::npos)
    return {};
  // Has to come before the locks below, as private_folder locks the same mutex.
  const std::string dir = private_folder();
  if (dir.empty()) return {};
  const std::string path = dir + std::string(name);
  Private_Folder& st = private_state();
  {
    std::lock_guard<std::mutex> hold(st.lock);
    // Only a file this process made is replaced; anything else in the way stays and fails.
    if (st.files.erase(path)) ::unlink(path.c_str());
  }
  // O_EXCL makes the open fail if anything already has this name, even a link, and mode 0600 keeps
  // other users out.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return {};
  const bool ok = write_all(fd, bytes);
  // close stands first so that the descriptor is released even when writing failed. A file that is
  // not complete is removed and not recorded.
  if (::close(fd) != 0 || !ok) {
    ::unlink(path.c_str());
    return {};
  }
  std::lock_guard<std::mutex> hold(st.lock);
  st.files.insert(path);
  return path;
}

bool is_private_file(std::string_view path) {
  Private_Folder& st = private_state();
  std::lock_guard<std::mutex> hold(st.lock);
  // Compares the text exactly and maps nothing, so the path must be spelled as write_private_file
  // returned it.
  return st.files.count(std::string(path)) != 0;
}

void remove_private_file(std::string_view path) {
  Private_Folder& st = private_state();
  std::lock_guard<std::mutex> hold(st.lock);
  // A path that is not on record is left alone, so this cannot delete other files.
  if (st.files.erase(std::string(path))) ::unlink(std::string(path).c_str());
}

void remove_private_files() {
  Private_Folder& st = private_state();
  std::lock_guard<std::mutex> hold(st.lock);
  for (const std::string& f : st.files) ::unlink(f.c_str());
  // The folder itself and its recorded path stay, so private files can be written again
  // afterwards.
  st.files.clear();
}

}  // namespace platform
