// Word wrap (single- and double-byte break rules), help-tag expansion and tag slicing.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/text_compare.h"
#include "ui/help_tag_source.h"
#include "ui/pnl_scbr.h"
#include "ui/pnl_txt.h"
#include "ui/render_area.h"
#include "ui/text_code_page.h"

using namespace ui;

namespace ui {
namespace {
// Turns tagged or long text into lines for the panel. Tagged text goes through expand_help_tags,
// which asks one program-wide provider for an object's values, writes plain characters to a string
// and records font changes; set_text then receives both. Long text goes through word_wrap_append,
// which measures prefixes, picks a break and passes each piece to insert_line with the font
// changes that slice_tags rebased for it. Tag positions are counted in characters while string
// offsets are in bytes, so the two must be converted, never mixed.
help_tag_provider& provider() {
  static help_tag_provider p;
  return p;
}
}  // namespace
void set_help_tag_provider(help_tag_provider p) { provider() = std::move(p); }
// Resets the result first, so without a provider the caller gets default values and nothing left
// over from an earlier object.
void get_help_tag_values(int object_index, int mode, help_tag_values& out) {
  out = help_tag_values{};
  if (provider()) provider()(object_index, mode, out);
}
}  // namespace ui

namespace {
}  // namespace

void pnl_txt::set_tagged_text(const char* text, int object_index, int mode) {
  if (!text) return;
  // The expansion grows as needed: values and string texts can make it longer than the source.
  std::string expanded;
  auto tags = expand_help_tags(text, expanded, object_index, mode);
  set_text(expanded.c_str(), std::move(tags));
}

void pnl_txt::set_tagged_text_by_id(int string_id, int object_index, int mode) {
  std::string buf(4096, '\0');
  host::copy_string(string_id, buf.data(), int(buf.size()));
  set_tagged_text(buf.c_str(), object_index, mode);
}

std::unique_ptr<text_tag_list> pnl_txt::expand_help_tags(const char* text, std::string& out,
                                                         int object_index, int mode) {
  if (!text) return nullptr;
  help_tag_values v;
  get_help_tag_values(object_index, mode, v);
  // The source must not point into this string, since clearing it would destroy the text before it
  // is read.
  out.clear();
  auto tags = std::make_unique<text_tag_list>();
  // The first entry sets the starting font; slice_tags accepts it whatever its position.
  tags->push_back({0, 0});
  int font_state = 0;
  std::string name;
  bool in_tag = false;
  auto add_string = [&](int id) { out += get_string(id); };
  auto apply = [&]() {
    char num[32];
    // Object values need mode 0 and a prototype; otherwise a visible marker takes their place.
    auto value_tag = [&](int id, int value) {
      if (mode == 0 && v.prototype) {
        add_string(id);
        std::snprintf(num, sizeof num, "%d", value);
        out += num;
      } else {
        out += "<invalid tag>";
      }
    };
    if (platform::equal_no_case(name, "cost")) {
      add_string(20200);
      if ((mode == 0 && v.prototype) || (mode == 1 && v.research)) {
        // Amounts of zero or less are skipped, and the flag keeps the comma between printed ones:
        // costs 60, 0, 20, 0 print two parts and one comma.
        bool first = true;
        for (int t = 0; t < 4; ++t) {
          if (v.costs[t] <= 0) continue;
          if (!first) out += ", ";
          first = false;
          std::snprintf(num, sizeof num, "%d ", v.costs[t]);
          out += num;
          add_string(4301 + t);
        }
      }
    } else if (platform::equal_no_case(name, "hp")) {
      value_tag(20201, v.hit_points);
    } else if (platform::equal_no_case(name, "attack")) {
      value_tag(20202, v.attack);
    } else if (platform::equal_no_case(name, "range")) {
      value_tag(20203, int(v.range));
    } else if (platform::equal_no_case(name, "armor")) {
      value_tag(20204, v.armor);
    } else if (platform::equal_no_case(name, "piercearmor")) {
      value_tag(20205, v.pierce_armor);
    } else if (platform::equal_no_case(name, "garrison")) {
      value_tag(20206, v.garrison);
    } else if (platform::equal_no_case(name, "b") || platform::equal_no_case(name, "i")) {
      font_state ^= platform::equal_no_case(name, "b") ? 1 : 2;
      // The last character already written is the last in the old font. "Cost <b>5<b>" gives "Cost
      // 5" with changes at 4 to bold and at 5 back to regular. A tag at the very start gives -1.
      tags->push_back({count_chars(out) - 1, font_state});
    } else {
      out += "<unknown tag>";
    }
  };
  std::string_view s(text);
  for (size_t i = 0; i < s.size();) {
    const int nb = char_bytes(s, i);
    const char c = s[i];
    if (nb == 1 && c == '<') {
      name.clear();
      in_tag = true;
    } else if (nb == 1 && c == '>') {
      apply();
      in_tag = false;
    } else if (in_tag) {
      if (name.size() < 254) name.append(s.substr(i, size_t(nb)));
    } else {
      out.append(s.substr(i, size_t(nb)));
    }
    i += size_t(nb);
  }
  // Only the starting entry is left, so the text has no font changes.
  if (tags->size() == 1) return nullptr;
  return tags;
}

std::unique_ptr<text_tag_list> pnl_txt::slice_tags(const char*, const char*, int count,
                                                   const text_tag_list* tags, int offset) {
  if (!tags || tags->empty()) return nullptr;
  // The starting font is the one of the last change made before the line's first
  // character: an entry at the line's first character still draws that character in the
  // old font, so it stays in the line as a change after its first character.
  int head = -1;
  for (size_t i = 0; i < tags->size(); ++i)
    if (i == 0 || (*tags)[i].position < offset) head = int(i);
  if (head < 0) return nullptr;
  auto out = std::make_unique<text_tag_list>();
  out->push_back({(*tags)[size_t(head)].position - offset, (*tags)[size_t(head)].font});
  // A change after the line's last character is left out, as it matters only to the next line.
  // With changes at 4 and 9, a line at offset 5 of 5 characters keeps the first as -1 and drops
  // the second; the line at offset 10 starts with it.
  for (size_t i = size_t(head) + 1; i < tags->size(); ++i)
    if ((*tags)[i].position < offset + count - 1) out->push_back({(*tags)[i].position - offset, (*tags)[i].font});
  return out;
}

int pnl_txt::word_wrap_append(const char* text, const text_tag_list* tags, int insert_from_top) {
  const int W = ((scroll_bar && scroll_bar_when_needed) ? full_width - scroll_bar_width : width) - 10;
  Text_Context dc(render_area, "pnl_txt::word_wrap_append");
  if (!dc.ok()) return 0;
  dc.select_font(fonts[0]);
  // Read while the regular font is selected, before bold may replace it for measuring.
  const int cs = dc.charset();
  const bool dbcs = cs == 128 || cs == 134 || cs == 136;
  if (tags && wrap_with_bold_font) dc.select_font(fonts[1]);
  if (!text || !*text) return 1;

  std::string_view full(text);
  std::string_view s = full;
  int consumed = 0;
  int insert_at = 0;
  // Must run before s and consumed advance, because the slice is taken at the current offset.
  // Inserting from the top counts up from 0, so the pieces keep their order.
  auto insert = [&](const std::string& line_text, int line_chars) {
    auto slice = slice_tags(text, s.data(), line_chars, tags, consumed);
    insert_line(insert_from_top ? insert_at++ : line_count, line_text.c_str(), nullptr, 0, std::move(slice));
  };
  auto extent = [&](int k) {
    size_t bytes = chars_to_bytes(s, k);
    // Prefixes over 256 bytes count as too wide, which also caps the length of a line.
    if (bytes > 256) return W + 1;
    return dc.width(s.substr(0, bytes));
  };
  auto fits = [&](int e) { return e >= 0 && e <= W; };
  auto char_class = [&](size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (char_bytes(s, i) == 2) return 2;
    if (c >= 0xA1 && c <= 0xDF) return 1;
    return 0;
  };

  while (!s.empty()) {
    const int n = count_chars(s);
    int line_chars = 0;
    int skip = 0;            // terminator characters consumed after the line
    int pad = 0;             // spaces appended for the terminator
    bool has_cr = false;
    if (!s.empty() && s[0] == '\n') {
      line_chars = 0;
      skip = 1;
      pad = 1;
    } else {
      int lf_at = -1;
      size_t pos = 0;
      for (int j = 0; j < n; ++j) {
        // Looks for a newline only as far as the text before it is narrower than the limit; one
        // further right waits for a later pass.
        if (!(extent(j) < W)) break;
        int nb = char_bytes(s, pos);
        if (nb == 1 && s[pos] == '\n') {
          lf_at = j;
          break;
        }
        if (nb == 1 && s[pos] == '\r') has_cr = true;
        pos += size_t(nb);
      }
      if (lf_at >= 0) {
        size_t lf_byte = chars_to_bytes(s, lf_at);
        if (lf_at > 0 && s[lf_byte - 1] == '\r') {
          line_chars = lf_at - 1;
          skip = 2;
          pad = 2;
        } else {
          line_chars = lf_at;
          skip = 1;
          pad = 1;
        }
      } else {
        if (fits(extent(n))) break;   // the rest is the last line
        int k = 1;
        while (k < n && fits(extent(k))) ++k;
        const int f = k - 1;
        if (k <= 1) {
          // Not even one character fits, but one is taken anyway so that the loop always moves
          // forward.
          line_chars = 1;
        } else {
          line_chars = 0;
          // Walks back from the longest prefix that fits. If 11 characters of "hello big world"
          // fit, the line becomes "hello big " with its trailing space, and "world" starts the
          // next.
          for (int c = k - 1; c >= 1 && !line_chars; --c) {
            size_t a = chars_to_bytes(s, c - 1), b = chars_to_bytes(s, c);
            bool brk;
            if (!dbcs) {
              brk = is_space_char(s, a);
            } else {
              // Breaks are allowed between two double-byte characters, but not between a
              // double-byte character and one in the range 0xA1 to 0xDF. Other single-byte text
              // breaks after a space or before either of those classes.
              int ca = char_class(a), cb = b < s.size() ? char_class(b) : 0;
              if (ca == 0) brk = cb == 1 || cb == 2 || is_space_char(s, a);
              else if (ca == 2) brk = cb == 0 || cb == 2;
              else brk = cb == 0 || cb == 1;
            }
            if (brk) line_chars = c;
          }
          if (!line_chars) line_chars = f - 1 < 1 ? 1 : f - 1;
        }
        // The newline scan may have met a carriage return beyond the chosen break, so the flag is
        // worked out again for this line alone.
        has_cr = false;
        size_t lb = chars_to_bytes(s, line_chars);
        for (size_t i = 0; i < lb; ++i)
          if (s[i] == '\r') has_cr = true;
      }
    }
    const size_t line_bytes = chars_to_bytes(s, line_chars);
    std::string line_text(s.substr(0, line_bytes));
    if (has_cr)
      for (char& ch : line_text)
        if (ch == '\r') ch = ' ';
    // One space per terminator character keeps stored and source lengths equal: "ab\r\ncd" becomes
    // "ab" plus two spaces, then "cd", six characters in both.
    line_text.append(size_t(pad), ' ');
    insert(line_text, line_chars);
    size_t advance = line_bytes + size_t(skip);
    if (advance > s.size()) advance = s.size();
    s.remove_prefix(advance);
    consumed += line_chars + skip;
  }
  // Adds the rest that fits on one line. After a final newline the rest is empty, so the text ends
  // with an empty line.
  insert(std::string(s), count_chars(s));
  return 1;
}
