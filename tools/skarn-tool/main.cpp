// skarn-tool: the modders' tool. One program, one subcommand per family of data.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/files.h"
#include "tools/skarn-tool/commands.h"

namespace skarn_tool {

namespace {

// Finds the command named by the first argument in a constant table and calls it through a
// function pointer; what it returns becomes the exit code of the process. The helpers that the
// commands share are defined here too. read_file and write_file print nothing: they return false
// with a text in error, which the caller usually hands to fail for exit code 1, while usage_error
// gives 2.
struct Subcommand {
  const char* name;
  const char* summary;
  int (*run)(const Arguments& args);
};

// One row per family; a family's file implements its function.
const Subcommand subcommands[] = {
    {"archive", "pack, list and extract resource archives (.drs)", archive_command},
    {"deflate", "compress a file to raw DEFLATE with the game's compressor", deflate_command},
    {"inflate", "decompress a raw DEFLATE file with the game's decompressor", inflate_command},
    {"shape", "encode pictures into shape files (.slp) and decode them back", shape_command},
    {"palette", "build the game palette and the shadow table from a palette source", palette_command},
    {"map", "generate a new game's random map and write its picture, starts and grid", map_command},
    {"ai", "read a computer player's rule scripts as a game would and print their rules", ai_command},
    {"scenario", "print the header, player slots, messages and timed events of a scenario file", scenario_command},
    {"campaign", "list, build and take apart campaign files of scenarios (.cpx)", campaign_command},
    {"world", "compile the text world data into a world data file, list one, draw its sprites", world_command},
    {"trace-view", "print the launcher's trace texts as they arrive", trace_view_command},
};

void print_help(std::FILE* out) {
  std::fprintf(out, "usage: skarn-tool COMMAND [ARGUMENTS...]\n\ncommands:\n");
  // The column is 10 wide, which "trace-view" fills exactly; a longer name would push its summary
  // out of line.
  for (const auto& c : subcommands) std::fprintf(out, "  %-10s %s\n", c.name, c.summary);
  std::fprintf(out, "\n'skarn-tool COMMAND --help' describes one command.\n");
}

}  // namespace

bool wants_help(const Arguments& args) {
  // Help is recognised at any position, so a command asked for help does nothing else, even when
  // its other arguments are complete.
  for (const auto& a : args)
    if (a == "--help" || a == "-h") return true;
  return false;
}

int fail(const std::string& message) {
  std::fprintf(stderr, "skarn-tool: %s\n", message.c_str());
  return 1;
}

int usage_error(const std::string& message, const char* usage) {
  std::fprintf(stderr, "skarn-tool: %s\n%s", message.c_str(), usage);
  return 2;
}

bool parse_int(const std::string& s, int32_t& v) {
  try {
    size_t used = 0;
    const long long n = std::stoll(s, &used);
    // "12x" stops with used = 2 of 3 and is refused, and 3000000000 fits long long but not
    // int32_t. v is assigned only after both checks, so a failure leaves it unchanged.
    if (used != s.size() || n < INT32_MIN || n > INT32_MAX) return false;
    v = int32_t(n);
    return true;
  } catch (...) {
    return false;
  }
}

bool read_file(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  std::error_code ec;
  // On some platforms a folder opens as a stream and fails only later, so it is ruled out first. A
  // path that doesn't exist gives false here and is reported by the open below.
  if (std::filesystem::is_directory(path, ec)) {
    error = "'" + path + "' is a folder, not a file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open '" + path + "'";
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error = "cannot read '" + path + "'";
    return false;
  }
  // An empty file is a success with no bytes; callers that need content must check for it.
  return true;
}

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
  std::filesystem::path p(path);
  std::error_code ec;
  // A bare file name has no parent path and skips the test, since an empty path would not count as
  // a folder.
  if (p.has_parent_path() && !std::filesystem::is_directory(p.parent_path(), ec)) {
    error = "the folder of '" + path + "' does not exist";
    return false;
  }
  if (!platform::write_native_file_atomically(path, bytes)) {
    error = "cannot write '" + path + "'";
    return false;
  }
  return true;
}

}  // namespace skarn_tool

int main(int argc, char** argv) {
  using namespace skarn_tool;
  if (argc < 2) {
    print_help(stderr);
    return 2;
  }
  std::string name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    print_help(stdout);
    return 0;
  }
  // The program and command names are dropped. argc is at least 2 here, so the range is valid, and
  // empty when no arguments follow.
  Arguments args(argv + 2, argv + argc);
  for (const auto& c : subcommands)
    if (name == c.name) return c.run(args);
  std::fprintf(stderr, "skarn-tool: unknown command '%s'\n\n", name.c_str());
  print_help(stderr);
  return 2;
}
