// Fetches 'bina' resources for the palette reader from the resource archives.
#include "media/palette_resource.h"

#include "app/core/resource_file.h"

bool palette_resource_text(std::int32_t resource_id, std::string& text) {
  int owned = -1;
  std::int32_t size = 0;
  std::uint8_t* data = get_resource_data(resource_type_bina, static_cast<std::uint32_t>(resource_id), owned, size);
  if (!data) return false;
  // Copied first: the archive may hand out its mapping, which must not be written.
  text.assign(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
  if (owned == 1) free_resource_data(data);
  return true;
}
