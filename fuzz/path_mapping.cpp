// The Windows path mapping on arbitrary text: a drive path always stays inside its drive
// folder, whatever ".." and separators it holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    // Drive folders are made when mapped: keep them out of the user's data folder.
    std::string dir = (std::filesystem::temp_directory_path() / "skarn-fuzz-paths").string();
    setenv("SKARN_DATA_DIR", dir.c_str(), 1);
    return true;
  }();
  (void)ready;
  std::string in(reinterpret_cast<const char*>(data), size);
  std::string out = platform::map_path(in);
  in = in.substr(0, in.find('\0'));
  bool drive = in.size() >= 2 && in[1] == ':' &&
               ((in[0] >= 'a' && in[0] <= 'z') || (in[0] >= 'A' && in[0] <= 'Z'));
  if (drive || (!in.empty() && in[0] == '\\')) {
    char letter = drive ? static_cast<char>(in[0] | 0x20) : 'c';
    std::string root = platform::data_folder() + "/drive_" + letter;
    if (out.compare(0, root.size(), root) != 0) __builtin_trap();
    std::string rest = out.substr(root.size());
    if (!rest.empty() && rest[0] != '/') __builtin_trap();
    if ((rest + "/").find("/../") != std::string::npos) __builtin_trap();
  }
  if (out.find('\0') != std::string::npos) __builtin_trap();
  return 0;
}
