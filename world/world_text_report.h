// What a compile of the text world data found wrong: every source that could not be opened
// and every line that could not be read, each naming its file and line, so that "loaddb"
// can report them all and refuse to write a world that is not complete.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct World_Text_Report {
  std::vector<std::string> errors;

  // line 0: the message is about the file as a whole.
  void error(std::string_view file, int line, std::string_view what);
  bool ok() const { return errors.empty(); }
};

// A whole text source in memory, for the readers that need the line of a bad field.
// Empty (nullopt) when the file cannot be opened; the report then says so.
std::optional<std::string> read_world_text(std::string_view file, World_Text_Report* report);
