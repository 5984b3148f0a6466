// The readers and writers of the saved records: little-endian fields in and out of bytes in
// memory or the open compressed stream, and the whitespace-separated fields of a text record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Bytes in and out of the binary form: read gives the bytes it could (missing bytes read
// as 0 and make ok() false); write appends.
class KVO_Byte_Reader {
 public:
  virtual ~KVO_Byte_Reader() = default;
  virtual uint32_t read(void* buffer, uint32_t count) = 0;   // bytes actually read
  bool ok() const { return ok_; }
  uint8_t u8();
  int16_t i16();
  uint16_t u16() { return uint16_t(i16()); }
  int32_t i32();
  float f32();
  void bytes(void* out, uint32_t count);
  // Marks the record damaged (a count out of bounds): the reader reads on, but ok() is
  // false and the stream's read-failure flag is set, so the load fails as a whole.
  virtual void fail() { ok_ = false; }

 protected:
  bool ok_ = true;
};
class KVO_Byte_Writer {
 public:
  virtual ~KVO_Byte_Writer() = default;
  virtual void write(const void* data, uint32_t count) = 0;
  void u8(uint8_t v) { write(&v, 1); }
  void i16(int16_t v);
  void i32(int32_t v);
  void f32(float v);
};
// A reader over bytes in memory (tests, fuzzing) and a writer into a vector.
class KVO_Memory_Reader : public KVO_Byte_Reader {
 public:
  KVO_Memory_Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint32_t read(void* buffer, uint32_t count) override;
  size_t position() const { return pos_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};
class KVO_Memory_Writer : public KVO_Byte_Writer {
 public:
  void write(const void* data, uint32_t count) override;
  std::vector<uint8_t> bytes;
};
// The compressed stream of the open file (the world data file, a saved game).
class KVO_Stream_Reader : public KVO_Byte_Reader {
 public:
  explicit KVO_Stream_Reader(int handle) : handle_(handle) {}
  uint32_t read(void* buffer, uint32_t count) override;
  void fail() override;

 private:
  int handle_;
};
class KVO_Stream_Writer : public KVO_Byte_Writer {
 public:
  explicit KVO_Stream_Writer(int handle) : handle_(handle) {}
  void write(const void* data, uint32_t count) override;

 private:
  int handle_;
};

// Whitespace-separated fields of a text file, read the way the C scanning functions read
// them (%s, %d, %hd, %f).
class KVO_Text_Scanner {
 public:
  explicit KVO_Text_Scanner(std::string_view text) : text_(text) {}
  bool word(std::string& out);
  bool integer(int32_t& out);
  bool short_integer(int16_t& out);
  bool real(float& out);
  // %u: a whole number taken modulo 2^32.
  bool unsigned_integer(uint32_t& out);
  // A word of at most max_length characters; a longer word is refused (and consumed), so a
  // name never spills past its fixed field into the next value.
  bool word(std::string& out, size_t max_length);
  bool at_end();
  // 1-based line of the next character, for error reports.
  int line() const;
  // Skips the rest of the current line (after a line that could not be read).
  void skip_line();
  // The last field that could not be read: its line (0: none since the last clear) and what
  // was wrong with it, such as "field 7 ('x') is not a whole number".
  int failure_line() const { return failure_line_; }
  const std::string& failure() const { return failure_; }
  void clear_failure() {
    failure_line_ = 0;
    failure_.clear();
  }

 private:
  void skip_blanks();
  // Notes the field at `at` as unreadable: `problem` follows its place and text.
  void note_failure(size_t at, const std::string& problem);
  std::string_view text_;
  size_t pos_ = 0;
  int failure_line_ = 0;
  std::string failure_;
};
