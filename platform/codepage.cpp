// The program's texts are 8-bit Windows-1252; the desktop speaks UTF-8.
#include "platform/codepage.h"

#include <cstdint>

namespace platform {
namespace {

// Code points of 0x80..0x9F in Windows-1252 (0 where the code page has none).
constexpr std::uint16_t high_table[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

// Gives the byte 0..255, or -1 when the code page lacks the character. Code points 0x80..0x9F are
// controls in Unicode, so they are not taken over as they are but fall through to the table and
// fail there; 0x20AC is found in slot 0 and gives 0x80.
int to_codepage(std::uint32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int i = 0; i < 32; ++i)
    if (high_table[i] != 0 && high_table[i] == cp) return 0x80 + i;
  return -1;
}

// Three bytes are enough, since the largest code point passed in is 0xFFFD. 0x20AC becomes E2 82
// AC.
void put_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string utf8_to_codepage(const std::string& utf8) {
  std::string out;
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t n = utf8.size();
  for (std::size_t i = 0; i < n;) {
    std::uint32_t cp = s[i];
    std::size_t len = 1;
    if (cp >= 0xF5 || cp == 0xC0 || cp == 0xC1) { ++i; out += '?'; continue; }  // never a lead byte
    // The masks strip the length marker from the lead byte and leave its payload bits: C3 A9
    // starts as 3 and ends as 0xE9.
    if (cp >= 0xF0) len = 4, cp &= 0x07;
    else if (cp >= 0xE0) len = 3, cp &= 0x0F;
    else if (cp >= 0xC2 && cp < 0xE0) len = 2, cp &= 0x1F;
    else if (cp >= 0x80) { ++i; out += '?'; continue; }  // a stray byte
    if (i + len > n) { out += '?'; break; }
    bool ok = true;
    for (std::size_t k = 1; k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) { ok = false; break; }
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // Steps over the lead byte only, so the bytes after it are read again as characters of their
    // own: E2 41 42 gives "?AB".
    if (!ok) { out += '?'; ++i; continue; }
    i += len;
    const int b = to_codepage(cp);
    out += b < 0 ? '?' : static_cast<char>(b);
  }
  return out;
}

std::string codepage_to_utf8(const std::string& text) {
  std::string out;
  for (unsigned char ch : text) {
    std::uint32_t cp = ch;
    // The holes of the table become U+FFFD; from 0xA0 up the byte already equals its code point.
    if (ch >= 0x80 && ch < 0xA0) cp = high_table[ch - 0x80] ? high_table[ch - 0x80] : 0xFFFD;
    put_utf8(out, cp);
  }
  return out;
}

}  // namespace platform
