/*
 * Serves wave bytes from the installed source if there is one, otherwise from the archives, always
 * into the caller's own vector.
 */
#include "media/wave_resources.h"

#include <cstring>

#include "app/core/resource_file.h"

namespace {
Wave_Resource_Source source;
}

void set_wave_resource_source(Wave_Resource_Source s) { source = std::move(s); }

bool fetch_wave_resource(std::int32_t id, std::vector<std::uint8_t>& out) {
  out.clear();
  if (source) return source(id, out);
  int owned = -1;
  std::int32_t size = 0;
  std::uint8_t* data = get_resource_data(resource_type_wav, static_cast<std::uint32_t>(id), owned, size);
  if (!data) return false;
  if (size > 0) out.assign(data, data + size);
  // Only after the copy, which reads from this block.
  if (owned == 1) free_resource_data(data);
  return true;
}
