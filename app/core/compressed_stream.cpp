// The global compressed stream: 64 KiB pieces of inflated data handed out field by field,
// and the compressor writing its output buffer to the file whenever it fills.
#include "app/core/compressed_stream.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "app/core/deflate.h"
#include "app/core/field_bytes.h"
#include "app/core/inflate_raw.h"

int32_t compression_enabled = 1;
int32_t stream_write_failed = 0;
int32_t stream_read_failed = 0;

namespace {

enum Mode : uint8_t { READING = 0, WRITING = 1, OPENED = 2 };

struct Stream {
  int handle = -1;
  Mode mode = OPENED;
  std::vector<uint8_t> buffer;
  uint32_t position = 0;  // bytes of the current piece handed out
  uint32_t valid = 0;     // bytes of the current piece that hold data
  // Fields that end at or before this are taken in place (0 when none can be): the data of
  // the piece, short of the buffer's last byte, where the next piece is fetched.
  uint32_t in_place_end = 0;
  int64_t bytes_left = 0;
  std::vector<uint8_t> input;
  uint32_t input_consumed = 0;
  bool finished = false;  // the decoder reached the end of the data
  bool damaged = false;   // invalid or cut compressed data
  std::unique_ptr<Deflate_Workspace> deflater;
  std::unique_ptr<Inflate_State> inflater;

  void reset(int new_handle, int64_t left) {
    handle = new_handle;
    mode = OPENED;
    buffer.assign(compressed_stream::buffer_size, 0);
    position = 0;
    valid = 0;
    in_place_end = 0;
    bytes_left = left;
    input.clear();
    input.shrink_to_fit();
    input_consumed = 0;
    finished = false;
    damaged = false;
  }
  // The piece buffer and the coders' workspaces are kept for the next file: each is made
  // again from zeros when it is next used, and allocating them anew for every file cost
  // a program that opens many small files more than reading them.
  void release() {
    handle = -1;
    mode = OPENED;
    in_place_end = 0;
    input = {};
  }
};

// A coder's workspace as a value-initialised one: all zeros, as both coders start from.
template <class T>
void fresh(std::unique_ptr<T>& workspace) {
  static_assert(std::is_trivially_copyable_v<T>);
  if (workspace) std::memset(static_cast<void*>(workspace.get()), 0, sizeof(T));
  else workspace = std::make_unique<T>();
}

// Constant-initialised, so that the many calls for one field each test no guard.
constinit Stream the_stream;
Stream& stream() { return the_stream; }

int write_output(void* context, const uint8_t* bytes, uint32_t count) {
  int handle = *static_cast<int*>(context);
  if (file_write(handle, bytes, count) != static_cast<int>(count)) stream_write_failed = 1;
  return 0;  // failures are known through the flag only; compression goes on
}

// Refills the buffer with the next piece of inflated data.
void refill(Stream& s) {
  s.valid = 0;
  s.in_place_end = 0;
  if (s.finished || s.damaged) return;
  uint32_t in_count = static_cast<uint32_t>(s.input.size()) - s.input_consumed;
  uint32_t out_count = compressed_stream::buffer_size;
  int r = inflate_raw(s.input.data(), s.input_consumed, in_count, s.buffer.data(), 0, out_count, s.inflater.get(), 0);
  s.valid = out_count;
  s.in_place_end = std::min(out_count, compressed_stream::buffer_size - 1);
  if (r == inflate_data_error) {
    s.damaged = true;
    return;
  }
  s.input_consumed += in_count;
  if (r == inflate_finished) s.finished = true;
  else if (out_count < compressed_stream::buffer_size) s.damaged = true;  // the input ended early
}

// Copies n bytes from the current piece; bytes past its data read as zeros.
void copy_out(Stream& s, uint8_t* dst, uint32_t n) {
  if (n == 0) return;
  uint32_t have = s.position < s.valid ? std::min(n, s.valid - s.position) : 0;
  std::memcpy(dst, s.buffer.data() + s.position, have);
  if (have < n) {
    std::memset(dst + have, 0, n - have);
    stream_read_failed = 1;
  }
  s.position += n;
}

// The fields of a loaded game are read a few bytes at a time: those that lie whole in the
// current piece, short of its end (where the next piece is fetched), are taken in place.
const uint8_t* in_piece(int handle, uint32_t count) {
  Stream& s = stream();
  // in_place_end is 0 unless a piece is being read: the tests are few, as they run per field.
  if (handle != s.handle || !compression_enabled || uint64_t(s.position) + count > s.in_place_end) return nullptr;
  const uint8_t* at = s.buffer.data() + s.position;
  s.position += count;
  return at;
}

void start_reading(Stream& s) {
  s.mode = READING;
  fresh(s.inflater);
  int64_t left = std::max<int64_t>(s.bytes_left, 0);
  // A count from outside data (a campaign file's table) may claim more than the file holds;
  // never allocate beyond what is there.
  int64_t here = file_tell(s.handle), length = file_length(s.handle);
  if (here >= 0 && length >= here) left = std::min(left, length - here);
  s.input.resize(static_cast<size_t>(left));
  int got = left ? file_read(s.handle, s.input.data(), static_cast<uint32_t>(left)) : 0;
  if (got < left) {
    s.input.resize(got > 0 ? static_cast<size_t>(got) : 0);  // decoding will find the cut
  }
  s.bytes_left = 0;
  s.input_consumed = 0;
  refill(s);
}

}  // namespace

int compressed_stream::open_read(std::string_view path, int flags) {
  int h = file_open(path, flags & ~(file_create | file_truncate));
  if (h < 0) return h;
  stream().reset(h, file_length(h));
  stream_read_failed = 0;
  return h;
}

int compressed_stream::open_write(std::string_view path, int flags, int /*permissions*/) {
  int h = file_open(path, flags);
  if (h < 0) return h;
  stream().reset(h, 0);
  return h;
}

int compressed_stream::attach(int handle, uint32_t byte_count) {
  if (handle < 0) return handle;
  stream().reset(handle, byte_count);
  stream_read_failed = 0;
  return handle;
}

int compressed_stream::read_raw(int handle, void* buffer, uint32_t count) {
  if (handle < 0 || (!buffer && count)) return 0;
  int got = file_read(handle, buffer, count);
  if (got < 0) got = 0;
  if (static_cast<uint32_t>(got) < count) {
    std::memset(static_cast<uint8_t*>(buffer) + got, 0, count - got);
    stream_read_failed = 1;
  }
  Stream& s = stream();
  if (handle == s.handle) s.bytes_left -= count;
  return got;
}

int compressed_stream::write_raw(int handle, const void* data, uint32_t count) {
  if (handle < 0) return 0;
  int n = file_write(handle, data, count);
  if (n < 0 || static_cast<uint32_t>(n) < count) stream_write_failed = 1;
  return n;
}

int compressed_stream::read(int handle, void* buffer, uint32_t count) {
  Stream& s = stream();
  if (!buffer && count) return 0;
  auto* dst = static_cast<uint8_t*>(buffer);
  // Most reads lie whole in the piece being read.
  if (const uint8_t* at = in_piece(handle, count)) {
    if (count) std::memcpy(dst, at, count);
    return static_cast<int>(count);
  }
  if (handle < 0 || handle != s.handle) return 0;
  if (!compression_enabled) {
    int got = file_read(handle, dst, count);
    if (got < 0) got = 0;
    if (static_cast<uint32_t>(got) < count) {
      std::memset(dst + got, 0, count - got);
      stream_read_failed = 1;
    }
    s.bytes_left -= count;
    return static_cast<int>(count);
  }
  if (s.mode != READING) start_reading(s);
  if (const uint8_t* at = in_piece(handle, count)) {
    if (count) std::memcpy(dst, at, count);
    return static_cast<int>(count);
  }
  const uint32_t total = count;
  while (s.position + count >= buffer_size) {
    uint32_t n = buffer_size - s.position;
    copy_out(s, dst, n);
    dst += n;
    count -= n;
    refill(s);
    s.position = 0;
  }
  copy_out(s, dst, count);
  return static_cast<int>(total);
}

int compressed_stream::write(int handle, const void* data, uint32_t count) {
  Stream& s = stream();
  if (handle < 0 || handle != s.handle || (!data && count)) return 0;
  if (!compression_enabled) {
    int n = file_write(handle, data, count);
    if (n < 0 || static_cast<uint32_t>(n) < count) stream_write_failed = 1;
    return n;
  }
  if (s.mode != WRITING) {
    s.mode = WRITING;
    s.in_place_end = 0;
    fresh(s.deflater);
    deflate_init(s.deflater.get(), 75, 2, 1, s.buffer.data(), buffer_size, write_output, &s.handle);
  }
  if (deflate_write(s.deflater.get(), static_cast<const uint8_t*>(data), count, 0) == 2) stream_write_failed = 1;
  return static_cast<int>(count);
}

bool compressed_stream::damaged(int handle) {
  const Stream& s = stream();
  return handle >= 0 && handle == s.handle && s.damaged;
}

bool compressed_stream::at_end(int handle) {
  Stream& s = stream();
  if (handle < 0 || handle != s.handle) return true;
  if (!compression_enabled) return s.bytes_left <= 0;
  if (s.mode != READING) start_reading(s);
  // A piece shorter than the buffer is the last one the decoder gives.
  return s.position >= s.valid && (s.finished || s.damaged);
}

int compressed_stream::close(int handle) {
  if (handle < 0) return handle;
  Stream& s = stream();
  bool writing = false;
  if (handle == s.handle) {
    writing = s.mode == WRITING;
    if (writing) {
      if (deflate_write(s.deflater.get(), nullptr, 0, 1) == 2) stream_write_failed = 1;
      deflate_end(s.deflater.get());
    }
    s.release();
  }
  int r = file_close(handle);
  if (r != 0 && writing) stream_write_failed = 1;  // buffered bytes were lost
  return r;
}

int compressed_stream::current_handle() { return stream().handle; }

uint8_t compressed_stream::read_u8(int handle) {
  if (const uint8_t* at = in_piece(handle, 1)) return *at;
  uint8_t b = 0;
  read(handle, &b, 1);
  return b;
}

uint16_t compressed_stream::read_u16(int handle) {
  if (const uint8_t* at = in_piece(handle, 2)) return load_le16(at);
  uint8_t b[2] = {};
  read(handle, b, 2);
  return load_le16(b);
}

uint32_t compressed_stream::read_u32(int handle) {
  if (const uint8_t* at = in_piece(handle, 4)) return load_le32(at);
  uint8_t b[4] = {};
  read(handle, b, 4);
  return load_le32(b);
}

float compressed_stream::read_f32(int handle) {
  uint32_t bits = read_u32(handle);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

void compressed_stream::write_u8(int handle, uint8_t v) { write(handle, &v, 1); }

void compressed_stream::write_u16(int handle, uint16_t v) {
  uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
  write(handle, b, 2);
}

void compressed_stream::write_u32(int handle, uint32_t v) {
  uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                  static_cast<uint8_t>(v >> 24)};
  write(handle, b, 4);
}

void compressed_stream::write_f32(int handle, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  write_u32(handle, bits);
}

std::string compressed_stream::read_counted_text(int handle) {
  uint16_t length = read_u16(handle);
  std::string text(length, '\0');
  if (length) read(handle, text.data(), length);
  text.resize(std::strlen(text.c_str()));
  return text;
}

void compressed_stream::write_counted_text(int handle, std::string_view text) {
  std::string_view t = text.substr(0, std::min<size_t>(text.find('\0'), 65534));
  write_u16(handle, static_cast<uint16_t>(t.size() + 1));
  write(handle, t.data(), static_cast<uint32_t>(t.size()));
  write_u8(handle, 0);
}

std::string compressed_stream::read_fixed_text(int handle, uint32_t size) {
  std::string text(size, '\0');
  if (size) read(handle, text.data(), size);
  text.resize(std::strlen(text.c_str()));
  return text;
}

void compressed_stream::write_fixed_text(int handle, std::string_view text, uint32_t size) {
  if (size == 0) return;
  std::string field(size, '\0');
  std::string_view t = text.substr(0, std::min<size_t>({text.find('\0'), text.size(), size - 1}));
  std::memcpy(field.data(), t.data(), t.size());
  write(handle, field.data(), size);
}
