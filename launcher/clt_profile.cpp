// The profile-file reader.
#include "launcher/clt_profile.h"

#include "platform/files.h"

namespace {

// Looks up one entry in profile text by a single pass over its lines. The file functions load the
// text and pass it to the text functions, and both of those end in find_value. Nothing is kept
// between calls; the search works on views into the text and copies only the value it returns.
bool blank(char c) { return c == ' ' || c == '\t'; }

// The carriage return goes only from the end, which makes lines ending in CR LF read like those
// ending in LF.
std::string_view trim(std::string_view s) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && (blank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Only the letters a to z are folded, whatever the locale; other bytes must match exactly.
bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// The raw value of the first matching key of the first matching section, cut to the limit.
std::optional<std::string> find_value(std::string_view text, std::string_view section, std::string_view key) {
  bool in_section = false, seen_section = false;
  while (!text.empty()) {
    // Without a final newline, end is npos and the rest of the text is the last line.
    const std::size_t end = text.find('\n');
    std::string_view line = trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      // A later section of the same name is never searched, even if it follows directly and the
      // first lacked the key.
      if (seen_section && in_section) return std::nullopt;  // the first section of the name ends
      const std::size_t close = line.find(']');
      // A header without its closing bracket still counts, with the rest of the line as its name.
      const std::string_view name = trim(line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1));
      in_section = same_name(name, section);
      if (in_section) seen_section = true;
      continue;
    }
    if (!in_section) continue;
    // The first equals sign splits the line, so "a=b=c" gives key a the value "b=c".
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos || !same_name(trim(line.substr(0, eq)), key)) continue;
    std::string_view value = trim(line.substr(eq + 1));
    // The size test keeps a lone quote from being taken as a pair. Blanks inside the quotes
    // survive, because trimming came before.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    if (value.size() > CLT_PROFILE_VALUE_LIMIT) value = value.substr(0, CLT_PROFILE_VALUE_LIMIT);
    // The first matching key ends the search even when its value is empty; a later duplicate is
    // not tried.
    return std::string(value);
  }
  return std::nullopt;
}

std::string file_text(const char* path) {
  const auto bytes = platform::read_whole_file(path ? path : "");
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

}  // namespace

std::optional<std::string> clt_ProfileValue(std::string_view text, std::string_view section, std::string_view key) {
  auto value = find_value(text, section, key);
  if (!value || value->empty()) return std::nullopt;
  return value;
}

std::uint32_t clt_ProfileNumber(std::string_view text, std::string_view section, std::string_view key,
                                std::uint32_t default_value) {
  const auto value = clt_ProfileValue(text, section, key);
  // The default stands in only for a missing or empty entry; a value such as "abc" gives 0.
  if (!value) return default_value;
  std::size_t i = 0;
  bool negative = false;
  if (i < value->size() && ((*value)[i] == '-' || (*value)[i] == '+')) negative = (*value)[i++] == '-';
  // Unsigned arithmetic wraps modulo 2^32: "4294967297" gives 1, and "-5" gives 4294967291.
  std::uint32_t n = 0;
  for (; i < value->size() && (*value)[i] >= '0' && (*value)[i] <= '9'; ++i)
    n = n * 10u + static_cast<std::uint32_t>((*value)[i] - '0');
  return negative ? 0u - n : n;
}

std::optional<std::string> clt_ReadProfileString(const char* path, const char* section, const char* key) {
  return clt_ProfileValue(file_text(path), section ? section : "", key ? key : "");
}

std::uint32_t clt_ReadProfileInt(const char* path, const char* section, const char* key, std::uint32_t default_value) {
  return clt_ProfileNumber(file_text(path), section ? section : "", key ? key : "", default_value);
}
