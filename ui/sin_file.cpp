// The screen information scan: tokens as "%s" and "%d" of a formatted read take them.
#include "ui/sin_file.h"

#include <cctype>
#include <climits>

#include "platform/text_compare.h"

namespace {

// Reads a screen description as a fixed sequence of blank-separated tokens. Token_Scan moves one
// position through the text, and parse_screen_info calls it through small lambdas that count each
// success and share a stop flag. The first token that is missing or is not a number sets the flag,
// and the remaining calls then do nothing, so the later fields keep the values they had.
class Token_Scan {
 public:
  Token_Scan(const char* text, size_t size) : p_(text), end_(text + size) {
    for (const char* q = text; q < end_; ++q)
      if (*q == 0) {
        end_ = q;
        break;
      }
  }

  // A word of non-blank characters; false at the end of the text.
  bool word(std::string* out) {
    skip_blanks();
    if (p_ >= end_) return false;
    std::string w;
    while (p_ < end_ && !std::isspace(static_cast<unsigned char>(*p_))) {
      // Only the stored copy is cut. The rest of a long word is still consumed, or its tail would
      // be read as the next token.
      if (w.size() < 259) w.push_back(*p_);
      ++p_;
    }
    if (out) *out = std::move(w);
    return true;
  }

  // A decimal number with an optional sign; false (and nothing consumed beyond the blanks)
  // when none stands here. Values beyond 32 bits keep their low 32 bits.
  bool number(int32_t* out) {
    skip_blanks();
    // Works on a copy of the position, so a lone sign or a letter is not consumed.
    const char* q = p_;
    bool negative = false;
    if (q < end_ && (*q == '-' || *q == '+')) {
      negative = *q == '-';
      ++q;
    }
    if (q >= end_ || !std::isdigit(static_cast<unsigned char>(*q))) return false;
    uint32_t v = 0;
    while (q < end_ && std::isdigit(static_cast<unsigned char>(*q))) {
      // Unsigned arithmetic wraps without undefined behaviour: 4294967297 becomes 1.
      v = v * 10u + uint32_t(*q - '0');
      ++q;
    }
    p_ = q;
    if (negative) v = 0u - v;
    *out = static_cast<int32_t>(v);
    return true;
  }

 private:
  void skip_blanks() {
    while (p_ < end_ && std::isspace(static_cast<unsigned char>(*p_))) ++p_;
  }
  const char* p_;
  const char* end_;
};

}  // namespace

int parse_screen_info(const char* text, size_t size, screen_info& out) {
  if (!text) return 0;
  Token_Scan scan(text, size);
  int filled = 0;
  bool stopped = false;
  auto label = [&] {
    if (stopped) return;
    if (scan.word(nullptr)) ++filled;
    else stopped = true;
  };
  auto name = [&](std::string& s) {
    if (stopped) return;
    if (scan.word(&s)) ++filled;
    else stopped = true;
  };
  auto num = [&](int32_t& v) {
    if (stopped) return;
    if (scan.number(&v)) ++filled;
    else stopped = true;
  };
  auto rgb = [&](sin_rgb& c) {
    label();
    num(c.red);
    num(c.green);
    num(c.blue);
  };

  for (sin_background_group& g : out.backgrounds) {
    label();
    name(g.name);
    name(g.second_name);
    num(g.id);
    num(g.second_id);
  }
  label();
  name(out.palette_name);
  num(out.palette_id);
  label();
  name(out.cursor_name);
  num(out.cursor_id);
  label();
  // This word must be present and is counted, but its text is dropped.
  std::string ignored;
  name(ignored);
  num(out.shade_level);
  label();
  name(out.control_shape_name);
  num(out.control_shape_id);
  label();
  name(out.popup_name);
  num(out.popup_id);
  label();
  num(out.placement);
  label();
  num(out.colour);
  label();
  for (int32_t& b : out.bevel) num(b);
  rgb(out.text);
  rgb(out.text_shadow);
  rgb(out.highlight);
  rgb(out.highlight_shadow);
  rgb(out.selected);
  rgb(out.selected_shadow);
  // A full file gives 15 for the backgrounds, 15 for the five groups from palette to popup, 4 for
  // placement and colour, 7 for the bevel and 24 for the six text colours: 65.
  return filled;
}

bool sin_is_none(const std::string& name) { return platform::equal_no_case(name, "none"); }

std::string sin_file_name(const std::string& name, const char* extension) {
  // A dot anywhere in the name counts, not just one before a known extension.
  if (name.find('.') != std::string::npos) return name;
  return name + extension;
}
