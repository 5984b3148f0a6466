// Reading the campaign screens' button places (see the header).
#include "screens/campaign_positions.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/core/resource_file.h"

namespace campaign_positions {

std::vector<Place> parse(std::string_view text, int max_lines, const std::array<int, 8>& defaults) {
  std::vector<Place> out;
  size_t at = 0;
  while (at <= text.size() && int(out.size()) < max_lines) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (end == text.size() && line.empty()) break;
    Place p;
    p.fields = defaults;
    // The fields of this line only: blanks (and a CR) separate them.
    std::vector<std::string> words;
    std::string word;
    for (char c : line) {
      if (c == ' ' || c == '\t' || c == '\r') {
        if (!word.empty()) words.push_back(word);
        word.clear();
      } else {
        word.push_back(c);
      }
    }
    if (!word.empty()) words.push_back(word);
    for (size_t i = 1; i < words.size() && i <= 8; ++i) {
      char* stop = nullptr;
      errno = 0;
      const long v = std::strtol(words[i].c_str(), &stop, 10);
      if (stop == words[i].c_str() || *stop || errno == ERANGE || v < -100000 || v > 100000) continue;
      p.fields[i - 1] = int(v);
      if (i == 1) p.has_button_x = true;
    }
    out.push_back(p);
  }
  return out;
}

std::vector<Place> read(uint32_t id, int max_lines, const std::array<int, 8>& defaults) {
  std::string name;
  std::FILE* file = nullptr;
  if (!extract_resource_to_temp_file(resource_type_bina, id, name, file) || !file) return {};
  std::string text;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
    text.append(buffer, n);
    if (text.size() > 65536) break;   // a table is a few lines; more is not a table
  }
  std::fclose(file);
  std::remove(name.c_str());   // a native path
  return parse(text, max_lines, defaults);
}

}  // namespace campaign_positions
