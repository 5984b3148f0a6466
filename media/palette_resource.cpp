// Fetches 'bina' resources for the palette reader from the resource archives.
#include "media/palette_resource.h"

bool palette_resource_text(std::int32_t, std::string&) { return false; }
