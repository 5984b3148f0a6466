// The saved records' field readers and writers: exact little-endian fields, short reads that
// read as 0 and mark the record damaged, and the text scanner's fields with their error place.
#include "app/core/record_io.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/core/compressed_stream.h"
#include "app/core/field_bytes.h"

// Turns saved records into values and back, as binary fields or as text. The typed binary readers
// fetch through bytes, which calls the subclass's read and fills what is missing with zeros, so a
// record can be read to its end and ok() tested once. The writers split values into bytes, low
// byte first, and hand them to the subclass's write. The text scanner moves one position forward
// over blanks and fields; a field that cannot be read leaves its line and a description behind for
// the caller to report.
uint8_t KVO_Byte_Reader::u8() {
  uint8_t v = 0;
  bytes(&v, 1);
  return v;
}
int16_t KVO_Byte_Reader::i16() {
  uint8_t b[2] = {};
  bytes(b, 2);
  return load_le_i16(b);
}
int32_t KVO_Byte_Reader::i32() {
  uint8_t b[4] = {};
  bytes(b, 4);
  return load_le_i32(b);
}
float KVO_Byte_Reader::f32() {
  // The bit pattern is copied, not converted: the integer 0x3F800000 gives 1.0.
  uint32_t u = uint32_t(i32());
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}
void KVO_Byte_Reader::bytes(void* out, uint32_t count) {
  uint32_t got = read(out, count);
  if (got < count) {
    // If only the bytes 34 12 of an i32 are left in memory, the other two become 0 and the value
    // is 0x1234; ok_ stays false from then on.
    std::memset(static_cast<uint8_t*>(out) + got, 0, count - got);
    ok_ = false;
  }
}
void KVO_Byte_Writer::i16(int16_t v) {
  uint8_t b[2] = {uint8_t(v & 255), uint8_t((uint16_t(v) >> 8) & 255)};
  write(b, 2);
}
void KVO_Byte_Writer::i32(int32_t v) {
  uint32_t u = uint32_t(v);
  uint8_t b[4] = {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
  write(b, 4);
}
void KVO_Byte_Writer::f32(float v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  i32(int32_t(u));
}
uint32_t KVO_Memory_Reader::read(void* buffer, uint32_t count) {
  // Comparing with the remainder avoids a sum that could overflow, and keeps pos_ from passing
  // size_.
  size_t n = size_ - pos_ < count ? size_ - pos_ : count;
  if (n) std::memcpy(buffer, data_ + pos_, n);
  pos_ += n;
  return uint32_t(n);
}
void KVO_Memory_Writer::write(const void* data, uint32_t count) {
  // Records are written a field of a few bytes at a time: grow and copy, no range insert.
  if (count == 0) return;
  const size_t at = bytes.size();
  bytes.resize(at + count);
  std::memcpy(bytes.data() + at, data, count);
}
uint32_t KVO_Stream_Reader::read(void* buffer, uint32_t count) {
  // The flag is shared by all reads of the stream: it is cleared to see whether this one fails,
  // then the earlier failure is put back.
  const int32_t failed_before = stream_read_failed;
  stream_read_failed = 0;
  int n = compressed_stream::read(handle_, buffer, count);
  const bool short_read = stream_read_failed || n < int(count);
  stream_read_failed = failed_before || short_read;
  // A short read counts as no bytes at all, so bytes() zeroes the whole field, where the memory
  // reader keeps the part it got.
  return short_read ? 0 : count;
}
void KVO_Stream_Reader::fail() {
  ok_ = false;
  stream_read_failed = 1;
}
void KVO_Stream_Writer::write(const void* data, uint32_t count) { compressed_stream::write(handle_, data, count); }

void KVO_Text_Scanner::skip_blanks() {
  while (pos_ < text_.size() && (text_[pos_] == ' ' || (text_[pos_] >= 9 && text_[pos_] <= 13))) ++pos_;
}
bool KVO_Text_Scanner::at_end() {
  skip_blanks();
  return pos_ >= text_.size();
}
void KVO_Text_Scanner::note_failure(size_t at, const std::string& problem) {
  if (at >= text_.size()) {
    failure_line_ = line();
    failure_ = "the file ends where " + problem;
    return;
  }
  auto blank = [&](size_t i) { return text_[i] == ' ' || (text_[i] >= 9 && text_[i] <= 13); };
  // A read that stopped inside a field ("100x") names the whole field.
  while (at > 0 && !blank(at - 1)) --at;
  size_t start = at;
  while (start > 0 && text_[start - 1] != '\n') --start;
  // Counts the field starts before `at`: in "12 x" with `at` 3, the 1 is such a start, so x is
  // field 2.
  int field = 1;
  for (size_t i = start; i < at; ++i)
    if (!blank(i) && (i == start || blank(i - 1))) ++field;
  size_t end = at;
  while (end < text_.size() && !blank(end)) ++end;
  std::string token(text_.substr(at, std::min<size_t>(end - at, 24)));
  failure_line_ = 1 + int(std::count(text_.begin(), text_.begin() + std::ptrdiff_t(at), '\n'));
  failure_ = "field " + std::to_string(field) + " ('" + token + "') " + problem;
}
bool KVO_Text_Scanner::word(std::string& out) {
  skip_blanks();
  size_t start = pos_;
  while (pos_ < text_.size() && !(text_[pos_] == ' ' || (text_[pos_] >= 9 && text_[pos_] <= 13))) ++pos_;
  if (pos_ == start) {
    note_failure(pos_, "a word was expected");
    return false;
  }
  out.assign(text_.substr(start, pos_ - start));
  return true;
}
bool KVO_Text_Scanner::word(std::string& out, size_t max_length) {
  if (!word(out)) return false;
  if (out.size() <= max_length) return true;
  // The word is already consumed, so its start lies its own length before pos_.
  note_failure(pos_ - out.size(), "is longer than " + std::to_string(max_length) + " characters");
  return false;
}
bool KVO_Text_Scanner::unsigned_integer(uint32_t& out) {
  int32_t v;
  if (!integer(v)) return false;
  out = uint32_t(v);
  return true;
}
int KVO_Text_Scanner::line() const {
  int n = 1;
  for (size_t i = 0; i < pos_ && i < text_.size(); ++i) n += text_[i] == '\n';
  return n;
}
bool KVO_Text_Scanner::integer(int32_t& out) {
  skip_blanks();
  size_t p = pos_;
  bool neg = false;
  if (p < text_.size() && (text_[p] == '-' || text_[p] == '+')) neg = text_[p++] == '-';
  size_t digits = p;
  int64_t v = 0;
  while (p < text_.size() && text_[p] >= '0' && text_[p] <= '9') {
    // From 2^40 on, further digits are consumed but no longer added, so v stays far below the
    // int64_t limit however long the number is.
    if (v < (int64_t(1) << 40)) v = v * 10 + (text_[p] - '0');
    ++p;
  }
  if (p == digits) {
    note_failure(pos_, pos_ >= text_.size() ? "a whole number was expected" : "is not a whole number");
    return false;
  }
  pos_ = p;
  // Wraps to 32 bits: 4294967295 becomes -1, which unsigned_integer turns back into 4294967295.
  out = int32_t(uint32_t(uint64_t(neg ? -v : v)));
  return true;
}
bool KVO_Text_Scanner::short_integer(int16_t& out) {
  int32_t v;
  if (!integer(v)) return false;
  // Keeps the low 16 bits: 40000 becomes -25536.
  out = int16_t(uint16_t(uint32_t(v)));
  return true;
}
bool KVO_Text_Scanner::real(float& out) {
  skip_blanks();
  if (pos_ >= text_.size()) {
    note_failure(pos_, "a number was expected");
    return false;
  }
  // strtof needs a terminated string, which a view does not promise; the limit of 64 keeps the
  // copy short.
  std::string rest(text_.substr(pos_, text_.size() - pos_ < 64 ? text_.size() - pos_ : 64));
  char* end = nullptr;
  float v = std::strtof(rest.c_str(), &end);
  if (end == rest.c_str()) {
    note_failure(pos_, "is not a number");
    return false;
  }
  // Only what strtof used is consumed: after "1.5x" the next read starts at the x.
  pos_ += size_t(end - rest.c_str());
  out = v;
  return true;
}
void KVO_Text_Scanner::skip_line() {
  while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
}
