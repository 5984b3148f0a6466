// Reading the palette source and writing the palette and shadow files.
#include "media/palette_source.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <vector>

using namespace platform;

namespace {

// Compiles a line-based palette description into 256 entries and renders such a table as two text
// files. Each line is cut at '#', split at blanks and handled by its first word. Both kinds of
// line store through one closure that refuses an index already filled, and a final scan refuses
// gaps. Parsing writes straight into the caller's table, so after a failure it may be partly
// overwritten and should not be passed on to the writers.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    const std::size_t s = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > s) out.push_back(line.substr(s, i - s));
  }
  return out;
}

// The whole word must be a decimal number: "5x" and "+5" fail to parse, while "-1" parses but
// fails a range starting at 0. The output may be changed even when the result is false.
bool number(std::string_view w, int lo, int hi, int& out) {
  const auto r = std::from_chars(w.data(), w.data() + w.size(), out);
  return r.ec == std::errc() && r.ptr == w.data() + w.size() && out >= lo && out <= hi;
}

bool reserved(int i) { return (i >= 1 && i <= 9) || (i >= 246 && i <= 254); }

}  // namespace

bool parse_palette_source(std::string_view text, Palette_Entries& out, std::string& error) {
  std::array<bool, 256> given{};
  int line_no = 0;
  std::size_t pos = 0;
  // Equality lets empty text, or the empty piece after a final newline, pass through once as a
  // blank line.
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++line_no;
    const std::size_t hash = line.find('#');
    if (hash != std::string_view::npos) line = line.substr(0, hash);
    const auto w = words(line);
    if (w.empty()) {
      if (end == text.size()) break;
      continue;
    }
    const std::string where = "line " + std::to_string(line_no) + ": ";
    // Callers must have checked the ranges: the index is used unchecked and the casts would cut
    // larger values.
    auto give = [&](int index, int r, int g, int b) {
      if (given[index]) {
        error = where + "entry " + std::to_string(index) + " is given twice";
        return false;
      }
      given[index] = true;
      out[index] = Palette_Entry{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                 static_cast<std::uint8_t>(b), 0};
      return true;
    };
    if (w[0] == "color") {
      int v[4];
      if (w.size() != 5 || !number(w[1], 0, 255, v[0]) || !number(w[2], 0, 255, v[1]) ||
          !number(w[3], 0, 255, v[2]) || !number(w[4], 0, 255, v[3])) {
        error = where + "expected: color INDEX R G B (numbers 0-255)";
        return false;
      }
      if (!give(v[0], v[1], v[2], v[3])) return false;
    } else if (w[0] == "ramp") {
      int v[8];
      bool ok = w.size() == 9;
      for (int i = 0; ok && i < 8; ++i) ok = number(w[1 + i], 0, 255, v[i]);
      // The order of the tests matters: the two ends are compared only once all eight numbers have
      // been read.
      if (!ok || v[1] < v[0]) {
        error = where + "expected: ramp FIRST LAST R0 G0 B0 R1 G1 B1 (numbers 0-255, FIRST <= LAST)";
        return false;
      }
      const int n = v[1] - v[0];
      for (int i = 0; i <= n; ++i) {
        // Weighted mean, with n / 2 added to round to nearest. From 0 to 255 with n = 4, step 1
        // gives (255 + 2) / 4 = 64 and step 4 gives exactly 255. A ramp of one entry takes the
        // first colour, which avoids dividing by zero.
        auto mix = [&](int a, int b) { return n == 0 ? a : (a * (n - i) + b * i + n / 2) / n; };
        if (!give(v[0] + i, mix(v[2], v[5]), mix(v[3], v[6]), mix(v[4], v[7]))) return false;
      }
    } else {
      error = where + "unknown word '" + std::string(w[0]) + "' (expected color or ramp)";
      return false;
    }
    if (end == text.size()) break;
  }
  for (int i = 0; i < 256; ++i)
    if (!given[i]) {
      error = "entry " + std::to_string(i) + " is not given";
      return false;
    }
  return true;
}

std::string palette_file_text(const Palette_Entries& entries) {
  // The first two tokens are the ones parse_palette_text skips, which puts 256 where it reads the
  // count.
  std::string s = "SKARN-PAL 1\r\n256\r\n";
  for (const Palette_Entry& e : entries)
    s += std::to_string(e.red) + " " + std::to_string(e.green) + " " + std::to_string(e.blue) + "\r\n";
  return s;
}

std::string shadow_table_text(const Palette_Entries& entries) {
  std::string s;
  for (int i = 0; i < 256; ++i) {
    // Integer halving rounds down, so 255 becomes 127.
    const int r = entries[i].red / 2, g = entries[i].green / 2, b = entries[i].blue / 2;
    int best = 0;
    // Negative means no candidate yet, so the first unreserved entry is accepted at whatever
    // distance.
    long best_d = -1;
    for (int j = 0; j < 256; ++j) {
      if (reserved(j)) continue;
      const long dr = entries[j].red - r, dg = entries[j].green - g, db = entries[j].blue - b;
      const long d = dr * dr + dg * dg + db * db;
      // The strict comparison keeps the lowest index on a tie.
      if (best_d < 0 || d < best_d) best_d = d, best = j;
    }
    // Reserved entries get a line too, since they are barred only as results; line position
    // therefore equals entry index.
    s += std::to_string(best) + "\r\n";
  }
  return s;
}
