// Shared libraries loaded at run time by path, and their exported symbols by name.
#pragma once

#include <string>

namespace platform {

class Dynamic_Library {
 public:
  Dynamic_Library() = default;
  ~Dynamic_Library() { close(); }
  Dynamic_Library(const Dynamic_Library&) = delete;
  Dynamic_Library& operator=(const Dynamic_Library&) = delete;

  // Loads the library at a Windows-style or native path (mapped); false when it cannot be
  // loaded, with the reason in problem().
  bool open(const std::string& path);
  void close();
  bool is_open() const { return handle_ != nullptr; }
  // The exported symbol's address; null when the library lacks it.
  void* symbol(const char* name) const;
  const std::string& problem() const { return problem_; }

 private:
  void* handle_ = nullptr;
  std::string problem_;
};

}  // namespace platform
