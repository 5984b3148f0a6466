// Character counting by code page.
#include "ui/text_code_page.h"

namespace ui {
namespace {
// Splits byte strings into one-byte and two-byte characters under one shared code page. The
// counting, offset and blank tests read that page on each call, so a count or offset taken before
// the page changes may not fit afterwards.
int current_page = 0;
}

void set_text_code_page(int code_page) { current_page = code_page; }
int text_code_page() { return current_page; }

bool is_lead_byte(unsigned char c) {
  switch (current_page) {
    case 932: return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    case 936:
    case 950: return c >= 0x81 && c <= 0xFE;
    default: return false;
  }
}

int char_bytes(std::string_view s, size_t i) {
  // A lead byte followed by a zero byte or by the end of the string counts as one byte, so a step
  // cannot pass the end.
  if (i < s.size() && is_lead_byte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() && s[i + 1] != 0)
    return 2;
  return 1;
}

int count_chars(std::string_view s) {
  int n = 0;
  for (size_t i = 0; i < s.size(); i += char_bytes(s, i)) ++n;
  return n;
}

size_t chars_to_bytes(std::string_view s, int chars) {
  size_t i = 0;
  for (int k = 0; k < chars && i < s.size(); ++k) i += char_bytes(s, i);
  return i < s.size() ? i : s.size();
}

bool is_space_char(std::string_view s, size_t i) {
  if (i >= s.size()) return false;
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (char_bytes(s, i) == 2) {
    unsigned char d = static_cast<unsigned char>(s[i + 1]);
    return (current_page == 932 && c == 0x81 && d == 0x40) ||
           ((current_page == 936 || current_page == 950) && c == 0xA1 && d == (current_page == 936 ? 0xA1 : 0x40));
  }
  return c == ' ' || (c >= 9 && c <= 13);
}

}  // namespace ui
