// The string table file: parser, loader and the build step that joins the sources.
#include "platform/string_library.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "platform/files.h"
#include "platform/text_escape.h"

namespace platform {
namespace {

// Copies plain bytes and hands each escape to unescape_one with i already past the backslash; the
// loop goes on from wherever that call leaves i. On failure out keeps what was decoded so far and
// why holds the reason.
bool unescape(std::string_view s, std::string& out, std::string& why) {
  out.clear();
  std::size_t i = 0;
  while (i < s.size()) {
    char c = s[i++];
    if (c != '\\') {
      out += c;
      continue;
    }
    if (!unescape_one(s, i, out, why)) return false;
  }
  return true;
}

}  // namespace

std::string string_table_file_for(std::string_view library_name) {
  std::string name(library_name);
  std::size_t sep = name.find_last_of("\\/");
  std::size_t dot = name.find_last_of('.');
  // A dot counts as the start of an extension only when it comes after the last separator: in
  // "mods.dll/language" the dot is at 4 and the separator at 8, so the result is
  // "mods.dll/language.str".
  if (dot != std::string::npos && (sep == std::string::npos || dot > sep)) {
    std::string ext = name.substr(dot);
    // Lowers ASCII letters in the copy only, so "LANGUAGE.DLL" matches and still gives
    // "LANGUAGE.str".
    for (char& c : ext) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (ext == ".dll") name.erase(dot);
  }
  return name + ".str";
}

bool parse_string_table(std::string_view text, std::vector<String_Entry>& out, std::string& why) {
  out.clear();
  std::map<std::uint32_t, int> seen;
  std::size_t pos = 0;
  int line_no = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    // A last line without a line end is parsed too; pos then passes the end of the text and the
    // loop stops.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    // Gives false so that a caller can return it directly. compile_string_sources cuts the first
    // five characters, "line ", off this message, so the two must change together.
    auto fail = [&](const std::string& what) {
      why = "line " + std::to_string(line_no) + ": " + what;
      return false;
    };
    std::size_t i = 0;
    std::uint32_t id = 0;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
      id = id * 10 + static_cast<std::uint32_t>(line[i] - '0');
      // Tested after every digit, so id never exceeds 999999 * 10 + 9 and cannot overflow 32 bits
      // however many digits the line has.
      if (id > MAX_STRING_ID) return fail("id above " + std::to_string(MAX_STRING_ID));
      ++i;
    }
    if (i == 0) return fail("a line must start with a number");
    if (i >= line.size() || line[i] != '\t') return fail("expected a TAB after the id");
    String_Entry e;
    e.id = id;
    e.line = line_no;
    std::string reason;
    if (!unescape(line.substr(i + 1), e.text, reason)) return fail(reason);
    // emplace leaves an existing entry alone, so on a repeat it->second is the line of the first
    // definition. Ids compare as numbers: "007" repeats "7".
    auto [it, fresh] = seen.emplace(id, line_no);
    if (!fresh)
      return fail("id " + std::to_string(id) + " is already defined on line " +
                  std::to_string(it->second));
    out.push_back(std::move(e));
  }
  return true;
}

std::string escape_string_text(std::string_view text) { return escape_text(text, false); }

bool compile_string_sources(const std::vector<std::string>& sources, std::string& table,
                            std::string& why) {
  struct Where {
    std::string file;
    int line;
    std::string text;
  };
  // Ordered by id, which is what sorts the finished table whatever the order of the sources.
  std::map<std::uint32_t, Where> all;
  for (const std::string& src : sources) {
    auto bytes = read_whole_file(src);
    if (!bytes) {
      why = src + ": cannot be read";
      return false;
    }
    std::vector<String_Entry> entries;
    std::string reason;
    std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (!parse_string_table(text, entries, reason)) {
      why = src + ":" + reason.substr(5);  // "line N: x" -> "file:N: x"
      return false;
    }
    for (String_Entry& e : entries) {
      auto it = all.find(e.id);
      // Repeats inside one file were already refused by parse_string_table, so a hit here comes
      // from an earlier entry in the list of sources.
      if (it != all.end()) {
        why = src + ":" + std::to_string(e.line) + ": id " + std::to_string(e.id) +
              " is already defined at " + it->second.file + ":" + std::to_string(it->second.line);
        return false;
      }
      all.emplace(e.id, Where{src, e.line, std::move(e.text)});
    }
  }
  // table is first written here, so a failed build leaves the caller's string as it was.
  table = "# Skarnhold string table, written by the build from data-src/strings/*.txt.\n";
  // The line end after every text, the last included, is what load needs to accept the file as
  // whole.
  for (const auto& [id, w] : all) table += std::to_string(id) + "\t" + escape_string_text(w.text) + "\n";
  return true;
}

bool String_Library::load(std::string_view library_name) {
  free();
  std::string file = string_table_file_for(library_name);
  auto bytes = read_whole_file(file);
  if (!bytes) {
    problem_ = file + " is missing";
    return false;
  }
  std::vector<String_Entry> entries;
  std::string why;
  std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  // Every line of a table ends with a line end: a table without one at its end was cut short
  // (the texts after the cut, most of them, would be missing without a word).
  bool whole = text.empty() || text.back() == '\n';
  if (!whole) why = "line " + std::to_string(std::count(text.begin(), text.end(), '\n') + 1) +
                    ": the file ends inside this line (cut short?)";
  if (!whole || !parse_string_table(text, entries, why)) {
    problem_ = file + " is damaged, " + why;
    std::fprintf(stderr, "strings: %s\n", problem_.c_str());
    return false;
  }
  // Filled only after the whole file has parsed, so a damaged table leaves no texts behind.
  texts_.reserve(entries.size());
  for (String_Entry& e : entries) texts_.emplace(e.id, std::move(e.text));
  loaded_ = true;
  return true;
}

void String_Library::free() {
  texts_.clear();
  problem_.clear();
  loaded_ = false;
}

// The pointer leads into texts_ and is good only until the next free or load.
const std::string* String_Library::find(std::uint32_t id) const {
  auto it = texts_.find(id);
  return it == texts_.end() ? nullptr : &it->second;
}

int String_Library::load_string(std::uint32_t id, char* buffer, int size) const {
  if (!buffer || size <= 0) return 0;
  buffer[0] = '\0';
  const std::string* s = find(id);
  if (!s) return 0;
  std::size_t len = std::min(s->size(), s->find('\0'));  // a text ends at a zero byte
  // The one byte held back is for the closing zero: "Hello" with size 4 copies "Hel" and gives 3;
  // size 1 copies nothing.
  std::size_t n = std::min(len, static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, s->data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

}  // namespace platform
