/*
 * Claims a uniquely named folder under the system's temporary directory and deletes its whole tree
 * on destruction; the byte helpers take any path.
 */
#include "testing/temp_dir.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <system_error>

namespace testing_support {

Temp_Dir::Temp_Dir() {
  static std::atomic<unsigned> counter{0};
  auto base = std::filesystem::temp_directory_path();
  auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  for (;;) {
    path_ = base / ("skarn-test-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    std::error_code ec;
    // True only when this call made the folder, so a name already taken, even by another process,
    // moves on to the next counter value.
    if (std::filesystem::create_directory(path_, ec)) break;
  }
}

Temp_Dir::~Temp_Dir() {
  std::error_code ec;
  // The error_code form reports failure without throwing a filesystem error, which would end the
  // program if it left a destructor.
  std::filesystem::remove_all(path_, ec);
}

std::vector<std::uint8_t> read_file_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool write_file_bytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // Flushing first brings out errors still hidden in the buffer; a failed open also ends as false
  // here.
  return bool(out.flush());
}

}  // namespace testing_support
