// strings-compile OUTPUT SOURCE...: joins string sources into the game's string table,
// refusing bad lines and ids defined twice. Used by the build; modders can run it too.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/string_library.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: strings-compile OUTPUT [SOURCE.txt...]\n");
    return 2;
  }
  std::vector<std::string> sources(argv + 2, argv + argc);
  std::string table, why;
  if (!platform::compile_string_sources(sources, table, why)) {
    std::fprintf(stderr, "strings-compile: %s\n", why.c_str());
    return 1;
  }
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(table.data());
  if (!platform::write_native_file_atomically(argv[1], {bytes, table.size()})) {
    std::fprintf(stderr, "strings-compile: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
