// Where wave buffers get their samples: the 'wav ' resources of the open archives.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// Copies the bytes of the 'wav ' resource `id` into out; false when it is missing.
bool fetch_wave_resource(std::int32_t id, std::vector<std::uint8_t>& out);

// Tests (and tools) may serve resources themselves; an empty function restores the archives.
using Wave_Resource_Source = std::function<bool(std::int32_t id, std::vector<std::uint8_t>& out)>;
void set_wave_resource_source(Wave_Resource_Source source);
