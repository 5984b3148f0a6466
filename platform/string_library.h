// Texts by number. The game asks for its string library by a Windows module name
// ("language.dll"); here that name opens our own string table file in the game folder:
// the same name with ".dll" replaced by ".str" (no extension: ".str" appended), looked up
// with map_path, so "language.dll" opens "language.str" in the current directory.
//
// The string table file is text, one text per line:
//     <id><TAB><text>
// with ids 0..999999 in decimal, and in the text the escapes \n \t \r \\ \" and \xHH (any
// other byte stands for itself; a raw TAB is allowed). Blank lines, and lines whose first
// character is '#', are skipped; a CR before the line end is dropped. An id may appear only
// once. The build writes the game folder's language.str from data-src/strings/*.txt (which
// use exactly this form) with the strings-compile tool, sorted by id.
//
// Texts are bytes as written in the sources; nothing is converted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

// The game numbers its texts past 16 bits (notices run to 168238), so ids take six digits.
constexpr std::uint32_t MAX_STRING_ID = 999999;

// The string table file a library name opens ("language.dll" -> "language.str").
std::string string_table_file_for(std::string_view library_name);

class String_Library {
 public:
  // Loads the table for a library name. False when the file is missing ("not found", as a
  // missing module) or not a valid table (reported on stderr); the library is then not
  // loaded and every text is absent. A library already loaded is freed first.
  bool load(std::string_view library_name);
  void free();
  bool is_loaded() const { return loaded_; }
  // Why the last load failed, empty after a good load.
  const std::string& problem() const { return problem_; }

  // The text of an id, or null when the library is not loaded or lacks the id.
  const std::string* find(std::uint32_t id) const;

  // Copies the text of an id into buffer, cut to size - 1 bytes and always ended with a
  // zero; gives the number of bytes copied. 0 (and an empty buffer, when there is room)
  // for a missing id, an empty text or a library not loaded.
  int load_string(std::uint32_t id, char* buffer, int size) const;

 private:
  std::unordered_map<std::uint32_t, std::string> texts_;
  std::string problem_;
  bool loaded_ = false;
};

// One line of a string table or string source.
struct String_Entry {
  std::uint32_t id = 0;
  std::string text;  // with escapes resolved
  int line = 0;      // 1-based line in its file
};

// Parses the text of one string table or source file. False with "line N: reason" when a
// line is not valid or an id repeats within the file.
bool parse_string_table(std::string_view text, std::vector<String_Entry>& out, std::string& why);

// Escapes a text for a table line (the inverse of the parser's escapes).
std::string escape_string_text(std::string_view text);

// The build step: reads every source file (native paths, in the given order), and on
// success gives the whole string table file, sorted by id. False with
// "file:line: reason" on the first unreadable file, bad line, or id defined twice (naming
// both places).
bool compile_string_sources(const std::vector<std::string>& sources, std::string& table,
                            std::string& why);

}  // namespace platform
