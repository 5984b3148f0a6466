/*
 * Holds one process-wide backend choice: a selection overwrites it, otherwise the first query
 * reads the environment and keeps the answer.
 */
#include "platform/backend.h"

#include <cstdlib>
#include <cstring>
#include <optional>

namespace platform {
namespace {
std::optional<Backend> chosen;
}

void select_backend(Backend backend) { chosen = backend; }

Backend current_backend() {
  if (!chosen) {
    const char* env = std::getenv("SKARN_BACKEND");
    chosen = (env && std::strcmp(env, "null") == 0) ? Backend::null : Backend::sdl;
  }
  return *chosen;
}

}  // namespace platform
