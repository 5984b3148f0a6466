// Numbered file handles over stdio files opened through the platform's path mapping.
#include "app/core/file_handles.h"

#include <mutex>
#include <vector>

#include "platform/files.h"

namespace {

// Handles 0-2 are never given out, as the standard streams hold them elsewhere.
constexpr int FIRST_HANDLE = 3;

// An entry's index plus FIRST_HANDLE is its handle, so files[0] is handle 3. A null entry is a
// closed slot that add may fill again. The vector never shrinks, so open handles keep their
// numbers.
struct Handle_Table {
  std::mutex mutex;
  std::vector<std::FILE*> files;
};

// The table is built on first use, so a static initialiser in another file can already open files.
Handle_Table& table() {
  static Handle_Table t;
  return t;
}

std::FILE* lookup(int handle) {
  auto& t = table();
  std::lock_guard lock(t.mutex);
  int i = handle - FIRST_HANDLE;
  if (handle < FIRST_HANDLE || i >= static_cast<int>(t.files.size())) return nullptr;
  return t.files[i];
}

// Takes null and gives -1, which lets file_open pass on its result unchecked. The lowest free slot
// is used first: with 3 and 5 open and 4 closed, the next file gets 4.
int add(std::FILE* f) {
  if (!f) return -1;
  auto& t = table();
  std::lock_guard lock(t.mutex);
  for (size_t i = 0; i < t.files.size(); ++i)
    if (!t.files[i]) {
      t.files[i] = f;
      return static_cast<int>(i) + FIRST_HANDLE;
    }
  t.files.push_back(f);
  return static_cast<int>(t.files.size()) - 1 + FIRST_HANDLE;
}

}  // namespace

int file_open(std::string_view path, int flags) {
  if (path.empty()) return -1;
  const int access = flags & 3;
  const bool create = flags & file_create;
  const bool truncate = flags & file_truncate;
  // Existence must be settled before opening, because the "w" modes create or empty the file
  // themselves.
  const bool exists = platform::file_info(path).has_value();
  if (exists && create && (flags & file_exclusive)) return -1;
  if (!exists && !create) return -1;
  const char* mode;
  if (access == file_read_only) mode = exists ? "rb" : "w+b";
  else if (truncate || !exists) mode = access == file_write_only ? "wb" : "w+b";
  else mode = "r+b";
  std::FILE* f = platform::open_file(path, mode);
  if (f && access == file_read_only && !exists) {
    // Created empty for reading: reopen read-only.
    std::fclose(f);
    f = platform::open_file(path, "rb");
  }
  return add(f);
}

int file_read(int handle, void* buffer, uint32_t count) {
  std::FILE* f = lookup(handle);
  if (!f || (!buffer && count)) return -1;
  size_t n = std::fread(buffer, 1, count, f);
  // A short read at the end of the file is no error. After a real error the bytes already read
  // still count, and only an empty result gives -1.
  if (n < count && std::ferror(f)) {
    std::clearerr(f);
    if (n == 0) return -1;
  }
  return static_cast<int>(n);
}

int file_write(int handle, const void* data, uint32_t count) {
  std::FILE* f = lookup(handle);
  if (!f || (!data && count)) return -1;
  size_t n = std::fwrite(data, 1, count, f);
  // A partial write gives its count; a count of 0 gives 0, not -1.
  if (n < count && n == 0) return -1;
  return static_cast<int>(n);
}

int64_t file_seek(int handle, int64_t offset, int origin) {
  std::FILE* f = lookup(handle);
  if (!f) return -1;
  int whence = origin == file_seek_current ? SEEK_CUR : origin == file_seek_end ? SEEK_END : SEEK_SET;
  if (std::fseek(f, static_cast<long>(offset), whence) != 0) return -1;
  return std::ftell(f);
}

int64_t file_tell(int handle) {
  std::FILE* f = lookup(handle);
  return f ? std::ftell(f) : -1;
}

int64_t file_length(int handle) {
  std::FILE* f = lookup(handle);
  if (!f) return -1;
  // The length is found by seeking to the end, so the old position is kept and restored for the
  // caller's next read or write.
  long here = std::ftell(f);
  if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
  long end = std::ftell(f);
  std::fseek(f, here, SEEK_SET);
  return end;
}

int file_close(int handle) {
  std::FILE* f = nullptr;
  {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    int i = handle - FIRST_HANDLE;
    if (handle < FIRST_HANDLE || i >= static_cast<int>(t.files.size()) || !t.files[i]) return -1;
    f = t.files[i];
    // The slot is emptied under the lock before fclose, so a second close of the same handle gives
    // -1 instead of closing the stream twice.
    t.files[i] = nullptr;
  }
  return std::fclose(f) == 0 ? 0 : -1;
}

int file_adopt(std::FILE* file) { return add(file); }

std::FILE* file_of(int handle) { return lookup(handle); }
