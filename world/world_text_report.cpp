// Messages of a text world compile.
#include "world/world_text_report.h"

#include "platform/files.h"

// Collects compile errors as "file:12: what", or "file: what" when line is 0 or below, and reads
// whole sources, recording those that fail to open.
void World_Text_Report::error(std::string_view file, int line, std::string_view what) {
  std::string m(file);
  if (line > 0) m += ":" + std::to_string(line);
  m += ": ";
  m += what;
  errors.push_back(std::move(m));
}

std::optional<std::string> read_world_text(std::string_view file, World_Text_Report* report) {
  auto bytes = platform::read_whole_file(file);
  if (!bytes) {
    // Without a report, nullopt is the caller's only sign of the failure.
    if (report) report->error(file, 0, "cannot be opened");
    return std::nullopt;
  }
  return std::string(bytes->begin(), bytes->end());
}
