// A fresh folder for one test, removed when the object goes, and the whole-file reads and
// writes tests make in it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

class Temp_Dir {
 public:
  Temp_Dir();
  ~Temp_Dir();
  Temp_Dir(const Temp_Dir&) = delete;
  Temp_Dir& operator=(const Temp_Dir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

// Every byte of a file (none when it cannot be read).
std::vector<std::uint8_t> read_file_bytes(const std::filesystem::path& file);
// The file made anew with these bytes; false when it cannot be written whole.
bool write_file_bytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);

}  // namespace testing_support
