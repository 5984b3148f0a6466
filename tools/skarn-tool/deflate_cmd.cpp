// skarn-tool deflate / inflate: raw DEFLATE (no header, no checksum) with the game's codecs.
#include "app/core/deflate.h"
#include "app/core/inflate_raw.h"
#include "tools/skarn-tool/commands.h"

#include <cstdio>

namespace skarn_tool {

namespace {

// Reads one file whole into memory, runs it through the game's compressor or decompressor, and
// writes the result as another file. Both commands follow the same order, and OUT is touched only
// by the last step, so a failure before it leaves an existing OUT as it was.
const char* const deflate_usage =
    "usage: skarn-tool deflate IN OUT\n"
    "  Compresses IN to raw DEFLATE (no zlib or gzip header) with the compressor the game\n"
    "  uses for its files, and writes OUT.\n";

const char* const inflate_usage =
    "usage: skarn-tool inflate IN OUT\n"
    "  Decompresses the raw DEFLATE file IN with the game's decompressor and writes OUT.\n"
    "  Damaged or cut data is an error and OUT is not written.\n";

}  // namespace

int deflate_command(const Arguments& args) {
  if (wants_help(args)) {
    std::fputs(deflate_usage, stdout);
    return 0;
  }
  if (args.size() != 2) return usage_error("deflate needs IN and OUT", deflate_usage);
  std::vector<uint8_t> in;
  std::string error;
  if (!read_file(args[0], in, error)) return fail(error);
  // An empty IN arrives here as length 0, with a data pointer that may be null.
  auto out = deflate_bytes(in.data(), in.size());
  if (!write_file(args[1], out, error)) return fail(error);
  return 0;
}

int inflate_command(const Arguments& args) {
  if (wants_help(args)) {
    std::fputs(inflate_usage, stdout);
    return 0;
  }
  if (args.size() != 2) return usage_error("inflate needs IN and OUT", inflate_usage);
  std::vector<uint8_t> in, out;
  std::string error;
  if (!read_file(args[0], in, error)) return fail(error);
  // inflate_bytes reports bad data only through its result, so this test must stay ahead of the
  // write.
  if (!inflate_bytes(in.data(), in.size(), out))
    return fail("'" + args[0] + "' is not valid raw DEFLATE data (damaged or cut short)");
  if (!write_file(args[1], out, error)) return fail(error);
  return 0;
}

}  // namespace skarn_tool
