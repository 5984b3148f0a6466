// Field-by-field little-endian bytes for the small binary formats: a writer that appends
// fields, a reader that refuses (and remembers) every read past the end, so a short or
// damaged file is noticed instead of giving undefined values, and single values read and
// written in place, for layouts whose size the caller has already checked.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Little-endian values at p; the caller has checked that the bytes are there.
inline std::uint16_t load_le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t load_le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::int16_t load_le_i16(const std::uint8_t* p) { return static_cast<std::int16_t>(load_le16(p)); }
inline std::int32_t load_le_i32(const std::uint8_t* p) { return static_cast<std::int32_t>(load_le32(p)); }
inline void store_le16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void store_le32(std::uint8_t* p, std::uint32_t v) {
  store_le16(p, static_cast<std::uint16_t>(v));
  store_le16(p + 2, static_cast<std::uint16_t>(v >> 16));
}

// Little-endian values appended to a byte vector.
inline void append_le16(std::vector<std::uint8_t>& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void append_le32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  append_le16(b, static_cast<std::uint16_t>(v));
  append_le16(b, static_cast<std::uint16_t>(v >> 16));
}

class Field_Writer {
 public:
  void u8(std::uint8_t v) { bytes_.push_back(v); }
  void u16(std::uint16_t v) { append_le16(bytes_, v); }
  void u32(std::uint32_t v) { append_le32(bytes_, v); }
  void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
  void i16(std::int16_t v) { u16(static_cast<std::uint16_t>(v)); }
  void f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }
  void raw(std::span<const std::uint8_t> b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }
  // A fixed-size text field: the text cut to size bytes, the rest zero-filled.
  void text(std::string_view s, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) u8(i < s.size() ? static_cast<std::uint8_t>(s[i]) : 0);
  }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::vector<std::uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

class Field_Reader {
 public:
  explicit Field_Reader(std::span<const std::uint8_t> b) : bytes_(b) {}

  // True once any read ran past the end; every later read gives 0.
  bool overrun() const { return overrun_; }
  std::size_t remaining() const { return overrun_ ? 0 : bytes_.size() - pos_; }
  std::size_t position() const { return pos_; }

  std::uint8_t u8() {
    if (!take(1)) return 0;
    return bytes_[pos_ - 1];
  }
  std::uint16_t u16() {
    if (!take(2)) return 0;
    return static_cast<std::uint16_t>(bytes_[pos_ - 2] | (bytes_[pos_ - 1] << 8));
  }
  std::uint32_t u32() {
    if (!take(4)) return 0;
    const std::uint8_t* p = &bytes_[pos_ - 4];
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
  }
  std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
  std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
  float f32() { return std::bit_cast<float>(u32()); }
  bool raw(std::span<std::uint8_t> out) {
    if (out.empty()) return !overrun_;
    if (!take(out.size())) {
      std::memset(out.data(), 0, out.size());
      return false;
    }
    std::memcpy(out.data(), &bytes_[pos_ - out.size()], out.size());
    return true;
  }
  // A fixed-size text field: its bytes up to the first zero.
  std::string text(std::size_t size) {
    if (!take(size)) return {};
    const char* p = reinterpret_cast<const char*>(&bytes_[pos_ - size]);
    return std::string(p, strnlen(p, size));
  }
  bool skip(std::size_t n) { return take(n); }

 private:
  bool take(std::size_t n) {
    if (overrun_ || n > bytes_.size() - pos_) {
      overrun_ = true;
      return false;
    }
    pos_ += n;
    return true;
  }
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
  bool overrun_ = false;
};
