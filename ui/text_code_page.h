// The code page the panels count characters in: single-byte by default, or one of the
// double-byte pages (932, 936, 950) where a lead byte and the byte after it make one
// character.
#pragma once

#include <string_view>

namespace ui {

void set_text_code_page(int code_page);   // 0 (single-byte), 932, 936 or 950
int text_code_page();
bool is_lead_byte(unsigned char c);
// Bytes of the character that starts at s[i] (1 or 2; 1 at a lone lead byte at the end).
int char_bytes(std::string_view s, size_t i);
int count_chars(std::string_view s);
// Byte offset of the first `chars` characters (the whole string when it has fewer).
size_t chars_to_bytes(std::string_view s, int chars);
bool is_space_char(std::string_view s, size_t i);   // a blank, or the double-byte space

}  // namespace ui
