// The text of a 'bina' resource of the open archives (palettes live there).
#pragma once

#include <cstdint>
#include <string>

bool palette_resource_text(std::int32_t resource_id, std::string& text);
