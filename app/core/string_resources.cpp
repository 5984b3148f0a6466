// The string loader and its scratch buffer.
#include "app/core/string_resources.h"

#include <cstring>
#include <memory>
#include <vector>

#include "platform/string_library.h"

platform::String_Library* string_library_handle = nullptr;

namespace {
std::unique_ptr<platform::String_Library> loaded_library;
std::vector<char> scratch;  // at least 4192 bytes once used, twice the largest request
}  // namespace

bool load_string_library(const char* file_name, std::string* problem) {
  auto library = std::make_unique<platform::String_Library>();
  if (!file_name || !library->load(file_name)) {
    if (problem) *problem = library->problem();
    return false;
  }
  loaded_library = std::move(library);
  string_library_handle = loaded_library.get();
  return true;
}

void free_string_library() {
  string_library_handle = nullptr;
  loaded_library.reset();
}

bool is_dbcs_lead_byte(unsigned char) { return false; }

int load_string_resource(const platform::String_Library* module, int id, char* buffer, int size) {
  if (size <= 0 || !buffer) return 0;
  buffer[0] = 0;
  std::size_t want = std::size_t(size) * 2;
  if (want > scratch.size()) {
    scratch.assign(want > 4192 ? want : 4192, 0);
  }
  // Without a library there is no table to look in: every text is empty.
  if (!module || id < 0) return 0;
  int n = module->load_string(std::uint32_t(id), scratch.data(), size);
  if (n <= 0) return 0;
  std::memcpy(buffer, scratch.data(), std::size_t(size));
  buffer[size - 1] = 0;
  // No half character at the end: a lead byte right before the terminator goes.
  for (int i = 0; buffer[i]; ++i) {
    if (is_dbcs_lead_byte(static_cast<unsigned char>(buffer[i]))) {
      if (buffer[i + 1] == 0) {
        buffer[i] = 0;
        break;
      }
      ++i;
    }
  }
  return int(std::strlen(buffer));
}

void free_string_buffer() {
  scratch.clear();
  scratch.shrink_to_fit();
}

int string_scratch_size() { return int(scratch.size()); }
