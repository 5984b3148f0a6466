// win32_file over stdio files opened through the platform's path mapping.
#include "app/core/win32_file.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "app/core/maths.h"
#include "platform/files.h"

// Wraps one stdio stream together with its path, its recorded size and the kind of the last
// transfer. The path is stored first and outlives closing, so a closed object can be opened again
// or its file removed. Reading, writing, seeking and truncating refuse to work unless the file is
// open. The size is recorded on create, open and truncate; writes don't update it.
win32_file::win32_file(std::string_view path) { set_path(path); }

win32_file::~win32_file() { close_handle(); }

void win32_file::set_path(std::string_view path) {
  // A longer path is cut to 260 bytes; the array has one more for the terminator.
  size_t n = std::min<size_t>(path.size(), max_path);
  if (n) std::memcpy(path_, path.data(), n);
  path_[n] = 0;
}

void win32_file::prepare(bool writing) {
  int op = writing ? 2 : 1;
  // The C standard requires a repositioning call between reading and writing on one update stream.
  // A seek by 0 meets that without moving; after open, create or seek last_op_ is 0 and none is
  // needed.
  if (last_op_ && last_op_ != op) std::fseek(handle_, 0, SEEK_CUR);
  last_op_ = op;
}

bool win32_file::create(std::string_view path) {
  if (open_) close();
  set_path(path);
  if (!path_[0]) return false;
  handle_ = platform::open_file(path_, "w+b");
  if (!handle_) {
    size_ = -1;
    return false;
  }
  open_ = true;
  size_ = 0;
  last_op_ = 0;
  return true;
}

bool win32_file::open() {
  if (open_) {
    std::fseek(handle_, 0, SEEK_SET);
    last_op_ = 0;
    return true;
  }
  if (!path_[0]) return false;
  handle_ = platform::open_file(path_, "r+b");
  // "w+b" would empty an existing file, so it is tried only when nothing is at the path. A file
  // that exists but can't be opened stays untouched and the call fails.
  if (!handle_ && !platform::file_info(path_)) handle_ = platform::open_file(path_, "w+b");
  if (!handle_) {
    size_ = -1;
    return false;
  }
  long end = -1;
  if (std::fseek(handle_, 0, SEEK_END) == 0) end = std::ftell(handle_);
  // Sizes and positions are int32_t throughout, so a larger file is refused. The last test also
  // rewinds, leaving a successful open at position 0.
  if (end < 0 || end > INT32_MAX || std::fseek(handle_, 0, SEEK_SET) != 0) {
    std::fclose(handle_);
    handle_ = nullptr;
    size_ = -1;
    return false;
  }
  open_ = true;
  size_ = static_cast<int32_t>(end);
  last_op_ = 0;
  return true;
}

bool win32_file::open_path(std::string_view path) {
  // Without this, open() would only rewind the old file and ignore the new path.
  if (open_) close();
  if (!path.empty()) set_path(path);
  return open();
}

bool win32_file::close() {
  if (!open_) return false;
  close_handle();
  return true;
}

void win32_file::close_handle() {
  if (handle_) std::fclose(handle_);
  handle_ = nullptr;
  open_ = false;
  size_ = -1;
}

bool win32_file::remove() {
  if (open_) close();
  if (!path_[0]) return false;
  return platform::remove_file(path_);
}

bool win32_file::seek(int32_t position) {
  if (!open_ || !handle_ || position < 0) return false;
  last_op_ = 0;
  // stdio allows a position past the end, so seek(100) in a 10-byte file succeeds.
  return std::fseek(handle_, position, SEEK_SET) == 0 && std::ftell(handle_) == position;
}

bool win32_file::read(void* buffer, int32_t count) {
  if (!open_ || !handle_ || !buffer || count <= 0) return false;
  prepare(false);
  // On a short read the bytes that did arrive are in the buffer and the position has moved,
  // although the result is false.
  return std::fread(buffer, 1, count, handle_) == static_cast<size_t>(count);
}

bool win32_file::write(const void* buffer, int32_t count) {
  if (!open_ || !handle_ || !buffer || count <= 0) return false;
  prepare(true);
  return std::fwrite(buffer, 1, count, handle_) == static_cast<size_t>(count);
}

bool win32_file::read_line(char* buffer, int32_t size) {
  if (!open_ || !handle_ || !buffer || size < 2) return false;
  buffer[0] = 0;
  prepare(false);
  int32_t stored = 0;
  // With "ab", CR, LF, "cd" the first call stops at CR with "ab", the second skips the LF and ends
  // at the end of the file with "cd", and the third returns false.
  for (;;) {
    int c = std::fgetc(handle_);
    if (c == EOF) return stored > 0;
    if (c == '\n') {
      if (stored == 0) continue;
      return false;
    }
    if (c == '\r') return true;
    buffer[stored++] = static_cast<char>(c);
    buffer[stored] = 0;
    if (stored >= size - 1) return true;
  }
}

bool win32_file::truncate(int32_t length) {
  if (!open_ || !handle_ || length < 0) return false;
  if (!seek(length)) return false;
  // Buffered writes must reach the file before it is resized by path, outside this stream. A
  // length beyond the end extends the file with zeros.
  std::fflush(handle_);
  std::error_code ec;
  std::filesystem::resize_file(platform::map_path(path_), static_cast<uintmax_t>(length), ec);
  if (ec) return false;
  size_ = length;
  return true;
}

bool win32_file::checksum(uint32_t& value, const char* path) {
  value = 0;
  const bool was_open = open_;
  long remembered = 0;
  if (was_open) {
    // A new path would replace the stored one while the handle still belonged to the old file.
    if (path) return false;
    remembered = std::ftell(handle_);
    if (!seek(0)) return false;
  } else {
    if (path) set_path(path);
    if (!open()) return false;
  }
  // Exits from here on go through this, to restore the caller's position or close the file opened
  // above.
  auto finish = [&](bool ok) {
    if (was_open) {
      std::fseek(handle_, remembered, SEEK_SET);
      last_op_ = 0;
    } else {
      close();
    }
    return ok;
  };
  int64_t length = size_;
  // Measured afresh because size_ doesn't follow writes.
  if (was_open) {
    std::fseek(handle_, 0, SEEK_END);
    length = std::ftell(handle_);
    std::fseek(handle_, 0, SEEK_SET);
  }
  if (length <= 0) return finish(false);
  constexpr int32_t piece = 131072;
  auto buffer = std::make_unique<uint8_t[]>(piece);
  uint32_t crc = 0;
  for (int64_t done = 0; done < length;) {
    // 300,000 bytes are read as 131,072, 131,072 and 37,856.
    int32_t n = static_cast<int32_t>(std::min<int64_t>(piece, length - done));
    if (!read(buffer.get(), n)) return finish(false);
    crc32_update(buffer.get(), static_cast<uint32_t>(n), crc);
    done += n;
  }
  value = crc;
  return finish(true);
}

bool file_exists(std::string_view name) { return !name.empty() && platform::file_exists(name); }

bool is_directory(std::string_view path) { return !path.empty() && platform::is_directory(path); }

bool create_directory(std::string_view path) { return !path.empty() && platform::create_directory(path); }

bool has_free_disk_space(const char* root, uint64_t bytes) {
  // A string_view must not be built from a null pointer, hence the empty one.
  auto free = platform::free_disk_space(root ? std::string_view(root) : std::string_view());
  return free && *free >= bytes;
}

bool is_plain_file_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of("\\/:") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}
