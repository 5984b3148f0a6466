// Whole-file texts for the launcher's tests, and waiting for a file another process writes.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace launcher_test {

inline std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_text(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The text once the file has some, polled every 10 ms; empty after `limit_ms`.
inline std::string wait_for_file(const std::filesystem::path& path, int limit_ms = 20000) {
  std::string text;
  for (int waited = 0; waited < limit_ms && (text = read_text(path)).empty(); waited += 10)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return text;
}

}  // namespace launcher_test
