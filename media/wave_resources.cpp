#include "media/wave_resources.h"

namespace {
Wave_Resource_Source source;
}

void set_wave_resource_source(Wave_Resource_Source s) { source = std::move(s); }

bool fetch_wave_resource(std::int32_t id, std::vector<std::uint8_t>& out) {
  out.clear();
  if (source) return source(id, out);
  // The archive reader is not linked in yet: no archive is open, every lookup finds nothing.
  return false;
}
