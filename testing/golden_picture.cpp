// Pictures of failed golden comparisons, for a person to look at.
#include "testing/golden_picture.h"

#include "app/core/bitmap_file.h"

#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testing_support {

bool updating_goldens() {
  const char* update = std::getenv("SKARN_UPDATE_GOLDEN");
  return update && std::string(update) == "1";
}
namespace {

// A file that cannot be opened gives an empty vector and no error, which compare_bmp8 counts on
// when a golden is missing.
std::vector<std::uint8_t> read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

std::string test_output_folder() {
  const std::string dir = std::string(SKARN_BINARY_DIR) + "/test-output";
  std::filesystem::create_directories(dir);
  return dir;
}

std::string compare_bmp8(const std::string& shot, const std::string& golden, const std::string& name) {
  const std::vector<std::uint8_t> now = read_all(shot), then = read_all(golden);
  // An empty golden never matches, so a missing one is reported even if the new picture reads as
  // empty too.
  if (!then.empty() && now == then) return {};
  const std::string dir = test_output_folder();
  const std::string copy = dir + "/" + name + ".bmp", diff = dir + "/" + name + "-diff.bmp";
  // Overwriting lets a rerun replace the picture of an earlier failure. When the shot itself does
  // not exist, this call throws.
  std::filesystem::copy_file(shot, copy, std::filesystem::copy_options::overwrite_existing);
  std::string message = name + " differs from " + golden + "; the new picture is " + copy;
  // Our pictures keep their pixels after the headers and the colour table.
  const std::size_t start = BMP8_PIXEL_OFFSET;
  if (then.size() == now.size() && start <= now.size()) {
    // Starting from the new picture keeps its headers and colour table, so only pixel bytes
    // change: indices 7 and 7 give 0, 7 and 9 give 255. If only the headers or the table differ,
    // every pixel byte becomes 0 although the comparison still fails.
    std::vector<std::uint8_t> d = now;
    for (std::size_t i = start; i < d.size(); ++i) d[i] = now[i] == then[i] ? 0 : 255;
    std::ofstream(diff, std::ios::binary).write(reinterpret_cast<const char*>(d.data()), std::streamsize(d.size()));
    message += ", the difference " + diff;
  } else {
    message += " (of another size: no difference picture)";
  }
  return message;
}

}  // namespace testing_support
