// Dynamic libraries through dlopen; a path without a folder is taken in the current one,
// never searched for on the library path.
#include "platform/dynamic_library.h"

#include "platform/files.h"

#include <dlfcn.h>

namespace platform {

bool Dynamic_Library::open(const std::string& path) {
  close();
  std::string native = map_path(path);
  if (native.empty()) {
    problem_ = "no library named";
    return false;
  }
  if (native.find('/') == std::string::npos) native = "./" + native;
  handle_ = ::dlopen(native.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* why = ::dlerror();
    problem_ = why ? why : "cannot be loaded";
    return false;
  }
  problem_.clear();
  return true;
}

void Dynamic_Library::close() {
  if (handle_) ::dlclose(handle_);
  handle_ = nullptr;
}

void* Dynamic_Library::symbol(const char* name) const { return handle_ ? ::dlsym(handle_, name) : nullptr; }

}  // namespace platform
